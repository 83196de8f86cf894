// The occlusion object manager over a stand-in of the kit that knows only a
// tome's object count: PropIDMaps of every version, tome reloads, handles
// with their compaction, the grid and the cells a frustum sees.

#include "Engine/Gr/GrOcclusion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

using BlobBytes = std::vector<uint8_t>;

// Appends the value with its lowest byte first, whatever the host's byte order: 100 becomes 64 00
// 00 00 in hex.
void Put32(BlobBytes* out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The stand-in's tome: "TOME" and the object count.
bool TomeObjectCount(const void* data, uint32_t bytes, uint32_t* count) {
    // The size is tested first, so neither the compare nor the copy below can read past a short
    // buffer.
    if (bytes < 8 || std::memcmp(data, "TOME", 4) != 0)
        return false;
    // Copied rather than read through a cast pointer, because the data need not be aligned for a
    // uint32_t. The copy uses the host's byte order, which matches Put32 on a little-endian
    // machine.
    std::memcpy(count, static_cast<const uint8_t*>(data) + 4, 4);
    return true;
}
// Has static storage, so the pointer given to GrOcclusionSetKit stays good for as long as any test
// runs.
constexpr GrOcclusionKit KIT = {TomeObjectCount};

BlobBytes Tome(uint32_t objects) {
    BlobBytes out = {'T', 'O', 'M', 'E'};
    Put32(&out, objects);
    return out;
}

// {tome object, key 1, key 2} elements after the header of a version.
BlobBytes PropIdMap(uint32_t version, uint32_t water, uint32_t countField, uint32_t elements) {
    BlobBytes out;
    Put32(&out, version);
    // Only version 2 carries the water count, which makes its header 12 bytes long instead of 8.
    if (version == 2)
        Put32(&out, water);
    // Written apart from the number of elements that follow, so a test can make the two disagree.
    Put32(&out, countField);
    // Element i pairs tome object i with the keys 100 + i and 200 + i, so keys (101, 201) must
    // lead to static object 1.
    for (uint32_t i = 0; i < elements; ++i) {
        Put32(&out, i);
        Put32(&out, 100 + i);
        Put32(&out, 200 + i);
    }
    return out;
}

// The one user value that the test callback installed in SetUp reports as always visible; objects
// with it go to the special cell instead of the grid.
constexpr uintptr_t ALWAYS_VISIBLE_USER = 0x1000;

class GrOcclusionTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        // Static occlusion is refused while this metric is 0, so every test that expects a tome to
        // load depends on it.
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
        GrOcclusionSetKit(&KIT);
        GrOcclusionSetAlwaysVisibleTest([](uintptr_t user) { return user == ALWAYS_VISIBLE_USER; });
        IGrOcclusionUnloadTome();
    }
    void TearDown() override {
        IGrOcclusionUnloadTome();
        GrOcclusionSetKit(nullptr);
        GrOcclusionSetAlwaysVisibleTest(nullptr);
        GrDeviceTest::TearDown();
    }

    // Loads the PropIDMap first and the tome second. The defaults, 16 objects and a version-1 map
    // of 4 elements, form a pair that is accepted, so a test passes arguments only for what it
    // wants to vary.
    static void Load(uint32_t objects = 16, const BlobBytes& map = PropIdMap(1, 0, 4, 4)) {
        IGrOcclusionLoadPropIdMap(map.data(), static_cast<uint32_t>(map.size()));
        const BlobBytes tome = Tome(objects);
        IGrOcclusionLoadTome(tome.data(), static_cast<uint32_t>(tome.size()));
    }
    // Every box registered here spans z from 0 to 10, so tests choose only its x and y. The user
    // value should not be 0, which is what IGrOcclusionGetUser gives for a handle that names
    // nothing.
    static uint32_t Register(uintptr_t user, float x0, float y0, float x1, float y1) {
        const float min[3] = {x0, y0, 0}, max[3] = {x1, y1, 10};
        return IGrOcclusionRegisterHandle(user, 0, min, max);
    }
};

