#pragma once
// What a test listener heard, one line an event: a listener derives from
// CTestLines, writes to `lines`, and the test takes what came since the last
// Take to compare it with what it expects.

#include <string>
#include <vector>

class CTestLines {
public:
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;
};
