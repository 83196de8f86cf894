/*
 * Feeds service XML to the portal event packers and checks the records by unpacking them again.
 * Most packers walk the parsed tree and hand each packed record to a sink; the Collector's sink
 * turns it into a posted payload, which its Unpack later reads back. The login and chat packers
 * return their bytes instead, so those tests build the payload themselves. Kinds are compared in
 * order, since a receiver gets the records in the order the packer delivers them.
 */
#include "Vara/Portal/PlEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/Msg/MsgPack.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"
#include "Vara/Portal/Portal.h"

namespace {

struct Packed {
    uint32_t kind;
    std::vector<uint8_t> payload;  // as posted: header, first argument, record
};

// Collects what the packers deliver, as the glue posts it.
class Collector {
public:
    // A static function, because the packers take a plain callback and pass the Collector back
    // through user.
    static void Sink(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                     uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        // The bytes are copied before the sink returns, since a packer uses one message buffer for
        // all its records.
        static_cast<Collector*>(user)->records.push_back(
            {kind, std::vector<uint8_t>(payload.Data(), payload.Data() + payload.Count())});
    }
    std::vector<uint32_t> Kinds() const {
        std::vector<uint32_t> kinds;
        for (const Packed& p : records)
            kinds.push_back(p.kind);
        return kinds;
    }
    // The pointers lead into records and go stale when it is cleared or grows.
    std::vector<const Packed*> OfKind(uint32_t kind) const {
        std::vector<const Packed*> out;
        for (const Packed& p : records) {
            if (p.kind == kind)
                out.push_back(&p);
        }
        return out;
    }
    // Unpacks one collected record into the buffer.
    PlEventUnpacked Unpack(const Packed& packed) {
        PlEventUnpacked out;
        EXPECT_TRUE(PlEventUnpack(packed.kind, packed.payload.data(), static_cast<uint32_t>(packed.payload.size()),
                                  &m_buffer, &out));
        return out;
    }
    std::vector<Packed> records;

private:
    MsgBlockHeap m_buffer;
};

class PortalPackTest : public testing::Test {
protected:
    void SetUp() override { PortalModelStartup(); }
    const IXmlNode* Parse(const std::string& xml) {
        // The parser is given the string's own characters, so the text is kept in a member that
        // outlives the call. The next Parse replaces both text and tree; a node must be used
        // before then.
        m_text = xml;
        const IXmlNode* root = m_parser.ClearAndParse(m_text.data());
        EXPECT_TRUE(root) << m_parser.ErrorText();
        return root;
    }
    static std::string Id(unsigned n) {
        char text[40];
        std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n, n);
        return text;
    }
    // A std::u16string cannot be built from null, so a missing text is given a visible form that
    // fails the comparison cleanly.
    static std::u16string Wide(const char16_t* text) { return text ? text : u"(null)"; }

    CLogCapture m_log;
    std::string m_text;
    XParser m_parser{1 << 20, 1 << 20};
    TArray<uint8_t> m_msgBuffer;
    CTempHeap m_heap{1 << 16};
    Collector m_out;
};

