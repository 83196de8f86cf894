/*
 * Checks three things from outside: that a signed block of bytes verifies only when whole and
 * signed by the right key, that a launched program gets its arguments intact, and that neither the
 * failure log nor the relaunch arguments give the password away. The signature checks run in
 * memory first and then once more through a file. The launch test starts real shell commands,
 * which run on their own after the launch call returns, so it learns their result through files
 * that WaitForFile polls for.
 */
#include "Services/LaunchExe/LaunchExe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Core/Platform/Common/Env.h"
#include "tests/Services/LaunchExe/TestSigning.h"
#include "tests/Support/TestArgSwitches.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

// The child writes the file; this waits for it to appear (a safety-net
// time-out only).
std::string WaitForFile(const std::string& path) {
    // The shell creates the output file empty before the command fills it, so the output's own
    // presence proves nothing. The ".done" file is touched last.
    if (!TestWaitUntil([&] { return std::filesystem::exists(path + ".done"); }))
        return "(timed out)";
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

}  // namespace

TEST(LaunchExe, SignaturesByThePinnedKeyOnly) {
    const std::vector<uint8_t> content(5000, 0x5A);
    std::vector<uint8_t> signedBytes = TestSign(content);
    EXPECT_TRUE(LaunchVerifyBytes(signedBytes.data(), signedBytes.size()));
    // One flipped bit in the first or last content byte, the first signature byte (5000) or the
    // last byte of the magic has to be enough to fail.
    for (size_t at : {size_t{0}, size_t{4999}, size_t{5000}, signedBytes.size() - 1}) {
        std::vector<uint8_t> tampered = signedBytes;
        tampered[at] ^= 1;
        EXPECT_FALSE(LaunchVerifyBytes(tampered.data(), tampered.size())) << at;
    }
    EXPECT_FALSE(LaunchVerifyBytes(content.data(), content.size()));
    // Ten bytes are fewer than the 64-byte signature and its magic, so no trailer can be looked
    // for here.
    EXPECT_FALSE(LaunchVerifyBytes(signedBytes.data(), 10));

    // Another key's signature in the same place.
    uint8_t pk[32], sk[64];
    // Relies on TestSign above having initialised libsodium.
    crypto_sign_keypair(pk, sk);
    std::vector<uint8_t> foreign = content;
    foreign.resize(content.size() + LAUNCH_SIGNATURE_TRAILER_BYTES);
    crypto_sign_detached(foreign.data() + content.size(), nullptr, content.data(), content.size(), sk);
    std::memcpy(foreign.data() + content.size() + 64, LAUNCH_SIGNATURE_MAGIC, 8);
    EXPECT_FALSE(LaunchVerifyBytes(foreign.data(), foreign.size()));

    CTestTempFolder folder;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // file is verified.
    std::ofstream(folder.Path() + "/signed", std::ios::binary)
        .write(reinterpret_cast<const char*>(signedBytes.data()), static_cast<std::streamsize>(signedBytes.size()));
    EXPECT_TRUE(VerifyFileSignature(folder.Wide("signed").c_str()));
    EXPECT_FALSE(VerifyFileSignature(folder.Wide("missing").c_str()));
}

TEST(LaunchExe, ArgumentsReachTheProgramAsWholeWords) {
    CTestTempFolder folder;
    const std::string out = folder.Path() + "/out";
    // Longer than any fixed command-line buffer, with blanks inside quotes.
    const std::string word = "a b " + std::string(600, 'x') + " c";
    // sh takes the script as its own first word, so $1 is the quoted word of 606 characters and $2
    // is "second".
    std::ofstream(folder.Path() + "/write.sh") << "printf '%s|%s' \"$1\" \"$2\" > " << out << "; touch " << out
                                                << ".done\n";
    const std::u16string arguments = TestWide(folder.Path() + "/write.sh \"" + word + "\" second");
    ASSERT_TRUE(LaunchApplication(u"/bin/sh", arguments.c_str()));
    EXPECT_EQ(WaitForFile(out), word + "|second");

    // Without an application the first word is the program.
    const std::string out2 = folder.Path() + "/out2";
    const std::u16string whole = TestWide("sh -c \"echo hi > " + out2 + "; touch " + out2 + ".done\"");
    ASSERT_TRUE(LaunchApplication(nullptr, whole.c_str()));
    EXPECT_EQ(WaitForFile(out2), "hi\n");
}

TEST(LaunchExe, FailureLogHidesThePassword) {
    const CTestArgSwitches switches;
    CLogCapture capture;
    // The quoted password holds a blank, so masking only up to the next blank would leave its end
    // in the log.
    EXPECT_FALSE(LaunchApplication(u"/nonexistent/program", u"-email a@b.c -password \"hunter 2\" -nosound"));
    const auto lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Error:LaunchApplication failed for /nonexistent/program with error 2 (-email a@b.c -password ******** "
              "-nosound)");
    EXPECT_EQ(lines[0].find("hunter"), std::string::npos);
}

TEST(LaunchExe, RelaunchArgumentsDropThePasswordAndAddTheSwitchOnce) {
    const CTestArgSwitches switches;
    struct Case {
        std::vector<const char*> argv;
        const char16_t* expected;
    };
    const Case cases[] = {
        {{"Vl2", "-email", "a", "-password", "secret", "-log"}, u"-email a -log -isRelaunch"},
        {{"Vl2", "-ISRELAUNCH", "-nosound"}, u"-ISRELAUNCH -nosound"},
        {{"Vl2"}, u"-isRelaunch"},
    };
    for (const Case& c : cases) {
        // The first entry, the program's name, never shows in the expected text. A switch already
        // given in capitals counts as present and keeps its spelling.
        EnvSetCommandLineArgs(static_cast<int>(c.argv.size()), c.argv.data());
        char16_t buffer[256];
        LaunchGetRelaunchArguments(true, 256, buffer);
        EXPECT_EQ(std::u16string(buffer), std::u16string(c.expected));
        // The buffer still holds the text of the call before, so an empty result shows that this
        // call writes the terminator itself.
        LaunchGetRelaunchArguments(false, 256, buffer);
        EXPECT_EQ(std::u16string(buffer), u"");
    }
}
