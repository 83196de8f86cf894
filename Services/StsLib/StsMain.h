#pragma once
// The STS application framework: the identity of the running process as the
// platform service sees it (application mode, names, indexes, process id,
// start time, the machine's chosen address), the registry of service
// modules, and the stage task that runs start-up and the ordered shutdown of
// every module on the STS timer (StsTimer.h).
//
// The game client runs in APPMODE_CONSOLE_APPLICATION, in which no
// configuration file is read. The identity is written before the timer
// thread starts and only read afterwards. Callers of StsAppInitialize and
// StsAppShutdown block until the stages have run on the Compute pool.

#include <cstdint>

#include "Core/Platform/Common/Address.h"

class Config;

enum StsAppMode : uint32_t {
    APPMODE_UNINITIALIZED = 0,
    APPMODE_CONSOLE_APPLICATION = 5,
    APPMODE_LISTENING_CLIENT = 7,
    APPMODES = 8,
};

constexpr unsigned STS_APP_NAME_CHARS = 64;
constexpr unsigned STS_PRODUCT_NAME_CHARS = 32;
constexpr unsigned STS_WEB_STYLE_CHARS = 8;
constexpr unsigned STS_SERVER_NAME_CHARS = 64;
// Shutdown stages end the process after this long (plus a stage's slack).
constexpr uint32_t STS_APP_SHUTDOWN_TIMEOUT_MS = 120000;
constexpr uint32_t STS_APP_STAGE_SLACK_MS = 5000;
// The visibility of the process until its own server entry says otherwise.
constexpr uint32_t STS_APP_DEFAULT_VISIBILITY = 0x11111;
constexpr uint32_t STS_APP_LOCAL_DATACENTER_ID = 63;

// Mode switches; each test returns its own bit, so callers may OR them.
constexpr unsigned STS_APP_WITH_SERVER_CONFIG = 1;  // configuration read from disk and watched
constexpr unsigned STS_APP_WITH_LISTENERS = 2;
constexpr unsigned STS_APP_WITH_PORTS = 4;          // listening ports opened at start-up
constexpr unsigned STS_APP_INDEX_FROM_FOLDER = 8;

// A service module's part in the stages. The destroy queries answer true
// once the module has finished that teardown; they are asked every 10 ms
// until then.
class IStsModule {
public:
    virtual void Initialize() = 0;
    virtual void ClientStartCleanup() = 0;
    virtual bool ClientQueryDestroy() = 0;
    virtual void ServerStartCleanup() = 0;
    virtual bool ServerQueryDestroy() = 0;

protected:
    ~IStsModule() = default;
};

// Stores the identity and replaces the module registry. Once per process
// life (until StsAppReset).
void StsAppConfigure(uint32_t stackIndex, const char16_t* appName, uint32_t appIndex, uint32_t appMode,
                     unsigned moduleCount, IStsModule* const* modules);
// The product name is the executable's file name without its extension; a
// host that runs the library under another program's name (a tool, a test
// program) names the product first. Before StsAppInitialize.
void StsAppSetProductName(const char16_t* name);
// Starts the timers and runs the initial stage; returns once it has run.
void StsAppInitialize();
// StsAppConfigure(1, appName, 1, APPMODE_CONSOLE_APPLICATION) and StsAppInitialize.
void StsAppStartConsole(const char16_t* appName);
// Runs the shutdown stages (modes 5 and 7 only), then stops the timers, logs
// the counters and runs the transport's shutdown hook.
void StsAppShutdown();
// Appends a module at any time; one registered after start-up gets no
// Initialize but takes part in every shutdown stage.
void StsAppRegisterModule(IStsModule* module);
// Back to APPMODE_UNINITIALIZED after a shutdown, so that the process may be
// configured again (tests run several lives in one process).
void StsAppReset();

