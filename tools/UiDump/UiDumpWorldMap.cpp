// The world-map form of vl2-ui-dump. After each step it prints the frame
// tree and the draw list; the input goes through the frame system as the
// client context hands it over, and what the map asks of the game (the
// canvas's pings and strokes, the waypoints, the redirect's requests) is
// printed as it goes.

#include "tools/UiDump/UiDumpWorldMap.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapItemImagePaged.h"
#include "Vara/Ui/Widgets/MapInfo/MiMeter.h"
#include "Vara/Ui/Widgets/MapInstanceRedirect/MapInstanceRedirectDlg.h"
#include "Vara/Ui/Widgets/WorldMap/WmObjectFilter.h"
#include "Vara/Ui/Widgets/WorldMap/WmWaypointSelect.h"
#include "Vara/Ui/Widgets/WorldMap/WmZoomChanger.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;
using namespace Ui::WorldMap;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

namespace {

// Plays fixed scripts of input against the world map and prints what comes of them, one run for
// the map with its meters and redirect dialog and one for the map's renderer. Each run installs a
// text table, a property context, a fixed clock and a scripted game environment, and only then
// creates the map. A step changes input or state, lets Run advance the frames and then prints. The
// environments are locals registered by pointer, so each run unregisters its own before returning.
// The clock variable is shared by both runs and is not reset between them.
constexpr uint32_t MAP_CODE = 46, REDIRECT_CODE = 58, METERS_CODE = 3;

constexpr TextEntry TEXTS[] = {
    {49177, u"%num1% %str1%"},
    {49789, u""},
    {49779, u", "},
    {49787, u"%str1%"},
    {49780, u"%num1%"},
    {48963, u"minute[s]"},
    {47546, u"second[s]"},
    {47578, u"min"},
    {47687, u"sec"},
    {Ui::MapInfo::MI_METER_TEXT, u"%num1% / %num2%"},
    {Ui::MapInstanceRedirect::MIR_TEXT_TITLE, u"Leaving the instance"},
    {Ui::MapInstanceRedirect::MIR_TEXT_TIME, u"You will be moved in %str1%."},
    {Ui::MapInstanceRedirect::MIR_TEXT_LEAVE, u"Leave now"},
    {Ui::MapInstanceRedirect::MIR_TEXT_HIDE, u"Stay"},
    {Ui::MapInstanceRedirect::MIR_TEXT_BUFF, u"Meanwhile:"},
};

// Seconds since 2001, as the time override reports them. Run doesn't advance this value: it moves
// just where the redirect's countdown increments it, so the clock stands still in the other steps.
uint32_t s_now = 800000000;

// A continent of two floors: the current map (10) and a neighbour on the
// first, a cave (41) under the current map on the second.
class CDumpEnv final : public IWorldMapEnv {
public:
    // The continent points at the floors and the floors at the maps, all inside this object, so a
    // copy would still refer to the first one. The cave spans 8448 to 9472, inside the current
    // map's 8192 to 9728, and both centre on 8960, where GetPlayerPosition puts the player.
    CDumpEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        maps[1] = WorldMapData{{-1000, -1000, 1000, 1000}, {6400, 8448, 8128, 9984}, nullptr, 0, 12};
        maps[2] = WorldMapData{{-1000, -1000, 1000, 1000}, {8448, 8448, 9472, 9472}, nullptr, 0, 41};
        floors[0].maps = maps;
        floors[0].mapCount = 2;
        floors[0].floorId = 1;
        // Both floors take slices of the one array: entries 0 and 1 are the first floor's and
        // entry 2 the second's. Adding a map means adjusting these offsets and counts.
        floors[1].maps = maps + 2;
        floors[1].mapCount = 1;
        floors[1].floorId = 2;
        continent = {2, floors};
        for (uint32_t i = 0; i < 4; ++i) {
            // The ids come from the popup's own configuration list, so GetMarkerDefOfConfig finds
            // a definition for each of these four entries and returns null for other ids.
            defs[i].id = WM_MARKER_POPUP_CONFIGS[i];
            defs[i].iconFileId = 291240 + i;
        }
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    // The comma stores the position first and then makes true the returned value.
    bool GetPlayerPosition(Coord2f* at) override { return *at = {8960, 8960}, true; }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    bool HasPlayer() override { return true; }
    int32_t GetPlayerFloor() override { return 1; }
    bool HasGroupWaypoints() override { return true; }
    const MarkerClient::MarkerDef* GetMarkerDefOfConfig(uint32_t configId) override {
        for (const MarkerClient::MarkerDef& def : defs)
            if (def.id == configId)
                return &def;
        return nullptr;
    }
    void SetWaypoint(Coord2f at, uint32_t type) override {
        std::printf("request 119: the waypoint of type %u at %.0f, %.0f\n", type, double(at.x), double(at.y));
    }
    void CanvasBegin(Coord2f at, int32_t floor) override {
        std::printf("the canvas begins at %.0f, %.0f on floor %d\n", double(at.x), double(at.y), int(floor));
    }
    // Moves are merely counted here. CanvasEnd reads the count to tell a click from a drag.
    void CanvasMove(Coord2f) override { ++moves; }
    void CanvasEnd(Coord2f at, int32_t) override {
        // With no move since the last end, the gesture is printed as a ping; with one or more it
        // is a stroke.
        std::printf("the canvas ends at %.0f, %.0f after %u moves (request %s)\n", double(at.x), double(at.y), moves,
                    moves ? "92, a stroke" : "91, a ping");
        // Without this reset a click after a drag would be reported as a stroke.
        moves = 0;
    }
    void CanvasCancel() override {}
    // Key 0 is Alt and key 2 is Shift; other keys read as up. The script sets the two flags around
    // the input they should affect.
    bool IsKeyDown(uint32_t key) override { return key == 0 ? alt : key == 2 ? shift : false; }
    uint32_t GetHiddenCategories() override { return hidden; }
    void Line(const char* text) override { std::printf("%s\n", text); }

