/*
 * Follows PopupDialog from Show to the end of its close and checks which callbacks run, in what
 * order and with which result. Listeners on the static show and dismiss events write to one log
 * together with the openers and the wired result events, so a single comparison covers the order.
 * Without an animator a close completes inside the call; with one it completes when the object is
 * deactivated, which the tests do by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/render/animator.h"
#include "platform/ui/button.h"
#include "platform/testing/test_engine.h"
#include "ui_toolkit/popup_dialog.h"

using platform::SceneObject;

class PopupTest : public ::testing::Test {
protected:
    // Frames of 0.25 s keep the open times easy to reckon. The popup count is static, so it is
    // reset here for each test.
    PopupTest() : test(0.25) {
        PopupDialog::numberOfActivePopups = 0;
        showToken = PopupDialog::onPopupShow().Add([this](PopupDialog*) { log.push_back("show"); });
        dismissToken = PopupDialog::onPopupDismiss().Add([this](PopupDialog*, int r, float seconds) {
            log.push_back("dismiss " + std::to_string(r));
            lastOpenSeconds = seconds;
        });
    }
    // The listeners go first, so nothing raised while the objects are destroyed reaches the log.
    // The controller is reset because its callback may hold a reference to a test's local
    // variable.
    ~PopupTest() override {
        PopupDialog::onPopupShow().Remove(showToken);
        PopupDialog::onPopupDismiss().Remove(dismissToken);
        PopupDialog::controller() = {};
        while (!test->roots().empty()) test->DestroyImmediate(test->roots().front());
    }

    // A closed popup; with `animated`, an animator with a controller whose close animation the
    // test plays by deactivating the object.
    PopupDialog* MakePopup(int dismissIdx, bool animated = false) {
        SceneObject* o = test->CreateObject("popup");
        // No line here assigns the dialog's animator field; the dialog picks up the component on
        // its own object, which is why this is added first.
        if (animated) o->AddComponent<platform::Animator>()->runtimeAnimatorController = "PopupController";
        auto* p = o->AddComponent<PopupDialog>();
        p->dismissIdx = dismissIdx;
        // Deactivating a popup that is not closing raises no dismiss, so the log is still empty
        // when a test calls Show.
        o->SetActive(false);
        return p;
    }
    // The name is captured by value because the callback runs long after this call has returned.
    std::function<void(int)> Note(std::string who) {
        return [this, who](int r) { log.push_back(who + " " + std::to_string(r)); };
    }

    platform::testing::TestEngine test;
    std::vector<std::string> log;
    float lastOpenSeconds = -1;
    platform::Event<PopupDialog*>::Token showToken = 0;
    platform::Event<PopupDialog*, int, float>::Token dismissToken = 0;
};

TEST_F(PopupTest, WithoutAnAnimatorACloseCompletesInTheCall) {
    auto* p = MakePopup(-1);
    int pops = 0;
    PopupDialog::controller().popFirstButtonForNavigation = [&] { ++pops; };
    SceneObject* button = test->CreateObject("ok");
    p->firstSelected = button->AddComponent<platform::ui::Button>();
    // The wired events are indexed by result, so result 2 needs three entries.
    p->onResult.resize(3);
    p->onResult[2].Add([this] { log.push_back("wired 2"); });

    p->Show(Note("opener"));
    EXPECT_TRUE(PopupDialog::anInstanceIsActive());
    test.Step(2);
    test.AdvanceReal(0);
    p->DismissWithResult(2);
    // All of this has happened by the time the call returns: the wired event runs before the
    // opener, and the static dismiss event comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"show", "wired 2", "opener 2", "dismiss 2"}));
    EXPECT_EQ(pops, 1);
    EXPECT_FALSE(PopupDialog::anInstanceIsActive());
    EXPECT_FALSE(p->sceneObject().activeSelf());
    // Two frames of 0.25 s passed between Show and the close.
    EXPECT_FLOAT_EQ(lastOpenSeconds, 0.5f);
}

TEST_F(PopupTest, OneBackKeyPressDismissesEveryOpenPopup) {
    auto* a = MakePopup(7);
    auto* b = MakePopup(8, true);
    a->Show(Note("a"));
    b->Show(Note("b"));
    EXPECT_EQ(PopupDialog::numberOfActivePopups, 2);
    platform::Input::service().PressKey(platform::KeyCode::Escape);
    test.Step(1);
    // One frame with one key press closes both: a has no animator and is done at once with its own
    // index 7, while b has only started.
    EXPECT_FALSE(a->sceneObject().activeSelf());
    EXPECT_TRUE(PopupDialog::anInstanceIsActive());  // b still plays its close
    EXPECT_TRUE(b->animator->GetBool("Closed"));
    b->sceneObject().SetActive(false);  // the close animation ends
    EXPECT_FALSE(PopupDialog::anInstanceIsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"show", "show", "a 7", "dismiss 7", "b 8", "dismiss 8"}));
}

TEST_F(PopupTest, ImmediateResultCallsTheOpenerWhenTheCloseStarts) {
    auto* p = MakePopup(-1, true);
    p->immediateResult = true;
    p->onResult.resize(2);
    p->onResult[1].Add([this] { log.push_back("wired 1"); });
    p->Show(Note("opener"));
    p->DismissWithResult(1);
    // With immediateResult the opener is told at the start of the close. The wired event and the
    // dismiss still wait for its end, and the opener is not called again there.
    EXPECT_EQ(log, (std::vector<std::string>{"show", "opener 1"}));
    p->sceneObject().SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"show", "opener 1", "wired 1", "dismiss 1"}));
}

TEST_F(PopupTest, TheFirstResultOfACloseStandsButTheBackKeyOverrides) {
    auto* p = MakePopup(-1, true);
    p->Show(Note("opener"));
    p->DismissWithResult(1);
    // The close with result 1 is already running, so this 2 is ignored.
    p->DismissWithResult(2);
    p->sceneObject().SetActive(false);
    EXPECT_EQ(log.back(), "dismiss 1");

    p->Show(Note("again"));
    p->DismissWithResult(1);
    // Unlike a second DismissWithResult, this replaces the pending 1 with dismissIdx, which is -1
    // here.
    p->Dismiss();  // the back key during the close
    p->sceneObject().SetActive(false);
    EXPECT_EQ(log.back(), "dismiss -1");
}

TEST_F(PopupTest, EveryOpenerReceivesTheResultAndAShowCancelsARunningClose) {
    auto* p = MakePopup(-1, true);
    p->Show(Note("a"));
    // The popup is already open, so this adds a second opener but neither counts it again nor
    // raises another show.
    p->Show(Note("b"));
    EXPECT_EQ(PopupDialog::numberOfActivePopups, 1);
    p->DismissWithResult(3);
    // The pending result 3 is dropped without reaching anyone, while a and b stay registered and
    // later get 4.
    p->Show();  // reopened during the close animation
    EXPECT_FALSE(p->closing);
    EXPECT_FALSE(p->animator->GetBool("Closed"));
    p->DismissWithResult(4);
    p->sceneObject().SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"show", "a 4", "b 4", "dismiss 4"}));
    EXPECT_EQ(PopupDialog::numberOfActivePopups, 0);
}

TEST_F(PopupTest, APopupNeverCountedOpenDoesNotTakeTheCountBelowZero) {
    SceneObject* o = test->CreateObject("scene popup");
    auto* p = o->AddComponent<PopupDialog>();
    // The popup is active but was not opened by Show, so the count is 0. The close still runs and
    // raises its dismiss event, and the count stays at 0.
    p->Dismiss();
    EXPECT_EQ(PopupDialog::numberOfActivePopups, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"dismiss -1"}));
}
