// The occlusion object manager: the PropIDMap, the tome, static and dynamic
// handles with their compaction, and the grid of dynamic boxes.

#include "Engine/Gr/GrOcclusion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"

namespace {

// Three 32-bit words: the object number, then the two halves of its key.
constexpr uint32_t PROPIDMAP_ELEMENT_BYTES = 12;
// Cells divide x and y alone; the plane test gives them this reach up and down.
constexpr float CELL_Z_EXTENT = 100000.0f;

using Box = GrOcclusionBox;

// A user of 0 marks the entry as free.
struct StaticEntry {
    uintptr_t user;
    void* scene;
};

using Slot = GrOcclusionSlot;

// The rectangle of cells a box covers.
struct CellRect {
    // Both ends are inclusive, so a box within one cell has x0 == x1 and y0 == y1.
    uint32_t x0, y0, x1, y1;
    bool operator==(const CellRect&) const = default;
};

// Keeps two kinds of objects. A static handle leads straight to an entry by type and index. A
// dynamic handle leads through m_handleToSlot to a slot, so the slots can stay dense and move
// while the handle keeps its value. The cells hold dynamic handles alone, and m_handleCells
// records for each placed handle the cells it sits in. Slots, handle table and cells must change
// together.
class CIGrOcclusionObjectManager {
public:
    ~CIGrOcclusionObjectManager() {
        Unload();
        // Unload keeps the tome buffer for the next tome, so it is freed here.
        if (m_tomeBuffer)
            MEM_FREE(m_tomeBuffer);
        ClearCells();
    }

    bool m_active = false;
    bool m_propIdMapLoaded = false;
    bool m_tomeLoaded = false;
    uint8_t* m_tomeBuffer = nullptr;
    uint32_t m_tomeBufferBytes = 0;
    uint32_t m_tomeObjects = 0;
    // Goes up with each tome loaded and is part of a dynamic handle, so handles from before the
    // load stop matching. It wraps at its mask.
    uint32_t m_generation = 0;
    uint32_t m_staticWaterCount = 0;
    bool m_countWarned = false;
    TArray<StaticEntry> m_occlusionInstances[GR_OCCLUSION_STATIC_TYPES];
    // The number of entries in use per type, which can be below the length of the array.
    uint32_t m_instanceCounts[GR_OCCLUSION_STATIC_TYPES] = {};
    // Gives -1 for an index that is free.
    TArray<int32_t> m_handleToSlot;  // m_handleCount entries
    // Indices ready for reuse. Those in m_pendingFrees are unregistered but still own a slot until
    // IGrOcclusionCompactHandles runs.
    TArray<uint32_t> m_freeHandles;
    TArray<Slot> m_slots;
    TArray<uint32_t> m_pendingFrees;
    TDictionary<uint64_t, uint32_t> m_keyToObject;
    TDictionary<uint32_t, uint64_t> m_objectToKey;
    // The grid: cells by (column, row), made on demand.
    TDictionary<uint32_t, GrOcclusionCell*> m_grid;
    // Holds the objects that skip the grid. It is a member and not an entry of m_grid, so it must
    // not be deleted like the other cells.
    GrOcclusionCell m_specialCell = {};
    float m_gridMin[2] = {0, 0};
    float m_gridMax[2] = {0, 0};
    bool m_gridEmpty = true;
    uint32_t m_gridDimensions[2] = {1, 1};
    // Removal goes by this list and not by the box, because the box may map to other cells once
    // the grid has widened.
    TDictionary<uint32_t, TArray<GrOcclusionCell*>> m_handleCells;

    uint32_t HandleCount() const { return m_handleToSlot.Count(); }

    // Drops the PropIDMap along with the tome and its handles, so both have to be loaded again.
    // The generation and the buffer stay.
    void Unload() {
        m_keyToObject.Clear();
        m_objectToKey.Clear();
        ClearCells();
        m_specialCell.handles.Clear();
        m_handleCells.Clear();
        for (uint32_t type = 0; type < GR_OCCLUSION_STATIC_TYPES; ++type) {
            m_occlusionInstances[type].Clear();
            m_instanceCounts[type] = 0;
        }
        m_staticWaterCount = 0;
        m_handleToSlot.Clear();
        m_freeHandles.Clear();
        m_slots.Clear();
        m_pendingFrees.Clear();
        m_active = m_propIdMapLoaded = m_tomeLoaded = false;
        m_tomeObjects = 0;
    }

    void ClearCells() {
        for (auto& entry : m_grid)
            MemDelete(entry.value);
        m_grid.Clear();
        m_gridEmpty = true;
        m_gridDimensions[0] = m_gridDimensions[1] = 1;
    }

    // ---- Grid ----

