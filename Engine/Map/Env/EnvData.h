#pragma once
// The map's environments as the environment module holds them: the global
// environment (guid 0) and the local ones bound to zone shapes or script
// zones, each with the settings of the sections its map record gave. The
// import fills them from the map's 'env' chunk (EnvImport.h).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/Shape/MapShape.h"

class IPackFile;

// Section bits of an environment's flags word.
inline constexpr uint32_t ENV_DATA_CLOUDS = 0x1;
inline constexpr uint32_t ENV_DATA_EFFECT = 0x2;
inline constexpr uint32_t ENV_DATA_HAZE = 0x4;
inline constexpr uint32_t ENV_DATA_LIGHTING = 0x8;
inline constexpr uint32_t ENV_DATA_LIGHTING_CHAR = 0x10;
inline constexpr uint32_t ENV_DATA_PARTICLE_FIELDS = 0x20;
inline constexpr uint32_t ENV_DATA_CUTOUTS = 0x40;
inline constexpr uint32_t ENV_DATA_SPAWNS = 0x80;
inline constexpr uint32_t ENV_DATA_AUDIO = 0x100;
inline constexpr uint32_t ENV_DATA_SKY = 0x200;
inline constexpr uint32_t ENV_DATA_SKY_CARDS = 0x400;
inline constexpr uint32_t ENV_DATA_WATER = 0x800;
inline constexpr uint32_t ENV_DATA_WIND = 0x1000;
inline constexpr uint32_t ENV_FLAG_DATA_BIT0 = 0x20000000;

// Group types: entry i of effect, haze, lighting, water and wind is group i.
inline constexpr unsigned MAP_ENV_GROUP_DAY = 0;
inline constexpr unsigned MAP_ENV_GROUP_NIGHT = 1;
inline constexpr unsigned MAP_ENV_GROUP_WATER = 2;
inline constexpr unsigned ENV_GROUPS = 3;
inline constexpr unsigned ENV_LIGHTS = 8;
inline constexpr unsigned ENV_CHAR_GROUPS = 2;
inline constexpr unsigned ENV_AUDIO_TOKENS = 2;
inline constexpr unsigned MAP_ENV_SPAWN_MODES = 3;
inline constexpr unsigned MAP_ENV_SKY_MODES = 4;
inline constexpr unsigned ENV_NAME_CHARS = 260;

// The blended values of a record as the accumulators sum them (water
// colours as four floats each); an environment keeps its records in this
// form too, so a frame's blend adds them without unpacking the records.
inline constexpr unsigned ENV_PACK_EFFECT = 25;
inline constexpr unsigned ENV_PACK_HAZE = 19;
inline constexpr unsigned ENV_PACK_LIGHTING = 62;
inline constexpr unsigned ENV_PACK_WATER = 34;
inline constexpr unsigned ENV_PACK_WIND = 7;
// Packed records and accumulator sums are padded to whole groups of four
// floats (the padding stays 0), so the blend adds them four at a time.
constexpr unsigned EnvPackPadded(unsigned n) { return (n + 3) / 4 * 4; }
enum EnvCategory : unsigned {
    ENV_CATEGORY_EFFECT,
    ENV_CATEGORY_HAZE,
    ENV_CATEGORY_LIGHTING,
    ENV_CATEGORY_WATER,
    ENV_CATEGORY_WIND,
    ENV_CATEGORIES,
};
// A zone's frame adds the categories, then its eye adaptation (10 values)
// and its resolved sky (13 values and the scale), each padded.
inline constexpr unsigned ENV_FRAME_EYE = ENV_CATEGORIES;
inline constexpr unsigned ENV_FRAME_SKY = ENV_CATEGORIES + 1;
inline constexpr unsigned ENV_FRAME_ROWS = ENV_CATEGORIES + 2;

// What a local environment is bound to.
enum EnvZoneKind : unsigned {
    ENV_ZONE_SHAPE = 0,
    ENV_ZONE_SCRIPT = 1,
    ENV_ZONE_GLOBAL = 2,
};

struct EnvColor {
    float r, g, b, a;
};

struct EnvCloudGroup {
    float brightness, density, haze, lightIntensity, velocity[2];
};
struct EnvCloudLayer {
    float altitude;
    EnvCloudGroup groups[ENV_GROUPS];
    float cutOut, depth, extent, fadeEnd, fadeWidth, scale;
    const char16_t* texture;
};

struct EnvEffect {
    EnvColor glow;
    EnvColor tint;
    float tintTarget[3];
    EnvColor glowLevel;
    float saturation, tintAmount, tintFocus, glowAmplify, focalDepth, focalRange;
    const char16_t* clutTexture;
    float ssaoAmount, ssaoBrighten, ssaoContrast, ssaoSunScale;
};

