// The custom-server search reader: an answer's XML to records 77-80, the
// flag layouts, bounded values and cut texts, and damaged records refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Protocols/TrnSrch/TrnSrch.h"
#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/World/Tournament/TournCliSearch.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"

namespace {

// The ids are text in GUID form, so one constant serves both for the XML and, parsed by Id, for
// the comparison with the record's bytes.
constexpr char SERVER_A[] = "A0000000-0000-0000-0000-000000000001";
constexpr char OWNER[] = "B0000000-0000-0000-0000-000000000002";

// One record as the reader posted it. The payload is an owned copy, so a test can damage it or
// unpack it long after the callback has returned.
struct Posted {
    uint32_t kind;
    std::vector<uint8_t> payload;
};

// The callback handed to TournSearchPack; user must point to a std::vector<Posted>. The fixed part
// (arg) and the trailing bytes are joined by PlEventMakePayload into one block, the form
// TournSearchUnpack takes, and copied out because the TArray ends with this call.
void Collect(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<std::vector<Posted>*>(user)->push_back(
        {kind, std::vector<uint8_t>(payload.Data(), payload.Data() + payload.Count())});
}

class TournSearchTest : public testing::Test {
protected:
    // Runs once, before the first Pack of the suite.
    static void SetUpTestSuite() { TrnSrchStartup(); }

    // Parses the XML and returns the records in posting order. The text is moved into m_text
    // because Parse is given a writable buffer, which has to outlive the parse. The nodes are used
    // only while the local parser lives; the records are copies, so a later Pack call leaves
    // earlier results intact.
    std::vector<Posted> Pack(std::string xml, uint32_t transaction = 7) {
        m_text = std::move(xml);
        XParser parser;
        const IXmlNode* body = parser.Parse(m_text.data());
        EXPECT_NE(body, nullptr);
        std::vector<Posted> out;
        TournSearchPack(body, transaction, &Collect, &out);
        return out;
    }
    // Turns a payload back into its record, or null when it is refused. The caller must cast by
    // kind: 77 and 80 are marks, 78 a server, 79 a list. The heap belongs to the fixture, so
    // several unpacked records can be held within one test.
    const void* Unpack(const Posted& posted) {
        return TournSearchUnpack(posted.kind, posted.payload.data(), static_cast<uint32_t>(posted.payload.size()),
                                 &m_heap);
    }
    // A null text becomes an empty string, so a comparison with u"" accepts both.
    static std::u16string Wide(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
    static Guid Id(const char* text) {
        Guid id = {};
        EXPECT_TRUE(GuidFromStr(text, &id));
        return id;
    }

    std::string m_text;
    MsgBlockHeap m_heap;
};

TEST_F(TournSearchTest, EachServerGivesItsRecordAndAListPerListPresentBetweenBeginAndEnd) {
    const std::string lists = "<Admins/><Banned/><Guilds/><Members/>";
    // The second server has no Id and still gets its record, while the Other element between the
    // servers gets none. The third has just two of the four lists.
    const std::vector<Posted> posted = Pack("<Reply><Tournaments><Tournament Id='" + std::string(SERVER_A) + "'>" +
                                            lists + "</Tournament><Other/><Tournament>" + lists +
                                            "</Tournament><Tournament><Banned/><Members/></Tournament>"
                                            "</Tournaments></Reply>");
    std::vector<uint32_t> kinds;
    for (const Posted& p : posted)
        kinds.push_back(p.kind);
    // Begin, then 1 + 4 records for the first server, 1 + 4 for the second and 1 + 2 for the
    // third, then end: 15 in all.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{77, 78, 79, 79, 79, 79, 78, 79, 79, 79, 79, 78, 79, 79, 80}));
    for (const Posted& p : posted) {
        // Reading every kind through the mark type relies on the transaction having the same place
        // in all four kinds of record.
        const auto* mark = static_cast<const TournSearchMark*>(Unpack(p));
        ASSERT_NE(mark, nullptr) << p.kind;
        EXPECT_EQ(TestValue(mark->transaction), 7u) << p.kind;  // every record names the search
    }
    // Record 0 is the begin mark, 1 to 5 the first server, 6 to 10 the second and 11 the third, so
    // 12 is the third server's first list, Banned.
    const auto* list = static_cast<const TournSearchList*>(Unpack(posted[12]));
    EXPECT_EQ(list->listType, TOURN_LIST_BANNED);
    // Without a body or without servers the search still begins and ends.
    std::vector<Posted> none;
    // Called directly because Pack expects a parsed body.
    TournSearchPack(nullptr, 9, &Collect, &none);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].kind, 77u);
    EXPECT_EQ(none[1].kind, 80u);
    EXPECT_EQ(Pack("<Reply/>").size(), 2u);
}

