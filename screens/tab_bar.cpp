/*
 * Collects the bar's handles once in Setup, then answers show and hide requests through the static
 * `instance`. Show and Hide both test and set that bar's `hidden` flag, so a repeated request
 * changes nothing. Hiding works on the canvas group's alpha and raycast flag and not on the
 * object, so OnFrame does not lose the space key while the bar is hidden. A click on the first
 * button starts a routine that waits for an interstitial, then fades and opens the credits.
 */
#include "screens/tab_bar.h"

#include "foundation/quibix_extensions.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "screens/fader.h"
#include "screens/pause_screens.h"
#include "screens/ui_screen_manager.h"
#include "services/ad_configuration.h"
#include "ui_toolkit/tweens.h"

platform::Ref<TabBar> TabBar::instance;

// ---- TabButton

TabButton::TabButton(platform::SceneObject* object) {
    // A null object leaves all three handles empty; SetNotificationCount and Setup test them
    // before use, so a button missing from the scene is simply inert.
    if (!object) return;
    button = object->GetComponent<platform::ui::Button>();
    badgeObject = QuibixExtensions::FindDescendant(object, "Toasty");
    badgeText = QuibixExtensions::Get<platform::ui::Text>(object, "Toasty/Text");
}

std::string TabButton::BadgeText(int count) { return count > 9 ? "9+" : std::to_string(count); }

void TabButton::SetNotificationCount(int count) {
    if (auto* t = badgeText.get()) t->SetText(BadgeText(count));
    if (auto* b = badgeObject.get()) b->SetActive(count > 0);
}

// ---- TabBar

void TabBar::OnCreate() { Setup(); }

void TabBar::Setup() {
    if (setup) return;
    setup = true;
    if (!instance) instance = this;
    auto make = [this](const char* path) {
        return std::make_unique<TabButton>(QuibixExtensions::FindDescendant(&sceneObject(), path));
    };
    buttonOne = make("Buttons/TemplateButton");
    buttonTwo = make("Buttons/TemplateButton (1)");
    buttonThree = make("Buttons/TemplateButton (2)");
    buttonFour = make("Buttons/TemplateButton (3)");
    if (auto* b = buttonOne->button.get()) {
        b->onClick.AddListener([this] {
            // Tested at the click, so tapping while the credits are already open starts neither an
            // ad nor a fade.
            if (!UIScreenManager::IsOnScreen<CreditsScreen>()) OpenCredits();
        });
    }
    UpdateToasties();
    canvasGroup = sceneObject().GetComponent<platform::ui::CanvasGroup>();
    canvasTween = sceneObject().GetComponent<TweenGroupAlpha>();
    buttonsRoot = QuibixExtensions::FindDescendant(&sceneObject(), "Buttons");
}

void TabBar::OpenCredits() { platform::StartRoutine(*this, OpenCreditsRoutine()); }

platform::Routine TabBar::OpenCreditsRoutine() {
    // Resumes only when the inner routine has ended, so the fade and the screen change come after
    // the ad step.
    co_await platform::WaitForRoutine{platform::StartRoutine(*this, AdConfiguration::TryShowInterstitial())};
    if (auto* fader = Fader::instance.get()) fader->FadeIn(kCreditsFade, false);
    UIScreenManager::Open<CreditsScreen>();
}

void TabBar::UpdateToasties() {
    if (buttonOne) buttonOne->SetNotificationCount(0);
    if (buttonTwo) buttonTwo->SetNotificationCount(0);
}

void TabBar::Show(bool fadeIn) {
    TabBar* bar = instance.get();
    if (!bar || !bar->hidden) return;
    if (auto* g = bar->canvasGroup.get()) {
        g->blocksRaycasts = true;
        // A fade needs both the request and a tween; otherwise the alpha jumps straight to its end
        // value.
        if (auto* tween = bar->canvasTween.get(); tween && fadeIn) tween->ResetAndPlay(true);
        else g->alpha = 1;
    }
    bar->hidden = false;
}

void TabBar::Hide(bool fadeOut) {
    TabBar* bar = instance.get();
    if (!bar || bar->hidden) return;
    if (auto* g = bar->canvasGroup.get()) {
        // Raycasts stop at once, before a fade-out has finished, so a bar that is still fading
        // takes no more taps.
        g->blocksRaycasts = false;
        if (auto* tween = bar->canvasTween.get(); tween && fadeOut) tween->ReverseAndPlay();
        else g->alpha = 0;
    }
    bar->hidden = true;
}

void TabBar::OnFrame() {
    if (!platform::Input::GetKeyDown(platform::KeyCode::Space)) return;
    if (hidden) Show(true);
    else Hide(true);
}
