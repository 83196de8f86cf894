// One piece of floating combat text.

#include "Vara/Ui/Widgets/AgentStatus/AsCombatEvent.h"

#include <algorithm>
#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"

namespace Ui::AgentStatus {

namespace {

constexpr uint32_t AS_COMBAT_CHILD_NUMBER = 1;
constexpr uint32_t AS_COMBAT_RED = 0xFFED4848, AS_COMBAT_GREY = 0xFFD2D2D2;
constexpr int32_t AS_COMBAT_FONT = 10;

}  // namespace

bool AsCombatEventIsGain(uint32_t type) { return type == 11 || type == 25 || type == 30 || type == 33 || type == 46; }

uint32_t AsSaturatingAdd(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

uint32_t AsCombatEventColor(uint32_t type) {
    switch (type) {
    case 11: return 0xFFE1E622;
    case 30: return 0xFFE1D200;
    case 46: return 0xFF3C82D2;
    case 12: case 17: case 18: case 19: case 20: case 25: case 33: case 43: return AS_COMBAT_GREY;
    case 13: case 14: case 15: case 16: case 42: return AS_COMBAT_RED;
    default: return type % 2 ? AS_COMBAT_GREY : AS_COMBAT_RED;
    }
}

uint32_t AsCombatEventAnimation(uint32_t type) {
    if (type >= AGENT_STATUS_COMBAT_EVENT_TYPES)
        return 4;
    return AsCombatEventIsGain(type) ? 3 : 1;
}

void AsCombatEventTimes(uint32_t animation, float* fadeIn, float* hold, float* fadeOut) {
    switch (animation) {
    case 0: *fadeIn = 0.2f, *hold = 0.3f, *fadeOut = 0.1f; break;
    case 2: *fadeIn = 0.065f, *hold = 0.75f, *fadeOut = 0.25f; break;
    case 3: *fadeIn = 0.2f, *hold = 0.75f, *fadeOut = 0.4f; break;
    default: *fadeIn = 0.05f, *hold = 0.25f, *fadeOut = 0.15f; break;
    }
}

float CAsCombatEvent::GetLifetime() const {
    float a, b, c;
    AsCombatEventTimes(m_animation, &a, &b, &c);
    return a + b + c;
}

float CAsCombatEvent::GetOpacity() const {
    float in, hold, out;
    AsCombatEventTimes(m_animation, &in, &hold, &out);
    if (m_age < in)
        return m_animation == 2 ? 1.0f : m_age / in;
    if (m_age + 0.00001f < in + hold)
        return 1.0f;
    return std::clamp(1 - (m_age - in - hold) / out, 0.0f, 1.0f);
}

Coord3f CAsCombatEvent::GetWorldPosition() {
    AsAgentFacts facts;
    if (m_path.trackedAgent && AsEnv().Facts(m_path.trackedAgent, &facts)) {
        const Coord3f d{facts.position.x - m_trackedAt.x, facts.position.y - m_trackedAt.y,
                        facts.position.z - m_trackedAt.z};
        m_path.start = Coord3f{m_path.start.x + d.x, m_path.start.y + d.y, m_path.start.z + d.z};
        m_path.end = Coord3f{m_path.end.x + d.x, m_path.end.y + d.y, m_path.end.z + d.z};
        m_trackedAt = facts.position;
    }
    const float u = std::clamp(m_age / GetLifetime(), 0.0f, 1.0f);
    return Coord3f{m_path.start.x + (m_path.end.x - m_path.start.x) * u,
                   m_path.start.y + (m_path.end.y - m_path.start.y) * u,
                   m_path.start.z + (m_path.end.z - m_path.start.z) * u};
}

void CAsCombatEvent::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    const uint32_t number = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                        AS_COMBAT_CHILD_NUMBER, CtlTextProc, nullptr);
    CtlTextSetFont(number, AS_COMBAT_FONT);
    CtlTextSetDrawFlags(number, 8);
    FrameSetOpacity(m_frameId, 0);
}

