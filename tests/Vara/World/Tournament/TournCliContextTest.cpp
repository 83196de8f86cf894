// The custom-server context: the game server's list, rent, charge and
// settings messages, the platform's search answers (packed by the reader
// from XML, as the portal glue does), and the requests against the loopback
// game peer.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Protocols/TrnSrch/TrnSrch.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/Portal.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Tournament/TournCliContext.h"
#include "Vara/World/Tournament/TournCliMsg.h"
#include "tests/Engine/Agent/AgFixture.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using TournamentClient::CServer;

// The player's own account id. The portal hook returns it and Server() writes it as the owner,
// which makes the servers in the answers count as the player's.
constexpr char ME[] = "11111111-1111-1111-1111-111111111111";

// Sets data1 alone, so a test can name an id by a small number and the log can print that number
// back.
Guid TournId(uint32_t n) {
    Guid id = {};
    id.data1 = n;
    return id;
}
// The id's 16 bytes as they lie in memory, the form in which the game messages carry it.
std::string IdBytes(uint32_t n) {
    const Guid id = TournId(n);
    return std::string(reinterpret_cast<const char*>(&id), sizeof id);
}
// The same id as text, the form used in the platform's XML and searches. The 36 digits and dashes
// fit the buffer with their terminator.
std::string IdText(uint32_t n) {
    char text[40];
    GuidToStr(TournId(n), text, sizeof text);
    return text;
}

// What the portal was asked to search: the request's text.
class CSearchRequests final : public PortalClient::IPlCliAccountRequests {
public:
    void SendRecord(uint32_t, CInetMsgOut*) override {}
    void SendAccountRecord(uint32_t, const Guid&, CInetMsgOut*) override {}
    void ResendMail(uint32_t) override {}
    void ChangeLoginName(uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t) override {}
    void PhoneRegisterStart(uint32_t, const char16_t*, uint32_t) override {}
    void PhoneRegisterFinish(uint32_t, const char16_t*) override {}
    void GetOwnUserInfo() override {}
    void GetLoginInfo(uint32_t) override {}
    void PurchaseStoreItem(uint32_t, const Guid&, const Guid&, uint32_t, uint32_t, uint32_t) override {}
    void QueryStoreItems(uint32_t, uint32_t, bool) override {}
    void QueryStoreItem(uint32_t, const Guid&) override {}
    void ListChannels(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void SetGroupRole(const Guid&, const Guid&, const char16_t*) override {}
    // The one request recorded. The bytes are copied during the call, so the record does not
    // depend on how long the message lives.
    void SendTournamentSearch(uint32_t id, CInetMsgOut* msg) override {
        TArray<uint8_t> bytes;
        msg->CopyBytes(&bytes);
        sent.push_back({id, std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count())});
    }
    struct Sent {
        uint32_t id;
        std::string text;
    };
    std::vector<Sent> sent;
};
// Static because the portal hooks keep its address. It outlives each fixture, so
// TournInstallPortal has to empty it before a test.
CSearchRequests s_searches;

