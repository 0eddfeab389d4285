/*
 * Replaces the active scene at the end of a frame with one built from a JSON scene file. Requests
 * by name or build index are checked against the build list and become entries in one queue,
 * pending_. An immediate request reads its file before it is queued, a background one at a later
 * Input stage. At the end of the frame the front entry, once read and allowed, is taken off and
 * activated. Reading yields checked templates and touches no object, so an unfit scene file is
 * refused while the old scene still stands.
 */
#include "platform/scenes/scene_manager.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"

namespace platform {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    // The name stays empty and the build index -1 until a first load activates; only the handle is
    // known from the start.
    active_.handle = engine_.activeScene();
    // Both hooks capture this, which is why the destructor has to remove them.
    inputHook_ = engine_.AddStageHook(Stage::Input, [this] { ReadPending(); });
    endHook_ = engine_.AddStageHook(Stage::EndOfFrame, [this] { ActivateNext(); });
}

SceneManager::~SceneManager() {
    engine_.RemoveStageHook(inputHook_);
    engine_.RemoveStageHook(endHook_);
}

SceneManager& SceneManager::Current() { return Engine::Current().Service<SceneManager>(); }

// ---------------------------------------------------------------------------------------------
// Build list

std::vector<std::string> SceneManager::BuildList() const {
    std::vector<std::string> out;
    // Asked first so that an absent list gets its own message rather than a load failure.
    if (!Resources::Exists(kBuildListPath)) {
        Log(std::string("SceneManager: no build list at '") + kBuildListPath + "'.");
        return out;
    }
    auto json = Resources::LoadJson(kBuildListPath);
    if (!json) return out;
    // On a JSON value that is not an object, find gives end(), so the order of these tests is
    // harmless; is_array comes last because it dereferences the iterator.
    auto it = json->find("scenes");
    if (!json->is_object() || it == json->end() || !it->is_array()) {
        Log(std::string("SceneManager: the build list '") + kBuildListPath + "' needs a \"scenes\" array of names.");
        return out;
    }
    for (const auto& entry : *it) {
        if (!entry.is_string() || entry.get<std::string>().empty()) {
            Log(std::string("SceneManager: the build list '") + kBuildListPath +
                "' holds an entry that is not a scene name; build list ignored.");
            // Dropping only the bad entry would shift the indices behind it: in ["Splash", 5,
            // "Main"], Main would become 1 instead of 2. The whole list counts as empty instead.
            return {};
        }
        out.push_back(entry.get<std::string>());
    }
    return out;
}

// A linear search over a freshly read list. A name listed twice gives its first index; an absent
// or unfit list gives -1 for every name.
int SceneManager::BuildIndexOf(std::string_view name) const {
    auto list = BuildList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Requests

bool SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log("SceneManager: scene '" + std::string(name) + "' is not in the build list; not loaded.");
        return false;
    }
    return Queue(std::string(name), index, true) != nullptr;
}

bool SceneManager::LoadScene(int buildIndex) {
    auto list = BuildList();
    // An empty list refuses every index here, so the subscript below stays in range.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log("SceneManager: no scene with build index " + std::to_string(buildIndex) + "; not loaded.");
        return false;
    }
    return Queue(list[static_cast<std::size_t>(buildIndex)], buildIndex, true) != nullptr;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log("SceneManager: scene '" + std::string(name) + "' is not in the build list; not loaded.");
        return nullptr;
    }
    return Queue(std::string(name), index, false);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto list = BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log("SceneManager: no scene with build index " + std::to_string(buildIndex) + "; not loaded.");
        return nullptr;
    }
    return Queue(list[static_cast<std::size_t>(buildIndex)], buildIndex, false);
}

// With readNow the file is read before the entry joins the queue, so a failed read answers null
// and leaves nothing behind. Without it the entry joins unread and ReadPending takes it up. Both
// kinds share one line, so an immediate load also waits behind a held background load.
std::shared_ptr<SceneLoadOperation> SceneManager::Queue(std::string name, int buildIndex, bool readNow) {
    Pending pending;
    pending.op = std::make_shared<SceneLoadOperation>(std::move(name), buildIndex);
    pending.frame = engine_.time().frameCount;
    if (readNow && !Read(pending)) return nullptr;
    auto op = pending.op;
    pending_.push_back(std::move(pending));
    return op;
}

