/*
 * Keeps one character's audio script, voice and glider or airplane effects in step with the
 * character. Once the model is loaded, LoadScript picks a script and writes who the character is;
 * Advance then runs the timers, frees a finished voice and rewrites movement, health, gear and
 * outfit. One-off happenings such as hits write their variables first and trigger the script's
 * handler afterwards. Voices use a single slot guarded by a priority rule, and a bound voice set
 * shuts that slot to new sounds. The timers, flags and effect handles are shared by these paths,
 * and the closing part adapts a reference-counted engine script to the interface used here.
 */
#include "Vara/AgentView/AvCharSound.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuScript.h"
#include "Vara/AgentView/AvAgent.h"

namespace AgentView {

namespace {

// Restarted in full by each hit or contact, so the combat variable drops 8 seconds after the last
// one, not the first.
constexpr float COMBAT_SECONDS = 8.0f;
constexpr float HOLD_SECONDS = 2.0f;
// A fraction of the character's maximum speed, not a distance per second, because SetMovement
// divides by that maximum before comparing.
constexpr float MOVING_SPEED = 0.7f;

uint32_t s_targetPriorities = 0;

// The order must match the 0, 1, 2 that GetKindToken computes.
const Token64 KIND_TOKENS[3] = {Token64{"local"}, Token64{"player"}, Token64{"npc"}};
// Indexed by the AV_OWNER values. Slot 0 only keeps the others aligned, since SetIdentity skips
// AV_OWNER_NONE.
const Token64 OWNER_TOKENS[4] = {TOKEN64_INVALID, Token64{"ownlocal"}, Token64{"ownplayer"}, Token64{"ownother"}};
// Race, sex and profession tokens: a name with the index as its number.
constexpr Token64 RACE_TOKEN{"race"};
const Token64 SEX_TOKENS[3] = {Token64{"male"}, Token64{"female"}, Token64{"none"}};
constexpr Token64 PROFESSION_TOKEN{"prof"};
constexpr uint32_t RACES = 6;
constexpr uint32_t PROFESSIONS = 11;
constexpr Token64 DEFAULT_ARMOR{"armordef"};
constexpr Token64 DEFAULT_BLING{"blingdef"};
constexpr Token64 DEFAULT_TERRAIN{"terraindef"};
constexpr Token64 RACE_1_FOOT{"footheavy"};
constexpr Token64 BUS_CINEMATIC{"buscine"};
constexpr Token64 BUS_STORY{"busstory"};
constexpr Token64 BUS_VOICE{"busvoice"};
constexpr Token64 VOICE_FORCE{"force"};
constexpr Token64 AIRPLANE_STATE{"AirplaneRag"};
constexpr Token64 AIRPLANE_END_STATE{"groundrag"};
// The airplane effect's record: its GUID as two 64-bit halves.
constexpr uint64_t AIRPLANE_EFFECT_HALVES[2] = {0x4A02EC789D153CCD, 0xE2B90B2D88692990};

// The state variable of each character state.
const uint8_t STATE_VALUES[19] = {6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 16, 17, 11, 12, 13, 14, 15, 18, 19};

// An index past the table gives the invalid token instead of a read beyond the array, so host
// values can be passed in unchecked.
Token64 TableToken(const Token64* table, uint32_t count, uint32_t index) {
    return index < count ? table[index] : TOKEN64_INVALID;
}

std::string TokenText(Token64 token) {
    char text[64];
    Token64::ToString(text, sizeof text, token);
    return text;
}

// The same bound check for tokens built from a number: with 6 races, index 5 gives "race" numbered
// 5 and index 6 gives the invalid token.
Token64 NumberedToken(Token64 name, uint32_t count, uint32_t index) {
    return index < count ? name.WithNumber(index) : TOKEN64_INVALID;
}

// An item's own sound token wins over its weapon type. Anything that is not a weapon, an empty
// hand included, gives the invalid token.
Token64 WeaponSoundToken(const AvItemDef* item) {
    if (!item || item->itemType != AV_ITEM_TYPE_WEAPON)
        return TOKEN64_INVALID;
    if (item->soundToken.IsValid())
        return item->soundToken;
    // The modulo keeps the token's number within 0 to 15, so types 16 apart share a sound: type
    // 17, where it is below AV_WEAPON_TYPES, would use number 1.
    return item->weaponType < AV_WEAPON_TYPES ? Token64{"weapon"}.WithNumber(item->weaponType % 16)
                                              : TOKEN64_INVALID;
}

}  // namespace

// State 0 gives 6 and state 5 gives 1. The table holds each of 1 to 19 once, so the 0 returned for
// state 19 and up cannot be mistaken for a known state.
float AvSoundStateValue(uint32_t state) { return state < 19 ? float(STATE_VALUES[state]) : 0.0f; }

// A higher number wins. Flags are tested before the kind, so 0x10 gives 6 whatever else is set and
// 0x8 gives 5; without them kind 2 ranks highest with 4. Kinds with no case, such as 1 or 5, rank
// 0.
uint32_t AvSoundVoicePriority(uint32_t kind, uint32_t flags) {
    if (flags & 0x10)
        return 6;
    if (flags & 0x8)
        return 5;
    switch (kind) {
    case 0: return 1;
    case 2: return 4;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
    }
}

// Both outputs are written on every path, so callers may pass uninitialized tokens. States without
// a case, 14 for example, count as hovering.
void AvSoundGlideEvent(uint32_t glideState, Token64* event, Token64* direction) {
    switch (glideState) {
    case 11: case 12: case 13: *event = "OnBackward", *direction = "Backward"; return;
    case 15: case 20: *event = "OnBankLeft", *direction = "BankLeft"; return;
    case 16: case 21: *event = "OnBankRight", *direction = "BankRight"; return;
    case 17: *event = "OnLeft", *direction = "Left"; return;
    case 18: *event = "OnRight", *direction = "Right"; return;
    case 19: *event = "OnForward", *direction = "Forward"; return;
    default: *event = "OnHover", *direction = "Hover"; return;
    }
}

CAvCharSound::CAvCharSound(IAvCharSoundHost* host) : m_host(host) {}

// The clean-up calls back into the host, so the host has to outlive this object. The voice set is
// unbound by name, which works because m_voiceSet is destroyed only after this body ends.
CAvCharSound::~CAvCharSound() {
    EndAirplaneMode();
    StopGlider();
    StopVoice();
    SetScript(nullptr);
    if (HasVoiceSet())
        m_host->UnbindVoiceSet(m_voiceSet.Str());
}

// Takes over one reference from the caller and adds none of its own. Passing null stops and drops
// the current script.
void CAvCharSound::SetScript(IAvSoundScript* script) {
    if (m_script == script) {
        // The caller's reference is a second one to a script already held, so it is given back;
        // keeping it would leave the count one too high.
        if (script)
            script->Release();
        return;
    }
    if (m_script) {
        m_script->Stop();
        m_script->Release();
    }
    m_script = script;
}

Token64 CAvCharSound::GetKindToken() const {
    // Control is tested first, so the controlled player is "local" and not "player".
    return KIND_TOKENS[m_host->IsControlled() ? 0 : m_host->IsPlayer() ? 1 : 2];
}

// Clearing the flags also forgets the player audio state, so SetPlayerAudio writes an enabled
// state to the new script as well. The old script must go before LoadScript, which looks at the
// model record and the default only while m_script is null.
void CAvCharSound::Reload() {
    m_flags = 0;
    SetScript(nullptr);
    LoadScript();
    if (m_host->IsControlled())
        m_host->RegisterWithAudio(this);
}

// Tries three sources in order: the species' script, the first matching entry of the model audio
// record, then the model's default. A source that yields null lets the next one have its turn.
void CAvCharSound::LoadScript() {
    if (!m_host->HasModel() || !m_host->IsModelLoaded())
        return;
    // Set only after the model check, so Advance retries each tick until the model is loaded and
    // then stops trying, even if no script was found.
    m_flags |= AVSOUND_FLAG_SCRIPT_TRIED;
    if (const AvSpeciesAudio* species = m_host->GetSpecies()) {
        m_body = species->body;
        if (species->flags & 0x1) {
            // This species is silent whatever the model audio record says.
            SetScript(nullptr);
            m_host->ClearModelScript();
            return;
        }
        if (species->script)
            SetScript(m_host->SetModelScript(species->script));
    }
    if (!m_script) {
        uint32_t count = 0;
        const AvModelAudioEntry* entries = m_host->GetModelAudioEntries(&count);
        const uint32_t race = m_host->GetRace(), sex = m_host->GetSex();
        const Token64 key = m_host->GetModelKey();
        for (uint32_t i = 0; entries && i < count; ++i) {
            const AvModelAudioEntry& entry = entries[i];
            const bool byRace = entry.race == race && entry.sex == sex;
            // The validity test keeps a model without a key from matching entries that carry no
            // species key.
            const bool bySpecies = entry.speciesKey.IsValid() && entry.speciesKey == key;
            if (byRace || bySpecies) {
                if (entry.script)
                    SetScript(m_host->SetModelScript(entry.script));
                // The first match ends the search even if it names no script or its script fails
                // to load; the model's default is then used.
                break;
            }
        }
    }
    if (!m_script)
        SetScript(m_host->GetModelDefaultScript());
    // SetIdentity and SetPlayerAudio can use m_script without a null check, so this test has to
    // come before them.
    if (m_script) {
        SetIdentity();
        SetPlayerAudio();
        if (m_host->WantsInstrumentScript())
            RegisterInstrumentScript();
    }
    UpdateAudioPriority();
}

void CAvCharSound::RegisterInstrumentScript() {
    if (m_host->IsPlayer() && m_script)
        m_host->RegisterInstrumentScript(m_script);
}

// Runs only when a script is loaded. A later change of race, sex, profession or owner reaches the
// script through another load, such as Reload.
void CAvCharSound::SetIdentity() {
    m_script->SetToken(AvSoundVar::BODY, m_body);
    m_script->SetToken(AvSoundVar::KIND, GetKindToken());
    const Token64 profession = NumberedToken(PROFESSION_TOKEN, PROFESSIONS, m_host->GetProfession());
    m_script->SetToken(AvSoundVar::PROFESSION, profession);
    if (m_host->IsControlled())
        m_host->SetGlobalToken(AvSoundVar::PROFESSION, profession);
    m_script->SetToken(AvSoundVar::RACE, NumberedToken(RACE_TOKEN, RACES, m_host->GetRace()));
    m_script->SetToken(AvSoundVar::SEX, TableToken(SEX_TOKENS, 3, m_host->GetSex()));
    const uint32_t owner = m_host->GetOwnerKind();
    // With no owner the variable is left unwritten rather than set to an invalid token.
    if (owner != AV_OWNER_NONE)
        m_script->SetToken(AvSoundVar::OWNER, TableToken(OWNER_TOKENS, 4, owner));
}

// Callers must have checked m_script. The controlled character also feeds global variables, which
// are separate from the script's own.
void CAvCharSound::SetState() {
    const float health = m_host->GetHealth(), maximum = m_host->GetMaxHealth();
    if (m_host->IsControlled()) {
        // Profession 5 reports full health at all times. The negated comparison also catches a NaN
        // maximum, so the division runs only with a positive one: 250 of 1000 gives 0.25.
        const float ratio = m_host->GetProfession() == 5 || !(maximum > 0.0f) ? 1.0f : health / maximum;
        m_host->SetGlobalFloat(AvSoundVar::GLOBAL_HEALTH, ratio);
        // This repeats on every refresh while the character is dead, not just at the moment of
        // death.
        if (m_host->IsDead())
            m_host->OnCombatReset();
        m_host->SetGlobalFloat(AvSoundVar::GLOBAL_COMBAT, m_combatTimer > 0.0f ? 1.0f : 0.0f);
    }
    m_script->SetFloat(AvSoundVar::HEALTH, health);
    m_script->SetFloat(AvSoundVar::MAX_HEALTH, maximum);
    m_script->SetFloat(AvSoundVar::UNDER_WATER, m_host->IsUnderWater() ? 1.0f : 0.0f);
    m_script->SetFloat(AvSoundVar::LEVEL, m_host->GetLevel());
    m_script->SetFloat(AvSoundVar::STATE, AvSoundStateValue(m_host->GetState()));
    SetOutfit();
    RefreshWeapons();
}

void CAvCharSound::SetOutfit() {
    if (!m_host->HasModel())
        return;
    const Token64 armor = m_host->GetModelToken(AvSoundVar::ARMOR, TOKEN64_INVALID);
    // A missing or default armor token is not written, so the script keeps the value it had.
    if (armor.IsValid() && armor != DEFAULT_ARMOR)
        m_script->SetToken(AvSoundVar::ARMOR, armor);
    m_script->SetToken(AvSoundVar::BLING, m_host->GetModelToken(AvSoundVar::BLING, DEFAULT_BLING));
    // Race 1 overrides whatever the model says about its feet. For other races a missing token is
    // written as invalid, which replaces an earlier value.
    Token64 foot = m_host->GetModelToken(AvSoundVar::FOOT, TOKEN64_INVALID);
    if (m_host->GetRace() == 1)
        foot = RACE_1_FOOT;
    m_script->SetToken(AvSoundVar::FOOT, foot);
    if (m_host->IsControlled() && m_host->AudioDebugOption(AV_AUDIO_DEBUG_OUTFIT)) {
        char line[256];
        std::snprintf(line, sizeof line, "Armor: %s | Bling: %s | Foot: %s | Size: %s", TokenText(armor).c_str(),
                      TokenText(m_script->GetToken(AvSoundVar::BLING)).c_str(), TokenText(foot).c_str(),
                      TokenText(m_script->GetToken(AvSoundVar::SIZE)).c_str());
        m_host->ChatLine(line);
    }
}

// Can be called from outside before a script exists, hence the check. An empty hand writes the
// invalid token, so the last weapon's sound does not linger.
void CAvCharSound::RefreshWeapons() {
    if (!m_script)
        return;
    m_script->SetToken(AvSoundVar::MAIN_HAND, WeaponSoundToken(m_host->GetMainHandWeapon()));
    m_script->SetToken(AvSoundVar::OFF_HAND, WeaponSoundToken(m_host->GetOffHandWeapon()));
}

// The smoothing step comes first and uses the target set on an earlier tick; the speed measured
// below becomes the target of the next call. Needs a script and a non-zero m_speedSmoothing.
void CAvCharSound::SetMovement(float dt) {
    // A critically damped step of the smoothed speed toward its target.
    const float omega = 2.0f / m_speedSmoothing;
    const float x = omega * dt;
    // A cubic series stands in for exp(-x), which keeps the step stable for large dt. With
    // smoothing 2, omega is 1; for dt 0.1, e is about 0.905. Starting at rest from 0 toward 1, the
    // value becomes about 0.005 and the velocity about 0.09, a soft start without a jump.
    const float e = 1.0f / (1.0f + x + 0.5f * x * x + 0.16666667f * x * x * x);
    const float change = m_speedValue - m_speedTarget;
    const float temp = (m_speedVelocity + omega * change) * dt;
    m_speedVelocity = (m_speedVelocity - omega * temp) * e;
    m_speedValue = m_speedTarget + (change + temp) * e;

    // Taken before m_movingTime changes, so the airplane code below can detect a start or stop by
    // comparing before and after.
    const bool wasMoving = m_movingTime > 0.0f;
    const uint32_t mode = m_host->GetMovementMode();
    float raw = 0.0f;
    // In these modes and while gliding the target is left alone, so the one chosen by
    // SetGliderTarget stays in force. The raw speed goes out as 0 while the smoothed one keeps
    // moving.
    if (mode == 1 || mode == 6 || mode == 8 || m_host->IsGliding()) {
        m_movingTime = 0.0f;
    } else {
        Token64 terrain = m_host->GetTerrain();
        if (!terrain.IsValid())
            terrain = DEFAULT_TERRAIN;
        m_script->SetToken(AvSoundVar::TERRAIN, terrain);
        if (m_host->IsControlled() && m_host->AudioDebugOption(AV_AUDIO_DEBUG_TERRAIN))
            m_host->ChatLine(("Terrain type: " + TokenText(terrain)).c_str());
        float velocity[3];
        m_host->GetVelocity(velocity);
        const float maxSpeed = m_host->GetMaxSpeed();
        // A velocity of (3, 4, 0) with a maximum of 10 gives 0.5. Without a positive maximum the
        // ratio stays 0, which avoids dividing by zero.
        if (maxSpeed > 0.0f) {
            raw = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]) /
                  maxSpeed;
            // Near-full, excessive and non-finite ratios all become exactly 1, so a bad value
            // cannot enter the smoothed speed through the target and stay there.
            if (!std::isfinite(raw) || raw > 0.99f)
                raw = 1.0f;
        }
        // Either speed is enough, so a short dip in the raw speed does not interrupt the count
        // while the smoothed one is still above 0.7.
        if (m_speedValue > MOVING_SPEED || raw > MOVING_SPEED)
            m_movingTime += dt;
        m_speedTarget = raw;
    }
    if (m_airplane && AvEffects()->IsAlive(m_airplane)) {
        // Each event goes out only on the tick where the moving time leaves zero or returns to it,
        // not on every tick of movement.
        if (!wasMoving && m_movingTime > 0.0f)
            m_host->EffectEvent(m_airplane, Token64{"EngineStart"});
        else if (wasMoving && m_movingTime <= 0.0f)
            m_host->EffectEvent(m_airplane, Token64{"EngineStop"});
        m_host->EffectFloat(m_airplane, AvSoundVar::SPEED, m_speedValue);
    }
    m_script->SetFloat(AvSoundVar::RAW_SPEED, raw);
    m_script->SetFloat(AvSoundVar::SPEED, m_speedValue);
    m_script->SetFloat(AvSoundVar::MOVING_TIME, m_movingTime);
}

