#pragma once
// SHA-1 (FIPS 180-1): the streaming core, a hash object behind ICryptHash,
// and a one-shot form that gives the final state words.

#include <cstddef>
#include <cstdint>

#include "Services/Crypt/CptSha256.h"

constexpr unsigned CRYPT_SHA1_DIGEST_BYTES = 20;
constexpr unsigned CRYPT_SHA1_BLOCK_BYTES = 64;

// The running message: its bit count (low and high words) and the partial
// block. The digest state (five words H0..H4) is kept apart.
struct ShaContext {
    uint32_t countLow;
    uint32_t countHigh;
    uint8_t buffer[CRYPT_SHA1_BLOCK_BYTES];
};

void ShaInit(ShaContext* context, uint32_t* state);
// A null buffer is allowed with zero bytes only.
void ShaUpdate(ShaContext* context, uint32_t* state, const void* buffer, size_t bytes);
// Pads and runs the last compressions; the state then holds the final words.
void ShaFinal(ShaContext* context, uint32_t* state);
// The five final state words of one buffer's SHA-1, each stored
// least-significant byte first: every 4-byte group of the standard digest
// reversed.
void ShaDigestWords(uint8_t out[CRYPT_SHA1_DIGEST_BYTES], const void* data, size_t bytes);
// The standard digest of one buffer.
void CryptSha1(uint8_t digest[CRYPT_SHA1_DIGEST_BYTES], const void* data, size_t bytes);

class CCryptSha final : public ICryptHash {
public:
    CCryptSha() { Reset(); }

    void Reset() override;
    void Update(const void* data, size_t bytes) override;
    const uint8_t* Final() override;
    unsigned DigestSize() const override { return CRYPT_SHA1_DIGEST_BYTES; }
    unsigned BlockSize() const override { return CRYPT_SHA1_BLOCK_BYTES; }

private:
    ShaContext m_context;
    uint32_t m_state[5];
    uint8_t m_digest[CRYPT_SHA1_DIGEST_BYTES];
    uint32_t m_complete;
};

// A new hash object in the reset state (MemDelete frees it).
ICryptHash* CryptShaCreate();
