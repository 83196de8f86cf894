// Group finding's search over the portal's channel listing: the query
// started and ended, listings gathered into a sorted page of 50 that keeps
// its order while entries arrive, the filter, the 5,000-listing cap, a
// channel that moves to another reason, the first result's half-second
// wait, joining and the request back-off.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "tests/Vara/Lfg/Cli/LfgTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace LfgClient;

using namespace LfgTest;

class CCounter : public ILfgContextNotify {
public:
    void OnListingsChanged() override { ++changes; }
    void OnOwnReasonChanged() override { ++ownChanges; }
    int changes = 0, ownChanges = 0;
};

// One index entry of a party listing: its members fill slots 0 to 3.
struct Entry {
    std::u16string name;
    uint32_t reason = 0;
    std::u16string description = u"00000000-0000-0000-0000-000000000001;";
    std::vector<uint32_t> members;
    uint32_t limit = 0;  // 0: the reason's
    // The squad leader: its id's number (0: none), profession and name.
    uint32_t leader = 0, leaderProfession = 0;
    std::u16string leaderName = {};
};

class LfgCliSearchTest : public WorldContextTest {
protected:
    void SetUp() override {
        static const bool started = (CLfgContextSlot::Register(), true);
        (void)started;
        WorldContextTest::SetUp();
        WritePacks({&Pack()});
        ASSERT_TRUE(Load());
        s_calls.clear();
        s_hasParty = s_hasSquad = false;
        s_partyMembers = 1;
        s_now = 1000000;
        TimeSetOverride([] { return s_now.load(); }, nullptr);
        LfgSetPortal(FAKE_PORTAL);
        LfgSetServices({&Relation, &LocalUser, &OwnGroupName, [] { return 1002u; }});
        m_lfg = LfgClientContext();
        m_lfg->AddNotify(&m_counter);
    }
    void TearDown() override {
        m_lfg->RemoveNotify(&m_counter);
        m_lfg->ClearSearch();
        m_lfg->ResetListings();
        LfgSetPortal({});
        LfgSetServices({});
        LfgSetTransactionWatch(nullptr);
        TimeSetOverride(nullptr, nullptr);
        m_log.Take();
        WorldContextTest::TearDown();
    }

    // Reasons: 0 a party reason (value 11), 1 a squad reason (value 12), 2
    // a WvW party reason (value 13). Worlds 1002 (the home world) and 2001.
    CContentPackBuilder& Pack() {
        m_pack = std::make_unique<CContentPackBuilder>(0);
        m_pack->SetStandardTypeInfo(CONTENT_TYPE_LFG_REASON);
        m_pack->SetStandardTypeInfo(WVW_CONTENT_TYPE_WORLD);
        const uint32_t ns = m_pack->AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        for (uint32_t r = 0; r < 3; ++r) {
            const uint32_t at = m_pack->RecordOffset(m_pack->AddStandardRecord(
                CONTENT_TYPE_LFG_REASON, ns, nullptr, 0, 0, u"Reason", nullptr, LFG_REASON_RECORD_BYTES));
            m_pack->SetU32(at + LFG_REASON_ENABLED, 1);
            m_pack->SetU32(at + LFG_REASON_GROUP_TYPE, r == 1 ? 1 : 0);
            m_pack->SetU32(at + LFG_REASON_VALUE, 11 + r);
            if (r == 2)
                m_pack->SetU32(at + LFG_REASON_KIND, LFG_REASON_KIND_WVW);
        }
        for (uint32_t world : {1002u, 2001u}) {
            const Guid guid = WorldGuid(world);
            const uint32_t at = m_pack->RecordOffset(m_pack->AddStandardRecord(
                WVW_CONTENT_TYPE_WORLD, ns, &guid, 0, 0, nullptr, nullptr, WvwSchema::WORLD_BYTES));
            m_pack->SetU32(at + WvwSchema::WORLD_ID, world);
        }
        return *m_pack;
    }
    static Guid WorldGuid(uint32_t world) { return Guid{0x70000 + world, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}}; }

    void Index(const Entry& e, const char16_t* query = u"0") {
        PlListingEntry entry{};
        entry.name = e.name.c_str();
        entry.lfgOn = e.reason;
        entry.description = e.description.c_str();
        entry.worldId = 1002;
        entry.currentCount = static_cast<uint32_t>(e.members.size());
        entry.maximumCount = e.limit;
        if (e.leader)
            entry.leaderId = Id(e.leader);
        entry.leaderValue = e.leaderProfession;
        entry.leaderText = e.leaderName.c_str();
        PortalClient::ChannelListed listed{};
        listed.query = query;
        listed.entry = &entry;
        for (size_t i = 0; i < e.members.size() && i < 4; ++i) {
            listed.members[i].id = Id(e.members[i]);
            listed.members[i].number = 1;
        }
        m_lfg->OnIndexEntry(listed);
    }
    // A search of the party reason whose query the portal started.
    void Search() {
        m_lfg->SetSearchReason(LfgConstGetReasonByIndex(0));
        m_lfg->OnQueryStarted(u"0");
    }
    std::vector<std::string> Page(LfgFilterFn filter, const char16_t* text = u"") {
        LfgFilter record;
        CContext::InitFilter(&record, text, LfgConstGetReasonByIndex(0));
        std::vector<std::string> names;
        int position = 0;
        while (const CLfgGroupData* listing = m_lfg->EnumerateListings(&position, filter, record))
            names.push_back(Narrow(listing->GetGroupName().Str()));
        return names;
    }
    static std::u16string Name(unsigned n) {
        const std::string text = "g" + std::to_string(n);
        return std::u16string(text.begin(), text.end());
    }

    std::unique_ptr<CContentPackBuilder> m_pack;
    CContext* m_lfg = nullptr;
    CCounter m_counter;
};

