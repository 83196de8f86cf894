// The profession bar and its displays over the real character client with
// the skill bar's test content: which display the bar makes, when it fades,
// what makes it again, and the displays' own rules (pips, falls, sizes,
// bars, the tooltip's numbers).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Char/CharTraitConst.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Input/IbContext.h"
#include "Engine/Event/Evt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/AgentStatus/AsPet.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfession.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionMeters.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionReckoner.h"
#include "Vara/Ui/Widgets/Common/ScalableBorder/ScalableBorder.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/Hud/HudRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbPet.h"
#include "Vara/Ui/Widgets/Skillbar/SbPetSpecialSkill.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;
using namespace Ui::AgentStatus;

namespace {

constexpr uint32_t PROF_HERO = 40;

// Transformation 70 hides the profession bar, 71 does not.
struct Transformations final : CharClient::ITransformationContent {
    bool FindTransformation(uint32_t id, CharClient::TransformationDef* out) override {
        *out = {id, false, {}, id == 70 ? AS_PROFESSION_TRANSFORMATION_HIDES : 0u};
        return id == 70 || id == 71;
    }
    bool FindSpecies(uint32_t, CharClient::TransformationDef*) override { return false; }
    bool HasSkill(uint32_t, uint32_t) override { return false; }
};

class AsProfessionTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        ContentTestStartup();
        // The attention animations of slots that take a skill draw random
        // numbers: the module starts before the test's own context is made,
        // which then takes a state of its own (and gives it back).
        TestRandomStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 49780, u"%num1%");
        m_strings.Set(0, 47703, u"%str1%");
        ASSERT_TRUE(m_content.Open(m_root));
        ASSERT_TRUE(m_content.Load());
        hero = JoinLocalPlayer(1, PROF_HERO);
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(Feed(One(452, PROF_HERO)));
        CharClient::CharSetTransformationContent(&m_transformations);
        // The fades run on the frame tweens: on a clock the steps move.
        s_ms = 1000;
        FrameSetTweenClock([] { return s_ms; });
    }
    void TearDown() override {
        FrameDestroyIfValid(m_bar);
        Update();
        CharClient::CharSetTransformationContent(nullptr);
        FrameSetTweenClock(nullptr);
        CharCliLocalOn<UiCtlTest>::TearDown();
        m_content.Close();
    }
    void Profession(uint32_t profession) {
        if (!hero->GetCoreStats()) {
            EXPECT_TRUE(Feed(std::string(
                MsgPeerWriter(147).Packed(PROF_HERO).Raw(std::string(45, '\x01')).Byte(2).Byte(2).Byte(3))));
        }
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(157).Packed(PROF_HERO).Byte(static_cast<uint8_t>(profession)))));
    }
    void Equip(uint32_t skill, uint32_t slot) {
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(448).Packed(skill).Byte(0).Packed(1)) +
                         std::string(MsgPeerWriter(447).Packed(skill).Byte(static_cast<uint8_t>(slot)).Byte(0).Packed(1))));
    }
    // The mechanic's record: a counter of the maximum and the value.
    void Resource(uint32_t maximum, uint32_t value) {
        const uint16_t id = hero->GetProfession() ? 340 : 338;
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(id).Packed(PROF_HERO).Packed(maximum).Packed(value))));
    }
    CAsProfession* Make(uint32_t agent = PROF_HERO) {
        m_bar = FrameCreate(m_parent, 0x10, 5, AsProfessionProc, nullptr);
        FrameSetPosSize(m_bar, Coord2f{100, 300}, Coord2f{AS_PROFESSION_WIDTH, AS_PROFESSION_HEIGHT});
        FrameSendMsg(m_bar, HUD_PANEL_MSG_BIND, &agent, nullptr);
        Update();
        return static_cast<CAsProfession*>(FrameGetInstance(m_bar));
    }
    static void Step(float seconds) {
        s_ms += static_cast<uint32_t>(seconds * 1000.0f + 0.5f);
        FrameUpdate(seconds, 0, 0);
    }
    uint32_t Display() const { return FrameGetChild(m_bar, 0); }
    FrameProc DisplayProc() const {
        const auto* bar = static_cast<const CAsProfession*>(FrameGetInstance(m_bar));
        return bar ? bar->GetDisplayProc() : nullptr;
    }
    template <class T>
    T* DisplayAs() const {
        return static_cast<T*>(FrameGetInstance(Display()));
    }

    SkillContent::CArchive m_content;
    Transformations m_transformations;
    static inline uint32_t s_ms = 0;
    CharClient::CCharacter* hero = nullptr;
    uint32_t m_bar = 0;
};

TEST(AsProfessionTable, EachProfessionHasItsDisplayAndTheRangerThiefAndReckonerAlwaysShow) {
    const struct {
        uint32_t profession;
        FrameProc proc;
        bool always;
    } cases[] = {
        {0, nullptr, false},
        {1, AsProfessionGuardianProc, false},
        {2, AsProfessionWarriorProc, false},
        {3, AsProfessionEngineerProc, false},
        {4, AsProfessionRangerProc, true},
        {5, AsProfessionThiefProc, true},
        {6, AsProfessionElementalProc, false},
        {7, AsProfessionIllusionistProc, false},
        {8, AsProfessionNecroProc, false},
        {9, AsProfessionReckonerProc, true},
        {10, nullptr, false},
        {11, nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsProfessionDisplayProcOf(c.profession), c.proc) << c.profession;
        EXPECT_EQ(AsProfessionIsAlwaysShown(c.profession), c.always) << c.profession;
    }
}

// Without a mechanic's palette the skill bar fills no profession slot (12 to
// 16): the displays that fade with them stand at 0 from the first attachment
// on.
TEST_F(AsProfessionTest, TheFirstAttachmentSetsTheOpacityAtOnceAndASecondBindOfTheSameAgentChangesNothing) {
    Profession(AS_PROFESSION_GUARDIAN);
    CAsProfession* bar = Make();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetCharacter(), hero);
    EXPECT_EQ(DisplayProc(), AsProfessionGuardianProc);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Display()), 0.0f);
    EXPECT_FLOAT_EQ(bar->GetOpacity(), 0.0f);
    const uint32_t display = Display();
    uint32_t agent = PROF_HERO;
    FrameSendMsg(m_bar, HUD_PANEL_MSG_BIND, &agent, nullptr);
    EXPECT_EQ(Display(), display);
    // Skills in slots 11 and 17 are no profession skills.
    Equip(SkillContent::HEAL, 11);
    Equip(SkillContent::BOLT, 17);
    EXPECT_FLOAT_EQ(bar->GetTargetOpacity(), 0.0f);
    // However big the room, the bar is 256 x 64.
    EXPECT_EQ(FrameMeasure(m_bar, Coord2f{1000, 500}).x, 256.0f);
    EXPECT_EQ(FrameMeasure(m_bar, Coord2f{1000, 500}).y, 64.0f);
    // No agent, or one that is no character: no display.
    agent = 0;
    FrameSendMsg(m_bar, HUD_PANEL_MSG_BIND, &agent, nullptr);
    EXPECT_EQ(Display(), 0u);
    agent = 999;
    FrameSendMsg(m_bar, HUD_PANEL_MSG_BIND, &agent, nullptr);
    EXPECT_EQ(bar->GetCharacter(), nullptr);
    EXPECT_EQ(Display(), 0u);
}

