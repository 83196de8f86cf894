// The selection status over an agent.

#include "Vara/Ui/Widgets/AgentStatus/AsSelectionStatus.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"

namespace Ui::AgentStatus {

namespace {

// Draws what floats over an agent: a selection icon with a hover marker, and a speech bubble that
// wipes in, stays and wipes out. For the icons, OnMsgEx takes the agent id, updates invalidate the
// frame, and Draw collects a fresh AsSelectionState for two free functions that pick the art. For
// the bubble, OnCreate makes the text child and sets up the wipe, Show fills the text and starts
// the wipe, and Update runs it until the bubble destroys its own frame. The wipe's callbacks carry
// the opacity to the text, while Draw uses it for the body and tail.
constexpr Coord2f AS_ICON_DIMS{128, 128};
// 40 wide and 39 high, with y counted down from the art's top; Draw flips it for the frame, where
// y grows upward.
constexpr Rect2f AS_ICON_CONTENT{44, 48, 84, 87};

// Id 0 means no agent, so an unset target or secondary of 0 matches nothing.
bool Targeted(uint32_t agent, const AsSelectionState& s) {
    return agent && (agent == s.target || agent == s.secondary);
}

}  // namespace

// The order of the tests is the precedence: designated wins even when the agent is not targeted,
// then the kind of object, then team colour, then attitude.
uint32_t AsSelectionIcon(const AsAgentFacts* facts, const AsSelectionState& state) {
    if (!facts)
        return 0;
    if (state.designated && facts->id == state.designated)
        return AS_ICON_DESIGNATED;
    if (!Targeted(facts->id, state))
        return 0;
    if (facts->type == AS_AGENT_GADGET || facts->type == AS_AGENT_ATTACK_TARGET)
        return AS_ICON_GADGET;
    // The team icon is chosen here without its colour; Draw looks the colour up and tints it.
    if (state.showsTeamColor)
        return AS_ICON_TEAM;
    uint32_t attitude = AsVisibleAttitude(facts, state.controlledAgent, state.target);
    // Without keepsAttitude, party and squad members fold into the plain player case and so get
    // the friend icon.
    if (!state.keepsAttitude && (attitude == AS_VISIBLE_PARTY || attitude == AS_VISIBLE_SQUAD))
        attitude = AS_VISIBLE_PLAYER;
    switch (attitude) {
    case AS_VISIBLE_SELF:
    case AS_VISIBLE_FLAGGED:
    case AS_VISIBLE_HOSTILE:
    case AS_VISIBLE_NONE:
    case AS_VISIBLE_SPECIAL: {
        const Coord3f a = facts->position, b = state.controlledPosition;
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        // Squares are compared, which spares the root, and the edge counts as near: an offset of
        // (300, 400, 0) with a range of 500 gives 250000 <= 250000.
        const bool near = dx * dx + dy * dy + dz * dz <= state.skillRange * state.skillRange;
        return near ? AS_ICON_HOSTILE_NEAR : AS_ICON_HOSTILE_FAR;
    }
    case AS_VISIBLE_PARTY: return AS_ICON_PARTY;
    case AS_VISIBLE_SQUAD: return AS_ICON_SQUAD;
    case AS_VISIBLE_PLAYER:
    case AS_VISIBLE_FRIENDLY:
    case AS_VISIBLE_NEUTRAL: return AS_ICON_FRIEND;
    case AS_VISIBLE_VIP: return AS_ICON_VIP;
    default: return AS_ICON_GADGET;
    }
}

// Gives a marker to the hovered agent alone, and none to items. Being targeted and being locked
// are independent, which makes the four results.
uint32_t AsSelectionMarker(const AsAgentFacts* facts, const AsSelectionState& state) {
    if (!facts || facts->type == AS_AGENT_ITEM)
        return 0;
    // The id is tested for 0 first, or an agent without an id would match an empty hover.
    if (!facts->id || facts->id != state.hover)
        return 0;
    const bool locked = state.locked && state.locked == facts->id;
    if (Targeted(facts->id, state))
        return locked ? AS_MARK_TARGET_LOCKED : AS_MARK_TARGET;
    return locked ? AS_MARK_HOVER_LOCKED : AS_MARK_HOVER;
}

void CAsSelectionStatus::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CAsSelectionStatus::OnDestroy() { CtlArtForget(m_frameId); }

// Asks for the content's 40 x 39, not the art's 128 x 128, so at native size Draw's scale is 1.
void CAsSelectionStatus::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AS_ICON_CONTENT.x1 - AS_ICON_CONTENT.x0, AS_ICON_CONTENT.y1 - AS_ICON_CONTENT.y0};
}

