/*
 * Checks the random generators: CRandom, a multiplicative generator modulo 2^31 - 1, CRandomMwc, a
 * pair of multiply-with-carry generators, the per-thread functions and CRandomFlicker. Integer
 * sequences are compared with known values, the standard library or a second generator with the
 * same seed, which also shows how many numbers a call draws. Floats, points and vectors are
 * checked against their bounds, with states picked to hit the highest outputs. The per-thread
 * tests run in threads of their own, because a thread's seed can be set only once.
 */
#include "Services/Random/RandomGenerators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

// This is 2^31 - 1, a prime, which is why every nonzero state has an inverse.
constexpr uint32_t MODULUS = 0x7FFFFFFF;

// Squares the base once per exponent bit and multiplies it in where the bit is set. For 3 to the
// power 5 the result goes 3, then 3 * 81 = 243. Both factors stay below 2^31, so a product fits in
// 64 bits. StateBeforeTop raises 48271 to MODULUS - 2, which by Fermat's little theorem is its
// inverse; the negated inverse is the state that steps to MODULUS - 1.
uint32_t PowMod(uint64_t base, uint64_t exponent) {
    uint64_t result = 1;
    for (base %= MODULUS; exponent; exponent >>= 1, base = base * base % MODULUS) {
        if (exponent & 1)
            result = result * base % MODULUS;
    }
    return static_cast<uint32_t>(result);
}

// The state whose next step is the largest value the generator makes.
uint32_t StateBeforeTop() { return MODULUS - PowMod(48271, MODULUS - 2); }

}  // namespace

TEST(Random, MinimalStandardSequence) {
    CRandom one(1);
    EXPECT_EQ(one.Next(), 48271u);
    // 48271 * 48271 is 2330089441, and subtracting the modulus once leaves 182605794.
    EXPECT_EQ(one.Next(), 182605794u);

    // The standard library's generator with the same multiplier and modulus.
    CRandom random(20240601);
    std::minstd_rand oracle(20240601);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(random.Next(), oracle()) << i;

    // A state of 0 would stay 0 under multiplication, so seed 0 is replaced by a fixed one.
    CRandom zero(0);
    CRandom replaced(123459876);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(zero.Next(), replaced.Next());

    // Reset goes back to the starting seed, here the replacement and not the 0 that was passed in.
    zero.Reset();
    EXPECT_EQ(zero.GetState(), 123459876u);
    EXPECT_EQ(zero.Next(), CRandom(0).Next());
}

TEST(Random, RangesIncludingTheWholeThirtyTwoBitRange) {
    CRandom random(99);
    CRandomMwc mwc(5, 6);
    for (int i = 0; i < 1000; ++i) {
        // A range of one value still draws a number. The twins below depend on this: two draws per
        // round for random, one for mwc.
        ASSERT_EQ(random.Range(5, 5), 5u);
        const uint32_t r = random.Range(10, 19);
        ASSERT_TRUE(r >= 10 && r <= 19) << r;
        ASSERT_EQ(mwc.Range(7, 7), 7u);
    }

    CRandom twin(99);
    for (int i = 0; i < 2000; ++i)  // two draws per round above
        twin.Next();
    CRandomMwc mwcTwin(5, 6);
    for (int i = 0; i < 1000; ++i)
        mwcTwin.Next();
    // The size of this range is 2^32, which wraps to 0 in 32 bits and cannot be used as a divisor.
    // The raw number is expected instead.
    EXPECT_EQ(random.Range(0, 0xFFFFFFFF), twin.Next());
    EXPECT_EQ(mwc.Range(0, 0xFFFFFFFF), mwcTwin.Next());
}

TEST(Random, FloatsStayBelowOneAtTheTopOfTheRange) {
    CRandom random;
    // The next draw is MODULUS - 1, which rounds up to 2^31 as a float. Plain scaling would then
    // give exactly 1, which NextFloat must not return.
    random.Seed(StateBeforeTop());
    EXPECT_LT(random.NextFloat(), 1.0f);
    EXPECT_EQ(random.GetState(), MODULUS - 1);

    // z steps to 0xFFFF and w to 0xFFFF: the output is 0xFFFFFFFF.
    const uint32_t z = (28566u << 16) | 1u;
    // The constructor takes w before z. One step gives z = 36969 * 1 + 28566 = 65535 and w = 18000
    // * 3 + 11535 = 65535, so all 32 bits of the output are set. As a float that rounds up to
    // 2^32.
    const uint32_t w = (11535u << 16) | 3u;
    CRandomMwc mwc(w, z);
    CRandomMwc twin(w, z);
    EXPECT_EQ(twin.Next(), 0xFFFFFFFFu);
    EXPECT_LT(mwc.NextFloat(), 1.0f);
}

