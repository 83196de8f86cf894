// RSA with PKCS #1 v1.5 padding.

#include "Services/TlsRsa/TrRsa.h"

#include <cstring>

#include "Core/Collections/Array.h"
#include "Services/BigNum/BigNum.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptSha.h"
#include "Services/Crypt/CptSha256.h"
#include "Services/TlsRsa/TrDer.h"

namespace {

// The DigestInfo in front of each hash: SEQUENCE { AlgorithmIdentifier with
// NULL parameters, OCTET STRING of the digest length }.
constexpr uint8_t RSA_SHA1_DIGEST_INFO[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                        0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};
constexpr uint8_t RSA_SHA256_DIGEST_INFO[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                          0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
// At least 8 padding bytes in both block types.
constexpr uint32_t RSA_MIN_PADDING = 8;

}  // namespace

void BigNumFromBytesBE(CBigNum* number, const uint8_t* bytes, uint32_t length) {
    while (length && !bytes[0]) {
        ++bytes;
        --length;
    }
    TArray<uint8_t> reversed;
    reversed.SetCount(length);
    for (uint32_t i = 0; i < length; ++i)
        reversed[i] = bytes[length - 1 - i];
    number->SetBytes(length, reversed.Data());
    CryptWipe(reversed.Data(), length);
}

bool BigNumToBytesBE(uint8_t* out, uint32_t length, const CBigNum& number) {
    uint32_t bytes = (number.BitCount() + 7) / 8;
    if (bytes > length)
        return false;
    uint32_t wordBytes = 0;
    const uint8_t* little = number.GetBytes(&wordBytes);
    std::memset(out, 0, length - bytes);
    for (uint32_t i = 0; i < bytes; ++i)
        out[length - 1 - i] = little[i];
    return true;
}

uint32_t RsaModulusBytes(const CBigNum& n) { return (n.BitCount() + 7) / 8; }

bool RsaParsePublicKey(CBigNum* n, CBigNum* e, const uint8_t* bytes, uint32_t length) {
    DerCursor cursor = {bytes, length};
    DerCursor key;
    if (!DerReadSequence(&cursor, &key) || cursor.left || !DerReadBigInteger(&key, n) ||
        !DerReadBigInteger(&key, e) || key.left)
        return false;
    // An even exponent has no inverse; 1 would make the signature the message.
    if (!(e->Word(0) & 1) || CBigNum::CompareWord(*e, 3) < 0)
        return false;
    return !n->IsZero() && (n->Word(0) & 1);
}

bool RsaPublic(uint8_t* out, uint32_t outLength, const CBigNum& n, const CBigNum& e, const uint8_t* in,
               uint32_t inLength) {
    CBigNum m;
    BigNumFromBytesBE(&m, in, inLength);
    if (m.IsZero() || CBigNum::Compare(m, n) >= 0) {
        m.Clear();
        return false;
    }
    CBigNum result;
    CBigNum::ModExp(&result, m, e, n);
    const bool written = BigNumToBytesBE(out, outLength, result);
    m.Clear();
    result.Clear();
    return written;
}

bool RsaEncryptPkcs1(uint8_t* out, uint32_t* inOutLength, const CBigNum& n, const CBigNum& e, const uint8_t* message,
                     uint32_t messageLength) {
    const uint32_t k = RsaModulusBytes(n);
    if (k < messageLength + 3 + RSA_MIN_PADDING || *inOutLength < k)
        return false;
    TArray<uint8_t> block;
    block.SetCount(k);
    uint8_t* em = block.Data();
    const uint32_t padding = k - messageLength - 3;
    em[0] = 0x00;
    em[1] = 0x02;
    CryptRandomFill(em + 2, padding);
    for (uint32_t i = 0; i < padding; ++i) {
        while (!em[2 + i])
            CryptRandomFill(em + 2 + i, 1);
    }
    em[2 + padding] = 0x00;
    std::memcpy(em + 3 + padding, message, messageLength);
    const bool done = RsaPublic(out, k, n, e, em, k);
    CryptWipe(em, k);
    if (done)
        *inOutLength = k;
    return done;
}

bool RsaVerify(const CBigNum& n, const CBigNum& e, uint32_t hashId, const uint8_t* data, uint32_t dataLength,
               const uint8_t* signature, uint32_t signatureLength) {
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    const uint8_t* prefix;
    uint32_t prefixBytes;
    uint32_t digestBytes;
    if (hashId == DER_OID_SHA1) {
        CryptSha1(digest, data, dataLength);
        prefix = RSA_SHA1_DIGEST_INFO;
        prefixBytes = sizeof RSA_SHA1_DIGEST_INFO;
        digestBytes = CRYPT_SHA1_DIGEST_BYTES;
    } else if (hashId == DER_OID_SHA256) {
        CryptSha256One(digest, data, dataLength);
        prefix = RSA_SHA256_DIGEST_INFO;
        prefixBytes = sizeof RSA_SHA256_DIGEST_INFO;
        digestBytes = CRYPT_SHA256_DIGEST_BYTES;
    } else {
        return false;
    }
    const uint32_t k = RsaModulusBytes(n);
    const uint32_t infoBytes = prefixBytes + digestBytes;
    if (signatureLength != k || k < infoBytes + 3 + RSA_MIN_PADDING)
        return false;
    TArray<uint8_t> decoded;
    TArray<uint8_t> expected;
    decoded.SetCount(k);
    expected.SetCount(k);
    if (!RsaPublic(decoded.Data(), k, n, e, signature, signatureLength))
        return false;
    uint8_t* em = expected.Data();
    const uint32_t padding = k - infoBytes - 3;
    em[0] = 0x00;
    em[1] = 0x01;
    std::memset(em + 2, 0xFF, padding);
    em[2 + padding] = 0x00;
    std::memcpy(em + 3 + padding, prefix, prefixBytes);
    std::memcpy(em + 3 + padding + prefixBytes, digest, digestBytes);
    return CryptEqual(decoded.Data(), em, k) == 1;
}

bool RsaVerifySha1(const CBigNum& n, const CBigNum& e, const uint8_t* data, uint32_t dataLength,
                   const uint8_t* signature, uint32_t signatureLength) {
    return RsaVerify(n, e, DER_OID_SHA1, data, dataLength, signature, signatureLength);
}
