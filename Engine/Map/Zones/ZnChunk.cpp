/*
 * Keeps a window of map chunks filled with batches of placed models. SetWindow slides the window
 * over a ring of slots, releasing chunks that left it and marking those that entered.
 * PopulateChunks gives marked slots to parameter blocks, which jobs or the calling thread turn
 * into batches, and then moves the batches into their slots. UpdateCamera steps the fades and
 * distances. Blocker polygons sit in a broadphase, and adding or removing them marks the chunks
 * they touch again. Init must come before SetWindow, because the window is clipped to the map's
 * bounds.
 */
#include "Engine/Map/Zones/ZnChunk.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Zones/ZnContext.h"
#include "Services/Broadphase/Broadphase.h"
#include "Services/JobManager/JobManager.h"

namespace {

constexpr float SLOT_UNITS = MAP_ZONE_CHUNK_UNITS;
// Compared with a change in squared distance, so the camera movement it stands for shrinks with
// range: from 0 it takes 500 units, but at 10,000 units about 12.5 are enough (10,012.5 squared is
// some 250,156 above 10,000 squared).
constexpr float DISTANCE_STEP = 250000.0f;  // 500 units, squared

// Chunk coordinates stay well inside 32 bits, whatever the camera says.
int32_t ToChunk(double v) {
    // The limit of 2^28 also keeps the difference of two chunk coordinates within 32 bits. NaN
    // fails both comparisons and then v == v, so it gives 0 instead of an undefined conversion.
    constexpr double LIMIT = 1 << 28;
    return static_cast<int32_t>(v < -LIMIT ? -LIMIT : v > LIMIT ? LIMIT : v == v ? v : 0.0);
}
// Low edges round down and high edges round up, so a chunk that is partly covered counts as
// covered: -0.5 chunks gives -1 as a low edge and 0 as a high one.
int32_t FloorChunk(float v) { return ToChunk(std::floor(static_cast<double>(v) / SLOT_UNITS)); }
int32_t CeilChunk(float v) { return ToChunk(std::ceil(static_cast<double>(v) / SLOT_UNITS)); }

// A window coordinate clamped into [lo, hi].
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }


struct JobData {
    MapZoneChunkMgr* manager;
    MapZonePopulateParams* params;
};

}  // namespace

MapZoneMarker::MapZoneMarker(const char* name) : m_name(name) {
    if (MapHooksGet().perfBegin)
        MapHooksGet().perfBegin(name);
}

MapZoneMarker::~MapZoneMarker() {
    if (MapHooksGet().perfEnd)
        MapHooksGet().perfEnd(m_name);
}

// The slots are raw memory with objects constructed in place, so the destructor has to destroy
// each one by hand before it frees the block.
MapZoneChunkMgr::MapZoneChunkMgr() {
    m_chunks = static_cast<MapZoneChunk*>(
        MemAlloc(1, sizeof(MapZoneChunk) * MAP_ZONE_SLOTS, 0, false, __FILE__, __LINE__, MemCategoryGetZoneModels()));
    for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i)
        new (&m_chunks[i]) MapZoneChunk();
    for (MapZonePopulateParams& params : m_params) {
        params.setups.SetAlloc(15);
        params.placements.SetAlloc(500);
        params.models.SetAlloc(50);
    }
}

MapZoneChunkMgr::~MapZoneChunkMgr() {
    // Jobs come first: one still running would write to its block and read the polygons deleted
    // below. Taking the built batches into their slots lets FreeAll delete them with the rest.
    for (MapZonePopulateParams& params : m_params) {
        if (params.group)
            JmGroupWaitAndFree(params.group);
        if (params.job)
            JmJobFree(params.job);
        TakeBuilt(params);
    }
    FreeAll();
    for (auto& entry : m_polygons)
        MemDelete(entry.value);
    for (auto& entry : m_sets)
        MemDelete(entry.value);
    if (m_blockerBroadphase)
        m_blockerBroadphase->Destroy();
    // FreeAll has moved the batches' instances to the freeing lists. No later update will fade
    // them, so their handles are released here at once.
    for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i) {
        for (MapZoneFreeing& f : m_chunks[i].freeing)
            if (MapHooksGet().zoneRelease)
                MapHooksGet().zoneRelease(f.handle);
        m_chunks[i].~MapZoneChunk();
    }
    MemFree(m_chunks, __FILE__, __LINE__);
}

