/*
 * Runs the keyboard display frame by frame against a fake game and a fake display manager, and
 * checks the decoded texts, the page shown and the frames sent. A test sets fields of the fake
 * world, creates the context, then runs frames, in which text decoding advances before the context
 * does. The manager's state is static, so it is reset before each device test, and the context
 * must go before the manager's binder is withdrawn. The last two tests need none of this: they
 * call the list, text and bitmap controls directly.
 */
#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

#include "tests/Vara/World/Device/DvTestSupport.h"

using namespace DvTest;

namespace {

class DvDeviceTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        SetDeviceStrings(&m_strings);
        TextSetLanguage(0);
        FakeManager::Reset();
        // Must be in place before Create, because the binding is tried while the context is being
        // created and a failed try is not repeated.
        LcdSetManagerBinder(&FakeManager::Bind);
    }
    void TearDown() override {
        // Some tests destroy the context themselves, so it may already be gone.
        if (DvContextGet())
            DvContextDestroy();
        LcdSetManagerBinder(nullptr);
        TextTest::TearDown();
    }
    // Kept out of SetUp so that a test can first change the fake world or take the manager away.
    DvContext* Create() {
        DvContextCreate(&m_world);
        return DvContextGet();
    }
    // The lock counts are cleared at the start of each pass, so after Frame(3) they describe the
    // last frame alone.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            m_world.locksThisFrame.clear();
            TextAdvance(16);
            DvContextAdvance(16);
            TextFrameEnd();
        }
    }
    LgDevice* Device() { return DvContextGet()->Device(); }
    int Shown(int kind) { return LgDeviceShownPage(Device(), kind); }
    // Runs a frame after the press and another after the release. The device sees just the state
    // at an update, so without the frame between them the press would go unseen, and without the
    // release a second press of the same button would be no change.
    void Press(int kind, uint32_t buttons) {
        FakeManager::Press(kind, buttons);
        Frame();
        FakeManager::Press(kind, 0);
        Frame();
    }
    // A line of chat: its coded text is the literal.
    void Chat(DvContext* context, uint32_t channelKind, uint32_t key, const char16_t* text) {
        // String 49787 is "%str1%" in the test strings, so decoding gives back the text passed in.
        context->OnChatLine(channelKind, key, 0,
                            TextEncodeStrWithParams(49787, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                               TextLiteral(text))}));
    }

    FakeWorld m_world;
};

TEST_F(DvDeviceTest, WithoutADisplayManagerTheDeviceStaysIdle) {
    FakeManager::installed = false;
    // The attempt counter is not reset between tests, so the checks compare against its value
    // here.
    const unsigned attempts = LcdBindAttempts();
    DvContext* context = Create();
    EXPECT_EQ(LcdBindAttempts(), attempts + 1);
    EXPECT_FALSE(Device()->HasApp());
    m_world.character = true;
    Frame(5);
    EXPECT_TRUE(context->HasCharacter());
    EXPECT_EQ(m_world.locks, 0) << "no page asks for an image";
    EXPECT_EQ(LcdBindAttempts(), attempts + 1) << "binding is not tried again";
    EXPECT_FALSE(LcdIsBound());
}

TEST_F(DvDeviceTest, TextsMadeBeforeTheStringsAreThereWaitForThem) {
    TextSetSource(nullptr);  // the view starts before the strings load
    DvContext* context = Create();
    m_world.character = true;
    m_world.wvw = true;
    // Advances the context alone, with no source set, so the texts it wants now cannot be decoded
    // yet.
    DvContextAdvance(16);
    Chat(context, 5, 1, u"too early");
    EXPECT_EQ(context->Slot(1), u"");
    TextSetSource(&m_strings.Source());
    Frame(3);
    EXPECT_EQ(context->Slot(1), u"World");
    EXPECT_EQ(context->Slot(7), u"Level 12 Warden");
    // The fake countdown is 185000 ms, which is 185 seconds or 3 minutes and 5 seconds.
    EXPECT_EQ(Narrow(context->GetWvwTimerText()), "Next tally: 03:05");
    EXPECT_EQ(Narrow(context->GetTeamScoreText(0)), "Bluewater Reach: 420");
}

