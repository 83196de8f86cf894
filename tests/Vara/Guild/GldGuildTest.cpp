// The guild context and its guilds over the real portal model: a guild
// group with its ranks, members, app data and history lists as the portal
// sends them, the checks a rank's requests pass and the requests sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliMission.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/Portal/PlRole.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Guild/GldTestSupport.h"

namespace {

using namespace gldtest;
using GuildClient::CGuild;

// What the guild's listeners and its chat heard, one line each.
class CHeard final : public GuildClient::IGuildNotify, public GuildClient::IGuildChat, public GuildClient::IContextNotify {
public:
    void OnClientOutOfDate(CGuild*) override { Line("out of date"); }
    void OnResult(CGuild*, uint32_t code) override { Line("result " + std::to_string(code)); }
    void OnHistoryListReplaced(CGuild*, uint32_t list) override { Line("replaced " + std::to_string(list)); }
    void OnHistoryEventAdded(CGuild*, const GuildClient::CHistoryEvent* event) override {
        Line("event " + std::to_string(event->GetType()));
    }
    void OnKeyedValueRemoving(CGuild*, uint32_t key) override { Line("removing " + std::to_string(key)); }
    void OnKeyedValueSet(CGuild*, uint32_t key) override { Line("set " + std::to_string(key)); }
    void OnMotdChanged(CGuild*) override { Line("motd"); }
    void OnTagChanged(CGuild* guild) override { Line("tag " + Narrow(guild->GetTag())); }
    void OnNameChanged(CGuild* guild) override { Line("name " + Narrow(guild->GetName())); }
    void OnGuildHallComplete(CGuild*) override { Line("hall complete"); }
    void OnCurrencyChanged(CGuild*, uint32_t index) override { Line("currency " + std::to_string(index)); }
    void OnRoleDataChanged(CGuild*, const CPlRole* role, uint32_t mask) override {
        Line("role " + Narrow(role->GetName()) + " " + std::to_string(mask));
    }
    void OnInfluenceChanged(CGuild* guild, int64_t old) override {
        Line("influence " + std::to_string(old) + ">" + std::to_string(guild->GetUpgrades().GetInfluence()));
    }
    void OnTechItemAdded(CGuild*, uint32_t id) override { Line("tech+ " + std::to_string(id)); }
    void OnTechItemRemoved(CGuild*, uint32_t id) override { Line("tech- " + std::to_string(id)); }
    void OnTechItemChanged(CGuild*, uint32_t id, uint32_t old) override {
        Line("tech " + std::to_string(id) + " was " + std::to_string(old));
    }
    void OnUpgradeLevelChanged(CGuild*, uint32_t category, uint32_t oldLevel, uint32_t newLevel) override {
        Line("level " + std::to_string(category) + " " + std::to_string(oldLevel) + ">" + std::to_string(newLevel));
    }
    void OnQueueItemAdded(CGuild*, const GuildClient::QueuedUpgrade* item) override {
        Line("queue+ " + std::to_string(item->uniqueId));
    }
    void OnQueueItemRemoved(CGuild*, const GuildClient::QueuedUpgrade* item) override {
        Line("queue- " + std::to_string(item->uniqueId));
    }
    void OnQueueOrderChanged(CGuild*) override { Line("queue order"); }
    void OnBoostStarted(CGuild*, uint32_t id) override { Line("boost " + std::to_string(id)); }
    void OnBoostEnded(CGuild*, uint32_t id) override { Line("boost end " + std::to_string(id)); }
    void OnEmblemChanged(CGuild* guild) override {
        Line("emblem " + std::to_string(guild->GetEmblem().GetBackground()) + " " +
             std::to_string(guild->GetEmblem().GetFlags()));
    }
    void OnGuildDestroying(CGuild*) override { Line("destroying"); }
    void OnProgressChanged(CGuild*, const GuildClient::ProgressDef* def, int64_t old, int64_t now) override {
        Line("progress " + std::to_string(def->id) + " " + std::to_string(old) + ">" + std::to_string(now));
    }
    void OnProgressTargetReached(CGuild*, const GuildClient::ProgressDef* def, int64_t, int64_t) override {
        Line("target " + std::to_string(def->id));
    }
    void OnMissionSet(CGuild*, uint32_t type) override { Line("mission " + std::to_string(type)); }
    void OnMissionRemoved(CGuild*, uint32_t type, uint32_t slot) override {
        Line("mission " + std::to_string(type) + " gone from slot " + std::to_string(slot));
    }
    void OnMissionCooldownSet(CGuild*, uint32_t slot, uint32_t value) override {
        Line("cooldown " + std::to_string(slot) + " " + std::to_string(value));
    }
    void OnMissionRewardSet(CGuild*, uint32_t slot, const char* text) override {
        Line("reward " + std::to_string(slot) + " " + text);
    }
    void OnMissionProgressChanged(CGuild*, uint32_t type, uint32_t target) override {
        Line("progress " + std::to_string(type) + " " + std::to_string(target));
    }
    void OnMissionTargetsSet(CGuild*, uint32_t category, uint32_t second) override {
        Line("targets " + std::to_string(category) + " " + std::to_string(second));
    }
    void OnCollectionItemChanged(CGuild*, uint32_t record, uint32_t item, const CsCollection* collection) override {
        Line("collection " + std::to_string(record) + " " + std::to_string(item) + (collection ? "" : " gone"));
    }
    // The context's.
    void OnGuildAdded(CGuild*) override { Line("guild added"); }
    void OnGuildsChanged() override { Line("guilds changed"); }
    void OnTeamNamed(CGuild*, uint32_t number, const char16_t* name, GuildClient::CTeam* team) override {
        Line("team " + std::to_string(number) + " named " + Narrow(name) + (team ? "" : " (not shown)"));
    }
    // The chat's.
    void AddSystemLine(TextCoded text) override { Line("system " + Narrow(text.words)); }
    void AddGuildLine(const Guid&, TextCoded text) override { Line("guild chat " + Narrow(text.words)); }
    void AddTeamLine(TextCoded) override { Line("team notice"); }

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }

private:
    void Line(const std::string& line) { m_lines.push_back(line); }
    std::vector<std::string> m_lines;
};

class GldGuildTest : public GuildPortalTest {
protected:
    void SetUp() override {
        GuildPortalTest::SetUp();
        GuildClient::GldSetChat(&m_heard);
        m_guilds->AddNotify(&m_heard);
    }
    void TearDown() override {
        if (CGuild* guild = Guild())
            guild->RemoveNotify(&m_heard);
        m_guilds->RemoveNotify(&m_heard);
        GuildPortalTest::TearDown();
    }
    CGuild* Listen() {
        CGuild* guild = Guild();
        EXPECT_TRUE(guild);
        if (guild)
            guild->AddNotify(&m_heard);
        m_heard.Take();
        return guild;
    }
    void AppData(const std::string& entries) { Group("<AppData>" + entries + "</AppData>"); }
    CPlRole* Role(const char16_t* name) { return Guild()->GetGroup()->FindRole(name); }
    GuildClient::CRole* Rank(const char16_t* name) { return Guild()->GetRoster().FindRole(Role(name)); }

    CHeard m_heard;
};

const std::string LEADER_PERMISSIONS = "<AppData><permissions scope='vl2cn'>CAABAAAg</permissions>"
                                       "<icon scope='vl2cn'>7</icon></AppData>";

