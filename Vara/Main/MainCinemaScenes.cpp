// The pre-play scenes' hosts in the client program and the cinematic the
// view plays through the cinema context.

#include "Vara/Main/MainCinemaScenes.h"

#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Main/MainCinematic.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Param/Param.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Scenes/ScnCinema.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Ui/Scenes/ScnCinemaScene.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "Vara/Ui/Scenes/ScnPersistent.h"
#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"
#include "Vara/Ui/Scenes/VaraMapCinematic/GmcWorldCinematic.h"
#include "Vara/Ui/Scenes/VaraMapCinematic/VaraMapCinematic.h"
#include "Vara/Ui/Services/WorldMapManagers/WorldMapManagers.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/Ui/Widgets/MapInfo/MiMeter.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/View/Load/MapLoaderFileHost.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Cinematic/MapCinematic.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Input/IbContext.h"

namespace {

using LineFn = void (*)(const char* text);

constexpr unsigned CINEMA_NAME_CHARS = 260;

bool IsCinemaLoadView(uint32_t view) {
    return view == View::VIEW_CHAR_CREATE_CINEMA_LOAD || view == View::VIEW_CINEMA_PREVIEW_LOAD ||
           view == View::VIEW_VARA_CINEMA_STORY_LOAD;
}
bool IsCinemaPlayView(uint32_t view) {
    return view == View::VIEW_CHAR_CREATE_CINEMA || view == View::VIEW_CINEMA_PREVIEW ||
           view == View::VIEW_VARA_CINEMA_STORY;
}

uint32_t ShownSceneFrame() {
    const uint32_t root = MainUiIsRunning() ? UiRootFrame() : 0;
    return root ? FrameGetChild(root, UI_ROOT_CHILD_SCENE) : 0;
}

// The game server's map cinematics: one the server starts while the player
// is in the game is shown by the tour scene (view 14) once the view is in
// gameplay (after the road's own cinematic), handed over when the scene
// listens. The tour runs over the world map, whose view it moves through
// the map's render manager; its close closes the map (which tells the
// scene), and on the next frame the view goes back to gameplay, which lets
// the scene go: the context answers the server. On the road, once the tour
// shows its first object, its scene is printed and the skip key ends it.
class CMainMapCinematic final : public MapCinematic::ICinematicNotify, public InputBinding::IContextNotify {
public:
    void Start(LineFn line) {
        m_line = line;
        m_waiting = m_entering = m_closing = m_objectShown = false;
        Listen();
        InputBinding::InputBindingContext()->AddNotify(this);
    }
    void Stop() {
        InputBinding::InputBindingContext()->RemoveNotify(this);
        if (m_context && MapCinematicContext() == m_context)
            m_context->RemoveListener(this);
        m_context = nullptr;
        m_scene = nullptr;
        m_line = nullptr;
    }

    // Each frame in gameplay or on the tour's view.
    void Advance(View::CContext* view, uint32_t current) {
        Listen();
        // The view went back to the game before the scene listened.
        if (current == View::VIEW_GAMEPLAY && m_entering) {
            m_entering = false;
            Print("Vl2: the map cinematic scene did not come: the game goes on");
            if (m_context)
                m_context->OnCinematicFinished(m_id);
        }
        if (current == View::VIEW_GAMEPLAY && m_waiting) {
            m_waiting = false;
            const MapCinematic::CCinematic* cinematic = m_context ? m_context->FindCinematic(m_id) : nullptr;
            if (!cinematic)
                return;
            m_entering = true;
            m_closing = m_objectShown = false;
            Print("Vl2: the map cinematic shows over the world map");
            view->OnMapCinematic(cinematic);
            return;
        }
        if (current != View::VIEW_VARA_MAP_CINEMATIC)
            return;
        const uint32_t scene = ShownSceneFrame();
        if (m_closing) {
            m_closing = false;
            Print("Vl2: the map cinematic ended: back to the game");
            // The world map goes before the game comes back: it holds the
            // world map's dialog while it lives, which the play view would
            // take for the player's own map open over it. A map frame of
            // another kind is told its close here, as the world map tells
            // its own.
            if (const uint32_t map = scene ? FrameGetChild(scene, GMC_CHILD_MAP) : 0) {
                if (FrameHasClass(map, Ui::WorldMap::WorldMapProc))
                    FrameDestroy(map);
                else
                    FrameNotify(map, MAP_CLOSED, 0, nullptr);
            }
            view->SetView(View::VIEW_GAMEPLAY);
            return;
        }
        if (m_objectShown || !scene || VaraMapCinematicState(scene) != GMC_STATE_OBJECT)
            return;
        m_objectShown = true;
        Print("Vl2: the map cinematic shows its first object:");
        if (MainUiDumpWanted() && m_line)
            MainUiDumpScene(scene, m_line);
    }