// Writes one line per notification, with ids cut to their data1. The tests compare whole lists, so
// a missing, extra or misplaced notification fails them. Each Take covers the lines since the one
// before.
class CTournLog final : public TournamentClient::ITournamentContextNotify, public CTestLines {
public:
    static std::string N(const Guid& id) { return std::to_string(id.data1); }
    void CatalogSearchBegan() override { lines.push_back("search began"); }
    // The number is the transaction that ended, or 0 when the notification belongs to no answer,
    // as when a new search begins.
    void CatalogSearchEnded(uint32_t t) override { lines.push_back("search ended " + std::to_string(t)); }
    void CatalogEntryAdded(const TournamentClient::CCatalogEntry& e) override {
        lines.push_back("entry " + N(e.serverId));
    }
    void AdminAdded(const CServer& s, const Guid& id) override { lines.push_back("admin+ " + N(s.serverId) + " " + N(id)); }
    void AdminRemoved(const CServer& s, const Guid& id) override {
        lines.push_back("admin- " + N(s.serverId) + " " + N(id));
    }
    void BannedAdded(const CServer& s, const Guid& id) override {
        lines.push_back("banned+ " + N(s.serverId) + " " + N(id));
    }
    void GuildAdded(const CServer& s, const Guid& id) override { lines.push_back("guild+ " + N(s.serverId) + " " + N(id)); }
    void GuildRemoved(const CServer& s, const Guid& id) override {
        lines.push_back("guild- " + N(s.serverId) + " " + N(id));
    }
    void MemberAdded(const CServer& s, const Guid& id) override {
        lines.push_back("member+ " + N(s.serverId) + " " + N(id));
    }
    void MemberRemoved(const CServer& s, const Guid& id) override {
        lines.push_back("member- " + N(s.serverId) + " " + N(id));
    }
    void ServerRented(const CServer& s) override { lines.push_back("rented " + N(s.serverId)); }
    void ServerChanged(const CServer& s) override { lines.push_back("changed " + N(s.serverId)); }
    // Adds the new remaining time to the line, so a test sees that the value was stored before the
    // listener was told.
    void ChargeExtended(const CServer& s) override {
        lines.push_back("charge " + N(s.serverId) + " " + std::to_string(s.chargeTimeRemaining));
    }
    void ServerCode976(uint8_t c) override { lines.push_back("976 " + std::to_string(c)); }
    void ServerCode982(uint8_t c) override { lines.push_back("982 " + std::to_string(c)); }
    void SettingsState(uint32_t s) override { lines.push_back("state " + std::to_string(s)); }
    void SettingsResult(uint8_t r) override { lines.push_back("result " + std::to_string(r)); }
    void ServerValue967(uint32_t a, uint32_t b, uint32_t c) override {
        lines.push_back("967 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
};

// The first text id of each line told to the system channel.
class CTournChat final : public IWldChat {
public:
    // Decodes the id at the front of the coded text and ignores the words after it. A null text
    // gives id 0.
    void AddCoded(uint32_t channel, uint32_t, TextCoded coded, const char16_t*) override {
        uint32_t id = 0;
        for (const char16_t* w = coded.words; w && *w; ++w) {
            // Words are digits in base WORD_VALUE_RANGE, highest first: strip the continuation
            // bit, subtract the base, then shift in. Two words worth a and b make a *
            // WORD_VALUE_RANGE + b.
            id = id * WORD_VALUE_RANGE + ((*w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
            // A word without the continuation bit ends the id; reading on would mix the text's
            // next words into the number.
            if (!(*w & WORD_BIT_MORE))
                break;
        }
        lines.push_back(std::to_string(channel) + " " + std::to_string(id));
    }
    std::vector<std::string> lines;
};

void TournInstallPortal() {
    // The startups run once per process, on the first call. The hooks below are set on each call,
    // because the fixtures put the glue's own hooks back when a test ends.
    static const bool portal = [] {
        PortalClientContextStartup();
        TrnSrchStartup();
        return true;
    }();
    (void)portal;
    PortalClient::ContextHooks hooks;
    hooks.account = &s_searches;
    // Answers with the fixed test account, so requests for the player's servers carry ME.
    hooks.clientUserId = [] {
        Guid id = {};
        GuidFromStr(ME, &id);
        return id;
    };
    PortalClientSetContextHooks(hooks);
    // The recorder is shared, so requests left by an earlier test would spoil the counts and the
    // use of sent[0].
    s_searches.sent.clear();
}

class TournContextTest : public WorldContextTest {
protected:
    // The portal hooks go in before the base set-up, so a search made from then on reaches the
    // recorder. The log and the chat are members of the fixture and are registered last.
    void SetUp() override {
        TournInstallPortal();
        WorldContextTest::SetUp();
        Context()->AddListener(&m_log);
        WldSetChat(&m_chat);
    }
    // Shutdown stops the context's timers while the log is still registered. Chat and log are then
    // both detached before the fixture that owns them is destroyed, and the glue's hooks return
    // last.
    void TearDown() override {
        WldSetChat(nullptr);
        Context()->Shutdown();
        Context()->RemoveListener(&m_log);
        WorldContextTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    static TournamentClient::CContext* Context() { return TournamentClientContext(); }

    // The body shared by the list messages 969, 970, 971, 978, 979 and 980: the server's id, then
    // the id being listed or removed.
    static std::string Pair(uint16_t msgId, uint32_t server, uint32_t id) {
        return MsgPeerWriter(msgId).Raw(IdBytes(server)).Raw(IdBytes(id));
    }
    // Message 977 makes a server known to the context; most of the tests below start with it.
    static std::string Rent(uint32_t server, const std::u16string& name) {
        return MsgPeerWriter(977).Raw(IdBytes(server)).String(name);
    }
    // The platform's answer to the transaction, as the glue posts it.
    void Answer(uint32_t transaction, std::string xml) {
        // The parser and the by-value xml both live to the end of the function, so body's nodes
        // stay valid while they are packed.
        XParser parser;
        const IXmlNode* body = parser.Parse(xml.data());
        ASSERT_NE(body, nullptr);
        // Packs the parsed answer into events and passes each to the callback, which joins the
        // fixed argument and the trailing bytes into one payload for OnSearchEvent. All of it has
        // run by the time Answer returns, so tests can check the context straight after.
        TournSearchPack(
            body, transaction,
            [](void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
                TArray<uint8_t> payload;
                PlEventMakePayload(arg, argBytes, bytes, count, &payload);
                TournamentClientContext()->OnSearchEvent(kind, payload.Data(), payload.Count());
            },
            nullptr);
    }
    // One server as the platform describes it, owned by ME with a team size of 5. The minutes
    // become its charge time, and inner is placed after the Config element for lists such as the
    // members.
    static std::string Server(uint32_t n, const std::string& state, uint32_t minutes, const std::string& inner = "") {
        return "<Tournament Id='" + IdText(n) + "' Name='Server " + std::to_string(n) + "' State='" + state +
               "'><Config OwnerId='" + ME + "' ChargeTimeRemaining='" + std::to_string(minutes) +
               "' TeamSize='5'/>" + inner + "</Tournament>";
    }

    CTournLog m_log;
    CTournChat m_chat;
};

TEST_F(TournContextTest, ListMessagesChangeKnownServersOnceAndAdminsAndBannedLeaveTheMembers) {
    ASSERT_TRUE(Feed(Rent(5, u"Arena")));
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"rented 5"}));
    // The pointer is used again after the messages below, so it also shows that a second rent does
    // not replace the entry.
    const CServer* server = Context()->FindServer(TournId(5));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->name, u"Arena");
    EXPECT_TRUE(Context()->IsWatched(TournId(5)));
    // A rent grants ten polls; the polling test below counts them down.
    EXPECT_EQ(Context()->GetPollCount(), 10u);
    // The rent asks for the player's servers with every list.
    ASSERT_EQ(s_searches.sent.size(), 1u);
    // The context remembers the transaction of the request it sent and accepts the answer by that
    // number.
    EXPECT_EQ(Context()->GetInfoRequest(), s_searches.sent[0].id);
    EXPECT_NE(s_searches.sent[0].text.find(ME), std::string::npos);
    for (const char* part : {"<Settings", "<Members", "<Guilds", "<Banned", "<Admins"})
        EXPECT_NE(s_searches.sent[0].text.find(part), std::string::npos) << part;

    // Three messages count as drops: the second rent, and 969 and 984 for the unknown server 6.
    // Adding an id that is listed or removing one that is not changes nothing, but is no drop.
    const uint32_t drops = DropsDuring([&] {
        ASSERT_TRUE(Feed(Rent(5, u"Again")));  // rented twice: the first stays
        ASSERT_TRUE(Feed(Pair(979, 5, 40)));
        ASSERT_TRUE(Feed(Pair(979, 5, 41)));
        ASSERT_TRUE(Feed(Pair(969, 5, 40)));  // a member becomes an administrator
        ASSERT_TRUE(Feed(Pair(971, 5, 41)));  // and one is banned
        ASSERT_TRUE(Feed(Pair(978, 5, 70)));
        ASSERT_TRUE(Feed(Pair(978, 5, 70)));  // listed already: nothing
        ASSERT_TRUE(Feed(Pair(980, 5, 71)));  // not listed: nothing
        ASSERT_TRUE(Feed(Pair(980, 5, 70)));
        // Removing the administrator does not put the player back among the members, which is why
        // that list is empty at the end.
        ASSERT_TRUE(Feed(Pair(970, 5, 40)));
        ASSERT_TRUE(Feed(Pair(969, 6, 40)));  // an unknown server
        // The 2 stands for days: 2 * 1440 minutes gives the 2880 in the log, on top of the 0 the
        // server had.
        ASSERT_TRUE(Feed(MsgPeerWriter(984).Packed(2).Raw(IdBytes(5))));
        ASSERT_TRUE(Feed(MsgPeerWriter(984).Packed(2).Raw(IdBytes(6))));
    });
    EXPECT_EQ(drops, 3u);
    EXPECT_EQ(server->name, u"Arena");
    // A move reports the removal from the members before the addition to the new list. The
    // repeated 70 and the unlisted 71 leave no line.
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"member+ 5 40", "member+ 5 41", "member- 5 40", "admin+ 5 40",
                                                      "member- 5 41", "banned+ 5 41", "guild+ 5 70", "guild- 5 70",
                                                      "admin- 5 40", "charge 5 2880"}));
    EXPECT_TRUE(server->lists[TOURN_LIST_MEMBERS].empty());
    ASSERT_NE(server->FindListEntry(TOURN_LIST_BANNED, TournId(41)), nullptr);
    // The message carries no time, so the context stamps the entry itself.
    EXPECT_GT(server->FindListEntry(TOURN_LIST_BANNED, TournId(41))->timeAdded, 0u);

    // The codes and the 967 value reach the listeners as they are.
    ASSERT_TRUE(Feed(MsgPeerWriter(976).Byte(4)));
    ASSERT_TRUE(Feed(MsgPeerWriter(982).Byte(6)));
    // The 64-bit value is split, low half first: 0x0000000500000009 becomes 9 and then 5.
    ASSERT_TRUE(Feed(MsgPeerWriter(967).Qword(0x0000000500000009ull).Packed(12)));
    // This one tells the listeners nothing; its byte is only kept as the status checked below.
    ASSERT_TRUE(Feed(MsgPeerWriter(968).Byte(1)));
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"976 4", "982 6", "967 9 5 12"}));
    EXPECT_EQ(Context()->GetStatus(), 1u);
}

