// One map marker: its changes and its glide.

#include "Vara/World/Marker/MkrCliMarker.h"

#include "Vara/World/Marker/MkrCliContext.h"

namespace MarkerClient {

CMarker::CMarker(CContext* context, const MarkerDesc& desc)
    : m_context(context),
      m_agentId(desc.agentId),
      m_contentId(desc.contentId),
      m_coordType(desc.agentId ? 1 : desc.coordType),
      m_floor(desc.floor),
      m_flags(desc.flags),
      m_def(desc.def),
      m_value(desc.value),
      m_secondaryContentId(desc.secondaryContentId),
      m_extraContentId(desc.extraContentId),
      m_markerType(desc.markerType),
      m_current(desc.position),
      m_target(desc.position) {
    if (desc.text && *desc.text)
        m_text = desc.text;
}

void CMarker::SetFlags(uint32_t bits) {
    const uint32_t old = m_flags;
    m_flags |= bits;
    if (m_flags != old)
        m_context->NotifyFlagsChanged(this, old);
}

void CMarker::ClearFlags(uint32_t bits) {
    const uint32_t old = m_flags;
    m_flags &= ~bits;
    if (m_flags != old)
        m_context->NotifyFlagsChanged(this, old);
}

void CMarker::SetColor(uint32_t color) {
    if (color == m_color)
        return;
    m_color = color;
    m_context->NotifyColorChanged(this, color);
}

void CMarker::SetText(const char16_t* text) {
    if (!text)
        m_text.Clear();
    else if (*text)
        m_text = text;
}

void CMarker::SetFloorChanger(uint32_t id) {
    ASSERTMSG(!m_secondaryContentId, "!m_secondaryContentId");
    ASSERTMSG(!IsFloorChangerMarker(), "!IsFloorChangerMarker()");
    m_secondaryContentId = id;
    SetFlags(MARKER_FLAG_FLOOR_CHANGER);
}

void CMarker::SetPositionNow(const MarkerPoint& position) {
    m_current = m_target = position;
    m_velocity[0] = m_velocity[1] = m_velocity[2] = 0;
}

void CMarker::MoveTo(const MarkerPoint& position, uint32_t extraContentId, bool jump) {
    m_extraContentId = extraContentId;
    if (jump || m_agentId)
        SetPositionNow(position);
    else
        m_target = position;
}

// A critically damped spring towards the target (the exponential of the
// step approximated to third order). Points of different sections are
// taken as they stand: platform frames come with the platform service.
void CMarker::Advance(float seconds) {
    const float omega = 2.0f / m_smoothing;
    const float x = omega * seconds;
    const float change[3] = {m_current.x - m_target.x, m_current.y - m_target.y, m_current.z - m_target.z};
    const float e = 1.0f / (((x * 0.16666667f + 0.5f) * x + 1.0f) * x + 1.0f);
    float* current[3] = {&m_current.x, &m_current.y, &m_current.z};
    const float target[3] = {m_target.x, m_target.y, m_target.z};
    for (unsigned i = 0; i < 3; ++i) {
        const float temp = (m_velocity[i] + omega * change[i]) * seconds;
        *current[i] = target[i] + (change[i] + temp) * e;
        m_velocity[i] = (m_velocity[i] - omega * temp) * e;
    }
    m_current.section = m_target.section;
}

uint32_t MarkerTypeOfClientType(uint32_t clientType, uint32_t callerType) {
    if (clientType >= 2 && clientType <= 7)
        return 12;
    if (clientType >= 8 && clientType <= 11)
        return 0;
    if (clientType >= 12 && clientType <= 15)
        return MARKER_TYPE_TASK;
    if (clientType == 24 || clientType == 25)
        return MARKER_TYPE_POI;
    if (clientType == 26)
        return MARKER_TYPE_CONNECTION;
    if (clientType == 27)
        return callerType;
    return MARKER_TYPE_GENERIC;
}

bool MarkerDefHasFilterBit(const MarkerDef* def, uint32_t filterType) {
    static constexpr uint8_t BITS[] = {0, 8, 13, 7, 11, 12, 6, 9, 10, 14};
    return def && filterType >= 1 && filterType <= 9 && (def->flags & (1u << BITS[filterType]));
}

}  // namespace MarkerClient
