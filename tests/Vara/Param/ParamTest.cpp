/*
 * Tests the table of startup parameters: its definitions, the parse that fills it and the readers
 * built on it. A parsing case puts a command line into the environment, lets the parser turn it
 * into table entries and reads these back by id; the password cases also watch the command line,
 * because protection rewrites it. The table is shared by the whole process and takes only one
 * parse until ParamReset empties it. Loops that parse therefore reset before each line, and cases
 * outside the ParamParse fixture that write to the table reset it themselves.
 */
#include "Vara/Param/Param.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Services/Cmd/Cmd.h"
#include "Vara/Param/ParamInt.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"
#include "tests/Vara/Param/ParamTestFixture.h"

namespace {

using ParamDeathTest = TestDataHome;

TEST(Param, EachKindKeepsItsOwnRangeOfNumbers) {
    // One id space is split by kind: flags are 0 to 105, strings 106 to 149 and values 150 to 163.
    // A flag keeps only whether the number was nonzero, so 7 reads back as 1. A string is cut to
    // 255 characters, so 300 come back as 255.
    EXPECT_EQ(ParamGetFlag(22), 0u);
    ParamSetFlag(22, 7);
    EXPECT_EQ(ParamGetFlag(22), 1u);
    EXPECT_TRUE(ParamIsStringEmpty(108));
    ParamSetString(108, std::u16string(300, u'x').c_str());
    EXPECT_EQ(std::u16string(ParamGetString(108)).size(), 255u);
    ParamSetValue(150, 30);
    EXPECT_EQ(ParamGetValue(150), 30u);
    ParamClearValue(150);
    EXPECT_EQ(ParamGetValue(150), 0u);
    ParamReset();
}

TEST(Param, TheTableNamesEveryParameterOnceAndLeavesTheRestUnnamed) {
    unsigned count = 0;
    const CmdDef* defs = ParamGetDefinitions(&count);
    ASSERT_EQ(count, PARAM_DEFINITIONS);
    std::set<std::u16string> names;
    std::multiset<uint32_t> ids;
    unsigned named = 0;
    for (unsigned i = 0; i < count; ++i) {
        ids.insert(defs[i].id);
        const uint32_t type = defs[i].flags & CMD_TYPE_MASK;
        // The id alone decides the expected type, so an entry filed under an id of another kind
        // fails here.
        const uint32_t expected = defs[i].id < PARAM_FLAG_TERM     ? CMD_TYPE_FLAG
                                  : defs[i].id < PARAM_STRING_TERM ? CMD_TYPE_STRING
                                                                   : CMD_TYPE_UNSIGNED;
        EXPECT_EQ(type, expected) << defs[i].id;
        // Besides its type an entry may carry only the secret mark; any other bit fails.
        EXPECT_EQ(defs[i].flags & ~(CMD_TYPE_MASK | CMD_FLAG_SECRET), 0u) << defs[i].id;
        if (!defs[i].name[0])
            continue;
        ++named;
        std::u16string lower = defs[i].name;
        // Setting bit 0x20 lowers ASCII letters ('F' 0x46 becomes 'f' 0x66) and leaves digits
        // alone ('3' is 0x33 already). Names that differ only in case then collide in the set, as
        // they must, since switches are matched without regard to case.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char16_t c) { return c | 0x20; });
        EXPECT_TRUE(names.insert(lower).second) << defs[i].id;
    }
    EXPECT_EQ(named, 63u);
    // Ids 0, 11 and 13 have no entry and 126 has two, which is why the ids go into a multiset. The
    // 164 ids from 0 to 163 therefore account for 164 - 3 + 1 = 162 entries.
    for (uint32_t id = PARAM_FLAG_FIRST; id < PARAM_VALUE_TERM; ++id) {
        const size_t expected = id == 0 || id == 11 || id == 13 ? 0 : id == 126 ? 2 : 1;
        EXPECT_EQ(ids.count(id), expected) << id;
    }
    // These indexes are positions in the table, not ids: id 0 has no entry, yet defs[0] exists.
    EXPECT_EQ(std::u16string(defs[0].name), u"32");
    EXPECT_EQ(std::u16string(defs[147].name), u"partner");
    EXPECT_EQ(std::u16string(defs[148].name), u"localui");
}

TEST_F(ParamParse, SwitchesFillTheirSlotsAndEverythingElseIsSkipped) {
    // A value may follow its switch as the next word or after '='. A trailing '+' sets a flag and
    // a trailing '-' clears it, while the hyphen inside /tmp/a-b.dat starts no switch. The client
    // port is a string parameter, so 0x1A2B stays text; the view distance is a number, so the word
    // x leaves it 0.
    Parse(u"/opt/vl2/Vl2 -fps 30 -NOSOUND -dat /tmp/a-b.dat -assetsrv=host:80 -bogus -clientPort 0x1A2B "
          u"-mapviewdist x -nomusic+ -windowed-");
    EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), 30u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_NOSOUND), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_NOMUSIC), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 0u);
    EXPECT_EQ(String(PARAM_STRING_DAT), u"/tmp/a-b.dat");
    EXPECT_EQ(String(PARAM_STRING_ASSETSRV), u"host:80");
    EXPECT_EQ(String(PARAM_STRING_CLIENT_PORT), u"0x1A2B");
    EXPECT_EQ(ParamGetValue(PARAM_VALUE_MAPVIEWDIST), 0u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_LOG), 0u);
    EXPECT_TRUE(ParamIsStringEmpty(PARAM_STRING_EMAIL));
}

