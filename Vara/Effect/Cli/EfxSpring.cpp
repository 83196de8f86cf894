/*
 * Pushes the game camera once from a point in the world, then ends the effect. Registration
 * supplies a maker and a record reader for the kind; an attach or a transform change sets the
 * source point. The first update that finds a camera measures from that point to the controlled
 * character, works out the push and hands it over with the record's stiffness and damping. Until
 * there is a camera the effect keeps running, but without a player, a controlled position or data
 * it stops with no push.
 */
#include "Vara/Effect/Cli/EfxSpring.h"

#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxKinds.h"
#include "Vara/Effect/Cli/EfxShake.h"
#include "Vara/WorldView/WvContext.h"

namespace EffectClient {

namespace {

CEffect* SpringMake(const EffectCreate& create) { return MemNew<CEffectSpring>(MemCategoryGetEffects(), create); }

const void* SpringRead(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectSpringData* data = table.Make<EffectSpringData>();
    data->damping = EffectRecordFloat(bytes, 0);
    data->direction[0] = EffectRecordFloat(bytes, 4);
    data->direction[1] = EffectRecordFloat(bytes, 8);
    data->flags = EffectRecordU32(bytes, 12);
    data->magnitude = EffectRecordFloat(bytes, 16);
    data->radius = EffectRecordFloat(bytes, 20);
    data->stiffness = EffectRecordFloat(bytes, 24);
    return data;
}

// Keeps each component at least 0.1 away from zero, so a random direction is never too short to
// normalise in EffectSpringCompute: its squared length is at least 0.02.
float RandomComponent() {
    const float sign = RandomRangeUnsigned(0, 2) == 1 ? -1.0f : 1.0f;
    return sign * RandomRangeFloat(0.1f, 1.0f);
}

}  // namespace

bool EffectSpringCompute(const EffectSpringData& data, float distanceSq, EffectSpringPush* out) {
    const float radiusSq = data.radius * data.radius;
    // A distance equal to the radius still counts as inside. On false, out is left untouched.
    if (distanceSq > radiusSq)
        return false;
    float x = data.direction[0], y = data.direction[1];
    if (data.flags & EFFECT_SPRING_FLAG_RANDOM) {
        x = RandomComponent();
        y = RandomComponent();
    }
    const float lengthSq = x * x + y * y;
    // A record may hold a zero direction, which has no length to divide by; it goes on as 0, 0 and
    // the call still succeeds.
    if (lengthSq < 1e-12f) {
        x = y = 0;
    } else {
        const float inverse = 1.0f / std::sqrt(lengthSq);
        x *= inverse;
        y *= inverse;
    }
    // Falloff works on squared distances: with radius 100 and distance 50 the factor is 1 - 2500 /
    // 10000, so 0.75 of the magnitude is left. At the radius itself it is 0.
    float magnitude = data.magnitude;
    // A radius of 0 reaches only a character standing on the point: no
    // falloff to divide by.
    if ((data.flags & EFFECT_SPRING_FLAG_FALLOFF) && radiusSq > 0)
        magnitude *= 1.0f - distanceSq / radiusSq;
    out->magnitude = magnitude;
    out->direction[0] = x;
    out->direction[1] = y;
    return true;
}

CEffectSpring::CEffectSpring(const EffectCreate& create) : CEffect(create) {}

void CEffectSpring::OnUpdate(float, const Coord3f&) {
    CWvContext* view = WorldViewPeek();
    if (!view || !view->IsCameraAvailable())
        return;  // the spring waits for a camera
    CEffectExtras* extras = EffectExtrasOf(m_context);
    IEffectPlayerWorld* player = extras ? extras->Player() : nullptr;
    Coord3f controlled;
    const EffectSpringData* data = m_def->Data<EffectSpringData>();
    if (!player || !player->GetControlledPosition(&controlled) || !data) {
        Stop();
        return;
    }
    Coord3f position = m_position;
    if (m_hasSection)
        GetWorldPosition(&position);
    const Coord3f d = controlled - position;
    EffectSpringPush push;
    if (EffectSpringCompute(*data, d.x * d.x + d.y * d.y + d.z * d.z, &push))
        view->SpringCamera(push.magnitude, push.direction, data->stiffness, data->damping);
    // Being out of range ends the effect too: it gets one try and does not wait for the character
    // to come closer.
    Stop();
}

void CEffectSpring::OnTransformChanged() {
    const Matrix43& t = GetTransform();
    m_position = {t.m[0][3], t.m[1][3], t.m[2][3]};
    m_hasSection = true;
}

bool CEffectSpring::OnAttach(const EffectAttach&, uint32_t) {
    Matrix43 world;
    // Without a host transform the earlier position stays, and the attach still succeeds.
    if (m_host && m_host->GetHostTransform(&world))
        m_position = {world.m[0][3], world.m[1][3], world.m[2][3]};
    m_hasSection = false;
    return true;
}

void EfxSpringRegister() {
    EffectKind kind;
    kind.name = "spring";
    kind.make = SpringMake;
    kind.read = SpringRead;
    kind.dataBytes = EFFECT_SPRING_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_SPRING, kind);
}

}  // namespace EffectClient
