// Agent debug floaters and their panels.

#include "Vara/Ui/Widgets/AgentDebug/AdFloater.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/AgentDebug/AdCharAiStatus.h"
#include "Vara/Ui/Widgets/AgentDebug/AdCharAnimationStatus.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/World/AgentSelection/AsContext.h"
#include "Vara/World/Development/DevContext.h"
#include "Vara/World/Move/MvCliContext.h"
#include "Vara/World/Move/MvProxy.h"

namespace Ui::AgentDebug {

namespace AdFile {

using AgentStatus::AsAgentFacts;
using AgentStatus::AsEnv;

// Builds a floater that shows debug panels for one agent, and implements most of those panels.
// CAdFloater creates its children by code; SetAgent sends each panel the agent id, or 0 where the
// panel does not apply to that kind of agent, and the panels then read the agent's facts
// themselves as messages arrive. A toggle reports to its owner through IAdToggleNotify, upon which
// the floater shows or hides panels and asks for a new layout, while a text panel rewrites its
// text. Measuring and arranging must skip the same hidden children. The y axis points up, so tops
// are computed from the height downwards.
constexpr uint32_t PANEL_STYLES = 0x30, TOGGLE_STYLES = 0x130, NAME_STYLES = 0x430;
constexpr uint32_t DEVELOPMENT_FLAG_FLOATERS_EXPANDED = 2;
constexpr uint32_t TEXT_SELECTION_NONE = 49800;
constexpr float SCORE_REFRESH_SECONDS = 0.25f;
constexpr float BRACKET_LENGTH = 6, BRACKET_THICKNESS = 3;
// The panels take their own size: the floater grows to them.
constexpr Coord2f UNBOUNDED{4096, 4096};

// Agent 0 fails here without a query, so callers handle "no subject" and "unknown agent" alike.
bool Facts(uint32_t agent, AsAgentFacts* out) { return agent && AsEnv().Facts(agent, out); }

// Attack targets share the gadget panels.
bool IsGadget(const AsAgentFacts& f) {
    return f.type == AgentStatus::AS_AGENT_GADGET || f.type == AgentStatus::AS_AGENT_ATTACK_TARGET;
}

// The id is packed into the message pointer; SendAgent does the reverse.
uint32_t AgentIn(void* in) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in)); }

// A panel's subject (message AD_PANEL_MSG_SET, the only one a panel
// takes): stored, with the per-frame update while there is one.
bool TakeSubject(uint32_t frame, const FrameMsgHeader* hdr, void* in, uint32_t* agent) {
    // A wrong message leaves subject and subscription untouched, and the false result keeps the
    // caller from refreshing.
    ASSERTMSG(hdr->msgId == AD_PANEL_MSG_SET, "No valid case for switch variable 'hdr.msgId'");
    if (hdr->msgId != AD_PANEL_MSG_SET)
        return false;
    *agent = AgentIn(in);
    // Dropping the subscription for agent 0 spares panels without a subject the work of each
    // frame.
    if (*agent)
        FrameSubscribeMsg(frame, FRAME_MSG_UPDATE);
    else
        FrameUnsubscribeMsg(frame, FRAME_MSG_UPDATE);
    return true;
}

void SendAgent(uint32_t parent, uint32_t code, uint32_t agent) {
    // A child that does not exist is passed over, so callers need not check which panels were
    // created.
    if (const uint32_t child = FrameGetChild(parent, code))
        FrameSendMsg(child, AD_PANEL_MSG_SET, reinterpret_cast<void*>(static_cast<uintptr_t>(agent)), nullptr);
}

// The panels of an expanded floater, in stacking order.
constexpr uint32_t STACKED[] = {AD_FLOATER_NAME,      AD_FLOATER_CHAR_HEALTH, AD_FLOATER_INITIATIVE,
                                AD_FLOATER_ANIMATION, AD_FLOATER_AI,          AD_FLOATER_MOVEMENT,
                                AD_FLOATER_GADGET_INFO, AD_FLOATER_SELECTION_SCORE};
// Ample for the longest line: "Initiative " takes 11 characters, two ints at most 11 each and the
// slash one, 34 in all plus the terminator.
constexpr unsigned INITIATIVE_CHARS = 64;

