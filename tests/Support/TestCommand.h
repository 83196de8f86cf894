#pragma once
// A shell command's output for a test that drives the desktop's own tools
// (xdotool, xwd), as a player's scripts would.

#include <cstdio>
#include <string>

// The command's standard output, without its trailing line ends and spaces.
inline std::string TestCommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}
