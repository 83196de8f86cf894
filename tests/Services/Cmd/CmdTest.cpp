/*
 * Tests the command line parser against a table of definitions: spellings of flags and values,
 * error reports, positional arguments, the text after "#", and the process's own arguments. Parser
 * owns a parser for one scope, and Collected gathers what its three callbacks receive through the
 * user pointer. Values are read back by id or by name after the parse. They stay in the parser
 * from one parse to the next, so the table-driven tests build a new one for each case.
 */
#include "Services/Cmd/Cmd.h"

#include "Core/Platform/Common/Env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

enum : uint32_t {
    ID_LOG = 1,
    ID_NOSOUND,
    ID_NOMUSIC,
    ID_DAT,
    ID_FPS,
    ID_SCALE,
    ID_OFFSET,
    ID_WINDOWED,
    ID_Case,
    ID_FIRST,
    ID_SECOND,
    ID_RESERVED = 500,
};

// The table has no positional entry, so with it each plain word is surplus and goes to OnExtra.
constexpr CmdDef DEFS[] = {
    {CMD_TYPE_FLAG, u"log", ID_LOG},
    {CMD_TYPE_FLAG, u"nosound", ID_NOSOUND},
    {CMD_TYPE_FLAG, u"nomusic", ID_NOMUSIC},
    {CMD_TYPE_STRING, u"dat", ID_DAT},
    {CMD_TYPE_UNSIGNED, u"fps", ID_FPS},
    {CMD_TYPE_FLOAT, u"scale", ID_SCALE},
    {CMD_TYPE_INT, u"offset", ID_OFFSET},
    {CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_ON, u"windowed", ID_WINDOWED},
    {CMD_TYPE_FLAG | CMD_FLAG_CASE_SENSITIVE, u"Case", ID_Case},
    {CMD_TYPE_FLAG, nullptr, ID_RESERVED},  // keeps an id, never matched
};

// Collects what the callbacks receive.
struct Collected {
    std::vector<std::u16string> errors;
    std::vector<uint32_t> codes;
    std::vector<std::u16string> rests;
    std::vector<std::u16string> extras;
    bool acceptExtras = false;
};

void OnError(const char16_t* message, uint32_t code, const char16_t*, const char16_t*, void* user) {
    auto* c = static_cast<Collected*>(user);
    c->errors.push_back(message);
    c->codes.push_back(code);
}
void OnRest(const char16_t* rest, void* user) { static_cast<Collected*>(user)->rests.push_back(rest); }
// A nonzero return accepts the surplus word. Zero makes the parser report it as "Too many
// arguments".
uint32_t OnExtra(const char16_t* token, void* user) {
    auto* c = static_cast<Collected*>(user);
    c->extras.push_back(token);
    return c->acceptExtras;
}

// A parser over a table, released at the end of the test.
struct Parser {
    explicit Parser(const CmdDef* defs = DEFS, unsigned count = std::size(DEFS)) { CmdCreate(count, defs, &parser); }
    // Releases unconditionally, so CmdCreate must have set the pointer. A copied Parser would
    // release the same object twice.
    ~Parser() { parser->Release(); }
    bool Parse(const char16_t* line, Collected* collected) {
        return parser->Parse(OnRest, OnExtra, OnError, line, collected);
    }
    CCmdParser* operator->() { return parser; }
    CCmdParser* parser = nullptr;
};

}  // namespace

