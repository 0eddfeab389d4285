// AudioClip: a sound's name, format and samples (floats in [-1, 1], channels interleaved),
// which the mixer reads. Clips load from the assets by path without extension: a WAV file
// (integer PCM of 8 to 32 bits or 32/64-bit float; another encoding keeps its length and no
// samples, so it mixes as silence), or a JSON stand-in {"length": 1.5, "frequency": 44100,
// "channels": 2}, which is silent. A clip's file is read and decoded once per asset folder:
// later loads of the same path answer clips of their own sharing the decoded samples (until
// Resources::SetRoot or Resources::ClearCache).
// Depends on: resources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

class AudioClip {
public:
    // A clip of `lengthSamples` sample frames; counts out of range are clamped to 0.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
    // Loads from the assets; a missing or unreadable clip logs one line and answers null.
    static std::shared_ptr<AudioClip> Load(std::string_view path);
    // Reads a WAV file's header (RIFF/WAVE with "fmt " and "data" chunks); null, with one log
    // line naming `source`, when it is not one.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<std::uint8_t>& bytes, std::string name,
                                              std::string_view source);

    std::string name;
    std::string path;  // the asset path it was loaded from ("" for made clips)
    float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0; }
    int samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    AudioDataLoadState loadState() const { return AudioDataLoadState::Loaded; }

    // samples() × channels() values, or none for a silent clip.
    const std::vector<float>& data() const { return *data_; }
    // Replaces the samples: `data` must hold samples() × channels() values (else false, and the
    // clip keeps what it had).
    bool SetData(std::vector<float> data);
    // Sample frame `frame` of channel `channel`; 0 outside the clip or for a silent clip.
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= samples_ || data_->empty()) return 0;
        return (*data_)[static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)];
    }

private:
    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    // Immutable once made, so loads of one file share it; SetData puts in a new one.
    std::shared_ptr<const std::vector<float>> data_ = NoSamples();

    static const std::shared_ptr<const std::vector<float>>& NoSamples();
};

}  // namespace platform
