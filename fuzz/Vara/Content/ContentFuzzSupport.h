#pragma once
// What the fuzz targets of content readers share: the arena started, a
// content pack's bytes as a seed, and an input loaded as one pack (as the
// content server's packs are) whose records of a type go to the reader.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Common/Platform.h"
#include "Vara/Content/CnInt.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentWrite.h"
#include "fuzz/FuzzSeeds.h"

// After the platform's start-up.
inline void ContentFuzzStartup() {
    PlatformInit();
    if (!ContentArenaStartup())
        __builtin_trap();
}

inline FuzzBytes ContentFuzzPackBytes(const CContentPackBuilder& pack) {
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        __builtin_trap();
    return FuzzBytes(bytes.begin(), bytes.end());
}

// Loads the bytes as a pack (at most 256 KiB of them), hands each record of
// the type to `read`, and empties the arena again.
template <class F>
void ContentFuzzEachRecord(const uint8_t* data, size_t size, uint32_t type, F&& read) {
    if (size > 0x40000)
        return;
    const uint8_t* images[1] = {data};
    const uint32_t sizes[1] = {static_cast<uint32_t>(size)};
    CnContentSet* set = CnSetCreate(nullptr);
    if (CnSetLoadImages(set, 1, images, sizes, 0, nullptr))
        for (const void* record : set->lists[type])
            read(record);
    CnSetDestroy(set);
    ContentArenaReset();
}
