#pragma once
// A running audio script: one instance of a script file (AuScriptData.h) for
// one sound-making thing. It loads or shares its script data, creates its
// subscripts, then waits for requests: play, stop, pause, resume, run a
// handler by name, set a cue, play a metasound, play an instrument note, set
// properties. Handlers are bytecode programs run on the script machine, whose
// built-ins act on the instance that runs them.
//
// The instance lives on the audio thread. The game thread holds references
// and calls the posting operations: each becomes a message that runs at once
// when the caller is already on the audio thread and nothing delays it, else
// waits in the instance's queue, ordered by due time (equal due times keep
// their posting order).
//
// Statuses: 0 ERROR, 2 INIT, 3 LOADING (data), 4 LOADING (subscripts),
// 5 READY, 6 ACTIVE, 7 INACTIVE, 8 DESTROYED, 10 constructed.

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuReverb.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuSound.h"
#include "Engine/Audio/AuUtil.h"

class PropertySet;
class CScriptContext;
class CAudioBank;
class CScriptScope;
class AuFileList;
class CRandom;
struct MemAccess;

namespace Audio {

class CScriptData;
class CMetaSound;

// What a script asks of the emitter it plays from.
class IAuScriptEmitter : public IAuSoundEmitter {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // Active while it takes part in the game (the context's emitter option
    // and the emitter's own state).
    virtual bool IsActive() = 0;
    // 0 (clear) to 1 (fully occluded) at a bone.
    virtual float GetOcclusion(Token64 bone) = 0;

protected:
    ~IAuScriptEmitter() = default;
};

enum ScriptStatus : uint8_t {
    SCRIPT_STATUS_ERROR = 0,
    SCRIPT_STATUS_VO_INIT = 1,
    SCRIPT_STATUS_INIT = 2,
    SCRIPT_STATUS_LOADING = 3,
    SCRIPT_STATUS_LOADING_SUBSCRIPTS = 4,
    SCRIPT_STATUS_READY = 5,
    SCRIPT_STATUS_ACTIVE = 6,
    SCRIPT_STATUS_INACTIVE = 7,
    SCRIPT_STATUS_DESTROYED = 8,
    SCRIPT_STATUS_UNINITIALIZED = 10,
};

enum ScriptReason : uint8_t {
    SCRIPT_REASON_NONE = 0,
    SCRIPT_REASON_CANT_INIT = 1,
    SCRIPT_REASON_VOICE_ID = 2,
    SCRIPT_REASON_NOT_RUNNING = 3,
    SCRIPT_REASON_NO_DATA = 4,
    SCRIPT_REASON_METASOUND_NO_DATA = 5,
    SCRIPT_REASON_INSTRUMENT_NO_DATA = 6,
    SCRIPT_REASON_NO_BANK = 7,
    // The voice language has no banks (no bank index, or an empty row).
    SCRIPT_REASON_NO_VOICE_LANGUAGE = 8,
    // The preferred voice had no line and neither had its fallback.
    SCRIPT_REASON_NO_FALLBACK_INFO = 9,
    SCRIPT_REASON_NO_VOICE_INFO = 10,
    SCRIPT_REASON_BANK_TIMEOUT = 11,
    SCRIPT_REASON_SUBSCRIPT_INIT = 12,
    SCRIPT_REASON_SUBSCRIPT_LOAD = 13,
    SCRIPT_REASON_FILE = 14,
    SCRIPT_REASON_BUFFER = 15,
    SCRIPT_REASON_NO_SOURCE = 16,
    SCRIPT_REASON_SUBSCRIPT_ERROR = 17,
    SCRIPT_REASON_OUT_OF_MEMORY = 18,
    SCRIPT_REASONS = 19,
};
const char* ScriptReasonText(unsigned reason);

enum ScriptFlags : uint32_t {
    SCRIPT_FLAG_PLAYING = 0x1,
    SCRIPT_FLAG_OWN_PROPERTIES = 0x2,
    SCRIPT_FLAG_CONTEXT = 0x4,
    SCRIPT_FLAG_PLAY_REQUESTED = 0x8,
    SCRIPT_FLAG_PAUSED = 0x10,
    SCRIPT_FLAG_START_PENDING = 0x20,
    SCRIPT_FLAG_HIGH_PRIORITY = 0x40,
    SCRIPT_FLAG_NO_RANGE_TESTS = 0x80,
    SCRIPT_FLAG_BUSY = 0x200,
    SCRIPT_FLAG_UPDATED = 0x400,
    SCRIPT_FLAG_STOPPING = 0x800,
    SCRIPT_FLAG_USER = 0x1000,
};

// Init options.
constexpr uint32_t SCRIPT_INIT_HIGH_PRIORITY = 0x1;
constexpr uint32_t SCRIPT_INIT_NO_RANGE_TESTS = 0x2;

enum ScriptMessageType : uint8_t {
    SCRIPT_MSG_SET_NUMBER = 0,
    SCRIPT_MSG_SET_TOKEN = 1,
    SCRIPT_MSG_PLAY = 2,
    SCRIPT_MSG_STOP = 3,
    SCRIPT_MSG_STOP_FADE = 4,
    SCRIPT_MSG_STOP_METASOUND = 5,
    SCRIPT_MSG_PAUSE = 6,
    SCRIPT_MSG_RESUME = 7,
    SCRIPT_MSG_PLAY_FILE = 8,
    SCRIPT_MSG_PLAY_INSTRUMENT = 9,
    SCRIPT_MSG_POST_VALUE = 10,
    SCRIPT_MSG_STOP_ALL_METASOUNDS = 11,
    SCRIPT_MSG_STOP_NOTE = 12,
    SCRIPT_MSG_PLAY_NOTE = 13,
    SCRIPT_MSG_PLAY_HANDLER = 14,
    SCRIPT_MSG_PLAY_METASOUND = 15,
    SCRIPT_MSG_PLAY_METASOUND_EX = 16,
    SCRIPT_MSG_PLAY_INSTRUMENT_BYTE = 17,
    SCRIPT_MSG_PLAY_RANDOM_INSTRUMENT = 18,
    SCRIPT_MSG_SET_SCALE = 20,
    SCRIPT_MSG_SET_INHERITED_VOLUME = 21,
    SCRIPT_MSG_CUE = 23,
};

// Handler runs nested deeper than this are refused.
constexpr unsigned SCRIPT_HANDLER_DEPTH_MAX = 20;
// Handler runs an instance may make in one audio update: handlers that cue
// themselves twice at once would otherwise run 2^20 times.
constexpr unsigned SCRIPT_HANDLER_RUNS_PER_UPDATE = 1000;
// Subscript levels below a root; a deeper tree, or a subscript that names a
// script of its own ancestors, fails to initialise its subscripts.
constexpr unsigned SCRIPT_SUBSCRIPT_DEPTH_MAX = 8;
// Metasound plays an instance may start within one budget second.
constexpr unsigned SCRIPT_PLAY_BUDGET = 50;
// Live instances the game may create without forcing.
constexpr unsigned SCRIPT_LIVE_LIMIT = 6000;

// The fixed property names: the token an instance reads every update, and
// the number that SetScale writes. Shared with the data writers.
constexpr Token64 AU_PROPERTY_TOKEN_VALUE{"value"};
constexpr Token64 AU_PROPERTY_SCALE{"scale"};
// The metasound of the bank script that a voice-over instance plays its line
// through. Shared with the data writers.
constexpr Token64 AU_METASOUND_VOICE_OVER{"voiceover"};
// Seconds a voice-over instance waits for its bank to load.
constexpr float SCRIPT_BANK_TIMEOUT = 5.0f;

class CScript final {
public:
    // A constructed instance from the pool, or null.
    static CScript* Create();
    static unsigned GetLiveCount();

