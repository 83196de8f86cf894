// The marker filter's legends: each category's rows follow its marker
// configurations in order with their definitions' icons, a configuration
// the content holds no definition for has no row, rows of a level the
// controlled character has not reached stay out until it levels (while the
// legend is open), and hovering a category's button opens its legend (the
// third category has none). Over a player of the character client and an
// env whose level restrictions read the hero's level.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui::WorldMap;

// Each present configuration's definition has the icon 900000 + its id.
class CLegendEnv final : public IWorldMapEnv {
public:
    const Ui::WorldMapManagers::WorldMapDataContinent* GetContinent() override { return nullptr; }
    uint32_t GetCurrentMapId() override { return 0; }
    bool GetPlayerPosition(Coord2f*) override { return false; }
    void GetItems(int32_t, TArray<Ui::WorldMapManagers::WmDrawItem>*) override {}
    const MarkerClient::MarkerDef* GetMarkerDefOfConfig(uint32_t configId) override {
        if (!present.count(configId))
            return nullptr;
        MarkerClient::MarkerDef& def = defs[configId];
        def.id = configId;
        def.iconFileId = 900000 + configId;
        return &def;
    }
    // Restrictions 39, 40 and 41 open at levels 10, 20 and 30.
    bool IsLevelRestricted(uint32_t restriction) override {
        static const std::map<uint32_t, uint32_t> LEVELS = {{39, 10}, {40, 20}, {41, 30}};
        const auto found = LEVELS.find(restriction);
        return found != LEVELS.end() && stats && stats->GetLevel(false) < found->second;
    }
    std::set<uint32_t> present;
    std::map<uint32_t, MarkerClient::MarkerDef> defs;
    CharClient::CCoreStats* stats = nullptr;
};

class WmObjectFilterTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        CharCliLocalOn<UiCtlTest>::SetUp();
        // The names decode on the character client's context.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        WorldMapSetEnv(&m_env);
        hero = JoinLocalPlayer(1, 40);
        ASSERT_NE(hero, nullptr);
        m_env.stats = hero->CreateCoreStats();
        ASSERT_NE(m_env.stats, nullptr);
        ASSERT_TRUE(m_env.stats->SetLevel(1));
    }
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        FrameUpdate(0, 0, 0);
        WorldMapSetEnv(nullptr);
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    CWmObjectFilterLegend* Legend(uint32_t type) {
        FrameDestroyIfValid(m_frame);
        m_frame = FrameCreate(m_parent, 0, 1, WmObjectFilterLegendProc, nullptr);
        auto* legend = static_cast<CWmObjectFilterLegend*>(FrameGetInstance(m_frame));
        legend->Init(type);
        return legend;
    }
    static std::vector<uint32_t> Icons(const CWmObjectFilterLegend* legend) {
        std::vector<uint32_t> icons;
        for (uint32_t i = 0; i < legend->GetRowCount(); ++i)
            icons.push_back(legend->GetRow(i)->GetIconFile());
        return icons;
    }
    static uint32_t Icon(uint32_t config) { return 900000 + config; }

    CLegendEnv m_env;
    CharClient::CCharacter* hero = nullptr;
    uint32_t m_frame = 0;
};

TEST_F(WmObjectFilterTest, RowsFollowTheConfigurationsAndOneWithoutADefinitionHasNone) {
    m_env.present = {314, 316, 317, 318, 320, 321, 322, 323, 324, 234, 237, 239, 241, 325, 326, 327, 329, 331};
    ASSERT_TRUE(m_env.stats->SetLevel(80));
    const struct {
        uint32_t type;
        std::vector<uint32_t> icons;
    } cases[] = {
        {0, {Icon(314), Icon(316)}},
        // 319 has no definition: the row goes, the others keep their order.
        {1, {Icon(317), Icon(318), Icon(320), Icon(321), Icon(322), Icon(323), Icon(324)}},
        {2, {}},
        {3, {Icon(234), Icon(237), Icon(239), Icon(241)}},
        {4, {Icon(325), Icon(327), Icon(326)}},
        {5, {Icon(329)}},  // 328 and 330 missing
        {6, {Icon(331), WMM_TEXTURE_POINT_OF_INTEREST}},
        {7, {198619}},  // the tracked friend's own icon
    };
    for (const auto& c : cases) {
        const CWmObjectFilterLegend* legend = Legend(c.type);
        EXPECT_EQ(legend->GetFilterType(), c.type);
        EXPECT_EQ(Icons(legend), c.icons) << "type " << c.type;
    }
    // A row holds its icon and its name; the legend is as wide as its widest
    // row and as high as its rows together.
    m_strings.Set(0, 18389, u"Waypoint");
    m_strings.Set(0, 18643, u"Hero's point of interest, the long one");
    CWmObjectFilterLegend* legend = Legend(0);
    FrameUpdate(0, 0, 0);
    const Coord2f first = FrameGetShownNativeSize(FrameGetChild(m_frame, 0));
    const Coord2f second = FrameGetShownNativeSize(FrameGetChild(m_frame, 1));
    EXPECT_GT(second.x, first.x);
    EXPECT_GE(first.y, WM_FILTER_LEGEND_ICON);
    const Coord2f size = FrameGetShownNativeSize(m_frame);
    EXPECT_FLOAT_EQ(size.x, second.x);
    EXPECT_FLOAT_EQ(size.y, first.y + second.y);
    const uint32_t row = FrameGetChild(m_frame, 0);
    EXPECT_TRUE(FrameGetChild(row, CWmObjectFilterLegendRow::CHILD_ICON));
    EXPECT_TRUE(FrameGetChild(row, CWmObjectFilterLegendRow::CHILD_TEXT));
    (void)legend;
}