struct EnvHaze {
    EnvColor nearColor, farColor, heightColor;
    float distRange[2], heightRange[2], sunDirRange[2];
    float depthCue;
};

struct EnvLighting {
    EnvColor backlightColor;
    float backlightIntensity;
    uint32_t backlightOn;
    EnvColor colors[ENV_LIGHTS];
    float intensities[ENV_LIGHTS];
    float azimuths[ENV_LIGHTS];    // degrees
    float elevations[ENV_LIGHTS];  // degrees
    uint32_t present[ENV_LIGHTS];
    float shadowInfluence;
};

struct EnvCharLighting {
    uint32_t on;
    float saturation, sunScale, sunFill, ambScale, ambFill;
};

struct EnvEyeAdaptation {
    float brightTime, darkCoeff, darkExp, dimTime, darkMin, darkMax, brightMin, brightMax, brightScale, darkScale;
};
inline constexpr EnvEyeAdaptation ENV_EYE_ADAPTATION_DEFAULT = {2.5f, 1.2f, 0.8f, 5.0f, 0.1f,
                                                                0.3f, 0.3f, 0.5f, 1.0f, 1.0f};

struct EnvSky {
    uint32_t flags;  // bit 0 of the record's flags
    float dayBrightness, dayHazeBottom, dayHazeDensity, dayHazeFalloff, dayLightIntensity, dayStarDensity;
    float nightBrightness, nightHazeBottom, nightHazeDensity, nightHazeFalloff, nightLightIntensity,
        nightStarDensity;
    float verticalOffset;
};

struct EnvWind {
    float azimuth, elevation;  // degrees
    float gust, gustFreq, gustSpeed, noise, speed;
};

struct EnvShaderConstant {
    uint32_t token;
    float value[4];
};
// A material of the chunk: its file, textures and shader constants.
struct EnvMaterial {
    const char16_t* file = nullptr;
    TArray<const char16_t*> textures;
    TArray<EnvShaderConstant> constants;
};
// The constants as the renderer takes them: the tokens, and four floats each.
inline void EnvMaterialConstants(const EnvMaterial& material, TArray<uint32_t>* tokens, TArray<float>* values) {
    for (const EnvShaderConstant& c : material.constants) {
        tokens->Add(c.token);
        for (float v : c.value)
            values->Add(v);
    }
}

struct EnvWater {
    uint32_t on;
    uint32_t colors[5];  // deep, shallow, pattern, foam 0, foam 1 as stored
    float animAmplitude, depthAttenuation, animChoppiness, wind[2];
    float bumpAmount, bumpAngle0, bumpAngle1, bumpScale0, bumpScale1, bumpSpeed0, bumpSpeed1, bumpTile0, bumpTile1;
    float patternAngle, patternTile, patternSpeed, patternEdge;
    float surfaceFresnel, foamSpawn, foamDissolve, foamDepthAttenuation;
    EnvMaterial material;
    float distortAmount;
};

struct EnvSpawn {
    float probability, delay;
    uint32_t maxConcurrent;
    uint32_t lifeSpan[2], spawnRange[2];
    float scaleRange[2], heightRange[2], rotXRange[2], rotYRange[2], rotZRange[2];
    uint32_t flags;  // bits 0 to 6
    const char16_t* modelFile;
    uint64_t animSequence;
};
// A triangle of a zone's polygon and the area of the triangles up to and
// including it.
struct EnvZoneTriangle {
    Coord2f v[3];
    float cumulativeArea;
};

// A particle field as the chunk describes it, words widened.
struct EnvParticleFieldDesc {
    float altitude, angle[2];
    uint32_t clusterCount;
    float clustering[2], depth, deviation, deviationSpeed[2];
    uint32_t extent;
    float fade;
    float fieldDirection[3];
    uint32_t flags;
    float lifetime[2], opacity[2];
    uint32_t particleCount;
    float period[2], rotation[2], scaleX[2], scaleY[2];
    uint32_t seed;
    float speed[2];
    uint32_t texColumns, texRows;
    float texFPS;
    const char16_t* texPath;
    uint32_t type;
};

