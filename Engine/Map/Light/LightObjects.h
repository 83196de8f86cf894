#pragma once
// The placed lights of a map: point and spot lights (a day and a night
// group blended by the time of day, flickering along a curve), portal
// lights (a polygon model whose shader constants brighten or darken what is
// seen through it) and light volumes (a box lit from four baked images).
// Render objects go through MapHooks; without them a light still keeps its
// state and fade.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapFormatLights.h"
#include "Engine/Map/Light/MapBroadphase.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Random/RandomGenerators.h"

// State bits of a light's flags word.
inline constexpr uint32_t LIGHT_FLAG_SHARED_GROUP = 0x1;
inline constexpr uint32_t LIGHT_FLAG_NO_FLICKER = 0x2;
inline constexpr uint32_t LIGHT_FLAG_LOCKED = 0x80;
inline constexpr uint32_t LIGHT_STATE_OFF = 0x8000;
inline constexpr uint32_t LIGHT_STATE_FADING_IN = 0x10000;
inline constexpr uint32_t LIGHT_STATE_FADING_OUT = 0x20000;
inline constexpr uint32_t LIGHT_STATE_FADED_OUT = 0x40000;
inline constexpr uint32_t LIGHT_STATE_MASK = 0x78000;

// The flags word of a light from its record's flags (state bits excluded).
uint32_t LightFlagsFromRecord(uint32_t recordFlags);
// The render kind flags of a flags word.
uint32_t LightKindFlags(uint32_t flags);
// The curve shape of a record's curve type: its highest bit of 0x3FFFF.
unsigned LightCurveShape(uint32_t curveType);
// The curve type written back for a shape and mode.
uint32_t LightCurveType(unsigned shape, bool randomWalk);
// The graphics format of a volume image's code (0 when it has none).
uint32_t LightFormatFromPack(uint32_t code);
// Ear clipping in x, y; false (indices unchanged) when it fails.
bool LightTriangulate(const Coord3f* points, unsigned count, TArray<uint16_t>* indices);

// The light time every light's curve runs on (seconds, process-wide; a
// new map's light module starts it at 0).
float LightGetTime();
void LightAddTime(float dt);
void LightSetTime(float time);

// What the stored parameters of a light hold: the intensities and colours
// of both groups (a volume's day and night intensities).
struct LightParams {
    float intensity[2];
    uint8_t color[2][3];
};

// What the light module asks of every light.
class LiInt : public IMapBroadItem {
public:
    virtual ~LiInt() = default;
    uint32_t TestFlags(uint32_t mask) const { return m_flags & mask; }
    // A frame: the view target, the time step and the time of day (1 day, 0 night).
    virtual void Advance(const Coord3f& target, float dt, float timeOfDay) = 0;
    virtual void OnEnter() = 0;
    virtual void Release() = 0;
    virtual void OnLeave() = 0;
    uint16_t GetBroadId() const override { return m_broadId; }
    void SetBroadId(uint16_t id) override { m_broadId = id; }
    virtual void ApplyParams(const LightParams& params) { (void)params; }
    virtual void GetParams(LightParams* params) const;
    virtual void Notify(uintptr_t value) { (void)value; }
    uint64_t GetGuid() const { return m_guid; }

protected:
    uint32_t m_flags = 0x8021;
    uint16_t m_broadId = 0;
    uint64_t m_guid = 0;
};

// The part every placed light shares: the fade between states.
class CMapLight : public LiInt {
public:
    void OnEnter() override { Activate(); }
    void OnLeave() override { FadeOut(); }
    void Release() override { Deactivate(); }
    void Advance(const Coord3f& target, float dt, float timeOfDay) override {
        (void)target;
        Update(dt, timeOfDay);
    }

