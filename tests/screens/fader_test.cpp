// The fader of "Main": fades in unscaled time with a capped frame step, one callback per fade,
// the three held frames, and the master volume only while sound effects are on.
#include "screens_support.h"

namespace {

struct FaderTest : screens_test::MainFixture {
    Fader* fader() { return Fader::instance.get(); }
    float alpha() { return fader()->image->color().a; }
    bool shown() { return fader()->image->enabled(); }
};

TEST_F(FaderTest, ANewFadeEndsTheOldOneWhoseCallbackFiresOnce) {
    ASSERT_TRUE(fader());
    int first = 0, second = 0;
    fader()->FadeOut(0.5f, false, [&] { first++; });
    t.Step(3);
    fader()->FadeOut(0.5f, false, [&] { second++; });
    EXPECT_EQ(first, 1);
    // The new fade starts from clear after the old one ended black; its first step ran at once.
    EXPECT_LT(alpha(), 0.05f);
    t.StepSeconds(0.5);
    EXPECT_EQ(second, 0);  // black, held for three more frames
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    t.Step(4);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(fader()->active());
}

TEST_F(FaderTest, AFadeInHoldsBlackThreeFramesThenClearsAndHidesTheOverlay) {
    fader()->FadeOut(0, false);
    fader()->FadeIn(0.25f, false);
    t.Step(2);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    t.Step(1);
    EXPECT_LT(alpha(), 1.0f);
    t.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(fader()->active());
}

TEST_F(FaderTest, ASlowFrameAdvancesAFadeByAThirtiethOfASecond) {
    fader()->FadeOut(0.5f, false);
    const float before = alpha();  // the first step ran inside the call
    t.StepFrame(0.2);
    EXPECT_NEAR(alpha() - before, 1.0f / 15.0f, 1e-5f);
}

TEST_F(FaderTest, TheVolumeFollowsOnlyWhileSoundEffectsAreOn) {
    fader()->FadeOut(0.1f, true);
    t.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 0.0f);
    fader()->FadeIn(0.1f, true);
    t.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 1.0f);

    AudioManager::EnableSound(false);
    ASSERT_FLOAT_EQ(platform::AudioListener::volume(), 0.0f);
    platform::AudioListener::SetVolume(0.3f);
    fader()->SetFadeLevel(0.5f);
    fader()->FadeOut(0.1f, true);
    t.StepSeconds(0.3);
    fader()->FadeIn(0.1f, true);
    t.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 0.3f);
    AudioManager::EnableSound(true);
}

TEST_F(FaderTest, HalfDimShowsTheOverlayAndZeroHidesIt) {
    fader()->SetFadeLevel(0.5f);
    EXPECT_TRUE(shown());
    EXPECT_FLOAT_EQ(alpha(), 0.5f);
    fader()->SetFadeLevel(0);
    EXPECT_FALSE(shown());
}

}  // namespace
