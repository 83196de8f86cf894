// A skill fact's line: which icons it shows by the fact's kind, what skills
// it names and which of them have icons; and the line widget's icons, its
// stack count over the icon's corner and its text.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFact.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;

namespace {

// Four different file ids, so the texture name a check reads back tells which source the icon came
// from: the fact itself, its kind, the buff or the other skill.
constexpr uint32_t ICON_OWN = 0x40001, ICON_KIND = 0x40002, ICON_BUFF = 0x40003, ICON_OTHER = 0x40004;

std::u16string Name(uint32_t fileId) { return CtlArtFileName(fileId).chars; }
const std::u16string DEFAULT = Name(SD_FACT_DEFAULT_ICON);

// A text in the arena, as content holds a file name.
const char16_t* ArenaText(const std::u16string& text) {
    // The size is in bytes: two for each char16_t, with one more character for the terminator. A
    // three-letter name takes 2 * (3 + 1) = 8 bytes. The allocation gives an offset, which
    // ContentArenaRange turns into a pointer.
    const uint32_t at = ContentArenaAlloc(2 * (text.size() + 1));
    char16_t* chars = reinterpret_cast<char16_t*>(ContentArenaRange(at, static_cast<uint32_t>(2 * (text.size() + 1))));
    text.copy(chars, text.size());
    // basic_string::copy writes no terminator, so it is added by hand; the name is read back as a
    // null-terminated string.
    chars[text.size()] = 0;
    return chars;
}

// A skill record with the icon (0: none); its arena offset.
uint32_t SkillWithIcon(uint32_t fileId) {
    // With fileId 0 the icon field is never written, and the cases below count such a record as a
    // skill without an icon.
    const uint32_t skill = ContentArenaAlloc(ContentSchema::SKILL_RECORD_BYTES);
    // The record holds the name's arena offset in little-endian form, not a pointer. The name must
    // therefore be in the arena itself, which is why it goes through ArenaText.
    if (fileId)
        BytesStoreLe32(ContentArenaRange(skill + ContentSchema::SKILL_ICON_FILE, 4),
                       ContentArenaOffsetOf(ArenaText(Name(fileId))));
    return skill;
}

// A skill cell carries the record's arena offset as its raw value, so the results of SkillWithIcon
// can be passed straight in.
SdFactCell SkillCell(uint32_t skill) { return {SD_CELL_SKILL, skill}; }

// The icon lookups are plain functions over a fact view, so this fixture starts the arena and no
// frames.
class SdFactIcons : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, which would otherwise allocate
    // records from an arena that did not start.
    void SetUp() override { ASSERT_TRUE(ContentArenaStartup()); }
};

// Each row gives a fact's kind, which icons of its own it has and its three cells, then the first
// and second icon expected. An empty second name means the kind shows one icon only; DEFAULT there
// means the second place exists but its skill has no icon or is absent.
TEST_F(SdFactIcons, TheLineTakesTheFactsIconElseItsSkillsElseItsKindsElseTheDefault) {
    const uint32_t buff = SkillWithIcon(ICON_BUFF), other = SkillWithIcon(ICON_OTHER), bare = SkillWithIcon(0);
    const char16_t* own = ArenaText(Name(ICON_OWN));
    const char16_t* kind = ArenaText(Name(ICON_KIND));
    // An empty cell that fills a place before the skill, since the position of a skill among the
    // cells decides which icon it gives.
    const SdFactCell none{};
    const struct {
        uint32_t dataType;
        bool ownIcon, kindIcon;
        // Rows may list fewer than three cells; aggregate initialization leaves the others as
        // default cells.
        SdFactCell cells[3];
        std::u16string first, second;
    } cases[] = {
        {11, true, true, {}, Name(ICON_OWN), u""},                                    // its own icon first
        {11, false, true, {}, Name(ICON_KIND), u""},                                  // else its kind's
        {4, false, false, {}, DEFAULT, u""},                                          // else the default
        {2, false, true, {none, SkillCell(buff)}, Name(ICON_BUFF), u""},              // a buff: the buff's
        {2, false, true, {none, SkillCell(bare)}, DEFAULT, u""},                      // a buff without icon
        {2, false, true, {}, DEFAULT, u""},                                           // no buff at all
        {3, false, true, {SkillCell(buff)}, Name(ICON_BUFF), u""},                    // the buff of cell 0
        {17, false, true, {none, SkillCell(buff), SkillCell(other)}, Name(ICON_OTHER), Name(ICON_BUFF)},
        {17, false, true, {none, SkillCell(bare), SkillCell(other)}, Name(ICON_OTHER), DEFAULT},
        {18, false, true, {SkillCell(other), SkillCell(buff)}, Name(ICON_OTHER), Name(ICON_BUFF)},
        {18, false, true, {SkillCell(other)}, Name(ICON_OTHER), DEFAULT},             // no second skill
        {17, true, true, {none, SkillCell(buff), SkillCell(other)}, Name(ICON_OWN), Name(ICON_BUFF)},
    };
    // In kind 17 the first icon comes from cell 2 and the second from cell 1, while in kind 18
    // they come from cells 0 and 1. A fact's own icon replaces the first one only: the last row
    // still expects the buff's icon in second place.
    for (const auto& c : cases) {
        SdFactView fact;
        fact.dataType = c.dataType;
        fact.icon = c.ownIcon ? own : nullptr;
        fact.kindIcon = c.kindIcon ? kind : nullptr;
        for (uint32_t i = 0; i < 3; ++i)
            fact.cells[i] = c.cells[i];
        EXPECT_EQ(SdFactGetIcon(fact), c.first) << c.dataType;
        EXPECT_EQ(SdFactGetSecondIcon(fact), c.second) << c.dataType;
    }
}