void MapZoneChunkMgr::Init(MapZoneContext* context, const MapRect& mapRect) {
    m_context = context;
    m_mapRect = mapRect;
    // Map edges round to the nearest chunk, so a float error such as 2.9999 chunks still gives 3.
    // The bounds are in the same world chunk coordinates as the window.
    m_bounds = {ToChunk(std::nearbyint(mapRect.x0 / SLOT_UNITS)), ToChunk(std::nearbyint(mapRect.y0 / SLOT_UNITS)),
                ToChunk(std::nearbyint(mapRect.x1 / SLOT_UNITS)), ToChunk(std::nearbyint(mapRect.y1 / SLOT_UNITS))};
    m_window = {0, 0, 0, 0};
}

// Finds the slot of a chunk, which must lie in the window that the ring's origin describes. Both
// the distance from the origin and the offset are below the ring's size, so one subtraction is
// enough to wrap. With a ring of 21, origin 13 and offset 3, chunk 15 is in column 5, and chunk 31
// gives 21 and wraps to column 0.
MapZoneChunk& MapZoneChunkMgr::SlotOf(int32_t x, int32_t y) {
    int32_t u = x - m_ringOrigin[0] + m_ringOffset[0];
    int32_t v = y - m_ringOrigin[1] + m_ringOffset[1];
    if (u >= static_cast<int32_t>(MAP_ZONE_RING))
        u -= MAP_ZONE_RING;
    if (v >= static_cast<int32_t>(MAP_ZONE_RING))
        v -= MAP_ZONE_RING;
    const unsigned index = static_cast<unsigned>(v) * MAP_ZONE_RING + static_cast<unsigned>(u);
    ASSERTMSG(u >= 0 && v >= 0 && index < MAP_ZONE_SLOTS, "index < m_count");
    return m_chunks[index];
}

// The slot stores its chunk relative to the map's corner, so a chunk in use has coordinates of 0
// or more and -1 can mark an unused slot.
void MapZoneChunkMgr::Activate(int32_t x, int32_t y) {
    MapZoneChunk& slot = SlotOf(x, y);
    slot.cx = x - m_bounds.x0;
    slot.cy = y - m_bounds.y0;
    slot.needsPopulation = 1;
}

// Deletes the slot's batches but passes their instances to the freeing list, where UpdateChunk
// fades them out. That list survives the slot's reuse for another chunk. With reset false the slot
// keeps its coordinates, for a chunk that stays in the window and is to be populated again.
void MapZoneChunkMgr::ReleaseChunk(MapZoneChunk& slot, bool reset) {
    if (slot.batches.Count()) {
        for (MapZoneModel* batch : slot.batches) {
            batch->ReleaseInstances(&slot.freeing);
            MemDelete(batch);
        }
        slot.batches.Clear();
    }
    slot.needsPopulation = 0;
    if (reset)
        slot.cx = slot.cy = -1;
}

