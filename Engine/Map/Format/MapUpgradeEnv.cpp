// Upgrades of the environment chunk. The global record and every local one
// carry the same sections; most steps treat them alike.

#include <cstring>

#include "Core/Platform/Common/Log.h"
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

// The first lighting entry's shadow influence starts at 0; every local
// environment's night modifiers at 255.
void MapEnvUpgradeV65(void*, const void*, void* newData, CTempHeap*) {
    ForEachEnvRecord<PackMapEnvironmentV65>(newData, [](auto& record) {
        if (record.lightingCount)
            Put(&record.lighting[0].shadowInfluence, 0.0f);
    });
    auto* env = static_cast<PackMapEnvironmentV65*>(newData);
    for (uint32_t i = 0; i < env->dataLocalCount; ++i) {
        auto& local = env->dataLocalArray[i];
        if (local.nightMods && local.nightModCount)
            std::memset(local.nightMods, 0xFF, local.nightModCount);
    }
}

// A local record's shape fields become its shape array: old zone type 0 is
// a cylinder, 1 a prism, 2 a sphere, 3 and 4 have no shape. A type above 4
// has no meaning and refuses the chunk.
void MapEnvUpgradeV66(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapEnvironmentV65*>(oldData);
    auto* to = static_cast<PackMapEnvironmentV66*>(newData);
    if (from->dataLocalCount != to->dataLocalCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_ENV);
    for (uint32_t i = 0; i < to->dataLocalCount; ++i) {
        const auto& old = from->dataLocalArray[i];
        auto& local = to->dataLocalArray[i];
        local.shapeCount = 0;
        local.shapeArray = nullptr;
        if (old.type == 3 || old.type == 4)
            continue;
        if (old.type > 4) {
            LogPrintfA(LOG_ERROR, "env: local environment of old type %u", +old.type);
            return MapUpgradeRefuse(context, MAP_CHUNK_ENV);
        }
        PackMapEnvDataShapeV46 shape = {};
        static constexpr uint8_t SHAPE_OF_TYPE[3] = {1, 2, 0};
        shape.shapeType = SHAPE_OF_TYPE[old.type];
        float zRange[2];
        std::memcpy(shape.center, old.center, sizeof(shape.center));
        std::memcpy(zRange, old.zRange, sizeof(zRange));
        if (shape.shapeType == 2)
            shape.center[2] = (zRange[0] + zRange[1]) / 2;
        shape.height = zRange[1] - zRange[0];
        shape.fadeHorizInner = old.fadeHorizInner;
        shape.fadeHorizOuter = old.fadeHorizOuter;
        shape.fadeVertical = old.fadeVertical;
        if (old.vertexCount) {
            const size_t bytes = sizeof(float[2]) * old.vertexCount;
            void* points = heap->Alloc(bytes);
            std::memcpy(points, old.vertexArray, bytes);
            shape.vertexCount = old.vertexCount;
            shape.vertexArray = static_cast<float(*)[2]>(points);
        }
        void* record = heap->Alloc(sizeof(shape));
        std::memcpy(record, &shape, sizeof(shape));
        local.shapeCount = 1;
        local.shapeArray = static_cast<PackMapEnvDataShapeV46*>(record);
    }
}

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
