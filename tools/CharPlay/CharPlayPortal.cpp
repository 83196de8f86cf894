// The portal model of vl2-charplay and the printer of its requests.
#include "tools/CharPlay/CharPlayPortal.h"

#include <chrono>
#include <cstdarg>
#include <map>
#include <memory>
#include <thread>

#include "Engine/Event/Evt.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsLib/StsMain.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/Cli/PlCliRequests.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/PlSquadMsg.h"
#include "Vara/Portal/Portal.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Peers/PortalPvpAnswers.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace PortalClient;

// Feeds the portal model with events and shows the requests it makes, either in process or over a
// loopback peer. In process, XML bodies are parsed, packed and applied straight to the client
// context, and two printer objects take the model's requests. Over the network, the portal client
// talks to a peer, CharPlayPortalPump runs frames until a condition holds, and the expect and
// event steps read from and write to that peer. The mode must be chosen before
// CharPlayPortalStartup, because the hooks are set there; connecting follows once the client
// context exists.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("portal", format, args);
    va_end(args);
}

std::string IdText(const Guid& id) {
    char text[40];
    GuidToStr(id, text, sizeof text);
    return text;
}

// While this is null, group role requests pass without a line.
CharPlayRoleRequestPrinter s_rolePrinter = nullptr;

// Channel names the client makes up (a fresh GUID) are not printed.
class CRequestPrinter final : public IPlCliPortalRequests {
public:
    void ChannelMember(uint32_t, const PortalChannelRef&, uint32_t type, const PlUserRef& user,
                       uint32_t role) override {
        Print("new channel of type %u for %s with role %u", type, IdText(user.id).c_str(), role);
    }
    void ChannelInvite(uint32_t, const PortalChannelRef& channel, uint32_t type, const PlUserRef&,
                       const PlUserRef& target) override {
        Print("invite %s into '%s' of type %u", IdText(target.id).c_str(), CharPlayNarrow(channel.channel).c_str(), type);
    }
    void ChannelJoinExisting(uint32_t, const PortalChannelRef& channel, uint32_t type, const PlUserRef&) override {
        Print("join channel '%s' of user '%s' %s, type %u", CharPlayNarrow(channel.channel).c_str(),
              CharPlayNarrow(channel.name).c_str(), IdText(channel.id).c_str(), type);
    }
    void ChannelSetRole(uint32_t, const char16_t* channelName, const Guid& userId, uint32_t role) override {
        Print("role %u for %s in '%s'", role, IdText(userId).c_str(), CharPlayNarrow(channelName).c_str());
    }
    void SetStatus(uint32_t, const Guid&, uint32_t status) override { Print("status %u", status); }
    void ContactRelation(uint32_t, const PlUserRef&, const PlUserRef& target, uint32_t relation) override {
        Print("relation %u to %s", relation, IdText(target.id).c_str());
    }
    void GroupInvite(uint32_t, const Guid& groupId, const PlUserRef& user, uint32_t) override {
        Print("invite %s into group %s", IdText(user.id).c_str(), IdText(groupId).c_str());
    }
    void GroupRoleData(uint32_t, const Guid&, const char16_t* roleName, const char16_t*, uint32_t rank,
                       uint32_t serviceFlags) override {
        if (s_rolePrinter)
            s_rolePrinter(roleName, rank, serviceFlags);
    }
};

