/*
 * Turns a map's decal records into descriptors, hands them to an external decal manager through a
 * table of hooks, and answers that manager's callbacks about where a decal lands. Import fills a
 * descriptor from a record, AddDecal gives it a material key and obtains an id, and the table then
 * keeps that id with its shown flag for Reset to replay. The manager calls back through two thunks
 * whose context is the module itself, reaching ProjectDecal and PropsReady. Hooks are tested
 * before they are called, so the module also runs with no manager or with a partly filled hook
 * table.
 */
#include "Engine/Map/Decal/MapDecalModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapPrefs.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Record flag bit -> the manager's flag.
constexpr uint32_t DECAL_FLAG_MAP[][2] = {
    {0, 0x10000}, {1, 0x20000},  {2, 1},  {3, 0x40000},  {4, 0x80000},   {5, 0x100000},
    {7, 2},       {8, 4},        {9, 8},  {10, 0x200000}, {11, 0x400000},
};
// These three are what record bits 3, 4 and 5 become in the table above. ProjectDecal tests them
// on the projection's flags, so they must change together with the table.
constexpr uint32_t MANAGER_FLAG_NO_TERRAIN = 0x40000;
constexpr uint32_t MANAGER_FLAG_IGNORE_PROPS = 0x80000;
constexpr uint32_t MANAGER_FLAG_ALWAYS_PROJECT = 0x100000;

// Folds bytes into a running hash, so chained calls give the same result as one call over the
// joined bytes. With zero bytes the hash comes back unchanged and data is not read, so it may then
// be null.
uint32_t DecalHash(uint32_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        h = HashStep(h, p[i]);
    return h;
}

// Counts char16_t units without the terminator, not bytes; callers scale by the unit size. A null
// name counts as empty.
size_t DecalNameLength(const char16_t* name) {
    size_t n = 0;
    if (name)
        while (name[n])
            ++n;
    return n;
}

// A name of the chunk, which may lie at any address, as an aligned copy
// (empty for none).
void DecalCopyName(const char16_t* name, TArray<char16_t>* out) {
    // Import reuses one array for the material of successive records, so the previous name has to
    // go first.
    out->Clear();
    if (name) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(name);
        for (;; bytes += sizeof(char16_t)) {
            char16_t c;
            std::memcpy(&c, bytes, sizeof(c));
            if (!c)
                break;
            out->Add(c);
        }
    }
    // The terminator is added for a null source too, so Data() can be passed on as an ordinary
    // empty string.
    out->Add(u'\0');
}

