#pragma once
// Typed argument lists for the program's one printf-style formatter.
//
// Every formatting entry point (StrPrintf, LogPrintf, ErrorAssertFailedFormat,
// TString::AppendPrintf, ...) is a variadic template that captures its arguments
// with their real types into a TFmtPack and hands a FmtArgs view of it to one
// non-template formatter (StrPrintfV in Str.h). The formatter checks each
// conversion against the captured kind, so a wrong argument can never make it
// read the wrong type or past the list. Capturing allocates nothing.

#include <cstddef>
#include <cstdint>
#include <type_traits>

enum class FmtKind : uint8_t {
    Signed,     // any signed integer, enum or bool; m_size says its width
    Unsigned,   // any unsigned integer; m_size says its width
    Float,      // float or double, widened to double
    Char,       // a narrow character
    WideChar,   // a char16_t
    Pointer,    // any other pointer, nullptr
    NarrowStr,  // const char*
    WideStr,    // const char16_t*
};

struct FmtArg {
    FmtKind kind;
    uint8_t size;    // bytes of the original integer type
    uint8_t target;  // pointer to a modifiable integer: that integer's bytes (where a
                     // count may be stored), else 0
    union {
        int64_t i;
        uint64_t u;
        double d;
        const void* p;
        const char* s;
        const char16_t* ws;
    };
};

// A view of a captured argument list.
struct FmtArgs {
    const FmtArg* args = nullptr;
    unsigned count = 0;
};

namespace FmtDetail {

template <class T>
[[gnu::always_inline]] inline FmtArg Make(const T& v) {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    FmtArg a{};
    if constexpr (std::is_same_v<U, bool>) {
        a.kind = FmtKind::Signed;
        a.size = sizeof(int);
        a.i = v ? 1 : 0;
    } else if constexpr (std::is_same_v<U, char>) {
        a.kind = FmtKind::Char;
        a.size = 1;
        a.i = static_cast<unsigned char>(v);
    } else if constexpr (std::is_same_v<U, char16_t>) {
        a.kind = FmtKind::WideChar;
        a.size = 2;
        a.u = v;
    } else if constexpr (std::is_enum_v<U>) {
        using E = std::underlying_type_t<U>;
        if constexpr (std::is_signed_v<E>) {
            a.kind = FmtKind::Signed;
            a.i = static_cast<int64_t>(v);
        } else {
            a.kind = FmtKind::Unsigned;
            a.u = static_cast<uint64_t>(v);
        }
        a.size = sizeof(E);
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        a.kind = FmtKind::Signed;
        a.size = sizeof(U);
        a.i = v;
    } else if constexpr (std::is_integral_v<U>) {
        a.kind = FmtKind::Unsigned;
        a.size = sizeof(U);
        a.u = v;
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = FmtKind::Float;
        a.size = sizeof(U);
        a.d = static_cast<double>(v);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        a.kind = FmtKind::Pointer;
        a.size = sizeof(void*);
        a.p = nullptr;
    } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
        a.kind = FmtKind::NarrowStr;
        a.s = v;
    } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char16_t>) {
        a.kind = FmtKind::WideStr;
        a.ws = v;
    } else if constexpr (std::is_pointer_v<U> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<U>>, char>) {
        a.kind = FmtKind::NarrowStr;
        a.s = v;
    } else if constexpr (std::is_pointer_v<U> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<U>>, char16_t>) {
        a.kind = FmtKind::WideStr;
        a.ws = v;
    } else if constexpr (std::is_pointer_v<U> || std::is_array_v<U>) {
        using P = std::remove_pointer_t<std::decay_t<U>>;
        a.kind = FmtKind::Pointer;
        a.size = sizeof(void*);
        if constexpr (std::is_integral_v<P> && !std::is_const_v<P> && !std::is_volatile_v<P> &&
                      !std::is_same_v<P, bool>)
            a.target = sizeof(P);
        a.p = static_cast<const void*>(v);
    } else {
        static_assert(sizeof(U) == 0, "this type cannot be formatted; pass a number, character, string or pointer");
    }
    return a;
}

}  // namespace FmtDetail

// The captured arguments of one call; lives on the caller's stack.
template <class... A>
class TFmtPack {
public:
    [[gnu::always_inline]] explicit TFmtPack(const A&... args) : m_args{FmtDetail::Make(args)...} {}
    [[gnu::always_inline]] operator FmtArgs() const { return FmtArgs{m_args, sizeof...(A)}; }

private:
    FmtArg m_args[sizeof...(A)];
};

template <>
class TFmtPack<> {
public:
    TFmtPack() = default;
    operator FmtArgs() const { return FmtArgs{}; }
};
