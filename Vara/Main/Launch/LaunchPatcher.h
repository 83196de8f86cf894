#pragma once
// The launch state machine: driven by the client context's tick, it runs the
// patcher tasks one after the other (executable, manifests, archive trim,
// corruption analysis, verify and repair, launcher files, content) while the
// patch dialog shows progress, waits in Ready until the player presses Play
// (at once without a launcher page), then opens the archive if needed and
// hands over to the view. It unregisters the tick when it finishes; a launch
// that ends the process (image mode, a stop, an error, no view) posts the
// shutdown event instead.

#include <cstdint>

class ApPatcher;
class ApExePatcher;
class CLauncher;

enum LaunchState : uint32_t {
    LAUNCH_STATE_EXECUTABLE = 0,
    LAUNCH_STATE_PREPARE = 1,
    LAUNCH_STATE_MANIFESTS = 2,
    LAUNCH_STATE_ARCHIVE_TRIM = 3,
    LAUNCH_STATE_ANALYSIS = 4,
    LAUNCH_STATE_VERIFY = 5,
    LAUNCH_STATE_LAUNCHER_FILES = 6,
    LAUNCH_STATE_CONTENT = 7,
    LAUNCH_STATE_READY = 8,
    LAUNCH_STATE_ERROR = 9,
    LAUNCH_STATES = 10,
};

// The root manifest's file id, which the manifest task fetches.
constexpr uint32_t LAUNCH_ROOT_MANIFEST_FILE_ID = 0x1005;
// Free space below this, on the disk that takes the content, is warned of
// once per process.
constexpr uint64_t LAUNCH_LOW_DISK_BYTES = 512ull * 1024 * 1024;
constexpr unsigned LAUNCH_FRAME_RATE = 40;
// The error a patch fails with when the content servers stayed out of reach:
// the HTTP client's connection failure.
constexpr uint32_t LAUNCH_ERROR_UNREACHABLE = 7;

class CVaraPatcher {
public:
    void Start();
    void Tick();
    uint32_t GetState() const { return m_state; }
    bool IsFinished() const { return m_finished; }

private:
    friend struct MemAccess;
    CVaraPatcher() = default;
    ~CVaraPatcher();

    void EnterState(uint32_t state);
    void Advance();
    void Finish();
    void UpdatePatchers();
    void EnterPrepare();
    void EnterVerify();
    void EnterContent();
    void EnterLauncherFiles();
    void ReadyStep();
    void ErrorStep();
    void Fail(uint32_t code);
    void FinishQuitting();
    void WatchDisk();
    void WatchConnection();
    // Says when the content servers cannot be reached, at each retry, and
    // gives the patch up once they stayed out of reach too long.
    void WatchReach();
    bool EnterGame();
    void ReleasePage();

    bool m_archiveOpen = false;
    bool m_quit = false;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_connectionIssues = false;
    // The launcher page is shown: a display exists and it was not declined.
    bool m_withPage = false;
    // Holds the launcher's web context while the page is up.
    bool m_webContext = false;
    bool m_corruptionDetected = false;
    bool m_verifyRepairs = false;
    bool m_unreachable = false;
    uint32_t m_reachRetries = 0;
    CLauncher* m_launcher = nullptr;
    uint32_t m_manifestId = 0;
    uint32_t m_manifestSize = 0;
    uint32_t m_state = LAUNCH_STATES;
    unsigned m_savedFrameRate = 0;
    ApExePatcher* m_exePatcher = nullptr;
    ApPatcher* m_activePatcher = nullptr;
    uint64_t m_progressBytes = 0;
    uint32_t m_progressCount0 = 0;
    uint32_t m_progressCount1 = 0;
    char16_t m_diskPath[260] = {};
};

// Makes the machine and starts it (the create handler; "!s_varaPatcher").
void LaunchCreate();
// One tick of the machine ("s_varaPatcher"); the machine is gone after the
// tick that finished it.
void LaunchTick();
bool LaunchIsRunning();
// Whether the low-disk warning was given in this process.
bool LaunchWasLowDiskWarned();
// Frees a machine that never finished (the client ended while it ran).
void LaunchDestroy();