// A slot that already shows text is decoded again on a level change; the
// context that goes while the strings are still on their way withdraws that
// decode too.
TEST_F(DvDeviceTest, ADecodeOfAShownSlotEndsWithTheContext) {
    // Holds every string asked for until Release: the decodes stay pending.
    struct HoldingSource final : ITextSource {
        explicit HoldingSource(ITextSource* inner) : inner(inner) {}
        void Request(unsigned language, uint32_t id, TextDecodeRequest* request) override {
            held.push_back({language, id, request});
        }
        void Advance(uint32_t elapsedMs) override { inner->Advance(elapsedMs); }
        bool IsLanguage(unsigned language) override { return inner->IsLanguage(language); }
        // Records asked for by the records that arrive are served too.
        void Release() {
            // Goes on until nothing is held, since a record that arrives can ask for another one
            // through this same source.
            while (!held.empty()) {
                // The list is moved out before the loop because serving a request may add to held,
                // which would invalidate an iteration over it. A moved-from vector has no promised
                // content, hence the clear.
                const auto now = std::move(held);
                held.clear();
                for (const auto& [language, id, request] : now)
                    inner->Request(language, id, request);
                TextAdvance(1);
            }
        }
        ITextSource* inner;
        std::vector<std::tuple<unsigned, uint32_t, TextDecodeRequest*>> held;
    } holding(&m_strings.Source());
    DvContext* context = Create();
    m_world.character = true;
    Frame(3);
    ASSERT_EQ(context->Slot(7), u"Level 12 Warden");
    // With no decode running at this point, whatever is pending later must come from the level
    // change.
    ASSERT_EQ(TextDecodeGetActiveCount(), 0u);
    TextSetSource(&holding);
    m_world.level = 13;
    context->OnLevelChanged();
    // Proves that a decode is really under way when the context is destroyed; otherwise the rest
    // of the test would pass without testing anything.
    ASSERT_FALSE(holding.held.empty());
    DvContextDestroy();
    // The strings arrive after the context went: nothing reaches it.
    holding.Release();
    EXPECT_EQ(TextDecodeGetActiveCount(), 0u);
    // The holding source is local to this test, so the text system must stop pointing at it before
    // the test returns.
    TextSetSource(&m_strings.Source());
}

TEST_F(DvDeviceTest, NothingIsDrawnBeforeEveryImageAndEachImageIsLockedOncePerFrame) {
    // The fake refuses to lock any image listed in missing. One absent image is enough to hold
    // back the whole build.
    m_world.missing[21] = 1;
    DvContext* context = Create();
    Frame(3);
    EXPECT_FALSE(LgDeviceIsBuilt(Device()));
    const size_t before = FakeManager::FrameCount(LCD_KIND_COLOR);
    for (const auto& [image, count] : m_world.locksThisFrame)
        EXPECT_LE(count, 1) << "image " << image;
    // Image 0 was converted in an earlier frame of the three, so the last one has no lock for it.
    EXPECT_EQ(m_world.locksThisFrame.count(0), 0u) << "a converted image is not asked for again";
    EXPECT_EQ(context->LocksHeld(), 0u);
    // Refused locks are not counted, so equal numbers mean that each successful lock was given
    // back.
    EXPECT_EQ(m_world.locks, m_world.unlocks);
    m_world.missing.clear();
    Frame();
    EXPECT_TRUE(LgDeviceIsBuilt(Device()));
    EXPECT_EQ(m_world.locksThisFrame.size(), 1u) << "only the missing image is asked for";
    EXPECT_GT(FakeManager::FrameCount(LCD_KIND_COLOR), before);
    EXPECT_EQ(m_world.locksThisFrame.count(13), 0u) << "image 13 is not shown";
    EXPECT_TRUE(FakeManager::foreground[LCD_KIND_COLOR]);
    // The build is over by now, so idle frames must leave this count as it is.
    const size_t built = FakeManager::FrameCount(LCD_KIND_MONO);
    Frame(3);
    EXPECT_EQ(FakeManager::FrameCount(LCD_KIND_MONO), built) << "nothing changed, nothing is sent";
}

