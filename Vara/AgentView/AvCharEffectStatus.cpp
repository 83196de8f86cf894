// The character effects of its state and surroundings: the loot prize,
// the glider, stuns, emotes, configured and requested effects, and the
// underwater and breathing effects with the controlled character's
// underwater scenes.

#include <cmath>

#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/AgentView/AvCharEffectShared.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentTypes.h"

namespace AgentView {

namespace {

// Starts, replaces and stops effects as the character's state changes, holding the longer-running
// ones by handle in members. A handle can outlast its effect, so methods here ask Alive before
// they reuse one. UpdateUnderwaterEffects goes by the character's own depth, while
// UpdateUnderwaterState and UpdateUnderwaterCamera steer look, sound and scenes for the controlled
// character. The camera method calls the state method when the post-processing level changes under
// water, and keeps the last camera height to notice a crossing of the water plane.
constexpr char PRIZE_EFFECT[] = "C8CE1605-EB57-4D73-ACA3-D83D3B443E56";
constexpr char STUN_0_EFFECT[] = "223B825A-147C-4249-A60B-C0AEB1B901DF";
constexpr char STUN_4_EFFECT[] = "38042DD8-7A88-48F6-A287-AB7BAF2C4F1B";
constexpr char STUN_5_EFFECT[] = "28A67A69-41DE-48A3-8E53-0C00B79A1061";
constexpr char EVENT_EFFECT[] = "98852AC7-1324-414C-B05D-63A61AE1EEDA";
constexpr char REQUESTED_EFFECT[] = "D02C984F-5060-447C-A258-44BF0ADFCB54";
// Configuration entries of the two configured effects and the prize switch.
constexpr uint32_t CONFIGURED_ENTRIES[2] = {398, 396};
constexpr uint32_t PRIZE_SWITCH_ENTRY = 397;
constexpr uint64_t PRIZE_LAUNCH_FROM = 0x0000000001309641;
constexpr uint64_t PRIZE_LAUNCH_TO = 0x0000000000064128;
constexpr uint32_t SURFACING_GAP_MS = 1000;

// Scene numbers as the host knows them. PreloadEffects recreates 0 to 2, so a new scene needs that
// count raised as well.
enum : uint32_t { SCENE_SURFACING = 0, SCENE_AMBIENCE = 1, SCENE_DEEP = 2 };

}  // namespace

// ---- Loot prize ----

void CAvCharEffect::CreatePrizeEffect() {
    // The layer may refuse to make it: then there is no sparkle to show.
    if (const AvEffect effect = PlayKeptOnModel(AvFxFindDef(PRIZE_EFFECT), 5))
        m_prizeEffect = effect;
}

void CAvCharEffect::UpdatePrizeEffect(uint32_t lootState, bool launch) {
    if (!m_host->GetModel())
        return;
    // States from 2 upward make sure the effect exists. Lower states never create one; they only
    // pass the host's current visibility to an effect that is still alive.
    if (lootState >= 2) {
        if (!Alive(m_prizeEffect))
            CreatePrizeEffect();
        return;
    }
    if (Alive(m_prizeEffect))
        SetPrizeVisible(m_host->IsPrizeVisible(), launch);
}

void CAvCharEffect::SetPrizeVisible(bool visible, bool launch) {
    if (!Alive(m_prizeEffect))
        return;
    IAvEffects* effects = AvEffects();
    if (!visible) {
        effects->Stop(m_prizeEffect, 0);
        return;
    }
    if (launch)
        return;
    effects->LeaveHost(m_prizeEffect);
    const uint32_t own = m_host->GetAgentId();
    // A launch that is refused ends the effect, so Play below is reached only by one that was
    // launched.
    if (!effects->Launch(m_prizeEffect, own, PRIZE_LAUNCH_FROM, PRIZE_LAUNCH_TO, 1000, 1)) {
        effects->Stop(m_prizeEffect, 0);
        return;
    }
    IAvModel* target = m_host->GetAgentModel(m_host->GetControlledAgentId());
    effects->Play(m_prizeEffect, this, target, target, 0, 5);
}

void CAvCharEffect::StopPrizeEffect() {
    // The member keeps its old handle after the stop; the other prize methods rely on Alive to
    // tell that it has ended.
    if (Alive(m_prizeEffect))
        AvEffects()->Stop(m_prizeEffect, 0);
}

void CAvCharEffect::PlayPrizeFlash() {
    IAvModel* model = m_host->GetModel();
    const AvEffectDef def = AvFxFindDef(PRIZE_EFFECT);
    if (!model || !def)
        return;
    const uint32_t own = m_host->GetAgentId();
    // The flash lasts 1000 ms and its handle is not stored, so it neither replaces m_prizeEffect
    // nor is reached by StopPrizeEffect.
    if (const AvEffect effect = AvEffects()->Create(def, 1000, CreateFlags(false), own, own, 1.0f, 0))
        AvEffects()->Play(effect, this, model, nullptr, 0, 5);
}

void CAvCharEffect::SetPrizeSwitch(bool enable) {
    const AvEffectDef def = AvEffects()->FindConfiguredDef(PRIZE_SWITCH_ENTRY);
    // The switch acts only if the configured entry leads to the prize effect itself. Testing for 0
    // first keeps two missing definitions from counting as equal.
    if (!def || def != AvFxFindDef(PRIZE_EFFECT))
        return;
    // One sparkle at a time: switching it on again keeps the one shown.
    if (enable) {
        if (!Alive(m_prizeEffect))
            CreatePrizeEffect();
    } else
        StopPrizeEffect();
}

// ---- Glider ----

void CAvCharEffect::StartGlider(AvEffectDef def, const uint32_t dyes[4], bool persistent) {
    // Comes before the checks, so a call with no model or no definition still ends the glider
    // effect that was running.
    StopGlider();
    IAvModel* model = m_host->GetModel();
    if (!model || !def)
        return;
    const uint32_t own = m_host->GetAgentId();
    const AvEffect effect =
        AvEffects()->Create(def, persistent ? AV_EFFECT_DURATION_UNTIL_STOPPED : AV_EFFECT_DURATION_OWN,
                            persistent ? AV_EFFECT_CREATE_KEPT : 0u, own, own, 1.0f, 0);
    if (!effect)
        return;
    m_gliderEffect = effect;
    // All four dyes are stored before ApplyGliderDyes reads the member. A null array becomes
    // zeros, which that method takes as undyed.
    for (int i = 0; i < 4; ++i)
        m_gliderDyes[i] = dyes ? dyes[i] : 0;
    AvEffects()->Play(effect, this, model, nullptr, 0, 0x1F);
    ApplyGliderDyes();
}

void CAvCharEffect::ApplyGliderDyes() {
    // Three rows of the colour transform per dye.
    constexpr uint32_t DYE_PARAMETERS[2][3] = {{0x3632180D, 0x3F04F13E, 0x47D7CA6F},
                                               {0x50AAA3A0, 0x597D7CD1, 0x62505602}};
    constexpr uint32_t GLIDER_DYE_MATERIAL = 1;
    if (!Alive(m_gliderEffect))
        return;
    IAvEffects* effects = AvEffects();
    const uint64_t token = effects->GetDefModelToken(effects->GetDef(m_gliderEffect));
    // Both of the first two dyes must be set; with dyes 12 and 0 neither is applied. The token
    // names the model inside the effect that receives the parameters, so without it there is
    // nothing to address.
    if (!token || !m_gliderDyes[0] || !m_gliderDyes[1])
        return;
    const Content::CContext* content = ContentContext();
    for (uint32_t dye = 0; dye < 2; ++dye) {
        // An unknown dye id shifts nothing.
        const void* record = content ? content->FindByDataId(Content::CONTENT_TYPE_DYE_COLOR, m_gliderDyes[dye]) : nullptr;
        const CharColorShift shift = DyeColorGetMaterialShift(record, GLIDER_DYE_MATERIAL);
        float matrix[3][4];
        CompositeColorMatrix({shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness}, matrix);
        for (uint32_t row = 0; row < 3; ++row) {
            // The first three columns pass unchanged, while the offset column is brought from a 0
            // to 255 scale to a 0 to 1 scale: an offset of 51 becomes 0.2.
            const float value[4] = {matrix[row][0], matrix[row][1], matrix[row][2], matrix[row][3] / 255.0f};
            effects->SetModelParameter(m_gliderEffect, token, DYE_PARAMETERS[dye][row], value);
        }
    }
}

void CAvCharEffect::StopGlider() {
    if (Alive(m_gliderEffect))
        AvEffects()->StopFade(m_gliderEffect, 0.15f);
    // The handle is dropped at once although the effect is still fading, so a new glider can start
    // during the 0.15 fade without the two sharing a member.
    m_gliderEffect = 0;
}

// ---- Stun ----

void CAvCharEffect::StartStun(uint32_t sourceAgent, uint32_t kind) {
    IAvModel* model = m_host->GetModel();
    if (!model && kind != 5)
        return;
    // Kinds other than 0, 4 and 5 leave this at 0 and start nothing.
    AvEffectDef def = 0;
    uint32_t playFlags = 6;
    if (kind == 0) {
        def = AvFxFindDef(STUN_0_EFFECT);
    } else if (kind == 4) {
        def = AvFxFindDef(STUN_4_EFFECT);
    } else if (kind == 5) {
        if (!m_host->IsControlled() || !sourceAgent || !model)
            return;
        // Kind 5 replaces the held stun: clearing it here means the running check below finds
        // nothing. Kinds 0 and 4 skip this and give way to a stun that still runs.
        StopAndClear(&m_stunEffect, 0);
        def = AvFxFindDef(STUN_5_EFFECT);
        playFlags = 4;
    }
    if (!def)
        return;
    // A stun that still runs stays: a second stun adds nothing.
    if (Alive(m_stunEffect) && !AvEffects()->IsFinished(m_stunEffect))
        return;
    const AvEffect effect = AvEffects()->Create(def, AV_EFFECT_DURATION_UNTIL_STOPPED, CreateFlags(true), sourceAgent,
                                                m_host->GetAgentId(), 1.0f, 0);
    if (!effect)
        return;
    m_stunEffect = effect;
    AvEffects()->Play(effect, this, model, nullptr, 0, playFlags);
}

void CAvCharEffect::StopStun() { StopAndClear(&m_stunEffect, 1); }

// ---- Emotes ----

void CAvCharEffect::PlayEmote(uint32_t emoteId) {
    IAvModel* model = m_host->GetModel();
    if (!model)
        return;
    // The previous emote ends even if the new id turns out to be unknown. Without a model the
    // method has already returned, and the previous emote is left running.
    StopEmotes();
    const AvEmoteDef* emote = m_host->FindEmote(emoteId);
    if (!emote)
        return;
    IAvEffects* effects = AvEffects();
    const uint32_t own = m_host->GetAgentId();
    for (uint32_t i = 0; i < emote->count; ++i) {
        const AvEmoteEffect& entry = emote->effects[i];
        if (!entry.effect)
            continue;
        // With this bit set the entry's durationMs is ignored and the effect is created as kept.
        const bool untilStopped = entry.flags & 0x1;
        const AvEffect effect =
            effects->Create(entry.effect, untilStopped ? AV_EFFECT_DURATION_UNTIL_STOPPED : int32_t(entry.durationMs),
                            untilStopped ? AV_EFFECT_CREATE_KEPT : 0u, own, own, 1.0f, 0);
        // Creation may fail: that entry plays nothing.
        if (!effect)
            continue;
        // Without this bit the effect is attached to the model, and its handle is stored so that
        // StopEmotes can end it.
        if (!(entry.defFlags & 0x2)) {
            effects->Play(effect, this, model, nullptr, 0, 7);
            m_emoteEffects.push_back(effect);
            continue;
        }
        if (entry.offset[0] == 0.0f && entry.offset[1] == 0.0f && entry.offset[2] == 0.0f)
            continue;  // runs free where it was made
        float facing[3];
        m_host->GetFacing(facing);
        const float angle = -1.5707963f - std::atan2(facing[1], facing[0]);
        const float c = std::cos(angle), s = std::sin(angle);
        SectionPoint at;
        m_host->GetPosition(&at);
        Matrix43 frame;
        frame.SetIdentity();
        frame.m[0][3] = at.x + entry.offset[0] * c - entry.offset[1] * s;
        frame.m[1][3] = at.y + entry.offset[0] * s + entry.offset[1] * c;
        frame.m[2][3] = at.z + entry.offset[2];
        effects->SetTransform(effect, frame, at.section, 1.0f);
        m_emoteEffects.push_back(effect);
    }
}

void CAvCharEffect::StopEmotes() {
    for (AvEffect effect : m_emoteEffects) {
        if (Alive(effect))
            AvEffects()->Stop(effect, 0);
    }
    // Clearing the whole list also drops handles whose effects had already finished, so it does
    // not grow from emote to emote.
    m_emoteEffects.clear();
}

// ---- Configured, event and requested effects ----

void CAvCharEffect::SetConfiguredEffect(uint32_t which, bool enable) {
    // The index reaches both CONFIGURED_ENTRIES and m_configured, which are used here with 0 and
    // 1.
    if (which > 1)
        return;
    const AvEffectDef def = AvEffects()->FindConfiguredDef(CONFIGURED_ENTRIES[which]);
    if (!def)
        return;
    // A second switch-on replaces the held effect: the old one stops
    // rather than running on out of reach.
    StopAndClear(&m_configured[which], 0);
    if (!enable)
        return;
    if (const AvEffect effect = PlayKeptOnModel(def, 5))
        m_configured[which] = effect;
}

void CAvCharEffect::PlayCharacterEventEffect() {
    IAvModel* model = m_host->GetModel();
    const AvEffectDef def = AvFxFindDef(EVENT_EFFECT);
    if (!model || !def)
        return;
    const uint32_t own = m_host->GetAgentId();
    if (const AvEffect effect = AvEffects()->Create(def, AV_EFFECT_DURATION_OWN, 0, own, own, 1.0f, 0))
        AvEffects()->Play(effect, this, model, nullptr, 0, 7);
}

void CAvCharEffect::PlayRequestedEffect(uint32_t agent) {
    const AvEffectDef def = AvFxFindDef(REQUESTED_EFFECT);
    if (!def)
        return;
    const AvEffect effect = AvEffects()->Create(def, AV_EFFECT_DURATION_OWN, CreateFlags(false), agent, agent, 1.0f, 0);
    if (!effect)
        return;
    // Agent 0 means no source, and the source point then stays at the invalid value. The effect is
    // placed at this character's position either way.
    SectionPoint from = AV_FX_INVALID_POINT, at;
    if (agent)
        m_host->GetAgentPosition(agent, &from);
    m_host->GetPosition(&at);
    PlaceEffect(effect, 3, agent, from, at, false, false);
}

// ---- Under water ----

void CAvCharEffect::UpdateUnderwaterEffects() {
    SectionPoint at;
    m_host->GetPosition(&at);
    // As z grows downward, subtracting the height gives the depth of the character's top. With a
    // height of 70, z = 50 gives -20 and the top is still out of the water; z = 70 gives 0 and
    // already counts as under.
    const float depth = at.z - m_host->GetHeight();
    if (depth < 0.0f) {
        StopAndClear(&m_underwaterEffect, 1);
    } else {
        if (!Alive(m_underwaterEffect))
            m_underwaterEffect = PlayKeptOnModel(LookupEffect(AV_FX_UNDERWATER), 7);
        if (m_host->HasAquaticHelm()) {
            if (!Alive(m_breathingEffect))
                m_breathingEffect = PlayKeptOnModel(LookupEffect(AV_FX_BREATHING), 7);
            return;
        }
    }
    // Reached when the top is out of the water, and also under water without the helm, so taking
    // the helm off ends the breathing effect while the underwater effect goes on.
    StopAndClear(&m_breathingEffect, 1);
}

void CAvCharEffect::UpdateUnderwaterState() {
    if (!m_host->IsControlled() || !m_host->IsPlayer())
        return;
    if (!m_host->IsPlayerUnderWater()) {
        m_host->SetUnderwaterLook(false);
        if (m_host->IsScenePlaying(SCENE_DEEP))
            m_host->StopScene(SCENE_DEEP);
        m_host->SetSceneFlag(1);
        m_host->SetAudioState(AV_AUDIO_STATE_WATER, AV_AUDIO_STATE_ABOVE);
        return;
    }
    m_host->SetSceneFlag(0);
    m_host->SetUnderwaterLook(true);
    // Below level 1 the deep scene and deep audio stay off even under water, though the look and
    // scene flag set above still apply. The IsScenePlaying tests keep repeated calls from
    // restarting the scene.
    if (m_host->GetPostProcessLevel() < 1) {
        if (m_host->IsScenePlaying(SCENE_DEEP))
            m_host->StopScene(SCENE_DEEP);
        m_host->SetAudioState(AV_AUDIO_STATE_WATER, AV_AUDIO_STATE_ABOVE);
    } else {
        if (!m_host->IsScenePlaying(SCENE_DEEP))
            m_host->PlayScene(SCENE_DEEP);
        m_host->SetAudioState(AV_AUDIO_STATE_WATER, AV_AUDIO_STATE_DEEP);
    }
}

void CAvCharEffect::UpdateUnderwaterCamera(const float observer[3]) {
    if (!m_host->IsControlled() || !m_host->HasScene(SCENE_SURFACING) || !m_host->HasScene(SCENE_AMBIENCE))
        return;
    const bool playerUnder = m_host->IsPlayer() && m_host->IsPlayerUnderWater();
    // A change of the post-processing level redoes the under-water look.
    const uint32_t level = m_host->GetPostProcessLevel();
    const bool levelChanged = level != m_postProcessLevel;
    // Stored on every pass that gets this far, so a change noticed above water is used up there
    // and does not trigger a redo after the next dive.
    m_postProcessLevel = level;
    if (playerUnder) {
        if (levelChanged)
            UpdateUnderwaterState();
        return;
    }
    const float height = observer[2];
    const float last = m_lastCameraHeight;
    // Positive heights are under water. Going from 5 to -2, or to exactly 0, is a surfacing; going
    // from 0 or less to 3 is a dive, which recreates the surfacing scene.
    if (last > 0.0f && height <= 0.0f) {
        // Out of the water: one surfacing sound a second at most.
        const uint32_t now = m_host->GetTimeMs();
        // The flag lets the first surfacing play without regard to m_lastSurfacing, which holds no
        // real time yet. After one at 4000 ms, a second at 5000 ms is silent and one at 5001 ms
        // plays.
        if (!m_surfacedOnce || now - m_lastSurfacing > SURFACING_GAP_MS) {
            m_host->PlayScene(SCENE_SURFACING);
            m_lastSurfacing = now;
            m_surfacedOnce = true;
        }
    } else if (last <= 0.0f && height > 0.0f) {
        m_host->RecreateScene(SCENE_SURFACING);
    }
    // A camera exactly on the plane still plays the ambience, at depth 0.
    if (height < 0.0f) {
        m_host->StopScene(SCENE_AMBIENCE);
    } else {
        m_host->PlayScene(SCENE_AMBIENCE);
        m_host->SetAmbienceDepth(height);
    }
    // Written last, because the crossing tests need the height of the previous pass.
    m_lastCameraHeight = height;
}

}  // namespace AgentView