    CellRect RectOf(const Box& box) const {
        // In the order x0, y0, x1, y1: the minimum of an axis goes to its own place, the maximum
        // two further on.
        uint32_t out[4];
        for (uint32_t axis = 0; axis < 2; ++axis) {
            const float extent = m_gridMax[axis] - m_gridMin[axis];
            const uint32_t last = m_gridDimensions[axis] - 1;
            const auto map = [&](float v) {
                // A grid without extent maps everything to cell 0, and positions outside the grid
                // are clamped to its border cells.
                float t = extent > 0 ? (v - m_gridMin[axis]) / extent : 0.0f;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                // Scales by the last index, so that the far edge still hits a valid cell. With
                // five columns over 0 to 1000, 600 gives 0.6 * 4 = 2.4 and so column 2.
                return static_cast<uint32_t>(t * static_cast<float>(last));
            };
            out[axis] = map(box.min[axis]);
            out[axis + 2] = map(box.max[axis]);
        }
        return {out[0], out[1], out[2], out[3]};
    }

    // Widens the grid to hold the box; true when the cells' layout changed.
    bool Widen(const Box& box) {
        float lo[2] = {box.min[0], box.min[1]}, hi[2] = {box.max[0], box.max[1]};
        // Boxes from outside data may hold NaN: they sit at the origin.
        for (uint32_t axis = 0; axis < 2; ++axis) {
            if (!std::isfinite(lo[axis]) || !std::isfinite(hi[axis]))
                lo[axis] = hi[axis] = 0;
        }
        if (!m_gridEmpty && lo[0] >= m_gridMin[0] && lo[1] >= m_gridMin[1] && hi[0] <= m_gridMax[0] &&
            hi[1] <= m_gridMax[1])
            return false;
        for (uint32_t axis = 0; axis < 2; ++axis) {
            // The first box sets the extent exactly, without slack.
            if (m_gridEmpty) {
                m_gridMin[axis] = lo[axis];
                m_gridMax[axis] = hi[axis];
            } else {
                // A side that grows takes the old extent (at least a cell)
                // beyond the box too: objects that arrive outwards, as map
                // blocks stream in, widen the grid a logarithmic number of
                // times, and each widening places every object again.
                const float slack = std::max(m_gridMax[axis] - m_gridMin[axis], GR_OCCLUSION_CELL_SIZE);
                // For example, a grid from 0 to 1000 that is wider than one cell and meets a box
                // reaching 1200 ends at 2200. The slack was taken before either side moved, so
                // both sides grow by the same measure.
                if (lo[axis] < m_gridMin[axis])
                    m_gridMin[axis] = lo[axis] - slack;
                if (hi[axis] > m_gridMax[axis])
                    m_gridMax[axis] = hi[axis] + slack;
            }
            // One more than the whole cells that fit, since RectOf spreads the extent over the
            // last index. The cap of 4096 keeps columns and rows within the 16 bits each has in
            // the cell key; a larger area gets larger cells.
            const float cells = std::floor((m_gridMax[axis] - m_gridMin[axis]) / GR_OCCLUSION_CELL_SIZE) + 1;
            m_gridDimensions[axis] = static_cast<uint32_t>(std::min(cells, 4096.0f));
        }
        m_gridEmpty = false;
        return true;
    }

    GrOcclusionCell* CellAt(uint32_t column, uint32_t row) {
        ASSERTMSG(column < m_gridDimensions[0], "minProj.x < m_gridDimensions.x");
        ASSERTMSG(row < m_gridDimensions[1], "minProj.y < m_gridDimensions.y");
        // Row 2 and column 3 give 0x20003. RemoveFromCells builds the same key from the cell's own
        // fields.
        const uint32_t key = row << 16 | column;
        if (GrOcclusionCell** found = m_grid.Get(key))
            return *found;
        // Allocated on its own, so its address holds while the dictionary grows; m_handleCells
        // depends on that.
        GrOcclusionCell* cell = MemNew<GrOcclusionCell>(MemCategoryGetGrUmbra());
        cell->column = column;
        cell->row = row;
        m_grid.Add(key, cell);
        return cell;
    }

    static void InsertSorted(GrOcclusionCell* cell, uint32_t handle) {
        uint32_t* begin = cell->handles.Data();
        // The handles of a cell stay sorted, which allows the binary search here and in
        // RemoveSorted. A handle that is already present is not added twice.
        const unsigned at = static_cast<unsigned>(std::lower_bound(begin, begin + cell->handles.Count(), handle) - begin);
        if (at < cell->handles.Count() && cell->handles[at] == handle)
            return;
        cell->handles.InsertAt(at) = handle;
    }

    static bool RemoveSorted(GrOcclusionCell* cell, uint32_t handle) {
        uint32_t* begin = cell->handles.Data();
        const unsigned at = static_cast<unsigned>(std::lower_bound(begin, begin + cell->handles.Count(), handle) - begin);
        if (at >= cell->handles.Count() || cell->handles[at] != handle)
            return false;
        cell->handles.RemoveAt(at);
        return true;
    }

    bool StaysSpecial(const Slot& slot) const;

