#pragma once
// The world map's floor changer: a column of diamond icons, one per floor
// of a map of several floors, the floor shown highlighted, a marker beside
// the floor the player stands on; a click inside an icon's diamond shows
// that floor. A floor that no icon has selects the nearest icon's (the
// first of two as near). Child 4 of the world map. Client context thread
// only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"

namespace Ui::WorldMap {

class IWmFloorChangerOwner {
public:
    virtual void SetFloor(int32_t floor) = 0;

protected:
    ~IWmFloorChangerOwner() = default;
};

constexpr int32_t WM_FLOOR_NONE = 0x7FFFFFFF;
constexpr uint32_t WM_FLOOR_ICONS_MAX = 0x100000;
constexpr uint32_t WM_FLOOR_MARKER_CHILD = 0x100002;

// The icons a changer makes for a map that lists this many floors: three
// (floors 0, 1 and 2) for none, and no more than the children's range holds.
constexpr unsigned WmFloorIconCount(unsigned listed) {
    return listed == 0 ? 3u : listed > WM_FLOOR_ICONS_MAX ? WM_FLOOR_ICONS_MAX : listed;
}

// Whether the point lies in the icon's diamond (52 wide, 32 high) about its centre.
bool WmFloorIconHit(Coord2f centre, Coord2f point);
// The floor of the list nearest to the floor (exact differences, the first
// of equals); WM_FLOOR_NONE for an empty list.
int32_t WmNearestFloor(const int32_t* floors, unsigned count, int32_t floor);

void WmFloorChangerProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmFloorIconProc(const FrameMsgHeader* hdr, void* in, void* out);
void WmPlayerFloorMarkerProc(const FrameMsgHeader* hdr, void* in, void* out);

class CWmFloorIcon final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmFloorIconProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void Set(int32_t floor, bool highlighted);
    int32_t GetFloor() const { return m_floor; }
    bool IsHighlighted() const { return m_highlighted; }

private:
    int32_t m_floor = 0;
    bool m_highlighted = false;
};

class CWmPlayerFloorMarker final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmPlayerFloorMarkerProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

class CWmFloorChanger final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = WmFloorChangerProc;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The floors (none: 0, 1 and 2), the floor shown and the player's.
    void Init(const int32_t* floors, unsigned count, int32_t floor, int32_t playerFloor);
    void SelectFloor(int32_t floor);
    void StepFloorSelection(int32_t delta);
    void SetPlayerFloor(int32_t floor);
    // An icon was clicked.
    void OnIconClicked(int32_t floor);

    int32_t GetSelectedFloor() const { return m_selectedFloor; }
    int32_t GetPlayerFloor() const { return m_playerFloor; }
    unsigned GetFloorCount() const { return m_floors.Count(); }
    // The icon index the marker stands beside (the count when the player's
    // floor is not listed).
    unsigned GetMarkerIndex() const { return m_markerIndex; }
    uint32_t GetIcon(unsigned index) const;

private:
    void Refresh();

    IWmFloorChangerOwner* m_owner = nullptr;
    TArray<int32_t> m_floors;
    int32_t m_selectedFloor = WM_FLOOR_NONE;
    int32_t m_playerFloor = WM_FLOOR_NONE;
    unsigned m_markerIndex = 0;
    bool m_initialised = false;
};

}  // namespace Ui::WorldMap
