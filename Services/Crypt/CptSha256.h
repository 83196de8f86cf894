#pragma once
// SHA-256 (FIPS 180-4): an incremental hash object and one-shot forms.

#include <cstddef>
#include <cstdint>

constexpr unsigned CRYPT_SHA256_DIGEST_BYTES = 32;
constexpr unsigned CRYPT_SHA256_BLOCK_BYTES = 64;

// The hash interface, operations in this order.
class ICryptHash {
public:
    virtual void Reset() = 0;
    virtual void Update(const void* data, size_t bytes) = 0;
    // Pads and finishes once; returns the digest held in the object (a second
    // call returns the same digest). Update after Final is an assertion.
    virtual const uint8_t* Final() = 0;
    virtual unsigned DigestSize() const = 0;
    virtual unsigned BlockSize() const = 0;
    virtual ~ICryptHash() = default;
};

class CCryptSha256 final : public ICryptHash {
public:
    CCryptSha256() { Reset(); }

    void Reset() override;
    void Update(const void* data, size_t bytes) override;
    const uint8_t* Final() override;
    unsigned DigestSize() const override { return CRYPT_SHA256_DIGEST_BYTES; }
    unsigned BlockSize() const override { return CRYPT_SHA256_BLOCK_BYTES; }

private:

    uint64_t m_bits;       // message length so far
    unsigned m_buffered;   // bytes waiting in m_block
    uint32_t m_state[8];   // chaining words
    uint8_t m_block[CRYPT_SHA256_BLOCK_BYTES];
    uint8_t m_digest[CRYPT_SHA256_DIGEST_BYTES];
    bool m_complete;
};

// The digest of count pieces, hashed in order.
void CryptSha256(uint8_t digest[CRYPT_SHA256_DIGEST_BYTES], unsigned count, const void* const* data,
                 const size_t* bytes);
void CryptSha256One(uint8_t digest[CRYPT_SHA256_DIGEST_BYTES], const void* data, size_t bytes);

// The compression function over whole 64-byte blocks, two ways: the hash uses
// the processor's SHA instructions when it has them (checked once, on first
// use), else the portable form. Both give the same chaining words; the
// hardware form may only be called when CryptSha256HasHardware() is true.
void CryptSha256BlocksPortable(uint32_t state[8], const uint8_t* data, size_t blocks);
void CryptSha256BlocksHardware(uint32_t state[8], const uint8_t* data, size_t blocks);
bool CryptSha256HasHardware();