// Only the channel listing is printed; the model makes no other of these
// requests in the scripts.
class CAccountPrinter final : public IPlCliAccountRequests {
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
    void ListChannels(uint32_t, uint32_t b, uint32_t center, uint32_t worldId, uint32_t d, uint32_t e) override {
        Print("list channels %u in centre %u, world %u, value %u, %u", b, center, worldId, d, e);
    }
    void SetGroupRole(const Guid&, const Guid&, const char16_t*) override {}
    // A board query: its board and its window, kept for the script's answer.
    void SendLadder(uint32_t id, const Guid& board, CInetMsgOut* msg) override {
        // The message is copied out as bytes and turned into a string by pointer and count, so no
        // closing zero is needed for the searches below.
        TArray<uint8_t> bytes;
        msg->CopyBytes(&bytes);
        const std::string text(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
        std::string window = "no window";
        // The window kind is found by plain text search, so it depends on the exact spelling and
        // quotes of the attribute. A query with neither type prints "no window".
        if (text.find("type=\"Page\"") != std::string::npos)
            window = "the first 10";
        else if (text.find("type=\"Focus\"") != std::string::npos)
            window = "around a leader";
        Print("ladder query %u for board %s: %s", id, IdText(board).c_str(), window.c_str());
        // One slot only: a newer query replaces the older one, and CharPlayPortalLadderAnswer
        // replies to the newest.
        lastLadder = id;
        lastBoard = board;
    }
    uint32_t lastLadder = 0;
    Guid lastBoard = {};
};

// Static because the context hooks keep the addresses of both printers after CharPlayPortalStartup
// has returned.
CRequestPrinter s_requests;
CAccountPrinter s_account;

// The scripts that play the portal over the network: the loopback portal
// peer, the client's frame and how many of each request were printed.
bool s_network = false;
// The peer made and owned here. It stays empty when a tool lends its own through s_shared, which
// is never deleted here.
std::unique_ptr<CPortalPeer> s_peer;
CPortalPeer* s_shared = nullptr;  // a tool's peer, its client already connected
bool s_connected = false;
void (*s_frame)() = nullptr;
// How many requests of each command have been printed so far, which is also the place of the next
// one to wait for. A command not seen before starts at 0.
std::map<std::string, unsigned> s_expected;

// The condition is tested before the clock, so it runs at least once and a success on a late round
// still counts. The 10 s limit is looked at between rounds, so a slow condition can overrun it.
// The steady clock keeps changes of the system time out of the limit.
template <class F>
bool WaitUntil(F condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Callback for the packers: joins the fixed argument and the trailing bytes into one payload and
// hands it to the model as a network event. Without a client context the event is dropped.
void Apply(void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    if (CContext* portal = PortalClientContextGet())
        portal->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}

// Common path of the XML events: parse, let the given function pack the tree, and have the packer
// call Apply. The text, parser, buffer and heap are locals that outlive the call of pack, so the
// nodes and the packed data stay valid during it. Text that does not parse prints a line and
// changes nothing in the model.
template <class Pack>
void PackAndApply(const std::string& xml, Pack pack) {
    // The parser gets a writable buffer, so the caller's constant string is copied first.
    std::string text = xml;
    XParser parser(1 << 20, 1 << 20);
    TArray<uint8_t> buffer;
    CTempHeap heap(1 << 20);
    if (const IXmlNode* root = parser.Parse(text.data()))
        pack(root, &buffer, &heap);
    else
        Print("unreadable event");
}

}  // namespace

Guid CharPlayGuid(const char* text) {
    Guid id = {};
    GuidFromStr(text, &id);
    return id;
}

void CharPlayPortalUseNetwork() { s_network = true; }

// Also switches to network mode, so a separate call of CharPlayPortalUseNetwork is not needed. The
// peer stays the caller's and must live until CharPlayPortalDisconnect.
void CharPlayPortalUsePeer(CPortalPeer* peer) {
    s_network = true;
    s_shared = peer;
}

// The order matters: the glue's hooks are taken as the base, changed, and set before the client
// context's startup.
void CharPlayPortalStartup() {
    PortalModelStartup();
    ContextHooks hooks = PortalClientGetGlueHooks();
    // Makes the scripts' fixed player the model's own user in both modes.
    hooks.clientUserId = [] { return CharPlayGuid(CHARPLAY_PLAYER_ID); };
    // Over the network the model's requests go to the portal client (the
    // glue's hooks); in process they are printed.
    if (!s_network) {
        hooks.requests = &s_requests;
        hooks.account = &s_account;
    }
    PortalClientSetContextHooks(hooks);
    PortalClientContextStartup();
    // The party's and squad's messages to the game server.
    PlSquadMsgStartup();
}

void CharPlayPortalSetRolePrinter(CharPlayRoleRequestPrinter printer) { s_rolePrinter = printer; }

void CharPlayPortalGroup(const std::string& xml) {
    PackAndApply(xml, [](const IXmlNode* root, TArray<uint8_t>* buffer, CTempHeap* heap) {
        PlEventPackGroup(root, buffer, heap, 0, &Apply, nullptr);
    });
}

void CharPlayPortalLadderAnswer(unsigned leaders) {
    std::string xml = "<Reply><Window><Id>00000000-0000-0000-0000-0000000000f1</Id><Session>1</Session>";
    // With leaders = 2 the keys end in a0 and a1, the names are Guild 1 and Guild 2 and the ranks
    // 1 and 2. The key text has room for one digit, so the ids are well formed up to 10 leaders.
    // Zero gives a window without leaders.
    for (unsigned i = 0; i < leaders; ++i)
        xml += "<Leader><Key>Group:00000000-0000-0000-0000-0000000000a" + std::to_string(i) +
               "</Key><Name>Guild " + std::to_string(i + 1) + "</Name><Entry><Rank>" + std::to_string(i + 1) +
               "</Rank></Entry></Leader>";
    xml += "</Window></Reply>";
    // The query's id goes back as the tag and its board beside it, which ties the answer to that
    // query. Both are copied first, so a new query made while the answer is applied cannot change
    // them.
    const uint32_t tag = s_account.lastLadder;
    const Guid board = s_account.lastBoard;
    PackAndApply(xml, [&](const IXmlNode* root, TArray<uint8_t>* buffer, CTempHeap* heap) {
        PlEventPackLeaderboard(root, board, buffer, heap, 0, tag, &Apply, nullptr);
    });
}

void CharPlayPortalChannel(const std::string& xml) {
    PackAndApply(xml, [](const IXmlNode* root, TArray<uint8_t>* buffer, CTempHeap* heap) {
        PlEventPackChannel(root, buffer, heap, 0, &Apply, nullptr);
    });
}

void CharPlayPortalUser(const std::string& xml) {
    PackAndApply(xml, [](const IXmlNode* root, TArray<uint8_t>* buffer, CTempHeap*) {
        PlEventPackUser(root, buffer, 0, 0, &Apply, nullptr);
    });
}

void CharPlayPortalListing(const std::string& xml) {
    PackAndApply(xml, [](const IXmlNode* root, TArray<uint8_t>* buffer, CTempHeap* heap) {
        PlEventPackChannelListing(root, buffer, heap, 0, &Apply, nullptr);
    });
}


// Needs an existing client context in network mode, as the last step uses it without a check. In
// process it returns before touching any state, so s_connected stays false and the peer steps
// refuse to run.
bool CharPlayPortalConnect(EvtContext* context, void (*frame)()) {
    if (!s_network)
        return true;
    s_frame = frame;
    if (!s_shared) {
        s_peer = std::make_unique<CPortalPeer>();
        // The PvP service of the account's home region answers the competitive
        // play context's queries.
        PortalPeerAnswerPvp(s_peer.get(), NetVaraClientAccountGetHomeRegion());
        StsAppStartConsole(u"vl2-charplay");
        const std::string address = "127.0.0.1:" + std::to_string(s_peer->Port());
        PortalCliInitialize(111, address.c_str(), PORTAL_CLI_DEFAULT_PORT, false, "portal.test");
        // Waits for both ends: the client must count one connection and the peer must have
        // accepted it. Either alone could be true a moment before the other.
        if (!WaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1 && s_peer->Connections() == 1; })) {
            Print("the portal client did not connect to the portal peer");
            return false;
        }
    }
    // From here CharPlayPortalPeer returns the peer and CharPlayPortalDisconnect has work to do. A
    // shared peer comes here directly, since its client is already connected.
    s_connected = true;
    PlGlueStart(context);
    PortalClientContextGet()->RegisterNetHandler();
    return true;
}

