// The command line's secrets found as the parser reads the arguments: what
// the parser takes as a secret value is masked, and nothing else.

#include "Core/Basics/ArgSecret.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Support/TestArgSwitches.h"

namespace {

std::string Masked(std::vector<const char*> args) {
    args.insert(args.begin(), "Vl2");
    char out[512];
    ArgSecretMaskArgs(args.data(), static_cast<unsigned>(args.size()), out, sizeof out);
    return out;
}

TEST(ArgSecret, OnlyWhatTheParserReadsAsASecretValueIsMasked) {
    const CTestArgSwitches switches;
    const struct {
        std::vector<const char*> args;
        const char* masked;
    } cases[] = {
        // A value the parser gives to another switch, and what follows it.
        {{"-email", "-password", "plain"}, "-email -password plain"},
        // A name the parser does not know ends the argument's reading.
        {{"-bogus-password", "plain"}, "-bogus-password plain"},
        // After "#" the parser reads nothing more.
        {{"#", "-password", "plain"}, "# -password plain"},
        {{"@-password", "plain"}, "@-password plain"},
        // A flag's sign, then the secret at the end of the run.
        {{"-log+password", "s3"}, "-log+password ********"},
        {{"-nosoundlogtoken:t0k"}, "-nosoundlogtoken:********"},
        // The value runs to the end of the argument.
        {{"-password=a b=c", "-log"}, "-password=******** -log"},
        // A value that looks like a switch is a value all the same.
        {{"-tokenpassword", "-log"}, "-tokenpassword ********"},
        {{"-password"}, "-password"},
        // The address's query: each secret pair, names compared exactly.
        {{"VL2CHINA://x?password=p1&Password=p2&token=t&email=e"},
         "VL2CHINA://x?password=********&Password=p2&token=********&email=e"},
        {{"other://x?password=p1"}, "other://x?password=p1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Masked(c.args), c.masked) << c.masked;
}

TEST(ArgSecret, WithoutRegisteredSwitchesNothingIsFound) {
    EXPECT_FALSE(ArgSecretHasSwitches());
    EXPECT_EQ(Masked({"-password", "x"}), "-password x");
}

}  // namespace
