#pragma once
// The floater manager: the one full-screen frame under which every
// world-anchored floater of the HUD lives (marker bangs, floating combat
// text, the agents' floating info bars, attack-target marks). Each
// sub-manager owns a range of child codes; the manager routes placement,
// notifications and timers to the owner of a child and, after every
// arrange, orders the shown floaters by kind and by distance from the
// camera so that nearer ones draw over farther ones. The gameplay scene
// makes it as its panel 20. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui::AgentStatus {

// One floater in the depth sort.
struct AsDepthSortEntry {
    float depth;
    uint32_t group;
    uint32_t layer;
    uint32_t frameId;
};

// Entries at depths this close keep their group order.
constexpr float AS_DEPTH_SORT_TOLERANCE = 0.001f;

// Layer ascending; within a layer farther first; entries at depths within
// the tolerance by group ascending. An in-place quicksort (middle pivot, an
// explicit stack of ranges); not stable.
void AsDepthSort(AsDepthSortEntry* entries, uint32_t count);
// a comes before b in the order above.
bool AsDepthSortBefore(const AsDepthSortEntry& a, const AsDepthSortEntry& b);

// What the manager asks of a sub-manager.
class IAsFloaterSubManager {
public:
    virtual void Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) = 0;
    virtual void Shutdown() = 0;
    bool OwnsChild(uint32_t childFrameId) const;
    // The world point the child floats at; false when it has none now.
    virtual bool GetChildPosition(uint32_t childFrameId, Coord3f* out) = 0;
    virtual void PlaceChild(uint32_t childFrameId, const Rect2f& screen) = 0;
    virtual void OnNotify(uint32_t childFrameId, uint32_t notifyId) { (void)childFrameId, (void)notifyId; }
    virtual void OnTimer(uint32_t timerId) { (void)timerId; }
    virtual void OnUpdate(float seconds) { (void)seconds; }

    virtual ~IAsFloaterSubManager() = default;

    uint32_t m_managerFrameId = 0;
    uint32_t m_firstCode = 0, m_termCode = 0;
};

// The sub-managers' ranges (first inclusive, term exclusive) and sort keys.
enum AsFloaterKind : uint32_t {
    AS_FLOATER_BANGS,
    AS_FLOATER_COMBAT_TEXT,
    AS_FLOATER_INFO_BARS,
    AS_FLOATER_ATTACK_TARGETS,
    AS_FLOATER_KINDS,
};
struct AsFloaterRange {
    uint32_t first, term, group, layer;
};
constexpr AsFloaterRange AS_FLOATER_RANGES[AS_FLOATER_KINDS] = {
    {0, 100000, 0, 0},
    {100001, 200001, 3, 2},
    {200002, 300002, 1, 1},
    {300003, 400003, 2, 1},
};
// The info-bar manager's rescan timer.
constexpr uint32_t AS_FLOATER_TIMER_INFO_BARS = 0;

void AsFloaterManagerProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsFloaterManager final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsFloaterManagerProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CAsFloaterManager();
    ~CAsFloaterManager() override;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    IAsFloaterSubManager* GetSubManager(uint32_t kind) const { return kind < AS_FLOATER_KINDS ? m_subs[kind] : nullptr; }
    // The owner kind of a child (AS_FLOATER_KINDS: none).
    uint32_t OwnerKind(uint32_t childFrameId) const;
    // Sorts the shown children and gives them their frame depths.
    void DepthSort();
    // How many entries the last sort ordered.
    uint32_t GetLastSortCount() const { return m_lastSortCount; }

private:
    IAsFloaterSubManager* m_subs[AS_FLOATER_KINDS] = {};
    TArray<AsDepthSortEntry> m_scratchDepthSortArray;
    uint32_t m_lastSortCount = 0;
};

}  // namespace Ui::AgentStatus
