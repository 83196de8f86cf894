#include "Services/BigNum/BigNum.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The same number in both libraries, from little-endian bytes.
struct Pair {
    CBigNum own;
    BIGNUM* oracle;
};

std::vector<uint8_t> RandomBytes(size_t count, std::mt19937* random) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>((*random)());
    return bytes;
}

std::string Le(const CBigNum& n) {
    uint32_t bytes = 0;
    const uint8_t* data = n.GetBytes(&bytes);
    std::string text(reinterpret_cast<const char*>(data), bytes);
    while (!text.empty() && !text.back())
        text.pop_back();
    return text;
}

std::string Le(const BIGNUM* n) {
    std::string text(static_cast<size_t>(BN_num_bytes(n)), '\0');
    BN_bn2lebinpad(n, reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size()));
    return text;
}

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
    BIGNUM* Fresh() {
        m_owned.push_back(BN_new());
        return m_owned.back();
    }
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
    EXPECT_EQ(n.Word(1), 5u);
    uint32_t count = 0;
    const uint8_t* out = n.GetBytes(&count);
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
    CBigNum::SetBitRange(&range, 4, 8);
    EXPECT_EQ(CBigNum::CompareWord(range, 0xFF0), 0);
}

TEST_F(CBigNumOracle, ArithmeticMatchesOpenSsl) {
    for (int round = 0; round < 200; ++round) {
        const size_t aBytes = 1 + m_random() % 160;
        const size_t bBytes = 1 + m_random() % 96;
        const std::vector<uint8_t> ab = RandomBytes(aBytes, &m_random);
        const std::vector<uint8_t> bb = RandomBytes(bBytes, &m_random);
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
        if (CBigNum::Compare(a, b) >= 0) {
            CBigNum::Sub(&r, a, b);
            BN_sub(expect, oa, ob);
            ASSERT_EQ(Le(r), Le(expect)) << "sub " << round;
        }
        // The result may be an operand.
        CBigNum self(a);
        CBigNum::Mul(&self, self, self);
        BN_sqr(expect, oa, m_ctx);
        ASSERT_EQ(Le(self), Le(expect)) << "aliased " << round;
    }
}

TEST_F(CBigNumOracle, ModularExponentiationMatchesOpenSslForOddAndEvenModuli) {
    for (size_t bits : {64u, 160u, 512u, 1024u, 2048u}) {
        for (int round = 0; round < 6; ++round) {
            std::vector<uint8_t> mb = RandomBytes(bits / 8, &m_random);
            mb.back() |= 0x80;
            mb[0] = static_cast<uint8_t>(round % 2 ? mb[0] | 1 : mb[0] & ~1);  // odd and even moduli
            const std::vector<uint8_t> base = RandomBytes(bits / 8 + 3, &m_random);  // larger than m
            const std::vector<uint8_t> exponent = RandomBytes(1 + m_random() % 64, &m_random);
            const CBigNum m(static_cast<uint32_t>(mb.size()), mb.data());
            CBigNum r;
            CBigNum::ModExp(&r, CBigNum(static_cast<uint32_t>(base.size()), base.data()),
                            CBigNum(static_cast<uint32_t>(exponent.size()), exponent.data()), m);
            BIGNUM* expect = Fresh();
            BN_mod_exp(expect, Make(base), Make(exponent), Make(mb), m_ctx);
            ASSERT_EQ(Le(r), Le(expect)) << bits << " bits, round " << round;
            CBigNum::ModMul(&r, CBigNum(static_cast<uint32_t>(base.size()), base.data()), m, m);
            EXPECT_TRUE(r.IsZero());
        }
    }
}

TEST(CBigNum, RandomNumbersComeFromTheSeedStateAndChangeIt) {
    const uint32_t words[5] = {1, 2, 3, 4, 5};
    CBigNum state(sizeof words, words);
    const CBigNum before(state);
    CBigNum a;
    CBigNum::Random(&a, 512, &state);
    EXPECT_LE(a.WordCount(), 16u);
    EXPECT_GT(a.WordCount(), 8u);
    EXPECT_NE(CBigNum::Compare(state, before), 0);
    // The same state gives the same number.
    CBigNum again(before);
    CBigNum b;
    CBigNum::Random(&b, 512, &again);
    EXPECT_EQ(CBigNum::Compare(a, b), 0);
    CBigNum::Random(&b, 100, &again);
    EXPECT_LE(b.BitCount(), 100u);
}
