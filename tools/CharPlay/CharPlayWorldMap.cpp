// vl2-charplay's world-map steps.

#include "tools/CharPlay/CharPlayWorldMap.h"

#include <cstdarg>
#include <cstdio>

#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/WorldMapCanvas/WorldMapCanvas.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/WorldMapModel/WmmAgent.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "Vara/WorldMapModel/WmmResource.h"
#include "Vara/WorldMapModel/WmmTracked.h"
#include "Vara/World/Layout/MlCliNavigation.h"
#include "Vara/WorldMapModel/WmmStroke.h"
#include "tools/CharPlay/CharPlayAgent.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// One frame of the model is one step of the agent world.
constexpr float FRAME_SECONDS = 0.04f;

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("worldmap", format, args);
    va_end(args);
}

unsigned s_frame = 0;

// What an item is, for the transcript: its kind and what names it.
void Describe(const WmmModel* model, char* out, size_t size) {
    const char* kind = WmmModelTypeName(model->GetModelType());
    switch (model->GetModelType()) {
        case WORLD_MAP_MODEL_TYPE_AGENT:
            std::snprintf(out, size, "%s %u", kind, static_cast<const WmmAgent*>(model)->GetAgentId());
            return;
        case WORLD_MAP_MODEL_TYPE_MARKER: {
            const uint32_t key = static_cast<const WmmMarker*>(model)->GetInfo().eventKey;
            if (key)
                std::snprintf(out, size, "%s of event %u", kind, key);
            else
                std::snprintf(out, size, "%s", kind);
            return;
        }
        case WORLD_MAP_MODEL_TYPE_LABEL: {
            static const char* const LABEL_KINDS[WORLD_MAP_LABEL_TYPES] = {"floor", "map", "point", "region",
                                                                          "sector"};
            const auto* label = static_cast<const WmmLabel*>(model);
            const int32_t type = label->GetLabelType();
            std::snprintf(out, size, "%s %s of text %u", type >= 0 && type < WORLD_MAP_LABEL_TYPES ? LABEL_KINDS[type] : "?",
                          kind, label->GetNameTextId());
            return;
        }
        case WORLD_MAP_MODEL_TYPE_STROKE: {
            const auto* stroke = static_cast<const WmmStroke*>(model);
            std::snprintf(out, size, "%s %u of player %u", kind, unsigned{stroke->GetStrokeId()},
                          stroke->GetPlayerId());
            return;
        }
        case WORLD_MAP_MODEL_TYPE_PING:
        case WORLD_MAP_MODEL_TYPE_TRAIL: {
            const Coord2f at = model->GetPosition();
            std::snprintf(out, size, "%s at (%.0f, %.0f)", kind, static_cast<double>(at.x), static_cast<double>(at.y));
            return;
        }
        default:
            std::snprintf(out, size, "%s", kind);
    }
}

// The placed items' states: where each marker stands, on which floor, in
// which colour and for which agent; whether a resource node can be
// gathered; a shrine's art; a tracked player's floor.
void PrintItems(const WmmContext* model) {
    unsigned index = 0;
    while (const WmmModel* item = model->EnumModels(&index)) {
        const Coord2f at = item->GetPosition();
        const double x = at.x, y = at.y;
        switch (item->GetModelType()) {
            case WORLD_MAP_MODEL_TYPE_MARKER: {
                const WmmMarkerInfo& info = static_cast<const WmmMarker*>(item)->GetInfo();
                Print("frame %u: a marker at (%.0f, %.0f) on floor %d, colour %08X, agent %u", s_frame, x, y,
                      info.floor, info.color, info.agentId);
                break;
            }
            case WORLD_MAP_MODEL_TYPE_RESOURCE_NODE:
                Print("frame %u: a resource node at (%.0f, %.0f), %s", s_frame, x, y,
                      static_cast<const WmmResourceNode*>(item)->IsActive() ? "to gather" : "hidden");
                break;
            case WORLD_MAP_MODEL_TYPE_RES_SHRINE:
                Print("frame %u: a shrine at (%.0f, %.0f), art %u", s_frame, x, y,
                      static_cast<const WmmResShrine*>(item)->GetArt());
                break;
            case WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER: {
                const auto* tracked = static_cast<const WmmTrackedPlayer*>(item);
                Print("frame %u: a tracked player at (%.0f, %.0f) on floor %d, %s, icon %u", s_frame, x, y,
                      tracked->GetListedFloor(),
                      tracked->GetPlayerFlags() & WmmTrackedPlayer::FLAG_SHOWN ? "shown" : "hidden",
                      tracked->GetIconFileId());
                break;
            }
            default: break;
        }
    }
}

