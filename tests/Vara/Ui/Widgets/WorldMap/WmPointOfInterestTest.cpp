// The point-of-interest tooltip's distance line (its distance and the
// elevation it names, by mode, style and the character's place) and the
// map label's tooltip (the progress section only while the view has
// content). Over an env that places the controlled character.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Progress/PrWorldMap.h"
#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"
#include "Vara/Ui/Widgets/WorldMap/WmPointOfInterest.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

using namespace Ui::WorldMap;

// Checks what the distance line and the map label's tooltip show when the world map's environment
// reports a chosen character position and map completion. The fixture installs this env for the
// length of a test, so a test steers the widgets by changing its public fields. The distance line
// is checked through the values it reports, the visibility of its child frames and the decoded
// text they hold. Text is compared only after a decode pass, against short templates the fixture
// puts in the string table.
class CAgentEnv final : public IWorldMapEnv {
public:
    const Ui::WorldMapManagers::WorldMapDataContinent* GetContinent() override { return nullptr; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f*) override { return false; }
    void GetItems(int32_t, TArray<Ui::WorldMapManagers::WmDrawItem>*) override {}
    bool GetControlledWorldPosition(Coord3f* out) override {
        if (agent)
            *out = *agent;
        return agent.has_value();
    }
    void GetMapCompletion(uint32_t mapId, Ui::UiMapCompletion* out) override {
        *out = mapId == 10 ? completion : Ui::UiMapCompletion{};
    }
    bool PanelsAllowed() override { return true; }
    std::optional<Coord3f> agent = Coord3f{0, 0, 0};
    Ui::UiMapCompletion completion{};
};

class WmPointOfInterestTest : public CtlCodedTextTest {
protected:
    void SetUp() override {
        CtlCodedTextTest::SetUp();
        m_strings.Set(0, WM_TEXT_SPACED, u"%str1%");
        // With these templates a distance of 5 decodes to "5 units". The expected strings are
        // built as number plus " units", so a change to the number or unit text has to be made in
        // both places.
        m_strings.Set(0, 49780, u"%num1%");
        m_strings.Set(0, WM_TEXT_DISTANCE_UNIT, u"units");
        m_strings.Set(0, WM_TEXT_ABOVE, u"above");
        m_strings.Set(0, WM_TEXT_BELOW, u"below");
        WorldMapSetEnv(&m_env);
    }
    // The env goes before the base fixture is torn down, since m_env is a member of this fixture
    // and the world map must not keep a pointer to it.
    void TearDown() override {
        WorldMapSetEnv(nullptr);
        CtlCodedTextTest::TearDown();
    }
    // Widens byte by byte, which is right for ASCII text only.
    static std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
    // Decodes first, as the frame's text is read in decoded form; a frame without text gives an
    // empty string.
    static std::u16string Text(uint32_t frame) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(frame, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    }
    CAgentEnv m_env;
};

