// The skills' cast sequences as the game's data holds them: the generated
// animation pack read back, the cast bar's timing of each, and the same
// sequence as the character model's timeline.

#include <gtest/gtest.h>

#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Main/MainSkillAnimations.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"
#include "tests/Support/TestPlatform.h"
#include "tools/MapGen/MapGenCharArt.h"

namespace {

class MainSkillAnimations : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        TArray<uint8_t> bytes;
        ASSERT_TRUE(MapGenAnimPackImage(&bytes));
        IPackFile* file = PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes.Count(), bytes.Data());
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(m_manager.LoadFrom(file, true));
        // The load is done, so the test gives up its own reference to the pack file.
        file->Release();
    }
    void TearDown() override {
        // The three clears after the unload take no manager: what they empty is held outside
        // m_manager and would otherwise stay for the next test.
        m_manager.Unload();
        AnimFallbackClear();
        AimIkDefinitionsClear();
        IkChainSetDefinitionsClear();
        TestPlatformFixture::TearDown();
    }
    // Sequences are looked up by the tokens of two names, the sequence's own and that of the cast
    // animation they share. The tests check the result for null before using it.
    const PackAnimSequenceDataV0* Find(const char* sequence) const {
        return m_manager.FindSequenceData(Token64(sequence), Token64(MAPGEN_SKILL_CAST_ANIMATION));
    }
    CAnimManager m_manager;
};

// Only its address is used, to stand for the skill in every timing.
const int g_skill = 0;

TEST_F(MainSkillAnimations, BoltWarmsUpFlareChannelsFromItsStartBraceChargesAndTheGatheringWorks) {
    using namespace Ui;
    const PackAnimSequenceDataV0* bolt = Find(MAPGEN_SKILL_SEQUENCE_BOLT);
    const PackAnimSequenceDataV0* flare = Find(MAPGEN_SKILL_SEQUENCE_FLARE);
    ASSERT_TRUE(bolt && flare);
    SkpSkillTiming timing;
    timing.Set(&g_skill, bolt, {});
    EXPECT_EQ(SkpChooseBarKind(0, timing), SKP_BAR_WARMUP);
    EXPECT_FLOAT_EQ(SkpGetCastTime(0, timing), 0.3f);
    SkpSkillTiming channel;
    // The pair holds the lowest and highest repeat count. The flare gives the same count twice and
    // gets a channel bar; the brace further down gives a minimum and a maximum and gets a charge
    // bar.
    channel.Set(&g_skill, flare, {MAPGEN_SKILL_FLARE_REPEATS, MAPGEN_SKILL_FLARE_REPEATS});
    EXPECT_EQ(SkpChooseBarKind(0, channel), SKP_BAR_CHANNEL);
    EXPECT_FLOAT_EQ(channel.GetExecute1(), 0.0f);
    // The times that depend on repeats or several steps are compared with a small tolerance, as
    // float arithmetic need not give the round number exactly.
    EXPECT_NEAR(channel.GetExecute2(), 2.0f, 1e-4f);
    const PackAnimSequenceDataV0* brace = Find(MAPGEN_SKILL_SEQUENCE_BRACE);
    ASSERT_NE(brace, nullptr);
    SkpSkillTiming charge;
    charge.Set(&g_skill, brace, {MAPGEN_SKILL_BRACE_REPEATS_MIN, MAPGEN_SKILL_BRACE_REPEATS_MAX});
    EXPECT_EQ(SkpChooseBarKind(0, charge), SKP_BAR_CHARGE);
    EXPECT_NEAR(SkpGetCastTime(0, charge), 1.0f, 1e-4f);  // its three stages
    // The gathering fills its bar up to its harvest; its activation is the work.
    const PackAnimSequenceDataV0* gather = Find(MAPGEN_SKILL_SEQUENCE_GATHER);
    ASSERT_NE(gather, nullptr);
    SkpSkillTiming work;
    work.Set(&g_skill, gather, {});
    // The order kind is passed here, where the other skills pass 0, and the bar becomes the
    // gathering one. Its 1.5 s are the same span as the 1500 ms activation.
    EXPECT_EQ(SkpChooseBarKind(SKP_ORDER_KIND_GATHER, work), SKP_BAR_GATHER);
    EXPECT_NEAR(SkpGetCastTime(SKP_ORDER_KIND_GATHER, work), 1.5f, 1e-4f);
    EXPECT_EQ(work.GetActivationMs(), 1500u);
}

// The character model reads the same steps, durations and executes, so the
// orders raise the executes the cast bar waits for.
TEST_F(MainSkillAnimations, TheCharacterModelPlaysTheSameSequenceAsItsTimeline) {
    using namespace CharClient;
    // The flare is the sequence the first test shows as a channel, so both readers are checked on
    // the same data.
    const PackAnimSequenceDataV0* flare = Find(MAPGEN_SKILL_SEQUENCE_FLARE);
    ASSERT_NE(flare, nullptr);
    const AbilityAnimationData* data = MainSkillAbilityAnimation(flare);
    ASSERT_NE(data, nullptr);
    // Asking again for the same sequence must return the same pointer, not a second copy.
    EXPECT_EQ(MainSkillAbilityAnimation(flare), data);  // built once
    EXPECT_EQ(MainSkillAbilityAnimation(nullptr), nullptr);
    CharSkillDesc desc;
    desc.id = 3;
    CCharSkill skill;
    skill.InitFromData(desc, data, false);
    ASSERT_TRUE(skill.HasTimeline());
    EXPECT_EQ(skill.GetStepCount(), 2u);
    uint32_t ms = 0;
    ASSERT_TRUE(skill.GetStepDuration(0, &ms));
    EXPECT_EQ(ms, 200u);
    ASSERT_TRUE(skill.GetStepDuration(1, &ms));
    EXPECT_EQ(ms, 100u);
    EXPECT_EQ(skill.GetRepeatFirstStep(), 0u);
    EXPECT_EQ(skill.GetRepeatEndStep(), 1u);
    ASSERT_EQ(skill.GetEventCount(), 2u);
    AbilityEvent event{};
    ASSERT_TRUE(skill.GetEvent(1, &event));
    EXPECT_EQ(event.type, Ui::SKP_TRIGGER_EXECUTE);
    // The execute comes where step 0 ends, after its 200 ms. The timeline counts that step once,
    // whereas the cast bar's second execute at 2 s includes the repeats.
    EXPECT_EQ(event.timeMs, 200u);
}

}  // namespace
