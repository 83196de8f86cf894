#pragma once
// What the audio context needs of the rest of the audio engine: volume
// groups, categories, the ducker, the mixer, the reverb, sound pools, the
// music stack, the sound cache and banks, the settings, MIDI instruments,
// listener and emitters, scripts and metasounds. Those modules register one
// IAuEngineHooks at start-up; until they exist the default hooks do nothing,
// and tests install a recording one.
//
// Objects of those modules reach the context through the small interfaces
// below; each carries a counted reference when it travels in a message.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Audio/AuRecords.h"

class PropertySet;
class CScriptContext;
class IAuEmitter;
namespace Audio {
class IAuScriptEmitter;
}

// A container of script variables (array or table).
class IAuScriptContainer {
public:
    enum Kind : int { KIND_ARRAY = 0, KIND_TABLE = 1 };
    enum ValueKind : int { VALUE_FLOAT = 0, VALUE_TOKEN = 1, VALUE_CONTAINER = 2 };
    struct Value {
        int kind = VALUE_FLOAT;
        float number = 0.0f;
        Token64 token;
        IAuScriptContainer* container = nullptr;
    };
    virtual int GetKind() const = 0;
    // False when absent.
    virtual bool GetMember(Token64 name, Value* out) const = 0;
    virtual bool GetItem(int index, Value* out) const = 0;
    virtual void GetText(TString<char16_t>* out) const = 0;

protected:
    ~IAuScriptContainer() = default;
};

// A script instance (an audio script or a metasound player).
class IAuScript {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual unsigned GetRefCount() const = 0;
    virtual uint32_t GetId() const = 0;
    // Flags bit 0 loads at high priority, bit 1 skips the range tests of
    // its metasounds; the emitter (or null) is the one it plays from.
    virtual bool LoadFromFile(const char16_t* path, uint32_t flags, IAuEmitter* emitter) = 0;
    // Script text held in memory.
    virtual bool LoadFromMemory(const void* data, uint32_t length, IAuEmitter* emitter) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // One audio frame; IsFinished then tells whether it is done.
    virtual void Step() = 0;
    virtual bool IsFinished() const = 0;
    virtual void Cleanup() = 0;
    virtual const char16_t* GetFileName() const = 0;
    virtual bool GetReloadMark() const = 0;
    virtual void Reload(const char16_t* path, bool notReadOnly) = 0;
    // Events: kind 1 (two values and a float, flag 1), 3 (three values),
    // 4 (four values), 23 (a cue: two values and a float).
    virtual void PostEvent(int kind, const uint32_t* values, unsigned count, float number) = 0;
    virtual void DropDeviceObjects() = 0;
    virtual void RecreateDeviceObjects() = 0;
    // Plays the loaded sound: two values, pitch and volume ratios, a value.
    virtual void PlaySound(uint32_t a, uint32_t b, float pitch, float volume, uint32_t value) = 0;
    virtual PropertySet* GetProperties() = 0;
    virtual IAuScriptContainer* GetVariables() = 0;

protected:
    ~IAuScript() = default;
};

class IAuEmitter {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void DropDeviceObjects() = 0;
    // Removal at shutdown, which also ends its bone registration.
    virtual void Remove() = 0;
    // What the scripts that play from it see of it.
    virtual Audio::IAuScriptEmitter* GetScriptEmitter() = 0;
    // Audio thread: whether a holder with `held` of its references is all
    // that keeps it: no other holder, no sound playing on it, no
    // sub-emitter in use.
    virtual bool IsHeldOnlyBy(unsigned held) const = 0;

protected:
    ~IAuEmitter() = default;
};

class IAuMusicPlaylist {
public:
    virtual void AddRef() = 0;
    virtual unsigned Release() = 0;

protected:
    ~IAuMusicPlaylist() = default;
};

// The master output volume control.
class IAuVolumeControl {
public:
    virtual void SetValues(float level, float scale) = 0;
    virtual void Release() = 0;

protected:
    ~IAuVolumeControl() = default;
};

// Nodes the context owns and the music stack and mixer hold while active.
struct AuMusicRequest {
    Token64 name;
    uint32_t value = 0;
    uint32_t flag = 0;
    bool heldByStack = false;
};
struct MixerSnapshotTracker {
    Token64 name;
    bool active = false;  // linked in the mixer's request list
};

