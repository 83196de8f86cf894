// The formatting engine: directive parsing, argument checks and the integer,
// character and string conversions of both dialects. Floating point text comes
// from StrFormatFloat.cpp.

#include "Core/Basics/StrFormatEngine.h"

#include "Core/Basics/StrUtf8.h"

#include <cstring>

// The build optimises lightly; the engine's small steps are forced inline so a
// conversion costs no more calls than the C library's.
#define FMT_INLINE [[gnu::always_inline]] inline

namespace {

// Widths and precisions saturate here; the whole output is counted in size_t.
constexpr size_t FIELD_MAX = 0x7fffffff;

// Writes what fits into the destination and counts everything.
template <class C>
class CFmtOut {
public:
    // One unit is held back for the terminator. A null destination or a size of 0 gives no room
    // and no terminator, so the same code then only measures.
    FMT_INLINE CFmtOut(C* dst, size_t dstChars)
        : m_dst(dst), m_room(dst && dstChars ? dstChars - 1 : 0), m_terminate(dst && dstChars) {}

    FMT_INLINE void Put(C c) {
        if (m_len < m_room)
            m_dst[m_len] = c;
        // The length grows even when the unit was not stored, so the final length is the one the
        // full text needs.
        ++m_len;
    }
    // Stores at most the remaining room and counts the rest in one addition, so a width of two
    // thousand million costs no more than the buffer is long.
    FMT_INLINE void Fill(char c, size_t n) {
        if (m_len < m_room) {
            const size_t k = n < m_room - m_len ? n : m_room - m_len;
            for (size_t i = 0; i < k; ++i)
                m_dst[m_len + i] = static_cast<C>(c);
        }
        m_len += n;
    }
    // ASCII text into either width.
    FMT_INLINE void Ascii(const char* s, size_t n) {
        if (m_len < m_room) {
            const size_t k = n < m_room - m_len ? n : m_room - m_len;
            if constexpr (sizeof(C) == 1) {
                std::memcpy(m_dst + m_len, s, k);
            } else {
                for (size_t i = 0; i < k; ++i)
                    m_dst[m_len + i] = static_cast<C>(static_cast<unsigned char>(s[i]));
            }
        }
        m_len += n;
    }
    // Units of the output's own width.
    FMT_INLINE void Same(const C* s, size_t n) {
        if (m_len < m_room) {
            const size_t k = n < m_room - m_len ? n : m_room - m_len;
            std::memcpy(m_dst + m_len, s, k * sizeof(C));
        }
        m_len += n;
    }
    // Units produced so far, without the terminator; this can exceed what the buffer holds.
    size_t Length() const { return m_len; }
    // Whether nothing more can be written; the rest may then be counted with Skip.
    bool Full() const { return m_len >= m_room; }
    void Skip(size_t n) { m_len += n; }
    // Ends the text at its own length or, if it was cut, in the reserved last place: for 4 units
    // and a length of 9 that is index 3.
    FMT_INLINE void Terminate() {
        if (m_terminate)
            m_dst[m_len < m_room ? m_len : m_room] = 0;
    }

private:
    C* m_dst;
    size_t m_room;  // units that may be written before the terminator
    size_t m_len = 0;
    // Kept apart from m_room because a one-unit buffer also has no room, yet must still receive
    // its terminator.
    bool m_terminate;
};

// The same interface, counting only: measures a field before it is padded.
template <class C>
class CFmtCount {
public:
    void Put(C) { ++m_len; }
    void Fill(char, size_t n) { m_len += n; }
    void Ascii(const char*, size_t n) { m_len += n; }
    void Same(const C*, size_t n) { m_len += n; }
    // Reports full from the start, so a body that loops while there is room goes straight to Skip
    // and measures a long field without walking it.
    bool Full() const { return true; }
    void Skip(size_t n) { m_len += n; }
    size_t Length() const { return m_len; }

private:
    size_t m_len = 0;
};

// One directive as parsed, fresh for each '%'. The parsers only record the flags; how they combine
// is decided by the conversions, and differently in the two dialects.
struct FmtSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    bool group = false;
    size_t width = 0;
    int precision = -1;     // -1: none given
    unsigned bytes = 0;     // integer size the length modifier names; 0: none
    bool narrows = false;   // 'h' forms: the value is cut to `bytes`
    bool wideText = false;  // 'l'/'w' forms: %c and %s name a wide character
    // Set by the standard 'h' forms, and tested after wideText for %c and %C.
    bool narrowText = false;
};

// Hands out the arguments in order and nullptr once they run out. Callers turn nullptr and an
// unsuitable kind alike into a marker. An unsuitable argument is consumed all the same, so the
// following directives keep their own arguments.
class CFmtArgCursor {
public:
    FMT_INLINE explicit CFmtArgCursor(FmtArgs args) : m_args(args) {}
    FMT_INLINE const FmtArg* Next() { return m_index < m_args.count ? &m_args.args[m_index++] : nullptr; }

private:
    FmtArgs m_args;
    unsigned m_index = 0;
};