TEST_F(PortalPackTest, UserRecordsComeInfoChannelsContactsGroupsEnd) {
    std::string xml = "<Reply><UserId>" + Id(1) + "</UserId><UserName>Kestrel</UserName><Status>away</Status>"
                      "<NewBeginning/><AppData><x_M>7</x_M></AppData><Channels>";
    for (unsigned i = 0; i < 300; ++i)
        xml += "<Channel><Name>c" + std::to_string(i) + "</Name><Type>vl2:Party.Ui?</Type><Role>member</Role></Channel>";
    // An unknown type is passed over; an unknown role is dropped with a log line.
    xml += "<Channel><Name>x</Name><Type>vl2:Nope</Type><Role>member</Role></Channel>"
           "<Channel><Name>y</Name><Type>vl2:Party.Ui?</Type><Role>emperor</Role></Channel></Channels>"
           "<Contacts><User><UserId>" + Id(2) + "</UserId><UserName>Rook</UserName><Relation><Follow/></Relation>"
           "</User></Contacts><Groups><Group><Name>$" + Id(3) + ";Night Watch</Name><Type>vl2:Guild</Type>"
           "<Role>officer</Role></Group></Groups></Reply>";
    const unsigned failures = DataCheckGetFailures();
    PlEventPackUser(Parse(xml), &m_msgBuffer, 5, 9, &Collector::Sink, &m_out);
    // Only the unknown role counts as a failed check; the unknown type adds none. The count is
    // compared with the one taken before the call, because earlier checks may have added to it.
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);

    std::vector<uint32_t> expected = {PL_EVENT_USER_INFO};
    // Exactly the 300 good channels appear; neither of the two bad ones leaves a record.
    expected.insert(expected.end(), 300, PL_EVENT_USER_CHANNEL);
    expected.insert(expected.end(), {PL_EVENT_USER_CONTACT, PL_EVENT_USER_GROUP, PL_EVENT_USER_END});
    EXPECT_EQ(m_out.Kinds(), expected);

    const PlEventUnpacked info = m_out.Unpack(m_out.records[0]);
    const auto* user = static_cast<const PlEvUserInfo*>(info.record);
    // The packer's first number, 5, travels in front of the record as its argument, while the
    // second, 9, comes back inside the end record.
    EXPECT_EQ(info.value, 5u);
    EXPECT_EQ(Wide(user->userName), u"Kestrel");
    EXPECT_EQ(user->status, 2);  // the service's away
    // A part counts as complete when its section came in the reply, which tells a full list from
    // one that was not sent.
    EXPECT_EQ(TestValue(user->completeParts), PL_USER_PART_APPDATA | PL_USER_PART_CHANNELS | PL_USER_PART_CONTACTS |
                                       PL_USER_PART_GROUPS | PL_USER_PART_STATUS);
    EXPECT_GT(TestValue(user->appDataBytes), 0);

    // Record 0 is the user info, so channel i is record i + 1 and record 300 holds c299. The
    // contact follows at 301 and the group at 302.
    const auto* channel = static_cast<const PlEvUserChannel*>(m_out.Unpack(m_out.records[300]).record);
    EXPECT_EQ(Wide(channel->channelName), u"c299");
    EXPECT_EQ(channel->channelType, 4);
    EXPECT_EQ(channel->role, 4);

    const auto* group = static_cast<const PlEvUserGroup*>(m_out.Unpack(m_out.records[302]).record);
    // The service sends "$id;name" in one element; the packer splits it into the group's id and
    // its bare name.
    EXPECT_EQ(Wide(group->groupName), u"Night Watch");
    EXPECT_EQ(Wide(group->role), u"officer");
    EXPECT_EQ(TestValue(group->groupId.data1), 3u);
    const PlEventUnpacked end = m_out.Unpack(m_out.records.back());
    EXPECT_EQ(TestValue(static_cast<const PlEvUserEnd*>(end.record)->value), 9u);
}

