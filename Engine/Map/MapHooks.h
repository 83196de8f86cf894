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
};

// The current table (all slots empty until set).
const MapHooks& MapHooksGet();
// Replaces the table; null empties it.
void MapHooksSet(const MapHooks* hooks);
