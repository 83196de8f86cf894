// The party module over the portal model, fed the portal's own events: the
// members a page sees (at most four besides the client), the events as the
// party changes, join requests, and the page functions' refusals.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleParty.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;

namespace web_ui_party_test {

// Drives the party module from both ends over a real portal model. XML user events go through
// Event, which packs them and has Apply hand each packed event to the context; the bound module
// answers with page events that the fixture's backend writes into m_events. Page calls go the
// other way through Call, which returns the promise's answer as text. What the portal is asked to
// do collects in g_requests, and what the page's frame is asked to do in m_host.log. The client's
// own user must be in the model before ResolveClientObjects runs, and the module hears nothing
// until Bind.
constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-0000000000a1";
// The number fills the last twelve digits, so 3 gives an id ending in 000000000003: 36 characters,
// which fit the buffer with their terminator. The leading letter is upper case because GuidToStr's
// output is compared with this text.
std::string UserId(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "A0000000-0000-0000-0000-%012u", n);
    return text;
}
// A printf format whose one slot is the role. Everyone given this channel shares its name, which
// puts them in the same party.
constexpr char PARTY_CHANNEL[] = "<Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>%s</Role></Channel>";

// Gives the part of a user event that places the user in the party under the given role: "admin"
// for the client, "member" for the others, "applied" for someone asking to join.
std::string InParty(const char* role) {
    char text[256];
    std::snprintf(text, sizeof text, PARTY_CHANNEL, role);
    return std::string("<NewBeginning/><Channels>") + text + "</Channels>";
}

// The count is checked first, so an empty result gives "" without relying on what Str() returns
// for it.
std::string Json(const TwWebValue* value) {
    TString<char> out;
    TwWebWriteJson(value, &out);
    return out.Count() ? out.Str() : "";
}

// Keeps the outcome and the value in one string, so a test compares both at once: a refusal reads
// no "invalid user", with the JSON quotes kept, and a resolve without a value reads ok null. A
// promise that was never settled leaves the answer empty.
struct CPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { answer = "ok " + (value ? Json(value) : std::string("null")); }
    void Reject(TwWebValue* value) override { answer = "no " + Json(value); }
    std::string answer;
};

// Stands in for the portal's sending side. Nothing answers these requests: a test that wants the
// portal's reply has to feed the matching user event itself.
class CRequests final : public PortalClient::IPlCliPortalRequests {
public:
    void ChannelMember(uint32_t, const PortalClient::PortalChannelRef&, uint32_t, const PortalClient::PlUserRef&,
                       uint32_t) override {
        sent.push_back("member");
    }
    void ChannelInvite(uint32_t, const PortalClient::PortalChannelRef&, uint32_t, const PortalClient::PlUserRef&,
                       const PortalClient::PlUserRef&) override {
        sent.push_back("invite");
    }
    void ChannelJoinExisting(uint32_t, const PortalClient::PortalChannelRef&, uint32_t,
                             const PortalClient::PlUserRef&) override {
        sent.push_back("join");
    }
    // The user and the role are recorded here because kicking and leaving both arrive as this
    // request and differ only in the user they name.
    void ChannelSetRole(uint32_t, const char16_t*, const Guid& user, uint32_t role) override {
        char id[40];
        GuidToStr(user, id, sizeof id);
        sent.push_back(std::string("role ") + id + " " + std::to_string(role));
    }
    // These requests leave no trace, so an empty list of sent requests speaks only for the four
    // kinds above.
    void SetStatus(uint32_t, const Guid&, uint32_t) override {}
    void ContactRelation(uint32_t, const PortalClient::PlUserRef&, const PortalClient::PlUserRef&, uint32_t) override {}
    void ContactData(uint32_t, const PortalClient::PlUserRef&, const PortalClient::PlUserRef&, const char16_t*) override {}
    void GroupInvite(uint32_t, const Guid&, const PortalClient::PlUserRef&, uint32_t) override {}
    void GroupRoleData(uint32_t, const Guid&, const char16_t*, const char16_t*, uint32_t, uint32_t) override {}
    std::vector<std::string> sent;
};
// The context hooks keep a plain pointer to this object, so it lives longer than any one fixture.
CRequests g_requests;

// Appends one word for each call, so a single comparison checks which calls came, how many and in
// what order.
struct CHost final : IWebUiPartyHost {
    void ShowMemberContextMenu(const Guid&) override { log += "menu;"; }
    void HideMemberTooltip() override { log += "hide;"; }
    void ShowMemberTooltip(const Guid&) override { log += "tooltip;"; }
    std::string log;
};

