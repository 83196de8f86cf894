#pragma once
// The audio engine's context: one object split along its two threads.
//
// The game thread reaches the engine only through AudioContext() (the game
// half, CContextVaraThread): it posts commands and reads values the audio
// thread publishes. The audio thread, "Audio Update", alone drives the
// sound-output device: it starts it, runs one audio frame when its 100 ms
// wait ends or it is woken (never within 20 ms of the last frame), resets it
// when the configuration or the devices change, and shuts it down.
//
// Ownership across the queues: the poster creates a message's data object,
// the queue owns it while it is queued, and the receiving side destroys it.

#include <atomic>
#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuUtil.h"

class CThread;
class IThread;
class PropertySet;
class CScriptContext;

namespace Audio {

// The device configuration the game sends (copied whole).
struct DeviceConfig {
    int32_t quality = AUDIO_QUALITY_NORMAL;
    Guid device = AUDIO_GUID_KEEP_DRIVER;
    uint32_t reserved[3] = {};
    int32_t noSound = 0;  // non-zero silences all output
};

class IAuRequestAnswer {
public:
    virtual void AnswerRequest(uint32_t reserved, uint32_t first, uint32_t second, uint32_t third, void* sound,
                               uint32_t result) = 0;

protected:
    ~IAuRequestAnswer() = default;
};

// The game's handler of the sounds' requests (notification 6).
class IAuRequestHandler {
public:
    virtual void Request(uint32_t kind, const uint32_t values[4], IAuRequestAnswer* answer) = 0;

protected:
    ~IAuRequestHandler() = default;
};

// The audio console's sink: called on the game thread and the audio thread.
class IAuConsoleSink {
public:
    virtual void Write(const char16_t* text) = 0;

protected:
    ~IAuConsoleSink() = default;
};

class IAuDeviceListListener {
public:
    virtual void OnDeviceListChanged(uint32_t argument) = 0;

protected:
    ~IAuDeviceListListener() = default;
};

class IAuScanner;
class ISubEmitterNotify;

// Commands, game to audio.
enum AudioCommand : uint32_t {
    AUDIO_CMD_BONE_POSITION = 0,
    AUDIO_CMD_SCRIPT_EVENT = 1,
    AUDIO_CMD_SOUND_REPORT = 2,
    AUDIO_CMD_PLAY_MUSIC = 3,
    AUDIO_CMD_STOP_MUSIC = 4,
    AUDIO_CMD_REMOVE_ALL_MUSIC = 5,
    AUDIO_CMD_STOP_ALL_SCRIPTS = 6,
    AUDIO_CMD_RELOAD_SCRIPTS = 7,
    AUDIO_CMD_SET_MIXER_SNAPSHOT = 8,
    AUDIO_CMD_REMOVE_MIXER_SNAPSHOT = 9,
    AUDIO_CMD_SET_FOCUS_DEBUG = 10,
    AUDIO_CMD_SET_LISTENER_FRAME = 11,
    AUDIO_CMD_SCRIPT_EVENT_3 = 12,
    AUDIO_CMD_SCRIPT_EVENT_4 = 13,
    AUDIO_CMD_ADD_PLAYLIST = 14,
    AUDIO_CMD_RESET_DEVICE = 15,
    AUDIO_CMD_PLAY_SCRIPT = 16,
    AUDIO_CMD_RESET_SCRIPTS = 17,
    AUDIO_CMD_CLEAR_MAP_SCRIPTS = 18,
    AUDIO_CMD_STOP_SCRIPT = 19,
    AUDIO_CMD_SCRIPT_CUE = 20,
    AUDIO_CMD_SCRIPT_EVENT_EX = 21,
    AUDIO_CMD_SET_REVERB = 22,
    AUDIO_CMD_SET_SOLO_CATEGORY = 23,
    AUDIO_CMD_SET_NO_CATEGORY_LIMIT = 24,
    AUDIO_CMD_SET_SOFTWARE_CHANNELS = 25,
    AUDIO_CMD_SET_LISTENER_POSITION = 26,
    AUDIO_CMD_ADD_SUB_EMITTER_OWNER = 27,
    AUDIO_CMD_ADOPT_SCRIPT = 28,
    AUDIO_CMD_SCAN_RESULT = 29,
    AUDIO_CMD_SET_PROPERTY_FLOAT = 30,
    AUDIO_CMD_SET_PROPERTY_TOKEN = 31,
    AUDIO_CMD_SET_PROPERTY_FLOAT_CHANGED = 32,
    AUDIO_CMD_SET_PROPERTY_TOKEN_CHANGED = 33,
    AUDIO_CMD_MUTE_ALL = 34,
    AUDIO_CMD_REQUEST_ANSWER = 35,
    AUDIO_CMD_MUSIC_REFRESH = 36,
    AUDIO_CMD_QUERY_PROPERTY = 37,
    AUDIO_CMD_CACHE_REPORT = 38,
    // The game's own sound streams (AuPcmStream.h): the value is the stream.
    AUDIO_CMD_PCM_STREAM_START = 39,
    AUDIO_CMD_PCM_STREAM_STOP = 40,
    AUDIO_COMMANDS = 41,
};

// Notifications, audio to game.
enum VaraNotify : uint32_t {
    VARA_NOTIFY_BONE_OWNER = 0,
    VARA_NOTIFY_BONE_ADD = 1,
    VARA_NOTIFY_BONE_OWNER_REMOVE = 2,
    VARA_NOTIFY_DRIVERS = 3,
    VARA_NOTIFY_SCAN_REQUEST = 4,
    VARA_NOTIFY_NONE = 5,
    VARA_NOTIFY_REQUEST = 6,
    VARA_NOTIFY_CATEGORY_DISTANCE = 7,
    VARA_NOTIFY_TEXT = 8,
    VARA_NOTIFIES = 9,
};

// Payloads.
struct AuTextPayload {
    char16_t text[260] = {};
    uint32_t values[2] = {};
};
struct AuScriptEventPayload {
    Token64 handle;
    uint32_t values[4] = {};
    float number = 0.0f;
    Token64 token;
};
struct AuMusicPayload {
    Token64 name;
    uint32_t value = 0;
    uint32_t flag = 0;
};
struct AuPropertyPayload {
    Token64 name;
    float number = 0.0f;
    Token64 token;
};
struct AuListenerPayload {
    float position[3] = {};
    float forward[3] = {};
    float up[3] = {};
};
struct AuBonePayload {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t owner = 0;
    float position[3] = {};
};
struct AuAnswerPayload {
    uint32_t values[3] = {};
    void* sound = nullptr;
    uint32_t result = 0;
};
struct AuDriversPayload {
    TArray<AudioDriverInfo> drivers;
    uint32_t flag = 0;
};
struct AuCategoryPayload {
    Token64 name;
    float distance = 0.0f;
};
struct AuRequestPayload {
    uint32_t values[4] = {};
};

class CContext;

class CContextAudioThread {
public:
    // Getters for the rest of the engine (audio thread).
    PropertySet* GetPropertyManager();
    // The same without the thread guard, for tests that look between frames.
    PropertySet* GetPropertyManagerForTest() const { return m_propertyManager; }
    bool GetOcclusion() const { return m_occlusion; }
    bool GetReverb() const { return m_reverb; }
    bool GetBussDsp() const { return m_bussDsp; }
    bool GetFocusBonus() const { return m_focusBonus; }
    bool GetFocusDebug() const { return m_focusDebug; }
    Token64 GetSoloCategory() const { return m_soloCategory; }
    bool GetNoCategoryLimit() const { return m_noCategoryLimit; }
    // Every category sound and the music are silent after MuteAll and while
    // the game's mute (SetMute) is on.
    bool GetMuteAll() const;
    int GetSoftwareChannels() const { return m_softwareChannels; }
    const AuVelocityTracker& GetListenerFocus() const { return m_listenerFocus; }
    void GetListenerFrame(float* position, float* forward, float* up) const;
    IAuScript* GetScriptByHandle(Token64 handle);
    IAuMusicPlaylist* GetPlaylist(Token64 name);
    unsigned GetLiveScriptCount() const { return m_liveScripts.Count(); }
    const TArray<IAuScript*>& GetLiveScripts() const { return m_liveScripts; }
    unsigned GetEmitterCount() const { return m_emitters.Count(); }
    unsigned GetMusicRequestCount() const { return m_musicRequests.Count(); }
    const TArray<MixerSnapshotTracker*>& GetSnapshotTrackers() const { return m_trackers; }
    CScriptContext* GetScriptMachine() { return m_machine; }
    // The four switches back on (a fresh start-up, before its options).
    void ResetSwitches() { m_occlusion = m_reverb = m_bussDsp = m_focusBonus = true; }
    // Adds a script instance the settings start under its handle.
    void AddSettingsScript(Token64 handle, IAuScript* script);
    // Links a started script instance into the live list (once; the list
    // takes a reference), as command 28 does from the game thread.
    void AdoptScript(IAuScript* script) { LinkLive(script); }
    // Command 7: every live script whose file may have changed loads it again.
    void ReloadScripts();
    // The frame's pass over the live scripts: finished ones are cleaned up and
    // dropped.
    void ReapScripts();
    void DropUnusedEmitters();

private:
    friend class CContext;
    friend class CContextVaraThread;

