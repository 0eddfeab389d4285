// Three small screens of the switcher: PauseScreen stops game time during a run and offers
// resume, home, the sound and music switches, the character choice and the credits;
// SettingsScreen offers the sound and music switches, the credits, the privacy and social pages
// and the app version, and pauses the game while open; CreditsScreen shows the credits and goes
// back to the pause screen on a tap.
#pragma once

#include <string>

#include "platform/core/object_ref.h"
#include "screens/ui_screen_manager.h"

namespace platform::ui {
class Text;
class Toggle;
}  // namespace platform::ui

class PauseScreen : public UIScreen {
public:
    bool initialised = false;
    platform::Ref<platform::SceneObject> soundSlash, musicSlash;

    void ToggleSound();
    void ToggleMusic();
    void UpdateSlashes();
    void Resume();
    void ReturnToMenu();

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    void Initialise();
};

class SettingsScreen : public UIScreen {
public:
    // A toggle that is on means that its sound is off.
    platform::Ref<platform::ui::Toggle> soundToggle, musicToggle;
    platform::Ref<platform::ui::Text> versionText;

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
};

class CreditsScreen : public UIScreen {
public:
    // The line of the credits text that the translated title replaces.
    static constexpr const char* kTitleLine = "Quibix Games is:";
    platform::Ref<platform::ui::Text> targetText;

    void LocalizeCredits();
    void OnCreate() override;
};