void CAvCharSound::SetPlayerAudio() {
    if (!m_host->IsPlayer())
        return;
    const bool on = m_host->GetPlayerAudioFlag();
    // The flag remembers what was last written, so the script's mode is touched only on a change.
    if (on == ((m_flags & AVSOUND_FLAG_PLAYER_AUDIO) != 0))
        return;
    m_script->SetMode(on ? 1 : 0);
    m_script->SetFloat(AvSoundVar::PLAYER_AUDIO, on ? 1.0f : 0.0f);
    if (on)
        m_flags |= AVSOUND_FLAG_PLAYER_AUDIO;
    else
        m_flags &= ~AVSOUND_FLAG_PLAYER_AUDIO;
}

// Voice upkeep comes before the script check, so a character without a script still gets its
// finished voices released.
void CAvCharSound::Advance(float dt) {
    if (!(m_flags & AVSOUND_FLAG_SCRIPT_TRIED))
        LoadScript();
    m_combatTimer = std::fmax(m_combatTimer - dt, 0.0f);
    m_holdTimer = std::fmax(m_holdTimer - dt, 0.0f);
    if (!HasVoiceSet() && m_voice) {
        // The previous answer is handed back to the host, which lets its decision depend on the
        // last one. This has to happen before the block below may release the voice.
        const bool lipSynced = m_host->IsVoiceLipSynced(m_voice, m_flags & AVSOUND_FLAG_LIPSYNC);
        m_flags = lipSynced ? m_flags | AVSOUND_FLAG_LIPSYNC : m_flags & ~AVSOUND_FLAG_LIPSYNC;
    }
    // Releasing a finished voice frees the slot; otherwise PlayVoice would weigh new sounds
    // against one that has already ended.
    if (m_voice && !m_voice->IsPlaying()) {
        m_voice->Release();
        m_voice = nullptr;
        if (m_script)
            m_script->SetFloat(AvSoundVar::TALKING, 0.0f);
    }
    if (!m_script)
        return;
    // The rule runs on a selection change and every frame while the model
    // sounds with priority: its hold then runs from the moment the character
    // stopped being important, and the mode drops back when it ends.
    if (m_host->SelectionChanged() || (m_host->HasModel() && m_host->GetAudioMode() != 0))
        UpdateAudioPriority();
    SetMovement(dt);
    // Movement needs only the script, while health, outfit and weapons wait for a loaded model.
    if (m_host->IsModelLoaded())
        SetState();
    SetPlayerAudio();
}

