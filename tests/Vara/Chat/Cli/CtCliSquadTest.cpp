// The chat follows the squad context: the markers a player's character
// places, moves or clears are told on InfoSquad (31) with that player's
// name; markers from a character that is no player's, or one the character
// context does not know, tell nothing. The player's subgroup of the squad
// (as the portal's member values place it) is the party channel (36).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Chat/CtApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Squad/SquadCli.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

// Records what the chat tells its listeners, in order of arrival. The text is copied into an owned
// string, so a recorded line can still be compared after the chat's own line object is gone. Of
// the channels only the party channel is counted.
class CSquadLines final : public ChatClient::IContextNotify {
public:
    void OnLineAdded(ChatClient::CChannel* channel, const ChatClient::CLine& line) override {
        lines.push_back({channel->GetChatChannel(), line.displayType, line.text.Str()});
    }
    void OnChannelCreated(ChatClient::CChannel* channel) override {
        // The comparison adds 1 for the party channel and 0 for the others.
        partyMade += channel->GetChatChannel() == CHAT_CHANNEL_PARTY;
    }
    void OnChannelDestroyed(ChatClient::CChannel* channel) override {
        partyGone += channel->GetChatChannel() == CHAT_CHANNEL_PARTY;
    }
    // The difference of the two counts is the number of party channels open now, however often one
    // was replaced.
    unsigned partyMade = 0, partyGone = 0;
    struct Line {
        uint32_t channel, displayType;
        std::u16string text;
    };
    std::vector<Line> lines;
};

class ChatSquadTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        m_chat.Start();
        m_chat.AttachSquad(&m_squad);
        m_chat.AddListener(&m_lines);
    }
    void TearDown() override {
        // The listener goes first, so m_lines records nothing of what Stop does to the channels.
        m_chat.RemoveListener(&m_lines);
        m_chat.Stop();
        CharCliLocalTest::TearDown();
    }

    ChatClient::CContext m_chat;
    SquadClient::CContext m_squad;
    CSquadLines m_lines;
};

// A null words pointer becomes an empty string, since a std::u16string must not be built from
// null.
std::u16string SquadLineWords(TextCoded coded) { return coded.words ? coded.words : u""; }

TEST_F(ChatSquadTest, MarkersAPlayersCharacterPlacesAreToldOnInfoSquadWithThePlayersName) {
    // The id 40 is what the marker calls below pass as the acting character. Monster 41 is known
    // to the character context but has no player, and 99 is never joined, which gives the two
    // kinds of silent source.
    CharClient::CCharacter* hero = JoinLocalPlayer(3, 40, u"Hero");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->GetPlayer(), nullptr);
    const TextCoded name = hero->GetPlayer()->GetDisplayName();
    ASSERT_FALSE(name.IsEmpty());
    ASSERT_NE(Monster(41), nullptr);

    const SquadVec4 here{10.0f, 20.0f, 30.0f, 1};
    // SetAllMarkers replaces both kinds at once, and the line told depends on which kind is empty
    // in the new state: both empty tells that the markers are cleared, only locations filled tells
    // that the agents are cleared, only agents filled tells that the locations are cleared, and
    // both filled tells nothing.
    SquadMarkerState agentsOnly;
    agentsOnly.agentIds[6] = 41;
    SquadMarkerState locationsOnly;
    locationsOnly.locations[1] = here;
    SquadMarkerState both = agentsOnly;
    both.locations[1] = here;
    // Builds the expected line with the text encoder itself: the player's name is the first
    // parameter and the slot's marker name, itself a coded text, the second. The texts are made
    // while the table is built, before any case acts.
    const auto withMarker = [&](uint32_t textId, uint32_t slot) {
        return SquadLineWords(TextEncodeStrWithParams(
            textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name),
                     TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextEncodeStr(SquadMarkerGetNameTextId(slot)))}));
    };
    const auto plain = [&](uint32_t textId) {
        return SquadLineWords(TextEncodeStrWithParams(textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)}));
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::u16string heard;  // empty: nothing is told
    };
    // The cases share one squad context and run in this order, so each clearing case works on the
    // marker the case before it placed, such as location slot 2 and agent slot 5.
    const std::vector<Case> cases = {
        {"location placed", [&] { m_squad.SetLocationMarker(40, 2, here); },
         withMarker(CHAT_TEXT_SQUAD_LOCATION_SET, 2)},
        {"location cleared", [&] { m_squad.SetLocationMarker(40, 2, SquadMarkerState::EmptyLocation()); },
         withMarker(CHAT_TEXT_SQUAD_LOCATION_CLEARED, 2)},
        {"agent set", [&] { m_squad.SetAgentMarker(40, 5, 41); }, withMarker(CHAT_TEXT_SQUAD_AGENT_SET, 5)},
        {"agent cleared", [&] { m_squad.SetAgentMarker(40, 5, 0); }, withMarker(CHAT_TEXT_SQUAD_AGENT_CLEARED, 5)},
        {"all cleared", [&] { m_squad.SetAllMarkers(40, SquadMarkerState()); }, plain(CHAT_TEXT_SQUAD_MARKERS_CLEARED)},
        {"agents cleared", [&] { m_squad.SetAllMarkers(40, locationsOnly); }, plain(CHAT_TEXT_SQUAD_AGENTS_CLEARED)},
        {"locations cleared", [&] { m_squad.SetAllMarkers(40, agentsOnly); },
         plain(CHAT_TEXT_SQUAD_LOCATIONS_CLEARED)},
        {"both kinds set", [&] { m_squad.SetAllMarkers(40, both); }, u""},
        {"a monster's", [&] { m_squad.SetLocationMarker(41, 0, here); }, u""},
        {"an unknown character's", [&] { m_squad.SetLocationMarker(99, 0, here); }, u""},
        {"no character (an agent coming into view)", [&] { m_squad.SetAgentMarker(0, 3, 0); }, u""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the count below covers this case's act alone.
        m_lines.lines.clear();
        c.act();
        if (c.heard.empty()) {
            EXPECT_TRUE(m_lines.lines.empty()) << c.what;
            continue;
        }
        // This is an ASSERT because the checks after it index the first line, which must exist.
        ASSERT_EQ(m_lines.lines.size(), 1u) << c.what;
        EXPECT_EQ(m_lines.lines[0].channel, uint32_t{CHAT_CHANNEL_INFOSQUAD}) << c.what;
        EXPECT_EQ(m_lines.lines[0].displayType, 13u) << c.what;  // InfoSquad's own look
        EXPECT_EQ(m_lines.lines[0].text, c.heard) << c.what;
    }

    // A chat that no longer follows the squad hears nothing of it.
    m_chat.AttachSquad(nullptr);
    m_lines.lines.clear();
    // The same kind of call by character 40 told a line in the first case, so silence here comes
    // from the detached squad.
    m_squad.SetLocationMarker(40, 4, here);
    EXPECT_TRUE(m_lines.lines.empty());
}

