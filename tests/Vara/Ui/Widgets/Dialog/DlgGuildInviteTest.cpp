// The guild invitation notice over the guild context: its text follows the
// guild, the guild going takes it away, a long name widens it, and
// invitations that come while one is shown wait their turn.

#include <gtest/gtest.h>

#include <string>

#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildInvite.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgGuildInviteTestFile {

Guid GuildId(uint8_t n) {
    Guid id{};
    reinterpret_cast<uint8_t*>(&id)[0] = n;
    return id;
}

// A stand-in for the guild panel the open button asks for.
void PanelProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

class DlgGuildInviteTest : public DlgSceneTest {
protected:
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        GldCliContextStartup();
        DlgSceneTest::SetUp();
        // The notice's text and the guild's name and tag as they are shown.
        m_strings.Set(0, DLG_GUILD_INVITE_TEXT, u"%str1% [%str2%] invites you.");
        m_strings.Set(0, 49787, u"%str1%");
        m_guilds = GuildClientContext();
        ASSERT_NE(m_guilds, nullptr);
        ScnDialogKindSetPanel(DLG_GUILD_INVITE_SLOT, ScnDialogPanel{DlgGuildInviteProc});
        DlgGuildInviteStartUp();
        Play();
    }
    void TearDown() override {
        DlgGuildInviteShutDown();
        for (uint8_t n = 1; n <= 3; ++n)
            m_guilds->RemoveGuild(GuildId(n));
        DlgSceneTest::TearDown();
    }
    GuildClient::CGuild* Guild(uint8_t n, const char16_t* name, const char16_t* tag) {
        GuildClient::CGuild* guild = m_guilds->FindOrCreateGuild(GuildId(n));
        guild->SetNameAndTag(name, tag);
        return guild;
    }
    uint32_t Notice() {
        Settle();
        return Page(DLG_GUILD_INVITE_DIALOG);
    }
    static std::u16string Shown(uint32_t page) {
        TArray<char16_t> shown;
        CtlTextGetCodedText(FrameGetChild(page, DLG_GUILD_INVITE_CHILD_TEXT), &shown);
        return std::u16string(shown.Data() ? shown.Data() : u"");
    }
    GuildClient::CContext* m_guilds = nullptr;
};

// The text names the guild and follows a new name; the guild leaving the
// context takes the notice without a click.
TEST_F(DlgGuildInviteTest, TheNoticeFollowsTheGuildAndGoesWithIt) {
    GuildClient::CGuild* guild = Guild(1, u"Night Watch", u"NW");
    DlgGuildInviteOffer(guild);
    const uint32_t page = Notice();
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_GUILD_INVITE_CHILD_TEXT), DLG_GUILD_INVITE_TEXT));
    const std::u16string before = Shown(page);
    EXPECT_NE(before.find(u"Night Watch"), std::u16string::npos);
    guild->SetNameAndTag(u"Dawn Watch", nullptr);
    const std::u16string after = Shown(page);
    EXPECT_EQ(after.find(u"Night Watch"), std::u16string::npos);
    EXPECT_NE(after.find(u"Dawn Watch"), std::u16string::npos);

    ASSERT_TRUE(m_guilds->RemoveGuild(GuildId(1)));
    EXPECT_TRUE(Closed(DLG_GUILD_INVITE_DIALOG));
}

