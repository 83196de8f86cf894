#pragma once
// The built-in sky materials: for each, its texture inputs, the shader
// token streams (assembled from Engine/Map/Sky/Shaders at build time) and
// which constant registers the model's shader constants land in. Every
// vertex program takes ViewProjection in c0-c3 and the model's transform 0
// as three rows in c4-c6.

#include <cstdint>

// A model constant (by token) and the registers it is loaded into; -1 where
// a stage does not read it.
struct MapSkyConstantSlot {
    uint32_t token;
    int vertexRegister;
    int pixelRegister;
};

struct MapSkyMaterial {
    const char* name;
    unsigned textureCount;
    const uint32_t* vertexShader;
    unsigned vertexWords;
    const uint32_t* pixelShader;
    unsigned pixelWords;
    const MapSkyConstantSlot* constants;
    unsigned constantCount;
};

enum MapSkyMaterialId : unsigned {
    MAP_SKY_MAT_BOX_SINGLE,      // one texture set
    MAP_SKY_MAT_BOX_SINGLE_ALT,  // one texture set, the render setting's alternative
    MAP_SKY_MAT_BOX_FADE,        // two texture sets and the blend value
    MAP_SKY_MAT_STARS,
    MAP_SKY_MAT_CLOUD,
    MAP_SKY_MAT_CARD_DAY,
    MAP_SKY_MAT_CARD_NIGHT,
    MAP_SKY_MAT_CARD_BLEND,
    MAP_SKY_MAT_PARTICLE,  // four field types, then the four without the near fade
    MAP_SKY_MAT_PARTICLE_LAST = MAP_SKY_MAT_PARTICLE + 7,
    MAP_SKY_MATS
};

const MapSkyMaterial& MapSkyBuiltinMaterial(MapSkyMaterialId id);