struct AuCategoryInfo {
    Token64 name;
    const CategoryAttenuation* attenuation = nullptr;
};

// A cast ray's answer on its way to the audio thread (72 bytes): the hit
// word, the scanner's answer words, the hit position and the request with its
// ray, positions in audio units.
struct AuScanResult {
    uint32_t hit;
    uint32_t reserved1;
    uint32_t answer[2];
    float point[3];
    uint32_t reserved7;
    uint32_t answer2[2];
    uint32_t requestKind;
    uint32_t requestId;
    float start[3];
    float end[3];
};
static_assert(sizeof(AuScanResult) == 72);
struct AuScanRequest;

class IAuEngineHooks {
public:
    virtual ~IAuEngineHooks() = default;

    // Start-up and shutdown of the other modules.
    virtual void VolumeGroupsInitialize() {}
    virtual void DuckerInitialize() {}
    virtual void CacheResetStatistics() {}
    virtual void RegisterScriptFunctions(CScriptContext* machine) { (void)machine; }
    virtual bool SettingsLoad(const char16_t* path) {
        (void)path;
        return false;
    }
    virtual bool SettingsLoadFromMemory(const uint8_t* bytes, unsigned count) {
        (void)bytes;
        (void)count;
        return false;
    }
    // The global property defaults and the scripts the settings start (each
    // comes back through AuContextAddSettingsScript).
    virtual void SettingsApplyProperties() {}
    virtual unsigned SettingsGetCategoryCount() { return 0; }
    virtual AuCategoryInfo SettingsGetCategory(unsigned index) {
        (void)index;
        return {};
    }
    virtual void SettingsIndexScriptRefs(TArray<uint64_t>* handles) { handles->Clear(); }
    virtual void SettingsUnload() {}
    // The settings' external music entries: a file name and a playlist name.
    virtual unsigned SettingsGetMusicExternalCount() { return 0; }
    virtual void SettingsGetMusicExternal(unsigned index, TString<char16_t>* fileName, Token64* name) {
        (void)index;
        fileName->Clear();
        *name = TOKEN64_INVALID;
    }
    virtual IAuVolumeControl* VolumeControlCreate(Token64 group) {
        (void)group;
        return nullptr;
    }
    // A control in a group table of the game's own (the game side's GetVolume).
    virtual IAuVolumeControl* VolumeControlCreateIn(const void* groupTable, Token64 name) {
        (void)groupTable;
        (void)name;
        return nullptr;
    }
    virtual uint32_t BankGetLanguages() { return 0; }
    virtual void VolumeGroupsShutdown() {}
    virtual void DuckerStop() {}
    virtual void MidiShutdown() {}

    // One audio frame, in the context's order.
    virtual void VolumeGroupsUpdate() {}
    virtual void CategoriesUpdate() {}
    virtual void DuckerUpdate() {}
    virtual void MixerUpdate() {}
    virtual void ReverbUpdate() {}
    virtual void SoundPoolUpdate() {}
    virtual void MusicUpdate() {}
    virtual void MusicGetState(bool* audible, bool* playing, Token64* current) {
        *audible = false;
        *playing = false;
        *current = TOKEN64_INVALID;
    }
    virtual void CacheSetReserved(float deviceMemory, float soundMemory) {
        (void)deviceMemory;
        (void)soundMemory;
    }
    virtual void CacheUpdate() {}
    virtual void ListenerAndEmittersUpdate() {}
    virtual void MidiUpdate() {}
    // Up to eight scan requests handed to the game.
    virtual void HandScanRequests() {}

    // Device reset: release and rebuild, in the context's order.
    virtual void MusicReleaseDevice() {}
    virtual void CategoriesReleaseDevice() {}
    virtual void ReverbReleaseDevice() {}
    virtual void MixerReleaseBusses() {}
    virtual void CacheFlush() {}
    virtual void MixerResetBusses() {}
    virtual void ReverbRestart() {}
    virtual void CategoriesRebuildDevice() {}
    virtual void MusicRebuildDevice() {}

