// The credits roll over credits records made in the content arena: the
// name lists' two forms, the headings' gaps and widths, the roll's length
// and that a resize only lengthens it, and what a record without entries
// or a list with an empty name shows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameText.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Widgets/Credits/Credits.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

namespace CreditsFields = CreditsSchema;

struct Entry {
    uint32_t type;
    uint32_t data;
};

class CreditsTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        ASSERT_TRUE(ContentArenaStartup());
        m_strings.Set(0, 900, u"Producers");
        m_strings.Set(0, 901, u"Art");
    }
    void TearDown() override {
        FrameDestroyIfValid(m_roll);
        Update();
        UiCtlTest::TearDown();
    }
    static void Put(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }
    static uint32_t Text(const char16_t* text) {
        const size_t chars = std::char_traits<char16_t>::length(text) + 1;
        const uint32_t at = ContentArenaAlloc(chars * 2);
        std::memcpy(ContentArenaRange(at, static_cast<uint32_t>(chars * 2)), text, chars * 2);
        return at;
    }
    static uint32_t Heading(uint32_t text, uint32_t style) {
        const uint32_t at = ContentArenaAlloc(CreditsFields::HEADING_BYTES);
        Put(at + CreditsFields::HEADING_TEXT, text);
        Put(at + CreditsFields::HEADING_STYLE, style);
        return at;
    }
    // A name list; a null name leaves its slot without a string.
    static uint32_t Names(uint32_t title, uint32_t columns, uint32_t flags, const std::vector<const char16_t*>& names) {
        const uint32_t at = ContentArenaAlloc(CreditsFields::NAMES_BYTES);
        const uint32_t list = ContentArenaAlloc(names.size() * CreditsFields::NAME_BYTES + 8);
        for (size_t i = 0; i < names.size(); ++i)
            Put(list + static_cast<uint32_t>(i) * CreditsFields::NAME_BYTES + CreditsFields::NAME_TEXT, names[i] ? Text(names[i]) : 0);
        Put(at + CreditsFields::NAMES_TITLE, title);
        Put(at + CreditsFields::NAMES_COLUMNS, columns);
        Put(at + CreditsFields::NAMES_LIST, list);
        Put(at + CreditsFields::NAMES_COUNT, static_cast<uint32_t>(names.size()));
        Put(at + CreditsFields::NAMES_FLAGS, flags);
        return at;
    }
    static const void* Record(const std::vector<Entry>& entries) {
        const uint32_t record = ContentArenaAlloc(CreditsFields::CREDITS_RECORD_BYTES);
        const uint32_t list = ContentArenaAlloc(entries.size() * CreditsFields::ENTRY_BYTES + 8);
        for (size_t i = 0; i < entries.size(); ++i) {
            Put(list + static_cast<uint32_t>(i) * CreditsFields::ENTRY_BYTES + CreditsFields::ENTRY_TYPE, entries[i].type);
            Put(list + static_cast<uint32_t>(i) * CreditsFields::ENTRY_BYTES + CreditsFields::ENTRY_DATA, entries[i].data);
        }
        Put(record + ContentSchema::RECORD_TYPE, CreditsFields::CONTENT_TYPE_CREDITS);
        Put(record + CreditsFields::CREDITS_ENTRIES, list);
        Put(record + CreditsFields::CREDITS_ENTRY_COUNT, static_cast<uint32_t>(entries.size()));
        return ContentArenaRange(record, CreditsFields::CREDITS_RECORD_BYTES);
    }
    Credits* Roll(const std::vector<Entry>& entries, bool hold, Coord2f size = {800, 300}) {
        m_roll = FrameCreate(m_parent, 0, 13, CreditsProc, nullptr);
        FrameSetPosSize(m_roll, Coord2f{0, 0}, size);
        auto* roll = static_cast<Credits*>(FrameGetInstance(m_roll));
        roll->SetCredits(Record(entries), hold);
        Update();
        return roll;
    }
    uint32_t Entry(uint32_t index) const { return FrameGetChild(m_roll, index); }
    static Rect2f At(uint32_t frame) { return FrameGetScreenRect(frame); }
    static std::u16string Plain(uint32_t frame) {
        Decode();
        TArray<char16_t> text;
        if (frame)
            CtlTextGetPlainText(frame, &text);
        return text.Count() ? std::u16string(text.Data()) : std::u16string();
    }
    uint32_t m_roll = 0;
};