// Two quads per corner, each reaching past the corner along one edge.
void Brackets(uint32_t frame, const Rect2f& r, uint32_t color, uint32_t layer) {
    // The marks lie wholly outside the rectangle. For one from 0 to 100 on both axes, the top left
    // corner gets an upright quad at x -3..0, y 97..103 and a flat one at x -3..3, y 100..103;
    // each is 6 long, and they overlap in the 3 by 3 square beyond the corner.
    const float l = BRACKET_LENGTH, t = BRACKET_THICKNESS;
    const Rect2f quads[] = {
        {r.x0 - t, r.y1 - l + t, r.x0, r.y1 + t}, {r.x0 - t, r.y1, r.x0 + l - t, r.y1 + t},   // top left
        {r.x1, r.y1 - l + t, r.x1 + t, r.y1 + t}, {r.x1 - l + t, r.y1, r.x1 + t, r.y1 + t},   // top right
        {r.x0 - t, r.y0 - t, r.x0, r.y0 + l - t}, {r.x0 - t, r.y0 - t, r.x0 + l - t, r.y0},   // bottom left
        {r.x1, r.y0 - t, r.x1 + t, r.y0 + l - t}, {r.x1 - l + t, r.y0 - t, r.x1 + t, r.y0},   // bottom right
    };
    for (const Rect2f& q : quads)
        CtlAddSolidQuad(frame, q, color, layer);
}

}  // namespace AdFile
using namespace AdFile;

// ---- the expand toggle ----

void CAdExpandToggle::OnCreate(void*) {
    // The button is child 0, the code by which the other methods find it. "+" is the sign of the
    // collapsed state.
    const uint32_t button = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, 0, CtlBtnProc, nullptr);
    CtlBtnSetDecodedText(button, u"+");
}

void CAdExpandToggle::OnArrange(FrameArrangeRecord* record) {
    // Keeps the button a fixed square in the top left corner however tall the toggle frame is.
    if (const uint32_t button = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(button, Coord2f{0, record->height - AD_ANCHOR}, Coord2f{AD_ANCHOR, AD_ANCHOR});
}

void CAdExpandToggle::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    const auto* note = static_cast<const FrameNotifyRecord*>(in);
    if (note->childCode == 0 && note->notifyId == 3)
        SetExpanded(!IsExpanded());
}

// Flag, sign and owner are updated in that order, because owners ask IsExpanded from within
// OnToggle. The owner is told on every call, also when the state does not change or when code
// rather than a click set it.
void CAdExpandToggle::SetExpanded(bool on) {
    // Bit 0 is the expanded state; the other flags are kept.
    m_flags = on ? m_flags | 1 : m_flags & ~1u;
    if (const uint32_t button = FrameGetChild(m_frameId, 0))
        CtlBtnSetDecodedText(button, on ? u"-" : u"+");
    if (m_notifyTarget)
        static_cast<IAdToggleNotify*>(m_notifyTarget)->OnToggle(m_frameId);
}

// ---- health bars ----

AdHealthParts AdHealthSplit(float maximum, float current, float smoothed, float width, float pixel) {
    // Splits the width into three parts that add up to it. With maximum 1, width 100, current 0.6
    // and smoothed 0.8, the damage trail takes 20 out of the missing part: health 60, trail 20,
    // missing 20. With smoothed 0.4 the healing trail comes out of the health part instead: health
    // 40, trail 20, missing 40.
    AdHealthParts parts;
    // Without a maximum there is no ratio: the bar stays empty.
    if (!(maximum > 0) || !(width > 0))
        return parts;
    // Clamping both values keeps each share within 0..1, so health above the maximum cannot
    // overrun the bar.
    const float m = maximum, c = std::clamp(current, 0.0f, m), s = std::clamp(smoothed, 0.0f, m);
    float health = c / m, missing = (m - c) / m, trail = 0;
    if (s > c) {
        // The cap keeps rounding from pushing the missing share below zero.
        trail = std::min((s - c) / m, missing);
        missing -= trail;
        parts.trailColor = AD_TRAIL_DAMAGE_COLOR;
    } else if (s < c) {
        trail = std::min((c - s) / m, health);
        health -= trail;
        parts.trailColor = AD_TRAIL_HEALING_COLOR;
    }
    // A trail narrower than a screen pixel goes back where it came from.
    if (trail * width < pixel) {
        // The colour tells which part had lent the width. With equal values there is no trail, and
        // adding its zero changes nothing.
        if (parts.trailColor == AD_TRAIL_DAMAGE_COLOR)
            missing += trail;
        else
            health += trail;
        trail = 0;
        parts.trailColor = 0;
    }
    parts.health = health * width;
    parts.trail = trail * width;
    parts.missing = missing * width;
    return parts;
}

// Fails for an unknown agent and for one without health, leaving the output untouched. Negative
// health reads as 0; the upper bound is left to AdHealthSplit.
bool CAdHealth::ReadCurrent(float* current) const {
    AsAgentFacts f;
    if (!Facts(m_agent, &f) || !f.hasHealth)
        return false;
    *current = std::max(0.0f, f.health);
    return true;
}

void CAdHealth::Follow(float current, float dt) {
    // The smoothed value chases the real one on a spring whose velocity carries over between
    // steps. The gap between the two is what shows as the trail.
    SpringTween::Step(AD_HEALTH_SMOOTHING, dt, current, &m_smoothed, &m_velocity);
    m_current = current;
}

