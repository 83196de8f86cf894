// The HUD's quick-launch tray drawn through the OpenGL back end with the
// generated interface art, read back and compared with a PNG golden at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again): the backdrop along
// the top, the eleven buttons of the gameplay view side by side at the
// 0.3 opacity of a pointer that has not moved yet, the guild button disabled (the character
// below its level) and the WvW button with its pending-map marker at full
// opacity, the contacts button dim without a portal user. The guild button's tooltip: its title and, 5 below, the
// descriptions of the guild's effects on the controlled character.

#include "Core/Basics/Bytes.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTooltips.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "Vara/Ui/Widgets/Hud/HudTrayHost.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Config/CfgTable.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiTrayTests {

using namespace Ui;

namespace {

void Facts(QlTrayFacts* facts) {
    *facts = QlTrayFacts{};
    facts->view = View::VIEW_GAMEPLAY;
    facts->hasCharacter = true;
    facts->restricted = uint64_t{1} << QL_RESTRICTION_GUILD;
}

class GlUiTrayGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        // The mail button reads its cap from the configuration table once a
        // mail context stands (an earlier test of the program may leave one).
        static const bool configured = (ContentStartup(), CfgTableStartup(), true);
        (void)configured;
        GlUiArtGoldenTest::SetUp();
        if (m_started)
            QlTraySetFactsHook(Facts);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_host);
        FrameUpdate(0, 0, 0);
        QlTraySetFactsHook(nullptr);
    }
    uint32_t m_host = 0;
};

TEST_F(GlUiTrayGolden, TheGameplayRowOverItsBackdrop) {
    m_host = FrameCreate(FrameGetRootId(), 0, 24, HudTrayHostProc, nullptr);
    FrameSetPosSize(m_host, Coord2f{20, 40}, Coord2f{400, 48});
    const uint32_t tray = FrameGetChild(m_host, HUD_TRAY_HOST_CHILD_TRAY);
    auto* wvw = static_cast<CQlButtonWvw*>(FrameGetInstance(FrameGetChild(tray, QL_CHILD_WVW)));
    ASSERT_TRUE(wvw);
    wvw->SetPendingMap(38);
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.1f, 0, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-tray"));
}

// A button's alert badge: the disc art the generated interface art holds,
// tinted red, with its count; neither the missing art's magenta nor the
// clear shows in its middle.
TEST_F(GlUiTrayGolden, AButtonsBadgeIsARedDiscWithItsCount) {
    m_strings.Set(0, ALERT_ICON_TEXT_NUMBER, u"%num1%");
    m_strings.Set(0, ALERT_ICON_TEXT_EMPTY, u"");
    m_host = FrameCreate(FrameGetRootId(), 0, 24, AlertIconProc, nullptr);
    FrameSetPosSize(m_host, Coord2f{100, 100}, Coord2f{ALERT_ICON_SIZE, ALERT_ICON_SIZE});
    AlertIcon* badge = AlertIconGet(m_host);
    ASSERT_TRUE(badge);
    badge->SetCount(3);
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.1f, 0, 0);
    GlUiGeneratedArt::Settle();
    EXPECT_EQ(MaterialCacheGet()->FailedFileCount(), 0u);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-alert-badge"));
    // The disc's left part beside the number (y counted from the top).
    const int y = static_cast<int>(HEIGHT) - 100 - 12;
    const uint8_t* p = frame.At(104, y);
    EXPECT_GT(p[0], 180) << "red";
    EXPECT_LT(p[1], 40);
    EXPECT_LT(p[2], 40) << "not the missing art's magenta";
}

// The controlled character (a monster's key: no player to wait for) with
// its buffs, the skill records in the content arena.
class GlUiGuildTooltipGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();
        static const bool started = (CharCliContextStartup(), CmbtCliContextStartup(), true);
        (void)started;
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        chartest::AgentsStart();
        ASSERT_TRUE(ContentArenaStartup());
        m_characters = CharClientContext();
        ASSERT_TRUE(m_characters);
        CAgent* agent = chartest::CreateChar(40, 2u << 28);
        ASSERT_TRUE(agent);
        m_hero = m_characters->CharacterGet(40);
        if (!m_hero)
            m_hero = m_characters->CharacterCreate(agent);
        ASSERT_TRUE(m_hero && (m_hero->IsFinalized() || m_hero->FinalizeCreate()));
        m_characters->SetControlledCharacter(m_hero);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_tooltip);
        FrameUpdate(0, 0, 0);
        if (m_characters)
            m_characters->SetControlledCharacter(nullptr);
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
    }
    void AddBuff(uint32_t id, uint32_t category, uint32_t description) {
        const auto put = [](uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); };
        const uint32_t skill = ContentArenaAlloc(ContentSchema::SKILL_RECORD_BYTES);
        const uint32_t block = ContentArenaAlloc(CombatSchema::BUFF_BYTES);
        put(block + CombatSchema::BUFF_CATEGORY, category);
        const uint32_t entry = ContentArenaAlloc(CombatSchema::BUFF_DESCRIPTION_BYTES);
        put(entry, description);
        put(block + CombatSchema::BUFF_DESCRIPTIONS, entry);
        put(block + CombatSchema::BUFF_DESCRIPTION_COUNT, 1);
        put(skill + CombatSchema::SKILL_BUFF, block);
        const void* record = ContentArenaRange(skill, ContentSchema::SKILL_RECORD_BYTES);
        CombatClient::BuffRecord buff;
        ASSERT_TRUE(CombatClient::CmbtSkillGetBuff(record, &buff));
        CombatClient::CombatGetBuffManager(m_hero->GetCombatant())->AddBuff(0, record, buff, id, 60000, 0, 1);
    }
    CharClient::CContext* m_characters = nullptr;
    CharClient::CCharacter* m_hero = nullptr;
    uint32_t m_tooltip = 0;
};

TEST_F(GlUiGuildTooltipGolden, TheTitleAndTheGuildsEffectsBelowIt) {
    if (!m_started)
        GTEST_SKIP();
    m_strings.Set(0, QL_TEXT_GUILD, u"Guild");
    m_strings.Set(0, 700001, u"Guild Gathering Boost: +10%% gathering speed");
    m_strings.Set(0, 700002, u"Guild Karma Banner: +5%% karma");
    m_strings.Set(0, 700003, u"Presence of the Keep");
    AddBuff(1, CombatClient::CMBT_BUFF_CATEGORY_GUILD, 700001);
    AddBuff(2, CombatClient::CMBT_BUFF_CATEGORY_WVW, 700003);
    AddBuff(3, CombatClient::CMBT_BUFF_CATEGORY_GUILD, 700002);
    m_tooltip = CtlTooltipCreate(FrameGetRootId(), 30, CtlTooltipContent{0, QlGuildTooltipProc, nullptr});
    FrameSetPos(m_tooltip, Coord2f{40, 120});
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.5f, 0, 0);
    GlUiGeneratedArt::Settle();
    auto* tip = static_cast<CQlGuildTooltip*>(FrameGetInstance(CtlTooltipGetContentFrame(m_tooltip)));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->GetLineCount(), 2u);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-guild-tooltip"));
}

}  // namespace

}  // namespace GlUiTrayTests
