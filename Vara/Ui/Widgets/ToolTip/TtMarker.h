#pragma once
// The tooltips of things on the map and the compass.
//
// The marker tooltip (TtMarkerProc) shows a client marker: the rows of its
// definition's entries (an icon and a text each), or else a coded text (the
// marker's own, told apart by the sex of the marker's character) and, when
// the marker lies on the current map, the map's name under it.
//
// The waypoint tooltip (TtWaypointProc) shows a point of interest the
// player can travel to: its name (marked when its shrine is not available),
// the travel cost (red when the player's coins do not cover it), whether
// travel is refused now, and the map's name when the point lies on the
// current map. Its creator names the point through SetPoi, or a shrine's
// marker through SetMarker:
//
//   const uint32_t tip = CtlTooltipCreate(parent, code, CtlTooltipContent{0, TtWaypointProc, nullptr});
//   if (TtWaypoint* waypoint = TtWaypointGet(CtlTooltipGetContentFrame(tip)))
//       waypoint->SetPoi(poiDef);
//
// What they read of the game (characters, points of interest, coins, the
// current map) comes through ITtMapEnv. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/World/Marker/MkrCliMarker.h"

namespace Ui {

void TtMarkerProc(const FrameMsgHeader* hdr, void* in, void* out);
void TtMarkerEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void TtWaypointProc(const FrameMsgHeader* hdr, void* in, void* out);

// The marker tooltip's create parameter. From a marker: the marker's own
// coded text (a literal text is wrapped), else its definition's name.
struct MarkerToolTipCreateParams {
    MarkerToolTipCreateParams() = default;
    explicit MarkerToolTipCreateParams(const MarkerClient::CMarker* shown);
    // Null or empty: none.
    const char16_t* codedText = nullptr;
    const MarkerClient::CMarker* marker = nullptr;

private:
    TArray<char16_t> m_text;
};

enum TtMarkerChild : uint32_t {
    TT_MARKER_CHILD_TEXT = 0,
    TT_MARKER_CHILD_TASK_TITLE = 1,
    TT_MARKER_CHILD_TASK_OBJECTIVE = 2,
    TT_MARKER_CHILD_MAP_LABEL = 3,
    TT_MARKER_CHILD_ENTRY_FIRST = 4,
};
enum TtMarkerEntryChild : uint32_t {
    TT_MARKER_ENTRY_CHILD_IMAGE = 0,
    TT_MARKER_ENTRY_CHILD_TEXT = 1,
};
enum TtWaypointChild : uint32_t {
    TT_WAYPOINT_CHILD_COST = 0,
    TT_WAYPOINT_CHILD_STATE = 1,
    TT_WAYPOINT_CHILD_NAME = 2,
    TT_WAYPOINT_CHILD_MAP_LABEL = 3,
};

constexpr float TT_MARKER_ICON_SIZE = 32, TT_MARKER_GAP = 5;
// A waypoint tooltip of this frame style has no cost (the buy side's).
constexpr uint32_t TT_WAYPOINT_STYLE_NO_COST = 512;
constexpr uint32_t TT_MARKER_TEXT_MALE = 46957, TT_MARKER_TEXT_FEMALE = 47152;
constexpr uint32_t TT_WAYPOINT_TEXT_UNAVAILABLE = 158831;
constexpr uint32_t TT_WAYPOINT_TEXT_REFUSED = 46395, TT_WAYPOINT_TEXT_TRAVEL = 49036, TT_WAYPOINT_TEXT_NONE = 49789;
constexpr uint32_t TT_WAYPOINT_COLOR_SHORT = 0xFFAA0000;

// What the map tooltips read of the game; the game's reads the contexts.
class ITtMapEnv {
public:
    // The sex in the core stats of the character of the agent (0 or 1);
    // CHAR_SEX_NONE without one.
    virtual uint32_t AgentSex(uint32_t agentId) = 0;
    virtual bool MarkerOnCurrentMap(const MarkerClient::CMarker* marker) = 0;
    virtual bool PoiOnCurrentMap(const void* poiDef) = 0;
    // The current map's name, empty without one.
    virtual TextCoded CurrentMapName() = 0;
    virtual TextCoded PoiName(const void* poiDef) = 0;
    // False when the point has no shrine record; else its availability.
    virtual bool PoiShrine(const void* poiDef, bool* available) = 0;
    // The point of interest a resurrection shrine's marker stands for, null
    // for none.
    virtual const void* ShrineMarkerPoi(const MarkerClient::CMarker* marker) = 0;
    virtual uint32_t TravelCost(const void* poiDef) = 0;
    // False without a controlled player (then nothing is coloured).
    virtual bool Coins(uint64_t* coins) = 0;
    // Whether the controlled character may not travel now; and on a map
    // that refuses travel while any player may not, whether one may not.
    virtual bool ControlledRefused() = 0;
    virtual bool CurrentMapSharesRefusal() = 0;
    virtual bool AnyPlayerRefused() = 0;

protected:
    ~ITtMapEnv() = default;
};
// The game's (null restores it).
void TtMapSetEnv(ITtMapEnv* env);
ITtMapEnv& TtMapEnv();

// An entry of a marker definition: its icon and its coded text.
class TtMarkerEntry final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TtMarkerEntryProc;
    void SetEntry(const MarkerClient::MarkerDefEntry& entry);
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

class TtMarker final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TtMarkerProc;
    const MarkerClient::CMarker* GetMarker() const { return m_marker; }
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    const MarkerClient::CMarker* m_marker = nullptr;
};

class TtWaypoint final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TtWaypointProc;
    // A resurrection shrine's marker: its point, and the map's name.
    void SetMarker(const MarkerClient::CMarker* marker);
    void SetPoi(const void* poiDef);
    const void* GetPoi() const { return m_poiDef; }
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    const void* m_poiDef = nullptr;
};

inline TtWaypoint* TtWaypointGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, TtWaypointProc) ? static_cast<TtWaypoint*>(FrameGetInstance(frameId))
                                                              : nullptr;
}

}  // namespace Ui
