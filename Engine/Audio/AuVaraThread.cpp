// The game thread's interface of the audio context.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuListener.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/Platform/AuPlatform.h"

namespace Audio {

namespace {

// Each entry carries its own dot because it is appended directly to a base path. The array order
// is also the order in which the playlists of one music entry are posted.
constexpr const char16_t* PLAYLIST_EXTENSIONS[] = {u".wpl", u".m3u", u".m3u8", u".pls", u".asx", u".wax"};

// The payload is turned into message data before PostAudioCommand checks anything, so data is
// created even for a command that is then refused. PostAudioCommand takes over its ownership. Of
// the callers here only PostText passes the result on.
template <class T>
bool PostPayload(CContextVaraThread& vara, uint32_t type, const T& payload, uint64_t value = 0) {
    return vara.PostAudioCommand(type, AuMessageDataCreate(payload), value);
}

// Values that are not passed go out as 0, so SendScriptEvent3 sends 0 in the fourth slot. The
// payload's number and token are not touched here; callers that need them set them on the returned
// copy.
AuScriptEventPayload EventPayload(Token64 handle, uint32_t a, uint32_t b, uint32_t c = 0, uint32_t d = 0) {
    AuScriptEventPayload p;
    p.handle = handle;
    p.values[0] = a;
    p.values[1] = b;
    p.values[2] = c;
    p.values[3] = d;
    return p;
}

}  // namespace

// Takes ownership of data in every case: the queue has it after true, and it is already destroyed
// after false, so the caller must not use it again. True means the command is queued, not that the
// audio thread has carried it out.
bool CContextVaraThread::PostAudioCommand(uint32_t type, AuMessageData* data, uint64_t value) {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    // Commands that arrive while the context is not running are discarded, not kept for a later
    // start. Here data may be null, as it is for the commands that carry only a value.
    if (!context.m_running.load(std::memory_order_acquire)) {
        AuMessageDataDestroy(data);
        return false;
    }
    if (!context.m_gameToAudio.Push(type, data, &value)) {
        // The node pool is exhausted: the command is dropped with its data.
        AuMessageDataDestroy(data);
        return false;
    }
    return true;
}

// A null text is sent as an empty string, and 260 is the copy limit in characters. The result is
// that of PostAudioCommand.
bool CContextVaraThread::PostText(uint32_t type, const char16_t* text, uint32_t value) {
    AuTextPayload payload;
    StrCopy(payload.text, text ? text : u"", 260);
    payload.values[0] = value;
    return PostPayload(*this, type, payload);
}

// PlayMusic and PlayMusicOnce post the same command type. Only the last payload field tells them
// apart: 1 here, 0 for once.
void CContextVaraThread::PlayMusic(Token64 name, uint32_t value) {
    AU_ASSERT_VARA_THREAD();
    PostPayload(*this, AUDIO_CMD_PLAY_MUSIC, AuMusicPayload{name, value, 1});
}

void CContextVaraThread::PlayMusicOnce(Token64 name, uint32_t value) {
    AU_ASSERT_VARA_THREAD();
    PostPayload(*this, AUDIO_CMD_PLAY_MUSIC, AuMusicPayload{name, value, 0});
}

// A token fits in the 64-bit command value, so commands that need only a name send its bits there
// and allocate no message data.
void CContextVaraThread::StopMusic(Token64 name) { PostAudioCommand(AUDIO_CMD_STOP_MUSIC, nullptr, name.Bits()); }
void CContextVaraThread::RemoveAllMusic() { PostAudioCommand(AUDIO_CMD_REMOVE_ALL_MUSIC, nullptr, 0); }

// The game side's emitters are cleared at once on this thread, while the refresh itself waits in
// the queue for the audio thread.
void CContextVaraThread::RefreshMusic() {
    AU_ASSERT_VARA_THREAD();
    AuHooks().EmittersGameClear();
    PostAudioCommand(AUDIO_CMD_MUSIC_REFRESH, nullptr, 0);
}

void CContextVaraThread::SetMusicInterval(float seconds) {
    AU_ASSERT_VARA_THREAD();
    AuHooks().SetMusicInterval(seconds);
}

// Looks for a playlist file for each external music entry of the settings and posts one command
// per file found. The result is the number of entries, not of playlists: with three entries, one
// without a valid name and two with one file each, two commands are posted and 3 is returned.
unsigned CContextVaraThread::AddMusicPlaylists(const char16_t* folder) {
    AU_ASSERT_VARA_THREAD();
    IAuEngineHooks& hooks = AuHooks();
    const unsigned count = hooks.SettingsGetMusicExternalCount();
    char16_t music[260];
    // With a null folder the path is built from an empty string and the Music subfolder.
    PathJoin(music, folder ? folder : u"", u"Music", 260);
    for (unsigned i = 0; i < count; ++i) {
        TString<char16_t> fileName;
        Token64 name;
        hooks.SettingsGetMusicExternal(i, &fileName, &name);
        // An entry without a valid token could not be addressed later, so it is skipped, but it
        // still counts in the result.
        if (name == TOKEN64_INVALID)
            continue;
        // The loop does not stop at the first hit. If both the .m3u and the .pls file of an entry
        // exist, two commands go out under the same name.
        for (const char16_t* extension : PLAYLIST_EXTENSIONS) {
            char16_t base[260];
            char16_t path[260];
            PathJoin(base, music, fileName.Str(), 260);
            // The extension is added to the whole joined path, so an entry called Battle is tried
            // as Battle.wpl, then Battle.m3u, and so on, inside the music folder.
            StrPrintf(path, 260, u"%s%s", base, extension);
            if (!FileExists(path))
                continue;
            AuTextPayload payload;
            StrCopy(payload.text, path, 260);
            // The text payload has 32-bit values, so the 64-bit token travels in two halves, low
            // half first. PlayScriptFile uses the same layout, and the receiving side must join
            // them in that order.
            payload.values[0] = name.Low();
            payload.values[1] = name.High();
            PostPayload(*this, AUDIO_CMD_ADD_PLAYLIST, payload);
        }
    }
    return count;
}

void CContextVaraThread::ClearMapScripts() { PostAudioCommand(AUDIO_CMD_CLEAR_MAP_SCRIPTS, nullptr, 0); }

void CContextVaraThread::PlayScriptFile(Token64 handle, const char16_t* path) {
    AU_ASSERT_VARA_THREAD();
    AuTextPayload payload;
    StrCopy(payload.text, path ? path : u"", 260);
    payload.values[0] = handle.Low();
    payload.values[1] = handle.High();
    PostPayload(*this, AUDIO_CMD_PLAY_SCRIPT, payload);
}

void CContextVaraThread::ResetScripts() { PostAudioCommand(AUDIO_CMD_RESET_SCRIPTS, nullptr, 0); }
void CContextVaraThread::StopAllScripts() { PostAudioCommand(AUDIO_CMD_STOP_ALL_SCRIPTS, nullptr, 0); }
void CContextVaraThread::ReloadScripts() { PostAudioCommand(AUDIO_CMD_RELOAD_SCRIPTS, nullptr, 0); }

void CContextVaraThread::StopScript(Token64 handle) {
    PostPayload(*this, AUDIO_CMD_STOP_SCRIPT, EventPayload(handle, 0, 0));
}

// The number has its own float field in the payload and is not converted to one of the integer
// values. SendScriptCue builds the same payload and differs only in the command type.
void CContextVaraThread::SendScriptEvent(Token64 handle, uint32_t a, uint32_t b, float number) {
    AuScriptEventPayload p = EventPayload(handle, a, b);
    p.number = number;
    PostPayload(*this, AUDIO_CMD_SCRIPT_EVENT, p);
}

void CContextVaraThread::SendScriptCue(Token64 handle, uint32_t a, uint32_t b, float number) {
    AuScriptEventPayload p = EventPayload(handle, a, b);
    p.number = number;
    PostPayload(*this, AUDIO_CMD_SCRIPT_CUE, p);
}

// Shares its command type with SendScriptEventToken. This variant puts its extra value in the
// third slot; the token variant leaves that slot 0 and fills the token field.
void CContextVaraThread::SendScriptEventValue(Token64 handle, uint32_t a, uint32_t b, uint32_t value) {
    PostPayload(*this, AUDIO_CMD_SCRIPT_EVENT_EX, EventPayload(handle, a, b, value));
}

void CContextVaraThread::SendScriptEventToken(Token64 handle, uint32_t a, uint32_t b, Token64 token) {
    AuScriptEventPayload p = EventPayload(handle, a, b);
    p.token = token;
    PostPayload(*this, AUDIO_CMD_SCRIPT_EVENT_EX, p);
}

void CContextVaraThread::SendScriptEvent3(Token64 handle, uint32_t a, uint32_t b, uint32_t c) {
    PostPayload(*this, AUDIO_CMD_SCRIPT_EVENT_3, EventPayload(handle, a, b, c));
}

void CContextVaraThread::SendScriptEvent4(Token64 handle, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    PostPayload(*this, AUDIO_CMD_SCRIPT_EVENT_4, EventPayload(handle, a, b, c, d));
}

// Null means that the limit was reached or that no script could be created. A non-null result says
// only that the object exists, since the outcome of the load is not passed on.
IAuScript* CContextVaraThread::CreateScriptFromFile(const char16_t* path, IAuEmitter* emitter, uint32_t flags) {
    constexpr uint32_t MAX_LIVE_SCRIPTS = 5999;
    // The limit holds only for calls with flags 0. At 5999 live scripts one more is still created;
    // at 6000 the call is refused. A relaxed load is enough because the count guards no other
    // data.
    if (flags == 0 && ContextGet().m_liveScriptCount.load(std::memory_order_relaxed) > MAX_LIVE_SCRIPTS)
        return nullptr;
    IAuScript* script = AuHooks().CreateScript();
    if (script)
        script->LoadFromFile(path, flags ? 1 : 0, emitter);
    return script;
}

// The module hands the emitter over with the caller's reference already
// taken: the audio thread may drop one that only its own list holds.
IAuEmitter* CContextVaraThread::CreateEmitter(uint64_t owner, uint32_t value) {
    return AuHooks().EmitterCreate(owner, value);
}

// Adds a reference for the caller before returning, which CreateScriptFromFile does not do. A null
// from the hook is returned as it is.
IAuScript* CContextVaraThread::CreateScriptFromMetaSound(const void* metaSound, const void* second, IAuEmitter* emitter,
                                                         const void* object, uint32_t value) {
    IAuScript* script = AuHooks().CreateScriptFromMetaSoundRecords(metaSound, second, emitter, object, value);
    if (script)
        script->AddRef();
    return script;
}

// The script comes back even when the load fails, but then it is not announced to the audio thread
// and gets no extra reference. Null means that no script could be created.
IAuScript* CContextVaraThread::CreateScriptFromMemory(const void* data, uint32_t length, IAuEmitter* emitter) {
    IAuScript* script = AuHooks().CreateScript();
    if (!script)
        return nullptr;
    if (script->LoadFromMemory(data, length, emitter)) {
        // The audio thread takes the live list's reference from the message's.
        script->AddRef();
        // What the message carries is the pointer, not a copy of the script. The reference added
        // above must therefore exist before the message is posted, because the audio thread may
        // handle it before this function returns.
        IAuScript* carried = script;
        PostAudioCommand(AUDIO_CMD_ADOPT_SCRIPT, AuMessageDataCreate(carried), 0);
    }
    return script;
}

IAuVolumeControl* CContextVaraThread::GetVolume(const void* groupTable, Token64 name) {
    return AuHooks().VolumeControlCreateIn(groupTable, name);
}

// The calls for multi-point sources go straight to the engine hooks on this thread instead of
// through the command queue, so the result is known at once and m_running is not consulted here.
bool CContextVaraThread::PlayMultiPointSource(const char16_t* scriptPath, uint32_t sourceId, uint32_t value,
                                              const float* position, uint32_t a, uint32_t b) {
    AU_ASSERT_VARA_THREAD();
    return AuHooks().MultiPointPlay(scriptPath, sourceId, value, position, a, b);
}

void CContextVaraThread::RemoveSourcePoint(uint32_t sourceId, uint32_t key) {
    AU_ASSERT_VARA_THREAD();
    AuHooks().MultiPointRemove(sourceId, key);
}

void CContextVaraThread::SendSourceEvent(uint32_t sourceId, uint32_t a, uint32_t b, uint32_t c) {
    AU_ASSERT_VARA_THREAD();
    const uint32_t values[3] = {a, b, c};
    AuHooks().MultiPointEvent(sourceId, values);
}

void CContextVaraThread::SetSourcePoint(uint32_t sourceId, uint32_t value, const float* position) {
    AU_ASSERT_VARA_THREAD();
    AuHooks().MultiPointSet(sourceId, value, position);
}

unsigned CContextVaraThread::GetMidiInputDevices(TArray<TString<char16_t>>* out) {
    return AuHooks().MidiInputDevices(out);
}

// Plays a file without handing anything back, so the caller has no script to stop or to release.
// Volume and pitch arrive in decibels and semitones and are passed on as factors: 0 gives 1 for
// both, and 12 semitones give a ratio of 2.
void CContextVaraThread::PlaySoundFile(const char16_t* path, uint32_t a, uint32_t b, float volumeDb,
                                       float pitchSemitones, uint32_t value) {
    AU_ASSERT_VARA_THREAD();
    IAuScript* script = AuHooks().CreateScript();
    if (!script)
        return;
    // The second argument is 2 only here; CreateScriptFromFile passes 0 or 1.
    script->LoadFromFile(path, 2, nullptr);
    script->PlaySound(a, b, AuSemitonesToRatio(pitchSemitones), AuDbToLinear(volumeDb), value);
    // Gives up this function's reference right after the start. The pointer must not be used
    // beyond this line.
    script->Release();
}

// The console line appears only after a script was created and started. An id that yields no
// script ends the call without a message.
void CContextVaraThread::PlayVoice(uint32_t voiceId) {
    IAuScript* script = AuHooks().CreateScriptFromMetaSound(voiceId);
    if (!script)
        return;
    script->Start();
    script->Release();
    AuConsolePrintf(u"Playing voice id: %i", voiceId);
}

void CContextVaraThread::WriteSoundReport() { PostAudioCommand(AUDIO_CMD_SOUND_REPORT, nullptr, 0); }
void CContextVaraThread::WriteCacheReport() { PostAudioCommand(AUDIO_CMD_CACHE_REPORT, nullptr, 0); }

// The copy limit is 256 characters here, not the 260 of the other text commands.
// QueryGlobalProperty uses this path with script id 0, so that id must not be used for a single
// script's query.
void CContextVaraThread::QueryScriptProperty(const char16_t* text, uint32_t scriptId) {
    AuTextPayload payload;
    StrCopy(payload.text, text ? text : u"", 256);
    payload.values[0] = scriptId;
    PostPayload(*this, AUDIO_CMD_QUERY_PROPERTY, payload);
}

void CContextVaraThread::QueryGlobalProperty(const char16_t* text) { QueryScriptProperty(text, 0); }

void CContextVaraThread::SetMixerSnapshot(Token64 name) {
    PostAudioCommand(AUDIO_CMD_SET_MIXER_SNAPSHOT, nullptr, name.Bits());
}

void CContextVaraThread::RemoveMixerSnapshot(Token64 name) {
    PostAudioCommand(AUDIO_CMD_REMOVE_MIXER_SNAPSHOT, nullptr, name.Bits());
}

void CContextVaraThread::SetReverb(const AuReverbProperties& reverb) {
    PostPayload(*this, AUDIO_CMD_SET_REVERB, reverb);
}

uint32_t CContextVaraThread::GetLanguageMask() {
    AU_ASSERT_VARA_THREAD();
    return ContextGet().m_languageMask.load(std::memory_order_acquire);
}

// Muting hides the stored level without changing it. With 0.8 stored, the result is 0 while muted
// and 0.8 again afterwards; a level stored during the mute shows up once it ends.
float CContextVaraThread::GetStoredLevel() {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    return context.m_mute.load(std::memory_order_relaxed) ? 0.0f
                                                          : context.m_storedLevel.load(std::memory_order_relaxed);
}

void CContextVaraThread::SetStoredLevel(float level) {
    AU_ASSERT_VARA_THREAD();
    ContextGet().m_storedLevel.store(level, std::memory_order_relaxed);
}

// 0 stands for a category that has no entry in the map, which is the case for all of them right
// after Shutdown has cleared it.
float CContextVaraThread::GetCategoryDistance(Token64 name) {
    const float* distance = m_categoryDistances.Get(name.Bits());
    return distance ? *distance : 0.0f;
}

float CContextVaraThread::GetDistanceScale() {
    AU_ASSERT_VARA_THREAD();
    return AuHooks().GetDistanceScale();
}

// The caller's list is emptied first, so the result counts the drivers alone and calling again
// with the same list does not pile up entries.
unsigned CContextVaraThread::GetDrivers(TArray<AudioDriverInfo>* out) {
    out->Clear();
    for (const AudioDriverInfo& driver : m_drivers)
        out->Add(driver);
    return out->Count();
}

// fetch_add returns the value before the addition, so 1 is added again to give the new one: a
// counter at 7 becomes 8 and 8 is returned. After 4294967295 the result wraps to 0.
uint32_t CContextVaraThread::NextSerial() {
    AU_ASSERT_VARA_THREAD();
    return ContextGet().m_serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t CContextVaraThread::GetLanguage() {
    AU_ASSERT_VARA_THREAD();
    return ContextGet().m_language.load(std::memory_order_relaxed);
}

void CContextVaraThread::SetLanguage(uint32_t language) {
    AU_ASSERT_VARA_THREAD();
    ContextGet().m_language.store(language, std::memory_order_relaxed);
}

uint32_t CContextVaraThread::GetMapId() {
    AU_ASSERT_VARA_THREAD();
    return ContextGet().m_mapId.load(std::memory_order_relaxed);
}

void CContextVaraThread::SetMapId(uint32_t mapId) {
    AU_ASSERT_VARA_THREAD();
    ContextGet().m_mapId.store(mapId, std::memory_order_relaxed);
}

void* CContextVaraThread::GetPositionalVoiceLink() {
    AU_ASSERT_VARA_THREAD();
    return AuPlatformGetMumbleLink();
}

void CContextVaraThread::GetCurrentMusic(Token64* out) {
    AU_ASSERT_VARA_THREAD();
    *out = Token64(ContextGet().m_currentMusic.load(std::memory_order_relaxed));
}

// The output is set to the invalid token first, so it is defined even when the result is false.
// Reading does not create the property set; until the first property is set, m_properties is null
// and the answer is false.
bool CContextVaraThread::GetPropertyToken(Token64 name, Token64* out) {
    AU_ASSERT_VARA_THREAD();
    *out = TOKEN64_INVALID;
    return m_properties && PropertySetGetToken(m_properties, name, out);
}

// Uses the same game-side set as GetPropertyToken. The output is 0 when nothing is found, so only
// the result tells a missing property from one whose value is 0.
bool CContextVaraThread::GetPropertyFloat(Token64 name, float* out) {
    AU_ASSERT_VARA_THREAD();
    *out = 0.0f;
    return m_properties && PropertySetGetFloat(m_properties, name, out);
}

int CContextVaraThread::GetOutputSpeakerMode() {
    AU_ASSERT_VARA_THREAD();
    return ContextGet().m_speakerMode.load(std::memory_order_relaxed);
}

// Reads the copy that SetListenerPosition keeps, which is already multiplied by the distance
// scale: after setting x = 100 at a scale of 0.5 this gives 50. The output needs room for three
// floats.
void CContextVaraThread::GetListenerPosition(float* out) {
    AU_ASSERT_VARA_THREAD();
    out[0] = m_listenerFocus.position.x;
    out[1] = m_listenerFocus.position.y;
    out[2] = m_listenerFocus.position.z;
}

bool CContextVaraThread::GetDebugFlag() {
    AU_ASSERT_VARA_THREAD();
    return m_debug;
}

// The word is copied into the return value before the scope object releases the lock.
uint32_t CContextVaraThread::GetSettingsWord() {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_settingsLock);
    return context.m_settingsWord;
}

bool CContextVaraThread::HasSettingsPath() {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_settingsLock);
    return context.m_settingsPath[0] != 0;
}

