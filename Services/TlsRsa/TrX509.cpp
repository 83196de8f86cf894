// Certificate parsing, the host-name match and the chain check.

#include "Services/TlsRsa/TrX509.h"

#include <cstring>

#include "Services/BigNum/BigNum.h"
#include "Services/Tls/TlsRecord.h"
#include "Services/TlsRsa/TrDer.h"
#include "Services/TlsRsa/TrRsa.h"

namespace {

constexpr uint32_t X509_MAX_KEY_USAGE_BITS = 32;

// A SEQUENCE whose algorithm this reader does not take (another hash, an
// EC key with its curve) reads as DER_OID_UNKNOWN: the chain check refuses
// it, while a trust anchor needs only its subject and key. Anything else
// is a malformed certificate.
ETrChainResult X509ReadAlgorithm(DerCursor* cursor, uint32_t* id) {
    if (DerReadAlgorithm(cursor, id))
        return TR_CHAIN_OK;
    DerCursor at = *cursor;
    DerCursor content;
    uint32_t oid;
    if (!DerReadSequence(&at, &content) || !DerReadOid(&content, &oid))
        return TR_CHAIN_MALFORMED;
    *id = DER_OID_UNKNOWN;
    *cursor = at;
    return TR_CHAIN_OK;
}

bool X509ReadVersion(DerCursor* tbs) {
    uint32_t tagClass;
    bool constructed;
    uint32_t number;
    if (!DerPeekTag(*tbs, &tagClass, &constructed, &number) || tagClass != DER_CLASS_CONTEXT || number != 0)
        return true;  // version 1: no version field
    DerElement wrapper;
    DerReadTlv(tbs, &wrapper);
    DerCursor content = {wrapper.content, wrapper.length};
    int32_t version;
    return wrapper.constructed && DerReadSmallInteger(&content, &version) && version == 2 && !content.left;
}

// Every RDN a SET of SEQUENCEs that begin with an OID.
bool X509CheckName(DerCursor name) {
    while (name.left) {
        DerCursor rdn;
        if (!DerReadSet(&name, &rdn))
            return false;
        while (rdn.left) {
            DerCursor attribute;
            uint32_t oid;
            if (!DerReadSequence(&rdn, &attribute) || !DerReadOid(&attribute, &oid))
                return false;
        }
    }
    return true;
}

bool X509ReadKeyUsage(DerCursor value, X509Cert* cert) {
    const uint8_t* bits;
    uint32_t bitCount;
    if (!DerReadBitString(&value, &bits, &bitCount) || value.left || !bitCount || bitCount > X509_MAX_KEY_USAGE_BITS)
        return false;
    const uint32_t last = bitCount - 1;
    if (!(bits[last / 8] & (0x80 >> (last % 8))))
        return false;
    cert->hasKeyUsage = true;
    cert->keyUsage = 0;
    for (uint32_t i = 0; i < bitCount; ++i) {
        if (bits[i / 8] & (0x80 >> (i % 8)))
            cert->keyUsage |= 1u << i;
    }
    return true;
}

bool X509ReadBasicConstraints(DerCursor value, X509Cert* cert) {
    DerCursor constraints;
    if (!DerReadSequence(&value, &constraints) || value.left)
        return false;
    cert->hasBasicConstraints = true;
    cert->isCa = false;
    cert->hasPathLength = false;
    uint32_t tagClass;
    bool constructed;
    uint32_t number;
    if (DerPeekTag(constraints, &tagClass, &constructed, &number) && tagClass == DER_CLASS_UNIVERSAL &&
        number == DER_TAG_BOOLEAN && !DerReadBoolean(&constraints, &cert->isCa))
        return false;
    if (constraints.left) {
        if (!DerReadSmallInteger(&constraints, &cert->pathLength) || cert->pathLength < 0)
            return false;
        cert->hasPathLength = true;
    }
    return !constraints.left;
}

bool X509ReadExtKeyUsage(DerCursor value, X509Cert* cert) {
    DerCursor purposes;
    if (!DerReadSequence(&value, &purposes) || value.left || !purposes.left)
        return false;
    cert->hasExtKeyUsage = true;
    while (purposes.left) {
        uint32_t oid;
        if (!DerReadOid(&purposes, &oid))
            return false;
        if (oid == DER_OID_SERVER_AUTH || oid == DER_OID_ANY_EXT_KEY_USAGE)
            cert->serverAuth = true;
    }
    return true;
}

ETrChainResult X509ReadExtensions(DerCursor* tbs, X509Cert* cert) {
    DerElement wrapper;
    if (!DerReadTlv(tbs, &wrapper) || !wrapper.constructed)
        return TR_CHAIN_MALFORMED;
    DerCursor outer = {wrapper.content, wrapper.length};
    DerCursor extensions;
    if (!DerReadSequence(&outer, &extensions) || outer.left)
        return TR_CHAIN_MALFORMED;
    while (extensions.left) {
        DerCursor extension;
        uint32_t oid;
        if (!DerReadSequence(&extensions, &extension) || !DerReadOid(&extension, &oid))
            return TR_CHAIN_MALFORMED;
        bool critical = false;
        uint32_t tagClass;
        bool constructed;
        uint32_t number;
        if (DerPeekTag(extension, &tagClass, &constructed, &number) && tagClass == DER_CLASS_UNIVERSAL &&
            number == DER_TAG_BOOLEAN && !DerReadBoolean(&extension, &critical))
            return TR_CHAIN_MALFORMED;
        DerCursor value;
        if (!DerReadOctetString(&extension, &value) || extension.left)
            return TR_CHAIN_MALFORMED;
        switch (oid) {
            case DER_OID_KEY_USAGE:
                if (!X509ReadKeyUsage(value, cert))
                    return TR_CHAIN_MALFORMED;
                break;
            case DER_OID_BASIC_CONSTRAINTS:
                if (!X509ReadBasicConstraints(value, cert))
                    return TR_CHAIN_MALFORMED;
                break;
            case DER_OID_EXT_KEY_USAGE:
                if (!X509ReadExtKeyUsage(value, cert))
                    return TR_CHAIN_MALFORMED;
                break;
            case DER_OID_SUBJECT_ALT_NAME: {
                DerCursor names;
                if (!DerReadSequence(&value, &names) || value.left)
                    return TR_CHAIN_MALFORMED;
                cert->subjectAltName = names.data;
                cert->subjectAltNameBytes = names.left;
                break;
            }
            default:
                if (critical)
                    return TR_CHAIN_CRITICAL_EXTENSION;
                break;
        }
    }
    return TR_CHAIN_OK;
}

ETrChainResult X509ParseTbs(DerCursor tbs, X509Cert* cert) {
    if (!X509ReadVersion(&tbs))
        return TR_CHAIN_MALFORMED;
    DerElement serial;
    uint32_t innerAlgorithm;
    if (!DerReadTlv(&tbs, &serial))
        return TR_CHAIN_MALFORMED;
    if (const ETrChainResult result = X509ReadAlgorithm(&tbs, &innerAlgorithm))
        return result;
    DerCursor issuer;
    DerCursor validity;
    DerCursor subject;
    if (!DerReadSequence(&tbs, &issuer) || !DerReadSequence(&tbs, &validity) ||
        !DerReadTime(&validity, &cert->validFrom) || !DerReadTime(&validity, &cert->validTo) || validity.left ||
        !DerReadSequence(&tbs, &subject) || !X509CheckName(subject))
        return TR_CHAIN_MALFORMED;
    cert->issuer = issuer.data;
    cert->issuerBytes = issuer.left;
    cert->subject = subject.data;
    cert->subjectBytes = subject.left;
    DerCursor keyInfo;
    if (!DerReadSequence(&tbs, &keyInfo))
        return TR_CHAIN_MALFORMED;
    if (const ETrChainResult result = X509ReadAlgorithm(&keyInfo, &cert->keyAlgorithm))
        return result;
    if (!DerReadBitString(&keyInfo, &cert->key, &cert->keyBits) || keyInfo.left)
        return TR_CHAIN_MALFORMED;
    // Then the optional [1] and [2] unique identifiers (skipped) and [3]
    // extensions, in that order.
    uint32_t last = 0;
    while (tbs.left) {
        uint32_t tagClass;
        bool constructed;
        uint32_t number;
        if (!DerPeekTag(tbs, &tagClass, &constructed, &number) || tagClass != DER_CLASS_CONTEXT || number <= last ||
            number > 3)
            return TR_CHAIN_MALFORMED;
        last = number;
        if (number == 3) {
            if (const ETrChainResult result = X509ReadExtensions(&tbs, cert))
                return result;
        } else {
            DerElement uniqueId;
            DerReadTlv(&tbs, &uniqueId);
        }
    }
    return tbs.left ? TR_CHAIN_MALFORMED : TR_CHAIN_OK;
}

inline uint8_t X509Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

bool X509EqualNoCase(const uint8_t* a, uint32_t aBytes, const uint8_t* b, uint32_t bBytes) {
    if (aBytes != bBytes)
        return false;
    for (uint32_t i = 0; i < aBytes; ++i) {
        if (X509Lower(a[i]) != X509Lower(b[i]))
            return false;
    }
    return true;
}

bool X509MatchName(const uint8_t* name, uint32_t nameBytes, const uint8_t* host, uint32_t hostBytes) {
    if (nameBytes > 2 && name[0] == '*' && name[1] == '.') {
        // The suffix must itself hold a dot between two labels.
        const auto* inner = static_cast<const uint8_t*>(std::memchr(name + 2, '.', nameBytes - 2));
        if (!inner || inner == name + 2 || inner == name + nameBytes - 1)
            return false;
        const auto* dot = static_cast<const uint8_t*>(std::memchr(host, '.', hostBytes));
        if (!dot || dot == host)
            return false;
        const uint32_t rest = hostBytes - static_cast<uint32_t>(dot + 1 - host);
        return X509EqualNoCase(name + 2, nameBytes - 2, dot + 1, rest);
    }
    return X509EqualNoCase(name, nameBytes, host, hostBytes);
}

bool X509SameName(const uint8_t* a, uint32_t aBytes, const uint8_t* b, uint32_t bBytes) {
    return aBytes == bBytes && !std::memcmp(a, b, aBytes);
}

uint32_t X509HashOf(uint32_t signatureAlgorithm) {
    return signatureAlgorithm == DER_OID_SHA256_WITH_RSA ? DER_OID_SHA256 : DER_OID_SHA1;
}

}  // namespace

