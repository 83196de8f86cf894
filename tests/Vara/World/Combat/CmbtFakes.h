/*
 * Turns plain skill specs into content records and stands in for combatants, so that combat code
 * can run on values a test chooses. AddSkills writes the records. A CFakeCombatant takes its buff
 * manager from the combat client context, which must be up first, and passes the events it is
 * handed to its registered listeners. CCombatRecorder is such a listener and turns what it hears
 * into text lines. FindGadget sees only the combatants that were put into the map that Gadgets
 * returns.
 */
#pragma once
// Combat doubles that tests and fuzz targets share: skill records with buff
// blocks written to a content pack, combatants that stand for combat gadgets
// (found through the gadget lookup), and a listener that records what
// combatants tell.

#include <bit>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemNew.h"
#include "Services/TagList/TagList.h"
#include "Engine/Agent/AgAgent.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "tests/Support/TestLines.h"

namespace CmbtTest {

using namespace CombatClient;

// Only the id has to be given. The defaults make a skill whose buff has no status key, zero flags
// and category, and no modifiers.
struct SkillSpec {
    uint32_t id;
    bool hasBuff = true;
    uint32_t flags = 0;
    uint32_t statusKey = CMBT_STATUS_KEY_NONE;
    uint32_t category = 0;
    std::vector<BuffModifier> modifiers = {};
    const char16_t* icon = nullptr;  // the icon's file name, as the game's skills carry
};

// Adds the skill records (content type 47) to the pack.
inline void AddSkills(CContentPackBuilder* pack, const std::vector<SkillSpec>& skills) {
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
    const uint32_t ns = pack->AddNamespace(u"Skills", 0, CONTENT_NO_OFFSET);
    for (const SkillSpec& skill : skills) {
        // The writes below add their field offsets to this record offset.
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_SKILL, ns, nullptr, 0, skill.id, nullptr, nullptr, ContentSchema::SKILL_RECORD_BYTES));
        if (skill.icon)
            pack->SetTextSlot(record + ContentSchema::SKILL_ICON_FILE, skill.icon);
        // Without a buff the record's buff slot is not set, and the flags, status key, category
        // and modifiers of the spec are ignored.
        if (!skill.hasBuff)
            continue;
        const uint32_t block = pack->AddBytes(CombatSchema::BUFF_BYTES);
        pack->SetU32(block + CombatSchema::BUFF_FLAGS, skill.flags);
        pack->SetU32(block + CombatSchema::BUFF_STATUS_KEY, skill.statusKey);
        pack->SetU32(block + CombatSchema::BUFF_CATEGORY, skill.category);
        if (!skill.modifiers.empty()) {
            const uint32_t count = static_cast<uint32_t>(skill.modifiers.size());
            // All modifiers share one run of bytes, and entry i starts i strides after its
            // beginning. The buff block then holds the start of the run and the count, so the two
            // must agree.
            const uint32_t entries = pack->AddBytes(count * CombatSchema::MODIFIER_BYTES);
            for (uint32_t i = 0; i < count; ++i) {
                const BuffModifier& m = skill.modifiers[i];
                const uint32_t at = entries + i * CombatSchema::MODIFIER_BYTES;
                pack->SetU32(at + CombatSchema::MODIFIER_FORMULA, m.formulaType);
                // The floats go in as their bit patterns: 1.0f is stored as 0x3F800000, where a
                // plain conversion would store 1.
                pack->SetU32(at + CombatSchema::MODIFIER_BASE, std::bit_cast<uint32_t>(m.base));
                pack->SetU32(at + CombatSchema::MODIFIER_COEFF1, std::bit_cast<uint32_t>(m.coefficient1));
                pack->SetU32(at + CombatSchema::MODIFIER_COEFF2, std::bit_cast<uint32_t>(m.coefficient2));
                pack->SetU32(at + CombatSchema::MODIFIER_EVAL_TYPE, m.evalType);
                pack->SetU32(at + CombatSchema::MODIFIER_FLAGS, m.flags);
                pack->SetU32(at + CombatSchema::MODIFIER_CONTEXT, m.context);
            }
            pack->SetLocalSlot(block + CombatSchema::BUFF_MODIFIERS, entries);
            pack->SetU32(block + CombatSchema::BUFF_MODIFIER_COUNT, count);
        }
        pack->SetLocalSlot(record + CombatSchema::SKILL_BUFF, block);
    }
}