void CAsSelectionStatus::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // Cleared before the early return, so the getters report 0 when nothing was drawn.
    m_icon = m_marker = 0;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_agent || !env.Facts(m_agent, &facts))
        return;
    CAsController* controller = AsControllerGet();
    AsSelectionState state;
    state.target = env.Target();
    state.hover = env.Hover();
    state.locked = env.Locked();
    state.controlledAgent = env.ControlledAgent();
    state.skillRange = env.SkillRange();
    AsAgentFacts controlled;
    // With no controlled character the position keeps its default, the origin.
    if (AsControlledFacts(&controlled))
        state.controlledPosition = controlled.position;
    state.keepsAttitude = controller->GetFloaterKeepsAttitude();
    state.showsTeamColor = controller->GetFloaterShowsTeamColor(m_agent);
    m_icon = AsSelectionIcon(&facts, state);
    m_marker = AsSelectionMarker(&facts, state);
    // The art's content rectangle fills the frame: the whole art reaches
    // past it on every side.
    const float sx = (rect.x1 - rect.x0) / (AS_ICON_CONTENT.x1 - AS_ICON_CONTENT.x0);
    const float sy = (rect.y1 - rect.y0) / (AS_ICON_CONTENT.y1 - AS_ICON_CONTENT.y0);
    // With a rect of 80 x 78 at the origin both scales are 2: x runs from -88 to 168 and y from
    // -82 to 174, which is 256 each way. The art's bottom spare, 128 - 87, goes under y0 and its
    // top spare, 48, over y1.
    const Rect2f model{rect.x0 - AS_ICON_CONTENT.x0 * sx, rect.y0 - (AS_ICON_DIMS.y - AS_ICON_CONTENT.y1) * sy,
                       rect.x1 + (AS_ICON_DIMS.x - AS_ICON_CONTENT.x1) * sx, rect.y1 + AS_ICON_CONTENT.y0 * sy};
    uint32_t color = 0xFFFFFFFF, team = 0;
    // A failed lookup leaves white, which is also what the marker is drawn with.
    if (state.showsTeamColor && AsGetTeamColor(m_agent, &team))
        color = team;
    if (m_icon)
        AsDrawArtWhole(m_frameId, 0, model, color, m_icon, AS_ICON_DIMS);
    if (m_marker)
        AsDrawArtWhole(m_frameId, 1, model, 0xFFFFFFFF, m_marker, AS_ICON_DIMS);
}

void CAsSelectionStatus::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case AS_SELECTION_MSG_SET_AGENT: {
        // The id travels in the pointer value itself, so the pointer must not be dereferenced.
        const auto agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        // Sending the same agent again costs no redraw.
        if (agent != m_agent) {
            m_agent = agent;
            FrameInvalidate(m_frameId);
        }
        break;
    }
    case AS_SELECTION_MSG_SET_WORLD_MODE: {
        const bool on = reinterpret_cast<uintptr_t>(in) != 0;
        if (on != m_worldMode) {
            m_worldMode = on;
            FrameInvalidate(m_frameId);
        }
        break;
    }
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAsSelectionStatus::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    // Target, hover, lock and range can change without a message to this frame, so it redraws on
    // each update while it has an agent.
    case FRAME_MSG_UPDATE:
        if (m_agent)
            FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

void AsSelectionStatusProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsSelectionStatus>::Proc(hdr, in, out);
}

// ---- the speech bubble ----