    // The handle must not be in any cell yet, as its list of cells is added anew at the end. The
    // box is read from the slot, so it has to be up to date before the call.
    void Insert(uint32_t handle, const Slot& slot) {
        TArray<GrOcclusionCell*> cells;
        if (StaysSpecial(slot)) {
            InsertSorted(&m_specialCell, handle);
            cells.Add(&m_specialCell);
        } else {
            const CellRect rect = RectOf(slot.box);
            for (uint32_t row = rect.y0; row <= rect.y1; ++row) {
                for (uint32_t column = rect.x0; column <= rect.x1; ++column) {
                    GrOcclusionCell* cell = CellAt(column, row);
                    InsertSorted(cell, handle);
                    cells.Add(cell);
                }
            }
        }
        m_handleCells.Add(handle, std::move(cells));
    }

    // Does nothing for a handle that has no cells, for instance one already unregistered.
    void RemoveFromCells(uint32_t handle) {
        TArray<GrOcclusionCell*>* cells = m_handleCells.Get(handle);
        if (!cells)
            return;
        for (GrOcclusionCell* cell : *cells) {
            const bool removed = RemoveSorted(cell, handle);
            ASSERTMSG(removed, "removed");
            // Cells left empty are deleted at once, so a missing cell means no objects there. The
            // dictionary entry goes first, because its key is read from the cell.
            if (cell != &m_specialCell && cell->handles.Count() == 0) {
                m_grid.Remove(cell->row << 16 | cell->column);
                MemDelete(cell);
            }
        }
        m_handleCells.Remove(handle);
    }

    // A wider grid maps every box anew: every dynamic object is placed again.
    void Rebuild() {
        // The handles are copied out first, because RemoveFromCells changes the dictionary that
        // this loop walks.
        TArray<uint32_t> handles;
        for (auto& entry : m_handleCells)
            handles.Add(entry.key);
        for (const uint32_t handle : handles)
            RemoveFromCells(handle);
        // ClearCells would also reset the extent that Widen has just set, and the objects would
        // all land in one cell.
        ClearCellsKeepExtent();
        for (const uint32_t handle : handles) {
            const int32_t slot = m_handleToSlot[handle & GR_OCCLUSION_INDEX_MASK];
            if (slot >= 0)
                Insert(handle, m_slots[static_cast<unsigned>(slot)]);
        }
    }

    void ClearCellsKeepExtent() {
        for (auto& entry : m_grid)
            MemDelete(entry.value);
        m_grid.Clear();
    }

    // For a handle that is not in a cell yet. The others are placed again first, since Rebuild
    // takes its handles from m_handleCells and would not know this one.
    void Place(uint32_t handle, const Slot& slot) {
        if (!StaysSpecial(slot) && Widen(slot.box))
            Rebuild();
        Insert(handle, slot);
    }

    // ---- Handles ----

    uint32_t Current(uint32_t index) const { return index | m_generation << GR_OCCLUSION_GENERATION_SHIFT; }

    // The shift binds before the mask, so this compares the generation field alone.
    bool IsCurrent(uint32_t handle) const {
        return (handle >> GR_OCCLUSION_GENERATION_SHIFT & GR_OCCLUSION_GENERATION_MASK) == m_generation;
    }

    // Gives null for a static, outdated or freed handle. An unregistered one still finds its slot,
    // with user 0, until compaction. The pointer holds only while m_slots neither grows nor is
    // compacted.
    Slot* DynamicSlot(uint32_t handle) {
        if (handle == GR_OCCLUSION_NO_HANDLE || (handle & GR_OCCLUSION_STATIC) || !IsCurrent(handle))
            return nullptr;
        const uint32_t index = handle & GR_OCCLUSION_INDEX_MASK;
        if (index >= HandleCount() || m_handleToSlot[index] < 0)
            return nullptr;
        return &m_slots[static_cast<unsigned>(m_handleToSlot[index])];
    }

