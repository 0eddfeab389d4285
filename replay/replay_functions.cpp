// Value encodings of the replay format.
#include "replay/replay_functions.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "replay/replay_error.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// The run decoders are built twice on x86-64, for AVX2 and for the baseline, and the loader picks
// the one the machine runs: their flat loops then go eight values at a time. The same operations
// in the same order either way (no fused multiply-adds), so both give the same floats.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define REPLAY_WIDE_LOOPS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef REPLAY_WIDE_LOOPS
#define REPLAY_WIDE_LOOPS
#endif

namespace replay {

std::int32_t SaturateToInt(double v, std::int32_t lo, std::int32_t hi) {
    if (std::isnan(v)) return 0;
    // For whole-number bounds, comparing v itself gives what comparing its truncation would;
    // between them the conversion truncates toward zero.
    if (v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<std::int32_t>(v);
}

namespace {

// SaturateToInt(v, 0, Hi) on a float, inline: the unsigned fields' hot path.
template <std::uint32_t Hi>
std::uint32_t SaturateUnsigned(float v) {
    // Written as a negated comparison because every comparison with a NaN is false, so a NaN lands
    // here as well.
    if (!(v > 0.0f)) return 0;  // a NaN, a negative or a zero
    if (v >= static_cast<float>(Hi)) return Hi;
    return static_cast<std::uint32_t>(v);
}

// The fraction is cut off, not rounded, and infinity gives 65535. The encoders rely on a NaN
// giving 0: it is what an axis without any spread produces.
std::uint16_t Word(float v) { return static_cast<std::uint16_t>(SaturateUnsigned<65535>(v)); }
std::uint32_t Field12(float v) { return SaturateUnsigned<4095>(v); }
// Clamps where CheckedByte throws: -3 is stored as 0 and 20 as 15.
std::uint8_t Nibble(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 15 ? 15 : v)); }

// std::fmin and std::fmax as the C library computes them, inline: the first of two equal values
// (so of -0 and +0), and the other of a value and a NaN.
float Min(float a, float b) {
    if (a <= b) return a;
    if (a > b) return b;
    // Reached only if one of the two is a NaN. Min(0, NaN) is 0, so a NaN sample does not disturb
    // a bound that is already a number.
    return std::isnan(b) ? a : b;
}
float Max(float a, float b) {
    if (a >= b) return a;
    if (a < b) return b;
    return std::isnan(b) ? a : b;
}

// Finds w of a unit quaternion from the other three, as the root that is not negative: (0.6, 0, 0)
// gives 0.8. Quantised components can come out slightly longer than one, and the clamp then keeps
// the square root from giving a NaN.
float RebuildW(float x, float y, float z) {
    float ww = 1.0f - x * x - y * y - z * z;
    return ww < 0.0f ? 0.0f : std::sqrt(ww);
}

std::uint8_t CheckedByte(int v) {
    if (v < 0 || v > 255) throw ReplayOverflowError("value " + std::to_string(v) + " does not fit a byte");
    return static_cast<std::uint8_t>(v);
}

// The list readers append to what the caller passes in, and this refuses a list already longer
// than the stored count. A shorter one keeps its items: 2 present and 3 stored make 5.
template <typename T>
void CheckAppendable(const std::vector<T>& list, std::size_t count) {
    if (list.size() > count) {
        throw ReplayError("list already holds " + std::to_string(list.size()) + " items, more than the stored " +
                          std::to_string(count));
    }
}

// Has to run before the conversion, since a negative count would turn into an enormous
// std::size_t.
std::size_t CheckedCount(int count, const char* what) {
    if (count < 0) throw ReplayError(std::string("negative count for ") + what);
    return static_cast<std::size_t>(count);
}

}  // namespace

// Throws instead of cutting the count down, as a shortened count would make the reader take the
// remaining items for the next field. A caller's own limit must itself fit 16 bits.
std::uint16_t ReplayFunctions::CountWord(std::size_t size, std::size_t limit) {
    if (size > limit) {
        throw ReplayOverflowError("count " + std::to_string(size) + " does not fit its field (at most " +
                                  std::to_string(limit) + ")");
    }
    return static_cast<std::uint16_t>(size);
}

// ---------------------------------------------------------------- fixed point and single values

void ReplayFunctions::WriteFixedPoint(float v, ByteWriter& writer) {
    // Covers -1 up to just under 1 in steps of 1/32768. 0.5 is stored as 16384 and comes back
    // exactly, while 1.0 saturates at 32767 and comes back as about 0.99997.
    writer.WriteInt16(static_cast<std::int16_t>(SaturateToInt(v * 32768.0f, -32768, 32767)));
}

float ReplayFunctions::ReadFixedPoint(ByteReader& reader) { return reader.ReadInt16() / 32768.0f; }

// Covers 0 up to just under 1 in steps of 1/65536: 0.25 is stored as 16384, 1.0 saturates at
// 65535, and anything negative becomes 0.
void ReplayFunctions::WriteUnsignedFixedPoint(float v, ByteWriter& writer) { writer.WriteUInt16(Word(v * 65536.0f)); }

float ReplayFunctions::ReadUnsignedFixedPoint(ByteReader& reader) { return reader.ReadUInt16() / 65536.0f; }

