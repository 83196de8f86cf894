// The guild button over the real portal model, guild context, characters
// and buffs: its badge counts who waits in the controlled player's guild
// and goes at once with the guild; a switch of the controlled player moves
// it to the new player's guild; a guild effect landing on the controlled
// character (again) bursts the button; its tooltip lists the guild's
// effects that have a description, and the WvW tooltip the WvW ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtonGuild.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTooltips.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Guild/GldTestSupport.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace QlGuildTests {

using namespace Ui;
using gldtest::IdOf;
using gldtest::IdText;

constexpr unsigned SECOND_GUILD = 0x21;
constexpr uint32_t HERO_AGENT = 40;
constexpr uint32_t TEXT_GATHERING = 700001, TEXT_BANNER = 700002, TEXT_KEEP = 700003;

std::string Member(unsigned user, const char* role) {
    return "<User><UserId>" + IdText(user) + "</UserId><UserName>U" + std::to_string(user) + "</UserName><UserRole>" +
           role + "</UserRole></User>";
}

// A buff skill record in the content arena: its category and, when given,
// one description.
const void* BuffSkill(uint32_t category, uint32_t description) {
    const auto put = [](uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); };
    const uint32_t skill = ContentArenaAlloc(ContentSchema::SKILL_RECORD_BYTES);
    const uint32_t block = ContentArenaAlloc(CombatSchema::BUFF_BYTES);
    put(block + CombatSchema::BUFF_STATUS_KEY, CombatClient::CMBT_STATUS_KEY_NONE);
    put(block + CombatSchema::BUFF_CATEGORY, category);
    if (description) {
        const uint32_t entry = ContentArenaAlloc(CombatSchema::BUFF_DESCRIPTION_BYTES);
        put(entry, description);
        put(block + CombatSchema::BUFF_DESCRIPTIONS, entry);
        put(block + CombatSchema::BUFF_DESCRIPTION_COUNT, 1);
    }
    put(skill + CombatSchema::SKILL_BUFF, block);
    return ContentArenaRange(skill, ContentSchema::SKILL_RECORD_BYTES);
}

class QlGuildTest : public DlgSceneTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();
        static const bool started = (PortalModelStartup(), gldtest::PortalHooksStartup(), PortalClientContextStartup(),
                                     GldCliContextStartup(), CmbtCliContextStartup(), true);
        (void)started;
        TestRandomStartup();  // the burst's glow phase
        DlgSceneTest::SetUp();
        chartest::AgentsStart();
        ASSERT_TRUE(ContentArenaStartup());
        m_strings.Set(0, QL_TEXT_GUILD, u"Guild");
        m_strings.Set(0, QL_TEXT_WVW, u"World versus World");
        m_strings.Set(0, QL_TEXT_WVW_PENDING_MAP, u"Map ready");
        m_strings.Set(0, QL_TEXT_NEEDS_LEVEL, u" (level %num1%)");
        m_strings.Set(0, TEXT_GATHERING, u"+10%% gathering");
        m_strings.Set(0, TEXT_BANNER, u"+5%% karma");
        m_strings.Set(0, TEXT_KEEP, u"+5%% experience");
        GuildClient::GldSetContent(&m_content);
        GuildClient::GldSetRequestSender([](const GuildClient::GuildRequest&) { return true; });
        m_portal = PortalClientContextGet();
        m_guilds = GuildClientContext();
        ASSERT_TRUE(m_portal && m_guilds);
        m_guilds->Initialize();
        m_characters = CharClientContext();
        m_player = m_characters->PlayerCreate(1, u"Hero", Guid{}, 0);
        m_characters->SetControlledPlayer(m_player);
        CAgent* agent = chartest::CreateChar(HERO_AGENT, 2u << 28);  // a monster's key: no player to wait for
        ASSERT_TRUE(agent);
        m_hero = m_characters->CharacterGet(HERO_AGENT);
        if (!m_hero)
            m_hero = m_characters->CharacterCreate(agent);
        ASSERT_TRUE(m_hero && (m_hero->IsFinalized() || m_hero->FinalizeCreate()));
        ASSERT_TRUE(m_hero);
        m_characters->SetControlledCharacter(m_hero);
    }
    void TearDown() override {
        FrameDestroyIfValid(std::exchange(m_button, 0u));
        Step(0);
        m_guilds->Shutdown();
        m_characters->SetControlledCharacter(nullptr);
        m_characters->SetControlledPlayer(nullptr);
        m_characters->PlayerRemove(m_player);
        if (m_second)
            m_characters->PlayerRemove(m_second);
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        GuildClient::GldSetContent(nullptr);
        GuildClient::GldSetRequestSender(nullptr);
        DlgSceneTest::TearDown();
    }
    void Group(unsigned group, const std::string& body) { gldtest::GuildGroupEvent(m_portal, group, body); }
    CQlButtonGuild* Make() {
        m_button = FrameCreate(m_parent, 0, QL_CHILD_GUILD, QlButtonGuildProc, nullptr);
        FrameSetPosSize(m_button, Coord2f{10, 10}, Coord2f{QL_BUTTON_SIZE, QL_BUTTON_SIZE});
        Step(0);
        return static_cast<CQlButtonGuild*>(FrameGetInstance(m_button));
    }
    bool BadgeShown() const { return FrameIsShown(FrameGetChild(m_button, QL_GUILD_CHILD_BADGE)); }
    static bool Attention() { return AnimControllerGet()->GetFlag(AcController::FLAG_GUILD_BUTTON); }
    CombatClient::CBuffManager* Buffs() const { return CombatClient::CombatGetBuffManager(m_hero->GetCombatant()); }
    void AddBuff(uint32_t id, const void* skill) {
        CombatClient::BuffRecord record;
        ASSERT_TRUE(CombatClient::CmbtSkillGetBuff(skill, &record));
        Buffs()->AddBuff(0, skill, record, id, 60000, 0, 1);
    }

    gldtest::CContentTable m_content;
    PortalClient::CContext* m_portal = nullptr;
    GuildClient::CContext* m_guilds = nullptr;
    CharClient::CContext* m_characters = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    CharClient::CPlayer* m_second = nullptr;
    CharClient::CCharacter* m_hero = nullptr;
    uint32_t m_button = 0;
};