TEST_F(AsProfessionTest, AThiefKeepsItsDisplayShownWithEveryProfessionSlotEmpty) {
    Profession(AS_PROFESSION_THIEF);
    Make();
    EXPECT_EQ(DisplayProc(), AsProfessionThiefProc);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Display()), 1.0f);
}

TEST_F(AsProfessionTest, AProfessionChangeMakesTheDisplayAgainAndProfession10HasNone) {
    Profession(AS_PROFESSION_GUARDIAN);
    Make();
    EXPECT_EQ(DisplayProc(), AsProfessionGuardianProc);
    Profession(AS_PROFESSION_NECROMANCER);
    EXPECT_EQ(DisplayProc(), AsProfessionNecroProc);
    Profession(AS_PROFESSION_NO_DISPLAY);
    EXPECT_EQ(Display(), 0u);
}

TEST_F(AsProfessionTest, TheCoreStatsComingAfterTheBindStillBringTheDisplay) {
    CAsProfession* bar = Make();
    EXPECT_EQ(bar->GetCharacter(), hero);
    EXPECT_EQ(Display(), 0u);
    Profession(AS_PROFESSION_ILLUSIONIST);
    Update();
    EXPECT_EQ(DisplayProc(), AsProfessionIllusionistProc);
}

TEST_F(AsProfessionTest, AHidingTransformationRemovesTheDisplayAndItsEndBringsItBackAnotherRebuildsNothing) {
    Profession(AS_PROFESSION_WARRIOR);
    Make();
    const uint32_t first = Display();
    ASSERT_NE(first, 0u);
    CharClient::CTransformationMgr& transformations = hero->GetPlayer()->GetTransformationMgr();
    ASSERT_TRUE(transformations.SetTransformation(71, 0));
    EXPECT_EQ(Display(), first) << "a transformation without the flag keeps the display";
    ASSERT_TRUE(transformations.SetTransformation(70, 0));
    EXPECT_EQ(Display(), 0u);
    ASSERT_TRUE(transformations.SetTransformation(0, 0));
    EXPECT_EQ(DisplayProc(), AsProfessionWarriorProc);
}

TEST_F(AsProfessionTest, TheHudRootHostsTheBarAsItsChild5ForTheHero) {
    Profession(AS_PROFESSION_NECROMANCER);
    HudPanelSet(HUD_PANEL_PROFESSION_BAR, AsProfessionProc);
    MaterialCacheGet()->Initialize();
    const uint32_t hud = FrameCreate(m_parent, 0, 23, HudRootProc, nullptr);
    FrameSetPosSize(hud, Coord2f{0, 0}, Coord2f{1024, 140});
    Update();
    const uint32_t child = FrameGetChild(hud, HUD_CHILD_PROFESSION);
    auto* bar = static_cast<CAsProfession*>(FrameGetInstance(child));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetCharacter(), hero);
    EXPECT_EQ(bar->GetDisplayProc(), AsProfessionNecroProc);
    FrameDestroy(hud);
    Update();
    MaterialCacheGet()->Shutdown();
    HudPanelSet(HUD_PANEL_PROFESSION_BAR, nullptr);
}

// The HUD root makes the gauge for a Ranger as its child 13. It shows only
// while slot 16 holds a skill (the mechanic's palette, Bolt's here, gives it
// one once the player knows the skill), follows the meter's fraction and
// lights its full top at 1.
TEST_F(AsProfessionTest, TheRangersGaugeFollowsTheMeterBehindSlot16AndLightsItsTopWhenFull) {
    struct Config final : IContentConfigTable {
        const ContentValueCell* GetValue(uint32_t entry) override { return entry == 421 ? &cell : nullptr; }
        ContentValueCell cell = {};
    } config;
    config.cell = ContentValueInitRecord(CharClient::CHAR_PROFESSION_RESOURCE_TYPE,
                                         CharClient::SkillGetPalette(CharClient::SkillFind(SkillContent::BOLT)));
    ContentConfigSetTable(&config);
    Profession(AS_PROFESSION_RANGER);
    Resource(10, 5);
    HudPanelSet(HUD_PANEL_RANGER_PET, AsProfessionRangerGaugeProc);
    MaterialCacheGet()->Initialize();
    const uint32_t hud = FrameCreate(m_parent, 0, 23, HudRootProc, nullptr);
    FrameSetPosSize(hud, Coord2f{0, 0}, Coord2f{1024, 140});
    Update();
    const uint32_t frame = FrameGetChild(hud, HUD_CHILD_RANGER_PET);
    auto* gauge = static_cast<CAsProfessionRangerGauge*>(FrameGetInstance(frame));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetCharacter(), hero);
    Step(0.05f);
    EXPECT_FALSE(FrameIsShown(frame)) << "slot 16 holds nothing yet";
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(448).Packed(SkillContent::BOLT).Byte(0).Packed(1))));
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_TRUE(FrameIsShown(frame));
    EXPECT_FLOAT_EQ(gauge->GetValue(), 0.5f);
    EXPECT_GT(gauge->GetScroll(0), 0.0f);
    Update();
    EXPECT_NE(CtlArtFindPiece(frame, 2, CAsProfessionRangerGauge::ART_TOP), nullptr);
    Resource(10, 10);
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    Update();
    EXPECT_FLOAT_EQ(gauge->GetValue(), 1.0f);
    EXPECT_NE(CtlArtFindPiece(frame, 2, CAsProfessionRangerGauge::ART_TOP_FULL), nullptr);
    // Another profession has no gauge.
    Profession(AS_PROFESSION_WARRIOR);
    Update();
    EXPECT_EQ(FrameGetChild(hud, HUD_CHILD_RANGER_PET), 0u);
    FrameDestroy(hud);
    Update();
    MaterialCacheGet()->Shutdown();
    HudPanelSet(HUD_PANEL_RANGER_PET, nullptr);
    ContentConfigSetTable(nullptr);
}

// ---- the displays ----

