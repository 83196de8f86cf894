#include "Vara/Main/MainWorldMap.h"

#include <cstdio>

#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Services/WorldMapCanvas/WorldMapCanvas.h"
#include "Vara/Ui/Services/WorldMapManagers/WmDataManager.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/WorldMapModel/WmmContext.h"

namespace {

void (*s_worldMapLine)(const char*) = nullptr;

void WorldMapLine(const char* format, const char* kind, unsigned count) {
    if (!s_worldMapLine)
        return;
    char text[160];
    std::snprintf(text, sizeof text, format, kind, count);
    s_worldMapLine(text);
}

// Prints the items as they come and go; trail dots are counted instead (one
// a second while the hero walks).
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
        if (model->GetModelType() != WORLD_MAP_MODEL_TYPE_TRAIL)
            WorldMapLine("Vl2: the world map removes the %s (%u items)", WmmModelTypeName(model->GetModelType()),
                         Count());
    }
    void OnModelsCleared() override {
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

// Other players' pings (one: map coordinates; several: continent
// coordinates) and strokes (continent coordinates) on the hero's floor,
// shown through the map's canvas.
class CWorldMapMessages final : public CharClient::IContextNotify {
public:
    void OnMapPoints(const CharClient::MapPoint* points, unsigned count, uint32_t, bool single) override {
        if (!count || !points)
            return;
        Ui::CWorldMapCanvas* canvas = Ui::WorldMapCanvas();
        if (single) {
            canvas->AddRemotePing({points[0].x, points[0].y}, Floor());
            return;
        }
        TArray<Coord2f> at;
        for (unsigned i = 0; i < count; ++i)
            at.Add({points[i].x, points[i].y});
        canvas->AddRemotePings(at.Data(), at.Count(), Floor());
    }
    void OnMapPointsEx(uint32_t playerId, uint32_t strokeId, const CharClient::MapPoint* points, unsigned count,
                       uint32_t) override {
        if (!count || !points)
            return;
        TArray<Coord2f> at;
        for (unsigned i = 0; i < count; ++i)
            at.Add({points[i].x, points[i].y});
        Ui::WorldMapCanvas()->AddRemoteStroke(playerId, static_cast<uint8_t>(strokeId), at.Data(), at.Count(), Floor());
    }

private:
    static uint32_t Floor() {
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return static_cast<uint32_t>(layout ? layout->GetFloor() : MapLayoutClient::FLOOR_NONE);
    }
};

CWorldMapMessages s_worldMapMessages;

void WorldMapShowAgent(uint32_t agentId, uint32_t ms) {
    if (WmmContext* model = WorldMapModelGet(); model && model->IsActive())
        model->ShowAgentTemporarily(agentId, ms);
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
}

// The view enters the world once its map is loaded: the transient items of
// the map before go, the model starts; leaving the game shuts it down.
void WorldMapLife(void*, View::ViewLifecycle op) {
    WmmContext* model = WorldMapModelGet();
    if (!model)
        return;
    // Its timers run on the agent world's clock.
    if (op == View::LIFE_ENTER_GAME && AgentWorldGet()) {
        model->ClearNavigationAndCameras();
        model->Start();
        WorldMapPrintContinent();
    } else if (op == View::LIFE_GAME_LEFT || op == View::LIFE_STOP) {
        model->Shutdown();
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
    if (CharClient::CContext* characters = CharClientContext())
        characters->AddNotify(&s_worldMapMessages);
    CharClient::CharCliSetShowAgentSink(WorldMapShowAgent);
    View::ViewSetStepSlot(View::STEP_WORLD_MAP_MODEL, WorldMapStep, nullptr);
    View::ViewSetContextSlot(View::CTX_WORLD_MAP_MODEL, WorldMapLife, nullptr);
}

void MainWorldMapStop() {
    WmmContext* model = WorldMapModelGet();
    if (!model)
        return;
    View::ViewSetStepSlot(View::STEP_WORLD_MAP_MODEL, nullptr, nullptr);
    View::ViewSetContextSlot(View::CTX_WORLD_MAP_MODEL, nullptr, nullptr);
    CharClient::CharCliSetShowAgentSink(nullptr);
    if (CharClient::CContext* characters = CharClientContext())
        characters->RemoveNotify(&s_worldMapMessages);
    model->Shutdown();
    model->RemoveListener(&s_worldMapLines);
    WorldMapModelDestroy();
    s_worldMapLine = nullptr;
}