TEST_F(PortalPackTest, ChannelOfAThousandMembersPacksAndOneMoreDoesNot) {
    // Builds a channel event with the given number of members. Member i has the join time i, which
    // lets the tests see where the list was split.
    auto channelXml = [&](unsigned members, const char* type) {
        std::string xml = std::string("<Event><Channel>vl2cn:party</Channel><Type>") + type +
                          "</Type><AppData><_W>V2,a,1,2,3,b,A,B,FF,c</_W><LNG></LNG><Id scope='grp'>" + Id(7) +
                          "</Id><Note scope='vl2cn.ui'>hi</Note><Note scope='other'>no</Note></AppData><Members>";
        for (unsigned i = 0; i < members; ++i) {
            // Names of the longest kind: the unpacked channel is well over 64 KiB.
            xml += "<User><UserId>" + Id(100 + i) + "</UserId><UserName>" + std::string(58, 'm') +
                   std::to_string(i) + "</UserName><Role>member</Role><JoinTime>" + std::to_string(i) + "</JoinTime>";
            // Only the first member has app data, so exactly one member app data record is
            // expected.
            if (i == 0)
                xml += "<AppData><Ready scope='vl2cn'>1</Ready></AppData>";
            xml += "</User>";
        }
        return xml + "</Members></Event>";
    };
    PlEventPackChannel(Parse(channelXml(1000, "vl2:Party.Ui?")), &m_msgBuffer, &m_heap, 77, &Collector::Sink,
                       &m_out);
    // Four channel records of 250 members: one record would pass 65535 packed bytes.
    EXPECT_EQ(m_out.Kinds(), (std::vector<uint32_t>{PL_EVENT_CHANNEL, PL_EVENT_CHANNEL, PL_EVENT_CHANNEL,
                                                   PL_EVENT_CHANNEL, PL_EVENT_CHANNEL_APPDATA,
                                                   PL_EVENT_CHANNEL_MEMBER_APPDATA, PL_EVENT_CHANNEL_VALUE}));
    const PlEventUnpacked last = m_out.Unpack(m_out.records[3]);
    const auto* lastPart = static_cast<const PlEvChannel*>(last.record);
    ASSERT_EQ(TestValue(lastPart->memberCount), 250);
    // The fourth record starts at member 3 * 250 = 750, so its last entry, 249, is member 999.
    EXPECT_EQ(TestValue(lastPart->members[249].joinTime), 999u);
    EXPECT_EQ(Wide(lastPart->members[249].userName), std::u16string(58, u'm') + u"999");
    // This later part claims no complete sections; the channel's own fields are read from the
    // first record below.
    EXPECT_EQ(lastPart->completeParts, 0);
    const PlEventUnpacked unpacked = m_out.Unpack(m_out.records[0]);
    // Channel records carry the channel's name as their argument, outside the record itself.
    EXPECT_EQ(std::u16string(unpacked.channelName), u"vl2cn:party");
    const auto* channel = static_cast<const PlEvChannel*>(unpacked.record);
    ASSERT_EQ(TestValue(channel->memberCount), 250);
    EXPECT_EQ(TestValue(channel->groupId.data1), 7u);
    EXPECT_EQ(TestValue(channel->language), 0xFFFFFFFFu);  // empty LNG
    // An empty LNG still sets its flag, so the flag says that the entry was present and the
    // all-ones value that it named no language.
    EXPECT_EQ(channel->lfgFlags, PL_LFG_W_LIST | PL_LFG_LNG);
    // "V2" and eight tokens: two entries with third values; the trailing token is dropped.
    ASSERT_EQ(channel->wCount, 2);
    // The tokens after "V2" go in fours: a,1,2,3 and b,A,B,FF. Values are read as hex, so A is 10
    // and FF is 255.
    EXPECT_EQ(Wide(channel->w[1].name), u"b");
    EXPECT_EQ(TestValue(channel->w[1].value1), 0xAu);
    EXPECT_EQ(channel->w[1].value3, 0xFF);
    const auto* entry = static_cast<const PlAppDataEntry*>(m_out.Unpack(m_out.records[4]).record);
    // Only this entry gets a record of its own. _W, LNG and Id became fields of the channel
    // record, and the note in scope 'other' is passed over. The sub-scope is what follows
    // "vl2cn.".
    EXPECT_STREQ(entry->key, "Note");
    EXPECT_STREQ(entry->subScope, "ui");

    // The Collector keeps adding to its list, so it is emptied to let the checks see the next
    // packing alone.
    m_out.records.clear();
    PlEventPackChannel(Parse(channelXml(1001, "vl2:Party.Ui?")), &m_msgBuffer, &m_heap, 77, &Collector::Sink,
                       &m_out);
    // One member too many drops the whole channel instead of cutting the list short, yet the value
    // record still goes out.
    EXPECT_TRUE(m_out.OfKind(PL_EVENT_CHANNEL).empty());
    EXPECT_EQ(m_out.OfKind(PL_EVENT_CHANNEL_VALUE).size(), 1u);

    m_out.records.clear();
    PlEventPackChannel(Parse(channelXml(3, "vl2:Unknown")), &m_msgBuffer, &m_heap, 77, &Collector::Sink, &m_out);
    // An unknown channel type stops the packing before any record, the value record included.
    EXPECT_TRUE(m_out.records.empty());
}

