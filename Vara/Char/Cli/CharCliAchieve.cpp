// The achievement manager of a player.

#include "Vara/Char/Cli/CharCliAchieve.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/CharAchievement.h"
#include "Vara/Char/CharAccountRules.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliUnlock.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"

namespace CharClient {

namespace AS = CharAchieveSchema;

namespace {

// Lifetimes whose values drive achievement tiers.
constexpr uint32_t ACHIEVEMENT_LIFETIMES = 0x1A8;
// Message 26 carries the reward's position as one byte.
constexpr uint32_t REWARD_POSITION_MAX = 0xFF;

uint32_t AchieveTierCount(const void* achievement) { return ProgressContentU32(achievement, AS::TIER_COUNT); }
// Reads the 32-bit field that lies at a byte offset inside the given tier's element.
uint32_t AchieveTierWord(const void* achievement, uint32_t tier, uint32_t offset) {
    return ProgressContentU32(ProgressContentElement(achievement, AS::TIERS, tier, AS::TIER_BYTES), offset);
}
// The content value record of the points every tier of a global-points
// achievement gives.
constexpr uint8_t GLOBAL_POINTS_GUID[16] = {0xA4, 0x3C, 0x45, 0x62, 0xBF, 0x85, 0x34, 0x49,
                                            0x88, 0xE0, 0x39, 0x81, 0x3B, 0x66, 0xEC, 0xA0};
constexpr uint32_t CATEGORY_ID_RESERVED = 0xFFFFFFFD;
constexpr uint32_t ACHIEVEMENT_TYPE_ITEM_SET = 1;
// An item of an item set counts as collected in either lifetime.
constexpr uint32_t PROGRESS_LIFETIME_ITEM_SET = 4;
// Lifetimes whose achievements hear of a new rotation (5, 6, 7).
constexpr uint32_t ROTATION_LIFETIMES = 0xE0;

// Null while there is no client context; callers then behave as if no achievement had been found.
CContentLookups* Lookups() {
    CContext* context = CharClientContext();
    return context ? &context->GetLookups() : nullptr;
}

// A cap of 0 means no content limit, and the result then saturates at UINT32_MAX. The 64-bit input
// lets callers multiply without wrapping first: 34 with cap 30 gives 30, with cap 0 it stays 34.
uint32_t Capped(uint64_t value, uint32_t cap) {
    const uint64_t limit = cap ? cap : UINT32_MAX;
    return static_cast<uint32_t>(value < limit ? value : limit);
}

}  // namespace

CAchievementMgr::~CAchievementMgr() { ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()"); }

void CAchievementMgr::AddNotify(IAchievementMgrNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "added");
    m_notify.Add(notify);
}

void CAchievementMgr::RemoveNotify(IAchievementMgrNotify* notify) { ASSERTMSG(m_notify.Remove(notify), "removed"); }

const void* CAchievementMgr::FindAchievement(uint32_t id) const {
    return ContentContext()->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, id);
}

// Progress on the scale of the tier thresholds, at most the last threshold. It is 0 without a
// progress record or when none of the definition's lifetimes drives tiers.
uint32_t CAchievementMgr::GetCurrentProgress(const void* achievement) const {
    ASSERTMSG(achievement, "achievementDef");
    const void* def = ProgressContentSlot(achievement, AS::PROGRESS);
    const CProgress* record = def ? m_player->GetProgressMgr().FindByDef(def) : nullptr;
    const uint32_t lifetimes = ProgressDefGetLifetimes(def);
    if (!record || !(lifetimes & ACHIEVEMENT_LIFETIMES))
        return 0;
    uint32_t full = 0;
    // The value that means "finished" depends on the data type: 1 for a single bit, the number of
    // bits for a mask, otherwise the definition's target.
    switch (ProgressDefGetDataType(def)) {
    case Content::PROGRESS_DATA_TYPE_BIT:
        full = 1;
        break;
    case Content::PROGRESS_DATA_TYPE_BIT_MASK:
        full = ProgressDefGetBitCount(def);
        break;
    default:
        full = ProgressDefGetTarget(def);
        break;
    }
    const uint32_t value = record->GetValue(ProgressDefGetFirstLifetime(def));
    const uint32_t count = AchieveTierCount(achievement);
    DATA_CHECK(count > 0, 0, "achievement %u: tierCount", ProgressContentId(achievement));
    const uint32_t last = AchieveTierWord(achievement, count - 1, AS::TIER_THRESHOLD);
    // A finished record reports the last threshold even where the two scales differ: with full 3
    // and last threshold 5, value 3 reports 5 while value 2 reports 2.
    return value == full ? last : (value < last ? value : last);
}

