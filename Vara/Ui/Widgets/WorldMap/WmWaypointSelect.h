#pragma once
// The world map's marker popup: for a player with the group's waypoint
// rights, an Alt-click on the map opens it at the point with one icon
// button per group waypoint type (0 to 3, each drawn with its marker
// definition's icon and named by its tooltip). A click on one tells the map
// (notification 3, data WmMarkerChoice) and closes the popup; the map then
// sets the player's waypoint of that type at the point. Types whose marker
// configuration has no definition get no button. Client context thread only.
//
//   Coord2f at = ...;   // continent position of the click
//   CtlDialogCreate(map, styles, WM_MARKER_POPUP_CODE, 0, WmMarkerPopupProc, &at);

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui::WorldMap {

constexpr uint32_t WM_MARKER_POPUP_CODE = 0x6100212;
constexpr uint32_t WM_MARKER_POPUP_BUTTONS = 4;
constexpr uint32_t WM_MARKER_POPUP_NOTIFY_CHOSEN = 3;
// The marker configuration of each group waypoint type.
constexpr uint32_t WM_MARKER_POPUP_CONFIGS[WM_MARKER_POPUP_BUTTONS] = {361, 355, 356, 357};
constexpr float WM_MARKER_POPUP_ICON = 32.0f;
constexpr float WM_MARKER_POPUP_GAP = 10.0f;

// The data of the popup's notification.
struct WmMarkerChoice {
    uint32_t type;
    Coord2f at;
};

void WmMarkerPopupProc(const FrameMsgHeader* hdr, void* in, void* out);

class CWmMarkerPopup final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmMarkerPopupProc;
    // Create param: const Coord2f*, the continent position.
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    Coord2f GetPosition() const { return m_at; }
    void Choose(uint32_t type);

private:
    Coord2f m_at{0, 0};
};

// The four world-edge trims around the open map: bottom, left, right and
// top pieces (children 0 to 3), each spanning its whole edge and reaching 10
// units into the map, the rest of its band outside. SetTrimType hands the
// value on to every piece.
constexpr uint32_t WM_TRIM_PIECES = 4;
constexpr float WM_TRIM_INSET = 10.0f;

void WmTrimFrameProc(const FrameMsgHeader* hdr, void* in, void* out);

class CWmTrimFrame final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmTrimFrameProc;
    void OnCreate(void* createParam) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void SetTrimType(uint32_t trimType);
};

}  // namespace Ui::WorldMap
