// The movement context's frame: input to move, facing and turn rate, the
// rate-limited orders, evading, jumping, turning about and the camera.

#include <algorithm>
#include <cmath>
#include <limits>

#include <xmmintrin.h>

#include "Core/Basics/Assert.h"
#include "Vara/World/Move/MvCliContext.h"

namespace MovementClient {

namespace {

// Angle limits are kept as cosines because the dot product of two unit vectors is the cosine of
// the angle between them: a dot below the constant means the directions are further apart than
// that angle, without an acos.
constexpr float SEND_COS = 0.9998477f;    // 1 degree
constexpr float CAMERA_COS = 0.99144486f;  // 7.5 degrees
constexpr float DUEL_COS = 0.8660254f;     // 30 degrees
constexpr float SMOOTH_DOT = 0.8f;
constexpr float COS30 = 0.8660254f, SIN30 = 0.5f, COS45 = 0.7071068f;
// Compared with the squared length of the stick, so the limit is a deflection of 0.7.
constexpr float STICK_WALK = 0.49f;
constexpr uint32_t MOVE_MS = 119;       // more than this between moves
constexpr uint32_t FACING_MS = 90;      // at least this between facings
constexpr uint32_t TURN_MS = 89;        // more than this between turn rates
constexpr uint32_t APPROACH_MS = 200;   // at least this between approach points
constexpr uint32_t TARGETED_MS = 750;
constexpr uint32_t SMOOTH_MS = 500;
constexpr uint32_t ABOUT_FACE_MS = 500;
constexpr uint32_t BACKWARD_BLOCK_MS = 500;
constexpr uint32_t AIR_ACTION_MS = 500, AFTER_UP_MS = 200, BETWEEN_JUMPS_MS = 100;
constexpr float JUMP_Z_VELOCITY = 800;
constexpr float LOOK_AHEAD = 50;


float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float LengthSq(const float v[3]) { return Dot(v, v); }
// The limit is on the squared length, so a vector shorter than 0.01 counts as zero.
bool IsZero(const float v[3]) { return LengthSq(v) < 0.0001f; }
// The bounds are 0.99 and 1.01 squared: the length may be off by one percent.
bool IsUnit(const float v[3]) {
    const float l = LengthSq(v);
    return l >= 0.9801f && l <= 1.0201f;
}
// 1 / sqrt(squared) for squared in (1e-12, 1e30): the processor's estimate
// and one Newton step, within a few units in the last place, and shorter on
// the frame's critical path than a root and a division.
[[gnu::always_inline]] inline float InverseRoot(float squared) {
    // For 4 the estimate is about 0.5, and the step gives 0.5 * (1.5 - 0.5 * 4 * 0.25) = 0.5. Zero
    // would give an infinite estimate and then NaN, hence the range asked for above.
    const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(squared)));
    return estimate * (1.5f - 0.5f * squared * estimate * estimate);
}
// False (v unchanged) for a vector too short or not finite.
[[gnu::always_inline]] inline bool Normalize(float v[3]) {
    const float squared = LengthSq(v);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(squared > 1e-12f && squared < 1e30f))
        return false;
    const float inverse = InverseRoot(squared);
    for (unsigned k = 0; k < 3; ++k)
        v[k] *= inverse;
    return true;
}
// The horizontal part normalised; false (v unchanged) as Normalize.
[[gnu::always_inline]] inline bool FlattenInPlace(float v[3]) {
    // The height plays no part in the length, so a vector pointing straight up or down is refused
    // and keeps its z.
    const float squared = v[0] * v[0] + v[1] * v[1];
    if (!(squared > 1e-12f && squared < 1e30f))
        return false;
    const float inverse = InverseRoot(squared);
    v[0] *= inverse, v[1] *= inverse, v[2] = 0;
    return true;
}
// Element by element: a vector just written element by element is then
// copied from its registers, where a block copy would read the stores back
// wider than they were written and wait for them.
void Copy(const float from[3], float to[3]) {
    const float x = from[0], y = from[1], z = from[2];
    to[0] = x, to[1] = y, to[2] = z;
}

// The factor on the turn input by how long the turn has lasted: 0.425 at 0.3 s, 0.565 at 0.6 s,
// and 1 from one second on, infinity included.
float TurnRamp(float seconds) {
    return seconds < 0.5f ? 0.425f : seconds < 0.75f ? 0.565f : seconds < 1.0f ? 0.752f : 1.0f;
}

}  // namespace

void CContext::Advance(float seconds) {
    if (!(m_flags & MOVE_FLAG_CONNECTED))
        return;
    m_flags &= ~MOVE_FLAG_IMMEDIATE_RAN;
    // Read before the update and cleared after it, so a force request holds for one frame. It
    // makes ComputeMovement send the move past the rate limit and the change test.
    const bool forced = m_flags & MOVE_FLAG_FORCE_UPDATE;
    Update(seconds, forced);
    m_flags &= ~MOVE_FLAG_FORCE_UPDATE;
}

