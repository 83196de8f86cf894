/*
 * Files decals by position into square cells and keeps render models for each cell, grouped by
 * material. Add and Remove pick the cell and branch on the decal's type. A dynamic decal is built
 * at once and appended to its group's shared buffers; a static one only starts a countdown, and
 * RebuildStatic later joins the whole group into one mesh from UpdateCell. Update shows and hides
 * cells as the view crosses cell borders, and setting m_radiusCells to -1 forces that pass. A
 * decal's position must not change while it is in the grid, since Remove finds its cell from it.
 */
#include "Engine/Decal/DecalGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/AppDynaset/GrAppDynaset.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"

namespace {

// GridScratch arrays shared by every build: the geometry of one dynamic decal
// and the whole geometry of one static group.
struct GridScratch {
    TArray<DecalVertex> vertices{1024};
    TArray<uint16_t> indices{1024};
    // RefreshArea walks this list while calling Add, which refills the two arrays above, so
    // building code must leave it alone.
    TArray<CDecal*> decals{16};
};
GridScratch& GetGridScratch() {
    static GridScratch scratch;
    return scratch;
}

uint64_t CellKey(int32_t x, int32_t y) {
    // Going through uint32_t first stops a negative x from spreading its sign into the upper half:
    // x = -1, y = 2 gives 0x00000002FFFFFFFF.
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) | static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32;
}

void BoundsToFloats(const DecalBounds& bounds, float min[4], float max[4]) {
    // An empty box holds inverted FLT_MAX extremes, so a zero box is handed on in its place.
    if (bounds.IsEmpty()) {
        for (int i = 0; i < 4; ++i)
            min[i] = max[i] = 0;
        return;
    }
    const float lo[4] = {bounds.min.x, bounds.min.y, bounds.min.z, 0};
    const float hi[4] = {bounds.max.x, bounds.max.y, bounds.max.z, 0};
    std::memcpy(min, lo, sizeof lo);
    std::memcpy(max, hi, sizeof hi);
}

// The constants belong to the model, which a whole group shares. The decal passed last therefore
// sets them for every decal in the group.
void SetShaderConstants(GrModel* model, const CDecal& decal) {
    for (unsigned i = 0; i < decal.shaderTokens.Count(); ++i)
        GrModelSetSubmodelShaderConstant(model, 0, decal.shaderTokens[i], decal.shaderValues[i].value);
}

void SetTextureTransform(GrModel* model, const Matrix43& transform) {
    const float rows[2][4] = {{transform.m[0][0], transform.m[0][1], transform.m[0][2], transform.m[0][3]},
                              {transform.m[1][0], transform.m[1][1], transform.m[1][2], transform.m[1][3]}};
    GrModelSetTextureTransform(model, 1, rows);
}

// Into the scene at the identity placement on transform slot 0.
void Place(GrModel* model, IDecalEnvironment* environment) {
    GrModelSetScene(model, environment->GetScene(1), 0);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
}

// The lower faces count as inside and the upper ones do not, so a point on the border of two
// adjoining boxes matches just one. A zero half size on any axis matches nothing.
bool InHalfOpenBox(const Coord3f& p, const Coord3f& centre, const Coord3f& half) {
    return centre.x - half.x <= p.x && p.x < centre.x + half.x && centre.y - half.y <= p.y &&
           p.y < centre.y + half.y && centre.z - half.z <= p.z && p.z < centre.z + half.z;
}

// Whether a group holds exactly one decal.
bool HoldsOneDecal(const CDecalStaticGroup& group) { return group.decalCount == 1; }

}  // namespace

CDecalGrid::CDecalGrid(IDecalEnvironment* environment) : m_environment(environment) { DecalMaterialTableAttach(); }

CDecalGrid::~CDecalGrid() {
    // DestroyCell removes the cell from m_cells, so the cells are listed first rather than
    // destroyed while the map is being walked. The material table is detached last because
    // destroying cells releases materials.
    TArray<CDecalCell*> cells{16};
    for (auto& entry : m_cells)
        cells.Add(entry.value);
    for (CDecalCell* cell : cells)
        DestroyCell(cell);
    m_cells.Free();
    DecalMaterialTableDetach();
}