// Takes things down in the reverse order of the connection: the model's handler, the glue, the
// client, then the peer. The client is stopped only when it was started here.
void CharPlayPortalDisconnect() {
    if (!s_connected)
        return;
    // Cleared first, so a second call returns at once.
    s_connected = false;
    if (CContext* portal = PortalClientContextGet())
        portal->UnregisterNetHandler();
    PlGlueStop();
    // Reads s_shared to tell whose client it is, so this has to come before the pointer is cleared
    // below.
    if (!s_shared)
        StsAppShutdown();
    s_peer.reset();
    s_shared = nullptr;
    s_frame = nullptr;
}

CPortalPeer* CharPlayPortalPeer() { return !s_connected ? nullptr : s_shared ? s_shared : s_peer.get(); }

// Each round runs the client's frame, then the model's update, then the test, so the condition
// sees what that round delivered. It is tested at least once, after one full round. In process
// there is no frame and just the model is updated.
bool CharPlayPortalPump(const std::function<bool()>& condition) {
    return WaitUntil([&] {
        if (s_frame)
            s_frame();
        if (CContext* portal = PortalClientContextGet())
            portal->Update();
        return condition();
    });
}

bool CharPlayPortalExpect(const std::string& command) {
    if (!s_connected)
        return false;
    StsPeerMessage message;
    std::string body;
    // Passes the count of requests already printed, so the first expected Invite waits for number
    // 0 and the second for number 1. Requests of other commands do not shift it. The wait ends
    // after 10000 ms.
    if (!CharPlayPortalPeer()->WaitFor(command, &message, &body, s_expected[command], 10000)) {
        Print("no %s request reached the portal", command.c_str());
        return false;
    }
    // Counted only after a success, so a step that timed out can be repeated and waits for the
    // same request.
    ++s_expected[command];
    // Its headers but the transaction and the length, which tell nothing of
    // the request.
    std::string headers;
    for (const auto& [name, value] : message.headers)
        if (name != "s" && name != "l")
            headers += " " + name + "=" + value;
    Print("%s request:%s %s", command.c_str(), headers.c_str(), body.empty() ? "(no body)" : body.c_str());
    return true;
}