// Sums the tiers reached by the current progress, then adds the completed rounds of a repeatable
// achievement. The category progress, IsComplete and GetProgressTotal all build on these numbers.
void CAchievementMgr::GetStats(const void* achievement, AchievementStats* out) const {
    *out = {};
    const uint32_t count = AchieveTierCount(achievement);
    out->m_tierTotal = count;
    out->currentProgress = GetCurrentProgress(achievement);
    const bool global = achievement && UsesGlobalPoints(achievement);
    const bool vipListed = global && IsVipListed(achievement);
    uint32_t globalPoints = 0;
    // When the shared value cannot be read, each tier falls back to the points in its own record.
    const bool globalPointsFound = global && count && GlobalPoints(&globalPoints);
    for (uint32_t tier = 0; tier < count; ++tier) {
        const uint32_t tierCount = AchieveTierWord(achievement, tier, AS::TIER_COUNT_VALUE);
        const uint32_t points =
            globalPointsFound ? globalPoints : AchieveTierWord(achievement, tier, AS::TIER_POINTS);
        out->countTotal += tierCount;
        out->pointsTotal += points;
        // A tier counts from the moment its threshold is met exactly; a threshold of 0 is met
        // without any progress.
        if (out->currentProgress >= AchieveTierWord(achievement, tier, AS::TIER_THRESHOLD)) {
            ++out->tiersDone;
            out->countDone += tierCount;
            out->pointsDone += points;
            if (!vipListed)
                out->nonVipPointsDone += points;
        }
    }
    // Each finished round is worth the full total. With 3 repeats, a total count of 10 and 4 done
    // in this round, countDone is 3 * 10 + 4 = 34, or 30 if the content caps it there.
    if (const void* repeat = ProgressContentSlot(achievement, AS::REPEAT)) {
        const CProgress* record = m_player->GetProgressMgr().FindByDef(repeat);
        out->repeatCount = record ? record->GetCount(PROGRESS_LIFETIME_ACCOUNT) : 0;
        const uint32_t maxCount = ProgressContentU32(achievement, AS::MAX_COUNT);
        const uint32_t maxPoints = ProgressContentU32(achievement, AS::MAX_POINTS);
        // Widened so that the products below are computed in 64 bits before Capped narrows them.
        const uint64_t repeats = out->repeatCount;
        out->countDone = Capped(repeats * out->countTotal + out->countDone, maxCount);
        out->pointsDone = Capped(out->pointsDone + repeats * out->pointsTotal, maxPoints);
        if (!vipListed)
            out->nonVipPointsDone = Capped(out->nonVipPointsDone + repeats * out->pointsTotal, maxPoints);
    }
    uint32_t tier = 0;
    // Set when a tier entry is stored for the achievement, independently of the tiers counted
    // above from progress.
    out->done = GetTier(achievement, &tier) ? 1 : 0;
}

// For a repeatable achievement the last tier stands for all that is left under the cap. With tier
// counts 5 and 10, 2 repeats and a maximum of 50, the last tier gives 50 - 20 = 30 and the first
// adds 5, so the total is 35.
uint32_t CAchievementMgr::GetProgressTotal(const void* achievement) const {
    ASSERTMSG(achievement, "achievementDef");
    AchievementStats stats;
    GetStats(achievement, &stats);
    uint32_t tiers = stats.m_tierTotal;
    uint32_t total = 0;
    if (ProgressContentSlot(achievement, AS::REPEAT) && tiers) {
        const uint32_t repeated = AchieveTierWord(achievement, tiers - 1, AS::TIER_COUNT_VALUE) * stats.repeatCount;
        const uint32_t maxCount = ProgressContentU32(achievement, AS::MAX_COUNT);
        const uint32_t cap = maxCount ? maxCount : UINT32_MAX;
        // Once the repeats have used up the cap the remainder is 0 instead of wrapping below it.
        total = repeated < cap ? cap - repeated : 0;
        // The last tier is already covered by the remainder, so the loop below must not add it
        // again.
        --tiers;
    }
    for (uint32_t tier = 0; tier < tiers; ++tier)
        total += AchieveTierWord(achievement, tier, AS::TIER_COUNT_VALUE);
    return total;
}

bool CAchievementMgr::IsComplete(const void* achievement) const {
    AchievementStats stats;
    GetStats(achievement, &stats);
    // Without this check an achievement with no tiers would compare 0 with 0 and read as complete.
    DATA_CHECK(stats.m_tierTotal, false, "achievement %u: stats.m_tierTotal", ProgressContentId(achievement));
    return stats.tiersDone == stats.m_tierTotal;
}

// Looks at the direct prerequisite only; whether that one is itself locked plays no part.
bool CAchievementMgr::IsLocked(const void* achievement) const {
    const void* prereq = ProgressContentSlot(achievement, AS::PREREQ);
    return prereq && !IsComplete(prereq);
}

