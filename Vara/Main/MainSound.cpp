#include "Vara/Main/MainSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuModules.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapThunk.h"
#include "Services/File3/FileId.h"
#include "Vara/Audio/AuBandLink.h"
#include "Vara/Audio/AuTest.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/Common/DragLogic/DragLogic.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectList.h"
#include "Vara/Param/Param.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/WorldView/WvCameraLink.h"

namespace {

constinit bool s_soundStarted = false;
constinit MapHooks s_previousHooks = {};

// The map's sounds as the audio engine plays them: a script of the map is
// a script instance of the engine, on an emitter of the engine where the
// map's player is positional (the sound then comes from its place and is
// occluded by what stands between it and the listener), and without one
// where it is ambience. The game thread drives them through the instances'
// own posting operations.
struct MapScript {
    Audio::CScript* script;
    float volume;
};

// What the map's players hold: released when they let go, and what is left
// when the sound stops (the hooks are gone then, so nothing reaches them
// again).
TArray<MapScript*> s_scripts;
TArray<Audio::CEmitter*> s_emitters;

template <class T>
void Forget(TArray<T*>* list, T* item) {
    for (unsigned i = 0; i < list->Count(); ++i)
        if ((*list)[i] == item) {
            list->RemoveAt(i);
            return;
        }
}

MapScript* Script(void* script) { return static_cast<MapScript*>(script); }
Audio::CEmitter* Emitter(void* emitter) { return static_cast<Audio::CEmitter*>(emitter); }

void* ScriptCreate(const char16_t* fileName, void* emitter, uint32_t flags) {
    // Names come from the map file: one that names no file of the content
    // is refused (the player stays silent until it is set again).
    if (!fileName || !FileConvertPathToId(fileName, nullptr)) {
        char shown[MapAudioPlayer::NAME_CHARS * 3];
        StrConvertWideToUtf8(shown, fileName ? fileName : u"", sizeof shown);
        LogPrintfA(LOG_ERROR, "The map's audio script \"%s\" names no file of the content: it stays silent.", shown);
        return nullptr;
    }
    if (flags == 0 && Audio::CScript::GetLiveCount() >= Audio::SCRIPT_LIVE_LIMIT)
        return nullptr;
    Audio::CScript* instance = Audio::CScript::Create();
    if (!instance)
        return nullptr;
    instance->InitFromFile(fileName, emitter ? Emitter(emitter) : nullptr, nullptr, 0);
    MapScript* script = MemNew<MapScript>(MemCategoryGetVara(), MapScript{instance, -1.0f});
    s_scripts.Add(script);
    return script;
}

void ScriptStart(void* script) { Script(script)->script->Play(); }

void ScriptStop(void* script) { Script(script)->script->Stop(); }

void ReleaseScript(MapScript* script) {
    script->script->Stop();
    script->script->Release();
    MemDelete(script);
}

void ScriptRelease(void* script) {
    Forget(&s_scripts, Script(script));
    ReleaseScript(Script(script));
}

// The players set their volume every frame, and their fades approach their
// ends for long: only a change that is heard travels.
void ScriptSetVolume(void* script, float volume) {
    constexpr float HEARD_STEP = 0.001f;
    if (std::fabs(Script(script)->volume - volume) < HEARD_STEP && (volume > 0 || Script(script)->volume <= 0))
        return;
    Script(script)->volume = volume;
    Script(script)->script->SetInheritedVolume(volume, 0.0f);
}

void ScriptCue(void* script, uint32_t low, uint32_t high, float delay, uint32_t) {
    Script(script)->script->SetCue(Token64(uint64_t{low} | uint64_t{high} << 32), delay, false);
}

void* EmitterCreate() {
    Audio::CEmitter* emitter = Audio::AudioCreateEmitter(nullptr, true);
    s_emitters.Add(emitter);
    return emitter;
}

void EmitterSetPosition(void* emitter, const float position[3]) {
    Emitter(emitter)->SetPosition(AuVec3{position[0], position[1], position[2]});
}

// The engine keeps the axis as three opaque words.
void EmitterSetOrientation(void* emitter, const float orientation[3]) {
    uint32_t words[3];
    std::memcpy(words, orientation, sizeof words);
    Emitter(emitter)->SetVector(words);
}

void EmitterRelease(void* emitter) {
    Forget(&s_emitters, Emitter(emitter));
    Emitter(emitter)->Release();
}

void SetListener(const float position[3], const float direction[3], const float up[3]) {
    AudioContext().SetListenerFrame(position, direction, up);
}

void SetListenerTarget(const float position[3]) { AudioContext().SetListenerPosition(position); }

void InstallMapAudio() {
    s_previousHooks = MapHooksGet();
    MapHooks hooks = s_previousHooks;
    hooks.audioSetListener = &SetListener;
    hooks.audioSetListenerTarget = &SetListenerTarget;
    hooks.audioEmitterCreate = &EmitterCreate;
    hooks.audioEmitterSetPosition = &EmitterSetPosition;
    hooks.audioEmitterSetOrientation = &EmitterSetOrientation;
    hooks.audioEmitterRelease = &EmitterRelease;
    hooks.audioScriptCreate = &ScriptCreate;
    hooks.audioScriptStart = &ScriptStart;
    hooks.audioScriptSetVolume = &ScriptSetVolume;
    hooks.audioScriptCue = &ScriptCue;
    hooks.audioScriptStop = &ScriptStop;
    hooks.audioScriptRelease = &ScriptRelease;
    MapHooksSet(&hooks);
}

// The view's audio step: the engine's notifications, then the loaded map's
// audio module heard from where the player is this frame (MainSoundListener).
// The module's fades follow the real time since the last step: the view's
// own seconds come in whole milliseconds, and a frame shorter than one
// would stand still.
constinit int64_t s_lastStep = 0;

// The play's lines of what the sound does: the music when it changes, and,
// while SDL's output plays, four times a second in a map where the map is
// heard from, with where the output's stream stands (its frames at 48 kHz),
// where the character stands and where the camera hears it from, so that a
// recording of the output can be laid beside the walk.
using MainSoundLine = void (*)(const char* text);
constinit MainSoundLine s_line = nullptr;
constinit Token64 s_music = TOKEN64_INVALID;
constinit float s_heardClock = 0;
constexpr float HEARD_SECONDS = 0.25f;

// Each line of a console text as a line of the program's.
void ConsoleLine(const char16_t* text) {
    if (!s_line)
        return;
    const char16_t* cursor = text;
    char16_t part[256];
    while (StrTokenize(&cursor, part, 256, u"\r\n")) {
        char narrow[768];
        StrConvertWideToUtf8(narrow, part, sizeof narrow);
        char line[800];
        StrPrintf(line, sizeof line, "Vl2: .audio: %s", narrow);
        s_line(line);
    }
}

void ReportMusic() {
    Token64 music = TOKEN64_INVALID;
    AudioContext().GetCurrentMusic(&music);
    if (music == s_music)
        return;
    s_music = music;
    char name[32];
    Token64::ToString(name, sizeof name, music);
    char line[96];
    StrPrintf(line, sizeof line, music.IsValid() ? "Vl2: the music is %s" : "Vl2: the music stops", name);
    s_line(line);
}

void ReportHeard(float seconds, const MainSoundListenerFrame& listener) {
    s_heardClock -= seconds;
    const uint64_t frames = AuSdlFramesPlayed();
    if (s_heardClock > 0 || !frames)
        return;
    s_heardClock = HEARD_SECONDS;
    const Coord3f& at = listener.focus;
    const Coord3f& eye = listener.eye;
    char line[200];
    StrPrintf(line, sizeof line,
              "Vl2: sound at frame %I64u of the output: heard at (%.1f, %.1f, %.1f) from (%.1f, %.1f, %.1f)", frames,
              static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
              static_cast<double>(eye.x), static_cast<double>(eye.y), static_cast<double>(eye.z));
    s_line(line);
}

// The interface's sounds: a control's sound is the interface script's cue
// of that index; a widget's sound is an event of a sound group, which the
// audio engine takes as a script's event. Both are counted for the end's
// line.
constinit unsigned s_uiCues = 0;
constinit unsigned s_groupEvents = 0;

void PlayUiSound(uint32_t sound) {
    ++s_uiCues;
    Au::AuVaraContextGet()->PlayUiCue(sound);
}

void PlayGroupEvent(uint64_t group, uint64_t event) {
    ++s_groupEvents;
    AudioContext().SendScriptEvent(Token64(group), static_cast<uint32_t>(event), static_cast<uint32_t>(event >> 32),
                                   0.0f);
}

// The audio scene follows the view: the front end's screens, the map's
// load and the game with its story scenes.
constinit uint32_t s_sceneView = View::VIEWS;

bool ShowsWorld(uint32_t view) {
    return view == View::VIEW_GAMEPLAY || view == View::VIEW_VARA_MAP_CINEMATIC || view == View::VIEW_VARA_CINEMA_STORY;
}

bool IsStoryScene(uint32_t view) {
    return view == View::VIEW_VARA_MAP_CINEMATIC || view == View::VIEW_VARA_CINEMA_STORY;
}

void FollowView() {
    const View::CContext* context = ViewContextGet();
    const uint32_t view = context ? context->GetView() : View::VIEWS;
    const uint32_t previous = s_sceneView;
    if (view == previous)
        return;
    s_sceneView = view;
    Au::CVaraContext* audio = Au::AuVaraContextGet();
    if (view == View::VIEW_LOGIN) {
        audio->EnterLogin();
    } else if (view == View::VIEW_CHAR_SELECT) {
        audio->EnterCharacterSelect();
    } else if (View::ViewIsMapLoading(view) || view == View::VIEW_VARA_CINEMA_STORY_LOAD) {
        audio->BeginMapLoad();
    } else if (view == View::VIEW_VARA_LEAVE) {
        audio->LeaveState();
    } else if (ShowsWorld(view)) {
        if (previous >= View::VIEWS || View::ViewIsLoad(previous)) {
            audio->EndMapLoad();
            const void* mapDef = MissionCliGetMapDef();
            audio->ApplyMapAudio(mapDef);
            audio->ApplyMapKind(mapDef ? MissionMapDefGetType(mapDef) : 0);
        }
        else if (IsStoryScene(previous))
            audio->LeaveStateThree();
        if (IsStoryScene(view))
            audio->EnterStateThree();
        else
            audio->EnterStateOne();
    }
}

// The map's regions the player hears: a line whenever the set changes as
// the player walks (none heard at first), each region with its kind.
constexpr unsigned HEARD_REGIONS_MAX = 16;
constinit uint32_t s_heardIds[HEARD_REGIONS_MAX] = {};
constinit unsigned s_heardCount = 0;

void ReportRegions(const MapAudioManager& audio) {
    const MapAudioRegion* heard[HEARD_REGIONS_MAX];
    unsigned count = 0;
    for (const MapAudioRegion* region : audio.ActiveRegions())
        if (region->IsAudible() && count < HEARD_REGIONS_MAX)
            heard[count++] = region;
    std::sort(heard, heard + count, [](const MapAudioRegion* a, const MapAudioRegion* b) { return a->Id() < b->Id(); });
    uint32_t ids[HEARD_REGIONS_MAX];
    for (unsigned i = 0; i < count; ++i)
        ids[i] = heard[i]->Id();
    if (count == s_heardCount && std::equal(ids, ids + count, s_heardIds))
        return;
    s_heardCount = count;
    std::copy(ids, ids + count, s_heardIds);
    char line[600];
    StrPrintf(line, sizeof line, "Vl2: audio regions heard:%s", count ? "" : " none");
    for (unsigned i = 0; i < count; ++i) {
        char part[48];
        StrPrintf(part, sizeof part, " %u (kind %u)", ids[i], heard[i]->GetType());
        StrCat(line, part, sizeof line);
    }
    s_line(line);
}

// The camera of the world shown, when one is.
bool CameraHeight(float* height) {
    if (!ShowsWorld(s_sceneView) || !WvCameraLinkGet())
        return false;
    WvCameraPose pose;
    WvCameraLinkGet()->CameraGet(false, &pose);
    *height = pose.eye.z;
    return true;
}

// Where the world's camera hears from and looks, when a world is shown.
bool ListenerFacing(Coord3f* position, Coord3f* facing) {
    if (!ShowsWorld(s_sceneView) || !WvCameraLinkGet())
        return false;
    const MainSoundListenerFrame listener = MainSoundListener();
    *position = listener.eye;
    *facing = listener.direction;
    return true;
}

// The character client's instrument play, joined to the band manager.
Au::CBandLink s_bandLink;

// The view runs it in the states that show a world.
void VoiceLinkStep(void*, const View::ViewStepArgs&) { Au::AuVaraContextGet()->UpdatePositionalVoice(); }

void AudioStep(void*, const View::ViewStepArgs&) {
    AudioContext().Update();
    FollowView();
    ReportMusic();
    const int64_t now = TimeGetPerfCounter();
    const float seconds =
        s_lastStep ? static_cast<float>(static_cast<double>(now - s_lastStep) / static_cast<double>(TimeGetPerfFrequency()))
                   : 0.0f;
    s_lastStep = now;
    Au::AuVaraContextGet()->Advance(seconds);
    s_bandLink.ReportPlayed();
    auto* audio = dynamic_cast<MapAudioManager*>(MapThunkGetAudio());
    CMap* map = MapThunkGetMap();
    if (!audio || !map || !(seconds > 0))
        return;
    // A map newly loaded: its file's regions play as the file describes them.
    if (!audio->FileRegionsDescribed())
        audio->DescribeFileRegions();
    const MainSoundListenerFrame listener = MainSoundListener();
    audio->Advance(seconds, listener.eye, listener.direction, listener.up, 0.333f * map->GetViewDistance(listener.eye),
                   listener.focus);
    ReportHeard(seconds, listener);
    ReportRegions(*audio);
}

}  // namespace

