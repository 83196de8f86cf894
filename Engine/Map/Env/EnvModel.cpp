/*
 * Scatters short-lived models around a reference point and recycles them through a cache that all
 * spawners share. Update checks each definition's limits, has FindSpawnPosition look for a spot,
 * takes a parked model or creates one, and places it. Advance counts lives down and hands finished
 * models to Retire, which parks them for reuse. A spawn stores the index of its definition, so the
 * list of definitions may only lose an entry once the live models are gone. Model work goes
 * through the hooks of MapHooksGet; each hook is tested first, and its step is skipped when it is
 * not set.
 */
#include "Engine/Map/Env/EnvModel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Shape/MapShape.h"

namespace {

// The debug colours of the definitions, by index modulo 7; anchors' markers.
constexpr uint32_t ENV_MODEL_DEBUG_COLOURS[7] = {0xFF9B9BFF, 0xFF9BFF9B, 0xFFFF9B9B, 0xFF9BFFFF,
                                                 0xFFFF9BFF, 0xFFFFFF9B, 0xFFFFFFFF};
constexpr uint32_t ENV_MODEL_ANCHOR_COLOUR = 0xFFFF1919;
constexpr unsigned ENV_MODEL_ATTEMPTS = 4;
// A model still animating is retired at the latest this far past its end.
constexpr float ENV_MODEL_ANIMATION_GRACE = -10.0f;
// Anchors that do not follow the ground are moved this far from the model.
constexpr uint32_t ENV_MODEL_ANCHOR_RING[2] = {100, 4000};

// Parked models are found again by the address of their file name: the
// map's shared pool gives one address per name. Without a map holding the
// pool (tools, tests) the caller's name stands.
const char16_t* InternName(const char16_t* name) {
    return MapFileNamePoolRefCount() ? MapFileNameIntern(name) : name;
}

// The base token's top hex digit is 0, so the number can be or-ed in: anchor 2 gives
// 0x2015CF13AF09D9C5.
uint64_t AnchorToken(unsigned i) { return ENV_MODEL_ANCHOR_TOKEN | static_cast<uint64_t>(i) << 60; }

void ReleaseModel(void* model) {
    if (!model)
        return;
    if (const auto release = MapHooksGet().envModelRelease)
        release(model);
}

// The longest time the model's effects' particles still live once they are
// told to stop (or to emit again: 0).
float SetEffects(void* model, bool emitting) {
    // Without a model or the hook the answer is 0, which callers read as effects that are already
    // gone.
    const auto effects = MapHooksGet().envModelEffects;
    return model && effects ? effects(model, emitting) : 0.0f;
}

// An entry is free exactly when its model is null. The users field counts the init calls not yet
// matched by a shutdown.
struct Cache {
    EnvModelSpawn entries[ENV_MODEL_CACHE_ENTRIES];
    unsigned users = 0;
};
Cache s_cache;

}  // namespace

void EnvModelCacheInit() {
    // Only the first user clears the entries; a later one must leave them alone, since they may
    // hold models parked by others.
    if (s_cache.users++ == 0)
        for (EnvModelSpawn& entry : s_cache.entries)
            entry = EnvModelSpawn();
}

void EnvModelCacheAdvance(float dt) {
    for (EnvModelSpawn& entry : s_cache.entries) {
        if (!entry.model)
            continue;
        entry.time += dt;
        // The model can be taken again once this reaches 0. If its effects need longer than the 30
        // seconds an entry is kept, the model is released without being reused.
        entry.fade -= dt;
        if (entry.time > ENV_MODEL_CACHE_SECONDS) {
            ReleaseModel(entry.model);
            entry = EnvModelSpawn();
        }
    }
}

void EnvModelCacheShutdown() {
    // A shutdown without a matching init does nothing, which keeps the unsigned count from
    // wrapping.
    if (!s_cache.users || --s_cache.users)
        return;
    // A step of 31 seconds carries even an entry parked just now past the limit of 30, so the
    // usual ageing releases them all.
    EnvModelCacheAdvance(ENV_MODEL_CACHE_SECONDS + 1);
}