TEST(AsProfessionRules, PipStripsBarFillsAndTheTooltipsNumbers) {
    // The Illusionist's three pips are a hundred units wide together; the
    // strip moves left while the fifth slot is hidden.
    const AsPipStrip three = AsIllusionistStrip(2, 3, true);
    EXPECT_NEAR(three.side, 33.333f, 0.001f);
    EXPECT_FLOAT_EQ(three.x0, 90.0f);
    EXPECT_FLOAT_EQ(AsIllusionistStrip(2, 3, false).x0, 63.0f);
    EXPECT_FLOAT_EQ(AsIllusionistStrip(0, 0, false).side, 0.0f);
    // The Thief's pips span the strip; a single one stands at its start.
    EXPECT_FLOAT_EQ(AsThiefPipX(0, 5), 45.0f);
    EXPECT_FLOAT_EQ(AsThiefPipX(4, 5), 45.0f + 193.0f);
    EXPECT_FLOAT_EQ(AsThiefPipX(0, 1), 45.0f);
    // The pips of the server's maximum: a maximum that is no number, none or
    // past the strip's room draws what the strip holds, never billions.
    const struct {
        float value;
        bool rounded;
        uint32_t pips;
    } pips[] = {{3.6f, true, 4},          {3.6f, false, 3},      {0.0f, true, 0},   {-2.0f, false, 0},
                {std::nanf(""), true, 0}, {4.0e9f, false, AS_PROFESSION_PIPS_MOST},
                {HUGE_VALF, true, AS_PROFESSION_PIPS_MOST}};
    for (const auto& p : pips)
        EXPECT_EQ(AsProfessionPipCount(p.value, p.rounded), p.pips) << p.value << " " << p.rounded;
    // The Warrior's bars: level 0 with 0.4 fills the first to 40 %; level 3 all.
    const struct {
        uint32_t level;
        float fraction, fills[3];
    } bars[] = {{0, 0.4f, {0.4f, 0, 0}}, {1, 0.5f, {1, 0.5f, 0}}, {3, 0, {1, 1, 1}}};
    for (const auto& b : bars)
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(AsWarriorBarFill(i, b.level, b.fraction), b.fills[i]) << b.level << " " << i;
    // A maximum of 0 reads 0 %, never a division by zero.
    char16_t text[64];
    AsProfessionFormatValues(0, 0, text);
    EXPECT_EQ(std::u16string(text), u"0 / 0 (0%)");
    AsProfessionFormatValues(12.2f, 20, text);
    EXPECT_EQ(std::u16string(text), u"13 / 20 (61%)");
    AsProfessionFormatValues(HUGE_VALF, 20, text);  // the largest count, a full bar
    EXPECT_EQ(std::u16string(text), u"4294967040 / 20 (100%)");
}

TEST_F(AsProfessionTest, TheThiefsPipsFallOverAboutAFrameOrTwoAndRiseAtOnce) {
    Profession(AS_PROFESSION_THIEF);
    Resource(5, 4);
    Make();
    auto* thief = DisplayAs<CAsProfessionThief>();
    ASSERT_NE(thief, nullptr);
    EXPECT_FLOAT_EQ(thief->GetShown(), 4.0f);
    Resource(5, 1);
    Step(0.016f);
    EXPECT_GT(thief->GetShown(), 1.0f);
    EXPECT_LT(thief->GetShown(), 4.0f);
    for (int i = 0; i < 10; ++i)
        Step(0.016f);
    EXPECT_NEAR(thief->GetShown(), 1.0f, 0.05f);
    Resource(5, 5);
    Step(0.016f);
    EXPECT_FLOAT_EQ(thief->GetShown(), 5.0f);
}

TEST_F(AsProfessionTest, TheStormcallersCurrentAttunementGrowsTo48WithA01SecondSpring) {
    Profession(AS_PROFESSION_STORMCALLER);
    Resource(1, 0);
    ASSERT_TRUE(hero->GetProfession()->SetState(1));
    Make();
    auto* storm = DisplayAs<CAsProfessionElemental>();
    ASSERT_NE(storm, nullptr);
    EXPECT_FLOAT_EQ(storm->GetSize(0), 48.0f);
    EXPECT_FLOAT_EQ(storm->GetSize(1), 32.0f);
    ASSERT_TRUE(hero->GetProfession()->SetState(3));
    Step(0.05f);
    EXPECT_GT(storm->GetSize(2), 32.0f);
    EXPECT_LT(storm->GetSize(2), 48.0f);
    for (int i = 0; i < 40; ++i)
        Step(0.05f);
    EXPECT_NEAR(storm->GetSize(2), 48.0f, 0.01f);
    EXPECT_NEAR(storm->GetSize(0), 32.0f, 0.01f);
    // No attunement slot holds a skill: no slot frame, and no slot 16 one.
    for (uint32_t code = 0; code < 5; ++code)
        EXPECT_EQ(FrameGetChild(Display(), code), 0u) << code;
}

TEST_F(AsProfessionTest, TheWarriorsBarsFollowTheResourceAndSlot12BrightensOnceABarIsFull) {
    Profession(AS_PROFESSION_WARRIOR);
    // 0.4 of the first of three bars: 0.4 of a third of the maximum.
    Resource(30, 4);
    Make();
    auto* warrior = DisplayAs<CAsProfessionWarrior>();
    ASSERT_NE(warrior, nullptr);
    for (int i = 0; i < 40; ++i)
        Step(0.05f);
    EXPECT_NEAR(warrior->GetEmpty(0), 0.6f, 0.01f);
    EXPECT_NEAR(warrior->GetEmpty(1), 1.0f, 0.01f);
    EXPECT_NEAR(FrameGetOpacity(FrameGetChild(Display(), 0)), 0.6f, 0.01f) << "slot 12 stays dimmed at level 0";
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(Display(), 1)), 0.0f) << "slot 13 holds nothing";
    EXPECT_FLOAT_EQ(warrior->BarWidth(), 256.0f);
    Update();
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(Display(), 0)).x0, 231.0f - 20.0f);
    Resource(30, 30);
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    const float partWay = FrameGetOpacity(FrameGetChild(Display(), 0));
    EXPECT_GT(partWay, 0.6f);
    EXPECT_LT(partWay, 1.0f) << "the brightening takes two seconds";
    for (int i = 0; i < 30; ++i)
        Step(0.05f);
    for (uint32_t bar = 0; bar < 3; ++bar)
        EXPECT_NEAR(warrior->GetEmpty(bar), 0.0f, 0.01f) << bar;
    EXPECT_NEAR(FrameGetOpacity(FrameGetChild(Display(), 0)), 1.0f, 0.01f);
    EXPECT_NEAR(warrior->GetBurst(), 1.0f, 0.01f);
}

