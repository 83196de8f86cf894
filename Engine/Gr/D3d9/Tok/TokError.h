#pragma once
// The token library's failure path: a failed check on the stream fills the
// caller's D3d9TokError, logs the named reason through the data-check helper
// and makes the function return failValue.

#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"

void D3d9TokSetErrorV(D3d9TokError* error, uint32_t offset, const char* format, FmtArgs args);

template <class... A>
inline void D3d9TokSetError(D3d9TokError* error, uint32_t offset, const char* format, const A&... args) {
    D3d9TokSetErrorV(error, offset, format, TFmtPack<A...>(args...));
}

#define TOK_CHECK(cond, failValue, error, offset, ...)                      \
    do {                                                                    \
        if (!(cond)) [[unlikely]] {                                         \
            D3d9TokSetError((error), (offset), __VA_ARGS__);                \
            (void)DataCheckFailed(__FILE__, __LINE__, __VA_ARGS__);         \
            return failValue;                                               \
        }                                                                   \
    } while (0)
