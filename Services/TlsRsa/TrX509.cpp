// Certificate parsing, the host-name match and the chain check.

#include "Services/TlsRsa/TrX509.h"

#include <cstring>

#include "Services/BigNum/BigNum.h"
#include "Services/Tls/TlsRecord.h"
#include "Services/TlsRsa/TrDer.h"
#include "Services/TlsRsa/TrRsa.h"

namespace {

// Turns a DER certificate into an X509Cert and checks a received list of them, ending at the trust
// anchors. Parsing runs from the outer SEQUENCE through the signature algorithm and signature to
// the signed body and its extensions, moving DerCursors forward over the input. An X509Cert holds
// pointers into those bytes, so the input must outlive it. The chain check goes from the server's
// certificate towards the root and keeps the previous certificate so that the next one's key can
// check its signature. Each refusal has a result code, which the table at the end turns into text
// and a TLS alert.
constexpr uint32_t X509_MAX_KEY_USAGE_BITS = 32;

// A SEQUENCE whose algorithm this reader does not take (another hash, an
// EC key with its curve) reads as DER_OID_UNKNOWN: the chain check refuses
// it, while a trust anchor needs only its subject and key. Anything else
// is a malformed certificate.
ETrChainResult X509ReadAlgorithm(DerCursor* cursor, uint32_t* id) {
    // A nonzero result is an error throughout this code. The second reading below starts from
    // *cursor again, so it depends on a failed DerReadAlgorithm leaving the cursor in place.
    if (DerReadAlgorithm(cursor, id))
        return TR_CHAIN_OK;
    // Works on a copy and moves the caller's cursor past the SEQUENCE only once its OID has been
    // read.
    DerCursor at = *cursor;
    DerCursor content;
    uint32_t oid;
    if (!DerReadSequence(&at, &content) || !DerReadOid(&content, &oid))
        return TR_CHAIN_MALFORMED;
    *id = DER_OID_UNKNOWN;
    *cursor = at;
    return TR_CHAIN_OK;
}

// RSASSA-PSS-params (RFC 4055 section 3.1): a hash, MGF1 over a hash, the
// salt length and trailer field 1, each optional with its default (SHA-1,
// MGF1 with SHA-1, 20).
bool X509ReadPssParameters(DerCursor content, RsaSignatureScheme* scheme) {
    DerCursor parameters;
    if (!DerReadSequence(&content, &parameters) || content.left)
        return false;
    scheme->pss = true;
    scheme->hash = DER_OID_SHA1;
    scheme->mgfHash = DER_OID_SHA1;
    scheme->saltBytes = 20;
    uint32_t last = 0;
    // Field 0 would fail the test for rising numbers against the initial last of 0, so the first
    // field skips that test. Afterwards a repeated or out-of-order field is refused.
    bool first = true;
    while (parameters.left) {
        DerElement field;
        if (!DerReadTlv(&parameters, &field) || field.tagClass != DER_CLASS_CONTEXT || !field.constructed ||
            field.number > 3 || (!first && field.number <= last))
            return false;
        first = false;
        last = field.number;
        DerCursor value = {field.content, field.length};
        switch (field.number) {
            case 0:
                if (!DerReadHashAlgorithm(&value, &scheme->hash))
                    return false;
                break;
            case 1: {
                DerCursor mask;
                uint32_t oid;
                // The MGF1 identifier carries the hash as its parameter, and nothing may follow it
                // inside the SEQUENCE.
                if (!DerReadSequence(&value, &mask) || !DerReadOid(&mask, &oid) || oid != DER_OID_MGF1 ||
                    !DerReadHashAlgorithm(&mask, &scheme->mgfHash) || mask.left)
                    return false;
                break;
            }
            case 2: {
                int32_t salt;
                // The salt length is read as signed, so negative values are refused before the
                // cast, which would turn them into huge lengths.
                if (!DerReadSmallInteger(&value, &salt) || salt < 0)
                    return false;
                scheme->saltBytes = static_cast<uint32_t>(salt);
                break;
            }
            // The range test on the field number leaves only 3 for this case.
            default: {
                int32_t trailer;
                if (!DerReadSmallInteger(&value, &trailer) || trailer != 1)
                    return false;
                break;
            }
        }
        // Each field must be used up by its value, so trailing bytes inside the wrapper are
        // refused.
        if (value.left)
            return false;
    }
    return true;
}

// The certificate's own signature algorithm: RSA with SHA-1 or a SHA-2 hash
// (NULL or absent parameters), or RSASSA-PSS with parameters this reader
// takes; any other reads as DER_OID_UNKNOWN, which the chain check refuses.
ETrChainResult X509ReadSignatureAlgorithm(DerCursor* cursor, X509Cert* cert) {
    DerCursor content;
    uint32_t oid;
    if (!DerReadSequence(cursor, &content) || !DerReadOid(&content, &oid))
        return TR_CHAIN_MALFORMED;
    // Stays in place on each early TR_CHAIN_OK below. The certificate still parses, which lets a
    // root with an unsupported signature reach the anchor test in the chain check.
    cert->signatureAlgorithm = DER_OID_UNKNOWN;
    RsaSignatureScheme scheme = {};
    switch (oid) {
        case DER_OID_SHA1_WITH_RSA:
            scheme.hash = DER_OID_SHA1;
            break;
        case DER_OID_SHA256_WITH_RSA:
            scheme.hash = DER_OID_SHA256;
            break;
        case DER_OID_SHA384_WITH_RSA:
            scheme.hash = DER_OID_SHA384;
            break;
        case DER_OID_SHA512_WITH_RSA:
            scheme.hash = DER_OID_SHA512;
            break;
        case DER_OID_RSASSA_PSS:
            // Unreadable PSS parameters are treated as an unsupported algorithm, not as a
            // malformed certificate.
            if (X509ReadPssParameters(content, &scheme)) {
                cert->signatureAlgorithm = oid;
                cert->scheme = scheme;
            }
            return TR_CHAIN_OK;
        default:
            return TR_CHAIN_OK;
    }
    // Absent parameters are accepted. If there are any, they must be a single empty NULL, or the
    // algorithm stays unknown.
    if (content.left) {
        DerElement parameters;
        if (!DerReadTlv(&content, &parameters) || parameters.tagClass != DER_CLASS_UNIVERSAL ||
            parameters.number != DER_TAG_NULL || parameters.length || content.left)
            return TR_CHAIN_OK;
    }
    cert->signatureAlgorithm = oid;
    cert->scheme = scheme;
    return TR_CHAIN_OK;
}

// The field holds the version number less one, so the value 2 means version 3, the one explicit
// version taken. Without the field the cursor does not move and the next reader starts at the
// serial number.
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
    // The upper limit keeps the shift below within the 32 bits of keyUsage.
    if (!DerReadBitString(&value, &bits, &bitCount) || value.left || !bitCount || bitCount > X509_MAX_KEY_USAGE_BITS)
        return false;
    const uint32_t last = bitCount - 1;
    // DER drops trailing zero bits from a list of named bits, so the last bit present has to be
    // set.
    if (!(bits[last / 8] & (0x80 >> (last % 8))))
        return false;
    cert->hasKeyUsage = true;
    cert->keyUsage = 0;
    for (uint32_t i = 0; i < bitCount; ++i) {
        // Bit 0 is the highest bit of the first byte but goes to the lowest bit of keyUsage. Three
        // bits in the byte 0xA0 set bits 0 and 2, which gives 5.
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
    // The CA flag is optional and is read only if a BOOLEAN comes next. Without it isCa keeps the
    // false set above, and an empty SEQUENCE is accepted as not a CA.
    if (DerPeekTag(constraints, &tagClass, &constructed, &number) && tagClass == DER_CLASS_UNIVERSAL &&
        number == DER_TAG_BOOLEAN && !DerReadBoolean(&constraints, &cert->isCa))
        return false;
    // Whatever follows the flag must be the path length. hasPathLength tells a limit of 0 from no
    // limit at all.
    if (constraints.left) {
        if (!DerReadSmallInteger(&constraints, &cert->pathLength) || cert->pathLength < 0)
            return false;
        cert->hasPathLength = true;
    }
    return !constraints.left;
}

bool X509ReadExtKeyUsage(DerCursor value, X509Cert* cert) {
    DerCursor purposes;
    // An extension without any purpose is refused.
    if (!DerReadSequence(&value, &purposes) || value.left || !purposes.left)
        return false;
    cert->hasExtKeyUsage = true;
    while (purposes.left) {
        uint32_t oid;
        if (!DerReadOid(&purposes, &oid))
            return false;
        // Other purposes are skipped. One match is enough, whatever its place in the list, and the
        // flag starts out false because X509ParseCertificate clears the certificate.
        if (oid == DER_OID_SERVER_AUTH || oid == DER_OID_ANY_EXT_KEY_USAGE)
            cert->serverAuth = true;
    }
    return true;
}

// Reads each extension as an OID, an optional critical flag and an OCTET STRING holding the value.
// Unknown extensions are passed over unless they are critical, since a reader must refuse a
// critical one it cannot process.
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
        // The flag may be left out, which means not critical.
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
                // Keeps the content of the SEQUENCE as a pointer and a length. The separate names
                // are not parsed here.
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

// Reads the fields in their fixed order, each read starting where the one before it stopped. The
// cursor is a copy, so the caller's view of the signed bytes is unaffected.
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
    // The reads are chained in the order of the encoding and stop at the first failure, so they
    // cannot be rearranged.
    if (!DerReadSequence(&tbs, &issuer) || !DerReadSequence(&tbs, &validity) ||
        !DerReadTime(&validity, &cert->validFrom) || !DerReadTime(&validity, &cert->validTo) || validity.left ||
        !DerReadSequence(&tbs, &subject) || !X509CheckName(subject))
        return TR_CHAIN_MALFORMED;
    // Names are stored as the content of their SEQUENCE without its header. Issuer and subject are
    // kept in the same form so that they can be compared with each other.
    cert->issuer = issuer.data;
    cert->issuerBytes = issuer.left;
    cert->subject = subject.data;
    cert->subjectBytes = subject.left;
    DerCursor keyInfo;
    if (!DerReadSequence(&tbs, &keyInfo))
        return TR_CHAIN_MALFORMED;
    if (const ETrChainResult result = X509ReadAlgorithm(&keyInfo, &cert->keyAlgorithm))
        return result;
    // The key stays an undecoded bit string here. The chain check parses it as an RSA key once it
    // has seen that the algorithm is RSA.
    if (!DerReadBitString(&keyInfo, &cert->key, &cert->keyBits) || keyInfo.left)
        return TR_CHAIN_MALFORMED;
    // Then the optional [1] and [2] unique identifiers (skipped) and [3]
    // extensions, in that order.
    uint32_t last = 0;
    while (tbs.left) {
        uint32_t tagClass;
        bool constructed;
        uint32_t number;
        // The number must rise each time, which refuses repeats and wrong order. Because last
        // starts at 0, a stray [0] is refused here too.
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

}  // namespace

// Clears cert first, so fields of absent extensions read as false or zero even when the same
// object is used again. On failure cert can be partly filled.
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
    // The signature covers the whole element with its tag and length, so that range is kept for
    // verifying, while X509ParseTbs below gets just the content.
    cert->tbs = tbs.element;
    cert->tbsBytes = tbs.elementLength;
    if (const ETrChainResult result = X509ReadSignatureAlgorithm(&certificate, cert))
        return result;
    if (!DerReadBitString(&certificate, &cert->signature, &cert->signatureBits) || certificate.left)
        return TR_CHAIN_MALFORMED;
    return X509ParseTbs({tbs.content, tbs.length}, cert);
}

