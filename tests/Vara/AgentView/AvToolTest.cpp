// vl2-agents run as a user runs it, on the map that vl2-mapgen writes.
#include <sstream>
#include <string>
#include <vector>

#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTempFolder.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(AvToolTest, TwoHundredCharactersReportTheirDetailShadowsAndStatesEverySecond) {
    CTestTempFolder folder;
    ASSERT_EQ(TestCommandOutput(std::string(VL_MAPGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
              "0");
    const std::vector<std::string> lines =
        Lines(TestCommandOutput(std::string(VL_AGENTS_TOOL) + " " + folder.Path() + "/test.map --seconds 3 2>&1"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("vl2-agents: 200 characters on", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back(), "vl2-agents: done");
    unsigned seconds = 0, chars = 0, moving = 0, named = 0;
    for (const std::string& line : lines) {
        if (line.rfind("second ", 0) == 0 && line.find(": lod ") != std::string::npos) {
            ++seconds;
            // The default settings: 60 full models and 40 proxies; the
            // controlled character stays out of the ranking.
            EXPECT_NE(line.find("lod full 60 proxy 40 none 99 excluded 1; loads 200 of 200"), std::string::npos)
                << line;
        } else if (line.rfind("second ", 0) == 0 && line.find(": blobs ") != std::string::npos) {
            EXPECT_NE(line.find("blobs 16:"), std::string::npos) << line;
        } else if (line.rfind("char ", 0) == 0) {
            ++chars;
            moving += line.find("Walk Forward") != std::string::npos || line.find("Run Forward") != std::string::npos;
            // Every shown character's machine is in a state of the run's
            // pack and plays its animation; hidden ones have no model.
            if (line.find(", Hidden, ") == std::string::npos) {
                EXPECT_EQ(line.find("no state"), std::string::npos) << line;
            }
            named += line.find(" idle") != std::string::npos || line.find(" walk") != std::string::npos ||
                     line.find(" run") != std::string::npos;
        }
    }
    EXPECT_EQ(seconds, 3u);
    EXPECT_EQ(chars, 600u);
    EXPECT_GT(moving, 100u);
    EXPECT_GT(named, 280u);
}

TEST(AvToolTest, AFightShowsGadgetsOfEveryKindItemsAndMissilesAndRunsTheTestCommands) {
    CTestTempFolder folder;
    ASSERT_EQ(TestCommandOutput(std::string(VL_MAPGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
              "0");
    const std::string output =
        TestCommandOutput("printf '/.av effect 0x9\\n/.av HEAD\\nnot a command\\n' | " + std::string(VL_AGENTS_TOOL) +
                          " " + folder.Path() + "/test.map --seconds 3 --characters 4 --fight 2>&1");
    const std::vector<std::string> lines = Lines(output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "vl2-agents: done");
    auto has = [&](const std::string& text) { return output.find(text) != std::string::npos; };
    EXPECT_TRUE(has("fight: 7 gadgets, 2 items"));
    for (const char* kind : {"capture point", "container", "meter", "prop boss", "resource node", "turret", "gadget"})
        EXPECT_TRUE(has(std::string(" ") + kind + ", buff effects 0, fade 1.00")) << kind;
    EXPECT_TRUE(has("second 3: gadget 5000 capture point, buff effects 0, fade 1.00, band builds 1"));
    EXPECT_TRUE(has("second 2: gadget 5005 turret, buff effects 1"));
    // Two stacks of the buff made one effect per gadget, and the last
    // stack's removal stopped it.
    EXPECT_TRUE(has("effect 6: start def 3 for -1 ms flags 1 source 1 target 5000"));
    EXPECT_TRUE(has("effect 6: stop"));
    EXPECT_TRUE(has("capture band: 100 vertices, 300 indices"));
    EXPECT_TRUE(has("second 3: missiles 2"));
    EXPECT_TRUE(has("effect 4: stop by its owner")) << "the first missile's projectile ends with its view";
    // The container's sparkle flies to the player when the loot is taken.
    EXPECT_TRUE(has("effect 1: launch to agent 1 over 1000 ms"));
    // Commands: a number past the list shows the help and the list.
    EXPECT_TRUE(has("command: /.av effect 0x9\nchat: AgentView::Effect"));
    EXPECT_TRUE(has("chat: Effect list:\n  1 - spark.tmdl2\n  2 - smoke.tmdl2"));
    EXPECT_TRUE(has("command: /.av HEAD\nbobble head on"));
    EXPECT_FALSE(has("command: not a command"));
}

TEST(AvToolTest, ArmedCharactersFightWithTheirEffectsSocketsAndScripts) {
    CTestTempFolder folder;
    ASSERT_EQ(TestCommandOutput(std::string(VL_MAPGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
              "0");
    const std::vector<std::string> lines = Lines(TestCommandOutput(
        std::string(VL_AGENTS_TOOL) + " " + folder.Path() + "/test.map --seconds 5 --characters 10 --fight 2>&1"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "vl2-agents: done");
    std::vector<std::string> fighter1;
    unsigned hits = 0;
    bool armed = false;
    for (const std::string& line : lines) {
        armed |= line == "fight: 4 armed characters";
        hits += line.rfind("fight: ", 0) == 0 && line.find(" is hit, damage type ") != std::string::npos;
        if (line.rfind("second ", 0) == 0 && line.find(": fighter 1 ") != std::string::npos)
            fighter1.push_back(line);
    }
    EXPECT_TRUE(armed);
    EXPECT_EQ(hits, 4u);
    ASSERT_EQ(fighter1.size(), 5u);
    // Stowed: the back item on the back, the sword at the hip, no aura;
    // drawn (second 1's step): the sword in the hand with its aura; the buff
    // goes at second 3; sheathed again at second 4.
    EXPECT_NE(fighter1[0].find("sockets 0:item2 6:item1; effects buff 1 weapon 0;"), std::string::npos)
        << fighter1[0];
    EXPECT_NE(fighter1[1].find("sockets 0:item2 4:item1; effects buff 1 weapon 1;"), std::string::npos)
        << fighter1[1];
    EXPECT_NE(fighter1[3].find("sockets 0:item2 4:item1; effects buff 0 weapon 1;"), std::string::npos)
        << fighter1[3];
    EXPECT_NE(fighter1[4].find("sockets 0:item2 6:item1; effects buff 0 weapon 0;"), std::string::npos)
        << fighter1[4];
    EXPECT_NE(fighter1[0].find("charkind=local"), std::string::npos) << fighter1[0];
    EXPECT_NE(fighter1[0].find("mainhand=weapon05"), std::string::npos) << fighter1[0];
    EXPECT_NE(fighter1[0].find("state=6"), std::string::npos) << fighter1[0];
}

TEST(AvToolTest, AMapThatDoesNotLoadEndsTheRunWithAnError) {
    CTestTempFolder folder;
    EXPECT_EQ(TestCommandOutput(std::string(VL_AGENTS_TOOL) + " " + folder.Path() + "/missing.map >/dev/null 2>&1; echo $?"),
              "1");
    EXPECT_EQ(TestCommandOutput(std::string(VL_AGENTS_TOOL) + " >/dev/null 2>&1; echo $?"), "2");
}

}  // namespace
