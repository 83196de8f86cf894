// The launch state machine on the test thread's own client context, with
// patcher tasks of the test's that take a few ticks, succeed or fail.

#include "Vara/Main/Launch/LaunchPatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Main/Launch/LaunchSplash.h"
#include "Vara/Main/Launch/LaunchTask.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"
#include "Vara/Pref/PrInt.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDisplay.h"

namespace {

constexpr uint32_t TASK_TICKS = 2;

struct TaskPlan {
    std::vector<std::string> created;
    std::string failing;  // the kind of task that fails
    uint32_t failResult = 0;
    bool exeExits = false;
};
TaskPlan s_plan;

class CTestTask final : public ApExePatcher {
public:
    explicit CTestTask(const std::string& kind) : m_kind(kind) {}
    void Cancel() override { m_cancelled = true; }
    ApPatcherState GetState() override {
        if (m_cancelled)
            return AP_STATE_CANCELLED;
        if (m_polls++ < TASK_TICKS)
            return AP_STATE_WORKING;
        return m_kind == s_plan.failing ? AP_STATE_FAILED : AP_STATE_SUCCEEDED;
    }
    uint32_t GetResult() override { return m_kind == s_plan.failing ? s_plan.failResult : AP_RESULT_NO_ERROR; }
    void GetProgress(ApProgress* progress) override { *progress = {m_polls * 100ull, m_polls, TASK_TICKS}; }
    void GetManifestIds(uint32_t* contentId, uint32_t* size) override {
        *contentId = 7;
        *size = 99;
    }
    bool ShouldExit() override { return s_plan.exeExits; }

private:
    std::string m_kind;
    uint32_t m_polls = 0;
    bool m_cancelled = false;
};

CTestTask* NewTask(const std::string& kind) {
    s_plan.created.push_back(kind);
    return MemNew<CTestTask>(MemCategoryGetVara(), kind.substr(0, kind.find(':')));
}

constexpr LaunchTaskFactory s_testFactory = {
    [](bool allowExePatch, bool use64) -> ApExePatcher* {
        return NewTask("exe:" + std::to_string(allowExePatch) + std::to_string(use64));
    },
    [](uint32_t fileId, uint32_t id, uint32_t size) -> ApPatcher* {
        return NewTask("manifest:" + std::to_string(fileId) + ":" + std::to_string(id) + ":" + std::to_string(size));
    },
    []() -> ApPatcher* { return NewTask("trim"); },
    [](const char16_t*, bool full) -> ApPatcher* { return NewTask("analyzer:" + std::to_string(full)); },
    [](const char16_t* logPath, bool repair) -> ApPatcher* {
        const std::u16string path = logPath;
        const bool named = path.size() > 17 && path.substr(path.size() - 17) == u"VerifyResults.log";
        return NewTask("verifier:" + std::to_string(repair) + (named ? "" : " (unnamed log)"));
    },
    [](const uint32_t*, unsigned, const uint32_t*, unsigned) -> ApPatcher* { return NewTask("archive"); },
};

class LaunchPatcherTest : public FileTestArchive {
protected:
    void SetUp() override {
        FileTestArchive::SetUp();
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        LaunchSetTaskFactory(s_testFactory);
    }
    void TearDown() override {
        LaunchSetTaskFactory({});
        ParamReset();
        PrefReset();
        FileTestArchive::TearDown();
    }

    // One launch with the flags set, ticked until it is gone; the log lines.
    std::vector<std::string> Launch(const std::vector<uint32_t>& flags) {
        ParamReset();
        PrefReset();
        DaSplashReset();
        s_plan.created.clear();
        ParamSetFlag(PARAM_FLAG_NOPATCHUI, 1);
        for (uint32_t flag : flags)
            ParamSetFlag(flag, 1);
        const std::string game = m_root + "/game/Vl2.dat";
        ParamSetString(PARAM_STRING_DAT, Wide(game).c_str());
        EvtContext* context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        EvtRunFrame(context, 0, TIME_FILETIME_2001 + 1);
        CLogCapture log;
        LaunchCreate();
        for (unsigned tick = 0; tick < 100 && LaunchIsRunning(); ++tick)
            LaunchTick();
        EXPECT_FALSE(LaunchIsRunning());
        LaunchDestroy();
        ClientCloseArchives();
        PropContextDestroy(EvtContextGetPropContext(context));
        PropContextSet(nullptr);
        return CLogCapture::Take();
    }

