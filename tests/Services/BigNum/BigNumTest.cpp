/*
 * Checks CBigNum and the Montgomery kernels below it by doing each calculation a second time in
 * OpenSSL. Inputs are made as little-endian bytes and loaded into both libraries, and the results
 * are compared as byte strings by the two Le overloads, which drop high zero bytes. The
 * CBigNumOracle fixture supplies the random bytes and owns the OpenSSL numbers. The plain CBigNum
 * tests pin small cases whose answers can be worked out by hand.
 */
#include "Services/BigNum/BigNum.h"
#include "Services/BigNum/BigNumMont.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The same number in both libraries, from little-endian bytes.
struct Pair {
    CBigNum own;
    BIGNUM* oracle;
};

// A count of 0 gives an empty vector, which both libraries load as zero. The top byte can be zero,
// so a caller that needs an exact bit length sets the top bit itself.
std::vector<uint8_t> NumberBytes(size_t count, std::mt19937* random) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>((*random)());
    return bytes;
}

// GetBytes returns whole 32-bit words, so the high zero bytes are cut to match OpenSSL's shortest
// form: 5 significant bytes come back as 8 and are trimmed to 5. Zero becomes the empty string.
std::string Le(const CBigNum& n) {
    uint32_t bytes = 0;
    const uint8_t* data = n.GetBytes(&bytes);
    std::string text(reinterpret_cast<const char*>(data), bytes);
    while (!text.empty() && !text.back())
        text.pop_back();
    return text;
}

std::string Le(const BIGNUM* n) {
    // BN_num_bytes is 0 for zero, which gives the same empty string as the other overload.
    std::string text(static_cast<size_t>(BN_num_bytes(n)), '\0');
    BN_bn2lebinpad(n, reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size()));
    return text;
}

// Make and Fresh keep every number they hand out in m_owned until TearDown, so a test must not
// free one itself and may use them freely inside nested calls.
class CBigNumOracle : public testing::Test {
protected:
    void TearDown() override {
        for (BIGNUM* n : m_owned)
            BN_free(n);
        BN_CTX_free(m_ctx);
    }
    BIGNUM* Make(const std::vector<uint8_t>& bytes) {
        BIGNUM* n = BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
        m_owned.push_back(n);
        return n;
    }
    // A number from BN_new is zero, and the kernel test uses it as its zero operand.
    BIGNUM* Fresh() {
        m_owned.push_back(BN_new());
        return m_owned.back();
    }
    // Every kernel set this processor can run: the portable one always.
    static std::vector<std::pair<const char*, SBigNumMontKernels>> KernelSets(unsigned limbs) {
        std::vector<std::pair<const char*, SBigNumMontKernels>> sets{{"portable", BigNumMontPortable(limbs)}};
        // Filled in only when BigNumMontAdx returns true; otherwise the tests run with the
        // portable set alone.
        SBigNumMontKernels adx;
        if (BigNumMontAdx(limbs, &adx))
            sets.emplace_back("adx", adx);
        return sets;
    }
    // The seed is fixed and each test gets a new fixture, so these bytes repeat from run to run
    // and don't depend on which tests ran before.
    std::mt19937 m_random{12345};
    BN_CTX* m_ctx = BN_CTX_new();
    std::vector<BIGNUM*> m_owned;
};

}  // namespace

TEST(CBigNum, BytesAreLittleEndianWordsLeastSignificantFirst) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    const CBigNum n(sizeof bytes, bytes);
    EXPECT_EQ(n.WordCount(), 2u);
    EXPECT_EQ(n.Word(0), 0x04030201u);
    // The fifth byte starts a second word, whose three missing bytes are zero.
    EXPECT_EQ(n.Word(1), 5u);
    uint32_t count = 0;
    const uint8_t* out = n.GetBytes(&count);
    // The length is given because the expected text contains zero bytes, which would otherwise end
    // it early.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), count), std::string("\1\2\3\4\5\0\0\0", 8));
    const uint8_t zeros[8] = {};
    EXPECT_TRUE(CBigNum(sizeof zeros, zeros).IsZero());
}

