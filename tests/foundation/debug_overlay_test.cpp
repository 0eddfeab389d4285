/*
 * Tests the debug screen and the overlays that it switches on and off. A toggle on DebuggerScreen
 * changes a static mode on LoadingDebugger, QualityDebugger or AdsDebugger, and the live overlay
 * then shows or hides its scene object. The loading and advert overlays take their text from a
 * static getText function on each frame, while the quality overlay rewrites its label when
 * QualityManager raises onRefreshFPS. The fixture builds the widgets by name, because the screen
 * finds them by their paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/cloud_settings.h"
#include "foundation/debug_overlay.h"
#include "foundation/global.h"
#include "foundation/quality_manager.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/sdk/sdk_log.h"
#include "platform/settings/settings.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "services/ads_debugger.h"

using platform::SceneObject;
using platform::testing::TestEngine;
namespace ui = platform::ui;

namespace {

// Statics of the overlays last for the process: every test starts from the modes switched off.
void ResetModes() {
    LoadingDebugger::DeActivate();
    QualityDebugger::DeActivate();
    AdsDebugger::DeActivate();
    // The text source is static too: a function left by one test would go on supplying text in the
    // next.
    LoadingDebugger::getText = nullptr;
}

struct OverlayTest : ::testing::Test {
    TestEngine t;
    SceneObject* root = nullptr;
    DebuggerScreen* screen = nullptr;

    void SetUp() override {
        ResetModes();
        Global::ResetStaticsForTests();
        t->CreateObject("Global")->AddComponent<Global>();
        platform::Application::info().SetSystemMemorySize(4096);
    }
    void TearDown() override {
        ResetModes();
        Global::ResetStaticsForTests();
    }

    // Walks the path below parent, reusing objects that exist and creating those that don't, then
    // adds a T to the last one. For "Buttons/Home" followed by "Buttons/AdMediation", the second
    // call finds Buttons and creates only AdMediation beneath it.
    template <typename T>
    T* Child(SceneObject* parent, const std::string& path) {
        SceneObject* at = parent;
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t slash = path.find('/', start);
            // With a slash left, the name ends before it; otherwise it is the rest of the path.
            // For "ScrollView/Viewport" the slash is at 10, so the first name is ScrollView and
            // the next search starts at 11.
            std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            SceneObject* next = at->Find(name);
            at = next ? next : t->CreateObject(name, at);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at->AddComponent<T>();
    }
    // The widgets are made before DebuggerScreen is added, since the screen looks them up itself
    // and nothing here assigns its fields. The closing step lets one frame pass before a test acts
    // on the screen.
    void BuildScreen() {
        root = t->CreateObject("Debugger");
        Child<ui::Text>(root, "ScrollView/Viewport/Content/Text");
        for (const char* b : {"Home", "AdMediation", "InstallationID"}) Child<ui::Button>(root, std::string("Buttons/") + b);
        for (const char* b : {"LoadingTimes", "FrameRate", "AdDebugger"}) Child<ui::Toggle>(root, std::string("Buttons/") + b);
        screen = root->AddComponent<DebuggerScreen>();
        t.Step();
    }
    // This helper and the two below need BuildScreen to have run: root is null until then, and the
    // result of Find is used without a check.
    ui::Text* TextField() { return root->Find("ScrollView/Viewport/Content/Text")->GetComponent<ui::Text>(); }
    ui::Toggle* Toggle(const char* name) { return root->Find(std::string("Buttons/") + name)->GetComponent<ui::Toggle>(); }
    ui::Button* Button(const char* name) { return root->Find(std::string("Buttons/") + name)->GetComponent<ui::Button>(); }
};

}  // namespace

TEST(DebuggerScreenEscape, BlanksBecomePercent20AndReservedCharactersAreEscaped) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Escaping goes byte by byte, so the two UTF-8 bytes C3 and A9 of one accented letter give two
    // groups. A plus sign becomes %2B and a blank %20, which keeps them distinct. Letters, digits
    // and - _ . ~ pass unchanged.
    for (const Case& c : {Case{"", ""}, Case{"Installation ID", "Installation%20ID"},
                          Case{"Installation ID : ", "Installation%20ID%20%3A%20"}, Case{"a+b", "a%2Bb"},
                          Case{"x&y=z?", "x%26y%3Dz%3F"}, Case{"\xC3\xA9", "%C3%A9"}, Case{"A-z_0.9~", "A-z_0.9~"}}) {
        EXPECT_EQ(DebuggerScreen::MyEscapeURL(c.in), c.out) << c.in;
    }
}

TEST_F(OverlayTest, TheButtonsAreWiredBeforeTheFirstFrame) {
    BuildScreen();
    EXPECT_EQ(screen->textField.get(), TextField());
    EXPECT_EQ(screen->AdDebugger.get(), Toggle("AdDebugger"));

    // Some text is put in first, so the empty field after the press shows that the button cleared
    // it.
    TextField()->SetText("old diagnostics");
    platform::sdk::SdkLog::Clear();
    EXPECT_TRUE(Button("AdMediation")->Press());
    EXPECT_EQ(TextField()->text(), "");
    ASSERT_EQ(platform::sdk::SdkLog::Calls("ad-mediation").size(), 1u);
    EXPECT_EQ(platform::sdk::SdkLog::Calls("ad-mediation")[0].method, "ShowMediationDebugger");

    platform::Application::info().ClearOpenedUrls();
    EXPECT_TRUE(Button("InstallationID")->Press());
    // Reads the setting with the same key and fallback that the screen is expected to use, so the
    // check holds with or without a configured contact.
    const std::string contact =
        platform::Settings::Global().GetString(DebuggerScreen::kContactSetting, DebuggerScreen::kDefaultContact);
    ASSERT_EQ(platform::Application::info().openedUrls().size(), 1u);
    EXPECT_EQ(platform::Application::info().openedUrls()[0],
              "mailto:" + contact + "?subject=Installation%20ID&body=Installation%20ID%20%3A%20" +
                  DebuggerScreen::MyEscapeURL(CloudSettings::InstanceId()));

    EXPECT_TRUE(Button("Home")->Press());
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(OverlayTest, TheAdvertToggleSwitchesTheAdvertOverlayAndClearsTheText) {
    BuildScreen();
    TextField()->SetText("x");
    // No frame is stepped between the toggle and the checks: the mode and the text must change
    // within SetIsOn.
    Toggle("AdDebugger")->SetIsOn(true);
    EXPECT_TRUE(AdsDebugger::debugMode);
    EXPECT_EQ(TextField()->text(), "");
    Toggle("AdDebugger")->SetIsOn(false);
    EXPECT_FALSE(AdsDebugger::debugMode);
}

TEST_F(OverlayTest, TheLoadingOverlayFollowsItsModeEvenWhenMadeLater) {
    BuildScreen();
    Toggle("LoadingTimes")->SetIsOn(true);  // no LoadingDebugger exists yet
    EXPECT_TRUE(LoadingDebugger::debugMode);

    SceneObject* overlay = t->CreateObject("Loading");
    auto* label = t->CreateObject("Text", overlay)->AddComponent<ui::Text>();
    label->SetText("from the scene");
    // The mode was switched on before this component existed. It has to read the static mode when
    // it is added and stay visible.
    auto* loading = overlay->AddComponent<LoadingDebugger>();
    EXPECT_EQ(LoadingDebugger::instance.get(), loading);
    EXPECT_TRUE(overlay->activeSelf());
    t.Step();
    EXPECT_EQ(label->text(), "from the scene");  // no text source: the scene's text stays
    LoadingDebugger::getText = [] { return std::string("loaded in 3 s"); };
    t.Step();
    EXPECT_EQ(label->text(), "loaded in 3 s");

    Toggle("LoadingTimes")->SetIsOn(false);
    EXPECT_FALSE(overlay->activeSelf());
    // Closing the debug screen leaves the overlays as they were.
    Toggle("LoadingTimes")->SetIsOn(true);
    // Home deactivates only the screen's own root. The overlay is a separate root object and its
    // mode is untouched.
    Button("Home")->Press();
    EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(OverlayTest, ALoadingOverlayEnabledWhileOffHidesItself) {
    SceneObject* overlay = t->CreateObject("Loading");
    // SetUp left the mode off, so adding the component must deactivate its own object at once,
    // without waiting for a frame.
    overlay->AddComponent<LoadingDebugger>();
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(OverlayTest, TheFrameRateToggleDrivesSamplingAndTheQualityOverlay) {
    QualityManager* manager = QualityManager::Create();
    ASSERT_NE(manager, nullptr);
    SceneObject* canvasObject = t->CreateObject("QualityCanvas");
    auto* canvas = canvasObject->AddComponent<ui::Canvas>();
    auto* label = t->CreateObject("Text", canvasObject)->AddComponent<ui::Text>();
    // The label already exists as a child at this point, and the debugger finds it by itself; the
    // checks below compare its text field with that label.
    auto* debugger = canvasObject->AddComponent<QualityDebugger>();
    EXPECT_EQ(QualityDebugger::instance.get(), debugger);
    EXPECT_EQ(debugger->text.get(), label);
    EXPECT_FALSE(canvasObject->activeSelf());
    BuildScreen();

    // Switching off clears the sampling flag before the display is hidden.
    bool samplingWhenHidden = true;
    // Records the sampling flag at the moment the canvas is disabled, an order that can't be seen
    // once SetIsOn has returned.
    struct Watch : platform::Component {
        bool* seen = nullptr;
        void OnDisabled() override {
            if (QualityManager::instance) *seen = QualityManager::instance->processFramerate;
        }
    };
    canvasObject->AddComponent<Watch>()->seen = &samplingWhenHidden;

    Toggle("FrameRate")->SetIsOn(true);
    EXPECT_TRUE(manager->processFramerate);
    EXPECT_TRUE(canvasObject->activeSelf());
    EXPECT_EQ(canvas->sortingOrder, 5);
    // The text is written as soon as the overlay is shown, before any sampling window has
    // completed, hence the 0.
    EXPECT_EQ(label->text(), "Graphics = " + QualityManager::LevelName(manager->level) + "\nFPS = 0");

    // A completed sampling window refreshes the display.
    manager->lastAverageFramerate = 42;
    QualityManager::onRefreshFPS().Invoke();
    EXPECT_EQ(label->text(), "Graphics = " + QualityManager::LevelName(manager->level) + "\nFPS = 42");

    Toggle("FrameRate")->SetIsOn(false);
    EXPECT_FALSE(manager->processFramerate);
    EXPECT_FALSE(samplingWhenHidden);
    EXPECT_FALSE(canvasObject->activeSelf());
    // Hidden and unsubscribed: a refresh leaves the text alone.
    manager->lastAverageFramerate = 7;
    QualityManager::onRefreshFPS().Invoke();
    // The average is now 7, but the label still says 42, because the hidden overlay no longer
    // listens to the event.
    EXPECT_EQ(label->text(), "Graphics = " + QualityManager::LevelName(manager->level) + "\nFPS = 42");
}

TEST(DebugGraph, GetInstanceMakesOneObject) {
    TestEngine t;
    DebugGraph* first = DebugGraph::GetInstance();
    DebugGraph* second = DebugGraph::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->sceneObject().name(), "DebugGraph");
    int graphs = 0;
    // Counting the roots by name shows that the second GetInstance call left no extra object in
    // the scene, which comparing pointers alone wouldn't reveal.
    for (SceneObject* r : t->roots()) graphs += r->name() == "DebugGraph" ? 1 : 0;
    EXPECT_EQ(graphs, 1);
    EXPECT_EQ(first->shadowOffset, 1);
    EXPECT_EQ(first->SHADE_SCALE, 5);
    t->Destroy(&first->sceneObject());
    // Once this step has run, the static instance must read as null and not as a pointer to the
    // destroyed graph.
    t.Step();
    EXPECT_EQ(DebugGraph::instance.get(), nullptr);
}

TEST_F(OverlayTest, TheAdvertOverlayFollowsTheToggleAndShowsItsText) {
    SceneObject* overlay = t->CreateObject("AdsOverlay");
    auto* label = t->CreateObject("Text", overlay)->AddComponent<ui::Text>();
    label->SetText("previous");
    SceneObject* panel = t->CreateObject("Panel");
    auto* ads = overlay->AddComponent<AdsDebugger>();
    // The panel is a root of its own, so hiding the overlay wouldn't hide it; the component has to
    // switch both.
    ads->buttonPanel = panel;
    ads->Init();
    EXPECT_FALSE(overlay->activeSelf());  // the mode is off
    EXPECT_FALSE(panel->activeSelf());

    BuildScreen();
    Toggle("AdDebugger")->SetIsOn(true);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    t.Step();
    EXPECT_EQ(label->text(), "previous");  // no text source installed

    // These statics feed the lines above the source's text. With both cleared, only three line
    // breaks remain in front of it.
    AdsDebugger::lastError.clear();
    AdsDebugger::lastInterResult.clear();
    AdsDebugger::getText = [] { return std::string("runs = 3(2)"); };
    t.Step();
    EXPECT_EQ(label->text(), "\n\n\nruns = 3(2)");
    // ResetModes doesn't clear this source, so the test removes it itself.
    AdsDebugger::getText = nullptr;

    Toggle("AdDebugger")->SetIsOn(false);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
}
