#pragma once
// Whether the test program runs under a sanitizer. The sanitizers own the
// fault signals and the address space, so tests of the program's own fault
// handling, or of an address-space limit, cannot run there.

#include <gtest/gtest.h>

#include <string>

extern "C" [[gnu::weak]] void __sanitizer_set_report_path(const char* path);

inline bool TestUnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    // Every sanitizer runtime has this entry (gcc marks UBSan with no macro).
    return &__sanitizer_set_report_path != nullptr;
#endif
}

// For a death test whose child starts threads: ThreadSanitizer ends a child
// forked from a parent with threads (a program run whole has those of
// earlier tests) once it starts one, so there the child is the program run
// again for the one test. The style before comes back with the scope.
class CTestDeathTestStartsThreads {
public:
    CTestDeathTestStartsThreads() : m_style(GTEST_FLAG_GET(death_test_style)) {
#ifdef __SANITIZE_THREAD__
        GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
    }
    ~CTestDeathTestStartsThreads() { GTEST_FLAG_SET(death_test_style, m_style); }
    CTestDeathTestStartsThreads(const CTestDeathTestStartsThreads&) = delete;
    CTestDeathTestStartsThreads& operator=(const CTestDeathTestStartsThreads&) = delete;

private:
    std::string m_style;
};
