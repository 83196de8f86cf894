/*
 * Makes each patcher task of the launch by calling the matching entry of one process-wide table,
 * and puts an already succeeded task in the place of an entry that is null. The table starts out
 * empty, so it has to be set before the tasks that are to do real work are made. Callers poll
 * either kind through the same interface and give it back through LaunchDestroyTask.
 */
#include "Vara/Main/Launch/LaunchTask.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// A task with nothing to do: it has succeeded as soon as it exists. The
// executable task of this kind reports the executable up to date and names
// no root manifest.
class CLaunchIdleTask final : public ApExePatcher {
public:
    // Cancelling replaces the success: a later GetState reports AP_STATE_CANCELLED, which is final
    // as well.
    void Cancel() override { m_state = AP_STATE_CANCELLED; }
    ApPatcherState GetState() override { return m_state; }
    uint32_t GetResult() override { return AP_RESULT_NO_ERROR; }
    void GetProgress(ApProgress* progress) override { *progress = {}; }
    void GetManifestIds(uint32_t* contentId, uint32_t* size) override {
        *contentId = 0;
        *size = 0;
    }
    bool ShouldExit() override { return false; }

private:
    ApPatcherState m_state = AP_STATE_SUCCEEDED;
};

constinit LaunchTaskFactory s_taskFactory = {};

// One class serves all six creators, since ApExePatcher is itself an ApPatcher.
CLaunchIdleTask* LaunchNewIdleTask() { return MemNew<CLaunchIdleTask>(MemCategoryGetVara()); }

}  // namespace

// Copies the table, so the caller's may go afterwards; tasks already made are not affected.
void LaunchSetTaskFactory(const LaunchTaskFactory& factory) { s_taskFactory = factory; }

ApExePatcher* LaunchCreateExeTask(bool allowExePatch, bool use64) {
    return s_taskFactory.createExe ? s_taskFactory.createExe(allowExePatch, use64) : LaunchNewIdleTask();
}

ApPatcher* LaunchCreateManifestTask(uint32_t fileId, uint32_t manifestId, uint32_t manifestSize) {
    return s_taskFactory.createManifest ? s_taskFactory.createManifest(fileId, manifestId, manifestSize)
                                        : LaunchNewIdleTask();
}

ApPatcher* LaunchCreateTrimTask() {
    return s_taskFactory.createTrim ? s_taskFactory.createTrim() : LaunchNewIdleTask();
}

ApPatcher* LaunchCreateAnalyzerTask(const char16_t* workFolder, bool full) {
    return s_taskFactory.createAnalyzer ? s_taskFactory.createAnalyzer(workFolder, full) : LaunchNewIdleTask();
}

ApPatcher* LaunchCreateVerifierTask(const char16_t* logPath, bool repair) {
    return s_taskFactory.createVerifier ? s_taskFactory.createVerifier(logPath, repair) : LaunchNewIdleTask();
}

ApPatcher* LaunchCreateArchiveTask(const uint32_t* required, unsigned requiredCount, const uint32_t* patch,
                                   unsigned patchCount) {
    return s_taskFactory.createArchive ? s_taskFactory.createArchive(required, requiredCount, patch, patchCount)
                                       : LaunchNewIdleTask();
}

// Deletes through the virtual destructor, so a factory's task has to come from MemNew like the
// idle one.
void LaunchDestroyTask(ApPatcher* task) { MemDelete(task); }

bool LaunchHasTaskFactory() {
    const LaunchTaskFactory& f = s_taskFactory;
    return f.createExe || f.createManifest || f.createTrim || f.createAnalyzer || f.createVerifier || f.createArchive;
}