// Takes 6 bytes crushed and 12 otherwise. The flag is not stored, so the reader has to pass the
// same one.
void ReplayFunctions::WriteVector3(Vector3 v, ByteWriter& writer, bool crushed) {
    if (crushed) {
        WriteUnsignedFixedPoint(v.x, writer);
        WriteUnsignedFixedPoint(v.y, writer);
        WriteUnsignedFixedPoint(v.z, writer);
    } else {
        writer.WriteFloat(v.x);
        writer.WriteFloat(v.y);
        writer.WriteFloat(v.z);
    }
}

Vector3 ReplayFunctions::ReadVector3(ByteReader& reader, bool crushed) {
    Vector3 v;
    if (crushed) {
        v.x = ReadUnsignedFixedPoint(reader);
        v.y = ReadUnsignedFixedPoint(reader);
        v.z = ReadUnsignedFixedPoint(reader);
    } else {
        v.x = reader.ReadFloat();
        v.y = reader.ReadFloat();
        v.z = reader.ReadFloat();
    }
    return v;
}

// Stores each axis as its fraction of the range. Between -10 and 30 a 0 is the fraction 0.25, word
// 16384, and reads back as 0; the maximum itself reads back one step low, at about 29.9994. Where
// min equals max, a value equal to them gives 0 / 0, which is stored as 0 and reads back as min.
void ReplayFunctions::WriteVector3(Vector3 v, Vector3 min, Vector3 max, ByteWriter& writer) {
    WriteUnsignedFixedPoint((v.x - min.x) / (max.x - min.x), writer);
    WriteUnsignedFixedPoint((v.y - min.y) / (max.y - min.y), writer);
    WriteUnsignedFixedPoint((v.z - min.z) / (max.z - min.z), writer);
}

// Needs the very bounds the value was written with; they are not part of these six bytes.
Vector3 ReplayFunctions::ReadVector3(ByteReader& reader, Vector3 min, Vector3 max) {
    Vector3 u = ReadVector3(reader, true);
    return {min.x + (max.x - min.x) * u.x, min.y + (max.y - min.y) * u.y, min.z + (max.z - min.z) * u.z};
}

// With `compress` w is left out and rebuilt on reading, so the quaternion must have unit length.
// Neither flag is stored, and ReadQuaternion has to be called with the same two.
void ReplayFunctions::WriteQuaternion(Quaternion q, ByteWriter& writer, bool bFixedPoint, bool compress) {
    if (compress) {
        WriteVector3(QuaternionToFixed(q), writer, bFixedPoint);
    } else if (bFixedPoint) {
        WriteFixedPoint(q.x, writer);
        WriteFixedPoint(q.y, writer);
        WriteFixedPoint(q.z, writer);
        WriteFixedPoint(q.w, writer);
    } else {
        writer.WriteFloat(q.x);
        writer.WriteFloat(q.y);
        writer.WriteFloat(q.z);
        writer.WriteFloat(q.w);
    }
}

Quaternion ReplayFunctions::ReadQuaternion(ByteReader& reader, bool bFixedPoint, bool compress) {
    if (compress) return FixedToQuaternion(ReadVector3(reader, bFixedPoint));
    Quaternion q;
    if (bFixedPoint) {
        q.x = ReadFixedPoint(reader);
        q.y = ReadFixedPoint(reader);
        q.z = ReadFixedPoint(reader);
        q.w = ReadFixedPoint(reader);
    } else {
        q.x = reader.ReadFloat();
        q.y = reader.ReadFloat();
        q.z = reader.ReadFloat();
        q.w = reader.ReadFloat();
    }
    return q;
}

// q and -q are the same rotation, so the sign is chosen to make w non-negative, the only sign
// RebuildW can restore. (0.6, 0, 0, -0.8) becomes (-0.6, 0, 0), which reads back as (-0.6, 0, 0,
// 0.8).
Vector3 ReplayFunctions::QuaternionToFixed(Quaternion q) {
    Vector3 v{q.x, q.y, q.z};
    return q.w < 0.0f ? -v : v;
}

Quaternion ReplayFunctions::FixedToQuaternion(Vector3 v) { return {v.x, v.y, v.z, RebuildW(v.x, v.y, v.z)}; }

// Widens the bounds, so their starting values count: a caller starting from zeros gets a range
// that contains zero, while EncodeRange starts from inverted extremes to get a tight one.
void ReplayFunctions::MinMax(Vector3& min, Vector3& max, Vector3 v) {
    min.x = Min(min.x, v.x);
    min.y = Min(min.y, v.y);
    min.z = Min(min.z, v.z);
    max.x = Max(max.x, v.x);
    max.y = Max(max.y, v.y);
    max.z = Max(max.z, v.z);
}

// ---------------------------------------------------------------- time stamps