int32_t CDecalGrid::CellOf(float coordinate) {
    // Floor rather than truncation: half a cell below zero gives cell -1, not 0, so the cells on
    // both sides of the origin have equal size.
    const float cell = std::floor(coordinate / static_cast<float>(DECAL_CELL_SIZE));
    // Positions far outside any map still land in a cell.
    if (!(cell > -2147483520.0f))
        return INT32_MIN;
    if (cell > 2147483520.0f)
        return INT32_MAX;
    return static_cast<int32_t>(cell);
}

CDecalCell* CDecalGrid::FindCell(int32_t x, int32_t y) {
    CDecalCell** cell = m_cells.Get(CellKey(x, y));
    return cell ? *cell : nullptr;
}

CDecalCell* CDecalGrid::CreateCell(int32_t x, int32_t y) {
    CDecalCell* cell = MemNew<CDecalCell>(MemCategoryGetDecals());
    cell->x = x;
    cell->y = y;
    m_cells.Add(CellKey(x, y), cell);
    return cell;
}

// Releases the models, buffers and material references of the cell. The decals themselves are not
// deleted; the grid only holds pointers to them.
void CDecalGrid::DestroyCell(CDecalCell* cell) {
    for (CDecalDynamicGroup& group : cell->dynamicGroups) {
        if (group.model)
            group.model->Release();
        if (group.dynaset)
            group.dynaset->Release();
        if (group.materialKey != DECAL_MATERIAL_KEY_NONE)
            DecalMaterialRelease(group.materialKey);
    }
    for (CDecalStaticGroup& group : cell->staticGroups) {
        if (group.model)
            group.model->Release();
        if (group.materialKey != DECAL_MATERIAL_KEY_NONE)
            DecalMaterialRelease(group.materialKey);
    }
    // Both lists hold plain pointers, and the next Update would use a stale one. Walking backwards
    // keeps the remaining positions valid after a removal.
    for (TArray<CDecalCell*>& list : m_visible)
        for (unsigned i = list.Count(); i-- > 0;)
            if (list[i] == cell)
                list.RemoveAt(i);
    m_cells.Remove(CellKey(cell->x, cell->y));
    MemDelete(cell);
}

void CDecalGrid::Add(CDecal* decal) {
    // Only x and y of the centre choose the cell, so a decal belongs to one cell even where its
    // box reaches into neighbours.
    const int32_t x = CellOf(decal->position.x), y = CellOf(decal->position.y);
    CDecalCell* cell = FindCell(x, y);
    if (!cell)
        cell = CreateCell(x, y);
    switch (decal->GetType()) {
    case DECAL_TYPE_DYNAMIC:
        AddDynamic(cell, decal);
        break;
    case DECAL_TYPE_STATIC:
        AddStatic(cell, decal);
        break;
    default:
        ASSERT_NO_VALID_CASE(decal->GetType());
    }
    ++cell->decalCount;
    // Update computes a radius of zero or more, so -1 makes its comparison fail and a newly
    // created cell gets considered for display.
    m_radiusCells = -1;
}

void CDecalGrid::Remove(CDecal* decal) {
    CDecalCell* cell = FindCell(CellOf(decal->position.x), CellOf(decal->position.y));
    if (!cell)
        return;
    const bool removed =
        decal->GetType() == DECAL_TYPE_STATIC ? RemoveStatic(cell, decal) : RemoveDynamic(cell, decal);
    if (!removed)
        return;
    // Destroying the cell takes its models away at once. In a cell that still holds decals, a
    // removed static decal stays in the old mesh until the group is rebuilt.
    if (--cell->decalCount == 0)
        DestroyCell(cell);
    m_radiusCells = -1;
}

// --- Dynamic decals ----------------------------------------------------------

