#pragma once
// The world-map item of one marker of the marker context (a quest, event,
// waypoint-like, commander's or player's marker): its definition's icon at
// the marker's position, turned with the marker's facing, a floor arrow per
// renderer, on the marker's floor (or every floor), pinned to the view's
// edge by its rule, filtered by its definition's filter type and zoom flags.
// A marker of a task also draws the task's progress as a filling icon
// (WmmMarkerTaskRegion).
//
// The context (WmmContext.h) makes one per marker and forwards the marker's
// floor, flag and colour changes. Client context thread only.

#include "Services/TagList/TagList.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmIconItem.h"

class WmmMarker;

// UI code that follows a marker's state bits.
class IWorldMapMarkerNotify {
public:
    virtual void OnMarkerStateChanged(WmmMarker* marker, uint32_t bit) { (void)marker, (void)bit; }
    // A value the marker's owner (quest or compass code) hands on to what
    // follows the marker.
    virtual void OnMarkerValue(WmmMarker* marker, float value) { (void)marker, (void)value; }

protected:
    ~IWorldMapMarkerNotify() = default;
};

// Definition flags the item reads.
enum : uint32_t {
    WMM_MARKER_DEF_ON_TOP = 0x2,
    WMM_MARKER_DEF_NO_ZOOM_1 = 0x4,
    WMM_MARKER_DEF_NO_ZOOM_3 = 0x8,
    WMM_MARKER_DEF_NO_ARROW = 0x10,
    WMM_MARKER_DEF_NO_ZOOM_2 = 0x8000,
    WMM_MARKER_DEF_NO_ZOOM_0 = 0x10000,
    WMM_MARKER_DEF_FIXED_ROTATION = 0x20000,  // no arrow either
    WMM_MARKER_DEF_OWN_SIZE = 0x20001,        // either bit
    WMM_MARKER_DEF_EDGE_PIN_FLIP = 0x40000,   // bit 18
    WMM_MARKER_DEF_ALL_FLOORS = 0x80000,
    WMM_MARKER_DEF_MODE_4 = 0x200000,
    WMM_MARKER_DEF_MODE_0 = 0x400000,
};

// The marker's state bits.
enum : uint32_t {
    WMM_MARKER_STATE_0 = 0x1,
    WMM_MARKER_STATE_1 = 0x2,
    WMM_MARKER_STATE_EDGE_PINNED = 0x4,
    WMM_MARKER_STATE_ALT_ICON = 0x8,
    WMM_MARKER_STATE_ON_TOP = 0x10,
    // Highlighted on the map (a progress view's category under the pointer):
    // its icon shows half as large again.
    WMM_MARKER_STATE_HIGHLIGHT = 0x20,
    // The three emphases the interface gives a marker: the compass's item
    // draws an attention animation for each while it is on.
    WMM_MARKER_STATE_EMPHASIS_A = 0x40,
    WMM_MARKER_STATE_EMPHASIS_B = 0x80,
    WMM_MARKER_STATE_EMPHASIS_C = 0x100,
};

class WmmMarker : public WmmIconItem {
public:
    static constexpr uint32_t MARKER_TYPE_RES_SHRINE = 20;
    static constexpr uint32_t MARKER_TYPE_FLOOR_CHANGER = 25;
    static constexpr uint32_t RESTRICTION_RES_SHRINE = 30;
    static constexpr float HIGHLIGHT_SCALE = 1.5f;

    // info: the marker as the game reads it now (its definition known).
    WmmMarker(IWmmGame* game, const void* marker, const WmmMarkerInfo& info);
    ~WmmMarker() override;

    const void* GetMarker() const { return m_marker; }
    const WmmMarkerInfo& GetInfo() const { return m_info; }
    uint32_t GetState() const { return m_state; }
    // One of the state bits 0, 1, 2 (edge pinned), 3 (alternate icon), the
    // highlight and the emphases:
    // listeners hear of a change.
    void SetStateBit(uint32_t bit, bool on);
    void AddListener(IWorldMapMarkerNotify* listener) { m_listeners.Add(listener); }
    void RemoveListener(IWorldMapMarkerNotify* listener) { m_listeners.Remove(listener); }
    // Hands the value on to the marker's listeners.
    void ForwardValue(float value) { m_listeners.Notify(&IWorldMapMarkerNotify::OnMarkerValue, this, value); }

    // The marker's changes (the context forwards them).
    void OnFloorChanged(int32_t oldFloor);
    void OnFlagsChanged();
    void OnColorChanged(uint32_t color);
    // The marker context's record changed (position, facing).
    void Refresh();

    uint32_t GetMinLevel() const override { return m_info.def.minLevel; }
    uint32_t GetFilterCategory() const override;
    uint32_t GetRestriction() const override;
    WmmCoordMode GetCoordMode() const override;
    // Where the marker stands now; where it last stood once it is gone.
    Coord2f GetPosition() const override;
    float GetRotation(const IWmmRenderer* renderer) const override;
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;
    float GetFloorAlpha(const IWmmRenderer* renderer) const override;
    void Advance(float seconds) override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;
    CWmmQuad* CreateIcon() const;
    Coord2f IconSize() const;
    bool WantsArrow() const override;
    float RotationOffset(float rotation) const override;

private:
    uint32_t EdgePinFlags() const;
    void ApplyEdgePin();

    // IWmmArrowOwner
    int32_t GetArrowFloor() const override { return m_info.floor; }
    bool IsOnCurrentMap() const override { return m_info.onCurrentMap; }
    uint32_t GetHeightRelation() const override { return m_game->GetHeightRelation(m_info.position); }

    const void* m_marker;
    WmmMarkerInfo m_info;
    uint32_t m_state = 0;
    TTagList<IWorldMapMarkerNotify> m_listeners;
};

// A marker of a task: below full progress its icon is the progress fill.
class WmmMarkerTaskRegion final : public WmmMarker {
public:
    static constexpr uint32_t TEXTURE_PROGRESS = 349086;
    static constexpr uint32_t TEXTURE_PROGRESS_MASK = 129817;
    static constexpr uint32_t MATERIAL_MODE_PROGRESS = 21;

    WmmMarkerTaskRegion(IWmmGame* game, const void* marker, const WmmMarkerInfo& info);
    float GetProgress() const { return m_progress; }
    // The fill level the progress icon's shader reads.
    float GetFillLevel() const;
    // The task's objective progressed.
    void OnProgressChanged();

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    float ReadProgress() const;
    float m_progress;
};