void CAsCombatEvent::RefreshNumber() {
    const uint32_t number = FrameGetChild(m_frameId, AS_COMBAT_CHILD_NUMBER);
    if (!number || m_type >= AGENT_STATUS_COMBAT_EVENT_TYPES)
        return;
    // Gains of karma, luck and the like count in the second number.
    const uint32_t shown = m_values[0] ? m_values[0] : m_values[1];
    AsSetText(number, shown ? TextEncodeStrWithParams(AS_TEXT_NUMBER, {TextParam::Number(1, shown)})
                            : TextEncodeStr(AS_TEXT_EMPTY));
    CtlTextSetColor(number, AsCombatEventColor(m_type));
    FrameInvalidateMeasure(m_frameId);
}

void CAsCombatEvent::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t number = FrameGetChild(m_frameId, AS_COMBAT_CHILD_NUMBER);
    const Coord2f size = number ? FrameMeasure(number, Coord2f{record->maxWidth, record->maxHeight}) : Coord2f{1, 1};
    *record->nativeSize = Coord2f{std::max(size.x, 1.0f), std::max(size.y, 1.0f)};
}

void CAsCombatEvent::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t number = FrameGetChild(m_frameId, AS_COMBAT_CHILD_NUMBER))
        FrameSetRect(number, record->content);
}

void CAsCombatEvent::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case COMBAT_EVENT_MSG_GET_POSITION:
        ASSERTMSG(out, "point");
        if (out)
            *static_cast<Coord3f*>(out) = GetWorldPosition();
        break;
    case COMBAT_EVENT_MSG_SET_CONTENT:
    case COMBAT_EVENT_MSG_SET_SECOND_CONTENT: break;
    case COMBAT_EVENT_MSG_SET_PATH:
        if (in) {
            m_path = *static_cast<const AsCombatEventPath*>(in);
            AsAgentFacts facts;
            if (m_path.trackedAgent && AsEnv().Facts(m_path.trackedAgent, &facts))
                m_trackedAt = facts.position;
            else
                m_path.trackedAgent = 0;
        }
        break;
    case COMBAT_EVENT_MSG_SET_SKILL: m_skill = in; break;
    case COMBAT_EVENT_MSG_SET_TYPE: {
        const auto type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        ASSERTMSG(type < AGENT_STATUS_COMBAT_EVENT_TYPES, "type < AGENT_STATUS_COMBAT_EVENT_TYPES");
        if (type >= AGENT_STATUS_COMBAT_EVENT_TYPES || type == m_type)
            break;
        m_type = type;
        m_animation = AsCombatEventAnimation(type);
        RefreshNumber();
        FrameSetOpacity(m_frameId, GetOpacity());
        break;
    }
    case COMBAT_EVENT_MSG_SET_VALUES:
        if (const auto* values = static_cast<const uint32_t*>(in);
            values && (values[0] != m_values[0] || values[1] != m_values[1])) {
            m_values[0] = values[0];
            m_values[1] = values[1];
            RefreshNumber();
        }
        break;
    case COMBAT_EVENT_MSG_ADD_VALUES:
        // A merged floater is restarted for as long as hits come: its
        // totals stop at the largest value instead of wrapping to small.
        if (const auto* values = static_cast<const uint32_t*>(in); values && (values[0] || values[1])) {
            m_values[0] = AsSaturatingAdd(m_values[0], values[0]);
            m_values[1] = AsSaturatingAdd(m_values[1], values[1]);
            RefreshNumber();
        }
        break;
    case COMBAT_EVENT_MSG_RESTART:
        m_age = 0;
        m_animation = AsCombatEventAnimation(m_type);
        RefreshNumber();
        FrameSetOpacity(m_frameId, GetOpacity());
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAsCombatEvent::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_UPDATE)
        return;
    m_age += in ? *static_cast<const float*>(in) : 0.0f;
    if (m_age >= GetLifetime()) {
        FrameDestroy(m_frameId);
        return;
    }
    if (FrameIsShown(m_frameId)) {
        FrameSetOpacity(m_frameId, GetOpacity());
        FrameInvalidate(m_frameId);
    }
}

void AsCombatEventProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsCombatEvent>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
