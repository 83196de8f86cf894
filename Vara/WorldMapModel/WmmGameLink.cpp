// The client's model over the thread's game contexts: the character context
// for characters, owners and attitudes, the agent world for positions, the
// agent views for the character views and the controlled facing, the map
// layout for floors and zones; their notifications reach the model while it
// is active.

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Font/FontContext.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Services/Token/Token.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliKinds.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlCache.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Squad/SquadCli.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmLabel.h"

namespace {

namespace MS = MapLayoutSchema;

// Gadgets and points of interest go without telling the model when their
// contexts reset: they are named by id and looked up again.
const void* HandleOfId(uint32_t id) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(id)); }
// Undoes HandleOfId. The handle is an integer carried in a pointer type and must not be
// dereferenced: id 0x1234 becomes the pointer value 0x1234 and comes back as 0x1234. A null handle
// gives id 0, which the lookups here use for nothing.
uint32_t IdOfHandle(const void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

// Map id 0 means no map, so it gives null without a lookup, as does a thread without a content
// context. Callers test the result, or a WmmShrineMapInfo made from it, before they read the
// record.
const void* MapDefOf(uint32_t mapId) {
    const Content::CContext* content = ContentContext();
    return content && mapId ? content->GetMapDef(mapId) : nullptr;
}
namespace CS = CharMapLayoutSchema;

// Both style tokens are computed at compile time from their names. MeasureLabelLine picks one of
// the two, so a line is measured in the font of its own style.
constexpr uint64_t LABEL_STYLE = Token64("WORLD_MAP_LABEL").Bits();
constexpr uint64_t HEADING_STYLE = Token64("HEADING_C_EM").Bits();

// The notification interfaces are inherited privately: the contexts call back into this object,
// while a holder of IWmmGame sees only the queries. Queries fetch their context anew at each call
// and answer with false, null, zero or an empty list when it is absent. Handles come in three
// kinds: marker pointers guarded by a reset count, ids cast to pointers for nodes and shrines, and
// keys of m_tracked for players.
class CWmmGameLink final : public IWmmGame,
                           private AgentView::IAvContextNotify,
                           private CharClient::IContextNotify,
                           private MapLayoutClient::IContextNotify,
                           private WvwClient::IWvwContextNotify,
                           private ClaimableClient::IContextNotify,
                           private MarkerClient::IMarkerNotify,
                           private GadgetClient::IContextNotify,
                           private LootClient::IContextNotify,
                           private PointOfInterestClient::IPointOfInterestNotify,
                           private EventClient::IEventBroadcastNotify {
public:
    // ---- Markers ----
    void GetMarkers(TArray<const void*>* out) override {
        const MarkerClient::CContext* markers = MarkerClientContext();
        if (!markers)
            return;
        // The markers go out as raw pointers, so the context's reset count is stored with them.
        // GetMarker and GetMarkerPosition refuse each handle once the context's count differs from
        // this one.
        m_markerResets = markers->GetResetCount();
        uint32_t cursor = 0;
        while (const MarkerClient::CMarker* marker = markers->NextMarker(&cursor))
            out->Add(marker);
    }
    // Compares only and stores nothing: after a reset it stays true until GetMarkers or
    // ListenItems records the new count. The model has to collect the markers again to end that
    // state.
    bool TakeMarkerReset() override {
        const MarkerClient::CContext* markers = MarkerClientContext();
        return markers && markers->GetResetCount() != m_markerResets;
    }
    bool GetMarker(const void* handle, WmmMarkerInfo* out) override {
        const MarkerClient::CContext* markers = MarkerClientContext();
        // The handle is a CMarker pointer, so the count must be compared before the cast and the
        // first read. After a reset the marker behind it may be gone, and out is then left
        // untouched.
        if (!markers || !handle || markers->GetResetCount() != m_markerResets)
            return false;
        const auto* marker = static_cast<const MarkerClient::CMarker*>(handle);
        *out = {};
        // A marker without a definition keeps hasDef false and def at its initial values. The list
        // below fills def by position, so its order must follow the order of the members in
        // WmmMarkerInfo.
        if (const MarkerClient::MarkerDef* def = marker->GetMarkerDef()) {
            out->hasDef = true;
            out->def = {def->flags,    def->iconFileId, def->altIconFileId, def->iconWidth,
                        def->iconHeight, def->minLevel, def->filterType,    def->radius};
        }
        out->markerType = marker->GetMarkerType();
        out->subKind = marker->GetClientMarkerType();
        out->coordType = marker->GetCoordType();
        const MarkerClient::MarkerPoint at = marker->GetPosition();
        out->position = {at.x, at.y, at.z};
        out->floor = static_cast<int32_t>(marker->GetFloor());
        out->flags = marker->GetFlags();
        out->color = marker->GetColor();
        out->onCurrentMap = MarkerClient::CContext::IsOnCurrentMap(marker);
        // The task managers keep no objective progress the map could read:
        // a task's marker shows its plain icon.
        out->taskId = 0;
        out->agentId = marker->GetAgentId();
        out->squadCommander = marker->IsSquadMarker();
        out->eventKey = marker->GetEventId();
        out->key = marker->GetContentId();
        out->showBit2 = marker->HasShowBit2();
        out->showBit3 = marker->HasShowBit3();
        out->compassHidden = marker->HasDefFlag20();
        // No context keeps objective groups of markers yet.
        out->objectiveGroup = 0;
        return true;
    }
    bool GetMarkerPosition(const void* handle, Coord3f* out) override {
        // Applies the same guard as GetMarker but reads the position alone, without clearing or
        // filling a whole WmmMarkerInfo.
        const MarkerClient::CContext* markers = MarkerClientContext();
        if (!markers || !handle || markers->GetResetCount() != m_markerResets)
            return false;
        const MarkerClient::MarkerPoint at = static_cast<const MarkerClient::CMarker*>(handle)->GetPosition();
        *out = {at.x, at.y, at.z};
        return true;
    }
    // Key 0 stands for no event. An event the context cannot find counts as inactive, the same as
    // one that is found but not running, so the caller cannot tell these cases apart.
    bool IsEventActive(uint32_t eventKey) override {
        const EventClient::CContext* events = EventClientContext();
        const EventClient::CEvent* event = events && eventKey ? events->FindEvent(eventKey) : nullptr;
        return event && event->IsActive();
    }
    bool IsRestricted(uint32_t restriction) override {
        return CharClient::CharClientControlledLevelRestricted(restriction);
    }

    // ---- Resource nodes (by agent id) ----
    void GetResourceNodes(TArray<const void*>* out) override {
        const GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        uint32_t cursor = 0;
        // The test for the context sits inside the loop condition: without one the first value is
        // null and the loop ends at once. Gadgets that are not resource nodes are passed over, and
        // each node is named by its agent id, which GetResourceNode looks up again.
        while (GadgetClient::CGadget* gadget = gadgets ? gadgets->GetNextGadget(&cursor) : nullptr)
            if (gadget->AsResourceNode())
                out->Add(HandleOfId(gadget->GetAgentId()));
    }
    bool GetResourceNode(const void* handle, WmmResourceNodeInfo* out) override {
        const GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        // The id is resolved at every call, so a handle kept beyond a reset yields false instead
        // of a stale gadget. An id that now belongs to another kind of gadget fails at
        // AsResourceNode.
        GadgetClient::CGadget* gadget = gadgets ? gadgets->GetGadget(IdOfHandle(handle)) : nullptr;
        GadgetClient::CResourceNode* node = gadget ? gadget->AsResourceNode() : nullptr;
        if (!node)
            return false;
        *out = {};
        float at[3] = {};
        node->GetAgentPosition(at);
        out->position = {at[0], at[1], at[2]};
        out->gatherType = node->GetValue();
        out->gadgetActive = node->IsInteractive();
        const LootClient::CContext* loot = LootClient::LootClientContext();
        const LootClient::CLootable* lootable = loot ? loot->GetLootableByAgentId(node->GetAgentId()) : nullptr;
        out->lootable = lootable != nullptr;
        // A node can be lootable with nothing for this player. If another player owns the loot, or
        // the lootable is empty and free, lootable stays true and lootAvailable is false; without
        // a lootable both are false.
        out->lootAvailable = lootable && !lootable->IsOwnedByOther() && !lootable->IsEmptyAndFree();
        return true;
    }

    // ---- Resource shrines (by data id) ----
    void GetShrines(TArray<const void*>* out) override {
        const PointOfInterestClient::CContext* pois = PoiClientContext();
        uint32_t cursor = 0;
        // Points with data id 0 are left out, since 0 would become a null handle. Each other point
        // is listed, shrine or not; GetShrine tells them apart by hasState.
        while (const PointOfInterestClient::CPointOfInterest* poi = pois ? pois->NextPointOfInterest(&cursor) : nullptr)
            if (poi->GetDataId())
                out->Add(HandleOfId(poi->GetDataId()));
    }
    bool GetShrine(const void* handle, WmmShrineInfo* out) override {
        namespace Poi = PointOfInterestClient;
        const Poi::CContext* pois = PoiClientContext();
        const Poi::CPointOfInterest* poi = pois ? pois->FindPointOfInterest(IdOfHandle(handle)) : nullptr;
        if (!poi)
            return false;
        *out = {};
        out->floor = static_cast<int32_t>(Poi::PoiDefGetFloor(poi->GetDef()));
        out->defFlags = Poi::PoiDefGetFlags(poi->GetDef());
        // pois cannot be null here: poi was found through it, and a null poi has already returned.
        out->unlockOwned = pois->IsPointOfInterestUnlocked(poi->GetDef());
        out->hasRecord = true;
        const Poi::CResShrine* shrine = poi->GetResShrine();
        out->hasState = shrine != nullptr;
        // A point without shrine state is neither absent nor usable, and only hasState being false
        // shows it. An inactive shrine gives hasState and absent; an active one that cannot be
        // used gives hasState alone.
        out->absent = shrine && !shrine->IsActive();
        out->usable = shrine && shrine->IsUsable();
        Poi::SectionPoint at;
        poi->GetPosition(&at);
        out->position = {at.x, at.y, at.z};
        out->map = MapInfo(poi->GetMapId());
        return true;
    }
    // ---- Tracked players: the party's and the squad's members and the
    // current guild's, by portal user id (the handle is a key of the link's
    // own table) ----
    void GetTrackedPlayers(TArray<const void*>* out) override {
        // Brings the table up to date without telling the model, because the caller receives the
        // whole list here anyway. Members already in the table keep their keys, so handles handed
        // out earlier still name them.
        SyncTrackedPlayers(false);
        for (const TrackedMember& member : m_tracked)
            out->Add(HandleOfId(member.key));
    }
    const char16_t* GetTrackedPlayerName(const void* handle) override {
        const TrackedMember* member = FindTracked(IdOfHandle(handle));
        const PortalClient::CContext* portal = PortalClientContextGet();
        // Two lookups must succeed: the key must still be in the table, and the portal must still
        // know the user behind it. If either fails the name is null.
        const PortalClient::CUser* user = member && portal ? portal->FindUser(member->userId) : nullptr;
        return user ? user->GetDisplayName() : nullptr;
    }
    // The member's character gives its agent on the current map; a member
    // elsewhere stands at the centre of the map its portal user reports.
    bool GetTrackedPlayer(const void* handle, WmmTrackedPlayerInfo* out) override {
        const TrackedMember* member = FindTracked(IdOfHandle(handle));
        const PortalClient::CContext* portal = PortalClientContextGet();
        const PortalClient::CUser* user = member && portal ? portal->FindUser(member->userId) : nullptr;
        if (!user)
            return false;
        *out = {};
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CPlayer* player = characters ? characters->PlayerFindByUserId(member->userId) : nullptr;
        // Either source is enough to mark the local player. The portal user is known by now, but
        // the player object is null when the character context has none for this user.
        out->localPlayer = user->IsClient() || (player && player->IsLocalPlayer());
        out->member = member->member;
        // The squad's relation counts only while the account may use squads.
        if (const SquadClient::CContext* squad = SquadCliSquadsAllowed() ? SquadClientContext() : nullptr) {
            out->squadFirst = squad->IsInLocalSubgroup(member->userId);
            out->squadKnown = squad->HasMemberState(member->userId);
        }
        const MissionClient::CContext* mission = MissionClientContext();
        const uint32_t currentMap = mission ? mission->GetMapId() : 0;
        // A member whose character the client has is on the current map.
        const CAgent* agent = nullptr;
        unsigned cursor = 0;
        // The condition tests player, characters and agent before it advances, so nothing is
        // iterated without a player and the walk ends at the first agent found. A finalized
        // character that has no agent does not end it: a later character of the same player can
        // still supply one.
        while (const CharClient::CCharacter* character =
                   player && characters && !agent ? characters->CharacterIterate(&cursor) : nullptr)
            if (character->IsFinalized() && character->GetPlayer() == player)
                agent = character->GetAgent();
        // An agent outranks the portal's report: a member whose agent is here is taken to be on
        // the current map, even if the portal data names another.
        const uint32_t mapId = agent ? currentMap : user->GetGameData().xM;
        const WmmShrineMapInfo map = MapInfo(mapId);
        out->mapKnown = map.known;
        out->mapType = map.mapType;
        // The known test matters when both ids are 0, for example with no mission context and
        // nothing reported. They would compare equal, but MapInfo(0) is never known, so such a
        // member is not put on the current map.
        out->onCurrentMap = map.known && mapId == currentMap;
        const uint32_t world = static_cast<uint32_t>(user->GetGameData().xS);
        // Three tests decide: the value is not zero, differs from the client's shard id and has
        // bit 0x10000000 clear. With a shard id of 5, the value 6 gives true, while 0, 5 and
        // 0x10000006 give false.
        out->otherWorld = world && world != MissionCliGetShardId() && !(world & 0x10000000u);
        Coord3f at{};
        // The chain stops at its first failure, so at is filled only when the agent's position was
        // really read. Otherwise it stays at zero, and the layout walk below may replace it with
        // the centre of the map.
        out->hasAgent = out->onCurrentMap && agent && GetAgentPosition(agent->GetAgentId(), &at);
        out->hasAgentPosition = out->hasAgent;
        out->position = at;
        out->sameInstance = out->hasAgent;
        // MapDefOf cannot give null in the first branch, since map.known came from the same
        // lookup. A member on an unknown map takes the floor the client is on now.
        out->defaultFloor = map.known ? static_cast<int32_t>(CharClient::ProgressContentU32(
                                            MapDefOf(mapId), MapLayoutSchema::MAP_DEF_DEFAULT_FLOOR))
                                      : GetCurrentFloor();
        MapLayoutClient::CContext* layout = MapLayoutClientContext();
        // Without a continent, or with an unknown map, the walk below does not run: sameRegion is
        // false and continentPosition keeps its initial value.
        const void* continent = layout ? layout->GetCurrentContinent() : nullptr;
        // Maps off the current continent are not this region's.
        out->sameRegion = continent && map.known &&
                          VisitLayoutMaps(continent, [&](int32_t floorId, const void* layoutMap, const void* mapDef) {
                              // The walk goes on until it meets the member's map. If the map is
                              // listed on several floors, the first listing supplies both
                              // rectangles.
                              if (CharClient::ProgressContentU32(mapDef, ContentSchema::RECORD_DATA_ID) != mapId)
                                  return false;
                              float rect[4], onContinent[4];
                              // Layout records are raw bytes addressed by offset. Copying the four
                              // floats out avoids relying on the alignment or the type of the
                              // record. They are used as x, y of one corner followed by x, y of
                              // the opposite one.
                              std::memcpy(rect, static_cast<const uint8_t*>(layoutMap) + MS::MAP_RECT, sizeof rect);
                              std::memcpy(onContinent, static_cast<const uint8_t*>(layoutMap) + MS::MAP_CONTINENT_RECT,
                                          sizeof onContinent);
                              (void)floorId;
                              // The midpoint of the map's rectangle on the continent: {100, 200,
                              // 300, 600} gives (200, 400). It is set even for a member with an
                              // agent, unlike position below.
                              out->continentPosition = {(onContinent[0] + onContinent[2]) * 0.5f,
                                                        (onContinent[1] + onContinent[3]) * 0.5f};
                              // The agent's own position is exact and must not be overwritten.
                              // Only a member without one is put at the centre of the map's
                              // rectangle, at height 0.
                              if (!out->hasAgent)
                                  out->position = {(rect[0] + rect[2]) * 0.5f, (rect[1] + rect[3]) * 0.5f, 0.0f};
                              return true;
                          }) != nullptr;
        return true;
    }

    WmmShrineMapInfo GetCurrentMapInfo() override {
        const MissionClient::CContext* mission = MissionClientContext();
        // Without a mission context the id is 0, for which MapInfo returns a record with known
        // unset.
        return MapInfo(mission ? mission->GetMapId() : 0);
    }

    uint32_t GetControlledAgentId() override {
        CharClient::CContext* characters = CharClientContext();
        const CAgent* agent = characters ? characters->GetControlledAgent() : nullptr;
        // 0 means that no agent is controlled. GetAgentPosition refuses that id, so the result can
        // be passed on without a test.
        return agent ? agent->GetAgentId() : 0;
    }

    bool GetAgentPosition(uint32_t agentId, Coord3f* out) override {
        // Id 0 is turned away before the lookup. When the function returns false, out has not been
        // written, and GetTrackedPlayer counts on this to keep its zero position.
        const IAgent* agent = agentId ? AgentGetOuter(agentId) : nullptr;
        if (!agent)
            return false;
        float at[3];
        agent->GetPosition(at);
        *out = {at[0], at[1], at[2]};
        return true;
    }

    bool FindCharacter(uint32_t agentId, WmmCharacterInfo* out) override {
        CharClient::CContext* characters = CharClientContext();
        CharClient::CCharacter* character = characters ? characters->CharacterFindFinalized(agentId) : nullptr;
        // The agent is required as well as the character, because the attitude below is asked for
        // by agent. On success three fields of out are set and nothing else is cleared.
        if (!character || !character->GetAgent())
            return false;
        out->ownerAgentId = character->GetMasterAgentId();
        out->player = character->IsPlayer();
        out->attitude = characters->GetAttitudeToward(character->GetAgent());
        return true;
    }

    void GetCharacterViewAgents(TArray<uint32_t>* out) override {
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        if (!views)
            return;
        TArray<AgentView::CAvCharacter*> characters;
        views->GetCharacterViews(&characters);
        for (AgentView::CAvCharacter* view : characters)
            out->Add(view->GetAgentId());
    }

    bool GetControlledFacing(Coord2f* out) override {
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        const AgentView::CAvCharacter* view = views ? views->GetControlledCharacterView() : nullptr;
        if (!view)
            return false;
        float facing[3];
        // Only the first two components go to the model, which works in the plane of the map; the
        // third is dropped.
        view->GetFacing(facing);
        *out = {facing[0], facing[1]};
        return true;
    }

    bool IsWvwMap() override { return MissionIsCurrentMapWvw(); }

    // ---- The PvP match the player observes ----
    bool IsMatchView() override {
        const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
        return pvp && pvp->IsMatchView();
    }
    bool IsMatchDisplayed() override { return IsMatchView(); }
    // The content's cameras that stand at a point of the map.
    void GetCameraPoints(TArray<WmmCameraPoint>* out) override {
        const Content::CContext* content = ContentContext();
        uint32_t cursor = 0;
        while (const void* camera = content ? content->GetNext(PVP_CONTENT_TYPE_CAMERA, &cursor) : nullptr) {
            float at[3];
            // Only x and y are tested for being finite, because only they are kept. The camera's
            // content record goes along with the point, so that each point names its camera.
            if (PvpCameraGetPoint(camera, at) && std::isfinite(at[0]) && std::isfinite(at[1]))
                out->Add({camera, {at[0], at[1]}});
        }
    }

    int32_t GetCurrentFloor() override {
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        // FLOOR_NONE is the answer without a layout context. GetTrackedPlayer can pass it on as a
        // member's default floor.
        return layout ? layout->GetFloor() : MapLayoutClient::FLOOR_NONE;
    }
    uint64_t GetZoneKey(const Coord3f& position) override {
        return MapLayoutSurfaceAt(position, MapLayoutClient::SURFACE_KIND_OTHER);
    }
    int32_t GetZoneFloor(uint64_t key, const Coord3f& position) override {
        return MapLayoutFloorFromSurface(position, nullptr, key);
    }

    // The current continent's layout maps, floor by floor: one map label
    // each (its name text, its map's flags, discovered once a sector of the
    // map is), written at the centre of the map's continent rectangle, and
    // one label for each of the map's plain points of interest (those that
    // are neither shrines nor unlock or marked points, which their markers
    // show) at its place. The layout carries no floor or region names yet.
    void GetLabels(TArray<WmmLabelDesc>* out) override {
        MapLayoutClient::CContext* layout = MapLayoutClientContext();
        const void* continent = layout ? layout->GetCurrentContinent() : nullptr;
        if (!continent)
            return;
        const SectorClient::CContext* sectors = SectorClientContext();
        // The visitor returns false on every path, because true would end the walk and drop the
        // labels of all later maps. The walk's own result is not needed here.
        VisitLayoutMaps(continent, [&](int32_t floorId, const void* layoutMap, const void* mapDef) {
            // A map the rule hides contributes nothing: neither its own label nor those of its
            // points and sectors.
            if (!WmmMapIsShown(Facts(continent, layoutMap, mapDef)))
                return false;
            const uint32_t nameTextId = CharClient::ProgressContentU32(layoutMap, MS::MAP_NAME_TEXT);
            const uint32_t mapId = CharClient::ProgressContentU32(mapDef, ContentSchema::RECORD_DATA_ID);
            // An instance map without flag bit 0 is shown on itself without a
            // name of its own.
            const bool mapLabel =
                !(CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_TYPE) == MissionMap::MAP_TYPE_INSTANCE &&
                  !(CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_FLAGS) & 1));
            // A map without a label of its own, or whose name id is 0 or past the text range,
            // still gets its point and sector labels. Only the map label is left out.
            if (!mapLabel || !nameTextId || nameTextId >= TEXT_MAX_TEXT_STRS) {
                AddPointLabels(layoutMap, mapDef, mapId, floorId, out);
                AddSectorLabels(sectors, layoutMap, mapDef, floorId, out);
                return false;
            }
            WmmLabelDesc desc{};
            desc.type = WORLD_MAP_LABEL_TYPE_MAP;
            desc.nameTextId = nameTextId;
            desc.floor = floorId;
            desc.map.mapId = mapId;
            desc.map.flags = CharClient::ProgressContentU32(mapDef, CS::MAP_FLAGS);
            // Without a sector context nothing counts as discovered. The test must come first,
            // since AnySectorRevealed uses the context without checking it.
            desc.discovered = sectors && AnySectorRevealed(sectors, layoutMap);
            float rect[4];
            std::memcpy(rect, static_cast<const uint8_t*>(layoutMap) + MS::MAP_CONTINENT_RECT, sizeof rect);
            // Converting a float to an unsigned integer is undefined outside the integer's range,
            // so every edge is tested first. The bound in FitsLabelCoordinate, 4294967040, is 2^32
            // - 256, the largest float below 2^32. An empty, reversed or unfit rectangle leaves x
            // and y at their initial values, but the label is still added.
            if (rect[2] > rect[0] && rect[3] > rect[1] && FitsLabelCoordinate(rect[0]) &&
                FitsLabelCoordinate(rect[1]) && FitsLabelCoordinate(rect[2]) && FitsLabelCoordinate(rect[3])) {
                // Centre of the rectangle with the fraction cut off: {1000, 2000, 3000, 2601}
                // gives x 2000 and y 2300.
                desc.x = static_cast<uint32_t>((rect[0] + rect[2]) * 0.5f);
                desc.y = static_cast<uint32_t>((rect[1] + rect[3]) * 0.5f);
            }
            out->Add(desc);
            AddPointLabels(layoutMap, mapDef, desc.map.mapId, floorId, out);
            AddSectorLabels(sectors, layoutMap, mapDef, floorId, out);
            return false;
        });
    }
    // Each layout map of the continent that has a map definition, floor by
    // floor and region by region, with its floor's id, until the visitor
    // returns true; that map, or null when the walk ran to its end.
    template <class Visit>
    static const void* VisitLayoutMaps(const void* continent, Visit&& visit) {
        const unsigned floors = MapLayoutClient::MapLayoutListCount(continent, MS::CONTINENT_FLOOR_COUNT);
        for (unsigned f = 0; f < floors; ++f) {
            const void* floor =
                MapLayoutClient::MapLayoutListRecord(continent, MS::CONTINENT_FLOORS, f, MS::FLOOR_BYTES);
            // A null record is skipped and does not end the walk, so the floors after it are still
            // visited.
            if (!floor)
                continue;
            const int32_t floorId = static_cast<int32_t>(CharClient::ProgressContentU32(floor, MS::FLOOR_ID));
            const unsigned regions = MapLayoutClient::MapLayoutListCount(floor, MS::FLOOR_REGION_COUNT);
            for (unsigned r = 0; r < regions; ++r) {
                const void* region =
                    MapLayoutClient::MapLayoutListRecord(floor, MS::FLOOR_REGIONS, r, MS::REGION_BYTES);
                // The map count is read from the region record itself, so a null region has to
                // count as zero maps.
                const unsigned maps = region ? MapLayoutClient::MapLayoutListCount(region, MS::REGION_MAP_COUNT) : 0;
                for (unsigned m = 0; m < maps; ++m) {
                    const void* layoutMap =
                        MapLayoutClient::MapLayoutListRecord(region, MS::REGION_MAPS, m, MS::LAYOUT_MAP_BYTES);
                    const void* mapDef = layoutMap ? MapLayoutClient::MapLayoutMapGetMapDef(layoutMap) : nullptr;
                    // The visitor is called only with a map definition that is not null, and
                    // visitors read it without a test. The layout map returned is the one for
                    // which the visitor said true, which lets callers use the walk as a search.
                    if (mapDef && visit(floorId, layoutMap, mapDef))
                        return layoutMap;
                }
            }
        }
        return nullptr;
    }
    // The layout map of the current map on the continent, or null.
    static const void* CurrentLayoutMap(const void* continent, uint32_t currentMapId) {
        // A walk with a pure test: it returns the first layout map whose definition carries the
        // id. A map listed on several floors gives its first listing.
        return VisitLayoutMaps(continent, [currentMapId](int32_t, const void*, const void* mapDef) {
            return CharClient::ProgressContentU32(mapDef, ContentSchema::RECORD_DATA_ID) == currentMapId;
        });
    }
    // What the map rule reads of a layout map: names compare by the
    // layout's name text.
    static WmmMapFacts Facts(const void* continent, const void* layoutMap, const void* mapDef) {
        const MissionClient::CContext* mission = MissionClientContext();
        const uint32_t currentId = mission ? mission->GetMapId() : 0;
        const void* currentDef = MapDefOf(currentId);
        WmmMapFacts facts;
        facts.mapType = CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_TYPE);
        facts.gameMode = CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_PVP_TYPE);
        facts.flags = CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_FLAGS);
        // Without a current id no map is the current one, even if a record's data id were 0.
        facts.current = currentId && CharClient::ProgressContentU32(mapDef, ContentSchema::RECORD_DATA_ID) == currentId;
        facts.currentFlag0 = currentDef && (CharClient::ProgressContentU32(currentDef, MissionMap::MAP_DEF_FLAGS) & 1);
        // Names are compared only for instance maps, and only while the current map has flag bit
        // 0; in other cases sameNameAsCurrent keeps its initial value. This limits the cost, since
        // CurrentLayoutMap walks the continent again from inside the walk of GetLabels.
        if (facts.mapType == MissionMap::MAP_TYPE_INSTANCE && facts.currentFlag0) {
            // When the map examined is the current one, its own layout record is used and the
            // second walk is saved.
            const void* currentLayout = facts.current ? layoutMap : CurrentLayoutMap(continent, currentId);
            const uint32_t name = CharClient::ProgressContentU32(layoutMap, MS::MAP_NAME_TEXT);
            // A name id of 0 matches nothing, so two maps without a name are not taken for maps of
            // the same name.
            facts.sameNameAsCurrent =
                currentLayout && name && CharClient::ProgressContentU32(currentLayout, MS::MAP_NAME_TEXT) == name;
        }
        return facts;
    }
    // A continent coordinate a label's unsigned position can hold (false for NaN).
    static bool FitsLabelCoordinate(float v) { return v >= 0 && v < 4294967040.0f; }
    // A label for each discovered sector of the map that has a name. The
    // layout places no sector: the map's sectors are written one under the
    // other down the middle of the half of its continent rectangle below the
    // map's own name, each in its share of that height, in the layout's
    // order (a sector keeps its place as the others are discovered).
    static void AddSectorLabels(const SectorClient::CContext* sectors, const void* layoutMap, const void* mapDef,
                                int32_t floorId, TArray<WmmLabelDesc>* out) {
        // Without a sector context the count is 0 and the loop does not run, which is why sectors
        // is used below without a test.
        const unsigned count = sectors ? MapLayoutClient::MapLayoutListCount(layoutMap, CS::MAP_SECTOR_COUNT) : 0;
        float rect[4];
        std::memcpy(rect, static_cast<const uint8_t*>(layoutMap) + MS::MAP_CONTINENT_RECT, sizeof rect);
        for (unsigned s = 0; s < count; ++s) {
            const void* sector = MapLayoutClient::MapLayoutListRecord(layoutMap, CS::MAP_SECTORS, s, CS::SECTOR_BYTES);
            const void* record =
                sector ? CharClient::ProgressContentSlot(sector, CS::SECTOR_RECORD, SectorClient::SECTOR_DEF_BYTES)
                       : nullptr;
            // Undiscovered sectors are skipped without changing s or count, so the lines of the
            // others do not move when a new one is discovered.
            if (!record || !sectors->IsRevealed(CharClient::ProgressContentU32(record, ContentSchema::RECORD_DATA_ID)))
                continue;
            const uint32_t nameTextId = CharClient::ProgressContentU32(record, SectorClient::SECTOR_DEF_NAME_TEXT);
            if (!nameTextId || nameTextId >= TEXT_MAX_TEXT_STRS)
                continue;
            WmmLabelDesc desc{};
            desc.type = WORLD_MAP_LABEL_TYPE_SECTOR;
            desc.nameTextId = nameTextId;
            desc.floor = floorId;
            desc.map.mapId = CharClient::ProgressContentU32(mapDef, ContentSchema::RECORD_DATA_ID);
            desc.map.flags = CharClient::ProgressContentU32(mapDef, CS::MAP_FLAGS);
            const float x = (rect[0] + rect[2]) * 0.5f;
            const float middle = (rect[1] + rect[3]) * 0.5f;
            // Sector s takes share s + 1 of count + 1 equal steps from the middle to the lower
            // edge. With edges 0 and 800 and three sectors, middle is 400 and the lines stand at
            // 500, 600 and 700. Dividing by count + 1 keeps the last line off the edge.
            const float y = middle + (rect[3] - middle) * static_cast<float>(s + 1) / static_cast<float>(count + 1);
            // As for map labels, the position is written only when it fits an unsigned integer. A
            // sector with an unfit rectangle is still added, with x and y at their initial values.
            if (rect[2] > rect[0] && rect[3] > rect[1] && FitsLabelCoordinate(x) && FitsLabelCoordinate(y)) {
                desc.x = static_cast<uint32_t>(x);
                desc.y = static_cast<uint32_t>(y);
            }
            out->Add(desc);
        }
    }
    static void AddPointLabels(const void* layoutMap, const void* mapDef, uint32_t mapId, int32_t floorId,
                               TArray<WmmLabelDesc>* out) {
        const Content::CContext* content = ContentContext();
        // Only the points the character knows are named on the map.
        const PointOfInterestClient::CContext* known = PoiClientContext();
        // Both contexts are needed: content for the definitions, and the points' context for what
        // is unlocked. If either is absent the count is 0, so the loop body can use them without a
        // test.
        const unsigned points =
            content && known ? MapLayoutClient::MapLayoutListCount(layoutMap, MS::MAP_POI_COUNT) : 0;
        for (unsigned p = 0; p < points; ++p) {
            const auto* entry = static_cast<const uint8_t*>(
                CharClient::ProgressContentElement(layoutMap, MS::MAP_POIS, p, MS::POI_BYTES));
            if (!entry)
                continue;
            const uint32_t poiId = CharClient::ProgressContentU32(entry, MS::POI_ID);
            float at[2];
            std::memcpy(at, entry + MS::POI_POSITION, sizeof at);
            const void* poiDef = poiId ? content->GetPointOfInterestDef(poiId) : nullptr;
            // The null test has to come first, because the type and the unlock lookups both read
            // the definition. Only type 0 is labelled here.
            if (!poiDef || PointOfInterestClient::PoiDefGetType(poiDef) != 0 ||
                !known->IsPointOfInterestUnlocked(poiDef))
                continue;
            const uint32_t nameTextId = CharClient::ProgressContentU32(poiDef, PoiSchema::POI_NAME_TEXT);
            Coord2f continent;
            // The conversion to continent coordinates must run before the two range tests that
            // read its result. Unlike a map or a sector, a point that cannot be placed gets no
            // label at all.
            if (!nameTextId || nameTextId >= TEXT_MAX_TEXT_STRS ||
                !MapLayoutMapToContinent(&continent, {at[0], at[1]}, mapId) || !FitsLabelCoordinate(continent.x) ||
                !FitsLabelCoordinate(continent.y))
                continue;
            WmmLabelDesc desc{};
            desc.type = WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST;
            desc.nameTextId = nameTextId;
            desc.floor = floorId;
            desc.map.mapId = mapId;
            // Point labels carry the type of their map, where map and sector labels carry its
            // flags.
            desc.map.mapType = CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_TYPE);
            desc.poiId = poiId;
            desc.x = static_cast<uint32_t>(continent.x);
            desc.y = static_cast<uint32_t>(continent.y);
            // The layout gives the ground position only: no height (NaN).
            desc.worldPosition = {at[0], at[1], NAN};
            out->Add(desc);
        }
    }
    void DecodeLabelText(const WmmLabelTextRequest& request, WmmLabelTextDone done, void* param) override {
        // A request without a usable name is answered at once with an empty text, before this
        // function returns. The caller must therefore be ready for done to run inside its own
        // call.
        if (!request.nameTextId || request.nameTextId >= TEXT_MAX_TEXT_STRS) {
            done(param, u"");
            return;
        }
        const TextCoded name = TextEncodeStr(request.nameTextId);
        // Without a surrounding text the name is decoded alone, and the levels of the request are
        // not used.
        if (!request.textId) {
            TextDecodeAsync(name, done, param);
            return;
        }
        // The name goes into the surrounding text as a coded parameter, next to the two levels as
        // numbers, so one decode request yields the whole line.
        TextDecodeAsync(TextEncodeStrWithParams(request.textId, {TextParam::Coded(13, name),
                                                                 TextParam::Number(1, request.minLevel),
                                                                 TextParam::Number(2, request.maxLevel)}),
                        done, param);
    }
    // The pair of done and param identifies the request to cancel, so it must be the same pair
    // that was given to DecodeLabelText.
    void CancelLabelText(WmmLabelTextDone done, void* param) override { TextDecodeCancel(done, param); }
    Coord2f MeasureLabelLine(bool heading, const char16_t* text, unsigned count) override {
        CGrFont* font = nullptr;
        float height = 0.0f;
        uint32_t flags = 0;
        if (FontContext* fonts = FontContextGet())
            fonts->GetFont(heading ? HEADING_STYLE : LABEL_STYLE, &font, &height, &flags);
        // Written as !(height > 0) so that a NaN height is refused too. Without a font context, a
        // font or a height, the line measures as zero by zero.
        if (!font || !(height > 0.0f))
            return {0.0f, 0.0f};
        uint32_t chars = 0;
        float width = 0.0f;
        // FLT_MAX as the width limit keeps the text from being cut or broken, so width is that of
        // the full line. The height returned is the font's own, not a measured one, and the number
        // of characters that fit is ignored.
        GrFontMeasureText(font, text, count, FLT_MAX, height, 0, &chars, &width);
        return {width, height};
    }
    bool IsCurrentMap(uint32_t mapId) override {
        const MissionClient::CContext* mission = MissionClientContext();
        // Map id 0 is never the current map, even while the mission context itself reports 0.
        return mission && mapId && mission->GetMapId() == mapId;
    }
    // The objectives placed on the current WvW map.
    void GetWvwObjectives(TArray<WmmWvwObjectiveRef>* out) override {
        const void* mapDef = MissionCliGetMapDef();
        const uint32_t wvwMap = WvwConstGetMapIndexFromMapDef(mapDef);
        const Content::CContext* content = ContentContext();
        // An index of WVW_MAPS or above means that the current map is not one of the WvW maps, and
        // the list stays empty.
        if (wvwMap >= WVW_MAPS || !content)
            return;
        const uint32_t mapId = CharClient::ProgressContentU32(mapDef, ContentSchema::RECORD_DATA_ID);
        uint32_t cursor = 0;
        while (const void* objective = content->GetNext(WvwSchema::CONTENT_TYPE_OBJECTIVE, &cursor)) {
            const unsigned count = MapLayoutClient::MapLayoutListCount(objective, WvwSchema::OBJECTIVE_PLACEMENT_COUNT);
            for (unsigned i = 0; i < count; ++i) {
                const void* placement = MapLayoutClient::MapLayoutListRecord(
                    objective, WvwSchema::OBJECTIVE_PLACEMENTS, i, WvwSchema::PLACEMENT_BYTES);
                const void* placedMap = placement ? CharClient::ProgressContentSlot(placement, WvwSchema::PLACEMENT_MAP,
                                                                                    ContentSchema::RECORD_HEADER_BYTES)
                                                  : nullptr;
                if (placedMap && CharClient::ProgressContentU32(placedMap, ContentSchema::RECORD_DATA_ID) == mapId) {
                    // The reference keeps the objective's content record together with the index
                    // of the current map, since later questions about position, owner and claim
                    // need both.
                    out->Add({objective, wvwMap});
                    // One matching placement is enough. Without the break, an objective placed
                    // twice on the map would be listed twice.
                    break;
                }
            }
        }
    }
    bool GetWvwObjectivePosition(const WmmWvwObjectiveRef& objective, Coord2f* out) override {
        const WvwClient::CContext* wvw = WvwClientContext();
        if (!wvw)
            return false;
        *out = wvw->GetObjectivePosition(ObjectiveId(objective), objective.wvwMap);
        return true;
    }
    bool GetWvwOwnerColor(const WmmWvwObjectiveRef& objective, uint32_t* rgb) override {
        const WvwClient::CContext* wvw = WvwClientContext();
        const uint32_t team = wvw ? wvw->GetOwnerTeam(ObjectiveId(objective), objective.wvwMap) : 0;
        // Team 0 stands for no owner, or for no WvW context. The caller gets false and rgb stays
        // unwritten, so it has to use a colour of its own.
        if (!team)
            return false;
        *rgb = WvwConstGetTeamColor(team) & 0xFFFFFFu;
        return true;
    }
    bool GetWvwClaimable(const WmmWvwObjectiveRef& objective, WmmWvwClaimable* out) override {
        const WvwClient::CContext* wvw = WvwClientContext();
        const auto* claimable = static_cast<const ClaimableClient::CClaimableGuild*>(
            wvw ? wvw->GetObjectiveClaim(objective.objectiveDef, objective.wvwMap) : nullptr);
        if (!claimable)
            return false;
        // The claimable context keeps no state of the kind the badge shows:
        // no state icon.
        *out = {};
        out->state = ~0u;
        const Guid owner = claimable->GetOwningGuild();
        // The guild id is copied byte for byte into claim, so the two must have the same size. A
        // change to either type stops the build here instead of cutting the id short.
        static_assert(sizeof owner == sizeof out->claim);
        std::memcpy(out->claim, &owner, sizeof owner);
        GuildClient::CContext* guilds = GuildClientContext();
        const CharClient::CContext* characters = CharClientContext();
        const GuildClient::CGuild* claiming = guilds ? guilds->FindGuild(owner) : nullptr;
        const GuildClient::CGuild* mine =
            guilds && characters ? guilds->GetPlayerGuild(characters->GetControlledPlayer()) : nullptr;
        out->guildName = claiming ? claiming->GetName() : nullptr;
        // The first test keeps two null pointers from comparing equal. When the claiming guild is
        // not found, guildName is null and playersGuild is false, although claim still holds the
        // guild's id.
        out->playersGuild = claiming && claiming == mine;
        return true;
    }
    // ---- The instance's boundary ----
    void GetInstanceBoundary(TArray<Coord2f>* out) override {
        // Without an instance context out is left as it came.
        if (const InstanceClient::CContext* instance = InstanceClientContext())
            instance->GetBoundary(out);
    }

    void Listen(WmmContext* model, bool on) override {
        // Set before any listener is registered, so a notification sent during registration
        // already finds the model. When switching off it is cleared first, and notifications that
        // arrive while the listeners are being removed stop at the tests for m_model.
        m_model = on ? model : nullptr;
        ListenItems(on);
        ListenEvents(on);
        // The flag records whether this listener is registered, so a repeated call changes
        // nothing. It moves only when the context exists: if there was none when listening began,
        // there is nothing to remove later.
        if (InstanceClient::CContext* instance = InstanceClientContext(); instance && on != m_instanceHeard) {
            if (on)
                instance->AddListener(&m_instanceListener);
            else
                instance->RemoveListener(&m_instanceListener);
            m_instanceHeard = on;
        }
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        CharClient::CContext* characters = CharClientContext();
        MapLayoutClient::CContext* layout = MapLayoutClientContext();
        ListenWvw(on);
        ListenMembers(on);
        if (PvpVaraClient::CContext* pvp = PvpVaraClientContext(); pvp && on != m_pvpHeard) {
            if (on)
                pvp->AddNotify(&m_pvpListener);
            else
                pvp->RemoveNotify(&m_pvpListener);
            m_pvpHeard = on;
        }
        SectorClient::CContext* sectors = SectorClientContext();
        if (sectors && on && !m_sectorsHeard)
            sectors->AddListener(&m_sectorListener);
        else if (sectors && !on && m_sectorsHeard)
            sectors->RemoveListener(&m_sectorListener);
        // Written after the two branches so that it states what is registered now. Without a
        // context it becomes false, as it also does in CSectorListener::OnContextDestroyed.
        m_sectorsHeard = sectors && on;
        // The views, characters and layout registrations, like those in ListenItems, have no flag
        // here. Calls with true and false must therefore alternate, or the same listener would be
        // added twice.
        if (on) {
            if (views)
                views->AddNotify(this);
            if (characters)
                characters->AddNotify(this);
            if (layout)
                layout->AddNotify(this);
            return;
        }
        if (views)
            views->RemoveNotify(this);
        if (characters)
            characters->RemoveNotify(this);
        if (layout)
            layout->RemoveNotify(this);
    }