// Answers from the done bits filled by SetRecent and SetDoneBit, not from progress; IsComplete is
// the test on progress.
bool CAchievementMgr::IsDone(const void* achievement) const {
    return achievement && m_doneBits.Test(ProgressContentId(achievement));
}

bool CAchievementMgr::GetTier(const void* achievement, uint32_t* tier) const {
    return achievement && GetTierById(ProgressContentId(achievement), tier);
}

bool CAchievementMgr::GetTierById(uint32_t id, uint32_t* tier) const {
    auto* tiers = const_cast<TSortedArray<uint8_t>*>(&m_tiers);
    const auto* entry = tiers->Find(id);
    // Tiers are stored counting from 0 and handed out counting from 1, so a stored 0 becomes 1.
    // Without an entry the output is left untouched.
    if (entry)
        *tier = entry->value + 1u;
    return entry != nullptr;
}

bool CAchievementMgr::HasTier(const void* achievement) const {
    ASSERTMSG(achievement, "achievementDef != NULL");
    uint32_t tier = 0;
    return GetTier(achievement, &tier);
}

// Index 0 is the newest change once SetTier has run; after SetRecent the order is that of the ids
// it was given.
const void* CAchievementMgr::GetRecentAchievement(unsigned index) const {
    ASSERTMSG(index < m_recentCount, "index < m_count");
    return FindAchievement(m_recent[index].id);
}

uint32_t CAchievementMgr::GetRecentTier(unsigned index) const {
    ASSERTMSG(index < m_recentCount, "index < m_count");
    return m_recent[index].tier;
}

uint64_t CAchievementMgr::ResetRemaining(unsigned index) const {
    const uint64_t end = uint64_t{m_timerStart} + m_resetMs[index];
    const uint64_t now = TimeGetMs();
    // Reads 0 once the end has passed, where the unsigned subtraction would wrap. A reset of 60000
    // ms set 15000 ms ago leaves 45000.
    return end > now ? end - now : 0;
}

bool CAchievementMgr::IsOutsideLevelWindow(const void* entry, uint32_t rotationKind) const {
    ASSERTMSG(entry, "ach");
    const uint32_t level = GetLevelValue(rotationKind);
    // Both ends belong to the window: with 10 to 20, levels 10 and 20 are inside, 9 and 21
    // outside.
    return level < ProgressContentU32(entry, AS::ENTRY_LEVEL_MIN) ||
           level > ProgressContentU32(entry, AS::ENTRY_LEVEL_MAX);
}

// Kinds 0 and 1 select the sets by their rotation key and return the standard index found, or 0.
// Higher kinds map straight to kind - 1, so kind 3 gives 2, and leave rotationObject alone;
// RotationOf makes the selection for them.
uint32_t CAchievementMgr::GetRotationIndex(const void* rotation, CAchievementRotation* rotationObject) const {
    ASSERTMSG(rotation, "rotation");
    const uint32_t kind = ProgressContentU32(rotation, CharAchievementSchema::ROTATION_KIND);
    // Keeps the key lookup below to the two stored rotation keys.
    if (kind >= 2)
        return kind - 1;
    rotationObject->SelectSets(rotation, m_rotationKeys[kind]);
    return rotationObject->HasStandardSet() ? rotationObject->GetStandardIndex() : 0;
}

// Ids are 22-bit content ids: a larger one would grow the bits without bound.
bool CAchievementMgr::SetDoneBit(uint32_t id) {
    DATA_CHECK(id < CHAR_ACCOUNT_BIT_ID_LIMIT, false, "achievement: done bit %u", id);
    m_doneBits.Set(id);
    m_notify.Notify(&IAchievementMgrNotify::OnDoneBitSet, id);
    return true;
}

void CAchievementMgr::SetCurrentRecord(const void* record) {
    m_currentRecord = record;
    m_notify.Notify(&IAchievementMgrNotify::OnCurrentRecordChanged, ProgressContentId(record));
}

// Bit i stands for slot i of the list and is set when the player's account value of that progress
// reward is not 0. Slots 0 and 2 held give 5.
uint32_t AchievementRewardHeldBits(const CProgressMgr& progress, const void* list) {
    const uint32_t count = list ? ProgressContentU32(list, ContentSchema::LIST_COUNT) : 0;
    uint32_t bits = 0;
    // The result has 32 bits, so later slots are not reported and the shift stays in range.
    for (uint32_t i = 0; i < count && i < 32; ++i) {
        const void* slot = ProgressContentElement(list, ContentSchema::LIST_SLOT, i, 4);
        const void* reward = slot ? ProgressContentSlot(slot, 0) : nullptr;
        // Empty slots and rewards of another content type keep their bit clear, so that the
        // remaining bits still match their slot positions.
        if (!reward || ProgressContentU32(reward, ContentSchema::RECORD_TYPE) != CharProgressSchema::CONTENT_TYPE_PROGRESS)
            continue;
        const CProgress* record = progress.FindByDef(reward);
        if (record && record->GetValue(PROGRESS_LIFETIME_ACCOUNT))
            bits |= 1u << i;
    }
    return bits;
}

