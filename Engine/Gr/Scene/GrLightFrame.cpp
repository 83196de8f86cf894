// The frame's choice of lights and winds: candidates from the camera's
// scene, priorities by distance relative to reach, the camera's fade sets,
// the order by kind and along the camera's main axis, and the tables that
// the draw code reads.

#include <cfloat>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrLightMath.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

// Chooses the lights and winds that one camera draws with and hands them to a sink, normally the
// driver. A set-up call collects candidates from the camera's scene, gives them priorities by
// distance over reach, lets the camera's fading sets decide which are held and at what weight,
// sorts those and sends each to the sink under its table index. The tables are file-wide state, so
// they describe the camera set up last, and getters and masks mean something only after that
// set-up and before the clearing. GrLightStartup installs the hooks through which the device runs
// this.
constexpr float FADE_STEP = 1.0f / 30.0f;
// The cap follows collection order, not priority: from the 33rd on, a shadowing spot is not
// offered to the shadow fade set.
constexpr uint32_t MAX_SHADOW_CANDIDATES = 32;
// Indexed by light type, smaller rank first. Types that share a rank, such as 0 and 3, are ordered
// together along the axis, so the lights of one type need not be neighbours in the table.
constexpr uint32_t SORT_RANK[DDI_LIGHTS] = {2, 3, 0, 2, 1, 0};

struct LightFrame {
    GrLight* table[DDI_LIGHT_MAX_COUNT];
    float weights[DDI_LIGHT_MAX_COUNT];
    // One count per type, and the total of the table in the extra last element.
    uint32_t counts[DDI_LIGHTS + 1];
    // The table index of the first light of each type. It is also 0 for a type without lights, so
    // read the count first.
    uint32_t first[DDI_LIGHTS];
    uint32_t axis;
    bool ascending;
    TArray<GrLight*> candidates;
    TArray<GrLight*> offline;
    TArray<float> priorities;
    // Spots with a shadow flag, which stay in candidates as well. Entry i belongs to entry i of
    // shadowPriorities.
    TArray<GrLight*> shadowCandidates;
    TArray<float> shadowPriorities;
};
struct WindFrame {
    GrWind* table[DDI_WIND_MAX_COUNT];
    float weights[DDI_WIND_MAX_COUNT];
    // Winds are counted as a single kind: element 0 and the total at DDI_WIND rise together.
    uint32_t counts[DDI_WIND + 1];
    uint32_t first;
    TArray<GrWind*> candidates;
    TArray<float> priorities;
};

// Main-thread state, valid between a frame's set-up and its clearing.
LightFrame s_lights;
WindFrame s_winds;

// The component of the far plane's normal with the largest magnitude, and
// whether it points the positive way.
void SortAxis(const GrFrustum* frustum, uint32_t* axis, bool* ascending) {
    uint32_t id;
    const float(*planes)[4];
    float depth;
    GrFrustumGetPlanes(frustum, &id, &planes, &depth);
    const float* n = planes[4];
    // The comparisons are strict, so ties fall to the later axis. A normal of (0.6, 0, -0.8) gives
    // axis 2, descending.
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    *axis = ax > ay && ax > az ? 0 : ay > az ? 1 : 2;
    *ascending = n[*axis] >= 0;
}

// Squared distance over squared reach; lights nothing can rank stay last.
float Priority(const Coord3f& eye, const Coord3f& point, float reach) {
    const Coord3f d = {point.x - eye.x, point.y - eye.y, point.z - eye.z};
    // Below 1 the eye is within reach. A distance of 10 with a reach of 5 gives 100 / 25 = 4. A
    // zero reach gives infinity or NaN, which the next line turns into FLT_MAX.
    const float value = GrLightDot(d, d) / (reach * reach);
    return std::isfinite(value) ? value : FLT_MAX;
}

// What the table order reads of one source, gathered once: its kind rank,
// whether it has a bounding radius, and its centre on the sort axis.
struct SortEntry {
    uint32_t rank;
    bool bounded;
    float along;
};

SortEntry SortEntryOf(const GrLightSource* source, uint32_t axis) {
    // A type outside the rank table gets rank 0 instead of reading past it. The axis indexes from
    // x, so the centre's x, y and z must lie next to each other.
    return {source->m_type < DDI_LIGHTS ? SORT_RANK[source->m_type] : 0, source->m_bound.m_sphereRadius != 0,
            (&source->m_bound.m_center.x)[axis]};
}

