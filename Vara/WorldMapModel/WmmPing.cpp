/*
 * Draws two kinds of fading world map marks: trail dots, whose fade follows a step count, and
 * pings, whose fade follows the clock. A ping also keeps one pulsing ring for each renderer in
 * m_pulses: OnRendererAdded makes it, OnShown and OnHidden put it in and take it out of the
 * renderer, and OnRendererRemoved deletes it. Advance refreshes the ping and animates its rings
 * from the same age, so they stay in phase.
 */
#include "Vara/WorldMapModel/WmmPing.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"

namespace {

constexpr float TRAIL_DOT_SIZE = 8.0f;
constexpr float PING_SIZE = 64.0f;
constexpr float PULSE_SIZE = 256.0f;
// The alpha byte is left zero because CreateRendererModel ORs the current alpha in; the ring's
// colour starts opaque and Animate sets its opacity.
constexpr uint32_t PING_RED = 0xFF0000u;
constexpr uint32_t PULSE_RED = 0xFFFF0000u;
// A ping stays opaque this long, then fades through its last second.
constexpr uint32_t PING_OPAQUE_MS = 2000;

}  // namespace

// ---- Trail ----

WmmTrail::WmmTrail(Coord2f position, int32_t floor) : WmmModel(WORLD_MAP_MODEL_TYPE_TRAIL, 0), m_position(position) {
    AddFloor(floor);
}

void WmmTrail::AgeOneStep() {
    ++m_age;
    RefreshAllRenderers();
}

// Falls linearly from 1.0 at age 0 to 0.1 at WMM_TRAIL_POINTS steps; older dots stay at 0.1.
float WmmTrail::GetFade() const {
    const float left = m_age < WMM_TRAIL_POINTS ? static_cast<float>(WMM_TRAIL_POINTS - m_age) : 0.0f;
    return 0.1f + 0.9f * left / static_cast<float>(WMM_TRAIL_POINTS);
}

Coord2f WmmTrail::GetSize(const IWmmRenderer* renderer) const {
    const float size = TRAIL_DOT_SIZE * GetIconScale(renderer);
    return {size, size};
}

CWmmQuad* WmmTrail::CreateRendererModel(IWmmRenderer*) {
    return CWmmQuad::Create(WMM_TEXTURE_TRAIL_DOT, TRAIL_DOT_SIZE, TRAIL_DOT_SIZE);
}

// ---- Ping ----

WmmPing::WmmPing(Coord2f position, WmmCoordMode mode, int32_t floor, uint32_t timerKey, uint64_t serial)
    : WmmModel(WORLD_MAP_MODEL_TYPE_PING, WMM_FLAG_EDGE_PINNED_KIND),
      m_mode(mode),
      m_created(TimeGetMs()),
      m_position(position),
      m_timerKey(timerKey),
      m_serial(serial) {
    AddFloor(floor);
}

WmmPing::~WmmPing() {
    for (PulseEntry& entry : m_pulses)
        MemDelete(entry.pulse);
}

uint32_t WmmPing::GetAgeMs() const { return TimeGetMs() - m_created; }

float WmmPing::GetFade() const {
    const uint32_t age = GetAgeMs();
    if (age < PING_OPAQUE_MS)
        return 1.0f;
    // Age 2500 gives x = 0.5 and a fade of 0.75, so the drop starts slowly and steepens.
    const float x = static_cast<float>(age % 1000) / 1000.0f;
    return 1.0f - x * x;
}

// The result points into m_pulses, so don't hold it across an Add or a removal.
WmmPing::PulseEntry* WmmPing::FindPulse(const IWmmRenderer* renderer) const {
    for (const PulseEntry& entry : m_pulses)
        if (entry.renderer == renderer)
            return const_cast<PulseEntry*>(&entry);
    return nullptr;
}

