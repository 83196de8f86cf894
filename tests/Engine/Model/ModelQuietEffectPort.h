#pragma once
// A model effect port that takes every call and shows nothing: scene lights
// and winds are handles of its own (never read through), soft bodies and
// morph buffers none, and the effect pieces keep the port's defaults.
// Benchmarks derive from it and override what they watch.

#include "Engine/Model/ModelEffect.h"

class CModelQuietEffectPort : public IModelEffectPort {
public:
    ModelSceneLight* LightCreate(uint32_t) override { return reinterpret_cast<ModelSceneLight*>(this); }
    void LightRelease(ModelSceneLight*) override {}
    void LightSetEnabled(ModelSceneLight*, bool) override {}
    void LightSetColor(ModelSceneLight*, float, float, float) override {}
    void LightSetRange(ModelSceneLight*, float, float) override {}
    void LightSetPosition(ModelSceneLight*, const Coord3f&) override {}
    void LightSetScene(ModelSceneLight*, GrScene*) override {}
    ModelSceneWind* WindCreate() override { return reinterpret_cast<ModelSceneWind*>(this); }
    void WindRelease(ModelSceneWind*) override {}
    void WindSetEnabled(ModelSceneWind*, bool) override {}
    void WindSetStrength(ModelSceneWind*, float) override {}
    void WindSetRange(ModelSceneWind*, float, float) override {}
    void WindSetPosition(ModelSceneWind*, const Coord3f&) override {}
    void WindSetScene(ModelSceneWind*, GrScene*) override {}
    ModelSoftBody* SoftBodyCreate(uint32_t, uint32_t, const void*, uint32_t, const uint16_t*, uint32_t,
                                  const uint32_t*, uint32_t) override {
        return nullptr;
    }
    void SoftBodyRelease(ModelSoftBody*) override {}
    uint8_t* GeosetLockVertices(ModelGeoset*, uint32_t, uint32_t*) override { return nullptr; }
    void GeosetUnlockVertices(ModelGeoset*, const Coord3f&, const Coord3f&) override {}
};