void MainSoundMute(uint32_t reason, bool on) {
    Au::CVaraContext* audio = Au::AuVaraContextGet();
    switch (reason) {
    case View::VIEW_MUTE_INACTIVE: on ? audio->OnActivated() : audio->OnDeactivated(); break;
    case View::VIEW_MUTE_MINIMISED: on ? audio->OnMinimized() : audio->OnRestored(); break;
    case View::VIEW_MUTE_LOCKED: on ? audio->ForceMuteOn() : audio->ForceMuteOff(); break;
    default: break;
    }
}

void MainSoundMapReady() {
    if (s_soundStarted)
        Au::AuVaraContextGet()->OnMapLoaderReady();
}

void MainSoundPrefsStart() { Au::AuVaraContextGet()->RegisterPrefNotify(); }
void MainSoundPrefsStop() { Au::AuVaraContextGet()->UnregisterPrefNotify(); }

MainSoundListenerFrame MainSoundListener() {
    WvCameraPose pose;
    WvCameraLinkGet()->CameraGet(false, &pose);
    MainSoundListenerFrame frame = {pose.eye, {pose.lookAt.x - pose.eye.x, pose.lookAt.y - pose.eye.y,
                                               pose.lookAt.z - pose.eye.z}, pose.up, pose.lookAt};
    if (!frame.direction.Normalize(1e-6f))
        frame.direction = {1, 0, 0};
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CCharacter* controlled = characters ? characters->GetControlledCharacter() : nullptr;
    if (const IAgent* agent = controlled ? AgentGetOuter(controlled->GetAgentId()) : nullptr) {
        float at[3];
        agent->GetPosition(at);
        frame.focus = {at[0], at[1], at[2]};
    }
    return frame;
}

