/*
 * Keeps a map's audio regions and drives their volumes frame by frame. AddRegion files a region in
 * a table by id and in a box tree; Advance queries that tree around the listener when its cells
 * change, updates the active and the fading regions, and shares out the ambient volume by the
 * weights gathered meanwhile, the rest going to the surface or the underwater player. Cues and
 * prop scripts wait in lists until the end of Advance. Regions from a file are only stored by
 * MapAudioModuleLoad; they go live when DescribeFileRegions hands them to AddRegion.
 */
#include "Engine/Map/Audio/MapAudioManager.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Packfile/Packfile.h"

namespace {

constexpr float WORLD_MIN[3] = {-60000, -60000, -60000};
constexpr float WORLD_MAX[3] = {60000, 60000, 60000};
// Queries reach this far up and down whatever the listener's height, so regions are chosen by x
// and y.
constexpr float QUERY_Z = 30000;
constexpr float REMAINING_MIN = 0.000001f;
constexpr uint32_t AREA_ALLOWED = 0xFFFFFFFDu;  // every area flag but bit 1
constexpr uint64_t NO_AREA = ~uint64_t{0};

// Fills the gap with the last entry, so the order of the list is not kept. A region that is not in
// the list is ignored, which lets callers skip the check.
void RemoveSwap(TArray<MapAudioRegion*>* list, MapAudioRegion* region) {
    for (unsigned i = 0; i < list->Count(); ++i)
        if ((*list)[i] == region) {
            (*list)[i] = list->Top();
            list->Pop();
            return;
        }
}

bool Contains(const TArray<MapAudioRegion*>& list, const MapAudioRegion* region) {
    for (const MapAudioRegion* r : list)
        if (r == region)
            return true;
    return false;
}

void ToFloats(const Coord3f& c, float out[3]) {
    out[0] = c.x;
    out[1] = c.y;
    out[2] = c.z;
}

void SetListener(const Coord3f& position, const Coord3f& direction, const Coord3f& up) {
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.audioSetListener)
        return;
    float p[3], d[3], u[3];
    ToFloats(position, p);
    ToFloats(direction, d);
    ToFloats(up, u);
    hooks.audioSetListener(p, d, u);
}

void SetListenerTarget(const Coord3f& position) {
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.audioSetListenerTarget)
        return;
    float p[3];
    ToFloats(position, p);
    hooks.audioSetListenerTarget(p);
}

}  // namespace

MapAudioManager::MapAudioManager(CMap* map) : m_map(map), m_environmentAmbients(8), m_tree(WORLD_MIN, WORLD_MAX) {
    m_cues.SetChunk(10);
    m_active[0].SetChunk(64);
    m_active[1].SetChunk(64);
    m_ambientWeights.SetChunk(10);
    // Parked far away until the first frame places the listener.
    SetListener({-1000000, -1000000, -1000000}, {0, 0, 1}, {0, 0, -1});
    SetListenerTarget({1000000, 1000000, 1000000});
}

MapAudioManager::~MapAudioManager() {
    Unload();
    // Unload leaves the stored file regions alone. They live until here, so DescribeFileRegions
    // can bring them back after an Unload.
    for (FileRegion* region : m_fileRegions)
        MemDelete(region);
}

void MapAudioManager::DescribeFileRegions() {
    m_fileRegionsDescribed = true;
    for (const FileRegion* region : m_fileRegions) {
        MapAudioRegionDesc desc = region->desc;
        // The stored desc carries no script or point pointers. They are set here on a local copy
        // and lead into the FileRegion's own storage; an empty name is passed as null.
        desc.sourceScript = region->source.IsEmpty() ? nullptr : region->source.Str();
        desc.ambientScript = region->ambient.IsEmpty() ? nullptr : region->ambient.Str();
        desc.interiorScript = region->interior.IsEmpty() ? nullptr : region->interior.Str();
        desc.points = region->points.Data();
        desc.pointCount = region->points.Count();
        AddRegion(desc, region->id);
    }
}

