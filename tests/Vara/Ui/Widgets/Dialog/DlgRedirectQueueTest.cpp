// The map queue's prompt and ready dialog over the mission context's queue,
// as the dialog manager opens them for the server's queue messages: their
// answers and texts, queued or not, the ready place's draining bar on a
// test clock, its flash and sound, and a map the content lacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Widgets/Dialog/DlgRedirectQueue.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgRedirectQueueTestFile {

constexpr uint32_t MAP = 40, UNKNOWN_MAP = 41, MAP_NAME = 600040;
// The active entry's bits: the answer is awaited (2) and the third choice
// offered (3).
constexpr uint8_t PENDING = 1u << 2, THIRD = 1u << 3;

// The test's clock: the timer thread reads it too.
inline std::atomic<uint32_t> g_now = 100000;
inline int g_flashes = 0;

class DlgRedirectQueueTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        g_now = 100000;
        g_flashes = 0;
        TimeSetOverride([] { return g_now.load(); }, nullptr);
        DlgRedirectSources sources;
        sources.mapNameText = [](uint32_t mapId) { return mapId == MAP ? MAP_NAME : 0u; };
        sources.flashWindow = [] { ++g_flashes; };
        DlgRedirectSetSources(sources);
        ScnDialogKindSetPanel(DLG_REDIRECT_QUEUE_SLOT, ScnDialogPanel{DlgRedirectQueueProc});
        ScnDialogKindSetPanel(DLG_REDIRECT_READY_SLOT, ScnDialogPanel{DlgRedirectQueueReadyProc});
        Play();
    }
    void TearDown() override {
        DlgSceneTest::TearDown();
        DlgRedirectSetSources({});
        TimeSetOverride(nullptr, nullptr);
    }
    static std::vector<uint32_t> Children(uint32_t page, uint32_t last) {
        std::vector<uint32_t> codes;
        for (uint32_t code = 0; code <= last; ++code)
            if (FrameGetChild(page, code))
                codes.push_back(code);
        return codes;
    }
    // The test clock moves with the frames.
    void Tick() override {
        g_now += 50;
        DlgSceneTest::Tick();
    }
    // A place on the map is ready for the given time, from now (the clock
    // then moves on by the settling's 500 ms).
    uint32_t Ready(uint32_t mapId, uint32_t durationMs, uint8_t bits) {
        m_mission.QueueUpdate(mapId, 0);
        m_mission.QueueActivate(mapId, durationMs, bits);
        Settle();
        return Page(DLG_REDIRECT_READY_DIALOG);
    }
};

// Not queued: join or not; queued: leave, stay or later, with the queued
// map's name. An answer clears the prompt's flag and closes the prompt
// (with no game connection nothing goes out).
TEST_F(DlgRedirectQueueTest, TheQueuePromptOffersTwoAnswersOrThreeWhileQueued) {
    struct Case {
        uint8_t bits;
        std::vector<uint32_t> children;
        uint32_t question, first;
    };
    const Case cases[] = {
        {1, {1, 2, 3}, DLG_REDIRECT_QUEUE_TEXT_PROMPT, DLG_REDIRECT_QUEUE_TEXT_JOIN},
        {3, {0, 1, 2, 3}, DLG_REDIRECT_QUEUE_TEXT_QUEUED, DLG_REDIRECT_QUEUE_TEXT_STAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.bits});
        m_mission.SetQueuedMap(MAP, c.bits);
        Settle();
        const uint32_t page = Page(DLG_REDIRECT_QUEUE_DIALOG);
        ASSERT_NE(page, 0u);
        EXPECT_EQ(Children(page, DLG_REDIRECT_QUEUE_CHILD_TEXT), c.children);
        EXPECT_TRUE(Leads(FrameGetChild(page, DLG_REDIRECT_QUEUE_CHILD_TEXT), c.question));
        EXPECT_TRUE(Leads(FrameGetChild(FrameGetChild(page, DLG_REDIRECT_QUEUE_CHILD_ANSWER_1), 0), c.first));
        Press(FrameGetChild(page, DLG_REDIRECT_QUEUE_CHILD_ANSWER_1));
        EXPECT_FALSE(MissionCliQueuedMapBit0());
        EXPECT_TRUE(Closed(DLG_REDIRECT_QUEUE_DIALOG));
    }
}

