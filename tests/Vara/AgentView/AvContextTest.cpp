// The agent-view context and its view registry over characters of the
// agent world.
#include <string>

#include "tests/Vara/AgentView/AvFixture.h"

using namespace AgentView;

namespace {

// Writes each notification as one line in the order of the calls, so a test that compares the
// whole list checks order and absence as well as content.
class FocusLog final : public IAvContextNotify {
public:
    void OnCharacterViewCreated(CAvCharacter* view) override { lines.push_back("created " + Id(view)); }
    // Reads the agent id from the view, so the view must still answer when this is sent.
    void OnCharacterViewDestroyed(CAvCharacter* view) override { lines.push_back("destroyed " + Id(view)); }
    void OnFocusViewChanged(IAvAgent* view) override { lines.push_back("focus " + Id(view)); }
    static std::string Id(const IAvAgent* view) { return view ? std::to_string(view->GetAgentId()) : "null"; }
    std::vector<std::string> lines;
};

class AvContextTest : public avtest::AgentViewTest {
protected:
    void SetUp() override {
        AgentViewTest::SetUp();
        // The base SetUp has to run first, as the context is used here; TearDown goes the other
        // way and takes the log out before the base class cleans up.
        context->AddNotify(&log);
    }
    void TearDown() override {
        context->RemoveNotify(&log);
        AgentViewTest::TearDown();
    }
    FocusLog log;
};

TEST_F(AvContextTest, TheControlledViewBecomesTheFocusOnlyWhenThereIsNone) {
    // Set before the character is made, because the new view is matched against the controlled
    // agent as it is created.
    world->SetControlledAgent(4);
    MakeChar(4);
    ASSERT_NE(View(4), nullptr);
    EXPECT_EQ(context->GetControlledCharacterView(), View(4));
    EXPECT_EQ(context->GetFocusView(), View(4));
    // The focus is announced before the creation, so a listener told of the new view finds the
    // focus already set.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"focus 4", "created 4"}));

    // A second controlled character takes the controlled view but not the
    // focus, which is already set.
    log.lines.clear();
    world->SetControlledAgent(6);
    MakeChar(6);
    EXPECT_EQ(context->GetControlledCharacterView(), View(6));
    EXPECT_EQ(context->GetFocusView(), View(4));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"created 6"}));
}

TEST_F(AvContextTest, DeletingTheFocusedControlledViewLeavesBothNullAndSaysSo) {
    world->SetControlledAgent(3);
    MakeChar(3);
    log.lines.clear();
    world->DestroyAgentById(3);
    EXPECT_EQ(View(3), nullptr);
    EXPECT_EQ(context->GetControlledCharacterView(), nullptr);
    EXPECT_EQ(context->GetFocusView(), nullptr);
    // The order is the reverse of creation: first the view goes, then the focus is reported as
    // null.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"destroyed 3", "focus null"}));
}

TEST_F(AvContextTest, PresentationSwitchesCreateOneViewAndRemoveItOnce) {
    MakeChar(8);
    IAvCharSource* source = AvCharSourceOf(AgentGet(8));
    ASSERT_NE(source, nullptr);
    CAvCharacter* first = View(8);
    context->OnCharacterPresentationSwitched(source, 0);
    // 0 asks for a view and 1 for its removal. Asking for one that exists keeps the same object,
    // so pointers held elsewhere stay good.
    EXPECT_EQ(View(8), first);
    TArray<IAvAgent*> views;
    context->GetAgentViews(&views);
    EXPECT_EQ(views.Count(), 1u);

    context->OnCharacterPresentationSwitched(source, 1);
    EXPECT_EQ(View(8), nullptr);
    // With no view left this does nothing, which is why the log holds a single "destroyed 8".
    context->OnCharacterPresentationSwitched(source, 1);
    context->OnCharacterPresentationSwitched(source, 0);
    EXPECT_NE(View(8), nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"created 8", "destroyed 8", "created 8"}));
}

TEST_F(AvContextTest, PlayersGetViewsOnlyInTheWorldMode) {
    AvCharFacts away;
    away.isPlayer = true;
    away.playerMode = 2;
    MakeChar(9, away);
    EXPECT_EQ(View(9), nullptr);
    // The copy keeps isPlayer, so the mode alone, 3 instead of 2, makes the difference.
    AvCharFacts here = away;
    here.playerMode = 3;
    MakeChar(10, here);
    EXPECT_NE(View(10), nullptr);
}