    // The tour scene's host.
    void SceneRegister(IGmcSceneNotify* notify, bool add) {
        GmcWorldSceneRegister(notify, add);
        m_scene = add ? notify : nullptr;
        if (!add || !m_entering)
            return;
        m_entering = false;
        if (const MapCinematic::CCinematic* cinematic = m_context ? m_context->FindCinematic(m_id) : nullptr)
            GmcWorldHandOver(cinematic, m_value);
    }
    void CloseMap() { m_closing = true; }
    // The input bindings' actions reach the scene while it listens (its
    // skip among them).
    void OnActionActivate(uint32_t action) override {
        if (m_scene)
            m_scene->OnAction(action);
    }
private:
    // The world map's notification of its close.
    static constexpr uint32_t MAP_CLOSED = 3;

    void Listen() {
        if (m_context)
            return;
        m_context = MapCinematicContext();
        if (m_context)
            m_context->AddListener(this);
    }
    void Print(const char* text) {
        if (m_line)
            m_line(text);
    }

    void OnCinematicStarted(const MapCinematic::CCinematic* cinematic, uint32_t value) override {
        // A scene that listens hears it itself.
        if (!cinematic || m_scene)
            return;
        // One the tour cannot show ends at once, as a skipped one would.
        if (!GmcCinematicCanTour(CGmcWorldCinematic(cinematic))) {
            Print("Vl2: the game server's map cinematic has nothing to show: it ends");
            if (m_context)
                m_context->OnCinematicFinished(cinematic->GetId());
            return;
        }
        m_id = cinematic->GetId();
        m_value = value;
        m_waiting = true;
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: the game server starts map cinematic %u (%u group%s)", m_id,
                  cinematic->GetGroupCount(), cinematic->GetGroupCount() == 1 ? "" : "s");
        Print(line);
    }

    MapCinematic::CContext* m_context = nullptr;
    IGmcSceneNotify* m_scene = nullptr;
    LineFn m_line = nullptr;
    uint32_t m_id = 0;
    uint32_t m_value = 0;
    bool m_waiting = false;
    bool m_entering = false;
    bool m_closing = false;
    bool m_objectShown = false;
};

// The cinematic the cinema context plays, as the playing cinema scene
// drives it: the road's cinematic is played through the cinematic context
// by its file, and one the game server started is followed as it is.
class CMainContextCinematic final : public IScnCinematic, private CinematicClient::ICinematicNotify {
public:
    ~CMainContextCinematic() { Detach(); }