ETrChainResult X509ParseCertificate(const uint8_t* bytes, uint32_t length, X509Cert* cert) {
    *cert = {};
    DerCursor all = {bytes, length};
    DerCursor certificate;
    if (!DerReadSequence(&all, &certificate) || all.left)
        return TR_CHAIN_MALFORMED;
    DerElement tbs;
    if (!DerReadTlv(&certificate, &tbs) || tbs.tagClass != DER_CLASS_UNIVERSAL || tbs.number != DER_TAG_SEQUENCE ||
        !tbs.constructed)
        return TR_CHAIN_MALFORMED;
    cert->tbs = tbs.element;
    cert->tbsBytes = tbs.elementLength;
    if (const ETrChainResult result = X509ReadAlgorithm(&certificate, &cert->signatureAlgorithm))
        return result;
    if (!DerReadBitString(&certificate, &cert->signature, &cert->signatureBits) || certificate.left)
        return TR_CHAIN_MALFORMED;
    return X509ParseTbs({tbs.content, tbs.length}, cert);
}

bool X509MatchHostName(const X509Cert& cert, const char* host, uint32_t hostBytes) {
    if (!cert.subjectAltName || !host)
        return false;
    DerCursor names = {cert.subjectAltName, cert.subjectAltNameBytes};
    while (names.left) {
        DerElement name;
        if (!DerReadTlv(&names, &name))
            return false;
        // dNSName is [2], an IA5String.
        if (name.tagClass == DER_CLASS_CONTEXT && name.number == 2 && !name.constructed &&
            X509MatchName(name.content, name.length, reinterpret_cast<const uint8_t*>(host), hostBytes))
            return true;
    }
    return false;
}

