// Fields that the scene sets on objects, written in templates: a gradient tween's gradient and a
// colour group set's groups; bad values fail the instantiation with a line that names them.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/resources/template.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/shadow.h"
#include "platform/ui/ui_components.h"
#include "ui_toolkit/tweens.h"
#include "ui_toolkit/ui_palette.h"
#include "ui_toolkit/ui_shapes_components.h"

using platform::Color;

namespace {

// Registers the component types before each test, since the templates refer to them by type name.
struct TemplateFields : ::testing::Test {
    platform::testing::TestEngine t;
    void SetUp() override {
        platform::ui::RegisterUIComponents();
        RegisterTweenComponents();
        RegisterUIShapesComponents();
    }
    // Returns null both when the text does not parse and when instantiation fails. A test of a bad
    // field therefore also checks the log, to show that the failure came from that field.
    platform::SceneObject* Make(const char* json) {
        auto tmpl = platform::Template::Parse(json, "test", "Test");
        return tmpl ? platform::Instantiate(t.engine(), *tmpl) : nullptr;
    }
};

TEST_F(TemplateFields, AGradientTweenReadsItsGradient) {
    // A gradient key is five numbers: red, green, blue, alpha and position. The second one puts
    // half-transparent blue at position 1. The tween does not play on awake, so only SetProgress
    // moves it.
    auto* o = Make(R"({"components": [
        {"type": "RectTransform"}, {"type": "Image"},
        {"type": "TweenGradient", "playOnAwake": false,
         "gradient": [[1, 0, 0, 1, 0], [0, 0, 1, 0.5, 1]]}]})");
    ASSERT_TRUE(o);
    auto* tween = o->GetComponent<TweenGradient>();
    EXPECT_EQ(tween->gradient.Evaluate(0), Color(1, 0, 0, 1));
    EXPECT_EQ(tween->gradient.Evaluate(1), Color(0, 0, 1, 0.5f));
    tween->SetProgress(1);
    // No frame has run: SetProgress writes the colour to the image at once.
    EXPECT_EQ(o->GetComponent<platform::ui::Image>()->color(), Color(0, 0, 1, 0.5f));

    platform::LogCapture log;
    // Three numbers are too few for a key.
    EXPECT_FALSE(Make(R"({"components": [{"type": "TweenGradient", "gradient": [[1, 0, 0]]}]})"));
    EXPECT_TRUE(log.Contains("gradient"));
}

TEST_F(TemplateFields, AColourGroupSetReadsItsGroups) {
    // Elements and shadows are names of child objects, and B carries the Shadow that its entry
    // needs. A colour of three numbers gets an alpha of 1.
    auto* o = Make(R"({"components": [{"type": "UIColorGroupSet", "colorGroups": [
          {"color": [1, 0, 0], "elements": ["A", "B"], "shadows": ["B"]},
          {"color": [0, 1, 0, 0.5], "elements": ["C"]}]}],
        "children": [
          {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Shadow"}]},
          {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})");
    ASSERT_TRUE(o);
    auto* set = o->GetComponent<UIColorGroupSet>();
    ASSERT_EQ(set->colorGroups.size(), 2u);
    EXPECT_EQ(set->colorGroups[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(set->colorGroups[0].elements.size(), 2u);
    EXPECT_EQ(set->colorGroups[0].shadows.size(), 1u);
    EXPECT_EQ(set->colorGroups[1].color, Color(0, 1, 0, 0.5f));
    t.Step(1);
    // C is checked because its group has its own alpha, which must reach the image as well.
    EXPECT_EQ(o->Find("C")->GetComponent<platform::ui::Image>()->color(), Color(0, 1, 0, 0.5f));

    platform::LogCapture log;
    // No child is called Nope; the logged path gives the index of the group at fault.
    EXPECT_FALSE(Make(R"({"components": [{"type": "UIColorGroupSet", "colorGroups": [{"elements": ["Nope"]}]}]})"));
    EXPECT_TRUE(log.Contains("colorGroups[0].elements"));
}

}  // namespace
