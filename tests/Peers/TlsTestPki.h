#pragma once
// Keys and X.509 certificates for the TLS tests, made with OpenSSL: an
// authority, intermediates and leaves with the names, lifetimes, hashes and
// extensions a test asks for. Keys are made once per process and reused.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

struct TlsTestKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct TlsTestCertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using TlsTestKey = std::unique_ptr<EVP_PKEY, TlsTestKeyFree>;
using TlsTestCert = std::unique_ptr<X509, TlsTestCertFree>;

// A process-wide RSA key by slot (0 authority, 1 intermediate, 2 leaf, 3
// another authority...), made on first use; exponent 65537 unless asked.
EVP_PKEY* TlsTestSharedKey(unsigned slot, int bits = 2048, unsigned long exponent = 65537);

struct TlsTestCertPlan {
    std::string commonName = "Test";
    // Several common names in the subject (after commonName) when not empty.
    std::vector<std::string> moreCommonNames;
    std::vector<std::string> dnsNames;  // the subjectAltName entries; none: no extension
    std::vector<std::string> ipAddresses;  // more subjectAltName entries, as OpenSSL writes "IP:" ones
    // The string type of the subject's names (V_ASN1_UTF8STRING, ...); 0: OpenSSL's default.
    int nameType = 0;
    // Not empty: the issuer field's common name written as this text with
    // issuerNameType (0: OpenSSL's default) in place of the issuer's own
    // encoding of its subject.
    std::string issuerCommonName;
    int issuerNameType = 0;
    bool ca = false;
    int pathLength = -1;  // -1: none
    int keyUsage = -1;    // X509v3_KU_* bits; -1: no extension
    std::string extendedKeyUsage;  // OpenSSL's names, e.g. "serverAuth,clientAuth"; empty: no extension
    time_t notBefore = 0;  // 0: a day ago
    time_t notAfter = 0;   // 0: a year ahead
    const EVP_MD* digest = nullptr;  // null: SHA-256
    // At least -1 (RSA_PSS_SALTLEN_DIGEST): signed with RSASSA-PSS, that salt
    // length and MGF1 over mgfDigest (null: the digest).
    int pssSaltLength = -2;
    const EVP_MD* mgfDigest = nullptr;
    // Subject and authority key identifiers, which OpenSSL's chain
    // building uses to pick among issuers of one name.
    bool keyIdentifiers = false;
    bool unknownCriticalExtension = false;
    bool unknownExtension = false;
    long serial = 1;
};

// Signed by issuerKey; issuer null makes it self-signed.
TlsTestCert TlsTestMakeCert(const TlsTestCertPlan& plan, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey);

std::string TlsTestDer(X509* cert);
std::string TlsTestPem(X509* cert);

// The body of a Certificate handshake message: the DER certificates, leaf
// first, each in a 24-bit vector, all in a 24-bit vector.
std::string TlsTestCertificateList(const std::vector<std::string>& ders);

// A DER element: tag, length, content.
std::string TlsTestDerElement(uint8_t tag, const std::string& content);
