#include "Core/Platform/Common/Startup.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string s_trace;

void StartA() { s_trace += "A"; StartupRegisterExit([] { s_trace += "a"; }); }
void StartB() { s_trace += "B"; StartupRegisterExit([] { s_trace += "b"; }); }

// Runs the process's whole exit list, so it runs in a child of its own: the
// exit list of the test process holds the teardowns of other tests' modules.
void RunListsAndExit() {
    s_trace.clear();
    const StartupModule modules[] = {{"A", StartA}, {"none", nullptr}, {"B", StartB}};
    StartupRunList(modules, 3);
    StartupRunExitList();
    const bool first = s_trace == "ABba";
    StartupRunExitList();
    _exit(first && s_trace == "ABba" ? 0 : 1);
}

}  // namespace

TEST(StartupDeathTest, RunsModulesInOrderAndTearsDownInReverse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunListsAndExit(), testing::ExitedWithCode(0), "");
}
