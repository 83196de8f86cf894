// The Prop map module: the context of all props, its frame step, the model
// pool and the import of the 'prp2' chunk.

#include "Engine/Map/Prop/PropContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/BitArray.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Packfile/Packfile.h"

namespace {

// A step of the update between performance markers.
class CPropMarker {
public:
    // The name is kept as a pointer and handed over again by the destructor, so it must outlive
    // the marker; the markers in Update pass string literals.
    explicit CPropMarker(const char* name) : m_name(name) {
        if (MapHooksGet().perfBegin)
            MapHooksGet().perfBegin(m_name);
    }
    ~CPropMarker() {
        if (MapHooksGet().perfEnd)
            MapHooksGet().perfEnd(m_name);
    }
    // A copy would end the same marker a second time when it is destroyed.
    CPropMarker(const CPropMarker&) = delete;
    CPropMarker& operator=(const CPropMarker&) = delete;

private:
    const char* m_name;
};

// Reads record i of a chunk array (records are packed and need not be
// aligned for the type of their fields).
template <class Record>
const Record& PropRecord(const Record* records, uint32_t i) {
    return records[i];
}

// A null map gives the identity. It is built on the first call and lasts for the life of the
// program, so Import can hold the reference across all its loops.
const Matrix43& PropPlacement(const CMap* map) {
    static const Matrix43 identity = [] {
        Matrix43 m;
        m.SetIdentity();
        return m;
    }();
    return map ? map->GetTransform() : identity;
}

}  // namespace

MapPropContext::MapPropContext(CMap* map)
    : m_map(map), m_animByGuid(8), m_unpackedProps(64), m_freeTable(8), m_visibleProps(64) {}

// The props in range are deactivated first with immediate false, which can still put models into
// the pool. DestroyAll then deletes the props and empties the pool, so it has to come last.
MapPropContext::~MapPropContext() {
    for (PrProp* prop : m_visibleProps)
        prop->Deactivate(false);
    for (PrProp* prop : m_unpackedProps)
        prop->Deactivate(false);
    m_visibleProps.Clear();
    DestroyAll();
}

// m_props owns the props; the dictionaries, m_unpackedProps and m_visibleProps only point at them.
// An unpacked copy is in m_props too (AddToList), so this one loop deletes it exactly once.
void MapPropContext::DestroyAll() {
    m_broadphase.Destroy();
    for (PrProp* prop : m_props) {
        // Props still active here were never in a query result (a map torn
        // down mid-update): their models go straight back.
        prop->Deactivate(true);
        MemDelete(prop);
    }
    m_props.Free();
    m_propsByGuid.Clear();
    m_instanceByOrigGuid.Clear();
    m_animByGuid.Clear();
    m_unpackedProps.Free();
    m_visibleProps.Free();
    // Comes after the loop over the props, so that models they gave to the pool while being
    // deactivated are released as well.
    FreeAllPooled();
    m_propCount = 0;
}

// ---- Frame ---------------------------------------------------------------------------

void MapPropContext::PrepareFrame(const MapViewRecord& view) {
    if (view.flags & 1)
        return;
    // Without a map the rect is a point at the origin, and Update then accepts only a focus within
    // OUTSIDE_MARGIN of it.
    const MapRect rect = m_map ? m_map->GetMapRect() : MapRect{0, 0, 0, 0};
    Update(static_cast<float>(view.reserved), {view.position[0], view.position[1], view.position[2]}, rect,
           0.5f * view.viewDistance, 0);
}

void MapPropContext::PrepareQuery(const MapViewRecord& view, const MapViewRecord&) {
    const MapRect rect = m_map ? m_map->GetMapRect() : MapRect{0, 0, 0, 0};
    const Coord3f at = {view.position[0], view.position[1], view.position[2]};
    // Five growing rings around the camera.
    for (unsigned i = 5; i <= 9; ++i)
        Update(static_cast<float>(view.reserved), at, rect, static_cast<float>(i) * 0.1f * view.viewDistance, 0);
}

// Builds the mode bits that props get on activation and from ApplyMode. Shown with fade mode A and
// FLAG_MODE_200, for example, gives 0x02 | 0x20 = 0x22.
unsigned MapPropContext::ComputePropMode() const {
    unsigned mode = (m_flags & FLAG_SHOWN) ? 0 : 1;
    if (m_flags & FLAG_FADE_MODE_A)
        mode |= 0x02;
    // Fade mode B assigns instead of adding: the result is 0x03, so PROP_MODE_HIDDEN is set even
    // while FLAG_SHOWN is on. The tests below add their bits to either outcome.
    if (m_flags & FLAG_FADE_MODE_B)
        mode = 0x03;
    if (m_flags & FLAG_MODE_200)
        mode |= 0x20;
    if (m_flags & FLAG_MODE_800)
        mode |= 0x40;
    // FLAG_MODE_20 counts only together with FLAG_MODE_80: both give 0x18, FLAG_MODE_80 alone
    // gives 0x10.
    if (m_flags & FLAG_MODE_80)
        mode |= (m_flags & FLAG_MODE_20) ? 0x18 : 0x10;
    if (m_flags & FLAG_DEBUG_COLOURS)
        mode |= 0x80;
    return mode;
}