    void AddRef() { m_refCount.AddRef(); }
    void Release();
    unsigned GetRefCount() const { return m_refCount.Count(); }

    // ---- Creation (audio thread) ----
    bool InitFromFile(const char16_t* fileName, IAuScriptEmitter* emitter, CScript* parent, uint32_t options);
    bool InitFromBuffer(const void* bytes, uint32_t size, IAuScriptEmitter* emitter);
    // A voice-over line: the bank script plays the voice (the preferred id
    // first when given, the voice id as its fallback) in the voice category.
    bool InitFromVoice(uint32_t voiceId, uint32_t preferredVoiceId, IAuScriptEmitter* emitter, Token64 voiceCategory);

    // ---- Every audio update (audio thread) ----
    void Update();
    // The reap check: subscriptCall is set for the recursive calls; links
    // counts the references that holders standing for this instance in
    // another list keep (they count as the script list's own).
    bool IsFinished(bool subscriptCall = false, unsigned links = 0);
    // Stops everything at once and frees what the instance holds (status 8).
    void Destroy();

    // ---- Queries ----
    uint32_t GetScriptId() const { return m_id; }
    int GetStatus() const { return m_status.load(std::memory_order_acquire); }
    unsigned GetReason() const { return m_reason; }
    const char16_t* GetName() const { return m_name; }
    CScript* GetParent() const { return m_parent; }
    bool IsSubscript() const { return m_parent != nullptr; }
    unsigned GetSubscriptCount() const { return m_subscripts.Count(); }
    CScript* GetSubscript(unsigned index) const { return m_subscripts[index].script; }
    const ScriptFileData* GetData() const;
    // The property set of the audio thread (the root's).
    PropertySet* GetAudioThreadProperties() const { return m_audioThreadProperties; }
    IAuScriptEmitter* GetEmitter() const { return m_emitter; }
    bool IsEmitterActive() const;
    float GetScale() const { return m_scale; }
    float GetPlayTime() const { return m_playTime; }
    Token64 GetTokenValue() const { return m_tokenValue; }
    bool IsVoiceOver() const { return m_fallbackVoiceId != 0; }
    uint32_t GetVoiceId() const { return m_voiceId; }
    Token64 GetVoiceCategory() const { return m_voiceCategory; }
    CAudioBank* GetBank() const { return m_bank; }
    // Any thread: the voice line's extra data; false when it has none.
    bool GetVoiceData(TArray<uint8_t>* out);
    bool IsPlaying() const { return (Flags() & (SCRIPT_FLAG_PLAYING | SCRIPT_FLAG_PLAY_REQUESTED)) != 0; }
    bool IsPlayingOrInactive() const { return IsPlaying() || GetStatus() == SCRIPT_STATUS_INACTIVE; }
    bool IsPaused() const { return (Flags() & SCRIPT_FLAG_PAUSED) != 0; }
    bool IsBusy() const { return (Flags() & SCRIPT_FLAG_BUSY) != 0; }
    bool IsReady() const;
    bool GetUserFlag() const { return (Flags() & SCRIPT_FLAG_USER) != 0; }
    void SetUserFlag(bool on);
    uint32_t GetFlags() const { return Flags(); }
    // Audio thread.
    bool IsMetaSoundPlaying(Token64 name) const;
    unsigned GetPlayingCount() const { return m_playing.Count(); }
    CMetaSound* GetPlaying(unsigned index) const { return m_playing[index]; }
    unsigned GetQueuedCount() const;
    unsigned GetHandlerDepth() const { return m_handlerDepth; }
    unsigned GetHandlerStackCount() const { return m_handlerNames.Count(); }
    // The volume the instance's metasounds play at: data × inherited × script.
    float GetEffectiveVolume() const;
    float GetPitch() const { return m_scriptPitch.current; }
    float GetLowPass() const { return m_scriptLowPass.current; }

