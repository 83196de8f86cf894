// The second half of vl2-ui-dump --world-map: what the map and the HUD
// show beside the map itself, over the content set's own records (the
// coast's reward track and its items, the battlefield's WvW definition and
// track): a point of interest's tooltip with its distance following the
// hero, a map's name with its tooltip (its completion and the rewards its
// track has left), the map info anchor and the frame it opens, the frame
// on the battlefield with its participation and track bars, and the
// window buttons with what each click asks of the game.

#include "tools/UiDump/UiDumpWorldMap.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Widgets/MapInfo/MiAnchor.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/Ui/Widgets/Progress/PrWorldMap.h"
#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"
#include "Vara/Ui/Widgets/WorldMap/WmPointOfInterest.h"
#include "Vara/Ui/Widgets/WorldMap/WmWindowButtons.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;
using namespace Ui::WorldMap;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

namespace {

// These are the codes each widget procedure below is registered under at FrameCreate: MAP_CODE
// with WorldMapProc, ANCHOR_CODE with MiAnchorProc, INFO_CODE with MiFrameProc and BUTTONS_CODE
// with WmWindowButtonsProc.
constexpr uint32_t MAP_CODE = 46, ANCHOR_CODE = 27, INFO_CODE = 26, BUTTONS_CODE = 45;
// The pack is written to the temporary archive and loaded back under this one file id, so both
// calls in UiDumpWorldMapPanelsRun must use it.
constexpr uint32_t PACK_FILE = 7104;
constexpr uint32_t COAST = CONTENT_SET_PLAY_MAP_ID;
constexpr uint32_t LIGHTHOUSE_TEXT = CONTENT_SET_TEXT_POI_LIGHTHOUSE, COAST_TEXT = CONTENT_SET_TEXT_LABEL_COAST;

// One table serves two routes: TextOf hands the label names straight to the model, and
// UiDumpWorldMapPanelsRun publishes the whole table through a CTextTable for texts looked up by
// id. A page that shows a new text id needs its entry here.
constexpr TextEntry TEXTS[] = {
    {COAST_TEXT, u"Saltmarsh Coast"},
    {LIGHTHOUSE_TEXT, u"Tidewatch Lighthouse"},
    {CONTENT_SET_TEXT_WVW_MAP, u"Ashen Battlefield"},
    {49780, u"%num1%"},
    {WM_TEXT_SPACED, u"%str1%"},
    {WM_TEXT_DISTANCE_UNIT, u"units"},
    {WM_TEXT_ABOVE, u"above"},
    {WM_TEXT_BELOW, u"below"},
    {Ui::MapInfo::MI_BAR_TEXT_MAP, u"%str1% Completion"},
    {Ui::MapInfo::MI_BAR_TEXT_NO_MAP, u"World Completion"},
    {Ui::MapInfo::MI_BAR_TEXT_EMPTY, u""},
    {Ui::Progress::PR_TEXT_COUNT, u"%num1% / %num2%"},
    {WM_TEXT_REWARDS_SECTION, u"Map rewards"},
    {WM_TEXT_REWARDS_NEXT, u"Next reward"},
    {WM_TEXT_REWARDS_OTHERS, u"Also on this track"},
    {49467, u"<c=%str1%>%str2%</c>"},
    {183178, u"Trophy"},
    {49801, u"\n"},
    {CONTENT_SET_TEXT_ITEM_PELT, u"Wolf Pelt"},
    {CONTENT_SET_TEXT_ITEM_MEGAPHONE, u"Megaphone"},
    {CONTENT_SET_TEXT_ITEM_CHEST_KEY, u"Chest Key"},
    {Ui::MapInfo::MI_FRAME_TEXT_COORDINATOR, u"Season Track"},
    {Ui::MapInfo::MI_FRAME_TEXT_TIER_TITLE, u"%str1%: tier %num1%"},
    {Ui::MapInfo::MI_FRAME_TEXT_SECOND, u"Season bonus"},
    {Ui::MapInfo::MI_FRAME_TEXT_WVW, u"World War"},
    {Ui::MapInfo::MI_BAR_TEXT_PARTICIPATION, u"Participation"},
    {Ui::MapInfo::MI_BAR_TEXT_TRACK, u"War Track"},
    {Ui::MapInfo::MI_BAR_TEXT_TIER, u"Tier reached: "},
    {Ui::MapInfo::MI_BAR_TEXT_TIMER, u"%str1%:%str2%"},
};

// An unknown id gives an empty string, not null, so DecodeLabelText can pass the result on
// unchecked.
const char16_t* TextOf(uint32_t id) {
    for (const TextEntry& entry : TEXTS)
        if (entry.id == id)
            return entry.text;
    return u"";
}

// The coast's two labels (its name, the lighthouse north-east of the hero)
// and the hero, whose position the test moves.
class CPanelsGame final : public IWmmGame {
public:
    // Agent 1 is the hero and the only agent of this game. GetAgentPosition and FindCharacter
    // refuse any other id and leave the output as it was.
    uint32_t GetControlledAgentId() override { return 1; }
    bool GetAgentPosition(uint32_t agentId, Coord3f* out) override {
        return agentId == 1 ? (*out = hero, true) : false;
    }
    bool FindCharacter(uint32_t agentId, WmmCharacterInfo* out) override {
        if (agentId != 1)
            return false;
        *out = {0, true, 0};
        return true;
    }
    void GetCharacterViewAgents(TArray<uint32_t>* out) override { out->Add(1); }
    bool GetControlledFacing(Coord2f* out) override { return *out = {0, 1}, true; }
    bool IsWvwMap() override { return false; }
    int32_t GetCurrentFloor() override { return 1; }
    uint64_t GetZoneKey(const Coord3f&) override { return 0; }
    int32_t GetZoneFloor(uint64_t, const Coord3f&) override { return 1; }
    void Listen(WmmContext*, bool) override {}
    void GetLabels(TArray<WmmLabelDesc>* out) override {
        // The world position given to both labels is the lighthouse's: 8960 + 96 / 4 = 8984 and
        // 8960 − 128 / 4 = 8928, the coordinates its own label gets below. With the hero at the
        // origin it lies √(96² + 128²) = 160 units away. Moving the label means changing both
        // pairs of numbers, and the distance quoted in TooltipPages with them.
        auto desc = [](int32_t type, uint32_t text, uint32_t x, uint32_t y) {
            WmmLabelDesc d{};
            d.type = type;
            d.nameTextId = text;
            d.x = x, d.y = y;
            d.floor = 1;
            d.map.mapId = COAST;
            d.worldPosition = {96, 128, NAN};
            return d;
        };
        out->Add(desc(WORLD_MAP_LABEL_TYPE_MAP, COAST_TEXT, 8960, 9010));
        out->Add(desc(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, LIGHTHOUSE_TEXT, 8984, 8928));
    }
    // The answer comes before this call returns, so a caller must be ready for done to run inside
    // its own request. The text is a literal from TEXTS and stays valid afterwards.
    void DecodeLabelText(const WmmLabelTextRequest& request, WmmLabelTextDone done, void* param) override {
        done(param, TextOf(request.nameTextId));
    }
    bool IsCurrentMap(uint32_t mapId) override { return mapId == COAST; }

