// The secret parameters of the client's own table, in every form its parser
// takes them, through each use that must hide them: forwarding to another
// copy of the client, the launcher's log, the crash report's command line
// and the crash handler's wipe of the system's copy of the arguments.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Basics/ArgSecret.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Services/Cmd/Cmd.h"
#include "Services/LaunchExe/LaunchExe.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"
#include "tests/Support/TestChild.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"
#include "tests/Vara/Param/ParamTestFixture.h"

namespace {

struct Form {
    const char* label;
    // The arguments for name and value: "{n}" and "{v}" are replaced.
    std::vector<std::string> args;
    // What forwarding keeps of them.
    const char* kept;
};

const Form FORMS[] = {
    {"-name value", {"-{n}", "{v}"}, ""},
    {"-name=value", {"-{n}={v}"}, ""},
    {"-name:value", {"-{n}:{v}"}, ""},
    {"-namevalue", {"-{n}{v}"}, ""},
    {"/name value", {"/{n}", "{v}"}, ""},
    {"--name value", {"--{n}", "{v}"}, ""},
    {"/name=value", {"/{n}={v}"}, ""},
    {"-NAME value", {"-{N}", "{v}"}, ""},
    {"after a run of flags", {"-nosound-{n}", "{v}"}, "-nosound-"},
    {"joined to a flag", {"-nomusic{n}{v}"}, "-nomusic"},
};

std::string Replace(std::string text, const std::string& name, const std::string& value) {
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const auto& [key, with] : {std::pair<std::string, std::string>{"{n}", name}, {"{N}", upper}, {"{v}", value}}) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), with);
    }
    return text;
}

struct Case {
    std::string label;
    uint32_t id;
    std::string value;
    std::vector<std::string> args;
    std::string kept;
};

// Every form for every secret parameter of the table, each value its own.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    unsigned count = 0;
    const CmdDef* defs = ParamGetDefinitions(&count);
    for (unsigned i = 0; i < count; ++i) {
        if (!(defs[i].flags & CMD_FLAG_SECRET))
            continue;
        const std::string name = TestNarrow(defs[i].name);
        for (const Form& form : FORMS) {
            Case c;
            c.label = name + ": " + form.label;
            c.id = defs[i].id;
            // Starts with a digit, which continues no switch name, and holds
            // none of the parser's separators.
            c.value = "9s3cr" + std::to_string(cases.size()) + "v";
            for (const std::string& arg : form.args)
                c.args.push_back(Replace(arg, name, c.value));
            c.kept = form.kept;
            cases.push_back(c);
        }
    }
    return cases;
}

std::vector<std::string> ArgumentsOf(const Case& c) {
    std::vector<std::string> args = {"Vl2", "-email", "a@b.test"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("-log");
    return args;
}

std::vector<const char*> Pointers(const std::vector<std::string>& args) {
    std::vector<const char*> pointers;
    for (const std::string& arg : args)
        pointers.push_back(arg.c_str());
    return pointers;
}

using ParamSecrets = ParamParse;

TEST_F(ParamSecrets, EveryFormOfEverySecretIsHiddenWhereverTheCommandLineGoes) {
    const std::vector<Case> cases = Cases();
    ASSERT_EQ(cases.size(), 3 * std::size(FORMS));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::string> args = ArgumentsOf(c);
        const std::vector<const char*> argv = Pointers(args);
        EnvSetCommandLineArgs(static_cast<int>(argv.size()), argv.data());

        // The form is one the parser reads as this parameter.
        ParamReset();
        ParamParseCommandLine();
        EXPECT_EQ(TestNarrow(ParamGetString(c.id)), c.value);
        EXPECT_EQ(TestNarrow(ParamGetString(PARAM_STRING_EMAIL)), "a@b.test");

        // Forwarded: the secret and its switch are gone, the rest stays.
        char16_t forwarded[1024];
        LaunchGetForwardedArguments(1024, forwarded);
        const std::string kept = c.kept.empty() ? "" : c.kept + " ";
        EXPECT_EQ(TestNarrow(forwarded), "-email a@b.test " + kept + "-log");

        // Logged by the launcher and written in a crash report: masked.
        char16_t logged[1024];
        LaunchMaskSecrets(EnvGetCommandLine(false), 1024, logged);
        char reported[1024];
        CrashReportFormatCommandLine(argv.data(), static_cast<unsigned>(argv.size()), reported, sizeof reported);
        for (const std::string& line : {TestNarrow(logged), std::string(reported)}) {
            EXPECT_EQ(line.find(c.value), std::string::npos) << line;
            EXPECT_NE(line.find(std::string("a@b.test ") + c.args[0].substr(0, 2)), std::string::npos) << line;
            EXPECT_NE(line.find(ARG_SECRET_MASK), std::string::npos) << line;
            EXPECT_NE(line.find(" -log"), std::string::npos) << line;
        }
    }
}

