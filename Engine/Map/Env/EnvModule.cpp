#include "Engine/Map/Env/EnvModule.h"

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvImport.h"
#include "Engine/Map/Env/EnvTargets.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Sky/SkyEnvironment.h"
#include "Services/Packfile/Packfile.h"

IMapModule* EnvContextCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* context = MemNew<EnvContext>(MemCategoryGetMapEnv());
    // The sky lies at the terrain's draw distance, as far as the map's
    // camera sees (the terrain client is made before the environment).
    const float drawDistance = map->GetTerrainClientDistance();
    if (drawDistance > 1.0f)
        context->SetViewDistance(drawDistance);
    if (!pack || pack->GetChunkVersion(MAP_CHUNK_ENV) < 0)
        LogPrintf(2, u"Map %s has no environment chunk.", map->GetName());
    if (!pack || !EnvImportData(context, pack, map->GetTransform())) {
        // The import logs why; the map load fails with the module.
        MemDelete(context);
        return nullptr;
    }
    context->HoldPack(pack);
    context->PrimeTargets();
    SkyAttachEnvironment(context);
    return context;
}

namespace {

// Every editor name of an environment record in one order: its cloud
// layers', its sky cards' and its own; each is replaced by what f returns.
template <class Record, class F>
void EnvVisitEditorNames(Record& record, F&& f) {
    if (PackMapEnvDataCloudsV75* clouds = record.clouds)
        for (uint32_t i = 0; i < clouds->layerCount; ++i)
            clouds->layers[i].name = f(clouds->layers[i].name);
    if (PackMapEnvDataSkyCardsV75* cards = record.skyCards)
        for (uint32_t i = 0; i < cards->cardCount; ++i)
            cards->cards[i].name = f(cards->cards[i].name);
    record.name = f(record.name);
}

template <class F>
void EnvVisitChunkNames(PackMapEnvironmentV75* chunk, F&& f) {
    if (chunk->dataGlobal)
        EnvVisitEditorNames(*chunk->dataGlobal, f);
    for (uint32_t i = 0; i < chunk->dataLocalCount; ++i)
        EnvVisitEditorNames(chunk->dataLocalArray[i], f);
}

}  // namespace

// A client map keeps the chunk without the names only the editor shows.
bool EnvStripEnvironmentChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    if (!copyRecord || copyRecord[0] != 1) {
        LogPrintf(2, u"Environment strip: only client maps carry the environment chunk.");
        return false;
    }
    // The chunk's memory is the source pack's own copy: the names are
    // cleared for the write and put back after it.
    auto* chunk = const_cast<PackMapEnvironmentV75*>(static_cast<const PackMapEnvironmentV75*>(
        MapLockChunk(source, MAP_CHUNK_ENV, MAP_ENV_VERSION, sizeof(PackMapEnvironmentV75))));
    if (!chunk)
        return true;
    TArray<const char16_t*> names(64);
    EnvVisitChunkNames(chunk, [&](const char16_t* name) -> const char16_t* {
        names.Add(name);
        return nullptr;
    });
    destination->WriteChunk(MAP_CHUNK_ENV, MAP_ENV_VERSION, PACK_MAP_ENVIRONMENT_V75, chunk);
    // Records may share their clouds and cards: a slot met again saved the
    // null of its first visit and keeps what that visit put back.
    unsigned next = 0;
    EnvVisitChunkNames(chunk, [&](const char16_t* current) {
        const char16_t* saved = names[next++];
        return saved ? saved : current;
    });
    source->UnlockChunk(MAP_CHUNK_ENV);
    return true;
}

const EnvWaterTarget* EnvContext::GetWaterState() const { return &Targets().water; }