    Coord3f hero{0, 0, 0};
};

// Map 10's position (x, y) is the continent's (8960 + x / 4, 8960 − y / 4).
class CPanelsEnv final : public IWorldMapEnv {
public:
    // The map's 6144 units span 1536 on the continent, four to one, and both rectangles share the
    // centre (0, 0) = (8960, 8960), which is where the constants of the two conversions below come
    // from. The floor points at this object's own maps and the continent at its floor, so a copy
    // of the object would still point into the first one.
    CPanelsEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, COAST};
        floor.maps = maps;
        floor.mapCount = 1;
        floor.floorId = 1;
        continent = {1, &floor};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return COAST; }
    // The position is worked out from the hero at each call, so moving game->hero is enough to
    // move the player on the map. The game pointer must be set before the environment is
    // installed.
    bool GetPlayerPosition(Coord2f* at) override {
        return *at = {8960 + game->hero.x / 4, 8960 - game->hero.y / 4}, true;
    }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    WmmContext* GetModel() override { return model; }
    // This is the same conversion as GetPlayerPosition, for a point of the coast alone. North is
    // up on the map, so y is subtracted: (0, 60) becomes (8960, 8945).
    bool MapToContinent(Coord2f at, uint32_t mapId, Coord2f* out) override {
        if (mapId != COAST)
            return false;
        *out = {8960 + at.x / 4, 8960 - at.y / 4};
        return true;
    }
    bool HasPlayer() override { return true; }
    int32_t GetPlayerFloor() override { return 1; }
    bool PanelsAllowed() override { return true; }
    void GetMapCompletion(uint32_t mapId, Ui::UiMapCompletion* out) override {
        *out = mapId == COAST ? Ui::UiMapCompletion{2, 5, 0, 0, 1, 4, 0, 0, 0, 0, 3, 9} : Ui::UiMapCompletion{};
    }
    bool GetControlledWorldPosition(Coord3f* out) override { return *out = game->hero, true; }
    TextCoded GetMapName(uint32_t mapId) override { return mapId == COAST ? TextEncodeStr(COAST_TEXT) : TextCoded{}; }
    // The coast's track from the content: each tier's item, the hero's 10
    // points past the first tier.
    bool GetMapRewards(uint32_t mapId, WmMapRewards* out) override {
        namespace RTS = CharRewardTrackSchema;
        // The track exists only once the pack is loaded, so a failed lookup counts as a map
        // without rewards, just as another map's id does.
        const void* track =
            ContentContext()->FindByDataId(Content::CONTENT_TYPE_REWARD_TRACK, CONTENT_SET_REWARD_TRACK_COAST);
        if (mapId != COAST || !track)
            return false;
        const uint32_t count = CharClient::ProgressContentU32(track, RTS::TIER_COUNT);
        // A tier that cannot be read still adds a null item, which keeps each item's index equal
        // to its tier's. The index in next relies on that: 1 means the first tier is behind the
        // hero and the second comes next.
        for (uint32_t i = 0; i < count; ++i) {
            const void* tier = CharClient::ProgressContentElement(track, RTS::TIERS, i, RTS::TIER_BYTES);
            out->items.Add(tier ? CharClient::ProgressContentSlot(tier, RTS::TIER_ITEM) : nullptr);
        }
        out->next = 1;
        return true;
    }
    bool IsKeyDown(uint32_t) override { return false; }
    void Line(const char* text) override { std::printf("%s\n", text); }

    WorldMapData maps[1]{};
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    WmmContext* model = nullptr;
    CPanelsGame* game = nullptr;
};

