#pragma once
// The hint context: which hint the player sees. It checks a hint definition
// against the controlled character, shows at most one hint at a time,
// chains a hint to its successor, records on the character that a hint was
// seen, and tells the HUD's hint panels through its listeners. Two built-in
// sources feed it: the hint of a buff the character receives, and the heal
// reminder that goes once the player has healed. One context per client
// context thread, in property slot 40 (HintClientContext).

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"

namespace HintClient {

constexpr uint32_t HINT_FLAG_HOLD_AUDIO = 0x10;
// How the HUD shows a hint. The highlight shares its bit with the audio
// hold: a hint that lights its anchor also quiets the game.
constexpr uint32_t HINT_FLAG_ACTION_KEY = 0x1;
constexpr uint32_t HINT_FLAG_OVER_WORLD_MAP = 0x2;
constexpr uint32_t HINT_FLAG_TITLE = 0x4;
constexpr uint32_t HINT_FLAG_HIGHLIGHT = 0x10;
constexpr uint32_t HINT_FLAG_NO_CLOSE = 0x20;
constexpr uint32_t HINT_ANCHOR_NONE = 77;
constexpr uint32_t HINT_AUDIO_CATEGORY = 11;
constexpr uint32_t HINT_SLOT_NONE = 2;
constexpr uint32_t HINT_MODE_INITIAL = 11;
constexpr uint32_t HINT_MODE_TEXT = 13;
constexpr uint32_t HINT_CATEGORY_ALL = 11;
constexpr uint32_t HINT_CHAIN_AT_DISMISS = 1;
constexpr uint32_t HINT_RESTRICTION = 19;
// The input actions a hint's text may name: its first and at most five more.
constexpr uint32_t HINT_ACTIONS_MAX = 6;
constexpr uint32_t HINT_ACTION_NONE = 145;  // the input-binding context's "no action"

// A hint definition (content).
struct HintDef {
    uint32_t id = 0;
    const char16_t* text = nullptr;
    uint32_t flags = 0;
    uint32_t kind = 0;  // 0: may always show; 1 and 2 wait while suppressed
    uint32_t minLevel = 0;
    uint32_t professionMask = 0;  // above 1: the allowed professions by bit
    const HintDef* const* prerequisites = nullptr;
    unsigned prerequisiteCount = 0;
    const HintDef* next = nullptr;
    uint32_t chainMode = HINT_CHAIN_AT_DISMISS;
    uint32_t displaySlot = HINT_SLOT_NONE;
    uint32_t category = 0;
    // Shown by the HUD: a title line (coded text, with HINT_FLAG_TITLE), a
    // picture (art file id, 0 none) and the anchor it points at (content
    // anchor value; HINT_ANCHOR_NONE floats).
    const char16_t* title = nullptr;
    uint32_t image = 0;
    uint32_t anchor = HINT_ANCHOR_NONE;
    // The input actions whose keys the body text names, in its parameters'
    // order: the first (HINT_ACTION_NONE: none, and then no further ones)
    // and the further ones. With HINT_FLAG_ACTION_KEY the picture carries
    // the first one's key.
    uint32_t firstAction = HINT_ACTION_NONE;
    uint32_t furtherActions[HINT_ACTIONS_MAX - 1] = {};
    uint32_t furtherActionCount = 0;
};

// In slot order; every operation does nothing unless a listener overrides it.
class IHintContextNotify {
public:
    virtual void OnModeChanged(uint32_t previousMode) { (void)previousMode; }
    virtual void OnHintQueued(const HintDef* hint) { (void)hint; }
    virtual void OnHintDismissed(const HintDef* hint, uint32_t flag) { (void)hint, (void)flag; }
    virtual void OnDisplaySlotChanged(uint32_t slot) { (void)slot; }
    virtual void OnHintShown(const HintDef* hint) { (void)hint; }
    virtual void OnHintAnnounced(const void* sourceData) { (void)sourceData; }
    virtual void OnContextDestroyed() {}

protected:
    ~IHintContextNotify() = default;
};

// What the hints read of the controlled character and drive outside.
class IHintHost {
public:
    // Command-line flag 67: no hint is ever shown.
    virtual bool HintsDisabled() { return false; }
    virtual bool HasControlledCharacter() { return false; }
    // The controlled player's level and profession; false without one.
    virtual bool GetPlayer(uint32_t* level, uint32_t* profession) { (void)level, (void)profession; return false; }
    virtual bool IsLevelRestricted(uint32_t restriction) { (void)restriction; return false; }
    // The character's hint record; false without one.
    virtual bool HasHintRecord() { return false; }
    virtual bool HasSeen(const HintDef* hint) { (void)hint; return false; }
    virtual void RecordShown(const HintDef* hint, bool seen) { (void)hint, (void)seen; }
    // The hint's text for the character's race and gender, to the scene.
    virtual void PresentText(const char16_t* codedText) { (void)codedText; }
    virtual void HoldAudioCategory(uint32_t category, bool hold) { (void)category, (void)hold; }
    // The heal reminder's hint (content, found by Guid); null: none.
    virtual const HintDef* FindHealHint() { return nullptr; }

protected:
    ~IHintHost() = default;
};

class CContext;

// The hint of a buff the controlled character receives.
class CHintBuffSpecific {
public:
    static constexpr uint32_t BUFF_RECORD_HINTED = 1;
    explicit CHintBuffSpecific(CContext* context) : m_context(context) {}

