// The compass's marker tooltips: which marker or shrine the pointer is on
// (the nearest within its reach, map positions converted to the
// continent's), and the tooltip that opens, stays and closes with it.

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/Ui/Widgets/Compass/CpMarkerTip.h"
#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmTracked.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace cp_marker_tip_test {

using namespace Ui::Compass;

// Map 10's positions sit 1000 units east of the continent's.
class CSource final : public Ui::WorldMapManagers::IWmRenderSource {
public:
    const Ui::WorldMapManagers::WorldMapDataContinent* GetContinent() override { return nullptr; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f*) override { return false; }
    void GetItems(int32_t, TArray<Ui::WorldMapManagers::WmDrawItem>*) override {}
    bool MapToContinent(Coord2f map, uint32_t mapId, Coord2f* out) override {
        if (mapId != 10)
            return false;
        *out = {map.x + 1000, map.y};
        return true;
    }
};

WmmMarkerInfo At(float x, float y, uint32_t coordType) {
    WmmMarkerInfo info;
    info.hasDef = true;
    info.coordType = coordType;
    info.position = {x, y, 0};
    info.floor = 1;
    return info;
}

class CpMarkerTipFindTest : public wmmtest::WmmTest {
protected:
    const WmmModel* Add(const void* handle, const WmmMarkerInfo& info) {
        game.markers[handle] = info;
        model->OnMarkerAdded(handle);
        return model->FindMarker(handle);
    }
    CSource source;
    int handles[3] = {};
};

TEST_F(CpMarkerTipFindTest, TheNearestWithinReach) {
    model->Start();
    const WmmModel* a = Add(&handles[0], At(100, 100, 0));
    const WmmModel* b = Add(&handles[1], At(130, 100, 0));
    const WmmModel* mapped = Add(&handles[2], At(-800, 100, 1));  // continent (200, 100)
    ASSERT_TRUE(a && b && mapped);
    const struct {
        Coord2f at;
        const WmmModel* found;
    } cases[] = {
        {{104, 100}, a},
        {{122, 100}, b},           // nearer to b, both within reach
        {{115, 110}, nullptr},     // between them, out of reach of both
        {{195, 104}, mapped},      // a map position, converted
        {{-795, 100}, nullptr},    // not where its map numbers would stand
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpMarkerTipFind(model, &source, c.at, 10.0f), c.found) << c.at.x;
    EXPECT_EQ(CpMarkerTipFind(model, nullptr, {104, 100}, 10.0f), nullptr);
}

// A shown tracked member is found only where no marker or shrine is in
// reach (the marker at the same place keeps its tooltip); a hidden one never.
TEST_F(CpMarkerTipFindTest, ATrackedMemberOnlyWhereNoMarkerIs) {
    model->Start();
    WmmTrackedPlayerInfo member;
    member.member = true, member.mapKnown = true, member.mapType = 5;
    member.hasAgent = member.hasAgentPosition = true;
    member.position = {-900, 100, 0};  // a map position: continent (100, 100)
    game.tracked[&handles[0]] = member;
    member.position = {-700, 100, 0};
    member.member = false;  // no relation: not shown
    game.tracked[&handles[1]] = member;
    model->OnTrackedPlayerAdded(&handles[0]);
    model->OnTrackedPlayerAdded(&handles[1]);
    const WmmModel* shown = model->FindTrackedPlayer(&handles[0]);
    ASSERT_TRUE(shown && model->FindTrackedPlayer(&handles[1]));
    EXPECT_EQ(CpMarkerTipFind(model, &source, {104, 100}, 10.0f), shown);
    EXPECT_EQ(CpMarkerTipFind(model, &source, {300, 100}, 10.0f), nullptr);
    const WmmModel* marker = Add(&handles[2], At(106, 100, 0));
    EXPECT_EQ(CpMarkerTipFind(model, &source, {104, 100}, 10.0f), marker) << "the marker, though farther";
}

class CpMarkerTipHoverTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 640911, u"Waypoint");
        m_def.nameTextId = 640911;
        MarkerClient::MarkerDesc desc;
        desc.def = &m_def;
        m_marker.emplace(nullptr, desc);
        MarkerClient::MarkerDesc silent;
        silent.def = &m_silent;
        m_mute.emplace(nullptr, silent);
        m_item.emplace(&m_game, &*m_marker, At(0, 0, 0));
        m_muteItem.emplace(&m_game, &*m_mute, At(0, 0, 0));
    }
    void TearDown() override {
        m_tip.Hover(m_parent, nullptr);
        m_item.reset();
        m_muteItem.reset();
        UiCtlTest::TearDown();
    }
    uint32_t Tooltip() const { return FrameGetChild(m_parent, COMPASS_CHILD_TOOLTIP); }

    MarkerClient::MarkerDef m_def, m_silent;
    std::optional<MarkerClient::CMarker> m_marker, m_mute;
    wmmtest::FakeGame m_game;
    std::optional<WmmMarker> m_item, m_muteItem;
    CCpMarkerTip m_tip;
};

TEST_F(CpMarkerTipHoverTest, OpensStaysAndClosesWithTheItem) {
    m_tip.Hover(m_parent, &*m_item);
    const uint32_t tooltip = Tooltip();
    ASSERT_TRUE(tooltip);
    const uint32_t content = CtlTooltipGetContentFrame(tooltip);
    ASSERT_TRUE(FrameHasClass(content, Ui::TtMarkerProc));
    TArray<char16_t> coded, note;
    CtlTextGetCodedText(FrameGetChild(content, Ui::TT_MARKER_CHILD_TEXT), &coded);
    ASSERT_TRUE(coded.Count());
    TextNotationFormat(coded.Data(), 256, &note);
    EXPECT_EQ(std::u16string(note.Data()), u"{640911}");
    // The same item again keeps the same tooltip.
    m_tip.Hover(m_parent, &*m_item);
    EXPECT_EQ(Tooltip(), tooltip);
    // Off every item it goes; a marker with nothing to tell opens none.
    m_tip.Hover(m_parent, nullptr);
    Update();
    EXPECT_FALSE(FrameIsValid(tooltip));
    m_tip.Hover(m_parent, &*m_muteItem);
    EXPECT_FALSE(Tooltip());
    // Back on the first one after its tooltip was taken away elsewhere.
    m_tip.Hover(m_parent, &*m_item);
    ASSERT_TRUE(Tooltip());
    FrameDestroy(Tooltip());
    Update();
    m_tip.Hover(m_parent, &*m_item);
    EXPECT_TRUE(Tooltip());
}

}  // namespace cp_marker_tip_test
