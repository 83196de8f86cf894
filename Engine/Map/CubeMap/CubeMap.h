#pragma once
// The CubeMap map module (id 4): one environment cube texture a frame for
// reflections. The map's probes each name four cube images (day and night,
// and a scripted variant of each); once a frame the module picks the probe
// that suits the camera, blends its day and night images by the time of
// day into a small result cube, cross-fades over ten seconds when the
// chosen probe changes, and binds the result to texture stage 1 (a solid
// colour when no probe applies). While a blend moves only one face of the
// result is rewritten a frame.
//
// Probe images load on first demand through the asset layer and are freed
// when no one holds the probe. A probe whose images are missing, not square,
// not a power of two, not 32-bit texels or undecodable is never chosen.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/MapModule.h"

class CLoadHandle;
class CMap;
class IPackFile;

constexpr unsigned CUBE_MAP_SAMPLE_COUNT = 4;
constexpr unsigned CUBE_MAP_FACES = 6;
constexpr uint32_t CUBE_MAP_ALL_FACES = 0x3F;
constexpr uint32_t CUBE_MAP_NO_ID = 0xFFFFFFFF;
// The image format word while it is still to be taken from the file.
constexpr uint32_t CUBE_MAP_FORMAT_FROM_FILE = 33;
constexpr uint32_t CUBE_MAP_DEFAULT_COLOUR = 0xFF83F52C;
constexpr float CUBE_MAP_CELL_SIZE = 9216.0f;
constexpr float CUBE_MAP_FADE_SECONDS = 10.0f;
constexpr float CUBE_MAP_SEARCH_RADIUS = 10000.0f;
constexpr unsigned CUBE_MAP_TEXTURE_STAGE = 1;
constexpr unsigned CUBE_MAP_RESULT_SIZE = 64;
constexpr unsigned CUBE_MAP_RESULT_LEVELS = 4;

// The file-name slots of a probe.
enum CubeMapSampleType : unsigned {
    CUBE_MAP_DAY_DEFAULT = 0,
    CUBE_MAP_DAY_SCRIPT = 1,
    CUBE_MAP_NIGHT_DEFAULT = 2,
    CUBE_MAP_NIGHT_SCRIPT = 3,
};

// One cube image: a load in flight, or six faces of 32-bit texels.
struct CubeMapSample {
    CLoadHandle* asset = nullptr;
    uint8_t* buffer = nullptr;
    uint32_t bufferBytes = 0;
    uint8_t*** bits = nullptr;  // per face, per level
    uint32_t format = CUBE_MAP_FORMAT_FROM_FILE;
    uint32_t size = 0;  // face side in texels at level 0
    unsigned levels = 0;
    bool ready = false;
    bool failed = false;  // the file cannot be used; it is not asked for again
};

// What Add takes: file names in sample-type order, the position in world
// space and the environment the probe belongs to (0: any).
struct CubeMapProbeDesc {
    const char16_t* filenames[CUBE_MAP_SAMPLE_COUNT];
    uint32_t zero;
    float position[3];
    uint64_t envID;
};

class CCubeMapInst {
public:
    CCubeMapInst(const CubeMapProbeDesc& desc, uint32_t id);
    ~CCubeMapInst();
    CCubeMapInst(const CCubeMapInst&) = delete;
    CCubeMapInst& operator=(const CCubeMapInst&) = delete;

    void AddRef() { ++m_refCount; }
    // At 0 the decoded images are freed; the probe stays.
    void Release();
    int RefCount() const { return m_refCount; }
    // The name is set or the image is decoded.
    bool HasSample(unsigned type) const;
    // The image for a time of day (day above 0.5), its load started or
    // finished; null when it cannot be had (the file is not usable).
    CubeMapSample* GetSample(float timeOfDay);
    // Both images of the probe's current mode; true when both are ready.
    bool GetDayNight(CubeMapSample** day, CubeMapSample** night);
    void FreeSamples(unsigned type);
    // A default image failed: the probe is never chosen again.
    bool IsBroken() const { return m_samples[CUBE_MAP_DAY_DEFAULT].failed || m_samples[CUBE_MAP_NIGHT_DEFAULT].failed; }

    uint32_t Id() const { return m_id; }
    const Coord3f& Position() const { return m_position; }
    uint64_t EnvId() const { return m_envID; }
    uint32_t ScriptFlag() const { return m_script; }
    void SetScriptFlag(uint32_t value) { m_script = value; }
    const char16_t* FileName(unsigned type) const { return m_filenames[type]; }
    const CubeMapSample& Sample(unsigned type) const { return m_samples[type]; }

private:
    unsigned SampleType(float timeOfDay) const;
    bool Decode(CubeMapSample* sample, unsigned type);

    const char16_t* m_filenames[CUBE_MAP_SAMPLE_COUNT];
    uint32_t m_id;
    Coord3f m_position;
    uint64_t m_envID;
    CubeMapSample m_samples[CUBE_MAP_SAMPLE_COUNT];
    uint32_t m_script = 0;
    int m_refCount = 0;
};