TEST_F(GldGuildTest, AGuildGroupMakesAGuildThatHearsItsAppDataAndIsGoneWithItsGroup) {
    StandardGuild("<build_id scope='vl2cn'>62094</build_id><tag scope='vl2cn'>1;VWT</tag>"
                  "<merge_state scope='vl2cn'>1;chapter_absorb;7;" + IdText(3) + "</merge_state>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"guild added"}));
    CGuild* guild = Listen();
    ASSERT_TRUE(guild);
    EXPECT_EQ(guild->GetRoster().RoleCount(), 4u);
    EXPECT_TRUE(guild->IsAppDataComplete());
    EXPECT_EQ(Narrow(guild->GetTag()), "VWT");
    EXPECT_EQ(guild->GetBuildStamp(), 62094u);
    EXPECT_FALSE(guild->IsClientOutOfDate());
    EXPECT_EQ(guild->GetMergeState().state, Guild::MERGE_STATE_CHAPTER_ABSORB);
    m_guilds->SetThresholdValue(2);
    EXPECT_TRUE(guild->MergeStateReached());
    m_guilds->SetThresholdValue(3);
    EXPECT_FALSE(guild->MergeStateReached());

    // A newer build, once per change; the same stamp again raises nothing.
    AppData("<build_id scope='vl2cn'>62095</build_id>");
    AppData("<build_id scope='vl2cn'>62095</build_id>");
    EXPECT_TRUE(guild->IsClientOutOfDate());
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"out of date"}));

    // A refresh that no longer names the tag empties it, once.
    Group("<NewBeginning/><AppData><build_id scope='vl2cn'>62095</build_id></AppData>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"tag "}));

    // The group goes with the portal's reset: the guild is told, then gone.
    m_portal->Reset();
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"destroying", "guilds changed"}));
    EXPECT_FALSE(Guild());
    EXPECT_FALSE(m_guilds->RemoveGuild(IdOf(GUILD)));
    EXPECT_TRUE(m_heard.Take().empty());
}

TEST_F(GldGuildTest, HubsFromGhgWinOverGuildHubsGuidAndCompleteTheGuildHall) {
    StandardGuild();
    CGuild* guild = Listen();
    AppData("<guild_hall2 scope='vl2cn'>1;500</guild_hall2><ghg_1200 scope='vl2cn'>1;" + IdText(50) +
            "</ghg_1200>");
    EXPECT_TRUE(m_heard.Take().empty());  // map 1201 has no hub yet
    AppData("<guild_hubs_guid_1201 scope='vl2cn'>1;" + IdText(51) + "</guild_hubs_guid_1201>");
    EXPECT_FALSE(guild->FindHub(1201));
    AppData("<ghg_1201 scope='vl2cn'>1;" + IdText(52) + "</ghg_1201>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"hall complete", "guilds changed"}));
    EXPECT_EQ(guild->FindHub(1201)->data1, 52u);
    EXPECT_TRUE(guild->IsGuildHallMap(1200));
    EXPECT_TRUE(m_guilds->IsGuildHallOfMine(1201));
    EXPECT_FALSE(m_guilds->IsGuildHallOfMine(1300));
    unsigned cursor = 0;
    EXPECT_EQ(m_guilds->EnumLocalGuilds(&cursor), guild);
    EXPECT_EQ(m_guilds->EnumLocalGuilds(&cursor), nullptr);
    EXPECT_TRUE(guild->IsGuildHallInstanceMap(1201));
    EXPECT_FALSE(guild->IsGuildHallMap(1300));
    // An empty value deletes the hub.
    AppData("<ghg_1201 scope='vl2cn'></ghg_1201>");
    EXPECT_FALSE(guild->FindHub(1201));
}

// Travel between two maps of one guild hall (the maps its upgrade unlocks)
// is travel within the guild, whichever guild the player is in.
TEST_F(GldGuildTest, TwoMapsOfOneGuildHallShareTheGuild) {
    struct {
        uint32_t a, b;
        bool same;
    } const cases[] = {{1200, 1201, true}, {1201, 1200, true}, {1200, 1200, true},
                       {1200, 1300, false}, {1300, 1300, false}, {7, 7, false}};
    for (const auto& c : cases)
        EXPECT_EQ(GuildMapsShareGuild(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(m_guilds->GetUpgradeForUnlock(1201), m_content.FindUpgrade(500));
}

TEST_F(GldGuildTest, KeyedValuesNameAndTagAndResultCodes) {
    StandardGuild();
    CGuild* guild = Listen();
    const uint32_t pairs[] = {1, 10, 2, 20};
    guild->SetKeyedValues(false, pairs, 2);
    const uint32_t again[] = {1, 10, 2, 21};
    guild->SetKeyedValues(false, again, 2);
    guild->RemoveKeyedValue(1);
    guild->RemoveKeyedValue(1);
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"set 1", "set 2", "removing 2", "set 2", "removing 1"}));
    unsigned cursor = 0;
    uint32_t key = 0, value = 0;
    ASSERT_TRUE(guild->EnumKeyedValues(&cursor, &key, &value));
    EXPECT_EQ(key * 100 + value, 221u);
    EXPECT_FALSE(guild->EnumKeyedValues(&cursor, nullptr, nullptr));

    m_guilds->SetGuildNameAndTag(IdOf(GUILD), u"Night Watch Two", u"NW");
    guild->SetNameAndTag(u"Night Watch Two", u"NW");
    // The portal's group name wins over the cached one.
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"tag NW", "name Night Watch"}));

    TArray<char16_t> nameBuffer, tagBuffer;
    EXPECT_EQ(Narrow(guild->GetNameText(&nameBuffer).words),
              Narrow(TextEncodeStrWithParams(49787, {TextParam::Literal(7, TextLiteral(u"<quote=11>Night Watch"))}).words));
    EXPECT_EQ(Narrow(guild->GetTagText(&tagBuffer).words),
              Narrow(TextEncodeStrWithParams(49787, {TextParam::Literal(7, TextLiteral(u"NW"))}).words));

    EXPECT_TRUE(m_guilds->ReportResult(IdOf(GUILD), 0));
    guild->ReportResult(1);
    guild->ReportResult(2);
    {
        CLogCapture log;
        EXPECT_FALSE(m_guilds->ReportResult(IdOf(77), 2));  // a guild the client does not know
    }
    const std::vector<std::string> heard = m_heard.Take();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], "system " + Narrow(TextEncodeStr(400179).words));
    EXPECT_EQ(heard[1], "system " + Narrow(TextEncodeStr(450916).words));
    EXPECT_EQ(heard[2], "result 2");

    uint32_t badge = 0;
    EXPECT_FALSE(guild->GetPartnerBadge(&badge));
    guild->SetNameAndTag(nullptr, u"halvex");
    EXPECT_FALSE(guild->GetPartnerBadge(&badge));
    guild->SetNameAndTag(nullptr, u"Halvex");
    ASSERT_TRUE(guild->GetPartnerBadge(&badge));
    EXPECT_EQ(badge, GuildClient::GUILD_PARTNER_BADGE_FILE);
}

TEST_F(GldGuildTest, TheMessageOfTheDayIsShownOnceInGuildChatUnlessForced) {
    StandardGuild("", LEADER_PERMISSIONS);
    CGuild* guild = Listen();
    guild->ShowMotd(false);  // nothing to show yet
    AppData("<motd scope='vl2cn'>1;" + IdText(CLIENT_USER) + ";Raid at nine</motd>");
    EXPECT_EQ(Narrow(guild->GetMotd()), "Raid at nine");
    EXPECT_EQ(guild->GetMotdAuthor().data1, CLIENT_USER);
    guild->ShowMotd(false);
    guild->ShowMotd(false);
    guild->ShowMotd(true);
    const std::vector<std::string> heard = m_heard.Take();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], "motd");
    EXPECT_EQ(heard[1].rfind("guild chat ", 0), 0u);
    EXPECT_NE(heard[1].find("Raid at nine"), std::string::npos);
    EXPECT_EQ(heard[1], heard[2]);

    // Setting it needs the rank's right; the leader has it and sends 213.
    ASSERT_TRUE(guild->SetMotd(u"Bring food"));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].id, GuildClient::GUILD_REQUEST_MOTD);
    EXPECT_EQ(Sent()[0].texts, (std::vector<std::string>{"Bring food"}));

    // A guild the player does not represent shows nothing.
    GuildClient::GldSetRepresentedGuildSource([](Guid* id) { return *id = IdOf(99), true; });
    guild->ShowMotd(true);
    EXPECT_TRUE(m_heard.Take().empty());
}

