#include "Vara/Main/MainSound.h"

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuModules.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapThunk.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Param/Param.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/WorldView/WvCameraLink.h"

namespace {

constinit bool s_soundStarted = false;
constinit MapHooks s_previousHooks = {};

// The map's sounds as the audio engine plays them: a script of the map is
// one the engine plays under a handle of its own, by the name of a file of
// the content. The engine's game-thread side gives a script no volume, so
// the map's fades keep to the map's players: a script sounds at its own
// level from the moment the map starts it.
struct MapScript {
    Token64 handle;
    char16_t name[MapAudioPlayer::NAME_CHARS];
    float volume;
    bool playing;
};

// An emitter of the map's is its place only: the engine's game-thread side
// makes no emitter to play a script at, so positional scripts play as
// ambience.
struct MapEmitter {
    float position[3];
    float orientation[3];
};

constinit uint64_t s_nextHandle = 0;
// What the map's players hold: freed when they let go, and what is left when
// the sound stops (the hooks are gone then, so nothing reaches them again).
TArray<MapScript*> s_scripts;
TArray<MapEmitter*> s_emitters;

template <class T>
void Forget(TArray<T*>* list, T* item) {
    for (unsigned i = 0; i < list->Count(); ++i)
        if ((*list)[i] == item) {
            list->RemoveAt(i);
            return;
        }
}
// Handles of the map's scripts: the top bits name them ("MAS").
constexpr uint64_t MAP_SCRIPT_HANDLE = uint64_t{0x4D4153} << 40;

MapScript* Script(void* script) { return static_cast<MapScript*>(script); }

void* ScriptCreate(const char16_t* fileName, void*, uint32_t) {
    // Names come from the map file: one that names no file of the content
    // is refused (the player stays silent until it is set again).
    if (!fileName || !FileConvertPathToId(fileName, nullptr)) {
        char shown[MapAudioPlayer::NAME_CHARS * 3];
        StrConvertWideToUtf8(shown, fileName ? fileName : u"", sizeof shown);
        LogPrintfA(LOG_ERROR, "The map's audio script \"%s\" names no file of the content: it stays silent.", shown);
        return nullptr;
    }
    MapScript* script = MemNew<MapScript>(MemCategoryGetVara());
    script->handle = Token64(MAP_SCRIPT_HANDLE | ++s_nextHandle);
    StrCopy(script->name, fileName, MapAudioPlayer::NAME_CHARS);
    script->volume = 1.0f;
    script->playing = false;
    s_scripts.Add(script);
    return script;
}

void ScriptStart(void* script) {
    if (Script(script)->playing)
        return;
    Script(script)->playing = true;
    AudioContext().PlayScriptFile(Script(script)->handle, Script(script)->name);
}

void ScriptStop(void* script) {
    if (!Script(script)->playing)
        return;
    Script(script)->playing = false;
    AudioContext().StopScript(Script(script)->handle);
}

void ScriptRelease(void* script) {
    ScriptStop(script);
    Forget(&s_scripts, Script(script));
    MemDelete(Script(script));
}

void ScriptSetVolume(void* script, float volume) { Script(script)->volume = volume; }

void ScriptCue(void* script, uint32_t low, uint32_t high, float delay, uint32_t) {
    if (Script(script)->playing)
        AudioContext().SendScriptCue(Script(script)->handle, low, high, delay);
}

void* EmitterCreate() {
    MapEmitter* emitter = MemNew<MapEmitter>(MemCategoryGetVara(), MapEmitter{});
    s_emitters.Add(emitter);
    return emitter;
}

void EmitterSetPosition(void* emitter, const float position[3]) {
    for (int i = 0; i < 3; ++i)
        static_cast<MapEmitter*>(emitter)->position[i] = position[i];
}

void EmitterSetOrientation(void* emitter, const float orientation[3]) {
    for (int i = 0; i < 3; ++i)
        static_cast<MapEmitter*>(emitter)->orientation[i] = orientation[i];
}

void EmitterRelease(void* emitter) {
    Forget(&s_emitters, static_cast<MapEmitter*>(emitter));
    MemDelete(static_cast<MapEmitter*>(emitter));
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

void AudioStep(void*, const View::ViewStepArgs&) {
    AudioContext().Update();
    const int64_t now = TimeGetPerfCounter();
    const float seconds =
        s_lastStep ? static_cast<float>(static_cast<double>(now - s_lastStep) / static_cast<double>(TimeGetPerfFrequency()))
                   : 0.0f;
    s_lastStep = now;
    auto* audio = dynamic_cast<MapAudioManager*>(MapThunkGetAudio());
    CMap* map = MapThunkGetMap();
    if (!audio || !map || !(seconds > 0))
        return;
    const MainSoundListenerFrame listener = MainSoundListener();
    audio->Advance(seconds, listener.eye, listener.direction, listener.up, 0.333f * map->GetViewDistance(listener.eye),
                   listener.focus);
}

}  // namespace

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
    const Audio::DeviceConfig config;
    char16_t settings[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAIN_SOUND_SETTINGS_FILE_ID, 0, settings);
    AudioInitialize(u"", settings, &config, nullptr);
    InstallMapAudio();
    View::ViewSetStepSlot(View::STEP_AUDIO, &AudioStep, nullptr);
    s_soundStarted = true;
}

void MainSoundStop() {
    if (!s_soundStarted)
        return;
    View::ViewSetStepSlot(View::STEP_AUDIO, nullptr, nullptr);
    s_lastStep = 0;
    MapHooksSet(&s_previousHooks);
    for (MapScript* script : s_scripts)
        MemDelete(script);
    for (MapEmitter* emitter : s_emitters)
        MemDelete(emitter);
    s_scripts.Free();
    s_emitters.Free();
    AudioContext().Shutdown();
    AuSetEngineHooks(nullptr);
    s_soundStarted = false;
}
