#pragma once
// The movement context's world as far as the camera answers it: the
// camera's forward direction, turning its yaw, and the camera modes the
// movement context switches (4 dueling, 5 follow behind, 6 face movement).
// The rest (rays, selection, flags, sticks, the about-face hold and the
// target hand-over) goes to the world the owner passes in, if any.

#include "Vara/World/Move/MvCliContext.h"

class CWvCameraMoveWorld final : public MovementClient::IMoveWorld {
public:
    explicit CWvCameraMoveWorld(MovementClient::IMoveWorld* rest = nullptr) : m_rest(rest) {}

    bool GetCameraForward(float out[3]) override;
    bool IsCameraFree() override;
    // True while the camera's controller turns it after the character's
    // movement facing each frame (face movement, follow facing).
    bool IsCameraFollowing() override;
    void TurnCameraYaw(float radians) override;
    void SetCameraYaw(float degrees) override;
    void SetCameraFlag(uint32_t flag, bool on) override;
    void SetAboutFaceHold(bool on, float value) override {
        if (m_rest)
            m_rest->SetAboutFaceHold(on, value);
    }
    void SetCameraTarget(uint32_t agentId) override {
        if (m_rest)
            m_rest->SetCameraTarget(agentId);
    }
    bool RayHits(const float from[3], const float to[3], uint32_t mask) override {
        return m_rest && m_rest->RayHits(from, to, mask);
    }
    bool IsAutoTargeting() override { return m_rest && m_rest->IsAutoTargeting(); }
    uint32_t GetTarget() override { return m_rest ? m_rest->GetTarget() : 0; }
    uint32_t GetFollowAgent() override { return m_rest ? m_rest->GetFollowAgent() : 0; }
    bool GetAgentPosition(uint32_t agentId, float out[3]) override {
        return m_rest && m_rest->GetAgentPosition(agentId, out);
    }
    uint32_t GetDuelOpponent(float position[3], float* radius) override {
        return m_rest ? m_rest->GetDuelOpponent(position, radius) : 0;
    }
    bool GetApproachPoint(float distance, float out[3]) override {
        return m_rest && m_rest->GetApproachPoint(distance, out);
    }
    bool GetApproachFacing(float distance, float out[3]) override {
        return m_rest && m_rest->GetApproachFacing(distance, out);
    }
    bool GetUiFlag(uint32_t flag) override { return m_rest && m_rest->GetUiFlag(flag); }
    bool GetDevFlag(uint32_t flag) override { return m_rest && m_rest->GetDevFlag(flag); }
    void GetStick(uint32_t stick, float out[2]) override {
        if (m_rest)
            m_rest->GetStick(stick, out);
        else
            out[0] = out[1] = 0;
    }

private:
    MovementClient::IMoveWorld* m_rest;
};