TEST_F(ParamParse, FixUpsSetTheEditionsLanguageAndDefaults) {
    Parse(u"Vl2 -lang german -yotd-");
    // The fix-ups run after the switches and win over them: the language becomes chs whatever was
    // asked for, and the flag that -yotd- cleared ends up set. ParamGetLanguage has no number for
    // chs and answers -1.
    EXPECT_EQ(String(PARAM_STRING_LANG), u"chs");
    EXPECT_EQ(ParamGetLanguage(), -1);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_YOTD), 1u);
    EXPECT_EQ(String(PARAM_STRING_ASSETSRV), u"default");
    EXPECT_EQ(ParamGetFlag(10), 0u);
    EXPECT_EQ(ParamGetFlag(13), 0u);
}

TEST_F(ParamParse, ASecondParseChangesNothing) {
    Parse(u"Vl2 -fps 30");
    // Without a ParamReset in between this parse is ignored as a whole: it neither replaces the 30
    // nor adds the new log flag.
    Parse(u"Vl2 -fps 60 -log");
    EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), 30u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_LOG), 0u);
}

TEST_F(ParamParse, AnAddressInTheProgramsSchemeGivesItsQueryInstead) {
    const struct {
        const char16_t* commandLine;
        uint32_t fps;
        uint32_t nosound;
        uint32_t log;
    } cases[] = {
        // The switches around the address are not read.
        {u"Vl2 VL2CHINA://launch/?fps=30&nosound -log", 30, 1, 0},
        {u"Vl2 \"vl2china://x?fps=0x10&&=1&nosound=\" -fps 5", 16, 1, 0},
        // Names are exact in a query.
        {u"Vl2 vl2china://x?FPS=30&NoSound", 0, 0, 0},
        // Without a query the switches count.
        {u"Vl2 vl2china://x -fps 7 -log", 7, 0, 1},
    };
    for (const auto& c : cases) {
        ParamReset();
        Parse(c.commandLine);
        EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), c.fps) << TestNarrow(CommandLine().c_str());
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_NOSOUND), c.nosound) << TestNarrow(CommandLine().c_str());
        EXPECT_EQ(ParamGetFlag(PARAM_FLAG_LOG), c.log) << TestNarrow(CommandLine().c_str());
        // The fix-ups run for an address as well, so the default is filled in whichever source was
        // read.
        EXPECT_EQ(String(PARAM_STRING_ASSETSRV), u"default");
    }
}

TEST_F(ParamParse, AnAddressSetsOnlyWhatALinkMaySet) {
    Parse(u"Vl2 vl2china://x?dat=/tmp/evil.dat&authsrv=evil.example.com&assetsrv=evil.example.com"
          u"&uninstallSilent&prefreset&repair&allowinstall&diag&email=me@example.com&windowed&fps=30");
    // These flags stand in the query as bare names, just like windowed, which does get set below.
    // Their zeros therefore come from the refusal and not from the way they are written.
    for (uint32_t flag : {PARAM_FLAG_UNINSTALL_SILENT, PARAM_FLAG_PREFRESET, PARAM_FLAG_REPAIR,
                          PARAM_FLAG_ALLOWINSTALL, PARAM_FLAG_DIAG})
        EXPECT_EQ(ParamGetFlag(flag), 0u) << flag;
    EXPECT_TRUE(ParamIsStringEmpty(PARAM_STRING_DAT));
    EXPECT_TRUE(ParamIsStringEmpty(PARAM_STRING_AUTHSRV));
    // The value comes from the fix-ups, which fill the slot that the link was not allowed to set.
    EXPECT_EQ(String(PARAM_STRING_ASSETSRV), u"default");
    EXPECT_EQ(String(PARAM_STRING_EMAIL), u"me@example.com");
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 1u);
    EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), 30u);
}

