/*
 * Builds object trees from JSON templates and checks that the components come out with the written
 * values and with their references joined. Component types are registered first, then a TestEngine
 * is set up, and after that Template::Parse turns the text into a template and Instantiate builds
 * the objects. A field of the wrong form still parses. It fails in Instantiate, which returns null
 * and logs the reason, so the failure checks hold a LogCapture around the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/app/application.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_components.h"
#include "platform/resources/template.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_components.h"

using platform::Vector2;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

TEST(UiTemplates, ComponentsLoadTheirFieldsAndReferences) {
    // The template below mixes UI, render and audio components, so all three sets are registered
    // before it is loaded.
    RegisterUIComponents();
    platform::RegisterRenderComponents();
    platform::RegisterAudioComponents();
    TestEngine t;
    t->Service<platform::AppInfo>().SetScreenSize(800, 600);
    auto tmpl = platform::Template::Parse(R"({
        "name": "Menu",
        "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3}],
        "children": [
          {"name": "Volume", "components": [
             {"type": "RectTransform", "sizeDelta": [200, 20], "anchoredPosition": [0, -50]},
             {"type": "Image", "color": [1, 0, 0]},
             {"type": "Slider", "fillRect": "Volume/Fill", "minValue": 0, "maxValue": 4, "wholeNumbers": true, "value": 3}],
           "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]}]},
          {"name": "Groups", "components": [{"type": "ToggleGroup", "allowSwitchOff": true}]},
          {"name": "Sound", "components": [{"type": "RectTransform"}, {"type": "Toggle", "isOn": true, "group": "Groups"}]},
          {"name": "Fx", "components": [{"type": "ParticleSystem", "rateOverTime": 5, "startSpeed": [1, 2], "playOnAwake": false},
                                        {"type": "AudioSource", "volume": 0.25, "loop": true}]}
        ]})", "test", "Menu");
    ASSERT_TRUE(tmpl);
    auto* menu = platform::Instantiate(*tmpl);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetComponent<Canvas>()->sortingOrder, 3);
    auto* slider = menu->Find("Volume")->GetComponent<Slider>();
    EXPECT_EQ(slider->value(), 3);
    // The path in the template starts below the template's root, not at the slider's own object.
    // It names an object that stands later in the text than the slider that refers to it.
    EXPECT_EQ(slider->fillRect.get(), menu->Find("Volume/Fill")->GetComponent<RectTransform>());
    // The slider drives its fill's anchor from the normalized value: (3 - 0) / (4 - 0) = 0.75.
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 0.75f);
    EXPECT_EQ(menu->Find("Volume")->GetComponent<RectTransform>()->anchoredPosition(), Vector2(0, -50));
    auto* toggle = menu->Find("Sound")->GetComponent<Toggle>();
    EXPECT_TRUE(toggle->isOn());
    ASSERT_NE(toggle->group(), nullptr);
    // The reference works both ways: the toggle knows its group, and the group finds the toggle
    // among its members.
    EXPECT_EQ(toggle->group()->GetFirstActiveToggle(), toggle);
    auto* fx = menu->Find("Fx")->GetComponent<platform::ParticleSystem>();
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(fx->main.startSpeed.constantMax, 2);
    EXPECT_FLOAT_EQ(menu->Find("Fx")->GetComponent<platform::AudioSource>()->volume, 0.25f);

    platform::LogCapture log;
    auto bad = platform::Template::Parse(
        R"({"components": [{"type": "RectTransform", "pivot": [1, 2, 3]}]})", "bad", "Bad");
    ASSERT_TRUE(bad);
    EXPECT_EQ(platform::Instantiate(*bad), nullptr);
    EXPECT_TRUE(log.Contains("must hold 2 numbers"));
}

TEST(UiTemplates, AParticleCurveIsANumberOrMinAndMaxAndAnyOtherFormFails) {
    platform::RegisterRenderComponents();
    TestEngine t;
    // `field` is one raw JSON member spliced into the component. A parse failure and an
    // instantiate failure both give null, so the bad cases also check the log to show which rule
    // was hit.
    auto instantiate = [](const std::string& field) {
        auto tmpl = platform::Template::Parse(R"({"components": [{"type": "ParticleSystem", )" + field + "}]}", "fx", "Fx");
        return tmpl ? platform::Instantiate(*tmpl) : nullptr;
    };
    auto* range = instantiate(R"("startSpeed": [1.5, 4])");
    ASSERT_NE(range, nullptr);
    const platform::MinMaxCurve& speed = range->GetComponent<platform::ParticleSystem>()->main.startSpeed;
    EXPECT_EQ(speed.mode, platform::ParticleSystemCurveMode::TwoConstants);
    EXPECT_EQ(speed.constantMin, 1.5f);
    EXPECT_EQ(speed.constantMax, 4.0f);
    auto* constant = instantiate(R"("startSpeed": 3)");
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->GetComponent<platform::ParticleSystem>()->main.startSpeed.mode, platform::ParticleSystemCurveMode::Constant);
    EXPECT_EQ(constant->GetComponent<platform::ParticleSystem>()->main.startSpeed.constant, 3.0f);

    struct Bad {
        const char* field;
        const char* message;
    };
    // Two rules are told apart here: an array of numbers with a length other than two gets the
    // first message, while a string, alone or as an element, gets the second.
    for (Bad bad : {Bad{R"("startSpeed": [1, 2, 3])", "\"startSpeed\" must be a number or [min, max]"},
                    Bad{R"("startSpeed": [1])", "\"startSpeed\" must be a number or [min, max]"},
                    Bad{R"("startSpeed": [1, "2"])", "field 'startSpeed' must be an array of numbers"},
                    Bad{R"("startSpeed": "fast")", "field 'startSpeed' must be an array of numbers"}}) {
        // Each case has its own capture, because pairs of cases share a message and an earlier one
        // must not satisfy a later check.
        platform::LogCapture log;
        EXPECT_EQ(instantiate(bad.field), nullptr) << bad.field;
        EXPECT_TRUE(log.Contains(bad.message)) << bad.field;
    }
}

}  // namespace
