/*
 * Checks the clock of audio sources and the reading of clips. The source tests step an engine in
 * frames of 0.1 s and compare the source's time with the frames that should have counted, through
 * loops, delays, pauses and disabling. The clip tests build WAV files in memory or in a temporary
 * folder and check headers, decoded samples, refusals and the sharing of loaded data. The
 * listener's volume and pause and the asset root are shared between tests, so a test that changes
 * them puts them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"

using platform::AudioClip;
using platform::AudioListener;
using platform::AudioSource;
using platform::testing::TestEngine;

namespace {

// WAV numbers are little-endian, so the lowest byte goes first.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A WAV file of `frames` sample frames of encoding `format` (1: integer PCM), silent or holding
// `values` (one per sample, little-endian in bits / 8 bytes).
std::vector<std::uint8_t> Wav(int channels, int rate, int bits, std::uint32_t frames, bool withList = false,
                              int format = 1, const std::vector<std::uint32_t>& values = {}) {
    std::uint32_t dataSize = frames * channels * (bits / 8);
    std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
    // The 36 bytes are "WAVE" (4), the format chunk with its header (8 + 16) and the header of the
    // data chunk (8).
    Put32(b, 36 + dataSize);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    if (withList) {  // a chunk before "fmt " with an odd size and its pad byte
        b.insert(b.end(), {'L', 'I', 'S', 'T'});
        // The size given is 3 although 4 bytes follow: the pad byte is not counted, and a reader
        // that does not skip it misses the next chunk.
        Put32(b, 3);
        b.insert(b.end(), {1, 2, 3, 0});
    }
    b.insert(b.end(), {'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, static_cast<std::uint16_t>(format));
    Put16(b, static_cast<std::uint16_t>(channels));
    Put32(b, static_cast<std::uint32_t>(rate));
    // Bytes per second, then below it bytes per sample frame: 88200 and 2 for 16-bit mono at 44100
    // Hz.
    Put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(b, static_cast<std::uint16_t>(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, dataSize);
    // Remembers where the samples begin before the buffer grows by the zeros that stand for
    // silence.
    const std::size_t data = b.size();
    b.resize(b.size() + dataSize, 0);
    // Values beyond the data size are left out, and samples without a value stay 0. For 24 bits,
    // 0x800000 is stored as 00 00 80.
    for (std::size_t i = 0; i < values.size() && (i + 1) * (bits / 8) <= dataSize; ++i) {
        for (int k = 0; k < bits / 8; ++k) b[data + i * (bits / 8) + k] = static_cast<std::uint8_t>(values[i] >> (8 * k));
    }
    return b;
}

struct AudioFixture : ::testing::Test {
    TestEngine t{0.1};
    AudioSource* source = nullptr;
    void SetUp() override {
        source = t->CreateObject("Speaker")->AddComponent<AudioSource>();
        // The clip is given no samples: time and end depend on its frame count and rate alone.
        source->clip = AudioClip::Create("beep", 44100, 1, 44100);  // one second
    }
};

TEST_F(AudioFixture, PlaysForTheClipsLengthThenStops) {
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    t.Step(5);
    EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
    // Half a second of 44100 frames per second.
    EXPECT_EQ(source->timeSamples(), 22050);
    // At 0.9 s the clip still plays; the tenth frame reaches its end, which stops the source and
    // puts its time back to 0.
    t.Step(4);
    EXPECT_TRUE(source->isPlaying());
    t.Step(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(AudioFixture, LoopsPitchAndTimeScale) {
    source->loop = true;
    source->pitch = 2;
    // With scaled time the source would stand still here.
    t->time().timeScale = 0;  // audio runs on unscaled time
    source->Play();
    t.Step(7);  // 1.4 s of clip at double speed
    EXPECT_TRUE(source->isPlaying());
    // 7 frames * 0.1 s * pitch 2 = 1.4 s, which is 0.4 s into the second round of the one-second
    // clip.
    EXPECT_NEAR(source->time(), 0.4f, 1e-3f);
}

TEST_F(AudioFixture, PauseDelayAndStop) {
    source->PlayDelayed(0.3f);
    // A source counts as playing while it is still waiting out its delay.
    EXPECT_TRUE(source->isPlaying());
    t.Step(3);
    // Three frames use up the delay of 0.3 s exactly, so the clip stands at its start. The next
    // two frames bring it to 0.2.
    EXPECT_NEAR(source->time(), 0, 1e-4f);
    t.Step(2);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // Ten paused frames leave the position alone: one frame after UnPause the time is 0.3, not
    // 1.3.
    t.Step(10);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    t.Step(1);
    EXPECT_NEAR(source->time(), 0.3f, 1e-4f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
    source->clip = nullptr;
    // Without a clip, Play leaves the source stopped and raises no error.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, OneShotsEndByThemselves) {
    source->PlayOneShot(AudioClip::Create("click", 11025, 1, 44100), 0.5f);  // 0.25 s
    // A one-shot alone makes the source count as playing, though its own clip was not started.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->oneShotCount(), 1);
    // Three frames are 0.3 s, the first frame end past the 0.25 s of the clip.
    t.Step(3);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, ListenerPausesAndScalesVolume) {
    source->Play();
    AudioListener::SetPause(true);
    t.Step(3);
    EXPECT_EQ(source->time(), 0);
    // Unlike Pause on the source, the listener's pause stops the clock but leaves isPlaying true.
    EXPECT_TRUE(source->isPlaying());
    source->ignoreListenerPause = true;
    t.Step(1);
    EXPECT_NEAR(source->time(), 0.1f, 1e-4f);
    AudioListener::SetPause(false);

    AudioListener::SetVolume(0.5f);
    source->volume = 0.8f;
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.4f);
    // Volume is limited to 1. This also leaves the shared volume at full for the checks and tests
    // that follow.
    AudioListener::SetVolume(7);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    source->mute = true;
    EXPECT_EQ(source->EffectiveVolume(), 0);
    source->mute = false;

    // The listener is created late, so distance plays no part in the checks above.
    auto* ears = t->CreateObject("Ears")->AddComponent<AudioListener>();
    ears->sceneObject().SetPosition({10, 0, 0});
    source->spatialBlend = 1;
    source->minDistance = 2;
    // The source is 10 units away with a minimum distance of 2: 2 / 10 = 0.2, times its own volume
    // of 0.8.
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.8f * 0.2f);  // logarithmic: min / distance
}

TEST_F(AudioFixture, DisablingStops) {
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
}

// Sources that went quiet are passed by; each way of sounding again has them advance.
TEST_F(AudioFixture, QuietSourcesAdvanceAgainOnceTheySound) {
    source->Play();
    t.Step(10);
    ASSERT_FALSE(source->isPlaying());  // the clip ended
    source->PlayOneShot(AudioClip::Create("click", 4410, 1, 44100), 1);  // 0.1 s
    // A single frame is as long as the one-shot, so it has ended and been removed by the next
    // line.
    t.Step(1);
    EXPECT_EQ(source->oneShotCount(), 0);
    source->PlayDelayed(0.1f);
    t.Step(2);
    // The first of the two frames goes to the delay and the second to the clip.
    EXPECT_NEAR(source->time(), 0.1f, 1e-4f);
    source->Pause();
    t.Step(2);
    source->UnPause();
    t.Step(1);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);

    // Played while disabled: it advances from the frame it is enabled again.
    source->SetEnabled(false);
    // Without this, enabling could start the clip by itself and hide whether the earlier Play was
    // kept.
    source->playOnAwake = false;
    source->Play();
    t.Step(2);
    EXPECT_EQ(source->time(), 0);
    source->SetEnabled(true);
    t.Step(3);
    EXPECT_NEAR(source->time(), 0.3f, 1e-4f);

    // Two sources, one quiet in between: each keeps its own clock.
    auto* other = t->CreateObject("Other")->AddComponent<AudioSource>();
    other->clip = AudioClip::Create("hum", 44100, 1, 44100);
    other->Play();
    source->Stop();
    t.Step(2);
    source->Play();
    t.Step(2);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    // The other source ran through all four frames, while the stopped one began again and counted
    // just the last two.
    EXPECT_NEAR(other->time(), 0.4f, 1e-4f);
}

TEST(AudioClip, ReadsWavHeaders) {
    struct Case {
        int channels, rate, bits;
        std::uint32_t frames;
        bool list;
        float length;
    };
    // The second case has an extra chunk to skip, and 44100 frames at 22050 Hz last 2 s whatever
    // the channels and bits. A file with no frames is still a valid clip, of length 0.
    const Case cases[] = {{1, 44100, 16, 22050, false, 0.5f}, {2, 22050, 8, 44100, true, 2.0f}, {2, 48000, 24, 0, false, 0}};
    for (const auto& c : cases) {
        auto clip = AudioClip::FromWav(Wav(c.channels, c.rate, c.bits, c.frames, c.list), "x", "test");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_FLOAT_EQ(clip->length(), c.length);
    }
}

TEST(AudioClip, RefusesBrokenWavFiles) {
    platform::LogCapture log;
    auto good = Wav(1, 44100, 16, 100);
    // The first 36 bytes end right after the format chunk, so the file has a valid format but no
    // data chunk.
    auto noData = std::vector<std::uint8_t>(good.begin(), good.begin() + 36);
    auto badBits = Wav(1, 44100, 12, 100);
    auto zeroRate = Wav(1, 0, 16, 100);
    auto truncated = good;
    truncated.resize(44 + 50);  // the data chunk claims 200 bytes; 50 are there
    EXPECT_FALSE(AudioClip::FromWav({}, "x", "empty"));
    EXPECT_FALSE(AudioClip::FromWav(noData, "x", "nodata"));
    EXPECT_FALSE(AudioClip::FromWav(badBits, "x", "bits"));
    EXPECT_FALSE(AudioClip::FromWav(zeroRate, "x", "rate"));
    auto partial = AudioClip::FromWav(truncated, "x", "short");
    ASSERT_TRUE(partial);
    // A data chunk cut short is accepted and shortened to what is there: 50 bytes / 2 per sample =
    // 25.
    EXPECT_EQ(partial->samples(), 25);
    EXPECT_TRUE(log.Contains("'nodata' is not a usable WAV file"));
}

TEST(AudioClipSamples, DecodesPcmAndFloat) {
    std::uint32_t half;
    const float halfValue = 0.5f;
    // Wav takes whole numbers, so the float's bits are copied unchanged into one.
    std::memcpy(&half, &halfValue, 4);
    struct Case {
        int format, bits;
        std::vector<std::uint32_t> values;
        std::vector<float> expected;
    };
    // 8-bit samples are unsigned around 128: 255 becomes 127 / 128. Wider ones are signed and
    // divided by their full range, so 0x4000 is 16384 / 32768 = 0.5 and 0xFFFF is -1 / 32768.
    // Format 3 holds floats that are taken as they are.
    const Case cases[] = {
        {1, 8, {0, 128, 255}, {-1, 0, 127 / 128.0f}},
        {1, 16, {0x8000, 0, 0x4000, 0xFFFF}, {-1, 0, 0.5f, -1 / 32768.0f}},
        {1, 24, {0x800000, 0x400000}, {-1, 0.5f}},
        {3, 32, {half}, {0.5f}},
        {2, 16, {1, 2}, {}},  // an encoding not decoded: silent, length kept
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromWav(Wav(1, 8000, c.bits, static_cast<std::uint32_t>(c.values.size()), false, c.format, c.values), "x", "test");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples(), static_cast<int>(c.values.size()));
        // For the encoding that is not decoded, the sample count above still says 2 while the data
        // is empty.
        ASSERT_EQ(clip->data().size(), c.expected.size()) << c.bits;
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(clip->data()[i], c.expected[i]) << c.bits;
    }
    auto clip = AudioClip::Create("x", 4, 2, 8000);
    // 4 frames of 2 channels need exactly 8 values, so 7 are refused.
    EXPECT_FALSE(clip->SetData(std::vector<float>(7)));
    EXPECT_TRUE(clip->SetData(std::vector<float>(8, 0.25f)));
    EXPECT_EQ(clip->Sample(3, 1), 0.25f);
    // Frames are numbered from 0 to 3; reading past the last one gives silence.
    EXPECT_EQ(clip->Sample(4, 0), 0);
}

TEST(AudioClip, LoadsFromTheAssetsByPath) {
    platform::testing::TempFolder folder;
    std::filesystem::create_directories(folder.path() + "/Sounds");
    {
        auto wav = Wav(1, 8000, 16, 4000);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything loads it.
        std::ofstream(folder.File("Sounds/Splash.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        // A JSON file can stand for a clip by giving its length, rate and channels without any
        // sound data.
        std::ofstream(folder.File("Sounds/Music.json")) << R"({"length": 90, "frequency": 44100, "channels": 2})";
    }
    platform::Resources::SetRoot(folder.path());
    // Paths carry no file ending; the loader finds the .wav here and the .json for the next one.
    auto splash = AudioClip::Load("Sounds/Splash");
    auto music = AudioClip::Load("Sounds/Music");
    platform::LogCapture log;
    auto missing = AudioClip::Load("Sounds/Nothing");
    // The root is reset before the checks, since a failing ASSERT would leave the test early with
    // the temporary folder still set.
    platform::Resources::SetRoot({});
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->name, "Splash");
    EXPECT_FLOAT_EQ(splash->length(), 0.5f);
    ASSERT_TRUE(music);
    EXPECT_FLOAT_EQ(music->length(), 90);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(log.Contains("no clip at 'Sounds/Nothing'"));
}

// A file is decoded once: later loads answer clips of their own over the same samples, a clip's
// new samples stay its own, and a new asset folder (or ClearCache) reads the files again.
TEST(AudioClip, LoadsOfOnePathShareTheDecodedSamples) {
    platform::testing::TempFolder folder;
    // Overwrites the same file each time, with every sample set to one value, so reading any
    // sample tells which version was loaded.
    auto write = [&](int rate, std::uint32_t frames, std::uint32_t value) {
        auto wav = Wav(1, rate, 16, frames, false, 1, std::vector<std::uint32_t>(frames, value));
        std::ofstream(folder.File("Beep.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    };
    write(8000, 4, 0x4000);
    platform::Resources::SetRoot(folder.path());
    auto first = AudioClip::Load("Beep");
    auto second = AudioClip::Load("Beep");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Two separate clip objects point at one buffer, which shows that the file was not decoded
    // twice.
    EXPECT_EQ(first->data().data(), second->data().data());
    EXPECT_EQ(second->path, "Beep");
    EXPECT_EQ(second->name, "Beep");
    EXPECT_FLOAT_EQ(second->Sample(3, 0), 0.5f);

    // New samples and a new name on one clip must not reach the shared buffer: the second clip and
    // a fresh load still read 0x4000 / 32768 = 0.5.
    ASSERT_TRUE(first->SetData(std::vector<float>(4, -1.0f)));
    first->name = "Renamed";
    auto third = AudioClip::Load("Beep");
    EXPECT_FLOAT_EQ(third->Sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(second->Sample(0, 0), 0.5f);
    EXPECT_EQ(third->name, "Beep");

    // The file changes on disk, but loads go on answering the old 4 frames until the cache is
    // cleared. After that the 8 frames at 16000 Hz appear, with 0x2000 / 32768 = 0.25.
    write(16000, 8, 0x2000);
    EXPECT_EQ(AudioClip::Load("Beep")->samples(), 4);  // still the decoded file
    platform::Resources::ClearCache();
    auto reread = AudioClip::Load("Beep");
    EXPECT_EQ(reread->samples(), 8);
    EXPECT_EQ(reread->frequency(), 16000);
    EXPECT_FLOAT_EQ(reread->Sample(7, 0), 0.25f);
    platform::Resources::SetRoot({});
}

}  // namespace
