// ReplayFunctions: the value encodings of the replay format (quantised time stamps,
// line-relative and range-quantised vectors, rotations with a rebuilt w, the nine-byte rotation
// and angular-velocity packing, fixed point, counted lists, nibble and boolean arrays) and the
// blends of playback. Stateless; every read is checked against the bytes that remain.
//
// Floats stored in 16-bit words (and 12-bit or 4-bit fields) are truncated toward zero and
// saturated to the field's range, a NaN giving 0, so a value never spills into its neighbour.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "replay/byte_stream.h"
#include "replay/replay_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace replay {

// Truncates toward zero and saturates to [lo, hi]; a NaN gives 0.
std::int32_t SaturateToInt(double v, std::int32_t lo, std::int32_t hi);

class ReplayFunctions {
public:
    enum class InterpolateMode { Lerp = 0, Parabolic = 1, Spline = 2 };

    // ---- Fixed point and single values
    static void WriteFixedPoint(float v, ByteWriter& writer);
    static float ReadFixedPoint(ByteReader& reader);
    static void WriteUnsignedFixedPoint(float v, ByteWriter& writer);
    static float ReadUnsignedFixedPoint(ByteReader& reader);
    static void WriteVector3(Vector3 v, ByteWriter& writer, bool crushed);
    static Vector3 ReadVector3(ByteReader& reader, bool crushed);
    static void WriteVector3(Vector3 v, Vector3 min, Vector3 max, ByteWriter& writer);
    static Vector3 ReadVector3(ByteReader& reader, Vector3 min, Vector3 max);
    static void WriteQuaternion(Quaternion q, ByteWriter& writer, bool bFixedPoint, bool compress);
    static Quaternion ReadQuaternion(ByteReader& reader, bool bFixedPoint, bool compress);
    static Vector3 QuaternionToFixed(Quaternion q);
    static Quaternion FixedToQuaternion(Vector3 v);
    static void MinMax(Vector3& min, Vector3& max, Vector3 v);

    // ---- Series
    static void EncodeTimestamps(ByteWriter& writer, std::span<const float> timestamps);
    static std::vector<float> DecodeTimestamps(ByteReader& reader, int count);
    static void EncodeFloatArray(ByteWriter& writer, std::span<const float> values);
    static std::vector<float> DecodeFloatArray(ByteReader& reader, int count);
    // Line-relative encoding against time stamps (at least as many stamps as values).
    static void EncodePositions(ByteWriter& writer, std::span<const float> timestamps,
                                std::span<const Vector3> positions);
    static std::vector<Vector3> DecodePositions(ByteReader& reader, std::span<const float> timestamps);
    // Range encoding.
    static void EncodeVelocities(ByteWriter& writer, std::span<const Vector3> velocities);
    static std::vector<Vector3> DecodeVelocities(ByteReader& reader, int count);
    static void EncodePositions(ByteWriter& writer, std::span<const Vector3> positions);
    static std::vector<Vector3> DecodePositions(ByteReader& reader, int count);
    static void EncodeRotations(ByteWriter& writer, std::span<const float> timestamps,
                                std::span<const Quaternion> rotations);
    static std::vector<Quaternion> DecodeRotations(ByteReader& reader, std::span<const float> timestamps);
    static void EncodeRotations(ByteWriter& writer, std::span<const Quaternion> rotations);
    static std::vector<Quaternion> DecodeRotations(ByteReader& reader, int count);
    static constexpr int ROT_AND_ANG_VEL_BYTES = 9;
    static void EncodeRotAndAngVel(ByteWriter& writer, Quaternion rot, Vector3 angVel, Vector3 minAngVel,
                                   Vector3 maxAngVel);
    static void DecodeRotAndAngVel(ByteReader& reader, Quaternion& rot, Vector3& angVel, Vector3 minAngVel,
                                   Vector3 maxAngVel);
    // Decodes `count` nine-byte blocks in turn, handing block i to out(i, rot, angVel).
    template <typename Out>
    static void DecodeRotAndAngVels(ByteReader& reader, std::size_t count, Vector3 minAngVel, Vector3 maxAngVel,
                                    Out&& out);

