/*
 * Keeps the terrain chunks around a moving viewer in existence and brings them up to date in small
 * paid steps. ViewerUpdate sets the budget and moves the active rectangle, which releases chunks
 * left behind and requests new ones; Step then spends the budget on queued work, from building and
 * level of detail through triangulation to materials. Chunk flags record which queue or list a
 * chunk is in, so they have to change together with those lists. Finished chunks collect in the
 * install list and are installed in a batch when the task stamp changes.
 */
#include "Engine/Map/TerrainClient/TrnClient.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/TerrainClient/TrnChunkInstall.h"
#include "Engine/Map/TerrainClient/TrnChunkModel.h"

namespace {

constexpr uint32_t TRN_UPD_NEAR_DETAIL = 0x1;
constexpr uint32_t TRN_UPD_PAUSED = 0x2;
// Stays set until Reevaluate clears it, so a move made while work is still queued is not lost.
constexpr uint32_t TRN_UPD_NEW_CELL = 0x4;
// Tells the next ViewerUpdate that no step has used the current budget yet.
constexpr uint32_t TRN_UPD_NO_STEP = 0x8;
constexpr int32_t TRN_BUDGET_VALUES[MAP_TERRAIN_BUDGETS] = {3, 5, TRN_BUDGET_UNLIMITED};
// The largest swap distance that still fits the largest terrain (128 chunks a side).
constexpr float TRN_SWAP_DISTANCE_MAX = 128.0f * 3072.0f;

// Rounds toward minus infinity where C++ division truncates toward zero: -1 / 2 gives -1 here, not
// 0. The divisor b must be positive.
int TrnClientFloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The cell of a distance from the terrain's edge. A viewer far off the
// terrain (or at no number at all) stands in the farthest cell this keeps,
// where the chunk arithmetic still fits an int; the terrain is at most 256
// cells a side.
constexpr float TRN_CELL_LIMIT = float(1 << 20);
// Clamps before the conversion, since casting a float that does not fit an int is undefined. A NaN
// fails both comparisons and ends at the negative limit.
int TrnClientCell(float distance, float cell) {
    const float c = floorf(distance / cell);
    return c >= TRN_CELL_LIMIT ? int(TRN_CELL_LIMIT) : c > -TRN_CELL_LIMIT ? int(c) : -int(TRN_CELL_LIMIT);
}

}  // namespace

CTrnClient::CTrnClient(const TrnClientTerrain& terrain) : m_terrain(terrain), m_region(this, terrain.pins.chunkDims) {
    const Coord2u dims = terrain.pins.chunkDims;
    // The grid's origin is the rectangle's x0 and y1 corner: columns grow with x, rows grow as y
    // falls.
    m_mgr.Init({dims.x * CHUNK_CELLS, dims.y * CHUNK_CELLS}, terrain.pins.rect.x0, terrain.pins.rect.y1);
    m_materials.Create({dims.x * CHUNK_CELLS, dims.y * CHUNK_CELLS});
    m_lod.gridDims = dims;
    m_transform.SetIdentity();
    // One chunk's vertices at the largest vertex size, reused for each chunk that RunTriangulation
    // models.
    m_vertexScratch.SetCount(TRN_CHUNK_VERTS * CHUNK_MAX_VERT_SIZE);
}

// Gives back the pin that CreateRect took for each chunk still alive; ReleaseRect has already done
// so for the others.
CTrnClient::~CTrnClient() {
    m_tasks.Clear();
    const Coord2u dims = m_mgr.GetGridDims();
    for (unsigned y = 0; y < dims.y; ++y) {
        for (unsigned x = 0; x < dims.x; ++x) {
            if (m_mgr.Get({x, y})) PinChunk({x, y}, false);
        }
    }
}

void CTrnClient::SetViewRadius(float distance) {
    // The distance comes from the map file: keep it finite and within what a terrain can hold before rounding.
    const float d = std::isfinite(distance) ? std::clamp(distance, 0.0f, TRN_SWAP_DISTANCE_MAX) : 0.0f;
    // Whole chunks of 3072 units, at least 3: a distance of 14000 gives 4.56 and so 5.
    // MoveActiveRect reads the radius, so the active rectangle keeps its size until the viewer
    // enters another chunk.
    m_radius = std::max(3u, static_cast<unsigned>(lroundf(d / 3072.0f)));
}