TEST_F(TournSearchTest, AServerWithoutConfigurationHasOnlyTheUnsetRespawnAndNoGlory) {
    const std::vector<Posted> posted =
        Pack("<R><Tournaments><Tournament Id='" + std::string(SERVER_A) + "' Name='Quiet' State='Inactive'/>"
             "</Tournaments></R>");
    // Begin, server and end: with no list elements there are no 79 records.
    ASSERT_EQ(posted.size(), 3u);
    const auto* s = static_cast<const TournSearchServer*>(Unpack(posted[1]));
    ASSERT_NE(s, nullptr);
    const Guid server = Id(SERVER_A);
    EXPECT_EQ(std::memcmp(&s->serverId, &server, sizeof(Guid)), 0);
    EXPECT_EQ(Wide(s->name), u"Quiet");
    EXPECT_EQ(s->state, TOURN_STATE_INACTIVE);
    // The flag is inverted against the XML: it is set because there is no GloryEnabled element.
    EXPECT_EQ(TestValue(s->flags), TOURN_MATCH_NO_GLORY);
    EXPECT_EQ(s->respawnType, TOURN_RESPAWN_UNSET);
    EXPECT_EQ(TestValue(s->chargeTimeRemaining), 0u);
    EXPECT_EQ(s->mapCount, 0u);
    // One sum checks eight fields for zero at once; a failure does not tell which of them was set.
    EXPECT_EQ(s->currentMapId + s->currentPlayers + s->minPlayers + s->reservedSlots + s->respawnTime + s->scoreLimit +
                  s->teamSize + s->timeLimit,
              0u);
    EXPECT_EQ(Wide(s->description), u"");
}

TEST_F(TournSearchTest, TheConfigurationsValuesAreReadBoundedAndItsFlagsRearranged) {
    // One character past the 64 that a name keeps.
    const std::string longName(65, 'n');
    std::string members;
    // 51 entries are one past the 50 that a list keeps. The ids end in 10 to 60, two digits each,
    // so the GUID text keeps its length; the times run from 100 to 150.
    for (int i = 0; i < 51; ++i)
        members += "<Player Id='C0000000-0000-0000-0000-0000000000" + std::to_string(10 + i) + "' Time='" +
                   std::to_string(100 + i) + "'/>";
    // Several values are chosen to cross a bound: 300 players do not fit a byte, a score limit of
    // 70000 does not fit 16 bits, the charge time is negative and the name is too long.
    const std::vector<Posted> posted = Pack(
        "<R><Tournaments><Tournament Id='" + std::string(SERVER_A) + "' Name='" + longName +
        "' State='Closed'><Config CurrMapId='900' CurrPlayers='300' MinPlayers='4' ReservedSlots='2' "
        "RespawnTime='20' ScoreLimit='70000' TeamSize='5' TimeLimit='15' RespawnType='7' Desc='Arena night' "
        "OwnerId='" + std::string(OWNER) + "' ChargeTimeRemaining='-5' Password='1' ReadyButton='1' "
        "Spectators='0' TournCommands='2' ForceRespawn='1' Autobalance='1'><Maps><Map>11</Map><Map>12</Map></Maps>"
        "<GloryEnabled/></Config><Members>" + members + "</Members></Tournament></Tournaments></R>");
    // Begin, server, the Members list and end. The maps travel inside the server record and get
    // none of their own.
    ASSERT_EQ(posted.size(), 4u);
    const auto* s = static_cast<const TournSearchServer*>(Unpack(posted[1]));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Wide(s->name), std::u16string(64, u'n'));  // cut to 64
    EXPECT_EQ(Wide(s->description), u"Arena night");
    const Guid owner = Id(OWNER);
    EXPECT_EQ(std::memcmp(&s->ownerId, &owner, sizeof(Guid)), 0);
    EXPECT_EQ(s->state, TOURN_STATE_OTHER);
    EXPECT_EQ(TestValue(s->chargeTimeRemaining), 0u);  // -5 is none left
    EXPECT_EQ(TestValue(s->currentMapId), 900u);
    EXPECT_EQ(s->currentPlayers, 255u);  // held to its byte
    EXPECT_EQ(TestValue(s->scoreLimit), 65535u);
    EXPECT_EQ(s->minPlayers, 4u);
    EXPECT_EQ(s->reservedSlots, 2u);
    EXPECT_EQ(TestValue(s->respawnTime), 20u);
    EXPECT_EQ(s->teamSize, 5u);
    EXPECT_EQ(s->timeLimit, 15u);
    EXPECT_EQ(s->respawnType, TOURN_RESPAWN_UNSET);  // 7 is no respawn type
    ASSERT_EQ(s->mapCount, 2u);
    EXPECT_EQ(s->maps[1].mapId, 12u);
    // Password, ready button, commands, forced respawn and auto-balance in the
    // match layout; glory is enabled.
    EXPECT_EQ(TestValue(s->flags), TOURN_MATCH_PASSWORD | TOURN_MATCH_READY_BUTTON | TOURN_MATCH_TOURN_COMMANDS |
                            TOURN_MATCH_FORCE_RESPAWN | TOURN_MATCH_AUTOBALANCE);
    const auto* list = static_cast<const TournSearchList*>(Unpack(posted[2]));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listType, TOURN_LIST_MEMBERS);
    ASSERT_EQ(list->entryCount, 50u);  // the first 50
    // Entry 49 was written with time 100 + 49; the entry with time 150 is the one cut off.
    EXPECT_EQ(list->entries[49].time, 149u);
    // The first id ends in the text "10", which is read as hexadecimal, so the last byte is 0x10
    // and not 10.
    EXPECT_EQ(list->entries[0].id.data4[7], 0x10);
}

