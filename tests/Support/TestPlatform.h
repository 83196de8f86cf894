#pragma once
// The platform layer in tests: a fixture that starts it, bounded waits,
// small helpers, and a way to run a scenario that shuts the platform down in
// a child process, since a process starts its platform only once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestText.h"

// Bytes of a fixed pseudo-random sequence.
inline std::vector<uint8_t> TestRandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

// A test with a temporary data home and the platform started. Its death
// tests run the binary again rather than fork it: the platform's threads do
// not survive a fork. Such a child keeps the data home its parent made, so
// the parent finds the child's report there.
class TestPlatformFixture : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        TestPlatformStartup();
    }
};

// Polls until the condition holds; the limit is only a safety net against a
// hang, never what a test measures.
template <class F>
bool TestWaitUntil(F condition, int limitMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Inside a child scenario: a failed check prints where and ends the child
// with a code the parent's EXPECT_EXIT reports.
#define CHILD_CHECK(cond)                                                              \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::fflush(stderr);                                                       \
            _exit(2);                                                                  \
        }                                                                              \
    } while (0)

// Runs the scenario and ends the child process with exit code 0.
template <class F>
[[noreturn]] void TestRunChild(F& scenario) {
    TestPlatformStartup();
    scenario();
    std::fflush(stdout);
    _exit(0);
}

// Runs the block in a fresh child process (the test binary run again for this
// one test) and expects it to end with exit code 0.
#define EXPECT_CHILD_SUCCEEDS(...)                                              \
    do {                                                                        \
        auto childScenario_ = [&]() { __VA_ARGS__; };                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                         \
        EXPECT_EXIT(TestRunChild(childScenario_), testing::ExitedWithCode(0), ""); \
    } while (0)
