// CostumeScreen: browses the costume catalogue with the browsed rocket on the launch pad, shows
// how each costume is obtained, buys it with coins or claims it by mission, and equips it. Play
// equips and starts a run; Back returns to the menu with the equipped rocket.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "screens/ui_screen_manager.h"

namespace platform {
class SceneObject;
namespace ui {
class Button;
class Graphic;
class Text;
}  // namespace ui
}  // namespace platform
class AspectRatioTransformModifier;
class BaseTween;
class CostumeData;
class TweenScale;

class CostumeScreen : public UIScreen {
public:
    enum class ContextButtonState : std::int32_t { Equip = 0, Equipped = 1, Locked = 2, Unlock = 3 };
    static std::int32_t overrideIndex;
    static void SetSelectedIndex(std::int32_t value) { overrideIndex = value; }

    struct ContextButton {
        std::array<platform::Ref<platform::SceneObject>, 4> objects;
        platform::Ref<BaseTween> tweener, flash;
        void Refresh(ContextButtonState state);
        void FlashTween();
        ContextButtonState state = ContextButtonState::Locked;
    };

    // A cycle button's touch marker: "TouchPoint" below the button, with every tween on it.
    struct CycleButton {
        platform::Ref<platform::SceneObject> marker;
        std::vector<platform::Ref<BaseTween>> tweens;
    };

    std::int32_t costumeIndex = 0;
    platform::Ref<platform::ui::Text> nameText, coinUnlockText, missionUnlockText;
    platform::Ref<BaseTween> headerTween, headerTweenExpander;
    ContextButton contextButton;
    platform::Ref<platform::SceneObject> coinUnlockCard, missionUnlockCard, missionCardExpander, availableUnlockCard;
    platform::Ref<platform::SceneObject> manualGunsPopup, unlockFlair, buyWithCoinsBacking;
    std::int32_t setFlairIndex = -1;
    platform::Ref<platform::ui::Button> playButton, buyWithCoinsButton;
    platform::Ref<platform::ui::Graphic> coinCostIcon, playButtonBacking, playButtonIcon;
    platform::Color defaultPlayButtonColour{1, 1, 1, 1};
    platform::Color inactivePlayButtonColour{84 / 255.0f, 110 / 255.0f, 122 / 255.0f, 1};
    // The scale and rotation tweens of "Info/Card", the scale tweens of "Info/Previous" and "Info/Next".
    std::array<platform::Ref<BaseTween>, 4> unlockCardTweens;
    std::vector<platform::Ref<TweenScale>> buyButtonTweens;  // first: the coins button's scale tween
    std::vector<platform::Ref<AspectRatioTransformModifier>> aspectRatioModifiers;
    CycleButton nextButton, previousButton;
    bool initialised = false;
    // The camera kick: running, and the framing it started from (restored when cut short).
    bool kickRunning = false;
    float kickStartYOffset = 0, kickStartDistance = 0;

    const CostumeData* costumeData() const;
    void CycleCurrentRocket(int direction);
    void RebuildRocket(std::int32_t customIndex);
    void SetCostumeData(std::int32_t value) { costumeIndex = value; }
    void EquipRocket();
    void TryBuyRocketWithCoins();
    void UnlockRocket();
    void StartGame();
    void ReturnToMenu();
    void UpdateContextButton();
    void UpdateInfoBox();

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Initialise();
    CycleButton CreateCycleButton(bool cycleForwards);
    void OpenScreen();
    void ShowFlair();
    void EndKick();
    platform::Routine UnlockRocketSequence();
    platform::Routine KickViewportOffset();
    platform::RoutineHandle kick_;
};
