#include "Services/Asset/AssetRecentReport.h"

#include "Core/Platform/Common/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string s_other;
void OtherReport(int, const char16_t* text) { s_other = text; }

std::u16string Line(unsigned i) { return RecentReportGetLine(i); }

}  // namespace

TEST(AssetRecentReport, KeepsTheLastTenReportLines) {
    RecentReportInstall();
    const unsigned start = RecentReportGetNext();
    for (int i = 1; i <= 11; ++i)
        LogPrintf(LOG_REPORT, u"report %d", i);
    // The eleventh line took the first one's slot.
    EXPECT_EQ(Line(start), u"report 11");
    EXPECT_EQ(Line((start + 1) % 10), u"report 2");
    EXPECT_EQ(Line((start + 9) % 10), u"report 10");
    EXPECT_EQ(RecentReportGetNext(), (start + 1) % 10);
    // Lines of other severities do not reach the ring.
    LogPrintf(LOG_ERROR, u"an error");
    EXPECT_EQ(RecentReportGetNext(), (start + 1) % 10);
    RecentReportRemove();
}

TEST(AssetRecentReport, CutsLongLines) {
    RecentReportInstall();
    const unsigned slot = RecentReportGetNext();
    const std::u16string longLine(5000, u'x');
    // Straight to the writer: the log itself cuts lines at 1023 characters.
    RecentReportWrite(LOG_REPORT, longLine.c_str());
    EXPECT_EQ(Line(slot), std::u16string(4095, u'x'));
    RecentReportRemove();
}

TEST(AssetRecentReport, RemoveLeavesAnotherCallbackInPlace) {
    LogSetReportCallback(OtherReport);
    RecentReportRemove();
    LogPrintf(LOG_REPORT, u"still other");
    EXPECT_EQ(s_other, u"still other");
    LogResetReportCallback(OtherReport);
}