    // ---- Counted lists: a u16 count, then the items. Writing more than 65535 items fails.
    // Readers append; the bool, integer and fixed-point readers fail on a list that already
    // holds more items than the stored count.
    static void WriteBoolList(const std::vector<bool>& list, ByteWriter& writer);
    static void ReadBoolList(ByteReader& reader, std::vector<bool>& list);
    static void WriteInt8List(std::span<const int> list, ByteWriter& writer);
    static void ReadInt8List(ByteReader& reader, std::vector<int>& list);
    static void WriteUInt8List(std::span<const int> list, ByteWriter& writer);
    static void ReadUInt8List(ByteReader& reader, std::vector<int>& list);
    static void WriteInt16List(std::span<const std::int16_t> list, ByteWriter& writer);
    static void ReadInt16List(ByteReader& reader, std::vector<std::int16_t>& list);
    static void WriteUInt16List(std::span<const std::uint16_t> list, ByteWriter& writer);
    static void ReadUInt16List(ByteReader& reader, std::vector<std::uint16_t>& list);
    static void WriteInt32List(std::span<const std::int32_t> list, ByteWriter& writer);
    static void ReadInt32List(ByteReader& reader, std::vector<std::int32_t>& list);
    static void WriteFloatList(std::span<const float> list, ByteWriter& writer);
    static void ReadFloatList(ByteReader& reader, std::vector<float>& list);
    static void WriteFloatArray(std::span<const float> list, ByteWriter& writer) { WriteFloatList(list, writer); }
    static std::vector<float> ReadFloatArray(ByteReader& reader);
    static void WriteFixedPointList(std::span<const float> list, ByteWriter& writer);
    static void ReadFixedPointList(ByteReader& reader, std::vector<float>& list);

    // ---- Nibbles and packed booleans. Nibbles above 15 are stored as 15.
    static void Write2Nibbles(int value1, int value2, ByteWriter& writer);
    static void Read2Nibbles(ByteReader& reader, int& value1, int& value2);
    static void WriteNibbleArray(std::span<const std::uint8_t> nibbles, ByteWriter& writer);
    static std::vector<std::uint8_t> ReadNibbleArray(ByteReader& reader);
    static void WriteNibbleArray(std::span<const std::uint8_t> nibbles, int c, ByteWriter& writer);
    static std::vector<std::uint8_t> ReadNibbleArray(ByteReader& reader, int c);
    static std::vector<std::uint8_t> ReadNibbleArray_legacy(ByteReader& reader);
    static void WriteBooleanArray(const std::vector<bool>& bools, ByteWriter& writer);
    static std::vector<bool> ReadBooleanArray(ByteReader& reader);
    static void WriteBooleanArray(const std::vector<bool>& bools, int count, ByteWriter& writer);
    static std::vector<bool> ReadBooleanArray(ByteReader& reader, int count);

    // ---- Blends of playback: all clamp t to [0, 1]; velocities and frametime are unused.
    static Vector3 Interpolate(Vector3 position0, Vector3 velocity0, Vector3 position1, Vector3 velocity1, float t,
                               float frametime);
    static Vector3 ParabolicInterpolate(Vector3 position0, Vector3 velocity0, Vector3 position1, Vector3 velocity1,
                                        float t, float frametime);
    static Quaternion Interpolate(Quaternion rotation0, Vector3 velocity0, Quaternion rotation1, Vector3 velocity1,
                                  float t, float frametime);

    // The u16 count of a list of `size` items; more than `limit` items fail with an overflow error.
    static std::uint16_t CountWord(std::size_t size, std::size_t limit = 65535);
};