// Runs one frame in a fixed order: build the input, try the pending up, evade and jump requests,
// take one path for the movement, then tell the camera. The requests come after BuildInput because
// TryEvade picks its direction from this frame's m_move and m_turn. A call made while a frame is
// running returns at once.
void CContext::Update(float seconds, bool forced) {
    if (m_flags & MOVE_FLAG_UPDATING)
        return;
    m_flags &= ~MOVE_FLAG_FACE_APPROACH;
    if (!m_char || !m_world)
        return;
    // Taken before the flag is set: from then on Now() answers with m_frameMs, which would still
    // hold the previous frame's time.
    m_frameMs = m_clock();
    m_flags |= MOVE_FLAG_UPDATING;
    const uint32_t follow = m_world->GetFollowAgent();
    if (follow != m_followTarget)
        m_followTarget = follow;

    const SFrame frame = {m_char->GetStateFlags(), m_char->GetMovementMode(), IsSteering(), m_world->IsCameraFree()};
    const uint32_t state = frame.state, mode = frame.mode;
    BuildInput(seconds, frame);
    m_char->SetMotionInputs(m_inputs);

    if (m_flags & MOVE_FLAG_UP_PULSE) {
        float velocity[3];
        m_char->GetVelocity(velocity);
        // With z pointing down, a negative z velocity is a rise. In agent state 5 the pulse stays
        // pending while the character rises; after that it is used up, whether or not the order
        // may be sent.
        if (!(m_char->GetAgentMovementState() == 5 && velocity[2] < 0)) {
            m_flags &= ~MOVE_FLAG_UP_PULSE;
            if (CanMove(true) && !(state & CHAR_STATE_NO_INPUT) && m_char->ViewAllowsUp()) {
                m_char->OrderUp();
                m_upMs = Stamp();
            }
        }
    }
    // A plain evade request stays set until TryEvade succeeds, so it is tried again next frame,
    // and it needs no direction. A tap gets this single try and must have a direction held.
    if (m_flags & (MOVE_FLAG_EVADE | MOVE_FLAG_EVADE_TAP)) {
        if (TryEvade(m_flags & MOVE_FLAG_EVADE))
            m_flags &= ~(MOVE_FLAG_EVADE | MOVE_FLAG_EVADE_TAP | MOVE_FLAG_EVADE_ARG);
        else
            m_flags &= ~MOVE_FLAG_EVADE_TAP;
    }
    m_char->RunMovementHook();
    // m_jumpPressMs serves here as the earliest time for the jump, and 0 means there is none.
    // TryJump clears the buffered flag when it sends the jump, so a refused one is tried again.
    // The timed state is kept out because TryJump would send code 17 there instead of a jump.
    if ((m_flags & MOVE_FLAG_GROUNDED) && (m_flags & MOVE_FLAG_JUMP_BUFFERED) && !(state & CHAR_STATE_TIMED) &&
        m_jumpPressMs && Now() >= m_jumpPressMs)
        TryJump();

    const bool inputNow = !IsZero(m_move) || m_turn != 0;
    const bool inputBefore = !IsZero(m_prevMove) || m_prevTurn != 0;
    bool computed = false;
    bool skipToCamera = false;
    // While the mark is set the frame takes over the agent's state and sends no movement. The mark
    // goes in the frame where the input ends, and that frame carries on to ComputeMovement, which
    // sends the stop. The previous input stays as it was meanwhile, because ComputeMovement, which
    // stores it, is skipped.
    if (m_flags & MOVE_FLAG_STOP_MARK) {
        if (inputBefore && !inputNow) {
            m_flags &= ~MOVE_FLAG_STOP_MARK;
        } else {
            RefreshFromAgent();
            skipToCamera = true;
        }
    }
    if (!skipToCamera && !CanMove(true)) {
        float forward[3];
        (void)ComputeCameraForward(forward, mode != 1);
        if (inputNow) {
            if (m_char->IsCancellableOrderActive(0))
                m_char->CancelOrder(0, 1);
            // With the previous input forgotten, a key that is still held counts as a change in
            // the first frame the character can move again, so SendMove does not hold it back for
            // having the same direction.
            if (m_char->GetSpeed() != 0) {
                std::fill_n(m_prevMove, 3, 0.0f);
                m_prevTurn = 0;
            }
        }
        const float distance = m_char->GetActiveOrderDistance();
        // A character that cannot move may still be carrying out a targeted order; its approach
        // point is kept up to date here, at most every 200 ms.
        if (m_world->IsAutoTargeting() && m_char->IsTargetedOrderActive(0) &&
            (m_char->IsCancellableOrderActive(1) || m_char->IsCancellableOrderActive(0)) &&
            !m_char->IsMoveOrderActive() && m_char->GetTargetedOrderValue() == 0 && distance != 0 &&
            Since(m_approachMs) >= APPROACH_MS) {
            float point[3];
            if (m_world->GetApproachPoint(distance, point)) {
                m_char->OrderApproachPoint(0, point);
                m_approachMs = Stamp();
            }
        }
        RefreshFromAgent();
        skipToCamera = true;
    }
    // CanMove has made sure the character is alive, or downed in water.
    if (!skipToCamera) {
        // Turning about takes the place of the frame's movement, so no move order goes out in that
        // frame.
        if (m_flags & MOVE_FLAG_ABOUT_FACE) {
            ApplyAboutFace();
        } else {
            float facing[3], moving[3];
            if (m_char->DrivesMotion(facing, moving)) {
                Copy(facing, m_facing);
                Copy(moving, m_moving);
            } else {
                computed = ComputeMovement(seconds, forced, frame, inputBefore);
            }
        }
    }

    // The camera.
    bool held = m_held;
    // For 500 ms after turning about, the hold is renewed each frame and counts as a held camera.
    // The first frame past that releases it and zeroes the stamp, which also lets ComputeMovement
    // take the camera's direction as facing again.
    if (m_aboutFaceHoldMs) {
        if (Since(m_aboutFaceHoldMs) < ABOUT_FACE_MS) {
            m_world->SetAboutFaceHold(true, 8.0f);
            held = true;
        } else {
            m_world->SetAboutFaceHold(false, 0);
            m_aboutFaceHoldMs = 0;
        }
    }
    // ComputeMovement is what refreshes m_devFlag10, so the flag counts only in a frame where it
    // ran.
    const bool dev = computed && m_devFlag10;
    // The flag bits remember what the camera was last told, so it hears of changes only. The bit
    // is known to differ here, and flipping it brings it in line.
    if (held != static_cast<bool>(m_flags & MOVE_FLAG_CAMERA_HELD)) {
        m_world->SetCameraFlag(6, held);
        m_flags ^= MOVE_FLAG_CAMERA_HELD;
    }
    if (dev != static_cast<bool>(m_flags & MOVE_FLAG_CAMERA_DEV)) {
        m_world->SetCameraFlag(5, dev);
        m_flags ^= MOVE_FLAG_CAMERA_DEV;
    }
    m_flags &= ~MOVE_FLAG_UPDATING;
}

