/*
 * Keeps a record per attached renderer for one world-map item and works out the opacity the item
 * has on each. Attaching adds the record, the first show builds the quad through the kind's
 * CreateRendererModel, hiding keeps that quad, and detaching or destroying the item releases it. A
 * change of floors or zoom factors runs ComputeAlpha again for the attached renderers and hands
 * the result to the quads already built. Attach, show, hide and detach call the kind's icon hook
 * first, before the record changes. Quads are counted by reference, with one shared counter of
 * those alive.
 */
#include "Vara/WorldMapModel/WmmModel.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

constexpr float OFF_FLOOR_ALPHA = 0.4f;
unsigned t_liveQuads = 0;

}  // namespace

// ---- Quads ----

CWmmQuad* CWmmQuad::Create(uint32_t textureFileId, float w, float h, uint32_t color) {
    CWmmQuad* quad = MemNew<CWmmQuad>(MemCategoryGetWorldMap());
    quad->m_textureFileId = textureFileId;
    // The corners are centred on the origin: a width of 32 gives x from -16 to 16.
    quad->m_x0 = -w / 2, quad->m_y0 = -h / 2, quad->m_x1 = w / 2, quad->m_y1 = h / 2;
    quad->m_color = color;
    ++t_liveQuads;
    return quad;
}

CWmmQuad* CWmmQuad::CreateMesh(uint32_t textureFileId) {
    CWmmQuad* mesh = MemNew<CWmmQuad>(MemCategoryGetWorldMap());
    mesh->m_textureFileId = textureFileId;
    mesh->m_mesh = true;
    ++t_liveQuads;
    return mesh;
}

// Gives up one reference. The last one deletes the quad, so the caller must not use its pointer
// afterwards.
void CWmmQuad::Release() {
    ASSERT(m_refs);
    if (--m_refs)
        return;
    --t_liveQuads;
    MemDelete(this);
}

unsigned CWmmQuad::GetLiveCount() { return t_liveQuads; }

const char* WmmModelTypeName(int32_t type) {
    // Indexed by the type number, so the order has to follow the type constants. A type added
    // without a name here would read a null entry, not "?".
    static constexpr const char* NAMES[WORLD_MAP_MODEL_TYPES] = {
        "agent", "camera", "highlight", "boundary", "label", "marker", "navigation",
        "trail", "ping", "shrine", "resource", "stroke", "tracked", "objective"};
    return type >= 0 && type < WORLD_MAP_MODEL_TYPES ? NAMES[type] : "?";
}

// ---- Items ----

WmmModel::WmmModel(int32_t type, uint32_t flags) : m_flags(flags), m_type(type) {
    ASSERTMSG(m_type < WORLD_MAP_MODEL_TYPES, "m_type < WORLD_MAP_MODEL_TYPES");
}

WmmModel::~WmmModel() {
    // Only the quads are released; no renderer is told, and the kind's hooks cannot run because
    // its part of the object is already destroyed. Detaching has to come first.
    for (ModelData& data : m_renderers)
        if (data.model)
            data.model->Release();
}

// The result points into m_renderers, so it holds only until a record is added or removed.
WmmModel::ModelData* WmmModel::Find(const IWmmRenderer* renderer) const {
    ASSERTMSG(renderer, "renderer");
    for (const ModelData& data : m_renderers)
        if (data.renderer == renderer)
            return const_cast<ModelData*>(&data);
    return nullptr;
}

void WmmModel::RemoveRenderer(IWmmRenderer* renderer) {
    // The hook runs while the record still exists, so the kind can still look up its quad.
    if (IWmmIcon* icon = AsIcon())
        icon->OnRendererRemoved(renderer);
    ModelData* data = Find(renderer);
    ASSERTMSG(data, "iter != term");
    if (!data)
        return;
    if (data->model)
        data->model->Release();
    const unsigned index = static_cast<unsigned>(data - m_renderers.Data());
    const unsigned last = m_renderers.Count() - 1;
    // The last record fills the gap. Order is not kept, so an index given to GetRenderer may mean
    // another renderer after a detach.
    if (index != last)
        m_renderers[index] = m_renderers[last];
    m_renderers.SetCount(last);
}