// Raising is immediate and lowering is delayed. While the character matters, each call refills the
// 2 second hold; afterwards mode 0 is set only by a call that finds the hold used up by Advance.
void CAvCharSound::UpdateAudioPriority() {
    if (!m_host->HasModel() || !m_script)
        return;
    const bool important = m_host->OwnerHasAudio() || m_host->IsSelectionTarget() || m_host->IsControlled();
    if (important) {
        if (m_host->GetAudioMode() != 1) {
            if (m_host->GetAudioMode() == 0 && m_host->IsSelectionTarget())
                ++s_targetPriorities;
            m_host->SetAudioMode(1);
        }
        m_holdTimer = HOLD_SECONDS;
    } else if (m_holdTimer <= 0.0f) {
        if (m_host->GetAudioMode() != 0)
            m_host->SetAudioMode(0);
        m_holdTimer = 0.0f;
    }
}

// The combat timers are set even when there is no script, because the global combat variable and
// OnCombatContact rely on them.
void CAvCharSound::OnHit(uint32_t attackerAgent, CAvCharSound* attacker, uint32_t flags, float amount) {
    (void)attackerAgent;
    if (!m_host->IsDead())
        m_combatTimer = COMBAT_SECONDS;
    if (attacker)
        attacker->m_combatTimer = COMBAT_SECONDS;
    // Worked out before the script check so that a missing script can be reported too.
    const bool debug = m_host->AudioDebugOption(AV_AUDIO_DEBUG_HITS) &&
                       (m_host->IsControlled() || (attacker && attacker->m_host->IsControlled()));
    if (!m_script) {
        if (debug)
            m_host->ChatLine("Missing audio script for this character!");
        return;
    }
    // An attacker may exist without a script. Its size and kind are then unknown, but its
    // profession still comes from its host. Invalid tokens are written on purpose, so values from
    // the previous attacker do not carry over.
    IAvSoundScript* theirs = attacker ? attacker->m_script : nullptr;
    m_script->SetToken(AvSoundVar::ATTACKER_SIZE, theirs ? theirs->GetToken(AvSoundVar::SIZE) : TOKEN64_INVALID);
    m_script->SetToken(AvSoundVar::ATTACKER_KIND, theirs ? theirs->GetToken(AvSoundVar::KIND) : TOKEN64_INVALID);
    m_script->SetToken(AvSoundVar::ATTACKER_PROFESSION,
                       attacker ? NumberedToken(PROFESSION_TOKEN, PROFESSIONS, attacker->m_host->GetProfession())
                                : TOKEN64_INVALID);
    m_script->SetFloat(AvSoundVar::HIT_CRITICAL, flags & 0x1 ? 1.0f : 0.0f);
    m_script->SetFloat(AvSoundVar::HIT_FLAG_2, flags & 0x2 ? 1.0f : 0.0f);
    m_script->SetFloat(AvSoundVar::HIT_FLAG_10, flags & 0x10 ? 1.0f : 0.0f);
    m_script->SetFloat(AvSoundVar::HIT_AMOUNT, amount);
    // Must follow the writes above, so that the handler sees the values of this hit.
    m_script->Trigger(AvSoundVar::HIT_EVENT);
    if (debug) {
        const char* who = m_host->IsControlled() ? "Local player is hit!"
                          : m_host->IsPlayer()   ? "Other player is hit!"
                                                 : "Monster is hit!";
        char line[256];
        std::snprintf(line, sizeof line, "%s | Weapon: %s | Armor: %s | Attack size: %s", who,
                      TokenText(m_script->GetToken(AvSoundVar::HIT_WEAPON)).c_str(),
                      TokenText(m_script->GetToken(AvSoundVar::ARMOR)).c_str(),
                      TokenText(m_script->GetToken(AvSoundVar::ATTACKER_SIZE)).c_str());
        m_host->ChatLine(line);
    }
}

