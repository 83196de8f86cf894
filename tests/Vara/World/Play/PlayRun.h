#pragma once
// Runs vl2-charplay on one of its scripts and keeps the lines of the
// transcript that start with one of the prefixes (an indented prefix, the
// tool's own "  world: " lines and the like, is dropped; any other line is
// kept whole), against a golden file of the world contexts' tests.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

inline void PlayRunAgainstGolden(const char* script, const char* golden,
                                 std::initializer_list<const char*> prefixes) {
    const std::string command = std::string(VL_CHARPLAY " " VL_CHARPLAY_SCRIPTS "/") + script + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output, kept;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        for (const std::string prefix : prefixes) {
            if (line.rfind(prefix, 0) != 0)
                continue;
            kept += (prefix.front() == ' ' ? line.substr(prefix.size()) : line) + "\n";
            break;
        }
    }
    std::ifstream file(std::string(VL_WORLD_GOLDEN "/") + golden);
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(kept, expected.str()) << output;
}