// Turns keys, mouse buttons and sticks into m_move (x strafe, y ahead, z down) and m_turn. While
// an agent is followed the move is simply straight ahead, and movement keys and stick are ignored.
[[gnu::always_inline]] inline void CContext::BuildInput(float seconds, const SFrame& frame) {
    float x = 0, y = 0, z = 0, turn = 0;
    const uint32_t state = frame.state, mode = frame.mode;
    float stick[2] = {0, 0};
    m_world->GetStick(0, stick);
    if (m_followTarget) {
        y = 1;
    } else if (!(state & CHAR_STATE_NO_INPUT)) {
        const bool ahead = m_inputs[INPUT_AUTO_RUN] || m_inputs[INPUT_FORWARD] || AreSteerButtonsDown();
        // Opposite keys cancel out: forward and backward together give 0. The stick is added on
        // top, and the clamp below brings the sum back into range.
        y = (ahead ? 1.0f : 0.0f) - static_cast<float>(m_inputs[INPUT_BACKWARD] != 0);
        x = static_cast<float>(m_inputs[INPUT_STRAFE_RIGHT] != 0) - static_cast<float>(m_inputs[INPUT_STRAFE_LEFT] != 0);
        x += stick[0];
        y += stick[1];
        if (mode == 1 || mode == 2) {
            m_walk = false;
            z = static_cast<float>(m_inputs[INPUT_SWIM_DOWN] != 0) - static_cast<float>(m_inputs[INPUT_SWIM_UP] != 0);
        } else if (m_flags & MOVE_FLAG_CAMERA_DEV) {
            m_walk = stick[0] * stick[0] + stick[1] * stick[1] < STICK_WALK;
        } else {
            m_walk = m_inputs[INPUT_WALK] != 0;
        }
        // In the timed state an agent of class 1 goes ahead at full input, whatever the keys and
        // the stick say.
        if ((state & CHAR_STATE_TIMED) && AgentClass() == 1)
            y = 1;
    }
    // Backward input is dropped for 500 ms after the stamp; strafing and turning go on.
    if (m_backwardBlockMs && Since(m_backwardBlockMs) < BACKWARD_BLOCK_MS && y < 0)
        y = 0;
    const float turnKeys =
        static_cast<float>(m_inputs[INPUT_TURN_LEFT] != 0) - static_cast<float>(m_inputs[INPUT_TURN_RIGHT] != 0);
    // When the camera decides the facing, the turn keys strafe instead: turn left gives turnKeys =
    // 1 and so lowers x, just as the strafe left key does.
    if ((m_flags & MOVE_FLAG_CAMERA_LOCKED) || (frame.steering && !frame.cameraFree)) {
        x -= turnKeys;
        m_rememberedStrafe = m_devFlag3 && m_target ? -turnKeys : 0.0f;
    } else if (m_rememberedStrafe != 0 && m_devFlag3 && !m_target && -turnKeys == m_rememberedStrafe) {
        // The target went while a turn key strafed: the key keeps strafing
        // rather than turning the character until it is let go.
        x += m_rememberedStrafe;
    } else {
        m_rememberedStrafe = 0;
        turn = turnKeys;
        if (m_world->IsCameraFollowing()) {
            float camera[2] = {0, 0};
            m_world->GetStick(1, camera);
            turn -= camera[0];
        }
    }
    x = std::clamp(x, -1.0f, 1.0f);
    y = std::clamp(y, -1.0f, 1.0f);
    z = std::clamp(z, -1.0f, 1.0f);
    turn = std::clamp(turn, -1.0f, 1.0f);
    // Ahead with a strafe becomes 0.866 and 0.5, a course 30 degrees off straight ahead rather
    // than 45, with length 1. Anything backward is scaled by 0.707, even without a strafe;
    // ComputeMovement brings the move back to unit length, so that changes the stored input but
    // not the direction.
    if (y > 0 && x != 0) {
        y *= COS30;
        x *= SIN30;
    } else if (y < 0) {
        y *= COS45;
        x *= COS45;
    }
    // A turn begun while moving starts slowly: at 0.425 of the full 120 degrees per second, that
    // is 51, for the first half second. A turn on the spot sets the ramp to infinity, so it runs
    // at full rate and keeps it if the character then starts to move. Letting go of the turn
    // resets the ramp.
    if (turn == 0) {
        m_turnRamp = 0;
    } else if (x == 0 && y == 0) {
        m_turnRamp = std::numeric_limits<float>::infinity();
    } else {
        turn *= TurnRamp(m_turnRamp);
        m_turnRamp += seconds;
    }
    m_move[0] = x;
    m_move[1] = y;
    m_move[2] = z;
    m_turn = turn;
}