// Activates the prop under a broadphase id unless it already holds a model. It reads m_lastFocus
// and m_lastValue, so Update has to store both before it runs the query.
void MapPropContext::BpEnter(uint32_t id) {
    if (PrProp* prop = PropAt(id))
        if (!prop->GetModel())
            prop->Activate(m_map ? m_map->GetGraphicsContext() : nullptr, m_lastFocus, ComputePropMode(),
                           (m_lastValue & 1) != 0);
}

// With pooling switched off the prop is told to drop its model immediately.
void MapPropContext::BpLeave(uint32_t id) {
    if (PrProp* prop = PropAt(id))
        prop->Deactivate((m_flags & FLAG_NO_POOLING) != 0);
}

// One step of all props: query the broadphase again if the view has moved far enough, animate what
// is in range, then age the model pool.
void MapPropContext::Update(float timeStep, const Coord3f& focus, const MapRect& mapRect, float radius,
                            uint32_t value) {
    m_lastValue = value;
    radius = std::min(radius, m_maxRadius);
    // The comparisons are negated so that a NaN coordinate fails them and returns here. Stored in
    // m_lastFocus, a NaN would make every later distance test false and stop the queries that
    // camera movement starts. Returning here also skips the animation and the pool step.
    if (!(focus.x >= mapRect.x0 - OUTSIDE_MARGIN) || !(focus.y >= mapRect.y0 - OUTSIDE_MARGIN) ||
        !(focus.x < mapRect.x1 + OUTSIDE_MARGIN) || !(focus.y < mapRect.y1 + OUTSIDE_MARGIN))
        return;
    const Coord3f d = focus - m_lastFocus;
    bool requery = false;
    // Movement is measured from the focus of the last query, not of the last frame, so a slow
    // drift adds up until it passes m_requeryDistance. A change of radius by more than the same
    // distance counts too.
    if (d.x * d.x + d.y * d.y + d.z * d.z > m_requeryDistance * m_requeryDistance ||
        std::fabs(radius - m_lastRadius) > m_requeryDistance) {
        m_lastFocus = focus;
        m_lastRadius = radius;
        m_queryRect = {focus.x - radius, focus.y - radius, focus.x + radius, focus.y + radius};
        requery = true;
    } else if (m_flags & FLAG_REQUERY) {
        // A requested query runs on the old rect, focus and radius; it is for changes in the
        // props, not in the view.
        requery = true;
    }
    if (requery) {
        CPropMarker marker("MapPropBroadphase");
        ++m_queries;
        if (m_broadphase.IsInitialized())
            m_broadphase.Query(m_queryRect);
        // The list is rebuilt from nothing on each query. It holds whatever the broadphase
        // reports, hidden props included, so its users test visibility themselves where it
        // matters.
        m_visibleProps.Clear();
        m_ids.Clear();
        m_broadphase.CopyIds(&m_ids);
        for (const uint32_t id : m_ids)
            if (PrProp* prop = PropAt(id))
                m_visibleProps.Add(prop);
        // The map's order, not the heap's: the fade budget below goes to the
        // first of them, so which props move on a frame depends on the map alone.
        std::sort(m_visibleProps.begin(), m_visibleProps.end(),
                  [](const PrProp* a, const PrProp* b) { return a->m_listIndex < b->m_listIndex; });
        const BpRect& r = m_queryRect;
        // Unpacked copies are never placed in the broadphase, so entering and leaving is worked
        // out here from their position. The rect is half open: around x = 1000 with radius 500, a
        // copy at 500 is inside and one at 1500 is outside.
        for (PrProp* prop : m_unpackedProps) {
            const Coord3f& p = prop->GetPosition();
            const bool inside = p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
            if (inside && !prop->IsActive())
                prop->Activate(m_map ? m_map->GetGraphicsContext() : nullptr, m_lastFocus, ComputePropMode(), false);
            else if (!inside && prop->IsActive())
                prop->Deactivate((m_flags & FLAG_NO_POOLING) != 0);
        }
        // Cleared whichever condition caused the query, since one query also serves a pending
        // request.
        m_flags &= ~FLAG_REQUERY;
    }
    {
        CPropMarker marker("MapPropAnimate");
        // Ten props in range give a budget of 6, none give 1. The unpacked props draw on what is
        // left of it after the first loop, although they are not counted here.
        int budget = static_cast<int>(m_visibleProps.Count() / 2 + 1);
        // Distance checks are asked for only on frames that queried, as the focus has hardly moved
        // on the others.
        const bool check = requery && !(m_flags & FLAG_NO_DISTANCE_CHECKS);
        for (PrProp* prop : m_visibleProps) {
            // This tests the state bit only. A prop hidden by PROP_FLAG_HIDDEN is still animated,
            // unlike in IsVisible, which looks at both.
            if (prop->GetState() & PROP_STATE_INVISIBLE)
                continue;
            if (check)
                prop->MarkCheckPending();
            // Props get the current focus, which may lie up to m_requeryDistance away from the
            // m_lastFocus of the query.
            prop->Animate(timeStep, focus, &budget);
        }
        for (PrProp* prop : m_unpackedProps) {
            if (!prop->IsActive() || (prop->GetState() & PROP_STATE_INVISIBLE))
                continue;
            if (check)
                prop->MarkCheckPending();
            prop->Animate(timeStep, focus, &budget);
        }
    }
    // This marker has no block of its own and ends when the function returns, after the pool step.
    CPropMarker marker("MapPropFreeTable");
    StepFreeTable();
}

