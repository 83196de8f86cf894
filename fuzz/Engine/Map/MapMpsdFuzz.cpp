// Arbitrary shadow side files ('mpsd' packs holding a 'shad' with its tile
// payloads, at any version): written into the target's own folder, named
// by a map's 'shex', loaded through it as the module does, then driven,
// saved and stripped like the other shadow targets.

#include <cstddef>
#include <cstdint>

#include "fuzz/Engine/Map/MapShadowFuzz.h"
#include "fuzz/FuzzSeeds.h"

namespace {

std::vector<uint8_t> SideFile(uint32_t type, unsigned version, const PackFieldDef* schema, const void* data) {
    IPackFile* pack = PackFileCreateEmpty(type);
    if (data)
        pack->WriteChunk(MAP_CHUNK_SHAD, version, schema, data);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned mode = 0; mode < 3; ++mode) {
            shadowtest::ShadowFixture fixture(2, 2, mode, 6144.0f);
            seeds.Add(SideFile(MAP_SHADOW_FILE_TYPE, MAP_SHAD_VERSION, PACK_MAP_SHADOW, &fixture.shadow));
        }
        shadowtest::ShadowFixture old(2, 2, 2);
        const PackMapShadowV0 record = mapshadowfuzz::OldRecord(old.shadow);
        seeds.Add(SideFile(MAP_SHADOW_FILE_TYPE, 0, PACK_MAP_SHADOW_V0, &record));
        seeds.Add(SideFile(MAP_SHADOW_FILE_TYPE, 0, nullptr, nullptr));
    });
    mapshadowfuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000)
        return 0;
    const std::string path = mapshadowfuzz::Folder() + "/input.tmap2Shadow";
    TArray<uint8_t> bytes;
    bytes.SetCount(static_cast<unsigned>(size));
    if (size)
        std::memcpy(bytes.begin(), data, size);
    mapshadowfuzz::WriteBytes(path, bytes);
    const std::u16string name = mapshadowfuzz::Wide(path);
    const PackMapShadowExt ext = {name.c_str(), {256, 192}};
    const std::vector<uint8_t> map = mapshadowfuzz::MapWith(MAP_CHUNK_SHEX, MAP_SHEX_VERSION, PACK_MAP_SHADOW_EXT, &ext);
    IPackFile* pack = MapFuzzOpenPack(map.data(), map.size(), 0x100000, 1);
    if (!pack)
        return 0;
    mapshadowfuzz::Run(pack);
    pack->Release();
    return 0;
}