// A camera looking straight down has no horizontal part to flatten, and the last kept direction is
// given instead. The result is therefore always true, and callers may drop it.
[[gnu::always_inline]] inline bool CContext::ComputeCameraForward(float out[3], bool flatten) {
    float forward[3];
    // Flattening normalises; a degenerate camera keeps the last good one.
    // Only normalised vectors are ever kept, so the forward is a unit
    // vector without checking it again.
    if (m_world->GetCameraForward(forward) && (flatten ? FlattenInPlace(forward) : Normalize(forward))) {
        Copy(forward, m_cameraForward);
        Copy(forward, out);
        return true;
    }
    Copy(m_cameraForward, out);
    return true;
}

// Settles the facing first, since the move is built relative to it, then sends one kind of order:
// a move, else a turn rate, else a stop or a facing. Last it stores the input and the facing,
// which the next frame compares with and turns on from.
[[gnu::always_inline]] inline bool CContext::ComputeMovement(float seconds, bool forced, const SFrame& frame,
                                                           bool hadInput) {
    const uint32_t state = frame.state, mode = frame.mode;
    const uint32_t now = Stamp();
    float camera[3];
    (void)ComputeCameraForward(camera, mode == 0);
    m_devFlag10 = m_world->GetDevFlag(10);

    float position[3];
    m_char->GetPosition(position);
    float opponentDirection[3];
    const float* reference = camera;
    float opponent[3], opponentRadius = 0;
    const uint32_t duel = m_world->GetDuelOpponent(opponent, &opponentRadius);
    if (duel) {
        for (unsigned k = 0; k < 3; ++k)
            opponentDirection[k] = opponent[k] - position[k];
        // Under water the direction to the opponent keeps its height; elsewhere it is levelled. If
        // the two stand on the same spot there is no direction, and the camera stays the
        // reference.
        if ((mode == 1 || FlattenInPlace(opponentDirection)) && Normalize(opponentDirection))
            reference = opponentDirection;
    }

    // The facing.
    float facing[3];
    bool fromCamera = false;
    const bool steering = frame.steering;
    if (!m_followTarget && m_turn != 0) {
        // The turn goes on from the last facing: full input over a frame of 0.05 s adds 2.094 *
        // 0.05 = 0.105 radians, or 6 degrees.
        const float a = std::atan2(m_facing[1], m_facing[0]) + m_turn * TURN_RATE * seconds;
        facing[0] = std::cos(a), facing[1] = std::sin(a), facing[2] = 0;
    } else if ((m_flags & MOVE_FLAG_CAMERA_LOCKED) && !steering) {
        Copy(reference, facing);
    } else if (m_followTarget) {
        float target[3];
        // The old facing stands when the followed agent has no position or is on the same spot.
        Copy(m_facing, facing);
        if (m_world->GetAgentPosition(m_followTarget, target)) {
            float toward[3] = {target[0] - position[0], target[1] - position[1], 0};
            if (Normalize(toward))
                Copy(toward, facing);
        }
    } else if (!(m_flags & MOVE_FLAG_FACE_APPROACH) &&
               (m_aboutFaceHoldMs || frame.cameraFree ||
                ((m_flags & MOVE_FLAG_CAMERA_HELD) && !(m_flags & MOVE_FLAG_CAMERA_DEV)))) {
        Copy(m_facing, facing);
    } else {
        Copy(camera, facing);
        // The camera's forward is a unit vector, level on land: the checks
        // below would put it back unchanged.
        fromCamera = mode == 0;
    }
    if (mode == 1) {
        // Swimming straight up or down under water levels the facing, so the character does not
        // stay tilted to the camera's pitch.
        if (m_move[0] == 0 && m_move[1] == 0 && m_move[2] != 0 && facing[2] != 0)
            (void)FlattenInPlace(facing);
    } else if (mode == 2) {
        const float horizontal = std::sqrt(facing[0] * facing[0] + facing[1] * facing[1]);
        // Positive z is down, so this asks for a look of at least 30 degrees below the horizon. At
        // the surface (0.8, 0, 0.6) is 36.9 degrees down and keeps its pitch, so moving ahead
        // dives; (0.9, 0, 0.436) is 25.8 degrees and is levelled.
        const bool downward = std::atan2(facing[2], horizontal) >= 30.0f * 3.14159265f / 180.0f;
        if (m_inputs[INPUT_SWIM_UP] || !downward)
            (void)FlattenInPlace(facing);
    }
    if (!fromCamera && (!IsUnit(facing) || std::fabs(facing[2]) > 0.95f))
        Copy(camera, facing);

    // The move in the world; a unit vector exactly when there is one (a
    // normalised move is never near zero).
    float move[3] = {0, 0, 0};
    bool hasMove = false;
    const bool moveInput = m_move[0] != 0 || m_move[1] != 0 || m_move[2] != 0;
    if (moveInput) {
        float along[3];
        Copy(facing, along);
        // A level unit facing is its own flat form and its perpendicular is
        // a unit vector already.
        const bool level = facing[2] == 0;
        if (mode == 0 && !level)
            (void)FlattenInPlace(along);
        float right[3] = {-facing[1], facing[0], 0};
        if (!level)
            (void)Normalize(right);
        // At the surface there is no swimming further up, so an upward input is dropped while a
        // downward one still dives.
        const float z = mode == 2 && m_move[2] < 0 ? 0.0f : m_move[2];
        if (fromCamera && level && z == 0) {
            // The camera's level unit forward and its perpendicular: the
            // move is as long as the input, whose length is known before the
            // camera's is, so the two square roots do not wait on each other.
            // A key held alone gives a unit input: no root to wait for.
            const float squared = m_move[0] * m_move[0] + m_move[1] * m_move[1];
            const float inverse = squared == 1.0f ? 1.0f : InverseRoot(squared);
            for (unsigned k = 0; k < 3; ++k)
                move[k] = (along[k] * m_move[1] + right[k] * m_move[0]) * inverse;
            hasMove = true;
        } else {
            for (unsigned k = 0; k < 3; ++k)
                move[k] = along[k] * m_move[1] + right[k] * m_move[0];
            move[2] += z;
            hasMove = Normalize(move);
        }
        if (!hasMove) {
            // The one input that may leave no move is swimming up at the surface, which the line
            // above turned into z = 0. That is why z is tested here and not m_move[2].
            ASSERTFMT(m_move[0] == 0 && m_move[1] == 0 && z == 0,
                      "worldFacing: %f %f %f moving: %f %f %f inputMove: %f %f %f", facing[0], facing[1], facing[2],
                      move[0], move[1], move[2], m_move[0], m_move[1], m_move[2]);
            std::fill_n(move, 3, 0.0f);
        }
        if (duel && m_world->GetUiFlag(35) && hasMove) {
            float toward[3] = {opponent[0] - position[0], opponent[1] - position[1], opponent[2] - position[2]};
            const float distance = std::sqrt(LengthSq(toward));
            // With two radii of 30 the ring runs from above 85 to 110 units. Inside it a move
            // within 30 degrees of the opponent is dropped, and the frame goes on as if no move
            // key were held; other directions stay free.
            const float inner = opponentRadius + m_char->GetRadius() + 25, outer = opponentRadius + m_char->GetRadius() + 50;
            if (distance > inner && distance <= outer && Normalize(toward) && Dot(move, toward) > DUEL_COS) {
                std::fill_n(move, 3, 0.0f);
                hasMove = false;
            }
        }
    }

    if (m_walk != m_walkSent) {
        m_char->OrderSendCode(m_walk ? 7 : 20);
        m_walkSent = m_walk;
    }
    const bool inputChanged = m_move[0] != m_prevMove[0] || m_move[1] != m_prevMove[1] ||
                              m_move[2] != m_prevMove[2] || m_walk != m_prevWalk;
    if (hasMove) {
        float approach[3];
        const float* approachPoint = nullptr;
        const bool targeted = m_char->IsTargetedOrderActive(1);
        if (targeted)
            m_targetedOrderMs = now;
        // During a targeted order, and for 750 ms after one was last seen, a moving character
        // faces the approach point. The move itself was computed before and keeps its direction.
        if (m_world->IsAutoTargeting() && !(state & CHAR_STATE_TIMED) && !m_aboutFaceHoldMs &&
            (targeted || Since(m_targetedOrderMs) <= TARGETED_MS)) {
            const float distance = m_char->GetActiveOrderDistance();
            if (distance != 0 && m_world->GetApproachPoint(distance, approach)) {
                float toward[3] = {approach[0] - position[0], approach[1] - position[1], 0};
                if (Normalize(toward)) {
                    Copy(toward, facing);
                    approachPoint = approach;
                }
            }
        }
        if (AgentClass() == 1) {
            // For class 1, a swing of more than about 37 degrees is accepted once per 500 ms; a
            // further one inside that time keeps the old facing. Smaller changes pass freely.
            if (Dot(facing, m_facing) < SMOOTH_DOT && Since(m_facingChangeMs) < SMOOTH_MS)
                Copy(m_facing, facing);
            else if (Dot(facing, m_facing) < SMOOTH_DOT)
                m_facingChangeMs = now;
        }
        if (forced)
            ForceSendMove(move, facing, approachPoint);
        else
            SendMove(move, facing, inputChanged, approachPoint);
        Copy(move, m_moving);
    } else if (m_turn != 0) {
        // Turn rates are sent for turning on the spot only; while moving, the facing in the move
        // orders carries the turn.
        if (m_turn != m_sentTurn && Since(m_turnMs) > TURN_MS) {
            m_char->OrderTurnRate(m_turn);
            m_sentTurn = m_turn;
            m_turnMs = now;
        }
        std::fill_n(m_moving, 3, 0.0f);
    } else {
        // The stop goes out if the previous frame still had input. Clearing m_sentTurn lets the
        // same turn key be sent again afterwards, which would otherwise look unchanged.
        if (hadInput) {
            m_char->OrderStop();
            m_sentTurn = 0;
        }
        std::fill_n(m_moving, 3, 0.0f);
        const float distance = m_char->GetActiveOrderDistance();
        float approachFacing[3], approach[3];
        if ((m_flags & MOVE_FLAG_FACE_APPROACH) && m_world->IsAutoTargeting() && distance > 0 &&
            m_world->GetApproachFacing(distance, approachFacing) && m_world->GetApproachPoint(distance, approach)) {
            SendFacing(approachFacing, false, approach);
            Copy(approachFacing, facing);
        } else if (m_world->IsCameraFollowing() && !m_aboutFaceHoldMs &&
                   (m_world->GetTarget() || Dot(camera, m_cameraTrackedFacing) < CAMERA_COS)) {
            SendFacing(camera, false, nullptr);
            Copy(camera, facing);
        }
    }

    Copy(m_move, m_prevMove);
    m_prevTurn = m_turn;
    m_prevWalk = m_walk;
    ASSERTMSG(IsUnit(facing), "MathIsUnitVector(worldFacing, 0.01f)");
    // m_moving is the unit move or zero by construction.
    Copy(facing, m_facing);
    // Turning, or moving without steering, holds the camera; Update passes this on as camera flag
    // 6.
    m_held = m_turn != 0 || (hasMove && !steering);
    return true;
}