// Leaves a visible trace in the output instead of a value: "%d" without an argument prints "<?d>".
template <class C>
void PutMarker(CFmtOut<C>& out, char conv) {
    const char marker[4] = {'<', '?', conv, '>'};
    out.Ascii(marker, 4);
}

// Narrows a conversion character for switches and markers; anything outside
// ASCII becomes a character no switch knows.
template <class C>
FMT_INLINE char ConvChar(C c) {
    // A negative narrow character becomes a very large unsigned number here, so it fails the test
    // just as a high wide unit does.
    return static_cast<unsigned>(c) < 0x80 ? static_cast<char>(c) : '?';
}

// Pads a field to the width: spaces before (or zeros after the prefix when
// zeroPad), or spaces after when left-justified.
template <class C, class Body>
FMT_INLINE void EmitField(CFmtOut<C>& out, const FmtSpec& fs, bool zeroPad, const char* prefix, size_t prefixLen,
               const Body& body) {
    size_t pad = 0;
    // Without a width there is nothing to pad, so the measuring pass is saved. With one, the body
    // runs twice, first into the counter and then into the output, and must produce the same units
    // both times.
    if (fs.width) {
        CFmtCount<C> count;
        body(count);
        const size_t total = prefixLen + count.Length();
        // The comparison keeps the unsigned subtraction from wrapping when the text is already
        // wider than the field.
        pad = fs.width > total ? fs.width - total : 0;
    }
    if (!fs.left && !zeroPad)
        out.Fill(' ', pad);
    // The prefix goes between the two kinds of padding: -42 in a width of 6 is "   -42" with
    // spaces but "-00042" with zeros. A left-justified field gets spaces after the text, whatever
    // zeroPad says.
    out.Ascii(prefix, prefixLen);
    if (!fs.left && zeroPad)
        out.Fill('0', pad);
    body(out);
    if (fs.left)
        out.Fill(' ', pad);
}

// ---- Arguments ----

struct FmtInteger {
    uint64_t bits;  // the value, sign-extended when it came from a signed type
    unsigned size;  // bytes of its type
};

// Accepts integers and characters and fails for a missing argument, floats, pointers and strings.
// Characters come out zero-extended, so a narrow 0xE9 is 233 and not a negative number.
FMT_INLINE bool GetInteger(const FmtArg* a, FmtInteger* v) {
    if (!a)
        return false;
    switch (a->kind) {
    case FmtKind::Signed:
        *v = {static_cast<uint64_t>(a->i), a->size};
        return true;
    case FmtKind::Unsigned:
        *v = {a->u, a->size};
        return true;
    case FmtKind::Char:
        *v = {static_cast<uint64_t>(a->i) & 0xff, 1};
        return true;
    case FmtKind::WideChar:
        *v = {a->u & 0xffff, 2};
        return true;
    default:
        return false;
    }
}

bool GetAddress(const FmtArg* a, uint64_t* bits) {
    if (!a)
        return false;
    switch (a->kind) {
    case FmtKind::Pointer:
        *bits = reinterpret_cast<uintptr_t>(a->p);
        return true;
    case FmtKind::NarrowStr:
        *bits = reinterpret_cast<uintptr_t>(a->s);
        return true;
    case FmtKind::WideStr:
        *bits = reinterpret_cast<uintptr_t>(a->ws);
        return true;
    // Integers pass as addresses too; a float does not.
    default: {
        FmtInteger v;
        if (!GetInteger(a, &v))
            return false;
        *bits = v.bits;
        return true;
    }
    }
}

// The integer as the conversion reads it. Only the 'h' forms cut a value: a
// wider argument than the modifier names keeps all its bits, so a 64-bit count
// under "%u" prints in full.
FMT_INLINE uint64_t IntegerBits(const FmtSpec& fs, const FmtInteger& v, bool isSigned, bool* negative) {
    // Without a length modifier the value is read as a 4-byte int, and the test below widens that
    // for larger arguments.
    unsigned bytes = fs.bytes ? fs.bytes : 4;
    if (!fs.narrows && v.size > bytes)
        bytes = v.size;
    uint64_t bits = v.bits;
    *negative = false;
    if (bytes < 8) {
        // Shifting up and back down drops the bits above the chosen size and, for signed readings,
        // copies the sign bit down. At 1 byte, 300 (0x12C) keeps 0x2C and prints 44, while 200
        // read as signed is -56, returned as magnitude 56 with the negative flag.
        const unsigned shift = 64 - 8 * bytes;
        bits = bits << shift;
        if (isSigned) {
            const int64_t s = static_cast<int64_t>(bits) >> shift;
            *negative = s < 0;
            return *negative ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
        }
        return bits >> shift;
    }
    if (isSigned && static_cast<int64_t>(bits) < 0) {
        *negative = true;
        // Negated as unsigned, because the smallest 64-bit value has no positive signed
        // counterpart; its magnitude comes out as 2^63.
        return 0 - bits;
    }
    return bits;
}

