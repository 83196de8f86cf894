#include "Services/Crypt/CptSha256.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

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
        const size_t split = length / 3;
        const void* pieces[] = {data.data(), data.data() + split, data.data() + length};
        const size_t sizes[] = {split, length - split, 0};
        uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
        CryptSha256(digest, 3, pieces, sizes);
        ASSERT_EQ(Hex(digest), Hex(expected)) << "length " << length;

        CCryptSha256 hash;
        for (size_t i = 0; i < length; i += 7)
            hash.Update(data.data() + i, length - i < 7 ? length - i : 7);
        ASSERT_EQ(Hex(hash.Final()), Hex(expected)) << "length " << length;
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

TEST_F(CptSha256DeathTest, UpdateAfterFinalIsAnAssertion) {
    EXPECT_ASSERTION(
        {
            CCryptSha256 hash;
            hash.Final();
            hash.Update("x", 1);
        },
        "!m_complete");
}
