// Arbitrary map files through the props' tag reader: the 'ptag' chunk as
// the prop module reads it when the map loads. Every key it keeps lies
// inside the GUIDs and ids it kept, in the chunk's order, and within the
// limits; damaged keys are dropped, never asserted on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Prop/PropContext.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Prop/PropTestChunk.h"

namespace {

volatile uint64_t s_sink;

FuzzBytes WriteTags(std::vector<PackMapPropTagKeyV0> keys) {
    CMapWriter writer(1, 0);
    proptestchunk::WriteParams(&writer);
    writer.WritePropTags({static_cast<uint32_t>(keys.size()), keys.data()});
    return proptestchunk::Bytes(&writer);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        static PackMapPropTagGuidV0 gate = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
        static PackMapPropTagGuidV0 wheel = {{0xA0}};
        static uint64_t gateIds[] = {0x7459, 0x745A, 0x745B}, wheelIds[] = {0x7100};
        seeds.Add(WriteTags({{1, 1, &gate, 3, gateIds}, {2, 1, &wheel, 1, wheelIds}}));
        seeds.Add(WriteTags({{3, 0, nullptr, 1, wheelIds}, {4, 1, &gate, 0, nullptr}}));
        seeds.Add(WriteTags({}));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x100000, 1);
    if (!pack)
        return 0;
    Matrix43 placement;
    placement.SetIdentity();
    CMap map(u"fuzz", placement, 1, 0);
    MapPropContext context(&map);
    uint64_t sum = 0;
    if (context.ImportTags(pack)) {
        if (context.GetTagKeyCount() > MAP_PTAG_KEYS_MAX)
            __builtin_trap();
        uint32_t guids = 0, ids = 0;
        for (unsigned k = 0; k < context.GetTagKeyCount(); ++k) {
            const MapPropContext::TagKey& key = context.GetTagKey(k);
            if (key.firstGuid != guids || key.firstId != ids || key.guidCount > MAP_PTAG_LIST_MAX ||
                key.idCount > MAP_PTAG_LIST_MAX)
                __builtin_trap();  // a key outside what was kept
            for (uint32_t g = 0; g < key.guidCount; ++g)
                sum += context.GetTagGuid(key.firstGuid + g).data1;
            for (uint32_t i = 0; i < key.idCount; ++i)
                sum += context.GetTaggedPropId(key.firstId + i);
            guids += key.guidCount;
            ids += key.idCount;
        }
    } else if (context.GetTagKeyCount()) {
        __builtin_trap();  // no chunk, yet keys
    }
    pack->Release();
    s_sink = sum;
    return 0;
}