void WmmPing::OnRendererAdded(IWmmRenderer* renderer, uint32_t, float) {
    ASSERTMSG(!FindPulse(renderer), "iter->renderer != renderer");
    CPulse* pulse = MemNew<CPulse>(MemCategoryGetWorldMap(), this);
    // Sets scale and opacity at once, so a ring added late joins at the ping's current phase.
    pulse->Animate(GetAgeMs());
    m_pulses.Add({renderer, pulse});
}

void WmmPing::OnShown(IWmmRenderer* renderer) {
    PulseEntry* entry = FindPulse(renderer);
    ASSERTMSG(entry, "iter != term");
    // One above the ping's own key in this renderer.
    if (entry)
        renderer->AddItem(entry->pulse, GetRendererSortKey(renderer) + 1);
}

void WmmPing::OnHidden(IWmmRenderer* renderer) {
    PulseEntry* entry = FindPulse(renderer);
    ASSERTMSG(entry, "iter != term");
    if (entry)
        renderer->RemoveItem(entry->pulse);
}

void WmmPing::OnRendererRemoved(IWmmRenderer* renderer) {
    PulseEntry* entry = FindPulse(renderer);
    ASSERTMSG(entry, "iter != term");
    if (!entry)
        return;
    MemDelete(entry->pulse);
    const unsigned index = static_cast<unsigned>(entry - m_pulses.Data());
    const unsigned last = m_pulses.Count() - 1;
    // The last entry fills the gap, so order isn't kept: removing index 0 of 3 moves entry 2 to
    // slot 0.
    if (index != last)
        m_pulses[index] = m_pulses[last];
    m_pulses.SetCount(last);
}

void WmmPing::Advance(float) {
    RefreshAllRenderers();
    const uint32_t age = GetAgeMs();
    for (PulseEntry& entry : m_pulses)
        entry.pulse->Animate(age);
}

float WmmPing::GetPulseScale(const IWmmRenderer* renderer) const {
    const PulseEntry* entry = FindPulse(renderer);
    return entry ? entry->pulse->GetScale() : 0.0f;
}

// The pulse keeps its reference to the model and releases it when deleted.
CWmmQuad* WmmPing::GetPulseModel(const IWmmRenderer* renderer) const {
    const PulseEntry* entry = FindPulse(renderer);
    return entry ? entry->pulse->GetModel() : nullptr;
}

Coord2f WmmPing::GetSize(const IWmmRenderer* renderer) const {
    const float size = PING_SIZE * GetIconScale(renderer);
    return {size, size};
}

CWmmQuad* WmmPing::CreateRendererModel(IWmmRenderer* renderer) {
    // An alpha of 0.75 gives 191, hence the colour 0xBFFF0000.
    const uint32_t alpha = static_cast<uint32_t>(GetRendererAlpha(renderer) * 255.0f);
    return CWmmQuad::Create(WMM_TEXTURE_PING, PING_SIZE, PING_SIZE, alpha << 24 | PING_RED);
}

WmmPing::CPulse::CPulse(WmmPing* ping)
    : m_model(CWmmQuad::Create(WMM_TEXTURE_PING_PULSE, PULSE_SIZE, PULSE_SIZE, PULSE_RED)), m_ping(ping) {}

WmmPing::CPulse::~CPulse() { m_model->Release(); }

Coord2f WmmPing::CPulse::GetSize(const IWmmRenderer* renderer) const {
    const float size = PULSE_SIZE * GetIconScale(renderer);
    return {size, size};
}

// The ring grows from nothing to full size once a second and fades as it grows.
void WmmPing::CPulse::Animate(uint32_t ageMs) {
    float x = static_cast<float>(ageMs % 1000) / 1000.0f;
    // At each whole second x is 0; the floor keeps the scale above zero.
    x = x < 0.0001f ? 0.0001f : x;
    m_scale = x;
    // Halfway through a second the scale is 0.5 and the opacity 191.
    m_model->SetOpacity(static_cast<uint8_t>((1.0f - x * x) * 255.0f));
}
