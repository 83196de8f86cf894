// The STS application: identity, modules and the stage task that runs
// start-up and the ordered shutdown.

#include "Services/StsLib/StsMain.h"

#include <atomic>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsAddress.h"
#include "Services/StsLib/StsMonitor.h"
#include "Services/StsLib/StsPerf.h"
#include "Services/StsLib/StsPlatformInt.h"
#include "Services/StsLib/StsPort.h"
#include "Services/StsLib/StsServer.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/StsLib/StsTimer.h"

namespace {

// Holds the identity of the process and drives start-up and the ordered shutdown as one task on
// the timer. A host calls StsAppConfigure, then StsAppInitialize, which gathers the identity,
// starts the timer and waits in Begin until MainInitializeApp has run. StsAppShutdown waits the
// same way while the stages pass from the main clean-up through the modules' client phase to their
// server phase. Each stage names its successor in m_state and returns the delay before the next
// run. Values that the configuration can change while the process runs are atomics or guarded by
// s_configLock.
constexpr int32_t APP_STAGE_WAIT_MS = 10;
constexpr unsigned APP_TIMEOUT_TEXT_CHARS = 100;
constexpr unsigned APP_FOLDER_CHARS = ENV_MAX_PATH;

// The identity, written before the timer thread starts.
constinit uint32_t s_appMode = APPMODE_UNINITIALIZED;
constinit char16_t s_appName[STS_APP_NAME_CHARS] = {};
constinit char16_t s_productName[STS_PRODUCT_NAME_CHARS] = {};
constinit uint32_t s_appIndex = 0;
constinit uint32_t s_stackIndex = 0;
constinit uint32_t s_processId = 0;
constinit uint32_t s_processStartTime = 0;
constinit uint32_t s_selfId = 0;
constinit uint32_t s_portNumber = 0;
// Exactly one entry after start-up (none before).
constinit TArray<NetAddress> s_addresses;
constinit uint32_t s_folderIndex = 0;
// Null means the platform's own enumeration of addresses.
constinit StsAppAddressSource s_addressSource = nullptr;
constinit StsAppShutdownHook s_transportShutdown = nullptr;
constinit StsAppNoDataCheckHook s_noDataCheck = nullptr;

// Written by the configuration watch on the Compute pool.
constinit CCriticalSection s_configLock;
constinit char16_t s_webStyle[STS_WEB_STYLE_CHARS] = u"dev";
constinit char16_t s_ownServerName[STS_SERVER_NAME_CHARS] = {};
constinit std::atomic<uint32_t> s_ownVisibility{STS_APP_DEFAULT_VISIBILITY};
constinit std::atomic<uint32_t> s_ownDatacenterId{STS_APP_LOCAL_DATACENTER_ID};
// Milliseconds; 0 turns the time-out check off.
constinit std::atomic<uint32_t> s_shutdownTimeout{STS_APP_SHUTDOWN_TIMEOUT_MS};
// Set at the end of MainInitializeApp and cleared at the start of MainStartCleanup.
constinit std::atomic<uint32_t> s_running{0};
// Stays set after the shutdown has ended, until StsAppReset.
constinit std::atomic<uint32_t> s_stopping{0};

// The module registry and its done flags.
constinit CCriticalSection s_moduleLock;
constinit TArray<IStsModule*> s_modules;
// Runs parallel to s_modules: entry i is the flag of module i, so both arrays change under the
// same hold of the lock.
constinit TArray<uint32_t> s_moduleDone;

// Which switches each mode turns on.
constexpr unsigned APP_MODE_SWITCHES[APPMODES] = {
    0,
    0,
    STS_APP_WITH_SERVER_CONFIG | STS_APP_WITH_LISTENERS | STS_APP_WITH_PORTS,
    STS_APP_WITH_SERVER_CONFIG | STS_APP_WITH_LISTENERS | STS_APP_WITH_PORTS | STS_APP_INDEX_FROM_FOLDER,
    STS_APP_WITH_SERVER_CONFIG | STS_APP_WITH_LISTENERS | STS_APP_WITH_PORTS,
    0,
    STS_APP_WITH_SERVER_CONFIG | STS_APP_WITH_LISTENERS,
    STS_APP_WITH_LISTENERS | STS_APP_WITH_PORTS,
};

// A mode outside the table has no switches, which also keeps the index within the array.
unsigned AppModeSwitches() { return s_appMode < APPMODES ? APP_MODE_SWITCHES[s_appMode] : 0; }

void StsAppOnConfig(const Config* config);

// The one stage task: start-up and shutdown run as a chain of stages on the
// timer's runner; each returns the task's next delay.
class CStsAppStageTask final : public CStsTask, public IStsMonitorNotify {
public:
    using Stage = int32_t (CStsAppStageTask::*)();