// Standing on the point reads 0 (the floor of a millionth truncates);
// elevation shows only when the point lies well above or below, never in
// the flat style or for a point of unknown height; mode 2 and a missing
// character show nothing.
TEST_F(WmPointOfInterestTest, TheDistanceLineShowsTheWholeDistanceAndTheElevationByModeAndStyle) {
    // A NaN z stands for an unknown height. The case {300, 400, NaN} expects the planar sqrt(90000
    // + 160000) = 500, so z has to stay out of the sum or the result would be NaN too.
    const float nan = std::nanf("");
    // A distance of ~0u means no distance is shown. Height counts in the normal style: {100, 0,
    // 500} gives sqrt(10000 + 250000) = 509.9, cut to 509. In the flat style {0, 0, 500} gives 0.
    struct Case {
        uint32_t styles, mode;
        Coord3f target;
        bool agent;
        uint32_t distance;
        uint32_t elevation;  // 0 above, 2 below, 1 none shown
    } cases[] = {
        {0, WM_DISTANCE_WORLD, {0, 0, 0}, true, 0, 1},
        {0, WM_DISTANCE_WORLD, {3, 4, 0}, true, 5, 1},
        {0, WM_DISTANCE_MAP, {3, 4, 0}, true, 5, 1},
        {0, WM_DISTANCE_WORLD, {100, 0, 500}, true, 509, 0},
        {0, WM_DISTANCE_WORLD, {100, 0, -500}, true, 509, 2},
        {WM_DISTANCE_STYLE_FLAT, WM_DISTANCE_WORLD, {0, 0, 500}, true, 0, 1},
        {0, WM_DISTANCE_WORLD, {300, 400, nan}, true, 500, 1},
        {0, WM_DISTANCE_NONE, {3, 4, 0}, true, ~0u, 1},
        {0, WM_DISTANCE_WORLD, {3, 4, 0}, false, ~0u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << " " << c.target.z << " mode " << c.mode);
        // The env is shared by all rounds, so each one sets the character anew and no case depends
        // on its place in the table.
        if (c.agent)
            m_env.agent = Coord3f{0, 0, 0};
        else
            m_env.agent.reset();
        const uint32_t frame = FrameCreate(m_parent, c.styles, 1, WmDistanceLineProc, nullptr);
        auto* line = static_cast<CWmDistanceLine*>(FrameGetInstance(frame));
        line->Init(c.mode, c.target);
        FrameUpdate(0.05f, 0, 0);
        EXPECT_EQ(line->GetShownDistance(), c.distance);
        EXPECT_EQ(line->GetShownElevation(), c.elevation);
        const bool elevated = c.elevation != 1;
        // Icon, elevation text and separator appear and vanish together; a lone separator would
        // fail here.
        for (uint32_t code : {WM_DISTANCE_CHILD_ICON, WM_DISTANCE_CHILD_ELEVATION, WM_DISTANCE_CHILD_SEPARATOR})
            EXPECT_EQ(FrameIsShown(FrameGetChild(frame, code)), elevated) << code;
        EXPECT_EQ(FrameIsShown(FrameGetChild(frame, WM_DISTANCE_CHILD_DISTANCE)), c.distance != ~0u);
        if (c.distance != ~0u) {
            EXPECT_EQ(Text(FrameGetChild(frame, WM_DISTANCE_CHILD_DISTANCE)), U16(std::to_string(c.distance) + " units"));
        }
        if (elevated) {
            EXPECT_EQ(Text(FrameGetChild(frame, WM_DISTANCE_CHILD_ELEVATION)), c.elevation == 0 ? u"above" : u"below");
        }
        FrameDestroy(frame);
    }
}

// The line follows the character every frame.
TEST_F(WmPointOfInterestTest, TheDistanceLineFollowsTheCharacterEveryFrame) {
    const uint32_t tip = WmPoiTooltipCreate(m_parent, 3, TextCoded{}, {300, 400, 0}, WM_DISTANCE_WORLD);
    ASSERT_TRUE(tip);
    const uint32_t content = CtlTooltipGetContentFrame(tip);
    ASSERT_TRUE(FrameHasClass(content, WmPoiTooltipProc));
    auto* line = static_cast<CWmDistanceLine*>(FrameGetInstance(FrameGetChild(content, 1)));
    // Read before this test runs any frame update, so the tooltip has to work out 500 (a
    // 300-400-500 triangle) while it is being created.
    EXPECT_EQ(line->GetShownDistance(), 500u);
    m_env.agent = Coord3f{300, 400, 0};
    FrameUpdate(0.05f, 0, 0);
    EXPECT_EQ(line->GetShownDistance(), 0u);
    FrameDestroy(tip);
}

// The progress section shows only for a map whose view has content; the
// tooltip is at least 250 wide.
TEST_F(WmPointOfInterestTest, AMapLabelsTooltipShowsTheProgressSectionOnlyForAMapWithContent) {
    m_strings.Set(0, 700, u"Saltmarsh");
    m_env.completion = {2, 5, 0, 3, 1, 4, 0, 0, 0, 0, 3, 12};
    // The section frame exists for both maps and only its visibility differs: map 41 gets the
    // env's empty completion.
    for (const uint32_t mapId : {10u, 41u}) {
        WmMapLabelTooltipParams params{700, mapId};
        const uint32_t frame = FrameCreate(m_parent, 0, 2, WmMapLabelTooltipProc, &params);
        const uint32_t section = FrameGetChild(frame, WM_LABEL_TOOLTIP_CHILD_PROGRESS);
        ASSERT_TRUE(section);
        EXPECT_EQ(FrameIsShown(section), mapId == 10) << mapId;
        EXPECT_FALSE(FrameGetChild(frame, WM_LABEL_TOOLTIP_CHILD_REWARDS)) << "no reward track";
        if (mapId == 10) {
            EXPECT_EQ(Text(FrameGetChild(section, WM_SECTION_CHILD_TITLE)), u"Saltmarsh");
            const uint32_t view = FrameGetChild(section, WM_SECTION_CHILD_CONTENT);
            EXPECT_TRUE(FrameHasClass(view, Ui::Progress::PrWorldMapProc));
            EXPECT_FALSE(FrameGetChild(view, Ui::Progress::PR_CHILD_NAME)) << "the section's title names the map";
            EXPECT_GE(FrameGetNativeSize(frame).x, WM_LABEL_TOOLTIP_MIN_WIDTH);
        }
        FrameDestroy(frame);
    }
}

}  // namespace
