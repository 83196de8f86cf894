// The material effect: the colour modes' constants, the weight's fades,
// and which of several effects owns a model's colour.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "tests/Vara/Effect/Cli/EfxTestKinds.h"

namespace {

using namespace EfxTest;

class CColourModel final : public AgentView::IAvModel {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool IsLoaded() override { return loaded; }
    void SetHidden(bool) override {}
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override {}
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t token, const float value[4]) override {
        constants[token] = {value[0], value[1], value[2], value[3]};
        ++sets;
    }
    void UpdateForCamera(const float*, float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0; }
    int refs = 0, sets = 0;
    bool loaded = true;
    std::map<uint32_t, std::array<float, 4>> constants;
};

class CModelHost final : public IEffectHost {
public:
    ~CModelHost() { list.NotifyDestroyed(); }
    void AddEffectNotify(IEffectHostNotify* notify) override { list.Add(notify); }
    void RemoveEffectNotify(IEffectHostNotify* notify) override { list.Remove(notify); }
    AgentView::IAvModel* GetHostModel() override { return model; }
    CEffectHostList list;
    AgentView::IAvModel* model = nullptr;
};

TEST(EfxMaterialBlend, TheFiveModesAndTheOneWithoutAConstant) {
    const float c[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    struct {
        uint32_t mode;
        float scale, amount;
        float want[4];
    } const table[] = {
        {0, 0.5f, 0.5f, {0.0625f, 0.125f, 0.1875f, 0.25f}},
        {1, 0.5f, 0.5f, {0.25f, 0.5f, 0.75f, 0.25f}},
        {3, 1.0f, 0.5f, {0.375f, 0.5f, 0.625f, 0.75f}},
        {3, 0.0f, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {5, 1.0f, 0.5f, {-1.0f, 0.0f, 1.0f, 0.0f}},
        {6, 1.0f, 0.5f, {0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const auto& row : table) {
        float out[4];
        ASSERT_TRUE(EffectMaterialBlend(row.mode, c, row.scale, row.amount, out)) << row.mode;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], row.want[i]) << "mode " << row.mode << " channel " << i;
    }
    float out[4];
    EXPECT_FALSE(EffectMaterialBlend(4, c, 1, 0, out));
    EXPECT_FALSE(EffectMaterialBlend(2, c, 1, 0, out)) << "the material-file form has no colour";
}

class EfxMaterialTest : public ::testing::Test {
protected:
    void SetUp() override { host.model = &model; }
    CEffectMaterial* Make(const EffectMaterialData& data) {
        EffectMaterialData* kept = context.Defs().Make<EffectMaterialData>();
        *kept = data;
        EffectDef def;
        def.type = EFFECT_DEF_TYPE_MATERIAL;
        def.typeData = kept;
        auto* effect =
            static_cast<CEffectMaterial*>(context.CreateEffect(context.Defs().Add(def), 0, 0, 0, 0, 0, 1.0f, 0));
        EffectAttach attach;
        effect->AttachToHost(&host, attach, 0);
        return effect;
    }
    uint32_t Token(uint32_t mode) const { return EFFECT_MATERIAL_TOKEN_FIRST + mode; }

    CColourModel model;
    CModelHost host;
    CContext context;
};

TEST_F(EfxMaterialTest, WeightFadesInAfterTheDelayHoldsAndRestartsAtOneWhenStopped) {
    EffectMaterialData data;
    data.fadeInMs = 200;
    data.holdMs = 300;
    data.fadeOutMs = 100;
    data.startDelayMs = 100;
    CEffectMaterial* effect = Make(data);
    EXPECT_EQ(effect->GetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(effect->GetRate(), 5.0f);
    context.Update(0.05f);
    EXPECT_EQ(effect->GetWeight(), 0.0f) << "the start delay";
    context.Update(0.1f);
    EXPECT_FLOAT_EQ(effect->GetWeight(), 0.5f);
    // Stopped while fading in: the fade-out starts from 1.
    context.StopEffect(effect, false);
    EXPECT_EQ(effect->GetWeight(), 1.0f);
    EXPECT_FLOAT_EQ(effect->GetRate(), -10.0f);
    context.Update(0.05f);
    EXPECT_FLOAT_EQ(effect->GetWeight(), 0.5f);
    context.Update(0.06f);
    context.Update(0.0f);
    EXPECT_EQ(context.GetEffectCount(), 0u);
    EXPECT_EQ(model.refs, 0) << "the model is let go";

    data.fadeInMs = 0;
    data.fadeOutMs = 0;
    data.startDelayMs = 0;
    CEffectMaterial* instant = Make(data);
    EXPECT_EQ(instant->GetWeight(), 1.0f) << "no fade-in: full at once";
    EXPECT_EQ(instant->GetRate(), 0.0f);
    context.Update(0.31f);
    EXPECT_TRUE(instant->IsStopping()) << "fade-in + hold reached";
    EXPECT_EQ(instant->GetWeight(), 0.0f) << "no fade-out: gone at once";
}

TEST_F(EfxMaterialTest, AnEqualOrHigherPriorityTakesTheColourALowerOneNeverDoes) {
    EffectMaterialData data;
    data.mode = 0;
    data.holdMs = 10000;
    data.priority = 5;
    data.colour[0] = 255;
    data.blendMax = 0;  // the amount stays 0: the colour goes as it is
    CEffectMaterial* first = Make(data);
    EXPECT_TRUE(first->OwnsColour());
    EXPECT_FLOAT_EQ(model.constants[Token(0)][0], 1.0f) ;
    data.priority = 4;
    CEffectMaterial* lower = Make(data);
    context.Update(0.016f);
    EXPECT_TRUE(first->OwnsColour());
    EXPECT_FALSE(lower->OwnsColour());
    data.priority = 5;
    CEffectMaterial* equal = Make(data);
    EXPECT_TRUE(equal->OwnsColour()) << "a tie: the later claim wins";
    // The owner leaves: its constant goes back to zero and the colour is
    // free for the next claim, even a lower one.
    context.StopEffect(equal, true);
    context.Update(0.016f);
    context.Update(0.016f);
    context.Update(0.016f);
    EXPECT_TRUE(first->OwnsColour() || lower->OwnsColour());
    context.StopEffect(first, true);
    context.Update(0.016f);
    context.Update(0.016f);
    EXPECT_TRUE(lower->OwnsColour());
    context.StopEffect(lower, true);
    for (int i = 0; i < 3; ++i)
        context.Update(0.016f);
    EXPECT_EQ(model.constants[Token(0)], (std::array<float, 4>{0, 0, 0, 0}));
    // A model not loaded yet gets nothing.
    model.loaded = false;
    const int sets = model.sets;
    Make(data);
    context.Update(0.016f);
    EXPECT_EQ(model.sets, sets);
}

}  // namespace