TEST(AsReckonerRules, UpkeepChevronsPercentAndLegendArt) {
    // Chevrons -5..-1 then 1..5: 0 unlit, 1 lit, 2 the outermost lit.
    const struct {
        float rate;
        const char* lit;
    } cases[] = {
        {-2.4f, "0002100000"},  // the two left ones, the second outermost
        {0.0f, "0000000000"},
        {0.4f, "0000000000"},   // rounds to none
        {3.5f, "0000011120"},   // rounds to four
        {-9.0f, "1111100000"},  // past the last: all lit, none outermost
        {std::nanf(""), "0000000000"},
    };
    for (const auto& c : cases) {
        std::string lit;
        for (int i = -5; i <= 5; ++i)
            if (i)
                lit += static_cast<char>('0' + AsReckonerChevron(i, c.rate));
        EXPECT_EQ(lit, c.lit) << c.rate;
    }
    EXPECT_EQ(AsReckonerPercent(0.755f), 76u);
    EXPECT_EQ(AsReckonerPercent(0.0f), 0u);
    EXPECT_EQ(AsReckonerPercent(1.5f), 100u);
    EXPECT_EQ(AsReckonerPercent(std::nanf("")), 0u);
    EXPECT_EQ(AsReckonerLegendIcon(11), 589735u);
    EXPECT_EQ(AsReckonerLegendIcon(15), AsReckonerLegendIcon(13));
    EXPECT_EQ(AsReckonerLegendIcon(17), 0u);
    EXPECT_EQ(AsReckonerLegendEnergyArt(16), 589727u);
}

// The Reckoner's legends (message 356: 11 and 12) with the energy of 359
// (value, maximum, rate).
class AsReckonerTest : public AsProfessionTest {
protected:
    void SetUp() override {
        AsProfessionTest::SetUp();
        m_strings.Set(0, AS_RECKONER_TEXT_PERCENT, u"%str1%");
        s_lines.clear();
        CharClient::CharCliSetSkillChatSink([](uint32_t, uint32_t, uint32_t text) { s_lines.push_back(text); });
        Profession(AS_PROFESSION_RECKONER);
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(356).Packed(PROF_HERO).Byte(2).Byte(11).Byte(12))));
    }
    void TearDown() override {
        CharClient::CharCliSetSkillChatSink(nullptr);
        AsProfessionTest::TearDown();
    }
    void Energy(float value, float maximum, float rate) {
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(359)
                                         .Packed(PROF_HERO)
                                         .Dword(std::bit_cast<uint32_t>(value))
                                         .Dword(std::bit_cast<uint32_t>(maximum))
                                         .Dword(std::bit_cast<uint32_t>(rate)))));
    }
    float X(uint32_t code) const { return FrameGetRect(FrameGetChild(Display(), code)).x0; }
    template <class T>
    T* Part(uint32_t code) const {
        return static_cast<T*>(FrameGetInstance(FrameGetChild(Display(), code)));
    }
    // A press of the button over the frame, or its release over it or away.
    static void Mouse(uint32_t frame, bool down, uint32_t button, bool over) {
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = over ? (r.x0 + r.x1) / 2 / 1024.0f : 0.99f, y = over ? (r.y0 + r.y1) / 2 / 768.0f : 0.01f;
        FrameMouseEvent event{button, 0, x, y, down ? 1u << button : 0u, 0};
        FrameDispatchInput(down ? EVENT_MOUSE_DOWN : EVENT_MOUSE_UP, &event, sizeof event);
    }
    static inline std::vector<uint32_t> s_lines;
};

TEST_F(AsReckonerTest, ASwapTradesTheLegendSlotsAtOnceTheyGlideBackAndTheButtonFlourishes) {
    Make();
    auto* display = DisplayAs<CAsProfessionReckoner>();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(DisplayProc(), AsProfessionReckonerProc);
    Update();
    EXPECT_FLOAT_EQ(X(CAsProfessionReckoner::CHILD_LEGEND_12), 0.0f);
    EXPECT_FLOAT_EQ(X(CAsProfessionReckoner::CHILD_LEGEND_16), 46.0f);
    EXPECT_FLOAT_EQ(X(CAsProfessionReckoner::CHILD_ENERGY), 88.0f);
    // The server swaps the legends (the old second is the new first).
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(358).Packed(PROF_HERO).Packed(500).Byte(2).Byte(12).Byte(11))));
    Update();
    EXPECT_FLOAT_EQ(display->GetSwapProgress(), 1.0f);
    EXPECT_FLOAT_EQ(X(CAsProfessionReckoner::CHILD_LEGEND_12), 46.0f);
    EXPECT_FLOAT_EQ(X(CAsProfessionReckoner::CHILD_LEGEND_16), 0.0f);
    auto* button = Part<CAsReckonerSwapButton>(CAsProfessionReckoner::CHILD_SWAP);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsFlourishing());
    Step(0.2f);
    Update();
    EXPECT_GT(X(CAsProfessionReckoner::CHILD_LEGEND_12), 0.0f);
    EXPECT_LT(X(CAsProfessionReckoner::CHILD_LEGEND_12), 46.0f);
    EXPECT_FLOAT_EQ(button->GetGlow(), 1.0f) << "the glow is up within 0.15 s";
    EXPECT_GT(button->GetRotation(), 0.0f);
    Step(0.2f);
    Update();
    EXPECT_FLOAT_EQ(X(CAsProfessionReckoner::CHILD_LEGEND_12), 0.0f);
    EXPECT_FLOAT_EQ(X(CAsProfessionReckoner::CHILD_LEGEND_16), 46.0f);
    // Half a turn in 0.5 s; then, the pointer away, the glow goes.
    Step(0.15f);
    EXPECT_FALSE(button->IsFlourishing());
    EXPECT_NEAR(button->GetRotation(), 3.14159f, 1e-3f);
    Step(0.2f);
    EXPECT_FLOAT_EQ(button->GetGlow(), 0.0f);
    // A legend state plays the legend's icon as an attention animation on
    // the slot-16 legend.
    const uint32_t legend16 = FrameGetChild(Display(), CAsProfessionReckoner::CHILD_LEGEND_16);
    EXPECT_EQ(FrameGetChild(legend16, CAsReckonerLegendSlot::CHILD_ATTENTION), 0u);
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(360).Packed(PROF_HERO).Packed(12))));
    EXPECT_NE(FrameGetChild(legend16, CAsReckonerLegendSlot::CHILD_ATTENTION), 0u);
    EXPECT_EQ(Part<CAsReckonerEnergyBar>(CAsProfessionReckoner::CHILD_ENERGY)->GetState(), 12u);
    // Each legend slot is framed by a standard border over its art, in its
    // own slot's colour, filling the slot.
    const uint32_t legend12 = FrameGetChild(Display(), CAsProfessionReckoner::CHILD_LEGEND_12);
    for (const auto& [slot, color] : {std::pair{legend16, AS_RECKONER_BORDER_COLOR}, {legend12, AS_RECKONER_BORDER_COLOR_12}}) {
        const uint32_t border = FrameGetChild(slot, CAsReckonerLegendSlot::CHILD_BORDER);
        ASSERT_TRUE(FrameHasClass(border, Ui::StandardBorderProc)) << slot;
        EXPECT_EQ(static_cast<Ui::StandardBorder*>(FrameGetInstance(border))->GetColor(), color);
        EXPECT_EQ(FrameGetDepth(border), 1);
        EXPECT_EQ(FrameGetScreenRect(border).x1 - FrameGetScreenRect(border).x0,
                  FrameGetScreenRect(slot).x1 - FrameGetScreenRect(slot).x0);
    }
}

