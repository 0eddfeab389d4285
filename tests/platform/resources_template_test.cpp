/*
 * Tests how JSON templates become trees of scene objects. Reading a template checks its structure
 * and general values; instantiating it builds the objects, runs the loader registered for each
 * component type and then the creation hooks. A fault at either stage must give a null result, one
 * log line and no leftover objects. Tests register component types of their own for special
 * loaders and remove them afterwards. The event list and the log are cleared between cases, so
 * each check sees just its own case.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/testing/test_engine.h"
#include "resources_test_support.h"

using platform::Instantiate;
using platform::LogCapture;
using platform::Ref;
using platform::Resources;
using platform::SceneObject;
using platform::Template;
using platform::testing::TestEngine;
using restest::Events;
using restest::TestMover;
using restest::TestProbe;

namespace {

// Members are built in this order and destroyed in reverse, so the assets exist before the engine
// starts and outlast it.
class TemplateTest : public ::testing::Test {
protected:
    restest::TestAssets assets;
    TestEngine t;
    LogCapture log;
};

}  // namespace

TEST_F(TemplateTest, BuildsTheTreeWithTransformsComponentsAndFieldValues) {
    SceneObject* rocket = Instantiate(Resources::LoadTemplate("Templates/Rocket"));
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->name(), "Rocket");
    EXPECT_EQ(rocket->layer(), 3);
    EXPECT_EQ(rocket->tag(), "Player");
    EXPECT_FLOAT_EQ(rocket->localPosition().y, 2);
    EXPECT_FLOAT_EQ(rocket->localScale().x, 2);
    EXPECT_NEAR(rocket->localEulerAngles().y, 90, 1e-3);
    ASSERT_EQ(rocket->childCount(), 3u);
    EXPECT_EQ(rocket->GetChild(0)->name(), "Nose");
    EXPECT_EQ(rocket->GetChild(1)->name(), "Engine");
    EXPECT_EQ(rocket->GetChild(2)->name(), "Fins");
    // Find reaches the child although it is inactive.
    EXPECT_FALSE(rocket->Find("Engine")->activeSelf());

    auto* mover = rocket->GetComponent<TestMover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->speed, 2.5f);
    EXPECT_EQ(mover->count, 7);
    EXPECT_EQ(mover->label, "main");
    EXPECT_EQ(mover->offsets, (std::vector<float>{0.5f, 1.5f}));
    // A reference to another object of the same template.
    EXPECT_EQ(mover->target.get(), rocket->Find("Nose/Tip"));
    EXPECT_EQ(mover->probe.get(), rocket->Find("Nose")->GetComponent<TestProbe>());

    EXPECT_FALSE(rocket->Find("Fins")->GetComponent<TestProbe>()->enabled());
}

TEST_F(TemplateTest, CreationHooksRunAfterTheWholeTreeIsBuiltParentsFirst) {
    std::vector<std::string> seen;
    // Runs inside each probe's creation. It looks from the root for objects created late in the
    // tree and for a loaded field value, so a hook that ran during building would record
    // ":partial".
    TestProbe::onCreate = [&](TestProbe& p) {
        SceneObject* root = p.sceneObject().root();
        bool whole = root->Find("Nose/Tip") && root->Find("Fins") && root->GetComponent<TestMover>()->speed == 2.5f;
        seen.push_back(p.sceneObject().name() + (whole ? ":whole" : ":partial"));
    };
    SceneObject* rocket = Instantiate(Resources::LoadTemplate("Templates/Rocket"));
    ASSERT_NE(rocket, nullptr);
    // The inactive "Engine" waits for its first activation; the disabled probe on "Fins" is
    // created but not enabled.
    EXPECT_EQ(seen, (std::vector<std::string>{"Rocket:whole", "Nose:whole", "Tip:whole", "Fins:whole"}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"Rocket.create", "Rocket.enable", "Nose.create", "Nose.enable",
                                                  "Tip.create", "Tip.enable", "Fins.create"}));
    // Dropping the earlier events leaves those caused by the activation, which must bring the
    // postponed creation first and then the enabling.
    Events().clear();
    rocket->Find("Engine")->SetActive(true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Engine.create", "Engine.enable"}));
}

TEST_F(TemplateTest, TwoInstancesAreIndependentObjectsWithTheSameNames) {
    auto tmpl = Resources::LoadTemplate("Templates/Rocket");
    SceneObject* parent = t->CreateObject("Parent");
    SceneObject* a = Instantiate(tmpl);
    SceneObject* b = Instantiate(tmpl, parent);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "Rocket");
    EXPECT_EQ(b->name(), "Rocket");
    EXPECT_EQ(b->parent(), parent);
    EXPECT_EQ(a->parent(), nullptr);

    // Each instance's references point into itself.
    EXPECT_EQ(a->GetComponent<TestMover>()->target.get(), a->Find("Nose/Tip"));
    EXPECT_EQ(b->GetComponent<TestMover>()->target.get(), b->Find("Nose/Tip"));

    a->GetComponent<TestMover>()->speed = 9;
    EXPECT_FLOAT_EQ(b->GetComponent<TestMover>()->speed, 2.5f);

    Ref<SceneObject> tipB = b->Find("Nose/Tip");
    t->Destroy(a);
    // The step gives the destruction of the first instance a frame to complete before the second
    // is checked for damage.
    t.Step();
    EXPECT_TRUE(tipB);
    EXPECT_EQ(b->GetComponent<TestMover>()->target.get(), tipB.get());
    // A template without a name takes its file's.
    SceneObject* nameless = Instantiate(Resources::LoadTemplate("Templates/Nameless"));
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->name(), "Nameless");
}

TEST_F(TemplateTest, FaultyTemplatesGiveOneClearLineAndNoObject) {
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"Templates/Unknown", "Template 'Templates/Unknown' at 'U/C': unknown component type 'NoSuchComponent'"},
        {"Templates/Malformed", "Template 'Templates/Malformed': malformed JSON"},
        {"Templates/BadField", "component TestMover on 'B': field 'speed' must be a number"},
        {"Templates/BadReference", "field 'target' names 'Nowhere', which is not an object of this template"},
    };
    // Taken once before all the cases, so an object left behind by any of them would also show in
    // the later ones.
    const std::size_t before = t->objectCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.Clear();
        Events().clear();
        SceneObject* made = Instantiate(Resources::LoadTemplate(c.path));
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(t->objectCount(), before);
        EXPECT_TRUE(Events().empty()) << "no creation hook may run for a refused template";
        // The log was cleared before loading, so the count covers loading and instantiating
        // together. A template refused on reading must not earn a second line when its null is
        // passed on.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.message), std::string::npos) << log.lines()[0];
    }

    // A loader that throws fails the instantiation the same way.
    platform::ComponentRegistry::Register<TestProbe>(
        "Thrower", [](TestProbe&, platform::TemplateContext&) { throw std::runtime_error("boom"); });
    log.Clear();
    Events().clear();
    // Parsing succeeds, because loaders do not run until the template is instantiated.
    auto thrower = Template::Parse(R"({"name": "T", "components": [{"type": "Thrower"}]})", "inline", "T");
    EXPECT_EQ(Instantiate(thrower), nullptr);
    EXPECT_EQ(t->objectCount(), before);
    EXPECT_TRUE(Events().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("component Thrower on 'T': the loader failed: boom"));
    platform::ComponentRegistry::Unregister("Thrower");
}

TEST_F(TemplateTest, MalformedValuesAreRefusedWhenTheTemplateIsRead) {
    std::string deep = "{}";
    // Each pass wraps the text in one more object. Two passes beyond the limit exceed it whether
    // or not the root counts as a level.
    for (int i = 0; i < Template::kMaxDepth + 2; ++i) deep = "{\"children\": [" + deep + "]}";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"layer": 40})", "\"layer\" must be a whole number from 0 to 31"},
        {R"({"position": [1, 2]})", "\"position\" must be [x, y, z]"},
        {R"({"rotation": [1, "a", 2]})", "\"rotation\" must hold three numbers"},
        {R"({"components": {"type": "TestProbe"}})", "\"components\" must be an array"},
        {R"({"components": [{"speed": 1}]})", "a component entry needs a \"type\" text"},
        {R"({"children": [3]})", "an object must be a JSON object"},
        {R"({"active": "yes"})", "\"active\" must be true or false"},
        {R"([1, 2])", "an object must be a JSON object"},
        {deep, "children nest deeper than"},
    };
    for (const auto& [text, message] : cases) {
        // The nested case is very long, so the trace is cut short.
        SCOPED_TRACE(text.substr(0, 60));
        log.Clear();
        EXPECT_EQ(Template::Parse(text, "inline", "T"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(message), std::string::npos) << log.lines()[0];
    }
}

TEST_F(TemplateTest, InstantiatingDuringAFrameDefersNothingButDestruction) {
    // A loader failure during a walk removes its half-built tree without touching others.
    struct Spawner : platform::Component {
        // The address 1 marks "not tried yet" and is compared but never followed. It keeps an
        // untouched field apart from the null that a failed instantiation returns, so the check
        // below also proves that the hook ran.
        SceneObject* made = reinterpret_cast<SceneObject*>(1);
        void OnFrame() override {
            // The null result no longer equals the marker, so the second frame does not try again.
            if (made == reinterpret_cast<SceneObject*>(1)) made = Instantiate(Resources::LoadTemplate("Templates/BadField"));
        }
    };
    auto* spawner = t->CreateObject("S")->AddComponent<Spawner>();
    // Counted after the spawner exists and before the first frame, so the failed tree must account
    // for no difference.
    const std::size_t before = t->objectCount();
    t.Step(2);
    EXPECT_EQ(spawner->made, nullptr);
    EXPECT_EQ(t->objectCount(), before);
}

TEST_F(TemplateTest, PairsAndColoursAreCheckedForKindThenCount) {
    struct Shape : platform::Component {
        // The starting values differ from those in the accepted cases, so a field that was not
        // read would be noticed.
        platform::Vector2 size{-1, -1};
        platform::Color color{0, 0, 0, 0};
    };
    platform::ComponentRegistry::Register<Shape>("Shape", [](Shape& s, platform::TemplateContext& f) {
        f.Read("size", s.size);
        f.ReadColor("color", s.color);
    });
    struct Case {
        const char* fields;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {R"("size": [2, 3], "color": [0.5, 0.25, 1])", nullptr},
        {R"("size": [2, 3], "color": [0.5, 0.25, 1, 0.75])", nullptr},
        {R"("size": [2, 3, 4])", "\"size\" must hold 2 numbers"},
        {R"("size": [2, "x", 4])", "field 'size' must be an array of numbers"},
        {R"("size": 2)", "field 'size' must be an array of numbers"},
        {R"("color": [1, 1])", "\"color\" must hold 3 or 4 numbers"},
        {R"("color": [1, 1, 1, 1, 1])", "\"color\" must hold 3 or 4 numbers"},
        {R"("color": [1, 1, true])", "field 'color' must be an array of numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        log.Clear();
        // The case text is spliced in as further fields of the component, next to its type.
        auto tmpl = Template::Parse(std::string(R"({"name": "S", "components": [{"type": "Shape", )") + c.fields + "}]}",
                                    "inline", "S");
        // Bad fields do not stop the parse. The loader finds them while it reads, so the failure
        // belongs to Instantiate.
        ASSERT_NE(tmpl, nullptr);
        SceneObject* made = Instantiate(tmpl);
        if (!c.error) {
            ASSERT_NE(made, nullptr);
            const Shape* s = made->GetComponent<Shape>();
            EXPECT_EQ(s->size.x, 2);
            EXPECT_EQ(s->size.y, 3);
            EXPECT_EQ(s->color.r, 0.5f);
            EXPECT_EQ(s->color.g, 0.25f);
            // With three numbers alpha becomes 1, replacing the component's starting 0; a fourth
            // number is taken as given.
            EXPECT_EQ(s->color.a, std::string(c.fields).find("0.75") != std::string::npos ? 0.75f : 1.0f);
            // Removes the object straight away, so it does not stay on into the next case.
            t->DestroyImmediate(made);
        } else {
            EXPECT_EQ(made, nullptr);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.Contains(c.error)) << log.lines()[0];
        }
    }
    platform::ComponentRegistry::Unregister("Shape");
}

TEST_F(TemplateTest, ALoaderMayRegisterItsOwnTypeAgainWhileItRuns) {
    struct Once : platform::Component {
        int loads = 0;
    };
    int runs = 0;
    std::string text = "kept alive";
    // The outer loader replaces its own registration while it is running. Its captures, text among
    // them, must stay valid until it returns, so the registry cannot run it straight from the
    // entry being overwritten.
    platform::ComponentRegistry::Register<Once>("Once", [&runs, text](Once& o, platform::TemplateContext&) {
        platform::ComponentRegistry::Register<Once>("Once", [&runs](Once& again, platform::TemplateContext&) {
            again.loads = 100;
            ++runs;
        });
        // "kept alive" has ten characters, so the root's value is 10.
        o.loads = static_cast<int>(text.size());  // the replaced loader's captures are still here
        ++runs;
    });
    auto tmpl = Template::Parse(R"({"name": "O", "components": [{"type": "Once"}], "children": [{"name": "C", "components": [{"type": "Once"}]}]})",
                                "inline", "O");
    // The root's component loads first through the outer loader, which sets 10. By the time the
    // child loads, the name leads to the inner one, which sets 100. Each ran once, giving two
    // runs.
    SceneObject* made = Instantiate(tmpl);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetComponent<Once>()->loads, 10);
    EXPECT_EQ(made->Find("C")->GetComponent<Once>()->loads, 100) << "each component's loader is looked up as it runs";
    EXPECT_EQ(runs, 2);
    // The registered loader refers to a local variable of this test, so it must not remain after
    // the test ends.
    platform::ComponentRegistry::Unregister("Once");
}

TEST_F(TemplateTest, SpellingsOfOnePathShareTheCachedTemplate) {
    auto canonical = Resources::LoadTemplate("Templates/Rocket");
    ASSERT_NE(canonical, nullptr);
    for (const char* path : {"Templates\\Rocket", "./Templates/Rocket", "Templates//Rocket", "Templates/./Rocket"}) {
        SCOPED_TRACE(path);
        // Compares the pointers, not the contents: backslashes, doubled slashes and "." segments
        // must lead to the same cache entry instead of loading another copy.
        EXPECT_EQ(Resources::LoadTemplate(path), canonical);
    }
}
