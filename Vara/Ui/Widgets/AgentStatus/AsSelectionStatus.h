#pragma once
// The selection status over an agent: while the agent is the target (or
// the player's designated agent) an icon that says what it is to the
// player, and while it is hovered a second icon that marks it as hovered,
// targeted or locked. The floating info bar of every agent places one.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_SELECTION_MSG_SET_AGENT = FRAME_MSG_EX,  // in: the agent id
    AS_SELECTION_MSG_SET_WORLD_MODE,            // in: 0 or 1
};

// The icons (art 128 x 128, content (44, 48, 84, 87)).
constexpr uint32_t AS_ICON_DESIGNATED = 196362, AS_ICON_GADGET = 197859, AS_ICON_TEAM = 908407;
constexpr uint32_t AS_ICON_HOSTILE_NEAR = 197857, AS_ICON_HOSTILE_FAR = 197858, AS_ICON_PARTY = 456228;
constexpr uint32_t AS_ICON_SQUAD = 197860, AS_ICON_FRIEND = 197856, AS_ICON_VIP = 456229;
constexpr uint32_t AS_MARK_TARGET_LOCKED = 197862, AS_MARK_TARGET = 197861, AS_MARK_HOVER_LOCKED = 197855,
                   AS_MARK_HOVER = 197854;

// What the icons read of the selection.
struct AsSelectionState {
    uint32_t target = 0, secondary = 0, hover = 0, locked = 0, designated = 0;
    uint32_t controlledAgent = 0;
    float skillRange = 0;
    Coord3f controlledPosition{0, 0, 0};
    bool keepsAttitude = true;
    bool showsTeamColor = false;
};
// The first icon's file (0: none) and the second's (0: none).
uint32_t AsSelectionIcon(const AsAgentFacts* facts, const AsSelectionState& state);
uint32_t AsSelectionMarker(const AsAgentFacts* facts, const AsSelectionState& state);

void AsSelectionStatusProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsSelectionStatus final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsSelectionStatusProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetAgent() const { return m_agent; }
    // The icons of the last draw.
    uint32_t GetDrawnIcon() const { return m_icon; }
    uint32_t GetDrawnMarker() const { return m_marker; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);

    uint32_t m_agent = 0;
    bool m_worldMode = false;
    uint32_t m_icon = 0, m_marker = 0;
};

}  // namespace Ui::AgentStatus
