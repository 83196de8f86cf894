// One map marker: its changes and its glide.

#include "Vara/World/Marker/MkrCliMarker.h"

#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"

namespace MarkerClient {

namespace {

// Shared by the markers, but consulted only while an effect is being made. Each marker keeps the
// source it registered with in m_effects, so replacing this pointer later does not change where an
// existing marker releases its effect.
IMarkerEffects* s_effects = nullptr;

// A section word of a point relative to a platform: on a section, and local to it.
constexpr uint32_t SECTION_PLATFORM_RELATIVE = 0xC0000000u;
constexpr uint32_t SECTION_PLATFORM_ID = 0x00FFFFFFu;

bool IsControlledAgent(uint32_t agentId) {
    const CharClient::CContext* characters = agentId ? CharClientContext() : nullptr;
    const CAgent* controlled = characters ? characters->GetControlledAgent() : nullptr;
    return controlled && controlled->GetAgentId() == agentId;
}

}  // namespace

void SetEffects(IMarkerEffects* effects) { s_effects = effects; }
IMarkerEffects* GetEffects() { return s_effects; }

// An agent marker gets coordinate type 1 whatever the descriptor says. Current and target start
// equal, so a new marker is at rest. CreateEffect comes last because it reads the definition,
// agent and position.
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
    CreateEffect();
}

// Also takes the marker off the effect source's listeners, which would otherwise keep a pointer to
// a dead object.
CMarker::~CMarker() { ReleaseEffect(); }

void CMarker::CreateEffect() {
    const void* effectDef = GetEffectDef();
    if (!effectDef || !s_effects)
        return;
    // A non-null m_effects means the marker is registered as a listener, so it registers only once
    // however often the effect is remade.
    if (!m_effects) {
        m_effects = s_effects;
        m_effects->AddNotify(this);
    }
    if (m_effect) {
        MarkerEffect* old = m_effect;
        m_effect = nullptr;
        m_effects->ReleaseEffect(old);
    }
    const uint32_t visibility = IsControlledAgent(m_agentId) ? MARKER_EFFECT_VISIBLE_OWN : MARKER_EFFECT_VISIBLE;
    m_effect = m_effects->CreateEffect(effectDef, visibility, m_agentId, 1.0f);
    // A step of zero seconds moves nothing (x = 0, e = 1, temp = 0); it only copies the target's
    // section and places the new effect.
    Advance(0.0f);
    if (m_effect && m_agentId)
        m_effects->AttachToAgentView(m_effect, m_agentId);
}

// The reference goes first: a context that tells its listeners while it
// releases finds no marker holding the effect.
void CMarker::ReleaseEffect() {
    if (!m_effects)
        return;
    if (MarkerEffect* effect = m_effect) {
        m_effect = nullptr;
        m_effects->ReleaseEffect(effect);
    }
    m_effects->RemoveNotify(this);
    m_effects = nullptr;
}

// The effect is already going, so it is forgotten rather than released. Clearing m_effects makes a
// later ReleaseEffect return at once.
void CMarker::OnEffectDestroyed(MarkerEffect* effect) {
    if (!effect || effect != m_effect)
        return;
    m_effect = nullptr;
    m_effects->RemoveNotify(this);
    m_effects = nullptr;
}

void CMarker::SetFlags(uint32_t bits) {
    const uint32_t old = m_flags;
    m_flags |= bits;
    // Listeners hear only of real changes, with the new flags already stored: 0x4 with 0x6 set
    // becomes 0x6 and reports old 0x4.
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
    // Stored before the flag, because SetFlags notifies at once and GetFloorChangerId must already
    // give the id.
    m_secondaryContentId = id;
    SetFlags(MARKER_FLAG_FLOOR_CHANGER);
}

void CMarker::SetPositionNow(const MarkerPoint& position) {
    m_current = m_target = position;
    // Leftover velocity would carry the marker off its new position at the next Advance.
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
    // With smoothing 1, omega is 2. A step of 0.5 s gives x = 1 and e = 0.375; a marker at rest 10
    // units from its target has temp = 10, ends 7.5 units away and moves at -7.5 per second.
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
    // The section does not glide: it switches on the first step, while the coordinates are still
    // on their way.
    m_current.section = m_target.section;
    if (m_effect) {
        // Both top bits must be set: 0xC0000012 gives platform 0x12, but 0x80000012 gives 0.
        const bool onPlatform = (m_target.section & SECTION_PLATFORM_RELATIVE) == SECTION_PLATFORM_RELATIVE;
        m_effects->PlaceEffect(m_effect, m_target, onPlatform ? m_target.section & SECTION_PLATFORM_ID : 0);
    }
}

// The caller's type counts only for 27. Values outside the ranges, such as 0, 16 to 23 and the
// "none" value 28, fall through to generic.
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
    // Indexed by filter type; entry 0 is filler, and the range test runs before the lookup. Type 8
    // picks bit 10, mask 0x400.
    static constexpr uint8_t BITS[] = {0, 8, 13, 7, 11, 12, 6, 9, 10, 14};
    return def && filterType >= 1 && filterType <= 9 && (def->flags & (1u << BITS[filterType]));
}

}  // namespace MarkerClient