void CTrnClient::SetBudget(unsigned level) {
    ASSERTMSG(level < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
    m_budget = TRN_BUDGET_VALUES[level];
}

// A floor for steps that are called with budget 0; an explicit budget passed to Step ignores it.
void CTrnClient::SetMinBudget(unsigned level) {
    ASSERTMSG(level < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
    m_minBudget = TRN_BUDGET_VALUES[level];
}

void CTrnClient::Enable(bool on) {
    if (on) m_flags &= ~TRN_UPD_PAUSED;
    else m_flags |= TRN_UPD_PAUSED;
}

// Flag 1 is the bit that CreateRect turns into CHUNK_FLAG_BOX_TABLES_PENDING, so this request also
// asks for the error and peak tables to be computed again.
void CTrnClient::SetFullDetailRadius(float radius) {
    m_fullDetailRadius = radius;
    ++m_generation;
    RequestRect(m_active, 1);
}

bool CTrnClient::IsBuildable(const CTrnChunk* chunk) const {
    return chunk && !(m_terrain.chunkFlags(m_terrain.context, {unsigned(chunk->m_coord.x), unsigned(chunk->m_coord.y)}) &
                      TRN_CHUNK_FLAG_NO_BUILD);
}

void CTrnClient::ViewerUpdate(const Coord3f& pos, const Coord3f& pos2, bool stepFollows) {
    const MapRect& rect = m_terrain.pins.rect;
    const Coord2u dims = m_terrain.pins.chunkDims;
    const int col = TrnClientCell(pos.x - rect.x0, TRN_VIEW_CELL), row = TrnClientCell(rect.y1 - pos.y, TRN_VIEW_CELL);
    // Chunks near the viewer with detail pending raise the budget.
    static constexpr int OFFSETS[4][4][2] = {{{-1, -1}, {0, -1}, {-1, 0}, {0, 0}},
                                             {{0, -1}, {1, -1}, {1, 0}, {0, 0}},
                                             {{-1, 0}, {-1, 1}, {0, 1}, {0, 0}},
                                             {{1, 0}, {0, 1}, {1, 1}, {0, 0}}};
    // Two view cells make one chunk, and q tells which quarter of the chunk the viewer is in. View
    // cell (5, 2) is chunk (2, 1) with q = 1, the upper right quarter, so the chunks (2, 0), (3,
    // 0), (3, 1) and (2, 1) are tested: the three nearest neighbours and the chunk itself.
    const int cx = TrnClientFloorDiv(col, 2), cy = TrnClientFloorDiv(row, 2);
    const unsigned q = unsigned(col - 2 * cx) + 2 * unsigned(row - 2 * cy);
    bool near = false;
    for (const auto& o : OFFSETS[q]) {
        const int x = cx + o[0], y = cy + o[1];
        if (x < 0 || y < 0 || x >= int(dims.x) || y >= int(dims.y)) continue;
        const CTrnChunk* chunk = m_mgr.Get({unsigned(x), unsigned(y)});
        near = near || (chunk && chunk->FlagTest(CHUNK_FLAG_DETAIL_PENDING));
    }
    m_flags = near ? (m_flags | TRN_UPD_NEAR_DETAIL) : (m_flags & ~TRN_UPD_NEAR_DETAIL);

    const float dx = pos.x - m_pos.x, dy = pos.y - m_pos.y;
    // A jump of more than one view cell since the last update lifts the limit. Otherwise nearby
    // pending detail adds 10 to what is left, so the budget climbs over successive updates, and
    // with none it falls back to 3.
    const int32_t value = dx * dx + dy * dy > TRN_VIEW_CELL * TRN_VIEW_CELL ? TRN_BUDGET_UNLIMITED
                          : near                                           ? m_budget + 10
                                                                           : 3;
    // The previous update had no step after it, so its budget is still unspent. Taking the larger
    // value keeps, for example, an unlimited budget from a jump from being cut to 3 by the next
    // small move.
    if (m_flags & TRN_UPD_NO_STEP) {
        m_budget = std::max(m_budget, value);
        m_flags &= ~TRN_UPD_NO_STEP;
    } else {
        m_budget = value;
    }
    if (!stepFollows) m_flags |= TRN_UPD_NO_STEP;

    // Half a chunk of movement is enough to have the level of detail looked at again, while the
    // active rectangle moves only when the chunk cell itself changes.
    if (col != m_halfCell.x || row != m_halfCell.y) {
        m_halfCell = {col, row};
        ++m_generation;
        const Coord2i cell = {TrnClientCell(pos.x - rect.x0, TRN_CHUNK_WORLD), TrnClientCell(rect.y1 - pos.y, TRN_CHUNK_WORLD)};
        if (cell.x != m_cell.x || cell.y != m_cell.y) {
            m_cell = cell;
            MoveActiveRect(cell);
        }
        m_flags |= TRN_UPD_NEW_CELL;
    }
    // Stored after the jump test above, which measures from the previous position.
    m_pos = pos;
    m_pos2 = pos2;
}

void CTrnClient::MoveActiveRect(Coord2i cell) {
    const Coord2u dims = m_terrain.pins.chunkDims;
    const int r = int(m_radius);
    auto clampTo = [](int v, unsigned limit) { return unsigned(std::min(std::max(v, 0), int(limit))); };
    // Upper bounds are exclusive. Cell 5 with radius 3 on a terrain 16 chunks wide covers 2 to 9,
    // which is seven columns. Far off the terrain both bounds clamp to the same value and the
    // rectangle is empty.
    const TrnChunkRect next = {clampTo(cell.x - r, dims.x), clampTo(cell.y - r, dims.y), clampTo(cell.x + r + 1, dims.x),
                               clampTo(cell.y + r + 1, dims.y)};
    const TrnChunkRect old = m_active;
    if (next.x0 == old.x0 && next.y0 == old.y0 && next.x1 == old.x1 && next.y1 == old.y1) return;
    const TrnChunkRect overlap = {std::max(old.x0, next.x0), std::max(old.y0, next.y0), std::min(old.x1, next.x1),
                                  std::min(old.y1, next.y1)};
    if (!overlap.Empty() && !old.Empty()) {
        // The part of r beside the overlap, at r's full height. Moving from columns 2..9 to 3..10
        // leaves the overlap 3..9, so the old rectangle gives 2..3 and the new one 9..10.
        auto sideBand = [&overlap](const TrnChunkRect& r) {
            return overlap.x0 == r.x0 ? TrnChunkRect{overlap.x1, r.y0, r.x1, r.y1} : TrnChunkRect{r.x0, r.y0, overlap.x0, r.y1};
        };
        // The part above or below, limited to the overlap's columns so that the corner already
        // covered by the side band is not handled twice. Without vertical movement it is empty.
        auto endBand = [&overlap](const TrnChunkRect& r) {
            return overlap.y0 == r.y0 ? TrnChunkRect{overlap.x0, overlap.y1, overlap.x1, r.y1}
                                      : TrnChunkRect{overlap.x0, r.y0, overlap.x1, overlap.y0};
        };
        ReleaseRect(sideBand(old));
        ReleaseRect(endBand(old));
        RequestRect(sideBand(next), 0);
        RequestRect(endBand(next), 0);
    } else {
        if (!old.Empty()) ReleaseRect(old);
        if (!next.Empty()) RequestRect(next, 0);
    }
    // Set last, so the releases and requests above still see the old rectangle in m_active.
    m_active = next;
}

void CTrnClient::RequestRect(const TrnChunkRect& rect, uint32_t flags) { m_region.RequestRect(rect, flags); }

void CTrnClient::CreateRect(const TrnChunkRect& rect, uint32_t flags) {
    // The whole rectangle shares one generation, which its tasks carry as their stamp.
    ++m_generation;
    bool changed = false;
    for (unsigned y = rect.y0; y < rect.y1; ++y) {
        for (unsigned x = rect.x0; x < rect.x1; ++x) {
            CTrnChunk* chunk = m_mgr.Get({x, y});
            // A chunk is pinned once, when it is created. One that already exists keeps its pin
            // and just gets its tasks queued again.
            if (!chunk) {
                chunk = m_mgr.Create({x, y}, m_materials.GetUv({x, y}));
                PinChunk({x, y}, true);
            }
            // Such a chunk exists and stays pinned but gets no work, so it is never built from
            // here.
            if (!IsBuildable(chunk)) continue;
            const uint32_t before = chunk->m_flags;
            if (flags & 1) chunk->FlagSet(CHUNK_FLAG_BOX_TABLES_PENDING);
            m_tasks.Add(TASK_BUILD, m_generation, chunk);
            m_tasks.Add(TASK_LOD, m_generation, chunk);
            m_tasks.Add(TASK_MATERIAL_REQUEST, m_generation, chunk);
            changed = changed || chunk->m_flags != before;
        }
    }
    // One triangulation task serves all chunks of the rectangle, and it is added only if queuing
    // changed some chunk's flags.
    if (changed) m_tasks.AddTriangulation(m_generation);
}

void CTrnClient::ReleaseRect(const TrnChunkRect& rect) {
    if (rect.Empty()) return;
    // Finishes a triangulation under way before chunks disappear, since its lists and progress
    // counters refer to them. The loop ends when the task is popped or can make no more progress.
    if (m_tasks.ActiveTask() == TASK_TRIANGULATION) {
        int64_t units = int64_t(TRN_BUDGET_UNLIMITED) * 1000;
        while (m_tasks.ActiveTask() == TASK_TRIANGULATION && RunTriangulation(&units)) {
        }
    }
    for (unsigned y = rect.y0; y < rect.y1; ++y) {
        for (unsigned x = rect.x0; x < rect.x1; ++x) {
            CTrnChunk* chunk = m_mgr.Get({x, y});
            if (!chunk) continue;
            // This flag is set between the two phases of RunBuild, while the chunk's task is at
            // the head of the build queue, so popping the head drops the right task.
            if (chunk->FlagTest(CHUNK_FLAG_BUILDING)) {
                m_tasks.Pop(TASK_BUILD);
                chunk->FlagClear(CHUNK_FLAG_BUILDING);
            }
            if (chunk->FlagTest(CHUNK_FLAG_BUILD_QUEUED)) m_tasks.RemoveChunk(TASK_BUILD, {x, y});
            if (chunk->FlagTest(CHUNK_FLAG_LOD_QUEUED)) m_tasks.RemoveChunk(TASK_LOD, {x, y});
            // One flag stands for both material queues, because a chunk passes from the request to
            // the assignment with it set; both are searched.
            if (chunk->FlagTest(CHUNK_FLAG_MATERIAL_QUEUED)) {
                m_tasks.RemoveChunk(TASK_MATERIAL_REQUEST, {x, y});
                m_tasks.RemoveChunk(TASK_MATERIAL_ASSIGN, {x, y});
            }
            chunk->FlagClear(CHUNK_FLAG_BUILD_QUEUED | CHUNK_FLAG_LOD_QUEUED | CHUNK_FLAG_MATERIAL_QUEUED);
            // Install asserts that each listed chunk exists and is built, so the entry has to go
            // before the chunk does. The last entry fills the gap, which means the list keeps no
            // order.
            if (chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) {
                unsigned i = 0;
                while (i < m_install.Count() && !(m_install[i].x == x && m_install[i].y == y)) ++i;
                ASSERTMSG(i < m_install.Count(), "ptr != term");
                m_install[i] = m_install.Top();
                m_install.Pop();
            }
            // Neighbours are unlinked first because RunTriangulation follows m_neighbour pointers.
            // The pin goes last, since the chunk's heights pointer comes from the pinned terrain
            // data.
            m_mgr.UnlinkNeighbours({x, y});
            m_mgr.Destroy({x, y});
            PinChunk({x, y}, false);
        }
    }
}

void CTrnClient::Reevaluate() {
    m_flags &= ~TRN_UPD_NEW_CELL;
    bool changed = false;
    for (unsigned y = m_active.y0; y < m_active.y1; ++y) {
        for (unsigned x = m_active.x0; x < m_active.x1; ++x) {
            CTrnChunk* chunk = m_mgr.Get({x, y});
            if (!chunk || !chunk->IsBuilt() || !IsBuildable(chunk)) continue;
            const uint32_t before = chunk->m_flags;
            // Crossing the full-detail radius affects the index list, the vertex format and the
            // material, so the chunk goes through building and material work again and not just
            // level of detail.
            if (TrnChunkUpdateFullDetailRange(chunk, m_fullDetailRadius, m_pos)) {
                m_tasks.Add(TASK_BUILD, m_generation, chunk);
                m_tasks.Add(TASK_LOD, m_generation, chunk);
                m_tasks.Add(TASK_MATERIAL_REQUEST, m_generation, chunk);
            }
            m_tasks.Add(TASK_LOD, m_generation, chunk);
            changed = changed || chunk->m_flags != before;
        }
    }
    if (changed) m_tasks.AddTriangulation(m_generation);
}

// The flag keeps a chunk from being listed twice. Unbuilt chunks are turned away because Install
// asserts that they are built.
void CTrnClient::MarkInstall(CTrnChunk* chunk) {
    if (!chunk->IsBuilt() || chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) return;
    chunk->FlagSet(CHUNK_FLAG_AWAITING_INSTALL);
    m_install.Add({unsigned(chunk->m_coord.x), unsigned(chunk->m_coord.y)});
}

// Has no test for a built chunk: both callers in RunTriangulation check that first. TrnChunkModel
// clears the flag, after which the chunk can be listed again.
void CTrnClient::MarkModeling(CTrnChunk* chunk) {
    if (chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING)) return;
    chunk->FlagSet(CHUNK_FLAG_AWAITING_MODELING);
    m_modeling.Add({unsigned(chunk->m_coord.x), unsigned(chunk->m_coord.y)});
}

void CTrnClient::Install() {
    const TrnInstallArgs args = {m_transform, true, m_terrain.pins.chunkDims.x,
                                 m_mgr.GetModelLayerHigh() ? TRN_RENDER_LEVEL_HIGH : TRN_RENDER_LEVEL_LOW, &m_materials};
    for (const Coord2u coord : m_install) {
        CTrnChunk* chunk = m_mgr.Get(coord);
        ASSERTMSG(chunk && chunk->IsBuilt() && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL),
                  "ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)");
        TrnChunkInstall(chunk, args);
        ++m_stats.installs;
    }
    m_install.Clear();
}

