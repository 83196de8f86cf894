// The trust anchors: the subjects, validity and RSA keys of the
// authorities and gateway certificates a deployment trusts, read from PEM
// certificates.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Base64/Base64.h"
#include "Services/BigNum/BigNum.h"
#include "Services/TlsRsa/TrDer.h"
#include "Services/TlsRsa/TrRsa.h"
#include "Services/TlsRsa/TrX509.h"

namespace {

struct TrAnchor {
    TArray<uint8_t> name;  // the subject Name's canonical form
    FileTime validFrom;
    FileTime validTo;
    CBigNum n;
    CBigNum e;
};

// The array holds plain pointers that the table owns. Whoever replaces or empties it must delete
// the anchors through TrAnchorsFree, under the write lock.
struct TrAnchorTable {
    CLock lock;
    TArray<TrAnchor*> anchors;
};

// Built on first use and not destroyed, so it is still there when the exit callback clears the
// anchors.
TrAnchorTable& TrAnchors() {
    static TrAnchorTable* table = MemNew<TrAnchorTable>(MemCategoryGetNetworking());
    return *table;
}

// Both sides are in canonical form, so equal names are equal bytes. Comparing the counts first
// keeps memcmp inside the shorter array.
bool TrAnchorHasName(const TrAnchor& anchor, const TArray<uint8_t>& canonical) {
    return anchor.name.Count() == canonical.Count() &&
           !std::memcmp(anchor.name.Data(), canonical.Data(), canonical.Count());
}

void TrAnchorsFree(TArray<TrAnchor*>* anchors) {
    for (TrAnchor* anchor : *anchors)
        MemDelete(anchor);
    anchors->Free();
}

constexpr char TR_PEM_BEGIN[] = "-----BEGIN CERTIFICATE-----";
constexpr char TR_PEM_END[] = "-----END CERTIFICATE-----";

// The text need not be zero-terminated: the bound on p + length keeps each comparison before end.
// A text shorter than the marker gives null.
const char* TrPemFind(const char* from, const char* end, const char* what) {
    const size_t length = std::strlen(what);
    for (const char* p = from; p + length <= end; ++p) {
        if (!std::memcmp(p, what, length))
            return p;
    }
    return nullptr;
}

bool TrPemIsBase64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

// One PEM block's certificate as an anchor; null, or why it gives none.
const char* TrPemReadBlock(const char* text, const char* end, TArray<TrAnchor*>* out) {
    // Line breaks and blanks are dropped first, so that the length tests below count Base64
    // characters alone.
    TArray<char> base64;
    for (const char* p = text; p < end; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            continue;
        if (!TrPemIsBase64(*p))
            return "a character outside Base64";
        base64.Add(*p);
    }
    // Base64 comes in groups of four. Refusing an empty text here also keeps the padding loop in
    // range, since it looks at the last two characters.
    if (!base64.Count() || base64.Count() % 4)
        return "a Base64 text of a wrong length";
    unsigned padding = 0;
    while (padding < 2 && base64[base64.Count() - 1 - padding] == '=')
        ++padding;
    TArray<uint8_t> der;
    Base64DecodeToArray(&der, base64.Data(), base64.Count());
    // Four characters carry three bytes, less one for each '='. A text of 1000 characters ending
    // in "==" must give 1000 / 4 * 3 - 2 = 748 bytes; any other count means the decoder did not
    // take all of it.
    if (der.Count() != base64.Count() / 4 * 3 - padding)
        return "damaged Base64";
    X509Cert cert;
    if (X509ParseCertificate(der.Data(), der.Count(), &cert) != TR_CHAIN_OK)
        return "a certificate that does not parse";
    // The anchor's own signature is never checked: its algorithm does not
    // matter, its key's does.
    if (cert.keyAlgorithm != DER_OID_RSA_ENCRYPTION || cert.keyBits % 8)
        return "a key that is not RSA";
    // The anchor belongs to this function until Add hands it to the list, so a key that fails to
    // parse must delete it here.
    TrAnchor* anchor = MemNew<TrAnchor>(MemCategoryGetNetworking());
    if (!RsaParsePublicKey(&anchor->n, &anchor->e, cert.key, cert.keyBits / 8)) {
        MemDelete(anchor);
        return "a damaged RSA key";
    }
    X509NameCanonical(cert.subject, cert.subjectBytes, &anchor->name);
    anchor->validFrom = cert.validFrom;
    anchor->validTo = cert.validTo;
    out->Add(anchor);
    return nullptr;
}

}  // namespace

