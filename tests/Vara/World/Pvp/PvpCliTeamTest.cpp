// The client team's relays: every stored value change reaches the PvP
// context's listeners with the id of the team's own record (also a change
// to the same value and an addition of 0); a team without its team-list
// entry keeps and tells nothing; the info record passes unchanged, none
// included, with the value left in the team; players notify nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/World/Pvp/PvpCliTeam.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using PvpVaraClient::CTeam;

class CTeamListener : public PvpVaraClient::IContextNotify, public CTestLines {
public:
    void OnTeamValueChanged(const uint32_t& teamId, const uint32_t& key, const uint32_t& value) override {
        lines.push_back("value " + std::to_string(teamId) + " " + std::to_string(key) + " " + std::to_string(value));
    }
    void OnTeamInfoChanged(CTeam* const& team, const void* const& record) override {
        lines.push_back("info " + std::to_string(team->GetTeamDef().teamId) + " " + std::to_string(team->GetTeamInfoValue()) +
                        (record ? " record" : " none"));
    }
};

class PvpCliTeamTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        PvpVaraClientContext()->AddNotify(&m_listener);
    }
    void TearDown() override {
        PvpVaraClientContext()->RemoveNotify(&m_listener);
        PvpVaraClientContext()->ClearTeams();
        WorldContextTest::TearDown();
    }
    CTeamListener m_listener;
    const int m_record = 0, m_entry = 0, m_info = 0;
};

TEST_F(PvpCliTeamTest, EveryStoredChangeNotifiesWithTheRecordsTeamId) {
    CTeam* team = PvpVaraClientContext()->FindOrCreateTeam({&m_record, 7}, &m_entry, 12);
    EXPECT_EQ(PvpVaraClientContext()->FindOrCreateTeam({&m_record, 7}, &m_entry, 12), team);
    team->SetValue(3, 10);
    team->SetValue(3, 10);  // the same value tells again
    team->AddToValue(3, 0);
    team->AddToValue(4, 5);
    EXPECT_EQ(team->GetValue(3), 10u);
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"value 7 3 10", "value 7 3 10", "value 7 3 10", "value 7 4 5"}));
}

TEST_F(PvpCliTeamTest, ATeamWithoutItsListEntryKeepsAndTellsNothing) {
    CTeam* team = PvpVaraClientContext()->FindOrCreateTeam({&m_record, 9}, nullptr, 0);
    team->SetValue(1, 2);
    team->AddToValue(1, 3);
    EXPECT_EQ(team->GetValue(1), 0u);
    EXPECT_TRUE(m_listener.Take().empty());
}

TEST_F(PvpCliTeamTest, TheInfoRecordPassesUnchangedAndPlayersNotifyNothing) {
    CTeam* team = PvpVaraClientContext()->FindOrCreateTeam({&m_record, 2}, &m_entry, 0);
    team->SetTeamInfo(55, &m_info);
    team->SetTeamInfo(56, nullptr);
    const int player = 0;
    team->AddPlayer(&player);
    team->RemovePlayer(&player);
    EXPECT_EQ(team->GetPlayerCount(), 0u);
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"info 2 55 record", "info 2 56 none"}));
}

}  // namespace