struct EnvLensFlareAtom {
    uint32_t one[2];
    uint32_t zero;
    float fps;
    uint32_t color;
    float offset[2], scale[2], baseRotation, cameraRotation, unused[2];
    float rows, columns, start;
};
static_assert(sizeof(EnvLensFlareAtom) == 64);
struct EnvLensFlare {
    TArray<EnvLensFlareAtom> atoms;
    uint32_t flags = 0;
    float fadeBand[2] = {0.8f, 1.0f};
    const char16_t* material = nullptr;
    float opacityCoeff = 1.0f;
    TArray<const char16_t*> textures;
};
struct EnvSkyCardAttributes {
    float azimuth, brightness, density, minHaze, hazeDensity, latitude, lightIntensity, scale[2], speed;
    const char16_t* texture;
    float textureUV[4];
};
struct EnvSkyCard {
    EnvSkyCardAttributes day = {}, night = {};
    EnvLensFlare dayFlare, nightFlare;
    uint32_t flags = 0;
    float location[3] = {};
    float animTranslation[2] = {}, animScaleRangeX[2] = {1, 1}, animScaleRangeY[2] = {1, 1}, animScaleSpeed[2] = {};
    float animRotation = 0;
    uint32_t texCoords = 1;
    uint32_t flipRows = 1, flipColumns = 1, flipStart = 0, flipCount = 1;
    float flipFps = 1.0f;
    char16_t materialName[ENV_NAME_CHARS] = {};
    TArray<EnvShaderConstant> constants;
    struct Texture {
        char16_t name[ENV_NAME_CHARS];
        float textureUV[4];
    };
    TArray<Texture> textures;
};

// The box of a particle-field cut-out, a 3 x 4 matrix in world space.
struct EnvCutout {
    Matrix43 box;
};

class CMap;
class EnvContext;
class EnvEnvironment;
class EnvModel;
struct EnvFrameTargets;

// The sky record's defaults before a record is filled from data.
inline constexpr EnvSky ENV_SKY_DEFAULT = {0, 1.0f, 0, 0, 16.0f, 1.0f, 0, 1.0f, 0, 0, 16.0f, 1.0f, 1.0f, 0};

// What the frame hands the environments' render instances and the sky: the
// blended sky record, the lighting target's sun, the points of view.
struct EnvRenderFrame {
    float dt;
    EnvSky sky;
    Coord3f sunDirection;
    float sunColour[4];  // red, green, blue, alpha
    Coord3f camera, direction, focus;
    bool useIntensity;  // the context's flags bit 0, for clouds
};

// The channels that have render instances.
enum EnvChannel : unsigned {
    ENV_CHANNEL_CLOUDS,
    ENV_CHANNEL_PARTICLE_FIELDS,
    ENV_CHANNEL_SKY_CARDS,
    ENV_RENDER_CHANNELS,
};

// A render instance of one environment's clouds, particle fields or sky
// cards, made by the code that draws them while the channel is live.
class IEnvRenderInstance {
public:
    virtual ~IEnvRenderInstance() = default;
    virtual void Render(const EnvRenderFrame& frame, float intensity) = 0;
    // The sky-card setting (only the sky-card instance takes it): whether
    // its cards show.
    virtual void SetEnabled(bool enabled) { (void)enabled; }
};
// Makes the instance of a channel for an environment (null: none).
using EnvInstanceFactory = IEnvRenderInstance* (*)(EnvEnvironment* env, EnvChannel channel);

// The sky box and the star field: advanced once a frame after the
// environments rendered.
class IEnvSky {
public:
    virtual ~IEnvSky() = default;
    virtual void UpdateSkybox(const EnvRenderFrame& frame) = 0;
    virtual void UpdateStars(const EnvRenderFrame& frame) = 0;
};

class EnvEnvironment {
public:
    // The records start from the program's defaults (EnvDefault* below).
    EnvEnvironment(uint64_t guid, EnvZoneKind kind);
    ~EnvEnvironment();
    EnvEnvironment(const EnvEnvironment&) = delete;
    EnvEnvironment& operator=(const EnvEnvironment&) = delete;

