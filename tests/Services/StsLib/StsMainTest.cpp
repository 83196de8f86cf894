/*
 * Tests the application's life cycle: configure, initialize, staged shutdown and reset, together
 * with the identity, address and settings the process takes on at start-up. Modules that write to
 * a shared trace show the order of the stages, and a replaceable address source stands in for the
 * machine's own addresses. State is process-wide, so the in-process tests end each life with
 * StsAppReset before the next begins. Cases that assert or have no shutdown run through the
 * assertion and child-process macros, and a fake clock lets the shutdown limit pass without real
 * waiting.
 */
#include "Services/StsLib/StsMain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Env.h"
#include "Services/StsLib/StsServer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

std::mutex s_mainTraceLock;
// Shared by the modules of a test and kept between tests, so a test empties it before it starts
// recording.
std::vector<std::string> s_mainTrace;

void MainTrace(const std::string& entry) {
    std::lock_guard<std::mutex> lock(s_mainTraceLock);
    s_mainTrace.push_back(entry);
}

// Swapping with an empty vector returns the entries and clears the trace in one step under the
// lock.
std::vector<std::string> MainTakeTrace() {
    std::lock_guard<std::mutex> lock(s_mainTraceLock);
    std::vector<std::string> trace;
    trace.swap(s_mainTrace);
    return trace;
}

// A module that notes every stage call; its client destroy query answers
// "not yet" as often as it is told to.
class CTraceModule final : public IStsModule {
public:
    explicit CTraceModule(std::string name, int clientRefusals = 0)
        : m_name(std::move(name)), m_refusals(clientRefusals) {}
    void Initialize() override { MainTrace(m_name + ".init"); }
    void ClientStartCleanup() override { MainTrace(m_name + ".clientStart"); }
    bool ClientQueryDestroy() override {
        // The old value is tested, then lowered: with 2 refusals the calls see 2, 1 and 0 and
        // answer no, no, yes. Afterwards the counter goes negative and the answer stays yes.
        const bool done = m_refusals-- <= 0;
        MainTrace(m_name + ".clientQuery" + (done ? "" : "-no"));
        return done;
    }
    void ServerStartCleanup() override { MainTrace(m_name + ".serverStart"); }
    bool ServerQueryDestroy() override {
        MainTrace(m_name + ".serverQuery");
        return true;
    }

private:
    std::string m_name;
    int m_refusals;
};

// A text that does not parse marks the test as failed but still returns, so the helper can be used
// inside initializer lists.
NetAddress MainAddress(const char* text) {
    NetAddress address;
    EXPECT_TRUE(AddressParseA(&address, text, 0)) << text;
    return address;
}

std::string MainAddressText(const NetAddress& address) {
    char text[ADDRESS_TEXT_CHARS];
    AddressToStringA(address, sizeof text, text, ADDRESS_FORMAT_ADDRESS);
    return text;
}

