// The portal model of vl2-charplay and the printer of its requests.
#include "tools/CharPlay/CharPlayPortal.h"

#include <cstdarg>

#include "Services/InetMsg/InetMsgOut.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/Cli/PlCliRequests.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlSquadMsg.h"
#include "Vara/Portal/Portal.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace PortalClient;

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
        TArray<uint8_t> bytes;
        msg->CopyBytes(&bytes);
        const std::string text(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
        std::string window = "no window";
        if (text.find("type=\"Page\"") != std::string::npos)
            window = "the first 10";
        else if (text.find("type=\"Focus\"") != std::string::npos)
            window = "around a leader";
        Print("ladder query %u for board %s: %s", id, IdText(board).c_str(), window.c_str());
        lastLadder = id;
        lastBoard = board;
    }
    uint32_t lastLadder = 0;
    Guid lastBoard = {};
};

CRequestPrinter s_requests;
CAccountPrinter s_account;

void Apply(void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    if (CContext* portal = PortalClientContextGet())
        portal->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}

template <class Pack>
void PackAndApply(const std::string& xml, Pack pack) {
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

void CharPlayPortalStartup() {
    PortalModelStartup();
    ContextHooks hooks = PortalClientGetGlueHooks();
    hooks.clientUserId = [] { return CharPlayGuid(CHARPLAY_PLAYER_ID); };
    hooks.requests = &s_requests;
    hooks.account = &s_account;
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
    for (unsigned i = 0; i < leaders; ++i)
        xml += "<Leader><Key>Group:00000000-0000-0000-0000-0000000000a" + std::to_string(i) +
               "</Key><Name>Guild " + std::to_string(i + 1) + "</Name><Entry><Rank>" + std::to_string(i + 1) +
               "</Rank></Entry></Leader>";
    xml += "</Window></Reply>";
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

void CharPlayPortalPost(uint32_t kind, const uint8_t* bytes, uint32_t count) {
    Apply(nullptr, kind, nullptr, 0, bytes, count);
}