int AcceptAll(const CLfgGroupData&, const LfgFilter&) { return 1; }
std::vector<uint32_t> s_watched;

TEST_F(LfgCliSearchTest, TheSearchStartsAndEndsThePortalsQueryAndIgnoresOthers) {
    s_watched.clear();
    LfgSetTransactionWatch([](uint32_t id) { s_watched.push_back(id); });
    m_lfg->SetSearchReason(LfgConstGetReasonByIndex(1));
    m_lfg->SetSearchReason(LfgConstGetReasonByIndex(1));  // the same: nothing
    // A listing of another query, and one before the query is known, adopts the name.
    Index({u"early", 1, u"00000000-0000-0000-0000-000000000001;", {1, 2}}, u"1");
    Index({u"other", 1, u"00000000-0000-0000-0000-000000000001;", {1, 2}}, u"7");
    EXPECT_TRUE(m_lfg->FindListing(u"early"));
    EXPECT_FALSE(m_lfg->FindListing(u"other"));
    // A reason index past the table is dropped: the listing stays as it was.
    Index({u"early", 9, u"00000000-0000-0000-0000-000000000001;", {1, 2}}, u"1");
    ASSERT_TRUE(m_lfg->FindListing(u"early"));
    EXPECT_TRUE(m_lfg->FindListing(u"early")->IsOpen());
    m_lfg->RestartSearch();
    EXPECT_FALSE(m_lfg->FindListing(u"early"));
    m_lfg->ClearSearch();
    m_lfg->ClearSearch();  // no query known: nothing to end
    // A query that starts when no search wants it is ended; one without name is dropped.
    m_lfg->OnQueryStarted(u"5");
    m_lfg->OnQueryStarted(u"");
    EXPECT_EQ(s_calls, (std::vector<std::string>{"start 1 1002 12", "stop 1", "start 1 1002 12", "stop 5"}));
    // Each end's transaction went to the watch.
    EXPECT_EQ(s_watched, (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(m_lfg->GetSearchReason(), nullptr);
}

// A WvW reason's query runs on the world the big battle merges the home
// world into; without a merge, and for other reasons, on the home world.
TEST_F(LfgCliSearchTest, AWvwReasonSearchesTheWorldTheHomeWorldIsMergedInto) {
    m_lfg->SetSearchReason(LfgConstGetReasonByIndex(2));
    m_lfg->ClearSearch();
    const Guid pairs[2] = {WorldGuid(1002), WorldGuid(2001)};
    ASSERT_TRUE(BigBattleContextGet()->SetMergeSet(WvwConstMergePlaylistGuid(), 2, pairs));
    m_lfg->SetSearchReason(LfgConstGetReasonByIndex(2));
    m_lfg->ClearSearch();
    m_lfg->SetSearchReason(LfgConstGetReasonByIndex(0));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"start 2 1002 13", "start 2 2001 13", "start 0 1002 11"}));
    (void)BigBattleContextGet()->SetMergeSet(WvwConstMergePlaylistGuid(), 0, nullptr);
}