    uint64_t Guid() const { return m_guid; }
    EnvZoneKind Kind() const { return m_kind; }
    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) {
        m_flags = flags;
        Touch();
    }
    void AddFlags(uint32_t flags) { SetFlags(m_flags | flags); }
    uint64_t BindTarget() const { return m_bindTarget; }
    void SetBindTarget(uint64_t guid) {
        m_bindTarget = guid;
        Touch();
    }
    // The environment the bind target names once the context linked them.
    EnvEnvironment* Bound() const { return m_bound; }
    // The bind weight moves toward the weight (clamped to 0..1) over
    // fadeTime seconds for a full fade (clamped to 0.0001..100).
    void SetBindWeight(float fadeTime, float weight);
    // 0 when unbound.
    float GetBindWeight() const { return m_bound ? m_bindWeight : 0.0f; }
    // Moves the bind weight linearly toward its target, stopping on it.
    void Advance(float dt);
    uint8_t NightMod(unsigned i) const { return m_nightMods[i]; }
    void SetNightMod(unsigned i, uint8_t value) {
        m_nightMods[i] = value;
        Touch();  // the night scales are kept with the resolved records
    }

    // Takes ownership; the zone moves to the shape's cells of its context's
    // zone grid.
    void SetShape(CMapShape* shape);
    const CMapShape* Shape() const { return m_shape; }

    void SetClouds(const TArray<EnvCloudLayer>& layers) { m_clouds = layers; }
    const TArray<EnvCloudLayer>& Clouds() const { return m_clouds; }
    void SetEffect(unsigned group, const EnvEffect& effect);
    const EnvEffect& Effect(unsigned group) const { return m_effect[group]; }
    void SetHaze(unsigned group, const EnvHaze& haze);
    const EnvHaze& Haze(unsigned group) const { return m_haze[group]; }
    void SetLighting(unsigned group, const EnvLighting& lighting);
    const EnvLighting& Lighting(unsigned group) const { return m_lighting[group]; }
    void SetCharLighting(unsigned group, const EnvCharLighting& c) { m_charLighting[group] = c; }
    const EnvCharLighting& CharLighting(unsigned group) const { return m_charLighting[group]; }
    void SetEyeAdaptation(const EnvEyeAdaptation& e) {
        m_eye = e;
        Touch();
    }
    const EnvEyeAdaptation& EyeAdaptation() const { return m_eye; }
    void SetWaterReflection(const float p[4]);
    const float* WaterReflection() const { return m_waterReflection; }
    void SetSky(const EnvSky& sky) {
        m_sky = sky;
        Touch();
    }
    const EnvSky& Sky() const { return m_sky; }
    void SetWind(unsigned group, const EnvWind& wind);
    const EnvWind& Wind(unsigned group) const { return m_wind[group]; }
    void SetWater(unsigned group, const EnvWater& water);
    const EnvWater& Water(unsigned group) const { return m_water[group]; }
    void SetAudio(unsigned index, uint64_t token) { m_audio[index] = token; }
    uint64_t Audio(unsigned index) const { return m_audio[index]; }
    void SetParticleFields(const TArray<EnvParticleFieldDesc>& fields) { m_fields = fields; }
    const TArray<EnvParticleFieldDesc>& ParticleFields() const { return m_fields; }
    // The cut-outs in force; a script zone also keeps its own copy.
    void SetCutouts(const TArray<EnvCutout>& boxes);
    const TArray<EnvCutout>& Cutouts() const { return m_cutouts; }
    const TArray<EnvCutout>& OwnCutouts() const { return m_ownCutouts; }
    // A script zone's environments bound to it, once the context linked them.
    const TArray<uint64_t>& BoundEnvironments() const { return m_boundGuids; }
    // Copies every category the other environment defines and mask leaves
    // out, with its bit: records, arrays (whose names stay shared with the
    // pool's), the spawners' definitions (not their targets) and spawn
    // intensity.
    void InheritFrom(const EnvEnvironment& other, uint32_t mask);
    // guid, kind and the shape's kind (7 without a shape).
    struct Info {
        uint64_t guid;
        EnvZoneKind kind;
        unsigned shapeKind;
    };
    Info GetInfo() const;
    // Whether the shape's 2D bounds lie inside the rectangle (x0, y0, x1, y1).
    bool IsWithinRect(const float rect[4]) const;
    // A compound zone gives each child to a new shape zone of its own that
    // copies every category; false for other zones (nothing happens).
    bool SplitCompound();
    // The shape changed in place: the zone grid learns its new bounds.
    void ShapeChanged();
    TArray<EnvSkyCard>& SkyCards() { return m_skyCards; }
    const TArray<EnvSkyCard>& SkyCards() const { return m_skyCards; }
    // The spawner of a mode, made on first use; null for a mode past the modes.
    EnvModel* Spawner(unsigned mode, bool create);
    // The spawners' frame: the share of the spawn intensity the bound target
    // does not take updates them when it is at least 0.5.
    void UpdateSpawns(const Coord3f& reference, float timeOfDay);
    // A shape zone's extruded polygon as triangles (made on first use; empty
    // for other shapes or an outline that is no simple polygon).
    const TArray<EnvZoneTriangle>& PolygonTriangles() const;

    // A category's value in force: the own water record under water, else
    // the day and night records blended by the day weight; the parent's
    // (the global environment's) without the category; then blended with the
    // bind target's by the bind weight when the target defines it.
    void ResolveEffect(const EnvEnvironment& parent, bool useWater, float timeOfDay, EnvEffect* out) const;
    void ResolveHaze(const EnvEnvironment& parent, bool useWater, float timeOfDay, EnvHaze* out) const;
    void ResolveLighting(const EnvEnvironment& parent, bool useWater, float timeOfDay, EnvLighting* out) const;
    void ResolveWater(const EnvEnvironment& parent, bool useWater, float timeOfDay, EnvWater* out) const;
    void ResolveWind(const EnvEnvironment& parent, bool useWater, float timeOfDay, EnvWind* out) const;
    // The same value added straight into an accumulator's first sums with
    // weight w: the records' pieces by their shares, without building the
    // record. The caller counts w into the total.
    void AddResolved(EnvCategory category, const EnvEnvironment& parent, bool useWater, float timeOfDay, float w,
                     float* sums) const;
    // What a zone's frame adds to the targets beside its resolved records:
    // the effect's and the lighting's night scales, the haze's scale, second
    // value and day and night distance ranges, and the water record whose
    // wave and pattern values, material and on word the zone offers.
    struct FrameExtras {
        float effectScale;
        float haze[6];  // scale, second, day range, night range
        float lightingScale;
        const EnvWater* water;
    };
    // Every category at once, each into its own target's sums (in category
    // order) with the extras at their places after the record's values
    // (effect 25, haze 19 to 24, lighting 62), then the eye adaptation and
    // the resolved sky with its scale into sums of 12 and 16: a zone's frame
    // looks at the cached resolve once and adds whole groups of four. The
    // extras are kept with the resolve and returned (valid until the next
    // call).
    const FrameExtras& AddResolvedAll(const EnvEnvironment& parent, bool useWater, float timeOfDay, float w,
                                      float* const sums[ENV_FRAME_ROWS]) const;
    // The same extras made afresh, for targets fed one at a time.
    void MakeFrameExtras(const EnvEnvironment& parent, bool useWater, float timeOfDay, FrameExtras* out) const;
    // The stored record whose unblended fields a resolve keeps (the first
    // piece of the blend that has weight), and the record whose wave and
    // pattern values, material and on word win a water resolve.
    const EnvLighting& BaseLighting(const EnvEnvironment& parent, bool useWater, float timeOfDay) const;
    const EnvWater& DominantWater(const EnvEnvironment& parent, bool useWater, float timeOfDay) const;
    // The sky in force and its scale (1 when the record's flags are set):
    // the parent's without the category, blended with a bound target's
    // that defines it, starting from the default record.
    void ResolveSky(const EnvEnvironment& parent, float timeOfDay, EnvSky* out, float* scale) const;
    // The stored day and night distance ranges, blended with a bound
    // target's that defines haze.
    void ResolveHazeRanges(float day[2], float night[2]) const;

    // Intensity channels of the frame. Clouds, particle fields and sky
    // cards keep their share and whether their instance is live (an
    // intensity above 0 with something to show); false when the
    // environment has no such section, so the share stays with the caller.
    // A script zone only gathers the largest value asked in the frame until
    // ApplyRequests. Spawners are enabled above 0.5.
    bool SetCloudIntensity(float value);
    bool SetParticleFieldIntensity(float value);
    bool SetSkyCardIntensity(float value);
    void SetSpawnIntensity(float value);
    float CloudIntensity() const { return m_intensity[0]; }
    float ParticleFieldIntensity() const { return m_intensity[1]; }
    float SkyCardIntensity() const { return m_intensity[2]; }
    float SpawnIntensity() const { return m_intensity[3]; }
    bool CloudsLive() const { return m_live[0]; }
    bool ParticleFieldsLive() const { return m_live[1]; }
    bool SkyCardsLive() const { return m_live[2]; }
    // Script zones: the requests start each frame at 0; a bound zone hands
    // its target the bind weight's share and keeps the rest; then the
    // requests take effect.
    // The frame's render calls: the stored intensity (for clouds only when
    // the frame asks for it) is split with the bound target, whose matching
    // intensity gets the bind weight's share; the own instance renders with
    // the rest, which is returned.
    float RenderClouds(const EnvRenderFrame& frame);
    float RenderParticleFields(const EnvRenderFrame& frame);
    float RenderSkyCards(const EnvRenderFrame& frame);
    // The sky-card setting reaches the live sky-card instance; without one
    // it is dropped (a later instance starts shown).
    void SetSkyCardsEnabled(bool enabled);
    const IEnvRenderInstance* Instance(EnvChannel channel) const { return m_instances[channel]; }
    void ClearRequests();
    void TransferRequests();
    void ApplyRequests();
    const float* Requests() const { return m_requests; }

    EnvContext* Context() const { return m_context; }

