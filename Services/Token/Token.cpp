#include "Services/Token/Token.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"

namespace {

template <class T>
void TokenWrite(T* buffer, unsigned destChars, Token64 token) {
    unsigned i = 0;
    uint64_t letters = token.Letters();
    while (letters && i + 1 < destChars) {
        const unsigned code = static_cast<unsigned>(letters & 31);
        buffer[i++] = code ? static_cast<T>('a' + code - 1) : static_cast<T>(' ');
        letters >>= 5;
    }
    const unsigned number = token.Number();
    if (number && i + 1 < destChars) {
        buffer[i++] = static_cast<T>('0' + number / 10);
        if (i + 1 < destChars)
            buffer[i++] = static_cast<T>('0' + number % 10);
    }
    ASSERT(i < destChars);
    buffer[i] = 0;
}

constinit char16_t s_staticText[64];

}  // namespace

void Token64::ToString(char* buffer, unsigned destChars, Token64 token) { TokenWrite(buffer, destChars, token); }

void Token64::ToString(char16_t* buffer, unsigned destChars, Token64 token) { TokenWrite(buffer, destChars, token); }

const char16_t* Token64::ToStaticString(Token64 token) {
    TokenWrite(s_staticText, sizeof(s_staticText) / sizeof(s_staticText[0]), token);
    return s_staticText;
}

Token64 Token64::Append(Token64 first, Token64 second) {
    unsigned n = 0;
    for (unsigned slot = 0; slot < LETTER_SLOTS; ++slot) {
        if ((first.Letters() >> (5 * slot)) & 31)
            n = slot + 1;
    }
    uint64_t letters = first.Letters();
    if (n < LETTER_SLOTS)
        letters |= (second.Letters() << (5 * n)) & LETTER_MASK;
    unsigned number = first.Number() + second.Number();
    if (number > 15)
        number = 15;
    return Token64(letters | (uint64_t{number} << 60));
}

bool Token64::IsValidName(const char16_t* name) {
    char16_t text[30];
    ToString(text, 30, Token64(name));
    return StrCmpI(text, name ? name : u"") == 0;
}

void Token32ToString(char* buffer, unsigned length, uint32_t code) {
    static constexpr char ALPHABET[] = "abcdefghiklmnopvrstuwxy";
    ASSERTMSG(code, "token");
    unsigned i = 0;
    uint32_t v = code - 0x30000000u;
    while (v && i + 1 < length) {
        buffer[i++] = ALPHABET[v % 23];
        v /= 23;
    }
    if (length)
        buffer[i] = 0;
}