    // Checks type and index but no generation, and the entry it finds may be a free one.
    StaticEntry* StaticSlot(uint32_t handle) {
        if (handle == GR_OCCLUSION_NO_HANDLE || !(handle & GR_OCCLUSION_STATIC))
            return nullptr;
        const uint32_t type = handle >> GR_OCCLUSION_TYPE_SHIFT & 0xF;
        const uint32_t index = handle & GR_OCCLUSION_INDEX_MASK;
        if (type >= GR_OCCLUSION_STATIC_TYPES || index >= m_occlusionInstances[type].Count())
            return nullptr;
        return &m_occlusionInstances[type][index];
    }
};

// Null until Manager first runs. The queries test it directly, so that asking does not create the
// object.
CIGrOcclusionObjectManager* s_ocMgr = nullptr;
const GrOcclusionKit* s_kit = nullptr;
bool (*s_alwaysVisible)(uintptr_t user) = nullptr;
uint64_t s_occlusionThreadId = 0;

// Objects with GR_OCCLUSION_USER_COMPUTE go into the grid without asking the callback, and without
// a callback none is special.
bool CIGrOcclusionObjectManager::StaysSpecial(const Slot& slot) const {
    return !(slot.user & GR_OCCLUSION_USER_COMPUTE) && s_alwaysVisible && s_alwaysVisible(slot.user);
}

CIGrOcclusionObjectManager& Manager() {
    if (!s_ocMgr) {
        s_ocMgr = MemNew<CIGrOcclusionObjectManager>(MemCategoryGetGrUmbra());
        // The pointer is reset after the deletion, so later queries take the path for no manager.
        StartupRegisterExit([] {
            MemDelete(s_ocMgr);
            s_ocMgr = nullptr;
        });
    }
    return *s_ocMgr;
}

// The first thread to come here becomes the owner, and later calls must come from the same one.
void CheckThread() {
    const uint64_t threadId = ThreadGetCurrentId();
    if (!s_occlusionThreadId)
        s_occlusionThreadId = threadId;
    ASSERTMSG(s_occlusionThreadId == threadId, "s_mainThreadId == threadId");
}

bool OcclusionModeIsStatic(bool refresh) {
    return GrDeviceIsAvailable() && GrDeviceGetMetricValue(GR_METRIC_OCCLUSION_CPU, refresh) == 1;
}

// Copies the bytes, since a blob may start at any address.
uint32_t Read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// key1 takes the low half: 1 and 2 give 0x200000001. Widening before the shift keeps the bits of
// key2.
uint64_t Key(uint32_t key1, uint32_t key2) { return uint64_t{key1} | uint64_t{key2} << 32; }

// Version 1 holds the version, the count and the elements; version 2 has the number of static
// waters before the count. On failure part of the manager may be filled already, and the caller
// clears it.
bool FillPropIdMap(CIGrOcclusionObjectManager& m, const uint8_t* blob, uint32_t bytes) {
    if (bytes < 8)
        return false;
    const uint32_t version = Read32(blob);
    uint32_t offset = 4;
    if (version == 2) {
        if (bytes < 12)
            return false;
        m.m_staticWaterCount = Read32(blob + 4);
        offset = 8;
    } else if (version != 1) {
        LogPrintfA(LOG_DEBUG, "Version mis-match with a PropIDMap.  Re-export the data to update.  Falling back to Umbra OB");
        return false;
    }
    // For version 2 the division still counts 4 header bytes as data, so the second test is
    // needed: 44 bytes give 36 / 12 = 3 elements, but 12 + 36 = 48 does not fit. Its sum is in 64
    // bits so that a huge count cannot wrap.
    const uint32_t count = Read32(blob + offset);
    offset += 4;
    // The count must be what the blob holds, so that no element lies past it.
    if (count != (bytes - 8) / PROPIDMAP_ELEMENT_BYTES ||
        uint64_t{offset} + uint64_t{count} * PROPIDMAP_ELEMENT_BYTES > bytes) {
        LogPrintfA(LOG_DEBUG, "PropIDMap element count did not match calculated count.  Disabling Tome.");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* element = blob + offset + i * PROPIDMAP_ELEMENT_BYTES;
        const uint32_t object = Read32(element);
        const uint64_t key = Key(Read32(element + 4), Read32(element + 8));
        m.m_objectToKey.Add(object, key);
        m.m_keyToObject.Add(key, object);
    }
    return true;
}

}  // namespace

void GrOcclusionSetKit(const GrOcclusionKit* kit) { s_kit = kit; }

void GrOcclusionSetAlwaysVisibleTest(bool (*alwaysVisible)(uintptr_t user)) { s_alwaysVisible = alwaysVisible; }

bool IGrOcclusionStaticOcclusionIsReady() { return s_ocMgr && s_ocMgr->m_propIdMapLoaded && s_ocMgr->m_tomeLoaded; }

// The one place that can set m_active to true, so it has to be called after the map and the tome
// are loaded; loading alone does not activate anything.
void IGrOcclusionRefreshActive() { Manager().m_active = OcclusionModeIsStatic(true) && IGrOcclusionStaticOcclusionIsReady(); }

bool IGrOcclusionIsActive() { return s_ocMgr && s_ocMgr->m_active; }

void IGrOcclusionLoadPropIdMap(const void* blob, uint32_t bytes) {
    CIGrOcclusionObjectManager& m = Manager();
    // Cleared before the early return, so a null blob or another occlusion mode leaves the map
    // marked as not loaded.
    m.m_propIdMapLoaded = false;
    if (!OcclusionModeIsStatic(false) || !blob)
        return;
    m.m_keyToObject.Clear();
    m.m_objectToKey.Clear();
    m.m_staticWaterCount = 0;
    // The water count or some elements may be stored before a failure, hence the clearing below.
    if (!FillPropIdMap(m, static_cast<const uint8_t*>(blob), bytes)) {
        m.m_keyToObject.Clear();
        m.m_objectToKey.Clear();
        m.m_staticWaterCount = 0;
        return;
    }
    m.m_propIdMapLoaded = true;
}

