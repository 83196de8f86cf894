// Runs the portal client against the loopback portal peer in this process
// and prints the conversation: a login over TLS with a second factor (the
// first argument: totp, sms, emailcode, prompt or smartphone; totp when
// none), each request as the peer read it with every secret element masked,
// the replies as the caller heard them, the events the listener heard, a
// dropped link and the session resuming by itself (by its TLS session, then,
// once the portal forgot that, by its resume token), the logout, and the
// shutdown stages as a module of the process sees them.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "Core/Platform/Common/Startup.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuth.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/TokenTable/TokenTable.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Elements whose text is never shown.
constexpr TokenTableEntry s_secretElements[] = {
    {"Password", 1},   {"PasswordToken", 2},   {"PasswordHash", 3}, {"OldPasswordHash", 4}, {"Vl1PasswordHash", 5},
    {"Salt", 6},       {"Verifier", 7},        {"KeyData", 8},      {"Otp", 9},             {"InputValue", 10},
    {"ResumeToken", 11}, {"Token", 12},
};

// Steps that did not happen in time; the exit status says whether any.
std::atomic<int> s_missed{0};

// The condition is polled up to 4000 times with 5 ms between, so a step gets at least 20 seconds.
// It is evaluated again after the loop, so it must be free of side effects. A timeout is printed
// and counted, but the demo goes on with the next step.
void DemoWait(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!done()) {
        std::printf("  (this step did not finish in time)\n");
        s_missed.fetch_add(1);
    }
}

// The result lives on main's stack, so Release only lowers a count and deletes nothing. Each
// request gets an object of its own, because m_done is not reset.
class CDemoResult final : public IPortalCliResultNotify {
public:
    explicit CDemoResult(const char* name) : m_name(name) {}
    void AddRef() override { m_refs.fetch_add(1); }
    void Release() override { m_refs.fetch_sub(1); }
    void OnResult(const StsError& error) override {
        std::printf("  <- %s: result %d (server %u, module %u)\n", m_name, int32_t(error.code), error.server,
                    error.module);
        // The flag is set after the line is printed, so a caller returning from Wait finds the
        // output already in its place.
        m_done.store(true);
    }
    void OnReply(CInetMsg*, const IXmlNode* body) override {
        std::printf("  <- %s: reply <%s>\n", m_name, body->Name());
        m_done.store(true);
    }
    void Wait() {
        // An answer alone is not enough: the client may still hold a reference and call Release
        // after it. Waiting for the count to reach 0 as well keeps the object alive until that
        // last call.
        DemoWait([&] { return m_done.load() && m_refs.load() == 0; });
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* m_name;
    std::atomic<int> m_refs{0};
    std::atomic<bool> m_done{false};
};

// The login's result object: prints what the caller hears.
class CDemoLogin final : public IPortalCliAuthNotify {
public:
    // Release marks the end of the login, whatever came before it. Main waits for this flag and
    // not for OnDone or OnError, because the object must stay in place until the client has let go
    // of it.
    void Release() override {
        std::printf("  <- login: released\n");
        released.store(true);
    }
    void OnDone(const PortalCliShortError& error) override {
        std::printf("  <- login: done %d (server %u, module %u)\n", error.code, error.server, error.module);
    }
    void OnError(const StsError& error) override {
        std::printf("  <- login: error %d (server %u, module %u)\n", int32_t(error.code), error.server,
                    error.module);
    }
    void OnLoggedIn(const Guid& userId, bool emailVerified, const char* host) override {
        // A GUID's text takes 36 characters, or 38 with braces, so 40 bytes hold either form and
        // the terminator.
        char text[40];
        GuidToStr(userId, text, sizeof text);
        std::printf("  <- login: logged in as %s (e-mail verified %d) at %s\n", text, int(emailVerified), host);
    }
    void OnAuthState(uint32_t authType) override {
        std::printf("  <- login: waits, auth type %u\n", authType);
        // Leaving PORTAL_AUTH_TYPE_UNKNOWN is what tells main that a second factor is wanted, and
        // the stored value decides how main answers.
        state.store(authType);
    }
    void OnPromptHeader(const char16_t* text) override {
        std::printf("  <- login: prompt header \"%s\"\n", Narrow(text).c_str());
    }
    void OnPromptInput(const char16_t* message, const Guid& inputId) override {
        char text[40];
        GuidToStr(inputId, text, sizeof text);
        std::printf("  <- login: prompt input \"%s\" (%s)\n", Narrow(message).c_str(), text);
    }
    void OnProvider(const char* provider) override { std::printf("  <- login: provider %s\n", provider); }