void CTrnClient::Step(int32_t budget) {
    if (m_flags & TRN_UPD_PAUSED) return;
    m_region.ProcessPending(m_active);
    // With no work queued, a pending move is handled at once; with work queued it waits for the
    // next change of stamp in the loop below.
    if (!m_tasks.Total() && (m_flags & TRN_UPD_NEW_CELL)) {
        Reevaluate();
        if (!m_tasks.Total()) return;
    }
    // One budget point buys 1000 units, the scale of all costs below. What is left at the end is
    // not carried over to the next step.
    const int32_t b = budget ? budget : std::max(m_budget, m_minBudget);
    int64_t units = int64_t(b) * 1000;
    // The stored budget decays even when the caller passes its own: 13 becomes 12 and so on down
    // to 3, while an unlimited one lasts for a single step.
    m_budget = m_budget == TRN_BUDGET_UNLIMITED ? 3 : std::max(3, m_budget - 1);
    if (units <= 0) return;
    const int64_t start = units;
    for (;;) {
        const uint32_t stamp = m_tasks.CurrentStamp();
        // A new stamp means that the work of the previous generation is through, so its chunks are
        // installed together instead of one at a time.
        if (int64_t(stamp) != m_lastStamp) {
            Install();
            m_lastStamp = stamp;
            if (m_flags & TRN_UPD_NEW_CELL) Reevaluate();
        }
        bool progress;
        switch (m_tasks.ActiveTask()) {
            case TASK_BUILD: progress = RunBuild(&units); break;
            case TASK_LOD: progress = RunLod(&units); break;
            case TASK_TRIANGULATION: progress = RunTriangulation(&units); break;
            case TASK_MATERIAL_REQUEST: progress = RunMaterialRequest(&units); break;
            case TASK_MATERIAL_ASSIGN: progress = RunMaterialAssign(&units); break;
            default: m_stats.unitsSpent += uint64_t(start - units); return;
        }
        // Everything is done, so generations start again at 0. The -1 equals no uint32_t stamp,
        // which makes the next pass of the loop call Install for the work just finished.
        if (!m_tasks.Total()) {
            m_generation = 0;
            m_lastStamp = -1;
        }
        // No progress means that the task at the head costs more than the units left.
        if (!progress || units <= 0) break;
    }
    m_stats.unitsSpent += uint64_t(start - units);
}