ETrChainResult TrCheckCertificateChain(TlsReader* body, const char* host, uint32_t hostBytes, FileTime now,
                                       CBigNum* n, CBigNum* e) {
    TlsReader list = body->ReadVector(0xFFFFFF);
    if (body->HasError() || body->Remaining())
        return TR_CHAIN_MALFORMED;
    if (!list.Remaining())
        return TR_CHAIN_EMPTY;
    X509Cert previous = {};
    X509Cert cert;
    uint32_t count = 0;
    uint32_t depth = 0;
    while (list.Remaining()) {
        TlsReader entry = list.ReadVector(0xFFFFFF);
        if (list.HasError() || !entry.Remaining())
            return TR_CHAIN_MALFORMED;
        const uint32_t entryBytes = entry.Remaining();
        if (const ETrChainResult result = X509ParseCertificate(entry.ReadBytes(entryBytes), entryBytes, &cert))
            return result;
        // A root sent along that names an anchor ends the chain here: the
        // anchor's own key checks the certificate before it below, so the
        // root's self-signature, whatever its algorithm, and its dates do
        // not matter (servers often send a root signed with SHA-384).
        if (count && X509SameName(cert.subject, cert.subjectBytes, cert.issuer, cert.issuerBytes) &&
            X509SameName(cert.subject, cert.subjectBytes, previous.issuer, previous.issuerBytes) &&
            TrTrustAnchorsHaveName(cert.subject, cert.subjectBytes))
            break;
        if (now < cert.validFrom || now > cert.validTo)
            return TR_CHAIN_EXPIRED;
        if (cert.signatureAlgorithm != DER_OID_SHA1_WITH_RSA && cert.signatureAlgorithm != DER_OID_SHA256_WITH_RSA)
            return TR_CHAIN_ALGORITHM;
        if (cert.keyAlgorithm != DER_OID_RSA_ENCRYPTION)
            return TR_CHAIN_ALGORITHM;
        if (cert.signatureBits % 8 || cert.keyBits % 8)
            return TR_CHAIN_MALFORMED;
        CBigNum keyN;
        CBigNum keyE;
        if (!RsaParsePublicKey(&keyN, &keyE, cert.key, cert.keyBits / 8))
            return TR_CHAIN_MALFORMED;
        if (!count) {
            if (cert.hasKeyUsage && !(cert.keyUsage & X509_KEY_USAGE_KEY_ENCIPHERMENT))
                return TR_CHAIN_KEY_USAGE;
            if (cert.hasExtKeyUsage && !cert.serverAuth)
                return TR_CHAIN_SERVER_AUTH;
            if (!X509MatchHostName(cert, host, hostBytes))
                return TR_CHAIN_HOST_NAME;
            n->Assign(keyN);
            e->Assign(keyE);
        } else {
            if (cert.hasPathLength && static_cast<uint32_t>(cert.pathLength) < depth)
                return TR_CHAIN_CONSTRAINTS;
            if (!X509SameName(cert.issuer, cert.issuerBytes, cert.subject, cert.subjectBytes))
                ++depth;
            if (!cert.hasBasicConstraints || !cert.isCa)
                return TR_CHAIN_CONSTRAINTS;
            if (cert.hasKeyUsage && !(cert.keyUsage & X509_KEY_USAGE_KEY_CERT_SIGN))
                return TR_CHAIN_KEY_USAGE;
            if (!X509SameName(cert.subject, cert.subjectBytes, previous.issuer, previous.issuerBytes))
                return TR_CHAIN_BROKEN;
            if (!RsaVerify(keyN, keyE, X509HashOf(previous.signatureAlgorithm), previous.tbs, previous.tbsBytes,
                           previous.signature, previous.signatureBits / 8))
                return TR_CHAIN_SIGNATURE;
        }
        previous = cert;
        ++count;
    }
    bool found = false;
    if (!TrTrustAnchorsVerify(previous.issuer, previous.issuerBytes, previous.signatureAlgorithm, previous.tbs,
                              previous.tbsBytes, previous.signature, previous.signatureBits / 8, &found))
        return found ? TR_CHAIN_SIGNATURE : TR_CHAIN_UNTRUSTED;
    return TR_CHAIN_OK;
}

