#pragma once
// RC4 (ARCFOUR) and the derivation that turns a short key value into a
// 20-byte RC4 key. The key stream runs on across calls: successive Encrypt
// (or Decrypt, the same operation) calls continue one stream.

#include <cstddef>
#include <cstdint>

#include "Services/Crypt/CptKey.h"

constexpr unsigned CRYPT_RC4_DERIVED_KEY_BYTES = 20;

class CKeyRc4 final : public ICryptKey {
public:
    CKeyRc4() = default;
    ~CKeyRc4() override;

    void Encrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) override;
    void Decrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) override;
    unsigned BlockSize() const override { return 1; }
    unsigned IvSize() const override { return 0; }
    // keyBytes must not be 0.
    void SetKey(unsigned keyBytes, const void* key) override;
    void SetIv(unsigned ivBytes, const void* iv) override;
    void GetIv(unsigned ivBytes, void* iv) override;

    // The stream applied to bytes without an array: dst may equal src.
    void Process(void* dst, const void* src, size_t bytes);

private:
    uint32_t m_i = 0;
    uint32_t m_j = 0;
    // One word per entry: the loop then reads and writes without byte
    // merges, which is faster on current processors.
    uint32_t m_state[256] = {};
};

// A new key (MemDelete frees it) with SetKey already run.
CKeyRc4* CryptCreateKeyRc4(unsigned keyBytes, const void* key);

// Folds a key value of any length into 20 bytes and mixes them with the first
// five steps of SHA-1's compression function; output gets the 20 key bytes.
void CryptDeriveRc4Key(unsigned valueBytes, const void* value, TArray<uint8_t>* output);
