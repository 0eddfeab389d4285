/*
 * Connects the pause, settings and credits screens to audio, game time and the screen switcher.
 * Each screen looks up its scene objects by path once and attaches lambdas to the buttons. The
 * pause screen stops time when it is enabled and restarts it in Resume and ReturnToMenu, while its
 * character and credits buttons leave time as it is. The settings screen instead ties its pause to
 * being enabled and disabled. Sound and music states are read back from AudioManager, so the
 * screens keep no copy of them.
 */
#include "screens/pause_screens.h"

#include <utility>

#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "run/audio_manager.h"
#include "run/game_manager.h"
#include "run/time_scale_controller.h"
#include "screens/game_screen.h"
#include "screens/game_screens.h"
#include "screens/persistent_ui_screen.h"
#include "services/quibix_social_media.h"

using platform::ui::Button;

namespace {

// A path without a button is skipped, so a scene may leave one out. Listeners add up: wiring the
// same path twice would run its action twice per tap.
void Wire(platform::Component* root, const char* path, std::function<void()> action) {
    if (auto* button = QuibixExtensions::Get<Button>(root, path)) button->onClick.AddListener(std::move(action));
}

void PauseTime(bool pause) {
    if (auto* controller = TimeScaleController::instance.get()) controller->Pause(pause);
}

}  // namespace

// ---- PauseScreen

void PauseScreen::OnCreate() {
    UIScreen::OnCreate();
    Initialise();
}

// Called from both OnCreate and OnEnabled, so the screen is ready whichever comes first. The flag
// keeps the second call from adding the listeners again; a doubled sound listener would switch the
// sound twice and so change nothing.
void PauseScreen::Initialise() {
    if (initialised) return;
    initialised = true;
    soundSlash = QuibixExtensions::FindDescendant(&sceneObject(), "Header/Buttons/Sound/Slash");
    musicSlash = QuibixExtensions::FindDescendant(&sceneObject(), "Header/Buttons/Music/Slash");
    Wire(this, "Header/Buttons/Sound/Button", [this] { ToggleSound(); });
    Wire(this, "Header/Buttons/Music/Button", [this] { ToggleMusic(); });
    Wire(this, "Header/Buttons/Characters/Button", [] {
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select);
        UIScreenManager::Open<CharacterSelectScreen>();
    });
    Wire(this, "Header/Buttons/Credits/Button", [] {
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select);
        UIScreenManager::Open<CreditsScreen>();
    });
    Wire(this, "Navigation/PlayButton", [this] { Resume(); });
    Wire(this, "Navigation/HomeButton", [this] { ReturnToMenu(); });
}

void PauseScreen::OnEnabled() {
    Initialise();
    PersistentUIScreen::ToggleCoinBling(false);
    PauseTime(true);
    UpdateSlashes();
}

void PauseScreen::ToggleSound() {
    AudioManager::ToggleSound();
    UpdateSlashes();
}

void PauseScreen::ToggleMusic() {
    AudioManager::ToggleMusic();
    UpdateSlashes();
}

// A slash is visible while its switch is off. Both are set from AudioManager's state after every
// toggle, which also corrects them when the switches were changed elsewhere before this screen was
// enabled.
void PauseScreen::UpdateSlashes() {
    if (auto* s = soundSlash.get()) s->SetActive(!AudioManager::IsSoundEnabled());
    if (auto* m = musicSlash.get()) m->SetActive(!AudioManager::IsMusicEnabled());
}

// Undoes both effects of OnEnabled, the hidden coins and the stopped time, before the run's screen
// opens. A new way out of this screen into the run has to do the same.
void PauseScreen::Resume() {
    PersistentUIScreen::ToggleCoinBling(true);
    PauseTime(false);
    UIScreenManager::Open<GameScreen>();
}

void PauseScreen::ReturnToMenu() {
    PersistentUIScreen::ToggleCoinBling(true);
    PauseTime(false);
    if (GameManager* manager = GameManager::instance.get()) manager->OpenMainMenu();
}

void PauseScreen::OnFrame() {
    if (UIScreenManager::BackKeyPressed(this)) Resume();
}

// ---- SettingsScreen

void SettingsScreen::OnCreate() {
    UIScreen::OnCreate();
    soundToggle = QuibixExtensions::Get<platform::ui::Toggle>(this, "Panel/Sound/Sound");
    musicToggle = QuibixExtensions::Get<platform::ui::Toggle>(this, "Panel/Sound/Music");
    // The value is inverted: switching the toggle on passes true and so calls EnableSound(false).
    // OnEnabled applies the same inversion when it sets the toggles, and the two must stay in
    // step.
    if (auto* t = soundToggle.get()) t->onValueChanged.AddListener([](bool v) { AudioManager::EnableSound(!v); });
    if (auto* t = musicToggle.get()) t->onValueChanged.AddListener([](bool v) { AudioManager::EnableMusic(!v); });
    Wire(this, "Panel/Other/Credits", [] {
        UIScreenManager::Open<CreditsScreen>();
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select);
    });
    Wire(this, "Panel/Misc/Privacy", [] { QuibixSocialMedia::PrivacyPage(); });
    const char* networks[] = {"Panel/Misc/Social/Facebook", "Panel/Misc/Social/Twitter", "Panel/Misc/Social/Instagram",
                              "Panel/Misc/Social/Discord"};
    // The index is captured by value, so each button keeps its own number: 0 for the first path, 3
    // for the last. The order of the paths must match the numbering that QuibixSocialMedia::Open
    // expects, and the loop bound must match the array's length.
    for (int i = 0; i < 4; ++i) Wire(this, networks[i], [i] { QuibixSocialMedia::Open(i); });
    versionText = QuibixExtensions::Get<platform::ui::Text>(this, "Version");
    if (auto* v = versionText.get()) v->SetText(Translation::Format("common.version", platform::Application::version()));
}

void SettingsScreen::OnEnabled() {
    // The toggles show the switches as they are now, without running their handlers.
    if (auto* t = soundToggle.get()) t->SetIsOnWithoutNotify(!AudioManager::IsSoundEnabled());
    if (auto* t = musicToggle.get()) t->SetIsOnWithoutNotify(!AudioManager::IsMusicEnabled());
    if (GameManager::instance) GameManager::Pause();
}

// Counterpart of the pause in OnEnabled. It hangs on disabling rather than on a button, so the
// game resumes whichever way the screen is closed.
void SettingsScreen::OnDisabled() {
    if (GameManager::instance) GameManager::UnPause();
}

// ---- CreditsScreen

void CreditsScreen::OnCreate() {
    UIScreen::OnCreate();
    targetText = QuibixExtensions::Get<platform::ui::Text>(this, "Text (1)/Credits");
    Wire(this, "Background", [] { UIScreenManager::Open<PauseScreen>(); });
    LocalizeCredits();
}

void CreditsScreen::LocalizeCredits() {
    auto* text = targetText.get();
    if (!text) return;
    static const std::pair<const char*, const char*> kReplacements[] = {{"credits.title", kTitleLine}};
    // The scene may give the credits as a translation key ("t9n:" and the key).
    std::string credits = Translation::Str(text->text());
    for (const auto& [key, line] : kReplacements) {
        const std::string replacement = Translation::Get(key);
        const std::string from = line;
        // The search goes on behind the inserted text, so a translation that contains the line
        // itself cannot cause an endless loop. With a match at 0 and a translation of 20
        // characters, the next search starts at 20.
        for (std::size_t at = credits.find(from); at != std::string::npos; at = credits.find(from, at + replacement.size())) {
            credits.replace(at, from.size(), replacement);
        }
    }
    text->SetText(credits);
}