TEST_F(ParamParse, ThePasswordIsMaskedInTheCommandLineAndProtectedInMemory) {
    const std::u16string given = u"Vl2 -email me@example.com -password s3cret-pw -nosound";
    Parse(given.c_str());
    EXPECT_EQ(String(PARAM_STRING_PASSWORD), u"s3cret-pw");
    EXPECT_FALSE(ParamIsPasswordProtected());

    // Protection changes two places at once: the command line gets the mask and the table slot no
    // longer holds the clear text. Code that needs the password has to call ParamUnprotectPassword
    // first.
    ParamProtectPassword();
    EXPECT_TRUE(ParamIsPasswordProtected());
    EXPECT_EQ(CommandLine(), u"Vl2 -email me@example.com -password ******** -nosound");
    EXPECT_NE(String(PARAM_STRING_PASSWORD).substr(0, 9), u"s3cret-pw");

    // A reader takes it in the clear and gives it back.
    ParamUnprotectPassword(false);
    EXPECT_EQ(String(PARAM_STRING_PASSWORD), u"s3cret-pw");
    EXPECT_EQ(CommandLine(), u"Vl2 -email me@example.com -password ******** -nosound");
    ParamProtectPassword();
    EXPECT_TRUE(ParamIsPasswordProtected());

    // True also writes the password back into the command line; the earlier call with false opened
    // only the table slot and left the mask standing.
    ParamUnprotectPassword(true);
    EXPECT_FALSE(ParamIsPasswordProtected());
    EXPECT_EQ(String(PARAM_STRING_PASSWORD), u"s3cret-pw");
    EXPECT_EQ(CommandLine(), given);
}

// The mask stands where the parser found the password, in one width, and
// the password comes back as it was spelled.
TEST_F(ParamParse, ThePasswordIsMaskedWhereTheParserReadItWhateverItsLength) {
    // The mask has eight characters for any password, so pw12 grows and the thirty-character one
    // shrinks. The value may be joined to its switch, as in -passwordx, and switches may be run
    // together, as in -nosound-password. Inside quotes only the text between them is replaced.
    const struct {
        const char16_t* given;
        const char16_t* masked;
    } cases[] = {
        // The same text earlier in the line is no password.
        {u"Vl2 -email pw12 -password pw12", u"Vl2 -email pw12 -password ********"},
        {u"Vl2 -passwordx -log", u"Vl2 -password******** -log"},
        {u"Vl2 \"-password=a b\" -log", u"Vl2 \"-password=********\" -log"},
        {u"Vl2 -password \"has \\\"quote\\\"\"", u"Vl2 -password \"********\""},
        {u"Vl2 -nosound-password a-password-of-thirty-characters", u"Vl2 -nosound-password ********"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TestNarrow(c.given));
        ParamReset();
        const std::u16string given(c.given);
        Parse(given.c_str());
        const std::u16string password = String(PARAM_STRING_PASSWORD);
        // An empty password would not be protected at all, and the comparisons below would then
        // say nothing about the mask.
        ASSERT_FALSE(password.empty());
        ParamProtectPassword();
        EXPECT_EQ(CommandLine(), c.masked);
        ParamUnprotectPassword(true);
        EXPECT_EQ(String(PARAM_STRING_PASSWORD), password);
        // Compares with the line as given, not with the parsed password: has \"quote\" must regain
        // its backslashes.
        EXPECT_EQ(CommandLine(), given);
    }
}

TEST_F(ParamParse, APasswordFromAQueryIsProtectedButNeverWrittenBack) {
    Parse(u"Vl2 vl2china://x?password=pw1234");
    EXPECT_EQ(String(PARAM_STRING_PASSWORD), u"pw1234");
    // Kept before protection starts, so that the last check can show the address unchanged after a
    // full round of protecting and restoring.
    const std::u16string line = CommandLine();
    ParamProtectPassword();
    EXPECT_TRUE(ParamIsPasswordProtected());
    ParamUnprotectPassword(true);
    EXPECT_EQ(String(PARAM_STRING_PASSWORD), u"pw1234");
    EXPECT_EQ(CommandLine(), line);
}

TEST_F(ParamParse, WithoutAPasswordProtectionDoesNothing) {
    // The switch is the last word and has no value, so the slot stays empty and no mask is
    // written.
    Parse(u"Vl2 -password");
    ParamProtectPassword();
    EXPECT_FALSE(ParamIsPasswordProtected());
    EXPECT_EQ(CommandLine(), u"Vl2 -password");
}

