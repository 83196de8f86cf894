#pragma once
// The small up/down marker a world-map item shows beside its icon on one
// renderer when the item lies on another floor than the renderer shows, or,
// on the floor shown of the current map, clearly above or below the
// controlled character. The renderer draws it one sort key above its owner.
// Owners (point-of-interest labels, markers, resource nodes and shrines)
// make one arrow per renderer they are added to.

#include "Vara/WorldMapModel/WmmModel.h"

enum : uint32_t {
    WMM_TEXTURE_ARROW_FLOOR_1 = 16976894,
    WMM_TEXTURE_ARROW_FLOOR_2 = 16976895,
    WMM_TEXTURE_ARROW_FLOOR_3 = 16976896,
    WMM_TEXTURE_ARROW_ABOVE = 17474500,  // height relation 0
    WMM_TEXTURE_ARROW_BELOW = 17474499,  // height relation 2
};

// What an item offers its arrows.
class IWmmArrowOwner {
public:
    virtual WmmCoordMode GetArrowCoordMode() const = 0;
    virtual uint32_t GetArrowSortKey(const IWmmRenderer* renderer) const = 0;
    virtual int32_t GetArrowFloor() const = 0;
    virtual Coord2f GetArrowOwnerSize(const IWmmRenderer* renderer) const = 0;
    virtual Coord2f GetArrowOwnerPosition(const IWmmRenderer* renderer) const = 0;
    virtual float GetArrowOwnerRotation(const IWmmRenderer* renderer) const = 0;
    virtual float GetArrowOwnerIconScale(const IWmmRenderer* renderer) const = 0;
    virtual bool IsOnCurrentMap() const = 0;
    // The owner's height against the controlled character: 0 above, 2 below,
    // anything else level.
    virtual uint32_t GetHeightRelation() const = 0;

protected:
    ~IWmmArrowOwner() = default;
};

// The rank order of floors: floor 3 lies below floor 0.
int32_t WmmFloorRankDelta(int32_t a, int32_t b);

class WmmArrow final : public IWmmRenderable {
public:
    WmmArrow(IWmmArrowOwner* owner, IWmmRenderer* renderer);
    ~WmmArrow();
    WmmArrow(const WmmArrow&) = delete;
    WmmArrow& operator=(const WmmArrow&) = delete;

    // The floor the renderer shows and the map layout's current floor (the
    // controlled character's).
    void SetFloorDelta(int32_t rendererFloor, int32_t currentFloor);
    void Update();
    void SetShown(bool shown);
    void Resort();
    uint32_t GetIcon() const { return m_icon; }
    int32_t GetFloorDifference() const { return m_difference; }
    bool IsFlipped() const { return (m_flags & FLAG_FLIPPED) != 0; }

    WmmCoordMode GetCoordMode() const override { return m_owner->GetArrowCoordMode(); }
    CWmmQuad* GetRendererModel(const IWmmRenderer*) const override { return m_model; }
    Coord2f GetPosition() const override;
    float GetRotation(const IWmmRenderer* renderer) const override;
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

private:
    enum : uint32_t { FLAG_FLIPPED = 0x1, FLAG_SHOWN = 0x2 };
    void SetIcon(uint32_t icon);
    void ShowFloorIcon();
    void ShowSameFloorIcon();

    uint32_t m_icon = 0;
    int32_t m_difference = 0;
    uint32_t m_flags = 0;
    CWmmQuad* m_model = nullptr;
    IWmmArrowOwner* m_owner;
    IWmmRenderer* m_renderer;
    int32_t m_rendererFloor = 0;
    int32_t m_currentFloor = 0;
};
