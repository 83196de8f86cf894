// The map's marker and waypoint tooltips over markers and points the test
// makes, with the game's answers (characters, shrines, coins, maps) its
// env gives: a definition's entry rows, a marker's text by its
// character's sex, the map's name on the current map only, the travel cost
// against the coins, the travel state and a point without a shrine record.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace tt_marker_test {

using namespace Ui;

std::string Note(uint32_t frame, uint32_t code) {
    const uint32_t child = FrameGetChild(frame, code);
    if (!child)
        return "-";
    TArray<char16_t> coded;
    CtlTextGetCodedText(child, &coded);
    if (!coded.Count() || !coded[0])
        return "";
    TArray<char16_t> out;
    TextNotationFormat(coded.Data(), 4096, &out);
    std::string text;
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

class CFakeEnv final : public ITtMapEnv {
public:
    std::map<uint32_t, uint32_t> sex;  // agent -> sex
    bool markerOnMap = true, poiOnMap = true;
    bool shrine = true, available = true;
    uint32_t cost = 150;
    bool player = true;
    uint64_t coins = 1000;
    bool refused = false, sharesRefusal = false, anyRefused = false;
    const void* shrinePoi = nullptr;
    uint32_t AgentSex(uint32_t agentId) override { return sex.count(agentId) ? sex[agentId] : CHAR_SEX_NONE; }
    bool MarkerOnCurrentMap(const MarkerClient::CMarker*) override { return markerOnMap; }
    bool PoiOnCurrentMap(const void*) override { return poiOnMap; }
    TextCoded CurrentMapName() override { return TextEncodeStr(700); }
    TextCoded PoiName(const void*) override { return TextEncodeStr(701); }
    bool PoiShrine(const void*, bool* isAvailable) override {
        *isAvailable = available;
        return shrine;
    }
    const void* ShrineMarkerPoi(const MarkerClient::CMarker*) override { return shrinePoi; }
    uint32_t TravelCost(const void*) override { return cost; }
    bool Coins(uint64_t* out) override {
        *out = coins;
        return player;
    }
    bool ControlledRefused() override { return refused; }
    bool CurrentMapSharesRefusal() override { return sharesRefusal; }
    bool AnyPlayerRefused() override { return anyRefused; }
};

class TtMarkerTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        for (const auto& [id, text] : {std::pair{700u, u"Coast"}, {701u, u"Hill Shrine"},
                                       {158831u, u"%str1% (contested)"}, {49036u, u"Travel"}})
            m_strings.Set(0, id, text);
        TtMapSetEnv(&m_env);
    }
    void TearDown() override {
        TtMapSetEnv(nullptr);
        UiCtlTest::TearDown();
    }
    uint32_t Open(FrameProc proc, void* param, uint32_t styles = 0) {
        const uint32_t frame = FrameCreate(m_parent, styles, 9, proc, param);
        FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{300, 200});
        Update();
        return frame;
    }
    MarkerClient::CMarker Marker(uint32_t agentId, const char16_t* text, uint32_t type = MarkerClient::MARKER_TYPE_GENERIC) {
        MarkerClient::MarkerDesc desc;
        desc.agentId = agentId;
        desc.def = &m_def;
        desc.text = text;
        desc.markerType = type;
        return MarkerClient::CMarker(nullptr, desc);
    }
    uint32_t OpenWaypoint(uint32_t styles = 0) {
        const uint32_t frame = Open(TtWaypointProc, nullptr, styles);
        TtWaypointGet(frame)->SetPoi(m_poi);
        Update();
        return frame;
    }

    CFakeEnv m_env;
    MarkerClient::MarkerDef m_def;
    alignas(4) uint8_t m_poi[64] = {};
};

