// QualityManager: chooses one of five graphics-quality levels and applies it to the rendering
// settings, the target frame rate and the physics step. It restores the level saved at the
// previous launch one step higher, runs a low-memory device at Poor, and with frame-rate sampling
// on steps down while the measured rate stays below the level's threshold.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"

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
