// MotionComicScreen: the opening story as a comic of panels, shown before the player's first
// completed run. Each panel loops its frames; Next, shown only once the following panel's
// pictures are loaded, pages on; after the last panel the main menu opens. Skip and the back key
// end the comic early, only for a player who has completed a run. Panel pictures load panel by
// panel through the RocketAsyncImageResourceLoader components inside the panels. The variant of
// the chosen pilot is shown through the GenericObjectToggle components (children "Tavik" and
// "Zelka"); the comic's one-shot sounds are re-armed at each opening.
// Main thread only; the loading and the delayed calls are routines on the screen in game time.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "screens/ui_screen_manager.h"

namespace platform {
class SceneObject;
}
class AspectRatioTransformModifier;
class GenericObjectToggle;
class OneshotAudioTrigger;
class RocketAsyncImageResourceLoader;
class TweenGroupAlpha;

class MotionComicScreen : public UIScreen {
public:
    // How long the first panel waits before Next shows, and later panels after a frame change.
    static constexpr double kFirstNextDelay = 4.5;
    static constexpr double kNextDelay = 0.5;
    // Later panels preload the following one after this long.
    static constexpr double kPreloadDelay = 1.0;

    struct ComicPanel {
        ComicPanel() = default;
        ComicPanel(platform::SceneObject* panel, float frameDuration);
        platform::Ref<platform::SceneObject> parent;
        std::vector<platform::Ref<platform::SceneObject>> frames;
        std::int32_t currentFrame = 0;
        float timer = 0;
        float duration = 1;
        std::vector<platform::Ref<RocketAsyncImageResourceLoader>> asyncImages;

        // Advances the frame loop; true when the frame changed in this call.
        bool Update(float deltaTime);
        // Hides the panel, or shows it from its first frame (every frame with `openAllFrames`).
        void SetActive(bool value, bool openAllFrames);
    };

    bool initialised = false;
    std::vector<ComicPanel> panels;
    std::int32_t currentPanel = 0;
    float frameDuration = 1;
    std::pair<float, float> aspect{9, 16};
    float ratio = 0;
    float stretch = 1;
    std::vector<platform::Ref<AspectRatioTransformModifier>> aspectModifiers;
    std::vector<platform::Ref<GenericObjectToggle>> genericObjectToggles;
    std::vector<platform::Ref<OneshotAudioTrigger>> oneshotAudioTriggers;
    platform::Ref<TweenGroupAlpha> fader;
    platform::Ref<platform::SceneObject> next;
    bool nextButtonReady = false;
    platform::Ref<platform::SceneObject> skip;
    std::int64_t timestarted = 0;  // UTC microseconds

    void NextPanel();
    void Close(bool skipped);
    void Close() { Close(false); }
    void OpenPanel(std::int32_t index);
    void LoadPanelSprites(ComicPanel& panel, bool showNextButton);
    void ShowNextButton();
    void FadeIn();
    // The layout factor for a width-to-height ratio: 1 at or below 0.462, falling to 0 at 1.33.
    static float StretchFor(float ratio);

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    void Initialise();
    void OpenScreen();
    platform::Routine LoadPanelSpritesRoutine(std::vector<platform::Ref<RocketAsyncImageResourceLoader>> images,
                                              std::function<void()> onLoadComplete, bool delayStart);
    platform::Routine AfterSeconds(double seconds, std::function<void()> action);
};
