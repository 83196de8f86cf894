// The dynaset base: bounds and their listener, groups and transform slots,
// and the device's calls by id down to a dynaset's output.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrDyn.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestExitMark.h"

namespace {

// Exercises the dynaset base through a small concrete subclass that returns fixed counts and
// records what its output call receives. The tests set bounds and watch the listener, build
// dynasets from group and slot lists, and then go through the device calls, which find the dynaset
// by id, fetch the frustum from a scene hook and end in the subclass's output. Listener calls and
// draw callbacks are gathered in shared static state, which the fixture clears before each test.
// Each dynaset made here starts with one reference held for the test, which must release it.
class CTestDynaset final : public GrDynaset {
public:
    static CTestDynaset* Make(uint32_t slot, uint16_t type = GR_DYNASET_APP) {
        return Held(MemNew<CTestDynaset>(MemCategoryGetGrDynaset(), slot, type));
    }
    static CTestDynaset* Make(uint32_t groups, const uint32_t* counts, uint32_t transforms, const uint32_t* slots) {
        return Held(MemNew<CTestDynaset>(MemCategoryGetGrDynaset(), groups, counts, transforms, slots));
    }

    uint32_t GetFvf() override { return GR_FVF_POSITION_FOR_TEST; }
    bool LosesInformation(uint32_t) override { return false; }
    uint32_t GetIndexCount() override { return 6; }
    uint32_t GetVertexCount() override { return 4; }
    uint32_t Output(const GrDynasetOutputArgs& args) override {
        m_last = args;
        // The view is reached through a pointer, so the numbers checked later are copied out while
        // the call is still running.
        m_viewX = args.view->m[0][3];
        m_farCorner = args.corners[4];
        // Records whether the draw callback had already run when output began, which a count read
        // afterwards could not show.
        m_callbackSeenFirst = s_callbacks > 0;
        *args.transformed = 1;
        return 77;
    }

    static constexpr uint32_t GR_FVF_POSITION_FOR_TEST = 0x109;
    // Static because the draw callback is a plain function given only a number, with no way to
    // reach the dynaset.
    static inline int s_callbacks = 0;
    GrDynasetOutputArgs m_last{};
    float m_viewX = 0;
    Coord3f m_farCorner{};
    bool m_callbackSeenFirst = false;

private:
    // The constructors and destructor are private, so the allocator behind MemNew needs this
    // access to build the object.
    friend struct ::MemAccess;
    CTestDynaset(uint32_t slot, uint16_t type) : GrDynaset(slot, type) {}
    CTestDynaset(uint32_t groups, const uint32_t* counts, uint32_t transforms, const uint32_t* slots)
        : GrDynaset(groups, counts, transforms, slots, GR_DYNASET_BASE) {}
    ~CTestDynaset() override = default;
    // Takes the caller's reference at once, so a test ends a dynaset with Release and not with
    // delete.
    static CTestDynaset* Held(CTestDynaset* dynaset) {
        dynaset->AddRef();
        return dynaset;
    }
};

struct ListenerCall {
    uint32_t value;
    void* object;
    bool world;
};
std::vector<ListenerCall> s_listened;

void Listen(uint32_t value, void* object, bool world) { s_listened.push_back({value, object, world}); }

class GrDynTest : public TestDataHome {
protected:
    TestExitMark m_exits;  // the id tables end with the test
    void SetUp() override {
        TestDataHome::SetUp();
        GrIdStartup();
        s_listened.clear();
        CTestDynaset::s_callbacks = 0;
    }
    // The hooks are emptied first so that no test's lambda stays installed, and the id tables end
    // before the base fixture goes.
    void TearDown() override {
        GrDeviceSetSceneHooks(GrSceneHooks{});
        m_exits.Run();
        TestDataHome::TearDown();
    }
};

// Compares exactly, and only as many lanes as are listed: three values leave the fourth lane
// unchecked. The message uses i - 1 because the comparison has already advanced i.
void ExpectLanes(const float* lanes, std::initializer_list<float> expected) {
    unsigned i = 0;
    for (float value : expected)
        EXPECT_EQ(lanes[i++], value) << "lane " << i - 1;
}

}  // namespace

