#pragma once
// The RSA operations of the key exchange (PKCS #1 v1.5, RFC 8017): the
// public-key operation, encryption of the premaster secret and the check of
// certificate signatures made with SHA-1 or SHA-256. The modulus length k
// is n's length in bytes.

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

// A signature of block type 1 over the hash (DER_OID_SHA1 or DER_OID_SHA256)
// of the data: the decoded block must equal, byte for byte, the one
// encoding expected (0x00 0x01, 0xFF padding, 0x00, DigestInfo), compared
// in constant time.
bool RsaVerify(const CBigNum& n, const CBigNum& e, uint32_t hashId, const uint8_t* data, uint32_t dataLength,
               const uint8_t* signature, uint32_t signatureLength);
bool RsaVerifySha1(const CBigNum& n, const CBigNum& e, const uint8_t* data, uint32_t dataLength,
                   const uint8_t* signature, uint32_t signatureLength);
