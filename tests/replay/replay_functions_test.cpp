// Value encodings: golden layouts, round trips within their error, saturation and bounds.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

#include "replay/replay_error.h"
#include "replay/replay_functions.h"
#include "replay_test_support.h"

namespace replay {
namespace {

using testing::ExpectNear;
using RF = ReplayFunctions;

// Pins down the byte formats of ReplayFunctions from three sides: exact bytes for small inputs
// worked out by hand, round trips whose tolerance is the size of one stored step, and input that
// must saturate or raise. Most tests encode into a ByteWriter, look at its bytes through small
// helpers, then decode through a ByteReader in the order of writing. Where decoding has a fast
// path, its output is compared bit for bit with the plain formula written out in the test.
// Changing a scale, a rounding or a field order therefore fails here before stored replays become
// unreadable.
std::vector<std::uint16_t> Words(const std::vector<std::uint8_t>& b, std::size_t offset, std::size_t count) {
    std::vector<std::uint16_t> w;
    for (std::size_t i = 0; i < count; ++i) w.push_back(static_cast<std::uint16_t>(b[offset + 2 * i] | (b[offset + 2 * i + 1] << 8)));
    return w;
}

// Goes through ByteReader so that the float is put together in the same byte order as in the
// decoders.
float FloatAt(const std::vector<std::uint8_t>& b, std::size_t offset) {
    ByteReader r(std::span<const std::uint8_t>(b).subspan(offset, 4));
    return r.ReadFloat();
}

// A stamp is stored as its offset from a straight line between the first and last stamp. The line
// gives 0.125 for the middle one, so the offsets are 0, -0.025 and 0, with minimum -0.025 and
// range 0.025. The header holds the first stamp plus the minimum, the span 0.25 and the range; the
// words scale each offset to 0..65535. Decoding the middle stamp gives -0.025 + 0.125 + 0 = 0.1.
TEST(ReplayTimestamps, ThreeStampsEncodeToTheGoldenWordsAndDecodeBack) {
    ByteWriter w;
    const std::vector<float> t{0.0f, 0.1f, 0.25f};
    RF::EncodeTimestamps(w, t);
    const auto& b = w.bytes();
    ASSERT_EQ(b.size(), 12u + 6u);
    EXPECT_NEAR(FloatAt(b, 0), -0.025f, 1e-7f);
    EXPECT_FLOAT_EQ(FloatAt(b, 4), 0.25f);
    EXPECT_NEAR(FloatAt(b, 8), 0.025f, 1e-7f);
    EXPECT_EQ(Words(b, 12, 3), (std::vector<std::uint16_t>{65535, 0, 65535}));
    ByteReader r(b);
    auto d = RF::DecodeTimestamps(r, 3);
    ASSERT_EQ(d.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], t[i], 1e-6f);
    EXPECT_EQ(r.remaining(), 0u);
}

// Two stamps lie on their own line, so the range is 0. The words must come out as 0 although
// scaling by an empty range would divide by zero.
TEST(ReplayTimestamps, EvenStampsHaveZeroRangeAndDecodeExactly) {
    ByteWriter w;
    RF::EncodeTimestamps(w, std::vector<float>{1.0f, 1.1f});
    EXPECT_EQ(Words(w.bytes(), 12, 2), (std::vector<std::uint16_t>{0, 0}));
    EXPECT_EQ(FloatAt(w.bytes(), 8), 0.0f);
    ByteReader r(w.bytes());
    auto d = RF::DecodeTimestamps(r, 2);
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    EXPECT_FLOAT_EQ(d[1], 1.1f);
}

TEST(ReplayTimestamps, IrregularSeriesRoundTripsWithinRangeOver65535) {
    std::vector<float> t;
    float x = 0;
    for (int i = 0; i < 500; ++i) {
        t.push_back(x);
        // Steps vary between 0.1 and 0.544 s, so the stamps stray from the line and the range is
        // well above zero.
        x += 0.1f + 0.037f * static_cast<float>((i * 7919) % 13);
    }
    ByteWriter w;
    RF::EncodeTimestamps(w, t);
    const float range = FloatAt(w.bytes(), 8);
    ByteReader r(w.bytes());
    auto d = RF::DecodeTimestamps(r, static_cast<int>(t.size()));
    // One step of a stored word is range / 65535; the added 1e-4 covers float rounding in the line
    // itself.
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(d[i], t[i], range / 65535.0f + 1e-4f) << i;
}

// A single stamp has no line to measure from and is written as a bare float without a header. The
// size of 4 also shows that the failed call before it wrote nothing.
TEST(ReplayTimestamps, EmptySeriesFailsAndSingleIsOneFloat) {
    ByteWriter w;
    EXPECT_THROW(RF::EncodeTimestamps(w, std::vector<float>{}), ReplayError);
    RF::EncodeTimestamps(w, std::vector<float>{3.5f});
    ASSERT_EQ(w.size(), 4u);
    ByteReader r(w.bytes());
    EXPECT_EQ(RF::DecodeTimestamps(r, 1), std::vector<float>{3.5f});
}

// Two stamps take 16 bytes, whereas 30000 would need 60012. The count has to be compared with the
// remaining bytes before it sizes a vector, and a negative count must not turn into a huge
// unsigned one.
TEST(ReplayTimestamps, CountsBeyondTheDataFailBeforeAllocating) {
    ByteWriter w;
    RF::EncodeTimestamps(w, std::vector<float>{0.0f, 1.0f});
    ByteReader r(w.bytes());
    EXPECT_THROW(RF::DecodeTimestamps(r, 30000), ReplayError);
    ByteReader r2(w.bytes());
    EXPECT_THROW(RF::DecodeTimestamps(r2, -1), ReplayError);
}

// Positions are offsets from the line between the first and last point, placed by time. At 0.1 of
// 0.2 s the line is at (1, 1, 0) while the point is (1, 2, 0), so only y has an offset, 1, and
// only the fifth word is 65535. The header is three vectors (start, end, range) in 36 bytes,
// followed by 6 bytes per point.
TEST(ReplayPositions, LineRelativeGoldenAndExactRoundTrip) {
    const std::vector<float> t{0.0f, 0.1f, 0.2f};
    const std::vector<Vector3> p{{0, 0, 0}, {1, 2, 0}, {2, 2, 0}};
    ByteWriter w;
    RF::EncodePositions(w, t, p);
    const auto& b = w.bytes();
    ASSERT_EQ(b.size(), 36u + 18u);
    ExpectNear(Vector3{FloatAt(b, 0), FloatAt(b, 4), FloatAt(b, 8)}, {0, 0, 0}, 0);
    ExpectNear(Vector3{FloatAt(b, 12), FloatAt(b, 16), FloatAt(b, 20)}, {2, 2, 0}, 0);
    ExpectNear(Vector3{FloatAt(b, 24), FloatAt(b, 28), FloatAt(b, 32)}, {0, 1, 0}, 0);
    EXPECT_EQ(Words(b, 36, 9), (std::vector<std::uint16_t>{0, 0, 0, 0, 65535, 0, 0, 0, 0}));
    ByteReader r(b);
    auto d = RF::DecodePositions(r, t);
    ASSERT_EQ(d.size(), 3u);
    for (int i = 0; i < 3; ++i) ExpectNear(d[i], p[i], 0);
}

// The error bound is taken per axis, because each axis has its own range: x and z swing around the
// line while y follows it closely.
TEST(ReplayPositions, NoisyPathRoundTripsWithinRangeOver65535AndFewStampsFail) {
    std::vector<float> t;
    std::vector<Vector3> p;
    for (int i = 0; i < 200; ++i) {
        t.push_back(0.1f * i);
        p.push_back({std::sin(i * 0.3f) * 5, 0.5f * i, std::cos(i * 0.11f) * 2});
    }
    ByteWriter w;
    RF::EncodePositions(w, t, p);
    const auto& b = w.bytes();
    Vector3 range{FloatAt(b, 24), FloatAt(b, 28), FloatAt(b, 32)};
    ByteReader r(b);
    auto d = RF::DecodePositions(r, t);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(d[i].x, p[i].x, range.x / 65535 + 1e-4f);
        EXPECT_NEAR(d[i].y, p[i].y, range.y / 65535 + 1e-4f);
        EXPECT_NEAR(d[i].z, p[i].z, range.z / 65535 + 1e-4f);
    }
    ByteWriter w2;
    // Each point needs its own stamp to find its place on the line, so 10 stamps for 200 points
    // must fail.
    EXPECT_THROW(RF::EncodePositions(w2, std::span<const float>(t).first(10), p), ReplayError);
    EXPECT_THROW(RF::EncodePositions(w2, t, std::vector<Vector3>{}), ReplayError);
}

