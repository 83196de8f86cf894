/*
 * Keeps both expanded AES schedules of a key and hands block work to the processor's instructions
 * or to the software code. SetKey has to come first: it fills the schedules and round counts, and
 * the block calls assert that a round count is set. Encrypt and Decrypt prepare the caller's
 * array, then go through the same raw block calls. One choice of implementation serves the whole
 * process, and either one reads the same schedule layout.
 */
#include "Services/Crypt/CptAes.h"

#include <sodium.h>

#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptAesInt.h"

namespace {

using BlockProc = void (*)(const uint32_t*, unsigned, uint8_t*, const uint8_t*, size_t);
using CbcProc = void (*)(const uint32_t*, unsigned, uint8_t*, const uint8_t*, size_t, uint8_t*);

// The chain buffer is also the running state, so after the loop it already holds the last cipher
// block; with zero blocks it is unchanged.
void EncryptCbcSoft(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src, size_t blocks,
                    uint8_t* chain) {
    for (size_t b = 0; b < blocks; ++b) {
        for (unsigned i = 0; i < CRYPT_AES_BLOCK_BYTES; ++i)
            chain[i] = static_cast<uint8_t>(chain[i] ^ src[16 * b + i]);
        CryptAes::EncryptSoft(roundKeys, rounds, chain, chain, 1);
        std::memcpy(dst + 16 * b, chain, CRYPT_AES_BLOCK_BYTES);
    }
}

struct Implementation {
    BlockProc encrypt;
    BlockProc decrypt;
    CbcProc encryptCbc;
};

// Chosen once; both answers are correct, so a race only repeats the choice.
const Implementation& Choose() {
    // The three pointers are picked together on the first call and stay fixed afterwards.
    static const Implementation chosen =
        CryptAes::HasHardware()
            ? Implementation{CryptAes::EncryptHw, CryptAes::DecryptHw, CryptAes::EncryptCbcHw}
            : Implementation{CryptAes::EncryptSoft, CryptAes::DecryptSoft, EncryptCbcSoft};
    return chosen;
}

void Wipe(TArray<uint32_t>* words) {
    // sodium_memzero is not optimized away, as a plain memset before a release could be.
    if (words->Count())
        sodium_memzero(words->Data(), words->Count() * sizeof(uint32_t));
}

}  // namespace

CKeyAes::~CKeyAes() {
    Wipe(&m_decrypt);
    Wipe(&m_encrypt);
}

void CKeyAes::SetKey(unsigned keyBytes, const void* key) {
    ASSERTFMT(keyBytes == 16 || keyBytes == 24 || keyBytes == 32, "AES key must be 128, 192, or 256 bits");
    ASSERT(key);
    // Wiped while the old count still covers them: going from a 32-byte to a 16-byte key shrinks
    // the schedule from 60 to 44 words, which would leave 16 old words outside the count.
    Wipe(&m_decrypt);
    Wipe(&m_encrypt);
    // Four words for each of keyBytes / 4 + 7 round keys: 16 bytes give 44 words, 24 give 52, 32
    // give 60.
    m_encrypt.SetCount(keyBytes + 28);
    m_decrypt.SetCount(keyBytes + 28);
    const unsigned rounds =
        CryptAes::ExpandKey(keyBytes, static_cast<const uint8_t*>(key), m_encrypt.Data(), m_decrypt.Data());
    // 10, 12 or 14; a nonzero value also marks the object as keyed for the assertions below.
    m_encryptRounds = rounds;
    m_decryptRounds = rounds;
}

void CKeyAes::EncryptBlocks(void* dst, const void* src, size_t blocks) const {
    ASSERT(m_encryptRounds);
    Choose().encrypt(m_encrypt.Data(), m_encryptRounds, static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src),
                     blocks);
}

void CKeyAes::DecryptBlocks(void* dst, const void* src, size_t blocks) const {
    ASSERT(m_decryptRounds);
    Choose().decrypt(m_decrypt.Data(), m_decryptRounds, static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src),
                     blocks);
}

void CKeyAes::EncryptCbc(void* dst, const void* src, size_t blocks, uint8_t* chain) const {
    ASSERT(m_encryptRounds);
    Choose().encryptCbc(m_encrypt.Data(), m_encryptRounds, static_cast<uint8_t*>(dst),
                        static_cast<const uint8_t*>(src), blocks, chain);
}

void CKeyAes::Encrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) {
    ASSERT(!(sourceBytes % BLOCK_SIZE));
    TArray<uint8_t> aside;
    const uint8_t* src = CryptDetail::PrepareOutput(output, sourceBytes, source, &aside);
    EncryptBlocks(output->Data(), src, sourceBytes / BLOCK_SIZE);
    // A copy of the source held here may be plain text, so it is cleared before the array goes.
    if (aside.Count())
        sodium_memzero(aside.Data(), aside.Count());
}

void CKeyAes::Decrypt(TArray<uint8_t>* output, unsigned sourceBytes, const void* source) {
    ASSERT(!(sourceBytes % BLOCK_SIZE));
    TArray<uint8_t> aside;
    const uint8_t* src = CryptDetail::PrepareOutput(output, sourceBytes, source, &aside);
    DecryptBlocks(output->Data(), src, sourceBytes / BLOCK_SIZE);
    if (aside.Count())
        sodium_memzero(aside.Data(), aside.Count());
}

void CKeyAes::SetIv(unsigned, const void*) {
    ASSERTMSG(false, "CKeyAes does not have an initialization vector");
}

void CKeyAes::GetIv(unsigned, void*) {
    ASSERTMSG(false, "CKeyAes does not have an initialization vector");
}

CKeyAes* CryptCreateKeyAes(unsigned keyBytes, const void* key) {
    CKeyAes* aes = MemNew<CKeyAes>(MemCategoryGetServices());
    aes->SetKey(keyBytes, key);
    return aes;
}

// Compares the pointer actually chosen, so the answer matches what the block calls run.
bool CryptAesHasHardware() { return Choose().encrypt == CryptAes::EncryptHw; }
