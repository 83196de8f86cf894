// The skill bar's page of vl2-ui-dump --skillbar drawn through the OpenGL
// back end with the generated interface art, over the game server's hero
// and the game content's skills,
// read back and compared with PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again): the two halves at rest, then
// Bolt recharging half way with the pointer over it (its tooltip open) and
// Bolt's warm-up bar half filled above the bar, then the pointer gone (the
// warm-up bar seen); a channel bar past its
// execute, its channel part half filled; a charge bar half way through its
// second stage; a gathering bar half way to its harvest; the weapon swap
// button ready beside the weapon row, then half way through the swap's
// recharge after its click; the hero downed, its four downed skills above
// the bar; the unlock notice of a marked record over the bar.

#include <filesystem>
#include <vector>

#include "Engine/Agent/AgWorld.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSegment.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"
#include "Vara/Ui/Widgets/Skillbar/SbWeaponSwap.h"
#include "Vara/Ui/Widgets/Unlock/Unlock.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Support/TestRandom.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpSkillbarScene.h"

namespace {

// The fades' clock, moved on with the updates.
uint32_t g_sbPageNowMs = 0;

class GlUiSkillbarPageGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    // Room for the two halves side by side and Bolt's tooltip beside them.
    static constexpr uint32_t W = 800, H = 560;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        for (const UiSkillbarSceneText& t : UiSkillbarSceneTexts())
            m_strings.Set(0, t.id, t.text);
        m_folder = TestMakeTempFolder("vl-skillbar-page");
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        UiSkillbarSceneFillContent(&pack, global);
        ASSERT_TRUE(m_content.Open(m_folder + "/Skillbar.dat"));
        ASSERT_TRUE(m_content.Write(PACK_FILE, pack));
        ASSERT_TRUE(CTestContentArchive::Load(PACK_FILE));
        InputBinding::InputBindingContext()->ReloadActions();
        chartest::CreateChar(UiSkillbarSceneHeroAgent(), UiSkillbarSceneHeroKey());
        ASSERT_TRUE(Feed(UiSkillbarSceneMessages()));
        hero = CharClientContext()->CharacterGet(UiSkillbarSceneHeroAgent());
        ASSERT_NE(hero, nullptr);
        FrameSetTweenClock([] { return g_sbPageNowMs; });
        m_scene = UiSkillbarSceneBuild(FrameGetRootId(), hero, Coord2f{W, H});
    }
    void StopArtUi() override {
        UiSkillbarSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
        FrameSetTweenClock(nullptr);
    }
    void TearDown() override {
        CharCliLocalOn<GlUiArtGoldenTest>::TearDown();
        m_content.Close();
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            g_sbPageNowMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
    }
    TestImage Render() {
        GlUiGeneratedArt::Settle();
        return GlUiRenderFrame(W, H);
    }
    static constexpr uint32_t PACK_FILE = 7000;
    CTestContentArchive m_content;
    std::string m_folder;
    CharClient::CCharacter* hero = nullptr;
    UiSkillbarScene m_scene;
};

