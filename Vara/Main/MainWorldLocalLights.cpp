// The light module's render lights over the render scene's lights.
//
// A map light is one handle of the program's: a render light of its kind
// in each lit kind's scene, all set alike. The light module hands over its
// colour (three floats) and strength apart: the render light's colour is
// their product. Positions are the map's own frame, the frame every kind
// draws in.

#include "Vara/Main/MainWorldLocalLights.h"

#include <cmath>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Map/MapHooks.h"
#include "Vara/Main/MainWorldArt.h"

namespace {

constexpr MainWorldKind LIT_KINDS[] = {MAIN_KIND_TERRAIN, MAIN_KIND_GROUND_COVER, MAIN_KIND_WATER, MAIN_KIND_PROPS,
                                       MAIN_KIND_CHARACTERS};
constexpr unsigned LIT_COUNT = sizeof(LIT_KINDS) / sizeof(LIT_KINDS[0]);
// The light module's kinds.
constexpr unsigned KIND_POINT = 0, KIND_SPOT = 1;
// The render light's flags the program may set (GrLight::SetFlags).
constexpr uint32_t RENDER_FLAG_MASK = 0xFF;

struct LocalLight {
    unsigned kind;
    bool enabled;
    GrLight* lights[LIT_COUNT];
};

// Main thread only: the handles made, so that a handle the module hands
// back is known for one of these.
TArray<LocalLight*>& Lights() {
    static TArray<LocalLight*> lights;
    return lights;
}

// A camera keeps the lights it drew in its fade set until they have faded
// out, and draws them meanwhile: a released light's render lights stay
// alive, out of their scenes, for as many frames as a fade takes at most.
constexpr uint32_t RETIRE_FRAMES = 240;
struct Retired {
    GrLight* light;
    uint32_t frame;
};
struct RetireState {
    TArray<Retired> retired;
    uint32_t frame = 0;
};
RetireState& Retirement() {
    static RetireState state;
    return state;
}

void Retire(GrLight* light) {
    light->SetEnabled(false);
    Retirement().retired.Add({light, Retirement().frame});
}

LocalLight* Find(void* handle) {
    for (LocalLight* light : Lights())
        if (light == handle)
            return light;
    return nullptr;
}

float Finite0(float v) { return std::isfinite(v) ? v : 0.0f; }

void* LightCreate(unsigned kind) {
    if (kind != KIND_POINT && kind != KIND_SPOT)
        return nullptr;
    LocalLight* light = MemNew<LocalLight>(MemCategoryGetGr());
    light->kind = kind;
    light->enabled = true;
    for (unsigned k = 0; k < LIT_COUNT; ++k) {
        GrLight* render = kind == KIND_POINT ? static_cast<GrLight*>(GrLightCreatePoint())
                                             : static_cast<GrLight*>(GrLightCreateSpot());
        light->lights[k] = render;
        if (!render)
            continue;
        if (GrScene* scene = MainWorldArtScene(LIT_KINDS[k]))
            render->SetScene(scene);
        render->SetEnabled(true);
    }
    Lights().Add(light);
    return light;
}

void LightSetEnabled(void* handle, bool enabled) {
    LocalLight* light = Find(handle);
    if (!light)
        return;
    light->enabled = enabled;
    for (GrLight* render : light->lights)
        if (render)
            render->SetEnabled(enabled);
}

void LightSet(void* handle, const MapLightRender& state) {
    LocalLight* light = Find(handle);
    if (!light)
        return;
    const Coord3f colour = {Finite0(state.color[0]), Finite0(state.color[1]), Finite0(state.color[2])};
    const float strength = std::fmax(Finite0(state.strength), 0.0f);
    const Coord3f position = {state.position[0], state.position[1], state.position[2]};
    const float nearDistance = std::fmax(Finite0(state.nearDistance), 0.0f);
    const float farDistance = std::fmax(Finite0(state.farDistance), nearDistance);
    for (GrLight* render : light->lights) {
        if (!render)
            continue;
        render->SetFlags(state.kindFlags & RENDER_FLAG_MASK);
        if (light->kind == KIND_POINT) {
            GrPointLight* point = static_cast<GrPointLight*>(render);
            point->SetColor(colour, strength);
            point->SetPosition(position);
            point->SetRange(nearDistance, farDistance);
        } else {
            GrSpotLight* spot = static_cast<GrSpotLight*>(render);
            spot->SetColor(colour, strength);
            spot->SetPosition(position);
            spot->SetDirection({state.direction[0], state.direction[1], state.direction[2]});
            const float inner = std::fmax(Finite0(state.innerAngle), 0.0f);
            spot->SetCone(inner, std::fmax(Finite0(state.outerAngle), inner), nearDistance, farDistance);
        }
    }
}

void LightRelease(void* handle) {
    LocalLight* light = Find(handle);
    if (!light)
        return;
    TArray<LocalLight*>& lights = Lights();
    for (unsigned i = 0; i < lights.Count(); ++i)
        if (lights[i] == light) {
            lights[i] = lights[lights.Count() - 1];
            lights.SetCount(lights.Count() - 1);
            break;
        }
    for (GrLight* render : light->lights)
        if (render)
            Retire(render);
    MemDelete(light);
}

}  // namespace

void MainWorldLocalLightsFill(MapHooks* hooks) {
    hooks->lightCreate = LightCreate;
    hooks->lightSetEnabled = LightSetEnabled;
    hooks->lightSet = LightSet;
    hooks->lightRelease = LightRelease;
}

void MainWorldLocalLightsAdvance() {
    RetireState& r = Retirement();
    ++r.frame;
    for (unsigned i = 0; i < r.retired.Count();) {
        if (r.frame - r.retired[i].frame < RETIRE_FRAMES) {
            ++i;
            continue;
        }
        r.retired[i].light->Release();
        r.retired[i] = r.retired[r.retired.Count() - 1];
        r.retired.SetCount(r.retired.Count() - 1);
    }
}

void MainWorldLocalLightsStop() {
    RetireState& r = Retirement();
    for (const Retired& entry : r.retired)
        entry.light->Release();
    r.retired.Clear();
}

MainWorldLocalLightCounts MainWorldLocalLightsLive() {
    MainWorldLocalLightCounts counts = {};
    for (const LocalLight* light : Lights()) {
        ++counts.made;
        counts.enabled += light->enabled;
    }
    return counts;
}
