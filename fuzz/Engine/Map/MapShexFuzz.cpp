// Arbitrary map files through the shadow module's 'shex' route: the chunk
// at any version names the side file, which the module loads (the seeds
// name a side file the target writes at start-up, or one that is missing),
// then the frames, the save and the strip of the other shadow targets.

#include <cstddef>
#include <cstdint>

#include "fuzz/Engine/Map/MapShadowFuzz.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Seeds name this file; the target writes it once it starts.
const char* SIDE_FILE = "/tmp/vl-shadow-fuzz-side.tmap2Shadow";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::u16string side = mapshadowfuzz::Wide(SIDE_FILE);
    const std::u16string missing = mapshadowfuzz::Wide("/tmp/vl-shadow-fuzz-missing.tmap2Shadow");
    FuzzSeedsIfAsked([&](CFuzzSeeds& seeds) {
        for (unsigned version = 0; version <= MAP_SHEX_VERSION; ++version) {
            const PackMapShadowExt ext = {side.c_str(), {256, 192}};
            seeds.Add(mapshadowfuzz::MapWith(MAP_CHUNK_SHEX, version, PACK_MAP_SHADOW_EXT, &ext));
        }
        const PackMapShadowExt gone = {missing.c_str(), {64, 64}};
        seeds.Add(mapshadowfuzz::MapWith(MAP_CHUNK_SHEX, MAP_SHEX_VERSION, PACK_MAP_SHADOW_EXT, &gone));
    });
    shadowtest::ShadowFixture fixture(4, 3, 2, 6144.0f);
    TArray<uint8_t> bytes;
    MapShadowWriteFile(fixture.shadow, &bytes);
    mapshadowfuzz::WriteBytes(SIDE_FILE, bytes);
    mapshadowfuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return mapshadowfuzz::RunMapInput(data, size);
}
