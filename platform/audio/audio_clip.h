// AudioClip: a sound's name, length and format. The model keeps no samples: the front end
// plays the clip by its path. Clips load from the assets by path without extension: a WAV file
// (its header gives the length), or a JSON stand-in {"length": 1.5, "frequency": 44100,
// "channels": 2}.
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

private:
    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
};

}  // namespace platform
