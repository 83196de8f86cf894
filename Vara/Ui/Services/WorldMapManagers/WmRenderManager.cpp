// The world map's render manager: the view over the continent and its drawing.

#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/WorldMapModel/WmmAgent.h"
#include "Vara/WorldMapModel/WmmIconItem.h"
#include "Vara/WorldMapModel/WmmMarker.h"

namespace Ui::WorldMapManagers {

namespace {

using Ui::WorldMap::ViewRect;

constexpr float PI = 3.14159265f;
// What the map looks like: the sea round the maps, the maps' land, their
// borders, the grid over the land (every 128 continent units), the player.
constexpr uint32_t COLOR_SEA = 0xFF1B3447;
constexpr uint32_t COLOR_LAND = 0xFFCDBE8E;
constexpr uint32_t COLOR_LAND_CURRENT = 0xFFD9CB9A;
constexpr uint32_t COLOR_BORDER = 0xFF5A4A2C;
constexpr uint32_t COLOR_GRID = 0x40806A40;
constexpr uint32_t COLOR_PLAYER = 0xFFF2E04A;
constexpr uint32_t COLOR_PLAYER_EDGE = 0xFF202020;
constexpr float GRID_STEP = 128.0f;
constexpr double GRID_LINES_MAX = 512;
// Space round the maps that the view may still show.
constexpr float LIMIT_MARGIN = 512.0f;
// The items' art: drawn plainly (the cache's shader 2), tinted by the
// item's colour; a mesh of this texture is a ribbon of untextured triples
// (edge, centre, edge) along a stroke.
constexpr uint32_t ITEM_ART_KIND = 2;
// The cloud art's side in texels.
constexpr uint32_t CLOUD_TEXTURE_SIDE = 256;
constexpr uint32_t RIBBON_TEXTURE = 0xFFFFFFFFu;
// In frame units: a stroke zoomed far out is still drawn this wide.
constexpr float RIBBON_WIDTH_MIN = 2.0f;
// A chunk's page: its texture times the quad's colour, blended by alpha.
constexpr uint32_t CHUNK_IMAGE_VARIANT = 1;

ViewRect CentredOn(const ViewRect& r, Coord2f c) {
    // The size stays and just the place changes: a view from 0 to 100 centred on 200 becomes 150
    // to 250.
    const float hw = r.Width() * 0.5f, hh = r.Height() * 0.5f;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

Rect2f Intersect(const Rect2f& a, const Rect2f& b) {
    // Rectangles that do not meet give one with its corners crossed, as 0 to 10 with 20 to 30
    // gives 20 to 10. HasArea tells the two cases apart, so callers test the result with it.
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// A NaN fails these comparisons and counts as no area.
bool HasArea(const Rect2f& r) { return r.x1 > r.x0 && r.y1 > r.y0; }

// One flat quad (the solid material tinted), optionally turned about its
// centre; nothing for a rectangle without area (or not finite: a view
// without size).
// A view turned by an angle turns each quad about the view's centre too.
struct Turn {
    float angle = 0.0f;
    Coord2f centre{0, 0};
};

// A quad's content turns about a point given from the quad's own lower-left
// corner: the view's centre, for a quad of the view at rect.
Coord2f FromCorner(const Rect2f& rect, Coord2f centre) { return Coord2f{centre.x - rect.x0, centre.y - rect.y0}; }

// The result is added to the callers' quad counts, so a skipped quad counts 0. The material is
// borrowed: the caller releases it.
bool AddQuad(uint32_t frameId, GrMaterial* white, const Rect2f& rect, uint32_t color, uint32_t layer,
             float rotation = 0.0f, const Turn& turn = {}) {
    // The sum of the corners is not finite as soon as one of them is not, which makes one test do
    // for four.
    if (!HasArea(rect) || !std::isfinite(rect.x0 + rect.y0 + rect.x1 + rect.y1))
        return false;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetMaterial(white, Coord2f{1, 1});
    params.SetColor(color);
    params.SetSnapToPixels(0);
    // A quad without a turn of its own can be turned about the view's centre in one step. One with
    // its own turn needs two centres, so the branch below moves it by hand and adds the angles.
    if (turn.angle != 0.0f && rotation == 0.0f) {
        params.SetModelRect(rect);
        params.SetRotationAbout(turn.angle, FromCorner(rect, turn.centre));
    } else if (turn.angle != 0.0f) {
        // Its own turn about its middle, moved where the view's turn takes it.
        const float c = std::cos(turn.angle), s = std::sin(turn.angle);
        // m is the quad's middle from the view's centre and d the way the view's turn moves it. A
        // middle at (10, 0) under a quarter turn goes to (0, 10), so d is (-10, 10).
        const float mx = (rect.x0 + rect.x1) * 0.5f - turn.centre.x, my = (rect.y0 + rect.y1) * 0.5f - turn.centre.y;
        const float dx = turn.centre.x + mx * c - my * s - (rect.x0 + rect.x1) * 0.5f;
        const float dy = turn.centre.y + mx * s + my * c - (rect.y0 + rect.y1) * 0.5f;
        params.SetModelRect({rect.x0 + dx, rect.y0 + dy, rect.x1 + dx, rect.y1 + dy});
        params.SetRotation(rotation + turn.angle);
    } else {
        params.SetModelRect(rect);
        if (rotation != 0.0f)
            params.SetRotation(rotation);
    }
    FrameAddContentModel(frameId, params);
    return true;
}

// A mesh of triangles (an instance's boundary band) in its texture, its
// vertices around the item's position in the manager's units, each in its
// own colour with its alpha under the quad's opacity, turned with the view;
// 1 when drawn. A mesh whose indices name no vertex, or with a vertex off
// the float range, is not drawn.
template <class ToFrame>
unsigned DrawMesh(uint32_t frameId, CWmmQuad& quad, Coord2f at, uint32_t alpha, const ToFrame& toFrame,
                  const Rect2f& rect, const Turn& turn) {
    const TArray<WmmVertex>& v = quad.GetVertices();
    const TArray<uint16_t>& indices = quad.GetIndices();
    // Checked before anything is added to the frame; the returns further down also come before the
    // one add call, so a mesh is drawn whole or not at all.
    if (!v.Count() || !indices.Count() || indices.Count() % 3 || !std::isfinite(at.x) || !std::isfinite(at.y))
        return 0;
    const float c = std::cos(turn.angle), s = std::sin(turn.angle);
    TArray<FrameContentMeshVertex> mesh;
    mesh.SetCount(v.Count());
    Rect2f bounds{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (unsigned i = 0; i < v.Count(); ++i) {
        Coord2f p = toFrame(at.x + v[i].x, at.y + v[i].y);
        if (turn.angle != 0.0f) {
            const float mx = p.x - turn.centre.x, my = p.y - turn.centre.y;
            p = {turn.centre.x + mx * c - my * s, turn.centre.y + mx * s + my * c};
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return 0;
        bounds = {std::min(bounds.x0, p.x), std::min(bounds.y0, p.y), std::max(bounds.x1, p.x),
                  std::max(bounds.y1, p.y)};
        // The product of two alphas scaled back to 0 to 255, with 127 added for rounding: 255
        // under 128 stays 128.
        const uint32_t a = ((v[i].color >> 24) * alpha + 127) / 255;
        mesh[i] = {p.x, p.y, 0.0f, (a << 24) | (v[i].color & 0xFFFFFF), v[i].u, v[i].v};
    }
    // Every triangle counter-clockwise as drawn (y upward), as the frames'
    // own quads are: the other side is not drawn.
    TArray<uint16_t> order;
    order.SetCount(indices.Count());
    for (unsigned t = 0; t < indices.Count(); t += 3) {
        const uint16_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        if (i0 >= v.Count() || i1 >= v.Count() || i2 >= v.Count())
            return 0;
        const FrameContentMeshVertex &a = mesh[i0], &b = mesh[i1], &d = mesh[i2];
        // The sign of the cross product gives the winding, and swapping the last two indices
        // reverses it. The points (0, 0), (0, 1), (1, 0) give -1, so they are drawn as first,
        // third, second.
        const bool clockwise = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x) < 0.0f;
        order[t] = i0, order[t + 1] = clockwise ? i2 : i1, order[t + 2] = clockwise ? i1 : i2;
    }
    // The bounds were gathered after the turn, so they are where the mesh will really lie.
    if (!HasArea(Intersect(bounds, rect)))
        return 0;
    CtlArtAddMesh(frameId, CWmRenderManager::ITEM_LAYER, quad.GetTextureFileId(), mesh.Data(), mesh.Count(),
                  order.Data(), order.Count());
    return 1;
}

// The copies of an instanced quad (a route's chevrons): each at its
// position in the manager's units (the continent's), its quad's size times
// its scale in those units, turned by its turn (counter-clockwise as drawn:
// the negated angle of its way on the continent, whose y runs southward)
// and tinted by its colour under the quad's opacity; the number drawn.
template <class ToFrame>
unsigned DrawInstances(uint32_t frameId, const CWmmQuad& quad, uint32_t alpha, const ToFrame& toFrame, float kx,
                       float ky, const Rect2f& rect, const Turn& turn) {
    const uint32_t file = quad.GetTextureFileId();
    unsigned drawn = 0;
    for (const WmmInstance& instance : quad.GetInstances()) {
        const uint32_t a = ((instance.color >> 24) * alpha + 127) / 255;
        // The scale test is written as a negation so that a NaN is skipped as well.
        if (!a || !std::isfinite(instance.x) || !std::isfinite(instance.y) || !(instance.scale > 0.0f))
            continue;
        Coord2f p = toFrame(instance.x, instance.y);
        const float w = quad.GetWidth() * instance.scale * kx, h = quad.GetHeight() * instance.scale * ky;
        // Half the diagonal is as far as the copy reaches at any angle, so the test below drops
        // none that would show. It runs before the view's turn, against the enlarged square that
        // Draw passes for a turned view.
        const float reach = std::sqrt(w * w + h * h) * 0.5f;
        if (!(w > 0.0f) || !(h > 0.0f) ||
            !HasArea(Intersect({p.x - reach, p.y - reach, p.x + reach, p.y + reach}, rect)))
            continue;
        if (turn.angle != 0.0f) {
            const float c = std::cos(turn.angle), sn = std::sin(turn.angle);
            const float mx = p.x - turn.centre.x, my = p.y - turn.centre.y;
            p = {turn.centre.x + mx * c - my * sn, turn.centre.y + mx * sn + my * c};
        }
        FrameContentParams params;
        params.SetLayer(CWmRenderManager::ITEM_LAYER);
        params.SetColor((a << 24) | (instance.color & 0xFFFFFF));
        params.SetSnapToPixels(0);
        params.materialDims = {std::max(1.0f, w), std::max(1.0f, h)};
        params.SetModelRect({p.x - w * 0.5f, p.y - h * 0.5f, p.x + w * 0.5f, p.y + h * 0.5f});
        // The copy's middle has already been moved by the view's turn, so the quad just needs the
        // two angles added about that middle.
        const float angle = instance.rotation + turn.angle;
        if (angle != 0.0f && std::isfinite(angle))
            params.SetRotation(angle);
        CtlArtAddQuad(frameId, &params, ITEM_ART_KIND, &file, 1);
        ++drawn;
    }
    return drawn;
}

}  // namespace

CWmRenderManager::CWmRenderManager(IWmRenderSource* source, Ui::WorldMap::WmPlaneImageOpener open)
    : m_source(source), m_renderer(open) {
    // The value that NextLayer reads as no layer given yet for the kind.
    for (uint32_t& last : m_lastLayer)
        last = UINT32_MAX;
}

CWmRenderManager::~CWmRenderManager() {
    // Listeners are told while the model is still attached; after the next line its items are gone
    // from the manager.
    m_listeners.Notify(&IRendererManagerNotify::OnManagerDestroyed, this);
    AttachModel(nullptr);
}

// ---- the model's items ----

namespace {

// The kinds whose items have no bounds of their own (their size is
// FLT_MAX, or, for a route, its chevrons lie anywhere on its map).
bool IsUnboundedKind(int32_t type) {
    return type == WORLD_MAP_MODEL_TYPE_STROKE || type == WORLD_MAP_MODEL_TYPE_INSTANCE_BOUNDARY ||
           type == WORLD_MAP_MODEL_TYPE_NAVIGATION;
}

}  // namespace


uint32_t CWmRenderManager::NextLayer(int32_t type, uint32_t first, uint32_t term, uint32_t step) {
    // Items of one kind take layers in turn and start over at first when the range is used up. For
    // labels that is 1005, 1006 and so on; with a step of 2 from 2098162 the next is 2098164.
    // After the restart layers repeat, and the drawing order then falls back on the order in the
    // list.
    uint32_t& last = m_lastLayer[type];
    const uint32_t next = last != UINT32_MAX && last >= first && last + step < term ? last + step : first;
    last = next;
    return next;
}

// The layer is the sort key of the item's drawing, higher on top, and its upper 16 bits become the
// frame's depth: 3146997 gives depth 48. For the kinds served by NextLayer each call takes a new
// layer, so two calls for one item give two values.
uint32_t CWmRenderManager::GetModelLayer(const WmmModel* model) {
    const int32_t type = model->GetModelType();
    switch (type) {
    case WORLD_MAP_MODEL_TYPE_AGENT:
        return static_cast<const WmmAgent*>(model)->IsControlled() ? 19924476 : 3146997;
    case WORLD_MAP_MODEL_TYPE_CAMERA: return 2098161;
    case WORLD_MAP_MODEL_TYPE_HIGHLIGHT: return 1004;
    case WORLD_MAP_MODEL_TYPE_INSTANCE_BOUNDARY: return 1001;
    case WORLD_MAP_MODEL_TYPE_LABEL: return NextLayer(type, 1005, 1049581, 1);
    case WORLD_MAP_MODEL_TYPE_MARKER: {
        // Markers that ask to be on top over the others, then the
        // markers of type 8, then the rest in turn.
        const auto* marker = static_cast<const WmmMarker*>(model);
        if (marker->GetState() & WMM_MARKER_STATE_ON_TOP)
            return 3147257;
        if (marker->GetInfo().markerType == 8)
            return 3146996;
        return NextLayer(type, 2098162, 3146738, 2);
    }
    case WORLD_MAP_MODEL_TYPE_NAVIGATION: return 1049582;
    case WORLD_MAP_MODEL_TYPE_TRAIL: return 1002;
    case WORLD_MAP_MODEL_TYPE_PING: return 19924477;
    case WORLD_MAP_MODEL_TYPE_RES_SHRINE: return NextLayer(type, 3147258, 19924474, 2);
    case WORLD_MAP_MODEL_TYPE_RESOURCE_NODE: return NextLayer(type, 1049583, 2098159, 2);
    case WORLD_MAP_MODEL_TYPE_STROKE: return 19924477;
    case WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER: return NextLayer(type, 3147000, 3147256, 1);
    case WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE: return 3146999;
    default:
        LogPrintfA(LOG_ERROR, "world map: an item of unknown type %d gets the lowest layer", int(type));
        return 0;
    }
}

// ---- edges and placement ----

void CWmRenderManager::SetHost(uint32_t kind, Coord2f edgeItemSize) {
    m_host.kind = kind;
    m_host.itemFrameSize = edgeItemSize;
}

void CWmRenderManager::SetEdgeCircle(Coord2f centre, float radius) {
    m_edge.type = RENDER_EDGE_TYPE_CIRCLE;
    m_edge.centre = centre;
    // A radius that is not finite or not positive becomes 0; the edge stays a circle.
    m_edge.radius = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
}

void CWmRenderManager::SetEdgeRectangle(const Rect2f& rect) {
    m_edge.type = RENDER_EDGE_TYPE_RECTANGLE;
    m_edge.rect = rect;
}

void CWmRenderManager::SetRotation(float radians) {
    if (radians == m_rotation || !std::isfinite(radians))
        return;
    m_rotation = radians;
    // Items still waiting for their initialisation are passed over: InitObject hands them the
    // angle held at that time.
    for (const Object& object : m_objects)
        if (object.initialized)
            if (IWmmIcon* icon = object.model->AsIcon())
                icon->SetRotation(this, radians);
}

Coord2f CWmRenderManager::GetRotatedEdgePoint() const {
    // The centre is half the size of the rectangle drawn last, so the point follows the most
    // recent Draw.
    const Rect2f& shown = m_drawnMap.shown;
    MmEdgeHost host = m_host;
    host.frameCentre = {(shown.x1 - shown.x0) * 0.5f, (shown.y1 - shown.y0) * 0.5f};
    return MmRotatedEdgePoint(m_edge, host, m_rotation);
}

uint32_t CWmRenderManager::EdgeFlags(const WmmModel* model) const {
    // Pinned: the item keeps to the rim; pinned by its state (a marker
    // the player follows): on the full map too.
    uint32_t flags = model->IsEdgePinned() ? uint32_t{MM_EDGE_PINNED} : 0u;
    // An item may carry both flags. PlaceItemAt lets just the second one through on the full map.
    if (model->GetFlags() & WMM_FLAG_EDGE_PINNED)
        flags |= MM_EDGE_ALWAYS;
    return flags;
}

bool CWmRenderManager::PlaceItem(const WmmModel* model, Coord2f* centre, Coord2f* size, bool* onEdge) const {
    *onEdge = false;
    Coord2f at;
    // Without an earlier Draw there is no drawn rectangle and nothing can be placed. UpdateObjects
    // builds one mapping for its whole pass; this builds one for a single question.
    if (!HasArea(m_drawnMap.shown) || !ItemContinentPosition(model, &at))
        return false;
    return PlaceItemAt(model, ItemMapping(*this), at, model->GetSize(this), EdgeFlags(model), centre, size, onEdge);
}

bool CWmRenderManager::PlaceItemAt(const WmmModel* model, const ItemMapping& mapping, Coord2f at, Coord2f size,
                                   uint32_t flags, Coord2f* centre, Coord2f* placed, bool* onEdge) const {
    *onEdge = false;
    if (!mapping.hasArea)
        return false;
    const Rect2f& shown = m_drawnMap.shown;
    const Coord2f p = mapping.ToFrame(at);
    // From here on positions count from the shown rectangle's upper-left corner, y downward. In a
    // rectangle from (0, 100) to (200, 300) the frame point (50, 250) becomes (50, 50).
    Coord2f c{p.x - shown.x0, shown.y1 - p.y};
    Coord2f s = ItemFrameSize(model, size);
    if (!std::isfinite(c.x) || !std::isfinite(c.y))
        return false;
    // On the full map an item outside the view simply stays outside, unless its state pins it.
    if (m_edge.type != RENDER_EDGE_TYPE_NONE && (m_host.kind != HOST_KIND_FULL_MAP || (flags & MM_EDGE_ALWAYS))) {
        MmEdgeHost host = m_host;
        host.frameCentre = mapping.frameCentre;
        c = MmClampToEdge(m_edge, host, c, s, flags, onEdge);
        // A pinned item takes the host's edge size when both sides are set; otherwise it keeps its
        // own.
        if (*onEdge && (flags & (MM_EDGE_PINNED | MM_EDGE_ALWAYS)) && m_host.itemFrameSize.x > 0.0f &&
            m_host.itemFrameSize.y > 0.0f)
            s = m_host.itemFrameSize;
        if (*onEdge && m_host.kind == HOST_KIND_COMPASS)
            s = {std::max(s.x, EDGE_ITEM_MIN), std::max(s.y, EDGE_ITEM_MIN)};
    }
    *centre = c;
    *placed = s;
    return true;
}

bool CWmRenderManager::IsOnEdge(const WmmModel* model) const {
    // This answers for the last UpdateObjects pass, which sets the flag anew for every initialised
    // item.
    for (const Object& object : m_objects)
        if (object.model == model)
            return object.onEdge;
    return false;
}

unsigned CWmRenderManager::GetInitializedCount() const {
    unsigned count = 0;
    for (const Object& object : m_objects)
        count += object.initialized;
    return count;
}

void CWmRenderManager::InitObject(Object& object) {
    if (object.initialized)
        return;
    // Set before the calls out, so an entry goes through here once.
    object.initialized = true;
    // The frame comes before the renderer: an AddItem made from within AddRenderer copies the
    // object's ownIcon, which MakeItemFrame has to have set by then.
    MakeItemFrame(object);
    object.model->AddRenderer(this, GetModelLayer(object.model), m_rotation);
    if (const auto* icon = dynamic_cast<const WmmIconItem*>(object.model))
        if (const WmmArrow* arrow = icon->GetArrow(this)) {
            // Draw finds the owner by the arrow, and the object keeps the arrow so that its pin
            // can be set and erased along with the item's own.
            m_arrowOwners[arrow] = object.model;
            object.arrow = arrow;
        }
}

void CWmRenderManager::InitObjects() {
    if (!m_initPending)
        return;
    // The clock is read after each slice and not before, so a frame initialises at least one slice
    // however slow it is, and overruns the budget by one slice at most. m_initNext carries the
    // place over to the next frame.
    const uint32_t start = TimeGetMs();
    while (m_initNext < m_objects.Count()) {
        const unsigned end = std::min(m_initNext + INIT_SLICE, m_objects.Count());
        for (; m_initNext < end; ++m_initNext)
            InitObject(m_objects[m_initNext]);
        if (float(TimeGetMs() - start) >= INIT_BUDGET_SECONDS * 1000.0f)
            break;
    }
    if (m_initNext >= m_objects.Count())
        m_initPending = false;
}

// ---- listeners ----

void CWmRenderManager::AddListener(IRendererManagerNotify* listener) {
    if (listener && !m_listeners.IsRegistered(listener))
        m_listeners.Add(listener);
}

void CWmRenderManager::RemoveListener(IRendererManagerNotify* listener) { m_listeners.Remove(listener); }

void CWmRenderManager::NotifyFloor(int32_t before, int32_t after) {
    if (before != after)
        m_listeners.Notify(&IRendererManagerNotify::OnFloorChanged, before, after);
}

void CWmRenderManager::SetDrawModel(bool on) {
    // Switching off detaches at once; switching on takes effect in the next UpdateObjects.
    m_drawModel = on;
    if (!on)
        AttachModel(nullptr);
}

void CWmRenderManager::AttachModel(WmmContext* model) {
    if (model == m_model)
        return;
    // The old model's items are released before the manager stops listening to it and forgets it,
    // since DetachObjects still calls into them.
    if (m_model) {
        DetachObjects();
        m_model->RemoveListener(this);
    }
    m_model = model;
    if (!m_model)
        return;
    m_model->AddListener(this);
    // The items are taken now and initialised over the next frames.
    m_initPending = true;
    // With the pending flag set, OnModelAdded just lists the items found below, and InitObjects
    // works through the list from index 0.
    m_initNext = 0;
    unsigned index = 0;
    while (WmmModel* item = m_model->EnumModels(&index))
        OnModelAdded(item);
}

unsigned CWmRenderManager::GetShownObjectCount() const {
    unsigned shown = 0;
    for (const Object& object : m_objects)
        shown += object.shown;
    return shown;
}

void CWmRenderManager::SetItemFactory(IWmItemFactory* factory, uint32_t parentFrame) {
    // The frames of the old factory go before the new one is set. Afterwards just the initialised
    // objects get a frame here; the rest receive theirs in InitObject.
    for (Object& object : m_objects) {
        FrameDestroyIfValid(object.frame);
        object.frame = 0, object.ownIcon = false;
    }
    m_factory = factory;
    m_itemParent = factory ? parentFrame : 0;
    for (Object& object : m_objects)
        if (object.initialized)
            MakeItemFrame(object);
    // The draw list holds its own copy of ownIcon, which would otherwise still speak of the old
    // frames.
    for (Drawn& drawn : m_drawn)
        drawn.ownIcon = OwnsIcon(drawn.item);
}

uint32_t CWmRenderManager::GetItemFrame(const WmmModel* model) const {
    // A frame can have been destroyed from elsewhere while its id is still kept, so the id is
    // checked before it is given out.
    for (const Object& object : m_objects)
        if (object.model == model)
            return FrameIsValid(object.frame) ? object.frame : 0;
    return 0;
}

bool CWmRenderManager::OwnsIcon(const IWmmRenderable* item) const {
    for (const Object& object : m_objects)
        if (object.model == item)
            return object.ownIcon;
    return false;
}

uint32_t IWmItemFactory::CreateItemFrame(uint32_t parentFrame, uint32_t childCode, const WmItemFrameInfo& info,
                                         WmItemCreateParam* param) {
    return FrameCreate(parentFrame, 0, childCode, info.proc, param);
}

void CWmRenderManager::MakeItemFrame(Object& object) {
    // Cleared on every attempt and set again just by the filter. UpdateObjects tries once more for
    // a refused item as soon as the factory shows it.
    object.refused = false;
    if (!m_factory || !m_itemParent || !FrameIsValid(m_itemParent))
        return;
    // Only items the map shows get one.
    if (!m_factory->IsItemShown(object.model)) {
        object.refused = true;
        return;
    }
    const WmItemFrameInfo info = m_factory->GetItemFrame(object.model);
    if (!info.proc)
        return;
    const uint32_t serial = m_itemSerial++;
    // Codes cycle through the factory's range if it gives one: from 100 up to but not including
    // 110, serial 23 becomes 103. Without a range the low 16 bits of the serial count from
    // ITEM_CHILD_FIRST.
    const uint32_t code = info.childCodeTerm > info.childCodeFirst
                              ? info.childCodeFirst + serial % (info.childCodeTerm - info.childCodeFirst)
                              : ITEM_CHILD_FIRST + (serial & 0xFFFF);
    // The parameter lives on this stack, so the frame's procedure has to take what it needs from
    // it during creation.
    WmItemCreateParam param{object.model, this};
    object.frame = m_factory->CreateItemFrame(m_itemParent, code, info, &param);
    object.ownIcon = object.frame && m_factory->DrawsOwnIcon(object.model);
    object.mouseFlags = info.mouseFlags;
    if (object.frame) {
        // The frame starts out parked beside the map and gets a real place from PlaceItemFrames.
        // Mouse input is off for an item not shown, and one that is shown already is told at once,
        // because UpdateObjects reports just the changes.
        FrameSetDepth(object.frame, int(GetModelLayer(object.model) >> 16));
        FrameSetRect(object.frame, {-1, -1, 0, 0});
        FrameSetMouseInput(object.frame, object.shown ? object.mouseFlags : 0);
        if (object.shown) {
            bool on = true;
            FrameSendMsg(object.frame, WM_ITEM_MSG_ACTIVE, &on, nullptr);
        }
    }
}

// Two mappings side by side: the current view in view pixels, for ToScreen, and the map as last
// drawn in frame units, for placing. The sine and cosine are taken once for the whole pass. Later
// initialisers read earlier members, so the class has to declare them in this order.
CWmRenderManager::ItemMapping::ItemMapping(const CWmRenderManager& manager)
    : view(manager.m_bounds.GetCurrentBounds()),
      viewWidth(view.Width()),
      viewHeight(view.Height()),
      sizeX(float(manager.m_bounds.GetSize().x)),
      sizeY(float(manager.m_bounds.GetSize().y)),
      viewValid(viewWidth > 0 && viewHeight > 0),
      drawn(manager.m_drawnMap),
      kx(drawn.view.Width() > 0 ? (drawn.rect.x1 - drawn.rect.x0) / drawn.view.Width() : 0.0f),
      ky(drawn.view.Height() > 0 ? (drawn.rect.y1 - drawn.rect.y0) / drawn.view.Height() : 0.0f),
      turnCos(drawn.turn == 0.0f ? 1.0f : std::cos(drawn.turn)),
      turnSin(drawn.turn == 0.0f ? 0.0f : std::sin(drawn.turn)),
      turned(drawn.turn != 0.0f),
      frameCentre{(drawn.shown.x1 - drawn.shown.x0) * 0.5f, (drawn.shown.y1 - drawn.shown.y0) * 0.5f},
      hasArea(HasArea(drawn.shown)) {}

Coord2f CWmRenderManager::ItemMapping::ToScreen(Coord2f at) const {
    // A view without size would divide by zero; everything then lies at the origin.
    if (!viewValid)
        return {0, 0};
    return {(at.x - view.x0) / viewWidth * sizeX, (at.y - view.y0) / viewHeight * sizeY};
}

Coord2f CWmRenderManager::ItemFrameSize(const WmmModel* model, Coord2f size) const {
    // The negated tests catch a NaN along with zero and negative sizes, and FLT_MAX stands for an
    // item without bounds. The quad's size is tried next and then a fixed one, so the result is
    // usable for a frame in each case.
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !(size.x < FLT_MAX) || !(size.y < FLT_MAX)) {
        const CWmmQuad* quad = model->GetRendererModel(this);
        size = quad ? Coord2f{quad->GetWidth(), quad->GetHeight()} : Coord2f{0, 0};
    }
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !(size.x < FLT_MAX) || !(size.y < FLT_MAX))
        size = {ITEM_FRAME_SIZE, ITEM_FRAME_SIZE};
    return size;
}

void CWmRenderManager::PlaceItemFrames() {
    // Without a factory no item has a frame.
    if (!m_itemParent)
        return;
    const Rect2f& shown = m_drawnMap.shown;
    for (const Object& object : m_objects) {
        if (!object.frame || !FrameIsValid(object.frame))
            continue;
        Coord2f centre = object.centre, size = object.size;
        // A frame keeps to the part of it the map shows.
        if (!object.shown || !HasArea(shown) ||
            !MmClipToParent(&centre, &size, {shown.x1 - shown.x0, shown.y1 - shown.y0})) {
            // A frame with nothing to show is moved out of the way and not destroyed, so it can
            // come back without being created again.
            FrameSetRect(object.frame, {-1, -1, 0, 0});
            continue;
        }
        // Back from the upper-left corner with y downward to the frame's own units with y upward,
        // the reverse of what PlaceItemAt did.
        const Coord2f p{shown.x0 + centre.x, shown.y1 - centre.y};
        FrameSetRect(object.frame, {p.x - size.x * 0.5f, p.y - size.y * 0.5f, p.x + size.x * 0.5f, p.y + size.y * 0.5f});
    }
}

void CWmRenderManager::DetachObjects() {
    for (const Object& object : m_objects) {
        FrameDestroyIfValid(object.frame);
        if (!object.initialized)
            continue;
        // The hide call goes first, while the item still has this renderer. Objects never
        // initialised were never given one and just lose their entry.
        if (object.shown)
            object.model->HideOnRenderer(this);
        object.model->RemoveRenderer(this);
    }
    m_objects.Clear();
    m_drawn.Clear();
    // The objects hold pointers into m_pins, so the two are emptied together.
    m_pins.clear();
    m_arrowOwners.clear();
    m_initPending = false;
    m_initNext = 0;
}

void CWmRenderManager::OnModelsCleared() {
    // The world was left: the model is taken again once it runs again.
    DetachObjects();
    // With the model forgotten, UpdateObjects can attach one again as soon as the source's model
    // is active.
    m_model->RemoveListener(this);
    m_model = nullptr;
}

void CWmRenderManager::OnModelAdded(WmmModel* model) {
    // AttachModel and the model's own notice may both bring an item; it gets a single entry.
    for (const Object& object : m_objects)
        if (object.model == model)
            return;
    m_objects.Add({model, false, 0, false});
    // The type is kept in the entry so that the pass in UpdateObjects need not ask each item for
    // it.
    m_objects[m_objects.Count() - 1].type = model->GetModelType();
    // While the model's items are initialised a slice a frame, a new one
    // waits for its turn.
    if (!m_initPending)
        InitObject(m_objects[m_objects.Count() - 1]);
}

void CWmRenderManager::OnModelRemoved(WmmModel* model) {
    for (unsigned i = 0; i < m_objects.Count(); ++i) {
        if (m_objects[i].model != model)
            continue;
        FrameDestroyIfValid(m_objects[i].frame);
        if (m_objects[i].initialized) {
            if (m_objects[i].shown)
                model->HideOnRenderer(this);
            model->RemoveRenderer(this);
        }
        // The arrow has a pin of its own, which has to be erased under its own key.
        m_pins.erase(model);
        if (m_objects[i].arrow)
            m_pins.erase(m_objects[i].arrow);
        for (auto it = m_arrowOwners.begin(); it != m_arrowOwners.end();)
            it = it->second == model ? m_arrowOwners.erase(it) : std::next(it);
        if (m_initPending) {
            // The order is the initialisation's: kept.
            for (unsigned j = i; j + 1 < m_objects.Count(); ++j)
                m_objects[j] = m_objects[j + 1];
            // Entries before m_initNext are done. With the next at 5, removing entry 2 makes it 4;
            // removing entry 7 changes nothing. Without this step one item would be skipped.
            if (m_initNext > i)
                --m_initNext;
        } else {
            // Once all are initialised the order no longer matters, so the last entry fills the
            // gap.
            m_objects[i] = m_objects[m_objects.Count() - 1];
        }
        m_objects.SetCount(m_objects.Count() - 1);
        break;
    }
    // Whatever of the item is still listed goes with it.
    for (unsigned i = 0; i < m_drawn.Count();)
        if (m_drawn[i].item == model) {
            // The entry moved into the gap has not been looked at yet, so i stays where it is; it
            // also breaks the sorted order.
            m_drawn[i] = m_drawn[m_drawn.Count() - 1];
            m_drawn.SetCount(m_drawn.Count() - 1);
            m_drawnSorted = false;
        } else {
            ++i;
        }
}

void CWmRenderManager::AddItem(IWmmRenderable* item, uint32_t sortKey) {
    // An item listed already keeps its single entry and just takes the new key, so it is not drawn
    // twice.
    for (Drawn& drawn : m_drawn)
        if (drawn.item == item) {
            if (drawn.sortKey != sortKey)
                m_drawnSorted = false;
            drawn.sortKey = sortKey;
            return;
        }
    m_drawn.Add({item, sortKey, OwnsIcon(item)});
    m_drawnSorted = false;
}

void CWmRenderManager::RemoveItem(IWmmRenderable* item) {
    for (unsigned i = 0; i < m_drawn.Count(); ++i)
        if (m_drawn[i].item == item) {
            // The last entry fills the gap, which upsets the order of the keys; Draw sorts again
            // when it finds the flag down.
            m_drawn[i] = m_drawn[m_drawn.Count() - 1];
            m_drawn.SetCount(m_drawn.Count() - 1);
            m_drawnSorted = false;
            return;
        }
}

void CWmRenderManager::ResortItem(IWmmRenderable* item, uint32_t sortKey) {
    for (Drawn& drawn : m_drawn)
        if (drawn.item == item && drawn.sortKey != sortKey) {
            drawn.sortKey = sortKey;
            m_drawnSorted = false;
        }
}

Coord2f CWmRenderManager::FromMap(const Coord2f& point) const {
    Coord2f out;
    // If there is no source or it cannot convert the point, the point comes back unchanged; a
    // caller who must know uses ItemContinentPosition.
    if (m_source && m_source->MapToContinent(point, m_source->GetCurrentMapId(), &out))
        return out;
    return point;
}

bool CWmRenderManager::ItemContinentPosition(const IWmmRenderable* item, Coord2f* out) const {
    const Coord2f at = item->GetPosition();
    if (!std::isfinite(at.x) || !std::isfinite(at.y))
        return false;
    // An item in continent units passes through. The others are read as lying on the player's
    // current map, so their result depends on which map that is.
    if (item->GetCoordMode() == WORLD_MAP_COORD_CONTINENT) {
        *out = at;
        return true;
    }
    return m_source && m_source->MapToContinent(at, m_source->GetCurrentMapId(), out);
}

void CWmRenderManager::GetShownObjects(TArray<WmmModel*>* out) const {
    for (const Object& object : m_objects)
        if (object.shown)
            out->Add(object.model);
}

bool CWmRenderManager::GetItemViewRect(const IWmmRenderable* item, Rect2f* out) const {
    const CWmmQuad* quad = item->GetRendererModel(this);
    // An item that would draw nothing has no rectangle; nor has one whose size is FLT_MAX, which
    // stands for no bounds.
    if (!quad || !quad->IsVisible() || !quad->GetOpacity())
        return false;
    Coord2f at;
    const Coord2f size = item->GetSize(this);
    if (!(size.x < FLT_MAX) || !(size.y < FLT_MAX) || !ItemContinentPosition(item, &at))
        return false;
    const Coord2f p = ContinentToScreen(at);
    *out = {p.x - size.x * 0.5f, p.y - size.y * 0.5f, p.x + size.x * 0.5f, p.y + size.y * 0.5f};
    // The corners can overflow even from finite input, so the result is checked once more. The
    // output has been written by then, and counts just with a true.
    return std::isfinite(out->x0) && std::isfinite(out->y0) && std::isfinite(out->x1) && std::isfinite(out->y1);
}

void CWmRenderManager::UpdateObjects() {
    // The model is attached once it runs, not when the manager is made, so this is tried on each
    // pass until it succeeds.
    if (m_drawModel && !m_model && m_source)
        if (WmmContext* model = m_source->GetModel(); model && model->IsActive())
            AttachModel(model);
    if (!m_model)
        return;
    // Called for its effect: it settles m_floor, which the comparison below reads.
    GetShownFloor();
    // A new level or floor changes what the items' opacities read.
    const float level = m_bounds.GetCurrentLevel();
    // Small steps of the level are let pass until they add up to more than 0.01, because the level
    // stored is that of the last refresh and not of the last frame.
    const bool refresh = std::fabs(level - m_alphaLevel) > 0.01f || m_alphaFloor != m_floor;
    if (refresh)
        m_alphaLevel = level, m_alphaFloor = m_floor;
    InitObjects();
    const Coord2u size = m_bounds.GetSize();
    // Only the categories an item can have (0 to 7) hide one.
    const uint32_t hidden = (m_source ? m_source->GetHiddenCategories() : 0) & 0xFFu;
    const bool edge = m_edge.type != RENDER_EDGE_TYPE_NONE;
    const bool viewShown = size.x && size.y;
    // The margin lets items in whose position is just outside while part of them may reach into
    // the view.
    const float right = float(size.x) + ITEM_MARGIN, bottom = float(size.y) + ITEM_MARGIN;
    // The view and the frame as drawn stay for the pass: each item asks for
    // its position and size once and is placed with the same mapping.
    const ItemMapping mapping(*this);
    // A new serial marks this pass's pins (after a wrap every entry is old).
    if (++m_pinSerial == 0) {
        for (auto& entry : m_pins)
            entry.second.serial = 0;
        m_pinSerial = 1;
    }
    // The number of pins set in this pass; at 0 Draw skips the lookup for every item.
    m_pinsNow = 0;
    for (Object& object : m_objects) {
        // Items still waiting for their slice are left alone.
        if (!object.initialized)
            continue;
        WmmModel* model = object.model;
        // An item without bounds (a stroke, drawn along its own points, or
        // an instance's boundary) shows wherever the view is, as does a
        // route, whose chevrons lie anywhere on its map. The others are
        // tested against the view first: only those in it are asked their
        // size.
        const bool unbounded = IsUnboundedKind(object.type);
        // A hidden category hides the item wherever it is, as does the
        // factory's filter; an item it takes again gets its frame then.
        bool visible = viewShown;
        // The mask holds one bit for each category: 4 hides category 2. An item with a category of
        // 8 or more is not hidden by it.
        if (hidden && visible)
            if (const uint32_t category = model->GetFilterCategory(); category < 8 && (hidden >> category) & 1)
                visible = false;
        if (visible && m_factory && !m_factory->IsItemShown(model))
            visible = false;
        else if (visible && object.refused)
            MakeItemFrame(object);
        Coord2f at;
        visible = visible && (unbounded || ItemContinentPosition(model, &at));
        // An item pinned to the edge is shown wherever it is.
        const uint32_t flags = EdgeFlags(model);
        const bool pinned = edge && (flags & (MM_EDGE_PINNED | MM_EDGE_ALWAYS));
        if (visible && !unbounded && !pinned) {
            // This test is in view pixels with y downward and needs no size, so the many items far
            // outside cost just a position.
            const Coord2f p = mapping.ToScreen(at);
            visible = p.x >= -ITEM_MARGIN && p.y >= -ITEM_MARGIN && p.x <= right && p.y <= bottom;
        }
        // Reset first, because the branches that do not place the item leave it alone.
        object.onEdge = false;
        Coord2f centre{0, 0}, placed{0, 0};
        if (visible && !unbounded &&
            PlaceItemAt(model, mapping, at, model->GetSize(this), flags, &centre, &placed, &object.onEdge)) {
            // On the edge only what may show there; a frame needs some size.
            if (object.onEdge && !(flags & (MM_EDGE_PINNED | MM_EDGE_ALWAYS)))
                visible = false;
            // A frame smaller than the minimum cannot be shown, so its item is hidden too and the
            // two stay in step.
            if (object.frame && (placed.x < MM_MINIMUM_FRAME_SIZE.x || placed.y < MM_MINIMUM_FRAME_SIZE.y))
                visible = false;
            if (visible && object.onEdge) {
                // Where the view would put it, in frame units (y upward).
                const Coord2f raw = mapping.ToFrame(at);
                const Rect2f& shown = m_drawnMap.shown;
                // The pin is the way from where the view would put the item to where the edge
                // holds it. Draw adds it to the position it works out itself, for the item and for
                // its arrow alike.
                const Coord2f pin{shown.x0 + centre.x - raw.x, shown.y1 - centre.y - raw.y};
                SetPin(&object.pin, model, pin);
                if (object.arrow)
                    SetPin(&object.arrowPin, object.arrow, pin);
            }
        } else if (visible && !unbounded && mapping.hasArea) {
            // Placing failed although a map has been drawn: the position has no finite place in
            // the frame. Before the first Draw this branch is not taken, and the view test alone
            // decides.
            visible = false;
        }
        object.centre = centre, object.size = placed;
        // Items and frames hear of changes only, so an item staying in view costs no calls here.
        if (visible != object.shown) {
            object.shown = visible;
            if (visible)
                object.model->ShowOnRenderer(this);
            else
                object.model->HideOnRenderer(this);
            if (object.frame && FrameIsValid(object.frame)) {
                FrameSetMouseInput(object.frame, visible ? object.mouseFlags : 0);
                FrameSendMsg(object.frame, WM_ITEM_MSG_ACTIVE, &visible, nullptr);
            }
        }

        // Asked after the show or hide call, so an item that has just appeared is refreshed as
        // well.
        if (refresh && object.shown)
            model->RefreshRendererAlpha(this);
    }
    // The frames move last, when each object's centre and size of this pass are known.
    PlaceItemFrames();
}

void CWmRenderManager::SetPin(Pin** entry, const IWmmRenderable* item, Coord2f offset) {
    // The map's entries keep their place while others come and go.
    if (!*entry)
        *entry = &m_pins[item];
    // The count goes up the first time an entry is set in a pass; setting it again replaces the
    // offset without counting twice.
    Pin& pin = **entry;
    if (pin.serial != m_pinSerial)
        ++m_pinsNow;
    pin = {offset, m_pinSerial};
}

// ---- the view ----

void CWmRenderManager::Init(Coord2f centre, float level, Coord2u size) {
    // The limit has to be known before the view is clamped to it.
    UpdateLimit();
    m_bounds.SetSize(size);
    // The starting rectangle is a bare point: it gives the centre, and the level and the size in
    // pixels give the extent.
    const ViewRect start = Ui::WorldMap::GetZoomRect(size, ViewRect{centre.x, centre.y, centre.x, centre.y},
                                                     std::clamp(level, 0.0f, LEVEL_MAX));
    m_bounds.SetImmediate(m_bounds.ClampToLimit(start));
    // A step of no time gives the renderer its floor and view, so that a Draw before the first
    // Advance has them.
    AdvanceRenderer(0.0f);
}

void CWmRenderManager::SetViewport(Coord2u size) {
    const Coord2u old = m_bounds.GetSize();
    if ((size.x == old.x && size.y == old.y) || !size.x || !size.y)
        return;
    // The view keeps heading for the same centre and level.
    const ViewRect target = m_bounds.GetTargetBounds();
    // Target, level and motion are read before SetSize, since they belong to the old size.
    const float level = old.x && old.y ? m_bounds.GetTargetLevel() : 0.0f;
    const bool moving = m_bounds.IsAnimating();
    m_bounds.SetSize(size);
    // The first size has no earlier view to carry over; it is just stored, and the view is set by
    // other calls.
    if (!old.x || !old.y)
        return;
    const Coord2f centre{(target.x0 + target.x1) * 0.5f, (target.y0 + target.y1) * 0.5f};
    const ViewRect rect = Ui::WorldMap::GetZoomRect(size, CentredOn(target, centre), level);
    // A view in motion keeps moving towards the new rectangle. One at rest is put there at once,
    // so a resize does not start an animation.
    if (moving)
        m_bounds.SetTarget(rect);
    else
        m_bounds.SetImmediate(m_bounds.ClampToLimit(rect));
}

void CWmRenderManager::Advance(float seconds) {
    // The values from before the step are kept, because the listeners are given the old value and
    // can read the new one from the manager.
    const float fade = m_renderer.GetFloorFade(), level = m_bounds.GetCurrentLevel();
    const Coord2f centre = m_bounds.GetCentre();
    m_bounds.Advance(seconds);
    AdvanceRenderer(seconds);
    // Those that follow the view hear what moved, with the value before.
    if (m_bounds.GetCurrentLevel() != level)
        m_listeners.Notify(&IRendererManagerNotify::OnLevelChanged, level);
    if (const Coord2f now = m_bounds.GetCentre(); now.x != centre.x || now.y != centre.y)
        m_listeners.Notify(&IRendererManagerNotify::OnCentreChanged, centre);
    if (m_renderer.GetFloorFade() != fade)
        m_listeners.Notify(&IRendererManagerNotify::OnFadeChanged, fade);
    const int32_t floor = GetShownFloor();
    // The first Advance just records the floor: there is none before it to have changed from.
    if (m_floorNotified && floor != m_notifiedFloor)
        NotifyFloor(m_notifiedFloor, floor);
    m_notifiedFloor = floor, m_floorNotified = true;
    if (const uint32_t flags = m_source ? m_source->GetLayoutFlags() : 0; flags != m_layoutFlags) {
        m_layoutFlags = flags;
        m_listeners.Notify(&IRendererManagerNotify::OnLayoutFlagsChanged, flags);
    }
    UpdateObjects();
}

void CWmRenderManager::AdvanceRenderer(float seconds) {
    const WorldMapDataContinent* continent = m_source ? m_source->GetContinent() : nullptr;
    if (!continent)
        return;
    const int32_t floor = GetShownFloor();
    // The floor list's address tells whether the renderer still works on the current description;
    // after a rebuild or a failed start it is initialised afresh. While that fails, nothing below
    // runs and m_floorAsked stays set for the next try.
    if (continent->floors != m_renderer.GetFloorList() || !m_renderer.GetDataFloor()) {
        if (!m_renderer.Initialize(continent->floors, continent->floorCount, floor))
            return;
    } else if (floor != m_renderer.GetPendingFloor()) {
        // The renderer is told whether the floor came about by itself or was asked for through
        // SetFloor; the mark is used up after that.
        m_renderer.SetFloor(floor, !m_floorAsked);
    }
    m_floorAsked = false;
    // The full map's clouds thicken as it zooms out; a compass has none.
    m_renderer.SetCloudsFollowZoom(m_host.kind == HOST_KIND_FULL_MAP);
    // Emptied before the source fills it. If the source has no answer, the renderer keeps the maps
    // it was given before.
    m_revealed.ClearAll();
    if (m_source->GetRevealedMaps(m_renderer.GetFloor(), &m_revealed))
        m_renderer.SetRevealedMaps(m_revealed);
    SyncInterior();
    m_renderer.Advance(seconds, m_bounds.GetCurrentBounds(), m_bounds.GetTargetBounds(), m_bounds.GetCurrentLevel());
}

// The interior the player is in lies over the map, dimmed around it as its
// state asks; leaving it (or entering another) takes it away.
void CWmRenderManager::SyncInterior() {
    Coord2i key{0, 0};
    uint32_t state = 0;
    const bool inside = m_source->GetInterior(&key, &state);
    const Ui::WorldMapManagers::WorldMapDataInterior* shown = m_renderer.GetInterior().GetShown();
    // The same interior stays up without being taken away and shown anew on every frame.
    if (shown && inside && shown->x == key.x && shown->y == key.y)
        return;
    m_renderer.HideInterior();
    // Bits 4 and 7 of the state make a number from 0 to 3: a state of 0x90 has both and gives 3.
    if (inside)
        m_renderer.ShowInterior(key, ((state >> 4) & 1) + 2 * ((state >> 7) & 1), m_source->GetCurrentMapId());
}

const WorldMapDataFloor* CWmRenderManager::DrawnFloor() {
    const WorldMapDataContinent* continent = m_source ? m_source->GetContinent() : nullptr;
    // During a change of floor the renderer may still be on the old one, and that is what must be
    // drawn. The list's address is compared first, since a floor of an earlier description must
    // not be read.
    if (continent && m_renderer.GetDataFloor() && continent->floors == m_renderer.GetFloorList())
        return m_renderer.GetDataFloor();
    return ShownFloor();
}

unsigned CWmRenderManager::DrawChunks(uint32_t frameId, const Rect2f& rect, float kx, float ky, const ViewRect& v,
                                      float turn, Coord2f turnCentre) {
    // A member serves as the list, so its storage can be used again from frame to frame.
    m_chunkDraws.Clear();
    m_renderer.GetDraws(&m_chunkDraws);
    unsigned quads = 0;
    const float level = m_bounds.GetCurrentLevel();
    // The dimming loses its strength as the view zooms out: full up to level 1, half at level 2
    // and none at level 3. The factor below never falls under one half for a dim from 0 to 1; full
    // dim at level 2 gives 0.75, a grey of 191.
    const float reach = level <= 1.0f ? 1.0f : 1.0f - (level - 1.0f) * 0.5f;
    const float dimFactor = (1.0f - m_renderer.GetPlane(0).GetDim() * reach) * 0.5f + 0.5f;
    for (const Ui::WorldMap::WmChunkDraw& chunk : m_chunkDraws) {
        const uint32_t alpha = uint32_t(std::clamp(chunk.opacity, 0.0f, 1.0f) * 255.0f);
        if (!chunk.texture || !alpha)
            continue;
        const ViewRect c = m_renderer.FloorToContinent(chunk.floorRect);
        const Rect2f box{rect.x0 + (c.x0 - v.x0) * kx, rect.y1 - (c.y1 - v.y0) * ky, rect.x0 + (c.x1 - v.x0) * kx,
                         rect.y1 - (c.y0 - v.y0) * ky};
        // The box is not turned yet, and rect is the enlarged square when the view is, so a chunk
        // that turns into sight is kept.
        if (!HasArea(Intersect(box, rect)))
            continue;
        GrMaterial* material = GrMaterialCreateFromTexture(chunk.texture, CHUNK_IMAGE_VARIANT, CTL_SOLID_MATERIAL_FLAGS, 0);
        if (!material)
            continue;
        FrameContentParams params;
        params.SetLayer(2);
        params.SetMaterial(material, Coord2f{float(Ui::WorldMap::CHUNK_TEXTURE_RESOLUTION),
                                             float(Ui::WorldMap::CHUNK_TEXTURE_RESOLUTION)});
        params.SetColor((alpha << 24) | 0xFFFFFF);
        params.SetSnapToPixels(0);
        params.SetModelRect(box);
        // A turned view turns every chunk about the view's centre.
        if (turn != 0.0f)
            params.SetRotationAbout(turn, FromCorner(box, turnCentre));
        params.SetTextureRects(chunk.textureRect);
        // Around an interior the map dims, less so as it zooms out.
        const uint32_t grey = uint32_t(std::clamp(dimFactor, 0.0f, 1.0f) * 255.0f);
        params.SetColor((alpha << 24) | (grey << 16) | (grey << 8) | grey);
        FrameAddContentModel(frameId, params);
        // The reference from the create call is given back as soon as the quad has been added,
        // here and for the overlay.
        material->Release();
        ++quads;
        // The interior's page over the chunk, undimmed.
        if (chunk.overlayTexture) {
            if (GrMaterial* overlay =
                    GrMaterialCreateFromTexture(chunk.overlayTexture, CHUNK_IMAGE_VARIANT, CTL_SOLID_MATERIAL_FLAGS, 0)) {
                // The same parameters serve again, so box, layer and turn match the chunk exactly.
                // The colour and the texture part must be set anew, since the overlay is undimmed
                // and uses its whole texture.
                params.SetMaterial(overlay, Coord2f{float(Ui::WorldMap::CHUNK_TEXTURE_RESOLUTION),
                                                    float(Ui::WorldMap::CHUNK_TEXTURE_RESOLUTION)});
                params.SetColor((alpha << 24) | 0xFFFFFF);
                params.SetTextureRects(Rect2f{0, 0, 1, 1});
                FrameAddContentModel(frameId, params);
                overlay->Release();
                ++quads;
            }
        }
    }
    return quads;
}

unsigned CWmRenderManager::DrawClouds(uint32_t frameId, const Rect2f& rect, const Rect2f& floorBox, float turn,
                                      Coord2f turnCentre) {
    const uint32_t opacity = m_renderer.GetCloudOpacity();
    // Just the part of the floor inside the drawn rectangle is covered; the texture shares below
    // are measured from the whole floor's box, so the clouds stay fixed to the floor when the view
    // moves.
    const Rect2f shown = Intersect(floorBox, rect);
    const float width = floorBox.x1 - floorBox.x0, height = floorBox.y1 - floorBox.y0;
    if (!opacity || !HasArea(shown) || !(width > 0.0f) || !(height > 0.0f))
        return 0;
    const float v0 = (shown.y0 - floorBox.y0) / height, v1 = (shown.y1 - floorBox.y0) / height;
    unsigned quads = 0;
    for (uint32_t layer = 0; layer < Ui::WorldMap::CWorldMapRenderer::CLOUD_LAYERS; ++layer) {
        const uint32_t file = m_renderer.GetCloudImage(layer);
        if (!file)
            continue;
        // The part in view in texture widths, moved by the scroll; where it
        // passes the texture's edge it goes on from the other edge.
        const float scroll = m_renderer.GetCloudScroll(layer);
        // A floor wholly in view with a scroll of 0.25 runs from 0.25 to 1.25. The texture ends
        // after 0.75 of the width: the first part takes 0.25 to 1, the second 0 to 0.25.
        float u0 = (shown.x0 - floorBox.x0) / width + scroll, u1 = (shown.x1 - floorBox.x0) / width + scroll;
        // Taking off 1 once is enough as long as the scroll stays below 1, because the share of
        // the floor before it is below 1 as well.
        if (u0 >= 1.0f)
            u0 -= 1.0f, u1 -= 1.0f;
        const float split = u1 > 1.0f ? shown.x0 + (1.0f - u0) * width : shown.x1;
        const struct {
            Rect2f box, texture;
        } parts[2] = {{{shown.x0, shown.y0, split, shown.y1}, {u0, v0, std::min(u1, 1.0f), v1}},
                       {{split, shown.y0, shown.x1, shown.y1}, {0.0f, v0, u1 - 1.0f, v1}}};
        for (const auto& part : parts) {
            // When the texture does not run out in view, the split lies at the right edge and the
            // second part is empty.
            if (!HasArea(part.box))
                continue;
            FrameContentParams params;
            params.SetLayer(3);
            params.SetColor((opacity << 24) | 0xFFFFFF);
            params.SetSnapToPixels(0);
            params.materialDims = {float(CLOUD_TEXTURE_SIDE), float(CLOUD_TEXTURE_SIDE)};
            params.SetModelRect(part.box);
            if (turn != 0.0f)
                params.SetRotationAbout(turn, FromCorner(part.box, turnCentre));
            params.SetTextureRects(part.texture);
            CtlArtAddQuad(frameId, &params, ITEM_ART_KIND, &file, 1);
            ++quads;
        }
    }
    return quads;
}

void CWmRenderManager::UpdateLimit() {
    const WorldMapDataContinent* continent = m_source ? m_source->GetContinent() : nullptr;
    // Without a continent the bounds keep the limit they have.
    if (!continent)
        return;
    // A floor with a size may show the part of it its view allows.
    if (const WorldMapDataFloor* floor = ShownFloor(); floor && floor->width && floor->height) {
        const MapLayoutRect& v = floor->clampedView;
        if (v.x1 > v.x0 && v.y1 > v.y0) {
            m_bounds.SetLimit({v.x0, v.y0, v.x1, v.y1});
            return;
        }
    }
    // No usable view on the floor: the limit becomes the box round the maps of all floors, widened
    // by the margin. The first map sets the box, because growing it from the zero rectangle would
    // pull the origin in.
    bool any = false;
    ViewRect limit{0, 0, 0, 0};
    for (uint32_t f = 0; f < continent->floorCount; ++f) {
        const WorldMapDataFloor& floor = continent->floors[f];
        for (uint32_t m = 0; m < floor.mapCount; ++m) {
            const MapLayoutRectU& c = floor.maps[m].continentRect;
            const ViewRect r{float(c.x0), float(c.y0), float(c.x1), float(c.y1)};
            limit = any ? ViewRect{std::min(limit.x0, r.x0), std::min(limit.y0, r.y0), std::max(limit.x1, r.x1),
                                   std::max(limit.y1, r.y1)}
                        : r;
            any = true;
        }
    }
    if (any)
        m_bounds.SetLimit({limit.x0 - LIMIT_MARGIN, limit.y0 - LIMIT_MARGIN, limit.x1 + LIMIT_MARGIN,
                           limit.y1 + LIMIT_MARGIN});
}

void CWmRenderManager::Pan(Coord2f pixels) {
    const Coord2u size = m_bounds.GetSize();
    if (!size.x || !size.y)
        return;
    const ViewRect& shown = m_bounds.GetCurrentBounds();
    // Continent units per view pixel: 1600 units across 800 pixels make 2.
    const float ux = shown.Width() / float(size.x), uy = shown.Height() / float(size.y);
    const Coord2f centre = m_bounds.GetCentre();
    // The centre moves against the drag, so the land follows the pointer. At 2 units a pixel, 10
    // pixels to the right move the centre 20 units to the left.
    m_bounds.PanByPoint({centre.x - pixels.x * ux, centre.y - pixels.y * uy});
}

void CWmRenderManager::ZoomSteps(float steps, Coord2f viewPixel, float stepSize) {
    const Coord2u size = m_bounds.GetSize();
    if (!size.x || !size.y || !std::isfinite(steps))
        return;
    // Steps count from the level the view is heading for, not the one on show, so quick steps
    // during an animation add up.
    const float level = std::clamp(m_bounds.GetTargetLevel() + steps * stepSize, 0.0f, LEVEL_MAX);
    const ViewRect& target = m_bounds.GetTargetBounds();
    const Coord2f at = ScreenToContinent(viewPixel);
    // The point keeps its share of the view.
    const float fx = target.Width() > 0 ? (at.x - target.x0) / target.Width() : 0.5f;
    const float fy = target.Height() > 0 ? (at.y - target.y0) / target.Height() : 0.5f;
    // With the point at 150 in a target from 100 to 300 its share is 0.25; a new width of 100 then
    // starts at 125, and the point is again a quarter of the way in.
    const ViewRect sized = Ui::WorldMap::GetZoomRect(size, target, level);
    const float x0 = at.x - fx * sized.Width(), y0 = at.y - fy * sized.Height();
    m_bounds.SetTransitionType(2);
    m_bounds.SetTarget({x0, y0, x0 + sized.Width(), y0 + sized.Height()});
}

void CWmRenderManager::ZoomToLevel(float level, Coord2f centre, bool immediate) {
    const Coord2u size = m_bounds.GetSize();
    if (!size.x || !size.y)
        return;
    const ViewRect rect = Ui::WorldMap::GetZoomRect(size, CentredOn(m_bounds.GetTargetBounds(), centre),
                                                    std::clamp(level, 0.0f, LEVEL_MAX));
    // An immediate change is clamped here, because SetImmediate takes the rectangle as given.
    if (immediate) {
        m_bounds.SetImmediate(m_bounds.ClampToLimit(rect));
        return;
    }
    m_bounds.SetTransitionType(0);
    m_bounds.SetTarget(rect);
}

// The small offset takes a whole level to the next one below: 2.0 goes to 1, while 2.4 goes to 2.
// At level 0 the result is -1, which ZoomToLevel clamps back to 0.
void CWmRenderManager::ZoomIn(Coord2f centre) { ZoomToLevel(std::floor(GetTargetLevel() - 0.001f), centre, false); }

// Higher levels show more of the continent: 2.0 and 2.4 both go to 3. The extra thousandth makes a
// level that has stopped just short of a whole number count as that number.
void CWmRenderManager::ZoomOut(Coord2f centre) { ZoomToLevel(std::floor(GetTargetLevel() + 1.001f), centre, false); }

void CWmRenderManager::FocusContinent(Coord2f at, uint32_t mode) {
    // The size is that of the target, so a zoom still under way ends at its own level around the
    // new centre.
    const ViewRect rect = CentredOn(m_bounds.GetTargetBounds(), at);
    // Modes below 4 are handed on as the transition's type; from 4 on the view jumps.
    if (mode >= 4) {
        m_bounds.SetImmediate(m_bounds.ClampToLimit(rect));
        return;
    }
    m_bounds.SetTransitionType(mode);
    m_bounds.SetTarget(rect);
}

void CWmRenderManager::SetFixedView(const Rect2f& rect) {
    if (!(rect.x1 > rect.x0) || !(rect.y1 > rect.y0) || !std::isfinite(rect.x0) || !std::isfinite(rect.x1) ||
        !std::isfinite(rect.y0) || !std::isfinite(rect.y1))
        return;
    // The rectangle is taken as given, without the limit that the other ways of placing the view
    // apply.
    m_bounds.SetImmediate({rect.x0, rect.y0, rect.x1, rect.y1});
}

bool CWmRenderManager::FocusPlayer(uint32_t mode) {
    Coord2f at;
    // False leaves the view as it is.
    if (!m_source || !m_source->GetPlayerPosition(&at))
        return false;
    FocusContinent(at, mode);
    return true;
}

float CWmRenderManager::GetDistanceToTarget() const {
    const ViewRect& a = m_bounds.GetCurrentBounds();
    const ViewRect& b = m_bounds.GetTargetBounds();
    // The largest distance of any edge from its target, in continent units, so a pan and a zoom
    // both count.
    return std::max(std::max(std::fabs(a.x0 - b.x0), std::fabs(a.y0 - b.y0)),
                    std::max(std::fabs(a.x1 - b.x1), std::fabs(a.y1 - b.y1)));
}

Coord2f CWmRenderManager::ViewToFloor(Coord2f share) const {
    const ViewRect& v = m_bounds.GetCurrentBounds();
    // The share runs from 0 to 1 across the view, and values outside give points beyond it.
    return {v.x0 + share.x * v.Width(), v.y0 + share.y * v.Height()};
}

Coord2f CWmRenderManager::ScreenToContinent(Coord2f viewPixel) const {
    const Coord2u size = m_bounds.GetSize();
    // Without a size in pixels there is no share to work out, and the centre stands in.
    if (!size.x || !size.y)
        return m_bounds.GetCentre();
    return ViewToFloor({viewPixel.x / float(size.x), viewPixel.y / float(size.y)});
}

Coord2f CWmRenderManager::ContinentToScreen(Coord2f at) const {
    const ViewRect& v = m_bounds.GetCurrentBounds();
    const Coord2u size = m_bounds.GetSize();
    // The inverse of ScreenToContinent, and like it without the view's turn. An empty view would
    // divide by zero, so it answers with the origin.
    if (!(v.Width() > 0) || !(v.Height() > 0))
        return {0, 0};
    return {(at.x - v.x0) / v.Width() * float(size.x), (at.y - v.y0) / v.Height() * float(size.y)};
}

unsigned CWmRenderManager::GetFloorCount() {
    const WorldMapDataContinent* continent = m_source ? m_source->GetContinent() : nullptr;
    return continent ? continent->floorCount : 0;
}

const WorldMapDataFloor* CWmRenderManager::ShownFloor() {
    const WorldMapDataContinent* continent = m_source ? m_source->GetContinent() : nullptr;
    if (!continent || !continent->floorCount)
        return nullptr;
    // A floor chosen earlier holds as long as the continent has it. An id it lacks, after a change
    // of continent or a wrong SetFloor, falls through to the choice below.
    for (uint32_t f = 0; f < continent->floorCount; ++f)
        if (m_floorKnown && int32_t(continent->floors[f].floorId) == m_floor)
            return &continent->floors[f];
    // The floor of the current map, else the first.
    const uint32_t mapId = m_source->GetCurrentMapId();
    for (uint32_t f = 0; f < continent->floorCount; ++f)
        for (uint32_t m = 0; m < continent->floors[f].mapCount; ++m)
            if (continent->floors[f].maps[m].mapId == mapId) {
                // The choice is stored, so the floor does not follow the player to a map on
                // another floor later; it stays until it is set or missing.
                m_floor = int32_t(continent->floors[f].floorId);
                m_floorKnown = true;
                return &continent->floors[f];
            }
    m_floor = int32_t(continent->floors[0].floorId);
    m_floorKnown = true;
    return &continent->floors[0];
}

int32_t CWmRenderManager::GetShownFloor() {
    const WorldMapDataFloor* floor = ShownFloor();
    return floor ? int32_t(floor->floorId) : m_floor;
}

void CWmRenderManager::SetFloor(int32_t floorId) {
    m_floor = floorId;
    m_floorKnown = true;
    // The mark lasts until the next AdvanceRenderer, which tells the renderer. The id is not
    // checked here; ShownFloor replaces one the continent lacks.
    m_floorAsked = true;
}

bool CWmRenderManager::StepFloor(int32_t delta) {
    const WorldMapDataContinent* continent = m_source ? m_source->GetContinent() : nullptr;
    const WorldMapDataFloor* shown = ShownFloor();
    if (!continent || !shown)
        return false;
    // The index comes from the floor's place in the list, so steps follow the list's order and not
    // the ids. Only the sign of delta counts: above 0 goes one on, anything else one back.
    const int32_t index = int32_t(shown - continent->floors) + (delta > 0 ? 1 : -1);
    if (index < 0 || index >= int32_t(continent->floorCount))
        return false;
    SetFloor(int32_t(continent->floors[index].floorId));
    return true;
}

unsigned CWmRenderManager::Draw(uint32_t frameId, const Rect2f& shownRect, float scale, float rotation) {
    // Returns before m_drawnMap is set, so items keep the mapping of the last real drawing.
    if (!HasArea(shownRect))
        return 0;
    // A turned view draws the square about the rectangle's diagonal, turned
    // (the frame clips it to the rectangle), at the same units per pixel.
    Turn turn;
    Rect2f rect = shownRect;
    if (rotation != 0.0f && std::isfinite(rotation)) {
        const float w = shownRect.x1 - shownRect.x0, h = shownRect.y1 - shownRect.y0;
        // The square has to cover the rectangle at any angle, hence the diagonal: 300 by 400 gives
        // a side of 500.
        const float d = std::sqrt(w * w + h * h);
        turn.angle = rotation;
        turn.centre = {(shownRect.x0 + shownRect.x1) * 0.5f, (shownRect.y0 + shownRect.y1) * 0.5f};
        rect = {turn.centre.x - d * 0.5f, turn.centre.y - d * 0.5f, turn.centre.x + d * 0.5f, turn.centre.y + d * 0.5f};
    }
    // One material serves all the flat quads and is released at both ways out below.
    GrMaterial* white = CtlMaterialCreateSolid(0xFFFFFFFF);
    if (!white)
        return 0;
    unsigned quads = 0;
    // The view magnified about its centre.
    const ViewRect& v0 = m_bounds.GetCurrentBounds();
    // A scale of 2 halves the extent and so doubles the size of everything; a scale not above 0
    // counts as 1.
    const float s = scale > 0.0f ? 1.0f / scale : 1.0f;
    const Coord2f c = m_bounds.GetCentre();
    // The view grows by the same factor as its rectangle, side by side: 300 to 500 widens it by
    // 5/3. Without this the square would show the same land stretched.
    const float gx = turn.angle != 0.0f ? (rect.x1 - rect.x0) / (shownRect.x1 - shownRect.x0) : 1.0f;
    const float gy = turn.angle != 0.0f ? (rect.y1 - rect.y0) / (shownRect.y1 - shownRect.y0) : 1.0f;
    const ViewRect v{c.x - v0.Width() * 0.5f * s * gx, c.y - v0.Height() * 0.5f * s * gy,
                     c.x + v0.Width() * 0.5f * s * gx, c.y + v0.Height() * 0.5f * s * gy};
    const float kx = v.Width() > 0 ? (rect.x1 - rect.x0) / v.Width() : 0.0f;
    const float ky = v.Height() > 0 ? (rect.y1 - rect.y0) / v.Height() : 0.0f;
    // The continent's y runs down and the frame's up, so y is taken from the upper edge.
    auto toFrame = [&](float x, float y) { return Coord2f{rect.x0 + (x - v.x0) * kx, rect.y1 - (y - v.y0) * ky}; };
    // Remembered for the calls outside Draw: UpdateObjects places the items and their frames with
    // the mapping drawn last.
    m_drawnMap = {shownRect, rect, v, turn.centre, turn.angle};
    auto toFrameRect = [&](float x0, float y0, float x1, float y1) {
        // The flip of y swaps the corners' roles, so the lower-left one is built from x0 with y1;
        // otherwise the rectangle would have no area.
        const Coord2f a = toFrame(x0, y1), b = toFrame(x1, y0);
        return Rect2f{a.x, a.y, b.x, b.y};
    };
    // The sea is one colour: unturned, the square about the diagonal
    // covers every turn of the view.
    quads += AddQuad(frameId, white, rect, COLOR_SEA, 0);
    const WorldMapDataFloor* drawnFloor = DrawnFloor();
    // A floor with map images shows their chunks.
    const bool chunks = drawnFloor && m_renderer.GetDataFloor() == drawnFloor && m_renderer.HasImages();
    if (chunks)
        quads += DrawChunks(frameId, rect, kx, ky, v, turn.angle, turn.centre);
    if (const WorldMapDataFloor* floor = drawnFloor; floor && !chunks) {
        const uint32_t currentMap = m_source->GetCurrentMapId();
        for (uint32_t m = 0; m < floor->mapCount; ++m) {
            const WorldMapData& map = floor->maps[m];
            const MapLayoutRectU& cr = map.continentRect;
            const Rect2f land = toFrameRect(float(cr.x0), float(cr.y0), float(cr.x1), float(cr.y1));
            // The border is a quad 2 units larger on each side, under the land's own quad: what
            // sticks out is the line.
            const Rect2f edge = Intersect({land.x0 - 2, land.y0 - 2, land.x1 + 2, land.y1 + 2}, rect);
            if (!HasArea(edge))
                continue;
            quads += AddQuad(frameId, white, edge, COLOR_BORDER, 1, 0.0f, turn);
            const Rect2f inner = Intersect(land, rect);
            if (!AddQuad(frameId, white, inner, map.mapId == currentMap ? COLOR_LAND_CURRENT : COLOR_LAND, 2, 0.0f, turn))
                continue;
            ++quads;
            // The grid over the part of the land in view, one line a step
            // (counted, so that a huge map's float positions cannot stall it;
            // a view needing more lines than fit shows none).
            const float width = std::max(1.0f, GRID_STEP * kx / 96.0f);
            // Just the land within the view counts, in doubles, since floats lose whole units on
            // very large coordinates.
            const double gx0 = std::max(double(cr.x0), double(v.x0)), gx1 = std::min(double(cr.x1), double(v.x1));
            const double gy0 = std::max(double(cr.y0), double(v.y0)), gy1 = std::min(double(cr.y1), double(v.y1));
            // Lines lie on multiples of 128. From 100 to 600 the first is number 1 and the last
            // number 4, so 4 lines at 128, 256, 384 and 512. The tiny amount taken off the far end
            // leaves out a line that would fall exactly on it.
            const double firstX = std::ceil(gx0 / GRID_STEP), firstY = std::ceil(gy0 / GRID_STEP);
            const double linesX = std::floor((gx1 - 1e-9) / GRID_STEP) - firstX + 1;
            const double linesY = std::floor((gy1 - 1e-9) / GRID_STEP) - firstY + 1;
            // Each position comes from the count and is not summed up, so errors do not build up
            // and the loop is sure to end.
            for (double i = 0; linesX <= GRID_LINES_MAX && i < linesX; ++i) {
                const Coord2f p = toFrame(float((firstX + i) * GRID_STEP), 0);
                const Rect2f line = Intersect({p.x - width * 0.5f, inner.y0, p.x + width * 0.5f, inner.y1}, inner);
                quads += AddQuad(frameId, white, line, COLOR_GRID, 3, 0.0f, turn);
            }
            for (double i = 0; linesY <= GRID_LINES_MAX && i < linesY; ++i) {
                const Coord2f p = toFrame(0, float((firstY + i) * GRID_STEP));
                const Rect2f line = Intersect({inner.x0, p.y - width * 0.5f, inner.x1, p.y + width * 0.5f}, inner);
                quads += AddQuad(frameId, white, line, COLOR_GRID, 3, 0.0f, turn);
            }
        }
    }
    // IsMapRevealed goes by the map's index on the renderer's floor, so it can be asked only when
    // that is the floor drawn here.
    if (drawnFloor && m_renderer.GetDataFloor() == drawnFloor) {
        // The maps not revealed yet are dimmed; the floor fade's cover over all.
        for (uint32_t m = 0; m < drawnFloor->mapCount; ++m) {
            if (m_renderer.IsMapRevealed(m))
                continue;
            const MapLayoutRectU& cr = drawnFloor->maps[m].continentRect;
            quads += AddQuad(frameId, white,
                             Intersect(toFrameRect(float(cr.x0), float(cr.y0), float(cr.x1), float(cr.y1)), rect),
                             COLOR_HIDDEN_MAP, 3, 0.0f, turn);
        }
        // The clouds drift over the maps, under the fade's cover.
        quads += DrawClouds(frameId, rect, toFrameRect(0, 0, float(drawnFloor->width), float(drawnFloor->height)),
                            turn.angle, turn.centre);
        // The cover goes in after the dimmed maps and the clouds, which share its layer or, like
        // the clouds, use the same one.
        if (const uint32_t cover = m_renderer.GetCoverOpacity())
            quads += AddQuad(frameId, white, rect, (cover << 24) | COLOR_FADE_COVER, 3, 0.0f, turn);
    }
    if (m_model) {
        // The model's items with their art, in their layer order (ties in
        // the order they came), over the maps; sorted again only after an
        // item came, went or changed its key.
        if (!m_drawnSorted) {
            // Stable, so items with equal keys do not change places from one sort to the next.
            std::stable_sort(m_drawn.begin(), m_drawn.end(),
                             [](const Drawn& a, const Drawn& b) { return a.sortKey < b.sortKey; });
            m_drawnSorted = true;
        }
        for (const Drawn& drawn : m_drawn) {
            // An item whose frame draws its icon is left to it.
            if (drawn.ownIcon)
                continue;
            // The quad is asked for by renderer: an item on several maps has one for each.
            CWmmQuad* quad = drawn.item->GetRendererModel(this);
            Coord2f at{0, 0};
            if (!quad || !quad->IsVisible() || !quad->GetOpacity())
                continue;
            const uint32_t alpha = ((quad->GetColor() >> 24) * quad->GetOpacity() + 127) / 255;
            const uint32_t color = (alpha << 24) | (quad->GetColor() & 0xFFFFFF);
            if (!alpha)
                continue;
            // Copies carry their own positions, so this comes before the item's position is looked
            // up, and an item whose own position is unusable still shows them.
            if (!quad->IsMesh() && (quad->IsInstanced() || quad->GetInstances().Count())) {
                quads += DrawInstances(frameId, *quad, alpha, toFrame, kx, ky, rect, turn);
                continue;
            }
            // Meshes are let through without a continent position: a ribbon's points and the other
            // meshes' offsets are used as they stand.
            if (!quad->IsMesh() && !ItemContinentPosition(drawn.item, &at))
                continue;
            if (quad->IsMesh() && quad->GetTextureFileId() != RIBBON_TEXTURE) {
                quads += DrawMesh(frameId, *quad, drawn.item->GetPosition(), alpha, toFrame, rect, turn);
                continue;
            }
            if (quad->IsMesh()) {
                // A ribbon: one turned quad from each centre point to the next.
                const TArray<WmmVertex>& v = quad->GetVertices();
                // Each cross-section is three vertices, edge, centre, edge; any other count cannot
                // be read that way.
                if (v.Count() % 3)
                    continue;
                // i is the first vertex of a cross-section, so i + 1 is its centre and i - 2 the
                // centre of the one before. The first segment thus needs the second triple, and a
                // single triple draws nothing.
                for (unsigned i = 3; i + 2 < v.Count(); i += 3) {
                    const Coord2f a = toFrame(v[i - 2].x, v[i - 2].y), b = toFrame(v[i + 1].x, v[i + 1].y);
                    const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
                    // The width is the distance between the two edges at the segment's far end,
                    // scaled separately in x and y like the map.
                    const float ex = (v[i].x - v[i + 2].x) * kx, ey = (v[i].y - v[i + 2].y) * ky;
                    const float width = std::max(RIBBON_WIDTH_MIN, std::sqrt(ex * ex + ey * ey));
                    const uint32_t segmentAlpha = ((v[i + 1].color >> 24) * alpha + 127) / 255;
                    if (!(length > 0.0f) || !segmentAlpha)
                        continue;
                    const Coord2f m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
                    const Rect2f segment{m.x - length * 0.5f, m.y - width * 0.5f, m.x + length * 0.5f,
                                         m.y + width * 0.5f};
                    if (HasArea(Intersect(segment, rect)))
                        quads += AddQuad(frameId, white, segment, (segmentAlpha << 24) | (v[i + 1].color & 0xFFFFFF),
                                         ITEM_LAYER, std::atan2(dy, dx), turn);
                }
                continue;
            }
            // A texture of 0 is a label's text, which its own frame draws.
            const uint32_t file = quad->GetTextureFileId();
            // No quad is drawn for it, so it does not count either.
            if (!file)
                continue;
            Coord2f size = drawn.item->GetSize(this);
            // A size that is missing or a NaN is replaced by the quad's own.
            if (!(size.x > 0.0f) || !(size.y > 0.0f))
                size = {quad->GetWidth(), quad->GetHeight()};
            // A floor arrow keeps beside its item's icon whatever the zoom:
            // its offset from the item, read as view pixels.
            if (!m_arrowOwners.empty())
                if (const auto it = m_arrowOwners.find(drawn.item); it != m_arrowOwners.end()) {
                    Coord2f owner;
                    if (kx > 0.0f && ky > 0.0f && ItemContinentPosition(it->second, &owner)) {
                        const Coord2f raw{drawn.item->GetPosition().x - it->second->GetPosition().x,
                                          drawn.item->GetPosition().y - it->second->GetPosition().y};
                        const Coord2f d{at.x - owner.x, at.y - owner.y};
                        const float length = std::sqrt(d.x * d.x + d.y * d.y);
                        const float pixels = std::sqrt(raw.x * raw.x + raw.y * raw.y);
                        // k brings the offset back to its length in pixels and the division by kx
                        // and ky turns that into continent units. An offset of 20 that measures 60
                        // on the continent has k = 1/3; at kx = 0.5 it becomes 40 units, which
                        // toFrame makes 20 again.
                        const float k = length > 0.0f && std::isfinite(pixels) ? pixels / length : 0.0f;
                        at = {owner.x + d.x * k / kx, owner.y + d.y * k / ky};
                    }
                }
            Coord2f p = toFrame(at.x, at.y);
            // An item on the edge (and its arrow) is drawn where it is pinned.
            Coord2f pin{0, 0};
            if (m_pinsNow)
                if (const auto it = m_pins.find(drawn.item); it != m_pins.end() && it->second.serial == m_pinSerial)
                    pin = it->second.offset;
            // The pin is an offset in the frame as seen. Under a turn it must not be turned along,
            // so it is added further down, after the position has been moved.
            if (turn.angle == 0.0f)
                p = {p.x + pin.x, p.y + pin.y};
            const Rect2f box{p.x - size.x * 0.5f, p.y - size.y * 0.5f, p.x + size.x * 0.5f, p.y + size.y * 0.5f};
            // A pinned item is drawn even if its box lies outside, since its real place may be far
            // from the view.
            if (!HasArea(Intersect(box, rect)) && pin.x == 0.0f && pin.y == 0.0f)
                continue;
            // The item's angle is on the continent (y southward); the frame's y grows upward.
            const float angle = -drawn.item->GetRotation(this) + turn.angle;
            FrameContentParams params;
            params.SetLayer(ITEM_LAYER);
            params.SetColor(color);
            params.SetSnapToPixels(0);
            params.materialDims = {std::max(1.0f, size.x), std::max(1.0f, size.y)};
            if (turn.angle != 0.0f) {
                const float c = std::cos(turn.angle), sn = std::sin(turn.angle);
                const float mx = p.x - turn.centre.x, my = p.y - turn.centre.y;
                // As in AddQuad, the middle is moved by the view's turn and the quad then turns
                // about its own middle. The box has no pin in it yet in this branch, so the pin is
                // added here.
                const float dx = turn.centre.x + mx * c - my * sn - p.x + pin.x;
                const float dy = turn.centre.y + mx * sn + my * c - p.y + pin.y;
                params.SetModelRect({box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy});
            } else {
                params.SetModelRect(box);
            }
            if (angle != 0.0f && std::isfinite(angle))
                params.SetRotation(angle);
            CtlArtAddQuad(frameId, &params, ITEM_ART_KIND, &file, 1);
            ++quads;
        }
        // With a model attached the drawing ends here: the source's plain items and the player's
        // quads below are for a map without one.
        white->Release();
        return quads;
    }
    // The items, then the player over them.
    m_items.Clear();
    if (m_source)
        m_source->GetItems(m_floor, &m_items);
    for (const WmDrawItem& item : m_items) {
        // Each item is a square of its size, turned by an eighth so that it stands on a corner.
        const Coord2f p = toFrame(item.at.x, item.at.y);
        const float h = item.size * 0.5f;
        const Rect2f box{p.x - h, p.y - h, p.x + h, p.y + h};
        if (HasArea(Intersect(box, rect)))
            quads += AddQuad(frameId, white, box, item.color, 4, PI / 4, turn);
    }
    if (Coord2f at; m_source && m_source->GetPlayerPosition(&at)) {
        const Coord2f p = toFrame(at.x, at.y);
        const float facing = m_source->GetPlayerFacing();
        // The half side of 12 is for the unturned marker; outside the view the three quads are
        // left out together.
        if (HasArea(Intersect({p.x - 12, p.y - 12, p.x + 12, p.y + 12}, rect))) {
            quads += AddQuad(frameId, white, {p.x - 11, p.y - 11, p.x + 11, p.y + 11}, COLOR_PLAYER_EDGE, 5,
                             facing + PI / 4, turn);
            // The smaller quad over the larger one leaves a dark edge of 3 units. Layers 5 to 7
            // keep the edge, the fill and the pointer in this order above the items on layer 4.
            quads += AddQuad(frameId, white, {p.x - 8, p.y - 8, p.x + 8, p.y + 8}, COLOR_PLAYER, 6, facing + PI / 4, turn);
            // The pointer of its facing.
            const Coord2f tip{p.x + std::cos(facing) * 14.0f, p.y + std::sin(facing) * 14.0f};
            // The pointer sits 14 units from the middle in the direction of the facing, with 0 to
            // the right and angles growing counter-clockwise, as y runs upward here.
            quads += AddQuad(frameId, white, {tip.x - 4, tip.y - 4, tip.x + 4, tip.y + 4}, COLOR_PLAYER_EDGE, 7,
                             facing + PI / 4, turn);
        }
    }
    white->Release();
    return quads;
}

}  // namespace Ui::WorldMapManagers