unsigned EnvModelCacheParked() {
    unsigned n = 0;
    for (const EnvModelSpawn& entry : s_cache.entries)
        n += entry.model != nullptr;
    return n;
}

void EnvModelCachePark(void* model, const char16_t* file) {
    if (!model)
        return;
    for (EnvModelSpawn& entry : s_cache.entries)
        if (!entry.model) {
            if (const auto show = MapHooksGet().envModelShow)
                show(model, false);
            // The reset sets the age back to 0 and drops what the slot's last model left behind.
            entry = EnvModelSpawn();
            entry.model = model;
            entry.modelFile = file;
            entry.fade = SetEffects(model, false);
            return;
        }
    // With all 20 entries in use the newcomer is released; no parked model is pushed out for it.
    ReleaseModel(model);
}

void* EnvModelCacheTake(const char16_t* file) {
    // Names are compared as pointers, so equal text at another address does not match. An entry
    // whose effects still fade is passed over, and a later one of the same file may serve.
    for (EnvModelSpawn& entry : s_cache.entries)
        if (entry.model && entry.modelFile == file && entry.fade <= 0) {
            void* model = entry.model;
            entry = EnvModelSpawn();
            if (const auto show = MapHooksGet().envModelShow)
                show(model, true);
            SetEffects(model, true);
            return model;
        }
    return nullptr;
}

void EnvSpawnOrderRanges(EnvSpawn* def) {
    auto order = [](auto& range) {
        if (range[0] > range[1])
            std::swap(range[0], range[1]);
    };
    order(def->lifeSpan);
    order(def->spawnRange);
    order(def->scaleRange);
    order(def->heightRange);
    order(def->rotXRange);
    order(def->rotYRange);
    order(def->rotZRange);
}

EnvModel::EnvModel(EnvContext* context, unsigned mode) : m_context(context), m_mode(mode) {}

// The live models go into the shared cache here, so a spawner must be destroyed before the last
// EnvModelCacheShutdown for that call to release them.
EnvModel::~EnvModel() { ClearSpawns(); }

int EnvModel::AddDef(const EnvSpawn& def) {
    if (!def.modelFile)
        return -1;
    ClearSpawns();
    DefState& added = m_defs.New();
    added.def = def;
    EnvSpawnOrderRanges(&added.def);
    added.def.modelFile = InternName(def.modelFile);
    // Only the low 16 bits are kept; the spawn flags, 0x2 to 0x40, all lie within them.
    added.def.flags = def.flags & 0xFFFF;
    added.liveCount = 0;
    // FLT_MAX marks a definition that need not wait: it passes the delay test in Update, and
    // Advance leaves it as it is.
    added.timer = FLT_MAX;
    added.anchorCount = 0;
    return static_cast<int>(m_defs.Count() - 1);
}

void EnvModel::SetDef(unsigned index, const EnvSpawn& def) {
    // An index out of range is ignored. Live models, their count and the timer survive the change,
    // so the count may exceed a lowered maxConcurrent; Update then places nothing until enough
    // have retired.
    if (!def.modelFile || index >= m_defs.Count())
        return;
    DefState& d = m_defs[index];
    d.def = def;
    EnvSpawnOrderRanges(&d.def);
    d.def.modelFile = InternName(def.modelFile);
    d.anchorCount = 0;
    d.def.maxConcurrent = std::min(d.def.maxConcurrent, ENV_MODEL_MAX_CONCURRENT);
    const bool anchors = (d.def.flags & ENV_SPAWN_COUNT_ANCHORS) != 0;
    const bool measure = d.def.lifeSpan[1] == 0;
    if (!anchors && !measure)
        return;
    const MapHooks& hooks = MapHooksGet();
    // A model is loaded only to be asked about its anchors or animations and is released below. If
    // it cannot be made, the new definition stands with no anchors and its lifetime as given.
    void* model = hooks.envModelCreate ? hooks.envModelCreate(d.def.modelFile, ENV_MODEL_MEASURE_LOAD) : nullptr;
    if (!model)
        return;
    if (anchors && hooks.envModelPointOffset) {
        float offset[3];
        // Counting stops at the first anchor the model lacks, so the anchors in use are numbered
        // from 0 without gaps. The limit is tested first, which keeps the number within the marker
        // slots of a spawn.
        while (d.anchorCount < ENV_MODEL_ANCHORS && hooks.envModelPointOffset(model, AnchorToken(d.anchorCount), offset))
            ++d.anchorCount;
    }
    if (measure && hooks.envModelLongestAnimation) {
        const float longest = hooks.envModelLongestAnimation(model);
        // The clamp comes before the cast because converting a negative, huge or non-finite float
        // to an unsigned integer is undefined. An animation of 7.9 seconds gives 7, one of 45
        // gives 30.
        const float seconds = std::isfinite(longest) ? std::clamp(longest, 0.0f, 1e6f) : 0.0f;
        const uint32_t whole = std::min(static_cast<uint32_t>(seconds), ENV_MODEL_MAX_MEASURED_LIFE);
        d.def.lifeSpan[0] = d.def.lifeSpan[1] = whole;
    }
    ReleaseModel(model);
}