bool MapAudioManager::SetSurfaceAmbient(const char16_t* script) {
    return m_surface.SetScript(script, MAP_AUDIO_PLAYER_AMBIENT);
}

bool MapAudioManager::SetUnderwaterAmbient(const char16_t* script) {
    return m_underwater.SetScript(script, MAP_AUDIO_PLAYER_AMBIENT);
}

void MapAudioManager::SetPropAudioScript(uint64_t propId, const char16_t* fileAudioScript) {
    ASSERTMSG(fileAudioScript, "fileAudioScript");
    // Only recorded here; ApplyPropScripts hands the list over on the next Advance. A second
    // script for the same prop is added behind the first and so is applied after it.
    m_propScripts.Add({propId, fileAudioScript});
    m_propScriptsDirty = true;
}

// The new region is made before the old one is removed, so an unknown type asserts and leaves the
// region already under this id in place.
void MapAudioManager::AddRegion(const MapAudioRegionDesc& desc, uint32_t id) {
    ForgetCells();
    MapAudioRegion* region = MapAudioRegionCreate(this, desc.type, desc.flags, id);
    if (!region) {
        ASSERT_NO_VALID_CASE(desc.type);
        return;
    }
    region->SetSourceRadius(desc.sourceRadius);
    region->Fill(desc);
    region->SetDisabled(desc.flags & MAP_AUDIO_REGION_DISABLED);
    // A second region under an id replaces the first.
    RemoveRegion(id);
    // Inserted after Fill, so that the bounds are those of the filled region. It enters the table
    // only now because RemoveRegion looks up by id and would otherwise destroy the new region.
    region->m_boxItem = m_tree.Insert(region, region->GetBounds());
    m_regions.Add(Key(id), region);
}

void MapAudioManager::GetRegionIds(TArray<uint32_t>* ids) {
    for (auto& entry : m_regions)
        ids->Add(static_cast<uint32_t>(entry.key));
}

MapAudioRegion* MapAudioManager::FindRegion(uint32_t id) {
    MapAudioRegion** region = m_regions.Get(Key(id));
    return region ? *region : nullptr;
}

bool MapAudioManager::GetRegionDesc(uint32_t id, MapAudioRegionDesc* desc) {
    MapAudioRegion* region = FindRegion(id);
    if (!region)
        return false;
    desc->type = region->GetType();
    desc->flags = region->Flags();
    region->Describe(desc);
    return true;
}

// Takes the region out of the fading list, the tree and the table, but not out of the active list.
// Callers must do that first, or Advance would update a deleted region.
void MapAudioManager::DestroyRegion(MapAudioRegion* region) {
    RemoveSwap(&m_fading, region);
    if (region->m_boxItem) {
        m_tree.Remove(region->m_boxItem);
        region->m_boxItem = nullptr;
    }
    m_regions.Remove(Key(region->Id()));
    MemDelete(region);
}

void MapAudioManager::RemoveRegion(uint32_t id) {
    MapAudioRegion* region = FindRegion(id);
    if (!region)
        return;
    // Only the current list needs a search: Advance empties the other one each time it switches.
    RemoveSwap(&m_active[m_activeIndex], region);
    DestroyRegion(region);
    ForgetCells();
}

void MapAudioManager::ForgetCells() {
    // The remembered cells become (0, 0, 0, 0) as they always did, and the
    // next frame queries even when the listener's cells are those: a
    // listener near the map's origin would otherwise never see the change.
    m_cellRange = {0, 0, 0, 0};
    m_cellsStale = true;
}

void MapAudioManager::ClearPropAudioScripts() {
    m_propScriptsDirty = false;
    m_propScripts.Clear();
}

