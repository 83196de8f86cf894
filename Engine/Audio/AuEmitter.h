#pragma once
// Emitters: the game's handles on things in the world that make sound. The
// game thread creates them, moves them, sets their bounds and switches them
// active; scripts play on them. The game writes a small block under one of
// 32 striped locks, and the audio thread copies it once per audio frame and
// does everything else.
//
// The audio thread places every sound through a sub-emitter, one per (sound
// id, bone id) pair, so that a sound on a bone follows the bone. An emitter
// with nothing playing keeps one default sub-emitter (both ids invalid); it
// goes once a second one exists.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Audio/AuListener.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuUtil.h"

struct MemAccess;

namespace Audio {

class CSubEmitter;
class CEmitter;

struct SubEmitterKey {
    Token64 soundId;
    Token64 boneId;
    bool operator==(const SubEmitterKey& other) const { return soundId == other.soundId && boneId == other.boneId; }
};

// Listeners of the sub-emitters (audio thread, under the context's listener lock).
class ISubEmitterNotify {
public:
    // id: the sub-emitter's own serial (never 0); position in game units;
    // occlusion 0 to 1; whether a sound uses it.
    virtual void OnSubEmitterUpdate(uint32_t id, const SubEmitterKey& key, const AuVec3& position, float occlusion,
                                    bool inUse) = 0;
    virtual void OnSubEmitterRemoved(uint32_t id, const SubEmitterKey& key) = 0;

protected:
    ~ISubEmitterNotify() = default;
};

constexpr unsigned EMITTER_LOCKS = 32;

// Game units to audio units (1 until the game sets it).
float AudioUnitScale();
void AudioSetUnitScale(float scale);

// A ray the game side casts for a scanner: from start to end.
struct EmitterScanRequest {
    uint32_t reserved;
    uint32_t serial;
    float start[3];
    float end[3];
};

// The game side's answer.
struct EmitterScanResult {
    uint32_t hit;
    uint32_t serial;
    uint32_t words2[2];
    float point[3];
    uint32_t word7;
    uint64_t areaId;
    uint32_t words10[8];
};
static_assert(sizeof(EmitterScanResult) == 72);

constexpr unsigned EMITTER_SCAN_REQUESTS = 8;
constexpr unsigned EMITTER_SCAN_RESULTS = 16;
constexpr unsigned EMITTER_SCAN_DIRECTIONS = 11;
// Focus distances outside (3, 250) are never scanned.
constexpr float EMITTER_SCAN_NEAR = 3.0f;
constexpr float EMITTER_SCAN_FAR = 250.0f;

// Audio thread: after every emitter's update, queue the round robin's next
// requests (at most 7); the context hands them to the game and pushes the
// answers back.
void EmitterScanIssueAll();
bool EmitterScanPopRequest(EmitterScanRequest* out);
// Drops every pending request and result (the emitters' shutdown).
void EmitterScanClearRings();
void EmitterScanPushResult(const EmitterScanResult& result);
// The game's id of the listener's area (only compared for equality).
void EmitterScanSetListenerAreaId(uint64_t id);
uint64_t EmitterScanGetListenerAreaId();
// 0 at 3 or nearer, 1 at 250 or farther, linear between.
float EmitterScanNormalizedDistance(float d);

class CSubEmitter;
// Audio thread: a sub-emitter was placed outside the cell of the scanners'
// neighbour grid it is listed in (cubes of this side), or is in none.
void EmitterScanPlaced(CSubEmitter* sub);
constexpr float EMITTER_SCAN_CELL = 10.0f;
struct EmitterScanLists;

class CEmitterScanner {
public:
    uint32_t GetSerial() const { return m_serial; }
    float GetOcclusion() const { return m_occlusion.current; }
    unsigned GetDirection() const { return m_direction; }
    unsigned GetHitCount() const { return m_hits; }
    unsigned GetResultCount() const { return m_results; }
    const EmitterScanResult& GetLastResult() const { return m_last; }
    float ComputeOcclusion() const;

private:
    friend class CSubEmitter;
    friend class CEmitter;
    friend void EmitterScanIssueAll();
    friend struct EmitterScanLists;
    CEmitterScanner();
    void Attach(CSubEmitter* sub);
    void Tick();
    bool IssueRequest();
    void ApplyResult(const EmitterScanResult& result);

