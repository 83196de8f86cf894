// Certificate chains made with OpenSSL, checked against the trust anchors:
// the host name, lifetimes, extensions, constraints, algorithms, and
// signatures forged for an authority whose exponent is 3.

#include "Services/TlsRsa/TrX509.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstring>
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
        {"no subject alternative name, the common name another host's",
         {leafWith([](TlsTestCertPlan* s) {
              s->dnsNames.clear();
              s->commonName = "other.test";
          }),
          intermediate},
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
        {"SHA-224 signatures", {leafWith([](TlsTestCertPlan* s) { s->digest = EVP_sha224(); }), intermediate},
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

TEST_F(TrX509Test, HostNamesMatchAsOpenSslMatchesThem) {
    const TlsTestChain& chain = TlsTestStandardChain();
    const auto plan = [](std::vector<std::string> dns, std::vector<std::string> ips = {},
                         std::string commonName = "portal.test") {
        TlsTestCertPlan p = LeafPlan();
        p.dnsNames = std::move(dns);
        p.ipAddresses = std::move(ips);
        p.commonName = std::move(commonName);
        return p;
    };
    const TlsTestCertPlan wildcards =
        plan({"*.gate.test", "Exact.Example", "*.test", "*.", "*..test", "f*.part.test", "*o.part.test",
              "b*r.part.test", "a.*.test", "**.two.test", "x*y*.two.test", "*.xn--idn.test", "xn--a*.idn.test"});
    const TlsTestCertPlan commonNameOnly = plan({}, {}, "CN.Portal.Test");
    const TlsTestCertPlan commonNameBesideAnAddress = plan({}, {"10.0.0.1"}, "portal.test");
    const TlsTestCertPlan commonNameBesideADnsName = plan({"other.test"}, {}, "portal.test");
    const TlsTestCertPlan wildcardCommonName = plan({}, {}, "*.cn.test");
    const TlsTestCertPlan addresses = plan({"127.0.0.1"}, {"10.1.2.3", "2001:db8::7", "::ffff:192.0.2.1"});
    const TlsTestCertPlan addressCommonName = plan({}, {}, "10.9.9.9");
    const struct {
        const TlsTestCertPlan* leaf;
        const char* host;
        bool matches;
    } cases[] = {
        {&wildcards, "a.gate.test", true},
        {&wildcards, "EU1.GATE.TEST", true},
        {&wildcards, "gate.test", false},
        {&wildcards, "a.b.gate.test", false},
        {&wildcards, "exact.example", true},
        {&wildcards, "exact.example.", false},
        {&wildcards, "xexact.example", false},
        {&wildcards, "a.gate.test.x", false},
        // A wildcard over a whole top-level name covers nothing.
        {&wildcards, "portal.test", false},
        {&wildcards, "x.test", false},
        {&wildcards, "a..test", false},
        // Partial wildcards: letters beside the star in the first label.
        {&wildcards, "foo.part.test", true},
        {&wildcards, "f.part.test", true},
        {&wildcards, "zoo.part.test", true},
        {&wildcards, "o.part.test", true},
        // Never inside its label.
        {&wildcards, "bar.part.test", false},
        {&wildcards, "bat.part.test", false},
        {&wildcards, "fa.b.part.test", false},
        // A star outside the first label, or two stars, stand for nothing.
        {&wildcards, "a.x.test", false},
        {&wildcards, "aa.two.test", false},
        {&wildcards, "xay.two.test", false},
        // Internationalised labels: a whole-label star only.
        {&wildcards, "xn--abc.xn--idn.test", true},
        {&wildcards, "xn--ab.idn.test", false},
        // With no DNS name among the alternative names the common names
        // count, a star in them as well; with one, they do not.
        {&commonNameOnly, "cn.portal.test", true},
        {&commonNameOnly, "other.portal.test", false},
        {&commonNameBesideAnAddress, "portal.test", true},
        {&commonNameBesideADnsName, "portal.test", false},
        {&commonNameBesideADnsName, "other.test", true},
        {&wildcardCommonName, "x.cn.test", true},
        // Addresses against the address entries only.
        {&addresses, "10.1.2.3", true},
        {&addresses, "10.1.2.4", false},
        {&addresses, "2001:db8::7", true},
        {&addresses, "2001:DB8:0:0:0:0:0:7", true},
        {&addresses, "2001:db8::8", false},
        {&addresses, "::ffff:192.0.2.1", true},
        {&addresses, "127.0.0.1", false},
        {&addressCommonName, "10.9.9.9", false},
    };
    for (const auto& c : cases) {
        const TlsTestCert leaf = Leaf(chain, *c.leaf);
        const std::string der = TlsTestDer(leaf.get());
        X509Cert cert;
        ASSERT_EQ(X509ParseCertificate(reinterpret_cast<const uint8_t*>(der.data()),
                                       static_cast<uint32_t>(der.size()), &cert),
                  TR_CHAIN_OK);
        const size_t bytes = std::strlen(c.host);
        EXPECT_EQ(X509MatchHostName(cert, c.host, static_cast<uint32_t>(bytes)), c.matches) << c.host;
        // OpenSSL, told an address or a name, as openssl verify -verify_ip or -verify_hostname.
        const bool address = std::strspn(c.host, "0123456789.") == bytes || std::strchr(c.host, ':');
        const int oracle = address ? X509_check_ip_asc(leaf.get(), c.host, 0)
                                   : X509_check_host(leaf.get(), c.host, bytes, 0, nullptr);
        EXPECT_EQ(oracle == 1, c.matches) << c.host << " (OpenSSL)";
    }
}

TEST_F(TrX509Test, NamesCompareAsOpenSslComparesThem) {
    // Names built attribute by attribute: {type byte of the OID 2.5.4.x,
    // string tag, value bytes}; an RDN of several attributes is a set.
    struct Attribute {
        uint8_t type;  // 3 common name, 10 organisation
        uint8_t tag;
        std::string value;
    };
    using Rdn = std::vector<Attribute>;
    const auto name = [](const std::vector<Rdn>& rdns) {
        std::string content;
        for (const Rdn& rdn : rdns) {
            std::string set;
            for (const Attribute& a : rdn)
                set += TlsTestDerElement(0x30, std::string("\x06\x03\x55\x04", 4) + static_cast<char>(a.type) +
                                                    TlsTestDerElement(a.tag, a.value));
            content += TlsTestDerElement(0x31, set);
        }
        return content;
    };
    const auto bmp = [](const std::string& ascii) {
        std::string out;
        for (const char c : ascii)
            out += std::string(1, '\0') + c;
        return out;
    };
    constexpr uint8_t UTF8 = 12, PRINTABLE = 19, IA5 = 22, BMP = 30, INTEGER = 2;
    const std::string base = name({{{10, UTF8, "Vorlane Tests"}}, {{3, UTF8, "Gate Authority"}}});
    const struct {
        const char* what;
        std::string other;
        bool equal;
    } cases[] = {
        {"the same bytes", base, true},
        {"PrintableString", name({{{10, PRINTABLE, "Vorlane Tests"}}, {{3, PRINTABLE, "Gate Authority"}}}), true},
        {"BMPString", name({{{10, BMP, bmp("Vorlane Tests")}}, {{3, BMP, bmp("Gate Authority")}}}), true},
        {"IA5String", name({{{10, IA5, "Vorlane Tests"}}, {{3, IA5, "Gate Authority"}}}), true},
        {"case and spaces", name({{{10, UTF8, " VORLANE  tests"}}, {{3, UTF8, "gate\tauthority  "}}}), true},
        {"another value", name({{{10, UTF8, "Vorlane Tests"}}, {{3, UTF8, "Gate Authorities"}}}), false},
        {"a space inside a word", name({{{10, UTF8, "Vorlane Tests"}}, {{3, UTF8, "Gate Autho rity"}}}), false},
        {"the RDNs in the other order", name({{{3, UTF8, "Gate Authority"}}, {{10, UTF8, "Vorlane Tests"}}}), false},
        {"one RDN of both", name({{{10, UTF8, "Vorlane Tests"}, {3, UTF8, "Gate Authority"}}}), false},
        {"another attribute type", name({{{10, UTF8, "Vorlane Tests"}}, {{11, UTF8, "Gate Authority"}}}), false},
        {"one RDN fewer", name({{{10, UTF8, "Vorlane Tests"}}}), false},
        {"a value that is no string", name({{{10, UTF8, "Vorlane Tests"}}, {{3, INTEGER, "\x01"}}}), false},
    };
    const auto openSslEqual = [](const std::string& a, const std::string& b) {
        const std::string da = TlsTestDerElement(0x30, a), db = TlsTestDerElement(0x30, b);
        const uint8_t* pa = reinterpret_cast<const uint8_t*>(da.data());
        const uint8_t* pb = reinterpret_cast<const uint8_t*>(db.data());
        X509_NAME* na = d2i_X509_NAME(nullptr, &pa, static_cast<long>(da.size()));
        X509_NAME* nb = d2i_X509_NAME(nullptr, &pb, static_cast<long>(db.size()));
        const bool equal = na && nb && X509_NAME_cmp(na, nb) == 0;
        X509_NAME_free(na);
        X509_NAME_free(nb);
        return equal;
    };
    const auto ours = [](const std::string& a, const std::string& b) {
        return X509NamesEqual(reinterpret_cast<const uint8_t*>(a.data()), static_cast<uint32_t>(a.size()),
                              reinterpret_cast<const uint8_t*>(b.data()), static_cast<uint32_t>(b.size()));
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ours(base, c.other), c.equal) << c.what;
        EXPECT_EQ(ours(c.other, base), c.equal) << c.what;
        EXPECT_EQ(openSslEqual(base, c.other), c.equal) << c.what << " (OpenSSL)";
    }
    // A multi-valued RDN is a set: its members in any order.
    const std::string pair = name({{{10, UTF8, "Vorlane Tests"}, {3, PRINTABLE, "Gate"}}});
    const std::string swapped = name({{{3, UTF8, "gate"}, {10, PRINTABLE, "Vorlane Tests"}}});
    EXPECT_TRUE(ours(pair, swapped));
    EXPECT_TRUE(openSslEqual(pair, swapped));
    // Broken text, or a Name that is no Name, equals only its own bytes.
    const std::string broken = name({{{3, UTF8, "Gate \xC0\xA0" "Authority"}}});
    EXPECT_TRUE(ours(broken, broken));
    EXPECT_FALSE(ours(broken, name({{{3, UTF8, "Gate  Authority"}}})));
    EXPECT_TRUE(ours("\x30\x01", "\x30\x01"));
    EXPECT_FALSE(ours("\x30\x01", "\x30\x02"));
}

// ---- The chain check against OpenSSL's ----

// What OpenSSL's X509_verify_cert (the check openssl verify runs) says of
// the chain, with the anchors as its only trusted certificates, at the time
// and for the host (an address as -verify_ip takes it).
int OpenSslVerify(const std::vector<X509*>& chain, const std::vector<X509*>& anchors, const char* host,
                  time_t at) {
    X509_STORE* store = X509_STORE_new();
    for (X509* anchor : anchors)
        X509_STORE_add_cert(store, anchor);
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    for (size_t i = 1; i < chain.size(); ++i)
        sk_X509_push(untrusted, chain[i]);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, chain[0], untrusted);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_time(param, at);
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    const size_t bytes = std::strlen(host);
    if (std::strspn(host, "0123456789.") == bytes || std::strchr(host, ':'))
        X509_VERIFY_PARAM_set1_ip_asc(param, host);
    else
        X509_VERIFY_PARAM_set1_host(param, host, bytes);
    const int verified = X509_verify_cert(context);
    const int error = verified == 1 ? X509_V_OK : X509_STORE_CTX_get_error(context);
    X509_STORE_CTX_free(context);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    return error;
}

