// AudioDevice: plays an engine's audio through the SDL2 audio device. Once per frame, after the
// sources have moved on, the main thread mixes the frame's length of unscaled time and pushes it
// into a lock-free ring; the device's thread pulls from the ring, and plays silence when the
// ring runs dry. Without a sound card it opens SDL's dummy driver, so it runs in CI.
// An AudioDevice must not outlive its engine.
// Depends on: core (engine), audio (mixer).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"

namespace platform::frontend {

// A single-producer single-consumer ring of stereo float frames.
class SampleRing {
public:
    explicit SampleRing(std::size_t frames);
    // Stores up to `frames` frames; answers how many fitted.
    std::size_t Push(const float* samples, std::size_t frames);
    // Takes up to `frames` frames; answers how many there were.
    std::size_t Pop(float* samples, std::size_t frames);
    std::size_t available() const;

private:
    std::vector<float> buffer_;
    std::size_t capacity_;
    std::atomic<std::size_t> head_{0};  // written by the producer
    std::atomic<std::size_t> tail_{0};  // written by the consumer
};

class AudioDevice {
public:
    explicit AudioDevice(Engine& engine, int sampleRate = 48000);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool ok() const { return device_ != 0; }
    // The SDL driver in use ("dummy" without a sound card).
    const std::string& driver() const { return driver_; }
    std::int64_t framesQueued() const { return queued_; }

private:
    static void Pull(void* self, std::uint8_t* stream, int bytes);
    void Feed();

    Engine& engine_;
    AudioMixer mixer_;
    SampleRing ring_;
    std::uint32_t device_ = 0;
    std::string driver_;
    Engine::HookId hook_ = 0;
    double carry_ = 0;
    std::int64_t queued_ = 0;
    std::vector<float> mix_;
};

}  // namespace platform::frontend
