// vl2-charplay's world script against the loopback game peer: what the
// world-event, dialog, hint and cinematic contexts report, line for line
// against the golden transcript.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestDataHome.h"

namespace {

class WorldPlayTool : public TestDataHome {};

TEST_F(WorldPlayTool, TheWorldScriptPrintsTheGoldenTranscript) {
    FILE* pipe = popen(VL_CHARPLAY " " VL_CHARPLAY_SCRIPTS "/world.txt 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output, world;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << output;
    std::istringstream lines(output);
    const std::string prefix = "  world: ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            world += line.substr(prefix.size()) + "\n";
    std::ifstream file(VL_WORLD_GOLDEN "/world.txt");
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(world, golden.str()) << output;
}

}  // namespace