void CAvCharSound::OnCombatContact(CAvCharSound* other) {
    if (other && other->m_combatTimer > 0.0f && !m_host->IsDead())
        m_combatTimer = COMBAT_SECONDS;
}

void CAvCharSound::ResetCombat() {
    m_combatTimer = 0.0f;
    if (m_host->IsControlled())
        m_host->OnCombatReset();
    if (HasVoiceSet())
        m_host->OnVoiceSetCombatReset(m_voiceSet.Str());
}

void CAvCharSound::SetVoiceSet(const char16_t* name) {
    // Null and an empty string both mean no voice set.
    const char16_t* newName = name && name[0] ? name : nullptr;
    // The host may refuse the change, and then the current set stays bound.
    if (!m_host->AcceptVoiceSet(HasVoiceSet() ? m_voiceSet.Str() : nullptr, newName))
        return;
    if (!newName) {
        ClearVoiceSet();
        return;
    }
    // Binding the new entry takes the model from the old one.
    m_voiceSet = newName;
    m_host->BindVoiceSet(m_voiceSet.Str());
}

void CAvCharSound::ClearVoiceSet() {
    if (!HasVoiceSet())
        return;
    // Comes before Clear because the call needs the name.
    m_host->UnbindVoiceSet(m_voiceSet.Str());
    m_voiceSet.Clear();
}