TEST_F(PortalPackTest, WListWithoutV2HasNoThirdValue) {
    PlEventPackChannel(Parse("<Event><Channel>c</Channel><Type>vl2:Squad?</Type><AppData>"
                             "<_W>n,10,20,m,1</_W></AppData></Event>"),
                       &m_msgBuffer, &m_heap, 0, &Collector::Sink, &m_out);
    const auto* channel = static_cast<const PlEvChannel*>(m_out.Unpack(m_out.records[0]).record);
    // Without "V2" the tokens go in threes: n,10,20 makes one entry, and m,1 is incomplete and
    // dropped. Values are hex here too.
    ASSERT_EQ(channel->wCount, 1);
    EXPECT_EQ(channel->w[0].value2, 0x20u);
    EXPECT_EQ(channel->w[0].value3, 0);
}

TEST_F(PortalPackTest, MembersWithUnknownRolesAreDroppedNotTheChannel) {
    const unsigned failures = DataCheckGetFailures();
    PlEventPackChannel(Parse("<Event><Channel>c</Channel><Type>vl2:Squad?</Type><Members>"
                             "<User><UserName>a</UserName><Role>member</Role></User>"
                             "<User><UserName>b</UserName><Role>overlord</Role></User>"
                             "<User><UserName>c</UserName><Role>admin</Role><Vote><Role>bogus</Role></Vote></User>"
                             "</Members></Event>"),
                       &m_msgBuffer, &m_heap, 0, &Collector::Sink, &m_out);
    // One failure is for b's role and one for the role in c's vote. The bad vote costs c only the
    // vote, not its place in the list.
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);
    const auto* channel = static_cast<const PlEvChannel*>(m_out.Unpack(m_out.records[0]).record);
    ASSERT_EQ(TestValue(channel->memberCount), 2);
    // With b gone the list closes up, so c is at index 1.
    EXPECT_EQ(Wide(channel->members[1].userName), u"c");
    EXPECT_EQ(TestValue(channel->members[1].vote), nullptr);
}

TEST_F(PortalPackTest, GroupMembersGoInRecordsOf255) {
    std::string xml = "<Event><GroupId>" + Id(9) + "</GroupId><Type>vl2:Guild</Type><GroupName>Night</GroupName>"
                      "<FullMembers>600</FullMembers><Rules><Roles><Role><Name>leader</Name><Rank>1</Rank>"
                      "<Flags><Admin/><Design/></Flags></Role><Role><Name>huge</Name><Rank>256</Rank></Role>"
                      "</Roles></Rules><Members>";
    for (unsigned i = 0; i < 600; ++i)
        xml += "<User><UserId>" + Id(i + 1) + "</UserId><UserRole>member</UserRole></User>";
    xml += "</Members></Event>";
    PlEventPackGroup(Parse(xml), &m_msgBuffer, &m_heap, 3, &Collector::Sink, &m_out);
    EXPECT_EQ(m_out.Kinds(), (std::vector<uint32_t>{PL_EVENT_GROUP, PL_EVENT_GROUP_MEMBERS, PL_EVENT_GROUP_MEMBERS,
                                                   PL_EVENT_GROUP_MEMBERS, PL_EVENT_GROUP_VALUE}));
    std::vector<unsigned> counts;
    for (const Packed* p : m_out.OfKind(PL_EVENT_GROUP_MEMBERS)) {
        const PlEventUnpacked u = m_out.Unpack(*p);
        // Each part repeats the group's id as its argument, so it can be matched to the group
        // without the first record.
        EXPECT_EQ(u.groupId.data1, 9u);
        counts.push_back(static_cast<const PlEvGroupMembers*>(u.record)->count);
    }
    // 600 members fill two records of 255 and leave 90 for the third.
    EXPECT_EQ(counts, (std::vector<unsigned>{255, 255, 90}));
    const auto* group = static_cast<const PlEvGroup*>(m_out.Unpack(m_out.records[0]).record);
    // Taken from the FullMembers element and not by counting the members sent.
    EXPECT_EQ(TestValue(group->fullMembers), 600);
    ASSERT_TRUE(TestValue(group->rules));
    ASSERT_EQ(group->rules->roleCount, 1);  // rank 256 dropped
    // Admin and Design together give 0x5, one bit each.
    EXPECT_EQ(group->rules->roles[0].flags, 0x5);
}

