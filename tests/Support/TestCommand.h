#pragma once
// A shell command's output for a test that drives the desktop's own tools
// (xdotool, xwd), as a player's scripts would.

#include <cstdio>
#include <string>
#include <vector>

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

// The first of the lines not found in the text after the one before it
// ("" when all stand in that order): what a dump's output lacks.
inline std::string TestFirstMissing(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos)
            return line;
        at = found + line.size();
    }
    return "";
}