// Unlike most getters here it makes no thread assertion; it only reads one atomic flag.
bool CContextVaraThread::IsRunning() { return ContextGet().m_running.load(std::memory_order_acquire); }

bool CContextVaraThread::IsMusicPlaying() {
    AU_ASSERT_VARA_THREAD();
    return ContextGet().m_musicPlaying.load(std::memory_order_relaxed);
}

bool CContextVaraThread::IsMuted() {
    AU_ASSERT_VARA_THREAD();
    return ContextGet().m_mute.load(std::memory_order_relaxed);
}

void CContextVaraThread::SetMute(bool mute) {
    AU_ASSERT_VARA_THREAD();
    ContextGet().m_mute.store(mute, std::memory_order_relaxed);
}

// Clear removes the elements, and SetAlloc(0) then brings the reserved storage down to nothing as
// well.
void CContextVaraThread::ClearSettingsBytes() {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_settingsLock);
    context.m_settingsBytes.Clear();
    context.m_settingsBytes.SetAlloc(0);
}

void CContextVaraThread::SetSettingsBytes(const TArray<uint8_t>& bytes) {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_settingsLock);
    context.m_settingsBytes = bytes;
}

// A null path is stored as an empty one, which makes HasSettingsPath return false.
void CContextVaraThread::SetSettingsPath(const char16_t* path) {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_settingsLock);
    StrCopy(context.m_settingsPath, path ? path : u"", 260);
}