TEST_F(TtMarkerTest, EntriesListedFromTheTopInsteadOfTheText) {
    TArray<char16_t> a, b;
    TextEncodeStrToBuffer(&a, 711);
    TextEncodeStrToBuffer(&b, 712);
    const MarkerClient::MarkerDefEntry kept[3] = {{u"Icons/a", a.Data()}, {nullptr, b.Data()}, {u"Icons/c", nullptr}};
    m_def.entries = kept;
    m_def.entryCount = 3;
    const MarkerClient::CMarker marker = Marker(0, u"ignored");
    MarkerToolTipCreateParams params(&marker);
    const uint32_t tip = Open(TtMarkerProc, &params);
    EXPECT_EQ(Note(tip, TT_MARKER_CHILD_TEXT), "-");
    EXPECT_EQ(Note(tip, TT_MARKER_CHILD_MAP_LABEL), "-");
    const uint32_t rows[3] = {FrameGetChild(tip, 4), FrameGetChild(tip, 5), FrameGetChild(tip, 6)};
    ASSERT_TRUE(rows[0] && rows[1] && rows[2]);
    EXPECT_FALSE(FrameGetChild(tip, 7));
    // Icon and text where the entry has them.
    EXPECT_TRUE(FrameGetChild(rows[0], TT_MARKER_ENTRY_CHILD_IMAGE));
    EXPECT_EQ(Note(rows[0], TT_MARKER_ENTRY_CHILD_TEXT), "{711}");
    EXPECT_FALSE(FrameGetChild(rows[1], TT_MARKER_ENTRY_CHILD_IMAGE));
    EXPECT_EQ(Note(rows[2], TT_MARKER_ENTRY_CHILD_TEXT), "-");
    // From the top down (y grows upward): the first row highest.
    EXPECT_GT(FrameGetRect(rows[0]).y0, FrameGetRect(rows[1]).y0);
    EXPECT_GT(FrameGetRect(rows[1]).y0, FrameGetRect(rows[2]).y0);
    EXPECT_GE(FrameGetRect(rows[0]).y1 - FrameGetRect(rows[0]).y0, TT_MARKER_ICON_SIZE);
}

TEST_F(TtMarkerTest, TextByTheSexOfTheMarkersCharacter) {
    m_env.sex = {{5, 0}, {6, 1}};
    TArray<char16_t> own;
    TextEncodeStrToBuffer(&own, 720);
    const struct {
        uint32_t agent;
        const char* text;
    } cases[] = {
        {0, "{720}"},                   // a position marker
        {4, "{720}"},                   // an agent without a character
        {5, "{47152 c1=({720})}"},      // sex 0
        {6, "{46957 c1=({720})}"},      // sex 1
    };
    for (const auto& c : cases) {
        const MarkerClient::CMarker marker = Marker(c.agent, own.Data());
        MarkerToolTipCreateParams params(&marker);
        const uint32_t tip = Open(TtMarkerProc, &params);
        EXPECT_EQ(Note(tip, TT_MARKER_CHILD_TEXT), c.text) << c.agent;
        FrameDestroy(tip);
    }
    // Without a marker the caller's text stands unchanged and nothing else.
    MarkerToolTipCreateParams bare;
    bare.codedText = own.Data();
    const uint32_t tip = Open(TtMarkerProc, &bare);
    EXPECT_EQ(Note(tip, TT_MARKER_CHILD_TEXT), "{720}");
    EXPECT_EQ(Note(tip, TT_MARKER_CHILD_MAP_LABEL), "-");
}

TEST_F(TtMarkerTest, OwnTextElseDefinitionNameAndTheMapOnlyWhenCurrent) {
    // A literal text of the server's is shown as it stands.
    const MarkerClient::CMarker literal = Marker(0, u"Camp");
    MarkerToolTipCreateParams fromLiteral(&literal);
    uint32_t tip = Open(TtMarkerProc, &fromLiteral);
    EXPECT_EQ(Note(tip, TT_MARKER_CHILD_TEXT), "{49787 s1=\"Camp\"}");
    EXPECT_EQ(Note(tip, TT_MARKER_CHILD_MAP_LABEL), "{700}");
    FrameDestroy(tip);
    // No text of its own: its definition's name; on another map no label.
    m_def.nameTextId = 730;
    m_env.markerOnMap = false;
    const MarkerClient::CMarker named = Marker(0, nullptr);
    MarkerToolTipCreateParams fromDef(&named);
    tip = Open(TtMarkerProc, &fromDef);
    EXPECT_EQ(Note(tip, TT_MARKER_CHILD_TEXT), "{730}");
    EXPECT_EQ(Note(tip, TT_MARKER_CHILD_MAP_LABEL), "-");
    // Neither: the create parameter carries no text.
    m_def.nameTextId = 0;
    const MarkerClient::CMarker mute = Marker(0, nullptr);
    EXPECT_EQ(MarkerToolTipCreateParams(&mute).codedText, nullptr);
}