TEST_F(AsReckonerTest, TheEnergyShowsItsPercentAndTheRateLightsItsChevrons) {
    Make();
    auto* bar = Part<CAsReckonerEnergyBar>(CAsProfessionReckoner::CHILD_ENERGY);
    ASSERT_NE(bar, nullptr);
    // 75.5 of 100 (in the state that keeps the legends' maximum as it is).
    hero->SetState20(true);
    Energy(75.5f, 100.0f, -2.4f);
    for (int i = 0; i < 40; ++i)
        Step(0.05f);
    EXPECT_NEAR(bar->GetValue(), 0.755f, 1e-3f);
    EXPECT_EQ(bar->GetShownPercent(), 76u);
    TArray<char16_t> text;
    CtlTextGetPlainText(FrameGetChild(bar->m_frameId, CAsReckonerEnergyBar::CHILD_TEXT), &text);
    EXPECT_EQ(std::u16string(text.Data()), u"76%");
    EXPECT_FLOAT_EQ(bar->GetRate(), -2.4f);
    Update();
    EXPECT_NE(CtlArtFindPiece(bar->m_frameId, 2, AS_RECKONER_ART_CHEVRON_OUTER), nullptr);
    // A rate of 0 lights none.
    Energy(75.5f, 100.0f, 0.0f);
    for (int i = 0; i < 10; ++i)
        Step(0.05f);
    EXPECT_EQ(CtlArtFindPiece(bar->m_frameId, 2, AS_RECKONER_ART_CHEVRON_OUTER), nullptr);
    EXPECT_EQ(CtlArtFindPiece(bar->m_frameId, 2, AS_RECKONER_ART_CHEVRON_LIT), nullptr);
}

// A left click on the swap button holds both legend slots pressed; its
// release over the button asks the mechanic for the swap, and one that the
// mechanic refuses (its cooldown runs) posts the refusal line.
TEST_F(AsReckonerTest, TheSwapButtonsReleaseSwapsOrPostsTheRefusal) {
    Make();
    Update();
    const uint32_t button = FrameGetChild(Display(), CAsProfessionReckoner::CHILD_SWAP);
    ASSERT_NE(button, 0u);
    auto* legend12 = Part<CAsReckonerLegendSlot>(CAsProfessionReckoner::CHILD_LEGEND_12);
    Mouse(button, true, 1, true);  // another button does nothing
    Mouse(button, false, 1, true);
    Step(0.05f);
    EXPECT_FLOAT_EQ(legend12->GetPressLight(), 0.0f);
    Mouse(button, true, 0, true);
    Step(0.05f);
    EXPECT_FLOAT_EQ(legend12->GetPressLight(), 1.0f);
    Mouse(button, false, 0, false);  // released away: no request
    Step(0.05f);
    EXPECT_FLOAT_EQ(legend12->GetPressLight(), 0.0f);
    EXPECT_TRUE(s_lines.empty());
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(358).Packed(PROF_HERO).Packed(5000).Byte(2).Byte(12).Byte(11))));
    Mouse(button, true, 0, true);
    Mouse(button, false, 0, true);
    EXPECT_EQ(s_lines, std::vector<uint32_t>{AS_RECKONER_TEXT_REFUSED});
}

// The swap's bound key (action 31, F1 of the default bindings) names the
// button and works it as a left click does: down lights both legend
// slots, up asks for the swap, here refused while its cooldown runs.
TEST_F(AsReckonerTest, TheSwapKeyNamesTheButtonAndPressesItLikeAClick) {
    InputBinding::CContext* input = InputBinding::InputBindingContext();
    input->ContentLoaded();
    constexpr uint32_t SKILL_GROUP = 4;  // the skill keys' group, in force while skills may be used
    input->PushGroup(SKILL_GROUP);
    input->ListenToFrameKeys();
    Make();
    Update();
    const InputBinding::CAction* action = input->GetAction(AS_RECKONER_ACTION_SWAP);
    ASSERT_NE(action, nullptr);
    const uint32_t key = action->Bind(0).Value1();
    const uint32_t button = FrameGetChild(Display(), CAsProfessionReckoner::CHILD_SWAP);
    ASSERT_NE(button, 0u);
    TArray<char16_t> label;
    CtlTextGetPlainText(FrameGetChild(button, CAsReckonerSwapButton::CHILD_LABEL), &label);
    EXPECT_EQ(std::u16string(label.Data()), u"F1");
    auto* legend12 = Part<CAsReckonerLegendSlot>(CAsProfessionReckoner::CHILD_LEGEND_12);
    auto* legend16 = Part<CAsReckonerLegendSlot>(CAsProfessionReckoner::CHILD_LEGEND_16);
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(358).Packed(PROF_HERO).Packed(5000).Byte(2).Byte(12).Byte(11))));
    const auto keyEvent = [&](unsigned event) {
        FrameKeyRecord record{key, 0, 0, 0};
        FrameDispatchInput(event, &record, sizeof record);
    };
    keyEvent(EVENT_KEY_DOWN);
    Step(0.05f);
    EXPECT_FLOAT_EQ(legend12->GetPressLight(), 1.0f);
    EXPECT_FLOAT_EQ(legend16->GetPressLight(), 1.0f);
    EXPECT_TRUE(s_lines.empty());
    keyEvent(EVENT_KEY_UP);
    Step(0.05f);
    EXPECT_FLOAT_EQ(legend12->GetPressLight(), 0.0f);
    EXPECT_EQ(s_lines, std::vector<uint32_t>{AS_RECKONER_TEXT_REFUSED});
    // Another action's key does nothing here.
    s_lines.clear();
    const uint32_t other = input->GetAction(AS_RECKONER_ACTION_SWAP + 1)->Bind(0).Value1();
    FrameKeyRecord record{other, 0, 0, 0};
    FrameDispatchInput(EVENT_KEY_DOWN, &record, sizeof record);
    Step(0.05f);
    EXPECT_FLOAT_EQ(legend12->GetPressLight(), 0.0f);
    FrameDispatchInput(EVENT_KEY_UP, &record, sizeof record);
    EXPECT_TRUE(s_lines.empty());
    input->StopFrameKeys();
    // The context is the program's one: it goes back to no actions.
    static const InputBinding::ActionDef none{};
    input->ReloadActions(&none, 0);
}