// Goes straight to the host without using m_voice, so the priority rule of PlayVoice does not
// apply to dialogue lines.
void CAvCharSound::PlayVoiceLine(Token64 line) {
    if (line.IsValid())
        m_host->PlayVoiceLine(HasVoiceSet() ? m_voiceSet.Str() : nullptr, line);
}

void CAvCharSound::GetVoiceSetInfo(Token64* token, uint32_t* value) {
    *token = TOKEN64_INVALID;
    *value = 0;
    // A failed lookup may already have written to the outputs, so they are reset a second time.
    if (HasVoiceSet() && !m_host->GetVoiceSetEntry(m_voiceSet.Str(), token, value)) {
        *token = TOKEN64_INVALID;
        *value = 0;
    }
}

// Only a strictly lower priority is turned away; an equal one replaces the playing voice. With
// kind 4 playing and no flags, a new kind 3 loses by 2 to 3. With flag 0x8 both sides rank 5 and
// the new voice gets in.
void CAvCharSound::PlayVoice(Token64 sound, uint32_t kind, bool force, uint32_t flags) {
    if (!sound.IsValid() || HasVoiceSet())
        return;
    if (m_voice) {
        // Both priorities with the new flags: a flagged voice always wins.
        if (AvSoundVoicePriority(kind, flags) < AvSoundVoicePriority(m_voiceKind, flags))
            return;
        // The old voice is gone from here on, even if the new one then fails to start.
        StopVoice();
    }
    m_voiceKind = kind;
    m_voiceFlags = flags;
    // Tested in the same order as in AvSoundVoicePriority, so a sound with both flags ranks and
    // plays as cinematic.
    const Token64 bus = flags & 0x10 ? BUS_CINEMATIC : flags & 0x8 ? BUS_STORY : BUS_VOICE;
    m_voice = m_host->StartVoice(sound, bus);
    // The kind stored above can stay, because it is read only while m_voice is set.
    if (!m_voice)
        return;
    m_voice->SetFloat(VOICE_FORCE, force || (flags & 0x10) ? 1.0f : 0.0f);
    if (m_script)
        m_script->SetFloat(AvSoundVar::TALKING, 1.0f);
}

