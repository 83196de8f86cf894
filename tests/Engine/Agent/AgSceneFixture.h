#pragma once
// A client agent context over the collision tests' fixture: the flat test
// maps on Bullet that the agent world is stepped by.

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"

namespace agtest {

class AgentOnSceneTest : public cotest::CollideTest {
protected:
    static void SetUpTestSuite() { AgentStartup(); }
    void SetUp() override {
        cotest::CollideTest::SetUp();
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
    }
    void TearDown() override {
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
        cotest::CollideTest::TearDown();
    }

private:
    PropContext* m_prop = nullptr;
};

}  // namespace agtest
