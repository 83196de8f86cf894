#pragma once
// The pack file of a fuzz input, as the map loader would open it: only pack
// files of at most maxBytes, their chunks prepared for the map type. Null
// for anything else.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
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

// Runs a target's body over the pack twice, as the map lies and turned a
// quarter round (x becomes y), then releases the pack.
template <class Run>
void MapFuzzRunPlacements(IPackFile* pack, Run&& run) {
    Matrix43 placement;
    placement.SetIdentity();
    run(placement, pack);
    placement.m[0][0] = placement.m[1][1] = 0;
    placement.m[0][1] = -1;
    placement.m[1][0] = 1;
    run(placement, pack);
    pack->Release();
}

// The same over a fuzz input opened as a client map's pack (nothing for
// inputs that are not one).
template <class Run>
void MapFuzzRunPlacements(const uint8_t* data, size_t size, Run&& run) {
    if (IPackFile* pack = MapFuzzOpenPack(data, size, 0x100000, 1))
        MapFuzzRunPlacements(pack, run);
}
