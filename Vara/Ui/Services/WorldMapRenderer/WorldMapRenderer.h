#pragma once
// The world map's floor as its render manager draws it: the floor's map
// images at the four zoom levels as paged planes over a low-resolution
// base plane, the plane of the rounded level active (the planes around it
// fade their chunks out once another level covers them), the cover that
// fades the map out, swaps the floor at the bottom and fades it back in,
// the cloud layer scrolling over them with its opacity, and the per-floor mask of the revealed maps,
// each map's rectangle one polygon whose bit is the map's index on its
// floor. An added map redraws only itself into the mask; a removed one
// redraws all. The planes' chunks under the changed area are made again.
//
//   CWorldMapRenderer renderer;
//   renderer.Initialize(continent->floors, continent->floorCount, floorId);
//   renderer.SetFloor(other, false);                 // fades
//   renderer.Advance(seconds, current, target, level);  // continent units
//   renderer.GetDraws(&chunks);                      // base, then levels 0 to 3
//
// Positions given and taken are continent units (y downward); the planes
// live in floor space (y upward). Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Vara/Ui/Services/WorldMapManagers/WmDataManager.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapCommon.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapItemImagePaged.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRules.h"

namespace Ui::WorldMap {

// What shows and takes away an interior's image: the renderer's most
// detailed plane.
class IWmOverlayProvider {
public:
    virtual uint32_t AddOverlay(IWmPlaneImage* image, uint32_t imageLevel) = 0;
    virtual void RemoveOverlay(uint32_t id) = 0;
    virtual void ClearOverlays() = 0;

protected:
    ~IWmOverlayProvider() = default;
};

// A floor's interiors, one shown at a time.
class CWorldMapInterior {
public:
    CWorldMapInterior(IWmOverlayProvider* provider, WmPlaneImageOpener open) : m_provider(provider), m_open(open) {}
    // The floor's list, copied; what is shown stays shown.
    void Assign(const Ui::WorldMapManagers::WorldMapDataInterior* list, unsigned count);
    // Shows the interior of that key on that map: false when there is none,
    // it is shown already, or its image cannot be opened (what was shown
    // then stays).
    bool Show(Coord2i key, uint32_t mapId);
    // False when nothing was shown.
    bool Hide();
    void Clear();
    // The record shown, or null.
    const Ui::WorldMapManagers::WorldMapDataInterior* GetShown() const {
        return m_shown < m_list.Count() ? &m_list[m_shown] : nullptr;
    }
    uint32_t GetOverlayId() const { return m_overlay; }

private:
    IWmOverlayProvider* m_provider;
    WmPlaneImageOpener m_open;
    TArray<Ui::WorldMapManagers::WorldMapDataInterior> m_list;
    unsigned m_shown = ~0u;
    uint32_t m_overlay = 0;
};

class CWorldMapRenderer : private IWmOverlayProvider {
public:
    static constexpr uint32_t PLANE_MASK_ALL = 0xF;
    static constexpr uint32_t BASE_CHUNK = 512;

    explicit CWorldMapRenderer(WmPlaneImageOpener open = WorldMapPlaneOpenPaged);
    CWorldMapRenderer(const CWorldMapRenderer&) = delete;
    CWorldMapRenderer& operator=(const CWorldMapRenderer&) = delete;

    // The continent's floors (kept, not copied) and the floor shown; false,
    // logged, and nothing shown for an empty list.
    bool Initialize(const Ui::WorldMapManagers::WorldMapDataFloor* floors, unsigned count, int32_t floorId);
    // The list given to Initialize.
    const Ui::WorldMapManagers::WorldMapDataFloor* GetFloorList() const { return m_floors; }
    // Immediate: loaded at once; else the map fades out, the floor is
    // loaded at the bottom of the fade, and the map fades back in. The
    // floor shown again, not immediate, does nothing.
    void SetFloor(int32_t floorId, bool immediate);
    void Advance(float seconds, const ViewRect& current, const ViewRect& target, float level);

    // The revealed maps of the floor shown (bit i: its map i).
    void SetRevealedMaps(const TBitArray& bits);
    bool IsMapRevealed(unsigned mapIndex) const { return !m_masked || m_revealed.Test(mapIndex); }
    // Whether a revealed-maps record was given (without one every map shows).
    bool IsMasked() const { return m_masked; }
    const WorldMapRevealMask& GetMask() const { return m_mask; }
    // Maps drawn into the mask by its last update.
    unsigned GetLastMaskFills() const { return m_lastFills; }