// The represented guild is the controlled player's: the portal may tell the
// guild's group before the game server names the player's guild, and the
// message of the day then shows when it does, once.
TEST_F(GldGuildTest, TheMessageOfTheDayShowsWhenTheControlledPlayerTakesTheGuild) {
    GuildClient::GldSetRepresentedGuildSource(nullptr);
    CharClient::CContext* characters = CharClientContext();
    ASSERT_TRUE(characters);
    CharClient::CPlayer* player = characters->PlayerCreate(1, u"Me", Guid{}, 0);
    characters->SetControlledPlayer(player);
    StandardGuild("<motd scope='vl2cn'>1;" + IdText(CLIENT_USER) + ";Raid at nine</motd>", LEADER_PERMISSIONS);
    CGuild* guild = Listen();
    m_guilds->ShowLocalMotd(false);
    EXPECT_TRUE(m_heard.Take().empty());  // the player names no guild yet
    player->SetThirdId(IdOf(GUILD));
    std::vector<std::string> heard = m_heard.Take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("Raid at nine"), std::string::npos) << heard[0];
    EXPECT_EQ(m_guilds->GetLocalCheckedGuild(), guild);
    // Shown once: the player's data or the guild named again add nothing.
    characters->OnPlayerDataReady();
    player->SetThirdId(Guid{});
    player->SetThirdId(IdOf(GUILD));
    EXPECT_TRUE(m_heard.Take().empty());
    // A player that goes is no longer heard.
    characters->PlayerRemove(player);
    EXPECT_EQ(m_guilds->GetLocalCheckedGuild(), nullptr);
}

TEST_F(GldGuildTest, HistoryListsKeepValidEventsAndAReplacingListDropsTheOldOnes) {
    StandardGuild();
    CGuild* guild = Listen();
    const std::string setRole = "setRole;" + IdText(3) + ";officer;member;" + IdText(CLIENT_USER);
    Group("<Events type='roster' scope=''><Event age='5' changeId='1'>" + setRole +
          "</Event><Event age='4'>kick</Event></Events>"
          "<Events type='influence' scope='vl2cn.65535'><Event age='1'>1;12;1;2;3;</Event></Events>"
          "<Events type='motd' scope='vl2cn'><Event age='3'>1;" + IdText(3) + ";old</Event></Events>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"event 4", "event 4", "event 2"}));
    unsigned cursor = 0;
    const GuildClient::CHistoryEvent* roster = guild->FindHistoryList(&cursor, 4);
    ASSERT_TRUE(roster && roster->GetRosterEvent());
    EXPECT_EQ(roster->GetRosterEvent()->secondUser.data1, CLIENT_USER);
    // A new beginning replaces the roster list.
    Group("<NewBeginning/><Events type='roster' scope=''><Event age='1'>leave</Event></Events>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"replaced 4", "event 4"}));
    EXPECT_EQ(guild->HistoryCount(), 2u);
}

TEST_F(GldGuildTest, RankPermissionsComeFromFlagsAndAppDataWithGroupsExpanded) {
    StandardGuild("", LEADER_PERMISSIONS);
    CGuild* guild = Guild();
    ASSERT_TRUE(guild);
    m_heard.Take();
    GuildClient::CRole* leader = Rank(u"leader");
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->GetIcon(), 7u);
    // Flags: 0, 19, 28; app data: 3, 16 and the group 45 as 3 and 4.
    for (uint32_t permission : {0u, 19u, 28u, 3u, 4u, 16u})
        EXPECT_TRUE(guild->HasPermission(permission)) << permission;
    for (uint32_t permission : {1u, 5u, 18u, 45u})
        EXPECT_FALSE(guild->HasPermission(permission)) << permission;
    EXPECT_TRUE(guild->CanManageUpgrades());
    EXPECT_FALSE(guild->CanEditRoster());
    EXPECT_EQ(m_guilds->GetLocalMember(), leader);
    EXPECT_TRUE(m_guilds->LocalMemberHasPermission(16));

    // A rank's app data changing reaches the guild's listeners.
    guild->AddNotify(&m_heard);
    Group("<Rules><Roles><Role><Name>leader</Name><Rank>1</Rank><Flags><Admin/><Design/><Join/></Flags>"
          "<AppData><icon scope='vl2cn'>x</icon></AppData></Role><Role><Name>officer</Name><Rank>2</Rank></Role>"
          "<Role><Name>member</Name><Rank>2</Rank></Role><Role><Name>recruit</Name><Rank>5</Rank></Role>"
          "</Roles></Rules>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"role leader 1"}));
    EXPECT_EQ(leader->GetIcon(), 0u);
}

TEST_F(GldGuildTest, RankRequestsAreSentOnlyWithTheRightAndGoWhereTheyBelong) {
    StandardGuild("", LEADER_PERMISSIONS);
    GuildClient::CRole* officer = Rank(u"officer");
    ASSERT_TRUE(officer);
    // Permission 19 is the portal role's flag 4: a role request, no 212.
    EXPECT_TRUE(officer->SetPermission(19, false));
    EXPECT_EQ(RoleRequests().sent.size(), 1u);
    EXPECT_TRUE(Sent().empty());
    // Permission 16 lives in app data: request 212 and no role request.
    EXPECT_TRUE(officer->SetPermission(16, true));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].id, GuildClient::GUILD_REQUEST_ROLE_PERMISSION);
    EXPECT_EQ(Sent()[0].permissionIndex, 16u);
    EXPECT_EQ(Sent()[0].enable, 1u);
    EXPECT_EQ(Sent()[0].texts, (std::vector<std::string>{"officer"}));
    EXPECT_EQ(RoleRequests().sent.size(), 1u);
    // A right the leader lacks cannot be handed out; 28 needs 19 only.
    EXPECT_FALSE(officer->CanSetPermission(5));
    EXPECT_FALSE(officer->SetPermission(5, true));
    EXPECT_TRUE(officer->CanSetPermission(28));
    // The leader's own rank: its portal role may not change flag 16 (28).
    EXPECT_FALSE(Rank(u"leader")->CanSetPermission(28));
    EXPECT_EQ(Sent().size(), 1u);

    // Creating and editing ranks needs 19.
    EXPECT_TRUE(Guild()->GetRoster().CanCreateRoles());
    EXPECT_TRUE(Guild()->GetRoster().CreateRole(u"scout", 4));
    EXPECT_TRUE(officer->Edit(u"captain", 2));
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[1].texts, (std::vector<std::string>{"scout", ""}));
    EXPECT_EQ(Sent()[2].texts, (std::vector<std::string>{"captain", "officer"}));
    EXPECT_EQ(Sent()[2].icon, 2u);
}

TEST_F(GldGuildTest, RanksRenumberByOrderWithLeaderAndPendingRolesKept) {
    StandardGuild("", LEADER_PERMISSIONS);
    GuildClient::CRole* recruit = Rank(u"recruit");
    // Orders 2, 2, 5 give 2, 2, 3: only the recruit's rank changes.
    ASSERT_TRUE(recruit->MoveTo(5, false));
    EXPECT_EQ(RoleRequests().sent.size(), 1u);
    EXPECT_NE(RoleRequests().sent[0].find("role recruit 3"), std::string::npos) << RoleRequests().sent[0];
    RoleRequests().sent.clear();
    // Moving the recruit to order 2 with shift pushes both others down: 2, 3, 3.
    ASSERT_TRUE(recruit->MoveTo(2, true));
    std::vector<std::string> sent = RoleRequests().sent;
    std::sort(sent.begin(), sent.end());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].substr(0, 14), "role member 3 ");
    EXPECT_EQ(sent[1].substr(0, 15), "role officer 3 ");
    EXPECT_EQ(sent[2].substr(0, 15), "role recruit 2 ");
    RoleRequests().sent.clear();
    // Without shift the recruit shares rank 2 with the others.
    ASSERT_TRUE(recruit->MoveTo(2, false));
    EXPECT_EQ(RoleRequests().sent.size(), 1u);
    EXPECT_EQ(RoleRequests().sent[0].substr(0, 15), "role recruit 2 ");
}

