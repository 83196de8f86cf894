// Leaderboard answers, the login information and group data made by other
// modules' packers, applied to the model: the records are packed from the
// portal's XML as the glue packs them and handed to the context as the
// network events carry them.

#include "Vara/Portal/Cli/PlCli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Portal.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace PortalClient;

std::string BoardId(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n, n);
    return text;
}

Guid BoardIdOf(unsigned n) {
    Guid id = {};
    GuidFromStr(BoardId(n).c_str(), &id);
    return id;
}

std::string BoardNarrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

struct Event {
    uint32_t kind;
    std::vector<uint8_t> payload;
};

void Collect(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<std::vector<Event>*>(user)->push_back(
        {kind, std::vector<uint8_t>(payload.Data(), payload.Data() + payload.Count())});
}

class CListener final : public IContextNotify, public IGroupNotify {
public:
    void OnLoginInfo(uint32_t tag, const Guid& portalUserId, uint32_t authType) override {
        heard.push_back("login " + std::to_string(tag) + " " + std::to_string(portalUserId.data1) + " " +
                        std::to_string(authType));
    }
    void OnLeaderboardUpdateEnd(uint32_t tag, CLeaderboard* board) override {
        heard.push_back("board end " + std::to_string(tag) + " " + std::to_string(board->EntryCount()));
    }
    void OnUserCreated(CUser* user) override { heard.push_back("user " + BoardNarrow(user->GetName())); }
    void OnGroupCreated(CGroup* group) override {
        heard.push_back("group " + BoardNarrow(group->GetName()) + " " + std::to_string(group->GetType()));
    }
    void OnAppDataKeyData(CGroup* group, const uint8_t* bytes, uint32_t count) override {
        heard.push_back("keys " + BoardNarrow(group->GetName()) + " " + std::string(bytes, bytes + count));
    }
    void OnChannelListingStart(const char16_t* query) override { heard.push_back("listing " + BoardNarrow(query)); }
    void OnChannelListed(const ChannelListed& listed) override {
        ++listedCount;
        if (listedCount > 2)
            return;
        std::string line = "listed " + BoardNarrow(listed.entry->name) + " lfg " + std::to_string(listed.entry->lfgOn) +
                           " lng " + std::to_string(listed.entry->language) + " count " +
                           std::to_string(listed.entry->currentCount) + "/" +
                           std::to_string(listed.entry->maximumCount) + " leader " +
                           std::to_string(listed.entry->leaderId.data1) + " " +
                           std::to_string(listed.entry->leaderValue) + " '" + BoardNarrow(listed.entry->leaderText) +
                           "'";
        for (const PlMemberInfo& member : listed.members)
            line += " [" + std::to_string(member.id.data1) + " " + BoardNarrow(member.name.Str()) + " " +
                    std::to_string(member.number) + "]";
        heard.push_back(line);
    }
    unsigned listedCount = 0;
    void OnStoreItem(const PlEvStoreItem& item) override {
        heard.push_back("item " + std::to_string(item.contentId.data1) + " " + std::to_string(item.storeId.data1) +
                        " type " + std::to_string(item.typeId) + " data " + std::to_string(item.dataId) + " price " +
                        std::to_string(item.price) + " flags " + std::to_string(item.flags));
    }
    void OnEventList(CGroup* group, const uint8_t* bytes, uint32_t count) override {
        heard.push_back("events " + BoardNarrow(group->GetName()) + " " + std::string(bytes, bytes + count));
    }
    std::vector<std::string> heard;
};

class PortalBoardsTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        PortalModelStartup();
        static const RadKeyDef s_keys[] = {{1, "Wins"}, {2, "Kit"}};
        static bool s_keysAdded = false;
        if (!s_keysAdded) {
            PlCliAddBoardEntryKeys(s_keys, 2);
            s_keysAdded = true;
        }
        m_model.RegisterContextNotify(&m_listener);
        m_model.RegisterGroupNotify(&m_listener);
    }
    void TearDown() override {
        m_model.UnregisterContextNotify(&m_listener);
        m_model.UnregisterGroupNotify(&m_listener);
    }
    void Apply(const std::vector<Event>& events) {
        for (const Event& e : events)
            m_model.OnPortalNetEvent(e.kind, e.payload.data(), static_cast<uint32_t>(e.payload.size()));
    }
    std::vector<Event> Board(unsigned board, const std::string& windows, uint32_t tag) {
        m_text = "<Reply>" + windows + "</Reply>";
        XParser parser(1 << 16, 1 << 16);
        const IXmlNode* root = parser.Parse(m_text.data());
        EXPECT_TRUE(root);
        std::vector<Event> events;
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        PlEventPackLeaderboard(root, BoardIdOf(board), &buffer, &heap, 0, tag, &Collect, &events);
        return events;
    }

    CLogCapture m_log;
    std::string m_text;
    CContext m_model{ContextHooks{}};
    CListener m_listener;
};