void CAdHealth::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    ASSERTMSG(hdr->msgId == AD_PANEL_MSG_SET, "No valid case for switch variable 'hdr.msgId'");
    if (hdr->msgId != AD_PANEL_MSG_SET)
        return;
    m_agent = AgentIn(in);
    float current = 0;
    // Both values start equal and at rest, so a new subject shows no trail left over from the
    // previous agent's health.
    m_current = m_smoothed = ReadCurrent(&current) ? current : 0;
    m_velocity = 0;
    FrameInvalidate(m_frameId);
}

void CAdHealth::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && in) {
        float current = 0;
        // If the read fails, the values stay as they were and no redraw is asked for.
        if (ReadCurrent(&current)) {
            Follow(current, static_cast<const FrameUpdateRecord*>(in)->elapsed);
            FrameInvalidate(m_frameId);
        }
        return;
    }
    if (msgId != FRAME_MSG_CONTENT || !in)
        return;
    // Serves merely as a check that there is health to draw. The bar itself uses the values of the
    // last update, so current and smoothed belong to the same moment.
    float current = 0;
    if (!ReadCurrent(&current))
        return;
    const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
    const float w = r.x1 - r.x0;
    // The maximum is 1 because the health from the facts is taken as a fraction.
    const AdHealthParts parts = AdHealthSplit(1, m_current, m_smoothed, w, FrameGetPixelSize());
    float x = r.x0;
    // Edges are rounded from the running, unrounded x, so neighbours share an edge without gap or
    // overlap. Widths 33.4 and 20.3 from x 0 give edges at 0, 33 and 54. A part that rounds to no
    // width is not drawn, but x still moves on.
    const auto quad = [&](float width, uint32_t color, uint32_t layer) {
        const float x1 = MathRound(x + width), x0 = MathRound(x);
        if (x1 > x0)
            CtlAddSolidQuad(m_frameId, Rect2f{x0, r.y0, x1, r.y1}, color, layer);
        x += width;
    };
    quad(parts.health, AD_HEALTH_COLOR, 0);
    quad(parts.trail, parts.trailColor, 1);
    quad(parts.missing, AD_MISSING_COLOR, 2);
}

// ---- advanced movement ----

const char16_t* AdMovementParameterName(uint32_t index) {
    // The order is tied to the movement proxy's parameter indices: Refresh reads values by the
    // same index that picks the name here.
    static const char16_t* const NAMES[AD_MOVEMENT_PARAMETERS] = {
        u"Speed", u"Desired Speed", u"Speed Limit", u"Forward Speed", u"Desired Forward Speed",
        u"Forward Speed Limit", u"Backward Speed", u"Desired Backward Speed", u"Backward Speed Limit",
        u"Lateral Left Speed", u"Desired Lateral Left Speed", u"Lateral Right Speed",
        u"Desired Lateral Right Speed", u"Lateral Speed Limit", u"Acceleration", u"Forward Acceleration",
        u"Forward Acceleration Desired", u"Backward Acceleration", u"Backward Acceleration Desired",
        u"Lateral Left Acceleration", u"Lateral Right Acceleration", u"Lateral Acceleration Desired",
        u"Forward Friction", u"Backward Friction", u"Lateral Friction", u"Turn Speed", u"Turn Speed Left",
        u"Turn Speed Right", u"Turn Speed Limit", u"Turn Acceleration Desired", u"Turn Deceleration Desired",
        u"Upward Slope", u"Downward Slope", u"Jumpy Jumps", u"Jump Height", u"Stopping Force", u"Movement Input",
        u"Forward Input", u"Backward Input", u"Lateral Left Input", u"Lateral Right Input",
    };
    // An index past the table yields null, not an empty name.
    return index < AD_MOVEMENT_PARAMETERS ? NAMES[index] : nullptr;
}

void AdMovementText(const AdMovementFacts& facts, bool expanded, TArray<char16_t>* out) {
    out->Clear();
    // Disabled movement shows its one line even in an expanded panel, since there are no values to
    // list.
    if (!expanded || !facts.enabled) {
        out->AppendPrintf(u"%s", facts.enabled ? u"Advanced Movement Enabled" : u"Advanced Movement Disabled");
        return;
    }
    // The content's settings and modifier records carry no names: their
    // ids stand for them.
    out->AppendPrintf(u"Movement Settings: %u\nMovement Modifiers:", facts.settings);
    for (uint32_t id : facts.modifiers)
        out->AppendPrintf(u"\n   %u", id);
    for (uint32_t i = 0; i < AD_MOVEMENT_PARAMETERS; ++i)
        out->AppendPrintf(u"\n%s - Current: %0.2f   Min: %0.2f   Max: %0.2f", AdMovementParameterName(i),
                          static_cast<double>(facts.current[i]), static_cast<double>(facts.minimum[i]),
                          static_cast<double>(facts.maximum[i]));
}