// ---- Model pool ------------------------------------------------------------------------

void* MapPropContext::LoadModel(PrProp* prop, MapPropModelDesc& desc) {
    // Fills in the parts of the description that come from the prop and has the model system make
    // the model. Gives null when no create hook is set.
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.propModelCreate)
        return nullptr;
    uint64_t slots[PROP_BLIT_SLOTS];
    const char16_t* files[PROP_BLIT_SLOTS];
    unsigned count = 0;
    // Only slots with a texture are passed, packed to the front: with textures in slots 0 and 3
    // the count is 2 and the names are PROPTEX0 and PROPTEX3.
    for (unsigned i = 0; i < PROP_BLIT_SLOTS; ++i)
        if (const char16_t* file = prop->GetBlitTexture(i)) {
            slots[count] = PROP_TEXTURE_SLOTS[i];
            files[count++] = file;
        }
    desc.fileName = prop->GetModelFile();
    desc.permutation = prop->GetPermutation();
    desc.textureCount = count;
    // These two point at the arrays on this function's stack, so they hold only during
    // propModelCreate; the caller must not read them from desc afterwards.
    desc.textureSlots = slots;
    desc.textures = files;
    desc.constantCount = prop->GetConstants().Count();
    desc.constants = prop->GetConstants().begin();
    desc.categorySet = (prop->GetFlags() & PROP_FLAG_SECOND_CATEGORIES) ? 1 : 0;
    desc.sortLayer = prop->GetSortLayer();
    if (hooks.modelLoadTraceBegin)
        hooks.modelLoadTraceBegin(__FILE__, __LINE__);
    void* model = hooks.propModelCreate(desc);
    if (hooks.modelLoadTraceEnd)
        hooks.modelLoadTraceEnd();
    // A new model gets its level of detail at once from the last query's focus, without waiting
    // for the prop's next distance check.
    if (model && hooks.propModelUpdateLod) {
        const float at[3] = {m_lastFocus.x, m_lastFocus.y, m_lastFocus.z};
        hooks.propModelUpdateLod(model, at, 1.0f);
    }
    return model;
}

// Keeps a model for another prop with the same key. The key is computed from the prop as it is
// now, so call this before changing anything that goes into it; otherwise the model would be filed
// under a key it does not match. A null model is ignored.
void MapPropContext::PoolModel(PrProp* prop, void* model) {
    if (!model)
        return;
    const uint32_t key = prop->ComputeModelKey();
    // A reference into the table: the list created below is stored straight into its slot.
    PoolList*& list = m_freeTable[key];
    if (!list)
        list = MemNew<PoolList>(MemCategoryGetProps(), 32);
    list->Add({model, POOL_UPDATES});
    // The waiting model stays loaded, so it has to be hidden or it would remain in the scene
    // without a prop.
    if (MapHooksGet().propModelSetVisible)
        MapHooksGet().propModelSetVisible(model, false);
}

// Counts down the waiting models and releases those whose time is up.
void MapPropContext::StepFreeTable() {
    const MapHooks& hooks = MapHooksGet();
    unsigned freed = 0;
    for (auto& slot : m_freeTable) {
        // The limit is tested between lists, not inside one: a list is always finished, so a step
        // can free more than the limit. Lists after the break do not count down in this update.
        if (freed >= POOL_FREES_PER_UPDATE)
            break;
        PoolList& list = *slot.value;
        for (unsigned i = 0; i < list.Count();) {
            // A model with 3 updates left goes to 2, then 1, and is released on the third step.
            if (--list[i].framesLeft) {
                ++i;
                continue;
            }
            if (hooks.propModelRelease)
                hooks.propModelRelease(list[i].model);
            ++freed;
            // The last entry fills the gap and i stays where it is, so the moved entry is counted
            // down in this step too.
            list[i] = list[list.Count() - 1];
            list.SetCount(list.Count() - 1);
        }
    }
    m_modelsFreed += freed;
}

