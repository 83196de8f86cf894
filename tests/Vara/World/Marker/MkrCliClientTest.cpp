// The client's agent markers beside the server's (top marker and bang),
// the squad marks, the default definitions of the client types and the
// filter tests.

#include <gtest/gtest.h>

#include <cmath>

#include "Vara/Char/Cli/CharCliAgentMarkers.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "Vara/World/Marker/MkrConst.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace {

using MarkerClient::CMarker;
using MarkerClient::MarkerDef;
using MarkerClient::MarkerPoint;
using ClientLines = std::vector<std::string>;

// Definitions by key: key 100 + k for the squad's, key itself otherwise.
MarkerDef s_clientDefs[130];
// Keys outside the 130 entries answer null before the table is read, and an entry with id 0 counts
// as absent. A test can so take one definition away by zeroing its id.
const MarkerDef* FindDefaultDef(uint32_t key) { return key < 130 && s_clientDefs[key].id ? &s_clientDefs[key] : nullptr; }
const MarkerDef* FindSquadDef(bool position, unsigned slot) { return &s_clientDefs[position ? 110 + slot : 100 + slot + 10]; }
// Its first path is set, where the entries of s_clientDefs have null there. Markers made with it
// therefore produce bang lines as well as marker lines, and those made from s_clientDefs produce
// marker lines alone.
const MarkerDef s_squadBang = {7, u"bang.tex", u"bang.tex", 0, 0, false};

// Turns each marker and bang callback into one text line, so a test can compare both the set of
// notifications and their order. Callbacks not overridden here leave no line.
class CClientMarkerRecorder : public MarkerClient::IMarkerNotify, public CTestLines {
public:
    void OnMarkerAdded(CMarker* m) override { Line("added", m); }
    void OnBangAdded(CMarker* m) override { Line("bang-added", m); }
    void OnMarkerRemoved(CMarker* m) override { Line("removed", m); }
    void OnBangRemoved(CMarker* m) override { Line("bang-removed", m); }

private:
    // The number after "type" is the client marker type, not the marker type that decides which
    // marker is on top. A server marker added by the fixture therefore reads "agent 40 type 28"
    // although its marker type is the task type.
    void Line(const char* what, CMarker* m) {
        lines.push_back(std::string(what) + " " + (m->IsAgentMarker() ? "agent " + std::to_string(m->GetAgentId())
                                                                       : std::string("position")) +
                        " type " + std::to_string(m->GetClientMarkerType()));
    }
};

// Runs the marker context against a definition table the tests may edit. The context is reached
// through a global accessor, so every test has to hand it back without markers, finders or
// recorder.
class MkrCliClientTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        // The ids start at 1000 so that key 0 also gets a nonzero id, as an id of 0 would make
        // FindDefaultDef report it as absent. Refilling the whole table for each test also undoes
        // the entries an earlier test zeroed.
        for (uint32_t key = 0; key < 130; ++key)
            s_clientDefs[key] = {key + 1000, nullptr, u"icon.tex", 0, 0, false};
        // Key 121 is 100 + 21, the override key of client type 21. With it absent, the lookup for
        // that type on a flagged map has to fall back to key 21.
        s_clientDefs[121].id = 0;  // no override of client type 21
        MarkerClient::SetDefaultDefFinder(&FindDefaultDef);
        MarkerClient::SetSquadDefFinder(&FindSquadDef);
        Markers()->AddNotify(&m_recorder);
    }
    // The recorder is a member of the fixture and dies with it, so it must leave the context's
    // list here. It leaves before Reset, so nothing the reset does can reach it.
    void TearDown() override {
        Markers()->RemoveNotify(&m_recorder);
        Markers()->Reset();
        MarkerClient::SetDefaultDefFinder(nullptr);
        MarkerClient::SetSquadDefFinder(nullptr);
        MapLayoutTest::TearDown();
    }
    static MarkerClient::CContext* Markers() { return MarkerClientContext(); }
    // Adds a marker straight to the context as if the server had sent it, without a message. The
    // description sets no client type, and the recorder shows such markers as client type 28.
    static CMarker* ServerAgentMarker(uint32_t agent, uint32_t markerId, uint32_t markerType, const MarkerDef* def) {
        MarkerClient::MarkerDesc desc;
        desc.agentId = agent;
        desc.def = def;
        desc.markerType = markerType;
        return Markers()->AddServerAgentMarker(markerId, desc, 0xFFFFFFFF);
    }
    CClientMarkerRecorder m_recorder;
};