void IGrOcclusionLoadTome(const void* data, uint32_t bytes) {
    if (!OcclusionModeIsStatic(true))
        return;
    CIGrOcclusionObjectManager& m = Manager();
    // Replacing a tome unloads the PropIDMap too, so in that case the map has to be loaded again
    // after this call.
    if (m.m_tomeLoaded)
        IGrOcclusionUnloadTome();
    uint32_t objects = 0;
    // The kit must accept the data and report its object count before anything is copied;
    // otherwise no tome is loaded.
    if (!data || !s_kit || !s_kit->tomeObjectCount || !s_kit->tomeObjectCount(data, bytes, &objects))
        return;
    // A buffer that is large enough is used again; a smaller one is replaced and not grown, since
    // its old content is not needed.
    if (!m.m_tomeBuffer || m.m_tomeBufferBytes < bytes) {
        if (m.m_tomeBuffer)
            MEM_FREE(m.m_tomeBuffer);
        m.m_tomeBufferBytes = std::max(bytes, GR_OCCLUSION_TOME_BUFFER_MIN);
        m.m_tomeBuffer = static_cast<uint8_t*>(MEM_ALLOC(m.m_tomeBufferBytes, MemCategoryGetGrUmbra()));
    }
    std::memcpy(m.m_tomeBuffer, data, bytes);
    m.m_tomeObjects = objects;
    for (uint32_t type = 0; type < GR_OCCLUSION_STATIC_TYPES; ++type)
        m.m_occlusionInstances[type].SetAlloc(std::max(objects, m.m_occlusionInstances[type].Count()));
    m.m_tomeLoaded = true;
    m.m_generation = (m.m_generation + 1) & GR_OCCLUSION_GENERATION_MASK;
}

void IGrOcclusionUnloadTome() {
    if (!s_ocMgr)
        return;
    CheckThread();
    s_ocMgr->Unload();
    IGrDeviceClearStoredVisible();
}

uint32_t IGrOcclusionPropHandle(uint32_t key1, uint32_t key2) {
    if (!s_ocMgr)
        return GR_OCCLUSION_NO_HANDLE;
    const uint32_t* object = s_ocMgr->m_keyToObject.Get(Key(key1, key2));
    // The object number must fit into the index bits of the handle, or it would spill into the
    // type.
    if (!object || *object > GR_OCCLUSION_INDEX_MASK)
        return GR_OCCLUSION_NO_HANDLE;
    return GR_OCCLUSION_STATIC | GR_OCCLUSION_PROP << GR_OCCLUSION_TYPE_SHIFT | *object;
}

uint32_t IGrOcclusionIndexedHandle(uint32_t row, uint32_t column, uint32_t width) {
    // Row 2, column 3 and width 10 give index 23. The product is formed in 64 bits, so that a
    // large one fails the range test and does not wrap into a valid index.
    const uint64_t index = uint64_t{row} * width + column;
    if (index > GR_OCCLUSION_INDEX_MASK)
        return GR_OCCLUSION_NO_HANDLE;
    return GR_OCCLUSION_STATIC | GR_OCCLUSION_INDEXED << GR_OCCLUSION_TYPE_SHIFT | static_cast<uint32_t>(index);
}

uint32_t IGrOcclusionRegisterHandle(uintptr_t user, uint32_t value, const float min[3], const float max[3]) {
    CheckThread();
    ASSERTMSG(IGrOcclusionStaticOcclusionIsReady(), "IGrOcclusionStaticOcclusionIsReady()");
    if (!IGrOcclusionStaticOcclusionIsReady())
        return GR_OCCLUSION_NO_HANDLE;
    CIGrOcclusionObjectManager& m = Manager();
    uint32_t index;
    // Freed indices come first. They get here through IGrOcclusionCompactHandles, not directly
    // when a handle is unregistered.
    if (m.m_freeHandles.Count()) {
        index = m.m_freeHandles.Pop();
    } else {
        // The hard limit is what the index bits can hold. The lower GR_OCCLUSION_DYNAMIC_MAX just
        // logs, and does so once for the life of the manager.
        if (m.HandleCount() > GR_OCCLUSION_INDEX_MASK)
            return GR_OCCLUSION_NO_HANDLE;
        if (m.HandleCount() > GR_OCCLUSION_DYNAMIC_MAX && !m.m_countWarned) {
            m.m_countWarned = true;
            LogPrintfA(LOG_PERF, "Occlusion dynamic object count exceeded max of %i",
                       static_cast<int>(GR_OCCLUSION_DYNAMIC_MAX));
        }
        index = m.HandleCount();
        m.m_handleToSlot.Add(-1);
    }
    // The new slot goes to the end, so its number is the count before the Add below.
    m.m_handleToSlot[index] = static_cast<int32_t>(m.m_slots.Count());
    m.m_slots.Add(Slot{index, value, user, {{0, 0, 0}, {0, 0, 0}}, 0});
    const uint32_t handle = m.Current(index);
    // The object enters with an empty box at the origin, and the next call moves it to its real
    // bounds. An object outside the special cell thereby also widens the grid to include the
    // origin.
    m.Place(handle, m.m_slots.Top());
    IGrOcclusionSetHandleBounds(handle, min, max);
    return handle;
}

