#pragma once
// A metasound: one MetaSoundData record of a script brought to life. The
// script instance creates one for every play and updates it every audio
// update until it has finished. It decides when sounds start (initial delay,
// repeats, replay delay), which file each plays, whether a play may start at
// all (sound limit, voice limit, suspension when out of range, occluded, or
// the category or the cache full), and fades in, pauses, resumes, stops and
// posts its end cue. The sounds themselves are CSound objects.
//
// Kinds: a script metasound, and an instrument note that plays one chosen
// file at a pitch from a note number. In caching mode it loads every file
// without making them audible. Audio thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Audio/AuMetaSoundData.h"
#include "Engine/Audio/AuSound.h"
#include "Engine/Audio/AuUtil.h"

class AuCategory;
class AuFileList;
struct MemAccess;

class CAudioBank;

namespace Audio {

class CScript;

enum MetaSoundFlags : uint32_t {
    METASOUND_STARTED = 0x1,
    METASOUND_BEGIN_PENDING = 0x2,
    METASOUND_PAUSED = 0x4,
    METASOUND_STOPPING = 0x10,
    METASOUND_DELAYING = 0x20,
    METASOUND_WAITING_VOICE = 0x40,
    METASOUND_IGNORE_MUTE = 0x80,
    METASOUND_CACHING = 0x100,
    METASOUND_ENDED = 0x200,
    METASOUND_EMITTER_ACTIVE = 0x400,
};

// Record flags read here.
constexpr uint32_t AU_METASOUND_AUTO_PLAY = 0x1;
constexpr uint32_t AU_METASOUND_REPEAT = 0x4;
constexpr uint32_t AU_METASOUND_REPEAT_UNLIMITED = 0x8;
constexpr uint32_t AU_METASOUND_KEEP_SUSPENDED_LOOP = 0x10;
constexpr uint32_t AU_METASOUND_CHANNEL_MAX = 0x4000;
constexpr uint32_t AU_METASOUND_NO_OCCLUSION = 0x8000;

// Sounds one metasound may hold; a play beyond is refused.
constexpr unsigned METASOUND_SOUND_LIMIT = 32;
// Plays deferred for lack of a voice before the play is dropped.
constexpr unsigned METASOUND_VOICE_RETRIES = 10;
// Playing sounds the engine allows at audio qualities 0 to 3 (4: no limit).
constexpr unsigned METASOUND_VOICE_LIMITS[4] = {15, 25, 30, 35};

enum MetaSoundSuspend : int {
    METASOUND_SUSPEND_NONE = -1,
    METASOUND_SUSPEND_NO_POSITION = 0,
    METASOUND_SUSPEND_DISTANCE = 1,
    METASOUND_SUSPEND_OCCLUDED = 2,
    METASOUND_SUSPEND_CATEGORY_FULL = 3,
    METASOUND_SUSPEND_CACHE_FULL = 4,
    METASOUND_SUSPEND_CATEGORY_REFUSES = 6,
};

// The engine's switches a metasound reads (tests and the audio context set them).
struct MetaSoundEngineState {
    Token64 soloCategory;       // TOKEN64_INVALID: none
    bool noCategoryChecks = false;
    int quality = 4;
};
MetaSoundEngineState& MetaSoundEngine();
// Sounds of every metasound now playing.
unsigned MetaSoundPlayingSounds();

class CMetaSound final : public IAuSoundParent {
public:
    static CMetaSound* Create();
    static unsigned GetLiveCount();

    void AddRef() { ++m_refCount; }
    void Release();
    unsigned GetRefCount() const { return m_refCount; }

    void InitForScript(const MetaSoundData* record, CScript* script);
    // An instrument note: one file at note − noteBase semitones, velocity as volume.
    // A voice line of a bank: one sound for the voice, no file chooser.
    void InitForBank(const MetaSoundData* record, CAudioBank* bank, uint32_t voiceId, CScript* script);
    void InitForNote(const MetaSoundData* record, unsigned fileIndex, uint8_t note, float velocity, CScript* script);
    void SetPlayParams(float volume, float pitch, float startOffset);
    void SetIgnoreMute(bool on);
    void SetCaching(bool on);
    void Start();
    void Update();
    // Without fade, or fadeOutTime 0, or paused: at once. A negative fade
    // time uses the record's fadeOutTime.
    void Stop(bool withFade, float fadeTime = -1.0f);
    void Pause();
    void Resume();
    void StopSoundsNow();
    void CancelLoops();
    void PostEndCue();
    // Playing from an external music playlist of the user's.
    bool IsExternal() const { return m_external; }
    bool IsVoice() const { return m_bank != nullptr; }

