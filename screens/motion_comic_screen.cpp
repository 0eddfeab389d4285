/*
 * Plays a comic panel by panel while the pictures of the following panel load. OpenScreen loads
 * the first panel and then calls OpenPanel, which shows one panel and has LoadPanelSprites fetch
 * the next. From the second panel on, a finished load sets nextButtonReady, and OnFrame then waits
 * for a frame change and a short delay before Next appears. Skip, the back key and paging past the
 * last panel all end in Close, which opens the main menu and reports the time spent.
 */
#include "screens/motion_comic_screen.h"

#include <algorithm>
#include <string>

#include "foundation/quibix_extensions.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "run/audio_helpers.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/object_toggle.h"
#include "screens/character_select_screen.h"
#include "screens/comic_image_loader.h"
#include "screens/persistent_ui_screen.h"
#include "screens/screen_helpers.h"
#include "screens/screen_widgets.h"
#include "services/analytics.h"
#include "ui_toolkit/tweens.h"

using platform::SceneObject;

namespace {

template <typename T>
std::vector<platform::Ref<T>> Below(SceneObject* root) {
    std::vector<platform::Ref<T>> out;
    if (root) {
        for (T* c : root->GetComponentsInChildren<T>(true)) out.emplace_back(c);
    }
    return out;
}

}  // namespace

// ---- ComicPanel

MotionComicScreen::ComicPanel::ComicPanel(SceneObject* panel, float frameDuration) : parent(panel), duration(frameDuration) {
    if (SceneObject* list = QuibixExtensions::FindDescendant(panel, "Plate/Frames")) {
        for (SceneObject* frame : list->children()) frames.emplace_back(frame);
    }
    asyncImages = Below<RocketAsyncImageResourceLoader>(panel);
}

// Moves on by at most one frame a call. A panel with a single frame also returns true once per
// duration, though its index wraps back to 0 and the picture stays the same; OnFrame relies on
// this beat to bring up Next.
bool MotionComicScreen::ComicPanel::Update(float deltaTime) {
    timer += deltaTime;
    if (timer < duration || frames.empty()) return false;
    currentFrame = currentFrame + 1 >= static_cast<std::int32_t>(frames.size()) ? 0 : currentFrame + 1;
    // Subtracting rather than zeroing carries the excess over: with a duration of 1, a timer at
    // 0.9 plus 0.3 becomes 1.2 and keeps 0.2, so the loop holds its rhythm at uneven frame times.
    timer -= duration;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        screen_helpers::SetActive(frames[i], static_cast<std::int32_t>(i) == currentFrame);
    }
    return true;
}

void MotionComicScreen::ComicPanel::SetActive(bool value, bool openAllFrames) {
    screen_helpers::SetActive(parent, value);
    if (!value) return;
    currentFrame = 0;
    timer = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) screen_helpers::SetActive(frames[i], openAllFrames || i == 0);
}

// ---- Set-up and lifecycle

void MotionComicScreen::OnCreate() {
    UIScreen::OnCreate();
    Initialise();
}

void MotionComicScreen::Initialise() {
    if (initialised) return;
    initialised = true;
    SceneObject* self = &sceneObject();
    if (SceneObject* list = QuibixExtensions::FindDescendant(self, "Panels")) {
        // frameDuration is copied into each panel, so a change after set-up does not reach them.
        for (SceneObject* panel : list->children()) panels.emplace_back(panel, frameDuration);
    }
    aspectModifiers = Below<AspectRatioTransformModifier>(self);
    genericObjectToggles = Below<GenericObjectToggle>(self);
    oneshotAudioTriggers = Below<OneshotAudioTrigger>(self);
    std::vector<std::string> variants(CharacterSelectScreen::kCharacters.begin(), CharacterSelectScreen::kCharacters.end());
    for (const auto& toggle : genericObjectToggles) {
        if (auto* t = toggle.get()) t->Configure(variants);
    }
    next = QuibixExtensions::FindDescendant(self, "Next");
    screen_helpers::Wire(this, "Next", [this] { NextPanel(); });
    screen_helpers::SetActive(next, false);
    skip = QuibixExtensions::FindDescendant(self, "Skip");
    screen_helpers::Wire(this, "Skip", [this] { Close(true); });
    screen_helpers::SetActive(skip, false);
    fader = QuibixExtensions::Get<TweenGroupAlpha>(this, "Fader");
}

void MotionComicScreen::OnEnabled() {
    Initialise();
    OpenScreen();
    timestarted = platform::Time::utcNowMicros();
}

float MotionComicScreen::StretchFor(float r) {
    // The factor falls linearly: a ratio of 0.75 gives t = 0.288 / 0.868 = 0.33 and a result of
    // about 0.67. Ratios outside the span push t below 0 or above 1, hence the clamp at both ends.
    const float t = (r - 0.462f) / 0.868f;
    return t < 0 ? 1.0f : 1.0f - std::min(t, 1.0f);
}