    // False when the cinematic ended at once (its listeners heard it).
    bool LoadFromFile(const char16_t* path) {
        CinematicClient::CContext* context = CinematicClientContext();
        if (!context) {
            Tell([](IScnCinematicNotify* n) { n->OnEnded(); });
            return false;
        }
        CinematicClient::CCinematic* playing = context->GetPlayingCinematic();
        if (!playing || playing->IsEnded()) {
            // The content's cinematic of the file plays with its texts and
            // their voices.
            if (const CinematicClient::Definition* definition = MainCinematicFindByFile(path))
                context->PlayDefinition(definition, 0.0f, 0, false, false);
            else
                context->PlayFile(path, 0, 0.0f, 0, false, false);
            playing = context->GetPlayingCinematic();
        }
        Attach(playing);
        if (!playing) {
            Tell([](IScnCinematicNotify* n) { n->OnEnded(); });
            return false;
        }
        return true;
    }
    // Stops the cinematic if it still plays; the playing scene hears it
    // as released.
    void Release() {
        CinematicClient::CCinematic* cinematic = m_cinematic;
        if (!cinematic)
            return;
        Detach();
        if (!cinematic->IsEnded())
            cinematic->Stop();
        Tell([](IScnCinematicNotify* n) { n->OnReleased(); });
    }
    Cinema::CScene* GetScene() const { return m_cinematic ? m_cinematic->GetScene() : nullptr; }
    bool IsServerStarted() const {
        return m_cinematic && (m_cinematic->GetFlags() & CinematicClient::CCinematic::FLAG_REPORT_END);
    }

    void AddListener(IScnCinematicNotify* notify) override {
        for (IScnCinematicNotify* known : m_listeners)
            if (known == notify)
                return;
        m_listeners.Add(notify);
    }
    void RemoveListener(IScnCinematicNotify* notify) override {
        for (unsigned i = 0; i < m_listeners.Count(); ++i)
            if (m_listeners[i] == notify) {
                m_listeners.RemoveAt(i);
                return;
            }
    }
    void Advance() override {
        if (!m_cinematic)
            return;
        m_cinematic->Continue();
        if (m_waiting) {
            m_waiting = false;
            Tell([](IScnCinematicNotify* n) { n->OnContinueWithdrawn(); });
        }
    }
    void PressTop() override {
        if (Cinema::CScene* scene = GetScene())
            scene->Play(0);
    }
    void PressCorner() override {
        if (m_cinematic && !m_cinematic->IsEnded())
            m_cinematic->Stop();
    }
    bool HasTopButton() override { return false; }
    bool HidesButtons() override { return m_cinematic && m_cinematic->HidesControls(); }
    bool CornerEndsSequence() override { return m_cinematic && m_cinematic->UsesAlternateSkip(); }

private:
    void Attach(CinematicClient::CCinematic* cinematic) {
        if (cinematic == m_cinematic)
            return;
        Detach();
        m_cinematic = cinematic;
        if (m_cinematic)
            m_cinematic->RegisterNotify(this);
    }
    void Detach() {
        if (m_cinematic && m_cinematic->IsRegistered(this))
            m_cinematic->UnregisterNotify(this);
        m_cinematic = nullptr;
        m_waiting = false;
    }
    template <class F>
    void Tell(F call) {
        // A listener may let go of the cinematic while it hears it.
        TArray<IScnCinematicNotify*> listeners;
        for (IScnCinematicNotify* notify : m_listeners)
            listeners.Add(notify);
        for (IScnCinematicNotify* notify : listeners)
            call(notify);
    }
    void OnCinematicDestroy() override {
        m_cinematic = nullptr;
        m_waiting = false;
        Tell([](IScnCinematicNotify* n) { n->OnReleased(); });
    }
    void OnCinematicEnd() override {
        m_waiting = false;
        Tell([](IScnCinematicNotify* n) { n->OnEnded(); });
    }
    void OnCinematicPrompt() override {
        m_waiting = true;
        Tell([](IScnCinematicNotify* n) { n->OnContinueOffered(); });
    }

    CinematicClient::CCinematic* m_cinematic = nullptr;
    TArray<IScnCinematicNotify*> m_listeners;
    bool m_waiting = false;
};

