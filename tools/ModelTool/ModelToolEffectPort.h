#pragma once
// The model tool's side of the model effects: it hands out scene lights and
// winds of its own, numbered in the order it makes them, and records each
// call as a line of text ("light 2 position 1 2 3"), which the scene command
// prints per frame. Of the effect pieces it makes streaks (numbered like
// the lights, "streak 1 anchor 1 at 1 2 3"); no soft bodies, other pieces
// or morph buffers. Calls may come from animate jobs: the record is locked.

#include <memory>
#include <string>
#include <vector>

#include "Core/Platform/Common/Sync.h"
#include "Engine/Model/ModelEffect.h"

class CModelToolEffectPort final : public IModelEffectPort {
public:
    // The calls recorded since the last Take, in order.
    std::vector<std::string> Take();

    ModelSceneLight* LightCreate(uint32_t lightFlags) override;
    void LightRelease(ModelSceneLight* light) override;
    void LightSetEnabled(ModelSceneLight* light, bool enabled) override;
    void LightSetColor(ModelSceneLight* light, float red, float green, float blue) override;
    void LightSetRange(ModelSceneLight* light, float nearDistance, float farDistance) override;
    void LightSetPosition(ModelSceneLight* light, const Coord3f& position) override;
    void LightSetScene(ModelSceneLight* light, GrScene* scene) override;
    ModelSceneWind* WindCreate() override;
    void WindRelease(ModelSceneWind* wind) override;
    void WindSetEnabled(ModelSceneWind* wind, bool enabled) override;
    void WindSetStrength(ModelSceneWind* wind, float strength) override;
    void WindSetRange(ModelSceneWind* wind, float nearDistance, float farDistance) override;
    void WindSetPosition(ModelSceneWind* wind, const Coord3f& position) override;
    void WindSetScene(ModelSceneWind* wind, GrScene* scene) override;
    ModelSoftBody* SoftBodyCreate(uint32_t, uint32_t, const void*, uint32_t, const uint16_t*, uint32_t,
                                  const uint32_t*, uint32_t) override {
        return nullptr;
    }
    void SoftBodyRelease(ModelSoftBody*) override {}
    uint8_t* GeosetLockVertices(ModelGeoset*, uint32_t, uint32_t*) override { return nullptr; }
    void GeosetUnlockVertices(ModelGeoset*, const Coord3f&, const Coord3f&) override {}
    ModelFxStreak* StreakCreate(const ModelStreakV65& record, uint32_t anchorCount) override;
    void StreakRelease(ModelFxStreak* streak) override;
    void StreakAddAnchor(ModelFxStreak* streak, const ModelStreakAnchorV65& record, bool last) override;
    void StreakSetAnchorFrame(ModelFxStreak* streak, uint32_t anchor, const Matrix43& frame, bool visible) override;
    void StreakSetEnabled(ModelFxStreak* streak, bool enabled) override;
    void StreakStep(ModelFxStreak* streak, const Coord3f& wind, float dt, float scale) override;

private:
    struct Object {
        const char* kind;  // "light", "wind" or "streak"
        unsigned id;
    };
    template <class T>
    static const Object* Of(T* handle) {
        return reinterpret_cast<const Object*>(handle);
    }
    Object* Make(const char* kind, unsigned* counter);
    void Note(const Object* object, const char* format, ...) __attribute__((format(printf, 3, 4)));

    unsigned m_lights = 0;
    unsigned m_winds = 0;
    unsigned m_streaks = 0;
    CCriticalSection m_lock;
    std::vector<std::unique_ptr<Object>> m_objects;
    std::vector<std::string> m_calls;
};