    static unsigned ThreadProc(IThread* thread, void* argument);
    void ThreadMain(IThread* thread);
    bool Initialize();
    void Update();
    void Shutdown();
    void LoadSettings();
    void DrainCommands();
    void RunCommand(uint32_t type, AuMessageData* data, uint64_t value);
    void CheckDeviceChanges();
    void EnumerateDrivers(uint32_t flag);
    void ResetDevice(bool forced);
    void ReleaseDeviceResources();
    void SetMixerSnapshot(Token64 name);
    void RemoveMixerSnapshot(Token64 name);
    void PlayMusic(const AuMusicPayload& payload);
    void StopScript(Token64 handle, bool fromLiveList);
    void LinkLive(IAuScript* script);
    void UnlinkLive(IAuScript* script);
    void ApplyOptions(const char16_t* options);

    IAuVolumeControl* m_volume = nullptr;
    CScriptContext* m_machine = nullptr;
    PropertySet* m_propertyManager = nullptr;
    TArray<IAuScript*> m_liveScripts;
    TArray<IAuEmitter*> m_emitters;
    TArray<AuMusicRequest*> m_musicRequests;
    TArray<MixerSnapshotTracker*> m_trackers;
    TDictionary<uint64_t, IAuScript*> m_scriptsByHandle;
    TDictionary<uint64_t, IAuMusicPlaylist*> m_playlists;
    Token64 m_soloCategory;
    bool m_focusDebug = false;
    bool m_noCategoryLimit = false;
    bool m_profiler = false;
    float m_listenerFrame[9] = {0, 0, 0, 0, 0, 1, 0, 1, 0};
    AuVelocityTracker m_listenerFocus;
    TArray<AudioDriverInfo> m_drivers;
    uint64_t m_lastFrameTime = 0;
    uint64_t m_clockMs = 0;
    uint32_t m_clockLast = 0;
    uint32_t m_lastResetCheck = 0;
    bool m_resetChecked = false;
    bool m_muteAll = false;
    bool m_resetRequested = false;
    bool m_resetForced = false;
    int m_softwareChannels = 100;
    bool m_occlusion = true;
    bool m_reverb = true;
    bool m_bussDsp = true;
    bool m_focusBonus = true;
};

class CContextVaraThread final : public IAuRequestAnswer {
public:
    // Music and scripts.
    void PlayMusic(Token64 name, uint32_t value);
    void PlayMusicOnce(Token64 name, uint32_t value);
    void StopMusic(Token64 name);
    void RemoveAllMusic();
    void RefreshMusic();
    void SetMusicInterval(float seconds);
    unsigned AddMusicPlaylists(const char16_t* documentsFolder);
    void ClearMapScripts();
    void PlayScriptFile(Token64 handle, const char16_t* path);
    void ResetScripts();
    void StopAllScripts();
    void StopScript(Token64 handle);
    void SendScriptEvent(Token64 handle, uint32_t a, uint32_t b, float number);
    void SendScriptCue(Token64 handle, uint32_t a, uint32_t b, float number);
    void SendScriptEventValue(Token64 handle, uint32_t a, uint32_t b, uint32_t value);
    void SendScriptEventToken(Token64 handle, uint32_t a, uint32_t b, Token64 token);
    void SendScriptEvent3(Token64 handle, uint32_t a, uint32_t b, uint32_t c);
    void SendScriptEvent4(Token64 handle, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void ReloadScripts();
    // A script instance loaded from a file, with the caller's reference; null
    // when flags is 0 and the live scripts are at their limit.
    IAuScript* CreateScriptFromFile(const char16_t* path, IAuEmitter* emitter, uint32_t flags);
    void PlaySoundFile(const char16_t* path, uint32_t a, uint32_t b, float volumeDb, float pitchSemitones,
                       uint32_t value);
    void PlayVoice(uint32_t voiceId);
    // Forwarded to the emitter, volume-group and instrument modules.
    IAuEmitter* CreateEmitter(uint64_t owner, uint32_t value);
    IAuScript* CreateScriptFromMetaSound(const void* metaSound, const void* second, IAuEmitter* emitter,
                                         const void* object, uint32_t value);
    // Loads script text; a loaded instance is adopted into the live list.
    IAuScript* CreateScriptFromMemory(const void* data, uint32_t length, IAuEmitter* emitter);
    IAuVolumeControl* GetVolume(const void* groupTable, Token64 name);
    bool PlayMultiPointSource(const char16_t* scriptPath, uint32_t sourceId, uint32_t value, const float* position,
                              uint32_t a, uint32_t b);
    void RemoveSourcePoint(uint32_t sourceId, uint32_t key);
    void SendSourceEvent(uint32_t sourceId, uint32_t a, uint32_t b, uint32_t c);
    void SetSourcePoint(uint32_t sourceId, uint32_t value, const float* position);
    unsigned GetMidiInputDevices(TArray<TString<char16_t>>* out);
    // Slots with no operation.
    void NoOperation() {}
    void WriteSoundReport();
    void WriteCacheReport();
    void QueryScriptProperty(const char16_t* text, uint32_t scriptId);
    void QueryGlobalProperty(const char16_t* text);
    void SetMixerSnapshot(Token64 name);
    void RemoveMixerSnapshot(Token64 name);
    void SetReverb(const AuReverbProperties& reverb);

    // Published values and game-side state.
    uint32_t GetLanguageMask();
    float GetStoredLevel();
    void SetStoredLevel(float level);
    float GetCategoryDistance(Token64 name);
    float GetDistanceScale();
    unsigned GetDrivers(TArray<AudioDriverInfo>* out);
    uint32_t NextSerial();
    uint32_t GetLanguage();
    void SetLanguage(uint32_t language);
    uint32_t GetMapId();
    void SetMapId(uint32_t mapId);
    void* GetPositionalVoiceLink();
    void GetCurrentMusic(Token64* out);
    bool GetPropertyToken(Token64 name, Token64* out);
    bool GetPropertyFloat(Token64 name, float* out);
    int GetOutputSpeakerMode();
    void GetListenerPosition(float* out);
    void GetListenerPositionCopy(float* out) { GetListenerPosition(out); }
    bool GetDebugFlag();
    uint32_t GetSettingsWord();
    bool HasSettingsPath();
    bool IsRunning();
    bool IsMusicPlaying();
    bool IsMuted();
    void SetMute(bool mute);
    void ClearSettingsBytes();
    void SetSettingsBytes(const TArray<uint8_t>& bytes);
    void SetSettingsPath(const char16_t* path);
    uint32_t ChangeSettingsFile(const char16_t* name);
    void SetScanner(IAuScanner* scanner);
    IAuScanner* GetScanner() const { return m_scanner; }
    void SetDeviceListListener(IAuDeviceListListener* listener);
    void ClearDeviceListListener();
    void AddSubEmitterNotify(ISubEmitterNotify* notify);
    void RemoveSubEmitterNotify(ISubEmitterNotify* notify);
    bool HasSubEmitterNotify(ISubEmitterNotify* notify);
    void SetDeviceConfig(const DeviceConfig& config);
    void SetFocusDebug(bool flag);
    void SetListenerFrame(const float* position, const float* forward, const float* up);
    void SetListenerPosition(const float* position);
    void SetCategoryState(uint64_t a, uint32_t b, float c);
    void SetPropertyToken(Token64 name, Token64 value);
    void SetPropertyFloat(Token64 name, float value);
    void SetPropertyTokenIfChanged(Token64 name, Token64 value);
    void SetPropertyFloatIfChanged(Token64 name, float value);
    void SetSoloCategory(Token64 name);
    void SetNoCategoryLimit(bool flag);
    void SetSoftwareChannels(int count);
    void MuteAll();
    void Reserved();
    IAuRequestHandler* GetRequestHandler();

    // The frame update, the wake and the shutdown.
    void Update();
    void Wake();
    void Shutdown();

    void AnswerRequest(uint32_t reserved, uint32_t first, uint32_t second, uint32_t third, void* sound,
                       uint32_t result) override;

    // Posts a command (destroyed at once while the engine is not running).
    bool PostAudioCommand(uint32_t type, AuMessageData* data, uint64_t value);

private:
    friend class CContext;
    void DrainNotifications();
    void HandleNotification(uint32_t type, AuMessageData* data, uint64_t value);
    bool PostText(uint32_t type, const char16_t* text, uint32_t value);

    TDictionary<uint64_t, float> m_categoryDistances;
    IAuScanner* m_scanner = nullptr;
    IAuDeviceListListener* m_deviceListListener = nullptr;
    PropertySet* m_properties = nullptr;
    AuVelocityTracker m_listenerFocus;
    TArray<AudioDriverInfo> m_drivers;
    bool m_debug = false;
    bool m_focusDebug = false;
    bool m_deviceChangePending = false;
    uint32_t m_deviceChangeArgument = 0;
};

class CContext {
public:
    CContext();
    ~CContext();