TEST(Random, FloatRangesHonourTheirBounds) {
    CRandom random(3);
    const uint32_t state = random.GetState();
    // With reversed bounds the first one is returned.
    EXPECT_EQ(random.FloatRange(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(random.GetState(), state);  // nothing drawn

    CRandomMwc mwc(1, 2);
    const float a = 1.0f;
    // Three steps up from a leave two floats strictly between, so the open range must avoid both
    // ends with hardly any room.
    const float b = std::nextafter(std::nextafter(std::nextafter(a, 2.0f), 2.0f), 2.0f);  // 2 floats between
    for (int i = 0; i < 2000; ++i) {
        const float r = random.FloatRange(-3.0f, 4.0f);
        ASSERT_TRUE(r >= -3.0f && r < 4.0f) << r;
        const float open = mwc.FloatRangeOpen(a, b);
        ASSERT_TRUE(open > a && open < b) << open;
        const float half = mwc.FloatRange(0.5f, 0.75f);
        ASSERT_TRUE(half >= 0.5f && half < 0.75f) << half;
    }
    EXPECT_EQ(mwc.FloatRangeOpen(1.0f, std::nextafter(1.0f, 2.0f)), 1.0f);  // nothing between: no endless loop
    EXPECT_EQ(mwc.FloatRangeOpen(2.0f, 1.0f), 2.0f);
}

TEST(Random, MultiplyWithCarryPair) {
    CRandomMwc ones(1, 1);
    // Each half multiplies its low 16 bits by its own factor and adds its high bits as carry. From
    // 1 and 1 the halves become 36969 and 18000, and the first is shifted to the top.
    EXPECT_EQ(ones.Next(), (36969u << 16) + 18000u);

    // Zero seeds would keep both halves at 0, so each is replaced by its default.
    CRandomMwc zero(0, 0);
    CRandomMwc defaults(521288629, 362436069);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(zero.Next(), defaults.Next());
}

TEST(Random, PointsLieInsideTheirShapes) {
    CRandom random(17);
    CRandomMwc mwc(17, 71);
    // The order of the corners matters: MisuseIsRefused passes the same triangle the other way
    // round and expects an assertion.
    const Coord2f p0{0, 0}, p1{0, 4}, p2{3, 0};  // clockwise
    double sumX = 0;
    for (int i = 0; i < 5000; ++i) {
        const Coord2f d = random.PointInDisc();
        ASSERT_LE(d.x * d.x + d.y * d.y, 1.0f);
        const Coord2f m = mwc.PointInDisc();
        ASSERT_LE(m.x * m.x + m.y * m.y, 1.0f);
        const Coord3f b = random.PointInBall();
        ASSERT_LE(b.x * b.x + b.y * b.y + b.z * b.z, 1.0f);
        const Coord2f t = random.PointInTriangle(p0, p1, p2);
        // The slanted side is x / 3 + y / 4 = 1. The small allowance covers float rounding.
        ASSERT_TRUE(t.x >= -1e-5f && t.y >= -1e-5f && t.x / 3 + t.y / 4 <= 1.0f + 1e-5f) << t.x << "," << t.y;
        sumX += t.x;
    }
    // The centroid's x is (0 + 0 + 3) / 3 = 1. With 5000 points the mean of an even spread varies
    // by about 0.01, so 0.05 leaves ample room.
    EXPECT_NEAR(sumX / 5000, 1.0, 0.05);  // the centroid: folded points are not piled up
}

TEST(Random, ThreadGeneratorsAreSeededOncePerThread) {
    // Runs in a new thread, where the generator has not been seeded yet, so the first call takes
    // effect.
    auto draw = [](uint32_t seed, std::vector<float>* out) {
        ThreadRandomSeed(seed);
        ThreadRandomSeed(seed + 1);  // already seeded: ignored
        for (int i = 0; i < 50; ++i)
            out->push_back(ThreadRandomRange(10.0f, 2.0f));
    };
    std::vector<float> a, b;
    std::thread ta(draw, 5, &a);
    std::thread tb(draw, 5, &b);
    ta.join();
    tb.join();
    // Both threads used the same seed, so equal lists show that neither draws from the other's
    // generator.
    EXPECT_EQ(a, b);
    // The thread generator adds a constant to the seed it is given. The second argument of
    // ThreadRandomRange is a width and not an upper bound, so the values lie from 10 up to 12.
    CRandom reference(5 + 897932384);
    EXPECT_EQ(a[0], 10.0f + reference.NextFloat() * 2.0f);
    for (float v : a)
        ASSERT_TRUE(v >= 10.0f && v < 12.0f);
}

TEST(Random, ThreadVectorsByLengthOrBall) {
    // A new thread gives this test its own unseeded generator. A failing ASSERT only leaves the
    // lambda, and the join still follows.
    std::thread([] {
        ThreadRandomSeed(1);
        EXPECT_EQ(ThreadRandomRange(4.0f, 0.0f), 4.0f);
        for (int i = 0; i < 500; ++i) {
            // The arguments are a least length and a spread added to it. Spread 0 fixes the length
            // at 2, and spread 1 allows 2 to 3.
            const Coord3f fixed = ThreadRandomVector(2.0f, 0.0f);
            ASSERT_NEAR(std::sqrt(fixed.x * fixed.x + fixed.y * fixed.y + fixed.z * fixed.z), 2.0, 1e-4);
            const Coord3f ranged = ThreadRandomVector(2.0f, 1.0f);
            const double length = std::sqrt(ranged.x * ranged.x + ranged.y * ranged.y + ranged.z * ranged.z);
            ASSERT_TRUE(length >= 2.0 - 1e-4 && length <= 3.0 + 1e-4) << length;
            // With length 0 the result is a point in a ball whose radius is the spread, so its
            // squared length is at most 25.
            const Coord3f ball = ThreadRandomVector(0.0f, 5.0f);
            ASSERT_LE(ball.x * ball.x + ball.y * ball.y + ball.z * ball.z, 25.0f);
        }
        const Coord3f none = ThreadRandomVector(0.0f, 0.0f);
        EXPECT_EQ(none.x + none.y + none.z, 0.0f);
        // Spreads that are not finite (from damaged effect files) end at once.
        for (const float spread : {NAN, INFINITY, -INFINITY}) {
            // A spread that is not finite counts as none: the ball shrinks to its centre, and the
            // vector of length 2 below keeps that length.
            const Coord3f point = ThreadRandomVector(0.0f, spread);
            EXPECT_EQ(point.x * point.x + point.y * point.y + point.z * point.z, 0.0f) << spread;
            const Coord3f direction = ThreadRandomVector(2.0f, spread);
            EXPECT_NEAR(std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z),
                        2.0, 1e-4)
                << spread;
        }
    }).join();
}

TEST(Random, FlickerStaysInRangeAndRepeats) {
    CRandomFlicker a, b;
    EXPECT_EQ(a.GetValue(), 1.0f);
    // A step this small leaves the starting value of 1 unchanged.
    a.Update(0.0000001f);
    EXPECT_EQ(a.GetValue(), 1.0f);
    // The rate of a is never set, so equal signals also show that the default behaves like the
    // upper limit of 1.
    b.SetRate(7.0f);  // clamped to 1: the same signal
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        a.Update(0.016f);
        b.Update(0.016f);
        ASSERT_EQ(a.GetValue(), b.GetValue());
        ASSERT_TRUE(a.GetValue() >= 0.0f && a.GetValue() <= 1.0f) << a.GetValue();
        low = std::min(low, a.GetValue());
        high = std::max(high, a.GetValue());
    }
    // 5000 steps of 0.016 are 80 seconds. Reaching both ends shows that the value really moves,
    // which the range check alone would not.
    EXPECT_LT(low, 0.2f);
    EXPECT_GT(high, 0.8f);

    CRandomFlicker slow;
    slow.SetRate(-1.0f);  // clamped to 0: slower than real time while low
    for (int i = 0; i < 5000; ++i)
        slow.Update(0.016f);
    EXPECT_TRUE(slow.GetValue() >= 0.0f && slow.GetValue() <= 1.0f);
}

using RandomDeathTest = TestDataHome;

TEST_F(RandomDeathTest, MisuseIsRefused) {
    // The new thread never calls ThreadRandomSeed, and drawing without a seed must stop at an
    // assertion whose message contains "t_random".
    EXPECT_ASSERTION(std::thread([] { ThreadRandomRange(1.0f, 1.0f); }).join(), "t_random");
    // The cross product of the two sides from the first corner is 3 * 4 = 12 in this order and -12
    // in the clockwise order that PointsLieInsideTheirShapes uses.
    EXPECT_ASSERTION(
        {
            CRandom random;
            random.PointInTriangle({0, 0}, {3, 0}, {0, 4});  // counter-clockwise
        },
        "det <= 0");
}