    CStsAppStageTask() = default;

    // Runs one sequence and blocks the caller until its last stage is over. The previous sequence
    // must have ended, which a null m_state shows. A stage must not call this: the event is set at
    // the end of Run, so it would wait for itself.
    void Begin(Stage stage) {
        ASSERTMSG(!m_state, "!m_state");
        // The stage and the start time are in place before the task is scheduled, since its first
        // run may begin at once on another thread.
        m_state = stage;
        m_sequenceStart.store(TimeGetMs(), std::memory_order_relaxed);
        StsTaskSchedule(this, 0, true);
        m_done.Wait(false);
        // Without this the next sequence could take this one's signal for its own.
        m_done.Reset();
    }

    int32_t Run() override {
        // Allows one time-out check in this run. If a stage has already made it through
        // StsAppCheckShutdownTimeout, the check after the stage does nothing.
        m_checked.store(0, std::memory_order_relaxed);
        // The stage overwrites m_state with its successor, so the pointer is copied first. A null
        // state parks the task.
        const Stage stage = m_state;
        const int32_t result = stage ? (this->*stage)() : STS_TASK_NEVER;
        CheckTimeout(STS_APP_STAGE_SLACK_MS);
        // The waiter goes on only once this run is over: it may start the
        // next sequence at once.
        if (std::exchange(m_sequenceDone, false))
            m_done.Set();
        return result;
    }

    // Reports a sequence that has run too long, start-up included, as Run calls this after each
    // stage. The exchange lets only the first caller of a run go on, which keeps one run from
    // reporting twice.
    void CheckTimeout(uint32_t slackMs) {
        if (m_checked.exchange(1, std::memory_order_relaxed))
            return;
        const uint32_t timeout = s_shutdownTimeout.load(std::memory_order_relaxed);
        // Unsigned subtraction survives a wrap of the millisecond clock: from 0xFFFFFF00 to
        // 0x00000100 it gives 0x200, 512 ms.
        const uint32_t elapsed = TimeGetMs() - m_sequenceStart.load(std::memory_order_relaxed);
        if (!timeout || elapsed <= timeout + slackMs)
            return;
        char text[APP_TIMEOUT_TEXT_CHARS];
        // The milliseconds are padded to three digits: 5007 becomes "5.007s".
        StrPrintf(text, APP_TIMEOUT_TEXT_CHARS, "Shutdown timeout (%s), after %u.%03us", StageName(), elapsed / 1000,
                  elapsed % 1000);
        LogPrintfA(LOG_ERROR, "%s", text);
        ErrorAssertFailed(text, __FILE__, __LINE__);
    }

    int32_t MainInitializeApp();
    int32_t MainStartCleanup();
    int32_t MainQueryDestroy();
    int32_t ClientStartCleanup();
    int32_t ClientQueryDestroy();
    int32_t ServerStartCleanup();
    int32_t ServerQueryDestroy();
    int32_t MainCompleteDestroy();

    void OnXml(const IXmlNode*) override {}
    void OnConfig(const Config* config) override { StsAppOnConfig(config); }
    void OnWatchClosed() override {}

private:
    // Searches a table because a switch cannot take member pointers. A new stage needs an entry
    // here; without one it reads as "Unknown", just as a null state does.
    const char* StageName() const {
        const struct {
            Stage stage;
            const char* name;
        } NAMES[] = {
            {&CStsAppStageTask::MainInitializeApp, "MainInitializeApp"},
            {&CStsAppStageTask::MainStartCleanup, "MainStartCleanup"},
            {&CStsAppStageTask::MainQueryDestroy, "MainQueryDestroy"},
            {&CStsAppStageTask::ClientStartCleanup, "ClientStartCleanup"},
            {&CStsAppStageTask::ClientQueryDestroy, "ClientQueryDestroy"},
            {&CStsAppStageTask::ServerStartCleanup, "ServerStartCleanup"},
            {&CStsAppStageTask::ServerQueryDestroy, "ServerQueryDestroy"},
            {&CStsAppStageTask::MainCompleteDestroy, "MainCompleteDestroy"},
        };
        for (const auto& entry : NAMES) {
            if (entry.stage == m_state)
                return entry.name;
        }
        return "Unknown";
    }