// Drives the real line widget in a frame and reads the result from its child frames. Setters are
// followed by Update before positions and visibility are checked, so that the layout has been
// brought up to date.
class SdFactLine : public UiCtlTest {
protected:
    void SetUp() override {
        // The base set-up goes first, because the strings and the parent frame used below belong
        // to it.
        UiCtlTest::SetUp();
        ASSERT_TRUE(ContentArenaStartup());
        // Short wordings that make the results easy to read: label 901 and a duration of three
        // seconds give "Bleeding (3s)", and label 902 with 600 gives "Range: 600". The text "?"
        // marks a missing name.
        for (const auto& [id, text] : {std::pair<uint32_t, const char16_t*>{47494, u"%str1%: %str2%"},
                                       {49626, u"%str1% (%str2%s)"}, {49627, u"%str1%"}, {49780, u"%num1%"},
                                       {49787, u"%str1%"}, {49789, u""}, {49800, u"?"}, {48645, u"%num1%"},
                                       {901, u"Bleeding"}, {902, u"Range"}, {141456, u"Area"},
                                       {141457, u"Used on"}, {73001, u"Circle"}, {187503, u"Ally"},
                                       {224044, u"Strength"}, {171917, u"Unblockable"}, {49151, u"Stuns"}})
            m_strings.Set(0, id, text);
        // The line object belongs to the frame created with SdFactProc, so the frame has to exist
        // before SdFactGet can find it.
        m_frame = FrameCreate(m_parent, 0, 40, SdFactProc, nullptr);
        FrameSetPosSize(m_frame, Coord2f{100, 100}, Coord2f{280, 40});
        m_line = SdFactGet(m_frame);
        ASSERT_NE(m_line, nullptr);
    }
    std::u16string Text(uint32_t child) const {
        TArray<char16_t> text;
        CtlTextGetDecodedText(FrameGetChild(m_frame, child), &text);
        // The decoded array may end in a terminator, which is dropped so that the string compares
        // equal to a literal. Testing the count first keeps an empty array from being indexed at
        // -1.
        return std::u16string(text.Data(), text.Count() && !text[text.Count() - 1] ? text.Count() - 1 : text.Count());
    }
    bool Shown(uint32_t child) const {
        const uint32_t frame = FrameGetChild(m_frame, child);
        // A child that was never created and one that is hidden both count as not shown.
        return frame && FrameIsShown(frame);
    }
    std::u16string Texture(uint32_t child) const {
        const uint32_t frame = FrameGetChild(m_frame, child);
        auto* image = frame ? static_cast<SimpleImage*>(FrameGetInstance(frame)) : nullptr;
        // A missing child, a missing image object and an unset texture all give an empty string,
        // so a failed lookup shows up as a failed comparison and not as a crash.
        return image && image->GetTexture() ? image->GetTexture() : u"";
    }
    // A buff fact of the bleeding with the stacks, for three seconds.
    SdFactView Buff(int32_t stacks, uint32_t buffSkill) const {
        SdFactView fact;
        fact.dataType = 2;
        fact.labelText = 901;
        // The cast keeps the bits of a negative count: -2 is stored as 0xFFFFFFFE.
        fact.cells[0] = {SD_CELL_INTEGER, static_cast<uint32_t>(stacks)};
        fact.cells[1] = SkillCell(buffSkill);
        // Durations are in milliseconds; 3000 is shown as "3s".
        fact.cells[2] = {SD_CELL_DURATION, 3000};
        return fact;
    }
    // One source serves the whole test, so repeated calls differ only in what the test changes on
    // purpose.
    CSdSourceRef m_source{new CSdSource};
    uint32_t m_frame = 0;
    SdFact* m_line = nullptr;
};

