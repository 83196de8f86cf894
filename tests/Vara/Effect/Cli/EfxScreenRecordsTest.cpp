// The decal, material, post-process, shake and spring records vl2-datagen
// writes, read back through the definition table into each kind's data.

#include <gtest/gtest.h>

#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDecal.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Effect/Cli/EfxPostProc.h"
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

}  // namespace
