#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Core/Basics/Str.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Event/Evt.h"
#include "Services/WorldState/WorldState.h"
#include "tests/Engine/Event/EvtTestSupport.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Collects what a section writes: "[title]" for each section start.
class CTextWriter final : public IErrorReportWriter {
public:
    void BeginSection(const char* title) override { m_text += std::string("[") + title + "]"; }
    void PrintfV(const char* format, FmtArgs args) override {
        char line[4096];
        StrPrintfV(line, sizeof line, format, args);
        m_text += line;
    }
    std::string m_text;
};

TEST(EvtCrashReport, TheSectionShowsTheContextAndTheWorldState) {
    EvtTestStartup();
    CEvtTestClock clock(1000);
    EvtContext* context = EvtContextCreate(0, 0, nullptr, 0, nullptr, nullptr, nullptr);
    EvtTestRunFrame(context);
    EvtSetMapId(42);
    EvtAppendEventsString(u"Map", u"42");
    EvtAppendEventsString(nullptr, u"Login");
    // One hour, two minutes and three seconds after the map was set.
    EvtTestRunFrame(context, 3723000);
    WorldStateClear();
    WorldStateSetFps(60);

    CTextWriter writer;
    EvtCrashReportSection(&writer);
    char16_t worldState[WORLDSTATE_TEXT_CHARS];
    StrCopy(worldState, WorldStateToXml(WORLDSTATE_ALL), WORLDSTATE_TEXT_CHARS);
    char narrow[WORLDSTATE_TEXT_CHARS * 3];
    StrConvertWideToUtf8(narrow, worldState, sizeof narrow);
    EXPECT_EQ(writer.m_text, "[Vara Context]MapId: 42\r\nFlags: 0x240\r\nElapsedTime: 01:02:03\r\n"
                             "CurrentEventsString: Map(42)~Login\r\n\r\n[World State]" +
                                 std::string(narrow) + "\r\n");
    EXPECT_NE(writer.m_text.find("Fps=\"60\""), std::string::npos);

    PropContextDestroy(EvtContextGetPropContext(context));
    PropContextSet(nullptr);
    // A thread without a context writes nothing.
    CTextWriter none;
    EvtCrashReportSection(&none);
    EXPECT_EQ(none.m_text, "");
}

// Writes the section a report carries to the standard error stream.
class CStderrWriter final : public IErrorReportWriter {
public:
    void BeginSection(const char* title) override { std::fprintf(stderr, "*--> %s <--*\n", title); }
    void PrintfV(const char* format, FmtArgs args) override {
        char line[4096];
        StrPrintfV(line, sizeof line, format, args);
        std::fputs(line, stderr);
    }
};

bool PrintSectionHandler(ErrorRecord* record) {
    CStderrWriter writer;
    if (ErrorReportCallback* callback = record->GetReportCallback())
        callback->OnReport(&writer);
    std::fflush(stderr);
    return false;
}

void FailingCreate(EvtArgs&, const void*) {
    EvtSetMapId(7);
    ErrorAssertFailed("the client failed", __FILE__, __LINE__);
}

TEST(EvtCrashReportDeathTest, AReportFromAClientFrameCarriesTheSection) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestPlatformStartup();
            EvtTestStartup();
            ErrorSetHandler(PrintSectionHandler, nullptr, 2, 0);
            EvtCreateClientContext(&FailingCreate, 0, nullptr, nullptr, nullptr);
            PlatformWaitExit();
            _exit(0);
        },
        testing::ExitedWithCode(1), "\\*--> Vara Context <--\\*\nMapId: 7");
}

}  // namespace
