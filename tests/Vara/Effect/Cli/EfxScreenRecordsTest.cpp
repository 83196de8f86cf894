// The decal, material, post-process, shake and spring records vl2-datagen
// writes, read back through the definition table into each kind's data.

#include <gtest/gtest.h>

#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDecal.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Effect/Cli/EfxPostProc.h"
#include "Vara/Effect/Cli/EfxRecordWrite.h"
#include "Vara/Effect/Cli/EfxShake.h"
#include "Vara/Effect/Cli/EfxSpring.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"

namespace {

using namespace EffectClient;

// Builds a content pack in memory, writes and loads it, then looks the effects up by uid in a
// fresh context's definition table and compares the parsed data. The first test takes its records
// from the data generator and also makes an effect from each; the other two lay out material
// records byte by byte, so their offsets mirror the record format the reader expects. Each of
// those adds a second record with counts that are too large, which must cost it the list concerned
// and not the whole record.
class EfxScreenRecordsTest : public ContentArchiveTest {};

TEST_F(EfxScreenRecordsTest, EachGeneratedRecordReadsBackIntoItsKind) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddNamespace(u"Shared", 0, CONTENT_NO_OFFSET);
    // The expected values below are the generator's own, so a change to its screen effects has to
    // be made here too.
    DataGenFillScreenEffects(&pack);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    CContext context;
    struct {
        uint32_t uid, type;
    } const records[] = {{121, EFFECT_DEF_TYPE_DECAL},
                         {122, EFFECT_DEF_TYPE_MATERIAL},
                         {123, EFFECT_DEF_TYPE_POST_PROC},
                         {124, EFFECT_DEF_TYPE_SHAKE},
                         {125, EFFECT_DEF_TYPE_SPRING}};
    // These assertions end the test on a missing record or missing data, which is why the lookups
    // below can follow the pointers unchecked. The type check also shows that each Data call asks
    // for the right structure.
    for (const auto& r : records) {
        const EffectDef* def = context.Defs().FindById(r.uid);
        ASSERT_NE(def, nullptr) << r.uid;
        EXPECT_EQ(def->type, r.type) << r.uid;
        ASSERT_NE(def->typeData, nullptr) << r.uid;
    }
    const auto* decal = context.Defs().FindById(121)->Data<EffectDecalData>();
    EXPECT_EQ(decal->halfExtents[0], 120.0f);
    EXPECT_EQ(decal->projection[2], 1.0f);
    EXPECT_EQ(decal->lifetimeMs, 3000u);
    const auto* material = context.Defs().FindById(122)->Data<EffectMaterialData>();
    EXPECT_EQ(material->colour[0], 255);
    EXPECT_EQ(material->colour[1], 0x30);
    EXPECT_EQ(material->holdMs, 2000u);
    const auto* tint = context.Defs().FindById(123)->Data<EffectPostProcData>();
    EXPECT_EQ(tint->colour1[0], 0xE0);
    // 0.8 has no exact float form, so it is compared with a tolerance; the other floats here, such
    // as 120 and 60, are exact.
    EXPECT_FLOAT_EQ(tint->e, 0.8f);
    const auto* shake = context.Defs().FindById(124)->Data<EffectShakeData>();
    EXPECT_EQ(shake->radius, 1500);
    EXPECT_EQ(shake->levelA, 6.0f);
    EXPECT_EQ(shake->fadeOutMs, 300u);
    const auto* spring = context.Defs().FindById(125)->Data<EffectSpringData>();
    EXPECT_EQ(spring->flags, EFFECT_SPRING_FLAG_FALLOFF);
    EXPECT_EQ(spring->stiffness, 60.0f);
    // An effect of each kind is made from its record.
    for (const auto& r : records) {
        CEffect* effect = context.CreateEffect(context.Defs().FindById(r.uid), 0, EFFECT_CREATE_OWN, 0, 0, 0, 1, 0);
        ASSERT_NE(effect, nullptr) << r.uid;
        // Stopped before any update: what is tested is that the record is enough to make the
        // effect, not how it runs.
        context.StopEffect(effect, true);
    }
    context.Clear();
}