void CAdTogglePanel::OnCreate(void*) {
    // The pointer must be handed over as IAdToggleNotify, the type to which SetExpanded casts it
    // back. Passing the plain object pointer could address the wrong base.
    CtlCreateParam toggle{static_cast<IAdToggleNotify*>(this), 0};
    FrameCreate(m_frameId, TOGGLE_STYLES, 0, TCtlInstance<CAdExpandToggle>::Proc, &toggle);
    // The toggle is child 0 and the text child 1; the layout, IsExpanded and ShowText find them by
    // these codes.
    FrameCreate(m_frameId, PANEL_STYLES, 1, CtlTextProc, nullptr);
}

// The toggle at the top left, the text beside it.
void CAdTogglePanel::OnMeasure(FrameMeasureRecord* record) {
    // The text is measured against a bound far larger than a panel, so it reports the size it
    // wants. The panel is never lower than its toggle.
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, 1), UNBOUNDED);
    *record->nativeSize = Coord2f{AD_ANCHOR + text.x, std::max(AD_ANCHOR, text.y)};
}

void CAdTogglePanel::OnArrange(FrameArrangeRecord* record) {
    const float h = record->height;
    if (const uint32_t toggle = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(toggle, Coord2f{0, h - AD_ANCHOR}, Coord2f{AD_ANCHOR, AD_ANCHOR});
    if (const uint32_t text = FrameGetChild(m_frameId, 1)) {
        const Coord2f n = FrameGetNativeSizeOrZero(text);
        // Hangs the text from the top edge: a text 30 high in a panel 50 high is placed at y 20.
        FrameSetPosSize(text, Coord2f{AD_ANCHOR, h - n.y}, n);
    }
}

bool CAdTogglePanel::IsExpanded() const {
    const uint32_t toggle = FrameGetChild(m_frameId, 0);
    // The cast relies on OnCreate having made child 0 a CAdExpandToggle. Without a toggle the
    // panel counts as collapsed.
    const auto* t = toggle ? static_cast<const CAdExpandToggle*>(FrameGetInstance(toggle)) : nullptr;
    return t && t->IsExpanded();
}

void CAdTogglePanel::ShowText(const char16_t* text) {
    UiSetLiteralText(FrameGetChild(m_frameId, 1), text);
    // New text may change the wanted size, and the arrangement uses that size, so both are redone.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CAdCharAdvancedMovementStatus::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (TakeSubject(m_frameId, hdr, in, &m_agent))
        Refresh();
}

void CAdCharAdvancedMovementStatus::OnFrameMsg(uint32_t msgId, void*, void*) {
    if (msgId == FRAME_MSG_UPDATE)
        Refresh();
}

// Rebuilds the text at once, as the toggle changes how much of the same facts is shown.
void CAdCharAdvancedMovementStatus::OnToggle(uint32_t) { Refresh(); }

void CAdCharAdvancedMovementStatus::Refresh() {
    AdMovementFacts facts;
    const MovementClient::CContext* movement = MovementClientContext();
    const Movement::CAdvancedMovementProxy* proxy = movement ? movement->ProxyIfSetUp() : nullptr;
    // Each condition must hold before the proxy is asked for values. Otherwise the facts keep
    // their defaults and the panel says that movement is disabled.
    if (m_agent && proxy && proxy->HasMovementSettings(m_agent)) {
        facts.enabled = true;
        // An agent may have movement settings without a record to name them; the id then keeps its
        // default.
        if (const Movement::MovementSettingsDef* settings = proxy->GetMovementSettings(m_agent))
            facts.settings = settings->id;
        TArray<const Movement::MovementModifierDef*> modifiers;
        proxy->GetMovementModifiers(m_agent, &modifiers);
        for (const Movement::MovementModifierDef* modifier : modifiers)
            if (modifier)
                facts.modifiers.Add(modifier->id);
        for (uint32_t i = 0; i < AD_MOVEMENT_PARAMETERS; ++i) {
            facts.current[i] = proxy->GetParameter(m_agent, i);
            facts.minimum[i] = proxy->GetParameterMin(m_agent, i);
            facts.maximum[i] = proxy->GetParameterMax(m_agent, i);
        }
    }
    // One text buffer for every panel of the kind: no allocation a frame.
    static TArray<char16_t> s_text;
    AdMovementText(facts, IsExpanded(), &s_text);
    ShowText(s_text.Data());
}

// ---- gadget info ----

void AdGadgetInfoText(const char16_t* name, bool missingCollision, uint32_t attitude, char16_t* out, unsigned chars) {
    // With no room there is not even a place for the terminator, so the buffer is left alone.
    if (!chars)
        return;
    out[0] = 0;
    // No name means no text at all, attitude included. Refresh uses this to blank the line for
    // agents that are not gadgets.
    if (!name || !*name)
        return;
    StrCopy(out, name, chars);
    if (missingCollision)
        StrCat(out, u" - ERROR: Missing Collision Data", chars);
    static const char16_t* const ATTITUDES[] = {u"\nAttitude: Friendly", u"\nAttitude: Hostile",
                                                u"\nAttitude: Indifferent", u"\nAttitude: Neutral"};
    // The attitude indexes the table, so values outside 0..3 must not reach it; they add no line.
    if (attitude < 4)
        StrCat(out, ATTITUDES[attitude], chars);
}

void CAdGadgetInfo::OnCreate(void*) {
    const uint32_t text = FrameCreate(m_frameId, PANEL_STYLES, 0, CtlTextProc, nullptr);
    // Hidden until Refresh finds that the subject is a gadget.
    FrameShow(text, false);
}

void CAdGadgetInfo::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumn(0);
    layout->AddFrame(0, 0x114);
    layout->End();
}