void IGrOcclusionRegisterStatic(uint32_t handle, uintptr_t user, void* scene) {
    ASSERTMSG(IGrOcclusionStaticOcclusionIsReady(), "IGrOcclusionStaticOcclusionIsReady()");
    if (!IGrOcclusionStaticOcclusionIsReady() || handle == GR_OCCLUSION_NO_HANDLE || !(handle & GR_OCCLUSION_STATIC))
        return;
    CIGrOcclusionObjectManager& m = Manager();
    const uint32_t type = handle >> GR_OCCLUSION_TYPE_SHIFT & 0xF;
    const uint32_t index = handle & GR_OCCLUSION_INDEX_MASK;
    if (type >= GR_OCCLUSION_STATIC_TYPES)
        return;
    TArray<StaticEntry>& entries = m.m_occlusionInstances[type];
    // The array grows on demand: index 7 makes it 8 entries long.
    if (index >= entries.Count())
        entries.SetCount(index + 1);
    ASSERTMSG(!entries[index].user, "!m_occlusionInstances[handleType][handleArrayIndex].user");
    // Only an entry that was free raises the count, so replacing a user leaves the count right.
    if (!entries[index].user)
        ++m.m_instanceCounts[type];
    entries[index] = {user, scene};
}

bool IGrOcclusionHasStaticWater() { return s_ocMgr && s_ocMgr->m_staticWaterCount != 0; }

// Gives one user and scene to the whole water type and returns a single handle for it, with index
// 0.
uint32_t IGrOcclusionTomeHasStaticWater(uintptr_t user, void* scene) {
    ASSERTMSG(IGrOcclusionStaticOcclusionIsReady(), "IGrOcclusionStaticOcclusionIsReady()");
    ASSERTMSG(IGrOcclusionHasStaticWater(), "TomeHasStaticWater()");
    if (!IGrOcclusionStaticOcclusionIsReady() || !IGrOcclusionHasStaticWater())
        return GR_OCCLUSION_NO_HANDLE;
    CIGrOcclusionObjectManager& m = Manager();
    TArray<StaticEntry>& entries = m.m_occlusionInstances[GR_OCCLUSION_STATIC_WATER];
    // The count comes from the map's data: the entries grow with what is there.
    const uint32_t count = std::min(m.m_staticWaterCount, std::max(m.m_tomeObjects, 1u));
    if (entries.Count() < count)
        entries.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(!entries[i].user, "!m_occlusionInstances[handleType][i].user");
        entries[i] = {user, scene};
    }
    m.m_instanceCounts[GR_OCCLUSION_STATIC_WATER] = count;
    return GR_OCCLUSION_STATIC | GR_OCCLUSION_STATIC_WATER << GR_OCCLUSION_TYPE_SHIFT |
           m.m_generation << GR_OCCLUSION_GENERATION_SHIFT;
}

// A static entry is cleared at once. A dynamic slot stays in place until compaction, and its index
// cannot be reused before then.
void IGrOcclusionUnregisterHandle(uint32_t handle) {
    CheckThread();
    if (!IGrOcclusionStaticOcclusionIsReady() || handle == GR_OCCLUSION_NO_HANDLE)
        return;
    CIGrOcclusionObjectManager& m = Manager();
    // Static handles carry no generation that is checked.
    if (!(handle & GR_OCCLUSION_STATIC) && !m.IsCurrent(handle))
        return;
    const uint32_t index = handle & GR_OCCLUSION_INDEX_MASK;
    if (handle & GR_OCCLUSION_STATIC) {
        const uint32_t type = handle >> GR_OCCLUSION_TYPE_SHIFT & 0xF;
        if (type >= GR_OCCLUSION_STATIC_TYPES)
            return;
        TArray<StaticEntry>& entries = m.m_occlusionInstances[type];
        // The one water handle stands for the entire type, so all of its entries are released
        // together.
        if (type == GR_OCCLUSION_STATIC_WATER) {
            for (StaticEntry& entry : entries) {
                if (entry.user)
                    IGrDeviceForgetStoredVisible(entry.user);
                entry = {};
            }
            m.m_instanceCounts[type] = 0;
        } else if (index < entries.Count() && entries[index].user) {
            // Reached only for an entry in use, so unregistering twice does not lower the count
            // twice.
            IGrDeviceForgetStoredVisible(entries[index].user);
            entries[index] = {};
            --m.m_instanceCounts[type];
        }
        return;
    }
    if (index >= m.HandleCount()) {
        LogPrintfA(LOG_ERROR, "CIGrOcclusionObjectManager::UnRegisterHandle() -- incoming handle was outside of the "
                              "range of allocated handles.");
        return;
    }
    const int32_t slot = m.m_handleToSlot[index];
    if (slot < 0)
        return;
    Slot& s = m.m_slots[static_cast<unsigned>(slot)];
    // A second call before compaction finds the index queued already and does not add it again.
    const bool pending = std::find(m.m_pendingFrees.begin(), m.m_pendingFrees.end(), index) != m.m_pendingFrees.end();
    if (s.user)
        IGrDeviceForgetStoredVisible(s.user);
    // A user of 0 marks the slot as dead; code that walks the slots may meet such a one until
    // compaction.
    s.user = 0;
    s.flags = 0;
    if (!pending)
        m.m_pendingFrees.Add(index);
    m.RemoveFromCells(handle);
}

