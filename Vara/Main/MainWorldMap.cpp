#include "Vara/Main/MainWorldMap.h"

#include <cmath>
#include <cstdio>

#include "Core/Basics/Str.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvMorph.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Services/WorldMapCanvas/WorldMapCanvas.h"
#include "Vara/Ui/Services/PlayerPath/PlayerPath.h"
#include "Vara/Ui/Services/WorldMapManagers/WmDataManager.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Main/MainChat.h"
#include "Vara/Ui/Widgets/Common/TaskRegionIcon/TaskRegionIcon.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/Dialog/DlgWaypointConfirmation.h"
#include "Vara/Ui/Widgets/Compass/CpItems.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/Frame/WldCharHooks.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Squad/SquadCli.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/WorldMapModel/WmmAgent.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmNavigation.h"

namespace {

void (*s_worldMapLine)(const char*) = nullptr;

void WorldMapLine(const char* format, const char* kind, unsigned count) {
    if (!s_worldMapLine)
        return;
    char text[160];
    std::snprintf(text, sizeof text, format, kind, count);
    s_worldMapLine(text);
}

// The route to the player's own waypoint, while the model holds it.
WmmNavigation* s_waypointRoute = nullptr;

// Prints the items as they come and go; trail dots are counted instead (one
// a second while the hero walks). It forgets the waypoint's route when the
// model lets it go.
class CWorldMapLines final : public IWorldMapModelContextNotify {
public:
    void OnModelAdded(WmmModel* model) override {
        if (model->GetModelType() == WORLD_MAP_MODEL_TYPE_TRAIL) {
            ++m_trailDots;
            return;
        }
        WorldMapLine("Vl2: the world map adds the %s (%u items)", WmmModelTypeName(model->GetModelType()), Count());
    }
    void OnModelRemoved(WmmModel* model) override {
        if (model == s_waypointRoute)
            s_waypointRoute = nullptr;
        if (model->GetModelType() != WORLD_MAP_MODEL_TYPE_TRAIL)
            WorldMapLine("Vl2: the world map removes the %s (%u items)", WmmModelTypeName(model->GetModelType()),
                         Count());
    }
    void OnModelsCleared() override {
        s_waypointRoute = nullptr;
        char text[160];
        std::snprintf(text, sizeof text, "Vl2: the world map clears %u items; the trail took %u dots", Count(),
                      m_trailDots);
        if (s_worldMapLine)
            s_worldMapLine(text);
        m_trailDots = 0;
    }

private:
    static unsigned Count() {
        const WmmContext* model = WorldMapModelGet();
        return model ? model->GetModelCount() : 0;
    }
    unsigned m_trailDots = 0;
};

CWorldMapLines s_worldMapLines;

// The controlled character's position in the world.
bool ControlledPosition(Coord3f* out) {
    CharClient::CContext* characters = CharClientContext();
    const CAgent* agent = characters ? characters->GetControlledAgent() : nullptr;
    const IAgent* outer = agent ? AgentGetOuter(agent->GetAgentId()) : nullptr;
    if (!outer)
        return false;
    float p[3];
    outer->GetPosition(p);
    *out = {p[0], p[1], p[2]};
    return true;
}

// The player's own waypoint (set on the compass or the map) is the route's
// destination: the route is made the first time, led anew each time after;
// a waypoint off the current map takes it away.
void RouteToWaypoint(Coord2f continent) {
    WmmContext* model = WorldMapModelGet();
    const MissionClient::CContext* mission = MissionClientContext();
    if (!model || !model->IsActive() || !mission)
        return;
    Coord2f onMap;
    Coord3f hero{0.0f, 0.0f, 0.0f};
    if (!MapLayoutContinentToMap(&onMap, continent, mission->GetMapId()) || !std::isfinite(onMap.x) ||
        !std::isfinite(onMap.y)) {
        if (s_waypointRoute)
            model->DestroyNavigation(s_waypointRoute);
        return;
    }
    // The destination on the hero's height: the waypoint is a ground position.
    ControlledPosition(&hero);
    const Coord3f destination{onMap.x, onMap.y, hero.z};
    if (s_waypointRoute)
        s_waypointRoute->SetDestination(destination);
    else
        s_waypointRoute = model->CreateNavigation(destination);
    if (s_worldMapLine) {
        char text[160];
        std::snprintf(text, sizeof text, "Vl2: the world map leads a route to the waypoint at %.0f, %.0f (%u links)",
                      double(onMap.x), double(onMap.y), s_waypointRoute ? s_waypointRoute->GetRoute().Count() : 0u);
        s_worldMapLine(text);
    }
}

// Its ground position, for its path and the map's player marker.
bool ControlledGroundPosition(Coord2f* out) {
    Coord3f at;
    if (!ControlledPosition(&at))
        return false;
    *out = {at.x, at.y};
    return true;
}

// What the world map panel reads of the game: the continent the data
// manager describes, the mission's map, the controlled agent and the
// world-map model's items; what it does goes to the controlled player and
// the canvas, and its lines to the run's log.
class CWorldMapEnv final : public Ui::WorldMap::IWorldMapEnv {
public:
    // The level restriction the map's progress panels wait for.
    static constexpr uint32_t PANELS_RESTRICTION = 22;
    const Ui::WorldMapManagers::WorldMapDataContinent* GetContinent() override {
        return Ui::WorldMapManagers::WorldMapDataManagerGet()->GetContinent();
    }
    uint32_t GetCurrentMapId() override {
        const MissionClient::CContext* mission = MissionClientContext();
        return mission ? mission->GetMapId() : 0;
    }
    bool GetPlayerPosition(Coord2f* at) override {
        Coord2f ground;
        return ControlledGroundPosition(&ground) && MapLayoutMapToContinent(at, ground, GetCurrentMapId());
    }
    float GetPlayerFacing() override {
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        const AgentView::CAvCharacter* view = views ? views->GetControlledCharacterView() : nullptr;
        if (!view)
            return 0.0f;
        float facing[3];
        view->GetFacing(facing);
        // Continent y grows southward; the map is drawn north up.
        return std::atan2(facing[1], facing[0]);
    }
    void GetItems(int32_t, TArray<Ui::WorldMapManagers::WmDrawItem>* out) override {
        const WmmContext* model = WorldMapModelGet();
        if (!model || !model->IsActive())
            return;
        const uint32_t mapId = GetCurrentMapId();
        unsigned index = 0;
        while (WmmModel* item = model->EnumModels(&index)) {
            const int32_t type = item->GetModelType();
            uint32_t color = 0;
            float size = 10;
            switch (type) {
            case WORLD_MAP_MODEL_TYPE_AGENT:
                if (static_cast<const WmmAgent*>(item)->IsControlled())
                    continue;
                color = 0xFFE04030;
                break;
            case WORLD_MAP_MODEL_TYPE_MARKER: color = 0xFF40C0F0, size = 14; break;
            case WORLD_MAP_MODEL_TYPE_PING: color = 0xFFFFFFFF, size = 16; break;
            case WORLD_MAP_MODEL_TYPE_TRAIL: color = 0xA0F0E080, size = 5; break;
            case WORLD_MAP_MODEL_TYPE_STROKE: color = 0xFFF08030, size = 8; break;
            case WORLD_MAP_MODEL_TYPE_RESOURCE_NODE: color = 0xFF50D050, size = 12; break;
            case WORLD_MAP_MODEL_TYPE_RES_SHRINE: color = 0xFF6080FF, size = 16; break;
            default: color = 0xFFB0B0B0; break;
            }
            Coord2f at = item->GetPosition();
            if (item->GetCoordMode() == WORLD_MAP_COORD_MAP && !MapLayoutMapToContinent(&at, at, mapId))
                continue;
            out->Add({at, type, color, size});
        }
    }
    bool GetControlledWorldPosition(Coord3f* out) override { return ControlledPosition(out); }
    uint32_t GetLayoutFlags() override {
        const void* mapDef = MissionCliGetMapDef();
        return mapDef ? CharClient::ProgressContentU32(mapDef, CharMapLayoutSchema::MAP_FLAGS) : 0;
    }
    bool HasPlayer() override {
        CharClient::CContext* characters = CharClientContext();
        return characters && characters->GetControlledPlayer() && characters->GetControlledCharacter();
    }
    bool PanelsAllowed() override { return !CharClient::CharClientControlledLevelRestricted(PANELS_RESTRICTION); }
    TextCoded GetMapName(uint32_t mapId) override {
        const Content::CContext* content = ContentContext();
        const void* mapDef = content && mapId ? content->GetMapDef(mapId) : nullptr;
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return mapDef && layout ? layout->GetMapName(mapDef) : TextCoded{};
    }
    // The controlled player's track of the map: each tier's reward item and
    // the tier the player's points are in.
    bool GetMapRewards(uint32_t mapId, Ui::WorldMap::WmMapRewards* out) override {
        namespace RTS = CharRewardTrackSchema;
        CharClient::CContext* characters = CharClientContext();
        CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
        const CharClient::CRewardTrackMgr* tracks = player ? player->GetRewardTrackMgr() : nullptr;
        const void* track = tracks ? tracks->GetMapTrack(mapId) : nullptr;
        if (!track)
            return false;
        const uint32_t count = CharClient::ProgressContentU32(track, RTS::TIER_COUNT);
        for (uint32_t i = 0; i < count; ++i) {
            const void* tier = CharClient::ProgressContentElement(track, RTS::TIERS, i, RTS::TIER_BYTES);
            const void* item = tier ? CharClient::ProgressContentSlot(tier, RTS::TIER_ITEM) : nullptr;
            out->items.Add(item ? item : tier ? CharClient::ProgressContentSlot(tier, RTS::TIER_ITEM_ALT) : nullptr);
        }
        const int32_t tier = tracks->GetCurrentTier(track);
        out->next = tier < 0 ? count : static_cast<uint32_t>(tier);
        return true;
    }
    bool IsAlive() override {
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
        return !character || character->IsAlive();
    }
    bool MapToContinent(Coord2f map, uint32_t mapId, Coord2f* out) override {
        return MapLayoutMapToContinent(out, map, mapId);
    }
    WmmContext* GetModel() override { return WorldMapModelGet(); }
    // A map is revealed once one of its sectors is discovered; the map the
    // player stands on always is.
    // The interior the map layout says the player is in.
    bool GetInterior(Coord2i* key, uint32_t* state) override {
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        if (!layout || !layout->HasInterior())
            return false;
        uint32_t words[2];
        layout->GetInteriorKey(words);
        *key = Coord2i{int32_t(words[0]), int32_t(words[1])};
        *state = layout->GetInteriorState();
        return true;
    }
    bool GetRevealedMaps(int32_t floorId, TBitArray* out) override {
        Ui::WorldMapManagers::CWorldMapDataManager* data = Ui::WorldMapManagers::WorldMapDataManagerGet();
        const Ui::WorldMapManagers::WorldMapDataContinent* continent = data->GetContinent();
        if (!continent)
            return false;
        const uint32_t current = GetCurrentMapId();
        for (uint32_t f = 0; f < continent->floorCount; ++f) {
            const Ui::WorldMapManagers::WorldMapDataFloor& floor = continent->floors[f];
            if (int32_t(floor.floorId) != floorId)
                continue;
            for (uint32_t m = 0; m < floor.mapCount; ++m) {
                const Ui::WorldMapManagers::WorldMapData& map = floor.maps[m];
                bool revealed = map.mapId == current;
                for (uint32_t s = 0; !revealed && s < map.sectorCount; ++s)
                    revealed = data->IsDiscovered(map.sectors[s].sectorId);
                if (revealed)
                    out->Set(m);
            }
            return true;
        }
        return false;
    }
    void SetWaypoint(Coord2f continent, uint32_t type) override {
        CharClient::CContext* characters = CharClientContext();
        CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
        if (!player)
            return;
        player->SetWaypoint(continent.x, continent.y, type);
        if (type == 0)
            RouteToWaypoint(continent);
    }
    int32_t GetPlayerFloor() override {
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return layout ? layout->GetFloor() : Ui::WorldMap::WM_FLOOR_NONE;
    }
    // The squad's captains and admins beside its leader set its waypoints.
    bool HasGroupWaypoints() override {
        const SquadClient::CContext* squad = SquadClientContext();
        return squad && squad->MayMark();
    }
    const MarkerClient::MarkerDef* GetMarkerDefOfConfig(uint32_t configId) override {
        return WldMarkerDefOfConfig(configId);
    }
    void CanvasBegin(Coord2f at, int32_t floor) override {
        Ui::WorldMapCanvas()->BeginInput(at, at, static_cast<uint32_t>(floor));
    }
    void CanvasMove(Coord2f at) override { Ui::WorldMapCanvas()->MoveInput(at, at); }
    void CanvasEnd(Coord2f at, int32_t floor) override {
        Ui::WorldMapCanvas()->EndInput(at, at, static_cast<uint32_t>(floor));
    }
    void CanvasCancel() override { Ui::WorldMapCanvas()->CancelInput(); }
    void Line(const char* text) override {
        if (s_worldMapLine)
            s_worldMapLine(text);
    }
};

CWorldMapEnv s_worldMapEnv;

// What the compass reads beyond the map's env: the camera's heading (on the
// continent, whose y grows southward like the map's) and whether the
// interface is drawn.
class CCompassEnv final : public Ui::Compass::ICompassEnv {
public:
    float GetCameraHeading() override {
        CWvCameraManager* camera = CameraManager();
        if (!camera)
            return ICompassEnv::GetCameraHeading();
        Coord3f eye, lookAt, up;
        float fov;
        camera->Get(false, &eye, &lookAt, &up, &fov);
        const float dx = lookAt.x - eye.x, dy = lookAt.y - eye.y;
        if (dx == 0.0f && dy == 0.0f)
            return ICompassEnv::GetCameraHeading();
        return std::atan2(dy, dx);
    }
    bool IsUiShown() override {
        const Ui::AcController* anim = Ui::AnimControllerGet();
        return !anim || !anim->IsInterfaceHidden();
    }
    // Where the controlled player's story continues (its goal's point, else
    // the nearest of its quest markers), on the current map.
    bool GetStoryPosition(Coord2f* at) override {
        CharClient::CContext* characters = CharClientContext();
        CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
        if (!player)
            return false;
        const CharClient::QuestPoint point = player->GetQuestMgr().GetQuestLocation();
        if (!CharClient::QuestPointIsValid(point))
            return false;
        return ToContinent({point.x, point.y, point.z, point.section}, at);
    }
    // The view the camera follows when it is not the controlled character's.
    bool GetFollowedPosition(Coord2f* at) override {
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        const AgentView::IAvAgent* focus = views ? views->GetFocusView() : nullptr;
        if (!focus || focus == views->GetControlledCharacterView())
            return false;
        SectionPoint point;
        focus->GetPosition(&point);
        return ToContinent(point, at);
    }

private:
    // A world point (a platform's section-relative one placed in the world
    // first) to its continent position on the current map.
    static bool ToContinent(const SectionPoint& point, Coord2f* at) {
        const SectionPoint world = AgentView::AvWorldPoint(point);
        if (!std::isfinite(world.x) || !std::isfinite(world.y))
            return false;
        const MissionClient::CContext* mission = MissionClientContext();
        return mission && MapLayoutMapToContinent(at, {world.x, world.y}, mission->GetMapId());
    }
};

CCompassEnv s_compassEnv;

// What the compass's item frames read and ask: the controlled character's
// position, the camera's heading, chat lines. The game has no request for
// travel to a point of interest yet: a travel asked is said and refused.
class CCompassItemEnv final : public Ui::Compass::ICpItemEnv {
public:
    bool GetControlledPosition(Coord2f* at) override { return ControlledGroundPosition(at); }
    uint32_t GetControlledAgentId() override {
        CharClient::CContext* characters = CharClientContext();
        const CAgent* agent = characters ? characters->GetControlledAgent() : nullptr;
        return agent ? agent->GetAgentId() : 0;
    }
    float GetCameraHeading() override { return s_compassEnv.GetCameraHeading(); }
    void PostChatLine(uint32_t channel, uint32_t kind, uint32_t textId) override {
        MainChatAddText(channel, kind, textId);
    }
    // The travel request for the point; a guild hall's point on another
    // map takes the guild the player represents.
    bool TravelTo(const void* poiDef) override {
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
        if (!character || !poiDef)
            return false;
        const uint32_t poiId = PointOfInterestClient::PoiDefGetDataId(poiDef);
        const uint32_t mapId = PointOfInterestClient::PoiDefGetMapId(poiDef);
        const bool hall = (MissionMapDefGetFlags(PointOfInterestClient::PoiDefGetMapDef(poiDef)) & DLG_WAYPOINT_MAP_FLAG_HALL) &&
                          (!MissionClientContext() || mapId != MissionClientContext()->GetMapId());
        const GuildClient::CContext* guilds = GuildClientContext();
        const GuildClient::CGuild* guild = hall && guilds ? guilds->GetLocalCheckedGuild() : nullptr;
        if (s_worldMapLine) {
            char text[120];
            std::snprintf(text, sizeof text, "Vl2: the compass asks to travel to point of interest %u%s", poiId,
                          guild ? " in the guild's hall" : "");
            s_worldMapLine(text);
        }
        if (hall)
            return guild && CharClient::CharRequestPointOfInterestValue(*character, poiId, guild->GetGroupId());
        return CharClient::CharRequestPointOfInterest(*character, poiId);
    }
    // The compass's markers are the marker context's; a task's marker names
    // its task, whose progress the controlled player keeps.
    bool GetTaskRegionProgress(const void* handle, int32_t* progress) override {
        const auto* marker = static_cast<const MarkerClient::CMarker*>(handle);
        if (!marker || !marker->IsTaskSubRegionMarker())
            return false;
        *progress = Ui::TaskRegionIconReadProgress(marker->GetTaskSubRegionId());
        return true;
    }
    const char16_t* GetPlayerName(uint32_t agentId) override {
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* character = characters ? characters->CharacterFindFinalized(agentId) : nullptr;
        const CharClient::CPlayer* player = character ? character->GetPlayer() : nullptr;
        return player ? player->GetName() : nullptr;
    }
    // The squad's leading member, as the character of the player whose
    // portal user it is.
    uint32_t GetSquadCommander() override {
        const PortalClient::CContext* portal = PortalClientContextGet();
        const PortalClient::CUser* leader = portal ? portal->GetLeaderMember(portal->GetClientSquad()) : nullptr;
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CPlayer* player = leader && characters ? characters->PlayerFindByUserId(leader->GetUserId()) : nullptr;
        if (!player)
            return 0;
        unsigned cursor = 0;
        while (const CharClient::CCharacter* character = characters->CharacterIterate(&cursor))
            if (character->GetPlayer() == player)
                return character->GetAgentId();
        return 0;
    }
    void CommanderTagsLit(uint32_t commander, unsigned tags, bool on) override {
        if (!s_worldMapLine)
            return;
        char text[120];
        std::snprintf(text, sizeof text, "Vl2: the compass %s the %u tag(s) of the player's commander, agent %u",
                      on ? "lights" : "dims", tags, commander);
        s_worldMapLine(text);
    }
    void MemberDrawn(const char16_t* name, uint32_t art) override {
        if (!s_worldMapLine)
            return;
        char member[64] = "";
        if (name)
            StrConvertWideToUtf8(member, name, sizeof member);
        char text[160];
        if (art)
            std::snprintf(text, sizeof text, "Vl2: the compass draws the party member %s (icon %u)", member, art);
        else
            std::snprintf(text, sizeof text, "Vl2: the compass no longer draws the party member %s", member);
        s_worldMapLine(text);
    }
    void WatchSquad(PortalClient::ISquadNotify* listener, bool on) override {
        PortalClient::CContext* portal = PortalClientContextGet();
        if (!portal)
            return;
        if (on)
            portal->RegisterSquadNotify(listener);
        else
            (void)portal->UnregisterSquadNotify(listener);
    }
};

CCompassItemEnv s_compassItemEnv;

// The commander menu of a commander's tag: a known player whose agent no
// longer carries a commander's tag has no open squad to join; the join
// goes to the game server as the world-versus-world request with the
// commander's agent.
bool CommanderRefuses(uint32_t agentId) {
    CharClient::CContext* characters = CharClientContext();
    const CharClient::CCharacter* character = characters ? characters->CharacterFindFinalized(agentId) : nullptr;
    if (!character || !character->GetPlayer())
        return false;
    const MarkerClient::CContext* markers = MarkerClientContext();
    uint32_t cursor = 0;
    while (const MarkerClient::CMarker* marker = markers ? markers->NextMarker(&cursor) : nullptr)
        if (marker->GetAgentId() == agentId && marker->IsSquadMarker())
            return false;
    return true;
}

void CommanderJoin(uint32_t agentId) {
    if (s_worldMapLine) {
        char text[120];
        std::snprintf(text, sizeof text, "Vl2: the commander menu asks to join the squad of agent %u (365)", agentId);
        s_worldMapLine(text);
    }
    if (WvwClient::CContext* wvw = WvwClientContext())
        wvw->RequestWithValue(agentId);
}

// What the map panels will draw of the continent the world is on.
void WorldMapPrintContinent() {
    using namespace Ui::WorldMapManagers;
    CWorldMapDataManager* data = WorldMapDataManagerGet();
    const WorldMapDataContinent* continent = data->GetContinent();
    if (!s_worldMapLine)
        return;
    if (!continent) {
        s_worldMapLine("Vl2: the world map finds no continent that holds the current map");
        return;
    }
    unsigned maps = 0, sectors = 0;
    for (uint32_t f = 0; f < continent->floorCount; ++f) {
        maps += continent->floors[f].mapCount;
        for (uint32_t m = 0; m < continent->floors[f].mapCount; ++m)
            sectors += continent->floors[f].maps[m].sectorCount;
    }
    const MapLayoutClient::CContext* layout = MapLayoutClientContext();
    const int32_t floor = layout ? layout->GetFloor() : 0;
    const TArray<uint32_t>& discovered = data->GetDiscoveredSectors(static_cast<uint32_t>(floor));
    unsigned found = 0;
    for (uint32_t word : discovered)
        found += static_cast<unsigned>(__builtin_popcount(word));
    const WorldMapData* current = data->GetCurrentMap();
    char text[200];
    std::snprintf(text, sizeof text,
                  "Vl2: the world map's continent has %u floor%s, %u map%s and %u sector%s; the current map %u; %u "
                  "sector%s discovered",
                  continent->floorCount, continent->floorCount == 1 ? "" : "s", maps, maps == 1 ? "" : "s", sectors,
                  sectors == 1 ? "" : "s", current ? current->mapId : 0, found, found == 1 ? "" : "s");
    s_worldMapLine(text);
}

void WorldMapStep(void*, const View::ViewStepArgs& args) {
    if (WmmContext* model = WorldMapModelGet())
        model->Advance(args.a);
    Ui::WorldMapCanvas()->Advance(args.a);
    Ui::PlayerPath()->Update(args.a);
}

// The view enters the world once its map is loaded: the transient items of
// the map before go, the map layout builds the map's graph, the model starts (or,
// running, takes the new map's labels and instance edge); leaving the game
// shuts it down and lets the graph go.
void WorldMapLife(void*, View::ViewLifecycle op) {
    WmmContext* model = WorldMapModelGet();
    if (!model)
        return;
    // Its timers run on the agent world's clock.
    if (op == View::LIFE_ENTER_GAME && AgentWorldGet()) {
        model->ClearNavigationAndCameras();
        // The map layout takes the new map's navigation graph (routes follow
        // it) once the old map's routes are gone.
        if (MapLayoutClient::CContext* layout = MapLayoutClientContext())
            layout->BuildNavigation();
        // A map entered while the model runs (a travel that kept the game
        // connection) may lie on another continent, or be another instance.
        if (model->IsActive()) {
            model->RebuildLabels();
            model->RebuildInstanceBoundary();
        }
        model->Start();
        WorldMapPrintContinent();
    } else if (op == View::LIFE_GAME_LEFT || op == View::LIFE_STOP) {
        model->Shutdown();
        // With the routes gone, the map's graph goes too.
        if (MapLayoutClient::CContext* layout = MapLayoutClientContext())
            layout->ClearNavigation();
        Ui::WorldMapCanvas()->Reset();
    }
}

}  // namespace