// The transport's global clean-up at the end of StsAppShutdown.
using StsAppShutdownHook = void (*)();
void StsAppSetTransportShutdown(StsAppShutdownHook hook);
// The transport's check for silent connections: told the "DisableNoDataTimeout"
// setting (its switch is on unless that is set).
using StsAppNoDataCheckHook = void (*)(bool enabled);
void StsAppSetNoDataCheck(StsAppNoDataCheckHook hook);
// Tells the hook, when one is set.
void StsAppNotifyNoDataCheck(bool enabled);

// Where the machine's addresses come from (tests); null: the platform's.
using StsAppAddressSource = void (*)(TArray<NetAddress>* addresses);
void StsAppSetAddressSource(StsAppAddressSource source);
void StsAppGetLocalAddresses(TArray<NetAddress>* addresses);

// Mode tests.
unsigned StsAppWithServerConfig();
unsigned StsAppWithListeners();
unsigned StsAppWithPorts();
unsigned StsAppIndexFromFolder();
uint32_t StsAppGetMode();

// Getters; the checked ones assert that their value is set.
const char16_t* StsAppGetName();
const char16_t* StsAppGetProductName();
uint32_t StsAppGetIndex();
uint32_t StsAppGetStackIndex();
uint32_t StsAppGetProcessId();
// Seconds since 2001-01-01 UTC at the first StsAppInitialize.
uint32_t StsAppGetProcessStartTime();
// The machine's chosen address: the first IPv4 address among its addresses,
// else the first; 127.0.0.1 when the machine reports none.
void StsAppGetAddress(NetAddress* address);
uint32_t StsAppGetPortNumber();
uint32_t StsAppGetSelfId();
uint32_t StsAppGetFolderIndex();
uint32_t StsAppGetOwnVisibility();
const char16_t* StsAppGetOwnServerName();
uint32_t StsAppGetOwnDatacenterId();
const char16_t* StsAppGetWebStyle();
// 0 when "DisableShutdownTimeout" is set.
uint32_t StsAppGetShutdownTimeout();
bool StsAppIsRunning();

bool StsAppStopping();
// While stopping: ends the process when the shutdown sequence has run past
// its time-out. Waiters on teardown call it.
void StsAppCheckShutdownTimeout();

// The current directory (mode 3 unless told to ignore it: "../.." from it)
// joined with the subfolder and the file, either of which may be null and
// may alias dst.
void StsAppBuildPath(unsigned dstChars, char16_t* dst, const char16_t* subfolder, const char16_t* file,
                     bool ignoreFolderMode);
// Configuration files live in the folder "Config" below the current directory.
void StsAppGetConfigPath(unsigned dstChars, char16_t* dst, const char16_t* file);

// ---- Program id ----

enum StsProgramSource : uint32_t {
    STS_PROGRAM_SOURCE_NONE = 0,
    STS_PROGRAM_SOURCE_BAKED = 1,
    STS_PROGRAM_SOURCE_DIRECTORY = 2,
    STS_PROGRAM_SOURCE_HASH = 3,
    STS_PROGRAM_SOURCE_HASH100 = 4,
    STS_PROGRAM_SOURCE_METADATA = 5,
    STS_PROGRAM_SOURCE_OVERRIDE = 6,
};
// The client's fixed program id.
constexpr uint32_t STS_PROGRAM_ID_DEFAULT = 111;
constexpr unsigned STS_PROGRAM_NAME_BYTES = 94;

// The "StServer.ini" watch of the program id (server configuration only).
void StsProgramInitialize(const Config* config);
uint32_t StsProgramGetId();
uint32_t StsProgramGetSource();
const char* StsProgramGetName();
// Back to no source (tests; StsAppReset).
void StsProgramReset();
// H mod 9000000 + 1000000 of the server configuration hash H.
uint32_t StsProgramHashId();
// The id and name that the executable's folder below "\Tolmerin\" spells;
// false (STS_PROGRAM_ID_DEFAULT and an empty name) when it spells none.
bool StsProgramFromDirectory(const char16_t* exePath, uint32_t* outId, char* outName, unsigned nameBytes);