bool DecalFinite(const float* v, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

void DecalStore(float (&to)[3], const Coord3f& v) {
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

// Callback of the query in RemoveInRect, whose context is that method's id array. It merely
// collects; the removals wait until the query has returned.
void DecalFound(void* context, uint64_t id) { static_cast<TArray<uint64_t>*>(context)->Add(id); }

bool DecalProjectThunk(void* context, const MapDecalProjection& projection) {
    return static_cast<CDecalModule*>(context)->ProjectDecal(projection);
}

bool DecalPropsReadyThunk(void* context, const uint64_t* ids, unsigned count) {
    return static_cast<CDecalModule*>(context)->PropsReady(ids, count);
}

}  // namespace

// Bits are translated one by one and combined. For example 0x84 has bits 2 and 7, which become 1
// and 2, giving 3.
uint32_t DecalFlagsRemap(uint32_t recordFlags) {
    uint32_t flags = 0;
    for (const auto& entry : DECAL_FLAG_MAP)
        if (recordFlags & (1u << entry[0]))
            flags |= entry[1];
    return flags;
}

// Expects flags already remapped to the manager's values, as Import leaves them: the 8 tested here
// is what record bit 9 becomes. The order of the hashing steps is part of the key.
uint32_t DecalMaterialKey(const MapDecalDesc& decal) {
    uint32_t h = HASH_SEED;
    h = DecalHash(h, decal.materialName, DecalNameLength(decal.materialName) * sizeof(char16_t));
    // An empty texture name adds no bytes, but it still counts in textureCount, so a decal with
    // one extra empty slot feeds different bytes from one without it.
    for (unsigned i = 0; i < decal.textureCount; ++i)
        if (const size_t n = DecalNameLength(decal.textureNames[i]))
            h = DecalHash(h, decal.textureNames[i], n * sizeof(char16_t));
    const uint32_t textures = decal.textureCount;
    h = DecalHash(h, &textures, sizeof(textures));
    h = DecalHash(h, decal.constantTokens, sizeof(uint32_t) * decal.constantCount);
    h = DecalHash(h, decal.constantValues, sizeof(float[4]) * decal.constantCount);
    const uint32_t exclusive = decal.flags & 8;
    const uint8_t bytes[4] = {uint8_t(exclusive), uint8_t(exclusive >> 8), uint8_t(exclusive >> 16),
                              uint8_t(exclusive >> 24)};
    return DecalHash(h, bytes, sizeof(bytes));
}

// The map pointer and bounds are set before the manager receives this, so a callback finds them
// ready. The bounds stay in the map's own frame, the frame in which ProjectDecal clips its terrain
// rectangle.
CDecalModule::CDecalModule(CMap* map) : m_map(map) {
    const MapRect rect = map->GetMapRectLocal();
    m_bounds[0] = rect.x0;
    m_bounds[1] = rect.y0;
    m_bounds[2] = rect.x1;
    m_bounds[3] = rect.y1;
    if (MapHooksGet().decalManagerCreate)
        m_manager =
            MapHooksGet().decalManagerCreate({this, &DecalProjectThunk, &DecalPropsReadyThunk}, MANAGER_CAPACITY);
}

// Decals are cleared while the manager still exists, and the manager goes last because it holds a
// pointer back to this module.
CDecalModule::~CDecalModule() {
    m_table.Clear();
    if (m_manager) {
        if (MapHooksGet().decalClear)
            MapHooksGet().decalClear(m_manager);
        if (MapHooksGet().decalManagerDestroy)
            MapHooksGet().decalManagerDestroy(m_manager);
    }
}

// Looked up afresh at each use, so no pointer to the other module is kept. The result is null when
// the module is absent or does not implement the interface, and both callers then count any named
// props as not ready.
IMapPropModels* CDecalModule::PropModels() const {
    return m_map->HasModule(MAP_MODULE_PROP) ? dynamic_cast<IMapPropModels*>(m_map->GetModule(MAP_MODULE_PROP))
                                             : nullptr;
}

// The copy is shallow: names, constants and prop ids still point into the caller's arrays. Any
// materialKey the caller set is overwritten. The id is not entered in the table here; Import does
// that, so Reset leaves decals added directly as they are.
uint64_t CDecalModule::AddDecal(const MapDecalDesc& decal) {
    MapDecalDesc record = decal;
    record.materialKey = DecalMaterialKey(decal);
    if (m_manager && MapHooksGet().decalAdd)
        return MapHooksGet().decalAdd(m_manager, record);
    // Without a manager the decals still get ids of their own, so that the
    // table and the tools see them.
    return m_nextLocalId++;
}

void CDecalModule::RemoveDecal(uint64_t id) {
    m_table.Remove(id);
    if (m_manager && MapHooksGet().decalRemove)
        MapHooksGet().decalRemove(m_manager, id);
}

// Leaves the table alone on purpose of keeping the imported state: a decal hidden through here is
// shown again by Reset if the table holds 1 for it.
void CDecalModule::EnableDecal(uint64_t id, bool enabled) {
    if (m_manager && MapHooksGet().decalEnable)
        MapHooksGet().decalEnable(m_manager, id, enabled);
}

// The ids come from the manager, so without one nothing is removed and the table keeps its
// entries.
void CDecalModule::RemoveInRect(const float rect[4]) {
    if (!m_manager || !MapHooksGet().decalQueryInRect)
        return;
    TArray<uint64_t> ids(32);
    MapHooksGet().decalQueryInRect(m_manager, rect, &DecalFound, &ids);
    for (const uint64_t id : ids)
        RemoveDecal(id);
}

void CDecalModule::Clear() {
    m_table.Clear();
    if (m_manager && MapHooksGet().decalClear)
        MapHooksGet().decalClear(m_manager);
}

void CDecalModule::RefreshInBox(const Coord3f& centre, const Coord3f& halfExtents, uint64_t propGuid) {
    if (!m_manager || !MapHooksGet().decalRefreshInBox)
        return;
    const float c[3] = {centre.x, centre.y, centre.z};
    const float h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    MapHooksGet().decalRefreshInBox(m_manager, c, h, propGuid);
}

void CDecalModule::Reset() {
    for (const auto& entry : m_table)
        EnableDecal(entry.key, entry.value != 0);
}

void CDecalModule::Update(float dt, const Coord3f& position, float radius) {
    if (!m_manager || !MapHooksGet().decalUpdate)
        return;
    const float p[3] = {position.x, position.y, position.z};
    MapHooksGet().decalUpdate(m_manager, dt, p, radius);
}

// Acquires a model just long enough to ask whether it has loaded, and stops at the first that has
// not. A missing prop module, model or hook counts as not loaded; an empty list is ready.
bool CDecalModule::PropsReady(const uint64_t* propIds, unsigned count) {
    IMapPropModels* props = PropModels();
    const MapHooks& hooks = MapHooksGet();
    for (unsigned i = 0; i < count; ++i) {
        void* model = props ? props->AcquirePropModel(propIds[i]) : nullptr;
        const bool loaded = model && hooks.decalModelIsLoaded && hooks.decalModelIsLoaded(model);
        // Released before the early return below, so the acquire is balanced on the failing path
        // as well.
        if (model)
            props->ReleasePropModel(model);
        if (!loaded)
            return false;
    }
    return true;
}

// Returns false when named props are not ready, in which case nothing has been projected at all.
// True means there is nothing to wait for, even if no surface took the decal.
bool CDecalModule::ProjectDecal(const MapDecalProjection& projection) {
    // A preference of 0 switches projection off, except for decals whose record had bit 5 set.
    if (MapPrefGet(MAP_PREF_DECALS) == 0 && !(projection.flags & MANAGER_FLAG_ALWAYS_PROJECT))
        return true;
    const MapHooks& hooks = MapHooksGet();
    if (projection.propCount && !(projection.flags & MANAGER_FLAG_IGNORE_PROPS)) {
        IMapPropModels* props = PropModels();
        TArray<void*> models(8);
        bool ready = props != nullptr;
        for (unsigned i = 0; ready && i < projection.propCount; ++i) {
            void* model = props->AcquirePropModel(projection.propIds[i]);
            if (!model) {
                ready = false;
                break;
            }
            // Acquires and releases must pair up, so a repeat is released at once while the kept
            // models are released after the loop. If three props resolve to models A, B and A, the
            // list holds A and B, and the third acquire is undone here.
            if (std::find(models.begin(), models.end(), model) != models.end()) {
                props->ReleasePropModel(model);  // a model met twice takes the decal once
                continue;
            }
            // Entered before the load test, so that a model found still loading is released with
            // the others.
            models.Add(model);
            ready = hooks.decalModelIsLoaded && hooks.decalModelIsLoaded(model);
        }
        // Models receive the decal in a second pass, after all have proved loaded. Adding during
        // the first pass would leave some models already served when a later one fails, and a
        // repeated call would serve them twice.
        if (ready && hooks.decalModelAddDecal)
            for (void* model : models)
                hooks.decalModelAddDecal(model, projection.decal);
        for (void* model : models)
            props->ReleasePropModel(model);
        // Leaving before the terrain step keeps a repeated call from sending the same triangles
        // twice.
        if (!ready)
            return false;
    }
    // This cast is unchecked, so whatever module sits under this id must implement
    // IMapTerrainClient.
    auto* terrain = m_map->HasModule(MAP_MODULE_TERRAIN_CLIENT)
                        ? static_cast<IMapTerrainClient*>(m_map->GetModule(MAP_MODULE_TERRAIN_CLIENT))
                        : nullptr;
    if (!(projection.flags & MANAGER_FLAG_NO_TERRAIN) && projection.addTriangles && terrain) {
        // The decals lie in the world and the terrain in the map's frame: the
        // circle goes in through the inverse placement and the triangles come
        // back out (nothing changes for a map placed at the origin).
        const Coord3f centre =
            MathTransformPoint(m_map->GetInverseTransform(), {projection.centre[0], projection.centre[1], 0});
        // A radius of 64 gives a reach of 256. Around x = 100 on a map spanning 0 to 1000, the
        // rectangle then runs from 0 to 356 after clipping.
        const float reach = projection.radius + TERRAIN_MARGIN;
        const float rect[4] = {std::max(centre.x - reach, m_bounds[0]), std::max(centre.y - reach, m_bounds[1]),
                               std::min(centre.x + reach, m_bounds[2]), std::min(centre.y + reach, m_bounds[3])};
        // A circle wholly off the map clips to an inverted rectangle: at x = 1500 with reach 256
        // the span would be 1244 to 1000, and the terrain is not asked.
        if (rect[0] < rect[2] && rect[1] < rect[3]) {
            TArray<Coord3f> points(256);
            terrain->CollectTrianglesInRect(rect, &points);
            for (Coord3f& point : points)
                point = MathTransformPoint(m_map->GetTransform(), point);
            // An empty array has no element 0 to take the address of. The sink reads the points as
            // consecutive floats, so Coord3f must be three packed floats; the count is in points,
            // not floats or triangles.
            if (points.Count())
                projection.addTriangles(projection.sink, &points[0].x, points.Count());
        }
    }
    return true;
}

// Clears first, so importing again replaces the earlier decals instead of adding to them. Once the
// chunk is locked, any new exit from this method must unlock it.
bool CDecalModule::Import(IPackFile* pack) {
    Clear();
    const auto* chunk = pack ? static_cast<const PackMapDecals<PackMapDecalV9>*>(MapLockChunk(
                                   pack, MAP_CHUNK_DCAL, MAP_DCAL_VERSION, sizeof(PackMapDecals<PackMapDecalV9>)))
                             : nullptr;
    if (!chunk)
        return true;
    const Matrix43& placement = m_map->GetTransform();
    // These buffers outlive the loop body and are refilled per record. A descriptor points into
    // them, so it holds good just until the next record is read.
    TArray<char16_t> material;
    TArray<TArray<char16_t>> textures;
    TArray<const char16_t*> textureNames;
    TArray<uint32_t> tokens;
    TArray<float> values;
    TArray<uint64_t> propIds;
    for (uint32_t i = 0; i < chunk->decalCount; ++i) {
        // Records and the arrays they point to may lie at any address: read aligned copies.
        PackMapDecalV9 d;
        std::memcpy(&d, &chunk->decals[i], sizeof(d));
        // The descriptor has a single constantCount for both arrays, so unequal counts would make
        // a reader run past the shorter one. A rejected record gets no id and no table entry.
        if (!DATA_CHECK_OK(DecalFinite(d.position, 3) && DecalFinite(d.extents, 3) && DecalFinite(d.rotation, 3),
                           "decal %u: position, extents or rotation not finite; left out", i) ||
            !DATA_CHECK_OK(d.constantTokenCount == d.constantValueCount,
                           "decal %u: %u shader constants but %u values; left out", i, d.constantTokenCount,
                           d.constantValueCount))
            continue;
        MapDecalDesc desc = {};
        // A position takes the placement's translation; the axes below go through the vector
        // transform, which leaves translation out.
        DecalStore(desc.position, MathTransformPoint(placement, {d.position[0], d.position[1], d.position[2]}));
        std::memcpy(desc.extents, d.extents, sizeof(desc.extents));
        // The decal's frame turned with the map: axis1 and axis2 of its rotation, then the placement's.
        Matrix43 frame;
        MathMatrixFromEulerScale(&frame, {d.rotation[0], d.rotation[1], d.rotation[2]}, 1.0f, {0, 0, 0});
        DecalStore(desc.axis1, MathTransformVector(placement, MathTransformVector(frame, {1, 0, 0})));
        DecalStore(desc.axis2, MathTransformVector(placement, MathTransformVector(frame, {0, 1, 0})));
        DecalCopyName(d.materialFilename, &material);
        desc.materialName = material.Data();
        textures.Clear();
        textureNames.Clear();
        for (uint32_t t = 0; t < d.textureFilenameCount; ++t) {
            const char16_t* name;
            std::memcpy(&name, reinterpret_cast<const uint8_t*>(d.textureFilenames) + t * sizeof(name), sizeof(name));
            DecalCopyName(name, &textures.New());
        }
        // Pointers are gathered after the last name is copied, because adding elements to textures
        // may move the ones already there.
        for (const TArray<char16_t>& name : textures)
            textureNames.Add(name.Data());
        desc.textureNames = textureNames.Data();
        desc.textureCount = textureNames.Count();
        // Each constant has one token and four floats: three constants give 3 tokens and 12
        // floats. The counts were checked equal above, so one test guards both copies.
        tokens.SetCount(d.constantTokenCount);
        values.SetCount(4 * d.constantValueCount);
        if (d.constantTokenCount) {
            std::memcpy(tokens.Data(), d.constantTokens, sizeof(uint32_t) * d.constantTokenCount);
            std::memcpy(values.Data(), d.constantValues, sizeof(float[4]) * d.constantValueCount);
        }
        desc.constantTokens = tokens.Data();
        desc.constantValues = reinterpret_cast<const float(*)[4]>(values.Data());
        desc.constantCount = d.constantTokenCount;
        std::memcpy(desc.uvScale0, d.textureScaleUV0, sizeof(desc.uvScale0));
        std::memcpy(desc.uvOffset0, d.textureOffsetUV0, sizeof(desc.uvOffset0));
        std::memcpy(desc.uvScale1, d.textureScaleUV1, sizeof(desc.uvScale1));
        std::memcpy(desc.uvOffset1, d.textureOffsetUV1, sizeof(desc.uvOffset1));
        std::memcpy(desc.animTranslation, d.animTranslation, sizeof(desc.animTranslation));
        std::memcpy(desc.animScaleRangeX, d.animScaleRangeX, sizeof(desc.animScaleRangeX));
        std::memcpy(desc.animScaleRangeY, d.animScaleRangeY, sizeof(desc.animScaleRangeY));
        std::memcpy(desc.animScaleSpeed, d.animScaleSpeed, sizeof(desc.animScaleSpeed));
        desc.animRotation = d.animRotation;
        desc.surfaceBias = d.surfaceBias;
        desc.flags = DecalFlagsRemap(d.flags);
        // Record bit 1 is passed twice, here and as 0x20000 in flags. It is separate from bit 7,
        // which sets the shown state: record flags 0x82 give hidden 1, manager flags 0x20002 and a
        // table value of 0.
        desc.hidden = (d.flags >> 1) & 1;
        desc.projection = d.projection;
        desc.surfaceId = d.surfaceId;
        propIds.SetCount(d.propIdCount);
        if (d.propIdCount)
            std::memcpy(propIds.Data(), d.propIds, sizeof(uint64_t) * d.propIdCount);
        desc.propIds = propIds.Data();
        desc.propCount = d.propIdCount;
        const uint64_t id = AddDecal(desc);
        // Taken from the raw record flags, since bit 7 has a different value once remapped.
        m_table.Add(id, (d.flags & RECORD_FLAG_DISABLED) ? 0u : 1u);
    }
    pack->UnlockChunk(MAP_CHUNK_DCAL);
    return true;
}

IMapModule* DecalModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    auto* module = MemNew<CDecalModule>(MemCategoryGetMap(), map);
    // The caller receives nothing but null after a failed import, so the module has to be
    // destroyed here.
    if (pack && !(args.flags & 1) && !module->Import(pack)) {
        MemDelete(module);
        return nullptr;
    }
    return module;
}
