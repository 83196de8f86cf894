// Profession values, parcels against the commerce limit, and achievement
// tiers and item parameters over content written by the project's writer.

#include "Vara/Char/CharAccountRules.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

// Covers the coin limit with a hand-made parcel, and the profession, achievement and item
// parameter lookups with a content pack built in memory. The pack test runs in a fixed order: add
// records, link them by their pack offsets, write and load the pack, then query through the
// content context. Failed lookups are measured by the change in the shared data-check failure
// counter.
struct Parcel final : ICharParcel {
    uint32_t GetCoins() const override { return 250; }
    bool CountsTowardLimit() const override { return counts; }
    bool IsExemptA() const override { return exempt; }
    bool IsExemptB() const override { return false; }
    bool counts = true, exempt = false;
};

TEST(CharAccountParcel, OnlyCountedParcelsMeetTheLimit) {
    Parcel parcel;
    CharCoinFit status;
    // 900 of 1000 leaves room for 100 of the parcel's 250 coins, so the fit is partial.
    EXPECT_EQ(CharAccountFitParcel(900, 1000, parcel, &status), 100u);
    EXPECT_EQ(status, CHAR_COIN_FIT_SOME);
    parcel.exempt = true;
    // An exempt parcel fits whole, although 900 + 250 passes the limit.
    EXPECT_EQ(CharAccountFitParcel(900, 1000, parcel, &status), 250u);
    EXPECT_EQ(status, CHAR_COIN_FIT_ALL);
    // The exemption is taken back so that the next result rests on the parcel not being counted.
    parcel.exempt = false, parcel.counts = false;
    EXPECT_EQ(CharAccountFitParcel(1000, 1000, parcel, &status), 250u);
    // The limit itself is allowed: 700 + 300 = 1000 fits, 701 + 300 does not.
    EXPECT_TRUE(CharAccountFitsAll(700, 1000, 300, &status));
    EXPECT_FALSE(CharAccountFitsAll(701, 1000, 300, &status));
}

using CharAccountRules = ContentArchiveTest;

TEST_F(CharAccountRules, ProfessionValuesTiersAndItemParameters) {
    CContentPackBuilder pack(0);
    for (uint32_t type : {CONTENT_TYPE_INTEGER, CONTENT_TYPE_NUMBER, CONTENT_TYPE_ACHIEVEMENT, 1u, CONTENT_TYPE_ITEM})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    auto guidOf = [](uint32_t n) {
        // The config number is added to the last word, so guidOf(32) names the record that the
        // number getter finds for 32.
        const uint32_t words[4] = {0xF5C4C0B2, 0x4F0578C3, 0x26777AB0, 0x1842539B + n};
        Guid guid;
        std::memcpy(&guid, words, sizeof guid);
        return guid;
    };
    Guid g = guidOf(0);
    pack.SetU32(pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_INTEGER, 0, &g, 0, 0, nullptr, nullptr,
                                                         VALUE_RECORD_BYTES)) + VALUE_RECORD_VALUE,
                static_cast<uint32_t>(-7));
    g = guidOf(32);
    const float half = 0.5f;
    uint32_t bits;
    // The writer takes 32-bit words, so the float goes in by its bit pattern, not converted to an
    // integer.
    std::memcpy(&bits, &half, 4);
    pack.SetU32(pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_NUMBER, 0, &g, 0, 0, nullptr, nullptr,
                                                         VALUE_RECORD_BYTES)) + VALUE_RECORD_VALUE,
                bits);
    const uint32_t item = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 3, nullptr,
                                                                   nullptr, ITEM_RECORD_BYTES));
    const uint32_t tier =
        pack.RecordOffset(pack.AddStandardRecord(1, 0, nullptr, 0, 2, nullptr, nullptr, TIER_RECORD_BYTES));
    pack.SetU32(tier + TIER_VALUE, 40);
    // Both achievements link the same tier and use their kind as data id. The null tier for the
    // second one therefore comes from its kind, not from a missing link.
    for (uint32_t kind : {1u, 2u}) {
        const uint32_t a = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_ACHIEVEMENT, 0, nullptr, 0, kind,
                                                                    nullptr, nullptr, ACHIEVEMENT_RECORD_BYTES));
        pack.SetU32(a + ACHIEVEMENT_KIND, kind);
        pack.SetLocalSlot(a + ACHIEVEMENT_TIER, tier);
    }
    // Two parameters, then two 4-byte slots that point at them.
    const uint32_t params = pack.AddBytes(2 * PARAMETER_BYTES + 8);
    pack.SetU32(params + PARAMETER_KIND, 25);
    pack.SetLocalSlot(params + PARAMETER_VALUE, item);
    // Same item as the first parameter but another kind, so the kind alone makes the lookup below
    // return null.
    pack.SetU32(params + PARAMETER_BYTES + PARAMETER_KIND, 12);
    pack.SetLocalSlot(params + PARAMETER_BYTES + PARAMETER_VALUE, item);
    pack.SetLocalSlot(params + 2 * PARAMETER_BYTES, params);
    pack.SetLocalSlot(params + 2 * PARAMETER_BYTES + 4, params + PARAMETER_BYTES);
    // Record 10 leads back to the slot pair once the pack is loaded.
    const uint32_t holder = pack.RecordOffset(pack.AddStandardRecord(1, 0, nullptr, 0, 10, nullptr, nullptr,
                                                                     RECORD_HEADER_BYTES + 8));
    pack.SetLocalSlot(holder + RECORD_HEADER_BYTES, params + 2 * PARAMETER_BYTES);
    WritePacks({&pack});
    ASSERT_TRUE(Load());

    EXPECT_EQ(CharProfessionGetConfigInt(0), -7);
    EXPECT_FLOAT_EQ(CharProfessionGetConfigNumber(32), 0.5f);
    // The counter keeps running, so the two misses below are checked as a difference.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(CharProfessionGetConfigNumber(0), 0.0f);  // an integer record
    EXPECT_EQ(CharProfessionGetConfigInt(5), 0);        // none
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);

    // Starts at 9 so that the 1 must have been written by the call.
    uint32_t count = 9;
    EXPECT_EQ(CharAchievementGetTierValue(ContentContext()->FindByDataId(CONTENT_TYPE_ACHIEVEMENT, 1), &count), 40u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(CharAchievementGetTierRecord(ContentContext()->FindByDataId(CONTENT_TYPE_ACHIEVEMENT, 2)), nullptr);

    const uint8_t* bits2 = ContentArenaRange(U32(ContentContext()->FindByDataId(1, 10), RECORD_HEADER_BYTES), 8);
    ASSERT_NE(bits2, nullptr);
    EXPECT_EQ(CharAchievementGetBitParamValueOf(bits2), ContentContext()->GetItemDef(3));
    EXPECT_EQ(CharAchievementGetBitParamValueOf(bits2 + 4), nullptr);  // kind 12 names no item
}

}  // namespace
