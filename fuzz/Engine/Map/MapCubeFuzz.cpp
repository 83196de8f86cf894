// Arbitrary map files through the cube-map module: the 'cube' chunk at any
// version, upgraded as the loader does, loaded as the map lies and turned a
// quarter round, then frames around the map with the script shapes set and
// cleared and a prepared view, and the strip. Every probe image is served
// from a small set picked by its name: good cubes of the result's size and
// larger, one of fewer levels, and images no probe can use (oblong, flat,
// not a power of two, cut short, garbage). Unusable probes are left out,
// never asserted on.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"

namespace {

volatile uint32_t s_sink;
std::vector<std::vector<uint8_t>> s_images;

uint32_t Texel(unsigned face, unsigned level, uint32_t i) { return 0xFF000000u | face << 16 | level << 8 | (i & 0xFF); }

void MakeImages() {
    if (!s_images.empty())
        return;
    s_images.push_back(cubetest::CubeDds(64, 4, Texel));
    s_images.push_back(cubetest::CubeDds(128, 8, Texel));
    s_images.push_back(cubetest::CubeDds(64, 2, Texel));
    s_images.push_back(cubetest::CubeDds(16, 4, Texel, 8));
    std::vector<uint8_t> flat = cubetest::CubeDds(16, 1, Texel);
    const uint32_t notCube = 0x1000;
    std::memcpy(&flat[112], &notCube, 4);
    s_images.push_back(flat);
    s_images.push_back(cubetest::CubeDds(12, 1, Texel));
    std::vector<uint8_t> cut = s_images[0];
    cut.resize(cut.size() / 2);
    s_images.push_back(cut);
    s_images.push_back(std::vector<uint8_t>(200, 0xA5));
}

// The image a name stands for: its characters' sum picks one; names
// starting with x are missing files.
void ServeImages(const CCubeMapManager& cubes, cubetest::CMemoryAssets* assets) {
    for (const CCubeMapInst* probe : cubes.Probes())
        for (unsigned type = 0; type < CUBE_MAP_SAMPLE_COUNT; ++type) {
            const char16_t* name = probe->FileName(type);
            if (!name || name[0] == u'x')
                continue;
            uint32_t sum = 0;
            for (const char16_t* c = name; *c; ++c)
                sum += *c;
            assets->Add(name, s_images[sum % s_images.size()]);
        }
}

void Run(const Matrix43& placement, IPackFile* pack) {
    CMap map(u"fuzz", placement, 1, 0);
    CCubeMapManager cubes(&map);
    cubes.Load(pack);
    cubetest::CMemoryAssets assets;
    ServeImages(cubes, &assets);
    uint32_t sum = cubes.ProbeCount();
    const Coord3f points[] = {{0, 0, 0}, {3000, 0, -300}, {-20000, 5000, 0}, {0, 0, 0}, {90000, -90000, 100}};
    const Coord2f square[4] = {{-4000, -4000}, {4000, -4000}, {4000, 4000}, {-4000, 4000}};
    const float zRange[2] = {-1000, 1000};
    unsigned frame = 0;
    for (const Coord3f& at : points) {
        switch (frame++ % 4) {
        case 0:
            cubes.SetScriptSphere(at, 5000, 1);
            break;
        case 1:
            cubes.SetScriptCylinder(at, 5000, 2000, 0);
            break;
        case 2:
            cubes.SetScriptPrism(square, 4, zRange, 1);
            break;
        default: {
            MapViewRecord view = {};
            view.position[0] = at.x;
            view.position[1] = at.y;
            view.position[2] = at.z;
            cubes.PrepareFrame(view);
            sum += static_cast<uint32_t>(cubes.GetLoadProgress());
            break;
        }
        }
        for (int step = 0; step < 4; ++step)
            cubes.Update(at, CUBE_MAP_SEARCH_RADIUS, 3.5f, static_cast<float>(step) / 3.0f);
        sum += cubes.BlendCount() + cubes.Transitions().Count();
    }
    for (const CCubeMapInst* probe : cubes.Probes())
        sum += probe->ScriptFlag();
    IPackFile* stripped = PackFileCreateEmpty(MapFileType(1, 0));
    const uint32_t record[1] = {1};
    sum += CubeMapStrip(record, pack, stripped);
    stripped->Release();
    s_sink = sum;
}

FuzzBytes WriteSeed(unsigned version) {
    CMapWriter writer(1, 0);
    const char16_t* names[] = {u"good.dds", u"big.dds", u"few.dds", u"oblong.dds", u"flat.dds", u"xmissing.dds"};
    PackMapCubeMapSample samples[3] = {
        {{0, 0, 0}, names[0], names[1], names[2], names[0], 0},
        {{3000, 0, -300}, names[3], names[4], nullptr, nullptr, 7},
        {{-20000, 5000, 0}, names[1], names[5], names[2], nullptr, 0},
    };
    PackMapCubeMapParams grading = {0xFFFFFFFF, 1.0f, 1.0f, 2, u"volume"};
    if (version == 3) {
        writer.WriteCubeMaps({3, samples, 1, &grading});
    } else if (version == 2) {
        PackMapCubeMapSampleV2 old[1] = {{{0, 0, 0}, names[0], names[1], nullptr, names[2]}};
        PackMapCubeMapParamsV2 params = {1, 2, 3, 4};
        const PackMapCubeMapV2 chunk = {1, old, 1, &params};
        writer.WriteChunk(MAP_CHUNK_CUBE, 2, PACK_MAP_CUBE_MAP_V2, &chunk);
    } else if (version == 1) {
        uint8_t image[4] = {1, 2, 3, 4};
        PackMapCubeMapSampleV1 old = {{1, 2, 3}, 40, 4, image, 4, image};
        const PackMapCubeMaps<PackMapCubeMapSampleV1> chunk = {1, &old};
        writer.WriteChunk(MAP_CHUNK_CUBE, 1, PACK_MAP_CUBE_MAPS_V1, &chunk);
    } else {
        uint8_t image[4] = {1, 2, 3, 4};
        PackMapCubeMapSampleV0 old = {{1, 2, 3}, 40, 4, image};
        const PackMapCubeMaps<PackMapCubeMapSampleV0> chunk = {1, &old};
        writer.WriteChunk(MAP_CHUNK_CUBE, 0, PACK_MAP_CUBE_MAPS_V0, &chunk);
    }
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned version = 0; version <= MAP_CUBE_VERSION; ++version)
            seeds.Add(WriteSeed(version));
    });
    MakeImages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x100000, 1);
    if (!pack)
        return 0;
    Matrix43 placement;
    placement.SetIdentity();
    Run(placement, pack);
    placement.m[0][0] = placement.m[1][1] = 0;
    placement.m[0][1] = -1;
    placement.m[1][0] = 1;
    Run(placement, pack);
    pack->Release();
    return 0;
}
