// The cinematic and dialogue-scene records read from the content database
// as vl2-datagen writes them, and records that cannot be read.

#include <gtest/gtest.h>

#include "Services/File3/FileId.h"
#include "Vara/Cinematic/Cli/CinCliRecords.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGenCinematics.h"

namespace {

using namespace CinematicClient;
using namespace CinematicRecord;

// Each test builds a content pack in memory, fills it through DataGenFillCinematics, writes it out
// and loads it through the fixture, and only then lets a CRecordTable read it. The first checks
// the fields of the two generated records. The second adds damaged records behind the generated
// ones and checks that the table still loads, without them.
class CinCliRecordsTest : public ContentArchiveTest {};

TEST_F(CinCliRecordsTest, TheGeneratedRecordsBecomeACinematicAndADialogueSceneWithProxiesAndConditions) {
    CContentPackBuilder pack(0);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillCinematics(&pack, 0);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    CRecordTable table;
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.Count(), 2u);

    const Definition* cinematic = table.Find(CONTENT_TYPE_CINEMATIC, DATAGEN_CINEMATIC_ID);
    ASSERT_TRUE(cinematic);
    char16_t file[FILE_ID_PATH_CHARS];
    // The definition holds a path, not the file id, so the expected text comes from converting the
    // id.
    FileConvertIdToPath(DATAGEN_CINEMATIC_FILE, 0, file);
    EXPECT_EQ(std::u16string(cinematic->fileName), file);
    EXPECT_EQ(cinematic->limited, nullptr);
    EXPECT_EQ(cinematic->textCount, 1u);
    // Records are keyed by type and id together: the cinematic's id finds nothing under the other
    // type.
    EXPECT_EQ(table.Find(CONTENT_TYPE_LIMITED_CINEMATIC, DATAGEN_CINEMATIC_ID), nullptr);
    Guid guid = {};
    // The guid of a record is all zero but for its type in byte 11 and its id in byte 15. Only one
    // byte is written for each, so both must stay below 256 here.
    reinterpret_cast<uint8_t*>(&guid)[11] = CONTENT_TYPE_CINEMATIC;
    reinterpret_cast<uint8_t*>(&guid)[15] = DATAGEN_CINEMATIC_ID;
    char16_t guidText[40];
    GuidToStr(guid, guidText, 40);
    EXPECT_EQ(table.FindByGuid(guidText), cinematic);
    EXPECT_EQ(table.FindByGuid(u"not a guid"), nullptr);

    const Definition* dialogue = table.Find(CONTENT_TYPE_LIMITED_CINEMATIC, DATAGEN_DIALOGUE_ID);
    ASSERT_TRUE(dialogue && dialogue->limited);
    EXPECT_EQ(dialogue->playFlags, PLAY_FLAG_LIMITED);
    const LimitedDefinition& lines = *dialogue->limited;
    EXPECT_EQ(std::u16string(lines.name.Str()), u"Dialogue.Mill");
    EXPECT_TRUE(lines.useProxies);
    ASSERT_EQ(lines.lines.Count(), 3u);
    EXPECT_EQ(lines.lines[1].left, 2);
    EXPECT_EQ(lines.lines[2].speaker, 1);
    EXPECT_EQ(lines.lines[0].mood, 0u);
    EXPECT_EQ(lines.lines[1].mood, LC_MOOD_NONE);
    EXPECT_EQ(lines.lines[0].sequences[0], DATAGEN_DIALOGUE_LINE_SEQUENCES[0]);
    EXPECT_FLOAT_EQ(lines.lines[0].duration, 1.0f);
    // -1 marks a line without a condition; 0 would be the first condition, the one the first
    // proxy's first candidate names below.
    EXPECT_EQ(lines.lines[0].condition, -1);
    ASSERT_EQ(lines.proxies.Count(), 3u);
    ASSERT_EQ(lines.proxies[0].candidates.Count(), 2u);
    EXPECT_EQ(lines.proxies[0].candidates[0].condition, 0);
    EXPECT_EQ(lines.proxies[1].candidates[0].kind, LC_ROLE_PLAYER);
    EXPECT_EQ(lines.proxies[2].candidates[0].kind, LC_ROLE_STANDIN);
    ASSERT_EQ(lines.conditions.Count(), 1u);
    ASSERT_EQ(lines.conditions[0].checks.Count(), 1u);
    // One bit per race: 1 << 1 is the value 2, so race 1 alone passes.
    EXPECT_EQ(lines.conditions[0].checks[0].raceMask, 1u << 1);
}

TEST_F(CinCliRecordsTest, DamagedRecordsAreLeftOutAndTheRestRead) {
    CContentPackBuilder pack(0);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillCinematics(&pack, 0);
    pack.SetStandardTypeInfo(CONTENT_TYPE_LIMITED_CINEMATIC);
    // Adds a record that has a file name but no lines, and returns its offset in the pack so that
    // the caller can spoil a single field.
    const auto add = [&](uint32_t id) {
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_LIMITED_CINEMATIC, 0, nullptr, 0, id,
                                                                     nullptr, nullptr, LIMITED_BYTES));
        pack.SetTextSlot(at + LIMITED_FILE, u"talk");
        return at;
    };
    add(40);                                                     // no lines: read, plays as its scene
    pack.SetU32(add(41) + LIMITED_LINE_COUNT, 3);                // a count without its lines
    pack.SetU32(add(42) + LIMITED_LINE_COUNT, LINES_MAX + 1);    // too many lines
    pack.SetU32(add(43) + LIMITED_CONDITION_COUNT, 33);          // more conditions than bits
    // Added without the helper, which would have given it a file name.
    pack.AddStandardRecord(CONTENT_TYPE_LIMITED_CINEMATIC, 0, nullptr, 0, 44, nullptr, nullptr, LIMITED_BYTES);  // no file
    add(DATAGEN_DIALOGUE_ID);                                    // a second 27
    // The fields must be patched before this, as the packs are written from the builder here.
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    CRecordTable table;
    ASSERT_TRUE(table.Load());
    EXPECT_TRUE(table.Find(CONTENT_TYPE_LIMITED_CINEMATIC, 40));
    for (uint32_t id : {41u, 42u, 43u, 44u})
        EXPECT_EQ(table.Find(CONTENT_TYPE_LIMITED_CINEMATIC, id), nullptr) << id;
    const Definition* first = table.Find(CONTENT_TYPE_LIMITED_CINEMATIC, DATAGEN_DIALOGUE_ID);
    ASSERT_TRUE(first && first->limited);
    // The first record of an id wins: the generated one has 3 lines, the later duplicate none.
    EXPECT_EQ(first->limited->lines.Count(), 3u);
    EXPECT_TRUE(table.Find(CONTENT_TYPE_CINEMATIC, DATAGEN_CINEMATIC_ID));
}

}  // namespace
