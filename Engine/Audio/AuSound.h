#pragma once
// A sound: one playing instance of one file of a metasound. It finds or
// loads its sound data through the cache, makes or reuses a device source,
// takes a channel in its category's buss and drives it every audio frame
// (volume, pitch, pan, position, filters, reverb send) until it ends. A sound
// that cannot or should not play (no data, no memory, the category's limit,
// out of range) is suspended: it keeps its timers and comes back when it may,
// or ends once its planned play time has passed.
//
// States: 0 stopped, 1 loading data, 2 data ready, 3 creating its source,
// 4 channel ready, 5 playing, 6 suspended. Audio thread only.

#include <atomic>
#include <cstdint>

#include "Core/Platform/Common/RefCount.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuMetaSoundData.h"
#include "Engine/Audio/AuUtil.h"

struct MemAccess;
class AuCategory;

namespace Audio {

class CSoundData;
class CSoundSource;

// The emitter that positions a sound.
class IAuSoundEmitter {
public:
    // Listener distance and position at a bone (game units).
    virtual float GetDistance(Token64 bone) = 0;
    virtual AuVec3 GetPosition(Token64 bone) = 0;
    virtual float GetFocus() = 0;
    virtual bool IsImportant() = 0;
    virtual void AddSound() = 0;
    virtual void RemoveSound() = 0;

protected:
    ~IAuSoundEmitter() = default;
};

// The metasound instance that owns a sound.
class IAuSoundParent {
public:
    virtual Token64 GetMemoryPool() = 0;
    virtual bool MayUseFocusPool() = 0;
    virtual float GetVolume(bool categoryFlag) = 0;
    virtual float GetAudibilityReduction() = 0;  // 0 to 1
    virtual bool IsAudibilityDisabled() = 0;
    // The owning script's distance scale, low-pass and pitch.
    virtual float GetDistanceScale() = 0;
    virtual float GetLowPass() = 0;
    virtual float GetPitch() = 0;
    virtual IAuSoundEmitter* GetEmitter() = 0;
    virtual void OnLoopCancelled() = 0;
    // The cue a looping sound fires each time its channel passes a point of
    // its loop (milliseconds into the file); false when there is none.
    virtual bool GetLoopCue(Token64* cue, uint32_t* milliseconds) const = 0;
    virtual void PostSoundCue(Token64 cue) = 0;
    // The sound pool settings of the owning script (scriptName null: none).
    virtual AuPoolSound GetPoolSettings() = 0;

protected:
    ~IAuSoundParent() = default;
};

enum SoundState : int {
    SOUND_STATE_STOPPED = 0,
    SOUND_STATE_LOADING = 1,
    SOUND_STATE_DATA_READY = 2,
    SOUND_STATE_CREATING_SOURCE = 3,
    SOUND_STATE_CHANNEL_READY = 4,
    SOUND_STATE_PLAYING = 5,
    SOUND_STATE_SUSPENDED = 6,
};

enum SoundFlags : uint32_t {
    SOUND_FLAG_FADE_IN_REQUESTED = 0x004,
    SOUND_FLAG_PLAYING = 0x008,
    SOUND_FLAG_PAUSED = 0x010,
    SOUND_FLAG_STOPPING = 0x020,
    SOUND_FLAG_STARTED = 0x040,
    SOUND_FLAG_WAITING_ANSWER = 0x080,
    SOUND_FLAG_HELD = 0x100,
    SOUND_FLAG_LOOP_CANCELLED = 0x200,
    SOUND_FLAG_END_CUE_PENDING = 0x400,
};

constexpr uint32_t SOURCE_FLAG_BANK_VOICE = 0x20;

// Parameter flags: bit 0 stop at once, bit 1 no default fade-in, bit 2 the
// category's volume even when muted, bit 3 not positioned, bit 4 to the loader.
struct AuSoundParams {
    bool voice = false;
    uint32_t voiceId = 0;
    AuCategory* category = nullptr;
    const MetaSoundData* metaSound = nullptr;
    const FileNameData* file = nullptr;
    uint8_t fileSource = 0;
    float baseLowPass = 0.0f;
    float basePitch = 1.0f;
    float baseVolume = 1.0f;
    uint8_t flags = 0;
};

class CSound final : public IAuCategorySound, public IAuParamOwner {
public:
    static CSound* Create();
    static unsigned GetLiveCount();

    void AddRef() { m_refCount.AddRef(); }
    void Release();
    unsigned GetRefCount() const { return m_refCount.Count(); }

    void Initialize(const AuSoundParams& params, IAuSoundParent* parent, bool held);
    void Update();
    void Play();
    void Stop();
    void Pause();
    void Unpause();
    void SetHeld(bool held);
    // The game's answer to a voice line's request.
    void AnswerRequest(bool accepted);
    void CancelLoop();
    bool CanRelease() const;
    // Loops forever with a planned play length (from the metasound, read once).
    bool LoopsWithPlayLength() const { return m_loopsWithPlayLength; }
    float GetLength() const;

    // IAuCategorySound.
    int GetState() const override { return m_state; }
    int GetPriority() const override { return m_priority; }
    float GetAudibleVolume() const override { return m_audibleVolume; }
    bool CanSuspend() const override;
    bool ShouldUnsuspend() const override;
    void Suspend() override;
    void Unsuspend() override;

    bool IsPlayRequested() const override { return (m_flags & SOUND_FLAG_PLAYING) != 0; }
    void AppendCsvLine(TString<char16_t>* out) const override;

