// The downed HUD's VIP skill badge: when it may be used, what a press does
// during a cool-down and out of it, and what the cool-down shows.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/EconRestrictDialog/DwnVipSkill.h"
#include "Vara/Ui/Widgets/ToolTip/TtVipSkill.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DwnVipSkillTestFile {

// What the badge's sources report. The defaults, no cool-down and state 2, describe a downed
// character, so a badge made without further setup is usable.
struct Account {
    uint32_t cooldown = 0;
    uint32_t state = 2;
    // Counts calls of the use source, so a test can tell a press that reached the skill from one
    // that was ignored.
    int uses = 0;
};
// Global because the source lambdas capture nothing. They read it at call time, so a test may
// change it after SetUp has installed them.
inline Account g_account;

class DwnVipSkillTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // Drops what the previous test left behind, above all its use count.
        g_account = Account{};
        DwnVipSkillSources sources;
        sources.hasPlayer = [] { return true; };
        sources.cooldownSeconds = [] { return g_account.cooldown; };
        sources.characterState = [] { return g_account.state; };
        sources.use = [] {
            ++g_account.uses;
            return true;
        };
        DwnVipSkillSetSources(sources);
    }
    void TearDown() override {
        // The badge goes first, while its sources are still in place. The id may be 0 here, since
        // some tests destroy their badges themselves and one never makes any.
        FrameDestroyIfValid(m_badge);
        DwnVipSkillSetSources({});
        UiCtlTest::TearDown();
    }
    // Account values should be set before this call, as the badge is built and stepped here. It
    // overwrites m_badge, so a caller that loops must destroy the old badge first.
    void Make() {
        m_badge = FrameCreate(m_parent, 0x10, 6, DwnVipSkillProc, nullptr);
        FrameSetPosSize(m_badge, Coord2f{300, 300}, FrameGetNativeSize(m_badge));
        Step(0);
    }
    // False for a missing child as well as a hidden one, so a false result does not tell the two
    // apart.
    bool Shown(uint32_t code) const {
        const uint32_t child = FrameGetChild(m_badge, code);
        return child && FrameIsShown(child);
    }
    // Moves the pointer onto the badge and lets that take effect before the button goes down. The
    // point lies 39 units in from the badge's corner at 300 on both axes. The button stays held;
    // releasing it is left to the test.
    void Press() {
        MoveTo(339, 339);
        Step(0);
        Down(0, 339, 339);
        Step(0);
    }
    uint32_t m_badge = 0;
};

TEST_F(DwnVipSkillTest, UsableOnlyWhileDownedOrDefeatedAndNoCooldownRuns) {
    struct Case {
        uint32_t cooldown, state;
        bool usable;
    };
    const Case cases[] = {
        {0, 2, true},    // downed
        {0, 1, true},    // defeated
        {0, 3, true},    // no character
        {0, 0, false},   // alive: never
        {90, 2, false},  // a cool-down runs
        {90, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cooldown << " " << c.state);
        g_account.cooldown = c.cooldown, g_account.state = c.state;
        EXPECT_EQ(DwnVipSkillIsUsable(), c.usable);
        Make();
        EXPECT_EQ(DwnVipSkillBadgeColor(m_badge), c.usable ? DWN_VIP_SKILL_USABLE_COLOR : DWN_VIP_SKILL_GREY_COLOR);
        // The clock follows the cool-down alone, not usability: {0, 0} gives a grey badge without
        // a clock, {90, 0} a grey badge with one.
        EXPECT_EQ(Shown(DWN_VIP_SKILL_CHILD_CLOCK), c.cooldown != 0);
        EXPECT_EQ(Shown(DWN_VIP_SKILL_CHILD_CLOCK_FRAME), c.cooldown != 0);
        // Clears the member along with the frame, so TearDown is not left with the id of a
        // destroyed badge.
        FrameDestroy(std::exchange(m_badge, 0u));
    }
}

