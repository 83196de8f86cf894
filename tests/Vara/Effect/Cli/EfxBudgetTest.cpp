// The model effects' budget (cell keys, distance factors, maximum levels,
// the per-cell pass) and the render-target atlas's slot table.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Effect/Cli/EfxAtlas.h"
#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxBudget.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "tests/Vara/Effect/Cli/EfxPlayerFake.h"
#include "tests/Vara/Effect/Cli/EfxTestKinds.h"

namespace {

using namespace EfxTest;

uint32_t Key(uint32_t x, uint32_t y, uint32_t z) { return x | y << 10 | z << 20; }

TEST(EfxBudgetCells, NegativeAndFarCoordinatesFoldIntoTheTable) {
    struct {
        float coordinate;
        uint32_t index;
    } const table[] = {
        {0, 0},       {899, 0},      {900, 1},         {-1, 1023},     {-900, 1023},
        {-901, 1022}, {921600, 0},   {-921600, 0},     {-1382400, 512}, {1e30f, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(EffectBudgetCellKey({row.coordinate, 0, 0}), row.index) << row.coordinate;
    EXPECT_EQ(EffectBudgetCellKey({-1, 1800, -901}), Key(1023, 2, 1022));

    struct {
        float distance, factor;
    } const factors[] = {{0, 1.0f}, {1250, 1.0f}, {2125, 0.55f}, {3000, 0.1f}, {9000, 0.1f}};
    for (const auto& row : factors)
        EXPECT_NEAR(EffectBudgetDistanceFactor(row.distance), row.factor, 1e-6f) << row.distance;
}

class EfxBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        budget.SetWorld(&player);
        budget.SetLodHook(&EfxBudgetTest::RecordLod);
        budget.SetBudgets(10, 20, 30);
        s_lods.clear();
    }
    static void RecordLod(CEffect* effect, int32_t level) { s_lods.push_back({effect, level}); }

    CEffect* Model(float x, int32_t cost, uint32_t flags = 0) {
        EffectDef def;
        def.type = EFFECT_DEF_TYPE_MODEL;
        def.cost = cost;
        def.flags = flags;
        CEffect* effect = context.CreateEffect(context.Defs().Add(def), 0, 0, 0, 0, 0, 1.0f, 0);
        Matrix43 at;
        at.SetIdentity();
        at.m[0][3] = x;
        effect->SetTransform(at, 0);
        return effect;
    }
    uint32_t LevelOf(const CEffect* effect) const {
        for (const CEffectBudget::Entry& e : budget.Entries())
            if (e.effect == effect)
                return e.level;
        return 99;
    }

    CKindScope model{EFFECT_DEF_TYPE_MODEL};
    CContext context;
    CFakePlayer player;
    CEffectBudget budget{&context};
    static inline std::vector<std::pair<CEffect*, int32_t>> s_lods;
};

TEST_F(EfxBudgetTest, ACulledEntrysCostIsTakenBackForTheEntriesAfterIt) {
    // One cell near the viewer, budgets 10, 20, 30. Equal costs sort the
    // later effect first (identity from high to low): its 25 fits level 2;
    // the earlier one would make 50 and is culled, which leaves 25, so the
    // 5 after it still fits level 2 (30).
    CEffect* earlier = Model(100, 25);
    CEffect* later = Model(110, 25);
    CEffect* small = Model(120, 5);
    budget.Register(earlier, 0, 0);
    budget.Register(later, 0, 0);
    budget.Register(small, 0, 0);
    budget.Advance();
    EXPECT_EQ(LevelOf(later), 2u);
    EXPECT_EQ(LevelOf(earlier), EFFECT_BUDGET_LEVEL_CULLED);
    EXPECT_EQ(LevelOf(small), 2u) << "the culled one's cost does not count";
    EXPECT_TRUE(earlier->IsStopping()) << "stopped through the context";
    EXPECT_FALSE(later->IsStopping());
    ASSERT_EQ(s_lods.size(), 3u);
    EXPECT_EQ(s_lods[1].first, earlier);
    EXPECT_EQ(s_lods[1].second, -1);

    // A new entry that may not be culled (definition flag 5: at most 2)
    // sorts first (its new level is the highest): it takes level 2, the
    // later one no longer fits and is culled, and the small one still does.
    CEffect* kept = Model(130, 25, EFFECT_DEF_FLAG_BUDGET);
    budget.Register(kept, 0, 0);
    s_lods.clear();
    budget.Advance();
    EXPECT_EQ(LevelOf(kept), 2u);
    EXPECT_EQ(LevelOf(later), EFFECT_BUDGET_LEVEL_CULLED);
    EXPECT_EQ(LevelOf(small), 2u);
    EXPECT_EQ(s_lods.size(), 2u) << "only changed levels are given to the effects";
    // Unregistering removes its entry.
    budget.Unregister(earlier);
    EXPECT_EQ(LevelOf(earlier), 99u);
    EXPECT_EQ(budget.Entries().Count(), 3u);
}

TEST_F(EfxBudgetTest, DisabledEveryEntryGetsLevelZeroAndFarCellsGetLess) {
    CEffect* a = Model(100, 1000);
    budget.Register(a, 0, 0);
    budget.SetEnabled(false);
    budget.Advance();
    EXPECT_EQ(LevelOf(a), 0u);
    // Disabled, nothing new registers.
    budget.Register(Model(0, 1), 0, 0);
    EXPECT_EQ(budget.Entries().Count(), 1u);

    // Enabled again: 12 fits level 1 (20) near the viewer; 3000 units away
    // the budgets are a tenth (1, 2, 3) and it is culled.
    budget.SetEnabled(true);
    budget.Clear();
    CEffect* near = Model(100, 12);
    CEffect* far = Model(3600, 12);
    budget.Register(near, 0, 0);
    budget.Register(far, 0, 0);
    budget.Advance();
    EXPECT_EQ(LevelOf(near), 1u);
    EXPECT_EQ(LevelOf(far), EFFECT_BUDGET_LEVEL_CULLED);
    // Without a focus the budget stands still.
    player.hasFocus = false;
    budget.Clear();
    budget.Register(near, 0, 0);
    budget.Advance();
    EXPECT_EQ(LevelOf(near), EFFECT_BUDGET_LEVEL_NEW);
}

TEST_F(EfxBudgetTest, TheControlledCharactersEffectsAreNeverCulledNorRicherThanTheirMaximum) {
    player.controlled = 7;
    player.selected = 8;
    player.flags[5] = EFFECT_BUDGET_CHAR_RICH;
    player.flags[6] = EFFECT_BUDGET_CHAR_REDUCED;
    EffectDef plain;
    plain.cost = 1;
    EffectDef flagged = plain;
    flagged.flags = EFFECT_DEF_FLAG_BUDGET;
    EffectDef free = plain;
    free.cost = 0;
    EffectDef own = plain;
    own.flags = 1;
    struct {
        const char* name;
        const EffectDef* def;
        uint32_t first, second, max;
    } const table[] = {
        {"plain", &plain, 0, 0, 3},
        {"definition flag 5", &flagged, 0, 0, 2},
        {"rich character", &plain, 5, 0, 0},
        {"rich and controlled stays 0", &plain, 5, 7, 0},
        {"reduced character", &plain, 6, 0, 2},
        {"controlled", &plain, 0, 7, 1},
        {"selected", &plain, 8, 0, 2},
        {"no cost", &free, 0, 0, 2},
        {"record flag 0", &own, 0, 0, 2},
    };
    for (const auto& row : table)
        EXPECT_EQ(budget.MaxLevel(*row.def, row.first, row.second), row.max) << row.name;

    CEffect* heavy = Model(100, 1000);
    budget.Register(heavy, 7, 0);
    budget.Advance();
    EXPECT_EQ(LevelOf(heavy), 1u) << "over every budget, yet only down to level 1";
    EXPECT_FALSE(heavy->IsStopping());
}

// A model that loads at once and plays any animation for a long time.
class CLoadedModel final : public AgentView::IAvModel {
public:
    void AddRef() override {}
    void Release() override {}
    bool IsLoaded() override { return true; }
    void SetHidden(bool on) override { hidden = on; }
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override {}
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float*) override {}
    void UpdateForCamera(const float*, float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0; }
    uint32_t PlayAnimation(uint32_t, const AgentView::AvAnimPlay&) override { return 1; }
    bool GetAnimationTimes(uint32_t, float* current, float* remaining) override {
        *current = 0;
        *remaining = 100;
        return true;
    }
    bool hidden = false;
};