// A combatant of fixed stats, as a combat gadget would be: it makes its
// buff manager when built and tells its listeners when it goes.
class CFakeCombatant final : public ICombatant {
public:
    explicit CFakeCombatant(CAgent* agent, uint32_t level = 1) : m_agent(agent), m_level(level) {
        // The manager is handed this object while its constructor still runs. The members are
        // initialised by then, so the getters already answer, but GetCombatHandle gives null until
        // this call returns.
        m_manager = CombatClientContext()->CreateBuffManager(this);
    }
    ~CFakeCombatant() {
        // Listeners are told while the manager still exists, so they can use the combatant during
        // the call. The listener list is destroyed only after this body, so it also outlives the
        // manager.
        m_notify.Notify(&ICombatantNotify::OnCombatantDestroyed, static_cast<ICombatant*>(this));
        MemDelete(m_manager);
    }
    uint32_t GetStat2() const override { return stats[2]; }
    // No cap is applied here, so this equals GetStat2.
    uint32_t GetCappedStat2() const override { return stats[2]; }
    CAgent* GetAgent() const override { return m_agent; }
    uint32_t GetStat1() const override { return stats[1]; }
    uint32_t GetStat8() const override { return stats[8]; }
    // Null until SetBreakBar is called, and again after RemoveBreakBar. The pointer leads to the
    // member itself, so a later SetBreakBar changes what a holder of it sees.
    const BreakBar* GetBreakBar() const override { return m_hasBreakBar ? &m_breakBar : nullptr; }
    CombatHandle* GetCombatHandle() const override { return m_manager; }
    CharClient::CCharacter* GetCharacter() const override { return nullptr; }
    uint32_t GetLevel() const override { return m_level; }
    uint32_t GetStat7() const override { return stats[7]; }
    uint32_t GetStat9() const override { return stats[9]; }
    uint32_t GetStat5() const override { return stats[5]; }
    float GetLevelScale() const override { return 0.0f; }
    uint32_t GetStat6() const override { return stats[6]; }
    // A listener that is already registered is refused with false, so it is not entered twice.
    bool AddCombatantNotify(ICombatantNotify* notify) override {
        if (m_notify.IsRegistered(notify))
            return false;
        m_notify.Add(notify);
        return true;
    }
    bool RemoveCombatantNotify(ICombatantNotify* notify) override { return m_notify.Remove(notify); }
    // Event 7 goes out as key on, any other number as key off.
    void ForwardEvent(uint32_t event, uint32_t value) override {
        m_notify.Notify(event == 7 ? &ICombatantNotify::OnStatusKeyOn : &ICombatantNotify::OnStatusKeyOff,
                        static_cast<ICombatant*>(this), value);
    }
    // The table is in event order: 3 activated, 4 added, 5 updated, 6 removed. The event indexes
    // it after subtracting 3, so callers must pass 3 to 6.
    void ForwardBuffEvent(uint32_t event, const BuffData& buff) override {
        static constexpr void (ICombatantNotify::*const EVENTS[])(ICombatant*, const BuffData&) = {
            &ICombatantNotify::OnBuffActivated, &ICombatantNotify::OnBuffAdded, &ICombatantNotify::OnBuffUpdated,
            &ICombatantNotify::OnBuffRemoved};
        m_notify.Notify(EVENTS[event - 3], static_cast<ICombatant*>(this), std::cref(buff));
    }
    void Attitude(uint32_t attitude) { m_notify.Notify(&ICombatantNotify::OnCombatantAttitudeChanged, attitude); }
    // The server's break bar reports as the combatant's owner hands them on.
    void SetBreakBar(const BreakBar& bar) {
        // The bar is stored before the listeners are told, so one that calls GetBreakBar from the
        // notification gets the new values.
        m_breakBar = bar;
        m_hasBreakBar = true;
        m_notify.Notify(&ICombatantNotify::OnBreakBarChanged, static_cast<ICombatant*>(this));
    }
    void RemoveBreakBar() {
        // Cleared first, so a listener that asks during the notification gets null.
        m_hasBreakBar = false;
        m_notify.Notify(&ICombatantNotify::OnBreakBarRemoved, static_cast<ICombatant*>(this));
    }
    CBuffManager* Manager() const { return m_manager; }

    // Indexed by stat number, so GetStat7 reads stats[7]. Tests write it directly, and no listener
    // is told of a change.
    uint32_t stats[11] = {};

private:
    CAgent* m_agent;
    uint32_t m_level;
    // Owned: made in the constructor and freed in the destructor.
    CBuffManager* m_manager = nullptr;
    TTagList<ICombatantNotify> m_notify;
    BreakBar m_breakBar;
    bool m_hasBreakBar = false;
};

// What a combatant's listener heard, one line an event.
class CCombatRecorder final : public ICombatantNotify, public CTestLines {
public:
    void OnBuffActivated(ICombatant*, const BuffData& b) override { Line("activated", b); }
    void OnBuffAdded(ICombatant*, const BuffData& b) override { Line("added", b); }
    // Updates also carry the duration, as in "updated 12 5000", while the other buff events give
    // just the id.
    void OnBuffUpdated(ICombatant*, const BuffData& b) override {
        lines.push_back("updated " + std::to_string(b.buffId) + " " + std::to_string(b.duration));
    }
    void OnBuffRemoved(ICombatant*, const BuffData& b) override { Line("removed", b); }
    void OnStatusKeyOn(ICombatant*, uint32_t key) override { lines.push_back("key-on " + std::to_string(key)); }
    void OnStatusKeyOff(ICombatant*, uint32_t key) override { lines.push_back("key-off " + std::to_string(key)); }
    // Leaves the list of the dying combatant and records no line for it.
    void OnCombatantDestroyed(ICombatant* c) override { c->RemoveCombatantNotify(this); }

private:
    void Line(const char* what, const BuffData& b) { lines.push_back(std::string(what) + " " + std::to_string(b.buffId)); }
};

// The gadgets' combatants by agent id, as the gadget context would answer.
inline std::map<uint32_t, ICombatant*>& Gadgets() {
    // One map serves the whole program and keeps its entries from test to test. It holds plain
    // pointers, so an entry must be erased before its combatant is freed.
    static std::map<uint32_t, ICombatant*> s_gadgets;
    return s_gadgets;
}
// The flag is ignored. An unknown id gives null and, because find is used, adds no entry to the
// map.
inline ICombatant* FindGadget(uint32_t agentId, bool) {
    const auto at = Gadgets().find(agentId);
    return at == Gadgets().end() ? nullptr : at->second;
}

}  // namespace CmbtTest