private:
    friend class EnvContext;
    EnvContext* m_context = nullptr;
    uint32_t m_visit = 0;
    uint32_t m_frameMark = 0;  // the context's frame number while among its zones
    uint64_t m_guid;
    EnvZoneKind m_kind;
    uint32_t m_flags = 0;
    uint64_t m_bindTarget = 0;
    EnvEnvironment* m_bound = nullptr;
    float m_bindWeight = 0, m_bindFadeTime = 1.0f, m_bindTargetWeight = 0;
    uint8_t m_nightMods[4] = {};
    CMapShape* m_shape = nullptr;
    TArray<EnvCloudLayer> m_clouds;
    EnvEffect m_effect[ENV_GROUPS] = {};
    EnvHaze m_haze[ENV_GROUPS] = {};
    EnvLighting m_lighting[ENV_GROUPS] = {};
    EnvCharLighting m_charLighting[ENV_CHAR_GROUPS] = {};
    EnvEyeAdaptation m_eye = ENV_EYE_ADAPTATION_DEFAULT;
    float m_waterReflection[4] = {};
    EnvSky m_sky = ENV_SKY_DEFAULT;
    EnvWind m_wind[ENV_GROUPS] = {};
    EnvWater m_water[ENV_GROUPS] = {};
    // The records above as the accumulators sum them, per group.
    static constexpr unsigned PACKED = EnvPackPadded(ENV_PACK_EFFECT) + EnvPackPadded(ENV_PACK_HAZE) +
                                       EnvPackPadded(ENV_PACK_LIGHTING) + EnvPackPadded(ENV_PACK_WATER) +
                                       EnvPackPadded(ENV_PACK_WIND);
    float m_packed[ENV_GROUPS][PACKED] = {};
    const float* Packed(EnvCategory category, unsigned group) const;
    // Every category resolved into packed form with weight 1, kept while
    // the parent, water switch, time of day and the context's generation
    // (which any record, flag or bind change advances) stay the same: a
    // frame adds it with one multiply per value.
    mutable float m_resolved[PACKED] = {};
    mutable const EnvEnvironment* m_resolvedParent = nullptr;
    mutable float m_resolvedTime = -1;
    mutable bool m_resolvedWater = false;
    mutable uint32_t m_resolvedGeneration = 0;
    mutable FrameExtras m_frameExtras = {};
    // m_resolved in the targets' layout, the extras in the padding (haze
    // widened to 28), then the eye adaptation and the resolved sky: what
    // AddResolvedAll adds.
    static constexpr unsigned FRAME_ROW = 28 + 28 + 64 + 36 + 8 + 12 + 16;
    mutable float m_frameRow[FRAME_ROW] = {};
    // A category's value walked piece by piece into sums with weight w.
    void WalkResolved(EnvCategory category, const EnvEnvironment& parent, bool useWater, float timeOfDay, float w,
                      float* sums) const;
    // m_resolved brought up to date for the arguments (with a context).
    const float* Resolved(const EnvEnvironment& parent, bool useWater, float timeOfDay) const;
    void RefreshResolved(const EnvEnvironment& parent, bool useWater, float timeOfDay) const;
    void Touch();
    template <class Record>
    void SetRecord(Record (&records)[ENV_GROUPS], unsigned group, const Record& record, EnvCategory category);
    struct Defaults;
    static const Defaults& GetDefaults();
    template <class Record>
    void CopyRecord(Record (&records)[ENV_GROUPS], const EnvEnvironment& other, const Record (&from)[ENV_GROUPS],
                    unsigned group, EnvCategory category);
    uint64_t m_audio[ENV_AUDIO_TOKENS] = {};
    TArray<EnvParticleFieldDesc> m_fields;
    TArray<EnvCutout> m_cutouts, m_ownCutouts;
    TArray<uint64_t> m_boundGuids;
    TArray<EnvSkyCard> m_skyCards;
    EnvModel* m_spawners[MAP_ENV_SPAWN_MODES] = {};
    mutable TArray<EnvZoneTriangle> m_triangles;
    mutable bool m_trianglesMade = false;
    bool ApplyIntensity(unsigned channel, float value);
    // A shape zone's frame share in the three channels and its spawns; bit
    // c is set for each channel that took it.
    unsigned ApplyZoneShares(float weight);
    void SetLive(unsigned channel, bool live);
    float RenderChannel(EnvChannel channel, const EnvRenderFrame& frame, float x);
    IEnvRenderInstance* m_instances[ENV_RENDER_CHANNELS] = {};
    float m_intensity[4] = {};
    bool m_live[3] = {};
    float m_requests[4] = {};
};

