// The break bar and its listeners.

#include "Vara/World/Combat/CmbtCliBreakBar.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldContext.h"

namespace CombatClient {

// Keeps the values last reported for a break bar and tells every registered listener about each
// accepted change. Fields are written before the notification goes out, so a listener that reads
// the bar back sees the new ones. The destructor notifies first and checks the list afterwards,
// because listeners take themselves off during OnBreakBarDetach.
CBreakBar::~CBreakBar() {
    m_notify.Notify(&IBreakBarNotify::OnBreakBarDetach, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
}

const void** CBreakBar::GetSkillDef(const void** out) const {
    ASSERTMSG(out, "out");
    if (out)
        *out = m_skillDef;
    return out;
}

bool CBreakBar::Update(float value, uint32_t state, uint32_t skillId) {
    DATA_CHECK(std::isfinite(value), false, "break bar: value not finite (state %u, skill %u)", state, skillId);
    const Content::CContext* content = ContentContext();
    m_value = value;
    m_state = state;
    // Skill id 0 or an absent content context gives null, which also clears the skill of an
    // earlier report.
    m_skillDef = content && skillId ? content->GetSkillDef(skillId) : nullptr;
    m_notify.Notify(&IBreakBarNotify::OnBreakBarChanged, this);
    return true;
}

// Leaves m_skillDef as it is, unlike Update.
bool CBreakBar::Set(float value, uint32_t state) {
    DATA_CHECK(std::isfinite(value), false, "break bar: value not finite (state %u)", state);
    m_value = value;
    m_state = state;
    m_notify.Notify(&IBreakBarNotify::OnBreakBarChanged, this);
    return true;
}

bool CBreakBar::AddNotify(IBreakBarNotify* notify) {
    const bool fresh = notify && !m_notify.IsRegistered(notify);
    // A null listener counts as not fresh too, so it asserts and returns false.
    ASSERTMSG(fresh, "added");
    if (fresh)
        m_notify.Add(notify);
    return fresh;
}

bool CBreakBar::RemoveNotify(IBreakBarNotify* notify) {
    const bool removed = m_notify.Remove(notify);
    ASSERTMSG(removed, "removed");
    return removed;
}

CBreakBar* BreakBarCreate() { return MemNew<CBreakBar>(WldMemCategory()); }

void BreakBarDestroy(CBreakBar* bar) { MemDelete(bar); }

}  // namespace CombatClient