// The address source is a plain function with no context argument, so the list it hands out has to
// be static. Set it before the application starts.
std::vector<NetAddress> s_mainMachine;
void MainMachine(TArray<NetAddress>* addresses) {
    for (const NetAddress& address : s_mainMachine)
        addresses->Add(address);
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(StsMainTest, StagesRunModulesInOrderAndAskAgainUntilTheyAreDone) {
    TestPlatformStartup();
    // Throws away entries left by earlier tests.
    MainTakeTrace();
    CTraceModule a("a"), b("b", 2), late("late");
    IStsModule* const modules[] = {&a, &b};
    StsAppConfigure(1, u"Vl", 1, APPMODE_CONSOLE_APPLICATION, 2, modules);
    StsAppInitialize();
    EXPECT_TRUE(StsAppIsRunning());
    // Registered after StsAppInitialize, so it gets no init entry, yet it takes part in the
    // shutdown, and first, because that runs from the last module to the first.
    StsAppRegisterModule(&late);
    StsAppShutdown();
    EXPECT_TRUE(StsAppStopping());
    EXPECT_FALSE(StsAppIsRunning());
    // Each stage goes in reverse order, and a refusal stops the pass at that module. b refuses
    // twice, so it is asked three times, while late, which has already agreed, is not asked again
    // and a waits its turn. The server stages begin only once a, the last one, has agreed.
    EXPECT_EQ(MainTakeTrace(), (Strings{"a.init", "b.init",
                                    "late.clientStart", "b.clientStart", "a.clientStart",
                                    "late.clientQuery", "b.clientQuery-no",
                                    "b.clientQuery-no",
                                    "b.clientQuery", "a.clientQuery",
                                    "late.serverStart", "b.serverStart", "a.serverStart",
                                    "late.serverQuery", "b.serverQuery", "a.serverQuery"}));
    // Clears this life so that the next start in the same process is accepted as a fresh one.
    StsAppReset();

    // With no module at all the shutdown still runs through.
    StsAppStartConsole(u"Vl");
    StsAppShutdown();
    StsAppReset();
}

// Checks what a console start supplies by itself, without a configuration file: name, indexes,
// process identity and the default for each setting.
TEST(StsMainTest, ConsoleModeHasTheClientsIdentityAndDefaults) {
    TestPlatformStartup();
    StsAppStartConsole(u"Vl");
    EXPECT_EQ(TestNarrow(StsAppGetName()), "Vl");
    EXPECT_EQ(TestNarrow(StsAppGetProductName()), "svc_net_tests");
    EXPECT_EQ(StsAppGetIndex(), 1u);
    EXPECT_EQ(StsAppGetStackIndex(), 1u);
    EXPECT_EQ(StsAppGetProcessId(), static_cast<uint32_t>(getpid()));
    // The first start of the process set it; later lives keep it.
    EXPECT_NE(StsAppGetProcessStartTime(), 0u);
    EXPECT_LE(StsAppGetProcessStartTime(), TimeGetSecondsSince2001Utc());
    // The single | evaluates all three queries, and one expectation then requires every one of
    // them to be false.
    EXPECT_FALSE(StsAppWithServerConfig() | StsAppWithListeners() | StsAppWithPorts());
    EXPECT_EQ(StsAppGetShutdownTimeout(), STS_APP_SHUTDOWN_TIMEOUT_MS);
    EXPECT_EQ(TestNarrow(StsAppGetWebStyle()), "dev");
    EXPECT_EQ(StsAppGetOwnVisibility(), STS_APP_DEFAULT_VISIBILITY);
    EXPECT_EQ(StsAppGetOwnDatacenterId(), STS_APP_LOCAL_DATACENTER_ID);
    EXPECT_EQ(StsProgramGetId(), STS_PROGRAM_ID_DEFAULT);
    EXPECT_EQ(StsAppGetPortNumber(), 0u);
    char16_t path[ENV_MAX_PATH];
    StsAppGetConfigPath(ENV_MAX_PATH, path, u"StServer.ini");
    EXPECT_NE(TestNarrow(path).find("Config"), std::string::npos);
    StsAppShutdown();
    StsAppReset();
}

// Takes three machines: one where an IPv6 address comes first but the IPv4 one behind it wins, one
// with IPv6 alone, and one with no address, which falls back to 127.0.0.1.
TEST(StsMainTest, TheChosenAddressIsTheFirstIPv4OneAndLoopbackWithoutAny) {
    TestPlatformStartup();
    StsAppSetAddressSource(&MainMachine);
    const struct {
        std::vector<NetAddress> machine;
        const char* chosen;
    } cases[] = {
        {{MainAddress("[fe80::1]"), MainAddress("10.0.0.7"), MainAddress("192.168.1.2")}, "10.0.0.7"},
        {{MainAddress("[2001:db8::5]")}, "[2001:db8::5]"},
        {{}, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        // The list is filled before the start, and each case gets a life of its own, so an address
        // chosen for one machine cannot carry over to the next.
        s_mainMachine = c.machine;
        StsAppStartConsole(u"Vl");
        NetAddress chosen;
        StsAppGetAddress(&chosen);
        EXPECT_EQ(MainAddressText(chosen), c.chosen);
        StsAppShutdown();
        StsAppReset();
    }
    // Puts the default source back; otherwise later tests would go on reading s_mainMachine.
    StsAppSetAddressSource(nullptr);
}

class StsMainDeathTest : public TestPlatformFixture {};

namespace {

// A module whose client destroy query never says yes. Its first query puts
// the clock past the shutdown limit, counted from a sequence that started at
// 5000 ms: the check at the end of that same stage run finds the limit passed.
// The clock's lock keeps the stepping thread from moving the clock on after.
std::mutex s_stuckClockLock;
// Guarded by s_stuckClockLock. Once true, the clock belongs to the module and the stepping thread
// must leave it alone.
bool s_stuckHeld = false;

class CStuckModule final : public IStsModule {
public:
    void Initialize() override {}
    void ClientStartCleanup() override {}
    bool ClientQueryDestroy() override {
        std::lock_guard<std::mutex> lock(s_stuckClockLock);
        s_stuckHeld = true;
        // With a start at 5000 the elapsed time is the limit plus the slack plus 1 ms. The
        // expected message gives that as 125.001 s, so limit and slack together make 125000 ms.
        CFakeClock::SetMs(5000 + STS_APP_SHUTDOWN_TIMEOUT_MS + STS_APP_STAGE_SLACK_MS + 1);
        return false;
    }
    void ServerStartCleanup() override {}
    bool ServerQueryDestroy() override { return true; }
};

// Moves the clock on 10 ms at a time, as the stages wait, from the moment
// the shutdown sequence has read its start until the module holds it up.
void StuckStepClock(const std::atomic<bool>* over) {
    // Stepping before the sequence has begun would shift its start away from 5000 and change the
    // reported time. The over flag also ends the wait if the shutdown returns.
    TestWaitUntil([&] { return StsAppStopping() || over->load(); });
    while (!over->load()) {
        {
            std::lock_guard<std::mutex> lock(s_stuckClockLock);
            // Checked under the same lock as the step, so no step can slip in between the module's
            // SetMs and this test.
            if (s_stuckHeld)
                return;
            CFakeClock::AdvanceMs(10);
        }
        // A fake clock wakes nobody by itself, so the timers are told to look at the time again
        // after each step.
        StsTimerWake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

// The message must name the stage that hung and the exact time taken, which is why the clock is
// controlled to the millisecond. The over flag is static because the detached thread may still
// read it after the block's locals are gone.
TEST_F(StsMainDeathTest, AStageThatNeverFinishesEndsTheProcessAfterItsTimeOut) {
    EXPECT_ASSERTION(
        {
            CFakeClock clock(5000);
            CStuckModule stuck;
            StsAppStartConsole(u"Vl");
            StsAppRegisterModule(&stuck);
            // The stepper ends by itself once the module holds the clock,
            // and the assertion ends the process before anyone could join it.
            static std::atomic<bool> over{false};
            std::thread(StuckStepClock, &over).detach();
            StsAppShutdown();
            over.store(true);
        },
        "Shutdown timeout (ClientQueryDestroy), after 125.001s");
}

// Mode 6 is neither of the two client modes, so the shutdown stops on its precondition; the
// expected text is the asserted condition itself.
TEST_F(StsMainDeathTest, ShuttingDownIsForTheClientModesOnly) {
    EXPECT_ASSERTION(
        {
            StsAppConfigure(1, u"Vl", 1, 6, 0, nullptr);
            StsAppShutdown();
        },
        "s_appMode == APPMODE_CONSOLE_APPLICATION || s_appMode == APPMODE_LISTENING_CLIENT");
}

// A process with server configuration reads its settings at start-up; it
// has no shutdown of its own, so it runs in a child process.
TEST_F(StsMainDeathTest, ServerConfigurationSetsTheTimeOutStyleOwnEntryAndProgramId) {
    EXPECT_CHILD_SUCCEEDS({
        CTestTempFolder folder;
        std::filesystem::create_directories(folder.Path() + "/Config");
        std::ofstream(folder.Path() + "/Config/Network.ini") << "[Datacenters]\ncenter = East, 7\n"
                                                                "[Addresses]\nAddr = East, lan, 10.1.2.*\n";
        std::ofstream(folder.Path() + "/Config/StServer.ini")
            << "[Systems]\nAddr = 10.1.2.5, Game, 1\n[Systems.Game]\nStsTest = 6112, 1, self\n"
               "[Network.*]\nDisableShutdownTimeout = 1\nProgramSource = Override, 4242\n"
               "WebStyle.StsTest = much-too-long\n";
        EnvSetCurrentDirectory(TestWide(folder.Path()).c_str());
        s_mainMachine = {MainAddress("10.1.2.5")};
        StsAppSetAddressSource(&MainMachine);
        CLogCapture log;
        StsAppConfigure(1, u"StsTest", 1, 6, 0, nullptr);
        StsAppSetProductName(u"StsTest");
        StsAppInitialize();
        CHILD_CHECK(StsAppGetShutdownTimeout() == 0);
        CHILD_CHECK(TestNarrow(StsAppGetWebStyle()) == "dev");
        CHILD_CHECK(TestNarrow(StsAppGetOwnServerName()) == "self");
        CHILD_CHECK(StsAppGetOwnDatacenterId() == 7);
        CHILD_CHECK(StsProgramGetId() == 4242);
        CHILD_CHECK(StsProgramGetSource() == STS_PROGRAM_SOURCE_OVERRIDE);
        bool styleLogged = false;
        for (const std::string& line : log.Take())
            styleLogged = styleLogged || line == "Error:RiRezid: invalid web style name, 'much-too-long'";
        CHILD_CHECK(styleLogged);
    });
}

TEST_F(StsMainDeathTest, AMachineTheConfigurationDoesNotNameKeepsItsOwnAddress) {
    // The Config folder exists but is empty, so no Systems line can name this machine. Start-up
    // must still go through with the machine's own address and the default program id, and must
    // log the gap; only the start of that line is compared.
    EXPECT_CHILD_SUCCEEDS({
        CTestTempFolder folder;
        std::filesystem::create_directories(folder.Path() + "/Config");
        EnvSetCurrentDirectory(TestWide(folder.Path()).c_str());
        s_mainMachine = {MainAddress("192.168.7.7")};
        StsAppSetAddressSource(&MainMachine);
        CLogCapture log;
        StsAppConfigure(1, u"StsTest", 1, 6, 0, nullptr);
        StsAppSetProductName(u"StsTest");
        StsAppInitialize();
        NetAddress chosen;
        StsAppGetAddress(&chosen);
        CHILD_CHECK(MainAddressText(chosen) == "192.168.7.7");
        CHILD_CHECK(StsProgramGetId() == STS_PROGRAM_ID_DEFAULT);
        bool logged = false;
        for (const std::string& line : log.Take())
            logged = logged || line.find("Error:StsApp: no \"Systems\" address line") == 0;
        CHILD_CHECK(logged);
    });
}
