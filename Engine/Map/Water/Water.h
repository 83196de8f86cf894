#pragma once
// The Water map module (id 26): the open sea at world height 0 that follows
// the camera. Its waves come from the wave model of WaterWaves.h, cut into
// jobs on the job manager's workers while the frame goes on: Advance issues
// a step, the render callback or the next Advance collects it. The module
// answers where the surface lies under a point, keeps one material for a
// camera above the surface and one for a camera below it, and sets the
// shader constants that the environment's water settings imply. Render
// objects go through MapHooks; without them the simulation still runs on
// the module's own vertex array.
//
// World z grows downward: a crest has a negative z and a camera at z >= 0
// is at or below the water.

#include <cmath>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/Water/WaterWaves.h"

class CMap;
struct EnvWater;
struct EnvMaterial;
struct JmGroup;
struct JmJob;

// The frame's water settings (the environment's water target), colours
// 0xAARRGGBB, angles in degrees.
struct WaterSettings {
    uint32_t flags;  // bit 0: water on
    uint32_t surfaceDeepColor, surfaceShallowColor, patternColor, foamColor0, foamColor1;
    float animAmplitude, depthAttenuation, animChoppiness, animWind[2];
    float bumpAmount, bumpAngle0, bumpAngle1, bumpScale0, bumpScale1, bumpSpeed0, bumpSpeed1, bumpTile0, bumpTile1;
    float patternAngle, patternTile, patternSpeed, patternEdge, surfaceFresnel;
    float foamSpawn, foamDissolve, foamDepthAttenuation;
};
static_assert(sizeof(WaterSettings) == 112);
// The settings of an environment water record.
WaterSettings WaterSettingsFromEnv(const EnvWater& water);

// What the jobs read: the buffers, the frame's camera and wind, the grid's
// placement and the time-sliced mode's snapshots.
struct alignas(16) WaterJobParams {
    WaterComplex* h0;
    WaterComplex* h;
    WaterComplex* dx;
    WaterComplex* dy;
    const WaterComplex* twiddles;
    WaterVertex* vertices;
    float* attenuation;
    float* attenuationVertex;
    float time;
    int32_t ox, oy;
    float amplitude;
    float viewDirection[3];
    float viewPosition[3];
    float choppiness;
    float depthAttenuation;
    float wind[2];
    float centre[3];
    WaterComplex* previous[3];  // h, dx, dy
    WaterComplex* next[3];
    float weight;
};

// The module's jobs: 51 records taken once, a group, and the records used
// since the last wait. Without running workers a job runs when it is issued.
class CWaterJobs {
public:
    static constexpr unsigned RECORDS = 51;
    struct Entry {
        uint32_t bytes;
        void* address;
    };
    // The user area of a record: the buffers a job reads and writes, then
    // its small arguments.
    struct Data {
        uint32_t count;
        Entry entries[8];
        int32_t first, rows, flag;
        float factor;
    };

    CWaterJobs();
    ~CWaterJobs();
    CWaterJobs(const CWaterJobs&) = delete;
    CWaterJobs& operator=(const CWaterJobs&) = delete;

    void Issue(void (*proc)(JmJob*), const Data& data);
    void Barrier();
    void Wait();
    unsigned Cursor() const { return m_cursor; }
    unsigned Issued() const { return m_issued; }  // since creation, for tests

private:
    JmJob* m_records[RECORDS] = {};
    JmGroup* m_group = nullptr;
    unsigned m_cursor = 0;
    unsigned m_issued = 0;
};

class CWater final : public IMapModule {
public:
    explicit CWater(CMap* map);
    ~CWater() override;
    CWater(const CWater&) = delete;
    CWater& operator=(const CWater&) = delete;

    // Reference count: Create takes the first; the last release deletes.
    void AddRef() { ++m_refCount; }
    void Release();
    int32_t GetRefCount() const { return m_refCount; }

    void Advance(float dt, const Coord3f& position, const Coord3f& direction, const WaterSettings& settings);
    // Waits for the jobs, hands the vertices over, serves a height-texture
    // request, then calls every listener.
    void FinishFrame();
    void Simulate();
    bool IsVisible() const { return m_visible; }
    // The surface point and upward normal under a world point; a flat sea
    // outside the animated grid.
    void GetSurface(const Coord3f& point, Coord3f* position, Coord3f* normal);
    float GetLastAmplitude() const { return m_lastAmplitude; }

    class IListener {
    public:
        virtual void OnWaterUpdated(CWater* water) = 0;

