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

class EfxScreenRecordsTest : public ContentArchiveTest {};

TEST_F(EfxScreenRecordsTest, EachGeneratedRecordReadsBackIntoItsKind) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddNamespace(u"Shared", 0, CONTENT_NO_OFFSET);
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
    auto add = [&](uint32_t uid, uint32_t count, uint32_t entries) {
        EfxRecordDesc desc;
        desc.uid = uid;
        desc.name = u"Effects.Gild";
        desc.type = EFFECT_DEF_TYPE_MATERIAL;
        const uint32_t record = pack.RecordOffset(EfxWriteRecord(&pack, 1, desc));
        const uint32_t data = pack.AddBytes(EFFECT_MATERIAL_BYTES);
        pack.SetU32(data + 20, EFFECT_MATERIAL_MODE_FILE);
        pack.SetTextSlot(data + 40, u"Gild.mat");
        pack.SetU32(data + 44, count);
        const uint32_t list = pack.AddBytes(entries * EFFECT_MATERIAL_REPLACEMENT_BYTES);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t at = list + i * EFFECT_MATERIAL_REPLACEMENT_BYTES;
            pack.SetU32(at, 0x41524D53 + i);
            pack.SetU32(at + 4, 1);
            pack.SetTextSlot(at + 8, u"Gild.dds");
            pack.SetTextSlot(at + 12, u"GildN.dds");
            pack.SetU32(at + 16, 0x80FF4020);
            pack.SetTextSlot(at + 20, u"GildArm.mat");
        }
        pack.SetLocalSlot(data + 48, list);
        pack.SetLocalSlot(record + EFFECT_RECORD_TYPE_DATA, data);
    };
    add(130, 2, 2);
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
    EXPECT_EQ(broken->replacementCount, 0u);
    EXPECT_EQ(std::u16string(broken->materialFile), u"Gild.mat");
}

}  // namespace