// Releases every waiting model whatever its countdown, then deletes the lists, which the table
// holds only as pointers.
void MapPropContext::FreeAllPooled() {
    const MapHooks& hooks = MapHooksGet();
    for (auto& slot : m_freeTable) {
        for (const PooledModel& pooled : *slot.value)
            if (hooks.propModelRelease)
                hooks.propModelRelease(pooled.model);
        MemDelete(slot.value);
    }
    m_freeTable.Clear();
}

unsigned MapPropContext::GetPooledCount() const {
    unsigned count = 0;
    // The cast is there for the iteration; the loop only reads.
    for (const auto& slot : const_cast<TDictionary<uint32_t, PoolList*>&>(m_freeTable))
        count += slot.value->Count();
    return count;
}

unsigned MapPropContext::GetActiveCount() const {
    unsigned count = 0;
    for (const PrProp* prop : m_props)
        count += prop->IsActive();
    return count;
}

// ---- Queries and switches ------------------------------------------------------------

PrProp* MapPropContext::GetNextProp(const PrProp* previous) const {
    // Starts from null and ends with null. It relies on m_listIndex being the prop's place in
    // m_props, which AddToList sets.
    const unsigned next = previous ? previous->m_listIndex + 1 : 0;
    return next < m_props.Count() ? m_props[next] : nullptr;
}

// Can create a prop: the id of a copy merged into an instance prop unpacks that copy as a prop of
// its own. From then on the first lookup finds it, so a copy is unpacked once.
PrProp* MapPropContext::FindProp(uint64_t guid) {
    if (PrProp* const* prop = m_propsByGuid.Get(guid))
        return *prop;
    const uint64_t* instanceGuid = m_instanceByOrigGuid.Get(guid);
    PrProp* const* instance = instanceGuid ? m_propsByGuid.Get(*instanceGuid) : nullptr;
    if (!instance)
        return nullptr;
    PrPropModel* prop = (*instance)->Unpack(guid, this);
    if (!prop)
        return nullptr;
    // Not Register: the copy gets no broadphase id and does not count in m_propCount. Update
    // follows it through m_unpackedProps instead.
    AddToList(prop);
    const Coord3f& p = prop->GetPosition();
    const BpRect& r = m_queryRect;
    // The same test as in Update, done now so that a copy in range can have its model when this
    // call returns.
    if (p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1)
        prop->Activate(m_map ? m_map->GetGraphicsContext() : nullptr, m_lastFocus, ComputePropMode(), true);
    m_unpackedProps.Add(prop);
    return prop;
}

// Goes through FindProp and so may unpack a copy. The pointer is the prop's own; null can mean an
// unknown id or a prop that holds no model at present.
void* MapPropContext::AcquirePropModel(uint64_t guid) {
    const PrProp* prop = FindProp(guid);
    return prop ? prop->GetModel() : nullptr;
}

// Unlike FindProp this unpacks nothing; 0 means that no instance prop contains the id.
uint64_t MapPropContext::GetInstanceGuid(uint64_t sourceGuid) const {
    const uint64_t* guid = m_instanceByOrigGuid.Get(sourceGuid);
    return guid ? *guid : 0;
}

// Adds to out without clearing it. Unpacked copies are not found, because they are not in the
// broadphase.
void MapPropContext::QueryRect(const BpRect& rect, TArray<PrProp*>* out) {
    const IBroadphase* broadphase = m_broadphase.GetBroadphase();
    if (!broadphase)
        return;
    // Without the parameters module there is no map rect to rely on, so the query rect stands in
    // for it and the clamping below changes nothing.
    const MapRect map = m_map && m_map->HasModule(MAP_MODULE_PARAMS) ? m_map->GetMapRect()
                                                                       : MapRect{rect.x0, rect.y0, rect.x1, rect.y1};
    const BpRect clamped = {std::max(rect.x0, map.x0), std::max(rect.y0, map.y0), std::min(rect.x1, map.x1),
                            std::min(rect.y1, map.y1)};
    // A query wholly beside the map leaves x1 below x0 or y1 below y0 after clamping.
    if (MathRectIsEmpty(clamped))
        return;
    TBitArray bits;
    broadphase->QueryRect(clamped, &bits);
    // Starts at 1 because id 0 means that a prop has no place in the broadphase.
    for (int id = bits.FindNextSet(1); id > 0; id = bits.FindNextSet(static_cast<unsigned>(id) + 1))
        if (PrProp* prop = PropAt(static_cast<uint32_t>(id)))
            out->Add(prop);
}