TEST_F(GrOcclusionTest, OnlyAWellFormedPropIdMapTurnsStaticOcclusionOn) {
    const std::string fallBack =
        "Debug:Version mis-match with a PropIDMap.  Re-export the data to update.  Falling back to Umbra OB";
    const std::string mismatch = "Debug:PropIDMap element count did not match calculated count.  Disabling Tome.";
    // The calculated count rounds down. A good version-2 map of 4 elements has 12 + 48 = 60 bytes,
    // and (60 - 8) / 12 is still 4; with 8 bytes more it is (68 - 8) / 12 = 5, which no longer
    // matches the field.
    const struct {
        const char* name;
        BlobBytes map;
        int32_t mode;
        bool ready;
        std::string message;
        bool water;
    } cases[] = {
        {"version 1", PropIdMap(1, 0, 4, 4), 1, true, "", false},
        {"version 2", PropIdMap(2, 3, 4, 4), 1, true, "", true},
        // The count is (bytes - 8) / 12 for both versions: 8 bytes more on
        // a version-2 map count one element that is not there.
        {"version 2 with 8 bytes over", [] { BlobBytes b = PropIdMap(2, 3, 4, 4); b.resize(b.size() + 8); return b; }(),
         1, false, mismatch, false},
        {"version 3", PropIdMap(3, 0, 4, 4), 1, false, fallBack, false},
        {"count off by one", PropIdMap(1, 0, 5, 4), 1, false, mismatch, false},
        {"truncated", BlobBytes{1, 0, 0}, 1, false, "", false},
        {"occlusion mode 0", PropIdMap(1, 0, 4, 4), 0, false, "", false},
    };
    for (const auto& c : cases) {
        // Drops what the case before loaded, so a map that is refused cannot look ready because of
        // an earlier one. The log capture starts afterwards and sees only what Load writes.
        IGrOcclusionUnloadTome();
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, c.mode);
        CLogCapture log;
        Load(16, c.map);
        EXPECT_EQ(IGrOcclusionStaticOcclusionIsReady(), c.ready) << c.name;
        const std::vector<std::string> lines = log.Take();
        // Compares the last line logged, or an empty string when there is none. The truncated map
        // and occlusion mode 0 must therefore fail without a message.
        EXPECT_EQ(lines.empty() ? std::string() : lines.back(), c.message) << c.name;
        EXPECT_EQ(IGrOcclusionHasStaticWater(), c.water) << c.name;
    }
    IGrOcclusionUnloadTome();
    // The last case left the mode at 0, and nothing would load without this.
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    Load(16, PropIdMap(2, 3, 2, 2));
    EXPECT_TRUE(IGrOcclusionStaticOcclusionIsReady());
    EXPECT_EQ(IGrOcclusionPropHandle(101, 201), GR_OCCLUSION_STATIC | 1u);
    // Key 101 belongs to element 1, but no element pairs it with 202, so a match on the first key
    // alone is not enough.
    EXPECT_EQ(IGrOcclusionPropHandle(101, 202), GR_OCCLUSION_NO_HANDLE);
}

TEST_F(GrOcclusionTest, WithoutTheKitNoTomeLoads) {
    // Takes away the kit that SetUp installed. The map and tome are both well formed, so the
    // missing kit is the only reason for the refusal.
    GrOcclusionSetKit(nullptr);
    Load();
    EXPECT_FALSE(IGrOcclusionStaticOcclusionIsReady());
    // The active state is asked for after a refresh, as in the test below, where the same two
    // calls give true once a tome is loaded.
    IGrOcclusionRefreshActive();
    EXPECT_FALSE(IGrOcclusionIsActive());
}