TEST_F(DwnVipSkillTest, APressUsesTheSkillAndShowsThePressedLookUntilRelease) {
    Make();
    Press();
    // The use is counted while the button is still down, so the skill fires on the press and not
    // on the release.
    EXPECT_EQ(g_account.uses, 1);
    EXPECT_TRUE(Shown(DWN_VIP_SKILL_CHILD_PRESSED));
    EXPECT_TRUE(Shown(DWN_VIP_SKILL_CHILD_HOVER));
    Up(0, 339, 339);
    Step(0);
    EXPECT_FALSE(Shown(DWN_VIP_SKILL_CHILD_PRESSED));
}

TEST_F(DwnVipSkillTest, APressDuringACooldownDoesNothingAndHoverShowsNoHighlight) {
    g_account.cooldown = 30;
    Make();
    Press();
    EXPECT_EQ(g_account.uses, 0);
    EXPECT_FALSE(Shown(DWN_VIP_SKILL_CHILD_PRESSED));
    EXPECT_FALSE(Shown(DWN_VIP_SKILL_CHILD_HOVER));
    // The cool-down ends: the badge is told and may be used again.
    g_account.cooldown = 0;
    // Changing the account alone does not notify the badge. The pointer has not moved since the
    // press, so the highlight checked below must come from this update and not from a new hover.
    DwnVipSkillUpdate(m_badge);
    EXPECT_EQ(DwnVipSkillBadgeColor(m_badge), DWN_VIP_SKILL_USABLE_COLOR);
    EXPECT_TRUE(Shown(DWN_VIP_SKILL_CHILD_HOVER));
    EXPECT_FALSE(Shown(DWN_VIP_SKILL_CHILD_CLOCK));
}

