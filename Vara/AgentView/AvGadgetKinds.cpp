/*
 * Gives five kinds of gadget view the behaviour the plain view lacks, mostly by polling the gadget
 * source and steering the model and its effects from that. Prop bosses and meters run a small
 * state machine in AdvanceKind: SetState starts a state and later frames decide when it ends.
 * Resource nodes and containers share the sparkle helpers and keep one effect handle each, where 0
 * means nothing is playing. Turrets smooth their yaw before building the model's transform. The
 * model or the gadget can be absent, so most methods test for them before doing anything.
 */
#include "Vara/AgentView/AvGadgetKinds.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvUtil.h"

namespace AgentView {

namespace {

constexpr float kTurretPi = 3.14159265f;
constexpr float kTurretTwoPi = 6.2831853f;

// The sparkle of loot and resources at the view's position and facing.
AvEffect StartSparkle(CAvGadget* view, float scale) {
    IAvEffects* effects = AvEffects();
    const AvEffectDef def = effects->FindConfiguredDef(AVGADGET_CONFIG_SPARKLE);
    // 0 stands for no effect on every exit, so a caller can store the result as its handle and try
    // again later.
    if (!def)
        return 0;
    // The effect runs until it is stopped, so whoever stores the handle must end it, through
    // StopKindEffect or by launching it away.
    const AvEffect effect = effects->Create(def, AV_EFFECT_DURATION_UNTIL_STOPPED, AV_EFFECT_CREATE_KEPT,
                                            view->GetAgentId(), 0, 1.0f, 0);
    if (!effect)
        return 0;
    SectionPoint p;
    view->GetPosition(&p);
    float facing[3];
    view->GetFacing(facing);
    Coord3f forward{facing[0], facing[1], facing[2]};
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    // A zero, infinite or not-a-number facing cannot be normalised, so the sparkle then faces
    // along +y.
    if (length > 1e-6f && std::isfinite(length))
        forward = {forward.x / length, forward.y / length, forward.z / length};
    else
        forward = {0.0f, 1.0f, 0.0f};
    Matrix43 m;
    AvUtilMatrixFromForward(&m, {p.x, p.y, p.z}, forward);
    const uint32_t section = AvUtilSectionNumber(p.section);
    effects->SetTransform(effect, m, section, scale);
    return effect;
}

void StopKindEffect(AvEffect* effect) {
    // The handle may outlive its effect, hence the test before stopping. It is cleared either way,
    // which makes a second call harmless.
    if (*effect && AvEffects()->IsAlive(*effect))
        AvEffects()->Stop(*effect, 0);
    *effect = 0;
}

}  // namespace

// ---- Prop boss ----

void CAvGadgetPropBoss::SetState(uint64_t token, float seconds) {
    // Without a model the token is not recorded either, so GetCurrentState keeps its old value.
    IAvModel* model = Model();
    if (!model)
        return;
    const AvPropBossData* data = m_gadget ? m_gadget->GetPropBoss() : nullptr;
    // The rest state goes through ReturnToRest, which leaves no animation handle behind, so
    // AdvanceKind does not time it.
    if (data && token == data->restState) {
        ReturnToRest();
        return;
    }
    AvAnimPlay play;
    play.token = token;
    play.flags = 0x4;
    play.offset = seconds;
    // AdvanceKind polls this handle to learn when the state has run out. The timed effect index is
    // not rewound here; only OnPropBossReset does that.
    m_stateAnimation = model->PlayAnimation(0, play);
    m_stateToken = token;
}

void CAvGadgetPropBoss::ReturnToRest() {
    IAvModel* model = Model();
    const AvPropBossData* data = m_gadget ? m_gadget->GetPropBoss() : nullptr;
    if (!model || !data)
        return;
    // The alternate rest states count as rest too, so a boss in one of them is not pulled over to
    // the main one.
    if (m_stateToken == data->restState || m_stateToken == data->restStateAlt1 || m_stateToken == data->restStateAlt2)
        return;
    AvAnimPlay play;
    play.token = data->restState;
    model->PlayAnimation(0, play);
    // A zero handle makes AdvanceKind return early, so no timed effects start while the boss
    // rests.
    m_stateAnimation = 0;
    m_stateToken = data->restState;
}

void CAvGadgetPropBoss::AdvanceKind(float dt) {
    (void)dt;
    IAvModel* model = Model();
    if (!model || !m_stateAnimation || !m_gadget)
        return;
    float current = 0.0f, remaining = 0.0f;
    // An animation that has gone counts as run out.
    if (!model->GetAnimationTimes(m_stateAnimation, &current, &remaining) || remaining <= 0.0f) {
        ReturnToRest();
        return;
    }
    const AvPropBossData* data = m_gadget->GetPropBoss();
    if (!data || !data->timedEffects)
        return;
    IAvEffects* effects = AvEffects();
    const uint32_t agentId = GetAgentId();
    // Catches up on every effect that has come due, several in one frame if needed. It stops at
    // the first entry still ahead, so the entries must be in order of time. With entries at 500
    // and 1200 ms and the animation at 0.6 s, the first plays and the index rests on the second.
    while (m_nextTimedEffect < data->timedEffectCount &&
           static_cast<float>(data->timedEffects[m_nextTimedEffect].timeMs) / 1000.0f <= current) {
        // The index moves on before the checks below, so an entry whose effect cannot be found or
        // created is skipped once instead of blocking those after it.
        const AvTimedEffect& entry = data->timedEffects[m_nextTimedEffect++];
        const AvEffectDef def = effects->FindDefById(entry.effectId);
        if (!def)
            continue;
        const AvEffect effect =
            effects->Create(def, static_cast<int32_t>(entry.durationMs), 0, agentId, agentId, 1.0f, 0);
        if (!effect)
            continue;
        SectionPoint p;
        GetPosition(&p);
        PlaceEffect(effect, entry.kind, agentId, p, p, false, false);
        effects->Play(effect, this, model, nullptr, 0, AvPlayFlagsOfMode(entry.kind));
    }
}

void CAvGadgetPropBoss::ReactToHit(const AvSkillDef*, uint32_t, uint32_t, uint32_t hitFlags) {
    IAvModel* model = Model();
    if (!model || (hitFlags & (AV_HIT_FLAG_02 | AV_HIT_FLAG_04)))
        return;
    const uint32_t now = TimeGetMs();
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to 0x64
    // gives 356 ms, still inside the interval. m_reacted lets the first hit through whatever the
    // clock reads.
    if (m_reacted && now - m_lastReactionMs < AVPROPBOSS_FLINCH_INTERVAL_MS)
        return;
    AvAnimPlay play;
    play.token = AVPROPBOSS_ANIM_FLINCH;
    play.flags = 1;
    // The flinch leaves m_stateAnimation and m_stateToken alone, so the running state is still
    // timed by its own handle.
    model->PlayAnimation(1, play);
    m_lastReactionMs = now;
    m_reacted = true;
}

bool CAvGadgetPropBoss::GetNextBoneSegment(uint32_t* cursor, Coord3f* outStart, Coord3f* outEnd) {
    IAvModel* model = Model();
    // Waiting for the load matters because the bone list below is gathered once; gathering it too
    // early could keep an incomplete list.
    if (!model || !model->IsLoaded())
        return false;
    if (!m_bonesCollected) {
        const uint32_t count = model->GetBoneCount();
        for (uint32_t bone = 0; bone < count; ++bone)
            if (model->GetBoneParent(bone) != -1 && model->IsSegmentBone(bone))
                m_bones.Add(bone);
        m_bonesCollected = true;
    }
    if (*cursor >= m_bones.Count())
        return false;
    const uint32_t bone = m_bones[(*cursor)++];
    const int32_t parent = model->GetBoneParent(bone);
    // A bone without a usable position yields a zero-length segment at the origin and still
    // returns true, since false would end the caller's walk before the remaining bones.
    if (parent < 0 || !model->GetBonePosition(bone, outStart) ||
        !model->GetBonePosition(static_cast<uint32_t>(parent), outEnd))
        *outStart = *outEnd = {0.0f, 0.0f, 0.0f};
    return true;
}

// ---- Meter ----

namespace {

// The server's meter value within 0 to 1; not a number counts as empty.
float MeterValue(IAvGadgetSource* gadget) {
    const float value = gadget->GetMeterValue();
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

}  // namespace

// The shown value starts at the server's value, so a new meter does not sweep up from empty.
CAvGadgetMeter::CAvGadgetMeter(IAvGadgetSource* gadget)
    : CAvGadget(gadget), m_stateToken(gadget->GetState()), m_shownValue(MeterValue(gadget)) {}

void CAvGadgetMeter::Init() {
    CAvGadget::Init();
    // OnStateChanged is empty for meters, so after this AdvanceKind picks the states from the
    // meter value.
    SetState(m_gadget->GetState(), 0.0f);
}

void CAvGadgetMeter::AdvanceKind(float dt) {
    IAvModel* model = Model();
    if (!model || !m_gadget || m_gadget->GetType() != AV_GADGET_TYPE_METER)
        return;
    const float target = MeterValue(m_gadget);
    const float shown = m_shownValue;
    // Leaving either end switches to the fill state. The exact comparisons hold because MeterValue
    // clamps to exactly 0 or 1 and the stepping below lands exactly on its target.
    if ((shown == 0.0f && target != 0.0f) || (shown == 1.0f && target != 1.0f))
        SetState(AVMETER_STATE_FILL, 0.0f);
    // m_stateToken is written by OnStateSet, not here, so this tests the state last reported to
    // the view.
    if (m_stateToken == AVMETER_STATE_FILL) {
        if (model->GetSubObjectCount() == 1) {
            const float length = model->GetSubObjectLength(0);
            if (length != 0.0f && std::isfinite(length)) {
                // A full sweep from 0 to 1 takes the sub-object's length in seconds. With dt 0.1
                // and length 2 the step is 0.05, so 0.50 moving toward 0.52 reaches 0.55 and is
                // cut back to 0.52.
                const float step = dt / length;
                float value = shown > target ? shown - step : shown + step;
                value = shown > target ? (value > target ? value : target) : (value < target ? value : target);
                m_shownValue = value;
                // The two ends are not set as times; the full and empty states below show them.
                if (value > 0.0f && value < 1.0f)
                    model->SetSubObjectTime(0, value * length);
            }
        } else {
            // Without exactly one sub-object there is nothing to sweep, so the value jumps to the
            // target.
            m_shownValue = target;
        }
    }
    // Only a change gets past here, so the full or empty state is set once on arrival and not
    // again each frame.
    if (m_shownValue == shown)
        return;
    if (m_shownValue == 1.0f) {
        model->ResetSubObjects();
        SetState(AVMETER_STATE_FULL, 0.0f);
    } else if (m_shownValue == 0.0f) {
        model->ResetSubObjects();
        SetState(AVMETER_STATE_EMPTY, 0.0f);
    }
}

// ---- Resource node ----

CAvGadgetResourceNode::~CAvGadgetResourceNode() { StopKindEffect(&m_sparkle); }

void CAvGadgetResourceNode::AdvanceKind(float dt) {
    (void)dt;
    if (m_gadget && m_gadget->IsInteractable() && m_gadget->IsGatherable()) {
        // If the sparkle could not be started the handle stays 0 and the next frame tries again.
        if (!m_sparkle)
            m_sparkle = StartSparkle(this, 1.0f);
    } else if (m_sparkle) {
        StopKindEffect(&m_sparkle);
    }
}

// ---- Container ----

CAvGadgetContainer::~CAvGadgetContainer() { StopKindEffect(&m_lootEffect); }

void CAvGadgetContainer::Init() {
    CAvGadget::Init();
    // The fade to 0 must come before the loot check, because SetLootShown(true) fades the same
    // model back to 1.
    if (!m_gadget->IsProp() && !m_gadget->IsContainerAlwaysShown())
        if (IAvModel* model = Model())
            model->SetFade(0.0f);
    bool available = false;
    if (m_gadget->GetLoot(&available) && available && m_gadget->IsInteractable())
        SetLootShown(true);
}

void CAvGadgetContainer::SetState(uint64_t token, float seconds) {
    // Until loot has been shown, states are dropped unless the gadget is a combatant. m_lootShown
    // is never cleared, so states still reach the model after the loot is gone.
    if (m_lootShown || (m_gadget && m_gadget->IsCombatant()))
        CAvGadget::SetState(token, seconds);
}

void CAvGadgetContainer::SetOpacity(float value) {
    if (m_lootShown)
        CAvGadget::SetOpacity(value);
}

void CAvGadgetContainer::OnInteractionChanged() {
    bool available = false;
    SetLootShown(m_gadget && m_gadget->GetLoot(&available) && available && m_gadget->IsInteractable());
}

// Clearing the handle here makes a later SetLootShown(false) return at once, so no loot flies for
// a removed record.
void CAvGadgetContainer::OnLootRemoved() { StopKindEffect(&m_lootEffect); }

void CAvGadgetContainer::SetLootShown(bool on) {
    if (on) {
        if (m_lootEffect)
            return;
        m_lootShown = true;
        m_lootEffect = StartSparkle(this, 2.0f);
        if (m_gadget && !m_gadget->IsProp() && !m_gadget->IsContainerAlwaysShown())
            if (IAvModel* model = Model())
                model->SetFade(1.0f);
        return;
    }
    if (!m_lootEffect)
        return;
    IAvEffects* effects = AvEffects();
    CAvCharacter* player = AgentViewContextGet()->GetControlledCharacterView();
    CAvModelRef playerModel;
    if (player)
        playerModel.Adopt(player->GetModel());
    bool available = true;
    const bool hasRecord = m_gadget && m_gadget->GetLoot(&available);
    const AvEffect effect = m_lootEffect;
    // The handle is given up before the launch, so the destructor does not cut the effect off in
    // flight.
    m_lootEffect = 0;
    // The flight needs a loot record that is now unavailable. Loot that is still available but can
    // no longer be interacted with, or has no record, just stops.
    if (playerModel && hasRecord && !available) {
        // The loot flies to the player who took it.
        effects->LeaveHost(effect);
        // The effect has no end of its own, so a failed launch must stop it explicitly.
        if (!effects->Launch(effect, player->GetAgentId(), AVCONTAINER_LAUNCH_FROM, AVCONTAINER_LAUNCH_TO, 1000, 1))
            effects->Stop(effect, 0);
        else
            effects->Play(effect, this, playerModel.Get(), playerModel.Get(), 0, 5);
        return;
    }
    effects->Stop(effect, 0);
}

// ---- Turret ----

float AvTurretStep(float current, float target, float rate, float dt) {
    if (rate == 0.0f || !std::isfinite(rate))
        return target;
    float d = std::fabs(target - current);
    if (d == 0.0f)
        return current;
    // More than half a turn apart, current is moved by a full turn so the step goes through pi.
    // From 3.0 to -3.0 it becomes -3.283, only 0.283 from the target; at rate 1 and dt 0.1 the yaw
    // reaches -3.183, which wraps to 3.1.
    if (d > kTurretPi) {
        current += target < current ? -kTurretTwoPi : kTurretTwoPi;
        d = std::fabs(target - current);
    }
    // d / rate is the time the whole turn needs, so f is the share of it covered in dt. Clamping
    // to 1 prevents overshoot, and a negative or not-a-number share means no movement.
    float f = dt / (d / rate);
    if (!(f > 0.0f))
        f = 0.0f;
    else if (f > 1.0f)
        f = 1.0f;
    float yaw = current + (target - current) * f;
    if (yaw > kTurretPi)
        yaw -= kTurretTwoPi;
    else if (yaw < -kTurretPi)
        yaw += kTurretTwoPi;
    return yaw;
}

CAvGadgetTurret::CAvGadgetTurret(IAvGadgetSource* gadget) : CAvGadget(gadget) {
    float angles[3];
    gadget->GetEulerAngles(angles);
    // m_baseYaw keeps this first yaw for good; only m_aimYaw follows the gadget afterwards.
    m_aimYaw = m_baseYaw = angles[2];
}

void CAvGadgetTurret::UpdateAim(float dt) {
    // The gadget is not tested here, so callers must make sure there is one.
    float angles[3];
    m_gadget->GetEulerAngles(angles);
    const AvTurretData turret = m_gadget->GetTurret();
    const float period = static_cast<float>(turret.turnPeriodMs) / 1000.0f;
    // A turn angle of 3 over 2000 ms gives 1.5 radians a second. A period of 0 gives rate 0, which
    // AvTurretStep takes as a snap to the target.
    const float rate = period != 0.0f ? turret.turnAngle / period : 0.0f;
    m_aimYaw = AvTurretStep(m_aimYaw, angles[2], rate, dt);
}

CAvGadgetTurret::~CAvGadgetTurret() { m_rangeModel.Reset(); }

void CAvGadgetTurret::OnTurretRangeTexture(const char16_t* name) {
    // The old box goes first, so a null or empty name simply removes it.
    m_rangeModel.Reset();
    if (name && name[0])
        CreateRangeModel(name);
}

void CAvGadgetTurret::CreateRangeModel(const char16_t* name) {
    IAvModelMaker* maker = AvModelMaker();
    if (!maker)
        return;
    m_rangeModel.Adopt(maker->CreateBox(name, AVTURRET_RANGE_MATERIAL_FILE));
    IAvModel* box = m_rangeModel.Get();
    if (!box)
        return;
    SectionPoint p;
    GetPosition(&p);
    Matrix43 m;
    m.SetIdentity();
    m.m[0][3] = p.x, m.m[1][3] = p.y, m.m[2][3] = p.z;
    box->SetTransform(m, 0);
    const float tint[4] = {1, 1, 1, 1}, color[4] = {0, 1, 0, 1};
    box->SetShaderConstant(AVTURRET_RANGE_CONSTANT_TINT, tint);
    box->SetShaderConstant(AVTURRET_RANGE_CONSTANT_COLOR, color);
    // Shown only once the server says so.
    box->SetHidden(true);
}

void CAvGadgetTurret::OnTurretRangeVisible(bool visible) {
    m_rangeVisible = visible;
    if (IAvModel* box = m_rangeModel.Get())
        box->SetHidden(!visible);
}

void CAvGadgetTurret::UpdateTransform(float dt) {
    if (!m_gadget)
        return;
    const AvTurretData turret = m_gadget->GetTurret();
    // The aim advances before the model test, so a model that arrives late already points the
    // right way.
    if (!turret.aimFixed)
        UpdateAim(dt);
    IAvModel* model = Model();
    if (!model)
        return;
    SectionPoint p;
    GetPosition(&p);
    float euler[3];
    m_gadget->GetEulerAngles(euler);
    if (IAvModel* box = m_rangeModel.Get(); box && m_rangeVisible) {
        Matrix43 range;
        if (AvUtilMatrixFromAngles(&range, {p.x, p.y, p.z}, {euler[0], euler[1], euler[2]})) {
            // Only the first three columns are scaled; the fourth holds the position and must stay
            // as it is.
            for (auto& row : range.m)
                for (int c = 0; c < 3; ++c)
                    row[c] *= AVTURRET_RANGE_SCALE;
            box->SetTransform(range, 0);
        }
    }
    Coord3f angles{euler[0], euler[1], turret.aimFixed ? euler[2] : m_aimYaw};
    const Coord3f position{p.x, p.y, p.z};
    Matrix43 m;
    const int32_t bone = model->FindBone(AVTURRET_BONE_AIM);
    // A model without the aim bone turns as a whole, using the smoothed yaw unless the aim is
    // fixed.
    if (bone < 0) {
        AvUtilMatrixFromAngles(&m, position, angles);
    } else {
        // The base stays; the aim bone turns.
        AvUtilMatrixFromAngles(&m, position, {0.0f, 0.0f, m_baseYaw});
        model->SetBoneAngles(static_cast<uint32_t>(bone), angles);
    }
    // Props are drawn at scale 1 whatever scale the gadget reports.
    const float s = m_gadget->IsProp() ? 1.0f : m_gadget->GetScale();
    for (auto& row : m.m)
        for (int c = 0; c < 3; ++c)
            row[c] *= s;
    model->SetTransform(m, AvUtilSectionNumber(p.section));
}

void CAvGadgetTurret::OnModelCreated() {
    // The model must already be set when this is called.
    ASSERT(Model());
    Model()->AddFlags(1);
}

}  // namespace AgentView
