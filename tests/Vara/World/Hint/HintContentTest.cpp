// Hint records read into hint definitions: the fields, a record of another
// type or cut short by the content's end, an anchor out of range, a record
// changed under the same address, and the input actions its text names,
// damaged ones left out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Hint/HintContent.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

namespace HR = ContentSchema::HintRecord;
namespace IA = ContentSchema::InputActionRecord;

// Builds content records byte by byte in the content arena, reads them through HintContentGet and
// compares the resulting definitions. Records are handled as arena offsets, and At turns an offset
// into the address the reader takes. Damaged input is judged by how far the data check failure
// counter moves, so a test notes the counter just before the read. HintMovementTest further down
// writes and loads a whole content pack instead, because the movement hint is found through the
// configuration.
class HintContentTest : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        ASSERT_TRUE(ContentArenaStartup());
    }
    // Returns the arena offset, not a pointer, since records refer to each other by offset. Only
    // the type is stored here; fields that a test does not Put are expected to read as zero, as
    // with the text id in the first test.
    static uint32_t Record(uint32_t type, uint32_t bytes = HR::DEF_BYTES) {
        const uint32_t at = ContentArenaAlloc(bytes);
        Put(at, ContentSchema::RECORD_TYPE, type);
        return at;
    }
    // Offsets are relative to the record's start, and the four bytes must lie inside the allocated
    // arena, since ContentArenaRange gives null for a range past its end.
    static void Put(uint32_t at, uint32_t offset, uint32_t value) {
        BytesStoreLe32(ContentArenaRange(at + offset, 4), value);
    }
    // Asks for four bytes only, so a record that is cut short still has an address. Asking for
    // HR::DEF_BYTES would hand the reader null and test another path.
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
    // Unchanged bytes at the same address give the same definition, so callers may compare hints
    // by pointer.
    EXPECT_EQ(HintClient::HintContentGet(At(at)), hint);

    // The same address with other bytes (content loaded again) is read
    // again into the same definition; an anchor past the last floats.
    Put(at, HR::DEF_ANCHOR, 900);
    // This call is what rereads the record, so it has to come before the anchor is checked through
    // the old pointer.
    EXPECT_EQ(HintClient::HintContentGet(At(at)), hint);
    EXPECT_EQ(hint->anchor, HintClient::HINT_ANCHOR_NONE);

    // A record of type 25 is as large as a hint, so only its type can turn it away.
    EXPECT_EQ(HintClient::HintContentGet(At(Record(25))), nullptr);
    EXPECT_EQ(HintClient::HintContentGet(nullptr), nullptr);
}

TEST_F(HintContentTest, TextIdsPastTheGamesTextsAreLoggedAndGiveTheEmptyId) {
    // As the client: ids past the game's texts are not text.
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    const uint32_t at = Record(HR::CONTENT_TYPE_HINT);
    Put(at, HR::DEF_TEXT, 0xFFFFFF00);
    Put(at, HR::DEF_TITLE, 5003);
    const unsigned before = DataCheckGetFailures();
    const HintClient::HintDef* hint = HintClient::HintContentGet(At(at));
    ASSERT_NE(hint, nullptr);
    // The counter runs on across reads, hence the difference. Only 0xFFFFFF00 counts as a failure;
    // 5003 lies within the limit and passes.
    EXPECT_EQ(DataCheckGetFailures() - before, 1u);
    ASSERT_NE(hint->text, nullptr);
    EXPECT_TRUE(TextValidateCoded(hint->text));
    // A bad text id gives the coded form of id 0, not null. Null is kept for a record without a
    // text id, as in the first test.
    EXPECT_EQ(std::u16string(hint->text), std::u16string(TextEncodeStr(0).words));
    ASSERT_NE(hint->title, nullptr);
    EXPECT_EQ(std::u16string(hint->title), std::u16string(TextEncodeStr(5003).words));
}

TEST_F(HintContentTest, ARecordCutShortByTheContentsEndGivesNone) {
    // Only the header lies in the content: its hint fields do not.
    const uint32_t at = Record(HR::CONTENT_TYPE_HINT, ContentSchema::RECORD_HEADER_BYTES);
    // Guards the premise: if the arena had room for HR::DEF_BYTES here, the reader would find a
    // complete record. The short record must therefore be the last allocation.
    ASSERT_EQ(ContentArenaRange(at, HR::DEF_BYTES), nullptr) << "the arena continues past the record";
    EXPECT_EQ(HintClient::HintContentGet(At(at)), nullptr);
}

