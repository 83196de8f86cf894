// The effect-wind pool: up to 30 effect winds of models compete for the
// 0, 2 or 4 scene winds that the graphics quality allows. A wind fades in
// over 0.1 s and out over 0.2 s after its record is released.

#include "Engine/Model/ModelEffectPool.h"

namespace {

// Supplies the wind-specific half of TEffectPool and the locked functions through which models
// borrow and return wind records. The traits rank a record, create and release the scene wind, and
// push a record's values to it through the port. An EffectWindSent remembers the values last
// pushed, so Send calls the port only for what changed. One pool, s_effectWindManager, is shared
// by all callers; acquire, release and the count run under s_effectWindLock. EffectWindUpdate
// needs a pool that already exists.
struct EffectWindSent {
    float farDistance;
    float strength;  // after the fade
    float nearDistance;
    Coord3f position;
    GrScene* scene;
};

struct EffectWindTraits {
    using Data = EffectWindData;
    using Object = ModelSceneWind;
    using Sent = EffectWindSent;
    static constexpr uint32_t RECORDS = MAX_EFFECT_WIND_RECORDS;
    static constexpr uint32_t SLOTS[3] = {0, 2, 4};
    static constexpr bool FADES = true;
    static constexpr float FADE_IN_SECONDS = 0.1f;
    static constexpr float FADE_OUT_SECONDS = 0.2f;
    static constexpr const char* INDEX_ASSERT = "windRecordIndex < MAX_EFFECT_WIND_RECORDS";
    static constexpr const char* RECORD_ASSERT = "&releaseRecord->windData == effectWind";
    static constexpr const char* STATE_ASSERT = "wind.state != WIND_UNUSED";

    static float Priority(const Data& data, const Coord3f& view, const Coord3f& eye) {
        // Ranks by the full strength, not the faded one, so a wind that is still fading in does
        // not lose rank for it.
        return EffectPoolPriority(data.position, data.nearDistance, data.farDistance, data.strength, view, eye);
    }
    static Object* Create(IModelEffectPort* port) { return port->WindCreate(); }
    static void Release(IModelEffectPort* port, Object* wind) { port->WindRelease(wind); }
    static void Enable(IModelEffectPort* port, Object* wind, bool enabled) {
        if (wind)
            port->WindSetEnabled(wind, enabled);
    }
    // A released wind keeps blowing, weaker each update, until its fade ends.
    static void FadeOut(IModelEffectPort* port, Object* wind, const Sent& sent, float fade) {
        // Scales the strength kept in sent without storing the result, so the fade does not
        // compound: a sent strength of 2 gives 1 at fade 0.5 and 0.5 at fade 0.25.
        if (wind)
            port->WindSetStrength(wind, sent.strength * fade);
    }
    static void Send(IModelEffectPort* port, Object* wind, const Data& data, float fade, bool valid, Sent* sent) {
        // With valid false, sent is not trusted: all four groups are pushed and recorded, so sent
        // is complete afterwards. Unlike Enable and FadeOut, this does not check wind for null.
        if (!valid || data.nearDistance != sent->nearDistance || data.farDistance != sent->farDistance) {
            port->WindSetRange(wind, data.nearDistance, data.farDistance);
            sent->nearDistance = data.nearDistance;
            sent->farDistance = data.farDistance;
        }
        if (!valid || data.position.x != sent->position.x || data.position.y != sent->position.y ||
            data.position.z != sent->position.z) {
            port->WindSetPosition(wind, data.position);
            sent->position = data.position;
        }
        if (!valid || data.scene != sent->scene) {
            port->WindSetScene(wind, data.scene);
            sent->scene = data.scene;
        }
        // Compared after the fade, so a changing fade is pushed even when the record stays the
        // same: strength 4 at fade 0.25 sends 1.
        const float strength = data.strength * fade;
        if (!valid || strength != sent->strength) {
            port->WindSetStrength(wind, strength);
            sent->strength = strength;
        }
    }
};

using CEffectWindPool = TEffectPool<EffectWindTraits>;
CEffectWindPool* s_effectWindManager = nullptr;
CCriticalSection s_effectWindLock;

}  // namespace

void EffectWindManagerCreate() {
    CCriticalSectionScope lock(s_effectWindLock);
    if (!s_effectWindManager)
        s_effectWindManager = MemNew<CEffectWindPool>(MemCategoryGetModelProgrammer());
}

void EffectWindManagerDestroy() {
    CCriticalSectionScope lock(s_effectWindLock);
    MemDelete(s_effectWindManager);
    // Cleared so that EffectWindManagerExists turns false and the next acquire builds a new pool.
    s_effectWindManager = nullptr;
}

bool EffectWindManagerExists() { return s_effectWindManager != nullptr; }

EffectWindData* EffectWindAcquire() {
    CCriticalSectionScope lock(s_effectWindLock);
    // The test and the creation share one lock scope, so two threads acquiring first cannot each
    // build a pool.
    if (!s_effectWindManager)
        s_effectWindManager = MemNew<CEffectWindPool>(MemCategoryGetModelProgrammer());
    return s_effectWindManager->Acquire();
}

void EffectWindRelease(EffectWindData* effectWind) {
    // Null returns before the assertion, so it may be released even when no pool exists.
    if (!effectWind)
        return;
    CCriticalSectionScope lock(s_effectWindLock);
    ASSERTMSG(s_effectWindManager, "s_effectWindManager");
    s_effectWindManager->Release(effectWind);
}

void EffectWindUpdate(const Coord3f& viewDirection, const Coord3f& eyePosition, float dt) {
    ASSERTMSG(s_effectWindManager, "s_effectWindManager");
    s_effectWindManager->Update(viewDirection, eyePosition, dt);
}

uint32_t EffectWindInUseCount() {
    CCriticalSectionScope lock(s_effectWindLock);
    // Counting does not create a pool; without one the answer is 0.
    return s_effectWindManager ? s_effectWindManager->InUse() : 0;
}
