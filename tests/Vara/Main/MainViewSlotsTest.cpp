// The program's contexts in the view's frames and lifecycle, on the real
// character, input-binding and sector contexts: the view's own frame
// advance and its game leave reach them once the program's slots are in,
// and not before or after.

#include <gtest/gtest.h>

#include "Engine/Text/TextApi.h"
#include "Vara/Main/MainViewSlots.h"
#include "Vara/World/Alert/AlertContext.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

class CMoveCounter final : public CharClient::ICharacterNotify {
public:
    void OnCharacterMoved(CharClient::CCharacter*) override { ++moves; }
    unsigned moves = 0;
};

class MainViewSlotsTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        // The sector context, in the test's property context with the
        // character context.
        static const bool registered = (SctCliContextStartup(), true);
        (void)registered;
        CharCliLocalTest::SetUp();
        View::ViewClearSlots();
        m_view = View::ViewContextCreate(View::ViewServices{});
    }
    void TearDown() override {
        MainViewSlotsRemove();
        View::ViewContextDestroy();
        View::ViewClearSlots();
        CharCliLocalTest::TearDown();
    }
    // One frame of the view with time in it.
    void Frame() { m_view->Advance(16); }
    static void MoveTo(uint32_t agentId, float x, float y) {
        chartest::SetPosition(chartest::Find(agentId), x, y);
        chartest::Advance(AGENT_TICK_MS);
    }

    View::CContext* m_view = nullptr;
};

}  // namespace

TEST_F(MainViewSlotsTest, TheViewsFramesTellTheControlledCharactersMovesWhileTheSlotsAreIn) {
    CharClient::CCharacter* hero = JoinLocalPlayer(5, 40);
    ASSERT_TRUE(hero);
    CharClient::CCharacter* other = Monster(41);
    ASSERT_TRUE(other);
    CMoveCounter heroMoves, otherMoves;
    hero->AddNotify(&heroMoves);
    other->AddNotify(&otherMoves);

    // Before the program's slots the view's frames leave the characters be.
    Frame();
    MoveTo(40, 10, 0);
    Frame();
    EXPECT_EQ(heroMoves.moves, 0u);

    MainViewSlotsInstall();
    // The first frame takes where the character stands; standing still
    // tells nothing more, a move is told in the next frame, once.
    Frame();
    EXPECT_EQ(heroMoves.moves, 1u);
    Frame();
    EXPECT_EQ(heroMoves.moves, 1u);
    MoveTo(40, 20, 5);
    Frame();
    Frame();
    EXPECT_EQ(heroMoves.moves, 2u);
    // Only the controlled character is followed.
    MoveTo(41, 3, 3);
    Frame();
    EXPECT_EQ(otherMoves.moves, 0u);

    // Removed with the play: moves go untold again.
    MainViewSlotsRemove();
    MoveTo(40, 30, 5);
    Frame();
    EXPECT_EQ(heroMoves.moves, 2u);
    hero->RemoveNotify(&heroMoves);
    other->RemoveNotify(&otherMoves);
}

// An input that changed in one frame has not changed in the next: once
// the frame is over, an action that gets its bind back by a group's pop
// waits for the input to change again rather than firing off a press of
// frames ago.
TEST_F(MainViewSlotsTest, TheInputsThatChangedAreForgottenAtTheFramesEnd) {
    using namespace InputBinding;
    constexpr uint32_t KEY_B = 66;
    constexpr BindDef NONE = {INPUT_BIND_NONE, 0, 0};
    constexpr BindDef B = {INPUT_BIND_KEY, KEY_B, 0};
    // id, group, flags, category, primary, secondary: group 2 takes B from
    // action 4 while it is pushed.
    static constexpr ActionDef DEFS[] = {{4, 0, 0, 0, NONE, B}, {6, 2, 0, 0, B, NONE}};
    CContext* bindings = InputBindingContext();
    bindings->ReloadActions(DEFS, std::size(DEFS));
    MainViewSlotsInstall();
    for (const bool frame : {false, true}) {
        bindings->PushGroup(2);
        bindings->OnKeyDown(KEY_B, false);
        EXPECT_TRUE(bindings->IsActionActive(6));
        if (frame)
            Frame();
        bindings->PopGroup(2);
        // Without a frame between, B's press is this frame's and reaches 4.
        EXPECT_EQ(bindings->IsActionActive(4), !frame) << frame;
        bindings->OnKeyUp(KEY_B);
        Frame();
    }
    bindings->ReloadActions();
}

// What the game server revealed goes with the game it was revealed in.
TEST_F(MainViewSlotsTest, LeavingTheGameForgetsTheRevealedSectors) {
    SectorClient::CContext* sectors = SectorClientContext();
    ASSERT_TRUE(sectors);
    const uint32_t revealed[] = {0x5};
    const View::ViewError none = {0, 0, 0, 0};
    for (const bool slots : {false, true}) {
        if (slots)
            MainViewSlotsInstall();
        m_view->OnVaraJoin(none, 0, 0);
        sectors->ReplaceRevealBits(revealed, 1);
        EXPECT_TRUE(sectors->IsRevealed(2));
        m_view->OnVaraLeave(none, 0, u"");
        EXPECT_EQ(sectors->IsRevealed(2), !slots) << slots;
    }
}

// The alert context lives with the view's lifecycle: started with the
// view, following its sources from the world's entry to the game's
// cleanup, forgotten at log-out and shut down with the view.
TEST_F(MainViewSlotsTest, TheAlertsFollowTheirSourcesFromTheWorldsEntryToTheGamesCleanup) {
    MainViewSlotsInstall();
    const View::ViewContextSlot& slot = View::ViewGetContextSlot(View::CTX_ALERT);
    ASSERT_NE(slot.fn, nullptr);
    Alert::CContext* alerts = Alert::AlertContextGet();
    slot.fn(slot.self, View::LIFE_START);
    ASSERT_TRUE(alerts->IsInitialized());
    EXPECT_FALSE(alerts->IsActive());
    slot.fn(slot.self, View::LIFE_ENTER_GAME);
    EXPECT_TRUE(alerts->IsActive());
    ASSERT_TRUE(alerts->AddAlert(Alert::CAlert(9).SetText(u"Harbor")));
    EXPECT_EQ(alerts->GetAlertCount(5), 1u);
    slot.fn(slot.self, View::LIFE_GAME_CLEANUP);
    EXPECT_FALSE(alerts->IsActive());
    EXPECT_EQ(alerts->GetAlertCount(5), 1u);
    slot.fn(slot.self, View::LIFE_LOGGED_OUT);
    EXPECT_EQ(alerts->GetAlertCount(5), 0u);
    slot.fn(slot.self, View::LIFE_STOP);
    EXPECT_FALSE(alerts->IsInitialized());
}

// The texts encoded in a frame are scratch of that frame: the view's frame
// hands them back to the pool (sixteen kept), so the next frame's encodings
// reuse them instead of taking new ones for good.
TEST_F(MainViewSlotsTest, TheFramesScratchTextsGoBackToThePool) {
    unsigned used = 0, free = 0;
    auto encodeTwenty = [] {
        for (uint32_t i = 0; i < 20; ++i)
            TextEncodeStr(100 + i);
    };
    encodeTwenty();
    Frame();
    TextScratchGetCounts(&used, &free);
    EXPECT_GE(used, 20u);

    MainViewSlotsInstall();
    Frame();
    TextScratchGetCounts(&used, &free);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(free, 16u);
    encodeTwenty();
    Frame();
    TextScratchGetCounts(&used, &free);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(free, 16u);
}
