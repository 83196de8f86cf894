// The tokenizer, into a bounded buffer or into a character array.

#include "Core/Basics/StrArray.h"

namespace {

template <class C>
bool IsSeparator(C c, const C* separators) {
    return c && StrChr(separators, c);
}

// Walks one token, hands each of its characters to put and returns whether it
// was quoted.
template <class C, class Put>
bool Tokenize(const C** cursor, const C* separators, Put&& put) {
    const C* p = *cursor;
    bool quoted = false;
    while (IsSeparator(*p, separators)) {
        // A quote among the separators opens a quoted token.
        if (*p++ == '"') {
            quoted = true;
            break;
        }
    }
    for (; *p; ++p) {
        if (quoted ? *p == '"' : IsSeparator(*p, separators))
            break;
        put(*p);
    }
    if (quoted && *p == '"')
        ++p;
    *cursor = p;
    return quoted;
}

template <class C>
bool TokenizeBounded(const C** cursor, C* buf, unsigned chars, const C* separators) {
    unsigned offset = 0;
    bool stored = false;
    const bool quoted = Tokenize(cursor, separators, [&](C c) {
        if (offset + 1 < chars) {
            buf[offset++] = c;
            stored = true;
        }
    });
    if (chars) {
        ASSERT(offset < chars);
        buf[offset] = 0;
    }
    // An empty quoted token ("") is a token too.
    return stored || quoted;
}

template <class C>
bool TokenizeToArray(const C** cursor, TArray<C>* destArray, const C* separators) {
    ASSERT(!destArray->Count());
    const bool quoted = Tokenize(cursor, separators, [&](C c) { destArray->Add(c); });
    const bool any = destArray->Count() != 0;
    destArray->Add(0);
    return any || quoted;
}

}  // namespace

bool StrTokenize(const char** cursor, char* buf, unsigned chars, const char* separators) {
    return TokenizeBounded(cursor, buf, chars, separators);
}
bool StrTokenize(const char16_t** cursor, char16_t* buf, unsigned chars, const char16_t* separators) {
    return TokenizeBounded(cursor, buf, chars, separators);
}
bool StrTokenizeToArray(const char** cursor, TArray<char>* destArray, const char* separators) {
    return TokenizeToArray(cursor, destArray, separators);
}
bool StrTokenizeToArray(const char16_t** cursor, TArray<char16_t>* destArray, const char16_t* separators) {
    return TokenizeToArray(cursor, destArray, separators);
}
