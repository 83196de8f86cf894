// Arbitrary bytes as the map-metadata pack: the entries are taken only when
// the chunk is whole and its map ids ascend.

#include <cstddef>
#include <cstdint>

#include "Vara/Content/CnInt.h"
#include "Vara/Content/ContentWrite.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

// Seeds a pack of three maps with rising ids, then opens each input as a pack file and, where the
// map reader accepts it, traps unless every id is greater than the one before.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const PackMapMetadataMap maps[] = {{5, 3}, {9, 7}, {700, 18}};
        TArray<uint8_t> bytes;
        ContentWriteMapMetadata(maps, 3, &bytes);
        seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    TArray<PackMapMetadataMap> maps;
    if (CnMapTypesRead(pack, &maps)) {
        // Starts at the second entry, so an empty or single-entry list passes; equal neighbours
        // such as 9 and 9 trap.
        for (unsigned i = 1; i < maps.Count(); ++i) {
            if (maps[i - 1].mapId >= maps[i].mapId)
                __builtin_trap();
        }
    }
    // Released whether or not the reader accepted the chunk.
    pack->Release();
    return 0;
}
