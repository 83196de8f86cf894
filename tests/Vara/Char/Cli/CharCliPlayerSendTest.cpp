// A player's waypoint markers and its requests toward users, parcels and
// channels, read by the loopback game peer.

#include <set>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestMarkers.h"

namespace {

// The marker context as the set of map markers it shows.
class CMapMarkers final : public CTestAgentMarkers {
public:
    // A handle is the marker's position in handles plus one, so 0 is never handed out and can
    // stand for no marker. handles only grows, which keeps old handles valid and records every
    // marker in the order it was added.
    uint32_t AddMapMarker(uint32_t kind, float x, float, float z, uint32_t flags) override {
        const std::string marker = "kind " + std::to_string(kind) + " x " + std::to_string(static_cast<int>(x)) +
                                   " z " + std::to_string(static_cast<int>(z)) + " flags " + std::to_string(flags);
        shown.insert(marker);
        handles.push_back(marker);
        return static_cast<uint32_t>(handles.size());
    }
    // shown is keyed by the marker's text, so two markers alike in kind, place and flags would be
    // one entry. Handle 0 or an unknown one makes at() throw.
    void RemoveMapMarker(uint32_t handle) override { shown.erase(handles.at(handle - 1)); }
    std::set<std::string> shown;
    std::vector<std::string> handles;
};

class CharCliPlayerSends : public CharCliRequestTest {};

TEST_F(CharCliPlayerSends, WaypointMarkersFollowTheirTypesAndTypeZeroStays) {
    CMapMarkers markers;
    CharClient::CharCliSetAgentMarkers(&markers);
    const std::vector<std::string> sent = Sent([] {
        CharClient::CPlayer player(3, u"Ann", Guid{}, 0);
        player.SetWaypoint(10, 1, 0);
        player.SetWaypoint(20, 2, 1);
        player.SetWaypoint(30, 3, 2);
        player.SetWaypoint(21, 2, 1);  // the type's old marker goes first
        // Types 1 and 2 lose their markers here, while type 0 keeps handle 1, the first one given
        // out.
        player.ClearWaypointMarkers();
        EXPECT_EQ(player.GetWaypointMarker(0), 1u);
        EXPECT_EQ(player.GetWaypointMarker(1), 0u);
        // Type 0 goes only when cleared by name. This sends the fifth request, and without it
        // shown would not end empty.
        player.ClearWaypoint(0);
    });
    CharClient::CharCliSetAgentMarkers(nullptr);
    EXPECT_TRUE(markers.shown.empty());
    EXPECT_EQ(markers.handles, (std::vector<std::string>{"kind 8 x 10 z 0 flags 64", "kind 9 x 20 z 0 flags 64",
                                                          "kind 10 x 30 z 0 flags 64", "kind 9 x 21 z 0 flags 64"}));
    // 119 four times, then 118 for type 0.
    ASSERT_EQ(sent.size(), 5u);
    // 118 is 0x76, written low byte first as 7600, then the type byte 00.
    EXPECT_EQ(sent[4], "760000");
}

TEST_F(CharCliPlayerSends, UsersParcelsAndChannelsRefuseThemselvesNothingAndNoName) {
    const Guid own = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
    const Guid other = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    const unsigned failures = DataCheckGetFailures();
    const std::vector<std::string> sent = Sent([&] {
        CharClient::CPlayer player(3, u"Ann", own, 0);
        EXPECT_FALSE(player.SendToUser(2, own));
        EXPECT_TRUE(player.SendToUser(2, other));
        EXPECT_FALSE(player.SendToParcel(1, 0));
        EXPECT_TRUE(player.SendToParcel(1, 0x80));
        EXPECT_FALSE(player.SendToChannel(0, u"", u"", u"", u"", 0));
        EXPECT_TRUE(player.SendToChannel(5, u"Guild", nullptr, nullptr, nullptr, 7));
        // Without an owned character the marker is not active: nothing.
        EXPECT_FALSE(player.SendRequest115());
        EXPECT_TRUE(player.SendRequest116(4, CharMsgPos{1, 2, 3, 4}, 0.5f));
    });
    // Four calls above return false, yet only three count as failed data checks.
    EXPECT_EQ(DataCheckGetFailures(), failures + 3);
    ASSERT_EQ(sent.size(), 4u);
    // 39: byte, guid as stored; 40: byte, var 0x80 in two bytes.
    EXPECT_EQ(sent[0], "270002040302010605080709" "0a0b0c0d0e0f10");
    // 0x80 needs eight bits: the low seven are 0 and go out as 80 with the continuation bit, then
    // 01 carries the rest.
    EXPECT_EQ(sent[1], "2800018001");
    EXPECT_EQ(sent[2].substr(0, 6), "290005");
    EXPECT_EQ(sent[3].substr(0, 6), "740004");
}

}  // namespace