// A squad's listing names its leader as the index entry does: id,
// profession and name; a later entry without a leader clears the id.
TEST_F(LfgCliSearchTest, AListingTakesItsLeaderFromTheIndexEntry) {
    m_lfg->SetSearchReason(LfgConstGetReasonByIndex(1));
    m_lfg->OnQueryStarted(u"1");
    Index({u"squad", 1, u"00000000-0000-0000-0000-000000000001;", {1, 2}, 0, 77, 7, u"Ren\u00E9e"}, u"1");
    const CLfgGroupData* listing = m_lfg->FindListing(u"squad");
    ASSERT_TRUE(listing);
    const Guid leader = Id(77);
    EXPECT_EQ(std::memcmp(listing->GetSecondTag(), &leader, sizeof leader), 0);
    EXPECT_TRUE(listing->GetSecondText() == u"Ren\u00E9e");
    EXPECT_EQ(listing->GetLeaderProfession(), 7);
    Index({u"squad", 1, u"00000000-0000-0000-0000-000000000001;", {1, 2}}, u"1");
    const uint8_t zero[16] = {};
    EXPECT_EQ(std::memcmp(listing->GetSecondTag(), zero, sizeof zero), 0);
    EXPECT_EQ(listing->GetLeaderProfession(), 0);
}

TEST_F(LfgCliSearchTest, PagesOfFiftyInOrderKeepTheirSlotsAndASecondFilterPrunesAndSorts) {
    Search();
    // 60 listings: own party, 4 with a friend, 5 with a guild mate, the rest plain.
    s_hasParty = true;
    Index({s_partyName, 0, u"00000000-0000-0000-0000-000000000001;", {900}});
    for (unsigned i = 1; i < 60; ++i) {
        const uint32_t member = i < 5 ? 100 + i : i < 10 ? 200 + i : 1000 + i;
        Index({Name(i), 0, u"00000000-0000-0000-0000-000000000001;", {1000 + i, member}});
    }
    EXPECT_EQ(m_lfg->ListingCount(), 60u);
    const std::vector<std::string> page = Page(&AcceptAll);
    ASSERT_EQ(page.size(), 50u);
    EXPECT_EQ(page[0], Narrow(s_partyName));
    for (unsigned i = 1; i < 10; ++i) {
        const int n = std::stoi(page[i].substr(1));
        EXPECT_TRUE(i < 5 ? n < 5 : n >= 5 && n < 10) << "friends, then guild mates: " << i << " " << page[i];
    }

    // Past the page nothing, until position 0 again.
    LfgFilter record;
    CContext::InitFilter(&record, u"", LfgConstGetReasonByIndex(0));
    int position = 50;
    EXPECT_EQ(m_lfg->EnumerateListings(&position, &AcceptAll, record), nullptr);

    // A listing that moves to the squad reason after it was shown stays,
    // closed; the same filter again keeps it (no prune), a new one prunes it
    // with a listing whose two places are taken.
    const std::string shown = page[20];
    Index({Name(static_cast<unsigned>(std::stoi(shown.substr(1)))), 1, u"", {}});
    Index({u"full", 0, u"00000000-0000-0000-0000-000000000001;", {1100, 1101}, 2});
    EXPECT_EQ(Page(&AcceptAll), page);
    EXPECT_FALSE(m_lfg->FindListing(Name(static_cast<unsigned>(std::stoi(shown.substr(1)))).c_str())->IsOpen());
    const std::vector<std::string> pruned = Page(m_lfg->GetDefaultFilter());
    EXPECT_EQ(pruned.size(), 50u);
    EXPECT_EQ(std::find(pruned.begin(), pruned.end(), shown), pruned.end());
    EXPECT_FALSE(m_lfg->FindListing(u"full"));
    EXPECT_EQ(m_lfg->ListingCount(), 59u);

    // A listing that moves before the enumeration reached it goes at once.
    position = 0;
    ASSERT_TRUE(m_lfg->EnumerateListings(&position, m_lfg->GetDefaultFilter(), record));
    const std::u16string later = Name(static_cast<unsigned>(std::stoi(pruned[10].substr(1))));
    Index({later, 1, u"", {}});
    EXPECT_FALSE(m_lfg->FindListing(later.c_str()));
}