    using StartCall = void (IStsModule::*)();
    using QueryCall = bool (IStsModule::*)();
    void StartCleanup(StartCall call);
    bool QueryModules(QueryCall call);

    // The stage the next run calls; null between sequences.
    Stage m_state = nullptr;
    // Set by the last stage of a sequence and taken by Run, which wakes the waiter after the
    // time-out check.
    bool m_sequenceDone = false;
    // Atomic, like m_checked, because CheckTimeout can also be reached from outside the task
    // through StsAppCheckShutdownTimeout.
    std::atomic<uint32_t> m_sequenceStart{0};
    std::atomic<uint32_t> m_checked{0};
    CEvent m_done{false, false};
};

// Made by the first start-up and kept for the life of the process.
constinit CStsAppStageTask* s_stageTask = nullptr;

// Creation takes no lock, so the first call has to come from a single thread.
CStsAppStageTask& StageTask() {
    if (!s_stageTask)
        s_stageTask = MemNew<CStsAppStageTask>(MemCategoryGetNetworking());
    return *s_stageTask;
}

// Hands "StServer.ini" to the program id.
class CAppProgramWatch final : public IStsMonitorNotify {
public:
    void OnXml(const IXmlNode*) override {}
    void OnConfig(const Config* config) override { StsProgramInitialize(config); }
    void OnWatchClosed() override {}
};
constinit CAppProgramWatch s_programWatch;

// Keeps one address: the first IPv4 one, otherwise the first of the list. An IPv6 address followed
// by two IPv4 ones yields the first of those two. An empty list leaves s_addresses empty, and
// StsAppGetAddress then answers with the loopback.
void AppChooseAddress(const TArray<NetAddress>& addresses) {
    s_addresses.SetCount(0);
    for (const NetAddress& address : addresses) {
        if (AddressIsIPv4(address)) {
            s_addresses.Add(address);
            return;
        }
    }
    if (addresses.Count())
        s_addresses.Add(addresses[0]);
}

// The machine addresses the configuration lists replace the enumerated ones.
void AppTakeConfiguredAddresses() {
    TArray<NetAddress> configured;
    StsServerGetMachineAddresses(&configured);
    if (!configured.Count()) {
        LogPrintfA(LOG_ERROR, "StsApp: no \"Systems\" address line names this machine; keeping its own address");
        return;
    }
    // Only the first configured address is kept, and the datacenter id is looked up from that same
    // address so that the two agree. When nothing is configured, both keep their earlier values.
    s_addresses.SetCount(0);
    s_addresses.Add(configured[0]);
    s_ownDatacenterId.store(StsServerGetDatacenterId(configured[0]), std::memory_order_relaxed);
}

// The executable's name without folder and extension, unless the host
// named the product.
void AppReadProductName() {
    if (s_productName[0])
        return;
    char16_t path[ENV_MAX_PATH];
    EnvGetModuleFileName(ENV_MAX_PATH, path);
    char16_t name[ENV_MAX_PATH];
    PathRemoveExtension(name, nullptr, PathGetFileNamePtr(path), ENV_MAX_PATH, 0);
    StrCopy(s_productName, name, STS_PRODUCT_NAME_CHARS);
}

// Mode 3: the number the executable's folder spells.
void AppReadFolderIndex() {
    char16_t path[ENV_MAX_PATH];
    EnvGetModuleFileName(ENV_MAX_PATH, path);
    char16_t folder[ENV_MAX_PATH];
    PathGetDirectory(folder, path, ENV_MAX_PATH);
    unsigned length = StrLen(folder);
    // Trailing slashes have to go, or the last path part would be empty. For an executable in
    // "/srv/app/12/" the folder becomes "/srv/app/12", its last part "12" and the index 12.
    while (length && PathIsSlash(folder[length - 1]))
        folder[--length] = 0;
    s_folderIndex = StrToUnsigned(PathGetFileNamePtr(folder), nullptr, 10);
}

// Takes the application's settings from each delivery of the configuration, so it can run again
// long after start-up. Both names must be set by then, as they are the sections that are searched.
void StsAppOnConfig(const Config* config) {
    ASSERTMSG(s_appName[0], "s_appName[0]");
    const bool disable = StsSettingGetNumber(config, s_appName, u"DisableShutdownTimeout", 0, 0) != 0;
    s_shutdownTimeout.store(disable ? 0 : STS_APP_SHUTDOWN_TIMEOUT_MS, std::memory_order_relaxed);
    TArray<StsServerInfo> infos;
    // When no entry is found, the earlier server name and visibility stay in force.
    if (StsServerGetServerInfos(&infos, nullptr, STS_CLASS_PROCESS, nullptr, 0, 0)) {
        CCriticalSectionScope scope(s_configLock);
        StrConvertUtf8ToWide(s_ownServerName, infos[0].configName, STS_SERVER_NAME_CHARS);
        s_ownVisibility.store(infos[0].visibility, std::memory_order_relaxed);
    }
    ASSERTMSG(s_productName[0], "s_productName[0]");
    const char16_t* style = StsSettingGetString(config, s_productName, u"WebStyle", 0, u"dev");
    // The strict comparison leaves room for the terminator. A style that is too long is refused
    // and the earlier one kept, rather than cut to a different name.
    if (StrLen(style) < STS_WEB_STYLE_CHARS) {
        CCriticalSectionScope scope(s_configLock);
        StrCopy(s_webStyle, style, STS_WEB_STYLE_CHARS);
    } else {
        LogPrintfA(LOG_ERROR, "RiRezid: invalid web style name, '%S'", style);
    }
}

}  // namespace