// The view's cinematic: loaded on a loading view, its playing view entered
// once it plays, the view told when it ends.
class CMainCinema final : public View::CViewContextNotify, private IScnCinematicNotify {
public:
    void Start(const CMapLoaderFileHost* maps, LineFn line) {
        m_maps = maps;
        m_line = line;
        m_roadWanted = MainCinemaScenesRoadWanted();
        m_roadPlayed = false;
        m_ownsContext = !Cinema::CinemaContextGet()->IsInitialized();
        if (m_ownsContext)
            Cinema::CinemaContextGet()->Init();
        m_cinematic.AddListener(this);
        if (View::CContext* view = ViewContextGet())
            view->RegisterNotify(this);
        m_map.Start(line);
        m_started = true;
    }

    void Stop() {
        if (!m_started)
            return;
        m_started = false;
        m_map.Stop();
        if (View::CContext* view = ViewContextGet())
            view->UnregisterNotify(this);
        m_cinematic.Release();
        m_cinematic.RemoveListener(this);
        // Nothing the cinematic context keeps outlives the cinema.
        if (CinematicClient::CContext* context = CinematicClientContext())
            context->StopAll();
        if (m_ownsContext)
            Cinema::CinemaContextGet()->Shutdown();
        m_ownsContext = false;
        m_maps = nullptr;
    }

    // The playing scene always has a cinematic to follow: one that failed
    // or was let go answers its presses with nothing.
    IScnCinematic* Current() { return &m_cinematic; }
    const CMapLoaderFileHost* Maps() const { return m_maps; }
    CMainMapCinematic& Map() { return m_map; }

    void OnViewChanged(uint32_t, uint32_t newView) override {
        m_playFrames = 0;
        m_percent = -1;
        if (IsCinemaLoadView(newView)) {
            Load();
            return;
        }
        // A cinematic outlives no view of its own.
        if (!IsCinemaPlayView(newView) && m_cinematic.GetScene())
            m_cinematic.Release();
    }

    void OnAdvance(float, float seconds, float) override {
        Cinema::CContext* cinema = Cinema::CinemaContextGet();
        cinema->Update(seconds);
        View::CContext* view = ViewContextGet();
        if (!view)
            return;
        const uint32_t current = view->GetView();
        // One the game server started before the client's own is the
        // road's: the client plays none of its own after it.
        if (m_roadWanted && !m_roadPlayed)
            if (const CinematicClient::CContext* context = CinematicClientContext())
                if (const CinematicClient::CCinematic* playing = context->GetPlayingCinematic();
                    playing && !playing->IsEnded() && (playing->GetFlags() & CinematicClient::CCinematic::FLAG_REPORT_END)) {
                    m_roadPlayed = true;
                    Print("Vl2: the game server's cinematic plays as the client's");
                }
        if (current == View::VIEW_GAMEPLAY && m_roadWanted && !m_roadPlayed) {
            m_roadPlayed = true;
            Print("Vl2: the client's cinematic plays");
            view->BeginCinematic(0);
            return;
        }
        if (current == View::VIEW_GAMEPLAY || current == View::VIEW_VARA_MAP_CINEMATIC)
            m_map.Advance(view, current);
        if (View::ViewIsMapLoading(current))
            PrintProgress();
        const Cinema::CScene* scene = m_cinematic.GetScene();
        if (IsCinemaLoadView(current) && scene && scene->GetState() == Cinema::SCENE_STATE_PLAYING) {
            view->OnCinematicLoaded();
            return;
        }
        // A cinematic that cannot be loaded (a missing or damaged file) ends
        // as a played one would: the view leaves its loading view the way
        // the cinematic's end takes it, instead of waiting there for good.
        if (IsCinemaLoadView(current) && m_ended) {
            m_ended = false;
            view->OnCinematicLoaded();
            if (IsCinemaPlayView(view->GetView())) {
                Print("Vl2: the cinematic ended");
                view->EndCinematic();
            }
            return;
        }
        if (!IsCinemaPlayView(current))
            return;
        NoteDrawn(view);
        if (m_ended) {
            m_ended = false;
            PrintDrawn();
            Print("Vl2: the cinematic ended");
            view->EndCinematic();
            return;
        }
        ++m_playFrames;
        PrintButtons();
    }

private:
    // The most the cinematic's pass before the interface drew in one frame,
    // said once it ends.
    void NoteDrawn(View::CContext* view) {
        const Cinema::CRenderer* renderer = view->GetCinemaRenderer();
        if (!renderer)
            return;
        const Cinema::RenderCounts& counts = renderer->GetCounts();
        m_drawnBars = counts.bars > m_drawnBars ? counts.bars : m_drawnBars;
        m_drawnTexts = counts.texts > m_drawnTexts ? counts.texts : m_drawnTexts;
        m_drawnVideos = counts.videos > m_drawnVideos ? counts.videos : m_drawnVideos;
    }
    void PrintDrawn() {
        char line[160];
        StrPrintf(line, sizeof line, "Vl2: the cinematic drew %u bar%s, %u text%s and %u video%s a frame",
                  m_drawnBars, m_drawnBars == 1 ? "" : "s", m_drawnTexts, m_drawnTexts == 1 ? "" : "s", m_drawnVideos,
                  m_drawnVideos == 1 ? "" : "s");
        Print(line);
        m_drawnBars = m_drawnTexts = m_drawnVideos = 0;
    }
    void Print(const char* text) {
        if (m_line)
            m_line(text);
    }

