// The emote table written as a pack file and read back: per-model records
// found by emote key and model file id, the earlier layout upgraded, and
// tables the lookups cannot search (out of order, no chunk) refused with
// the log line, once per attempt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Emote/EmManager.h"
#include "tests/Support/LogCapture.h"

namespace {

// The pack records below point straight at name, so a Model has to stay alive until Pack has
// written the table. Records carry the file's path while the lookups take the numeric id, so a
// test writes Model(1001) and then asks for 1001.
struct Model {
    char16_t name[FILE_ID_PATH_CHARS];
    explicit Model(uint32_t id) { FileConvertIdToPath(id, 0, name); }
};

// The high word dominates the order of keys: Key(5, 1) is 0x100000005 and sorts before Key(2, 7),
// which is 0x700000002. FindModelRecord takes the two halves in the same order, low first.
constexpr uint64_t Key(uint32_t low, uint32_t high) { return (uint64_t{high} << 32) | low; }

// A chunk of 0 yields a valid pack with no chunk in it. The version is written as given and is not
// checked against the schema, so a test can label one layout with another version's number.
TArray<uint8_t> Pack(uint32_t chunk, unsigned version, const PackFieldDef* schema, const void* root) {
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("EMOT"));
    if (chunk)
        pack->WriteChunk(chunk, version, schema, root);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    return bytes;
}

// Counts matching lines, so with one line logged per refused load the result equals the number of
// failed attempts.
unsigned FailedLoads(const std::vector<std::string>& log) {
    unsigned count = 0;
    for (const std::string& line : log)
        count += line.find("Failed to load emote file") != std::string::npos;
    return count;
}

class EmoteManagerTest : public testing::Test {
protected:
    // The manager is reached through a global getter and outlives a test, so its table is dropped
    // here. The first test's lookup before any load depends on starting empty.
    void TearDown() override { EmoteManagerUnload(); }
    CLogCapture m_log;
};

TEST_F(EmoteManagerTest, RecordsAreFoundByEmoteAndModelAndTheFirstOfEqualModelsAnswers) {
    const Model wolf(1001), bear(1002), boar(1003);
    // The models are deliberately out of order and bear appears twice: only the emote keys have to
    // ascend. The differing BlendIn values, 0.5 and 0.9, show which of bear's records answered.
    PackEmoteTimingV2 wave[] = {{bear.name, 0.5f, 0.6f, 100, 200, 300},
                                {wolf.name, 0.1f, 0.2f, 10, 20, 30},
                                {bear.name, 0.9f, 0.9f, 1, 1, 1}};
    PackEmoteTimingV2 bow[] = {{wolf.name, 0.3f, 0.4f, 1, 2, 3}};
    // Ascending as whole 64-bit keys although the low halves run 5, 2, so a check that compared
    // low halves first would refuse this table. The counts are written by hand and must match the
    // arrays: 1 for bow, 3 for wave.
    PackEmoteAnimationV2 animations[] = {{Key(5, 1), 1, bow}, {Key(2, 7), 3, wave}};
    const PackEmoteAnimationsV2 table = {2, animations};
    const TArray<uint8_t> bytes = Pack(EMOTE_ANIM_CHUNK, 2, PACK_EMOTE_ANIMATIONS_V2, &table);

    EXPECT_EQ(EmoteManagerGet()->FindModelRecord(2, 7, 1001), nullptr);  // nothing loaded yet
    ASSERT_TRUE(EmoteManagerLoadImage(bytes.Data(), bytes.Count()));
    IEmoteManager* emotes = EmoteManagerGet();
    // With a table already in place Load must succeed and leave it there, since the lookups below
    // still expect this image's values.
    EXPECT_TRUE(emotes->Load());
    const PackEmoteTimingV2* record = emotes->FindModelRecord(2, 7, 1001);
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->BlendIn, 0.1f);
    EXPECT_EQ(record->OutroDuration, 30u);
    // Two records of one model: the first of them.
    record = emotes->FindModelRecord(2, 7, 1002);
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->BlendIn, 0.5f);
    EXPECT_NE(emotes->FindModelRecord(5, 1, 1001), nullptr);
    // A known emote without the model's record, an unknown emote, the key's
    // halves swapped.
    EXPECT_EQ(emotes->FindModelRecord(2, 7, 1003), nullptr);
    EXPECT_EQ(emotes->FindModelRecord(3, 7, 1001), nullptr);
    EXPECT_EQ(emotes->FindModelRecord(7, 2, 1001), nullptr);
    (void)boar;
    // Lookups that miss, whether before or after the load, must not write the failure line.
    EXPECT_EQ(FailedLoads(CLogCapture::Take()), 0u);
}

