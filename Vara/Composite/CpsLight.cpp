// The characters' light constants on the device.

#include "Vara/Composite/CpsLight.h"

#include "Engine/Gr/Dev/GrDev.h"

namespace {
// Keeps a copy of the light rig and art scale last sent to the device, so a scene can read the
// pair, publish its own light and then publish the first pair again. The copy starts as the baked
// light, unscaled.
constinit CpsLightRig s_published = CPS_LIGHT_BAKED;
constinit float s_publishedScale[3] = {1, 1, 1};
}  // namespace

void CpsLightGetPublished(CpsLightRig* rig, float artScale[3]) {
    *rig = s_published;
    for (unsigned c = 0; c < 3; ++c)
        artScale[c] = s_publishedScale[c];
}

void CpsLightPublish(const CpsLightRig& r, const float artScale[3]) {
    // Returning before the copy is stored keeps it in step with the constants: a call without a
    // device changes neither.
    if (!GrDeviceIsAvailable())
        return;
    s_published = r;
    for (unsigned c = 0; c < 3; ++c)
        s_publishedScale[c] = artScale[c];
    const float direction[4] = {r.toSun[0], r.toSun[1], r.toSun[2], 0};
    const float sun[4] = {r.sunColour[0], r.sunColour[1], r.sunColour[2], 0};
    const float ambient[4] = {r.ambient[0], r.ambient[1], r.ambient[2], 0};
    const float scale[4] = {artScale[0], artScale[1], artScale[2], 0};
    GrDeviceSetShaderConstant(CPS_LIGHT_SUN_DIRECTION_TOKEN, direction);
    GrDeviceSetShaderConstant(CPS_LIGHT_SUN_COLOUR_TOKEN, sun);
    GrDeviceSetShaderConstant(CPS_LIGHT_AMBIENT_TOKEN, ambient);
    GrDeviceSetShaderConstant(CPS_LIGHT_ART_SCALE_TOKEN, scale);
}

void CpsLightUseBaked() {
    static constexpr float UNSCALED[3] = {1, 1, 1};
    CpsLightPublish(CPS_LIGHT_BAKED, UNSCALED);
}