// A long name makes the notice wider than a short one, beyond its buttons.
TEST_F(DlgGuildInviteTest, ALongNameWidensTheNotice) {
    DlgGuildInviteOffer(Guild(1, u"NW", u"NW"));
    const uint32_t shortPage = Notice();
    ASSERT_NE(shortPage, 0u);
    const Coord2f shortSize = FrameMeasure(shortPage, Coord2f{2000, 2000});
    const Coord2f buttons{FrameMeasure(FrameGetChild(shortPage, DLG_GUILD_INVITE_CHILD_DISMISS), {2000, 2000}).x +
                              FrameMeasure(FrameGetChild(shortPage, DLG_GUILD_INVITE_CHILD_OPEN), {2000, 2000}).x,
                          0};
    Press(FrameGetChild(shortPage, DLG_GUILD_INVITE_CHILD_DISMISS));
    ASSERT_TRUE(Closed(DLG_GUILD_INVITE_DIALOG));

    DlgGuildInviteOffer(Guild(2, u"The Very Long Named Order Of The Evening Watch Upon The Walls", u"VLONG"));
    const uint32_t longPage = Notice();
    ASSERT_NE(longPage, 0u);
    const Coord2f longSize = FrameMeasure(longPage, Coord2f{2000, 2000});
    EXPECT_GT(longSize.x, shortSize.x);
    EXPECT_GT(longSize.x, buttons.x);
}

// Invitations that come while a notice is up wait (the same one is not
// repeated), and each comes up when the one before it is dismissed; one
// whose guild went away meanwhile is skipped. The open button asks for the
// guild panel with the guild.
TEST_F(DlgGuildInviteTest, InvitationsWhileOneIsShownWaitTheirTurn) {
    ScnDialogKindSetPanel(DLG_GUILD_INVITE_GUILD_PANEL_SLOT, ScnDialogPanel{PanelProc});
    GuildClient::CGuild* first = Guild(1, u"First", u"ONE");
    GuildClient::CGuild* second = Guild(2, u"Second", u"TWO");
    GuildClient::CGuild* third = Guild(3, u"Third", u"THR");
    DlgGuildInviteOffer(first);
    uint32_t page = Notice();
    ASSERT_NE(page, 0u);
    DlgGuildInviteOffer(first);
    DlgGuildInviteOffer(second);
    DlgGuildInviteOffer(second);
    DlgGuildInviteOffer(third);
    EXPECT_EQ(DlgGuildInviteWaiting(), 2u);
    EXPECT_NE(Shown(Notice()).find(u"First"), std::u16string::npos);

    Press(FrameGetChild(page, DLG_GUILD_INVITE_CHILD_DISMISS));
    page = Notice();
    ASSERT_NE(page, 0u);
    EXPECT_NE(Shown(page).find(u"Second"), std::u16string::npos);
    EXPECT_EQ(DlgGuildInviteWaiting(), 1u);

    // The third guild goes before its turn: nothing more comes up.
    ASSERT_TRUE(m_guilds->RemoveGuild(GuildId(3)));
    Press(FrameGetChild(page, DLG_GUILD_INVITE_CHILD_OPEN));
    EXPECT_TRUE(Closed(DLG_GUILD_INVITE_DIALOG));
    EXPECT_EQ(DlgGuildInviteWaiting(), 0u);
}

// An invitation that comes while no notice can show (no gameplay scene's
// dialogs yet) is kept and shown when they are up.
TEST_F(DlgGuildInviteTest, AnInvitationBeforeTheScenesDialogsWaitsForThem) {
    ScnDialogKindSetPanel(DLG_GUILD_INVITE_SLOT, ScnDialogPanel{});
    DlgGuildInviteOffer(Guild(1, u"Early", u"EA"));
    EXPECT_EQ(Notice(), 0u);
    EXPECT_EQ(DlgGuildInviteWaiting(), 1u);
    DlgGuildInviteShowWaiting();
    EXPECT_EQ(DlgGuildInviteWaiting(), 1u);  // still nothing to show it on

    ScnDialogKindSetPanel(DLG_GUILD_INVITE_SLOT, ScnDialogPanel{DlgGuildInviteProc});
    DlgGuildInviteShowWaiting();
    const uint32_t page = Notice();
    ASSERT_NE(page, 0u);
    EXPECT_NE(Shown(page).find(u"Early"), std::u16string::npos);
    EXPECT_EQ(DlgGuildInviteWaiting(), 0u);
}

}  // namespace DlgGuildInviteTestFile
