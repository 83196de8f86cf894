#pragma once
// The world map's points of interest: the item frame over a point's icon
// (the map draws the icon) and the tooltip it opens while the pointer rests
// on it; an item that takes presses (the compass's) links its point on a
// left press with Ctrl or Shift. A point on another map than the current one shows its name alone;
// one on the current map shows its name and a distance line: the distance
// from the controlled character, read again every frame, and whether the
// point lies above or below the character. The compass's items open the
// same tooltip through WmPoiTooltipCreate. A target whose height is unknown
// (NaN) is measured in the horizontal plane. Client context thread only.
//
//   WmPoiTooltipCreate(parent, code, TextEncodeStr(nameTextId), worldPosition, WM_DISTANCE_WORLD);

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"

namespace Ui::WorldMap {

// How a distance line reads its target: a map position (converted to the
// world), a world position, or none (the line shows nothing).
enum WmDistanceMode : uint32_t {
    WM_DISTANCE_MAP = 0,
    WM_DISTANCE_WORLD = 1,
    WM_DISTANCE_NONE = 2,
};
enum WmDistanceLineChild : uint32_t {
    WM_DISTANCE_CHILD_ICON = 0,
    WM_DISTANCE_CHILD_ELEVATION = 1,
    WM_DISTANCE_CHILD_SEPARATOR = 2,
    WM_DISTANCE_CHILD_DISTANCE = 3,
};
// The line's style that measures in the horizontal plane only.
constexpr uint32_t WM_DISTANCE_STYLE_FLAT = 512;
// Texts and art: the separator and spacer form, the unit, the elevations.
constexpr uint32_t WM_TEXT_SPACED = 49787;
constexpr uint32_t WM_TEXT_DISTANCE_UNIT = 631915;
constexpr uint32_t WM_TEXT_ABOVE = 634627;
constexpr uint32_t WM_TEXT_BELOW = 631484;
constexpr uint32_t WM_COLOR_ABOVE = 0xFF00FFFF;
constexpr uint32_t WM_COLOR_BELOW = 0xFF00FF33;
constexpr uint32_t WM_ART_ABOVE = 694468;
constexpr uint32_t WM_ART_BELOW = 694469;
constexpr float WM_DISTANCE_ICON = 16.0f;

void WmPointOfInterestProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmPoiTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmDistanceLineProc(const FrameMsgHeader* hdr, void* in, void* out);

// A left press on the point with exactly Ctrl (modifiers 2) sends its chat
// link, with exactly Shift (4) puts it into the chat's input; either asks
// for the world map to close. False (nothing done) for other presses or a
// point without an id.
bool WmPointOfInterestLink(uint32_t poiId, uint32_t button, uint32_t modifiers);

// Opens the tooltip (a child of the parent of that code); its id, 0 when
// none opened.
uint32_t WmPoiTooltipCreate(uint32_t parentId, uint32_t childCode, TextCoded title, Coord3f position,
                            uint32_t mode);

// What a point-of-interest item frame shows (its create parameter).
struct WmPoiItem {
    uint32_t nameTextId;
    uint32_t mapId;
    Coord3f worldPosition;
    uint32_t poiId;  // its chat link's (0: none)
};

class CWmPointOfInterest final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmPointOfInterestProc;
    // Create param: const WmPoiItem*.
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord*) override {}
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    const WmPoiItem& GetItem() const { return m_item; }

private:
    WmPoiItem m_item{};
};

class CWmDistanceLine final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmDistanceLineProc;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void Init(uint32_t mode, Coord3f position);
    // Reads the character's position and shows the line again.
    void Update();
    // The distance shown last (~0u: none yet).
    uint32_t GetShownDistance() const { return m_shown; }
    // The elevation shown (0 above, 2 below, 1 none).
    uint32_t GetShownElevation() const { return m_elevation; }

private:
    uint32_t m_mode = WM_DISTANCE_NONE;
    Coord3f m_target{0, 0, 0};
    uint32_t m_shown = ~0u;
    uint32_t m_elevation = 1;
};

class CWmPoiTooltip final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmPoiTooltipProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t, void*, void*) override {}
    void Set(TextCoded title, Coord3f position, uint32_t mode);
};

}  // namespace Ui::WorldMap