// A running context is stopped, given the new name and started again, and the language mask after
// the restart is returned. If it was not running, only the name and the pending flag are stored
// and the result is 0. The call therefore interrupts all audio.
uint32_t CContextVaraThread::ChangeSettingsFile(const char16_t* name) {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    const bool wasRunning = context.m_running.load(std::memory_order_acquire);
    if (wasRunning)
        context.Stop();
    {
        // The inner block limits the lock to these two writes, so that it is released before
        // Initialize runs.
        CCriticalSectionScope scope(context.m_settingsLock);
        context.m_settingsFile = name ? name : u"";
        // Set after the name and with release order: a thread that sees the flag through an
        // acquire load also sees the new name.
        context.m_settingsFilePending.store(true, std::memory_order_release);
    }
    if (!wasRunning)
        return 0;
    context.Initialize(nullptr, nullptr, nullptr, nullptr);
    return context.m_languageMask.load(std::memory_order_acquire);
}

void CContextVaraThread::SetScanner(IAuScanner* scanner) {
    AU_ASSERT_VARA_THREAD();
    m_scanner = scanner;
}

void CContextVaraThread::SetDeviceListListener(IAuDeviceListListener* listener) {
    AU_ASSERT_VARA_THREAD();
    m_deviceListListener = listener;
}