void MainWorldMapStart(void (*line)(const char*)) {
    if (WorldMapModelGet())
        return;
    s_worldMapLine = line;
    WorldMapModelCreate();
    WorldMapModelGet()->AddListener(&s_worldMapLines);
    Ui::WorldMapCanvasListenToServer(true);
    View::ViewSetStepSlot(View::STEP_WORLD_MAP_MODEL, WorldMapStep, nullptr);
    View::ViewSetContextSlot(View::CTX_WORLD_MAP_MODEL, WorldMapLife, nullptr);
    Ui::WorldMap::WorldMapSetEnv(&s_worldMapEnv);
    Ui::Compass::CompassSetEnv(&s_compassEnv);
    Ui::Compass::CpItemsSetEnv(&s_compassItemEnv);
    Ui::CmCommanderSetServices({CommanderRefuses, CommanderJoin});
    Ui::PlayerPath()->SetPositionSource(ControlledGroundPosition);
}

void MainWorldMapStop() {
    WmmContext* model = WorldMapModelGet();
    if (!model)
        return;
    // Clear the model first, while the envs its item frames registered with
    // are still in place: the frames unregister from them as they go; then
    // the map's graph that its routes followed.
    model->Shutdown();
    if (MapLayoutClient::CContext* layout = MapLayoutClientContext())
        layout->ClearNavigation();
    Ui::WorldMap::WorldMapSetEnv(nullptr);
    Ui::Compass::CompassSetEnv(nullptr);
    Ui::Compass::CpItemsSetEnv(nullptr);
    Ui::CmCommanderSetServices({});
    Ui::PlayerPath()->SetPositionSource(nullptr);
    View::ViewSetStepSlot(View::STEP_WORLD_MAP_MODEL, nullptr, nullptr);
    View::ViewSetContextSlot(View::CTX_WORLD_MAP_MODEL, nullptr, nullptr);
    Ui::WorldMapCanvasListenToServer(false);
    model->RemoveListener(&s_worldMapLines);
    WorldMapModelDestroy();
    s_worldMapLine = nullptr;
}
