/*
 * Hands the caller the compiled-in font through five required output pointers; the data pointer
 * refers to the built-in array itself, not a copy.
 */
#include "Engine/Gr/Fnt/FntBuiltin.h"

#include "Engine/Gr/Fnt/FntBuiltinData.h"

void FntGetBuiltinFont(uint32_t* first, const uint8_t** data, uint32_t* size, uint32_t* metric0,
                       uint32_t* metric1) {
    *first = FNT_BUILTIN_FIRST;
    *data = FNT_BUILTIN_DATA;
    *size = sizeof(FNT_BUILTIN_DATA);
    *metric0 = FNT_BUILTIN_METRICS[0];
    *metric1 = FNT_BUILTIN_METRICS[1];
}