TEST(CBigNum, SmallCasesOfDivisionAndExponentiation) {
    const CBigNum m(1000003);
    CBigNum r;
    CBigNum::ModExp(&r, CBigNum(12345), CBigNum(), m);
    EXPECT_EQ(CBigNum::CompareWord(r, 1), 0);  // exponent 0
    CBigNum::ModExp(&r, CBigNum(), CBigNum(77), m);
    EXPECT_TRUE(r.IsZero());  // base 0
    // 2^10 is exactly 1024, so the remainder is 0.
    CBigNum::ModExp(&r, CBigNum(2), CBigNum(10), CBigNum(1024));
    EXPECT_TRUE(r.IsZero());  // an even modulus
    CBigNum::ModExpWord(&r, 3, CBigNum(4), CBigNum(100));
    EXPECT_EQ(CBigNum::CompareWord(r, 81), 0);

    CBigNum q;
    CBigNum rest;
    CBigNum::DivMod(&q, CBigNum(17), CBigNum(100), &rest);
    EXPECT_TRUE(q.IsZero());
    EXPECT_EQ(CBigNum::CompareWord(rest, 17), 0);

    CBigNum range;
    // The arguments are the first bit and the number of bits: 8 ones from bit 4 give 0xFF0, where
    // an end position of 8 would give 0xF0.
    CBigNum::SetBitRange(&range, 4, 8);
    EXPECT_EQ(CBigNum::CompareWord(range, 0xFF0), 0);
}

TEST_F(CBigNumOracle, ArithmeticMatchesOpenSsl) {
    for (int round = 0; round < 200; ++round) {
        // a has 1 to 160 bytes and b 1 to 96, so most divisions have the longer dividend, but the
        // shorter one turns up as well.
        const size_t aBytes = 1 + m_random() % 160;
        const size_t bBytes = 1 + m_random() % 96;
        const std::vector<uint8_t> ab = NumberBytes(aBytes, &m_random);
        const std::vector<uint8_t> bb = NumberBytes(bBytes, &m_random);
        const CBigNum a(static_cast<uint32_t>(ab.size()), ab.data());
        const CBigNum b(static_cast<uint32_t>(bb.size()), bb.data());
        BIGNUM* oa = Make(ab);
        BIGNUM* ob = Make(bb);
        BIGNUM* expect = Fresh();
        CBigNum r;

        CBigNum::Add(&r, a, b);
        BN_add(expect, oa, ob);
        ASSERT_EQ(Le(r), Le(expect)) << "add " << round;
        CBigNum::Mul(&r, a, b);
        BN_mul(expect, oa, ob, m_ctx);
        ASSERT_EQ(Le(r), Le(expect)) << "mul " << round;
        CBigNum::Square(&r, a);
        BN_sqr(expect, oa, m_ctx);
        ASSERT_EQ(Le(r), Le(expect)) << "square " << round;
        // Shifts of 0 to 31 stay within one 32-bit word, and 0 must leave the number unchanged.
        const unsigned shift = m_random() % 32;
        CBigNum::ShiftLeft(&r, a, shift);
        BN_lshift(expect, oa, static_cast<int>(shift));
        ASSERT_EQ(Le(r), Le(expect)) << "shift " << round;
        CBigNum::ShiftRight(&r, a, shift);
        BN_rshift(expect, oa, static_cast<int>(shift));
        ASSERT_EQ(Le(r), Le(expect)) << "shift right " << round;
        if (!b.IsZero()) {
            CBigNum q;
            CBigNum rest;
            BIGNUM* oq = Fresh();
            CBigNum::DivMod(&q, a, b, &rest);
            BN_div(oq, expect, oa, ob, m_ctx);
            ASSERT_EQ(Le(q), Le(oq)) << "quotient " << round;
            ASSERT_EQ(Le(rest), Le(expect)) << "remainder " << round;
        }
        // CBigNum results are compared without a sign, and OpenSSL would return a negative number
        // for a smaller a, so only differences of zero or more are checked.
        if (CBigNum::Compare(a, b) >= 0) {
            CBigNum::Sub(&r, a, b);
            BN_sub(expect, oa, ob);
            ASSERT_EQ(Le(r), Le(expect)) << "sub " << round;
        }
        // The result may be an operand.
        CBigNum self(a);
        // Both operands and the result are the same object, so Mul must not overwrite words it has
        // yet to read. The expected value is simply the square of a.
        CBigNum::Mul(&self, self, self);
        BN_sqr(expect, oa, m_ctx);
        ASSERT_EQ(Le(self), Le(expect)) << "aliased " << round;
    }
}

