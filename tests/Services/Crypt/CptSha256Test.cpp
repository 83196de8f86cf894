/*
 * Checks SHA-256 at three levels: the one-shot and multi-piece functions, the incremental
 * CCryptSha256 object, and the block compression routines beneath them. Digests are compared as
 * hex text with published values or with OpenSSL. The portable and hardware compression routines
 * are also run side by side on the same state and data. The hardware routine is called only after
 * CryptSha256HasHardware has agreed.
 */
#include "Services/Crypt/CptSha256.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

// Reads exactly 32 bytes, high half of each byte first, so 0xba becomes "ba".
std::string Hex(const uint8_t* digest) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < CRYPT_SHA256_DIGEST_BYTES; ++i) {
        out += DIGITS[digest[i] >> 4];
        out += DIGITS[digest[i] & 15];
    }
    return out;
}

std::string OneShot(const std::string& text) {
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    CryptSha256One(digest, text.data(), text.size());
    return Hex(digest);
}

using CptSha256DeathTest = TestDataHome;

}  // namespace

// The 56-byte message leaves no room in its block for the 0x80 marker and the 8-byte length, so
// padding spills into a second block. The million bytes fill exactly 15625 blocks, which puts the
// padding in a block of its own.
TEST(CptSha256, PublishedVectors) {
    EXPECT_EQ(OneShot(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(OneShot("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(OneShot("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(OneShot(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(CptSha256, PiecesAndLengthsAgreeWithOpenSsl) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 131 + 7);
    // Every length up to several blocks, so each padding case is met.
    for (size_t length = 0; length <= data.size(); ++length) {
        uint8_t expected[SHA256_DIGEST_LENGTH];
        SHA256(data.data(), length, expected);
        // A length of 300 gives pieces of 100, 200 and 0 bytes. The last piece is always empty and
        // points at the end of the input, and for lengths below 3 the first is empty too.
        const size_t split = length / 3;
        const void* pieces[] = {data.data(), data.data() + split, data.data() + length};
        const size_t sizes[] = {split, length - split, 0};
        uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
        CryptSha256(digest, 3, pieces, sizes);
        ASSERT_EQ(Hex(digest), Hex(expected)) << "length " << length;

        // The same bytes go through the object seven at a time with a shorter last piece, so 10
        // bytes arrive as 7 and 3. At length 0 Final runs without an Update.
        CCryptSha256 hash;
        for (size_t i = 0; i < length; i += 7)
            hash.Update(data.data() + i, length - i < 7 ? length - i : 7);
        ASSERT_EQ(Hex(hash.Final()), Hex(expected)) << "length " << length;
    }
}

// The one-block padded message "abc" and its digest as chaining words, for
// each compression path on its own.
TEST(CptSha256, EachCompressionPathGivesThePublishedDigest) {
    uint8_t block[CRYPT_SHA256_BLOCK_BYTES] = {'a', 'b', 'c', 0x80};
    // The length field is the last eight bytes, big-endian. Three bytes are 24 bits, which fits in
    // the final byte, and the rest stay zero.
    block[63] = 24;  // the message length in bits
    const uint32_t want[8] = {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223,
                              0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad};
    using Blocks = void (*)(uint32_t*, const uint8_t*, size_t);
    std::vector<Blocks> paths = {CryptSha256BlocksPortable};
    if (CryptSha256HasHardware())
        paths.push_back(CryptSha256BlocksHardware);
    for (const Blocks blocks : paths) {
        // These are the standard SHA-256 starting words. Compression overwrites the state in
        // place, so each path needs a fresh copy.
        uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        blocks(state, block, 1);
        EXPECT_EQ(std::vector<uint32_t>(state, state + 8), std::vector<uint32_t>(want, want + 8));
    }
}

TEST(CptSha256, HardwareAndPortablePathsAgreeOnAnyStateAndData) {
    if (!CryptSha256HasHardware())
        GTEST_SKIP() << "processor without the SHA instructions";
    // The extra byte lets eight whole blocks be read from offset 1 without running past the end.
    std::vector<uint8_t> data(8 * CRYPT_SHA256_BLOCK_BYTES + 1);
    uint32_t x = 0x2545F491;
    for (auto& b : data) {
        x = x * 1664525u + 1013904223u;
        // The generator has a fixed start, so a failure repeats on the next run. Its top byte is
        // used because the low bits of such a generator repeat after short cycles.
        b = static_cast<uint8_t>(x >> 24);
    }
    for (size_t count = 1; count <= 8; ++count) {
        uint32_t portable[8];
        for (auto& w : portable) {
            x = x * 1664525u + 1013904223u;
            w = x;
        }
        uint32_t hardware[8];
        // Copied before either routine runs, since both overwrite the state they are given.
        std::copy(portable, portable + 8, hardware);
        // Unaligned on purpose: blocks come from anywhere in a caller's buffer.
        CryptSha256BlocksPortable(portable, data.data() + 1, count);
        CryptSha256BlocksHardware(hardware, data.data() + 1, count);
        ASSERT_EQ(std::vector<uint32_t>(portable, portable + 8), std::vector<uint32_t>(hardware, hardware + 8))
            << count << " blocks";
    }
}

TEST(CptSha256, FinalTwiceAndReset) {
    CCryptSha256 hash;
    ICryptHash& object = hash;
    EXPECT_EQ(object.DigestSize(), 32u);
    EXPECT_EQ(object.BlockSize(), 64u);
    object.Update("abc", 3);
    const std::string first = Hex(object.Final());
    EXPECT_EQ(Hex(object.Final()), first);
    object.Reset();
    object.Update("ab", 2);
    object.Update("c", 1);
    EXPECT_EQ(Hex(object.Final()), first);
}

// Final completes the object even when no data was added, so the single byte that follows must
// already be refused.
TEST_F(CptSha256DeathTest, UpdateAfterFinalIsAnAssertion) {
    EXPECT_ASSERTION(
        {
            CCryptSha256 hash;
            hash.Final();
            hash.Update("x", 1);
        },
        "!m_complete");
}
