// The sidekick level scale from its content table.

#include "Vara/Char/CharSidekick.h"
#include "Vara/Content/ContentConfig.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using CharSidekick = ContentArchiveTest;

TEST_F(CharSidekick, TheLevelDifferenceIndexesTheTable) {
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 80), 1.0f);  // no table yet
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(313);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint32_t words[4] = {0xE01AC3E3, 0x496C24D2, 0x9423EEAA, 0x3875B876};
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    const uint32_t record = pack.RecordOffset(
        pack.AddStandardRecord(313, 0, &guid, 0, 1, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES + 8));
    constexpr uint32_t COUNT = 120;  // shorter than the 159 differences
    const uint32_t factors = pack.AddBytes(COUNT * 4);
    for (uint32_t i = 0; i < COUNT; ++i) {
        const float factor = i == 0 ? 0.01f : i == 79 ? 1.25f : i == COUNT - 1 ? 5.0f : 1.0f + i / 1000.0f;
        uint32_t bits;
        std::memcpy(&bits, &factor, 4);
        pack.SetU32(factors + i * 4, bits);
    }
    pack.SetLocalSlot(record + ContentSchema::LIST_SLOT, factors);
    pack.SetU32(record + ContentSchema::LIST_COUNT, COUNT);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 80), 1.25f);  // entry 79
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(1, 80), 0.1f);    // entry 0, clamped up
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 1), 2.0f);    // entry 158: past the end, the last, clamped
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(40, 30), 1.0f + 89 / 1000.0f);
}

}  // namespace

namespace {

class ScaleConfig : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override { return entry == 585 ? &cell : nullptr; }
    ContentValueCell cell;
};

TEST_F(CharSidekick, TheConfiguredTableComesFirst) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(313);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint32_t record = pack.RecordOffset(
        pack.AddStandardRecord(313, 0, nullptr, 0, 7, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES + 8));
    const uint32_t factors = pack.AddBytes(4);
    const float half = 0.5f;
    uint32_t bits;
    std::memcpy(&bits, &half, 4);
    pack.SetU32(factors, bits);
    pack.SetLocalSlot(record + ContentSchema::LIST_SLOT, factors);
    pack.SetU32(record + ContentSchema::LIST_COUNT, 1);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    ScaleConfig config;
    config.cell = ContentValueInitRecord(313, ContentContext()->FindByDataId(313, 7));
    ContentConfigSetTable(&config);
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 80), 0.5f);  // one entry: every index reads it
    ContentConfigSetTable(nullptr);
    EXPECT_FLOAT_EQ(CharSidekickGetLevelScale(80, 80), 1.0f);
}

}  // namespace