TEST_F(GrOcclusionTest, DynamicHandlesAreCompactedReusedAndStaleAfterAReload) {
    Load();
    IGrOcclusionRefreshActive();
    EXPECT_TRUE(IGrOcclusionIsActive());
    const uint32_t generation = IGrOcclusionGetGeneration();
    const uint32_t a = Register(0x10, 0, 0, 10, 10);
    const uint32_t b = Register(0x20, 100, 100, 110, 110);
    const uint32_t c = Register(0x30, 200, 200, 210, 210);
    // A handle holds the object's index in its low bits and the generation above them. The first
    // object after a load has index 0, so only the generation is left to see.
    EXPECT_EQ(a, 0u | generation << GR_OCCLUSION_GENERATION_SHIFT);
    EXPECT_EQ(c & GR_OCCLUSION_INDEX_MASK, 2u);
    EXPECT_EQ(IGrOcclusionGetDynamicCount(), 3u);
    IGrOcclusionUnregisterHandle(b);
    // Releasing the same handle twice must change nothing more: the count after compaction is
    // still that of a, c and d.
    IGrOcclusionUnregisterHandle(b);
    EXPECT_EQ(IGrOcclusionGetUser(b), 0u);
    EXPECT_EQ(IGrOcclusionGetCellCount(b), 0u);
    // Until the frame's compaction the index is not given again.
    const uint32_t d = Register(0x40, 0, 0, 1, 1);
    EXPECT_EQ(d & GR_OCCLUSION_INDEX_MASK, 3u);
    IGrOcclusionCompactHandles();
    // Four indices were given out and b's is dropped. Handles c and d keep their indices 2 and 3
    // and still find their users, so callers need not fetch new handles after a compaction.
    EXPECT_EQ(IGrOcclusionGetDynamicCount(), 3u);
    EXPECT_EQ(IGrOcclusionGetUser(c), 0x30u);
    EXPECT_EQ(IGrOcclusionGetUser(d), 0x40u);
    float min[3], max[3];
    ASSERT_TRUE(IGrOcclusionGetBox(c, min, max));
    EXPECT_EQ(min[0], 200.0f);
    // Registered with z from 0 to 10. Negating swaps the ends, so the stored minimum is -10 and
    // the maximum 0.
    EXPECT_EQ(min[2], -10.0f);  // z negated
    EXPECT_EQ(max[2], 0.0f);
    const uint32_t e = Register(0x50, 0, 0, 1, 1);
    // Index 1 was b's, and is free to be given again now that the compaction has run.
    EXPECT_EQ(e & GR_OCCLUSION_INDEX_MASK, 1u);
    // The next map makes every earlier handle stale.
    IGrOcclusionUnloadTome();
    Load();
    // An unload and load together advance the generation by one, and the mask makes it wrap to 0
    // after the highest value.
    EXPECT_EQ(IGrOcclusionGetGeneration(), (generation + 1) & GR_OCCLUSION_GENERATION_MASK);
    const uint32_t f = Register(0x60, 0, 0, 1, 1);
    CLogCapture log;
    // Handle a had index 0 in the old generation, and f is the first object of the new one. Only
    // the generation keeps this call from removing f.
    IGrOcclusionUnregisterHandle(a);
    IGrOcclusionUnregisterHandle(c);
    EXPECT_EQ(IGrOcclusionGetUser(f), 0x60u);
    EXPECT_EQ(IGrOcclusionGetDynamicCount(), 1u);
    // Here the generation is current but the index lies past the single object registered, which
    // is the one case logged. The exact match on the log also shows that the two stale handles
    // above were ignored silently.
    IGrOcclusionUnregisterHandle(f + 5);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Error:CIGrOcclusionObjectManager::UnRegisterHandle() -- incoming "
                                                   "handle was outside of the range of allocated handles."}));
}