void CAdGadgetInfo::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (TakeSubject(m_frameId, hdr, in, &m_agent))
        Refresh();
}

void CAdGadgetInfo::OnFrameMsg(uint32_t msgId, void*, void*) {
    if (msgId == FRAME_MSG_UPDATE)
        Refresh();
}

void CAdGadgetInfo::Refresh() {
    const uint32_t text = FrameGetChild(m_frameId, 0);
    AsAgentFacts f;
    const bool gadget = Facts(m_agent, &f) && IsGadget(f);
    FrameShow(text, gadget);
    char16_t line[AD_INFO_CHARS];
    // The attitude is ignored when the name is null, so facts that were not filled in do no harm
    // here.
    AdGadgetInfoText(gadget ? f.name : nullptr, false, f.attitude, line, AD_INFO_CHARS);
    // Refresh runs on every update, and this comparison avoids a new measure for unchanged text.
    // m_shown forces the first pass through, as an empty first line could otherwise match a buffer
    // that was never shown.
    if (m_shown && StrCmp(m_text, line) == 0)
        return;
    m_shown = true;
    StrCopy(m_text, line, AD_INFO_CHARS);
    UiSetLiteralText(text, line);
    FrameInvalidateMeasure(m_frameId);
}

// ---- selection score ----

void CAdSelectionScore::OnCreate(void*) {
    // Keeps the panel out of mouse handling, so it does not get in the way of what lies beneath.
    FrameSetMouseInput(m_frameId, 0);
    for (uint32_t code : {0u, 1u})
        FrameCreate(m_frameId, PANEL_STYLES, code, CtlTextProc, nullptr);
    // Gives both lines a text before the first timed refresh.
    Refresh();
}

void CAdSelectionScore::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumn(0);
    layout->AddFrame(0, 0x114);
    layout->AddFrame(1, 0x114);
    layout->End();
}

void CAdSelectionScore::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    ASSERTMSG(hdr->msgId == AD_PANEL_MSG_SET, "No valid case for switch variable 'hdr.msgId'");
    // The subject is just stored; the lines follow at the next timed refresh in OnFrameMsg.
    if (hdr->msgId == AD_PANEL_MSG_SET)
        m_agent = AgentIn(in);
}

void CAdSelectionScore::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_UPDATE || !in)
        return;
    // Elapsed time is summed until it reaches a quarter of a second, and the surplus is then
    // dropped. With frames of 0.1 s the third one, at 0.3 s, refreshes and counting restarts at 0.
    m_sinceRefresh += static_cast<const FrameUpdateRecord*>(in)->elapsed;
    if (m_sinceRefresh < SCORE_REFRESH_SECONDS)
        return;
    m_sinceRefresh = 0;
    Refresh();
}

void CAdSelectionScore::Refresh() {
    AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    for (uint32_t code : {0u, 1u}) {
        const uint32_t text = FrameGetChild(m_frameId, code);
        if (!text)
            continue;
        // Without a subject or a selection context both lines show the stock text. It is set as
        // coded text, unlike the scores, which are literal.
        if (!m_agent || !selection) {
            const TArray<char16_t> none = UiText(TEXT_SELECTION_NONE);
            CtlTextSetCodedText(text, none.Data());
            continue;
        }
        char16_t line[64];
        StrPrintf(line, 64, code == 0 ? u"A.S. Auto Score: %0.3f" : u"A.S. Tab Score: %0.3f",
                  static_cast<double>(code == 0 ? selection->GetAutoTargetScore(m_agent)
                                                : selection->GetTabTargetScore(m_agent)));
        UiSetLiteralText(text, line);
    }
    FrameInvalidateMeasure(m_frameId);
}

// ---- selection brackets ----

void CAdSelectionStatus::OnCreate(void*) { FrameSetMouseInput(m_frameId, 0); }

void CAdSelectionStatus::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    ASSERTMSG(hdr->msgId == AD_PANEL_MSG_SET, "No valid case for switch variable 'hdr.msgId'");
    // The same agent again needs no redraw.
    if (hdr->msgId != AD_PANEL_MSG_SET || AgentIn(in) == m_agent)
        return;
    m_agent = AgentIn(in);
    // Asked for here because the update check compares selection states, not agents: if the new
    // agent is in the same state as the old one, that check would see no change.
    FrameInvalidate(m_frameId);
}