// ---- Stages ----

int32_t CStsAppStageTask::MainInitializeApp() {
    // Start-up is a single stage, so the state is cleared here; the next Begin asserts that it is
    // null.
    m_state = nullptr;
    StsServerInitialize();
    StsSocketInitialize();
    if (StsAppWithServerConfig()) {
        StsMonitorAdd(u"StServer.ini", &s_programWatch);
        StsMonitorAdd(u"StServer.ini", this);
        AppTakeConfiguredAddresses();
    }
    unsigned index = 0;
    // The count is read anew in each round and the lock is not held during Initialize. A module
    // may therefore register another one from its Initialize, and this loop reaches that one too.
    for (;;) {
        IStsModule* module;
        {
            CCriticalSectionScope scope(s_moduleLock);
            if (index >= s_modules.Count())
                break;
            module = s_modules[index++];
        }
        module->Initialize();
    }
    // Ports open after every module has been initialized, so no connection arrives at one that is
    // not ready.
    if (StsAppWithPorts())
        StsPortOpenAll();
    s_running.store(1, std::memory_order_seq_cst);
    m_sequenceDone = true;
    return STS_TASK_NEVER;
}

int32_t CStsAppStageTask::MainStartCleanup() {
    // The flags change before anything is closed, so code that runs because of the closing already
    // sees the application as stopping.
    s_running.store(0, std::memory_order_seq_cst);
    s_stopping.store(1, std::memory_order_seq_cst);
    StsPortCloseAll();
    StsMonitorCloseAll();
    StsAddressCancelAll();
    m_state = &CStsAppStageTask::MainQueryDestroy;
    // Cancelled resolvers go when their last reference does, which may take a while, so the first
    // look comes after a short wait.
    return APP_STAGE_WAIT_MS;
}

int32_t CStsAppStageTask::MainQueryDestroy() {
    // Polls every 10 ms. The modules start their clean-up only after the last resolver has gone,
    // so none can still call an owner that a module is tearing down.
    if (!StsAddressQueryAllGone())
        return APP_STAGE_WAIT_MS;
    m_state = &CStsAppStageTask::ClientStartCleanup;
    return 0;
}

// Last registered first; every done flag cleared.
void CStsAppStageTask::StartCleanup(StartCall call) {
    unsigned index;
    {
        CCriticalSectionScope scope(s_moduleLock);
        index = s_modules.Count();
    }
    // Three modules are visited as 2, 1, 0. The lock is released around the call so that a module
    // is free to use the registry; one added meanwhile lies beyond this walk and is not visited by
    // it.
    while (index--) {
        IStsModule* module;
        {
            CCriticalSectionScope scope(s_moduleLock);
            module = s_modules[index];
        }
        (module->*call)();
    }
    CCriticalSectionScope scope(s_moduleLock);
    // The client and server phases share the flags. Left set from the client phase, they would
    // make the server phase skip its queries.
    for (uint32_t& done : s_moduleDone)
        done = 0;
}