void CAvCharSound::StopVoice() {
    if (!m_voice)
        return;
    m_voice->Stop();
    m_voice->Release();
    m_voice = nullptr;
}

void CAvCharSound::StopVoiceOfKind0() {
    if (m_voice && m_voiceKind == 0)
        StopVoice();
}

// The flags give 0.25, 1 or, with neither set, 0.5; 0x8000000 wins if both are set. Smoothing 1
// makes omega 2, so the speed follows its target twice as fast as with the initial 2.
void CAvCharSound::SetGliderTarget() {
    m_speedSmoothing = 1.0f;
    const uint32_t glide = m_host->GetGlideFlags();
    m_speedTarget = glide & 0x8000000 ? 0.25f : glide & 0x4000000 ? 1.0f : 0.5f;
}

// Only one glider is tracked, so the previous one is stopped before its handle is overwritten.
void CAvCharSound::OnGliderDeploy(AvEffect glider) {
    StopGlider();
    if (!m_host->HasModel() || !glider)
        return;
    m_glider = glider;
    m_host->EffectToken(glider, AvSoundVar::KIND, GetKindToken());
    m_host->EffectEvent(glider, Token64{"OnDeploy"});
    // The effect may no longer be alive after the deploy event; the hover state is sent only if it
    // is.
    if (!AvEffects()->IsAlive(glider))
        return;
    m_host->EffectEvent(glider, Token64{"OnHover"});
    m_host->EffectToken(glider, AvSoundVar::DIRECTION, Token64{"Hover"});
    SetGliderTarget();
}

