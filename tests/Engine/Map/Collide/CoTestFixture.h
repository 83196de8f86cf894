#pragma once
// The collision tests' fixture: a temporary data home with the kit started.

#include "Engine/Map/Collide/CoKit.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestPlatformStartup.h"

namespace cotest {

// A test with the kit started.
class CollideTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();  // the environment reads its star file
        CollideSystemInit();
    }
    void TearDown() override {
        CollideSystemQuit();
        TestDataHome::TearDown();
    }
};

}  // namespace cotest
