// Markers and the server markers 770-776 through the world dispatcher: the
// kind predicates over generated markers, the glide on a fixed step, the top
// marker and bang of an agent, floor, colour, text and flag changes, and
// removals of ids the client does not hold.

#include <gtest/gtest.h>

#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using MarkerClient::CMarker;
using MarkerClient::MarkerDef;
using MarkerClient::MarkerDesc;
using Lines = std::vector<std::string>;

const MarkerDef s_plain = {1, nullptr, u"plain.tex", 0, 0, false};
// Differs from s_plain in its first path and its last member. A marker with this definition on top
// brings flagged and bang lines besides the plain one.
const MarkerDef s_banged = {2, u"bang.tex", u"bang.tex", 0, 0, true};
// Knows ids 1 and 2 and answers null for the rest, which lets a test send a marker whose
// definition does not exist.
const MarkerDef* FindDef(uint32_t id) { return id == 1 ? &s_plain : id == 2 ? &s_banged : nullptr; }

// Writes one line per notification and names markers by content id, so tests give each marker its
// own content id to tell them apart.
class CMarkerRecorder : public MarkerClient::IMarkerNotify, public CTestLines {
public:
    void OnMarkerAdded(CMarker* m) override { Line("added", m); }
    void OnBangAdded(CMarker* m) override { Line("bang-added", m); }
    void OnFlaggedMarkerAdded(CMarker* m) override { Line("flagged-added", m); }
    void OnMarkerRemoved(CMarker* m) override { Line("removed", m); }
    void OnBangRemoved(CMarker* m) override { Line("bang-removed", m); }
    void OnFlaggedMarkerRemoved(CMarker* m) override { Line("flagged-removed", m); }
    // The callback passes the old floor, and the new one is read from the marker, which must hold
    // it already when observers are told.
    void OnMarkerFloorChanged(CMarker* m, uint32_t old) override {
        Line("floor " + std::to_string(old) + "->" + std::to_string(m->GetFloor()), m);
    }
    void OnMarkerFlagsChanged(CMarker* m, uint32_t old) override {
        Line("flags " + std::to_string(old) + "->" + std::to_string(m->GetFlags()), m);
    }
    void OnMarkerColorChanged(CMarker* m, uint32_t color) override {
        char text[32];
        // Eight hexadecimal digits after "color " make 14 characters, well within the buffer.
        std::snprintf(text, sizeof text, "color %08x", color);
        Line(text, m);
    }

private:
    void Line(const std::string& what, CMarker* m) {
        lines.push_back(what + " content " + std::to_string(m->GetContentId()));
    }
};

// Feeds markers as encoded server messages through the world dispatcher, so parsing, checking and
// notification are all covered by one call.
class MkrCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        // Markers arrive with a definition id, so the finder must be in place before a test feeds
        // its first message.
        MkrCliSetDefFinder(&FindDef);
        Context()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        // The recorder leaves before Reset, so clearing the markers of this test cannot write to
        // it, and the shared context keeps no pointer to a fixture that is about to go.
        Context()->RemoveNotify(&m_recorder);
        Context()->Reset();
        MkrCliSetDefFinder(nullptr);
        WorldContextTest::TearDown();
    }
    static MarkerClient::CContext* Context() { return MarkerClientContext(); }
    // Builds message 770. The fields must follow in exactly this order, as the reader has no names
    // to go by. The packed 0 before the colour is the floor, and the agent id comes near the end.
    static std::string AgentMarker(uint32_t content, uint32_t id, uint32_t def, uint8_t type, uint32_t agent,
                                   uint32_t color = 0xFFFFFFFF) {
        return MsgPeerWriter(770)
            .Packed(content).Packed(id).Packed(def).Byte(type).Byte(1).Packed(0).Packed(color).String(u"")
            .Dword(0).Dword(0).Dword(0).Dword(0).Dword(agent).Packed(0);
    }
    // Builds message 771 on floor 2. Coordinate type 1 is the default because the context accepts
    // it, while the test of bad input passes 2 and expects a drop.
    static std::string PositionMarker(uint32_t content, uint32_t id, uint32_t def, uint8_t type, float x,
                                      uint8_t coord = 1) {
        uint32_t bits = 0;
        // The message carries a float as its 32-bit pattern. Copying the bytes keeps that pattern,
        // where a plain conversion to an integer would round the value.
        std::memcpy(&bits, &x, 4);
        return MsgPeerWriter(771)
            .Packed(content).Packed(id).Packed(def).Byte(type).Byte(0).Packed(2).Packed(0xFFFFFFFF).String(u"Camp")
            .Dword(bits).Dword(0).Dword(0).Dword(0).Byte(coord).Dword(0).Packed(0).Packed(0);
    }
    // Builds message 776. The packed 9 arrives as the marker's extra content id, agent 0 addresses
    // a position marker, and a nonzero last byte asks for a jump instead of a glide.
    static std::string Move(uint32_t id, uint32_t agent, float x, uint8_t jump) {
        uint32_t bits = 0;
        std::memcpy(&bits, &x, 4);
        return MsgPeerWriter(776).Packed(id).Packed(agent).Packed(9).Dword(bits).Dword(0).Dword(0).Dword(0).Byte(jump);
    }
    CMarkerRecorder m_recorder;
};

