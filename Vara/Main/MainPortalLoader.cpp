// The map portal loader of the program: the engine's portal manager over the
// content's map definitions.

#include "Vara/Main/MainPortalLoader.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Map/PortalLoader/PoManager.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Layout/MlSchema.h"

namespace {

constexpr unsigned MANIFEST_NAME_CHARS = 260;

// The first map definition whose GUID (or, with byId, map id) matches, in
// content order; null without one.
const void* FindMapDef(const PoGuid* guid, uint32_t mapId) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    uint32_t cursor = 0;
    while (const void* mapDef = content->GetNext(Content::CONTENT_TYPE_MAP, &cursor)) {
        if (guid ? std::memcmp(mapDef, *guid, sizeof *guid) == 0 : CharClient::ProgressContentId(mapDef) == mapId)
            return mapDef;
    }
    return nullptr;
}

class CMapDescription final : public IPoMapDescription {
public:
    const char16_t* GetManifestName(const PoGuid& map) override {
        const void* mapDef = FindMapDef(&map, 0);
        const uint32_t slot = CharClient::ProgressContentU32(mapDef, MapLayoutSchema::MAP_DEF_MANIFEST_NAME);
        const char16_t* name = slot ? ContentArenaText(slot) : nullptr;
        if (!name || !name[0])
            return nullptr;
        StrPrintf(m_name, MANIFEST_NAME_CHARS, u"Map%s", name);
        return m_name;
    }
    // The content names no content manifests of a map.
    uint32_t GetContentManifestId(const PoGuid&, unsigned) override { return 0; }
    void GetMapGuid(uint32_t mapKey, PoGuid* out) override {
        std::memset(*out, 0, sizeof *out);
        if (const void* mapDef = FindMapDef(nullptr, mapKey))
            std::memcpy(*out, mapDef, sizeof *out);
    }

private:
    char16_t m_name[MANIFEST_NAME_CHARS];
};

struct PortalLoader {
    CMapDescription description;
    IPoManager* manager = nullptr;
    uint32_t mapId = 0;
};
PortalLoader s_loader;

}  // namespace

void MainPortalLoaderLife(void*, View::ViewLifecycle op) {
    if (op == View::LIFE_START && !s_loader.manager) {
        // Maps are placed as they are: their manifests speak in map units.
        const Matrix43 placement = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
        s_loader.manager = PoManagerCreate(&s_loader.description, placement, PoServicesDefault());
        s_loader.mapId = 0;
    } else if (op == View::LIFE_STOP && s_loader.manager) {
        PoManagerDestroy(s_loader.manager);
        s_loader.manager = nullptr;
    }
}

void MainPortalLoaderStep(void*, const View::ViewStepArgs& args) {
    if (!s_loader.manager)
        return;
    // The controlled character's place; the origin without one.
    Coord3f at = {0, 0, 0};
    CAgentWorld* world = AgentWorldGet();
    const CAgent* agent = world ? world->GetAgent(world->GetControlledAgentId()) : nullptr;
    if (const IAgentCollider* body = agent ? agent->GetCollider() : nullptr) {
        float p[3];
        body->GetPosition(p);
        at = Coord3f{p[0], p[1], p[2]};
    }
    s_loader.manager->Update(at, args.a);
}

void MainPortalLoaderMapLoaded(uint32_t mapId) {
    if (!s_loader.manager)
        return;
    s_loader.mapId = mapId;
    s_loader.manager->LoadManifest(mapId);
    PoGuid guid;
    s_loader.description.GetMapGuid(mapId, &guid);
    LogPrintfA(LOG_DEBUG, "map portal loader: map %u: %s", mapId,
               s_loader.description.GetManifestName(guid) ? "its portal manifest is read" : "no portal manifest");
}

bool MainPortalLoaderRunning() { return s_loader.manager != nullptr; }
uint32_t MainPortalLoaderMapId() { return s_loader.mapId; }