// Works in two paid phases: the first connects the chunk to its heights and neighbours, the second
// computes its tables. Returning false leaves the task at the head with its phase kept, so a later
// step resumes there.
bool CTrnClient::RunBuild(int64_t* units) {
    TrnTaskNode* task = m_tasks.Head(TASK_BUILD);
    ASSERTMSG(task, "task");
    const Coord2u coord = {task->cx, task->cy};
    CTrnChunk* chunk = m_mgr.Get(coord);
    ASSERTMSG(chunk, "chunk");
    if (task->phase == 0) {
        if (*units < 120) return false;
        *units -= 120;
        // A chunk that is being rebuilt keeps its heights and links and goes straight on to the
        // second phase.
        if (!chunk->IsBuilt()) {
            const float* heights = m_terrain.pins.heights[coord.y * m_terrain.pins.chunkDims.x + coord.x];
            if (!heights) {
                // Heights not in memory: the chunk stays unbuilt until it is requested again.
                chunk->FlagClear(CHUNK_FLAG_BUILD_QUEUED);
                m_tasks.Pop(TASK_BUILD);
                return true;
            }
            m_mgr.LinkNeighbours(coord);
            // Has to come before the corners are read, because Height takes its samples from here.
            chunk->m_heights = heights;
            chunk->SetCorners(chunk->Height(0, 0), chunk->Height(32, 0), chunk->Height(0, 32), chunk->Height(32, 32));
            TrnChunkUpdateFullDetailRange(chunk, m_fullDetailRadius, m_pos);
            chunk->FlagSet(CHUNK_FLAG_BUILT);
            ++m_stats.chunksBuilt;
        }
        chunk->FlagSet(CHUNK_FLAG_BUILDING);
        task->phase = 1;
        return true;
    }
    ASSERTMSG(chunk->IsBuilt(), "ChunkIsBuilt(chunk)");
    // The parts add up to 1000 at most, which is one budget point. No single piece of work in this
    // file costs more, so even a budget of 1 gets something done.
    const int64_t cost = std::min<int64_t>(1000, 100 + (chunk->FlagTest(CHUNK_FLAG_FULL_INDEX_BUFFER) ? 30 : 0) +
                                                     (chunk->FlagTest(CHUNK_FLAG_BOX_TABLES_PENDING) ? 870 : 0));
    if (*units < cost) return false;
    *units -= cost;
    if (chunk->FlagTest(CHUNK_FLAG_BOX_TABLES_PENDING)) {
        TrnChunkComputeBoxErrors(chunk);
        TrnChunkComputePeaks(chunk);
        chunk->FlagClear(CHUNK_FLAG_BOX_TABLES_PENDING);
    }
    chunk->FlagClear(CHUNK_FLAG_BUILDING | CHUNK_FLAG_BUILD_QUEUED);
    chunk->FlagSet(CHUNK_FLAG_FORCE_RETRIANGULATE);
    // Needs CHUNK_FLAG_BUILT, which the first phase has set; without it MarkInstall would do
    // nothing.
    MarkInstall(chunk);
    m_tasks.Pop(TASK_BUILD);
    return true;
}

