#pragma once
// Token64: a short name packed into 64 bits so that names compare, hash and
// store as plain integers. Twelve 5-bit letter slots (the first letter in the
// lowest slot; 1 to 26 for 'a' to 'z', 0 for no letter) fill bits 0 to 59,
// and a number from 0 to 15 fills bits 60 to 63. The all-zero value is the
// invalid token, which empty and absent names give.
//
// Token32: the 32-bit name code of the graphics shader data, only turned back
// into text here.

#include <cstdint>

namespace Token64Detail {

constexpr unsigned TOKEN64_LETTER_SLOTS = 12;

template <class T>
constexpr bool IsDigit(T ch) {
    return ch >= '0' && ch <= '9';
}
template <class T>
constexpr unsigned LetterCode(T ch) {
    if (ch >= 'a' && ch <= 'z')
        return static_cast<unsigned>(ch - 'a' + 1);
    if (ch >= 'A' && ch <= 'Z')
        return static_cast<unsigned>(ch - 'A' + 1);
    return 0;
}
template <class T>
constexpr uint64_t FromName(const T* name) {
    if (!name)
        return 0;
    unsigned length = 0;
    while (name[length])
        ++length;
    uint64_t number = 0;
    if (length >= 2 && IsDigit(name[length - 1]) && IsDigit(name[length - 2])) {
        number = (10 * static_cast<uint64_t>(name[length - 2] - '0') + static_cast<uint64_t>(name[length - 1] - '0')) & 15;
        length -= 2;
    }
    uint64_t bits = number << 60;
    for (unsigned k = 0; k < length && k < TOKEN64_LETTER_SLOTS; ++k)
        bits |= uint64_t{LetterCode(name[k])} << (5 * k);
    return bits;
}

}  // namespace Token64Detail

// Tokens sit in packed file and message records at any address: the type
// asks for no alignment, so that its members read and write in place there.
class __attribute__((packed)) Token64 {
public:
    static constexpr unsigned LETTER_SLOTS = Token64Detail::TOKEN64_LETTER_SLOTS;
    static constexpr uint64_t LETTER_MASK = (uint64_t{1} << 60) - 1;

    constexpr Token64() = default;
    constexpr explicit Token64(uint64_t bits) : m_bits(bits) {}
    constexpr Token64(const char* name) : m_bits(Token64Detail::FromName(name)) {}
    constexpr Token64(const char16_t* name) : m_bits(Token64Detail::FromName(name)) {}

    constexpr uint64_t Bits() const { return m_bits; }
    constexpr uint32_t Low() const { return static_cast<uint32_t>(m_bits); }
    constexpr uint32_t High() const { return static_cast<uint32_t>(m_bits >> 32); }
    constexpr unsigned Number() const { return static_cast<unsigned>(m_bits >> 60); }
    constexpr uint64_t Letters() const { return m_bits & LETTER_MASK; }
    constexpr Token64 WithNumber(unsigned number) const {
        return Token64(Letters() | (uint64_t{number & 15} << 60));
    }
    constexpr bool IsValid() const { return m_bits != 0; }
    constexpr bool operator==(const Token64& other) const = default;

    // The text into destChars characters (at least 1), always terminated:
    // letters in lower case, a space for an empty slot between letters, then
    // the number as two digits when it is not 0.
    static void ToString(char* buffer, unsigned destChars, Token64 token);
    static void ToString(char16_t* buffer, unsigned destChars, Token64 token);
    // The wide text in one shared buffer of 64 characters that the next call
    // overwrites; for log and debug output.
    static const char16_t* ToStaticString(Token64 token);
    // The first token's letters followed by the second's (cut at twelve), the
    // numbers added and capped at 15.
    static Token64 Append(Token64 first, Token64 second);
    // Whether the name comes back unchanged (ignoring case) from a token.
    static bool IsValidName(const char16_t* name);

private:
    uint64_t m_bits = 0;
};
static_assert(sizeof(Token64) == 8 && alignof(Token64) == 1);

inline constexpr Token64 TOKEN64_INVALID{};

// The name of a Token32 code into length characters; the code must not be 0.
void Token32ToString(char* buffer, unsigned length, uint32_t code);