    std::atomic<uint32_t> state{PORTAL_AUTH_TYPE_UNKNOWN};
    std::atomic<bool> released{false};

private:
    // The demo's texts are ASCII.
    static std::string Narrow(const char16_t* text) {
        std::string narrow;
        // A UTF-16 unit outside ASCII becomes one question mark, so a character stored as a
        // surrogate pair gives two. The text must not be null.
        for (; *text; ++text)
            narrow += *text < 0x80 ? char(*text) : '?';
        return narrow;
    }
};

// A module of the process: prints each shutdown stage as it reaches it.
class CDemoModule final : public IStsModule {
public:
    void Initialize() override {}
    void ClientStartCleanup() override { std::printf("  stage: client clean-up starts\n"); }
    // The module has no work pending, so it answers true at the first query.
    bool ClientQueryDestroy() override {
        std::printf("  stage: client modules destroyed\n");
        return true;
    }
    void ServerStartCleanup() override { std::printf("  stage: server clean-up starts\n"); }
    bool ServerQueryDestroy() override {
        std::printf("  stage: server modules destroyed\n");
        return true;
    }
};

// One listener serves the whole run. Its callbacks set flags and counters that main polls through
// DemoWait, which is why they are atomic. The flags stay set until main clears them.
class CDemoListener final : public IPortalCliEventNotify {
public:
    void OnChannelInfo(CInetMsg* msg, const IXmlNode*) override { Heard("OnChannelInfo", msg); }
    void OnChannelTalk(CInetMsg* msg, const IXmlNode* body) override {
        std::printf("  event OnChannelTalk %s/%s: \"%s\"\n", msg->GetService(), msg->GetCommand(),
                    XmlChildText(body, "Text", ""));
        // Talk and the events that go through Heard share this counter, so main can wait for a
        // number of events whatever their order.
        heard.fetch_add(1);
    }
    void OnLoggedIn(const Guid&) override { std::printf("  event OnLoggedIn\n"); }
    void OnLoggedOut() override {
        std::printf("  event OnLoggedOut\n");
        loggedOut.store(true);
    }
    void OnLoginFailed(const PortalCliShortError& error) override {
        std::printf("  event OnLoginFailed %d\n", error.code);
    }
    void OnResumed() override {
        std::printf("  event OnResumed\n");
        resumed.store(true);
    }
    // The token is sealed with the user's key; only its size is shown.
    void OnPasswordToken(uint32_t version, const uint8_t*, unsigned count) override {
        std::printf("  event OnPasswordToken version %u, %u sealed bytes\n", version, count);
    }
    std::atomic<int> heard{0};
    std::atomic<bool> loggedOut{false};
    std::atomic<bool> resumed{false};

private:
    void Heard(const char* what, CInetMsg* msg) {
        std::printf("  event %s %s/%s\n", what, msg->GetService(), msg->GetCommand());
        heard.fetch_add(1);
    }
};

// Waits for the request numbered nth of that command, counting from 0, and prints it with the
// elements named in the mask hidden. A request that does not come counts as a missed step, and one
// without a body prints only its heading.
void DemoShowRequest(CPortalPeer& peer, const char* command, const CTokenTable& mask, unsigned nth = 0) {
    StsPeerMessage message;
    if (!peer.WaitFor(command, &message, nullptr, nth)) {
        std::printf("  (the peer saw no %s)\n", command);
        s_missed.fetch_add(1);
        return;
    }
    std::printf("  -> %s/%s\n", message.service.c_str(), message.command.c_str());
    if (message.body.empty())
        return;
    TArray<uint8_t> text;
    XmlFormatForLog(&text, message.body.c_str(), &mask);
    std::printf("%s", reinterpret_cast<const char*>(text.Data()));
}


// The name is what the command line is compared with, and the reply is sent as it stands to the
// first StartSsoLogin.
struct DemoFactor {
    const char* name;
    const char* reply;  // the StartSsoLogin reply that asks for it
};

// The first entry is the default. The entry for prompt names no AuthType and carries a question
// instead; its InputId must be the same GUID main parses for its answer.
constexpr DemoFactor DEMO_FACTORS[] = {
    {"totp", "<Reply><AuthType>Totp</AuthType></Reply>"},
    {"sms", "<Reply><AuthType>SMS</AuthType></Reply>"},
    {"emailcode", "<Reply><AuthType>Email</AuthType><AuthPromptInput/></Reply>"},
    {"prompt",
     "<Reply><AuthPromptHeader>Security questions</AuthPromptHeader><AuthPromptInput><Message>First pet?</Message>"
     "<InputId>5E1EC7ED-0000-4000-8000-000000000001</InputId></AuthPromptInput></Reply>"},
    {"smartphone", "<Reply><AuthType>Smartphone</AuthType><RequestId>approve-1</RequestId></Reply>"},
};

// The replies to the login, to the TLS-resumed login and to Resume all carry this id, so a resumed
// session belongs to the same user.
constexpr char DEMO_USER[] = "0A0B0C0D-1111-2222-0102-030405060708";
constexpr char DEMO_RESUME[] = "11111111-2222-3333-4444-555555555555";

}  // namespace

