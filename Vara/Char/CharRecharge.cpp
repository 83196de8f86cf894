// Skill recharge: records ordered by remaining time, only the head timed.

#include "Vara/Char/CharRecharge.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"

namespace {

// Ceilings of scaled times stop just below the "forever" value: a huge
// elapsed time or a tiny rate must not wrap or turn a record into one that
// never ends.
constexpr uint32_t LONGEST = CHAR_RECHARGE_FOREVER - 1;
// The agent world's clock orders its timers by the signed difference of
// 32-bit times, so a timer must fall due well within 2^31 ms; a longer
// recharge is looked at again when its timer fires.
constexpr uint32_t LONGEST_TIMER_MS = 0x3FFFFFFF;

uint32_t SaturatingCeil(double value) {
    // Written as a negation so that NaN, which fails every comparison, also ends as 0.
    if (!(value > 0.0))
        return 0;
    const double rounded = std::ceil(value);
    return rounded >= LONGEST ? LONGEST : static_cast<uint32_t>(rounded);
}

}  // namespace

CSkillbarRecharge::CSkillbarRecharge(SkillbarMaxChargesProc maxCharges)
    : m_maxCharges(maxCharges), m_lastUpdate(AgentWorldGetTime()) {}

CSkillbarRecharge::~CSkillbarRecharge() = default;

// Turns recharge time into clock time, the reverse of the multiplication in Update: at a rate of
// 2, 1000 ms of recharge last 500 ms.
uint32_t CSkillbarRecharge::Scaled(uint32_t unscaled) const { return SaturatingCeil(static_cast<double>(unscaled) / m_scale); }

int CSkillbarRecharge::Find(const void* skill, uint32_t kind) const {
    for (unsigned i = 0; i < m_records.Count(); ++i) {
        if (m_records[i].skill == skill && m_records[i].kind == kind)
            return static_cast<int>(i);
    }
    return -1;
}

// After the last record with a smaller remaining time: equal times keep the newest first.
void CSkillbarRecharge::Insert(const Record& record) {
    // Forever is the largest value there is, so such records gather behind the finite ones.
    unsigned at = m_records.Count();
    while (at > 0 && m_records[at - 1].remaining >= record.remaining)
        --at;
    m_records.InsertAt(at) = record;
}

void CSkillbarRecharge::Update(uint32_t now) {
    if (now == m_lastUpdate)
        return;
    // The unsigned difference stays right when the 32-bit clock wraps. At a rate of 1.5, 100 ms on
    // the clock take 150 ms off the records.
    const uint32_t elapsed = SaturatingCeil(static_cast<double>(now - m_lastUpdate) * m_scale);
    for (Record& record : m_records) {
        // Taking the same amount off the finite records and stopping at 0 keeps the list sorted,
        // so no record has to move.
        if (record.remaining != CHAR_RECHARGE_FOREVER)
            record.remaining = elapsed >= record.remaining ? 0 : record.remaining - elapsed;
    }
    m_lastUpdate = now;
}

void CSkillbarRecharge::Rearm() {
    // The list is sorted, so a head that lasts forever means they all do and there is nothing to
    // time.
    if (!m_records.Count() || m_records[0].remaining == CHAR_RECHARGE_FOREVER)
        Stop();
    else
        Start(std::min(Scaled(m_records[0].remaining), LONGEST_TIMER_MS));
}

void CSkillbarRecharge::Reschedule(uint32_t now) {
    Update(now);
    Rearm();
}

void CSkillbarRecharge::StartRecharge(const void* skill, uint32_t kind, uint32_t remainingMs, uint32_t totalMs,
                                      uint32_t value) {
    ASSERTMSG(remainingMs <= totalMs, "remainingUnscaledMs <= totalUnscaledMs");
    const uint32_t now = AgentWorldGetTime();
    // The older records are brought up to now first, so that the new one is ordered against times
    // with the same starting point.
    Update(now);
    uint32_t oldValue = 0, newValue = 0;
    const int found = Find(skill, kind);
    if (remainingMs) {
        const uint32_t head = m_records.Count() ? m_records[0].remaining : 0;
        if (found >= 0) {
            oldValue = m_records[found].value;
            m_records.RemoveAt(static_cast<unsigned>(found));
        } else if (kind == 1) {
            // A skill without a charge record has all its charges, so the change is reported from
            // the maximum.
            oldValue = m_maxCharges(skill);
        }
        Insert(Record{remainingMs, skill, totalMs, kind, value});
        newValue = value;
        // The timer follows the head alone and is left running if the head's time is unchanged. An
        // empty list counted as 0, which a new record's time differs from, so the first record
        // arms it.
        if (m_records[0].remaining != head)
            Reschedule(now);
    } else if (found >= 0) {
        oldValue = m_records[found].value;
        // Ending a charge recovery early means the skill is full again.
        if (kind == 1)
            newValue = m_maxCharges(skill);
        m_records.RemoveAt(static_cast<unsigned>(found));
        if (found == 0)
            Reschedule(now);
    }
    if (m_listener && oldValue != newValue)
        m_listener->OnRechargeValueChanged(skill, kind, oldValue, newValue);
}

bool CSkillbarRecharge::GetRecharge(const void* skill, uint32_t kind, SkillbarRechargeInfo* out) {
    ASSERTMSG(skill, "skillDef");
    ASSERTMSG(out, "recharge");
    *out = SkillbarRechargeInfo{};
    const int found = Find(skill, kind);
    if (found < 0)
        return false;
    // Update neither moves nor removes records, so the index found before it still holds.
    Update(AgentWorldGetTime());
    const Record& record = m_records[found];
    *out = SkillbarRechargeInfo{Scaled(record.remaining), skill, record.remaining, record.total, kind, record.value};
    return true;
}

void CSkillbarRecharge::SetRechargeRateScale(float scale) {
    ASSERTMSG(scale > 0.0f, "rechargeRateScale > 0.0f");
    if (scale == m_scale)
        return;
    // Time already passed is charged at the old rate before the new one applies. The timer is then
    // set again, as the head's clock time changes with the rate.
    Update(AgentWorldGetTime());
    m_scale = scale;
    Rearm();
}

void CSkillbarRecharge::Fire() {
    const uint32_t now = AgentWorldGetTime();
    Update(now);
    ASSERTMSG(m_records.Count(), "m_rechargeList.Head()");
    // Several records can run out together. None may have: a timer cut to LONGEST_TIMER_MS fires
    // early, and the reschedule at the end sets it for the rest.
    while (m_records.Count() && m_records[0].remaining == 0) {
        Record record = m_records[0];
        m_records.RemoveAt(0);
        const uint32_t oldValue = record.value;
        uint32_t newValue = oldValue;
        if (record.kind == 1) {
            const uint32_t max = m_maxCharges(record.skill);
            // Charges come back one at a time. With a maximum of 3, a value of 1 becomes 2 and the
            // record starts over with its full time; a value of 2 becomes 3 and the record stays
            // removed.
            if (record.value + 1 < max) {
                newValue = record.value + 1;
                Insert(Record{record.total, record.skill, record.total, record.kind, newValue});
            } else {
                newValue = max;
            }
        }
        if (m_listener) {
            if (oldValue != newValue)
                m_listener->OnRechargeValueChanged(record.skill, record.kind, oldValue, newValue);
            if (record.kind == 0)
                m_listener->OnRechargeDone(record.skill);
        }
    }
    Reschedule(now);
}