TEST_F(GlUiSkillbarPageGolden, TheBarAtRestThenARechargeItsTooltipAndAWarmUpBar) {
    Run(0.5f);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-idle"));

    ASSERT_TRUE(Feed(UiSkillbarSceneRecharge(UI_SKILLBAR_SCENE_BOLT, 5000, 10000)));
    const Rect2f r = FrameGetScreenRect(UiSkillbarSceneSlot(m_scene, UiSkillbarScenePosition(UI_SKILLBAR_SCENE_BOLT_SLOT)));
    const Coord2f screen = FrameGetScreenSize();
    FrameMouseEvent move{0, 0, (r.x0 + r.x1) / 2 / screen.x, (r.y0 + r.y1) / 2 / screen.y, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
    hero->NotifyEvent116(0, UI_SKILLBAR_SCENE_BOLT, UI_SKILLBAR_SCENE_BOLT_SLOT, 0, 1000);
    Run(0.5f);
    // The bar's fill held where it is while the art settles.
    const auto* root = static_cast<Ui::CSkillProgressRoot*>(FrameGetInstance(m_scene.cast));
    ASSERT_NE(root->GetBar(), nullptr);
    float still = 0;
    FrameSendMsg(FrameGetChild(root->GetBar()->m_frameId, Ui::SKP_BAR_SEGMENT), Ui::SKP_SEGMENT_MSG_SET_SPEED, &still,
                 nullptr);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-busy"));
    // The pointer gone: the tooltip closes and shows the warm-up bar it
    // stood over, still half filled, and Bolt's sweep.
    FrameMouseEvent away{0, 0, 0.02f, 0.02f, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &away, sizeof away);
    Run(0.5f);
    ASSERT_EQ(FrameGetChild(UiSkillbarSceneSlot(m_scene, UiSkillbarScenePosition(UI_SKILLBAR_SCENE_BOLT_SLOT)),
                            Ui::SKILLBAR_SLOT_CHILD_TOOLTIP),
              0u);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-warmup"));
}

TEST_F(GlUiSkillbarPageGolden, TheChoiceButtonOverASlotOpensItsFlyoutOfSkills) {
    Run(0.5f);
    const uint32_t choice = FrameGetChild(UiSkillbarSceneSlot(m_scene, UiSkillbarScenePosition(2)),
                                          Ui::SKILLBAR_SLOT_CHILD_CHOICE);
    const Rect2f r = FrameGetScreenRect(choice);
    const Coord2f screen = FrameGetScreenSize();
    FrameMouseEvent down{0, 0, (r.x0 + r.x1) / 2 / screen.x, (r.y0 + r.y1) / 2 / screen.y, 1, 0};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    FrameMouseEvent up{0, 0, down.x, down.y, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
    Run(0.5f);
    ASSERT_NE(Ui::SkillbarSlotGet(UiSkillbarSceneSlot(m_scene, UiSkillbarScenePosition(2)))->GetFlyout(), nullptr);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-flyout"));
}

TEST_F(GlUiSkillbarPageGolden, AChannelBarFillsItsWarmUpThenItsChannelPart) {
    Run(0.5f);
    // A 0.5 s wind-up, then a 0.5 s step looped seven times: executes at
    // 0.5 s and at 4 s (the channel's end lies past the art's settling).
    std::vector<PackAnimSequenceStepActionV0> ms = {{500}, {500}};
    const PackAnimSequenceStepV0 steps[2] = {{0, 1.0f, 0, &ms[0], nullptr},
                                             {0, 1.0f, Ui::SKP_STEP_LOOP_FIRST | Ui::SKP_STEP_LOOP_LAST, &ms[1], nullptr}};
    const PackAnimSequenceTriggerV0 triggers[2] = {{Ui::SKP_TRIGGER_EXECUTE, 500, 0}, {Ui::SKP_TRIGGER_EXECUTE, 1000, 0}};
    PackAnimSequenceDataV0 sequence{};
    sequence.stepCount = 2;
    sequence.steps = steps;
    sequence.triggerCount = 2;
    sequence.triggers = triggers;
    static const int skillRecord = 0;
    Ui::SkpSkillTiming timing;
    timing.Set(&skillRecord, &sequence, {7, 7});
    auto* root = static_cast<Ui::CSkillProgressRoot*>(FrameGetInstance(m_scene.cast));
    ASSERT_EQ(root->BeginTimed(UI_SKILLBAR_SCENE_BOLT, 0, timing), Ui::SKP_BAR_CHANNEL);
    Run(0.5f);
    hero->NotifyEvent110(UI_SKILLBAR_SCENE_BOLT, 0, 0);
    Run(1.75f);
    Ui::CSkillProgressChannel* bar = root->GetChannelBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->HasExecuted());
    const auto* channel = static_cast<Ui::CSkillProgressSegment*>(
        FrameGetInstance(FrameGetChild(bar->m_frameId, Ui::SKP_CHANNEL_PART)));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetState(), Ui::SKP_SEGMENT_FILLING);
    EXPECT_NEAR(channel->GetFillFraction(), 0.5f, 0.02f);
    // The fills held where they are while the art settles.
    float still = 0;
    for (uint32_t part : {Ui::SKP_CHANNEL_PART, Ui::SKP_CHANNEL_WARMUP_PART})
        FrameSendMsg(FrameGetChild(bar->m_frameId, part), Ui::SKP_SEGMENT_MSG_SET_SPEED, &still, nullptr);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-channel"));
}

