// Labels: how decoded text becomes lines, which text a map asks for, the
// point-of-interest icon, and the lines' life with the renderers.

#include <string>
#include <vector>

#include "Vara/WorldMapModel/WmmLabel.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace wmmtest {
namespace {

using WmmLabelTest = WmmTest;

// The layout and floor tests work out their expected numbers from the position (100, 200) and
// floor 1 set here, so changing either breaks them. Tests that need another type, floor or map
// flag overwrite the returned copy before building a label from it.
WmmLabelDesc MapDesc(uint32_t nameTextId, uint32_t minLevel, uint32_t maxLevel, bool discovered) {
    WmmLabelDesc desc{};
    desc.type = WORLD_MAP_LABEL_TYPE_MAP;
    desc.nameTextId = nameTextId;
    desc.x = 100, desc.y = 200;
    desc.floor = 1;
    desc.map = {7, 0, 0, minLevel, maxLevel};
    desc.discovered = discovered;
    return desc;
}

// Copies the text of the lines in order, so that a whole label can be compared with one expected
// list and a wrong line count fails the same check as a wrong text.
std::vector<std::u16string> Lines(const WmmLabel& label) {
    std::vector<std::u16string> lines;
    for (unsigned i = 0; i < label.GetLineCount(); ++i)
        lines.emplace_back(label.GetLine(i)->GetText());
    return lines;
}

// A run of breaks counts as one, whether of tags, newlines or both, so no empty line appears in
// the middle, and a break at the start adds none. A break at the end does leave an empty last
// line, and empty text still gives one empty line. Tags match in either case.
TEST(WmmLabelSplit, BreaksAndNewlinesEndLinesOtherTagsStay) {
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"North<br>Field", {u"North", u"Field"}},
        {u"North<br><br>Field", {u"North", u"Field"}},
        {u"North<BR>", {u"North", u""}},
        {u"North <b>Field</b>", {u"North <b>Field</b>"}},
        {u"North\nField", {u"North", u"Field"}},
        {u"North<bR>\nField", {u"North", u"Field"}},
        {u"A <b unclosed<br>B", {u"A <b unclosed<br>B"}},  // no ">" after the tag: the rest is one line
        {u"<br>North", {u"North"}},
        {u"", {u""}},
    };
    for (const Case& c : cases) {
        TArray<TArray<char16_t>> lines;
        WmmLabel::SplitLines(c.text, &lines);
        std::vector<std::u16string> got;
        // Built from pointer and count, so a terminator counted as part of a line would make the
        // comparison fail.
        for (const TArray<char16_t>& line : lines)
            got.emplace_back(line.Data(), line.Count());
        // The message narrows the text one unit at a time, which keeps it readable only because
        // the cases are plain ASCII.
        EXPECT_EQ(got, c.lines) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

// A level text needs a minimum level above 0, flag 0x8 clear and a map type other than 9; failing
// one of these, the request carries text id 0. Equal levels choose the single form, 1 to 15 the
// range form, and the discovered flag picks the variant of either.
TEST_F(WmmLabelTest, AMapAsksForItsLevelTextOnlyWithARange) {
    struct Case {
        uint32_t minLevel, maxLevel, flags, mapType;
        bool discovered;
        uint32_t textId;  // 0: the name alone, no level line
    };
    const Case cases[] = {
        {5, 5, 0, 0, false, WMM_TEXT_LEVEL_SINGLE},
        {5, 5, 0, 0, true, WMM_TEXT_LEVEL_SINGLE_DISCOVERED},
        {1, 15, 0, 0, true, WMM_TEXT_LEVEL_RANGE_DISCOVERED},
        {1, 15, 0, 0, false, WMM_TEXT_LEVEL_RANGE},
        {1, 15, 0x8, 0, true, 0},
        {1, 15, 0, 9, true, 0},
        {0, 15, 0, 0, true, 0},
    };
    FakeRenderer panel;
    for (const Case& c : cases) {
        WmmLabelDesc desc = MapDesc(500, c.minLevel, c.maxLevel, c.discovered);
        desc.map.flags = c.flags;
        desc.map.mapType = c.mapType;
        WmmLabel label(&game, desc);
        label.AddRenderer(&panel, 3, 0.0f);
        label.ShowOnRenderer(&panel);
        // Exactly one queued request per case also shows that the request of the case before has
        // left the queue.
        ASSERT_EQ(game.decodes.size(), 1u);
        const WmmLabelTextRequest request = game.decodes[0].request;
        EXPECT_EQ(request.textId, c.textId) << c.minLevel << "-" << c.maxLevel << " flags " << c.flags;
        EXPECT_EQ(request.nameTextId, 500u);
        // A request without a level text carries level 0 even if the map has a range: 1-15 with
        // flag 0x8 must arrive as 0.
        EXPECT_EQ(request.minLevel, c.textId ? c.minLevel : 0u);
        // The same two lines are delivered whatever was asked, so the cases with text id 0 prove
        // that a last line is not taken for a level line by its place alone.
        ASSERT_TRUE(game.Finish(u"Vale<br>(5)"));
        ASSERT_EQ(label.GetLineCount(), 2u);
        // The level line is the last line, in the controlled character's colour.
        EXPECT_EQ(label.GetLevelLine(), c.textId ? label.GetLine(1) : nullptr);
        EXPECT_EQ(label.GetLine(1)->GetRendererModel(&panel)->GetColor(),
                  c.textId ? game.levelColor : uint32_t{WMM_LABEL_COLOR});
        label.RemoveRenderer(&panel);
    }
    // The live count covers the quads of all seven cases, so one line left behind by any of them
    // shows here.
    EXPECT_EQ(CWmmQuad::GetLiveCount(), 0u);
}

// Follows the lines through their life: attaching alone asks for nothing, the first show queues
// the decode, its result creates the lines, and removing the last renderer releases them together
// with their quads.
TEST_F(WmmLabelTest, LinesComeWithTheFirstShowStackUnderThePositionAndGoWithTheLastRenderer) {
    FakeRenderer panel;
    WmmLabel label(&game, MapDesc(500, 0, 0, false));
    EXPECT_EQ(label.GetSize(&panel).x, 250.0f);  // before lines exist
    label.AddRenderer(&panel, 3, 0.0f);
    EXPECT_EQ(game.decodeCount, 0u);  // nothing decoded before a show
    label.ShowOnRenderer(&panel);
    ASSERT_TRUE(game.Finish(u"North<br>Fields"));
    ASSERT_EQ(Lines(label), (std::vector<std::u16string>{u"North", u"Fields"}));
    // Both lines drawn on the panel at the label's sort key; the label itself
    // has no model of its own.
    EXPECT_EQ(panel.items.size(), 2u);
    EXPECT_EQ(panel.items[label.GetLine(0)], 3u);
    // The fake measures 8 units a character, 16 high: 48 × 32 in all, the
    // lines stacked from y = 200 - 16.
    EXPECT_EQ(label.GetSize(&panel).x, 48.0f);
    EXPECT_EQ(label.GetSize(&panel).y, 32.0f);
    // These numbers fit line centres: the block's top is 200 - 32 / 2 = 184, half a line more
    // gives 192, and the next line follows 16 lower at 208.
    EXPECT_EQ(label.GetLine(0)->GetPosition().y, 192.0f);
    EXPECT_EQ(label.GetLine(1)->GetPosition().y, 208.0f);
    EXPECT_EQ(label.GetLine(1)->GetPosition().x, 100.0f);

    // A second renderer gets the lines as they are; the icon scale caps at 4
    // for map labels.
    FakeRenderer large;
    // Well above the cap on purpose: the 32-unit height becomes 32 × 4 = 128, where the uncapped
    // scale would give 320.
    large.iconScale = 10.0f;
    label.AddRenderer(&large, 9, 0.0f);
    label.ShowOnRenderer(&large);
    EXPECT_EQ(game.decodeCount, 1u);
    EXPECT_EQ(large.items.size(), 2u);
    EXPECT_EQ(label.GetSize(&large).y, 128.0f);

    // The lines belong to the label and not to the renderer that first caused them, so they must
    // outlive its removal while another renderer is attached.
    label.RemoveRenderer(&panel);
    EXPECT_EQ(label.GetLineCount(), 2u);
    label.RemoveRenderer(&large);
    EXPECT_EQ(label.GetLineCount(), 0u);
    EXPECT_EQ(CWmmQuad::GetLiveCount(), 0u);
    // Shown again, it decodes anew.
    label.AddRenderer(&panel, 3, 0.0f);
    label.ShowOnRenderer(&panel);
    EXPECT_EQ(game.decodeCount, 2u);
    ASSERT_TRUE(game.Finish(u"North"));
    EXPECT_EQ(label.GetLineCount(), 1u);
    label.RemoveRenderer(&panel);
}

TEST_F(WmmLabelTest, HidingAPendingRendererCancelsOnlyWhenItWasTheLast) {
    FakeRenderer a, b;
    {
        // The inner scope destroys the label while its last request is still queued, and the
        // counts after the scope check what the destructor did.
        WmmLabel label(&game, MapDesc(500, 0, 0, false));
        label.AddRenderer(&a, 1, 0.0f);
        label.AddRenderer(&b, 1, 0.0f);
        label.ShowOnRenderer(&a);
        label.ShowOnRenderer(&b);
        EXPECT_EQ(game.decodeCount, 1u);  // one request for both
        label.HideOnRenderer(&a);
        EXPECT_EQ(game.cancelCount, 0u);
        EXPECT_TRUE(label.IsDecodePending());
        label.HideOnRenderer(&b);
        EXPECT_EQ(game.cancelCount, 1u);
        // With the request cancelled the queue has nothing to finish, so no late result can reach
        // the label.
        EXPECT_FALSE(game.Finish(u"never"));
        EXPECT_EQ(label.GetLineCount(), 0u);

        // Removing the pending renderer cancels too; a label destroyed with a
        // request queued cancels it.
        label.ShowOnRenderer(&a);
        EXPECT_EQ(game.decodeCount, 2u);
        // Renderer b is still attached here but hidden, so it does not keep the request alive: the
        // renderers waiting for the text count, not those merely attached.
        label.RemoveRenderer(&a);
        EXPECT_EQ(game.cancelCount, 2u);
        label.ShowOnRenderer(&b);
        EXPECT_EQ(game.decodes.size(), 1u);
    }
    EXPECT_EQ(game.cancelCount, 3u);
    EXPECT_TRUE(game.decodes.empty());
}

// The description has a level range of 1 to 5 and is discovered, which would give a map name a
// level line. For these types the last line must keep the type's own colour instead.
TEST_F(WmmLabelTest, FloorRegionAndSectorNamesBuildTheirLinesInTheirColours) {
    const struct {
        int32_t type;
        uint32_t color;
    } cases[] = {
        {WORLD_MAP_LABEL_TYPE_CONTINENT_FLOOR, 0xFFE0C170u},
        {WORLD_MAP_LABEL_TYPE_REGION, 0xFFE0C170u},
        {WORLD_MAP_LABEL_TYPE_SECTOR, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        WmmLabelDesc desc = MapDesc(500, 1, 5, true);
        desc.type = c.type;
        FakeRenderer panel;
        WmmLabel label(&game, desc);
        label.AddRenderer(&panel, 2, 0.0f);
        label.ShowOnRenderer(&panel);
        ASSERT_TRUE(game.Finish(u"Upper<br>Reach"));
        ASSERT_EQ(label.GetLineCount(), 2u);
        EXPECT_EQ(label.GetLine(1)->GetLabelColor(), c.color);  // no level line outside map names
        EXPECT_EQ(panel.items.size(), 2u);
        label.RemoveRenderer(&panel);
    }
}

TEST_F(WmmLabelTest, APointOfInterestIsAnIconOnEveryFloorWithAnArrowPerRenderer) {
    WmmLabelDesc desc{};
    desc.type = WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST;
    desc.nameTextId = 900;
    desc.floor = 1;
    // Matches the current map set below, without which the floor arrow would not appear.
    desc.map.mapId = 7;
    WmmLabel poi(&game, desc);
    EXPECT_FALSE(poi.IsPositionSet());
    poi.SetPosition({40.0f, 60.0f});
    FakeRenderer panel, below;
    below.floor = {2, 2, 2, 1.0f};
    game.currentMap = 7;
    game.currentFloor = 2;
    poi.AddRenderer(&panel, 5, 0.0f);
    poi.AddRenderer(&below, 5, 0.0f);
    poi.ShowOnRenderer(&panel);
    poi.ShowOnRenderer(&below);
    // The name text 900 is set, yet showing the icon must not ask for it.
    EXPECT_EQ(game.decodeCount, 0u);
    EXPECT_EQ(poi.GetLineCount(), 0u);
    EXPECT_EQ(poi.GetFilterCategory(), 6u);
    EXPECT_EQ(poi.GetSize(&panel).x, 32.0f);
    EXPECT_EQ(poi.GetSize(&panel).y, 32.0f);
    EXPECT_EQ(poi.GetRendererAlpha(&below), 1.0f);  // not 0.4 off its floor
    ASSERT_NE(poi.GetRendererModel(&panel), nullptr);
    EXPECT_EQ(poi.GetRendererModel(&panel)->GetTextureFileId(), uint32_t{WMM_TEXTURE_POINT_OF_INTEREST});
    // The renderer on floor 2 shows it a floor away; the one on its floor
    // shows no arrow (the character is on another floor).
    ASSERT_NE(poi.GetArrow(&below), nullptr);
    // The icon's floor 1 against the renderer's floor 2 gives -1, and the size of that difference
    // picks the one-floor arrow.
    EXPECT_EQ(poi.GetArrow(&below)->GetFloorDifference(), -1);
    EXPECT_EQ(poi.GetArrow(&below)->GetIcon(), uint32_t{WMM_TEXTURE_ARROW_FLOOR_1});
    EXPECT_EQ(poi.GetArrow(&panel)->GetIcon(), 0u);
    poi.RemoveRenderer(&below);
    EXPECT_EQ(poi.GetArrow(&below), nullptr);
    poi.RemoveRenderer(&panel);
    // Counts the arrows' quads as well as the icons', so removing a renderer must release both.
    EXPECT_EQ(CWmmQuad::GetLiveCount(), 0u);
}

TEST_F(WmmLabelTest, ATextLabelIsGoneOffItsFloorAndFollowsAFloorChange) {
    WmmLabel label(&game, MapDesc(500, 0, 0, false));
    FakeRenderer panel;
    struct Case {
        WmmFloorState floor;
        float alpha;
    };
    // In the last case floor 1 is the one being changed to, a quarter of the way in, so the text
    // stands at 0.25. Text fades from 0, while an icon would start from 0.4 and be at 0.55.
    const Case cases[] = {{{1, 1, 1, 1.0f}, 1.0f}, {{2, 2, 2, 1.0f}, 0.0f}, {{1, 2, 1, 0.25f}, 0.25f}};
    label.AddRenderer(&panel, 0, 0.0f);
    for (const Case& c : cases) {
        // Only the renderer's state changes and the label is told nothing, so the alpha must be
        // worked out from the renderer at the time of the call.
        panel.floor = c.floor;
        EXPECT_FLOAT_EQ(label.GetFloorAlpha(&panel), c.alpha) << c.floor.current;
    }
    label.RemoveRenderer(&panel);
}

TEST_F(WmmLabelTest, TheContextMakesOneLabelANameAndRecoloursLevelLines) {
    WmmLabelDesc upper = MapDesc(500, 3, 3, true);
    WmmLabelDesc lower = upper;
    lower.floor = 2;
    WmmLabelDesc bad = upper;
    bad.type = 9;
    // Four descriptions give two labels: the first two share type and name and merge into one
    // label on floors 1 and 2, the one with type 9 is refused, and name 501 makes the second.
    game.labels = {upper, lower, bad, MapDesc(501, 0, 0, false)};
    model->Start();
    ASSERT_EQ(Count(WORLD_MAP_MODEL_TYPE_LABEL), 2u);
    WmmLabel* label = model->FindLabel(WORLD_MAP_LABEL_TYPE_MAP, 500);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetFloors().Count(), 2u);
    FakeRenderer panel;
    label->AddRenderer(&panel, 0, 0.0f);
    label->ShowOnRenderer(&panel);
    ASSERT_TRUE(game.Finish(u"Vale<br>(3)"));
    ASSERT_NE(label->GetLevelLine(), nullptr);
    game.levelColor = 0xFFFF0000u;
    game.controlled = 44;
    // The level line took its colour when it was built, so this call has to carry the new colour
    // into the quad that is already shown.
    model->OnControlledCharacterChanged(0);
    EXPECT_EQ(label->GetLevelLine()->GetRendererModel(&panel)->GetColor(), 0xFFFF0000u);
    label->RemoveRenderer(&panel);
    model->Shutdown();
    EXPECT_EQ(model->GetLabels().Count(), 0u);
    // Shutdown is journalled as one clearing, with no entry for the separate labels.
    EXPECT_EQ(journal.Joined(), "+label +label cleared");
}

}  // namespace
}  // namespace wmmtest