void CAdSelectionStatus::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT && in) {
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        return;
    }
    if (msgId != FRAME_MSG_UPDATE || !m_agent)
        return;
    // The selection changes without telling the panels: redraw when it
    // changed for this agent.
    AgentStatus::IAsEnv& env = AsEnv();
    // Packs the three relations into bits for a single comparison: an agent that is both target
    // and hovered gives 1 + 4 = 5. The lock is included because it changes the colour of the
    // target brackets.
    const uint32_t state = (env.Target() == m_agent ? 1u : 0u) | (env.Locked() == m_agent ? 2u : 0u) |
                           (env.Hover() == m_agent ? 4u : 0u);
    if (state != m_state) {
        m_state = state;
        FrameInvalidate(m_frameId);
    }
}

void CAdSelectionStatus::Draw(const Rect2f& rect) {
    // Cleared first, so the record of what was drawn is right on every way out.
    m_drawn = m_targetColor = 0;
    if (!m_agent)
        return;
    AgentStatus::IAsEnv& env = AsEnv();
    const bool target = env.Target() == m_agent, locked = env.Locked() == m_agent, hover = env.Hover() == m_agent;
    Rect2f r = rect;
    // The lock by itself draws nothing; it only picks the colour used for the current target.
    if (target) {
        m_targetColor = locked ? AD_BRACKET_TARGET_LOCKED : AD_BRACKET_TARGET;
        Brackets(m_frameId, r, m_targetColor, 0);
        m_drawn |= 1;
        // Grown by one bracket thickness so that hover brackets fit around the target brackets
        // instead of covering them. For an edge at x 0 the target marks fill -3..0 and the hover
        // marks -6..-3.
        r = Rect2f{r.x0 - BRACKET_THICKNESS, r.y0 - BRACKET_THICKNESS, r.x1 + BRACKET_THICKNESS,
                   r.y1 + BRACKET_THICKNESS};
    }
    if (hover) {
        Brackets(m_frameId, r, AD_BRACKET_HOVER, 1);
        m_drawn |= 2;
    }
}

// ---- the floater ----

void AdFloaterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAdFloater>::Proc(hdr, in, out); }

// The panels are created before the toggle is set, because setting it calls OnToggle, which goes
// through the children to show or hide them.
void CAdFloater::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    CtlCreateParam toggle{static_cast<IAdToggleNotify*>(this), 0};
    FrameSetDepth(FrameCreate(m_frameId, TOGGLE_STYLES, AD_FLOATER_TOGGLE, TCtlInstance<CAdExpandToggle>::Proc, &toggle),
                  0);
    // Depth is given apart from the table order. Depth 7 is absent from the table because SetAgent
    // gives it to the initiative line, which comes and goes with the agent.
    struct Panel {
        uint32_t code, styles;
        FrameProc proc;
        int depth;
    };
    const Panel panels[] = {
        {AD_FLOATER_ANIMATION, PANEL_STYLES, TCtlInstance<CAdCharAnimationStatus>::Proc, 5},
        {AD_FLOATER_AI, PANEL_STYLES, TCtlInstance<CAdCharAiStatus>::Proc, 6},
        {AD_FLOATER_CHAR_HEALTH, PANEL_STYLES, TCtlInstance<CAdHealth>::Proc, 1},
        {AD_FLOATER_MOVEMENT, PANEL_STYLES, TCtlInstance<CAdCharAdvancedMovementStatus>::Proc, 8},
        {AD_FLOATER_GADGET_HEALTH, PANEL_STYLES, TCtlInstance<CAdHealth>::Proc, 2},
        {AD_FLOATER_GADGET_INFO, PANEL_STYLES, TCtlInstance<CAdGadgetInfo>::Proc, 9},
        {AD_FLOATER_NAME, NAME_STYLES, AgentStatus::AsNameProc, 4},
        {AD_FLOATER_SELECTION_SCORE, PANEL_STYLES, TCtlInstance<CAdSelectionScore>::Proc, 10},
        {AD_FLOATER_SELECTION_STATUS, PANEL_STYLES, TCtlInstance<CAdSelectionStatus>::Proc, 11},
    };
    for (const Panel& p : panels)
        if (const uint32_t frame = FrameCreate(m_frameId, p.styles, p.code, p.proc, nullptr))
            FrameSetDepth(frame, p.depth);
    const Development::CContext* development = DevelopmentContext();
    // Without a development context the floater starts collapsed.
    if (auto* t = static_cast<CAdExpandToggle*>(FrameGetInstance(FrameGetChild(m_frameId, AD_FLOATER_TOGGLE))))
        t->SetExpanded(development && development->GetFlag(DEVELOPMENT_FLAG_FLOATERS_EXPANDED));
    // Covers the case in which there was no toggle instance to trigger it.
    UpdateVisibility();
}