// Digits of a magnitude, most significant first; none for zero.
FMT_INLINE unsigned ToDigits(uint64_t v, unsigned base, bool upper, char* out) {
    // The longest case is 64 bits in octal, 22 digits. The digits are built from the end of the
    // buffer backwards, lowest first.
    char tmp[24];
    char* p = tmp + sizeof tmp;
    if (base == 10) {
        for (; v; v /= 10)
            *--p = static_cast<char>('0' + v % 10);
    } else {
        const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        // Hexadecimal takes 4 bits per digit and octal 3, with base - 1 as the mask: 255 gives
        // "ff" or "377". For zero no loop runs, and the callers supply the '0' through their
        // precision rules.
        const unsigned shift = base == 16 ? 4 : 3;
        for (; v; v >>= shift)
            *--p = set[v & (base - 1)];
    }
    const unsigned n = static_cast<unsigned>(tmp + sizeof tmp - p);
    std::memcpy(out, p, n);
    return n;
}

// Reads a width or precision: digits (saturating) or '*' from the arguments.
// Returns false when '*' had no integer argument.
template <class C>
FMT_INLINE bool ReadCount(const C*& f, CFmtArgCursor& args, bool* given, int64_t* value) {
    if (*f == '*') {
        ++f;
        *given = true;
        FmtInteger v;
        if (!GetInteger(args.Next(), &v)) {
            *value = 0;
            return false;
        }
        // Read as the int the caller meant, at its own size.
        int64_t s = static_cast<int64_t>(v.bits);
        // Restores the sign of a count that arrived in an unsigned type: a 4-byte 0xffffffff is
        // read as -1, not as 4294967295.
        if (v.size < 8) {
            const unsigned shift = 64 - 8 * v.size;
            s = static_cast<int64_t>(v.bits << shift) >> shift;
        }
        *value = s < -static_cast<int64_t>(FIELD_MAX) ? -static_cast<int64_t>(FIELD_MAX)
                 : s > static_cast<int64_t>(FIELD_MAX) ? static_cast<int64_t>(FIELD_MAX)
                                                       : s;
        return true;
    }
    int64_t n = 0;
    while (*f >= '0' && *f <= '9') {
        *given = true;
        n = n * 10 + (*f++ - '0');
        // Clamping after each digit keeps n small enough that the next multiplication by ten
        // cannot overflow, however many digits follow.
        if (n > static_cast<int64_t>(FIELD_MAX))
            n = FIELD_MAX;
    }
    *value = n;
    return true;
}

// Parses flags, width and precision. A '*' without an integer argument writes
// its marker and counts as absent.
template <class C>
FMT_INLINE const C* ParseFieldSpec(const C* f, FmtSpec* fs, CFmtArgCursor& args, CFmtOut<C>& out) {
    // Flags may come in any order and repeat. `continue` advances the loop to the next character,
    // while the `break` in the default case leaves only the switch, and the one after it ends the
    // loop. Leading zeros are taken here, so "%010d" is the zero flag and a width of 10.
    for (;; ++f) {
        switch (*f) {
        case '-': fs->left = true; continue;
        case '+': fs->plus = true; continue;
        case ' ': fs->space = true; continue;
        case '#': fs->alt = true; continue;
        case '0': fs->zero = true; continue;
        case '\'': fs->group = true; continue;
        default: break;
        }
        break;
    }
    bool given = false;
    int64_t width = 0;
    if (!ReadCount(f, args, &given, &width))
        PutMarker(out, '*');
    // A negative '*' width asks for left justification: -6 with the value 42 gives "42" and four
    // spaces. ReadCount has clamped the value, so negating it cannot overflow.
    if (width < 0) {
        fs->left = true;
        width = -width;
    }
    fs->width = static_cast<size_t>(width);
    if (*f == '.') {
        ++f;
        // A '.' without digits leaves the value at 0, which is a precision of zero and not an
        // absent one. A negative '*' precision, or one without an integer argument, leaves it at
        // -1, none given.
        given = false;
        int64_t precision = 0;
        if (!ReadCount(f, args, &given, &precision))
            PutMarker(out, '*');
        else
            fs->precision = precision < 0 ? -1 : static_cast<int>(precision);
    }
    return f;
}

// ---- Standard dialect ----

