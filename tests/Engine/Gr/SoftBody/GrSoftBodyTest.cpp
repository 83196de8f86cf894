// Soft bodies: geometry copied once and handed to the device unchanged,
// model data checked at creation, and the holder and dynaset counts that
// both keep the object alive.

#include <gtest/gtest.h>

#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/SoftBody/GrSoftBody.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"
#include "tests/Support/TestAssertion.h"

namespace {

// A textured quad is turned into soft bodies, whose dynasets are then queried, copied out through
// Output and drawn. Tests that create a body match GrSoftBodyGetDynaset with
// GrSoftBodyReleaseDynaset, and the creation with GrSoftBodyRelease, because both counts must be
// given up before the object goes. Bad input is tested at two points: creation returns null and
// records a data failure, while a mismatched Output call asserts.
constexpr uint32_t FORMAT = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD_SET;  // 32 bytes

// Four vertices of a quad from (-1, 2, 3) to (5, 4, 3).
const std::vector<float> VERTICES = {
    -1, 2, 3, 0, 0, 1, 0, 0,  //
    5,  2, 3, 0, 0, 1, 1, 0,  //
    5,  4, 3, 0, 0, 1, 1, 1,  //
    -1, 4, 3, 0, 0, 1, 0, 1,
};
// Two triangles share the diagonal from vertex 0 to vertex 2.
const uint16_t INDICES[6] = {0, 1, 2, 0, 2, 3};

// Looks the object up by id rather than by pointer, so it can be asked after the last release. The
// flag stays false unless the visitor runs with a non-null object.
bool Alive(uint32_t id) {
    bool found = false;
    IGrIdVisit(DDI_ID_DYNASET, id, [](GrIdObject* object, void* found) { *static_cast<bool*>(found) = object; },
               &found);
    return found;
}

using GrSoftBodyTest = GrEffectDrawTest;

TEST_F(GrSoftBodyTest, KeepsItsGeometryAndDrawsIt) {
    GrSoftBody* body = GrSoftBodyCreate(4, FORMAT, VERTICES.data(), 6, INDICES, 0, nullptr, 7);
    ASSERT_TRUE(body);
    GrDynaset* dynaset = GrSoftBodyGetDynaset(body);
    EXPECT_EQ(dynaset->GetFvf(), FORMAT);
    EXPECT_EQ(dynaset->GetVertexCount(), 4u);
    EXPECT_EQ(dynaset->GetIndexCount(), 6u);
    EXPECT_EQ(GrSoftBodyGetValue(body), 7u);
    EXPECT_EQ(GrSoftBodyGetFloat(body), 0.0f);
    // The centre is the middle of the box: x (-1 + 5) / 2 = 2 and y (2 + 4) / 2 = 3. Half the x
    // size is (5 + 1) / 2 = 3, while the flat z size of 0 comes out as 1.
    EXPECT_FLOAT_EQ(dynaset->BoundsCenter()[0], 2);
    EXPECT_FLOAT_EQ(dynaset->BoundsCenter()[1], 3);
    EXPECT_FLOAT_EQ(dynaset->BoundsHalfExtents()[0], 3);
    EXPECT_FLOAT_EQ(dynaset->BoundsHalfExtents()[2], 1) << "raised to 1";
    EXPECT_FALSE(dynaset->IsWorldSpace());
    // 32 floats of 4 bytes make 128 bytes, exactly four vertices of 32 bytes.
    std::vector<uint8_t> out(VERTICES.size() * 4);
    uint16_t indices[6] = {};
    // Starts at a value other than 0, so the check below proves that Output wrote it.
    uint32_t transformed = 9;
    const GrDynasetOutputArgs args{4, out.data(), FORMAT, 6, indices, nullptr, 0, nullptr, nullptr,
                                   &transformed, 0, nullptr, true};
    dynaset->Output(args);
    EXPECT_EQ(std::memcmp(out.data(), VERTICES.data(), out.size()), 0);
    EXPECT_EQ(std::memcmp(indices, INDICES, sizeof indices), 0);
    EXPECT_EQ(transformed, 0u);
    EXPECT_EQ(DrawFrame(dynaset), 1u);
    // Six indices make two triangles.
    EXPECT_TRUE(DrewCounts(4, 2));
    GrSoftBodyReleaseDynaset(body);
    GrSoftBodyRelease(body);
}

TEST_F(GrSoftBodyTest, WithoutIndicesCopiesNoIndices) {
    GrSoftBody* body = GrSoftBodyCreate(4, FORMAT, VERTICES.data(), 0, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(body);
    GrDynaset* dynaset = GrSoftBodyGetDynaset(body);
    EXPECT_EQ(dynaset->GetIndexCount(), 0u);
    std::vector<uint8_t> out(VERTICES.size() * 4);
    // A real address is passed with an index count of 0, so any index copied by mistake would
    // change this value.
    uint16_t guard = 0xABCD;
    uint32_t transformed = 0;
    dynaset->Output({4, out.data(), FORMAT, 0, &guard, nullptr, 0, nullptr, nullptr, &transformed, 0, nullptr, true});
    EXPECT_EQ(guard, 0xABCD);
    GrSoftBodyReleaseDynaset(body);
    GrSoftBodyRelease(body);
}

TEST_F(GrSoftBodyTest, CopyingWithOtherCountsOrFormatAsserts) {
    GrSoftBody* body = GrSoftBodyCreate(4, FORMAT, VERTICES.data(), 6, INDICES, 0, nullptr, 0);
    ASSERT_TRUE(body);
    GrDynaset* dynaset = GrSoftBodyGetDynaset(body);
    // Twice the needed size, so the request for five vertices, 160 bytes, would still fit in the
    // 256 bytes if the assertion did not stop it.
    std::vector<uint8_t> out(VERTICES.size() * 8);
    uint16_t indices[6];
    uint32_t transformed = 0;
    EXPECT_ASSERTION(
        dynaset->Output({5, out.data(), FORMAT, 6, indices, nullptr, 0, nullptr, nullptr, &transformed, 0, nullptr, true}),
        "vertexCount == m_vertexCount");
    // The counts are right here, which leaves the format as the one mismatch.
    EXPECT_ASSERTION(dynaset->Output({4, out.data(), GR_FVF_POSITION, 6, indices, nullptr, 0, nullptr, nullptr,
                                      &transformed, 0, nullptr, true}),
                     "vertexFvf == m_vertexFormat");
    GrSoftBodyReleaseDynaset(body);
    GrSoftBodyRelease(body);
}

TEST_F(GrSoftBodyTest, RefusesDataThatDoNotHoldTogether) {
    // With four vertices the highest valid index is 3, so 4 is the first one out of range.
    const uint16_t past[3] = {0, 1, 4};
    const uint32_t hugeSlot = 0x10000;
    struct Case {
        const char* what;
        uint32_t vertexCount, format;
        const void* vertices;
        uint32_t indexCount;
        const uint16_t* indices;
        uint32_t boneCount;
        const uint32_t* boneSlots;
    };
    // Each row spoils one part of an otherwise good call. 0x10001 vertices is one more than the
    // 65536 that 16-bit indices can reach, and it has to be refused before the vertices are read,
    // since the array holds four.
    const Case cases[] = {
        {"no positions", 4, GR_FVF_NORMAL, VERTICES.data(), 6, INDICES, 0, nullptr},
        {"compressed positions", 4, FORMAT | GR_FVF_POSITION_COMPRESSED, VERTICES.data(), 6, INDICES, 0, nullptr},
        {"index past the vertices", 4, FORMAT, VERTICES.data(), 3, past, 0, nullptr},
        {"vertices without an array", 4, FORMAT, nullptr, 6, INDICES, 0, nullptr},
        {"indices without an array", 4, FORMAT, VERTICES.data(), 6, nullptr, 0, nullptr},
        {"past 16-bit indices", 0x10001, FORMAT, VERTICES.data(), 0, nullptr, 0, nullptr},
        {"bone slot past the table", 4, FORMAT, VERTICES.data(), 6, INDICES, 1, &hugeSlot},
    };
    for (const Case& c : cases) {
        // The counter is read again for each case, so a case must add exactly one failure, neither
        // none nor several.
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(GrSoftBodyCreate(c.vertexCount, c.format, c.vertices, c.indexCount, c.indices, c.boneCount,
                                   c.boneSlots, 0),
                  nullptr)
            << c.what;
        EXPECT_EQ(DataCheckGetFailures(), failures + 1) << c.what;
    }
}

TEST_F(GrSoftBodyTest, LivesWhileEitherCountHoldsIt) {
    // Both release orders are run, so neither count can be the one that alone decides the object's
    // life.
    for (const bool dynasetFirst : {true, false}) {
        GrSoftBody* body = GrSoftBodyCreate(4, FORMAT, VERTICES.data(), 6, INDICES, 0, nullptr, 0);
        ASSERT_TRUE(body);
        // The id is kept because the body pointer must not be used after the last release.
        const uint32_t id = GrSoftBodyGetDynaset(body)->GetId();
        GrSoftBodyAddRef(body);
        EXPECT_EQ(GrSoftBodyGetRefCount(body), 2u);
        // Undoes the extra AddRef, leaving one holder count and one dynaset count for the steps
        // below.
        GrSoftBodyRelease(body);
        if (dynasetFirst)
            GrSoftBodyReleaseDynaset(body);
        else
            GrSoftBodyRelease(body);
        // One of the two counts is gone and the other still holds the object.
        EXPECT_TRUE(Alive(id)) << dynasetFirst;
        if (dynasetFirst)
            GrSoftBodyRelease(body);
        else
            GrSoftBodyReleaseDynaset(body);
        EXPECT_FALSE(Alive(id)) << dynasetFirst;
    }
}

}  // namespace