TEST_F(EmoteManagerTest, AnEarlierTableIsUpgradedWithItsDurationsAsIntroAndLoop) {
    const Model wolf(2001);
    PackEmoteTimingV1 timings[] = {{wolf.name, 0.25f, 0.75f, 1500, 900}};
    PackEmoteAnimationV1 animations[] = {{Key(9, 9), 1, timings}};
    const PackEmoteAnimationsV1 table = {1, animations};
    const TArray<uint8_t> bytes = Pack(EMOTE_ANIM_CHUNK, 1, PACK_EMOTE_ANIMATIONS_V1, &table);
    ASSERT_TRUE(EmoteManagerLoadImage(bytes.Data(), bytes.Count()));
    const PackEmoteTimingV2* record = EmoteManagerGet()->FindModelRecord(9, 9, 2001);
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->BlendIn, 0.25f);
    EXPECT_FLOAT_EQ(record->BlendOut, 0.75f);
    EXPECT_EQ(record->IntroDuration, 1500u);
    EXPECT_EQ(record->LoopDuration, 900u);
    // The earlier record has only two durations, 1500 and 900, so nothing feeds the outro and it
    // has to read as zero.
    EXPECT_EQ(record->OutroDuration, 0u);
}

// The oldest layout has no loop: the table reads with its duration as the
// intro and nothing for loop and outro. Only an older chunk is converted.
TEST_F(EmoteManagerTest, TheFirstLayoutUpgradesAndOnlyAnOlderChunkIsConverted) {
    const Model wolf(2002);
    PackEmoteTimingV0 timings[] = {{wolf.name, 0.5f, 0.125f, 700}};
    PackEmoteAnimationV0 animations[] = {{Key(4, 2), 1, timings}};
    const PackEmoteAnimationsV0 table = {1, animations};
    const TArray<uint8_t> first = Pack(EMOTE_ANIM_CHUNK, 0, PACK_EMOTE_ANIMATIONS_V0, &table);
    ASSERT_TRUE(EmoteManagerLoadImage(first.Data(), first.Count()));
    const PackEmoteTimingV2* record = EmoteManagerGet()->FindModelRecord(4, 2, 2002);
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->BlendIn, 0.5f);
    EXPECT_FLOAT_EQ(record->BlendOut, 0.125f);
    EXPECT_EQ(record->IntroDuration, 700u);
    EXPECT_EQ(record->LoopDuration, 0u);
    EXPECT_EQ(record->OutroDuration, 0u);

    PackEmoteTimingV2 current[] = {{wolf.name, 0.1f, 0.1f, 1, 2, 3}};
    PackEmoteAnimationV2 currentAnimations[] = {{Key(4, 2), 1, current}};
    const PackEmoteAnimationsV2 currentTable = {1, currentAnimations};
    const TArray<uint8_t> latest = Pack(EMOTE_ANIM_CHUNK, 2, PACK_EMOTE_ANIMATIONS_V2, &currentTable);
    const TArray<uint8_t> none = Pack(0, 0, nullptr, nullptr);
    const struct {
        const TArray<uint8_t>* bytes;
        bool converted;
    } cases[] = {{&first, true}, {&latest, false}, {&none, false}};
    // Each case opens a new pack from the raw bytes. The manager has already loaded first, so a
    // conversion reported here also shows that the load left the caller's buffer in the old
    // layout.
    for (const auto& c : cases) {
        IPackFile* pack = PackFileCreate(0, c.bytes->Count(), c.bytes->Data());
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(EmoteAnimChunkUpgrade(pack), c.converted);
        // The pack without a chunk has no version to compare. The other two must end at version 2,
        // whether converted or already there.
        if (c.bytes != &none) {
            EXPECT_EQ(pack->GetChunkVersion(EMOTE_ANIM_CHUNK), 2);
        }
        pack->Release();
    }
    EXPECT_FALSE(EmoteAnimChunkUpgrade(nullptr));
}

