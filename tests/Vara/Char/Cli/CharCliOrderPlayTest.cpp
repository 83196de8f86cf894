// vl2-charplay's order scene: the server's knock-back, emote and skill cast
// 99 with its update and instants, and the lines the orders print.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgWorld.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tools/CharPlay/CharPlayOrders.h"

namespace {

// The print callback captures nothing, so the lines it receives need a place with static storage.
std::vector<std::string> s_printed;

TEST(CharPlayOrders, TheServersBehavioursPrintTheirOrderNotifications) {
    chartest::CWorldScope world;
    CharPlayOrderSetPrint([](const char* line) { s_printed.push_back(line); });
    bool ok = false;
    // Read after the world exists and before the scene runs, so every printed time can be taken
    // relative to it.
    const uint32_t t = AgentWorldGetTime();
    ASSERT_TRUE(CharPlayOrderCall("order-scene", {40}, &ok));
    EXPECT_TRUE(ok);
    // Stopping comes before the print hook is removed, so a line printed while stopping would
    // still be collected and would fail the comparison.
    CharPlayOrderStop();
    CharPlayOrderSetPrint(nullptr);
    // Times relative to the scene's start.
    std::vector<std::string> lines;
    for (const std::string& line : s_printed) {
        // Lines without both marks, such as the server's own, carry no time and are kept as they
        // are.
        const size_t at = line.find(" at "), ms = line.find(" ms:");
        if (at == std::string::npos || ms == std::string::npos) {
            lines.push_back(line);
            continue;
        }
        // The digits start 4 characters after the found position, past " at ", and end before "
        // ms:". With a start time of 5000, "at 5400 ms:" becomes "at +400 ms:".
        const uint32_t when = static_cast<uint32_t>(std::stoul(line.substr(at + 4, ms - at - 4))) - t;
        lines.push_back(line.substr(0, at + 4) + "+" + std::to_string(when) + line.substr(ms));
    }
    // The three behaviours run one after another: the knock-back from 0 to 700 ms, the emote to
    // 1700 and the cast to 2400. Within the cast, notify 103 comes 250 ms after its begin and
    // phase 1 after 300 ms. The completion follows instant 54. Lines sharing a time are still
    // compared in order.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "server: knock-back 79 begins",
                         "character 40 at +0 ms: notify 56 (41 250)",
                         "server: knock-back recovers (update)",
                         "character 40 at +400 ms: notify 58 ()",
                         "server: knock-back completes",
                         "character 40 at +700 ms: notify 57 ()",
                         "character 40 at +700 ms: notify 81 (0)",
                         "server: emote 68 begins",
                         "character 40 at +700 ms: notify 25 (12 41 1)",
                         "server: emote completes",
                         "character 40 at +1700 ms: notify 26 (12)",
                         "character 40 at +1700 ms: notify 81 (0)",
                         "server: skill cast 99 begins (skill 99, slot 2, phase 0, target 41)",
                         "character 40 at +1700 ms: slot 2 casting",
                         "character 40 at +1700 ms: notify 104 (41 99 2 1000 0)",
                         "character 40 at +1700 ms: notify 116 (41 99 2 0 1000)",
                         "character 40 at +1950 ms: notify 103 (99)",
                         "server: skill cast enters its channel (update to phase 1)",
                         "character 40 at +2000 ms: notify 116 (41 99 2 1 1000)",
                         "server: instant 53 sets the value 3",
                         "character 40 at +2000 ms: notify 107 (41 99 3)",
                         "character 40 at +2300 ms: notify 110 (99 0 0)",
                         "server: instant 56 moves to phase 2",
                         "server: instant 54 finishes the skill",
                         "server: skill cast completes",
                         "character 40 at +2400 ms: notify 117 (41 99 2 2)",
                         "character 40 at +2400 ms: notify 108 (41 99 3 1000)",
                         "character 40 at +2400 ms: slot 2 idle",
                         "character 40 at +2400 ms: notify 81 (0)",
                     }));
    // The return value says whether the step name is known, and ok whether the step worked: an
    // unknown name returns false, while order-begin with 16 is known but fails.
    EXPECT_FALSE(CharPlayOrderCall("no-such-step", {}, &ok));
    EXPECT_TRUE(CharPlayOrderCall("order-begin", {40, 16}, &ok));
    EXPECT_FALSE(ok);
    CharPlayOrderStop();
}

}  // namespace
