#pragma once
// The AES block cipher (FIPS-197) with 128-, 192- and 256-bit keys, each
// 16-byte block enciphered on its own; chaining modes are the callers'.
// Constant time: the processor's AES instructions when it has them, else a
// table-free implementation that computes the S-box arithmetically, so no
// memory access depends on key or data.

#include <cstddef>
#include <cstdint>

#include "Services/Crypt/CptKey.h"

constexpr unsigned CRYPT_AES_BLOCK_BYTES = 16;

class CKeyAes final : public ICryptKey {
public:
    static constexpr unsigned BLOCK_SIZE = CRYPT_AES_BLOCK_BYTES;

    CKeyAes() = default;
    ~CKeyAes() override;

    // sourceBytes must be a multiple of 16.
    void Encrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) override;
    void Decrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) override;
    unsigned BlockSize() const override { return BLOCK_SIZE; }
    unsigned IvSize() const override { return 0; }
    // keyBytes × 8 must be 128, 192 or 256.
    void SetKey(unsigned keyBytes, const void* key) override;
    void SetIv(unsigned ivBytes, const void* iv) override;
    void GetIv(unsigned ivBytes, void* iv) override;

    // Whole blocks without an array; dst may equal src.
    void EncryptBlocks(void* dst, const void* src, size_t blocks) const;
    void DecryptBlocks(void* dst, const void* src, size_t blocks) const;
    // Cipher block chaining from the 16-byte chain value, which receives the
    // last cipher block; dst may equal src.
    void EncryptCbc(void* dst, const void* src, size_t blocks, uint8_t* chain) const;

private:
    // Round keys as the bytes of each round in order, read four at a time:
    // keyBytes + 28 words. The decryption schedule is the equivalent inverse
    // cipher's, in the order it is used.
    TArray<uint32_t> m_decrypt;
    TArray<uint32_t> m_encrypt;
    unsigned m_decryptRounds = 0;
    unsigned m_encryptRounds = 0;
};

// A new key (MemDelete frees it) with SetKey already run.
CKeyAes* CryptCreateKeyAes(unsigned keyBytes, const void* key);

// Whether the processor's AES instructions are in use.
bool CryptAesHasHardware();