void MotionComicScreen::OpenScreen() {
    aspect = UIScreenManager::GetScreenAspectRatio();
    // A zero divisor gives ratio 0, which StretchFor turns into 1.
    ratio = aspect.second != 0 ? aspect.first / aspect.second : 0;
    stretch = StretchFor(ratio);
    for (const auto& m : aspectModifiers) {
        if (auto* modifier = m.get()) modifier->Apply(stretch);
    }
    PersistentUIScreen::HideCoinTotal();
    const std::int32_t variant = CharacterSelectScreen::ZelkaChosen() ? 1 : 0;
    for (const auto& toggle : genericObjectToggles) {
        if (auto* t = toggle.get()) t->Switch(variant);
    }
    for (const auto& trigger : oneshotAudioTriggers) {
        if (auto* t = trigger.get()) t->ResetPlayState();
    }
    screen_helpers::SetActive(skip, GameData::GetNumberOfRunsCompleted() > 0);
    if (panels.empty()) return;
    // OpenPanel waits in the completion callback so that the first panel is not opened before its
    // pictures are loaded.
    platform::StartRoutine(*this, LoadPanelSpritesRoutine(panels[0].asyncImages, [this] { OpenPanel(0); }, false));
}

void MotionComicScreen::OnFrame() {
    if (currentPanel >= 0 && currentPanel < static_cast<std::int32_t>(panels.size())) {
        const bool changed = panels[currentPanel].Update(static_cast<float>(platform::Time::deltaTime()));
        SceneObject* button = next.get();
        // The flag is cleared as the delayed call starts, so later frame changes do not start a
        // second one. With one-second frames and a preload finished at 1.3 seconds, the change at
        // 2.0 triggers it and Next appears at about 2.5.
        if (changed && nextButtonReady && !(button && button->activeInHierarchy())) {
            nextButtonReady = false;
            platform::StartRoutine(*this, AfterSeconds(kNextDelay, [this] { ShowNextButton(); }));
        }
    }
    if (UIScreenManager::BackKeyPressed(this) && GameData::GetNumberOfRunsCompleted() > 0) Close(true);
}

// ---- Panels and loading

platform::Routine MotionComicScreen::LoadPanelSpritesRoutine(std::vector<platform::Ref<RocketAsyncImageResourceLoader>> images,
                                                             std::function<void()> onLoadComplete, bool delayStart) {
    if (delayStart) co_await platform::WaitForSeconds{kPreloadDelay};
    // The list is a by-value parameter, so the routine's own copy outlives its suspensions.
    // Pictures load one after another, and each Ref is read again after a wait because its loader
    // may have gone, which ends that wait.
    for (const auto& image : images) {
        RocketAsyncImageResourceLoader* loader = image.get();
        if (!loader) continue;
        loader->Load();
        while (image.get() && !image.get()->loaded) co_await platform::NextFrame{};
    }
    // An empty list gets here too, so a panel without pictures still moves the comic on.
    if (onLoadComplete) onLoadComplete();
}

platform::Routine MotionComicScreen::AfterSeconds(double seconds, std::function<void()> action) {
    co_await platform::WaitForSeconds{seconds};
    action();
}

void MotionComicScreen::OpenPanel(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(panels.size())) return;
    currentPanel = index;
    for (auto& panel : panels) panel.SetActive(false, false);
    // The last panel has nothing to preload, so Next is not hidden again and a tap on it leads
    // NextPanel to Close.
    if (index + 1 < static_cast<std::int32_t>(panels.size())) LoadPanelSprites(panels[index + 1], index != 0);
    panels[index].SetActive(true, false);
}

// The panel passed in is the following one, not the one on screen. With showNextButton the preload
// is delayed and Next is left to OnFrame; without it, the first panel's case, the finished load
// starts the fader and a timer shows Next.
void MotionComicScreen::LoadPanelSprites(ComicPanel& panel, bool showNextButton) {
    screen_helpers::SetActive(next, false);
    if (showNextButton) {
        platform::StartRoutine(*this, LoadPanelSpritesRoutine(panel.asyncImages, [this] { nextButtonReady = true; }, true));
        return;
    }
    platform::StartRoutine(*this, LoadPanelSpritesRoutine(panel.asyncImages, [this] { FadeIn(); }, false));
    platform::StartRoutine(*this, AfterSeconds(kFirstNextDelay, [this] { ShowNextButton(); }));
}

void MotionComicScreen::ShowNextButton() { screen_helpers::SetActive(next, true); }

void MotionComicScreen::FadeIn() {
    if (auto* f = fader.get()) f->ResetAndPlay(true);
}

void MotionComicScreen::NextPanel() {
    const std::int32_t following = currentPanel + 1;
    if (following < static_cast<std::int32_t>(panels.size())) OpenPanel(following);
    else Close(false);
}

void MotionComicScreen::Close(bool skipped) {
    if (GameManager* manager = GameManager::instance.get()) manager->OpenMainMenu();
    const double seconds = static_cast<double>(platform::Time::utcNowMicros() - timestarted) / 1e6;
    // Sent for a comic read to the end as well; the flag tells the two apart. A span of 12,500,000
    // microseconds is reported as 12.5 seconds.
    Analytics::SkippedIntro(static_cast<float>(seconds), skipped);
}
