// Graphics id objects: ids per kind with the most recently freed reused
// first, lookups and their failures, and the driver-object marks with the
// release command they lead to.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrId.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestExitMark.h"

namespace {

class CTestIdObject final : public GrIdObject {
public:
    static CTestIdObject* Make(uint32_t kind) { return MemNew<CTestIdObject>(MemCategoryGetGr(), kind); }
    static CTestIdObject* MakeUnregistered() { return MemNew<CTestIdObject>(MemCategoryGetGr()); }

private:
    friend struct ::MemAccess;
    explicit CTestIdObject(uint32_t kind) : GrIdObject(kind) {}
    CTestIdObject() = default;
    ~CTestIdObject() override = default;
};

void Drop(GrIdObject* object) {
    object->AddRef();
    object->Release();
}

// The id tables end with each test: a later test's ids would otherwise
// start from this one's freed ids.
class GrIdTest : public TestDataHome {
protected:
    TestExitMark m_exits;
    void SetUp() override {
        TestDataHome::SetUp();
        GrIdStartup();
    }
    void TearDown() override {
        m_exits.Run();
        TestDataHome::TearDown();
    }
};

}  // namespace

TEST_F(GrIdTest, IdsStartAtOneAndTheMostRecentlyFreedIsReusedFirst) {
    std::vector<CTestIdObject*> objects;
    for (int i = 0; i < 8; ++i)
        objects.push_back(CTestIdObject::Make(DDI_ID_DYNASET));
    const uint32_t first = objects[0]->GetId();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(objects[i]->GetId(), first + static_cast<uint32_t>(i));
    EXPECT_EQ(objects[0]->GetType(), DDI_ID_DYNASET);

    // Free the objects of ids first + 5, then first + 7: the next two get
    // first + 7, then first + 5.
    Drop(objects[5]);
    Drop(objects[7]);
    CTestIdObject* a = CTestIdObject::Make(DDI_ID_DYNASET);
    CTestIdObject* b = CTestIdObject::Make(DDI_ID_DYNASET);
    EXPECT_EQ(a->GetId(), first + 7);
    EXPECT_EQ(b->GetId(), first + 5);
    EXPECT_EQ(IGrIdDeref(DDI_ID_DYNASET, first + 7), a);
    EXPECT_EQ(IGrIdCast(b, DDI_ID_DYNASET), b);

    // A kind of its own counts from its own start; a later registration
    // takes its kind only then.
    CTestIdObject* late = CTestIdObject::MakeUnregistered();
    EXPECT_EQ(late->GetId(), DDI_INVALID_ID);
    EXPECT_EQ(late->GetType(), DDI_IDS);
    IGrIdRegister(late, DDI_ID_LIGHTNING);
    EXPECT_EQ(late->GetType(), DDI_ID_LIGHTNING);
    EXPECT_EQ(IGrIdDeref(DDI_ID_LIGHTNING, late->GetId()), late);
    IGrIdUnregister(late);
    EXPECT_EQ(late->GetId(), DDI_INVALID_ID);
    Drop(late);

    for (int i : {0, 1, 2, 3, 4, 6})
        Drop(objects[i]);
    Drop(a);
    Drop(b);
}

namespace {

// Log lines reach stderr, where a death test reads them after the assertion.
void LogToStderr() {
    LogRegisterCallback([](int, const char16_t* text) {
        for (; *text; ++text)
            fputc(*text < 0x80 ? static_cast<char>(*text) : '?', stderr);
        fputc('\n', stderr);
    });
}

}  // namespace

TEST_F(GrIdTest, LookupsOfTheWrongObjectLogTheirKindsAndAssert) {
    // Id 0 names nothing.
    EXPECT_EXIT(
        {
            LogToStderr();
            IGrIdDeref(DDI_ID_MODEL, 0);
        },
        testing::ExitedWithCode(1), "Dereferenced id object of type 9 is null.");
    EXPECT_EXIT(
        {
            LogToStderr();
            IGrIdCast(CTestIdObject::Make(DDI_ID_TEXTURE), DDI_ID_MODEL);
        },
        testing::ExitedWithCode(1), "Unexpected type on id object.  Expected 9, got 13.");
    EXPECT_ASSERTION(IGrIdCast(CTestIdObject::Make(DDI_ID_TEXTURE), DDI_ID_MODEL), "ptr->m_type == type");
    EXPECT_ASSERTION(IGrIdDeref(DDI_ID_MODEL, 0), "ptr");
    EXPECT_ASSERTION(IGrIdRegister(CTestIdObject::Make(DDI_ID_MODEL), DDI_ID_MODEL), "m_ddiId == DDI_INVALID_ID");
    EXPECT_ASSERTION(IGrIdDeref(DDI_IDS, 1), "type < DDI_IDS");
}

TEST_F(GrIdTest, MarksGrowToTheIdAndOnlyAMarkedIdIsReleased) {
    const uint32_t kind = DDI_ID_MATERIAL_FILE;
    IGrIdFreeDdiMarks();
    EXPECT_EQ(IGrIdGetMarkWordCount(kind), 0u);
    IGrIdMarkDdiObject(kind, 100);
    EXPECT_EQ(IGrIdGetMarkWordCount(kind), 4u);
    EXPECT_TRUE(IGrIdIsDdiObjectMarked(kind, 100));
    for (uint32_t id = 0; id < 96; ++id)
        EXPECT_FALSE(IGrIdIsDdiObjectMarked(kind, id));
    IGrIdUnmarkDdiObject(kind, 100);
    EXPECT_FALSE(IGrIdIsDdiObjectMarked(kind, 100));
    // Releasing an id past the array, or an unmarked one, changes nothing
    // (and needs no device).
    IGrIdReleaseDdiObject(kind, 5000);
    IGrIdReleaseDdiObject(kind, 100);
    EXPECT_EQ(IGrIdGetMarkWordCount(kind), 4u);
    IGrIdFreeDdiMarks();
    EXPECT_EQ(IGrIdGetMarkWordCount(kind), 0u);
}

namespace {

std::vector<uint32_t> s_released;

void NoteRelease(DxContext*, uint32_t kind, uint32_t id) {
    s_released.push_back(kind);
    s_released.push_back(id);
}

}  // namespace

TEST_F(GrDeviceTest, UnregisteringAMarkedIdHasTheDriverReleaseItsObject) {
    ASSERT_TRUE(Create());
    DdiSetReleaseHandler(DDI_ID_MATERIAL, &NoteRelease);
    s_released.clear();
    CTestIdObject* marked = CTestIdObject::Make(DDI_ID_MATERIAL);
    CTestIdObject* plain = CTestIdObject::Make(DDI_ID_MATERIAL);
    const uint32_t markedId = marked->GetId();
    IGrIdMarkDdiObject(DDI_ID_MATERIAL, markedId);
    Drop(plain);
    EXPECT_TRUE(s_released.empty());
    Drop(marked);
    EXPECT_EQ(s_released, (std::vector<uint32_t>{DDI_ID_MATERIAL, markedId}));
    EXPECT_FALSE(IGrIdIsDdiObjectMarked(DDI_ID_MATERIAL, markedId));
    DdiSetReleaseHandler(DDI_ID_MATERIAL, nullptr);
}