// Follows agent 40 through three markers: the server's task marker, a client marker that ranks
// below it and one that ranks above it. The recorder lines show which marker is presented at each
// step, since a marker that is not on top is held silently.
TEST_F(MkrCliClientTest, TheClientMarkerIsOnTopOnlyWithALowerMarkerTypeAndItsBangComesFirst) {
    ServerAgentMarker(40, 1, MarkerClient::MARKER_TYPE_TASK, &s_squadBang);
    // Client type 2 has marker type 12: the server's task marker stays on top.
    CMarker* vendor = Markers()->AddClientAgentMarker(40, 2, false);
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->GetMarkerType(), 12u);
    EXPECT_EQ(vendor->GetMarkerDef(), &s_clientDefs[2]);
    // The vendor marker exists and can be found by its client type, but a lower marker type wins
    // and the task type is below 12.
    EXPECT_NE(Markers()->GetAgentMarker(40), vendor);
    // Both lines belong to the server marker. Adding the vendor marker left no line because it
    // never became the top one.
    EXPECT_EQ(m_recorder.Take(), (ClientLines{"added agent 40 type 28", "bang-added agent 40 type 28"}));
    // Without it, an explicit marker of marker type 4 goes on top; its bang wins.
    EXPECT_TRUE(Markers()->RemoveClientAgentMarker(40, 2));
    // Removing a marker that was not on top changes nothing on display, so observers hear nothing.
    EXPECT_TRUE(m_recorder.Take().empty());
    // This overload takes the definition, marker type and client type from the caller instead of
    // looking up a default. The last argument is what IsShownEverywhere returns.
    CMarker* quest = Markers()->AddClientAgentMarker(40, &s_squadBang, MarkerClient::MARKER_TYPE_QUEST, 27, true);
    EXPECT_EQ(Markers()->GetAgentMarker(40), quest);
    EXPECT_EQ(Markers()->GetAgentBang(40), quest);
    EXPECT_TRUE(quest->IsShownEverywhere());
    // The marker pair is announced before the bang pair, and within each pair the old one is
    // removed before the new one is added. An observer that keeps one marker per agent never holds
    // two.
    EXPECT_EQ(m_recorder.Take(), (ClientLines{"removed agent 40 type 28", "added agent 40 type 27",
                                        "bang-removed agent 40 type 28", "bang-added agent 40 type 27"}));
    // One marker of a client type per agent.
    m_log.Take();
    // The different marker type does not help: the client type alone is the key within an agent.
    // The refused call returns null and logs, and the first marker 27 stays.
    EXPECT_EQ(Markers()->AddClientAgentMarker(40, &s_squadBang, MarkerClient::MARKER_TYPE_EVENT, 27, false), nullptr);
    EXPECT_FALSE(m_log.Take().empty());
    EXPECT_TRUE(Markers()->HasClientAgentMarker(40, 27));
    EXPECT_FALSE(Markers()->HasClientAgentMarker(40, 2));

    // Each agent once, with its top marker; bangs from the list they belong to.
    Markers()->AddClientAgentMarker(41, 3, false);
    std::vector<CMarker*> walked;
    // The cursor starts at 0 and carries the position between calls until null ends the walk.
    uint32_t cursor = 0;
    while (CMarker* m = Markers()->NextMarker(&cursor))
        walked.push_back(m);
    // Three markers are held but two are returned, because the server marker of agent 40 is hidden
    // under the quest marker.
    EXPECT_EQ(walked, (std::vector<CMarker*>{quest, Markers()->GetAgentMarker(41)}));
    cursor = 0;
    EXPECT_EQ(Markers()->NextAgentBang(&cursor), quest);
    // Agent 41 has a marker but no bang, since definition 3 has no first path, so the bang walk
    // ends after agent 40.
    EXPECT_EQ(Markers()->NextAgentBang(&cursor), nullptr);
    m_recorder.Take();

    // The last client markers go: the server marker and its bang return.
    EXPECT_TRUE(Markers()->RemoveClientAgentMarker(40, 27));
    // A second removal of the same client type reports false and adds no line to the four expected
    // below.
    EXPECT_FALSE(Markers()->RemoveClientAgentMarker(40, 27));
    EXPECT_EQ(m_recorder.Take(), (ClientLines{"removed agent 40 type 27", "added agent 40 type 28",
                                        "bang-removed agent 40 type 27", "bang-added agent 40 type 28"}));
    Markers()->RemoveAllClientAgentMarkers(41);
    Markers()->RemoveAllClientAgentMarkers(40);
    // Agent 40 has no client markers left at this point, so clearing it is silent and its server
    // marker stays. Agent 41 loses its only marker, and with no bang there is a single line.
    EXPECT_EQ(m_recorder.Take(), (ClientLines{"removed agent 41 type 3"}));
    EXPECT_EQ(Markers()->GetClientAgentCount(), 0u);
}

