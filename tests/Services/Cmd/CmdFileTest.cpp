/*
 * Tests response files, which a command line names with "@" and whose text is parsed as if it
 * stood there. The fixture gives each test a temporary folder, Write() puts a file in it and
 * returns the path in the parser's character type, and Parse() runs a line through a new parser
 * that stays in m_parser for reading values. The tests cover encodings, nesting, and the refusal
 * of cycles and overlong chains.
 */
#include "Services/Cmd/Cmd.h"

#include <gtest/gtest.h>

#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr CmdDef DEFS[] = {
    {CMD_TYPE_FLAG, u"log", 1},
    {CMD_TYPE_STRING, u"dat", 2},
    {CMD_TYPE_UNSIGNED, u"fps", 3},
    {CMD_POS_OPTIONAL | CMD_TYPE_STRING, nullptr, 4},
};

void OnError(const char16_t* message, uint32_t, const char16_t*, const char16_t*, void* user) {
    static_cast<std::vector<std::u16string>*>(user)->push_back(message);
}

class CmdFiles : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        m_dir = TestMakeTempFolder("vl-cmd");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The stream is a temporary, so the file is flushed and closed before the path is returned and
    // parsed. The path is widened byte by byte, which is right for ASCII paths only.
    std::u16string Write(const char* name, const std::string& bytes) {
        std::ofstream(m_dir + "/" + name, std::ios::binary) << bytes;
        const std::string path = m_dir + "/" + name;
        return std::u16string(path.begin(), path.end());
    }
    // Parses the line and returns the errors.
    std::vector<std::u16string> Parse(const std::u16string& line, bool* result = nullptr) {
        std::vector<std::u16string> errors;
        // Overwrites m_parser without releasing it, so each Parse() must be followed by
        // TearDownParser() before the next one.
        CmdCreate(std::size(DEFS), DEFS, &m_parser);
        const bool parsed = m_parser->Parse(nullptr, nullptr, OnError, line.c_str(), &errors);
        if (result)
            *result = parsed;
        return errors;
    }
    void TearDownParser() {
        if (m_parser)
            m_parser->Release();
        m_parser = nullptr;
    }

    std::string m_dir;
    CCmdParser* m_parser = nullptr;
};

// Builds UTF-16 with a little-endian byte order mark, low byte first: U+00E9 becomes E9 00.
std::string Utf16(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t ch : text) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    return bytes;
}

}  // namespace

TEST_F(CmdFiles, EveryEncodingGivesTheSameResult) {
    const std::u16string content = u"-log -dat \"caf\u00e9 au lait\"\r\n-fps 30 # ignored\n";
    std::string utf8 = "-log -dat \"caf\xc3\xa9 au lait\"\r\n-fps 30 # ignored\n";
    const std::u16string files[] = {Write("utf16.txt", Utf16(content)), Write("utf8.txt", utf8),
                                    Write("bom.txt", "\xEF\xBB\xBF" + utf8)};
    for (const std::u16string& file : files) {
        bool result = false;
        EXPECT_TRUE(Parse(u"@" + file + u" positional", &result).empty());
        EXPECT_TRUE(result);
        EXPECT_EQ(m_parser->GetFlag(1u), 1u);
        EXPECT_EQ(std::u16string(m_parser->GetString(2u)), u"caf\u00e9 au lait");
        EXPECT_EQ(m_parser->GetUnsigned(3u), 30u);
        // "#" ends only the file's text.
        EXPECT_EQ(std::u16string(m_parser->GetString(4u)), u"positional");
        TearDownParser();
    }
}

TEST_F(CmdFiles, PendingValuesCrossFileEndsAndFilesNest) {
    // The inner file ends with -fps still waiting for its value. The wait lasts through the end of
    // both files, and 75 from the command line fills it.
    const std::u16string inner = Write("inner.txt", "-fps");
    const std::u16string outer = Write("outer.txt", "@" + std::string(inner.begin(), inner.end()));
    EXPECT_TRUE(Parse(u"@" + outer + u" 75").empty());
    EXPECT_EQ(m_parser->GetUnsigned(3u), 75u);
    TearDownParser();
}

TEST_F(CmdFiles, FilesCannotIncludeThemselves) {
    const std::string self = m_dir + "/self.txt";
    Write("self.txt", "-log @" + self);
    // Starts as true so that the false expected below must come from Parse().
    bool result = true;
    EXPECT_EQ(Parse(u"@" + std::u16string(self.begin(), self.end()), &result),
              std::vector<std::u16string>{u"Invalid file: " + std::u16string(self.begin(), self.end())});
    EXPECT_FALSE(result);
    // The -log before the refused include has already taken effect and is kept.
    EXPECT_EQ(m_parser->GetFlag(1u), 1u);
    TearDownParser();

    // A cycle through another file, named relatively through "..".
    const std::string a = m_dir + "/a.txt";
    const std::string b = m_dir + "/sub/../b.txt";
    Write("a.txt", "@" + b);
    Write("b.txt", "@" + a);
    EXPECT_EQ(Parse(u"@" + std::u16string(a.begin(), a.end())).size(), 1u);
    TearDownParser();

    // A long chain of distinct files stops at the depth limit.
    for (unsigned i = 0; i < CMD_MAX_FILE_DEPTH + 5; ++i)
        Write(("chain" + std::to_string(i)).c_str(), "@" + m_dir + "/chain" + std::to_string(i + 1));
    const std::string first = m_dir + "/chain0";
    const auto errors = Parse(u"@" + std::u16string(first.begin(), first.end()));
    ASSERT_EQ(errors.size(), 1u);
    // Only the 14-character prefix is compared, because the file at which the chain is refused
    // depends on CMD_MAX_FILE_DEPTH.
    EXPECT_EQ(errors[0].substr(0, 14), u"Invalid file: ");
    TearDownParser();
}
