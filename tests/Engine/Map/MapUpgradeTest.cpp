/*
 * Writes map chunks in old versions into in-memory files, opens them again and checks that the
 * current layout comes out. The upgrade has already happened when maptest::OpenTestPack returns:
 * GetChunkVersion then gives the new version, or -1 for a dropped chunk. MapLockChunk gives the
 * typed view, and the lock is given back before the pack is released. FileWith does the writing
 * for most tests, and OldTerrain supplies one terrain in several old layouts. Two terrain tests go
 * on to run the whole map loader over the old file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Format/MapFormatOld.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace {

// A map file holding the chunk, beside the test map's chunks when asked.
std::vector<uint8_t> FileWith(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data,
                              unsigned chunks = 0) {
    TArray<uint8_t> bytes;
    // The test map is written first, opened as a pack and serialised again with the extra chunk.
    // The mask should leave out the chunk being added, as the terrain tests do, so that the file
    // holds it once.
    if (chunks) {
        std::vector<uint8_t> base = maptest::WriteTestMap(1, 0, chunks);
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(base.size()), base.data());
        pack->WriteChunk(code, version, schema, data);
        pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
        pack->Release();
    } else {
        CMapWriter writer(1, 0);
        writer.WriteChunk(code, version, schema, data);
        writer.WriteToBuffer(&bytes);
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// ---- areas ---------------------------------------------------------------------

TEST(MapUpgradeTest, AreaBoxesOfVersionZeroLeaveNoAreas) {
    PackMapAreaBoxV0 boxes[2] = {{{0, 0, 0}, {1, 1, 1}}, {{5, 5, 5}, {9, 9, 9}}};
    const PackMapAreasV0 old = {2, boxes};
    IPackFile* pack = maptest::OpenTestPack(FileWith(MAP_CHUNK_AREA, 0, PACK_MAP_AREAS_V0, &old));
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_AREA), static_cast<int>(MAP_AREA_VERSION));
    const auto* areas = static_cast<const PackMapAreasV4*>(
        MapLockChunk(pack, MAP_CHUNK_AREA, MAP_AREA_VERSION, sizeof(PackMapAreasV4)));
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(Val(areas->areaCount), 0u);
    pack->UnlockChunk(MAP_CHUNK_AREA);
    pack->Release();
}

// Each version is written with the version 4 schema and differs only in its number, so a change in
// the records is the work of the upgrade. Version 4 is the control.
TEST(MapUpgradeTest, AreasBeforeVersionFourGainTheirFlagsAndKeepTheRest) {
    struct Case {
        uint32_t before;
        uint32_t after;
    };
    // Bit 0x40 always; 0x10 and 0x20 as well where 0x2 is clear.
    const Case cases[] = {{0x0, 0x70}, {0x2, 0x42}, {0x1, 0x71}, {0x12, 0x52}, {0x80000004, 0x80000074}};
    for (const unsigned version : {1u, 2u, 3u, 4u}) {
        maptest::AreaFixture fixture;
        std::vector<PackMapAreaV4> records;
        for (const Case& c : cases) {
            PackMapAreaV4 area = fixture.areas[records.size() % 3];
            area.token = 100 + records.size();
            area.flags = c.before;
            records.push_back(area);
        }
        PackMapAreaToolV4 tool = {u"note", 2.5f};
        const PackMapAreasV4 old = {static_cast<uint32_t>(records.size()), records.data(), 1, &tool};
        IPackFile* pack = maptest::OpenTestPack(FileWith(MAP_CHUNK_AREA, version, PACK_MAP_AREAS_V4, &old));
        ASSERT_NE(pack, nullptr);
        const auto* areas = static_cast<const PackMapAreasV4*>(
            MapLockChunk(pack, MAP_CHUNK_AREA, MAP_AREA_VERSION, sizeof(PackMapAreasV4)));
        ASSERT_NE(areas, nullptr) << version;
        ASSERT_EQ(Val(areas->areaCount), records.size());
        for (uint32_t i = 0; i < areas->areaCount; ++i) {
            const PackMapAreaV4& got = areas->areas[i];
            const PackMapAreaV4& want = records[i];
            // For 0x12 bit 0x2 is set, so only 0x40 is added and 0x52 results; 0x80000004 has it
            // clear and gains 0x70, giving 0x80000074. The high bit shows that existing flags are
            // extended and not replaced.
            EXPECT_EQ(Val(got.flags), version == 4 ? cases[i].before : cases[i].after) << version << " " << i;
            EXPECT_EQ(Val(got.token), Val(want.token));
            EXPECT_EQ(Val(got.type), Val(want.type));
            EXPECT_EQ(Val(got.floor), Val(want.floor));
            ASSERT_EQ(Val(got.polygon.pointCount), Val(want.polygon.pointCount));
            for (uint32_t p = 0; p < got.polygon.pointCount; ++p)
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_EQ(Val(got.polygon.points[p][axis]), Val(want.polygon.points[p][axis]));
            EXPECT_EQ(Val(got.polygon.height), Val(want.polygon.height));
            ASSERT_EQ(Val(got.volume.portalCount), Val(want.volume.portalCount));
            // An area without portals may hold a null pointer, which memcmp must not be given.
            // Otherwise the first portal alone is compared.
            if (got.volume.portalCount) {
                EXPECT_EQ(std::memcmp(got.volume.portals, want.volume.portals, sizeof(PackMapAreaPortalV4)), 0);
            }
            EXPECT_EQ(std::memcmp(got.volume.position, want.volume.position, 4 * 12), 0);
        }
        ASSERT_EQ(Val(areas->areaToolCount), 1u);
        EXPECT_EQ(PackedText(areas->areaTools[0].annotation), u"note");
        EXPECT_EQ(Val(areas->areaTools[0].renderOffset), 2.5f);
        pack->UnlockChunk(MAP_CHUNK_AREA);
        pack->Release();
    }
}

// ---- terrain -------------------------------------------------------------------

// Exact in a float: the upgraded layout can be checked by value.
float Height(int x, int y) { return static_cast<float>(x * 1000 + y); }

// An old terrain of 64 x 64 vertices in the layouts before version 14, with
// one chunk material.
struct OldTerrain {
    // 64 vertices a side make 2 x 2 chunks of 32 x 32, which is where the four chunks below come
    // from.
    static constexpr uint32_t VERTS = 64;
    // Filled by the constructor, because the layout depends on the version: 4 x 32 x 32 values up
    // to version 11, 4 x 35 x 35 from version 12.
    std::vector<float> heights;
    std::vector<uint32_t> tileFlags = std::vector<uint32_t>(VERTS * VERTS / 16, 0x5A5A5A5A);
    uint16_t surfaces[4 * 4] = {};
    PackMapTerrainChunkV14 chunks[4] = {};
    // The materials below point at this member, and the chunks point into surfaces, so a copied
    // OldTerrain would still refer to the original's data. Use it in place.
    PackMapTerrainChunkUVDataV14 uv = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, 9};
    PackMapTerrainMaterialV14 hi = {u"hi.mat", 0x112, 0, nullptr, 0, nullptr};
    PackMapTerrainMaterialV14 lo = {u"lo.mat", 0x102, 0, nullptr, 0, nullptr};
    PackMapTerrainChunkMaterialV10 material10 = {7, hi, lo, &uv};
    PackMapTerrainChunkMaterialV11 material11 = {{1, 2, 3}, hi, lo, &uv};
    PackMapTerrrainChunkMaterialV14 material14 = {{1, 2, 3}, hi, lo, {}, &uv};
    PackMapTerrainMaterialsV10 materials10 = {u"paged", 0, nullptr, 0, nullptr, 1, &material10};
    PackMapTerrainMaterialsV11 materials11 = {u"paged", 0, nullptr, 0, nullptr, 1, &material11};
    PackMapTerrainMaterialsV14 materials14 = {u"paged", 0, nullptr, 0, nullptr, 1, &material14, {1, 2}, {3, 4}};

    // Versions 10 and 11 store 32 x 32 heights per chunk, later ones 35 x 35.
    explicit OldTerrain(unsigned version) {
        for (unsigned i = 0; i < 4; ++i) {
            surfaces[4 * i] = static_cast<uint16_t>(i);
            chunks[i] = {i + 1, 4, &surfaces[4 * i], 0, nullptr};
        }
        if (version >= 12) {
            maptest::TerrainFixture fixture(VERTS, VERTS, Height);
            heights = fixture.heights;
            return;
        }
        // Chunk after chunk, each a block of 1024 heights stored by rows. Vertex (40, 5) lies in
        // chunk 1 at row 5, column 8, so its 40005 goes to index 1024 + 160 + 8 = 1192.
        heights.resize(VERTS * VERTS);
        for (int y = 0; y < static_cast<int>(VERTS); ++y)
            for (int x = 0; x < static_cast<int>(VERTS); ++x)
                heights[((y / 32) * 2 + x / 32) * 1024 + (y % 32) * 32 + x % 32] = Height(x, y);
    }
    // One body serves the version 10, 11 and 14 structs because they name these fields alike; only
    // the type of materials differs. The caller must pass materials that belong to T, as the cast
    // cannot check it. The result points into this object's arrays.
    template <class T>
    T Chunk(void* materials) {
        T chunk = {};
        chunk.dims[0] = chunk.dims[1] = VERTS;
        chunk.swapDistance = 4321.0f;
        chunk.heightMapCount = static_cast<uint32_t>(heights.size());
        chunk.heightMapArray = heights.data();
        chunk.tileFlagCount = static_cast<uint32_t>(tileFlags.size());
        chunk.tileFlagArray = tileFlags.data();
        chunk.chunkCount = 4;
        chunk.chunkArray = chunks;
        chunk.materials = static_cast<decltype(chunk.materials)>(materials);
        return chunk;
    }
    // Struct, materials and schema have to match in each branch. Version 12 still uses the version
    // 11 structs, though its heights are already 35 x 35, and version 13 is written through the
    // version 14 structs.
    std::vector<uint8_t> File(unsigned version) {
        if (version == 10) {
            const PackMapTerrainV10 chunk = Chunk<PackMapTerrainV10>(&materials10);
            return FileWith(MAP_CHUNK_TRN, version, PACK_MAP_TERRAIN_V10, &chunk);
        }
        if (version <= 12) {
            const PackMapTerrainV11 chunk = Chunk<PackMapTerrainV11>(&materials11);
            return FileWith(MAP_CHUNK_TRN, version, PACK_MAP_TERRAIN_V11, &chunk);
        }
        const PackMapTerrainV14 chunk = Chunk<PackMapTerrainV14>(&materials14);
        return FileWith(MAP_CHUNK_TRN, version, PACK_MAP_TERRAIN_V14, &chunk);
    }
};

// Brings a vertex outside the terrain back to its nearest edge: -1 becomes 0, and 64 and 65 become
// 63.
int Clamp(int v) { return std::clamp(v, 0, static_cast<int>(OldTerrain::VERTS) - 1); }

TEST(MapUpgradeTest, TerrainOfEveryOldVersionReachesTheCurrentLayout) {
    for (const unsigned version : {10u, 11u, 12u, 13u}) {
        OldTerrain old(version);
        IPackFile* pack = maptest::OpenTestPack(old.File(version));
        ASSERT_NE(pack, nullptr);
        const auto* trn = static_cast<const PackMapTerrainV14*>(
            MapLockChunk(pack, MAP_CHUNK_TRN, MAP_TRN_VERSION, sizeof(PackMapTerrainV14)));
        ASSERT_NE(trn, nullptr) << version;
        EXPECT_EQ(Val(trn->dims[0]), 64u);
        EXPECT_EQ(Val(trn->dims[1]), 64u);
        EXPECT_EQ(Val(trn->swapDistance), 4321.0f);
        ASSERT_EQ(Val(trn->tileFlagCount), old.tileFlags.size());
        EXPECT_EQ(Val(trn->tileFlagArray[17]), 0x5A5A5A5Au);
        ASSERT_EQ(Val(trn->chunkCount), 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Val(trn->chunkArray[i].chunkFlags), i + 1);
            ASSERT_EQ(Val(trn->chunkArray[i].surfaceIndexCount), 4u);
            EXPECT_EQ(Val(trn->chunkArray[i].surfaceIndexArray[0]), i);
        }

        // Heights: 35 x 35 per chunk, the chunk's vertices -1 to 33, the
        // terrain's outer rows and columns repeated beyond its edges.
        ASSERT_EQ(Val(trn->heightMapCount), 4u * TRN_CHUNK_HEIGHTS) << version;
        const bool relaid = version < 12;
        for (int chunk = 0; chunk < 4; ++chunk)
            for (int row = 0; row < 35; ++row)
                for (int col = 0; col < 35; ++col) {
                    // Row and column 0 stand for the vertex before the chunk, hence the - 1. In
                    // chunk 3, row 0, column 34 is vertex (65, 31): a relaid terrain repeats 63031
                    // from its edge there, while a newer file keeps 65031. Borders between chunks
                    // take the neighbour's vertices, such as x = 31 in column 0 of chunk 1.
                    const int x = (chunk % 2) * 32 + col - 1, y = (chunk / 2) * 32 + row - 1;
                    const float want = relaid ? Height(Clamp(x), Clamp(y)) : Height(x, y);
                    ASSERT_EQ(Val(trn->heightMapArray[chunk * TRN_CHUNK_HEIGHTS + row * 35 + col]), want)
                        << version << " chunk " << chunk << " row " << row << " col " << col;
                }

        ASSERT_NE(Val(trn->materials), nullptr);
        const PackMapTerrainMaterialsV14& materials = *trn->materials;
        EXPECT_EQ(PackedText(materials.pagedImage), u"paged");
        // The structs used up to version 12 were written without fade distances, so the upgrade
        // must supply 450, 1500, 3500 and 6500; version 13 keeps the 1 to 4 it was written with.
        const float midFade[2] = {version == 13 ? 1.0f : 450.0f, version == 13 ? 2.0f : 1500.0f};
        const float farFade[2] = {version == 13 ? 3.0f : 3500.0f, version == 13 ? 4.0f : 6500.0f};
        EXPECT_EQ(Val(materials.midFade[0]), midFade[0]);
        EXPECT_EQ(Val(materials.midFade[1]), midFade[1]);
        EXPECT_EQ(Val(materials.farFade[0]), farFade[0]);
        EXPECT_EQ(Val(materials.farFade[1]), farFade[1]);
        ASSERT_EQ(Val(materials.materialCount), 1u);
        const PackMapTerrrainChunkMaterialV14& material = materials.materials[0];
        // Version 10 has a single tiling number, 7, which is spread as {0, 7, 7}; later versions
        // keep their three bytes {1, 2, 3}.
        const uint8_t tiling[3] = {static_cast<uint8_t>(version == 10 ? 0 : 1), static_cast<uint8_t>(version == 10 ? 7 : 2),
                                   static_cast<uint8_t>(version == 10 ? 7 : 3)};
        EXPECT_EQ(std::memcmp(material.tiling, tiling, 3), 0) << version;
        EXPECT_EQ(PackedText(material.hiResMaterial.materialFile), u"hi.mat");
        EXPECT_EQ(Val(material.hiResMaterial.fvf), 0x112u);
        EXPECT_EQ(PackedText(material.loResMaterial.materialFile), u"lo.mat");
        EXPECT_EQ(Val(material.faderMaterial.materialFile), nullptr);
        EXPECT_EQ(Val(material.faderMaterial.fvf), 0u);
        // Versions 10 to 12 were written with UV data as well, so a null here means that the
        // upgrade removed it.
        EXPECT_EQ(material.uvData == nullptr, version < 13) << version;
        pack->UnlockChunk(MAP_CHUNK_TRN);
        pack->Release();
    }
}

// Loads the same hill twice through the whole loader, once as version 10 and once as the test map
// is written now, and compares the answers to height queries rather than the stored layout.
TEST(MapUpgradeTest, OldTerrainLoadsAndAnswersTheHeightsOfTheSameTerrainWrittenToday) {
    maptest::RegisterTestModules();
    OldTerrain old(10);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            old.heights[((y / 32) * 2 + x / 32) * 1024 + (y % 32) * 32 + x % 32] = maptest::HillHeight(x, y);
    const PackMapTerrainV10 chunk = old.Chunk<PackMapTerrainV10>(nullptr);
    const std::vector<uint8_t> oldFile =
        FileWith(MAP_CHUNK_TRN, 10, PACK_MAP_TERRAIN_V10, &chunk, maptest::WITH_ALL & ~maptest::WITH_TERRAIN);
    CMap* maps[2] = {};
    const std::vector<uint8_t>* files[2] = {&oldFile, nullptr};
    const std::vector<uint8_t> today = maptest::WriteTestMap();
    files[1] = &today;
    for (int i = 0; i < 2; ++i) {
        CMapData* loader = MapDataCreate(u"test.map", MapFileReadFromMemory(files[i]->data(),
                                                                            static_cast<uint32_t>(files[i]->size())),
                                         1, maptest::Identity(), nullptr, 0, 0);
        // Update returns true once loading is over, which includes failure, so the state has to be
        // checked before the map is taken.
        while (!loader->Update(100)) {
        }
        ASSERT_EQ(loader->GetState(), MAP_DATA_STATE_COMPLETE) << i;
        maps[i] = loader->TakeMap();
        loader->Release();
    }
    // Inside the terrain, away from the repeated outer row and column.
    // (The terrain's corner is the map's minimum x and maximum y.)
    for (float dx = 200; dx < 5800; dx += 371)
        for (float dy = 150; dy < 5800; dy += 433) {
            float a = 0, b = 0;
            ASSERT_TRUE(maps[0]->GetTerrainHeight({-6144 + dx, 6144 - dy, 0}, &a));
            ASSERT_TRUE(maps[1]->GetTerrainHeight({-6144 + dx, 6144 - dy, 0}, &b));
            EXPECT_EQ(a, b) << dx << " " << dy;
        }
    MapDestroy(maps[0]);
    MapDestroy(maps[1]);
}

TEST(MapUpgradeTest, OldTerrainWhoseCountsDoNotFitIsDroppedAndTheMapFailsToLoad) {
    maptest::RegisterTestModules();
    struct Case {
        uint32_t dims[2];
        uint32_t heightCount;
    };
    // 64 x 64 needs 4096 heights and gets 3072. 48 x 64 comes with its matching 3072, so only the
    // width, no multiple of 32, can be refused. 0 x 64 matches its count of 0 as well, so the
    // empty size itself has to be refused.
    const Case cases[] = {
        {{64, 64}, 3 * 1024},  // heights of three chunks for four
        {{48, 64}, 48 * 64},   // not whole chunks
        {{0, 64}, 0},
    };
    for (const Case& c : cases) {
        OldTerrain old(10);
        PackMapTerrainV10 chunk = old.Chunk<PackMapTerrainV10>(&old.materials10);
        chunk.dims[0] = c.dims[0];
        chunk.dims[1] = c.dims[1];
        // The count is only lowered, to 3072 or 0 of the 4096 heights present, so the writer stays
        // inside the vector.
        chunk.heightMapCount = c.heightCount;
        const std::vector<uint8_t> file =
            FileWith(MAP_CHUNK_TRN, 10, PACK_MAP_TERRAIN_V10, &chunk, maptest::WITH_ALL & ~maptest::WITH_TERRAIN);
        CLogCapture log;
        IPackFile* pack = maptest::OpenTestPack(file);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_TRN), -1) << c.dims[0] << " " << c.heightCount;
        pack->Release();
        bool logged = false;
        for (const std::string& line : CLogCapture::Take())
            logged |= line.find("'trn") != std::string::npos;
        EXPECT_TRUE(logged);

        // The other chunks of the test map are in this file, and the same set with a fitting old
        // terrain loads in the test above, so the failure comes down to the dropped terrain.
        CMapData* loader = MapDataCreate(u"test.map", MapFileReadFromMemory(file.data(), static_cast<uint32_t>(file.size())),
                                         1, maptest::Identity(), nullptr, 0, 0);
        while (!loader->Update(100)) {
        }
        EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
        loader->Release();
    }
}

}  // namespace

namespace {

// ---- chunks of modules still to come --------------------------------------------

template <class T>
const T* LockCurrent(IPackFile* pack, uint32_t code, unsigned version) {
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. Callers therefore check the pointer for null themselves, and unlock the chunk when
    // done.
    EXPECT_EQ(pack->GetChunkVersion(code), static_cast<int>(version));
    return static_cast<const T*>(MapLockChunk(pack, code, version, sizeof(T)));
}

// Three old structs cover the five versions: V2 for 2, V3 for 3 and 6, V7 for 7 and 8. They
// describe the same two decals, so one set of expectations holds for whichever was written.
TEST(MapUpgradeTest, DecalsOfEveryOldVersionGainTheirUvSetsIdsAndFrames) {
    float points[2][3] = {{1, 2, 3}, {4, 5, 6}};
    const float rotation[3] = {0.0f, 0.0f, 1.5707963f};  // a quarter turn about z
    for (const unsigned version : {2u, 3u, 6u, 7u, 8u}) {
        // This struct is filled with one scale and one offset and no surface bias or id. The
        // upgrade has to put (2, 3) and (0.5, 0.25) into both UV sets and supply a bias of 1.
        PackMapDecalV2 old2[2] = {{{2, 3}, {0.5f, 0.25f}, {}, 2, points}, {{1, 1}, {0, 0}, {}, 0, nullptr}};
        PackMapDecalV3 old3[2] = {{{2, 3}, {2, 3}, {0.5f, 0.25f}, {0.5f, 0.25f}, 1.0f, {}, 2, points},
                                  {{1, 1}, {1, 1}, {}, {}, 1.0f, {}, 0, nullptr}};
        // The ids written here equal those the upgrade gives to older versions: the top bit plus
        // the decal's number from 1. << binds before |, so the first is 0x8000000000000001.
        PackMapDecalV7 old7[2] = {{{2, 3}, {2, 3}, {0.5f, 0.25f}, {0.5f, 0.25f}, 1.0f, {}, 2, points, 0x80000000ull << 32 | 1},
                                  {{1, 1}, {1, 1}, {}, {}, 1.0f, {}, 0, nullptr, 0x80000000ull << 32 | 2}};
        // Only the first decal is turned. The second keeps zero rotation and has no points, which
        // exercises the empty vertex list.
        for (int i = 0; i < 3; ++i)
            old2[0].rotation[i] = old3[0].rotation[i] = old7[0].rotation[i] = rotation[i];
        std::vector<uint8_t> file;
        if (version == 2) {
            const PackMapDecals<PackMapDecalV2> chunk = {2, old2};
            file = FileWith(MAP_CHUNK_DCAL, version, PACK_MAP_DECALS_V2, &chunk);
        } else if (version < 7) {
            const PackMapDecals<PackMapDecalV3> chunk = {2, old3};
            file = FileWith(MAP_CHUNK_DCAL, version, PACK_MAP_DECALS_V3, &chunk);
        } else {
            const PackMapDecals<PackMapDecalV7> chunk = {2, old7};
            file = FileWith(MAP_CHUNK_DCAL, version, PACK_MAP_DECALS_V7, &chunk);
        }
        IPackFile* pack = maptest::OpenTestPack(file);
        ASSERT_NE(pack, nullptr);
        const auto* decals = LockCurrent<PackMapDecals<PackMapDecalV9>>(pack, MAP_CHUNK_DCAL, MAP_DCAL_VERSION);
        ASSERT_NE(decals, nullptr) << version;
        ASSERT_EQ(Val(decals->decalCount), 2u);
        const PackMapDecalV9& d = decals->decals[0];
        EXPECT_EQ(Val(d.textureScaleUV0[1]), 3.0f) << version;
        EXPECT_EQ(Val(d.textureScaleUV1[0]), 2.0f);
        EXPECT_EQ(Val(d.textureOffsetUV0[0]), 0.5f);
        EXPECT_EQ(Val(d.textureOffsetUV1[1]), 0.25f);
        EXPECT_EQ(Val(d.surfaceBias), 1.0f);
        EXPECT_EQ(Val(d.id), 0x80000000ull << 32 | 1);
        EXPECT_EQ(Val(decals->decals[1].id), 0x80000000ull << 32 | 2);
        ASSERT_EQ(Val(d.vertexCount), 2u);
        EXPECT_EQ(Val(d.vertices[1].position[0]), 4.0f);
        EXPECT_EQ(Val(d.vertices[1].position[2]), 6.0f);
        // Turned a quarter about z: (-1, 0, 0) goes to (0, -1, 0), (0, 1, 0) to (-1, 0, 0).
        for (uint32_t v = 0; v < 2; ++v) {
            // A tolerance is needed because 1.5707963 is only close to half of pi. The normal
            // follows from the two axes: (0, -1, 0) x (-1, 0, 0) = (0, 0, -1).
            EXPECT_NEAR(Val(d.vertices[v].tangent[1]), -1.0f, 1e-5f);
            EXPECT_NEAR(Val(d.vertices[v].bitangent[0]), -1.0f, 1e-5f);
            EXPECT_NEAR(Val(d.vertices[v].normal[2]), -1.0f, 1e-5f);  // tangent x bitangent
            EXPECT_NEAR(Val(d.vertices[v].normal[0]), 0.0f, 1e-5f);
        }
        EXPECT_EQ(Val(decals->decals[1].vertexCount), 0u);
        pack->UnlockChunk(MAP_CHUNK_DCAL);
        pack->Release();
    }
}

// CMapWriter is used directly here because FileWith takes a single chunk, and these three share
// one file while each follows its own upgrade rule.
TEST(MapUpgradeTest, CubeShoreAndNavigationChunksReachTheirCurrentVersions) {
    uint8_t image[3] = {1, 2, 3};
    PackMapCubeMapSampleV0 sample = {{1, 2, 3}, 40, 3, image};
    const PackMapCubeMaps<PackMapCubeMapSampleV0> cube = {1, &sample};
    float chainPoints[1][3] = {{7, 8, 9}};
    PackMapShoreChainV2 chain = {1, chainPoints};
    const PackMapShores<PackMapShoreChainV2> shores = {1, &chain};
    uint8_t mopp[2] = {0xAB, 0xCD};
    PackMapNavMeshChunk navChunks[2] = {{2, mopp}, {0, nullptr}};
    const PackMapNavMesh nav = {2, navChunks};

    CMapWriter writer(1, 0);
    writer.WriteChunk(MAP_CHUNK_CUBE, 0, PACK_MAP_CUBE_MAPS_V0, &cube);
    writer.WriteChunk(MAP_CHUNK_SHOR, 2, PACK_MAP_SHORES_V2, &shores);
    writer.WriteChunk(MAP_CHUNK_NVMS, 0, PACK_MAP_NAV_MESH_V0, &nav);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    IPackFile* pack = maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(pack, nullptr);

    const auto* cubes = LockCurrent<PackMapCubeMap>(pack, MAP_CHUNK_CUBE, MAP_CUBE_VERSION);
    ASSERT_NE(cubes, nullptr);
    ASSERT_EQ(Val(cubes->sampleCount), 1u);
    EXPECT_EQ(Val(cubes->sampleArray[0].position[2]), 3.0f);
    EXPECT_EQ(Val(cubes->sampleArray[0].filenameDayDefault), nullptr);  // the old images are dropped
    EXPECT_EQ(Val(cubes->sampleArray[0].envID), 0u);
    pack->UnlockChunk(MAP_CHUNK_CUBE);

    const auto* shore = LockCurrent<PackMapShores<PackMapShoreChainV3>>(pack, MAP_CHUNK_SHOR, MAP_SHOR_VERSION);
    ASSERT_NE(shore, nullptr);
    ASSERT_EQ(Val(shore->chainCount), 1u);
    EXPECT_EQ(Val(shore->chains[0].points[0][1]), 8.0f);
    EXPECT_EQ(Val(shore->chains[0].simplifyDistMin), 150.0f);
    EXPECT_EQ(Val(shore->chains[0].simplifyDistMax), 300.0f);
    EXPECT_EQ(Val(shore->chains[0].simplifyDot), 0.98f);
    pack->UnlockChunk(MAP_CHUNK_SHOR);

    const auto* mesh = LockCurrent<PackMapNavMesh>(pack, MAP_CHUNK_NVMS, MAP_NVMS_VERSION);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(Val(mesh->chunkCount), 2u);
    // The two old bytes gain four in front of them, 4 + 2 = 6, and follow unchanged after that
    // prefix.
    ASSERT_EQ(Val(mesh->chunkArray[0].queryMediatorMoppDataCount), 6u);
    const uint8_t tagged[6] = {0x70, 0x70, 0x30, 0x6D, 0xAB, 0xCD};
    EXPECT_EQ(std::memcmp(mesh->chunkArray[0].queryMediatorMoppData, tagged, 6), 0);
    EXPECT_EQ(Val(mesh->chunkArray[1].queryMediatorMoppDataCount), 0u);  // an empty block stays empty
    pack->UnlockChunk(MAP_CHUNK_NVMS);
    pack->Release();
}

}  // namespace