void CDecalGrid::SetUpDynamicGroup(CDecalCell* cell, CDecalDynamicGroup* group, int32_t key) {
    group->materialKey = key;
    GrMaterial* material = DecalMaterialAddRef(key);
    ASSERTMSG(!group->dynaset, "group->dynaset == NULL");
    // The buffers come first because the model is created with them as its geometry.
    group->dynaset = GrAppDynasetCreate(DECAL_VERTEX_FVF, 0);
    ASSERTMSG(!group->model, "group->model == NULL");
    GrIdObject* geometry = group->dynaset;
    group->model = GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr);
    GrModelSetLayer(group->model, DECAL_MODEL_LAYER);
    Place(group->model, m_environment);
    GrModelResetTransform(group->model, 0);
    // Update switches models on only when a cell goes from hidden to visible, so a model made in a
    // cell already on show must set this itself.
    GrModelSetVisible(group->model, cell->visibleRefs > 0);
    ASSERTMSG(group->dynaset, "group->dynaset != NULL");
    ASSERTMSG(group->model, "group->model != NULL");
}

void CDecalGrid::AddDynamic(CDecalCell* cell, CDecal* decal) {
    GridScratch& s = GetGridScratch();
    s.vertices.Clear();
    s.indices.Clear();
    DecalBounds bounds;
    DecalBuildGeometry(decal, m_environment, &s.vertices, &s.indices, 0, &bounds);
    const uint32_t vertexCount = s.vertices.Count(), indexCount = s.indices.Count();

    // The first group of the material with room for the decal's vertices.
    CDecalDynamicGroup* group = nullptr;
    // Room is judged on the sum: a group with 65,000 vertices takes a decal of 536 but not one of
    // 537.
    for (CDecalDynamicGroup& g : cell->dynamicGroups)
        if (g.materialKey == decal->materialKey && g.totalVertices + vertexCount <= DECAL_MAX_GROUP_VERTICES) {
            group = &g;
            break;
        }
    if (!group)
        group = &cell->dynamicGroups.New();
    if (group->materialKey == DECAL_MATERIAL_KEY_NONE)
        SetUpDynamicGroup(cell, group, decal->materialKey);

    // Squeezes out the slots RemoveDynamic emptied while keeping their order. Entries must stay in
    // the order of their geometry, because RemoveDynamic finds an offset by adding up the counts
    // before it.
    unsigned kept = 0;
    for (unsigned i = 0; i < group->entries.Count(); ++i)
        if (group->entries[i].decal)
            group->entries[kept++] = group->entries[i];
    group->entries.SetCount(kept);
    CDecalDynamicEntry& entry = group->entries.New();
    entry.decal = decal;
    entry.bounds.SetEmpty();
    // A decal without geometry keeps its entry, so Query and Remove still find it, but the buffers
    // are left alone.
    if (vertexCount == 0)
        return;

    const uint32_t base = group->totalVertices, firstIndex = group->totalIndices;
    entry.vertexCount = vertexCount;
    entry.indexCount = indexCount;
    entry.bounds = bounds;
    // The totals are raised before locking because the locks are asked for the new size; base and
    // firstIndex keep the old ends, where the new data goes.
    group->totalVertices += vertexCount;
    group->totalIndices += indexCount;
    DecalBounds all;
    all.SetEmpty();
    for (const CDecalDynamicEntry& e : group->entries)
        all.Add(e.bounds);
    float min[4], max[4];
    BoundsToFloats(all, min, max);
    auto* vertices = static_cast<DecalVertex*>(GrAppDynasetLockVertices(group->dynaset, group->totalVertices));
    std::memcpy(vertices + base, s.vertices.Data(), vertexCount * sizeof(DecalVertex));
    uint16_t* indices = GrAppDynasetLockIndices(group->dynaset, group->totalIndices);
    // The build numbered its vertices from zero. With 300 vertices already in the group, index 2
    // becomes 302.
    for (uint32_t i = 0; i < indexCount; ++i)
        indices[firstIndex + i] = static_cast<uint16_t>(s.indices[i] + base);
    GrAppDynasetUnlockIndices(group->dynaset);
    GrAppDynasetUnlockVertices(group->dynaset, min, max);
    GrModelUpdateBounds(group->model);
    SetShaderConstants(group->model, *decal);
}

