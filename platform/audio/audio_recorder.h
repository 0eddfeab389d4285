// AudioRecorder: a consumer of the mixer that writes what an engine's audio sounds like to a
// 16-bit stereo WAV file. Once per frame, after the sources have moved on, it mixes the frame's
// length of unscaled time from where they stand, so the file follows the run at real speed.
// Finish (or the destructor) completes the file's header; a recorder must not outlive its
// engine.
// Depends on: core (engine), audio (mixer).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"

namespace platform {

class AudioRecorder {
public:
    // Opens `path` for writing; ok() tells whether it could be.
    AudioRecorder(Engine& engine, std::string path, int sampleRate = 48000);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    bool ok() const { return ok_; }
    std::int64_t framesWritten() const { return frames_; }
    double secondsWritten() const { return static_cast<double>(frames_) / mixer_.sampleRate(); }
    // Stops recording and completes the header; false when the file could not be written.
    bool Finish();

private:
    void Record();

    Engine& engine_;
    std::string path_;
    AudioMixer mixer_;
    std::ofstream out_;
    Engine::HookId hook_ = 0;
    bool ok_ = false;
    bool finished_ = false;
    double carry_ = 0;
    std::int64_t frames_ = 0;
    std::vector<float> mix_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
