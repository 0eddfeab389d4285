// SceneManager: scenes are templates of root objects stored under the asset folder as
// "Scenes/<Name>.json":
//
//   {"roots": [{"name": "Camera", ...}, {"name": "World", ...}]}
//
// and the build list "Scenes/BuildList.json" gives each scene its build index:
//
//   {"scenes": ["Splash", "Main"]}
//
// Loading replaces the active scene at the end of a frame (Stage::EndOfFrame): the roots not
// kept across loads are destroyed first (their OnDisabled and OnDestroyed run), then the new
// roots are built in one hook batch (creation hooks after the whole scene is built, roots in
// file order, parents before children), then `sceneLoaded` is raised, then the operation is done.
// A root whose loader fails is left out with one log line; the rest of the scene loads.
//
// A background load reads and checks its scene at the Input stage of the frame after it was
// asked for; its progress then stays at 0.9 while `allowSceneActivation` is false, and it
// activates at the end of the first frame in which it is allowed. Loads activate one per frame
// in the order they were asked for: a held load keeps the ones behind it waiting.
//
// A scene file read successfully is kept, like the templates, until the resource caches are
// dropped (Resources::SetRoot, Resources::ClearCache); a file that failed is read again.
//
// Depends on: core, resources (templates).
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/resources/async_operation.h"

namespace platform {

class Template;

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    int handle = 0;  // the engine's scene handle (SceneObject::sceneHandle)
};

class SceneLoadOperation : public AsyncOperation {
public:
    SceneLoadOperation(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

    // While false, the load stops at progress 0.9 and does not report done.
    bool allowSceneActivation = true;

    const std::string& sceneName() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    // Done without loading (the scene file was missing or malformed).
    bool failed() const { return failed_; }

private:
    friend class SceneManager;
    std::string name_;
    int buildIndex_;
    bool failed_ = false;
};

class SceneManager : public EngineService {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager() override;

    // The scene manager of the current engine.
    static SceneManager& Current();

    // Replaces the active scene at the end of this frame (of the next one when called between
    // frames). The scene is read now; answers false, with one log line, when it is not in the
    // build list or cannot be read.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Starts a background load; null, with one log line, when the scene is not in the build list.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

    // The scene last activated (name empty and build index -1 before the first load).
    const SceneInfo& activeScene() const { return active_; }

    // The build list, read from the asset folder (each call reads it again).
    std::vector<std::string> BuildList() const;
    int BuildIndexOf(std::string_view name) const;
    int sceneCountInBuildList() const { return static_cast<int>(BuildList().size()); }

    // Raised after a scene has activated, with its name and build index.
    Event<const SceneInfo&> sceneLoaded;

    static constexpr const char* kBuildListPath = "Scenes/BuildList";
    static constexpr const char* kSceneFolder = "Scenes/";

private:
    struct Pending {
        std::shared_ptr<SceneLoadOperation> op;
        std::int64_t frame = 0;  // frame count when asked for
        bool read = false;
        std::vector<std::shared_ptr<const Template>> roots;
    };

    std::shared_ptr<SceneLoadOperation> Queue(std::string name, int buildIndex, bool readNow);
    bool Read(Pending& pending);
    void ReadPending();
    void ActivateNext();
    void Activate(Pending& pending);

    Engine& engine_;
    Engine::HookId inputHook_ = 0;
    Engine::HookId endHook_ = 0;
    std::deque<Pending> pending_;
    SceneInfo active_;
    int lastHandle_ = 0;
};

}  // namespace platform