TEST_F(TournContextTest, ASettingsChangeShowsAtOnceAndTheAnswerKeepsOrRestoresIt) {
    ASSERT_TRUE(Feed(Rent(5, u"Arena")));
    m_log.Take();
    TournamentClient::Settings settings;
    settings.serverId = TournId(5);
    settings.name = u"Arena II";
    settings.maps = {3, 4};
    settings.numbers.teamSize = 8;
    settings.flags = TOURN_MATCH_SPECTATORS;
    // Values that do not fit their fields, or an unknown server, send nothing.
    TournamentClient::Settings tooLarge = settings;
    // 70000 is past 65535, the largest 16-bit value. The settings are refused as a whole, not cut
    // to fit.
    tooLarge.numbers.scoreLimit = 70000;
    EXPECT_FALSE(Context()->ApplySettings(tooLarge));
    TournamentClient::Settings unknown = settings;
    unknown.serverId = TournId(6);
    EXPECT_FALSE(Context()->ApplySettings(unknown));
    // Neither refusal counts as a change in flight, so the valid settings can still go.
    EXPECT_TRUE(Context()->CanApplySettings());

    // The timers run on the agent world's clock.
    agtest::Journal journal;
    agtest::RecordingScene scene{&journal};
    CAgentWorld* world = AgentWorldGet();
    // From here time passes only through advance, which makes the reply wait exact to the
    // millisecond.
    world->Start(AgentContextGet(), &scene);
    uint32_t tick = 0;
    // Each step gets a tick number of its own, one higher than the last.
    const auto advance = [&](uint32_t ms) { world->Advance(ms, ++tick); };

    // Kept: the server shows the new values, and a new change may go once the
    // reply wait is over.
    ASSERT_TRUE(Context()->ApplySettings(settings));
    // The change is shown before the server has replied. State 0 means that no further change may
    // be sent, and agrees with CanApplySettings.
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"changed 5", "state 0"}));
    EXPECT_FALSE(Context()->CanApplySettings());
    EXPECT_FALSE(Context()->ApplySettings(settings));  // one change at a time
    EXPECT_EQ(Context()->FindServer(TournId(5))->name, u"Arena II");
    EXPECT_EQ(Context()->FindServer(TournId(5))->numbers.teamSize, 8u);
    // Code 3 keeps the new values but does not end the wait, so the state stays 0.
    ASSERT_TRUE(Feed(MsgPeerWriter(983).Byte(3)));
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"result 3", "state 0"}));
    // The wait is 2000 ms: after 1999 a change is still refused, and one more millisecond opens it
    // and reports state 1.
    advance(1999);
    EXPECT_FALSE(Context()->CanApplySettings());
    advance(1);
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"state 1"}));
    EXPECT_EQ(Context()->FindServer(TournId(5))->name, u"Arena II");

    // Refused: the values before come back at once.
    settings.name = u"Arena III";
    // Differs from the kept values in both name and team size, so the checks below can tell a full
    // restore from a partial one.
    settings.numbers.teamSize = 2;
    ASSERT_TRUE(Context()->ApplySettings(settings));
    EXPECT_EQ(Context()->FindServer(TournId(5))->name, u"Arena III");
    m_log.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(983).Byte(4)));
    // Code 4 restores first and reports the result after, so a listener told of the result already
    // sees the old values. No wait follows: state 1 comes at once, before and after the result.
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"changed 5", "state 1", "result 4", "state 1"}));
    // The restore goes back to the last values the server kept, not to the name the server was
    // rented under.
    EXPECT_EQ(Context()->FindServer(TournId(5))->name, u"Arena II");
    EXPECT_EQ(Context()->FindServer(TournId(5))->numbers.teamSize, 8u);
    EXPECT_TRUE(Context()->CanApplySettings());
    // The context's timers go before the world they run on stops.
    Context()->Shutdown();
    world->Stop();

    // A result with no change in flight is dropped.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(983).Byte(3))); }), 1u);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(TournContextTest, SearchAnswersFillTheCatalogOnlyForTheCurrentSearch) {
    const uint32_t search = Context()->SearchByName(u"Arena", 0, 10);
    ASSERT_NE(search, 0u);
    // Starting a search empties the catalog and reports it as an empty pass, with 0 because no
    // answer has arrived. The filled pass comes with the answer.
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"search began", "search ended 0"}));
    const std::string two = "<R><Tournaments>" + Server(5, "Active", 9000) + Server(6, "Active", 9000) +
                            Server(5, "Active", 9000) + "</Tournaments></R>";
    // Answers are matched by transaction, so a late answer to an older search cannot fill the
    // catalog of a newer one.
    Answer(search + 100, two);  // another transaction: untouched
    EXPECT_EQ(Context()->GetCatalogCount(), 0u);
    EXPECT_TRUE(m_log.Take().empty());
    Answer(search, two);  // a server listed twice keeps its first entry
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"search began", "entry 5", "entry 6",
                                                      "search ended " + std::to_string(search)}));
    EXPECT_EQ(Context()->GetCatalogCount(), 2u);
    // The answer uses up the request: 0 means that none is waiting.
    EXPECT_EQ(Context()->GetSearchRequest(), 0u);
    ASSERT_NE(Context()->FindCatalogEntry(TournId(6)), nullptr);
    EXPECT_EQ(Context()->FindCatalogEntry(TournId(6))->numbers.teamSize, 5u);
    EXPECT_EQ(Context()->FindServer(TournId(6)), nullptr);  // the catalog is not the player's servers
    // The cursor starts at 0 and is moved on by NextCatalogEntry, which returns null after the
    // last entry.
    unsigned cursor = 0;
    unsigned count = 0;
    while (Context()->NextCatalogEntry(&cursor))
        ++count;
    EXPECT_EQ(count, 2u);
    // A refresh searches the catalog's ids again; an empty id list sends nothing.
    s_searches.sent.clear();
    EXPECT_NE(Context()->RefreshCatalog(), 0u);
    ASSERT_EQ(s_searches.sent.size(), 1u);
    // The refresh names the servers by id, so its text holds server 6's id and not the name first
    // searched for.
    EXPECT_NE(s_searches.sent[0].text.find(IdText(6)), std::string::npos);
    EXPECT_EQ(Context()->SearchByIds(nullptr, 0), 0u);
    // Criteria flags go out in the search layout.
    s_searches.sent.clear();
    TournamentClient::SearchCriteria criteria;
    criteria.flagsOn = TOURN_MATCH_PASSWORD;
    criteria.respawnType = 9;  // both
    Context()->SearchByCriteria(criteria);
    ASSERT_EQ(s_searches.sent.size(), 1u);
    // A flag in flagsOn is written as an element with the value 1.
    EXPECT_NE(s_searches.sent[0].text.find("<Password>1</Password>"), std::string::npos);
    EXPECT_NE(s_searches.sent[0].text.find("Wave"), std::string::npos);
    EXPECT_NE(s_searches.sent[0].text.find("Individual"), std::string::npos);
}