void MapZoneChunkMgr::SetWindow(const MapRect& rect) {
    Window n = {FloorChunk(rect.x0), FloorChunk(rect.y0), CeilChunk(rect.x1), CeilChunk(rect.y1)};
    // A cull radius past 21 chunks' worth would overflow the ring: keep the
    // 21 x 21 chunks around the rectangle's centre.
    for (int axis = 0; axis < 2; ++axis) {
        int32_t& lo = axis ? n.y0 : n.x0;
        int32_t& hi = axis ? n.y1 : n.x1;
        if (hi - lo > static_cast<int32_t>(MAP_ZONE_RING)) {
            // The edges are halved before they are added so that very large values don't overflow
            // the sum. The result runs from 10 chunks below the centre chunk to 10 above it, with
            // the high edge exclusive.
            const int32_t centre = FloorChunk((axis ? rect.y0 / 2 + rect.y1 / 2 : rect.x0 / 2 + rect.x1 / 2));
            lo = centre - static_cast<int32_t>(MAP_ZONE_RING / 2);
            hi = lo + static_cast<int32_t>(MAP_ZONE_RING);
        }
    }
    n = {Clamp(n.x0, m_bounds.x0, m_bounds.x1), Clamp(n.y0, m_bounds.y0, m_bounds.y1),
         Clamp(n.x1, m_bounds.x0, m_bounds.x1), Clamp(n.y1, m_bounds.y0, m_bounds.y1)};
    // A rectangle off the map collapses to no area when clipped. Giving every empty window the
    // same form lets the comparison below see that nothing changed.
    if (n.Empty())
        n = {0, 0, 0, 0};
    const Window o = m_window;
    if (n == o)
        return;
    const bool overlap = !o.Empty() && !n.Empty() && std::max(o.x0, n.x0) < std::min(o.x1, n.x1) &&
                         std::max(o.y0, n.y0) < std::min(o.y1, n.y1);
    auto inside = [](const Window& w, int32_t x, int32_t y) { return x >= w.x0 && x < w.x1 && y >= w.y0 && y < w.y1; };
    // The order matters: chunks that left are looked up with the old origin, then the ring moves,
    // then new chunks are looked up with the new one. Chunks in both windows are not touched and
    // keep their batches.
    if (overlap) {
        for (int32_t y = o.y0; y < o.y1; ++y)
            for (int32_t x = o.x0; x < o.x1; ++x)
                if (!inside(n, x, y))
                    ReleaseChunk(SlotOf(x, y), true);
        const int32_t ring = static_cast<int32_t>(MAP_ZONE_RING);
        for (int axis = 0; axis < 2; ++axis) {
            const int32_t delta = (axis ? n.y0 - o.y0 : n.x0 - o.x0);
            // Origin and offset move by the same delta, so a chunk that stays keeps its slot:
            // chunk 15 is in column 5 both with origin 10, offset 0 and with origin 13, offset 3.
            m_ringOrigin[axis] += delta;
            // The remainder of a negative number is negative in C++, hence the second step: offset
            // 2 moved by -5 gives -3, then 18.
            m_ringOffset[axis] = ((m_ringOffset[axis] + delta) % ring + ring) % ring;
        }
        for (int32_t y = n.y0; y < n.y1; ++y)
            for (int32_t x = n.x0; x < n.x1; ++x)
                if (!inside(o, x, y))
                    Activate(x, y);
    } else {
        if (!o.Empty())
            for (int32_t y = o.y0; y < o.y1; ++y)
                for (int32_t x = o.x0; x < o.x1; ++x)
                    ReleaseChunk(SlotOf(x, y), true);
        // Nothing is kept from the old window, so the ring can start afresh with its first slot at
        // the new corner.
        m_ringOrigin[0] = n.x0;
        m_ringOrigin[1] = n.y0;
        m_ringOffset[0] = m_ringOffset[1] = 0;
        for (int32_t y = n.y0; y < n.y1; ++y)
            for (int32_t x = n.x0; x < n.x1; ++x)
                Activate(x, y);
    }
    m_window = n;
}

// The setters reach the batches that exist when they are called; batches built later take the same
// flags from here.
MapZoneBuildArgs MapZoneChunkMgr::BuildArgs() const {
    MapZoneBuildArgs args = {};
    args.shown = (m_flags & FLAG_SHOWN) != 0;
    args.createFlags1 = (m_flags & (FLAG_DISPLAY_8 | FLAG_DISPLAY_20)) ? 0x8u : 0u;
    args.createFlags2 = ((m_flags & FLAG_PAUSED) ? 0x20u : 0u) | ((m_flags & FLAG_ALL_HIDDEN) ? 0x40u : 0u);
    return args;
}