// Decoding in runs gives every value bit for bit as the line formula does, across run
// boundaries, for stamps that clamp and for a line without length (all stamps equal: NaN).
TEST(ReplayPositions, DecodedValuesAreThoseOfTheLineFormulaBitForBit) {
    // Lengths of 63, 64 and 65 catch an off-by-one in code that works in blocks of 64, and 200 is
    // not a multiple of it. With n = 1 the first and last stamps are the same, so that case has a
    // line without length even when `flat` is false.
    for (const std::size_t n : {1u, 63u, 64u, 65u, 200u}) {
        for (const bool flat : {false, true}) {
            std::vector<float> t;
            for (std::size_t i = 0; i < n; ++i) t.push_back(flat ? 2.5f : 0.1f * static_cast<float>(i) - 0.05f);
            // The guard also keeps the write inside the vector when n is 1.
            if (!flat && n > 2) t[1] = -1.0f;  // before the first stamp: clamps to the start
            // The block is written by hand in the order start, end, range, words, so the decoder
            // is tested without relying on the encoder.
            ByteWriter w;
            const Vector3 start{1.5f, -2.25f, 100.0f}, end{-3.0f, 7.0f, 100.5f}, range{0.3f, 12.0f, 1e-3f};
            for (const Vector3& v : {start, end, range}) {
                w.WriteFloat(v.x);
                w.WriteFloat(v.y);
                w.WriteFloat(v.z);
            }
            std::vector<std::uint16_t> words;
            // The odd multiplier makes the words differ from each other for these lengths: 17,
            // 40520 and so on. A decoder that mixes up points or axes cannot match by accident.
            for (std::size_t i = 0; i < 3 * n; ++i) words.push_back(static_cast<std::uint16_t>((i * 40503u + 17u) & 0xFFFF));
            for (std::uint16_t word : words) w.WriteUInt16(word);
            ByteReader r(w.bytes());
            const auto d = RF::DecodePositions(r, t);
            ASSERT_EQ(d.size(), n);
            for (std::size_t i = 0; i < n; ++i) {
                // Equal stamps give 0 / 0, which is NaN. It is kept rather than clamped, since the
                // expected positions are then NaN as well.
                float u = (t[i] - t[0]) / (t[n - 1] - t[0]);
                if (!std::isnan(u)) u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
                // The grouping is part of the expectation: range times word first, then the
                // division. Dividing first could change the last bit.
                const float expected[3] = {
                    start.x + (end.x - start.x) * u + range.x * static_cast<float>(words[3 * i]) / 65535.0f,
                    start.y + (end.y - start.y) * u + range.y * static_cast<float>(words[3 * i + 1]) / 65535.0f,
                    start.z + (end.z - start.z) * u + range.z * static_cast<float>(words[3 * i + 2]) / 65535.0f};
                const float got[3] = {d[i].x, d[i].y, d[i].z};
                for (int c = 0; c < 3; ++c) {
                    // Comparing the bits makes a NaN equal to the same NaN, which a float
                    // comparison would reject, and tells +0 from -0.
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(got[c]), std::bit_cast<std::uint32_t>(expected[c]))
                        << "n " << n << " flat " << flat << " value " << i << " component " << c;
                }
            }
        }
    }
}

