/*
 * Builds a three-link chain from the top down out of shared keys: key 0 signs the authority and
 * the intermediate, key 1 signs the leaf, and key 2 belongs to the leaf. A test gives ServerChain
 * and leafKey to the server peer and calls Trust for the client's side. The chain object stays
 * constant, but Trust changes anchors that the whole process shares, so a test that needs others
 * must set them itself.
 */
#pragma once
// The certificates of the TLS tests: an authority (the trust anchor), an
// intermediate and a leaf for "portal.test", made once per process.

#include <openssl/x509v3.h>

#include <string>
#include <vector>

#include "Services/TlsRsa/TrX509.h"
#include "tests/Peers/TlsTestPki.h"

struct TlsTestChain {
    TlsTestCert authority;
    TlsTestCert intermediate;
    TlsTestCert leaf;
    EVP_PKEY* leafKey;

    // The leaf comes first, as TLS orders a certificate list. The authority is left out, so the
    // client must already trust it. The pointers are valid only while the chain lives.
    std::vector<X509*> ServerChain() const { return {leaf.get(), intermediate.get()}; }
    // Makes the authority the only trust anchor.
    void Trust() const {
        const std::string pem = TlsTestPem(authority.get());
        TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size()));
    }
};

inline TlsTestChain TlsTestMakeChain(const EVP_MD* digest, const char* host = "portal.test") {
    TlsTestChain chain;
    TlsTestCertPlan authority;
    authority.commonName = "Vorlane Test Authority";
    authority.ca = true;
    authority.digest = digest;
    chain.authority = TlsTestMakeCert(authority, TlsTestSharedKey(0), nullptr, TlsTestSharedKey(0));
    TlsTestCertPlan intermediate;
    intermediate.commonName = "Vorlane Test Intermediate";
    intermediate.ca = true;
    intermediate.digest = digest;
    intermediate.keyUsage = KU_KEY_CERT_SIGN | KU_CRL_SIGN;
    chain.intermediate =
        TlsTestMakeCert(intermediate, TlsTestSharedKey(1), chain.authority.get(), TlsTestSharedKey(0));
    TlsTestCertPlan leaf;
    leaf.commonName = host;
    leaf.dnsNames = {host};
    leaf.digest = digest;
    leaf.keyUsage = KU_DIGITAL_SIGNATURE | KU_KEY_ENCIPHERMENT;
    chain.leaf = TlsTestMakeCert(leaf, TlsTestSharedKey(2), chain.intermediate.get(), TlsTestSharedKey(1));
    chain.leafKey = TlsTestSharedKey(2);
    return chain;
}

// The SHA-256 chain, made once.
inline const TlsTestChain& TlsTestStandardChain() {
    static const TlsTestChain chain = TlsTestMakeChain(EVP_sha256());
    return chain;
}
