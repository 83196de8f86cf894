// Appearance adjustments, dye colour shifts and the biography records found
// by composed names in content written by the project's writer.

#include "Vara/Char/CharCreation.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

constexpr uint32_t DYE_KIND = 124;

class CharCreation : public ContentArchiveTest {
protected:
    // Item 5; "Level 9 Grovak Ranger Madlib 2 Item" names it, "Level 3 ...
    // Story 1 Chest" names a number (not an item); dye colour 7 has entries
    // for materials 0 and 1, dye colour 8 for material 2 only.
    void Build() {
        // The pack must be complete before WritePacks, and the lookups work only once Load has
        // succeeded, so each test begins with Build.
        CContentPackBuilder pack(0);
        for (uint32_t type : {CONTENT_TYPE_ITEM, CONTENT_TYPE_CONFIGURATION, DYE_KIND})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const uint32_t item = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 5, nullptr, nullptr, ITEM_RECORD_BYTES));
        const uint32_t madlib = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_CONFIGURATION, 0, nullptr, 0, 0,
                                   u"Vl2.Common.Configuration.Level 9 Grovak Ranger Madlib 2 Item", nullptr,
                                   CONFIG_RECORD_BYTES));
        pack.SetU32(madlib + CONFIG_RECORD_VALUE, 25);
        // The cell's payload is a reference to the item record, so a lookup that finds this name
        // can return the item itself.
        pack.SetLocalSlot(madlib + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, item);
        const uint32_t story = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_CONFIGURATION, 0, nullptr, 0, 0,
                                   u"Vl2.Common.Configuration.Level 3 Grovak Ranger Story 1 Chest", nullptr,
                                   CONFIG_RECORD_BYTES));
        // The same kind of name but with a plain number as its value; this lets a test tell "found
        // but unusable" from "not found".
        pack.SetU32(story + CONFIG_RECORD_VALUE, CONTENT_TYPE_NUMBER);
        // Each row is brightness, contrast, hue, saturation and lightness in stored units.
        // Brightness is centred on 128, hue is in degrees, and for the other three 128 stands for
        // 1.0.
        const float shifts[3][5] = {{128, 64, 0, 128, 128}, {192, 128, 90, 64, 32}, {0, 0, 0, 0, 0}};
        const uint32_t materials[3] = {0, 1, 2};
        for (uint32_t d = 0; d < 2; ++d) {
            const uint32_t dye = pack.RecordOffset(
                pack.AddStandardRecord(DYE_KIND, 0, nullptr, 0, 7 + d, nullptr, nullptr, RECORD_HEADER_BYTES + 8));
            const uint32_t count = d ? 1 : 2;
            const uint32_t list = pack.AddBytes(count * DYE_ENTRY_BYTES);
            for (uint32_t i = 0; i < count; ++i) {
                // Dye 7 uses rows 0 and 1, dye 8 row 2. The index also picks the material number,
                // so a row and its material stay together.
                const uint32_t which = d ? 2 : i;
                for (uint32_t f = 0; f < 5; ++f) {
                    uint32_t bits;
                    std::memcpy(&bits, &shifts[which][f], 4);
                    pack.SetU32(list + i * DYE_ENTRY_BYTES + f * 4, bits);
                }
                pack.SetU32(list + i * DYE_ENTRY_BYTES + DYE_ENTRY_MATERIAL, materials[which]);
            }
            pack.SetLocalSlot(dye + DYE_MATERIALS, list);
            pack.SetU32(dye + DYE_MATERIAL_COUNT, count);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
};

TEST_F(CharCreation, BiographyRecordsAreSearchedDownTheLevels) {
    Build();
    const void* item = ContentContext()->GetItemDef(5);
    // The search starts at the given level and goes down until a name exists: 12, 11, 10, then 9.
    // The arguments 1, 4 and 1 become Grovak, Ranger and Madlib 2, the last one counted from zero.
    EXPECT_EQ(ConstCharBiographyItem(12, 1, 4, 1), item);  // found at level 9
    // Level 8 is already below the record's 9, and the search does not go up.
    EXPECT_EQ(ConstCharBiographyItem(8, 1, 4, 1), nullptr);
    EXPECT_EQ(ConstCharBiographyItem(12, 5, 4, 1), nullptr);   // no race
    // Reaches the level 3 record from level 10, but its value is a number, so the result is null.
    EXPECT_EQ(ConstCharStoryItem(10, 1, 4, 0, 2), nullptr);     // found, but not an item
    EXPECT_EQ(ConstCharRangerCompanion(1, 0), nullptr);         // neither record exists
}

TEST_F(CharCreation, DyeShiftsByMaterialWithFallbacks) {
    Build();
    const void* dye = ContentContext()->FindByDataId(DYE_KIND, 7);
    // Material 1 has its own entry: (192 - 128) / 128 = 0.5 brightness, 128 / 128 = 1 contrast, 90
    // degrees = pi / 2, 64 / 128 = 0.5 and 32 / 128 = 0.25.
    const CharColorShift one = DyeColorGetMaterialShift(dye, 1);
    EXPECT_FLOAT_EQ(one.brightness, 0.5f);
    EXPECT_FLOAT_EQ(one.contrast, 1.0f);
    EXPECT_FLOAT_EQ(one.hue, 3.14159265f / 2);
    EXPECT_FLOAT_EQ(one.saturation, 0.5f);
    EXPECT_FLOAT_EQ(one.lightness, 0.25f);
    // Dye 7 lists no material 5, so material 0 stands in: brightness 128 becomes 0 and contrast 64
    // becomes 0.5.
    const CharColorShift other = DyeColorGetMaterialShift(dye, 5);  // material 0's entry
    EXPECT_FLOAT_EQ(other.brightness, 0.0f);
    EXPECT_FLOAT_EQ(other.contrast, 0.5f);
    // Dye 8 has neither material 5 nor material 0, so the neutral shift is returned. Its one entry
    // is all zeros and would have given contrast 0, so the 1.0 below proves that it was not used.
    const CharColorShift neutral = DyeColorGetMaterialShift(ContentContext()->FindByDataId(DYE_KIND, 8), 5);
    EXPECT_FLOAT_EQ(neutral.contrast, 1.0f);
    EXPECT_FLOAT_EQ(neutral.brightness, 0.0f);
    EXPECT_EQ(ConstCharAdjustmentPosition(4), 44u);
    EXPECT_EQ(ConstCharAdjustmentPosition(39), 29u);
    EXPECT_EQ(ConstCharAdjustmentControl(8), 17u);
    EXPECT_EQ(ConstCharAdjustmentControl(9), 45u);
}

}  // namespace
