// The mixer: known clips at known volume, pan and pitch against the formula; silence where the
// model says nothing is heard; delays and one-shots from where the model stands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"

using platform::AudioClip;
using platform::AudioListener;
using platform::AudioMixer;
using platform::AudioService;
using platform::AudioSource;
using platform::Vector3;

namespace {

// The mixer's output rate. At pitch 1 a clip of 22050 Hz moves about 0.46 of its frames for each
// output frame.
constexpr int kDeviceRate = 48000;
constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<AudioClip> Clip(int frames, int channels, int rate) {
    auto clip = AudioClip::Create("tone", frames, channels, rate);
    std::vector<float> data(static_cast<std::size_t>(frames * channels));
    // Samples are interleaved, so in a stereo clip the odd ones are the right channel; their shift
    // of 0.3 makes the channels differ, and a swap would show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(0.9 * std::sin(0.05 * i + 0.3 * (i % 2)));
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(clip->SetData(std::move(data)));
    return clip;
}

// The clip's channel at position p, by linear interpolation (the formula of the mixer).
double At(const AudioClip& clip, double p, int channel, bool loop) {
    const int n = clip.samples();
    if (p >= n) {
        if (!loop) return 0;
        p = std::fmod(p, n);
    }
    const int k = static_cast<int>(p);
    const double a = clip.Sample(k, channel);
    // The last frame has no successor: a looping clip blends into its first sample, another one
    // into silence. At p = 999.5 of 1000 frames without a loop, the result is half of sample 999.
    const double b = k + 1 < n ? clip.Sample(k + 1, channel) : (loop ? clip.Sample(0, channel) : 0.0);
    return a + (b - a) * (p - k);
}

struct MixerTest : ::testing::Test {
    platform::testing::TestEngine t;
    AudioMixer mixer{kDeviceRate};
    AudioService& service() { return t->Service<AudioService>(); }
    AudioSource* Speaker(std::shared_ptr<AudioClip> clip, Vector3 at = {}) {
        auto* object = t->CreateObject("Speaker");
        object->SetPosition(at);
        auto* s = object->AddComponent<AudioSource>();
        // With this off, a source sounds when a test tells it to and not merely because it was
        // created.
        s->playOnAwake = false;
        s->clip = std::move(clip);
        return s;
    }
};

TEST_F(MixerTest, OneClipMatchesTheFormula) {
    struct Case {
        const char* what;
        int channels;
        // The start is in seconds of the clip, not in frames.
        float volume, master, pan, pitch, start;
        bool loop;
        float blend;
        Vector3 at;
        float minDistance;
    };
    // The second case starts at frame 0.04 * 22050 = 882 and runs out of its 1000 frames after
    // about 367 of the 1024 mixed. The third starts at the same place, moves about 0.96 frames at
    // a time and wraps once.
    const Case cases[] = {
        {"2D mono, pitched up", 1, 0.5f, 0.8f, 0.3f, 1.37f, 0.01f, false, 0, {}, 1},
        {"2D mono past its end", 1, 1, 1, -0.6f, 0.7f, 0.04f, false, 0, {}, 1},
        {"stereo looping over its end", 2, 0.9f, 1, 0, 2.1f, 0.04f, true, 0, {}, 1},
        {"3D to the right at twice the min distance", 1, 1, 1, 0, 1, 0, false, 1, {10, 0, 0}, 5},
        {"half 3D to the left", 1, 0.7f, 0.5f, 0.2f, 0.9f, 0, false, 0.5f, {-3, 0, 4}, 1},
    };
    // The listener stands at the origin without rotation, so a speaker's position is also its
    // offset from the ears.
    auto* ears = t->CreateObject("Ears")->AddComponent<AudioListener>();
    (void)ears;
    for (const Case& c : cases) {
        auto clip = Clip(1000, c.channels, 22050);
        AudioSource* s = Speaker(clip, c.at);
        s->volume = c.volume;
        s->panStereo = c.pan;
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->spatialBlend = c.blend;
        s->minDistance = c.minDistance;
        // The listener's volume is static and carries over, so each case sets its own.
        AudioListener::SetVolume(c.master);
        s->Play();
        s->SetTime(c.start);
        const int frames = 1024;
        std::vector<float> out = mixer.Mix(service(), frames);

        double attenuation = 1;
        double pan = c.pan;
        if (c.blend > 0) {
            const double distance = std::sqrt(c.at.x * c.at.x + c.at.y * c.at.y + c.at.z * c.at.z);
            // For the speaker at (10, 0, 0) this gives 5 / 10 = 0.5 and a pan of 1, all to the
            // right. For (-3, 0, 4) the distance is 5, so attenuation is 0.2 and pan 0.2 + (-0.6 -
            // 0.2) * 0.5 = -0.2. A blended case needs a distance above 0, as the pan divides by
            // it.
            attenuation = distance <= c.minDistance ? 1 : c.minDistance / distance;
            pan = c.pan + (c.at.x / distance - c.pan) * c.blend;  // the listener's right is +x
        }
        // The blend decides how much of the attenuation counts: at 0.5, an attenuation of 0.2
        // becomes a factor of 0.6.
        const double gain = c.volume * c.master * (1 + (attenuation - 1) * c.blend);
        // Pan -1 to 1 becomes an angle from 0 to a quarter turn. In the centre both sides get
        // cos(pi / 4), about 0.707, so the power stays the same across the range.
        const double angle = (pan + 1) * kPi / 4;
        const double step = c.pitch * 22050.0 / kDeviceRate;
        double worst = 0;
        for (int i = 0; i < frames; ++i) {
            const double p = c.start * 22050.0 + i * step;
            const double left = At(*clip, p, 0, c.loop) * gain * std::cos(angle);
            // A mono clip feeds its one channel to both sides.
            const double right = At(*clip, p, c.channels > 1 ? 1 : 0, c.loop) * gain * std::sin(angle);
            worst = std::max({worst, std::abs(out[2 * i] - left), std::abs(out[2 * i + 1] - right)});
        }
        EXPECT_LT(worst, 1e-6) << c.what;
        EXPECT_FLOAT_EQ(s->time(), c.start) << c.what;  // mixing moves nothing on
        // The source goes before the next case starts, or its sound would be added to that mix.
        t->Destroy(&s->sceneObject());
        t.Step();
    }
}

TEST_F(MixerTest, SilenceWhereNothingIsHeard) {
    // The engine is not stepped in this test, so the source stays at its start and each mix covers
    // the same stretch of clip. Silence therefore comes from the switch being tested and not from
    // the clip ending.
    auto clip = Clip(4000, 1, 22050);
    AudioSource* s = Speaker(clip);
    auto loud = [&] {
        float peak = 0;
        for (float v : mixer.Mix(service(), 256)) peak = std::max(peak, std::abs(v));
        return peak;
    };
    EXPECT_EQ(loud(), 0);  // not playing
    s->Play();
    EXPECT_GT(loud(), 0.1f);
    AudioListener::SetVolume(0);  // sound switched off
    EXPECT_EQ(loud(), 0);
    AudioListener::SetVolume(1);
    s->Pause();
    EXPECT_EQ(loud(), 0);
    s->UnPause();
    AudioListener::SetPause(true);
    EXPECT_EQ(loud(), 0);
    s->ignoreListenerPause = true;
    EXPECT_GT(loud(), 0.1f);
    // The pause is lifted before the pitch is tested, so the silence that follows is due to the
    // pitch alone.
    AudioListener::SetPause(false);
    s->pitch = 0;  // a stopped tape
    EXPECT_EQ(loud(), 0);
    s->pitch = 1;
    s->sceneObject().SetActive(false);
    EXPECT_EQ(loud(), 0);
}

TEST_F(MixerTest, ADelayAndAOneShotStartWhereTheModelSays) {
    // The clip has the mixer's own rate, so one clip frame falls on one output frame and no
    // interpolation enters.
    auto clip = Clip(2000, 1, 48000);
    AudioSource* s = Speaker(clip);
    s->PlayDelayed(0.001f);  // 48 device frames
    std::vector<float> out = mixer.Mix(service(), 100);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(out[2 * i], 0) << i;
    const float pan = std::cos(static_cast<float>(kPi / 4));
    // Output frame 50 holds clip frame 2 after the 48 silent ones. Frame 0 of this clip is itself
    // 0 and could not be told from silence.
    EXPECT_NEAR(out[2 * (48 + 2)], clip->Sample(2, 0) * pan, 1e-6);
    s->Stop();
    s->PlayOneShot(clip, 0.5f);
    t.StepFrame(0.01);  // 480 frames in
    out = mixer.Mix(service(), 4);
    // The one-shot has moved on by 0.01 * 48000 = 480 frames, so the next mix starts at that
    // sample, scaled by the one-shot's own volume of 0.5.
    EXPECT_NEAR(out[0], clip->Sample(480, 0) * 0.5f * pan, 1e-5);
}

TEST_F(MixerTest, TheRecorderWritesEachFramesLengthOfTheMix) {
    platform::testing::TempFolder folder;
    const std::string path = folder.File("session.wav");
    // A constant level gives each audible frame the same value, so the file shows exactly where
    // sound begins and ends.
    auto clip = AudioClip::Create("dc", 48000, 1, 48000);
    ASSERT_TRUE(clip->SetData(std::vector<float>(48000, 0.5f)));
    AudioSource* s = Speaker(clip);
    {
        platform::AudioRecorder recorder(t.engine(), path);
        ASSERT_TRUE(recorder.ok());
        t.Step(2);  // silent frames
        s->Play();
        t.Step(3);
        s->Stop();
        t.Step(1);
        EXPECT_TRUE(recorder.Finish());
        // Six steps were recorded, each 1/60 s long: 48000 / 60 = 800 frames.
        EXPECT_EQ(recorder.framesWritten(), 6 * 800);
        t.Step(1);  // finished: nothing more
        EXPECT_EQ(recorder.framesWritten(), 6 * 800);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A header of 44 bytes, then 4 bytes per frame: two channels of 16 bits.
    ASSERT_EQ(bytes.size(), 44u + 6 * 800 * 4);
    // Puts n bytes together with the lowest first, the byte order of WAV files.
    auto read = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
        return v;
    };
    // Offset 40 holds the size of the sample data, offset 24 the sample rate.
    EXPECT_EQ(read(40, 4), 6u * 800 * 4);
    EXPECT_EQ(read(24, 4), 48000u);
    auto sample = [&](int frame) { return static_cast<std::int16_t>(read(44 + static_cast<std::size_t>(frame) * 4, 2)); };
    // Two silent steps fill frames 0 to 1599. Three steps of sound follow up to 3999, and the
    // stopped one begins at 4000.
    EXPECT_EQ(sample(1599), 0);  // before Play
    // The level 0.5 in the centre: 0.5 * 0.7071 * 32767 rounds to 11585.
    const auto centred = static_cast<std::int16_t>(std::lround(0.5 * std::cos(kPi / 4) * 32767));
    EXPECT_EQ(sample(1600), centred);
    EXPECT_EQ(sample(3999), centred);
    EXPECT_EQ(sample(4000), 0);  // stopped
}

}  // namespace
