#pragma once
// The patcher tasks the launch drives one after the other: each works on a
// thread of its own and is polled by the launch state machine through its
// state, result and progress.
// The launch's `Ap*` names: `ApPatcher`, `ApExePatcher` and `ApProgress` are
// these; `ApExePatcherCreate`, `ApManifestPatcherCreate`,
// `ApTrimPatcherCreate`, `ApAnalyzerCreate`, `ApVerifierCreate` and
// `ApArchivePatcherCreate` are LaunchCreate{Exe,Manifest,Trim,Analyzer,
// Verifier,Archive}Task (the tasks `ApManifestPatcher`, `ApArchivePatcher`,
// `ApAnalyzer`, `ApVerifier` are CManifestTask, CArchiveTask, CAnalyzeTask,
// CVerifier); `ApVerifyCounts` is LaunchGetVerifyCounts; the tasks' common
// part TContentTask (LaunchContentTask.h) holds `ApProgressReset` and
// `ApProgressSet` (SetProgress), `ApProgressFinish` (the thread's final
// state), `ApWaitJob` (WaitBatch), `ApWaitQuery` with `ApLogRequestError`
// (WaitQuery), and the tasks' own WaitStored and WaitInitialized are
// `ApWaitLoad` and `ApWaitRequest`.

#include <cstdint>

enum ApPatcherState : uint32_t {
    AP_STATE_NEW = 0,
    AP_STATE_WORKING = 1,
    AP_STATE_PREPARING = 2,
    AP_STATE_SUCCEEDED = 3,  // this and above are final
    AP_STATE_FAILED = 4,
    AP_STATE_CANCELLED = 5,
};

constexpr uint32_t AP_RESULT_NO_ERROR = 9;

struct ApProgress {
    uint64_t bytes;
    uint32_t done;
    uint32_t total;
};
static_assert(sizeof(ApProgress) == 16);

class ApPatcher {
public:
    virtual ~ApPatcher() = default;
    // The archive patch task ends once the required files are present after
    // this; the other tasks ignore it.
    virtual void FinishWhenRequired() {}
    virtual void Cancel() = 0;
    virtual ApPatcherState GetState() = 0;
    virtual uint32_t GetResult() = 0;
    virtual void GetProgress(ApProgress* progress) = 0;
};

// The executable task's answers for the launch.
class ApExePatcher : public ApPatcher {
public:
    // The content id and size of the build's root manifest.
    virtual void GetManifestIds(uint32_t* contentId, uint32_t* size) = 0;
    // A new executable was written and started: this process must end.
    virtual bool ShouldExit() = 0;
};

// Makes the launch's tasks (each from MemNew). Each entry may be null: the
// task then ends at once as having nothing to do, which is what every task
// does with no content server to talk to.
struct LaunchTaskFactory {
    ApExePatcher* (*createExe)(bool allowExePatch, bool use64);
    ApPatcher* (*createManifest)(uint32_t fileId, uint32_t manifestId, uint32_t manifestSize);
    ApPatcher* (*createTrim)();
    ApPatcher* (*createAnalyzer)(const char16_t* workFolder, bool full);
    ApPatcher* (*createVerifier)(const char16_t* logPath, bool repair);
    ApPatcher* (*createArchive)(const uint32_t* required, unsigned requiredCount, const uint32_t* patch,
                                unsigned patchCount);
};
void LaunchSetTaskFactory(const LaunchTaskFactory& factory);

ApExePatcher* LaunchCreateExeTask(bool allowExePatch, bool use64);
ApPatcher* LaunchCreateManifestTask(uint32_t fileId, uint32_t manifestId, uint32_t manifestSize);
ApPatcher* LaunchCreateTrimTask();
ApPatcher* LaunchCreateAnalyzerTask(const char16_t* workFolder, bool full);
ApPatcher* LaunchCreateVerifierTask(const char16_t* logPath, bool repair);
ApPatcher* LaunchCreateArchiveTask(const uint32_t* required, unsigned requiredCount, const uint32_t* patch,
                                   unsigned patchCount);
// Tasks are freed through this.
void LaunchDestroyTask(ApPatcher* task);
// Makes the launch's tasks talk to the content servers (the content layer
// runs).
void LaunchUseContentTasks();
// The last verification's load and checksum failures (zero before any).
void LaunchGetVerifyCounts(uint32_t* loadFailures, uint32_t* crcFailures);
// Every file the last check found damaged, whatever the reason.
uint32_t LaunchGetVerifyDamaged();
// Whether any task comes from a content server (a factory was set).
bool LaunchHasTaskFactory();
