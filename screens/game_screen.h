// The in-run display: GameScreen, the screen with the fuel, armour, heat and powerup gauges, the
// pause and fire buttons and the costume-unlocked popup; HighestPoint, the marker in the world
// at the run's greatest height that turns orange once the run beats the best height. The run
// loop drives both.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "platform/math/gradient.h"
#include "platform/math/vector.h"
#include "platform/ui/rect_transform.h"
#include "run/game_enums.h"
#include "screens/screen_widgets.h"
#include "screens/ui_screen_manager.h"

namespace platform {
class Material;
class Rigidbody;
namespace ui {
class Text;
}  // namespace ui
}  // namespace platform
class CostumeData;
class RocketController;
class TweenScale;

class GameScreen : public UIScreen {
public:
    static platform::Ref<GameScreen> instance;
    // The bar's height per armour box and its rim.
    static constexpr float kArmourBoxHeight = 40, kArmourRim = 5;
    static constexpr float kFuelWarning = 0.3f;
    static constexpr float kHeatShown = 0.1f;
    static constexpr int kHeatSteps = 40;
    static constexpr float kPopupSeconds = 4, kFireSeconds = 5;

    platform::Gradient fuelBarGradient;
    std::optional<FillBar> fuelGauge, armourGauge, overheatGauge, shieldGauge, boostGauge, laserGauge;
    platform::Ref<TweenScale> fuelWarningCircle;
    bool fuelWarningVisible = false;
    std::vector<platform::Ref<platform::SceneObject>> armourBoxes;
    platform::Ref<platform::ui::RectTransform> armourChunk;
    int shieldPowerupEntry = 0, boostPowerupEntry = 1, laserPowerupEntry = 2;
    platform::Ref<platform::SceneObject> manualFireButton;
    platform::Ref<platform::SceneObject> costumeUnlockedPopup;
    platform::Ref<TweenScale> costumeUnlockedScaler;
    platform::Ref<platform::ui::Text> costumeUnlockedText;
    bool initialised = false;
    platform::RoutineHandle currentCostumeUnlockRoutine;

    void RocketLaunched();
    void EnablePowerup(Powerup type);
    void LoseArmour(const RocketController& rocket);
    void TriggerCostumeUnlockedPopup(const CostumeData& costume);
    void FireLaser();
    // The armour boxes shown for the current upgrade and boost: rank + 3 with the boost.
    static int ArmourBoxIndex();

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    void Initialise();
    void OpenScreen();
    platform::Routine CostumeUnlockedPopupRoutine();
    platform::Routine FireRoutine();
    FillBar* PowerupGauge(int index);
    int shownArmourBoxes_ = 0;
};

class HighestPoint : public platform::Component {
public:
    static platform::Ref<HighestPoint> instance;

    std::shared_ptr<platform::Material> lineMaterial;
    platform::Color highScoreColour{1, 0.55f, 0, 0.5f};
    platform::Color standardScoreColour{1, 1, 1, 1};
    platform::Color apexColour{1, 1, 1, 1};
    platform::Vector2 textViewportOffset{0, 0.5f};
    platform::Ref<platform::ui::Text> heightText;
    platform::Ref<TweenScale> heightTextScaler;
    float textSize = 10;
    platform::Ref<platform::SceneObject> lineParent;
    platform::Ref<platform::SceneObject> canvas;
    platform::Ref<platform::ui::RectTransform> canvasRect;
    platform::Ref<platform::SceneObject> highScore;
    platform::Ref<platform::Rigidbody> rb;
    bool updating = false;

    void NewRunState();
    void BumpHeightText();
    void Hide();
    // One placement: position, badge, label and colours.
    void Place();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;
    void OnPhysicsStep() override;

private:
    void SetUpLineMaterial();
    void SetLineColour(const platform::Color& c);
    // The line's tint as last set, and the material it was set on.
    const platform::Material* tintedMaterial_ = nullptr;
    platform::Color lineTint_;
    // The height label last formed and the metres it shows.
    std::string heightLabel_;
    long heightLabelMetres_ = 0;
};