TEST_F(TtMarkerTest, WaypointCostColouredAgainstTheCoins) {
    const struct {
        bool player;
        uint64_t coins;
        uint32_t color;
    } cases[] = {
        {true, 1000, MONEY_GOLD_COLOR},         // enough
        {true, 150, MONEY_GOLD_COLOR},          // exactly the cost
        {true, 149, TT_WAYPOINT_COLOR_SHORT},   // one short
        {false, 0, MONEY_GOLD_COLOR},           // no player: nothing to compare
    };
    for (const auto& c : cases) {
        m_env.player = c.player;
        m_env.coins = c.coins;
        const uint32_t tip = OpenWaypoint();
        const uint32_t meter = FrameGetChild(tip, TT_WAYPOINT_CHILD_COST);
        ASSERT_TRUE(meter);
        const auto* money = static_cast<const MoneyMeter*>(FrameGetInstance(meter));
        EXPECT_EQ(money->GetAmount(), 150u);
        EXPECT_EQ(money->GetUnitColor(0), c.color) << c.coins;
        EXPECT_EQ(money->GetUnitColor(2), c.color == TT_WAYPOINT_COLOR_SHORT ? c.color : MONEY_COPPER_COLOR);
        EXPECT_EQ(Note(tip, TT_WAYPOINT_CHILD_NAME), "{701}");
        FrameDestroy(tip);
    }
}

TEST_F(TtMarkerTest, WaypointTravelState) {
    const struct {
        uint32_t styles;
        bool refused, shares, any;
        const char* state;
    } cases[] = {
        {0, false, false, false, "{49036}"},
        {0, true, false, false, "{46395}"},
        {0, false, true, true, "{46395}"},   // a map that shares one player's refusal
        {0, false, false, true, "{49036}"},  // another map: the others do not count
        {TT_WAYPOINT_STYLE_NO_COST, true, false, false, "{49789}"},
    };
    for (const auto& c : cases) {
        m_env.refused = c.refused, m_env.sharesRefusal = c.shares, m_env.anyRefused = c.any;
        const uint32_t tip = OpenWaypoint(c.styles);
        EXPECT_EQ(Note(tip, TT_WAYPOINT_CHILD_STATE), c.state);
        EXPECT_EQ(FrameGetChild(tip, TT_WAYPOINT_CHILD_COST) != 0, c.styles == 0);
        FrameDestroy(tip);
    }
}

TEST_F(TtMarkerTest, WaypointNameShrineAndMap) {
    // Not available: the name wrapped; on the current map its name below.
    m_env.available = false;
    uint32_t tip = OpenWaypoint();
    EXPECT_EQ(Note(tip, TT_WAYPOINT_CHILD_NAME), "{158831 c1=({701})}");
    EXPECT_EQ(Note(tip, TT_WAYPOINT_CHILD_MAP_LABEL), "{700}");
    // From the top down: name, cost, state, map.
    const auto top = [&](uint32_t code) { return FrameGetRect(FrameGetChild(tip, code)).y1; };
    EXPECT_GT(top(TT_WAYPOINT_CHILD_NAME), top(TT_WAYPOINT_CHILD_COST));
    EXPECT_GT(top(TT_WAYPOINT_CHILD_COST), top(TT_WAYPOINT_CHILD_STATE));
    EXPECT_GT(top(TT_WAYPOINT_CHILD_STATE), top(TT_WAYPOINT_CHILD_MAP_LABEL));
    FrameDestroy(tip);
    // A point of another map has no label; one without its shrine record
    // keeps its plain name (logged, not a fault).
    m_env.poiOnMap = false;
    m_env.shrine = false;
    const unsigned failures = DataCheckGetFailures();
    tip = OpenWaypoint();
    EXPECT_EQ(Note(tip, TT_WAYPOINT_CHILD_NAME), "{701}");
    EXPECT_EQ(Note(tip, TT_WAYPOINT_CHILD_MAP_LABEL), "-");
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
}

TEST_F(TtMarkerTest, ShrineMarkerShowsItsPoint) {
    m_env.shrinePoi = m_poi;
    m_env.markerOnMap = false;
    const MarkerClient::CMarker shrine = Marker(0, nullptr, MarkerClient::MARKER_TYPE_RES_SHRINE);
    const uint32_t tip = Open(TtWaypointProc, nullptr);
    TtWaypointGet(tip)->SetMarker(&shrine);
    EXPECT_EQ(TtWaypointGet(tip)->GetPoi(), static_cast<const void*>(m_poi));
    EXPECT_EQ(Note(tip, TT_WAYPOINT_CHILD_NAME), "{701}");
    // The marker's map rules the label: it lies on another map.
    EXPECT_EQ(Note(tip, TT_WAYPOINT_CHILD_MAP_LABEL), "-");
}

}  // namespace tt_marker_test