// Time moves in steps of 50 ms, with the tween clock and the frame update given the same amount,
// so animations depend on the number of steps and not on the speed of the machine. The small
// tolerance absorbs the rounding of the summed floats: Run(0.2f) makes four steps and not a fifth.
void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
        g_tweenNow += 50;
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
}

// The rectangle is read at the moment of the call, so a frame still sliding or being laid out
// needs a Run first.
Coord2f Centre(uint32_t frameId) {
    const Rect2f r = FrameGetScreenRect(frameId);
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// The pointer moves to the spot before the press, and press and release share one position, so the
// button hovered is the button clicked.
void Click(Coord2f at) {
    MoveTo(at);
    Mouse(EVENT_MOUSE_DOWN, 0, at);
    Mouse(EVENT_MOUSE_UP, 0, at);
}

// The content's track of the WvW slot, the hero 15 points along it.
bool BattlefieldTrack(Ui::MapInfo::MiTrackState* out) {
    namespace RTS = CharRewardTrackSchema;
    // Without the track the function returns false and leaves the output untouched. The caller's
    // pointer is filled only after this check.
    const void* track =
        ContentContext()->FindByDataId(Content::CONTENT_TYPE_REWARD_TRACK, CONTENT_SET_REWARD_TRACK_WVW);
    if (!track)
        return false;
    out->track = track;
    out->points = 15;
    const uint32_t count = CharClient::ProgressContentU32(track, RTS::TIER_COUNT);
    // Thresholds and rewards grow together, one entry per tier, so the same index means the same
    // tier in both lists. An unreadable tier adds 0 and null instead of being skipped.
    for (uint32_t i = 0; i < count; ++i) {
        const void* tier = CharClient::ProgressContentElement(track, RTS::TIERS, i, RTS::TIER_BYTES);
        out->thresholds.Add(tier ? CharClient::ProgressContentU32(tier, RTS::TIER_THRESHOLD) : 0);
        out->rewards.Add(tier ? CharClient::ProgressContentSlot(tier, RTS::TIER_ITEM) : nullptr);
    }
    return true;
}

// The environment must be installed and the model started before this runs, because the labels are
// found through env->model. It opens the map, hovers each label in turn and destroys the map on
// both ways out.
void TooltipPages(CPanelsEnv* env, CPanelsGame* game) {
    const Coord2f screen = FrameGetScreenSize();
    const uint32_t map = FrameCreate(FrameGetRootId(), 0, MAP_CODE, WorldMapProc, nullptr);
    FrameSetPosSize(map, {0, 0}, screen);
    // Forty steps let the map finish opening, so the labels have their frames and final places
    // before they are looked up.
    Run(2.0f);
    auto* widget = static_cast<CWorldMap*>(FrameGetInstance(map));
    const uint32_t poi =
        widget->GetLabelFrame(env->model->FindLabel(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, LIGHTHOUSE_TEXT));
    const uint32_t name = widget->GetLabelFrame(env->model->FindLabel(WORLD_MAP_LABEL_TYPE_MAP, COAST_TEXT));
    // A frame id of 0 means the label got no frame. The ids are printed to tell which one is
    // lacking, and the map is destroyed here so that the later pages still start from an empty
    // root.
    if (!poi || !name) {
        std::printf("the coast's labels have no frames (point of interest %u, name %u)\n", poi, name);
        FrameDestroy(map);
        return;
    }
    MoveTo(Centre(poi));
    Run(1.0f);
    Step("the pointer on the lighthouse: its tooltip names it and reads its distance from the hero");
    // The pointer stays where it is, so a changed tooltip shows that the text follows the hero and
    // not the mouse. The lighthouse at (96, 128) is now 96 east and 68 north, and √(96² + 68²) is
    // 117.6, shown as 117.
    game->hero = {0, 60, 0};
    Run(0.5f);
    Step("the hero walks 60 units north: the distance follows (117 units)");

    MoveTo(Centre(name));
    Run(1.0f);
    Step("the pointer on the coast's name: its completion, the next reward of its track and the others left");
    // The pointer leaves the label and half a second passes before the map goes, so the tooltip is
    // not left open over a destroyed frame.
    MoveTo({4, 4});
    Run(0.5f);
    FrameDestroy(map);
    // This update passes no time: the frames run once after the destruction while the tween clock
    // stays where it was for the next page.
    FrameUpdate(0, 0, 0);
}

void MapInfoPages() {
    const Coord2f screen = FrameGetScreenSize();
    Ui::MapInfo::MiInfoSources sources;
    sources.coordinator = [](Ui::MapInfo::MiCoordinatorInfo* out) {
        // The tiers and the token are static because the filled record keeps their addresses after
        // the callback has returned.
        static constexpr Ui::MapInfo::MiCoordinatorEntry TIERS[] = {{10, 1, 0, 1}, {20, 1, 0, 2}, {30, 1, 0, 3}};
        static const int token = 0;
        *out = {&token, 20, 60, 40, TIERS, 3};
        return true;
    };
    sources.mapIsWvw = [] { return false; };
    sources.mapIsWvwHub = [] { return false; };
    // The sources go in before the anchor is created, so that the frames find them from their
    // first update.
    Ui::MapInfo::MiInfoSetSources(sources);
    const uint32_t anchor = FrameCreate(FrameGetRootId(), 0x30, ANCHOR_CODE, Ui::MapInfo::MiAnchorProc, nullptr);
    FrameSetPosSize(anchor, {screen.x - 360, 40}, {300, 200});
    Run(0.2f);
    const uint32_t image = FrameGetChild(anchor, 1);
    MoveTo(Centre(image));
    Run(0.5f);
    Step("the map info anchor hovered: its image at full opacity, and the map info frame it slides in with the "
         "season's two bars (20 of 60 points, the first of three tiers reached)");
    MoveTo({4, 4});
    // A full second passes after the pointer has left, so the dump shows the settled state and not
    // the middle of an animation.
    Run(1.0f);
    Step("the pointer gone from the anchor and its frame");
    FrameDestroy(anchor);
    FrameUpdate(0, 0, 0);

    // The battlefield: the content's WvW definition gives the participation
    // tiers, its track of the WvW slot the second bar.
    sources = {};
    // The sources were emptied first, so the season's coordinator no longer answers here and the
    // battlefield's callbacks are the only ones left.
    sources.mapIsWvw = [] { return true; };
    sources.mapIsWvwHub = [] { return false; };
    sources.wvwTrackActive = [] { return true; };
    Ui::MapInfo::MiInfoSetSources(sources);
    Ui::MapInfo::MiBarSources bars;
    // The meter's 120000 ms are the two minutes left and the timer's 125000 ms are 125 seconds,
    // the 02:05 of the dump. Both are constants, so the bars do not run down while Run advances
    // the frames.
    bars.meter = [](float* value, uint32_t* msLeft) {
        *value = 180;
        *msLeft = 120000;
        return true;
    };
    bars.timerMs = [](bool* frozen) {
        *frozen = false;
        return uint32_t{125000};
    };
    bars.onHub = [] { return false; };
    bars.track = BattlefieldTrack;
    Ui::MapInfo::MiBarSetSources(bars);
    Ui::MapInfo::MiParticipationTiers tiers;
    Ui::MapInfo::MiReadParticipationTiers(ContentContext()->GetWvwDef(), &tiers);
    // The count is tested before the last threshold is read, because with no tiers Count() − 1
    // would wrap round to a huge index.
    std::printf("the content's WvW definition: %u participation tiers, up to %.0f of %.0f\n",
                tiers.thresholds.Count(), tiers.thresholds.Count() ? double(tiers.thresholds[tiers.thresholds.Count() - 1]) : 0.0,
                double(tiers.maximum));
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0x30, INFO_CODE, Ui::MapInfo::MiFrameProc, nullptr);
    FrameSetPosSize(frame, {screen.x - 360, 40}, {300, 220});
    Run(1.0f);
    Step("the map info frame on the battlefield: the participation bar at 180 (the second tier, two minutes "
         "left, the match at 02:05) and the war track's bar at 15 of its second tier");
    FrameDestroy(frame);
    FrameUpdate(0, 0, 0);
    // The callbacks are cleared only after the frame that uses them is gone. BattlefieldTrack
    // reads the loaded content, which the caller releases at the end of the run, so it must not
    // stay installed.
    Ui::MapInfo::MiBarSetSources({});
    Ui::MapInfo::MiInfoSetSources({});
}

