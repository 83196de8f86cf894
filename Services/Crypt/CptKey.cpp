#include "Services/Crypt/CptKey.h"

const uint8_t* CryptDetail::PrepareOutput(TArray<uint8_t>* output, unsigned sourceBytes, const void* source,
                                          TArray<uint8_t>* aside) {
    ASSERT(output);
    ASSERT(source || !sourceBytes);
    const auto* src = static_cast<const uint8_t*>(source);
    const uint8_t* begin = output->Data();
    const bool inside = begin && src >= begin && src < begin + output->Alloc();
    if (inside && sourceBytes > output->Alloc()) {
        aside->Assign(src, sourceBytes);
        src = aside->Data();
    }
    // Within the held block the count changes without moving it, and the
    // ciphers write each byte at or before the one they read.
    output->SetCount(sourceBytes);
    return src;
}