TEST_F(TournContextTest, ThePlayersServersComeFromTheInfoAnswerWithTheirListsAndReminders) {
    // The answer is accepted only while this request is waiting, so the request has to come first.
    Context()->RequestMyServers();  // what Init asks first
    const uint32_t info = Context()->GetInfoRequest();
    ASSERT_NE(info, 0u);
    // Listed as 44 and then 43, so that the check for id order below cannot pass by chance.
    const std::string lists = "<Members><Player Id='" + IdText(44) + "' Time='5'/><Player Id='" + IdText(43) +
                              "' Time='6'/></Members>";
    // Server 8's name holds a control character, which the reminder shows as a space.
    std::string eight = Server(8, "Inactive", 0);
    // The escape ends before the v, which is no hex digit, so the name holds the single character
    // 2 between "Ser" and "ver". The stored name keeps it.
    eight.replace(eight.find("Server 8"), 8, "Ser\x02ver");
    // 7200 minutes, five days, is the reminder's limit: active server 5 at 7200 is told as
    // expiring, and server 7 at 7201 is not. Servers 6 and 8 are told as inactive, which makes
    // three lines for four servers.
    Answer(info, "<R><Tournaments>" + Server(5, "Active", 7200, lists) + Server(6, "Inactive", 0) +
                     Server(7, "Active", 7201) + eight + "</Tournaments></R>");
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"changed 5", "changed 6", "changed 7", "changed 8"}));
    EXPECT_EQ(Context()->FindServer(TournId(8))->name, u"Ser\x02ver");
    // Expiring and inactive servers are told on the system channel.
    EXPECT_EQ(m_chat.lines, (std::vector<std::string>{"14 248468", "14 248469", "14 248469"}));
    const CServer* five = Context()->FindServer(TournId(5));
    ASSERT_NE(five, nullptr);
    ASSERT_EQ(five->lists[TOURN_LIST_MEMBERS].size(), 2u);
    EXPECT_EQ(five->lists[TOURN_LIST_MEMBERS][0].id.data1, 43u);  // kept in id order
    EXPECT_EQ(Context()->GetInfoRequest(), 0u);
    unsigned cursor = 0, mine = 0;
    // All four count, the inactive ones too, because each answer entry named ME as the owner.
    while (Context()->NextMyServer(&cursor))
        ++mine;
    EXPECT_EQ(mine, 4u);
    // The same state again only raises the charge time; no second reminder.
    Context()->Shutdown();  // the poll timer stops
    Context()->RequestMyServers();
    const uint32_t again = Context()->GetInfoRequest();
    // Emptied so that the check at the end sees only reminders from the second answer.
    m_chat.lines.clear();
    Answer(again, "<R><Tournaments>" + Server(5, "Active", 100) + Server(6, "Inactive", 50) + "</Tournaments></R>");
    // An answer of 100 does not lower the stored 7200, while 50 replaces server 6's 0.
    EXPECT_EQ(five->chargeTimeRemaining, 7200u);
    EXPECT_EQ(Context()->FindServer(TournId(6))->chargeTimeRemaining, 50u);
    EXPECT_TRUE(m_chat.lines.empty());
}

