/*
 * Runs an engine frame by frame, feeds scripted events into its input service and checks what game
 * code then reads through the static Input queries. Fed events wait in a queue and take effect
 * only when Step runs the frame they are due in. The optional last number of Feed counts frames
 * from the next Step: 0, the default, is that very frame and 2 is the third. Held state lasts
 * until an event ends it, while down and up flags, movement and scrolling last a single frame. The
 * last tests hold AxisLookup, which is kept between queries, to the answers of the queries by
 * name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/testing/test_engine.h"

using platform::Input;
using platform::InputEvent;
using platform::InputService;
using platform::KeyCode;
using platform::TouchPhase;
using platform::Vector2;
using platform::testing::TestEngine;

namespace {

class InputTest : public ::testing::Test {
protected:
    // A fixed step of 1/60 second, on which the expected values of the smoothed axes depend.
    TestEngine t{1.0 / 60.0};
    // Refers to a service of the engine above, so it has to be declared after it.
    InputService& in = t->Service<InputService>();
};

// Reads input during OnFrame, as the game's components do.
struct Reader : platform::Component {
    std::function<void()> onFrame;
    void OnFrame() override {
        // Calling an empty std::function throws, so a frame without a callback is skipped.
        if (onFrame) onFrame();
    }
};

}  // namespace

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    in.Feed(InputEvent::TouchBegan(7, {10, 20}));
    in.Feed(InputEvent::TouchMoved(7, {15, 20}), 2);
    in.Feed(InputEvent::TouchEnded(7), 3);

    struct Expect {
        int count;
        TouchPhase phase;
        float deltaX;
    };
    // One row per Step. The touch begins in frame 0, rests in frame 1, moves from x 10 to 15 in
    // frame 2 (delta 5) and ends in frame 3, where it is still listed. It is gone in frame 4, so
    // the phase in that last row is never compared.
    const Expect frames[] = {
        {1, TouchPhase::Began, 0},
        {1, TouchPhase::Stationary, 0},
        {1, TouchPhase::Moved, 5},
        {1, TouchPhase::Ended, 0},
        {0, TouchPhase::Began, 0},
    };
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        t.Step();
        ASSERT_EQ(Input::touchCount(), frames[f].count) << "frame " << f;
        if (frames[f].count == 0) continue;
        platform::Touch touch = Input::GetTouch(0);
        EXPECT_EQ(touch.fingerId, 7);
        EXPECT_EQ(touch.phase, frames[f].phase) << "frame " << f;
        EXPECT_EQ(touch.deltaPosition.x, frames[f].deltaX) << "frame " << f;
    }
    EXPECT_EQ(in.pendingEvents(), 0u);
}

TEST_F(InputTest, TouchesKeepTheirOrderAndCancelLikeEnd) {
    // Finger 1 goes down in frame 0 and, after 3 frames, ends in frame 3. Finger 2 begins in frame
    // 1 and is cancelled in frame 2, so it is gone by frame 3, when the list holds finger 1 alone.
    in.Tap(1, {1, 1}, 3);
    in.Feed(InputEvent::TouchBegan(2, {2, 2}, platform::TouchType::Indirect), 1);
    in.Feed(InputEvent::TouchCanceled(2), 2);
    t.Step(2);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).type, platform::TouchType::Indirect);
    t.Step();
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    t.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    platform::LogCapture log;
    // Finger 9 never began. Its move must leave one line in the log and must not create a touch.
    in.Feed(InputEvent::TouchMoved(9, {0, 0}));
    t.Step();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeyDownAndUpLastOneFrame) {
    in.PressKey(KeyCode::Escape, 2);
    struct Expect {
        bool held, down, up;
    };
    // Held for 2 frames: down shows only in the first, and up shows in the third, when the key no
    // longer counts as held.
    const Expect frames[] = {{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}};
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        t.Step();
        EXPECT_EQ(Input::GetKey(KeyCode::Escape), frames[f].held) << f;
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Escape), frames[f].down) << f;
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Escape), frames[f].up) << f;
    }
    EXPECT_EQ(static_cast<int>(KeyCode::UpArrow), 273);
    EXPECT_EQ(platform::JoystickButton(1), KeyCode::JoystickButton1);
    EXPECT_EQ(static_cast<int>(KeyCode::JoystickButton1), 331);
}

TEST_F(InputTest, EventsApplyAtTheInputStageOfTheirFrame) {
    auto* reader = t->CreateObject("reader")->AddComponent<Reader>();
    std::vector<bool> seen;
    // Frame 0 sees nothing and feeds the key, frame 1 sees it go down, and in frame 2 the down
    // flag has passed. An event applied at once would show only after this read and could be
    // missed.
    reader->onFrame = [&] {
        seen.push_back(Input::GetKeyDown(KeyCode::Space));
        // Fed during a frame: applies at the next frame's input.
        if (seen.size() == 1) in.PressKey(KeyCode::Space);
    };
    t.Step(3);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(InputTest, KeyAxesSmoothSnapAndReturn) {
    in.Feed(InputEvent::KeyDown(KeyCode::RightArrow));
    t.Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 3.0 / 60.0, 1e-6);  // sensitivity 3 per second
    // At 0.05 per frame, 21 frames would add up to 1.05; the value has to stop at 1.
    t.Step(20);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);

    // Both events land in one frame. The axis drops from 1 straight to 0 and takes its first step
    // the other way, to -0.05; without the snap it would still be positive.
    in.Feed(InputEvent::KeyUp(KeyCode::RightArrow));
    in.Feed(InputEvent::KeyDown(KeyCode::A));  // reversed: starts again from 0
    t.Step();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -3.0 / 60.0, 1e-6);
    in.Feed(InputEvent::KeyUp(KeyCode::A));
    // The value has to come to rest at 0 and not swing past it to the other side.
    t.Step(30);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST_F(InputTest, JoystickAxesFeedNamedAxesWithDeadZoneAndInversion) {
    in.Feed(InputEvent::Axis("X axis", 0.5f));
    in.Feed(InputEvent::Axis("Y axis", 0.75f));
    in.Feed(InputEvent::Axis("3rd axis", 0.1f));
    t.Step();
    // A stick's value is there in full in the first frame, unlike a key's, which grows step by
    // step.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -0.75f);  // a stick's Y grows downwards
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Y axis"), 0.75f);  // raw axes by their own names
    // Read by its own name, an axis has no dead zone: 0.1 comes through here, while the same value
    // on "X axis" reads 0 through "Horizontal" below.
    EXPECT_FLOAT_EQ(Input::GetAxis("3rd axis"), 0.1f);

    in.Feed(InputEvent::Axis("X axis", 0.1f));  // inside the dead zone of "Horizontal"
    t.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST_F(InputTest, NamedButtons) {
    struct Case {
        KeyCode key;
        const char* button;
    };
    // Several keys can press the same named button, and an axis such as "Horizontal" answers as a
    // button through its keys.
    const Case cases[] = {{KeyCode::Return, "Submit"},         {KeyCode::JoystickButton0, "Submit"},
                          {KeyCode::KeypadEnter, "Submit"},    {KeyCode::Escape, "Cancel"},
                          {KeyCode::JoystickButton1, "Cancel"}, {KeyCode::LeftArrow, "Horizontal"},
                          {KeyCode::W, "Vertical"}};
    for (const auto& c : cases) {
        in.PressKey(c.key);
        t.Step();
        EXPECT_TRUE(Input::GetButtonDown(c.button)) << c.button << " " << static_cast<int>(c.key);
        EXPECT_TRUE(Input::GetButton(c.button));
        // Checks that the press did not reach an unrelated button: "Submit" when the case is
        // "Cancel", otherwise "Cancel". The std::string makes this compare text; two const char
        // pointers would compare addresses.
        EXPECT_FALSE(Input::GetButtonDown(c.button == std::string("Cancel") ? "Submit" : "Cancel"));
        // Without a length PressKey holds the key for one frame, so it is up in this second Step
        // and no case leaves a key held for the next.
        t.Step();
        EXPECT_TRUE(Input::GetButtonUp(c.button));
    }
}

TEST_F(InputTest, UnknownAxisReadsZeroAndLogsOnce) {
    platform::LogCapture log;
    // The capture has to exist before the first query, because only that one logs. Three queries
    // of two kinds share the single line.
    EXPECT_EQ(Input::GetAxis("Throttle"), 0);
    EXPECT_EQ(Input::GetAxisRaw("Throttle"), 0);
    EXPECT_FALSE(Input::GetButtonDown("Throttle"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(InputTest, MouseAndJoystickNames) {
    in.Feed(InputEvent::MouseMove({100, 50}));
    in.Feed(InputEvent::MouseDown(0));
    t.Step();
    in.Feed(InputEvent::MouseMove({110, 50}));
    in.Feed(InputEvent::MouseScroll({0, 2}));
    in.Feed(InputEvent::MouseUp(0));
    in.Feed(InputEvent::Joysticks({"", "Amazon Fire TV Remote"}));
    // The second batch is already fed but no Step has run, so these checks still read the first
    // frame: the button is down and the mouse is at 100.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_EQ(Input::mousePosition().x, 100);
    t.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);  // 10 pixels at 0.1 per pixel
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 2);
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"", "Amazon Fire TV Remote"}));
    t.Step();
    // Movement and scrolling belong to one frame; a Step without new events brings both back to 0.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 0);
}

TEST_F(InputTest, EventsOfOneFrameApplyInFeedOrderWhateverTheyWereFedBetween) {
    in.Feed(InputEvent::MouseMove({1, 0}), 1);
    in.Feed(InputEvent::MouseMove({2, 0}));
    in.Feed(InputEvent::MouseMove({3, 0}), 1);
    in.Feed(InputEvent::MouseMove({4, 0}), 2);
    in.Feed(InputEvent::MouseMove({5, 0}), 1);
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
        t.Step();
        seen.push_back(Input::mousePosition().x);
    }
    // Frame 0 gets only the move fed without a delay, to 2. Frame 1 gets 1, 3 and 5 in that order
    // and ends at 5, although other frames' events were fed in between. Frame 2 gets 4.
    EXPECT_EQ(seen, (std::vector<float>{2, 5, 4}));
    EXPECT_EQ(in.pendingEvents(), 0u);
}

// A lookup answers what the by-name queries answer, through table changes and name changes.
TEST_F(InputTest, AxisLookupAnswersAsTheQueriesByName) {
    platform::AxisLookup lookup;
    // Asks the lookup and the service the same question in the same frame. All names go through
    // one lookup, so each call also makes it change names.
    auto same = [&](const char* name) {
        EXPECT_EQ(lookup.Raw(in, name), in.GetAxisRaw(name)) << name;
        EXPECT_EQ(lookup.ButtonDown(in, name), in.GetButtonDown(name)) << name;
    };
    in.Feed(InputEvent::KeyDown(KeyCode::LeftArrow));
    in.Feed(InputEvent::Axis("X axis", 0.9f));  // the keys' entry is the larger one
    in.Feed(InputEvent::Axis("Y axis", 0.5f));  // the stick alone, inverted
    in.Feed(InputEvent::KeyDown(KeyCode::Return));
    t.Step();
    // "Horizontal" has a key entry at -1 and a stick entry at 0.9. The one with the larger
    // magnitude wins; they are not added up.
    EXPECT_FLOAT_EQ(lookup.Raw(in, "Horizontal"), -1);
    EXPECT_TRUE(lookup.ButtonDown(in, "Horizontal"));
    EXPECT_FLOAT_EQ(lookup.Raw(in, "Vertical"), -0.5f);
    EXPECT_FALSE(lookup.ButtonDown(in, "Vertical"));
    for (const char* name : {"Horizontal", "Vertical", "Submit", "Cancel", "X axis"}) same(name);

    // Another name through the same lookup, then a table change under the same name.
    EXPECT_TRUE(lookup.ButtonDown(in, "Submit"));
    // No Step runs between the two checks, so Return is still down and only the table has changed.
    // A lookup that held on to the entry it found a moment ago would still answer true.
    in.RemoveAxis("Submit");
    EXPECT_FALSE(lookup.ButtonDown(in, "Submit"));
    platform::InputAxis stick;
    stick.name = "Submit";
    stick.source = platform::InputAxis::Source::JoystickAxis;
    stick.joystickAxis = "11th axis";  // not a raw axis yet: reads 0 until one is fed
    in.DefineAxis(stick);
    EXPECT_EQ(lookup.Raw(in, "Submit"), 0);
    // The axis comes into being with this event, after the lookup has already answered 0 for it,
    // so the lookup must notice the new axis too.
    in.Feed(InputEvent::Axis("11th axis", -0.5f));
    t.Step();
    EXPECT_FLOAT_EQ(lookup.Raw(in, "Submit"), -0.5f);
    same("Submit");
}

TEST_F(InputTest, AxisLookupOfAnUnknownNameReadsZeroAndLogsOnce) {
    platform::LogCapture log;
    platform::AxisLookup lookup;
    // Six queries in all, and still a single line in the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lookup.Raw(in, "Throttle"), 0);
        EXPECT_FALSE(lookup.ButtonDown(in, "Throttle"));
    }
    EXPECT_EQ(log.lines().size(), 1u);
}

// Lookups kept across frames answer as the by-name queries, frame after frame, through quiet
// frames and every kind of change after them.
TEST_F(InputTest, AxisLookupsFollowEachChangeAfterQuietFrames) {
    const char* names[] = {"Horizontal", "Vertical", "Submit", "Fire1", "Mouse X", "Mouse ScrollWheel"};
    // One lookup per name, kept for the whole run. The name never changes here, so only a change
    // in the input can tell a lookup that its earlier answer is stale.
    platform::AxisLookup lookups[std::size(names)];
    // The delays leave frames without events between the changes: the key goes down in frame 2 and
    // up in frame 5, and the mouse moves in frames 7 and 8. The last two keys are never released,
    // so their down flag has to clear by itself while they stay held.
    in.Feed(InputEvent::KeyDown(KeyCode::RightArrow), 2);
    in.Feed(InputEvent::KeyUp(KeyCode::RightArrow), 5);
    in.Feed(InputEvent::MouseMove({10, 0}), 7);
    in.Feed(InputEvent::MouseMove({25, 0}), 8);
    in.Feed(InputEvent::MouseScroll({0, 1}), 11);
    in.Feed(InputEvent::Axis("Y axis", 0.8f), 13);
    in.Feed(InputEvent::Axis("Y axis", 0), 15);
    in.Feed(InputEvent::KeyDown(KeyCode::Mouse0), 17);
    in.Feed(InputEvent::KeyDown(KeyCode::Return), 19);
    in.Tap(0, {5, 5}, 2, 21);
    // The tap starts in frame 21 and ends two frames later, so 26 frames also cover some quiet
    // ones after the last change.
    for (int frame = 0; frame < 26; ++frame) {
        t.Step();
        for (std::size_t i = 0; i < std::size(names); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " " << names[i]);
            // The second round repeats the question within the same frame, when the lookup may
            // answer from what the first one found; both must agree with the service.
            for (int twice = 0; twice < 2; ++twice) {
                EXPECT_EQ(lookups[i].Raw(in, names[i]), in.GetAxisRaw(names[i]));
                EXPECT_EQ(lookups[i].ButtonDown(in, names[i]), in.GetButtonDown(names[i]));
            }
        }
    }
}