bool CDecalGrid::RemoveDynamic(CDecalCell* cell, CDecal* decal) {
    for (CDecalDynamicGroup& group : cell->dynamicGroups) {
        uint32_t vertexStart = 0, indexStart = 0;
        for (CDecalDynamicEntry& entry : group.entries) {
            if (entry.decal != decal) {
                vertexStart += entry.vertexCount;
                indexStart += entry.indexCount;
                continue;
            }
            const uint32_t cutVertices = entry.vertexCount, cutIndices = entry.indexCount;
            if (cutVertices) {
                auto* vertices =
                    static_cast<DecalVertex*>(GrAppDynasetLockVertices(group.dynaset, group.totalVertices));
                // The tail slides down over the gap, and source and destination can overlap, hence
                // memmove.
                std::memmove(vertices + vertexStart, vertices + vertexStart + cutVertices,
                             (group.totalVertices - vertexStart - cutVertices) * sizeof(DecalVertex));
                uint16_t* indices = GrAppDynasetLockIndices(group.dynaset, group.totalIndices);
                // Later indices move forward and drop by the vertices removed. With decals of 4, 3
                // and 5 vertices, taking out the second turns the third's indices 7 to 11 into 4
                // to 8.
                for (uint32_t i = indexStart; i + cutIndices < group.totalIndices; ++i)
                    indices[i] = static_cast<uint16_t>(indices[i + cutIndices] - cutVertices);
                group.totalVertices -= cutVertices;
                group.totalIndices -= cutIndices;
                // Cleared before the bounds are summed, so the removed decal no longer widens the
                // group's box. The empty slot stays until the next AddDynamic on this group.
                entry = CDecalDynamicEntry{};
                DecalBounds all;
                all.SetEmpty();
                for (const CDecalDynamicEntry& e : group.entries)
                    all.Add(e.bounds);
                float min[4], max[4];
                BoundsToFloats(all, min, max);
                GrAppDynasetTrimIndices(group.dynaset, group.totalIndices);
                GrAppDynasetTrimVertices(group.dynaset, group.totalVertices, min, max);
                GrModelUpdateBounds(group.model);
            }
            entry = CDecalDynamicEntry{};
            return true;
        }
    }
    return false;
}

// --- Static decals -----------------------------------------------------------

void CDecalGrid::AddStatic(CDecalCell* cell, CDecal* decal) {
    const bool exclusive = decal->IsExclusive();
    CDecalStaticGroup* group = nullptr;
    for (CDecalStaticGroup& g : cell->staticGroups) {
        // Any decal may take over an empty group, since RemoveStatic has reset its key and flags.
        // Otherwise the material must match and neither side may be exclusive. An exclusive decal
        // therefore gets an empty group or a new one.
        if (g.decalCount == 0 ||
            (g.materialKey == decal->materialKey && !g.exclusive && !exclusive && !g.full)) {
            group = &g;
            break;
        }
    }
    if (!group)
        group = &cell->staticGroups.New();
    if (exclusive) {
        ASSERTMSG(group->decalCount == 0, "group->decalCount == 0");
        group->exclusive = true;
    }
    // The group holds one material reference for all its decals; RemoveStatic gives it back when
    // the last one leaves.
    if (group->materialKey == DECAL_MATERIAL_KEY_NONE) {
        group->materialKey = decal->materialKey;
        group->full = false;
        DecalMaterialAddRef(decal->materialKey);
    }
    // Each change in the cell pushes the next rebuild further back. Starting from zero, three
    // groups changed in one frame wait one, two and three delays, which spreads the work. Changing
    // a group again restarts its wait.
    cell->stagger += DECAL_REBUILD_DELAY;
    ++group->decalCount;
    group->countdown = cell->stagger;
    // Filling the first free slot puts the decal of an empty group into entry 0, which is where
    // UpdateCell looks for an exclusive decal.
    for (CDecalStaticEntry& entry : group->entries)
        if (!entry.decal) {
            entry.decal = decal;
            return;
        }
    group->entries.New().decal = decal;
}