namespace {

// The text child's styles: measured and placed by the bubble, drawn over
// the world in world mode.
constexpr uint32_t AS_BUBBLE_TEXT_STYLE = 0x30, AS_BUBBLE_TEXT_STYLE_WORLD = 0x230;
// The same bit that sets the world text style 0x230 apart from 0x30; OnCreate reads it off the
// bubble and passes it down to the text.
constexpr uint32_t AS_BUBBLE_STYLE_WORLD = 0x200;
// The tail's square under the body's left part, and how far the body
// reaches down over it.
constexpr float AS_BUBBLE_TAIL = 40, AS_BUBBLE_TAIL_LEFT = 12, AS_BUBBLE_BODY_BOTTOM = 28;

}  // namespace

uint32_t AsBubbleTextColor(uint32_t kind) { return kind == 1 ? 0xFFFFFFFF : 0xFF000000; }

// Follows the in tween while wiping in or shown, and one minus the out tween otherwise: an out
// tween of 0.25 leaves 0.75.
float CAsSpeechBubble::TextOpacity() const {
    const uint32_t state = m_wipe.GetWipeState();
    return state == WIPE_STATE_IN || state == WIPE_STATE_SHOWN ? m_wipe.InTween() : 1 - m_wipe.OutTween();
}

void CAsSpeechBubble::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    m_wipe.Init(AS_BUBBLE_WIPE_SECONDS, AS_BUBBLE_WIPE_SECONDS, this);
    const bool world = FrameTestStyles(m_frameId, AS_BUBBLE_STYLE_WORLD) != 0;
    // The line's links (the speaker's name among them) shown as the chat
    // shows them.
    const uint32_t text = FrameCreate(m_frameId, world ? AS_BUBBLE_TEXT_STYLE_WORLD : AS_BUBBLE_TEXT_STYLE,
                                      AS_BUBBLE_CHILD_TEXT, CtlTextDataLinkProc, nullptr);
    FrameSetDepth(text, 0);
    // Colour and font belong to the text control inside the link control, so they are set there,
    // if it exists.
    if (const uint32_t inner = FrameGetChild(text, CTL_TEXT_DATA_LINK_CHILD_TEXT)) {
        CtlTextSetColor(inner, 0xFF000000);
        CtlTextSetFont(inner, AS_BUBBLE_FONT);
    }
    // Hidden until the wipe's callbacks raise it.
    FrameSetOpacity(text, 0);
}

uint32_t CAsSpeechBubble::TextFrame() const {
    const uint32_t control = FrameGetChild(m_frameId, AS_BUBBLE_CHILD_TEXT);
    return control ? FrameGetChild(control, CTL_TEXT_DATA_LINK_CHILD_TEXT) : 0;
}

void CAsSpeechBubble::OnDestroy() { CtlArtForget(m_frameId); }

void CAsSpeechBubble::Show(const AsBubbleRecord& record) {
    // Both wipes come out of the record's time: 4 seconds give 3.5 shown. Below half a second the
    // result is negative, and Update starts wiping out as soon as it finds the bubble shown.
    m_displaySeconds = record.seconds - AS_BUBBLE_WIPE_SECONDS - AS_BUBBLE_WIPE_SECONDS;
    m_kind = record.kind;
    // An empty text leaves the child's earlier words in place.
    if (const uint32_t control = FrameGetChild(m_frameId, AS_BUBBLE_CHILD_TEXT); control && !record.text.IsEmpty())
        CtlTextDataLinkSetText(control, record.text.words);
    if (const uint32_t text = TextFrame())
        CtlTextSetColor(text, AsBubbleTextColor(record.kind));
    m_wipe.SetState(WIPE_STATE_IN);
    m_speaker = record.speaker;
    m_attachment = record.attachment;
    m_secondAgent = record.secondAgent;
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

// Reads the present state instead of the argument, which lets OnWipeTweensChanged reuse it for
// each tween step.
void CAsSpeechBubble::OnWipeStateChanged(uint32_t prevState) {
    (void)prevState;
    if (const uint32_t text = FrameGetChild(m_frameId, AS_BUBBLE_CHILD_TEXT))
        FrameSetOpacity(text, TextOpacity());
}

void CAsSpeechBubble::OnWipeTweensChanged(float prevInTween, float prevOutTween) {
    (void)prevInTween, (void)prevOutTween;
    OnWipeStateChanged(m_wipe.GetWipeState());
    FrameInvalidate(m_frameId);
}

void CAsSpeechBubble::Update(float seconds) {
    const uint32_t state = m_wipe.GetWipeState();
    // The countdown runs in the shown state alone, so slow wipes do not eat into it. When it
    // passes zero the wipe out begins on the next update, which also advances it by that update's
    // time.
    if (state == WIPE_STATE_SHOWN && m_displaySeconds > 0) {
        m_displaySeconds -= seconds;
    } else if (state == WIPE_STATE_SHOWN) {
        m_wipe.SetState(WIPE_STATE_OUT);
        m_wipe.Advance(seconds);
    } else {
        m_wipe.Advance(seconds);
    }
    // The state is read again because Advance may just have ended the wipe. Once the frame is
    // destroyed the function must return without touching it.
    if (m_wipe.GetWipeState() == WIPE_STATE_HIDDEN) {
        FrameDestroy(m_frameId);
        return;
    }
    FrameInvalidate(m_frameId);
}

void CAsSpeechBubble::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t text = FrameGetChild(m_frameId, AS_BUBBLE_CHILD_TEXT);
    // The text is measured against the widest line before the margins are added: text of 120 x 16
    // gives a bubble of 160 x 66.
    const Coord2f size = text ? FrameMeasure(text, Coord2f{AS_BUBBLE_TEXT_WIDTH, 0}) : Coord2f{0, 0};
    *record->nativeSize = Coord2f{size.x + AS_BUBBLE_MARGIN_LEFT + AS_BUBBLE_MARGIN_RIGHT,
                                  size.y + AS_BUBBLE_MARGIN_BOTTOM + AS_BUBBLE_MARGIN_TOP};
}

