// The guild's teams from the portal's team-channel values: what the guild's
// listeners and the player's chat hear, who may manage a team, whether the
// party fields one, and the requests sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Services/Guild/GuildTeam.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/Guild/GldTeams.h"

namespace gld_teams_test {

using GuildClient::CTeam;
using GuildClient::CTeamMember;
using GuildClient::CTeams;

// Puts n into the first four bytes and leaves the rest zero, so CHost::Member can read the number
// back. User(0) would equal Guid{}, the id that SetMemberRole refuses.
Guid User(unsigned n) {
    Guid id = {};
    std::memcpy(&id, &n, sizeof n);
    return id;
}

// Builds the expected notice, with the team's name as parameter 7 and the guild's as 8. The words
// are copied into the returned string while the buffer still lives.
std::u16string Coded(uint32_t textId, const char16_t* team, const char16_t* guild) {
    TArray<char16_t> buffer;
    const TextCoded text = TextSetBufferStrWithParams(
        &buffer, textId, {TextParam::Literal(7, TextLiteral(team)), TextParam::Literal(8, TextLiteral(guild))});
    return text.words;
}

// Record is installed as a plain function and has no object to write to, so the requests gather
// here and SetUp empties them. The copies hold their texts as pointers, so those must still be
// valid when a test reads them.
std::vector<GuildClient::GuildRequest> s_sent;
bool Record(const GuildClient::GuildRequest& request) {
    s_sent.push_back(request);
    return true;
}

// Plays the guild for CTeams. It answers questions from its public fields and writes listener
// calls as lines such as "member+ 3:1", for team 3 and user 1. Chat notices go to a list of their
// own, since a change can reach the listeners without telling the player.
class CHost final : public GuildClient::ITeamHost {
public:
    const Guid& GetTeamGroupId() const override { return group; }
    Guid GetLocalUserId() const override { return self; }
    void GetPartyUserIds(TArray<Guid>* out) const override {
        for (const Guid& id : party)
            out->Add(id);
    }
    // Says yes to permission 29 alone, so a team that asked for another right would be refused
    // even with managesTeams set.
    bool HasTeamPermission(uint32_t permission) const override { return permission == 29 && managesTeams; }
    const char16_t* GetTeamGuildName() const override { return u"Ashen Wardens"; }
    uint32_t NextTeamRequestId() override { return ++ids; }
    void OnTeamAdded(CTeam* team) override { Line("team+ " + std::to_string(team->GetNumber())); }
    void OnTeamRemoved(CTeam* team) override { Line("team- " + std::to_string(team->GetNumber())); }
    void OnTeamMemberAdded(CTeam* team, const CTeamMember* member) override { Member("member+ ", team, member); }
    void OnTeamMemberRemoved(CTeam* team, const CTeamMember* member) override { Member("member- ", team, member); }
    void OnTeamMemberRoleChanged(CTeam* team, const CTeamMember* member) override {
        Member("role " + std::to_string(member->GetRole()) + " ", team, member);
    }
    void AddTeamLine(TextCoded text) override { notices.push_back(text.words); }

    // Hands over the lines and leaves the list empty, so each check sees only what was told since
    // the last call. The notices are not touched; tests clear those themselves.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

    Guid group = User(0x99);
    // User 1 is the player in these tests. A role change of user 5 reaches the listeners but gives
    // no notice.
    Guid self = User(1);
    std::vector<Guid> party;
    bool managesTeams = false;
    uint32_t ids = 0;
    std::vector<std::string> lines;
    std::vector<std::u16string> notices;

private:
    void Line(const std::string& line) { lines.push_back(line); }
    void Member(const std::string& what, const CTeam* team, const CTeamMember* member) {
        unsigned n;
        std::memcpy(&n, &member->GetUserId(), sizeof n);
        Line(what + std::to_string(team->GetNumber()) + ":" + std::to_string(n));
    }
};

CRadEntry Entry(uint32_t key, const char* value) {
    CRadEntry entry;
    entry.keyId = key;
    entry.value.Assign(value);
    return entry;
}

class GldTeamsTest : public ::testing::Test {
protected:
    // The team startup runs before a test feeds in its first value.
    void SetUp() override {
        GuildTeamStartup();
        s_sent.clear();
        GuildClient::GldSetRequestSender(&Record);
    }
    // The sender is set through a free function and not on the fixture, so it is taken out here
    // before the next test.
    void TearDown() override { GuildClient::GldSetRequestSender(nullptr); }