void CAvCharSound::OnGliderStow() {
    // Sent before StopGlider, which clears the handle the event needs.
    if (m_glider)
        m_host->EffectEvent(m_glider, Token64{"OnStow"});
    StopGlider();
}

void CAvCharSound::StopGlider() {
    if (m_glider && AvEffects()->IsAlive(m_glider))
        AvEffects()->Stop(m_glider, 0);
    // Cleared even if the effect ended by itself, so later glide calls do nothing.
    m_glider = 0;
}

void CAvCharSound::OnGlideDirection(uint32_t glideState) {
    if (!m_glider)
        return;
    Token64 event, direction;
    AvSoundGlideEvent(glideState, &event, &direction);
    m_host->EffectEvent(m_glider, event);
    m_host->EffectToken(m_glider, AvSoundVar::DIRECTION, direction);
    SetGliderTarget();
}

// The refresh makes level, state and weapons current before the copy. Kind, race, sex, profession
// and terrain go over as last written. A variable that cannot be copied is passed over, as the
// result of CopyTo is not used.
void CAvCharSound::CopyIdentityTo(IAvSoundScript* script) {
    if (!script || !m_script)
        return;
    if (m_host->IsModelLoaded())
        SetState();
    for (Token64 name : {AvSoundVar::KIND, AvSoundVar::LEVEL, AvSoundVar::PROFESSION, AvSoundVar::RACE,
                         AvSoundVar::SEX, AvSoundVar::STATE, AvSoundVar::TERRAIN, AvSoundVar::OFF_HAND,
                         AvSoundVar::MAIN_HAND})
        m_script->CopyTo(name, script);
}

void CAvCharSound::OnForce(float force) {
    if (!m_glider)
        return;
    // The value goes first so that the event finds it in place.
    m_host->EffectFloat(m_glider, AvSoundVar::FORCE_VALUE, force);
    m_host->EffectEvent(m_glider, Token64{"OnForce"});
}

void CAvCharSound::OnStateChangeWithTime(uint32_t ms) {
    const float underWater = m_host->IsUnderWater() ? 1.0f : 0.0f;
    // Integer division drops the fraction: 2999 ms becomes 2.0 and anything below 1000 ms becomes
    // 0.
    const float seconds = static_cast<float>(ms / 1000);
    if (m_script) {
        m_script->SetFloat(AvSoundVar::UNDER_WATER, underWater);
        m_script->SetFloat(AvSoundVar::TIME, seconds);
        m_script->Trigger(AvSoundVar::TIME_EVENT);
    }
    // The glider gets its values and the event while it still exists, and is stopped last.
    if (m_glider) {
        m_host->EffectFloat(m_glider, AvSoundVar::UNDER_WATER, underWater);
        m_host->EffectFloat(m_glider, AvSoundVar::TIME, seconds);
        m_host->EffectEvent(m_glider, AvSoundVar::TIME_EVENT);
        StopGlider();
    }
}

