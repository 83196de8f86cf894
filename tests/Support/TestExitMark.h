#pragma once
// Ends only what a test started: the mark is taken when the fixture is made
// (before its SetUp starts any module), and Run calls the teardowns that were
// registered after it. Modules that an earlier test left running, the
// platform among them, stay up for the tests after this one.

#include "Core/Platform/Common/Startup.h"

class TestExitMark {
public:
    TestExitMark() : m_mark(StartupExitMark()) {}
    // Moves the mark to now: what was started so far stays up (a fixture's
    // shared platform start-up, say).
    void Take() { m_mark = StartupExitMark(); }
    void Run() const { StartupRunExitListAfter(m_mark); }

private:
    unsigned m_mark;
};