TEST_F(CBigNumOracle, ModularExponentiationMatchesOpenSslForOddAndEvenModuli) {
    for (size_t bits : {64u, 160u, 512u, 1024u, 2048u}) {
        for (int round = 0; round < 6; ++round) {
            std::vector<uint8_t> mb = NumberBytes(bits / 8, &m_random);
            // The top bit is set so that the modulus has exactly the stated number of bits.
            mb.back() |= 0x80;
            mb[0] = static_cast<uint8_t>(round % 2 ? mb[0] | 1 : mb[0] & ~1);  // odd and even moduli
            const std::vector<uint8_t> base = NumberBytes(bits / 8 + 3, &m_random);  // larger than m
            const std::vector<uint8_t> exponent = NumberBytes(1 + m_random() % 64, &m_random);
            const CBigNum m(static_cast<uint32_t>(mb.size()), mb.data());
            CBigNum r;
            CBigNum::ModExp(&r, CBigNum(static_cast<uint32_t>(base.size()), base.data()),
                            CBigNum(static_cast<uint32_t>(exponent.size()), exponent.data()), m);
            BIGNUM* expect = Fresh();
            BN_mod_exp(expect, Make(base), Make(exponent), Make(mb), m_ctx);
            ASSERT_EQ(Le(r), Le(expect)) << bits << " bits, round " << round;
            // Any multiple of m leaves 0, so this needs no second library; the modulus is also
            // passed as an operand here.
            CBigNum::ModMul(&r, CBigNum(static_cast<uint32_t>(base.size()), base.data()), m, m);
            EXPECT_TRUE(r.IsZero());
        }
    }
}

TEST(CBigNum, RandomNumbersComeFromTheSeedStateAndChangeIt) {
    const uint32_t words[5] = {1, 2, 3, 4, 5};
    CBigNum state(sizeof words, words);
    // Random changes the state it is given, so the starting value is copied first, both to show
    // the change and to repeat the draw.
    const CBigNum before(state);
    CBigNum a;
    CBigNum::Random(&a, 512, &state);
    // 512 bits fill at most 16 words of 32 bits.
    EXPECT_LE(a.WordCount(), 16u);
    EXPECT_GT(a.WordCount(), 8u);
    EXPECT_NE(CBigNum::Compare(state, before), 0);
    // The same state gives the same number.
    CBigNum again(before);
    CBigNum b;
    CBigNum::Random(&b, 512, &again);
    EXPECT_EQ(CBigNum::Compare(a, b), 0);
    // 100 is no multiple of 32, so the limit has to hold to the bit and not just to the word.
    CBigNum::Random(&b, 100, &again);
    EXPECT_LE(b.BitCount(), 100u);
}

// Both kernel sets against OpenSSL at every size class (straight-line sizes,
// padded sizes, the looping sizes past 2048 bits), with the operands where
// the final subtraction decides: 0, 1 and m - 1.
TEST_F(CBigNumOracle, MontgomeryKernelsMatchOpenSslAtEverySize) {
    for (unsigned limbs : {1u, 2u, 5u, 8u, 9u, 16u, 23u, 24u, 32u, 33u, 48u, 64u}) {
        std::vector<uint8_t> mb = NumberBytes(8 * limbs, &m_random);
        // Montgomery reduction needs an odd modulus: an even one has no inverse modulo 2^64.
        mb[0] |= 1;
        mb.back() |= limbs % 2 ? 0x80 : 0x01;  // a full top limb, or a nearly empty one
        BIGNUM* m = Make(mb);
        for (const auto& [name, kernels] : KernelSets(limbs)) {
            SBigNumMont mont{};
            // The kernel may work on more limbs than the modulus has. The struct starts zeroed, so
            // the limbs that the copy below doesn't reach stay zero.
            mont.limbs = kernels.limbs;
            std::memcpy(mont.m, mb.data(), mb.size());
            // Newton's iteration for the inverse of m modulo 2^64. For an odd m the start value 1
            // is right in the lowest bit, and each step doubles the number of right bits: 1, 2, 4,
            // 8, 16, 32, 64, hence six steps.
            uint64_t inv = 1;
            for (int i = 0; i < 6; ++i)
                inv *= 2 - mont.m[0] * inv;
            // The kernels take the negated inverse, with which a multiple of m can be added that
            // turns the lowest limb to zero.
            mont.mInv = 0 - inv;
            // R^-1 mod m for R = 2^(64 kernel limbs).
            BIGNUM* rInv = Fresh();
            // R follows the kernel's limb count and not that of the modulus; for a padded size the
            // other choice would give a wrong expected value.
            BN_set_bit(rInv, static_cast<int>(64 * kernels.limbs));
            ASSERT_TRUE(BN_mod_inverse(rInv, rInv, m, m_ctx));

            BIGNUM* mMinusOne = Fresh();
            BN_sub(mMinusOne, m, BN_value_one());
            std::vector<BIGNUM*> operands{Fresh(), Fresh(), mMinusOne};
            BN_one(operands[1]);
            for (int i = 0; i < 6; ++i) {
                BIGNUM* x = Fresh();
                // These values come from OpenSSL's own generator, so unlike the moduli they differ
                // between runs.
                BN_rand_range(x, m);
                operands.push_back(x);
            }
            for (size_t i = 0; i < operands.size(); ++i) {
                // Starting at i squares every operand once; steps of 3 then add a sample of mixed
                // products. Nine operands give 18 pairs per kernel set.
                for (size_t j = i; j < operands.size(); j += 3) {
                    uint64_t a[BIGNUM_MONT_MAX_LIMBS] = {};
                    uint64_t b[BIGNUM_MONT_MAX_LIMBS] = {};
                    // Pads with zero bytes up to the kernel's size. Writing the bytes straight
                    // into 64-bit limbs relies on a little-endian processor.
                    BN_bn2lebinpad(operands[i], reinterpret_cast<uint8_t*>(a), static_cast<int>(8 * kernels.limbs));
                    BN_bn2lebinpad(operands[j], reinterpret_cast<uint8_t*>(b), static_cast<int>(8 * kernels.limbs));
                    BIGNUM* expect = Fresh();
                    BN_mod_mul(expect, operands[i], operands[j], m, m_ctx);
                    // A Montgomery product is a * b * R^-1 mod m, so the ordinary product is
                    // multiplied by R^-1 before comparing.
                    BN_mod_mul(expect, expect, rInv, m, m_ctx);
                    uint64_t r[BIGNUM_MONT_MAX_LIMBS] = {};
                    kernels.mul(mont, r, a, b);
                    ASSERT_EQ(Le(CBigNum(8 * kernels.limbs, r)), Le(expect)) << name << " mul, " << limbs << " limbs";
                    if (i == j) {
                        // Equal operands make the expected product the square as well. Overwriting
                        // a is harmless because it is filled anew for each pair.
                        kernels.sqr(mont, a, a);  // in place
                        ASSERT_EQ(Le(CBigNum(8 * kernels.limbs, a)), Le(expect)) << name << " sqr, " << limbs << " limbs";
                    }
                }
            }
        }
    }
}