// Whether a must come before b: kind rank first, then along the axis. A
// first source without a bounding radius ties with everything.
bool Before(const SortEntry& a, const SortEntry& b, bool ascending) {
    if (a.rank != b.rank)
        return a.rank < b.rank;
    // Only a's radius is looked at: an unbounded entry never moves ahead within its rank, yet a
    // bounded one can still pass an unbounded one by its centre.
    if (!a.bounded)
        return false;
    return ascending ? a.along < b.along : a.along > b.along;
}

// An insertion sort: at most 63 entries, and it stays in bounds whatever
// the order answers (a zero radius makes the order one-sided).
template <class T>
void SortTable(T** items, float* weights, uint32_t count, uint32_t axis, bool ascending) {
    // Sized for the larger of the two tables, since lights and winds share this template.
    SortEntry entries[DDI_LIGHT_MAX_COUNT > DDI_WIND_MAX_COUNT ? DDI_LIGHT_MAX_COUNT : DDI_WIND_MAX_COUNT];
    ASSERT(count <= sizeof entries / sizeof entries[0]);
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = SortEntryOf(items[i], axis);
    for (uint32_t i = 1; i < count; ++i) {
        T* item = items[i];
        const float weight = weights[i];
        const SortEntry entry = entries[i];
        uint32_t j = i;
        // Before is strict, so entries that tie keep the order they came in. Item, weight and
        // entry shift together, which keeps each weight with its light. Ascending centres 5, 2, 9:
        // 5 shifts up, 2 takes its place, 9 stays.
        for (; j > 0 && Before(entry, entries[j - 1], ascending); --j) {
            items[j] = items[j - 1];
            weights[j] = weights[j - 1];
            entries[j] = entries[j - 1];
        }
        items[j] = item;
        weights[j] = weight;
        entries[j] = entry;
    }
}

// Advances the set, offers the candidates and reads back what it holds.
template <class T>
uint32_t ReadFadeSet(CFadingKeySet* set, const TArray<T*>& keys, const TArray<float>& values, T** outItems,
                     float* outWeights, uint32_t capacity) {
    // A fixed step per call, not measured time: setting up the same camera twice in a frame
    // advances its fades twice.
    set->Advance(FADE_STEP);
    set->Update(keys.Count(), reinterpret_cast<const void* const*>(keys.Data()), values.Data(), nullptr, nullptr);
    uint32_t count = 0;
    const void* key;
    float weight;
    // Items arrive in the order of the set's slots, not by priority, which is why callers sort the
    // table afterwards. Whatever the set holds beyond capacity is left out.
    for (int slot = set->Next(-1, &key, &weight); slot >= 0 && count < capacity;
         slot = set->Next(slot, &key, &weight)) {
        // The keys went in as T pointers viewed as void pointers, so this cast is right only while
        // a set is fed with one and the same T.
        outItems[count] = static_cast<T*>(const_cast<void*>(key));
        outWeights[count++] = weight;
    }
    return count;
}

bool SphereTouches(const GrBound* object, const Coord3f& centre, float radius) {
    const float sphere[4] = {centre.x, centre.y, centre.z, radius};
    return GrBoundIntersectsSphere(object, sphere);
}

bool BoxTouches(const GrBound* object, const GrBound& light) {
    Coord3f min, max;
    // The extent is half the box's size: centre 10 and extent 2 span 8 to 12.
    for (int a = 0; a < 3; ++a) {
        (&min.x)[a] = (&light.m_center.x)[a] - (&light.m_boxExtent.x)[a];
        (&max.x)[a] = (&light.m_center.x)[a] + (&light.m_boxExtent.x)[a];
    }
    return GrBoundIntersectsBox(object, &min, &max);
}

// Passes each record on to the driver slot with the same number as the table index. The interface
// pointer must be set first, which GrLightGetDdiSink does.
class CDdiSink final : public IGrLightSink {
public:
    IDx9* m_ddi = nullptr;
    void BeginLights() override { m_ddi->LightsReset(); }
    void PointLight(uint32_t index, const GrPointLightRecord& record) override { m_ddi->LightSetKind0(index, &record); }
    void ShLight(uint32_t index, const GrShLightRecord& record) override { m_ddi->LightSetKind2(index, &record); }
    void SpotLight(uint32_t index, const GrSpotLightRecord& record) override { m_ddi->LightSetKind3(index, &record); }
    void Wind(uint32_t index, const GrWindRecord& record) override {
        // The near distance travels as the fourth component of the position, the far distance and
        // strength as separate arguments.
        const float vector[4] = {record.position.x, record.position.y, record.position.z, record.nearDist};
        m_ddi->EffectWindSet(index, vector, record.farDist, record.strength);
    }
};
CDdiSink s_ddiSink;