void MapAudioManager::RemoveRegionsInRect(const Rect& rect) {
    // The survivors leave the active list too: their counts drop with it, so
    // that the next activation counts them from zero again.
    for (MapAudioRegion* region : m_active[m_activeIndex])
        --region->m_activity;
    m_active[m_activeIndex].Clear();
    ForgetCells();
    m_tree.Query({{rect.minX, rect.minY, -QUERY_Z}, {rect.maxX, rect.maxY, QUERY_Z}}, nullptr, nullptr);
    // The hits are copied first, because DestroyRegion changes the very tree whose results are
    // being read.
    TArray<MapAudioRegion*> found;
    for (void* item : m_tree.Results())
        found.Add(static_cast<MapAudioRegion*>(item));
    for (MapAudioRegion* region : found)
        DestroyRegion(region);
    m_enableStates.Clear();
}

void MapAudioManager::Reset() {
    for (MapAudioRegion* region : m_active[m_activeIndex])
        region->m_activity = 0;
    m_active[m_activeIndex].Clear();
    for (MapAudioRegion* region : m_fading)
        region->m_activity = 0;
    m_fading.Clear();
    // Collected first, since DestroyRegion removes entries from m_regions and must not do so while
    // it is being walked.
    TArray<MapAudioRegion*> regions;
    for (auto& entry : m_regions)
        regions.Add(entry.value);
    for (MapAudioRegion* region : regions)
        DestroyRegion(region);
    m_regions.Clear();
    m_environmentAmbients.Clear();
    ForgetCells();
}

void MapAudioManager::EnableRegion(uint32_t id, bool enable) {
    MapAudioRegion* region = FindRegion(id);
    if (region)
        region->SetDisabled(!enable);
    if (!m_cueLogging)
        return;
    if (!region) {
        LogPrintf(0, u"Cue Audio Region: Region %u not found", id);
        return;
    }
    char16_t name[MapAudioRegion::NAME_CHARS];
    region->GetDisplayName(name);
    LogPrintf(0, u"Cue Audio Region: %s: region is %s", name, enable ? u"ENABLED" : u"DISABLED");
}

// The cue is kept by region id, not by pointer, and is looked up in Advance. The region may
// therefore be replaced in between or added after the call.
void MapAudioManager::CueRegion(uint32_t id, Token64 cue, float delay) { m_cues.Add({id, cue, delay}); }

// Sets each remembered state on its region again, where 0 means disabled. Ids that have no region
// at the moment are passed over and stay in the table.
void MapAudioManager::ReapplyRegionStates() {
    for (auto& entry : m_enableStates)
        if (MapAudioRegion* region = FindRegion(entry.key))
            region->SetDisabled(entry.value == 0);
}

void MapAudioManager::AddEnvironmentAmbient(uint64_t environmentId, const char16_t* script) {
    // The table stores the pointer, not the text, so the string must live as long as the entry
    // does.
    m_environmentAmbients.Add(environmentId, script);
}

void MapAudioManager::ClearEnvironmentAmbients() { m_environmentAmbients.Clear(); }

void MapAudioManager::StopPlayers() {
    m_surface.SetScript(nullptr, MAP_AUDIO_PLAYER_AMBIENT);
    m_underwater.SetScript(nullptr, MAP_AUDIO_PLAYER_AMBIENT);
    m_environmentPlayer.SetScript(nullptr, MAP_AUDIO_PLAYER_AMBIENT);
}

void MapAudioManager::Unload() {
    ClearEnvironmentAmbients();
    ClearPropAudioScripts();
    Reset();
    StopPlayers();
    // The player has just lost its script. Back at 0, the next environment with a nonzero id
    // counts as a change and has its script set again.
    m_environment = 0;
}

void MapAudioManager::SetLabel(const char16_t* label) {
    if (label)
        StrCopy(m_label, label, LABEL_CHARS);
    else
        m_label[0] = 0;
}

bool MapAudioManager::AddAmbientWeight(const MapAudioWeight& weight) {
    ASSERTMSG(weight.weight > 0.0f, "weight.weight > 0.0f");
    // Before every entry of an equal key: of equal priorities the region
    // updated last comes first.
    unsigned at = 0;
    // The list stays sorted with the smallest key first, and MixAmbientWeights serves it in that
    // order. With keys 1, 3, 3 and a new 3 the loop stops at index 1.
    while (at < m_ambientWeights.Count() && m_ambientWeights[at].sortKey < weight.sortKey)
        ++at;
    m_ambientWeights.InsertAt(at) = weight;
    return true;
}

