#pragma once
// A fresh temporary folder for one test, removed with everything in it when
// the object goes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/Support/TestText.h"

class CTestTempFolder {
public:
    CTestTempFolder() {
        char pattern[] = "/tmp/vl-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        m_path = made ? made : "";
    }
    ~CTestTempFolder() {
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    CTestTempFolder(const CTestTempFolder&) = delete;
    CTestTempFolder& operator=(const CTestTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // A path inside the folder, as the program's wide text.
    std::u16string Wide(const std::string& relative) const { return TestWide(m_path + "/" + relative); }

private:
    std::string m_path;
};
