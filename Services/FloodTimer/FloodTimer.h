#pragma once
// CFloodTimer: limits how often an action may happen. Each attempt charges a
// cost in milliseconds against one busy-until time; an attempt is allowed
// while the charge stays less than a maximum ahead of the present. A refused
// attempt still adds a quarter of its charge, so a caller that keeps trying
// is held back longer. Times are the 32-bit millisecond clock, compared by
// signed difference, so its wrap-around is harmless.

#include <cstdint>

class CFloodTimer {
public:
    // busy-until = now.
    void Init();
    // True when the action is allowed; the present is read from the clock.
    bool Charge(uint32_t chargeMs, uint32_t maxChargeMs);
    bool ChargeAt(uint32_t chargeMs, uint32_t maxChargeMs, uint32_t now);
    // The charge still ahead of now; 0 when none is, or when the timer would
    // treat its value as stale. Changes nothing.
    uint32_t GetBacklog(uint32_t maxChargeMs, uint32_t now) const;

private:
    uint32_t m_busyUntil = 0;
};