// Replaces the whole set rather than adding to it. The new list is completed before the table is
// touched, so a text without one usable certificate leaves the earlier anchors in force.
bool TrTrustAnchorsLoadPem(const char* text, uint32_t bytes) {
    TArray<TrAnchor*> loaded;
    const char* end = text + bytes;
    const char* at = text;
    unsigned block = 0;
    while (const char* begin = TrPemFind(at, end, TR_PEM_BEGIN)) {
        ++block;
        // sizeof counts the terminating zero, hence the - 1: the begin marker has 27 characters
        // and a sizeof of 28.
        const char* body = begin + sizeof TR_PEM_BEGIN - 1;
        const char* close = TrPemFind(body, end, TR_PEM_END);
        // The search ran to the end of the text, so no later block can have an end line either.
        // Blocks already loaded are kept.
        if (!close) {
            LogPrintfA(LOG_ERROR, "trust anchors: certificate %u skipped: no end line", block);
            break;
        }
        // A bundle mixes kinds of authority: each usable one is taken.
        if (const char* skipped = TrPemReadBlock(body, close, &loaded))
            LogPrintfA(LOG_ERROR, "trust anchors: certificate %u skipped: %s", block, skipped);
        at = close + sizeof TR_PEM_END - 1;
    }
    DATA_CHECK(loaded.Count(), false, "trust anchors: no usable certificate in %u bytes", bytes);
    TrAnchorTable& table = TrAnchors();
    // Taken only for the exchange: parsing is done by now, so readers are not held up by it.
    CLockWriteScope scope(table.lock);
    // The move assignment replaces only the pointers, so the old anchors have to be deleted first.
    TrAnchorsFree(&table.anchors);
    table.anchors = std::move(loaded);
    return true;
}

bool TrTrustAnchorsLoadFile(const char16_t* path) {
    CPlatformFile* file = nullptr;
    if (!FileOpen(path, FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file, nullptr))
        return DataCheckFailed(__FILE__, __LINE__, "trust anchors: the file %S does not open", path);
    TArray<uint8_t> bytes;
    const bool read = file->ReadAll(&bytes);
    // Released before the read result is looked at, so that both outcomes let go of the file.
    file->Release();
    DATA_CHECK(read, false, "trust anchors: the file %S does not read", path);
    return TrTrustAnchorsLoadPem(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

void TrTrustAnchorsClear() {
    TrAnchorTable& table = TrAnchors();
    CLockWriteScope scope(table.lock);
    TrAnchorsFree(&table.anchors);
}

uint32_t TrTrustAnchorsCount() {
    TrAnchorTable& table = TrAnchors();
    CLockReadScope scope(table.lock);
    return table.anchors.Count();
}

// Looks for anchors whose subject is the certificate's issuer and tries their keys on its
// signature. The result records the furthest stage reached: untrusted when no name matches,
// signature when no key of that name verifies, expired when a key verifies but its anchor is
// outside its dates.
ETrChainResult TrTrustAnchorsCheck(const X509Cert& cert, FileTime now) {
    TArray<uint8_t> issuer;
    X509NameCanonical(cert.issuer, cert.issuerBytes, &issuer);
    TrAnchorTable& table = TrAnchors();
    // Held through the signature checks, because a reload or clear would delete the anchors being
    // used.
    CLockReadScope scope(table.lock);
    // Every anchor of that name is tried: an authority renewed under the
    // same name with its old certificate still listed, for one.
    ETrChainResult result = TR_CHAIN_UNTRUSTED;
    for (const TrAnchor* anchor : table.anchors) {
        if (!TrAnchorHasName(*anchor, issuer))
            continue;
        // Only the first match raises the result. An expired anchor found earlier must not be
        // turned back into a signature failure by a later key that does not fit.
        if (result == TR_CHAIN_UNTRUSTED)
            result = TR_CHAIN_SIGNATURE;
        if (!RsaVerifyScheme(anchor->n, anchor->e, cert.scheme, cert.tbs, cert.tbsBytes, cert.signature,
                             cert.signatureBits / 8))
            continue;
        // Both ends of the period are included. These are the anchor's own dates; the dates of
        // cert are not looked at here.
        if (now >= anchor->validFrom && now <= anchor->validTo)
            return TR_CHAIN_OK;
        // The search goes on. If the old anchor of a renewed authority has lapsed, a second one
        // with the same name and key and current dates still returns TR_CHAIN_OK.
        result = TR_CHAIN_EXPIRED;
    }
    return result;
}

// Takes the name in its encoded form and compares subjects only. A match says nothing about dates
// or signatures.
bool TrTrustAnchorsHaveName(const uint8_t* name, uint32_t nameBytes) {
    TArray<uint8_t> canonical;
    X509NameCanonical(name, nameBytes, &canonical);
    TrAnchorTable& table = TrAnchors();
    CLockReadScope scope(table.lock);
    for (const TrAnchor* anchor : table.anchors) {
        if (TrAnchorHasName(*anchor, canonical))
            return true;
    }
    return false;
}

// The exit callback deletes the anchors but leaves the empty table in place.
void TrClientStartup() { StartupRegisterExit(TrTrustAnchorsClear); }
