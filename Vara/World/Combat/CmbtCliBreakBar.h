#pragma once
// The break bar of a combatant: its value, the state word the server sends
// and the skill the bar belongs to, with the listeners that follow it (the
// HUD's agent status). The combatant's owner makes it on the server's first
// report (BreakBarCreate), updates it, and destroys it when the server
// removes it; listeners hear OnBreakBarDetach then and leave.

#include <cstdint>

#include "Services/TagList/TagList.h"

namespace CombatClient {

class CBreakBar;

class IBreakBarNotify {
public:
    virtual void OnBreakBarChanged(CBreakBar* bar) { (void)bar; }
    // The bar goes away: the listener removes itself now.
    virtual void OnBreakBarDetach(CBreakBar* bar) { (void)bar; }

protected:
    ~IBreakBarNotify() = default;
};

class CBreakBar {
public:
    CBreakBar() = default;
    // Tells the listeners still registered to leave; one that stays is the
    // caller's mistake ("m_notify.IsEmpty()").
    ~CBreakBar();
    CBreakBar(const CBreakBar&) = delete;
    CBreakBar& operator=(const CBreakBar&) = delete;

    float GetValue() const { return m_value; }
    // Writes the skill record (or null) to out and returns out.
    const void** GetSkillDef(const void** out) const;
    const void* GetSkillDef() const { return m_skillDef; }
    uint32_t GetState() const { return m_state; }

    // The server's report: value, state and the bar's skill by id (none
    // when the content has no such skill); then every listener hears of it.
    // A value that is not finite is logged and the report dropped (false).
    bool Update(float value, uint32_t state, uint32_t skillId);
    bool Set(float value, uint32_t state);

    // A listener already there (or absent, on removal) is the caller's
    // mistake ("added", "removed") and changes nothing.
    bool AddNotify(IBreakBarNotify* notify);
    bool RemoveNotify(IBreakBarNotify* notify);

private:
    TTagList<IBreakBarNotify> m_notify;
    const void* m_skillDef = nullptr;
    uint32_t m_state = 0;
    float m_value = 0.0f;
};

// A new break bar (value 0, state 0, no skill), and its end.
CBreakBar* BreakBarCreate();
void BreakBarDestroy(CBreakBar* bar);

}  // namespace CombatClient
