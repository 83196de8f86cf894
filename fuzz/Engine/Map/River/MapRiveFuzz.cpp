// Arbitrary map files whose river chunk may be of any version: the chunk is
// brought to the current version through the upgrade chain, imported into a
// river module, and every river is advanced so that its reaches build their
// meshes and materials. Seeds hold rivers with every kind of property and
// the oldest kept versions. Whatever the bytes, nothing may crash, assert or
// read out of bounds; a river that breaks the rules is left out.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/River/RiReach.h"
#include "Engine/Map/River/RiRiver.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"

namespace {

volatile float s_sink;

FuzzBytes Bytes(CMapWriter& writer) {
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

PackMapRiverProperty Number(uint32_t type, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return {type, bits, nullptr};
}

void AddSeeds(CFuzzSeeds& seeds) {
    float points[4][3] = {{0, 0, 0}, {100, 0, 0}, {200, 60, 5}, {300, 60, 0}};
    PackMapRiverProperty river[] = {
        Number(RIVER_PROP_STEP_LENGTH, 40),  Number(RIVER_PROP_LENGTH_TILING, 256),
        {RIVER_PROP_MATERIAL_MODE, 2, nullptr}, {RIVER_PROP_TEXTURE_PATH, 0, u"a.tex"},
        {RIVER_PROP_TEXTURE_PATH, 0, u"b.tex"}, {RIVER_PROP_REACH_TEXTURE_SLOT, 2, nullptr},
        {RIVER_PROP_CONSTANT, 0x1234, nullptr}, Number(0, 1), Number(0, 2), Number(0, 3), Number(0, 4),
        {RIVER_PROP_COLOUR, 0x80FF8040, nullptr}, {RIVER_PROP_MATERIAL_FILE, 0, u"w.mat"},
        {RIVER_PROP_CONSTANT, 0x99, nullptr}, Number(0, 7),
    };
    PackMapRiverProperty reach[] = {Number(RIVER_PROP_WIDTH, 80), Number(RIVER_PROP_TILT, 10),
                                    Number(RIVER_PROP_DEPTH_FADE, 20), Number(RIVER_PROP_LENGTH_SCALE, 2),
                                    {RIVER_PROP_REACH_TEXTURE, 0, u"r.tex"}};
    MapRiverReach reaches[4] = {{5, reach}, {1, reach}, {0, nullptr}, {3, reach}};
    MapRiver rivers[2] = {{1, u"one", 15, river, 4, points, 4, reaches}, {2, u"two", 2, river, 3, points, 2, reaches}};
    {
        CMapWriter writer(1, 0);
        writer.WriteRivers(PackMapRivers{2, rivers});
        seeds.Add(Bytes(writer));
    }
    MapRiverReachV0 old[2] = {{30}, {50}};
    MapRiverV0 v0[1] = {{7, 4, points, 2, old}};
    MapRiverV1 v1[1] = {{8, u"old", 4, points, 2, old}};
    {
        CMapWriter writer(1, 0);
        const PackMapRiversV0<MapRiverV0> root = {1, v0};
        writer.WriteChunk(MAP_CHUNK_RIVE, 0, PACK_MAP_RIVERS_V0, &root);
        seeds.Add(Bytes(writer));
    }
    for (const unsigned version : {1u, 4u}) {
        CMapWriter writer(1, 0);
        const PackMapRiversV0<MapRiverV1> root = {1, v1};
        writer.WriteChunk(MAP_CHUNK_RIVE, version, PACK_MAP_RIVERS_V1, &root);
        seeds.Add(Bytes(writer));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(AddSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x400000, 1);
    if (!pack)
        return 0;
    Matrix43 placement;
    placement.SetIdentity();
    CMap* map = MapCreate(u"fuzz.map", placement, 1, 0);
    float sum = 0;
    {
        CRiverModule module(map);
        module.Import(pack, placement);
        module.Update(0.25f);
        module.Update(0.25f);
        const uint64_t id = 1;
        if (CRiver* river = module.FindRiverById(&id))
            for (unsigned i = 0; i < river->ReachCount(); ++i)
                sum += static_cast<float>(river->Reach(i)->PrimitiveCount()) + river->Reach(i)->BoundsMin().x;
        sum += static_cast<float>(module.RiverCount());
    }
    MapDestroy(map);
    pack->Release();
    s_sink = sum;
    return 0;
}
