// The name entry: the library's verdict on guild tags and character names
// shown as marks and checklist rows, the box's three extra characters, the
// modes by the "yotd" flag and the entry's hidden mode list, a mode change
// dropping the text, and the joined widget never showing the availability
// row.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Services/VaraLib/GmName.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "tests/Engine/Controls/CtlEditTestSupport.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace NameCreatorTests {

using namespace Ui;

namespace {

std::string Marks(const NameCreatorCheckResult& r) {
    std::string out;
    for (uint32_t m : r.marks)
        out += m ? '^' : '.';
    return out;
}

TEST(NameCreatorRules, GuildTagsAndCharacterNamesAreMarkedWhereTheyBreakTheirRules) {
    const uint32_t tagMode = NameCreatorMode(5, false);
    NameCreatorCheckResult r;
    NameCreatorCheck(5, tagMode, u"A", &r);
    EXPECT_TRUE(r.failed & NAME_RULE_FLAG_MINIMUM_CHARS);
    EXPECT_FALSE(r.failed & NAME_RULE_FLAG_MAXIMUM_CHARS);
    EXPECT_EQ(Marks(r), ".");
    NameCreatorCheck(5, tagMode, u"ABCDE", &r);
    EXPECT_TRUE(r.failed & NAME_RULE_FLAG_MAXIMUM_CHARS);
    EXPECT_EQ(Marks(r), "....^");
    NameCreatorCheck(5, tagMode, u"ABC", &r);
    EXPECT_EQ(r.failed, 0u);

    // A character name: the characters past cchMax are marked and the
    // summary names the length.
    unsigned cchMin = 0, cchMax = 0;
    GmNameGetLimits(1, NAME_MODE_ENGLISH, &cchMin, &cchMax);
    for (unsigned extra = 1; extra <= NAME_CREATOR_EXTRA_CHARS; ++extra) {
        const std::u16string name = u"A" + std::u16string(cchMax + extra - 1, u'a');
        NameCreatorCheck(1, NAME_MODE_ENGLISH, name.c_str(), &r);
        EXPECT_EQ(Marks(r), std::string(cchMax, '.') + std::string(extra, '^')) << extra;
        EXPECT_EQ(NameCreatorSummaryText(r.failed, r.vacant), 47946u) << extra;
        EXPECT_EQ(NameCreatorRowText(0, NAME_MODE_ENGLISH, 1, !(r.failed & NameCreatorRowBits(0))), 48556u);
    }
    NameCreatorCheck(1, NAME_MODE_ENGLISH, u"Tamsin", &r);
    EXPECT_EQ(r.failed, 0u);
    EXPECT_EQ(Marks(r), "......");
}

TEST(NameCreatorRules, TheYotdFlagChecksInModeZeroWithoutTheModeHint) {
    EXPECT_EQ(NameCreatorMode(1, true), NAME_MODE_CHS);
    EXPECT_EQ(NameCreatorModeHint(1, NAME_MODE_CHS), 0u);
    EXPECT_EQ(NameCreatorMode(1, false), NAME_MODE_ENGLISH);
    EXPECT_EQ(NameCreatorModeHint(1, NAME_MODE_ENGLISH), 47588u);
    // Guild tags never show the hint.
    EXPECT_EQ(NameCreatorModeHint(5, NAME_MODE_ENGLISH), 0u);
    // The rows: every rule bit of the type's flags has its row; the
    // availability row only when asked for.
    const uint32_t rows = NameCreatorRows(1, NAME_MODE_ENGLISH, false);
    EXPECT_TRUE(rows & 1);
    EXPECT_TRUE(rows & 2);
    EXPECT_FALSE(rows >> NAME_CREATOR_ROW_AVAILABLE & 1);
    EXPECT_TRUE(NameCreatorRows(1, NAME_MODE_ENGLISH, true) >> NAME_CREATOR_ROW_AVAILABLE & 1);
    EXPECT_EQ(NameCreatorRowText(NAME_CREATOR_ROW_AVAILABLE, NAME_MODE_ENGLISH, 1, 2), 237376u);
    EXPECT_EQ(NameCreatorRowText(0, NAME_CREATOR_NO_MODE, 1, 1), 49800u);
}

struct TypeHost final : INameCreatorHost {
    uint32_t type = 1;
    int changes = 0, enters = 0;
    uint32_t CreatorType() override { return type; }
    void TextChanged() override { ++changes; }
    void EnterPressed() override { ++enters; }
};

class NameCreatorFrameTest : public UiCtlTest {
protected:
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        UiCtlTest::TearDown();
    }
    CNameCreator* Make(TypeHost* host) {
        m_frame = FrameCreate(m_parent, 48, 31, NameCreatorProc, host);
        FrameSetPosSize(m_frame, Coord2f{10, 10}, Coord2f{400, 300});
        Update();
        return static_cast<CNameCreator*>(FrameGetInstance(m_frame));
    }
    uint32_t m_frame = 0;
};