// Every action just prints a line, so the clicks show what would be asked of the game without
// quitting or touching a window.
void WindowButtonsPages() {
    Ui::WorldMap::WmWindowActions actions;
    actions.quit = [] { std::printf("the window buttons ask the prompt manager to quit\n"); };
    actions.windowed = [] { std::printf("the window buttons leave the full screen: mode 2, metric 25 cleared\n"); };
    actions.minimise = [] { std::printf("the window buttons minimise the game's window\n"); };
    Ui::WorldMap::WmWindowButtonsSetActions(actions);
    const Coord2f screen = FrameGetScreenSize();
    const uint32_t row = FrameCreate(FrameGetRootId(), 16, BUTTONS_CODE, Ui::WorldMap::WmWindowButtonsProc, nullptr);
    const Coord2f size = FrameGetNativeSize(row);
    // The row takes its own native size, and its position leaves a margin of 4 on each axis: x +
    // size.x + 4 is the screen's width. Asking for the size needs the row to exist already.
    FrameSetPosSize(row, {screen.x - size.x - 4, screen.y - size.y - 4}, size);
    Run(0.1f);
    Step("the window buttons in the top-right corner: quit, leave the full screen, minimise");
    const uint32_t minimise = FrameGetChild(row, Ui::WorldMap::WM_WINDOW_BUTTON_MINIMISE);
    MoveTo(Centre(minimise));
    // The press is sent without its release so that the pushed look can be dumped. The release
    // below, at the same spot, completes the click, which puts minimise first in the printed
    // order.
    Mouse(EVENT_MOUSE_DOWN, 0, Centre(minimise));
    Run(0.1f);
    Step("minimise held down: its pushed cell");
    Mouse(EVENT_MOUSE_UP, 0, Centre(minimise));
    for (uint32_t button : {Ui::WorldMap::WM_WINDOW_BUTTON_WINDOWED, Ui::WorldMap::WM_WINDOW_BUTTON_QUIT})
        Click(Centre(FrameGetChild(row, button)));
    Run(0.1f);
    Step("each button clicked: minimise, leave the full screen, quit");
    FrameDestroy(row);
    FrameUpdate(0, 0, 0);
    Ui::WorldMap::WmWindowButtonsSetActions({});
}

}  // namespace

