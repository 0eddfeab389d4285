#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/frontend/audio_device.h"
#include "platform/testing/test_engine.h"

using platform::frontend::AudioDevice;

namespace {

// SDL's dummy driver stands in for a sound card, as in CI: each frame's length of mixed sound
// goes into the device's ring.
TEST(AudioDeviceTest, EachFrameQueuesItsLengthOfMixedSound) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::testing::TestEngine t(1.0 / 60.0);
    AudioDevice device(t.engine(), 48000);
    ASSERT_TRUE(device.ok());
    EXPECT_EQ(device.driver(), "dummy");
    t.Step(5);
    EXPECT_EQ(device.framesQueued(), 4000);
}

}  // namespace