// Columns 0 with a title and flag bit 0 with three columns are laid out
// side by side (the title to the right of its column, the names to the
// left of theirs, 12 apart); three columns without a title make a grid of
// rows of three, each name centred in its column 185 wide.
TEST_F(CreditsTest, NameListsSideBySideOrInAGrid) {
    Roll({{CreditsFields::ENTRY_TYPE_NAME_LIST, Names(900, 0, 0, {u"Ada", u"Bo"})},
          {CreditsFields::ENTRY_TYPE_NAME_LIST, Names(901, 3, CreditsFields::NAMES_FLAG_BESIDE, {u"Cy", u"Di", u"Ed"})},
          {CreditsFields::ENTRY_TYPE_NAME_LIST, Names(0, 3, 0, {u"Fa", u"Gu", u"Ha", u"Io"})}},
         true);
    for (uint32_t index : {0u, 1u}) {
        const uint32_t list = Entry(index);
        auto* names = static_cast<CreditsNameList*>(FrameGetInstance(list));
        ASSERT_TRUE(names);
        EXPECT_TRUE(names->SideBySide()) << index;
        const Rect2f title = At(FrameGetChild(list, 0)), first = At(FrameGetChild(list, 1)),
                     second = At(FrameGetChild(list, 2));
        EXPECT_NEAR(first.x0 - title.x1, 12.0f, 0.5f) << index;
        EXPECT_FLOAT_EQ(first.x0, second.x0) << index;
        EXPECT_GT(first.y0, second.y0) << index;  // the names stacked, the first on top
    }
    EXPECT_EQ(Plain(FrameGetChild(Entry(0), 0)), u"Producers");
    EXPECT_EQ(static_cast<CreditsNameList*>(FrameGetInstance(Entry(0)))->Columns(), 2u);

    const uint32_t grid = Entry(2);
    EXPECT_FALSE(static_cast<CreditsNameList*>(FrameGetInstance(grid))->SideBySide());
    const Rect2f a = At(FrameGetChild(grid, 1)), b = At(FrameGetChild(grid, 2)), c = At(FrameGetChild(grid, 3)),
                 d = At(FrameGetChild(grid, 4));
    EXPECT_FLOAT_EQ(a.y0, c.y0);
    const auto centre = [](const Rect2f& r) { return (r.x0 + r.x1) / 2; };
    EXPECT_NEAR(centre(b) - centre(a), CREDITS_GRID_WIDTH, 0.5f);
    EXPECT_NEAR(centre(c) - centre(b), CREDITS_GRID_WIDTH, 0.5f);
    EXPECT_LT(d.y1, a.y0);  // the fourth name starts the next row
    EXPECT_NEAR(centre(d), centre(a), 0.5f);
    EXPECT_EQ(Plain(FrameGetChild(grid, 4)), u"Io");
}

// A style-0 heading has three lines of its font above it, style 3 sits in
// a column 512 wide; a name without a string leaves its line empty.
TEST_F(CreditsTest, HeadingsGapsAndAnEmptyName) {
    Roll({{CreditsFields::ENTRY_TYPE_HEADING, Heading(900, 0)},
          {CreditsFields::ENTRY_TYPE_HEADING, Heading(901, 3)},
          {CreditsFields::ENTRY_TYPE_NAME_LIST, Names(0, 1, 0, {u"Ada", nullptr})}},
         true);
    const Rect2f heading = At(Entry(0)), text = At(FrameGetChild(Entry(0), 0));
    EXPECT_NEAR(heading.y1 - text.y1, std::round(FrameGetFontHeight(7) * 3.0f), 0.5f);
    EXPECT_FLOAT_EQ(At(Entry(1)).x1 - At(Entry(1)).x0, CREDITS_WIDE_HEADING);
    EXPECT_EQ(Plain(FrameGetChild(Entry(0), 0)), u"Producers");
    EXPECT_EQ(Plain(FrameGetChild(Entry(2), 2)), u"");
    EXPECT_TRUE(FrameIsValid(FrameGetChild(Entry(2), 2)));
}