    WorldMapData maps[3]{};
    WorldMapDataFloor floors[2]{};
    WorldMapDataContinent continent{};
    MarkerClient::MarkerDef defs[4];
    bool alt = false, shift = false;
    uint32_t hidden = 0, moves = 0;
};

// Advances in frames of 0.05 s and moves the tween clock by the matching 50 ms before each update.
// The small tolerance keeps rounding in the summed floats from adding a frame: Run(0.3f) makes six
// updates, not seven. Run(0.05f) makes exactly one.
void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
        g_tweenNow += 50;
        FrameUpdate(0.05f, 0, 0);
    }
}

// The result is in screen coordinates, which is what Click and Drag take.
Coord2f Centre(uint32_t frameId) {
    const Rect2f r = FrameGetScreenRect(frameId);
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

void Click(Coord2f at) {
    MoveTo(at);
    Mouse(EVENT_MOUSE_DOWN, 0, at);
    Mouse(EVENT_MOUSE_UP, 0, at);
}

// A key code as the map's input registration hands it over.
void KeyCode(uint32_t map, uint32_t code, bool down) {
    FrameKeyRecord key{code, 0, 0, 0};
    FrameMsgSend(FrameFromId(map), down ? FRAME_MSG_KEYCODE_DOWN : FRAME_MSG_KEYCODE_UP, &key, nullptr);
}

void Drag(Coord2f from, Coord2f to) {
    MoveTo(from);
    Mouse(EVENT_MOUSE_DOWN, 0, from);
    // Four equal moves, the last of them on the end point, so the release happens where the
    // pointer already is. A drag 80 units to the right moves 20 at a time.
    for (int i = 1; i <= 4; ++i)
        MoveTo({from.x + (to.x - from.x) * float(i) / 4, from.y + (to.y - from.y) * float(i) / 4});
    Mouse(EVENT_MOUSE_UP, 0, to);
}

}  // namespace

