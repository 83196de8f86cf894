// The unlock manager over the unlock definitions of the content.

#include "Vara/Char/Cli/CharCliUnlock.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"

namespace CharClient {

namespace US = CharUnlockSchema;

// The progress manager must not be null and must outlive this object, whose destructor still calls
// it to unregister.
CUnlockMgr::CUnlockMgr(CProgressMgr* progress) : m_progress(progress) { m_progress->AddNotify(this); }

CUnlockMgr::~CUnlockMgr() {
    m_notify.Notify(&IUnlockMgrNotify::OnUnlockMgrDestroyed, this);
    m_progress->RemoveNotify(this);
}

// A second registration of the same listener is ignored, so it hears each event once.
void CUnlockMgr::AddNotify(IUnlockMgrNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CUnlockMgr::RemoveNotify(IUnlockMgrNotify* notify) { m_notify.Remove(notify); }

// The records are written to out even when the result is false, so callers must test the result
// before using them.
bool UnlockReadDef(const void* def, UnlockRecords* out) {
    *out = {ProgressContentSlot(def, US::CONTENT), ProgressContentSlot(def, US::PERMANENT),
            ProgressContentSlot(def, US::QUANTITY)};
    return DATA_CHECK_OK(out->content, "unlock %u: unlockDef->GetContent()", ProgressContentId(def)) &&
           DATA_CHECK_OK(out->permanent || out->quantity, "unlock %u: permanent || quantity", ProgressContentId(def));
}

void CUnlockMgr::BuildTable() const {
    // Set before the scan, so content without any usable unlock is not scanned again on each
    // lookup.
    m_built = true;
    uint32_t cursor = 0;
    while (const void* def = ContentContext()->GetNext(US::CONTENT_TYPE_UNLOCK, &cursor)) {
        // Content that names no record, or neither definition, is skipped.
        Unlock unlock;
        if (!UnlockReadDef(def, &unlock))
            continue;
        // The index table stores positions, not pointers, because m_unlocks may move its elements
        // as it grows.
        const uint32_t index = m_unlocks.Add(unlock);
        for (const void* key : {unlock.content, unlock.permanent, unlock.quantity}) {
            unsigned at = 0;
            // A failed Find leaves the insertion position in at, which keeps the keys sorted. The
            // first unlock to name a record keeps it. An unlock with content and a permanent
            // definition but no quantity adds two keys, both leading to the same entry.
            if (key && !m_index.Find(ContentArenaOffsetOf(key), &at))
                m_index.InsertAt(at, ContentArenaOffsetOf(key)).value = index;
        }
    }
}

const CUnlockMgr::Unlock* CUnlockMgr::Entry(const void* record) const {
    if (!record)
        return nullptr;
    // The context's unlock lookup follows content reloads; without a
    // context this manager reads the content itself.
    if (CContext* context = CharClientContext(); context && context->GetLookups().IsBuilt()) {
        const void* def = context->GetLookups().FindUnlockDef(record);
        // m_found is one shared buffer, so a pointer returned here holds its values only until the
        // next lookup by this path. Callers that go on to IsReleased or IsUnlocked with the same
        // content just have the same unlock read again; a lookup of another record would change
        // the data under them.
        return def && UnlockReadDef(def, &m_found) ? &m_found : nullptr;
    }
    if (!m_built)
        BuildTable();
    const auto* entry = m_index.Find(ContentArenaOffsetOf(record));
    return entry ? &m_unlocks[entry->value] : nullptr;
}

// A record without an unlock, or whose unlock has no window, counts as released.
bool CUnlockMgr::IsReleased(const void* content) const {
    const Unlock* unlock = Entry(content);
    if (!unlock)
        return true;
    uint32_t start = 0, end = 0;
    // The permanent definition's window decides when there is one; the quantity definition's is
    // read only in its absence.
    const void* def = unlock->permanent ? unlock->permanent : unlock->quantity;
    if (!ProgressDefGetWindow(def, &start, &end))
        return true;
    const uint32_t now = TimeGetSecondsSince2001Utc();
    // The end is exclusive: a window from 100 to 200 is open at 100 and 199 but closed at 200.
    return start <= now && now < end;
}

// A definition the player has no progress record for counts as not complete.
bool CUnlockMgr::IsPermanent(const Unlock& unlock) const {
    const CProgress* record = m_progress->FindByDef(unlock.permanent);
    return record && record->IsCompleteFor(PROGRESS_LIFETIME_ACCOUNT);
}

uint32_t CUnlockMgr::Quantity(const Unlock& unlock) const {
    const CProgress* record = m_progress->FindByDef(unlock.quantity);
    return record ? record->GetCount(PROGRESS_LIFETIME_ACCOUNT) : 0;
}

bool CUnlockMgr::IsPermanentPending(const void* content) const {
    const Unlock* unlock = Entry(content);
    return unlock && unlock->permanent && IsReleased(content) && !IsPermanent(*unlock);
}

// This asks for a quantity definition, not for uses left, so it can be true while the count is 0.
bool CUnlockMgr::IsQuantityOnly(const void* content) const {
    const Unlock* unlock = Entry(content);
    return unlock && IsReleased(content) && !IsPermanent(*unlock) && unlock->quantity;
}

// The release window binds both ways of unlocking: three uses left count for nothing once the
// window has closed.
bool CUnlockMgr::IsUnlocked(const void* content) const {
    const Unlock* unlock = Entry(content);
    return unlock && IsReleased(content) && (IsPermanent(*unlock) || Quantity(*unlock) > 0);
}

bool CUnlockMgr::UseUnlocked(const void* content) const {
    if (IsUnlocked(content)) {
        // The request names the record by type and id. No count is changed here; Quantity reads it
        // from the progress record each time.
        CharRequestSend(CharMsgCli165{165, ProgressContentU32(content, ContentSchema::RECORD_TYPE),
                                      ProgressContentId(content)});
    }
    return false;
}

bool CUnlockMgr::IsPermanentlyUnlocked(const void* content) const {
    const Unlock* unlock = Entry(content);
    return unlock && IsReleased(content) && IsPermanent(*unlock);
}

bool CUnlockMgr::HasUnlockRule(const void* content) const {
    const Unlock* unlock = Entry(content);
    if (!unlock)
        return false;
    uint32_t start = 0, end = 0;
    // A quantity definition is rule enough. Otherwise the permanent one is present, as
    // UnlockReadDef requires one of the two, and its window decides.
    return unlock->quantity || ProgressDefGetWindow(unlock->permanent ? unlock->permanent : unlock->quantity,
                                                    &start, &end);
}

bool CUnlockMgr::HasQuantity(const void* content, bool skipPermanentCheck) const {
    return GetQuantity(content, skipPermanentCheck) > 0;
}

uint32_t CUnlockMgr::GetQuantity(const void* content, bool skipPermanentCheck) const {
    const Unlock* unlock = Entry(content);
    // A permanent unlock hides the uses left: with 5 remaining the result is 0, or 5 when
    // skipPermanentCheck is set.
    if (!unlock || !IsReleased(content) || (!skipPermanentCheck && IsPermanent(*unlock)))
        return 0;
    return Quantity(*unlock);
}

bool CUnlockMgr::HasPermanentDef(const void* content) const {
    const Unlock* unlock = Entry(content);
    return unlock && unlock->permanent;
}

bool CUnlockMgr::HasQuantityDef(const void* content) const {
    const Unlock* unlock = Entry(content);
    return unlock && unlock->quantity;
}

uint32_t CUnlockMgr::GetWindowRemaining(const void* content) const {
    const Unlock* unlock = Entry(content);
    uint32_t start = 0, end = 0;
    // A result of 0 also stands for an unlocked record that has no window, so it does not by
    // itself mean the record is locked.
    if (!unlock || !IsUnlocked(content) ||
        !ProgressDefGetWindow(unlock->permanent ? unlock->permanent : unlock->quantity, &start, &end))
        return 0;
    return end - TimeGetSecondsSince2001Utc();  // IsUnlocked: now lies before the end
}

void CUnlockMgr::OnProgressLifetimeChanged(CProgress* record, uint32_t lifetime, uint32_t oldValue) {
    const Unlock* unlock = Entry(record->GetDefinition());
    if (!unlock)
        return;
    const uint32_t now = record->GetCount(lifetime);
    // Only a rise is reported, which also keeps the unsigned difference from wrapping: going from
    // 2 to 5 sends a gain of 3 and a quantity of 5, while spending a use sends nothing.
    if (now > oldValue)
        m_notify.Notify(&IUnlockMgrNotify::OnQuantityGained, unlock->content, now - oldValue, now);
}

void CUnlockMgr::OnProgressChanged(CProgress* record) {
    const Unlock* unlock = Entry(record->GetDefinition());
    if (!unlock)
        return;
    // The content pointer is taken out first because the lookup inside IsUnlocked may overwrite
    // the entry that unlock points to.
    const void* content = unlock->content;
    // This tests the present state, not a transition, so OnContentUnlocked is sent again on each
    // progress change while the content stays unlocked. Listeners must accept repeats.
    if (IsUnlocked(content))
        m_notify.Notify(&IUnlockMgrNotify::OnContentUnlocked, content);
    m_notify.Notify(&IUnlockMgrNotify::OnUnlockProgressChanged, content);
}

}  // namespace CharClient