void UiDumpWorldMapPanelsRun() {
    // The content's slot before the client context, whose content set the
    // pack becomes; the model's timers run on its agent world.
    ContentStartup();
    AgentStartup();
    // The caller's context is kept and put back at the end, so this run's content and agent world
    // stay in a client context of their own.
    PropContext* previous = PropContextGet();
    PropContext* client = PropContextCreate(PROP_CONTEXT_CLIENT);
    PropContextSet(client);
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/vl2-ui-dump-world-map-XXXXXX";
    const bool made = mkdtemp(folder) != nullptr;
    const std::string archivePath = std::string(folder) + "/WorldMap.dat";
    CTestContentArchive archive;
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    (void)pack.AddBytes(8);  // a slot at offset 0 reads as none
    ContentSetFillItems(&pack, global);
    ContentSetFillRewardTrack(&pack, global);
    ContentSetFillWvw(&pack, global);
    // The tests run from left to right and stop at the first failure: nothing is opened without a
    // folder, and nothing is loaded that was not written. A failure prints its line and still
    // reaches the clean-up below.
    if (!made || !archive.Open(archivePath) || !archive.Write(PACK_FILE, pack) || !CTestContentArchive::Load(PACK_FILE)) {
        std::printf("the world map's content did not load\n");
    } else {
        static CTextTable texts;
        texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
        // Both clocks stand still at fixed values, so whatever reads the time gives the same
        // output on every run.
        TimeSetOverride([] { return uint32_t{1000000}; }, [] { return TimeSecondsSince2001ToFileTime(800000000); });
        CAgentWorld* world = AgentWorldGet();
        // The agent world starts before the model and stops after it, since the model's timers run
        // on it.
        world->Start(AgentContextGet(), nullptr);
        {
            CPanelsGame game;
            // The optional lets the model be ended by reset at a chosen point. As a plain local it
            // would outlive env, which is declared after it, and would still be there when the
            // environment is cleared at the scope's end.
            std::optional<WmmContext> model(std::in_place, &game);
            CPanelsEnv env;
            env.model = &*model;
            env.game = &game;
            model->Start();
            WorldMapSetEnv(&env);
            TooltipPages(&env, &game);
            MapInfoPages();
            WindowButtonsPages();
            // The order matters: the widgets lose the environment first, then the model behind it
            // ends, and only then do env and game leave the scope.
            WorldMapSetEnv(nullptr);
            model.reset();
        }
        world->Stop();
        TimeSetOverride(nullptr, nullptr);
        ContentReleaseCommon();
    }
    // The archive is closed before its file is removed, and the file goes before the folder
    // because rmdir takes only an empty one.
    archive.Close();
    if (made) {
        unlink(archivePath.c_str());
        rmdir(folder);
    }
    // The earlier context becomes current again before the client one is destroyed, so the current
    // context is not a destroyed one.
    PropContextSet(previous);
    PropContextDestroy(client);
}