void MapPropContext::ListPlacedModels(const float rect[4], TArray<MapPlacedModel>* out) {
    TArray<PrProp*> props;
    QueryRect({rect[0], rect[1], rect[2], rect[3]}, &props);
    for (PrProp* prop : props) {
        // An instance prop lists all its copies as soon as its box meets the rect, including those
        // that lie outside it themselves.
        if (const auto* instance = dynamic_cast<const PrPropInstance*>(prop)) {
            for (unsigned i = 0; i < instance->GetCopyCount(); ++i)
                out->Add({prop->GetModelFile(), instance->GetCopyTransform(i)});
            continue;
        }
        MapPlacedModel& placed = out->New();
        placed.fileName = prop->GetModelFile();
        prop->GetTransform(&placed.transform);
    }
}

// ifFalse may be null, ifTrue may not. The callbacks must not add props, as FindProp can, because
// m_props is being walked.
void MapPropContext::ForEachProp(bool (*predicate)(PrProp*, void*), void (*ifTrue)(PrProp*, void*),
                                 void (*ifFalse)(PrProp*, void*), void* user) {
    for (PrProp* prop : m_props) {
        if (predicate(prop, user))
            ifTrue(prop, user);
        else if (ifFalse)
            ifFalse(prop, user);
    }
}

bool MapPropContext::SetPropAudioScript(uint64_t propId, const char16_t* script) {
    // A null script is refused before the lookup, so it unpacks nothing. An empty one passes and
    // switches the prop's script off.
    PrProp* prop = script ? FindProp(propId) : nullptr;
    if (!prop)
        return false;
    prop->SetAudioScript(script);
    return true;
}

// Each hit narrows distance, so a later prop has to be nearer to count, and the last hit is the
// nearest.
PrProp* MapPropContext::Pick(const Coord3f& start, const Coord3f& end, float* distance, uint32_t options) {
    PrProp* hit = nullptr;
    for (PrProp* prop : m_visibleProps) {
        if (!prop->IsVisible() || !prop->HitTest(start, end, distance))
            continue;
        hit = prop;
        // Done for each prop that was the nearest so far, not only for the one returned.
        if (options & 1) {
            prop->ApplySettings(0);
            prop->MarkDirty();
        }
    }
    return hit;
}

// The flag reaches props activated later through ComputePropMode; those in range now are coloured
// or cleared directly.
void MapPropContext::SetDebugColours(bool on) {
    const MapHooks& hooks = MapHooksGet();
    if (on)
        m_flags |= FLAG_DEBUG_COLOURS;
    else
        m_flags &= ~FLAG_DEBUG_COLOURS;
    static const float NONE[4] = {0, 0, 0, 1};
    for (PrProp* prop : m_visibleProps) {
        if (on)
            prop->DebugColourByLod();
        else if (prop->GetModel() && hooks.propModelSetDebugTint)
            hooks.propModelSetDebugTint(prop->GetModel(), NONE);
    }
}

void MapPropContext::DumpModelSequences(const char16_t* path) {
    CFd file = FileCreatePrivate(path);
    if (!file)
        return;
    const MapHooks& hooks = MapHooksGet();
    bool written = true;
    // After one failed write the remaining lines are skipped and the failure is kept for the
    // message at the end.
    auto line = [&](const char* text) { written = written && FdWriteAll(file.Get(), text, std::strlen(text)); };
    for (PrProp* prop : m_visibleProps) {
        prop->ApplySettings(0);
        prop->MarkDirty();
        char token[64], text[256];
        Token64::ToString(token, sizeof(token), Token64(prop->GetAnimation()));
        std::snprintf(text, sizeof(text), "Prop State %llu - Prop Seq. (%s)\n",
                      static_cast<unsigned long long>(prop->GetGuid()), token);
        line(text);
        if (!prop->GetModel() || !hooks.propModelSequences)
            continue;
        uint64_t sequences[64];
        // The count given back is held to the size of the array before the loop reads it.
        const unsigned count = std::min(hooks.propModelSequences(prop->GetModel(), sequences, 64), 64u);
        for (unsigned i = 0; i < count; ++i) {
            Token64::ToString(token, sizeof(token), Token64(sequences[i]));
            std::snprintf(text, sizeof(text), "  Model Seq. (%s)\n", token);
            line(text);
        }
    }
    // Close is tested first so that it runs even after a failed write; it can also fail itself.
    if (!file.Close() || !written)
        LogPrintfA(LOG_ERROR, "Props: the model sequences could not be written");
}