TEST_F(GrOcclusionTest, TheCountWarningIsLoggedOnceAtTheSixtyThousandAndSecond) {
    Load();
    CLogCapture log;
    // Goes one past the maximum without a word in the log. Every registration must still return a
    // handle, since the maximum is a threshold for a warning and not a hard stop.
    for (uint32_t i = 0; i < GR_OCCLUSION_DYNAMIC_MAX + 1; ++i)
        ASSERT_NE(Register(0x10 + i * 4, 0, 0, 1, 1), GR_OCCLUSION_NO_HANDLE);
    EXPECT_TRUE(log.Take().empty());
    // This is the object that logs the warning; the one after it must not log it again. Both user
    // values lie below the loop's first, 0x10, so they repeat none of it.
    Register(0x8, 0, 0, 1, 1);
    Register(0xC, 0, 0, 1, 1);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Perf:Occlusion dynamic object count exceeded max of 60000"}));
}

TEST_F(GrOcclusionTest, BoxesFillTheCellsTheyCoverAndAlwaysVisibleItemsOnlyTheirOwn) {
    Load();
    // The first box spans 0..9216; the grid that takes it grows by a cell
    // beyond, to 5 x 5 cells of 3072 (a cell's side is the extent over the
    // cells less one).
    const uint32_t all = Register(0x8, 0, 0, 9216, 9216);
    // With cells of 3072, the edge at 9216 falls at the start of column 3, so the box covers
    // columns 0 to 3 and as many rows: 4 * 4 = 16.
    EXPECT_EQ(IGrOcclusionGetCellCount(all), 16u);
    const uint32_t corner = Register(0x10, 7000, 7000, 8000, 8000);
    EXPECT_EQ(IGrOcclusionGetCellCount(corner), 1u);
    // From 100 to 5000 crosses the border at 3072 once and stays in row 0, hence two cells.
    const uint32_t wide = Register(0x20, 100, 100, 5000, 200);
    EXPECT_EQ(IGrOcclusionGetCellCount(wide), 2u);
    // This box reaches far outside the grid but must not widen it; the cell counts checked next
    // still rest on a side of 3072.
    const uint32_t always = Register(ALWAYS_VISIBLE_USER, -50000, -50000, 50000, 50000);
    EXPECT_TRUE(IGrOcclusionIsInSpecialCell(always));
    // Moved within its cell, then across every column.
    const float min[3] = {10, 10, 0}, max[3] = {20, 20, 1};
    IGrOcclusionSetHandleBounds(wide, min, max);
    EXPECT_EQ(IGrOcclusionGetCellCount(wide), 1u);
    const float wideMin[3] = {10, 10, 0}, wideMax[3] = {9216, 20, 1};
    // From 10 to 9216 takes in columns 0 to 3 of a single row.
    IGrOcclusionSetHandleBounds(wide, wideMin, wideMax);
    EXPECT_EQ(IGrOcclusionGetCellCount(wide), 4u);
    // A box past the grid widens it, by the old extent beyond the box, to 11
    // columns of about 3130, and every object is placed again.
    const uint32_t far = Register(0x30, 19000, 0, 19010, 10);
    EXPECT_EQ(IGrOcclusionGetCellCount(far), 1u);
    EXPECT_EQ(IGrOcclusionGetCellCount(corner), 1u);
    // The wider columns put 9216 in column 2, since 9216 / 3130 is about 2.9, so this box now
    // covers 3 columns. The rows are as before, which leaves the large box 3 * 4 = 12 cells.
    EXPECT_EQ(IGrOcclusionGetCellCount(wide), 3u);
    EXPECT_EQ(IGrOcclusionGetCellCount(all), 12u);
    EXPECT_TRUE(IGrOcclusionIsInSpecialCell(always));

    // A view of x < 4000 sees the cells there, and the special cell last.
    const float planes[1][4] = {{-1, 0, 0, 4000}};
    const float viewMin[2] = {-1e6f, -1e6f}, viewMax[2] = {1e6f, 1e6f};
    TArray<GrOcclusionCell*> cells;
    IGrOcclusionCollectCells(planes, 1, viewMin, viewMax, 0x40, &cells);
    ASSERT_GE(cells.Count(), 2u);
    bool sawWide = false, sawFar = false;
    // Stops before the last entry, which is the special cell and is checked by itself below. Each
    // collected cell must carry the mark passed in, 0x40.
    for (unsigned i = 0; i + 1 < cells.Count(); ++i) {
        EXPECT_EQ(cells[i]->mark, 0x40u);
        for (const uint32_t handle : cells[i]->handles) {
            sawWide |= handle == wide;
            sawFar |= handle == far;
        }
    }
    EXPECT_TRUE(sawWide);
    // The far object is in column 6, which starts near x = 18800, well past the plane.
    EXPECT_FALSE(sawFar);
    ASSERT_EQ(cells.Top()->handles.Count(), 1u);
    EXPECT_EQ(cells.Top()->handles[0], always);
}