void MapZoneChunkMgr::BuildBatches(MapZonePopulateParams& params, uint32_t token, bool withBlockers) {
    TArray<MapZonePlacement>& placements = params.placements;
    // By layer, then by model: one group per model and layer. Models are
    // pooled, so one pointer is one name; the groups go in name order, not
    // pointer order, so that each group draws its colours from the same
    // numbers whatever addresses the pool's names got.
    std::sort(placements.begin(), placements.end(), [](const MapZonePlacement& a, const MapZonePlacement& b) {
        if (a.layerIndex != b.layerIndex)
            return a.layerIndex < b.layerIndex;
        // Equal pointers skip the string comparison and count as equal, as std::sort requires. A
        // null model is replaced first, so StrCmp is not handed a null pointer.
        return a.model != b.model && StrCmp(a.model ? a.model : u"", b.model ? b.model : u"") < 0;
    });
    MapZoneBuildArgs args = BuildArgs();
    if (withBlockers) {
        args.blockers = params.blockers.Data();
        args.blockerCount = params.blockers.Count();
    }
    const MapZoneData& data = m_context->Data();
    for (unsigned i = 0; i < params.setups.Count(); ++i) {
        MapZoneLayerSetup& setup = params.setups[i];
        if (!setup.used)
            continue;
        // A setup's position in the array becomes its layer index, which is why unused setups are
        // skipped and not removed. The index is cut to 8 bits, so there is room for 256 layers.
        setup.token = token;
        setup.layerIndex = static_cast<uint8_t>(i);
        params.models.Add(m_context->Models().CreateBatch(data, setup, placements, params.rng, args));
    }
    // This can run on a worker, so the batches are gathered in the block and not added to the
    // slot. The list grows over all zones and pages of the chunk.
    for (MapZoneModel* batch : params.models) {
        batch->Activate(true);
        params.built.Add(batch);
    }
    params.models.Clear();
}

// Hands ownership of the built batches to the slot. It runs on the managing thread once the
// block's job has been waited for, and before the block is pointed at another slot. A block that
// built nothing returns before its slot is checked.
void MapZoneChunkMgr::TakeBuilt(MapZonePopulateParams& params) {
    if (!params.built.Count())
        return;
    ASSERTMSG(params.slot, "params.slot");
    for (MapZoneModel* batch : params.built)
        params.slot->batches.Add(batch);
    params.built.Clear();
}

// Fills one chunk from every zone and page table that covers it. It reads the slot's coordinates
// and writes to its own block, so several can run at once on different blocks.
void MapZoneChunkMgr::RunPopulate(MapZonePopulateParams& params) {
    ASSERTMSG(params.inUse.load(std::memory_order_relaxed) == 1, "params->inUse == 1");
    const int32_t cx = params.slot->cx, cy = params.slot->cy;
    const int level = ZoneDensityLevelGet();
    if (cx >= 0 && cy >= 0) {
        const uint32_t ux = static_cast<uint32_t>(cx), uy = static_cast<uint32_t>(cy);
        for (const MapZone* zone : *params.zones) {
            if (!zone->HasChunk(ux, uy))
                continue;
            // Seeding from the chunk alone makes it come out the same each time it enters the
            // window: chunk (3, 4) starts from 12. Each zone and page starts over, so none depends
            // on how many numbers an earlier one drew.
            params.rng.Seed(ux * uy);
            MapZonePlaceChunk(*zone, ux, uy, params.place, m_context->Data(), level, &params.setups, &params.placements);
            BuildBatches(params, zone->DefToken(), true);
            // BuildBatches works on the whole arrays, so the next zone must find them empty or it
            // would build these layers again under its own token.
            params.setups.Clear();
            params.placements.Clear();
        }
        for (const MapZonePageTable* table : params.pageTables) {
            const MapZonePage* page = table->Find(ux, uy);
            if (!page)
                continue;
            params.rng.Seed(ux * uy);
            MapZonePlacePage(*page, params.place, *m_context->Data().FindDef(table->Token()), level, &params.setups,
                             &params.placements);
            BuildBatches(params, table->Token(), false);
            params.setups.Clear();
            params.placements.Clear();
        }
    }
    // The release store pairs with the acquire load in PopulateChunks: a thread that sees 0 also
    // sees the finished list of batches.
    params.inUse.store(0, std::memory_order_release);
}

void MapZoneChunkMgr::PopulateJob(JmJob* job) {
    JobData* data = job->Data<JobData>();
    data->manager->RunPopulate(*data->params);
}

