#pragma once
// The River map module (id 19): bands of animated water laid along curves
// through the map, loaded from the 'rive' chunk and kept by their 64-bit id.
// A river's settings and each reach's come from property lists; three
// centripetal Catmull-Rom splines (the centre line and two banks) carry the
// water surface, segment i of each belonging to reach i (RiReach.h builds and
// draws it through MapHooks).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/MapModule.h"
#include "Services/Curve/CurveCubic.h"

class CMap;
class CRiverModule;
class CRiverReach;
struct MapRiver;
struct PackMapRiverProperty;

inline constexpr unsigned RIVER_DEFAULT_MATERIALS = 2;
inline constexpr unsigned RIVER_DEFAULT_TEXTURES = 3;
// A file name keeps at most this many characters.
inline constexpr unsigned RIVER_NAME_CHARS = 260;
// The material of mode 2 takes at most this many textures from the list.
inline constexpr unsigned RIVER_TEXTURE_PATHS_MAX = 16;

// River properties (ids of the property lists).
enum : uint32_t {
    RIVER_PROP_STEP_LENGTH = 0x9370F3B7,
    RIVER_PROP_WIDTH_TILING = 0xDFC9163F,
    RIVER_PROP_LENGTH_TILING = 0xBC7DB17B,
    RIVER_PROP_SCROLL_U0 = 0x378F5F5F,
    RIVER_PROP_SCROLL_V0 = 0x36068783,
    RIVER_PROP_SCROLL_U1 = 0x40623890,
    RIVER_PROP_SCROLL_V1 = 0x3ED960B4,
    RIVER_PROP_SCROLL_U2 = 0x493511C1,
    RIVER_PROP_SCROLL_V2 = 0x47AC39E5,
    RIVER_PROP_MATERIAL_FILE = 0x5A355946,
    RIVER_PROP_TEXTURE_FILE0 = 0x53D86C5C,
    RIVER_PROP_TEXTURE_FILE1 = 0x976C8FE3,
    RIVER_PROP_TEXTURE_FILE2 = 0x36F98CCE,
    RIVER_PROP_VALUE_A = 0x51970A52,
    RIVER_PROP_COLOUR = 0xD3936BE3,
    RIVER_PROP_VALUE_B = 0x8A3BB508,
    RIVER_PROP_VALUE_C = 0x41E40262,
    RIVER_PROP_MATERIAL_MODE = 0xB447895E,
    RIVER_PROP_TEXTURE_PATH = 0xD6F63D0E,
    RIVER_PROP_CONSTANT = 0x488FA6E4,
    RIVER_PROP_REACH_TEXTURE_SLOT = 0xB3BBEBC4,
    RIVER_PROP_ORDER_VALUE = 0x8F6BDFA6,
    // Reach properties.
    RIVER_PROP_WIDTH = 0xD01FE542,
    RIVER_PROP_TILT = 0x8404782B,
    RIVER_PROP_LENGTH_SCALE = 0xE5A174A3,
    RIVER_PROP_DEPTH_FADE = 0xD443FA64,
    RIVER_PROP_FADE_DISTANCE = 0x69D09DB6,
    RIVER_PROP_REACH_TEXTURE = 0x74E8306F,
};

// A file name copied out of the chunk (empty: none).
struct RiverFileName {
    char16_t text[RIVER_NAME_CHARS + 1];
    bool Empty() const { return !text[0]; }
};

struct RiverConstant {
    uint32_t token;
    float value[4];
};

struct RiverSettings {
    float stepLength = 64.0f;
    float widthTiling = 512.0f;
    float lengthTiling = 512.0f;
    float scroll[3][2] = {{0.0f, -0.1f}, {0.0f, -0.15f}, {0.0f, -0.1f}};  // (u, v) of sets 0 to 2
    int32_t orderValue = 0;
    int32_t reachTextureSlot = -1;  // 1-based position in texturePaths
    uint32_t colour = 0xFFFFFFFF;   // bytes blue, green, red, alpha
    float valueB = 0.9f, valueC = 0.8f, valueA = 0.0f;
    int32_t materialMode = 0;
    RiverFileName materialFile = {};
    RiverFileName textureFiles[3] = {};
    TArray<RiverFileName> texturePaths;
    TArray<RiverConstant> constants;
};

struct RiverReachSettings {
    float width = 100.0f;
    float lengthScale = 1.0f;
    float depthFade = 16.0f;
    float tilt = 0.0f;  // degrees
    float fadeDistance = 10000.0f;
    RiverFileName texture = {};
};

