// RSA with PKCS #1 v1.5 padding.

#include "Services/TlsRsa/TrRsa.h"

#include <cstring>

#include "Core/Collections/Array.h"
#include "Services/BigNum/BigNum.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptSha.h"
#include "Services/Crypt/CptSha256.h"
#include "Services/Crypt/CptSha512.h"
#include "Services/TlsRsa/TrDer.h"

namespace {

// The DigestInfo in front of each hash: SEQUENCE { AlgorithmIdentifier with
// NULL parameters, OCTET STRING of the digest length }.
constexpr uint8_t RSA_SHA1_DIGEST_INFO[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                        0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};
constexpr uint8_t RSA_SHA256_DIGEST_INFO[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                          0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
constexpr uint8_t RSA_SHA384_DIGEST_INFO[] = {0x30, 0x41, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                          0x65, 0x03, 0x04, 0x02, 0x02, 0x05, 0x00, 0x04, 0x30};
constexpr uint8_t RSA_SHA512_DIGEST_INFO[] = {0x30, 0x51, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                          0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};
// SHA-512 gives the longest digest of the four supported hashes, so a buffer of this size holds
// the result of whichever one is chosen.
constexpr uint32_t RSA_MAX_DIGEST_BYTES = CRYPT_SHA512_DIGEST_BYTES;

// One hash object of each kind, the one asked for chosen at run time.
class CRsaHash {
public:
    // The two SHA-512 objects differ in the flag given to m_sha384. An id outside the four leaves
    // m_hash null, so a caller has to ask Valid() before using the arrow operator, unless it has
    // already ruled such ids out.
    explicit CRsaHash(uint32_t hashId) : m_sha384(true) {
        switch (hashId) {
            case DER_OID_SHA1: m_hash = &m_sha1; break;
            case DER_OID_SHA256: m_hash = &m_sha256; break;
            case DER_OID_SHA384: m_hash = &m_sha384; break;
            case DER_OID_SHA512: m_hash = &m_sha512; break;
            default: m_hash = nullptr; break;
        }
    }
    ICryptHash* operator->() { return m_hash; }
    bool Valid() const { return m_hash != nullptr; }

private:
    CCryptSha m_sha1;
    CCryptSha256 m_sha256;
    CCryptSha512 m_sha384;
    CCryptSha512 m_sha512;
    // Points at one of the members above, so a memberwise copy of this object would still refer to
    // the hash inside the source object.
    ICryptHash* m_hash;
};

// MGF1 (RFC 8017 appendix B.2.1): xors the mask made from the seed into out.
bool RsaMaskWithMgf1(uint32_t hashId, const uint8_t* seed, uint32_t seedLength, uint8_t* out, uint32_t outLength) {
    CRsaHash hash(hashId);
    if (!hash.Valid())
        return false;
    // The position runs on across rounds while the counter numbers the blocks. For 223 bytes with
    // SHA-256, six rounds cover 192 bytes and the seventh uses 31 of its 32.
    for (uint32_t counter = 0, at = 0; at < outLength; ++counter) {
        const uint8_t count[4] = {static_cast<uint8_t>(counter >> 24), static_cast<uint8_t>(counter >> 16),
                                  static_cast<uint8_t>(counter >> 8), static_cast<uint8_t>(counter)};
        // Starts each block from a clean state, or the previous block's input would carry over
        // into this one.
        hash->Reset();
        hash->Update(seed, seedLength);
        hash->Update(count, sizeof count);
        const uint8_t* mask = hash->Final();
        for (uint32_t i = 0; i < hash->DigestSize() && at < outLength; ++i)
            out[at++] ^= mask[i];
    }
    return true;
}
// At least 8 padding bytes in both block types.
constexpr uint32_t RSA_MIN_PADDING = 8;

}  // namespace

// CBigNum takes its bytes lowest first, so the input is reversed through a temporary: 00 01 02
// loses its leading zero and is stored as 02 01. Input that is empty or all zeros ends up with
// length 0.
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
    // The bytes can be a padded secret on its way to encryption, so the reversed copy is wiped
    // before its memory is released.
    CryptWipe(reversed.Data(), length);
}

// The size comes from the bit count, not from wordBytes, because GetBytes reports its own length
// for the stored words. A 2-byte number written to 4 bytes gives two zeros and then its high and
// low byte. Nothing is written when the number does not fit.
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

// Rounds up to whole bytes: 1024 bits give 128 and 1025 bits give 129.
uint32_t RsaModulusBytes(const CBigNum& n) { return (n.BitCount() + 7) / 8; }

bool RsaParsePublicKey(CBigNum* n, CBigNum* e, const uint8_t* bytes, uint32_t length) {
    DerCursor cursor = {bytes, length};
    DerCursor key;
    // Both left checks refuse extra data, first after the outer SEQUENCE and then after the
    // exponent inside it. A refusal may come after n or e has been filled, so their contents count
    // only when the function returns true.
    if (!DerReadSequence(&cursor, &key) || cursor.left || !DerReadBigInteger(&key, n) ||
        !DerReadBigInteger(&key, e) || key.left)
        return false;
    // An even exponent has no inverse; 1 would make the signature the message.
    if (!(e->Word(0) & 1) || CBigNum::CompareWord(*e, 3) < 0)
        return false;
    // A product of two odd primes is odd, so an even or zero modulus cannot be an RSA key.
    return !n->IsZero() && (n->Word(0) & 1);
}