void MainSoundStart(void (*line)(const char* text)) {
    if (s_soundStarted)
        return;
    const bool wanted = !ParamGetFlag(PARAM_FLAG_NOSOUND);
    // Asking SDL for its devices starts its audio on the driver the
    // environment names (SDL_AUDIODRIVER), as the output will.
    const int devices = wanted ? AuSdlCountDevices() : -1;
    if (devices > 0) {
        AuOutputSetChoice(AU_OUTPUT_AUTO);
        line("Vl2: sound through SDL's output");
    } else {
        AuOutputSetChoice(AU_OUTPUT_NULL);
        line(wanted ? "Vl2: no sound device: the sound goes to the null sink"
                    : "Vl2: -nosound: the sound goes to the null sink");
    }
    // The engine's modules (settings, cache, categories, mixer, scripts) in
    // its frame before it starts.
    AuModulesInstall();
    // The player's stored quality and output device.
    Au::CVaraContext* audio = Au::AuVaraContextGet();
    Audio::DeviceConfig config;
    audio->FillDeviceConfig(&config);
    const AuVaraOptions& options = audio->GetOptions();
    char text[200];
    StrPrintf(text, sizeof text,
              "Vl2: sound options %s: master %.2f, music %.2f, effects %.2f, quality %d, %s in the background",
              audio->OptionsFromPreferences() ? "from the preferences" : "at their defaults",
              static_cast<double>(options.volumes[AU_VOLUME_CHANNEL_MASTER]),
              static_cast<double>(options.volumes[AU_VOLUME_CHANNEL_MUSIC]),
              static_cast<double>(options.volumes[AU_VOLUME_CHANNEL_EFFECT]), options.quality,
              options.playInBackground ? "playing" : "silent");
    line(text);
    char16_t settings[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAIN_SOUND_SETTINGS_FILE_ID, 0, settings);
    AudioInitialize(u"", settings, &config, nullptr);
    s_line = line;
    // The audio test console's texts become the program's lines.
    AuTestSetReportHook(&ConsoleLine);
    AuTestSetPrintHook(&ConsoleLine);
    audio->SetSceneReport(line);
    audio->SetCameraHeightQuery(&CameraHeight);
    audio->SetListenerQuery(&ListenerFacing);
    audio->Initialize();
    s_bandLink.SetReport(line);
    CharClient::CharSetBandManager(&s_bandLink);
    audio->RegisterSoundAgent(&s_bandLink);
    Au::AuBandManagerGet()->SetNoteListener(&s_bandLink);
    Au::AuBandManagerGet()->SetNotePlayerFactory(&Au::AuBandLinkMakeInstrument);
    InstallMapAudio();
    View::ViewSetStepSlot(View::STEP_AUDIO, &AudioStep, nullptr);
    View::ViewSetStepSlot(View::STEP_AUDIO_MUMBLE, &VoiceLinkStep, nullptr);
    CtlUiSetSoundHook(&PlayUiSound);
    Ui::DragLogicSetSoundHook(&PlayGroupEvent);
    CharSelectListSetSoundHook(&PlayGroupEvent);
    s_soundStarted = true;
}

