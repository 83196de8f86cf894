// HMAC over a hash object.

#include "Services/Crypt/CptHmac.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptSha.h"

// The buffers take the hash's block size, but the object stays unusable until SetKey.
CCryptHmac::CCryptHmac(ICryptHash* hash) : m_hash(hash), m_outerPad(256), m_work(256) {
    ASSERT(hash);
    m_outerPad.SetCount(hash->BlockSize());
    m_work.SetCount(hash->BlockSize());
}

CCryptHmac::~CCryptHmac() {
    CryptWipe(m_outerPad.Data(), m_outerPad.Count());
    CryptWipe(m_work.Data(), m_work.Count());
    MemDelete(m_hash);
}

void CCryptHmac::Reset() {
    ErrorAssertFailedFormat(__FILE__, __LINE__, "CCryptHmac must be initialized with a key");
}

void CCryptHmac::Update(const void* data, size_t bytes) {
    ASSERTMSG(m_initialized && !m_complete, "m_initialized && !m_complete");
    m_hash->Update(data, bytes);
}

const uint8_t* CCryptHmac::Final() {
    ASSERTMSG(m_initialized, "m_initialized");
    // The hash has already been finished, so repeated calls return the stored MAC.
    if (m_complete)
        return m_work.Data();
    const unsigned digestBytes = m_hash->DigestSize();
    // The inner pad was hashed in SetKey, so its buffer can now hold the digest: 32 bytes instead
    // of 64 for SHA-256.
    m_work.SetCount(digestBytes);
    // Saved before Reset, because the outer pass reuses the same hash object.
    std::memcpy(m_work.Data(), m_hash->Final(), digestBytes);
    m_hash->Reset();
    // The outer pass hashes the outer pad followed by the inner digest.
    m_hash->Update(m_outerPad.Data(), m_outerPad.Count());
    m_hash->Update(m_work.Data(), digestBytes);
    std::memcpy(m_work.Data(), m_hash->Final(), digestBytes);
    m_complete = 1;
    return m_work.Data();
}

void CCryptHmac::SetKey(const void* key, unsigned bytes) {
    ASSERT(key || !bytes);
    const unsigned block = m_hash->BlockSize();
    // An earlier Final left this at digest length.
    m_work.SetCount(block);
    m_outerPad.SetCount(block);
    // With SHA-256, a 65-byte key becomes 32 digest bytes and 32 zeros, while a 64-byte key is
    // used unchanged.
    if (bytes > block) {
        m_hash->Reset();
        m_hash->Update(key, bytes);
        bytes = m_hash->DigestSize();
        std::memcpy(m_work.Data(), m_hash->Final(), bytes);
    } else if (bytes) {
        std::memmove(m_work.Data(), key, bytes);
    }
    std::memset(m_work.Data() + bytes, 0, block - bytes);
    uint8_t* work = m_work.Data();
    uint8_t* outer = m_outerPad.Data();
    for (unsigned i = 0; i < block; ++i) {
        // The outer pad is derived first, since the next line overwrites the padded key.
        outer[i] = static_cast<uint8_t>(work[i] ^ 0x5c);
        work[i] = static_cast<uint8_t>(work[i] ^ 0x36);
    }
    // The inner pad goes in now, so Update only has to pass on message bytes.
    m_hash->Reset();
    m_hash->Update(work, block);
    m_initialized = 1;
    m_complete = 0;
}

CCryptHmac* CryptHmacCreate(ICryptHash* hash) { return MemNew<CCryptHmac>(MemCategoryGetServices(), hash); }

// The MAC owns the new hash, so deleting the MAC frees both.
CCryptHmac* CryptHmacSha1Create() { return CryptHmacCreate(CryptShaCreate()); }

CCryptHmac* CryptHmacSha256Create() { return CryptHmacCreate(MemNew<CCryptSha256>(MemCategoryGetServices())); }