    virtual void Activate();
    virtual void Deactivate();
    void FadeOut();
    // The graphics context the map draws with, broadcast by the module at
    // load and whenever the map's context changes: a light whose context
    // changes makes its render objects again for the new one, keeping its
    // state, fade and settings.
    void Notify(uintptr_t value) override;
    uintptr_t GetContext() const { return m_context; }
    virtual void Update(float dt, float timeOfDay) = 0;
    float GetFade() const { return m_fadeStart + (m_fadeEnd - m_fadeStart) * m_fadeProgress; }
    uint32_t GetState() const { return m_flags & LIGHT_STATE_MASK; }
    void SetLocked(bool locked) { m_flags = locked ? m_flags | LIGHT_FLAG_LOCKED : m_flags & ~LIGHT_FLAG_LOCKED; }

protected:
    void SetState(uint32_t state) { m_flags = (m_flags & ~LIGHT_STATE_MASK) | state; }
    void SetRecordFlags(uint32_t recordFlags) {
        m_flags = (m_flags & LIGHT_STATE_MASK) | LightFlagsFromRecord(recordFlags);
    }
    // Advances the fade; the fade value.
    float StepFade(float dt);
    // Releases the render objects and makes those that the state needs again.
    virtual void RemakeRender() {}

    float m_fadeProgress = 1.0f;
    float m_fadeStart = 0.0f;
    float m_fadeEnd = 0.0f;
    uintptr_t m_context = 0;
    bool m_notified = false;
};

// Point and spot lights: two groups and a flicker curve.
class CMapGroupLight : public CMapLight {
public:
    struct Group {
        uint32_t kind;
        Coord3f position;
        uint8_t color[4];  // blue, green, red, spare
        float intensity;   // stored less one
        float nearDistance;
        float farDistance;
    };
    struct Curve {
        float gust, gustFreq, noise, phase, offset, amplitude;
        unsigned shape;
        bool randomWalk;
    };

    ~CMapGroupLight() override;
    void Update(float dt, float timeOfDay) override;
    void Deactivate() override;
    void GetBounds(BpRect* bounds) const override;
    void ApplyParams(const LightParams& params) override;
    void GetParams(LightParams* params) const override;
    void SetCurve(const PackMapCurve& curve);
    uint32_t ExportCurveType() const { return LightCurveType(m_curve.shape, m_curve.randomWalk); }
    const Group& GetGroup(unsigned i) const { return m_groups[i]; }
    // Tools' edits (nothing on a locked light): a group's colour, its
    // intensity (a brightness, stored less one), and a whole group record
    // (both groups when they are shared), whose position the other group
    // then takes too.
    void SetGroupColor(unsigned index, const uint8_t color[3]);
    void SetGroupIntensity(unsigned index, float value);
    void SetGroup(unsigned index, const PackMapLight& record);
    // The group as a record: far at least near + 12, the record's flag bits
    // and the kind bit (4 point, 8 spot).
    PackMapLight ExportGroup(unsigned index) const;
    float GetBrightness() const { return m_brightness; }
    // The curve's flicker value at the light time for this light's state
    // (advances the gust phase by dt).
    float CurveValue(float dt);
    void* GetRenderLight() const { return m_light; }

protected:
    // Reads the groups, flags and curve of a record; the world position of both groups.
    bool ReadGroups(uint64_t guid, const PackMapLight* lights, const PackMapCurve& curve, const Coord3f& position);
    void CreateRenderLight(unsigned kind);
    void RemakeRender() override;
    virtual void FillRender(MapLightRender* state, float t, float timeOfDay) { (void)state, (void)t, (void)timeOfDay; }
    virtual void OnRenderEnabled() {}

    bool Locked() const { return (m_flags & LIGHT_FLAG_LOCKED) != 0; }
    virtual void OnGroupEdited(unsigned index) { (void)index; }

    unsigned m_kind = 0;
    Group m_groups[MAP_LIGHT_GROUPS] = {};
    Curve m_curve = {};
    CRandomFlicker m_walk;
    float m_noisePhase = 0.0f;
    float m_lastOffset = 0.0f;
    float m_brightness = 0.0f;
    void* m_light = nullptr;
};

class CMapPointLight final : public CMapGroupLight {
public:
    // False (the light is dropped) when the record's group or curve count is wrong.
    bool InitPoint(const PackMapPointLightgroups& record, const Coord3f& position);
    void Activate() override;
};

