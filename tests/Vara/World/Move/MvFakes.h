/*
 * Stands in for the movement context's two collaborators, so a test sets public fields, runs the
 * context and compares the text lines that come out. Nothing feeds back: an order or camera call
 * is only noted, and position, velocity, order flags and camera direction stay as they were until
 * the test changes them. Ray queries are kept in a string of their own, apart from the orders.
 * Vectors are written with three decimals, which lets expected lines be compared as exact text.
 */
#pragma once
// A controlled character and a world for the movement context's tests: the
// character answers from plain fields and writes every order it is given
// as one line; the world answers the camera, ray and selection queries from
// fields and writes the camera calls as lines too. The client clock is a
// variable the tests set.

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "Core/Platform/Common/Time.h"
#include "Vara/World/Move/MvCliContext.h"
#include "tests/Support/TestLines.h"

namespace mvtest {

// Atomic: the platform's timer thread reads the clock too.
inline std::atomic<uint32_t> g_nowMs{1000};
// Relaxed order is enough because the clock is a single number and no other data is published
// through it.
inline uint32_t FakeNow() { return g_nowMs.load(std::memory_order_relaxed); }

// Adding 0.0 turns a negative zero into a plain zero before printing. Text past 63 characters is
// cut off, which only very large coordinates can reach.
inline std::string Vec(const float v[3]) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.3f %.3f %.3f)", static_cast<double>(v[0]) + 0.0,
                  static_cast<double>(v[1]) + 0.0, static_cast<double>(v[2]) + 0.0);
    // No "-0.000".
    std::string out = text;
    // A small negative value still rounds to a signed zero: -0.0004 prints as "-0.000" and becomes
    // "0.000" here. With exactly three decimals a match is always a whole number, and the
    // replacement cannot match again, so the loop ends.
    for (size_t at; (at = out.find("-0.000")) != std::string::npos;)
        out.replace(at, 6, "0.000");
    return out;
}

class CFakeCharacter final : public MovementClient::IMoveCharacter, public CTestLines {
public:
    bool alive = true, downed = false, held = false, jumpReady = true, viewAllowsUp = false;
    uint32_t mode = 0, stateFlags = 0, agentState = 0, jumpCount = 0, jumpLimit = 1;
    uint32_t effects[4] = {};
    float position[3] = {0, 0, -200};
    float velocity[3] = {0, 0, 0};
    float facing[3] = {1, 0, 0};
    float speed = 0;
    bool targeted0 = false, targeted1 = false, cancellable0 = false, cancellable1 = false, moveOrder = false;
    float orderDistance = 0;

    bool IsAlive() const override { return alive; }
    bool IsDowned() const override { return downed; }
    uint32_t GetMovementMode() const override { return mode; }
    uint32_t GetStateFlags() const override { return stateFlags; }
    // Unused slots hold 0, so asking for effect 0 answers true until all four slots are filled.
    bool HasEffect(uint32_t effect) const override {
        for (uint32_t e : effects)
            if (e == effect)
                return true;
        return false;
    }
    bool IsHeldByControlEffect() const override { return held; }
    bool IsJumpReady() const override { return jumpReady; }
    uint32_t GetAgentId() const override { return 40; }
    bool ViewAllowsUp() const override { return viewAllowsUp; }
    uint32_t GetAgentMovementState() const override { return agentState; }
    void GetPosition(float out[3]) const override { std::copy_n(position, 3, out); }
    void GetVelocity(float out[3]) const override { std::copy_n(velocity, 3, out); }
    void GetFacing(float out[3]) const override { std::copy_n(facing, 3, out); }
    // Stays zero whatever the velocity field holds.
    void GetMoving(float out[3]) const override { std::fill_n(out, 3, 0.0f); }
    float GetSpeed() const override { return speed; }
    uint32_t GetJumpCount() const override { return jumpCount; }
    uint32_t GetJumpLimit() const override { return jumpLimit; }
    bool HasActiveOrder(uint32_t) const override { return false; }
    bool IsCancellableOrderActive(uint32_t track) const override { return track ? cancellable1 : cancellable0; }
    bool IsMoveOrderActive() const override { return moveOrder; }
    // Track 0 answers for an order on either track, any other track for targeted1 alone. With only
    // targeted1 set both tracks say true; with only targeted0 set just track 0 does. The
    // cancellable flags above are kept strictly apart.
    bool IsTargetedOrderActive(uint32_t track) const override { return track ? targeted1 : targeted1 || targeted0; }
    uint32_t GetTargetedOrderValue() const override { return 0; }
    float GetActiveOrderDistance() const override { return orderDistance; }
    // The order flags stay set after a cancel, so a test that expects the order to be gone must
    // clear them itself.
    void CancelOrder(uint32_t track, uint32_t reason) override {
        lines.push_back("cancel " + std::to_string(track) + " " + std::to_string(reason));
    }
    void OrderMove(const float direction[3], const float f[3]) override {
        lines.push_back("move " + Vec(direction) + " " + Vec(f));
    }
    void OrderFace(const float f[3]) override { lines.push_back("face " + Vec(f)); }
    void OrderTurnRate(float turn) override {
        char text[32];
        // This does not pass through Vec, so a tiny negative turn is written as "turn -0.000".
        std::snprintf(text, sizeof text, "turn %.3f", static_cast<double>(turn));
        lines.push_back(text);
    }
    void OrderStop() override { lines.push_back("stop"); }
    void OrderUp() override { lines.push_back("up"); }
    void OrderJump(bool forward) override { lines.push_back(forward ? "jump forward" : "jump"); }
    void OrderEvade(uint32_t form, uint32_t direction, bool flag) override {
        lines.push_back("evade " + std::to_string(form) + " " + std::to_string(direction) + (flag ? " flag" : ""));
    }
    void OrderApproachPoint(uint32_t target, const float point[3]) override {
        lines.push_back("approach " + std::to_string(target) + " " + Vec(point));
    }
    void OrderMoveToPoint(const float point[3]) override { lines.push_back("to " + Vec(point)); }
    void OrderSendCode(uint32_t type) override { lines.push_back("code " + std::to_string(type)); }
};