// The toggle holds the one copy of this state; the floater asks it each time.
bool CAdFloater::IsExpanded() const {
    const uint32_t toggle = FrameGetChild(m_frameId, AD_FLOATER_TOGGLE);
    const auto* t = toggle ? static_cast<const CAdExpandToggle*>(FrameGetInstance(toggle)) : nullptr;
    return t && t->IsExpanded();
}

void CAdFloater::OnToggle(uint32_t) {
    UpdateVisibility();
    // Expanding changes the size, the placing of children and the background, so all three are
    // redone.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void CAdFloater::SetAgent(uint32_t agent) {
    // Setting the same agent again is free, but also does not look at its type anew.
    if (agent == m_agent)
        return;
    // Stored first, because RefreshInitiative and UpdateVisibility below read the member.
    m_agent = agent;
    // Only the player's own character has the initiative line.
    if (const uint32_t line = FrameGetChild(m_frameId, AD_FLOATER_INITIATIVE))
        FrameDestroy(line);
    if (agent && agent == AsEnv().ControlledAgent()) {
        const uint32_t line = FrameCreate(m_frameId, PANEL_STYLES, AD_FLOATER_INITIATIVE, CtlTextProc, nullptr);
        FrameSetDepth(line, 7);
        FrameShow(line, IsExpanded());
    }
    AsAgentFacts f;
    const bool known = Facts(agent, &f);
    const bool character = known && f.type == AgentStatus::AS_AGENT_CHAR;
    const bool gadget = known && IsGadget(f);
    // Sending 0 is not the same as sending nothing: it makes a panel let go of the previous agent.
    // When the floater moves from a character to a gadget, the character panels are cleared this
    // way.
    SendAgent(m_frameId, AD_FLOATER_MOVEMENT, character ? agent : 0);
    SendAgent(m_frameId, AD_FLOATER_AI, character ? agent : 0);
    SendAgent(m_frameId, AD_FLOATER_ANIMATION, character ? agent : 0);
    SendAgent(m_frameId, AD_FLOATER_CHAR_HEALTH, character ? agent : 0);
    // Fills a newly created line before the measure requested below, so it is sized with its text.
    RefreshInitiative();
    SendAgent(m_frameId, AD_FLOATER_GADGET_HEALTH, gadget && f.gadgetHealth ? agent : 0);
    SendAgent(m_frameId, AD_FLOATER_GADGET_INFO, gadget ? agent : 0);
    if (const uint32_t plate = FrameGetChild(m_frameId, AD_FLOATER_NAME))
        if (auto* name = static_cast<AgentStatus::CAsName*>(FrameGetInstance(plate)))
            name->SetAgent(agent);
    // These two panels apply to any kind of agent, so they get the id unfiltered, even when the
    // facts are unknown.
    SendAgent(m_frameId, AD_FLOATER_SELECTION_SCORE, agent);
    SendAgent(m_frameId, AD_FLOATER_SELECTION_STATUS, agent);
    UpdateVisibility();
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CAdFloater::UpdateVisibility() {
    const bool expanded = IsExpanded();
    AsAgentFacts f;
    // An agent without facts is neither character nor gadget, so an expanded floater then shows
    // just the panels that do not depend on the kind.
    const bool known = Facts(m_agent, &f);
    const bool character = known && f.type == AgentStatus::AS_AGENT_CHAR;
    const bool gadget = known && IsGadget(f);
    const struct {
        uint32_t code;
        bool shown;
    } rules[] = {
        // The initiative line is laid out only in the expanded floater: the
        // collapsed one is its square alone.
        {AD_FLOATER_INITIATIVE, expanded},
        {AD_FLOATER_ANIMATION, expanded && character},
        {AD_FLOATER_AI, expanded && character},
        {AD_FLOATER_CHAR_HEALTH, expanded && character},
        {AD_FLOATER_MOVEMENT, expanded && character},
        {AD_FLOATER_GADGET_HEALTH, expanded && gadget && f.gadgetHealth},
        {AD_FLOATER_GADGET_INFO, expanded && gadget},
        {AD_FLOATER_NAME, expanded},
        {AD_FLOATER_SELECTION_SCORE, expanded},
        {AD_FLOATER_SELECTION_STATUS, expanded},
    };
    // Codes without a child are skipped, which is normal for the initiative line.
    for (const auto& rule : rules)
        if (const uint32_t child = FrameGetChild(m_frameId, rule.code))
            FrameShow(child, rule.shown);
}

void CAdFloater::OnMeasure(FrameMeasureRecord* record) {
    if (!IsExpanded()) {
        *record->nativeSize = Coord2f{AD_ANCHOR, AD_ANCHOR};
        return;
    }
    // Panels are stacked, so the widest sets the width while heights add up: 120 by 14 and 90 by
    // 30 need 120 by 44, plus AD_ANCHOR of width for the toggle. The selection status panel is
    // left out, as it takes whatever size results.
    float width = 0, height = 0;
    for (uint32_t code : {AD_FLOATER_NAME, AD_FLOATER_CHAR_HEALTH, AD_FLOATER_INITIATIVE, AD_FLOATER_AI,
                          AD_FLOATER_ANIMATION, AD_FLOATER_MOVEMENT, AD_FLOATER_GADGET_INFO,
                          AD_FLOATER_SELECTION_SCORE, AD_FLOATER_GADGET_HEALTH}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        // OnArrange skips hidden panels in the same way; if the two differed, the stack would no
        // longer fit the measured height.
        if (!child || !FrameIsShown(child))
            continue;
        const Coord2f n = FrameMeasureOrZero(child, UNBOUNDED);
        width = std::max(width, n.x);
        height += n.y;
    }
    *record->nativeSize = Coord2f{AD_ANCHOR + width, std::max(AD_ANCHOR, height)};
}

void CAdFloater::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    if (const uint32_t toggle = FrameGetChild(m_frameId, AD_FLOATER_TOGGLE))
        FrameSetPosSize(toggle, Coord2f{0, h - AD_ANCHOR}, Coord2f{AD_ANCHOR, AD_ANCHOR});
    if (!IsExpanded())
        return;
    const float x = AD_ANCHOR, width = std::max(0.0f, w - AD_ANCHOR);
    // Spans the whole panel column, so its brackets frame all the panels together.
    if (const uint32_t status = FrameGetChild(m_frameId, AD_FLOATER_SELECTION_STATUS); status && FrameIsShown(status))
        FrameSetPosSize(status, Coord2f{x, 0}, Coord2f{width, h});
    // Moves down from the top edge by each panel's height. With a height of 44 and panels 14 and
    // 30 high, the first lands at y 30 and the second at y 0.
    float top = h;
    for (uint32_t code : STACKED) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child || !FrameIsShown(child))
            continue;
        const Coord2f n = FrameGetNativeSizeOrZero(child);
        top -= n.y;
        FrameSetPosSize(child, Coord2f{x, top}, n);
    }
    // Placed last, below the stack, and stretched to the column's width; the stacked panels keep
    // their own width.
    if (const uint32_t bar = FrameGetChild(m_frameId, AD_FLOATER_GADGET_HEALTH); bar && FrameIsShown(bar)) {
        const Coord2f n = FrameGetNativeSizeOrZero(bar);
        top -= n.y;
        FrameSetPosSize(bar, Coord2f{x, top}, Coord2f{width, n.y});
    }
}