void CContextVaraThread::ClearDeviceListListener() {
    AU_ASSERT_VARA_THREAD();
    m_deviceListListener = nullptr;
}

// A listener already in the list is not added again, so one RemoveSubEmitterNotify is enough
// however often it was added. The list holds bare pointers, so a listener must be removed before
// it is destroyed.
void CContextVaraThread::AddSubEmitterNotify(ISubEmitterNotify* notify) {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_listenerLock);
    for (ISubEmitterNotify* listener : context.m_subEmitterListeners)
        if (listener == notify)
            return;
    context.m_subEmitterListeners.Add(notify);
}

void CContextVaraThread::RemoveSubEmitterNotify(ISubEmitterNotify* notify) {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_listenerLock);
    TArray<ISubEmitterNotify*>& list = context.m_subEmitterListeners;
    for (unsigned i = 0; i < list.Count(); ++i) {
        if (list[i] == notify) {
            list.RemoveAt(i);
            // The loop ends here because the list holds a listener at most once and removing an
            // element has changed the indices. An unknown listener leaves the list as it was.
            return;
        }
    }
}

bool CContextVaraThread::HasSubEmitterNotify(ISubEmitterNotify* notify) {
    CContext& context = ContextGet();
    CCriticalSectionScope scope(context.m_listenerLock);
    for (ISubEmitterNotify* listener : context.m_subEmitterListeners)
        if (listener == notify)
            return true;
    return false;
}