template <class C>
FMT_INLINE const C* ParseStandardLength(const C* f, FmtSpec* fs) {
    // Looks ahead one character at a time and only after the previous one matched, so it cannot
    // run beyond the terminator. Text without a length modifier is returned unmoved.
    switch (*f) {
    case 'h':
        fs->narrows = true;
        fs->narrowText = true;
        if (f[1] == 'h') {
            fs->bytes = 1;
            return f + 2;
        }
        fs->bytes = 2;
        return f + 1;
    case 'l':
        if (f[1] == 'l') {
            fs->bytes = 8;
            return f + 2;
        }
        fs->bytes = 4;  // long is 32-bit in the program's printf meanings
        fs->wideText = true;
        return f + 1;
    case 'w':
        fs->wideText = true;
        return f + 1;
    case 'L':
    case 'q':
    case 'j':
    case 'z':
    case 't':
        // Stands for 8 bytes in all five cases, without cutting: IntegerBits reads an int under
        // "%zd" with its sign already extended.
        fs->bytes = 8;
        return f + 1;
    case 'I':
        if (f[1] == '6' && f[2] == '4') {
            fs->bytes = 8;
            return f + 3;
        }
        if (f[1] == '3' && f[2] == '2') {
            fs->bytes = 4;
            return f + 3;
        }
        // A plain 'I' means the size of a pointer; "I64" and "I32" have been recognised above.
        fs->bytes = sizeof(void*);
        return f + 1;
    default:
        return f;
    }
}

template <class C>
FMT_INLINE void StandardInteger(CFmtOut<C>& out, const FmtSpec& fs, uint64_t magnitude, bool negative, bool isSigned,
                     unsigned base, bool upper) {
    char digits[24];
    const unsigned n = ToDigits(magnitude, base, upper, digits);
    // The default precision of 1 is what prints "0" for zero, since ToDigits returns no digits for
    // it. An explicit ".0" prints zero as nothing. For 42, "%.5d" needs 3 zeros: "00042".
    const size_t precision = fs.precision < 0 ? 1 : static_cast<size_t>(fs.precision);
    size_t zeros = precision > n ? precision - n : 0;
    if (fs.alt && base == 8 && zeros == 0)
        zeros = 1;  // '#' makes the first octal digit a zero
    char prefix[3];
    size_t prefixLen = 0;
    // The sign flags count only for signed conversions, so "%+u" prints no plus. '+' wins over a
    // space.
    if (isSigned && (negative || fs.plus || fs.space))
        prefix[prefixLen++] = negative ? '-' : (fs.plus ? '+' : ' ');
    // Zero gets no "0x", even with '#'.
    if (fs.alt && base == 16 && magnitude) {
        prefix[prefixLen++] = '0';
        prefix[prefixLen++] = upper ? 'X' : 'x';
    }
    // A given precision cancels zero padding: "%08.3d" with 5 prints five spaces and "005".
    EmitField(out, fs, fs.zero && fs.precision < 0, prefix, prefixLen, [&](auto& s) {
        s.Fill('0', zeros);
        s.Ascii(digits, n);
    });
}

// One character of either width. A narrow character goes out as the byte it
// is; a wide one above ASCII becomes UTF-8 in narrow output.
template <class C>
void PutCharCode(auto& s, unsigned code, bool isByte) {
    if constexpr (sizeof(C) == 1) {
        // The origin decides: a narrow 0xE9 stays one byte in narrow output, while a wide 0xE9
        // becomes the two bytes C3 A9.
        if (code < 0x80 || isByte) {
            s.Put(static_cast<char>(code));
        } else {
            char bytes[3];
            const unsigned n = StrUtf8EncodeUnit(static_cast<char16_t>(code), bytes);
            for (unsigned i = 0; i < n; ++i)
                s.Put(bytes[i]);
        }
    } else {
        s.Put(static_cast<char16_t>(code));
    }
}

// A captured character keeps its own width whatever the directive says. wideDeclared matters only
// for a plain integer, which is cut to 16 or 8 bits: 0x20AC declared narrow becomes the byte 0xAC.
template <class C>
void StandardChar(CFmtOut<C>& out, const FmtSpec& fs, char conv, bool wideDeclared, const FmtArg* a) {
    unsigned code;
    bool isByte;
    FmtInteger v;
    if (a && a->kind == FmtKind::Char) {
        code = static_cast<unsigned>(a->i) & 0xff;
        isByte = true;
    } else if (a && a->kind == FmtKind::WideChar) {
        code = static_cast<unsigned>(a->u) & 0xffff;
        isByte = false;
    } else if (GetInteger(a, &v)) {
        code = static_cast<unsigned>(v.bits) & (wideDeclared ? 0xffff : 0xff);
        isByte = !wideDeclared;
    } else {
        PutMarker(out, conv);
        return;
    }
    // The '0' flag has no effect on characters; they are padded with spaces.
    EmitField(out, fs, false, "", 0, [&](auto& s) { PutCharCode<C>(s, code, isByte); });
}