// Last registered first; the first module not yet done ends the round.
bool CStsAppStageTask::QueryModules(QueryCall call) {
    unsigned index;
    {
        CCriticalSectionScope scope(s_moduleLock);
        index = s_modules.Count();
    }
    while (index--) {
        IStsModule* module;
        {
            CCriticalSectionScope scope(s_moduleLock);
            // A module that has reported done in this phase is not asked again in later rounds.
            if (s_moduleDone[index])
                continue;
            module = s_modules[index];
        }
        // With A, B and C registered, C done and B still busy, the round ends before A is asked,
        // and the next one starts with B. So an earlier module is not queried until those
        // registered after it have finished.
        if (!(module->*call)())
            return false;
        CCriticalSectionScope scope(s_moduleLock);
        s_moduleDone[index] = 1;
    }
    return true;
}

// Returning 0 runs the query stage without delay, but as a run of its own with its own time-out
// check.
int32_t CStsAppStageTask::ClientStartCleanup() {
    StartCleanup(&IStsModule::ClientStartCleanup);
    m_state = &CStsAppStageTask::ClientQueryDestroy;
    return 0;
}

int32_t CStsAppStageTask::ClientQueryDestroy() {
    if (!QueryModules(&IStsModule::ClientQueryDestroy))
        return APP_STAGE_WAIT_MS;
    // Reached once every module has finished its client phase, so no server clean-up begins while
    // client work is left.
    m_state = &CStsAppStageTask::ServerStartCleanup;
    return 0;
}

int32_t CStsAppStageTask::ServerStartCleanup() {
    StartCleanup(&IStsModule::ServerStartCleanup);
    m_state = &CStsAppStageTask::ServerQueryDestroy;
    return 0;
}

int32_t CStsAppStageTask::ServerQueryDestroy() {
    if (!QueryModules(&IStsModule::ServerQueryDestroy))
        return APP_STAGE_WAIT_MS;
    m_state = &CStsAppStageTask::MainCompleteDestroy;
    return 0;
}

int32_t CStsAppStageTask::MainCompleteDestroy() {
    // Ends the chain: the null state permits another Begin, and the done flag lets Run wake the
    // caller of StsAppShutdown.
    m_state = nullptr;
    m_sequenceDone = true;
    return STS_TASK_NEVER;
}

// ---- Interface ----

void StsAppConfigure(uint32_t stackIndex, const char16_t* appName, uint32_t appIndex, uint32_t appMode,
                     unsigned moduleCount, IStsModule* const* modules) {
    // The identity is set once; configuring again needs StsAppReset first.
    ASSERTMSG(s_appMode == APPMODE_UNINITIALIZED, "s_appMode == APPMODE_UNINITIALIZED");
    ASSERT(appMode < APPMODES);
    s_stackIndex = stackIndex;
    StrCopy(s_appName, appName ? appName : u"", STS_APP_NAME_CHARS);
    s_appIndex = appIndex;
    s_appMode = appMode;
    CCriticalSectionScope scope(s_moduleLock);
    // The registry holds plain pointers and does not delete the modules, so they must live until
    // the shutdown is over.
    s_modules.Assign(modules, moduleCount);
    // Emptying the array first makes every flag a new element; a plain resize would keep the
    // values of an earlier set.
    s_moduleDone.SetCount(0);
    s_moduleDone.SetCount(moduleCount);
}

// Has to come before StsAppInitialize, which otherwise takes the executable's name.
void StsAppSetProductName(const char16_t* name) { StrCopy(s_productName, name, STS_PRODUCT_NAME_CHARS); }

void StsAppInitialize() {
    s_processId = StsPlatformGetProcessId();
    // StsAppReset does not clear the start time, so a second start-up in the same process keeps
    // the first one's.
    if (!s_processStartTime)
        s_processStartTime = TimeGetSecondsSince2001Utc();
    TArray<NetAddress> addresses;
    StsAppGetLocalAddresses(&addresses);
    AppChooseAddress(addresses);
    AppReadProductName();
    if (StsAppIndexFromFolder())
        AppReadFolderIndex();
    // The identity is gathered before the timer starts, because tasks read it without a lock.
    StsTimerInitialize();
    StageTask().Begin(&CStsAppStageTask::MainInitializeApp);
}