void ReplayFunctions::EncodeTimestamps(ByteWriter& writer, std::span<const float> t) {
    // Stores each stamp as its distance from an even spacing between the first and the last. For
    // 0, 1, 4 the even line is 0, 2, 4 and the distances 0, -1, 0, so base is -1, span 4 and range
    // 1, and the words are 65535, 0, 65535.
    const std::size_t n = t.size();
    if (n == 0) throw ReplayError("an empty time-stamp series cannot be encoded");
    // A single stamp has no spacing (j / last would be 0 / 0), so it is written as a plain float;
    // DecodeTimestamps makes the same exception.
    if (n == 1) {
        writer.WriteFloat(t[0]);
        return;
    }
    const float span = t[n - 1] - t[0];
    const float last = static_cast<float>(n - 1);
    float lo = 0.0f, hi = 0.0f;
    for (std::size_t j = 0; j < n; ++j) {
        float d = t[j] - (t[0] + span * (static_cast<float>(j) / last));
        lo = Min(lo, d);
        hi = Max(hi, d);
    }
    const float base = t[0] + lo;
    const float range = hi - lo;
    writer.WriteFloat(base);
    writer.WriteFloat(span);
    writer.WriteFloat(range);
    // Evenly spaced stamps can leave a range of 0 and an infinite scale. Whatever word Word then
    // gives does not matter, because the decoder multiplies it by a step of 0.
    const float scale = 65535.0f / range;
    for (std::size_t j = 0; j < n; ++j) {
        writer.WriteUInt16(Word(scale * (t[j] - (base + span * (static_cast<float>(j) / last)))));
    }
}

// Reverses EncodeTimestamps; the count comes from the caller, as the series does not hold it. With
// base -1, span 4 and range 1, the words 65535, 0, 65535 give -1 + 0 + 1 = 0, -1 + 2 + 0 = 1 and
// -1 + 4 + 1 = 4.
std::vector<float> ReplayFunctions::DecodeTimestamps(ByteReader& reader, int count) {
    const std::size_t n = CheckedCount(count, "time stamps");
    if (n == 1) return {reader.ReadFloat()};
    reader.Require(12, "time-stamp header");
    const float base = reader.ReadFloat();
    const float span = reader.ReadFloat();
    const float range = reader.ReadFloat();
    // Checked before `out` is allocated, so that a damaged count fails here and does not ask for a
    // huge vector.
    reader.RequireItems(n, 2, "time stamps");
    const std::uint8_t* words = reader.ReadBytes(n * 2).data();
    std::vector<float> out(n);
    const float last = static_cast<float>(n - 1);
    const float step = range / 65535.0f;
    for (std::size_t j = 0; j < n; ++j) {
        out[j] = base + span * (static_cast<float>(j) / last) + step * LoadUInt16LE(words + 2 * j);
    }
    return out;
}

// Any float series fits the time-stamp encoding, though it is most exact for values that rise or
// fall evenly. An empty one throws.
void ReplayFunctions::EncodeFloatArray(ByteWriter& writer, std::span<const float> values) {
    EncodeTimestamps(writer, values);
}

std::vector<float> ReplayFunctions::DecodeFloatArray(ByteReader& reader, int count) {
    return DecodeTimestamps(reader, count);
}

// ---------------------------------------------------------------- vectors against a line

namespace {

// Clamps to [0, 1] and passes a NaN on (a single value or equal end stamps: no line to measure
// against); branch-free, so that runs of it vectorise.
float ClampUnit(float u) { return u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u); }

// Measures against stamp n - 1, not the last of `t`, which may be longer. Stamps 2, 3, 6 give 0,
// 0.25 and 1.
float NormalisedTime(std::span<const float> t, std::size_t n, std::size_t i) {
    return ClampUnit((t[i] - t[0]) / (t[n - 1] - t[0]));
}

void WriteRawVector(ByteWriter& w, Vector3 v) {
    w.WriteFloat(v.x);
    w.WriteFloat(v.y);
    w.WriteFloat(v.z);
}

Vector3 ReadRawVector(ByteReader& r) {
    Vector3 v;
    v.x = r.ReadFloat();
    v.y = r.ReadFloat();
    v.z = r.ReadFloat();
    return v;
}

// Stores each vector as its distance from the straight line between the first and last, followed
// in time and not by index. On one axis, values 0, 1, 8 at times 0, 1, 4 have a line value of 2 in
// the middle and a distance of -1; start becomes -1, end 7 and range 1, with words 65535, 0,
// 65535.
void EncodeLine(ByteWriter& writer, std::span<const float> t, std::span<const Vector3> p) {
    const std::size_t n = p.size();
    if (n == 0) throw ReplayError("an empty vector series cannot be encoded against a line");
    // Surplus stamps are tolerated here, but the decoder takes both its count and its end time
    // from the stamps it gets, so it must be given exactly n.
    if (t.size() < n) throw ReplayError("fewer time stamps than vectors");
    Vector3 lo{}, hi{};
    for (std::size_t i = 0; i < n; ++i) {
        float u = NormalisedTime(t, n, i);
        Vector3 line = p[0] + (p[n - 1] - p[0]) * u;
        ReplayFunctions::MinMax(lo, hi, p[i] - line);
    }
    // Moving both ends down by the lowest distance makes the remaining distances zero or more,
    // which the unsigned words need.
    const Vector3 start = p[0] + lo;
    const Vector3 end = p[n - 1] + lo;
    const Vector3 range = hi - lo;
    WriteRawVector(writer, start);
    WriteRawVector(writer, end);
    WriteRawVector(writer, range);
    // An axis that never leaves its line has range 0 and an infinite scale. Its words come out as
    // 0 or 65535, and the decoder's multiplication by the range cancels either.
    const Vector3 scale{65535.0f / range.x, 65535.0f / range.y, 65535.0f / range.z};
    for (std::size_t i = 0; i < n; ++i) {
        float u = NormalisedTime(t, n, i);
        writer.WriteUInt16(Word(scale.x * (p[i].x - (start.x + (end.x - start.x) * u))));
        writer.WriteUInt16(Word(scale.y * (p[i].y - (start.y + (end.y - start.y) * u))));
        writer.WriteUInt16(Word(scale.z * (p[i].z - (start.z + (end.z - start.z) * u))));
    }
}