TEST_F(TournContextTest, ARentedServerIsPolledEveryTenSecondsUntilThePollsRunOut) {
    agtest::Journal journal;
    agtest::RecordingScene scene{&journal};
    CAgentWorld* world = AgentWorldGet();
    world->Start(AgentContextGet(), &scene);
    uint32_t tick = 0;
    // The rent sends the first request itself; the rest come from the poll timer.
    ASSERT_TRUE(Feed(Rent(5, u"Arena")));
    ASSERT_EQ(s_searches.sent.size(), 1u);
    // While a request is out or the poll timer runs, no second one goes.
    Context()->RequestMyServers();
    EXPECT_EQ(s_searches.sent.size(), 1u);
    std::vector<uint32_t> polls;
    for (int i = 0; i < 12; ++i) {
        // Each answer clears the waiting request and, while polls remain, lets the timer run.
        // Without an answer the request would stay out and block the next one.
        Answer(Context()->GetInfoRequest(), "<R><Tournaments>" + Server(5, "Active", 9000) + "</Tournaments></R>");
        EXPECT_EQ(Context()->GetInfoRequest(), 0u);
        // One whole poll interval passes per round, so the timer can fire at most once before the
        // count is read.
        world->Advance(TournamentClient::CContext::INFO_POLL_MS, ++tick);
        polls.push_back(Context()->GetPollCount());
    }
    // Nine more requests, then the count is spent and the poll stops.
    EXPECT_EQ(s_searches.sent.size(), 10u);
    // Ten rounds spend the ten polls, but the one that takes the count from 1 to 0 sends nothing:
    // one request from the rent and nine from polls make ten. The last two rounds show that the
    // count stays at 0.
    EXPECT_EQ(polls, (std::vector<uint32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}));
    Context()->Shutdown();
    world->Stop();
}

