#pragma once
// Cipher block chaining (NIST SP 800-38A) over AES, without padding: the
// caller pads (the TLS record layer does). The chaining value persists
// between calls, so consecutive calls continue one stream; a caller that
// wants a fresh IV per message sets it first.
//
// Beside it, three small utilities: random bytes from the system's secure
// source, a comparison whose time does not depend on where bytes differ, and
// a little-endian counter.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"

class CKeyAes;

class CCryptCbc {
public:
    // Takes ownership of the keyed block cipher.
    explicit CCryptCbc(CKeyAes* crypt);
    ~CCryptCbc();
    CCryptCbc(const CCryptCbc&) = delete;
    CCryptCbc& operator=(const CCryptCbc&) = delete;

    // Both size output to sourceBytes (whole blocks) and need an IV; the
    // source may be output's own data. Afterwards the chaining value is the
    // last cipher block.
    void Decrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source);
    void Encrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source);
    unsigned GetBlockBytes() const;
    unsigned GetInitVectorBytes() const { return GetBlockBytes(); }
    // Keys the cipher and starts a new IV counter.
    void SetKey(const void* key, unsigned bytes);
    void SetInitVector(unsigned bytes, const void* iv);
    // IVs for explicit-IV records: the cipher's images of consecutive values
    // of a counter that starts at a secure random value after each SetKey.
    void GenerateInitVector(void* out, unsigned outBytes);

    // The same chaining on raw memory; dst may equal src.
    void EncryptBytes(uint8_t* dst, const uint8_t* src, unsigned bytes);
    void DecryptBytes(uint8_t* dst, const uint8_t* src, unsigned bytes);

private:
    CKeyAes* m_crypt;
    TArray<uint8_t> m_initVector;
    TArray<uint8_t> m_counter;
};

// A CBC object over a new AES key of 16, 24 or 32 bytes (MemDelete frees it).
CCryptCbc* CryptAesCbcCreate(const void* key, unsigned bytes);

// Fills the buffer from the system's secure random source.
void CryptRandomFill(void* buffer, size_t bytes);
// A source of random bytes that the creator of a TLS session or an SRP
// client gives it (secret bytes: a secure source).
using CryptRandomFunc = void (*)(unsigned bytes, void* buffer);
// The system's secure source as a CryptRandomFunc.
void CryptRandomSecure(unsigned bytes, void* buffer);
// 1 when the ranges hold the same bytes, else 0, in a time that depends only
// on the length.
int CryptEqual(const void* a, const void* b, size_t bytes);
// Overwrites secret bytes with zeros in a way the compiler keeps.
void CryptWipe(void* buffer, size_t bytes);
// Adds 1 to a little-endian counter of that many bytes (wrapping to zero).
void CryptCounterIncrement(void* buffer, size_t bytes);