// The count never goes below 1, so 0 and -2 both read as 1. A count of 1 is kept but not drawn.
TEST_F(SdFactLine, ABuffFactCountsItsStacksOverTheIconsTopRightCornerFromTwo) {
    const uint32_t buff = SkillWithIcon(ICON_BUFF);
    // The described skill has no icon of its own, so the icon found below can only be the buff's.
    const void* skill = ContentArenaRange(SkillWithIcon(0), ContentSchema::SKILL_RECORD_BYTES);
    BytesStoreLe32(ContentArenaRange(buff + ContentSchema::SKILL_BUFF, 4), ContentArenaAlloc(16));
    const struct {
        int32_t stacks;
        uint32_t count;
        bool shown;
    } cases[] = {{3, 3, true}, {1, 1, false}, {0, 1, false}, {-2, 1, false}};
    // The same line is used for all rows. Going from 3 to 1 therefore also checks that a count
    // already on show is hidden again.
    for (const auto& c : cases) {
        const SdFactView fact = Buff(c.stacks, buff);
        m_line->SetSkillFact(skill, &fact, 0, m_source.Get());
        Update();
        EXPECT_EQ(m_line->GetStackCount(), c.count) << c.stacks;
        EXPECT_EQ(Shown(SD_FACT_CHILD_COUNT), c.shown) << c.stacks;
        EXPECT_EQ(Texture(SD_FACT_CHILD_ICON), Name(ICON_BUFF));
        EXPECT_EQ(Text(SD_FACT_CHILD_TEXT), u"Bleeding (3s)");
    }
    const SdFactView three = Buff(3, buff);
    // The loop ended on -2 with the count hidden, so this call has to bring it back. Slot 12
    // differs from the 0 passed before and cannot be a leftover.
    m_line->SetSkillFact(skill, &three, 12, m_source.Get());
    Update();
    EXPECT_EQ(m_line->GetSkillbarSlot(), 12u);
    const Rect2f icon = FrameGetScreenRect(FrameGetChild(m_frame, SD_FACT_CHILD_ICON));
    const Rect2f count = FrameGetScreenRect(FrameGetChild(m_frame, SD_FACT_CHILD_COUNT));
    const Rect2f text = FrameGetScreenRect(FrameGetChild(m_frame, SD_FACT_CHILD_TEXT));
    EXPECT_EQ(Text(SD_FACT_CHILD_COUNT), u"3");
    // The count and the icon share the corner at x1 and y1, so the count lies flush with it
    // whatever its own width.
    EXPECT_FLOAT_EQ(count.x1, icon.x1);
    EXPECT_FLOAT_EQ(count.y1, icon.y1);
    EXPECT_FLOAT_EQ(icon.x1 - icon.x0, SD_FACT_ICON_SIZE);
    EXPECT_GE(text.x0, icon.x1);  // the text after the icon
}

