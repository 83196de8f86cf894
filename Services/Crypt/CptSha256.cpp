#include "Services/Crypt/CptSha256.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"

namespace {

constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t INITIAL[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

inline uint32_t Rotr(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }


}  // namespace

void CCryptSha256::Reset() {
    m_bits = 0;
    m_buffered = 0;
    std::memcpy(m_state, INITIAL, sizeof m_state);
    m_complete = false;
}

void CCryptSha256::Compress(const uint8_t* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = BytesLoadBe32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void CCryptSha256::Update(const void* data, size_t bytes) {
    ASSERT(!m_complete);
    if (m_complete || !bytes)
        return;
    const auto* in = static_cast<const uint8_t*>(data);
    m_bits += static_cast<uint64_t>(bytes) * 8;
    if (m_buffered) {
        const size_t take = bytes < CRYPT_SHA256_BLOCK_BYTES - m_buffered ? bytes : CRYPT_SHA256_BLOCK_BYTES - m_buffered;
        std::memcpy(m_block + m_buffered, in, take);
        m_buffered += static_cast<unsigned>(take);
        in += take;
        bytes -= take;
        if (m_buffered < CRYPT_SHA256_BLOCK_BYTES)
            return;
        Compress(m_block);
        m_buffered = 0;
    }
    for (; bytes >= CRYPT_SHA256_BLOCK_BYTES; bytes -= CRYPT_SHA256_BLOCK_BYTES, in += CRYPT_SHA256_BLOCK_BYTES)
        Compress(in);
    if (bytes) {
        std::memcpy(m_block, in, bytes);
        m_buffered = static_cast<unsigned>(bytes);
    }
}

const uint8_t* CCryptSha256::Final() {
    if (m_complete)
        return m_digest;
    const uint64_t bits = m_bits;
    m_block[m_buffered++] = 0x80;
    if (m_buffered > CRYPT_SHA256_BLOCK_BYTES - 8) {
        std::memset(m_block + m_buffered, 0, CRYPT_SHA256_BLOCK_BYTES - m_buffered);
        Compress(m_block);
        m_buffered = 0;
    }
    std::memset(m_block + m_buffered, 0, CRYPT_SHA256_BLOCK_BYTES - 8 - m_buffered);
    for (int i = 0; i < 8; ++i)
        m_block[CRYPT_SHA256_BLOCK_BYTES - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    Compress(m_block);
    for (int i = 0; i < 8; ++i)
        BytesStoreBe32(m_digest + 4 * i, m_state[i]);
    m_complete = true;
    return m_digest;
}

void CryptSha256(uint8_t digest[CRYPT_SHA256_DIGEST_BYTES], unsigned count, const void* const* data,
                 const size_t* bytes) {
    CCryptSha256 hash;
    for (unsigned i = 0; i < count; ++i)
        hash.Update(data[i], bytes[i]);
    std::memcpy(digest, hash.Final(), CRYPT_SHA256_DIGEST_BYTES);
}

void CryptSha256One(uint8_t digest[CRYPT_SHA256_DIGEST_BYTES], const void* data, size_t bytes) {
    CryptSha256(digest, 1, &data, &bytes);
}