    void Load() {
        m_ended = false;
        const char16_t* named = ParamGetString(PARAM_STRING_CINEMA);
        char16_t path[CINEMA_NAME_CHARS];
        if (named && *named)
            MainCinemaScenesFileName(named, path, CINEMA_NAME_CHARS);
        else
            StrCopy(path, ScnCinemaFilePath(SCN_CINEMA_FILE_CINEMATIC).text, CINEMA_NAME_CHARS);
        // One the game server started plays on: the line names its file.
        if (const CinematicClient::CContext* context = CinematicClientContext())
            if (const CinematicClient::CCinematic* playing = context->GetPlayingCinematic();
                playing && !playing->IsEnded())
                StrCopy(path, playing->GetFileName(), CINEMA_NAME_CHARS);
        char shown[CINEMA_NAME_CHARS * 3];
        if (const uint32_t id = FileConvertPathToId(path, nullptr))
            StrPrintf(shown, sizeof shown, "file %u", id);
        else
            StrConvertWideToUtf8(shown, path, sizeof shown);
        char line[CINEMA_NAME_CHARS * 3 + 64];
        StrPrintf(line, sizeof line, "Vl2: the cinematic loads from %s", shown);
        Print(line);
        // The view's cinema renderer plays the scene's models, texts and
        // sound from its load on, in a preview as in the game.
        if (View::CContext* view = ViewContextGet())
            view->BeginCinematic(0);
        if (!m_cinematic.LoadFromFile(path))
            Print("Vl2: the cinematic could not be loaded");
    }

    // The cinematic's buttons show as the pointer moves over it: each new
    // count of buttons fully shown is a line.
    void PrintButtons() {
        const uint32_t scene = ShownSceneFrame();
        unsigned shown = 0;
        for (uint32_t code : {SCN_CINEMA_CHILD_TOP, SCN_CINEMA_CHILD_CONTINUE, SCN_CINEMA_CHILD_CORNER})
            if (const uint32_t child = scene ? FrameGetChild(scene, code) : 0)
                shown += FrameGetOpacity(child) > 0.99f;
        if (m_playFrames == 1)
            m_buttonsShown = 0;
        if (shown == m_buttonsShown)
            return;
        m_buttonsShown = shown;
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: the cinematic shows %u button%s", shown, shown == 1 ? "" : "s");
        Print(line);
        if (scene && MainUiDumpWanted() && m_line)
            MainUiDumpScene(scene, m_line);
    }