TEST_F(SdFactLine, AFactNamingTwoSkillsShowsBothIconsAndALaterLineWithOneHidesTheSecond) {
    const uint32_t buff = SkillWithIcon(ICON_BUFF), other = SkillWithIcon(ICON_OTHER);
    BytesStoreLe32(ContentArenaRange(buff + ContentSchema::SKILL_BUFF, 4), ContentArenaAlloc(16));
    const void* skill = ContentArenaRange(SkillWithIcon(0), ContentSchema::SKILL_RECORD_BYTES);
    SdFactView two;
    two.dataType = 17;
    two.cells[0] = {SD_CELL_INTEGER, 1};
    two.cells[1] = SkillCell(buff);
    two.cells[2] = SkillCell(other);
    m_line->SetSkillFact(skill, &two, 0, m_source.Get());
    Update();
    // Fatal, because the positions compared below are those of this second icon.
    ASSERT_TRUE(Shown(SD_FACT_CHILD_SECOND_ICON));
    EXPECT_EQ(Texture(SD_FACT_CHILD_ICON), Name(ICON_OTHER));
    EXPECT_EQ(Texture(SD_FACT_CHILD_SECOND_ICON), Name(ICON_BUFF));
    const Rect2f first = FrameGetScreenRect(FrameGetChild(m_frame, SD_FACT_CHILD_ICON));
    const Rect2f second = FrameGetScreenRect(FrameGetChild(m_frame, SD_FACT_CHILD_SECOND_ICON));
    // The icons touch with no gap, and the text starts no further left than the second icon's end.
    EXPECT_FLOAT_EQ(second.x0, first.x1);
    EXPECT_GE(FrameGetScreenRect(FrameGetChild(m_frame, SD_FACT_CHILD_TEXT)).x0, second.x1);

    SdFactView range;
    range.dataType = 4;
    range.labelText = 902;
    // A number cell holds the bits of a 32-bit float: 0x44160000 is 1.171875 * 512 = 600.
    range.cells[0] = {SD_CELL_NUMBER, 0x44160000};  // 600
    m_line->SetSkillFact(skill, &range, 0, m_source.Get());
    Update();
    EXPECT_FALSE(Shown(SD_FACT_CHILD_SECOND_ICON));
    EXPECT_EQ(Texture(SD_FACT_CHILD_ICON), DEFAULT);
    EXPECT_EQ(Text(SD_FACT_CHILD_TEXT), u"Range: 600");
    const Rect2f text = FrameGetScreenRect(FrameGetChild(m_frame, SD_FACT_CHILD_TEXT));
    // The second icon's rectangle was read before the range fact was set, so the text is compared
    // with the place that icon used to take.
    EXPECT_LT(text.x0, second.x1);  // the text moved up to the one icon
}

TEST_F(SdFactLine, NoFactShowsTheMissingNameWithoutIconOrCount) {
    const uint32_t buff = SkillWithIcon(ICON_BUFF);
    BytesStoreLe32(ContentArenaRange(buff + ContentSchema::SKILL_BUFF, 4), ContentArenaAlloc(16));
    const void* skill = ContentArenaRange(SkillWithIcon(0), ContentSchema::SKILL_RECORD_BYTES);
    const SdFactView three = Buff(3, buff);
    m_line->SetSkillFact(skill, &three, 0, m_source.Get());
    Update();
    // Without a count on show first, the check that it is gone later would prove nothing.
    ASSERT_TRUE(Shown(SD_FACT_CHILD_COUNT));
    m_line->SetFact(nullptr, m_source.Get());
    Update();
    EXPECT_EQ(Text(SD_FACT_CHILD_TEXT), u"?");
    EXPECT_FALSE(Shown(SD_FACT_CHILD_ICON));
    EXPECT_FALSE(Shown(SD_FACT_CHILD_COUNT));
    const Rect2f text = FrameGetScreenRect(FrameGetChild(m_frame, SD_FACT_CHILD_TEXT));
    // With no icon, not even the default one, the text starts at the line's own left edge.
    EXPECT_FLOAT_EQ(text.x0, FrameGetScreenRect(m_frame).x0);
}

