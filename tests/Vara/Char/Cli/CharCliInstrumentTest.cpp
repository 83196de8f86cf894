// Instrument play through a recorded band manager: what is ignored while
// nothing is equipped, an instrument the content lacks, the performance the
// server relays for other players, and the local player's notes and timing
// against the loopback game peer.

#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliInstrument.h"
#include "Vara/Char/Cli/CharCliMsgFeature.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// Every call as a line; a performance sends notes and both timings back.
class CRecordedBands final : public IBandManager {
public:
    void RegisterPlayer(uint32_t id) override { Add("register " + std::to_string(id)); }
    void Equip(uint32_t id, uint32_t instrument, bool controlling) override {
        Add("equip " + std::to_string(id) + " " + std::to_string(instrument) + " " + std::to_string(controlling));
    }
    void ReleaseBand(uint32_t id) override { Add("release " + std::to_string(id)); }
    void StopLocalPerformance() override { Add("stop local"); }
    void PlayNotes(uint32_t id, uint32_t instrument, const uint32_t (&values)[4], bool, IInstrumentSender* sender) override {
        Add("notes " + std::to_string(id) + " " + std::to_string(instrument) + " " + std::to_string(values[3]));
        const uint32_t sent[2] = {7, 300};
        sender->SendNotes(1, 2, 3, sent, 2);
        sender->SendTiming(1.5f, 4, 5);
        sender->SendTimingShort(2.0f, 6);
    }
    void SetPart(uint32_t id, uint32_t part) override { Add("part " + std::to_string(id) + " " + std::to_string(part)); }
    void RelayNote(uint32_t id, float value, uint8_t a, uint8_t b, bool hasB) override {
        Add("relay " + std::to_string(id) + " " + std::to_string(static_cast<int>(value)) + " " + std::to_string(a) +
            (hasB ? " " + std::to_string(b) : ""));
    }
    void Add(std::string line) { calls.push_back(std::move(line)); }
    std::vector<std::string> calls;
};

class CharCliInstruments : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharSetBandManager(&m_bands);
        CharCollectionSetContentCheck([](uint32_t, uint32_t id) { return id != 999; });
        JoinLocalPlayer(1, 40);
        ASSERT_TRUE(Feed(Player(2, u"Friend")));
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        CharCollectionSetContentCheck(nullptr);
        CharSetBandManager(nullptr);
    }
    CRecordedBands m_bands;
};

TEST_F(CharCliInstruments, CommandsNeedAnInstrumentAndOnlyOtherPlayersPerformancesAreRelayed) {
    CInstrumentMgr& instruments = Context()->PlayerFind(1)->GetInstrumentMgr();
    m_bands.calls.clear();
    instruments.SetInstrumentPart(3);
    instruments.UnequipInstrument();
    instruments.ReleaseBand();
    EXPECT_TRUE(m_bands.calls.empty());  // nothing equipped: ignored
    instruments.EquipInstrument(5);
    instruments.SetInstrumentPart(999);  // no such part
    instruments.SetInstrumentPart(3);
    instruments.EquipInstrument(999);    // the old band goes, the flag stays
    EXPECT_TRUE(instruments.IsInstrumentEquipped());
    instruments.UnequipInstrument();
    EXPECT_FALSE(instruments.IsInstrumentEquipped());
    ASSERT_TRUE(Feed(MsgPeerWriter(108).Packed(1).Dword(0x3F800000).Byte(1).Byte(2).Bytes() +
                     MsgPeerWriter(108).Packed(2).Dword(0x40000000).Byte(1).Byte(2).Bytes() +
                     MsgPeerWriter(109).Packed(2).Dword(0).Byte(4).Bytes()));
    EXPECT_EQ(m_bands.calls, (std::vector<std::string>{"equip 1 5 1", "part 1 3", "stop local", "release 1",
                                                       "stop local", "release 1", "relay 2 2 1 2", "relay 2 0 4"}));
}

// The server's band messages are how another player takes up, plays and puts
// down an instrument: only then does the band manager know a musician whose
// relayed notes it can play.
TEST_F(CharCliInstruments, TheServersBandMessagesEquipPlayAndPutDownAPlayersInstrument) {
    CharFeatureSetContentCheck([](uint32_t, uint32_t id) { return id != 999; });
    m_bands.calls.clear();
    const bool fed = Feed(MsgPeerWriter(102).Packed(5).Packed(2).Byte(60).Byte(1).Byte(90).Byte(0).Bytes() +  // not playing
                          MsgPeerWriter(103).Packed(2).Packed(999).Packed(0).Bytes() +  // no such instrument
                          MsgPeerWriter(103).Packed(2).Packed(5).Packed(0).Bytes() +
                          MsgPeerWriter(119).Packed(2).Packed(3).Bytes() +
                          MsgPeerWriter(108).Packed(2).Dword(0x3F800000).Byte(60).Byte(90).Bytes() +
                          MsgPeerWriter(101).Packed(2).Bytes() +
                          MsgPeerWriter(119).Packed(2).Packed(3).Bytes());  // put down: ignored
    CharFeatureSetContentCheck(nullptr);
    ASSERT_TRUE(fed);
    EXPECT_FALSE(Context()->PlayerFind(2)->GetInstrumentMgr().IsInstrumentEquipped());
    EXPECT_EQ(m_bands.calls,
              (std::vector<std::string>{"equip 2 5 0", "part 2 3", "relay 2 1 60 90", "release 2"}));
}

class CharCliInstrumentRequests : public CharCliRequestTest {};

TEST_F(CharCliInstrumentRequests, TheLocalPerformanceReachesTheServerAsNotesAndTiming) {
    CRecordedBands bands;
    CharSetBandManager(&bands);
    CharCollectionSetContentCheck([](uint32_t, uint32_t id) { return id != 999; });
    const std::vector<std::string> sent = Sent([] {
        CPlayer player(3, u"Ann", Guid{}, 0);
        CInstrumentMgr& instruments = player.GetInstrumentMgr();
        const uint32_t values[4] = {1, 2, 3, 4};
        instruments.PlayInstrumentNotes(5, values);  // not equipped: nothing
        instruments.EquipInstrument(5);
        instruments.PlayInstrumentNotes(999, values);
        instruments.PlayInstrumentNotes(5, values);
    });
    CharCollectionSetContentCheck(nullptr);
    CharSetBandManager(nullptr);
    EXPECT_EQ(bands.calls, (std::vector<std::string>{"register 3", "equip 3 5 0", "notes 3 5 4", "release 3"}));
    // 31: bytes 1 2 3, two values 7 and 300; 32 and 33: the time's float bits, then their bytes.
    EXPECT_EQ(sent, (std::vector<std::string>{"1f0001020302" "07ac02", "20000000c03f0405", "21000000004006"}));
}

}  // namespace
