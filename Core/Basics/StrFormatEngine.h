#pragma once
// The one formatting engine behind StrPrintf (both widths) and the support
// library's CoreVsnprintf. Internal to those two front ends: other code calls
// the functions of Str.h or CoreFormat.h.
//
// The engine allocates nothing, takes no lock and reads no locale, so the crash
// and assertion paths may call it. Every conversion is checked against the kind
// of argument that was captured (StrFormat.h); one that has no fitting argument
// writes the marker "<?X>" (X the conversion character) in place of its output
// and never reads the argument as another type.

#include "Core/Basics/StrFormat.h"

#include <cstddef>
#include <cstdint>

enum class FmtDialect : uint8_t {
    Standard,  // the program's printf meanings (StrPrintf)
    Support,   // the support library's own dialect (CoreVsnprintf)
};

// Formats into dst, a buffer of dstChars units including the terminator: writes
// what fits, terminates when dstChars > 0 and returns the units of the whole
// output (terminator not counted). dst may be null when dstChars is 0.
size_t StrFormatDialectV(char* dst, size_t dstChars, const char* format, FmtArgs args, FmtDialect dialect);
size_t StrFormatDialectV(char16_t* dst, size_t dstChars, const char16_t* format, FmtArgs args,
                         FmtDialect dialect);

// ---- Floating point text (StrFormatFloat.cpp) ----

// The text of one floating-point conversion without its sign and padding: up to
// six pieces, each either ASCII text or a run of '0'.
struct FmtFloatText {
    struct Piece {
        const char* text;  // null: `count` zeros
        size_t count;
    };
    bool negative = false;
    bool special = false;  // infinity or NaN: never zero-padded
    // "0x" or "0X" of hexadecimal text: it goes with the sign, before any zero padding.
    const char* radix = nullptr;
    unsigned pieceCount = 0;
    Piece pieces[6];

    void Text(const char* text, size_t count) {
        if (count) pieces[pieceCount++] = Piece{text, count};
    }
    void Zeros(size_t count) {
        if (count) pieces[pieceCount++] = Piece{nullptr, count};
    }
    size_t Length() const {
        size_t n = 0;
        for (unsigned i = 0; i < pieceCount; ++i)
            n += pieces[i].count;
        return n;
    }
};

// Scratch room the float conversions need; the pieces point into it.
constexpr size_t FMT_FLOAT_SCRATCH = 1600;

// Float precisions saturate here: far past every digit a double holds, and far
// enough below INT_MAX that the steps adding to a precision cannot wrap.
constexpr int FMT_FLOAT_PRECISION_MAX = 1 << 30;

// conv is one of e E f F g G a A; precision < 0 means none; alt is the '#' flag.
void FmtFloatStandard(double value, char conv, int precision, bool alt, char* scratch, FmtFloatText* out);

// conv is one of e E f g G; precision < 0 means none.
void FmtFloatSupport(double value, char conv, int precision, char* scratch, FmtFloatText* out);