namespace detail {

// Series decode in runs of this many values: a run's values stay in registers and the first
// level of the cache while a reader builds its frames from them.
inline constexpr std::size_t kDecodeRun = 64;

// One run of decoded vectors, their axes in turn: x, y, z of the first, then of the next. One
// float more, so that the run's last vector loads as four floats.
struct VectorRun {
    float values[3 * kDecodeRun + 1] = {};
    Vector3 operator[](std::size_t k) const { return {values[3 * k], values[3 * k + 1], values[3 * k + 2]}; }
};

// A line-relative vector series at the reader, one value per time stamp: construction checks
// and passes its header and words; DecodeRun gives values [first, first + m) (m at most
// kDecodeRun) exactly as DecodePositions does. The stamps and bytes must outlive the series.
class LineSeries {
public:
    LineSeries(ByteReader& reader, std::span<const float> timestamps);
    void DecodeRun(std::size_t first, std::size_t m, VectorRun& out) const;

private:
    std::span<const float> t_;
    const std::uint8_t* words_ = nullptr;
    // start, end - start and range, each repeated along a run: a run decodes as one flat loop.
    std::array<float, 3 * kDecodeRun> start_, d_, range_;
};

// The same for a range-encoded series of `count` vectors, as DecodeVelocities gives them.
class RangeSeries {
public:
    RangeSeries(ByteReader& reader, std::size_t count);
    void DecodeRun(std::size_t first, std::size_t m, VectorRun& out) const;

private:
    const std::uint8_t* words_ = nullptr;
    Vector3 lo_, step_;
};

// (field - 2048) / 2047 and field / 4095 for every 12-bit field, as the nine-byte packing
// decodes them.
extern const std::array<float, 4096> kRotationField;
extern const std::array<float, 4096> kUnitField;

// The nine bytes are six 12-bit fields in little-endian order: three rotation fields, then
// three angular-velocity fields. One eight-byte load holds the first five and half the sixth.
// The range is given as its minimum and its span (maximum - minimum).
inline void DecodeRotAndAngVelInSpan(const std::uint8_t* b, Quaternion& rot, Vector3& angVel, Vector3 minAngVel,
                                     Vector3 span) {
    const std::uint64_t v = LoadUInt64LE(b);
    const float x = kRotationField[v & 4095], y = kRotationField[(v >> 12) & 4095];
    const float z = kRotationField[(v >> 24) & 4095];
    const float ww = 1.0f - x * x - y * y - z * z;
    rot = {x, y, z, ww < 0.0f ? 0.0f : std::sqrt(ww)};
    const std::uint32_t last = static_cast<std::uint32_t>(v >> 60) | (static_cast<std::uint32_t>(b[8]) << 4);
    angVel.x = minAngVel.x + span.x * kUnitField[(v >> 36) & 4095];
    angVel.y = minAngVel.y + span.y * kUnitField[(v >> 48) & 4095];
    angVel.z = minAngVel.z + span.z * kUnitField[last];
}

// One run of decoded nine-byte blocks: rotation k is (x[k], y[k], z[k], w[k]), angular velocity
// k is (ax[k], ay[k], az[k]).
struct RotAndAngVelRun {
    float x[kDecodeRun], y[kDecodeRun], z[kDecodeRun], w[kDecodeRun];
    float ax[kDecodeRun], ay[kDecodeRun], az[kDecodeRun];
    Quaternion rotation(std::size_t k) const { return {x[k], y[k], z[k], w[k]}; }
    Vector3 angularVelocity(std::size_t k) const { return {ax[k], ay[k], az[k]}; }
};

#if defined(__SSE2__)
// Four consecutive nine-byte blocks at b, each exactly as DecodeRotAndAngVelInSpan gives it, as
// rows of four lanes (lane j from block j): rotation x, y, z, w, then angular velocity x, y, z.
// Reads the 36 bytes of the blocks and no more; the fields stay in registers from load to use.
struct RotAndAngVelRows {
    __m128 x, y, z, w, ax, ay, az;
};
inline RotAndAngVelRows DecodeRotAndAngVel4(const std::uint8_t* b, Vector3 minAngVel, Vector3 span) {
    // Three little-endian 24-bit words a block, two fields each; the third is read from the four
    // bytes that end the block.
    const auto words = [b](std::size_t at, int shift) {
        const auto word = [&](std::size_t k) {
            return _mm_cvtsi32_si128(static_cast<int>(LoadUInt32LE(b + 9 * k + at) >> shift));
        };
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(word(0), word(1)), _mm_unpacklo_epi32(word(2), word(3)));
    };
    const __m128i low24 = _mm_set1_epi32(0xFFFFFF), low12 = _mm_set1_epi32(4095);
    const __m128i w0 = _mm_and_si128(words(0, 0), low24), w1 = _mm_and_si128(words(3, 0), low24);
    const __m128i w2 = words(5, 8);
    const __m128 half = _mm_set1_ps(2048.0f), rotationScale = _mm_set1_ps(2047.0f);
    const auto rotationField = [&](__m128i f) {
        return _mm_div_ps(_mm_sub_ps(_mm_cvtepi32_ps(f), half), rotationScale);
    };
    RotAndAngVelRows rows;
    rows.x = rotationField(_mm_and_si128(w0, low12));
    rows.y = rotationField(_mm_srli_epi32(w0, 12));
    rows.z = rotationField(_mm_and_si128(w1, low12));
    const __m128 ww = _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(rows.x, rows.x)),
                                            _mm_mul_ps(rows.y, rows.y)),
                                 _mm_mul_ps(rows.z, rows.z));
    rows.w = _mm_andnot_ps(_mm_cmplt_ps(ww, _mm_setzero_ps()), _mm_sqrt_ps(ww));  // 0 where ww < 0
    const __m128 unitScale = _mm_set1_ps(4095.0f);
    const auto unitField = [&](__m128i f, float min, float range) {
        return _mm_add_ps(_mm_set1_ps(min), _mm_mul_ps(_mm_set1_ps(range), _mm_div_ps(_mm_cvtepi32_ps(f), unitScale)));
    };
    rows.ax = unitField(_mm_srli_epi32(w1, 12), minAngVel.x, span.x);
    rows.ay = unitField(_mm_and_si128(w2, low12), minAngVel.y, span.y);
    rows.az = unitField(_mm_srli_epi32(w2, 12), minAngVel.z, span.z);
    return rows;
}