class WebUiPartyTest : public UiCtlTest {
protected:
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] {
            Guid id{};
            GuidFromStr(CLIENT_ID, &id);
            return id;
        };
        hooks.requests = &g_requests;
        PortalClientSetContextHooks(hooks);
        UiCtlTest::SetUp();
        // The recorder is shared by the tests of the process, so requests left by an earlier one
        // are dropped.
        g_requests.sent.clear();
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        // The client enters the model like any other user, through an event. ResolveClientObjects
        // comes after it, and the assertion below makes sure that the party was found before a
        // test builds on it.
        User(CLIENT_ID, "Hero.1000", InParty("admin"));
        m_portal->ResolveClientObjects();
        ASSERT_NE(m_portal->GetClientParty(), nullptr);
        TwWebBackend backend;
        // The callbacks are lambdas without captures, so the fixture reaches them only through
        // this pointer.
        backend.user = this;
        backend.setProperty = [](void*, const char16_t*, TwWebValue*) {};
        backend.triggerEvent = [](void* user, const char16_t* name, TwWebArray* args) {
            std::string text;
            for (const char16_t* c = name; *c; ++c)
                text += static_cast<char>(*c);
            // The arguments are wrapped as one array value so that they can be written as JSON and
            // searched as text.
            const TRef<TwWebValue> value = TwWebNewArrayValue(args);
            const std::string json = Json(value.Get());
            // The event's name and, for a member, its name.
            const size_t at = json.find("\"name\":\"");
            // The eight characters skipped are "name":" itself, and the text up to the next quote
            // is the name. A member event becomes vl2/party::memberJoined Member.1, while an event
            // without a name, such as vl2/party::left, stays as it is.
            text += at == std::string::npos ? "" : " " + json.substr(at + 8, json.find('"', at + 8) - at - 8);
            static_cast<WebUiPartyTest*>(user)->m_events.push_back(text);
        };
        backend.unsetProperty = [](void*, const char16_t*) {};
        m_binder = std::make_unique<TwWebBinder>(backend, u"vl2/party");
        // The module is made but not bound, so a test can fill the party first and see what
        // binding reports.
        m_module = TRef<WuModuleParty>(new WuModuleParty(&m_host));
    }
    // Unbinding needs both the module and the binder, so it precedes the resets. It also covers a
    // test that an assertion ended early while still bound. The glue's hooks go back last, so
    // later tests do not run with this fixture's.
    void TearDown() override {
        if (m_bound)
            m_module->Unbind(m_binder.get());
        m_module.Reset();
        m_binder.reset();
        UiCtlTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    // A test that unbinds the module itself must clear m_bound, or TearDown unbinds it a second
    // time.
    void Bind() {
        m_module->Bind(m_binder.get());
        m_bound = true;
    }
    // One XML event can pack into several portal events; Apply gets them with the context as its
    // user pointer.
    void Event(const std::string& xml) {
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        PlEventPackUser(parser.Parse(const_cast<char*>(xml.c_str())), &buffer, 0, 0, &Apply, m_portal);
    }
    // The channels in the last argument decide the party: InParty's text puts the user in, and an
    // empty Channels element takes the user out.
    void User(const std::string& id, const std::string& name, const std::string& more) {
        Event("<Event><UserId>" + id + "</UserId><UserName>" + name + "</UserName><Status>online</Status>" + more +
              "</Event>");
    }
    // Joins the fixed argument and the trailing bytes into one payload, then delivers it through
    // the context's network entry point, so the model does its usual decoding.
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    // The arguments must be the text of a JSON array, because the decoded value is used as one
    // straight away. The answer is read as soon as Invoke returns, so only a promise settled
    // during the call shows here.
    std::string Call(const char16_t* name, const std::string& args) {
        TRef<TwWebValue> value;
        EXPECT_TRUE(TwWebDecodeMessage(args.data(), args.size(), &value)) << args;
        TRef<CPromise> promise(new CPromise);
        m_binder->Invoke(name, value->GetArray().Get(), promise.Get());
        return promise->answer;
    }

    PortalClient::CContext* m_portal = nullptr;
    std::unique_ptr<TwWebBinder> m_binder;
    TRef<WuModuleParty> m_module;
    CHost m_host;
    bool m_bound = false;
    std::vector<std::string> m_events;
};

}  // namespace web_ui_party_test

using namespace web_ui_party_test;

