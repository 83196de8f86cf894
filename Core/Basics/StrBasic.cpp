// Measuring, copying, comparing, searching and case folding, both widths.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"

#include <cstring>



namespace {

// Narrow characters order as signed bytes, wide ones as unsigned units.
inline int Order(char c) { return static_cast<signed char>(c); }
inline int Order(char16_t c) { return c; }

// Changes only A to Z, so 'Q' (0x51) becomes 'q' (0x71), while digits, accented letters and the
// bytes of UTF-8 sequences pass through untouched. The result does not depend on the locale.
template <class C>
inline C FoldLower(C c) {
    return c >= 'A' && c <= 'Z' ? static_cast<C>(c + ('a' - 'A')) : c;
}

template <class C>
size_t Length(const C* s) {
    // strlen serves one-byte characters only. In a wide string it would stop at the first zero
    // byte, which for u"A" lies inside the first unit, so wide text is walked unit by unit.
    if constexpr (sizeof(C) == 1) {
        return std::strlen(s);
    } else {
        const C* p = s;
        while (*p)
            ++p;
        return static_cast<size_t>(p - s);
    }
}

template <class C>
unsigned Len(const C* s) {
    const size_t length = Length(s);
    // The public lengths are unsigned, so the size_t length has to fit before it is cut down.
    ASSERT(length <= (size_t)(unsigned)-1);
    return static_cast<unsigned>(length);
}

// Copies what fits and terminates whenever dstChars is not zero. The result counts the units
// copied, not the source length: "hello" into 4 units gives "hel" and 3. The cut falls between
// units, so it can split a UTF-8 sequence.
template <class C>
unsigned CopyCount(C* dst, const C* src, unsigned dstChars) {
    if (!dstChars)
        return 0;
    unsigned i = 0;
    for (; i + 1 < dstChars && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
    return i;
}

// Clears the whole tail, so nothing of the buffer's earlier content remains: "ab" into 5 units
// leaves a, b and three zeros. The loop starts on the terminator that CopyCount wrote.
template <class C>
void CopyPad(C* dst, const C* src, unsigned dstChars) {
    const unsigned n = CopyCount(dst, src, dstChars);
    for (unsigned i = n; i < dstChars; ++i)
        dst[i] = 0;
}

// dstChars is the size of the whole buffer, not the room left. With "ab" in a buffer of 5,
// appending "cdef" leaves 3 units for CopyCount, which writes "cd" and the terminator.
template <class C>
void Cat(C* dst, const C* src, unsigned dstChars) {
    unsigned length = 0;
    while (length < dstChars && dst[length])
        ++length;
    if (length == dstChars) {
        // No terminator inside the buffer: end the text where the buffer ends.
        if (dstChars)
            dst[dstChars - 1] = 0;
        return;
    }
    CopyCount(dst + length, src, dstChars - length);
}

// The copy is as large as the text and its terminator, comes from MemAlloc and belongs to the
// caller. s must not be null.
template <class C>
C* Dup(const C* s) {
    ASSERT(s);
    const size_t bytes = (Length(s) + 1) * sizeof(C);
    C* copy = static_cast<C*>(MemAlloc(1, bytes, 0, false, __FILE__, __LINE__, MemCategoryGetString()));
    std::memcpy(copy, s, bytes);
    return copy;
}

// Returns -1, 0 or 1 for the first difference within count units; "abc" and "abd" are equal for a
// count of 2, and a count of 0 compares equal. With FOLD the order is that of the lower-case
// letters, so 'B' sorts after 'a'.
template <bool FOLD, class C>
int Cmp(const C* a, const C* b, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        C ca = a[i];
        C cb = b[i];
        if constexpr (FOLD) {
            ca = FoldLower(ca);
            cb = FoldLower(cb);
        }
        if (ca != cb)
            return Order(ca) > Order(cb) ? 1 : -1;
        // The two units are equal here, so one test finds the end of both strings and keeps the
        // loop from reading beyond it.
        if (!ca)
            break;
    }
    return 0;
}

// The scan ends at the terminator before comparing it, so searching for 0 gives nullptr, unlike
// strchr.
template <class C>
const C* Chr(const C* s, C ch, unsigned count) {
    for (unsigned i = 0; i < count && s[i]; ++i) {
        if (s[i] == ch)
            return s + i;
    }
    return nullptr;
}

// Walks forward to the end and keeps the latest hit. As in Chr, the terminator itself is not
// found.
template <class C>
const C* RChr(const C* s, C ch) {
    const C* found = nullptr;
    for (; *s; ++s) {
        if (*s == ch)
            found = s;
    }
    return found;
}

template <bool FOLD, class C>
const C* Find(const C* s, const C* sub) {
    // An empty sub matches at the start, even when s is empty too.
    if (!*sub)
        return s;
    for (; *s; ++s) {
        unsigned i = 0;
        while (sub[i] && s[i] && (FOLD ? FoldLower(s[i]) == FoldLower(sub[i]) : s[i] == sub[i]))
            ++i;
        // The end of sub is tested before the end of s, so a match that finishes exactly at the
        // end of s counts, such as "ab" in "cab".
        if (!sub[i])
            return s;
        if (!s[i])
            break;  // the rest of s is shorter than sub
    }
    return nullptr;
}

// chars is the buffer size including the terminator's place, so the last unit is not folded: an
// unterminated "ABCD" with chars 4 becomes "abcD".
template <class C>
void ToLower(C* s, unsigned chars) {
    for (unsigned i = 0; i + 1 < chars && s[i]; ++i)
        s[i] = FoldLower(s[i]);
}

template <class C>
void CopyLower(C* dst, const C* src, unsigned dstChars) {
    if (!dstChars)
        return;
    unsigned i = 0;
    for (; i + 1 < dstChars && src[i]; ++i)
        dst[i] = FoldLower(src[i]);
    dst[i] = 0;
}

}  // namespace