void MapZoneChunkMgr::PopulateChunks(const TArray<const MapZone*>& zones, bool longBudget) {
    {
        MapZoneMarker marker("MapZonePopulateChunks");
        TArray<const MapZonePageTable*> tables;
        m_context->Data().CollectPageTables(&tables);
        const int64_t frequency = TimeGetPerfFrequency();
        // The budget is in timer ticks: at 10,000,000 ticks a second, 5 ms is 50,000. With workers
        // it is checked between passes over the slots, so one pass can queue work in all free
        // blocks.
        const int64_t budget = frequency * (longBudget ? 300 : 5) / 1000;
        const int64_t start = TimeGetPerfCounter();
        const bool workers = JmGetThreadCount() != 0;
        bool left;
        do {
            left = false;
            for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i) {
                MapZoneChunk& slot = m_chunks[i];
                if (!slot.needsPopulation)
                    continue;
                // Without workers the frame's thread places the chunks itself, within the same budget.
                if (!workers && TimeGetPerfCounter() - start >= budget)
                    break;
                MapZonePopulateParams* params = nullptr;
                for (MapZonePopulateParams& candidate : m_params)
                    if (!candidate.inUse.load(std::memory_order_acquire)) {
                        params = &candidate;
                        break;
                    }
                if (!params) {
                    left = true;
                    continue;
                }
                // The job clears inUse shortly before it returns, so the group is waited for
                // before its job is reset and used again.
                if (params->group)
                    JmGroupWait(params->group);
                // The block still points at its previous slot here, and the batches it holds
                // belong there. They must be taken before the slot is replaced below.
                TakeBuilt(*params);
                params->inUse.store(1, std::memory_order_relaxed);
                params->place = MapZonePlaceContextFromMap(m_context->GetMap(), false);
                params->setups.Clear();
                params->placements.Clear();
                params->models.Clear();
                params->blockers.Clear();
                // Marked here, not by the job: a mark the job cleared at its end
                // could be read before the clear and the job's end after it,
                // and the chunk would be populated twice.
                slot.needsPopulation = 0;
                params->slot = &slot;
                // This points at the caller's array. It stays valid for the jobs because the
                // function waits for all groups before it returns.
                params->zones = &zones;
                params->pageTables = tables;
                if (m_polygons.Count()) {
                    ASSERTMSG(m_blockerBroadphase, "m_blockerPolygonsBroadphase != NULL");
                    const float x0 = static_cast<float>(slot.cx) * SLOT_UNITS + params->place.clamp.x0;
                    const float y0 = static_cast<float>(slot.cy) * SLOT_UNITS + params->place.clamp.y0;
                    TBitArray bits;
                    // The box reaches one chunk to each side of the chunk's low corner. The bits
                    // that come back are indexed by polygon id, the key of m_polygons.
                    m_blockerBroadphase->QueryRect({x0 - SLOT_UNITS, y0 - SLOT_UNITS, x0 + SLOT_UNITS, y0 + SLOT_UNITS}, &bits);
                    for (auto& entry : m_polygons)
                        if (bits.Test(entry.key)) {
                            TArray<Coord2f>* polygon = entry.value;
                            ASSERTMSG(polygon, "polyPtr");
                            // The blocker refers to the polygon's own points, so the polygon has
                            // to outlive the job.
                            params->blockers.Add({polygon->Data(), polygon->Count()});
                        }
                }
                ++m_populated;
                // RunPopulate has freed the block again by the time it returns, so without workers
                // the same block serves one slot after another.
                if (!workers) {
                    RunPopulate(*params);
                    TakeBuilt(*params);
                    continue;
                }
                if (!params->group)
                    params->group = JmGroupCreate();
                if (!params->job)
                    params->job = JmJobAlloc();
                // A worker may start as soon as the job is added to the group, so the block and
                // the job's data must be complete before that.
                JmJobReset(params->job, PopulateJob, 1);
                *params->job->Data<JobData>() = {this, params};
                JmGroupAddJob(params->group, params->job);
            }
            // Every block busy: the frame's thread runs queued population jobs
            // of the first busy block instead of passing over the slots idly.
            if (left && workers) {
                for (MapZonePopulateParams& busy : m_params)
                    if (busy.inUse.load(std::memory_order_acquire) && busy.group) {
                        JmGroupWait(busy.group);
                        break;
                    }
            }
        } while (left && TimeGetPerfCounter() - start < budget);
    }
    // Waits for every block, even past the budget. After this no job is running, so the window,
    // blockers and flags may change until the next call.
    for (MapZonePopulateParams& params : m_params) {
        if (params.group)
            JmGroupWait(params.group);
        TakeBuilt(params);
    }
    m_context->Models().StartLoads();
    // An update that asks for it lets the model system finish what it can at once.
    if ((m_context->AdvanceFlags() & 0x1) && MapHooksGet().modelSystemAdvance)
        MapHooksGet().modelSystemAdvance();
    if (!(m_flags & FLAG_SHOWN))
        ForEachBatch([](MapZoneModel* batch) { batch->Show(false, false); });
}

