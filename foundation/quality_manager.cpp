#include "foundation/quality_manager.h"

#include <algorithm>

#include "foundation/global.h"
#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace {

constexpr const char* kPreference = "QUALITY";
constexpr float kSampleWindowSeconds = 5.0f;
constexpr float kFrameCapSeconds = 0.2f;

}  // namespace

platform::Ref<QualityManager> QualityManager::instance;

platform::Event<>& QualityManager::onRefresh() {
    static platform::Event<> event;
    return event;
}

platform::Event<>& QualityManager::onRefreshFPS() {
    static platform::Event<> event;
    return event;
}

std::string QualityManager::LevelName(Level level) {
    switch (level) {
        case Level::Poor: return "Poor";
        case Level::Low: return "Low";
        case Level::Medium: return "Medium";
        case Level::High: return "High";
        case Level::Ultra: return "Ultra";
        case Level::Invalid: return "Invalid";
    }
    return "Invalid";
}

int QualityManager::Threshold(Level level) {
    switch (level) {
        case Level::Low: return 19;
        case Level::Medium: return 39;
        case Level::High: return 39;
        case Level::Ultra: return 49;
        default: return 0;
    }
}

QualityManager* QualityManager::Create() {
    Global* global = Global::instance.get();
    if (!global) {
        platform::Log("QualityManager.Create: no application object exists; the governor is not created.");
        return nullptr;
    }
    auto* manager = global->sceneObject().AddComponent<QualityManager>();
    instance = manager;
    manager->Init();
    return manager;
}

void QualityManager::Init() {
    LoadLastLevel();
    ResetFPS();
    Process();
    Refresh();
}

void QualityManager::OnFrame() {
    UpdateFPS();
    Process();
    Refresh();
}

void QualityManager::LoadLastLevel() {
    std::string saved = platform::PlayerPrefs::GetString(kPreference, "");
    std::size_t dollar = saved.find('$');
    std::string version = saved.substr(0, dollar);
    if (saved.empty() || version != platform::Application::version()) {
        level = Level::Ultra;
        return;
    }
    // A matching version without a level part restores Ultra, like an unknown name.
    std::string name = dollar == std::string::npos ? std::string() : saved.substr(dollar + 1);
    if (name == "Poor") {
        level = Level::Low;
    } else if (name == "Low") {
        level = Level::Medium;
    } else if (name == "Medium") {
        level = Level::High;
    } else {
        level = Level::Ultra;
    }
}

void QualityManager::SaveLastLevel() {
    platform::PlayerPrefs::SetString(kPreference, platform::Application::version() + "$" + LevelName(level));
}

void QualityManager::ResetFPS() {
    fpsSampledFrames = 0;
    fpsSampledTime = 0;
    averageFramerate = 0;
}

void QualityManager::UpdateFPS() {
    if (!processFramerate) {
        fpsSampledFrames = 0;
        fpsSampledTime = 0;
        averageFramerate = 0;
        return;
    }
    if (fpsSampledTime < kSampleWindowSeconds) {
        fpsSampledTime += std::min(static_cast<float>(platform::Time::unscaledDeltaTime()), kFrameCapSeconds);
        fpsSampledFrames++;
        return;
    }
    averageFramerate = lastAverageFramerate = static_cast<int>(static_cast<float>(fpsSampledFrames) / fpsSampledTime);
    onRefreshFPS().Invoke();
    fpsSampledFrames = 0;
    fpsSampledTime = 0;
}

void QualityManager::Process() {
    if (Global::lowMemoryDevice()) {
        level = Level::Poor;
        return;
    }
    if (level == Level::Poor || fpsSampledFrames > 0 || averageFramerate <= 0 || level > Level::Ultra) return;
    if (averageFramerate < Threshold(level)) {
        level = static_cast<Level>(static_cast<int>(level) - 1);
        fpsSampledFrames = 0;
        fpsSampledTime = 0;
        averageFramerate = 0;
    }
}