void EnvModel::RemoveDef(unsigned index) {
    // Spawns refer to definitions by index, and removing one would shift those after it, so the
    // live models go first.
    ClearSpawns();
    if (index < m_defs.Count())
        m_defs.RemoveAt(index);
}

void EnvModel::SetTargets(const uint64_t* guids, unsigned count) {
    m_targets.Clear();
    // A guid listed twice is kept twice, which makes its zone twice as likely to be drawn.
    for (unsigned i = 0; i < count; ++i)
        m_targets.Add(guids[i]);
}

void EnvModel::Retire(unsigned index) {
    EnvModelSpawn& spawn = m_spawns[index];
    // The index and the count are both checked, so a spawn without a valid definition is still
    // retired and the unsigned count cannot wrap.
    if (spawn.defIndex >= 0 && static_cast<unsigned>(spawn.defIndex) < m_defs.Count() &&
        m_defs[spawn.defIndex].liveCount)
        --m_defs[spawn.defIndex].liveCount;
    for (void*& marker : spawn.markers) {
        ReleaseModel(marker);
        marker = nullptr;
    }
    // This must come before the next line: spawn refers to the slot that the last spawn is about
    // to overwrite, and its model would be lost.
    EnvModelCachePark(spawn.model, spawn.modelFile);
    m_spawns[index] = m_spawns.Top();
    m_spawns.Pop();
}

void EnvModel::ClearSpawns() {
    // Working from the end means that Retire moves no other spawn. Each definition that had a live
    // model may spawn again without waiting for its delay.
    while (m_spawns.Count()) {
        const int def = m_spawns.Top().defIndex;
        if (def >= 0 && static_cast<unsigned>(def) < m_defs.Count())
            m_defs[def].timer = FLT_MAX;
        Retire(m_spawns.Count() - 1);
    }
}

// A spawn's time is used twice: first for its life, then for the fading of its effects. After that
// it runs below 0 while an animation plays, down to -10. A life of 5 seconds with effects of 2
// thus ends after about 7 seconds, or at the latest after about 17 if the model is still
// animating.
void EnvModel::Advance(float dt) {
    const MapHooks& hooks = MapHooksGet();
    for (unsigned i = 0; i < m_spawns.Count();) {
        EnvModelSpawn& spawn = m_spawns[i];
        spawn.time -= dt;
        if (spawn.time > 0) {
            ++i;
            continue;
        }
        // The flag makes sure that the effects are stopped, and the time set anew, only once per
        // spawn.
        if (!spawn.stopped) {
            spawn.stopped = true;
            spawn.time = SetEffects(spawn.model, false);
            if (spawn.time > 0) {
                ++i;
                continue;
            }
        }
        const bool animating = spawn.model && hooks.envModelAnimating && hooks.envModelAnimating(spawn.model);
        if (animating && spawn.time > ENV_MODEL_ANIMATION_GRACE) {
            ++i;
            continue;
        }
        Retire(i);  // the last spawn moves into place i
    }
    // Live models age even while the spawner is disabled; only the delays stand still.
    if (m_enabled)
        for (DefState& def : m_defs)
            if (def.timer < FLT_MAX)
                def.timer += dt;
}

