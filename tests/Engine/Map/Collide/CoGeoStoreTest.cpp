/*
 * Checks how the geometry store turns collision chunks into states, shapes and surface codes, and
 * then the kit beneath it: start and stop, thread flags, memory counting, reports and the bounded
 * reader. A chunk goes in through AddChunk, a geometry is found by index or name, a state is
 * resolved by its sequence number, and shapes or surfaces are read from that state's parts. Tests
 * with damaged data change the fixture before it is added and compare the DataCheck count before
 * and after. The kit tests do without the fixture class, so the ones that count references or
 * blocks start and quit the system themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Collide/CoGeoStore.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDataHome.h"

namespace {

using cotest::CollideChunkFixture;

class CollideGeoStoreTest : public cotest::CollideTest {};

TEST_F(CollideGeoStoreTest, StatesResolveBySequenceWithTheFirstEntryAsDefault) {
    CollideChunkFixture fixture;
    CCollideGeoStore store;
    // AddChunk returns the store index of the chunk's first geometry: 0 here, 1 for the second
    // chunk below.
    ASSERT_EQ(store.AddChunk(fixture.chunk, nullptr), 0u);
    const CollideGeometry* geometry = store.GetGeometry(0);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(std::u16string(geometry->name), u"G0");
    // The box's half size in physics units, not the distance to a corner, which would be about
    // 3.46.
    EXPECT_FLOAT_EQ(geometry->extents, 2.0f);
    EXPECT_TRUE(store.HasState(geometry, 0));
    EXPECT_TRUE(store.HasState(geometry, 77));
    EXPECT_FALSE(store.HasState(geometry, 78));
    // A sequence that is not in the table gives no shape; it does not fall back to the first entry
    // as 0 may.
    EXPECT_EQ(store.GetShape(geometry, 78, 1.0f), nullptr);
    EXPECT_FALSE(store.StatesDiffer(geometry, 0, 0));
    EXPECT_TRUE(store.StatesDiffer(geometry, 0, 77));   // both parts against the sides only
    EXPECT_TRUE(store.StatesDiffer(geometry, 0, 78));   // one resolves
    EXPECT_FALSE(store.StatesDiffer(geometry, 78, 79));  // neither does
    // A second chunk's geometries follow the first's and keep their own indices.
    EXPECT_EQ(store.AddChunk(fixture.chunk, nullptr), 1u);
    // The first chunk filled mesh slots 0 and 1, so mesh 0 of the second chunk is part 2 in the
    // store.
    EXPECT_EQ(store.ResolveState(store.GetGeometry(1), 0)->parts[0], 2u);
}

TEST_F(CollideGeoStoreTest, ShapesAreBuiltOncePerScaleAndSurfacesReadPerTriangle) {
    CollideChunkFixture fixture;
    CCollideGeoStore store;
    store.AddChunk(fixture.chunk, nullptr);
    const CollideGeometry* geometry = store.GetGeometry(0);
    btCollisionShape* one = store.GetShape(geometry, 0, 1.0f);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(store.GetShape(geometry, 0, 1.0f), one);
    btCollisionShape* twice = store.GetShape(geometry, 0, 2.0f);
    EXPECT_NE(twice, one);
    EXPECT_EQ(store.GetShape(geometry, 0, 0.5f), store.GetShape(geometry, 0, 0.5f));
    // Scales 1, 2 and 0.5 make one shape each; the repeated requests added none.
    EXPECT_EQ(store.GetShapeCount(), 3u);
    // The last three arguments are state, part and triangle: part 0 is the sides, whose fourth
    // code is 13.
    EXPECT_EQ(store.GetSurface(geometry, 0, 0, 3), 13);
    EXPECT_EQ(store.GetSurface(geometry, 0, 0, 8), COLLIDE_NO_SURFACE);  // past the list
    EXPECT_EQ(store.GetSurface(geometry, 0, 1, 3), 7);                   // one code for every triangle
    EXPECT_EQ(store.GetSurface(geometry, 0, 2, 0), COLLIDE_NO_SURFACE);  // past the parts
    // State 77 holds only the sides, so its part 0 is the same mesh and triangle 1 reads 11.
    EXPECT_EQ(store.GetSurface(geometry, 77, 0, 1), 11);
}

TEST_F(CollideGeoStoreTest, ExtentsDecideTheOverlapWithTheLoadingRectangle) {
    CollideGeometry geometry;
    const float rect[4] = {0, 0, 100, 100};
    // Without known extents a geometry counts as overlapping wherever it stands, so it is not left
    // out by mistake.
    EXPECT_TRUE(CCollideGeoStore::OverlapsRect(&geometry, rect, 5000, 5000));  // extents 0
    geometry.extents = 1;  // 32 game units
    // 120 - 32 = 88 lies inside the rectangle's edge at 100, while 132 - 32 = 100 only reaches it,
    // and the test is strict.
    EXPECT_TRUE(CCollideGeoStore::OverlapsRect(&geometry, rect, 120, 50));
    EXPECT_FALSE(CCollideGeoStore::OverlapsRect(&geometry, rect, 132, 50));  // touches the edge only
}

TEST_F(CollideGeoStoreTest, ANamedChunkHoldsOneGeometryOrNamesAnEmptyOne) {
    CollideChunkFixture fixture;
    CCollideGeoStore store;
    store.AddChunk(fixture.chunk, u"rock.geo");
    // The name passed to AddChunk replaces the generated one, which would have been G0.
    EXPECT_EQ(std::u16string(store.Find(u"rock.geo")->name), u"rock.geo");
    EXPECT_TRUE(store.HasState(store.Find(u"rock.geo"), 0));
    PackMapCollideV14 empty = {};
    // An empty chunk still enters its name, so a file known to have no collision can be told from
    // one that was never added, for which Find returns null.
    store.AddChunk(empty, u"none.geo");
    ASSERT_NE(store.Find(u"none.geo"), nullptr);
    EXPECT_FALSE(store.HasState(store.Find(u"none.geo"), 0));
    EXPECT_EQ(store.Find(u"other.geo"), nullptr);
}

// Damaged chunks: what does not hold together is dropped with a log line,
// the rest is kept, nothing asserts.
TEST_F(CollideGeoStoreTest, DamagedMeshesAndIndicesAreDroppedAndLogged) {
    // State 0 uses both meshes and state 77 only the sides. Damage to the sides alone therefore
    // leaves state 0 a shape made of the caps but takes away the only part of state 77.
    struct Damage {
        const char* what;
        void (*apply)(CollideChunkFixture&);
        bool defaultShape;  // whether state 0 still has a shape
        bool sidesState;    // whether state 77 still resolves to a shape
    };
    // The vertex case costs both states their shape because the two meshes share one vertex array.
    // A surface code over 0xFFFF is logged but its mesh stays. When the geometry's first animation
    // entry is dropped, state 77's entry is the only one left, and sequence 0 then resolves to it
    // as the default.
    static const Damage damages[] = {
        {"triangle index past the vertices", [](CollideChunkFixture& f) { f.sides[4] = 8; }, true, false},
        {"indices that make no triangles", [](CollideChunkFixture& f) { f.collisions[0].indexCount = 23; }, true, false},
        {"vertex out of range", [](CollideChunkFixture& f) { f.vertices[2][1] = 1.0e30f; }, false, false},
        {"surface past 16 bits", [](CollideChunkFixture& f) { f.capSurface[0] = 0x10000; }, true, true},
        {"animation names a mesh past the table", [](CollideChunkFixture& f) { f.sidesOnly[0] = 9; }, true, false},
        {"geometry names an animation past the table",
         [](CollideChunkFixture& f) { f.geometryAnimations[0] = 5; }, true, true},
    };
    for (const Damage& damage : damages) {
        // A new fixture for each case, damaged in place: the chunk points into the fixture's own
        // arrays, so a copy would still point at the original's data.
        CollideChunkFixture fixture;
        damage.apply(fixture);
        CLogCapture log;
        const unsigned before = DataCheckGetFailures();
        CCollideGeoStore store;
        store.AddChunk(fixture.chunk, nullptr);
        EXPECT_GT(DataCheckGetFailures(), before) << damage.what;
        const CollideGeometry* geometry = store.GetGeometry(0);
        EXPECT_EQ(store.GetShape(geometry, 0, 1.0f) != nullptr, damage.defaultShape) << damage.what;
        EXPECT_EQ(store.GetShape(geometry, 77, 1.0f) != nullptr, damage.sidesState) << damage.what;
    }
}

TEST_F(CollideGeoStoreTest, AModelWhoseGeometryHasNoShapeStandsAsASmallBoxOnItsOwnLayer) {
    CollideChunkFixture fixture;
    fixture.sides[4] = 8;  // both parts damaged: no shape in any state
    fixture.caps[0] = 9;
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    unsigned models = 0;
    for (unsigned i = 0; i < map.scene->GetEntityCount(); ++i) {
        const CCollideEntity& entity = map.scene->GetEntity(i);
        if (entity.layer == COLLIDE_LAYER_TERRAIN)
            continue;
        ++models;
        // The body's user index carries the layer, here the one for models without a shape instead
        // of the obstacle, prop or zone layer.
        EXPECT_EQ(entity.body->getUserIndex(), static_cast<int>(COLLIDE_LAYER_NO_SHAPE));
    }
    // One obstacle, one prop and one zone: a geometry without a shape does not cost a model its
    // place in the scene.
    EXPECT_EQ(models, 3u);
}

TEST_F(CollideGeoStoreTest, RecordsNamingAGeometryPastTheChunkAreDroppedAtLoad) {
    CollideChunkFixture fixture;
    // The chunk holds one geometry, so index 1 is the first one past its end.
    fixture.props[0].geometryIndex = 1;
    fixture.obstacles[0].geometryIndex = 0xFFFFFFFF;
    // The zone's index is good; its negative scale alone is enough to have it dropped.
    fixture.zones[0].scale = -1;
    const unsigned before = DataCheckGetFailures();
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    EXPECT_GE(DataCheckGetFailures(), before + 3);
    for (unsigned i = 0; i < map.scene->GetEntityCount(); ++i)
        EXPECT_EQ(map.scene->GetEntity(i).layer, COLLIDE_LAYER_TERRAIN);
}

// ---- The kit ----

TEST(CollideKitTest, TheSystemStopsWithItsLastQuit) {
    CollideSystemInit();
    CollideSystemInit();
    // Exactly 2 holds only if the system was stopped when the test began, so any test that starts
    // it has to quit it as often.
    EXPECT_EQ(CollideSystemGetRefCount(), 2);
    EXPECT_EQ(CollideThreadGetFlags(), THREAD_FLAG_SYSTEM);
    CollideThreadInit(THREAD_FLAG_CLIENT);
    EXPECT_EQ(CollideThreadGetFlags(), THREAD_FLAG_SYSTEM | THREAD_FLAG_CLIENT);
    CollideThreadQuit(THREAD_FLAG_CLIENT);  // the system thread keeps its record
    EXPECT_EQ(CollideThreadGetFlags(), THREAD_FLAG_SYSTEM);
    CollideSystemQuit();
    EXPECT_TRUE(CollideSystemIsStarted());
    CollideSystemQuit();
    EXPECT_FALSE(CollideSystemIsStarted());
    EXPECT_EQ(CollideThreadGetFlags(), 0u);
}

TEST(CollideKitTest, ThreadNamesCarryTheIdInAtLeastTwoDigits) {
    char name[80];
    CollideFormatThreadName(7, name, 80);
    EXPECT_STREQ(name, "Thread07");
    CollideFormatThreadName(4660, name, 80);
    EXPECT_STREQ(name, "Thread4660");
}

TEST(CollideKitTest, KitBlocksAreCountedWhileTheyLive) {
    CollideSystemInit();
    // Taken after the start, so what the system itself allocates is not counted as the store's.
    const uint64_t before = CollideKitGetAllocatedBytes();
    {
        CollideChunkFixture fixture;
        CCollideGeoStore store;
        store.AddChunk(fixture.chunk, nullptr);
        ASSERT_NE(store.GetShape(store.GetGeometry(0), 0, 1.0f), nullptr);
        EXPECT_GT(CollideKitGetAllocatedBytes(), before);
    }
    // The inner block has destroyed the store and the fixture, and the count has to be back at the
    // very same number, so a single block left over would show.
    EXPECT_EQ(CollideKitGetAllocatedBytes(), before);
    CollideSystemQuit();
}

TEST(CollideKitTest, ReportsAreLoggedByTypeAndCutToTheirBuffer) {
    CLogCapture log;
    EXPECT_FALSE(CollideKitReportMessage(0, 1, "nothing", "a.cpp", 3));
    EXPECT_FALSE(CollideKitReportMessage(1, 1, "soft", "a.cpp", 3));
    EXPECT_TRUE(CollideKitReportMessage(2, 1, "hard", "b.cpp", 4));
    // A type that is not known is logged too, as UNKNOWN; the 400 characters test the cut, since
    // the whole line has to stay under 300.
    EXPECT_FALSE(CollideKitReportMessage(9, 1, std::string(400, 'x').c_str(), "c.cpp", 5));
    const std::vector<std::string> lines = CLogCapture::Take();
    // Four reports but three lines: type 0 logs nothing. Only type 2, the assert, returned true.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("HAVOK WARNING a.cpp (3): soft"), std::string::npos);
    EXPECT_NE(lines[1].find("HAVOK ASSERT b.cpp (4): hard"), std::string::npos);
    EXPECT_NE(lines[2].find("HAVOK UNKNOWN c.cpp (5): xxx"), std::string::npos);
    EXPECT_LT(lines[2].size(), 300u);
}

TEST(CollideKitTest, TheMemoryReaderStopsAtItsEnd) {
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    CCollideMemoryReader reader(bytes, 5);
    uint8_t out[8] = {};
    EXPECT_EQ(reader.Read(out, 3), 3u);
    EXPECT_TRUE(reader.IsOk());
    // Two bytes were left of the eight asked for. They land at the start of the buffer, so out[1]
    // is the last source byte, 5, and the short read turns IsOk false.
    EXPECT_EQ(reader.Read(out, 8), 2u);
    EXPECT_EQ(out[1], 5);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(reader.Read(out, 8), 0u);
}

}  // namespace