class TournRequestTest : public WorldRequestTest {
protected:
    // This schema already knows the layouts of the requests read below, so none are added here.
    TournRequestTest() : WorldRequestTest(VaraCharPeerSchema()) {}
    // The requests the peer read: numbers in decimal, identifiers in hex,
    // texts as they stand, arrays as their count and items.
    template <class F>
    std::vector<std::string> Read(F senders) {
        std::vector<std::string> out;
        // Runs the senders and turns each message the peer received into one line, starting with
        // its number.
        for (const MsgPeerMessage& message : SentTo(m_worldGame, senders)) {
            std::string line = std::to_string(message.id);
            for (const MsgPeerValue& field : message.fields) {
                // A value is printed by the first of its forms that is not empty. One with no
                // bytes, text or items falls through to its number, so an empty text would show as
                // 0.
                if (!field.bytes.empty()) {
                    line += " " + Hex(field.bytes);
                } else if (!field.text.empty()) {
                    line += " " + std::string(field.text.begin(), field.text.end());
                } else if (!field.items.empty()) {
                    line += " " + std::to_string(field.items.size());
                    // Only the first field of each item is printed, which is enough for lists of
                    // single numbers such as the map ids.
                    for (const auto& item : field.items)
                        line += " " + std::to_string(item.at(0).number);
                } else {
                    line += " " + std::to_string(field.number);
                }
            }
            out.push_back(line);
        }
        return out;
    }
    // As in the fixture above, the portal hooks come before the base set-up and leave after the
    // base tear-down.
    void SetUp() override {
        TournInstallPortal();
        WorldRequestTest::SetUp();
    }
    void TearDown() override {
        WorldRequestTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
};

TEST_F(TournRequestTest, RequestsForKnownServersReachTheGamePeer) {
    TournamentClient::CContext* context = TournamentClientContext();
    // Makes server 5 known by a direct call instead of a message. The information request this
    // causes goes to the portal recorder and so is not among the lines read from the game peer.
    ASSERT_TRUE(context->OnServerRented(TournId(5), u"Arena"));
    const std::string five = TournRequestTest::Hex(IdBytes(5)), nine = TournRequestTest::Hex(IdBytes(9));
    TournamentClient::Settings settings;
    settings.serverId = TournId(5);
    // 300 does not fit a byte, so this also shows that map ids go out in something wider.
    settings.maps = {3, 300};
    settings.description = u"d";
    settings.name = u"n";
    settings.password = u"pw";
    settings.flags = 0x80;
    // The values are all given in member order, and request 344 carries them last in that same
    // order.
    settings.numbers = {2, 1, 20, 1, 500, 5, 15};
    const std::vector<std::string> sent = Read([&] {
        context->AddAdmin(TournId(5), TournId(9));
        context->AddAdmin(TournId(6), TournId(9));  // unknown server: nothing
        context->RemoveBanned(TournId(5), TournId(9));
        context->AddGuild(TournId(5), TournId(9));
        context->AddMember(TournId(5), TournId(9));
        context->SetPassword(TournId(5), u"0123456789abcdefXYZ");  // cut to 16
        context->Request339();
        context->Request342(7, TournId(5));
        context->ApplySettings(settings);
    });
    // Nine calls make eight lines, since the unknown server sends nothing. Request 344 holds the
    // server, the flags (0x80 as 128), the map count with its ids, and then the description ahead
    // of the name and the password.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "329 " + five + " " + nine, "332 " + five + " " + nine, "333 " + five + " " + nine,
                        "334 " + five + " " + nine, "338 " + five + " 0123456789abcdef", "339", "342 7 " + five,
                        "344 " + five + " 128 2 3 300 d n pw 2 1 20 1 500 5 15"}));
    // Sending requests leaves the status alone; in these tests only message 968 changes it.
    EXPECT_EQ(context->GetStatus(), TournamentClient::CContext::STATUS_INITIAL);
    context->Shutdown();
}