float EnvModel::Height(const EnvSpawn& def, float x, float y) {
    float h = 0;
    const bool range = def.heightRange[0] != 0 || def.heightRange[1] != 0;
    // A range of (0, 0) means standing on the ground, even with the absolute flag set. Otherwise
    // the drawn height is the final z with that flag, and an offset from the terrain without it.
    if (range) {
        h = def.heightRange[0] + m_random.NextFloat() * (def.heightRange[1] - def.heightRange[0]);
        if (def.flags & ENV_SPAWN_HEIGHT_ABSOLUTE)
            return h;
    }
    // Stays 0 when there is no map, so heights then count from z = 0.
    float ground = 0;
    if (const CMap* map = m_context ? m_context->Map() : nullptr)
        map->GetTerrainHeight({x, y, 0}, &ground);
    return ground + h;
}

Coord3f EnvModel::RingPoint(const Coord3f& around, uint32_t lo, uint32_t hi, const EnvSpawn& def) {
    // Distance and angle are drawn as whole numbers. A distance of 100 at 90 degrees lands at y +
    // 100 from the centre; the centre's z plays no part, since Height sets the new one.
    const float distance = static_cast<float>(m_random.Range(std::min(lo, hi), std::max(lo, hi)));
    const float angle = static_cast<float>(m_random.Range(0, 360)) * (MATH_PI / 180.0f);
    const float x = around.x + std::cos(angle) * distance, y = around.y + std::sin(angle) * distance;
    return {x, y, Height(def, x, y)};
}

bool EnvModel::TargetCandidate(const Coord3f& ref, const EnvSpawn& def, Coord3f* out) {
    // The list must not be empty, or the upper bound would wrap around; FindSpawnPosition checks
    // this before each call.
    const unsigned pick = m_random.Range(0, m_targets.Count() - 1);
    const uint64_t guid = m_targets[pick];
    const EnvEnvironment* target = m_context ? m_context->FindEnvironment(guid) : nullptr;
    // Targets come from the map's data: one that is missing or names a
    // script zone (which has no place) is dropped with a log line.
    if (!target || target->Kind() == ENV_ZONE_SCRIPT) {
        LogPrintfA(LOG_ERROR, "environment models: spawn target %llx is %s and is dropped",
                   static_cast<unsigned long long>(guid), target ? "a script zone" : "missing");
        m_targets.RemoveAt(pick);
        return false;
    }
    if (target->Kind() == ENV_ZONE_GLOBAL) {
        *out = RingPoint(ref, def.spawnRange[0], def.spawnRange[1], def);
        return true;
    }
    const CMapShape* shape = target->Shape();
    // A target without a shape stays in the list and only costs this attempt.
    if (!shape)
        return false;
    const MapShapeKind kind = shape->QueryType();
    if (kind == MAP_SHAPE_SPHERE || kind == MAP_SHAPE_CYLINDER) {
        const Coord3f centre = shape->GetCenter();
        float rect[4];
        shape->GetBounds2D(rect);
        const float reach = std::round(std::fabs(rect[2] - centre.x));
        // The ring is cut to the shape's reach: a range of 500 to 2000 in a shape reaching 800
        // gives 500 to 800, and 1000 to 2000 puts every point at 800. The cap of 4e9 keeps the
        // cast within 32 bits.
        const uint32_t limit = std::isfinite(reach) ? static_cast<uint32_t>(std::min(reach, 4e9f)) : 0;
        *out = RingPoint(centre, std::min(def.spawnRange[0], limit), std::min(def.spawnRange[1], limit), def);
        return true;
    }
    if (kind != MAP_SHAPE_EXTRUDED_POLYGON)
        return false;
    const TArray<EnvZoneTriangle>& triangles = target->PolygonTriangles();
    if (!triangles.Count())
        return false;
    // The areas are running totals, so the last one is the whole polygon and larger triangles are
    // drawn more often. With areas 10 and 30 the totals are 10 and 40, and a value of 25 finds the
    // second triangle.
    const float a = m_random.NextFloat() * triangles.Top().cumulativeArea;
    const EnvZoneTriangle* at =
        std::lower_bound(&triangles[0], &triangles[0] + triangles.Count(), a,
                         [](const EnvZoneTriangle& t, float value) { return t.cumulativeArea < value; });
    if (at == &triangles[0] + triangles.Count())
        at = &triangles.Top();
    // A uniform point of the triangle.
    float u = m_random.NextFloat(), v = m_random.NextFloat();
    // Points beyond the diagonal lie in the other half of the parallelogram and are mirrored back:
    // (0.7, 0.6) becomes (0.3, 0.4).
    if (u + v > 1)
        u = 1 - u, v = 1 - v;
    const Coord2f& p0 = at->v[0];
    const float x = p0.x + u * (at->v[1].x - p0.x) + v * (at->v[2].x - p0.x);
    const float y = p0.y + u * (at->v[1].y - p0.y) + v * (at->v[2].y - p0.y);
    *out = {x, y, Height(def, x, y)};
    return true;
}

