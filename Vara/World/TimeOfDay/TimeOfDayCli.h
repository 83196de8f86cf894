#pragma once
// The time-of-day context: the world clock the game server sets (message
// 966, TimeOfDayCliMsg.h), run forward every frame at the server's rate and
// handed to the current map's environment as a daylight fraction. Maps may
// freeze the clock. One context per client context thread, in property
// slot 82 (TimeOfDayClientContext); nothing here takes locks.

#include <cstdint>

#include "Vara/Content/ContentValue.h"
#include "Vara/World/Frame/WldContext.h"

namespace TimeOfDayClient {

// View states in which the clock reaches the map's environment.
constexpr uint32_t VIEW_VARA_CINEMA_STORY = 10;
constexpr uint32_t VIEW_VARA_LOAD = 13;
constexpr uint32_t VIEW_GAMEPLAY = 16;

// What the clock needs of the view, the cinematics and the map; installed
// by the view at start-up. Without one the clock runs and reaches no one.
class IWorld {
public:
    virtual uint32_t GetViewState() = 0;
    // A current cinematic whose time test answers true keeps the daylight
    // its own during the story view.
    virtual bool CinematicHoldsTime() = 0;
    // The current map's environment.
    virtual void SetDaylight(float daylight) = 0;
    // The flags of the map's definition (0 when it has none).
    virtual uint32_t GetMapFlags(uint32_t mapId) = 0;

protected:
    ~IWorld() = default;
};

void TimeOfDayCliSetWorld(IWorld* world);

class CContext {
public:
    static constexpr uint32_t FLAG_FROZEN = 0x1;
    // Map definition flag that freezes the clock.
    static constexpr uint32_t MAP_FLAG_FREEZES_CLOCK = 0x4;

    CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    ContentTimeOfDay GetTimeOfDay() const { return m_time; }
    float GetRate() const { return m_rate; }
    uint32_t GetClock() const { return m_clock; }
    bool IsFrozen() const { return (m_flags & FLAG_FROZEN) != 0; }

    // Runs the clock by elapsed milliseconds times the rate, carrying the
    // fractions; nothing while frozen.
    void Advance(uint32_t elapsedMs);
    // Hands the daylight to the map's environment in the states that show it.
    void Apply();
    void Unfreeze() { m_flags = 0; }
    void OnMapLoaded(uint32_t mapId);
    // The server's clock: sets it even while frozen.
    void SetClock(uint32_t clockMs, float rate, bool frozen);

private:
    uint32_t m_clock = 0;
    float m_carry = 0.0f;
    uint32_t m_flags = 0;
    ContentTimeOfDay m_time = {};
    float m_rate = 1.0f;
};

}  // namespace TimeOfDayClient

constexpr unsigned PROP_SLOT_TIME_OF_DAY_CLIENT = 82;
using CTimeOfDayContextSlot = TWorldContextSlot<TimeOfDayClient::CContext, PROP_SLOT_TIME_OF_DAY_CLIENT>;

inline TimeOfDayClient::CContext* TimeOfDayClientContext() { return CTimeOfDayContextSlot::Get(); }
void TimeOfDayCliStartup();