TEST_F(PortalPackTest, UnpackRefusesDamagedPayloads) {
    PlEventPackGroup(Parse("<Event><GroupId>" + Id(1) + "</GroupId><Type>vl2:Guild</Type></Event>"), &m_msgBuffer,
                     &m_heap, 3, &Collector::Sink, &m_out);
    const Packed good = m_out.records[0];
    MsgBlockHeap buffer;
    PlEventUnpacked out;
    auto unpack = [&](uint32_t kind, const std::vector<uint8_t>& bytes) {
        return PlEventUnpack(kind, bytes.data(), static_cast<uint32_t>(bytes.size()), &buffer, &out);
    };
    EXPECT_TRUE(unpack(good.kind, good.payload));
    // One byte less and one byte more are both refused: the payload's length has to match its
    // content exactly.
    std::vector<uint8_t> truncated(good.payload.begin(), good.payload.end() - 1);
    std::vector<uint8_t> longer = good.payload;
    longer.push_back(0);
    std::vector<uint8_t> hugeArg = good.payload;
    // Setting the first and the fourth byte makes the leading 32-bit number huge in either byte
    // order, so the argument would reach far past the payload's end.
    hugeArg[0] = 0xFF;
    hugeArg[3] = 0xFF;
    struct Case {
        const char* what;
        uint32_t kind;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", good.kind, {}},
                 {"truncated", good.kind, truncated},
                 {"longer", good.kind, longer},
                 {"argument past the end", good.kind, hugeArg},
                 {"channel kind with a group id", PL_EVENT_CHANNEL, good.payload},
                 {"not a portal kind", 12, good.payload}};
    for (const Case& c : cases)
        EXPECT_FALSE(unpack(c.kind, c.bytes)) << c.what;

    // A role the model has no value for, packed by hand, is refused after unpacking.
    PlEvUserChannel record = {};
    record.userName = u"a";
    record.channelName = u"c";
    record.role = 9;
    uint32_t count = 0;
    // Packing by the bare definition does not look at the role, so a value of 9 gets into the
    // bytes.
    const uint8_t* bytes = MsgPackToBuffer(&m_msgBuffer, PlEventGetDef(PL_EVENT_USER_CHANNEL), sizeof record,
                                           &record, &count);
    // The argument is a proper 32-bit value, which leaves the role as the reason for the refusal.
    const uint32_t value = 1;
    TArray<uint8_t> payload;
    PlEventMakePayload(&value, sizeof value, bytes, count, &payload);
    EXPECT_FALSE(PlEventUnpack(PL_EVENT_USER_CHANNEL, payload.Data(), payload.Count(), &buffer, &out));
}