// The lines of a skill's own fields: each setter's text and icon, the
// types the line then holds, and a same-kind call for the same skill and
// source that leaves the line as it is.
TEST_F(SdFactLine, TheSkillsOwnLinesShowTheirTextAndIconAndKeepTheirTypes) {
    const uint32_t skillOffset = SkillWithIcon(0);
    const uint32_t ability = ContentArenaAlloc(ContentSchema::ABILITY_BYTES);
    // The bits of 2.5 as a 32-bit float, 1.25 * 2. The line shows it as the whole number 3.
    BytesStoreLe32(ContentArenaRange(ability + ContentSchema::ABILITY_LINE_VALUE, 4), 0x40200000);  // 2.5
    BytesStoreLe32(ContentArenaRange(skillOffset + ContentSchema::SKILL_ABILITY, 4), ability);
    const void* skill = ContentArenaRange(skillOffset, ContentSchema::SKILL_RECORD_BYTES);
    // A second record with no ability set. It gives the "no ability" row its case and also serves
    // as a different skill for the rows that must not count as a repeated call.
    const void* noAbility = ContentArenaRange(SkillWithIcon(0), ContentSchema::SKILL_RECORD_BYTES);
    CSdSource* source = m_source.Get();
    // The rows run in order on one line, each starting from what the row before left. Area 10 and
    // interact 7 are the values read when the line is not of that type. Type 9 has no name, so its
    // text is "?", yet the type itself is kept. The rows for flag 3 and skill flag 8 pass the
    // other skill, because a second flag call for the same skill would leave the old text.
    const struct {
        const char* name;
        std::function<void()> set;
        std::u16string text;
        uint32_t icon, area, interact;
    } cases[] = {
        {"area", [&] { m_line->SetAreaType(skill, 1, source); }, u"Area: Circle", 0x3053D, 1, 7},
        {"interact after area", [&] { m_line->SetInteractType(skill, 2, source); }, u"Used on: Ally", 0x3053E, 10, 2},
        {"interact past the names", [&] { m_line->SetInteractType(skill, 9, source); }, u"Used on: ?", 0x3053E, 10, 9},
        {"area after interact", [&] { m_line->SetAreaType(skill, 1, source); }, u"Area: Circle", 0x3053D, 1, 7},
        {"flag 4", [&] { m_line->SetFlagLine(skill, 4, source); }, u"Unblockable", SD_FACT_DEFAULT_ICON, 10, 7},
        {"flag 3", [&] { m_line->SetFlagLine(noAbility, 3, source); }, u"?", SD_FACT_DEFAULT_ICON, 10, 7},
        {"skill flag 32", [&] { m_line->SetSkillFlagLine(skill, 32, source); }, u"Stuns", 0x3053B, 10, 7},
        {"skill flag 8", [&] { m_line->SetSkillFlagLine(noAbility, 8, source); }, u"?", SD_FACT_DEFAULT_ICON, 10, 7},
        {"ability value", [&] { m_line->SetAbilityValueLine(skill, source); }, u"Strength: 3", 0x30546, 10, 7},
        {"no ability", [&] { m_line->SetAbilityValueLine(noAbility, source); }, u"?", 0x30546, 10, 7},
        {"same kind, skill and source", [&] { m_line->SetAbilityValueLine(noAbility, source); }, u"?", 0x30546, 10,
         7},
    };
    for (const auto& c : cases) {
        // The setter runs here and not while the table is built; otherwise every row would be
        // checked against the last call's result.
        c.set();
        Update();
        EXPECT_EQ(Text(SD_FACT_CHILD_TEXT), c.text) << c.name;
        EXPECT_EQ(Texture(SD_FACT_CHILD_ICON), Name(c.icon)) << c.name;
        EXPECT_EQ(m_line->GetAreaType(), c.area) << c.name;
        EXPECT_EQ(m_line->GetInteractType(), c.interact) << c.name;
        EXPECT_FALSE(Shown(SD_FACT_CHILD_COUNT)) << c.name;
    }
    // The same kind for the same skill and source keeps the line: a flag
    // line asked for another kind stays.
    m_line->SetFlagLine(skill, 4, source);
    // In the table flag 3 gave "?", but there it came with another skill.
    m_line->SetFlagLine(skill, 3, source);
    Update();
    EXPECT_EQ(Text(SD_FACT_CHILD_TEXT), u"Unblockable");
    // A fact line after an area line holds no area type.
    m_line->SetAreaType(skill, 1, source);
    SdFactView range;
    range.dataType = 4;
    range.labelText = 902;
    range.cells[0] = {SD_CELL_NUMBER, 0x44160000};  // 600
    m_line->SetSkillFact(skill, &range, 0, source);
    Update();
    EXPECT_EQ(Text(SD_FACT_CHILD_TEXT), u"Range: 600");
    // The area call before it had set type 1, which must not outlive the change to a fact line.
    EXPECT_EQ(m_line->GetAreaType(), SD_FACT_NO_AREA_TYPE);
}

}  // namespace