    // Commands.
    virtual void BonePosition(uint32_t a, uint32_t b, uint32_t owner, const float* position) {
        (void)a;
        (void)b;
        (void)owner;
        (void)position;
    }
    virtual void CacheCsvReport() {}
    virtual void CacheMemoryReport(TString<char16_t>* text) { text->Clear(); }
    virtual void MusicPlay(AuMusicRequest* request) { request->heldByStack = true; }
    virtual void MusicStop(Token64 name) { (void)name; }
    virtual void MusicRemoveTrackers(Token64 name) { (void)name; }
    virtual void MusicRefresh() {}
    virtual void MusicStopRequest(AuMusicRequest* request) { request->heldByStack = false; }
    virtual void MixerInsertTracker(MixerSnapshotTracker* tracker) { tracker->active = true; }
    virtual void MixerRemoveTracker(MixerSnapshotTracker* tracker) { tracker->active = false; }
    virtual float GetDistanceScale() { return 1.0f; }
    virtual void SetListenerFrame(const float* position, const float* forward, const float* up) {
        (void)position;
        (void)forward;
        (void)up;
    }
    virtual IAuScript* CreateScript() { return nullptr; }
    // A script started from metasound records (a voice line: only the id).
    virtual IAuScript* CreateScriptFromMetaSound(uint32_t voiceId) {
        (void)voiceId;
        return nullptr;
    }
    virtual IAuMusicPlaylist* CreatePlaylist(const char16_t* path, Token64 name) {
        (void)path;
        (void)name;
        return nullptr;
    }
    virtual void ResetGlobalScriptState() {}
    virtual IAuScriptContainer* GetGlobalArray(Token64 name) {
        (void)name;
        return nullptr;
    }
    virtual IAuScriptContainer* GetGlobalTable(Token64 name) {
        (void)name;
        return nullptr;
    }
    // The next waiting ray of the reverb or the emitters; false when none.
    virtual bool ReverbTakeScanRequest(AuScanRequest* out) {
        (void)out;
        return false;
    }
    virtual bool EmittersTakeScanRequest(AuScanRequest* out) {
        (void)out;
        return false;
    }
    virtual void ReverbPutScanResult(const AuScanResult& result) { (void)result; }
    virtual void EmittersPutScanResult(const AuScanResult& result) { (void)result; }
    // A sound's answer: it leaves its waiting state (the sound's reference is the hook's to drop).
    virtual void SoundAnswer(void* sound, const uint32_t* values, uint32_t result) {
        (void)sound;
        (void)values;
        (void)result;
    }

    // Game-side services of the emitter module: pooled emitters (with the
    // caller's reference) and the multi-point sources keyed by id.
    virtual IAuEmitter* EmitterCreate(uint64_t owner, uint32_t value) {
        (void)owner;
        (void)value;
        return nullptr;
    }
    virtual IAuScript* CreateScriptFromMetaSoundRecords(const void* metaSound, const void* second, IAuEmitter* emitter,
                                                        const void* object, uint32_t value) {
        (void)metaSound;
        (void)second;
        (void)emitter;
        (void)object;
        (void)value;
        return nullptr;
    }
    virtual bool MultiPointPlay(const char16_t* scriptPath, uint32_t sourceId, uint32_t value, const float* position,
                                uint32_t a, uint32_t b) {
        (void)scriptPath;
        (void)sourceId;
        (void)value;
        (void)position;
        (void)a;
        (void)b;
        return false;
    }
    virtual void MultiPointRemove(uint32_t sourceId, uint32_t key) {
        (void)sourceId;
        (void)key;
    }
    virtual void MultiPointEvent(uint32_t sourceId, const uint32_t values[3]) {
        (void)sourceId;
        (void)values;
    }
    virtual void MultiPointSet(uint32_t sourceId, uint32_t value, const float* position) {
        (void)sourceId;
        (void)value;
        (void)position;
    }
    // The MIDI input devices' names (the instruments' device list).
    virtual unsigned MidiInputDevices(TArray<TString<char16_t>>* out) {
        out->Clear();
        return 0;
    }

    // Game-side services of the emitter, category and music modules.
    virtual void EmittersGameUpdate() {}
    virtual void EmittersGameClear() {}
    virtual void BonePositionsGameUpdate() {}
    virtual void ScanRequestsGameUpdate() {}
    virtual void SetMusicInterval(float seconds) { (void)seconds; }
    virtual void SetCategoryState(uint64_t a, uint32_t b, float c) {
        (void)a;
        (void)b;
        (void)c;
    }
};

void AuSetEngineHooks(IAuEngineHooks* hooks);
IAuEngineHooks& AuHooks();