namespace {

// One row of settings per level, Poor to Ultra; Invalid uses Ultra's row.
struct LevelSettings {
    float lodBias;
    int antiAliasing;
    int skinWeights;
    platform::ShadowQuality shadows;
    platform::ShadowResolution shadowResolution;
    bool disableAnisotropic;  // High and Ultra leave the filtering as it is
    int targetFrameRate;
    double physicsStep;
};

constexpr LevelSettings kLevels[] = {
    {0.1f, 0, 1, platform::ShadowQuality::Disable, platform::ShadowResolution::Low, true, 30, 1.0 / 30.0},
    {0.3f, 0, 2, platform::ShadowQuality::HardOnly, platform::ShadowResolution::Low, true, 30, 1.0 / 30.0},
    {0.7f, 0, 2, platform::ShadowQuality::HardOnly, platform::ShadowResolution::Medium, true, 60, 1.0 / 30.0},
    {0.9f, 0, 4, platform::ShadowQuality::HardOnly, platform::ShadowResolution::High, false, 60, 1.0 / 60.0},
    {1.0f, 2, 4, platform::ShadowQuality::All, platform::ShadowResolution::High, false, 60, 1.0 / 60.0},
};

}  // namespace

void QualityManager::Refresh() {
    if (level == levelLastProcessed) return;
    int index = std::clamp(static_cast<int>(level), 0, static_cast<int>(Level::Ultra));
    const LevelSettings& row = kLevels[index];
    platform::QualitySettings& q = platform::QualitySettings::Current();
    q.lodBias = row.lodBias;
    q.antiAliasing = row.antiAliasing;
    q.skinWeights = row.skinWeights;
    q.shadows = row.shadows;
    q.shadowResolution = row.shadowResolution;
    if (row.disableAnisotropic) q.anisotropicFiltering = platform::AnisotropicFiltering::Disable;
    platform::Time::SetTargetFrameRate(row.targetFrameRate);
    platform::Time::SetFixedDeltaTime(row.physicsStep);
    onRefresh().Invoke();
    levelLastProcessed = level;
    SaveLastLevel();
}

int QualityManager::GetTargetAverageFPS() const {
    switch (level) {
        case Level::Poor: return 20;
        case Level::Low: return 20;
        case Level::Medium: return 40;
        case Level::High: return 40;
        case Level::Ultra: return 50;
        default: return 0;
    }
}

// ---- QualityDebugger

platform::Ref<QualityDebugger> QualityDebugger::instance;
bool QualityDebugger::debugMode = false;

void QualityDebugger::OnCreate() {
    instance = this;
    engine().KeepAcrossLoads(&sceneObject());
    if (!text) {
        if (platform::SceneObject* child = sceneObject().Find("Text")) text = child->GetComponent<platform::ui::Text>();
    }
}

void QualityDebugger::OnEnabled() {
    Init();
    Subscribe();
    Refresh();
}

void QualityDebugger::OnDestroyed() {
    Unsubscribe();
    if (instance.get() == this) instance.reset();
}

void QualityDebugger::Subscribe() {
    if (refreshToken_ == 0) refreshToken_ = QualityManager::onRefresh().Add([this] { Refresh(); });
    if (refreshFpsToken_ == 0) refreshFpsToken_ = QualityManager::onRefreshFPS().Add([this] { Refresh(); });
}

void QualityDebugger::Unsubscribe() {
    if (refreshToken_ != 0) QualityManager::onRefresh().Remove(refreshToken_);
    if (refreshFpsToken_ != 0) QualityManager::onRefreshFPS().Remove(refreshFpsToken_);
    refreshToken_ = refreshFpsToken_ = 0;
}

void QualityDebugger::Init() {
    sceneObject().SetActive(debugMode);
    if (platform::ui::Text* label = text.get()) label->sceneObject().SetActive(true);
}

void QualityDebugger::Refresh() {
    QualityManager* manager = QualityManager::instance.get();
    platform::ui::Text* label = text.get();
    if (!manager || !label) return;
    label->SetText("Graphics = " + QualityManager::LevelName(manager->level) + "\nFPS = " +
                   std::to_string(manager->lastAverageFramerate));
}

void QualityDebugger::Activate() {
    debugMode = true;
    if (QualityDebugger* q = instance.get()) {
        q->Init();
        if (auto* canvas = q->sceneObject().GetComponent<platform::ui::Canvas>()) canvas->sortingOrder = 5;
    }
}

void QualityDebugger::DeActivate() {
    debugMode = false;
    if (QualityDebugger* q = instance.get()) {
        q->Unsubscribe();
        q->Init();
    }
}