namespace {

using SceneRoots = std::vector<std::shared_ptr<const Template>>;

// The root templates of the scene file at `path`, or null after one log line.
std::shared_ptr<const SceneRoots> ReadRoots(const std::string& name, const std::string& path) {
    if (!Resources::Exists(path)) {
        Log("SceneManager: scene '" + name + "' has no file '" + path + "'; not loaded.");
        return nullptr;
    }
    auto json = Resources::LoadJson(path);  // logs its own line when it fails
    if (!json) return nullptr;
    auto roots = json->is_object() ? json->find("roots") : json->end();
    if (!json->is_object() || roots == json->end() || !roots->is_array()) {
        Log("SceneManager: scene '" + name + "' needs a \"roots\" array of objects; not loaded.");
        return nullptr;
    }
    // An empty "roots" array is valid and gives a scene without objects. A root written as {}
    // becomes an object named "Object".
    auto out = std::make_shared<SceneRoots>();
    out->reserve(roots->size());
    for (const auto& root : *roots) {
        auto tmpl = Template::FromJson(root, path, "Object");
        // One malformed root refuses the whole scene, unlike a loader that fails during
        // activation, which costs only its own root.
        if (!tmpl) return nullptr;  // the template reader has logged what is wrong
        out->push_back(std::move(tmpl));
    }
    return out;
}

}  // namespace

// Reads and checks the scene file; on failure logs one line. A scene read once is kept, like
// the templates, until the resource caches are dropped.
bool SceneManager::Read(Pending& pending) {
    // Being static, the cache is shared by every SceneManager in the process, keyed by path.
    static AssetCache<const SceneRoots> scenes;  // main thread only
    const std::string& name = pending.op->sceneName();
    const std::string path = kSceneFolder + name;
    pending.read = true;
    auto roots = scenes.Get(path, [&](std::string_view) { return ReadRoots(name, path); });
    if (!roots) return false;
    // Copies the list of shared pointers, so a waiting load keeps its templates even if the caches
    // are dropped before it activates.
    pending.roots = *roots;
    pending.op->SetProgress(0.9f);
    return true;
}

// Input stage: background loads asked for in an earlier frame read their scene.
void SceneManager::ReadPending() {
    const std::int64_t now = engine_.time().frameCount;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A load asked for in frame 10 is passed over while the count is still 10 and read at the
        // Input stage of frame 11. Immediate loads arrive already read.
        if (it->read || it->frame >= now) {
            ++it;
            continue;
        }
        if (Read(*it)) {
            ++it;
            continue;
        }
        auto op = it->op;
        it = pending_.erase(it);
        // Set before Finish, so that code reacting to completion already sees failed(). The entry
        // has left the queue by then and no longer blocks the loads behind it.
        op->failed_ = true;
        op->Finish();
    }
}

// End of the frame: the first load in line activates when it has been read and is allowed to.
void SceneManager::ActivateNext() {
    if (pending_.empty()) return;
    Pending& front = pending_.front();
    // Only the front is looked at: a load that is unread or held back stops the line, even if
    // later ones are ready.
    if (!front.read || !front.op->allowSceneActivation) return;
    // Moved out and popped before activation, because handlers run by Activate may ask for further
    // loads, which join pending_ for a later frame.
    Pending pending = std::move(front);
    pending_.pop_front();
    Activate(pending);
}

void SceneManager::Activate(Pending& pending) {
    // Every root not kept across loads goes: in single-scene loading that is the whole old scene.
    std::vector<Ref<SceneObject>> doomed;
    // Collected first, since destroying a root changes the list being walked. Refs are used
    // because the hooks of one doomed root may destroy another, whose ref then gives null below.
    for (SceneObject* root : engine_.roots()) {
        if (!root->keptAcrossLoads()) doomed.emplace_back(root);
    }
    // Exceeds both the last handle given out here and the engine's current one: with 3 and 5 the
    // new handle is 6.
    const int handle = std::max(lastHandle_, engine_.activeScene()) + 1;
    lastHandle_ = handle;
    engine_.SetActiveScene(handle);
    for (auto& ref : doomed) {
        if (SceneObject* root = ref.get()) engine_.DestroyImmediate(root);
    }
    {
        // The inner block closes the batch, so the creation hooks have run before sceneLoaded is
        // raised.
        Engine::HookBatch batch(engine_);
        for (const auto& tmpl : pending.roots) Instantiate(engine_, *tmpl, nullptr);
    }
    active_ = SceneInfo{pending.op->sceneName(), pending.op->buildIndex(), handle};
    SceneInfo info = active_;
    sceneLoaded.Invoke(info);
    // Comes last, so whoever waits for the operation finds the scene built and the sceneLoaded
    // listeners already called.
    pending.op->Finish();
}

}  // namespace platform