TEST_F(AvContextTest, DisconnectDeletesEveryViewWithoutAWord) {
    maker.loadAtOnce = false;  // deleted while loading
    MakeChar(2);
    MakeChar(5);
    log.lines.clear();
    context->Disconnect();
    TArray<IAvAgent*> views;
    context->GetAgentViews(&views);
    EXPECT_EQ(views.Count(), 0u);
    EXPECT_TRUE(log.lines.empty());
    // Both counters go back to zero; the views deleted while loading are not added to the finished
    // ones, as they are when a single agent is destroyed.
    EXPECT_EQ(context->GetCharLoadsStarted(), 0u);
    EXPECT_EQ(context->GetCharLoadsFinished(), 0u);
    // Puts back the connected state the test began with, before the teardown runs.
    context->Connect();
}

TEST_F(AvContextTest, ViewsAreFiledByAgentIdAndFoundInIdOrder) {
    MakeChar(5);
    MakeChar(2);
    CAvManager& manager = context->GetManager();
    // The count is of slots, not views: ids index the table, so the highest id 5 makes slots 0 to
    // 5 and the ids without a view answer null.
    EXPECT_EQ(manager.GetCount(), 6u);
    for (uint32_t id : {0u, 1u, 3u, 4u})
        EXPECT_EQ(manager.GetById(id), nullptr) << id;
    EXPECT_EQ(manager.GetById(99), nullptr);
    // Agent 5 was made first, but the search goes by id and finds 2; passing a view continues the
    // search after it.
    EXPECT_EQ(manager.FindNext(AV_AGENT_TYPES_ANY, nullptr), View(2));
    EXPECT_EQ(manager.FindNext(AV_AGENT_TYPE_CHAR, View(2)), View(5));
    EXPECT_EQ(manager.FindNext(AV_AGENT_TYPE_GADGET, nullptr), nullptr);
    CAvCharacter* second = View(2);
    manager.Remove(second);
    EXPECT_EQ(View(2), nullptr);
    EXPECT_EQ(manager.FindNext(AV_AGENT_TYPES_ANY, nullptr), manager.GetById(5));
    // Remove only takes the view out of the table and does not delete it, so the same pointer can
    // be filed again.
    manager.Add(second);
}

TEST_F(AvContextTest, MarkCharactersNearIsStrictAndCountsOnlyLoadingMarkedViews) {
    maker.loadAtOnce = false;
    MakeChar(1, {}, 100, 0, 0);
    MakeChar(2, {}, 99.5f, 0, 0);
    MakeChar(3, {}, 500, 0, 0);
    EXPECT_EQ(context->GetCharLoadsStarted(), 3u);
    // Three loads have started, but none of the views is marked as needed yet, and only marked
    // ones are counted here.
    EXPECT_EQ(context->GetCharLoadingCount(), 0u);
    const float origin[3] = {0, 0, 0};
    // The radius itself is outside: x = 100 is not marked, 99.5 is, and 500 is far out.
    context->MarkCharactersNear(origin, 100.0f);
    EXPECT_FALSE(View(1)->IsNeeded());
    EXPECT_TRUE(View(2)->IsNeeded());
    EXPECT_FALSE(View(3)->IsNeeded());
    EXPECT_EQ(context->GetCharLoadingCount(), 1u);

    // Loaded models end the loading; a view deleted while loading counts
    // as finished.
    for (avtest::FakeModel* model : maker.made)
        if (model->file == std::u16string(u"proxy.mdl") && View(2)->GetModelComponent().GetShownModel() == model)
            model->loaded = true;
    // The flag on the model is not enough; the frame is what notices it and moves the load to the
    // finished ones.
    Frame();
    EXPECT_EQ(context->GetCharLoadingCount(), 0u);
    EXPECT_EQ(context->GetCharLoadsFinished(), 1u);
    world->DestroyAgentById(3);
    // View 3 was never marked and never loaded, but its deletion still ends its load: 1 + 1 = 2,
    // with view 1 still loading.
    EXPECT_EQ(context->GetCharLoadsFinished(), 2u);
}

TEST_F(AvContextTest, SpringyRuleFollowsTheSwitchesAndTheGameplayView) {
    // The hook may have been called already during setup, so the test counts from here. Setting
    // the same value twice must reach it only once.
    const int calls = hooks.bobbleCalls;
    context->SetSpringyForced(true);
    EXPECT_TRUE(hooks.bobble);
    context->SetSpringyForced(true);
    EXPECT_EQ(hooks.bobbleCalls, calls + 1);
    hooks.viewId = 3;
    context->OnViewChanged(3, 16);
    // The view change switches it off although the forced switch is still on, so the view has the
    // last word.
    EXPECT_FALSE(hooks.bobble);
    context->SetSpringyForced(false);
    hooks.viewId = 16;
    EXPECT_EQ(context->GetContentFactor(5, 24), 1.0f);
}

}  // namespace