// Text of either width into output of either width. The precision bounds the
// units written (never part of a UTF-8 sequence) and how far the source is read.
template <class C>
FMT_INLINE void PutNarrowText(auto& s, const char* text, size_t limit) {
    if constexpr (sizeof(C) == 1) {
        size_t n = 0;
        // The limit is tested before the unit is read, so an array without a terminator can be
        // printed when the precision stays within it.
        while (n < limit && text[n])
            ++n;
        s.Same(text, n);
    } else {
        const char* p = text;
        size_t bytesLeft = static_cast<size_t>(-1);
        // The limit counts units written, not bytes read; skipped input does not use it up.
        for (size_t written = 0; written < limit;) {
            const int unit = StrUtf8DecodeStep(&p, &bytesLeft);
            if (unit == STR_UTF8_END)
                break;
            if (unit != STR_UTF8_SKIP) {
                s.Put(static_cast<char16_t>(unit));
                ++written;
            }
        }
    }
}

template <class C>
void PutWideText(auto& s, const char16_t* text, size_t limit) {
    if constexpr (sizeof(C) == 2) {
        size_t n = 0;
        while (n < limit && text[n])
            ++n;
        s.Same(text, n);
    } else {
        size_t written = 0;
        for (const char16_t* p = text; *p; ++p) {
            char bytes[3];
            const unsigned n = StrUtf8EncodeUnit(*p, bytes);
            // In narrow output the precision counts bytes but a sequence is never cut: with a
            // limit of 4, "é€" writes the 2 bytes of é and stops, because € needs 3 and only 2 are
            // left.
            if (n > limit - written)
                break;
            // The bytes can lie above ASCII; that is fine here because this branch has narrow
            // output, where Ascii copies them unchanged.
            s.Ascii(bytes, n);
            written += n;
        }
    }
}

// The captured kind, not the directive, says whether the text is narrow or wide, so %s, %S and
// their length modifiers all print either kind correctly.
template <class C>
FMT_INLINE void StandardString(CFmtOut<C>& out, const FmtSpec& fs, char conv, const FmtArg* a) {
    const size_t limit = fs.precision < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(fs.precision);
    if (a && a->kind == FmtKind::NarrowStr) {
        // The replacement for a null pointer is ordinary text to the code below, so "%.3s" prints
        // "(nu".
        const char* text = a->s ? a->s : "(null)";
        EmitField(out, fs, false, "", 0, [&](auto& s) { PutNarrowText<C>(s, text, limit); });
    } else if (a && a->kind == FmtKind::WideStr) {
        const char16_t* text = a->ws ? a->ws : u"(null)";
        EmitField(out, fs, false, "", 0, [&](auto& s) { PutWideText<C>(s, text, limit); });
    } else {
        PutMarker(out, conv);
    }
}

// The sign and the two radix characters form the prefix, so zero padding falls between them and
// the digits. Special texts are padded with spaces only.
template <class C>
void EmitFloat(CFmtOut<C>& out, const FmtSpec& fs, const FmtFloatText& text, char sign, bool zeroPad) {
    char prefix[3];
    size_t prefixLen = 0;
    if (sign)
        prefix[prefixLen++] = sign;
    if (text.radix) {
        prefix[prefixLen++] = text.radix[0];
        prefix[prefixLen++] = text.radix[1];
    }
    EmitField(out, fs, zeroPad && !text.special, prefix, prefixLen, [&](auto& s) {
        // A piece without text stands for a run of count zeros, so long runs need no space in the
        // scratch buffer.
        for (unsigned i = 0; i < text.pieceCount; ++i) {
            if (text.pieces[i].text)
                s.Ascii(text.pieces[i].text, text.pieces[i].count);
            else
                s.Fill('0', text.pieces[i].count);
        }
    });
}

template <class C>
void StandardFloat(CFmtOut<C>& out, const FmtSpec& fs, char conv, const FmtArg* a) {
    // Only captured floats are accepted: an integer under %f prints the marker and is not
    // converted.
    if (!a || a->kind != FmtKind::Float) {
        PutMarker(out, conv);
        return;
    }
    // The pieces in text may point into this buffer, so both must live until EmitFloat has written
    // the field.
    char scratch[FMT_FLOAT_SCRATCH];
    FmtFloatText text;
    FmtFloatStandard(a->d, conv, fs.precision, fs.alt, scratch, &text);
    const char sign = text.negative ? '-' : (fs.plus ? '+' : (fs.space ? ' ' : 0));
    EmitFloat(out, fs, text, sign, fs.zero);
}

