/*
 * Checks the AES-CBC object against published vectors and OpenSSL, and the counter, comparison and
 * random helpers beside it. A CCryptCbc keeps a chaining value that SetInitVector sets and that
 * encrypting or decrypting moves on, so a test sets the vector again before it starts a new
 * message or turns round. Cipher runs the object under test and Oracle runs OpenSSL on the same
 * key, vector and input. The functions near the end each break one precondition, and the last test
 * expects the matching assertion.
 */
#include "Services/Crypt/CptCbc.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptAes.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

// Apart from the other test files built in the same unit.
namespace CptCbcTestLocal {

namespace {

// Turns pairs of digits into bytes, "6b" into 0x6B, and stops at the terminator or at a single
// digit left over.
std::string Unhex(const char* hex) {
    std::string bytes;
    for (; hex[0] && hex[1]; hex += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex, 2), nullptr, 16));
    return bytes;
}

// Runs one call on the object and copies the output to a string for comparison. It doesn't touch
// the vector, so a second call continues the chain of the first.
std::string Cipher(CCryptCbc* cbc, bool encrypt, const std::string& input) {
    TArray<uint8_t> out;
    if (encrypt)
        cbc->Encrypt(&out, static_cast<unsigned>(input.size()), input.data());
    else
        cbc->Decrypt(&out, static_cast<unsigned>(input.size()), input.data());
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Count());
}

std::string Oracle(bool encrypt, const std::string& key, const std::string& iv, const std::string& input) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // A 32-byte key selects AES-256 and other lengths AES-128, so this takes 16- and 32-byte keys.
    EVP_CipherInit_ex(context, key.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc(), nullptr,
                      reinterpret_cast<const uint8_t*>(key.data()), reinterpret_cast<const uint8_t*>(iv.data()),
                      encrypt ? 1 : 0);
    // Without padding the output is as long as the input, and the single update call delivers it
    // whole. The input must therefore be a whole number of 16-byte blocks.
    EVP_CIPHER_CTX_set_padding(context, 0);
    std::string out(input.size(), '\0');
    int length = 0;
    EVP_CipherUpdate(context, reinterpret_cast<uint8_t*>(out.data()), &length,
                     reinterpret_cast<const uint8_t*>(input.data()), static_cast<int>(input.size()));
    EVP_CIPHER_CTX_free(context);
    return out;
}

const std::string IV = Unhex("000102030405060708090a0b0c0d0e0f");

using CptCbcDeathTest = TestDataHome;

}  // namespace

TEST(CptCbc, NistVectorsBothWays) {
    const std::string plain = Unhex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f"
        "9b17ad2b417be66c3710");
    const struct {
        const char* key;
        const char* cipher;
    } vectors[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa168"
         "1fac09120eca307586e1a7"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c3"
         "9be9fcda6c19078c6a9d1b"},
    };
    for (const auto& v : vectors) {
        const std::string key = Unhex(v.key);
        TMemOwner<CCryptCbc> cbc(CryptAesCbcCreate(key.data(), static_cast<unsigned>(key.size())));
        cbc->SetInitVector(16, IV.data());
        EXPECT_EQ(Cipher(cbc.Get(), true, plain), Unhex(v.cipher)) << v.key;
        // Encrypting has moved the chain to the last cipher block, so the vector is set again
        // before the same message is decrypted.
        cbc->SetInitVector(16, IV.data());
        EXPECT_EQ(Cipher(cbc.Get(), false, Unhex(v.cipher)), plain) << v.key;
    }
}

TEST(CptCbc, TheChainCarriesOverCallsAndAnEmptyCallLeavesIt) {
    const std::string key(16, 'k');
    // The first two blocks are equal, so they encrypt alike unless the chain links them.
    const std::string plain = std::string(32, 'p') + std::string(16, 'q');
    TMemOwner<CCryptCbc> cbc(CryptAesCbcCreate(key.data(), 16));
    cbc->SetInitVector(16, IV.data());
    const std::string whole = Cipher(cbc.Get(), true, plain);
    cbc->SetInitVector(16, IV.data());
    std::string pieces = Cipher(cbc.Get(), true, plain.substr(0, 16));
    // An empty call in the other direction sits between the two pieces. If it touched the chaining
    // value, the second piece would no longer match the end of whole.
    EXPECT_EQ(Cipher(cbc.Get(), false, ""), "");
    pieces += Cipher(cbc.Get(), true, plain.substr(16));
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(whole, Oracle(true, key, IV, plain));
}

TEST(CptCbc, LongRunsDecryptInPlaceLikeTheOracle) {
    const std::string key = Unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    // These are 1, 64, 65, 313 and 1152 blocks, so single blocks, long runs and runs with an odd
    // block over are covered.
    for (const size_t bytes : {16u, 1024u, 1040u, 5008u, 18432u}) {
        const std::vector<uint8_t> random = TestRandomBytes(bytes, static_cast<unsigned>(bytes));
        const std::string plain(random.begin(), random.end());
        const std::string cipher = Oracle(true, key, IV, plain);
        TMemOwner<CCryptCbc> cbc(CryptAesCbcCreate(key.data(), 32));
        cbc->SetInitVector(16, IV.data());
        std::string buffer = cipher;
        auto* data = reinterpret_cast<uint8_t*>(buffer.data());
        // Source and destination are the same bytes. Decrypting a block needs the cipher block
        // before it, which working in place overwrites, so the implementation has to hold on to
        // it.
        cbc->DecryptBytes(data, data, static_cast<unsigned>(bytes));
        EXPECT_TRUE(buffer == plain) << bytes;
        cbc->SetInitVector(16, IV.data());
        cbc->EncryptBytes(data, data, static_cast<unsigned>(bytes));
        EXPECT_TRUE(buffer == cipher) << bytes;
    }
}

