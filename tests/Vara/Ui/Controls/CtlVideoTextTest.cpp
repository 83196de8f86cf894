// The video control over a stand-in player, the filtered text and the
// game's selectable text.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlVideoText.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Runs the video control on a scripted player, then checks the selectable and the filtered text,
// and finally the list of chat filter listeners. The factory gives the control a FakePlayer that
// answers from g_script, so a test changes the script before the Load it is meant for. The
// filtered text takes its level from a hook and is filtered again when a change is announced.
// Factory, hook and listener list are global, so they are cleared when a test ends.
struct PlayerScript {
    bool opens = true;
    bool loop = false;
    int framesUntilEnd = 3;
    uint32_t w = 640, h = 360;
};
PlayerScript g_script;

class FakePlayer final : public ICtlVideoPlayer {
public:
    bool Open(const char16_t*, uint32_t, bool loop, GrTexture* planes[4]) override {
        m_loop = loop;
        m_open = g_script.opens;
        // There are no textures behind this player, so each of the four planes is set to null.
        for (int i = 0; i < 4; ++i)
            planes[i] = nullptr;
        return m_open;
    }
    void Stop() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    bool Advance() override { return ++m_frames > 0; }
    // A loop never finishes, however many frames have passed; otherwise the third frame ends the
    // video by default.
    bool IsFinished() const override { return !m_loop && m_frames >= g_script.framesUntilEnd; }
    void GetSize(uint32_t* w, uint32_t* h) const override { *w = g_script.w, *h = g_script.h; }
    // Differs from the 640 by 360 picture, so a measure taken from the buffer would miss the
    // expected sizes.
    void GetBufferSize(uint32_t* w, uint32_t* h) const override { *w = 1024, *h = 512; }
    void Release() override { delete this; }

private:
    bool m_open = false, m_loop = false;
    int m_frames = 0;
};

struct EndLog final : ICtlVideoNotify {
    int ends = 0;
    void OnVideoEnded(ICtlVideo*, uint32_t) override { ++ends; }
};

class CtlVideoTextTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_script = {};
        CtlVideoSetPlayerFactory([]() -> ICtlVideoPlayer* { return new FakePlayer; });
    }
    void TearDown() override {
        CtlVideoSetPlayerFactory(nullptr);
        CtlUiSetChatFilterLevelHook(nullptr);
        UiCtlTest::TearDown();
    }
};

TEST_F(CtlVideoTextTest, AVideoIsScaledDownToItsRoomButNeverUp) {
    struct Case {
        Coord2f room, size;
    };
    // One scale serves both axes, the smaller of the two ratios and at most 1. Room of 640 by 90
    // gives min(1, 0.25), so 640 by 360 becomes 160 by 90.
    const Case cases[] = {{{1280, 1280}, {640, 360}}, {{320, 320}, {320, 180}}, {{640, 90}, {160, 90}}};
    const uint32_t video = CtlVideoBuildSample(m_parent, 3, u"intro.bik");
    for (const Case& c : cases) {
        const Coord2f size = FrameMeasure(video, c.room);
        EXPECT_FLOAT_EQ(size.x, c.size.x) << c.room.x;
        EXPECT_FLOAT_EQ(size.y, c.size.y) << c.room.x;
    }
    // A video of size 0 by 0 has no ratio to scale by and must simply stay 0.
    EXPECT_FLOAT_EQ(CtlVideoFitSize(Coord2f{0, 0}, Coord2f{100, 100}).x, 0);
}

