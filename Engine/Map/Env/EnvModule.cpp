#include "Engine/Map/Env/EnvModule.h"

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvImport.h"
#include "Engine/Map/Env/EnvTargets.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Sky/SkyEnvironment.h"

IMapModule* EnvContextCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* context = MemNew<EnvContext>(MemCategoryGetMapEnv());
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

// The chunk is the client's: a stripped copy keeps nothing of it.
bool EnvStripEnvironmentChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    (void)source;
    (void)destination;
    return true;
}

const EnvWaterTarget* EnvContext::GetWaterState() const { return &Targets().water; }
