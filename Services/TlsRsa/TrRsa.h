#pragma once
// The RSA operations of the key exchange (RFC 8017): the public-key
// operation, PKCS #1 v1.5 encryption of the premaster secret and the check
// of certificate signatures, PKCS #1 v1.5 or PSS with SHA-1 or a SHA-2 hash.
// The modulus length k is n's length in bytes.

#include <cstdint>

class CBigNum;

// An RSAPublicKey: SEQUENCE { n, e } of non-negative INTEGERs and nothing
// else, with an odd exponent of at least 3.
bool RsaParsePublicKey(CBigNum* n, CBigNum* e, const uint8_t* bytes, uint32_t length);

// Big-endian bytes of any length.
void BigNumFromBytesBE(CBigNum* number, const uint8_t* bytes, uint32_t length);
// Left-padded with zeros to length; false when the number is longer.
bool BigNumToBytesBE(uint8_t* out, uint32_t length, const CBigNum& number);

// n's length in bytes.
uint32_t RsaModulusBytes(const CBigNum& n);

// in^e mod n, written big-endian and padded to outLength; needs 0 < in < n.
bool RsaPublic(uint8_t* out, uint32_t outLength, const CBigNum& n, const CBigNum& e, const uint8_t* in,
               uint32_t inLength);

// Encryption block type 2 with nonzero padding bytes from the system's
// secure random source. *inOutLength gives the room at out and receives k.
bool RsaEncryptPkcs1(uint8_t* out, uint32_t* inOutLength, const CBigNum& n, const CBigNum& e, const uint8_t* message,
                     uint32_t messageLength);

// The digest of the data by a hash id (DER_OID_SHA1, _SHA256, _SHA384 or
// _SHA512) into out (room for 64 bytes); its length, 0 for another id.
uint32_t RsaDigest(uint32_t hashId, const uint8_t* data, uint32_t dataLength, uint8_t* out);

// A signature of block type 1 over the hash (DER_OID_SHA1, _SHA256, _SHA384
// or _SHA512) of the data: the decoded block must equal, byte for byte, the
// one encoding expected (0x00 0x01, 0xFF padding, 0x00, DigestInfo),
// compared in constant time.
bool RsaVerify(const CBigNum& n, const CBigNum& e, uint32_t hashId, const uint8_t* data, uint32_t dataLength,
               const uint8_t* signature, uint32_t signatureLength);
// An RSASSA-PSS signature (RFC 8017 section 8.1.2, EMSA-PSS with MGF1)
// over the hash of the data, with exactly saltBytes of salt.
bool RsaVerifyPss(const CBigNum& n, const CBigNum& e, uint32_t hashId, uint32_t mgfHashId, uint32_t saltBytes,
                  const uint8_t* data, uint32_t dataLength, const uint8_t* signature, uint32_t signatureLength);

// How a signature is made: PKCS #1 v1.5 or PSS over a hash.
struct RsaSignatureScheme {
    bool pss;
    uint32_t hash;       // a hash id as RsaDigest takes
    uint32_t mgfHash;    // PSS: MGF1's hash
    uint32_t saltBytes;  // PSS
};
bool RsaVerifyScheme(const CBigNum& n, const CBigNum& e, const RsaSignatureScheme& scheme, const uint8_t* data,
                     uint32_t dataLength, const uint8_t* signature, uint32_t signatureLength);
bool RsaVerifySha1(const CBigNum& n, const CBigNum& e, const uint8_t* data, uint32_t dataLength,
                   const uint8_t* signature, uint32_t signatureLength);