TEST(Cmd, FlagsValuesAndTheirSpellings) {
    struct Case {
        const char16_t* line;
        uint32_t id;
        uint32_t expected;  // the value word as unsigned
    };
    // Several names can share one token. In "-log-nosound" the second dash both switches log off
    // and lets nosound follow, so log is 0 and nosound is 1. Numbers take C prefixes: 0x20 is 32,
    // and -010 is octal, giving -8. A windowed flag that is on by default becomes 0 when named
    // plainly, and 1 with "+".
    const Case cases[] = {
        {u"-log", ID_LOG, 1},
        {u"-log -log", ID_LOG, 1},  // each plain occurrence sets the opposite of the default
        {u"-nosound -NOSOUND", ID_NOSOUND, 1},
        {u"/log+", ID_LOG, 1},
        {u"-log+", ID_LOG, 1},
        {u"-log+ -log-", ID_LOG, 0},
        {u"-log=+", ID_LOG, 1},
        {u"-windowed", ID_WINDOWED, 0},
        {u"-windowed+", ID_WINDOWED, 1},
        {u"-log-nosound", ID_LOG, 0},
        {u"-log-nosound", ID_NOSOUND, 1},
        {u"-nosoundnomusic", ID_NOMUSIC, 1},
        {u"-nosoundmusic", ID_NOMUSIC, 1},  // shares "no" with the previous name
        {u"-nosound-nomusic", ID_NOMUSIC, 1},
        {u"-fps 60", ID_FPS, 60},
        {u"-fps=60", ID_FPS, 60},
        {u"-fps:60", ID_FPS, 60},
        {u"-fps60", ID_FPS, 60},
        {u"/FPS60", ID_FPS, 60},
        {u"-nosoundfps60", ID_FPS, 60},
        {u"-fps=0x20", ID_FPS, 32},
        {u"-offset=-010", ID_OFFSET, static_cast<uint32_t>(-8)},
        {u"-offset -5", ID_OFFSET, static_cast<uint32_t>(-5)},  // a pending value takes any token
        {u"-Case", ID_Case, 1},
    };
    for (const Case& c : cases) {
        Parser parser;
        Collected collected;
        EXPECT_TRUE(parser.Parse(c.line, &collected)) << TestNarrow(c.line);
        EXPECT_TRUE(collected.errors.empty()) << TestNarrow(c.line);
        EXPECT_EQ(parser->GetUnsigned(c.id), c.expected) << TestNarrow(c.line);
        // This is a yes or no, not a count: "-log -log" still gives 1. It is also 1 where the
        // flag's value ended up 0.
        EXPECT_EQ(parser->WasGiven(c.id), 1u) << TestNarrow(c.line);
    }
    Parser parser;
    Collected collected;
    EXPECT_TRUE(parser.Parse(u"-scale=1.5 -dat \"x y\"", &collected));
    EXPECT_EQ(parser->GetFloat(u"scale"), 1.5f);
    EXPECT_EQ(parser->GetFloat(ID_SCALE), 1.5f);
    EXPECT_EQ(std::u16string(parser->GetString(ID_DAT)), u"x y");
    EXPECT_EQ(std::u16string(parser->GetString(u"dat")), u"x y");
    EXPECT_EQ(parser->GetFlag(u"windowed"), 1u);  // its default
    EXPECT_EQ(parser->WasGiven(u"windowed"), 0u);
    // Unknown names and ids read as 0 instead of failing, and so does the reserved entry that has
    // no name.
    EXPECT_EQ(parser->GetUnsigned(u"nosuch"), 0u);
    EXPECT_EQ(parser->GetUnsigned(999u), 0u);
    EXPECT_EQ(parser->GetFlag(ID_RESERVED), 0u);
}

