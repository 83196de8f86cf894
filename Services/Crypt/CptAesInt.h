#pragma once
// The two block implementations behind CKeyAes, and the key schedule they
// share. Round keys are (rounds + 1) × 16 bytes in the order of use.

#include <cstddef>
#include <cstdint>

namespace CryptAes {

// Expands the key into (keyBytes / 4 + 7) × 4 words of encryption round keys
// and the same count of equivalent-inverse-cipher round keys; the rounds.
unsigned ExpandKey(unsigned keyBytes, const uint8_t* key, uint32_t* encrypt, uint32_t* decrypt);

// Table-free, with SSE2 only.
void EncryptSoft(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src, size_t blocks);
void DecryptSoft(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src, size_t blocks);

// With the AES instructions; only when HasHardware().
void EncryptHw(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src, size_t blocks);
void DecryptHw(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src, size_t blocks);
// Cipher block chaining: each block is enciphered after the previous
// cipher block (chain, which receives the last one) is XORed into it.
void EncryptCbcHw(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src, size_t blocks,
                  uint8_t* chain);
bool HasHardware();

}  // namespace CryptAes