    void SetPlaneMask(uint32_t mask) { m_planeMask = mask; }
    void SetMaxChunks(uint32_t count);
    void SetCloudsFollowZoom(bool on) { m_cloudsFollowZoom = on; }

    // The floor record shown (null: none), its id, the floor asked for last,
    // the one before the running change, and the fade (1: fully shown).
    const Ui::WorldMapManagers::WorldMapDataFloor* GetDataFloor() const { return m_dataFloor; }
    int32_t GetFloor() const { return m_dataFloor ? int32_t(m_dataFloor->floorId) : 0; }
    int32_t GetPendingFloor() const { return m_fade.GetPending(); }
    int32_t GetPreviousFloor() const { return m_fade.GetPrevious(); }
    float GetFloorFade() const { return m_fade.GetValue(); }
    uint8_t GetCoverOpacity() const { return m_fade.GetCoverOpacity(); }
    uint32_t GetCloudOpacity() const { return m_cloudOpacity; }
    // The cloud layer: two textures over the whole floor (the floor's own,
    // else the default art), each scrolled sideways by its speed; the
    // scroll in texture widths, 0 to below 1.
    static constexpr uint32_t CLOUD_LAYERS = 2;
    uint32_t GetCloudImage(uint32_t layer) const;
    float GetCloudScroll(uint32_t layer) const;
    // The zoom plane active now (ZOOM_LEVELS: none).
    uint32_t GetActivePlane() const { return m_activePlane; }
    // Whether the floor shown has map images (else nothing of it is drawn
    // by the planes).
    bool HasImages() const;
    bool IsBusy() const;
    const CWorldMapPlane& GetPlane(uint32_t level) const { return m_planes[level < ZOOM_LEVELS ? level : 0]; }
    const CWorldMapPlane& GetBasePlane() const { return m_base; }
    const WorldMapCoverage& GetCoverage() const { return m_coverage; }

    // The chunks to draw, in drawing order (the base, then levels 0 to 3:
    // a less detailed level over a more detailed one until it fades).
    void GetDraws(TArray<WmChunkDraw>* out) const;
    // A floor rectangle (y upward) in continent units (y downward).
    ViewRect FloorToContinent(const ViewRect& rect) const;

    // The interior of that key on that map over the most detailed level,
    // every plane taking the mode (bit 0 dims, bit 1 the interior look);
    // false when it is not shown (none such, or shown already).
    bool ShowInterior(Coord2i key, uint32_t mode, uint32_t mapId);
    // False when none was shown; the planes take mode 0 again.
    bool HideInterior();
    const CWorldMapInterior& GetInterior() const { return m_interior; }

private:
    uint32_t AddOverlay(IWmPlaneImage* image, uint32_t imageLevel) override {
        return m_planes[0].AddOverlay(image, imageLevel, 1.0f);
    }
    void RemoveOverlay(uint32_t id) override { m_planes[0].RemoveOverlay(id); }
    void ClearOverlays() override { m_planes[0].ClearOverlays(); }
    void SetInteriorMode(uint32_t mode);
    void LoadFloor(int32_t floorId);
    ViewRect ContinentToFloor(const ViewRect& rect) const;

    WmPlaneImageOpener m_open;
    const Ui::WorldMapManagers::WorldMapDataFloor* m_floors = nullptr;
    unsigned m_floorCount = 0;
    const Ui::WorldMapManagers::WorldMapDataFloor* m_dataFloor = nullptr;
    WorldMapCoverage m_coverage;
    CWorldMapPlane m_base{-1, nullptr};
    CWorldMapPlane m_planes[ZOOM_LEVELS] = {{0, &m_coverage}, {1, &m_coverage}, {2, &m_coverage}, {3, &m_coverage}};
    WorldMapFloorFade m_fade{0};
    TArray<WorldMapMaskPolygon> m_polygons;
    TBitArray m_revealed;
    bool m_masked = false;
    WorldMapRevealMask m_mask;
    unsigned m_lastFills = 0;
    uint32_t m_planeMask = PLANE_MASK_ALL;
    bool m_cloudsFollowZoom = false;
    uint32_t m_cloudOpacity = 0;
    // Seconds the cloud layer has run (kept in double: a session of days
    // still scrolls smoothly).
    double m_cloudSeconds = 0;
    uint32_t m_activePlane = 0;
    CWorldMapInterior m_interior{this, m_open};
};

}  // namespace Ui::WorldMap