// Applicants and invitees count; members do not. An answer lowers the
// count; the guild going takes the badge and the attention with it.
TEST_F(QlGuildTest, TheBadgeCountsWhoWaitsAndGoesAtOnceWithTheGuild) {
    Group(gldtest::GUILD, "<NewBeginning/><Members>" + Member(gldtest::CLIENT_USER, "leader") + Member(0x31, "applied") +
                              Member(0x32, "invited") + Member(0x33, "member") + "</Members>");
    CQlButtonGuild* button = Make();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetCount(), 0u) << "the player names no guild yet";
    EXPECT_FALSE(BadgeShown());
    m_player->SetSecondId(IdOf(gldtest::GUILD));
    EXPECT_EQ(button->GetCount(), 2u);
    EXPECT_TRUE(BadgeShown());
    EXPECT_TRUE(Attention());

    Group(gldtest::GUILD, "<Members>" + Member(0x31, "member") + "</Members>");
    EXPECT_EQ(button->GetCount(), 1u) << "the applicant was taken in";
    Group(gldtest::GUILD, "<Members>" + Member(0x32, "none") + "</Members>");
    EXPECT_EQ(button->GetCount(), 0u) << "the invitee declined";
    EXPECT_FALSE(BadgeShown());
    EXPECT_FALSE(Attention());

    Group(gldtest::GUILD, "<Members>" + Member(0x34, "applied") + "</Members>");
    ASSERT_EQ(button->GetCount(), 1u);
    ASSERT_TRUE(m_guilds->RemoveGuild(IdOf(gldtest::GUILD)));
    EXPECT_EQ(button->GetGuild(), nullptr);
    EXPECT_EQ(button->GetCount(), 0u);
    EXPECT_FALSE(BadgeShown());
    EXPECT_FALSE(Attention());
}