TEST_F(DvDeviceTest, ChatKeepsItsChannelsTwentyHighestKeys) {
    DvContext* context = Create();
    m_world.character = true;
    Frame(2);
    struct Case {
        uint32_t channelKind;
        bool kept;
    };
    // These sit on both sides of the limits: kinds 2 and 11 are kept, 1 and 12 are dropped. As the
    // key rises with each line, the kept ones have keys 101 and 102.
    const Case kinds[] = {{1, false}, {2, true}, {11, true}, {12, false}};
    uint32_t key = 100;
    for (const Case& c : kinds)
        Chat(context, c.channelKind, key++, u"kind");
    Frame();
    unsigned count = 0;
    context->GetChatLines(&count);
    EXPECT_EQ(count, 2u);
    // Keys arrive out of order: the list stays sorted, and the 21st line
    // takes the place of the lowest key, not of the oldest line.
    for (uint32_t k = 0; k < 18; ++k)
        Chat(context, 5, 300 - k * 10, u"line");
    Frame();
    const DvChatLine* lines = context->GetChatLines(&count);
    // The loop adds 18 keys, from 300 down to 130 in steps of ten. With 101 and 102 that makes 20,
    // so the list is exactly full before the next line comes.
    ASSERT_EQ(count, 20u);
    EXPECT_EQ(lines[0].keyLow, 101u);
    Chat(context, 5, 1000, u"newest");
    Frame();
    lines = context->GetChatLines(&count);
    ASSERT_EQ(count, 20u);
    EXPECT_EQ(lines[0].keyLow, 102u) << "key 101 made room";
    EXPECT_EQ(lines[19].keyLow, 1000u);
    EXPECT_EQ(lines[19].text, u"newest");
    for (unsigned i = 1; i < count; ++i)
        EXPECT_LT(lines[i - 1].keyLow, lines[i].keyLow);
    // The list on the page has to follow the context's list, with the same number of lines and the
    // newest one last.
    LcdTextList* list = LgDeviceChatList(Device());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->LineCount(), 20u);
    EXPECT_EQ(list->Line(19), u"newest");
}

TEST_F(DvDeviceTest, CompletionWithoutTotalsShowsDashes) {
    DvContext* context = Create();
    m_world.character = true;
    for (auto& total : m_world.totals[DV_COMPLETION_MAP])
        total = 0;
    Frame(2);
    // With every total at zero there is nothing to divide by, and the fraction is defined as 0.
    EXPECT_EQ(context->GetCompletionFraction(DV_COMPLETION_MAP), 0.0f);
    // The fraction is taken over the sums of the five values: 120+40+300+22+80 is 562 and
    // 400+100+900+60+200 is 1660, about 0.34.
    EXPECT_NEAR(context->GetCompletionFraction(DV_COMPLETION_WORLD), 562.0f / 1660.0f, 1e-6f);
    EXPECT_EQ(context->Slot(0), u"Harrow Vale");
    EXPECT_EQ(context->Slot(7), u"Level 12 Warden");
    // Monochrome button 1 shows the map's first page.
    Press(LCD_KIND_MONO, 2);
    EXPECT_EQ(Shown(LCD_KIND_MONO), 3);
    const TestImage mono = FakeManager::LastFrame(LCD_KIND_MONO);
    ASSERT_EQ(mono.width, LCD_MONO_WIDTH);
    // The header line reads 0 %; the rows have text but no totals.
    unsigned lit = 0;
    // Rows 11 to 42 lie below the header. LastFrame turns monochrome pixels into 0 or 255, so
    // anything above 0 is lit, and more than 40 of them means that the rows carry text.
    for (int y = 11; y < 43; ++y)
        for (int x = 0; x < 160; ++x)
            lit += mono.At(x, y)[0] > 0;
    EXPECT_GT(lit, 40u);
}

