#pragma once
// HMAC (RFC 2104) over any hash object, and itself a hash object, so that the
// TLS record layer and PRF take a MAC exactly like a hash. Every message
// begins with SetKey: Reset is no way back (an assertion), Update needs a key
// and no Final yet, Final returns the same MAC until the next SetKey.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Crypt/CptSha256.h"

class CCryptHmac final : public ICryptHash {
public:
    // Takes ownership of the hash, which it destroys with itself.
    explicit CCryptHmac(ICryptHash* hash);
    ~CCryptHmac() override;
    CCryptHmac(const CCryptHmac&) = delete;
    CCryptHmac& operator=(const CCryptHmac&) = delete;

    // Always an assertion: a MAC starts over with SetKey.
    void Reset() override;
    void Update(const void* data, size_t bytes) override;
    const uint8_t* Final() override;
    unsigned DigestSize() const override { return m_hash->DigestSize(); }
    unsigned BlockSize() const override { return m_hash->BlockSize(); }

    // Keys the object and starts a new message. A key longer than the hash's
    // block is hashed first; one of exactly the block length is not.
    void SetKey(const void* key, unsigned bytes);

private:
    ICryptHash* m_hash;
    TArray<uint8_t> m_outerPad;
    TArray<uint8_t> m_work;  // the padded key, the inner pad, then the MAC
    uint32_t m_initialized = 0;
    uint32_t m_complete = 0;
};

// MemDelete frees them.
CCryptHmac* CryptHmacCreate(ICryptHash* hash);
CCryptHmac* CryptHmacSha1Create();
CCryptHmac* CryptHmacSha256Create();