    // ---- Posting operations (any thread) ----
    void Play();
    void Stop();
    void StopFade(float seconds);
    void Pause();
    void Resume();
    void StopMetaSound(Token64 name);
    void StopAllMetaSounds();
    void PlayHandler(Token64 name);
    void PlayMetaSound(Token64 name);
    void PlayMetaSoundEx(Token64 name, float volumeDb, float pitchSemitones, float startOffset);
    void PlayMetaSoundFile(Token64 name, uint32_t fileIndex);
    void PlayInstrument(Token64 name, float note, float velocity);
    void PlayInstrumentByte(Token64 name, uint8_t note, float velocity);
    void PlayRandomInstrument(Token64 name, float velocity);
    void PlayNote(uint8_t note, float velocity);
    void StopNote(uint8_t note);
    void PostValue(Token64 name);
    // A cue after delay seconds; with noDuplicate, nothing when the same cue
    // is already queued with a delay within 0.01 s. False when dropped.
    bool SetCue(Token64 cue, float delay, bool noDuplicate);
    void SetScale(float scale);
    void SetInheritedVolume(float value, float seconds);
    void SetScriptPropertyNumber(Token64 name, float value);
    void SetScriptPropertyToken(Token64 name, Token64 value);
    // The calling thread's property set.
    float GetPropertyNumber(Token64 name);
    Token64 GetPropertyToken(Token64 name);
    bool DoesScriptPropertyExist(Token64 name);
    // Game thread: the named property of this instance's game-side set,
    // written into another instance through its setters (so it travels to
    // that instance's audio side); false when this set has no such property.
    bool CopyScriptProperty(Token64 name, CScript* to);
    // Two stored values for the game's own use: SetStoredValue keeps the new
    // one and moves the one it replaces to the second place.
    float GetStoredValue() const { return m_storedValues[0].load(std::memory_order_relaxed); }
    float GetPreviousStoredValue() const { return m_storedValues[1].load(std::memory_order_relaxed); }
    void SetStoredValue(float value);

