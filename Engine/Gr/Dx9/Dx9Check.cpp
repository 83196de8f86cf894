/*
 * Turns a failing Direct3D result into hex text and raises it as an assertion; a success returns
 * without effect.
 */
#include "Engine/Gr/Dx9/Dx9Check.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"

void Dx9CheckResult(D3d9Result result, const char* sourcePath, unsigned line) {
    if (!D3d9Failed(result))
        return;
    char text[64];
    StrPrintf(text, sizeof(text), "!FAILED(result), result = 0x%x", static_cast<uint32_t>(result));
    ErrorAssertFailed(text, sourcePath, line);
}
