/*
 * Writes the engine's mix to a 16-bit stereo WAV file as the engine runs. The constructor writes a
 * header with a data size of 0 and hooks Record into the frame; Record mixes as many samples as
 * the frame's time covers and appends them; Finish rewrites the header with the real size. A
 * failed write clears ok_, which stops the recording and makes Finish answer false.
 */
#include "platform/audio/audio_recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace platform {
namespace {

constexpr int kHeaderBytes = 44;
// A WAV file's sizes are 32-bit: stop before the data chunk would overflow them.
constexpr std::int64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;

// Lowest byte first, the order WAV files use.
void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> Header(int sampleRate, std::uint32_t dataBytes) {
    std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36.
    Put(b, 36 + dataBytes, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(b, 16, 4);
    Put(b, 1, 2);  // integer PCM
    Put(b, 2, 2);
    Put(b, static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes per second at 4 bytes a stereo frame: 48000 gives 192000.
    Put(b, static_cast<std::uint32_t>(sampleRate) * 4, 4);
    Put(b, 4, 2);
    Put(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, dataBytes, 4);
    return b;
}

}  // namespace

AudioRecorder::AudioRecorder(Engine& engine, std::string path, int sampleRate)
    : engine_(engine), path_(std::move(path)), mixer_(sampleRate) {
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (out_) {
        const auto header = Header(mixer_.sampleRate(), 0);
        out_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    }
    ok_ = static_cast<bool>(out_);
    if (!ok_) {
        Log("AudioRecorder: cannot write '" + path_ + "'");
        return;
    }
    // The audio service's own hook moves the sources on first; this one runs after it.
    engine_.Service<AudioService>();
    hook_ = engine_.AddStageHook(Stage::AfterLateFrame, [this] { Record(); });
}

AudioRecorder::~AudioRecorder() { Finish(); }

void AudioRecorder::Record() {
    if (!ok_ || finished_) return;
    // The fraction of a sample is carried over so the sound does not drift from the clock: 1/144 s
    // at 48000 is 333.33, so 333 frames are written and 0.33 waits.
    carry_ += engine_.time().unscaledDeltaTime * mixer_.sampleRate();
    const double whole = std::floor(carry_);
    carry_ -= whole;
    // Frames that still fit under the size limit; once it is 0, nothing more is written.
    const std::int64_t room = (kMaxDataBytes / 4) - frames_;
    const int frames = static_cast<int>(std::min<double>(whole, static_cast<double>(std::min<std::int64_t>(room, 1 << 20))));
    if (frames <= 0) return;
    mix_.resize(2 * static_cast<std::size_t>(frames));
    mixer_.Mix(engine_.Service<AudioService>(), mix_.data(), frames);
    bytes_.clear();
    bytes_.reserve(mix_.size() * 2);
    for (float v : mix_) {
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        Put(bytes_, static_cast<std::uint16_t>(s), 2);
    }
    out_.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    if (!out_) {
        ok_ = false;
        Log("AudioRecorder: writing '" + path_ + "' failed");
        return;
    }
    // Counted only after a good write, since Finish derives the header's data size from it.
    frames_ += frames;
}

bool AudioRecorder::Finish() {
    if (finished_) return ok_;
    finished_ = true;
    // The hook captures this object, so it must be gone before the object is.
    if (hook_) engine_.RemoveStageHook(hook_);
    hook_ = 0;
    if (!out_.is_open()) return false;
    if (ok_) {
        const auto header = Header(mixer_.sampleRate(), static_cast<std::uint32_t>(frames_ * 4));
        out_.seekp(0);
        out_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    }
    out_.close();
    // Closing flushes what is still buffered, so a late write error shows only now.
    ok_ = ok_ && !out_.fail();
    return ok_;
}

}  // namespace platform