    // ---- Requests of the built-ins (audio thread) ----
    bool RunHandlerByName(Token64 name);
    // Here, else in each subscript in order, recursively.
    bool CallHandler(Token64 name);
    bool PlayMetaSoundWithParams(Token64 name, float volume, float pitch, float startOffset, bool ignoreMute,
                                 bool searchSubscripts);
    void StopMetaSoundNow(Token64 name, bool withFade);
    void StopAll();
    bool CancelLoopingMetaSound(Token64 name);
    bool CacheMetaSound(Token64 name);
    void UnCacheMetaSound(Token64 name);
    unsigned GetActiveMetaSoundCount(Token64 name) const;
    bool IsMetaSoundAudible(Token64 name) const;
    bool MetaSoundExists(Token64 name) const;
    bool HandlerExists(Token64 name) const;
    void StopScriptCues();
    void SetScriptVolume(float value, float seconds) { m_scriptVolume.Start(value, seconds); }
    void SetScriptPitch(float value, float seconds) { m_scriptPitch.Start(value, seconds); }
    void SetScriptLowPass(float value, float seconds) { m_scriptLowPass.Start(value, seconds); }
    // The containers of this instance's property scope (the root's).
    CScriptScope* GetScope();

    // ---- Script reloads (audio thread) ----
    // Keeps the looping metasounds (name, volume, pitch, start offset) of
    // this instance and its subscripts and stops everything playing at once.
    void SaveLoopingMetaSounds();
    // An active instance that is not stopping starts again and replays what
    // was kept; the kept list is emptied either way.
    void RestoreLoopingMetaSounds();
    // Stops everything this instance and its subscripts play at once, the
    // looping metasounds too, keeping none to replay (the engine's end).
    void StopSoundsForGood() {
        SaveLoopingMetaSounds();
        DropSavedLoops();
    }
    unsigned GetSavedLoopCount() const { return m_savedLoops.Count(); }
    // Loads the script file again from path: the looping metasounds are
    // saved, the data, subscripts and cached metasounds of the old file go,
    // and once the new file is loaded a playing instance starts again and
    // replays them. False (nothing changed) unless the instance is loaded
    // from a named file and the file can be read.
    bool Reload(const char16_t* path);