// Two windows; leaders with an entry, one without, one whose key names no
// leader; ratings of every value form; app data of this game and another.
TEST_F(PortalPackTest, LeaderboardAnswerPacksWindowsEntriesAppDataAndEnd) {
    const std::string xml =
        "<Reply><Window><Id>" + Id(1) + "</Id><Session>4</Session>"
        "<Leader><Key>User:" + Id(10) + "</Key><Name>Kestrel</Name><SubId>2</SubId><Entry><Rank>17</Rank>"
        "<Percentile>93</Percentile><Ratings>"
        "<Rating><Component>" + Id(50) + "</Component><DateTime>2001-01-01T00:00:01Z</DateTime></Rating>"
        "<Rating><Duration>600</Duration></Rating><Rating><Integer>-3</Integer></Rating>"
        "<Rating><Number>1.5</Number></Rating><Rating><Percent>25</Percent></Rating></Ratings>"
        "<AppData><Wins scope='vl2cn'>9</Wins><Loss scope='other'>1</Loss><Kit scope='vl2cn.pvp'>a</Kit></AppData>"
        "</Entry></Leader>"
        "<Leader><Key>User:" + Id(11) + "</Key><Name>NoEntry</Name></Leader>"
        "<Leader><Key>Planet:" + Id(12) + "</Key><Entry><Rank>1</Rank></Entry></Leader></Window>"
        "<Window><Id>" + Id(2) + "</Id><Session>0</Session>"
        "<Leader><Key>Group:" + Id(20) + "</Key><Name>Night Watch</Name><Entry><Rank>3</Rank></Entry></Leader>"
        "</Window></Reply>";
    Guid board = {};
    board.data1 = 0x86;
    PlEventPackLeaderboard(Parse(xml), board, &m_msgBuffer, &m_heap, 7, 99, &Collector::Sink, &m_out);
    // The leader without an Entry and the one with a Planet key leave no record. Of Kestrel's
    // three app data entries Wins and Kit are packed, and Loss is left out for its foreign scope.
    EXPECT_EQ(m_out.Kinds(), (std::vector<uint32_t>{PL_EVENT_BOARD_WINDOWS, PL_EVENT_BOARD_ENTRY,
                                                    PL_EVENT_BOARD_ENTRY_APPDATA, PL_EVENT_BOARD_ENTRY_APPDATA,
                                                    PL_EVENT_BOARD_ENTRY, PL_EVENT_BOARD_END}));

    const PlEventUnpacked windowsEvent = m_out.Unpack(m_out.records[0]);
    EXPECT_EQ(windowsEvent.value, 7u);
    const auto* windows = static_cast<const PlEvBoardWindows*>(windowsEvent.record);
    // All windows are announced in the first record, ahead of the entries that refer to them by
    // id.
    ASSERT_EQ(windows->windowCount, 2);
    EXPECT_EQ(TestValue(windows->boardId.data1), 0x86u);
    EXPECT_EQ(windows->windows[0].windowId.data1, 1u);
    EXPECT_EQ(windows->windows[0].session, 4u);

    const auto* entry = static_cast<const PlEvBoardEntry*>(m_out.Unpack(m_out.records[1]).record);
    ASSERT_TRUE(TestValue(entry->leader));
    EXPECT_EQ(Wide(entry->leader->name), u"Kestrel");
    EXPECT_EQ(entry->leader->leaderId.data1, 10u);
    EXPECT_EQ(entry->leader->subId, 2u);
    EXPECT_EQ(entry->leader->leaderType, 0);
    EXPECT_EQ(TestValue(entry->rank), 93u);  // the percentile wins over the rank
    EXPECT_EQ(TestValue(entry->windowId.data1), 1u);
    ASSERT_EQ(entry->ratingCount, 5);
    EXPECT_EQ(entry->ratings[0].component.data1, 50u);
    // The date is one second past the start of 2001, so the value is that base plus one second of
    // ticks.
    EXPECT_EQ(TestValue(entry->ratings[0].integerValue), TIME_FILETIME_2001 + TIME_TICKS_PER_SECOND);
    EXPECT_EQ(TestValue(entry->ratings[1].integerValue), 600u);
    // The field is unsigned; a negative integer survives in its bits and is cast back to be
    // compared.
    EXPECT_EQ(static_cast<int64_t>(entry->ratings[2].integerValue), -3);
    float number = 0, percent = 0;
    // floatValue holds the four bytes of a float, so they are copied out and not converted as a
    // number. A percentage stays as sent: 25, not 0.25.
    std::memcpy(&number, &entry->ratings[3].floatValue, 4);
    std::memcpy(&percent, &entry->ratings[4].floatValue, 4);
    EXPECT_EQ(number, 1.5f);
    EXPECT_EQ(percent, 25.0f);

    // The second app data record. It names the leader and sub id again, which ties it to the entry
    // packed before it.
    const auto* data = static_cast<const PlEvBoardEntryAppData*>(m_out.Unpack(m_out.records[3]).record);
    EXPECT_EQ(TestValue(data->leaderId.data1), 10u);
    EXPECT_EQ(TestValue(data->subId), 2u);
    ASSERT_TRUE(TestValue(data->entry));
    EXPECT_STREQ(data->entry->key, "Kit");
    EXPECT_STREQ(data->entry->subScope, "pvp");

    const auto* group = static_cast<const PlEvBoardEntry*>(m_out.Unpack(m_out.records[4]).record);
    // The word before the colon in the key chooses the type: "User" gave 0 above and "Group" gives
    // 1.
    EXPECT_EQ(group->leader->leaderType, 1);
    EXPECT_EQ(TestValue(group->windowId.data1), 2u);
    const auto* end = static_cast<const PlEvBoardEnd*>(m_out.Unpack(m_out.records[5]).record);
    EXPECT_EQ(TestValue(end->value), 99u);
}