// The frame's lights are the batches' light data while the camera draws:
// every point, SH and spot light of the table (volumes have no forward
// shading); each draw takes what its shader has room for.
uint32_t HookLightSetup(IDx9* ddi, GrCamera* camera, uint32_t flags) {
    const uint32_t candidates = GrLightSetupFrame(GrLightGetDdiSink(ddi), camera, flags);
    // Must follow the set-up, because the mask is read from the table it has just filled.
    IGrDeviceSetBatchLights(GrLightGetForwardMask());
    return candidates;
}
void HookLightEnd() {
    // Emptying the table and zeroing the batch mask belong together: a mask left behind would name
    // table entries that are now null.
    GrLightClearFrame();
    IGrDeviceSetBatchLights(0);
}
void HookWindSetup(GrCamera* camera, uint32_t) { GrWindSetupFrame(GrLightGetDdiSink(DdiGetInterface()), camera); }

}  // namespace

IGrLightSink* GrLightGetDdiSink(IDx9* ddi) {
    // There is one shared sink, so a call with another interface also redirects every pointer
    // handed out before.
    s_ddiSink.m_ddi = ddi;
    return &s_ddiSink;
}

void GrLightClearFrame() {
    // The table only borrows its lights, so entries are nulled without a release. The candidate
    // and priority arrays are left alone; the next set-up resets them.
    for (uint32_t i = 0; i < DDI_LIGHT_MAX_COUNT; ++i) {
        s_lights.table[i] = nullptr;
        s_lights.weights[i] = 0;
    }
    for (uint32_t& count : s_lights.counts)
        count = 0;
    for (uint32_t& first : s_lights.first)
        first = 0;
}

// The answer is the number of candidates found, which can exceed the number of lights in the
// table; GrLightGetCount(DDI_LIGHTS) gives the latter.
uint32_t GrLightSetupFrame(IGrLightSink* sink, GrCamera* camera, uint32_t flags) {
    ASSERTMSG(camera && camera->m_frustum, "camera");
    LightFrame& f = s_lights;
    GrLightClearFrame();
    f.candidates.SetCount(0);
    f.offline.SetCount(0);
    f.shadowCandidates.SetCount(0);
    f.shadowPriorities.SetCount(0);
    // Without a scene there are no candidates, but the sink is still reset and both fade sets
    // still advance.
    if (camera->m_scene) {
        if (flags & GR_LIGHT_FRAME_ALL)
            GrSceneCollectLights(camera->m_scene, &f.candidates);
        else {
            // The lights the view holds are stamped visible first (once a
            // compute frame): without the occlusion kit no pass runs them.
            GrSceneTriggerLightComputes(camera->m_scene, flags, camera->m_frustum);
            GrSceneCollectLightsSplit(camera->m_scene, GrComputeGetFrame(), &f.candidates, &f.offline);
        }
    }
    // Comes before any light is accepted and runs even when none will be, so the driver does not
    // keep the previous set-up's lights.
    sink->BeginLights();
    SortAxis(camera->m_frustum, &f.axis, &f.ascending);

    const Coord3f eye = GrFrustumGetCorners(camera->m_frustum)[0];
    const uint32_t candidates = f.candidates.Count();
    f.priorities.SetCount(candidates);
    // Taken after SetCount, which may move the storage. Neither array may change size while the
    // loop uses these pointers.
    GrLight* const* candidate = f.candidates.Data();
    float* priorities = f.priorities.Data();
    for (uint32_t i = 0; i < candidates; ++i) {
        GrLight* light = candidate[i];
        // Types other than point and spot have no distance test and keep 0, the smallest value
        // Priority can give.
        float priority = 0;
        if (light->m_type == DDI_LIGHT_POINT) {
            const GrPointLightRecord& r = static_cast<GrPointLight*>(light)->Record();
            priority = Priority(eye, r.position, r.farDist);
        } else if (light->m_type == DDI_LIGHT_SPOT) {
            const GrSpotLightRecord& r = static_cast<GrSpotLight*>(light)->Record();
            const Coord3f tip = {r.position.x + r.direction.x * r.farDist, r.position.y + r.direction.y * r.farDist,
                                 r.position.z + r.direction.z * r.farDist};
            // A spot is measured from the far end of its axis. With the spot at the origin
            // pointing along z, reach 20 and the eye at z = 40, the tip is 20 away and the result
            // 400 / 400 = 1; from the position it would be 4.
            priority = Priority(eye, tip, r.farDist);
            if (light->GetFlags() & GR_LIGHT_FLAG_SHADOW_MASK) {
                // Zeroed for every shadowing spot, because the loop after the shadow set's read
                // raises only those the set holds. Without this, a spot that dropped out would
                // keep its old weight.
                light->m_fadeWeight = 0;
                if (f.shadowCandidates.Count() < MAX_SHADOW_CANDIDATES) {
                    f.shadowCandidates.Add(light);
                    f.shadowPriorities.Add(priority);
                }
            }
        }
        priorities[i] = priority;
    }

    // Both reads share these arrays, so the shadow weights must be copied into the lights before
    // the second read overwrites them.
    GrLight* held[DDI_LIGHT_MAX_COUNT];
    float weights[DDI_LIGHT_MAX_COUNT];
    const uint32_t shadowed = ReadFadeSet(GrCameraGetLightFadeSet(camera), f.shadowCandidates, f.shadowPriorities,
                                          held, weights, DDI_LIGHT_MAX_COUNT);
    // Clamped to 0 to 1, and fmax turns a NaN into 0. This shadow weight lives in the light
    // itself, apart from the table weight.
    for (uint32_t i = 0; i < shadowed; ++i)
        held[i]->m_fadeWeight = std::fmin(std::fmax(weights[i], 0.0f), 1.0f);

    const uint32_t count =
        ReadFadeSet(&camera->m_lightFade, f.candidates, f.priorities, held, weights, DDI_LIGHT_MAX_COUNT);
    // Has to come before the indices are given out, since an index is the position in this order.
    SortTable(held, weights, count, f.axis, f.ascending);
    for (uint32_t i = 0; i < count; ++i) {
        GrLight* light = held[i];
        const uint32_t index = f.counts[DDI_LIGHTS];
        ASSERTMSG(index < DDI_LIGHT_MAX_COUNT, "s_lightCount[DDI_LIGHTS] < DDI_LIGHT_MAX_COUNT");
        // Marks a start, not a range: for point, spot, point the first point is 0 and the count 2,
        // yet the points sit at 0 and 2.
        if (f.counts[light->m_type] == 0)
            f.first[light->m_type] = index;
        light->Accept(sink, index);
        f.table[index] = light;
        f.weights[index] = weights[i];
        ++f.counts[light->m_type];
        ++f.counts[DDI_LIGHTS];
    }
    return f.candidates.Count();
}

