#pragma once
// What the sky objects share: the blend of a day and a night value, the sky
// record's values at a time of day, unit vectors, 3 x 4 transforms built as
// a transform stack would build them, half floats for texture coordinates,
// and names copied out of a map chunk (which may leave them odd-aligned).

#include <cstdint>

#include "Engine/Map/Env/EnvData.h"

inline constexpr unsigned SKY_NAME_CHARS = ENV_NAME_CHARS;
inline constexpr uint32_t SKY_TOKEN_HAZE = 0x36262728;
inline constexpr uint32_t SKY_TOKEN_LIGHT_DIRECTION = 0x3045E8DA;
inline constexpr uint32_t SKY_TOKEN_LIGHT_COLOUR = 0x304647E8;
// The render layer every sky model is drawn in.
inline constexpr unsigned SKY_LAYER = 9;

inline float SkyBlend(float night, float day, float t) { return night + (day - night) * t; }

// The sky record at a day weight t: brightness, haze and light intensity
// blend linearly; the haze falloff moves faster near night, by
// 1 - sqrt(1 - t).
struct SkyValues {
    float brightness, hazeBottom, hazeDensity, hazeFalloff, lightIntensity, starDensity;
};
SkyValues SkyValuesAt(const EnvSky& sky, float t);

// v / |v|; zero for a vector whose squared length is below 1e-12.
void SkyNormalize(const float in[3], float out[3]);
float SkyClamp01(float value);

// A 3 x 4 transform, row by row (x' = m[0] . (x, y, z, 1)); operations
// multiply on the right, as on a transform stack: the last one applies first.
struct SkyTransform {
    float m[12];
    static SkyTransform Identity();
    void Translate(float x, float y, float z);
    // Rotation by angle (radians) about a unit axis, clockwise seen down the
    // axis toward the origin (the transform stack's sense): a turn about
    // (0, 0, -1) takes +x toward +y, one about (0, -1, 0) takes +x toward -z.
    void Rotate(float angle, float ax, float ay, float az);
    void Scale(float x, float y, float z);
    void Apply(const float in[3], float out[3]) const;
};

uint16_t SkyHalf(float value);

// The name copied (up to SKY_NAME_CHARS - 1 characters, terminated); an
// empty string for null. True when it is not empty.
bool SkyCopyName(const char16_t* name, char16_t out[SKY_NAME_CHARS]);
bool SkyNamesEqual(const char16_t* a, const char16_t* b);

// A sky model of one geometry set in the sky's layer, joined to the scene
// (null without a renderer or without vertices).
struct SkyModelOptions {
    uint32_t option = 0, passValue = 0, userValue = 0;
    bool occlusionQuery = false;
};
void* SkyCreateModel(uint32_t fvf, const void* vertices, unsigned vertexCount, unsigned vertexBytes,
                     const uint16_t* indices, unsigned indexCount, void* material, const SkyModelOptions& options);

// Drops one reference of a render handle through the hooks and clears it.
void SkyRelease(void** handle);
// The model's shader constant of four floats.
void SkySetConstant(void* model, uint32_t token, float x, float y, float z, float w);