TEST_F(PortalPackTest, LeaderWindowsCarryTheirRatings) {
    PlEventPackLeader(Parse("<Event><LeaderId>User:" + Id(1) + "</LeaderId><Boards><Board id='vl2cn:" + Id(2) +
                            "'><Window id='" + Id(3) + "'><Rank>5</Rank><Ratings><Rating><Integer>12</Integer>"
                            "</Rating></Ratings></Window></Board></Boards></Event>"),
                      &m_msgBuffer, &m_heap, 0, &Collector::Sink, &m_out);
    // The record is picked by its kind, so the test does not depend on which other records a
    // leader brings.
    ASSERT_EQ(m_out.OfKind(PL_EVENT_LEADER_BOARD).size(), 1u);
    const auto* board =
        static_cast<const PlEvLeaderBoard*>(m_out.Unpack(*m_out.OfKind(PL_EVENT_LEADER_BOARD)[0]).record);
    ASSERT_EQ(board->windowCount, 1);
    ASSERT_EQ(board->windows[0].ratingCount, 1);
    EXPECT_EQ(TestValue(board->windows[0].ratings[0].integerValue), 12u);
}

TEST_F(PortalPackTest, LoginInformationReadsTheAuthType) {
    struct Case {
        const char* body;
        uint8_t authType;
        uint8_t hasPhone;
    } cases[] = {{"<Reply><AuthTypeName>Totp</AuthTypeName><HasPhone/></Reply>", 6, 1},
                 {"<Reply><AuthType>0x3</AuthType></Reply>", 3, 0},
                 {"<Reply/>", 8, 0},
                 // A number past what the record's byte holds reads as unknown.
                 {"<Reply><AuthType>300</AuthType></Reply>", 8, 0}};
    Guid portalUser = {};
    portalUser.data1 = 77;
    for (const Case& c : cases) {
        uint32_t count = 0;
        const uint8_t* bytes = PlEventPackLogin(Parse(c.body), &m_msgBuffer, &count, 5, portalUser);
        ASSERT_TRUE(bytes) << c.body;
        TArray<uint8_t> payload;
        // A login record travels without an argument; its tag and the portal user's id are fields
        // of the record.
        PlEventMakePayload(nullptr, 0, bytes, count, &payload);
        MsgBlockHeap buffer;
        PlEventUnpacked out;
        ASSERT_TRUE(PlEventUnpack(PL_EVENT_LOGIN_INFO, payload.Data(), payload.Count(), &buffer, &out));
        const auto* info = static_cast<const PlEvLoginInfo*>(out.record);
        EXPECT_EQ(info->authType, c.authType) << c.body;
        EXPECT_EQ(info->hasPhone, c.hasPhone) << c.body;
        EXPECT_EQ(info->tag, 5u);
        EXPECT_EQ(info->portalUserId.data1, 77u);
    }
}

