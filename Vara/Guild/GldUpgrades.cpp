// A guild's influence, fuel, tech inventory, levels, upgrade queue, boosts
// and emblem.
#include "Vara/Guild/GldUpgrades.h"

#include <algorithm>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Guild/GldValues.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/World/Frame/WldContext.h"

namespace GuildClient {

namespace {

// Bits of m_bulkFlags. Each is set by the first bulk entry of its kind and nothing in the class
// clears it, so from then on the single-id keys of that kind are ignored.
constexpr uint32_t BULK_TECH = 0x1;
constexpr uint32_t BULK_LEVELS = 0x2;
// The longest countdown a 32-bit millisecond tick can hold safely.
constexpr uint64_t MAX_COUNTDOWN_MS = 0x7FFFFFFFu;

// Turns seconds into a timer length from 1 to MAX_COUNTDOWN_MS. The product is made in 64 bits
// because 5,000,000 seconds is 5,000,000,000 ms, which would wrap in 32 bits; here it is cut to
// 2147483647. Zero seconds becomes 1 ms.
uint32_t CountdownMs(uint32_t seconds) {
    const uint64_t ms = uint64_t{seconds} * 1000u;
    return ms == 0 ? 1u : static_cast<uint32_t>(std::min(ms, MAX_COUNTDOWN_MS));
}

// True only if the whole text was taken as a number: "12" passes, "" and "12x" do not. The out
// value is written even on failure, so callers must test the result first.
bool ReadCount(const char* value, uint32_t* out) {
    const char* end = nullptr;
    *out = StrToUnsigned(value, &end, 10);
    return end && end != value && *end == '\0';
}

}  // namespace

// OnBoostEnded deletes this boost, so nothing may touch its members after the call.
void CBoost::Fire() { m_parent->OnBoostEnded(m_upgradeId); }

// The queue and the boost table own their objects through raw pointers; the tech and level maps
// hold plain values and need no release.
CUpgrades::~CUpgrades() {
    for (QueuedUpgrade* item : m_queue)
        MemDelete(item);
    for (auto& entry : m_boosts)
        MemDelete(entry.value);
}

// An empty influence text counts as 0, while a malformed or negative one leaves the old value in
// place. Listeners get the value from before the change, and are called even when the new value
// equals it.
void CUpgrades::OnAppData(uint32_t key, const char* value) {
    if (key == Guild::KEY_INF_AVAILABLE) {
        int64_t influence = 0;
        if (*value && !Guild::GldParseInfluenceValue(value, &influence)) {
            DataCheckFailed(__FILE__, __LINE__, "guild influence '%.40s' is not a number: kept %lld", value,
                            static_cast<long long>(m_influence));
            return;
        }
        DATA_CHECK_VOID(influence >= 0, "guild influence %lld below 0: kept %lld", static_cast<long long>(influence),
                        static_cast<long long>(m_influence));
        const int64_t old = m_influence;
        m_influence = influence;
        m_influenceText = value;
        m_guild->Notify(&IGuildNotify::OnInfluenceChanged, old);
    } else if (key == Guild::KEY_UPGRADE_FUEL) {
        const uint32_t old = m_fuel;
        m_fuel = StrToUnsigned(value, nullptr, 10);
        m_guild->Notify(&IGuildNotify::OnUpgradeFuelChanged, old);
    }
}

void CUpgrades::OnIndexedAppData(uint32_t key, uint32_t index, const char* value) {
    switch (key) {
        case Guild::KEY_TECH_INVENTORY:
            // Once a bulk entry has come, the bulk keys alone decide the inventory; a single-id
            // value applied after that could overwrite what they set.
            if (!(m_bulkFlags & BULK_TECH))
                SetTech(index, value);
            break;
        case Guild::KEY_UPGRADE_LEVEL:
            if (!(m_bulkFlags & BULK_LEVELS))
                SetLevel(index, value);
            break;
        case Guild::KEY_TI:
        case Guild::KEY_UL:
            MergeBulk(key, index, value);
            break;
        default:
            break;
    }
}

uint32_t CUpgrades::GetOwnedCount(uint32_t upgradeId) const {
    const uint32_t* count = m_tech.Find(upgradeId);
    return count ? *count : 0;
}

uint32_t CUpgrades::GetCategoryLevel(uint32_t category) const {
    const uint32_t* level = m_levels.Find(category);
    return level ? *level : 0;
}

// Common end of the single and bulk paths, called after m_tech already holds the new state. An id
// with no upgrade definition keeps its count in the map but adds no worth and reaches no listener.
void CUpgrades::ApplyTechChange(uint32_t id, bool existed, uint32_t oldCount, bool exists, uint32_t newCount) {
    if (existed == exists && oldCount == newCount)
        return;
    const IGuildContent* content = GldGetContent();
    const UpgradeDef* def = content ? content->FindUpgrade(id) : nullptr;
    if (!def)
        return;
    // The counts are widened before subtracting so that a drop comes out negative: at worth 100,
    // going from 2 to 5 adds 300 and losing all 5 takes off 500.
    m_inventoryWorth += (int64_t{newCount} - int64_t{oldCount}) * def->worth;
    if (!exists)
        m_guild->Notify(&IGuildNotify::OnTechItemRemoved, id);
    else if (existed)
        m_guild->Notify(&IGuildNotify::OnTechItemChanged, id, oldCount);
    else
        m_guild->Notify(&IGuildNotify::OnTechItemAdded, id);
}

// An empty value means the id is gone, whereas "0" keeps it present with a count of zero. Text
// that is not a number changes nothing.
void CUpgrades::SetTech(uint32_t id, const char* value) {
    uint32_t count = 0;
    DATA_CHECK_VOID(!*value || ReadCount(value, &count), "guild tech inventory %u: '%.20s' is not a count", id, value);
    ApplyTech(id, *value != '\0', count);
}

void CUpgrades::ApplyTech(uint32_t id, bool present, uint32_t count) {
    const uint32_t* held = m_tech.Find(id);
    const bool existed = held != nullptr;
    // Copied out before the map is changed, since Remove and Set can move the entry that held
    // points to.
    const uint32_t oldCount = held ? *held : 0;
    if (!present) {
        if (existed)
            m_tech.Remove(id);
        ApplyTechChange(id, existed, oldCount, false, 0);
        return;
    }
    if (existed && oldCount == count)
        return;
    m_tech.Set(id, count);
    ApplyTechChange(id, existed, oldCount, true, count);
}

void CUpgrades::SetLevel(uint32_t category, const char* value) {
    uint32_t level = 0;
    DATA_CHECK_VOID(!*value || ReadCount(value, &level), "guild upgrade level %u: '%.20s' is not a level", category,
                    value);
    ApplyLevel(category, *value != '\0', level);
}

// Same presence rule as the tech inventory: removing a category that was not held, or setting the
// level it already has, tells nobody. A removed category is reported with new level 0.
void CUpgrades::ApplyLevel(uint32_t category, bool present, uint32_t level) {
    const uint32_t* held = m_levels.Find(category);
    const bool existed = held != nullptr;
    const uint32_t oldLevel = held ? *held : 0;
    if (!present) {
        if (!m_levels.Remove(category))
            return;
    } else {
        if (existed && oldLevel == level)
            return;
        m_levels.Set(category, level);
    }
    // Categories from UPGRADE_CATEGORY_TYPES up are all reported as that one value: category 3
    // goes out as 3, category 9 as 5. The map still keeps the real category.
    const uint32_t type = category < UPGRADE_CATEGORY_TYPES ? category : UPGRADE_CATEGORY_TYPES;
    m_guild->Notify(&IGuildNotify::OnUpgradeLevelChanged, type, oldLevel, present ? level : 0);
}

// index k covers the ids 20k to 20k + 19; the text names values, each after
// the number of ids it passes over (empty fields), each field ending in ';'.
void CUpgrades::MergeBulk(uint32_t key, uint32_t index, const char* value) {
    // Keeps first + BULK_IDS_PER_ENTRY within 32 bits: the largest index let through is 214748363,
    // whose range ends just below 4294967280.
    DATA_CHECK_VOID(index <= (0xFFFFFFFFu / BULK_IDS_PER_ENTRY) - 1, "guild bulk entry %u past the id range", index);
    const bool tech = key == Guild::KEY_TI;
    m_bulkFlags |= tech ? BULK_TECH : BULK_LEVELS;
    const uint32_t first = index * BULK_IDS_PER_ENTRY;
    uint32_t named[BULK_IDS_PER_ENTRY] = {};
    bool isNamed[BULK_IDS_PER_ENTRY] = {};
    unsigned offset = 0;
    // The ';' after a number is consumed with it, so only further ones skip ids. For index 2,
    // "3;;5" gives id 40 the value 3 and id 42 the value 5; id 41 and ids 43 to 59 stay unnamed
    // and are dropped from the map.
    for (const char* at = value; *at;) {
        if (*at == ';') {
            ++offset;
            ++at;
            continue;
        }
        // Tested only when a number follows, so surplus ';' at the end do no harm. It also guards
        // the writes to named and isNamed below.
        DATA_CHECK_VOID(offset < BULK_IDS_PER_ENTRY, "guild bulk entry %u names more than %u ids", index,
                        BULK_IDS_PER_ENTRY);
        const char* end = nullptr;
        const uint32_t number = StrToUnsigned(at, &end, 10);
        DATA_CHECK_VOID(end && end != at && (*end == ';' || *end == '\0'), "guild bulk entry %u: '%.20s' is not a number",
                        index, at);
        named[offset] = number;
        isNamed[offset] = true;
        at = *end ? end + 1 : end;
        ++offset;
    }
    // The covered range is replaced at once, then every change reported.
    TSortedKeyMap<uint32_t>& map = tech ? m_tech : m_levels;
    // from and to bound the held entries whose keys lie in [first, first + 20), so key - first is
    // a valid index into the arrays of the old state, which must be filled before Splice
    // overwrites them.
    const unsigned from = map.LowerBound(first);
    const unsigned to = map.LowerBound(first + BULK_IDS_PER_ENTRY);
    bool existed[BULK_IDS_PER_ENTRY] = {};
    uint32_t old[BULK_IDS_PER_ENTRY] = {};
    for (unsigned i = from; i < to; ++i) {
        existed[map.At(i).key - first] = true;
        old[map.At(i).key - first] = map.At(i).value;
    }
    // Filled in ascending id order, which the map's binary search relies on; Splice itself does
    // not sort.
    TSortedKeyMap<uint32_t>::Entry entries[BULK_IDS_PER_ENTRY];
    unsigned count = 0;
    for (uint32_t i = 0; i < BULK_IDS_PER_ENTRY; ++i)
        if (isNamed[i])
            entries[count++] = {first + i, named[i]};
    map.Splice(from, to, entries, count);
    // Runs after the splice, so a listener that reads the map during the first report already sees
    // the whole new range. Ids whose presence and value are both unchanged are passed over.
    for (uint32_t i = 0; i < BULK_IDS_PER_ENTRY; ++i) {
        if (existed[i] == isNamed[i] && old[i] == named[i])
            continue;
        if (tech) {
            ApplyTechChange(first + i, existed[i], old[i], isNamed[i], named[i]);
        } else {
            const uint32_t type = first + i < UPGRADE_CATEGORY_TYPES ? first + i : UPGRADE_CATEGORY_TYPES;
            m_guild->Notify(&IGuildNotify::OnUpgradeLevelChanged, type, old[i], named[i]);
        }
    }
}

// Must come before the updates of a queue message: the bits collected from here on tell
// EndQueueUpdate which items to keep.
void CUpgrades::BeginQueueUpdate() {
    m_updatedQueueItems = 0;
    m_orderChanged = false;
}

// Adds or changes one item and marks it as still queued. The list stays unsorted until
// EndQueueUpdate, so listeners called from here may see it out of order.
void CUpgrades::UpdateQueueItem(uint32_t uniqueId, uint32_t position, uint32_t upgradeId, uint32_t seconds,
                                uint64_t nowMs) {
    // The id is used as a shift count on a 64-bit mask, and a shift of 64 or more is undefined.
    DATA_CHECK_VOID(uniqueId < QUEUE_UNIQUE_IDS, "guild upgrade queue item %u past 63", uniqueId);
    const uint64_t bit = uint64_t{1} << uniqueId;
    // A second update of the same id within one message is refused, so the first one stands.
    DATA_CHECK_VOID(!(m_updatedQueueItems & bit), "guild upgrade queue item %u updated twice", uniqueId);
    m_updatedQueueItems |= bit;
    QueuedUpgrade* item = nullptr;
    for (QueuedUpgrade* queued : m_queue)
        if (queued->uniqueId == uniqueId)
            item = queued;
    const bool added = item == nullptr;
    ++m_queueStamp;
    if (added) {
        item = MemNew<QueuedUpgrade>(WldMemCategory());
        item->uniqueId = uniqueId;
        // Set at once so that the comparison below sees no move: a new item is told as added and
        // does not by itself raise the order change.
        item->position = position;
        m_queue.Add(item);
    }
    item->upgradeId = upgradeId;
    item->timerRunning = seconds > 0;
    // An absolute time on the caller's clock: 90 seconds at nowMs 1000 ends at 91000. Zero seconds
    // means no timer is running, and the end time is 0.
    item->endTimeMs = seconds > 0 ? nowMs + uint64_t{seconds} * 1000u : 0;
    if (item->position != position)
        m_orderChanged = true;
    item->position = position;
    if (added)
        m_guild->Notify(&IGuildNotify::OnQueueItemAdded, static_cast<const QueuedUpgrade*>(item));
    else
        m_guild->Notify(&IGuildNotify::OnQueueItemUpdated, static_cast<const QueuedUpgrade*>(item));
}

// Drops each item the message did not name, then sorts by position. If items 3 and 7 are queued
// and only 3 was updated, the mask is 0x8 and 7 goes. Called without any updates, it empties the
// queue.
void CUpgrades::EndQueueUpdate() {
    if (!m_queue.Count())
        return;
    TArray<QueuedUpgrade*> taken;
    // Walks backwards because a removed slot is filled with the last item, which this loop has
    // then already checked. The order this upsets is restored by the sort below.
    for (unsigned i = m_queue.Count(); i-- > 0;) {
        if (m_updatedQueueItems & (uint64_t{1} << m_queue[i]->uniqueId))
            continue;
        taken.Add(m_queue[i]);
        m_queue[i] = m_queue[m_queue.Count() - 1];
        m_queue.SetCount(m_queue.Count() - 1);
    }
    m_updatedQueueItems = 0;
    ++m_queueStamp;
    std::stable_sort(m_queue.Data(), m_queue.Data() + m_queue.Count(),
                     [](const QueuedUpgrade* a, const QueuedUpgrade* b) { return a->position < b->position; });
    // Listeners are told once the queue is in its final state; the removed item is no longer in it
    // but stays readable until the call returns, so they must not keep the pointer.
    for (QueuedUpgrade* item : taken) {
        m_guild->Notify(&IGuildNotify::OnQueueItemRemoved, static_cast<const QueuedUpgrade*>(item));
        MemDelete(item);
    }
    if (m_orderChanged) {
        m_orderChanged = false;
        m_guild->Notify(&IGuildNotify::OnQueueOrderChanged);
    }
}

const QueuedUpgrade* CUpgrades::FindQueuedUpgrade(uint32_t uniqueId) const {
    for (const QueuedUpgrade* item : m_queue)
        if (item->uniqueId == uniqueId)
            return item;
    return nullptr;
}

void CUpgrades::SetValues(const uint32_t values[3]) {
    for (unsigned i = 0; i < 3; ++i)
        m_values[i] = values[i];
}

// Boosts with the second currency flag get no countdown and last until OnBoostEnded is called from
// outside.
void CUpgrades::OnBoostStarted(uint32_t upgradeId, uint32_t seconds) {
    const IGuildContent* content = GldGetContent();
    const UpgradeDef* def = content ? content->FindUpgrade(upgradeId) : nullptr;
    DATA_CHECK_VOID(def, "guild boost of upgrade %u that names no upgrade", upgradeId);
    // Without a running world (no game) nothing counts down until the end
    // message comes.
    const bool counts = !(def->boostFlags & UPGRADE_BOOST_FLAG_SECOND_CURRENCY) && AgentWorldGet();
    // A repeated start keeps the same object, at most restarts its countdown, and does not notify
    // the listeners again.
    if (CBoost** held = m_boosts.Get(upgradeId)) {
        if (counts)
            (*held)->Start(CountdownMs(seconds));
        return;
    }
    CBoost* boost = MemNew<CBoost>(WldMemCategory(), this, upgradeId);
    if (counts)
        boost->Start(CountdownMs(seconds));
    m_boosts.Add(upgradeId, boost);
    m_guild->Notify(&IGuildNotify::OnBoostStarted, upgradeId);
}

// Reached from the boost's own timer or by a direct call, whichever is first; the other then finds
// no entry and stops at the check.
void CUpgrades::OnBoostEnded(uint32_t upgradeId) {
    CBoost** held = m_boosts.Get(upgradeId);
    DATA_CHECK_VOID(held, "guild boost of upgrade %u ended without starting", upgradeId);
    CBoost* boost = *held;
    // Taken out before the notice, so a listener asking FindActiveBoost gets null, and deleted
    // only after it.
    m_boosts.Remove(upgradeId);
    m_guild->Notify(&IGuildNotify::OnBoostEnded, upgradeId);
    MemDelete(boost);
}

const CBoost* CUpgrades::FindActiveBoost(uint32_t upgradeId) const {
    CBoost* const* held = m_boosts.Get(upgradeId);
    return held ? *held : nullptr;
}

void CEmblem::OnAppData(uint32_t key, const char* value) {
    if (key != Guild::KEY_EMBLEM)
        return;
    Guild::EmblemValue emblem;
    Guild::GldParseEmblem(value, &emblem);
    // Field order in the parsed value: background, foreground, three colours, flags.
    const int32_t colours[3] = {emblem.fields[2], emblem.fields[3], emblem.fields[4]};
    Set(emblem.fields[0], emblem.fields[1], colours, static_cast<uint32_t>(emblem.fields[5]));
}

// Shared by the app data and the emblem message. It does not compare with the old emblem, so
// listeners are called on every set.
void CEmblem::Set(int32_t background, int32_t foreground, const int32_t colours[3], uint32_t flags) {
    m_background = background;
    m_foreground = foreground;
    m_flags = flags;
    for (unsigned i = 0; i < 3; ++i)
        m_colours[i] = colours[i];
    m_hasEmblem = true;
    m_guild->Notify(&IGuildNotify::OnEmblemChanged);
}

}  // namespace GuildClient
