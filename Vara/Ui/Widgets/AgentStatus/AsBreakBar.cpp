// The break bar of an agent.

#include "Vara/Ui/Widgets/AgentStatus/AsBreakBar.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

namespace {

// Shows the break bar of one combatant at a time. SetAgent binds the combatant and takes its bar
// as it stands; the notifications then move m_target, Advance springs m_value toward it on each
// update, and Draw paints m_value together with the bar's current state. Unbind must run before
// another combatant is taken or the frame goes, since the combatant holds this object as a
// listener. m_hasBar and m_barId tell a change of the held bar from the arrival of a new one.
constexpr Rect2f AS_BREAK_BAR_INNER{15, 7, 231, 21};
constexpr Coord2f AS_BREAK_BAR_DIMS{256, 32};
constexpr Rect2f AS_BREAK_BAR_BROKEN_INNER{1, 1, 331, 19};
constexpr Coord2f AS_BREAK_BAR_BROKEN_DIMS{512, 32};
constexpr Coord2f AS_BREAK_BAR_ICON_DIMS{32, 32};
constexpr uint32_t AS_BREAK_BAR_STATE_OVERLAY = 2;
constexpr uint32_t AS_BREAK_BAR_TOOLTIP_CHILD = 100;
constexpr uint32_t AS_BREAK_BAR_TOOLTIP_STYLE = 512;
// The first pair is used in state 0, the second in any other state. The top byte is the opacity.
constexpr uint32_t INTACT_BACK = 0xFF0D2501, INTACT_FILL = 0xFF53A698;
constexpr uint32_t BROKEN_BACK = 0xFF401508, BROKEN_FILL = 0xFFCC8552;

// A placed rectangle never turns inside out.
Rect2f Ordered(Rect2f r) {
    // A frame narrower than the fixed insets used in Draw would put x1 left of x0. The rectangle
    // then collapses to zero width at x0.
    r.x1 = std::max(r.x1, r.x0);
    r.y1 = std::max(r.y1, r.y0);
    return r;
}

// The art whose inner rectangle (texels of dims) covers the placed
// rectangle: its border reaches beyond it.
Rect2f MapInner(const Rect2f& placed, const Rect2f& inner, Coord2f dims) {
    // Placing the inner rectangle {15, 7, 231, 21} of a 256 by 32 art on {0, 0, 108, 14} gives sx
    // = 0.5 and sy = 1. The whole art then covers {-7.5, -7, 120.5, 25}, which is 128 by 32.
    const float sx = (placed.x1 - placed.x0) / (inner.x1 - inner.x0);
    const float sy = (placed.y1 - placed.y0) / (inner.y1 - inner.y0);
    return Rect2f{placed.x0 - inner.x0 * sx, placed.y0 - inner.y0 * sy, placed.x1 + (dims.x - inner.x1) * sx,
                  placed.y1 + (dims.y - inner.y1) * sy};
}

bool Defeated(const CombatClient::ICombatant* combatant) {
    const CharClient::CCharacter* character = combatant->GetCharacter();
    // A combatant without a character counts as not defeated, so its bar is still drawn.
    return character && character->IsDead();
}

}  // namespace


void CAsBreakBar::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0x100);
}

void CAsBreakBar::OnDestroy() {
    // The combatant can outlive the frame, so the listener has to be taken off before this object
    // goes.
    Unbind();
    CtlArtForget(m_frameId);
}

void CAsBreakBar::Unbind() {
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    m_combatant = nullptr;
    m_hasBar = false;
    m_barId = 0;
    // Value, target and velocity are cleared together, which leaves the spring at rest. m_agent is
    // not touched; callers set it themselves.
    m_value = m_target = m_velocity = 0;
}