bool CTrnClient::RunLod(int64_t* units) {
    TrnTaskNode* task = m_tasks.Head(TASK_LOD);
    ASSERTMSG(task, "task");
    if (*units < 45) return false;
    *units -= 45;
    CTrnChunk* chunk = m_mgr.Get({task->cx, task->cy});
    // A missing or unbuilt chunk is tolerated: the task is paid for and popped without effect.
    if (chunk) chunk->FlagClear(CHUNK_FLAG_LOD_QUEUED);
    // Chunks whose boxes changed go onto the triangulation list, which RunTriangulation works
    // through later.
    if (chunk && chunk->IsBuilt()) TrnChunkUpdateLod(chunk, m_pos, &m_lod.triangulationList);
    m_tasks.Pop(TASK_LOD);
    return true;
}

// Runs three phases in order: triangulate, pass border splits to neighbours, then model. The
// progress counters are members, so work stops when the units run out and resumes at the same
// entry in a later step. The result is false only when this call could not pay for anything.
bool CTrnClient::RunTriangulation(int64_t* units) {
    TrnTaskNode* task = m_tasks.Head(TASK_TRIANGULATION);
    ASSERTMSG(task, "task");
    bool worked = false;
    if (task->phase == 0) {
        // The count is read again on each pass because triangulating can add chunks to this list.
        for (; m_triProgress < m_lod.triangulationList.Count(); ++m_triProgress) {
            CTrnChunk* chunk = m_mgr.Get(m_lod.triangulationList[m_triProgress]);
            if (!chunk || !chunk->IsBuilt() || !chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) continue;
            // About 200 units plus 1.4 per leaf box: 64 leaves cost (1433 * 64 + 204800) / 1024 =
            // 289. The cap is reached from 572 leaves on.
            const int64_t cost = std::min<int64_t>(1000, (1433 * int64_t(chunk->m_current->LeafCount()) + 204800) / 1024);
            if (*units < cost) return worked;
            *units -= cost;
            TrnChunkTriangulate(chunk, &m_lod);
            TrnChunkRequestResend(chunk, &m_lod);
            MarkModeling(chunk);
            MarkInstall(chunk);
            worked = true;
        }
        task->phase = m_lod.sendList.Count() ? 1 : 2;
    }
    if (task->phase == 1) {
        for (; m_sendProgress < m_lod.sendList.Count(); ++m_sendProgress) {
            const TrnSendEntry e = m_lod.sendList[m_sendProgress];
            CTrnChunk* sender = m_mgr.Get({e.cx, e.cy});
            // The sender is looked up again by its coordinates, and an entry is skipped free of
            // charge if either side is gone or unbuilt.
            CTrnChunk* receiver = sender && sender->IsBuilt() ? sender->m_neighbour[e.dir] : nullptr;
            if (!receiver || !receiver->IsBuilt()) continue;
            if (*units < 5) return worked;
            *units -= 5;
            TrnChunkApplyIncomingSplits(sender, receiver, e.dir, &m_lod);
            // The splits change the receiver's triangles, so it is modeled too, even if it was not
            // on the triangulation list.
            MarkModeling(receiver);
            MarkInstall(receiver);
            worked = true;
        }
        task->phase = 2;
    }
    ASSERTMSG(task->phase == 2, "No valid case for switch variable 'phase'");
    // Modeling waits until all border splits are handed over, since they can still change a
    // chunk's triangle map and would make an earlier index list stale.
    for (; m_modelProgress < m_modeling.Count(); ++m_modelProgress) {
        CTrnChunk* chunk = m_mgr.Get(m_modeling[m_modelProgress]);
        if (!chunk || !chunk->IsBuilt() || !chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING)) continue;
        if (*units < 1000) return worked;
        *units -= 1000;
        // Builds the index list first; the geometry below is made for the chunk in that state.
        TrnChunkModel(chunk);
        const Coord2u coord = m_modeling[m_modelProgress];
        // The word was checked when the materials loaded.
        TrnVertexFormat format;
        // The same distance test picks the high or low material in RunMaterialAssign, so the
        // vertex format and the material have to be kept in agreement.
        const bool formatOk = TrnVertexFormatFromWord(m_materials.GetFlags(coord, m_fullDetailRadius > chunk->m_distance), &format);
        ASSERT(formatOk);
        const uint8_t materialBytes[2] = {m_materials.GetTiling(coord, 1), m_materials.GetTiling(coord, 2)};
        const bool projected = !(ChunkFlags(coord) & TRN_CHUNK_FLAG_PLAIN_UV);
        TrnChunkSetGeometry(chunk, TrnChunkBuildGeometry(chunk, format, materialBytes, m_vertexScratch.Data(),
                                                         &m_indexScratch, projected));
        ++m_stats.chunksModeled;
        worked = true;
    }
    m_tasks.Pop(TASK_TRIANGULATION);
    m_lod.triangulationList.Clear();
    m_lod.sendList.Clear();
    m_modeling.Clear();
    // The counters index the lists just cleared, so they have to be reset with them; otherwise the
    // next triangulation would skip its first entries.
    m_triProgress = m_sendProgress = m_modelProgress = 0;
    return true;
}

