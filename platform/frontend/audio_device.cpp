/*
 * Carries mixed stereo sound from a frame-driven main thread to a device that asks for samples at
 * its own pace. Feed is the ring's one producer and Pull its one consumer, so the ring needs no
 * lock. The constructor opens the device, hooks Feed into the frame and starts playback last; when
 * no device opens it returns early, with no hook set. The destructor stops the producer first,
 * then the consumer.
 */
#include "platform/frontend/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace platform::frontend {

// One slot more than asked for stays empty, so equal indices mean an empty ring and never a full
// one.
SampleRing::SampleRing(std::size_t frames) : buffer_(2 * (frames + 1)), capacity_(frames + 1) {}

std::size_t SampleRing::available() const {
    const std::size_t head = head_.load(std::memory_order_acquire);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    // Adding capacity_ first keeps the unsigned difference from going below zero once head has
    // wrapped: capacity 5, head 1, tail 4 gives (1 + 5 - 4) % 5 = 2 frames.
    return (head + capacity_ - tail) % capacity_;
}

std::size_t SampleRing::Push(const float* samples, std::size_t frames) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    // Pairs with the release in Pop: a slot counts as room once its old frame has been copied out.
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    const std::size_t room = capacity_ - 1 - (head + capacity_ - tail) % capacity_;
    const std::size_t n = std::min(room, frames);
    for (std::size_t i = 0; i < n; ++i) {
        buffer_[2 * head] = samples[2 * i];
        buffer_[2 * head + 1] = samples[2 * i + 1];
        head = (head + 1) % capacity_;
    }
    // Published after the samples are written, so a consumer that sees the new head also sees the
    // frames before it.
    head_.store(head, std::memory_order_release);
    return n;
}

std::size_t SampleRing::Pop(float* samples, std::size_t frames) {
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t head = head_.load(std::memory_order_acquire);
    const std::size_t n = std::min((head + capacity_ - tail) % capacity_, frames);
    for (std::size_t i = 0; i < n; ++i) {
        samples[2 * i] = buffer_[2 * tail];
        samples[2 * i + 1] = buffer_[2 * tail + 1];
        tail = (tail + 1) % capacity_;
    }
    tail_.store(tail, std::memory_order_release);
    return n;
}

// The ring holds a quarter of a second: 12000 frames at 48000 Hz.
AudioDevice::AudioDevice(Engine& engine, int sampleRate)
    : engine_(engine), mixer_(sampleRate), ring_(static_cast<std::size_t>(sampleRate) / 4) {
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioDevice::Pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts to the device's own format and Pull
    // can count on stereo floats.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        // No sound card or server: the dummy driver consumes the samples at the device's pace.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device_ == 0) {
        Log(std::string("AudioDevice: cannot open the audio device: ") + SDL_GetError());
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    // The audio service's own hook moves the sources on first; this one runs after it.
    engine_.Service<AudioService>();
    hook_ = engine_.AddStageHook(Stage::AfterLateFrame, [this] { Feed(); });
    SDL_PauseAudioDevice(device_, 0);
}

// The hook captures `this`, so it goes first. Closing the device ends its callbacks while ring_
// still exists.
AudioDevice::~AudioDevice() {
    if (hook_) engine_.RemoveStageHook(hook_);
    if (device_) SDL_CloseAudioDevice(device_);
}

void AudioDevice::Pull(void* self, std::uint8_t* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const std::size_t frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    const std::size_t got = device->ring_.Pop(out, frames);
    // Zero bytes are 0.0f, so the part the ring could not fill is silent.
    std::memset(out + 2 * got, 0, (frames - got) * 2 * sizeof(float));
}

void AudioDevice::Feed() {
    carry_ += engine_.time().unscaledDeltaTime * mixer_.sampleRate();
    const double whole = std::floor(carry_);
    // The fraction of a frame waits for the next call, so rounding does not add up: 0.0167 s at
    // 48000 Hz is 801.6, giving 801 frames now and 802 next time from 802.2.
    carry_ -= whole;
    // A long stall mixes one second at most; the excess has already left carry_ and is dropped.
    const int frames = static_cast<int>(std::min(whole, static_cast<double>(mixer_.sampleRate())));
    if (frames <= 0) return;
    mix_.resize(2 * static_cast<std::size_t>(frames));
    mixer_.Mix(engine_.Service<AudioService>(), mix_.data(), frames);
    // Counts the frames the ring took; those that did not fit are discarded.
    queued_ += static_cast<std::int64_t>(ring_.Push(mix_.data(), static_cast<std::size_t>(frames)));
}

}  // namespace platform::frontend