// A table written by a newer program fails the load, saying why.
TEST_F(EmoteManagerTest, ATableNewerThanTheProgramFailsTheLoadWithTheReason) {
    const Model wolf(2003);
    PackEmoteTimingV2 timing[] = {{wolf.name, 0.1f, 0.1f, 1, 2, 3}};
    PackEmoteAnimationV2 animations[] = {{Key(1, 1), 1, timing}};
    const PackEmoteAnimationsV2 table = {1, animations};
    // The body is a well-formed, sorted version 2 table, and only the number 3 stamped on the
    // chunk makes it too new, so the refusal rests on the version alone.
    const TArray<uint8_t> bytes = Pack(EMOTE_ANIM_CHUNK, 3, PACK_EMOTE_ANIMATIONS_V2, &table);
    EXPECT_FALSE(EmoteManagerLoadImage(bytes.Data(), bytes.Count()));
    EXPECT_EQ(EmoteManagerGet()->FindModelRecord(1, 1, 2003), nullptr);
    bool behind = false;
    // The log is taken once and kept, because the reason and the failure count are both read from
    // the same lines.
    const std::vector<std::string> log = CLogCapture::Take();
    for (const std::string& line : log)
        behind |= line.find("The executable version is behind the data version. Rebuild the executable.") !=
                  std::string::npos;
    EXPECT_TRUE(behind);
    EXPECT_EQ(FailedLoads(log), 1u);
}

TEST_F(EmoteManagerTest, TablesTheLookupsCannotSearchAreRefusedEachAttemptLogged) {
    const Model wolf(3001);
    PackEmoteTimingV2 timing[] = {{wolf.name, 0.1f, 0.1f, 1, 1, 1}};
    // The low halves are equal, so the order rests on the high ones: 9 before 3 descends, which a
    // search over sorted keys cannot handle. The records themselves are valid.
    PackEmoteAnimationV2 unsorted[] = {{Key(0, 9), 1, timing}, {Key(0, 3), 1, timing}};
    const PackEmoteAnimationsV2 table = {2, unsorted};
    const TArray<uint8_t> outOfOrder = Pack(EMOTE_ANIM_CHUNK, 2, PACK_EMOTE_ANIMATIONS_V2, &table);
    const TArray<uint8_t> noChunk = Pack(0, 0, nullptr, nullptr);
    EXPECT_FALSE(EmoteManagerLoadImage(outOfOrder.Data(), outOfOrder.Count()));
    EXPECT_FALSE(EmoteManagerLoadImage(noChunk.Data(), noChunk.Count()));
    EXPECT_FALSE(EmoteManagerLoadImage(nullptr, 0));
    // Three refusals for three different causes, keys out of order, no chunk and no data at all,
    // give one line each.
    EXPECT_EQ(FailedLoads(CLogCapture::Take()), 3u);
    // This key and model do occur in the refused table, so finding nothing shows that a failed
    // load leaves none of its records behind.
    EXPECT_EQ(EmoteManagerGet()->FindModelRecord(0, 3, 3001), nullptr);
}

}  // namespace
