#pragma once
// The base of every world-map item. An item keeps the floors it is on (an
// empty list: every floor), one record per attached renderer (shown or not,
// its render model, its last opacity, its sort key) and four zoom factors;
// it computes its opacity per renderer from its fade, the renderer's zoom
// and the renderer's floor, and forwards attach, detach, show and hide to
// the kind's icon hooks.
//
//   item->AddRenderer(panel, sortKey, rotation);
//   item->ShowOnRenderer(panel);     // the kind builds its quad once
//   item->HideOnRenderer(panel);     // the quad is kept for the next show
//   item->RemoveRenderer(panel);     // the quad is released
//
// The context owns the items (WmmContext.h); renderers detach before an item
// is destroyed (they hear of its removal first). Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/WorldMapModel/WmmRender.h"

class WmmModel;

// The icon interface of the kinds that draw an icon.
class IWmmIcon {
public:
    virtual void OnShown(IWmmRenderer* renderer) { (void)renderer; }
    virtual void OnRendererRemoved(IWmmRenderer* renderer) { (void)renderer; }
    virtual void OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) {
        (void)renderer, (void)sortKey, (void)rotation;
    }
    virtual void OnHidden(IWmmRenderer* renderer) { (void)renderer; }
    virtual float GetFade() const { return 1.0f; }
    // A new angle (radians) for that renderer; kinds whose icons do not turn
    // with the renderer ignore it.
    virtual void SetRotation(IWmmRenderer* renderer, float rotation) { (void)renderer, (void)rotation; }

protected:
    ~IWmmIcon() = default;
};

class WmmModel : public IWmmRenderable {
public:
    WmmModel(int32_t type, uint32_t flags);
    virtual ~WmmModel();
    WmmModel(const WmmModel&) = delete;
    WmmModel& operator=(const WmmModel&) = delete;

    // ---- Renderers ----
    void RemoveRenderer(IWmmRenderer* renderer);
    void AddRenderer(IWmmRenderer* renderer, uint32_t sortKey, float rotation);
    void ShowOnRenderer(IWmmRenderer* renderer);
    void HideOnRenderer(IWmmRenderer* renderer);
    virtual void SetRendererSortKey(IWmmRenderer* renderer, uint32_t key);
    virtual void RefreshRendererAlpha(IWmmRenderer* renderer);
    uint32_t GetRendererSortKey(const IWmmRenderer* renderer) const;
    float GetRendererAlpha(const IWmmRenderer* renderer) const;
    bool IsShownOn(const IWmmRenderer* renderer) const;
    unsigned GetRendererCount() const { return m_renderers.Count(); }
    IWmmRenderer* GetRenderer(unsigned index) const { return m_renderers[index].renderer; }
    void RefreshAllRenderers();
    // Hides, drops and shows again every shown record: the kind builds its
    // quads anew.
    void RebuildRendererModels();

    // ---- Floors, zoom, flags ----
    void AddFloor(int32_t floor);
    void RemoveFloor(int32_t floor);
    const TArray<int32_t>& GetFloors() const { return m_floors; }
    bool IsOnFloor(int32_t floor) const;
    void SetZoomAlpha(float a0, float a1, float a2, float a3);
    void SetEdgePinned(bool pinned);
    bool IsEdgePinned() const { return (m_flags & (WMM_FLAG_EDGE_PINNED_KIND | WMM_FLAG_EDGE_PINNED)) != 0; }
    uint32_t GetFlags() const { return m_flags; }

    // ---- What renderers ask ----
    int32_t GetModelType() const { return m_type; }
    virtual uint32_t GetMinLevel() const { return 0; }
    // Category 8 is never filtered.
    virtual uint32_t GetFilterCategory() const { return 8; }
    virtual bool IsSuppressed() const { return false; }
    virtual uint32_t GetRestriction() const { return 0; }
    virtual IWmmIcon* AsIcon() { return nullptr; }
    const IWmmIcon* AsIcon() const { return const_cast<WmmModel*>(this)->AsIcon(); }
    virtual float GetFloorAlpha(const IWmmRenderer* renderer) const;
    float ComputeAlpha(const IWmmRenderer* renderer) const;
    virtual void Advance(float seconds) { (void)seconds; }

    // ---- IWmmRenderable ----
    CWmmQuad* GetRendererModel(const IWmmRenderer* renderer) const override;
    Coord2f GetPosition() const override;
    float GetRotation(const IWmmRenderer* renderer) const override { return (void)renderer, 0.0f; }
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    // The kind's quad for that renderer; null: the record stays shown
    // without being added to the renderer.
    virtual CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) = 0;
    // The kind's own flags (WMM_FLAG_EDGE_PINNED_KIND, WMM_FLAG_ALL_FLOORS)
    // within mask.
    void SetKindFlags(uint32_t mask, uint32_t flags) { m_flags = (m_flags & ~mask) | (flags & mask); }
    // The base floor rule with the opacity an item off the floor shown has.
    float FloorAlphaWith(const IWmmRenderer* renderer, float offFloor) const;

private:
    struct ModelData {
        uint32_t shown;
        CWmmQuad* model;
        float alpha;
        IWmmRenderer* renderer;
        uint32_t sortKey;
    };
    ModelData* Find(const IWmmRenderer* renderer) const;
    void ApplyAlpha(ModelData& data);

    uint32_t m_flags;
    TArray<int32_t> m_floors{64};
    TArray<ModelData> m_renderers{12};
    int32_t m_type;
    float m_zoomAlpha[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