// Restrictions 40, 41 and 39 hold back the rows of 333, 332 and the point of
// interest; an open legend adds each as the hero reaches its level and
// keeps the table's order.
TEST_F(WmObjectFilterTest, RestrictedRowsAppearAsTheCharacterLevelsWhileTheLegendIsOpen) {
    m_env.present = {331, 332, 333};
    CWmObjectFilterLegend* legend = Legend(6);
    EXPECT_EQ(Icons(legend), (std::vector<uint32_t>{Icon(331)}));
    const struct {
        uint32_t level;
        std::vector<uint32_t> icons;
    } steps[] = {
        {9, {Icon(331)}},
        {10, {Icon(331), WMM_TEXTURE_POINT_OF_INTEREST}},
        {20, {Icon(333), Icon(331), WMM_TEXTURE_POINT_OF_INTEREST}},
        {30, {Icon(333), Icon(332), Icon(331), WMM_TEXTURE_POINT_OF_INTEREST}},
        {12, {Icon(331), WMM_TEXTURE_POINT_OF_INTEREST}},  // a lower level takes them back
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(m_env.stats->SetLevel(s.level));
        EXPECT_EQ(Icons(legend), s.icons) << "level " << s.level;
        EXPECT_EQ(legend->GetFilterType(), 6u);
    }
    // Closed, it listens no more: the stats can level without it.
    FrameDestroy(m_frame);
    m_frame = 0;
    EXPECT_TRUE(m_env.stats->SetLevel(40));
}

// Hovering a category's check button opens its tooltip with that
// category's legend; the third category's button opens none.
TEST_F(WmObjectFilterTest, HoveringACategoryOpensItsLegendButTheThirdHasNone) {
    m_env.present = {314, 316, 317, 234, 325, 328, 331};
    m_frame = FrameCreate(m_parent, 0, WORLD_MAP_CHILD_OBJECT_FILTER, WmObjectFilterProc, nullptr);
    FrameSetPosSize(m_frame, {20, 300}, {230, 290});
    auto* filter = static_cast<CWmObjectFilter*>(FrameGetInstance(m_frame));
    filter->SetExpanded(true);
    FrameUpdate(0, 0, 0);
    const uint32_t rows[WM_FILTER_TYPES] = {2, 1, 0, 1, 1, 1, 1, 1};
    for (uint32_t type = 0; type < WM_FILTER_TYPES; ++type) {
        CWmObjectFilterButton* button = filter->GetButton(type);
        ASSERT_TRUE(button) << type;
        const uint32_t check = FrameGetChild(FrameGetChild(m_frame, type + 1), CWmObjectFilterButton::CHILD_CHECK);
        const Rect2f r = FrameGetScreenRect(check);
        MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        FrameUpdate(0.05f, 0, 0);
        ASSERT_TRUE(FrameHasMouseFocus(check)) << type;
        const CWmObjectFilterLegend* legend = button->GetOpenLegend();
        if (type == WM_FILTER_TYPE_NO_LEGEND) {
            EXPECT_FALSE(legend);
            EXPECT_FALSE(FrameGetChild(check, CTL_BTN_NORMAL_CHILD_TOOLTIP));
            continue;
        }
        ASSERT_TRUE(legend) << type;
        EXPECT_EQ(legend->GetFilterType(), type);
        EXPECT_EQ(legend->GetRowCount(), rows[type]) << type;
    }
}

}  // namespace
