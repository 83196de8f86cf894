/*
 * Checks how an StsError is written to and read from XML, how packed records widen, how the last
 * error is kept for a thread, and how StsErrorLog holds back repeats. The fixture starts the error
 * service and puts one global number in place of the clock, so a test moves time by adding ticks
 * to s_now instead of sleeping. Log tests collect lines with a CLogCapture and compare what Take
 * returns.
 */
#include "Services/StsInetError/StsInetError.h"

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Time.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/Support/LogCapture.h"
#include "tests/Support/TestExitMark.h"

namespace {

FileTime s_now = 0;
FileTime FakeFileTime() { return s_now; }

class StsInetErrorTest : public testing::Test {
protected:
    TestExitMark m_exits;
    void SetUp() override {
        StsInetErrorStartup();
        // Each test starts at the same instant, whatever an earlier one added to s_now.
        s_now = 130000000000000000ull;
        TimeSetOverride(nullptr, FakeFileTime);
    }
    void TearDown() override {
        TimeSetOverride(nullptr, nullptr);
        m_exits.Run();
    }
};

// As a child the record makes its own Error element; otherwise it writes bare attributes, which
// need the Reply element opened here to land in.
std::string Written(const StsError& error, bool asChild) {
    TArray<uint8_t> bytes;
    CXBuilderArray writer(&bytes);
    if (!asChild)
        writer.BeginElement("Reply");
    StsErrorWriteXml(&writer, error, asChild);
    if (!asChild)
        writer.EndElement();
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

}  // namespace

TEST_F(StsInetErrorTest, RecordsInXml) {
    EXPECT_EQ(Written(StsError(5), true), "<Error code=\"5\"/>\n");
    StsError full(7, 3, 120, "bad & <worse>");
    full.server = 2;
    EXPECT_EQ(Written(full, false),
              "<Reply code=\"7\" server=\"2\" module=\"3\" line=\"120\" text=\"bad &amp; &lt;worse>\"/>\n");

    XParser parser;
    char text[] = "<Reply><Error code='4000000000' module='3' text='lost'/></Reply>";
    const IXmlNode* reply = parser.Parse(text);
    StsError read;
    ASSERT_TRUE(StsErrorReadXmlChild(&read, reply));
    // 4000000000 lies above the signed 32-bit maximum of 2147483647, so it survives only an
    // unsigned read.
    EXPECT_EQ(read.code, 4000000000u);
    EXPECT_EQ(read.server, 0u);
    EXPECT_EQ(read.module, 3u);
    EXPECT_EQ(read.line, 0u);
    EXPECT_STREQ(read.text, "lost");
    // Reply itself has no attributes: the read succeeds and resets the record left by the previous
    // read.
    EXPECT_TRUE(StsErrorReadXml(&read, reply));
    EXPECT_EQ(read.code, 0u);
    EXPECT_EQ(read.text, nullptr);
    read = StsError(9);
    // Error has no Error child, so the read reports false, yet it still clears the 9 set before.
    EXPECT_FALSE(StsErrorReadXmlChild(&read, reply->FindChild("Error")));
    EXPECT_EQ(read.code, 0u);
    EXPECT_FALSE(StsErrorReadXmlChild(&read, nullptr));
}

TEST_F(StsInetErrorTest, PackedFormsWidenWithTheirSign) {
    const StsErrorPacked packed = {-2, 65535, 7, -1};
    const StsError error(packed);
    EXPECT_EQ(error.code, 0xFFFFFFFEu);
    EXPECT_EQ(error.server, 65535u);
    EXPECT_EQ(error.module, 7u);
    EXPECT_EQ(error.line, 0xFFFFFFFFu);
    EXPECT_EQ(error.text, nullptr);
    const StsError renamed(StsError(1, 2, 3, "a"), "b");
    EXPECT_EQ(renamed.line, 3u);
    EXPECT_STREQ(renamed.text, "b");
}

TEST_F(StsInetErrorTest, LastErrorIsPerThreadAndReplaced) {
    EXPECT_EQ(StsErrorGetLast(), nullptr);
    const StsError* first = StsErrorSetLast(StsError(1, 2, 3, "first"), nullptr);
    EXPECT_STREQ(first->text, "first");
    // The %s argument comes from the very record this call replaces, and its text still has to
    // reach the new message.
    const StsError* second = StsErrorSetLast(StsError(4), "failed %d times: %s", 3, first->text);
    EXPECT_EQ(second, first);  // the thread's one record
    EXPECT_EQ(second->code, 4u);
    EXPECT_STREQ(second->text, "failed 3 times: first");
    EXPECT_EQ(StsErrorGetLast(), second);
    EXPECT_EQ(StsErrorSetLast(StsError(5), nullptr)->text, nullptr);

    std::thread other([] {
        EXPECT_EQ(StsErrorGetLast(), nullptr);
        EXPECT_STREQ(StsErrorSetLast(StsError(9), "other")->text, "other");
    });
    other.join();
    EXPECT_EQ(StsErrorGetLast()->code, 5u);
}

TEST_F(StsInetErrorTest, RepeatsAreHeldBackForAMinute) {
    CLogCapture log;
    const StsError error(12, 1, 40, nullptr);
    StsErrorLog(LOG_ERROR, error, "Login failed {user %s}", "ann");
    StsErrorLog(LOG_ERROR, error, "Login failed {user %s}", "bob");  // same message
    StsErrorLog(LOG_ERROR, StsError(13, 1, 40, nullptr), "Login failed {x}");  // another code
    s_now += 59 * TIME_TICKS_PER_SECOND;
    // Only 59 s after the first line, so it is held back; the differing text in braces plays no
    // part in recognising a repeat.
    StsErrorLog(LOG_ERROR, error, "Login failed {}");
    s_now += 60 * TIME_TICKS_PER_SECOND;
    // Now 119 s after the written line and 60 s after the held one, so the minute is over by
    // either count.
    StsErrorLog(LOG_ERROR, error, "Login failed {again}");
    StsErrorLog(LOG_REPORT, StsError(3, 0, 0, "own text"), nullptr);
    const std::vector<std::string> expected = {
        "Error:12 (0:1:40): Login failed {user ann}",
        "Error:13 (0:1:40): Login failed {x}",
        "Error:12 (0:1:40): Login failed {again}",
        "Report:3 (0:0:0): own text",
    };
    EXPECT_EQ(CLogCapture::Take(), expected);
}

namespace {
// Runs inside the outer StsErrorLog call; if this nested call were logged, it would call the
// listener again without end.
void LogAgain(int, const char16_t*) { StsErrorLog(LOG_ERROR, StsError(99), "from a listener"); }
}  // namespace

TEST_F(StsInetErrorTest, ALogListenerCannotLogIntoItself) {
    CLogCapture log;
    LogRegisterCallback(LogAgain);
    StsErrorLog(LOG_ERROR, StsError(1), "outer");
    LogUnregisterCallback(LogAgain);
    EXPECT_EQ(CLogCapture::Take(), std::vector<std::string>{"Error:1 (0:0:0): outer"});
}
