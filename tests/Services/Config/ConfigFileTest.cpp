// Configuration files as they lie on disk: UTF-16 in either byte order with
// its mark, and UTF-8 with or without one, read through the file reader.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Services/Config/Config.h"
#include "Services/StsLib/StsMonitor.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

// Encodes the text as the bytes of one file form. Prepending U+FEFF sends the mark through the
// same loop as the text, so its byte order follows the form: FF FE for utf16le, FE FF for utf16be.
// The bracket U+005B likewise becomes 5B 00 or 00 5B.
std::string ConfigFileBytes(const std::u16string& text, const std::string& form) {
    std::string bytes;
    if (form == "utf16le" || form == "utf16be") {
        const bool big = form == "utf16be";
        for (char16_t unit : u"\uFEFF" + text) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += big ? high : low;
            bytes += big ? low : high;
        }
        return bytes;
    }
    // Forms other than the two UTF-16 names end here, and utf8bom differs from utf8 by the three
    // mark bytes alone.
    const std::string narrow = TestNarrow(text.c_str());
    return form == "utf8bom" ? "\xEF\xBB\xBF" + narrow : narrow;
}

}  // namespace

TEST(ConfigFileTest, EveryEncodingReadsToTheSameSectionsQuotesAndLists) {
    TestPlatformStartup();
    CTestTempFolder folder;
    const std::u16string text =
        u"; ports\r\n[Net]\r\nPort = 6112, 0x10, \"a, b\"\r\nName = \"say \"\"hi\"\"\" ; note\r\n[net]\r\nport = 7\r\n";
    for (const char* form : {"utf16le", "utf16be", "utf8", "utf8bom"}) {
        const std::string path = folder.Path() + "/" + form + ".ini";
        // Binary mode keeps newline translation away from the \r\n pairs and the UTF-16 bytes. The
        // stream is a temporary, so the file is flushed and closed at the semicolon, before the
        // reader opens it.
        std::ofstream(path, std::ios::binary) << ConfigFileBytes(text, form);
        Config* config = StsFileReadConfig(TestWide(path).c_str(), u"Test.ini", false, 1u << 20);
        ASSERT_NE(config, nullptr) << form;
        unsigned line = 0;
        const ConfigVar* port = ConfigGetVar(config, u"NET", u"port", &line);
        ASSERT_NE(port, nullptr) << form;
        EXPECT_EQ(line, 3u) << form;
        EXPECT_EQ(ConfigVarGetUnsigned(port, 0, 0), 6112u) << form;
        EXPECT_EQ(ConfigVarGetUnsigned(port, 1, 0), 16u) << form;
        EXPECT_EQ(TestNarrow(ConfigVarGetString(port, 2, u"")), "a, b") << form;
        const ConfigVar* again = ConfigVarGetNext(port, &line);
        ASSERT_NE(again, nullptr) << form;
        EXPECT_EQ(line, 6u) << form;
        EXPECT_EQ(ConfigVarGetUnsigned(again, 0, 0), 7u) << form;
        EXPECT_EQ(TestNarrow(ConfigVarGetString(ConfigGetVar(config, u"Net", u"Name", nullptr), 0, u"")), "say \"hi\"")
            << form;
        ConfigDestroy(config);
    }
}