// The request names a reward by list id and position, so the lists are searched for the record
// itself. The first match is sent and decides the result; a reward in no list gives false.
bool CAchievementMgr::ClaimAccountReward(const void* reward) {
    uint32_t cursor = 0;
    while (const void* list = ContentContext()->GetNext(AS::CONTENT_TYPE_REWARD_LIST, &cursor)) {
        const uint32_t count = ProgressContentU32(list, ContentSchema::LIST_COUNT);
        for (uint32_t i = 0; i < count; ++i) {
            const void* slot = ProgressContentElement(list, ContentSchema::LIST_SLOT, i, 4);
            if (!slot || ProgressContentSlot(slot, 0) != reward)
                continue;
            // The cast below would otherwise turn position 256 into 0 and name a different reward.
            DATA_CHECK(i <= REWARD_POSITION_MAX, false, "achievement reward: position %u <= MAX_BYTE", i);
            return CharRequestSend(CharMsgCli26{26, ProgressContentId(list), static_cast<uint8_t>(i)});
        }
    }
    return false;
}

void CAchievementMgr::SetTier(uint32_t id, uint32_t tier, uint32_t extra) {
    unsigned at = 0;
    // On a miss, Find leaves in "at" the place where InsertAt has to put the id to keep the array
    // sorted.
    auto* entry = m_tiers.Find(id, &at);
    if (!entry)
        entry = &m_tiers.InsertAt(at, id);
    entry->value = static_cast<uint8_t>(tier);
    // The newest change goes first; an older entry of the id leaves.
    unsigned keep = 0;
    Recent kept[ACHIEVEMENT_RECENT_MAX];
    // One place is kept free for the new entry, so a full list loses its oldest. With A, B, C
    // stored, a change to B gives B, A, C.
    for (unsigned i = 0; i < m_recentCount; ++i) {
        if (m_recent[i].id != id && keep < ACHIEVEMENT_RECENT_MAX - 1)
            kept[keep++] = m_recent[i];
    }
    m_recent[0] = {id, static_cast<uint8_t>(tier)};
    for (unsigned i = 0; i < keep; ++i)
        m_recent[i + 1] = kept[i];
    m_recentCount = keep + 1;
    // Sent last, so listeners that query the tier or the recent list see the new state.
    m_notify.Notify(&IAchievementMgrNotify::OnTierChanged, id, extra);
}

// Replaces both the recent list and all done bits; earlier contents do not survive, and no
// listener is told.
void CAchievementMgr::SetRecent(const uint32_t (&ids)[ACHIEVEMENT_RECENT_MAX],
                                const uint8_t (&tiers)[ACHIEVEMENT_RECENT_MAX], const uint32_t* doneWords,
                                uint32_t wordCount) {
    m_recentCount = 0;
    for (unsigned i = 0; i < ACHIEVEMENT_RECENT_MAX; ++i) {
        // An id of 0 marks an unused place; skipping it packs the list, so that indexes below
        // m_recentCount hold real entries.
        if (ids[i])
            m_recent[m_recentCount++] = {ids[i], tiers[i]};
    }
    m_doneBits.ClearAll();
    for (uint32_t w = 0; w < wordCount; ++w) {
        // Clearing the lowest set bit each round visits only the set ones. Word 1 with the value 5
        // marks ids 32 and 34.
        for (uint32_t word = doneWords[w]; word; word &= word - 1)
            m_doneBits.Set(w * 32 + static_cast<uint32_t>(__builtin_ctz(word)));
    }
}

void CAchievementMgr::SetReportedWords(uint32_t a, uint32_t b, uint32_t c) {
    m_reported[0] = a;
    m_reported[1] = b;
    m_reported[2] = c;
    m_notify.Notify(&IAchievementMgrNotify::OnReportedWordsChanged, a, b, c);
}

void CAchievementMgr::RecordClaimedPointsKey(uint32_t key) {
    m_claimedPointsKey = key;
    m_notify.Notify(&IAchievementMgrNotify::OnPointsRewardClaimed, key);
}

void CAchievementMgr::NotifyAchievement(uint32_t id) { m_notify.Notify(&IAchievementMgrNotify::OnAchievementEvent, id); }