TEST_F(GldGuildTest, TheContextsWaitsRankNamesAndTables) {
    // New-member waits.
    m_guilds->SetCooldown(IdOf(1), 259200);
    m_guilds->SetCooldown(IdOf(2), -1);
    m_guilds->SetCooldown(IdOf(3), 200000);
    EXPECT_EQ(m_guilds->GetCooldownRemaining(IdOf(1)), 0);
    EXPECT_EQ(m_guilds->GetCooldownRemaining(IdOf(2)), 0);
    EXPECT_NEAR(static_cast<double>(m_guilds->GetCooldownRemaining(IdOf(3))), 59200.0, 2.0);
    EXPECT_EQ(m_guilds->GetCooldownRemaining(IdOf(4)), -1);

    // Rank names decoded the same get " 1", " 2"; nothing is sent while one is empty.
    static std::vector<std::pair<uint32_t, std::pair<void (*)(void*, const char16_t*), void*>>> s_pending;
    s_pending.clear();
    GuildClient::GldSetRankNameDecoder([](uint32_t id, void (*done)(void*, const char16_t*), void* param) {
        s_pending.push_back({id, {done, param}});
    });
    m_guilds->RequestCreateGuild(u"Night Watch", u"NW");
    ASSERT_EQ(s_pending.size(), 3u);
    s_pending[0].second.first(s_pending[0].second.second, u"x");
    s_pending[1].second.first(s_pending[1].second.second, u"");
    s_pending[2].second.first(s_pending[2].second.second, u"x");
    EXPECT_TRUE(Sent().empty());
    s_pending[1].second.first(s_pending[1].second.second, u"x");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].id, GuildClient::GUILD_REQUEST_CREATE);
    EXPECT_EQ(Sent()[0].texts, (std::vector<std::string>{"Night Watch", "NW", "x", "x 1", "x 2"}));
    EXPECT_EQ(m_guilds->PendingCreationCount(), 0u);
    s_pending[0].second.first(s_pending[0].second.second, u"late");  // the request is gone
    EXPECT_EQ(Sent().size(), 1u);
    GuildClient::GldSetRankNameDecoder(nullptr);

    // Permission 21 is never filed; Initialize again keeps one registration.
    EXPECT_TRUE(m_guilds->GetPermissionDef(20));
    EXPECT_FALSE(m_guilds->GetPermissionDef(21));
    EXPECT_FALSE(m_guilds->GetPermissionDef(41));
    m_guilds->Initialize();
    StandardGuild();
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"guild added"}));
    EXPECT_EQ(m_guilds->GuildCount(), 1u);
}

TEST_F(GldGuildTest, UpgradesFollowInfluenceTechLevelsAndTheQueue) {
    StandardGuild();
    CGuild* guild = Listen();
    CLogCapture log;
    AppData("<inf_available scope='vl2cn.65535'>120</inf_available><inf_available scope='vl2cn.65535'>-5</inf_available>");
    EXPECT_EQ(guild->GetUpgrades().GetInfluence(), 120);
    // Single entries, then a bulk entry that takes over: ids 60 and 61 of
    // range 3, id 62 passed over; later single entries are ignored.
    AppData("<tech_inventory_7 scope='vl2cn.65535'>2</tech_inventory_7><upgrade_level_1 scope='vl2cn.65535'>3</upgrade_level_1>");
    AppData("<ti_3 scope='vl2cn.65535'>4;1</ti_3>");
    AppData("<tech_inventory_8 scope='vl2cn.65535'>5</tech_inventory_8>");
    AppData("<ti_3 scope='vl2cn.65535'>;6</ti_3>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"influence 0>120", "tech+ 7", "level 1 0>3", "tech+ 60",
                                                        "tech+ 61", "tech- 60", "tech 61 was 1"}));
    EXPECT_EQ(guild->GetUpgrades().GetOwnedCount(8), 0u);
    EXPECT_EQ(guild->GetUpgrades().GetOwnedCount(61), 6u);
    EXPECT_EQ(guild->GetUpgrades().GetInventoryWorth(), 2 * 10 + 6 * 10);

    // A queue update naming 1 and 3 of 1 to 3 removes 2 and reports the new order once.
    GuildClient::CUpgrades& upgrades = guild->GetUpgrades();
    upgrades.BeginQueueUpdate();
    for (uint32_t id : {1u, 2u, 3u})
        upgrades.UpdateQueueItem(id, id, 7, 10, 1000);
    upgrades.EndQueueUpdate();
    upgrades.BeginQueueUpdate();
    upgrades.UpdateQueueItem(3, 1, 7, 0, 2000);
    upgrades.UpdateQueueItem(1, 2, 7, 0, 2000);
    upgrades.UpdateQueueItem(64, 3, 7, 0, 2000);  // past the 64-bit set: refused
    upgrades.EndQueueUpdate();
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"queue+ 1", "queue+ 2", "queue+ 3", "queue- 2",
                                                        "queue order"}));
    ASSERT_EQ(upgrades.GetQueueCount(), 2u);
    EXPECT_EQ(upgrades.QueueAt(0)->uniqueId, 3u);

    // Emblem from app data.
    AppData("<emblem scope='vl2cn'>5,6,7,8,9,3</emblem>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"emblem 5 3"}));
    EXPECT_TRUE(guild->GetEmblem().HasEmblem());
}

// The upgrade requests go only when the guild's own tests allow them, each
// with a fresh request id and the id its record or queue item names.
TEST_F(GldGuildTest, TheUpgradeRequestsGoOnlyWhenTheGuildsTestsAllowThem) {
    // 7 needs 8 and may be owned once; 9 is crafted by recipe 700 and two
    // may be owned; 70 is a boost; 60 takes 100 s to build, a whole boost
    // 50; 71's boost is paid in fuel, factor 3 (30 for a whole build).
    m_content.m_upgrades[7].prerequisites.Add(8);
    m_content.m_upgrades[7].maxCount = 1;
    m_content.m_upgrades[9].schematicId = 700;
    m_content.m_upgrades[9].maxCount = 2;
    m_content.m_upgrades[70].type = 2;
    m_content.m_upgrades[60].buildSeconds = 100;
    m_content.m_upgrades[60].boostPrice = 50;
    m_content.m_upgrades[71].buildSeconds = 100;
    m_content.m_upgrades[71].boostFactor = 3;
    const GuildClient::IGuildContent& content = m_content;
    const auto ids = [] {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const gldtest::SentRequest& sent : Sent())
            out.emplace_back(sent.id, sent.value);
        Sent().clear();
        return out;
    };
    {
        // Without the rights nothing goes.
        StandardGuild();
        CGuild* guild = Guild();
        ASSERT_TRUE(guild);
        guild->GetUpgrades().BeginQueueUpdate();
        guild->GetUpgrades().UpdateQueueItem(4, 0, 60, 100, 1000);
        guild->GetUpgrades().EndQueueUpdate();
        EXPECT_FALSE(guild->ActivateTechItem(content.FindUpgrade(61)));
        EXPECT_FALSE(guild->BoostUpgradeTime(guild->GetUpgrades().FindQueuedUpgrade(4), 1000));
        EXPECT_FALSE(guild->BuyUpgrade(8));
        EXPECT_FALSE(guild->CraftUpgrade(content.FindUpgrade(9)));
        EXPECT_TRUE(ids().empty());
    }
    // The leader's rank gains permissions 25, 27, 30 and 38.
    StandardGuild("", "<AppData><permissions scope='vl2cn'>AAAASkAA</permissions></AppData>");
    CGuild* guild = Guild();
    ASSERT_TRUE(guild);
    GuildClient::CUpgrades& upgrades = guild->GetUpgrades();
    CLogCapture log;

    // A tech item goes; a boost or a guild hall is none to activate.
    EXPECT_TRUE(guild->ActivateTechItem(content.FindUpgrade(61)));
    EXPECT_FALSE(guild->ActivateTechItem(content.FindUpgrade(70)));
    EXPECT_FALSE(guild->ActivateTechItem(content.FindUpgrade(500)));
    EXPECT_FALSE(guild->ActivateTechItem(nullptr));
    EXPECT_EQ(ids(), (std::vector<std::pair<uint32_t, uint32_t>>{{194, 61}}));

    // The boost of the time left: 50 for the whole 100 s, 25 at half time,
    // against the influence; 71's against the fuel.
    upgrades.BeginQueueUpdate();
    upgrades.UpdateQueueItem(4, 0, 60, 100, 1000);
    upgrades.UpdateQueueItem(5, 1, 71, 100, 1000);
    upgrades.EndQueueUpdate();
    const GuildClient::QueuedUpgrade* queued = upgrades.FindQueuedUpgrade(4);
    ASSERT_TRUE(queued);
    EXPECT_EQ(guild->GetBoostCost(queued, 1000), 50u);
    EXPECT_EQ(guild->GetBoostCost(queued, 51000), 25u);
    EXPECT_EQ(guild->GetBoostCost(queued, 200000), 0u) << "the build is done";
    AppData("<inf_available scope='vl2cn.65535'>30</inf_available>");
    EXPECT_FALSE(guild->BoostUpgradeTime(queued, 1000)) << "30 influence, 50 needed";
    EXPECT_TRUE(guild->BoostUpgradeTime(queued, 51000));
    const GuildClient::QueuedUpgrade* fueled = upgrades.FindQueuedUpgrade(5);
    EXPECT_EQ(guild->GetBoostCost(fueled, 1000), 30u);
    EXPECT_FALSE(guild->BoostUpgradeTime(fueled, 1000)) << "no fuel";
    AppData("<upgrade_fuel scope='vl2cn'>30</upgrade_fuel>");
    EXPECT_TRUE(guild->BoostUpgradeTime(fueled, 1000));
    EXPECT_EQ(ids(), (std::vector<std::pair<uint32_t, uint32_t>>{{196, 4}, {196, 5}}));

    // Buying needs what the upgrade needs first, and room below its limit.
    EXPECT_FALSE(guild->BuyUpgrade(7)) << "8 not owned";
    AppData("<tech_inventory_8 scope='vl2cn.65535'>1</tech_inventory_8>");
    EXPECT_TRUE(guild->BuyUpgrade(7));
    AppData("<tech_inventory_7 scope='vl2cn.65535'>1</tech_inventory_7>");
    EXPECT_FALSE(guild->BuyUpgrade(7)) << "owned once: its limit";
    EXPECT_FALSE(guild->BuyUpgrade(500)) << "a guild hall";
    EXPECT_FALSE(guild->BuyUpgrade(12345)) << "not in the content";
    EXPECT_EQ(ids(), (std::vector<std::pair<uint32_t, uint32_t>>{{209, 7}}));

    // Crafting names the recipe; owned and queued together meet the limit.
    EXPECT_TRUE(guild->CraftUpgrade(content.FindUpgrade(9)));
    uint32_t reason = 0;
    AppData("<tech_inventory_9 scope='vl2cn.65535'>1</tech_inventory_9>");
    upgrades.BeginQueueUpdate();
    upgrades.UpdateQueueItem(6, 2, 9, 100, 1000);
    upgrades.EndQueueUpdate();
    EXPECT_FALSE(guild->CanQueueUpgrade(content.FindUpgrade(9), &reason));
    EXPECT_EQ(reason, 3u);
    EXPECT_FALSE(guild->CraftUpgrade(content.FindUpgrade(9)));
    EXPECT_FALSE(guild->CraftUpgrade(content.FindUpgrade(8))) << "no recipe";
    EXPECT_EQ(ids(), (std::vector<std::pair<uint32_t, uint32_t>>{{208, 700}}));
}