// Squad marks are kept by slot but shown as ordinary client markers of type 27. The test checks
// that the slot table and the markers stay in step from both sides: when a slot is set and when a
// marker is removed by a general call.
TEST_F(MkrCliClientTest, SquadMarksMoveBetweenSlotsClearAtInfinityAndIgnoreSlotsPastEight) {
    Markers()->SquadSetAgentMark(1, 50);
    ASSERT_NE(Markers()->GetSquadAgentMark(1), nullptr);
    EXPECT_EQ(Markers()->GetSquadAgentMark(1)->GetMarkerDef(), FindSquadDef(false, 1));
    // Mark 3 on the agent that holds mark 1 moves it.
    Markers()->SquadSetAgentMark(3, 50);
    // An agent holds one squad mark at a time, so setting slot 3 empties slot 1.
    EXPECT_EQ(Markers()->GetSquadAgentMark(1), nullptr);
    ASSERT_NE(Markers()->GetSquadAgentMark(3), nullptr);
    EXPECT_EQ(Markers()->GetSquadAgentMark(3)->GetMarkerDef(), FindSquadDef(false, 3));
    // The first line is from slot 1, the other two from the move. The old marker has to go first
    // because an agent accepts a single marker of client type 27.
    EXPECT_EQ(m_recorder.Take(),
              (ClientLines{"added agent 50 type 27", "removed agent 50 type 27", "added agent 50 type 27"}));
    // Agent 0 clears the slot.
    Markers()->SquadSetAgentMark(3, 0);
    EXPECT_EQ(Markers()->GetSquadAgentMark(3), nullptr);
    EXPECT_EQ(m_recorder.Take(), (ClientLines{"removed agent 50 type 27"}));

    MarkerPoint at;
    at.x = 10, at.y = 20;
    Markers()->SquadSetPositionMark(2, at);
    ASSERT_NE(Markers()->GetSquadPositionMark(2), nullptr);
    EXPECT_EQ(Markers()->GetSquadPositionMark(2)->GetCoordType(), 1u);
    EXPECT_EQ(Markers()->GetSquadPositionMark(2)->GetPosition().y, 20.0f);
    MarkerPoint nowhere;
    // Infinity in the coordinates means that the slot has no position. Zero could not serve for
    // this, being an ordinary place on the map.
    nowhere.x = nowhere.y = nowhere.z = INFINITY;
    Markers()->SquadSetPositionMark(2, nowhere);
    EXPECT_EQ(Markers()->GetSquadPositionMark(2), nullptr);
    EXPECT_EQ(m_recorder.Take(), (ClientLines{"added position type 27", "removed position type 27"}));

    // Slot 8 or more is ignored with a log line.
    m_log.Take();
    // Slots run from 0 to 7, so 8 is the first one refused. Each of the two calls leaves one log
    // line and no marker, even though agent 50 and the position are valid.
    Markers()->SquadSetAgentMark(8, 50);
    Markers()->SquadSetPositionMark(9, at);
    EXPECT_EQ(m_log.Take().size(), 2u);
    EXPECT_TRUE(m_recorder.Take().empty());

    // All marks at once; a removed position marker leaves its slot.
    uint32_t agents[8] = {0, 60, 0, 0, 0, 0, 0, 61};
    MarkerPoint positions[8];
    // Every position is first set to the empty value, so that slot 4 alone gets a mark. In the
    // agent array the zeros do the same, leaving slots 1 and 7.
    for (MarkerPoint& p : positions)
        p = nowhere;
    positions[4] = at;
    Markers()->SquadSetAllMarks(agents, positions);
    EXPECT_NE(Markers()->GetSquadAgentMark(1), nullptr);
    EXPECT_NE(Markers()->GetSquadAgentMark(7), nullptr);
    ASSERT_NE(Markers()->GetSquadPositionMark(4), nullptr);
    // The marker is removed by the general call, not by clearing the slot. The slot must be
    // emptied along with it, or it would keep a pointer to a removed marker.
    Markers()->RemovePositionMarker(Markers()->GetSquadPositionMark(4));
    EXPECT_EQ(Markers()->GetSquadPositionMark(4), nullptr);
    // The same rule for agents: clearing agent 61's client markers also empties slot 7, which held
    // one of them.
    Markers()->RemoveAllClientAgentMarkers(61);
    EXPECT_EQ(Markers()->GetSquadAgentMark(7), nullptr);
}

