// The common part of the launch's content tasks, as the launch polls it from
// another thread than the task's own.

#include <gtest/gtest.h>

#include "Vara/Main/Launch/LaunchContentTask.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTimeScale.h"

namespace {

// Writes progress blocks whose three fields are always equal, as fast as it
// can, until it is cancelled.
class CCountingTask final : public TContentTask<ApPatcher> {
public:
    CCountingTask() { StartThread(u"CountingTaskThread"); }
    ~CCountingTask() override { StopThread(); }

private:
    void Run() override {
        for (uint32_t k = 1; !Cancelled(); ++k)
            SetProgress({uint64_t{k} << 32 | k, k, k});
    }
};

TEST(LaunchTask, TheProgressIsReadWholeWhileTheTaskWritesIt) {
    TestPlatformStartup();
    CCountingTask task;
    uint32_t torn = 0;
    uint32_t last = 0;
    uint32_t advanced = 0;
    // Reads until the writer has moved on a few thousand times; the limit
    // only guards against a hang (a slower build's the longer).
    const bool moved = TestWaitUntil([&] {
        for (unsigned i = 0; i < 1000; ++i) {
            ApProgress progress;
            task.GetProgress(&progress);
            const uint32_t k = progress.done;
            torn += progress.total != k || progress.bytes != (uint64_t{k} << 32 | k);
            advanced += k != last;
            last = k;
        }
        return advanced >= 5000;
    }, static_cast<int>(TestScaledMs(20000)));
    task.Cancel();
    EXPECT_TRUE(moved) << advanced;
    EXPECT_EQ(torn, 0u);
}

}  // namespace