// The order of set-up matters: texts, clock and environment are in place before the map is
// created, because the map may ask for them from its first message on. The later steps build on
// the earlier ones, so moving or dropping one changes the output of those after it.
void UiDumpWorldMapRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    // Static, so the published table outlives this call.
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    // The lambda reads the variable at each call, so raising it later changes the time the widgets
    // see.
    TimeSetOverride(nullptr, [] { return TimeSecondsSince2001ToFileTime(s_now); });
    CDumpEnv env;
    WorldMapSetEnv(&env);
    const Coord2f screen = FrameGetScreenSize();
    const uint32_t map = FrameCreate(FrameGetRootId(), 0, MAP_CODE, WorldMapProc, nullptr);
    FrameSetPosSize(map, {0, 0}, screen);
    Run(0.3f);
    Step("the map opens: mid-opening, zooming in from far out");
    Run(1.5f);
    Step("open at level 0 over the player, with the floor changer, the zoom bar and the filter");

    const Coord2f middle{screen.x / 2, screen.y / 2};
    MoveTo(middle);
    env.shift = true;
    FrameMouseRecord wheel{120, 0, 0, 0, 1, 0, 0};
    // The wheel message goes directly to the map's frame, so its position has to be converted from
    // screen to local coordinates by hand.
    const Coord2f local = FrameScreenToLocal(map, middle);
    wheel.x = local.x, wheel.y = local.y;
    FrameMsgSend(FrameFromId(map), FRAME_MSG_MOUSE_WHEEL, &wheel, nullptr);
    // Released before the frames run, so Shift counts for the wheel message alone.
    env.shift = false;
    Run(0.5f);
    Step("Shift and the wheel: a floor up, the floor changer follows");

    Drag(middle, {middle.x + 120, middle.y + 40});
    Run(0.5f);
    Step("a drag pans the map");
    env.shift = true;
    // Shift is given in both forms, as the flag IsKeyDown reports and as a key message to the map.
    // Both are taken back after the drag, or the later clicks would still be made with Shift held.
    KeyCode(map, 2, true);
    Click({middle.x - 60, middle.y});
    Drag({middle.x - 60, middle.y + 30}, {middle.x + 20, middle.y + 60});
    KeyCode(map, 2, false);
    env.shift = false;
    Run(0.2f);
    Step("with Shift a click and a drag: a ping and a stroke through the canvas");

    const uint32_t filter = FrameGetChild(map, WORLD_MAP_CHILD_OBJECT_FILTER);
    // If the child isn't there, the click is skipped and the step still prints, so the dump shows
    // the filter unchanged. The clicks on the zoom bar, the popup and the leave button are guarded
    // in the same way.
    if (const uint32_t toggle = FrameGetChild(filter, 0))
        Click(Centre(toggle));
    Run(0.2f);
    Step("the marker filter unfolds: a check button per category");

    if (const uint32_t zoom = FrameGetChild(map, WORLD_MAP_CHILD_ZOOM_CHANGER))
        if (const uint32_t less = FrameGetChild(zoom, 1))
            Click(Centre(less));
    Run(0.6f);
    Step("the zoom bar's less-detail button: a quarter step out");

    env.alt = true;
    Click({middle.x + 80, middle.y - 60});
    env.alt = false;
    Run(0.2f);
    Step("Alt-click with the group's rights: the marker popup");
    // The popup's buttons are children of the dialog's page frame, not of the dialog, and are
    // counted from 0, so child 1 is the second. Choosing it should show up as a line printed by
    // SetWaypoint.
    if (const uint32_t popup = FrameGetChild(map, WM_MARKER_POPUP_CODE))
        if (const uint32_t second = FrameGetChild(CtlDialogGetPageFrame(popup), 1))
            Click(Centre(second));
    Run(0.2f);
    Step("the popup's second waypoint chosen: the popup closes");

    KeyCode(map, 9, true);
    KeyCode(map, 9, false);
    // Forty frames, to give the closing zoom time to finish. This run has no FrameDestroy for the
    // map and relies on Escape to take it away, whereas the render run destroys its own.
    Run(2.0f);
    Step("Escape: the map zooms back to the player and goes");

    // The loading map's meters and the instance's redirect.
    Ui::MapInfo::MiMeterSources meterSources;
    // With no character and no pings allowed, the row has just the completion figures set below to
    // show.
    meterSources.hasCharacter = [] { return false; };
    meterSources.pingsAllowed = [] { return false; };
    Ui::MapInfo::MiMeterSetSources(meterSources);
    const uint32_t meters = FrameCreate(FrameGetRootId(), 0, METERS_CODE, Ui::MapInfo::MiMeterRowProc, nullptr);
    FrameSetPosSize(meters, {0, screen.y - 80}, {screen.x, 40});
    // The cast relies on the frame having been created with MiMeterRowProc.
    static_cast<Ui::MapInfo::CMiMeterRow*>(FrameGetInstance(meters))
        ->SetCompletion(Ui::UiMapCompletion{2, 5, 0, 3, 1, 4, 0, 0, 0, 0, 3, 12});
    Run(0.2f);
    Step("the map-completion meters: tasks, points of interest and challenges; none of kinds 1 and 3");
    // The row goes before its sources are emptied, so it is never updated without them.
    FrameDestroy(meters);
    Ui::MapInfo::MiMeterSetSources({});

    Ui::MapInstanceRedirect::MirSinks sinks;
    sinks.leave = [] {
        std::printf("request 305: leave the instance now\n");
        return true;
    };
    sinks.chatLine = [](const char16_t* coded) {
        // The table's strings decode at once.
        TextDecodeAsync(TextCoded(coded), [](void*, const char16_t* text) {
            std::printf("the chat's line: \"%s\"\n", Narrow(text).c_str());
        }, nullptr);
    };
    sinks.interfaceHidden = [](bool hidden) { std::printf("the interface %s\n", hidden ? "hides" : "shows"); };
    // Installed before the dialog exists, so that nothing it reports while opening is lost. The
    // lambdas capture nothing and can outlive this local struct.
    Ui::MapInstanceRedirect::MirSetSinks(sinks);
    const uint32_t redirect =
        CtlDialogCreate(FrameGetRootId(), 0x14, REDIRECT_CODE, 0, Ui::MapInstanceRedirect::MapInstanceRedirectProc, nullptr);
    const uint32_t page = CtlDialogGetPageFrame(redirect);
    Ui::MapInstanceRedirect::MapInstanceRedirectPageOp(page, 2, 65, 0);
    Run(0.5f);
    Step("the redirect dialog: 65 s left");
    for (int i = 0; i < 10; ++i) {
        // Both clocks have to move: this one for the time override, and Run for frames and tweens.
        // Starting from 65 s, ten rounds leave 55 s and pass the 60 s mark once, on the fifth
        // round, which is what the warning needs.
        ++s_now;
        Run(1.0f);
    }
    Step("ten seconds on: the minute's warning was posted once");
    if (const uint32_t leave = FrameGetChild(page, Ui::MapInstanceRedirect::MIR_CHILD_LEAVE))
        Click(Centre(leave));
    Run(0.2f);
    Step("leave now clicked");
    // Taken down in reverse: first the dialog, then its sinks, then the environment, which is a
    // local of this function, and last the clock and the property context.
    FrameDestroy(redirect);
    Ui::MapInstanceRedirect::MirSetSinks({});
    WorldMapSetEnv(nullptr);
    TimeSetOverride(nullptr, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(props);
    // Called after this run's environment, clock and property context are gone, so it can't depend
    // on any of them.
    UiDumpWorldMapPanelsRun();
}