// Visits the batches that slots own. Instances on the freeing lists no longer belong to a batch
// and are passed over.
template <class F>
void MapZoneChunkMgr::ForEachBatch(F&& f) {
    for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i)
        for (MapZoneModel* batch : m_chunks[i].batches)
            f(batch);
}

void MapZoneChunkMgr::UpdateChunk(MapZoneChunk& slot, float t) {
    for (MapZoneModel* batch : slot.batches)
        batch->StepFade(t);
    for (unsigned i = 0; i < slot.freeing.Count();) {
        MapZoneFreeing& f = slot.freeing[i];
        ASSERTMSG(f.handle, "model != NULL");
        // A critically damped spring towards the target, with e close to exp(-x), which stays
        // stable for long steps. With smoothTime 0.5, t 0.1, value 1, target 0 and no velocity,
        // omega is 4, x is 0.4, e is about 0.671 and the new value about 0.939. smoothTime must
        // not be 0.
        const float omega = 2.0f / f.smoothTime;
        const float x = omega * t;
        const float e = 1.0f / (1.0f + x + x * x / 2 + x * x * x / 6);
        const float change = f.value - f.target;
        const float temp = (f.velocity + omega * change) * t;
        f.velocity = (f.velocity - omega * temp) * e;
        f.value = f.target + (change + temp) * e;
        if (f.value >= 1e-6f) {
            if (MapHooksGet().zoneSetOpacity)
                MapHooksGet().zoneSetOpacity(f.handle, f.value);
            ++i;
            continue;
        }
        if (MapHooksGet().zoneRelease)
            MapHooksGet().zoneRelease(f.handle);
        // The last entry fills the gap and i stays put, so the entry moved here is stepped in this
        // same update.
        slot.freeing[i] = slot.freeing.Top();
        slot.freeing.Pop();
    }
}

void MapZoneChunkMgr::UpdateChunkDistance(MapZoneChunk& slot, const Coord3f& camera, bool lod, bool fade) {
    float d = 0;
    if (fade) {
        const float x = static_cast<float>(slot.cx) * SLOT_UNITS + m_context->GetMap()->GetMapRect().x0 + SLOT_UNITS / 2;
        const float y = static_cast<float>(slot.cy) * SLOT_UNITS + m_context->GetMap()->GetMapRect().y0 + SLOT_UNITS / 2;
        d = (camera.x - x) * (camera.x - x) + (camera.y - y) * (camera.y - y);
    }
    // The mark moves when the change passes the step, so small movements add up: three changes of
    // 100,000 give deltas of 100,000, 200,000 and 300,000, and the third moves the mark.
    const float delta = std::fabs(d - slot.lastDistance);
    for (MapZoneModel* batch : slot.batches)
        batch->SetDistance(camera, d, delta, lod);
    if (delta > DISTANCE_STEP)
        slot.lastDistance = d;
}

void MapZoneChunkMgr::UpdateCamera(float t, const Coord3f& camera, bool force) {
    MapZoneMarker marker("MapZoneUpdateCamera");
    m_context->Models().PollLoads();
    const bool moved = force || camera.x != m_lastCamera.x || camera.y != m_lastCamera.y || camera.z != m_lastCamera.z;
    for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i) {
        MapZoneChunk& slot = m_chunks[i];
        // Most of the ring is empty: a slot without batches or fading
        // instances has nothing to step but its distance mark.
        if (slot.batches.Count() || slot.freeing.Count())
            UpdateChunk(slot, t);
        // Unused slots have no position and are skipped here, though the step above still runs for
        // them while old instances fade out.
        if (moved && slot.cx >= 0)
            UpdateChunkDistance(slot, camera, !(m_flags & FLAG_NO_INSTANCE_LOD), !(m_flags & FLAG_NO_DISTANCE_FADE));
    }
    // The device fades the ground cover it draws from the same camera.
    if (MapHooksGet().deviceCommandCameraPosition) {
        const float position[3] = {camera.x, camera.y, camera.z};
        MapHooksGet().deviceCommandCameraPosition(position);
    }
    m_lastCamera = camera;
}