    void PrintProgress() {
        const uint32_t scene = ShownSceneFrame();
        const uint32_t bar = scene ? FrameGetChild(scene, SCN_VARA_LOAD_CHILD_PROGRESS) : 0;
        if (!bar || !FrameIsShown(bar))
            return;
        const int percent = static_cast<int>(CtlProgressGetRatio(bar) * 100.0f);
        if (percent == m_percent)
            return;
        m_percent = percent;
        char line[64];
        StrPrintf(line, sizeof line, "Vl2: game load progress %d %%", percent);
        Print(line);
    }

    void OnEnded() override { m_ended = true; }

    CMainContextCinematic m_cinematic;
    CMainMapCinematic m_map;
    const CMapLoaderFileHost* m_maps = nullptr;
    LineFn m_line = nullptr;
    bool m_started = false;
    bool m_ownsContext = false;
    bool m_ended = false;
    bool m_roadWanted = false;
    bool m_roadPlayed = false;
    unsigned m_drawnBars = 0, m_drawnTexts = 0, m_drawnVideos = 0;
    unsigned m_playFrames = 0;
    unsigned m_buttonsShown = 0;
    int m_percent = -1;
};

CMainCinema* s_cinema = nullptr;

IScnCinematic* CinemaCurrent() { return s_cinema ? s_cinema->Current() : nullptr; }

const char16_t* CinemaCommandLineString(uint32_t id) { return ParamGetString(id); }

// The load scene hears of the controlled character through the character
// context: the map's meters count for the character once it is known and
// its data is in.
class CLoadCharNotify final : public CharClient::IContextNotify {
public:
    void Register(IScnVaraLoadCharNotify* scene, bool add) {
        CharClient::CContext* characters = CharClientContext();
        if (add) {
            m_scene = scene;
            if (characters && !m_registered)
                characters->AddNotify(this);
            m_registered = m_registered || characters != nullptr;
        } else if (m_scene == scene) {
            m_scene = nullptr;
            if (characters && m_registered)
                characters->RemoveNotify(this);
            m_registered = false;
        }
    }
    void OnControlledCharacterChanged(CharClient::CCharacter*) override { Tell(); }
    void OnPlayerDataReady() override { Tell(); }

private:
    void Tell() {
        if (m_scene)
            m_scene->OnCharacterChanged();
    }
    IScnVaraLoadCharNotify* m_scene = nullptr;
    bool m_registered = false;
};
CLoadCharNotify s_loadCharNotify;
// The level restriction under which the load scene hides the meters.
constexpr uint32_t MAP_PANELS_RESTRICTION = 22;

// The map table's record of the map: its name text (coded) as the display
// name, and its file's name for the definition's own.
TArray<char16_t> s_loadMapName;
bool LoadFindMap(uint32_t mapId, ScnVaraLoadMap* map) {
    const MapLoaderFileMap* record = s_cinema && s_cinema->Maps() ? s_cinema->Maps()->FindMap(mapId) : nullptr;
    if (!record)
        return false;
    *map = {};
    map->mapId = mapId;
    map->flags = record->flags;
    map->name = record->fileName;
    if (record->nameText) {
        TextSetBufferStr(&s_loadMapName, record->nameText);
        map->displayName = s_loadMapName.Data();
    }
    // The art the content's map definition names for its loading screen,
    // and its flags (0x200: the map counts completion, so its meters show).
    if (Content::CContext* content = ContentContext()) {
        const void* mapDef = content->GetMapDef(mapId);
        map->loadingArtFile = MissionMapDefGetLoadingArt(mapDef);
        map->flags |= MissionMapDefGetFlags(mapDef) & SCN_VARA_LOAD_MAP_DETAILED;
    }
    return true;
}

void TourSceneRegister(IGmcSceneNotify* notify, bool add) {
    if (s_cinema)
        s_cinema->Map().SceneRegister(notify, add);
    else
        GmcWorldSceneRegister(notify, add);
}
void TourCloseMap(uint32_t mapFrameId) {
    if (s_cinema)
        s_cinema->Map().CloseMap();
    Ui::WorldMap::WorldMapSetOpen(mapFrameId, false);
}