void MainSoundStop() {
    if (!s_soundStarted)
        return;
    CtlUiSetSoundHook(nullptr);
    Ui::DragLogicSetSoundHook(nullptr);
    CharSelectListSetSoundHook(nullptr);
    if (s_line) {
        char line[120];
        StrPrintf(line, sizeof line, "Vl2: interface sounds: %u cued by the controls, %u events of the widgets",
                  s_uiCues, s_groupEvents);
        s_line(line);
    }
    s_uiCues = 0;
    s_groupEvents = 0;
    View::ViewSetStepSlot(View::STEP_AUDIO, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_AUDIO_MUMBLE, nullptr, nullptr);
    s_lastStep = 0;
    s_music = TOKEN64_INVALID;
    s_heardClock = 0;
    s_sceneView = View::VIEWS;
    s_heardCount = 0;
    MapHooksSet(&s_previousHooks);
    for (MapScript* script : s_scripts)
        ReleaseScript(script);
    for (Audio::CEmitter* emitter : s_emitters)
        emitter->Release();
    s_scripts.Free();
    s_emitters.Free();
    Au::AuBandManagerGet()->ClearNoteListener();
    Au::AuBandManagerGet()->SetNotePlayerFactory(nullptr);
    Au::AuVaraContextGet()->UnregisterSoundAgent(&s_bandLink);
    CharClient::CharSetBandManager(nullptr);
    s_bandLink.SetReport(nullptr);
    Au::AuVaraContextGet()->Shutdown();
    Au::AuVaraContextGet()->SetSceneReport(nullptr);
    Au::AuVaraContextGet()->SetCameraHeightQuery(nullptr);
    Au::AuVaraContextGet()->SetListenerQuery(nullptr);
    AuTestSetReportHook(nullptr);
    AuTestSetPrintHook(nullptr);
    AudioContext().Shutdown();
    AuSetEngineHooks(nullptr);
    s_soundStarted = false;
}