TEST_F(GldGuildTest, TheCommonPoolsNeedFollowsTheUpgradeQueue) {
    // Upgrades 7 and 8 pay from the common pool: 12 and 8 ore.
    m_content.m_upgrades[7].commonPool = true;
    m_content.m_upgrades[7].itemCosts.Add({4100, 12});
    m_content.m_upgrades[8].commonPool = true;
    m_content.m_upgrades[8].itemCosts.Add({4100, 8});
    StandardGuild();
    CGuild* guild = Listen();
    GuildClient::CUpgrades& upgrades = guild->GetUpgrades();
    const auto queue = [&](std::vector<uint32_t> upgradeIds) {
        upgrades.BeginQueueUpdate();
        for (uint32_t i = 0; i < upgradeIds.size(); ++i)
            upgrades.UpdateQueueItem(i, i, upgradeIds[i], 0, 1000);
        upgrades.EndQueueUpdate();
        return guild->GetEscrow().GetItemNeed(4100);
    };
    EXPECT_EQ(guild->GetEscrow().GetItemNeed(4100), 0u) << "nothing queued";
    EXPECT_EQ(queue({7}), 12u);
    EXPECT_EQ(queue({7, 8}), 20u);
    EXPECT_EQ(queue({8, 8}), 16u) << "the same upgrade twice costs twice";
    EXPECT_EQ(queue({}), 0u) << "an emptied queue";
    EXPECT_EQ(queue({9, 8}), 8u) << "an upgrade of its own pool adds nothing";
}

// The portal's session ends: the guild group and its members go, but the
// player left no team, so no team notice is posted.
TEST_F(GldGuildTest, APortalResetTakesTheTeamsWithoutTheLeavingNotice) {
    StandardGuild();
    CGuild* guild = Listen();
    ASSERT_TRUE(guild);
    Group("<AppData><TeamType scope='vl2cn.Team3'>Pvp</TeamType><TeamState scope='vl2cn.Team3'>Active</TeamState>"
          "</AppData><Members><User><UserId>" + IdText(CLIENT_USER) + "</UserId><UserName>Me</UserName><UserRole>"
          "leader</UserRole><AppData><TeamRole scope='vl2cn.Team3'>Captain</TeamRole></AppData></User></Members>");
    ASSERT_EQ(guild->GetTeams().TeamCount(), 1u);
    ASSERT_TRUE(guild->GetTeams().FindTeam(3)->MemberAt(0)->IsAnnounced());
    m_heard.Take();
    m_portal->Reset();
    const std::vector<std::string> heard = m_heard.Take();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "team notice"), 0) << "heard: " << heard.size() << " lines";
    EXPECT_FALSE(Guild());
}

TEST_F(GldGuildTest, TeamsComeFromTheGroupsAppDataInEachTeamsScope) {
    StandardGuild();
    CGuild* guild = Listen();
    ASSERT_TRUE(guild);
    // Team 3's values and the player's role in it; a team key in a scope
    // that names no team makes no team.
    const std::string me = "<User><UserId>" + IdText(CLIENT_USER) + "</UserId><UserName>Me</UserName><UserRole>leader"
                           "</UserRole><AppData><TeamRole scope='vl2cn.Team3'>Captain</TeamRole></AppData></User>";
    Group("<AppData><TeamType scope='vl2cn.Team3'>Delvane</TeamType><TeamName scope='vl2cn.Team3'>Reds</TeamName>"
          "<TeamState scope='vl2cn.Team3'>Active</TeamState>"
          "<TeamName scope='vl2cn.Teams'>Nobody</TeamName></AppData><Members>" + me + "</Members>");
    GuildClient::CTeams& teams = guild->GetTeams();
    ASSERT_EQ(teams.TeamCount(), 1u);
    const GuildClient::CTeam* team = teams.FindTeam(3);
    ASSERT_TRUE(team);
    EXPECT_EQ(Narrow(team->GetShownName()), "Reds");
    EXPECT_EQ(team->GetType(), TEAM_TYPE_DELVANE);
    ASSERT_EQ(team->MemberCount(), 1u);
    EXPECT_EQ(team->MemberAt(0)->GetRole(), 0u);
    EXPECT_TRUE(team->MemberAt(0)->IsAnnounced()) << "the update's end tells the guild's listeners";
    // A stand-in name sent before the portal's data waits for its team.
    m_heard.Take();
    m_guilds->SetTeamFallbackName(IdOf(GUILD), 4, u"Blues");
    EXPECT_EQ(teams.TeamCount(), 1u);
    Group("<AppData><TeamType scope='vl2cn.Team4'>Pvp</TeamType></AppData>");
    ASSERT_TRUE(teams.FindTeam(4));
    EXPECT_EQ(Narrow(teams.FindTeam(4)->GetShownName()), "Blues");
    Group("<AppData><TeamState scope='vl2cn.Team4'>Active</TeamState></AppData>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"team 4 named Blues (not shown)", "team 4 named Blues"}))
        << "told once when named and once when the team appears";
    // Taking back a team's name removes the team.
    Group("<AppData><TeamName scope='vl2cn.Team3'/></AppData>");
    EXPECT_FALSE(teams.FindTeam(3));
}

// A stand-in name that waited for its team is told once, with the team's
// announcement; one given to the team as it is announced (a listener asks
// the game server's name then) replaces it and is told alone.
TEST_F(GldGuildTest, AWaitingStandInNameIsToldOnceWithItsTeam) {
    StandardGuild();
    CGuild* guild = Listen();
    ASSERT_TRUE(guild);
    struct CRenamer : GuildClient::IGuildNotify {
        GuildClient::CContext* guilds = nullptr;
        Guid group{};
        void OnTeamAdded(CGuild*, GuildClient::CTeam* team) override {
            if (team->GetNumber() == 5)
                guilds->SetTeamFallbackName(group, 5, u"Golds");
        }
    } renamer;
    renamer.guilds = m_guilds;
    renamer.group = IdOf(GUILD);
    guild->AddNotify(&renamer);
    m_guilds->SetTeamFallbackName(IdOf(GUILD), 4, u"Blues");
    m_guilds->SetTeamFallbackName(IdOf(GUILD), 5, u"Greens");
    m_heard.Take();
    Group("<AppData><TeamType scope='vl2cn.Team4'>Pvp</TeamType><TeamType scope='vl2cn.Team5'>Pvp</TeamType>"
          "</AppData>");
    guild->RemoveNotify(&renamer);
    ASSERT_TRUE(guild->GetTeams().FindTeam(5));
    EXPECT_EQ(Narrow(guild->GetTeams().FindTeam(5)->GetShownName()), "Golds");
    std::vector<std::string> named;
    for (const std::string& line : m_heard.Take())
        if (line.starts_with("team ") && line.find(" named ") != std::string::npos)
            named.push_back(line);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"team 4 named Blues", "team 5 named Golds"}));
    // A later update names nobody again.
    Group("<AppData><TeamState scope='vl2cn.Team4'>Active</TeamState></AppData>");
    for (const std::string& line : m_heard.Take())
        EXPECT_EQ(line.find(" named "), std::string::npos) << line;
}