class CLoadedMaker final : public AgentView::IAvModelMaker {
public:
    AgentView::IAvModel* CreateFromFile(const char16_t*, uint32_t) override { return &model; }
    AgentView::IAvModel* CreateQuad(uint32_t, uint32_t) override { return nullptr; }
    CLoadedModel model;
};

// The context's extras give the model effects their budget: a model effect
// registers as it sets up, and one over every budget is culled and
// stopped.
TEST(EfxExtrasBudget, ModelEffectsJoinTheInstalledBudgetAndAreCulledThroughIt) {
    if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
        RandomStartup();
    EffectKindsRegister();
    CLoadedMaker maker;
    AgentView::AvSetModelMaker(&maker);
    CContext context;
    CFakePlayer player;
    CEffectExtras* extras = EffectExtrasInstall(&context);
    extras->SetPlayer(&player);
    extras->Budget().SetBudgets(1, 2, 3);
    EffectModelData* data = context.Defs().Make<EffectModelData>();
    data->file = u"Effects/Spark.model";
    data->animation = 0xA1;
    EffectDef def;
    def.type = EFFECT_DEF_TYPE_MODEL;
    def.cost = 50;
    def.typeData = data;
    CEffectRef effect(context.CreateEffect(context.Defs().Add(def), 50000, 0, 0, 0, 0, 1.0f, 0));
    ASSERT_TRUE(effect);
    for (int i = 0; i < 3; ++i)
        context.Update(0.1f);
    ASSERT_EQ(extras->Budget().Entries().Count(), 1u) << "registered while setting up";
    EXPECT_EQ(extras->Budget().Entries()[0].level, EFFECT_BUDGET_LEVEL_CULLED);
    EXPECT_TRUE(!effect || effect.Get()->IsStopping()) << "culled before its model was made: stopped";
    context.Clear();
    EffectExtrasRemove(&context);
    EXPECT_EQ(EffectExtrasOf(&context), nullptr);
    AgentView::AvSetModelMaker(nullptr);
}

