// A guild page's roster of 500 members kept current while one member's rank
// changes per frame: the portal's group event reaches the roster module,
// which keeps the change, and the page pulls it ("pushUpdates": the
// member's id and its role), against the floor of republishing every
// member's whole record after each change ("refreshAll", what a page that
// rebuilt its list on every change would get). Both pay the same portal
// event; the ratio is the drain's saving.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Core/Common/Prop.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildRoster.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

// The leader is one of the 500, so 499 plain members are added beside it.
constexpr unsigned ROSTER_BENCH_MEMBERS = 500;
// Both numbers lie below 0x1001, where the plain members' numbers start, so no id is used twice.
constexpr unsigned ROSTER_BENCH_GUILD = 0x20, ROSTER_BENCH_CLIENT = 0x11;

// The text has 8 + 16 + 12 = 36 characters and a terminator, which fits the 40.
std::string RosterBenchId(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n, n);
    return text;
}

// Goes through the same text that is put into the XML, so the id given as a Guid and the one the
// events carry agree.
Guid RosterBenchGuid(unsigned n) {
    Guid id{};
    GuidFromStr(RosterBenchId(n).c_str(), &id);
    return id;
}

// Keeps only how many records came back; a null value, one that is not an array, or a rejection
// counts as 0.
struct CRosterPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { count = value && value->IsArray() ? value->GetArray()->Count() : 0; }
    void Reject(TwWebValue*) override { count = 0; }
    unsigned count = 0;
};

// Holds one guild, its portal and a bound roster module. Group feeds portal events in at one end,
// and Call invokes the module's functions through the binder at the other.
class CRosterBench {
public:
    CRosterBench() {
        // The start-ups run once in the process, while the constructor runs again each time the
        // library calls the benchmark function anew.
        static const bool s_started = [] {
            TestPlatformStartup();
            chartest::AgentsStartup();
            CharCliContextStartup();
            PortalModelStartup();
            PortalClient::ContextHooks hooks;
            // The client is the guild's leader, the first member added below.
            hooks.clientUserId = [] { return RosterBenchGuid(ROSTER_BENCH_CLIENT); };
            PortalClientSetContextHooks(hooks);
            PortalClientContextStartup();
            GldCliContextStartup();
            return true;
        }();
        (void)s_started;
        // Each instance works in a property context of its own, made current before the portal and
        // guild contexts are fetched.
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        m_portal = PortalClientContextGet();
        GuildClientContext()->Initialize();
        std::string members = Member(ROSTER_BENCH_CLIENT, "leader");
        for (unsigned n = 1; n < ROSTER_BENCH_MEMBERS; ++n)
            members += Member(0x1000 + n, "member");
        // The roles are defined in the same event as the members that name them.
        Group("<NewBeginning/><Rules><Roles><Role><Name>leader</Name><Rank>1</Rank></Role>"
              "<Role><Name>officer</Name><Rank>2</Rank></Role><Role><Name>member</Name><Rank>3</Rank></Role>"
              "</Roles></Rules><Members>" + members + "</Members>");
        TwWebBackend backend;
        backend.setProperty = [](void*, const char16_t*, TwWebValue*) {};
        backend.triggerEvent = [](void*, const char16_t*, TwWebArray*) {};
        backend.unsetProperty = [](void*, const char16_t*) {};
        m_binder = new TwWebBinder(backend, u"vl2/guild/roster");
        m_module = TRef<Ui::WuModuleGuildRoster>(new Ui::WuModuleGuildRoster(nullptr));
        m_module->Bind(m_binder);
        Call(u"setModuleGuildByGuid", "[\"" + RosterBenchId(ROSTER_BENCH_GUILD) + "\"]");
        // A first pull, untimed, so what the set-up left to send does not count towards the first
        // frame.
        Call(u"pushUpdates", "[]");
    }
    // Undoes the set-up backwards: the module leaves the binder before the binder is deleted, and
    // the property context stops being current before it is destroyed.
    ~CRosterBench() {
        m_module->Unbind(m_binder);
        m_module.Reset();
        delete m_binder;
        GuildClientContext()->Shutdown();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    static std::string Member(unsigned n, const char* role) {
        return "<User><UserId>" + RosterBenchId(n) + "</UserId><UserName>M" + std::to_string(n) +
               "</UserName><UserRole>" + role + "</UserRole></User>";
    }
    // Called by PlEventPackGroup for the events it makes. user is the m_portal that Group passes
    // in, so the cast must match that argument.
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    // Wraps the body in a group event and takes it through parser and packer. The body goes in as
    // it is, so it must be well-formed XML.
    void Group(const std::string& body) {
        std::string xml = "<Event><GroupId>" + RosterBenchId(ROSTER_BENCH_GUILD) +
                          "</GroupId><GroupName>Night Watch</GroupName><Type>vl2:Guild</Type>" + body + "</Event>";
        XParser parser(1 << 20, 1 << 20);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 20);
        PlEventPackGroup(parser.Parse(xml.data()), &buffer, &heap, 0, &Apply, m_portal);
    }
    // args must be the JSON text of an array, "[]" for none, because the decoded value is used as
    // an array without a test. The count is read straight after Invoke, so an answer given later
    // would not be in it.
    unsigned Call(const char16_t* name, const std::string& args) {
        TRef<TwWebValue> value;
        TwWebDecodeMessage(args.data(), args.size(), &value);
        TRef<CRosterPromise> promise(new CRosterPromise);
        m_binder->Invoke(name, value->GetArray().Get(), promise.Get());
        return promise->count;
    }
    // One member's rank flips between officer and member.
    std::string Change(unsigned frame) const {
        // Walks the members 0x1001 to 0x11F3 in turn. Since 499 is odd, a member's next turn has
        // the other parity: 0x1001 is sent as member in frame 0 and as officer in frame 499.
        return "<Members>" + Member(0x1000 + 1 + frame % (ROSTER_BENCH_MEMBERS - 1), frame & 1 ? "officer" : "member") +
               "</Members>";
    }

    PropContext* m_context;
    PortalClient::CContext* m_portal;
    TwWebBinder* m_binder;
    TRef<Ui::WuModuleGuildRoster> m_module;
};

// Both benchmarks run this same loop and differ only in the name of the function they pull with,
// so the event's cost is equal on both sides.
void RosterDrain(benchmark::State& state, const char16_t* drain) {
    CRosterBench bench;
    unsigned frame = 0, sent = 0;
    for (auto _ : state) {
        bench.Group(bench.Change(frame++));
        sent += bench.Call(drain, "[]");
    }
    benchmark::DoNotOptimize(sent);
    // The total is divided by the iterations, so this shows the records handed over per frame.
    state.counters["records"] = benchmark::Counter(sent, benchmark::Counter::kAvgIterations);
}

void RosterPushUpdates(benchmark::State& state) { RosterDrain(state, u"pushUpdates"); }
void RosterRefreshAll(benchmark::State& state) { RosterDrain(state, u"refreshAll"); }

}  // namespace

BENCHMARK(RosterPushUpdates)->Name("WebUi/GuildRoster500/Vl");
// The floor stands as the peer here; both sides are the module's own functions.
BENCHMARK(RosterRefreshAll)->Name("WebUi/GuildRoster500/Peer");