TEST_F(CtlVideoTextTest, TheEndIsReportedOnceAndNeverForALoopOrAVideoThatDoesNotOpen) {
    EndLog log;
    const uint32_t video = FrameCreate(m_parent, 0, 3, CtlVideoProc, nullptr);
    FrameSetPosSize(video, Coord2f{0, 0}, Coord2f{640, 360});
    CtlVideoGet(video)->SetNotifyTarget(&log);
    CtlVideoGet(video)->Load(u"a.bik", false);
    // Six updates go past the scripted end at three frames, so a repeated report would show in the
    // count.
    for (int i = 0; i < 6; ++i)
        Update();
    EXPECT_EQ(log.ends, 1);
    ASSERT_EQ(Pieces(video).size(), 1u);
    EXPECT_EQ(Pieces(video)[0].files[0], CtlVideoMaterialFile(CTL_VIDEO_BLEND_ALPHA, false));
    CtlVideoGet(video)->Load(u"b.bik", true);
    for (int i = 0; i < 6; ++i)
        Update();
    EXPECT_EQ(log.ends, 1);
    // A video that does not open draws nothing and measures 0 x 0; so does
    // the engine's stream here, which has no decoder.
    g_script.opens = false;
    CtlVideoGet(video)->Load(u"c.bik", false);
    Update();
    Update();
    EXPECT_TRUE(Pieces(video).empty());
    EXPECT_FLOAT_EQ(FrameMeasure(video, Coord2f{500, 500}).x, 0);
    CtlVideoSetPlayerFactory(nullptr);
    CtlVideoGet(video)->Load(u"d.bik", false);
    Update();
    EXPECT_FLOAT_EQ(FrameMeasure(video, Coord2f{500, 500}).y, 0);
    EXPECT_EQ(CtlVideoMaterialFile(CTL_VIDEO_BLEND_OPAQUE, true), 0x01088511u);
    EXPECT_EQ(CtlVideoMaterialFile(7, true), 0x01090A18u);
}

TEST_F(CtlVideoTextTest, ASelectedEntryWithoutThePointerShowsTheSelectedArtAndCreamText) {
    m_strings.Set(0, 40, u"Entry");
    TArray<char16_t> text;
    TextSetBufferStr(&text, 40);
    const uint32_t entry = FrameCreate(m_parent, 0, 3, CtlTextSelectableGameProc, text.begin());
    FrameSetPosSize(entry, Coord2f{100, 100}, Coord2f{200, 20});
    Decode();
    FrameSendMsg(entry, CTL_TEXT_SELECTABLE_MSG_SELECT, nullptr, nullptr);
    Update();
    Update();
    ASSERT_TRUE(CtlTextSelectableIsSelected(entry));
    const CtlArtPiece* art = CtlArtFindPiece(entry, 5, 0x010302AF);
    ASSERT_TRUE(art);
    // The art reaches 2 beyond the 200 wide entry on both sides, from -2 to 202.
    EXPECT_FLOAT_EQ(art->rect.x0, -2);
    EXPECT_FLOAT_EQ(art->rect.x1, 202);
    EXPECT_EQ(CtlTextSelectableGameColor(true, true), 0xFFFFEAB8u);
    EXPECT_EQ(CtlTextSelectableGameColor(false, true), 0xFFA0A0A0u);
    EXPECT_EQ(CtlTextSelectableGameArt(true, false), 0x010302AEu);
    EXPECT_EQ(CtlTextSelectableGameArt(true, true), 0x010302B0u);
    // With neither flag set there is no art, which is expressed as file 0.
    EXPECT_EQ(CtlTextSelectableGameArt(false, false), 0u);
}

TEST_F(CtlVideoTextTest, TheFilteredTextMasksAtTheFilterLevelAndFiltersAgainOnAChange) {
    ConstChatStartup();
    // Static because the hook is a lambda without captures; it keeps its value between runs, hence
    // the reset on the next line.
    static uint32_t level = 0;
    level = 0;
    CtlUiSetChatFilterLevelHook([] { return level; });
    m_strings.Set(0, 41, u"oh darn it");
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, 41);
    const uint32_t text = FrameCreate(m_parent, 0, 3, CtlTextFilteredProc, coded.begin());
    Decode();
    auto shown = [&] {
        TArray<char16_t> plain;
        CtlTextGetDecodedText(text, &plain);
        return std::u16string(plain.begin(), plain.Count() ? plain.Count() - 1 : 0);
    };
    EXPECT_EQ(shown(), u"oh darn it");
    level = 2;
    // The hook is only asked for the level, so the new value has to be announced; the text then
    // needs another decode before it shows the mask.
    CtlUiNotifyChatFilterChanged();
    Decode();
    EXPECT_EQ(shown(), u"oh ---- --");  // the longer word across the space
    FrameDestroy(text);
    CtlUiNotifyChatFilterChanged();  // the destroyed text left the listeners
}