TEST_F(TrX509Test, ChainsOpenSslAcceptsAreAcceptedAndItsRefusalsRefused) {
    const TlsTestChain& chain = TlsTestStandardChain();
    const time_t now = std::time(nullptr);
    EVP_PKEY* authorityKey = TlsTestSharedKey(0);
    EVP_PKEY* intermediateKey = TlsTestSharedKey(1);
    EVP_PKEY* leafKey = TlsTestSharedKey(2);
    // A chain of the standard names with the changes a case makes to each
    // certificate's plan.
    struct Made {
        TlsTestCert authority, intermediate, leaf;
    };
    const auto make = [&](auto authorityChange, auto intermediateChange, auto leafChange) {
        Made m;
        TlsTestCertPlan a;
        a.commonName = "Vorlane Test Authority";
        a.ca = true;
        authorityChange(&a);
        m.authority = TlsTestMakeCert(a, authorityKey, nullptr, authorityKey);
        TlsTestCertPlan i;
        i.commonName = "Vorlane Test Intermediate";
        i.ca = true;
        i.keyUsage = KU_KEY_CERT_SIGN | KU_CRL_SIGN;
        intermediateChange(&i);
        m.intermediate = TlsTestMakeCert(i, intermediateKey, m.authority.get(), authorityKey);
        TlsTestCertPlan l = LeafPlan();
        leafChange(&l);
        m.leaf = TlsTestMakeCert(l, leafKey, m.intermediate.get(), intermediateKey);
        return m;
    };
    const auto same = [](TlsTestCertPlan*) {};
    const auto everywhere = [&](auto change) { return make(change, change, change); };
    const auto leafOnly = [&](auto change) { return make(same, same, change); };
    const auto pss = [](const EVP_MD* digest, int salt, const EVP_MD* mgf = nullptr) {
        return [=](TlsTestCertPlan* p) {
            p->digest = digest;
            p->pssSaltLength = salt;
            p->mgfDigest = mgf;
        };
    };
    const auto digest = [](const EVP_MD* md) { return [=](TlsTestCertPlan* p) { p->digest = md; }; };
    const auto expired = [now](TlsTestCertPlan* p) {
        p->notBefore = now - 3 * 86400;
        p->notAfter = now - 86400;
    };
    const auto notYet = [now](TlsTestCertPlan* p) { p->notBefore = now + 86400; };
    const auto issuerText = [](const char* text, int type) {
        return [=](TlsTestCertPlan* p) {
            p->issuerCommonName = text;
            p->issuerNameType = type;
        };
    };
    const auto printableNames = [](TlsTestCertPlan* p) { p->nameType = V_ASN1_PRINTABLESTRING; };

    struct Case {
        const char* what;
        Made made;
        bool sendAuthority;  // the authority's certificate sent after the intermediate
        ETrChainResult result;
        int openssl;  // OpenSSL's error
    };
    const Case cases[] = {
        {"the standard chain", everywhere(same), false, TR_CHAIN_OK, X509_V_OK},
        {"SHA-384 signatures", everywhere(digest(EVP_sha384())), false, TR_CHAIN_OK, X509_V_OK},
        {"SHA-512 signatures", everywhere(digest(EVP_sha512())), false, TR_CHAIN_OK, X509_V_OK},
        {"PSS with SHA-256, its digest's salt", everywhere(pss(EVP_sha256(), RSA_PSS_SALTLEN_DIGEST)), false,
         TR_CHAIN_OK, X509_V_OK},
        {"PSS with SHA-384 and SHA-512, no salt", make(pss(EVP_sha384(), 0), pss(EVP_sha512(), 0), same), false,
         TR_CHAIN_OK, X509_V_OK},
        {"PSS with SHA-256 over MGF1 with SHA-1, salt 20", leafOnly(pss(EVP_sha256(), 20, EVP_sha1())), false,
         TR_CHAIN_OK, X509_V_OK},
        {"PSS of the defaults, SHA-1 and salt 20", leafOnly(pss(EVP_sha1(), 20)), false, TR_CHAIN_OK, X509_V_OK},
        {"PSS, the anchor signing the intermediate", make(same, pss(EVP_sha512(), 64), same), true, TR_CHAIN_OK,
         X509_V_OK},
        {"a PrintableString issuer for a UTF8String subject",
         make(same, same, issuerText("Vorlane Test Intermediate", V_ASN1_PRINTABLESTRING)), false, TR_CHAIN_OK,
         X509_V_OK},
        {"the anchor named in PrintableString",
         make(same, issuerText("Vorlane Test Authority", V_ASN1_PRINTABLESTRING), same), false, TR_CHAIN_OK,
         X509_V_OK},
        {"PrintableString subjects, UTF8String issuers",
         make(printableNames, [&](TlsTestCertPlan* p) {
             printableNames(p);
             issuerText("Vorlane Test Authority", V_ASN1_UTF8STRING)(p);
         }, issuerText("Vorlane Test Intermediate", V_ASN1_UTF8STRING)), true, TR_CHAIN_OK, X509_V_OK},
        {"an issuer in other case and spacing",
         make(same, same, issuerText("  vorlane   TEST	Intermediate ", V_ASN1_UTF8STRING)), false, TR_CHAIN_OK,
         X509_V_OK},
        {"an issuer of another name", make(same, same, issuerText("Vorlane Test Intermediat", V_ASN1_UTF8STRING)),
         false, TR_CHAIN_BROKEN, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
        {"an issuer in IA5String, which is compared as text too",
         make(same, same, issuerText("Vorlane Test Intermediate", V_ASN1_IA5STRING)), false, TR_CHAIN_OK,
         X509_V_OK},
        {"an expired anchor", make(expired, same, same), false, TR_CHAIN_EXPIRED, X509_V_ERR_CERT_HAS_EXPIRED},
        {"an expired anchor sent along", make(expired, same, same), true, TR_CHAIN_EXPIRED,
         X509_V_ERR_CERT_HAS_EXPIRED},
        {"an anchor not yet valid", make(notYet, same, same), false, TR_CHAIN_EXPIRED,
         X509_V_ERR_CERT_NOT_YET_VALID},
        {"a CN-only leaf", leafOnly([](TlsTestCertPlan* p) { p->dnsNames.clear(); }), false, TR_CHAIN_OK, X509_V_OK},
        {"a leaf for another host", leafOnly([](TlsTestCertPlan* p) { p->dnsNames = {"other.test"}; }), false,
         TR_CHAIN_HOST_NAME, X509_V_ERR_HOSTNAME_MISMATCH},
        {"a partial wildcard over a top-level name", leafOnly([](TlsTestCertPlan* p) { p->dnsNames = {"p*.test"}; }),
         false, TR_CHAIN_HOST_NAME, X509_V_ERR_HOSTNAME_MISMATCH},
    };
    const std::string anchorPem = TlsTestPem(chain.authority.get());
    for (const Case& c : cases) {
        const std::string pem = TlsTestPem(c.made.authority.get());
        ASSERT_TRUE(TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size()))) << c.what;
        std::vector<X509*> sent = {c.made.leaf.get(), c.made.intermediate.get()};
        if (c.sendAuthority)
            sent.push_back(c.made.authority.get());
        std::vector<std::string> ders;
        for (X509* cert : sent)
            ders.push_back(TlsTestDer(cert));
        EXPECT_EQ(Check(ders), c.result) << c.what;
        EXPECT_EQ(OpenSslVerify(sent, {c.made.authority.get()}, "portal.test", now), c.openssl)
            << c.what << " (OpenSSL)";
    }
    // An address the leaf names as such.
    const Made addressed = leafOnly([](TlsTestCertPlan* p) { p->ipAddresses = {"127.0.0.1"}; });
    const std::string pem = TlsTestPem(addressed.authority.get());
    ASSERT_TRUE(TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size())));
    const std::vector<X509*> sent = {addressed.leaf.get(), addressed.intermediate.get()};
    const std::vector<std::string> ders = {TlsTestDer(sent[0]), TlsTestDer(sent[1])};
    EXPECT_EQ(Check(ders, "127.0.0.1"), TR_CHAIN_OK);
    EXPECT_EQ(OpenSslVerify(sent, {addressed.authority.get()}, "127.0.0.1", now), X509_V_OK);
    EXPECT_EQ(Check(ders, "127.0.0.2"), TR_CHAIN_HOST_NAME);
    EXPECT_EQ(OpenSslVerify(sent, {addressed.authority.get()}, "127.0.0.2", now), X509_V_ERR_IP_ADDRESS_MISMATCH);
}