// The configuration is stored before the reset command is posted, so it is in place when the audio
// thread handles the command. There is a single slot: a second call before that replaces the first
// configuration.
void CContextVaraThread::SetDeviceConfig(const DeviceConfig& config) {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    {
        CCriticalSectionScope scope(context.m_configLock);
        context.m_pendingConfig = config;
    }
    PostAudioCommand(AUDIO_CMD_RESET_DEVICE, nullptr, 0);
}

// The flag is kept twice, in this object for the game thread and through the command for the audio
// thread.
void CContextVaraThread::SetFocusDebug(bool flag) {
    AU_ASSERT_VARA_THREAD();
    m_focusDebug = flag;
    PostAudioCommand(AUDIO_CMD_SET_FOCUS_DEBUG, nullptr, flag ? 1 : 0);
}

// The vectors are sent exactly as given. In contrast to SetListenerPosition, no distance scale is
// applied and the position that GetListenerPosition returns does not change.
void CContextVaraThread::SetListenerFrame(const float* position, const float* forward, const float* up) {
    AU_ASSERT_VARA_THREAD();
    AuListenerPayload p;
    std::memcpy(p.position, position, sizeof p.position);
    std::memcpy(p.forward, forward, sizeof p.forward);
    std::memcpy(p.up, up, sizeof p.up);
    PostPayload(*this, AUDIO_CMD_SET_LISTENER_FRAME, p);
}