// Velocities are scaled between the minimum and maximum of each axis, without a line. The header
// holds both vectors; here the first velocity is the minimum and gives zeros, the second is the
// maximum and gives 65535, and z, which has no extent, stays 0.
TEST(ReplayVelocities, RangeGoldenAndEmptySeries) {
    ByteWriter w;
    RF::EncodeVelocities(w, std::vector<Vector3>{{1, -1, 0}, {3, 1, 0}});
    const auto& b = w.bytes();
    ExpectNear(Vector3{FloatAt(b, 0), FloatAt(b, 4), FloatAt(b, 8)}, {1, -1, 0}, 0);
    ExpectNear(Vector3{FloatAt(b, 12), FloatAt(b, 16), FloatAt(b, 20)}, {3, 1, 0}, 0);
    EXPECT_EQ(Words(b, 24, 6), (std::vector<std::uint16_t>{0, 0, 0, 65535, 65535, 0}));
    ByteReader r(b);
    auto d = RF::DecodeVelocities(r, 2);
    ExpectNear(d[0], {1, -1, 0}, 0);
    ExpectNear(d[1], {3, 1, 0}, 1e-6f);

    // Unlike stamps and positions, an empty series is written and not refused. Its header shows
    // the untouched starting bounds, a minimum above the maximum, and no words follow.
    ByteWriter empty;
    RF::EncodeVelocities(empty, std::vector<Vector3>{});
    ASSERT_EQ(empty.size(), 24u);
    EXPECT_EQ(FloatAt(empty.bytes(), 0), FLT_MAX);
    EXPECT_EQ(FloatAt(empty.bytes(), 12), -FLT_MAX);
}

