// TabBar: a bar of four tab buttons with notification badges that a scene may place over the
// screens. The first button opens the credits behind a short fade from black; the others have no
// action. The space key shows and hides the bar. `instance` is the first bar created.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"

namespace platform::ui {
class Button;
class CanvasGroup;
class Text;
}  // namespace platform::ui
class TweenGroupAlpha;

class TabButton {
public:
    explicit TabButton(platform::SceneObject* object);
    // "9+" above 9; the badge shows for a count above 0.
    void SetNotificationCount(int count);
    static std::string BadgeText(int count);

    platform::Ref<platform::ui::Button> button;
    platform::Ref<platform::SceneObject> badgeObject;
    platform::Ref<platform::ui::Text> badgeText;
};

class TabBar : public platform::Component {
public:
    static platform::Ref<TabBar> instance;
    static constexpr float kCreditsFade = 0.25f;

    std::unique_ptr<TabButton> buttonOne, buttonTwo, buttonThree, buttonFour;
    platform::Ref<platform::ui::CanvasGroup> canvasGroup;
    platform::Ref<TweenGroupAlpha> canvasTween;
    platform::Ref<platform::SceneObject> buttonsRoot;
    bool hidden = false;
    bool setup = false;

    static void Show(bool fadeIn);
    static void Hide(bool fadeOut);
    void UpdateToasties();

    void OnCreate() override;
    void OnFrame() override;

private:
    void Setup();
    void OpenCredits();
    platform::Routine OpenCreditsRoutine();
};
