#pragma once
// What the map and its modules ask of particular modules: the terrain
// module (id 23), the collision module (id 2), the environment (7), the
// terrain client (24), the audio module (0) and the prop and zone modules
// (17, 27). Those modules
// implement these interfaces.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/MapModule.h"

class IMapTerrain : public IMapModule {
public:
    // The terrain vertex nearest to the point: its column and row on the
    // height grid; false outside the terrain.
    virtual bool GetNearestVertex(const Coord3f& point, uint32_t* column, uint32_t* row) = 0;
    // The surface index of the terrain tile at (x, y); false outside the terrain.
    virtual bool GetSurfaceIndex(float x, float y, uint32_t* index) = 0;
    // The ground height at (x, y) of a world point; false (height 0) outside the terrain.
    virtual bool GetHeightAtPoint(const Coord3f& point, float* height) const = 0;
};

// What a collision segment query hit.
struct MapCollideHit {
    static constexpr uint32_t KIND_NONE = 0;
    static constexpr uint32_t KIND_TERRAIN = 10;
    uint32_t kind;
    uint32_t surfaceIndex;
    uint64_t propId;  // 0 when the hit is not on a prop
    uint32_t partNumber;
    Coord3f position;
};

class IMapCollide : public IMapModule {
public:
    // Runs the collision scene's fixed steps for the frame's elapsed seconds.
    virtual void Advance(float elapsed) { (void)elapsed; }
    // The collision scene's own debug drawing, from the frame's view.
    virtual void DebugUpdate(const Coord3f& position, const Coord3f& target, const Coord3f& up) {
        (void)position;
        (void)target;
        (void)up;
    }
    // Casts the segment against geometry of the mask's kinds; false when nothing is hit.
    virtual bool SegmentQuery(const Coord3f& start, const Coord3f& end, uint32_t mask, MapCollideHit* hit) = 0;
};

class IMapEnvironment : public IMapModule {
public:
    // How far the camera sees at a height (world units).
    virtual float GetViewDistance(float z) = 0;
    // The environment value of the frame (published to the world state).
    virtual float GetEnvironmentValue() = 0;
    // The time of day, 0..1.
    virtual void SetTime(float time) = 0;
    // The map's per-frame step: zones, blends and targets at the focus.
    virtual void UpdateFrame(float dt, const Coord3f& camera, const Coord3f& direction, const Coord3f& focus) {
        (void)dt;
        (void)camera;
        (void)direction;
        (void)focus;
    }
    // The frame's water settings, material and reflection; null without.
    virtual const class EnvWaterTarget* GetWaterState() const { return nullptr; }
    // The frame's ambient audio environment (0: none) and its volume.
    virtual void GetAmbientAudio(uint64_t* token, float* weight) const {
        *token = 0;
        *weight = 0;
    }
};

class IMapAudio : public IMapModule {
public:
    // Listens from the camera (on) or from the player.
    virtual void SetUseCameraListener(bool on) = 0;
};

class IMapTerrainClient : public IMapModule {
public:
    // How far terrain is drawn (world units).
    virtual float GetViewDistance() = 0;
    // The lowest work budget level per frame (0 normal, 1 boosted).
    virtual void SetMinBudgetLevel(unsigned level) = 0;
    virtual void EnableUpdates() = 0;
    // The map's per-frame step: follows the camera (world points) and, with
    // step, spends the frame's work budget; then advances by the elapsed seconds.
    virtual void UpdateView(const Coord3f& position, const Coord3f& target, bool step) {
        (void)position;
        (void)target;
        (void)step;
    }
    virtual void Advance(float elapsed) { (void)elapsed; }
    // Chunks within this distance of the view are built at full detail.
    virtual void SetFullDetailRadius(float radius) { (void)radius; }
    // The ground normal at a world point averaged over a disc of the
    // full-resolution surface (unit length, (0, 0, -1) on level ground);
    // false where the terrain's heights are not loaded.
    virtual bool GetAverageNormal(const Coord3f& point, float radius, Coord3f* normal) const {
        (void)point;
        (void)radius;
        (void)normal;
        return false;
    }
    // Appends the terrain's triangles (six points of x, y and height per
    // 96-unit cell) inside a rectangle {x0, y0, x1, y1} of the map's frame,
    // clipped to the terrain; nothing where its heights are not loaded.
    virtual void CollectTrianglesInRect(const float rect[4], TArray<Coord3f>* points) {
        (void)rect;
        (void)points;
    }
    // The unit normal averaged over a circle (world x, y; samples weighted
    // by 1 - d^2 / radius^2, the normal at the centre below one cell) and
    // the normal of the triangle under a world point; (0, 0, 0) where there
    // is none.
    virtual Coord3f GetNormalInCircle(float x, float y, float radius) {
        (void)x, (void)y, (void)radius;
        return {0, 0, 0};
    }
    virtual Coord3f GetNormalAt(float x, float y) {
        (void)x, (void)y;
        return {0, 0, 0};
    }
    // How far the terrain's chunks are drawn (world units).
    virtual float GetDrawDistance() { return GetViewDistance(); }
};

// A model the prop or zone module placed: its file and world transform.
struct MapPlacedModel {
    const char16_t* fileName;  // valid until the module changes
    Matrix43 transform;
};

// The prop and zone modules: how densely they populate the map (4..20).
class IMapDensityModule : public IMapModule {
public:
    virtual void SetDensity(unsigned density) = 0;
    // Appends the models placed inside a world rectangle {x0, y0, x1, y1}.
    virtual void ListPlacedModels(const float rect[4], TArray<MapPlacedModel>* out) {
        (void)rect;
        (void)out;
    }
};

// The decal module (5): the value it answers for the map's decals.
class IMapDecal : public IMapModule {
public:
    virtual float GetDecalValue() = 0;
};

// What the prop module (17) offers the decals that lie on its props: the
// render model of a prop by guid (or the guid it was merged under), with a
// reference the caller gives back; null when the prop has no model.
class IMapPropModels {
public:
    virtual ~IMapPropModels() = default;
    virtual void* AcquirePropModel(uint64_t guid) = 0;
    virtual void ReleasePropModel(void* model) = 0;
};

// The shadow module (20): the value it answers for the map's shadows.
class IMapShadow : public IMapModule {
public:
    virtual float GetShadowValue() = 0;
};

// A module under id 8, which none of the registered modules uses; the map
// hands it two values when one is registered.
class IMapModule8 : public IMapModule {
public:
    virtual void Forward(uintptr_t a, uintptr_t b) = 0;
};

// The zone module (27): the map hands it the frame's record once a frame
// with the elapsed seconds (flags bit 1: the map's first update).
class IMapZone : public IMapDensityModule {
public:
    virtual void Advance(const MapViewRecord& record, float elapsed) = 0;
};