// ---- The panels' texts, icons and records ----

TEST(TournPanelsTest, EachMatchFlagHasItsTextAndIconAndTheSharedOnesShare) {
    using namespace TournamentClient;
    // The expected values say whether an id exists, not which one. The rows at the end show that a
    // lookup needs exactly one known flag: 0x40, 0 and two flags combined all give 0.
    const struct {
        uint32_t flag;
        bool text, shortText, icon;
    } cases[] = {
        {TOURN_MATCH_AUTOBALANCE, true, true, true},     {TOURN_MATCH_LOCK_GEAR, true, true, true},
        {TOURN_MATCH_LOCK_SKILLS, true, true, true},     {TOURN_MATCH_DISABLE_STATS, true, true, true},
        {TOURN_MATCH_READY_BUTTON, true, true, true},    {TOURN_MATCH_SPECTATORS, true, true, true},
        {TOURN_MATCH_PASSWORD, true, true, true},        {TOURN_MATCH_NO_GLORY, true, false, true},
        {TOURN_MATCH_TOURN_COMMANDS, true, true, false}, {TOURN_MATCH_FORCE_RESPAWN, true, true, true},
        {0x40, false, false, false},                     {0, false, false, false},
        {TOURN_MATCH_AUTOBALANCE | TOURN_MATCH_LOCK_GEAR, false, false, false},
    };
    std::vector<uint32_t> texts, shortTexts, icons;
    for (const auto& c : cases) {
        EXPECT_EQ(TournMatchFlagTextId(c.flag) != 0, c.text) << c.flag;
        EXPECT_EQ(TournMatchFlagShortTextId(c.flag) != 0, c.shortText) << c.flag;
        EXPECT_EQ(TournMatchFlagIconFileId(c.flag) != 0, c.icon) << c.flag;
        // Left out of the lists, since its shared text and icon would fail the search for
        // duplicates below.
        if (c.flag != TOURN_MATCH_NO_GLORY) {
            if (c.text)
                texts.push_back(TournMatchFlagTextId(c.flag));
            if (c.shortText)
                shortTexts.push_back(TournMatchFlagShortTextId(c.flag));
            if (c.icon)
                icons.push_back(TournMatchFlagIconFileId(c.flag));
        }
    }
    // "No glory" shares "no stats"'s text and icon; every other flag has its own.
    EXPECT_EQ(TournMatchFlagTextId(TOURN_MATCH_NO_GLORY), TournMatchFlagTextId(TOURN_MATCH_DISABLE_STATS));
    // The shared flag is checked by equality here. It has no short text, so there is nothing to
    // compare for that.
    EXPECT_EQ(TournMatchFlagIconFileId(TOURN_MATCH_NO_GLORY), TournMatchFlagIconFileId(TOURN_MATCH_DISABLE_STATS));
    for (std::vector<uint32_t>* ids : {&texts, &shortTexts, &icons}) {
        // Sorting puts equal ids side by side, so adjacent_find reaches the end only when there
        // are no duplicates.
        std::sort(ids->begin(), ids->end());
        EXPECT_EQ(std::adjacent_find(ids->begin(), ids->end()), ids->end());
    }
    EXPECT_NE(TournMatchFlagTextId(TOURN_MATCH_PASSWORD), TournMatchFlagShortTextId(TOURN_MATCH_PASSWORD));
    // The states and the two lists.
    for (uint32_t state : {TOURN_STATE_ACTIVE, TOURN_STATE_INACTIVE, TOURN_STATE_OTHER}) {
        // Each state has two texts, and the detail must differ from the plain one.
        EXPECT_NE(TournStateTextId(state), 0u);
        EXPECT_NE(TournStateDetailTextId(state), TournStateTextId(state));
    }
    // Unknown states and list kinds give 0, the value used for "no text".
    EXPECT_EQ(TournStateTextId(3), 0u);
    EXPECT_EQ(TournStateDetailTextId(3), 0u);
    EXPECT_NE(TournListKindTextId(0), TournListKindTextId(1));
    EXPECT_EQ(TournListKindTextId(2), 0u);
    // The number is the kind plus one, which leaves 0 free for an unknown kind.
    EXPECT_EQ(TournListKindNumber(0), 1u);
    EXPECT_EQ(TournListKindNumber(1), 2u);
    EXPECT_EQ(TournListKindNumber(2), 0u);
}

TEST_F(TournContextTest, ThePanelsThreeRecordsStartEmptyInTheirFirstMode) {
    for (unsigned i = 0; i < TournamentClient::TOURN_PANEL_RECORDS; ++i) {
        const TournamentClient::TournPanelRecord* record = Context()->GetPanelRecord(i);
        ASSERT_NE(record, nullptr);
        // The two counts are added because their sum is 0 only when both lists are empty.
        EXPECT_EQ(record->first.Count() + record->second.Count(), 0u);
        EXPECT_EQ(record->counters[0] + record->counters[1], 0u);
        EXPECT_EQ(record->mode, TournamentClient::TournPanelRecord::MODE_INITIAL);
    }
    // Distinct addresses show that the index picks a record and that the panels do not share one.
    EXPECT_NE(Context()->GetPanelRecord(0), Context()->GetPanelRecord(1));
    // Index 3 is one past the last record and gives null instead of reading beyond the array.
    EXPECT_EQ(Context()->GetPanelRecord(3), nullptr);
}

}  // namespace
