#pragma once
// Sound categories: one AuCategory per category of the audio settings. Each
// owns a sound group of the device, the list of the sounds playing in it,
// limits how many of them are audible (taking voices from low-scoring sounds
// for better waiting ones) and carries the ramps that snapshots, the ducker,
// scripts and the game apply: snapshot volume and filter levels, script
// volume, duck gain and pitch scale. A category's volume is snapshot × its
// volume group × duck × script volume.
//
// Audio thread, except SetVolume and SetPitchScale, which the game thread may
// call: they travel through the category's message port to its next update.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Audio/AuSettingsData.h"
#include "Engine/Audio/AuUtil.h"

struct AuSoundGroup;
struct VolumeGroup;
float VolumeGroupGetVolume(const VolumeGroup* group);
class AuMessagePort;

// What a category asks of the sounds it holds (the sound's state numbers:
// 1 loading, 3 creating its source, 6 suspended).
class IAuCategorySound {
public:
    virtual int GetState() const = 0;
    virtual int GetPriority() const = 0;  // 0 to 4
    virtual float GetAudibleVolume() const = 0;
    // A playing sound that may give up its voice.
    virtual bool CanSuspend() const = 0;
    // A suspended sound that wants a voice back.
    virtual bool ShouldUnsuspend() const = 0;
    virtual void Suspend() = 0;
    virtual void Unsuspend() = 0;
    // For the sound table: whether it is asked to play, and its row.
    virtual bool IsPlayRequested() const { return false; }
    virtual void AppendCsvLine(TString<char16_t>* out) const { (void)out; }

protected:
    ~IAuCategorySound() = default;
};

constexpr int AU_SOUND_STATE_LOADING = 1;
constexpr int AU_SOUND_STATE_CREATING_SOURCE = 3;
constexpr int AU_SOUND_STATE_SUSPENDED = 6;

// Duck combination types of the ducker.
constexpr uint32_t AU_DUCK_AVERAGE = 0;
constexpr uint32_t AU_DUCK_MINIMUM = 1;
constexpr uint32_t AU_DUCK_PRODUCT = 2;
constexpr uint32_t AU_DUCK_TYPE_NONE = 4;  // the answer without the category

class AuCategory {
public:
    explicit AuCategory(const CategoryData* data);
    ~AuCategory();
    AuCategory(const AuCategory&) = delete;
    AuCategory& operator=(const AuCategory&) = delete;

    void AddSound(IAuCategorySound* sound);
    void RemoveSound(IAuCategorySound* sound);
    AuSoundGroup* GetSoundGroup() const { return m_group; }
    const CategoryData* GetData() const { return m_data; }
    Token64 GetName() const { return m_data->name; }
    float GetLowPass() const { return m_lowPass.current; }
    float GetHighPass() const { return m_highPass.current; }
    int GetLowestPriority() const { return m_lowestPriority; }
    float GetNonFocusGain() const { return m_nonFocusGain.current; }
    float GetReverbDirect() const { return m_reverbDirect.current; }
    float GetReverbRoom() const { return m_reverbRoom.current; }
    Token64 GetMemoryPool() const { return m_pool; }
    void SetMemoryPool(Token64 pool) { m_pool = pool; }
    float GetDuckGain() const { return m_duck.current; }
    float GetScriptVolume() const { return m_scriptVolume.current; }
    // 0 while the engine is muted, unless includeMuted.
    float GetVolume(bool includeMuted) const;
    // The volume while the engine is not muted: snapshot × group × duck ×
    // script (what a sound reads every frame, without the mute look-up).
    float GetUnmutedVolume() const {
        return m_snapshotVolume.current * VolumeGroupGetVolume(m_volumeGroup) * m_duck.current * m_scriptVolume.current;
    }
    float GetPitchScale() const { return m_pitchScale.current; }
    void SetVolume(float value, float seconds);
    // Limited to [0.01, 4].
    void SetPitchScale(float value, float seconds);
    // Counted playing sounds at the audible limit for the audio quality.
    bool IsOverMaxAudible() const;
    // The device plays more channels than the quality allows.
    bool IsOverChannelBudget() const;
    bool GetFlagBit1() const { return (m_data->flags & 2) != 0; }
    unsigned GetPlayingCount() const { return m_playing; }
    uint32_t GetDuckType() const { return m_duckType; }
    void SetDuckType(uint32_t type) { m_duckType = type; }
    // Moves the duck gain at most 0.05 toward amount (clamped to [0, 1]).
    void SetDuck(float amount);
    void SetMute(bool mute);
    void ApplySnapshot(const CategoryDynamicData& entry, float seconds);
    void Update(unsigned* streamingCount);
    void AppendCsvLines(TString<char16_t>* out) const;
    void ResolveGroup();
    void ReleaseGroup();

private:
    void ProcessMessages();

    const CategoryData* m_data;
    AuSoundGroup* m_group = nullptr;
    VolumeGroup* m_volumeGroup = nullptr;
    Token64 m_pool;
    AuMessagePort* m_port = nullptr;
    TArray<IAuCategorySound*> m_sounds;
    unsigned m_playing = 0;
    int m_lowestPriority = 4;
    bool m_mute = false;
    bool m_groupVolumeDirty = false;
    float m_groupVolumeSent = 1.0f;  // what the device group was last given
    AuFade m_lowPass, m_highPass, m_nonFocusGain, m_reverbDirect, m_reverbRoom;
    AuFade m_snapshotVolume, m_scriptVolume, m_duck, m_pitchScale;
    uint32_t m_duckType = AU_DUCK_PRODUCT;
    unsigned m_number = 0;
};

// The table (under the table lock; safe without settings).
void AuCategoriesCreate(const AudioSettingsData* settings);
void AuCategoriesDestroy();
void AuCategoriesResolveGroups();
void AuCategoriesReleaseGroups();
void AuCategoriesUpdate();
AuCategory* AuCategoryFind(Token64 name);
uint32_t AuCategoryGetDuckType(Token64 name);
void AuCategorySetDuckType(uint32_t type, Token64 name);
void AuCategorySetDuck(Token64 name, float amount);
void AuCategorySetMute(bool mute, Token64 name);
void AuCategoryApplySnapshot(const CategoryDynamicData& entry, Token64 name, float seconds);
void AuCategorySetMemoryPool(Token64 name, Token64 pool);
void AuCategoriesPoolReleased(Token64 pool);
void AuCategoriesGetNames(TArray<Token64>* out);
unsigned AuCategoriesCount();
void AuCategorySetVolumeByIndex(unsigned index, float value, float seconds);
void AuCategorySetPitchScaleByName(Token64 name, float value, float seconds);
// Sounds loading or creating their source, counted in the last update, and
// the most the quality allows before more are started.
unsigned AuCategoriesStreamCount();
unsigned AuCategoriesStreamLimit();

// The sound table of the diagnostic dump: a title line, then one line per
// sound asked to play in every category.
void AuCategoriesDumpCsv(TString<char16_t>* out);

// How a file of this size loads: 0 stream, 1 whole into memory, 2 refused.
// flags bit 0: must be held in memory; bit 1: may use the focus pool.
enum AuLoadMode : int { AU_LOAD_STREAM = 0, AU_LOAD_MEMORY = 1, AU_LOAD_REFUSED = 2 };
int AuLoadModeForSize(uint32_t bytes, uint32_t flags, Token64* pool);
