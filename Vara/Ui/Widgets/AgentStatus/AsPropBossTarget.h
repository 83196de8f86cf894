#pragma once
// The attack-target floaters: a target mark at every attack target in view
// (the attackable points of a prop boss), highlighted while it is the
// target or under the pointer, larger as the camera comes close and gone
// when it is far. The floater manager's attack-target manager makes one
// per attack target. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    PROP_BOSS_MSG_SET_AGENT = FRAME_MSG_EX,  // in: the agent id
    PROP_BOSS_MSG_GET_AGENT,                 // out: uint32_t agent id
};

// The mark's art, 128 x 128: the target's or the hovered one's, any other.
constexpr uint32_t AS_PROP_BOSS_ART_HIGHLIGHT = 16976328, AS_PROP_BOSS_ART = 16976329;
constexpr Coord2f AS_PROP_BOSS_DIMS{128, 128};
// Farther than this from the camera (or as far behind it) the mark hides.
constexpr float AS_PROP_BOSS_MAX_DEPTH = 5000.0f;

// The scale of a mark at a depth: 2 at the camera, down to 1 from 1000 on
// (behind the camera: 2).
float AsPropBossScale(float depth);

void AsPropBossTargetProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsPropBossTarget final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsPropBossTargetProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetAgent() const { return m_agent; }
    // The art of the last draw (0: none).
    uint32_t GetDrawnArt() const { return m_drawn; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);

    uint32_t m_agent = 0;
    uint32_t m_drawn = 0;
};

// One mark per attack target with a view. The agent-view context tells of
// character views only: the manager looks over the views each frame.
class CAsPropBossTargetManager final : public IAsFloaterSubManager {
public:
    void Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) override;
    void Shutdown() override { m_managerFrameId = 0; }
    bool GetChildPosition(uint32_t childFrameId, Coord3f* out) override;
    void PlaceChild(uint32_t childFrameId, const Rect2f& screen) override;
    void OnUpdate(float seconds) override;

    // The mark of an attack target, or 0.
    uint32_t GetTarget(uint32_t agentId) const;
    // Marks for the attack targets that have none, none for the agents
    // that went or are no attack targets.
    void Rescan();

private:
    uint32_t AgentOf(uint32_t childFrameId) const;
};

}  // namespace Ui::AgentStatus
