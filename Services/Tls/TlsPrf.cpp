// P_SHA256.

#include "Services/Tls/TlsPrf.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptHmac.h"

// Produces a pseudorandom byte stream from a secret and a seed by chaining HMAC-SHA256. The order
// is Init, then labels and seeds, then any number of reads; the first Read closes the seed, and
// the asserts in AddLabel and AddSeed hold callers to that until the next Init. TlsPrfCompute
// wraps the whole sequence for a single output.
CTlsPrf::CTlsPrf() : m_hmac(CryptHmacSha256Create()), m_secret(256), m_seed(256) {}

CTlsPrf::~CTlsPrf() {
    CryptWipe(m_a.Data(), m_a.Count());
    CryptWipe(m_block.Data(), m_block.Count());
    CryptWipe(m_secret.Data(), m_secret.Count());
    MemDelete(m_hmac);
}

void CTlsPrf::Init(const void* secret, unsigned bytes) {
    CryptWipe(m_secret.Data(), m_secret.Count());
    CryptWipe(m_block.Data(), m_block.Count());
    m_secret.Assign(static_cast<const uint8_t*>(secret), bytes);
    m_seed.Clear();
    m_complete = 0;
    m_initialized = 1;
}

void CTlsPrf::AddLabel(const char* text) {
    ASSERTMSG(m_initialized && !m_complete, "m_initialized && !m_complete");
    AddSeed(text, static_cast<unsigned>(std::strlen(text)));
}

void CTlsPrf::AddSeed(const void* bytes, unsigned count) {
    ASSERTMSG(m_initialized && !m_complete, "m_initialized && !m_complete");
    const unsigned at = m_seed.Count();
    m_seed.SetCount(at + count);
    if (count)
        std::memcpy(m_seed.Data() + at, bytes, count);
}

// Steps the chain, A(i) = HMAC(secret, A(i-1)), then makes the output block as HMAC(secret, A(i)
// followed by the seed). The key is set again before the second HMAC to start it afresh.
void CTlsPrf::NextBlock() {
    const unsigned digest = m_hmac->DigestSize();
    m_hmac->SetKey(m_secret.Data(), m_secret.Count());
    m_hmac->Update(m_a.Data(), m_a.Count());
    m_a.Assign(m_hmac->Final(), digest);
    m_hmac->SetKey(m_secret.Data(), m_secret.Count());
    m_hmac->Update(m_a.Data(), digest);
    m_hmac->Update(m_seed.Data(), m_seed.Count());
    m_block.Assign(m_hmac->Final(), digest);
    m_blockRead = 0;
}

void CTlsPrf::Read(void* out, unsigned count) {
    ASSERTMSG(m_initialized, "m_initialized");
    if (!m_complete) {
        m_complete = 1;
        // A(0) is the whole seed, so it can be taken only once the seed is complete.
        m_a.Assign(m_seed.Data(), m_seed.Count());
        NextBlock();
    }
    auto* to = static_cast<uint8_t*>(out);
    while (count) {
        // A 48-byte read with 32-byte digests takes all of the first block and 16 bytes of the
        // second; the other 16 stay for the next read.
        if (m_blockRead == m_block.Count())
            NextBlock();
        const unsigned left = m_block.Count() - m_blockRead;
        const unsigned take = count < left ? count : left;
        std::memcpy(to, m_block.Data() + m_blockRead, take);
        m_blockRead += take;
        to += take;
        count -= take;
    }
}

void TlsPrfCompute(void* out, unsigned count, const void* secret, unsigned secretBytes, const char* label,
                   const void* seed1, unsigned seed1Bytes, const void* seed2, unsigned seed2Bytes) {
    CTlsPrf prf;
    prf.Init(secret, secretBytes);
    prf.AddLabel(label);
    prf.AddSeed(seed1, seed1Bytes);
    prf.AddSeed(seed2, seed2Bytes);
    prf.Read(out, count);
}