uint32_t GrLightGetCount(uint32_t kind) {
    // DDI_LIGHTS itself is allowed and asks for the total.
    ASSERT(kind <= DDI_LIGHTS);
    return s_lights.counts[kind];
}

uint32_t GrLightGetFirstIndex(uint32_t kind) {
    ASSERT(kind < DDI_LIGHTS);
    return s_lights.first[kind];
}

// Past the table (a failed assertion goes on): no light, no weight.
GrLight* GrLightGetTableLight(uint32_t index) {
    ASSERT(index < DDI_LIGHT_MAX_COUNT);
    return index < DDI_LIGHT_MAX_COUNT ? s_lights.table[index] : nullptr;
}

float GrLightGetTableWeight(uint32_t index) {
    ASSERT(index < DDI_LIGHT_MAX_COUNT);
    return index < DDI_LIGHT_MAX_COUNT ? s_lights.weights[index] : 0.0f;
}

uint64_t GrLightGetShMask() {
    const uint32_t sh = s_lights.counts[DDI_LIGHT_SH];
    // Sets as many low bits as there are SH lights: 3 give (1 << 3) - 1 = 7. Shifting a 64-bit
    // value by 64 is undefined, hence the separate case.
    return sh >= 64 ? ~uint64_t{0} : (uint64_t{1} << sh) - 1;
}

uint64_t GrLightGetForwardMask() {
    uint64_t mask = 0;
    // Bit i stands for table index i, not for the i-th light of a type.
    for (uint32_t i = 0; i < s_lights.counts[DDI_LIGHTS]; ++i) {
        const uint32_t type = s_lights.table[i]->m_type;
        if (type == DDI_LIGHT_POINT || type == DDI_LIGHT_SH || type == DDI_LIGHT_SPOT)
            mask |= uint64_t{1} << i;
    }
    return mask;
}