TEST_F(DvDeviceTest, ButtonsTurnThePages) {
    Create();
    m_world.character = true;
    Frame(2);
    EXPECT_EQ(Shown(LCD_KIND_MONO), 1);
    EXPECT_EQ(Shown(LCD_KIND_COLOR), 2);
    struct Step {
        int kind;
        uint32_t buttons;
        int mono, color;
    };
    // Each step starts from the page the one before left, so their order matters. Monochrome
    // buttons are the bits 1, 2, 4 and 8. The colour arrows walk the ring 1, 2, 3, 5, 6 outside
    // WvW, and going left from 1 wraps to 6.
    const Step steps[] = {
        {LCD_KIND_MONO, 1, 2, 2},                 // page 1 shown: the first press shows 2
        {LCD_KIND_MONO, 2, 3, 2},                 // map completion
        {LCD_KIND_MONO, 1, 1, 2},                 // from 3, button 0 shows 1 ...
        {LCD_KIND_MONO, 1, 2, 2},                 // ... then 2 ...
        {LCD_KIND_MONO, 1, 1, 2},                 // ... then 1 again
        {LCD_KIND_MONO, 4, 6, 2},                 // outside WvW: not available
        {LCD_KIND_MONO, 8, 7, 2},                 // character
        {LCD_KIND_COLOR, LCD_BUTTON_RIGHT, 7, 3}, // map completion
        {LCD_KIND_COLOR, LCD_BUTTON_RIGHT, 7, 5}, // outside WvW
        {LCD_KIND_COLOR, LCD_BUTTON_DOWN, 7, 5},  // scrolls the chat, stays
        {LCD_KIND_COLOR, LCD_BUTTON_LEFT, 7, 3},
        {LCD_KIND_COLOR, LCD_BUTTON_LEFT, 7, 2},
        {LCD_KIND_COLOR, LCD_BUTTON_LEFT, 7, 1},
        {LCD_KIND_COLOR, LCD_BUTTON_LEFT, 7, 6},
        {LCD_KIND_COLOR, LCD_BUTTON_LEFT, 7, 5},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        Press(step.kind, step.buttons);
        // Both displays are checked after each press, which shows that a button on one does not
        // turn the page of the other.
        EXPECT_EQ(Shown(LCD_KIND_MONO), step.mono);
        EXPECT_EQ(Shown(LCD_KIND_COLOR), step.color);
    }
    // Entering WvW on page 5 refreshes the values but keeps the page.
    m_world.wvw = true;
    Frame(2);
    EXPECT_EQ(Shown(LCD_KIND_COLOR), 5);
    Press(LCD_KIND_COLOR, LCD_BUTTON_RIGHT);
    EXPECT_EQ(Shown(LCD_KIND_COLOR), 6);
    // In WvW page 4 takes the place of page 5 in the ring, so going left from 6 now ends on 4.
    // Page 5 was left standing only until the first turn.
    Press(LCD_KIND_COLOR, LCD_BUTTON_LEFT);
    EXPECT_EQ(Shown(LCD_KIND_COLOR), 4);
    // Losing the character shows the splash pages.
    m_world.character = false;
    Frame();
    EXPECT_EQ(Shown(LCD_KIND_MONO), 0);
    EXPECT_EQ(Shown(LCD_KIND_COLOR), 0);
    Press(LCD_KIND_COLOR, LCD_BUTTON_RIGHT);
    EXPECT_EQ(Shown(LCD_KIND_COLOR), 0) << "buttons wait for a character";
}

