// Hint records read into hint definitions: the fields, a record of another
// type or cut short by the content's end, an anchor out of range, and a
// record changed under the same address.

#include <gtest/gtest.h>

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Hint/HintContent.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

namespace HR = ContentSchema::HintRecord;

class HintContentTest : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        ASSERT_TRUE(ContentArenaStartup());
    }
    static uint32_t Record(uint32_t type, uint32_t bytes = HR::DEF_BYTES) {
        const uint32_t at = ContentArenaAlloc(bytes);
        Put(at, ContentSchema::RECORD_TYPE, type);
        return at;
    }
    static void Put(uint32_t at, uint32_t offset, uint32_t value) {
        BytesStoreLe32(ContentArenaRange(at + offset, 4), value);
    }
    static const void* At(uint32_t at) { return ContentArenaRange(at, 4); }
};

TEST_F(HintContentTest, ARecordGivesItsFieldsOnceAndOtherRecordsGiveNone) {
    const uint32_t at = Record(HR::CONTENT_TYPE_HINT);
    Put(at, ContentSchema::RECORD_DATA_ID, 12);
    Put(at, HR::DEF_FLAGS, HintClient::HINT_FLAG_TITLE | HintClient::HINT_FLAG_NO_CLOSE);
    Put(at, HR::DEF_KIND, 1);
    Put(at, HR::DEF_CATEGORY, 6);
    Put(at, HR::DEF_IMAGE, 0x2FEE5);
    Put(at, HR::DEF_ANCHOR, 54);
    Put(at, HR::DEF_MIN_LEVEL, 3);
    const HintClient::HintDef* hint = HintClient::HintContentGet(At(at));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->id, 12u);
    EXPECT_EQ(hint->flags, HintClient::HINT_FLAG_TITLE | HintClient::HINT_FLAG_NO_CLOSE);
    EXPECT_EQ(hint->kind, 1u);
    EXPECT_EQ(hint->category, 6u);
    EXPECT_EQ(hint->image, 0x2FEE5u);
    EXPECT_EQ(hint->anchor, 54u);
    EXPECT_EQ(hint->minLevel, 3u);
    EXPECT_EQ(hint->text, nullptr);  // no text id
    EXPECT_EQ(HintClient::HintContentGet(At(at)), hint);

    // The same address with other bytes (content loaded again) is read
    // again into the same definition; an anchor past the last floats.
    Put(at, HR::DEF_ANCHOR, 900);
    EXPECT_EQ(HintClient::HintContentGet(At(at)), hint);
    EXPECT_EQ(hint->anchor, HintClient::HINT_ANCHOR_NONE);

    EXPECT_EQ(HintClient::HintContentGet(At(Record(25))), nullptr);
    EXPECT_EQ(HintClient::HintContentGet(nullptr), nullptr);
}

TEST_F(HintContentTest, ARecordCutShortByTheContentsEndGivesNone) {
    // Only the header lies in the content: its hint fields do not.
    const uint32_t at = Record(HR::CONTENT_TYPE_HINT, ContentSchema::RECORD_HEADER_BYTES);
    ASSERT_EQ(ContentArenaRange(at, HR::DEF_BYTES), nullptr) << "the arena continues past the record";
    EXPECT_EQ(HintClient::HintContentGet(At(at)), nullptr);
}

}  // namespace
