#pragma once
// "vl2/combat": the combat tracker's combatants and events for a page, and
// whether the controlled character is in combat. No page functions.

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"

namespace Ui {

// A combat event as a page reads it (null for a null event).
TRef<TwWebValue> WebUiCombatEventValue(const CCombatTrackerEvent* event);
// The tracker's combatants, in its order, but for one that is leaving.
TRef<TwWebArray> WebUiCombatantsValue(const CCombatTracker* tracker, const CAgent* leaving = nullptr);

class WuModuleCombat final : public IWebModule,
                             private ICombatTrackerNotify,
                             private CharClient::ICharacterNotify,
                             private CharClient::IContextNotify {
public:
    // tracker: null takes the process's tracker.
    explicit WuModuleCombat(CCombatTracker* tracker = nullptr);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;
    // The character whose combat state the page hears (null while waiting).
    const CharClient::CCharacter* GetWatched() const { return m_character; }

private:
    ~WuModuleCombat() override;
    void Publish(const CAgent* leaving = nullptr);
    void Raise(const char16_t* name, TRef<TwWebValue> value);
    // Listens to the controlled character, or waits for one through the
    // character context when there is none yet.
    void WatchControlled();
    void StopWatching();

    // ICombatTrackerNotify
    void OnCombatantAdded(CAgent*) override;
    void OnCombatantRemoved(CAgent*) override;
    void OnEventAdded(CCombatTrackerEvent* event) override;
    void OnEventRemoved(CCombatTrackerEvent* event) override;
    void OnShutdown() override;
    // CharClient::ICharacterNotify
    void OnState20Changed(CharClient::CCharacter*, bool inCombat) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    // CharClient::IContextNotify
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;

    CCombatTracker* m_tracker;
    TwWebBinder* m_binder = nullptr;
    bool m_trackerRegistered = false;
    CharClient::CCharacter* m_character = nullptr;
    CharClient::CContext* m_waiting = nullptr;
};

}  // namespace Ui