    // The combatant listened to reports a buff.
    void OnBuffAdded(const void* combatant, uint32_t buffRecordType, const HintDef* hint, const void* buffData);
    // The controlled character's combatant (null: none).
    void Attach(const void* combatant) { m_combatant = combatant; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void Advance();
    const HintDef* GetHint() const { return m_hint; }

private:
    void Arm(uint32_t ms, bool shortTimer);

    CContext* m_context;
    const void* m_combatant = nullptr;
    const HintDef* m_hint = nullptr;
    const void* m_buffData = nullptr;
    bool m_enabled = false;
    uint32_t m_due = 0;
    bool m_armed = false;
    bool m_short = false;
};

// Takes the heal hint away once the player has healed.
class CHintHealReminder final : public IHintContextNotify {
public:
    static constexpr uint32_t TIMEOUT_MS = 30000;
    explicit CHintHealReminder(CContext* context);
    ~CHintHealReminder();
    CHintHealReminder(const CHintHealReminder&) = delete;
    CHintHealReminder& operator=(const CHintHealReminder&) = delete;

    const HintDef* GetHint() const { return m_hint; }
    bool IsAttached() const { return m_attached; }
    // The controlled character's events while attached.
    void OnHealthChanged(float oldHealth, float newHealth, float maxHealth, bool down);
    void OnSkillbarChanged() { DismissIfAttached(); }
    void OnCharacterGone() { DismissIfAttached(); }
    void OnCharacterFlag27(bool set) {
        if (!set)
            DismissIfAttached();
    }
    void Advance();

    void OnHintShown(const HintDef* hint) override;
    void OnHintDismissed(const HintDef* hint, uint32_t flag) override;
    void OnContextDestroyed() override;

private:
    void DismissIfAttached();

    CContext* m_context;
    const HintDef* m_hint;
    bool m_attached = false;
    bool m_registered = false;
    uint32_t m_due = 0;
};

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    bool HintIsEligible(const HintDef* hint);
    bool HintCanShow(const HintDef* hint);
    void ClearQueue() { m_queued.Clear(); }
    void DismissCurrent(uint32_t flag);
    void DismissCurrentForced() { DismissCurrent(1); }
    void HintDismiss(const HintDef* hint, uint32_t flag);
    void Dismiss(const HintDef* hint);
    bool IsSuppressed() const { return m_suppressed; }
    uint32_t GetMode() const { return m_mode; }
    const HintDef* GetCurrentHint() const { return m_current; }
    const char16_t* GetModeText() const { return m_modeText.Str(); }
    const HintDef* GetNextRegisteredHint(uint32_t category, uint32_t* cursor) const;
    void HintCreateImplementations();
    bool IsDisplaySlot(uint32_t slot) const { return m_slot != HINT_SLOT_NONE && m_slot == slot; }
    bool HintHasSeen(const HintDef* hint);
    bool IsQueued(const HintDef* hint) const;
    unsigned GetQueuedHintCount() const { return m_queued.Count(); }
    const HintDef* GetNextQueuedHint(uint32_t* cursor) const;
    void Announce(const void* sourceData) { m_notifier.Notify(&IHintContextNotify::OnHintAnnounced, sourceData); }
    void Queue(const HintDef* hint);
    void StateReady(uint32_t index);
    void HintSetSuppressed(bool on);
    void HintSetMode(uint32_t mode);
    void EnableBuffHints(bool on);
    void SetModeText(const char16_t* text);
    void HintShow(const HintDef* hint);
    void AddNotify(IHintContextNotify* notify) { m_notifier.Add(notify); }
    void RemoveNotify(IHintContextNotify* notify) { m_notifier.Remove(notify); }
    bool IsRegistered(const IHintContextNotify* notify) const { return m_notifier.IsRegistered(notify); }
    void TryHint(const HintDef* hint);
    // The per-frame step: the sources' timers.
    void Advance();

    CHintBuffSpecific* GetBuffSpecific() const { return m_buffSpecific; }
    CHintHealReminder* GetHealReminder() const { return m_healReminder; }
    IHintHost* GetHost() const { return m_host; }
    void SetHost(IHintHost* host);

private:
    void SetCurrent(const HintDef* hint);

    TArray<const HintDef*> m_registered{64};
    TArray<const HintDef*> m_queued{64};
    uint32_t m_mode = HINT_MODE_INITIAL;
    const HintDef* m_current = nullptr;
    TWorldListeners<IHintContextNotify> m_notifier;
    uint32_t m_slot = HINT_SLOT_NONE;
    const HintDef* m_next = nullptr;
    uint32_t m_chainMode = HINT_CHAIN_AT_DISMISS;
    bool m_chaining = false;  // showing the hint a dismissed one chains to
    TString<char16_t> m_modeText;
    bool m_suppressed = false;
    CHintBuffSpecific* m_buffSpecific = nullptr;
    CHintHealReminder* m_healReminder = nullptr;
    IHintHost* m_host;
};

}  // namespace HintClient

constexpr unsigned PROP_SLOT_HINT_CLIENT = 40;
using CHintContextSlot = TWorldContextSlot<HintClient::CContext, PROP_SLOT_HINT_CLIENT>;

inline HintClient::CContext* HintClientContext() { return CHintContextSlot::Get(); }
void HintContextStartup();