int main(int argc, char** argv) {
    const DemoFactor* factor = &DEMO_FACTORS[0];
    if (argc > 1) {
        // The default is dropped as soon as an argument is given, so an unknown name ends with the
        // usage line and status 2 before anything is started, and does not fall back to totp.
        factor = nullptr;
        for (const DemoFactor& f : DEMO_FACTORS)
            if (std::strcmp(argv[1], f.name) == 0)
                factor = &f;
        if (!factor) {
            std::fprintf(stderr, "usage: VlPortalDemo [totp|sms|emailcode|prompt|smartphone]\n");
            return 2;
        }
    }
    TestPlatformStartup();
    // The test chain has to be trusted before the first handshake, which the login starts further
    // down.
    TlsTestStandardChain().Trust();
    StsAppSetProductName(u"VlPortalDemo");
    // The links the demo drops come back at once, not after a real portal's five seconds.
    StsSocketSetRetrySpacing(PORTAL_PEER_RETRY_SPACING_MS);
    StsAppStartConsole(u"VlPortalDemo");
    CDemoModule module;
    // The module is a local of main, so StsAppShutdown has to run before main returns; its stage
    // lines are printed during that call.
    StsAppRegisterModule(&module);
    CTokenTable mask(sizeof s_secretElements / sizeof s_secretElements[0], s_secretElements);

    // Both ways to finish the second factor get this same reply: UpgradeSsoLogin for a code or an
    // answered question, WaitForSsoAuthz for the smartphone.
    const std::string loggedIn = std::string("<Reply><UserId>") + DEMO_USER + "</UserId><ResumeToken>" + DEMO_RESUME +
                                 "</ResumeToken><EmailVerified>1</EmailVerified><PasswordToken>AQID+g==</PasswordToken>"
                                 "<PasswordTokenVersion>srp2</PasswordTokenVersion></Reply>";
    // The peer learns its answers before the client is initialised, so no request can arrive ahead
    // of its reply.
    CPortalPeer peer;
    peer.Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    peer.Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, factor->reply);
    peer.Answer("Auth/UpgradeSsoLogin", PORTAL_PEER_BODY, loggedIn);
    peer.Answer("Auth/WaitForSsoAuthz", PORTAL_PEER_BODY, loggedIn);
    peer.Answer("Auth/Resume", PORTAL_PEER_BODY, std::string("<Reply><UserId>") + DEMO_USER + "</UserId></Reply>");
    // A link whose TLS resumed the login's TLS session is that login's.
    peer.AnswerResumed("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                       std::string("<Reply><UserId>") + DEMO_USER + "</UserId></Reply>");
    peer.Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
    peer.Answer("Auth/ChangeMyLoginName", PORTAL_PEER_PASS);
    peer.Answer("Channel/Join", PORTAL_PEER_BODY, "<Reply><Channel>party</Channel></Reply>");
    peer.Answer("Channel/Talk", PORTAL_PEER_PASS);
    const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
    std::printf("portal peer on %s\n", address.c_str());

    CDemoListener listener;
    // Registering before PortalCliInitialize means the listener is in place for the first event
    // the connection may bring.
    PortalCliRegisterListener(&listener);
    PortalCliInitialize(111, address.c_str(), 6112, false, "portal.test");
    // The client's count and the peer's are separate, and either side may see the link first, so
    // both are awaited before the demo goes on.
    DemoWait([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; });
    DemoWait([&] { return peer.Connections() == 1; });
    std::printf("connected (links up: %u)\n", PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS));

    std::printf("\nlogin over TLS with the second factor \"%s\" (secrets masked):\n", factor->name);
    CDemoLogin login;
    PortalCliLogin(u"ann@example.test", u"correct horse", 1, &login, nullptr);
    // The wait ends either way: the portal asks for a second factor, or the login is released
    // without one, as after an error.
    DemoWait([&] { return login.released.load() || login.state.load() != PORTAL_AUTH_TYPE_UNKNOWN; });
    DemoShowRequest(peer, "StartTls", mask);
    std::printf("  (TLS handshakes the peer completed: %d)\n", peer.TlsHandshakes());
    DemoShowRequest(peer, "GetHostname", mask);
    DemoShowRequest(peer, "StartSsoLogin", mask);
    // The type is read once, so the answer sent and the request shown below are chosen from the
    // same value.
    const uint32_t state = login.state.load();
    if (state == PORTAL_AUTH_TYPE_MULTI_INPUT) {
        Guid input = {};
        GuidFromStr("5E1EC7ED-0000-4000-8000-000000000001", &input);
        const PortalCliPromptInput answers[] = {{input, u"Rex"}};
        PortalCliSubmitAuthPrompt(answers, 1, false);
    } else if (state == PORTAL_AUTH_TYPE_SMS || state == PORTAL_AUTH_TYPE_EMAIL_CODE ||
               state == PORTAL_AUTH_TYPE_TOTP) {
        // The three code types take the same call. The smartphone needs none, since its approval
        // comes as the reply to WaitForSsoAuthz, and a login that never asked is left alone too.
        PortalCliSubmitOtp(u"493817", true);
    }
    DemoWait([&] { return login.released.load(); });
    DemoShowRequest(peer, state == PORTAL_AUTH_TYPE_SMARTPHONE ? "WaitForSsoAuthz" : "UpgradeSsoLogin", mask);

    std::printf("\nlogin name change (hashes of the password, masked):\n");
    CDemoResult rename("ChangeMyLoginName");
    PortalCliChangeMyLoginName(u"ann@example.test", u"correct horse", PH_PASSWORD_SRP2, u"bea@example.test", &rename);
    rename.Wait();
    DemoShowRequest(peer, "ChangeMyLoginName", mask);

    std::printf("\na channel with its events:\n");
    // The id is available only after the login has finished, so the channel steps must come after
    // it.
    Guid user = PortalCliGetLoggedIn();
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
    // Two events were sent, ChannelInfo and Talk. Waiting for both keeps their lines above the
    // heading of the next step.
    DemoWait([&] { return listener.heard.load() >= 2; });

    std::printf("\nthe link drops; the session resumes by itself with its TLS session:\n");
    peer.Drop();
    DemoWait([&] { return listener.resumed.load(); });
    std::printf("  reconnected (peer connections: %u, TLS handshakes: %d, of them resumed: %d)\n",
                peer.Connections(), peer.TlsHandshakes(), peer.TlsResumed());
    // The index 1 asks for the second StartSsoLogin, since the login itself sent number 0. On the
    // resumed TLS session the peer answers it with the user's id and asks for no second factor.
    DemoShowRequest(peer, "StartSsoLogin", mask, 1);

    std::printf("\nthe link drops again and the portal has forgotten the TLS session; the resume token goes:\n");
    // The flag is still true from the first drop. Without clearing it before the next one, the
    // wait below would return at once and the counts would be printed too early.
    listener.resumed.store(false);
    // The peer has to forget its TLS sessions before the link drops, or the quick reconnect could
    // resume by TLS again and no Resume request would be sent.
    peer.ForgetTlsSessions();
    peer.Drop();
    DemoWait([&] { return listener.resumed.load(); });
    std::printf("  reconnected (peer connections: %u, TLS handshakes: %d, of them resumed: %d)\n",
                peer.Connections(), peer.TlsHandshakes(), peer.TlsResumed());
    DemoShowRequest(peer, "Resume", mask);
    CDemoResult talk("Channel/Talk");
    // A request sent after the second resume shows that the session can be used again, not only
    // that OnResumed was heard.
    PortalCliChannelTalk(u"party", me, u"back again", &talk, -1, false);
    talk.Wait();
    DemoShowRequest(peer, "Talk", mask);

    std::printf("\nlogout:\n");
    CDemoLogin logout;
    PortalCliLogout(&logout);
    // The release of the result and the OnLoggedOut event are reported separately, so both are
    // awaited, in whichever order they come.
    DemoWait([&] { return logout.released.load() && listener.loggedOut.load(); });
    DemoShowRequest(peer, "LogoutMyClient", mask);

    std::printf("\nshutdown stages:\n");
    StsAppShutdown();
    std::printf("  done; a request now ends at once:\n");
    CDemoResult late("Session/CreateLinked");
    PortalCliCreateLinkedSession(&late);
    // Even after the shutdown the result must be answered and released, so the same Wait applies
    // and a request left hanging would count as missed.
    late.Wait();
    PortalCliUnregisterListener(&listener);
    StartupRunExitList();
    // Status 1 means at least one wait timed out or an expected request was not seen; the printed
    // lines tell which.
    return s_missed.load() ? 1 : 0;
}
