// The alert trays over the process's alert context: banners one at a time,
// the feedback line, the update lines' limits and fades, and the
// reward-progress cards in their queue.

#include <gtest/gtest.h>

#include "Core/Basics/DataCheck.h"
#include "Vara/Ui/Services/Experience/Experience.h"
#include "Vara/Ui/Widgets/Alert/AlKinds.h"
#include "tests/Vara/Ui/Widgets/Alert/AlTestSupport.h"

namespace Ui {
namespace {

using AlertTrayTest = AlertWidgetTest;

TEST_F(AlertTrayTest, BannersShowOneAfterTheOther) {
    MakeTray(AlTrayBannerProc);
    const uint32_t first = Add(AL_TYPE_SERVER_RECORD, u"The tide is in");
    const uint32_t second = Add(AL_TYPE_CHAT_BANNER, u"The fair opens");
    const uint32_t banner = Child(0);
    ASSERT_TRUE(banner);
    EXPECT_EQ(Plain(FrameGetChild(banner, 0)), u"The tide is in");
    EXPECT_TRUE(Dismissed(first));
    EXPECT_FALSE(Dismissed(second));
    // In, hold, out: four seconds, then the next.
    Steps(38);
    EXPECT_EQ(Child(0), banner);
    EXPECT_FALSE(Dismissed(second));
    Steps(10);
    ASSERT_TRUE(Child(0));
    EXPECT_EQ(Plain(FrameGetChild(Child(0), 0)), u"The fair opens");
    EXPECT_TRUE(Dismissed(second));
}

// A banner the tray has no text for (type 2 belongs to the announcement
// definitions) is dismissed with a log line and does not hold up the rest;
// a level alert shows the level title.
TEST_F(AlertTrayTest, ABannerWithoutTextIsDismissedAndTheNextShown) {
    const unsigned failures = DataCheckGetFailures();
    const uint32_t textless = Add(AL_TYPE_SERVER_TEXTS, u"");
    const uint32_t level = Add(AL_TYPE_CONTENTS_LEVEL, u"", 2);
    MakeTray(AlTrayBannerProc);
    EXPECT_TRUE(Dismissed(textless));
    EXPECT_TRUE(Dismissed(level));
    EXPECT_EQ(Plain(FrameGetChild(Child(0), 0)), u"Level up!");
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
}

TEST_F(AlertTrayTest, OnlyTheFirstOfThreePendingFeedbackLinesShows) {
    const uint32_t ids[] = {Add(AL_TYPE_FEEDBACK, u"one"), Add(AL_TYPE_FEEDBACK, u"two"), Add(AL_TYPE_FEEDBACK, u"three")};
    MakeTray(AlTrayFeedbackProc);
    EXPECT_EQ(Plain(Child(0)), u"one");
    for (uint32_t id : ids)
        EXPECT_TRUE(Dismissed(id)) << id;
    EXPECT_EQ(CtlTextGetFont(Child(0)), 12);
}

TEST_F(AlertTrayTest, ANewFeedbackLineReplacesAFadingOne) {
    MakeTray(AlTrayFeedbackProc);
    Add(AL_TYPE_FEEDBACK, u"old");
    const uint32_t old = Child(0);
    Steps(10);
    EXPECT_LT(FrameGetOpacity(old), 0.9f);
    Add(AL_TYPE_FEEDBACK, u"new");
    EXPECT_FALSE(FrameIsValid(old));
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(0)), 1.0f);
    EXPECT_EQ(Plain(Child(0)), u"new");
    // 3.5 s of fade, then the line is gone.
    Steps(36);
    EXPECT_FALSE(Child(0));
}