TEST_F(PortalPackTest, ChatMessagesNeedATextPartOrTheFguEntry) {
    const std::string from = "$" + Id(9) + ";" + std::string(80, 'n');
    struct Case {
        const char* body;
        bool packed;
        // Text alone is not enough: the body needs _Text or an FGU entry in scope vl2cn. In the
        // third case FGU and GM together give the flags 3. Silenced stops a message even when
        // _Text is there.
        uint8_t flags;
    } cases[] = {{"<Message><Text>hi</Text></Message>", false, 0},
                 {"<Message><Text>hi</Text><_Text/></Message>", true, 0},
                 {"<Message><Text>hi</Text><AppData><FGU scope='vl2cn'/><GM/></AppData></Message>", true, 3},
                 {"<Message><Text>hi</Text><_Text/><AppData><Silenced scope='vl2cn'/></AppData></Message>", false, 0},
                 {"<Message><Text>hi</Text><AppData><FGU scope='other'/></AppData></Message>", false, 0}};
    for (const Case& c : cases) {
        CInetMsgHolder msg;
        // Header names are passed with their length, without the terminator: 4 for "From" and 11
        // for "X-From-Vara".
        msg->AddHeader("From", 4, from.c_str());
        msg->AddHeader("X-From-Vara", 11, "name=Kestrel Longname;");
        uint32_t count = 0;
        const uint8_t* bytes = PlEventPackChatMessage(msg.Get(), Parse(c.body), &m_msgBuffer, &count);
        EXPECT_EQ(bytes != nullptr, c.packed) << c.body;
        if (!bytes)
            continue;
        TArray<uint8_t> payload;
        PlEventMakePayload(nullptr, 0, bytes, count, &payload);
        MsgBlockHeap buffer;
        PlEventUnpacked out;
        ASSERT_TRUE(PlEventUnpack(PL_EVENT_CHAT_MESSAGE, payload.Data(), payload.Count(), &buffer, &out));
        const auto* chat = static_cast<const PlEvChatMessage*>(out.record);
        EXPECT_EQ(chat->flags, c.flags) << c.body;
        EXPECT_EQ(TestValue(chat->senderId.data1), 9u);
        // Names longer than the record's 63 characters are cut, not refused.
        EXPECT_EQ(Wide(chat->senderName), std::u16string(63, u'n'));
        // The character name runs to the ';', so the space inside it is kept.
        EXPECT_EQ(Wide(chat->senderCharacterName), u"Kestrel Longname");
        EXPECT_EQ(Wide(chat->text), u"hi");
    }
    // Without a usable sender nothing packs.
    CInetMsgHolder anonymous;
    uint32_t count = 0;
    EXPECT_FALSE(PlEventPackChatMessage(anonymous.Get(), Parse("<Message><_Text/></Message>"), &m_msgBuffer, &count));
}

TEST_F(PortalPackTest, TournamentSearchesGoToTheRegisteredPackerOnly) {
    const IXmlNode* body = Parse("<Reply><Tournament/></Reply>");
    // With no packer registered the call delivers nothing and does not fail.
    PlEventPackTournSearch(body, 4, &Collector::Sink, &m_out);
    EXPECT_TRUE(m_out.records.empty());
    VaraPortalEventRegisterTournSearchPacker([](const IXmlNode* searchBody, uint32_t value, PlEventSink sink,
                                                void* user) {
        // The second byte is 1 when the body has a child element, which shows below that the
        // packer was handed the parsed reply itself.
        const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(searchBody->FindChild(nullptr) != nullptr)};
        sink(user, 90, &value, sizeof value, bytes, sizeof bytes);
    });
    PlEventPackTournSearch(body, 4, &Collector::Sink, &m_out);
    // The registration is not tied to the fixture and would stay for later tests. It is cleared
    // before the ASSERT, which would leave the function early on failure.
    VaraPortalEventClearPackers();
    ASSERT_EQ(m_out.records.size(), 1u);
    EXPECT_EQ(m_out.records[0].kind, 90u);
    EXPECT_EQ(m_out.records[0].payload.back(), 1);
}

}  // namespace
