#include "Vara/AgentView/AvAnimSeam.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgChar.h"
#include "Vara/AgentView/AvCharAnimator.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvConst.h"
#include "Vara/AgentView/AvUtil.h"

namespace AgentView {

namespace {

IAvCharAnimatorMaker* s_animatorMaker = nullptr;

// State numbers the stand-in reports.
constexpr uint32_t STATE_AIR_FALL = 0;
constexpr uint32_t STATE_GROUND_IDLE = 62;
constexpr uint32_t STATE_GROUND_RUN_FORWARD = 81;
constexpr uint32_t STATE_GROUND_WALK_FORWARD = 99;
constexpr uint32_t STATE_WATER_IDLE = 118;
constexpr uint32_t STATE_WATER_SWIM_FORWARD = 171;
// Below this speed a moving character walks.
constexpr float WALK_SPEED_LIMIT = 250.0f;

// Exact equality, signed zeros apart, so that a kept transform is the one
// a rebuild would give.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

void AvSetCharAnimatorMaker(IAvCharAnimatorMaker* maker) { s_animatorMaker = maker; }

IAvCharAnimator* AvCreateCharAnimator(CAvCharacter* view) {
    if (s_animatorMaker)
        if (IAvCharAnimator* animator = s_animatorMaker->Create(view))
            return animator;
    return MemNew<CAvCharAnimator>(MemCategoryGetAgentView(), view);
}

void CAvStandInAnimator::Start() {
    const float camera[3] = {0, 0, 0};
    UpdateMotion(0.0f, camera);
}

CAvStandInAnimator::CAvStandInAnimator(CAvCharacter* view) : m_view(view) {
    AvUtilMatrixFromForward(&m_transform, {m_position.x, m_position.y, m_position.z}, m_facing);
}

void CAvStandInAnimator::UpdateMotion(float dt, const float cameraPoint[3]) {
    (void)dt, (void)cameraPoint;
    const IAgent* agent = m_view->GetAgent();
    m_hasAgent = agent != nullptr;
    if (!agent)
        return;
    // Only finite positions reach the transform: a broken one keeps the
    // last good place.
    SectionPoint at;
    agent->GetSectionPoint(&at);
    bool moved = false;
    if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) {
        moved = !SameBits(at.x, m_position.x) || !SameBits(at.y, m_position.y) || !SameBits(at.z, m_position.z) ||
                at.section != m_position.section;
        m_position = at;
    }
    float facing[3], velocity[3];
    agent->GetFacing(facing);
    agent->GetVelocity(velocity);
    const Coord3f f{facing[0], facing[1], facing[2]};
    // Only finite unit facings reach the transform.
    if (std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z) && AvUtilIsUnitVector(f, 0.01f)) {
        moved = moved || !SameBits(f.x, m_facing.x) || !SameBits(f.y, m_facing.y) || !SameBits(f.z, m_facing.z);
        m_facing = f;
    }
    if (std::isfinite(velocity[0]) && std::isfinite(velocity[1]) && std::isfinite(velocity[2]))
        m_velocity = {velocity[0], velocity[1], velocity[2]};
    if (moved)
        AvUtilMatrixFromForward(&m_transform, {m_position.x, m_position.y, m_position.z}, m_facing);
    const CAgentChar* character = agent->GetCore() ? agent->GetCore()->AsChar() : nullptr;
    m_medium = agent->GetMedium();
    m_standing = character && IsStandingState(character->GetMovementState());
}

void CAvStandInAnimator::AdvanceMachine(float dt) {
    (void)dt;
    if (!m_hasAgent)
        return;
    const float speed = std::sqrt(m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y);
    const bool moving = speed > 1.0f && !m_standing;
    if (m_medium == 1)
        m_state = STATE_AIR_FALL;
    else if (m_medium == 2)
        m_state = moving ? STATE_WATER_SWIM_FORWARD : STATE_WATER_IDLE;
    else if (!moving)
        m_state = STATE_GROUND_IDLE;
    else
        m_state = speed < WALK_SPEED_LIMIT ? STATE_GROUND_WALK_FORWARD : STATE_GROUND_RUN_FORWARD;
}

void CAvStandInAnimator::GetFacing(float out[3]) const {
    out[0] = m_facing.x;
    out[1] = m_facing.y;
    out[2] = m_facing.z;
}

void CAvStandInAnimator::GetVelocity(float out[3]) const {
    out[0] = m_velocity.x;
    out[1] = m_velocity.y;
    out[2] = m_velocity.z;
}

void CAvStandInAnimator::GetTransform(Matrix43* out, float scale) const {
    *out = m_transform;
    if (scale > 0.0f && scale != 1.0f)
        for (auto& row : out->m)
            for (int c = 0; c < 3; ++c)
                row[c] *= scale;
}

const char16_t* CAvStandInAnimator::GetStateName() const { return CharStateGetName(m_state); }

}  // namespace AgentView