// The first move goes out at once. Later ones need both a change and 120 ms since the last. A
// direction changed inside that time is not lost: it is compared with what was last sent, so a
// later frame still finds the difference.
[[gnu::always_inline]] inline void CContext::SendMove(const float direction[3], const float facing[3], bool change,
                                                    const float* approach) {
    if (!m_sentAny) {
        ForceSendMove(direction, facing, approach);
        return;
    }
    const bool changed =
        change || Dot(direction, m_sentDirection) < SEND_COS || Dot(facing, m_sentMoveFacing) < SEND_COS;
    const bool sent = Since(m_sentMoveMs) > MOVE_MS && changed;
    // The approach point is withheld here because SendApproach below sends it; passing it on would
    // send it twice.
    if (sent)
        ForceSendMove(direction, facing, nullptr);
    SendApproach(approach, sent);
}

void CContext::ForceSendMove(const float direction[3], const float facing[3], const float* approach) {
    Copy(direction, m_sentDirection);
    Copy(facing, m_sentMoveFacing);
    m_sentMoveMs = Stamp();
    m_sentAny = true;
    if (m_world->IsCameraFollowing())
        Copy(facing, m_cameraTrackedFacing);
    // The send memory keeps world directions, and only these copies are converted. SendMove
    // compares world directions, so converted ones would give false changes on a turning platform.
    float localDirection[3], localFacing[3];
    Copy(direction, localDirection);
    Copy(facing, localFacing);
    m_char->ToAgentFrame(localDirection);
    m_char->ToAgentFrame(localFacing);
    m_char->OrderMove(localDirection, localFacing);
    SendApproach(approach, true);
}

