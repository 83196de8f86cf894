#pragma once
// Checks a failed assertion for real: the statement runs in a child process,
// which the error module's default handler ends with exit code 1 after writing
// its report to "Tolmerin.log" under the fixture's temporary data home; the
// parent then finds the assertion's text in that report. Use inside a test of
// a fixture derived from TestDataHome.

#include <filesystem>
#include <string>

#include "tests/Support/TestDataHome.h"

#define EXPECT_ASSERTION(statement, text)                                              \
    do {                                                                               \
        std::filesystem::remove(ReportLogPath());                                      \
        EXPECT_EXIT(statement, testing::ExitedWithCode(1), "");                        \
        const std::string report_ = ReadReportLog();                                   \
        EXPECT_NE(report_.find(text), std::string::npos) << "report: " << report_;     \
    } while (0)
