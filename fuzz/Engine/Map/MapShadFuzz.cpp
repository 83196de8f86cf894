// Arbitrary map files through the shadow module's 'shad' route: the chunk
// at any version, upgraded as the loader does, imported, driven along a
// path, saved, stripped into its side file and loaded again from there.
// Unusable shadows leave the map without one and damaged tiles read as
// depth 0, never an assertion.

#include <cstddef>
#include <cstdint>

#include "fuzz/Engine/Map/MapShadowFuzz.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned mode = 0; mode < 3; ++mode) {
            shadowtest::ShadowFixture fixture(3, 2, mode, 6144.0f);
            seeds.Add(mapshadowfuzz::MapWith(MAP_CHUNK_SHAD, MAP_SHAD_VERSION, PACK_MAP_SHADOW, &fixture.shadow));
        }
        shadowtest::ShadowFixture big(12, 10, 0, 6144.0f);
        seeds.Add(mapshadowfuzz::MapWith(MAP_CHUNK_SHAD, MAP_SHAD_VERSION, PACK_MAP_SHADOW, &big.shadow));
        shadowtest::ShadowFixture old(2, 2, 1);
        const PackMapShadowV0 record = mapshadowfuzz::OldRecord(old.shadow);
        seeds.Add(mapshadowfuzz::MapWith(MAP_CHUNK_SHAD, 0, PACK_MAP_SHADOW_V0, &record));
    });
    mapshadowfuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return mapshadowfuzz::RunMapInput(data, size);
}
