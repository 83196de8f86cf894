#pragma once
// A client agent context beside a collision test scene, for the tests that
// step the agent world through a real scene.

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
    PropContext* m_prop = nullptr;
};

}  // namespace agtest