bool RsaPublic(uint8_t* out, uint32_t outLength, const CBigNum& n, const CBigNum& e, const uint8_t* in,
               uint32_t inLength) {
    CBigNum m;
    BigNumFromBytesBE(&m, in, inLength);
    // Values of n or more would be reduced and so stand for a second, smaller input. Zero is
    // refused because it maps to itself.
    if (m.IsZero() || CBigNum::Compare(m, n) >= 0) {
        m.Clear();
        return false;
    }
    CBigNum result;
    // The exponent is public; the message may be a secret (the premaster).
    CBigNum::ModExpPublic(&result, m, e, n);
    // The outcome is kept in a variable so that both numbers are cleared whether or not the result
    // fits in out.
    const bool written = BigNumToBytesBE(out, outLength, result);
    m.Clear();
    result.Clear();
    return written;
}

// Builds 0x00 0x02, random nonzero padding, 0x00 and the message in a k-byte block, then applies
// RsaPublic to it. With a 128-byte modulus and a 48-byte message the padding is 128 - 48 - 3 = 77
// bytes.
bool RsaEncryptPkcs1(uint8_t* out, uint32_t* inOutLength, const CBigNum& n, const CBigNum& e, const uint8_t* message,
                     uint32_t messageLength) {
    const uint32_t k = RsaModulusBytes(n);
    if (k < messageLength + 3 + RSA_MIN_PADDING || *inOutLength < k)
        return false;
    TArray<uint8_t> block;
    block.SetCount(k);
    uint8_t* em = block.Data();
    const uint32_t padding = k - messageLength - 3;
    // The leading zero keeps the block below n, whose top byte is nonzero at length k, so it
    // passes the range check in RsaPublic.
    em[0] = 0x00;
    em[1] = 0x02;
    CryptRandomFill(em + 2, padding);
    for (uint32_t i = 0; i < padding; ++i) {
        // The receiver takes the first zero after the block type as the end of the padding, so a
        // random zero here would cut the block in the wrong place. Each one is drawn again until
        // it is nonzero.
        while (!em[2 + i])
            CryptRandomFill(em + 2 + i, 1);
    }
    em[2 + padding] = 0x00;
    std::memcpy(em + 3 + padding, message, messageLength);
    const bool done = RsaPublic(out, k, n, e, em, k);
    // The block holds the message in the clear, so it is wiped on success and failure alike.
    CryptWipe(em, k);
    // On failure the caller's length stays as it was.
    if (done)
        *inOutLength = k;
    return done;
}

uint32_t RsaDigest(uint32_t hashId, const uint8_t* data, uint32_t dataLength, uint8_t* out) {
    CRsaHash hash(hashId);
    if (!hash.Valid())
        return 0;
    hash->Update(data, dataLength);
    const uint32_t bytes = hash->DigestSize();
    // The digest is copied out because the hash object is local and ends with this call.
    std::memcpy(out, hash->Final(), bytes);
    return bytes;
}

bool RsaVerify(const CBigNum& n, const CBigNum& e, uint32_t hashId, const uint8_t* data, uint32_t dataLength,
               const uint8_t* signature, uint32_t signatureLength) {
    uint8_t digest[RSA_MAX_DIGEST_BYTES];
    const uint8_t* prefix;
    uint32_t prefixBytes;
    switch (hashId) {
        case DER_OID_SHA1:
            prefix = RSA_SHA1_DIGEST_INFO;
            prefixBytes = sizeof RSA_SHA1_DIGEST_INFO;
            break;
        case DER_OID_SHA256:
            prefix = RSA_SHA256_DIGEST_INFO;
            prefixBytes = sizeof RSA_SHA256_DIGEST_INFO;
            break;
        case DER_OID_SHA384:
            prefix = RSA_SHA384_DIGEST_INFO;
            prefixBytes = sizeof RSA_SHA384_DIGEST_INFO;
            break;
        case DER_OID_SHA512:
            prefix = RSA_SHA512_DIGEST_INFO;
            prefixBytes = sizeof RSA_SHA512_DIGEST_INFO;
            break;
        default:
            return false;
    }
    // The switch has already refused every id RsaDigest does not know, so the digest length is not
    // zero here.
    const uint32_t digestBytes = RsaDigest(hashId, data, dataLength, digest);
    const uint32_t k = RsaModulusBytes(n);
    const uint32_t infoBytes = prefixBytes + digestBytes;
    // The signature must have exactly the modulus length. With SHA-256 the DigestInfo and digest
    // take 19 + 32 = 51 bytes, so k must be at least 62.
    if (signatureLength != k || k < infoBytes + 3 + RSA_MIN_PADDING)
        return false;
    TArray<uint8_t> decoded;
    TArray<uint8_t> expected;
    decoded.SetCount(k);
    expected.SetCount(k);
    if (!RsaPublic(decoded.Data(), k, n, e, signature, signatureLength))
        return false;
    uint8_t* em = expected.Data();
    // The padding takes up all the remaining room, so just one block is acceptable for a given key
    // and digest: k = 256 with SHA-256 gives 202 bytes of 0xFF.
    const uint32_t padding = k - infoBytes - 3;
    em[0] = 0x00;
    em[1] = 0x01;
    std::memset(em + 2, 0xFF, padding);
    em[2 + padding] = 0x00;
    std::memcpy(em + 3 + padding, prefix, prefixBytes);
    std::memcpy(em + 3 + padding + prefixBytes, digest, digestBytes);
    // Comparing whole blocks instead of parsing the decoded one leaves no room for short padding
    // or for extra bytes after the digest.
    return CryptEqual(decoded.Data(), em, k) == 1;
}