// A guild that the player names before the portal knows it is taken up when
// it comes; another controlled player moves the button to that player's
// guild, the same button.
TEST_F(QlGuildTest, AGuildKnownLateAndASwitchOfPlayerReachTheSameButton) {
    m_player->SetSecondId(IdOf(gldtest::GUILD));
    CQlButtonGuild* button = Make();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetGuild(), nullptr);
    Group(gldtest::GUILD, "<NewBeginning/><Members>" + Member(0x31, "applied") + "</Members>");
    EXPECT_EQ(button->GetGuild(), m_guilds->FindGuild(IdOf(gldtest::GUILD)));
    EXPECT_EQ(button->GetCount(), 1u);

    Group(SECOND_GUILD, "<NewBeginning/><Members>" + Member(0x35, "applied") + Member(0x36, "applied") +
                            Member(0x37, "invited") + "</Members>");
    m_second = m_characters->PlayerCreate(2, u"Alt", Guid{}, 0);
    m_second->SetSecondId(IdOf(SECOND_GUILD));
    const uint32_t frame = m_button;
    m_characters->SetControlledPlayer(m_second);
    EXPECT_EQ(m_button, frame);
    EXPECT_EQ(button->GetPlayer(), m_second);
    EXPECT_EQ(button->GetGuild(), m_guilds->FindGuild(IdOf(SECOND_GUILD)));
    EXPECT_EQ(button->GetCount(), 3u);
    // The first guild's members no longer reach it.
    Group(gldtest::GUILD, "<Members>" + Member(0x38, "applied") + "</Members>");
    EXPECT_EQ(button->GetCount(), 3u);
    // The second player leaves its guild.
    m_second->SetSecondId(Guid{});
    EXPECT_EQ(button->GetGuild(), nullptr);
    EXPECT_FALSE(BadgeShown());
}

// Each guild effect that lands starts the burst over (a new animation
// frame); other effects do not burst.
TEST_F(QlGuildTest, AGuildEffectBurstsTheButtonEachTimeItLands) {
    ASSERT_TRUE(Buffs());
    ASSERT_TRUE(Make());
    AddBuff(1, BuffSkill(0, TEXT_KEEP));
    EXPECT_EQ(FrameGetChild(m_button, QL_GUILD_CHILD_BURST), 0u) << "a boon";
    AddBuff(2, BuffSkill(CombatClient::CMBT_BUFF_CATEGORY_GUILD, 0));
    const uint32_t first = FrameGetChild(m_button, QL_GUILD_CHILD_BURST);
    EXPECT_NE(first, 0u);
    AddBuff(3, BuffSkill(CombatClient::CMBT_BUFF_CATEGORY_GUILD, TEXT_BANNER));
    Step(0);
    const uint32_t second = FrameGetChild(m_button, QL_GUILD_CHILD_BURST);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first) << "the running burst starts over";
}

std::vector<std::string> Lines(const CQlEffectTooltip& tip) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < tip.GetLineCount(); ++i) {
        TArray<char16_t> text;
        CtlTextGetDecodedText(tip.GetLine(i), &text);
        out.push_back(gldtest::Narrow(text.Data()));
    }
    return out;
}