    CContextAudioThread& AudioHalf() { return m_audio; }
    CContextVaraThread& VaraHalf() { return m_vara; }

    uint32_t Initialize(const char16_t* options, const char16_t* settingsFile, const DeviceConfig* config,
                        IAuRequestHandler* handler);
    void Stop();
    void WakeAudioThread();

    // Shared words.
    std::atomic<IAuConsoleSink*> m_consoleSink{nullptr};
    std::atomic<bool> m_consoleEnabled{false};
    std::atomic<int> m_speakerMode{SPEAKER_MODE_OTHER};
    std::atomic<uint32_t> m_language{0};
    std::atomic<int> m_quality{AUDIO_QUALITY_NORMAL};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_startupFailed{false};
    std::atomic<bool> m_settingsFilePending{false};
    std::atomic<bool> m_musicAudible{false};
    std::atomic<bool> m_musicPlaying{false};
    std::atomic<bool> m_mute{false};
    std::atomic<float> m_storedLevel{1.0f};
    std::atomic<uint32_t> m_mapId{0};
    std::atomic<uint64_t> m_scanResult{0};
    // The rays handed to the game and those it has taken from its ring (cast
    // or dropped): the audio thread hands no more than the ring can hold.
    std::atomic<uint32_t> m_scansHanded{0};
    std::atomic<uint32_t> m_scansTaken{0};
    std::atomic<uint64_t> m_currentMusic{0};
    std::atomic<uint32_t> m_liveScriptCount{0};
    std::atomic<IAuRequestHandler*> m_requestHandler{nullptr};
    std::atomic<uint32_t> m_languageMask{0};
    std::atomic<uint32_t> m_serial{0};