// The ready place: its announcement, two answers or three, the window's
// flash and sound 66; the bar drains with the clock and the dialog closes
// exactly at the deadline, the entry's pending bit cleared then.
TEST_F(DlgRedirectQueueTest, TheReadyBarDrainsAndTheDialogClosesAtTheDeadline) {
    const uint32_t start = g_now;
    uint32_t page = Ready(MAP, 10000, PENDING);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Children(page, DLG_REDIRECT_READY_CHILD_ANSWER_2), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_REDIRECT_READY_CHILD_TEXT), DLG_REDIRECT_READY_TEXT_TWO));
    EXPECT_EQ(g_flashes, 1);
    EXPECT_EQ(std::count(g_uiSounds.begin(), g_uiSounds.end(), DLG_REDIRECT_READY_SOUND), 1);
    const uint32_t bar = FrameGetChild(page, DLG_REDIRECT_READY_CHILD_BAR);
    EXPECT_FLOAT_EQ(CtlProgressGetRatio(bar), 0.95f);
    g_now = start + 7500;
    Step(0);
    EXPECT_FLOAT_EQ(CtlProgressGetRatio(bar), 0.25f);
    g_now = start + 9999;
    Step(0);
    EXPECT_NE(Dialog(DLG_REDIRECT_READY_DIALOG), 0u);
    EXPECT_TRUE(MissionCliQueueActiveFlag2());
    g_now = start + 10000;
    Step(0);
    EXPECT_FALSE(MissionCliQueueActiveFlag2());
    EXPECT_TRUE(Closed(DLG_REDIRECT_READY_DIALOG));

    // The third choice, answered: the pending bit goes with the answer.
    page = Ready(MAP, 10000, PENDING | THIRD);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Children(page, DLG_REDIRECT_READY_CHILD_ANSWER_2), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_REDIRECT_READY_CHILD_TEXT), DLG_REDIRECT_READY_TEXT_THREE));
    Press(FrameGetChild(page, DLG_REDIRECT_READY_CHILD_ANSWER_2));
    EXPECT_FALSE(MissionCliQueueActiveFlag2());
    EXPECT_TRUE(Closed(DLG_REDIRECT_READY_DIALOG));
}

// A place ready for a map that is not a world-versus-world map waits out the
// first minute of play, and is offered when the minute is over.
TEST_F(DlgRedirectQueueTest, AReadyPlaceInTheFirstMinuteOfPlayIsOfferedWhenItEnds) {
    AgentWorldGet()->Start(AgentContextGet(), nullptr);
    Ui::DialogManagerGet()->VaraReady();
    EXPECT_EQ(Ready(MAP, 120000, PENDING), 0u);
    AgentWorldStepBy(Ui::DIALOG_QUIET_DELAY_MS - 1000, 1000);
    Settle();
    EXPECT_EQ(Page(DLG_REDIRECT_READY_DIALOG), 0u);
    AgentWorldStepBy(1000, 1000);
    Settle();
    EXPECT_NE(Page(DLG_REDIRECT_READY_DIALOG), 0u);
    FrameDestroyIfValid(Dialog(DLG_REDIRECT_READY_DIALOG));
    Step(0);
    AgentWorldGet()->Stop();
}

// A ready place on a map the content lacks has nothing to announce: no
// dialog stays, nothing flashes.
TEST_F(DlgRedirectQueueTest, AReadyPlaceOnAnUnknownMapShowsNothing) {
    Ready(UNKNOWN_MAP, 10000, PENDING);
    EXPECT_TRUE(Closed(DLG_REDIRECT_READY_DIALOG));
    EXPECT_EQ(g_flashes, 0);
}

}  // namespace DlgRedirectQueueTestFile