// Recovers the encoded message with RsaPublic, removes the mask from its data block, checks the
// fixed bytes, and hashes the recovered salt with the data's digest to compare with the hash
// stored in the message.
bool RsaVerifyPss(const CBigNum& n, const CBigNum& e, uint32_t hashId, uint32_t mgfHashId, uint32_t saltBytes,
                  const uint8_t* data, uint32_t dataLength, const uint8_t* signature, uint32_t signatureLength) {
    uint8_t digest[RSA_MAX_DIGEST_BYTES];
    const uint32_t hashBytes = RsaDigest(hashId, data, dataLength, digest);
    const uint32_t k = RsaModulusBytes(n);
    if (!hashBytes || signatureLength != k || !k)
        return false;
    // The encoded message has modBits - 1 bits: one byte less than the
    // modulus when those fill whole bytes, the first byte then zero.
    const uint32_t emBits = n.BitCount() - 1;
    // A 2048-bit modulus gives 2047 bits and 256 bytes, as long as k; a 2041-bit one gives 2040
    // bits and 255 bytes against k = 256.
    const uint32_t emLength = (emBits + 7) / 8;
    // Testing saltBytes alone first keeps the sum in the second test from wrapping around. The 2
    // stands for the 0x01 separator and the trailer byte.
    if (saltBytes > emLength || emLength < hashBytes + saltBytes + 2)
        return false;
    TArray<uint8_t> decoded;
    decoded.SetCount(k);
    if (!RsaPublic(decoded.Data(), k, n, e, signature, signatureLength))
        return false;
    if (k > emLength && decoded[0])
        return false;
    uint8_t* em = decoded.Data() + (k - emLength);
    if (em[emLength - 1] != 0xBC)
        return false;
    // The message is the masked data block, the hash and the trailer byte. With 256 bytes and
    // SHA-256 the block has 256 - 32 - 1 = 223 bytes and the hash starts right behind it, outside
    // the range that is unmasked.
    const uint32_t dbLength = emLength - hashBytes - 1;
    const uint8_t* h = em + dbLength;
    // Keeps the bits of the first byte that belong to the message: 8 * 256 - 2047 = 1 unused bit
    // gives 0x7F, and no unused bits give 0xFF.
    const uint8_t topMask = static_cast<uint8_t>(0xFF >> (8 * emLength - emBits));
    if (em[0] & ~topMask)
        return false;
    if (!RsaMaskWithMgf1(mgfHashId, h, hashBytes, em, dbLength))
        return false;
    // Unmasking also xored mask bits into the unused top bits, which were zero until then. They
    // are cleared again so that the zero check below does not trip over them.
    em[0] &= topMask;
    // DB = zeros, 0x01, salt.
    const uint32_t zeros = dbLength - saltBytes - 1;
    for (uint32_t i = 0; i < zeros; ++i) {
        if (em[i])
            return false;
    }
    if (em[zeros] != 0x01)
        return false;
    // H' = Hash(eight zero bytes, mHash, salt).
    CRsaHash check(hashId);
    static constexpr uint8_t PADDING[8] = {};
    check->Update(PADDING, sizeof PADDING);
    check->Update(digest, hashBytes);
    check->Update(em + zeros + 1, saltBytes);
    return CryptEqual(check->Final(), h, hashBytes) == 1;
}

// Without pss, the MGF1 hash and the salt length of the scheme are ignored.
bool RsaVerifyScheme(const CBigNum& n, const CBigNum& e, const RsaSignatureScheme& scheme, const uint8_t* data,
                     uint32_t dataLength, const uint8_t* signature, uint32_t signatureLength) {
    if (scheme.pss)
        return RsaVerifyPss(n, e, scheme.hash, scheme.mgfHash, scheme.saltBytes, data, dataLength, signature,
                            signatureLength);
    return RsaVerify(n, e, scheme.hash, data, dataLength, signature, signatureLength);
}

bool RsaVerifySha1(const CBigNum& n, const CBigNum& e, const uint8_t* data, uint32_t dataLength,
                   const uint8_t* signature, uint32_t signatureLength) {
    return RsaVerify(n, e, DER_OID_SHA1, data, dataLength, signature, signatureLength);
}