bool CTrnClient::RunMaterialRequest(int64_t* units) {
    TrnTaskNode* task = m_tasks.Head(TASK_MATERIAL_REQUEST);
    ASSERTMSG(task, "task");
    CTrnChunk* chunk = m_mgr.Get({task->cx, task->cy});
    ASSERTMSG(chunk, "chunk");
    // An unbuilt chunk, such as one whose heights were not in memory, drops out here at no cost
    // and gets no assignment task.
    if (chunk->IsBuilt()) {
        if (*units < 330) return false;
        *units -= 330;
        m_materials.Request({task->cx, task->cy});
        m_tasks.Add(TASK_MATERIAL_ASSIGN, m_generation, chunk);
    }
    m_tasks.Pop(TASK_MATERIAL_REQUEST);
    return true;
}

bool CTrnClient::RunMaterialAssign(int64_t* units) {
    TrnTaskNode* task = m_tasks.Head(TASK_MATERIAL_ASSIGN);
    ASSERTMSG(task, "task");
    CTrnChunk* chunk = m_mgr.Get({task->cx, task->cy});
    ASSERTMSG(chunk, "chunk");
    if (chunk->IsBuilt()) {
        // The paged image is not ready: retry, the chunk keeps its material meanwhile.
        if (!m_materials.ImageReady()) {
            if (*units < 5) return false;
            *units -= 5;
            // The task stays at the head and counts as progress, so Step calls again until the
            // image is ready or the 5-unit charges have used up the budget.
            return true;
        }
        if (*units < 200) return false;
        *units -= 200;
        const Coord2u coord = {task->cx, task->cy};
        const bool high = m_fullDetailRadius > chunk->m_distance;
        void* material = nullptr;
        void* fader = nullptr;
        m_materials.CreateMaterials(coord, high, (ChunkFlags(coord) & TRN_CHUNK_FLAG_ANIMATED) != 0, &material, &fader);
        TrnChunkSetMaterial(chunk, material, fader);
        // Records which variant the chunk now holds, as decided by its distance at this moment.
        chunk->m_materialHigh = high;
        ++m_stats.materialsAssigned;
        chunk->FlagClear(CHUNK_FLAG_MATERIAL_QUEUED);
        // The new material reaches the scene through the next Install.
        MarkInstall(chunk);
    }
    m_tasks.Pop(TASK_MATERIAL_ASSIGN);
    return true;
}

