// The world map's floor: its zoom planes, the floor fade and the mask of revealed maps.

#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRenderer.h"

#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/Log.h"
#include "Engine/Services/PagedImage/PagedImageBase.h"

namespace Ui::WorldMap {

using Ui::WorldMapManagers::WorldMapDataFloor;

// Keeps one floor of a continent ready to draw and hands its chunks to the caller. Initialize must
// come first, since LoadFloor picks from the list it stores; LoadFloor then refills the planes,
// the interior list and the mask polygons from a single floor record. Advance drives everything
// per frame and calls LoadFloor itself when the fade reaches its bottom. SetRevealedMaps redraws
// the mask and marks the touched area dirty in every plane. Data rectangles have y downward and
// are flipped by the floor height before the planes or the mask see them.
CWorldMapRenderer::CWorldMapRenderer(WmPlaneImageOpener open) : m_open(open) {}

bool CWorldMapRenderer::Initialize(const WorldMapDataFloor* floors, unsigned count, int32_t floorId) {
    m_floors = floors;
    m_floorCount = floors ? count : 0;
    // Cleared before LoadFloor runs, so that it doesn't draw a mask from the bits of an earlier
    // continent.
    m_masked = false;
    m_revealed.ClearAll();
    if (!m_floorCount) {
        LogPrintfA(LOG_ERROR, "world map: a continent without floors: nothing drawn");
        m_dataFloor = nullptr;
        m_base.SetImages(nullptr, 0, {0, 0}, nullptr);
        for (CWorldMapPlane& plane : m_planes)
            plane.SetImages(nullptr, 0, {0, 0}, nullptr);
        return false;
    }
    LoadFloor(floorId);
    // The fade starts from GetFloor() and not from floorId, because LoadFloor falls back to the
    // first floor when the id is not in the list.
    m_fade = WorldMapFloorFade(GetFloor());
    return true;
}

// Needs a list with at least one floor, because an unknown id falls back to entry 0. The search
// runs to the end, so of two records with the same id the last one wins.
void CWorldMapRenderer::LoadFloor(int32_t floorId) {
    m_dataFloor = nullptr;
    for (unsigned f = 0; f < m_floorCount; ++f)
        if (int32_t(m_floors[f].floorId) == floorId)
            m_dataFloor = &m_floors[f];
    if (!m_dataFloor)
        m_dataFloor = &m_floors[0];
    const WorldMapDataFloor& floor = *m_dataFloor;
    const Coord2f size{float(floor.width), float(floor.height)};
    m_coverage.Reset({floor.width, floor.height}, BASE_CHUNK);
    // A floor without a size or images has nothing for the planes.
    if (!floor.width || !floor.height) {
        m_base.SetImages(nullptr, 0, size, nullptr);
        for (CWorldMapPlane& plane : m_planes)
            plane.SetImages(nullptr, 0, size, nullptr);
    } else {
        // The base: the floor at 1/32, which is off the 512 grid for any
        // floor under 16384 pixels; it is given its own size as reference.
        const WmPlaneImageDesc base[2] = {
            {floor.coverage[0].fileId, 0, {floor.coverage[0].width, floor.coverage[0].height}},
            {floor.coverage[1].fileId, 0, {floor.coverage[1].width, floor.coverage[1].height}}};
        // Zero sizes are tested apart from the remainders, because 0 passes a modulo test. Only
        // the first coverage image is checked against the grid; the second just decides whether
        // one or two layers are given.
        const bool baseOnGrid = base[0].fileId && base[0].size.x % CHUNK_TEXTURE_RESOLUTION == 0 &&
                                base[0].size.y % CHUNK_TEXTURE_RESOLUTION == 0 && base[0].size.x && base[0].size.y;
        if (baseOnGrid)
            m_base.SetImages(base, base[1].fileId ? 2 : 1, size, m_open);
        else
            m_base.SetImages(nullptr, 0, size, nullptr);
        // Each level owns two neighbouring entries of floor.zoom: level 2 reads entries 4 and 5.
        // Without a first image the level stays empty, even if the second has a file.
        for (uint32_t level = 0; level < ZOOM_LEVELS; ++level) {
            const auto& first = floor.zoom[level * 2];
            const auto& second = floor.zoom[level * 2 + 1];
            const WmPlaneImageDesc descs[2] = {{first.fileId, 0, {first.width, first.height}},
                                               {second.fileId, 0, {second.width, second.height}}};
            if (!first.fileId)
                m_planes[level].SetImages(nullptr, 0, size, nullptr);
            else
                m_planes[level].SetImages(descs, second.fileId ? 2 : 1, size, m_open);
        }
    }
    m_interior.Assign(floor.interiors, floor.interiorCount);
    // One polygon a map: its continent rectangle in floor space.
    m_polygons.Clear();
    // The bit is the map's index in this floor's list, the same index IsMapRevealed takes. The y
    // values are flipped into floor space: on a floor 8192 high, y0 = 1000 and y1 = 3000 become
    // 7192 and 5192.
    for (uint32_t m = 0; m < floor.mapCount; ++m) {
        const auto& r = floor.maps[m].continentRect;
        WorldMapMaskPolygon polygon;
        polygon.bit = m;
        const float fh = size.y;
        polygon.points.Add({float(r.x0), fh - float(r.y0)});
        polygon.points.Add({float(r.x1), fh - float(r.y0)});
        polygon.points.Add({float(r.x1), fh - float(r.y1)});
        polygon.points.Add({float(r.x0), fh - float(r.y1)});
        m_polygons.Add(std::move(polygon));
    }
    // The polygons and their bits now belong to another floor, so nothing of the old image can be
    // kept. Passing null as the earlier set makes Update clear it and draw all revealed maps.
    if (m_masked) {
        ViewRect changed;
        m_lastFills = m_mask.Update(size, m_polygons.Data(), m_polygons.Count(), m_revealed, nullptr, &changed);
    }
}

void CWorldMapInterior::Assign(const Ui::WorldMapManagers::WorldMapDataInterior* list, unsigned count) {
    // The shown one is kept by its key across the copy.
    const Ui::WorldMapManagers::WorldMapDataInterior* shown = GetShown();
    // Copied by value, because GetShown points into m_list, which is replaced below.
    const Ui::WorldMapManagers::WorldMapDataInterior kept = shown ? *shown : Ui::WorldMapManagers::WorldMapDataInterior{};
    const bool hadShown = shown != nullptr;
    TArray<Ui::WorldMapManagers::WorldMapDataInterior> copy;
    for (unsigned i = 0; list && i < count; ++i)
        copy.Add(list[i]);
    // The kept record goes behind the new list, so m_shown stays valid even if the new floor has
    // no such interior. With 5 new records it gets index 5. The overlay itself is not touched, so
    // m_overlay still belongs to it.
    if (hadShown) {
        m_shown = copy.Count();
        copy.Add(kept);
    } else {
        m_shown = ~0u;
    }
    m_list = std::move(copy);
}

bool CWorldMapInterior::Show(Coord2i key, uint32_t mapId) {
    unsigned found = ~0u;
    for (unsigned i = 0; i < m_list.Count() && found == ~0u; ++i)
        if (m_list[i].x == key.x && m_list[i].y == key.y && m_list[i].mapId == mapId)
            found = i;
    if (found == ~0u)
        return false;
    // Only the key is compared here, not the map, so a shown interior with the same key on another
    // map also counts as shown already.
    if (const auto* shown = GetShown(); shown && shown->x == key.x && shown->y == key.y)
        return false;
    if (!m_list[found].fileId) {
        LogPrintfA(LOG_ERROR, "world map: interior (%d, %d) of map %u has no image", key.x, key.y, mapId);
        return false;
    }
    // The new image is opened before Hide() runs, so a failure up to this point leaves the
    // interior shown before in place.
    IWmPlaneImage* image = m_open ? m_open(m_list[found].fileId) : nullptr;
    if (!image) {
        LogPrintfA(LOG_ERROR, "world map: interior image %u cannot be opened", m_list[found].fileId);
        return false;
    }
    Hide();
    m_overlay = m_provider->AddOverlay(image, m_list[found].imageLevel);
    m_shown = found;
    return true;
}

bool CWorldMapInterior::Hide() {
    // m_overlay means something only while a record is shown, so both are reset together.
    if (!GetShown())
        return false;
    m_provider->RemoveOverlay(m_overlay);
    m_overlay = 0;
    m_shown = ~0u;
    return true;
}

void CWorldMapInterior::Clear() {
    // Has to come before the list is emptied: with an empty list GetShown returns null, and Hide
    // would leave the overlay on the plane.
    Hide();
    m_list.Clear();
}

bool CWorldMapRenderer::ShowInterior(Coord2i key, uint32_t mode, uint32_t mapId) {
    if (!m_interior.Show(key, mapId))
        return false;
    // Set only after Show succeeded, so a refused request leaves the planes in the mode they had.
    SetInteriorMode(mode);
    return true;
}

bool CWorldMapRenderer::HideInterior() {
    if (!m_interior.Hide())
        return false;
    SetInteriorMode(0);
    return true;
}

void CWorldMapRenderer::SetInteriorMode(uint32_t mode) {
    m_base.SetInteriorMode(mode);
    for (CWorldMapPlane& plane : m_planes)
        plane.SetInteriorMode(mode);
}

void CWorldMapRenderer::SetFloor(int32_t floorId, bool immediate) {
    if (!m_dataFloor)
        return;
    if (immediate) {
        if (floorId != GetFloor())
            LoadFloor(floorId);
        // Reached even when the floor is already loaded, because this also ends a fade that is
        // still running. It passes the floor really loaded, which may be the fallback.
        m_fade.SetFloor(GetFloor(), true);
        return;
    }
    m_fade.SetFloor(floorId, false);
}

void CWorldMapRenderer::SetRevealedMaps(const TBitArray& bits) {
    if (!m_dataFloor)
        return;
    // Only bits that have a polygon on this floor are compared. Before the first set m_masked is
    // false, so that call goes through even with no bit set.
    bool same = m_masked;
    for (unsigned i = 0; same && i < m_polygons.Count(); ++i)
        same = bits.Test(i) == m_revealed.Test(i);
    if (same)
        return;
    // Update needs the old set to tell which maps changed, so it is copied before m_revealed is
    // overwritten.
    const TBitArray before = m_revealed;
    const bool hadBefore = m_masked;
    m_revealed = bits;
    m_masked = true;
    ViewRect changed;
    const Coord2f size{float(m_dataFloor->width), float(m_dataFloor->height)};
    m_lastFills = m_mask.Update(size, m_polygons.Data(), m_polygons.Count(), m_revealed,
                                hadBefore ? &before : nullptr, &changed);
    // Either extent is enough, so a changed area that is only a line still marks the planes.
    if (changed.Width() > 0.0f || changed.Height() > 0.0f) {
        m_base.MarkDirty(changed);
        for (CWorldMapPlane& plane : m_planes)
            plane.MarkDirty(changed);
    }
}

// The limit holds for each plane by itself; the base and every zoom level get the full count.
void CWorldMapRenderer::SetMaxChunks(uint32_t count) {
    m_base.SetChunkLimit(count);
    for (CWorldMapPlane& plane : m_planes)
        plane.SetChunkLimit(count);
}

ViewRect CWorldMapRenderer::ContinentToFloor(const ViewRect& r) const {
    const float h = m_dataFloor ? float(m_dataFloor->height) : 0.0f;
    // The two y edges swap places so that y0 stays the smaller one. On a floor 1000 high, y 200 to
    // 300 becomes 700 to 800. Doing it twice gives the input back, which is why FloorToContinent
    // can call it.
    return {r.x0, h - r.y1, r.x1, h - r.y0};
}

ViewRect CWorldMapRenderer::FloorToContinent(const ViewRect& r) const { return ContinentToFloor(r); }

void CWorldMapRenderer::Advance(float seconds, const ViewRect& current, const ViewRect& target, float level) {
    // The planes' page tables finish loading here.
    PagedImagePollLoads();
    // Written as a negated comparison so that a NaN time is refused along with negative ones.
    // Loads are polled before this, even with no floor.
    if (!m_dataFloor || !(seconds >= 0.0f))
        return;
    const ViewRect floorCurrent = ContinentToFloor(current), floorTarget = ContinentToFloor(target);
    const ViewRect whole{0, 0, float(m_dataFloor->width), float(m_dataFloor->height)};
    // The base gets the whole floor as its view and is always active, whatever part of the map is
    // looked at.
    m_base.Advance(seconds, whole, whole, true);
    m_activePlane = WorldMapActivePlane(level, m_planeMask);
    for (int32_t i = int32_t(ZOOM_LEVELS) - 1; i >= 0; --i)
        m_planes[i].Advance(seconds, floorCurrent, floorTarget, uint32_t(i) == m_activePlane);
    m_cloudOpacity = WorldMapCloudOpacity(level, GetFloor(), m_cloudsFollowZoom);
    m_cloudSeconds += seconds;
    // Runs after the planes, because the views above were flipped with the old floor's height. The
    // new floor's planes are first advanced in the next call.
    if (m_fade.Advance(seconds)) {
        // The bottom of the fade: the floor asked for replaces the one shown.
        const bool masked = m_masked;
        LoadFloor(m_fade.GetShown());
        m_masked = masked;
    }
}

uint32_t CWorldMapRenderer::GetCloudImage(uint32_t layer) const {
    return layer < CLOUD_LAYERS ? GetAssetFileId(ASSET_CLOUD_0 + layer) : 0;
}

float CWorldMapRenderer::GetCloudScroll(uint32_t layer) const {
    const double turns = double(GetCloudSpeed(layer)) * m_cloudSeconds;
    // floor() rounds down, so a negative speed wraps as well: -0.25 turns gives 0.75.
    const double scroll = turns - std::floor(turns);
    // A scroll a rounding short of a whole width is the start again.
    const float out = float(scroll);
    return out < 1.0f ? out : 0.0f;
}

bool CWorldMapRenderer::HasImages() const {
    for (const CWorldMapPlane& plane : m_planes)
        if (plane.HasLayers())
            return true;
    return m_base.HasLayers();
}

bool CWorldMapRenderer::IsBusy() const {
    for (const CWorldMapPlane& plane : m_planes)
        if (plane.IsBusy())
            return true;
    return m_base.IsBusy();
}

void CWorldMapRenderer::GetDraws(TArray<WmChunkDraw>* out) const {
    m_base.GetDraws(out);
    for (const CWorldMapPlane& plane : m_planes)
        plane.GetDraws(out);
}

}  // namespace Ui::WorldMap