// A whole series in one vector, run by run.
template <typename Series>
std::vector<Vector3> DecodeAll(const Series& series, std::size_t n) {
    // Goes run by run because a VectorRun has room for kDecodeRun vectors at most; the last run
    // takes the remainder. An empty series makes no DecodeRun call.
    std::vector<Vector3> out(n);
    detail::VectorRun run;
    for (std::size_t first = 0; first < n; first += detail::kDecodeRun) {
        const std::size_t m = n - first < detail::kDecodeRun ? n - first : detail::kDecodeRun;
        series.DecodeRun(first, m, run);
        for (std::size_t k = 0; k < m; ++k) out[first + k] = run[k];
    }
    return out;
}

std::vector<Vector3> DecodeLine(ByteReader& reader, std::span<const float> t) {
    return DecodeAll(detail::LineSeries(reader, t), t.size());
}

// Stores each axis as its place between the lowest and highest value, without needing stamps. From
// 2 to 6, a 3 is 16383.75, cut to 16383, and reads back as about 2.99995. An empty list still
// writes its 24-byte header, which RangeSeries reads for a count of 0 too.
void EncodeRange(ByteWriter& writer, std::span<const Vector3> v) {
    Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const auto& x : v) ReplayFunctions::MinMax(lo, hi, x);
    WriteRawVector(writer, lo);
    WriteRawVector(writer, hi);
    const Vector3 scale{65535.0f / (hi.x - lo.x), 65535.0f / (hi.y - lo.y), 65535.0f / (hi.z - lo.z)};
    for (const auto& x : v) {
        writer.WriteUInt16(Word(scale.x * (x.x - lo.x)));
        writer.WriteUInt16(Word(scale.y * (x.y - lo.y)));
        writer.WriteUInt16(Word(scale.z * (x.z - lo.z)));
    }
}

std::vector<Vector3> DecodeRange(ByteReader& reader, std::size_t n) {
    return DecodeAll(detail::RangeSeries(reader, n), n);
}

std::vector<Vector3> ToFixed(std::span<const Quaternion> rotations) {
    std::vector<Vector3> v;
    v.reserve(rotations.size());
    for (const auto& q : rotations) v.push_back(ReplayFunctions::QuaternionToFixed(q));
    return v;
}

// FixedToQuaternion works w out anew for each entry, so any error in the three decoded components
// shows up in w as well.
std::vector<Quaternion> FromFixed(const std::vector<Vector3>& v) {
    std::vector<Quaternion> q;
    q.reserve(v.size());
    for (const auto& x : v) q.push_back(ReplayFunctions::FixedToQuaternion(x));
    return q;
}

}  // namespace