namespace {

struct TrChainRefusal {
    const char* text;
    uint32_t alert;
};

// By ETrChainResult.
constexpr TrChainRefusal TR_CHAIN_REFUSALS[] = {
    {"accepted", TLS_ALERT_CLOSE_NOTIFY},
    {"a certificate is malformed", TLS_ALERT_DECODE_ERROR},
    {"a certificate has an unknown critical extension", TLS_ALERT_UNSUPPORTED_CERTIFICATE},
    {"no certificate was sent", TLS_ALERT_BAD_CERTIFICATE},
    {"a certificate is expired or not yet valid", TLS_ALERT_CERTIFICATE_EXPIRED},
    {"a signature or key algorithm is not supported", TLS_ALERT_UNSUPPORTED_CERTIFICATE},
    {"a key usage does not allow its use", TLS_ALERT_BAD_CERTIFICATE},
    {"the certificate does not name the host", TLS_ALERT_BAD_CERTIFICATE},
    {"an issuer is no authority or is past its path length", TLS_ALERT_BAD_CERTIFICATE},
    {"the chain is out of order", TLS_ALERT_BAD_CERTIFICATE},
    {"a signature does not verify", TLS_ALERT_BAD_CERTIFICATE},
    {"no trusted authority issued it", TLS_ALERT_UNKNOWN_CA},
    {"the certificate is not for server authentication", TLS_ALERT_BAD_CERTIFICATE},
};
static_assert(sizeof TR_CHAIN_REFUSALS / sizeof TR_CHAIN_REFUSALS[0] == TR_CHAIN_SERVER_AUTH + 1);

}  // namespace

const char* TrChainResultText(ETrChainResult result) { return TR_CHAIN_REFUSALS[result].text; }

uint32_t TrChainResultAlert(ETrChainResult result) { return TR_CHAIN_REFUSALS[result].alert; }
