// The map instance redirect dialog: the chat warnings as its countdown runs
// down, the time it shows, its buttons, its buff, and the guild-hall form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/MapInstanceRedirect/MapInstanceRedirectDlg.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui::MapInstanceRedirect;

// Opens the redirect dialog as a real frame and replaces what surrounds it with recorders: a
// settable clock, a chat log and a list of the actions asked for. The fixture installs these as
// sinks before each test, and the tests then drive the page by operations, frame messages and
// one-second steps. The sinks capture nothing, so what they record lives in these globals, which
// are reset for every test. Expected results are read from the globals, the decoded time text or
// the dialog's state.
inline uint32_t g_mirNow = 800000000;
inline std::vector<std::u16string> g_mirChat;
inline std::vector<std::string> g_mirDone;
// A skill record of the content's size, all zero: no description.
alignas(8) inline uint8_t g_mirSkill[ContentSchema::SKILL_RECORD_BYTES] = {};

class MapInstanceRedirectTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_mirNow = 800000000;
        g_mirChat.clear();
        g_mirDone.clear();
        // The override reads g_mirNow at each call, so a later change to the variable moves the
        // clock without installing it again.
        TimeSetOverride(nullptr, [] { return TimeSecondsSince2001ToFileTime(g_mirNow); });
        // Long unit names serve the chat warnings and short ones the time on the page. The [s]
        // mark follows the number: "1 minute" but "10 minutes".
        const struct {
            uint32_t id;
            const char16_t* text;
        } records[] = {
            {49177, u"%num1% %str1%"}, {49789, u""}, {49779, u", "}, {49787, u"%str1%"},
            {48222, u"hour[s]"}, {48963, u"minute[s]"}, {47546, u"second[s]"}, {47713, u"hr"}, {47578, u"min"},
            {47687, u"sec"}, {MIR_TEXT_TITLE, u"Leaving the instance"}, {MIR_TEXT_TITLE_HALL, u"Leaving the hall"},
            {MIR_TEXT_TIME, u"You will be moved in %str1%."}, {MIR_TEXT_TIME_HALL, u"Hall closes in %str1%."},
            {MIR_TEXT_LEAVE, u"Leave now"}, {MIR_TEXT_HIDE, u"Stay"}, {MIR_TEXT_BUFF, u"Meanwhile:"},
        };
        for (const auto& r : records)
            m_strings.Set(0, r.id, r.text);
        MirSinks sinks;
        sinks.leave = [] {
            g_mirDone.push_back("305");
            return true;
        };
        sinks.chatLine = [](const char16_t* coded) { g_mirChat.push_back(Decoded(coded)); };
        sinks.interfaceHidden = [](bool hidden) { g_mirDone.push_back(hidden ? "hide" : "show"); };
        // Only skill 7 has a record; any other id stands for a skill the content lacks.
        sinks.skillDef = [](uint32_t skill) -> const void* { return skill == 7 ? g_mirSkill : nullptr; };
        MirSetSinks(sinks);
    }
    // The frames go first, while the sinks and the clock are still installed, because a dialog
    // reports "show" through its sink as it ends.
    void TearDown() override {
        FrameDestroyChildren(m_parent);
        MirSetSinks({});
        TimeSetOverride(nullptr, nullptr);
        UiCtlTest::TearDown();
    }
    static std::u16string Decoded(const char16_t* coded) {
        // The in-memory strings decode at once.
        TextResults results;
        // The callback writes into a local, so this works only with strings that finish decoding
        // before the call returns.
        TextDecodeAsync(TextCoded(coded), &TextResults::Store, &results);
        return results.texts.empty() ? std::u16string() : results.texts[0];
    }
    // The dialog as the scene's dialog manager makes it for slot 75 (or 73).
    uint32_t Open(uint32_t seconds, uint32_t pageStyle = 0) {
        m_dialog = CtlDialogCreate(m_parent, 0x14, 58, pageStyle, MapInstanceRedirectProc, nullptr);
        m_page = CtlDialogGetPageFrame(m_dialog);
        // Operation 2 starts the countdown with its seconds; operation 1, used by the buff test,
        // takes a skill and its seconds.
        MapInstanceRedirectPageOp(m_page, 2, seconds, 0);
        Update();
        return m_page;
    }
    // Runs the pending decodes before reading, and gives an empty string when the control has no
    // decoded text.
    std::u16string Shown() {
        Decode();
        TArray<char16_t> decoded;
        CtlTextGetDecodedText(FrameGetChild(m_page, MIR_CHILD_TIME), &decoded);
        return decoded.Count() ? std::u16string(decoded.Data()) : std::u16string();
    }
    void Send(uint32_t msgId, void* in) { FrameMsgSend(FrameFromId(m_page), msgId, in, nullptr); }
    // The clock moves a second at a time, a frame each.
    void Run(uint32_t seconds) {
        for (uint32_t i = 0; i < seconds; ++i) {
            // The clock moves before the frame, so the frame already sees the new second.
            ++g_mirNow;
            Step(1.0f);
        }
    }
    // Each Open overwrites both ids, so a test that opens several dialogs has to destroy the
    // earlier one itself.
    uint32_t m_dialog = 0, m_page = 0;
};

