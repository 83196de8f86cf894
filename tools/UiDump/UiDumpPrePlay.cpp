// The pre-play form of vl2-ui-dump: the game's interface started on the
// null device, then the scenes a player meets before play, each over a
// small stand-in host: the playing cinematic (its buttons shown by a
// pointer movement and faded two seconds after), the game load (the map's
// name, then the progress bar once the map's data is in) and the map
// cinematic (the map, the cinematic dialog, an object with its circle).
// After each step it prints the shared steps' messages, frame tree and
// draw list, then the calls the scenes made of their hosts.

#include "tools/UiDump/UiDumpPrePlay.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Scenes/ScnCinema.h"
#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"
#include "Vara/Ui/Scenes/VaraMapCinematic/VaraMapCinematic.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/View/ViewTypes.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

std::vector<std::string> s_hostCalls;
uint32_t s_prePlayView = View::VIEWS;

constexpr TextEntry PRE_PLAY_TEXTS[] = {
    {47656, u"Skip"}, {48368, u"Replay"}, {49003, u"Continue"}, {553237, u"Loading"}, {49092, u"%str6% to skip"},
};

// A cinematic that offers both buttons.
class CDumpCinematic final : public IScnCinematic {
public:
    void AddListener(IScnCinematicNotify*) override { s_hostCalls.push_back("cinematic listener+"); }
    void RemoveListener(IScnCinematicNotify*) override { s_hostCalls.push_back("cinematic listener-"); }
    void Advance() override { s_hostCalls.push_back("cinematic advance"); }
    void PressTop() override { s_hostCalls.push_back("cinematic top"); }
    void PressCorner() override { s_hostCalls.push_back("cinematic corner"); }
    bool HasTopButton() override { return true; }
    bool HidesButtons() override { return false; }
    bool CornerEndsSequence() override { return false; }
};
CDumpCinematic s_dumpCinematic;

float s_loadFraction = 0;
bool s_loadFinished = false;

// A tour of one group with two objects.
class CDumpTour final : public IGmcCinematic {
public:
    unsigned GetGroupCount() const override { return 1; }
    unsigned GetObjectCount(unsigned) const override { return 2; }
    GmcObject GetObject(unsigned, unsigned index) const override {
        return index ? GmcObject{GMC_OBJECT_MARKER, 200, 100, u"Camp"} : GmcObject{0, -100, -50, u"Keep"};
    }
    const char16_t* GetGroupText(unsigned) const override { return u"The front line"; }
    uint32_t GetGroupVoice(unsigned) const override { return 0; }
    uint32_t GetFlags() const override { return 0; }
    bool IsInstant() const override { return false; }
    unsigned GetMapCount() const override { return 1; }
    uint32_t GetMapId(unsigned) const override { return 34; }
};
CDumpTour s_dumpTour;

// A map of one unit per screen unit, which never animates.
class CDumpRenderer final : public IGmcMapRenderer {
public:
    float x = 0, y = 0, zoom = 0;
    bool IsAnimating() const override { return false; }
    void GetView(float* ox, float* oy, float* oz) const override { *ox = x, *oy = y, *oz = zoom; }
    void SetView(float nx, float ny, float nz) override { x = nx, y = ny, zoom = nz; }
    void ZoomTo(float z, float, float) override {
        char line[64];
        std::snprintf(line, sizeof line, "map zoom %.1f", static_cast<double>(z));
        s_hostCalls.push_back(line);
    }
    void PanTo(float px, float py, Coord2f screen, uint32_t mode) override {
        char line[96];
        std::snprintf(line, sizeof line, "map pan %.0f,%.0f to %.0f,%.0f mode %u", static_cast<double>(px),
                      static_cast<double>(py), static_cast<double>(screen.x), static_cast<double>(screen.y), mode);
        s_hostCalls.push_back(line);
        x = px;
        y = py;
    }
    Coord2f Project(float px, float py) const override {
        return Coord2f{512 + (px - x) * (1 + zoom), 384 + (py - y) * (1 + zoom)};
    }
};
CDumpRenderer s_dumpRenderer;
IGmcSceneNotify* s_tourScene = nullptr;

void MapFrameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"WorldMap";
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