// Consumes the argument, if the conversion has one, and writes the field. directive and
// directiveEnd delimit the source text of the whole directive, for the case where it is unknown
// and has to be repeated.
template <class C>
void StandardConversion(CFmtOut<C>& out, FmtSpec& fs, C convUnit, CFmtArgCursor& args, const C* directive,
                        const C* directiveEnd) {
    const char conv = ConvChar(convUnit);
    constexpr bool WIDE_FORMAT = sizeof(C) == 2;
    switch (conv) {
    // Takes no argument and ignores flags and width.
    case '%':
        out.Put(static_cast<C>('%'));
        return;
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        FmtInteger v;
        if (!GetInteger(args.Next(), &v)) {
            PutMarker(out, conv);
            return;
        }
        const bool isSigned = conv == 'd' || conv == 'i';
        bool negative;
        const uint64_t magnitude = IntegerBits(fs, v, isSigned, &negative);
        // %u, %d and %i share base 10; they differ only in isSigned, which decides how IntegerBits
        // reads the top bit.
        const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X' ? 16 : 10);
        StandardInteger(out, fs, magnitude, negative, isSigned, base, conv == 'X');
        return;
    }
    case 'p': {
        uint64_t bits;
        if (!GetAddress(args.Next(), &bits)) {
            PutMarker(out, conv);
            return;
        }
        // Every digit of the address, upper case, like the platform this
        // program's texts were written for.
        if (fs.precision < 0)
            fs.precision = 2 * sizeof(void*);
        // With 8-byte pointers the address 0x1234 prints as 0000000000001234. As the precision is
        // set, the '0' flag has no effect, and "0X" appears only with '#'.
        StandardInteger(out, fs, bits, false, false, 16, true);
        return;
    }
    case 'c':
    case 'C': {
        // %c means the format's own width and %C the other one: in a narrow format %C is wide, in
        // a wide format it is narrow. The modifiers below override this.
        bool wide = (conv == 'C') != WIDE_FORMAT;
        if (fs.wideText)
            wide = true;
        if (fs.narrowText)
            wide = false;
        StandardChar(out, fs, conv, wide, args.Next());
        return;
    }
    case 's':
    case 'S':
        StandardString(out, fs, conv, args.Next());
        return;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        StandardFloat(out, fs, conv, args.Next());
        return;
    case 'n':
        // Storing through an argument is not part of this formatter.
        args.Next();
        PutMarker(out, conv);
        return;
    default:
        // An unknown directive stands as written.
        out.Same(directive, static_cast<size_t>(directiveEnd - directive));
        return;
    }
}

// ---- Support library dialect ----

template <class C>
const C* ParseSupportLength(const C* f, FmtSpec* fs) {
    // Each 'h' is a step down and each 'l' a step up from the default size; 'j', 'z' and 't' set
    // the step outright and discard what came before.
    int step = 0;
    for (;; ++f) {
        switch (*f) {
        case 'h': --step; continue;
        case 'l': ++step; continue;
        case 'L':
        case 'q': step += 2; continue;
        case 'j': step = 2; continue;
        case 'z':
        case 't': step = 0; continue;
        default: break;
        }
        break;
    }
    step = step < -2 ? -2 : (step > 2 ? 2 : step);
    static constexpr unsigned STEP_BYTES[5] = {1, 2, 4, 4, 8};
    // "hh" is step -2 and gives 1 byte, "h" 2, no modifier and "l" 4, "ll" 8. Only negative steps
    // cut the value, so a 64-bit argument under "%zu" still prints in full although its step names
    // 4 bytes.
    fs->bytes = STEP_BYTES[step + 2];
    fs->narrows = step < 0;
    fs->wideText = step > 0;
    return f;
}