unsigned StrLen(const char* s) { return Len(s); }
unsigned StrLen(const char16_t* s) { return Len(s); }
// Both widths count the terminator and give bytes, not units: "abc" needs 4 bytes narrow and 8
// wide.
size_t StrBytes(const char* s) { return Length(s) + 1; }
size_t StrBytes(const char16_t* s) { return (Length(s) + 1) * sizeof(char16_t); }

void StrCopy(char* dst, const char* src, unsigned dstChars) { CopyCount(dst, src, dstChars); }
void StrCopy(char16_t* dst, const char16_t* src, unsigned dstChars) { CopyCount(dst, src, dstChars); }
unsigned StrCopyCount(char* dst, const char* src, unsigned dstChars) { return CopyCount(dst, src, dstChars); }
unsigned StrCopyCount(char16_t* dst, const char16_t* src, unsigned dstChars) {
    return CopyCount(dst, src, dstChars);
}
void StrCopyPad(char* dst, const char* src, unsigned dstChars) { CopyPad(dst, src, dstChars); }
void StrCopyPad(char16_t* dst, const char16_t* src, unsigned dstChars) { CopyPad(dst, src, dstChars); }
void StrCat(char* dst, const char* src, unsigned dstChars) { Cat(dst, src, dstChars); }
void StrCat(char16_t* dst, const char16_t* src, unsigned dstChars) { Cat(dst, src, dstChars); }
char* StrDup(const char* s) { return Dup(s); }
char16_t* StrDup(const char16_t* s) { return Dup(s); }

int StrCmp(const char* a, const char* b, unsigned count) { return Cmp<false>(a, b, count); }
int StrCmp(const char16_t* a, const char16_t* b, unsigned count) { return Cmp<false>(a, b, count); }
int StrCmpI(const char* a, const char* b, unsigned count) { return Cmp<true>(a, b, count); }
int StrCmpI(const char16_t* a, const char16_t* b, unsigned count) { return Cmp<true>(a, b, count); }

const char* StrChr(const char* s, char ch, unsigned count) { return Chr(s, ch, count); }
const char16_t* StrChr(const char16_t* s, char16_t ch, unsigned count) { return Chr(s, ch, count); }
const char* StrRChr(const char* s, char ch) { return RChr(s, ch); }
const char16_t* StrRChr(const char16_t* s, char16_t ch) { return RChr(s, ch); }
const char* StrStr(const char* s, const char* sub) { return Find<false>(s, sub); }
const char16_t* StrStr(const char16_t* s, const char16_t* sub) { return Find<false>(s, sub); }
const char* StrStrI(const char* s, const char* sub) { return Find<true>(s, sub); }
const char16_t* StrStrI(const char16_t* s, const char16_t* sub) { return Find<true>(s, sub); }

void StrToLower(char* s, unsigned chars) { ToLower(s, chars); }
void StrToLower(char16_t* s, unsigned chars) { ToLower(s, chars); }
void StrCopyLower(char* dst, const char* src, unsigned dstChars) { CopyLower(dst, src, dstChars); }
void StrCopyLower(char16_t* dst, const char16_t* src, unsigned dstChars) { CopyLower(dst, src, dstChars); }
