// The hint context and its two built-in sources.

#include "Vara/World/Hint/HintContext.h"

#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"

namespace HintClient {

namespace {

// Keeps one hint current and moves it through showing, dismissal and chaining, asking the host
// about the character and telling listeners of each step. HintShow passes a hint through
// HintCanShow and SetCurrent before listeners hear of it; HintDismiss clears it and may show its
// successor. The buff source and the heal reminder act through the same calls, and Advance drives
// their timers. The reminder also listens to the context, so it learns when its own hint comes and
// goes. The host should be set before HintCreateImplementations, because the reminder asks it for
// its hint only at construction.
class CNoHost final : public IHintHost {};
CNoHost s_noHost;

// The signed difference keeps the test right when the millisecond counter wraps: with due 0x10 and
// the time at 0xFFFFFFF8 it gives -24, not yet due.
bool Due(uint32_t due) { return static_cast<int32_t>(TimeGetMs() - due) >= 0; }

}  // namespace

CContext::CContext() : m_host(&s_noHost) {}

CContext::~CContext() {
    // Listeners must unregister during this call, as the check below expects an empty list. The
    // heal reminder does so here, and its destructor then leaves the list alone.
    m_notifier.Notify(&IHintContextNotify::OnContextDestroyed);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
    MemDelete(m_healReminder);
    MemDelete(m_buffSpecific);
}

// Null selects the do-nothing host, so m_host can be used without a null check.
void CContext::SetHost(IHintHost* host) { m_host = host ? host : &s_noHost; }

bool CContext::HintIsEligible(const HintDef* hint) {
    if (!hint)
        return false;
    uint32_t level = 0, profession = 0;
    // Masks 0 and 1 restrict nothing. Without a player to ask about, the level and profession
    // tests are passed over rather than failed.
    if ((hint->minLevel || hint->professionMask > 1) && m_host->GetPlayer(&level, &profession)) {
        if (level < hint->minLevel)
            return false;
        // A mask of 6 admits professions 1 and 2. The range test comes first because shifting a
        // 32-bit value by 32 or more is undefined.
        if (hint->professionMask > 1 && (profession >= 32 || !(hint->professionMask & (1u << profession))))
            return false;
    }
    if (hint->prerequisiteCount && m_host->HasControlledCharacter() && m_host->HasHintRecord())
        for (unsigned i = 0; i < hint->prerequisiteCount; ++i)
            if (!m_host->HasSeen(hint->prerequisites[i]))
                return false;
    return true;
}

bool CContext::HintCanShow(const HintDef* hint) {
    ASSERTMSG(hint, "hintDef");
    if (!hint || m_host->HintsDisabled())
        return false;
    // Kind 0 passes even while another hint is current, during suppression or without a character;
    // only disabled hints stop it.
    if (hint->kind == 0)
        return true;
    if (m_current)
        return false;
    if (m_suppressed && (hint->kind == 1 || hint->kind == 2))
        return false;
    return m_host->HasControlledCharacter() && !m_host->IsLevelRestricted(HINT_RESTRICTION);
}

void CContext::SetCurrent(const HintDef* hint) {
    m_current = hint;
    m_next = hint ? hint->next : nullptr;
    m_chainMode = hint ? hint->chainMode : HINT_CHAIN_AT_DISMISS;
    const uint32_t slot = hint ? hint->displaySlot : HINT_SLOT_NONE;
    // The new state is stored before listeners are called, so IsDisplaySlot already answers for
    // the new slot. A change tells the old slot first, then the new one; an unchanged slot tells
    // nobody.
    if (slot == m_slot)
        return;
    const uint32_t old = m_slot;
    m_slot = slot;
    if (old != HINT_SLOT_NONE)
        m_notifier.Notify(&IHintContextNotify::OnDisplaySlotChanged, old);
    if (slot != HINT_SLOT_NONE)
        m_notifier.Notify(&IHintContextNotify::OnDisplaySlotChanged, slot);
}

void CContext::HintShow(const HintDef* hint) {
    if (!hint)
        return;
    if (m_current) {
        // Only a different hint of kind 0 displaces the current one. Flag 1 keeps the displaced
        // hint from being recorded as newly seen.
        if (m_current == hint || hint->kind != 0)
            return;
        HintDismiss(m_current, 1);
    }
    if (!HintCanShow(hint))
        return;
    SetCurrent(hint);
    m_notifier.Notify(&IHintContextNotify::OnHintShown, hint);
    if (m_host->HasControlledCharacter() && hint->text)
        m_host->PresentText(hint->text);
    if (hint->flags & HINT_FLAG_HOLD_AUDIO)
        m_host->HoldAudioCategory(HINT_AUDIO_CATEGORY, true);
}

void CContext::HintDismiss(const HintDef* hint, uint32_t flag) {
    if (!hint || hint != m_current || !m_host->HasControlledCharacter() || !m_host->HasHintRecord())
        return;
    m_host->RecordShown(hint, flag == 0 && !m_host->HasSeen(hint));
    // SetCurrent(nullptr) resets both chain fields, so they are copied first.
    const HintDef* next = m_next;
    const uint32_t chainMode = m_chainMode;
    SetCurrent(nullptr);
    if (hint->flags & HINT_FLAG_HOLD_AUDIO)
        m_host->HoldAudioCategory(HINT_AUDIO_CATEGORY, false);
    m_notifier.Notify(&IHintContextNotify::OnHintDismissed, hint, flag);
    // A chained hint that ends while it is being shown (a listener could not
    // show it) chains no further from there: a chain that loops back would
    // never end.
    if (next && chainMode == HINT_CHAIN_AT_DISMISS && !m_chaining && HintCanShow(next)) {
        m_chaining = true;
        HintShow(next);
        m_chaining = false;
    } else {
        // Puts back what SetCurrent cleared, so that StateReady can still find a successor with
        // chain mode 0.
        m_next = next, m_chainMode = chainMode;
    }
}

void CContext::Dismiss(const HintDef* hint) {
    ASSERTMSG(hint, "hintDef");
    HintDismiss(hint, 0);
}

void CContext::DismissCurrent(uint32_t flag) {
    if (m_current)
        HintDismiss(m_current, flag);
}

// The cursor starts at 0 and is passed back unchanged for each further hint; it ends up past the
// returned entry, or at the end of the list when null comes back.
const HintDef* CContext::GetNextRegisteredHint(uint32_t category, uint32_t* cursor) const {
    while (*cursor < m_registered.Count()) {
        const HintDef* hint = m_registered[(*cursor)++];
        if (category == HINT_CATEGORY_ALL || hint->category == category)
            return hint;
    }
    return nullptr;
}

void CContext::HintCreateImplementations() {
    if (!m_buffSpecific)
        m_buffSpecific = MemNew<CHintBuffSpecific>(WldMemCategory(), this);
    if (!m_healReminder) {
        m_healReminder = MemNew<CHintHealReminder>(WldMemCategory(), this);
        if (m_healReminder->GetHint())
            m_registered.Add(m_healReminder->GetHint());
    }
}

bool CContext::HintHasSeen(const HintDef* hint) {
    return m_host->HasControlledCharacter() && m_host->HasHintRecord() && m_host->HasSeen(hint);
}

bool CContext::IsQueued(const HintDef* hint) const {
    ASSERTMSG(hint, "hintDef");
    for (unsigned i = 0; i < m_queued.Count(); ++i)
        if (m_queued[i] == hint)
            return true;
    return false;
}

const HintDef* CContext::GetNextQueuedHint(uint32_t* cursor) const {
    return *cursor < m_queued.Count() ? m_queued[(*cursor)++] : nullptr;
}

void CContext::Queue(const HintDef* hint) {
    m_queued.Add(hint);
    m_notifier.Notify(&IHintContextNotify::OnHintQueued, hint);
}

// Index 0 is the state at which a hint chained for later may follow.
void CContext::StateReady(uint32_t index) {
    const uint32_t value = index == 0 ? 0 : 1;
    // An index other than 0 becomes 1 and fails the first test. A successor with
    // HINT_CHAIN_AT_DISMISS is not picked up here either, since its mode is 1.
    if (value == 0 && value == m_chainMode && m_next && !m_current && HintCanShow(m_next))
        HintShow(m_next);
}

void CContext::HintSetSuppressed(bool on) {
    if (on == m_suppressed)
        return;
    // Set before the dismissal, so that a chained successor of kind 1 or 2 is already refused by
    // HintCanShow.
    m_suppressed = on;
    if (on && m_current && m_current->kind != 0)
        HintDismiss(m_current, 1);
}

void CContext::HintSetMode(uint32_t mode) {
    // Text mode goes through even when already set, because SetModeText may have changed the text.
    if (mode == m_mode && mode != HINT_MODE_TEXT)
        return;
    if (m_current) {
        const HintDef* hint = m_current;
        // The hint is dropped without HintDismiss: nothing is recorded, no dismissal is announced
        // and no successor follows. The audio hold must therefore be released here.
        SetCurrent(nullptr);
        if (hint->flags & HINT_FLAG_HOLD_AUDIO)
            m_host->HoldAudioCategory(HINT_AUDIO_CATEGORY, false);
    }
    const uint32_t previous = m_mode;
    m_mode = mode;
    m_notifier.Notify(&IHintContextNotify::OnModeChanged, previous);
}

void CContext::EnableBuffHints(bool on) {
    if (m_buffSpecific)
        m_buffSpecific->SetEnabled(on);
}

void CContext::SetModeText(const char16_t* text) {
    m_modeText = text ? text : u"";
    HintSetMode(HINT_MODE_TEXT);
}

// HintShow does not test eligibility itself; this is the entry that tests both.
void CContext::TryHint(const HintDef* hint) {
    if (HintIsEligible(hint) && HintCanShow(hint))
        HintShow(hint);
}

void CContext::Advance() {
    if (m_buffSpecific)
        m_buffSpecific->Advance();
    if (m_healReminder)
        m_healReminder->Advance();
}

// ---- The buff hint ----

void CHintBuffSpecific::Arm(uint32_t ms, bool shortTimer) {
    // There is a single timer, so arming it again replaces the pending one. A short timer ends in
    // showing the hint, a long one in announcing it.
    m_due = TimeGetMs() + ms;
    m_armed = true;
    m_short = shortTimer;
}

void CHintBuffSpecific::OnBuffAdded(const void* combatant, uint32_t buffRecordType, const HintDef* hint,
                                    const void* buffData) {
    ASSERTMSG(m_combatant == combatant, "m_combatant == combatant");
    if (m_combatant != combatant || buffRecordType != BUFF_RECORD_HINTED || !hint)
        return;
    m_hint = hint;
    m_buffData = buffData;
    if (m_enabled) {
        m_context->Announce(buffData);
        Arm(1000, true);
    } else {
        Arm(5000, false);
    }
}

void CHintBuffSpecific::Advance() {
    if (!m_armed || !Due(m_due))
        return;
    // Cleared first, so the cycle ends unless a branch below arms it again.
    m_armed = false;
    if (!m_short) {
        if (m_enabled) {
            m_context->Announce(m_buffData);
            Arm(1000, true);
        } else {
            Arm(5000, false);
        }
        return;
    }
    if (m_context->HintCanShow(m_hint) && m_context->HintIsEligible(m_hint)) {
        if (!m_context->HintHasSeen(m_hint))
            m_context->HintShow(m_hint);
        return;
    }
    // A blocked hint is announced again before the next attempt. While enabled, a buff at 0 ms is
    // tried at 1000, announced again at 6000 and tried again at 7000, give or take a frame.
    Arm(5000, false);
}

// ---- The heal reminder ----

CHintHealReminder::CHintHealReminder(CContext* context)
    : m_context(context), m_hint(context->GetHost()->FindHealHint()) {
    if (m_hint) {
        context->AddNotify(this);
        m_registered = true;
    }
}

CHintHealReminder::~CHintHealReminder() {
    if (m_registered)
        m_context->RemoveNotify(this);
}

void CHintHealReminder::OnHintShown(const HintDef* hint) {
    if (hint != m_hint)
        return;
    m_attached = true;
    m_due = TimeGetMs() + TIMEOUT_MS;
}

void CHintHealReminder::OnHintDismissed(const HintDef* hint, uint32_t) {
    if (hint == m_hint)
        m_attached = false;
}

void CHintHealReminder::OnContextDestroyed() {
    if (m_registered)
        m_context->RemoveNotify(this);
    m_registered = false;
}

void CHintHealReminder::DismissIfAttached() {
    if (!m_attached)
        return;
    // Detached before the call because HintDismiss may return early, for instance without a
    // character; the timer would otherwise retry on every Advance.
    m_attached = false;
    m_context->HintDismiss(m_hint, 1);
}

void CHintHealReminder::OnHealthChanged(float oldHealth, float newHealth, float maxHealth, bool down) {
    if (!m_attached || !m_context->HintIsEligible(m_hint))
        return;
    // Healing counts only when health rises and ends above three quarters: with a maximum of 480,
    // reaching 360 is not enough but 361 is. Going down ends the reminder at any health.
    if (down || (newHealth > oldHealth && newHealth > 0.75f * maxHealth))
        DismissIfAttached();
}

void CHintHealReminder::Advance() {
    if (m_attached && Due(m_due))
        DismissIfAttached();
}

}  // namespace HintClient

void HintContextStartup() { CHintContextSlot::Register(); }
