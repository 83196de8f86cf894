#pragma once
// A fresh temporary folder made the user's XDG data home for one test, where
// the error module's default handler keeps "Tolmerin.log". The data home the
// test program had before (the test main's temporary one) comes back after.

#include <gtest/gtest.h>

#include "tests/Support/TestText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TestDataHome : public testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_hadPrevious = previous != nullptr;
        m_previous = previous ? previous : "";
        char pattern[] = "/tmp/vl-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::remove_all(m_root);
        if (m_hadPrevious)
            setenv("XDG_DATA_HOME", m_previous.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    std::string ReportLogPath() const { return m_root + "/Vorlane 2/Tolmerin.log"; }
    std::string DumpPath() const { return m_root + "/Vorlane 2/Crash.dmp"; }

    std::string ReadReportLog() const {
        std::ifstream in(ReportLogPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_root;

private:
    std::string m_previous;
    bool m_hadPrevious = false;
};
