#pragma once
// Server certificates (X.509 version 3, RFC 5280, reduced to what the
// platform service's chains use): parsing, names and the host-name match,
// the chain check against the trust anchors, and the anchors themselves,
// which a deployment configures as a file of PEM certificates.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Time.h"
#include "Services/TlsRsa/TrRsa.h"

class CBigNum;
class TlsReader;

// A parsed certificate; every pointer points into the certificate's bytes.
struct X509Cert {
    const uint8_t* issuer;  // Name content
    uint32_t issuerBytes;
    const uint8_t* subject;  // Name content
    uint32_t subjectBytes;
    FileTime validFrom;
    FileTime validTo;
    uint32_t keyAlgorithm;  // EDerOid (DER_OID_UNKNOWN for one this reader does not take)
    const uint8_t* key;     // the key BIT STRING's bytes
    uint32_t keyBits;
    bool hasKeyUsage;
    uint32_t keyUsage;  // bit i of the BIT STRING (first bit 0) is 2^i
    bool hasBasicConstraints;
    bool isCa;
    bool hasPathLength;
    int32_t pathLength;
    bool hasExtKeyUsage;
    bool serverAuth;  // the extended key usage names server authentication or any purpose
    const uint8_t* subjectAltName;  // GeneralNames content, null without one
    uint32_t subjectAltNameBytes;
    const uint8_t* tbs;  // the whole TBSCertificate element
    uint32_t tbsBytes;
    // EDerOid: RSA with SHA-1 or a SHA-2 hash, or RSASSA-PSS, described by
    // the scheme; DER_OID_UNKNOWN for one this reader does not take.
    uint32_t signatureAlgorithm;
    RsaSignatureScheme scheme;
    const uint8_t* signature;
    uint32_t signatureBits;
};

constexpr uint32_t X509_KEY_USAGE_KEY_ENCIPHERMENT = 0x04;
constexpr uint32_t X509_KEY_USAGE_KEY_CERT_SIGN = 0x20;

// Why a chain was refused.
enum ETrChainResult : uint32_t {
    TR_CHAIN_OK = 0,
    TR_CHAIN_MALFORMED,           // not the DER this check reads
    TR_CHAIN_CRITICAL_EXTENSION,  // an unknown extension marked critical
    TR_CHAIN_EMPTY,
    TR_CHAIN_EXPIRED,             // now outside a certificate's validity
    TR_CHAIN_ALGORITHM,           // a signature or key algorithm not supported
    TR_CHAIN_KEY_USAGE,
    TR_CHAIN_HOST_NAME,           // the leaf does not name the host
    TR_CHAIN_CONSTRAINTS,         // a CA without basic constraints, or past its path length
    TR_CHAIN_BROKEN,              // a subject that is not the previous issuer
    TR_CHAIN_SIGNATURE,           // a signature that does not verify
    TR_CHAIN_UNTRUSTED,           // no anchor names the last issuer
    TR_CHAIN_SERVER_AUTH,         // the leaf's extended key usage excludes server authentication
};

// A short text for the log, and the alert a client sends for the refusal.
const char* TrChainResultText(ETrChainResult result);
uint32_t TrChainResultAlert(ETrChainResult result);

ETrChainResult X509ParseCertificate(const uint8_t* bytes, uint32_t length, X509Cert* cert);

// Whether the certificate names the host (RFC 6125): a host that is an IPv4
// or IPv6 address against the iPAddress entries of the subject alternative
// names; a DNS host against the dNSName entries, or, when there are none,
// the subject's common names, ASCII letters in either case. A star that
// begins or ends a name's first label stands for one label's letters,
// digits and hyphens (beside other characters, "f*.example.net", for none
// or more) when two labels or more follow it: a wildcard never covers a
// whole top-level name, nor more than one label.
bool X509MatchHostName(const X509Cert& cert, const char* host, uint32_t hostBytes);

// Two Names (content bytes) are the same name (RFC 5280 section 7.1): the
// same RDNs in the same order, each the same set of attributes, attribute
// values of the string types compared as text whatever their encoding,
// after white space is folded to single spaces (none at either end) and
// ASCII letters to lower case; other values byte for byte.
bool X509NamesEqual(const uint8_t* a, uint32_t aBytes, const uint8_t* b, uint32_t bBytes);
// The form two equal Names share, byte for byte; false (and a form equal
// only to the same bytes) for a Name this reading cannot take apart.
bool X509NameCanonical(const uint8_t* name, uint32_t nameBytes, TArray<uint8_t>* out);

// The Certificate message's body (a 24-bit vector of 24-bit vectors, leaf
// first) checked at the time now for the host; a self-issued certificate
// after the leaf that names an anchor ends the chain unchecked. On success
// the leaf's key is in n and e.
ETrChainResult TrCheckCertificateChain(TlsReader* body, const char* host, uint32_t hostBytes, FileTime now,
                                       CBigNum* n, CBigNum* e);

// ---- Trust anchors ----

// Replaces the anchors with the certificates of PEM text ("-----BEGIN
// CERTIFICATE-----" blocks; anything between them is ignored): each gives
// its subject, validity and RSA key, whatever its own signature. A block
// that is damaged, or whose key is not RSA, is skipped with a log line.
// False, with the anchors unchanged, when no block gave an anchor.
bool TrTrustAnchorsLoadPem(const char* text, uint32_t bytes);
bool TrTrustAnchorsLoadFile(const char16_t* path);
void TrTrustAnchorsClear();
uint32_t TrTrustAnchorsCount();
// The anchors whose subject is the certificate's issuer, at the time now:
// TR_CHAIN_OK when one that is valid then verifies the certificate's
// signature, TR_CHAIN_EXPIRED when only anchors outside their validity do,
// TR_CHAIN_SIGNATURE when none does, TR_CHAIN_UNTRUSTED when no anchor has
// that name.
ETrChainResult TrTrustAnchorsCheck(const X509Cert& cert, FileTime now);
// Whether an anchor has the Name (content bytes) as its subject.
bool TrTrustAnchorsHaveName(const uint8_t* name, uint32_t nameBytes);

// Registers the anchors' teardown with the exit list.
void TrClientStartup();