TEST(Cmd, ErrorsAreReportedAndOnlyNamesFilesAndSurplusFailAToken) {
    TestPlatformStartup();  // response files are read through the platform's file layer
    struct Case {
        const char16_t* line;
        bool result;
        std::vector<std::u16string> errors;
    };
    // The result alone does not tell whether the line was clean. "-xyz -log" reports an error and
    // yet returns true, and a bad value such as "-fps=12abc" also leaves the result true. In
    // "-lognosoundxyz" only the unmatched remainder, xyz, is reported.
    const Case cases[] = {
        {u"-xyz", false, {u"Invalid argument: xyz"}},
        {u"-xyz -log", true, {u"Invalid argument: xyz"}},
        {u"-case", false, {u"Invalid argument: case"}},  // case-sensitive
        {u"-lognosoundxyz", false, {u"Invalid argument: xyz"}},
        {u"-fps=12abc", true, {u"Argument fps invalid value: 12abc"}},
        {u"-log=0", true, {u"Argument log invalid value: 0"}},
        {u"-scale=x", true, {u"Argument scale invalid value: x"}},
        {u"a b # c d", false, {u"Too many arguments: a", u"Too many arguments: b"}},
        {u"@missing.txt", false, {u"Invalid file: missing.txt"}},
    };
    for (const Case& c : cases) {
        Parser parser;
        Collected collected;
        EXPECT_EQ(parser.Parse(c.line, &collected), c.result) << TestNarrow(c.line);
        EXPECT_EQ(collected.errors, c.errors) << TestNarrow(c.line);
    }
    Parser parser;
    Collected collected;
    parser.Parse(u"-fps=12abc -log=0", &collected);
    // The digits before the bad text are stored and count as given: "12abc" leaves 12. The flag
    // keeps its default of 0 when its value is not understood.
    EXPECT_EQ(parser->GetUnsigned(u"fps"), 12u);
    EXPECT_EQ(parser->WasGiven(u"fps"), 1u);
    EXPECT_EQ(parser->GetFlag(u"log"), 0u);
    EXPECT_EQ(collected.codes, (std::vector<uint32_t>{CMD_ERROR_INVALID_VALUE, CMD_ERROR_INVALID_VALUE}));
}

TEST(Cmd, PendingValuesQuotesAndTheRest) {
    {
        Parser parser;
        Collected collected;
        // A value still missing at the end of the line is no error. The argument just counts as
        // not given.
        EXPECT_TRUE(parser.Parse(u"-dat", &collected));
        EXPECT_EQ(parser->WasGiven(ID_DAT), 0u);
    }
    {
        // The token ends at the quote: dat gets "", and "x y" is positional.
        Parser parser;
        Collected collected;
        EXPECT_FALSE(parser.Parse(u"-dat=\"x y\"", &collected));
        EXPECT_EQ(std::u16string(parser->GetString(ID_DAT)), u"");
        EXPECT_EQ(parser->WasGiven(ID_DAT), 1u);
        EXPECT_EQ(collected.errors, std::vector<std::u16string>{u"Too many arguments: x y"});
    }
    {
        Parser parser;
        Collected collected;
        EXPECT_FALSE(parser.Parse(u"a b # c d  ", &collected));
        // Spaces between "#" and the rest are dropped, but trailing ones are kept.
        EXPECT_EQ(collected.rests, std::vector<std::u16string>{u"c d  "});
    }
    {
        Parser parser;
        Collected collected;
        EXPECT_TRUE(parser.Parse(u"#   everything -else", &collected));
        EXPECT_EQ(collected.rests, std::vector<std::u16string>{u"everything -else"});
        // Text after "#" is handed over as it stands, and nothing in it is parsed as an argument.
        EXPECT_EQ(parser->GetFlag(ID_LOG), 0u);
    }
    {
        Parser parser;
        Collected collected;
        collected.acceptExtras = true;
        EXPECT_TRUE(parser.Parse(u"-log extra", &collected));
        EXPECT_EQ(collected.extras, std::vector<std::u16string>{u"extra"});
        EXPECT_TRUE(collected.errors.empty());
    }
}

