#pragma once
// Collects the log lines written while it lives, as ASCII text with '?' for
// other characters, each prefixed with its severity name ("Error:...").

#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/Log.h"

class CLogCapture {
public:
    CLogCapture() {
        Take();
        LogRegisterCallback(&Listen);
    }
    ~CLogCapture() { LogUnregisterCallback(&Listen); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // The lines so far, emptying the record.
    static std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(s_lock);
        std::vector<std::string> lines;
        lines.swap(s_lines);
        return lines;
    }

private:
    static void Listen(int severity, const char16_t* text) {
        std::string line = std::string(LogGetSeverityName(severity)) + ":";
        for (; *text; ++text)
            line += *text < 0x80 ? static_cast<char>(*text) : '?';
        std::lock_guard<std::mutex> lock(s_lock);
        s_lines.push_back(line);
    }

    static inline std::mutex s_lock;
    static inline std::vector<std::string> s_lines;
};
