#pragma once
// CBigNum: the unsigned big integer of the key exchanges (the message
// connections' Diffie-Hellman, SRP, RSA): 32-bit words, least significant
// first, always normalised (the highest word in use is not 0; zero has no
// words). Operations take their result first and may be given one of their
// operands as the result. A subtraction needs a minuend at least the
// subtrahend, a division a non-zero divisor: both are the caller's duty.
//
// Modular exponentiation with an odd modulus (every modulus of the key
// exchanges) runs in Montgomery form over fixed windows with a table read
// that touches every entry, so its time does not depend on the exponent's
// bits; an even modulus takes the plain square-and-multiply path.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"

class CBigNum {
public:
    CBigNum() : m_words(64) {}
    explicit CBigNum(uint32_t value) : m_words(64) { SetWord(value); }
    // Little-endian bytes; n bytes use (n + 3) / 4 words.
    CBigNum(uint32_t byteCount, const void* bytes);
    CBigNum(const CBigNum& other) : m_words(64) { Assign(other); }
    CBigNum& operator=(const CBigNum& other) {
        Assign(other);
        return *this;
    }
    ~CBigNum() { Clear(); }

    void SetWord(uint32_t value);
    void SetBytes(uint32_t byteCount, const void* bytes);
    void Assign(const CBigNum& other);
    // The little-endian words in use and their byte count (4 per word).
    const uint8_t* GetBytes(uint32_t* outByteCount) const;
    // Zeroes the words in use (for secrets) and leaves the number zero.
    void Clear();

    unsigned WordCount() const { return m_words.Count(); }
    uint32_t Word(unsigned index) const { return index < m_words.Count() ? m_words.Data()[index] : 0; }
    bool IsZero() const { return !m_words.Count(); }
    // The index of the highest set bit plus one; 0 for zero.
    unsigned BitCount() const;

    // -1, 0, 1.
    static int Compare(const CBigNum& a, const CBigNum& b);
    static int CompareWord(const CBigNum& a, uint32_t w);

    static void Add(CBigNum* r, const CBigNum& a, const CBigNum& b);
    static void AddWord(CBigNum* r, const CBigNum& a, uint32_t w);
    // a >= b.
    static void Sub(CBigNum* r, const CBigNum& a, const CBigNum& b);
    static void Mul(CBigNum* r, const CBigNum& a, const CBigNum& b);
    static void MulWord(CBigNum* r, const CBigNum& a, uint32_t w);
    static void Square(CBigNum* r, const CBigNum& a);
    // bits 0 to 31.
    static void ShiftLeft(CBigNum* r, const CBigNum& a, unsigned bits);
    static void ShiftRight(CBigNum* r, const CBigNum& a, unsigned bits);
    // The number whose bits first .. first + count - 1 are 1.
    static void SetBitRange(CBigNum* r, unsigned firstBit, unsigned bitCount);
    // quotient and remainder may be null; b must not be zero.
    static void DivMod(CBigNum* quotient, const CBigNum& a, const CBigNum& b, CBigNum* remainder);
    static void Mod(CBigNum* r, const CBigNum& a, const CBigNum& m);
    static void ModMul(CBigNum* r, const CBigNum& a, const CBigNum& b, const CBigNum& m);
    // base^exponent mod m, for m > 1 (1 for exponent 0).
    static void ModExp(CBigNum* r, const CBigNum& base, const CBigNum& exponent, const CBigNum& m);
    static void ModExpWord(CBigNum* r, uint32_t base, const CBigNum& exponent, const CBigNum& m);
    // The same for an exponent that is no secret (an RSA public exponent):
    // square-and-multiply over its bits, whose pattern its time shows. The
    // base may be a secret; the arithmetic never branches on its value.
    static void ModExpPublic(CBigNum* r, const CBigNum& base, const CBigNum& exponent, const CBigNum& m);
    // A number of at most `bits` bits drawn from the seed state, which it
    // updates; deterministic in the state.
    static void Random(CBigNum* r, unsigned bits, CBigNum* seedState);

private:
    void Normalize();
    void SetCountRaw(unsigned count) { m_words.SetCount(count); }
    uint32_t* Data() { return m_words.Data(); }
    const uint32_t* Data() const { return m_words.Data(); }

    TArray<uint32_t> m_words;
};