// A material-file record with its slot list; a list whose count runs past
// the content reads as no list.
TEST_F(EfxScreenRecordsTest, AMaterialFileRecordReadsItsReplacementsAndABrokenListReadsAsNone) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddNamespace(u"Shared", 0, CONTENT_NO_OFFSET);
    // The count is what the record claims and entries is what is really written, so a call can
    // make a list that promises more than it holds.
    auto add = [&](uint32_t uid, uint32_t count, uint32_t entries) {
        EfxRecordDesc desc;
        desc.uid = uid;
        desc.name = u"Effects.Gild";
        desc.type = EFFECT_DEF_TYPE_MATERIAL;
        // Records and blocks are addressed by offset into the pack, and the offsets taken here are
        // still used after later AddBytes calls have made it grow.
        const uint32_t record = pack.RecordOffset(EfxWriteRecord(&pack, 1, desc));
        const uint32_t data = pack.AddBytes(EFFECT_MATERIAL_BYTES);
        pack.SetU32(data + 20, EFFECT_MATERIAL_MODE_FILE);
        pack.SetTextSlot(data + 40, u"Gild.mat");
        // A list is a count followed by a slot that locates its first entry: 44 and 48 here.
        pack.SetU32(data + 44, count);
        const uint32_t list = pack.AddBytes(entries * EFFECT_MATERIAL_REPLACEMENT_BYTES);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t at = list + i * EFFECT_MATERIAL_REPLACEMENT_BYTES;
            // The slot is a 64-bit number written as two halves, low first. For i = 1 the low half
            // is 0x41524D54 and the high half 1, which is the sum expected below.
            pack.SetU32(at, 0x41524D53 + i);
            pack.SetU32(at + 4, 1);
            pack.SetTextSlot(at + 8, u"Gild.dds");
            pack.SetTextSlot(at + 12, u"GildN.dds");
            // The lowest byte is the first colour component, so this reads back as 0x20, 0x40,
            // 0xFF, 0x80.
            pack.SetU32(at + 16, 0x80FF4020);
            pack.SetTextSlot(at + 20, u"GildArm.mat");
        }
        pack.SetLocalSlot(data + 48, list);
        // Ties the finished block to its record; without this slot the record would have no type
        // data to read.
        pack.SetLocalSlot(record + EFFECT_RECORD_TYPE_DATA, data);
    };
    add(130, 2, 2);
    // An entry's fields reach to byte 24, so 5000 of them need at least 120,000 bytes where one
    // entry was written.
    add(131, 5000, 1);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    CContext context;
    const auto* gild = context.Defs().FindById(130)->Data<EffectMaterialData>();
    ASSERT_NE(gild, nullptr);
    EXPECT_EQ(std::u16string(gild->materialFile), u"Gild.mat");
    ASSERT_EQ(gild->replacementCount, 2u);
    EXPECT_EQ(gild->replacements[1].slot, 0x100000000ull + 0x41524D54);
    EXPECT_EQ(std::u16string(gild->replacements[1].decalNormal), u"GildN.dds");
    EXPECT_EQ(std::u16string(gild->replacements[0].material), u"GildArm.mat");
    EXPECT_EQ(gild->replacements[0].colour[0], 0x20);
    EXPECT_EQ(gild->replacements[0].colour[3], 0x80);
    const auto* broken = context.Defs().FindById(131)->Data<EffectMaterialData>();
    ASSERT_NE(broken, nullptr);
    // The list is dropped whole, without keeping the one entry that is there, while the material
    // file beside it still reads.
    EXPECT_EQ(broken->replacementCount, 0u);
    EXPECT_EQ(std::u16string(broken->materialFile), u"Gild.mat");
}

