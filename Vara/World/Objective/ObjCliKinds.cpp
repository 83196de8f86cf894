// The objective kinds' records and queries, and the objective base's kind
// accessors.

#include "Vara/World/Objective/ObjCliKinds.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace ObjectiveClient {

namespace {

// Milliseconds from now to end on a wrapping clock; 0 once passed.
uint32_t Until(uint32_t end, uint32_t now) {
    // The difference is taken unsigned and read as signed, so a wrap of the clock between now and
    // end does no harm: end 0x10 and now 0xFFFFFFF0 give 0x20, or 32 ms left. The price is range:
    // an end more than 0x7FFFFFFF ms ahead comes out negative and reads as passed.
    const auto left = static_cast<int32_t>(end - now);
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

// The number of target steps a scale input of count players stands for: a
// third of the count on maps that scale by groups, then 1 for a count that
// means "none" (0xFFFFFFFE and above), 6 from 12 on, else count / 2 + 1.
// Without a map nothing scales by groups.
uint32_t StepsFromScale(uint32_t count) {
    // Integer division drops the remainder: on such a map 15 players count as 5, which makes 5 / 2
    // + 1 = 3 steps.
    if (MissionCliGetMapDef() && MissionCurrentMapFlag11())
        count /= 3;
    if (count >= 0xFFFFFFFEu)
        return 1;
    // Counts 10 and 11 already give 6 by the formula below; the cap keeps 12 and more from giving
    // 7 or higher.
    if (count >= 12)
        return 6;
    return count / 2 + 1;
}

}  // namespace

float ObjClampFraction(float value) {
    // NaN needs its own test because every ordered comparison with it is false: it would pass both
    // range checks and be returned as it is.
    if (std::isnan(value) || value < 0.0f)
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

void CObjectiveKindTimer::StartIn(uint32_t delayMs) {
    // Owners that keep an end time set it before they call here, so their stored countdown changes
    // even when no timer is started.
    if (AgentWorldGet())
        Start(delayMs);
}

// ---- Progress and counter kinds ----

CObjectiveBreakMorale::CObjectiveBreakMorale(uint32_t id, const char16_t* text, const char16_t* secondText,
                                             uint32_t flags)
    : TObjectiveKind(id), m_flags(flags) {
    // The second argument of Set says whether the text is optional: the main text is required
    // here, the second one is not.
    m_text.Set(text, false);
    m_secondText.Set(secondText, true);
}

CObjectiveCaptureLocation::CObjectiveCaptureLocation(uint32_t id, const void* targetTeam, uint32_t flags,
                                                     float progress, const char16_t* text)
    : TObjectiveKind(id), m_progress(progress), m_flags(flags), m_targetTeam(targetTeam) {
    m_text.Set(text, true);
}

CObjectiveCollectItems::CObjectiveCollectItems(uint32_t id, const void* itemDef, const void* speciesDef,
                                               const char16_t* text)
    : TObjectiveKind(id), m_itemDef(itemDef), m_speciesDef(speciesDef) {
    m_text.Set(text);
}

// This countdown runs on TimeGetMs, unlike the timer kinds, which use the agent world's time.
// SetProgress must write the end time from the same clock.
uint32_t CObjectiveCollectItems::GetTimeRemaining() const { return Until(m_endTime, TimeGetMs()); }

void CObjectiveCollectItems::SetProgress(uint32_t collected, uint32_t needed, float fraction, uint32_t durationMs) {
    m_collected = collected;
    m_needed = needed;
    m_fraction = fraction;
    // The duration is relative to this call, so each update restarts the countdown. The sum may
    // wrap, which Until allows for. No timer is started, so a display has to ask again to see the
    // time run down.
    m_endTime = TimeGetMs() + durationMs;
}

CObjectiveTracked::CObjectiveTracked(const char16_t* text, bool textOptional, const char16_t* secondText,
                                     bool secondOptional, uint32_t flags)
    : m_flags(flags) {
    m_text.Set(text, textOptional);
    m_secondText.Set(secondText, secondOptional);
}

float CObjectiveTracked::GetHealthFraction() const {
    // Each step of the lookup runs only if the one before found something, and agent id 0 means
    // that nothing is tracked. Any null on the way ends in the fallback below.
    const CharClient::CContext* characters = m_agentId ? CharClientContext() : nullptr;
    const CAgent* agent = characters ? AgentGet(m_agentId) : nullptr;
    const CharClient::CCharacter* character = agent ? characters->CharacterFromAgent(agent) : nullptr;
    const CharClient::CHealth* health = character ? character->GetHealth() : nullptr;
    if (!health)
        return m_health;
    const float max = health->GetMaxHealth();
    // Live health takes precedence over the sent fraction: 3000 of 12000 reads as 0.25. The test
    // on max keeps a maximum of 0 out of the division.
    return max > 0.0f ? ObjClampFraction(health->GetHealth() / max) : 0.0f;
}

// The count begins at the start value, not at 0, so a counter going down from 10 also begins with
// no progress.
CObjectiveCounter::CObjectiveCounter(uint32_t id, const char16_t* text, uint32_t flags, uint32_t target,
                                     uint32_t start, uint32_t extra)
    : TObjectiveKind(id), m_count(start), m_extra(extra), m_flags(flags), m_startValue(start), m_targetCount(target) {
    m_text.Set(text);
}

uint32_t CObjectiveCounter::GetCount() const {
    // A scaling counter progresses through m_countPercent, so its readers go through GetPercent
    // instead of the count and target.
    ASSERTMSG(!IsScaling(), "!IsScaling()");
    return m_count;
}

uint32_t CObjectiveCounter::GetTargetCount() const {
    ASSERTMSG(!IsScaling(), "!IsScaling()");
    return m_targetCount;
}

// One formula for both directions: counting down, start lies above target
// and both differences are negative.
float CObjectiveCounter::GetPercent() const {
    // For a scaling counter that counts down, the sent fraction is what is left: 0.25 reads as
    // progress 0.75. Clamping comes after the subtraction, so a sent -0.5 becomes 1.5 and then 1.
    if (IsScaling())
        return ObjClampFraction(IsCountingDown() ? 1.0f - m_countPercent : m_countPercent);
    // Both values become floats before the subtraction, since an unsigned difference would wrap
    // when counting down. From 10 to 0 with the count at 4, this gives -6 / -10 = 0.6.
    const float done = static_cast<float>(m_count) - static_cast<float>(m_startValue);
    const float span = static_cast<float>(m_targetCount) - static_cast<float>(m_startValue);
    return ObjClampFraction(done / span);
}

bool CObjectiveCounter::SetCount(uint32_t count) {
    // The count is stored before it is checked, and the result only reports the range. Counting
    // down from 10 to 0, a count of 12 returns false but stays stored, and GetPercent turns its
    // -0.2 into 0.
    m_count = count;
    const uint32_t low = IsCountingDown() ? m_targetCount : m_startValue;
    const uint32_t high = IsCountingDown() ? m_startValue : m_targetCount;
    return count >= low && count <= high;
}

bool CObjectiveCounter::SetCountPercent(float percent) {
    m_countPercent = percent;
    // NaN fails both comparisons, so it returns false without a test of its own.
    return percent >= 0.0f && percent <= 1.0f;
}

CObjectiveCull::CObjectiveCull(uint32_t id, const char16_t* text, uint32_t flags, uint32_t target)
    : TObjectiveKind(id), m_flags(flags), m_target(target) {
    m_text.Set(text, false);
}

float CObjectiveCull::GetPercent() const {
    // A target of 0 is settled before the division, where a count of 0 would give NaN. Nothing
    // counted towards a target of 0 reads as 0, not as done.
    if (!m_target)
        return m_count ? 1.0f : 0.0f;
    return ObjClampFraction(static_cast<float>(m_count) / static_cast<float>(m_target));
}

// Worked out anew on each call, so the target follows the scale. With base 2, step 3 and a scale
// of 7 on a map without group scaling, there are 7 / 2 + 1 = 4 steps and the target is 14.
uint32_t CObjectiveEscort::GetTarget() const { return m_targetBase + StepsFromScale(GetScale()) * m_targetStep; }

CObjectiveIntimidateScaled::CObjectiveIntimidateScaled(uint32_t id, const char16_t* text,
                                                       const char16_t* secondText, uint32_t flags)
    : TObjectiveKind(id), m_flags(flags) {
    m_text.Set(text, false);
    m_secondText.Set(secondText, true);
}

// ---- Gadget, event-status, timer and WvW kinds ----

CObjectiveDefendGadget::CObjectiveDefendGadget(uint32_t id, uint32_t objectiveType, uint32_t extra,
                                               const char16_t* text, const char16_t* secondText)
    : CObjective(KIND, id), m_extra(extra), m_objectiveType(objectiveType) {
    m_text.Set(text);
    m_secondText.Set(secondText);
}

float CObjectiveDefendGadget::GetHealthFraction() const {
    // The same order as for a tracked agent: the gadget's live health if id, context, gadget and
    // health record are all there, else the last fraction sent. Gadget id 0, which Reset sets,
    // means none is tracked.
    const GadgetClient::CContext* gadgets = m_gadgetId ? GadgetClient::GadgetClientContext() : nullptr;
    const GadgetClient::CGadget* gadget = gadgets ? gadgets->GetGadget(m_gadgetId) : nullptr;
    const GadgetClient::CHealth* health = gadget ? gadget->GetHealth() : nullptr;
    if (!health)
        return m_health;
    const float max = health->GetMax();
    return max > 0.0f ? ObjClampFraction(health->GetCurrent() / max) : 0.0f;
}

CObjectiveEventStatus::CObjectiveEventStatus(uint32_t id, uint8_t flags, const char16_t* text)
    : TObjectiveKind(id), m_flags(flags) {
    m_text.Set(text);
    m_statuses.Entries().SetChunk(32);
}

uint32_t CObjectiveEventStatus::GetStatusKey(unsigned index) const {
    ASSERTMSG(index < m_statuses.Count(), "index < m_count");
    // The index is tested again after the assertion, so a reported bad index still yields 0 and
    // never reads past the array.
    return index < m_statuses.Count() ? m_statuses[index].key : 0;
}

uint32_t CObjectiveEventStatus::GetStatus(unsigned index) const {
    ASSERTMSG(index < m_statuses.Count(), "index < m_count");
    return index < m_statuses.Count() ? m_statuses[index].value : 0;
}

unsigned CObjectiveEventStatus::CountStatus(uint32_t status) const {
    unsigned count = 0;
    // The array is sorted by key, not by status, so counting has to visit every entry.
    for (unsigned i = 0; i < m_statuses.Count(); ++i)
        count += m_statuses[i].value == status;
    return count;
}

bool CObjectiveEventStatus::SetStatus(uint32_t key, uint32_t status) {
    unsigned at = 0;
    auto* entry = m_statuses.Find(key, &at);
    if (!entry) {
        // A failed Find leaves in at the place where the key belongs, and inserting there keeps
        // the array sorted for later lookups.
        entry = &m_statuses.InsertAt(at, key);
        // A new key starts as unreported so that the comparison below has a value to work with. A
        // first status of 1 changes 3 to 1 and returns true; a first status of 3 lists the key but
        // returns false.
        entry->value = STATUS_UNREPORTED;
    }
    if (entry->value == status)
        return false;
    entry->value = status;
    return true;
}

bool CObjectiveEventStatus::Finalize() {
    if (IsFinalized())
        return false;
    // Nothing in this class clears the bit again, so only the first call returns true.
    m_eventStatusFlags |= BIT_FINALIZED;
    return true;
}

int CObjectiveRepairGadgets::Find(uint32_t gadgetId) const {
    // A linear search, because Remove does not keep the entries in any order of id.
    for (unsigned i = 0; i < m_repairGadgets.Count(); ++i)
        if (m_repairGadgets[i].gadgetId == gadgetId)
            return static_cast<int>(i);
    return -1;
}

const CObjectiveRepairGadgets::RepairGadget* CObjectiveRepairGadgets::GetRepairGadget(unsigned index) const {
    ASSERTMSG(index < m_repairGadgets.Count(), "index < m_repairGadgets.Count()");
    // The pointer leads into the array itself: Remove may put another gadget in that slot and
    // Reset frees the array, so it should not be kept across changes.
    return index < m_repairGadgets.Count() ? &m_repairGadgets[index] : nullptr;
}

bool CObjectiveRepairGadgets::Add(uint32_t gadgetId, const char16_t* text, float value) {
    // Refusing duplicates keeps each id unique, which is why Find can stop at its first match.
    if (Find(gadgetId) >= 0)
        return false;
    RepairGadget& entry = m_repairGadgets.New();
    entry.gadgetId = gadgetId;
    entry.text = text ? text : u"";
    entry.value = value;
    return true;
}

bool CObjectiveRepairGadgets::Remove(uint32_t gadgetId) {
    const int at = Find(gadgetId);
    if (at < 0)
        return false;
    // Filling the gap from the end avoids shifting the rest: removing B from A, B, C, D leaves A,
    // D, C. Indices are therefore not stable across a removal. If the entry is itself the last,
    // there is nothing to copy.
    const unsigned last = m_repairGadgets.Count() - 1;
    if (static_cast<unsigned>(at) != last) {
        RepairGadget& to = m_repairGadgets[static_cast<unsigned>(at)];
        RepairGadget& from = m_repairGadgets[last];
        to.gadgetId = from.gadgetId;
        to.text = from.text;
        to.value = from.value;
    }
    m_repairGadgets.RemoveAt(last);
    return true;
}

bool CObjectiveRepairGadgets::SetValue(uint32_t gadgetId, float value) {
    const int at = Find(gadgetId);
    if (at < 0)
        return false;
    m_repairGadgets[static_cast<unsigned>(at)].value = value;
    return true;
}

CObjectiveTimer::CObjectiveTimer(uint32_t id, uint32_t flags, uint32_t value, const char16_t* text)
    : TObjectiveKind(id), m_flags(flags), m_value(value) {
    m_text.Set(text, true);
}

uint32_t CObjectiveTimer::GetTimeRemaining() const {
    // While paused, the time is measured from the frozen moment of the pause, so the result stays
    // the same however far the world clock runs.
    return Until(m_endTime, m_paused ? m_pausedAt : AgentWorldGetTime());
}

void CObjectiveTimer::StartOrPause(uint32_t durationMs, bool pause) {
    const uint32_t now = AgentWorldGetTime();
    // The end is set from the given duration in both cases. Pausing at 5000 with 30000 ms stores
    // an end of 35000 and reads 30000 until the next call. Resuming takes its duration from the
    // caller, as nothing here carries over the time left.
    m_endTime = now + durationMs;
    m_paused = pause;
    if (pause) {
        m_pausedAt = now;
        // A paused countdown must not tell its listeners that it expired.
        m_timer.Stop();
    } else {
        m_pausedAt = 0;
        m_timer.StartIn(durationMs);
    }
}

CObjectiveTimeRotation::CObjectiveTimeRotation(uint32_t id, uint32_t flags, uint32_t value, const char16_t* text)
    : TObjectiveKind(id), m_flags(flags), m_value(value) {
    m_text.Set(text, true);
}

uint32_t CObjectiveTimeRotation::GetTimeRemaining() const { return Until(m_endTime, AgentWorldGetTime()); }

void CObjectiveTimeRotation::Start(uint32_t durationMs) {
    // The end time and the timer are set from the same duration: the first answers
    // GetTimeRemaining, the second tells the listeners when it is over.
    m_endTime = AgentWorldGetTime() + durationMs;
    m_timer.StartIn(durationMs);
}

uint32_t CObjectiveWvwUpgrade::GetTimeRemaining() const {
    // An end time of 0 stands for no state received yet. Without this test, a world clock close to
    // wrapping would show time left: at 0xFFFFFF00, Until(0, now) gives 256 ms.
    return m_endTime ? Until(m_endTime, AgentWorldGetTime()) : 0;
}

void CObjectiveWvwUpgrade::SetState(uint32_t remaining, uint32_t durationMs, uint8_t tier) {
    m_tier = tier;
    m_remaining = remaining;
    m_durationMs = durationMs;
    // The countdown comes from durationMs alone; remaining is just stored for GetRemaining.
    m_endTime = AgentWorldGetTime() + m_durationMs;
    // StartIn may do nothing, so the old timer is stopped first; otherwise the expiry of the
    // previous state could still fire.
    m_timer.Stop();
    m_timer.StartIn(m_durationMs);
}

// ---- The base's kind accessors ----

#define VL_OBJECTIVE_ACCESSOR(Name, Kind)                                                           \
    const CObjective##Name* CObjective::Get##Name() const {                                         \
        return const_cast<CObjective*>(this)->As<CObjective##Name, EObjectiveKind::Kind>();         \
    }                                                                                               \
    CObjective##Name* CObjective::Get##Name() { return As<CObjective##Name, EObjectiveKind::Kind>(); }
// Each line defines the const and the non-const getter of one kind: the first name completes the
// class and getter names, the second picks the EObjectiveKind value. They are members of
// CObjective, so a new kind also needs its pair declared there.
VL_OBJECTIVE_ACCESSOR(BreakMorale, BREAK_MORALE)
VL_OBJECTIVE_ACCESSOR(CaptureLocation, CAPTURE_LOCATION)
VL_OBJECTIVE_ACCESSOR(Counter, COUNTER)
VL_OBJECTIVE_ACCESSOR(KillCount, KILL_COUNT)
VL_OBJECTIVE_ACCESSOR(CollectItems, COLLECT_ITEMS)
VL_OBJECTIVE_ACCESSOR(Cull, CULL)
VL_OBJECTIVE_ACCESSOR(DefendGadget, DEFEND_GADGET)
VL_OBJECTIVE_ACCESSOR(Escort, ESCORT)
VL_OBJECTIVE_ACCESSOR(EventStatus, EVENT_STATUS)
VL_OBJECTIVE_ACCESSOR(Upgrade, UPGRADE)
VL_OBJECTIVE_ACCESSOR(InteractWithGadget, INTERACT_WITH_GADGET)
VL_OBJECTIVE_ACCESSOR(Intimidate, INTIMIDATE)
VL_OBJECTIVE_ACCESSOR(IntimidateScaled, INTIMIDATE_SCALED)
VL_OBJECTIVE_ACCESSOR(Link, LINK)
VL_OBJECTIVE_ACCESSOR(RepairGadgets, REPAIR_GADGETS)
VL_OBJECTIVE_ACCESSOR(Timer, TIMER)
VL_OBJECTIVE_ACCESSOR(TimeRotation, TIME_ROTATION)
VL_OBJECTIVE_ACCESSOR(Tripwire, TRIPWIRE)
VL_OBJECTIVE_ACCESSOR(WvwHold, WVW_HOLD)
VL_OBJECTIVE_ACCESSOR(WvwOrbResetTimer, WVW_ORB_RESET_TIMER)
VL_OBJECTIVE_ACCESSOR(WvwUpgrade, WVW_UPGRADE)
#undef VL_OBJECTIVE_ACCESSOR

unsigned CObjective::CEventView::GetEventKeyCount() const {
    // An objective of another kind has no event status and so shows no keys.
    const CObjectiveEventStatus* status = m_owner->GetEventStatus();
    return status ? status->GetStatusCount() : 0;
}

uint32_t CObjective::CEventView::GetEventKey(unsigned index) const {
    const CObjectiveEventStatus* status = m_owner->GetEventStatus();
    // The index is checked before the call because GetStatusKey asserts on a bad one; through this
    // view, an index past the end is simply 0.
    return status && index < status->GetStatusCount() ? status->GetStatusKey(index) : 0;
}

}  // namespace ObjectiveClient