TEST_F(AlertTrayTest, ElevenUpdatesGiveTenLinesOfWhichThreeStay) {
    MakeTray(AlTrayUpdateProc);
    uint32_t ids[11];
    for (uint32_t& id : ids)
        id = Add(AL_TYPE_SECTOR, u"Quay");
    auto* tray = Tray<AlTrayUpdate>();
    EXPECT_EQ(tray->Lines().Count(), 10u);
    for (uint32_t id : ids)
        EXPECT_TRUE(Dismissed(id)) << id;
    EXPECT_EQ(tray->Lines()[0].alertId, ids[9]);  // newest first
    Steps(1);
    unsigned fading = 0;
    for (const AlTrayUpdateLine& line : tray->Lines())
        fading += line.fading;
    EXPECT_EQ(fading, 7u);
    // The fade ends in a second; the three newest stay, 25 apart.
    Steps(12);
    ASSERT_EQ(tray->Lines().Count(), 3u);
    Steps(20);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_NEAR(tray->Lines()[i].offset, 25.0f * static_cast<float>(i), 0.5f) << i;
    const float top = FrameGetRect(FrameGetChild(m_tray, tray->Lines()[0].childCode)).y1;
    EXPECT_GT(top, FrameGetRect(FrameGetChild(m_tray, tray->Lines()[1].childCode)).y1);
}

TEST_F(AlertTrayTest, ALoneUpdateLineFadesAfterFiveSeconds) {
    MakeTray(AlTrayUpdateProc);
    Add(AL_TYPE_SECTOR, u"Quay");
    auto* tray = Tray<AlTrayUpdate>();
    const uint32_t start = tray->Lines()[0].startMs;
    tray->Step(0.1f, start + 5000);
    EXPECT_FALSE(tray->Lines()[0].fading);
    tray->Step(0.1f, start + 5001);
    EXPECT_TRUE(tray->Lines()[0].fading);
}

// The frame's spring factors are shared only by lines of one smoothing: a
// line with its own smoothing moves as it would alone.
TEST_F(AlertTrayTest, UpdateLinesOfAnotherSmoothingGetTheirOwnSpring) {
    MakeTray(AlTrayUpdateProc);
    Add(AL_TYPE_SECTOR, u"Quay");
    Add(AL_TYPE_SECTOR, u"Dock");
    Add(AL_TYPE_SECTOR, u"Pier");
    auto* tray = Tray<AlTrayUpdate>();
    auto& lines = const_cast<TArray<AlTrayUpdateLine>&>(tray->Lines());
    lines[1].smoothing = 1.0f;
    AlTrayUpdateLine alone[3] = {lines[0], lines[1], lines[2]};
    AlTrayUpdateLine shared = lines[1];
    shared.smoothing = AL_UPDATE_SMOOTHING;
    shared.target = 25.0f;
    AlUpdateLineStep(&shared, 0.05f);
    for (unsigned i = 0; i < 3; ++i) {
        alone[i].target = 25.0f * static_cast<float>(i);
        AlUpdateLineStep(&alone[i], 0.05f);
    }
    tray->Step(0.05f, lines[0].startMs);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].offset, alone[i].offset) << i;
        EXPECT_EQ(lines[i].velocity, alone[i].velocity) << i;
    }
    EXPECT_NE(lines[1].velocity, shared.velocity);
}

// Type 28 is filed into the update group without a line: dismissed unshown,
// logged once.
TEST_F(AlertTrayTest, TheTextlessUpdateTypeIsDismissedUnshown) {
    MakeTray(AlTrayUpdateProc);
    const uint32_t id = Add(AL_TYPE_UPDATE_TEXTLESS, u"");
    Add(AL_TYPE_UPDATE_TEXTLESS, u"");
    EXPECT_TRUE(Dismissed(id));
    EXPECT_EQ(Tray<AlTrayUpdate>()->Lines().Count(), 0u);
}