// A record with an operation list (its texture, include list and a
// parameter's track) and a colour-blender list; counts past the most or
// past the content read as no list.
TEST_F(EfxScreenRecordsTest, AMaterialRecordReadsItsOperationsAndBlendersAndBrokenListsReadAsNone) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddNamespace(u"Shared", 0, CONTENT_NO_OFFSET);
    // Writes two keys whatever the count says. The places of the count and the slot are passed in
    // because a parameter keeps them at 8 and 12, a blender at 20 and 24.
    auto keys = [&](uint32_t countAt, uint32_t slotAt, uint32_t count) {
        const uint32_t list = pack.AddBytes(2 * EFFECT_MATERIAL_KEY_BYTES);
        pack.SetU32(list, 0);
        pack.SetU32(list + EFFECT_MATERIAL_KEY_BYTES, 400);
        pack.SetU32(list + EFFECT_MATERIAL_KEY_BYTES + 4, 0x3F800000);  // red 1.0 at 400 ms
        pack.SetU32(countAt, count);
        pack.SetLocalSlot(slotAt, list);
    };
    // Here too the numbers are claims: one operation and two keys to a track are written in either
    // case.
    auto add = [&](uint32_t uid, uint32_t operations, uint32_t keyCount) {
        EfxRecordDesc desc;
        desc.uid = uid;
        desc.name = u"Effects.Glaze";
        desc.type = EFFECT_DEF_TYPE_MATERIAL;
        const uint32_t record = pack.RecordOffset(EfxWriteRecord(&pack, 1, desc));
        const uint32_t data = pack.AddBytes(EFFECT_MATERIAL_BYTES);
        pack.SetU32(data + 20, EFFECT_MATERIAL_MODE_FILE);
        const uint32_t op = pack.AddBytes(EFFECT_MATERIAL_OPERATION_BYTES);
        pack.SetTextSlot(op, u"Glaze.mat");
        pack.SetU32(op + 4, 0x53544F4E);
        const uint32_t texture = pack.AddBytes(EFFECT_MATERIAL_TEXTURE_BYTES);
        pack.SetU32(texture, 0x44494646);
        pack.SetTextSlot(texture + 8, u"Glaze.dds");
        pack.SetU32(op + 12, 1);
        pack.SetLocalSlot(op + 16, texture);
        const uint32_t include = pack.AddBytes(8);
        pack.SetU32(include, 0x41524D53);
        pack.SetU32(op + 20, 1);
        pack.SetLocalSlot(op + 24, include);
        // The filter is a count, a list slot and a flag that an include list is present, at 20, 24
        // and 28 here and at 0, 4 and 8 in the blender. The flag is separate from the count, so a
        // list can be present and empty.
        pack.SetU32(op + 28, 1);
        const uint32_t param = pack.AddBytes(EFFECT_MATERIAL_PARAM_BYTES);
        pack.SetU32(param, 0x50554C53);
        // The first component is again the low byte, 0xFF.
        pack.SetU32(param + 4, 0xFF0000FF);
        keys(param + 8, param + 12, keyCount);
        pack.SetU32(op + 40, 1);
        pack.SetLocalSlot(op + 44, param);
        pack.SetU32(data + 52, operations);
        pack.SetLocalSlot(data + 56, op);
        // The blender's own count stays at a valid 1 in both records, so in the broken one its
        // track can be checked even though the operations are gone.
        const uint32_t blender = pack.AddBytes(EFFECT_MATERIAL_BLENDER_BYTES);
        pack.SetU32(blender + 8, 1);  // an empty include list: every slot
        keys(blender + 20, blender + 24, keyCount);
        pack.SetU32(blender + 28, 6);
        pack.SetU32(data + 60, 1);
        pack.SetLocalSlot(data + 64, blender);
        pack.SetLocalSlot(record + EFFECT_RECORD_TYPE_DATA, data);
    };
    add(132, 1, 2);
    // One more than the most operations read, and 5000 keys where two exist.
    add(133, EFFECT_MATERIAL_OPERATIONS + 1, 5000);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    CContext context;
    const auto* glaze = context.Defs().FindById(132)->Data<EffectMaterialData>();
    ASSERT_NE(glaze, nullptr);
    // The counts are asserted, not just expected, before the first element is used, since an empty
    // list has none to read.
    ASSERT_EQ(glaze->operationCount, 1u);
    const EffectMaterialOperation& op = glaze->operations[0];
    EXPECT_EQ(std::u16string(op.source), u"Glaze.mat");
    EXPECT_EQ(op.sourceToken, 0x53544F4Eu);
    ASSERT_EQ(op.textureCount, 1u);
    EXPECT_EQ(op.textureSlots[0], 0x44494646u);
    EXPECT_EQ(std::u16string(op.textureFiles[0]), u"Glaze.dds");
    EXPECT_TRUE(op.filter.hasInclude);
    ASSERT_EQ(op.filter.includeCount, 1u);
    EXPECT_EQ(op.filter.include[0], 0x41524D53u);
    EXPECT_EQ(op.filter.excludeCount, 0u);
    ASSERT_EQ(op.paramCount, 1u);
    EXPECT_EQ(op.params[0].constant, 0x50554C53u);
    EXPECT_EQ(op.params[0].colour[0], 0xFF);
    ASSERT_EQ(op.params[0].track.count, 2u);
    EXPECT_EQ(op.params[0].track.keys[1].ms, 400u);
    EXPECT_FLOAT_EQ(op.params[0].track.keys[1].value[0], 1.0f);
    ASSERT_EQ(glaze->blenderCount, 1u);
    EXPECT_EQ(glaze->blenders[0].mode, 6u);
    // Present although it holds no entries, which the reader has to keep apart from having no
    // include list.
    EXPECT_TRUE(glaze->blenders[0].filter.hasInclude);
    EXPECT_EQ(glaze->blenders[0].track.count, 2u);
    const auto* broken = context.Defs().FindById(133)->Data<EffectMaterialData>();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->operationCount, 0u) << "more operations than are read";
    ASSERT_EQ(broken->blenderCount, 1u);
    // The oversized key list empties the track alone; the blender that owns it is kept.
    EXPECT_EQ(broken->blenders[0].track.count, 0u) << "more keys than are read";
}

}  // namespace