// Every predicate against every marker type and client type it names.
TEST_F(MkrCliContextTest, KindPredicatesOverGeneratedMarkers) {
    for (uint32_t type = 0; type < MarkerClient::MARKER_TYPES; ++type) {
        // The upper bound is included, so the value just past the last client type is tried as
        // well, and no predicate for a client type may claim it by accident.
        for (uint32_t client = 0; client <= MarkerClient::MARKER_CLIENT_TYPES; ++client) {
            MarkerDesc desc;
            desc.markerType = type;
            // The two content ids differ so that a getter reading the wrong one fails: the task's
            // sub-region has to come from the secondary id, the others from the first.
            desc.contentId = 100;
            desc.secondaryContentId = 7;
            // The marker is built on its own and never added to the context, so the loops cause no
            // notifications.
            CMarker marker(Context(), desc);
            marker.SetClientMarkerType(client);
            SCOPED_TRACE("type " + std::to_string(type) + " client " + std::to_string(client));
            EXPECT_EQ(marker.IsQuestMarker(), type == 4);
            EXPECT_EQ(marker.GetQuestId(), type == 4 ? 100u : 0u);
            EXPECT_EQ(marker.IsEventMarker(), type == 8);
            EXPECT_EQ(marker.GetEventId(), type == 8 ? 100u : 0u);
            EXPECT_EQ(marker.IsTaskMarker(), type == 10);
            EXPECT_EQ(marker.GetTaskSubRegionId(), type == 10 ? 7u : 0u);
            EXPECT_EQ(marker.IsResShrineMarker(), type == 20);
            EXPECT_EQ(marker.GetType27ContentId(), type == 27 ? 100u : 0u);
            EXPECT_EQ(marker.GetType29ContentId(), type == 29 ? 100u : 0u);
            EXPECT_EQ(marker.IsSkillChallengeMarker(), client == 20);
            // No skill challenge is told by 0xFFFFFFFF, unlike the other getters here, which
            // return 0. Callers cannot use one test for all of them.
            EXPECT_EQ(marker.GetSkillChallengeId(), client == 20 ? 100u : 0xFFFFFFFFu);
            EXPECT_EQ(marker.IsTrainingPointMarker(), client >= 17 && client <= 19);
            EXPECT_FALSE(marker.IsAgentMarker());
        }
    }
    // The pairs cover both ends of several runs, such as 2 and 7 for marker type 12 or 12 and 15
    // for type 10. The second argument is 99 in the loop so that it would stand out if it were
    // returned.
    const std::pair<uint32_t, uint32_t> clientTypes[] = {{2, 12}, {7, 12}, {8, 0}, {11, 0}, {12, 10}, {15, 10},
                                                         {17, 28}, {24, 23}, {25, 23}, {26, 27}, {0, 28}};
    for (const auto& [client, type] : clientTypes)
        EXPECT_EQ(MarkerClient::MarkerTypeOfClientType(client, 99), type) << client;
    // Client type 27 has no marker type of its own and returns the one the caller passes.
    EXPECT_EQ(MarkerClient::MarkerTypeOfClientType(27, 4), 4u);
    MarkerDef filtered = s_plain;
    filtered.flags = 1u << 13;
    EXPECT_TRUE(MarkerClient::MarkerDefHasFilterBit(&filtered, 2));
    EXPECT_FALSE(MarkerClient::MarkerDefHasFilterBit(&filtered, 1));
}