// Deciphering generated vectors with the same key brings back the counter values behind them,
// which makes the counter visible from outside.
TEST(CptCbc, GeneratedIvsAreTheCipherImagesOfACounterThatSetKeyRestarts) {
    const std::string key(16, 'k');
    TMemOwner<CCryptCbc> cbc(CryptAesCbcCreate(key.data(), 16));
    TMemOwner<CKeyAes> aes(CryptCreateKeyAes(16, key.data()));
    uint8_t iv[2][16];
    cbc->GenerateInitVector(iv[0], 16);
    cbc->GenerateInitVector(iv[1], 16);
    uint8_t counter[2][16];
    aes->DecryptBlocks(counter, iv, 2);
    // One step on from the first recovered value must give the second.
    CryptCounterIncrement(counter[0], 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(counter[0]), 16), std::string(reinterpret_cast<char*>(counter[1]), 16));
    cbc->SetKey(key.data(), 16);
    uint8_t restarted[16];
    cbc->GenerateInitVector(restarted, 16);
    aes->DecryptBlocks(restarted, restarted, 1);
    // This is the value the counter would have had next. After SetKey the recovered value must
    // differ from it, which shows that the counter was started afresh and did not run on.
    CryptCounterIncrement(counter[1], 16);
    EXPECT_NE(std::string(reinterpret_cast<char*>(restarted), 16), std::string(reinterpret_cast<char*>(counter[1]), 16));
}

TEST(CptCbc, CounterAndComparisonUtilities) {
    // The counter has its lowest byte first, so the carry moves to higher addresses: FF FF 00
    // becomes 00 00 01. When the carry leaves the last byte the counter wraps to zero. Strings
    // with NULs in them are built with a length, as a plain literal would end at the first one.
    const struct {
        std::string before;
        std::string after;
    } counters[] = {
        {std::string("\xFF\xFF\x00", 3), std::string("\x00\x00\x01", 3)},
        {"\xFF\xFF", std::string("\x00\x00", 2)},
        {std::string("\x01\x00", 2), std::string("\x02\x00", 2)},
    };
    for (const auto& c : counters) {
        std::string counter = c.before;
        CryptCounterIncrement(counter.data(), counter.size());
        EXPECT_EQ(counter, c.after);
    }
    // The result is 1 for equal and 0 for different, unlike memcmp. The differing byte is tried at
    // the front and at the back, and zero bytes compare as equal.
    EXPECT_EQ(CryptEqual("abcd", "abcd", 4), 1);
    EXPECT_EQ(CryptEqual("abcd", "xbcd", 4), 0);
    EXPECT_EQ(CryptEqual("abcd", "abcx", 4), 0);
    EXPECT_EQ(CryptEqual("a", "b", 0), 1);
    // Both buffers start as zeros, so a fill that wrote nothing would leave them equal and fail
    // the check. Two real fills of 32 bytes agree by chance once in 2^256.
    uint8_t random[2][32] = {};
    CryptRandomFill(random[0], 32);
    CryptRandomFill(random[1], 32);
    EXPECT_EQ(CryptEqual(random[0], random[1], 32), 0);
}

static void EncryptWithoutAnIv() {
    TMemOwner<CCryptCbc> cbc(CryptAesCbcCreate("0123456789abcdef", 16));
    TArray<uint8_t> out;
    cbc->Encrypt(&out, 16, "0123456789abcdef");
}

// The vector is set first, so that the length of 15 is the one broken rule and its assertion is
// the one reached.
static void DecryptPartOfABlock() {
    TMemOwner<CCryptCbc> cbc(CryptAesCbcCreate("0123456789abcdef", 16));
    cbc->SetInitVector(16, "0123456789abcdef");
    TArray<uint8_t> out;
    cbc->Decrypt(&out, 15, "0123456789abcdef");
}

static void ShortIv() {
    TMemOwner<CCryptCbc> cbc(CryptAesCbcCreate("0123456789abcdef", 16));
    cbc->SetInitVector(8, "01234567");
}

TEST_F(CptCbcDeathTest, MissingIvsPartialBlocksAndWrongIvLengthsAreAssertions) {
    // The expected strings are the text of the asserted expressions, so rewording a condition in
    // the cipher code means changing it here too.
    EXPECT_ASSERTION(EncryptWithoutAnIv(), "m_initVector.Count()");
    EXPECT_ASSERTION(DecryptPartOfABlock(), "!(sourceBytes % m_crypt->GetBlockBytes())");
    EXPECT_ASSERTION(ShortIv(), "initVectorBytes == GetInitVectorBytes()");
}

}  // namespace CptCbcTestLocal