bool CDecalGrid::RemoveStatic(CDecalCell* cell, CDecal* decal) {
    for (CDecalStaticGroup& group : cell->staticGroups) {
        ASSERTMSG(group.decalCount == 1 || !group.exclusive, "iterGroup->decalCount == 1 || !iterGroup->exclusive");
        for (CDecalStaticEntry& entry : group.entries) {
            if (entry.decal != decal)
                continue;
            // An entry with no vertices is what tells RebuildStatic to build, so the old geometry
            // must go before the slot is reused.
            entry.decal = nullptr;
            entry.vertices.Free();
            entry.indices.Free();
            if (--group.decalCount == 0) {
                DecalMaterialRelease(group.materialKey);
                group.materialKey = DECAL_MATERIAL_KEY_NONE;
                // Must be reset with the last decal, or UpdateCell would go on to animate an entry
                // that has none.
                group.exclusive = false;
                group.full = false;
            }
            cell->stagger += DECAL_REBUILD_DELAY;
            group.countdown = cell->stagger;
            return true;
        }
    }
    return false;
}

void CDecalGrid::RebuildStatic(CDecalCell* cell, CDecalStaticGroup* group) {
    GridScratch& s = GetGridScratch();
    s.vertices.Clear();
    s.indices.Clear();
    uint32_t renderFlag = 0;
    const CDecal* first = nullptr;
    bool leftOut = false;
    for (CDecalStaticEntry& entry : group->entries) {
        if (!entry.decal)
            continue;
        first = first ? first : entry.decal;
        if (!(entry.decal->flags & DECAL_FLAG_NO_RENDER_FLAG))
            renderFlag = 1;
        // Geometry is cached per entry with indices from zero, so a rebuild after another decal
        // came or went only joins the pieces. A decal that produced nothing is tried again at each
        // rebuild of its group.
        if (entry.vertices.Count() == 0) {
            ASSERTMSG(entry.indices.Count() == 0, "iterEntry->indices.Count() == 0");
            DecalBuildGeometry(entry.decal, m_environment, &entry.vertices, &entry.indices, 0, nullptr);
        }
        const uint32_t base = s.vertices.Count();
        // A decal is left out whole, and the loop goes on because a smaller one may still fit.
        if (base + entry.vertices.Count() > DECAL_MAX_GROUP_VERTICES) {
            leftOut = true;
            continue;
        }
        for (const DecalVertex& v : entry.vertices)
            s.vertices.Add(v);
        for (uint16_t index : entry.indices)
            s.indices.Add(static_cast<uint16_t>(index + base));
    }
    if (leftOut && !group->full)
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__,
                     "Decal group of material %i holds more than %u vertices; decals left out", group->materialKey,
                     DECAL_MAX_GROUP_VERTICES);
    // Keeps AddStatic from putting more decals here until a rebuild fits them all. It is set after
    // the log test so that the message appears on the change to full, not at each rebuild.
    group->full = leftOut;

    // Covers a group whose last decal has left as well. Its material key is already reset by then,
    // so this must return before the material is looked up.
    if (s.vertices.Count() == 0) {
        if (group->model)
            group->model->Release();
        group->model = nullptr;
        return;
    }
    const uint32_t fvf = DECAL_VERTEX_FVF;
    GrGeoSet* geoset = GrGeoCreateStreams(1, &fvf, s.vertices.Count(), 0, s.vertices.Data(), s.indices.Count(),
                                          s.indices.Data(), MemCategoryGetDecalsGeo(), 0);
    GrMaterial* material = DecalMaterialGetHandle(group->materialKey);
    ASSERTMSG(material, "matInfo->materialHandle");
    GrIdObject* geometry = GrGeoAsIdObject(geoset);
    if (!group->model) {
        group->model = GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr);
        GrModelSetLayer(group->model, DECAL_MODEL_LAYER);
    } else {
        // The material is set again because an emptied group keeps its model until the rebuild and
        // may meanwhile have been taken over by a decal of another material.
        GrModelSetSubmodelMaterialAt(group->model, 0, material, false);
        GrModelSetGeometries(group->model, 1, &geometry);
    }
    SetShaderConstants(group->model, *first);
    GrGeoRelease(geoset);
    Place(group->model, m_environment);
    // The draw bits carry the group's render flag.
    GrModelSetDrawBits(group->model, renderFlag);
    GrModelResetTransform(group->model, 0);
    if (HoldsOneDecal(*group)) {
        ASSERTMSG(group->entries.Count() > 0, "group->entries.Count() > 0");
        // The user value carries the sort value: lone decals order by priority.
        const float scaled = std::trunc(std::clamp(-1000.0f * first->sortPriority, -1e9f, 1e9f));
        // Priority 1 gives -100000 + 1000 = -99000 and priority 2.5 gives -97500, so a higher
        // priority means a larger value. The clamp keeps the result within 32 bits, and the
        // self-comparison turns NaN into 0 before the cast.
        const int32_t sortValue = -100000 - static_cast<int32_t>(scaled == scaled ? scaled : 0.0f);
        GrModelSetUserValue(group->model, static_cast<uint32_t>(sortValue));
    }
    GrModelSetVisible(group->model, cell->visibleRefs > 0);
}