// The flag is stored inverted: on clears it.
void MapPropContext::SetFlag0(bool on) {
    if (on)
        m_flags &= ~FLAG_0;
    else
        m_flags |= FLAG_0;
}

void MapPropContext::SetLodUpdates(bool on) {
    const MapHooks& hooks = MapHooksGet();
    if (on)
        m_flags &= ~FLAG_NO_DISTANCE_CHECKS;
    const float at[3] = {m_lastFocus.x, m_lastFocus.y, m_lastFocus.z};
    for (PrProp* prop : m_visibleProps)
        if (prop->GetModel() && hooks.propModelUpdateLod)
            hooks.propModelUpdateLod(prop->GetModel(), at, on ? 1.0f : 0.0f);
}

// Switching off also empties the pool at once; props that leave the query later drop their models
// immediately.
void MapPropContext::SetModelPooling(bool on) {
    if (on) {
        m_flags &= ~FLAG_NO_POOLING;
        return;
    }
    FreeAllPooled();
    m_flags |= FLAG_NO_POOLING;
}

// Reaches only the props of the last query. The others get the current mode from BpEnter when they
// are activated.
void MapPropContext::ApplyMode() {
    const unsigned mode = ComputePropMode();
    for (PrProp* prop : m_visibleProps) {
        prop->SetMode(mode);
        prop->ApplySettings(0);
    }
}

// Goes from none to A, to B and back to none; should both flags be set, the next step is none as
// well.
void MapPropContext::CycleFadeMode() {
    const uint32_t fade = m_flags & (FLAG_FADE_MODE_A | FLAG_FADE_MODE_B);
    const uint32_t next = fade == 0                    ? static_cast<uint32_t>(FLAG_FADE_MODE_A)
                          : fade == FLAG_FADE_MODE_A ? static_cast<uint32_t>(FLAG_FADE_MODE_B)
                                                     : 0u;
    m_flags = (m_flags & ~(FLAG_FADE_MODE_A | FLAG_FADE_MODE_B)) | next;
    ApplyMode();
}

void MapPropContext::SetFadeMode(bool on) {
    m_flags &= ~(FLAG_FADE_MODE_A | FLAG_FADE_MODE_B);
    if (on)
        m_flags |= FLAG_FADE_MODE_A;
    ApplyMode();
}

void MapPropContext::ToggleMode200() {
    m_flags ^= FLAG_MODE_200;
    ApplyMode();
}

// Restarts the animations that came with the map's animated records. The suppressed bit is cleared
// first, so it is off when SetAnimation runs.
void MapPropContext::ReplayAnimations() {
    for (auto& entry : m_animByGuid)
        if (PrProp* const* prop = m_propsByGuid.Get(entry.key)) {
            (*prop)->ReplayAllowed();
            (*prop)->SetAnimation(entry.value);
        }
}

void MapPropContext::SetShown(bool shown) {
    if (shown)
        m_flags |= FLAG_SHOWN;
    else
        m_flags &= ~FLAG_SHOWN;
    // SetMode only marks the prop dirty, so the change waits for the prop's next step, where
    // ApplyMode hands the settings over at once.
    for (PrProp* prop : m_visibleProps)
        prop->SetMode(shown ? 0 : 1);
}

// Leaves the context's own flags alone, so the next ApplyMode or SetShown replaces these modes.
void MapPropContext::ApplyPerPropMode() {
    for (PrProp* prop : m_visibleProps)
        prop->SetMode((prop->GetFlags() & PROP_FLAG_PER_PROP_MODE) ? 1 : 0);
}

void MapPropContext::ReloadAll() {
    for (PrProp* prop : m_visibleProps)
        prop->Reload();
}

// ---- Import ---------------------------------------------------------------------------

void MapPropContext::CreateEmptyBroadphase() {
    // Holds after a failed Import, which returns before it touches the broadphase.
    ASSERTMSG(!m_broadphase.IsInitialized(), "m_broadphase == NULL");
    m_broadphase.Init(0, nullptr, 0, this);
}

void MapPropContext::AddToList(PrProp* prop) {
    // The count before adding is the index the prop is about to get. From here on m_props owns it.
    prop->m_listIndex = m_props.Count();
    m_props.Add(prop);
    m_propsByGuid.Add(prop->GetGuid(), prop);
}

// Places the prop in the broadphase and then lists it. On false it is in no list and the caller
// still owns it and must delete it. Its bounds have to be set already, so InitFromRecord comes
// first.
bool MapPropContext::Register(PrProp* prop, uint16_t broadId, const char* kind) {
    bool placed;
    if (broadId) {
        placed = m_broadphase.PlaceItem(prop, broadId);
        prop->SetBroadId(broadId);
    } else {
        // A record without an id gets a free one and its bounds as its box.
        m_broadphase.UpdateItem(prop);
        placed = prop->GetBroadId() != 0;
    }
    if (!placed) {
        LogPrintfA(LOG_ERROR, "prp2: %s prop %llu left out (broadphase id %u taken or out of range)", kind,
                   static_cast<unsigned long long>(prop->GetGuid()), static_cast<unsigned>(broadId));
        return false;
    }
    AddToList(prop);
    ++m_propCount;
    return true;
}