TEST_F(MkrCliContextTest, AMarkerGlidesToItsTargetAndJumpsWhenTold) {
    // Both messages arrive before the first step, so the marker still stands at 0 while its target
    // is already 10.
    ASSERT_TRUE(Feed(PositionMarker(5, 1, 1, 28, 0.0f) + Move(1, 0, 10.0f, 0)));
    CMarker* marker = Context()->FindServerPositionMarker(1);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetExtraContentId(), 9u);
    // A step of no time must not move the marker, even with a target waiting.
    Context()->Advance(0);
    EXPECT_FLOAT_EQ(marker->GetPosition().x, 0.0f);
    // omega 2, x 0.2: e = 1 / 1.221333; the marker covers about 1.6 units.
    Context()->Advance(0.1f);
    // The divisor is the series for e to the power 0.2 up to the cube: 1 + 0.2 + 0.02 + 0.0013333.
    const float e = 1.0f / 1.2213333f;
    // The distance to the target is -10 and the speed starts at 0, which adds -2 for this step.
    // That gives 10 - 12 / 1.2213, or about 0.17, so the glide starts gently.
    EXPECT_NEAR(marker->GetPosition().x, 10.0f + (-10.0f - 2.0f) * e, 1e-4f);
    EXPECT_GT(marker->GetVelocity()[0], 0.0f);
    // A hundred more steps are ten seconds, enough for the marker to settle within a thousandth of
    // its target.
    for (int i = 0; i < 100; ++i)
        Context()->Advance(0.1f);
    EXPECT_NEAR(marker->GetPosition().x, 10.0f, 1e-3f);
    ASSERT_TRUE(Feed(Move(1, 0, -4.0f, 1)));
    // The jump takes effect when the message is read, without a step. The speed is cleared too, or
    // the next step would carry the marker on past the new place.
    EXPECT_FLOAT_EQ(marker->GetPosition().x, -4.0f);
    EXPECT_FLOAT_EQ(marker->GetVelocity()[0], 0.0f);
}

TEST_F(MkrCliContextTest, AnAgentShowsItsLowestTypeMarkerAndItsBang) {
    ASSERT_TRUE(Feed(AgentMarker(10, 1, 1, 10, 40)));
    ASSERT_TRUE(Feed(AgentMarker(4, 2, 2, 4, 40, 0x11223344)));
    EXPECT_EQ(Context()->GetAgentMarker(40)->GetContentId(), 4u);
    // The first marker has the default colour and brings no colour line. When type 4 takes over
    // from type 10, the old marker goes before the new one comes, and its flagged and bang lines
    // follow.
    EXPECT_EQ(Context()->GetAgentBang(40)->GetContentId(), 4u);
    // The colour of the new marker is told before it is added.
    EXPECT_EQ(m_recorder.Take(), (Lines{"added content 10", "color 11223344 content 4", "removed content 10",
                                        "added content 4", "flagged-added content 4", "bang-added content 4"}));
    uint32_t cursor = 0;
    EXPECT_EQ(Context()->NextMarker(&cursor)->GetContentId(), 4u);
    // The walk gives an agent once, so the marker of type 10 underneath is not returned.
    EXPECT_EQ(Context()->NextMarker(&cursor), nullptr);
    // Removing the top one shows the other; removing the last drops the agent.
    ASSERT_TRUE(Feed(MsgPeerWriter(772).Packed(40).Packed(2).Bytes() + MsgPeerWriter(772).Packed(40).Packed(1).Bytes()));
    // Content 10 has no bang, so the bang of content 4 is removed with nothing to replace it. The
    // last line is the second message taking the agent's only remaining marker.
    EXPECT_EQ(m_recorder.Take(), (Lines{"removed content 4", "flagged-removed content 4", "added content 10",
                                        "bang-removed content 4", "removed content 10"}));
    EXPECT_EQ(Context()->GetServerAgentCount(), 0u);
}

