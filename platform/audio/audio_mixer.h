// AudioMixer: renders the playing sources of an engine's audio into one stereo float buffer at a
// device rate. It runs only when a consumer asks for samples (a device, a test, a benchmark);
// nothing mixes otherwise. Mixing reads the model and changes nothing: each source is heard
// from its current playback position (after what is left of a delay), and the model's frame
// moves playback on.
//
// Per source, with s(p) the clip's sample at position p (in clip frames) by linear
// interpolation between the two neighbouring frames (the first frame again after the last when
// the source loops, silence otherwise):
//   p(i)   = time × clip rate + i × pitch × clip rate / device rate
//   gain   = AudioSource::EffectiveVolume() (volume, master volume unless ignored, distance by
//            AudioSource::Attenuation blended by spatialBlend)
//   pan    = Lerp(panStereo, dot(direction to the source, listener's right), spatialBlend)
//   left  += s(p) × gain × cos((pan + 1) × π/4),  right += s(p) × gain × sin((pan + 1) × π/4)
// A stereo clip feeds its first channel to the left and its second to the right, a mono clip
// both. One-shots mix the same way at their volume scale. A source that is muted, disabled,
// paused (or the listener paused, unless it ignores that) or at a pitch of 0 or less is silent.
// Depends on: audio (clip, source, service).
#pragma once

#include <utility>
#include <vector>

namespace platform {

class AudioListener;
class AudioService;
class AudioSource;

class AudioMixer {
public:
    explicit AudioMixer(int sampleRate = 48000);
    int sampleRate() const { return sampleRate_; }

    // Writes `frames` stereo frames (left, right, left ...) to `out`, which holds 2 × frames
    // floats.
    void Mix(const AudioService& service, float* out, int frames) const;
    std::vector<float> Mix(const AudioService& service, int frames) const;

    // Constant-power gains (left, right) of a pan in [-1, 1] (clamped).
    static std::pair<float, float> PanGains(float pan);
    // The pan a source is heard at by `listener` (none: the 2D pan alone).
    static float Pan(const AudioSource& source, const AudioListener* listener);

private:
    int sampleRate_;
};

}  // namespace platform