// The squad context's side of the marks.
class CSquadMarks final : public MarkerClient::ISquadMarkSource {
public:
    // Keeps the observer so the test can send marks through it, and counts the calls to show that
    // registering twice subscribes once.
    void AddMarkNotify(MarkerClient::ISquadMarkNotify* n) override { notify = n, ++adds; }
    void RemoveMarkNotify(MarkerClient::ISquadMarkNotify* n) override {
        // The context must unsubscribe with the same observer it subscribed with.
        EXPECT_EQ(n, notify);
        notify = nullptr;
    }
    MarkerClient::ISquadMarkNotify* notify = nullptr;
    int adds = 0;
};

// Plays the squad side by hand: it calls the observer that the context registered and looks at the
// resulting slots and lines.
TEST_F(MkrCliClientTest, TheSquadsMarksArriveWhileTheContextIsRegisteredAndGoWithIt) {
    CSquadMarks squad;
    MarkerClient::SetSquadMarkSource(&squad);
    Markers()->Register();
    Markers()->Register();
    // The source is cleared while the context is still registered. Unregister later still reaches
    // this squad object, so the context has to keep the source it subscribed to.
    MarkerClient::SetSquadMarkSource(nullptr);
    ASSERT_NE(squad.notify, nullptr);
    EXPECT_EQ(squad.adds, 1);
    squad.notify->OnSquadAgentMark(1, 50);
    MarkerPoint at;
    at.x = 10;
    squad.notify->OnSquadPositionMark(2, at);
    EXPECT_EQ(m_recorder.Take(), (ClientLines{"added agent 50 type 27", "added position type 27"}));
    MarkerClient::SquadMarks all = {};
    for (MarkerPoint& p : all.positions)
        p.x = p.y = p.z = INFINITY;
    // The full set replaces what was there: agent 50 moves from slot 1 to slot 3, and position
    // slot 2 is cleared by its infinite entry.
    all.agentIds[3] = 50;
    squad.notify->OnSquadAllMarks(nullptr, all);
    EXPECT_EQ(Markers()->GetSquadAgentMark(1), nullptr);
    EXPECT_NE(Markers()->GetSquadAgentMark(3), nullptr);
    EXPECT_EQ(Markers()->GetSquadPositionMark(2), nullptr);
    // Agent marks are applied before position marks, which is why the position's removal comes
    // last.
    EXPECT_EQ(m_recorder.Take(), (ClientLines{"removed agent 50 type 27", "added agent 50 type 27",
                                              "removed position type 27"}));
    // Leaving the server leaves the squad and every marker, silently.
    Markers()->Unregister();
    EXPECT_FALSE(Markers()->IsRegistered());
    EXPECT_EQ(squad.notify, nullptr);
    EXPECT_EQ(Markers()->GetSquadAgentMark(3), nullptr);
    // Slot 3 still held a mark before Unregister and the recorder is still attached, yet no
    // removed line is written.
    EXPECT_TRUE(m_recorder.Take().empty());
}

