// The map portal loader of the program: the engine's portal manager over the
// content's map definitions.

#include "Vara/Main/MainPortalLoader.h"

#include "Core/Platform/Common/Log.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Map/PortalLoader/PoManager.h"
#include "Vara/World/MapPortal/MapPortalLoader.h"

namespace {

// A non-null manager is what counts as running. The map id outlives it: stopping leaves the id,
// and the next start sets it to 0.
struct PortalLoader {
    IPoManager* manager = nullptr;
    uint32_t mapId = 0;
};
PortalLoader s_loader;

}  // namespace

// A second start with a manager present, or a stop without one, does nothing.
void MainPortalLoaderLife(void*, View::ViewLifecycle op) {
    if (op == View::LIFE_START && !s_loader.manager) {
        // Maps are placed as they are: their manifests speak in map units.
        const Matrix43 placement = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
        s_loader.manager = PoManagerCreate(MapPortalDescription(), placement, PoServicesDefault());
        s_loader.mapId = 0;
        MapPortalLoaderSetRiverDefaults();
    } else if (op == View::LIFE_STOP && s_loader.manager) {
        // The pointer is cleared with the manager, so later steps and map loads return early and a
        // new start can create another.
        PoManagerDestroy(s_loader.manager);
        s_loader.manager = nullptr;
    }
}

void MainPortalLoaderStep(void*, const View::ViewStepArgs& args) {
    if (!s_loader.manager)
        return;
    // The controlled character's place; the origin without one.
    Coord3f at = {0, 0, 0};
    // World, agent and collider may each be missing; the place then stays the origin, and the
    // manager is still updated.
    CAgentWorld* world = AgentWorldGet();
    const CAgent* agent = world ? world->GetAgent(world->GetControlledAgentId()) : nullptr;
    if (const IAgentCollider* body = agent ? agent->GetCollider() : nullptr) {
        float p[3];
        body->GetPosition(p);
        at = Coord3f{p[0], p[1], p[2]};
    }
    s_loader.manager->Update(at, args.a);
}

// A map loaded before the start is not remembered or read later.
void MainPortalLoaderMapLoaded(uint32_t mapId) {
    if (!s_loader.manager)
        return;
    s_loader.mapId = mapId;
    // The load is asked for in either case; the name looked up below merely picks the log's
    // wording.
    s_loader.manager->LoadManifest(mapId);
    PoGuid guid;
    MapPortalDescription()->GetMapGuid(mapId, &guid);
    LogPrintfA(LOG_DEBUG, "map portal loader: map %u: %s", mapId,
               MapPortalDescription()->GetManifestName(guid) ? "its portal manifest is read" : "no portal manifest");
}

bool MainPortalLoaderRunning() { return s_loader.manager != nullptr; }
uint32_t MainPortalLoaderMapId() { return s_loader.mapId; }