namespace detail {

namespace {

// A vector's axes repeated along a run.
std::array<float, 3 * kDecodeRun> Tiled(Vector3 v) {
    // Repeating the three axes lets DecodeRun use one index j = 3k + axis for every array, with no
    // branch or modulo on the axis.
    std::array<float, 3 * kDecodeRun> out;
    for (std::size_t k = 0; k < kDecodeRun; ++k) {
        out[3 * k] = v.x;
        out[3 * k + 1] = v.y;
        out[3 * k + 2] = v.z;
    }
    return out;
}

// out[3k], out[3k + 1] and out[3k + 2] are in[k], for k below m (at most kDecodeRun).
void RepeatThrice(const float* in, std::size_t m, float* out) {
    std::size_t k = 0;
#if defined(__SSE2__)
    // _MM_SHUFFLE names the highest lane first, so (1, 0, 0, 0) yields [a a a b]. A pass fills
    // exactly 12 floats, so nothing beyond 3 * m is touched; with m = 6 the last two go through
    // the loop below.
    for (; k + 4 <= m; k += 4) {  // [a b c d] into [a a a b] [b b c c] [c d d d]
        const __m128 v = _mm_loadu_ps(in + k);
        _mm_storeu_ps(out + 3 * k, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_ps(out + 3 * k + 4, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_ps(out + 3 * k + 8, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 2)));
    }
#endif
    for (; k < m; ++k) out[3 * k] = out[3 * k + 1] = out[3 * k + 2] = in[k];
}

// The 3 * m words of a run as floats.
void WordsOfRun(const std::uint8_t* words, std::size_t m, float* out) {
    for (std::size_t j = 0; j < 3 * m; ++j) {
        std::uint16_t w;
        // The words can start at any address in the body, so they are copied out and not read
        // through a 16-bit pointer. They are stored low byte first, hence the swap on big-endian
        // machines.
        std::memcpy(&w, words + 2 * j, sizeof w);
        if constexpr (std::endian::native == std::endian::big) w = static_cast<std::uint16_t>((w >> 8) | (w << 8));
        out[j] = w;
    }
}

}  // namespace

// Reads the nine header floats in EncodeLine's order and notes where the words are, decoding none
// yet. The series keeps only views of the stamps and the words, so the caller has to keep both
// alive while it is in use.
LineSeries::LineSeries(ByteReader& reader, std::span<const float> timestamps) : t_(timestamps) {
    reader.Require(36, "line header");
    const Vector3 start = ReadRawVector(reader);
    const Vector3 end = ReadRawVector(reader);
    const Vector3 range = ReadRawVector(reader);
    start_ = Tiled(start);
    d_ = Tiled({end.x - start.x, end.y - start.y, end.z - start.z});
    range_ = Tiled(range);
    reader.RequireItems(t_.size(), 6, "line-relative vectors");
    words_ = reader.ReadBytes(t_.size() * 6).data();
}

// Decodes vectors [first, first + m). m may be at most kDecodeRun, the size of the local arrays,
// and the series must have at least one stamp.
REPLAY_WIDE_LOOPS void LineSeries::DecodeRun(std::size_t first, std::size_t m, VectorRun& out) const {
    // Flat loops that vectorise: the normalised times, each repeated for the three axes, the
    // words, then every value exactly as the line gives it.
    const float* t = t_.data() + first;
    const float t0 = t_.front(), diff = t_.back() - t_.front();
    float u[kDecodeRun], u3[3 * kDecodeRun], w[3 * kDecodeRun];
    for (std::size_t k = 0; k < m; ++k) u[k] = ClampUnit((t[k] - t0) / diff);  // as NormalisedTime
    RepeatThrice(u, m, u3);
    WordsOfRun(words_ + 6 * first, m, w);
    float* const values = out.values;
    // The product is formed before the division. Folding range / 65535 into a step, as RangeSeries
    // does, could round differently and change the last bits of the decoded floats.
    for (std::size_t j = 0; j < 3 * m; ++j) values[j] = start_[j] + d_[j] * u3[j] + range_[j] * w[j] / 65535.0f;
}

// Unlike LineSeries it needs the count from its caller, and it turns the bounds into a step per
// word once. `words_` points into the reader's bytes, which have to outlive the series.
RangeSeries::RangeSeries(ByteReader& reader, std::size_t count) {
    reader.Require(24, "range header");
    const Vector3 lo = ReadRawVector(reader);
    const Vector3 hi = ReadRawVector(reader);
    lo_ = lo;
    step_ = {(hi.x - lo.x) / 65535.0f, (hi.y - lo.y) / 65535.0f, (hi.z - lo.z) / 65535.0f};
    reader.RequireItems(count, 6, "range-encoded vectors");
    words_ = reader.ReadBytes(count * 6).data();
}

// Each value is lo plus its word times the step, so word 0 gives lo exactly. As in LineSeries,
// `first` and `m` count vectors of six bytes each.
REPLAY_WIDE_LOOPS void RangeSeries::DecodeRun(std::size_t first, std::size_t m, VectorRun& out) const {
    const std::uint8_t* words = words_ + 6 * first;
    const Vector3 lo = lo_, step = step_;  // locals: `out` may not alias them
    float* const values = out.values;
    for (std::size_t k = 0; k < m; ++k) {
        const std::uint8_t* w = words + 6 * k;
        const float wx = LoadUInt16LE(w), wy = LoadUInt16LE(w + 2), wz = LoadUInt16LE(w + 4);
        values[3 * k] = lo.x + step.x * wx;
        values[3 * k + 1] = lo.y + step.y * wy;
        values[3 * k + 2] = lo.z + step.z * wz;
    }
}

}  // namespace detail

// The overloads with time stamps use the line encoding, those without use the range encoding.
// Nothing in the data tells them apart, so each must be read by its matching decoder.
void ReplayFunctions::EncodePositions(ByteWriter& writer, std::span<const float> timestamps,
                                      std::span<const Vector3> positions) {
    EncodeLine(writer, timestamps, positions);
}

std::vector<Vector3> ReplayFunctions::DecodePositions(ByteReader& reader, std::span<const float> timestamps) {
    return DecodeLine(reader, timestamps);
}

void ReplayFunctions::EncodeVelocities(ByteWriter& writer, std::span<const Vector3> velocities) {
    EncodeRange(writer, velocities);
}

std::vector<Vector3> ReplayFunctions::DecodeVelocities(ByteReader& reader, int count) {
    return DecodeRange(reader, CheckedCount(count, "velocities"));
}

void ReplayFunctions::EncodePositions(ByteWriter& writer, std::span<const Vector3> positions) {
    EncodeRange(writer, positions);
}

std::vector<Vector3> ReplayFunctions::DecodePositions(ByteReader& reader, int count) {
    return DecodeRange(reader, CheckedCount(count, "positions"));
}

// Only x, y and z are encoded, with the sign chosen so that w is not negative; DecodeRotations
// rebuilds w from them.
void ReplayFunctions::EncodeRotations(ByteWriter& writer, std::span<const float> timestamps,
                                      std::span<const Quaternion> rotations) {
    auto fixed = ToFixed(rotations);
    EncodeLine(writer, timestamps, fixed);
}