    uint32_t m_serial;
    EmitterScanResult m_last{};
    AuFade m_occlusion;
    uint8_t m_direction = 0;
    uint8_t m_hits = 0;
    uint8_t m_results = 0;
    AuTimer m_resultTimer;
    CSubEmitter* m_subEmitter = nullptr;
};

class CSubEmitter {
public:
    const SubEmitterKey& GetKey() const { return m_key; }
    const AuVec3& GetPosition() const { return m_position; }
    const AuVec3& GetScanTarget() const { return m_scanTarget; }
    float GetScanSize() const { return m_scanSize; }
    float GetFocusDistance() const { return m_focusDistance; }
    float GetOcclusion() const { return m_scanner.GetOcclusion(); }
    int GetUseCount() const { return m_useCount; }
    // Acquired, or its emitter has a sound playing.
    bool IsInUse() const;
    uint32_t GetSerial() const { return m_serial; }
    const CEmitterScanner& GetScanner() const { return m_scanner; }

private:
    friend class CEmitter;
    friend class CEmitterScanner;
    friend void EmitterScanIssueAll();
    friend void EmitterScanPlaced(CSubEmitter* sub);
    friend struct EmitterScanLists;
    friend struct ::MemAccess;
    CSubEmitter();
    ~CSubEmitter();
    void Update();
    // Still within the neighbour grid's cell it is listed in.
    bool InScanCell() const {
        const AuVec3& p = m_position;
        const AuVec3& low = m_cellLow;
        return m_inCell && p.x >= low.x && p.x < low.x + EMITTER_SCAN_CELL && p.y >= low.y &&
               p.y < low.y + EMITTER_SCAN_CELL && p.z >= low.z && p.z < low.z + EMITTER_SCAN_CELL;
    }

    SubEmitterKey m_key;
    AuVelocityTracker m_tracker;
    AuVec3 m_position;
    AuVec3 m_scanTarget;
    float m_scanSize = 0.0f;
    float m_focusDistance = 100000.0f;
    int m_useCount = 0;
    CEmitter* m_owner = nullptr;
    CEmitterScanner m_scanner;
    uint32_t m_serial = 0;
    // The scan's round robin (a ring) and the cell of the neighbour grid the
    // sub-emitter is listed in once its scanner is attached.
    CSubEmitter* m_orderPrev = nullptr;
    CSubEmitter* m_orderNext = nullptr;
    CSubEmitter* m_cellPrev = nullptr;
    CSubEmitter* m_cellNext = nullptr;
    uint64_t m_cell = 0;
    AuVec3 m_cellLow{};  // the cell's lowest corner
    bool m_inCell = false;
};

class CEmitter final : public IAuScriptEmitter, public IAuEmitter {
public:
    // Any thread; the creator takes the first reference.
    static CEmitter* Create();
    static unsigned GetLiveCount();

    void AddRef() override { m_refCount.AddRef(); }
    void Release() override;
    unsigned GetRefCount() const { return m_refCount.Count(); }

    // ---- Game thread ----
    void Initialize(IAuBoneNotify* notify, bool active);
    // The game stops reporting this emitter's bones (it must have a notify).
    void Detach();
    void SetBounds(float x, float y, float z, float size);
    void SetActive(bool active);
    // An important emitter's sounds rank higher when voices are shared out
    // and stay audible under the focus debug switch (a prominent character
    // or what it casts).
    void SetImportant(bool important);
    void SetVector(const uint32_t words[3]);
    void SetPosition(const AuVec3& position);
    // A position already in audio units (the multi-point sources').
    void SetAudioUnitPosition(const AuVec3& position);
    // The game-side position on the game thread, else the audio-side one.
    AuVec3 GetEmitterPosition();