// Walks from the server's certificate towards the root. Each certificate is checked by itself and
// then as issuer of the one before it, and the last one goes to the trust anchors. n and e receive
// the server's key before the rest of the chain is checked, so they may be used only after
// TR_CHAIN_OK.
ETrChainResult TrCheckCertificateChain(TlsReader* body, const char* host, uint32_t hostBytes, FileTime now,
                                       CBigNum* n, CBigNum* e) {
    // The list and each entry in it carry a length of up to 0xFFFFFF. Nothing may follow the list
    // in the message.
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
        if (count && X509NamesEqual(cert.subject, cert.subjectBytes, cert.issuer, cert.issuerBytes) &&
            X509NamesEqual(cert.subject, cert.subjectBytes, previous.issuer, previous.issuerBytes) &&
            TrTrustAnchorsHaveName(cert.subject, cert.subjectBytes))
            break;
        // Both ends of the validity period are included.
        if (now < cert.validFrom || now > cert.validTo)
            return TR_CHAIN_EXPIRED;
        if (cert.signatureAlgorithm == DER_OID_UNKNOWN)
            return TR_CHAIN_ALGORITHM;
        if (cert.keyAlgorithm != DER_OID_RSA_ENCRYPTION)
            return TR_CHAIN_ALGORITHM;
        // Signature and key are bit strings but are used as whole bytes below, so a count such as
        // 2047 bits is refused.
        if (cert.signatureBits % 8 || cert.keyBits % 8)
            return TR_CHAIN_MALFORMED;
        CBigNum keyN;
        CBigNum keyE;
        if (!RsaParsePublicKey(&keyN, &keyE, cert.key, cert.keyBits / 8))
            return TR_CHAIN_MALFORMED;
        // The first certificate is the server's own, so its usage and host name are checked. A key
        // usage or extended key usage extension limits it only if present.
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
            // Here depth counts the issuing certificates already passed, without self-issued ones.
            // A limit of 0 allows the issuer right above the server's certificate, where depth is
            // 0, but not the next one, where it is 1. The test comes before the increment because
            // a certificate does not count against its own limit.
            if (cert.hasPathLength && static_cast<uint32_t>(cert.pathLength) < depth)
                return TR_CHAIN_CONSTRAINTS;
            if (!X509NamesEqual(cert.issuer, cert.issuerBytes, cert.subject, cert.subjectBytes))
                ++depth;
            // An issuer must state that it is a CA; a missing extension is a refusal.
            if (!cert.hasBasicConstraints || !cert.isCa)
                return TR_CHAIN_CONSTRAINTS;
            if (cert.hasKeyUsage && !(cert.keyUsage & X509_KEY_USAGE_KEY_CERT_SIGN))
                return TR_CHAIN_KEY_USAGE;
            if (!X509NamesEqual(cert.subject, cert.subjectBytes, previous.issuer, previous.issuerBytes))
                return TR_CHAIN_BROKEN;
            // The current key checks the previous certificate's signature over its signed bytes,
            // with the scheme that certificate names. The division is exact because the bit count
            // was tested in the previous round.
            if (!RsaVerifyScheme(keyN, keyE, previous.scheme, previous.tbs, previous.tbsBytes, previous.signature,
                                 previous.signatureBits / 8))
                return TR_CHAIN_SIGNATURE;
        }
        // The copy keeps pointers into the message body, which stay usable when cert is filled
        // again in the next round.
        previous = cert;
        ++count;
    }
    // If the loop stopped at a root that names an anchor, previous is the certificate below that
    // root. Otherwise it is the last one sent.
    return TrTrustAnchorsCheck(previous, now);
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
// Ties the number of rows to the last result code. It does not check their order, so a new code
// needs its row at the matching index.
static_assert(sizeof TR_CHAIN_REFUSALS / sizeof TR_CHAIN_REFUSALS[0] == TR_CHAIN_SERVER_AUTH + 1);

}  // namespace

// The result is used directly as an index, so it must be one of the enumerators.
const char* TrChainResultText(ETrChainResult result) { return TR_CHAIN_REFUSALS[result].text; }

uint32_t TrChainResultAlert(ETrChainResult result) { return TR_CHAIN_REFUSALS[result].alert; }