    // ---- Per-script tables (audio thread) ----
    bool IsReplayAllowed(Token64 name) const;
    void SetReplayTime(Token64 name, float delay);
    void SetMetaSoundLoopCue(Token64 name, Token64 cue, float seconds);
    // False when the metasound has no loop cue.
    bool GetLoopCue(Token64 name, Token64* cue, uint32_t* milliseconds) const;
    CRandom* GetRandomGenerator(Token64 key);
    float GetSourceAngle() const;
    // The chooser shared by every metasound of this instance with the same files.
    AuFileList* GetFileChooser(Token64 name, const FileNameData* files, uint32_t count, uint8_t mode);
    // Budgets a metasound play; false once 50 have started this budget second.
    bool TakePlayBudget();
    // Distance ducking of a category by this instance's emitter distance:
    // minValue (dB) at minDistance or nearer, maxValue at maxDistance or
    // farther, linear between. Only with an emitter; equal distances (script
    // input) change nothing.
    void SetCategoryDistanceDuck(Token64 category, float minDistance, float maxDistance, float minValue,
                                 float maxValue);
    void SetCategoryDistanceDuckEaseTime(Token64 category, float easeIn, float easeOut);
    void ClearCategoryDistanceDuck(Token64 category);
    // The duck level in dB (never above 0); 0 without emitter or entry.
    float GetDistanceDuckValue(Token64 category) const;
    // The music request of this instance: flagByte 1 auditions; asOwner makes
    // this instance its owner. Not for an instance with an emitter.
    void PlayMusicCue(Token64 playlist, int32_t priority, uint8_t flagByte, bool asOwner);
    MusicTracker* GetMusicTracker() { return m_musicCueUsed ? &m_musicCue : nullptr; }
    const ReverbTracker& GetReverbOverride() const { return m_reverbOverride; }
    void SetScriptSnapshot(Token64 snapshot);

    // ---- Animation trigger keys (game thread) ----
    // Fires the markers of the key due between previous and current (key
    // timeline seconds, from start); the counters limit firings to 3 timed
    // and 3 state markers across the caller's keys. True when any fired.
    bool FireTriggerKey(unsigned* timedCounter, unsigned* stateCounter, Token64 key, float current, float previous,
                        float start);
    void MarkTriggerStatesStale();
    void EndStaleTriggerStates();
    void ExpireTriggerTimes();
    void ClearTriggerKeys();
    unsigned GetTriggerStateCount() const { return m_triggerStates.Count(); }

    friend struct ::MemAccess;
    CScript();
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // A queued message (public for the node pool only).
    struct Node;

private:
    struct Message {
        uint8_t type = 0;
        Token64 token;
        float delay = 0.0f;
        uint8_t paramCount = 0;
        uint32_t params[3] = {};
    };
    struct SubscriptEntry {
        Token64 name;
        CScript* script;
    };
    struct LoopCue {
        Token64 cue;
        uint32_t milliseconds;
    };
    struct SavedLoop {
        Token64 name;
        float volume;
        float pitch;
        float startOffset;
    };
    struct ReplayEntry {
        Token64 name;
        float time;
    };
    struct DuckData {
        float minDistance, maxDistance, distanceSpan;
        float minValue, maxValue, valueSpan;
        float easeIn = 2.0f, easeOut = 2.0f;
    };
    // The ducker's view of this instance.
    class DuckView final : public IAuDuckScript {
    public:
        explicit DuckView(CScript* owner) : m_owner(owner) {}
        uint32_t GetDuckId() const override { return m_owner->m_id; }
        float GetDuckLevel(Token64 category) const override { return m_owner->GetDistanceDuckValue(category); }