    // The settings record.
    CCriticalSection m_settingsLock;
    uint32_t m_settingsWord = 0;
    char16_t m_settingsPath[260] = {};
    TArray<uint8_t> m_settingsBytes;
    TString<char16_t> m_settingsFile;

    CCriticalSection m_soundMemoryLock;
    float m_soundMemory = 0.0f;

    CCriticalSection m_gameQueueLock;
    CCriticalSection m_audioQueueLock;
    AuMessageQueue m_gameToAudio{&m_gameQueueLock};
    AuMessageQueue m_audioToGame{&m_audioQueueLock};

    CCriticalSection m_listenerLock;
    TArray<ISubEmitterNotify*> m_subEmitterListeners;

    CCriticalSection m_configLock;
    DeviceConfig m_currentConfig;
    DeviceConfig m_pendingConfig;

private:
    bool StartAudioThread();

    CThread* m_audioThread = nullptr;
    CContextAudioThread m_audio;
    CContextVaraThread m_vara;
};

// The one context, made on first use. Inline: the audio thread asks for it
// for every sound every frame.
inline CContext& ContextGet() {
    static CContext s_context;
    return s_context;
}

}  // namespace Audio

// The game half of the one context; fixes and checks the game thread.
Audio::CContextVaraThread& AudioContext();
// Starts the engine (game thread): returns the language mask.
uint32_t AudioInitialize(const char16_t* options, const char16_t* settingsFile, const Audio::DeviceConfig* config,
                         Audio::IAuRequestHandler* handler);
// The audio half, for the rest of the engine (audio thread).
inline Audio::CContextAudioThread& AudioContextAudioThread() { return Audio::ContextGet().AudioHalf(); }
// The sound memory figure that sounds add to and subtract from (never below 0).
void AuSoundMemoryAdd(float bytes);
float AuSoundMemoryGet();
// The console: a text of at most 511 characters goes to the sink when one is
// set and the console is enabled (any thread).
void AuConsoleWrite(const char16_t* text);
template <class... A>
void AuConsolePrintf(const char16_t* format, const A&... args) {
    char16_t text[512];
    StrPrintf(text, 512, format, args...);
    AuConsoleWrite(text);
}
void AuConsoleSetSink(Audio::IAuConsoleSink* sink);
void AuConsoleSetEnabled(bool enabled);
bool AuConsoleIsEnabled();
// Splits a text at "\r" into lines of at most 255 characters and sends each
// to the game as notification 8 (audio thread).
void AuSendTextLines(const char16_t* text);
// The dotted property query of command 37 (audio thread).
void AuQueryProperty(const char16_t* text, uint32_t scriptId);
// Redirects archive file names to loose files while a file-name table is active.
using AuPathRedirectProc = bool (*)(const char16_t* path, char16_t* out, unsigned outChars);
void AuSetPathRedirect(AuPathRedirectProc proc);
void ResolveAudioPath(const char16_t* path, char16_t* out, unsigned outChars);
void AuResolveFilePath(const char16_t* name, char16_t* out, unsigned outChars, const char16_t* baseFolder);
// The program's base folder that relative audio paths are joined to.
void AuSetBaseFolder(const char16_t* folder);