void CAsBreakBar::SetAgent(uint32_t agentId) {
    ASSERTMSG(agentId, "agent");
    // This runs even when the agent is the same, so a repeated call looks the combatant up again
    // and rereads its bar.
    Unbind();
    m_agent = agentId;
    m_combatant = agentId ? AsEnv().Combatant(agentId) : nullptr;
    if (m_combatant) {
        m_combatant->AddCombatantNotify(this);
        if (const CombatClient::BreakBar* bar = m_combatant->GetBreakBar()) {
            m_hasBar = true;
            m_barId = bar->id;
            // Shown value and target start equal, so a bar that was already part drained appears
            // at its level without an animation.
            m_value = m_target = std::clamp(bar->value, 0.0f, 1.0f);
        }
    }
    FrameInvalidate(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

void CAsBreakBar::OnBreakBarChanged(CombatClient::ICombatant* combatant) {
    if (combatant != m_combatant)
        return;
    const CombatClient::BreakBar* bar = combatant->GetBreakBar();
    if (!bar)
        return;
    const float value = std::clamp(bar->value, 0.0f, 1.0f);
    // A new bar (the first, or another one while one is held: the server's
    // latest word) starts where it stands; changes of the held one drain.
    if (!m_hasBar || bar->id != m_barId) {
        m_value = value;
        // Speed left over from the previous bar would otherwise carry the new one away from its
        // starting value.
        m_velocity = 0;
    }
    m_hasBar = true;
    m_barId = bar->id;
    // For the held bar just the target moves. A drop from 0.8 to 0.5 leaves m_value at 0.8, and
    // Advance brings it down over the next updates.
    m_target = value;
    FrameInvalidate(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

void CAsBreakBar::OnBreakBarRemoved(CombatClient::ICombatant* combatant) {
    if (combatant != m_combatant)
        return;
    // The combatant stays bound, so a later OnBreakBarChanged can bring a bar back.
    m_hasBar = false;
    m_barId = 0;
    m_value = m_target = m_velocity = 0;
    FrameInvalidate(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

void CAsBreakBar::OnCombatantDestroyed(CombatClient::ICombatant* combatant) {
    if (combatant != m_combatant)
        return;
    Unbind();
    FrameInvalidate(m_frameId);
}

void CAsBreakBar::OnMeasure(FrameMeasureRecord* record) {
    // The height follows the width: a limit of 108 gives a bar of 108 by 7. A tighter height limit
    // cuts the height alone and leaves the width.
    const float width = std::min(AS_BREAK_BAR_NATIVE_WIDTH, record->maxWidth);
    const float height = std::min(record->maxHeight, AS_BREAK_BAR_NATIVE_HEIGHT * width / AS_BREAK_BAR_NATIVE_WIDTH);
    *record->nativeSize = Coord2f{width, height};
}

void CAsBreakBar::Advance(float elapsed) {
    // The target is read again on each update, so the meter follows the bar even if its value
    // moved without a notification.
    if (m_combatant && m_hasBar)
        if (const CombatClient::BreakBar* bar = m_combatant->GetBreakBar())
            m_target = std::clamp(bar->value, 0.0f, 1.0f);
    const float before = m_value;
    // A negative time step is treated as zero. A redraw is asked for just when the value moved, so
    // a bar at rest costs none.
    CtlSpringStep(AS_BREAK_BAR_SMOOTH_TIME, std::max(elapsed, 0.0f), m_target, &m_value, &m_velocity);
    if (m_value != before) {
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }
}

void CAsBreakBar::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // The draw counters are reset before the early returns, so a draw that shows no bar reports
    // zero quads.
    m_drawnQuads = 0;
    m_drawnOverlay = false;
    if (!m_combatant || !m_hasBar || Defeated(m_combatant))
        return;
    const CombatClient::BreakBar* bar = m_combatant->GetBreakBar();
    if (!bar)
        return;
    const bool broken = bar->state != 0;
    const Rect2f meter = Ordered(Rect2f{rect.x0 + 16, rect.y0, rect.x1, rect.y1});
    const Rect2f art = MapInner(meter, AS_BREAK_BAR_INNER, AS_BREAK_BAR_DIMS);
    AsDrawArtWhole(m_frameId, 2, art, broken ? BROKEN_BACK : INTACT_BACK, AS_BREAK_BAR_ART_BACK, AS_BREAK_BAR_DIMS);
    ++m_drawnQuads;
    // The spring's value is clamped once more, so the fill can't reach outside the meter.
    const float fill = std::clamp(m_value, 0.0f, 1.0f);
    if (fill > 0) {
        // The fill covers the meter up to the fraction; its art's border
        // keeps the proportions of the whole bar's.
        const Rect2f part{meter.x0, meter.y0, meter.x0 + (meter.x1 - meter.x0) * fill, meter.y1};
        // The texture is cut at the same fraction as the quad, so the art is not squeezed. At a
        // fill of 0.5 it runs in u from 15/256 to (15 + 108)/256 = 123/256.
        const Rect2f texture{AS_BREAK_BAR_INNER.x0 / AS_BREAK_BAR_DIMS.x, AS_BREAK_BAR_INNER.y0 / AS_BREAK_BAR_DIMS.y,
                             (AS_BREAK_BAR_INNER.x0 + (AS_BREAK_BAR_INNER.x1 - AS_BREAK_BAR_INNER.x0) * fill) /
                                 AS_BREAK_BAR_DIMS.x,
                             AS_BREAK_BAR_INNER.y1 / AS_BREAK_BAR_DIMS.y};
        AsDrawArt(m_frameId, 3, part, texture, broken ? BROKEN_FILL : INTACT_FILL, AS_BREAK_BAR_ART_FILL,
                  AS_BREAK_BAR_DIMS);
        ++m_drawnQuads;
    }
    // This state is non-zero, so the meter beneath already has the broken colours. The overlay
    // lies over the fill on layer 3 and under the icon on layer 5.
    if (bar->state == AS_BREAK_BAR_STATE_OVERLAY) {
        const Rect2f placed = Ordered(Rect2f{rect.x0 + 12, rect.y0 - 14, rect.x1, rect.y1 - 10});
        AsDrawArtWhole(m_frameId, 4, MapInner(placed, AS_BREAK_BAR_BROKEN_INNER, AS_BREAK_BAR_BROKEN_DIMS),
                       0xFFFFFFFF, AS_BREAK_BAR_ART_BROKEN, AS_BREAK_BAR_BROKEN_DIMS);
        ++m_drawnQuads;
        m_drawnOverlay = true;
    }
    const Rect2f icon = Ordered(Rect2f{rect.x0 - 2, rect.y0 - 6, rect.x1 - 236, rect.y1 + 6});
    AsDrawArtWhole(m_frameId, 5, icon, 0xFFFFFFFF, broken ? AS_BREAK_BAR_ART_ICON_BROKEN : AS_BREAK_BAR_ART_ICON,
                   AS_BREAK_BAR_ICON_DIMS);
    ++m_drawnQuads;
}

void CAsBreakBar::ShowTooltip() {
    // The child code doubles as the test for an open tooltip, so repeated mouse messages don't
    // make a second one.
    if (!m_hasBar || FrameGetChild(m_frameId, AS_BREAK_BAR_TOOLTIP_CHILD))
        return;
    const TextCoded text = TextEncodeStr(AS_BREAK_BAR_TEXT_TOOLTIP);
    if (text.IsEmpty())
        return;
    CtlTooltipText tip{text.words, AS_BREAK_BAR_TOOLTIP_STYLE};
    CtlTooltipCreateText(m_frameId, AS_BREAK_BAR_TOOLTIP_CHILD, tip);
}

// The combat HUD hands its own bar the controlled character's agent.
void CAsBreakBar::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    uint32_t agent = 0;
    // False means that the message does not bind an agent, and the bar stays as it is.
    if (!HudPanelBindAgent(hdr, in, &agent))
        return;
    // No character (or one without its agent yet): the bar follows nothing.
    if (agent) {
        SetAgent(agent);
    } else {
        // Agent 0 can't go through SetAgent, which asserts a non-zero agent, so the binding is
        // undone here.
        Unbind();
        m_agent = 0;
        FrameInvalidate(m_frameId);
    }
}

void CAsBreakBar::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    // An update without a payload counts as no time passed.
    case FRAME_MSG_UPDATE: Advance(in ? *static_cast<const float*>(in) : 0.0f); break;
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in))
            ShowTooltip();
        else
            FrameDestroyIfValid(FrameGetChild(m_frameId, AS_BREAK_BAR_TOOLTIP_CHILD));
        break;
    default: break;
    }
}

void AsBreakBarProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsBreakBar>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