TEST_F(AlertTrayTest, APressedCardGoesAtOnce) {
    MakeTray(AlRewardProgressTrayProc);
    const uint32_t id = Add(AL_TYPE_MAGIC_FIND, u"", 150);
    Steps(2);
    FrameQueue* queue = Tray<AlRewardProgressTray>()->Queue();
    const uint32_t card = queue->GetFrame(id);
    ASSERT_TRUE(card);
    auto* controller = static_cast<AlAlertRewardBase*>(FrameGetInstance(card));
    EXPECT_TRUE(controller->Shown());
    static_cast<IAlCardNotify*>(controller->m_notifyTarget)->OnCardClicked(id);
    EXPECT_TRUE(Dismissed(id));
    EXPECT_FALSE(queue->GetFrame(id));
    EXPECT_EQ(m_listener.dismissed.size(), 1u);
}

// An event whose long name wraps, over its coin meter: the card grows to
// hold them, and the meter stands inside the card (y points up); a short
// card keeps its own height.
TEST_F(AlertTrayTest, AnEventsCoinMeterStaysInsideItsCard) {
    m_strings.Set(0, 49515, u"Event succeeded");
    m_strings.Set(0, 49780, u"%num1%");
    MakeTray(AlRewardProgressTrayProc, Coord2f{AL_CARD_WIDTH, 400});
    Alert::CAlert event(AL_TYPE_EVENT);
    event.SetText(u"Drive the smugglers off the old quay and out of the harbour before the tide turns")
        .SetValues(3, 1, 0)
        .SetAmount(250);
    ASSERT_TRUE(Alerts().AddAlert(event));
    const uint32_t task = Add(AL_TYPE_TASK, u"Clear the quay");
    Steps(20);
    FrameQueue* queue = Tray<AlRewardProgressTray>()->Queue();
    const uint32_t card = queue->GetFrame(event.GetId());
    ASSERT_TRUE(card);
    const uint32_t kind = FrameGetChild(card, AL_CARD_CHILD_KIND);
    const uint32_t meter = FrameGetChild(kind, AL_KIND_CHILD_COINS);
    ASSERT_TRUE(meter);
    const Rect2f c = FrameGetRect(card), m = FrameGetRect(meter);
    EXPECT_GT(c.y1 - c.y0, AL_CARD_HEIGHT);
    EXPECT_GE(m.y0, c.y0);
    EXPECT_LE(m.y1, c.y1);
    const Rect2f t = FrameGetRect(queue->GetFrame(task));
    EXPECT_FLOAT_EQ(t.y1 - t.y0, AL_CARD_HEIGHT);
}

// A card the queue lets go after its time dismisses its alert.
TEST_F(AlertTrayTest, AnExpiredCardDismissesItsAlert) {
    MakeTray(AlRewardProgressTrayProc);
    const uint32_t id = Add(AL_TYPE_MAGIC_FIND, u"", 150);
    Steps(50);
    EXPECT_FALSE(Dismissed(id));
    Steps(10);
    EXPECT_TRUE(Dismissed(id));
    EXPECT_FALSE(Tray<AlRewardProgressTray>()->Queue()->GetFrame(id));
}

// The reward tray sends the gains its cards release flying into the
// experience bar: it is the experience context's sparkly owner while it
// lives, unless another owner came first.
TEST_F(AlertTrayTest, TheRewardTrayIsTheSparklyOwnerWhileItLives) {
    CExperienceContext* experience = ExperienceContextGet();
    ASSERT_EQ(experience->GetSparklyOwner(), nullptr);
    MakeTray(AlRewardProgressTrayProc);
    void* tray = static_cast<void*>(Tray<AlRewardProgressTray>());
    EXPECT_EQ(experience->GetSparklyOwner(), tray);
    const uint32_t second = FrameCreate(m_parent, 0, 21, AlRewardProgressTrayProc, nullptr);
    EXPECT_EQ(experience->GetSparklyOwner(), tray) << "the first keeps it";
    FrameDestroy(second);
    EXPECT_EQ(experience->GetSparklyOwner(), tray);
    FrameDestroy(m_tray);
    m_tray = 0;
    EXPECT_EQ(experience->GetSparklyOwner(), nullptr);
}

}  // namespace
}  // namespace Ui
