// The map's tooltips as a player sees them, drawn through the OpenGL back
// end with the generated interface art, read back and compared with a PNG
// golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// - gl-tt-waypoint: the waypoint tooltip of a shrine the player cannot
//   afford while in combat: its name, the cost in gold, silver and copper
//   drawn red, the refusal in red and the map's name.
// - gl-tt-marker: the tooltip of a marker named like the generated
//   content's waypoint marker: its name and the map's name.

#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace gl_tt_marker_test {

using namespace Ui;

class CShortOfCoinsEnv final : public ITtMapEnv {
public:
    uint32_t AgentSex(uint32_t) override { return CHAR_SEX_NONE; }
    bool MarkerOnCurrentMap(const MarkerClient::CMarker*) override { return true; }
    bool PoiOnCurrentMap(const void*) override { return true; }
    TextCoded CurrentMapName() override { return TextEncodeStr(920); }
    TextCoded PoiName(const void*) override { return TextEncodeStr(921); }
    bool PoiShrine(const void*, bool* available) override {
        *available = true;
        return true;
    }
    const void* ShrineMarkerPoi(const MarkerClient::CMarker*) override { return nullptr; }
    uint32_t TravelCost(const void*) override { return 12345; }
    bool Coins(uint64_t* coins) override {
        *coins = 9000;
        return true;
    }
    bool ControlledRefused() override { return true; }
    bool CurrentMapSharesRefusal() override { return false; }
    bool AnyPlayerRefused() override { return false; }
};

class GlTtMarkerGolden : public GlUiArtGoldenTest {
protected:
    Coord2u DeviceSize() const override { return Coord2u{360, 160}; }
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        static const struct {
            uint32_t id;
            const char16_t* text;
        } TEXTS[] = {
            {920, u"Saltmarsh Coast"}, {921, u"Gullrock Shrine"}, {922, u"Waypoint"},
            {46395, u"You cannot travel while in combat."}, {49787, u"%str1%"}, {49780, u"%num1%"},
        };
        for (const auto& t : TEXTS)
            m_strings.Set(0, t.id, t.text);
        TtMapSetEnv(&m_env);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_tooltip);
        FrameUpdate(0, 0, 0);
        TtMapSetEnv(nullptr);
    }
    // Placed at its measured size, shown and drawn.
    TestImage Show() {
        GlUiGeneratedArt::Settle();
        const Coord2f size = FrameMeasure(m_tooltip, Coord2f{CTL_TOOLTIP_MAX_WIDTH + 10, 150});
        FrameSetPosSize(m_tooltip, Coord2f{10, 150 - size.y}, size);
        FrameUpdate(0.5f, 0, 0);
        GlUiGeneratedArt::Settle();
        return GlUiRenderFrame(360, 160);
    }

    CShortOfCoinsEnv m_env;
    uint32_t m_tooltip = 0;
};

TEST_F(GlTtMarkerGolden, AWaypointShortOfCoins) {
    alignas(4) static const uint8_t poi[64] = {};
    m_tooltip = CtlTooltipCreate(FrameGetRootId(), 30, CtlTooltipContent{0, TtWaypointProc, nullptr});
    TtWaypoint* waypoint = TtWaypointGet(CtlTooltipGetContentFrame(m_tooltip));
    ASSERT_NE(waypoint, nullptr);
    waypoint->SetPoi(poi);
    EXPECT_TRUE(GlUiMatchesGolden(Show(), "gl-tt-waypoint"));
}

TEST_F(GlTtMarkerGolden, AMarkerOnTheCurrentMap) {
    MarkerClient::MarkerDef def;
    def.nameTextId = 922;
    MarkerClient::MarkerDesc desc;
    desc.def = &def;
    const MarkerClient::CMarker marker(nullptr, desc);
    MarkerToolTipCreateParams params(&marker);
    m_tooltip = CtlTooltipCreate(FrameGetRootId(), 30, CtlTooltipContent{0, TtMarkerProc, &params});
    ASSERT_TRUE(FrameIsValid(m_tooltip));
    EXPECT_TRUE(GlUiMatchesGolden(Show(), "gl-tt-marker"));
}

}  // namespace gl_tt_marker_test
