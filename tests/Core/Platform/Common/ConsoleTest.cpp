/*
 * Captures the two standard streams and compares what ConsoleLine and ConsoleWrite put there, byte
 * for byte.
 */
#include "Core/Platform/Common/Console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Console, ALineGoesToItsStreamWithItsBreak) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ConsoleLine(CONSOLE_OUT, "Vl2: %s %u", "ready", 3u));
    EXPECT_TRUE(ConsoleLine(CONSOLE_ERROR, "%s", "refused"));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Vl2: ready 3\n");
    EXPECT_EQ(err, "refused\n");
}

TEST(Console, ALongLineIsCutAndKeepsItsBreak) {
    const std::string word(CONSOLE_LINE_CHARS * 2, 'x');
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ConsoleLine(CONSOLE_OUT, "%s", word.c_str()));
    const std::string out = testing::internal::GetCapturedStdout();
    // The cut leaves CONSOLE_LINE_CHARS - 2 characters of text, so with its break a line has at
    // most CONSOLE_LINE_CHARS - 1.
    EXPECT_EQ(out, std::string(CONSOLE_LINE_CHARS - 2, 'x') + "\n");
}

TEST(Console, RawBytesAreWrittenAsGiven) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ConsoleWrite(CONSOLE_OUT, "a\0b", 3));
    // The length 3 is given on both sides because a zero byte would end a plain C string after
    // "a".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("a\0b", 3));
}

}  // namespace