    bool ShouldSuspend() const;
    bool IsAudible() const;
    float GetDistance() const;
    float GetAngle() const;
    float GetRemainingTime() const;
    uint32_t GetFlags() const { return m_flags; }
    float GetChannelVolume() const { return m_channelVolume; }
    float GetMaxDistance() const { return m_maxDistance; }
    float GetPlayTime() const { return m_playTimer.elapsed < 0.0f ? 0.0f : m_playTimer.elapsed; }
    const char16_t* GetName() const { return m_name; }
    AuChannel* GetChannel() const { return m_channel; }
    // Recomputes the volumes and the priority from the current levels
    // (every frame; public for the frame-cost measurements).
    void ComputeVolumes();

    // IAuParamOwner.
    float GetDistanceInput() override { return GetDistance(); }
    float GetInput5() override { return GetAngle(); }
    const float* FindVariable(Token64) override { return nullptr; }
    float GetInput2() override { return 0.0f; }
    float GetInput0() override { return m_parent ? m_parent->GetDistanceScale() : 1.0f; }

private:
    friend struct ::MemAccess;
    CSound();
    ~CSound();

    void LoadData(uint32_t loaderFlags);
    bool CreateSource();
    void StartChannel();
    void UpdateChannel(IAudioDevice* device);
    // Update of every state but an unheld, unpaused playing sound.
    [[gnu::noinline]] void UpdateStates(IAudioDevice* device);
    void AdvanceFrame();
    // ComputeVolumes with the engine's mute switch already read.
    void ComputeLevels(bool mutedAll);
    // CanSuspend and ShouldSuspend as the frame update inlines them.
    bool SuspendAllowed() const;
    bool SuspendCheck() const;
    void ReleaseChannel();
    void SetPosition(AuChannelFrame* frame, float x, float y, float z);
    void ReleaseResources();
    void EndNow();
    bool MayResume() const;
    AuPoolSound PoolSound() const;
    const DynamicParamData* Attenuation(uint32_t bit, const DynamicParamData AttenuationData::*member) const;

    // The members a playing sound reads every frame come first, in the order
    // the frame reads them, the parameters of its moving levels right after;
    // what only loading, suspension and reports read follows.
    CRefCount m_refCount{1};
    // Next to the state: the category's pass over its sounds each frame
    // reads these two and, for most sounds, nothing else of the sound.
    bool m_loopsWithPlayLength = false;
    int m_state = SOUND_STATE_STOPPED;
    AuSoundParams m_params;
    IAuSoundParent* m_parent = nullptr;
    IAuSoundEmitter* m_emitter = nullptr;
    uint32_t m_flags = 0;
    // The levels whose value moves (constants are left alone every frame).
    uint8_t m_movingCount = 0;
    // Volume A follows the distance, which a sound that is not positioned
    // ignores.
    bool m_volumeAByDistance = false;
    bool m_pooled = false;
    CSoundData* m_data = nullptr;
    CSoundSource* m_source = nullptr;
    AuChannel* m_channel = nullptr;
    AuDspUnit* m_lowPassUnit = nullptr;
    AuDspUnit* m_highPassUnit = nullptr;
    AuTimer m_playTimer;
    AuFade m_channelFade;
    // The ten levels of the sound, by LEVEL_*: their current values sit
    // together with what the frame reads, the parameters that produce them
    // further down.
    enum Level : uint8_t {
        LEVEL_VOLUME,
        LEVEL_VOLUME_A,
        LEVEL_VOLUME_B,
        LEVEL_PITCH,
        LEVEL_PAN,
        LEVEL_LOW_PASS,
        LEVEL_HIGH_PASS,
        LEVEL_PAN_3D,
        LEVEL_REVERB,
        LEVEL_SPREAD_3D,
        LEVEL_COUNT
    };
    float m_level[LEVEL_COUNT] = {};
    // The moving levels, each with MOVING_BY_DISTANCE when its envelope
    // follows the distance.
    static constexpr uint8_t MOVING_BY_DISTANCE = 0x80;
    uint8_t m_moving[LEVEL_COUNT] = {};
    AuVec3 m_positionOffset;
    float m_focusGain = 1.0f;
    float m_audibleVolume = 0.0f;
    float m_channelVolume = 0.0f;
    // What the device channel is given: the channel volume without the
    // category's volume, which reaches the voice through the category's
    // sound group (it multiplies every channel in it).
    float m_voiceVolume = 0.0f;
    int m_priority = 0;
    // What the channel was last given: a setter runs only when its value
    // moved past its threshold (NaN: never sent).
    struct SentLevels {
        float volume, pitch, direct, room, pan3D, spread, pan, lowCut, highCut, x, y, z;
    };
    SentLevels m_sent{};
    // One cache line per parameter (the pool aligns sounds to lines).
    alignas(64) AuDynamicParam m_param[LEVEL_COUNT];
    float m_maxDistance = 0.001f;
    float m_plannedEnd = 0.0f;
    AuTimer m_replayTimer;
    uint32_t m_requestSerial = 0;
    uint32_t m_sourceFlags = 0;
    uint32_t m_loaderFlags = 0;
    AuDspUnit* m_voiceUnit = nullptr;
    // Last: the name is read when a sound loads or reports, not per frame.
    char16_t m_name[260] = {};
};

// Answers to voice-line requests come back by the request's serial; the
// request table holds a reference on the sound and its data meanwhile.
void AuSoundAnswerRequest(uint32_t serial, bool accepted);
unsigned AuSoundPendingRequests();

}  // namespace Audio
