#pragma once
// SHA-512 and SHA-384 (FIPS 180-4): incremental hash objects and one-shot
// forms. SHA-384 is SHA-512 from other initial words, its digest cut to 48
// bytes.

#include <cstddef>
#include <cstdint>

#include "Services/Crypt/CptSha256.h"

constexpr unsigned CRYPT_SHA512_DIGEST_BYTES = 64;
constexpr unsigned CRYPT_SHA384_DIGEST_BYTES = 48;
constexpr unsigned CRYPT_SHA512_BLOCK_BYTES = 128;

class CCryptSha512 final : public ICryptHash {
public:
    // sha384: the SHA-384 variant.
    explicit CCryptSha512(bool sha384 = false) : m_sha384(sha384) { Reset(); }

    void Reset() override;
    void Update(const void* data, size_t bytes) override;
    const uint8_t* Final() override;
    unsigned DigestSize() const override { return m_sha384 ? CRYPT_SHA384_DIGEST_BYTES : CRYPT_SHA512_DIGEST_BYTES; }
    unsigned BlockSize() const override { return CRYPT_SHA512_BLOCK_BYTES; }

private:
    uint64_t m_bytes;      // message length so far (a 128-bit count is never needed here)
    unsigned m_buffered;   // bytes waiting in m_block
    uint64_t m_state[8];   // chaining words
    uint8_t m_block[CRYPT_SHA512_BLOCK_BYTES];
    uint8_t m_digest[CRYPT_SHA512_DIGEST_BYTES];
    bool m_sha384;
    bool m_complete;
};

void CryptSha512One(uint8_t digest[CRYPT_SHA512_DIGEST_BYTES], const void* data, size_t bytes);
void CryptSha384One(uint8_t digest[CRYPT_SHA384_DIGEST_BYTES], const void* data, size_t bytes);

// The compression function over whole 128-byte blocks, two ways: the hash
// uses the vector form when the processor has AVX2 and BMI2 (checked once,
// on first use), else the portable form. The vector form computes the
// message schedules of four blocks at a time in vector registers and runs
// the rounds with BMI2's rotations; a remainder of fewer than four blocks
// takes the portable form. Both give the same chaining words; the vector
// form may only be called when CryptSha512HasVector() is true.
void CryptSha512Blocks(uint64_t state[8], const uint8_t* data, size_t blocks);
void CryptSha512BlocksPortable(uint64_t state[8], const uint8_t* data, size_t blocks);
void CryptSha512BlocksVector(uint64_t state[8], const uint8_t* data, size_t blocks);
bool CryptSha512HasVector();