std::vector<Quaternion> ReplayFunctions::DecodeRotations(ByteReader& reader, std::span<const float> timestamps) {
    return FromFixed(DecodeLine(reader, timestamps));
}

void ReplayFunctions::EncodeRotations(ByteWriter& writer, std::span<const Quaternion> rotations) {
    auto fixed = ToFixed(rotations);
    EncodeRange(writer, fixed);
}

std::vector<Quaternion> ReplayFunctions::DecodeRotations(ByteReader& reader, int count) {
    return FromFixed(DecodeRange(reader, CheckedCount(count, "rotations")));
}

// ---------------------------------------------------------------- nine-byte rotation and angular velocity

void ReplayFunctions::EncodeRotAndAngVel(ByteWriter& writer, Quaternion rot, Vector3 angVel, Vector3 minAngVel,
                                         Vector3 maxAngVel) {
    // Packs six 12-bit fields into nine bytes. A rotation component goes from -1..1 to 1..4095
    // with 0 at exactly 2048, so a zero component survives unchanged; 0.5 gives 3071.5, cut to
    // 3071, and reads back as about 0.49976.
    const Vector3 r = QuaternionToFixed(rot);
    const std::uint32_t qx = Field12(r.x * 2047.0f + 2048.0f);
    const std::uint32_t qy = Field12(r.y * 2047.0f + 2048.0f);
    const std::uint32_t qz = Field12(r.z * 2047.0f + 2048.0f);
    // With bounds -10 and 30, a velocity of 0 is 0.25 * 4095 = 1023.75, stored as 1023 and read
    // back as about -0.007. Equal bounds give 0 / 0 for a value on them, which Field12 stores as
    // 0.
    const std::uint32_t ax = Field12((angVel.x - minAngVel.x) / (maxAngVel.x - minAngVel.x) * 4095.0f);
    const std::uint32_t ay = Field12((angVel.y - minAngVel.y) / (maxAngVel.y - minAngVel.y) * 4095.0f);
    const std::uint32_t az = Field12((angVel.z - minAngVel.z) / (maxAngVel.z - minAngVel.z) * 4095.0f);
    // Two fields share each 24-bit word, the first in the low half: qx = 0x800 and qy = 0x801 make
    // 0x801800, written low byte first as 00 18 80 on every machine.
    const std::uint32_t words[3] = {qx | (qy << 12), qz | (ax << 12), ay | (az << 12)};
    std::uint8_t block[9];
    for (int i = 0; i < 3; ++i) {
        block[3 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
        block[3 * i + 1] = static_cast<std::uint8_t>((words[i] >> 8) & 0xFF);
        block[3 * i + 2] = static_cast<std::uint8_t>((words[i] >> 16) & 0xFF);
    }
    writer.WriteBytes(block);
}

namespace detail {

namespace {

// Has one entry for each value a 12-bit field can take, so a masked field is always a valid index.
// It is evaluated at compile time for the two tables below.
template <typename F>
constexpr std::array<float, 4096> FieldTable(F value) {
    std::array<float, 4096> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = value(static_cast<float>(i));
    return table;
}

}  // namespace

// The inverse of the scaling in EncodeRotAndAngVel: 1 gives -1, 2048 gives 0 and 4095 gives 1.
constexpr std::array<float, 4096> kRotationField = FieldTable([](float f) { return (f - 2048.0f) / 2047.0f; });
constexpr std::array<float, 4096> kUnitField = FieldTable([](float f) { return f / 4095.0f; });
}  // namespace detail

// Decodes m blocks from block `first` on into one array per component. Whole groups of four go
// through the vector path and the rest one by one: with m = 10, blocks 8 and 9 are left for the
// second loop. `out` is filled from index 0, whatever `first` is.
void detail::DecodeRotAndAngVelRun(const std::uint8_t* blocks, std::size_t first, std::size_t m, Vector3 minAngVel,
                                   Vector3 span, RotAndAngVelRun& out) {
    constexpr std::size_t kBlock = ReplayFunctions::ROT_AND_ANG_VEL_BYTES;
    const std::uint8_t* const b = blocks + first * kBlock;
    std::size_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= m; k += 4) {
        const RotAndAngVelRows rows = DecodeRotAndAngVel4(b + k * kBlock, minAngVel, span);
        _mm_storeu_ps(out.x + k, rows.x);
        _mm_storeu_ps(out.y + k, rows.y);
        _mm_storeu_ps(out.z + k, rows.z);
        _mm_storeu_ps(out.w + k, rows.w);
        _mm_storeu_ps(out.ax + k, rows.ax);
        _mm_storeu_ps(out.ay + k, rows.ay);
        _mm_storeu_ps(out.az + k, rows.az);
    }
#endif
    for (; k < m; ++k) {
        Quaternion rot;
        Vector3 angVel;
        DecodeRotAndAngVelInSpan(b + k * kBlock, rot, angVel, minAngVel, span);
        out.x[k] = rot.x;
        out.y[k] = rot.y;
        out.z[k] = rot.z;
        out.w[k] = rot.w;
        out.ax[k] = angVel.x;
        out.ay[k] = angVel.y;
        out.az[k] = angVel.z;
    }
}