// --- Per-frame work ------------------------------------------------------------

void CDecalGrid::UpdateCell(CDecalCell* cell, float dt) {
    for (CDecalStaticGroup& group : cell->staticGroups) {
        // Zero means nothing is pending. The rebuild runs once, on the update that brings the
        // count down to zero.
        if (group.countdown != 0 && --group.countdown == 0)
            RebuildStatic(cell, &group);
        // An exclusive group has no model before its first rebuild, or when that rebuild found no
        // geometry; its decal is not animated meanwhile.
        if (group.exclusive && group.model) {
            ASSERTMSG(group.decalCount == 1, "iterGroup->decalCount == 1");
            ASSERTMSG(group.entries.Count() >= 1, "iterGroup->entries.Count() >= 1");
            CDecal* decal = group.entries[0].decal;
            ASSERTMSG(decal, "decal != NULL");
            decal->Animate(dt);
            SetTextureTransform(group.model, decal->texTransform);
        }
    }
    // Falls in step with the countdowns, so once the latest one has run out the next change waits
    // a single delay again.
    if (cell->stagger != 0)
        --cell->stagger;
}

void CDecalGrid::Update(const Coord3f& viewPosition, float viewRadius, float dt) {
    const int32_t viewX = CellOf(viewPosition.x), viewY = CellOf(viewPosition.y);
    const int32_t radiusCells = viewRadius > 0 ? CellOf(viewRadius) : 0;
    // Position and radius are compared as whole cells, so moving within a cell does not repeat the
    // pass.
    if (viewX != m_viewCell[0] || viewY != m_viewCell[1] || radiusCells != m_radiusCells) {
        // The two lists swap roles with each change: at an even counter the first is filled and
        // the second holds the previous set, and the increment below turns them round.
        TArray<CDecalCell*>& now = m_visible[m_changeCounter & 1];
        TArray<CDecalCell*>& before = m_visible[(m_changeCounter + 1) & 1];
        now.Clear();
        // When disabled the new list stays empty, and the loop over the previous one then hides
        // whatever was visible.
        if (m_enabled) {
            const Coord3f half = {viewRadius, viewRadius, 0};
            const int32_t x0 = CellOf(viewPosition.x - half.x), x1 = CellOf(viewPosition.x + half.x);
            const int32_t y0 = CellOf(viewPosition.y - half.y), y1 = CellOf(viewPosition.y + half.y);
            // Few cells hold decals: walk them rather than the square.
            for (auto& item : m_cells) {
                CDecalCell* cell = item.value;
                if (cell->x < x0 || cell->x > x1 || cell->y < y0 || cell->y > y1)
                    continue;
                // New cells are counted up before old ones are counted down. A cell in both sets
                // goes from 1 to 2 and back to 1, so its models are neither hidden nor shown
                // again.
                if (++cell->visibleRefs == 1)
                    for (CDecalDynamicGroup& g : cell->dynamicGroups)
                        if (g.model)
                            GrModelSetVisible(g.model, true);
                if (cell->visibleRefs == 1)
                    for (CDecalStaticGroup& g : cell->staticGroups)
                        if (g.model)
                            GrModelSetVisible(g.model, true);
                now.Add(cell);
            }
        }
        for (CDecalCell* cell : before) {
            if (--cell->visibleRefs < 1) {
                for (CDecalDynamicGroup& g : cell->dynamicGroups)
                    if (g.model)
                        GrModelSetVisible(g.model, false);
                for (CDecalStaticGroup& g : cell->staticGroups)
                    if (g.model)
                        GrModelSetVisible(g.model, false);
            }
        }
        m_viewCell[0] = viewX;
        m_viewCell[1] = viewY;
        m_radiusCells = radiusCells;
        ++m_changeCounter;
    }
    for (CDecalCell* cell : VisibleCells())
        UpdateCell(cell, dt);
}

