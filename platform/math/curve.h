// AnimationCurve: keys of (time, value, inTangent, outTangent) kept sorted by time, evaluated
// by cubic Hermite interpolation between neighbouring keys. Outside the keys the curve holds
// its first or last value (Clamp, the default) or repeats (Loop, PingPong). An infinite
// tangent makes a step: the segment keeps its left key's value.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "platform/core/object_storage.h"

namespace platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (stable for equal times).
    explicit AnimationCurve(const std::vector<Keyframe>& keys);
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // An S-shaped ease from (t0, v0) to (t1, v1): flat tangents at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // A flat curve of `value` between the two times.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // The curve's value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;

    // The keys take recycled storage: the curves of components made run after run reuse the
    // same memory.
    using Keys = std::vector<Keyframe, ObjectStorageAllocator<Keyframe>>;
    const Keys& keys() const { return keys_; }
    void SetKeys(const std::vector<Keyframe>& keys);
    std::size_t length() const { return keys_.size(); }
    const Keyframe& operator[](std::size_t index) const { return keys_[index]; }
    // Adds a key in time order; answers its index, or -1 when a key already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces key `index` and re-sorts; answers the key's new index (-1 for a bad index, or
    // when another key already sits at the new time, in which case nothing changes).
    int MoveKey(int index, const Keyframe& key);
    // Removes key `index`; a bad index is ignored.
    void RemoveKey(int index);

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

private:
    float EvaluateInside(float time) const;
    Keys keys_;
};

}  // namespace platform