void MapAudioManager::QueryBox(float minX, float minY, float maxX, float maxY) {
    ++m_boxQueries;
    m_tree.Query({{minX, minY, -QUERY_Z}, {maxX, maxY, QUERY_Z}}, nullptr, nullptr);
}

// Each region takes its weight's part of what the ones before it left over, and the global player
// gets the rest. Two weights of 0.5 give shares of 0.5 and 0.25 and leave 0.25. If the listener is
// in an interior and the exterior volume found is 0.4, the ambient volumes become 0.2 and 0.1 and
// the global target 0.1, while interior shares are not scaled.
void MapAudioManager::MixAmbientWeights(bool interior, MapAudioPlayer* global) {
    const unsigned count = m_ambientWeights.Count();
    TArray<float> shares;
    shares.SetCount(2 * count);
    float remaining = 1.0f;
    float exterior = 1.0f;
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
        const MapAudioWeight& entry = m_ambientWeights[i];
        const float share = entry.weight * remaining;
        // A region without a script of one kind gets 0 for it, yet its share is still taken from
        // what remains for the others.
        shares[2 * i] = entry.hasAmbient ? share : 0.0f;
        shares[2 * i + 1] = entry.hasInterior ? share : 0.0f;
        // The listener in an interior: the strongest region with an
        // interior script says how much of the outside is heard.
        if (!found && interior && entry.hasInterior) {
            exterior = entry.exteriorVolume;
            found = true;
        }
        remaining -= share;
        // Rounding can leave a tiny or slightly negative rest; from here on the later regions and
        // the global player get exactly 0.
        if (remaining < REMAINING_MIN)
            remaining = 0;
    }
    // A second pass is needed because the exterior volume may come from a later entry and must
    // scale the earlier ones as well.
    for (unsigned i = 0; i < count; ++i) {
        MapAudioRegion* region = m_ambientWeights[i].region;
        region->SetVolume(shares[2 * i] * exterior, MAP_AUDIO_VOLUME_AMBIENT);
        region->SetVolume(shares[2 * i + 1], MAP_AUDIO_VOLUME_INTERIOR);
    }
    global->SetTargetVolume(remaining * exterior);
    // The entries point at regions, so they must not outlast the frame; Advance also asserts that
    // the list is empty before it updates regions.
    m_ambientWeights.Clear();
}

bool MapAudioManager::IsInterior(const Coord3f& focus) {
    if (!m_map || m_map->GetProject() != 0 || !m_map->HasModule(MAP_MODULE_AREA))
        return false;
    auto* areas = dynamic_cast<CAreaContext*>(m_map->GetModule(MAP_MODULE_AREA));
    // Nothing is excluded, so the allowed mask alone filters: an area with flag 2 does not count
    // as an interior. Volume areas never hold a point, so only polygons can match.
    return areas && areas->FindAreaAt(focus, AREA_ALLOWED, 0) != NO_AREA;
}

void MapAudioManager::UpdateEnvironmentAmbience(float dt) {
    IMapEnvironment* environment = nullptr;
    if (m_map && m_map->HasModule(MAP_MODULE_ENVIRONMENT))
        environment = static_cast<IMapEnvironment*>(m_map->GetModule(MAP_MODULE_ENVIRONMENT));
    // Without an environment module both stay 0, so the player loses its script and its target
    // volume drops to 0.
    uint64_t id = 0;
    float volume = 0;
    if (environment)
        environment->GetAmbientAudio(&id, &volume);
    // The script is looked up only when the id changes; an id with no entry clears the player's
    // script. The volume below is passed on every frame.
    if (id != m_environment) {
        const char16_t* const* script = m_environmentAmbients.Get(id);
        m_environmentPlayer.SetScript(script ? *script : nullptr, MAP_AUDIO_PLAYER_AMBIENT);
        m_environment = id;
    }
    m_environmentPlayer.SetTargetVolume(volume);
    m_environmentPlayer.Update(dt);
}