// An approach point goes along with any order just sent, whatever the time, and otherwise at most
// every 200 ms.
void CContext::SendApproach(const float* approach, bool sent) {
    if (!approach || !(sent || Since(m_approachMs) >= APPROACH_MS))
        return;
    m_char->OrderApproachPoint(0, approach);
    m_approachMs = Stamp();
}

// The local facing changes at once, even when the order is held back. Forcing skips the 90 ms
// limit but not the one-degree test. A facing held back leaves m_sentFacing alone, so a later call
// still sees the difference.
void CContext::SendFacing(const float facing[3], bool force, const float* approach) {
    Copy(facing, m_facing);
    if (!force && Since(m_sentFacingMs) < FACING_MS)
        return;
    bool sent = false;
    if (!m_sentFacingAny || Dot(facing, m_sentFacing) < SEND_COS) {
        Copy(facing, m_sentFacing);
        m_sentFacingMs = Stamp();
        m_sentFacingAny = true;
        if (m_world->IsCameraFollowing())
            Copy(facing, m_cameraTrackedFacing);
        m_char->OrderFace(facing);
        sent = true;
    }
    SendApproach(approach, sent);
}

// Returns true only when an order was sent, which is what lets Update drop the request. Effect 56
// lifts the CanMove test and the class 1 restriction, but neither effect 57 nor the water surface.
bool CContext::TryEvade(bool withoutInput) {
    const bool effect56 = m_char->HasEffect(EFFECT_EVADE_ALWAYS);
    const uint32_t state = m_char->GetStateFlags();
    if (m_char->HasEffect(EFFECT_NO_EVADE))
        return false;
    if (!(CanMove(m_char->MayEvadeStanding()) || effect56))
        return false;
    if (m_char->GetMovementMode() == 2)
        return false;
    if (AgentClass() == 1 && !(state & CHAR_STATE_TIMED) && !effect56)
        return false;
    // Turning counts as strafing the same way.
    const float strafe = m_move[0] - m_turn;
    const float ahead = m_move[1];
    // With no direction held the code stays 0, the same as straight back. Ahead with a left turn
    // has a negative strafe and gives 4.
    uint32_t code = 0;
    bool flag = !m_world->IsCameraFree();
    if (ahead > 0)
        code = strafe < 0 ? 4 : strafe > 0 ? 5 : 3;
    else if (ahead < 0)
        code = strafe < 0 ? 1 : strafe > 0 ? 2 : 0;
    else if (strafe > 0)
        code = 7;
    else if (strafe < 0)
        code = 6;
    else if (withoutInput)
        flag = !m_world->IsCameraFree() || m_world->IsAutoTargeting();
    else
        return false;
    const bool input = ahead != 0 || strafe != 0;
    if (m_char->IsTargetedOrderActive(1))
        m_targetedOrderMs = Stamp();
    // While auto-targeting without a targeted order in the last 750 ms, any held direction becomes
    // code 3, the one for straight ahead.
    if (input && m_world->IsAutoTargeting() && !m_char->IsTargetedOrderActive(1) &&
        Since(m_targetedOrderMs) > TARGETED_MS) {
        code = 3;
        flag = false;
    }
    const uint32_t form = (state & CHAR_STATE_TIMED) ? EVADE_TIMED : effect56 ? EVADE_EFFECT : EVADE_LOCAL;
    m_char->OrderEvade(form, code, flag);
    return true;
}

