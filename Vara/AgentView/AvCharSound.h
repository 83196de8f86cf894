#pragma once
// The voice and sound identity of one character view: the audio script of
// its model chosen by species or by race and sex, the script variables that
// tell it who the character is, what it wears and wields, how it moves and
// what happens to it, the voice sounds with their priority rule, the glider
// effect's events and the model's audio mode.
//
// The script and sounds are the audio engine's (CAvEngineSoundScript wraps
// an engine script); the character, its model and the game-side audio
// context are reached through IAvCharSoundHost.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvGear.h"

namespace Audio {
class CScript;
}

namespace AgentView {

// An audio script instance.
class IAvSoundScript {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void SetToken(Token64 name, Token64 value) = 0;
    virtual void SetFloat(Token64 name, float value) = 0;
    virtual Token64 GetToken(Token64 name) = 0;
    virtual float GetFloat(Token64 name) = 0;
    virtual void Trigger(Token64 event) = 0;
    virtual void SetMode(uint32_t mode) = 0;
    virtual void Stop() = 0;
    // Copies one variable into another script; false when this has none.
    virtual bool CopyTo(Token64 name, IAvSoundScript* to) = 0;

protected:
    ~IAvSoundScript() = default;
};

// A started sound (a voice).
class IAvVoice {
public:
    virtual void Release() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetFloat(Token64 name, float value) = 0;

protected:
    ~IAvVoice() = default;
};

// One entry of the model audio record: race and sex, or a species key.
struct AvModelAudioEntry {
    uint32_t race = 0;
    uint32_t sex = 0;
    const char16_t* script = nullptr;
    Token64 speciesKey;
};

// The audio part of a species definition.
struct AvSpeciesAudio {
    uint32_t flags = 0;  // bit 0: no script at all
    const char16_t* script = nullptr;
    Token64 body;
};

// Debug options of the game-side audio context.
enum : uint32_t {
    AV_AUDIO_DEBUG_HITS = 0,
    AV_AUDIO_DEBUG_TERRAIN = 1,
    AV_AUDIO_DEBUG_OUTFIT = 2,
};

// Owner kinds.
enum : uint32_t {
    AV_OWNER_NONE = 0,
    AV_OWNER_CONTROLLED = 1,
    AV_OWNER_PLAYER = 2,
    AV_OWNER_OTHER = 3,
};

class CAvCharSound;

class IAvCharSoundHost {
public:
    // ---- The model ----
    virtual bool HasModel() = 0;
    virtual bool IsModelLoaded() = 0;
    virtual Token64 GetModelKey() = 0;
    // Gives the model a script file and answers it (one reference for the
    // caller; null when it does not load).
    virtual IAvSoundScript* SetModelScript(const char16_t* file) = 0;
    virtual void ClearModelScript() = 0;
    virtual IAvSoundScript* GetModelDefaultScript() = 0;
    virtual Token64 GetModelToken(Token64 name, Token64 fallback) = 0;
    virtual uint32_t GetAudioMode() = 0;
    virtual void SetAudioMode(uint32_t mode) = 0;
    // ---- Content ----
    virtual const AvSpeciesAudio* GetSpecies() = 0;  // null: no species
    virtual const AvModelAudioEntry* GetModelAudioEntries(uint32_t* count) = 0;
    // ---- The character ----
    virtual bool IsControlled() = 0;
    virtual bool IsPlayer() = 0;
    virtual bool IsDead() = 0;
    virtual uint32_t GetRace() = 0;
    virtual uint32_t GetSex() = 0;
    virtual uint32_t GetProfession() = 0;
    virtual uint32_t GetOwnerKind() = 0;
    virtual float GetHealth() = 0;
    virtual float GetMaxHealth() = 0;
    virtual uint32_t GetState() = 0;
    virtual float GetLevel() = 0;
    virtual bool IsUnderWater() = 0;
    virtual uint32_t GetMovementMode() = 0;
    virtual bool IsGliding() = 0;
    virtual uint32_t GetGlideFlags() = 0;
    virtual void GetVelocity(float out[3]) = 0;
    virtual float GetMaxSpeed() = 0;
    virtual Token64 GetTerrain() = 0;
    virtual bool GetPlayerAudioFlag() = 0;
    virtual const AvItemDef* GetMainHandWeapon() = 0;
    virtual const AvItemDef* GetOffHandWeapon() = 0;
    // Importance beyond being controlled: the owner's model makes sound,
    // or the character is the selection's target.
    virtual bool OwnerHasAudio() = 0;
    virtual bool IsSelectionTarget() = 0;
    virtual bool SelectionChanged() = 0;
    // ---- The audio engine and the game-side audio context ----
    virtual void SetGlobalToken(Token64 name, Token64 value) = 0;
    virtual void SetGlobalFloat(Token64 name, float value) = 0;
    // A voice at the voice emitter on a bus; null when it does not start.
    virtual IAvVoice* StartVoice(Token64 sound, Token64 bus) = 0;
    virtual void RegisterWithAudio(CAvCharSound* sound) = 0;
    // The game-side audio context's named state ("AirplaneRag" and its end).
    virtual void SetNamedAudioState(Token64 state) = 0;
    // The game-side audio context's debug options, and the chat log's line
    // (channel 12) they write to.
    virtual bool AudioDebugOption(uint32_t option) = 0;
    virtual void ChatLine(const char* text) = 0;
    virtual uint32_t GetAgentId() = 0;
    virtual void OnCombatReset() = 0;
    // ---- The glider effect's script ----
    virtual void EffectEvent(AvEffect effect, Token64 event) = 0;
    virtual void EffectToken(AvEffect effect, Token64 name, Token64 value) = 0;
    virtual void EffectFloat(AvEffect effect, Token64 name, float value) = 0;
    // ---- The NPC dialogue system's voice sets (records by name) ----
    // Whether the dialogue system lets the character change from the old
    // voice set to the new one (null: none).
    virtual bool AcceptVoiceSet(const char16_t* oldName, const char16_t* newName) {
        (void)oldName, (void)newName;
        return false;
    }
    // Binds the dialogue entry of the voice set to the view's model, or
    // unbinds the model from whatever entry holds it (null name).
    virtual void BindVoiceSet(const char16_t* name) { (void)name; }
    virtual void UnbindVoiceSet(const char16_t* name) { (void)name; }
    // Whether the dialogue system drives the model's lips with the voice.
    virtual bool IsVoiceLipSynced(IAvVoice* voice, bool wasLipSynced) {
        (void)voice, (void)wasLipSynced;
        return false;
    }
    // Plays the dialogue line (of the bound voice set, null without one) at
    // the voice emitter; false without an emitter.
    virtual bool PlayVoiceLine(const char16_t* voiceSet, Token64 line) {
        (void)voiceSet, (void)line;
        return false;
    }
    virtual void OnVoiceSetCombatReset(const char16_t* voiceSet) { (void)voiceSet; }
    // The voice set's dialogue entry: the overlay it plays and whether it
    // loops (non-zero); false without an entry.
    virtual bool GetVoiceSetEntry(const char16_t* voiceSet, Token64* token, uint32_t* value) {
        (void)voiceSet, (void)token, (void)value;
        return false;
    }
    // ---- The instrument context ----
    // The player's audio manager asks for the script to play instruments.
    virtual bool WantsInstrumentScript() { return false; }
    virtual void RegisterInstrumentScript(IAvSoundScript* script) { (void)script; }

protected:
    ~IAvCharSoundHost() = default;
};

// Flags of the component.
enum : uint32_t {
    AVSOUND_FLAG_SCRIPT_TRIED = 0x2,
    AVSOUND_FLAG_LIPSYNC = 0x4,
    AVSOUND_FLAG_PLAYER_AUDIO = 0x8,
};

// The script variables the component sets.
namespace AvSoundVar {
constexpr Token64 BODY{"body"};
constexpr Token64 KIND{"charkind"};
constexpr Token64 PROFESSION{"profession"};
constexpr Token64 RACE{"race"};
constexpr Token64 SEX{"sex"};
constexpr Token64 OWNER{"ownerkind"};
constexpr Token64 ARMOR{"armor"};
constexpr Token64 BLING{"bling"};
constexpr Token64 FOOT{"foot"};
constexpr Token64 MAIN_HAND{"mainhand"};
constexpr Token64 OFF_HAND{"offhand"};
constexpr Token64 TERRAIN{"terrain"};
constexpr Token64 HEALTH{"health"};
constexpr Token64 MAX_HEALTH{"maxhealth"};
constexpr Token64 UNDER_WATER{"underwater"};
constexpr Token64 LEVEL{"level"};
constexpr Token64 STATE{"state"};
constexpr Token64 RAW_SPEED{"rawspeed"};
constexpr Token64 SPEED{"speed"};
constexpr Token64 MOVING_TIME{"movetime"};
constexpr Token64 TALKING{"talking"};
constexpr Token64 PLAYER_AUDIO{"playeraudio"};
constexpr Token64 FORCE{"force"};
constexpr Token64 SIZE{"size"};
constexpr Token64 ATTACKER_SIZE{"atksize"};
constexpr Token64 ATTACKER_KIND{"atkkind"};
constexpr Token64 ATTACKER_PROFESSION{"atkprof"};
constexpr Token64 HIT_CRITICAL{"hitcrit"};
constexpr Token64 HIT_FLAG_2{"hitflagb"};
constexpr Token64 HIT_FLAG_10{"hitflagc"};
constexpr Token64 HIT_AMOUNT{"hitamount"};
constexpr Token64 HIT_EVENT{"onhit"};
constexpr Token64 HIT_WEAPON{"hitweapon"};
constexpr Token64 GLOBAL_HEALTH{"plhealth"};
constexpr Token64 GLOBAL_COMBAT{"plcombat"};
constexpr Token64 DIRECTION{"Direction"};
constexpr Token64 FORCE_VALUE{"Force"};
constexpr Token64 TIME{"statetime"};
constexpr Token64 TIME_EVENT{"ontime"};
constexpr Token64 STATE_EVENT{"onstate"};
}  // namespace AvSoundVar

// The state variable of a character state (0 for states past the table).
float AvSoundStateValue(uint32_t state);
// A voice's priority by its kind and flags.
uint32_t AvSoundVoicePriority(uint32_t kind, uint32_t flags);
// The glider event and direction of a glide state.
void AvSoundGlideEvent(uint32_t glideState, Token64* event, Token64* direction);

class CAvCharSound {
public:
    explicit CAvCharSound(IAvCharSoundHost* host);
    ~CAvCharSound();
    CAvCharSound(const CAvCharSound&) = delete;
    CAvCharSound& operator=(const CAvCharSound&) = delete;