TEST_F(MkrCliClientTest, TheControlledCharactersChangeOfWorldValueReannouncesEveryMarkerOnce) {
    Markers()->AddClientAgentMarker(40, &s_squadBang, MarkerClient::MARKER_TYPE_QUEST, 27, false);
    Markers()->AddClientAgentMarker(41, 3, false);
    MarkerPoint at;
    MarkerClient::MarkerDesc desc;
    desc.def = &s_clientDefs[9];
    desc.position = at;
    Markers()->AddPositionMarker(desc, 9);
    m_recorder.Take();
    Markers()->ReannounceMarkers();
    // Each agent is finished before the next, with both removals ahead of both additions, and
    // position markers come last. This differs from a change of the top marker, where the marker
    // pair is completed before the bang pair.
    EXPECT_EQ(m_recorder.Take(),
              (ClientLines{"removed agent 40 type 27", "bang-removed agent 40 type 27", "added agent 40 type 27",
                           "bang-added agent 40 type 27", "removed agent 41 type 3", "added agent 41 type 3",
                           "removed position type 9", "added position type 9"}));
}

// The character's waypoints as the marker side shows them.
class CWaypointMarkers final : public CharClient::IAgentMarkers {
public:
    bool HasMarker(uint32_t, uint32_t) const override { return false; }
    void AddMarker(uint32_t, uint32_t, bool) override {}
    void RemoveMarker(uint32_t, uint32_t) override {}
    void PreloadModel(uint32_t, bool) override {}
    void ReleaseModel(uint32_t) override {}
    // The count of markers on the map doubles as the returned id, so the id is never 0. The test
    // adds all four before any is removed, which keeps the ids distinct.
    uint32_t AddMapMarker(uint32_t, float, float, float, uint32_t) override { return ++shown, shown; }
    void RemoveMapMarker(uint32_t) override { --shown; }
    uint32_t shown = 0;
};

TEST_F(MkrCliClientTest, APortalObjectOfKindSixOrSevenTakesBackTheControlledPlayersWaypoints) {
    CWaypointMarkers waypoints;
    CharClient::CharCliSetAgentMarkers(&waypoints);
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters->PlayerCreate(21, u"Ann", Guid{}, 0);
    ASSERT_NE(player, nullptr);
    for (uint32_t type = 0; type < 4; ++type)
        player->SetWaypoint(10.0f * type, 1, type);
    // Without a controlled player nothing is asked.
    Markers()->OnPortalObjectOfKind(6);
    EXPECT_EQ(waypoints.shown, 4u);
    characters->SetControlledPlayer(player);
    // The order of the cases matters because the count carries over. Kinds 5 and 8 come first,
    // while all four waypoints are shown and a wrong removal would be visible. Kind 7 then takes
    // three of them, and kind 6 leaves the last one.
    for (const auto& [kind, shown] : {std::pair{5u, 4u}, {8u, 4u}, {7u, 1u}, {6u, 1u}}) {
        Markers()->OnPortalObjectOfKind(kind);
        EXPECT_EQ(waypoints.shown, shown) << kind;
    }
    // The player is released and removed while the waypoint object is still installed, so calls
    // made during removal still find it. The object is a local, so its pointer is cleared before
    // the test returns.
    characters->SetControlledPlayer(nullptr);
    characters->PlayerRemove(player);
    CharClient::CharCliSetAgentMarkers(nullptr);
}