// The scale is applied once, here, and both the game-side copy and the command get the scaled
// position. The copy is updated at once, so GetListenerPosition does not wait for the audio
// thread.
void CContextVaraThread::SetListenerPosition(const float* position) {
    AU_ASSERT_VARA_THREAD();
    const float scale = AuHooks().GetDistanceScale();
    AuListenerPayload p;
    for (unsigned i = 0; i < 3; ++i)
        p.position[i] = position[i] * scale;
    m_listenerFocus.position = {p.position[0], p.position[1], p.position[2]};
    PostPayload(*this, AUDIO_CMD_SET_LISTENER_POSITION, p);
}

void CContextVaraThread::SetCategoryState(uint64_t a, uint32_t b, float c) {
    AU_ASSERT_VARA_THREAD();
    AuHooks().SetCategoryState(a, b, c);
}

namespace {

// Creates the property set on first use. The parameter is a reference to the pointer, so the new
// set ends up in m_properties itself; the reference added here is the one that Shutdown releases.
// The result is null if the creation fails.
PropertySet* GameProperties(PropertySet*& properties) {
    if (!properties) {
        properties = PropertySetCreate();
        if (properties)
            properties->AddRef();
    }
    return properties;
}

}  // namespace

// Writes the game side's set first, so GetPropertyToken sees the value at once, then posts it for
// the audio thread. The command goes out even if the value is the same as before.
void CContextVaraThread::SetPropertyToken(Token64 name, Token64 value) {
    AU_ASSERT_VARA_THREAD();
    PropertySetSetToken(GameProperties(m_properties), name, value);
    PostPayload(*this, AUDIO_CMD_SET_PROPERTY_TOKEN, AuPropertyPayload{name, 0.0f, value});
}