void CAdFloater::Draw(const Rect2f& r) {
    // The background is two quads side by side without overlap: the toggle's square in both
    // states, and the panel column when expanded. The strip below the square stays undrawn.
    CtlAddSolidQuad(m_frameId, Rect2f{r.x0, r.y1 - AD_ANCHOR, r.x0 + AD_ANCHOR, r.y1}, AD_BACKGROUND_COLOR, 0);
    if (IsExpanded() && r.x1 > r.x0 + AD_ANCHOR)
        CtlAddSolidQuad(m_frameId, Rect2f{r.x0 + AD_ANCHOR, r.y0, r.x1, r.y1}, AD_BACKGROUND_COLOR, 0);
}

void CAdFloater::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case AD_FLOATER_MSG_GET_AGENT:
        ASSERTMSG(out, "agent");
        if (out)
            *static_cast<uint32_t*>(out) = m_agent;
        break;
    case AD_FLOATER_MSG_GET_ANCHOR:
        // Answers with the centre of the toggle's square, measured from the bottom left. If
        // AD_ANCHOR were 20, a floater 100 high would give (10, 90). Since the square is at the
        // top left in both states, a caller placing the floater by this point keeps the toggle
        // still when it expands.
        if (out) {
            const Coord2f n = FrameGetNativeSizeOrZero(m_frameId);
            *static_cast<Coord2f*>(out) = Coord2f{AD_ANCHOR * 0.5f, n.y - AD_ANCHOR * 0.5f};
        }
        break;
    case AD_FLOATER_MSG_SET_AGENT: SetAgent(AgentIn(in)); break;
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAdFloater::RefreshInitiative() {
    const uint32_t line = FrameGetChild(m_frameId, AD_FLOATER_INITIATIVE);
    // Called on every update whoever the agent is, so a missing line is an ordinary case.
    if (!line)
        return;
    const CombatClient::ICombatant* combatant = AsEnv().Combatant(m_agent);
    char16_t text[INITIATIVE_CHARS];
    // Value 1 is printed before the slash and value 0 after it. Without a combatant the line reads
    // "Initiative 0/0".
    StrPrintf(text, INITIATIVE_CHARS, u"Initiative %d/%d", combatant ? combatant->GetResourceValue(1) : 0,
              combatant ? combatant->GetResourceValue(0) : 0);
    UiSetLiteralText(line, text);
}

void CAdFloater::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT && in)
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
    else if (msgId == FRAME_MSG_UPDATE)
        RefreshInitiative();
}

}  // namespace Ui::AgentDebug