TEST_F(GldGuildTest, ABoostOfZeroSecondsRunsOneMillisecond) {
    chartest::AgentsStart();
    StandardGuild();
    CGuild* guild = Listen();
    GuildClient::CUpgrades& upgrades = guild->GetUpgrades();
    upgrades.OnBoostStarted(70, 0);
    upgrades.OnBoostStarted(71, 5);  // paid with the second currency: no countdown
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"boost 70", "boost 71"}));
    ASSERT_TRUE(upgrades.FindActiveBoost(70));
    EXPECT_EQ(upgrades.FindActiveBoost(70)->GetRemaining(), 1u);
    EXPECT_FALSE(upgrades.FindActiveBoost(71)->IsQueued());
    upgrades.OnBoostEnded(71);
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"boost end 71"}));
    EXPECT_EQ(upgrades.ActiveBoostCount(), 1u);
    AgentWorldStepBy(1, 1);
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"boost end 70"}));
    EXPECT_EQ(upgrades.ActiveBoostCount(), 0u);
}

TEST_F(GldGuildTest, ThePlayerRepresentsAGuildOnlyAsAMember) {
    StandardGuild();
    ASSERT_TRUE(Listen());
    // Member of guild 0x20 (leader); invited into 0x21; none.
    Group("<NewBeginning/><Rules><Roles><Role><Name>member</Name><Rank>2</Rank></Role></Roles></Rules><Members><User>"
          "<UserId>" + IdText(CLIENT_USER) + "</UserId><UserName>Me</UserName><UserRole>invited</UserRole></User>"
          "</Members>", 0x21);
    CGuild* invited = m_guilds->FindGuild(IdOf(0x21));
    ASSERT_TRUE(invited);
    EXPECT_TRUE(m_guilds->Represent(Guild()));
    EXPECT_TRUE(m_guilds->Represent(nullptr));
    {
        CLogCapture log;
        EXPECT_FALSE(m_guilds->Represent(invited));
    }
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].id, GuildClient::GUILD_REQUEST_REPRESENT);
    EXPECT_EQ(Sent()[0].groupId.data1, IdOf(GUILD).data1);
    EXPECT_EQ(Sent()[1].groupId.data1, 0u);
}

// The player's own invitation into a guild's group is told to the
// context's listeners with the guild; another account's is not.
TEST_F(GldGuildTest, OnlyThePlayersOwnInvitationIsTold) {
    struct Invitations final : GuildClient::IContextNotify {
        std::vector<uint32_t> guilds;
        void OnGuildInvited(CGuild* guild) override { guilds.push_back(guild->GetGroupId().data1); }
    } heard;
    m_guilds->AddNotify(&heard);
    auto invited = [](unsigned user) {
        return "<NewBeginning/><Rules><Roles><Role><Name>member</Name><Rank>2</Rank></Role></Roles></Rules><Members>"
               "<User><UserId>" + IdText(user) + "</UserId><UserName>Someone</UserName><UserRole>invited</UserRole>"
               "</User></Members>";
    };
    Group(invited(0x12), 0x22);
    Group(invited(CLIENT_USER), 0x21);
    m_guilds->RemoveNotify(&heard);
    EXPECT_EQ(heard.guilds, (std::vector<uint32_t>{IdOf(0x21).data1}));
}

// An indexed app data entry of a key (the cooldowns' key is not sharded).
std::string Indexed(const std::string& key, unsigned index, const std::string& text) {
    const std::string name = key + "_" + std::to_string(index);
    const char* scope = key == "mission_slot_cooldown" ? "vl2cn" : "vl2cn.65535";
    return "<" + name + " scope='" + scope + "'>" + text + "</" + name + ">";
}

TEST_F(GldGuildTest, MissionsCooldownsRewardsAndProgressFollowTheAppData) {
    // The leader holds permission 20 (and 3, 16, 45).
    StandardGuild("", "<AppData><permissions scope='vl2cn'>CAARAAAg</permissions></AppData>");
    CGuild* guild = Listen();
    ASSERT_TRUE(guild);
    const GuildClient::CMissionMgr& missions = guild->GetMissions();
    AppData(Indexed("mission", 3, "v6,3,100,200,77,2,9," + IdText(0xA) + ",," + "2,11,12") +
            Indexed("mission_prog", 301, "1") + Indexed("mission_slot_cooldown", 1, "v1,10") +
            Indexed("mission_reward", 0, "v1,99"));
    std::vector<std::string> heard = m_heard.Take();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"cooldown 1 10", "mission 3", "progress 3 1", "reward 0 v1,99"}));
    EXPECT_TRUE(missions.IsMissionActive(3));
    EXPECT_EQ(missions.CountActiveMissions(), 1u);
    EXPECT_EQ(missions.GetMissionSlot(3), 2);
    EXPECT_EQ(missions.GetMissionEndTime(3), 200);
    EXPECT_TRUE(missions.IsTarget(3, 12));
    EXPECT_FALSE(missions.IsTarget(4, 12));
    EXPECT_EQ(missions.GetProgressBits(3), 0x2u);
    EXPECT_TRUE(missions.HasProgressFlag(3, 1));
    EXPECT_EQ(missions.GetCooldown(1), 10u);
    EXPECT_EQ(missions.GetCooldown(0), 0u);
    EXPECT_EQ(missions.GetRewardStamp(0), 99u);

    // A cooldown of version 2 stores 0; an empty progress text clears it;
    // slots past the settings' six and types past the 17 are refused.
    {
        CLogCapture log;
        AppData(Indexed("mission_slot_cooldown", 1, "v2,10") + Indexed("mission_prog", 301, "") +
                Indexed("mission_slot_cooldown", 6, "v1,5") + Indexed("mission_reward", 4000000, "v1,5") +
                Indexed("mission", 17, "v6,3,1,2,3,4,5,,,0"));
    }
    heard = m_heard.Take();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"cooldown 1 0", "progress 3 1"}));
    EXPECT_EQ(missions.GetCooldownCount(), 2u);
    EXPECT_EQ(missions.GetRewardCount(), 1u);
    EXPECT_EQ(missions.GetProgressBits(3), 0u);

    // An unversioned text discards the mission, with its line.
    {
        CLogCapture log;
        AppData(Indexed("mission", 3, "3,100,200"));
        std::string lines;
        for (const std::string& line : log.Take())
            lines += line;
        EXPECT_NE(lines.find("Received deprecated mission version"), std::string::npos) << lines;
    }
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"mission 3 gone from slot 2"}));
    EXPECT_FALSE(missions.IsMissionActive(3));
    EXPECT_EQ(missions.GetMissionEndTime(3), -1);

    // The server's targets give the generation key, also the collection's.
    const uint8_t access[] = {1, 4};
    guild->GetMissions().SetMissionTargets(access, 2, 1, 7, 0x89ABCDEF, 0x01234567);
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"targets 1 7"}));
    EXPECT_EQ(missions.GetMissionOpGenKey(), 0x0123456789ABCDEFull);
    EXPECT_EQ(guild->GetItemCollection().GetGenerationKey(), 0x0123456789ABCDEFull);
    EXPECT_EQ(missions.GetTargetsArray().Count(), 2u);
    EXPECT_EQ(missions.GetCurrentCategory(), 1u);

    // The requests: a start within the settings' six slots; a selection of
    // a slot whose access bits allow it; no stop without a mission there.
    GuildClient::CMissionMgr& manager = guild->GetMissions();
    Sent().clear();
    EXPECT_TRUE(manager.StartMission(5));
    EXPECT_FALSE(manager.StartMission(6));
    ASSERT_TRUE(guild->HasPermission(20));
    EXPECT_TRUE(manager.SelectSlot(0));
    EXPECT_FALSE(manager.SelectSlot(1));  // access bit 2
    EXPECT_FALSE(manager.SelectSlot(2));  // past the targets' slots
    EXPECT_FALSE(manager.StopMission(0));
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].id, GuildClient::GUILD_REQUEST_MISSION_START);
    EXPECT_EQ(Sent()[0].slot, 5u);
    EXPECT_EQ(Sent()[1].id, GuildClient::GUILD_REQUEST_MISSION_SELECT);
    EXPECT_EQ(Sent()[1].groupId.data1, IdOf(GUILD).data1);
}