// Without guild effects the tooltip is its title alone; with them, one
// line each (those without a description left out) in the combatant's
// order, 5 below the title. The WvW tooltip takes the WvW effects.
TEST_F(QlGuildTest, TheTooltipsListTheirKindsEffectsBelowTheTitle) {
    ASSERT_TRUE(Buffs());
    AddBuff(1, BuffSkill(0, TEXT_KEEP));
    uint32_t tooltip = CtlTooltipCreate(m_parent, 40, CtlTooltipContent{0, QlGuildTooltipProc, nullptr});
    auto* tip = static_cast<CQlGuildTooltip*>(FrameGetInstance(CtlTooltipGetContentFrame(tooltip)));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->GetLineCount(), 0u);
    const uint32_t title = FrameGetChild(tip->m_frameId, 0);
    const Coord2f alone = FrameMeasure(tip->m_frameId, Coord2f{350, 1000});
    EXPECT_FLOAT_EQ(alone.y, FrameMeasure(title, Coord2f{350, 1000}).y) << "no gap";
    EXPECT_TRUE(Leads(title, QL_TEXT_GUILD)) << "no key: the window's name alone";
    FrameDestroyIfValid(tooltip);
    // With a key for the binding the title names it.
    m_strings.Set(0, QL_TEXT_TOOLTIP_KEY, u"%str1% (%str2%)");
    m_strings.Set(0, 71, u"G");
    CtlUiSetKeyNameHook([](int32_t binding, TArray<char16_t>* name) {
        if (binding != QL_BIND_GUILD)
            return false;
        TextSetBufferStr(name, 71);
        return true;
    });
    tooltip = CtlTooltipCreate(m_parent, 40, CtlTooltipContent{0, QlGuildTooltipProc, nullptr});
    tip = static_cast<CQlGuildTooltip*>(FrameGetInstance(CtlTooltipGetContentFrame(tooltip)));
    ASSERT_TRUE(tip);
    EXPECT_EQ(Decoded(FrameGetChild(tip->m_frameId, 0)), "Guild (G)");
    CtlUiSetKeyNameHook(nullptr);
    FrameDestroyIfValid(tooltip);

    AddBuff(2, BuffSkill(CombatClient::CMBT_BUFF_CATEGORY_GUILD, TEXT_GATHERING));
    AddBuff(3, BuffSkill(CombatClient::CMBT_BUFF_CATEGORY_GUILD, 0));
    AddBuff(4, BuffSkill(CombatClient::CMBT_BUFF_CATEGORY_GUILD, TEXT_BANNER));
    AddBuff(5, BuffSkill(CombatClient::CMBT_BUFF_CATEGORY_WVW, TEXT_KEEP));
    tooltip = CtlTooltipCreate(m_parent, 40, CtlTooltipContent{0, QlGuildTooltipProc, nullptr});
    tip = static_cast<CQlGuildTooltip*>(FrameGetInstance(CtlTooltipGetContentFrame(tooltip)));
    ASSERT_TRUE(tip);
    std::vector<std::string> expected{"+10% gathering", "+5% karma"};
    TArray<const uint32_t*> order;
    QlEffectDescriptions(CombatClient::CMBT_BUFF_CATEGORY_GUILD, &order);
    ASSERT_EQ(order.Count(), 2u);
    if (*order[0] != TEXT_GATHERING)
        std::swap(expected[0], expected[1]);
    EXPECT_EQ(Lines(*tip), expected);
    const Coord2f size = FrameMeasure(tip->m_frameId, Coord2f{350, 1000});
    const float line = FrameMeasure(tip->GetLine(0), Coord2f{350, 1000}).y;
    EXPECT_FLOAT_EQ(size.y, alone.y + QL_TOOLTIP_GAP + line + FrameMeasure(tip->GetLine(1), Coord2f{350, 1000}).y);
    FrameSetPosSize(tooltip, Coord2f{0, 0}, Coord2f{400, 200});
    Step(0);
    const Rect2f titleRect = FrameGetRect(FrameGetChild(tip->m_frameId, 0));
    const Rect2f first = FrameGetRect(tip->GetLine(0)), second = FrameGetRect(tip->GetLine(1));
    // The first line 5 below the title, the second below the first.
    EXPECT_NEAR(std::min(std::abs(first.y0 - titleRect.y1), std::abs(first.y1 - titleRect.y0)), QL_TOOLTIP_GAP, 0.01f);
    EXPECT_NEAR(std::min(std::abs(second.y0 - first.y1), std::abs(second.y1 - first.y0)), 0.0f, 0.01f);
    EXPECT_NE(second.y0, first.y0);
    FrameDestroyIfValid(tooltip);

    // The WvW one: its one effect; a pending map beside the title unless
    // the button is disabled, when the title says the level instead.
    tooltip = CtlTooltipCreate(m_parent, 40, CtlTooltipContent{0, QlWvwTooltipProc, nullptr});
    auto* wvw = static_cast<CQlWvwTooltip*>(FrameGetInstance(CtlTooltipGetContentFrame(tooltip)));
    ASSERT_TRUE(wvw);
    QlWvwTooltipParam param{false, 38};
    FrameSendMsg(wvw->m_frameId, QL_WVW_TOOLTIP_MSG_SET, &param, nullptr);
    EXPECT_EQ(Lines(*wvw), (std::vector<std::string>{"+5% experience"}));
    EXPECT_NE(FrameGetChild(wvw->m_frameId, 1), 0u);
    EXPECT_EQ(wvw->GetPendingMap(), 38u);
    param.disabled = true;
    FrameSendMsg(wvw->m_frameId, QL_WVW_TOOLTIP_MSG_SET, &param, nullptr);
    EXPECT_EQ(FrameGetChild(wvw->m_frameId, 1), 0u) << "no pending-map line while disabled";
    EXPECT_EQ(wvw->GetPendingMap(), 0u);
    TArray<char16_t> text;
    CtlTextGetDecodedText(FrameGetChild(wvw->m_frameId, 0), &text);
    EXPECT_NE(gldtest::Narrow(text.Data()).find("(level "), std::string::npos) << gldtest::Narrow(text.Data());
    FrameDestroyIfValid(tooltip);
}

}  // namespace QlGuildTests