// The tour's view of the world map under it: the map's render manager, its
// zoom the map's level (0 the most detail), its points continent
// positions, its screen the map frame's pixels (y downward).
class CTourMapRenderer final : public IGmcMapRenderer {
public:
    void Bind(uint32_t mapFrameId) { m_map = mapFrameId; }
    bool IsAnimating() const override {
        const Ui::WorldMapManagers::CWmRenderManager* manager = Manager();
        return manager && manager->GetDistanceToTarget() > TOUR_SETTLED_UNITS;
    }
    void GetView(float* x, float* y, float* zoom) const override {
        const Ui::WorldMapManagers::CWmRenderManager* manager = Manager();
        const Coord2f centre = manager ? manager->GetCurrentCentre() : Coord2f{0, 0};
        *x = centre.x, *y = centre.y;
        *zoom = manager ? manager->GetZoomLevel() : 0.0f;
    }
    void SetView(float x, float y, float zoom) override {
        if (Ui::WorldMapManagers::CWmRenderManager* manager = Manager()) {
            manager->ZoomToLevel(zoom, {x, y}, true);
            manager->FocusContinent({x, y}, TOUR_MODE_AT_ONCE);
        }
    }
    void ZoomTo(float zoom, float x, float y) override {
        if (Ui::WorldMapManagers::CWmRenderManager* manager = Manager())
            manager->ZoomToLevel(zoom, {x, y}, false);
    }
    void PanTo(float x, float y, Coord2f screen, uint32_t mode) override {
        Ui::WorldMapManagers::CWmRenderManager* manager = Manager();
        if (!manager)
            return;
        // The centre that puts the point at the screen point in the view
        // the map moves to.
        const Ui::WorldMap::ViewRect& target = manager->GetBounds().GetTargetBounds();
        const Coord2u size = manager->GetBounds().GetSize();
        if (!size.x || !size.y || !std::isfinite(screen.x) || !std::isfinite(screen.y))
            return;
        const float ux = target.Width() / float(size.x), uy = target.Height() / float(size.y);
        const Coord2f centre{x - (screen.x - float(size.x) / 2) * ux, y - (screen.y - float(size.y) / 2) * uy};
        manager->FocusContinent(centre, mode < TOUR_MODE_AT_ONCE ? mode : 0);
    }
    Coord2f Project(float x, float y) const override {
        const Ui::WorldMapManagers::CWmRenderManager* manager = Manager();
        return manager ? manager->ContinentToScreen({x, y}) : Coord2f{0, 0};
    }

private:
    static constexpr float TOUR_SETTLED_UNITS = 1.0f;
    static constexpr uint32_t TOUR_MODE_AT_ONCE = 4;
    Ui::WorldMapManagers::CWmRenderManager* Manager() const { return Ui::WorldMap::WorldMapGetManager(m_map); }
    uint32_t m_map = 0;
};
CTourMapRenderer s_tourRenderer;
// The key the skip action is bound to, as the key-binding texts name it.
const char16_t* TourActionKeyText(uint32_t action) {
    static char16_t s_text[32];
    const InputBinding::CAction* bound = InputBinding::InputBindingContext()->GetAction(action);
    if (!bound || !bound->HasBind())
        return nullptr;
    StrConvertUtf8ToWide(s_text, bound->GetText(0).c_str(), 32);
    return s_text;
}
uint32_t TourCurrentView() {
    const View::CContext* view = ViewContextGet();
    return view ? view->GetView() : static_cast<uint32_t>(View::VIEWS);
}
void TourSetView(uint32_t view) {
    if (View::CContext* context = ViewContextGet())
        context->SetView(view);
}

bool SequencesFestival() { return ParamGetFlag(PARAM_FLAG_YOTD); }

// The creation's sequences are one of the two halves the view waits for
// before it shows the character-create scene.
void SequencesLoaded() {
    if (View::CContext* view = ViewContextGet())
        view->OnCreateStepA();
}

}  // namespace

