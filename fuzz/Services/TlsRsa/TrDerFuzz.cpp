// Feeds arbitrary bytes to the certificate reader: as one DER certificate
// (parsed, its names compared and matched against a DNS host and
// addresses, its key read), as the body of a Certificate message (the whole
// chain check), and to the DER primitives. Every pointer a parsed
// certificate holds must lie inside the input; nothing may crash.

#include <openssl/rsa.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Services/BigNum/BigNum.h"
#include "Services/Tls/TlsRecord.h"
#include "Services/TlsRsa/TrDer.h"
#include "Services/TlsRsa/TrRsa.h"
#include "Services/TlsRsa/TrX509.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Peers/TlsTestPki.h"

namespace {

void Inside(const uint8_t* p, uint32_t bytes, const uint8_t* data, size_t size) {
    if (p && (p < data || p + bytes > data + size))
        abort();
}

}  // namespace

// Seeds, valid at the time the chain check runs at (2001): single
// certificates signed with SHA-1, SHA-256, SHA-384, SHA-512 and RSA-PSS of
// several parameters, with wildcards, partial wildcards, addresses or only
// a common name; Certificate messages whose issuer names take other string
// types and case; a time and an algorithm for the DER primitives.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const time_t from = 946684800;  // 2000-01-01
        const time_t to = 2145916800;   // 2038-01-01
        const auto plan = [&](const char* name) {
            TlsTestCertPlan p;
            p.commonName = name;
            p.notBefore = from;
            p.notAfter = to;
            return p;
        };
        EVP_PKEY* authorityKey = TlsTestSharedKey(0);
        EVP_PKEY* leafKey = TlsTestSharedKey(2);
        TlsTestCertPlan authority = plan("Seed Authority");
        authority.ca = true;
        const TlsTestCert ca = TlsTestMakeCert(authority, authorityKey, nullptr, authorityKey);
        struct Leaf {
            const EVP_MD* digest;
            int pssSalt;
            const EVP_MD* mgf;
            std::vector<std::string> dns;
            std::vector<std::string> ips;
        };
        const Leaf leaves[] = {
            {EVP_sha1(), -2, nullptr, {"portal.test", "*.portal.test"}, {}},
            {EVP_sha256(), -2, nullptr, {"f*.portal.test", "*o.portal.test"}, {"10.0.0.1", "::1"}},
            {EVP_sha384(), -2, nullptr, {}, {}},
            {EVP_sha512(), -2, nullptr, {"a.portal.test"}, {}},
            {EVP_sha256(), RSA_PSS_SALTLEN_DIGEST, nullptr, {"portal.test"}, {}},
            {EVP_sha512(), 0, EVP_sha256(), {"portal.test"}, {}},
            {EVP_sha1(), 20, nullptr, {"portal.test"}, {}},
        };
        for (const Leaf& l : leaves) {
            TlsTestCertPlan p = plan("portal.test");
            p.digest = l.digest;
            p.pssSaltLength = l.pssSalt;
            p.mgfDigest = l.mgf;
            p.dnsNames = l.dns;
            p.ipAddresses = l.ips;
            const TlsTestCert cert = TlsTestMakeCert(p, leafKey, ca.get(), authorityKey);
            seeds.Add(FuzzText(TlsTestDer(cert.get())));
        }
        // Chains: the leaf's issuer written in another string type, and in
        // another case and spacing; the authority sent along.
        const std::pair<const char*, int> issuers[] = {{"Seed Authority", V_ASN1_PRINTABLESTRING},
                                                      {"  seed   AUTHORITY ", V_ASN1_UTF8STRING}};
        for (const auto& [text, type] : issuers) {
            TlsTestCertPlan p = plan("portal.test");
            p.dnsNames = {"portal.test"};
            p.issuerCommonName = text;
            p.issuerNameType = type;
            const TlsTestCert leaf = TlsTestMakeCert(p, leafKey, ca.get(), authorityKey);
            seeds.Add(FuzzText(TlsTestCertificateList({TlsTestDer(leaf.get()), TlsTestDer(ca.get())})));
        }
        seeds.Add(FuzzText("\x17\x0d" "491231235959Z"));
        seeds.Add(FuzzText(std::string("\x30\x0d\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x01\x0b\x05\x00", 15)));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t length = static_cast<uint32_t>(size);
    X509Cert cert;
    if (X509ParseCertificate(data, length, &cert) == TR_CHAIN_OK) {
        Inside(cert.issuer, cert.issuerBytes, data, size);
        Inside(cert.subject, cert.subjectBytes, data, size);
        Inside(cert.key, cert.keyBits / 8, data, size);
        Inside(cert.subjectAltName, cert.subjectAltNameBytes, data, size);
        Inside(cert.tbs, cert.tbsBytes, data, size);
        Inside(cert.signature, cert.signatureBits / 8, data, size);
        X509MatchHostName(cert, "a.portal.test", 13);
        X509MatchHostName(cert, "foo.portal.test", 15);
        X509MatchHostName(cert, "10.0.0.1", 8);
        X509MatchHostName(cert, "::1", 3);
        X509NamesEqual(cert.subject, cert.subjectBytes, cert.issuer, cert.issuerBytes);
        CBigNum n;
        CBigNum e;
        if (!(cert.keyBits % 8))
            RsaParsePublicKey(&n, &e, cert.key, cert.keyBits / 8);
    }

    TlsReader body(data, length);
    CBigNum n;
    CBigNum e;
    TrCheckCertificateChain(&body, "portal.test", 11, TIME_FILETIME_2001, &n, &e);

    DerCursor cursor = {data, length};
    FileTime time;
    int32_t small;
    uint32_t id;
    const uint8_t* bits;
    uint32_t bitCount;
    DerReadTime(&cursor, &time);
    DerReadSmallInteger(&cursor, &small);
    DerReadAlgorithm(&cursor, &id);
    DerReadHashAlgorithm(&cursor, &id);
    DerReadBitString(&cursor, &bits, &bitCount);
    CBigNum big;
    DerReadBigInteger(&cursor, &big);
    if (cursor.left > length)
        abort();
    return 0;
}