// Six 12-bit fields fill 9 bytes, two fields to every 3 bytes with the first in the low bits. A
// rotation component of 0 is stored as 2048, or 0x800, so x and y make 0x800800, written low byte
// first as 00 08 80. An angular velocity at its minimum is stored as 0.
TEST(ReplayRotAndAngVel, IdentityAtMinimumPacksToTheGoldenBytes) {
    ByteWriter w;
    RF::EncodeRotAndAngVel(w, Quaternion{0, 0, 0, 1}, {-2, 0, 1}, {-2, 0, 1}, {2, 4, 3});
    EXPECT_EQ(w.bytes(), (std::vector<std::uint8_t>{0x00, 0x08, 0x80, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00}));
    ByteReader r(w.bytes());
    Quaternion q;
    Vector3 av;
    RF::DecodeRotAndAngVel(r, q, av, {-2, 0, 1}, {2, 4, 3});
    ExpectNear(q, {0, 0, 0, 1}, 0);
    ExpectNear(av, {-2, 0, 1}, 0);
}

// q and -q are the same rotation. W is not stored but rebuilt as a non-negative root, so the
// encoder must flip the signs of x, y and z when w is negative, or the decoded rotation would be a
// different one.
TEST(ReplayRotAndAngVel, RoundTripWithinFieldStepAndNegativeWFlips) {
    const Quaternion q = Quaternion::Euler(30, 200, -40);  // w < 0 for this rotation or its twin
    const Quaternion neg{-q.x, -q.y, -q.z, -q.w};
    const Vector3 lo{-5, -5, -5}, hi{5, 5, 5};
    for (const Quaternion& in : {q, neg}) {
        ByteWriter w;
        RF::EncodeRotAndAngVel(w, in, {1, -2, 4.9f}, lo, hi);
        ByteReader r(w.bytes());
        Quaternion out;
        Vector3 av;
        RF::DecodeRotAndAngVel(r, out, av, lo, hi);
        const Quaternion pos = in.w < 0 ? Quaternion{-in.x, -in.y, -in.z, -in.w} : in;
        EXPECT_GE(out.w, 0);
        // The extra 0.02 is for w: a square root near 0 enlarges the small errors of x, y and z.
        ExpectNear(out, pos, 2.0f / 2047 + 0.02f);
        ExpectNear(av, {1, -2, 4.9f}, 10.0f / 4095 + 1e-5f);
    }
}

TEST(ReplayRotAndAngVel, OutOfRangeValuesSaturateInsteadOfSpillingIntoNeighbours) {
    ByteWriter w;
    // An angular velocity beyond the stored maximum and a NaN: the 12-bit fields stay in range.
    RF::EncodeRotAndAngVel(w, Quaternion{0, 0, 0, 1}, {100, std::nanf(""), -100}, {0, 0, 0}, {1, 1, 1});
    ByteReader r(w.bytes());
    Quaternion q;
    Vector3 av;
    RF::DecodeRotAndAngVel(r, q, av, {0, 0, 0}, {1, 1, 1});
    ExpectNear(q, {0, 0, 0, 1}, 0);  // the rotation fields are untouched
    // 100 saturates to field value 4095 and reads back as the maximum, while NaN and -100 both
    // become 0 and read back as the minimum.
    ExpectNear(av, {1, 0, 0}, 0);
}