TEST_F(HintContentTest, TheInputActionsComeFromTheirDefinitionsAndDamagedOnesAreLeftOut) {
    // Gives the offset of a new input action record, which is the value a hint's slot holds.
    // Passing another type makes a slot that points at the wrong kind of record.
    const auto action = [](uint32_t id, uint32_t type = IA::CONTENT_TYPE_INPUT_ACTION) {
        const uint32_t at = Record(type, IA::DEF_BYTES);
        Put(at, IA::DEF_ACTION_ID, id);
        return at;
    };
    // Lays the slots out as consecutive 32-bit offsets, so slot i stands at 4 * i, and gives the
    // offset of the first.
    const auto list = [](const std::vector<uint32_t>& slots) {
        const uint32_t at = ContentArenaAlloc(4 * slots.size());
        for (size_t i = 0; i < slots.size(); ++i)
            Put(at, static_cast<uint32_t>(4 * i), slots[i]);
        return at;
    };
    constexpr uint32_t NONE = HintClient::HINT_ACTION_NONE;
    const struct {
        const char* what;
        // Both first and further are arena offsets, with 0 for no reference. The count is separate
        // from the list so that a case can make the two disagree.
        uint32_t first, further, count;
        uint32_t wantFirst;
        std::vector<uint32_t> wantFurther;
        unsigned failures;
    } cases[] = {
        {"a first and two further", action(52), list({action(0), action(4)}), 2, 52, {0, 4}, 0},
        {"none", 0, 0, 0, NONE, {}, 0},
        {"further ones without a first", 0, list({action(0)}), 1, NONE, {}, 0},
        {"an action past the actions", action(145), 0, 0, NONE, {}, 1},
        {"a slot of another type", action(3, 25), 0, 0, NONE, {}, 1},
        {"a damaged one among the further", action(9), list({action(1), action(999), action(5)}), 3, 9, {1, 5}, 1},
        {"more further ones than the text's parameters", action(9), list(std::vector<uint32_t>(7, action(2))), 7, 9,
         {2, 2, 2, 2, 2}, 1},
        {"a count without a list", action(9), 0, 2, 9, {}, 1},
    };
    for (const auto& c : cases) {
        // A new record for each case has an address of its own, so no definition from an earlier
        // case is reused.
        const uint32_t at = Record(HR::CONTENT_TYPE_HINT);
        Put(at, HR::DEF_ACTION, c.first);
        Put(at, HR::DEF_ACTIONS, c.further);
        Put(at, HR::DEF_ACTION_COUNT, c.count);
        const unsigned before = DataCheckGetFailures();
        const HintClient::HintDef* hint = HintClient::HintContentGet(At(at));
        ASSERT_NE(hint, nullptr) << c.what;
        EXPECT_EQ(DataCheckGetFailures() - before, c.failures) << c.what;
        EXPECT_EQ(hint->firstAction, c.wantFirst) << c.what;
        // A damaged slot leaves no gap: actions 1, 999 and 5 become {1, 5} with a count of 2.
        // Seven slots of action 2 are cut to five and count as one failure, not two.
        EXPECT_EQ(std::vector<uint32_t>(hint->furtherActions, hint->furtherActions + hint->furtherActionCount),
                  c.wantFurther)
            << c.what;
    }
    // A list that runs past the content is left out whole.
    const uint32_t at = Record(HR::CONTENT_TYPE_HINT);
    Put(at, HR::DEF_ACTION, action(9));
    // Allocated last, after the action it names, so that nothing follows its single slot in the
    // arena.
    const uint32_t tail = list({action(1)});
    Put(at, HR::DEF_ACTIONS, tail);
    Put(at, HR::DEF_ACTION_COUNT, 5);
    // Five slots of 4 bytes need 20 bytes, but only the first 4 were allocated.
    ASSERT_EQ(ContentArenaRange(tail, 20), nullptr) << "the arena continues past the list";
    const HintClient::HintDef* hint = HintClient::HintContentGet(At(at));
    ASSERT_NE(hint, nullptr);
    // Even the first slot, which names a valid action, is not kept.
    EXPECT_EQ(hint->furtherActionCount, 0u);
}

// The movement hint is the hint record the configuration names; content
// that names none has none, and says nothing of it.
class HintMovementTest : public WorldContextTest {
protected:
    void Write(bool named) {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(HR::CONTENT_TYPE_HINT);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const Guid other = MakeGuid(2200);
        // This hint is in the pack either way, so a lookup that took just any hint record would be
        // caught in both tests.
        pack.AddStandardRecord(HR::CONTENT_TYPE_HINT, global, &other, 0, 1, u"Hints.Other", nullptr, HR::DEF_BYTES);
        if (named) {
            const Guid guid = CfgTableRowGuid(HintClient::HINT_CONFIG_MOVEMENT);
            pack.AddStandardRecord(HR::CONTENT_TYPE_HINT, global, &guid, 0, 2, u"Hints.Movement", nullptr,
                                   HR::DEF_BYTES);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
};

TEST_F(HintMovementTest, TheConfiguredHintIsTheMovementHint) {
    Write(true);
    const HintClient::HintDef* movement = HintClient::HintContentMovementHint();
    ASSERT_NE(movement, nullptr);
    // The other hint was added with 1 and this one with 2, so the id tells which record was
    // picked.
    EXPECT_EQ(movement->id, 2u);
    EXPECT_EQ(HintClient::HintContentMovementHint(), movement);
}

TEST_F(HintMovementTest, ContentWithoutOneHasNoneAndReportsNothing) {
    Write(false);
    // Drops what loading logged, so the loop below sees only lines from the lookup.
    m_log.Take();
    EXPECT_EQ(HintClient::HintContentMovementHint(), nullptr);
    for (const std::string& line : m_log.Take())
        EXPECT_EQ(line.find("CfgTable:"), std::string::npos) << line;
}

}  // namespace
