/*
 * Drives a camera shake level through delay, rise, change and sustain, then a fade-out once
 * stopped. Enter loads the level, velocity, target and smoothing time of a phase, and Damp moves
 * the level towards the target each frame. OnUpdate handles the running phases; OnStop starts the
 * fade and OnUpdateStopping carries it to its end. Contribute adds the level to the context only
 * while the controlled character is within the radius.
 */
#include "Vara/Effect/Cli/EfxShake.h"

#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

const EffectShakeData s_emptyShake;

// Falls back to a shared default, so callers can hold a reference without testing for null.
const EffectShakeData& ShakeDataOf(const EffectDef* def) {
    const EffectShakeData* data = def ? def->Data<EffectShakeData>() : nullptr;
    return data ? *data : s_emptyShake;
}

CEffect* ShakeMake(const EffectCreate& create) { return MemNew<CEffectShake>(MemCategoryGetEffects(), create); }

const void* ShakeRead(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectShakeData* data = table.Make<EffectShakeData>();
    data->flags = EffectRecordU32(bytes, 0);
    data->radius = static_cast<int32_t>(EffectRecordU32(bytes, 4));
    data->levelA = EffectRecordFloat(bytes, 8);
    data->levelB = EffectRecordFloat(bytes, 12);
    // The five times are consecutive words, read in this order from offset 16 to offset 32.
    uint32_t* times[5] = {&data->delayMs, &data->riseMs, &data->changeMs, &data->sustainMs, &data->fadeOutMs};
    for (uint32_t i = 0; i < 5; ++i)
        *times[i] = EffectRecordDurationMs(bytes, 16 + 4 * i);
    return data;
}

}  // namespace

// Compares squares to avoid a root, and the edge counts as outside: an offset of (3, 4, 0) gives
// 25, which fails for radius 5 and passes for radius 6. The distance is not written when there is
// no controlled position.
bool EffectWithinControlled(CContext* context, const Coord3f& point, float radius, float* distanceSq) {
    CEffectExtras* extras = EffectExtrasOf(context);
    IEffectPlayerWorld* player = extras ? extras->Player() : nullptr;
    Coord3f controlled;
    if (!player || !player->GetControlledPosition(&controlled))
        return false;
    const Coord3f d = controlled - point;
    *distanceSq = MathDot(d, d);
    return radius * radius > *distanceSq;
}

CEffectShake::CEffectShake(const EffectCreate& create)
    : CEffect(create), m_own((create.createFlags & EFFECT_CREATE_OWN) != 0), m_timeScale(create.scale) {}

// A phase of no time has no spring to run: the level is there at once
// (the step would divide by the zero time).
void CEffectShake::Damp(float h) {
    if (!(m_smoothTime > 0.0f)) {
        m_level = m_target;
        m_velocity = 0;
        return;
    }
    EffectDampStep(&m_level, m_target, &m_velocity, m_smoothTime, h);
}

// Clearing the velocity keeps the motion of the last phase out of the new one. The clock is left
// to the caller, because OnUpdate carries the surplus time over while OnStop starts from zero.
void CEffectShake::Enter(uint32_t phase, uint32_t smoothMs, float level, float target) {
    m_phase = phase;
    m_smoothTime = static_cast<float>(smoothMs) / 1000.0f;
    m_level = level;
    m_velocity = 0;
    m_target = target;
}

void CEffectShake::Contribute() {
    const EffectShakeData& data = ShakeDataOf(m_def);
    if (!(data.flags & EFFECT_SHAKE_FLAG_EVERYONE) && !m_own)
        return;
    Coord3f position = m_position;
    // A position taken from the transform belongs to a map section and must be converted to world
    // space before distances are measured; one taken from a host is in world space already.
    if (m_hasSection)
        GetWorldPosition(&position);
    float distanceSq = 0;
    const float radius = static_cast<float>(data.radius);
    if (EffectWithinControlled(m_context, position, radius, &distanceSq))
        m_context->AddCameraShake(m_level);
}

void CEffectShake::OnUpdate(float seconds, const Coord3f&) {
    const EffectShakeData& data = ShakeDataOf(m_def);
    const float h = seconds * m_timeScale;
    // The level moves first, still towards the current phase's target, and only then can the clock
    // end that phase.
    Damp(h);
    m_clock += MathRoundToUnsigned(h * 1000.0f);
    // Several phases may end in one long frame.
    if (m_phase == PHASE_DELAY && m_clock >= data.delayMs) {
        // Subtracting keeps the surplus: with delay 100, rise 50 and a clock of 180, 80 is left
        // for the rise and 30 for the change.
        m_clock -= data.delayMs;
        Enter(PHASE_RISE, data.riseMs, 0, data.levelA);
    }
    if (m_phase == PHASE_RISE && m_clock >= data.riseMs) {
        m_clock -= data.riseMs;
        Enter(PHASE_CHANGE, data.changeMs, data.levelA, data.levelB);
    }
    if (m_phase == PHASE_CHANGE && m_clock >= data.changeMs) {
        m_clock -= data.changeMs;
        Enter(PHASE_SUSTAIN, data.sustainMs, data.levelB, data.levelB);
    }
    // With the no-time-limit flag set, the sustain phase goes on until something else stops the
    // effect.
    if (m_phase == PHASE_SUSTAIN && !(m_flags & EFFECT_FLAG_NO_TIME_LIMIT) && m_clock >= data.sustainMs)
        Stop();
    Contribute();
}

void CEffectShake::OnStop() {
    const EffectShakeData& data = ShakeDataOf(m_def);
    m_clock = 0;
    // The fade starts from level B whichever phase was running, and its time counts from the stop.
    Enter(PHASE_FADE_OUT, data.fadeOutMs, data.levelB, 0);
}

bool CEffectShake::OnUpdateStopping(float seconds, const Coord3f&) {
    const EffectShakeData& data = ShakeDataOf(m_def);
    // True means finished: a shake that was never felt here has nothing to fade.
    if (!(data.flags & EFFECT_SHAKE_FLAG_EVERYONE) && !m_own)
        return true;
    const float h = seconds * m_timeScale;
    Damp(h);
    Contribute();
    m_clock += MathRoundToUnsigned(h * 1000.0f);
    // A fade time of zero ends the effect on the first call, after one last contribution.
    return m_clock >= data.fadeOutMs;
}

void CEffectShake::OnTransformChanged() {
    const Matrix43& t = GetTransform();
    m_position = {t.m[0][3], t.m[1][3], t.m[2][3]};
    m_hasSection = true;
}

bool CEffectShake::OnAttach(const EffectAttach&, uint32_t) {
    Matrix43 world;
    // The host's position is taken here, at attach, and OnUpdate does not read it again. Without a
    // host transform the earlier position stays.
    if (m_host && m_host->GetHostTransform(&world))
        m_position = {world.m[0][3], world.m[1][3], world.m[2][3]};
    m_hasSection = false;
    return true;
}

void EfxShakeRegister() {
    EffectKind kind;
    kind.name = "shake";
    kind.make = ShakeMake;
    kind.read = ShakeRead;
    kind.dataBytes = EFFECT_SHAKE_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_SHAKE, kind);
}

}  // namespace EffectClient