TEST_F(GlUiSkillbarPageGolden, AChargeBarFillsItsStagesInTurn) {
    Run(0.5f);
    // A 0.2 s loop repeated one to eight times, charging over stages of 1,
    // 3 and 1 s (the second stage's end lies past the art's settling).
    std::vector<PackAnimSequenceStepActionV0> ms = {{100}, {200}, {100}};
    const PackAnimSequenceStepV0 steps[3] = {{0, 1.0f, 0, &ms[0], nullptr},
                                             {0, 1.0f, Ui::SKP_STEP_LOOP_FIRST | Ui::SKP_STEP_LOOP_LAST, &ms[1], nullptr},
                                             {0, 1.0f, 0, &ms[2], nullptr}};
    const PackAnimSequenceChargeStageV0 stages[3] = {{1000, 1}, {3000, 2}, {1000, 3}};
    PackAnimSequenceDataV0 sequence{};
    sequence.stepCount = 3;
    sequence.steps = steps;
    sequence.chargeStageCount = 3;
    sequence.chargeStages = stages;
    static const int skillRecord = 0;
    Ui::SkpSkillTiming timing;
    timing.Set(&skillRecord, &sequence, {1, 8});
    auto* root = static_cast<Ui::CSkillProgressRoot*>(FrameGetInstance(m_scene.cast));
    ASSERT_EQ(root->BeginTimed(UI_SKILLBAR_SCENE_BOLT, 0, timing), Ui::SKP_BAR_CHARGE);
    Ui::CSkillProgressCharge* bar = root->GetChargeBar();
    ASSERT_NE(bar, nullptr);
    Run(0.5f);
    bar->SetChargeLevel(1);
    Run(1.5f);
    ASSERT_EQ(bar->GetStageIndex(), 1u);
    float still = 0;
    for (uint32_t i = 0; i < 3; ++i)
        FrameSendMsg(FrameGetChild(bar->m_frameId, Ui::SKP_CHARGE_STAGE_FIRST + i), Ui::SKP_SEGMENT_MSG_SET_SPEED,
                     &still, nullptr);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-charge"));
}

TEST_F(GlUiSkillbarPageGolden, AGatheringBarFillsUpToItsHarvest) {
    Run(0.5f);
    // Work for 4 s up to the harvest, then straighten up.
    std::vector<PackAnimSequenceStepActionV0> ms = {{4000}, {200}};
    const PackAnimSequenceStepV0 steps[2] = {{0, 1.0f, 0x1, &ms[0], nullptr}, {0, 1.0f, 0, &ms[1], nullptr}};
    const PackAnimSequenceTriggerV0 triggers[1] = {{Ui::SKP_TRIGGER_EXECUTE, 4000, 0}};
    PackAnimSequenceDataV0 sequence{};
    sequence.stepCount = 2;
    sequence.steps = steps;
    sequence.triggerCount = 1;
    sequence.triggers = triggers;
    static const int skillRecord = 0;
    Ui::SkpSkillTiming timing;
    timing.Set(&skillRecord, &sequence, {0, 0});
    auto* root = static_cast<Ui::CSkillProgressRoot*>(FrameGetInstance(m_scene.cast));
    ASSERT_EQ(root->BeginTimed(UI_SKILLBAR_SCENE_BOLT, Ui::SKP_ORDER_KIND_GATHER, timing), Ui::SKP_BAR_GATHER);
    Run(2.0f);
    Ui::CSkillProgressGather* bar = root->GetGatherBar();
    ASSERT_NE(bar, nullptr);
    const uint32_t part = FrameGetChild(bar->m_frameId, Ui::SKP_BAR_SEGMENT);
    const auto* fill = static_cast<Ui::CSkillProgressSegment*>(FrameGetInstance(part));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetState(), Ui::SKP_SEGMENT_FILLING);
    EXPECT_NEAR(fill->GetFillFraction(), 0.5f, 0.02f);
    float still = 0;
    FrameSendMsg(part, Ui::SKP_SEGMENT_MSG_SET_SPEED, &still, nullptr);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-gather"));
}

