/*
 * Builds the diorama once, shows it whenever the screen is enabled and turns one press into a
 * stored choice, an animation and a change of screen. OnCreate and OnEnabled both go through
 * Initialise, so the tween references are gathered before a press can use them. ChooseCharacter
 * saves first and then starts ChooseCharacterRoutine, which plays the tweens and asks the manager
 * to move on. The shadow distance is a global setting: OnEnabled lowers it, and both OnDisabled
 * and the end of the routine put it back.
 */
#include "screens/character_select_screen.h"

#include <string>

#include "foundation/global.h"
#include "foundation/quibix_extensions.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "run/audio_manager.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "screens/pause_screens.h"
#include "screens/persistent_ui_screen.h"
#include "screens/screen_helpers.h"
#include "services/analytics.h"
#include "ui_toolkit/tweens.h"

namespace {

constexpr const char* kDioramaTemplate = "/CharacterSelectDiorama";

template <typename T>
void Restart(const platform::Ref<T>& tween) {
    if (T* t = tween.get()) t->ResetAndPlay(true);
}

// A missing tween counts as 0 seconds, which shortens the waits instead of stopping the routine.
template <typename T>
double DurationOf(const platform::Ref<T>& tween) {
    const T* t = tween.get();
    return t ? t->duration : 0.0;
}

}  // namespace

// The presence of the key is the answer, not its value; a stored 0 would still read as Zelka,
// which is why ChooseCharacter deletes the key for Tavik.
bool CharacterSelectScreen::ZelkaChosen() { return platform::PlayerPrefs::HasKey(kZelkaKey); }

void CharacterSelectScreen::OnCreate() {
    UIScreen::OnCreate();
    Initialise();
}

// The flag is set before the template is loaded, so a failed load is not tried again and the
// screen goes on without a diorama.
void CharacterSelectScreen::Initialise() {
    if (initialised) return;
    initialised = true;
    if (auto tmpl = platform::Resources::LoadTemplate(Global::ResourceRoot().value_or("") + kDioramaTemplate)) {
        if (platform::SceneObject* made = platform::Instantiate(tmpl)) {
            made->SetPosition({kDioramaPosition[0], kDioramaPosition[1], kDioramaPosition[2]});
            made->SetRotation(platform::Quaternion::identity());
            diorama = made;
        }
    }
    SetupDiorama();
    screen_helpers::Wire(this, "Buttons/SelectTavik", [this] { ChooseCharacter(true); });
    screen_helpers::Wire(this, "Buttons/SelectZelka", [this] { ChooseCharacter(false); });
}

// A part that is not found leaves its reference empty, which Restart and DurationOf accept.
void CharacterSelectScreen::SetupDiorama() {
    platform::SceneObject* root = diorama.get();
    if (!root) return;
    for (std::size_t i = 0; i < kCharacters.size(); ++i) {
        platform::SceneObject* character = QuibixExtensions::FindDescendant(root, std::string("Characters/") + kCharacters[i]);
        if (!character) continue;
        pedestalMovers[i] = character->GetComponent<TweenPosition>();
        pedestalHideTweeners[i] = character->GetComponent<TweenScale>();
        confetti[i] = QuibixExtensions::FindDescendant(character, "ConfettiFX");
    }
    if (platform::SceneObject* camera = QuibixExtensions::FindDescendant(root, "CameraPivot/Camera")) {
        cameraTween = camera->GetComponent<TweenPosition>();
    }
}

void CharacterSelectScreen::OnEnabled() {
    Initialise();
    OpenScreen();
    platform::QualitySettings::Current().shadowDistance = kDioramaShadowDistance;
    // Without this reset a second visit would ignore both buttons, since ChooseCharacter leaves
    // the flag set.
    selected = false;
}

void CharacterSelectScreen::OnDisabled() {
    screen_helpers::SetActive(diorama, false);
    platform::QualitySettings::Current().shadowDistance = kDefaultShadowDistance;
}

void CharacterSelectScreen::OpenScreen() {
    for (const auto& c : confetti) screen_helpers::SetActive(c, false);
    screen_helpers::SetActive(diorama, true);
    PersistentUIScreen::HideCoinTotal();
}

void CharacterSelectScreen::ChooseCharacter(bool isTavik) {
    if (selected) return;
    selected = true;
    if (!isTavik) platform::PlayerPrefs::SetInt(kZelkaKey, 1);
    else if (platform::PlayerPrefs::HasKey(kZelkaKey)) platform::PlayerPrefs::DeleteKey(kZelkaKey);
    // Saved before the animation starts, so leaving in the middle of it does not lose the choice.
    platform::PlayerPrefs::Save();
    currentCharacterRoutine.Stop();
    currentCharacterRoutine = platform::StartRoutine(*this, ChooseCharacterRoutine(isTavik));
    Analytics::GenderSelected(isTavik ? kCharacters[0] : kCharacters[1]);
}

platform::Routine CharacterSelectScreen::ChooseCharacterRoutine(bool isTavik) {
    const std::size_t chosen = isTavik ? 0 : 1;
    const std::size_t other = 1 - chosen;
    Restart(cameraTween);
    AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Unlock, 1, 1);
    Restart(pedestalMovers[chosen]);
    Restart(pedestalHideTweeners[other]);
    // A camera tween of 1.5 seconds puts the confetti at 1.55 seconds; with no tween it comes
    // after 0.05.
    co_await platform::WaitForSecondsRealtime{DurationOf(cameraTween) + 0.05};
    screen_helpers::SetActive(confetti[chosen], true);
    co_await platform::WaitForSecondsRealtime{2.0};
    Restart(pedestalHideTweeners[chosen]);
    co_await platform::WaitForSecondsRealtime{DurationOf(pedestalHideTweeners[chosen])};
    screen_helpers::SetActive(diorama, false);
    GameManager* manager = GameManager::instance.get();
    if (manager && manager->gamePlaying) UIScreenManager::Open<PauseScreen>();
    else if (GameData::GetNumberOfRunsCompleted() <= 0) {
        if (manager) manager->OpenMotionComic();
    } else if (manager) {
        manager->OpenMainMenu();
    }
    // Without a manager no menu or comic is opened above, so the distance is restored here too and
    // not left to OnDisabled alone.
    platform::QualitySettings::Current().shadowDistance = kDefaultShadowDistance;
}