namespace {

// The render form's floors: each level's image of the generated continent's
// size, every page one colour (two tones a level in a checker, floor 2 in
// blues).
constexpr uint32_t RENDER_FLOOR_SIDE = 16384;
// Floor and level are packed as decimal digits, so a level must stay below 10. Floor 2 at level 3
// gives 880023, and CSolidPages takes it apart again: 23 / 10 = 2 and 23 % 10 = 3.
constexpr uint32_t RenderImageId(uint32_t floor, uint32_t level) { return 880000 + floor * 10 + level; }

class CSolidPages final : public Ui::WorldMap::IWmPlaneImage {
public:
    explicit CSolidPages(uint32_t fileId) : m_floor((fileId - 880000) / 10), m_level((fileId - 880000) % 10) {}
    // The cache owns the textures. An entry can be null if its texture couldn't be made, hence the
    // test.
    ~CSolidPages() {
        for (auto& [key, texture] : m_pages)
            if (texture)
                texture->Release();
    }
    // Every page counts as present and loaded at once, so the dump doesn't depend on loading time.
    bool IsReady() override { return true; }
    bool HasPage(uint32_t, Coord2u) override { return true; }
    bool RequestPage(uint32_t, Coord2u) override { return true; }
    GrTexture* GetPage(uint32_t, Coord2u page) override {
        // A reference into the map: the first request for a page inserts null, and the assignment
        // below fills the cached entry itself. The returned pointer stays the cache's, as no
        // reference is added for the caller.
        GrTexture*& texture = m_pages[{page.x, page.y}];
        static constexpr uint32_t TONES[4][2] = {
            {0xFFD8C8A0, 0xFFC0AE84}, {0xFFB0B0B0, 0xFF989898}, {0xFF98C088, 0xFF80A870}, {0xFF909090, 0xFF787878}};
        if (!texture)
            texture = GrBuildColorTextureDefault(m_floor == 2 ? ((page.x + page.y) & 1 ? 0xFF7880A8 : 0xFF8890B8)
                                                              : TONES[m_level & 3][(page.x + page.y) & 1]);
        return texture;
    }
    // Deletes the object, so an instance must come from new, as OpenSolidPages makes it, and must
    // not be used after this call.
    void Release() override { delete this; }

private:
    uint32_t m_floor, m_level;
    std::map<std::pair<uint32_t, uint32_t>, GrTexture*> m_pages;
};

Ui::WorldMap::IWmPlaneImage* OpenSolidPages(uint32_t fileId) { return new CSolidPages(fileId); }

class CRenderEnv final : public IWorldMapEnv {
public:
    // Unlike in CDumpEnv, both floors list the same three maps, so a change of floor shows in the
    // page colours alone. The pointers again lead into this object, so it must not be copied while
    // in use.
    CRenderEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        maps[1] = WorldMapData{{-1000, -1000, 1000, 1000}, {6400, 8448, 8128, 9984}, nullptr, 0, 12};
        maps[2] = WorldMapData{{-1000, -1000, 1000, 1000}, {9792, 6912, 11072, 8704}, nullptr, 0, 14};
        for (uint32_t f = 0; f < 2; ++f) {
            floors[f].maps = maps;
            floors[f].mapCount = 3;
            floors[f].floorId = f + 1;
            floors[f].width = floors[f].height = RENDER_FLOOR_SIDE;
            floors[f].clampedView = {0, 0, float(RENDER_FLOOR_SIDE), float(RENDER_FLOOR_SIDE)};
            for (uint32_t level = 0; level < 4; ++level)
                floors[f].zoom[level * 2] = {RenderImageId(f + 1, level), RENDER_FLOOR_SIDE >> level,
                                             RENDER_FLOOR_SIDE >> level};
        }
        continent = {2, floors};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override { return *at = {8960, 8960}, true; }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    bool GetRevealedMaps(int32_t, TBitArray* out) override {
        // Bits 0 and 1 stand for the first two entries of the map array, on either floor. The
        // third map stays unrevealed, and the first step of the run shows it dimmed.
        out->Set(0);
        out->Set(1);
        return true;
    }
    bool HasPlayer() override { return true; }
    int32_t GetPlayerFloor() override { return 1; }
    void CanvasBegin(Coord2f at, int32_t floor) override {
        std::printf("the canvas begins at %.0f, %.0f on floor %d\n", double(at.x), double(at.y), int(floor));
    }
    void CanvasMove(Coord2f) override { ++moves; }
    void CanvasEnd(Coord2f at, int32_t floor) override {
        std::printf("the canvas ends at %.0f, %.0f on floor %d after %u moves (request %s)\n", double(at.x),
                    double(at.y), int(floor), moves, moves ? "92, a stroke" : "91, a ping");
        // Starts the next gesture at zero, so the click and the drag of the last step are told
        // apart.
        moves = 0;
    }
    void CanvasCancel() override {}
    bool IsKeyDown(uint32_t key) override { return key == 2 ? shift : false; }
    void Line(const char* text) override { std::printf("%s\n", text); }