    void Advance(float dt);
    void Reload();
    void LoadScript();
    void RefreshWeapons();
    void OnHit(uint32_t attackerAgent, CAvCharSound* attacker, uint32_t flags, float amount);
    void OnCombatContact(CAvCharSound* other);
    // The character's fight is over (its death): the combat timer stops, the
    // controlled character's game audio and a bound voice set hear of it.
    void ResetCombat();
    void PlayVoice(Token64 sound, uint32_t kind, bool force, uint32_t flags);
    // ---- Voice sets: while one is bound, the dialogue system voices the
    // character and its own voice sounds are ignored ----
    void SetVoiceSet(const char16_t* name);
    void ClearVoiceSet();
    void PlayVoiceLine(Token64 line);
    bool HasVoiceSet() const { return !m_voiceSet.IsEmpty(); }
    const char16_t* GetVoiceSet() const { return m_voiceSet.Str(); }
    void GetVoiceSetInfo(Token64* token, uint32_t* value);
    // A player's script plays its instruments too.
    void RegisterInstrumentScript();
    void StopVoice();
    void StopVoiceOfKind0();
    void OnGliderDeploy(AvEffect glider);
    void OnGliderStow();
    void StopGlider();
    void OnGlideDirection(uint32_t glideState);
    void UpdateAudioPriority();
    // Nine identity variables into another script (after a state refresh).
    void CopyIdentityTo(IAvSoundScript* script);
    void OnForce(float force);
    // A timed state change: the under-water and time variables and the time
    // event, on the script and on the glider, which then ends.
    void OnStateChangeWithTime(uint32_t ms);
    void RaiseStateEvent();
    // The controlled player's airplane mode follows its fixed head piece.
    void UpdateAirplaneMode(bool fixedHeadPiece);
    AvEffect GetAirplaneEffect() const { return m_airplane; }
    void SetFlagVariable(bool on);

