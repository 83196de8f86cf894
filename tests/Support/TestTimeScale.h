#pragma once
// How much slower than a plain build the test's programs run. A sanitizer
// build is a slower machine: tools/sanitize.sh exports VL_TEST_TIME_SCALE
// (its slowdown), and a limit a test or a test peer sets for the program's
// own speed (an exit within two seconds, a fight's steps a player sees one
// after another) is multiplied by it. Unset, or not a number of one or more,
// it is 1: the plain build keeps its limits as written.

#include <cstdint>
#include <cstdlib>

inline double TestTimeScale() {
    static const double scale = [] {
        const char* text = std::getenv("VL_TEST_TIME_SCALE");
        if (!text || !*text)
            return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        return *end == '\0' && value >= 1.0 && value <= 100.0 ? value : 1.0;
    }();
    return scale;
}

// A limit in milliseconds, scaled.
inline uint32_t TestScaledMs(uint32_t ms) { return static_cast<uint32_t>(ms * TestTimeScale()); }