namespace QlGuildTests {

// The pointer rests on the button while the tooltip's texts still decode
// (content texts load on first use): once they have come the window holds
// them all, the title and the widest line whole, not the 32-unit button's
// square its icon's layout gave it. The guild button's own icon, and the WvW
// content on an icon as the WvW button sets it up.
TEST_F(QlGuildTest, TheTooltipWindowTakesItsTextsSizeOnceTheyDecode) {
    ASSERT_TRUE(Buffs());
    AddBuff(1, BuffSkill(CombatClient::CMBT_BUFF_CATEGORY_GUILD, TEXT_GATHERING));
    AddBuff(2, BuffSkill(CombatClient::CMBT_BUFF_CATEGORY_WVW, TEXT_KEEP));
    CHoldingTextSource holding(&m_strings.Source());
    TextSetSource(&holding);
    CQlButtonGuild* button = Make();
    ASSERT_TRUE(button);
    static CtlArtName art;
    art = CtlArtFileName(1001);
    CtlBtnIconSet icons{64, 64, 0, 0, 32, 32, art.chars, nullptr, nullptr, nullptr};
    const uint32_t wvw = FrameCreate(m_parent, 0, 42, CtlBtnIconProc, &icons);
    FrameSetPosSize(wvw, Coord2f{200, 10}, Coord2f{QL_BUTTON_SIZE, QL_BUTTON_SIZE});
    CtlBtnIconSetToolTipFrameProc(wvw, QlWvwTooltipProc);
    Update();
    for (const auto& [icon, x] : {std::pair{button->GetIcon(), 26.0f}, std::pair{wvw, 216.0f}}) {
        SCOPED_TRACE(icon == wvw ? "WvW" : "guild");
        MoveTo(x, 26);
        Update();
        const uint32_t tooltip = FrameGetChild(icon, CTL_BTN_ICON_CHILD_TOOLTIP);
        ASSERT_TRUE(tooltip);
        const auto* tip = static_cast<const CQlEffectTooltip*>(FrameGetInstance(CtlTooltipGetContentFrame(tooltip)));
        ASSERT_TRUE(tip);
        ASSERT_EQ(tip->GetLineCount(), 1u);
        const uint32_t title = FrameGetChild(tip->m_frameId, 0), line = tip->GetLine(0);
        Update();  // shown while its texts still decode
        Update();
        EXPECT_EQ(Decoded(title), "") << "the title decodes later";
        holding.Release();
        Update();
        Update();
        ASSERT_NE(Decoded(title), "");
        ASSERT_NE(Decoded(line), "");
        const Coord2f titleSize = FrameGetNativeSize(title), lineSize = FrameGetNativeSize(line);
        ASSERT_GT(lineSize.x, QL_BUTTON_SIZE);
        const Rect2f window = FrameGetScreenRect(tooltip);
        EXPECT_GE(window.x1 - window.x0, std::max(titleSize.x, lineSize.x));
        EXPECT_GE(window.y1 - window.y0, titleSize.y + QL_TOOLTIP_GAP + lineSize.y);
        EXPECT_NEAR(FrameGetRect(title).x1 - FrameGetRect(title).x0, titleSize.x, 0.01f) << "the title whole";
        EXPECT_NEAR(FrameGetRect(line).x1 - FrameGetRect(line).x0, lineSize.x, 0.01f) << "the line whole";
        MoveTo(600, 600);
        Update();
    }
    FrameDestroy(wvw);
    TextSetSource(&m_strings.Source());
}

}  // namespace QlGuildTests
