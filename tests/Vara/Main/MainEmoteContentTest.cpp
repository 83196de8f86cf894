// The generated build's emote: its record (content type 15) read back from
// the common packs gives its animation's key, and the emote table the build
// carries gives that key's timings on the characters' base model and none
// on the beast's, whose views then use the machine's default.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Services/Token/Token.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Emote/EmManager.h"
#include "Vara/Main/MainWorldAgents.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

class MainEmoteContent : public ContentArchiveTest {
protected:
    // Runs after a failed assertion too, so the unload may come when no table was loaded. It comes
    // before the base class clears up the content.
    void TearDown() override {
        EmoteManagerUnload();
        ContentArchiveTest::TearDown();
    }
};

// Copies the word out, so the offset need not be aligned for a uint32_t. Nothing checks the offset
// against the record's size; the caller must pass one inside it.
uint32_t EmoteRecordWord(const void* record, uint32_t offset) {
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
    return value;
}

TEST_F(MainEmoteContent, TheWavesRecordNamesTheKeyWhoseTimingsTheTableHoldsForTheBaseModel) {
    std::vector<ContentSetFile> files;
    ASSERT_TRUE(ContentSetGameFiles(&files));
    std::set<uint32_t> packs;
    for (unsigned i = 0; i < CONTENT_COMMON_FILES; ++i)
        packs.insert(ContentCommonFileId(i));
    // Points into files, which must stay unchanged while the table is in use.
    const ContentSetFile* table = nullptr;
    for (const ContentSetFile& file : files) {
        // Looked for ahead of the pack filter, which would skip the table's file if its id is not
        // among the common packs.
        if (file.baseId == EMOTE_TABLE_FILE_ID)
            table = &file;
        if (!packs.count(file.baseId))
            continue;
        TArray<uint8_t> bytes;
        bytes.Append(reinterpret_cast<const uint8_t*>(file.bytes.data()), static_cast<uint32_t>(file.bytes.size()));
        WriteBytes(file.baseId, bytes);
        m_names.push_back(Name(file.baseId));
    }
    ASSERT_TRUE(Load());

    using namespace ContentSchema;
    const void* wave = ContentContext()->GetEmoteDef(CONTENT_SET_EMOTE_WAVE);
    ASSERT_NE(wave, nullptr);
    // The next id gives null, so the lookup does not fall back to some other record.
    EXPECT_EQ(ContentContext()->GetEmoteDef(CONTENT_SET_EMOTE_WAVE + 1), nullptr);
    const uint64_t key = Token64(CONTENT_SET_EMOTE_WAVE_KEY).Bits();
    const uint32_t low = EmoteRecordWord(wave, EMOTE_KEY), high = EmoteRecordWord(wave, EMOTE_KEY + 4);
    // The key is stored as two words, the low one first: low 1 and high 2 make 0x200000001. The
    // high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ((uint64_t{high} << 32) | low, key);
    EXPECT_EQ(EmoteRecordWord(wave, EMOTE_FLAGS), 0u);
    EXPECT_EQ(EmoteRecordWord(wave, EMOTE_TEXT), CONTENT_SET_TEXT_EMOTE_WAVE);
    EXPECT_EQ(EmoteRecordWord(wave, EMOTE_TEXT_TARGET), CONTENT_SET_TEXT_EMOTE_WAVE_AT);

    ASSERT_NE(table, nullptr) << "the build carries no emote table";
    ASSERT_TRUE(EmoteManagerLoadImage(table->bytes.data(), static_cast<uint32_t>(table->bytes.size())));
    const PackEmoteTimingV2* timing = EmoteManagerGet()->FindModelRecord(low, high, MAIN_AGENTS_BASE_MODEL_FILE_ID);
    ASSERT_NE(timing, nullptr);
    EXPECT_FLOAT_EQ(timing->BlendIn, CONTENT_SET_EMOTE_WAVE_BLEND_IN);
    EXPECT_FLOAT_EQ(timing->BlendOut, CONTENT_SET_EMOTE_WAVE_BLEND_OUT);
    // The same key with another model finds nothing, so a timing belongs to the pair of key and
    // model, not to the key alone.
    EXPECT_EQ(EmoteManagerGet()->FindModelRecord(low, high, MAIN_AGENTS_SPECIES_MODEL_FILE_ID), nullptr);
}

}  // namespace