    IAvSoundScript* GetScript() const { return m_script; }
    uint32_t GetFlags() const { return m_flags; }
    float GetCombatTimer() const { return m_combatTimer; }
    float GetSmoothedSpeed() const { return m_speedValue; }
    float GetSpeedTarget() const { return m_speedTarget; }
    float GetMovingTime() const { return m_movingTime; }
    Token64 GetKindToken() const;

private:
    void SetScript(IAvSoundScript* script);
    void SetIdentity();
    void SetState();
    void SetOutfit();
    void SetMovement(float dt);
    void SetPlayerAudio();
    void SetGliderTarget();
    void EndAirplaneMode();

    IAvCharSoundHost* m_host;
    uint32_t m_flags = 0;
    float m_combatTimer = 0.0f;
    float m_holdTimer = 0.0f;
    float m_movingTime = 0.0f;
    AvEffect m_glider = 0;
    AvEffect m_airplane = 0;
    IAvSoundScript* m_script = nullptr;
    IAvVoice* m_voice = nullptr;
    uint32_t m_voiceKind = 5;
    uint32_t m_voiceFlags = 0;
    float m_speedSmoothing = 2.0f;
    float m_speedValue = 0.0f;
    float m_speedTarget = 0.0f;
    float m_speedVelocity = 0.0f;
    Token64 m_body;
    TString<char16_t> m_voiceSet;
};

// An engine audio script as a sound script; takes one reference. Made
// with MemNew; the last Release deletes it.
class CAvEngineSoundScript final : public IAvSoundScript {
public:
    explicit CAvEngineSoundScript(Audio::CScript* script);
    ~CAvEngineSoundScript();
    void AddRef() override { ++m_refs; }
    void Release() override;
    void SetToken(Token64 name, Token64 value) override;
    void SetFloat(Token64 name, float value) override;
    Token64 GetToken(Token64 name) override;
    float GetFloat(Token64 name) override;
    void Trigger(Token64 event) override;
    void SetMode(uint32_t mode) override;
    void Stop() override;
    bool CopyTo(Token64 name, IAvSoundScript* to) override;
    Audio::CScript* GetEngineScript() const { return m_script; }

private:
    Audio::CScript* m_script;
    uint32_t m_refs = 1;
};

// How many times a selection's target took the sound priority (its model's
// audio mode went from 0 to 1 while it was the target). Client context
// thread.
uint32_t AvCharSoundTargetPriorityCount();

}  // namespace AgentView