    // Sends three separate values, as a team arrives piece by piece. The first one already makes
    // the team; the listeners hear of it at Announce.
    void Team(const char* channel, const char* name, const char* type = "Pvp") {
        m_teams.OnTeamDataSet(channel, Entry(GUILD_TEAM_KEY_TYPE, type));
        m_teams.OnTeamDataSet(channel, Entry(GUILD_TEAM_KEY_NAME, name));
        m_teams.OnTeamDataSet(channel, Entry(GUILD_TEAM_KEY_STATE, "Active"));
    }
    // The role value is what makes a user a member. A second call for the same user changes the
    // role and adds nobody.
    void Member(const char* channel, unsigned user, const char* role) {
        m_teams.OnMemberDataSet(channel, User(user), Entry(GUILD_TEAM_KEY_ROLE, role));
    }

    // The teams get the host's address, so the host is declared first and destroyed last.
    CHost m_host;
    CTeams m_teams{&m_host, nullptr};
};

TEST_F(GldTeamsTest, AFirstSeenTeamAnnouncesItsMembersSilentlyAndALaterJoinTellsThePlayer) {
    Team("Team3", "Red");
    Member("Team3", 1, "Captain");
    Member("Team3", 2, "Member");
    // Neither channel gives a team number: "Guild" is no team channel and "Team" has no digits.
    // The count of 1 below shows that both were ignored.
    m_teams.OnTeamDataSet("Guild", Entry(GUILD_TEAM_KEY_NAME, "ignored"));
    m_teams.OnTeamDataSet("Team", Entry(GUILD_TEAM_KEY_NAME, "ignored"));
    EXPECT_TRUE(m_host.Take().empty()) << "nothing is told before the guild's data is complete";
    m_teams.Announce();
    EXPECT_EQ(m_host.Take(), (std::vector<std::string>{"team+ 3", "member+ 3:1", "member+ 3:2"}));
    // The player is in the team, but it is being shown for the first time, so joining it is no
    // news for the chat.
    EXPECT_TRUE(m_host.notices.empty());
    ASSERT_EQ(m_teams.TeamCount(), 1u);
    const CTeam* team = m_teams.FindTeam(3);
    EXPECT_EQ(team->GetType(), TEAM_TYPE_PVP);
    EXPECT_EQ(team->GetState(), TEAM_STATE_ACTIVE);
    EXPECT_TRUE(team->HasCaptain());

    // The player leaves and comes back: both are told now.
    m_teams.OnMemberDataRemoved("Team3", User(1), Entry(GUILD_TEAM_KEY_ROLE, ""));
    // The player returns as Member and not as Captain, which is why HasCaptain turns false below.
    Member("Team3", 1, "Member");
    m_teams.Announce();
    EXPECT_EQ(m_host.Take(), (std::vector<std::string>{"member- 3:1", "member+ 3:1"}));
    // Text 628762 tells the player of leaving, and comes again below when a whole team is removed.
    // Text 629390 tells of joining.
    EXPECT_EQ(m_host.notices,
              (std::vector<std::u16string>{Coded(628762, u"Red", u"Ashen Wardens"), Coded(629390, u"Red", u"Ashen Wardens")}));
    EXPECT_FALSE(team->HasCaptain());
}

TEST_F(GldTeamsTest, RoleNoticesOnlyBetweenCaptainAndMember) {
    Team("Team1", "Blue");
    Member("Team1", 1, "Captain");
    // User 5 starts as Captain too, so the last case makes the same change as the first and only
    // the user differs.
    Member("Team1", 5, "Captain");
    m_teams.Announce();
    m_host.Take();
    // The cases build on each other, each starting from the role the one before left: Captain to
    // Member, then "Coach", which gives no role, then Captain again. Moving one changes what the
    // next one tests.
    struct Case {
        unsigned user;
        const char* role;
        bool notice;
    } cases[] = {
        {1, "Member", true},    // 0 to 1
        {1, "Coach", false},    // 1 to no role
        {1, "Captain", false},  // from no role
        {5, "Member", false},   // another player's role
    };
    for (const Case& c : cases) {
        m_host.notices.clear();
        Member("Team1", c.user, c.role);
        EXPECT_EQ(m_host.notices.size(), c.notice ? 1u : 0u) << c.user << " to " << c.role;
        // Exactly one line for each case, with or without a notice, so the changes to and from no
        // role reach the listeners as well.
        EXPECT_EQ(m_host.Take().size(), 1u) << "listeners hear every change of an announced member";
    }
    // Sets the role to Captain whatever the loop left behind, so that the next call is sure to
    // repeat it.
    Member("Team1", 1, "Captain");
    m_host.Take();
    Member("Team1", 1, "Captain");
    EXPECT_TRUE(m_host.Take().empty()) << "the same role again changes nothing";
}

TEST_F(GldTeamsTest, CaptainsManageWithoutTheGuildRightAndThreePartyMembersFieldATeam) {
    Team("Team2", "Green", "Delvane");
    Member("Team2", 1, "Member");
    Member("Team2", 2, "Member");
    Member("Team2", 3, "Member");
    m_teams.Announce();
    CTeam* team = m_teams.FindTeam(2);
    ASSERT_TRUE(team);
    EXPECT_TRUE(team->GetFmsList()) << "a Delvane team keeps its pairs";
    EXPECT_FALSE(team->CanManage());
    m_host.managesTeams = true;
    EXPECT_TRUE(team->CanManage());
    // The guild right is taken away again, so the captain's role alone must account for the next
    // answer.
    m_host.managesTeams = false;
    Member("Team2", 1, "Captain");
    EXPECT_TRUE(team->CanManage());

    // Three are in the party, but user 7 is not on the team. Only 1 and 2 count, one short of the
    // three needed.
    m_host.party = {User(1), User(2), User(7)};
    EXPECT_FALSE(team->HasEnoughPartyMembers());
    EXPECT_FALSE(m_teams.HasReadyTeamOfType(TEAM_TYPE_DELVANE));
    m_host.party.push_back(User(3));
    EXPECT_TRUE(team->HasEnoughPartyMembers());
    EXPECT_TRUE(m_teams.HasReadyTeamOfType(TEAM_TYPE_DELVANE));
    EXPECT_FALSE(m_teams.HasReadyTeamOfType(TEAM_TYPE_PVP));
    const Guid two = User(2);
    // The user passed in is left out of the count: of 1, 2 and 3 only 1 and 3 remain, which is too
    // few.
    EXPECT_FALSE(team->HasEnoughPartyMembers(&two));
}

TEST_F(GldTeamsTest, RemovalsOfUnknownMembersAreIgnoredAndATeamGoesWithItsTypeNameOrState) {
    Team("Team4", "Gold");
    Member("Team4", 1, "Member");
    m_teams.Announce();
    m_host.Take();
    m_teams.OnMemberDataRemoved("Team4", User(42), Entry(GUILD_TEAM_KEY_ROLE, ""));
    // There is no Team9, and a removal must not make one.
    m_teams.OnMemberDataRemoved("Team9", User(1), Entry(GUILD_TEAM_KEY_ROLE, ""));
    EXPECT_TRUE(m_host.Take().empty());
    EXPECT_EQ(m_teams.FindTeam(4)->MemberCount(), 1u);

    // The value is read as hexadecimal because of its prefix, so "0x10" becomes 16.
    m_teams.OnTeamDataSet("Team4", Entry(GUILD_TEAM_KEY_TRANSACTION, "0x10"));
    EXPECT_EQ(m_teams.FindTeam(4)->GetTransaction(), 16u);
    // Losing the transaction only sets it back to 0 and the team stays, while losing the state
    // below removes the team.
    m_teams.OnTeamDataRemoved("Team4", Entry(GUILD_TEAM_KEY_TRANSACTION, ""));
    EXPECT_EQ(m_teams.FindTeam(4)->GetTransaction(), 0u);
    ASSERT_TRUE(m_teams.FindTeam(4));

    m_teams.OnTeamDataRemoved("Team4", Entry(GUILD_TEAM_KEY_STATE, ""));
    EXPECT_FALSE(m_teams.FindTeam(4));
    // The listeners hear one line for the team and none for its members, but the player, who was
    // in it, still gets the leaving notice.
    EXPECT_EQ(m_host.Take(), (std::vector<std::string>{"team- 4"}));
    EXPECT_EQ(m_host.notices, (std::vector<std::u16string>{Coded(628762, u"Gold", u"Ashen Wardens")}));

    // A user leaving the guild's group leaves every team.
    Team("Team5", "A");
    Team("Team6", "B");
    Member("Team5", 8, "Member");
    Member("Team6", 8, "Member");
    m_teams.Announce();
    m_host.Take();
    m_teams.OnUserLeftGroup(User(8));
    // Counts cannot be negative, so a sum of 0 means that both teams are empty.
    EXPECT_EQ(m_teams.FindTeam(5)->MemberCount() + m_teams.FindTeam(6)->MemberCount(), 0u);
    EXPECT_EQ(m_host.Take().size(), 2u);
}

TEST_F(GldTeamsTest, TheFallbackNameStandsInUntilTheTeamNamesItselfAndNamesLoseControlCharacters) {
    // A name for a team the portal has not shown makes no team and tells no
    // listener; the team takes it when its data arrives. Control characters
    // would break the notices' texts: they are dropped.
    m_teams.SetFallbackName(7, u"Sev\x01" u"enth");
    m_teams.Announce();
    EXPECT_EQ(m_teams.TeamCount(), 0u);
    EXPECT_TRUE(m_host.Take().empty());
    // The type alone is enough to make the team. No name has come yet, so the waiting fallback is
    // shown.
    m_teams.OnTeamDataSet("Team7", Entry(GUILD_TEAM_KEY_TYPE, "Pvp"));
    CTeam* team = m_teams.FindTeam(7);
    ASSERT_TRUE(team);
    EXPECT_EQ(std::u16string(team->GetShownName()), u"Seventh");
    // The waiting name moved to the team and no longer counts as pending.
    EXPECT_EQ(m_teams.PendingFallbackCount(), 0u);
    // A hex escape takes in all hex digits after it. The w ends this one, while "enth" above
    // begins with a hex digit and needs a string of its own.
    m_teams.OnTeamDataSet("Team7", Entry(GUILD_TEAM_KEY_NAME, "O\x02wn"));
    EXPECT_EQ(std::u16string(team->GetShownName()), u"Own");
    // Longer than the limit, so the team keeps only the first part. Team 7 exists now and takes
    // the name directly.
    std::u16string longText(200, u'x');
    m_teams.SetFallbackName(7, longText.c_str());
    EXPECT_EQ(std::u16string(team->GetFallbackName()).size(), GuildClient::GUILD_TEAM_FALLBACK_NAME_CHARS);

    // Names for teams never shown are bounded.
    for (uint32_t number = 100; number < 100 + 2 * GuildClient::GUILD_TEAM_PENDING_NAMES; ++number)
        m_teams.SetFallbackName(number, u"Ghost");
    EXPECT_EQ(m_teams.PendingFallbackCount(), GuildClient::GUILD_TEAM_PENDING_NAMES);
    EXPECT_EQ(m_teams.TeamCount(), 1u);
}

TEST_F(GldTeamsTest, ALongTeamNameIsQuotedWhole) {
    // The name the team gives itself has no fixed bound: the quote holds all
    // of it and claims no more than it holds.
    const std::string name(300, 'n');
    m_teams.OnTeamDataSet("Team7", Entry(GUILD_TEAM_KEY_NAME, name.c_str()));
    CTeam* team = m_teams.FindTeam(7);
    ASSERT_TRUE(team);
    TArray<char16_t> buffer;
    const std::u16string words(team->GetName(&buffer).words);
    // The number in the quote must match the characters after it. Cutting the name to fewer than
    // 300 while still writing 300 would break the coded text.
    EXPECT_NE(words.find(u"<quote=300>" + std::u16string(300, u'n')), std::u16string::npos);
    EXPECT_TRUE(TextValidateCoded(words.c_str()));
}

TEST_F(GldTeamsTest, RequestsCarryTheGroupAndOnlyThisContainersTeamsAreDeleted) {
    Team("Team3", "Red");
    m_teams.Announce();
    EXPECT_TRUE(m_teams.CreateTeam(u"Night", TEAM_TYPE_DELVANE));
    // An empty name and the out-of-range type TEAM_TYPES are both refused before anything is sent,
    // so one request remains.
    EXPECT_FALSE(m_teams.CreateTeam(u"", TEAM_TYPE_PVP));
    EXPECT_FALSE(m_teams.CreateTeam(u"Bad", TEAM_TYPES));
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].id, GuildClient::GUILD_REQUEST_TEAM_CREATE);
    // The team's type travels in the request's enable field.
    EXPECT_EQ(s_sent[0].enable, TEAM_TYPE_DELVANE);
    EXPECT_EQ(std::u16string(s_sent[0].texts[0]), u"Night");

    // The second container has a team 3 of its own, so DeleteTeam must check whose team it is
    // given; the number alone would match.
    CHost otherHost;
    CTeams other{&otherHost, nullptr};
    other.OnTeamDataSet("Team3", Entry(GUILD_TEAM_KEY_NAME, "Theirs"));
    s_sent.clear();
    EXPECT_FALSE(m_teams.DeleteTeam(other.FindTeam(3)));
    EXPECT_TRUE(s_sent.empty());
    // Only asks for the deletion. The team is still found by the calls below.
    EXPECT_TRUE(m_teams.DeleteTeam(m_teams.FindTeam(3)));
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].id, GuildClient::GUILD_REQUEST_TEAM_DELETE);
    EXPECT_EQ(s_sent[0].teamNumber, 3u);

    // The role is kept at once, then asked for.
    s_sent.clear();
    // User 4 was not in the team, so setting the role also adds the member without waiting for an
    // answer.
    EXPECT_TRUE(m_teams.FindTeam(3)->SetMemberRole(User(4), TEAM_ROLE_CAPTAIN));
    EXPECT_EQ(m_teams.FindTeam(3)->FindMember(User(4))->GetRole(), TEAM_ROLE_CAPTAIN);
    // The zero id names nobody. It is refused and sends nothing, so the count below stays at 1.
    EXPECT_FALSE(m_teams.FindTeam(3)->SetMemberRole(Guid{}, TEAM_ROLE_CAPTAIN));
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].id, GuildClient::GUILD_REQUEST_TEAM_ROLE);
    EXPECT_EQ(std::memcmp(&s_sent[0].groupId, &m_host.group, sizeof(Guid)), 0);
}

}  // namespace gld_teams_test