bool EnvModel::FindSpawnPosition(const Coord3f& ref, unsigned index, Coord3f* out) {
    const EnvSpawn& def = m_defs[index].def;
    const uint32_t lo = std::min(def.spawnRange[0], def.spawnRange[1]);
    const uint32_t hi = std::max(def.spawnRange[0], def.spawnRange[1]);
    for (unsigned attempt = 0; attempt < ENV_MODEL_ATTEMPTS; ++attempt) {
        Coord3f candidate;
        if (m_mode == 2) {
            // Tested on every attempt, because TargetCandidate may have dropped the last target in
            // the one before.
            if (!m_targets.Count())
                return false;
            if (!TargetCandidate(ref, def, &candidate))
                continue;
        } else {
            candidate = RingPoint(ref, lo, hi, def);
        }
        const Coord3f d = candidate - ref;
        // The distance includes height: at exactly 1000 across and 500 down it is 1118, which a
        // range of 1000 to 1000 refuses. Rounding lets a point pass whose sine and cosine left it
        // a fraction short.
        const float distance = std::round(std::sqrt(MathDot(d, d)));
        if (distance >= static_cast<float>(lo) && distance <= static_cast<float>(hi)) {
            *out = candidate;
            return true;
        }
    }
    return false;
}

void EnvModel::CreateSpawn(const char16_t* file, EnvModelSpawn* spawn) {
    *spawn = EnvModelSpawn();
    spawn->modelFile = file;
    spawn->model = EnvModelCacheTake(file);
    if (!spawn->model)
        if (const auto create = MapHooksGet().envModelCreate)
            spawn->model = create(file, 0);
}