// The caller's handle is reset in either case, even when the occlusion mode is not static and
// nothing gets unregistered.
void IGrOcclusionReleaseHandle(uint32_t* handle) {
    if (*handle != GR_OCCLUSION_NO_HANDLE && OcclusionModeIsStatic(false))
        IGrOcclusionUnregisterHandle(*handle);
    *handle = GR_OCCLUSION_NO_HANDLE;
}

// Removes the slots of unregistered handles and frees their indices. Slot numbers and slot
// pointers obtained earlier do not hold beyond this call.
void IGrOcclusionCompactHandles() {
    if (!s_ocMgr || !OcclusionModeIsStatic(false))
        return;
    CheckThread();
    CIGrOcclusionObjectManager& m = *s_ocMgr;
    for (const uint32_t index : m.m_pendingFrees) {
        // Looked up anew for each index, because an earlier round may have moved this very slot
        // into a gap.
        const int32_t freed = m.m_handleToSlot[index];
        if (freed < 0)
            continue;
        const unsigned last = m.m_slots.Count() - 1;
        // The last slot fills the gap: of A B C D with B freed, D moves to slot 1, D's index is
        // pointed at 1 and three slots remain. If the freed slot is the last, cutting it off is
        // enough.
        if (static_cast<unsigned>(freed) != last) {
            m.m_slots[static_cast<unsigned>(freed)] = m.m_slots[last];
            m.m_handleToSlot[m.m_slots[static_cast<unsigned>(freed)].handleIndex] = freed;
        }
        m.m_slots.SetCount(last);
        m.m_handleToSlot[index] = -1;
        // Within one generation a reused index yields the same handle value as before, so holders
        // must give up a handle once it is unregistered.
        m.m_freeHandles.Add(index);
    }
    m.m_pendingFrees.Clear();
}

// Stores the bounds and moves the handle to other cells if needed. With z negated, the ends swap
// places as well: 10 to 30 is kept as -30 to -10.
void IGrOcclusionSetHandleBounds(uint32_t handle, const float min[3], const float max[3]) {
    CheckThread();
    if (!s_ocMgr)
        return;
    CIGrOcclusionObjectManager& m = *s_ocMgr;
    Slot* slot = m.DynamicSlot(handle);
    if (!slot)
        return;
    // The grid's boxes have the z axis negated.
    const Box box = {{min[0], min[1], -max[2]}, {max[0], max[1], -min[2]}};
    if (!m.StaysSpecial(*slot)) {
        // Taken under the old extent, so it can be compared with the new rectangle only if the
        // grid did not widen.
        const CellRect before = m.RectOf(slot->box);
        const bool widened = m.Widen(box);
        // Rebuild still places this object by its old box, which is why a widened grid leads to a
        // move below in any case.
        if (widened)
            m.Rebuild();
        slot = m.DynamicSlot(handle);
        if (widened || !(m.RectOf(box) == before)) {
            // The order matters: removal goes by the old cell list, and Insert reads the new box
            // from the slot.
            m.RemoveFromCells(handle);
            slot->box = box;
            m.Insert(handle, *slot);
        }
    }
    // Special objects, and those that stay within the same cells, need no more than this.
    slot->box = box;
}

