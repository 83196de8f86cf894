// The character context's content lookups.

#include "Vara/Char/Cli/CharCliLookups.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/CharAchievement.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliUnlock.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"

namespace CharClient {

namespace {

namespace AS = CharAchieveSchema;
namespace ML = CharMapLayoutSchema;

// The record named by slot i of a counted slot list; null past the count
// or outside the content.
const void* ListSlot(const void* record, uint32_t slotOffset, uint32_t countOffset, uint32_t i,
                     uint32_t bytes = ContentSchema::RECORD_HEADER_BYTES) {
    if (i >= ProgressContentU32(record, countOffset))
        return nullptr;
    // The list elements are 4-byte slots, so the element is located first and the slot is then
    // read at its offset 0. bytes is how much of the named record must lie within the content.
    return ProgressContentSlot(ProgressContentElement(record, slotOffset, i, 4), 0, bytes);
}

// The count of a list, or 0 (logged) when it is larger than any content holds.
uint32_t ListCount(const void* record, uint32_t countOffset, const char* what) {
    const uint32_t count = ProgressContentU32(record, countOffset);
    // A damaged count would otherwise drive the callers' loops over a huge range. With 0 the list
    // is treated as empty and the build goes on.
    DATA_CHECK(count <= ML::LIST_MAX, 0, "character lookups: %s lists %u entries", what, count);
    return count;
}

}  // namespace

// The category lists are allocated one by one in BuildAchievements and owned here; the content
// records they name are not.
CContentLookups::~CContentLookups() {
    for (CategoryList* list : m_categoryLists)
        MemDelete(list);
}

// Every lookup starts over: after a reload the records of the earlier
// content are gone, so the tables built once (the reward tiers and the
// achievement tables) are built again too.
void CContentLookups::Build() {
    m_built = true;
    // The reward tiers are not rebuilt here: dropping the flag makes the next GetSortedContent
    // call do it.
    m_sortedBuilt = false;
    m_sorted.Clear();
    m_orderedGroup = nullptr;
    m_ordered.Clear();
    // BuildAchievements only adds to its tables, so they are emptied here first. The item owner,
    // map point and unlock builders clear their own.
    m_achievements.Clear();
    m_achievementOrder.Clear();
    for (CategoryList* list : m_categoryLists)
        MemDelete(list);
    m_categoryLists.Clear();
    m_achievementCategories.Clear();
    m_achievementDetails.Clear();
    BuildItemOwners();
    BuildMapPoints();
    BuildAchievements();
    m_worlds.ClearAll();
    // Content without a world definition has no worlds (not a fault here).
    if (ContentContext() && ContentContext()->Count(Content::CONTENT_TYPE_WORLD))
        CharCommon::BuildWorldSet(&m_worlds);
    BuildUnlocks();
}

// ---- Item owners ----

void CContentLookups::BuildItemOwners() {
    namespace CS = CharCollectionSchema;
    m_itemOwners.Clear();
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    // The cursor carries the position from one GetNext call to the next. Without a content context
    // the loop ends at once and the table stays empty.
    while (const void* collection = content ? content->GetNext(CS::CONTENT_TYPE_COLLECTION, &cursor) : nullptr) {
        const uint32_t count = ListCount(collection, CS::ITEM_COUNT, "collection");
        for (uint32_t i = 0; i < count; ++i) {
            const void* item = ListSlot(collection, CS::ITEMS, CS::ITEM_COUNT, i);
            // A missing item is logged and skipped, and the rest of the collection is still
            // mapped.
            if (DATA_CHECK_OK(item, "collection %u: item %u outside the content", ProgressContentId(collection), i))
                m_itemOwners.Add(ProgressContentId(item), collection);
        }
    }
}

const void* CContentLookups::ItemFindOwnerRecord(const void* itemDef) const {
    if (!itemDef)
        return nullptr;
    const void* const* owner = m_itemOwners.Get(ProgressContentId(itemDef));
    return owner ? *owner : nullptr;
}

// ---- Reward tiers in point order ----

const TArray<const void*>& CContentLookups::GetSortedContent() {
    if (m_sortedBuilt)
        return m_sorted;
    // Set before the content is looked at, so an empty result is kept as well: without content the
    // list stays empty until the next Build.
    m_sortedBuilt = true;
    const Content::CContext* content = ContentContext();
    if (!content)
        return m_sorted;
    // Room for every reward list is set aside up front, as each of them ends up in the array.
    m_sorted.SetAlloc(content->Count(AS::CONTENT_TYPE_REWARD_LIST));
    uint32_t cursor = 0;
    while (const void* list = content->GetNext(AS::CONTENT_TYPE_REWARD_LIST, &cursor)) {
        // After the last element whose key is smaller, scanning from the
        // end: equal keys end up in reverse content order.
        const uint32_t key = ProgressContentU32(list, AS::REWARD_LIST_POINTS);
        // With keys 10 (A), 20 (B) and 10 (C) read in that order, C steps over B and then over A
        // because of the >=, and the result is C, A, B.
        unsigned at = m_sorted.Count();
        while (at > 0 && ProgressContentU32(m_sorted[at - 1], AS::REWARD_LIST_POINTS) >= key)
            --at;
        m_sorted.InsertAt(at) = list;
    }
    return m_sorted;
}

// The return value is the number of tiers, so a caller can pass null to learn only the count.
unsigned CContentLookups::FillSortedContent(IContentListFill* list) {
    const TArray<const void*>& sorted = GetSortedContent();
    if (list)
        list->Fill(sorted.Data(), sorted.Count());
    return sorted.Count();
}

// ---- Achievements ----

void CContentLookups::BuildAchievements() {
    const Content::CContext* content = ContentContext();
    if (!content)
        return;
    // Achievements by id; the first record of an id keeps it.
    uint32_t cursor = 0;
    while (const void* achievement = content->GetNext(Content::CONTENT_TYPE_ACHIEVEMENT, &cursor)) {
        const uint32_t id = ProgressContentId(achievement);
        // The order array is filled together with the table, so an id that appears twice is also
        // iterated only once.
        if (!m_achievements.Get(id)) {
            m_achievementOrder.Add(achievement);
            m_achievements.Add(id, achievement);
        }
    }
    // The categories of each group, unless the group or the category is unlisted.
    cursor = 0;
    while (const void* category = content->GetNext(AS::CONTENT_TYPE_CATEGORY, &cursor)) {
        // Groups are told apart by the address of their record. A category without a readable
        // group joins no list.
        const void* group = ProgressContentSlot(category, AS::CATEGORY_GROUP, AS::GROUP_BYTES);
        if (!group || (ProgressContentU32(group, AS::GROUP_FLAGS) & AS::GROUP_FLAG_UNLISTED) ||
            (ProgressContentU32(category, AS::CATEGORY_FLAGS) & AS::CATEGORY_FLAG_UNLISTED))
            continue;
        CategoryList* list = nullptr;
        // The known lists are searched one after another. A group gets its list with its first
        // listed category, so no list is ever empty.
        for (CategoryList* known : m_categoryLists) {
            if (known->group == group)
                list = known;
        }
        if (!list) {
            list = MemNew<CategoryList>(MemCategoryGetCharClient());
            list->group = group;
            m_categoryLists.Add(list);
        }
        list->categories.Add(category);
    }
    // A second pass over all categories, this time without the unlisted test: an achievement in an
    // unlisted category can still be traced to it.
    cursor = 0;
    while (const void* category = content->GetNext(AS::CONTENT_TYPE_CATEGORY, &cursor))
        MapCategoryAchievements(category);
    for (const void* achievement : m_achievementOrder) {
        // Stored in reverse, from the linked record's id to the id of the achievement that links
        // to it, which is the direction FindAchievementForLinkedId asks in.
        if (const void* linked = ProgressContentSlot(achievement, AS::LINKED, ContentSchema::RECORD_HEADER_BYTES))
            m_achievementDetails.Add(ProgressContentId(linked), ProgressContentId(achievement));
    }
}

// A plain category lists its achievements directly. A rotating one names a rotation definition,
// whose sets and whose special event's sets hold them one level deeper.
void CContentLookups::MapCategoryAchievements(const void* category) {
    const uint32_t kind = ProgressContentU32(category, AS::CATEGORY_KIND);
    if (kind == AS::CATEGORY_KIND_PLAIN) {
        const uint32_t count = ListCount(category, AS::CATEGORY_ACHIEVEMENT_COUNT, "achievement category");
        for (uint32_t i = 0; i < count; ++i) {
            // An achievement that cannot be reached is passed over without a log line.
            if (const void* achievement = ListSlot(category, AS::CATEGORY_ACHIEVEMENTS, AS::CATEGORY_ACHIEVEMENT_COUNT, i))
                m_achievementCategories.Add(ProgressContentId(achievement), category);
        }
    } else if (kind == AS::CATEGORY_KIND_ROTATING) {
        // The size asked for reaches to the end of the kind word, the last field this read has to
        // cover.
        const void* rotation = ProgressContentSlot(category, AS::CATEGORY_ROTATION, CharAchievementSchema::ROTATION_KIND + 4);
        MapRotationSets(rotation, category);
        MapRotationSets(ProgressContentSlot(rotation, CharAchievementSchema::ROTATION_SPECIAL_EVENT,
                                            ContentSchema::LIST_COUNT + 4),
                        category);
    } else {
        // An unknown kind is logged, and none of the category's achievements are mapped.
        DATA_CHECK_VOID(false, "achievement category %u: kind %u", ProgressContentId(category), kind);
    }
}

// Every entry of every set of a rotation definition or special event: its
// first word names an achievement.
void CContentLookups::MapRotationSets(const void* rotationOrEvent, const void* category) {
    using ContentSchema::LIST_COUNT;
    using ContentSchema::LIST_SLOT;
    // A category may come without a rotation or a special event, which simply adds nothing.
    if (!rotationOrEvent)
        return;
    const uint32_t sets = ListCount(rotationOrEvent, LIST_COUNT, "achievement rotation");
    for (uint32_t s = 0; s < sets; ++s) {
        // The set must reach through its count word, because the next line reads that count.
        const void* set = ListSlot(rotationOrEvent, LIST_SLOT, LIST_COUNT, s, LIST_COUNT + 4);
        const uint32_t entries = ListCount(set, LIST_COUNT, "achievement rotation set");
        for (uint32_t e = 0; e < entries; ++e) {
            const void* entry = ListSlot(set, LIST_SLOT, LIST_COUNT, e, AS::ENTRY_BYTES);
            if (const void* achievement = ProgressContentSlot(entry, AS::ENTRY_ACHIEVEMENT, ContentSchema::RECORD_HEADER_BYTES))
                m_achievementCategories.Add(ProgressContentId(achievement), category);
        }
    }
}

const void* CContentLookups::FindAchievement(uint32_t id) const {
    const void* const* achievement = m_achievements.Get(id);
    return achievement ? *achievement : nullptr;
}

// Holds only listed categories, in content order; a group that has none gives null rather than an
// empty list. The list is deleted by the next Build, so the pointer must not be kept across it.
const TArray<const void*>* CContentLookups::GetCategoryList(const void* group) const {
    for (const CategoryList* list : m_categoryLists) {
        if (list->group == group)
            return &list->categories;
    }
    return nullptr;
}

// Unlike GetCategoryList, this includes unlisted categories. One array serves all groups, so a
// call for another group overwrites what an earlier call returned.
const TArray<const void*>& CContentLookups::GetCategoriesByOrder(const void* group) {
    // Only the last group is remembered. Asking for two groups in turn scans the categories again
    // each time.
    if (group == m_orderedGroup)
        return m_ordered;
    m_orderedGroup = group;
    m_ordered.Clear();
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    while (const void* category = content ? content->GetNext(AS::CONTENT_TYPE_CATEGORY, &cursor) : nullptr) {
        if (ProgressContentSlot(category, AS::CATEGORY_GROUP, AS::GROUP_BYTES) != group)
            continue;
        // After the last category whose key is not larger: equal keys stay
        // in content order.
        const uint32_t order = ProgressContentU32(category, AS::CATEGORY_ORDER);
        // With orders 1 (A), 2 (B) and 1 (C) read in that order, C steps over B but stops at A
        // because of the strict >, and the result is A, C, B.
        unsigned at = m_ordered.Count();
        while (at > 0 && ProgressContentU32(m_ordered[at - 1], AS::CATEGORY_ORDER) > order)
            --at;
        m_ordered.InsertAt(at) = category;
    }
    return m_ordered;
}

const void* CContentLookups::FindCategoryOfAchievement(uint32_t achievementId) const {
    const void* const* category = m_achievementCategories.Get(achievementId);
    return category ? *category : nullptr;
}

// Returns an achievement id, with 0 standing for no achievement linking to this id.
uint32_t CContentLookups::FindAchievementForLinkedId(uint32_t linkedId) const {
    const uint32_t* id = m_achievementDetails.Get(linkedId);
    return id ? *id : 0;
}

// The caller starts the cursor at 0 and passes it back unchanged. At the end it stays at the
// count, so further calls keep returning null.
const void* CContentLookups::IterateAchievements(unsigned* cursor) const {
    return *cursor < m_achievementOrder.Count() ? m_achievementOrder[(*cursor)++] : nullptr;
}

// ---- Map points of skill challenges ----

void CContentLookups::BuildMapPoints() {
    // Works in three passes: collect the layout maps through continents, floors and regions, enter
    // their challenges as points, then let the sectors complete those points.
    m_mapPoints.Clear();
    m_layoutMaps.Clear();
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    while (const void* continent = content ? content->GetNext(ML::CONTENT_TYPE_CONTINENT, &cursor) : nullptr) {
        const uint32_t floors = ListCount(continent, ML::FLOOR_COUNT, "continent");
        for (uint32_t f = 0; f < floors; ++f) {
            const void* floor = ListSlot(continent, ML::FLOORS, ML::FLOOR_COUNT, f, ML::FLOOR_BYTES);
            const uint32_t regions = ListCount(floor, ML::FLOOR_REGION_COUNT, "floor");
            for (uint32_t r = 0; r < regions; ++r) {
                const void* region = ListSlot(floor, ML::FLOOR_REGIONS, ML::FLOOR_REGION_COUNT, r, ML::REGION_BYTES);
                const uint32_t maps = ListCount(region, ML::REGION_MAP_COUNT, "region");
                for (uint32_t m = 0; m < maps; ++m) {
                    // Collected in an array first, since the maps are walked twice below and are
                    // also what IterateLayoutMaps returns.
                    if (const void* map = ListSlot(region, ML::REGION_MAPS, ML::REGION_MAP_COUNT, m, ML::LAYOUT_MAP_BYTES))
                        m_layoutMaps.Add(map);
                }
            }
        }
    }
    // Every challenge a layout map lists is a point; a sector that places it
    // gives it its record and value.
    for (const void* map : m_layoutMaps) {
        const uint32_t challenges = ListCount(map, ML::MAP_CHALLENGE_COUNT, "layout map challenges");
        for (uint32_t c = 0; c < challenges; ++c) {
            const uint8_t* bytes =
                static_cast<const uint8_t*>(ProgressContentElement(map, ML::MAP_CHALLENGES, c, ML::CHALLENGE_BYTES));
            if (!DATA_CHECK_OK(bytes, "layout map: challenge %u outside the content", c))
                break;
            // Copied out byte by byte, so the entry's position in the content need not suit a
            // Guid's alignment.
            Guid guid;
            std::memcpy(&guid, static_cast<const uint8_t*>(bytes) + ML::CHALLENGE_GUID, sizeof guid);
            // The first map to list a challenge keeps it, and c is the challenge's position in
            // that map's list. The record stays null until a sector places the point.
            if (!m_mapPoints.Get(guid))
                m_mapPoints.Add(guid, CharMapPoint{nullptr, 0, c, -1});
        }
    }
    // This has to wait until the challenges of all maps are entered: a sector may place a
    // challenge that a later map lists.
    for (const void* map : m_layoutMaps) {
        const uint32_t sectors = ListCount(map, ML::MAP_SECTOR_COUNT, "layout map sectors");
        for (uint32_t s = 0; s < sectors; ++s) {
            const void* sector = ListSlot(map, ML::MAP_SECTORS, ML::MAP_SECTOR_COUNT, s, ML::SECTOR_BYTES);
            const void* record = ProgressContentSlot(sector, ML::SECTOR_RECORD, ContentSchema::RECORD_HEADER_BYTES);
            // Without its record a sector has nothing to give, so its points are not looked at.
            if (!record)
                continue;
            const uint32_t points = ListCount(sector, ML::SECTOR_POINT_COUNT, "sector points");
            for (uint32_t p = 0; p < points; ++p) {
                const uint8_t* point =
                    static_cast<const uint8_t*>(ProgressContentElement(sector, ML::SECTOR_POINTS, p, ML::POINT_BYTES));
                // A point that cannot be read ends this sector's list, and the next sector carries
                // on.
                if (!DATA_CHECK_OK(point, "sector: point %u outside the content", p))
                    break;
                Guid guid;
                std::memcpy(&guid, point + ML::POINT_GUID, sizeof guid);
                // A guid that no map lists as a challenge is ignored here rather than added. When
                // several sectors place the same point, the last one read stays.
                if (CharMapPoint* entry = m_mapPoints.Get(guid)) {
                    entry->record = record;
                    entry->value = static_cast<int32_t>(ProgressContentU32(point, ML::POINT_VALUE));
                }
            }
        }
    }
}

// Null for a guid no layout map lists. The result points into the table, which the next Build
// empties.
const CharMapPoint* CContentLookups::FindMapPoint(const Guid& guid) const { return m_mapPoints.Get(guid); }

const void* CContentLookups::IterateLayoutMaps(unsigned* cursor) const {
    return *cursor < m_layoutMaps.Count() ? m_layoutMaps[(*cursor)++] : nullptr;
}

// Uses the same cursor as IterateLayoutMaps, and it moves past skipped maps too. A map without a
// readable definition, or one outside the world content set, is left out.
const void* CContentLookups::IterateWorldLayoutMaps(unsigned* cursor) const {
    while (const void* map = IterateLayoutMaps(cursor)) {
        const void* mapDef = ProgressContentSlot(map, ML::MAP_DEF);
        if (mapDef && IsInWorldContentSet(ProgressContentId(mapDef)))
            return map;
    }
    return nullptr;
}

// ---- Unlocks ----

void CContentLookups::BuildUnlocks() {
    namespace US = CharUnlockSchema;
    m_unlocks.Clear();
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    while (const void* def = content ? content->GetNext(US::CONTENT_TYPE_UNLOCK, &cursor) : nullptr) {
        // Declared inside the loop, so nothing read from one definition is carried into the next.
        UnlockRecords records;
        if (!UnlockReadDef(def, &records))
            continue;
        // One definition can be found through up to three records. Roles it leaves null are
        // skipped, and a record named in two roles is entered once.
        for (const void* key : {records.content, records.permanent, records.quantity}) {
            // The first unlock that names a record keeps it.
            if (key && !m_unlocks.Get(ContentArenaOffsetOf(key)))
                m_unlocks.Add(ContentArenaOffsetOf(key), def);
        }
    }
}

const void* CContentLookups::FindUnlockDef(const void* record) const {
    if (!record)
        return nullptr;
    const void* const* def = m_unlocks.Get(ContentArenaOffsetOf(record));
    return def ? *def : nullptr;
}

}  // namespace CharClient