TEST_F(GrDynTest, BoundsAreStoredWithAFloorAndOutOfRangeBoundsBecomeAnEmptyModelBox) {
    CTestDynaset* dynaset = CTestDynaset::Make(0);
    int object = 0;
    GrDynasetSetBoundsListener(dynaset, &Listen, &object, 12);
    const float minimum[4] = {0, 0, 0, 0};
    const float maximum[4] = {4, 0, 2, 0};
    // The corners (0, 0, 0) and (4, 0, 2) give the centre (2, 0, 1) and half extents (2, 0, 1).
    // The flat y is then raised to the floor of 1, and so is the unused fourth lane.
    GrDynasetSetBoundsMinMax(dynaset, minimum, maximum, true);
    ExpectLanes(dynaset->BoundsCenter(), {2, 0, 1});
    ExpectLanes(dynaset->BoundsHalfExtents(), {2, 1, 1, 1});
    EXPECT_TRUE(dynaset->IsWorldSpace());
    ASSERT_EQ(s_listened.size(), 1u);
    EXPECT_EQ(s_listened[0].value, 12u);
    EXPECT_EQ(s_listened[0].object, &object);
    EXPECT_TRUE(s_listened[0].world);

    // Each bad value on a dynaset of its own type, so that the log's repeat
    // filter sees three different lines.
    const float bads[3] = {2000000.0f, NAN, -1000001.0f};
    for (uint16_t i = 0; i < 3; ++i) {
        CTestDynaset* other = CTestDynaset::Make(0, static_cast<uint16_t>(2 + i));
        GrDynasetSetBoundsListener(other, &Listen, &object, 13);
        CLogCapture log;
        // Only the x of the centre is bad, yet the whole box is replaced: centre 0, half extents
        // 1, and model space even though world space was asked for. The listener is told the
        // corrected space, not the requested one.
        const float center[4] = {bads[i], 0, 0, 0};
        const float extents[4] = {5, 5, 5, 5};
        GrDynasetSetBounds(other, center, extents, true);
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(lines.size(), 1u) << bads[i];
        const std::string expected = "Invalid dynaset (of type " + std::to_string(2 + i) + ") bounds (world space=true)";
        EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0];
        ExpectLanes(other->BoundsCenter(), {0, 0, 0});
        ExpectLanes(other->BoundsHalfExtents(), {1, 1, 1, 1});
        EXPECT_FALSE(other->IsWorldSpace());
        EXPECT_FALSE(s_listened.back().world);
        other->Release();
    }
    // The edge of the range is still valid; clearing gives the unit box.
    const float edge[4] = {1000000.0f, -1000000.0f, 0, 0};
    // The same values serve as centre and half extents. In x the box reaches 1000000 + 1000000 =
    // 2000000 and is still accepted, so the limit holds for the values given and not for the far
    // side of the box.
    GrDynasetSetBounds(dynaset, edge, edge, false);
    ExpectLanes(dynaset->BoundsCenter(), {1000000.0f, -1000000.0f, 0});
    GrDynasetClearBounds(dynaset);
    ExpectLanes(dynaset->BoundsHalfExtents(), {1, 1, 1, 1});
    GrDynasetSetBoundsListener(dynaset, nullptr, nullptr, 0);
    GrDynasetClearBounds(dynaset);
    // Six calls: one for the corners, three for the bad boxes, one for the edge and one for the
    // first clear. The second clear adds none, as the listener was removed before it.
    EXPECT_EQ(s_listened.size(), 6u);
    dynaset->Release();
}

TEST_F(GrDynTest, GroupsAndTransformSlots) {
    CTestDynaset* single = CTestDynaset::Make(5);
    uint32_t count;
    const uint32_t* slots;
    GrDynasetGetTransforms(single, &count, &slots);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(slots[0], 5u);
    // The matrix slot count is the highest slot plus one, not the number of slots used: slot 5
    // alone needs 6, and the list 4, 9, 2 further down needs 10.
    EXPECT_EQ(single->MatrixSlotCount(), 6u);
    single->Release();

    // Without counts each group gets one transform, and without a slot list they all use slot 0,
    // so three groups still need a single matrix slot.
    CTestDynaset* three = CTestDynaset::Make(0, nullptr, 3, nullptr);
    EXPECT_EQ(three->GroupCount(), 3u);
    EXPECT_EQ(three->GroupTransformCounts()[2], 1u);
    EXPECT_EQ(three->MatrixSlotCount(), 1u);
    // The same packed box in every group's record.
    const float center[4] = {1, 2, 3, 0};
    const float extents[4] = {0.5f, 4, 1, 0};
    GrDynasetSetBounds(three, center, extents, true);
    // A packed box holds half floats, with the centre in places 0 to 2 and the half extents from
    // place 3. 0x3c00 is 1.0 and 0x4400 is 4.0, so the floor of 1 shows up in the packed form too.
    GrGeoPackedBox boxes[3];
    EXPECT_TRUE(GrDynasetGetGroupBounds(three, boxes));
    for (const GrGeoPackedBox& box : boxes) {
        EXPECT_EQ(box.half[0], 0x3c00);
        EXPECT_EQ(box.half[2], MathFloatToHalf(3));
        EXPECT_EQ(box.half[3], 0x3c00) << "half extent 0.5 raised to 1";
        EXPECT_EQ(box.half[4], 0x4400);
    }
    three->Release();

    const uint32_t counts[2] = {2, 1};
    const uint32_t list[3] = {4, 9, 2};
    CTestDynaset* listed = CTestDynaset::Make(2, counts, 3, list);
    GrDynasetGetTransforms(listed, &count, &slots);
    // The count comes back as 2 although the slot pointer leads to all 3 entries, so it must not
    // be taken for the length of the list.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::vector<uint32_t>(slots, slots + 3), (std::vector<uint32_t>{4, 9, 2}));
    EXPECT_EQ(listed->MatrixSlotCount(), 10u);
    listed->Release();

    // The second group has no transform at all, which the constructor refuses with an assertion.
    const uint32_t zero[2] = {1, 0};
    EXPECT_ASSERTION(CTestDynaset::Make(2, zero, 2, nullptr), "m_groupTransformCount[group]");
}