// Blends a source and a target pair of day and night images into result:
// a weighs the source pair (1 source only, 0 target only), b the day images
// (1 day only). While a or b lies strictly between 0 and 1 one face is
// written a call, the next of a process-wide counter; otherwise all six.
// Returns the mask of the faces written.
uint32_t CubeMapLerp(CubeMapSample* result, const CubeMapSample& sourceDay, const CubeMapSample& sourceNight,
                     const CubeMapSample& targetDay, const CubeMapSample& targetNight, float a, float b);
// Frees a sample's image, buffer and load.
void CubeMapSampleFree(CubeMapSample* sample);

class CCubeMapManager final : public IMapModule {
public:
    struct Transition {
        CCubeMapInst* probe;
        CubeMapSample* day;
        CubeMapSample* night;
        float time;  // seconds left
    };

    explicit CCubeMapManager(CMap* map);
    ~CCubeMapManager() override;

    // The frame's prepare-view step: the probe at the view becomes the
    // preload probe and the result is blended at once toward it by night.
    void PrepareFrame(const MapViewRecord& view) override;
    float GetLoadProgress() override;

    // The per-frame step with the camera, the search radius, the frame time
    // and the time of day as the day factor (1 day, 0 night).
    void Update(const Coord3f& position, float radius, float dt, float dayFactor);
    // The result cube texture with one reference added; null before the first upload.
    void* GetTexture();
    // Reads the map's 'cube' chunk (true without one).
    bool Load(IPackFile* pack);
    // A new probe under id (CUBE_MAP_NO_ID: the next of the process-wide
    // counter); CUBE_MAP_NO_ID when the id is taken (logged).
    uint32_t Add(const CubeMapProbeDesc& desc, uint32_t id);
    void Clear();
    // The script flag of the probes inside a sphere, an upright cylinder
    // (height: the whole height, about the centre) or a prism of a polygon
    // over a z range.
    void SetScriptSphere(const Coord3f& centre, float radius, uint32_t value);
    void SetScriptCylinder(const Coord3f& centre, float radius, float height, uint32_t value);
    void SetScriptPrism(const Coord2f* polygon, unsigned count, const float zRange[2], uint32_t value);

    // The probe for a position with one reference added, or null: probes
    // of the environment envId come first (the first one found, then the
    // nearest), then probes of no environment by distance.
    CCubeMapInst* FindNearest(const Coord3f& position, float radius, uint64_t envId);
    CCubeMapInst* FindNearest(const Coord3f& position, float radius);

    CCubeMapInst* FindProbe(uint32_t id) const;
    unsigned ProbeCount() const { return m_probes.Count(); }
    // Every probe, in the order they were added.
    const TArray<CCubeMapInst*>& Probes() const { return m_probes; }
    CCubeMapInst* Current() const { return m_current; }
    CCubeMapInst* Preload() const { return m_preload; }
    const TArray<Transition>& Transitions() const { return m_transitions; }
    const CubeMapSample& Result() const { return m_result; }
    void* DefaultTexture() const { return m_defaultTexture; }
    // What the last update bound to stage 1 (the default or the result).
    void* BoundTexture() const { return m_bound; }
    unsigned BlendCount() const { return m_blends; }

private:
    static uint64_t CellKey(int32_t x, int32_t y);
    static int32_t CellOf(float v);
    // Whether a cell range is better walked through the probes than cell by cell.
    bool ManyCells(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;
    void GatherCandidates(const Coord3f& position, float radius);
    void InvalidateSelection();
    void ReleaseTransitions(unsigned from);
    void SetCurrent(CCubeMapInst* probe, CubeMapSample* day, CubeMapSample* night);
    void Blend(const CubeMapSample& targetDay, const CubeMapSample& targetNight, float a, float b);
    void Upload(uint32_t mask);
    void Bind(void* texture);
    template <class Test>
    void SetScript(const float rect[4], uint32_t value, Test inside);

    CMap* m_map;
    CCubeMapInst* m_current = nullptr;
    CubeMapSample* m_currentDay = nullptr;
    CubeMapSample* m_currentNight = nullptr;
    CubeMapSample m_result;
    void* m_resultTexture = nullptr;
    float m_lastDayFactor = 0.0f;
    uint32_t m_currentScript = 0;
    // Faces of the result not yet written for the current blend inputs.
    uint32_t m_staleFaces = CUBE_MAP_ALL_FACES;
    TArray<Transition> m_transitions;
    TDictionary<uint32_t, CCubeMapInst*> m_cubeMapDict;
    TArray<CCubeMapInst*> m_probes;  // in the order they were added
    TDictionary<uint64_t, TArray<CCubeMapInst*>*> m_cells;
    TArray<CCubeMapInst*> m_candidates;
    int32_t m_searchedCell[2];
    void* m_defaultTexture = nullptr;
    void* m_bound = nullptr;
    CCubeMapInst* m_preload = nullptr;
    unsigned m_blends = 0;
};

// The module's load callback and its strip: the chunk copied without its
// grading parameters (nothing for map type 2; false without a chunk).
IMapModule* CubeMapCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool CubeMapStrip(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
// The next probe id the process-wide counter hands out.
uint32_t CubeMapPeekNextId();