void MainCinemaScenesStart(const CMapLoaderFileHost* maps, void (*line)(const char* text)) {
    if (s_cinema)
        return;
    static CMainCinema cinema;
    s_cinema = &cinema;
    ScnCinemaHost host = {};
    host.currentCinematic = CinemaCurrent;
    host.commandLineString = CinemaCommandLineString;
    ScnCinemaSetHost(host);
    // The development context and the web UI are not part of this client:
    // the persistent scene answers no menu.
    ScnPersistentSetHost(ScnPersistentHost{});
    ScnVaraLoadHost load = {};
    load.findMap = LoadFindMap;
    // The loaded map's completion meters.
    load.charRegister = [](IScnVaraLoadCharNotify* scene, bool add) { s_loadCharNotify.Register(scene, add); };
    load.levelRestricted = [] { return CharClient::CharClientControlledLevelRestricted(MAP_PANELS_RESTRICTION); };
    load.mapInfoProc = Ui::MapInfo::MiMeterRowProc;
    load.mapInfoSetMap = [](uint32_t frameId, const ScnVaraLoadMap& map) {
        if (FrameHasClass(frameId, Ui::MapInfo::MiMeterRowProc))
            static_cast<Ui::MapInfo::CMiMeterRow*>(FrameGetInstance(frameId))->SetMapCompletion(map.mapId);
    };
    ScnVaraLoadSetHost(load);
    GmcHost tour = {};
    tour.sceneRegister = TourSceneRegister;
    tour.releaseCinematic = GmcWorldReleaseCinematic;
    tour.actionKeyText = TourActionKeyText;
    tour.closeMap = TourCloseMap;
    tour.worldMapProc = Ui::WorldMap::WorldMapProc;
    tour.renderer = [](uint32_t mapFrameId) {
        s_tourRenderer.Bind(mapFrameId);
        return static_cast<IGmcMapRenderer*>(&s_tourRenderer);
    };
    tour.currentView = TourCurrentView;
    tour.setView = TourSetView;
    // The world-map managers prepare the cinematic's maps and release them.
    tour.prepareMaps = [](const uint32_t* mapIds, unsigned count) {
        Ui::WorldMapManagers::WorldMapManagersGet()->PrepareMaps(mapIds, count);
    };
    tour.releaseSectors = [] { Ui::WorldMapManagers::WorldMapManagersGet()->ReleaseCinematicSectors(); };
    GmcSetHost(tour);
    ScnCharCreateSequenceHost sequences = {};
    sequences.festival = SequencesFestival;
    sequences.loaded = SequencesLoaded;
    ScnCharCreateSequenceSetHost(sequences);
    s_cinema->Start(maps, line);
}

void MainCinemaScenesStop() {
    if (!s_cinema)
        return;
    s_loadMapName.Free();
    CharCreateReleaseSequences();
    s_cinema->Stop();
    s_cinema = nullptr;
    ScnCharCreateSequenceSetHost(ScnCharCreateSequenceHost{});
    ScnCinemaSetHost(ScnCinemaHost{});
    ScnPersistentSetHost(ScnPersistentHost{});
    ScnVaraLoadSetHost(ScnVaraLoadHost{});
    GmcSetHost(GmcHost{});
}

bool MainCinemaScenesRoadWanted() {
    char16_t value[4];
    const unsigned length = EnvGetVariable(u"VL_RUN_CINEMATIC", 4, value);
    return length == 1 && value[0] == u'1';
}

void MainCinemaScenesFileName(const char16_t* name, char16_t* path, unsigned chars) {
    if (!chars)
        return;
    const char16_t* end = nullptr;
    const uint32_t id = name && *name >= u'0' && *name <= u'9' ? StrToUnsigned(name, &end, 10) : 0;
    if (id && end && !*end && id <= FILE_ID_MAX_ENCODABLE && chars >= FILE_ID_PATH_CHARS) {
        FileConvertIdToPath(id, 0, path);
        return;
    }
    StrCopy(path, name ? name : u"", chars);
}