TEST(ReplayRotAndAngVel, EveryFieldDecodesAsTheFormulaSays) {
    // Each 12-bit value once in every field; the one-block and the bulk readers give the formula's
    // floats to the bit.
    const Vector3 lo{-3, 0.5f, -1e-3f}, hi{7, 2, 1e3f};
    ByteWriter w;
    // Multiplying by an odd number modulo 4096 is a one-to-one mapping, so as f runs from 0 to
    // 4095 every field takes each value once. The multiplier and offset differ per field, so
    // swapped fields are noticed: for f = 1, field 0 is 1 and field 1 is 980.
    const auto field = [](std::uint32_t f, int k) { return (f * (2 * k + 1) + 977 * k) & 4095; };
    for (std::uint32_t f = 0; f < 4096; ++f) {
        const std::uint32_t words[3] = {field(f, 0) | (field(f, 1) << 12), field(f, 2) | (field(f, 3) << 12),
                                        field(f, 4) | (field(f, 5) << 12)};
        for (std::uint32_t word : words) {
            // Each pair of fields is written as 3 bytes, lowest first, which gives 9 bytes per
            // block.
            for (int b = 0; b < 3; ++b) w.WriteByte(static_cast<std::uint8_t>(word >> (8 * b)));
        }
    }
    // The stored middle, 2048, decodes to exactly 0 and 4095 to exactly 1. Many of these made-up
    // triples are longer than 1, which leaves a negative value under the root; w is then 0 and not
    // NaN.
    const auto expect = [&](std::uint32_t f, Quaternion q, Vector3 av) {
        const float x = (static_cast<float>(field(f, 0)) - 2048.0f) / 2047.0f;
        const float y = (static_cast<float>(field(f, 1)) - 2048.0f) / 2047.0f;
        const float z = (static_cast<float>(field(f, 2)) - 2048.0f) / 2047.0f;
        const float ww = 1.0f - x * x - y * y - z * z;
        const Quaternion wantQ{x, y, z, ww < 0.0f ? 0.0f : std::sqrt(ww)};
        const Vector3 wantAv{lo.x + (hi.x - lo.x) * (static_cast<float>(field(f, 3)) / 4095.0f),
                             lo.y + (hi.y - lo.y) * (static_cast<float>(field(f, 4)) / 4095.0f),
                             lo.z + (hi.z - lo.z) * (static_cast<float>(field(f, 5)) / 4095.0f)};
        // A failed ASSERT here leaves only the lambda, so the calling loop goes on and reports
        // further blocks by their number.
        ASSERT_TRUE(q.x == wantQ.x && q.y == wantQ.y && q.z == wantQ.z && q.w == wantQ.w) << f;
        ASSERT_TRUE(av.x == wantAv.x && av.y == wantAv.y && av.z == wantAv.z) << f;
    };
    ByteReader one(w.bytes());
    for (std::uint32_t f = 0; f < 4096; ++f) {
        Quaternion q;
        Vector3 av;
        RF::DecodeRotAndAngVel(one, q, av, lo, hi);
        expect(f, q, av);
    }
    ByteReader bulk(w.bytes());
    std::size_t seen = 0;
    RF::DecodeRotAndAngVels(bulk, 4096, lo, hi, [&](std::size_t i, Quaternion q, Vector3 av) {
        expect(static_cast<std::uint32_t>(i), q, av);
        ++seen;
    });
    EXPECT_EQ(seen, 4096u);
    EXPECT_EQ(bulk.remaining(), 0u);
    // The run decoder the streams read with: full runs, then a partial last one.
    const Vector3 span = detail::AngVelSpan(lo, hi);
    detail::RotAndAngVelRun run;
    for (std::size_t first = 0; first < 4096; first += detail::kDecodeRun) {
        // Leaving out 37 blocks makes 4059, an odd total, so the last run is shorter for any even
        // run length.
        const std::size_t m = first + detail::kDecodeRun <= 4096 - 37 ? detail::kDecodeRun : 4096 - 37 - first;
        detail::DecodeRotAndAngVelRun(w.bytes().data(), first, m, lo, span, run);
        for (std::size_t k = 0; k < m; ++k) {
            expect(static_cast<std::uint32_t>(first + k), run.rotation(k), run.angularVelocity(k));
        }
        // Stops after the short run. Another round could start beyond 4059, where the unsigned
        // subtraction above would wrap to a huge length.
        if (m < detail::kDecodeRun) break;
    }
    // The bulk reader checks the whole run before decoding any of it.
    ByteReader cut(std::span<const std::uint8_t>(w.bytes()).first(20));
    EXPECT_THROW(RF::DecodeRotAndAngVels(cut, 3, lo, hi, [&](std::size_t, Quaternion, Vector3) { ++seen; }),
                 ReplayError);
    EXPECT_EQ(seen, 4096u);
    EXPECT_EQ(cut.position(), 0u);
}

// The flags are not stored in the data, so reads must pass the same ones in the same order as the
// writes. The form with the last flag set returns the twin with non-negative w, the plain form
// returns q exactly, and the first flag's form is exact here because 0.5 is a whole number of its
// steps.
TEST(ReplayQuaternion, CompressedFormsRebuildW) {
    const Quaternion q = Quaternion::Euler(10, 250, 5);
    ByteWriter w;
    RF::WriteQuaternion(q, w, false, true);
    RF::WriteQuaternion(q, w, false, false);
    RF::WriteQuaternion(Quaternion{0.5f, -0.5f, 0.5f, -0.5f}, w, true, false);
    ByteReader r(w.bytes());
    const Quaternion pos = q.w < 0 ? Quaternion{-q.x, -q.y, -q.z, -q.w} : q;
    ExpectNear(RF::ReadQuaternion(r, false, true), pos, 1e-6f);
    ExpectNear(RF::ReadQuaternion(r, false, false), q, 0);
    ExpectNear(RF::ReadQuaternion(r, true, false), {0.5f, -0.5f, 0.5f, -0.5f}, 0);
    // An over-long vector rebuilds w as 0.
    EXPECT_EQ(RF::FixedToQuaternion({1, 1, 0}).w, 0.0f);
}

