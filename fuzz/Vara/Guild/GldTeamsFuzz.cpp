// Arbitrary runs of team-channel values over a guild's teams: random
// channel names, keys, values, users, removals, stand-in names and announce
// passes. Every team kept has a number, its members are distinct users with
// a role of at most 2, and a Delvane team keeps its pair list.

#include <cstdlib>
#include <cstring>
#include <string>

#include "Services/Guild/GuildTeam.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/Guild/GldTeams.h"
#include "fuzz/FuzzSeeds.h"

namespace GldTeamsFuzz {
namespace {

// Feeds a CTeams with steps decoded from the input and aborts as soon as its state stops being
// consistent. CReader turns the bytes into table picks and text, the switch in
// LLVMFuzzerTestOneInput hands them to the team calls, and Check walks the teams left after each
// step. CHost stands in for the guild around the teams, and Sink answers true to the requests
// sent. Host and teams are made anew for each input; the startup call and the request sender are
// set once per process.
Guid User(uint8_t n) {
    Guid id = {};
    std::memcpy(&id, &n, 1);
    return id;
}

class CHost final : public GuildClient::ITeamHost {
public:
    const Guid& GetTeamGroupId() const override { return m_group; }
    Guid GetLocalUserId() const override { return User(1); }
    void GetPartyUserIds(TArray<Guid>* out) const override {
        for (uint8_t n = 1; n <= 4; ++n)
            out->Add(User(n));
    }
    bool HasTeamPermission(uint32_t) const override { return false; }
    const char16_t* GetTeamGuildName() const override { return u"Fuzz"; }
    uint32_t NextTeamRequestId() override { return ++m_ids; }
    void OnTeamAdded(GuildClient::CTeam*) override {}
    void OnTeamRemoved(GuildClient::CTeam*) override {}
    void OnTeamMemberAdded(GuildClient::CTeam*, const GuildClient::CTeamMember*) override {}
    void OnTeamMemberRemoved(GuildClient::CTeam*, const GuildClient::CTeamMember*) override {}
    void OnTeamMemberRoleChanged(GuildClient::CTeam*, const GuildClient::CTeamMember*) override {}
    void AddTeamLine(TextCoded text) override {
        if (!text.words)
            std::abort();
    }

private:
    Guid m_group = User(0x77);
    uint32_t m_ids = 0;
};

bool Sink(const GuildClient::GuildRequest&) { return true; }

class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    // Past the end this yields 0, so a step that is cut short is completed with zeros; only More()
    // ends the run.
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Gives 0 to 23 characters, fewer if the input ends first. A zero byte may be among them, and
    // a caller that passes c_str() on then hands over only the part before it.
    std::string Text() {
        const unsigned length = Byte() % 24;
        std::string out;
        for (unsigned i = 0; i < length && More(); ++i)
            out += static_cast<char>(Byte());
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Beside plain numbers there are leading zeros, no number, a minus sign and 4294967296, one more
// than a uint32_t holds.
constexpr const char* CHANNELS[] = {"Team1", "Team2", "Team007", "Team", "Team-3", "Team4294967296", "Guild", ""};
constexpr uint32_t KEYS[] = {1001, 1002, 1003, 1004, 2001, 2002, 3002, 999, 4000};
constexpr const char* VALUES[] = {"Pvp", "Delvane", "Creating", "Active", "Deleting", "Captain", "Member", "0x10", "",
                                  "017"};

void Check(const GuildClient::CTeams& teams) {
    TArray<GuildClient::CTeam*> all;
    teams.CollectTeams(&all);
    if (all.Count() != teams.TeamCount())
        std::abort();
    for (const GuildClient::CTeam* team : all) {
        // Looking a team up by its own number must give back the same pointer, so two teams
        // sharing a number abort here: at most one of them can be the one found.
        if (!team->GetNumber() || teams.FindTeam(team->GetNumber()) != team)
            std::abort();
        if (team->GetType() == TEAM_TYPE_DELVANE && !team->GetFmsList())
            std::abort();
        for (unsigned i = 0; i < team->MemberCount(); ++i) {
            const GuildClient::CTeamMember* member = team->MemberAt(i);
            // The same round trip by user id catches a user listed twice.
            if (member->GetRole() > TEAM_ROLES || team->FindMember(member->GetUserId()) != member)
                std::abort();
        }
        (void)team->CanManage();
        (void)team->HasEnoughPartyMembers();
        (void)team->HasCaptain();
    }
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // Team 1 made a Delvane team with two members, announced, a role
    // changed and the team removed.
    seeds.Add({0, 0, 0, 1, 0, 1, 0, 1, 3, 2, 1, 5, 0, 1, 3, 3, 2, 6, 4, 2, 0, 1, 5, 3, 1, 2, 6, 1, 0, 2, 0});
    seeds.Add({5, 2, 5, 'R', 'e', 'd', 's', 'x', 4, 0, 0, 0, 4, 1, 0, 0, 2, 5});
}

}  // namespace
}  // namespace GldTeamsFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GuildTeamStartup();
    GuildClient::GldSetRequestSender(&GldTeamsFuzz::Sink);
    FuzzSeedsIfAsked(GldTeamsFuzz::MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace GldTeamsFuzz;
    // Declared before teams and so destroyed after it, which keeps the pointer teams is given
    // valid to the end.
    CHost host;
    GuildClient::CTeams teams(&host, nullptr);
    CReader in(data, size);
    while (in.More()) {
        // Every step draws the same six bytes, used by its op or not: op, channel, key, pick,
        // sub-key and user. A text is read as well when pick has its top bit set, and another for
        // op 5. A change to these draws shifts the meaning of the seeds.
        const uint8_t op = in.Byte() % 8;
        const char* channel = CHANNELS[in.Byte() % (sizeof CHANNELS / sizeof *CHANNELS)];
        CRadEntry entry;
        entry.keyId = KEYS[in.Byte() % (sizeof KEYS / sizeof *KEYS)];
        const uint8_t pick = in.Byte();
        if (pick & 0x80)
            entry.value.Assign(in.Text().c_str());
        else
            entry.value.Assign(VALUES[pick % (sizeof VALUES / sizeof *VALUES)]);
        entry.subKey.Assign(std::to_string(in.Byte()).c_str());
        // User 0 is the all-zero Guid, 1 the local user, and 5 lies outside the host's party of 1
        // to 4.
        const Guid user = User(in.Byte() % 6);
        switch (op) {
        case 0:
            teams.OnTeamDataSet(channel, entry);
            break;
        case 1:
            teams.OnTeamDataRemoved(channel, entry);
            break;
        case 2:
            teams.OnMemberDataSet(channel, user, entry);
            break;
        case 3:
            teams.OnMemberDataRemoved(channel, user, entry);
            break;
        case 4:
            teams.Announce();
            break;
        case 5: {
            std::u16string text;
            // The cast through uint8_t keeps byte 0xE9 as 0x00E9, where a signed char would widen
            // to 0xFFE9.
            for (char c : in.Text())
                text += static_cast<char16_t>(static_cast<uint8_t>(c));
            teams.SetFallbackName(entry.keyId % 4, text.c_str());
            break;
        }
        case 6:
            teams.OnUserLeftGroup(user);
            break;
        default:
            // Only op 7 comes here. The key picks team 1 to 3 (1003 % 3 is 1, so team 2), and pick
            // % 4 can also ask for role 3, which Check would not accept.
            if (GuildClient::CTeam* team = teams.FindTeam(1 + entry.keyId % 3)) {
                (void)team->SetMemberRole(user, pick % 4);
                (void)teams.DeleteTeam(team);
            }
            (void)teams.CreateTeam(u"Fuzz", pick % 3);
            break;
        }
        Check(teams);
    }
    return 0;
}