    static bool Logged(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(LaunchPatcherTest, TheStagesRunTheirTasksInOrderAndEndWhereTheFlagsSay) {
    CTestNoDisplay noDisplay;
    const std::string exe = "exe:10", manifest = "manifest:4101:7:99";
    const struct {
        const char* what;
        std::vector<uint32_t> flags;
        std::string failing;
        bool exeExits;
        bool marker;  // the main archive holds the corruption marker
        std::vector<std::string> created;
        bool entersGame;
    } cases[] = {
        {"plain", {}, "", false, false, {exe, manifest, "trim", "archive", "archive"}, true},
        // A check repairs what it finds (the patch after it fetches the
        // files again); with -nopatch nothing could be fetched, so it only checks.
        {"verify", {PARAM_FLAG_VERIFY}, "", false, false,
         {exe, manifest, "trim", "verifier:1", "archive", "archive"}, true},
        {"verify, no patch", {PARAM_FLAG_VERIFY, PARAM_FLAG_NOPATCH}, "", false, false,
         {exe, manifest, "trim", "verifier:0"}, true},
        {"repair", {PARAM_FLAG_REPAIR}, "", false, false,
         {exe, manifest, "trim", "verifier:1", "archive", "archive"}, true},
        {"nopatch", {PARAM_FLAG_NOPATCH}, "", false, false, {exe, manifest, "trim"}, true},
        {"shared archive", {PARAM_FLAG_SHARE_ARCHIVE}, "", false, false, {"exe:00", manifest, "trim"}, true},
        {"analyze", {PARAM_FLAG_ANALYZE_FULL}, "", false, false,
         {exe, manifest, "trim", "analyzer:1", "archive", "archive"}, true},
        {"uninstall", {PARAM_FLAG_UNINSTALL}, "", false, false, {"manifest:4101:0:0", "trim", "archive", "archive"},
         true},
        {"image", {PARAM_FLAG_IMAGE}, "", false, false, {exe, manifest, "trim", "archive", "archive"}, false},
        {"manifest fails", {}, "manifest", false, false, {exe, manifest}, false},
        {"new executable", {}, "", true, false, {exe}, false},
        {"marker, no answer", {}, "", false, true, {exe, manifest, "trim", "archive", "archive"}, true},
    };
    for (const auto& c : cases) {
        s_plan.failing = c.failing;
        s_plan.failResult = 17;
        s_plan.exeExits = c.exeExits;
        if (c.marker) {
            m_path = Wide(m_root + "/game/Vl2.dat");
            Open();
            Write(CLIENT_CORRUPTION_MARKER_FILE_ID, 0, {1, 2, 3, 4});
            m_fs->Flush();
            m_fs->Release();
            m_fs = nullptr;
        }
        const std::vector<std::string> log = Launch(c.flags);
        EXPECT_EQ(s_plan.created, c.created) << c.what;
        EXPECT_EQ(Logged(log, "the client ends after the launch."), c.entersGame) << c.what;
        EXPECT_EQ(Logged(log, "Launch: done"), !c.entersGame) << c.what;
        EXPECT_EQ(Logged(log, "Download failed with error 17!"), !c.failing.empty()) << c.what;
        EXPECT_EQ(Logged(log, "Verify/repair was skipped by the user."), c.marker) << c.what;
        if (c.marker)
            std::filesystem::remove(m_root + "/game/Vl2.dat");
    }
}

TEST_F(LaunchPatcherTest, AnArchiveThatCannotBeOpenedParksTheLaunchInItsErrorState) {
    CTestNoDisplay noDisplay;
    std::ofstream(m_root + "/game") << "a file where the folder should be";
    s_plan.failing.clear();
    s_plan.exeExits = false;
    const std::vector<std::string> log = Launch({});
    EXPECT_EQ(s_plan.created, std::vector<std::string>{"exe:10"});
    EXPECT_TRUE(Logged(log, "Failed to open archive.")) << log.size();
    EXPECT_TRUE(Logged(log, "Launch: patching failed with error 4"));
    EXPECT_TRUE(Logged(log, "Launch: done"));
}

}  // namespace
