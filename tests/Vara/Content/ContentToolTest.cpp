// The content tools as a user runs them: vl2-datagen writes the 32 content
// packs and the map metadata into a folder, vl2-content finds records in it.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <string>

#include "tests/Support/TestDataHome.h"

namespace {

// Runs the content tools as separate processes and compares their printed output and, in places,
// their exit status. Generate has vl2-datagen fill a folder under the fixture's root, and Content
// then queries such a folder with vl2-content, so a test generates before it asks. Both build a
// shell command and hand it to Run.
constexpr const char* KEY = "566C322D636F6E74656E742D6B657921";

class ContentTools : public TestDataHome {
protected:
    // Leaves status untouched when the pipe can't be opened, which is why callers start it at -1.
    static std::string Run(const std::string& command, int* status) {
        std::string output;
        // The shell splits the command, so names with spaces need quotes. Standard error is
        // dropped, and only standard output is compared.
        FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
        if (!pipe)
            return output;
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        // pclose waits for the command and returns a wait status, not the exit code; -1 stands for
        // a command that did not exit normally.
        const int result = pclose(pipe);
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        return output;
    }

    void Generate(const char* kind, const char* folder) {
        int status = -1;
        Run(std::string(VL_CONTENT_TOOLS "/vl2-datagen ") + kind + " " + m_root + "/" + folder, &status);
        // ASSERT_EQ needs a void function and returns only from this one; the calling test is
        // marked as failed but runs on.
        ASSERT_EQ(status, 0);
    }

    std::string Content(const char* folder, const std::string& arguments, int* status) {
        return Run(std::string(VL_CONTENT_TOOLS "/vl2-content --data ") + m_root + "/" + folder + " " + arguments,
                   status);
    }
};

TEST_F(ContentTools, RecordsAreFoundByEveryKey) {
    Generate("content", "plain");
    Generate("composite", "plain");  // beside the content, in the same archive
    Generate("content-mangled", "mangled");
    // The Guid's tail repeats the type and the id in hexadecimal: 25 is 0x0019 and 640 is
    // 0x00000280. The string stops before the name, so it fits the plain and the mangled record
    // alike.
    const std::string sword = "type 25 uid 0 dataid 640 guid 00000000-0000-0000-0000-001900000280 name ";
    const struct {
        const char* folder;
        const char* query;
        std::string line;
    } cases[] = {
        {"plain", "dataid 25 640", sword + "\"Items.Weapons.Sword 640\"\n"},
        {"plain", "guid 00000000-0000-0000-0000-001900000280", sword + "\"Items.Weapons.Sword 640\"\n"},
        {"plain", "name 'Items.Weapons.Sword 640'", sword + "\"Items.Weapons.Sword 640\"\n"},
        {"plain", "uid 150 7",
         "type 150 uid 7 dataid 0 guid 00000000-0000-0000-0000-009600000007 name \"Effects.Glow 7\"\n"},
        {"plain", "maptype 12", "map 12 type 4\n"},
        // The appearance records: a dye set and a creation configuration.
        {"plain", "name 'Vl2.Common.Color.Dye Set Starter'",
         "type 124 uid 0 dataid 0 guid 00000000-0000-0000-0000-000000000000 name \"Vl2.Common.Color.Dye Set Starter\"\n"},
        {"plain", "dataid 115 10",
         "type 115 uid 0 dataid 10 guid 00000000-0000-0000-0000-000000000000 name "
         "\"Vl2.Common.CharCreate.Thornel Female\"\n"},
        {"plain", "maptype 13", "map 13 type 19\n"},
        {"mangled", "name 'Items.Weapons.Sword 640'", ""},  // the stored name is its mangled form
        {"mangled", "dataid 25 641", "not found\n"},
    };
    for (const auto& c : cases) {
        int status = -1;
        const std::string output = Content(c.folder, std::string("--key ") + KEY + " " + c.query, &status);
        if (c.line.empty()) {
            // An empty line marks the mangled case. Searching backwards from position 0 can match
            // only at the start, so this tests for a prefix.
            EXPECT_EQ(output.rfind(sword, 0), 0u) << c.query;
            EXPECT_EQ(output.find("Items."), std::string::npos) << output;
        } else {
            EXPECT_EQ(output, c.line) << c.folder << " " << c.query;
        }
    }
}

TEST_F(ContentTools, EnumeratesBothSetsAndLoadsAMapNamespace) {
    Generate("content", "plain");
    int status = -1;
    // Harbor Vale: itself, its descendants Docks and Docks.Inn, its parent and grandparent.
    const std::string output = Content("plain", std::string("--key ") + KEY + " --map 'Harbor Vale' type 25", &status);
    EXPECT_EQ(status, 0);
    // The opening quote and the ending .Token make each match exact, so "Harbor Vale.Docks" can't
    // pass for "Harbor Vale".
    for (const char* name : {"Aurel", "Westreach", "Harbor Vale", "Harbor Vale.Docks", "Harbor Vale.Docks.Inn"})
        EXPECT_NE(output.find(std::string("\"Maps.") + name + ".Token\""), std::string::npos) << name;
    for (const char* name : {"Greyfen", "Eastmarch", "Stonegate"})
        EXPECT_EQ(output.find(std::string("\"Maps.") + name + ".Token\""), std::string::npos) << name;
    // With the guild's two materials and the starter set's three pieces.
    EXPECT_NE(output.find("\n650 records\n"), std::string::npos);
    // A missing sword would give npos, the largest value, and fail the comparison too.
    EXPECT_LT(output.find("Sword 640"), output.find("Maps.Aurel.Token"));  // the common set first
}

// A missing key and a wrong one end alike, with no output and status 1, whereas a record that
// isn't there prints "not found".
TEST_F(ContentTools, WithoutTheKeyTheEncipheredPacksDoNotLoad) {
    Generate("content", "plain");
    int status = -1;
    EXPECT_EQ(Content("plain", "dataid 25 5", &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Content("plain", "--key 00 dataid 25 5", &status), "");
    EXPECT_EQ(status, 1);
}

}  // namespace