// Takes the bounds themselves, where the run decoder takes the minimum and the span.
void ReplayFunctions::DecodeRotAndAngVel(ByteReader& reader, Quaternion& rot, Vector3& angVel, Vector3 minAngVel,
                                         Vector3 maxAngVel) {
    detail::DecodeRotAndAngVelAt(reader.ReadBytes(ROT_AND_ANG_VEL_BYTES).data(), rot, angVel, minAngVel, maxAngVel);
}

// ---------------------------------------------------------------- counted lists

void ReplayFunctions::WriteBoolList(const std::vector<bool>& list, ByteWriter& writer) {
    writer.WriteUInt16(CountWord(list.size()));
    for (bool b : list) writer.WriteBool(b);
}

// Checks the list and the bytes that should follow before it reserves or appends, so a damaged
// count throws with the list unchanged. The other counted lists below follow the same order.
void ReplayFunctions::ReadBoolList(ByteReader& reader, std::vector<bool>& list) {
    const std::size_t n = reader.ReadUInt16();
    CheckAppendable(list, n);
    reader.RequireItems(n, 1, "bool list");
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(reader.ReadBool());
}

// Accepts 0 to 255 despite the name; -1 or 256 raises ReplayOverflowError. By then the count and
// the earlier items are already in the writer.
void ReplayFunctions::WriteInt8List(std::span<const int> list, ByteWriter& writer) {
    writer.WriteUInt16(CountWord(list.size()));
    for (int v : list) writer.WriteByte(CheckedByte(v));
}

void ReplayFunctions::ReadInt8List(ByteReader& reader, std::vector<int>& list) {
    const std::size_t n = reader.ReadUInt16();
    CheckAppendable(list, n);
    reader.RequireItems(n, 1, "byte list");
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(reader.ReadByte());
}

void ReplayFunctions::WriteUInt8List(std::span<const int> list, ByteWriter& writer) { WriteInt8List(list, writer); }

void ReplayFunctions::ReadUInt8List(ByteReader& reader, std::vector<int>& list) { ReadInt8List(reader, list); }

void ReplayFunctions::WriteInt16List(std::span<const std::int16_t> list, ByteWriter& writer) {
    writer.WriteUInt16(CountWord(list.size()));
    for (auto v : list) writer.WriteInt16(v);
}

void ReplayFunctions::ReadInt16List(ByteReader& reader, std::vector<std::int16_t>& list) {
    const std::size_t n = reader.ReadUInt16();
    CheckAppendable(list, n);
    reader.RequireItems(n, 2, "i16 list");
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(reader.ReadInt16());
}

void ReplayFunctions::WriteUInt16List(std::span<const std::uint16_t> list, ByteWriter& writer) {
    writer.WriteUInt16(CountWord(list.size()));
    for (auto v : list) writer.WriteUInt16(v);
}

void ReplayFunctions::ReadUInt16List(ByteReader& reader, std::vector<std::uint16_t>& list) {
    const std::size_t n = reader.ReadUInt16();
    CheckAppendable(list, n);
    reader.RequireItems(n, 2, "u16 list");
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(reader.ReadUInt16());
}

void ReplayFunctions::WriteInt32List(std::span<const std::int32_t> list, ByteWriter& writer) {
    writer.WriteUInt16(CountWord(list.size()));
    for (auto v : list) writer.WriteInt32(v);
}

void ReplayFunctions::ReadInt32List(ByteReader& reader, std::vector<std::int32_t>& list) {
    const std::size_t n = reader.ReadUInt16();
    CheckAppendable(list, n);
    reader.RequireItems(n, 4, "i32 list");
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(reader.ReadInt32());
}

void ReplayFunctions::WriteFloatList(std::span<const float> list, ByteWriter& writer) {
    writer.WriteUInt16(CountWord(list.size()));
    for (float v : list) writer.WriteFloat(v);
}

