// The guild tooltip over a record the test fills: the name line and the
// four boxes' texts, the influence past what a number holds, and the
// crest's square beside the boxes under the name.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/GuildDialog/GdCrest.h"
#include "Vara/Ui/Widgets/ToolTip/TtGuild.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace tt_guild_test {

using namespace Ui;

// A child that does not exist reads "-", so a missing box cannot pass for one whose text is empty.
// The cast keeps the low byte of each character, which is enough for the plain ASCII notation the
// tests compare.
std::string Note(uint32_t frame, uint32_t code) {
    const uint32_t child = FrameGetChild(frame, code);
    if (!child)
        return "-";
    TArray<char16_t> coded;
    CtlTextGetCodedText(child, &coded);
    TArray<char16_t> out;
    // An empty array may have no characters to point at, so the formatter gets an empty literal in
    // its place.
    TextNotationFormat(coded.Count() ? coded.Data() : u"", 4096, &out);
    std::string text;
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

class TtGuildTest : public UiCtlTest {
protected:
    // The tooltip of the previous call is destroyed first, so a test can open one per case without
    // piling up frames. The frame is measured within 800 x 600 and then given exactly that size,
    // so the rectangles read later are those of its own measured layout.
    uint32_t Open(const TtGuildRecord& record) {
        FrameDestroyIfValid(m_tip);
        m_tip = FrameCreate(m_parent, 0, 9, TtGuildProc, const_cast<TtGuildRecord*>(&record));
        const Coord2f size = FrameMeasure(m_tip, Coord2f{800, 600});
        FrameSetPosSize(m_tip, Coord2f{0, 0}, size);
        Update();
        Update();
        return m_tip;
    }
    uint32_t m_tip = 0;
};

// The limit is the largest 32-bit number: 4294967295 is still shown as n1, while 4294967296 (1 <<
// 32) and everything tried above it give the fixed text 49800 instead of a wrapped number.
TEST_F(TtGuildTest, TheNameAndFourBoxesAndAnInfluencePastANumberShowsNone) {
    const struct {
        uint64_t influence;
        const char* box;
    } cases[] = {
        {0, "{48855 n1=0}"},
        {4294967295u, "{48855 n1=4294967295}"},
        {uint64_t{1} << 32, "{49800}"},
        {~uint64_t{0}, "{49800}"},
    };
    // These buffers hold the coded texts the record refers to, so they have to stay in scope for
    // as long as tooltips are opened from it.
    TArray<char16_t> name, tag, motd;
    TtGuildRecord record;
    record.name = TextEncodeStrToBuffer(&name, 7001);
    record.tag = TextEncodeStrToBuffer(&tag, 7002);
    record.motd = TextEncodeStrToBuffer(&motd, 7003);
    record.leader = u"Ilsa";
    record.members = 12;
    for (const auto& c : cases) {
        record.influence = c.influence;
        const uint32_t tip = Open(record);
        EXPECT_EQ(Note(tip, TT_GUILD_CHILD_INFLUENCE), c.box) << c.influence;
        // The other lines are checked again in every round, so a change of the influence must
        // leave them as they are.
        EXPECT_EQ(Note(tip, TT_GUILD_CHILD_NAME), "{49027 c1=({7001}) c2=({7002})}");
        EXPECT_EQ(Note(tip, TT_GUILD_CHILD_LEADER), "{49023 s1=\"Ilsa\"}");
        EXPECT_EQ(Note(tip, TT_GUILD_CHILD_MEMBERS), "{48937 n1=12}");
        EXPECT_EQ(Note(tip, TT_GUILD_CHILD_MOTD), "{46814 c1=({7003})}");
    }
    // A guild without a leader's name: the box is there, its name empty.
    record.leader = nullptr;
    EXPECT_EQ(Note(Open(record), TT_GUILD_CHILD_LEADER), "{49023 s1=\"\"}");
}

TEST_F(TtGuildTest, TheCrestStandsAtTheLeftUnderTheNameAndTheBoxesBesideIt) {
    TArray<char16_t> name;
    TtGuildRecord record;
    record.name = TextEncodeStrToBuffer(&name, 7001);
    record.influence = 5;
    const uint32_t tip = Open(record);
    // The tooltip itself asks for no mouse input.
    EXPECT_EQ(FrameGetMouseInput(tip), 0u);
    const Rect2f all = FrameGetRect(tip);
    const Rect2f title = FrameGetRect(FrameGetChild(tip, TT_GUILD_CHILD_NAME));
    const Rect2f crest = FrameGetRect(FrameGetChild(tip, TT_GUILD_CHILD_CREST));
    const Rect2f leader = FrameGetRect(FrameGetChild(tip, TT_GUILD_CHILD_LEADER));
    const Rect2f members = FrameGetRect(FrameGetChild(tip, TT_GUILD_CHILD_MEMBERS));
    const Rect2f influence = FrameGetRect(FrameGetChild(tip, TT_GUILD_CHILD_INFLUENCE));
    const Rect2f motd = FrameGetRect(FrameGetChild(tip, TT_GUILD_CHILD_MOTD));
    // y grows upward: the name on top, the crest 100 x 100 at the left below it.
    EXPECT_FLOAT_EQ(title.y1, all.y1);
    EXPECT_FLOAT_EQ(crest.x1 - crest.x0, TT_GUILD_CREST_SIZE);
    EXPECT_FLOAT_EQ(crest.y1 - crest.y0, TT_GUILD_CREST_SIZE);
    EXPECT_FLOAT_EQ(crest.x0, all.x0);
    EXPECT_FLOAT_EQ(crest.y1, title.y0);
    // The boxes 5 right of the crest: the leader's across, members and
    // influence side by side under it, the message below both.
    EXPECT_FLOAT_EQ(leader.x0, crest.x1 + TT_GUILD_GAP);
    EXPECT_FLOAT_EQ(leader.x1, all.x1);
    EXPECT_FLOAT_EQ(members.x0, leader.x0);
    EXPECT_LE(members.y1, leader.y0 - TT_GUILD_GAP + 0.01f);
    // Members gets at least half of what the leader's width leaves after the gap: with a gap of 5,
    // a leader's box 205 wide means at least 100. The 0.01 allows for float rounding.
    EXPECT_GE(members.x1 - members.x0, (leader.x1 - leader.x0 - TT_GUILD_GAP) * 0.5f - 0.01f);
    EXPECT_FLOAT_EQ(influence.x0, members.x1 + TT_GUILD_GAP);
    EXPECT_FLOAT_EQ(influence.x1, all.x1);
    // With y growing upward, the top of the message has to lie under the lower of the two bottom
    // edges.
    EXPECT_LT(motd.y1, std::min(members.y0, influence.y0));
    EXPECT_FLOAT_EQ(motd.x0, leader.x0);
    EXPECT_GE(all.y1 - all.y0, title.y1 - title.y0 + TT_GUILD_CREST_SIZE - 0.01f);
}

TEST_F(TtGuildTest, TheCrestIsASquareOfAtMost75AndATooltipMakesItHoverable) {
    const uint32_t crest = FrameCreate(m_parent, 0, 3, GdCrestProc, nullptr);
    // The side is the smaller of the two offered lengths, capped at 75: 200 x 120 gives 120 and so
    // 75, while 60 x 90 stays at 60. The first element spells out std::pair because the list's
    // type is deduced from it.
    for (const auto& [offered, side] : {std::pair{Coord2f{200, 120}, 75.0f}, {Coord2f{60, 90}, 60.0f}}) {
        const Coord2f size = FrameMeasure(crest, offered);
        EXPECT_FLOAT_EQ(size.x, side);
        EXPECT_FLOAT_EQ(size.y, side);
    }
    auto* widget = static_cast<CGdCrest*>(FrameGetInstance(crest));
    ASSERT_TRUE(widget);
    // Mouse input follows the tooltip text: none at first, 0x100 once a text is set, and none
    // again after an empty text.
    EXPECT_EQ(FrameGetMouseInput(crest), 0u);
    widget->SetTooltip(u"Hall of the Fens");
    EXPECT_EQ(FrameGetMouseInput(crest), 0x100u);
    widget->SetTooltip(u"");
    EXPECT_EQ(FrameGetMouseInput(crest), 0u);
    // No emblem yet: the placeholder, no backing.
    EXPECT_FALSE(widget->HasTexture());
    // The crest is given a size and updated before its pieces are read, because it was only
    // created and measured so far.
    FrameSetPosSize(crest, Coord2f{0, 0}, Coord2f{75, 75});
    Update();
    Update();
    uint32_t count = 0;
    const CtlArtPiece* drawn = CtlArtGetPieces(crest, &count);
    // Exactly one piece means nothing is drawn behind the placeholder. The assertion also guards
    // the access to drawn[0].
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(drawn[0].files[0], GD_CREST_PLACEHOLDER_FILE);
}

}  // namespace tt_guild_test