void EnvModel::PlaceSpawn(const DefState& d, const Coord3f& position, EnvModelSpawn* spawn) {
    const EnvSpawn& def = d.def;
    const MapHooks& hooks = MapHooksGet();
    // The ranges are in degrees, as the map's tools give them.
    const float degree = MATH_PI / 180.0f;
    // Values in braces are evaluated from left to right, so a given seed hands out its numbers in
    // a fixed order: x, y, z, then scale.
    const Coord3f angles = {m_random.FloatRange(def.rotXRange[0], def.rotXRange[1]) * degree,
                            m_random.FloatRange(def.rotYRange[0], def.rotYRange[1]) * degree,
                            m_random.FloatRange(def.rotZRange[0], def.rotZRange[1]) * degree};
    const float scale = m_random.FloatRange(def.scaleRange[0], def.scaleRange[1]);
    Matrix43 transform;
    MathMatrixFromEulerScale(&transform, angles, scale, position);
    if (hooks.envModelPlace)
        hooks.envModelPlace(spawn->model, &transform.m[0][0], ENV_MODEL_RENDER_LAYER);
    if (hooks.envModelPlay) {
        if (def.animSequence)
            hooks.envModelPlay(spawn->model, def.animSequence, 0);
        else
            hooks.envModelPlay(spawn->model, ENV_MODEL_DEFAULT_ANIMATION, ENV_MODEL_DEFAULT_REQUEST);
    }
    for (unsigned k = 0; k < d.anchorCount; ++k) {
        Coord3f at;
        // Starts at 0, so without the hook the anchor goes to the ground at the model's own place.
        float offset[3] = {};
        if (def.flags & ENV_SPAWN_ANCHORS_ON_GROUND) {
            if (hooks.envModelPointOffset)
                hooks.envModelPointOffset(spawn->model, AnchorToken(k), offset);
            at = {position.x + offset[0], position.y + offset[1], 0};
            at.z = Height(def, at.x, at.y);
        } else {
            at = RingPoint(position, ENV_MODEL_ANCHOR_RING[0], ENV_MODEL_ANCHOR_RING[1], def);
        }
        const float p[3] = {at.x, at.y, at.z};
        if (hooks.envModelPointMove)
            hooks.envModelPointMove(spawn->model, AnchorToken(k), p);
        // Slot 0 belongs to the model's own marker, so anchors start at 1. Retire releases them
        // all.
        if (m_debug && hooks.envMarkerCreate)
            spawn->markers[1 + k] = hooks.envMarkerCreate(p, 20.0f, ENV_MODEL_ANCHOR_COLOUR);
    }
}

void EnvModel::Update(const Coord3f& ref, float timeOfDay) {
    if (!m_enabled)
        return;
    const bool underWater = ref.z > 0;
    const bool day = timeOfDay >= 0.5f;
    for (unsigned i = 0; i < m_defs.Count(); ++i) {
        DefState& d = m_defs[i];
        const EnvSpawn& def = d.def;
        // The chance applies to each call, not each second, and a failed roll leaves the timer
        // alone: at 0.25 a definition that is ready waits about four calls on average.
        if (d.liveCount >= def.maxConcurrent || def.delay > d.timer || m_random.NextFloat() > def.probability)
            continue;
        // The water flag permits spawning under water without requiring it; a day or night flag is
        // needed as well, and a definition with neither places nothing.
        if ((underWater && !(def.flags & ENV_SPAWN_UNDER_WATER)) || (day && !(def.flags & ENV_SPAWN_BY_DAY)) ||
            (!day && !(def.flags & ENV_SPAWN_BY_NIGHT)))
            continue;
        Coord3f position;
        if (!FindSpawnPosition(ref, i, &position)) {
            // Half the delay counts as already waited, so with a delay of 10 seconds the next
            // search comes after 5.
            d.timer = def.delay * 0.5f;
            continue;
        }
        EnvModelSpawn spawn;
        CreateSpawn(def.modelFile, &spawn);
        if (!spawn.model) {
            // The file is the map's: a model that cannot be made waits a
            // whole delay instead of stopping the program.
            LogPrintfA(LOG_ERROR, "environment models: no model from a spawn's file");
            d.timer = 0;
            continue;
        }
        ++d.liveCount;
        d.timer = 0;
        spawn.defIndex = static_cast<int>(i);
        const uint32_t lo = std::min(def.lifeSpan[0], def.lifeSpan[1]), hi = std::max(def.lifeSpan[0], def.lifeSpan[1]);
        spawn.time = static_cast<float>(m_random.Range(lo, hi));
        // A life of 0 would end at the very next Advance, so it gets a moment to show.
        if (spawn.time == 0)
            spawn.time = 0.05f;
        PlaceSpawn(d, position, &spawn);
        const MapHooks& hooks = MapHooksGet();
        if (m_debug && hooks.envMarkerCreate) {
            const float p[3] = {position.x, position.y, position.z};
            spawn.markers[0] = hooks.envMarkerCreate(p, 50.0f, ENV_MODEL_DEBUG_COLOURS[i % 7]);
        }
        m_spawns.Add(spawn);
    }
}