void MapAudioManager::ApplyPropScripts() {
    if (!m_propScriptsDirty)
        return;
    m_propScriptsDirty = false;
    IMapPropAudio* props = nullptr;
    if (m_map && m_map->HasModule(MAP_MODULE_PROP))
        props = dynamic_cast<IMapPropAudio*>(m_map->GetModule(MAP_MODULE_PROP));
    if (!props)
        return;
    // The list stays: every later dirtying applies all of it again, and a
    // prop not yet known gets its script then.
    for (const PropScript& record : m_propScripts)
        props->SetPropAudioScript(record.propId, record.script);
}

// The order matters: the active list is brought up to date first, then the region updates gather
// the ambient weights, and only then are these mixed. Cues, environment ambience and prop scripts
// follow.
void MapAudioManager::Advance(float dt, const Coord3f& cameraPos, const Coord3f& cameraDir, const Coord3f& cameraUp,
                              float range, const Coord3f& focusPos) {
    SetListener(cameraPos, cameraDir, cameraUp);
    const Coord3f listener = m_useCamera ? cameraPos : focusPos;
    SetListenerTarget(listener);
    // A map without a view limit hands an unbounded range: past the world
    // box every region is found anyway, and the cell numbers stay integers.
    range = std::isfinite(range) ? std::fmin(std::fmax(range, 0.0f), 2 * WORLD_MAX[0]) : 2 * WORLD_MAX[0];

    // A listener without a place keeps the regions it had; one far past the
    // world box finds what a listener at its edge would.
    const bool placed = std::isfinite(listener.x) && std::isfinite(listener.y);
    // Clamped to 120000 either way, so 500000 becomes 120000. A listener without a finite x and y
    // gets 0, which only keeps the cell numbers below computable; the query is skipped.
    const float x = placed ? std::fmin(std::fmax(listener.x, -2 * WORLD_MAX[0]), 2 * WORLD_MAX[0]) : 0;
    const float y = placed ? std::fmin(std::fmax(listener.y, -2 * WORLD_MAX[1]), 2 * WORLD_MAX[1]) : 0;
    // The cells of the box's corners. While all four numbers stay the same the listener has moved
    // too little to matter, and the active list is used again without a query.
    const CellRange cells = {MathRoundPositive((x - range) / MAP_AUDIO_CELL),
                             MathRoundPositive((y - range) / MAP_AUDIO_CELL),
                             MathRoundPositive((x + range) / MAP_AUDIO_CELL),
                             MathRoundPositive((y + range) / MAP_AUDIO_CELL)};
    if (placed && (m_cellsStale || !(cells == m_cellRange))) {
        m_cellsStale = false;
        TArray<MapAudioRegion*>& previous = m_active[m_activeIndex];
        // The two lists take turns: the old one stays readable for the comparison below while the
        // other, empty by now, is filled.
        m_activeIndex ^= 1;
        m_cellRange = cells;
        TArray<MapAudioRegion*>& current = m_active[m_activeIndex];
        ASSERTMSG(current.Count() == 0, "audioRegionsActive->Count() == 0");
        QueryBox(x - range, y - range, x + range, y + range);
        for (void* item : m_tree.Results())
            current.Add(static_cast<MapAudioRegion*>(item));
        // Counting up before counting down tells the cases apart. A region in both lists goes 1,
        // 2, 1 and is left alone; a new one goes from 0 to 1 and stops fading; one left behind
        // goes from 1 to 0 and, if still audible, starts to fade.
        for (MapAudioRegion* region : current)
            if (++region->m_activity == 1)
                RemoveSwap(&m_fading, region);
        // The Contains test keeps a region from entering the fading list twice, which would update
        // it twice a frame.
        for (MapAudioRegion* region : previous)
            if (--region->m_activity == 0 && region->IsAudible() && !Contains(m_fading, region))
                m_fading.Add(region);
        previous.Clear();
    }

    ASSERTMSG(m_ambientWeights.Count() == 0, "m_ambientWeights.Count() == 0");
    // Up is negative z, so a positive z lies below the zero level.
    const bool underwater = listener.z > 0;
    for (MapAudioRegion* region : m_active[m_activeIndex])
        region->Update(underwater, dt, listener, cameraDir);
    for (unsigned i = 0; i < m_fading.Count();) {
        MapAudioRegion* region = m_fading[i];
        if (!region->IsAudible()) {
            // The last entry moves into this slot, so i must not advance or that entry would be
            // skipped for this frame.
            m_fading[i] = m_fading.Top();
            m_fading.Pop();
            continue;
        }
        region->Update(underwater, dt, listener, cameraDir);
        ++i;
    }

    // The player not chosen here gets a target of 0, and both are updated below, so it too follows
    // its new target.
    MapAudioPlayer* global = underwater ? &m_underwater : &m_surface;
    (underwater ? m_surface : m_underwater).SetTargetVolume(0);
    // Interior is judged at the focus even when the camera listens.
    MixAmbientWeights(IsInterior(focusPos), global);
    m_surface.Update(dt);
    m_underwater.Update(dt);

    for (const QueuedCue& queued : m_cues) {
        // A cue gets a single try: if its region is not there now, it is dropped when the list is
        // cleared.
        MapAudioRegion* region = FindRegion(queued.regionId);
        if (region)
            region->Cue(queued.cue, queued.delay);
        if (!m_cueLogging)
            continue;
        if (!region) {
            LogPrintf(0, u"Cue Audio Region: Region %u not found", queued.regionId);
            continue;
        }
        char16_t name[MapAudioRegion::NAME_CHARS];
        char16_t cueText[16];
        region->GetDisplayName(name);
        Token64::ToString(cueText, 16, queued.cue);
        LogPrintf(0, u"Cue Audio Region: %s: cueId = %s, delay = %f", name, cueText,
                  static_cast<double>(queued.delay));
    }
    m_cues.Clear();

    UpdateEnvironmentAmbience(dt);
    ApplyPropScripts();
}