TEST(Cmd, PositionalArguments) {
    // The optional entry stands before the required one on purpose, to show that the kind and not
    // the table order decides which is filled first.
    const CmdDef defs[] = {
        {CMD_POS_OPTIONAL | CMD_TYPE_UNSIGNED, nullptr, ID_SECOND},
        {CMD_TYPE_FLAG, u"log", ID_LOG},
        {CMD_POS_REQUIRED | CMD_TYPE_STRING, nullptr, ID_FIRST},
    };
    {
        Parser parser(defs, 3);
        Collected collected;
        EXPECT_FALSE(parser.Parse(u"", &collected));
        EXPECT_EQ(collected.errors, std::vector<std::u16string>{u"Too few arguments"});
    }
    {
        // Required positional arguments come first.
        Parser parser(defs, 3);
        Collected collected;
        // The first plain word goes to the required string and 12 to the optional number. The flag
        // between them takes no positional place.
        EXPECT_TRUE(parser.Parse(u"name -log 12", &collected));
        EXPECT_EQ(std::u16string(parser->GetString(ID_FIRST)), u"name");
        EXPECT_EQ(parser->GetUnsigned(ID_SECOND), 12u);
        EXPECT_EQ(parser->GetFlag(ID_LOG), 1u);
    }
    {
        // Values accumulate over parses.
        Parser parser(defs, 3);
        Collected collected;
        EXPECT_TRUE(parser.Parse(u"first", &collected));
        // This parse fails for lack of its own required argument, yet the flag is stored and the
        // string from the parse before is still there.
        EXPECT_FALSE(parser.Parse(u"-log", &collected));  // required arguments are counted per parse
        EXPECT_EQ(std::u16string(parser->GetString(ID_FIRST)), u"first");
        EXPECT_EQ(parser->GetFlag(ID_LOG), 1u);
    }
}

TEST(Cmd, TheProcessArgumentsAreOneTokenEach) {
    // Quotes and spaces inside an element are plain text here, since the splitting into tokens is
    // already done. The first element is the program's path and is not parsed.
    const char* argv[] = {"/opt/vl/Vl2", "-dat=Caf\xc3\xa9 \"blue\" dir", "-log", "pos with space", "#", "a b", "c"};
    EnvSetCommandLineArgs(static_cast<int>(std::size(argv)), argv);
    const CmdDef defs[] = {
        {CMD_TYPE_STRING, u"dat", ID_DAT},
        {CMD_TYPE_FLAG, u"log", ID_LOG},
        {CMD_POS_OPTIONAL | CMD_TYPE_STRING, nullptr, ID_FIRST},
    };
    Parser parser(defs, 3);
    Collected collected;
    // A null line makes the parser read the arguments set through EnvSetCommandLineArgs.
    EXPECT_TRUE(parser.Parse(nullptr, &collected));
    EXPECT_TRUE(collected.errors.empty());
    EXPECT_EQ(std::u16string(parser->GetString(ID_DAT)), u"Caf\u00e9 \"blue\" dir");
    EXPECT_EQ(parser->GetFlag(ID_LOG), 1u);
    EXPECT_EQ(std::u16string(parser->GetString(ID_FIRST)), u"pos with space");
    // The elements after "#" are joined into one string again, with quotes around the one that
    // contains a space.
    EXPECT_EQ(collected.rests, std::vector<std::u16string>{u"\"a b\" c"});

    const char* only[] = {"Vl2"};
    EnvSetCommandLineArgs(1, only);
    Parser defaults;
    // With only the program name there is nothing to parse, so the flag reads as its default. The
    // entries left in collected from the first parse do not matter, as they are not checked again.
    EXPECT_TRUE(defaults.Parse(nullptr, &collected));
    EXPECT_EQ(defaults->GetFlag(ID_WINDOWED), 1u);
}

class CmdAssertions : public TestDataHome {};

TEST_F(CmdAssertions, TableMistakesAreAssertions) {
    // A positional entry must not have a name. The expected string is the text of the failing
    // condition, so it has to change together with that condition.
    const CmdDef named[] = {{CMD_POS_OPTIONAL | CMD_TYPE_STRING, u"name", 1}};
    CCmdParser* parser = nullptr;
    EXPECT_ASSERTION(CmdCreate(1, named, &parser), "flagged || !def[loop].name");
    const CmdDef badType[] = {{0x700, u"x", 1}};
    EXPECT_ASSERTION(CmdCreate(1, badType, &parser), "argType");
}