// Each entry is tested by its own kind: the table orders points and spots
// along the camera axis, so their indices interleave.
uint64_t GrLightGetAffectMask(const GrBound* object) {
    uint64_t mask = 0;
    for (uint32_t i = 0; i < s_lights.counts[DDI_LIGHTS]; ++i) {
        GrLight* light = s_lights.table[i];
        bool touches = false;
        switch (light->m_type) {
        // SH lights have no reach to test, so their bits are set for every object.
        case DDI_LIGHT_SH: touches = true; break;
        case DDI_LIGHT_POINT: {
            const GrPointLightRecord& r = static_cast<GrPointLight*>(light)->Record();
            // A point light flagged offline gets no bit, however close the object is.
            touches = !(light->GetFlags() & GR_LIGHT_FLAG_OFFLINE) && SphereTouches(object, r.position, r.farDist);
            break;
        }
        // Tests the box of the spot's bound, not the cone, so an object beside the cone but inside
        // the box still counts.
        case DDI_LIGHT_SPOT: touches = BoxTouches(object, light->m_bound); break;
        default: break;
        }
        if (touches)
            mask |= uint64_t{1} << i;
    }
    return mask;
}

// ---- Winds ----

uint32_t GrWindSetupFrame(IGrLightSink* sink, GrCamera* camera) {
    // Mirrors the light set-up with a fade set of its own, but never calls BeginLights: on the
    // driver's sink that would wipe the lights already set.
    ASSERTMSG(camera && camera->m_frustum, "camera");
    WindFrame& f = s_winds;
    for (uint32_t i = 0; i < DDI_WIND_MAX_COUNT; ++i) {
        f.table[i] = nullptr;
        f.weights[i] = 0;
    }
    f.counts[0] = f.counts[DDI_WIND] = 0;
    f.first = 0;
    f.candidates.SetCount(0);
    if (camera->m_scene)
        GrSceneCollectWinds(camera->m_scene, &f.candidates);
    uint32_t axis;
    bool ascending;
    SortAxis(camera->m_frustum, &axis, &ascending);
    const Coord3f eye = GrFrustumGetCorners(camera->m_frustum)[0];
    f.priorities.SetCount(f.candidates.Count());
    for (uint32_t i = 0; i < f.candidates.Count(); ++i)
        f.priorities[i] = Priority(eye, f.candidates[i]->Record().position, f.candidates[i]->Record().farDist);

    GrWind* held[DDI_WIND_MAX_COUNT];
    float weights[DDI_WIND_MAX_COUNT];
    const uint32_t count =
        ReadFadeSet(GrCameraGetWindFadeSet(camera), f.candidates, f.priorities, held, weights, DDI_WIND_MAX_COUNT);
    SortTable(held, weights, count, axis, ascending);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = f.counts[DDI_WIND];
        ASSERTMSG(index < DDI_WIND_MAX_COUNT, "s_windCount[DDI_WIND] < DDI_WIND_MAX_COUNT");
        held[i]->Accept(sink, index);
        f.table[index] = held[i];
        f.weights[index] = weights[i];
        ++f.counts[0];
        ++f.counts[DDI_WIND];
    }
    return f.candidates.Count();
}

uint32_t GrWindGetCount() { return s_winds.counts[DDI_WIND]; }

GrWind* GrWindGetTableWind(uint32_t index) {
    ASSERT(index < DDI_WIND_MAX_COUNT);
    // Entries from GrWindGetCount up to the table's size are null.
    return s_winds.table[index];
}

float GrWindGetTableWeight(uint32_t index) {
    ASSERT(index < DDI_WIND_MAX_COUNT);
    return s_winds.weights[index];
}

uint64_t GrWindGetAffectMask(const GrBound* object) {
    uint64_t mask = 0;
    for (uint32_t i = 0; i < s_winds.counts[DDI_WIND]; ++i) {
        const GrWindRecord& r = s_winds.table[i]->Record();
        // A wind reaches as a sphere of its far distance around its position; the near distance
        // plays no part here.
        if (SphereTouches(object, r.position, r.farDist))
            mask |= uint64_t{1} << i;
    }
    return mask;
}

void GrLightStartup() {
    // Starts from the hooks already installed and replaces four of them, so the other hooks in the
    // structure survive the write back.
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    hooks.lightSetup = &HookLightSetup;
    hooks.lightCount = &GrLightGetCount;
    hooks.lightEnd = &HookLightEnd;
    hooks.windSetup = &HookWindSetup;
    GrDeviceSetSceneHooks(hooks);
}