TEST_F(MapInstanceRedirectTest, EachWarningIsPostedOnceAsTheTimeLeftFallsBelowIt) {
    // Seconds of the redirect → the warnings it posts, in order.
    const struct {
        uint32_t seconds;
        std::vector<std::u16string> warnings;
    } cases[] = {
        {700, {u"You will be moved in 10 minutes.", u"You will be moved in 5 minutes.",
               u"You will be moved in 1 minute.", u"You will be moved in 30 seconds.",
               u"You will be moved in 10 seconds."}},
        {600, {u"You will be moved in 10 minutes.", u"You will be moved in 5 minutes.",
               u"You will be moved in 1 minute.", u"You will be moved in 30 seconds.",
               u"You will be moved in 10 seconds."}},
        {45, {u"You will be moved in 30 seconds.", u"You will be moved in 10 seconds."}},
        {5, {}},
    };
    for (const auto& c : cases) {
        g_mirChat.clear();
        Open(c.seconds);
        // Opening posts nothing, even at exactly 600 seconds; the ten-minute warning waits until
        // the clock has moved.
        EXPECT_TRUE(g_mirChat.empty()) << c.seconds;
        // Twenty seconds beyond the end would reveal a warning repeated or posted late.
        Run(c.seconds + 20);
        EXPECT_EQ(g_mirChat, c.warnings) << c.seconds;
        FrameDestroy(m_dialog);
    }
    // 120 seconds is already below the 600 and 300 marks, so the first warning due is index 2, the
    // one-minute one. With 5 seconds all five are passed.
    EXPECT_EQ(MirFirstWarning(120), 2u);
    EXPECT_EQ(MirFirstWarning(5), 5u);
}

TEST_F(MapInstanceRedirectTest, TheTimeLeftCountsDownAndStaysAtZeroAfterTheEnd) {
    Open(125);
    EXPECT_EQ(Shown(), u"You will be moved in 2 min, 5 sec.");
    // 125 - 65 leaves 60 seconds: the minute stands alone and the zero seconds are dropped.
    Run(65);
    EXPECT_EQ(Shown(), u"You will be moved in 1 min.");
    // 165 seconds have now run, 40 past the end, and the time left must stop at zero rather than
    // wrap.
    Run(100);
    EXPECT_EQ(Shown(), u"You will be moved in 0 sec.");
    MirState state{};
    ASSERT_TRUE(MirGetState(m_page, &state));
    EXPECT_EQ(state.nextWarning, MIR_WARNINGS - 1);
    // Running out neither closes the dialog nor calls the leave sink; the record checked below
    // holds only "show".
    EXPECT_TRUE(Ui::DialogManagerGet()->IsDialogOpen(MIR_DIALOG));
    FrameDestroy(m_dialog);
    EXPECT_FALSE(Ui::DialogManagerGet()->IsDialogOpen(MIR_DIALOG));
    // Its end shows the interface again.
    EXPECT_EQ(g_mirDone, std::vector<std::string>{"show"});
}