void CTrnClient::CountTriangles(uint64_t* drawn, uint64_t* fullGrid) const {
    *drawn = *fullGrid = 0;
    for (unsigned y = m_active.y0; y < m_active.y1; ++y) {
        for (unsigned x = m_active.x0; x < m_active.x1; ++x) {
            const CTrnChunk* chunk = m_mgr.Get({x, y});
            if (!chunk || !chunk->IsBuilt()) continue;
            *drawn += chunk->m_triangleCount;
            *fullGrid += TRN_MAX_TRIANGLES;
        }
    }
}

// Walks the whole grid, not just the active rectangle, and steps the chunks whose terrain flags
// mark them as animated.
void CTrnClient::Advance(float dt) {
    const Coord2u dims = m_mgr.GetGridDims();
    for (unsigned y = 0; y < dims.y; ++y) {
        for (unsigned x = 0; x < dims.x; ++x) {
            CTrnChunk* chunk = m_mgr.Get({x, y});
            if (chunk && !chunk->FlagTest(CHUNK_FLAG_DESTRUCTED) && (ChunkFlags({x, y}) & TRN_CHUNK_FLAG_ANIMATED)) {
                TrnChunkAnimate(chunk, dt);
            }
        }
    }
}

float CTrnClient::GetReadyFraction() const {
    const MapHooks& hooks = MapHooksGet();
    unsigned models = 0, ready = 0;
    for (unsigned y = m_active.y0; y < m_active.y1; ++y) {
        for (unsigned x = m_active.x0; x < m_active.x1; ++x) {
            const CTrnChunk* chunk = m_mgr.Get({x, y});
            if (!chunk || !chunk->m_model) continue;
            ++models;
            const bool modelReady = hooks.terrainModelIsReady && hooks.terrainModelIsReady(chunk->m_model);
            const bool materialLoaded = chunk->m_modelMaterial && hooks.terrainMaterialLoadState &&
                                        hooks.terrainMaterialLoadState(chunk->m_modelMaterial) == 0;
            // Either condition is enough, and a model adds at most 1. A hook that is not set
            // counts as not ready.
            ready += modelReady || materialLoaded;
        }
    }
    // Three ready models out of four give 0.75. With no models there is nothing to wait for, so
    // the result is 1.
    return models ? float(ready) / float(models) : 1.0f;
}
