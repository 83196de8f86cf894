/*
 * Draws zone layers as batches of model instances and manages the loading of their models.
 * CreateBatch picks a batch class from the setup flags, and Build groups the sorted placements by
 * model into load requests. StartLoads creates the models, and PollLoads hands finished ones to
 * the batch's OnInstanceReady, which places them and applies the batch's opacity. SetDistance
 * chooses a fade direction and StepFade carries it out. All engine work goes through optional
 * hooks, and batches must be destroyed before the manager, because their destructor calls it.
 */
#include "Engine/Map/Zones/ZnModel.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapMorphRegion.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Zones/ZnMaterialData.h"
#include "Services/Random/RandomGenerators.h"

namespace {


uint32_t Channel(float v) {
    // Clamps before scaling, so the result always fits a byte; 0.5 becomes floor(127.5) = 127.
    // fmax turns a NaN into 0.
    const float c = std::floor(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f);
    return static_cast<uint32_t>(c);
}

// HSV (h in 0..1) to 0xAARRGGBB.
uint32_t HsvToArgb(float h, float s, float v, uint32_t alpha) {
    float r, g, b;
    if (s < 1e-6f) {
        r = g = b = v;
    } else {
        // Splits the hue circle into six sectors, i being the sector and f the position inside it.
        // Hue 0.25 at full saturation and value gives h6 = 1.5, so i = 1, f = 0.5 and q = 0.5, for
        // a colour of 0x7fff00.
        float h6 = 6.0f * h;
        // A hue of exactly 1 is the same red as 0; without this it would fall into the last
        // sector.
        if (h6 >= 6.0f)
            h6 = 0.0f;
        const float i = std::floor(h6);
        const float f = h6 - i;
        const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
        switch (static_cast<int>(i)) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
        }
    }
    // alpha must already lie in 0..255, as higher bits would be lost in the shift.
    return alpha << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

uint32_t InstanceColour(const MapZoneLayer& layer, uint16_t setupFlags, CRandom& rng) {
    const auto& hsl = layer.params.hslRanges;
    // All four numbers are drawn before any flag is tested, so coloured and uncoloured batches
    // advance the generator equally. Separate declarators also fix the order of the draws, which
    // function arguments would not.
    const float u1 = MapZoneNextUnitExact(rng), u2 = MapZoneNextUnitExact(rng), u3 = MapZoneNextUnitExact(rng), u4 = MapZoneNextUnitExact(rng);
    float h = hsl[0][0] + u1 * (hsl[0][1] - hsl[0][0]);
    // A hue range may run past 1 to cross red: 0.9 to 1.2 with a draw of 0.5 gives 1.05, which
    // wraps to 0.05. One subtraction suffices for ranges that end at 2 or below.
    if (h > 1.0f)
        h -= 1.0f;
    const float s = hsl[1][0] + u2 * (hsl[1][1] - hsl[1][0]);
    const float v = hsl[2][0] + u3 * (hsl[2][1] - hsl[2][0]);
    // With random alpha the raw draw is used over the full 0..1 and the layer's alpha range is
    // ignored.
    const float a = (setupFlags & MAP_ZONE_SETUP_RANDOM_ALPHA) ? u4 : hsl[3][0] + u4 * (hsl[3][1] - hsl[3][0]);
    if (!(setupFlags & MAP_ZONE_SETUP_COLOURED))
        return 0xff808080;
    return HsvToArgb(h, s, v, Channel(a));
}

void InstanceTransform(const MapZonePlacement& p, float* out) {
    Matrix43 m;
    MapZonePlacementTransform(p, &m);
    std::memcpy(out, m.m, sizeof(m.m));
}

// A null handle or an unset hook makes this a no-op, so callers can pass empty slots and requests
// whose model was never created. SetOpacity and Control work the same way.
void Release(void* handle) {
    if (handle && MapHooksGet().zoneRelease)
        MapHooksGet().zoneRelease(handle);
}

void SetOpacity(void* handle, float opacity) {
    if (handle && MapHooksGet().zoneSetOpacity)
        MapHooksGet().zoneSetOpacity(handle, opacity);
}

void Control(void* handle, uint32_t control, uintptr_t value) {
    if (handle && MapHooksGet().zoneModelControl)
        MapHooksGet().zoneModelControl(handle, control, value);
}

constexpr const char* BAD_USAGE[4] = {"Normal ", "Animation ", "Interaction ", "NoAlpha "};

}  // namespace