TEST_F(PortalBoardsTest, ABoardAnswerFillsValuesEntriesAndEntryAppData) {
    const std::string window1 =
        "<Window><Id>" + BoardId(1) + "</Id><Session>4</Session>"
        "<Leader><Key>User:" + BoardId(10) + "</Key><Name>Kestrel</Name><SubId>2</SubId><Entry><Rank>17</Rank>"
        "<AppData><Wins scope='vl2cn'>9</Wins><Kit scope='vl2cn'>a</Kit></AppData></Entry></Leader>"
        "<Leader><Key>Group:" + BoardId(20) + "</Key><Name>Night Watch</Name><Entry><Rank>3</Rank></Entry></Leader>"
        "</Window>";
    // A window whose session is 0 leaves no value.
    const std::string window2 = "<Window><Id>" + BoardId(2) + "</Id><Session>0</Session></Window>";
    const std::vector<Event> events = Board(86, window1 + window2, 5);
    // The windows make the board; a panel holds it, so it outlives the answer's end.
    Apply({events[0]});
    CLeaderboard* board = m_model.FindLeaderboard(BoardIdOf(86));
    ASSERT_TRUE(board);
    board->AddRef();
    Apply(std::vector<Event>(events.begin() + 1, events.end()));

    EXPECT_EQ(board->GetValue(BoardIdOf(1)), 4u);
    EXPECT_EQ(board->GetValue(BoardIdOf(2)), 0u);
    ASSERT_EQ(board->EntryCount(), 2u);
    CLeader* user = m_model.FindLeader(BoardIdOf(10));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->RankOn(board), 17u);
    // The leaders' names made the user and the group (a guild) they stand for.
    ASSERT_TRUE(m_model.FindUser(BoardIdOf(10)));
    EXPECT_EQ(BoardNarrow(m_model.FindUser(BoardIdOf(10))->GetName()), "Kestrel");
    ASSERT_TRUE(m_model.FindGroup(BoardIdOf(20)));
    EXPECT_EQ(m_model.FindGroup(BoardIdOf(20))->GetType(), PORTAL_GROUP_TYPE_GUILD);
    const CRadData* data = board->EntryAppData(BoardIdOf(10), 2);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->Count(), 2u);
    EXPECT_STREQ(data->FindFirst(1)->value.Str(), "9");
    EXPECT_FALSE(board->EntryAppData(BoardIdOf(10), 3));
    EXPECT_EQ(m_listener.heard, (std::vector<std::string>{"user Kestrel", "group Night Watch 1", "board end 5 2"}));

    // The next answer names other sessions: the value table is replaced.
    Apply(Board(86, "<Window><Id>" + BoardId(3) + "</Id><Session>8</Session></Window>", 0));
    EXPECT_EQ(board->GetValue(BoardIdOf(1)), 0u);
    EXPECT_EQ(board->GetValue(BoardIdOf(3)), 8u);

    // A leader that comes again leaves its boards and takes its entry's app data with it.
    std::string leaderXml = "<Event><LeaderId>User:" + BoardId(10) + "</LeaderId></Event>";
    XParser parser(4096, 4096);
    std::vector<Event> leader;
    TArray<uint8_t> buffer;
    CTempHeap heap(4096);
    PlEventPackLeader(parser.Parse(leaderXml.data()), &buffer, &heap, 0, &Collect, &leader);
    Apply(leader);
    EXPECT_FALSE(board->EntryAppData(BoardIdOf(10), 2));
    EXPECT_EQ(board->EntryCount(), 1u);
    EXPECT_FALSE(m_model.FindLeader(BoardIdOf(10)));
    board->Release();
}

TEST_F(PortalBoardsTest, ABoardNobodyHoldsGoesAtItsEnd) {
    Apply(Board(87, "<Window><Id>" + BoardId(1) + "</Id><Session>1</Session><Leader><Key>User:" + BoardId(11) +
                        "</Key><Entry><Rank>1</Rank></Entry></Leader></Window>",
                0));
    EXPECT_FALSE(m_model.FindLeaderboard(BoardIdOf(87)));
    // The leader stays: only the sweep or its own end event removes it.
    EXPECT_EQ(m_model.LeaderCount(), 1u);
    EXPECT_EQ(m_model.FindLeader(BoardIdOf(11))->BoardCount(), 0u);
}

