// The window's input mapping and sound ring, which need no display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/frontend/audio_device.h"
#include "platform/frontend/input_mapping.h"

using platform::InputEvent;
using platform::KeyCode;
using platform::frontend::InputMapping;
using platform::frontend::SampleRing;

namespace {

// SDL_Event is a union, so only the member that belongs to the type is filled. The default which
// is an ordinary mouse; SDL_TOUCH_MOUSEID marks events SDL made from a finger.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = button, e.button.which = which;
    }
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not in pixels like the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}

// Keeps only the kinds, so a whole sequence and its order can be compared in one check.
std::vector<InputEvent::Kind> Kinds(const std::vector<InputEvent>& events) {
    std::vector<InputEvent::Kind> kinds;
    for (const auto& e : events) kinds.push_back(e.kind);
    return kinds;
}

TEST(InputMappingTest, TheLeftButtonIsFingerZeroOnAScreenWhoseOriginIsAtTheBottom) {
    InputMapping m;
    using K = InputEvent::Kind;
    // SDL counts y from the top, the engine from the bottom: 30 in a window 200 high becomes 200 -
    // 30 = 170.
    auto down = m.Map(Mouse(SDL_MOUSEBUTTONDOWN, 10, 30), 100, 200);
    ASSERT_EQ(Kinds(down), (std::vector<K>{K::MouseMove, K::KeyDown, K::TouchBegan}));
    EXPECT_EQ(down[1].key, KeyCode::Mouse0);
    EXPECT_EQ(down[2].fingerId, 0);
    EXPECT_FLOAT_EQ(down[2].position.y, 170);
    // The mapping remembers the held button between calls, so a motion adds TouchMoved only from
    // press to release.
    EXPECT_EQ(Kinds(m.Map(Mouse(SDL_MOUSEMOTION, 12, 40), 100, 200)), (std::vector<K>{K::MouseMove, K::TouchMoved}));
    EXPECT_EQ(Kinds(m.Map(Mouse(SDL_MOUSEBUTTONUP, 12, 40), 100, 200)), (std::vector<K>{K::MouseMove, K::KeyUp, K::TouchEnded}));
    // Once up, moving is only the mouse; the right button is no touch; hi-dpi scales.
    EXPECT_EQ(Kinds(m.Map(Mouse(SDL_MOUSEMOTION, 12, 40), 100, 200)), (std::vector<K>{K::MouseMove}));
    // The size is in pixels and the last two arguments scale the point: x is 5 * 2 = 10 and y is
    // 400 - 5 * 2 = 390.
    auto right = m.Map(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), 200, 400, 2, 2);
    ASSERT_EQ(Kinds(right), (std::vector<K>{K::MouseMove, K::KeyDown}));
    EXPECT_FLOAT_EQ(right[0].position.x, 10);
    EXPECT_FLOAT_EQ(right[0].position.y, 390);
    // Mouse events that SDL makes from fingers are left to the finger events.
    EXPECT_TRUE(m.Map(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), 100, 200).empty());
}

TEST(InputMappingTest, FingersTakeTheSmallestFreeIdFromOne) {
    InputMapping m;
    // The fractions are scaled and y is flipped: 0.5 * 100 = 50 and (1 - 0.25) * 200 = 150.
    auto a = m.Map(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), 100, 200);
    auto b = m.Map(Finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f), 100, 200);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].fingerId, 1);
    EXPECT_EQ(b[0].fingerId, 2);
    EXPECT_FLOAT_EQ(a[0].position.x, 50);
    EXPECT_FLOAT_EQ(a[0].position.y, 150);
    EXPECT_EQ(m.Map(Finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f), 100, 200)[0].kind, InputEvent::Kind::TouchMoved);
    EXPECT_EQ(m.Map(Finger(SDL_FINGERUP, 77, 0.6f, 0.25f), 100, 200)[0].kind, InputEvent::Kind::TouchEnded);
    EXPECT_TRUE(m.Map(Finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f), 100, 200).empty());  // no longer down
    // Lifting finger 77 freed id 1 while finger 78 still holds 2, so the new finger gets 1 rather
    // than 3.
    EXPECT_EQ(m.Map(Finger(SDL_FINGERDOWN, 90, 0, 0), 100, 200)[0].fingerId, 1);
}

TEST(InputMappingTest, KeysMapToTheirCodesAndEscapeIsTheBackKey) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // Two SDL keys share Escape, and a key without a code here, F13, gives None.
    for (const Case c : {Case{SDLK_ESCAPE, KeyCode::Escape}, Case{SDLK_AC_BACK, KeyCode::Escape}, Case{SDLK_a, KeyCode::A},
                         Case{SDLK_7, KeyCode::Alpha7}, Case{SDLK_SPACE, KeyCode::Space}, Case{SDLK_RETURN, KeyCode::Return},
                         Case{SDLK_LEFT, static_cast<KeyCode>(276)}, Case{SDLK_F13, KeyCode::None}}) {
        EXPECT_EQ(InputMapping::Key(c.sdl), c.key) << c.sdl;
    }
    InputMapping m;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_EQ(m.Map(e, 1, 1).size(), 1u);
    e.key.repeat = 1;  // held keys repeat in SDL, not in the engine
    EXPECT_TRUE(m.Map(e, 1, 1).empty());
}

TEST(SampleRingTest, KeepsOrderRefusesOverflowAndWrapsAround) {
    // The capacity is in frames of two floats each, so the twelve floats of in are six frames.
    SampleRing ring(4);
    const float in[12] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
    // Only the first four frames are taken; the fifth and sixth are refused and overwrite nothing.
    EXPECT_EQ(ring.Push(in, 6), 4u);  // room for four frames
    EXPECT_EQ(ring.available(), 4u);
    float out[12] = {};
    EXPECT_EQ(ring.Pop(out, 3), 3u);
    EXPECT_EQ(out[0], 1);
    // Index 5 is the second channel of the third frame, so both channels stay paired.
    EXPECT_EQ(out[5], -3);
    // One frame is left and three places are free, so frames five and six, starting at in + 8, now
    // fit.
    EXPECT_EQ(ring.Push(in + 8, 2), 2u);  // wraps past the end
    // Asking for more than is held gives what is there: frames four, five and six, in order across
    // the wrap.
    EXPECT_EQ(ring.Pop(out, 12), 3u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(out[5], -6);
    EXPECT_EQ(ring.Pop(out, 1), 0u);
}

}  // namespace