// What a map panel would be to the script's route: a renderer at zoom
// level 0 whose map units are the map's own.
class CRouteRenderer final : public IWmmRenderer {
public:
    float GetZoom() const override { return 0.0f; }
    float GetIconScale() const override { return 1.0f; }
    WmmFloorState GetFloorState() const override { return {1, 1, 1, 1.0f}; }
    void AddItem(IWmmRenderable*, uint32_t) override {}
    void RemoveItem(IWmmRenderable*) override {}
    void ResortItem(IWmmRenderable*, uint32_t) override {}
};

CRouteRenderer s_routeRenderer;
WmmNavigation* s_route = nullptr;
// What the route was at the last frame, to print it when it changes.
std::string s_routeShown;

// The route's links by their ends' node ids (destination end first), its
// full searches, the length its splices added and its chevrons.
std::string DescribeRoute(const WmmNavigation& route) {
    std::string links;
    for (const MapLayoutClient::CNavigationLink* link : route.GetRoute())
        links += (links.empty() ? "" : " ") + std::to_string(link->GetNode1()->GetId()) + "-" +
                 std::to_string(link->GetNode2()->GetId());
    char text[160];
    std::snprintf(text, sizeof text, "links %s, %u full search%s, %.0f spliced, %u chevrons",
                  links.empty() ? "none" : links.c_str(), route.GetFullSearchCount(),
                  route.GetFullSearchCount() == 1 ? "" : "es", static_cast<double>(route.GetSpliceCost()),
                  route.GetChevrons().Count());
    return text;
}

void PrintRouteIfChanged() {
    if (!s_route)
        return;
    const std::string now = DescribeRoute(*s_route);
    if (now != s_routeShown)
        Print("frame %u: the route: %s", s_frame, now.c_str());
    s_routeShown = now;
}

class CWorldMapPrinter final : public IWorldMapModelContextNotify {
public:
    void OnModelAdded(WmmModel* model) override { Line("adds", model); }
    void OnModelRemoved(WmmModel* model) override {
        Line("removes", model);
        if (model == s_route)
            ForgetRoute();
    }
    void OnModelsCleared() override {
        Print("frame %u: clears %u items", s_frame, WorldMapModelGet()->GetModelCount());
        ForgetRoute();
    }
    static void ForgetRoute() {
        if (!s_route)
            return;
        s_route->HideOnRenderer(&s_routeRenderer);
        s_route->RemoveRenderer(&s_routeRenderer);
        s_route = nullptr;
        s_routeShown.clear();
    }

private:
    static void Line(const char* what, const WmmModel* model) {
        char text[96];
        Describe(model, text, sizeof text);
        Print("frame %u: %s the %s (%u items)", s_frame, what, text, WorldMapModelGet()->GetModelCount());
    }
};

CWorldMapPrinter s_printer;

}  // namespace