// Restrictions 25 (the pets) and 29 (the second legend) at level 10, the
// content's restrictions record behind configuration entry 50; the hero
// stands at level 2.
template <class Base>
class WithRestrictions : public Base {
protected:
    static constexpr uint32_t RESTRICTIONS_TYPE = 116, RESTRICTIONS_ID = 2, LEVEL = 10;
    void SetUp() override {
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t) {
            using namespace ContentSchema;
            pack.SetStandardTypeInfo(RESTRICTIONS_TYPE);
            const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                RESTRICTIONS_TYPE, 0, nullptr, 0, RESTRICTIONS_ID, nullptr, nullptr, RESTRICTIONS_RECORD_BYTES));
            const uint32_t list = pack.AddBytes(30 * RESTRICTION_BYTES);
            pack.SetLocalSlot(record + RESTRICTIONS_ELEMENTS, list);
            pack.SetU32(record + RESTRICTIONS_COUNT, 30);
            for (uint32_t restriction : {AS_PET_RESTRICTION, AS_RECKONER_RESTRICTION})
                pack.SetU32(list + restriction * RESTRICTION_BYTES + RESTRICTION_LEVEL, LEVEL);
        };
        Base::SetUp();
        SkillContent::g_moreContent = nullptr;
        const void* record = ContentContext()->FindByDataId(RESTRICTIONS_TYPE, RESTRICTIONS_ID);
        ASSERT_NE(record, nullptr);
        m_config.cell = ContentValueInit(RESTRICTIONS_TYPE);
        const uint32_t offset = ContentArenaOffsetOf(record);
        std::memcpy(m_config.cell.payload, &offset, sizeof offset);
        ContentConfigSetTable(&m_config);
    }
    void TearDown() override {
        ContentConfigSetTable(nullptr);
        Base::TearDown();
    }
    struct Config final : IContentConfigTable {
        const ContentValueCell* GetValue(uint32_t entry) override { return entry == 50 ? &cell : nullptr; }
        ContentValueCell cell = {};
    } m_config;
};

// Below restriction 29 the slot-12 legend and the swap button stay hidden;
// reaching it shows them.
using AsReckonerRestrictedTest = WithRestrictions<AsReckonerTest>;

TEST_F(AsReckonerRestrictedTest, BelowRestriction29TheSlot12LegendAndTheSwapButtonStayHidden) {
    ASSERT_LT(hero->GetCoreStats()->GetLevel(false), LEVEL);
    Make();
    const auto shown = [&](uint32_t code) { return FrameIsShown(FrameGetChild(Display(), code)); };
    EXPECT_FALSE(shown(CAsProfessionReckoner::CHILD_LEGEND_12));
    EXPECT_FALSE(shown(CAsProfessionReckoner::CHILD_SWAP));
    EXPECT_TRUE(shown(CAsProfessionReckoner::CHILD_LEGEND_16));
    EXPECT_TRUE(shown(CAsProfessionReckoner::CHILD_ENERGY));
    hero->GetCoreStats()->SetLevel(LEVEL - 1);
    EXPECT_FALSE(shown(CAsProfessionReckoner::CHILD_SWAP));
    hero->GetCoreStats()->SetLevel(LEVEL);
    EXPECT_TRUE(shown(CAsProfessionReckoner::CHILD_LEGEND_12));
    EXPECT_TRUE(shown(CAsProfessionReckoner::CHILD_SWAP));
}

// The Stormcaller's slot 13 takes the first attunement's slot with it: the
// mechanic's palette (configuration entry 421) puts Heal in slot 12 always
// and in slot 13 from level 5; the hero stands at level 2.
class AsStormcallerSlotsTest : public AsProfessionTest {
protected:
    static constexpr uint32_t LEVEL = 5;
    void SetUp() override {
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t global) {
            using Candidate = CContentPackBuilder::PaletteCandidate;
            using Entry = CContentPackBuilder::PaletteEntry;
            uint32_t heal = 0;
            for (const PackContentIndexEntry& entry : pack.Image().indexEntries) {
                uint32_t id = 0;
                std::memcpy(&id, pack.Image().content.Data() + entry.offset + ContentSchema::RECORD_DATA_ID, 4);
                if (entry.type == Content::CONTENT_TYPE_SKILL && id == SkillContent::HEAL)
                    heal = entry.offset;
            }
            Candidate always{heal}, later{heal};
            later.minLevel = LEVEL;
            const Entry entries[2] = {{0, ConstCharSkillSlotIndex(12), &always, 1},
                                      {0, ConstCharSkillSlotIndex(13), &later, 1}};
            const Guid guid = Palette();
            pack.AddSkillPalette(global, &guid, SKILL_PALETTE_UTILITY, 0, entries, 2);
        };
        AsProfessionTest::SetUp();
        SkillContent::g_moreContent = nullptr;
        m_config.cell = ContentValueInitRecord(CharClient::CHAR_PROFESSION_RESOURCE_TYPE,
                                               ContentContext()->FindByGuid(Palette()));
        ContentConfigSetTable(&m_config);
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(448).Packed(SkillContent::HEAL).Byte(0).Packed(1))));
    }
    void TearDown() override {
        ContentConfigSetTable(nullptr);
        AsProfessionTest::TearDown();
    }
    void Level(uint32_t level) {
        hero->GetCoreStats()->SetLevel(level);
        hero->GetSkillbar()->RebuildSlotSkills();
    }
    static Guid Palette() {
        Guid guid;
        std::memset(&guid, 0x5D, sizeof guid);
        return guid;
    }
    struct Config final : IContentConfigTable {
        const ContentValueCell* GetValue(uint32_t entry) override { return entry == 421 ? &cell : nullptr; }
        ContentValueCell cell = {};
    } m_config;
};

TEST_F(AsStormcallerSlotsTest, FillingSlot13FadesTheFirstAttunementsSlotInAndEmptyingItFadesItOut) {
    Profession(AS_PROFESSION_STORMCALLER);
    Resource(1, 0);
    ASSERT_TRUE(hero->GetProfession()->SetState(1));
    Make();
    ASSERT_NE(DisplayAs<CAsProfessionElemental>(), nullptr);
    const auto opacity = [&](uint32_t code) { return FrameGetOpacity(FrameGetChild(Display(), code)); };
    ASSERT_NE(FrameGetChild(Display(), 0), 0u) << "slot 12 holds Heal";
    EXPECT_EQ(FrameGetChild(Display(), 1), 0u) << "slot 13 is empty below level 5";
    EXPECT_FLOAT_EQ(opacity(0), 1.0f);
    // Over half a second: the lowest opacity child 0 showed, and where both
    // ended.
    const auto settle = [&] {
        float lowest = 1;
        for (int i = 0; i < 10; ++i) {
            Step(0.05f);
            lowest = std::min(lowest, opacity(0));
        }
        return lowest;
    };
    // Slot 13 filled: its own slot and the first attunement's fade in.
    Level(LEVEL);
    EXPECT_LT(settle(), 0.5f) << "the first attunement's slot fades in again";
    ASSERT_NE(FrameGetChild(Display(), 1), 0u);
    EXPECT_FLOAT_EQ(opacity(0), 1.0f);
    EXPECT_FLOAT_EQ(opacity(1), 1.0f);
    // Emptied again: both fade out, though slot 12 still holds its skill.
    Level(2);
    ASSERT_EQ(hero->GetSkillbar()->GetSlotSkillDef(13), nullptr);
    ASSERT_NE(hero->GetSkillbar()->GetSlotSkillDef(12), nullptr);
    settle();
    EXPECT_FLOAT_EQ(opacity(0), 0.0f);
    EXPECT_FLOAT_EQ(opacity(1), 0.0f);
    // Slot 16 is no attunement's: no fifth slot frame.
    EXPECT_EQ(FrameGetChild(Display(), 4), 0u);
}