// Opens a load trace that the destructor closes, so the scope of the object decides which calls
// the trace covers.
MapZoneLoadTrace::MapZoneLoadTrace(const char* file, unsigned line) {
    if (MapHooksGet().modelLoadTraceBegin)
        MapHooksGet().modelLoadTraceBegin(file, line);
}

MapZoneLoadTrace::~MapZoneLoadTrace() {
    if (MapHooksGet().modelLoadTraceEnd)
        MapHooksGet().modelLoadTraceEnd();
}

bool MapZonePointInPolygon(const MapZoneBlocker& polygon, float x, float y) {
    // Non-zero winding number.
    int winding = 0;
    // The modulo closes the polygon from the last point to the first. In the square (0,0), (10,0),
    // (10,10), (0,10), the point (5,5) lies left of the rising right edge with cross = 50, so the
    // winding becomes 1; (12,5) gets -20 there and stays at 0.
    for (unsigned i = 0; i < polygon.count; ++i) {
        const Coord2f& a = polygon.points[i];
        const Coord2f& b = polygon.points[(i + 1) % polygon.count];
        const float cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        // Each edge includes its lower end and excludes its upper one, so a ray through a shared
        // corner counts once and horizontal edges never count.
        if (a.y <= y) {
            if (b.y > y && cross > 0)
                ++winding;
        } else if (b.y <= y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

unsigned MapZoneGroundCoverVariantIndex(bool normal, bool animated, bool interaction, bool noAlpha) {
    const unsigned index = (normal ? 1u : 0u) + (animated ? 2u : 0u) + (interaction ? 4u : 0u) + (noAlpha ? 8u : 0u);
    // Interaction without animation (4, 5) and no alpha combined with animation or interaction (10
    // and up) have no material; they are logged and drawn as plain. Normal plus animated gives 1 +
    // 2 = 3.
    if (index == 4 || index == 5 || index >= 10) {
        LogPrintf(2, u"Ground cover: bad material usage %s%s%s%s", normal ? BAD_USAGE[0] : "",
                  animated ? BAD_USAGE[1] : "", interaction ? BAD_USAGE[2] : "", noAlpha ? BAD_USAGE[3] : "");
        return 0;
    }
    return index;
}

const MapZoneMaterialVariant& MapZoneGroundCoverVariant(unsigned index, unsigned project) {
    return MapZoneBuiltinVariant(index, project);
}

// --- Batches ------------------------------------------------------------------

MapZoneModel::~MapZoneModel() { m_manager->CancelRequests(this); }

float MapZoneModel::EffectiveOpacity() const {
    // Hiding only masks the opacity; m_opacity keeps its value and applies again once the flags
    // are cleared.
    return (m_state & (HIDDEN | FADE_HIDDEN)) ? 0.0f : std::fmin(std::fmax(m_opacity, 0.0f), 1.0f);
}

bool MapZoneModel::TakeRequest(MapZoneModelLoad* request) {
    // Only the list entry is removed; the request itself stays alive until FinishRequest deletes
    // it.
    CCriticalSectionScope scope(m_lock);
    for (unsigned i = 0; i < m_requests.Count(); ++i)
        if (m_requests[i] == request) {
            m_requests.RemoveAt(i);
            return true;
        }
    return false;
}

void MapZoneModel::StepFade(float t) {
    if (!(m_state & (FADING_IN | FADING_OUT)))
        return;
    if (m_state & FADING_IN) {
        // t is the opacity change for this step. Clamping makes the end test exact: 0.9 plus 0.25
        // becomes 1, and the fade flag is cleared.
        m_opacity = std::fmin(1.0f, m_opacity + t);
        if (m_opacity >= 1.0f)
            m_state &= static_cast<uint8_t>(~FADING_IN);
        // FADE_HIDDEN is what a completed fade-out leaves behind; it must go once the opacity is
        // above 0, or EffectiveOpacity would keep answering 0.
        if (m_opacity > 0.0f && (m_state & FADE_HIDDEN)) {
            m_state &= static_cast<uint8_t>(~FADE_HIDDEN);
        }
    } else {
        m_opacity = std::fmax(0.0f, m_opacity - t);
        if (m_opacity <= 0.0f) {
            m_state &= static_cast<uint8_t>(~FADING_OUT);
            m_state |= FADE_HIDDEN;
        }
    }
    Apply();
}

void MapZoneModel::Activate(bool fade) {
    if (fade) {
        // A fade starts only from full transparency; a batch that is partly or fully visible keeps
        // its current fade state.
        if (m_opacity <= 0.0f)
            m_state = static_cast<uint8_t>((m_state & ~FADING_OUT) | FADING_IN);
        return;
    }
    m_opacity = 1.0f;
    // HIDDEN is left alone, so a batch hidden explicitly stays invisible until Show or SetHidden
    // clears it.
    m_state &= static_cast<uint8_t>(~(FADING_IN | FADING_OUT | FADE_HIDDEN));
    Apply();
}

void MapZoneModel::Show(bool on, bool fade) {
    if (on) {
        // Without fade the batch returns at whatever opacity it had, since only the HIDDEN flag
        // changes.
        m_state &= static_cast<uint8_t>(~HIDDEN);
        if (fade)
            m_state = static_cast<uint8_t>((m_state & ~FADING_OUT) | FADING_IN);
    } else if (fade) {
        // HIDDEN stays clear so that the fade can be seen; StepFade sets FADE_HIDDEN once the
        // opacity reaches 0.
        m_state = static_cast<uint8_t>((m_state & ~FADING_IN) | FADING_OUT);
    } else {
        m_state |= HIDDEN;
    }
    Apply();
}

void MapZoneModel::SetDistance(const Coord3f& camera, float d, float delta, bool lod) {
    (void)camera, (void)delta, (void)lod;
    // Tiled batches with random alpha switch fully on or off at the fade end, so fades in progress
    // are cancelled.
    if ((m_setupFlags & MAP_ZONE_SETUP_TILED) && (m_setupFlags & MAP_ZONE_SETUP_RANDOM_ALPHA)) {
        m_opacity = d <= m_fadeEndSq ? 1.0f : 0.0f;
        m_state &= static_cast<uint8_t>(~(FADING_IN | FADING_OUT | FADE_HIDDEN));
        Show(d <= m_fadeEndSq, false);
        return;
    }
    // d is a squared distance. Between the two limits nothing changes, which stops a batch near
    // the border from flipping back and forth: with a fade end of 7500 it fades in at 7000 or
    // nearer and out at 7500 or farther. The opacity tests keep finished fades from restarting.
    if (d <= m_fadeInSq && m_opacity != 1.0f)
        m_state = static_cast<uint8_t>((m_state & ~FADING_OUT) | FADING_IN);
    else if (d >= m_fadeEndSq && m_opacity != 0.0f)
        m_state = static_cast<uint8_t>((m_state & ~FADING_IN) | FADING_OUT);
}

void MapZoneModel::SetPaused(bool on) {
    m_state = static_cast<uint8_t>(on ? (m_state | PAUSED) : (m_state & ~PAUSED));
    Pass(MAP_ZONE_CONTROL_PAUSED, on ? 1 : 0);
}

void MapZoneModel::SetHidden(bool on) {
    m_state = static_cast<uint8_t>(on ? (m_state | HIDDEN) : (m_state & ~HIDDEN));
    Apply();
}

void MapZoneModel::Build(const MapZoneData& data, const MapZoneLayerSetup& setup,
                         const TArray<MapZonePlacement>& placements, CRandom& rng, const MapZoneBuildArgs& args) {
    m_token = setup.token;
    m_layerIndex = setup.layerIndex;
    m_setupFlags = setup.flags;
    // Assigns the whole state, so KEEP_INSTANCES has to be added after this line.
    m_state = args.shown ? FADING_IN : 0;
    m_fadeEndSq = setup.fadeEnd * setup.fadeEnd;
    m_fadeInSq = (setup.fadeEnd - 500.0f) * (setup.fadeEnd - 500.0f);
    // Squaring would hide a negative distance: a fade end of 100 gives (-400)^2 = 160000, well
    // beyond the fade end's own 10000.
    if (setup.fadeEnd < 500.0f)
        m_fadeInSq = 0.0f;
    m_material = setup.material;
    const bool single = !(setup.flags & MAP_ZONE_SETUP_TILED);
    if (single && (setup.flags & MAP_ZONE_SETUP_KEEP_INSTANCES))
        m_state |= KEEP_INSTANCES;
    // An unknown token resolves to the generic definition. The layer is borrowed from data, so its
    // definition has to outlive this use.
    m_layer = data.FindDef(m_token)->Layer(m_layerIndex);
    ASSERTMSG(m_layer, "index < m_count");
    // The layer's run of the sorted placements.
    unsigned lo = 0, hi = placements.Count();
    // Finds the first placement of the layer, which requires placements sorted by layer index. For
    // indices 0, 0, 2, 2, 5 and layer 2, lo ends at 2 and the scan below sets end to 4. A layer
    // without placements gives lo == end and no requests.
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (placements[mid].layerIndex < m_layerIndex)
            lo = mid + 1;
        else
            hi = mid;
    }
    unsigned end = lo;
    while (end < placements.Count() && placements[end].layerIndex == m_layerIndex)
        ++end;
    unsigned slot = 0;
    for (unsigned start = lo; start < end && slot < MAP_ZONE_MAX_MODELS;) {
        unsigned stop = start;
        // Names are compared by pointer, so they must be pooled, and a layer's placements must be
        // sorted by model; otherwise one model would take several slots.
        while (stop < end && placements[stop].model == placements[start].model)
            ++stop;
        MapZoneModelLoad* request = nullptr;
        for (unsigned i = start; i < stop; ++i) {
            const MapZonePlacement& p = placements[i];
            bool blocked = false;
            for (unsigned b = 0; b < args.blockerCount && !blocked; ++b)
                blocked = MapZonePointInPolygon(args.blockers[b], p.position[0], p.position[1]);
            // Skipped placements draw no colour numbers, so blockers change the colours of the
            // instances that follow.
            if (blocked)
                continue;
            // The request is created at the first unblocked placement, so a group that lies wholly
            // inside blockers loads nothing.
            if (!request) {
                request = m_manager->AddRequest(this);
                request->name = p.model;
                request->kind = single ? MAP_ZONE_KIND_SINGLE : MAP_ZONE_KIND_TILED;
                // This flag is taken from the group's first unblocked placement and holds for the
                // whole group.
                request->loadFlags = args.createFlags1 | ((p.flags & 0x80000) ? 0x80u : 0u);
                request->createFlags1 = args.createFlags1;
                request->createFlags2 = args.createFlags2;
                // Tells OnInstanceReady which slot of the batch receives the loaded model.
                request->instanceId = static_cast<uint8_t>(slot);
                CCriticalSectionScope scope(m_lock);
                m_requests.Add(request);
            }
            const unsigned at = request->transforms.Count();
            request->transforms.SetCount(at + MAP_ZONE_TRANSFORM_FLOATS);
            // The address is taken after SetCount, because growing the array may move its data.
            InstanceTransform(p, request->transforms.Data() + at);
            // Grey placements skip InstanceColour and therefore draw nothing from the generator.
            request->colours.Add((p.flags & MAP_ZONE_PLACE_GREY) ? MAP_ZONE_GREY : InstanceColour(*m_layer, m_setupFlags, rng));
            // The count has to match the number of transforms and colours, since consumers index
            // both arrays by it.
            ++request->count;
        }
        // Single batches keep a slot for a group that blockers emptied.
        if (request || single)
            ++slot;
        start = stop;
    }
}

MapZoneModelSingle::~MapZoneModelSingle() {
    ForEachModel([](void* model) { Release(model); });
}

unsigned MapZoneModelSingle::InstanceCount() const {
    unsigned sum = 0;
    // m_counts is not reset by ReleaseInstances, so it counts only while the slot's list holds a
    // model. This sums placements, whereas DrawnCount counts model handles: one model drawing five
    // placements gives 5 here and 1 there.
    for (unsigned i = 0; i < MAP_ZONE_MAX_MODELS; ++i)
        sum += m_lists[i].Count() ? m_counts[i] : 0;
    return sum;
}

unsigned MapZoneModelSingle::DrawnCount() const {
    unsigned n = 0;
    for (const TArray<void*>& list : m_lists)
        n += list.Count();
    return n;
}

void MapZoneModelSingle::SetModelSwitch(bool on) { Pass(MAP_ZONE_CONTROL_SWITCH, on ? 1 : 0); }

void MapZoneModelSingle::Pass(uint32_t control, uintptr_t value) {
    ForEachModel([control, value](void* model) { Control(model, control, value); });
}

void MapZoneModelSingle::ReleaseInstances(TArray<MapZoneFreeing>* list) {
    CCriticalSectionScope scope(m_lock);
    const float opacity = EffectiveOpacity();
    // The handles pass to the caller's list along with the opacity they had. Clearing the lists
    // afterwards keeps the destructor from releasing them a second time.
    ForEachModel([list, opacity](void* model) { list->Add({model, 0.25f, opacity, 0.0f, 0.0f}); });
    for (TArray<void*>& models : m_lists)
        models.Clear();
}

void MapZoneModelSingle::TestSegment(const Coord3f& start, const Coord3f& direction, TArray<void*>* hits) {
    if (!MapHooksGet().zoneModelTestSegment)
        return;
    const float s[3] = {start.x, start.y, start.z}, d[3] = {direction.x, direction.y, direction.z};
    ForEachModel([&](void* model) {
        float distance = 0;
        // The distance is only an output the hook needs; hits are appended in visiting order and
        // not sorted by it.
        if (MapHooksGet().zoneModelTestSegment(model, s, d, &distance))
            hits->Add(model);
    });
}

void MapZoneModelSingle::SetDistance(const Coord3f& camera, float d, float delta, bool lod) {
    MapZoneModel::SetDistance(camera, d, delta, lod);
    // The base call has already updated the fade; only the level-of-detail work waits until delta
    // reaches 250000.
    if (delta < 250000.0f)
        return;
    // Each model instance chooses its own level of detail from the camera.
    const float position[3] = {camera.x, camera.y, camera.z};
    ForEachModel([&](void* model) {
        // The control value is the address of a local array, so it is valid only during the call.
        Control(model, MAP_ZONE_CONTROL_LOD_CAMERA, lod ? reinterpret_cast<uintptr_t>(position) : 0);
    });
    if (m_state & HIDDEN)
        Apply();
}

void MapZoneModelSingle::RefreshGraphics(unsigned detail) { Pass(MAP_ZONE_CONTROL_REFRESH, detail); }

void MapZoneModelSingle::OnInstanceReady(MapZoneModelLoad* request, void* model) {
    ASSERTMSG(TakeRequest(request), "found");
    const unsigned slot = request->instanceId;
    ASSERTMSG(slot < MAP_ZONE_MAX_MODELS && !m_lists[slot].Count(),
              "instData.instanceId < arrsize(m_models) && m_models[instData.instanceId] == NULL");
    const MapHooks& hooks = MapHooksGet();
    const float* transforms = request->transforms.Data();
    const uint32_t* colours = request->colours.Data();
    // Without the hook a model is assumed to draw every instance itself.
    const bool many = !hooks.zoneModelDrawsMany || hooks.zoneModelDrawsMany(model);
    auto place = [&](void* instance, unsigned first, unsigned count) {
        // The transform and colour pointers refer to the request's arrays, which FinishRequest
        // deletes soon after this method returns.
        if (hooks.zoneModelSetInstances)
            hooks.zoneModelSetInstances(instance, count, transforms + first * MAP_ZONE_TRANSFORM_FLOATS,
                                        colours + first, m_material);
        m_lists[slot].Add(instance);
    };
    // A model that draws many takes the whole group at once; otherwise it takes placement 0, and
    // the loop below covers placements 1 and up.
    place(model, 0, many ? request->count : 1);
    // A model that draws one instance: every further placement of the group
    // gets a model instance of the same file.
    for (unsigned i = 1; !many && i < request->count; ++i)
        if (void* instance = m_manager->CreateZoneModel(*request))
            place(instance, i, 1);
    m_counts[slot] = request->count;
    if (m_state & KEEP_INSTANCES) {
        // Copied because the request is deleted after this call.
        m_kept[slot].transforms = request->transforms;
        m_kept[slot].colours = request->colours;
    }
    // New models start at opacity 0, so this is what brings them to the batch's current opacity.
    Apply();
}

void MapZoneModelSingle::Apply() {
    const float opacity = EffectiveOpacity();
    ForEachModel([opacity](void* model) { SetOpacity(model, opacity); });
}

MapZoneModelTiled::~MapZoneModelTiled() {
    for (unsigned i = 0; i < MAP_ZONE_MAX_MODELS; ++i) {
        // Each geometry was created from its source model, so it is released first.
        Release(m_geometries[i]);
        Release(m_sources[i]);
    }
}

unsigned MapZoneModelTiled::InstanceCount() const {
    unsigned sum = 0;
    for (unsigned i = 0; i < MAP_ZONE_MAX_MODELS; ++i)
        sum += m_geometries[i] ? m_counts[i] : 0;
    return sum;
}

unsigned MapZoneModelTiled::DrawnCount() const {
    unsigned n = 0;
    for (void* geometry : m_geometries)
        n += geometry != nullptr;
    return n;
}

void MapZoneModelTiled::ReleaseInstances(TArray<MapZoneFreeing>* list) {
    CCriticalSectionScope scope(m_lock);
    for (unsigned i = 0; i < MAP_ZONE_MAX_MODELS; ++i) {
        // Only the geometry moves to the caller's list, to be released there; the source model is
        // released here at once. Both slots are nulled so the destructor does not release them
        // again.
        if (m_geometries[i])
            list->Add({m_geometries[i], 0.25f, EffectiveOpacity(), 0.0f, 0.0f});
        m_geometries[i] = nullptr;
        Release(m_sources[i]);
        m_sources[i] = nullptr;
    }
}

unsigned MapZoneModelTiled::VariantFor(const MapZoneModelInfo& info) const {
    // Only animated models bend: the interaction material has no still variant.
    return MapZoneGroundCoverVariantIndex(info.hasNormalTexture && (m_setupFlags & MAP_ZONE_SETUP_NORMAL_MAP),
                                          info.animated, info.animated && InteractionActive(),
                                          (m_setupFlags & MAP_ZONE_SETUP_NO_ALPHA) != 0);
}

void MapZoneModelTiled::UpdateMask(unsigned slot) {
    const uint8_t bit = static_cast<uint8_t>(1u << slot);
    // Reads the model info and the interaction flag, so both must be current before the call;
    // MaterialFlags then relies on the resulting bit.
    if (m_infos[slot].animated && InteractionActive())
        m_interactionMask = static_cast<uint8_t>(m_interactionMask | bit);
    else
        m_interactionMask = static_cast<uint8_t>(m_interactionMask & ~bit);
}

uint32_t MapZoneModelTiled::MaterialFlags(unsigned slot) const {
    const uint32_t interaction = (m_interactionMask & (1u << slot)) ? 0x80000u : 0u;
    return interaction | 0x4000u | ((m_setupFlags & MAP_ZONE_SETUP_RANDOM_ALPHA) ? 0x20000000u : 0u);
}

void MapZoneModelTiled::SetDistance(const Coord3f& camera, float d, float delta, bool lod) {
    // Runs before the base call and regardless of the fade state, so the material follows the
    // distance even while the batch is hidden.
    UpdateInteraction(d);
    MapZoneModel::SetDistance(camera, d, delta, lod);
}

void MapZoneModelTiled::UpdateInteraction(float d) {
    if (!(m_tiledFlags & TILED_ANIMATED))
        return;
    // The region answers a radius of 0 while it has no resources: nothing bends then.
    const float r = 1.4f * MorphRegionGet().GetRadius();
    const bool was = InteractionActive();
    bool active = was;
    if (d < r * r)
        active = true;
    else if (d > r * r)
        active = false;
    // Materials are changed only when the limit is crossed, not on every distance update.
    if (active == was)
        return;
    // Must be set before the loop, because UpdateMask and VariantFor both read it through
    // InteractionActive.
    m_tiledFlags = static_cast<uint8_t>(active ? (m_tiledFlags | TILED_INTERACTION) : (m_tiledFlags & ~TILED_INTERACTION));
    const MapHooks& hooks = MapHooksGet();
    for (unsigned slot = 0; slot < MAP_ZONE_MAX_MODELS; ++slot) {
        UpdateMask(slot);
        if (!m_geometries[slot] || !hooks.zoneGeometrySetMaterial)
            continue;
        const MapZoneMaterialVariant& variant = MapZoneGroundCoverVariant(VariantFor(m_infos[slot]), m_project);
        // A material set on the layer replaces the built-in variant, which is then passed as null;
        // the flags still reflect the interaction state.
        hooks.zoneGeometrySetMaterial(m_geometries[slot], m_material ? nullptr : &variant, m_material,
                                      MaterialFlags(slot));
    }
}

void MapZoneModelTiled::OnInstanceReady(MapZoneModelLoad* request, void* model) {
    ASSERTMSG(TakeRequest(request), "found");
    ASSERTMSG(request->instanceId < MAP_ZONE_MAX_MODELS && !m_geometries[request->instanceId],
              "instData.instanceId < arrsize(m_models) && m_models[instData.instanceId] == NULL");
    const unsigned slot = request->instanceId;
    MapZoneModelInfo& info = m_infos[slot];
    // These defaults stand when there is no info hook: a still model without a normal texture.
    info = {0, false, false};
    if (MapHooksGet().zoneModelGetInfo)
        MapHooksGet().zoneModelGetInfo(model, &info);
    // One animated model is enough to make UpdateInteraction work for the whole batch; the flag is
    // never cleared here.
    if (info.animated)
        m_tiledFlags |= TILED_ANIMATED;
    // Has to come before MaterialFlags, which reads the mask bit of this slot.
    UpdateMask(slot);
    const MapZoneMaterialVariant& variant = MapZoneGroundCoverVariant(VariantFor(info), m_project);
    void* geometry = nullptr;
    if (MapHooksGet().zoneGeometryCreate)
        geometry = MapHooksGet().zoneGeometryCreate(model, m_material ? nullptr : &variant, m_material,
                                                    MaterialFlags(slot), request->count, request->transforms.Data(),
                                                    request->colours.Data());
    // The source model is kept next to the geometry built from it, so both can be released later.
    // If no geometry was made, the slot is left out of InstanceCount and DrawnCount.
    m_sources[request->instanceId] = model;
    m_geometries[request->instanceId] = geometry;
    m_counts[request->instanceId] = request->count;
    Apply();
}

void MapZoneModelTiled::Apply() {
    const float opacity = EffectiveOpacity();
    for (void* geometry : m_geometries)
        SetOpacity(geometry, opacity);
}

void MapZoneModelTiled::RefreshGraphics(unsigned detail) { Pass(MAP_ZONE_CONTROL_REFRESH, detail); }

void MapZoneModelTiled::Pass(uint32_t control, uintptr_t value) {
    for (void* geometry : m_geometries)
        Control(geometry, control, value);
}

void MapZoneModelEmpty::OnInstanceReady(MapZoneModelLoad* request, void* model) {
    (void)request, (void)model;
    // Empty batches are built without placements and so never file a request that could arrive
    // here.
    ASSERTMSG(false, "false");
}

// --- The manager ---------------------------------------------------------------

MapZoneModelMgr::~MapZoneModelMgr() {
    ReleasePreloads();
    CCriticalSectionScope scope(m_lock);
    // Frees requests that no batch has cancelled, along with any model already created for them.
    for (MapZoneModelLoad* request : m_pending) {
        Release(request->model);
        MemDelete(request);
    }
    m_pending.Clear();
}

void MapZoneModelMgr::Init(CMap* map) {
    m_map = map;
    // Selects the project's own set of normal-mapped materials for tiled batches created from now
    // on.
    if (map && map->GetProject() == 1)
        m_flags |= FLAG_PROJECT_1;
}

void MapZoneModelMgr::SetTiledDisabled(bool on) {
    // Affects only later CreateBatch calls; existing batches keep their class.
    m_flags = on ? (m_flags | FLAG_TILED_DISABLED) : (m_flags & ~FLAG_TILED_DISABLED);
}

MapZoneModel* MapZoneModelMgr::CreateBatch(const MapZoneData& data, const MapZoneLayerSetup& setup,
                                           const TArray<MapZonePlacement>& placements, CRandom& rng,
                                           const MapZoneBuildArgs& args) {
    MapZoneModel* batch;
    if (!(setup.flags & MAP_ZONE_SETUP_TILED)) {
        batch = MemNew<MapZoneModelSingle>(MemCategoryGetZoneModels(), this);
    } else if (!(m_flags & FLAG_TILED_DISABLED)) {
        batch = MemNew<MapZoneModelTiled>(MemCategoryGetZoneModels(), this, (m_flags & FLAG_PROJECT_1) ? 1u : 0u);
    } else {
        // Nothing to load: the batch only keeps the layer's place.
        batch = MemNew<MapZoneModelEmpty>(MemCategoryGetZoneModels(), this);
        const TArray<MapZonePlacement> none;
        // Build still records the token, layer and fade distances, but without placements it adds
        // no requests and draws no random numbers.
        batch->Build(data, setup, none, rng, args);
        return batch;
    }
    batch->Build(data, setup, placements, rng, args);
    return batch;
}

MapZoneModelLoad* MapZoneModelMgr::AddRequest(MapZoneModel* batch) {
    auto* request = MemNew<MapZoneModelLoad>(MemCategoryGetZoneModels());
    // The request belongs to the manager until FinishRequest, CancelRequests or the destructor
    // deletes it. State 0 means that creation has not been tried.
    request->batch = batch;
    request->count = 0;
    request->state = 0;
    request->model = nullptr;
    CCriticalSectionScope scope(m_lock);
    m_pending.Add(request);
    return request;
}

unsigned MapZoneModelMgr::ModelLod() const { return MapPrefGet(MAP_PREF_REFLECTION) > 1 ? 3 : 2; }

void* MapZoneModelMgr::CreateZoneModel(const MapZoneModelLoad& request) {
    ASSERTMSG((request.loadFlags & MAP_ZONE_LOAD_SYNCHRONOUS) == 0,
              "(modelData.loadFlags & MODEL_LOAD_SYNCHRONOUS) == 0");
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.zoneModelCreate)
        return nullptr;
    void* model;
    {
        // The inner block ends the trace as soon as the create call returns.
        const MapZoneLoadTrace trace(__FILE__, __LINE__);
        model = hooks.zoneModelCreate(request.name, request.kind, request.loadFlags, request.createFlags1,
                                      request.createFlags2, ModelLod());
    }
    // Keeps the model invisible until its batch has placed it and calls Apply.
    SetOpacity(model, 0.0f);
    return model;
}

void MapZoneModelMgr::StartLoads() {
    CCriticalSectionScope scope(m_lock);
    for (MapZoneModelLoad* request : m_pending)
        if (!request->model && request->state == 0) {
            request->model = CreateZoneModel(*request);
            // Set even when no model came back, so creation is tried only once per request.
            request->state = 1;
        }
}

void MapZoneModelMgr::FinishRequest(MapZoneModelLoad* request) {
    // The batch must be done with the request's arrays when this returns, because the request is
    // deleted next.
    request->batch->OnInstanceReady(request, request->model);
    MemDelete(request);
}

void MapZoneModelMgr::PollLoads() {
    const MapHooks& hooks = MapHooksGet();
    TArray<MapZoneModelLoad*> loaded;
    {
        // Finished requests are only collected under the lock and handed over after it is
        // released, so the batches' own locks and the placement hooks never run inside it.
        CCriticalSectionScope scope(m_lock);
        for (unsigned i = 0; i < m_pending.Count();) {
            MapZoneModelLoad* request = m_pending[i];
            if (request->state == 1 && request->model &&
                (!hooks.zoneModelIsLoaded || hooks.zoneModelIsLoaded(request->model))) {
                loaded.Add(request);
                // The last request fills the gap, so i must not advance: the moved one still needs
                // its test. Completion order therefore need not match request order.
                m_pending[i] = m_pending.Top();
                m_pending.Pop();
            } else {
                ++i;
            }
        }
    }
    for (MapZoneModelLoad* request : loaded)
        FinishRequest(request);
}

void MapZoneModelMgr::CancelRequests(MapZoneModel* batch) {
    CCriticalSectionScope scope(m_lock);
    for (unsigned i = 0; i < m_pending.Count();) {
        MapZoneModelLoad* request = m_pending[i];
        if (request->batch == batch) {
            // Releases a model that may still be loading; a request that was never started has
            // none, and Release ignores the null.
            Release(request->model);
            MemDelete(request);
            m_pending[i] = m_pending.Top();
            m_pending.Pop();
        } else {
            ++i;
        }
    }
}

unsigned MapZoneModelMgr::PendingCount() {
    CCriticalSectionScope scope(m_lock);
    return m_pending.Count();
}

void MapZoneModelMgr::StartPreloads() {
    if (!MapHooksGet().modelPreloadAdd)
        return;
    // Adds one preload per entry with flags 0; ReleasePreloads makes one matching release per
    // entry, so the list must not change in between.
    for (const MapZonePlacement& p : m_preloads)
        MapHooksGet().modelPreloadAdd(p.model, 0);
}

float MapZoneModelMgr::GetPreloadProgress() const {
    // An empty list counts as complete, which also avoids dividing by zero. Three loaded entries
    // out of four give 0.75.
    if (!m_preloads.Count())
        return 1.0f;
    unsigned ready = 0;
    for (const MapZonePlacement& p : m_preloads)
        ready += !MapHooksGet().modelPreloadIsLoaded || MapHooksGet().modelPreloadIsLoaded(p.model, 0);
    return static_cast<float>(ready) / static_cast<float>(m_preloads.Count());
}

void MapZoneModelMgr::ReleasePreloads() {
    if (MapHooksGet().modelPreloadRelease)
        for (const MapZonePlacement& p : m_preloads)
            MapHooksGet().modelPreloadRelease(p.model, 0);
    // Emptying the list makes a second call, such as the one from the destructor, release nothing
    // twice.
    m_preloads.Clear();
}