void WmmModel::AddRenderer(IWmmRenderer* renderer, uint32_t sortKey, float rotation) {
    // The hook runs before the record is added, so a kind sees GetRendererCount() at 0 for its
    // first renderer. WmmNavigation relies on this to build its control points.
    if (IWmmIcon* icon = AsIcon())
        icon->OnRendererAdded(renderer, sortKey, rotation);
    ASSERTMSG(!Find(renderer), "iter->renderer != renderer");
    m_renderers.Add({0, nullptr, ComputeAlpha(renderer), renderer, sortKey});
}

void WmmModel::ApplyAlpha(ModelData& data) {
    // The fraction is cut off, not rounded: 0.5 gives 127.
    if (data.model)
        data.model->SetOpacity(static_cast<uint8_t>(data.alpha * 255.0f));
}

void WmmModel::ShowOnRenderer(IWmmRenderer* renderer) {
    if (IWmmIcon* icon = AsIcon())
        icon->OnShown(renderer);
    ModelData* data = Find(renderer);
    ASSERTMSG(data, "Unable to find ModelData");
    if (!data)
        return;
    data->shown = 1;
    // Built on the first show only; later shows reuse the quad until RebuildRendererModels or a
    // detach drops it.
    if (!data->model) {
        CWmmQuad* model = CreateRendererModel(renderer);
        data = Find(renderer);  // the kind's hook may not touch the records, but stay safe
        data->model = model;
    }
    if (data->model) {
        ApplyAlpha(*data);
        renderer->AddItem(this, data->sortKey);
    }
}

void WmmModel::HideOnRenderer(IWmmRenderer* renderer) {
    if (IWmmIcon* icon = AsIcon())
        icon->OnHidden(renderer);
    ModelData* data = Find(renderer);
    ASSERTMSG(data, "Unable to find ModelData");
    if (!data)
        return;
    data->shown = 0;
    // A record without a quad was not added to the renderer by ShowOnRenderer, so there is nothing
    // to take out.
    if (data->model)
        renderer->RemoveItem(this);
}

void WmmModel::SetRendererSortKey(IWmmRenderer* renderer, uint32_t key) {
    ModelData* data = Find(renderer);
    ASSERTMSG(data, "Unable to find ModelData");
    if (!data)
        return;
    data->sortKey = key;
    renderer->ResortItem(this, key);
}

void WmmModel::RefreshRendererAlpha(IWmmRenderer* renderer) {
    ModelData* data = Find(renderer);
    ASSERTMSG(data, "Unable to find ModelData");
    if (!data)
        return;
    data->alpha = ComputeAlpha(renderer);
    ApplyAlpha(*data);
}

uint32_t WmmModel::GetRendererSortKey(const IWmmRenderer* renderer) const {
    const ModelData* data = Find(renderer);
    ASSERTMSG(data, "Unable to find ModelData");
    return data ? data->sortKey : 0;
}

float WmmModel::GetRendererAlpha(const IWmmRenderer* renderer) const {
    const ModelData* data = Find(renderer);
    ASSERTMSG(data, "Unable to find ModelData");
    return data ? data->alpha : 0.0f;
}

bool WmmModel::IsShownOn(const IWmmRenderer* renderer) const {
    const ModelData* data = Find(renderer);
    return data && data->shown;
}

CWmmQuad* WmmModel::GetRendererModel(const IWmmRenderer* renderer) const {
    const ModelData* data = Find(renderer);
    return data ? data->model : nullptr;
}

void WmmModel::RefreshAllRenderers() {
    for (ModelData& data : m_renderers) {
        data.alpha = ComputeAlpha(data.renderer);
        ApplyAlpha(data);
    }
}

void WmmModel::RebuildRendererModels() {
    for (unsigned i = 0; i < m_renderers.Count(); ++i) {
        IWmmRenderer* renderer = m_renderers[i].renderer;
        // Remembered here because HideOnRenderer clears it. A hidden record just loses its quad
        // and gets a new one at its next show.
        const bool shown = m_renderers[i].shown != 0;
        if (shown)
            HideOnRenderer(renderer);
        if (m_renderers[i].model) {
            m_renderers[i].model->Release();
            // Must be null before the show, or ShowOnRenderer would keep the released pointer
            // instead of building a quad.
            m_renderers[i].model = nullptr;
        }
        if (shown)
            ShowOnRenderer(renderer);
    }
}