void CContext::TryJump() {
    const uint32_t state = m_char->GetStateFlags();
    if (!CanMove(true) && !(state & CHAR_STATE_NO_INPUT))
        return;
    // In the timed state a jump becomes order code 17, at most every 500 ms, and the ground and
    // readiness tests below do not apply.
    if (state & CHAR_STATE_TIMED) {
        if (Since(m_jumpMs) >= AIR_ACTION_MS) {
            m_char->OrderSendCode(17);
            m_jumpMs = Stamp();
        }
        return;
    }
    if (!(m_flags & MOVE_FLAG_GROUNDED) || Since(m_upMs) < AFTER_UP_MS || Since(m_jumpMs) < BETWEEN_JUMPS_MS ||
        !m_char->IsJumpReady())
        return;
    float velocity[3];
    m_char->GetVelocity(velocity);
    if (!(velocity[2] >= JUMP_Z_VELOCITY) && !(state & CHAR_STATE_NO_INPUT)) {
        const uint32_t agentState = m_char->GetAgentMovementState();
        if (agentState != 4 && agentState != 5)
            return;
        float position[3];
        m_char->GetPosition(position);
        // The probe lies a quarter second ahead at the present speed and 80 units lower. From (0,
        // 0, -200) at 400 units per second along x it is (100, 0, -120): its z is negative, so a
        // clear ray allows the jump. From z = -50 it would end at 30 and the jump is refused.
        const float probe[3] = {position[0] + 0.25f * velocity[0], position[1] + 0.25f * velocity[1],
                                position[2] + 80};
        if (!(probe[2] < 0) || m_world->RayHits(position, probe, MOVE_COLLISION_MASK))
            return;
    }
    if (m_char->IsCancellableOrderActive(1))
        m_char->CancelOrder(1, 1);
    // An active move order on track 0 is left running, so a jump does not cut the movement short.
    if (m_char->IsCancellableOrderActive(0) && !m_char->IsMoveOrderActive())
        m_char->CancelOrder(0, 1);
    m_char->OrderJump(m_flags & MOVE_FLAG_FORWARD_HELD);
    m_jumpMs = Stamp();
    m_flags &= ~MOVE_FLAG_JUMP_BUFFERED;
}

