// The time-of-day context: the clock, its carry and its freeze.

#include "Vara/World/TimeOfDay/TimeOfDayCli.h"

#include <cmath>

#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/World/TimeOfDay/TimeOfDayConst.h"

namespace {
TimeOfDayClient::IWorld* s_world = nullptr;
}  // namespace

namespace TimeOfDayClient {

void TimeOfDayCliSetWorld(IWorld* world) { s_world = world; }

CContext::CContext() : m_time(TimeOfDayFromMs(0)) {}

void CContext::Advance(uint32_t elapsedMs) {
    if (IsFrozen())
        return;
    // The rate is finite (checked where it arrives); the step is taken
    // modulo the clock's range, as the clock itself wraps.
    const float x = static_cast<float>(elapsedMs) * m_rate;
    if (!std::isfinite(x))
        return;
    float whole = std::floor(x);
    m_carry += x - whole;
    if (m_carry >= 1.0f) {
        const float carried = std::floor(m_carry);
        whole += carried;
        m_carry -= carried;
    }
    if (whole <= 0.0f)
        return;
    m_clock += static_cast<uint32_t>(std::fmod(static_cast<double>(whole), 4294967296.0));
    m_time = TimeOfDayFromMs(m_clock);
    Apply();
}

void CContext::Apply() {
    if (!s_world)
        return;
    const uint32_t state = s_world->GetViewState();
    const bool shows = state == VIEW_VARA_LOAD || state == VIEW_GAMEPLAY ||
                       (state == VIEW_VARA_CINEMA_STORY && !s_world->CinematicHoldsTime());
    if (shows)
        s_world->SetDaylight(TimeOfDayGetDaylight(m_time));
}

void CContext::OnMapLoaded(uint32_t mapId) {
    if (s_world && (s_world->GetMapFlags(mapId) & MAP_FLAG_FREEZES_CLOCK))
        m_flags |= FLAG_FROZEN;
}

void CContext::SetClock(uint32_t clockMs, float rate, bool frozen) {
    m_clock = clockMs;
    m_carry = 0.0f;
    m_time = TimeOfDayFromMs(m_clock);
    m_rate = rate;
    m_flags = frozen ? (m_flags | FLAG_FROZEN) : (m_flags & ~FLAG_FROZEN);
    Apply();
}

}  // namespace TimeOfDayClient

void TimeOfDayCliStartup() {
    CTimeOfDayContextSlot::Register();
    // The character views light their weapons by this clock.
    AgentView::AvSetWorldTimeOfDaySource([] {
        const TimeOfDayClient::CContext* context = TimeOfDayClientContext();
        return context ? context->GetTimeOfDay() : ContentTimeOfDayInit(12, 0, 0);
    });
}
