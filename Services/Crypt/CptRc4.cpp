#include "Services/Crypt/CptRc4.h"

#include <sodium.h>

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

CKeyRc4::~CKeyRc4() {
    sodium_memzero(m_state, sizeof m_state);
    m_i = m_j = 0;
}

void CKeyRc4::SetKey(unsigned keyBytes, const void* key) {
    ASSERT(keyBytes);
    ASSERT(key);
    const auto* bytes = static_cast<const uint8_t*>(key);
    for (unsigned k = 0; k < 256; ++k)
        m_state[k] = k;
    uint8_t j = 0;
    unsigned index1 = 0;
    for (unsigned k = 0; k < 256; ++k) {
        ASSERT(index1 < keyBytes);
        const uint32_t value = m_state[k];
        j = static_cast<uint8_t>(j + value + bytes[index1]);
        m_state[k] = m_state[j];
        m_state[j] = value;
        if (++index1 == keyBytes)
            index1 = 0;
    }
    m_i = m_j = 0;
}

namespace {

// One step of the key stream. The next entry s[i + 1] is read before this
// step's stores, so the read does not wait on them; when this step swaps
// that very entry (j == i + 1) the value stored there replaces it.
inline uint32_t Rc4Step(uint32_t* s, uint32_t& i, uint32_t& j, uint32_t& si) {
    j = (j + si) & 0xFF;
    const uint32_t sj = s[j];
    const uint32_t next = (i + 1) & 0xFF;
    uint32_t sNext = s[next];
    s[j] = si;
    s[i] = sj;
    // A branch, not a select: a select would put the compare on the chain of
    // j; the empty statement keeps the compiler from turning it into one.
    if (j == next) [[unlikely]] {
        asm volatile("");
        sNext = si;
    }
    const uint32_t out = s[(si + sj) & 0xFF];
    i = next;
    si = sNext;
    return out;
}

}  // namespace

void CKeyRc4::Process(void* dst, const void* src, size_t bytes) {
    ASSERT(dst || !bytes);
    ASSERT(src || !bytes);
    uint32_t* const s = m_state;
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    // The loop keeps i pointing at the entry of the coming step.
    uint32_t i = (m_i + 1) & 0xFF;
    uint32_t j = m_j;
    uint32_t si = s[i];
    size_t k = 0;
    // Eight stream bytes gathered into one word, applied with one XOR.
    for (; k + 8 <= bytes; k += 8) {
        uint64_t stream = Rc4Step(s, i, j, si);
        stream |= uint64_t{Rc4Step(s, i, j, si)} << 8;
        stream |= uint64_t{Rc4Step(s, i, j, si)} << 16;
        stream |= uint64_t{Rc4Step(s, i, j, si)} << 24;
        stream |= uint64_t{Rc4Step(s, i, j, si)} << 32;
        stream |= uint64_t{Rc4Step(s, i, j, si)} << 40;
        stream |= uint64_t{Rc4Step(s, i, j, si)} << 48;
        stream |= uint64_t{Rc4Step(s, i, j, si)} << 56;
        uint64_t word;
        std::memcpy(&word, in + k, sizeof word);
        word ^= stream;
        std::memcpy(out + k, &word, sizeof word);
    }
    for (; k < bytes; ++k)
        out[k] = static_cast<uint8_t>(in[k] ^ Rc4Step(s, i, j, si));
    m_i = (i - 1) & 0xFF;
    m_j = j;
}

void CKeyRc4::Encrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) {
    TArray<uint8_t> aside;
    const uint8_t* src = CryptDetail::PrepareOutput(output, sourceBytes, source, &aside);
    Process(output->Data(), src, sourceBytes);
    if (aside.Count())
        sodium_memzero(aside.Data(), aside.Count());
}

void CKeyRc4::Decrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) {
    Encrypt(output, sourceBytes, source);
}

void CKeyRc4::SetIv(unsigned, const void*) {
    ASSERTMSG(false, "CKeyRc4 does not have an initialization vector");
}

void CKeyRc4::GetIv(unsigned, void*) {
    ASSERTMSG(false, "CKeyRc4 does not have an initialization vector");
}

CKeyRc4* CryptCreateKeyRc4(unsigned keyBytes, const void* key) {
    CKeyRc4* rc4 = MemNew<CKeyRc4>(MemCategoryGetServices());
    rc4->SetKey(keyBytes, key);
    return rc4;
}

namespace {

inline uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void CryptDeriveRc4Key(unsigned valueBytes, const void* value, TArray<uint8_t>* output) {
    ASSERT(valueBytes);
    ASSERT(value);
    ASSERT(output);
    const auto* in = static_cast<const uint8_t*>(value);
    uint8_t folded[CRYPT_RC4_DERIVED_KEY_BYTES];
    for (unsigned k = 0; k < CRYPT_RC4_DERIVED_KEY_BYTES; ++k)
        folded[k] = in[k % valueBytes];
    for (unsigned k = CRYPT_RC4_DERIVED_KEY_BYTES; k < valueBytes; ++k)
        folded[k % CRYPT_RC4_DERIVED_KEY_BYTES] ^= in[k];

    uint32_t w[5];
    for (unsigned k = 0; k < 5; ++k)
        w[k] = BytesLoadLe32(folded + 4 * k);
    // SHA-1's initial hash value, then its steps 0 to 4 (choice function and
    // the first round constant) over the five words.
    uint32_t a = 0x67452301, b = 0xEFCDAB89, c = 0x98BADCFE, d = 0x10325476, e = 0xC3D2E1F0;
    for (unsigned t = 0; t < 5; ++t) {
        const uint32_t temp = Rotl(a, 5) + ((b & c) | (~b & d)) + e + 0x5A827999u + w[t];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = temp;
    }
    const uint32_t mixed[5] = {w[0] + a, w[1] + b, w[2] + c, w[3] + d, w[4] + e};
    output->SetCount(CRYPT_RC4_DERIVED_KEY_BYTES);
    for (unsigned k = 0; k < 5; ++k)
        BytesStoreLe32(output->Data() + 4 * k, mixed[k]);
    sodium_memzero(folded, sizeof folded);
    sodium_memzero(w, sizeof w);
}
