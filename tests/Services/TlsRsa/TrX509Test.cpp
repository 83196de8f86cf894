// Certificate chains made with OpenSSL, checked against the trust anchors:
// the host name, lifetimes, extensions, constraints, algorithms, and
// signatures forged for an authority whose exponent is 3.

#include "Services/TlsRsa/TrX509.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <random>
#include <string>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Services/BigNum/BigNum.h"
#include "Services/Tls/TlsRecord.h"
#include "tests/Peers/TlsTestPki.h"
#include "tests/Services/TlsRsa/TrRealRoots.h"
#include "tests/Support/LogCapture.h"
#include "tests/Services/Tls/TlsTestChain.h"

// Apart from the other test files built in the same unit.
namespace TrX509TestLocal {

namespace {

FileTime ToFileTime(time_t seconds) {
    return TIME_FILETIME_UNIX + static_cast<FileTime>(seconds) * TIME_TICKS_PER_SECOND;
}

ETrChainResult Check(const std::vector<std::string>& ders, const char* host = "portal.test",
                     FileTime now = ToFileTime(std::time(nullptr))) {
    const std::string list = TlsTestCertificateList(ders);
    TlsReader reader(list.data(), static_cast<unsigned>(list.size()));
    CBigNum n;
    CBigNum e;
    return TrCheckCertificateChain(&reader, host, static_cast<uint32_t>(std::strlen(host)), now, &n, &e);
}

TlsTestCert Leaf(const TlsTestChain& chain, TlsTestCertPlan plan, EVP_PKEY* signer = nullptr) {
    return TlsTestMakeCert(plan, TlsTestSharedKey(2), chain.intermediate.get(),
                           signer ? signer : TlsTestSharedKey(1));
}

TlsTestCertPlan LeafPlan() {
    TlsTestCertPlan plan;
    plan.commonName = "portal.test";
    plan.dnsNames = {"portal.test"};
    return plan;
}

class TrX509Test : public testing::Test {
protected:
    void SetUp() override { TlsTestStandardChain().Trust(); }
    void TearDown() override { TrTrustAnchorsClear(); }
};

// ---- A signature forged for exponent 3 ----

struct BnFree {
    void operator()(BIGNUM* n) const { BN_free(n); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn NewBn() { return Bn(BN_new()); }

// The integer cube root, rounded down.
Bn CubeRoot(const BIGNUM* a, BN_CTX* context) {
    Bn low = NewBn();
    Bn high = NewBn();
    Bn mid = NewBn();
    Bn cube = NewBn();
    BN_zero(low.get());
    BN_set_bit(high.get(), BN_num_bits(a) / 3 + 2);
    while (BN_cmp(low.get(), high.get()) < 0) {
        BN_add(mid.get(), low.get(), high.get());
        BN_add_word(mid.get(), 1);
        BN_rshift1(mid.get(), mid.get());
        BN_sqr(cube.get(), mid.get(), context);
        BN_mul(cube.get(), cube.get(), mid.get(), context);
        if (BN_cmp(cube.get(), a) <= 0)
            BN_copy(low.get(), mid.get());
        else
            BN_sub(high.get(), mid.get(), BN_value_one());
    }
    return low;
}

// A value s whose cube, without any reduction, reads 00 01, then nonzero
// bytes, then the suffix: what a check that takes any nonzero padding would
// accept. The suffix must be odd.
std::string ForgeCubeSignature(size_t k, const std::string& suffix) {
    BN_CTX* context = BN_CTX_new();
    const int m = static_cast<int>(8 * suffix.size());
    Bn c(BN_bin2bn(reinterpret_cast<const uint8_t*>(suffix.data()), static_cast<int>(suffix.size()), nullptr));
    Bn modulus = NewBn();
    BN_set_bit(modulus.get(), m);
    // x^3 = c modulo 2^m, one bit at a time.
    Bn x = NewBn();
    BN_one(x.get());
    Bn t = NewBn();
    for (int bit = 1; bit < m; ++bit) {
        BN_sqr(t.get(), x.get(), context);
        BN_mul(t.get(), t.get(), x.get(), context);
        BN_sub(t.get(), t.get(), c.get());
        BN_nnmod(t.get(), t.get(), modulus.get(), context);
        if (BN_is_bit_set(t.get(), bit))
            BN_set_bit(x.get(), bit);
    }
    Bn bottom = NewBn();
    Bn top = NewBn();
    BN_set_bit(bottom.get(), static_cast<int>(8 * (k - 2)));
    BN_set_bit(top.get(), static_cast<int>(8 * (k - 2) + 1));
    Bn first = CubeRoot(bottom.get(), context);
    Bn last = CubeRoot(top.get(), context);
    BN_rshift(first.get(), first.get(), m);
    BN_rshift(last.get(), last.get(), m);
    BN_sub(last.get(), last.get(), first.get());
    std::string forged;
    std::mt19937 random(3);
    Bn s = NewBn();
    Bn cube = NewBn();
    for (int attempt = 0; attempt < 1000 && forged.empty(); ++attempt) {
        BN_rand_range(s.get(), last.get());
        BN_add(s.get(), s.get(), first.get());
        BN_lshift(s.get(), s.get(), m);
        BN_add(s.get(), s.get(), x.get());
        BN_sqr(cube.get(), s.get(), context);
        BN_mul(cube.get(), cube.get(), s.get(), context);
        std::string block(k, '\0');
        BN_bn2binpad(cube.get(), reinterpret_cast<uint8_t*>(block.data()), static_cast<int>(k));
        if (block[0] != 0 || block[1] != 1 || block.substr(k - suffix.size()) != suffix ||
            block.find('\0', 2) != k - suffix.size())
            continue;
        forged.assign(k, '\0');
        BN_bn2binpad(s.get(), reinterpret_cast<uint8_t*>(forged.data()), static_cast<int>(k));
    }
    BN_CTX_free(context);
    return forged;
}

std::string TbsOf(X509* cert) {
    uint8_t* bytes = nullptr;
    const int length = i2d_re_X509_tbs(cert, &bytes);
    std::string tbs(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    OPENSSL_free(bytes);
    return tbs;
}

// A leaf under the exponent-3 authority whose signature is a cube forged
// for the lax check: its TBS, algorithm and the forged value.
std::string ForgedLeaf(X509* authority, const EVP_MD* digest) {
    const bool sha256 = digest == EVP_sha256();
    const std::string algorithm =
        sha256 ? std::string("\x30\x0d\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x01\x0b\x05\x00", 15)
               : std::string("\x30\x0d\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x01\x05\x05\x00", 15);
    const std::string info =
        sha256 ? std::string("\x30\x31\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20", 19)
               : std::string("\x30\x21\x30\x09\x06\x05\x2b\x0e\x03\x02\x1a\x05\x00\x04\x14", 15);
    for (long serial = 1;; ++serial) {
        TlsTestCertPlan plan = LeafPlan();
        plan.serial = serial;
        plan.digest = digest;
        TlsTestCert leaf = TlsTestMakeCert(plan, TlsTestSharedKey(2), authority, TlsTestSharedKey(5));
        const std::string tbs = TbsOf(leaf.get());
        uint8_t hash[SHA256_DIGEST_LENGTH];
        unsigned hashBytes = 0;
        EVP_Digest(tbs.data(), tbs.size(), hash, &hashBytes, digest, nullptr);
        if (!(hash[hashBytes - 1] & 1))
            continue;  // the cube-root lift needs an odd value
        const std::string suffix = std::string(1, '\0') + info + std::string(reinterpret_cast<char*>(hash), hashBytes);
        const std::string signature = ForgeCubeSignature(256, suffix);
        if (signature.empty())
            return "";
        return TlsTestDerElement(0x30, tbs + algorithm + TlsTestDerElement(0x03, std::string(1, '\0') + signature));
    }
}

}  // namespace

TEST_F(TrX509Test, ChainsAreCheckedLeafFirstUpToAnAnchor) {
    const TlsTestChain& chain = TlsTestStandardChain();
    const std::string intermediate = TlsTestDer(chain.intermediate.get());
    const auto leafWith = [&](auto change) {
        TlsTestCertPlan plan = LeafPlan();
        change(&plan);
        return TlsTestDer(Leaf(chain, plan).get());
    };
    TlsTestCertPlan subordinate;
    subordinate.commonName = "Second Intermediate";
    subordinate.ca = true;
    TlsTestCertPlan limited;
    limited.commonName = "Vorlane Test Intermediate";
    limited.ca = true;
    limited.pathLength = 0;
    const TlsTestCert limitedCa =
        TlsTestMakeCert(limited, TlsTestSharedKey(1), chain.authority.get(), TlsTestSharedKey(0));
    const TlsTestCert second = TlsTestMakeCert(subordinate, TlsTestSharedKey(3), limitedCa.get(), TlsTestSharedKey(1));
    const TlsTestCert belowSecond = TlsTestMakeCert(LeafPlan(), TlsTestSharedKey(2), second.get(), TlsTestSharedKey(3));
    TlsTestCertPlan notCa;
    notCa.commonName = "Vorlane Test Intermediate";
    const TlsTestCert plainIntermediate =
        TlsTestMakeCert(notCa, TlsTestSharedKey(1), chain.authority.get(), TlsTestSharedKey(0));

    // An authority of another name, and one of the anchor's name with
    // another key, each over an intermediate of its own.
    TlsTestCertPlan otherPlan;
    otherPlan.commonName = "Other Authority";
    otherPlan.ca = true;
    const TlsTestCert other = TlsTestMakeCert(otherPlan, TlsTestSharedKey(4), nullptr, TlsTestSharedKey(4));
    TlsTestCertPlan intermediatePlan;
    intermediatePlan.commonName = "Vorlane Test Intermediate";
    intermediatePlan.ca = true;
    const TlsTestCert underOther =
        TlsTestMakeCert(intermediatePlan, TlsTestSharedKey(1), other.get(), TlsTestSharedKey(4));
    TlsTestCertPlan impostorPlan;
    impostorPlan.commonName = "Vorlane Test Authority";
    impostorPlan.ca = true;
    const TlsTestCert impostor = TlsTestMakeCert(impostorPlan, TlsTestSharedKey(4), nullptr, TlsTestSharedKey(4));
    const TlsTestCert underImpostor =
        TlsTestMakeCert(intermediatePlan, TlsTestSharedKey(1), impostor.get(), TlsTestSharedKey(4));

    const struct {
        const char* what;
        std::vector<std::string> ders;
        const char* host;
        ETrChainResult result;
    } cases[] = {
        {"a good chain", {TlsTestDer(chain.leaf.get()), intermediate}, "portal.test", TR_CHAIN_OK},
        {"host names in any case", {TlsTestDer(chain.leaf.get()), intermediate}, "Portal.TEST", TR_CHAIN_OK},
        {"with the anchor's own certificate", {TlsTestDer(chain.leaf.get()), intermediate,
                                               TlsTestDer(chain.authority.get())}, "portal.test", TR_CHAIN_OK},
        {"SHA-1 signatures", {leafWith([](TlsTestCertPlan* s) { s->digest = EVP_sha1(); }), intermediate},
         "portal.test", TR_CHAIN_OK},
        {"another host", {TlsTestDer(chain.leaf.get()), intermediate}, "other.test", TR_CHAIN_HOST_NAME},
        {"no subject alternative name", {leafWith([](TlsTestCertPlan* s) { s->dnsNames.clear(); }), intermediate},
         "portal.test", TR_CHAIN_HOST_NAME},
        {"an expired leaf",
         {leafWith([](TlsTestCertPlan* s) { s->notAfter = std::time(nullptr) - 60; }), intermediate},
         "portal.test", TR_CHAIN_EXPIRED},
        {"a leaf not yet valid",
         {leafWith([](TlsTestCertPlan* s) { s->notBefore = std::time(nullptr) + 3600; }), intermediate},
         "portal.test", TR_CHAIN_EXPIRED},
        {"an unknown critical extension",
         {leafWith([](TlsTestCertPlan* s) { s->unknownCriticalExtension = true; }), intermediate}, "portal.test",
         TR_CHAIN_CRITICAL_EXTENSION},
        {"an unknown extension", {leafWith([](TlsTestCertPlan* s) { s->unknownExtension = true; }), intermediate},
         "portal.test", TR_CHAIN_OK},
        {"a leaf for client authentication only",
         {leafWith([](TlsTestCertPlan* s) { s->extendedKeyUsage = "clientAuth,emailProtection"; }), intermediate},
         "portal.test", TR_CHAIN_SERVER_AUTH},
        {"a leaf for server and client authentication",
         {leafWith([](TlsTestCertPlan* s) { s->extendedKeyUsage = "clientAuth,serverAuth"; }), intermediate},
         "portal.test", TR_CHAIN_OK},
        {"a leaf for any purpose",
         {leafWith([](TlsTestCertPlan* s) { s->extendedKeyUsage = "anyExtendedKeyUsage"; }), intermediate},
         "portal.test", TR_CHAIN_OK},
        {"a key not for key transport",
         {leafWith([](TlsTestCertPlan* s) { s->keyUsage = KU_DIGITAL_SIGNATURE; }), intermediate}, "portal.test",
         TR_CHAIN_KEY_USAGE},
        {"SHA-384 signatures", {leafWith([](TlsTestCertPlan* s) { s->digest = EVP_sha384(); }), intermediate},
         "portal.test", TR_CHAIN_ALGORITHM},
        {"an intermediate that is no authority",
         {TlsTestDer(Leaf(chain, LeafPlan()).get()), TlsTestDer(plainIntermediate.get())}, "portal.test",
         TR_CHAIN_CONSTRAINTS},
        {"past the path length",
         {TlsTestDer(belowSecond.get()), TlsTestDer(second.get()), TlsTestDer(limitedCa.get())}, "portal.test",
         TR_CHAIN_CONSTRAINTS},
        {"a signature by another key", {TlsTestDer(Leaf(chain, LeafPlan(), TlsTestSharedKey(3)).get()), intermediate},
         "portal.test", TR_CHAIN_SIGNATURE},
        {"the intermediate left out", {TlsTestDer(chain.leaf.get())}, "portal.test", TR_CHAIN_UNTRUSTED},
        {"the leaf's issuer out of order", {TlsTestDer(chain.leaf.get()), TlsTestDer(chain.authority.get())},
         "portal.test", TR_CHAIN_BROKEN},
        {"an authority not trusted", {TlsTestDer(chain.leaf.get()), TlsTestDer(underOther.get())}, "portal.test",
         TR_CHAIN_UNTRUSTED},
        {"the anchor's name with another key", {TlsTestDer(chain.leaf.get()), TlsTestDer(underImpostor.get())},
         "portal.test", TR_CHAIN_SIGNATURE},
        {"no certificate", {}, "portal.test", TR_CHAIN_EMPTY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Check(c.ders, c.host), c.result) << c.what;
}

TEST_F(TrX509Test, ALeafValidUntilNowIsTakenAndASecondLaterIsNot) {
    const TlsTestChain& chain = TlsTestStandardChain();
    const time_t end = std::time(nullptr) + 86400;
    TlsTestCertPlan plan = LeafPlan();
    plan.notAfter = end;
    const std::vector<std::string> ders = {TlsTestDer(Leaf(chain, plan).get()),
                                           TlsTestDer(chain.intermediate.get())};
    EXPECT_EQ(Check(ders, "portal.test", ToFileTime(end)), TR_CHAIN_OK);
    EXPECT_EQ(Check(ders, "portal.test", ToFileTime(end + 1)), TR_CHAIN_EXPIRED);
}

TEST_F(TrX509Test, WildcardsNameOneLabelInFrontOfASuffixOfTwoLabelsOrMore) {
    const TlsTestChain& chain = TlsTestStandardChain();
    TlsTestCertPlan plan = LeafPlan();
    plan.dnsNames = {"*.gate.test", "Exact.Example", "*.test", "*.", "*..test"};
    const std::string der = TlsTestDer(Leaf(chain, plan).get());
    X509Cert cert;
    ASSERT_EQ(X509ParseCertificate(reinterpret_cast<const uint8_t*>(der.data()), static_cast<uint32_t>(der.size()),
                                   &cert),
              TR_CHAIN_OK);
    const struct {
        const char* host;
        bool matches;
    } cases[] = {
        {"a.gate.test", true},     {"EU1.GATE.TEST", true}, {"gate.test", false},    {"a.b.gate.test", false},
        {".gate.test", false},     {"exact.example", true}, {"exact.example.", false}, {"xexact.example", false},
        {"a.gate.test.x", false},
        // A wildcard over a whole top-level name covers nothing.
        {"portal.test", false},    {"x.test", false},       {"a..test", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(X509MatchHostName(cert, c.host, static_cast<uint32_t>(std::strlen(c.host))), c.matches) << c.host;
}

TEST_F(TrX509Test, SignaturesForgedForAnExponentOfThreeAreRefused) {
    TlsTestCertPlan plan;
    plan.commonName = "Exponent Three Authority";
    plan.ca = true;
    EVP_PKEY* key = TlsTestSharedKey(6, 2048, 3);
    const TlsTestCert authority = TlsTestMakeCert(plan, key, nullptr, key);
    const std::string pem = TlsTestPem(authority.get());
    ASSERT_TRUE(TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size())));
    for (const EVP_MD* digest : {EVP_sha256(), EVP_sha1()}) {
        const std::string forged = ForgedLeaf(authority.get(), digest);
        ASSERT_FALSE(forged.empty());
        EXPECT_EQ(Check({forged}), TR_CHAIN_SIGNATURE);
    }
    // The authority's real signatures still pass.
    const TlsTestCert genuine = TlsTestMakeCert(LeafPlan(), TlsTestSharedKey(2), authority.get(), key);
    EXPECT_EQ(Check({TlsTestDer(genuine.get())}), TR_CHAIN_OK);
}

TEST_F(TrX509Test, TrustAnchorsLoadEachUsableCertificateAndSkipTheRest) {
    const TlsTestChain& chain = TlsTestStandardChain();
    const std::string authority = TlsTestPem(chain.authority.get());
    const std::string intermediate = TlsTestPem(chain.intermediate.get());
    std::string damaged = intermediate;
    damaged[damaged.find("MII") + 10] = '*';
    const std::string cut = intermediate.substr(0, intermediate.rfind("-----END"));
    const struct {
        const char* what;
        std::string pem;
        uint32_t count;  // 0: refused, the anchors unchanged
        size_t skipped;  // log lines
    } cases[] = {
        {"two among other lines", "comment line\n" + authority + "between\n" + intermediate, 2, 0},
        {"a damaged block", damaged + authority, 1, 1},
        {"a block cut before its end", authority + cut, 1, 1},
        {"real roots, one of them EC", TR_TEST_REAL_ROOTS, 2, 1},
        {"nothing usable", damaged + cut, 0, 2},
        {"no certificate at all", "no certificates at all", 0, 0},
    };
    for (const auto& c : cases) {
        TrTrustAnchorsLoadPem(intermediate.data(), static_cast<uint32_t>(intermediate.size()));
        CLogCapture log;
        const bool loaded = TrTrustAnchorsLoadPem(c.pem.data(), static_cast<uint32_t>(c.pem.size()));
        EXPECT_EQ(loaded, c.count != 0) << c.what;
        EXPECT_EQ(TrTrustAnchorsCount(), c.count ? c.count : 1u) << c.what;
        size_t skipped = 0;
        for (const std::string& line : CLogCapture::Take())
            skipped += line.find("skipped") != std::string::npos;
        EXPECT_EQ(skipped, c.skipped) << c.what;
    }
}

TEST_F(TrX509Test, AnAnchorWhoseOwnSignatureUsesSha384StillVouchesForItsChain) {
    // The authority signs itself with SHA-384 and its intermediate with
    // SHA-256, as real roots of that kind do.
    TlsTestCertPlan root;
    root.commonName = "SHA-384 Authority";
    root.ca = true;
    root.digest = EVP_sha384();
    const TlsTestCert authority = TlsTestMakeCert(root, TlsTestSharedKey(4), nullptr, TlsTestSharedKey(4));
    TlsTestCertPlan middle;
    middle.commonName = "Under SHA-384";
    middle.ca = true;
    const TlsTestCert intermediate =
        TlsTestMakeCert(middle, TlsTestSharedKey(1), authority.get(), TlsTestSharedKey(4));
    const TlsTestCert leaf = TlsTestMakeCert(LeafPlan(), TlsTestSharedKey(2), intermediate.get(), TlsTestSharedKey(1));
    const std::string pem = TlsTestPem(authority.get());
    ASSERT_TRUE(TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size())));
    EXPECT_EQ(Check({TlsTestDer(leaf.get()), TlsTestDer(intermediate.get())}), TR_CHAIN_OK);
    // Sent along, the root ends the chain as the anchor it names.
    EXPECT_EQ(Check({TlsTestDer(leaf.get()), TlsTestDer(intermediate.get()), TlsTestDer(authority.get())}),
              TR_CHAIN_OK);
    // A root of that name with another key vouches for nothing: the
    // anchor's own key checks what it signed.
    const TlsTestCert impostor = TlsTestMakeCert(root, TlsTestSharedKey(3), nullptr, TlsTestSharedKey(3));
    const TlsTestCert underImpostor =
        TlsTestMakeCert(middle, TlsTestSharedKey(1), impostor.get(), TlsTestSharedKey(3));
    const TlsTestCert leafUnderImpostor =
        TlsTestMakeCert(LeafPlan(), TlsTestSharedKey(2), underImpostor.get(), TlsTestSharedKey(1));
    EXPECT_EQ(Check({TlsTestDer(leafUnderImpostor.get()), TlsTestDer(underImpostor.get()),
                     TlsTestDer(impostor.get())}),
              TR_CHAIN_SIGNATURE);
}

}  // namespace TrX509TestLocal
