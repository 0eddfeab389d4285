// QualityManager: chooses one of five graphics-quality levels and applies it to the rendering
// settings, the target frame rate and the physics step. It restores the level saved at the
// previous launch one step higher, runs a low-memory device at Poor, and with frame-rate sampling
// on steps down while the measured rate stays below the level's threshold.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"

namespace platform::ui {
class Text;
}

class QualityManager : public platform::Component {
public:
    enum class Level : int { Poor = 0, Low = 1, Medium = 2, High = 3, Ultra = 4, Invalid = 5 };

    static platform::Ref<QualityManager> instance;
    static platform::Event<>& onRefresh();
    static platform::Event<>& onRefreshFPS();

    Level level = Level::Ultra;
    Level levelLastProcessed = Level::Invalid;
    bool processFramerate = false;
    int fpsSampledFrames = 0;
    float fpsSampledTime = 0;
    int averageFramerate = 0;
    int lastAverageFramerate = 0;

    // Adds the governor to the application object's scene object and initialises it.
    static QualityManager* Create();
    void Init();
    void OnFrame() override;

    void LoadLastLevel();
    void SaveLastLevel();
    void ResetFPS();
    void Process();
    void Refresh();
    void UpdateFPS();
    int GetTargetAverageFPS() const;
    int GetLastFrameRate() const { return lastAverageFramerate; }

    static std::string LevelName(Level level);
    // The sampling threshold below which the level steps down (0: never).
    static int Threshold(Level level);
};

// QualityDebugger: a small overlay on a UI canvas object that shows the current quality level and
// the last measured frame rate. It shows itself only while `debugMode` is on (the developer debug
// overlay's frame-rate switch); the object is kept across scene loads.
class QualityDebugger : public platform::Component {
public:
    static platform::Ref<QualityDebugger> instance;
    static bool debugMode;

    platform::Ref<platform::ui::Text> text;  // the child "Text" when not set

    void OnCreate() override;
    void OnEnabled() override;
    void OnDestroyed() override;

    // The object is active exactly when debugMode is on; the text's object is active.
    void Init();
    // "Graphics = <level>" and, on a second line, "FPS = <last average>".
    void Refresh();

    static void Activate();
    static void DeActivate();

private:
    void Subscribe();
    void Unsubscribe();

    platform::Event<>::Token refreshToken_ = 0;
    platform::Event<>::Token refreshFpsToken_ = 0;
};