// The first two words are the protocol and the command; the rest may come in any order and are
// told apart by their form. A repeated sender or channel replaces the earlier one, while quoted
// words are joined into one body. An unknown word stops the step before anything is sent.
bool CharPlayPortalEvent(const std::vector<std::string>& words) {
    if (!s_connected || words.size() < 2)
        return false;
    std::string senderId, senderName, channel, body;
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A prefix test: rfind from position 0 can match only at the start. "from:ID;Bob" gives
        // the id "ID" and the name "Bob". Without a semicolon the word is refused below.
        if (word.rfind("from:", 0) == 0 && word.find(';') != std::string::npos) {
            const size_t semicolon = word.find(';');
            senderId = word.substr(5, semicolon - 5);
            senderName = word.substr(semicolon + 1);
        } else if (word.rfind("channel:", 0) == 0) {
            channel = word.substr(8);
        } else if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
            // Runs between the outer quotes. A backslash is dropped and the character after it
            // taken as it is, so a\"b becomes a"b. A backslash right before the closing quote has
            // nothing to escape and is kept.
            for (size_t c = 1; c + 1 < word.size(); ++c)
                body += word[c] == '\\' && c + 2 < word.size() ? word[++c] : word[c];
        } else {
            Print("event word '%s' is not one", word.c_str());
            return false;
        }
    }
    // A channel without a sender still takes the second path, with an empty sender, and it is for
    // the peer to accept or refuse it.
    if (senderId.empty() && channel.empty()) {
        CharPlayPortalPeer()->SendEvent(words[0], words[1], body);
    } else if (!CharPlayPortalPeer()->SendEventFrom(words[0], words[1], body, senderId, senderName, channel)) {
        Print("the peer names no sender '%s;%s'", senderId.c_str(), senderName.c_str());
        return false;
    }
    // Printed after the send, so a refused sender leaves only the refusal line. The body is not
    // shown, and missing parts print as empty text.
    Print("event %s/%s%s%s%s%s", words[0].c_str(), words[1].c_str(), senderName.empty() ? "" : " from ",
          senderName.c_str(), channel.empty() ? "" : " on ", channel.c_str());
    return true;
}