    protected:
        ~IListener() = default;
    };
    void AddListener(IListener* listener) { m_listeners.Add(listener); }
    void RemoveListener(IListener* listener);
    // Clears every field; the next Advance builds the spectrum again.
    void Reset();
    void SetReflectionParams(const float params[4]);
    // One side's material and constants; a description outside what the
    // module can draw is logged and the side keeps its material.
    void SetMaterial(const char16_t* materialFilename, const char16_t* const* textureFilenames,
                     unsigned textureCount, const uint32_t* tokens, const float* values, unsigned constantCount,
                     bool aboveWater);
    // The environment's material for a side, set when it differs from the
    // description that side last took.
    void SetMaterialFromEnvironment(const EnvMaterial& material, bool aboveWater);
    void SetScene(void* scene);
    void SetEnabled(bool enabled);
    bool ConsumeDrawn();
    void RequestHeightTexture();
    // What the render scene calls when it draws the water.
    void RenderCallback();

    // The time-sliced mode's clock (100-ns units); the program's by default.
    void SetClock(uint64_t (*now)()) { m_clock = now; }

    // For the map's tools and the tests.
    unsigned GetSide() const { return m_side; }
    bool HasModel() const { return m_modelBuilt; }
    const WaterVertex* Vertices() const { return m_vertices; }
    const uint16_t* Indices() const { return m_indices; }
    const WaterJobParams& JobParams() const { return *m_jobParams; }
    const float* GridRect() const { return m_gridRect; }
    const CWaterJobs& Jobs() const { return m_jobs; }
    void* Model() const { return m_model; }
    void WaitForJobs();

private:
    struct ConstantSet {
        TArray<uint32_t> tokens;
        TArray<float> values;  // four a token
    };
    struct Description {
        bool set = false;
        const char16_t* file = nullptr;
        TArray<const char16_t*> textures;
        TArray<uint32_t> tokens;
        TArray<float> values;
    };
    void UnlockVertices();
    void BuildModel(void* material);
    void ApplyConstants(const ConstantSet& set);
    void PlaceGrid();
    void DirectStep(float choppiness);
    void TimeSlicedStep(float choppiness);
    void IssueRows(void (*proc)(JmJob*), const CWaterJobs::Data& base, unsigned rows, unsigned per);
    void* MakeBumpTexture();
    void RebuildHeightTexture();

    int32_t m_refCount = 0;
    CMap* m_map;
    TArray<IListener*> m_listeners;
    unsigned m_side = 2;
    uint8_t* m_anim = nullptr;  // h0, h, dx, dy, six snapshots, attenuation, edge window
    WaterComplex* m_twiddles = nullptr;
    WaterJobParams* m_jobParams = nullptr;
    WaterAdjacency* m_adjacency = nullptr;
    WaterVertex* m_vertices = nullptr;
    uint16_t* m_indices = nullptr;
    float m_lastAmplitude = INFINITY;
    float m_lastWind[2] = {0, 0};
    float m_attenuationKey = 0;
    int32_t m_attenuationCell[2] = {INT32_MAX, INT32_MAX};
    float m_bumpScroll[4] = {};
    float m_patternScroll[2] = {};
    void* m_callback = nullptr;
    ConstantSet m_constants[2];
    Description m_descriptions[2];
    void* m_mesh = nullptr;
    bool m_visible = false;
    void* m_materials[2] = {};
    bool m_hasMaterial[2] = {};
    void* m_model = nullptr;
    bool m_modelBuilt = false;
    bool m_drawn = false;
    float m_reflection[4] = {};
    float m_gridRect[4] = {};
    void* m_scene = nullptr;
    bool m_enabled = true;
    bool m_verticesLocked = false;
    bool m_kicked = false;
    bool m_parametersChanged = true;
    bool m_heightTextureRequest = false;
    uint8_t* m_heightImage = nullptr;
    void* m_heightTexture = nullptr;
    uint64_t (*m_clock)() = nullptr;
    uint64_t m_lastSnapshot = 0;
    CWaterJobs m_jobs;
};

// The module's creation for the map loader; it never fails.
IMapModule* WaterCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
// Releases the loader's reference.
void WaterDestroy(IMapModule* module);
extern const MapModuleInfo WATER_MODULE_INFO;

// The built-in material's shaders (the project's own token streams).
struct MapWaterShaders {
    const uint32_t* vertexShader;
    unsigned vertexWords;
    const uint32_t* pixelShader;
    unsigned pixelWords;
};
const MapWaterShaders& WaterBuiltinShaders(bool aboveWater);
