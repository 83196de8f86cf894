// vl2-charplay's travel script as a user runs it against the loopback login
// and game peers: the join, the map load and enter, sectors, the queue with
// its countdown and a redirect, with every context's notifications, as the
// golden output has them.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(MsCliTravelScript, TheTravelScriptPrintsWhatEachWorldContextTells) {
    std::string output;
    FILE* pipe = popen(VL_CHARPLAY " " VL_CHARPLAY_SCRIPTS "/travel.txt 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << output;
    std::ifstream file(VL_WORLD_GOLDEN "/travel.golden", std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(output, golden.str());
}

}  // namespace