void CAvCharSound::RaiseStateEvent() {
    if (m_script)
        m_script->Trigger(AvSoundVar::STATE_EVENT);
}

// May be called repeatedly with the same argument: the named state is sent again, but a new effect
// is created only when none is alive.
void CAvCharSound::UpdateAirplaneMode(bool fixedHeadPiece) {
    if (!m_host->IsControlled() || !m_host->IsPlayer())
        return;
    if (!fixedHeadPiece) {
        EndAirplaneMode();
        return;
    }
    m_host->SetNamedAudioState(AIRPLANE_STATE);
    if (m_airplane && AvEffects()->IsAlive(m_airplane))
        return;
    Guid guid;
    static_assert(sizeof guid == sizeof AIRPLANE_EFFECT_HALVES);
    // Copies the bytes without relying on the names of Guid's fields; the result follows the
    // machine's byte order. The size assertion above guards the copy.
    std::memcpy(&guid, AIRPLANE_EFFECT_HALVES, sizeof guid);
    const AvEffectDef def = AvEffects()->FindDef(guid);
    if (!def)
        return;
    const uint32_t own = m_host->GetAgentId();
    // Created to last until stopped, so EndAirplaneMode has to end it.
    m_airplane = AvEffects()->Create(def, AV_EFFECT_DURATION_UNTIL_STOPPED, 3, own, own, 1.0f, 0);
    if (m_airplane)
        m_host->EffectToken(m_airplane, AvSoundVar::SEX, TableToken(SEX_TOKENS, 3, m_host->GetSex()));
}

void CAvCharSound::EndAirplaneMode() {
    if (!m_host->IsControlled())
        return;
    // The end state is announced only if an effect was started, so repeated calls without the head
    // piece stay silent.
    if (m_airplane) {
        m_host->SetNamedAudioState(AIRPLANE_END_STATE);
        if (AvEffects()->IsAlive(m_airplane))
            AvEffects()->Stop(m_airplane, 0);
    }
    m_airplane = 0;
}

void CAvCharSound::SetFlagVariable(bool on) {
    if (m_script)
        m_script->SetFloat(Token64{"flagvar"}, on ? 1.0f : 0.0f);
}

// ---- The engine's scripts ----

CAvEngineSoundScript::CAvEngineSoundScript(Audio::CScript* script) : m_script(script) {}

// Gives back the reference handed to the constructor, which stores the pointer without adding one.
CAvEngineSoundScript::~CAvEngineSoundScript() {
    if (m_script)
        m_script->Release();
}

// The count starts at 1 for the creator and is a plain integer without atomic access. MemDelete
// pairs with the MemNew that made the object, which must not be used after the last release.
void CAvEngineSoundScript::Release() {
    if (--m_refs == 0)
        MemDelete(this);
}

// These forwarding calls use m_script unchecked, so the wrapper has to be built around a real
// engine script.
void CAvEngineSoundScript::SetToken(Token64 name, Token64 value) { m_script->SetScriptPropertyToken(name, value); }
void CAvEngineSoundScript::SetFloat(Token64 name, float value) { m_script->SetScriptPropertyNumber(name, value); }
Token64 CAvEngineSoundScript::GetToken(Token64 name) { return m_script->GetPropertyToken(name); }
float CAvEngineSoundScript::GetFloat(Token64 name) { return m_script->GetPropertyNumber(name); }
void CAvEngineSoundScript::Trigger(Token64 event) { m_script->PlayHandler(event); }
void CAvEngineSoundScript::SetMode(uint32_t mode) { m_script->SetUserFlag(mode != 0); }
void CAvEngineSoundScript::Stop() { m_script->Stop(); }
// The engine can copy only between its own scripts. A null target or another implementation of the
// interface fails the cast and gives false.
bool CAvEngineSoundScript::CopyTo(Token64 name, IAvSoundScript* to) {
    auto* engine = dynamic_cast<CAvEngineSoundScript*>(to);
    return engine && m_script->CopyScriptProperty(name, engine->m_script);
}

uint32_t AvCharSoundTargetPriorityCount() { return s_targetPriorities; }

}  // namespace AgentView
