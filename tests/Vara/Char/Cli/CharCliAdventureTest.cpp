// The controlled player's adventure through the message table: the
// leaderboard and its name, objectives that are told of the start and
// dropped with the previous adventure, results, and the four requests
// against the loopback game peer.

#include <string>
#include <utility>
#include <vector>

#include "Vara/Char/Cli/CharCliAdventure.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// Leaderboards 5 ("Race") and 6 (no name); objectives 1-9. What the
// manager asks of the objectives is kept as text.
class CAdventureTestWorld final : public IAdventureWorld {
public:
    // The fake registers itself for exactly its own lifetime. As a member of the fixture it is in
    // place before a test body runs and gone when the fixture is destroyed.
    CAdventureTestWorld() { CharSetAdventureWorld(this); }
    ~CAdventureTestWorld() { CharSetAdventureWorld(nullptr); }
    // The return value says whether the leaderboard exists, the name is separate: 6 exists without
    // a name, which a caller must not confuse with an unknown id.
    bool FindLeaderboard(uint32_t id, const char16_t** name) override {
        *name = id == 5 ? u"Race" : nullptr;
        return id == 5 || id == 6;
    }
    bool HasObjective(uint32_t id) override { return id >= 1 && id <= 9; }
    void OnAdventureStarted(uint32_t id) override { heard.push_back("start " + std::to_string(id)); }
    void ListenToObjective(uint32_t id, CAdventureMgr*, bool listen) override {
        heard.push_back((listen ? "listen " : "release ") + std::to_string(id));
    }
    // Hands out the lines and leaves the list empty, so that each check sees only what happened
    // since the one before.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

// Writes into the world's list instead of one of its own, so that the order between objective
// calls and listener calls can be checked too. The world pointer must be set before the recorder
// is registered.
class CAdventureRecorder final : public IAdventureMgrNotify {
public:
    void OnAdventureStarted() override { world->heard.push_back("started"); }
    void OnAdventureEnded(uint8_t value) override { world->heard.push_back("ended " + std::to_string(value)); }
    void OnAdventureValue(uint8_t value) override { world->heard.push_back("value " + std::to_string(value)); }
    CAdventureTestWorld* world = nullptr;
};

class CharCliAdventure : public CharCliLocalTest {
protected:
    // A message that names unknown content still feeds successfully; it only raises the drop
    // counter. That is why the success of the feed and the number of drops are checked separately.
    uint32_t Drops(const std::string& message) {
        return DropsDuring([&] { EXPECT_TRUE(Feed(message)); });
    }
    CAdventureTestWorld m_world;
};

// The order of the output matters: it shows how the list was rearranged after a removal.
std::string Objectives(const CAdventureMgr& adventure) {
    std::string out;
    for (unsigned i = 0; i < adventure.GetObjectiveCount(); ++i)
        out += std::to_string(adventure.GetObjectives()[i]) + " ";
    return out;
}

TEST_F(CharCliAdventure, TheAdventureRunsWithItsObjectivesAndANewLeaderboardDropsThem) {
    JoinLocalPlayer(1, 40);
    CAdventureMgr& adventure = Context()->PlayerFind(1)->GetAdventureMgr();
    CAdventureRecorder recorder;
    recorder.world = &m_world;
    adventure.RegisterNotify(&recorder);
    // The cases are steps of one run and depend on their order: the start can reach objectives 2,
    // 3 and 4 only because the messages before it added them.
    struct Case {
        std::string message;
        uint32_t drops;
        std::vector<std::string> heard;
    } cases[] = {
        {MsgPeerWriter(19).Packed(7), 1, {}},  // no such leaderboard
        {MsgPeerWriter(19).Packed(5), 0, {}},
        {MsgPeerWriter(21).Packed(2), 0, {"listen 2"}},
        {MsgPeerWriter(21).Packed(3), 0, {"listen 3"}},
        {MsgPeerWriter(21).Packed(4), 0, {"listen 4"}},
        {MsgPeerWriter(21).Packed(99), 1, {}},  // no such objective
        {MsgPeerWriter(17), 0, {"start 2", "start 3", "start 4", "started"}},
        {MsgPeerWriter(22).Byte(9), 0, {"value 9"}},
        {MsgPeerWriter(20), 0, {}},
        {MsgPeerWriter(18).Byte(3), 0, {"ended 3"}},
        {MsgPeerWriter(23).Packed(100).Packed(6), 0, {}},
        {MsgPeerWriter(23).Packed(101).Packed(8), 0, {}},
        {MsgPeerWriter(23).Packed(100).Packed(5), 0, {}},  // replaces
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drops(c.message), c.drops) << VaraCharHex(c.message);
        EXPECT_EQ(m_world.Take(), c.heard) << VaraCharHex(c.message);
        // Running is checked right after the start message, because message 18 later in the table
        // ends the adventure again.
        if (c.message == MsgPeerWriter(17).Bytes()) {
            EXPECT_TRUE(adventure.IsAdventureRunning());
        }
    }
    EXPECT_FALSE(adventure.IsAdventureRunning());
    EXPECT_EQ(std::u16string(adventure.GetAdventureName()), u"Race");
    EXPECT_EQ(adventure.GetLeaderboard(), 5u);
    // Result 100 was first stored as 6 and then replaced by 5.
    EXPECT_EQ(adventure.GetAdventureResult(100), 5u);
    EXPECT_EQ(adventure.GetAdventureResult(101), 0u);  // stored, but no such leaderboard
    // No result was sent for 102, which reads 0 just like 101, whose leaderboard 8 does not exist.
    EXPECT_EQ(adventure.GetAdventureResult(102), 0u);
    // A gone objective leaves; the last takes its place.
    adventure.OnObjectiveGone(2);
    EXPECT_EQ(m_world.Take(), std::vector<std::string>{"release 2"});
    // The list was 2, 3, 4. Removing the first moves 4 into its place, so nobody may rely on the
    // order in which objectives were added.
    EXPECT_EQ(Objectives(adventure), "4 3 ");
    // A new leaderboard: new name, not running, the objectives released.
    ASSERT_TRUE(Feed(MsgPeerWriter(17)));
    // Discards the lines of the restart, so that the next check holds only the releases.
    m_world.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(19).Packed(6)));
    // Objectives are released in list order, which after the removal above is 4 before 3.
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"release 4", "release 3"}));
    EXPECT_FALSE(adventure.IsAdventureRunning());
    // For a leaderboard without a name the manager gives an empty string and not null, so the name
    // can be used without a check.
    EXPECT_EQ(std::u16string(adventure.GetAdventureName()), u"");
    EXPECT_EQ(adventure.GetObjectiveCount(), 0u);
    // The recorder is local to this test while the player belongs to the context, so it is taken
    // off before it goes out of scope.
    adventure.UnregisterNotify(&recorder);
}

class CharCliAdventureRequests : public CharCliRequestTest {};

TEST_F(CharCliAdventureRequests, TheFourRequestsCarryOnlyTheirIds) {
    const std::vector<std::string> sent = Sent([] {
        // The player is built directly and never joins, which shows that the requests need no
        // state from an earlier message.
        CPlayer player(3, u"Ann", Guid{}, 0);
        CAdventureMgr& adventure = player.GetAdventureMgr();
        EXPECT_TRUE(adventure.RequestAdventure27());
        EXPECT_TRUE(adventure.RequestAdventure29());
        EXPECT_TRUE(adventure.RequestAdventure28());
        EXPECT_TRUE(adventure.RequestAdventure30());
    });
    // Each request is nothing but its 16-bit id, low byte first: 27 is 0x1B and is sent as "1b00".
    // The order is that of the calls: 27, 29, 28, 30.
    EXPECT_EQ(sent, (std::vector<std::string>{"1b00", "1d00", "1c00", "1e00"}));
}

}  // namespace
