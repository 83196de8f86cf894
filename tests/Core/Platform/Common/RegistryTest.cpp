// The settings store in the test's own configuration folder: values read
// back, the text form with every escape, damaged files that are refused
// and left alone, and writers in several processes that lose nothing.

#include "Core/Platform/Common/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Common/RegistryInt.h"
#include "tests/Support/TestChild.h"
#include "tests/Support/TestText.h"

namespace {

// Three levels deep, so the tests can look at the keys above it and delete from the bottom up.
constexpr char16_t KEY[] = u"Software\\Tolmerin\\Vorlane 2";

// Asks the store itself where it keeps the user's settings, so the tests remove, damage and read
// the very file that it uses.
std::string UserFile() {
    char16_t path[4096];
    EXPECT_TRUE(RegGetRootFile(REG_ROOT_USER, 4096, path));
    return TestNarrow(path);
}

// Binary, so that the bytes are compared exactly as stored. A file that cannot be opened gives an
// empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RegistryTest : public testing::Test {
protected:
    // Without the file the store has no keys, which the tests count on at their start. Removing a
    // file that is not there is no error.
    void SetUp() override { std::filesystem::remove(UserFile()); }
    void TearDown() override { std::filesystem::remove(UserFile()); }
};

TEST_F(RegistryTest, ValuesAreReadBackByTypeWithNamesInAnyCase) {
    // Writing a value does not create its key; that takes RegCreateKey.
    EXPECT_FALSE(RegWriteString(REG_ROOT_USER, KEY, u"Path", u"/x"));  // no key yet
    ASSERT_TRUE(RegCreateKey(REG_ROOT_USER, KEY));
    // Key paths are matched in any letter case and with either separator.
    EXPECT_TRUE(RegKeyExists(REG_ROOT_USER, u"software/TOLMERIN"));  // the keys above are made too
    ASSERT_TRUE(RegWriteString(REG_ROOT_USER, KEY, u"Path", u"/home/ann/Games/Vorlane 2/Vl2China"));
    ASSERT_TRUE(RegWriteDword(REG_ROOT_USER, KEY, u"Territory", 3));
    // An empty name is allowed and names a value of its own, next to "Path" and "Territory".
    ASSERT_TRUE(RegWriteString(REG_ROOT_USER, KEY, u"", u"default"));

    char16_t text[64];
    uint32_t number = 99;
    EXPECT_TRUE(RegReadString(REG_ROOT_USER, u"SOFTWARE\\tolmerin\\vorlane 2", u"path", 64, text));
    EXPECT_EQ(TestNarrow(text), "/home/ann/Games/Vorlane 2/Vl2China");
    EXPECT_TRUE(RegReadDword(REG_ROOT_USER, KEY, u"TERRITORY", &number));
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(RegReadString(REG_ROOT_USER, KEY, u"", 64, text));
    EXPECT_EQ(TestNarrow(text), "default");
    // The other type, a missing value and a missing key read as nothing.
    EXPECT_FALSE(RegReadDword(REG_ROOT_USER, KEY, u"Path", &number));
    // A failed read clears the output: the 3 from the successful read above must be gone. Texts
    // are likewise set to empty.
    EXPECT_EQ(number, 0u);
    EXPECT_FALSE(RegReadString(REG_ROOT_USER, KEY, u"Territory", 64, text));
    EXPECT_EQ(text[0], 0);
    EXPECT_FALSE(RegReadString(REG_ROOT_USER, u"Software\\Other", u"Path", 64, text));
    // A text is cut to the buffer.
    EXPECT_TRUE(RegReadString(REG_ROOT_USER, KEY, u"Path", 6, text));
    // Six units hold "/home" and the terminator. The read still returns true, so a caller cannot
    // tell from the result that the text was cut.
    EXPECT_EQ(TestNarrow(text), "/home");

    // Only the owner may read and write the file, whatever the process's usual mask would allow.
    EXPECT_EQ(std::filesystem::status(UserFile()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(RegistryTest, KeysWithSubkeysStayAndDeletedKeysTakeTheirValues) {
    ASSERT_TRUE(RegCreateKey(REG_ROOT_USER, KEY));
    ASSERT_TRUE(RegWriteDword(REG_ROOT_USER, KEY, u"Territory", 3));
    // A key that still has a subkey is not deleted, so one call cannot take a whole branch with
    // it.
    EXPECT_FALSE(RegDeleteKey(REG_ROOT_USER, u"Software\\Tolmerin"));
    EXPECT_TRUE(RegDeleteValue(REG_ROOT_USER, KEY, u"Territory"));
    // Deleting something that is already gone counts as success, for values here and for keys
    // below.
    EXPECT_TRUE(RegDeleteValue(REG_ROOT_USER, KEY, u"Territory"));  // already gone
    // Written again so that the key still holds a value when it is deleted; the last check shows
    // that the value does not come back with a new key of the same name.
    ASSERT_TRUE(RegWriteDword(REG_ROOT_USER, KEY, u"Territory", 4));
    EXPECT_TRUE(RegDeleteKey(REG_ROOT_USER, KEY));
    EXPECT_TRUE(RegDeleteKey(REG_ROOT_USER, u"Software\\Tolmerin"));
    EXPECT_TRUE(RegDeleteKey(REG_ROOT_USER, u"Software\\Tolmerin"));  // already gone
    EXPECT_FALSE(RegKeyExists(REG_ROOT_USER, KEY));
    ASSERT_TRUE(RegCreateKey(REG_ROOT_USER, KEY));
    uint32_t number = 0;
    EXPECT_FALSE(RegReadDword(REG_ROOT_USER, KEY, u"Territory", &number));
}

TEST_F(RegistryTest, TextsKeepEveryCharacterThroughTheFile) {
    // Holds the characters that need an escape in the file, namely the quote, backslash, tab, line
    // feed and carriage return, along with two outside ASCII.
    const std::u16string text = u"quote \" back \\ tab\tline\nreturn\r \u00e9\u4e2d";
    ASSERT_TRUE(RegCreateKey(REG_ROOT_USER, KEY));
    ASSERT_TRUE(RegWriteString(REG_ROOT_USER, KEY, u"name \"quoted\"", text.c_str()));
    char16_t back[64];
    // Names are matched in any letter case even when they contain quotes.
    ASSERT_TRUE(RegReadString(REG_ROOT_USER, KEY, u"NAME \"QUOTED\"", 64, back));
    EXPECT_EQ(std::u16string(back), text);
    // Looks at the raw file: inside the quotes each special character must appear as a backslash
    // and a letter or sign. A line feed written as it is would end the line and make the file
    // unreadable for the parser.
    EXPECT_NE(ReadText(UserFile()).find("\"name \\\"quoted\\\"\"=\"quote \\\" back \\\\ tab\\tline\\nreturn\\r"),
              std::string::npos)
        << ReadText(UserFile());
    // Control characters and overlong texts are refused, and so are key
    // paths with brackets or no name at all.
    EXPECT_FALSE(RegWriteString(REG_ROOT_USER, KEY, u"bell", u"\a"));
    // One character over the limit is refused outright, not cut.
    EXPECT_FALSE(RegWriteString(REG_ROOT_USER, KEY, u"long", std::u16string(REG_TEXT_CHARS + 1, u'x').c_str()));
    // Brackets enclose the key path in the file, so they cannot be part of it. The path below has
    // only separators and therefore no name.
    EXPECT_FALSE(RegCreateKey(REG_ROOT_USER, u"Software\\[x]"));
    EXPECT_FALSE(RegCreateKey(REG_ROOT_USER, u"\\\\"));
}

TEST_F(RegistryTest, ADamagedFileIsReadAsNothingAndNeverOverwritten) {
    // Each text breaks one rule of the format, such as a value before any key, a missing end, an
    // unknown escape, a number without exactly eight hexadecimal digits, or an unquoted name. One
    // bad line spoils the whole file, even where a good "[Software]" line comes first. The
    // literals after "\xc0" are split because a following 'e' would be read as another digit of
    // the escape.
    const char* damaged[] = {
        "\"Path\"=\"before any key\"\n",
        "[Software\n",
        "[Software]\n\"Path\"=\"no end\n",
        "[Software]\n\"Path\"=\"bad \\q escape\"\n",
        "[Software]\n\"Territory\"=dword:123\n",
        "[Software]\n\"Territory\"=dword:1234567g\n",
        "[Software]\n\"Path\"=\"x\" trailing\n",
        "[Software]\nPath=\"unquoted name\"\n",
        // Malformed UTF-8 that decodes to a control character or a zero, in
        // a text, a name and a key path.
        "[Software]\n\"Path\"=\"\xe5tu\"\n",
        "[Software]\n\"\xc3x\"=\"name\"\n",
        "[Software]\n\"\xc0" "e\"=dword:00000000\n",
        "[Soft\xc0" "e]\n",
        "[a]]\n",
        "[]\n",
    };
    for (const char* text : damaged) {
        // The folder may not exist yet, as no successful write has come before.
        std::filesystem::create_directories(std::filesystem::path(UserFile()).parent_path());
        std::ofstream(UserFile(), std::ios::binary) << text;
        EXPECT_FALSE(RegKeyExists(REG_ROOT_USER, u"Software")) << text;
        // A file that cannot be read makes writing fail too. Treating it as empty and saving would
        // wipe out settings that a person might still repair, so the bytes must be the same after
        // both attempts.
        EXPECT_FALSE(RegCreateKey(REG_ROOT_USER, KEY)) << text;
        EXPECT_FALSE(RegWriteDword(REG_ROOT_USER, u"Software", u"Territory", 1)) << text;
        EXPECT_EQ(ReadText(UserFile()), text);
    }
    // A zero byte in the middle of a line.
    std::ofstream(UserFile(), std::ios::binary) << std::string("[Soft\0ware]\n", 12);
    // The length of 12 given above keeps the zero byte in the written text, where a plain literal
    // would end at it. The part before the zero must not pass for a key.
    EXPECT_FALSE(RegKeyExists(REG_ROOT_USER, u"Soft"));
}

TEST(RegistryText, CommentsBlankLinesLineEndsAndRepeatsAreRead) {
    // Mixes both kinds of line end and leaves the last line without one. The second key line
    // differs from the first in letter case only, so its values join the same key.
    const std::string text =
        "; a comment\r\n\r\n[Software\\A]\r\n\"x\"=dword:0000000A\r\n[software\\a]\n\"X\"=\"again\"\n@=\"d\"";
    RegData data;
    ASSERT_TRUE(RegParse(text.data(), text.size(), &data));
    ASSERT_EQ(data.keys.Count(), 1u);
    // Three value lines make two values: "X" replaces "x" in its place, changing type from number
    // to text, and "@" is the second.
    ASSERT_EQ(data.keys[0].values.Count(), 2u);
    EXPECT_EQ(data.keys[0].values[0].type, REG_TYPE_STRING);  // the last of the repeated name wins
    EXPECT_EQ(TestNarrow(data.keys[0].values[0].text.Str()), "again");
    EXPECT_EQ(TestNarrow(data.keys[0].values[1].text.Str()), "d");
    // Formatting, parsing and formatting again must give the same text, which shows that the
    // written form loses nothing the format can express.
    TString<char> formatted;
    RegFormat(data, &formatted);
    RegData again;
    ASSERT_TRUE(RegParse(formatted.Str(), formatted.Length(), &again));
    TString<char> second;
    RegFormat(again, &second);
    EXPECT_EQ(std::string(formatted.Str()), std::string(second.Str()));
}

// Writes count values named "<prefix>N" to the test key.
TEST_CHILD(WritesSettings) {
    // The prefix differs for each process, so no two writers touch the same value.
    const std::string prefix = argv[1];
    const int count = atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        // Each call is an update of its own to the shared file, so the writers can interleave
        // between values. The first failure ends the child with 1, which the parent sees as its
        // exit code.
        if (!RegWriteDword(REG_ROOT_USER, KEY, TestWide(prefix + std::to_string(i)).c_str(), static_cast<uint32_t>(i)))
            return 1;
    }
    return 0;
}

TEST_F(RegistryTest, WritersInSeveralProcessesLoseNothing) {
    // Must be done before the children start, since writing to a missing key fails.
    ASSERT_TRUE(RegCreateKey(REG_ROOT_USER, KEY));
    constexpr int WRITERS = 3, VALUES = 40;
    // Each CProcess kills and collects its child when destroyed, so a failed ASSERT in the loop
    // leaves no writer running.
    std::vector<CProcess> children(WRITERS);
    std::vector<std::vector<std::string>> args;
    for (int w = 0; w < WRITERS; ++w) {
        // Writer 0 gets the prefix "w0-" and writes "w0-0" to "w0-39"; three writers make 120
        // values.
        args.push_back(TestChildArguments("WritesSettings", {"w" + std::to_string(w) + "-", std::to_string(VALUES)}));
        std::vector<const char*> argv;
        // The pointers refer to the strings kept in args, which outlive the call that starts the
        // process. The list has to end with a null.
        for (const std::string& arg : args.back())
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        ASSERT_TRUE(ProcessSpawn(argv[0], argv.data(), nullptr, 0, &children[w]));
    }
    // Waiting begins only after the last child has been started, so that their writes overlap. The
    // code starts at -1, so a child that does not end within two minutes also fails the check for
    // 0.
    for (CProcess& child : children) {
        int code = -1;
        EXPECT_TRUE(child.Wait(120000, &code));
        EXPECT_EQ(code, 0);
    }
    // Every value must be there with its own number. A writer that saved a copy of the file read
    // before another's update would have dropped that update.
    for (int w = 0; w < WRITERS; ++w) {
        for (int i = 0; i < VALUES; ++i) {
            uint32_t number = 0;
            EXPECT_TRUE(RegReadDword(REG_ROOT_USER, KEY,
                                     TestWide("w" + std::to_string(w) + "-" + std::to_string(i)).c_str(), &number));
            EXPECT_EQ(number, static_cast<uint32_t>(i));
        }
    }
}

}  // namespace
