#pragma once
// An agent's break bar: a meter that drains smoothly toward the bar's value,
// in one colour pair while intact and another once broken (with the broken
// overlay in state 2), an icon at its left end and a tooltip. It follows the
// agent's combatant (ICombatantNotify): the bar's arrival, its changes,
// its removal and the combatant's end. The target frames make it and call
// SetAgent. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCombatant.h"

namespace Ui::AgentStatus {

constexpr float AS_BREAK_BAR_SMOOTH_TIME = 0.2f;
constexpr float AS_BREAK_BAR_NATIVE_WIDTH = 216, AS_BREAK_BAR_NATIVE_HEIGHT = 14;
constexpr uint32_t AS_BREAK_BAR_TEXT_TOOLTIP = 422256;

// The art.
constexpr uint32_t AS_BREAK_BAR_ART_BACK = 16975992, AS_BREAK_BAR_ART_FILL = 16975994;
constexpr uint32_t AS_BREAK_BAR_ART_MASK = 16975993, AS_BREAK_BAR_ART_BROKEN = 17369526;
constexpr uint32_t AS_BREAK_BAR_ART_ICON = 16908549, AS_BREAK_BAR_ART_ICON_BROKEN = 17369436;

void AsBreakBarProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsBreakBar final : public CtlInstanceBase, private CombatClient::ICombatantNotify {
public:
    static constexpr FrameProc FRAME_PROC = AsBreakBarProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // The agent whose combatant's bar is shown (0: none).
    void SetAgent(uint32_t agentId);

    uint32_t GetAgent() const { return m_agent; }
    bool HasBar() const { return m_hasBar; }
    float GetShownValue() const { return m_value; }
    // What the last draw put in: the quads and whether the overlay was one.
    uint32_t GetDrawnQuads() const { return m_drawnQuads; }
    bool GetDrawnOverlay() const { return m_drawnOverlay; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    void OnBreakBarChanged(CombatClient::ICombatant* combatant) override;
    void OnBreakBarRemoved(CombatClient::ICombatant* combatant) override;
    void OnCombatantDestroyed(CombatClient::ICombatant* combatant) override;

    void Unbind();
    void Advance(float elapsed);
    void Draw(const Rect2f& rect);
    void ShowTooltip();

    uint32_t m_agent = 0;
    CombatClient::ICombatant* m_combatant = nullptr;
    bool m_hasBar = false;
    uint32_t m_barId = 0;
    float m_value = 0, m_target = 0, m_velocity = 0;
    uint32_t m_drawnQuads = 0;
    bool m_drawnOverlay = false;
};

}  // namespace Ui::AgentStatus
