// The charge arithmetic of the flood timer.

#include "Services/FloodTimer/FloodTimer.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"

namespace {

constexpr uint32_t MAX_INT = 0x7FFFFFFF;

int32_t Diff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace

void CFloodTimer::Init() { m_busyUntil = TimeGetMs(); }

bool CFloodTimer::Charge(uint32_t chargeMs, uint32_t maxChargeMs) {
    return ChargeAt(chargeMs, maxChargeMs, TimeGetMs());
}

bool CFloodTimer::ChargeAt(uint32_t chargeMs, uint32_t maxChargeMs, uint32_t now) {
    ASSERT(chargeMs < maxChargeMs);
    ASSERT(maxChargeMs <= MAX_INT / 3);
    const uint32_t cap = now + 3 * maxChargeMs;
    // A value in the past, or too far ahead to be real (the clock wrapped
    // while the timer idled), starts over from now.
    if (Diff(m_busyUntil, now) < 0 || Diff(m_busyUntil, cap) > 0)
        m_busyUntil = now;
    if (m_busyUntil + chargeMs - now < maxChargeMs) {
        m_busyUntil += chargeMs;
        return true;
    }
    const uint32_t penalised = m_busyUntil + chargeMs / 4;
    m_busyUntil = Diff(penalised, cap) < 0 ? penalised : cap;
    return false;
}

uint32_t CFloodTimer::GetBacklog(uint32_t maxChargeMs, uint32_t now) const {
    const int32_t backlog = Diff(m_busyUntil, now);
    if (backlog < 0 || static_cast<uint64_t>(backlog) > uint64_t{3} * maxChargeMs)
        return 0;
    return static_cast<uint32_t>(backlog);
}
