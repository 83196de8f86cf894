// The effect-light pool: up to 30 effect lights of models compete for the
// 3, 6 or 9 scene lights that the graphics quality allows. A light starts
// and stops at once.

#include "Engine/Model/ModelEffectPool.h"

namespace {

// Supplies the light-specific half of a pool template: the traits tell TEffectPool how to rank a
// light, how to make and free its scene object, and which values to pass to the effect port. The
// free functions at the end wrap a single pool, which is built on first need. A caller takes a
// record with EffectLightAcquire and hands it back with EffectLightRelease, while
// EffectLightUpdate drives the pool from the view. EffectLightSent remembers what a scene light
// was last told, so that Send can skip values that have not changed.
struct EffectLightSent {
    uint8_t color[3];
    float intensity;  // after the fade
    float farDistance;
    float nearDistance;
    Coord3f position;
    GrScene* scene;
};

struct EffectLightTraits {
    using Data = EffectLightData;
    using Object = ModelSceneLight;
    using Sent = EffectLightSent;
    static constexpr uint32_t RECORDS = MAX_EFFECT_LIGHT_RECORDS;
    static constexpr uint32_t SLOTS[3] = {3, 6, 9};
    // Fading is off in three places that belong together: this flag, the two zero times and the
    // empty FadeOut below. Lights that should fade would need all of them changed.
    static constexpr bool FADES = false;
    static constexpr float FADE_IN_SECONDS = 0.0f;
    static constexpr float FADE_OUT_SECONDS = 0.0f;
    static constexpr const char* INDEX_ASSERT = "lightRecordIndex < MAX_EFFECT_LIGHT_RECORDS";
    static constexpr const char* RECORD_ASSERT = "&releaseRecord->lightData == effectLight";
    static constexpr const char* STATE_ASSERT = "light.state != LIGHT_UNUSED";

    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The casts drop all higher
    // bits, so 0xFF804020 gives 128, 64, 32.
    static void Rgb(const Data& data, uint8_t out[3]) {
        out[0] = static_cast<uint8_t>(data.color >> 16);
        out[1] = static_cast<uint8_t>(data.color >> 8);
        out[2] = static_cast<uint8_t>(data.color);
    }
    static float Priority(const Data& data, const Coord3f& view, const Coord3f& eye) {
        uint8_t rgb[3];
        Rgb(data, rgb);
        // The mean channel as a fraction, times the intensity: white at intensity 2 gives 765 /
        // 255 * 2 / 3 = 2. A black light weighs 0 at any finite intensity.
        const float weight = (rgb[0] + rgb[1] + rgb[2]) / 255.0f * data.intensity / 3.0f;
        return EffectPoolPriority(data.position, data.nearDistance, data.farDistance, weight, view, eye);
    }
    static Object* Create(IModelEffectPort* port) { return port->LightCreate(EFFECT_LIGHT_SCENE_FLAGS); }
    static void Release(IModelEffectPort* port, Object* light) { port->LightRelease(light); }
    static void Enable(IModelEffectPort* port, Object* light, bool enabled) {
        if (light)
            port->LightSetEnabled(light, enabled);
    }
    static void FadeOut(IModelEffectPort*, Object*, const Sent&, float) {}
    static void Send(IModelEffectPort* port, Object* light, const Data& data, float fade, bool valid, Sent* sent) {
        uint8_t rgb[3];
        Rgb(data, rgb);
        const float intensity = data.intensity * fade;
        // The colour is compared as bytes but sent as fractions scaled by the faded intensity, so
        // a change of fade alone sends it again. While valid is false the contents of sent mean
        // nothing, and all four groups go out.
        if (!valid || rgb[0] != sent->color[0] || rgb[1] != sent->color[1] || rgb[2] != sent->color[2] ||
            intensity != sent->intensity) {
            port->LightSetColor(light, rgb[0] / 255.0f * intensity, rgb[1] / 255.0f * intensity,
                                rgb[2] / 255.0f * intensity);
            sent->color[0] = rgb[0];
            sent->color[1] = rgb[1];
            sent->color[2] = rgb[2];
            sent->intensity = intensity;
        }
        if (!valid || data.nearDistance != sent->nearDistance || data.farDistance != sent->farDistance) {
            port->LightSetRange(light, data.nearDistance, data.farDistance);
            sent->nearDistance = data.nearDistance;
            sent->farDistance = data.farDistance;
        }
        if (!valid || data.position.x != sent->position.x || data.position.y != sent->position.y ||
            data.position.z != sent->position.z) {
            port->LightSetPosition(light, data.position);
            sent->position = data.position;
        }
        if (!valid || data.scene != sent->scene) {
            port->LightSetScene(light, data.scene);
            sent->scene = data.scene;
        }
    }
};

using CEffectLightPool = TEffectPool<EffectLightTraits>;
CEffectLightPool* s_effectLightManager = nullptr;
// Acquire and release come from animate passes on several job workers.
CCriticalSection s_effectLightLock;

}  // namespace

void EffectLightManagerCreate() {
    CCriticalSectionScope lock(s_effectLightLock);
    if (!s_effectLightManager)
        s_effectLightManager = MemNew<CEffectLightPool>(MemCategoryGetModelProgrammer());
}

void EffectLightManagerDestroy() {
    CCriticalSectionScope lock(s_effectLightLock);
    // Deleting and clearing under one lock means that an acquire on another worker finds either
    // the old pool or none, and in the second case builds a new one.
    MemDelete(s_effectLightManager);
    s_effectLightManager = nullptr;
}

bool EffectLightManagerExists() { return s_effectLightManager != nullptr; }

EffectLightData* EffectLightAcquire() {
    CCriticalSectionScope lock(s_effectLightLock);
    if (!s_effectLightManager)
        s_effectLightManager = MemNew<CEffectLightPool>(MemCategoryGetModelProgrammer());
    return s_effectLightManager->Acquire();
}

void EffectLightRelease(EffectLightData* effectLight) {
    if (!effectLight)
        return;
    CCriticalSectionScope lock(s_effectLightLock);
    // A record that is not null came from a pool, so that pool must still exist: records go back
    // before EffectLightManagerDestroy.
    ASSERTMSG(s_effectLightManager, "s_effectLightManager");
    s_effectLightManager->Release(effectLight);
}

void EffectLightUpdate(const Coord3f& viewDirection, const Coord3f& eyePosition, float dt) {
    ASSERTMSG(s_effectLightManager, "s_effectLightManager");
    s_effectLightManager->Update(viewDirection, eyePosition, dt);
}

uint32_t EffectLightInUseCount() {
    CCriticalSectionScope lock(s_effectLightLock);
    return s_effectLightManager ? s_effectLightManager->InUse() : 0;
}

uint32_t EffectLightSlotCount() { return s_effectLightManager ? s_effectLightManager->Slots().Count() : 0; }

const EffectLightData* EffectLightSlotRecord(uint32_t slot, uint32_t* recordIndex) {
    // Without a pool the slot count is 0, so this test also keeps the null pool from being read
    // below. recordIndex is left untouched whenever null is returned.
    if (slot >= EffectLightSlotCount())
        return nullptr;
    const auto* record = s_effectLightManager->Slots()[slot].record;
    if (!record)
        return nullptr;
    if (recordIndex)
        *recordIndex = record->index;
    return &record->data;
}