// Seconds since 2001 of a UTC date and time.
uint32_t At(int year, int month, int day, int hour, int minute) {
    const TimeDesc desc{year, month, day, 0, hour, minute, 0};
    return TimeFileTimeToSecondsSince2001(TimeDescToFileTime(desc));
}

TEST(GldProgressTest, AValueCountsWithinItsDayMonthOrMissionGeneration) {
    using GuildClient::CProgress;
    const uint64_t generation = TimeSecondsSince2001ToFileTime(At(2026, 3, 2, 0, 0));
    const struct {
        uint32_t lifetime, published, now;
        uint64_t key;
        bool counts;
    } cases[] = {
        {0, At(2026, 3, 1, 23, 59), At(2026, 3, 1, 23, 59) + 30, 0, true},
        {0, At(2026, 3, 1, 23, 59), At(2026, 3, 2, 0, 0), 0, false},  // midnight UTC
        {0, 0, 0, 0, false},                                           // never published
        {1, At(2026, 1, 31, 12, 0), At(2026, 1, 31, 23, 0), 0, true},
        {1, At(2026, 1, 31, 12, 0), At(2026, 2, 1, 0, 0), 0, false},   // the month's end
        {1, At(2025, 2, 10, 0, 0), At(2026, 2, 10, 0, 0), 0, false},   // the same month a year on
        {2, 0, At(2026, 2, 1, 0, 0), 0, true},
        {4, 0, At(2026, 2, 1, 0, 0), 0, true},
        {3, At(2026, 3, 2, 0, 0), At(2026, 3, 5, 0, 0), generation, true},
        {3, At(2026, 3, 1, 23, 0), At(2026, 3, 5, 0, 0), generation, false},  // before the generation
        {3, At(2026, 3, 1, 23, 0), At(2026, 3, 5, 0, 0), 0, true},           // no generation yet
        {5, At(2026, 3, 1, 23, 0), At(2026, 3, 1, 23, 0), 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProgress::Counts(c.lifetime, c.published, c.now, c.key), c.counts)
            << c.lifetime << " " << c.published << " " << c.now;
}

// Weeks begin on Sunday at 00:00 UTC (2026-03-01 was a Sunday).
TEST(GldMissionWeekTest, AWeeklyCountHoldsUntilTheNextSundayMidnight) {
    GuildClient::CMissionMgr missions(nullptr);
    ASSERT_TRUE(missions.SetWeeklyRecord(3, At(2026, 3, 1, 0, 0), 4));
    ASSERT_TRUE(missions.SetWeeklyRecord(16, At(2026, 2, 28, 23, 59), 4));
    EXPECT_FALSE(missions.SetWeeklyRecord(17, At(2026, 3, 1, 0, 0), 4));
    const struct {
        uint32_t type, now, count;
    } cases[] = {
        {3, At(2026, 3, 1, 0, 0), 5},     // the week's first minute
        {3, At(2026, 3, 7, 23, 59), 5},   // its last
        {3, At(2026, 3, 8, 0, 0), 0},     // the next Sunday
        {3, At(2026, 2, 28, 23, 59), 0},  // the Saturday before
        {16, At(2026, 2, 22, 0, 0), 5},
        {16, At(2026, 3, 1, 0, 0), 0},
        {0, At(2026, 3, 1, 0, 0), 0},  // never set
        {17, At(2026, 3, 1, 0, 0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(missions.GetWeeklyCount(c.type, c.now), c.count) << c.type << " " << c.now;
    // 2001-01-01 was a Monday: its week began on Sunday 2000-12-31.
    EXPECT_TRUE(GuildClient::CMissionMgr::InSameWeek(0, At(2001, 1, 6, 23, 59)));
    EXPECT_FALSE(GuildClient::CMissionMgr::InSameWeek(0, At(2001, 1, 7, 0, 0)));
}

TEST_F(GldGuildTest, ProgressValuesChangeReachTheirTargetAndTheBlocksTakeOver) {
    StandardGuild();
    CGuild* guild = Listen();
    ASSERT_TRUE(guild);
    const GuildClient::CProgress& progress = guild->GetProgress();
    const GuildClient::ProgressDef* day = m_content.FindProgress(7);
    const GuildClient::ProgressDef* always = m_content.FindProgress(8);
    AppData("<prg_day_pub scope='vl2cn'>" + std::to_string(TimeGetSecondsSince2001Utc()) + "</prg_day_pub>"
            "<prg_value_pub_7 scope='vl2cn'>5</prg_value_pub_7><prg_value_pub_8 scope='vl2cn'>3</prg_value_pub_8>");
    std::vector<std::string> heard = m_heard.Take();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"progress 7 0>5", "progress 8 0>3"}));
    EXPECT_EQ(progress.GetProgressValue(day), 5);
    EXPECT_TRUE(progress.HasProgress(always));
    EXPECT_EQ(progress.GetProgressValue(nullptr), 0);

    // 5 to 0 raises nothing; 0 to 10 with target 10 raises both.
    AppData("<prg_value_pub_7 scope='vl2cn'>0</prg_value_pub_7>");
    EXPECT_TRUE(m_heard.Take().empty());
    AppData("<prg_value_pub_7 scope='vl2cn'>10</prg_value_pub_7>");
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"progress 7 0>10", "target 7"}));

    // The blocks: pv_0 covers ids 0 to 19 (7 skips seven fields); after it
    // single values change nothing.
    AppData("<pv_0 scope='vl2cn'>;;;;;;;12;4;</pv_0>");
    heard = m_heard.Take();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"progress 7 10>12", "progress 8 3>4", "target 7"}));
    AppData("<prg_value_pub_8 scope='vl2cn'>40</prg_value_pub_8>");
    EXPECT_EQ(progress.GetProgressValue(always), 4);
    EXPECT_TRUE(progress.IsBulk());

    // A lifetime past the five is not counted, logged once.
    AppData("<pv_0 scope='vl2cn'>;;;;;;;12;4;6</pv_0>");
    m_heard.Take();
    CLogCapture log;
    EXPECT_EQ(progress.GetProgressValue(m_content.FindProgress(9)), 0);
    EXPECT_EQ(progress.GetProgressValue(m_content.FindProgress(9)), 0);
    EXPECT_EQ(log.Take().size(), 1u);
}

// A collection_item entry of collection c, item i.
std::string CollectionItem(unsigned c, unsigned i, const std::string& text) {
    const std::string key = "collection_item_" + std::to_string(c) + "-" + std::to_string(i);
    return "<" + key + " scope='vl2cn.65535'>" + text + "</" + key + ">";
}

