#include "tests/Peers/TlsTestPki.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <map>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "TLS test PKI: %s failed\n", what);
        std::abort();
    }
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension, "extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

void AddRawExtension(X509* cert, const char* oid, bool critical) {
    ASN1_OBJECT* object = OBJ_txt2obj(oid, 1);
    ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
    const unsigned char content[] = {0x05, 0x00};
    ASN1_OCTET_STRING_set(value, content, sizeof content);
    X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, object, critical ? 1 : 0, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
    ASN1_OCTET_STRING_free(value);
    ASN1_OBJECT_free(object);
}

std::string Length24(size_t n) {
    return std::string{static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

}  // namespace

EVP_PKEY* TlsTestSharedKey(unsigned slot, int bits, unsigned long exponent) {
    static std::mutex lock;
    static std::map<std::tuple<unsigned, int, unsigned long>, TlsTestKey> keys;
    std::lock_guard<std::mutex> scope(lock);
    TlsTestKey& key = keys[{slot, bits, exponent}];
    if (!key) {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
        Check(context && EVP_PKEY_keygen_init(context) == 1, "keygen");
        EVP_PKEY_CTX_set_rsa_keygen_bits(context, bits);
        BIGNUM* e = BN_new();
        BN_set_word(e, exponent);
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context, e);
        BN_free(e);
        EVP_PKEY* made = nullptr;
        Check(EVP_PKEY_keygen(context, &made) == 1, "keygen");
        EVP_PKEY_CTX_free(context);
        key.reset(made);
    }
    return key.get();
}

TlsTestCert TlsTestMakeCert(const TlsTestCertPlan& plan, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    TlsTestCert cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), plan.serial);
    const time_t now = std::time(nullptr);
    ASN1_TIME_set(X509_getm_notBefore(cert.get()), plan.notBefore ? plan.notBefore : now - 86400);
    ASN1_TIME_set(X509_getm_notAfter(cert.get()), plan.notAfter ? plan.notAfter : now + 365 * 86400);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const int type = plan.nameType ? plan.nameType : MBSTRING_ASC;
    const auto add = [](X509_NAME* to, const char* field, int as, const std::string& text) {
        X509_NAME_add_entry_by_txt(to, field, as, reinterpret_cast<const unsigned char*>(text.c_str()), -1, -1, 0);
    };
    add(name, "O", type, "Vorlane Tests");
    add(name, "CN", type, plan.commonName);
    for (const std::string& more : plan.moreCommonNames)
        add(name, "CN", type, more);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    if (!plan.issuerCommonName.empty()) {
        X509_NAME* other = X509_NAME_new();
        const int issuerType = plan.issuerNameType ? plan.issuerNameType : MBSTRING_ASC;
        add(other, "O", issuerType, "Vorlane Tests");
        add(other, "CN", issuerType, plan.issuerCommonName);
        X509_set_issuer_name(cert.get(), other);
        X509_NAME_free(other);
    }
    X509_set_pubkey(cert.get(), key);
    if (plan.ca) {
        std::string value = "critical,CA:TRUE";
        if (plan.pathLength >= 0)
            value += ",pathlen:" + std::to_string(plan.pathLength);
        AddExtension(cert.get(), issuer, NID_basic_constraints, value);
    }
    if (plan.keyUsage >= 0) {
        std::string value = "critical";
        const std::pair<int, const char*> names[] = {{KU_DIGITAL_SIGNATURE, "digitalSignature"},
                                                     {KU_KEY_ENCIPHERMENT, "keyEncipherment"},
                                                     {KU_KEY_CERT_SIGN, "keyCertSign"},
                                                     {KU_CRL_SIGN, "cRLSign"}};
        for (const auto& [bit, text] : names) {
            if (plan.keyUsage & bit)
                value += std::string(",") + text;
        }
        AddExtension(cert.get(), issuer, NID_key_usage, value);
    }
    if (!plan.extendedKeyUsage.empty())
        AddExtension(cert.get(), issuer, NID_ext_key_usage, plan.extendedKeyUsage);
    if (!plan.dnsNames.empty() || !plan.ipAddresses.empty()) {
        std::string value;
        for (const std::string& dns : plan.dnsNames)
            value += (value.empty() ? "DNS:" : ",DNS:") + dns;
        for (const std::string& ip : plan.ipAddresses)
            value += (value.empty() ? "IP:" : ",IP:") + ip;
        AddExtension(cert.get(), issuer, NID_subject_alt_name, value);
    }
    if (plan.keyIdentifiers) {
        AddExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
        AddExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
    }
    if (plan.unknownCriticalExtension)
        AddRawExtension(cert.get(), "1.3.6.1.4.1.55555.1", true);
    if (plan.unknownExtension)
        AddRawExtension(cert.get(), "1.3.6.1.4.1.55555.2", false);
    const EVP_MD* digest = plan.digest ? plan.digest : EVP_sha256();
    if (plan.pssSaltLength >= -1) {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_PKEY_CTX* keyContext = nullptr;
        Check(EVP_DigestSignInit(context, &keyContext, digest, nullptr, issuerKey) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) == 1 &&
                  EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, plan.pssSaltLength) == 1 &&
                  EVP_PKEY_CTX_set_rsa_mgf1_md(keyContext, plan.mgfDigest ? plan.mgfDigest : digest) == 1,
              "PSS signer");
        Check(X509_sign_ctx(cert.get(), context) > 0, "PSS sign");
        EVP_MD_CTX_free(context);
    } else {
        Check(X509_sign(cert.get(), issuerKey, digest) > 0, "sign");
    }
    return cert;
}

std::string TlsTestDer(X509* cert) {
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(cert, &bytes);
    std::string der(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    OPENSSL_free(bytes);
    return der;
}

std::string TlsTestPem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

std::string TlsTestCertificateList(const std::vector<std::string>& ders) {
    std::string list;
    for (const std::string& der : ders)
        list += Length24(der.size()) + der;
    return Length24(list.size()) + list;
}

std::string TlsTestDerElement(uint8_t tag, const std::string& content) {
    std::string element(1, static_cast<char>(tag));
    const size_t n = content.size();
    if (n < 0x80) {
        element += static_cast<char>(n);
    } else {
        std::string length;
        for (size_t v = n; v; v >>= 8)
            length.insert(length.begin(), static_cast<char>(v & 0xFF));
        element += static_cast<char>(0x80 | length.size());
        element += length;
    }
    return element + content;
}
