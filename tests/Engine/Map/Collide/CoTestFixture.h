#pragma once
// The collision tests' fixture: a temporary data home with the kit started.

#include "Engine/Map/Collide/CoKit.h"
#include "tests/Support/TestDataHome.h"

namespace cotest {

// A test with the kit started.
class CollideTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        CollideSystemInit();
    }
    void TearDown() override {
        CollideSystemQuit();
        TestDataHome::TearDown();
    }
};

}  // namespace cotest
