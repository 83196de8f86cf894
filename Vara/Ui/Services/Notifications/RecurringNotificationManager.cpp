// The recurring notifications' viewed versions and their account chunk.

#include "Vara/Ui/Services/Notifications/RecurringNotificationManager.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"

namespace Ui {
namespace {

// Remembers, per notification id, the version last acted on, and tells whether a newer one is due.
// One array holds the versions and a bit set tells which ids have one; Set writes both together
// and GetLastViewed reads them for the due test and the export. StartUp registers the object with
// the preferences, whose callbacks then fill it from the account chunk and write it back. Activate
// records a version and marks the account preferences dirty.
CRecurringNotificationManager s_notifications;

}  // namespace

CRecurringNotificationManager* RecurringNotificationManagerGet() { return &s_notifications; }

void CRecurringNotificationManager::StartUp() {
    if (CPrefContext* prefs = PrefContextGet())
        prefs->AddNotify(this);
}

void CRecurringNotificationManager::ShutDown() {
    if (CPrefContext* prefs = PrefContextGet())
        prefs->RemoveNotify(this);
}

// The bit set is needed because a stored version of 0 does not tell a viewed notification from one
// never viewed. Id 10 is bit 2 of byte 1. The range test comes first, as larger ids would read
// past the arrays; version is not written on false.
bool CRecurringNotificationManager::GetLastViewed(uint32_t definitionId, uint32_t* version) const {
    if (definitionId > STORED_MAX || !(m_tracked[definitionId / 8] >> (definitionId % 8) & 1))
        return false;
    if (version)
        *version = m_viewed[definitionId];
    return true;
}

// The server's version may pass what the stored byte holds: both sides of
// the due test stand at 255 at most, so that a notification acted on at such
// a version stays seen (logged once).
uint32_t CRecurringNotificationManager::Clamped(uint32_t version) const {
    if (version <= STORED_MAX)
        return version;
    if (!m_clampLogged) {
        // Mutable, so the const due test can set it. Clear resets it, so an account import allows
        // one more log line.
        m_clampLogged = true;
        DATA_CHECK_OK(false, "notification version %u past its stored byte: taken as %u", version, STORED_MAX);
    }
    return STORED_MAX;
}

bool CRecurringNotificationManager::IsDue(uint32_t definitionId, uint32_t currentVersion) const {
    uint32_t viewed = 0;
    // Ids above STORED_MAX have no stored version, so they are due at any version but 0.
    if (!GetLastViewed(definitionId, &viewed))
        return currentVersion != 0;
    // With 3 viewed, 3 is not due and 4 is. Version 300 is recorded as 255 and later compared as
    // 255, so it is not due again.
    return Clamped(currentVersion) > viewed;
}

void CRecurringNotificationManager::Activate(uint32_t definitionId, uint32_t currentVersion) {
    // Ids come from the content: one that does not fit the stored byte is
    // not recorded.
    if (!DATA_CHECK_OK(definitionId <= STORED_MAX, "notification %u does not fit its stored byte", definitionId))
        return;
    // Both casts are lossless: the id was checked above and Clamped returns at most 255.
    Set(static_cast<uint8_t>(definitionId), static_cast<uint8_t>(Clamped(currentVersion)));
    // Without the preferences (a tool, before the start-up) only the
    // version in memory changes.
    if (CPrefContext* prefs = PrefContextFind())
        prefs->SetDirty(PREF_LOCATION_ACCOUNT, 0);
}

unsigned CRecurringNotificationManager::Count() const {
    unsigned count = 0;
    for (uint8_t bits : m_tracked)
        count += static_cast<unsigned>(__builtin_popcount(bits));
    return count;
}

// Changes memory only; the preferences are not marked dirty.
void CRecurringNotificationManager::Clear() {
    std::memset(m_viewed, 0, sizeof m_viewed);
    std::memset(m_tracked, 0, sizeof m_tracked);
    m_clampLogged = false;
}

// Needs no range check, since a byte can only index the 256 versions and 32 bit bytes that exist.
// A repeated id keeps the last version.
void CRecurringNotificationManager::Set(uint8_t id, uint8_t version) {
    m_viewed[id] = version;
    m_tracked[id / 8] = static_cast<uint8_t>(m_tracked[id / 8] | 1u << (id % 8));
}

void CRecurringNotificationManager::ImportPrefs(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_ACCOUNT)
        return;
    // Done before the chunk is looked for, so an account without one starts empty instead of
    // keeping the previous account's versions.
    Clear();
    uint32_t bytes = 0;
    const void* chunk =
        pack ? pack->LockChunk(PREF_CHUNK_NOTIFICATIONS, PREF_NOTIFICATIONS_VERSION, &bytes) : nullptr;
    if (!chunk)
        return;
    if (DATA_CHECK_OK(bytes >= sizeof(PrefPackNotificationsV0), "notifications chunk: %u bytes", bytes)) {
        PrefPackNotificationsV0 record;
        // Record and entries are copied out with memcpy, so the chunk's bytes need no particular
        // alignment.
        std::memcpy(&record, chunk, sizeof record);
        const uint32_t count = record.notificationArray ? record.notificationCount : 0;
        const auto* entries = reinterpret_cast<const uint8_t*>(record.notificationArray);
        for (uint32_t i = 0; i < count; ++i) {
            PrefPackNotificationAccountV0 entry;
            std::memcpy(&entry, entries + i * sizeof entry, sizeof entry);
            Set(entry.alertId, entry.lastViewed);
        }
    }
    // Reached also when the size check fails, since the chunk was locked by then.
    pack->UnlockChunk(PREF_CHUNK_NOTIFICATIONS);
}

void CRecurringNotificationManager::ExportPrefs(EPrefLocation location, IPackFile* writer, CTempHeap* heap) const {
    if (location != PREF_LOCATION_ACCOUNT || !writer)
        return;
    ASSERTMSG(heap, "tempHeap");
    if (!heap)
        return;
    PrefPackNotificationsV0 record = {};
    // Count and the loop below read the same bits, so the loop fills exactly the entries allocated
    // here.
    record.notificationCount = Count();
    if (record.notificationCount) {
        record.notificationArray = static_cast<PrefPackNotificationAccountV0*>(
            heap->AllocZero(record.notificationCount * sizeof(PrefPackNotificationAccountV0)));
        unsigned n = 0;
        // The id is wider than a byte on purpose: a uint8_t would wrap from 255 to 0 and the loop
        // would never end.
        for (uint32_t id = 0; id <= STORED_MAX; ++id) {
            uint32_t viewed = 0;
            if (GetLastViewed(id, &viewed))
                record.notificationArray[n++] = {static_cast<uint8_t>(id), static_cast<uint8_t>(viewed)};
        }
    }
    // Also written with no entries, as a count of 0 and a null array, which the import reads as an
    // empty list.
    writer->WriteChunk(PREF_CHUNK_NOTIFICATIONS, PREF_NOTIFICATIONS_VERSION, PREF_PACK_NOTIFICATIONS_V0, &record);
}

}  // namespace Ui