void CAsSpeechBubble::OnArrange(FrameArrangeRecord* record) {
    const uint32_t text = FrameGetChild(m_frameId, AS_BUBBLE_CHILD_TEXT);
    if (!text)
        return;
    // y grows upward: the wide margin is the bottom's, over the tail.
    const Rect2f inner{AS_BUBBLE_MARGIN_LEFT, AS_BUBBLE_MARGIN_BOTTOM, record->width - AS_BUBBLE_MARGIN_RIGHT,
                       record->height - AS_BUBBLE_MARGIN_TOP};
    // Keeps the rectangle from turning inside out: at a width of 30 the right edge would be 20,
    // left of 30, so it is raised to 30.
    FrameSetRect(text, Rect2f{inner.x0, inner.y0, std::max(inner.x1, inner.x0), std::max(inner.y1, inner.y0)});
}

void CAsSpeechBubble::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    const float opacity = std::clamp(TextOpacity(), 0.0f, 1.0f);
    // Written as negated tests so that a NaN also ends the draw.
    if (!(opacity > 0) || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0))
        return;
    const uint32_t color = AsMulAlpha(0xFFFFFFFF, opacity);
    const uint32_t body = m_kind == 1 ? AS_BUBBLE_BODY_LIGHT : AS_BUBBLE_BODY;
    // The body about the text, the tail below its left part pointing down
    // at the speaker; the body's art is stretched, the tail kept square.
    AsDrawArtWhole(m_frameId, 0, Rect2f{rect.x0, rect.y0 + AS_BUBBLE_BODY_BOTTOM, rect.x1, rect.y1}, color, body,
                   AS_BUBBLE_BODY_DIMS);
    // The tail is 40 high and the body starts at 28, so they overlap by 12 and leave no gap. Its
    // size and left offset stay fixed however wide the text makes the body.
    AsDrawArtWhole(m_frameId, 1,
                   Rect2f{rect.x0 + AS_BUBBLE_TAIL_LEFT, rect.y0, rect.x0 + AS_BUBBLE_TAIL_LEFT + AS_BUBBLE_TAIL,
                          rect.y0 + AS_BUBBLE_TAIL},
                   color, m_kind == 1 ? AS_BUBBLE_TOP : AS_BUBBLE_SIDE, Coord2f{64, 64});
}

void CAsSpeechBubble::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    // A missing time counts as zero seconds, so nothing advances.
    case FRAME_MSG_UPDATE: Update(in ? *static_cast<const float*>(in) : 0.0f); break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    default: break;
    }
}

void AsSpeechBubbleProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsSpeechBubble>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