// The Engineer's five slot frames show only where the mechanic opens its
// slot: the timed mechanic of message 344 uses slots 12 to 14, so the last
// two frames hide and keep their places.
TEST_F(AsProfessionTest, TheEngineersSlotFramesHideWhereTheMechanicKeepsTheSlotLocked) {
    Profession(AS_PROFESSION_ENGINEER);
    const auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(344).Packed(PROF_HERO).Dword(f(10)).Dword(f(0)).Dword(f(5)))));
    Make();
    ASSERT_EQ(DisplayProc(), AsProfessionEngineerProc);
    std::string shown;
    for (uint32_t code = 0; code < 5; ++code)
        shown += FrameIsShown(FrameGetChild(Display(), code)) ? '1' : '0';
    EXPECT_EQ(shown, "11100");
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(Display(), 4)).x0 - FrameGetRect(Display()).x0, 230.0f - 20.0f);
}

TEST_F(AsProfessionTest, TheNecromancersFillFollowsTheFractionAndIsEmptyAtAMaximumOf0) {
    Profession(AS_PROFESSION_NECROMANCER);
    Resource(0, 0);
    Make();
    auto* necro = DisplayAs<CAsProfessionNecro>();
    ASSERT_NE(necro, nullptr);
    Step(0.1f);
    EXPECT_FLOAT_EQ(necro->GetShown(), 0.0f);
    Resource(20, 10);
    for (int i = 0; i < 40; ++i)
        Step(0.05f);
    EXPECT_NEAR(necro->GetShown(), 0.5f, 0.01f);
}

}  // namespace

namespace {

// The ranger's kennel (239) and a finalized pet of its own (agent 51).
class AsRangerTest : public AsProfessionTest {
protected:
    void SetUp() override {
        AsProfessionTest::SetUp();
        Profession(AS_PROFESSION_RANGER);
        ASSERT_TRUE(Feed(MsgPeerWriter(239).Packed(PROF_HERO).Byte(3).Byte(1).Byte(0).Bytes()));
        ASSERT_NE(hero->GetKennel(), nullptr);
        CharClient::CCharacter* pet = Monster(PET);
        ASSERT_TRUE(Feed(One(136, PET)));
        pet->SetMaster(PROF_HERO, Guid{}, 0, 0);
    }
    void Activate(uint8_t slot, uint32_t pet) {
        ASSERT_TRUE(Feed(MsgPeerWriter(244).Packed(PROF_HERO).Byte(slot).Packed(pet).Bytes()));
    }
    CAsPet* PetBar() const { return static_cast<CAsPet*>(FrameGetInstance(FrameGetChild(Display(), 0))); }
    static constexpr uint32_t PET = 51;
};

TEST_F(AsRangerTest, ASummonedPetGetsItsFrameAtOnceAndTheCommandsSlideDownAStowedOneGoesAtOnce) {
    Make();
    ASSERT_EQ(DisplayProc(), AsProfessionRangerProc);
    auto* ranger = DisplayAs<CAsProfessionRanger>();
    ASSERT_NE(ranger, nullptr);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Display()), 1.0f) << "the Ranger's display never fades with its slots";
    ASSERT_NE(PetBar(), nullptr);
    EXPECT_EQ(PetBar()->GetPetFrame(), 0u);
    EXPECT_FLOAT_EQ(FrameMeasure(FrameGetChild(Display(), 0), Coord2f{500, 500}).y, 0.0f);
    EXPECT_FLOAT_EQ(ranger->GetSlide(), 0.0f);

    Activate(0, PET);
    ASSERT_NE(PetBar()->GetPetFrame(), 0u);
    EXPECT_FLOAT_EQ(FrameMeasure(FrameGetChild(Display(), 0), Coord2f{500, 500}).y, 40.0f);
    EXPECT_FLOAT_EQ(ranger->GetSlideTarget(), 1.0f);
    Step(0.1f);
    EXPECT_GT(ranger->GetSlide(), 0.0f);
    EXPECT_LT(ranger->GetSlide(), 0.8f);
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(ranger->GetSlide(), 1.0f);
    // The commands stand from -20 to -3, at the end once past 0.8.
    EXPECT_FLOAT_EQ(CAsProfessionRanger::CommandsAt(0).y, -20.0f);
    EXPECT_FLOAT_EQ(CAsProfessionRanger::CommandsAt(0.5f).y, -11.5f);
    EXPECT_FLOAT_EQ(CAsProfessionRanger::CommandsAt(0.8f).y, -3.0f);
    EXPECT_FLOAT_EQ(CAsProfessionRanger::CommandsAt(0).x, -2.0f);

    Activate(4, 0);
    EXPECT_EQ(PetBar()->GetPetFrame(), 0u);
    EXPECT_FLOAT_EQ(FrameMeasure(FrameGetChild(Display(), 0), Coord2f{500, 500}).y, 0.0f);
    EXPECT_FLOAT_EQ(ranger->GetSlideTarget(), 0.0f);
}

TEST_F(AsRangerTest, OnlyTheSecondButtonsReleaseOverThePetOpensItsMenu) {
    Activate(0, PET);
    Make();
    const uint32_t frame = PetBar()->GetPetFrame();
    ASSERT_NE(frame, 0u);
    Update();
    const Rect2f r = FrameGetScreenRect(frame);
    const auto release = [&](uint32_t button) {
        const float x = (r.x0 + 20) / 1024.0f, y = (r.y0 + 5) / 768.0f;
        FrameMouseEvent down{button, 0, x, y, 1u << button, 0};
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameMouseEvent up{button, 0, x, y, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
        Update();
    };
    ASSERT_GT(r.x1 - r.x0, 100.0f) << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1;
    release(0);
    EXPECT_EQ(FrameGetChild(frame, AS_PET_CHILD_MENU), 0u);
    release(2);
    EXPECT_NE(FrameGetChild(frame, AS_PET_CHILD_MENU), 0u);
}

// Below the pet level (restriction 25) the Ranger's display stands at
// opacity 0; reaching it fades the display in with the 0.2 s spring.
using AsRangerRestrictedTest = WithRestrictions<AsRangerTest>;

TEST_F(AsRangerRestrictedTest, BelowThePetLevelTheDisplayStandsFadedAndReachingItFadesItIn) {
    Make();
    ASSERT_EQ(DisplayProc(), AsProfessionRangerProc);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Display()), 0.0f);
    hero->GetCoreStats()->SetLevel(LEVEL);
    Step(0.1f);
    Step(0.1f);
    EXPECT_GT(FrameGetOpacity(Display()), 0.0f);
    EXPECT_LT(FrameGetOpacity(Display()), 1.0f);
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Display()), 1.0f);
}

