// RSA against OpenSSL: premaster encryption its private key reverses,
// signatures it makes, and the keys and signatures that must be refused.

#include "Services/TlsRsa/TrRsa.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <string>

#include "Services/BigNum/BigNum.h"
#include "Services/TlsRsa/TrDer.h"
#include "tests/Peers/TlsTestPki.h"

// Apart from the other test files built in the same unit.
namespace TrRsaTestLocal {

namespace {

// The RSAPublicKey of an OpenSSL key, as a certificate carries it.
std::string PublicKeyDer(EVP_PKEY* key) {
    uint8_t* bytes = nullptr;
    const int length = i2d_PublicKey(key, &bytes);
    std::string der(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    OPENSSL_free(bytes);
    return der;
}

void Parse(EVP_PKEY* key, CBigNum* n, CBigNum* e) {
    const std::string der = PublicKeyDer(key);
    ASSERT_TRUE(RsaParsePublicKey(n, e, reinterpret_cast<const uint8_t*>(der.data()), static_cast<uint32_t>(der.size())));
}

std::string Sign(EVP_PKEY* key, const EVP_MD* digest, const std::string& data) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, digest, nullptr, key);
    size_t length = 0;
    EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::string signature(length, '\0');
    EVP_DigestSign(context, reinterpret_cast<uint8_t*>(signature.data()), &length,
                   reinterpret_cast<const uint8_t*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    return signature;
}

// An RSASSA-PSS signature by OpenSSL: the hash, MGF1's hash and the salt length.
std::string SignPss(EVP_PKEY* key, const EVP_MD* digest, const EVP_MD* mgf, int salt, const std::string& data) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_PKEY_CTX* keyContext = nullptr;
    EVP_DigestSignInit(context, &keyContext, digest, nullptr, key);
    EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING);
    EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, salt);
    EVP_PKEY_CTX_set_rsa_mgf1_md(keyContext, mgf);
    size_t length = 0;
    EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::string signature(length, '\0');
    EVP_DigestSign(context, reinterpret_cast<uint8_t*>(signature.data()), &length,
                   reinterpret_cast<const uint8_t*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    signature.resize(length);
    return signature;
}

bool VerifyPss(const CBigNum& n, const CBigNum& e, uint32_t hash, uint32_t mgf, uint32_t salt, const std::string& data,
               const std::string& signature) {
    return RsaVerifyPss(n, e, hash, mgf, salt, reinterpret_cast<const uint8_t*>(data.data()),
                        static_cast<uint32_t>(data.size()), reinterpret_cast<const uint8_t*>(signature.data()),
                        static_cast<uint32_t>(signature.size()));
}

bool Verify(const CBigNum& n, const CBigNum& e, uint32_t hash, const std::string& data, const std::string& signature) {
    return RsaVerify(n, e, hash, reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()),
                     reinterpret_cast<const uint8_t*>(signature.data()), static_cast<uint32_t>(signature.size()));
}

}  // namespace

TEST(TrRsa, ThePremasterSecretIsWhatThePrivateKeyDecrypts) {
    EVP_PKEY* key = TlsTestSharedKey(2);
    CBigNum n;
    CBigNum e;
    Parse(key, &n, &e);
    const std::string premaster = "\x03\x03" + std::string(46, 'p');
    std::string first;
    for (int round = 0; round < 2; ++round) {
        uint8_t out[256];
        uint32_t length = sizeof out;
        ASSERT_TRUE(RsaEncryptPkcs1(out, &length, n, e, reinterpret_cast<const uint8_t*>(premaster.data()), 48));
        ASSERT_EQ(length, 256u);
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_decrypt_init(context);
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
        uint8_t plain[256];
        size_t plainLength = sizeof plain;
        ASSERT_EQ(EVP_PKEY_decrypt(context, plain, &plainLength, out, length), 1);
        EVP_PKEY_CTX_free(context);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), plainLength), premaster);
        // Fresh random padding each time.
        const std::string encrypted(reinterpret_cast<char*>(out), length);
        EXPECT_NE(encrypted, first);
        first = encrypted;
    }
    uint8_t out[256];
    uint32_t length = sizeof out;
    const std::string tooLong(246, 'x');
    EXPECT_FALSE(RsaEncryptPkcs1(out, &length, n, e, reinterpret_cast<const uint8_t*>(tooLong.data()), 246));
    length = 255;
    EXPECT_FALSE(RsaEncryptPkcs1(out, &length, n, e, reinterpret_cast<const uint8_t*>(premaster.data()), 48));
}