TEST_F(DvDeviceTest, AScoreChangeRebuildsEveryTeamWithAWorld) {
    DvContext* context = Create();
    m_world.character = true;
    m_world.wvw = true;
    m_world.teamWorld[1] = false;  // red has no world
    Frame(3);
    // Text 0 belongs to team 2, text 1 to team 3 and text 2 to team 1. The character is in team 2,
    // so its own team comes out as 0 below.
    EXPECT_EQ(Narrow(context->GetTeamScoreText(0)), "Bluewater Reach: 420");
    EXPECT_EQ(Narrow(context->GetTeamScoreText(1)), "Greenmoor: 150");
    EXPECT_EQ(Narrow(context->GetTeamScoreText(2)), "");
    EXPECT_EQ(Narrow(context->GetWvwTimerText()), "Next tally: 03:05");
    // The bonus of 4.6 is rounded to 5.
    EXPECT_EQ(Narrow(context->GetWvwBonusText()), "Next bonus: 5 Gatherer");
    EXPECT_EQ(context->GetOwnWvwTeam(), 0u);
    m_world.scores[3] = 151;  // green scores
    // The score of team 1 stays at 310. Its line appears because the rebuild set off by the other
    // scores covers it too, now that it has a world.
    m_world.teamWorld[1] = true;
    m_world.scores[2] = 999;
    Frame(2);
    EXPECT_EQ(Narrow(context->GetTeamScoreText(0)), "Bluewater Reach: 999");
    EXPECT_EQ(Narrow(context->GetTeamScoreText(1)), "Greenmoor: 151");
    EXPECT_EQ(Narrow(context->GetTeamScoreText(2)), "Redfen Keep: 310");
    // Outside WvW nothing is rebuilt.
    m_world.wvw = false;
    // The score and the countdown both change, yet the old texts must stay, since they are
    // refreshed only while on a WvW map.
    m_world.scores[2] = 1;
    m_world.countdownMs = 0;
    Frame(2);
    EXPECT_EQ(Narrow(context->GetTeamScoreText(0)), "Bluewater Reach: 999");
    EXPECT_EQ(Narrow(context->GetWvwTimerText()), "Next tally: 03:05");
}

TEST_F(DvDeviceTest, TheBonusLineRoundsTheTiersValueAndNeedsItsName) {
    struct Case {
        bool named;
        float value;
        const char* line;
    };
    // 2.5 gives 3, so a half rounds up and not to the nearest even number. A zero bonus still has
    // a line, whereas a missing name leaves the line empty whatever the value.
    for (const Case& c : {Case{true, 2.5f, "Next bonus: 3 Gatherer"}, Case{true, 0.0f, "Next bonus: 0 Gatherer"},
                          Case{false, 2.5f, ""}}) {
        m_world.character = true;
        m_world.wvw = true;
        m_world.hasBonus = c.named;
        m_world.bonusValue = c.value;
        // Each case gets a context of its own, so a text from the case before cannot pass for the
        // new one.
        DvContext* context = Create();
        Frame(3);
        EXPECT_EQ(Narrow(context->GetWvwBonusText()), c.line) << c.value;
        DvContextDestroy();
    }
}

TEST_F(DvDeviceTest, TheConnectionFollowsTheDevicesAndTheButtons) {
    Create();
    m_world.character = true;
    Frame(2);
    // A device removed and attached again shows its page again.
    FakeManager::present[LCD_KIND_COLOR] = false;
    FakeManager::Notify(LCD_NOTIFY_DEVICE_REMOVAL, LCD_KIND_COLOR);
    Frame(2);
    EXPECT_FALSE(FakeManager::open[LCD_KIND_COLOR]);
    const size_t frames = FakeManager::FrameCount(LCD_KIND_COLOR);
    // The fake refuses to open a display that is not present, so this is set before the arrival is
    // announced.
    FakeManager::present[LCD_KIND_COLOR] = true;
    FakeManager::Notify(LCD_NOTIFY_DEVICE_ARRIVAL, LCD_KIND_COLOR);
    Frame();
    EXPECT_TRUE(FakeManager::open[LCD_KIND_COLOR]);
    // Exactly one frame more: the page is sent again to the new device although its content did
    // not change.
    ASSERT_EQ(FakeManager::FrameCount(LCD_KIND_COLOR), frames + 1);
    EXPECT_EQ(Shown(LCD_KIND_COLOR), 2);
    const TestImage page = FakeManager::LastFrame(LCD_KIND_COLOR);
    // The backdrop is 0x102040, whose blue part is 64. Backgrounds darken downwards, which makes
    // it about 63 in row 5, hence the tolerance of 2.
    EXPECT_NEAR(page.At(5, 5)[2], 0x40, 2) << "the world completion page's background";
    // Two changes between updates, from the manager's thread: only the last
    // state counts, so button 0 went down and up unseen.
    std::thread manager([] {
        FakeManager::Press(LCD_KIND_MONO, 1);
        FakeManager::Press(LCD_KIND_MONO, 2);
    });
    // The join comes before the frame, so both presses have been delivered when the device looks
    // at its buttons.
    manager.join();
    Frame();
    // Page 3 is where button 1 leads from the first page. The earlier press of button 0 would have
    // shown page 2.
    EXPECT_EQ(Shown(LCD_KIND_MONO), 3);
    // The last connection going unbinds the manager.
    DvContextDestroy();
    EXPECT_EQ(FakeManager::deinits, 1);
    EXPECT_FALSE(LcdIsBound());
    EXPECT_FALSE(FakeManager::foreground[LCD_KIND_MONO]);
}

