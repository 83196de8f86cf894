// The light rig the map's lighting hands over, as the ground's constants.
//
// The first directional light of a rig is the sun, its direction handed
// over as the environment's lighting turns it: the opposite of the map's
// light direction, along which the shadows are cast, so toward the sun.
// The sky's other lights (fills from above and around) light every side of
// the ground alike, so their colours times their intensities add up to the
// ambient light.

#include "Vara/Main/MainWorldLight.h"

#include <cmath>

#include "Engine/Map/MapHooks.h"

namespace {

constexpr CpsLightRig DEFAULT_RIG = CPS_LIGHT_BAKED;

struct LightState {
    CpsLightRig rig = DEFAULT_RIG;
    unsigned lights = 0;  // of the rig being handed over
    void (*nextClear)() = nullptr;
    void (*nextAdd)(const float direction[3], const float colour[4], float intensity) = nullptr;
};
constinit LightState s_light;

// The light a rig gives a surface facing `n`. A sun below the horizon
// lights no side, as it lights no ground: it fades in over its first few
// degrees (the props' and characters' pixels do the same).
void LitBy(const CpsLightRig& rig, const float n[3], float out[3]) {
    const float risen = std::fmin(1.0f, std::fmax(0.0f, -8.0f * rig.toSun[2]));
    const float facing =
        risen * std::fmax(0.0f, n[0] * rig.toSun[0] + n[1] * rig.toSun[1] + n[2] * rig.toSun[2]);
    for (unsigned c = 0; c < 3; ++c)
        out[c] = rig.ambient[c] + rig.sunColour[c] * facing;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

void Publish(const CpsLightRig& r = s_light.rig) {
    float scale[3] = {1, 1, 1};
    static constexpr float UP[3] = {0, 0, -1};
    if (&r == &s_light.rig)
        MainWorldLightRatio(UP, scale);
    CpsLightPublish(r, scale);
}

// A new rig: no sun and no sky until its lights arrive.
void LightClear() {
    s_light.lights = 0;
    for (unsigned c = 0; c < 3; ++c)
        s_light.rig.sunColour[c] = s_light.rig.ambient[c] = 0;
    Publish();
    if (s_light.nextClear)
        s_light.nextClear();
}

void LightAdd(const float direction[3], const float colour[4], float intensity) {
    CpsLightRig& r = s_light.rig;
    const float strength = Finite(intensity) > 0 ? Finite(intensity) : 0.0f;
    if (s_light.lights++ == 0) {
        const float d[3] = {Finite(direction[0]), Finite(direction[1]), Finite(direction[2])};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (unsigned c = 0; c < 3; ++c) {
            if (length > 1e-6f)
                r.toSun[c] = d[c] / length;
            r.sunColour[c] = Finite(colour[c]) * strength;
        }
    } else {
        for (unsigned c = 0; c < 3; ++c)
            r.ambient[c] += Finite(colour[c]) * strength;
    }
    Publish();
    if (s_light.nextAdd)
        s_light.nextAdd(direction, colour, intensity);
}

}  // namespace

void MainWorldLightFill(MapHooks* hooks) {
    if (hooks->envLightClear != LightClear) {
        s_light.nextClear = hooks->envLightClear;
        hooks->envLightClear = LightClear;
    }
    if (hooks->envLightAddDirectional != LightAdd) {
        s_light.nextAdd = hooks->envLightAddDirectional;
        hooks->envLightAddDirectional = LightAdd;
    }
    s_light.rig = DEFAULT_RIG;
    s_light.lights = 0;
    Publish();
}

CpsLightRig MainWorldLightCurrent() { return s_light.rig; }

void MainWorldLightRatio(const float normal[3], float ratio[3]) {
    float now[3], baked[3];
    LitBy(s_light.rig, normal, now);
    LitBy(CPS_LIGHT_BAKED, normal, baked);
    // The baked light is at least the baked ambient (0.4): never zero.
    for (unsigned c = 0; c < 3; ++c)
        ratio[c] = std::fmin(MAIN_WORLD_LIGHT_MAX_RATIO, std::fmax(0.0f, now[c] / baked[c]));
}

