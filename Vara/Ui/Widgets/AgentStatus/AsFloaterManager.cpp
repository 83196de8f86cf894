// The floater manager.

#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBangManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsCombatEventManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloatingManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsPropBossTarget.h"

namespace Ui::AgentStatus {

// Keeps the HUD's floating child frames placed and stacked. Four sub-managers are told apart by
// child-code range, and OwnerKind turns a child frame into the index of its owner. An update
// message polls the controller, updates the sub-managers and invalidates the arrange. The arrange
// then has the owners place their children and ends in DepthSort, which collects the shown ones
// into a scratch array, sorts it and writes the positions back as frame depths. Sub-managers live
// from constructor to destructor but hold a frame only between OnCreate and OnDestroy.
bool IAsFloaterSubManager::OwnsChild(uint32_t childFrameId) const {
    // Before Init the manager frame id is 0, so nothing is owned yet, not even a child whose code
    // is 0.
    if (!m_managerFrameId || !childFrameId)
        return false;
    const uint32_t code = FrameGetChildCode(childFrameId);
    // The end is exclusive and the ranges leave gaps: 99999 is a bang and 100001 combat text,
    // while 100000 has no owner.
    return code >= m_firstCode && code < m_termCode;
}

bool AsDepthSortBefore(const AsDepthSortEntry& a, const AsDepthSortEntry& b) {
    if (a.layer != b.layer)
        return a.layer < b.layer;
    // Depths 500.0004 and 500.0 count as equal, so the group decides and floaters at nearly the
    // same distance do not swap places over tiny camera movements.
    if (std::fabs(a.depth - b.depth) <= AS_DEPTH_SORT_TOLERANCE)
        return a.group < b.group;
    return a.depth > b.depth;
}

namespace {

// Ranges this short are finished by insertion: below it the partitioning's
// bookkeeping costs more than the moves it saves.
constexpr int32_t AS_DEPTH_SORT_SHORT_RANGE = 16;

// Both bounds are inclusive, and a range with hi at or below lo is left as it is, which the
// partitioning relies on for empty halves.
void InsertionSort(AsDepthSortEntry* entries, int32_t lo, int32_t hi) {
    for (int32_t i = lo + 1; i <= hi; ++i) {
        const AsDepthSortEntry e = entries[i];
        int32_t j = i;
        // Strictly "before" stops the shift at equal entries, so this step alone does not reorder
        // them.
        for (; j > lo && AsDepthSortBefore(e, entries[j - 1]); --j)
            entries[j] = entries[j - 1];
        entries[j] = e;
    }
}

}  // namespace

void AsDepthSort(AsDepthSortEntry* entries, uint32_t count) {
    if (count < 2)
        return;
    // Ranges still to sort, inclusive; the smaller half goes on top so the
    // stack stays within 2 log2(count) ranges.
    struct Range {
        int32_t lo, hi;
    };
    Range stack[64];
    uint32_t top = 0;
    stack[top++] = {0, static_cast<int32_t>(count) - 1};
    while (top) {
        const Range r = stack[--top];
        if (r.hi - r.lo < AS_DEPTH_SORT_SHORT_RANGE) {
            InsertionSort(entries, r.lo, r.hi);
            continue;
        }
        // The pivot is copied because the swaps below can move the entry it came from.
        const AsDepthSortEntry pivot = entries[r.lo + (r.hi - r.lo) / 2];
        int32_t i = r.lo, j = r.hi;
        while (i <= j) {
            // The index bounds are tested ahead of the comparison, so neither scan reads outside
            // the range whatever the comparisons answer.
            while (i <= r.hi && AsDepthSortBefore(entries[i], pivot))
                ++i;
            while (j >= r.lo && AsDepthSortBefore(pivot, entries[j]))
                --j;
            // Entries equal to the pivot stop both scans and are swapped too. That moves both
            // indexes at least once, so each half is shorter than the range and the loop ends.
            if (i <= j) {
                const AsDepthSortEntry t = entries[i];
                entries[i] = entries[j];
                entries[j] = t;
                ++i;
                --j;
            }
        }
        // When the scans cross with a gap, the entry between j and i is already in its place and
        // belongs to neither half.
        const Range left{r.lo, j}, right{i, r.hi};
        const bool leftSmaller = left.hi - left.lo < right.hi - right.lo;
        if (top + 2 > sizeof stack / sizeof stack[0]) {
            // Cannot happen with the smaller half on top; keep going safely.
            continue;
        }
        stack[top++] = leftSmaller ? right : left;
        stack[top++] = leftSmaller ? left : right;
    }
}

// The sub-managers are only allocated here, as there is no frame yet; OnCreate gives them the
// frame id and their ranges.
CAsFloaterManager::CAsFloaterManager() {
    m_subs[AS_FLOATER_BANGS] = MemNew<CAsBangManager>(MemCategoryGetUI());
    m_subs[AS_FLOATER_COMBAT_TEXT] = MemNew<CAsCombatEventManager>(MemCategoryGetUI());
    m_subs[AS_FLOATER_INFO_BARS] = MemNew<CAsInfoBarFloatingManager>(MemCategoryGetUI());
    m_subs[AS_FLOATER_ATTACK_TARGETS] = MemNew<CAsPropBossTargetManager>(MemCategoryGetUI());
}

CAsFloaterManager::~CAsFloaterManager() {
    for (int kind = AS_FLOATER_KINDS - 1; kind >= 0; --kind)
        if (m_subs[kind])
            MemDelete(m_subs[kind]);
}

void CAsFloaterManager::OnCreate(void* createParam) {
    (void)createParam;
    ASSERTMSG(!FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET), "0");
    FrameSetMouseInput(m_frameId, 0);
    for (uint32_t kind = 0; kind < AS_FLOATER_KINDS; ++kind)
        if (m_subs[kind])
            m_subs[kind]->Init(m_frameId, AS_FLOATER_RANGES[kind].first, AS_FLOATER_RANGES[kind].term);
}