// Appends the cells that the view rectangle covers and no plane excludes, each marked with
// passFlags, and then the special cell. The pointers hold until the grid changes.
void IGrOcclusionCollectCells(const float (*planes)[4], uint32_t planeCount, const float viewMin[2],
                              const float viewMax[2], uint32_t passFlags, TArray<GrOcclusionCell*>* cells) {
    if (!s_ocMgr)
        return;
    CIGrOcclusionObjectManager& m = *s_ocMgr;
    if (!m.m_gridEmpty) {
        // RectOf reads x and y alone, so z can be 0.
        const Box view = {{viewMin[0], viewMin[1], 0}, {viewMax[0], viewMax[1], 0}};
        const CellRect rect = m.RectOf(view);
        // Must agree with RectOf, which spreads the extent over one step less than there are
        // cells: five columns over 0 to 1000 are 250 wide, so column 2 starts at 500. The lower
        // bound of 1 avoids dividing by zero for a single cell.
        const float cellW = (m.m_gridMax[0] - m.m_gridMin[0]) / static_cast<float>(std::max(m.m_gridDimensions[0] - 1, 1u));
        const float cellH = (m.m_gridMax[1] - m.m_gridMin[1]) / static_cast<float>(std::max(m.m_gridDimensions[1] - 1, 1u));
        for (uint32_t row = rect.y0; row <= rect.y1; ++row) {
            for (uint32_t column = rect.x0; column <= rect.x1; ++column) {
                GrOcclusionCell** found = m.m_grid.Get(row << 16 | column);
                if (!found)
                    continue;
                const float lo[3] = {m.m_gridMin[0] + cellW * static_cast<float>(column),
                                     m.m_gridMin[1] + cellH * static_cast<float>(row), -CELL_Z_EXTENT};
                const float hi[3] = {lo[0] + cellW, lo[1] + cellH, CELL_Z_EXTENT};
                bool inside = true;
                // Stops at the first plane that excludes the cell; with no planes the cells in the
                // rectangle all pass.
                for (uint32_t p = 0; p < planeCount && inside; ++p) {
                    // The box's corner farthest along the plane's normal.
                    const float x = planes[p][0] >= 0 ? hi[0] : lo[0];
                    const float y = planes[p][1] >= 0 ? hi[1] : lo[1];
                    const float z = planes[p][2] >= 0 ? hi[2] : lo[2];
                    // If even this corner is behind the plane, the whole cell is. The test errs
                    // towards keeping: a cell outside the view can pass when no single plane
                    // excludes it.
                    inside = planes[p][0] * x + planes[p][1] * y + planes[p][2] * z + planes[p][3] >= 0;
                }
                if (!inside)
                    continue;
                // Cameras of the multi-camera path collect on workers at once.
                AtomicStoreRelaxed(&(*found)->mark, passFlags);
                cells->Add(*found);
            }
        }
    }
    // Added without any test, even when the grid is empty, so its objects reach each caller.
    AtomicStoreRelaxed(&m.m_specialCell.mark, passFlags);
    cells->Add(&m.m_specialCell);
}

uintptr_t IGrOcclusionGetUser(uint32_t handle) {
    if (!s_ocMgr)
        return 0;
    // The static bit in the handle lets at most one of the two lookups succeed.
    if (const Slot* slot = s_ocMgr->DynamicSlot(handle))
        return slot->user;
    const StaticEntry* entry = s_ocMgr->StaticSlot(handle);
    return entry ? entry->user : 0;
}

uint32_t IGrOcclusionGetFlags(uint32_t handle) {
    const Slot* slot = s_ocMgr ? s_ocMgr->DynamicSlot(handle) : nullptr;
    return slot ? slot->flags : 0;
}

// Returns the box as stored, with z negated, and leaves min and max untouched on failure.
bool IGrOcclusionGetBox(uint32_t handle, float min[3], float max[3]) {
    const Slot* slot = s_ocMgr ? s_ocMgr->DynamicSlot(handle) : nullptr;
    if (!slot)
        return false;
    std::memcpy(min, slot->box.min, sizeof slot->box.min);
    std::memcpy(max, slot->box.max, sizeof slot->box.max);
    return true;
}

void* IGrOcclusionGetScene(uint32_t handle) {
    const StaticEntry* entry = s_ocMgr ? s_ocMgr->StaticSlot(handle) : nullptr;
    return entry ? entry->scene : nullptr;
}

// Includes unregistered slots that still wait for compaction.
uint32_t IGrOcclusionGetDynamicCount() { return s_ocMgr ? s_ocMgr->m_slots.Count() : 0; }

// Slot numbers change at compaction, so a number serves for a walk over the slots and the handle
// for keeping.
uint32_t IGrOcclusionGetDynamicHandle(uint32_t slot) {
    if (!s_ocMgr || slot >= s_ocMgr->m_slots.Count())
        return GR_OCCLUSION_NO_HANDLE;
    return s_ocMgr->Current(s_ocMgr->m_slots[slot].handleIndex);
}

const GrOcclusionSlot* IGrOcclusionGetDynamicSlots(uint32_t* count) {
    *count = s_ocMgr ? s_ocMgr->m_slots.Count() : 0;
    return s_ocMgr ? s_ocMgr->m_slots.Data() : nullptr;
}

const GrOcclusionSlot* IGrOcclusionGetDynamicSlot(uint32_t handle) {
    return s_ocMgr ? s_ocMgr->DynamicSlot(handle) : nullptr;
}

// Counts free indices too, so it does not go down before an unload.
uint32_t IGrOcclusionGetHandleCount() { return s_ocMgr ? s_ocMgr->HandleCount() : 0; }

uint32_t IGrOcclusionGetGeneration() { return s_ocMgr ? s_ocMgr->m_generation : 0; }

unsigned IGrOcclusionGetCellCount(uint32_t handle) {
    // The key is the whole handle with its generation, so an outdated handle gives 0.
    const TArray<GrOcclusionCell*>* cells = s_ocMgr ? s_ocMgr->m_handleCells.Get(handle) : nullptr;
    return cells ? cells->Count() : 0;
}

bool IGrOcclusionIsInSpecialCell(uint32_t handle) {
    const TArray<GrOcclusionCell*>* cells = s_ocMgr ? s_ocMgr->m_handleCells.Get(handle) : nullptr;
    // The count alone would not do, as an object in the grid may also sit in a single cell.
    return cells && cells->Count() == 1 && (*cells)[0] == &s_ocMgr->m_specialCell;
}