// Creates the props of the chunk in three passes: static, animated, instance. A record that cannot
// be used is logged and skipped, so true means the chunk was read, not that all its props exist.
bool MapPropContext::Import(IPackFile* pack) {
    const auto* chunk = pack ? static_cast<const PackMapPropV21*>(
                                   MapLockChunk(pack, MAP_CHUNK_PRP2, MAP_PRP2_VERSION, sizeof(PackMapPropV21)))
                             : nullptr;
    if (!chunk)
        return false;
    // The id table covers the ids the records use: a larger nextBroadId
    // from the file sizes nothing.
    uint32_t highest = 0;
    const uint32_t records = chunk->propCount + chunk->propAnimCount + chunk->propInstanceCount;
    for (uint32_t i = 0; i < chunk->propCount; ++i)
        highest = std::max<uint32_t>(highest, PropRecord(chunk->propArray, i).broadId);
    for (uint32_t i = 0; i < chunk->propAnimCount; ++i)
        highest = std::max<uint32_t>(highest, PropRecord(chunk->propAnimArray, i).broadId);
    for (uint32_t i = 0; i < chunk->propInstanceCount; ++i)
        highest = std::max<uint32_t>(highest, PropRecord(chunk->propInstanceArray, i).broadId);
    if (chunk->nextBroadId > std::max(records, highest + 1))
        LogPrintfA(LOG_DEBUG, "prp2: next broadphase id %u past the %u records' ids", chunk->nextBroadId, records);
    // With 10 records, a highest id of 12 and a stored value of 50000 this gives min(50000,
    // max(10, 13)) = 13.
    m_nextBroadId = std::min(chunk->nextBroadId, std::max(records, highest + 1));
    m_broadphase.Destroy();
    m_broadphase.Init(chunk->broadPhase.broadphaseDataCount, chunk->broadPhase.broadphaseData,
                      std::max(records, highest), this);
    m_broadphase.BeginPlacing();

    const Matrix43& placement = PropPlacement(m_map);
    // Props and merged copies share one set of ids, because FindProp looks a given id up among
    // both.
    auto takenGuid = [this](uint64_t guid) {
        return m_propsByGuid.Get(guid) != nullptr || m_instanceByOrigGuid.Get(guid) != nullptr;
    };
    auto refuse = [](const char* kind, uint64_t guid, const char* why) {
        LogPrintfA(LOG_ERROR, "prp2: %s prop %llu left out (%s)", kind, static_cast<unsigned long long>(guid), why);
    };
    for (uint32_t i = 0; i < chunk->propCount; ++i) {
        const PackMapPropObjV21& record = PropRecord(chunk->propArray, i);
        const uint64_t guid = record.guid;  // the record is packed: a copy
        if (takenGuid(guid)) {
            refuse("static", guid, "its id is taken");
            continue;
        }
        auto* prop = MemNew<PrPropModel>(MemCategoryGetProps(), this, guid);
        prop->InitFromRecord(record, placement);
        if (!Register(prop, record.broadId, "static"))
            MemDelete(prop);
    }
    for (uint32_t i = 0; i < chunk->propAnimCount; ++i) {
        const PackMapPropObjAnimSeqV21& record = PropRecord(chunk->propAnimArray, i);
        const uint64_t guid = record.guid;  // the record is packed: a copy
        if (takenGuid(guid)) {
            refuse("animated", guid, "its id is taken");
            continue;
        }
        PackMapPropObjV21 head;
        // Relies on the animated record starting with the fields of the plain one, so that both
        // kinds go through InitFromRecord. Instance records are treated the same way below.
        std::memcpy(&head, &record, sizeof(head));
        auto* prop = MemNew<PrPropModel>(MemCategoryGetProps(), this, guid);
        prop->InitFromRecord(head, placement);
        prop->SetAnimation(record.animSequence);
        if (!Register(prop, record.broadId, "animated")) {
            MemDelete(prop);
            continue;
        }
        // Noted only once the prop is registered, so ReplayAnimations keeps no id of a refused
        // record.
        m_animByGuid[guid] = record.animSequence;
    }
    TDictionary<uint64_t, bool> seen;
    for (uint32_t i = 0; i < chunk->propInstanceCount; ++i) {
        const PackMapPropObjInstanceV21& record = PropRecord(chunk->propInstanceArray, i);
        const uint64_t guid = record.guid;  // the record is packed: a copy
        if (takenGuid(guid)) {
            refuse("instance", guid, "its id is taken");
            continue;
        }
        if (record.transformCount != record.origGuidCount) {
            refuse("instance", guid, "transforms and source ids differ in count");
            continue;
        }
        bool fresh = true;
        seen.Clear();
        // One bad id refuses the whole record: source ids 7, 9, 7 stop at the third. Each has to
        // lead to a single copy, or FindProp could not tell which one to unpack.
        for (uint32_t k = 0; k < record.origGuidCount && fresh; ++k) {
            uint64_t source;
            std::memcpy(&source, reinterpret_cast<const uint8_t*>(record.origGuidArray) + k * sizeof(source),
                        sizeof(source));
            bool repeated = false;
            seen.FindOrAdd(source, &repeated);
            fresh = !repeated && source != guid && !takenGuid(source);
        }
        if (!fresh) {
            refuse("instance", guid, "a source id repeats or is taken");
            continue;
        }
        PackMapPropObjV21 head;
        std::memcpy(&head, &record, sizeof(head));
        auto* prop = MemNew<PrPropInstance>(MemCategoryGetProps(), this, guid);
        prop->InitFromRecord(head, placement);
        // The result can be ignored, since differing counts were refused above.
        prop->InitInstance(record, placement);
        if (!Register(prop, record.broadId, "instance")) {
            MemDelete(prop);
            continue;
        }
        // Lets FindProp get from a copy's id to this instance prop. Entered after Register so that
        // no id leads to a deleted prop.
        for (uint32_t k = 0; k < record.origGuidCount; ++k)
            m_instanceByOrigGuid[prop->GetCopyGuid(k)] = guid;
    }
    m_broadphase.EndPlacing();
    pack->UnlockChunk(MAP_CHUNK_PRP2);
    // Makes the next Update query even if the camera has not moved.
    m_flags |= FLAG_REQUERY;
    return true;
}