void MapZoneChunkMgr::ReleaseTouched(const MapRect& bounds) {
    if (m_window.Empty())
        return;
    // Converts the bounds to chunks counted from the map's corner, clipped to the window because
    // other chunks have no slot. The high edge is exclusive, hence the + 1: bounds from 0.2 to 1.4
    // chunks cover chunks 0 and 1.
    const int32_t x0 = std::max(FloorChunk(bounds.x0 - m_mapRect.x0) + m_bounds.x0, m_window.x0);
    const int32_t y0 = std::max(FloorChunk(bounds.y0 - m_mapRect.y0) + m_bounds.y0, m_window.y0);
    const int32_t x1 = std::min(FloorChunk(bounds.x1 - m_mapRect.x0) + m_bounds.x0 + 1, m_window.x1);
    const int32_t y1 = std::min(FloorChunk(bounds.y1 - m_mapRect.y0) + m_bounds.y0 + 1, m_window.y1);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            MapZoneChunk& slot = SlotOf(x, y);
            ReleaseChunk(slot, false);
            // Set after ReleaseChunk, which clears the mark.
            slot.needsPopulation = 1;
        }
}

// Copies the polygons and registers them as one set under a single id. With count 0 it returns
// false and the id stays 0xffffffff. Polygons without points are skipped, since the box below
// starts from the first point.
bool MapZoneChunkMgr::AddBlockers(const Coord2f* const* polygons, const unsigned* counts, unsigned count,
                                  uint32_t* setId) {
    ASSERTMSG(setId, "blockerIdOut");
    *setId = 0xffffffff;
    if (!count)
        return false;
    if (!m_blockerBroadphase)
        m_blockerBroadphase = BpCreateDynamic();
    auto* ids = MemNew<TArray<uint32_t>>(MemCategoryGetZoneModels());
    TArray<MapRect> rects;
    CBpBatch* batch = m_blockerBroadphase->CreateBatch();
    for (unsigned p = 0; p < count; ++p) {
        if (!counts[p])
            continue;
        const uint32_t id = m_nextPolygonId++;
        auto* points = MemNew<TArray<Coord2f>>(MemCategoryGetZoneModels());
        points->Assign(polygons[p], counts[p]);
        MapRect r = {points->Data()[0].x, points->Data()[0].y, points->Data()[0].x, points->Data()[0].y};
        for (const Coord2f& pt : *points) {
            r = {std::fmin(r.x0, pt.x), std::fmin(r.y0, pt.y), std::fmax(r.x1, pt.x), std::fmax(r.y1, pt.y)};
        }
        // The broadphase refuses empty boxes: a degenerate polygon gets a sliver.
        BpRect box = {r.x0, r.y0, r.x1 > r.x0 ? r.x1 : r.x0 + 0.01f, r.y1 > r.y0 ? r.y1 : r.y0 + 0.01f};
        batch->AddBox(id, box);
        m_polygons.Add(id, points);
        ids->Add(id);
        rects.Add(r);
    }
    batch->Commit();
    *setId = m_nextSetId++;
    m_sets.Add(*setId, ids);
    // The chunks are marked after the commit. They are rebuilt by the next PopulateChunks, whose
    // query then finds the new boxes.
    for (const MapRect& r : rects)
        ReleaseTouched(r);
    return true;
}

// Undoes AddBlockers for one set; an unknown id has no effect. Each box is copied before it is
// removed, because the chunks under it must be populated again without the blocker. It must not
// run while population jobs hold the polygons' points.
void MapZoneChunkMgr::RemoveBlockers(uint32_t setId) {
    TArray<uint32_t>** set = m_sets.Get(setId);
    if (!set)
        return;
    TArray<uint32_t>* ids = *set;
    CBpBatch* batch = m_blockerBroadphase->CreateBatch();
    TArray<MapRect> rects;
    for (uint32_t id : *ids) {
        const BpBox& box = m_blockerBroadphase->GetBox(id);
        rects.Add({box.rect.x0, box.rect.y0, box.rect.x1, box.rect.y1});
        batch->RemoveBox(id);
        if (TArray<Coord2f>** polygon = m_polygons.Get(id)) {
            MemDelete(*polygon);
            m_polygons.Remove(id);
        }
    }
    batch->Commit();
    MemDelete(ids);
    m_sets.Remove(setId);
    for (const MapRect& r : rects)
        ReleaseTouched(r);
}