template <class C>
void SupportInteger(CFmtOut<C>& out, const FmtSpec& fs, uint64_t magnitude, bool negative, unsigned base,
                    bool upper) {
    char digits[24];
    const size_t n = ToDigits(magnitude, base, upper, digits);
    size_t precision = fs.precision < 0 ? 0 : static_cast<size_t>(fs.precision);
    // Room for one digit more than the number has, so '#' puts a zero in front of octal: 8 has the
    // digits "10" and prints "010".
    if (fs.alt && base == 8 && precision < n + 1)
        precision = n + 1;
    // At least one digit is written, so zero prints "0" even with a precision of 0, unlike in the
    // standard dialect.
    const size_t written = n >= precision ? (n ? n : 1) : precision;
    const size_t zeros = written - n;
    const size_t groupSize = fs.group ? (base == 16 ? 4 : 3) : 0;

    char prefix[3];
    size_t prefixLen = 0;
    // Applies to unsigned conversions as well: "%+u" with 5 prints "+5".
    if (negative || fs.plus || fs.space)
        prefix[prefixLen++] = negative ? '-' : (fs.plus ? '+' : ' ');
    // Here '#' gives the prefix to zero too: "%#x" with 0 prints "0x0".
    if (fs.alt && base == 16) {
        prefix[prefixLen++] = '0';
        prefix[prefixLen++] = upper ? 'X' : 'x';
    }
    // The '0' flag holds even with a precision: "%08.3d" with 5 prints "00000005".
    EmitField(out, fs, fs.zero, prefix, prefixLen, [&](auto& s) {
        if (!groupSize) {
            s.Fill('0', zeros);
            s.Ascii(digits, n);
            return;
        }
        // Written character by character only while there is room; a huge
        // precision is then counted, not walked.
        const size_t total = written + (written - 1) / groupSize;
        size_t emitted = 0;
        for (size_t i = 0; i < written && !s.Full(); ++i) {
            s.Ascii(i < zeros ? "0" : digits + (i - zeros), 1);
            ++emitted;
            // Digits still to come. For 1234567, 6 remain after the first, a multiple of 3, so the
            // first '_' goes there; the test on zero prevents one at the very end.
            const size_t after = written - 1 - i;
            if (after && after % groupSize == 0) {
                s.Ascii("_", 1);
                ++emitted;
            }
        }
        // Makes the length complete whether the loop ran to its end, stopped at a full buffer or,
        // in the measuring pass, never started. Separators are counted in emitted as well, so
        // nothing is counted twice.
        s.Skip(total - emitted);
    });
}

// A zero-terminated string, or a counted one (%S), of either width; wide text
// is written narrowed, unit by unit. A counted string also ends at a zero.
template <class C>
void SupportText(CFmtOut<C>& out, const FmtSpec& fs, const FmtArg* a, size_t count, char conv) {
    if (!a || (a->kind != FmtKind::NarrowStr && a->kind != FmtKind::WideStr)) {
        PutMarker(out, conv);
        return;
    }
    size_t limit = fs.precision < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(fs.precision);
    const char* narrow = a->kind == FmtKind::NarrowStr ? a->s : nullptr;
    const char16_t* wide = a->kind == FmtKind::WideStr ? a->ws : nullptr;
    // A null text is replaced by "(null)", to which the count does not apply; only the precision
    // can shorten it. For real text the smaller of count and precision is the limit.
    if (!narrow && !wide)
        narrow = "(null)";
    else if (count < limit)
        limit = count;
    // Text is zero-padded too when the flag is given: "%05s" with "ab" prints "000ab".
    EmitField(out, fs, fs.zero, "", 0, [&](auto& s) {
        for (size_t i = 0; i < limit; ++i) {
            // Going through unsigned char keeps bytes above 0x7F from being sign-extended. The
            // loop tests the limit first, so a counted text needs no terminator.
            const unsigned unit = narrow ? static_cast<unsigned char>(narrow[i]) : wide[i];
            if (!unit)
                break;
            // Only the low byte survives, in both output widths: 0x20AC is written as 0xAC.
            s.Put(static_cast<C>(unit & 0xff));
        }
    });
}

