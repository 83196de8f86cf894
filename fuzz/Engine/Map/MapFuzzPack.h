#pragma once
// The pack file of a fuzz input, as the map loader would open it: only pack
// files of at most maxBytes, their chunks prepared for the map type. Null
// for anything else.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Format/MapFormat.h"
#include "Services/Packfile/Packfile.h"

inline IPackFile* MapFuzzOpenPack(const uint8_t* data, size_t size, size_t maxBytes, unsigned mapType) {
    if (size > maxBytes || !PackFileGetType(static_cast<uint32_t>(size), data))
        return nullptr;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (pack)
        MapPrepareChunks(pack, mapType, u"fuzz.map");
    return pack;
}
