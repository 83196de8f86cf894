#pragma once
// The floater manager's combat text: the combat tracker's events to or by
// the controlled character become floaters over the agent they concern
// (damage taken and dealt, healing, experience), hits of an accumulating
// skill merge into one running total, and the floaters are placed where
// their world points fall on the screen. A server that floods hits gets at
// most AS_COMBAT_EVENT_MAX_LIVE floaters: the oldest makes way. Client
// context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Widgets/AgentStatus/AsCombatEvent.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"

namespace Ui::AgentStatus {

constexpr uint32_t AS_COMBAT_EVENT_MAX_LIVE = 64;

// One tracker event as the manager reads it.
struct AsCombatInput {
    uint32_t kind = COMBAT_TRACKER_EVENT_TYPES;
    uint32_t source = 0, target = 0;
    uint32_t flags = 0;
    float health = 0, secondHealth = 0;
    float experience = 0, secondExperience = 0;
    const void* skill = nullptr;
    bool accumulates = false;  // the skill merges its hits
    bool hiddenConditionTick = false;
};

// The type a tracker event makes (AGENT_STATUS_COMBAT_EVENT_TYPES: none)
// and its two numbers.
uint32_t AsCombatEventType(const AsCombatInput& in, uint32_t controlledAgent, uint32_t values[2]);

// The anchor and height of a floater fitted to the screen: a head above the
// screen rectangle's top or a foot below its bottom is pulled in. The
// projections' y are in the rectangle's units; an agent of no height (a
// head on its foot) keeps both as they are.
void AsFitToScreen(float footY, float headY, float top, float bottom, float* anchorRaise, float* height);

class CAsCombatEventManager final : public IAsFloaterSubManager, private ICombatTrackerNotify {
public:
    ~CAsCombatEventManager() override;
    void Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) override;
    void Shutdown() override;
    bool GetChildPosition(uint32_t childFrameId, Coord3f* out) override;
    void PlaceChild(uint32_t childFrameId, const Rect2f& screen) override;
    void OnUpdate(float seconds) override;
    void OnNotify(uint32_t childFrameId, uint32_t notifyId) override;

    // One event; the floater it made or merged into (0: none).
    uint32_t OnCombatEvent(const AsCombatInput& in);
    unsigned LiveCount() const { return m_liveCount; }

private:
    void OnEventAdded(CCombatTrackerEvent* event) override;
    void OnShutdown() override;
    // The floater over the path's agent, which stands at `at` this tall.
    uint32_t CreateFloater(uint32_t type, const uint32_t values[2], const void* skill, uint32_t pathAgent,
                           const Coord3f& at, float agentHeight, bool accumulates);
    void Forget(unsigned index);
    void Sweep();

    struct Merge {
        const void* skill;
        uint32_t source, target, loss;
        uint32_t frameId;
    };
    struct Live {
        uint32_t frameId, code;
    };
    // The live floater `index` places from the oldest.
    Live& LiveAt(unsigned index) { return m_live[(m_liveFirst + index) % AS_COMBAT_EVENT_MAX_LIVE]; }
    bool m_trackerRegistered = false;
    uint32_t m_nextCode = 0;
    TArray<uint32_t> m_freeCodes;
    TArray<Merge> m_merges;
    // The live floaters, oldest first, in a ring: at the cap the oldest
    // makes way without the others moving.
    Live m_live[AS_COMBAT_EVENT_MAX_LIVE] = {};
    unsigned m_liveFirst = 0, m_liveCount = 0;
    Rect2f m_screen{0, 0, 0, 0};
};

}  // namespace Ui::AgentStatus