TEST_F(NameCreatorFrameTest, TheBoxRefusesPastThreeExtraCharactersAndTheChecklistFollowsTheText) {
    TypeHost host;
    CNameCreator* creator = Make(&host);
    ASSERT_TRUE(creator);
    CNameCreatorEntry* entry = creator->GetEntry();
    CNameCreatorRules* rules = creator->GetRules();
    ASSERT_TRUE(entry && rules);
    // Before anything is typed every rule counts as failed.
    EXPECT_FALSE(entry->IsValid());
    unsigned cchMin = 0, cchMax = 0;
    GmNameGetLimits(1, entry->GetNameMode(), &cchMin, &cchMax);
    // Typed as a player types: one character at a time.
    const uint32_t edit = FrameGetChild(entry->GetEdit(), CTL_EDIT_BOX_CHILD_EDIT);
    for (uint32_t i = 0; i < cchMax + NAME_CREATOR_EXTRA_CHARS + 4; ++i) {
        FrameKeyRecord key{i ? u'b' : u'B', 0, 0, 0};
        FrameMsgSend(FrameFromId(edit), FRAME_MSG_CHAR, &key, nullptr);
    }
    Update();
    EXPECT_EQ(entry->GetTextLength(), cchMax + NAME_CREATOR_EXTRA_CHARS);
    EXPECT_TRUE(entry->GetFailedRuleFlags() & NAME_RULE_FLAG_MAXIMUM_CHARS);
    EXPECT_GT(host.changes, 0);
    auto* maxRow = static_cast<CNameCreatorRuleRow*>(FrameGetInstance(rules->GetRow(0)));
    ASSERT_TRUE(maxRow);
    EXPECT_EQ(maxRow->GetState(), 0u);
    EXPECT_EQ(maxRow->GetTextId(), 48556u);
    // The joined widget never shows the availability row.
    EXPECT_FALSE(rules->GetRow(NAME_CREATOR_ROW_AVAILABLE));

    entry->SetText(u"Tamsin");
    rules->Refresh();
    EXPECT_TRUE(entry->IsValid());
    EXPECT_EQ(maxRow->GetState(), 1u);
    EXPECT_EQ(maxRow->GetTextId(), 48874u);

    // Another mode: a new box, empty.
    entry->SelectNameMode(NAME_MODE_CHS);
    EXPECT_EQ(entry->GetTextLength(), 0u);
    EXPECT_EQ(entry->GetNameMode(), static_cast<uint32_t>(NAME_MODE_CHS));
}

TEST_F(NameCreatorFrameTest, TheEntryKeepsTheOfferedModesInAHiddenListAndYotdIgnoresIt) {
    struct Case {
        uint32_t yotd;
        std::vector<int32_t> offered;
        uint32_t mode;
    };
    for (const Case& c : {Case{0, {NAME_MODE_ENGLISH}, NAME_MODE_ENGLISH},
                          Case{1, {NAME_MODE_CHS, NAME_MODE_ENGLISH}, NAME_MODE_CHS}}) {
        ParamSetFlag(PARAM_FLAG_YOTD, c.yotd);
        TypeHost host;
        CNameCreator* creator = Make(&host);
        ASSERT_TRUE(creator);
        CNameCreatorEntry* entry = creator->GetEntry();
        ASSERT_TRUE(entry);
        const uint32_t list = entry->GetModeList(), label = entry->GetModeLabel();
        ASSERT_TRUE(list && label) << c.yotd;
        // Modes are offered: the list and its label stay out of sight and
        // the box takes the entry's whole height.
        EXPECT_FALSE(FrameIsShown(list)) << c.yotd;
        EXPECT_FALSE(FrameIsShown(label)) << c.yotd;
        const Rect2f box = FrameGetRect(entry->GetEdit());
        const Rect2f whole = FrameGetRect(FrameGetChild(m_frame, NAME_CREATOR_CHILD_ENTRY));
        EXPECT_FLOAT_EQ(box.y1 - box.y0, whole.y1 - whole.y0) << c.yotd;
        for (int32_t mode = 0; mode < int32_t(NAME_MODES); ++mode)
            EXPECT_EQ(CtlDropListHasEntry(list, mode),
                      std::find(c.offered.begin(), c.offered.end(), mode) != c.offered.end())
                << c.yotd << " " << mode;
        EXPECT_EQ(CtlDropListGetSelectedValue(list), c.offered[0]) << c.yotd;
        EXPECT_EQ(entry->GetNameMode(), c.mode) << c.yotd;
        // Choosing in the list: the mode in use again keeps the typed name;
        // with "yotd" another mode is ignored, mode 0 stays.
        entry->SetText(u"Tamsin");
        CtlDropListSetSelection(list, c.offered.back());
        EXPECT_EQ(entry->GetNameMode(), c.mode) << c.yotd;
        EXPECT_EQ(entry->GetTextLength(), 6u) << c.yotd;
    }
    ParamSetFlag(PARAM_FLAG_YOTD, 0);
}

TEST_F(NameCreatorFrameTest, AHostPanelGoesWithTheEntryHoldingTheKeyboard) {
    TypeHost host;
    const uint32_t panel = FrameCreate(m_parent, 0, 32, UiTestPageProc, nullptr);
    const uint32_t creator = FrameCreate(panel, 0, 0, NameCreatorProc, &host);
    FrameSetPosSize(panel, Coord2f{0, 0}, Coord2f{300, 200});
    Update();
    const auto* joined = static_cast<CNameCreator*>(FrameGetInstance(creator));
    ASSERT_TRUE(joined && joined->GetEntry());
    FrameSetFocus(creator);
    Update();
    EXPECT_TRUE(FrameHasKeyFocus(joined->GetEntry()->GetEdit()) ||
                FrameHasKeyFocus(FrameGetChild(joined->GetEntry()->GetEdit(), CTL_EDIT_BOX_CHILD_EDIT)));
    FrameDestroy(panel);
    Update();
    EXPECT_FALSE(FrameIsValid(creator));
}

}  // namespace

}  // namespace NameCreatorTests
