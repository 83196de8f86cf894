// The content's map table from any bytes: a table the host takes names
// every map once, in ascending order, and (in the current version) writes
// back to the same bytes; any other adds no map at all. No input may reach an assertion.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Services/File3/FileId.h"
#include "Vara/View/Load/MapLoaderFileHost.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

FuzzBytes TableBytes(std::initializer_list<MapFileTableEntry> entries) {
    TArray<uint8_t> bytes;
    if (!MapFileTableWrite(entries.begin(), static_cast<unsigned>(entries.size()), &bytes))
        return {};
    return FuzzBytes(bytes.Data(), bytes.Data() + bytes.Count());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(TableBytes({}));
        seeds.Add(TableBytes({{10, 250381}}));
        seeds.Add(TableBytes({{1, 2}, {7, 0x51234}, {4000, 0xFE010000}}));
        seeds.Add(TableBytes({{10, 250381, 47160}, {12, 3, 0}}));
        // A table of the first version, whose records have no name.
        const uint8_t v1[] = {'V', 'M', 'F', 'T', 1, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 0x0D, 0xD2, 3, 0};
        seeds.Add(FuzzBytes(v1, v1 + sizeof v1));
    });
    TestPlatformStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    CMapLoaderFileHost host({});
    const unsigned added = host.AddMapsFromTable(data, static_cast<uint32_t>(size));
    if (added != host.MapCount())
        __builtin_trap();
    if (!added)
        return 0;
    uint32_t version = 0;
    std::memcpy(&version, data + 4, sizeof version);
    const uint32_t recordBytes = version == 1 ? 8 : 12;
    TArray<MapFileTableEntry> entries;
    for (uint32_t i = 0, last = 0; i < added; ++i) {
        const uint32_t offset = 12 + i * recordBytes;
        uint32_t mapId = 0;
        std::memcpy(&mapId, data + offset, sizeof mapId);
        const MapLoaderFileMap* map = host.FindMap(mapId);
        if (!map || (i && mapId <= last))
            __builtin_trap();
        last = mapId;
        if (version == 1 && map->nameText)
            __builtin_trap();
        entries.Add({mapId, FileConvertPathToId(map->fileName, nullptr), map->nameText});
    }
    if (version != MAP_FILE_TABLE_VERSION)
        return 0;
    TArray<uint8_t> again;
    if (!MapFileTableWrite(entries.Data(), entries.Count(), &again) || again.Count() != size ||
        std::memcmp(again.Data(), data, size) != 0)
        __builtin_trap();
    return 0;
}