constexpr char SQUAD_CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";

// The hook hands out the id that also stands in the member XML, which is how the client is found
// among the squad's members.
Guid SquadClientId() {
    Guid guid = {};
    GuidFromStr(SQUAD_CLIENT_ID, &guid);
    return guid;
}

// The squad as the real portal model and squad context take it up.
class ChatSquadSubgroupTest : public ChatSquadTest {
protected:
    // The portal and its hooks are set up before the base fixture starts the chat. The squad
    // context starts last, once the chat is attached to both it and the portal.
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] { return SquadClientId(); };
        hooks.accountFlag32 = [] { return true; };
        PortalClientSetContextHooks(hooks);
        ChatSquadTest::SetUp();
        if (HasFatalFailure())
            return;
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        m_chat.AttachPortal(m_portal);
        m_squad.StartUp();
    }
    void TearDown() override {
        m_squad.ShutDown();
        ChatSquadTest::TearDown();
        // The hooks are shared beyond this fixture, so the glue hooks are put back for the tests
        // that follow.
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    // The squad channel with the client in subgroup mine and a mate in his.
    void Squad(unsigned mine, unsigned mates) {
        const auto user = [](const std::string& id, unsigned subgroup) {
            return "<User><UserId>" + id + "</UserId><Role>member</Role><AppData><Subgroup scope='vl2cn'>" +
                   std::to_string(subgroup) + "</Subgroup></AppData></User>";
        };
        std::string xml = "<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/>"
                                "<Members>" + user(SQUAD_CLIENT_ID, mine) +
                                user("07000000-0000-0000-0000-000000000000", mates) + "</Members></Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        // The packed event is handed to Apply with m_portal as its user pointer, and has been
        // taken up by the time this returns, so tests can check the result at once.
        PlEventPackChannel(parser.Parse(xml.data()), &buffer, &heap, 0, &Apply, m_portal);
    }
    // Static, so that it can be passed as a plain function pointer. It joins the fixed argument
    // and the trailing bytes into one payload and feeds that to the portal context as a net event.
    // The cast must match the pointer type given as user.
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    // A missing channel stays null through the cast, so tests can compare the result with nullptr.
    ChatClient::CChannelPortal* Party() const {
        return static_cast<ChatClient::CChannelPortal*>(m_chat.GetChannel(CHAT_CHANNEL_PARTY));
    }

    PortalClient::CContext* m_portal = nullptr;
};