    // ---- Audio thread ----
    void Update();
    bool CanRemove() const;
    void ReleaseSubEmitters();
    void SetBonePosition(Token64 boneId, const AuVec3& position);
    void AcquireSubEmitter(Token64 soundId, Token64 boneId);
    void ReleaseSubEmitter(Token64 soundId, Token64 boneId);
    float GetSubEmitterDistance(Token64 soundId, Token64 boneId);
    float GetSubEmitterOcclusion(Token64 soundId, Token64 boneId);
    AuVec3 GetSubEmitterPosition(Token64 soundId, Token64 boneId);
    // Null when the key has no sub-emitter (does not create one).
    CSubEmitter* FindSubEmitter(Token64 soundId, Token64 boneId);
    unsigned GetSubEmitterCount() const { return m_subEmitters.Count(); }
    CSubEmitter* GetSubEmitter(unsigned index) const { return m_subEmitters[index]; }
    float GetActiveFade() const { return m_fader.current; }
    float GetListenerDistance() const { return m_listenerDistance; }
    float GetFocusDistanceValue() const { return m_focusDistance; }
    const AuVec3& GetAudioPosition() const { return m_position; }
    uint32_t GetUniqueId() const { return m_uniqueId; }
    bool TracksBones() const { return m_tracksBones; }

    // IAuScriptEmitter (audio thread): bone-keyed answers of the sounds and
    // scripts. They read the bone's sub-emitter when one exists and the
    // emitter itself otherwise, so asking never adds a sub-emitter.
    bool IsActive() override { return m_active != 0; }
    float GetOcclusion(Token64 bone) override;
    float GetDistance(Token64 bone) override;
    AuVec3 GetPosition(Token64 bone) override;
    float GetFocus() override { return m_fader.current; }
    // Also read off the audio thread (a view asking after its model's emitter).
    bool IsImportant() override { return m_important.load(std::memory_order_relaxed); }
    // Sounds playing on the emitter keep it listed and its sub-emitters in use.
    void AddSound() override { ++m_sounds; }
    void RemoveSound() override {
        if (m_sounds > 0)
            --m_sounds;
    }
    unsigned GetSoundCount() const { return m_sounds; }

    // IAuEmitter: the audio context's view. An emitter holds no device
    // object; its removal at shutdown stops its bone reports.
    void DropDeviceObjects() override {}
    void Remove() override;
    IAuScriptEmitter* GetScriptEmitter() override { return this; }
    bool IsHeldOnlyBy(unsigned held) const override;

private:
    friend struct ::MemAccess;
    CEmitter();
    ~CEmitter();

    void SyncFromVara();
    void PlaceSubEmitter(CSubEmitter* sub);
    CSubEmitter* FindOrCreateSubEmitter(Token64 soundId, Token64 boneId);
    void DestroySubEmitter(unsigned index);
    CSubEmitter* BoneSubEmitter(Token64 bone);

    struct VaraState {
        uint32_t active = 0;
        uint32_t important = 0;
        float boundsCentre[3] = {};
        float boundsSize = 0.0f;
        float position[3] = {};
        uint32_t vector[3] = {};
    };

    CRefCount m_refCount{0};
    uint32_t m_vector[3] = {};
    AuVec3 m_position;
    uint32_t m_active = 0;
    std::atomic<bool> m_important{false};
    bool m_faderPending = false;
    TArray<CSubEmitter*> m_subEmitters;
    AuFade m_fader;
    AuVec3 m_boundsCentre;
    float m_boundsSize = 0.0f;
    float m_listenerDistance = 0.0f;
    float m_focusDistance = 0.0f;
    TDictionary<uint64_t, AuVec3> m_bones{8};
    uint32_t m_uniqueId = 0;
    unsigned m_sounds = 0;
    bool m_tracksBones = false;
    IAuBoneNotify* m_notify = nullptr;
    // The game's block, guarded by the striped lock of m_lock.
    VaraState m_vara;
    unsigned m_lock = 0;
};

// The emitters the audio thread drives. AudioCreateEmitter (game thread)
// makes one with the caller's reference and lists it (with a notify, the
// game is asked for the bones its sounds follow); AuEmittersUpdate (audio
// thread, once per frame) updates every listed emitter and removes those only
// the list holds, with no sub-emitter in use.
CEmitter* AudioCreateEmitter(IAuBoneNotify* notify, bool active);
void AuEmittersUpdate();
unsigned AuEmittersCount();
// Removes every listed emitter (shutdown and tests; audio thread).
void AuEmittersShutdown();

}  // namespace Audio