// The model renderer's constant that carries the time of day.
inline constexpr uint32_t ENV_TIME_OF_DAY_CONSTANT = 0x31B979F8;
// The global shader constant that carries the frame's camera-relative key
// light, (x, y, z, 0); the token is this program's own.
inline constexpr uint32_t ENV_KEY_LIGHT_CONSTANT = 0x7E1C2B01;

// The records a new environment starts with.
EnvEffect EnvDefaultEffect();
EnvLighting EnvDefaultLighting();
EnvWater EnvDefaultWater();
inline constexpr EnvCharLighting ENV_CHAR_LIGHTING_DEFAULT = {0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f};
// Water records' night scales: lighting, effect, haze and the haze's second
// value, whose 133 stands for 3.9 on the 0.5..7 scale.
inline constexpr uint8_t ENV_NIGHT_MODS_DEFAULT[4] = {255, 255, 255, 133};

// The key light of a view basis: ahead, to the left and up by 40 and 30
// degrees.
void EnvComputeCharLightDirection(Coord3f* out, const Coord3f& forward, const Coord3f& right, const Coord3f& up);
// The light scales of a view: all four 1.5.
void EnvLightScaleInit(float scales[4]);

// The sky-box textures of the four sky modes and the star file.
struct EnvSkyModeTextures {
    const char16_t* ne[MAP_ENV_SKY_MODES];
    const char16_t* sw[MAP_ENV_SKY_MODES];
    const char16_t* top[MAP_ENV_SKY_MODES];
    const char16_t* starFile;
};