// Faces the character away from the camera, once per request. The stamp it sets keeps that facing
// for the next 500 ms.
void CContext::ApplyAboutFace() {
    float facing[3];
    const uint32_t mode = m_char->GetMovementMode();
    (void)ComputeCameraForward(facing, mode != 1);
    for (float& c : facing)
        c = -c;
    SendFacing(facing, true, nullptr);
    if (m_char->GetSpeed() == 0)
        Copy(facing, m_moving);
    if (IsSteering()) {
        // For a level facing this is the angle from the x axis: (1, 0) gives -90 + 90 = 0 and (0,
        // 1) gives 0 + 90 = 90. The clamp keeps rounding just past 1 from making acos return NaN.
        float degrees = std::acos(std::clamp(facing[1], -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        if (facing[0] > 0)
            degrees = -degrees;
        m_world->SetCameraYaw(degrees + 90.0f);
    }
    m_aboutFaceHoldMs = Stamp();
    m_flags &= ~MOVE_FLAG_ABOUT_FACE;
}

void CContext::FaceAgent(uint32_t agentId) {
    // The player's own input goes first: the call does nothing while a move or turn is held,
    // judged by what the last BuildInput left.
    if (!m_char || !m_world || !IsZero(m_move) || m_turn != 0)
        return;
    float target[3], position[3];
    if (!m_world->GetAgentPosition(agentId, target))
        return;
    m_char->GetPosition(position);
    float facing[3] = {target[0] - position[0], target[1] - position[1], 0};
    if (Normalize(facing))
        SendFacing(facing, true, nullptr);
}

// Gives the approach point if it is within 50 units, else the point 50 units along the camera's
// direction. The distance is only handed to GetApproachPoint and does not set how far ahead the
// point lies. Without a character or world, out is left unwritten.
void CContext::GetPointAhead(float out[3], float distance) {
    if (!m_char || !m_world)
        return;
    float position[3];
    m_char->GetPosition(position);
    float point[3];
    bool found = false;
    if (m_world->IsAutoTargeting() && distance != 0 && m_world->GetApproachPoint(distance, point)) {
        const float d[3] = {point[0] - position[0], point[1] - position[1], point[2] - position[2]};
        found = LengthSq(d) <= LOOK_AHEAD * LOOK_AHEAD;
    }
    if (!found) {
        float forward[3];
        (void)ComputeCameraForward(forward, m_char->GetMovementMode() != 1);
        for (unsigned k = 0; k < 3; ++k)
            point[k] = position[k] + LOOK_AHEAD * forward[k];
    }
    Copy(point, out);
    float facing[3] = {point[0] - position[0], point[1] - position[1], 0};
    float drivenFacing[3], drivenMoving[3];
    // Asking for the point also turns the character to it at once, unless the motion component
    // drives the facing or the point is straight above or below.
    if (Normalize(facing) && !m_char->DrivesMotion(drivenFacing, drivenMoving))
        SendFacing(facing, true, nullptr);
}

}  // namespace MovementClient