class CMapSpotLight final : public CMapGroupLight {
public:
    ~CMapSpotLight() override;
    bool InitSpot(const PackMapSpotLightgroups& record, const Matrix43& orientation);
    void Activate() override;
    void Deactivate() override;
    const Coord3f& GetDirection(unsigned group) const { return m_direction[group]; }
    // A spot group record: the common fields, then its cone and direction.
    void SetSpotGroup(unsigned index, const PackMapSpotLight& record);
    // The texture name the frame's time of day picks.
    const char16_t* GetTextureName() const { return m_currentName; }

private:
    void FillRender(MapLightRender* state, float t, float timeOfDay) override;
    void OnRenderEnabled() override;
    void RemakeRender() override;
    void LoadShadowTexture();
    void SetTexture(const char16_t* name);

    Coord3f m_direction[MAP_LIGHT_GROUPS] = {};
    float m_inner[MAP_LIGHT_GROUPS] = {};
    float m_outer[MAP_LIGHT_GROUPS] = {};
    TArray<char16_t> m_textureName[MAP_LIGHT_GROUPS];
    TArray<char16_t> m_shadowName;
    const char16_t* m_currentName = nullptr;
    void* m_texture = nullptr;
    void* m_shadowTexture = nullptr;
};

class CMapPortalLight final : public CMapLight {
public:
    ~CMapPortalLight() override;
    bool InitPortal(const PackMapPortalLight& record, const Matrix43& orientation);
    // Shifts the points so that their centroid lands on the position and
    // rebuilds the model (nothing when locked).
    void Move(const Coord3f& position);
    Coord3f GetPosition() const;
    void Activate() override;
    void Deactivate() override;
    void Update(float dt, float timeOfDay) override;
    void GetBounds(BpRect* bounds) const override;
    void* GetModel() const { return m_portalModel; }
    // The shader constant tokens of the portal model.
    static constexpr uint32_t TOKEN_FADE = 0x7E1C2A01;
    static constexpr uint32_t TOKEN_PORTAL = 0x7E1C2A02;

private:
    void BuildPortalModel();
    void RemakeRender() override;

    TArray<Coord3f> m_points;
    PackMapPortalData m_data[MAP_LIGHT_GROUPS] = {};
    void* m_portalModel = nullptr;
};

class CMapVolumeLight final : public CMapLight {
public:
    static constexpr float EXTENT_MAX = 4608.0f;

    ~CMapVolumeLight() override;
    // The box from the world position and the rotated extents; false (the
    // light is dropped) when the images are not four of a known format and
    // fitting size, or the box is not valid.
    bool InitVolume(const PackMapVolumeLight& record, const Coord3f& position, const Coord3f& extents);
    void Activate() override;
    void Deactivate() override;
    void Update(float dt, float timeOfDay) override;
    void GetBounds(BpRect* bounds) const override;
    void ApplyParams(const LightParams& params) override;
    void GetParams(LightParams* params) const override;
    // A new box (tools): nothing when locked or not valid; half extents
    // above 4608 are clamped about the centre with a warning. True when the
    // box was taken (the owner re-registers the light).
    bool SetBounds(const Coord3f& minimum, const Coord3f& maximum);
    // Shifts the box so that its centre lands on the position and sets the
    // group's intensity (nothing when locked).
    void Move(const Coord3f& position, unsigned group, float intensity);
    const Coord3f& GetMin() const { return m_min; }
    const Coord3f& GetMax() const { return m_max; }
    float GetStrength() const { return m_strength; }

private:
    struct Image {
        uint32_t format;
        uint32_t dims[2];
        TArray<char16_t> name;
        void* texture;
    };
    void ReleaseTextures();
    void LoadTextures();
    void PushRender();
    void RemakeRender() override;

    Coord3f m_min = {}, m_max = {};
    float m_intensities[2] = {};
    float m_pack[4] = {};
    uint32_t m_kindFlags = 0;
    bool m_startsDisabled = false;  // record flag bit 6
    Image m_images[MAP_LIGHT_VOLUME_IMAGES] = {};
    float m_strength = 0.0f;
    void* m_volume = nullptr;
};