// Unheld, the column scrolls up at 32 a second and the roll goes once the
// frame's height and the column's have passed; a smaller frame mid-roll
// leaves the end where it was, a taller one moves it on. Entries of other
// types make no frame, and the roll of nothing ends after the frame's
// height.
TEST_F(CreditsTest, TheRollEndsAfterItsLengthAndAResizeOnlyLengthensIt) {
    Credits* roll = Roll({{CreditsFields::ENTRY_TYPE_HEADING, Heading(900, 1)}, {7, 0},
                          {CreditsFields::ENTRY_TYPE_NAME_LIST, Names(0, 2, 0, {u"Ada", u"Bo", u"Cy"})}},
                         false);
    EXPECT_FALSE(FrameIsValid(Entry(1)));
    const float end = roll->ScrollEnd();
    EXPECT_GT(end, 300.0f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(roll->Offset(), CREDITS_SCROLL_SPEED);
    FrameSetPosSize(m_roll, Coord2f{0, 0}, Coord2f{800, 100});
    Update();
    EXPECT_FLOAT_EQ(roll->ScrollEnd(), end);
    FrameSetPosSize(m_roll, Coord2f{0, 0}, Coord2f{800, 500});
    Update();
    EXPECT_FLOAT_EQ(roll->ScrollEnd(), end + 200);
    const int seconds = static_cast<int>(std::ceil((end + 200) / CREDITS_SCROLL_SPEED));
    for (int i = 0; i < seconds - 2; ++i)
        Step(1.0f);
    EXPECT_TRUE(FrameIsValid(m_roll));
    Step(1.0f);
    Step(1.0f);
    Step(1.0f);
    EXPECT_FALSE(FrameIsValid(m_roll));

    roll = Roll({{5, 0}, {9, 0}}, false, Coord2f{800, 64});
    EXPECT_FALSE(FrameGetRelated(m_roll, FRAME_REL_FIRST_CHILD, 0));
    EXPECT_FLOAT_EQ(roll->ScrollEnd(), 64.0f);
    Step(1.0f);
    EXPECT_TRUE(FrameIsValid(m_roll));
    Step(1.0f);
    Step(0.1f);
    EXPECT_FALSE(FrameIsValid(m_roll));
}

// Held, the column stays in place; a missing record is logged and shows
// nothing.
TEST_F(CreditsTest, AHeldRollStaysAndAMissingRecordShowsNothing) {
    Credits* roll = Roll({{CreditsFields::ENTRY_TYPE_HEADING, Heading(900, 2)}}, true);
    for (int i = 0; i < 100; ++i)
        Step(1.0f);
    EXPECT_TRUE(FrameIsValid(m_roll));
    EXPECT_FLOAT_EQ(roll->Offset(), 0.0f);
    const unsigned failures = DataCheckGetFailures();
    roll->SetCredits(nullptr, false);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_TRUE(FrameIsValid(Entry(0)));
}

// Counts are the content's: a record whose entry count or a name list
// whose name count reaches past the content is logged and makes nothing
// (a damaged count would loop billions of times or make a frame a name).
TEST_F(CreditsTest, CountsPastTheContentMakeNothing) {
    const void* record = Record({{CreditsFields::ENTRY_TYPE_HEADING, Heading(900, 2)}});
    Put(ContentArenaOffsetOf(record) + CreditsFields::CREDITS_ENTRY_COUNT, 0xFFFFFFF0u);
    m_roll = FrameCreate(m_parent, 0, 13, CreditsProc, nullptr);
    FrameSetPosSize(m_roll, Coord2f{0, 0}, Coord2f{800, 300});
    auto* roll = static_cast<Credits*>(FrameGetInstance(m_roll));
    unsigned failures = DataCheckGetFailures();
    roll->SetCredits(record, true);
    Update();
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_FALSE(FrameIsValid(Entry(0)));

    const uint32_t names = Names(0, 3, 0, {u"Ada"});
    Put(names + CreditsFields::NAMES_COUNT, 0x40000000u);
    failures = DataCheckGetFailures();
    roll->SetCredits(Record({{CreditsFields::ENTRY_TYPE_NAME_LIST, names}}), true);
    Update();
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    ASSERT_TRUE(FrameIsValid(Entry(0)));
    EXPECT_FALSE(FrameIsValid(FrameGetChild(Entry(0), 1)));
}

}  // namespace
}  // namespace Ui
