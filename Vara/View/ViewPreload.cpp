/*
 * Keeps a set of manifest streams in step with the list the source reports, and starts and holds
 * them. Refresh compares the sorted wanted ids with the sorted entries, releases what is no longer
 * wanted and creates what is missing; Kick later begins the new streams, and OnStreamComplete
 * holds each finished one. The notified mark links these paths, so that a hold is taken once per
 * entry and given back on release. The entries are reached under the lock.
 */
#include "Vara/View/ViewPreload.h"

#include <algorithm>

#include "Core/Basics/Assert.h"

namespace View {

CViewPreloadSet::~CViewPreloadSet() {
    CCriticalSectionScope scope(m_lock);
    for (Entry& entry : m_entries)
        ReleaseEntry(entry);
    m_entries.Clear();
    ASSERTMSG(m_entries.Count() == 0, "m_count == 0");
}

void CViewPreloadSet::SetEnabled(bool enabled) {
    CCriticalSectionScope scope(m_lock);
    m_flags = enabled ? (m_flags | FLAG_ENABLED) : (m_flags & ~FLAG_ENABLED);
}

// The caller holds the lock. Unhold runs only for an entry that was held, and the listener is
// removed before the handle is given up, because a counted stream may outlive this release and
// must not call back into the set.
void CViewPreloadSet::ReleaseEntry(Entry& entry) {
    if (!entry.stream)
        return;
    if (entry.notified)
        entry.stream->Unhold(HOLD_LEVEL);
    entry.stream->SetListener(nullptr);
    entry.stream->Release();
    entry.stream = nullptr;
}

void CViewPreloadSet::Refresh() {
    if (!(m_flags & FLAG_ENABLED) || !m_source)
        return;
    const uint32_t mode = m_source->GetDownloadMode();
    uint32_t ids[MAX_MANIFESTS];
    unsigned count = 0;
    // In other modes count stays 0, so the search below finds nothing and every entry is released.
    if (mode == 1 || mode == 2) {
        count = std::min(m_source->GetManifestIds(ids, MAX_MANIFESTS), MAX_MANIFESTS);
        std::sort(ids, ids + count);
        count = static_cast<unsigned>(std::unique(ids, ids + count) - ids);
    }
    {
        CCriticalSectionScope scope(m_lock);
        // Walking backwards keeps the indices still to be visited valid after RemoveAt.
        for (unsigned i = m_entries.Count(); i-- > 0;) {
            if (std::binary_search(ids, ids + count, m_entries[i].manifestId))
                continue;
            ReleaseEntry(m_entries[i]);
            m_entries.RemoveAt(i);
        }
        // Both lists ascend, so one pass merges them. With entries 3 and 9 and ids 3, 5 and 9, id
        // 5 is inserted at index 1 and 9 then matches at index 2.
        unsigned at = 0;
        for (unsigned i = 0; i < count; ++i) {
            while (at < m_entries.Count() && m_entries[at].manifestId < ids[i])
                ++at;
            if (at < m_entries.Count() && m_entries[at].manifestId == ids[i])
                continue;
            IViewPreloadStream* stream = m_source->CreateStream(ids[i]);
            // A manifest without a stream gets no entry, so the next Refresh tries it again.
            if (!stream)
                continue;
            Entry& entry = m_entries.InsertAt(at);
            entry = Entry{ids[i], stream, false};
            stream->SetListener(this);
            // A stream that was complete before it had a listener is held here; the notified mark
            // stops a later completion call from holding it twice.
            if (stream->IsComplete()) {
                stream->Hold(HOLD_LEVEL);
                m_entries[at].notified = true;
            }
        }
        m_flags &= ~FLAG_ALL_BEGUN;
    }
    m_source->SetRateProfile(mode == 2);
}

void CViewPreloadSet::Kick() {
    if (m_flags & FLAG_ALL_BEGUN)
        return;
    CCriticalSectionScope scope(m_lock);
    bool allBegun = true;
    for (Entry& entry : m_entries)
        if (!entry.stream->HasBegun()) {
            entry.stream->Begin();
            allBegun = false;
        }
    // The flag is set only by a pass that found nothing to begin: after new streams, one call
    // begins them, the next sets the flag, and later calls return early until Refresh clears it.
    if (allBegun)
        m_flags |= FLAG_ALL_BEGUN;
}

void CViewPreloadSet::OnStreamComplete(IViewPreloadStream* stream) {
    CCriticalSectionScope scope(m_lock);
    for (Entry& entry : m_entries)
        if (entry.stream == stream && !entry.notified) {
            stream->Hold(HOLD_LEVEL);
            entry.notified = true;
        }
}

bool CViewPreloadSet::IsActive() {
    CCriticalSectionScope scope(m_lock);
    for (const Entry& entry : m_entries)
        if (entry.stream->IsActive())
            return true;
    return false;
}

unsigned CViewPreloadSet::GetStreamCount() {
    CCriticalSectionScope scope(m_lock);
    return m_entries.Count();
}

}  // namespace View
