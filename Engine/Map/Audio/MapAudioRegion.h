#pragma once
// The map's audio regions: point sources, and source and ambient regions
// shaped as polygon prisms, cylinders and spheres. A source region plays one
// positional script at its point or at the point of its shape nearest to
// the listener; an ambient region plays non-positional scripts that fade in
// as the listener approaches and enters the shape, and that may share the
// ambience with other regions by priority (MapAudioManager mixes them).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Audio/MapAudioPlayer.h"
#include "Services/BoxTree/BoxTree.h"

class MapAudioManager;

enum MapAudioRegionType : uint32_t {
    MAP_AUDIO_POINT = 0,
    MAP_AUDIO_POLYGON_SOURCE = 1,
    MAP_AUDIO_POLYGON_AMBIENT = 2,
    MAP_AUDIO_CYLINDER_SOURCE = 3,
    MAP_AUDIO_CYLINDER_AMBIENT = 4,
    MAP_AUDIO_SPHERE_SOURCE = 5,
    MAP_AUDIO_SPHERE_AMBIENT = 6,
    MAP_AUDIO_NONE = 7,
};

// Region flags.
inline constexpr uint32_t MAP_AUDIO_REGION_DISABLED = 0x1;
inline constexpr uint32_t MAP_AUDIO_REGION_UNDERWATER = 0x2;  // audible while the listener is under water

// m_volume's entries.
inline constexpr unsigned MAP_AUDIO_VOLUME_SOURCE = 0;
inline constexpr unsigned MAP_AUDIO_VOLUME_INTERIOR = 1;
inline constexpr unsigned MAP_AUDIO_VOLUME_AMBIENT = 2;

struct MapAudioLayer {
    const char16_t* script;
    float volume;  // linear gain
};

// What the game describes for MapAudioManager::AddRegion and what
// GetRegionDesc answers; the strings and points belong to the caller (or,
// answered, to the region).
struct MapAudioRegionDesc {
    uint32_t type = MAP_AUDIO_NONE;
    uint32_t overrideMode = 0;
    const MapAudioLayer* layers = nullptr;
    uint32_t layerCount = 0;
    const char16_t* sourceScript = nullptr;
    const char16_t* ambientScript = nullptr;
    const char16_t* interiorScript = nullptr;
    float exteriorVolume = 0;
    int32_t priority = 0;
    const Coord3f* points = nullptr;
    uint32_t pointCount = 0;
    Coord3f position = {0, 0, 0};  // point, cylinder or sphere centre
    Coord3f orientation = {0, 0, 0};
    float fadeBand = 0;
    float verticalFadeScale = 0;
    float height = 0;
    float radius = 0;
    float volume = 1.0f;  // applied to every script of the region
    float sourceRadius = 0;
    uint32_t flags = 0;
};

class MapAudioRegion;

// One ambient region's claim on the ambience in a frame.
struct MapAudioWeight {
    MapAudioRegion* region;
    float weight;     // > 0
    int32_t sortKey;  // the negated priority
    float exteriorVolume;
    uint32_t hasAmbient;
    uint32_t hasInterior;
};

class MapAudioRegion {
public:
    static constexpr unsigned NAME_CHARS = 512;

    MapAudioRegion(MapAudioManager* manager, uint32_t flags, uint32_t id)
        : m_manager(manager), m_flags(flags), m_id(id) {}
    virtual ~MapAudioRegion() = default;
    MapAudioRegion(const MapAudioRegion&) = delete;
    MapAudioRegion& operator=(const MapAudioRegion&) = delete;

    virtual void Update(bool underwater, float dt, const Coord3f& listener, const Coord3f& cameraDir) = 0;
    virtual void Cue(Token64 cue, float delay) = 0;
    virtual uint32_t GetType() const = 0;
    virtual BoxTreeBox GetBounds() const = 0;
    virtual bool IsAudible() const = 0;
    // Takes the description's fields of the region's type (its scripts start
    // with the description's volume as their scale).
    virtual void Fill(const MapAudioRegionDesc& desc) = 0;
    // Fills the description's fields of the region's type (layers, vertical
    // fade scale, volume and source radius are not answered).
    virtual void Describe(MapAudioRegionDesc* desc) const = 0;

    void SetDisabled(bool disabled) {
        m_flags = disabled ? (m_flags | MAP_AUDIO_REGION_DISABLED) : (m_flags & ~MAP_AUDIO_REGION_DISABLED);
    }
    bool IsDisabled() const { return m_flags & MAP_AUDIO_REGION_DISABLED; }
    uint32_t Flags() const { return m_flags; }
    float GetVolume(unsigned type) const;
    void SetVolume(float value, unsigned type);
    // "Map Audio Region:  (id)" into a buffer of NAME_CHARS characters.
    void GetDisplayName(char16_t* buffer) const;
    uint32_t Id() const { return m_id; }
    float SourceRadius() const { return m_sourceRadius; }
    void SetSourceRadius(float radius) { m_sourceRadius = radius; }

    // The manager's bookkeeping: how many active lists hold the region and
    // its entry in the box tree.
    uint32_t m_activity = 0;
    CBoxTree::Item* m_boxItem = nullptr;

protected:
    // Disabled, or the listener under water and the region not meant to be heard there.
    bool IsSilent(bool underwater) const {
        return (m_flags & MAP_AUDIO_REGION_DISABLED) || (underwater && !(m_flags & MAP_AUDIO_REGION_UNDERWATER));
    }

    MapAudioManager* m_manager;
    uint32_t m_flags;
    float m_volume[3] = {0, 0, 0};
    float m_sourceRadius = 0;
    uint32_t m_id;
};

// A region of the description's type (0 to 6); null for any other type.
MapAudioRegion* MapAudioRegionCreate(MapAudioManager* manager, uint32_t type, uint32_t flags, uint32_t id);

// The shapes' geometry, for the regions and their tests: the weight of an
// ambient shape at the listener (1 inside, fading to 0 across the fade band,
// vertical distances divided by the scale) and the point of a source shape
// nearest to the listener.
float MapAudioCylinderWeight(const Coord3f& centre, float radius, float height, float fadeBand, float verticalScale,
                             const Coord3f& listener);
float MapAudioSphereWeight(const Coord3f& centre, float radius, float fadeBand, float verticalScale,
                           const Coord3f& listener);
float MapAudioPolygonWeight(const Coord3f* points, unsigned count, float height, float fadeBand, float verticalScale,
                            const Coord3f& listener);
Coord3f MapAudioPolygonNearest(const Coord3f* points, unsigned count, float height, const Coord3f& listener);
Coord3f MapAudioCylinderNearest(const Coord3f& centre, float radius, float height, const Coord3f& listener);
Coord3f MapAudioSphereNearest(const Coord3f& centre, float radius, const Coord3f& listener);