TEST_F(GldGuildTest, CollectionCountsFollowTheAppDataUpAndDown) {
    StandardGuild(CollectionItem(300, 4101, "10"));
    CGuild* guild = Listen();
    ASSERT_TRUE(guild);
    GuildClient::CItemCollection& items = guild->GetItemCollection();
    EXPECT_EQ(items.GetItemCount(300, 1), 10u);
    EXPECT_EQ(items.GetItemCount(300, 0), 0u);

    // 10 to 4 removes 6, then to 12 adds 8; the count text clamps.
    AppData(CollectionItem(300, 4101, "4"));
    EXPECT_EQ(items.GetItemCount(300, 1), 4u);
    AppData(CollectionItem(300, 4101, "v1,12,0,0,0,0"));
    EXPECT_EQ(items.GetItemCount(300, 1), 12u);
    AppData(CollectionItem(300, 4100, "70000"));
    EXPECT_EQ(items.GetItemCount(300, 0), 65535u);
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"collection 300 4101", "collection 300 4101",
                                                        "collection 300 4100"}));

    // An empty text takes the item's whole count away.
    AppData(CollectionItem(300, 4100, ""));
    EXPECT_EQ(items.GetItemCount(300, 0), 0u);
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"collection 300 4100 gone"}));

    // An item the collection does not list, or a collection the content
    // lacks (logged), changes nothing and raises nothing.
    {
        CLogCapture log;
        AppData(CollectionItem(300, 9999, "5") + CollectionItem(777, 4100, "5"));
        std::string lines;
        for (const std::string& line : log.Take())
            lines += line;
        EXPECT_NE(lines.find("collection 777"), std::string::npos);
    }
    EXPECT_TRUE(m_heard.Take().empty());
    EXPECT_EQ(items.GetItemCount(777, 0), 0u);

    // Direct operations go through the collection's rules: a locked
    // collection takes nothing, removing more than is held fails.
    items.AddItems(300, 4100, 3);
    EXPECT_EQ(items.GetItemCount(300, 0), 3u);
    items.AddItems(300, 9999, 3);
    {
        CLogCapture log;
        items.RemoveItems(300, 0, 4);
        items.AddItems(301, 4100, 1);
    }
    EXPECT_EQ(items.GetItemCount(300, 0), 3u);
    EXPECT_EQ(items.GetItemCount(301, 0), 0u);
}

TEST_F(GldGuildTest, CollectionValuesBelongToTheirGenerationAndWaitForTheFirstKey) {
    StandardGuild();
    CGuild* guild = Listen();
    ASSERT_TRUE(guild);
    GuildClient::CItemCollection& items = guild->GetItemCollection();
    // Values of generations 100 and 200 (seconds since 2001) before any key.
    AppData(CollectionItem(300, 4100, "v1,1,100,7,0,0") + CollectionItem(300, 4101, "v1,2,200,9,0,0"));
    AppData(CollectionItem(300, 4100, "v1,1,100,8,0,0"));
    EXPECT_EQ(items.PendingCount(), 2u);
    EXPECT_EQ(items.GetGenerationValue(300, 4100), 0u);

    const uint64_t key = TimeSecondsSince2001ToFileTime(100);
    items.SetGenerationKey(0, 0);
    EXPECT_EQ(items.GetGenerationKey(), 0u);
    items.SetGenerationKey(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32));
    EXPECT_EQ(items.PendingCount(), 0u);
    EXPECT_EQ(items.GetGenerationValue(300, 4100), 8u);  // the later value of the same key
    EXPECT_EQ(items.GetGenerationValue(300, 4101), 0u);  // another generation's: ignored

    // The same key again keeps the values; another empties them.
    items.SetGenerationKey(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32));
    EXPECT_EQ(items.GetGenerationValue(300, 4100), 8u);
    const uint64_t next = TimeSecondsSince2001ToFileTime(200);
    items.SetGenerationKey(static_cast<uint32_t>(next), static_cast<uint32_t>(next >> 32));
    EXPECT_EQ(items.GetGenerationValue(300, 4100), 0u);
    AppData(CollectionItem(300, 4101, "v1,3,200,9,0,0"));
    EXPECT_EQ(items.GetGenerationValue(300, 4101), 9u);
}

// The server's weekly limit of limited coins, as the mission client names it.
class CWeeklyLimit final : public CharClient::IMissionClient {
public:
    void AddNotify(CharClient::IMissionClientNotify*) override {}
    void RemoveNotify(CharClient::IMissionClientNotify*) override {}
    bool GetNamedValue(const char* name, uint32_t* value) const override {
        if (std::string(name) != "CommerceMaxLimitedCoinsPerWeek")
            return false;
        *value = limit;
        return true;
    }
    uint32_t limit = 0;
};

// Coins taken from the vault go to the controlled player's wallet and count
// toward the account's weekly limit: the account manager answers whether all
// of them fit (8 when none would, 9 when only some would).
TEST_F(GldGuildTest, AVaultWithdrawalAsksTheAccountsWeeklyLimit) {
    GuildClient::GldSetBankPlayerSide({});
    CWeeklyLimit limit;
    CharClient::CharCliSetMissionClient(&limit);
    CharClient::CContext* characters = CharClientContext();
    ASSERT_TRUE(characters);
    CharClient::CPlayer* player = characters->PlayerCreate(1, u"Me", Guid{}, 0);
    characters->SetControlledPlayer(player);
    const uint32_t coin = CharClient::CCurrencyMgr::GetConfiguredCurrency(CharClient::CURRENCY_CONFIG_COIN);
    player->GetCurrencyMgr().SetCurrencyAmount(coin, 500);
    player->GetAccountMgr().SetCoinsThisWeek(900);

    GuildClient::BankBagDef bag;
    GuildClient::CBankSession* session = m_guilds->OpenBankSession(true);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->AddBag(1, &bag, u"Ore", 0));
    session->SetBagCoins(1, 5000);
    m_guilds->FinalizeBankSession(0);
    struct Case {
        uint32_t limit;
        uint64_t coins;
        uint32_t result;
    };
    for (const Case& c : {Case{0, 3000, GuildClient::BANK_WITHDRAW_OK}, Case{1000, 100, GuildClient::BANK_WITHDRAW_OK},
                          Case{1000, 101, GuildClient::BANK_WITHDRAW_ACCOUNT_LIMIT},
                          Case{900, 1, GuildClient::BANK_WITHDRAW_ACCOUNT_REFUSED}}) {
        limit.limit = c.limit;
        EXPECT_EQ(session->GetWithdrawCoinsResult(1, c.coins, 4), c.result) << c.limit << " " << c.coins;
    }
    m_guilds->CloseBankSession();
    CharClient::CharCliSetMissionClient(nullptr);
    characters->PlayerRemove(player);
}

TEST(GldConstTest, ResultTextsRankIconsAndBoostPrices) {
    bool needsNumber = false;
    EXPECT_EQ(GuildClient::ConstGuildResultText(4, &needsNumber), 546283u);
    EXPECT_TRUE(needsNumber);
    CLogCapture log;
    EXPECT_EQ(GuildClient::ConstGuildResultText(10, nullptr), 0u);
    EXPECT_EQ(GuildClient::ConstGuildMissionType(17), GuildClient::GUILD_MISSION_TYPES);
    uint32_t file = 0;
    ASSERT_TRUE(GuildClient::GetRankIcon(11, &file));
    EXPECT_EQ(file, 0x0103084Du + 11);
    EXPECT_FALSE(GuildClient::GetRankIcon(12, &file));
    // An hour of a two-hour upgrade at price 7 costs 4; with a factor of 3, 15.
    EXPECT_EQ(GuildClient::ConstGuildBoostCost(7200000, 7, 0, 3600), 4u);
    EXPECT_EQ(GuildClient::ConstGuildBoostCost(7200000, 7, 3, 3600), 15u);
    EXPECT_EQ(GuildClient::ConstGuildBoostableSeconds(7200000, 3, 3600), 1800u);
    EXPECT_EQ(GuildClient::ConstGuildBoostableSeconds(7200000, 0, 3600), 3600u);
    EXPECT_TRUE(GuildClient::ConstGuildPermissionAllowed(28, false));
    EXPECT_FALSE(GuildClient::ConstGuildPermissionAllowed(28, true));
}

}  // namespace