TEST_F(MkrCliClientTest, DefaultDefinitionsPerClientTypeAndTheOverridesOfMapsWithFlag24) {
    CMlPackWriter writer;
    const uint32_t plain = writer.AddMap(30, 1, 5);
    const uint32_t flagged = writer.AddMap(31, 1, 5);
    // Bit 24 of the map's flags is the sole difference between the two maps.
    writer.Pack().SetU32(flagged + MissionMap::MAP_DEF_FLAGS, 1u << 24);
    (void)plain;
    Load(writer);
    const void* plainMap = ContentContext()->GetMapDef(30);
    const void* flaggedMap = ContentContext()->GetMapDef(31);
    ASSERT_TRUE(plainMap && flaggedMap);
    // A flagged map replaces the definition of some client types by key 100 + type: 20 gives 120
    // on the flagged map but 20 on the plain one. Types 19 and 24 keep their own key there. Type
    // 21 does too, because key 121 is absent. Types 17 and 18 use key 100, the first of them even
    // without a map.
    const struct {
        uint32_t clientType;
        const void* map;
        uint32_t key;
    } cases[] = {
        {0, nullptr, 0},      {16, nullptr, 16},   {17, nullptr, 100}, {18, flaggedMap, 100}, {19, flaggedMap, 19},
        {20, plainMap, 20},   {20, flaggedMap, 120}, {21, flaggedMap, 21}, {23, flaggedMap, 123},
        {24, flaggedMap, 24}, {26, nullptr, 26},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkerClient::GetDefaultMarkerDef(c.clientType, c.map), &s_clientDefs[c.key]) << c.clientType;
    // A client type whose definition the content lacks has none.
    s_clientDefs[5].id = 0;
    // The lookup answers null rather than another type's definition, and adding a marker of that
    // type then fails with a log line.
    EXPECT_EQ(MarkerClient::GetDefaultMarkerDef(5, nullptr), nullptr);
    m_log.Take();
    EXPECT_EQ(Markers()->AddClientAgentMarker(40, 5, false), nullptr);
    EXPECT_FALSE(m_log.Take().empty());
}

// One definition is changed step by step so that a single rule decides each group of checks.
TEST_F(MkrCliClientTest, FilterTestsByInstanceBitFilterBitAndFilterWord) {
    MarkerDef def = {1, nullptr, u"icon.tex", 0, 0, false};
    def.flags = 0x20;
    // Flag 0x20 filters the marker out when the fifth argument is 4 and the last is false. The
    // next two checks change one of these each, and the marker passes.
    EXPECT_TRUE(MarkerClient::MarkerIsFilteredOut(&def, 2, 0, 0, 4, false));
    EXPECT_FALSE(MarkerClient::MarkerIsFilteredOut(&def, 2, 0, 0, 4, true));
    EXPECT_FALSE(MarkerClient::MarkerIsFilteredOut(&def, 2, 0, 0, 5, false));
    def.flags = 1u << 13;  // filter type 2
    // The third argument is the filter type: bit 13 answers to type 2, and type 3 leaves the
    // marker shown.
    EXPECT_TRUE(MarkerClient::MarkerIsFilteredOut(&def, 2, 2, 0, 5, false));
    EXPECT_FALSE(MarkerClient::MarkerIsFilteredOut(&def, 2, 3, 0, 5, false));
    def.flags = 0;
    def.hasFilterWord = true;
    def.filterWord = 9;
    // With the flags cleared the filter word decides alone: 9 in the definition against 8 filters
    // the marker out, and 9 against 9 lets it pass.
    EXPECT_TRUE(MarkerClient::MarkerIsFilteredOut(&def, 2, 0, 8, 5, false));
    EXPECT_FALSE(MarkerClient::MarkerIsFilteredOut(&def, 2, 0, 9, 5, false));
    // The same mismatch of 9 and 8 is ignored when the second argument is 19.
    EXPECT_FALSE(MarkerClient::MarkerIsFilteredOut(&def, 19, 0, 8, 5, false));
    EXPECT_EQ(MarkerClient::MarkerFilterTypeCheck(7), 7u);
}

}  // namespace