TEST_F(TrX509Test, OfAnchorsOfOneNameAValidOneThatVerifiesVouches) {
    // The authority renewed under its name and key, its expired
    // certificate still listed first; and one of that name with another key.
    // Key identifiers let OpenSSL pick among them as this check does.
    const time_t now = std::time(nullptr);
    TlsTestCertPlan plan;
    plan.commonName = "Vorlane Test Authority";
    plan.ca = true;
    plan.keyIdentifiers = true;
    const TlsTestCert renewed = TlsTestMakeCert(plan, TlsTestSharedKey(0), nullptr, TlsTestSharedKey(0));
    const TlsTestCert other = TlsTestMakeCert(plan, TlsTestSharedKey(4), nullptr, TlsTestSharedKey(4));
    plan.notBefore = now - 3 * 86400;
    plan.notAfter = now - 86400;
    const TlsTestCert old = TlsTestMakeCert(plan, TlsTestSharedKey(0), nullptr, TlsTestSharedKey(0));
    TlsTestCertPlan middle;
    middle.commonName = "Vorlane Test Intermediate";
    middle.ca = true;
    middle.keyIdentifiers = true;
    const TlsTestCert intermediate =
        TlsTestMakeCert(middle, TlsTestSharedKey(1), renewed.get(), TlsTestSharedKey(0));
    TlsTestCertPlan leafPlan = LeafPlan();
    leafPlan.keyIdentifiers = true;
    const TlsTestCert leaf = TlsTestMakeCert(leafPlan, TlsTestSharedKey(2), intermediate.get(), TlsTestSharedKey(1));
    const std::vector<std::string> ders = {TlsTestDer(leaf.get()), TlsTestDer(intermediate.get())};
    const std::vector<X509*> sent = {leaf.get(), intermediate.get()};
    const struct {
        const char* what;
        std::vector<X509*> anchors;
        ETrChainResult result;
        int openssl;
    } cases[] = {
        {"the expired one, then the renewed one", {old.get(), renewed.get()}, TR_CHAIN_OK, X509_V_OK},
        {"another key, then the renewed one", {other.get(), renewed.get()}, TR_CHAIN_OK, X509_V_OK},
        {"the expired one and another key", {old.get(), other.get()}, TR_CHAIN_EXPIRED, X509_V_ERR_CERT_HAS_EXPIRED},
    };
    for (const auto& c : cases) {
        std::string pem;
        for (X509* anchor : c.anchors)
            pem += TlsTestPem(anchor);
        ASSERT_TRUE(TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size()))) << c.what;
        EXPECT_EQ(Check(ders), c.result) << c.what;
        EXPECT_EQ(OpenSslVerify(sent, c.anchors, "portal.test", now), c.openssl) << c.what << " (OpenSSL)";
    }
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