TEST(TrRsa, SignaturesVerifyExactlyAsMade) {
    EVP_PKEY* key = TlsTestSharedKey(1);
    CBigNum n;
    CBigNum e;
    Parse(key, &n, &e);
    const std::string data = "to be signed";
    const std::string sha1 = Sign(key, EVP_sha1(), data);
    const std::string sha256 = Sign(key, EVP_sha256(), data);
    EXPECT_TRUE(Verify(n, e, DER_OID_SHA1, data, sha1));
    EXPECT_TRUE(Verify(n, e, DER_OID_SHA256, data, sha256));
    EXPECT_FALSE(Verify(n, e, DER_OID_SHA256, data, sha1));
    EXPECT_FALSE(Verify(n, e, DER_OID_SHA1, "to be signeD", sha1));
    std::string changed = sha256;
    changed[100] ^= 1;
    EXPECT_FALSE(Verify(n, e, DER_OID_SHA256, data, changed));
    EXPECT_FALSE(Verify(n, e, DER_OID_SHA256, data, sha256.substr(1)));
    EXPECT_FALSE(Verify(n, e, DER_OID_SHA256, data, std::string(256, '\xFF')));  // not below n
    EXPECT_FALSE(Verify(n, e, DER_OID_SHA256, data, std::string(256, '\0')));
}

TEST(TrRsa, EverySha2SignatureVerifiesAsMadeAndOnlySo) {
    EVP_PKEY* key = TlsTestSharedKey(1);
    CBigNum n;
    CBigNum e;
    Parse(key, &n, &e);
    const std::string data = "to be signed";
    const struct {
        const EVP_MD* digest;
        uint32_t hash;
    } hashes[] = {{EVP_sha384(), DER_OID_SHA384}, {EVP_sha512(), DER_OID_SHA512}};
    for (const auto& h : hashes) {
        const std::string signature = Sign(key, h.digest, data);
        EXPECT_TRUE(Verify(n, e, h.hash, data, signature)) << h.hash;
        EXPECT_FALSE(Verify(n, e, h.hash, data + ".", signature)) << h.hash;
        EXPECT_FALSE(Verify(n, e, h.hash == DER_OID_SHA384 ? DER_OID_SHA512 : DER_OID_SHA384, data, signature));
    }
}