TEST_F(MapInstanceRedirectTest, TheFirstButtonLeavesAndTheSecondHidesTheDialogAndTheInterface) {
    Open(300);
    FrameNotifyRecord click{FrameGetChild(m_page, MIR_CHILD_LEAVE), MIR_CHILD_LEAVE, 3, 0, nullptr, 0};
    Send(FRAME_MSG_NOTIFY, &click);
    EXPECT_EQ(g_mirDone, std::vector<std::string>{"305"});
    // Only the code changes. The record still carries the leave button's frame, so the expected
    // "hide" rests on the code alone.
    click.childCode = MIR_CHILD_HIDE;
    Send(FRAME_MSG_NOTIFY, &click);
    EXPECT_EQ(g_mirDone, (std::vector<std::string>{"305", "hide"}));
}

TEST_F(MapInstanceRedirectTest, TheBuffShowsItsTooltipUnderThePointerAndAnUnknownSkillShowsNone) {
    Open(300);
    MapInstanceRedirectPageOp(m_page, 1, 7, 30);
    Update();
    Update();
    MirState state{};
    ASSERT_TRUE(MirGetState(m_page, &state));
    EXPECT_EQ(state.skillDef, static_cast<const void*>(g_mirSkill));
    // The operation takes seconds and the state holds milliseconds: 30 becomes 30000.
    EXPECT_EQ(state.buffMs, 30000u);
    const Rect2f icon = FrameGetRect(FrameGetChild(m_page, MIR_CHILD_BUFF));
    // The icon needs a real width, or its centre would be no proof of a hit.
    ASSERT_GT(icon.x1, icon.x0);
    FrameMouseRecord over{};
    over.x = (icon.x0 + icon.x1) / 2;
    over.y = (icon.y0 + icon.y1) / 2;
    Send(FRAME_MSG_MOUSE_MOVE, &over);
    EXPECT_TRUE(FrameGetChild(m_page, MIR_CHILD_BUFF_TOOLTIP));
    FrameMouseRecord away{};
    away.x = icon.x1 + 50;
    away.y = icon.y1 + 50;
    Send(FRAME_MSG_MOUSE_MOVE, &away);
    EXPECT_FALSE(FrameGetChild(m_page, MIR_CHILD_BUFF_TOOLTIP));
    // A skill the content lacks: no icon, and no tooltip under the pointer.
    MapInstanceRedirectPageOp(m_page, 1, 8, 30);
    ASSERT_TRUE(MirGetState(m_page, &state));
    EXPECT_EQ(state.skillDef, nullptr);
    // The same point that raised the tooltip before, now with no skill record behind it.
    Send(FRAME_MSG_MOUSE_MOVE, &over);
    EXPECT_FALSE(FrameGetChild(m_page, MIR_CHILD_BUFF_TOOLTIP));
}

TEST_F(MapInstanceRedirectTest, TheGuildHallFormHasItsOwnTextsAndNoBuff) {
    Open(45, MIR_STYLE_GUILD_HALL);
    EXPECT_EQ(Shown(), u"Hall closes in 45 sec.");
    // In this form the buff's children are not created at all, rather than hidden.
    EXPECT_FALSE(FrameGetChild(m_page, MIR_CHILD_BUFF));
    EXPECT_FALSE(FrameGetChild(m_page, MIR_CHILD_BUFF_CAPTION));
    // 45 - 20 leaves 25 seconds, below the 30 mark but above 10, so exactly one warning is due.
    Run(20);
    EXPECT_EQ(g_mirChat, std::vector<std::u16string>{u"Hall closes in 30 seconds."});
}

}  // namespace