// A chat filter listener that counts its calls and may act while told.
struct FilterListener final : ICtlChatFilterNotify {
    void OnChatFilterChanged() override {
        // Counted before the callback runs, so a listener that removes itself there still has its
        // call on record.
        ++told;
        if (onTold)
            onTold();
    }
    int told = 0;
    std::function<void()> onTold;
};

std::vector<int> Told(const std::vector<FilterListener>& listeners) {
    std::vector<int> told;
    for (const FilterListener& l : listeners)
        told.push_back(l.told);
    return told;
}

TEST(ChatFilterListenersTest, EachListenerStillListeningIsToldOnceWhateverLeftBefore) {
    // Enough that the places left empty get closed up on the way.
    std::vector<FilterListener> listeners(40);
    for (FilterListener& l : listeners) {
        CtlUiAddChatFilterNotify(&l);
        CtlUiAddChatFilterNotify(&l);  // a second add is no second listener
    }
    for (unsigned i = 0; i < 30; ++i)
        CtlUiRemoveChatFilterNotify(&listeners[i]);
    CtlUiRemoveChatFilterNotify(&listeners[35]);
    CtlUiRemoveChatFilterNotify(&listeners[35]);  // gone already: nothing
    CtlUiAddChatFilterNotify(&listeners[3]);  // back, after the others
    CtlUiNotifyChatFilterChanged();
    // Listeners 30 to 39 remain, without 35 and with 3 back again: ten in all, each told once in
    // spite of the double add.
    std::vector<int> expected(40, 0);
    for (unsigned i = 30; i < 40; ++i)
        expected[i] = 1;
    expected[35] = 0;
    expected[3] = 1;
    EXPECT_EQ(Told(listeners), expected);

    // All gone, then one new: only it is told.
    for (FilterListener& l : listeners)
        CtlUiRemoveChatFilterNotify(&l);
    CtlUiNotifyChatFilterChanged();
    // Nobody was listening during this round, so the expected counts are unchanged.
    EXPECT_EQ(Told(listeners), expected);
    CtlUiAddChatFilterNotify(&listeners[0]);
    CtlUiNotifyChatFilterChanged();
    expected[0] = 1;
    EXPECT_EQ(Told(listeners), expected);
    // The listeners are locals; the last one registered has to leave the global list before it is
    // destroyed.
    CtlUiRemoveChatFilterNotify(&listeners[0]);
}

TEST(ChatFilterListenersTest, OneLeavingOrComingWhileTheyAreToldIsNotTold) {
    std::vector<FilterListener> listeners(24);
    for (FilterListener& l : listeners)
        CtlUiAddChatFilterNotify(&l);
    // The first lets most of the later ones go (more than would be closed
    // up at once) and brings a new one; the second leaves itself.
    FilterListener late;
    // Runs in the middle of the round: 18 listeners, 2 to 19, leave before their turn, and one is
    // added that must wait for the next round.
    listeners[0].onTold = [&] {
        for (unsigned i = 2; i < 20; ++i)
            CtlUiRemoveChatFilterNotify(&listeners[i]);
        CtlUiAddChatFilterNotify(&late);
    };
    // Removes the entry whose callback is still running; the round has to go on to listeners 20 to
    // 23 all the same.
    listeners[1].onTold = [&] { CtlUiRemoveChatFilterNotify(&listeners[1]); };
    CtlUiNotifyChatFilterChanged();
    std::vector<int> expected(24, 0);
    expected[0] = expected[1] = 1;
    for (unsigned i = 20; i < 24; ++i)
        expected[i] = 1;
    EXPECT_EQ(Told(listeners), expected);
    EXPECT_EQ(late.told, 0);

    // Without its callback the second round changes nothing in the list. Listener 0 and 20 to 23
    // reach 2, listener 1 stays at 1 because it left, and the late one gets its first call.
    listeners[0].onTold = nullptr;
    CtlUiNotifyChatFilterChanged();
    expected[0] = 2;
    for (unsigned i = 20; i < 24; ++i)
        expected[i] = 2;
    EXPECT_EQ(Told(listeners), expected);
    EXPECT_EQ(late.told, 1);
    for (FilterListener& l : listeners)
        CtlUiRemoveChatFilterNotify(&l);
    CtlUiRemoveChatFilterNotify(&late);
}

}  // namespace