TEST_F(ChatSquadSubgroupTest, ThePlayersSubgroupIsThePartyChannelUntilThePlayerLeavesTheSquad) {
    Squad(3, 3);
    ASSERT_NE(m_portal->GetClientSquad(), nullptr);
    ASSERT_NE(Party(), nullptr);
    EXPECT_EQ(Party()->GetPortalChannel(), m_portal->GetClientSquad());
    EXPECT_EQ(Party()->GetSubGroup(), 3);

    // A mate moving leaves the player's subgroup; the player moving takes
    // the new one (one party channel at a time).
    Squad(3, 5);
    ASSERT_NE(Party(), nullptr);
    EXPECT_EQ(Party()->GetSubGroup(), 3);
    Squad(5, 5);
    ASSERT_NE(Party(), nullptr);
    EXPECT_EQ(Party()->GetSubGroup(), 5);
    // Exactly one party channel is open after the moves: if the move to subgroup 5 replaced the
    // first channel, two were made and one is gone.
    EXPECT_EQ(m_lines.partyMade, m_lines.partyGone + 1);

    // Leaving the squad takes the subgroup's channel.
    m_squad.OnClientLeft(m_portal->GetClientSquad(), m_portal->GetClientUser(), 4);
    EXPECT_EQ(Party(), nullptr);
    EXPECT_EQ(m_lines.partyMade, m_lines.partyGone);
}

// The squad's notices as "channel text-id".
class CSquadNotices final : public IWldChat {
public:
    void AddCoded(uint32_t channel, uint32_t, TextCoded coded, const char16_t*) override {
        uint32_t id = 0;
        // Reads the leading text id only and ignores what follows it. Each word holds one digit in
        // base WORD_VALUE_RANGE, highest first, offset by WORD_VALUE_BASE; WORD_BIT_MORE marks
        // that another digit follows. Digits 2 and 5 give 2 * WORD_VALUE_RANGE + 5. Null words
        // give 0.
        for (const char16_t* w = coded.words; w && *w; ++w) {
            id = id * WORD_VALUE_RANGE + ((*w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
            if (!(*w & WORD_BIT_MORE))
                break;
        }
        lines.push_back(std::to_string(channel) + " " + std::to_string(id));
    }
    std::vector<std::string> lines;
};

// The leader leaving is told to the controlled player unless the leader is
// that player's own account; nobody is told without a controlled player,
// nor when a plain member leaves.
TEST_F(ChatSquadSubgroupTest, ALeaderLeavingIsToldToEveryoneButTheLeadersOwnPlayer) {
    const std::string mate = "07000000-0000-0000-0000-000000000000";
    const std::string own = "5A5A5A5A-5A5A-5A5A-5A5A-5A5A5A5A5A5A";  // the controlled player's account
    // Sends a full member list in which the client is always present. A member leaves by being
    // absent from the next list, while the squad itself goes on.
    const auto channel = [&](const std::vector<std::pair<std::string, const char*>>& members) {
        std::string xml = "<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/><Members>"
                          "<User><UserId>" + std::string(SQUAD_CLIENT_ID) + "</UserId><Role>member</Role></User>";
        for (const auto& [id, role] : members)
            xml += "<User><UserId>" + id + "</UserId><Role>" + role + "</Role></User>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        // The joined string is a temporary that lives until the end of this full expression, so
        // the parsed text stays valid during the packing.
        PlEventPackChannel(parser.Parse((xml + "</Members></Event>").data()), &buffer, &heap, 0, &Apply, m_portal);
    };
    CSquadNotices notices;
    WldSetChat(&notices);
    struct Case {
        const char* what;
        bool controlled;  // a controlled player exists
        std::string leaving;
        const char* role;
        // The expected notices in CSquadNotices form, so "15 616948" is text 616948 on channel 15.
        std::vector<std::string> heard;
    };
    // The case without a controlled player must come first, because the player joined for the
    // second case stays for the rest.
    const std::vector<Case> cases = {
        {"no controlled player", false, mate, "admin", {}},
        {"the mate leads", true, mate, "admin", {"15 616948"}},
        {"the player's own account leads", true, own, "admin", {}},
        {"a plain member", true, mate, "member", {}},
    };
    for (const Case& c : cases) {
        if (c.controlled && !Context()->GetControlledPlayer()) {
            ASSERT_NE(JoinLocalPlayer(3, 40), nullptr);
        }
        channel({{c.leaving, c.role}});
        // Shows that the squad was really there, so a silent case can't pass merely for want of
        // one.
        ASSERT_NE(m_squad.GetSquadChannel(), nullptr) << c.what;
        // Drops whatever the joining told, leaving only the notices of the departure below.
        notices.lines.clear();
        channel({});
        EXPECT_EQ(notices.lines, c.heard) << c.what;
    }
    // The chat pointer set above refers to a local object, so it is taken back before notices goes
    // out of scope.
    WldSetChat(nullptr);
}

}  // namespace