    WorldMapData maps[3]{};
    WorldMapDataFloor floors[2]{};
    WorldMapDataContinent continent{};
    bool shift = false;
    uint32_t moves = 0;
};

// Prints the renderer's state as one summary before a step. If the map has no manager, for example
// once it is gone, nothing is printed.
void RendererLine(uint32_t map) {
    const Ui::WorldMapManagers::CWmRenderManager* manager = WorldMapGetManager(map);
    if (!manager)
        return;
    const Ui::WorldMap::CWorldMapRenderer& renderer = manager->GetRenderer();
    TArray<Ui::WorldMap::WmChunkDraw> draws;
    renderer.GetDraws(&draws);
    unsigned perLevel[4] = {};
    for (uint32_t level = 0; level < 4; ++level) {
        TArray<Ui::WorldMap::WmChunkDraw> own;
        // Asks each plane for its own chunks, so that a dump shows which levels are still being
        // drawn during a change of zoom.
        renderer.GetPlane(level).GetDraws(&own);
        perLevel[level] = own.Count();
    }
    unsigned revealed = 0;
    // The bool adds 0 or 1. The bound 3 matches the number of maps in CRenderEnv, and so does the
    // 3 in the printed text.
    for (unsigned m = 0; m < 3; ++m)
        revealed += renderer.IsMapRevealed(m);
    std::printf("the renderer: floor %d (asked %d, before %d), fade %.2f, level %.2f, plane %u active, chunks "
                "%u/%u/%u/%u of levels 0-3, %u of 3 maps revealed\n",
                int(renderer.GetFloor()), int(renderer.GetPendingFloor()), int(renderer.GetPreviousFloor()),
                double(renderer.GetFloorFade()), double(manager->GetZoomLevel()), unsigned(renderer.GetActivePlane()),
                perLevel[0], perLevel[1], perLevel[2], perLevel[3], revealed);
    std::printf("the clouds: opacity %u, scrolled %.3f and %.3f of their widths\n", renderer.GetCloudOpacity(),
                double(renderer.GetCloudScroll(0)), double(renderer.GetCloudScroll(1)));
}

}  // namespace

void UiDumpWorldMapRenderRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    TimeSetOverride(nullptr, [] { return TimeSecondsSince2001ToFileTime(s_now); });
    // Must be in place before the map is created, so that its planes open their images through
    // OpenSolidPages from the start.
    Ui::WorldMap::WorldMapPlaneSetOpener(OpenSolidPages);
    CRenderEnv env;
    WorldMapSetEnv(&env);
    const Coord2f screen = FrameGetScreenSize();
    const uint32_t map = FrameCreate(FrameGetRootId(), 0, MAP_CODE, WorldMapProc, nullptr);
    FrameSetPosSize(map, {0, 0}, screen);
    Run(2.0f);
    RendererLine(map);
    Step("open at level 0 over the player: level 0's chunks about the view, the third map dimmed");

    if (Ui::WorldMapManagers::CWmRenderManager* manager = WorldMapGetManager(map))
        manager->ZoomToLevel(2.0f, {9300, 8600}, true);
    Run(3.0f);
    RendererLine(map);
    Step("far out at level 2: level 2's chunks over the three maps, level 0's gone");

    const Coord2f middle{screen.x / 2, screen.y / 2};
    Drag(middle, {middle.x + 160, middle.y + 60});
    Run(1.0f);
    RendererLine(map);
    Step("a drag pans the map");

    MoveTo(middle);
    env.shift = true;
    FrameMouseRecord wheel{120, 0, 0, 0, 1, 0, 0};
    const Coord2f local = FrameScreenToLocal(map, middle);
    wheel.x = local.x, wheel.y = local.y;
    FrameMsgSend(FrameFromId(map), FRAME_MSG_MOUSE_WHEEL, &wheel, nullptr);
    env.shift = false;
    // A single frame, to catch the fade while it is under way. The longer run after it shows the
    // finished change.
    Run(0.05f);
    RendererLine(map);
    Step("Shift and the wheel: a floor up, the map fading out before the floor changes");
    Run(1.0f);
    RendererLine(map);
    Step("the floor above shown, faded back in");

    env.shift = true;
    KeyCode(map, 2, true);
    Click({middle.x - 60, middle.y});
    Drag({middle.x - 60, middle.y + 30}, {middle.x + 20, middle.y + 60});
    KeyCode(map, 2, false);
    env.shift = false;
    Run(0.2f);
    Step("with Shift a click and a drag: a ping and a stroke through the canvas");

    FrameDestroy(map);
    // One update of zero length gives anything deferred by the destruction a chance to run while
    // the environment and the opener are still installed. They are removed just after it.
    FrameUpdate(0, 0, 0);
    WorldMapSetEnv(nullptr);
    Ui::WorldMap::WorldMapPlaneSetOpener(nullptr);
    TimeSetOverride(nullptr, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