TEST_F(TournSearchTest, TheTwoFlagLayoutsMapTheNineSettingsBothWays) {
    const struct {
        uint32_t search, match;
    } cases[] = {
        {TRNSRCH_FLAG_AUTOBALANCE, 0x1},    {TRNSRCH_FLAG_LOCK_GEAR, 0x2},     {TRNSRCH_FLAG_LOCK_SKILLS, 0x4},
        {TRNSRCH_FLAG_DISABLE_STATS, 0x8},  {TRNSRCH_FLAG_PASSWORD, 0x80},     {TRNSRCH_FLAG_READY_BUTTON, 0x10},
        {TRNSRCH_FLAG_SPECTATORS, 0x20},    {TRNSRCH_FLAG_TOURN_COMMANDS, 0x200}, {TRNSRCH_FLAG_FORCE_RESPAWN, 0x400},
    };
    // Each setting is converted alone, so two swapped bits cannot hide behind each other as they
    // could in a combined mask. The match side is written in plain numbers, which pins that
    // layout.
    for (const auto& c : cases) {
        EXPECT_EQ(TournSearchFlagsToMatch(c.search), c.match) << c.search;
        EXPECT_EQ(TournMatchFlagsToSearch(c.match), c.search) << c.match;
    }
    // No glory (0x100) and 0x40 have no search flag; unknown search bits no match flag.
    EXPECT_EQ(TournMatchFlagsToSearch(0x140), 0u);
    // 0xFE00 sets bits 9 to 15.
    EXPECT_EQ(TournSearchFlagsToMatch(0xFE00), 0u);
}

TEST_F(TournSearchTest, DamagedRecordsAreRefusedWithALogLine) {
    // The smallest answer that posts each of the four kinds once, so the loop below damages every
    // kind.
    const std::vector<Posted> posted = Pack("<R><Tournaments><Tournament Name='x'><Admins><Player/></Admins>"
                                            "</Tournament></Tournaments></R>");
    ASSERT_EQ(posted.size(), 4u);
    // Starts after packing, so it holds only what the refusals write.
    CLogCapture log;
    for (size_t i = 0; i < posted.size(); ++i) {
        Posted cut = posted[i];
        // The length in the header stays as it was while the payload is one byte short.
        cut.payload.pop_back();  // lengths no longer match
        EXPECT_EQ(Unpack(cut), nullptr) << i;
        Posted shorter = posted[i];
        // The header says the record is one byte shorter: it no longer unpacks whole.
        if (shorter.payload.size() > 9) {
            shorter.payload.pop_back();
            uint32_t recordBytes;
            // The record length is in bytes 4 to 7. More than 9 bytes before the cut leave at
            // least 9, so the field is there to edit. Payload and header now agree, and the
            // refusal has to come from reading the record itself.
            std::memcpy(&recordBytes, shorter.payload.data() + 4, 4);
            --recordBytes;
            std::memcpy(shorter.payload.data() + 4, &recordBytes, 4);
            EXPECT_EQ(Unpack(shorter), nullptr) << i;
        }
    }
    Posted other = posted[0];
    // One past the last kind, with a payload that is valid for 77, so the kind alone causes the
    // refusal.
    other.kind = 81;
    EXPECT_EQ(Unpack(other), nullptr);
    EXPECT_EQ(TournSearchUnpack(77, nullptr, 0, &m_heap), nullptr);
    EXPECT_GE(log.Take().size(), 4u);
}

}  // namespace
