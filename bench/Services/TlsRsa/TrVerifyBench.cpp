// Certificate signature checks against OpenSSL's: RSASSA-PSS with SHA-256
// and PKCS #1 v1.5 with SHA-512, each over a 1 KiB to-be-signed part with a
// 2048-bit key, as a chain check meets them.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <string>

#include "Services/BigNum/BigNum.h"
#include "Services/TlsRsa/TrDer.h"
#include "Services/TlsRsa/TrRsa.h"
#include "tests/Peers/TlsTestPki.h"

namespace {

// A message, its signature and the public key parts, made once and then shared, so both verifiers
// work on the same bytes.
struct Signed {
    // Also serves as the mark that the entry has been made: empty means not yet.
    std::string data;
    std::string signature;
    CBigNum n;
    CBigNum e;
};

// The key's signature over the data, PSS (salt of the digest's length) or not.
const Signed& SignedWith(bool pss) {
    // One entry per padding, with the flag as index: false is 0, true is 1. Later calls return the
    // same entry, so the references handed out stay good.
    static Signed made[2];
    Signed& s = made[pss];
    if (!s.data.empty())
        return s;
    EVP_PKEY* key = TlsTestSharedKey(1);
    s.data.assign(1024, '\0');
    // The cast keeps the low eight bits: indexes 0, 1 and 9 give 7, 38 and 30 (286 - 256). As 31
    // is odd, the pattern repeats only after 256 bytes.
    for (size_t i = 0; i < s.data.size(); ++i)
        s.data[i] = static_cast<char>(i * 31 + 7);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Set by the init call and owned by context, so it goes with context and must not be freed
    // separately.
    EVP_PKEY_CTX* keyContext = nullptr;
    EVP_DigestSignInit(context, &keyContext, pss ? EVP_sha256() : EVP_sha512(), nullptr, key);
    if (pss) {
        // RSA keys default to PKCS #1 v1.5 padding, so only PSS needs setting up. The padding goes
        // first because a salt length is accepted only in PSS mode.
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING);
        EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_DIGEST);
    }
    size_t length = 0;
    // With a null output this only reports the room needed, 256 bytes for a 2048-bit key; the
    // second call signs.
    EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const uint8_t*>(s.data.data()), s.data.size());
    s.signature.resize(length);
    EVP_DigestSign(context, reinterpret_cast<uint8_t*>(s.signature.data()), &length,
                   reinterpret_cast<const uint8_t*>(s.data.data()), s.data.size());
    EVP_MD_CTX_free(context);
    // Starting from null makes i2d_PublicKey allocate the buffer, which is released only after the
    // parse has read it.
    uint8_t* der = nullptr;
    const int derBytes = i2d_PublicKey(key, &der);
    RsaParsePublicKey(&s.n, &s.e, der, static_cast<uint32_t>(derBytes));
    OPENSSL_free(der);
    return s;
}

void Verify_Vl(benchmark::State& state, bool pss) {
    // Any signing happens here, before the loop, and stays out of the measured time.
    const Signed& s = SignedWith(pss);
    // The digest has to match the one SignedWith used for this padding; 32 equals its PSS salt
    // length, that of a SHA-256 digest.
    const RsaSignatureScheme scheme = {pss, pss ? DER_OID_SHA256 : DER_OID_SHA512, DER_OID_SHA256, 32};
    for (auto _ : state) {
        const bool ok = RsaVerifyScheme(s.n, s.e, scheme, reinterpret_cast<const uint8_t*>(s.data.data()),
                                        static_cast<uint32_t>(s.data.size()),
                                        reinterpret_cast<const uint8_t*>(s.signature.data()),
                                        static_cast<uint32_t>(s.signature.size()));
        if (!ok)
            state.SkipWithError("the signature does not verify");
        benchmark::DoNotOptimize(ok);
    }
}

void Verify_Peer(benchmark::State& state, bool pss) {
    const Signed& s = SignedWith(pss);
    EVP_PKEY* key = TlsTestSharedKey(1);
    for (auto _ : state) {
        // Built anew in each pass, so allocation, set-up and release count towards the peer's
        // time.
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_PKEY_CTX* keyContext = nullptr;
        EVP_DigestVerifyInit(context, &keyContext, pss ? EVP_sha256() : EVP_sha512(), nullptr, key);
        if (pss) {
            EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING);
            EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_DIGEST);
        }
        const int ok = EVP_DigestVerify(context, reinterpret_cast<const uint8_t*>(s.signature.data()),
                                        s.signature.size(), reinterpret_cast<const uint8_t*>(s.data.data()),
                                        s.data.size());
        EVP_MD_CTX_free(context);
        // Failure may be 0 or a negative value, so only an exact 1 counts as verified.
        if (ok != 1)
            state.SkipWithError("the signature does not verify");
        benchmark::DoNotOptimize(ok);
    }
}

// BENCHMARK takes a function of the state alone, so these wrappers fix the padding flag.
void Pss_Vl(benchmark::State& state) { Verify_Vl(state, true); }
void Pss_Peer(benchmark::State& state) { Verify_Peer(state, true); }
void Pkcs1Sha512_Vl(benchmark::State& state) { Verify_Vl(state, false); }
void Pkcs1Sha512_Peer(benchmark::State& state) { Verify_Peer(state, false); }

}  // namespace

BENCHMARK(Pss_Vl)->Name("RsaVerifyPssSha256/2048/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(Pss_Peer)->Name("RsaVerifyPssSha256/2048/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(Pkcs1Sha512_Vl)->Name("RsaVerifySha512/2048/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(Pkcs1Sha512_Peer)->Name("RsaVerifySha512/2048/Peer")->Unit(benchmark::kMicrosecond);