void CAchievementMgr::SetRotation(uint32_t firstKey, uint32_t secondKey, const uint32_t (&seconds)[ACHIEVEMENT_RESETS],
                                  uint32_t level1, uint32_t level2) {
    m_rotationKeys[0] = firstKey;
    m_rotationKeys[1] = secondKey;
    for (unsigned i = 0; i < ACHIEVEMENT_RESETS; ++i)
        m_resetMs[i] = uint64_t{seconds[i]} * 1000;
    m_levels[0] = level1;
    m_levels[1] = level2;
    // The reset times are durations counted from this moment; ResetRemaining adds them to it.
    m_timerStart = TimeGetMs();
    // Sent after the keys, resets, levels and start time are all in place, as listeners may query
    // any of them.
    m_notify.Notify(&IAchievementMgrNotify::OnRotationChanged);
    // Achievements that reset with a rotation (first lifetime 5, 6 or 7)
    // and that a category shows are told of it.
    const CContentLookups* lookups = Lookups();
    unsigned cursor = 0;
    while (const void* achievement = lookups ? lookups->IterateAchievements(&cursor) : nullptr) {
        const void* def = ProgressContentSlot(achievement, AS::PROGRESS);
        const uint32_t lifetime = ProgressDefGetFirstLifetime(def);
        // The range test comes first because it bounds the shift. Lifetime 6 gives 0xE0 >> 6 = 3,
        // whose low bit is set; lifetime 4 gives 14, whose low bit is clear.
        if (lifetime < PROGRESS_LIFETIMES && (ROTATION_LIFETIMES >> lifetime & 1) && FindCategoryOf(achievement, true))
            m_notify.Notify(&IAchievementMgrNotify::OnAchievementEvent, ProgressContentId(achievement));
    }
}

void CAchievementMgr::SetServerWord(uint32_t value) {
    m_serverWord = value;
    m_notify.Notify(&IAchievementMgrNotify::OnServerWordChanged);
}

// ---- Over the character context's achievement lookups ----

bool CAchievementMgr::GlobalPoints(uint32_t* points) const {
    Guid guid;
    std::memcpy(&guid, GLOBAL_POINTS_GUID, sizeof guid);
    const void* record = ContentContext()->FindByGuid(guid);
    if (!record)
        return false;
    // Read as signed so that a negative content value is caught by the check instead of becoming a
    // huge number of points.
    const int32_t value = static_cast<int32_t>(ProgressContentU32(record, ContentSchema::VALUE_RECORD_VALUE));
    DATA_CHECK(value >= 0, false, "achievement: global points %d", value);
    *points = static_cast<uint32_t>(value);
    return true;
}

// Asks the controlled player's account, not m_player. Without a controlled player nothing counts
// as listed, so GetStats adds the points to the non-VIP sum too.
bool CAchievementMgr::IsVipListed(const void* achievement) const {
    const CContext* context = CharClientContext();
    const CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    return player && player->GetAccountMgr().IsVipAchievementListed(ProgressContentId(achievement));
}

// With fallback, an achievement that has no category of its own gets the first category in the
// content. Callers that need to know whether it really has one pass false and test for null.
const void* CAchievementMgr::FindCategoryOf(const void* achievement, bool fallback) const {
    const CContentLookups* lookups = Lookups();
    const void* category = achievement && lookups ? lookups->FindCategoryOfAchievement(ProgressContentId(achievement))
                                                  : nullptr;
    if (!category && fallback) {
        uint32_t cursor = 0;
        category = ContentContext()->GetNext(AS::CONTENT_TYPE_CATEGORY, &cursor);
    }
    return category;
}

// Compares definition pointers over all achievements and returns the first match, so the cost
// grows with the content.
const void* CAchievementMgr::FindAchievementForProgress(const void* progressDef) const {
    const CContentLookups* lookups = Lookups();
    if (!progressDef || !lookups)
        return nullptr;
    unsigned cursor = 0;
    while (const void* achievement = lookups->IterateAchievements(&cursor)) {
        if (ProgressContentSlot(achievement, AS::PROGRESS) == progressDef)
            return achievement;
    }
    return nullptr;
}

const void* CAchievementMgr::FindAchievementForLinkedRecord(const void* record) const {
    const CContentLookups* lookups = Lookups();
    // Id 0 stands for "no link" and ends in null.
    const uint32_t id = record && lookups ? lookups->FindAchievementForLinkedId(ProgressContentId(record)) : 0;
    return id ? FindAchievement(id) : nullptr;
}