void CContextVaraThread::SetPropertyFloat(Token64 name, float value) {
    AU_ASSERT_VARA_THREAD();
    PropertySetSetFloat(GameProperties(m_properties), name, value);
    PostPayload(*this, AUDIO_CMD_SET_PROPERTY_FLOAT, AuPropertyPayload{name, value, TOKEN64_INVALID});
}

// The result of writing the game side's set decides whether a message is posted, which keeps calls
// that repeat a value out of the queue. The command type differs from that of SetPropertyToken.
void CContextVaraThread::SetPropertyTokenIfChanged(Token64 name, Token64 value) {
    AU_ASSERT_VARA_THREAD();
    if (PropertySetSetToken(GameProperties(m_properties), name, value))
        PostPayload(*this, AUDIO_CMD_SET_PROPERTY_TOKEN_CHANGED, AuPropertyPayload{name, 0.0f, value});
}

void CContextVaraThread::SetPropertyFloatIfChanged(Token64 name, float value) {
    AU_ASSERT_VARA_THREAD();
    if (PropertySetSetFloat(GameProperties(m_properties), name, value))
        PostPayload(*this, AUDIO_CMD_SET_PROPERTY_FLOAT_CHANGED, AuPropertyPayload{name, value, TOKEN64_INVALID});
}

