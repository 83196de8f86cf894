// Upgrades of the environment chunk. The global record and every local one
// carry the same sections; most steps treat them alike.

#include <cstring>

#include "Engine/Map/Format/MapFormatEnv.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

template <class Env, class F>
void ForEachEnvRecord(void* newData, F&& f) {
    auto* env = static_cast<Env*>(newData);
    if (env->dataGlobal)
        f(*env->dataGlobal);
    for (uint32_t i = 0; i < env->dataLocalCount; ++i)
        f(env->dataLocalArray[i]);
}

// Records are packed: values go in through memcpy.
template <class T>
void Put(void* field, const T& value) {
    std::memcpy(field, &value, sizeof(value));
}

}  // namespace

// Every lighting entry gets the default back light.
void MapEnvUpgradeV68(void*, const void*, void* newData, CTempHeap* heap) {
    ForEachEnvRecord<PackMapEnvironmentV68>(newData, [heap](auto& record) {
        for (uint32_t i = 0; i < record.lightingCount; ++i) {
            auto* light = static_cast<PackMapEnvDataLightV75*>(heap->Alloc(sizeof(PackMapEnvDataLightV75)));
            const PackMapEnvDataLightV75 value = {{0xFF, 0xDC, 0x91}, 4.0f, {0.551f, 0.532f, 0.643f}};
            std::memcpy(light, &value, sizeof(value));
            Put(&record.lighting[i].backlight, light);
        }
    });
}

// The texture frame rate becomes a float. Only the global record's fields
// are carried over; the local ones keep the zero of the conversion.
void MapEnvUpgradeV70(void* context, const void* oldData, void* newData, CTempHeap*) {
    const auto* from = static_cast<const PackMapEnvironmentV68*>(oldData);
    auto* to = static_cast<PackMapEnvironmentV70*>(newData);
    if (!from->dataGlobal || !to->dataGlobal)
        return;
    const auto& oldGlobal = *from->dataGlobal;
    auto& newGlobal = *to->dataGlobal;
    if (oldGlobal.particleFieldCount != newGlobal.particleFieldCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_ENV);
    for (uint32_t i = 0; i < newGlobal.particleFieldCount; ++i) {
        uint16_t fps;
        const PackMapEnvDataPFieldV66* oldField = EnvLoad(&oldGlobal.particleFields[i]);
        PackMapEnvDataPFieldV75* newField = EnvLoad(&newGlobal.particleFields[i]);
        if (!oldField || !newField)
            continue;
        std::memcpy(&fps, &oldField->texFPS, sizeof(fps));
        Put(&newField->texFPS, static_cast<float>(fps));
    }
}

void MapEnvUpgradeV71(void*, const void*, void* newData, CTempHeap*) {
    ForEachEnvRecord<PackMapEnvironmentV75>(newData, [](auto& record) {
        for (uint32_t i = 0; i < record.lightingCount; ++i) {
            std::memset(record.lighting[i].backlightColor, 0xFF, 3);
            Put(&record.lighting[i].backlightIntensity, 1.0f);
        }
    });
}

void MapEnvUpgradeV75(void*, const void*, void* newData, CTempHeap*) {
    ForEachEnvRecord<PackMapEnvironmentV75>(newData, [](auto& record) {
        for (uint32_t i = 0; i < record.effectCount; ++i) {
            PackMapEnvDataEffectV75* effect = EnvLoad(&record.effect[i]);
            if (!effect)
                continue;
            Put(&effect->ssaoAmount, 3.0f);
            Put(&effect->ssaoBrighten, 0.2f);
            Put(&effect->ssaoContrast, 1.0f);
            Put(&effect->ssaoSunScale, 0.5f);
        }
    });
}
