/*
 * Builds small packs in memory, loads them through the collision file cache and the geometry
 * store, and checks what lookups give back. The manifest test runs the same expectations over both
 * record layouts, so a model id must lead to the same collision id whichever version the pack
 * holds. The geometry test loads by pack first and by file second, because the second call relies
 * on the name the first one registered.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/Map/Collide/CoManifest.h"
#include "Engine/Map/Collide/CoGeoStore.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

class CollideManifestTest : public cotest::CollideTest {};

using cotest::IdName;
using cotest::PackWith;

TEST_F(CollideManifestTest, BothVersionsMapModelsToTheirCollisionFiles) {
    const std::u16string rock = IdName(0x1001), rockGeo = IdName(0x2001), tree = IdName(0x1002), treeGeo = IdName(0x2002);
    float scales[2] = {1, 2};
    for (const unsigned version : {0u, 1u}) {
        IPackFile* pack = nullptr;
        if (version == 0) {
            CollideModelManifestFileV0 files[2] = {{rock.c_str(), rockGeo.c_str(), 2, scales},
                                                   {tree.c_str(), treeGeo.c_str(), 0, nullptr}};
            const CollideModelManifestOf<CollideModelManifestFileV0> manifest = {2, files};
            pack = PackWith(COLLIDE_CHUNK_MAIN, 0, COLLIDE_MODEL_MANIFEST_V0, &manifest);
        } else {
            CollideModelManifestFile files[2] = {{u"rock.model", rock.c_str(), rockGeo.c_str(), 2, scales},
                                                 {nullptr, tree.c_str(), treeGeo.c_str(), 0, nullptr}};
            const CollideModelManifest manifest = {2, files};
            pack = PackWith(COLLIDE_CHUNK_MAIN, 1, COLLIDE_MODEL_MANIFEST_V1, &manifest);
        }
        ASSERT_NE(pack, nullptr);
        CCollideGeoFileCache cache;
        cache.SetKeyMode(version == 1);
        ASSERT_TRUE(cache.LoadFromPack(pack)) << version;
        EXPECT_TRUE(cache.LoadFromPack(pack));  // once only
        // The test gives up its reference before any lookup, so the results below can't rest on
        // it.
        pack->Release();
        EXPECT_EQ(cache.GetCount(), 2u);
        // In key mode a record's own string keys it.
        const CollideManifestEntry* entry = cache.Find(version == 1 ? u"rock.model" : rock.c_str());
        ASSERT_NE(entry, nullptr) << version;
        EXPECT_EQ(entry->collisionId, 0x2001u);
        // The tree record has no string of its own in version 1, so its id name finds it in both
        // modes.
        ASSERT_NE(cache.Find(tree.c_str()), nullptr);
        TArray<uint32_t> ids;
        ids.Add(0x1002);
        ids.Add(0x1003);
        // Ids are rewritten in place: 0x1002 becomes 0x2002, while 0x1003, which no record lists,
        // becomes 0 instead of staying as it was.
        cache.MapIds(&ids);
        EXPECT_EQ(ids[0], 0x2002u);
        EXPECT_EQ(ids[1], 0u);
    }
}

TEST_F(CollideManifestTest, GeometryFilesLoadOnceUnderTheModelsName) {
    cotest::CollideChunkFixture fixture;
    IPackFile* pack = PackWith(MAP_CHUNK_HAVK, MAP_HAVK_VERSION, PACK_MAP_COLLIDE_V14, &fixture.chunk);
    CCollideGeoStore store;
    const CollideGeometry* geometry = GeoStoreLoadPack(&store, u"rock.model", pack);
    pack->Release();
    ASSERT_NE(geometry, nullptr);
    EXPECT_NE(store.GetShape(geometry, 0, 1.0f), nullptr);
    // The name is already loaded, so the same pointer comes back and the path, which names no real
    // file, doesn't matter.
    EXPECT_EQ(GeoStoreLoadFile(&store, u"rock.model", u"never-read"), geometry);
    // A missing file: one error line and null.
    TestPlatformStartup();
    EXPECT_EQ(GeoStoreLoadFile(&store, u"gone.model", u"/nonexistent/gone.geo"), nullptr);
}

}  // namespace