    private:
        CScript* m_owner;
    };
    bool FireTriggerMarkers(const TriggerKeyData& key, unsigned* timedCounter, unsigned* stateCounter, float current,
                            float previous, float start);

    uint32_t Flags() const { return m_flags.load(std::memory_order_acquire); }
    void SetFlags(uint32_t bits) { m_flags.fetch_or(bits, std::memory_order_acq_rel); }
    void ClearFlags(uint32_t bits) { m_flags.fetch_and(~bits, std::memory_order_acq_rel); }
    void SetStatus(int status) { m_status.store(static_cast<uint8_t>(status), std::memory_order_release); }
    void Fail(unsigned reason);
    bool Init(IAuScriptEmitter* emitter, CScript* parent);
    void ReportError();

    // Status steps: true lets the update go on to the next step.
    bool UpdateVoiceInit();
    // The next update asks for the fallback id's line.
    void FallBack();
    void ReleaseBank();
    bool UpdateInit();
    bool UpdateLoading();
    bool UpdateLoadingSubscripts();
    bool UpdateReady();
    bool UpdateInactive();
    void UpdateActive();
    // Updates the playing and cached metasounds; finished ones are released.
    void UpdateMetaSounds();
    void CreateSubscripts();
    // Whether a subscript of this file may be made below this instance.
    bool MayNestSubscript(const char16_t* fileName) const;
    bool HasWork() const;
    void Start();
    void LoadInitialProperties();
    void Activate();
    void PauseNow();
    void ResumeNow();
    void StopNow(bool hasFade, float fade);
    void RemoveStartActions();
    // Frees the generators and file choosers.
    void FreeTables();
    void ReplaySavedLoops();
    void DropSavedLoops();
    // Moves the saved loops of the subscripts into this instance's list.
    void TakeSubscriptLoops();

    // Messages.
    void Post(const Message& message);
    // Posts a message of a type about a name, with up to three parameter words.
    void Post(uint8_t type, Token64 token = Token64(), std::initializer_list<uint32_t> params = {});
    void RunMessage(const Message& message);
    void Enqueue(const Message& message);
    void RunQueue();
    void ClearQueue(bool cuesOnly);
    bool HasQueuedCue(Token64 cue, float delay);
    void Cue(Token64 name);
    bool CueInSubscripts(Token64 name);
    bool RunHandler(const HandlerData& handler);
    CMetaSound* StartMetaSound(const MetaSoundData& record, int fileIndex, uint8_t note, float velocity);
    // The script's data for an instrument play; null, the script failed, without it.
    const ScriptFileData* InstrumentData();
    // Starts one file of a metasound and wakes the script; false when it does not start.
    bool StartInstrumentFile(const MetaSoundData& record, unsigned file, uint8_t note, float velocity);
    bool PlayFileIndex(Token64 name, uint32_t fileIndex);
    bool PlayInstrumentNote(Token64 name, uint8_t note, float velocity);
    bool PlayAnyNote(uint8_t note, float velocity);
    bool PlayRandomFile(Token64 name, float velocity);
    void StopNoteNow(uint8_t note);
    PropertySet* ThreadProperties();
    // Sets a property in the calling thread's set; from the game thread a
    // change also travels to the audio thread as a message of type with words.
    template <class T>
    void SetScriptProperty(Token64 name, T value, bool (*set)(PropertySet*, Token64, T), uint8_t type,
                           std::initializer_list<uint32_t> words);