// Coded words in notation.
std::string NotationOf(const char16_t* words) {
    TArray<char16_t> out;
    TextNotationFormat(words, 4096, &out);
    std::string text;
    // Stops at a terminating zero or at the end of the array, whichever comes first. The cast
    // keeps one byte per character, which is enough for plain ASCII notation.
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

// A text child's coded text in notation ("-" without the child).
std::string Notation(uint32_t frame, uint32_t code) {
    const uint32_t child = FrameGetChild(frame, code);
    if (!child)
        return "-";
    TArray<char16_t> coded;
    CtlTextGetCodedText(child, &coded);
    // An existing child without text gives an empty string, which keeps it distinct from the "-"
    // of a missing child.
    return coded.Count() && coded[0] ? NotationOf(coded.Data()) : "";
}

// The pointer on the badge opens the skill's tooltip, which stays while it
// rests there: its title, its timer and the text for the character's state.
TEST_F(DwnVipSkillTest, ThePointerOnTheBadgeShowsTheSkillsTooltipForTheCharactersState) {
    // The tooltip reads its cool-down through a source of its own, separate from the badge's, so
    // both are pointed at the same account value.
    Ui::TtVipSkillSetCooldownSource([](uint32_t skill) { return skill == DWN_VIP_SKILL ? g_account.cooldown : 0u; });
    struct Case {
        uint32_t state;
        const char* text;
    };
    for (const Case c : {Case{2, "{288114}"}, Case{1, "{288110}"}}) {
        SCOPED_TRACE(c.state);
        g_account.state = c.state, g_account.cooldown = 75;
        Make();
        MoveTo(339, 339);
        Step(0);
        const uint32_t tooltip = FrameGetTooltip();
        ASSERT_NE(tooltip, 0u);
        EXPECT_EQ(FrameGetParent(tooltip), m_badge);
        Step(1.5f);
        // The same id after 1.5 seconds shows that the tooltip was kept, not closed and opened
        // again.
        ASSERT_EQ(FrameGetTooltip(), tooltip);
        const uint32_t content = CtlTooltipGetContentFrame(tooltip);
        ASSERT_TRUE(FrameHasClass(content, Ui::TtVipSkillProc));
        EXPECT_EQ(Notation(content, Ui::TT_VIP_SKILL_CHILD_TITLE), "{288089}");
        EXPECT_EQ(Notation(content, Ui::TT_VIP_SKILL_CHILD_TEXT), c.text);
        EXPECT_TRUE(FrameIsShown(FrameGetChild(content, Ui::TT_VIP_SKILL_CHILD_TIMER)));
        EXPECT_FALSE(FrameIsShown(FrameGetChild(content, Ui::TT_VIP_SKILL_CHILD_NOTE)));
        // Well outside the badge, which starts at 300, so the tooltip has to close.
        MoveTo(100, 100);
        Step(0);
        EXPECT_EQ(FrameGetTooltip(), 0u);
        FrameDestroy(std::exchange(m_badge, 0u));
    }
    Ui::TtVipSkillSetCooldownSource(nullptr);
}

// The tooltip by itself: each line only when given, the timer's time left
// by its skill, and the gap before a note.
TEST_F(DwnVipSkillTest, TheVipSkillTooltipShowsOnlyTheGivenLines) {
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds: three units that are not zero, so the limit
    // of two in the timer check below matters.
    Ui::TtVipSkillSetCooldownSource([](uint32_t skill) { return skill == 3 ? 3725u : 0u; });
    const auto make = [&](const Ui::TtVipSkillData& data) {
        const uint32_t tip = FrameCreate(m_parent, 0, 20, Ui::TtVipSkillProc, const_cast<Ui::TtVipSkillData*>(&data));
        // The tip takes the size it measures within a 400 by 400 limit, which lets the height
        // comparison at the end reflect its lines.
        FrameSetPosSize(tip, Coord2f{50, 50}, FrameMeasure(tip, Coord2f{400, 400}));
        Step(0);
        return tip;
    };
    const auto shown = [](uint32_t tip, uint32_t code) {
        const uint32_t child = FrameGetChild(tip, code);
        return child && FrameIsShown(child);
    };
    using namespace Ui;
    const uint32_t empty = make(TtVipSkillData{});
    // Relies on the child codes running without gaps from the title to the note.
    for (uint32_t code = TT_VIP_SKILL_CHILD_TITLE; code <= TT_VIP_SKILL_CHILD_NOTE; ++code)
        EXPECT_FALSE(shown(empty, code)) << code;
    FrameDestroy(empty);

    // These arrays must outlive the make calls, because the tooltip data holds only raw pointers
    // into them.
    const TArray<char16_t> title = UiText(288089), text = UiText(288114), note = UiText(103946);
    // With 0 as the second field the icon and timer stay hidden, even though skill 3 has time
    // left.
    const uint32_t plain = make(TtVipSkillData{3, 0, title.Data(), text.Data(), nullptr});
    EXPECT_TRUE(shown(plain, TT_VIP_SKILL_CHILD_TITLE));
    EXPECT_TRUE(shown(plain, TT_VIP_SKILL_CHILD_TEXT));
    EXPECT_FALSE(shown(plain, TT_VIP_SKILL_CHILD_ICON));
    EXPECT_FALSE(shown(plain, TT_VIP_SKILL_CHILD_TIMER));
    const uint32_t noted = make(TtVipSkillData{3, 1, title.Data(), text.Data(), note.Data()});
    EXPECT_TRUE(shown(noted, TT_VIP_SKILL_CHILD_ICON));
    EXPECT_TRUE(shown(noted, TT_VIP_SKILL_CHILD_TIMER));
    // The time left of its own skill, in two units.
    EXPECT_EQ(Notation(noted, TT_VIP_SKILL_CHILD_TIMER), NotationOf(ConstTimeFormatDuration(3725, 2, false).words));
    EXPECT_EQ(Notation(noted, TT_VIP_SKILL_CHILD_NOTE), "{103946}");
    // The note stands a gap of 8 under the text (y grows upwards).
    const Rect2f textRect = FrameGetRect(FrameGetChild(noted, TT_VIP_SKILL_CHILD_TEXT));
    const Rect2f noteRect = FrameGetRect(FrameGetChild(noted, TT_VIP_SKILL_CHILD_NOTE));
    EXPECT_FLOAT_EQ(textRect.y0 - noteRect.y1, TT_VIP_SKILL_GAP);
    // More than the gap alone, since the note's own height adds to the taller tip too.
    EXPECT_GT(FrameGetRect(noted).y1 - FrameGetRect(noted).y0, FrameGetRect(plain).y1 - FrameGetRect(plain).y0 +
                                                                   TT_VIP_SKILL_GAP);
    FrameDestroy(plain);
    FrameDestroy(noted);
    TtVipSkillSetCooldownSource(nullptr);
}

}  // namespace DwnVipSkillTestFile
