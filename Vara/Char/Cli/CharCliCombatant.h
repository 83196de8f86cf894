#pragma once
// A character in its role as a combatant: what the combat context asks of
// it (stats, level, break bar) and the listeners of that role. The combat
// context itself belongs to another module; it installs itself with
// CombatSetContext and receives every character's combatant when the
// character is made. Until one is installed characters hold no combat
// handle and the handle's state queries answer false.

#include <cstdint>

class CAgent;

namespace CharClient {
class CCharacter;
}

namespace CombatClient {

class ICombatant;
// What listeners hear of one buff on a combatant (the combat module's).
struct BuffData;

// The break bar of a combatant as the server gives it: the bar's id (agent
// event 32), its kind byte, its state word and its value (message 133).
struct BreakBar {
    uint32_t id = 0;
    uint8_t kind = 0;
    uint32_t state = 0;
    float value = 0.0f;
};

// Listeners of a combatant; every operation does nothing by default.
class ICombatantNotify {
public:
    // Without the combatant: the attitude toward the controlled character.
    virtual void OnCombatantAttitudeChanged(uint32_t attitude) { (void)attitude; }
    virtual void OnBreakBarChanged(ICombatant*) {}
    virtual void OnBreakBarRemoved(ICombatant*) {}
    // Buff events 3 to 6: a buff became active, was applied, had its
    // duration changed, or is about to go (the data stays valid until the
    // call returns).
    virtual void OnBuffActivated(ICombatant*, const BuffData&) {}
    virtual void OnBuffAdded(ICombatant*, const BuffData&) {}
    virtual void OnBuffUpdated(ICombatant*, const BuffData&) {}
    virtual void OnBuffRemoved(ICombatant*, const BuffData&) {}
    // Events 7 and 8: a status key came on or went off; the player of the
    // combatant has been given the key first.
    virtual void OnStatusKeyOn(ICombatant*, uint32_t key) { (void)key; }
    virtual void OnStatusKeyOff(ICombatant*, uint32_t key) { (void)key; }
    // The combatant goes away: listeners unregister here.
    virtual void OnCombatantDestroyed(ICombatant*) {}

protected:
    ~ICombatantNotify() = default;
};

// Opaque handle the combat context keeps for a registered combatant.
struct CombatHandle;

class ICombatant {
public:
    // Stats are the core stats' attribute values (1 to 10); 0 without core
    // stats.
    virtual uint32_t GetStat2() const = 0;
    // Stat 2, at most the cap that the character constants give the level
    // (the player table for players, the monster table for others).
    virtual uint32_t GetCappedStat2() const = 0;
    virtual CAgent* GetAgent() const = 0;
    virtual uint32_t GetStat1() const = 0;
    virtual uint32_t GetStat8() const = 0;
    virtual const BreakBar* GetBreakBar() const = 0;
    virtual CombatHandle* GetCombatHandle() const = 0;
    virtual CharClient::CCharacter* GetCharacter() const = 0;
    // Level of the core stats (1 without core stats).
    virtual uint32_t GetLevel() const = 0;
    virtual uint32_t GetStat7() const = 0;
    virtual uint32_t GetStat9() const = 0;
    virtual uint32_t GetStat5() const = 0;
    // The level's value of the critical-defense table.
    virtual float GetLevelScale() const = 0;
    virtual uint32_t GetStat6() const = 0;
    // The combat resource values by index (1 and 0 are asked, shown as
    // the initiative line of the debug floater). No message gives the
    // client these values, so every combatant answers 0.
    virtual int32_t GetResourceValue(uint32_t index) const {
        (void)index;
        return 0;
    }
    // False (nothing changes) for a listener already present, or absent.
    virtual bool AddCombatantNotify(ICombatantNotify* notify) = 0;
    virtual bool RemoveCombatantNotify(ICombatantNotify* notify) = 0;
    // Broadcast the status-key events 7 and 8; they give the key to the
    // character's player first.
    virtual void ForwardEvent(uint32_t event, uint32_t value) = 0;
    // Broadcast the buff events 3 to 6.
    virtual void ForwardBuffEvent(uint32_t event, const BuffData& buff) = 0;

protected:
    ~ICombatant() = default;
};

// The combat context as the characters see it.
class ICombatContext {
public:
    virtual CombatHandle* RegisterCombatant(ICombatant* combatant) = 0;
    virtual void ReleaseCombatant(CombatHandle* handle) = 0;
    // Whether a status key of the handle's buffs is on (19, 22 and 53 are
    // asked).
    virtual bool GetHandleState(const CombatHandle* handle, uint32_t state) const = 0;

protected:
    ~ICombatContext() = default;
};

// Null removes the installed one; characters made before keep no handle.
void CombatSetContext(ICombatContext* context);
ICombatContext* CombatGetContext();

}  // namespace CombatClient