// The password file turns the command line's account login on; the unnamed
// flag 10, which other modules read for a mode of their own, stays cleared.
TEST_F(ParamParse, APasswordFileWithAnAccountNameRunsTheScriptedLoginWithoutSettingFlag10) {
    const CTestTempFolder folder;
    const std::string path = folder.Path() + "/password";
    {
        std::ofstream out(path);
        // Only the first line is the password: the reader must stop at the line break and return
        // hunter22.
        out << "hunter22\nrest";
    }
    // Sets the mode to exactly 0600, so that the result does not depend on the umask of the test
    // run.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const struct {
        const char16_t* commandLine;
        bool scripted;
        bool read;
    } cases[] = {
        {u"Vl2 -email bob@example.org", true, true},
        {u"Vl2", false, true},
        {u"Vl2 -email bob@example.org -password given", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TestNarrow(c.commandLine));
        ParamReset();
        CTestEnvironment env;
        env.Set("VL_ACCOUNT_PASSWORD_FILE", path.c_str());
        Parse(c.commandLine);
        // The file has to be read before the login is asked about. It is passed over when the
        // command line already gives a password, and the login is scripted only if the file was
        // read and an account name is present; the second case has the file but no name.
        EXPECT_EQ(ParamReadPasswordFile(), c.read);
        EXPECT_EQ(ParamIsScriptedLogin(), c.scripted);
        EXPECT_EQ(ParamGetFlag(10), 0u);
        if (c.read) {
            ParamUnprotectPassword(false);
            EXPECT_EQ(String(PARAM_STRING_PASSWORD), u"hunter22");
        }
    }
}

TEST_F(ParamParse, TheDownloadRateWordWarnsOnceWhenUnknown) {
    CTestNoDisplay noDisplay;
    CLogCapture log;
    const struct {
        const char16_t* word;
        uint32_t rate;
        size_t warnings;
    } cases[] = {
        {u"", PARAM_DOWNLOAD_RATE_NONE, 0}, {u"off", PARAM_DOWNLOAD_RATE_OFF, 0},
        {u"Idle", PARAM_DOWNLOAD_RATE_IDLE, 0}, {u"FULL", PARAM_DOWNLOAD_RATE_FULL, 0},
        {u"fast", PARAM_DOWNLOAD_RATE_NONE, 1}, {u"slow", PARAM_DOWNLOAD_RATE_NONE, 0},
    };
    // The order of the cases matters, as there is one warning for the whole run: fast, the first
    // unknown word, logs it, and slow gets the same rate silently. An empty word is not unknown
    // and logs nothing.
    for (const auto& c : cases) {
        ParamSetString(PARAM_STRING_DOWNLOAD_RATE, c.word);
        EXPECT_EQ(ParamGetDownloadRate(), c.rate);
        const std::string text = "Unrecognized download rate passed: " + TestNarrow(c.word) +
                                 ".  Use off, idle (default), or full.";
        size_t warnings = 0;
        // Take hands over the lines and empties the capture, so each case counts only its own.
        for (const std::string& line : CLogCapture::Take())
            warnings += line.find(text) != std::string::npos;
        EXPECT_EQ(warnings, c.warnings);
    }
    EXPECT_EQ(CLogCapture::Take().size(), 0u);
}

TEST(Param, TheLanguageWordIsReadOnceIgnoringCase) {
    ParamReset();
    // Set directly instead of through a parse, whose fix-ups would replace the word with chs.
    ParamSetString(PARAM_STRING_LANG, u"GERMAN");
    EXPECT_EQ(ParamGetLanguage(), 3);
    ParamSetString(PARAM_STRING_LANG, u"french");
    // The first answer is kept, so changing the string afterwards has no effect; the reset below
    // keeps that answer from reaching other tests.
    EXPECT_EQ(ParamGetLanguage(), 3);
    ParamReset();
}

TEST_F(ParamDeathTest, NumbersOutsideTheirKindAreRefused) {
    // The texts give the id, the first id of the kind and the one past its last. Id 106 is thus
    // refused twice: as a flag it is just past the end, as a value it lies below 150.
    EXPECT_ASSERTION(ParamGetFlag(PARAM_FLAG_TERM), "MathInRangeFirstTerm(106, 0, 106)");
    EXPECT_ASSERTION(ParamGetString(PARAM_VALUE_FIRST), "MathInRangeFirstTerm(150, 106, 150)");
    EXPECT_ASSERTION(ParamGetValue(PARAM_STRING_FIRST), "MathInRangeFirstTerm(106, 150, 164)");
}

}  // namespace