class CFakeWorld final : public MovementClient::IMoveWorld, public CTestLines {
public:
    float camera[3] = {1, 0, 0};
    bool cameraFree = false, cameraFollowing = false, autoTargeting = false, rayHits = false;
    bool uiFlag33 = false, uiFlag35 = false, devFlag3 = false;
    uint32_t target = 0, follow = 0, duel = 0;
    float duelPosition[3] = {};
    // Level with the character's default position and 100 units ahead along its default facing.
    float approach[3] = {100, 0, -200};
    float stick0[2] = {0, 0};
    std::string rays;

    // Turns the camera to a yaw in degrees (level).
    void SetYaw(float degrees) {
        // Yaw is measured from +x toward +y: 0 gives (1, 0, 0) and 90 gives about (0, 1, 0).
        const float a = degrees * 3.14159265f / 180.0f;
        camera[0] = std::cos(a), camera[1] = std::sin(a), camera[2] = 0;
    }
    bool GetCameraForward(float out[3]) override {
        std::copy_n(camera, 3, out);
        return true;
    }
    bool IsCameraFree() override { return cameraFree; }
    bool IsCameraFollowing() override { return cameraFollowing; }
    void TurnCameraYaw(float) override {}
    // Rounded before the cast, so 89.9999 is written as 90 and float noise stays out of the
    // expected text. The camera vector does not follow; a test calls SetYaw for that.
    void SetCameraYaw(float degrees) override { lines.push_back("yaw " + std::to_string(static_cast<int>(std::lround(degrees)))); }
    void SetCameraFlag(uint32_t flag, bool on) override {
        lines.push_back("camera flag " + std::to_string(flag) + (on ? " on" : " off"));
    }
    void SetAboutFaceHold(bool on, float) override { lines.push_back(on ? "hold on" : "hold off"); }
    void SetCameraTarget(uint32_t agent) override { lines.push_back("camera target " + std::to_string(agent)); }
    bool RayHits(const float from[3], const float to[3], uint32_t mask) override {
        // Appended on each query and never emptied here, so a test clears it between phases. One
        // rayHits answer serves all rays, whatever their ends or mask.
        rays += "ray " + Vec(from) + " " + Vec(to) + " " + std::to_string(mask) + "\n";
        return rayHits;
    }
    bool IsAutoTargeting() override { return autoTargeting; }
    uint32_t GetTarget() override { return target; }
    uint32_t GetFollowAgent() override { return follow; }
    // The agent id is ignored, and the point is the same one GetApproachPoint returns.
    bool GetAgentPosition(uint32_t, float out[3]) override {
        std::copy_n(approach, 3, out);
        return true;
    }
    // Position and radius are filled in even when duel is 0, so the caller has to decide by the
    // returned id.
    uint32_t GetDuelOpponent(float position[3], float* radius) override {
        std::copy_n(duelPosition, 3, position);
        *radius = 10;
        return duel;
    }
    bool GetApproachPoint(float, float out[3]) override {
        std::copy_n(approach, 3, out);
        return true;
    }
    bool GetApproachFacing(float, float out[3]) override {
        out[0] = 1, out[1] = 0, out[2] = 0;
        return true;
    }
    bool GetUiFlag(uint32_t flag) override { return (flag == 33 && uiFlag33) || (flag == 35 && uiFlag35); }
    bool GetDevFlag(uint32_t flag) override { return flag == 3 && devFlag3; }
    void GetStick(uint32_t stick, float out[2]) override {
        out[0] = stick == 0 ? stick0[0] : 0;
        out[1] = stick == 0 ? stick0[1] : 0;
    }
};

}  // namespace mvtest
