#pragma once
// Services of the render, model, audio and post-processing code that the map
// calls. Those subsystems fill the table when they start; until then a slot
// is empty and the map goes on without it (an empty handle slot means "not
// loaded"). Tests register recording fakes.

#include <cstdint>

struct MapHooks {
    // Performance markers around each step of the per-frame update.
    void (*perfBegin)(const char* name);
    void (*perfEnd)(const char* name);
    // One step of the model system's per-frame advance (lets pending model loads progress).
    void (*modelSystemAdvance)();
    // Makes the graphics device finish its pending frame work.
    void (*deviceFinish)();
    // A loaded map's expansion value for the device's render feature: the
    // device sets its feature bit when it has the capability and the value
    // is non-zero, and clears it otherwise.
    void (*applyExpansionFeature)(uint32_t value);
    // The world-state service and model billboarding: the camera of the
    // frame (direction a unit vector), and the environment value.
    void (*publishView)(const float position[3], const float direction[3]);
    void (*publishEnvironmentValue)(float value);

    // Model file preloads with the load parameters of kind 0 (the portal
    // loader's): add and release one reference, and whether it has loaded.
    void (*modelPreloadAdd)(const char16_t* name, uint64_t permutation);
    void (*modelPreloadRelease)(const char16_t* name, uint64_t permutation);
    bool (*modelPreloadIsLoaded)(const char16_t* name, uint64_t permutation);
    // Replaces the model layer's prefetch list (count 0 empties it).
    void (*modelPrefetchSet)(unsigned count, const char16_t* const* names, const uint64_t* permutations);

    // The graphics context and its render cameras (opaque handles of the
    // render code): a reference on the context; a camera made from it, bound
    // to it and given a camera role; releases.
    void (*graphicsContextAddRef)(void* context);
    void (*graphicsContextRelease)(void* context);
    void* (*cameraCreate)(void* context);
    void (*cameraBind)(void* camera, void* context);
    void (*cameraSetRole)(void* camera, unsigned role);
    void (*cameraRelease)(void* camera);
    // The scene render of a frame: the camera whose transforms are set next,
    // its view and perspective projection, the post-processing enable flags,
    // the scene render itself (reflectionCamera may be null; its result is
    // kept by the map), and the post-processing step and end.
    void (*cameraSelect)(void* camera);
    void (*setViewTransform)(const float eye[3], const float target[3], const float up[3]);
    void (*setPerspective)(float fieldOfView, float nearPlane, float farPlane, unsigned projectionMode);
    void (*postSetEnableFlags)(uint32_t set, uint32_t clear);
    int (*renderScene)(void* camera, void* reflectionCamera);
    void (*postStep)(int step);
    void (*postEnd)();

    // Terrain chunk geometry: vertexCount vertices in the format word fvf
    // and a list of 16-bit indices, with bounds relative to the chunk origin
    // (centre x, y, z, half extents x, y, z, radius). Returns a handle (null
    // when none was made); release drops it.
    void* (*terrainGeometryCreate)(uint32_t fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                                   const uint16_t* indices, const float bounds[7]);
    void (*terrainGeometryRelease)(void* geometry);

    // Ground-cover models (the zone module): an asynchronous model instance
    // of a file (kind 13 single, 6 tiled; level of detail 2 or 3), whether
    // it has loaded and what it holds; its instances (count transforms of
    // 3 x 4 floats and 0xAARRGGBB colours, an optional material override);
    // instanced geometry of a loaded model with a built-in ground-cover
    // material or a named one; opacity of either handle (0 disables it), a
    // segment test of a model instance (distance along the unit direction),
    // and the release of either.
    void* (*zoneModelCreate)(const char16_t* name, uint32_t kind, uint32_t loadFlags, uint32_t createFlags1,
                             uint32_t createFlags2, unsigned lod);
    bool (*zoneModelIsLoaded)(void* model);
    void (*zoneModelGetInfo)(void* model, struct MapZoneModelInfo* info);
    void (*zoneModelSetInstances)(void* model, unsigned count, const float* transforms, const uint32_t* colours,
                                  const char16_t* material);
    void* (*zoneGeometryCreate)(void* model, const struct MapZoneMaterialVariant* variant, const char16_t* material,
                                uint32_t materialFlags, unsigned count, const float* transforms, const uint32_t* colours);
    void (*zoneSetOpacity)(void* handle, float opacity);
    bool (*zoneModelTestSegment)(void* model, const float start[3], const float direction[3], float* distance);
    void (*zoneRelease)(void* handle);
    // Whether a model instance draws several instances itself (empty slot:
    // yes); otherwise each further placement gets a model instance of its own.
    bool (*zoneModelDrawsMany)(void* model);
    // The batches' switches to their model instances and geometries: one of
    // MAP_ZONE_CONTROL_* (Engine/Map/Zones/ZnModel.h) with its value.
    void (*zoneModelControl)(void* handle, uint32_t control, uintptr_t value);
};

// The current table (all slots empty until set).
const MapHooks& MapHooksGet();
// Replaces the table; null empties it.
void MapHooksSet(const MapHooks* hooks);
