#pragma once
// The key interface shared by the ciphers (RC4 and AES), operations in this
// order. Keys are used by one thread at a time; each caller makes its own.

#include <cstdint>

#include "Core/Collections/Array.h"

class ICryptKey {
public:
    // Resizes output to sourceBytes and writes the cipher text into it. The
    // source may be output's own data.
    virtual void Encrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) = 0;
    virtual void Decrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) = 0;
    // 1 for a stream cipher, else the block length in bytes.
    virtual unsigned BlockSize() const = 0;
    // Neither key takes an initialization vector: 0, and both vector
    // operations are assertions (chaining modes are built by the callers).
    virtual unsigned IvSize() const = 0;
    virtual void SetKey(unsigned keyBytes, const void* key) = 0;
    virtual void SetIv(unsigned ivBytes, const void* iv) = 0;
    virtual void GetIv(unsigned ivBytes, void* iv) = 0;
    virtual ~ICryptKey() = default;
};

namespace CryptDetail {

// Makes output hold sourceBytes bytes and gives where the source now is: a
// source inside output's own block is copied aside first when the block must
// move, so that the cipher can run from it into output.
const uint8_t* PrepareOutput(TArray<uint8_t>* output, unsigned sourceBytes, const void* source,
                             TArray<uint8_t>* aside);

}  // namespace CryptDetail