TEST(LcdControlsTest, ListsKeepTheirLastLinesAndScrollWithinThem) {
    LcdFont font;
    font.points = 10;
    LcdTextList list(32, font, LCD_WHITE);
    list.SetSize(320, 240);
    list.AddLine(u"");
    EXPECT_EQ(list.LineCount(), 0u) << "an empty line adds nothing";
    for (int i = 1; i <= 33; ++i)
        list.AddLine(u"line " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    EXPECT_EQ(list.LineCount(), 32u);
    EXPECT_EQ(list.Line(0), u"line 2") << "the 33rd line pushed out the first";
    // The update lays out the lines, so the height is read after it.
    list.Update(0);
    ASSERT_GT(list.ContentHeight(), 240);
    // The content's offset runs from 0 at the top down to this negative number, where the last
    // line touches the bottom of the 240 high view.
    const int end = 240 - list.ContentHeight();
    EXPECT_EQ(list.ContentY(), end) << "following shows the last line";
    list.ScrollUp(120);
    EXPECT_FALSE(list.IsFollowing());
    list.ScrollUp(100000);
    EXPECT_EQ(list.ContentY(), 0);
    list.ScrollDown(100000);
    EXPECT_EQ(list.ContentY(), end) << "scrolling past the end stops there";
    // Scrolling up ended the following. Reaching the end again takes it up once more, so new lines
    // will be in view.
    EXPECT_TRUE(list.IsFollowing());
}

TEST(LcdControlsTest, TextsMeasureOnChangeAndBitmapsScaleOnlyWhenZoomed) {
    LcdText text;
    text.SetSize(100, 20);
    text.SetText(u"Tasks");
    text.TextWidth();
    // Measuring is put off until a width is asked for, so the count is read after the first
    // TextWidth.
    const unsigned measured = text.Recalculations();
    text.SetText(u"Tasks");
    text.TextWidth();
    EXPECT_EQ(text.Recalculations(), measured) << "the same text is not measured again";
    text.SetText(u"Vistas");
    text.TextWidth();
    EXPECT_EQ(text.Recalculations(), measured + 1);

    LcdImage image;
    // The bytes are blue, green, red and alpha, so this single pixel is opaque red and reads back
    // as 0xFF0000.
    const uint8_t red[4] = {0, 0, 255, 255};
    ASSERT_TRUE(LcdImageFromPixels(red, 1, 1, 4, 4, &image));
    LcdSurface surface(LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT, true);
    LcdDc dc{&surface, 0, 0, {0, 0, LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT}};
    // A zoom of 1.0005 still counts as unzoomed: the pixel is drawn once at (0, 0) and (1, 1)
    // stays black. At 3.0 it is stretched over 3 by 3 pixels, which also covers (1, 1).
    const struct {
        float zoom;
        unsigned scaled;
        uint32_t at11;
    } cases[] = {{1.0f, 0, 0}, {1.0005f, 0, 0}, {3.0f, 1, 0xFF0000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        surface.Clear();
        LcdBitmap bitmap;
        bitmap.SetSize(1, 1);
        EXPECT_FALSE(LcdApp::SetBitmap(&bitmap, nullptr, c.zoom)) << "no image is refused";
        ASSERT_TRUE(LcdApp::SetBitmap(&bitmap, &image, c.zoom));
        bitmap.SetLogicalSize(1, 1);
        bitmap.SetSize(3, 3);
        bitmap.SetLogicalSize(1, 1);
        bitmap.Draw(dc);
        EXPECT_EQ(bitmap.ScaledDraws(), c.scaled);
        EXPECT_EQ(surface.PixelAt(0, 0), 0xFF0000u);
        EXPECT_EQ(surface.PixelAt(1, 1), c.at11);
    }
}

}  // namespace
