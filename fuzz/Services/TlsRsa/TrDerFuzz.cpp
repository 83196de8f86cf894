// Feeds arbitrary bytes to the certificate reader: as one DER certificate
// (parsed, its names matched, its key read), as the body of a Certificate
// message (the whole chain check), and to the DER primitives. Every pointer
// a parsed certificate holds must lie inside the input; nothing may crash.

#include <cstdint>
#include <cstdlib>

#include "Services/BigNum/BigNum.h"
#include "Services/Tls/TlsRecord.h"
#include "Services/TlsRsa/TrDer.h"
#include "Services/TlsRsa/TrRsa.h"
#include "Services/TlsRsa/TrX509.h"

namespace {

void Inside(const uint8_t* p, uint32_t bytes, const uint8_t* data, size_t size) {
    if (p && (p < data || p + bytes > data + size))
        abort();
}

}  // namespace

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
    DerReadBitString(&cursor, &bits, &bitCount);
    CBigNum big;
    DerReadBigInteger(&cursor, &big);
    if (cursor.left > length)
        abort();
    return 0;
}
