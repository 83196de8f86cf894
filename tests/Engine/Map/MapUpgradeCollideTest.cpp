/*
 * Checks how old collision, physics, shadow and physics navigation chunks are brought up to date
 * when a file is opened. Three outcomes are covered: data converted into the current layout, a
 * chunk kept but emptied, and a chunk dropped from the file with a line in the log. Each test
 * builds the old structures in memory, writes them at a chosen version, opens the bytes as a pack
 * and reads the result through a locked chunk. Physics objects go one step further, as their bytes
 * end up in small scene files inside the chunk, which the test opens in turn.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace collidetest {
namespace {

// Returns the bytes of the file without opening it, so that a test can start its log capture
// first.
template <class T>
std::vector<uint8_t> FileWith(uint32_t code, unsigned version, const PackFieldDef* schema, const T& data) {
    CMapWriter writer(1, 0);
    writer.WriteChunk(code, version, schema, &data);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Uses EXPECT because the fatal ASSERT macros need a function that returns void. The result may be
// null, which the callers test, and they also unlock the chunk.
template <class T>
const T* LockCurrent(IPackFile* pack, uint32_t code, unsigned version) {
    EXPECT_EQ(pack->GetChunkVersion(code), static_cast<int>(version));
    return static_cast<const T*>(MapLockChunk(pack, code, version, sizeof(T)));
}

bool LoggedDrop(uint32_t code) {
    // A chunk code is four characters stored in one integer; its bytes in memory order give the
    // name as the log prints it.
    const std::string name(reinterpret_cast<const char*>(&code), 4);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("'" + name + "' dropped") != std::string::npos;
    return logged;
}

// ---- collision -----------------------------------------------------------------

// Two meshes and two geometries: the first geometry refers to mesh 1 and to
// no mesh, the second to mesh 0.
struct OldCollision {
    // The second mesh lists its indices in reverse, and its vertices and surface differ too, so
    // mixing up the meshes would show.
    uint16_t indices[2][3] = {{0, 1, 2}, {2, 1, 0}};
    float vertices[2][3][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}};
    uint32_t surfaces[2][1] = {{11}, {22}};
    uint8_t codes[2][3] = {{0xA0, 0xA1, 0xA2}, {0xB0, 0xB1, 0xB2}};
    PackMapCollideMoppV7 mopp[2] = {{3, codes[0]}, {3, codes[1]}};
    // Mesh 0 takes code 1 at scale 2, mesh 1 code 0 at scale 0.5; later
    // size entries are not read.
    PackMapCollideMeshSizeV7 sizes[2][2] = {{{2.0f, 1}, {9.0f, 0}}, {{0.5f, 0}, {9.0f, 1}}};
    // Each entry pairs a sequence with a mesh: sequence 5 uses mesh 1, sequence 6 uses none.
    PackMapCollideMeshRefV7 refs0[2] = {{5, 1}, {6, MAP_COLLIDE_NO_MESH}};
    PackMapCollideMeshRefV7 refs1[1] = {{7, 0}};
    PackMapCollideGeometryV7 geometries[2] = {{{1, 2, 3}, 2, refs0}, {{4, 5, 6}, 1, refs1}};
    // Filled by the constructor. These arrays point into this same object, so a copy of it would
    // still refer to the original's data.
    PackMapCollideMeshV7 meshes7[2];
    PackMapCollideMeshV8 meshes8[2];
    PackMapCollisionV13 collisions13[2];
    // Animations are numbered across all geometries: 0 and 1 belong to the first, 2 to the second.
    uint32_t animIndices0[2] = {0, 1};
    uint32_t animIndices1[1] = {2};
    uint32_t meshOne = 1, meshZero = 0;
    PackMapCollideGeometryV13 geometries13[2] = {{{1, 2, 3}, 2, animIndices0}, {{4, 5, 6}, 1, animIndices1}};
    // Says the same as refs0 and refs1 in the later form: sequence 5 with mesh 1, 6 with no mesh,
    // 7 with mesh 0. All the versions can therefore be held to one expected result.
    PackMapCollideAnimationV13 animations[3] = {
        {5, 1, &meshOne, 0, nullptr}, {6, 0, nullptr, 0, nullptr}, {7, 1, &meshZero, 0, nullptr}};

    // Builds the same two meshes in three layouts, so each version stores equal content.
    OldCollision() {
        for (uint32_t i = 0; i < 2; ++i) {
            meshes7[i] = {3, indices[i], 3, vertices[i], 1, surfaces[i], 2, sizes[i]};
            // Only the first size entry counts. Mesh 0 names code 1 and gets the 0xB0 bytes; mesh
            // 1 names code 0 and gets the 0xA0 bytes.
            const PackMapCollideMoppV7& code = mopp[sizes[i][0].moppCodeIndex];
            // From version 8 the mesh carries its scale and code itself, with no separate tables
            // to look up.
            meshes8[i] = {3, indices[i], 3, vertices[i], 1, surfaces[i], sizes[i][0].scale, 3, code.cookedData};
            // The version 13 layout has no scale any more.
            collisions13[i] = {3, indices[i], 3, vertices[i], 1, surfaces[i], 3, code.cookedData};
        }
    }
    // Made anew on each call from pointers into the object, so changes to the version 7 data after
    // construction reach the file. The later layouts took their scale and code in the constructor
    // and would not follow.
    PackMapCollideV7 V7() { return {{-1, -2, -3}, {10, 20, 30}, 2, meshes7, 2, mopp, 2, geometries}; }
    std::vector<uint8_t> File(unsigned version) {
        if (version == 7)
            return FileWith(MAP_CHUNK_HAVK, 7, PACK_MAP_COLLIDE_V7, V7());
        // Versions 8 to 12 share one layout, and only the number stored with the chunk differs.
        if (version < 13) {
            const PackMapCollideV8 chunk = {{-1, -2, -3}, {10, 20, 30}, 2, meshes8, 2, geometries};
            return FileWith(MAP_CHUNK_HAVK, version, PACK_MAP_COLLIDE_V8, chunk);
        }
        const PackMapCollideV13 chunk = {{-1, -2, -3}, {10, 20, 30}, 2, collisions13, 2, geometries13, 3, animations};
        return FileWith(MAP_CHUNK_HAVK, version, PACK_MAP_COLLIDE_V13, chunk);
    }
};

TEST(MapUpgradeCollideTest, CollisionOfEveryOldVersionReachesTheCurrentLayout) {
    // One version for each layout, plus 12 as the last that still uses the layout of version 8.
    for (const unsigned version : {7u, 8u, 12u, 13u}) {
        OldCollision old;
        IPackFile* pack = maptest::OpenTestPack(old.File(version));
        ASSERT_NE(pack, nullptr);
        const auto* havk = LockCurrent<PackMapCollideV14>(pack, MAP_CHUNK_HAVK, MAP_HAVK_VERSION);
        ASSERT_NE(havk, nullptr) << version;
        EXPECT_EQ(Val(havk->boundsMin[2]), -3.0f);
        EXPECT_EQ(Val(havk->boundsMax[0]), 10.0f);
        ASSERT_EQ(Val(havk->collisionCount), 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            const PackMapCollisionV14& got = havk->collisions[i];
            ASSERT_EQ(Val(got.indexCount), 3u);
            EXPECT_EQ(std::memcmp(got.indices, old.indices[i], sizeof(old.indices[i])), 0) << version;
            ASSERT_EQ(Val(got.vertexCount), 3u);
            EXPECT_EQ(std::memcmp(got.vertices, old.vertices[i], sizeof(old.vertices[i])), 0) << version;
            ASSERT_EQ(Val(got.surfaceCount), 1u);
            EXPECT_EQ(Val(got.surfaces[0]), Val(old.surfaces[i][0]));
            // Mesh 0 named code 1, mesh 1 code 0.
            ASSERT_EQ(Val(got.moppCodeData.moppDataCount), 3u) << version;
            // The codes arrive crosswise: collision 0 must hold codes[1] and collision 1 codes[0].
            EXPECT_EQ(std::memcmp(got.moppCodeData.moppData, old.codes[1 - i], 3), 0) << version << " " << i;
        }
        ASSERT_EQ(Val(havk->geometryCount), 2u);
        EXPECT_EQ(Val(havk->geometries[1].quantizedExtents[2]), 6.0f);
        ASSERT_EQ(Val(havk->geometries[0].animationCount), 2u);
        ASSERT_EQ(Val(havk->geometries[1].animationCount), 1u);
        EXPECT_EQ(Val(havk->geometries[0].animations[1]), 1u);
        EXPECT_EQ(Val(havk->geometries[1].animations[0]), 2u);  // numbered over all geometries
        ASSERT_EQ(Val(havk->animationCount), 3u);
        struct Want {
            uint32_t sequence;
            uint32_t collisions;
            uint32_t index;
        };
        // Sequence, number of collisions and the first collision index. Sequence 6 referred to no
        // mesh, so its count is 0 and its index is never compared.
        const Want want[3] = {{5, 1, 1}, {6, 0, 0}, {7, 1, 0}};
        for (uint32_t a = 0; a < 3; ++a) {
            const PackMapCollideAnimationV13& got = havk->animations[a];
            EXPECT_EQ(Val(got.sequence), Val(want[a].sequence));
            ASSERT_EQ(Val(got.collisionIndexCount), Val(want[a].collisions)) << version << " " << a;
            // An animation without collisions has no first index to read.
            if (got.collisionIndexCount) {
                EXPECT_EQ(Val(got.collisionIndices[0]), Val(want[a].index));
            }
            // None of the old layouts here names a blocker, so the upgrade must not invent one.
            EXPECT_EQ(Val(got.blockerIndexCount), 0u);
        }
        EXPECT_EQ(Val(havk->navMeshCount), 0u);
        pack->UnlockChunk(MAP_CHUNK_HAVK);
        pack->Release();
    }
}

// Each case breaks one link that the upgrade from version 7 has to follow: a mesh with no size
// entry, code index 2 where only 0 and 1 exist, and mesh index 2 where there are two meshes.
TEST(MapUpgradeCollideTest, CollisionWhoseSizesOrIndicesDoNotFitIsDropped) {
    const struct {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*damage)(OldCollision&);
    } cases[] = {
        {"mesh without a size entry", [](OldCollision& c) { c.meshes7[1].sizeCount = 0, c.meshes7[1].sizes = nullptr; }},
        {"code index past the codes", [](OldCollision& c) { c.sizes[0][0].moppCodeIndex = 2; }},
        {"reference to a missing mesh", [](OldCollision& c) { c.refs1[0].meshIndex = 2; }},
    };
    for (const auto& c : cases) {
        OldCollision old;
        c.damage(old);
        // Starts before the file is opened, because the drop is logged during opening.
        CLogCapture log;
        IPackFile* pack = maptest::OpenTestPack(old.File(7));
        ASSERT_NE(pack, nullptr);
        // The file itself still opens; -1 is the version reported for a chunk it doesn't have.
        EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_HAVK), -1) << c.what;
        EXPECT_TRUE(LoggedDrop(MAP_CHUNK_HAVK)) << c.what;
        pack->Release();
    }
}

// ---- physics -------------------------------------------------------------------

TEST(MapUpgradeCollideTest, PhysicsBeforeVersionSevenIsDiscarded) {
    uint8_t models[4] = {1, 2, 3, 4};
    const PackMapPhysicsV0 old = {4, models};
    // One old layout is written under each number from 0 to 6.
    for (unsigned version = 0; version < 7; ++version) {
        IPackFile* pack = maptest::OpenTestPack(FileWith(MAP_CHUNK_PHYS, version, PACK_MAP_PHYSICS_V0, old));
        ASSERT_NE(pack, nullptr);
        using Physics = PackMapPhysics<PackMapPhysicsObjectV9>;
        const auto* phys = LockCurrent<Physics>(pack, MAP_CHUNK_PHYS, MAP_PHYS_VERSION);
        ASSERT_NE(phys, nullptr) << version;
        // Unlike damaged collision, the chunk stays in the file at the current version, only
        // without blocks. The four model bytes are lost.
        EXPECT_EQ(Val(phys->blockCount), 0u) << version;
        pack->UnlockChunk(MAP_CHUNK_PHYS);
        pack->Release();
    }
}

// The bytes of one chunk of a scene file, empty when it lacks the chunk.
std::vector<uint8_t> SceneChunk(IPackFile* scene, uint32_t code, unsigned version) {
    // A chunk at another version counts as lacking too, so callers see an empty result for both.
    if (scene->GetChunkVersion(code) != static_cast<int>(version))
        return {};
    uint32_t size = 0;
    const auto* bytes = static_cast<const PackMapSceneBytes*>(scene->LockChunk(code, version, &size));
    // Copied out before the unlock, since the data lies in the locked chunk.
    std::vector<uint8_t> out(bytes->data, bytes->data + bytes->dataCount);
    scene->UnlockChunk(code);
    return out;
}

TEST(MapUpgradeCollideTest, PhysicsObjectsOfVersionsSevenAndEightMoveIntoSceneFiles) {
    uint8_t game[3] = {1, 2, 3};
    uint8_t physics[2] = {9, 8};
    // Covers the combinations of the two byte strings: both, neither and physics alone here, game
    // alone in the second block.
    PackMapPhysicsObjectV7 objects0[3] = {{3, game, 2, physics}, {0, nullptr, 0, nullptr}, {0, nullptr, 2, physics}};
    PackMapPhysicsObjectV7 objects1[1] = {{3, game, 0, nullptr}};
    PackMapPhysicsBlock<PackMapPhysicsObjectV7> blocks[2] = {{3, objects0}, {1, objects1}};
    const PackMapPhysics<PackMapPhysicsObjectV7> old = {2, blocks};
    struct Want {
        uint32_t block, object;
        std::vector<uint8_t> game, physics;
    };
    // Block, object, then the game and physics bytes expected in that object's scene file.
    const Want want[] = {
        {0, 0, {1, 2, 3}, {9, 8}}, {0, 1, {}, {}}, {0, 2, {}, {9, 8}}, {1, 0, {1, 2, 3}, {}}};
    for (const unsigned version : {7u, 8u}) {
        IPackFile* pack = maptest::OpenTestPack(FileWith(MAP_CHUNK_PHYS, version, PACK_MAP_PHYSICS_V7, old));
        ASSERT_NE(pack, nullptr);
        const auto* phys =
            LockCurrent<PackMapPhysics<PackMapPhysicsObjectV9>>(pack, MAP_CHUNK_PHYS, MAP_PHYS_VERSION);
        ASSERT_NE(phys, nullptr) << version;
        ASSERT_EQ(Val(phys->blockCount), 2u);
        ASSERT_EQ(Val(phys->blocks[0].objectCount), 3u);
        ASSERT_EQ(Val(phys->blocks[1].objectCount), 1u);
        for (const Want& w : want) {
            const PackMapPhysicsObjectV9& object = phys->blocks[w.block].objects[w.object];
            if (w.game.empty() && w.physics.empty()) {
                EXPECT_EQ(Val(object.sceneFileCount), 0u);  // nothing to move: no scene file
                continue;
            }
            ASSERT_GT(Val(object.sceneFileCount), 0u) << w.block << " " << w.object;
            // The object's bytes are a pack file in their own right, so the type is checked before
            // they are opened.
            ASSERT_EQ(PackFileGetType(object.sceneFileCount, object.sceneFilePtr), MAP_SCENE_FILE_TYPE);
            IPackFile* scene = PackFileCreate(0, object.sceneFileCount, object.sceneFilePtr);
            ASSERT_NE(scene, nullptr);
            // An expected empty string is met when the scene has no such chunk, because SceneChunk
            // then returns nothing.
            EXPECT_EQ(SceneChunk(scene, MAP_SCENE_CHUNK_GAME, MAP_SCENE_GAME_VERSION), Val(w.game));
            EXPECT_EQ(SceneChunk(scene, MAP_SCENE_CHUNK_PHYS, MAP_SCENE_PHYS_VERSION), Val(w.physics));
            // The scene goes before the chunk that holds its bytes is unlocked.
            scene->Release();
        }
        pack->UnlockChunk(MAP_CHUNK_PHYS);
        pack->Release();
    }
}

// ---- whole records dropped -----------------------------------------------------

TEST(MapUpgradeCollideTest, OldShadowAndPhysicsNavigationRecordsAreZeroedAndCurrentOnesKept) {
    // Shadow records without tiles: every other byte carries the pattern.
    PackMapShadowV0 shadow0;
    std::memset(&shadow0, 0x5C, sizeof(shadow0));
    // The pattern would otherwise stand as a huge tile count beside a wild pointer, and writing
    // the record would follow both.
    shadow0.tileCount = 0;
    shadow0.tiles = nullptr;
    PackMapShadow shadow1;
    std::memset(&shadow1, 0x5C, sizeof(shadow1));
    shadow1.tileCount = 0;
    shadow1.tiles = nullptr;
    PackMapShadow shadowZero = {};
    PackMapPhysicsNavMesh mesh;
    std::memset(mesh.mesh, 0x3E, sizeof(mesh.mesh));
    PackMapPhysicsNavMesh meshZero = {};
    // Each row names the version written, the version expected after opening, the data stored and
    // the bytes wanted back. A kept record is compared with itself, a dropped one with an all-zero
    // record.
    const struct {
        uint32_t code;
        unsigned version, current;
        const PackFieldDef* schema;
        const void* data;
        const void* want;
        size_t bytes;
    } cases[] = {
        {MAP_CHUNK_SHAD, 0, MAP_SHAD_VERSION, PACK_MAP_SHADOW_V0, &shadow0, &shadowZero, sizeof(PackMapShadow)},
        {MAP_CHUNK_SHAD, 1, MAP_SHAD_VERSION, PACK_MAP_SHADOW, &shadow1, &shadow1, sizeof(PackMapShadow)},
        {MAP_CHUNK_PNVM, 0, MAP_PNVM_VERSION, PACK_MAP_PHYSICS_NAV_MESH, &mesh, &meshZero, sizeof(mesh)},
        {MAP_CHUNK_PNVM, 1, MAP_PNVM_VERSION, PACK_MAP_PHYSICS_NAV_MESH, &mesh, &mesh, sizeof(mesh)},
        {MAP_CHUNK_PNVM, 2, MAP_PNVM_VERSION, PACK_MAP_PHYSICS_NAV_MESH, &mesh, &mesh, sizeof(mesh)},
    };
    for (const auto& c : cases) {
        CMapWriter writer(1, 0);
        writer.WriteChunk(c.code, c.version, c.schema, c.data);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        IPackFile* pack = maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_NE(pack, nullptr);
        uint32_t size = 0;
        ASSERT_EQ(pack->GetChunkVersion(c.code), static_cast<int>(c.current));
        // Locked directly and not through LockCurrent, because the record type changes from row to
        // row and the size is needed too.
        const auto* got = static_cast<const uint8_t*>(pack->LockChunk(c.code, c.current, &size));
        ASSERT_NE(got, nullptr);
        // The chunk may be longer than the record; the comparison below covers just the record's
        // bytes.
        ASSERT_GE(size, Val(c.bytes));
        // Only a record stored before version 1 is dropped.
        const auto* want = static_cast<const uint8_t*>(c.want);
        EXPECT_EQ(std::vector<uint8_t>(got, got + c.bytes), std::vector<uint8_t>(want, want + c.bytes)) << c.version;
        pack->UnlockChunk(c.code);
        pack->Release();
    }
}

}  // namespace
}  // namespace collidetest