// The unsigned form scales by 65536 and the signed one by 32768, so 0.5 gives 32768 and -0.5 gives
// -16384. In both, 1.0 lands one past the largest word and has to saturate, or it would wrap to 0
// or to the most negative value. NaN becomes 0.
TEST(ReplayFixedPoint, GoldenWordsAndSaturation) {
    struct Case {
        float in;
        bool isSigned;
        int word;
    } cases[] = {
        {0.5f, false, 32768}, {0.25f, false, 16384}, {1.0f, false, 65535}, {2.5f, false, 65535},
        {-0.3f, false, 0},    {NAN, false, 0},       {-0.5f, true, -16384}, {1.0f, true, 32767},
        {-1.0f, true, -32768}, {-7.0f, true, -32768}, {NAN, true, 0},
    };
    for (const auto& c : cases) {
        ByteWriter w;
        if (c.isSigned) RF::WriteFixedPoint(c.in, w);
        else RF::WriteUnsignedFixedPoint(c.in, w);
        ByteReader r(w.bytes());
        const int word = c.isSigned ? r.ReadInt16() : r.ReadUInt16();
        EXPECT_EQ(word, c.word) << c.in << (c.isSigned ? " signed" : " unsigned");
    }
    EXPECT_EQ(SaturateToInt(1e30, INT32_MIN, INT32_MAX), INT32_MAX);
    EXPECT_EQ(SaturateToInt(-1e30, INT32_MIN, INT32_MAX), INT32_MIN);
    // Truncation goes toward zero; rounding down would give -3.
    EXPECT_EQ(SaturateToInt(-2.9, -100, 100), -2);
}

TEST(ReplayFixedPoint, SaturationMatchesTruncatingFirst) {
    // Truncate toward zero, then clamp: the definition, against the bounds the encodings use.
    const auto reference = [](double v, std::int32_t lo, std::int32_t hi) {
        // NaN gives 0 even for bounds such as -100..-5 that do not contain it, so callers must not
        // expect the result to lie within the bounds in that case.
        if (std::isnan(v)) return 0;
        const double t = std::trunc(v);
        // The cast comes last, once the value is known to fit, because converting an out-of-range
        // double to an integer is undefined.
        return t <= lo ? lo : (t >= hi ? hi : static_cast<std::int32_t>(t));
    };
    // The values sit just inside, on and just outside the bounds used below, where clamping before
    // truncating could differ: 4094.6 must give 4094 and -32768.9 must give -32768.
    const double values[] = {0.0, -0.0, 0.4, 0.999, 1.0, -0.7, -1.0, -1.3, 4094.6, 4095.0, 4095.2, 65534.99,
                             65535.0, 65535.5, -32767.5, -32768.0, -32768.9, 32766.9, 32767.0, 1e300, -1e300,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 5e-324};
    const std::pair<std::int32_t, std::int32_t> bounds[] = {
        {0, 65535}, {0, 4095}, {0, 15}, {-32768, 32767}, {-100, -5}, {INT32_MIN, INT32_MAX}};
    for (auto [lo, hi] : bounds) {
        for (double v : values) {
            EXPECT_EQ(SaturateToInt(v, lo, hi), reference(v, lo, hi)) << v << " in " << lo << ".." << hi;
        }
    }
}

// The result depends on the order of comparison for equal zeros and NaN, so a replacement by
// another min or max could change stored bounds. The zeros are checked by sign bit, since +0 and
// -0 compare equal.
TEST(ReplayVector3, MinMaxKeepsTheFirstOfEqualValuesAndSkipsNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vector3 lo{0.0f, nan, 1.0f}, hi{-0.0f, nan, 1.0f};
    RF::MinMax(lo, hi, {-0.0f, 2.0f, nan});
    EXPECT_FALSE(std::signbit(lo.x));  // +0 stays ahead of -0 ...
    EXPECT_TRUE(std::signbit(hi.x));   // ... and -0 ahead of +0
    EXPECT_EQ(lo.y, 2.0f);             // a NaN bound takes the value
    EXPECT_EQ(hi.y, 2.0f);
    EXPECT_EQ(lo.z, 1.0f);  // a NaN value changes nothing
    EXPECT_EQ(hi.z, 1.0f);
    RF::MinMax(lo, hi, {-3.0f, 5.0f, 0.5f});
    EXPECT_EQ(lo, (Vector3{-3.0f, 2.0f, 0.5f}));
    EXPECT_EQ(hi, (Vector3{-0.0f, 5.0f, 1.0f}));
}