// Objects that arrive outwards, block after block, each widen the grid past
// the last: every object still covers only the cells of its box.
TEST_F(GrOcclusionTest, ObjectsArrivingOutwardsKeepTheirCells) {
    Load();
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < 5000; ++i) {
        // The largest x, 4999 * 3072 = 15356928, is below 2^24, so a float holds it and the small
        // offsets added to it exactly.
        const float x = static_cast<float>(i) * 3072.0f;
        handles.push_back(Register(0x10 + i * 4, x + 10, 10, x + 20, 20));
    }
    for (const uint32_t handle : {handles.front(), handles[2500], handles.back()})
        EXPECT_LE(IGrOcclusionGetCellCount(handle), 2u);
    EXPECT_EQ(IGrOcclusionGetDynamicCount(), 5000u);
}

TEST_F(GrOcclusionTest, StaticEntriesByPropKeyIndexAndStaticWater) {
    // A version-2 map with a water count of 2 and three elements, so the water test below has two
    // entries to fill.
    Load(16, PropIdMap(2, 2, 3, 3));
    // Only its address matters: it is handed over as the scene and compared when read back.
    int scene = 0;
    const uint32_t prop = IGrOcclusionPropHandle(102, 202);
    ASSERT_EQ(prop, GR_OCCLUSION_STATIC | 2u);
    IGrOcclusionRegisterStatic(prop, 0x100, &scene);
    EXPECT_EQ(IGrOcclusionGetUser(prop), 0x100u);
    EXPECT_EQ(IGrOcclusionGetScene(prop), &scene);
    const uint32_t indexed = IGrOcclusionIndexedHandle(2, 3, 10);
    // The expected index is 2 * 10 + 3 = 23. It lies above the tome's 16 objects, and the entry
    // can still be registered and read.
    EXPECT_EQ(indexed & GR_OCCLUSION_INDEX_MASK, 23u);
    IGrOcclusionRegisterStatic(indexed, 0x200, &scene);
    EXPECT_EQ(IGrOcclusionGetUser(indexed), 0x200u);
    // One call registers the user for both water entries, and the handle returned is the first;
    // the second follows directly at water + 1.
    const uint32_t water = IGrOcclusionTomeHasStaticWater(0x301, &scene);
    EXPECT_EQ(IGrOcclusionGetUser(water), 0x301u);
    EXPECT_EQ(IGrOcclusionGetUser(water + 1), 0x301u);
    IGrOcclusionUnregisterHandle(prop);
    IGrOcclusionUnregisterHandle(water);
    EXPECT_EQ(IGrOcclusionGetUser(prop), 0u);
    EXPECT_EQ(IGrOcclusionGetUser(water), 0u);
    // Releasing the prop and the water entry must leave other static entries as they were.
    EXPECT_EQ(IGrOcclusionGetUser(indexed), 0x200u);
    // Released through the wrapper, the handle becomes none.
    uint32_t handle = indexed;
    // The wrapper overwrites the variable it is given, so a copy is passed and indexed can still
    // be used to show that the entry is gone.
    IGrOcclusionReleaseHandle(&handle);
    EXPECT_EQ(handle, GR_OCCLUSION_NO_HANDLE);
    EXPECT_EQ(IGrOcclusionGetUser(indexed), 0u);
}

}  // namespace