// Applies a property list in order (later ids overwrite earlier ones; ids of
// no setting are ignored). A constant entry takes the next four properties
// as its components, 0 for those past the end. False when the list names
// more texture paths than a material can take: the river is not loaded.
bool RiverApplyProperties(RiverSettings* settings, const PackMapRiverProperty* properties, uint32_t count);
void RiverApplyReachProperties(RiverReachSettings* settings, const PackMapRiverProperty* properties,
                               uint32_t count);
// Copies a (packed, possibly unaligned) name of the chunk, cut at RIVER_NAME_CHARS.
void RiverCopyName(RiverFileName* out, const char16_t* name);

// The process-wide default files a river starts from, set by the game layer.
void RiverSetDefaultMaterials(const char16_t* const* files, unsigned count);
void RiverSetDefaultTextures(const char16_t* const* files, unsigned count);
const char16_t* RiverGetDefaultMaterial(unsigned material);
const char16_t* RiverGetDefaultTexture(unsigned texture);

// The centre line and the two banks (0: +half width side, 1: -half width).
struct RiverSplines {
    CubicSpline centre;
    CubicSpline banks[2];
};

// The orientation a river's reaches hand on from step to step: zero at the
// start of every river's frame.
struct RiverFrame {
    Coord3f normal, along, across;
};

class CRiver {
public:
    CRiver(CRiverModule* module, uint64_t id);
    ~CRiver();
    CRiver(const CRiver&) = delete;
    CRiver& operator=(const CRiver&) = delete;

    // Points (turned by the placement), settings, reaches and splines from
    // the chunk's record. False when the record is refused (logged).
    bool Import(const MapRiver& data, const Matrix43& placement);
    // Advances reaches 0 to count - 2 with one fresh frame.
    void Advance(float time);

    uint64_t Id() const { return m_id; }
    CRiverModule* Module() const { return m_module; }
    const RiverSettings& Settings() const { return m_settings; }
    unsigned PointCount() const { return m_points.Count(); }
    const Coord3f& Point(unsigned index) const { return m_points[index]; }
    unsigned ReachCount() const { return m_reaches.Count(); }
    CRiverReach* Reach(unsigned index) const { return m_reaches[index]; }
    // Null when the river has fewer than three points or a degenerate end.
    const RiverSplines* Splines() const { return m_splines; }
    // The along-river texture coordinate's running length.
    float RunningLength() const { return m_runningLength; }
    void SetRunningLength(float length) { m_runningLength = length; }

private:
    void BuildSplines();
    void ReleaseReaches();
    const RiverReachSettings& ReachSettingsAt(unsigned index) const;

    TArray<CRiverReach*> m_reaches;
    TArray<Coord3f> m_points;
    uint64_t m_id;
    CRiverModule* m_module;
    RiverSplines* m_splines = nullptr;
    float m_runningLength = 0;
    RiverSettings m_settings;
};

class CRiverModule final : public IMapModule {
public:
    explicit CRiverModule(CMap* map);
    ~CRiverModule() override;
    CRiverModule(const CRiverModule&) = delete;
    CRiverModule& operator=(const CRiverModule&) = delete;

    // The chunk's rivers in order; a river whose id is taken already or whose
    // record is refused is left out (logged). A pack without the chunk has
    // no rivers.
    void Import(IPackFile* pack, const Matrix43& placement);
    // The per-frame advance ("MapRiverAdvance").
    void Update(float dt);
    CRiver* FindRiverById(const uint64_t* id);
    // A record whose first 8 bytes are a river id.
    CRiver* FindRiver(const void* record);

    // The steps a reach may build of the wanted count (at least one), taken
    // from the budget shared by all reaches; GiveBackSteps returns them.
    unsigned TakeSteps(unsigned wanted);
    void GiveBackSteps(unsigned steps) { m_steps -= steps; }
    unsigned StepsHeld() const { return m_steps; }
    CMap* Map() const { return m_map; }
    float Time() const { return m_time; }
    unsigned RiverCount() const { return m_order.Count(); }
    // The rivers in the chunk's order (the order they advance in).
    const TArray<CRiver*>& Rivers() const { return m_order; }

private:
    CMap* m_map;
    TDictionary<uint64_t, CRiver*> m_rivers{8};
    TArray<CRiver*> m_order;
    unsigned m_steps = 0;
    float m_time = 0;
};

IMapModule* RiverModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
// Copies the chunk unchanged into a stripped map; true also without it.
bool RiverStripChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