// The map's Environment module (id 7) is its context (EnvModule.cpp).
class EnvContext : public IMapEnvironment {
public:
    EnvContext();  // holds the global environment
    ~EnvContext() override;
    float GetViewDistance(float z) override { return GetFogDistance(z); }
    float GetEnvironmentValue() override { return 0.0f; }
    void SetTime(float time) override { SetTimeOfDay(time); }
    void UpdateFrame(float dt, const Coord3f& camera, const Coord3f& direction, const Coord3f& focus) override {
        Update(dt, camera, direction, focus);
    }
    const EnvWaterTarget* GetWaterState() const override;
    // The map whose ground the ambient models stand on (none: height 0).
    void SetMap(const CMap* map) { m_map = map; }
    const CMap* Map() const { return m_map; }
    // The makers of the render instances, per channel, and the sky box and
    // star field (not owned); each may be null.
    void SetInstanceFactory(EnvChannel channel, EnvInstanceFactory factory) { m_factories[channel] = factory; }
    EnvInstanceFactory InstanceFactory(EnvChannel channel) const { return m_factories[channel]; }
    void SetSky(IEnvSky* sky) { m_sky = sky; }
    // The same, owned: the context deletes it first when it goes.
    void AdoptSky(IEnvSky* sky) {
        m_sky = sky;
        m_ownsSky = sky != nullptr;
    }
    IEnvSky* Sky() const { return m_sky; }
    // The map pack the records' names point into, held while they are in
    // use (the map's loader lets go of it once the map is loaded).
    void HoldPack(IPackFile* pack);
    // The phase of a pair of rates (per second at night and by day), made
    // at 0 on first use; the address stays valid for the context's life.
    // Each frame a phase advances by the rate of the time of day.
    float* GetPhase(float nightRate, float dayRate);
    // The frame's blended sky record and scale.
    const EnvSky& FrameSky() const { return m_frameSky; }
    // Flag bits 0 to 3 (all set at first); bit 0 lets clouds render with
    // their intensity.
    void SetFlag(unsigned bit, bool on) { m_flags = on ? m_flags | 1u << bit : m_flags & ~(1u << bit); }
    uint32_t Flags() const { return m_flags; }
    float LastTimeOfDay() const { return m_lastTimeOfDay; }
    float SkyScale() const { return m_skyScale; }
    EnvContext(const EnvContext&) = delete;
    EnvContext& operator=(const EnvContext&) = delete;

    EnvEnvironment* FindEnvironment(uint64_t guid) const;
    EnvEnvironment* Global() const { return m_environments[0]; }
    // A new local environment; null for a guid already present or a kind
    // that only the global environment has.
    // Guid 0 takes the next unused guid {n, 0}. The new environment copies
    // the global's categories but its cut-outs, and defines none itself.
    EnvEnvironment* CreateEnvironment(uint64_t guid, EnvZoneKind kind);
    // The map's reset: bind weights drop to 0 at once; the ambience is the
    // global's at full weight.
    void Reset();
    unsigned EnvironmentCount() const { return m_environments.Count(); }
    EnvEnvironment* Environment(unsigned i) const { return m_environments[i]; }

    // Points every environment at the one its bind target names. Targets
    // are script zones: one that is missing or of another kind is logged and
    // left unbound. False (logged) when a walk along the targets comes back
    // to where it started; the link that closes the cycle is cut.
    bool LinkBindTargets();
    TArray<EnvEnvironment*>& ScriptZones() { return m_scriptZones; }
    // Orders the script zones so that each bound one stands before its target.
    void SortScriptZones();

    // The zone grid: shape zones by the 3072-unit cells their shape's 2D
    // bounds touch. Script zones and zones without a shape are left out.
    void RegisterZone(EnvEnvironment* env);
    void UnregisterZone(EnvEnvironment* env);
    // The zones in the cells a rectangle touches, each once, in the order
    // they were registered within a cell.
    void QueryZones(float x0, float y0, float x1, float y1, TArray<EnvEnvironment*>* out);
    unsigned GridEntries() const { return m_grid.Count(); }

    // The day weight, 1 full day, 0 full night; values from outside 0..1
    // (the server may send them) are clamped.
    void SetTimeOfDay(float time);
    float TimeOfDay() const { return m_timeOfDay; }