private:
    // One row of the link's own table. The key is what the model holds as a handle; it stays the
    // same for as long as the member remains in the table, while member is brought up to date in
    // place.
    struct TrackedMember {
        uint32_t key;
        Guid userId;
        bool member;  // of the party or the guild (a squad's member only: false)
    };
    // What the member rule yields, before a key is given. SyncTrackedPlayers compares these with
    // the table's rows by user id.
    struct MemberId {
        Guid userId;
        bool member;
    };
    // The pointer leads into m_tracked, so it must be used before the table changes again. Key 0,
    // the null handle, finds nothing, because keys are counted from 1.
    const TrackedMember* FindTracked(uint32_t key) const {
        for (const TrackedMember& member : m_tracked)
            if (member.key == key)
                return &member;
        return nullptr;
    }
    // The member rule: no one in another mode's map or an activity; else
    // every member of the client's party, of its squad and of the guild the
    // player represents, but the player itself, each once. A squad's member
    // who is neither in the party nor in the guild is no member of the
    // player's own: the squad's relation alone shows him.
    static void CollectMembers(TArray<MemberId>* out) {
        const PortalClient::CContext* portal = PortalClientContextGet();
        // Returning with an empty list is itself an answer: SyncTrackedPlayers then takes every
        // tracked player out of the table.
        if (!portal || MissionIsCurrentMapOtherMode() || MissionIsCurrentMapActivity())
            return;
        auto take = [out](const PortalClient::MemberRecord& record, bool member) {
            if (!record.user || record.stale || record.user->IsClient())
                return;
            for (MemberId& known : *out)
                if (GuidEqual(known.userId, record.user->GetUserId())) {
                    // The marks are joined with or, so the order of the three passes does not
                    // matter. Someone first added from the squad with false becomes true when the
                    // guild's pass meets him again, and is still listed once.
                    known.member = known.member || member;
                    return;
                }
            out->Add({record.user->GetUserId(), member});
        };
        if (const PortalClient::CChannel* party = portal->GetClientParty())
            for (unsigned i = 0; i < party->MemberCount(); ++i)
                take(party->MemberAt(i), true);
        if (const PortalClient::CChannel* squad = portal->GetClientSquad())
            for (unsigned i = 0; i < squad->MemberCount(); ++i)
                take(squad->MemberAt(i), false);
        const GuildClient::CContext* guilds = GuildClientContext();
        const GuildClient::CGuild* guild = guilds ? guilds->GetLocalCheckedGuild() : nullptr;
        // Guild members come through the portal group of the guild. Without a guild, or a guild
        // without a group, only the party and the squad count.
        if (const PortalClient::CGroup* group = guild ? guild->GetGroup() : nullptr)
            for (unsigned i = 0; i < group->MemberCount(); ++i)
                take(group->MemberAt(i), true);
    }
    // Brings the table to the members the rule gives now; with notify the
    // model is told of every member gone and come.
    void SyncTrackedPlayers(bool notify) {
        TArray<MemberId> ids;
        CollectMembers(&ids);
        // Walks from the end because RemoveAt closes the gap: the rows that shift down have been
        // handled already, so none is skipped.
        for (unsigned i = m_tracked.Count(); i-- > 0;) {
            bool kept = false;
            for (const MemberId& id : ids)
                if (GuidEqual(id.userId, m_tracked[i].userId)) {
                    kept = true;
                    m_tracked[i].member = id.member;
                }
            if (kept)
                continue;
            // The handle has to be taken before RemoveAt, since index i then no longer names this
            // member. The model is told after the removal, so a query it makes from the callback
            // finds the row gone.
            const void* handle = HandleOfId(m_tracked[i].key);
            m_tracked.RemoveAt(i);
            if (notify && m_model)
                m_model->OnTrackedPlayerRemoved(handle);
        }
        for (const MemberId& id : ids) {
            bool known = false;
            for (const TrackedMember& member : m_tracked)
                known = known || GuidEqual(id.userId, member.userId);
            if (known)
                continue;
            // Every arrival gets a new key, also a member who was here before: one who left with
            // key 3 may return with key 7. A handle kept from the first stay cannot come to mean
            // the second.
            const uint32_t key = m_nextTrackedKey++;
            // The row is added before the model is told, so that GetTrackedPlayer already answers
            // for the new handle inside the callback.
            m_tracked.Add({key, id.userId, id.member});
            if (notify && m_model)
                m_model->OnTrackedPlayerAdded(HandleOfId(key));
        }
        // A member kept may have joined or left the party or the guild.
        if (notify)
            RefreshTracked();
    }
    void RefreshTracked() const {
        if (m_model)
            m_model->RefreshTrackedPlayers();
    }
    void ListenMembers(bool on) {
        PortalClient::CContext* portal = PortalClientContextGet();
        // One listener takes all four kinds of portal news. m_membersPortal remembers the portal
        // that holds these registrations and keeps a repeated call from adding them again.
        if (on && portal && !m_membersPortal) {
            portal->RegisterContextNotify(&m_memberListener);
            portal->RegisterPartyNotify(&m_memberListener);
            portal->RegisterSquadNotify(&m_memberListener);
            portal->RegisterGroupNotify(&m_memberListener);
            m_membersPortal = portal;
        } else if (!on && m_membersPortal) {
            StopListeningMembers();
        }
        // The squad's subgroups and the account's flags decide the squad's
        // relation of each member.
        SquadClient::CContext* squad = SquadClientContext();
        if (on && squad && !m_squad) {
            squad->AddBroadcastNotify(&m_relationListener);
            m_squad = squad;
        } else if (!on && m_squad) {
            // The stored pointer is used only if it is still the thread's squad context. If that
            // context has been replaced, the registration went with it and the pointer is just
            // forgotten.
            if (m_squad == SquadClientContext())
                m_squad->RemoveBroadcastNotify(&m_relationListener);
            m_squad = nullptr;
        }
        // These are free functions without a context to store, so a flag alone keeps registering
        // and unregistering in step.
        if (on != m_accountHeard) {
            if (on)
                AccountCliRegisterFeatureNotify(&m_relationListener);
            else
                AccountCliUnregisterFeatureNotify(&m_relationListener);
            m_accountHeard = on;
        }
        // The rows go when listening ends, but m_nextTrackedKey counts on. Handles from before
        // therefore match nobody after the next start.
        if (!on)
            m_tracked.Clear();
    }
    void StopListeningMembers() {
        // Reached from Listen when it is switched off and from the portal's own
        // OnContextDestroying. The comparison keeps a portal that is no longer current from being
        // called, and clearing the pointer lets a later ListenMembers register with a new one.
        if (m_membersPortal && m_membersPortal == PortalClientContextGet()) {
            m_membersPortal->UnregisterContextNotify(&m_memberListener);
            m_membersPortal->UnregisterPartyNotify(&m_memberListener);
            m_membersPortal->UnregisterSquadNotify(&m_memberListener);
            m_membersPortal->UnregisterGroupNotify(&m_memberListener);
        }
        m_membersPortal = nullptr;
    }
    static WmmShrineMapInfo MapInfo(uint32_t mapId) {
        WmmShrineMapInfo info;
        // For id 0, or an id without a definition, the record goes back with known unset and the
        // other fields at their initial values. Callers read known first.
        const void* mapDef = MapDefOf(mapId);
        if (!mapDef)
            return info;
        info.known = true;
        info.mapId = mapId;
        info.mapType = CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_TYPE);
        info.flags = CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_FLAGS);
        return info;
    }
    void ListenItems(bool on) {
        MarkerClient::CContext* markers = MarkerClientContext();
        GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        LootClient::CContext* loot = LootClient::LootClientContext();
        PointOfInterestClient::CContext* pois = PoiClientContext();
        if (on) {
            if (markers) {
                // Markers also reach the model through OnMarkerAdded, before or without a call to
                // GetMarkers. The count has to be current from the start, or GetMarker would
                // refuse those pointers.
                m_markerResets = markers->GetResetCount();
                markers->AddNotify(this);
            }
            if (gadgets)
                gadgets->RegisterNotify(this);
            if (loot)
                loot->RegisterNotify(this);
            if (pois)
                pois->AddListener(this);
            return;
        }
        if (markers)
            markers->RemoveNotify(this);
        if (gadgets)
            gadgets->UnregisterNotify(this);
        if (loot)
            loot->UnregisterNotify(this);
        if (pois)
            pois->RemoveListener(this);
    }
    // IMarkerNotify
    void OnMarkerAdded(MarkerClient::CMarker* marker) override {
        // The marker pointer itself is the handle, the same one that GetMarkers lists. The test
        // for m_model is repeated in the callbacks because Listen clears it before it removes the
        // listeners.
        if (m_model)
            m_model->OnMarkerAdded(marker);
    }
    void OnMarkerRemoved(MarkerClient::CMarker* marker) override {
        if (m_model)
            m_model->OnMarkerRemoved(marker);
    }
    void OnMarkerFloorChanged(MarkerClient::CMarker* marker, uint32_t oldFloor) override {
        // Cast to the signed type that GetMarker uses for floor, so the model can compare the old
        // floor with the one it has stored.
        if (m_model)
            m_model->OnMarkerFloorChanged(marker, static_cast<int32_t>(oldFloor));
    }
    void OnMarkerFlagsChanged(MarkerClient::CMarker* marker, uint32_t) override {
        if (m_model)
            m_model->OnMarkerFlagsChanged(marker);
    }
    void OnMarkerColorChanged(MarkerClient::CMarker* marker, uint32_t color) override {
        if (m_model)
            m_model->OnMarkerColorChanged(marker, color);
    }
    // Gadgets and loot
    void OnGadgetAdded(GadgetClient::CGadget* gadget) override {
        // Other gadgets are filtered out here, by the same test as in GetResourceNodes, so the
        // model hears only of handles which that list could contain.
        if (m_model && gadget && gadget->AsResourceNode())
            m_model->OnResourceNodeAdded(HandleOfId(gadget->GetAgentId()));
    }
    void OnGadgetRemoved(GadgetClient::CGadget* gadget) override {
        if (m_model && gadget && gadget->AsResourceNode())
            m_model->OnResourceNodeRemoved(HandleOfId(gadget->GetAgentId()));
    }
    // Each change to a single lootable takes the same path. What changed is not passed on: the
    // model gets the node's handle and can read the new state through GetResourceNode.
    void OnLootableAdded(LootClient::CLootable* lootable) override { OnLootChanged(lootable); }
    void OnLootableRemoved(LootClient::CLootable* lootable) override { OnLootChanged(lootable); }
    void OnLootStatusChanged(LootClient::CLootable* lootable, uint32_t, uint32_t) override { OnLootChanged(lootable); }
    void OnLootOwnerChanged(LootClient::CLootable* lootable, uint32_t) override { OnLootChanged(lootable); }
    void OnLootCleared() override {
        // The null handle names no single node, since the clearing concerns all loot at once.
        if (m_model)
            m_model->OnResourceNodeChanged(nullptr);
    }
    void OnLootChanged(LootClient::CLootable* lootable) {
        // The lootable's agent id serves as the handle, which works because GetResourceNode finds
        // a node's lootable by that same agent id.
        if (m_model && lootable)
            m_model->OnResourceNodeChanged(HandleOfId(lootable->GetAgentId()));
    }
    // Points of interest
    void OnPointOfInterestAdded(const PointOfInterestClient::CPointOfInterest* poi) override {
        if (m_model && poi)
            m_model->OnShrineAdded(HandleOfId(poi->GetDataId()));
    }
    void OnResShrineTeamChanged(const PointOfInterestClient::CPointOfInterest* poi, const void*) override {
        if (m_model && poi)
            m_model->OnShrineChanged(HandleOfId(poi->GetDataId()));
    }
    void OnResShrineActiveChanged(const PointOfInterestClient::CPointOfInterest* poi) override {
        if (m_model && poi)
            m_model->OnShrineChanged(HandleOfId(poi->GetDataId()));
    }
    void OnUnlocksChanged() override {
        if (!m_model)
            return;
        // The unlocked set as a whole has changed, so no single shrine is named. The point labels
        // follow because AddPointLabels leaves out points that are not unlocked.
        m_model->OnShrineChanged(nullptr);
        m_model->RefreshPointLabels();
    }
    // One point became known: a shrine gets its item, a plain point its
    // label (the labels only name the known points of shown maps).
    void OnPointOfInterestUnlocked(const void* poiDef, uint8_t) override {
        if (!m_model || !poiDef)
            return;
        const uint32_t type = PointOfInterestClient::PoiDefGetType(poiDef);
        if (type == PoiSchema::TYPE_RES_SHRINE) {
            const void* shrine = HandleOfId(PointOfInterestClient::PoiDefGetDataId(poiDef));
            // Added before changed, so that a shrine the model did not have yet exists by the time
            // its change is reported.
            m_model->OnShrineAdded(shrine);
            // A type that is neither a shrine nor 0 falls through without a call, as
            // AddPointLabels gives labels to type 0 only.
            m_model->OnShrineChanged(shrine);
        } else if (type == 0)
            m_model->RefreshPointLabels();
    }

    // The WvW context asks for this id when giving position and owner, but for the definition
    // itself when giving the claim.
    static uint32_t ObjectiveId(const WmmWvwObjectiveRef& objective) {
        return CharClient::ProgressContentU32(objective.objectiveDef, ContentSchema::RECORD_DATA_ID);
    }
    void ListenWvw(bool on) {
        WvwClient::CContext* wvw = WvwClientContext();
        ClaimableClient::CContext* claimables = ClaimableClientContext();
        if (on && !m_wvw && wvw) {
            // Both pointers are stored together, so switching off undoes exactly what was
            // registered here. m_claimables may be null, and without a WvW context neither is
            // registered.
            m_wvw = wvw, m_claimables = claimables;
            wvw->RegisterNotify(this);
            if (claimables)
                claimables->RegisterNotify(this);
        } else if (!on && m_wvw) {
            m_wvw->UnregisterNotify(this);
            if (m_claimables)
                m_claimables->UnregisterNotify(this);
            m_wvw = nullptr, m_claimables = nullptr;
        }
    }
    // World events: their markers show while they run.
    void ListenEvents(bool on) {
        EventClient::CContext* events = EventClientContext();
        // The stored pointer doubles as the mark of being registered, which makes a second call
        // with the same value do nothing.
        if (on && events && !m_events) {
            events->RegisterNotify(this);
            m_events = events;
        } else if (!on && m_events) {
            m_events->UnregisterNotify(this);
            m_events = nullptr;
        }
    }
    // An event that was added, activated, changed or ended is reported alike, by key. The model
    // can learn the present state from IsEventActive.
    void EventChanged(uint32_t key) {
        if (m_model)
            m_model->OnEventChanged(key);
    }
    void OnEventAdded(uint32_t key) override { EventChanged(key); }
    void OnEventActivated(uint32_t key) override { EventChanged(key); }
    void OnEventChanged(uint32_t key) override { EventChanged(key); }
    void OnEventEnded(uint32_t key, uint8_t) override { EventChanged(key); }
    // The context empties and its listeners leave.
    void OnEventsReset() override {
        if (m_events)
            m_events->UnregisterNotify(this);
        // Cleared so that a later Listen(false) does not unregister again, and a later
        // Listen(true) can register anew.
        m_events = nullptr;
    }
    void OnObjectiveEvent(const void* objectiveDef, uint32_t map) override {
        if (m_model)
            m_model->OnWvwOwnerChanged(objectiveDef, map);
    }
    void OnOwnershipChanged() override {
        // A null definition with map 0 stands for a change that is not tied to one objective.
        if (m_model)
            m_model->OnWvwOwnerChanged(nullptr, 0);
    }
    void OnClaimableUpdated(ClaimableClient::CClaimableGuild*) override {
        // The claimable is not passed on, because the model knows objectives and not claimables;
        // it is told only that some claim changed.
        if (m_model)
            m_model->OnWvwClaimablesChanged();
    }
    static bool AnySectorRevealed(const SectorClient::CContext* sectors, const void* layoutMap) {
        const unsigned count = MapLayoutClient::MapLayoutListCount(layoutMap, CS::MAP_SECTOR_COUNT);
        for (unsigned s = 0; s < count; ++s) {
            const void* sector = MapLayoutClient::MapLayoutListRecord(layoutMap, CS::MAP_SECTORS, s, CS::SECTOR_BYTES);
            // Only the data id is read here, so the slot is asked for with the size of a record
            // header. AddSectorLabels also reads the name and asks for a whole sector definition.
            const void* record =
                sector ? CharClient::ProgressContentSlot(sector, CS::SECTOR_RECORD, ContentSchema::RECORD_HEADER_BYTES)
                       : nullptr;
            if (record && sectors->IsRevealed(CharClient::ProgressContentU32(record, ContentSchema::RECORD_DATA_ID)))
                return true;
        }
        return false;
    }
    void OnCharacterViewCreated(AgentView::CAvCharacter* view) override {
        if (m_model && view)
            m_model->OnCharacterViewCreated(view->GetAgentId());
    }
    void OnCharacterViewDestroyed(AgentView::CAvCharacter* view) override {
        if (m_model && view)
            m_model->OnCharacterViewDestroyed(view->GetAgentId());
    }
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override {
        if (m_model)
            m_model->OnControlledCharacterChanged(previous ? previous->GetAgentId() : 0);
    }
    void OnFloorChanged(int32_t, uint64_t, uint32_t) override {
        // The new floor is not passed along; GetCurrentFloor gives it when the model asks.
        if (m_model)
            m_model->OnFloorChanged();
    }

    // The model being notified, or null while Listen is off. The link does not own it: only Listen
    // writes it, and every callback has to test it.
    WmmContext* m_model = nullptr;
    // The sector context's news: a discovery, or a new discovered set,
    // brings the sector labels up to date.
    struct CSectorListener final : SectorClient::ISectorNotify {
        // Points back to the object that contains this listener, so it cannot outlive its target.
        // The other listeners below hold the same kind of pointer.
        CWmmGameLink* link;
        explicit CSectorListener(CWmmGameLink* owner) : link(owner) {}
        void OnRevealedChanged() override { Refresh(); }
        void OnSectorRevealed(const void*, bool) override { Refresh(); }
        void OnContextDestroyed() override {
            // The listener takes itself off the context that is going and clears the flag.
            // Listen(false) then has nothing left to remove, and Listen(true) can register with a
            // new context.
            if (SectorClient::CContext* sectors = SectorClientContext())
                sectors->RemoveListener(this);
            link->m_sectorsHeard = false;
        }
        void Refresh() const {
            if (link->m_model)
                link->m_model->RefreshSectorLabels();
        }
    };
    CSectorListener m_sectorListener{this};
    // The instance's information names its boundary: the model draws the
    // new one.
    struct CInstanceListener final : InstanceClient::IContextNotify {
        CWmmGameLink* link;
        explicit CInstanceListener(CWmmGameLink* owner) : link(owner) {}
        void OnInstanceInfo() override {
            if (link->m_model)
                link->m_model->RebuildInstanceBoundary();
        }
    };
    // The match shown to its observer or no longer: its cameras come or go.
    struct CPvpListener final : PvpVaraClient::IContextNotify {
        CWmmGameLink* link;
        explicit CPvpListener(CWmmGameLink* owner) : link(owner) {}
        void OnMatchViewChanged(bool) override {
            // The new state is not passed on, as IsMatchView and GetCameraPoints read it afresh.
            if (link->m_model)
                link->m_model->RebuildCameras();
        }
    };
    // The portal's news of the party's, the squad's and the guild's members,
    // and of the player's guild: the tracked players follow them.
    struct CMemberListener final : PortalClient::IContextNotify,
                                   PortalClient::IPartyNotify,
                                   PortalClient::ISquadNotify,
                                   PortalClient::IGroupNotify {
        CWmmGameLink* link;
        explicit CMemberListener(CWmmGameLink* owner) : link(owner) {}
        // Every piece of news leads to a full comparison instead of a single change to the table.
        // A member who leaves the party but is also in the guild therefore stays, with the same
        // key, and news that arrives twice does no harm.
        void Sync() const { link->SyncTrackedPlayers(true); }
        // The party and the squad (the two tell alike).
        void OnClientJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Sync(); }
        void OnClientLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Sync(); }
        void OnUserJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Sync(); }
        void OnUserLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Sync(); }
        // The guild's group.
        void OnMemberJoined(PortalClient::CGroup*, PortalClient::CUser*, const char16_t*) override { Sync(); }
        void OnMemberLeft(PortalClient::CGroup*, PortalClient::CUser*, const char16_t*) override { Sync(); }
        void OnGroupDeleted(PortalClient::CGroup*) override { Sync(); }
        void OnGroupReset(PortalClient::CGroup*, uint32_t) override { Sync(); }
        // The player's guild, a user going, the portal reset or going.
        void OnClientPlayerGuild(uint32_t) override { Sync(); }
        void OnUserDestroying(PortalClient::CUser*) override { Sync(); }
        void OnReset() override { Sync(); }
        // Only the registrations end here. The table keeps its rows until the next synchronisation
        // or until Listen is switched off.
        void OnContextDestroying() override { link->StopListeningMembers(); }
    };
    // A member placed in or taken out of a subgroup, the squad gone, the
    // account's flags sent again: each tracked member's relation anew.
    struct CRelationListener final : SquadClient::ISquadBroadcastNotify, AccountClient::IAccountFeatureNotify {
        CWmmGameLink* link;
        explicit CRelationListener(CWmmGameLink* owner) : link(owner) {}
        // Such news changes how a member is shown, not who is a member, so the tracked players are
        // refreshed without collecting the members again.
        void MemberSubgroupChanged(const Guid&, int32_t, int32_t) override { link->RefreshTracked(); }
        void MemberLeftSubgroup(const Guid&, uint32_t) override { link->RefreshTracked(); }
        void SquadCapacityChanged(uint32_t) override { link->RefreshTracked(); }
        void OnConfigFlagsChanged() override { link->RefreshTracked(); }
    };
    CMemberListener m_memberListener{this};
    CRelationListener m_relationListener{this};
    // The portal holding the member registrations, or null for none. It is compared with the
    // current context before use, as is m_squad.
    PortalClient::CContext* m_membersPortal = nullptr;
    SquadClient::CContext* m_squad = nullptr;
    bool m_accountHeard = false;
    TArray<TrackedMember> m_tracked;
    // Starts at 1 because key 0 would turn into a null handle.
    uint32_t m_nextTrackedKey = 1;
    CInstanceListener m_instanceListener{this};
    bool m_instanceHeard = false;
    CPvpListener m_pvpListener{this};
    bool m_pvpHeard = false;
    bool m_sectorsHeard = false;
    // The reset count under which the marker pointers held by the model were given out. GetMarkers
    // and ListenItems write it, and the marker queries compare against it.
    uint32_t m_markerResets = 0;
    // This pointer and m_events also serve as flags: not null means registered with that very
    // context, which is the one to unregister from.
    WvwClient::CContext* m_wvw = nullptr;
    ClaimableClient::CContext* m_claimables = nullptr;
    EventClient::CContext* m_events = nullptr;
};

// The link and the model are created and destroyed as a pair; s_model alone decides whether the
// pair exists.
CWmmGameLink* s_link = nullptr;
WmmContext* s_model = nullptr;

}  // namespace

// Null before WorldMapModelCreate and after WorldMapModelDestroy, so callers have to test it.
WmmContext* WorldMapModelGet() { return s_model; }

void WorldMapModelCreate() {
    // A second call keeps the existing model, and the pointers already handed out by
    // WorldMapModelGet stay good.
    if (s_model)
        return;
    // The link comes first because the model's constructor takes it.
    s_link = MemNew<CWmmGameLink>(MemCategoryGetWorldMap());
    s_model = MemNew<WmmContext>(MemCategoryGetWorldMap(), s_link);
}

void WorldMapModelDestroy() {
    // The reverse of the order of creation: the model was given the link, so the link has to exist
    // until the model is gone.
    MemDelete(s_model);
    s_model = nullptr;
    MemDelete(s_link);
    s_link = nullptr;
}
