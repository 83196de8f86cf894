#pragma once
// A test that runs with a property context of its own made current on the
// test's thread, after the given module start-ups ran once in the program.

#include "Core/Common/Prop.h"
#include "tests/Support/TestDataHome.h"

template <void (*... STARTUPS)()>
class TTestPropContext : public TestDataHome {
protected:
    static void SetUpTestSuite() {
        static const bool s_started = (StartAll(), true);
        (void)s_started;
    }
    void SetUp() override {
        TestDataHome::SetUp();
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
    }
    void TearDown() override {
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        TestDataHome::TearDown();
    }

    PropContext* m_context = nullptr;

private:
    static void StartAll() { (STARTUPS(), ...); }
};