// The same four blocks turned into one vector a block: rotations[j] and angularVelocities[j]
// (whose fourth lane is 0) from block j.
struct RotAndAngVel4 {
    __m128 rotations[4], angularVelocities[4];
};
inline RotAndAngVel4 DecodeRotAndAngVel4ByBlock(const std::uint8_t* b, Vector3 minAngVel, Vector3 span) {
    RotAndAngVelRows r = DecodeRotAndAngVel4(b, minAngVel, span);
    _MM_TRANSPOSE4_PS(r.x, r.y, r.z, r.w);
    __m128 unused = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r.ax, r.ay, r.az, unused);
    return {{r.x, r.y, r.z, r.w}, {r.ax, r.ay, r.az, unused}};
}
#endif

// Blocks [first, first + m) of `blocks` (m at most kDecodeRun), each exactly as
// DecodeRotAndAngVelInSpan gives it: four at a time where SSE2 is there, the rest one by one.
void DecodeRotAndAngVelRun(const std::uint8_t* blocks, std::size_t first, std::size_t m, Vector3 minAngVel,
                           Vector3 span, RotAndAngVelRun& out);

inline Vector3 AngVelSpan(Vector3 minAngVel, Vector3 maxAngVel) {
    return {maxAngVel.x - minAngVel.x, maxAngVel.y - minAngVel.y, maxAngVel.z - minAngVel.z};
}

inline void DecodeRotAndAngVelAt(const std::uint8_t* b, Quaternion& rot, Vector3& angVel, Vector3 minAngVel,
                                 Vector3 maxAngVel) {
    DecodeRotAndAngVelInSpan(b, rot, angVel, minAngVel, AngVelSpan(minAngVel, maxAngVel));
}

}  // namespace detail

template <typename Out>
void ReplayFunctions::DecodeRotAndAngVels(ByteReader& reader, std::size_t count, Vector3 minAngVel, Vector3 maxAngVel,
                                          Out&& out) {
    reader.RequireItems(count, ROT_AND_ANG_VEL_BYTES, "rotations and angular velocities");
    const std::uint8_t* blocks = reader.ReadBytes(count * ROT_AND_ANG_VEL_BYTES).data();
    for (std::size_t i = 0; i < count; ++i) {
        Quaternion rot;
        Vector3 angVel;
        detail::DecodeRotAndAngVelAt(blocks + i * ROT_AND_ANG_VEL_BYTES, rot, angVel, minAngVel, maxAngVel);
        out(i, rot, angVel);
    }
}

}  // namespace replay