TEST_F(ParamSecrets, AnAddressQueryHidesItsSecretPairs) {
    EnvSetCommandLine(u"Vl2 vl2china://x?email=a@b.test&password=pw-1234&token=tk-5678&windowed");
    ParamParseCommandLine();
    EXPECT_EQ(TestNarrow(ParamGetString(PARAM_STRING_PASSWORD)), "pw-1234");
    char16_t logged[256];
    LaunchMaskSecrets(EnvGetCommandLine(false), 256, logged);
    EXPECT_EQ(TestNarrow(logged), "vl2china://x?email=a@b.test&password=********&token=********&windowed");
    char16_t forwarded[256];
    LaunchGetForwardedArguments(256, forwarded);
    EXPECT_EQ(TestNarrow(forwarded), "vl2china://x?email=a@b.test&");
}

TEST_F(ParamSecrets, AValueThatOnlyLooksLikeASwitchIsNoSecret) {
    // The parser gives "-password" to the account name, and the word after it
    // is no value of anything.
    EnvSetCommandLine(u"Vl2 -email -password plain -nosound");
    ParamParseCommandLine();
    EXPECT_EQ(TestNarrow(ParamGetString(PARAM_STRING_EMAIL)), "-password");
    EXPECT_TRUE(ParamIsStringEmpty(PARAM_STRING_PASSWORD));
    char16_t forwarded[256];
    LaunchGetForwardedArguments(256, forwarded);
    EXPECT_EQ(TestNarrow(forwarded), "-email -password plain -nosound");
}

// Wipes its own arguments as the client's start-up does and writes what the
// system then shows of them, and what main's vector points at, to the file
// its first argument names.
TEST_CHILD(WipesItsArguments) {
    // The child's vector begins at its name, two places into main's.
    char** whole = argv - 2;
    const int wholeCount = argc + 2;
    const std::string path = argv[1];
    ParamRegisterSwitches();
    CrashSetArguments(wholeCount, whole);
    CrashProtectCommandLine();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(path, std::ios::binary);
    out << shown << '\n';
    for (int i = 0; i < wholeCount; ++i)
        out << whole[i] << '\0';
    return out ? 0 : 1;
}

TEST_F(ParamSecrets, TheSystemsCopyOfTheArgumentsShowsOneWidthOfAsterisksForEverySecret) {
    CTestTempFolder folder;
    const std::string file = folder.Path() + "/shown";
    // All the cases on one command line, with values longer and shorter
    // than the mask.
    std::vector<std::string> extra = {file, "-email", "a@b.test"};
    const std::vector<Case> cases = Cases();
    for (const Case& c : cases)
        extra.insert(extra.end(), c.args.begin(), c.args.end());
    extra.insert(extra.end(), {"-password", "ab", "-token", std::string(40, 't'), "-log"});
    const std::vector<std::string> args = TestChildArguments("WipesItsArguments", extra);
    std::vector<const char*> argv = Pointers(args);
    argv.push_back(nullptr);
    CProcess child;
    ASSERT_TRUE(ProcessSpawn(argv[0], argv.data(), nullptr, 0, &child));
    int code = -1;
    ASSERT_TRUE(child.Wait(60000, &code));
    ASSERT_EQ(code, 0);

    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t split = text.find('\n');
    ASSERT_NE(split, std::string::npos);
    const std::string shown = text.substr(0, split);
    const std::string pointed = text.substr(split + 1);
    // The program's vector still names every argument, where it now stands.
    EXPECT_EQ(pointed, shown.substr(0, pointed.size()));
    EXPECT_EQ(shown.find_first_not_of('\0', pointed.size()), std::string::npos);
    for (const Case& c : cases)
        EXPECT_EQ(shown.find(c.value), std::string::npos) << c.label;
    EXPECT_EQ(shown.find(std::string(40, 't')), std::string::npos);
    // One width for all: the values, short or long, are eight asterisks.
    const std::string mask(ARG_SECRET_MASK);
    EXPECT_NE(pointed.find(std::string("-password") + '\0' + mask + '\0' + "-token" + '\0' + mask + '\0' + "-log"),
              std::string::npos);
    EXPECT_EQ(pointed.find("*********"), std::string::npos);
    EXPECT_NE(pointed.find(std::string("-nomusicpassword") + mask + '\0'), std::string::npos);
    EXPECT_NE(pointed.find(std::string("-email") + '\0' + "a@b.test" + '\0'), std::string::npos);
}

}  // namespace