bool CharPlayWorldMapCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    WmmContext* model = WorldMapModelGet();
    *ok = true;
    if (name == "worldmap-start" && n.empty()) {
        // As the client does: the model exists with the game, hears the
        // server, and starts once the world is entered.
        if (!model) {
            WorldMapModelCreate();
            model = WorldMapModelGet();
            model->AddListener(&s_printer);
            Ui::WorldMapCanvasListenToServer(true);
        }
        // The map is entered first: the layout follows the controlled
        // character from then on.
        if (MapLayoutClient::CContext* layout = MapLayoutClientContext())
            layout->OnMapEnter();
        model->Start();
        Print("frame %u: the model is %s with %u items", s_frame, model->IsActive() ? "active" : "inactive",
              model->GetModelCount());
    } else if (name == "worldmap-frames" && n.size() == 1) {
        // Frames of the world and the model: timers fire in the world's
        // step, the model and the canvas advance after it.
        for (uint32_t i = 0; i < n[0] && *ok; ++i) {
            ++s_frame;
            bool stepped = true;
            CharPlayAgentCall("agent-step", {1}, &stepped);
            *ok = stepped;
            if (model) {
                model->Advance(FRAME_SECONDS);
                Ui::WorldMapCanvas()->Advance(FRAME_SECONDS);
                PrintRouteIfChanged();
            }
        }
    } else if (name == "worldmap-status" && n.empty()) {
        *ok = model != nullptr;
        if (!model)
            return true;
        unsigned counts[WORLD_MAP_MODEL_TYPES] = {};
        unsigned index = 0;
        while (const WmmModel* item = model->EnumModels(&index))
            ++counts[item->GetModelType()];
        std::string line;
        for (int32_t type = 0; type < WORLD_MAP_MODEL_TYPES; ++type)
            if (counts[type])
                line += " " + std::to_string(counts[type]) + " " + WmmModelTypeName(type);
        Print("frame %u: %u items:%s", s_frame, model->GetModelCount(), line.empty() ? " none" : line.c_str());
    } else if (name == "worldmap-items" && n.empty() && model) {
        PrintItems(model);
    } else if (name == "worldmap-route" && n.size() == 2 && model && !s_route) {
        // As the compass leads the player to a waypoint: a route to the map
        // position (x, y), shown on a map panel.
        s_route = model->CreateNavigation({static_cast<float>(static_cast<int32_t>(n[0])),
                                           static_cast<float>(static_cast<int32_t>(n[1])), 0.0f});
        s_route->AddRenderer(&s_routeRenderer, 0, 0.0f);
        s_route->ShowOnRenderer(&s_routeRenderer);
        PrintRouteIfChanged();
    } else if (name == "worldmap-route-end" && n.empty() && model && s_route) {
        WmmNavigation* route = s_route;
        CWorldMapPrinter::ForgetRoute();
        *ok = model->DestroyNavigation(route);
    } else if (name == "worldmap-party" && n.size() == 1) {
        // The player's party as the portal tells it: another player's portal
        // user (Rook's) joins it (1) or leaves it (0).
        static constexpr char PARTY[] = "0000D0A1-0000-0000-0000-00000000D0A1";
        static constexpr char ROOK[] = "B2B2B2B2-B2B2-B2B2-B2B2-B2B2B2B2B2B2";
        CharPlayPortalChannel(std::string("<Event><Channel>") + PARTY +
                              "</Channel><Type>vl2:Party.Ui?</Type><Members><User><UserId>" + CHARPLAY_PLAYER_ID +
                              "</UserId><UserName>Hero</UserName><Role>admin</Role></User><User><UserId>" + ROOK +
                              "</UserId><UserName>Rook</UserName><Role>" + (n[0] ? "member" : "none") +
                              "</Role></User></Members></Event>");
        const PortalClient::CContext* portal = PortalClientContextGet();
        const PortalClient::CChannel* party = portal ? portal->GetClientParty() : nullptr;
        Print("the party has %u members", party ? party->MemberCount() : 0);
    } else if (name == "worldmap-squad" && n.size() == 1) {
        // The squad the hero leads as the portal tells it: Rook joins it
        // (1), in the hero's subgroup, or leaves it (0).
        static constexpr char ROOK[] = "B2B2B2B2-B2B2-B2B2-B2B2-B2B2B2B2B2B2";
        CharPlayPortalChannel(std::string("<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type>"
                                          "<NewBeginning/><Members><User><UserId>") +
                              CHARPLAY_PLAYER_ID + "</UserId><Role>admin</Role></User>" +
                              (n[0] ? std::string("<User><UserId>") + ROOK + "</UserId><UserName>Rook</UserName>"
                                                                              "<Role>member</Role></User>"
                                    : std::string()) +
                              "</Members></Event>");
        const PortalClient::CContext* portal = PortalClientContextGet();
        const PortalClient::CChannel* squad = portal ? portal->GetClientSquad() : nullptr;
        Print("the squad has %u members", squad ? squad->MemberCount() : 0);
    } else if (name == "worldmap-stop" && n.empty()) {
        *ok = model != nullptr;
        if (model)
            model->Shutdown();
    } else {
        return false;
    }
    return true;
}

void CharPlayWorldMapStop() {
    WmmContext* model = WorldMapModelGet();
    if (!model)
        return;
    model->Shutdown();
    Ui::WorldMapCanvasListenToServer(false);
    model->RemoveListener(&s_printer);
    WorldMapModelDestroy();
}
