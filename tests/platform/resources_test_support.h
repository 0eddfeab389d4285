// Shared by the resource, template and scene tests: the test asset folder and two small
// registered components.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"

namespace restest {

// Uses the folder beside this header when the compiler gives an absolute __FILE__. A relative one
// would depend on the working directory, so the path is then built from the asset folder:
// /p/assets leads to /p/tests/platform/data.
inline std::filesystem::path DataDir() {
    std::filesystem::path here(__FILE__);
    if (here.is_absolute()) return here.parent_path() / "data";
    return std::filesystem::path(TR_ASSET_DIR).parent_path() / "tests" / "platform" / "data";
}

// Every hook of every TestProbe, as "<object>.<hook>".
inline std::vector<std::string>& Events() {
    // A static inside an inline function is one object for the whole program, so the probes and
    // the test files share this list.
    static std::vector<std::string> events;
    return events;
}

class TestProbe : public platform::Component {
public:
    void OnCreate() override {
        // Recorded before the callback runs, so anything the callback adds comes after it.
        Events().push_back(sceneObject().name() + ".create");
        if (onCreate) onCreate(*this);
    }
    void OnEnabled() override { Events().push_back(sceneObject().name() + ".enable"); }
    void OnDisabled() override { Events().push_back(sceneObject().name() + ".disable"); }
    void OnDestroyed() override { Events().push_back(sceneObject().name() + ".destroyed"); }

    // Shared by all probes, not set per object.
    static inline std::function<void(TestProbe&)> onCreate;
};

class TestMover : public platform::Component {
public:
    float speed = 1;
    int count = 0;
    std::string label;
    std::vector<float> offsets;
    platform::Ref<platform::SceneObject> target;
    platform::Ref<TestProbe> probe;
};

// Runs for each TestAssets, so the same names are registered repeatedly within one process.
inline void RegisterTestComponents() {
    platform::ComponentRegistry::Register<TestProbe>("TestProbe");
    platform::ComponentRegistry::Register<TestMover>("TestMover", [](TestMover& m, platform::TemplateContext& f) {
        f.Read("speed", m.speed);
        f.Read("count", m.count);
        f.Read("label", m.label);
        f.Read("offsets", m.offsets);
        f.ReadObject("target", m.target);
        f.ReadComponent("probe", m.probe);
    });
}

// Points the resources at the test data for the life of a test.
class TestAssets {
public:
    TestAssets() {
        platform::Resources::SetRoot(DataDir());
        RegisterTestComponents();
        Events().clear();
        TestProbe::onCreate = nullptr;
    }
    ~TestAssets() {
        // The callback may refer to locals of the test that just ended, so it must not outlive
        // that test.
        TestProbe::onCreate = nullptr;
        platform::Resources::SetRoot({});
    }
};

}  // namespace restest
