// Runs the portal client against the loopback portal peer in this process
// and prints the conversation: each request as the peer read it, with every
// secret element masked, the replies as the caller heard them, the events
// the listener heard, a dropped link coming back, and the shutdown.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "Core/Platform/Common/Startup.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsLib/StsMain.h"
#include "Services/TokenTable/TokenTable.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Elements whose text is never shown.
constexpr TokenTableEntry s_secretElements[] = {
    {"Password", 1},   {"PasswordToken", 2},   {"PasswordHash", 3}, {"OldPasswordHash", 4}, {"Vl1PasswordHash", 5},
    {"Salt", 6},       {"Verifier", 7},        {"KeyData", 8},      {"Otp", 9},             {"InputValue", 10},
    {"ResumeToken", 11}, {"Token", 12},
};

void DemoWait(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class CDemoResult final : public IPortalCliResultNotify {
public:
    explicit CDemoResult(const char* name) : m_name(name) {}
    void AddRef() override { m_refs.fetch_add(1); }
    void Release() override { m_refs.fetch_sub(1); }
    void OnResult(const StsError& error) override {
        std::printf("  <- %s: result %d (server %u, module %u)\n", m_name, int32_t(error.code), error.server,
                    error.module);
        m_done.store(true);
    }
    void OnReply(CInetMsg*, const IXmlNode* body) override {
        std::printf("  <- %s: reply <%s>\n", m_name, body->Name());
        m_done.store(true);
    }
    void Wait() {
        DemoWait([&] { return m_done.load() && m_refs.load() == 0; });
    }

private:
    const char* m_name;
    std::atomic<int> m_refs{0};
    std::atomic<bool> m_done{false};
};

class CDemoListener final : public IPortalCliEventNotify {
public:
    void OnChannelInfo(CInetMsg* msg, const IXmlNode*) override { Heard("OnChannelInfo", msg); }
    void OnChannelTalk(CInetMsg* msg, const IXmlNode* body) override {
        std::printf("  event OnChannelTalk %s/%s: \"%s\"\n", msg->GetService(), msg->GetCommand(),
                    XmlChildText(body, "Text", ""));
        heard.fetch_add(1);
    }
    void OnLoggedIn(const Guid&) override { std::printf("  event OnLoggedIn\n"); }
    std::atomic<int> heard{0};

private:
    void Heard(const char* what, CInetMsg* msg) {
        std::printf("  event %s %s/%s\n", what, msg->GetService(), msg->GetCommand());
        heard.fetch_add(1);
    }
};

void DemoShowRequest(CPortalPeer& peer, const char* command, const CTokenTable& mask, unsigned nth = 0) {
    StsPeerMessage message;
    if (!peer.WaitFor(command, &message, nullptr, nth)) {
        std::printf("  (the peer saw no %s)\n", command);
        return;
    }
    std::printf("  -> %s/%s\n", message.service.c_str(), message.command.c_str());
    if (message.body.empty())
        return;
    TArray<uint8_t> text;
    XmlFormatForLog(&text, message.body.c_str(), &mask);
    std::printf("%s", reinterpret_cast<const char*>(text.Data()));
}

}  // namespace

int main() {
    TestPlatformStartup();
    StsAppSetProductName(u"VlPortalDemo");
    StsAppStartConsole(u"VlPortalDemo");
    CTokenTable mask(sizeof s_secretElements / sizeof s_secretElements[0], s_secretElements);

    CPortalPeer peer;
    peer.Answer("Auth/ChangeMyLoginName", PORTAL_PEER_PASS);
    peer.Answer("Channel/Join", PORTAL_PEER_BODY, "<Reply><Channel>party</Channel></Reply>");
    peer.Answer("Channel/Talk", PORTAL_PEER_PASS);
    const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
    std::printf("portal peer on %s\n", address.c_str());

    CDemoListener listener;
    PortalCliRegisterListener(&listener);
    PortalCliInitialize(111, address.c_str(), 6112, false, "portal.demo");
    DemoWait([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; });
    DemoWait([&] { return peer.Connections() == 1; });
    std::printf("connected (links up: %u)\n", PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS));

    Guid user = {};
    GuidFromStr("0A0B0C0D-1111-2222-0102-030405060708", &user);
    PortalCliSetLoggedIn(user);

    std::printf("\nlogin name change (hashes of the password, masked):\n");
    CDemoResult rename("ChangeMyLoginName");
    PortalCliChangeMyLoginName(u"ann@example.test", u"correct horse", PH_PASSWORD_SRP2, u"bea@example.test", &rename);
    rename.Wait();
    DemoShowRequest(peer, "ChangeMyLoginName", mask);

    std::printf("\na channel with its events:\n");
    PortalCliChannelRefW party;
    party.channel = u"party";
    PortalCliUserRefW me;
    me.id = user;
    me.name = u"Ann";
    CDemoResult join("Channel/Join");
    PortalCliChannelJoin(party, 4, me, 4, &join);
    join.Wait();
    DemoShowRequest(peer, "Join", mask);
    peer.SendEvent("Channel", "ChannelInfo", "<Event><Channel>party</Channel></Event>");
    peer.SendEvent("Channel", "Talk", "<Event><Text>hello there</Text></Event>");
    DemoWait([&] { return listener.heard.load() >= 2; });

    std::printf("\nthe link drops and comes back:\n");
    peer.Drop();
    DemoWait([&] { return peer.Connections() >= 2 && PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; });
    std::printf("  reconnected (peer connections: %u)\n", peer.Connections());
    CDemoResult talk("Channel/Talk");
    PortalCliChannelTalk(u"party", me, u"back again", &talk, -1, false);
    talk.Wait();
    DemoShowRequest(peer, "Talk", mask);

    std::printf("\nshutdown stages:\n");
    StsAppShutdown();
    std::printf("  done; a request now ends at once:\n");
    CDemoResult late("Session/CreateLinked");
    PortalCliCreateLinkedSession(&late);
    late.Wait();
    PortalCliUnregisterListener(&listener);
    StartupRunExitList();
    return 0;
}
