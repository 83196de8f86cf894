/*
 * Checks HMAC over SHA-1 and SHA-256 against published vectors and against OpenSSL. Mac drives the
 * class under test through SetKey, Update and Final, while Oracle computes the same MAC in one
 * OpenSSL call, and both return hex text for comparison. A message has to begin with SetKey and
 * ends at Final. The death tests break that order and expect an assertion.
 */
#include "Services/Crypt/CptHmac.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

// Apart from the other test files built in the same unit.
namespace CptHmacTestLocal {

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

CCryptHmac* Create(bool sha256) { return sha256 ? CryptHmacSha256Create() : CryptHmacSha1Create(); }

// The piece length is 1 + at % 7, and the loop advances by the same amount, so pieces run 1, 2, 4,
// 1, 2, 4 and so on. The eight bytes of "Hi There" go in as 1, 2, 4 and 1. An empty message makes
// no Update call.
std::string Mac(bool sha256, const std::string& key, const std::string& message) {
    TMemOwner<CCryptHmac> hmac(Create(sha256));
    hmac->SetKey(key.data(), static_cast<unsigned>(key.size()));
    // In uneven pieces: the MAC must not depend on them.
    for (size_t at = 0; at < message.size(); at += 1 + at % 7)
        hmac->Update(message.data() + at, std::min(message.size() - at, 1 + at % 7));
    return Hex(hmac->Final(), hmac->DigestSize());
}

std::string Oracle(bool sha256, const std::string& key, const std::string& message) {
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // The buffer has room for the longest digest OpenSSL offers, and length comes back as 20 for
    // SHA-1 or 32 for SHA-256, so only the written bytes are turned into hex.
    HMAC(sha256 ? EVP_sha256() : EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const uint8_t*>(message.data()), message.size(), out, &length);
    return Hex(out, length);
}

using CptHmacDeathTest = TestDataHome;

}  // namespace

// Both hashes use 64-byte blocks, so the keys of 80 and 131 bytes are too long to be used
// directly, and HMAC hashes them first.
TEST(CptHmac, PublishedVectorsIncludingKeysLongerThanABlock) {
    const std::string longMessage = "Test Using Larger Than Block-Size Key - Hash Key First";
    EXPECT_EQ(Mac(false, std::string(20, '\x0b'), "Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(Mac(false, "Jefe", "what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(Mac(false, std::string(80, '\xaa'), longMessage), "aa4ae5e15272d00e95705637ce8a3b55ed402112");
    EXPECT_EQ(Mac(true, std::string(20, '\x0b'), "Hi There"),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(Mac(true, "Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Mac(true, std::string(131, '\xaa'), longMessage),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(CptHmac, MatchesTheOracleForKeysAroundTheBlockLength) {
    const std::string message(300, 'm');
    for (const bool sha256 : {false, true}) {
        // A key of 64 bytes fills the block exactly, 63 still needs zero padding, and 65 is the
        // first length that must be hashed.
        for (const size_t keyBytes : {0u, 1u, 63u, 64u, 65u, 200u}) {
            const std::string key(keyBytes, static_cast<char>(0x30 + keyBytes));
            EXPECT_EQ(Mac(sha256, key, message), Oracle(sha256, key, message)) << sha256 << " " << keyBytes;
        }
    }
}

TEST(CptHmac, EachMessageStartsWithSetKeyAndFinalRepeatsItsMac) {
    TMemOwner<CCryptHmac> hmac(CryptHmacSha1Create());
    hmac->SetKey("key", 3);
    hmac->Update("first", 5);
    // Hex copies the digest into a string, so first stays valid for the last comparison, after the
    // object has worked on another message.
    const std::string first = Hex(hmac->Final(), 20);
    EXPECT_EQ(Hex(hmac->Final(), 20), first);
    // SetKey alone opens the second message. Reset is no substitute, even with the same key, as
    // ResetAnHmac shows.
    hmac->SetKey("key", 3);
    hmac->Update("second", 6);
    EXPECT_EQ(Hex(hmac->Final(), 20), Oracle(false, "key", "second"));
    EXPECT_EQ(first, Oracle(false, "key", "first"));
}

static void ResetAnHmac() {
    TMemOwner<CCryptHmac> hmac(CryptHmacSha256Create());
    hmac->SetKey("k", 1);
    hmac->Reset();
}

static void UpdateWithoutAKey() {
    TMemOwner<CCryptHmac> hmac(CryptHmacSha256Create());
    hmac->Update("x", 1);
}

static void UpdateAfterFinal() {
    TMemOwner<CCryptHmac> hmac(CryptHmacSha256Create());
    hmac->SetKey("k", 1);
    hmac->Final();
    hmac->Update("x", 1);
}

// The two Update cases expect the same condition but fail different halves of it: without a key
// m_initialized is false, and after Final m_complete is true.
TEST_F(CptHmacDeathTest, ResetAndUpdatesOutsideAMessageAreAssertions) {
    EXPECT_ASSERTION(ResetAnHmac(), "CCryptHmac must be initialized with a key");
    EXPECT_ASSERTION(UpdateWithoutAKey(), "m_initialized && !m_complete");
    EXPECT_ASSERTION(UpdateAfterFinal(), "m_initialized && !m_complete");
}

}  // namespace CptHmacTestLocal