TEST_F(LfgCliSearchTest, TheDefaultFilterShowsTheOwnGroupAndHidesBlockedListings) {
    Search();
    s_hasParty = true;
    Index({s_partyName, 0, u"00000000-0000-0000-0000-000000000001;", {}});
    Index({u"fractals", 0, u"00000000-0000-0000-0000-000000000001;Fractal Run", {1, 2}});
    Index({u"blocked", 0, u"00000000-0000-0000-0000-000000000001;fractals", {1, 60}});
    Index({u"plain", 0, u"00000000-0000-0000-0000-000000000001;fractal", {}});
    // The own party shows without members or text; a blocked member hides a listing.
    EXPECT_EQ(Page(m_lfg->GetDefaultFilter()), (std::vector<std::string>{Narrow(s_partyName), "fractals", "plain"}));
    EXPECT_EQ(Page(m_lfg->GetDefaultFilter(), u"FRACTAL"), (std::vector<std::string>{"fractals", "plain"}));
    LfgFilter none;
    int position = 0;
    EXPECT_EQ(m_lfg->EnumerateListings(&position, m_lfg->GetDefaultFilter(), none), nullptr);
}

TEST_F(LfgCliSearchTest, TheTableStopsAtFiveThousandAndTheFirstResultWaitsHalfASecond) {
    Search();
    const int before = m_counter.changes;
    Index({Name(0), 0, u"00000000-0000-0000-0000-000000000001;", {1, 2}});
    m_lfg->Advance(0.3f);
    EXPECT_EQ(m_counter.changes, before);
    m_lfg->Advance(0.3f);
    EXPECT_EQ(m_counter.changes, before + 1);
    // With the page on screen a change is told at once.
    ASSERT_EQ(Page(&AcceptAll).size(), 1u);
    Index({Name(0), 0, u"00000000-0000-0000-0000-000000000001;again", {1, 2}});
    EXPECT_EQ(m_counter.changes, before + 2);

    for (unsigned i = 0; i < LFG_LISTINGS_MAX + 1; ++i)
        Index({Name(i), 0, u"00000000-0000-0000-0000-000000000001;", {1, 2}});
    EXPECT_EQ(m_lfg->ListingCount(), LFG_LISTINGS_MAX);
    EXPECT_FALSE(m_lfg->FindListing(Name(LFG_LISTINGS_MAX).c_str()));
    Index({Name(7), 0, u"00000000-0000-0000-0000-000000000001;changed", {1, 2}});
    EXPECT_EQ(Narrow(m_lfg->FindListing(Name(7).c_str())->GetDescription().Str()), "changed");
}

// A squad's listing is joined as a squad, also once its search has ended:
// without a group the first member is asked, with a squad by its name.
TEST_F(LfgCliSearchTest, ASquadsListingIsJoinedAsASquadAfterItsSearchEnded) {
    m_lfg->SetSearchReason(LfgConstGetReasonByIndex(1));
    m_lfg->OnQueryStarted(u"1");
    Index({u"squad", 1, u"00000000-0000-0000-0000-000000000001;", {3, 4}}, u"1");
    const CLfgGroupData* squad = m_lfg->FindListing(u"squad");
    ASSERT_TRUE(squad);
    m_lfg->ClearSearch();
    m_lfg->JoinListing(*squad);
    EXPECT_EQ(s_calls.back(), "with 7 " + GuidText(Id(3)));
    s_hasSquad = true;
    m_lfg->JoinListing(*squad);
    EXPECT_EQ(s_calls.back(), "join 7 squad");
}

TEST_F(LfgCliSearchTest, JoiningAsksThePortalByGroupAndRepeatsBackOff) {
    Search();
    Index({u"party", 0, u"00000000-0000-0000-0000-000000000001;", {1, 2}});
    const CLfgGroupData* party = m_lfg->FindListing(u"party");
    ASSERT_TRUE(party);
    m_lfg->JoinListing(*party);
    s_hasParty = true;
    m_lfg->JoinListing(*party);
    EXPECT_EQ(s_calls.back(), "with 4 " + GuidText(Id(2)));
    EXPECT_EQ(s_calls[s_calls.size() - 2], "with 4 " + GuidText(Id(1)));
    EXPECT_EQ(s_calls[s_calls.size() - 3], "join 4 party");

    // The two joins began a burst; four requests are free, then 5, 25,
    // 125 and from the eighth 300 seconds. More than back-off + 6 seconds
    // after the last request a new burst begins.
    struct Step {
        uint32_t afterMs, waitMs;
    } steps[] = {{1000, 0}, {1000, 0}, {1000, 5000}, {1000, 25000}, {31000, 125000}, {156001, 0},
                 {0, 0},    {0, 0},    {0, 0},      {0, 5000},     {0, 25000},     {0, 125000},
                 {0, 300000}, {1000, 299000}};
    for (const Step& step : steps) {
        s_now += step.afterMs;
        if (step.waitMs != 299000)
            m_lfg->NoteRequest();
        EXPECT_EQ(m_lfg->GetRequestWaitMs(), step.waitMs) << s_now.load();
    }
}

}  // namespace
