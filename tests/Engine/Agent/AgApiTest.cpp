/*
 * Checks how AgentBehavior records are numbered and who holds their bytes. Each test first calls
 * Use to create a property context and make it current, because the agent context and its sequence
 * counter are reached through it. TearDown makes no context current before destroying the old one.
 */
#include "Engine/Agent/AgApi.h"

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"

#include <gtest/gtest.h>

namespace {

class AgApi : public testing::Test {
protected:
    static void SetUpTestSuite() { AgentStartup(); }
    void TearDown() override {
        if (m_context) {
            PropContextSet(nullptr);
            PropContextDestroy(m_context);
        }
    }
    void Use(unsigned flags) {
        m_context = PropContextCreate(flags);
        PropContextSet(m_context);
    }
    PropContext* m_context = nullptr;
};

MemStats* AgentStats() { return MemCategoryRegistryGet()->GetStats(AgentMemCategory()); }

TEST_F(AgApi, ClientRecordsCarryTheClientBit) {
    Use(PROP_CONTEXT_CLIENT);
    ASSERT_EQ(AgentContextGet()->type, uint32_t(CONTEXT_TYPE_CLIENT));
    EXPECT_EQ(AgentContextGet()->factoryTable.Chunk(), 64u);
    EXPECT_GE(AgentContextGet()->factoryTable.Alloc(), 20u);
    AgentBehavior first;
    AgentBehavior second;
    EXPECT_EQ(first.sequence, 0x80000001u);
    EXPECT_EQ(second.sequence, 0x80000002u);
}

TEST_F(AgApi, OtherContextsCountWithoutTheBitUntilTheyWrap) {
    Use(0);
    AgentContext* context = AgentContextGet();
    ASSERT_EQ(context->type, uint32_t(CONTEXT_TYPE_UNSET));
    AgentBehavior first;
    EXPECT_EQ(first.sequence, 1u);
    // Puts the counter just below its end: the next number is 0x80000000, and the one after starts
    // again at 1, so 0 is not handed out.
    context->sequence = 0x7FFFFFFFu;
    AgentBehavior last;
    EXPECT_EQ(last.sequence, 0x80000000u);
    AgentBehavior wrapped;
    EXPECT_EQ(wrapped.sequence, 1u);
}

TEST_F(AgApi, CopiesOwnTheirBlocks) {
    Use(PROP_CONTEXT_CLIENT);
    // Block counts are compared with this baseline. Eight bytes need no block of their own; nine
    // take one, and a copy takes a second, so the two can be released independently when the scope
    // ends.
    const uint32_t blocks = AgentStats()->Blocks();
    {
        AgentBehavior small;
        small.SetSize(8)[0] = 42;
        AgentBehavior smallCopy(small);
        EXPECT_EQ(AgentStats()->Blocks(), blocks);
        EXPECT_EQ(smallCopy.Data()[0], 42);

        AgentBehavior large;
        uint8_t* bytes = large.SetSize(9);
        bytes[8] = 7;
        EXPECT_EQ(AgentStats()->Blocks(), blocks + 1);
        AgentBehavior largeCopy(large);
        EXPECT_EQ(AgentStats()->Blocks(), blocks + 2);
        EXPECT_NE(largeCopy.Data(), large.Data());
        EXPECT_EQ(largeCopy.Data()[8], 7);
        EXPECT_EQ(largeCopy.sequence, large.sequence);
    }
    EXPECT_EQ(AgentStats()->Blocks(), blocks);
}

}  // namespace
