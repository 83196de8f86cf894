/*
 * Checks SHA-512 and SHA-384, which share the CCryptSha512 class and differ there by a constructor
 * flag. One-shot digests are held against published values, and incremental ones against OpenSSL
 * for each length from 0 to 400 bytes. The vector compression routine is then compared with the
 * portable one on the same state and data, provided the processor supports it. The last test
 * covers repeated Final calls and reuse after Reset.
 */
#include "Services/Crypt/CptSha512.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The caller passes the length because the two digests differ: 48 bytes for SHA-384 and 64 for
// SHA-512.
std::string Sha512Hex(const uint8_t* digest, unsigned bytes) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < bytes; ++i) {
        out += DIGITS[digest[i] >> 4];
        out += DIGITS[digest[i] & 15];
    }
    return out;
}

std::string Sha512Digest(bool sha384, const std::string& text) {
    // Sized for the longer digest so that one buffer serves both. For SHA-384 only the first 48
    // bytes are written out as hex, so the uninitialized tail is not read.
    uint8_t digest[CRYPT_SHA512_DIGEST_BYTES];
    if (sha384)
        CryptSha384One(digest, text.data(), text.size());
    else
        CryptSha512One(digest, text.data(), text.size());
    return Sha512Hex(digest, sha384 ? CRYPT_SHA384_DIGEST_BYTES : CRYPT_SHA512_DIGEST_BYTES);
}

}  // namespace

TEST(CptSha512, PublishedVectors) {
    // This message is 112 bytes long. With the 0x80 marker and the 16-byte length field it needs
    // 129 bytes, one more than a block, so padding takes a second block.
    const std::string two = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
                            "mnopqrstnopqrstu";
    EXPECT_EQ(Sha512Digest(false, "abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
              "454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(Sha512Digest(false, two),
              "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
              "c7d329eeb6dd26545e96e55b874be909");
    EXPECT_EQ(Sha512Digest(true, "abc"),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
    EXPECT_EQ(Sha512Digest(true, two),
              "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039");
    EXPECT_EQ(Sha512Digest(true, ""),
              "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b");
    EXPECT_EQ(Sha512Digest(false, std::string(1000000, 'a')),
              "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31b"
              "eb009c5c2c49aa2e4eadb217ad8cc09b");
}

TEST(CptSha512, EveryLengthAndEveryPieceSizeAgreeWithOpenSsl) {
    std::vector<uint8_t> data(400);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 131 + 7);
    // Every length up to three blocks, so that each padding case is met,
    // fed in pieces that straddle the block edges.
    for (size_t length = 0; length <= data.size(); ++length) {
        uint8_t expected512[SHA512_DIGEST_LENGTH];
        uint8_t expected384[SHA384_DIGEST_LENGTH];
        SHA512(data.data(), length, expected512);
        SHA384(data.data(), length, expected384);
        for (const bool sha384 : {false, true}) {
            CCryptSha512 hash(sha384);
            // Pieces range from 1 to 130 bytes, from single bytes to just over one 128-byte block.
            // Length 129 goes in as one piece, length 130 byte by byte, and length 400 as 36
            // pieces of 11 and a last one of 4.
            const size_t piece = 1 + length % 130;
            for (size_t i = 0; i < length; i += piece)
                hash.Update(data.data() + i, length - i < piece ? length - i : piece);
            // Both sides are cut to the size the object reports, so one comparison serves both
            // variants.
            const unsigned bytes = hash.DigestSize();
            ASSERT_EQ(Sha512Hex(hash.Final(), bytes), Sha512Hex(sha384 ? expected384 : expected512, bytes))
                << (sha384 ? "SHA-384, " : "SHA-512, ") << length << " bytes";
        }
    }
}

TEST(CptSha512, VectorAndPortablePathsAgreeOnAnyStateAndData) {
    // Calling the vector routine on a processor without these instructions would end the whole
    // test program, so the test is skipped instead.
    if (!CryptSha512HasVector())
        GTEST_SKIP() << "processor without AVX2 and BMI2";
    // Thirteen blocks plus one byte, because reading starts at offset 1.
    std::vector<uint8_t> data(13 * CRYPT_SHA512_BLOCK_BYTES + 1);
    uint32_t x = 0x2545F491;
    for (auto& b : data) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    // Fewer than four blocks, whole groups of four and groups with a rest.
    for (size_t count = 1; count <= 13; ++count) {
        uint64_t portable[8];
        for (auto& w : portable) {
            x = x * 1664525u + 1013904223u;
            // The generator yields 32 bits at a time. The upper half is x itself, and the lower
            // half is x times an odd constant, wrapped to 32 bits, so the halves differ.
            w = static_cast<uint64_t>(x) << 32 | (x * 2654435761u);
        }
        uint64_t vector[8];
        std::copy(portable, portable + 8, vector);
        // Unaligned on purpose: blocks come from anywhere in a caller's buffer.
        CryptSha512BlocksPortable(portable, data.data() + 1, count);
        CryptSha512BlocksVector(vector, data.data() + 1, count);
        ASSERT_EQ(std::vector<uint64_t>(portable, portable + 8), std::vector<uint64_t>(vector, vector + 8))
            << count << " blocks";
    }
}

TEST(CptSha512, FinalTwiceAndReset) {
    // The flag selects SHA-384, so the object reports 48 digest bytes while its block size stays
    // the same as for SHA-512.
    CCryptSha512 hash(true);
    ICryptHash& object = hash;
    EXPECT_EQ(object.DigestSize(), CRYPT_SHA384_DIGEST_BYTES);
    EXPECT_EQ(object.BlockSize(), CRYPT_SHA512_BLOCK_BYTES);
    object.Update("abc", 3);
    const std::string first = Sha512Hex(object.Final(), CRYPT_SHA384_DIGEST_BYTES);
    EXPECT_EQ(Sha512Hex(object.Final(), CRYPT_SHA384_DIGEST_BYTES), first);
    object.Reset();
    object.Update("ab", 2);
    object.Update("c", 1);
    EXPECT_EQ(Sha512Hex(object.Final(), CRYPT_SHA384_DIGEST_BYTES), first);
    // Ties the object to the one-shot function. Without it, the checks above would also accept a
    // wrong digest that was merely repeated.
    EXPECT_EQ(first, Sha512Digest(true, "abc"));
}