    CRefCount m_refCount{1};
    std::atomic<uint8_t> m_status{SCRIPT_STATUS_UNINITIALIZED};
    std::atomic<uint32_t> m_flags{0};
    uint8_t m_reason = SCRIPT_REASON_NONE;
    uint8_t m_lastReported = SCRIPT_REASON_NONE;
    uint8_t m_handlerDepth = 0;
    uint8_t m_playBudget = 0;
    uint16_t m_handlerRuns = 0;
    uint32_t m_id = 0;
    CScriptData* m_data = nullptr;
    TArray<uint8_t> m_buffer;
    IAuScriptEmitter* m_emitter = nullptr;
    CScript* m_parent = nullptr;
    PropertySet* m_audioThreadProperties = nullptr;
    PropertySet* m_gameThreadProperties = nullptr;
    CScriptScope* m_scope = nullptr;  // roots own one
    TArray<SubscriptEntry> m_subscripts;
    char16_t m_name[AU_CACHE_NAME_CHARS] = {};
    AuFade m_dataVolume;
    AuFade m_inheritedVolume;
    AuFade m_scriptVolume;
    AuFade m_scriptPitch;
    AuFade m_scriptLowPass;
    AuTimer m_playTimer;
    AuTimer m_budgetTimer;
    float m_playTime = 0.0f;
    float m_scale = 1.0f;
    std::atomic<float> m_storedValues[2] = {0.0f, 0.0f};
    Token64 m_tokenValue;
    TArray<CMetaSound*> m_playing;
    TArray<CMetaSound*> m_cached;
    TArray<Token64> m_handlerNames;
    TArray<SavedLoop> m_savedLoops;
    // A reload waits for its new data: the start then replays the saved loops.
    bool m_restorePending = false;
    // Voice-over: the id in use, its fallback, the category and the bank.
    uint32_t m_voiceId = 0;
    uint32_t m_fallbackVoiceId = 0;
    // The preferred id had no line: the fallback's is looked for now.
    bool m_fellBack = false;
    Token64 m_voiceCategory;
    CAudioBank* m_bank = nullptr;
    AuTimer m_bankTimer;
    CCriticalSection m_voiceDataLock;
    TArray<uint8_t> m_voiceData;
    TDictionary<uint64_t, LoopCue> m_loopCues{8};
    TArray<ReplayEntry> m_replayDelays;
    TDictionary<uint64_t, CRandom*> m_randoms{8};
    TArray<AuFileList*> m_fileChoosers;
    MusicTracker m_musicCue;
    bool m_musicCueUsed = false;
    MixerSnapshotTracker m_snapshot;
    // The reverb zone of a script that names one; its weight follows the
    // instance's volume.
    ReverbTracker m_reverbOverride;
    TDictionary<uint64_t, DuckData> m_ducks{8};
    DuckView m_duckView{this};
    bool m_ducking = false;
    // Game thread: cues fired by timed markers (milliseconds) and by state
    // markers (stale mark).
    TDictionary<uint64_t, uint32_t> m_triggerTimes{8};
    TDictionary<uint64_t, bool> m_triggerStates{8};
    // The scheduled queue: due-time order, guarded by one of the striped locks.
    unsigned m_queueLock = 0;
    Node* m_queue = nullptr;
};

// ---- The scripts the engine runs (audio thread) ----

// The bytecode machine the handlers run on, with the built-ins registered.
CScriptContext* AudioGetScriptMachine();
// Adds an instance to the list that AuScriptsUpdate drives (once); from
// another thread than the audio thread it joins at the next update.
void AudioContextAddScript(CScript* script);
// A created and initialised instance for a subscript file, or null.
CScript* AudioContextCreateSubscript(const char16_t* fileName, IAuScriptEmitter* emitter, CScript* parent);
// A new running root instance with one reference for the caller (any
// thread); null while SCRIPT_LIVE_LIMIT instances live, unless flags bit 0
// forces it.
CScript* AudioPlayScript(const char16_t* fileName, IAuScriptEmitter* emitter, uint32_t flags);
// Every listed instance's update; finished ones are destroyed and dropped.
void AuScriptsUpdate();
unsigned AuScriptsCount();
// The listed instance with that id, or null.
CScript* AuScriptsFind(uint32_t scriptId);
// Destroys every listed instance and the machine (shutdown and tests).
void AuScriptsShutdown();
// Stops the sounds of every script (their looping metasounds too, for good).
void AuScriptsStopSounds();

}  // namespace Audio