void InstallHosts() {
    Ui::UiHooks hooks = {};
    hooks.setDirty = [](EPrefLocation, unsigned) {};
    hooks.setInterfaceSize = [](int32_t) {};
    hooks.currentView = [] { return s_prePlayView; };
    hooks.createMessageBoxArt = [] {};
    hooks.viewRegister = [](View::IViewContextNotify*, bool) {};
    Ui::UiSetHooks(hooks);
    CtlUiSetSoundHook([](uint32_t) {});

    ScnCinemaHost cinema{};
    cinema.currentCinematic = [] { return static_cast<IScnCinematic*>(&s_dumpCinematic); };
    ScnCinemaSetHost(cinema);

    ScnVaraLoadHost load{};
    load.findMap = [](uint32_t mapId, ScnVaraLoadMap* map) {
        *map = ScnVaraLoadMap{mapId, 0, nullptr, u"Harbour of the North", 0x01030C00, {0, 0}};
        return true;
    };
    load.loadFinished = [] { return s_loadFinished; };
    load.loadFraction = [] { return s_loadFraction; };
    ScnVaraLoadSetHost(load);

    GmcHost tour{};
    tour.sceneRegister = [](IGmcSceneNotify* notify, bool add) { s_tourScene = add ? notify : nullptr; };
    tour.releaseCinematic = [](const IGmcCinematic*) { s_hostCalls.push_back("tour released"); };
    tour.actionKeyText = [](uint32_t) -> const char16_t* { return u"Esc"; };
    tour.worldMapProc = MapFrameProc;
    tour.renderer = [](uint32_t) { return static_cast<IGmcMapRenderer*>(&s_dumpRenderer); };
    tour.closeMap = [](uint32_t) { s_hostCalls.push_back("map closed"); };
    tour.prepareMaps = [](const uint32_t*, unsigned count) {
        s_hostCalls.push_back("maps prepared " + std::to_string(count));
    };
    GmcSetHost(tour);
}

void RemoveHosts() {
    ScnCinemaSetHost(ScnCinemaHost{});
    ScnVaraLoadSetHost(ScnVaraLoadHost{});
    GmcSetHost(GmcHost{});
    CtlUiSetSoundHook(nullptr);
}

void PrePlayStep(const char* what) {
    TextAdvance(1);
    Step(what);
    std::printf("host calls:");
    for (const std::string& call : s_hostCalls)
        std::printf(" [%s]", call.c_str());
    std::printf("%s\n", s_hostCalls.empty() ? " none" : "");
    s_hostCalls.clear();
}

void ChangeView(uint32_t to) {
    View::ViewChangedMsg msg{s_prePlayView, to};
    s_prePlayView = to;
    FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &msg, nullptr);
}

void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
        FrameUpdate(0.05f, 0, 0);
}

}  // namespace

void UiDumpPrePlayRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    texts.Publish(PRE_PLAY_TEXTS, sizeof PRE_PLAY_TEXTS / sizeof PRE_PLAY_TEXTS[0]);
    UiStartup();
    InstallHosts();
    Ui::CContext* ui = UiContextGet();
    ui->VaraInitialize();

    ChangeView(View::VIEW_VARA_CINEMA_STORY);
    PrePlayStep("view 10: the cinematic plays, its buttons hidden");
    MoveTo(Coord2f{500, 400});
    PrePlayStep("the pointer moved: the buttons shown");
    Run(2.5f);
    PrePlayStep("two and a half seconds later: the buttons fading");

    ChangeView(View::VIEW_VARA_LOAD);
    uint32_t mapId = 50;
    FrameBroadcastMsg(SCN_MSG_MAP_LOAD_STARTED, &mapId, nullptr);
    PrePlayStep("view 13: the map's load started");
    s_loadFinished = true;
    s_loadFraction = 0.4f;
    PrePlayStep("the map's data in: the progress bar at 0.4");
    s_loadFraction = 1;
    PrePlayStep("the progress bar full");

    ChangeView(View::VIEW_VARA_MAP_CINEMATIC);
    if (s_tourScene)
        s_tourScene->OnMapCinematic(&s_dumpTour, 0);
    PrePlayStep("view 14: the map cinematic handed over");
    PrePlayStep("the map and the cinematic dialog made");
    Run(1.6f);
    PrePlayStep("the overview");
    Run(1.1f);
    PrePlayStep("the first object with its circle");

    ChangeView(View::VIEW_GAMEPLAY);
    ui->VaraShutdown();
    RemoveHosts();
    TextFrameEnd();
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