void MapZoneChunkMgr::QuerySegment(const Coord3f& start, const Coord3f& direction, TArray<void*>* hits) {
    ForEachBatch([&](MapZoneModel* batch) { batch->TestSegment(start, direction, hits); });
}

void MapZoneChunkMgr::RefreshGraphics() {
    const unsigned detail = MapPrefGet(MAP_PREF_REFLECTION) > 1 ? 3 : 2;
    ForEachBatch([detail](MapZoneModel* batch) { batch->RefreshGraphics(detail); });
}

void MapZoneChunkMgr::FreeAll() {
    for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i)
        ReleaseChunk(m_chunks[i], true);
}

// The flag is stored negated, so a clear bit means fading is on. UpdateCamera reads it when it
// next updates distances, so no batch is touched here.
void MapZoneChunkMgr::SetDistanceFade(bool on) { m_flags = on ? m_flags & ~FLAG_NO_DISTANCE_FADE : m_flags | FLAG_NO_DISTANCE_FADE; }

void MapZoneChunkMgr::SetInstanceLod(bool on) { m_flags = on ? m_flags & ~FLAG_NO_INSTANCE_LOD : m_flags | FLAG_NO_INSTANCE_LOD; }

void MapZoneChunkMgr::SetAllHidden(bool on) {
    m_flags = on ? m_flags | FLAG_ALL_HIDDEN : m_flags & ~FLAG_ALL_HIDDEN;
    ForEachBatch([on](MapZoneModel* batch) { batch->SetHidden(on); });
}

void MapZoneChunkMgr::SetShown(bool on) {
    m_flags = on ? m_flags | FLAG_SHOWN : m_flags & ~FLAG_SHOWN;
    ForEachBatch([on](MapZoneModel* batch) { batch->Show(on, true); });
}

void MapZoneChunkMgr::SetDisplayFlag8(bool on) {
    m_flags = on ? m_flags | FLAG_DISPLAY_8 : m_flags & ~FLAG_DISPLAY_8;
    ForEachBatch([on](MapZoneModel* batch) { batch->SetModelSwitch(on); });
}

void MapZoneChunkMgr::SetPaused(bool on) {
    m_flags = on ? m_flags | FLAG_PAUSED : m_flags & ~FLAG_PAUSED;
    ForEachBatch([on](MapZoneModel* batch) { batch->SetPaused(on); });
}

void MapZoneChunkMgr::CycleDisplayFlags() {
    const uint32_t display = m_flags & (FLAG_DISPLAY_8 | FLAG_DISPLAY_20);
    // Steps from neither flag to the first, then the second, then neither; both set at once also
    // goes to neither. The batches get the same switch value for either flag.
    const uint32_t next = display == 0 ? FLAG_DISPLAY_8 : display == FLAG_DISPLAY_8 ? FLAG_DISPLAY_20 : 0;
    m_flags = (m_flags & ~(FLAG_DISPLAY_8 | FLAG_DISPLAY_20)) | next;
    ForEachBatch([next](MapZoneModel* batch) { batch->SetModelSwitch(next != 0); });
}

MapZoneChunkMgr::Stats MapZoneChunkMgr::GetStats() {
    Stats stats = {0, 0, 0, 0, 0, 0, 0};
    for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i) {
        stats.batches += m_chunks[i].batches.Count();
        for (MapZoneModel* batch : m_chunks[i].batches) {
            const unsigned instances = batch->InstanceCount();
            stats.instances += instances;
            stats.drawn += batch->DrawnCount();
            // A batch counts with all its instances, and one that is still fading counts as
            // changing even if it is also marked hidden. Instances left over from released batches
            // are counted apart, in fading.
            if (batch->State() & (MapZoneModel::FADING_IN | MapZoneModel::FADING_OUT))
                stats.changing += instances;
            else if (batch->State() & MapZoneModel::FADE_HIDDEN)
                stats.faded += instances;
        }
        stats.fading += m_chunks[i].freeing.Count();
        stats.waiting += m_chunks[i].needsPopulation;
    }
    return stats;
}