// Entries and ends of boards the model does not hold, entries without their
// leader and entry data for leaders not on the board are logged and ignored.
TEST_F(PortalBoardsTest, BoardRecordsOutOfOrderAreLoggedAndIgnored) {
    std::vector<Event> events = Board(88, "<Window><Id>" + BoardId(1) + "</Id><Session>1</Session><Leader><Key>User:" +
                                              BoardId(12) + "</Key><Entry><AppData><Wins scope='vl2cn'>1</Wins></AppData>"
                                              "</Entry></Leader></Window>", 0);
    ASSERT_EQ(events.size(), 4u);  // windows, entry, entry data, end
    const unsigned failures = DataCheckGetFailures();
    // Without the windows record first, the board is unknown to every other record.
    Apply({events[1], events[2], events[3]});
    EXPECT_EQ(DataCheckGetFailures(), failures + 3);
    EXPECT_FALSE(m_model.FindLeaderboard(BoardIdOf(88)));
    EXPECT_EQ(m_model.LeaderCount(), 0u);
    // Entry data for a leader that is not on the board.
    Apply({events[0], events[2]});
    EXPECT_EQ(DataCheckGetFailures(), failures + 4);
    EXPECT_FALSE(m_model.FindLeaderboard(BoardIdOf(88))->EntryAppData(BoardIdOf(12), 0));
}

// A listing of more channels than it may name, each with the longest texts:
// group channels and channels without app data are passed over, the first
// 250 others arrive (in records small enough to pack), the listing starts
// once, and each channel's member information gives up to four members.
TEST_F(PortalBoardsTest, AChannelListingReachesTheListenersChannelByChannel) {
    const std::string longText(400, 'd');
    std::string xml = "<Reply><Query>party near</Query><NewBeginning/><Objects>"
                      "<Channel><Name>grp:guildroom</Name><AppData><LFG-ON>1</LFG-ON></AppData></Channel>"
                      "<Channel><Name>bare</Name></Channel>"
                      "<Channel><Name>first</Name><AppData><LFG-ON>5</LFG-ON><CrCnt>2</CrCnt><MxCnt>5</MxCnt>"
                      "<Ldr>" + BoardId(7) + ",0x7,Ren\xC3\xA9" "e</Ldr><MI>" + BoardId(1) + ";Wren;3;" + BoardId(2) +
                      ";;07;" + BoardId(3) + ";Rook;100;" + BoardId(4) + ";x;1;</MI></AppData></Channel>"
                      "<Channel><Name>second</Name><AppData><LNG scope='vl2cn'>3</LNG><MI>bad</MI>"
                      "<Ldr>" + BoardId(8) + "</Ldr></AppData></Channel>";
    for (unsigned i = 0; i < 260; ++i)
        xml += "<Channel><Name>" + std::string(127, 'n') + "</Name><AppData><DSC>" + longText + "</DSC><MI>" +
               longText + "</MI></AppData></Channel>";
    xml += "</Objects></Reply>";
    m_text = xml;
    XParser parser(1 << 20, 1 << 20);
    std::vector<Event> events;
    TArray<uint8_t> buffer;
    CTempHeap heap(1 << 16);
    const unsigned failures = DataCheckGetFailures();
    PlEventPackChannelListing(parser.Parse(m_text.data()), &buffer, &heap, 0, &Collect, &events);
    EXPECT_EQ(DataCheckGetFailures(), failures);
    EXPECT_EQ(events.size(), 8u);  // 250 channels, 32 a record
    Apply(events);
    EXPECT_EQ(m_listener.listedCount, 250u);
    ASSERT_EQ(m_listener.heard.size(), 3u);
    EXPECT_EQ(m_listener.heard[0], "listing party near");
    // The third member's number has three digits: it and the ones after it stay empty.
    // The leader's three parts (the name from UTF-8: one character for the
    // two bytes); a leader value of the id alone gives the id.
    EXPECT_EQ(m_listener.heard[1],
              "listed first lfg 5 lng 4294967295 count 2/5 leader 7 7 'Ren\xE9" "e' [1 Wren 3] [2  7] [0  0] [0  0]");
    EXPECT_EQ(m_listener.heard[2], "listed second lfg 0 lng 3 count 0/0 leader 8 0 '' [0  0] [0  0] [0  0] [0  0]");
}

