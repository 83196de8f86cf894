// The character LOD manager's limits and ranking, and the shadow manager's
// blobs and shadow-map slots.
#include <cmath>

#include "tests/Vara/AgentView/AvFixture.h"

using namespace AgentView;

namespace {

// Runs the LOD manager inside the full test context. Changes of state are spread over time, so the
// tests run a number of frames before they count.
class AvCharLodTest : public avtest::AgentViewTest {
protected:
    // The base SetUp has to come first, because the context used on the next line belongs to the
    // base fixture.
    void SetUp() override {
        AgentViewTest::SetUp();
        context->OnCharacterLodSwitched(0);
    }
    static AvCharFacts Player() {
        AvCharFacts facts;
        facts.isPlayer = facts.isPlayerLike = true;
        return facts;
    }
    // The controlled character at the origin and n players on a line.
    void Crowd(unsigned n, float spacing) {
        // Agent 1 is the controlled character, and the others get ids 2 to n + 1 with growing
        // distance. With n = 40 and a spacing of 20, agent 41 stands at 10 + 39 x 20 = 790.
        world->SetControlledAgent(1);
        MakeChar(1, Player());
        for (unsigned i = 0; i < n; ++i)
            MakeChar(2 + i, Player(), 10.0f + spacing * static_cast<float>(i), 0, 0);
    }
    // The array is indexed by the AVLOD_ states and must have room for four counts.
    void Counts(uint32_t out[4]) { context->GetLodManager().CountStates(out); }
};

TEST_F(AvCharLodTest, LimitsComeFromTheTwoSettings) {
    CAvCharLodManager& lod = context->GetLodManager();
    struct Case {
        // The limit sets how many characters are shown and the quality how they are split. For
        // limit 2, quality 2 gives 60 full and 40 proxies, quality 0 gives 100 proxies. The limit
        // per class follows the first setting in these rows.
        uint32_t limit, quality, full, proxy, perClass;
    } cases[] = {
        {2, 2, 60, 40, 30}, {2, 0, 0, 100, 30}, {0, 4, 30, 0, 10}, {4, 4, 300, 0, 30}, {1, 3, 60, 0, 15},
    };
    for (const Case& c : cases) {
        context->SetCharModelLimit(c.limit);
        context->SetCharModelQuality(c.quality);
        EXPECT_EQ(lod.GetFullLimit(), c.full) << c.limit << " " << c.quality;
        EXPECT_EQ(lod.GetProxyLimit(), c.proxy) << c.limit << " " << c.quality;
        EXPECT_EQ(lod.GetClassLimit(), c.perClass) << c.limit << " " << c.quality;
    }
}

TEST_F(AvCharLodTest, QualityZeroGivesProxiesOrNothing) {
    context->SetCharModelQuality(0);
    context->SetCharModelLimit(0);
    Crowd(40, 20.0f);
    for (int i = 0; i < 20; ++i)
        Frame();
    uint32_t counts[4];
    Counts(counts);
    // The three counts add up to 40, which is the crowd; the controlled character is not among
    // them.
    EXPECT_EQ(counts[AVLOD_FULL], 0u);
    EXPECT_EQ(counts[AVLOD_PROXY], 30u);
    EXPECT_EQ(counts[AVLOD_NONE], 10u);
}

TEST_F(AvCharLodTest, LimitZeroWithQualityFourGivesThirtyFullModels) {
    context->SetCharModelLimit(0);
    context->SetCharModelQuality(4);
    Crowd(40, 20.0f);
    // Detail rises by two characters per frame, so 30 full models need at least 15 frames. Thirty
    // frames leave room for that.
    for (int i = 0; i < 30; ++i)
        Frame();
    uint32_t counts[4];
    Counts(counts);
    EXPECT_EQ(counts[AVLOD_FULL], 30u);
    EXPECT_EQ(counts[AVLOD_PROXY], 0u);
    EXPECT_EQ(counts[AVLOD_NONE], 10u);
    // The nearest are the full ones.
    EXPECT_EQ(View(2)->GetModelComponent().GetEffectiveState(), AVLOD_FULL);
    EXPECT_EQ(View(41)->GetModelComponent().GetEffectiveState(), AVLOD_NONE);
}

TEST_F(AvCharLodTest, TheSelectedTargetRanksFirstAndGetsAFullModel) {
    context->SetCharModelLimit(0);
    context->SetCharModelQuality(1);
    Crowd(40, 20.0f);
    // Agent 41 is the one that gets no model at all under limit 0 when nothing is selected, so a
    // full model here can only come from the selection.
    hooks.selected = 41;  // the farthest
    for (int i = 0; i < 30; ++i)
        Frame();
    const CAvCharLodManager& lod = context->GetLodManager();
    // Entry 0 is the top of the ranking. The selection is kept as a priority bit in the entry,
    // apart from the distance score.
    EXPECT_EQ(lod.GetEntry(0).model, &View(41)->GetModelComponent());
    EXPECT_TRUE(lod.GetEntry(0).priority & AVLOD_PRIORITY_SELECTED);
    EXPECT_EQ(View(41)->GetModelComponent().GetEffectiveState(), AVLOD_FULL);
}

TEST_F(AvCharLodTest, RaisingDetailIsSpreadOverFrames) {
    context->SetCharModelLimit(0);
    context->SetCharModelQuality(0);
    Crowd(10, 20.0f);
    // Lets everybody settle as a proxy first. The full models counted later then stem from the
    // single frame after the quality change.
    for (int i = 0; i < 10; ++i)
        Frame();
    context->SetCharModelQuality(4);
    Frame();
    uint32_t counts[4];
    Counts(counts);
    // Player-like characters joined as proxies; two rise per frame.
    EXPECT_EQ(counts[AVLOD_FULL], 2u);
}

TEST_F(AvCharLodTest, TheDistanceTermJumpsAtFiveHundred) {
    world->SetControlledAgent(1);
    MakeChar(1, Player());
    const float distances[] = {0, 250, 499, 500};
    // Below 500 the values fit 250 + d x d / 2000: at 250 that is 250 + 31.25, at 499 it is 374.5.
    // At 500 the same formula would give 375, but the term is 500, which sets distant characters
    // clearly apart.
    const float expected[] = {250, 281.25f, 374.5f, 500};
    for (unsigned i = 0; i < 4; ++i)
        MakeChar(2 + i, Player(), distances[i], 0, 0);
    Frame();
    // Height 132, radius 13.2 and scale 1 give the size factor 0.9 x 0.9.
    const float sizeFactor = 0.81f;
    const float origin[3] = {0, 0, 0};
    const CAvCharLodManager& lod = context->GetLodManager();
    for (unsigned i = 0; i < 4; ++i) {
        const CAvCharModel* model = &View(2 + i)->GetModelComponent();
        // Entries are kept in ranking order, not in order of creation, so the entry is looked up
        // by its model.
        for (unsigned e = 0; e < lod.GetCount(); ++e) {
            if (lod.GetEntry(e).model != model)
                continue;
            // Scoring a copy leaves the manager's own ranking as it is.
            AvLodEntry entry = lod.GetEntry(e);
            // The state factor keeps a full model at 0.8.
            const float stateFactor = model->GetEffectiveState() == AVLOD_FULL ? 0.8f : 1.0f;
            // At distance 250 a full model scores 281.25 x 0.81 x 0.8 = 182.25, a proxy 227.81.
            // The lower score of a full model helps it keep its place against a rival at about the
            // same distance.
            EXPECT_NEAR(CAvCharLodManager::Score(entry, origin), expected[i] * sizeFactor * stateFactor, 0.05f)
                << distances[i];
        }
    }
    EXPECT_NEAR(AvLodDistanceTerm(499.0f), 374.5f, 0.01f);
}

class AvShadowTest : public avtest::AgentViewTest {
protected:
    // Expects agents 1 to 17 to exist, since their views are used without a check. The comparison
    // adds 0 or 1 per agent.
    unsigned BlobsHeld() {
        unsigned held = 0;
        for (unsigned id = 1; id <= 17; ++id)
            held += View(id)->GetShadowCaster().GetBlob() != nullptr;
        return held;
    }
};

TEST_F(AvShadowTest, SeventeenCastersShareSixteenBlobsNearestFirst) {
    hooks.hasCamera = true;
    hooks.shadowPref = 1;
    // The casters stand at 100 to 1700, so number 17 is the farthest and the one left without a
    // blob.
    for (uint32_t id = 1; id <= 17; ++id)
        MakeChar(id, {}, 100.0f * static_cast<float>(id), 0, 0);
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(BlobsHeld(), 16u);
    EXPECT_EQ(context->GetShadowManager().GetModelsFree(), 0u);
    EXPECT_EQ(View(17)->GetShadowCaster().GetBlob(), nullptr);
    // Sixteen blob models and the selection circle.
    EXPECT_EQ(maker.quads, 17);

    // The seventeenth comes nearest: it starves, the farthest gives its blob
    // up and the newcomer takes it.
    Controller(17)->position[0] = 5.0f;
    // Number 16, at 1600, is now the farthest and has to give way. The handover takes a while, so
    // plenty of frames are run before looking.
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_NE(View(17)->GetShadowCaster().GetBlob(), nullptr);
    EXPECT_EQ(View(16)->GetShadowCaster().GetBlob(), nullptr);
    EXPECT_EQ(BlobsHeld(), 16u);
    // The count of models made has not grown: the blob changed hands and no new one was created.
    EXPECT_EQ(maker.quads, 17);
}

TEST_F(AvShadowTest, PreferenceTwoGivesTheNearestCasterTheWholeAtlas) {
    hooks.hasCamera = true;
    hooks.shadowPref = 2;
    hooks.shadowLevel = 3;
    hooks.shadowRange = 1000.0f;
    // The distance shrinks as the id grows, from 1500 for agent 1 to 300 for agent 5. The nearest
    // caster is thus made last and cannot win the slot by coming first.
    for (uint32_t id = 1; id <= 5; ++id)
        MakeChar(id, {}, 0, 300.0f * static_cast<float>(6 - id), 0);
    for (int i = 0; i < 150; ++i)
        Frame();
    const CAvShadowManager& shadows = context->GetShadowManager();
    EXPECT_EQ(shadows.GetSlotsInUse(), 1u);
    ASSERT_NE(shadows.GetSlot(0).record, nullptr);
    EXPECT_EQ(shadows.GetSlot(0).record->caster, &View(5)->GetShadowCaster());
    EXPECT_EQ(shadows.GetSlot(0).state, 2u);
    float rect[4];
    // The arguments are the number of slots and the slot index. One slot covers the whole atlas;
    // with four it is a two by two grid, and slot 3 starts at (0.5, 0.5).
    CAvShadowManager::GetSlotRect(1, 0, rect);
    EXPECT_EQ(rect[2], 1.0f);
    EXPECT_EQ(rect[3], 1.0f);
    CAvShadowManager::GetSlotRect(4, 3, rect);
    EXPECT_EQ(rect[0], 0.5f);
    EXPECT_EQ(rect[1], 0.5f);
    // Nearer than 0.8 x range squared: real-time shadows, no blob.
    EXPECT_EQ(View(5)->GetShadowCaster().GetBlob(), nullptr);
    auto* model = static_cast<avtest::FakeModel*>(View(5)->GetModelComponent().GetShownModel());
    EXPECT_EQ(model->constants[0x60DCCD5Eu][0], 1.0f);
}

// The real-time shadow pass: the occupied slots' models, marked with the
// pass's render flag while it runs, drawn into their atlas rectangles along
// a light fixed to the camera; no camera frame, no pass.
TEST_F(AvShadowTest, TheShadowPassDrawsTheOccupiedSlotsAlongTheCamerasLight) {
    // Stands in for the renderer and keeps what it is handed. The render flag is noted inside Draw
    // because it is taken off again when the pass is over.
    struct CPass final : IAvShadowPass {
        void Begin(const float light[3]) override {
            ++begins;
            // The parameter of the same name is just a pointer, so its size would be wrong here.
            // this->light is the real array of three floats.
            std::memcpy(this->light, light, sizeof this->light);
        }
        void Draw(uint32_t slot, const float rect[4], IAvModel* model) override {
            const auto* fake = static_cast<avtest::FakeModel*>(model);
            draws.push_back({slot, rect[0], rect[1], (fake->renderFlags & AV_RENDER_FLAG_SHADOW_CASTER) != 0});
        }
        void End() override { ++ends; }
        struct Drawn {
            uint32_t slot;
            float left, top;
            bool marked;
        };
        int begins = 0, ends = 0;
        float light[3] = {};
        std::vector<Drawn> draws;
    } pass;
    // The pass is registered globally but lives on this test's stack, so it is unregistered at the
    // end, before it goes out of scope.
    AvSetShadowPass(&pass);
    hooks.hasCamera = true;
    hooks.shadowPref = 3;
    hooks.shadowLevel = 3;
    hooks.shadowRange = 1000.0f;
    // Five casters compete for four slots; the fifth has none and must not be drawn.
    for (uint32_t id = 1; id <= 5; ++id)
        MakeChar(id, {}, 0, 100.0f * static_cast<float>(id), 0);
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(pass.begins, 0) << "no camera frame";
    EXPECT_TRUE(pass.draws.empty());

    // Looking along +x; the world's z grows downwards.
    hooks.hasFrame = true;
    // The rows are the eye position, the point looked at and the up vector. Up is -z because z
    // grows downwards.
    const float frame[3][3] = {{0, 0, -100}, {100, 0, -100}, {0, 0, -1}};
    std::memcpy(hooks.frame, frame, sizeof frame);
    Frame();
    EXPECT_EQ(pass.begins, 1);
    EXPECT_EQ(pass.ends, 1);
    // An assertion and not an expectation, since the loop below indexes the first four draws.
    ASSERT_EQ(pass.draws.size(), 4u);
    for (uint32_t s = 0; s < 4; ++s) {
        float rect[4];
        CAvShadowManager::GetSlotRect(4, s, rect);
        EXPECT_EQ(pass.draws[s].slot, s);
        EXPECT_EQ(pass.draws[s].left, rect[0]);
        EXPECT_EQ(pass.draws[s].top, rect[1]);
        EXPECT_TRUE(pass.draws[s].marked);
    }
    // 40 degrees to the side and 30 above: down and away from the camera.
    EXPECT_NEAR(pass.light[0], -std::sin(0.6981317f) * std::cos(0.5235988f), 1e-5f);
    // The angles are 40 and 30 degrees in radians. The vector comes to about (-0.557, 0.663, 0.5)
    // with length 1, and the positive z points down.
    EXPECT_NEAR(pass.light[1], std::cos(0.6981317f) * std::cos(0.5235988f), 1e-5f);
    EXPECT_NEAR(pass.light[2], 0.5f, 1e-5f);
    // All five are checked, the one without a slot included, so that no flag leaks into the
    // ordinary drawing of the scene.
    for (uint32_t id = 1; id <= 5; ++id) {
        const auto* model = static_cast<avtest::FakeModel*>(View(id)->GetModelComponent().GetShownModel());
        EXPECT_FALSE(model->renderFlags & AV_RENDER_FLAG_SHADOW_CASTER) << id;
    }
    float light[3];
    // Eye and target coincide, so there is no view direction. The second call has an up vector
    // along the view, which leaves the sideways axis undefined. Both are refused instead of
    // producing a bad vector.
    EXPECT_FALSE(AvShadowLightDirection(frame[0], frame[0], frame[2], light)) << "no direction";
    const float along[3] = {5, 0, 0};
    EXPECT_FALSE(AvShadowLightDirection(frame[0], frame[1], along, light)) << "up along the view";
    AvSetShadowPass(nullptr);
}

}  // namespace