void CContextVaraThread::SetSoloCategory(Token64 name) {
    PostAudioCommand(AUDIO_CMD_SET_SOLO_CATEGORY, nullptr, name.Bits());
}

void CContextVaraThread::SetNoCategoryLimit(bool flag) {
    PostAudioCommand(AUDIO_CMD_SET_NO_CATEGORY_LIMIT, nullptr, flag ? 1 : 0);
}

// The cast to 32 bits keeps a negative count from being sign-extended to 64: -1 arrives as
// 4294967295, and the receiver must read the low 32 bits as a signed number to get -1 back.
void CContextVaraThread::SetSoftwareChannels(int count) {
    PostAudioCommand(AUDIO_CMD_SET_SOFTWARE_CHANNELS, nullptr, static_cast<uint32_t>(count));
}

void CContextVaraThread::MuteAll() { PostAudioCommand(AUDIO_CMD_MUTE_ALL, nullptr, 0); }

void CContextVaraThread::Reserved() { AU_ASSERT_VARA_THREAD(); }

IAuRequestHandler* CContextVaraThread::GetRequestHandler() {
    return ContextGet().m_requestHandler.load(std::memory_order_acquire);
}

// The first parameter is ignored, so the answer's values start with the second one. The sound
// travels as a bare pointer and no reference is added here.
void CContextVaraThread::AnswerRequest(uint32_t reserved, uint32_t first, uint32_t second, uint32_t third, void* sound,
                                       uint32_t result) {
    AU_ASSERT_VARA_THREAD();
    (void)reserved;
    AuAnswerPayload p;
    p.values[0] = first;
    p.values[1] = second;
    p.values[2] = third;
    p.sound = sound;
    p.result = result;
    PostPayload(*this, AUDIO_CMD_REQUEST_ANSWER, p);
}

// The game thread's regular step: it takes in the audio side's notifications first and then runs
// the hooks' game updates. While the context is not running or is stopped, nothing happens, and a
// pending device change stays pending.
void CContextVaraThread::Update() {
    AU_ASSERT_VARA_THREAD();
    CContext& context = ContextGet();
    if (!context.m_running.load(std::memory_order_acquire) || context.m_stopped.load(std::memory_order_acquire))
        return;
    DrainNotifications();
    // The pending change is a single flag, so several changes before one update lead to one call.
    // It is cleared even without a listener, so one registered later does not hear of an earlier
    // change.
    if (m_deviceChangePending) {
        if (m_deviceListListener)
            m_deviceListListener->OnDeviceListChanged(m_deviceChangeArgument);
        m_deviceChangePending = false;
        m_deviceChangeArgument = 0;
    }
    IAuEngineHooks& hooks = AuHooks();
    hooks.EmittersGameUpdate();
    hooks.BonePositionsGameUpdate();
    hooks.ScanRequestsGameUpdate();
}

void CContextVaraThread::Wake() { ContextGet().WakeAudioThread(); }

// Clears what the game side holds before it stops the context, which comes last. A second call is
// harmless to the property set, since its pointer is null by then.
void CContextVaraThread::Shutdown() {
    AU_ASSERT_VARA_THREAD();
    AuHooks().EmittersGameClear();
    AuListenerGameClear();
    // Gives back the reference taken in GameProperties. With the pointer null, the property
    // getters return false, and the next property that is set starts a new set without the old
    // values.
    if (m_properties) {
        m_properties->Release();
        m_properties = nullptr;
    }
    // The categories' distances go with the system: a later start sends
    // them again once it runs.
    m_categoryDistances.Clear();
    ContextGet().Stop();
}

}  // namespace Audio