template <class C>
void SupportConversion(CFmtOut<C>& out, FmtSpec& fs, C convUnit, CFmtArgCursor& args) {
    const char conv = ConvChar(convUnit);
    switch (conv) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        FmtInteger v;
        if (!GetInteger(args.Next(), &v)) {
            PutMarker(out, conv);
            return;
        }
        bool negative;
        const uint64_t magnitude = IntegerBits(fs, v, conv == 'd' || conv == 'i', &negative);
        const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X' ? 16 : 10);
        SupportInteger(out, fs, magnitude, negative, base, conv == 'X');
        return;
    }
    case 'p':
    case 'P': {
        uint64_t bits;
        if (!GetAddress(args.Next(), &bits)) {
            PutMarker(out, conv);
            return;
        }
        // Replaces any precision in the format. Eight digits are the minimum and longer addresses
        // print in full: 0x1234 gives "0x00001234", and with %P the prefix and the digits are
        // upper case.
        fs.precision = 8;
        fs.alt = true;
        SupportInteger(out, fs, bits, false, 16, conv == 'P');
        return;
    }
    case 'c': {
        const FmtArg* a = args.Next();
        FmtInteger v;
        if (!GetInteger(a, &v)) {
            PutMarker(out, conv);
            return;
        }
        // Cut to the low byte even when the argument is a wide character.
        const C ch = static_cast<C>(v.bits & 0xff);
        EmitField(out, fs, fs.zero, "", 0, [&](auto& s) { s.Put(ch); });
        return;
    }
    case 's':
        SupportText(out, fs, args.Next(), static_cast<size_t>(-1), conv);
        return;
    case 'S': {
        FmtInteger count;
        if (!GetInteger(args.Next(), &count)) {
            // %S owns two arguments, the count and then the text. The text is consumed here as
            // well, so the next directive does not take it for its own.
            args.Next();
            PutMarker(out, conv);
            return;
        }
        const int64_t signedCount = static_cast<int64_t>(count.bits);
        // A negative count is treated as 0, which prints empty text; converted directly it would
        // become an enormous size.
        SupportText(out, fs, args.Next(), signedCount < 0 ? 0 : static_cast<size_t>(signedCount), conv);
        return;
    }
    case 'n': {
        const FmtArg* a = args.Next();
        // target is 0 unless the capture saw a pointer to a modifiable integer, and bytes is at
        // least 1, so other pointers never match. "%n" needs a 4-byte integer and "%hn" a 2-byte
        // one.
        if (!a || a->kind != FmtKind::Pointer || !a->p || a->target != fs.bytes) {
            PutMarker(out, conv);
            return;
        }
        // The capture marked this as a pointer to a modifiable integer of
        // exactly the size the length modifier names.
        void* target = const_cast<void*>(a->p);
        // Counts what was produced before this directive, including units that did not fit in the
        // buffer.
        const uint64_t produced = out.Length();
        switch (fs.bytes) {
        case 1: *static_cast<uint8_t*>(target) = static_cast<uint8_t>(produced); break;
        case 2: *static_cast<uint16_t*>(target) = static_cast<uint16_t>(produced); break;
        case 4: *static_cast<uint32_t*>(target) = static_cast<uint32_t>(produced); break;
        default: *static_cast<uint64_t*>(target) = produced; break;
        }
        return;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
        const FmtArg* a = args.Next();
        if (!a || a->kind != FmtKind::Float) {
            PutMarker(out, conv);
            return;
        }
        char scratch[FMT_FLOAT_SCRATCH];
        FmtFloatText text;
        FmtFloatSupport(a->d, conv, fs.precision, scratch, &text);
        // Special values go out as bare text; width and flags are not applied to them.
        if (text.special) {
            if (text.negative)
                out.Put(static_cast<C>('-'));
            for (unsigned i = 0; i < text.pieceCount; ++i)
                out.Ascii(text.pieces[i].text, text.pieces[i].count);
            return;
        }
        // Only a minus is passed on; the '+' and space flags do not affect floats in this dialect.
        EmitFloat(out, fs, text, text.negative ? '-' : 0, fs.zero);
        return;
    }
    default:
        // An unknown conversion prints its own character and takes no argument, which is also how
        // "%%" yields '%'. The original unit is written rather than conv, so characters outside
        // ASCII survive.
        out.Put(convUnit);
        return;
    }
}

// ---- The walk over the format ----

template <class C>
size_t FormatAll(C* dst, size_t dstChars, const C* format, FmtArgs argList, FmtDialect dialect) {
    CFmtOut<C> out(dst, dstChars);
    CFmtArgCursor args(argList);
    static constexpr C EMPTY[1] = {0};
    // A null format behaves like an empty one: the buffer is still terminated and the length is 0.
    const C* f = format ? format : EMPTY;
    for (;;) {
        const C* run = f;
        while (*f && *f != '%')
            ++f;
        // Literal text is copied as a whole run up to the next '%' or the end, not character by
        // character.
        out.Same(run, static_cast<size_t>(f - run));
        if (!*f)
            break;
        // Remembers where the '%' stands, so that an incomplete or unknown standard directive can
        // be repeated as written.
        const C* directive = f++;
        FmtSpec fs;
        f = ParseFieldSpec(f, &fs, args, out);
        if (dialect == FmtDialect::Standard) {
            f = ParseStandardLength(f, &fs);
            // The format ended inside a directive. The standard dialect writes the fragment, so
            // "50%" prints "50%"; the support dialect drops it and prints "50". Stopping here also
            // keeps f from moving beyond the terminator.
            if (!*f) {
                out.Same(directive, static_cast<size_t>(f - directive));
                break;
            }
            const C conv = *f++;
            StandardConversion(out, fs, conv, args, directive, f);
        } else {
            f = ParseSupportLength(f, &fs);
            if (!*f)
                break;
            SupportConversion(out, fs, *f++, args);
        }
    }
    out.Terminate();
    // The length of the full text without the terminator. A result of dstChars or more means that
    // the buffer was too small and the text was cut.
    return out.Length();
}

}  // namespace

size_t StrFormatDialectV(char* dst, size_t dstChars, const char* format, FmtArgs args, FmtDialect dialect) {
    return FormatAll(dst, dstChars, format, args, dialect);
}

size_t StrFormatDialectV(char16_t* dst, size_t dstChars, const char16_t* format, FmtArgs args,
                         FmtDialect dialect) {
    return FormatAll(dst, dstChars, format, args, dialect);
}