TEST_F(GrDynTest, TheDeviceReachesTheDynasetByIdAndItsOutputGetsTheFrustum) {
    CTestDynaset* dynaset = CTestDynaset::Make(0, GR_DYNASET_HEIGHTMAP);
    const uint32_t id = dynaset->GetId();
    EXPECT_EQ(GrDynasetDdiGetLock(id), &dynaset->Lock());
    EXPECT_EQ(GrDynasetDdiGetFvf(id), CTestDynaset::GR_FVF_POSITION_FOR_TEST);
    EXPECT_EQ(GrDynasetDdiGetIndexCount(id), 6u);
    EXPECT_EQ(GrDynasetDdiGetVertexCount(id), 4u);
    EXPECT_EQ(GrDynasetDdiGetMemCategory(id), MemCategoryGetGrHeightmap());

    GrSceneHooks hooks{};
    // The hook stores the frustum id in the view matrix, so reading 42 back from the view proves
    // that the id given to the output call reached the hook.
    hooks.frustumOutputData = [](uint32_t frustumId, GrFrustumOutputData* data) {
        data->view.m[0][3] = static_cast<float>(frustumId);
        data->corners[4] = {1, 2, 3};
        data->perspective = false;
        return true;
    };
    GrDeviceSetSceneHooks(hooks);
    // The callback adds its registered value, here 1, to the counter, so the counter is above zero
    // only if the callback ran.
    GrDynasetSetDrawCallback(
        dynaset, [](uint32_t value) { CTestDynaset::s_callbacks += static_cast<int>(value); }, 1);
    uint8_t vertices[64];
    uint16_t indices[6];
    const uint32_t map[2] = {1, 0};
    Matrix43 matrices[2];
    uint32_t transformed = 0;
    // The vertex format passed here, 0x9, differs from the 0x109 the dynaset reports, so the check
    // below shows that output gets the caller's format. The 77 is the subclass's own return value
    // handed back unchanged.
    EXPECT_EQ(GrDynasetDdiOutput(4, vertices, 0x9, 6, indices, id, 42, map, 2, matrices, &transformed, 0x800000),
              77u);
    EXPECT_TRUE(dynaset->m_callbackSeenFirst);
    const GrDynasetOutputArgs& args = dynaset->m_last;
    EXPECT_EQ(args.vertexCount, 4u);
    EXPECT_EQ(args.vertices, vertices);
    EXPECT_EQ(args.fvf, 0x9u);
    EXPECT_EQ(args.indexCount, 6u);
    EXPECT_EQ(args.indices, indices);
    EXPECT_EQ(args.groupMap, map);
    EXPECT_EQ(args.groupMatrixCount, 2u);
    EXPECT_EQ(args.groupMatrices, matrices);
    EXPECT_EQ(args.renderFlags, 0x800000u);
    EXPECT_EQ(transformed, 1u);
    EXPECT_FALSE(args.perspective);
    EXPECT_EQ(dynaset->m_viewX, 42.0f);
    EXPECT_EQ(dynaset->m_farCorner.z, 3.0f);
    dynaset->Release();

    // A dynaset of type 8 can be built, but the type indexes the memory category table and lies
    // past its end, so the assertion comes only when the category is looked up.
    CTestDynaset* bad = CTestDynaset::Make(0, 8);
    EXPECT_ASSERTION(GrDynasetDdiGetMemCategory(bad->GetId()), "m_dynasetType < arrsize(DYNASET_MEM_CATEGORIES)");
    bad->Release();
}