const void* CAchievementMgr::GetCategoryGroup(uint32_t categoryId) const {
    // Neither 0 nor the three highest ids, from CATEGORY_ID_RESERVED up, are looked up as content.
    if (!categoryId || categoryId >= CATEGORY_ID_RESERVED)
        return nullptr;
    const void* category = ContentContext()->FindByDataId(AS::CONTENT_TYPE_CATEGORY, categoryId);
    return ProgressContentSlot(category, AS::CATEGORY_GROUP, AS::GROUP_BYTES);
}

// Fills the caller's rotation with the sets now in force; true only if they hold at least one
// entry.
bool CAchievementMgr::RotationOf(const void* category, CAchievementRotation* rotation) const {
    const void* definition = ProgressContentSlot(category, AS::CATEGORY_ROTATION, CharAchievementSchema::ROTATION_KIND + 4);
    if (!definition)
        return false;
    const uint32_t index = GetRotationIndex(definition, rotation);
    // Reached by kinds 2 and up, which GetRotationIndex does not select for, and by kinds 0 and 1
    // when their key gave no standard set; those select with index 0.
    if (!rotation->HasStandardSet())
        rotation->SelectSets(definition, index);
    return rotation->GetEntryCount() > 0;
}

// A plain category sums the stats of its achievements. A rotating one is measured by its reward
// achievement, with the current entries giving only the counts. Other kinds and a null category
// give zeros.
void CAchievementMgr::GetCategoryProgress(const void* category, AchievementCategoryProgress* out) const {
    const uint32_t kind = category ? ProgressContentU32(category, AS::CATEGORY_KIND) : UINT32_MAX;
    if (kind == AS::CATEGORY_KIND_PLAIN) {
        *out = {};
        const uint32_t count = ProgressContentU32(category, AS::CATEGORY_ACHIEVEMENT_COUNT);
        for (uint32_t i = 0; i < count; ++i) {
            const void* achievement =
                ProgressContentSlot(ProgressContentElement(category, AS::CATEGORY_ACHIEVEMENTS, i, 4), 0, AS::RECORD_BYTES);
            // A missing entry ends the loop, and the sums up to it are kept.
            if (!DATA_CHECK_OK(achievement, "achievement category %u: entry %u", ProgressContentId(category), i))
                break;
            AchievementStats stats;
            GetStats(achievement, &stats);
            out->tierTotal += stats.m_tierTotal;
            out->tiersDone += stats.tiersDone;
            out->countDone += stats.countDone;
            out->achievementsDone += stats.done;
            // Later candidates overwrite earlier ones, so the last flagged achievement that is not
            // untouched becomes next.
            if ((ProgressContentU32(achievement, AS::FLAGS) & AS::FLAG_NEXT_CANDIDATE) && !IsUntouched(achievement, category))
                out->next = achievement;
        }
    } else if (kind == AS::CATEGORY_KIND_ROTATING) {
        CAchievementRotation rotation;
        const void* reward = ProgressContentSlot(category, AS::CATEGORY_REWARD, AS::RECORD_BYTES);
        if (!RotationOf(category, &rotation) || !reward)
            return;  // the outputs stay as they were
        const uint32_t tiers = AchieveTierCount(reward);
        DATA_CHECK_VOID(tiers, "achievement %u: tiers", ProgressContentId(reward));
        const uint32_t rotationKind = ProgressContentU32(
            ProgressContentSlot(category, AS::CATEGORY_ROTATION, CharAchievementSchema::ROTATION_KIND + 4),
            CharAchievementSchema::ROTATION_KIND);
        *out = {};
        // Here tierTotal and tiersDone hold progress towards the reward rather than numbers of
        // tiers: a last threshold of 4 with progress 3 reads as 3 of 4.
        out->tierTotal = AchieveTierWord(reward, tiers - 1, AS::TIER_THRESHOLD);
        for (uint32_t i = 0; i < rotation.GetEntryCount(); ++i) {
            const void* entry = rotation.GetEntry(i);
            const void* achievement = ProgressContentSlot(entry, AS::ENTRY_ACHIEVEMENT, AS::RECORD_BYTES);
            // Entries outside the level window stay out of the counts, as in IsReachable.
            if (!entry || !achievement || IsOutsideLevelWindow(entry, rotationKind))
                continue;
            AchievementStats stats;
            GetStats(achievement, &stats);
            out->countDone += stats.countDone;
            out->achievementsDone += stats.done;
        }
        out->tiersDone = GetCurrentProgress(reward);
        out->next = reward;
    } else {
        *out = {};
    }
}

bool CAchievementMgr::IsCategoryComplete(const void* category) const {
    // Zeroed first because GetCategoryProgress can return without writing. Zeros compare as 0 >=
    // 0, so a category with nothing to measure reads as complete.
    AchievementCategoryProgress progress = {};
    GetCategoryProgress(category, &progress);
    return progress.tiersDone >= progress.tierTotal;
}