// This form scales by 65536, so the maximum would become 65536 and wrap to 0. Saturated to 65535
// it reads back as about 9.99985, which is within one step of 10.
TEST(ReplayVector3, MinMaxFormRoundTripsAndSaturatesAtTheMaximum) {
    ByteWriter w;
    RF::WriteVector3({0, 5, 10}, {0, 0, 0}, {10, 10, 10}, w);
    ByteReader r(w.bytes());
    auto v = RF::ReadVector3(r, {0, 0, 0}, {10, 10, 10});
    ExpectNear(v, {0, 5, 10}, 10.0f / 65536 + 1e-5f);  // the maximum reads back just below, not as 0
}

// The lists share one buffer and carry only their counts, not their types, so they must be read in
// the order in which they were written.
TEST(ReplayLists, RoundTripsOverflowAndAppendRules) {
    ByteWriter w;
    RF::WriteBoolList({true, false, true}, w);
    RF::WriteInt8List(std::vector<int>{0, 200, 255}, w);
    RF::WriteInt16List(std::vector<std::int16_t>{-5, 7}, w);
    RF::WriteUInt16List(std::vector<std::uint16_t>{65535}, w);
    RF::WriteInt32List(std::vector<std::int32_t>{-70000}, w);
    RF::WriteFloatList(std::vector<float>{1.5f}, w);
    RF::WriteFixedPointList(std::vector<float>{-0.5f, 0.25f}, w);
    ByteReader r(w.bytes());
    std::vector<bool> bl;
    RF::ReadBoolList(r, bl);
    EXPECT_EQ(bl, (std::vector<bool>{true, false, true}));
    std::vector<int> b8;
    RF::ReadInt8List(r, b8);
    EXPECT_EQ(b8, (std::vector<int>{0, 200, 255}));
    std::vector<std::int16_t> i16;
    RF::ReadInt16List(r, i16);
    EXPECT_EQ(i16, (std::vector<std::int16_t>{-5, 7}));
    std::vector<std::uint16_t> u16;
    RF::ReadUInt16List(r, u16);
    EXPECT_EQ(u16, std::vector<std::uint16_t>{65535});
    std::vector<std::int32_t> i32;
    RF::ReadInt32List(r, i32);
    EXPECT_EQ(i32, std::vector<std::int32_t>{-70000});
    std::vector<float> f{9.0f};
    RF::ReadFloatList(r, f);  // appends
    EXPECT_EQ(f, (std::vector<float>{9.0f, 1.5f}));
    std::vector<float> fp;
    RF::ReadFixedPointList(r, fp);
    EXPECT_EQ(fp, (std::vector<float>{-0.5f, 0.25f}));
    EXPECT_EQ(r.remaining(), 0u);

    ByteWriter bad;
    // The 8-bit list takes ints but stores only 0 to 255; a value outside raises instead of losing
    // its upper bits.
    EXPECT_THROW(RF::WriteInt8List(std::vector<int>{1, 256}, bad), ReplayOverflowError);
    EXPECT_THROW(RF::WriteInt8List(std::vector<int>{-1}, bad), ReplayOverflowError);
    // 65536 items are one more than a 16-bit count can hold.
    EXPECT_THROW(RF::WriteFloatList(std::vector<float>(65536), bad), ReplayOverflowError);

    ByteWriter two;
    RF::WriteInt16List(std::vector<std::int16_t>{1, 2}, two);
    ByteReader r2(two.bytes());
    // Appending is refused when the target already holds more items than the data announces: 3
    // against 2 here, while 1 against 1 was accepted for the float list above.
    std::vector<std::int16_t> full{1, 2, 3};
    EXPECT_THROW(RF::ReadInt16List(r2, full), ReplayError);

    // A count that claims more items than the data holds fails before anything is allocated.
    std::vector<std::uint8_t> lying{0xFF, 0xFF, 1, 2};
    ByteReader r3(lying);
    std::vector<std::int32_t> out;
    EXPECT_THROW(RF::ReadInt32List(r3, out), ReplayError);
    EXPECT_TRUE(out.empty());
}

