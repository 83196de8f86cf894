// The string module's printf entry points over the formatting engine.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrFormatEngine.h"

#include <climits>

namespace {

template <class C>
int PrintfBounded(C* dst, unsigned dstChars, const C* format, FmtArgs args) {
    if (!dstChars)
        return 0;
    size_t length = StrFormatDialectV(dst, dstChars, format, args, FmtDialect::Standard);
    if (length >= dstChars)
        length = dstChars - 1;
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

}  // namespace

int StrPrintfV(char* dst, unsigned dstChars, const char* format, FmtArgs args) {
    return PrintfBounded(dst, dstChars, format, args);
}

int StrPrintfV(char16_t* dst, unsigned dstChars, const char16_t* format, FmtArgs args) {
    return PrintfBounded(dst, dstChars, format, args);
}

size_t StrFormatV(char* dst, size_t dstChars, const char* format, FmtArgs args) {
    return StrFormatDialectV(dst, dstChars, format, args, FmtDialect::Standard);
}

size_t StrFormatV(char16_t* dst, size_t dstChars, const char16_t* format, FmtArgs args) {
    return StrFormatDialectV(dst, dstChars, format, args, FmtDialect::Standard);
}

bool FmtArgsPointInto(FmtArgs args, const void* begin, size_t bytes) {
    if (!begin)
        return false;
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin);
    for (unsigned i = 0; i < args.count; ++i) {
        const FmtArg& a = args.args[i];
        if (a.kind != FmtKind::NarrowStr && a.kind != FmtKind::WideStr && a.kind != FmtKind::Pointer)
            continue;
        const uintptr_t p = reinterpret_cast<uintptr_t>(a.p);
        if (p >= first && p - first < bytes)
            return true;
    }
    return false;
}