void StsAppStartConsole(const char16_t* appName) {
    // Both indexes are 1 because StsAppGetIndex and StsAppGetStackIndex assert that theirs is not
    // zero.
    StsAppConfigure(1, appName, 1, APPMODE_CONSOLE_APPLICATION, 0, nullptr);
    StsAppInitialize();
}

void StsAppShutdown() {
    // Only these two modes may be shut down by a call.
    ASSERTMSG(s_appMode == APPMODE_CONSOLE_APPLICATION || s_appMode == APPMODE_LISTENING_CLIENT,
              "s_appMode == APPMODE_CONSOLE_APPLICATION || s_appMode == APPMODE_LISTENING_CLIENT");
    StageTask().Begin(&CStsAppStageTask::MainStartCleanup);
    // The stages run on the timer, so it can stop only after Begin has returned. The transport
    // hook comes last, when no stage can use a connection any more.
    StsTimerShutdown();
    StsPerfLogAll();
    if (StsAppShutdownHook hook = AtomicLoadAcquire(&s_transportShutdown))
        hook();
}

// After start-up this only registers: Initialize is not called, although a later shutdown includes
// the module in both phases.
void StsAppRegisterModule(IStsModule* module) {
    ASSERT(module);
    CCriticalSectionScope scope(s_moduleLock);
    s_modules.Add(module);
    s_moduleDone.Add(0);
}

// Returns to the unconfigured state so that StsAppConfigure can be called again. The application
// must have been shut down or never started. The hooks, the address source, the process id and the
// start time are left alone.
void StsAppReset() {
    ASSERTMSG(!s_running.load(std::memory_order_seq_cst), "!s_running");
    s_appMode = APPMODE_UNINITIALIZED;
    s_appName[0] = 0;
    s_productName[0] = 0;
    s_appIndex = 0;
    s_stackIndex = 0;
    s_addresses.SetCount(0);
    s_folderIndex = 0;
    s_stopping.store(0, std::memory_order_seq_cst);
    s_ownVisibility.store(STS_APP_DEFAULT_VISIBILITY, std::memory_order_seq_cst);
    s_ownDatacenterId.store(STS_APP_LOCAL_DATACENTER_ID, std::memory_order_seq_cst);
    s_shutdownTimeout.store(STS_APP_SHUTDOWN_TIMEOUT_MS, std::memory_order_seq_cst);
    {
        CCriticalSectionScope scope(s_configLock);
        StrCopy(s_webStyle, u"dev", STS_WEB_STYLE_CHARS);
        s_ownServerName[0] = 0;
    }
    {
        CCriticalSectionScope scope(s_moduleLock);
        s_modules.SetCount(0);
        s_moduleDone.SetCount(0);
    }
    StsServerReset();
    StsPortReset();
    StsProgramReset();
    StsSocketReset();
}

void StsAppSetTransportShutdown(StsAppShutdownHook hook) { AtomicStoreRelease(&s_transportShutdown, hook); }

void StsAppSetNoDataCheck(StsAppNoDataCheckHook hook) { AtomicStoreRelease(&s_noDataCheck, hook); }

void StsAppNotifyNoDataCheck(bool enabled) {
    // The hook is loaded once, so the test and the call use the same pointer even if another
    // thread replaces it in between.
    if (StsAppNoDataCheckHook hook = AtomicLoadAcquire(&s_noDataCheck))
        hook(enabled);
}

void StsAppSetAddressSource(StsAppAddressSource source) { AtomicStoreRelease(&s_addressSource, source); }

void StsAppGetLocalAddresses(TArray<NetAddress>* addresses) {
    addresses->SetCount(0);
    // A source that is set replaces the platform's list completely, even when it adds nothing.
    if (StsAppAddressSource source = AtomicLoadAcquire(&s_addressSource))
        source(addresses);
    else
        AddressGetLocalAddresses(addresses);
}

// This and the next three return the masked bit rather than 1, so callers should test only for
// zero or not zero.
unsigned StsAppWithServerConfig() { return AppModeSwitches() & STS_APP_WITH_SERVER_CONFIG; }
unsigned StsAppWithListeners() { return AppModeSwitches() & STS_APP_WITH_LISTENERS; }
unsigned StsAppWithPorts() { return AppModeSwitches() & STS_APP_WITH_PORTS; }
unsigned StsAppIndexFromFolder() { return AppModeSwitches() & STS_APP_INDEX_FROM_FOLDER; }
uint32_t StsAppGetMode() { return s_appMode; }