// Shutdown runs in reverse order of Init and leaves the objects allocated; the destructor deletes
// them.
void CAsFloaterManager::OnDestroy() {
    m_scratchDepthSortArray.Clear();
    for (int kind = AS_FLOATER_KINDS - 1; kind >= 0; --kind)
        if (m_subs[kind])
            m_subs[kind]->Shutdown();
}

uint32_t CAsFloaterManager::OwnerKind(uint32_t childFrameId) const {
    for (uint32_t kind = 0; kind < AS_FLOATER_KINDS; ++kind)
        if (m_subs[kind] && m_subs[kind]->OwnsChild(childFrameId))
            return kind;
    return AS_FLOATER_KINDS;
}

void CAsFloaterManager::OnArrange(FrameArrangeRecord* record) {
    (void)record;
    // The screen's origin is converted to this frame's coordinates, so PlaceChild gets a rectangle
    // in the space its children are laid out in.
    const Coord2f origin = FrameScreenToLocal(m_frameId, Coord2f{0, 0});
    const Coord2f size = FrameGetScreenSize();
    const Rect2f screen{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
    for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child)) {
        const uint32_t kind = OwnerKind(child);
        ASSERTMSG(kind < AS_FLOATER_KINDS, "Illegitimate child detected!");
        if (kind < AS_FLOATER_KINDS)
            m_subs[kind]->PlaceChild(child, screen);
    }
    DepthSort();
}

void CAsFloaterManager::DepthSort() {
    ASSERTMSG(!m_scratchDepthSortArray.Count(), "!m_scratchDepthSortArray.Count()");
    m_scratchDepthSortArray.Clear();
    IAsEnv& env = AsEnv();
    for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_DEPTH, 0); child;
         child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_DEPTH, child)) {
        if (!FrameIsShown(child))
            continue;
        const uint32_t kind = OwnerKind(child);
        ASSERTMSG(kind < AS_FLOATER_KINDS, "Bastard child detected!");
        if (kind >= AS_FLOATER_KINDS)
            continue;
        Coord3f world;
        Coord2f point;
        float depth = 0;
        // A floater without a world point, or one that cannot be projected, sorts at depth 0: over
        // those in front of the camera in its layer, under those behind it.
        if (!m_subs[kind]->GetChildPosition(child, &world) || !env.Project(world, &point, &depth) ||
            !std::isfinite(depth))
            depth = 0;
        m_scratchDepthSortArray.Add(
            AsDepthSortEntry{depth, AS_FLOATER_RANGES[kind].group, AS_FLOATER_RANGES[kind].layer, child});
    }
    // Depths are written only after the walk has ended, since the walk itself follows the depth
    // order. Example: info bars at 900 and 300 and a combat text at 2000 get 0, 1 and 2, because
    // the text's layer outranks its distance.
    m_lastSortCount = m_scratchDepthSortArray.Count();
    if (m_lastSortCount >= 2) {
        AsDepthSort(m_scratchDepthSortArray.Data(), m_lastSortCount);
        for (uint32_t i = 0; i < m_lastSortCount; ++i)
            FrameSetDepth(m_scratchDepthSortArray[i].frameId, static_cast<int>(i));
    } else if (m_lastSortCount == 1) {
        FrameSetDepth(m_scratchDepthSortArray[0].frameId, 0);
    }
    // Left empty for the next call, which asserts it on entry.
    m_scratchDepthSortArray.Clear();
}

void CAsFloaterManager::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_NOTIFY: {
        const auto* notify = static_cast<const FrameNotifyRecord*>(in);
        if (notify && m_subs[AS_FLOATER_COMBAT_TEXT] && m_subs[AS_FLOATER_COMBAT_TEXT]->OwnsChild(notify->frameId))
            m_subs[AS_FLOATER_COMBAT_TEXT]->OnNotify(notify->frameId, notify->notifyId);
        break;
    }
    case FRAME_MSG_TIMER:
        if (m_subs[AS_FLOATER_INFO_BARS] && in)
            m_subs[AS_FLOATER_INFO_BARS]->OnTimer(static_cast<const FrameTimerRecord*>(in)->id);
        break;
    case FRAME_MSG_UPDATE: {
        // The controller is polled first, so the sub-managers update against its current state.
        AsControllerGet()->Poll();
        const float seconds = in ? *static_cast<const float*>(in) : 0.0f;
        for (IAsFloaterSubManager* sub : m_subs)
            if (sub)
                sub->OnUpdate(seconds);
        // World points and camera move without telling this frame, so each update asks for a new
        // arrange, and with it a new placement and sort.
        FrameInvalidateArrange(m_frameId);
        break;
    }
    default:
        break;
    }
}

void AsFloaterManagerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsFloaterManager>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
