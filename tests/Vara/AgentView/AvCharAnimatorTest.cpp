// The character view's animator: the state machine, the slots and the
// motion over the view, with an animation pack the test writes.
#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgCharCommand.h"
#include "Engine/Agent/AgWorld.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/AgentView/AvCharAnimator.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "tests/Vara/AgentView/AvFixture.h"

using namespace AgentView;

namespace {

// Locomotion loops (action flag 0x20); the start of a run plays once (0x10).
AnimPackDesc Pack() {
    AnimPackDesc pack;
    AnimPackMachine& m = pack.AddMachine();
    m.AddState(u"Ground Idle").actions.Play("idle", 0.2f, 0.2f, 0x20);
    m.states.back().AddTransition(u"Ground Run Forward").actions.Play("startrun", 0.1f, 0.1f, 0x10);
    m.AddState(u"Ground Walk Forward").actions.Play("walk", 0.2f, 0.2f, 0x20);
    m.AddState(u"Ground Run Forward").actions.Play("run", 0.2f, 0.2f, 0x20);
    m.AddState(u"Water Idle").actions.Play("float", 0.2f, 0.2f, 0x20);
    return pack;
}

class AvCharAnimatorTest : public avtest::AgentViewTest {
protected:
    void SetUp() override {
        avtest::AgentViewTest::SetUp();
        ASSERT_TRUE(AnimPackLoad(Pack(), &manager));
        AvUseCharAnimator(&manager);
    }
    void TearDown() override {
        avtest::AgentViewTest::TearDown();
        AvSetCharAnimatorMaker(nullptr);
    }
    std::u16string State(uint32_t id) {
        const char16_t* name = View(id)->GetAnimator()->GetStateName();
        return name ? name : u"(none)";
    }
    std::string Token(uint32_t id) {
        uint64_t tokens[2] = {};
        if (View(id)->GetAnimator()->GetAnimationTokens(tokens, 2) == 0)
            return "-";
        char text[16];
        Token64::ToString(text, sizeof text, Token64(tokens[0]));
        return text;
    }
    // Frames of the agent world and the views, as the client runs them.
    void Frames(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            ++tick;
            world->Advance(AGENT_TICK_MS, tick);
            world->PostAdvance(AGENT_TICK_MS, tick);
            Frame();
        }
    }
    uint32_t tick = 0;
    CAnimManager manager;
};

// The state the machine chooses reaches the view by name, and its play
// action reaches the model: idle standing, walking once the agent moves,
// and idle again once it stops.
TEST_F(AvCharAnimatorTest, TheMachinesStateAndAnimationReachTheView) {
    CAgentChar* agent = MakeChar(2);
    // The server's entry: in the world where the character stands, so
    // that it walks as its controller moves it.
    const AgentCharPoint unchanged;
    const float facing[3] = {1, 0, 0};
    world->ScheduleCommand(2, world->GetTick(),
                           MemNew<CAgentCommandEnterWorld>(AgentMemCategory(), world, agent, 0u, 0u, unchanged,
                                                           facing, 0u));
    CAvCharacter* view = View(2);
    ASSERT_NE(view, nullptr);
    auto* model = static_cast<avtest::FakeModel*>(view->GetModelComponent().GetShownModel());
    Frames(2);
    EXPECT_EQ(State(2), u"Ground Idle");
    EXPECT_EQ(Token(2), "idle");
    ASSERT_FALSE(model->played.empty());
    EXPECT_EQ(model->played.back(), Token64("idle").Bits());

    struct Step {
        float speed;
        const char16_t* state;
        const char* token;
    } steps[] = {{80.0f, u"Ground Walk Forward", "walk"},
                 {0.0f, u"Ground Idle", "idle"}};
    for (const Step& step : steps) {
        Controller(2)->velocity[0] = step.speed;
        for (unsigned i = 0; i < 40; ++i) {
            Controller(2)->Step(0.04f);
            Frames(1);
        }
        EXPECT_EQ(State(2), step.state) << step.speed;
        EXPECT_EQ(Token(2), step.token) << step.speed;
    }
}

// A model without a machine of its own takes the pack's first; without a
// pack nothing plays and the view names no state, yet the motion still
// carries the model.
TEST_F(AvCharAnimatorTest, WithoutAMachineNothingPlaysAndTheMotionStillRuns) {
    AvCharFacts facts;
    facts.speciesModelFile = u"wolf.mdl";
    MakeChar(2, facts);
    Frames(2);
    EXPECT_EQ(State(2), u"Ground Idle") << "machine 0 drives models the pack does not list";

    manager.Unload();
    MakeChar(3, {}, 10, 0, 0);
    Controller(3)->position[0] = 600.0f;
    Frames(60);
    EXPECT_EQ(State(3), u"(none)");
    EXPECT_EQ(Token(3), "-");
    SectionPoint at;
    View(3)->GetPosition(&at);
    EXPECT_NEAR(at.x, 600.0f, 1e-3f);
}

}  // namespace