TEST_F(MkrCliContextTest, FloorColourTextAndFlagsChangeAndUnknownIdsChangeNothing) {
    ASSERT_TRUE(Feed(PositionMarker(8, 3, 1, 8, 1.0f)));
    CMarker* marker = Context()->FindServerMarker(3);
    m_recorder.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(773).Packed(3).Packed(2).Bytes() + MsgPeerWriter(773).Packed(3).Packed(4).Bytes() +
                     MsgPeerWriter(774).Packed(3).Packed(0xFFFFFFFF).Bytes() +
                     MsgPeerWriter(774).Packed(3).Packed(0xFF0000FF).Bytes() +
                     MsgPeerWriter(775).Packed(3).String(u"Fort").Bytes() +
                     MsgPeerWriter(775).Packed(3).String(u"").Bytes()));
    // Setting floor 2 on a marker already on floor 2 is still announced, so observers must accept
    // equal values. Colour 0xFFFFFFFF is what the marker was created with and gives no line.
    EXPECT_EQ(m_recorder.Take(), (Lines{"floor 2->2 content 8", "floor 2->4 content 8", "color ff0000ff content 8"}));
    EXPECT_EQ(std::u16string(marker->GetText()), u"Fort");
    marker->SetFlags(MarkerClient::MARKER_FLAG_SHOW_2);
    marker->SetFlags(MarkerClient::MARKER_FLAG_SHOW_2);
    marker->ClearFlags(MarkerClient::MARKER_FLAG_SHOW_3);
    // Flags are announced on a real change only: setting the same flag twice gives one line, and
    // clearing a flag that is not set gives none.
    EXPECT_EQ(m_recorder.Take(), (Lines{"flags 0->4 content 8"}));
    TArray<CMarker*> events;
    Context()->CollectEventMarkers(8, &events);
    EXPECT_EQ(events.Count(), 1u);
    // The compass's floor: agents' top markers, then position markers.
    ASSERT_TRUE(Feed(AgentMarker(20, 9, 1, 3, 40) + PositionMarker(21, 10, 1, 8, 2.0f)));
    m_recorder.Take();
    TArray<CMarker*> onFloor;
    Context()->CollectOnFloor(0, &onFloor);
    ASSERT_EQ(onFloor.Count(), 1u);
    EXPECT_EQ(onFloor[0]->GetContentId(), 20u);
    // Content 8 was moved to floor 4 above, while content 21 was created on floor 2 and is found
    // at index 1. The array is the one from the first call and the test does not empty it in
    // between.
    Context()->CollectOnFloor(2, &onFloor);
    ASSERT_EQ(onFloor.Count(), 2u);
    EXPECT_EQ(onFloor[1]->GetContentId(), 21u);
    // Ids the client does not hold: nothing changes; removals and moves are dropped.
    EXPECT_EQ(DropsDuring([&] {
                  // Four messages but three drops: the floor change for id 99 is ignored without
                  // being counted. Id 3 does exist, but as a position marker, so removing it
                  // through agent 41 fails.
                  ASSERT_TRUE(Feed(MsgPeerWriter(773).Packed(99).Packed(1).Bytes() +
                                   MsgPeerWriter(772).Packed(0).Packed(99).Bytes() +
                                   MsgPeerWriter(772).Packed(41).Packed(3).Bytes() + Move(99, 0, 1.0f, 1)));
              }),
              3u);
    EXPECT_TRUE(m_recorder.Take().empty());
    // Bad definitions, types and coordinate types are dropped.
    EXPECT_EQ(DropsDuring([&] {
                  // In order: a definition the finder does not know, type 30, coordinate type 2,
                  // an agent marker for agent 0, and two positions out of range. 3e38 is still a
                  // finite float, so a check for infinity alone would let it through. The move
                  // names marker 3, which exists, so its target is what gets it dropped.
                  ASSERT_TRUE(Feed(PositionMarker(1, 4, 77, 8, 0) + PositionMarker(1, 5, 1, 30, 0) +
                                   PositionMarker(1, 6, 1, 8, 0, 2) + AgentMarker(1, 7, 1, 8, 0) +
                                   PositionMarker(1, 8, 1, 8, 3e38f) + Move(3, 0, -3e38f, 0)));
              }),
              6u);
    // Ids 3 and 10 remain, so none of the refused messages added or removed a position marker.
    EXPECT_EQ(Context()->GetServerPositionCount(), 2u);
}

}  // namespace