// Items priced for one against the account's purchase limits: the cheapest
// listing whose limit is not reached; new for 14 days after "Available".
TEST_F(PortalBoardsTest, GemStoreItemsArePricedForOneAndReachTheListeners) {
    char now[40];
    TimeFormatIso8601(now, sizeof now, TimeGetFileTimeUtc() - 3600 * TIME_TICKS_PER_SECOND);
    const std::string limited = BoardId(30);
    const std::string quantity = "<Quantities><Quantity><Count>1</Count><DiscountPrice>80</DiscountPrice><Listings>"
                                 "<Listing><Price>50</Price><LimitId>" + limited + "</LimitId><AccountLimit>2"
                                 "</AccountLimit><TotalRemaining>9</TotalRemaining></Listing>"
                                 "<Listing><Price>100</Price></Listing></Listings></Quantity></Quantities>";
    struct Case {
        std::string item;
        uint32_t bought;  // of the limited listing
        const char* heard;
    } cases[] = {
        {"<Item><ContentGuid>" + BoardId(1) + "</ContentGuid><DodOreroGuid>" + BoardId(2) +
             "</DodOreroGuid><TypeId>7</TypeId><DataId>900</DataId><Available>" + now + "</Available>" + quantity +
             "</Item>",
         1, "item 1 2 type 7 data 900 price 50 flags 7"},
        {"<Item><TypeId>7</TypeId><DataId>900</DataId>" + quantity + "</Item>", 2,
         "item 0 0 type 7 data 900 price 100 flags 3"},
        {"<Item><TypeId>7</TypeId></Item>", 0, "item 0 0 type 7 data 4294967295 price 4294967295 flags 0"},
    };
    for (const Case& c : cases) {
        PhAccountLimit limit = {BoardIdOf(30), c.bought, 0};
        XParser parser(1 << 16, 1 << 16);
        std::string text = c.item;
        TArray<uint8_t> buffer;
        uint32_t count = 0;
        const uint8_t* bytes = PlEventPackStoreItem(parser.Parse(text.data()), &limit, 1, &buffer, &count);
        ASSERT_TRUE(bytes) << c.item;
        TArray<uint8_t> payload;
        PlEventMakePayload(nullptr, 0, bytes, count, &payload);
        m_listener.heard.clear();
        m_model.OnPortalNetEvent(PL_EVENT_STORE_ITEM, payload.Data(), payload.Count());
        EXPECT_EQ(m_listener.heard, std::vector<std::string>{c.heard}) << c.item;
    }
    // A type id the record cannot hold is dropped with a log line.
    const unsigned failures = DataCheckGetFailures();
    XParser parser(4096, 4096);
    std::string text = "<Item><TypeId>70000</TypeId></Item>";
    TArray<uint8_t> buffer;
    uint32_t count = 0;
    EXPECT_FALSE(PlEventPackStoreItem(parser.Parse(text.data()), nullptr, 0, &buffer, &count));
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
}

TEST_F(PortalBoardsTest, LoginInformationAndGroupDataReachTheListeners) {
    XParser parser(4096, 4096);
    std::string body = "<Reply><AuthTypeName>SMS</AuthTypeName></Reply>";
    TArray<uint8_t> buffer;
    uint32_t count = 0;
    const uint8_t* bytes = PlEventPackLogin(parser.Parse(body.data()), &buffer, &count, 31, BoardIdOf(5));
    ASSERT_TRUE(bytes);
    TArray<uint8_t> payload;
    PlEventMakePayload(nullptr, 0, bytes, count, &payload);
    EXPECT_TRUE(m_model.OnPortalNetEvent(PL_EVENT_LOGIN_INFO, payload.Data(), payload.Count()));

    // Key data and event lists of a group the model holds reach its listeners;
    // of another group, or without bytes, nothing happens.
    std::string groupXml = "<Event><GroupId>" + BoardId(20) + "</GroupId><GroupName>Night Watch</GroupName>"
                           "<Type>vl2:Guild</Type></Event>";
    std::vector<Event> group;
    CTempHeap heap(4096);
    PlEventPackGroup(parser.Parse(groupXml.data()), &buffer, &heap, 0, &Collect, &group);
    Apply(group);
    ASSERT_TRUE(m_model.FindGroup(BoardIdOf(20)));
    const unsigned failures = DataCheckGetFailures();
    auto post = [&](uint32_t kind, unsigned groupNumber, const std::string& text) {
        const Guid id = BoardIdOf(groupNumber);
        PlEventMakePayload(&id, sizeof id, reinterpret_cast<const uint8_t*>(text.data()),
                           static_cast<uint32_t>(text.size()), &payload);
        m_model.OnPortalNetEvent(kind, payload.Data(), payload.Count());
    };
    post(PL_EVENT_GROUP_APPDATA_KEYS, 20, "k1");
    post(PL_EVENT_GROUP_EVENTS, 20, "e1");
    post(PL_EVENT_GROUP_EVENTS, 21, "e2");
    post(PL_EVENT_GROUP_APPDATA_KEYS, 20, "");
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(m_listener.heard, (std::vector<std::string>{"login 31 5 1", "group Night Watch 1", "keys Night Watch k1",
                                                          "events Night Watch e1"}));
}

}  // namespace
