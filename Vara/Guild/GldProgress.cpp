// Guild progress.
#include "Vara/Guild/GldProgress.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldGuild.h"

namespace GuildClient {

namespace {

// Clamps the text into 32 bits, so a large number becomes UINT32_MAX instead of wrapping round.
// Null, zero and negative input give 0, which Counts reads as never published.
uint32_t ReadTime(const char* value) {
    const int64_t time = value ? StrToInt64(value, nullptr, 10) : 0;
    return time <= 0 ? 0 : time >= int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(time);
}

const ProgressDef* FindDef(uint32_t id) {
    const IGuildContent* content = GldGetContent();
    return content ? content->FindProgress(id) : nullptr;
}

}  // namespace

bool CProgress::Counts(uint32_t lifetime, uint32_t published, uint32_t now, uint64_t missionKey) {
    switch (lifetime) {
        case PROGRESS_LIFETIME_ALWAYS:
        case PROGRESS_LIFETIME_FOREVER:
            return true;
        case PROGRESS_LIFETIME_DAY:
            // Whole days since 2001 are compared, not elapsed time: 86399 is in day 0 and 86400 in
            // day 1, so a value published one second before midnight no longer counts after it.
            return published && published / 86400 == now / 86400;
        case PROGRESS_LIFETIME_MONTH: {
            if (!published)
                return false;
            TimeDesc then, today;
            TimeFileTimeToDesc(&then, TimeSecondsSince2001ToFileTime(published));
            TimeFileTimeToDesc(&today, TimeSecondsSince2001ToFileTime(now));
            // The year has to match too, or a value from the same month a year earlier would count
            // again.
            return then.year == today.year && then.month == today.month;
        }
        case PROGRESS_LIFETIME_MISSION:
            // With no generation key, any published value counts; otherwise it must not be older
            // than the generation's start.
            return published && (!missionKey || published >= TimeFileTimeToSecondsSince2001(missionKey));
        default:
            return false;
    }
}

int64_t CProgress::GetProgressValue(const ProgressDef* def) const {
    if (!def)
        return 0;
    const int64_t* value = m_values.Find(def->id);
    if (!value)
        return 0;
    // Must come before m_published is indexed, as the lifetime comes from content and the array
    // has only GUILD_PROGRESS_LIFETIMES entries. The log flag limits the report to one per object.
    if (def->lifetime >= GUILD_PROGRESS_LIFETIMES) {
        if (!m_badLifetimeLogged)
            DataCheckFailed(__FILE__, __LINE__, "guild progress %u has lifetime %u; not counted", def->id,
                            def->lifetime);
        m_badLifetimeLogged = true;
        return 0;
    }
    // The publication time moves with the server's event time (when known).
    int64_t published = m_published[def->lifetime];
    const int64_t shift = m_guild->GetEventTime();
    // A time of 0 is left unshifted, since adding the shift would turn "never published" into a
    // real time.
    if (published && shift != INT64_MAX)
        published += shift;
    // The sum is clamped in 64 bits before the cast below: 100 with a shift of -500 becomes 0, not
    // a huge unsigned time.
    published = published < 0 ? 0 : published > int64_t{UINT32_MAX} ? int64_t{UINT32_MAX} : published;
    const uint64_t missionKey = m_guild->GetMissions().GetMissionOpGenKey();
    return Counts(def->lifetime, static_cast<uint32_t>(published), TimeGetSecondsSince2001Utc(), missionKey) ? *value : 0;
}

// Only the day, month and mission lifetimes get a time here; the two lifetimes that Counts accepts
// unconditionally keep 0.
void CProgress::OnAppData(uint32_t key, const char* value) {
    switch (key) {
        case Guild::KEY_PRG_DAY_PUB:
            m_published[PROGRESS_LIFETIME_DAY] = ReadTime(value);
            break;
        case Guild::KEY_PRG_DAY_PUB_2:
            m_published[PROGRESS_LIFETIME_MONTH] = ReadTime(value);
            break;
        case Guild::KEY_PRG_MISSION_PUB:
            m_published[PROGRESS_LIFETIME_MISSION] = ReadTime(value);
            break;
        default:
            break;
    }
}

void CProgress::OnIndexedAppData(uint32_t key, uint32_t index, const char* value) {
    if (key == Guild::KEY_PV) {
        MergeBulk(index, value ? value : "");
        return;
    }
    // Once a block has been accepted by index, single values are ignored for the rest of the
    // object's life.
    if (key != Guild::KEY_PRG_VALUE_PUB || m_bulk)
        return;
    const int64_t* stored = m_values.Find(index);
    const int64_t old = stored ? *stored : 0;
    const int64_t next = value && *value ? StrToInt64(value, nullptr, 10) : 0;
    if (value && *value)
        m_values.Set(index, next);
    else
        m_values.Remove(index);
    // A missing entry and a stored 0 compare equal, so going from one to the other reports
    // nothing.
    if (next != old)
        Change(index, old, next);
}

// Index k covers the ids 20k to 20k + 19, as the upgrade levels' blocks do.
void CProgress::MergeBulk(uint32_t index, const char* value) {
    // Keeps first + BULK_IDS_PER_ENTRY within 32 bits: with 20 ids a block, the last index is
    // 214748363 and its end 4294967280.
    DATA_CHECK_VOID(index <= (0xFFFFFFFFu / BULK_IDS_PER_ENTRY) - 1, "guild progress block %u past the id range", index);
    m_bulk = true;
    const uint32_t first = index * BULK_IDS_PER_ENTRY;
    int64_t named[BULK_IDS_PER_ENTRY] = {};
    bool isNamed[BULK_IDS_PER_ENTRY] = {};
    unsigned offset = 0;
    // Empty fields skip an id: "5;;7" names first + 0 and first + 2. The whole text is parsed
    // before m_values is touched, so a malformed block leaves the stored values as they were.
    for (const char* at = value; *at;) {
        if (*at == ';') {
            ++offset, ++at;
            continue;
        }
        DATA_CHECK_VOID(offset < BULK_IDS_PER_ENTRY, "guild progress block %u names more than %u ids", index,
                        BULK_IDS_PER_ENTRY);
        const char* end = nullptr;
        const int64_t number = StrToInt64(at, &end, 10);
        DATA_CHECK_VOID(end && end != at && (*end == ';' || *end == '\0'), "guild progress block %u: '%.20s'", index, at);
        named[offset] = number;
        isNamed[offset] = true;
        at = *end ? end + 1 : end;
        ++offset;
    }
    const unsigned from = m_values.LowerBound(first);
    const unsigned to = m_values.LowerBound(first + BULK_IDS_PER_ENTRY);
    // The old values are copied out first because Splice replaces their entries.
    int64_t old[BULK_IDS_PER_ENTRY] = {};
    for (unsigned i = from; i < to; ++i)
        old[m_values.At(i).key - first] = m_values.At(i).value;
    TSortedKeyMap<int64_t>::Entry entries[BULK_IDS_PER_ENTRY];
    unsigned count = 0;
    for (uint32_t i = 0; i < BULK_IDS_PER_ENTRY; ++i)
        if (isNamed[i])
            entries[count++] = {first + i, named[i]};
    // The block replaces its whole id range, so ids it doesn't name are dropped. The entries were
    // built in ascending id order, as the sorted map needs.
    m_values.Splice(from, to, entries, count);
    // Runs after the splice, so a listener that reads progress sees the complete new block.
    for (uint32_t i = 0; i < BULK_IDS_PER_ENTRY; ++i)
        if (old[i] != named[i])
            Change(first + i, old[i], named[i]);
}

// Stays silent for a value that falls to 0 or vanishes, and until the guild's app data is
// complete, so the initial load raises no notifications.
void CProgress::Change(uint32_t id, int64_t oldValue, int64_t newValue) {
    if (newValue == 0 || !m_guild->IsAppDataComplete())
        return;
    const ProgressDef* def = FindDef(id);
    if (!def)
        return;
    m_guild->Notify(&IGuildNotify::OnProgressChanged, def, oldValue, newValue);
    // Compares only the new value: with a target of 10, both 9 to 10 and 10 to 11 notify.
    // Listeners can use oldValue to tell the first crossing; a target below 1 never notifies.
    if (def->target >= 1 && newValue >= def->target)
        m_guild->Notify(&IGuildNotify::OnProgressTargetReached, def, oldValue, newValue);
}

}  // namespace GuildClient
