#pragma once
// A fresh temporary folder for one test, removed with everything in it when
// the object goes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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
    std::u16string Wide(const std::string& relative) const {
        const std::string path = m_path + "/" + relative;
        return std::u16string(path.begin(), path.end());
    }

private:
    std::string m_path;
};