template <class F>
void CDecalGrid::EachCellAround(const Coord3f& centre, const Coord3f& halfExtent, F&& f) {
    // The extra cell on each side reaches decals centred just outside the area whose boxes extend
    // into it. The arithmetic is 64-bit because CellOf can return the limits of int32_t.
    const int64_t x0 = int64_t{CellOf(centre.x - halfExtent.x)} - 1, x1 = int64_t{CellOf(centre.x + halfExtent.x)} + 1;
    const int64_t y0 = int64_t{CellOf(centre.y - halfExtent.y)} - 1, y1 = int64_t{CellOf(centre.y + halfExtent.y)} + 1;
    // Few cells hold decals: walk them rather than the square.
    TArray<CDecalCell*> cells{16};
    for (auto& item : m_cells) {
        CDecalCell* cell = item.value;
        if (cell->x >= x0 && cell->x <= x1 && cell->y >= y0 && cell->y <= y1)
            cells.Add(cell);
    }
    // The callback runs on a copied list, outside the walk over the map.
    for (CDecalCell* cell : cells)
        f(cell);
}

// Matches on the decal's centre, in all three axes, and not on its extent. Results are appended;
// the output array is not cleared.
void CDecalGrid::Query(const Coord3f& centre, const Coord3f& halfExtent, TArray<CDecal*>* out) {
    EachCellAround(centre, halfExtent, [&](CDecalCell* cell) {
        for (CDecalStaticGroup& group : cell->staticGroups)
            for (CDecalStaticEntry& entry : group.entries)
                if (entry.decal && InHalfOpenBox(entry.decal->position, centre, halfExtent))
                    out->Add(entry.decal);
        for (CDecalDynamicGroup& group : cell->dynamicGroups)
            for (CDecalDynamicEntry& entry : group.entries)
                if (entry.decal && InHalfOpenBox(entry.decal->position, centre, halfExtent))
                    out->Add(entry.decal);
    });
}

void CDecalGrid::RefreshArea(const Coord3f& centre, const Coord3f& halfExtent, uint64_t targetKey) {
    // Collected first: a rebuilt decal leaves its cell, which may go.
    GridScratch& s = GetGridScratch();
    s.decals.Clear();
    EachCellAround(centre, halfExtent, [&](CDecalCell* cell) {
        for (CDecalStaticGroup& group : cell->staticGroups)
            for (CDecalStaticEntry& entry : group.entries) {
                CDecal* decal = entry.decal;
                // Only static decals whose last collection found nothing qualify: they may have
                // been placed before the geometry beneath them was there.
                if (!decal || decal->hitResult != 0)
                    continue;
                const float r = decal->boundRadius;
                // Compares the bounding radius with the area in x and y only; height plays no
                // part, and touching counts as overlap.
                if (decal->position.x + r < centre.x - halfExtent.x ||
                    decal->position.x - r > centre.x + halfExtent.x ||
                    decal->position.y + r < centre.y - halfExtent.y ||
                    decal->position.y - r > centre.y + halfExtent.y)
                    continue;
                // A zero key stands for no filter, so decals qualify whatever they list.
                if (targetKey) {
                    bool listed = false;
                    for (uint64_t key : decal->targetFilter)
                        listed |= key == targetKey;
                    if (!listed)
                        continue;
                }
                s.decals.Add(decal);
            }
    });
    for (unsigned i = 0; i < s.decals.Count(); ++i) {
        CDecal* decal = s.decals[i];
        if (!m_environment->AcceptsRefresh(decal->targetFilter))
            continue;
        // Removing frees the cached geometry and adding starts a new countdown, so the triangles
        // are collected afresh at the rebuild and not here.
        Remove(decal);
        Add(decal);
    }
    m_radiusCells = -1;
}

void CDecalGrid::SetEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Nothing is shown or hidden here; the next Update sees the mismatch and applies the new
    // state.
    m_radiusCells = -1;
}