// Appends to a list of any length, with no CheckAppendable, and so reserves for the old and new
// items together.
void ReplayFunctions::ReadFloatList(ByteReader& reader, std::vector<float>& list) {
    const std::size_t n = reader.ReadUInt16();
    reader.RequireItems(n, 4, "float list");
    list.reserve(list.size() + n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(reader.ReadFloat());
}

std::vector<float> ReplayFunctions::ReadFloatArray(ByteReader& reader) {
    std::vector<float> out;
    ReadFloatList(reader, out);
    return out;
}

// Each value goes through WriteFixedPoint, so those outside -1..1 are clamped without an error.
void ReplayFunctions::WriteFixedPointList(std::span<const float> list, ByteWriter& writer) {
    writer.WriteUInt16(CountWord(list.size()));
    for (float v : list) WriteFixedPoint(v, writer);
}

void ReplayFunctions::ReadFixedPointList(ByteReader& reader, std::vector<float>& list) {
    const std::size_t n = reader.ReadUInt16();
    CheckAppendable(list, n);
    reader.RequireItems(n, 2, "fixed-point list");
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(ReadFixedPoint(reader));
}

// ---------------------------------------------------------------- nibbles and booleans

void ReplayFunctions::Write2Nibbles(int value1, int value2, ByteWriter& writer) {
    // The first value takes the low half: 3 and 10 make 0xA3. Each is clamped to 0..15 first, so
    // neither can spill into the other's bits.
    writer.WriteByte(static_cast<std::uint8_t>(Nibble(value1) | (Nibble(value2) << 4)));
}

void ReplayFunctions::Read2Nibbles(ByteReader& reader, int& value1, int& value2) {
    std::uint8_t b = reader.ReadByte();
    value1 = b & 15;
    value2 = b >> 4;
}

// Puts a 32-bit count before the packed nibbles; the overload with a count parameter writes the
// nibbles alone, and its reader has to know how many there are.
void ReplayFunctions::WriteNibbleArray(std::span<const std::uint8_t> nibbles, ByteWriter& writer) {
    if (nibbles.size() > static_cast<std::size_t>(INT32_MAX)) throw ReplayOverflowError("nibble array too long");
    writer.WriteInt32(static_cast<std::int32_t>(nibbles.size()));
    WriteNibbleArray(nibbles, static_cast<int>(nibbles.size()), writer);
}

std::vector<std::uint8_t> ReplayFunctions::ReadNibbleArray(ByteReader& reader) {
    return ReadNibbleArray(reader, reader.ReadInt32());
}

// Packs the whole span, whatever count is passed. Five nibbles take three bytes, the high half of
// the last being 0.
void ReplayFunctions::WriteNibbleArray(std::span<const std::uint8_t> nibbles, int /*c*/, ByteWriter& writer) {
    for (std::size_t i = 0; i < nibbles.size(); i += 2) {
        int hi = i + 1 < nibbles.size() ? nibbles[i + 1] : 0;
        writer.WriteByte(static_cast<std::uint8_t>(Nibble(nibbles[i]) | (Nibble(hi) << 4)));
    }
}

std::vector<std::uint8_t> ReplayFunctions::ReadNibbleArray(ByteReader& reader, int c) {
    const std::size_t n = CheckedCount(c, "nibble array");
    // Rounds up without computing n + 1, and runs before the allocation so that a damaged count
    // cannot ask for a huge vector.
    reader.Require(n / 2 + n % 2, "nibble array");
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; i += 2) {
        std::uint8_t b = reader.ReadByte();
        out[i] = b & 15;
        if (i + 1 < n) out[i + 1] = b >> 4;
    }
    return out;
}

// Reads n / 2 bytes, rounded down, where ReadNibbleArray rounds up. For a count of 5 it takes two
// bytes and leaves the fifth nibble 0.
std::vector<std::uint8_t> ReplayFunctions::ReadNibbleArray_legacy(ByteReader& reader) {
    const std::size_t n = CheckedCount(reader.ReadInt32(), "nibble array");
    reader.Require(n / 2, "nibble array");
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        std::uint8_t b = reader.ReadByte();
        out[i] = b & 15;
        out[i + 1] = b >> 4;
    }
    return out;
}

void ReplayFunctions::WriteBooleanArray(const std::vector<bool>& bools, ByteWriter& writer) {
    if (bools.size() > static_cast<std::size_t>(INT32_MAX)) throw ReplayOverflowError("boolean array too long");
    writer.WriteInt32(static_cast<std::int32_t>(bools.size()));
    WriteBooleanArray(bools, static_cast<int>(bools.size()), writer);
}

std::vector<bool> ReplayFunctions::ReadBooleanArray(ByteReader& reader) {
    return ReadBooleanArray(reader, reader.ReadInt32());
}

// Packs eight booleans to a byte, lowest bit first, so number 10 is bit 2 of byte 1. The block is
// always n / 8 + 1 bytes: 8 booleans take two and none take one, and ReadBooleanArray expects
// exactly that. If `bools` is shorter than `count`, the missing ones are written as false.
void ReplayFunctions::WriteBooleanArray(const std::vector<bool>& bools, int count, ByteWriter& writer) {
    const std::size_t n = CheckedCount(count, "boolean array");
    std::vector<std::uint8_t> block(n / 8 + 1, 0);
    for (std::size_t i = 0; i < n && i < bools.size(); ++i) {
        if (bools[i]) block[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    writer.WriteBytes(block);
}

std::vector<bool> ReplayFunctions::ReadBooleanArray(ByteReader& reader, int count) {
    const std::size_t n = CheckedCount(count, "boolean array");
    // Takes the bytes before sizing `out`, and has to use the writer's n / 8 + 1 or every later
    // field would be read from the wrong place.
    auto block = reader.ReadBytes(n / 8 + 1);
    std::vector<bool> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = (block[i / 8] >> (i % 8)) & 1;
    return out;
}

// ---------------------------------------------------------------- blends

Vector3 ReplayFunctions::Interpolate(Vector3 position0, Vector3, Vector3 position1, Vector3, float t, float) {
    // A straight blend by t; the velocities and the last argument have no influence on the result.
    return Lerp(position0, position1, t);
}

Vector3 ReplayFunctions::ParabolicInterpolate(Vector3 position0, Vector3, Vector3 position1, Vector3, float t,
                                              float) {
    return Lerp(position0, position1, t);
}

Quaternion ReplayFunctions::Interpolate(Quaternion rotation0, Vector3, Quaternion rotation1, Vector3, float t,
                                        float) {
    return Nlerp(rotation0, rotation1, t);
}

}  // namespace replay
