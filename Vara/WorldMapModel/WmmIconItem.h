#pragma once
// The common part of the icon items that keep a floor arrow per renderer
// (markers, resource nodes, resource shrines): one record per attached
// renderer with its arrow (or none) and the rotation offset the renderer
// gave last (the negated rotation). Attaching makes the record and the
// arrow, showing and hiding switch the arrow, the sort key and the floor
// shown reach it, and every advance updates it.

#include "Vara/WorldMapModel/WmmArrow.h"
#include "Vara/WorldMapModel/WmmModel.h"

class IWmmGame;

class WmmIconItem : public WmmModel, public IWmmIcon, protected IWmmArrowOwner {
public:
    WmmIconItem(int32_t type, uint32_t flags, IWmmGame* game);
    ~WmmIconItem() override;

    IWmmIcon* AsIcon() override { return this; }
    void OnShown(IWmmRenderer* renderer) override;
    void OnRendererRemoved(IWmmRenderer* renderer) override;
    void OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) override;
    void OnHidden(IWmmRenderer* renderer) override;
    void SetRotation(IWmmRenderer* renderer, float rotation) override;
    void SetRendererSortKey(IWmmRenderer* renderer, uint32_t key) override;
    void RefreshRendererAlpha(IWmmRenderer* renderer) override;
    void Advance(float seconds) override;

    // The arrow on that renderer (null: none).
    const WmmArrow* GetArrow(const IWmmRenderer* renderer) const;
    unsigned GetRecordCount() const { return m_records.Count(); }

protected:
    struct Record {
        IWmmRenderer* renderer;
        WmmArrow* arrow;
        float rotation;
    };
    Record* FindRecord(const IWmmRenderer* renderer) const;
    // Whether a renderer attached now gets an arrow.
    virtual bool WantsArrow() const { return true; }
    // The rotation offset a renderer's rotation gives.
    virtual float RotationOffset(float rotation) const { return -rotation; }
    // Whether a shown record shows its arrow.
    virtual bool ArrowShown() const { return true; }
    // Every arrow gets its renderer's floor again.
    void RefreshArrowFloors();
    void ShowArrows(bool shown);

    // IWmmArrowOwner, the parts every such item answers alike.
    uint32_t GetArrowSortKey(const IWmmRenderer* renderer) const override { return GetRendererSortKey(renderer); }
    Coord2f GetArrowOwnerSize(const IWmmRenderer* renderer) const override { return GetSize(renderer); }
    Coord2f GetArrowOwnerPosition(const IWmmRenderer*) const override { return GetPosition(); }
    float GetArrowOwnerRotation(const IWmmRenderer* renderer) const override { return GetRotation(renderer); }
    float GetArrowOwnerIconScale(const IWmmRenderer* renderer) const override { return GetIconScale(renderer); }
    WmmCoordMode GetArrowCoordMode() const override { return GetCoordMode(); }

    IWmmGame* m_game;

private:
    TArray<Record> m_records{8};
};