TEST_F(GlUiSkillbarPageGolden, TheSwapButtonIsReadyThenCountsTheSwapsRechargeAfterItsClick) {
    static const bool configured = (CfgTableStartup(), true);
    (void)configured;
    TestRandomStartup();  // the empty slots' attention pulse, 5 s in
    CharClient::CInvItemStore items;
    ASSERT_TRUE(UiSkillbarSceneArmHero(hero, &items));
    Run(0.5f);
    const uint32_t button = FrameGetChild(m_scene.swap, Ui::SB_WEAPON_SWAP_CHILD_BUTTON);
    ASSERT_TRUE(FrameIsShown(button));
    ASSERT_TRUE(FrameIsEnabled(button));
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-swap-ready"));
    // The click asks the swap; the server makes the spear's set active and
    // recharges the swap for 5 s, of which 2.5 s pass.
    const Rect2f r = FrameGetScreenRect(button);
    const float x = (r.x0 + r.x1) / 2 / W, y = (r.y0 + r.y1) / 2 / H;
    FrameMouseEvent down{0, 0, x, y, 1, 0}, up{0, 0, x, y, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
    ASSERT_TRUE(Feed(UiSkillbarSceneSwapAnswer(UI_SKILLBAR_SCENE_LAND_SET + 1, 5000)));
    FrameMouseEvent away{0, 0, 0.01f, 0.01f, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &away, sizeof away);
    for (uint32_t tick = 1; tick <= 50; ++tick) {
        AgentWorldGet()->Advance(50, tick);
        AgentWorldGet()->PostAdvance(50, tick);
        Run(0.05f);
    }
    EXPECT_FALSE(FrameIsEnabled(button));
    EXPECT_NEAR(hero->GetSkillbar()->GetServerTimerProgress(), 0.5f, 0.01f);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-swap-recharging"));
    UiSkillbarSceneDestroy(&m_scene);
    UiSkillbarSceneDisarmHero(hero);
}

TEST_F(GlUiSkillbarPageGolden, DownedTheBarHoldsTheDownedSkillsAndFourDownedSkillsStandAboveIt) {
    Run(0.5f);
    ASSERT_TRUE(Feed(UiSkillbarSceneLearnDowned()));
    ASSERT_TRUE(UiSkillbarSceneDownHero(&m_scene, hero));
    Run(0.5f);
    ASSERT_TRUE(m_scene.downed);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-downed"));
}

TEST_F(GlUiSkillbarPageGolden, TheUnlockNoticeOfAMarkedRecordOverTheBar) {
    TestRandomStartup();  // the burst's spin
    Run(0.5f);
    ASSERT_NE(UiSkillbarSceneMarkedRecord(), nullptr);
    ASSERT_TRUE(UiSkillbarSceneOpenUnlock(&m_scene, UiSkillbarSceneMarkedRecord()));
    Run(0.5f);
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-skillbar-page-unlock"));
}

}  // namespace
