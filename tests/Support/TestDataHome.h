#pragma once
// A fresh temporary folder made the user's XDG data home for one test, where
// the error module's default handler keeps "Tolmerin.log". The data home the
// test program had before (the test main's temporary one) comes back after.
// A death test's child (the binary run again for one test) keeps the data
// home its parent made, so the parent finds the child's report there.

#include <gtest/gtest.h>

#include "tests/Support/TestTempFolder.h"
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
        if (!GTEST_FLAG_GET(internal_run_death_test).empty() && m_hadPrevious &&
            m_previous.find("/vl-data-") != std::string::npos) {
            m_root = m_previous;
            m_owned = false;
            return;
        }
        m_root = TestMakeTempFolder("vl-data");
        ASSERT_FALSE(m_root.empty());
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    }
    void TearDown() override {
        if (m_owned)
            TestRemoveTree(m_root);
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
    bool m_owned = true;
};