TEST_F(CBigNumOracle, ExponentiationOfEveryKernelSetMatchesOpenSsl) {
    struct Case {
        size_t modulusBits;
        size_t exponentBits;
    };
    // Exponents of every window width, including none and one bit.
    const Case cases[] = {{64, 0}, {64, 1}, {160, 20}, {512, 512}, {520, 90}, {1024, 300}, {1536, 1536},
                          {2048, 2048}, {2048, 17}, {3072, 400}, {4096, 64}};
    for (const Case& c : cases) {
        std::vector<uint8_t> mb = NumberBytes(c.modulusBits / 8, &m_random);
        mb[0] |= 1;
        mb.back() |= 0x80;
        // Rounded up to whole bytes: 0 bits give no bytes at all, an exponent of zero, and 20 bits
        // give 3 bytes.
        std::vector<uint8_t> eb = NumberBytes((c.exponentBits + 7) / 8, &m_random);
        if (!eb.empty() && c.exponentBits % 8)
            eb.back() &= static_cast<uint8_t>((1u << (c.exponentBits % 8)) - 1);
        std::vector<uint8_t> bb = NumberBytes(c.modulusBits / 8, &m_random);
        // The modulus has its top bit set and is equally long, so clearing that bit here is enough
        // to keep the base smaller.
        bb.back() &= 0x7F;  // below m
        const CBigNum m(static_cast<uint32_t>(mb.size()), mb.data());
        const CBigNum base(static_cast<uint32_t>(bb.size()), bb.data());
        const CBigNum exponent(static_cast<uint32_t>(eb.size()), eb.data());
        BIGNUM* expect = Fresh();
        BN_mod_exp(expect, Make(bb), Make(eb), Make(mb), m_ctx);
        // Rounds up to 64-bit limbs: a 520-bit modulus takes 9, the last of them holding just 8
        // bits.
        for (const auto& [name, kernels] : KernelSets(static_cast<unsigned>((c.modulusBits + 63) / 64))) {
            // The fixed windows, and square-and-multiply for a public exponent.
            for (const bool publicExponent : {false, true}) {
                CBigNum r;
                // Both ways of walking the exponent must reach the one expected value, since the
                // flag may change the method but not the result.
                BigNumModExpMont(kernels, &r, base, exponent, m, publicExponent);
                ASSERT_EQ(Le(r), Le(expect)) << name << ", " << c.modulusBits << "-bit modulus, " << c.exponentBits
                                             << "-bit exponent" << (publicExponent ? ", public" : "");
            }
        }
    }
}