const char16_t* StsAppGetName() {
    ASSERTMSG(s_appName[0], "s_appName[0]");
    return s_appName;
}

const char16_t* StsAppGetProductName() {
    ASSERTMSG(s_productName[0], "s_productName[0]");
    return s_productName;
}

uint32_t StsAppGetIndex() {
    ASSERTMSG(s_appIndex, "s_appIndex");
    return s_appIndex;
}

uint32_t StsAppGetStackIndex() {
    ASSERTMSG(s_stackIndex, "s_stackIndex");
    return s_stackIndex;
}

uint32_t StsAppGetProcessId() {
    ASSERTMSG(s_processId, "s_processId");
    return s_processId;
}

uint32_t StsAppGetProcessStartTime() {
    // The process id stands for both values, since StsAppInitialize sets them together.
    ASSERTMSG(s_processId, "s_processId");
    return s_processStartTime;
}

void StsAppGetAddress(NetAddress* address) {
    if (s_addresses.Count()) {
        *address = s_addresses[0];
        return;
    }
    // A machine that reports no address at all still has its loopback.
    AddressMakeIPv4(address, 0x7F000001u, 0);
}

uint32_t StsAppGetPortNumber() {
    ASSERTMSG(s_portNumber || !StsAppWithPorts(), "s_portNumber || !StsAppWithPorts()");
    return s_portNumber;
}

uint32_t StsAppGetSelfId() { return s_selfId; }
uint32_t StsAppGetFolderIndex() { return s_folderIndex; }
uint32_t StsAppGetOwnVisibility() { return s_ownVisibility.load(std::memory_order_relaxed); }
uint32_t StsAppGetOwnDatacenterId() { return s_ownDatacenterId.load(std::memory_order_relaxed); }
uint32_t StsAppGetShutdownTimeout() { return s_shutdownTimeout.load(std::memory_order_relaxed); }
bool StsAppIsRunning() { return s_running.load(std::memory_order_seq_cst) != 0; }
bool StsAppStopping() { return s_stopping.load(std::memory_order_seq_cst) != 0; }

const char16_t* StsAppGetOwnServerName() {
    CCriticalSectionScope scope(s_configLock);
    return s_ownServerName;
}

const char16_t* StsAppGetWebStyle() {
    CCriticalSectionScope scope(s_configLock);
    return s_webStyle;
}

void StsAppCheckShutdownTimeout() {
    // Does nothing before a shutdown begins. Without the slack that Run grants, a stage that is
    // still waiting is reported sooner, and the call uses up the one check of the current run.
    if (StsAppStopping() && s_stageTask)
        s_stageTask->CheckTimeout(0);
}

// Joins base folder, subfolder and file. A null or empty part is skipped, so with neither given
// the result is the base folder itself.
void StsAppBuildPath(unsigned dstChars, char16_t* dst, const char16_t* subfolder, const char16_t* file,
                     bool ignoreFolderMode) {
    // Either part may alias the destination.
    char16_t sub[APP_FOLDER_CHARS] = {};
    char16_t name[APP_FOLDER_CHARS] = {};
    if (subfolder)
        StrCopy(sub, subfolder, APP_FOLDER_CHARS);
    if (file)
        StrCopy(name, file, APP_FOLDER_CHARS);
    char16_t path[APP_FOLDER_CHARS];
    EnvGetCurrentDirectory(APP_FOLDER_CHARS, path);
    // In the folder-index mode the base lies two levels up: from "/srv/app/12" it is "/srv".
    if (StsAppIndexFromFolder() && !ignoreFolderMode)
        EnvGetFullPath(u"../..", APP_FOLDER_CHARS, path);
    if (sub[0])
        PathJoin(path, path, sub, APP_FOLDER_CHARS);
    if (name[0])
        PathJoin(path, path, name, APP_FOLDER_CHARS);
    StrCopy(dst, path, dstChars);
}

void StsAppGetConfigPath(unsigned dstChars, char16_t* dst, const char16_t* file) {
    // Passing false honours the folder-index mode, so processes started in "/srv/app/12" and
    // "/srv/app/13" share the files in "/srv/Config".
    StsAppBuildPath(dstChars, dst, u"Config", file, false);
}
