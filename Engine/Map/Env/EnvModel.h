#pragma once
// Short-lived ambient models (birds, insects, drifting debris) that an
// environment scatters around the viewer: one spawner per spawn mode, each
// with its definitions. While the environment's spawn share is at least 0.5
// its spawners place models every frame around a reference point (modes 0
// and 1) or inside the zones of their targets (mode 2); a model lives for a
// random whole number of seconds, lets its effects die out and is parked in
// a small cache shared by all spawners, from which the same file is taken
// again. The models themselves are the model runtime's, reached through
// MapHooks.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Env/EnvData.h"
#include "Services/Random/RandomGenerators.h"

class CMap;

// Definition flags (EnvSpawn::flags).
inline constexpr uint32_t ENV_SPAWN_COUNT_ANCHORS = 0x2;
inline constexpr uint32_t ENV_SPAWN_ANCHORS_ON_GROUND = 0x4;
inline constexpr uint32_t ENV_SPAWN_HEIGHT_ABSOLUTE = 0x8;
inline constexpr uint32_t ENV_SPAWN_BY_DAY = 0x10;
inline constexpr uint32_t ENV_SPAWN_BY_NIGHT = 0x20;
inline constexpr uint32_t ENV_SPAWN_UNDER_WATER = 0x40;

inline constexpr unsigned ENV_MODEL_MAX_CONCURRENT = 100;
inline constexpr unsigned ENV_MODEL_CACHE_ENTRIES = 20;
inline constexpr unsigned ENV_MODEL_ANCHORS = 4;
// Parked models older than this are released.
inline constexpr float ENV_MODEL_CACHE_SECONDS = 30.0f;
// A lifetime measured from the model's animations is at most this long.
inline constexpr uint32_t ENV_MODEL_MAX_MEASURED_LIFE = 30;
inline constexpr uint64_t ENV_MODEL_DEFAULT_ANIMATION = 0x0000002CDF07C8BAull;
// The model's anchor points, numbered 0 to 3 in the top digit.
inline constexpr uint64_t ENV_MODEL_ANCHOR_TOKEN = 0x0015CF13AF09D9C5ull;
// Model load flags of a definition's measuring load; request flag of the
// default animation; the render layer of ambient models.
inline constexpr uint32_t ENV_MODEL_MEASURE_LOAD = 0x4000;
inline constexpr uint32_t ENV_MODEL_DEFAULT_REQUEST = 0x10;
inline constexpr unsigned ENV_MODEL_RENDER_LAYER = 8;

// A placed model, live or parked in the cache.
struct EnvModelSpawn {
    void* model = nullptr;
    const char16_t* modelFile = nullptr;
    float time = 0;  // live: seconds of life left; parked: seconds since parked
    float fade = 0;  // parked: seconds until its effects have died out
    int defIndex = -1;
    bool stopped = false;  // its effects were told to stop
    void* markers[1 + ENV_MODEL_ANCHORS] = {};
};

// A definition's ranges as (min, max): a pair given the other way round is
// the same range.
void EnvSpawnOrderRanges(EnvSpawn* def);

class EnvModel {
public:
    EnvModel(EnvContext* context, unsigned mode);
    ~EnvModel();
    EnvModel(const EnvModel&) = delete;
    EnvModel& operator=(const EnvModel&) = delete;

    // -1 without a model file. Otherwise the live models go, the definition
    // is appended with its file interned and a timer that lets it spawn at
    // once; its index.
    int AddDef(const EnvSpawn& def);
    // Nothing without a model file. Otherwise overwrites the definition,
    // caps maxConcurrent at 100, counts the model's anchor points when asked
    // to and, for a lifetime of (x, 0), takes the longest animation's whole
    // seconds (at most 30) as both ends.
    void SetDef(unsigned index, const EnvSpawn& def);
    void RemoveDef(unsigned index);
    unsigned DefCount() const { return m_defs.Count(); }
    const EnvSpawn& Def(unsigned index) const { return m_defs[index].def; }
    unsigned LiveCount(unsigned index) const { return m_defs[index].liveCount; }
    float Timer(unsigned index) const { return m_defs[index].timer; }
    unsigned AnchorCount(unsigned index) const { return m_defs[index].anchorCount; }

    unsigned Mode() const { return m_mode; }
    void SetMode(unsigned mode) { m_mode = mode; }
    const TArray<uint64_t>& Targets() const { return m_targets; }
    void SetTargets(const uint64_t* guids, unsigned count);
    void ClearTargets() { m_targets.Clear(); }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    bool DebugDisplay() const { return m_debug; }
    void SetDebugDisplay(bool on) { m_debug = on; }

    // Ages the live models and retires those whose life, effects and
    // animation are over; the definitions' timers run while enabled.
    void Advance(float dt);
    // Places new models around ref (its z > 0 is under water; timeOfDay of
    // 0.5 and more is day), only while enabled.
    void Update(const Coord3f& ref, float timeOfDay);
    // Retires every live model; their definitions wait for the next reset.
    void ClearSpawns();
    const TArray<EnvModelSpawn>& Spawns() const { return m_spawns; }
    void Seed(uint32_t seed) { m_random.Seed(seed); }

private:
    struct DefState {
        EnvSpawn def;
        uint32_t liveCount;
        float timer;
        uint8_t anchorCount;
    };
    bool FindSpawnPosition(const Coord3f& ref, unsigned index, Coord3f* out);
    bool TargetCandidate(const Coord3f& ref, const EnvSpawn& def, Coord3f* out);
    Coord3f RingPoint(const Coord3f& around, uint32_t lo, uint32_t hi, const EnvSpawn& def);
    float Height(const EnvSpawn& def, float x, float y);
    void CreateSpawn(const char16_t* file, EnvModelSpawn* spawn);
    void PlaceSpawn(const DefState& def, const Coord3f& position, EnvModelSpawn* spawn);
    void Retire(unsigned index);

    EnvContext* m_context;
    TArray<DefState> m_defs;
    unsigned m_mode;
    TArray<EnvModelSpawn> m_spawns;
    CRandom m_random{0};
    TArray<uint64_t> m_targets;
    bool m_enabled = false;
    bool m_debug = false;
};

// The parked models shared by every spawner: made by the first environment
// context, aged once a frame (entries older than 30 s release their model),
// emptied by the last context.
void EnvModelCacheInit();
void EnvModelCacheAdvance(float dt);
void EnvModelCacheShutdown();
unsigned EnvModelCacheParked();
// A retired model is parked in a free entry (hidden, effects stopped) or
// released when the cache is full.
void EnvModelCachePark(void* model, const char16_t* file);
// A parked model of the file whose effects have died out, taken out of the
// cache and shown again; null when none.
void* EnvModelCacheTake(const char16_t* file);