    // The frame at the focus point: bind fades advance by dt; then which
    // zones contain the focus and with what weight, the current environment
    // (the heaviest zone of weight 0.5 or more, the first of equals), the
    // ambient audio token (the heaviest share along each zone's bind chain)
    // and the blended eye adaptation (the global record filling a total
    // below 1).
    // The zones' records then go into the five blend targets, which hand
    // the result to the renderer (MapHooks); direction is the view's.
    void Update(float dt, const Coord3f& camera, const Coord3f& direction, const Coord3f& focus);
    // The environment's targets re-read the global environment's records
    // (after the import filled them).
    void PrimeTargets();
    const EnvFrameTargets& Targets() const { return *m_targets; }
    // The lighting target's "Character lighting" panel and its word.
    void OpenLightingPanel();
    void SetLightingWord(uint32_t word);
    // The render setting of the sky cards: handed to the environments of
    // the last frame's zone query and to the global environment.
    void SetSkyCardsEnabled(bool enabled);
    EnvFrameTargets& Targets() { return *m_targets; }
    // The fog distance at a depth z (z > 0 below sea level): the blended
    // haze range, toward the time of day's range near the surface, capped
    // by the view distance and at least 3600.
    float GetFogDistance(float z) const;
    float ViewDistance() const { return m_viewDistance; }
    void SetViewDistance(float distance) { m_viewDistance = distance; }
    Coord3f GetSunDirection() const;
    // 0xAARRGGBB, the colour scaled down to its largest channel above 1.
    uint32_t GetSunColor() const;
    // Near (0), far (1) and height (2) colour; index 3 and up give 0.
    uint32_t GetHazeColor(unsigned index) const;
    float GetGlowExcess() const;
    const Coord3f& KeyLightDirection() const { return m_keyLight; }
    struct ZoneWeight {
        EnvEnvironment* env;
        float weight;
    };
    const TArray<ZoneWeight>& FrameZones() const { return m_frameZones; }
    uint64_t CurrentEnvironment() const { return m_current; }
    void GetAmbientAudio(uint64_t* token, float* weight) const override {
        *token = m_audioToken;
        *weight = m_audioWeight;
    }
    const EnvEyeAdaptation& EyeAdaptation() const { return m_eye; }

    void SetSkyModeTextures(const EnvSkyModeTextures& textures) { m_skyModes = textures; }
    const EnvSkyModeTextures& SkyModeTextures() const { return m_skyModes; }

    // The invalid and the transparent texture the sky objects share, made
    // on the first reference (either output may be null; null handles
    // without a renderer); each acquire is matched by one release, the last
    // of which drops them (Engine/Map/Sky/SkyShared.cpp).
    void AcquireSharedTextures(void** invalid, void** transparent);
    void ReleaseSharedTextures();
    unsigned SharedTextureReferences() const { return m_texRefCount; }

private:
    friend class EnvEnvironment;
    TArray<EnvEnvironment*> m_environments;
    TArray<EnvEnvironment*> m_scriptZones;
    uint32_t m_generation = 1;  // advanced by every change a resolve reads
    EnvSkyModeTextures m_skyModes = {};
    float m_timeOfDay = 1.0f;
    TArray<ZoneWeight> m_frameZones;
    uint64_t m_current = 0;
    uint64_t m_audioToken = 0;
    float m_audioWeight = 0;
    TArray<ZoneWeight> m_previousZones;  // the last frame's, swapped with it each frame
    struct GridEntry {
        int32_t cx, cy;
        uint32_t order;
        EnvEnvironment* env;
    };
    TArray<GridEntry> m_grid;  // sorted by cell, then registration
    uint32_t m_gridOrder = 0;
    uint32_t m_visitCounter = 1;
    uint32_t m_frameCounter = 0;
    TArray<EnvEnvironment*> m_candidates;
    EnvEyeAdaptation m_eye = ENV_EYE_ADAPTATION_DEFAULT;
    EnvFrameTargets* m_targets = nullptr;
    const CMap* m_map = nullptr;
    EnvInstanceFactory m_factories[ENV_RENDER_CHANNELS] = {};
    IEnvSky* m_sky = nullptr;
    bool m_ownsSky = false;
    IPackFile* m_pack = nullptr;
    struct Phase {
        float nightRate, dayRate, phase;
    };
    TArray<Phase*> m_phases;
    EnvSky m_frameSky = ENV_SKY_DEFAULT;
    float m_skyScale = 0;
    float m_lastTimeOfDay = 1.0f;
    uint32_t m_guidCounter = 1;
    uint32_t m_flags = ~0u;
    float m_viewDistance = 12000.0f;
    Coord3f m_keyLight = {1, 0, 0};
    void* m_invalidTexture = nullptr;
    void* m_transparentTexture = nullptr;
    unsigned m_texRefCount = 0;
};