uint32_t CAchievementMgr::GetCategoryTierValue(const void* achievement, uint32_t* count) const {
    // No fallback here: an achievement without a category must not take its tier values from the
    // first category in the content.
    return CharAchievementGetTierValue(FindCategoryOf(achievement, false), count);
}

const void* CAchievementMgr::GetCategoryTierRecord(const void* achievement) const {
    return CharAchievementGetTierRecord(FindCategoryOf(achievement, false));
}

bool CAchievementMgr::IsUntouched(const void* achievement, const void* category) const {
    // A flag on the achievement leads straight to the progress test; otherwise the category and
    // its group decide whether that test applies.
    if (!(ProgressContentU32(achievement, AS::FLAGS) & AS::FLAG_UNTOUCHED_CHECK)) {
        if (!category)
            category = FindCategoryOf(achievement, true);
        const void* group = category ? GetCategoryGroup(ProgressContentId(category)) : nullptr;
        // Without a group the achievement counts as untouched whatever its progress.
        if (!group)
            return true;
        // Either flag is enough to go on to the progress test; with neither the answer is false
        // even at zero progress.
        if (!(ProgressContentU32(category, AS::CATEGORY_FLAGS) & AS::CATEGORY_FLAG_UNTOUCHED_CHECK) &&
            !(ProgressContentU32(group, AS::GROUP_FLAGS) & AS::GROUP_FLAG_UNTOUCHED_CHECK))
            return false;
    }
    AchievementStats stats;
    GetStats(achievement, &stats);
    // Untouched means no tier reached yet; progress short of the first threshold does not change
    // that.
    return stats.tiersDone == 0;
}

// Anything in a plain category is reachable. In a rotating one the current sets must list the
// achievement and the player's level must fit its entry.
bool CAchievementMgr::IsReachable(uint32_t id) const {
    const void* achievement = FindAchievement(id);
    const void* category = achievement ? FindCategoryOf(achievement, false) : nullptr;
    if (!category)
        return false;
    const uint32_t kind = ProgressContentU32(category, AS::CATEGORY_KIND);
    if (kind == AS::CATEGORY_KIND_PLAIN)
        return true;
    if (kind != AS::CATEGORY_KIND_ROTATING)
        return false;
    CAchievementRotation rotation;
    if (!RotationOf(category, &rotation))
        return false;
    const uint32_t rotationKind = ProgressContentU32(
        ProgressContentSlot(category, AS::CATEGORY_ROTATION, CharAchievementSchema::ROTATION_KIND + 4),
        CharAchievementSchema::ROTATION_KIND);
    for (uint32_t i = 0; i < rotation.GetEntryCount(); ++i) {
        const void* entry = rotation.GetEntry(i);
        // The first entry for the achievement decides; later entries with another level window are
        // not tried.
        if (entry && ProgressContentSlot(entry, AS::ENTRY_ACHIEVEMENT, AS::RECORD_BYTES) == achievement)
            return !IsOutsideLevelWindow(entry, rotationKind);
    }
    return false;
}

bool CAchievementMgr::IsBlocked(const void* achievement) const {
    const CContext* context = CharClientContext();
    const CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    if (!achievement || !player)
        return false;
    const CUnlockMgr& unlocks = player->GetUnlockMgr();
    // Only achievements that have a permanent unlock definition can be blocked, and they stay so
    // until the controlled player owns that unlock.
    return unlocks.HasPermanentDef(achievement) && !unlocks.IsPermanentlyUnlocked(achievement);
}

bool CAchievementMgr::UsesGlobalPoints(const void* achievement) const {
    ASSERTMSG(achievement, "achievementDef");
    // Falls back to the first category, so an achievement without one is judged by that category's
    // kind.
    const void* category = FindCategoryOf(achievement, true);
    if (ProgressContentU32(category, AS::CATEGORY_KIND) != AS::CATEGORY_KIND_ROTATING)
        return false;
    const void* definition = ProgressContentSlot(category, AS::CATEGORY_ROTATION, CharAchievementSchema::ROTATION_KIND + 4);
    // Of the rotating categories only those with rotation kind 0 qualify.
    return definition && ProgressContentU32(definition, CharAchievementSchema::ROTATION_KIND) == 0;
}

