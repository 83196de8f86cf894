// CBC over AES and the small crypt utilities.

#include "Services/Crypt/CptCbc.h"

#include <sodium.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptAes.h"

namespace {

constexpr unsigned CBC_BLOCK = CRYPT_AES_BLOCK_BYTES;
// Decryption runs this many blocks through the cipher at once (the
// instruction path overlaps eight), with their cipher text kept aside for
// the chaining.
constexpr unsigned CBC_DECRYPT_BATCH_BLOCKS = 64;

// Works on local copies, so the pointers need no alignment and dst may be a or b.
inline void CbcXor16(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
    uint64_t x[2];
    uint64_t y[2];
    std::memcpy(x, a, CBC_BLOCK);
    std::memcpy(y, b, CBC_BLOCK);
    x[0] ^= y[0];
    x[1] ^= y[1];
    std::memcpy(dst, x, CBC_BLOCK);
}

}  // namespace

CCryptCbc::CCryptCbc(CKeyAes* crypt) : m_crypt(crypt), m_initVector(256), m_counter(256) { ASSERT(crypt); }

// Deleting the cipher also wipes its round keys.
CCryptCbc::~CCryptCbc() {
    MemDelete(m_crypt);
    CryptWipe(m_initVector.Data(), m_initVector.Count());
    CryptWipe(m_counter.Data(), m_counter.Count());
}

unsigned CCryptCbc::GetBlockBytes() const { return m_crypt->BlockSize(); }

// The counter is wiped before Clear drops its count; the empty counter makes GenerateInitVector
// draw a new random start. The chaining value is left as it is.
void CCryptCbc::SetKey(const void* key, unsigned bytes) {
    m_crypt->SetKey(bytes, key);
    CryptWipe(m_counter.Data(), m_counter.Count());
    m_counter.Clear();
}

void CCryptCbc::SetInitVector(unsigned bytes, const void* iv) {
    ASSERTMSG(bytes == GetInitVectorBytes(), "initVectorBytes == GetInitVectorBytes()");
    m_initVector.Assign(static_cast<const uint8_t*>(iv), bytes);
}

// Only writes to out; the IV takes effect for chaining once it is passed to SetInitVector.
void CCryptCbc::GenerateInitVector(void* out, unsigned outBytes) {
    ASSERTMSG(outBytes == GetInitVectorBytes(), "outBytes == GetInitVectorBytes()");
    // An empty counter means that none has been started under this key.
    if (!m_counter.Count()) {
        m_counter.SetCount(outBytes);
        CryptRandomFill(m_counter.Data(), outBytes);
    }
    // Incremented before use, so the first IV comes from the random start plus one. Distinct
    // counter values give distinct IVs under one key, as the cipher is a permutation.
    CryptCounterIncrement(m_counter.Data(), m_counter.Count());
    m_crypt->EncryptBlocks(out, m_counter.Data(), 1);
}

void CCryptCbc::EncryptBytes(uint8_t* dst, const uint8_t* src, unsigned bytes) {
    ASSERTMSG(m_initVector.Count(), "m_initVector.Count()");
    ASSERTMSG(!(bytes % CBC_BLOCK), "!(sourceBytes % m_crypt->GetBlockBytes())");
    // The stored IV is passed as the chain buffer, so it is updated in place for the next call.
    m_crypt->EncryptCbc(dst, src, bytes / CBC_BLOCK, m_initVector.Data());
}

// Each plain block is the deciphered block XORed with the cipher block before it. All those inputs
// are known in advance, so unlike encryption this can run in batches.
void CCryptCbc::DecryptBytes(uint8_t* dst, const uint8_t* src, unsigned bytes) {
    ASSERTMSG(m_initVector.Count(), "m_initVector.Count()");
    ASSERTMSG(!(bytes % CBC_BLOCK), "!(sourceBytes % m_crypt->GetBlockBytes())");
    // Nothing to decipher, so the chaining value stays.
    if (!bytes)
        return;
    uint8_t chain[CBC_BLOCK];
    uint8_t aside[CBC_DECRYPT_BATCH_BLOCKS * CBC_BLOCK];
    std::memcpy(chain, m_initVector.Data(), CBC_BLOCK);
    for (unsigned at = 0; at < bytes;) {
        // The buffer holds 64 × 16 = 1024 bytes: 2400 bytes go as 1024, 1024 and 352.
        const unsigned batch = bytes - at < sizeof aside ? bytes - at : static_cast<unsigned>(sizeof aside);
        // When dst equals src, deciphering overwrites cipher blocks that the XORs below still
        // need.
        std::memcpy(aside, src + at, batch);
        m_crypt->DecryptBlocks(dst + at, aside, batch / CBC_BLOCK);
        // The first block's predecessor lies outside this batch: it is the IV or the last cipher
        // block of the batch before.
        CbcXor16(dst + at, dst + at, chain);
        for (unsigned b = CBC_BLOCK; b < batch; b += CBC_BLOCK)
            CbcXor16(dst + at + b, dst + at + b, aside + b - CBC_BLOCK);
        // Must come before the next pass refills aside.
        std::memcpy(chain, aside + batch - CBC_BLOCK, CBC_BLOCK);
        at += batch;
    }
    std::memcpy(m_initVector.Data(), chain, CBC_BLOCK);
    sodium_memzero(aside, sizeof aside);
}

void CCryptCbc::Encrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) {
    ASSERTMSG(m_initVector.Count(), "m_initVector.Count()");
    TArray<uint8_t> aside;
    // May place a copy of the source in aside, which is wiped once the result is written.
    const uint8_t* src = CryptDetail::PrepareOutput(output, sourceBytes, source, &aside);
    EncryptBytes(output->Data(), src, sourceBytes);
    CryptWipe(aside.Data(), aside.Count());
}

void CCryptCbc::Decrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) {
    ASSERTMSG(m_initVector.Count(), "m_initVector.Count()");
    TArray<uint8_t> aside;
    const uint8_t* src = CryptDetail::PrepareOutput(output, sourceBytes, source, &aside);
    DecryptBytes(output->Data(), src, sourceBytes);
    CryptWipe(aside.Data(), aside.Count());
}

CCryptCbc* CryptAesCbcCreate(const void* key, unsigned bytes) {
    return MemNew<CCryptCbc>(MemCategoryGetServices(), CryptCreateKeyAes(bytes, key));
}

void CryptRandomFill(void* buffer, size_t bytes) {
    if (bytes)
        randombytes_buf(buffer, bytes);
}

void CryptRandomSecure(unsigned bytes, void* buffer) { CryptRandomFill(buffer, bytes); }

// The loop has no early exit, and the volatile reads keep the compiler from adding one.
int CryptEqual(const void* a, const void* b, size_t bytes) {
    const auto* x = static_cast<const volatile uint8_t*>(a);
    const auto* y = static_cast<const volatile uint8_t*>(b);
    uint32_t difference = 0;
    for (size_t i = 0; i < bytes; ++i)
        difference |= static_cast<uint32_t>(x[i] ^ y[i]);
    // A difference of 0 wraps to 0xFFFFFFFF, whose bit 8 is set, giving 1; 1 to 255 become 0 to
    // 254, where bit 8 is clear, giving 0.
    return static_cast<int>(1 & ((difference - 1) >> 8));
}

void CryptWipe(void* buffer, size_t bytes) {
    if (bytes)
        sodium_memzero(buffer, bytes);
}

void CryptCounterIncrement(void* buffer, size_t bytes) {
    auto* counter = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < bytes; ++i) {
        // A nonzero byte means no carry: FF 01 becomes 00 02 and stops at the second byte.
        if (++counter[i])
            return;
    }
}
