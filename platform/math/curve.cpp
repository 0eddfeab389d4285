// AnimationCurve: Hermite evaluation, wrapping and key editing.
#include "platform/math/curve.h"

#include <algorithm>
#include <cmath>

#include "platform/math/time_order.h"

namespace platform {

namespace {

// Keeps a curve's keys in time order and turns a time into a value. The constructors and SetKeys
// sort the whole list, while AddKey and MoveKey insert at the place a binary search finds.
// Evaluate first maps a time outside the keys back into their range, then EvaluateInside picks the
// segment and Hermite blends its two keys. Both the searches and the wrapping rely on that order.
bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Cubic Hermite segment between two keys at fraction s of the segment.
float Hermite(const Keyframe& k0, const Keyframe& k1, float time) {
    float dt = k1.time - k0.time;
    // Tested before any arithmetic, since an infinite tangent times a zero weight would give NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    if (dt <= 0) return k1.value;
    float s = (time - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so dt scales them to the segment. With flat tangents,
    // keys (0, 0) and (1, 10) give 1.5625 at time 0.25.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) { SetKeys(keys); }

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) { SortByTime(keys_); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero below, so one key remains and valueEnd is dropped.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    float tangent = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({Keyframe(timeStart, valueStart, 0, tangent), Keyframe(timeEnd, valueEnd, tangent, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    return AnimationCurve({Keyframe(timeStart, valueStart, 0, 0), Keyframe(timeEnd, valueEnd, 0, 0)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return EaseInOut(timeStart, value, timeEnd, value);
}

void AnimationCurve::SetKeys(const std::vector<Keyframe>& keys) {
    keys_.assign(keys.begin(), keys.end());
    SortByTime(keys_);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, ByTime);
    // Only the first key not earlier than the new one can share its time; the match is exact,
    // without tolerance.
    if (it != keys_.end() && it->time == key.time) return -1;
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || static_cast<std::size_t>(index) >= keys_.size()) return -1;
    // Checked before the erase so that a refused move leaves the keys untouched. The key's own
    // time is no conflict, so its value or tangents can change in place.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (static_cast<int>(i) != index && keys_[i].time == key.time) return -1;
    }
    keys_.erase(keys_.begin() + index);
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= keys_.size()) return;
    keys_.erase(keys_.begin() + index);
}

float AnimationCurve::EvaluateInside(float time) const {
    // keys_.front().time <= time <= keys_.back().time, at least two keys. The segment is the
    // first key later than `time`; short curves (the usual case) are scanned in order.
    const Keyframe* keys = keys_.data();
    const std::size_t n = keys_.size();
    std::size_t upper = 0;
    if (n <= 8) {
        while (upper < n && !(time < keys[upper].time)) ++upper;
    } else {
        upper = static_cast<std::size_t>(
            std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; }) -
            keys_.begin());
    }
    // No key is later when time equals the last key's time.
    if (upper == n) return keys[n - 1].value;
    if (upper == 0) return keys[0].value;
    // The left key is at or before time and the right one strictly later, so among keys with equal
    // times the last one starts the segment.
    return Hermite(keys[upper - 1], keys[upper], time);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
    float start = keys_.front().time;
    float end = keys_.back().time;
    float span = end - start;
    if (time < start || time > end) {
        WrapMode mode = time < start ? preWrapMode : postWrapMode;
        // A zero span or an infinite time would turn the wrapping below into NaN.
        if (mode == WrapMode::Clamp || span <= 0 || !std::isfinite(time)) {
            return time < start ? keys_.front().value : keys_.back().value;
        }
        float offset = time - start;
        if (mode == WrapMode::Loop) {
            // floor also wraps times before the start: with keys from 0 to 2, time 5 becomes 1 and
            // -0.5 becomes 1.5.
            offset -= std::floor(offset / span) * span;
        } else {
            offset -= std::floor(offset / (2 * span)) * (2 * span);
            // The second half of the double period runs backwards: with span 2, offset 3 becomes
            // 1.
            if (offset > span) offset = 2 * span - offset;
        }
        // Rounding in the subtraction can leave the offset slightly outside the span.
        time = start + std::clamp(offset, 0.0f, span);
    }
    return EvaluateInside(time);
}

}  // namespace platform
