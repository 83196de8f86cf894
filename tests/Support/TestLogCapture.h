/*
 * The registered callback is static and gets no object pointer, so the lines live in one
 * function-local list that all captures share. Construction empties that list before listening
 * starts; destruction only unregisters, leaving the lines until the next capture.
 */
#pragma once
// Collects the lines the log dispatcher hands to its listeners while the
// capture lives, as UTF-8 text with their severities.

#include "Core/Platform/Common/Log.h"

#include <string>
#include <vector>

class TestLogCapture {
public:
    struct Line {
        int severity;
        std::string text;
    };

    TestLogCapture() {
        Lines().clear();
        LogRegisterCallback(&Collect);
    }
    ~TestLogCapture() { LogUnregisterCallback(&Collect); }
    TestLogCapture(const TestLogCapture&) = delete;
    TestLogCapture& operator=(const TestLogCapture&) = delete;

    // Refers to the live list, so later log lines and Clear change what the caller sees; Texts
    // returns copies.
    const std::vector<Line>& Get() const { return Lines(); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Line& line : Lines())
            texts.push_back(line.text);
        return texts;
    }
    void Clear() { Lines().clear(); }

private:
    static std::vector<Line>& Lines() {
        static std::vector<Line> lines;
        return lines;
    }
    static void Collect(int severity, const char16_t* text) {
        std::string utf8;
        for (; *text; ++text) {
            const char16_t ch = *text;
            if (ch < 0x80) {
                utf8 += static_cast<char>(ch);
            } else if (ch < 0x800) {
                // Two bytes for 0x80 to 0x7FF: 0xE9 becomes C3 A9.
                utf8 += static_cast<char>(0xC0 | (ch >> 6));
                utf8 += static_cast<char>(0x80 | (ch & 0x3F));
            } else {
                // Three bytes from 0x800 up: 0x20AC becomes E2 82 AC.
                utf8 += static_cast<char>(0xE0 | (ch >> 12));
                utf8 += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (ch & 0x3F));
            }
        }
        Lines().push_back({severity, utf8});
    }
};