void WmmModel::AddFloor(int32_t floor) {
    // Finds the first floor not below the new one, which keeps the list sorted for IsOnFloor and
    // free of duplicates. With -1, 0, 2 and a new 1, lo ends at 2 and 1 goes in before 2.
    unsigned lo = 0, hi = m_floors.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (m_floors[mid] < floor)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == m_floors.Count() || m_floors[lo] != floor)
        m_floors.InsertAt(lo) = floor;
    RefreshAllRenderers();
}

// Removing the last floor puts the item on every floor again, since an empty list means that.
void WmmModel::RemoveFloor(int32_t floor) {
    for (unsigned i = 0; i < m_floors.Count(); ++i)
        if (m_floors[i] == floor) {
            m_floors.RemoveAt(i);
            break;
        }
    RefreshAllRenderers();
}

bool WmmModel::IsOnFloor(int32_t floor) const {
    if ((m_flags & WMM_FLAG_ALL_FLOORS) || !m_floors.Count())
        return true;
    unsigned lo = 0, hi = m_floors.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (m_floors[mid] == floor)
            return true;
        if (m_floors[mid] < floor)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

void WmmModel::SetZoomAlpha(float a0, float a1, float a2, float a3) {
    m_zoomAlpha[0] = a0, m_zoomAlpha[1] = a1, m_zoomAlpha[2] = a2, m_zoomAlpha[3] = a3;
    RefreshAllRenderers();
}

void WmmModel::SetEdgePinned(bool pinned) {
    if (pinned)
        m_flags |= WMM_FLAG_EDGE_PINNED;
    else
        m_flags &= ~WMM_FLAG_EDGE_PINNED;
}

float WmmModel::GetFloorAlpha(const IWmmRenderer* renderer) const { return FloorAlphaWith(renderer, OFF_FLOOR_ALPHA); }

float WmmModel::FloorAlphaWith(const IWmmRenderer* renderer, float offFloor) const {
    const WmmFloorState state = renderer->GetFloorState();
    if (!IsOnFloor(state.current))
        return offFloor;
    // The floor on the other side of the change in progress.
    const int32_t other = state.current == state.b ? state.a : state.b;
    if (state.progress >= 1.0f || IsOnFloor(other))
        return 1.0f;
    // Fades in while the view moves to the item's floor: with offFloor 0.4 and progress 0.5 the
    // result is 0.7. An item on both floors took the return above and does not dip.
    return offFloor + (1.0f - offFloor) * state.progress;
}

float WmmModel::ComputeAlpha(const IWmmRenderer* renderer) const {
    const float floorAlpha = GetFloorAlpha(renderer);
    if (!(floorAlpha > 0.0f))
        return 0.0f;
    // Zoom values past the last level (and NaN) read the last level's factor.
    float zoom = renderer->GetZoom();
    // Clamped to 0 to 3 so that the index below stays in the table. NaN fails this test and
    // becomes 0.
    zoom = zoom > 0.0f ? zoom : 0.0f;
    zoom = zoom < 3.0f ? zoom : 3.0f;
    const unsigned i = static_cast<unsigned>(zoom);
    const float t = zoom - static_cast<float>(i);
    const float lo = m_zoomAlpha[i], hi = m_zoomAlpha[i + 1 < 4 ? i + 1 : 3];
    // Blends two neighbouring levels: zoom 1.25 with factors 0.8 and 0.4 at levels 1 and 2 gives
    // 0.8 - 0.4 * 0.25 = 0.7. At zoom 3 both ends are the last factor.
    const float level = lo + (hi - lo) * t;
    const IWmmIcon* icon = AsIcon();
    const float fade = icon ? icon->GetFade() : 1.0f;
    const float alpha = fade * level * floorAlpha;
    return alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}

Coord2f WmmModel::GetPosition() const {
    ASSERTMSG(false, "Position not implemented");
    return {0.0f, 0.0f};
}

float WmmModel::GetIconScale(const IWmmRenderer* renderer) const {
    return renderer->GetZoom() < 0.0f ? renderer->GetIconScale() : 1.0f;
}

Coord2f WmmModel::GetSize(const IWmmRenderer* renderer) const {
    (void)renderer;
    ASSERTMSG(false, "Size not implemented");
    return {0.0f, 0.0f};
}