bool MapPropContext::ImportTags(IPackFile* pack) {
    // Cleared before the chunk is looked for, so a pack without tags leaves none from an earlier
    // import.
    m_tagKeys.Clear();
    m_tagGuids.Clear();
    m_taggedIds.Clear();
    const auto* chunk = pack ? static_cast<const PackMapPropTagsV0*>(
                                   MapLockChunk(pack, MAP_CHUNK_PTAG, MAP_PTAG_VERSION, sizeof(PackMapPropTagsV0)))
                             : nullptr;
    if (!chunk)
        return false;
    const uint32_t keys = std::min(chunk->keyCount, MAP_PTAG_KEYS_MAX);
    if (keys < chunk->keyCount)
        LogPrintfA(LOG_ERROR, "ptag: %u tag keys, the first %u read", chunk->keyCount, keys);
    for (uint32_t k = 0; k < keys; ++k) {
        PackMapPropTagKeyV0 src;
        std::memcpy(&src, &chunk->keys[k], sizeof(src));
        // A key is dropped whole if a list is too long or has a count but no data; the keys after
        // it are still read.
        if (src.tagGuidCount > MAP_PTAG_LIST_MAX || src.propIdCount > MAP_PTAG_LIST_MAX ||
            (src.tagGuidCount && !src.tagGuids) || (src.propIdCount && !src.propIds)) {
            LogPrintfA(LOG_ERROR, "ptag: tag key %u dropped (%u tags, %u props)", src.key, src.tagGuidCount,
                      src.propIdCount);
            continue;
        }
        TagKey& key = m_tagKeys.New();
        // The lists of all keys lie end to end in two shared arrays, and a key stores where its
        // part starts and how long it is. The counts must be taken before the entries are added:
        // after a first key with 3 tags and 2 props, the second starts at 3 and 2.
        key = {src.key, m_tagGuids.Count(), src.tagGuidCount, m_taggedIds.Count(), src.propIdCount};
        for (uint32_t g = 0; g < src.tagGuidCount; ++g)
            std::memcpy(&m_tagGuids.New(), src.tagGuids[g].guid, sizeof(Guid));
        for (uint32_t i = 0; i < src.propIdCount; ++i)
            std::memcpy(&m_taggedIds.New(), &src.propIds[i], sizeof(uint64_t));
    }
    pack->UnlockChunk(MAP_CHUNK_PTAG);
    return true;
}

IMapModule* PropModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* context = MemNew<MapPropContext>(MemCategoryGetProps(), map);
    // A map without props (or whose chunk cannot be read) loads with none.
    if (!context->Import(pack))
        context->CreateEmptyBroadphase();
    // The result is ignored because tags are optional; without the chunk the tag lists are simply
    // empty.
    context->ImportTags(pack);
    return context;
}