// Item-set achievements whose category belongs to a group, under every item
// their bits name; read on first use (the content may load after the player).
void CAchievementMgr::BuildItemSetIndex() const {
    // Set whatever the scan finds, so an empty index is not rebuilt on every query.
    m_itemSetsBuilt = true;
    const CContentLookups* lookups = Lookups();
    unsigned cursor = 0;
    while (const void* achievement = lookups ? lookups->IterateAchievements(&cursor) : nullptr) {
        if (ProgressContentU32(achievement, AS::KIND) != ACHIEVEMENT_TYPE_ITEM_SET)
            continue;
        const void* def = ProgressContentSlot(achievement, AS::PROGRESS);
        if (!DATA_CHECK_OK(def && ProgressDefGetDataType(def) == Content::PROGRESS_DATA_TYPE_BIT_MASK,
                           "achievement %u: progressDef bitMask", ProgressContentId(achievement)))
            continue;
        const void* category = FindCategoryOf(achievement, false);
        // Without fallback, so that achievements that have no category of their own stay out of
        // the index.
        if (!category || !ProgressContentSlot(category, AS::CATEGORY_GROUP))
            continue;
        const uint32_t bits = ProgressDefGetBitCount(def);
        for (uint32_t bit = 0; bit < bits && bit < CHAR_ACCOUNT_BIT_ID_LIMIT; ++bit) {
            const void* parameter = ProgressDefGetBitParam(def, bit);
            const void* value = CharAchievementGetBitParamValue(parameter);
            if (value)
                m_itemSets.Add(ItemSetKey{ProgressContentU32(value, ContentSchema::RECORD_TYPE),
                                          ContentArenaOffsetOf(value), achievement});
        }
    }
}

// Returns the next indexed achievement for the item that is unlocked and passes the filter. The
// cursor starts at 0 and is left on the match, so a caller that wants the following one has to
// step it first.
const void* CAchievementMgr::FindNextItemSetAchievement(uint32_t contentType, const void* value, uint32_t filter,
                                                        unsigned* cursor) const {
    if (!m_itemSetsBuilt)
        BuildItemSetIndex();
    const uint32_t offset = value ? ContentArenaOffsetOf(value) : 0;
    // Each pair of filter bits admits by a test (first bit) or its negation.
    const auto admits = [filter](unsigned pair, bool test) {
        // Pair 0 tests completion, pair 1 blocking, pair 2 whether the item is collected. Both
        // bits or none admit everything. Filter 0x22 has the second bit of pairs 0 and 2:
        // incomplete achievements whose item is still missing.
        const uint32_t bits = filter >> (2 * pair) & 3;
        return !bits || (test ? bits & 1 : bits & 2);
    };
    for (; *cursor < m_itemSets.Count(); ++*cursor) {
        const ItemSetKey& key = m_itemSets[*cursor];
        // The key comparisons come first because IsLocked may compute the stats of the
        // prerequisite. Locked achievements are left out under every filter.
        if (key.contentType != contentType || key.value != offset || IsLocked(key.achievement))
            continue;
        if (admits(0, IsComplete(key.achievement)) && admits(1, IsBlocked(key.achievement)) &&
            admits(2, IsItemInItemSet(key.achievement, value)))
            return key.achievement;
    }
    return nullptr;
}

bool CAchievementMgr::IsItemInItemSet(const void* achievement, const void* value) const {
    const void* def = ProgressContentSlot(achievement, AS::PROGRESS);
    DATA_CHECK(ProgressContentU32(achievement, AS::KIND) == ACHIEVEMENT_TYPE_ITEM_SET && def &&
                   ProgressDefGetDataType(def) == Content::PROGRESS_DATA_TYPE_BIT_MASK,
               false, "achievement %u: not an item set", ProgressContentId(achievement));
    // A complete set counts every item as collected, without looking at its bits.
    if (IsComplete(achievement))
        return true;
    const CProgress* record = m_player->GetProgressMgr().FindByDef(def);
    if (!record)
        return false;
    const uint32_t bits = ProgressDefGetBitCount(def);
    for (uint32_t bit = 0; bit < bits && bit < CHAR_ACCOUNT_BIT_ID_LIMIT; ++bit) {
        // Several bits may name the same item, so the search goes on after a matching bit that is
        // not set.
        if (CharAchievementGetBitParamValue(ProgressDefGetBitParam(def, bit)) != value)
            continue;
        if (record->IsBitSet(PROGRESS_LIFETIME_ITEM_SET, bit) || record->IsBitSet(PROGRESS_LIFETIME_ACCOUNT, bit))
            return true;
    }
    return false;
}

bool CAchievementMgr::HasItemSetAchievement(const void* record, uint32_t filter) const {
    // The argument is a bit parameter; the index is keyed by the value it refers to, and a
    // parameter without one belongs to no set.
    const void* value = CharAchievementGetBitParamValue(record);
    if (!value)
        return false;
    unsigned cursor = 0;
    // One match answers the question, so the cursor is local and then dropped.
    return FindNextItemSetAchievement(ProgressContentU32(value, ContentSchema::RECORD_TYPE), value, filter, &cursor) !=
           nullptr;
}

}  // namespace CharClient