// ---- the pet commands beside the pet's frame (the display's child 1) ----

class AsPetCommandsTest : public AsRangerTest {
protected:
    uint32_t Commands() const { return FrameGetChild(Display(), 1); }
    CPetBar* Bar() const { return static_cast<CPetBar*>(FrameGetInstance(Commands())); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(Commands(), code); }
    // The children shown, in code order.
    std::string Shown() const {
        std::string shown;
        for (uint32_t code = 0; code <= SB_PET_CHILD_SWAP_COOLDOWN; ++code)
            if (FrameIsShown(Child(code)))
                shown += (shown.empty() ? "" : " ") + std::to_string(code);
        return shown;
    }
};

TEST_F(AsPetCommandsTest, StowAndActivateShareOnePlaceAndTheCommandsFollowThePet) {
    Make();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->GetCharacter(), hero);
    // No pet out: only the activate button.
    EXPECT_EQ(Shown(), "6");
    EXPECT_TRUE(FrameIsEnabled(Child(SB_PET_CHILD_ACTIVATE)));
    EXPECT_FALSE(FrameIsEnabled(Child(SB_PET_CHILD_SWAP)));

    Activate(0, PET);
    Update();
    // Attack, special, return, mode, stow, kennel, swap and both recharges.
    EXPECT_EQ(Shown(), "0 1 3 4 5 7 8 9 10");
    EXPECT_FALSE(FrameIsEnabled(Child(SB_PET_CHILD_ACTIVATE)));
    EXPECT_TRUE(FrameIsEnabled(Child(SB_PET_CHILD_STOW)));
    // No companion in the other land slot: nothing to swap to.
    EXPECT_FALSE(FrameIsEnabled(Child(SB_PET_CHILD_SWAP)));
    // One row of native sizes, at least 52 high.
    const Coord2f size = FrameMeasure(Commands(), Coord2f{1000, 1000});
    EXPECT_GE(size.y, 52.0f);
    EXPECT_GT(size.x, 31.0f + 36.0f);

    Activate(4, 0);
    Update();
    EXPECT_EQ(Shown(), "6");
}

TEST_F(AsPetCommandsTest, TheModeButtonFollowsTheKennelAndAServerModePastTheTableShowsModeZero) {
    Activate(0, PET);
    Make();
    CharClient::CKennel* kennel = hero->GetKennel();
    ASSERT_EQ(kennel->GetPetMode(), 1u);
    EXPECT_EQ(Bar()->GetShownMode(), 1u);
    // The click toggles the kennel's mode at once (the request follows).
    Bar()->Click(SB_PET_CHILD_MODE);
    EXPECT_EQ(kennel->GetPetMode(), 0u);
    EXPECT_EQ(Bar()->GetShownMode(), 0u);
    EXPECT_EQ(SbPetModeText(0), 49224u);
    EXPECT_EQ(SbPetModeText(1), 49287u);
    EXPECT_EQ(SbPetModeIcons(1).normal, 0x305E8u);
    Bar()->Click(SB_PET_CHILD_MODE);
    EXPECT_EQ(Bar()->GetShownMode(), 1u);

    // The server's mode 5 is stored by the kennel; the button shows mode 0's
    // art and the log says why.
    m_log.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(246).Packed(PROF_HERO).Packed(0).Byte(5).Bytes()));
    EXPECT_EQ(kennel->GetPetMode(), 5u);
    EXPECT_EQ(Bar()->GetShownMode(), 0u);
    const std::string log = ::testing::PrintToString(m_log.Take());
    EXPECT_NE(log.find("modeIndex < CHAR_KENNEL_RANGER_PET_MODES"), std::string::npos) << log;
    EXPECT_EQ(SbPetModeText(5), 49224u);
}

TEST_F(AsPetCommandsTest, AKennelThatGoesLeavesAnEmptyBarThatTakesTheNextCharacter) {
    Activate(0, PET);
    Make();
    ASSERT_EQ(Bar()->GetCharacter(), hero);
    ASSERT_TRUE(Feed(One(241, PROF_HERO)));
    EXPECT_EQ(hero->GetKennel(), nullptr);
    EXPECT_EQ(Bar()->GetCharacter(), nullptr);
    EXPECT_EQ(Shown(), "");
    auto* special = static_cast<CPetSpecialSkill*>(FrameGetInstance(Child(SB_PET_CHILD_SPECIAL)));
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->GetSkill(), nullptr);
    // Without a skill the pointer over the special skill brings no tooltip.
    FrameMsgSend(FrameFromId(Child(SB_PET_CHILD_SPECIAL)), FRAME_MSG_MOUSE_OVER, CtlMsgValue(1), nullptr);
    EXPECT_EQ(FrameGetChild(Child(SB_PET_CHILD_SPECIAL), SB_PET_SPECIAL_CHILD_TOOLTIP), 0u);
    // Clicks without a character send nothing and change nothing.
    Bar()->Click(SB_PET_CHILD_MODE);
    Update();
    EXPECT_EQ(Shown(), "");

    // A new kennel, and the character handed again.
    ASSERT_TRUE(Feed(MsgPeerWriter(239).Packed(PROF_HERO).Byte(3).Byte(0).Byte(0).Bytes()));
    FrameSendMsg(Commands(), SB_PET_MSG_SET_CHARACTER, hero, nullptr);
    Update();
    EXPECT_EQ(Bar()->GetCharacter(), hero);
    EXPECT_EQ(Shown(), "6");
}

TEST_F(AsPetCommandsTest, AKennelThatComesAfterTheCharacterIsTakenUp) {
    ASSERT_TRUE(Feed(One(241, PROF_HERO)));
    Make();
    EXPECT_EQ(Bar()->GetCharacter(), hero);
    EXPECT_EQ(Shown(), "");
    ASSERT_TRUE(Feed(MsgPeerWriter(239).Packed(PROF_HERO).Byte(3).Byte(0).Byte(0).Bytes()));
    Update();
    EXPECT_EQ(Shown(), "6");
    Activate(0, PET);
    Update();
    EXPECT_EQ(Shown(), "0 1 3 4 5 7 8 9 10");
}

TEST(SbPetCountdown, TheColourFollowsTheRechargeRate) {
    const struct {
        float rate;
        uint32_t color;
    } cases[] = {{1.0f, 0xFFFFFFFF}, {0.5f, 0xFF40FFFF}, {1.5f, 0xFF40FF40}};
    for (const auto& c : cases)
        EXPECT_EQ(SbPetCountdownColor(c.rate), c.color) << c.rate;
}

}  // namespace