TEST_F(WebUiPartyTest, APageSeesAtMostFourMembersAndTheirComingsAndGoings) {
    // Five others in the party: a party holds four besides the client.
    for (unsigned n = 1; n <= 5; ++n)
        User(UserId(n), "Member." + std::to_string(n), InParty("member"));
    CLogCapture log;
    std::string logged;
    // Each call adds the newly taken lines to those already seen, so every search below looks for
    // a text of its own.
    auto lines = [&] {
        for (const std::string& line : CLogCapture::Take())
            logged += line + "\n";
        return logged;
    };
    Bind();
    EXPECT_EQ(m_events, (std::vector<std::string>{"vl2/party::memberJoined Member.1", "vl2/party::memberJoined Member.2",
                                                  "vl2/party::memberJoined Member.3",
                                                  "vl2/party::memberJoined Member.4"}));
    // The model holds all five others; the module shows the page four and only logs the last.
    EXPECT_NE(lines().find("fifth party member"), std::string::npos);
    EXPECT_EQ(m_module->MemberCount(), 4u);
    const std::string members = Call(u"getMembers", "[]");
    EXPECT_NE(members.find("\"name\":\"Member.4\""), std::string::npos) << members;
    EXPECT_EQ(members.find("Member.5"), std::string::npos) << members;

    // A member leaves; the one the page never had leaves without a word to it.
    m_events.clear();
    User(UserId(2), "Member.2", "<NewBeginning/><Channels/>");
    User(UserId(5), "Member.5", "<NewBeginning/><Channels/>");
    EXPECT_EQ(m_events, (std::vector<std::string>{"vl2/party::memberLeft Member.2"}));
    EXPECT_NE(lines().find("a member the page does not know left"), std::string::npos);

    // A join request, accepted by the page: the portal is asked to invite.
    m_events.clear();
    // The role "applied" makes the user a request and not a member, so no memberJoined comes yet.
    User(UserId(6), "Asker.6", InParty("applied"));
    ASSERT_EQ(m_events, (std::vector<std::string>{"vl2/party::request Asker.6"}));
    const std::string requests = Call(u"getRequests", "[]");
    EXPECT_NE(requests.find("\"incoming\":true"), std::string::npos) << requests;
    // Accepting only sends the invitation. The user becomes a member when the event below plays
    // the portal's reply, which ends the request before it announces the member.
    EXPECT_EQ(Call(u"accept", "[\"" + UserId(6) + "\"]"), "ok null");
    EXPECT_EQ(g_requests.sent, (std::vector<std::string>{"invite"}));
    m_events.clear();
    User(UserId(6), "Asker.6", InParty("member"));
    EXPECT_EQ(m_events, (std::vector<std::string>{"vl2/party::requestAccepted Asker.6", "vl2/party::memberJoined Asker.6"}));

    // Page functions and what they refuse.
    g_requests.sent.clear();
    // The cases share one bound module and run in order. User 9 was never fed to the model, so its
    // id is well formed but names nobody, while "not a guid" fails as an id.
    struct Case {
        const char16_t* name;
        std::string args, answer;
    } cases[] = {
        {u"accept", "[\"vl2cn:nowhere\"]", "no \"invalid request\""},
        {u"decline", "[\"" + UserId(9) + "\"]", "no \"invalid request\""},
        {u"kick", "[\"not a guid\"]", "no \"invalid user\""},
        {u"invite", "[\"\"]", "no \"invalid user\""},
        {u"getMemberHealth", "[\"" + UserId(9) + "\"]", "no \"invalid member\""},
        {u"getMemberHealth", "[\"" + UserId(1) + "\"]", "ok null"},
        {u"target", "[\"" + UserId(1) + "\"]", "no \"unknown character\""},
        {u"showTooltip", "[\"" + UserId(9) + "\"]", "no \"invalid member\""},
        {u"showTooltip", "[\"" + UserId(1) + "\"]", "ok null"},
        {u"vote", "[\"x\", true]", "no \"invalid votee\""},
        {u"kick", "[\"" + UserId(3) + "\"]", "ok null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, c.args), c.answer) << c.args;
    // Two cases asked for a tooltip, but the one for the unknown member never reached the frame.
    EXPECT_EQ(m_host.log, "tooltip;");
    // Only the valid kick sent anything, and it did so as role 0 for Member.3; the refused calls
    // before it sent nothing.
    EXPECT_EQ(g_requests.sent, (std::vector<std::string>{"role " + UserId(3) + " 0"}));
    // Once its frame has gone, the page's calls reach no frame.
    m_module->Detach();
    EXPECT_EQ(Call(u"showTooltip", "[\"" + UserId(1) + "\"]"), "ok null");
    EXPECT_EQ(Call(u"showContextMenu", "[\"" + UserId(1) + "\"]"), "ok null");
    EXPECT_EQ(Call(u"hideTooltip", "[]"), "ok null");
    EXPECT_EQ(m_host.log, "tooltip;");

    // Unbound with four members: each leaves the page.
    m_events.clear();
    m_module->Unbind(m_binder.get());
    // Without this TearDown would unbind the module again.
    m_bound = false;
    // Member.1, Member.3, Member.4 and Asker.6. The kick was only a request, and no portal event
    // has taken Member.3 out.
    EXPECT_EQ(m_events.size(), 4u);
    for (const std::string& event : m_events)
        EXPECT_EQ(event.rfind("vl2/party::memberLeft", 0), 0u) << event;
}

TEST_F(WebUiPartyTest, TheClientLeavingEndsThePartyForThePage) {
    for (unsigned n = 1; n <= 2; ++n)
        User(UserId(n), "Member." + std::to_string(n), InParty("member"));
    Bind();
    m_events.clear();
    EXPECT_EQ(Call(u"leave", "[]"), "ok null");
    // Leaving is the client setting its own role to 0. CLIENT_ID ends in a1, but GuidToStr writes
    // it in upper case.
    EXPECT_EQ(g_requests.sent, (std::vector<std::string>{"role C0000000-0000-0000-0000-0000000000A1 0"}));
    // The model lets the other members go before the client itself.
    User(CLIENT_ID, "Hero.1000", "<NewBeginning/><Channels/>");
    EXPECT_EQ(m_events, (std::vector<std::string>{"vl2/party::memberLeft Member.1", "vl2/party::memberLeft Member.2",
                                                  "vl2/party::left"}));
    EXPECT_EQ(m_module->MemberCount(), 0u);
    EXPECT_EQ(Call(u"leave", "[]"), "no \"client not in a party\"");
    EXPECT_EQ(Call(u"vote", "[\"" + UserId(1) + "\", true]"), "no \"client not in a party\"");
}

// An invitation to another party whose channel the portal drops, before the
// page is bound and while it is: the page's answers to it are refused and
// nothing goes out, and the channel that comes again is found by its name.
TEST_F(WebUiPartyTest, AnInvitationWhoseChannelWentIsRefusedUntilItComesAgain) {
    const std::string invited = "<NewBeginning/><Channels><Channel><Name>vl2cn:other</Name>"
                                "<Type>vl2:Party.Ui?</Type><Role>invited</Role></Channel></Channels>";
    const std::string none = "<NewBeginning/><Channels/>";
    // This replaces the party that SetUp gave the client: an invitation makes the channel known
    // without making it the client's party.
    User(CLIENT_ID, "Hero.1000", invited);
    ASSERT_EQ(m_portal->GetClientParty(), nullptr);
    ASSERT_NE(m_portal->FindChannel(u"vl2cn:other"), nullptr);
    User(CLIENT_ID, "Hero.1000", none);
    // Dropping the invitation is followed by a sweep, and the assertion makes sure that the
    // channel has really gone; otherwise the refusals below would prove nothing.
    m_portal->Sweep();
    ASSERT_EQ(m_portal->FindChannel(u"vl2cn:other"), nullptr);
    Bind();
    EXPECT_EQ(Call(u"getRequests", "[]"), "ok []");
    EXPECT_EQ(Call(u"accept", "[\"vl2cn:other\"]"), "no \"invalid request\"");

    User(CLIENT_ID, "Hero.1000", invited);
    const std::string requests = Call(u"getRequests", "[]");
    EXPECT_NE(requests.find("\"id\":\"vl2cn:other\""), std::string::npos) << requests;
    // An invitation is addressed by its channel's name, and accepting it sends a join. A request
    // from another user is addressed by the user's id and sends an invite.
    EXPECT_EQ(Call(u"accept", "[\"vl2cn:other\"]"), "ok null");
    EXPECT_EQ(g_requests.sent, (std::vector<std::string>{"join"}));

    // Gone again while bound: the page's decline reaches nothing.
    g_requests.sent.clear();
    User(CLIENT_ID, "Hero.1000", none);
    m_portal->Sweep();
    ASSERT_EQ(m_portal->FindChannel(u"vl2cn:other"), nullptr);
    EXPECT_EQ(Call(u"decline", "[\"vl2cn:other\"]"), "no \"invalid request\"");
    EXPECT_EQ(Call(u"accept", "[\"vl2cn:other\"]"), "no \"invalid request\"");
    EXPECT_EQ(Call(u"getRequests", "[]"), "ok []");
    EXPECT_TRUE(g_requests.sent.empty());
    User(CLIENT_ID, "Hero.1000", invited);
    // The name that was refused a moment ago works again once the invitation is back.
    EXPECT_EQ(Call(u"decline", "[\"vl2cn:other\"]"), "ok null");
}