namespace {

// A name of the file's chunk: packed, so at any address, and cut to what a
// player holds; empty when there is none.
void CopyChunkName(const char16_t* packed, char16_t (&out)[MapAudioPlayer::NAME_CHARS]) {
    unsigned n = 0;
    // Stops one short of the array to leave room for the closing zero; a null pointer never enters
    // the loop and yields an empty name.
    for (; packed && n + 1 < MapAudioPlayer::NAME_CHARS; ++n) {
        char16_t c;
        std::memcpy(&c, packed + n, sizeof c);
        if (!c)
            break;
        out[n] = c;
    }
    out[n] = 0;
}

}  // namespace

namespace {

// Caps a count that comes from the file before it sizes an array in KeepFileRegion.
constexpr uint32_t FILE_REGION_POINTS_MAX = 4096;

bool Finite(const float* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

void CopyChunkName(const char16_t* packed, TString<char16_t>* out) {
    char16_t name[MapAudioPlayer::NAME_CHARS];
    CopyChunkName(packed, name);
    *out = name;
}

}  // namespace

bool MapAudioManager::KeepFileRegion(const PackMapAudioRegion& r) {
    // Outside bytes: a type the module has no region for, a shape without
    // points enough to be one, or places and sizes that are no numbers.
    const bool polygon = r.regionType == MAP_AUDIO_POLYGON_SOURCE || r.regionType == MAP_AUDIO_POLYGON_AMBIENT;
    const float sizes[4] = {r.exteriorVolume, r.fadeBand, r.height, r.radius};
    // A failed check logs the record and returns false before anything is allocated. Only the
    // polygon types need three points; other types may have none.
    DATA_CHECK(r.regionType < MAP_AUDIO_NONE && !(polygon && (r.pointCount < 3 || !r.points)) &&
                   r.pointCount <= FILE_REGION_POINTS_MAX && Finite(r.position, 3) && Finite(r.orientation, 3) &&
                   Finite(sizes, 4) && r.fadeBand >= 0 && r.radius >= 0 && r.height >= 0,
               false, "map audio region %I64u: no region the audio module can play, left out", r.guid);
    auto* region = MemNew<FileRegion>(MemCategoryGetMap());
    // Only the low 32 bits of the guid are kept: 0x100000005 becomes 5. Should two records end up
    // with the same id, the later one replaces the earlier in AddRegion.
    region->id = static_cast<uint32_t>(r.guid);
    MapAudioRegionDesc& d = region->desc;
    d.type = r.regionType;
    d.overrideMode = r.overrideMode;
    d.exteriorVolume = r.exteriorVolume;
    d.priority = static_cast<int32_t>(r.priority);
    d.position = {r.position[0], r.position[1], r.position[2]};
    d.orientation = {r.orientation[0], r.orientation[1], r.orientation[2]};
    d.fadeBand = r.fadeBand;
    d.verticalFadeScale = 1;
    d.height = r.height;
    d.radius = r.radius;
    d.flags = r.flags;
    CopyChunkName(r.filenameSourceDay, &region->source);
    CopyChunkName(r.filenameAmbientDay, &region->ambient);
    CopyChunkName(r.filenameInterior, &region->interior);
    // The count is ignored when there is no point array, which only the types that are not
    // polygons can reach.
    region->points.SetCount(r.points ? r.pointCount : 0);
    for (unsigned i = 0; i < region->points.Count(); ++i) {
        float p[3];
        std::memcpy(p, r.points[i], sizeof p);
        // A point that is not finite is moved to the region's position instead of being dropped,
        // so a polygon keeps the number of points that was checked above.
        region->points[i] = Finite(p, 3) ? Coord3f{p[0], p[1], p[2]} : d.position;
    }
    // The manager owns the entry from here on and frees it in its destructor.
    m_fileRegions.Add(region);
    return true;
}

// Returns a manager in every case; without a pack or an audio chunk it simply starts with no
// ambience and no stored regions.
IMapModule* MapAudioModuleLoad(CMap* map, const MapModuleLoadArgs&, IPackFile* pack) {
    auto* audio = MemNew<MapAudioManager>(MemCategoryGetMap(), map);
    // The map's ambience by day comes with the file: the surface and the
    // underwater scripts of its audio chunk. Its regions are the game's to
    // describe: the module keeps the file's for it.
    const void* chunk = pack ? MapLockChunk(pack, MAP_CHUNK_AUDI, MAP_AUDI_VERSION, sizeof(MapAudio)) : nullptr;
    if (chunk) {
        MapAudio data;
        std::memcpy(&data, chunk, sizeof data);
        char16_t name[MapAudioPlayer::NAME_CHARS];
        CopyChunkName(data.filenameAmbientDaySurface, name);
        // An empty name means the file has no such script, and the player is left as it is.
        if (name[0])
            audio->SetSurfaceAmbient(name);
        CopyChunkName(data.filenameAmbientDayUnderwater, name);
        if (name[0])
            audio->SetUnderwaterAmbient(name);
        for (uint32_t i = 0; data.audioRegions && i < data.audioRegionCount; ++i) {
            PackMapAudioRegion record;
            std::memcpy(&record, &data.audioRegions[i], sizeof record);
            // The result is not needed: a refused record has been logged, and the remaining ones
            // are still read.
            audio->KeepFileRegion(record);
        }
        // Unlocked last, because the names and points are read through pointers into the chunk.
        // KeepFileRegion has copied them by now, so no stored region leads back into it.
        pack->UnlockChunk(MAP_CHUNK_AUDI);
    }
    return audio;
}