TEST(TrRsa, PssSignaturesVerifyWithTheirParametersOnly) {
    // 2048 bits, and 2049, whose encoded message fills the modulus's bytes
    // but the first: the leading zero byte and the top bits' mask.
    for (const int bits : {2048, 2049}) {
        EVP_PKEY* key = TlsTestSharedKey(7, bits);
        CBigNum n;
        CBigNum e;
        Parse(key, &n, &e);
        const std::string data = "to be signed with salt";
        const struct {
            const char* what;
            const EVP_MD* digest;
            const EVP_MD* mgf;
            int salt;
            uint32_t hash;
            uint32_t mgfHash;
        } cases[] = {
            {"SHA-256, its length of salt", EVP_sha256(), EVP_sha256(), 32, DER_OID_SHA256, DER_OID_SHA256},
            {"SHA-384, no salt", EVP_sha384(), EVP_sha384(), 0, DER_OID_SHA384, DER_OID_SHA384},
            {"SHA-512, 64 bytes of salt", EVP_sha512(), EVP_sha512(), 64, DER_OID_SHA512, DER_OID_SHA512},
            {"SHA-256 over MGF1 with SHA-1", EVP_sha256(), EVP_sha1(), 20, DER_OID_SHA256, DER_OID_SHA1},
            {"SHA-1", EVP_sha1(), EVP_sha1(), 20, DER_OID_SHA1, DER_OID_SHA1},
        };
        for (const auto& c : cases) {
            const std::string signature = SignPss(key, c.digest, c.mgf, c.salt, data);
            ASSERT_FALSE(signature.empty()) << c.what;
            EXPECT_TRUE(VerifyPss(n, e, c.hash, c.mgfHash, c.salt, data, signature)) << bits << " " << c.what;
            EXPECT_FALSE(VerifyPss(n, e, c.hash, c.mgfHash, c.salt + 1, data, signature)) << bits << " " << c.what;
            EXPECT_FALSE(VerifyPss(n, e, c.hash, c.mgfHash, c.salt, data + "!", signature)) << bits << " " << c.what;
            const uint32_t otherMgf = c.mgfHash == DER_OID_SHA1 ? DER_OID_SHA256 : DER_OID_SHA1;
            EXPECT_FALSE(VerifyPss(n, e, c.hash, otherMgf, c.salt, data, signature)) << bits << " " << c.what;
            std::string changed = signature;
            changed[changed.size() / 2] ^= 0x10;
            EXPECT_FALSE(VerifyPss(n, e, c.hash, c.mgfHash, c.salt, data, changed)) << bits << " " << c.what;
            EXPECT_FALSE(Verify(n, e, c.hash, data, signature)) << "PKCS #1 v1.5 " << bits << " " << c.what;
        }
        // A salt that leaves no room, and a hash this check does not take.
        const std::string signature = SignPss(key, EVP_sha256(), EVP_sha256(), 32, data);
        EXPECT_FALSE(VerifyPss(n, e, DER_OID_SHA256, DER_OID_SHA256, 0xFFFFFFF0u, data, signature));
        EXPECT_FALSE(VerifyPss(n, e, DER_OID_UNKNOWN, DER_OID_SHA256, 32, data, signature));
        EXPECT_FALSE(VerifyPss(n, e, DER_OID_SHA256, DER_OID_SHA256, 32, data, std::string(signature.size(), '\0')));
    }
}

TEST(TrRsa, PublicKeysNeedAnOddExponentOfThreeOrMore) {
    const auto key = [](const std::string& n, const std::string& e) {
        const std::string integers = TlsTestDerElement(0x02, n) + TlsTestDerElement(0x02, e);
        return TlsTestDerElement(0x30, integers);
    };
    const std::string modulus = std::string(1, '\0') + std::string(64, '\xC5');
    const struct {
        const char* what;
        std::string der;
        bool ok;
    } cases[] = {
        {"65537", key(modulus, std::string("\x01\x00\x01", 3)), true},
        {"3", key(modulus, "\x03"), true},
        {"1", key(modulus, "\x01"), false},
        {"an even exponent", key(modulus, std::string("\x01\x00\x00", 3)), false},
        {"a negative modulus", key(std::string(64, '\xC5'), "\x03"), false},
        {"an even modulus", key(std::string(1, '\0') + std::string(64, '\xC4'), "\x03"), false},
        {"a byte after the key", key(modulus, "\x03") + "x", false},
        {"a third integer", TlsTestDerElement(0x30, TlsTestDerElement(0x02, modulus) + TlsTestDerElement(0x02, "\x03") +
                                                        TlsTestDerElement(0x02, "\x03")),
         false},
    };
    for (const auto& c : cases) {
        CBigNum n;
        CBigNum e;
        EXPECT_EQ(RsaParsePublicKey(&n, &e, reinterpret_cast<const uint8_t*>(c.der.data()),
                                    static_cast<uint32_t>(c.der.size())),
                  c.ok)
            << c.what;
    }
}

}  // namespace TrRsaTestLocal
