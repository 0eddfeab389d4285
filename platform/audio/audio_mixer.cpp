/*
 * Resamples each audible source into a stereo buffer. Mix skips the silent sources, works out gain
 * and pan, and describes the main clip and each one-shot as a Voice; Render then picks the mono or
 * the multi-channel loop, which adds the voice to the buffer. The sum is not limited, so loud
 * mixes can leave [-1, 1] and a consumer has to clamp.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"

namespace platform {
namespace {

constexpr double kQuarterPi = 0.78539816339744830962;

// One clip playing for the length of a single Mix call; the clip is borrowed from the source.
struct Voice {
    const AudioClip* clip;
    double position;  // clip frames
    double step;      // clip frames per device frame
    bool loop;
    int start;        // first device frame
    float left;       // gain × pan gain
    float right;
};

// Adds one voice to the stereo buffer; Channels is 1 (mono) or 2 (the first two channels of the
// clip's frames, `stride` values apart).
template <int Channels>
void RenderChannels(const Voice& v, const float* data, int n, int stride, float* out, int frames) {
    // For a mono clip this is 0, so both sides read the same value.
    constexpr int second = Channels > 1 ? 1 : 0;
    double p = v.position;
    for (int i = v.start; i < frames; ++i, p += v.step) {
        if (p >= n) {
            if (!v.loop) return;
            // A remainder rather than one subtraction, because a step may jump over a whole short
            // clip: with n = 4, position 9.5 becomes 1.5.
            p = std::fmod(p, static_cast<double>(n));
        }
        const int k = static_cast<int>(p);
        const float frac = static_cast<float>(p - k);
        const float* a = data + static_cast<std::size_t>(k) * static_cast<std::size_t>(stride);
        float l, r;
        // The last frame has no right neighbour in the data; reading one would run past the end,
        // so the other branch blends towards the loop's start or silence.
        if (k + 1 < n) {
            l = a[0] + (a[stride] - a[0]) * frac;
            r = a[second] + (a[stride + second] - a[second]) * frac;
        } else {
            const float b0 = v.loop ? data[0] : 0.0f;
            const float b1 = v.loop ? data[second] : 0.0f;
            l = a[0] + (b0 - a[0]) * frac;
            r = a[second] + (b1 - a[second]) * frac;
        }
        out[2 * i] += l * v.left;
        out[2 * i + 1] += r * v.right;
    }
}

void Render(const Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const int n = clip.samples();
    const std::vector<float>& data = clip.data();
    // A silent clip can have a length but no values, and the loops index the data without
    // checking.
    if (n <= 0 || data.empty()) return;
    if (clip.channels() == 1) {
        RenderChannels<1>(v, data.data(), n, 1, out, frames);
    } else {
        RenderChannels<2>(v, data.data(), n, clip.channels(), out, frames);
    }
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(std::max(1, sampleRate)) {}

std::pair<float, float> AudioMixer::PanGains(float pan) {
    // Maps pan -1..1 to an angle of 0..π/2: -1 gives (1, 0), 0 gives about 0.707 on both sides, 1
    // gives (0, 1).
    const double angle = (static_cast<double>(std::clamp(pan, -1.0f, 1.0f)) + 1.0) * kQuarterPi;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

float AudioMixer::Pan(const AudioSource& source, const AudioListener* listener) {
    const float flat = std::clamp(source.panStereo, -1.0f, 1.0f);
    const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
    if (blend <= 0 || !listener) return flat;
    const Vector3 toSource = source.sceneObject().position() - listener->sceneObject().position();
    const float distance = toSource.magnitude();
    // A source at the listener's own place has no direction; it counts as centred, which also
    // avoids dividing by zero.
    const float spatial = distance > 1e-6f ? Vector3::Dot(toSource / distance, listener->sceneObject().right()) : 0.0f;
    return Mathf::Lerp(flat, std::clamp(spatial, -1.0f, 1.0f), blend);
}

void AudioMixer::Mix(const AudioService& service, float* out, int frames) const {
    if (frames <= 0) return;
    // Voices only add to the buffer, so it must start at zero; with nothing audible it stays
    // silence.
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    const AudioListener* listener = service.listener();
    for (const Ref<AudioSource>& ref : service.sources_) {
        const AudioSource* s = ref.get();
        if (!s || !s->isActiveAndEnabled() || s->mute) continue;
        if (service.paused && !s->ignoreListenerPause) continue;
        // The negated test also skips a NaN pitch.
        if (!(s->pitch > 0)) continue;
        const float gain = s->EffectiveVolume();
        if (gain == 0) continue;
        const auto [gl, gr] = PanGains(Pan(*s, listener));
        if (s->playing_ && s->clip) {
            const AudioClip& clip = *s->clip;
            const double rate = clip.frequency();
            // The step turns device frames into clip frames: a 44100 Hz clip at pitch 1 on a 48000
            // Hz device moves 0.91875 frames each. A delay of 0.01 s starts the voice at device
            // frame 480; one longer than the buffer is capped at its end, so nothing is heard yet.
            Voice v{&clip,
                    static_cast<double>(s->time_) * rate,
                    static_cast<double>(s->pitch) * rate / sampleRate_,
                    s->loop,
                    s->delay_ > 0 ? static_cast<int>(std::lround(std::min<double>(s->delay_ * static_cast<double>(sampleRate_), frames))) : 0,
                    gain * gl,
                    gain * gr};
            // A source still waiting starts from the clip's first frame, whatever its time says.
            if (s->delay_ > 0) v.position = 0;
            Render(v, out, frames);
        }
        for (const AudioSource::OneShot& shot : s->oneShots_) {
            if (!shot.clip) continue;
            const AudioClip& clip = *shot.clip;
            const double rate = clip.frequency();
            // One-shots keep the time left, not the time played: a 2 s clip with 0.5 s remaining
            // goes on from 1.5 s.
            const double elapsed = static_cast<double>(clip.length()) - static_cast<double>(shot.remaining);
            Voice v{&clip, std::max(0.0, elapsed) * rate, static_cast<double>(s->pitch) * rate / sampleRate_, false, 0,
                    gain * shot.volumeScale * gl, gain * shot.volumeScale * gr};
            Render(v, out, frames);
        }
    }
}

std::vector<float> AudioMixer::Mix(const AudioService& service, int frames) const {
    // A negative count gives an empty vector, and the call below returns before touching it.
    std::vector<float> out(2 * static_cast<std::size_t>(std::max(0, frames)));
    Mix(service, out.data(), frames);
    return out;
}

}  // namespace platform
