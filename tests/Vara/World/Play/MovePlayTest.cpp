// vl2-charplay's movement script against the loopback game and login
// peers: the orders of the scripted keys reach the game peer byte for byte
// at the times the rate limits allow, and the rebind reaches the login
// peer; the tool's movement lines and the peer's readings against the
// golden transcript.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestDataHome.h"

namespace {

class MovePlayTool : public TestDataHome {};

TEST_F(MovePlayTool, TheMoveScriptsOrdersReachThePeerAtTheirTimes) {
    FILE* pipe = popen(VL_CHARPLAY " " VL_CHARPLAY_SCRIPTS "/move.txt 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output, transcript;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  move: ", 0) == 0)
            transcript += line.substr(8) + "\n";
        else if (line.rfind("expect ", 0) == 0)
            transcript += line + "\n";
    }
    std::ifstream file(VL_WORLD_GOLDEN "/move.txt");
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(transcript, golden.str()) << output;
}

}  // namespace