// ---- The atlas's slots ----

TEST(EfxAtlasSlots, TenSlotsTheSmallestThatFitsAndTheEleventhFails) {
    CRenderTargetAtlas atlas;
    ASSERT_EQ(atlas.GetSlotCount(), 10u);
    const float texel = 1.0f / 512;
    const float rects[10][4] = {
        {0, 0, 256, 256},     {256, 0, 512, 256},   {0, 256, 256, 512},   {256, 256, 384, 384}, {384, 256, 512, 384},
        {256, 384, 384, 512}, {384, 384, 448, 448}, {448, 384, 512, 448}, {384, 448, 448, 512}, {448, 448, 512, 512},
    };
    for (uint32_t i = 0; i < 10; ++i) {
        const EffectAtlasRect r = atlas.GetSlotRect(i);
        EXPECT_FLOAT_EQ(r.x0, rects[i][0] * texel) << i;
        EXPECT_FLOAT_EQ(r.y0, rects[i][1] * texel) << i;
        EXPECT_FLOAT_EQ(r.x1, rects[i][2] * texel) << i;
        EXPECT_FLOAT_EQ(r.y1, rects[i][3] * texel) << i;
    }
    uint32_t slot = 99;
    EffectAtlasRect rect;
    // Larger than every slot: the first free one.
    ASSERT_TRUE(atlas.TakeSlot(1000, 1000, &slot, &rect));
    EXPECT_EQ(slot, 0u);
    // 100 texels: the walk goes down the 256 slots and stops at the first
    // 64 one; the last that fitted was the last 128 one.
    ASSERT_TRUE(atlas.TakeSlot(100, 100, &slot, &rect));
    EXPECT_EQ(slot, 5u);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(atlas.TakeSlot(10, 10, &slot, &rect)) << i;
    EXPECT_FALSE(atlas.TakeSlot(10, 10, &slot, &rect)) << "the eleventh request";
    atlas.ReleaseSlot(3);
    ASSERT_TRUE(atlas.TakeSlot(10, 10, &slot, &rect));
    EXPECT_EQ(slot, 3u);
    // The texture transforms of slots 2 (0, 256, 256 wide) and 4 (384,
    // 256, 128 wide): the slot's size and its corner, rows from the top as
    // the texture's (the picture of slot 2 is the lower left quarter).
    float rows[12];
    ASSERT_TRUE(atlas.GetSlotTransform(2, rows));
    EXPECT_FLOAT_EQ(rows[0], 0.5f);
    EXPECT_FLOAT_EQ(rows[5], 0.5f);
    EXPECT_FLOAT_EQ(rows[3], 0.0f);
    EXPECT_FLOAT_EQ(rows[7], 0.5f);
    ASSERT_TRUE(atlas.GetSlotTransform(4, rows));
    EXPECT_FLOAT_EQ(rows[0], 0.25f);
    EXPECT_FLOAT_EQ(rows[3], 0.75f);
    EXPECT_FLOAT_EQ(rows[7], 0.5f);
    EXPECT_FALSE(atlas.GetSlotTransform(10, rows));
    // The pass is closed: no render, nothing taken.
    atlas.ReleaseSlot(9);
    EXPECT_FALSE(atlas.RenderModel(nullptr, 0, {0, 0, 0}, false, &slot, &rect));
    EXPECT_FALSE(atlas.IsSlotTaken(9));
}

}  // namespace
