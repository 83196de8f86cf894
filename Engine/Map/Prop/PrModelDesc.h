#pragma once
// What the props hand the model system through the prop slots of MapHooks.

#include <cstdint>

// A material constant of a prop's model: its token, value and submodel
// (0: every submodel).
struct MapPropConstant {
    uint32_t token;
    float value[4];
    uint32_t submodel;
};
// What a prop's model is made with: the file and permutation, the texture
// overrides (slot tokens and files), the material constants, the load
// flags, the memory-category set (1 for the second set), the render
// options, the draw class, the graphics context with the ids of what it
// draws (one per copy of an instance prop), the level-of-detail distances
// when given, and whether submodel flag 1 is cleared.
struct MapPropModelDesc {
    const char16_t* fileName;
    uint64_t permutation;
    unsigned textureCount;
    const uint64_t* textureSlots;
    const char16_t* const* textures;
    unsigned constantCount;
    const MapPropConstant* constants;
    uint32_t loadFlags;
    unsigned categorySet;
    uint32_t renderFlags;
    unsigned drawClass;
    void* graphicsContext;
    unsigned idCount;
    const uint64_t* ids;
    bool lodDistancesSet;
    float lodDistances[2];
    bool clearSubmodelFlags;
    int sortLayer;
};
// The settings a prop hands its model whenever they change: tint bytes, the
// constants (each on its submodel when perSubmodel, else only those of
// submodel 0 on the whole model), transformCount transforms of 3 x 4 floats
// (one for a model prop, one per copy for an instance prop), and the
// hidden and light flags; debug tints of four floats (bucket colouring).
struct MapPropModelSettings {
    uint8_t tint[4];
    bool hidden;
    bool light;
    bool perSubmodel;
    unsigned constantCount;
    const MapPropConstant* constants;
    unsigned transformCount;
    const float* transforms;
    bool bucketTint;
    float bucketColour[4];
};
// A looping animation: its token (the default one with request flag 0x10),
// the request flags, the two fields before and after the start time, and
// the start time.
struct MapPropAnimRequest {
    uint64_t token;
    uint32_t requestFlags;
    float before;
    float start;
    float offset;
};