// The first value of each pair goes into the low half of the byte, so {1, 2, 3} becomes 0x21 and
// 0x03 after a 4-byte count.
TEST(ReplayNibbles, PackingLegacyAndSaturation) {
    ByteWriter w;
    RF::WriteNibbleArray(std::vector<std::uint8_t>{1, 2, 3}, w);
    ASSERT_EQ(w.size(), 4u + 2u);
    EXPECT_EQ(w.bytes()[4], 0x21);
    EXPECT_EQ(w.bytes()[5], 0x03);
    ByteReader r(w.bytes());
    EXPECT_EQ(RF::ReadNibbleArray(r), (std::vector<std::uint8_t>{1, 2, 3}));
    ByteReader legacy(w.bytes());
    // 3 / 2 rounds down to one byte, so the odd last value is never read and comes back as 0.
    EXPECT_EQ(RF::ReadNibbleArray_legacy(legacy), (std::vector<std::uint8_t>{1, 2, 0}));
    EXPECT_EQ(legacy.remaining(), 1u);  // reads count / 2 bytes only

    ByteWriter sat;
    // 17 does not fit in 4 bits and becomes 15; keeping only its low bits would give 1, and adding
    // it unmasked would disturb the other half of the byte.
    RF::Write2Nibbles(17, 3, sat);
    RF::WriteNibbleArray(std::vector<std::uint8_t>{200, 1}, 2, sat);
    ByteReader rs(sat.bytes());
    int a = 0, b = 0;
    RF::Read2Nibbles(rs, a, b);
    EXPECT_EQ(a, 15);
    EXPECT_EQ(b, 3);  // the neighbour is not overwritten
    EXPECT_EQ(RF::ReadNibbleArray(rs, 2), (std::vector<std::uint8_t>{15, 1}));

    // These bytes are the largest positive 32-bit count, with no data behind it; the second set
    // reads as -1.
    std::vector<std::uint8_t> huge{0xFF, 0xFF, 0xFF, 0x7F};
    ByteReader rh(huge);
    EXPECT_THROW(RF::ReadNibbleArray(rh), ReplayError);
    std::vector<std::uint8_t> negative{0xFF, 0xFF, 0xFF, 0xFF};
    ByteReader rn(negative);
    EXPECT_THROW(RF::ReadNibbleArray(rn), ReplayError);
}

// Bits fill each byte from the lowest up, so entry 0 sets 0x01 in the first byte and entry 9 sets
// 0x02 in the second.
TEST(ReplayBooleans, TenTakeTwoBytesAndCountsAreChecked) {
    std::vector<bool> bools(10, false);
    bools[9] = true;
    bools[0] = true;
    ByteWriter w;
    RF::WriteBooleanArray(bools, w);
    ASSERT_EQ(w.size(), 4u + 2u);
    EXPECT_EQ(w.bytes()[4], 0x01);
    EXPECT_EQ(w.bytes()[5], 0x02);
    ByteReader r(w.bytes());
    EXPECT_EQ(RF::ReadBooleanArray(r), bools);

    // With the count passed in, no count is written, and the size is count / 8 + 1 bytes: 1 for
    // none and 2 for eight. The extra byte at multiples of eight belongs to the format, so a
    // reader has to consume it too.
    ByteWriter empty;
    RF::WriteBooleanArray({}, 0, empty);
    EXPECT_EQ(empty.size(), 1u);
    ByteWriter eight;
    RF::WriteBooleanArray(std::vector<bool>(8, true), 8, eight);
    EXPECT_EQ(eight.size(), 2u);

    std::vector<std::uint8_t> huge{0xFF, 0xFF, 0xFF, 0x7F, 0};
    ByteReader rh(huge);
    EXPECT_THROW(RF::ReadBooleanArray(rh), ReplayError);
}

// A blend factor outside 0..1 gives the nearer end and does not extrapolate: 1.7 returns b and
// -0.2 returns a. Rotations follow the same rule.
TEST(ReplayBlends, ClampToTheEnds) {
    const Vector3 a{0, 0, 0}, b{2, 4, 6};
    ExpectNear(RF::Interpolate(a, {}, b, {}, 0.5f, 0.1f), {1, 2, 3}, 1e-6f);
    ExpectNear(RF::ParabolicInterpolate(a, {}, b, {}, 1.7f, 0.1f), b, 0);
    ExpectNear(RF::Interpolate(a, {}, b, {}, -0.2f, 0.1f), a, 0);
    const Quaternion q1{0, 0, 0, 1}, q2 = Quaternion::Euler(0, 90, 0);
    ExpectNear(RF::Interpolate(q1, {}, q2, {}, 2.0f, 0.1f), q2, 1e-6f);
    ExpectNear(RF::Interpolate(q1, {}, q2, {}, -1.0f, 0.1f), q1, 1e-6f);
}

// A failed read consumes nothing. After the 16-bit and float reads fail with one byte left, that
// byte can still be read as 3.
TEST(ReplayReader, ReadsPastTheEndRaise) {
    std::vector<std::uint8_t> three{1, 2, 3};
    ByteReader r(three);
    EXPECT_EQ(r.ReadUInt16(), 0x0201);
    EXPECT_THROW(r.ReadUInt16(), ReplayError);
    EXPECT_THROW(r.ReadFloat(), ReplayError);
    EXPECT_EQ(r.ReadByte(), 3);
}

}  // namespace
}  // namespace replay
