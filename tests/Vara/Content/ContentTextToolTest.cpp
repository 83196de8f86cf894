// The text tools as a user runs them: vl2-datagen writes the six-language
// data set into a folder, vl2-text decodes notations with it. vl2-datagen
// writes the content records too, so the case is the content layer's.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <string>

#include "tests/Support/TestDataHome.h"

namespace {

class TextTools : public TestDataHome {
protected:
    // The command's standard output and its exit status.
    static std::string Run(const std::string& command, int* status) {
        std::string output;
        FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
        if (!pipe)
            return output;
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        const int result = pclose(pipe);
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        return output;
    }

    std::string Text(const std::string& options, int* status) {
        return Run(std::string(VL_TEXT_TOOLS "/vl2-text --data ") + m_root + "/data " + options, status);
    }
};

TEST_F(TextTools, TheDataSetDecodesInEveryLanguage) {
    int status = -1;
    Run(std::string(VL_TEXT_TOOLS "/vl2-datagen text ") + m_root + "/data", &status);
    ASSERT_EQ(status, 0);

    const std::string notations =
        "'{1 n1=1234567}' '{2 c1=({10})}' '{2 c1=({11})}' '{2 c1=({12})}' '{4 c1=({2 c1=({10})}) c2=({11})}' "
        "'{3 n1=2}' '{50#0x0123456789ABCDEF}' '{50}'";
    const struct {
        const char* lang;
        const char* lines;
    } cases[] = {
        {"en", "1,234,567\nan apple\na table\na book\nan apple on table\nYou have 2 apples.\nThe secret\n\n"},
        {"ko",
         "1,234,567\n\xec\x82\xac\xea\xb3\xbc\xea\xb0\x80\n\xec\xb1\x85\xec\x83\x81\xec\x9d\xb4\n"
         "\xec\xb1\x85\xec\x9d\xb4\n\xec\xb1\x85\xec\x83\x81 \xec\x9c\x84\xec\x9d\x98 "
         "\xec\x82\xac\xea\xb3\xbc\xea\xb0\x80\n\xec\x82\xac\xea\xb3\xbc 2\xea\xb0\x9c\n\xeb\xb9\x84\xeb\xb0\x80\n\n"},
        {"fr", "1234567\nla pomme\nla table\nle livre\nla pomme sur table\nVous avez 2 pommes.\nLe secret\n\n"},
        {"de", "1.234.567\nder Apfel\nder Tisch\ndas Buch\nder Apfel auf Tisch\nSie haben 2 \xc3\x84pfel.\n"
               "Das Geheimnis\n\n"},
        {"4", "1.234.567\nuna manzana\nuna mesa\nun libro\nuna manzana en mesa\nTienes 2 manzanas.\nEl secreto\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(std::string("--lang ") + c.lang + " " + notations, &status), c.lines) << c.lang;
        EXPECT_EQ(status, 0) << c.lang;
    }
    EXPECT_EQ(Text("--show-ids '{42}'", &status), "[42: Hello]\n");

    // Malformed notation and an unknown language fail with a status.
    EXPECT_EQ(Text("'{42' '{42}'", &status), "Hello\n");
    EXPECT_EQ(status, 1);
    Text("--lang xx '{42}'", &status);
    EXPECT_EQ(status, 2);
    Run(std::string(VL_TEXT_TOOLS "/vl2-text --data ") + m_root + "/nothing '{42}'", &status);
    EXPECT_EQ(status, 1);
}

}  // namespace
