/*
 * Supplies the small maths, name and render-handle helpers the sky objects share. A transform
 * starts from Identity, and its Translate, Rotate and Scale go through one 3 x 4 multiply, so a
 * later call acts on points before an earlier one. The handle, constant and model calls look up
 * the map hooks and quietly do nothing, or return null, when a hook is not installed, so callers
 * can run without a renderer.
 */
#include "Engine/Map/Sky/SkyCommon.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/MapHooks.h"

SkyValues SkyValuesAt(const EnvSky& sky, float t) {
    SkyValues v;
    v.brightness = SkyBlend(sky.nightBrightness, sky.dayBrightness, t);
    v.hazeBottom = SkyBlend(sky.nightHazeBottom, sky.dayHazeBottom, t);
    v.hazeDensity = SkyBlend(sky.nightHazeDensity, sky.dayHazeDensity, t);
    v.lightIntensity = SkyBlend(sky.nightLightIntensity, sky.dayLightIntensity, t);
    v.starDensity = SkyBlend(sky.nightStarDensity, sky.dayStarDensity, t);
    // The falloff weight lags behind t and catches up near full day: at t = 0.75 it is 1 -
    // sqrt(0.25) = 0.5. A t above 1 would make the root's argument negative, so it is held at 0
    // and the weight at 1.
    const float rest = 1.0f - t;
    v.hazeFalloff = SkyBlend(sky.nightHazeFalloff, sky.dayHazeFalloff, 1.0f - std::sqrt(rest > 0 ? rest : 0.0f));
    return v;
}

void SkyNormalize(const float in[3], float out[3]) {
    const float squared = in[0] * in[0] + in[1] * in[1] + in[2] * in[2];
    // Written as a negated test so a NaN length also ends in the zero vector.
    if (!(squared >= 1e-12f)) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const float inverse = 1.0f / std::sqrt(squared);
    for (int i = 0; i < 3; ++i)
        out[i] = in[i] * inverse;
}

// NaN fails the first comparison and gives 0.
float SkyClamp01(float value) { return value > 0 ? (value < 1 ? value : 1.0f) : 0.0f; }

SkyTransform SkyTransform::Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}; }

namespace {

// this = this x (r | t), r a 3 x 3 block and t a translation.
void SkyMultiplyRight(float m[12], const float r[9], const float t[3]) {
    // Built aside because all four results of a row read that row's old values.
    float out[12];
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c)
            out[row * 4 + c] = m[row * 4] * r[c] + m[row * 4 + 1] * r[3 + c] + m[row * 4 + 2] * r[6 + c];
        // The translation passes through the present 3 x 3 part: after Scale(2, 2, 2),
        // Translate(1, 0, 0) adds 2 to m[3].
        out[row * 4 + 3] = m[row * 4] * t[0] + m[row * 4 + 1] * t[1] + m[row * 4 + 2] * t[2] + m[row * 4 + 3];
    }
    std::memcpy(m, out, sizeof(out));
}

}  // namespace

void SkyTransform::Translate(float x, float y, float z) {
    const float r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float t[3] = {x, y, z};
    SkyMultiplyRight(m, r, t);
}

void SkyTransform::Rotate(float angle, float x, float y, float z) {
    // The right-handed rotation by -angle.
    const float c = std::cos(angle), s = -std::sin(angle), k = 1.0f - c;
    // Axis-angle form, with the sense reversed by the negated sine. The axis must have unit
    // length, or the block also stretches. For a quarter turn about (0, 0, -1), c = 0, s = -1 and
    // k = 1, so r[3] = 1 and +x goes to +y.
    const float r[9] = {c + x * x * k,     x * y * k - z * s, x * z * k + y * s, y * x * k + z * s, c + y * y * k,
                        y * z * k - x * s, z * x * k - y * s, z * y * k + x * s, c + z * z * k};
    const float t[3] = {0, 0, 0};
    SkyMultiplyRight(m, r, t);
}

void SkyTransform::Scale(float x, float y, float z) {
    const float r[9] = {x, 0, 0, 0, y, 0, 0, 0, z};
    const float t[3] = {0, 0, 0};
    SkyMultiplyRight(m, r, t);
}

void SkyTransform::Apply(const float in[3], float out[3]) const {
    for (int row = 0; row < 3; ++row)
        out[row] = m[row * 4] * in[0] + m[row * 4 + 1] * in[1] + m[row * 4 + 2] * in[2] + m[row * 4 + 3];
}

uint16_t SkyHalf(float value) { return MathFloatToHalfIeee(value); }

bool SkyCopyName(const char16_t* name, char16_t out[SKY_NAME_CHARS]) {
    unsigned n = 0;
    if (name)
        for (; n + 1 < SKY_NAME_CHARS; ++n) {
            char16_t c;
            // Copied bytewise because the source may sit at an odd address.
            std::memcpy(&c, name + n, sizeof(c));
            if (!c)
                break;
            out[n] = c;
        }
    out[n] = 0;
    return n != 0;
}

// Exact, case-sensitive comparison. Both names must be non-null, terminated and aligned, as they
// are read directly.
bool SkyNamesEqual(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b)
            return false;
        if (!*a)
            return true;
    }
}

// The caller's pointer is cleared even when no release hook exists, so a second call does nothing.
void SkyRelease(void** handle) {
    if (*handle)
        if (const auto release = MapHooksGet().skyHandleRelease)
            release(*handle);
    *handle = nullptr;
}

void SkySetConstant(void* model, uint32_t token, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    if (model && MapHooksGet().skyModelSetConstant)
        MapHooksGet().skyModelSetConstant(model, token, value);
}

void* SkyCreateModel(uint32_t fvf, const void* vertices, unsigned vertexCount, unsigned vertexBytes,
                     const uint16_t* indices, unsigned indexCount, void* material, const SkyModelOptions& options) {
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.skyModelCreate || !vertexCount)
        return nullptr;
    // Zeroed first, so fields not set below reach the hook as 0.
    MapSkyModelDesc desc = {};
    desc.fvf = fvf;
    desc.vertices = vertices;
    desc.vertexCount = vertexCount;
    desc.vertexBytes = vertexBytes;
    desc.indices = indices;
    desc.indexCount = indexCount;
    desc.material = material;
    desc.layer = SKY_LAYER;
    desc.sceneFlags = 1;
    desc.option = options.option;
    desc.passValue = options.passValue;
    desc.userValue = options.userValue;
    desc.occlusionQuery = options.occlusionQuery;
    return hooks.skyModelCreate(desc);
}
