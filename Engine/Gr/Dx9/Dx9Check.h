#pragma once
// The report of a Direct3D call that must not fail: "!FAILED(result),
// result = 0x%x" (at most 64 characters) as a failed assertion at the
// caller's source place. Expected failures (lost devices, missing formats)
// are results for the caller, never this.

#include "Engine/Gr/D3d9/D3d9Types.h"

void Dx9CheckResult(D3d9Result result, const char* sourcePath, unsigned line);

#define DX9_CHECK_RESULT(result)                                   \
    do {                                                           \
        const D3d9Result check_ = (result);                        \
        if (D3d9Failed(check_))                                    \
            Dx9CheckResult(check_, __FILE__, __LINE__);            \
    } while (0)