    bool IsFinished() const;
    bool HasEnded() const { return (m_flags & METASOUND_ENDED) != 0; }
    bool IsStarted() const { return (m_flags & METASOUND_STARTED) != 0; }
    bool IsStopping() const { return (m_flags & METASOUND_STOPPING) != 0; }
    bool IsAudible() const;
    bool IsInstrument() const { return m_instrument; }
    uint8_t GetNote() const { return m_note; }
    uint32_t GetFlags() const { return m_flags; }
    const MetaSoundData* GetData() const { return m_data; }
    Token64 GetName() const { return m_data ? Token64(m_data->name) : TOKEN64_INVALID; }
    Token64 GetCategoryToken() const;
    unsigned GetSoundCount() const { return m_sounds.Count(); }
    CSound* GetSound(unsigned index) const { return m_sounds[index]; }
    unsigned GetPlayCount() const { return m_playCount; }
    // What the play was asked with.
    float GetPlayVolume() const { return m_volume; }
    float GetPlayPitch() const { return m_pitch; }
    float GetStartOffset() const { return m_startOffset; }
    float GetFade() const { return m_fade.current; }
    float GetDistance();
    float GetOcclusion();

    // IAuSoundParent.
    Token64 GetMemoryPool() override;
    bool MayUseFocusPool() override { return false; }
    float GetVolume(bool categoryFlag) override;
    // The emitter's occlusion holds the sounds back (their low-pass and
    // reverb send; at 0.99 they suspend).
    float GetAudibilityReduction() override { return GetOcclusion(); }
    bool IsAudibilityDisabled() override { return false; }
    float GetDistanceScale() override;
    float GetLowPass() override;
    float GetPitch() override;
    IAuSoundEmitter* GetEmitter() override;
    void OnLoopCancelled() override {}
    // The script's loop cue of this metasound; false when it has none.
    bool GetLoopCue(Token64* cue, uint32_t* milliseconds) const override;
    // A cue a sound reached: posted like the end cue, for a one-file metasound only.
    void PostSoundCue(Token64 cue) override;
    AuPoolSound GetPoolSettings() override { return AuPoolSound{}; }

private:
    friend struct ::MemAccess;
    CMetaSound() = default;
    ~CMetaSound();

    void Begin();
    void SetUpPlayLength();
    void Play();
    int SuspendTest();
    bool CreateSound(const FileNameData* file, bool caching);
    const FileNameData* FindCachedFile() const;
    // A chosen file should give way to one already cached (the category's
    // pool is more than 0.6 full and the emitter is not active).
    bool PrefersCachedFile(const FileNameData* chosen) const;
    const FileNameData* ReplaceWithCached(const FileNameData* chosen) const;
    void StopFurthest();
    bool AllSoundsPlaying() const;
    void UpdateRepeats();
    bool RepeatDue() const;
    void ReleaseFinishedSounds();

    unsigned m_refCount = 1;
    const MetaSoundData* m_data = nullptr;
    CScript* m_script = nullptr;
    AuCategory* m_category = nullptr;
    AuFileList* m_chooser = nullptr;
    TArray<CSound*> m_sounds;
    AuTimer m_repeatTimer;
    AuTimer m_delayTimer;
    AuTimer m_playLengthTimer;
    AuFade m_fade;
    float m_startOffset = 0.0f;
    float m_pitch = 1.0f;
    float m_volume = 1.0f;
    uint16_t m_playCount = 0;
    uint16_t m_repeatTarget = 0;
    uint32_t m_flags = 0;
    uint8_t m_fileIndex = 0;
    uint8_t m_note = 0;
    uint8_t m_soundCount = 0;
    uint8_t m_voiceRetries = 0;
    bool m_instrument = false;
    bool m_external = false;
    // A bank metasound's bank (the script holds it) and voice.
    CAudioBank* m_bank = nullptr;
    uint32_t m_voiceId = 0;
};

}  // namespace Audio
