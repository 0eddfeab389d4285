// AgeEntry: the age prompt of the splash scene, asked once before any advert starts. The answer
// is stored in the preference "player-age-for-ads"; an age from 1 to 15 switches every advert
// off for good. The prompt's own object is the popup (its PopupDialog when it has one): a dimmer and a dialog with a slider
// ("Dialog/Content/Slider"), a label showing the age ("Dialog/Content/Text") and a Done button
// ("Dialog/Options/0") shown only once an age above 0 is chosen. Missing parts are skipped.
// Depends on: platform/ui (slider, text, button), platform/prefs, foundation (cloud settings,
// translation, extensions).
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui_toolkit/popup_dialog.h"

class AgeEntry : public platform::Component {
public:
    static constexpr const char* KEY = "player-age-for-ads";
    static platform::Ref<AgeEntry> instance;
    static platform::Event<int>& onRefresh();

    platform::Ref<platform::ui::Slider> ageSlider;
    platform::Ref<platform::ui::Text> ageLabel;
    platform::Ref<platform::ui::Button> doneBtn;
    // The popup on the prompt's own object; without one the object is shown and hidden directly.
    platform::Ref<PopupDialog> popup;
    int age = 0;

    void OnCreate() override;
    void OnEnabled() override;
    void OnDestroyed() override;

    // False when no prompt exists in the scene or the remote setting "ask-for-age--android"
    // (default true) is false; otherwise shows the prompt when no age is stored and answers
    // whether it was shown.
    static bool TryToShow();
    // True while a prompt exists and is showing.
    static bool CurrentlyShowing();
    // The stored age, 0 when none; a given callback is added to onRefresh.
    static int GetPlayerAge(std::function<void(int)> onRefreshCallback = {});
    static bool IsAgeRestricted(int age) { return age >= 1 && age <= 15; }
    // Stores the chosen age (when above 0), hides the prompt and raises onRefresh.
    void DonePressed();
    void PlaySound() {}
    // Closes the prompt without an answer (the back key).
    void Dismiss();

private:
    void RefreshDisplay();
    void ShowPopup();
};
