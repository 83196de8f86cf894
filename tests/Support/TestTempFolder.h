#pragma once
// A fresh temporary folder for one test, removed with everything in it when
// the object goes. Folders are made under the test program's own temporary
// root ($TMPDIR, which the test main points there), so that what a child
// process leaves behind (a death test's re-run of the fixture ends with
// _exit) goes with the root when the program ends.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "tests/Support/TestText.h"

// Makes "<tag>-XXXXXX" under $TMPDIR (else /tmp); empty on failure.
inline std::string TestMakeTempFolder(const char* tag) {
    const char* root = getenv("TMPDIR");
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/" + tag + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

// Removes the folder and everything in it. A helper process that exits as
// the test ends (the page kit's) may still be writing into it, so a removal
// that meets a folder filling again is tried again for a while; a failure
// that outlasts that is the test's.
inline void TestRemoveTree(const std::string& path) {
    std::error_code error;
    for (int attempt = 0; attempt < 200; ++attempt) {
        error.clear();
        std::filesystem::remove_all(path, error);
        if (!error)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "cannot remove " << path << ": " << error.message();
}

class CTestTempFolder {
public:
    CTestTempFolder() : m_path(TestMakeTempFolder("vl-test")) { EXPECT_FALSE(m_path.empty()); }
    ~CTestTempFolder() {
        if (!m_path.empty())
            TestRemoveTree(m_path);
    }
    CTestTempFolder(const CTestTempFolder&) = delete;
    CTestTempFolder& operator=(const CTestTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // A path inside the folder, as the program's wide text.
    std::u16string Wide(const std::string& relative) const { return TestWide(m_path + "/" + relative); }

private:
    std::string m_path;
};
