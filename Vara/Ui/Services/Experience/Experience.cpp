// The experience bar's own value, with held-back gains.

#include "Vara/Ui/Services/Experience/Experience.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Const/ConstTable.h"

namespace Ui {

// Keeps the experience value a bar displays, which may lag behind the character's core stats while
// gains are held back. SetExperienceBar subscribes to the controlled character's stats and takes
// the starting level and value from them. Each later experience change becomes a difference that
// Gain either adds to the displayed value or, for a registered reason, queues in m_pending.
// TakePending later moves one queued gain into the displayed value, with or without pieces for the
// bar. Losing the stats stops the updates but leaves the bar installed until ClearExperienceBar.
unsigned ExperiencePieces(uint32_t amount, uint32_t span, uint32_t* pieces, unsigned maxPieces) {
    // One piece per percent of the level; a level too short for a percent
    // gets the whole gain as one.
    const uint32_t percent = span / 100;
    // Rounds up, so a started percent counts: 255 of a span of 1000 is 25.5 percent and gives 26
    // pieces, 25 of 9 and a last one of 30.
    unsigned count = percent ? static_cast<unsigned>(std::ceil(static_cast<double>(amount) / percent)) : 1;
    // A gain of 0 still yields one piece, which keeps the index count - 1 valid below; maxPieces
    // must be at least 1.
    count = std::clamp(count, 1u, maxPieces);
    uint32_t left = amount;
    for (unsigned i = 0; i + 1 < count; ++i) {
        pieces[i] = amount / count;
        left -= pieces[i];
    }
    pieces[count - 1] = left;
    return count;
}

CExperienceContext::~CExperienceContext() { Unbind(); }

bool CExperienceContext::IsAtLevelCap() const {
    return m_coreStats && m_coreStats->GetLevel(false) == m_coreStats->GetMaxLevel(true);
}

void CExperienceContext::Forward() {
    if (m_bar)
        m_bar->OnForwarded();
}

void CExperienceContext::Forward(uint32_t value) {
    if (m_bar)
        m_bar->OnForwarded(value);
}

void CExperienceContext::RegisterExperienceEvent(uint32_t reason) {
    ASSERTMSG(reason < EXPERIENCE_REASONS, "reason < CHAR_EXPERIENCE_REASONS");
    ASSERTMSG(!IsExperienceEventRegistered(reason), "!m_registeredExperienceEvents.TestBit(reason)");
    m_registered |= 1u << reason;
}

void CExperienceContext::UnregisterExperienceEvent(uint32_t reason) {
    ASSERTMSG(reason < EXPERIENCE_REASONS, "reason < CHAR_EXPERIENCE_REASONS");
    ASSERTMSG(IsExperienceEventRegistered(reason), "m_registeredExperienceEvents.TestBit(reason)");
    // Gains already queued for the reason stay in m_pending until they are consumed or discarded.
    m_registered &= ~(1u << reason);
}

bool CExperienceContext::IsExperienceEventRegistered(uint32_t reason) const {
    // The range test comes first because a shift by 32 or more is undefined; it also means
    // EXPERIENCE_REASON_NONE never counts as registered.
    return reason < EXPERIENCE_REASONS && (m_registered >> reason & 1u);
}

void CExperienceContext::RegisterNotify(IExperienceContextNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CExperienceContext::UnregisterNotify(IExperienceContextNotify* notify) { m_notifier.Remove(notify); }

bool CExperienceContext::SetExperienceBar(IExperienceBar* bar) {
    ASSERTMSG(bar, "callback");
    ASSERTMSG(!m_bar, "!m_experienceBar");
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (!stats)
        return false;
    m_bar = bar;
    m_coreStats = stats;
    stats->RegisterNotify(this);
    m_level = stats->GetLevel(false);
    m_experience = stats->GetExperience();
    return true;
}

// A repeated call does nothing, since the pointer is cleared. After the stats go away m_bar is
// still set, so ClearExperienceBar has to run before another SetExperienceBar.
void CExperienceContext::Unbind() {
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = nullptr;
}

void CExperienceContext::ClearExperienceBar(IExperienceBar* bar) {
    ASSERTMSG(bar && m_bar == bar, "m_experienceBar == callback");
    m_bar = nullptr;
    Unbind();
    m_experience = 0;
    m_level = 0;
    // Held-back gains can be dropped here because the next bar starts from the stats' whole value.
    m_pending.Clear();
}

void CExperienceContext::SetSparklyOwner(void* owner) {
    ASSERTMSG(!m_sparklyOwner, "!m_sparklyOwner");
    m_sparklyOwner = owner;
}

void CExperienceContext::ClearSparklyOwner(void* owner) {
    ASSERTMSG(m_sparklyOwner == owner, "m_sparklyOwner == owner");
    m_sparklyOwner = nullptr;
}

void CExperienceContext::TellExperience(uint32_t previous, uint32_t reason) {
    if (m_bar && previous != m_experience)
        m_bar->OnExperienceChanged(previous, reason);
}

void CExperienceContext::OnLevelChanged(CharClient::CCharacter*, uint32_t) {
    if (!m_coreStats)
        return;
    const uint32_t previousLevel = m_level;
    m_level = m_coreStats->GetLevel(false);
    if (m_bar)
        m_bar->OnLevelChanged(previousLevel);
    // At the top level the bar re-reads the whole value and what waited is
    // already in it.
    if (m_level != EXPERIENCE_TOP_LEVEL)
        return;
    const uint32_t previous = m_experience;
    m_experience = m_coreStats->GetExperience();
    // The entries stay queued with nothing in them, so a later consume finds its entry but adds
    // nothing and sends no pieces.
    for (Pending& pending : m_pending)
        pending.amount = 0;
    TellExperience(previous, EXPERIENCE_REASON_NONE);
}

void CExperienceContext::OnExperienceChanged(CharClient::CCharacter*, uint32_t previous, uint32_t, uint32_t reason) {
    if (!m_coreStats || IsAtLevelCap())
        return;
    const uint32_t current = m_coreStats->GetExperience();
    // The difference is taken from the stats' own previous value, not from m_experience, which
    // lacks the gains still waiting: 500 to 620 is a gain of 120. A drop counts as 0 instead of
    // wrapping around.
    Gain(current >= previous ? current - previous : 0, reason);
}

void CExperienceContext::OnCoreStatsUnreport(CharClient::CCharacter*) { Unbind(); }

void CExperienceContext::Gain(uint32_t amount, uint32_t reason) {
    const uint32_t previous = m_experience;
    if (IsExperienceEventRegistered(reason)) {
        // The level is stored with the gain so that its pieces are later sized by the level it was
        // earned at, even if the character has advanced since.
        m_pending.Add(Pending{amount, m_coreStats->GetLevel(false), reason});
        m_notifier.Notify(&IExperienceContextNotify::OnExperiencePending, reason, amount);
        return;
    }
    m_experience += amount;
    TellExperience(previous, reason);
}

void CExperienceContext::TakePending(uint32_t reason, uint32_t target, bool animate) {
    if (!m_bar || !m_coreStats)
        return;
    unsigned at = 0;
    // One call takes only the first entry of the reason; two waiting gains need two calls.
    while (at < m_pending.Count() && m_pending[at].reason != reason)
        ++at;
    if (at == m_pending.Count())
        return;
    // Copied and removed before the bar and the listeners are called, so they no longer find this
    // gain in the queue.
    const Pending gain = m_pending[at];
    m_pending.RemoveAt(at);
    if (animate && m_sparklyOwner && gain.amount) {
        // Capped at 79 so that level + 1 does not pass the top level; a gain stored at level 80
        // uses the span from 79 to 80.
        const uint32_t level = std::min(gain.level, EXPERIENCE_TOP_LEVEL - 1);
        const int32_t span = ConstGetExperienceForLevel(level + 1) - ConstGetExperienceForLevel(level);
        uint32_t pieces[100];
        const unsigned count = ExperiencePieces(gain.amount, span > 0 ? static_cast<uint32_t>(span) : 0, pieces, 100);
        for (unsigned i = 0; i < count; ++i)
            m_bar->ReceivePiece(m_sparklyOwner, target, pieces[i]);
    }
    const uint32_t previous = m_experience;
    // The whole gain is added at once, also when it is discarded; the pieces themselves do not
    // change m_experience.
    m_experience += gain.amount;
    TellExperience(previous, reason);
    if (animate && gain.amount)
        m_notifier.Notify(&IExperienceContextNotify::OnExperienceReleased, reason, gain.amount, target);
}

CExperienceContext* ExperienceContextGet() {
    static CExperienceContext s_context;
    return &s_context;
}

}  // namespace Ui
