/*
 * Checks SHA-1 through the ICryptHash object from CryptShaCreate, and through the lower-level
 * functions for digest words, context updates and block compression. Expected digests are
 * published values or come from OpenSSL by way of Oracle. Random inputs use fixed seeds, so each
 * run sees the same bytes. The final tests misuse the API and expect assertions.
 */
#include "Services/Crypt/CptSha.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptShaInt.h"
#include "tests/Support/TestAssertion.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string HashObject(const std::string& text) {
    TMemOwner<ICryptHash> hash(CryptShaCreate());
    hash->Update(text.data(), text.size());
    return Hex(hash->Final(), hash->DigestSize());
}

std::string Oracle(const std::string& text) {
    uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const uint8_t*>(text.data()), text.size(), digest);
    return Hex(digest, sizeof digest);
}

// The standard fixes the output of mt19937 for a given seed, so a failing length can be reproduced
// on another machine. Each character keeps the low eight bits of one draw.
std::string RandomText(size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(bytes, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    return text;
}

using CptShaDeathTest = TestDataHome;

}  // namespace

TEST(CptSha, PublishedVectors) {
    EXPECT_EQ(HashObject(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(HashObject("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(HashObject("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(HashObject(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(CptSha, MatchesTheOracleAcrossPaddingBoundaries) {
    // Lengths around each place where the padding needs a second block.
    for (size_t bytes : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 4097u}) {
        const std::string text = RandomText(bytes, static_cast<unsigned>(bytes));
        EXPECT_EQ(HashObject(text), Oracle(text)) << bytes;
    }
}

TEST(CptSha, AnySplitOfTheInputGivesTheSameDigest) {
    const std::string text = RandomText(200, 7);
    const std::string whole = Oracle(text);
    // Cuts at 0 and 200 make one of the two updates empty, and cuts at 64 and 128 fall on block
    // edges.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        TMemOwner<ICryptHash> hash(CryptShaCreate());
        hash->Update(text.data(), cut);
        hash->Update(text.data() + cut, text.size() - cut);
        ASSERT_EQ(Hex(hash->Final(), 20), whole) << cut;
    }
}

TEST(CptSha, FinalIsStableAndResetStartsAgain) {
    TMemOwner<ICryptHash> hash(CryptShaCreate());
    hash->Update("abc", 3);
    const std::string first = Hex(hash->Final(), 20);
    EXPECT_EQ(Hex(hash->Final(), 20), first);
    EXPECT_EQ(hash->DigestSize(), 20u);
    EXPECT_EQ(hash->BlockSize(), 64u);
    hash->Reset();
    hash->Update("abc", 3);
    EXPECT_EQ(Hex(hash->Final(), 20), first);
}

// ShaDigestWords gives each 32-bit word with its bytes in reverse order, so the leading a9993e36
// is expected as 363e99a9. The inner loop builds this by taking hex pairs from k = 3 down to 0.
TEST(CptSha, DigestWordsReverseEachGroupOfTheDigest) {
    uint8_t words[20];
    ShaDigestWords(words, "abc", 3);
    const std::string standard = "a9993e364706816aba3e25717850c26c9cd0d89d";
    std::string reversed;
    for (size_t group = 0; group < 5; ++group)
        for (size_t k = 4; k-- > 0;)
            reversed += standard.substr(8 * group + 2 * k, 2);
    EXPECT_EQ(Hex(words, 20), reversed);
}

TEST(CptSha, ProcessorInstructionsMatchThePlainCompression) {
    if (!ShaHwAvailable())
        GTEST_SKIP() << "no SHA instructions";
    const std::string text = RandomText(64 * 37, 3);
    // The starting state is arbitrary, since the two routines need only agree with each other. The
    // 37 blocks also check that state carries over from block to block.
    uint32_t soft[5] = {1, 2, 3, 4, 5};
    uint32_t hard[5] = {1, 2, 3, 4, 5};
    ShaCompressSoft(soft, reinterpret_cast<const uint8_t*>(text.data()), 37);
    ShaCompressHw(hard, reinterpret_cast<const uint8_t*>(text.data()), 37);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(soft), 20), std::string(reinterpret_cast<char*>(hard), 20));
}

static void UpdateAfterFinal() {
    CCryptSha hash;
    hash.Final();
    hash.Update("x", 1);
}

static void NullInput() {
    ShaContext context;
    uint32_t state[5];
    ShaInit(&context, state);
    // The asserted condition fails only for a null buffer with a nonzero length, hence the 3. A
    // null buffer with zero bytes would satisfy it.
    ShaUpdate(&context, state, nullptr, 3);
}

TEST_F(CptShaDeathTest, UpdateAfterFinalAndNullInputAreAssertions) {
    EXPECT_ASSERTION(UpdateAfterFinal(), "!m_complete");
    EXPECT_ASSERTION(NullInput(), "buffer || !bytes");
}
