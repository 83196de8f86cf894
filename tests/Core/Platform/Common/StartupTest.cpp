#include "Core/Platform/Common/Startup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string s_trace;

void StartA() { s_trace += "A"; StartupRegisterExit([] { s_trace += "a"; }); }
void StartB() { s_trace += "B"; StartupRegisterExit([] { s_trace += "b"; }); }

}  // namespace

TEST(Startup, RunsModulesInOrderAndTearsDownInReverse) {
    s_trace.clear();
    const StartupModule modules[] = {{"A", StartA}, {"none", nullptr}, {"B", StartB}};
    StartupRunList(modules, 3);
    StartupRunExitList();
    EXPECT_EQ(s_trace, "ABba");
    StartupRunExitList();
    EXPECT_EQ(s_trace, "ABba");
}
