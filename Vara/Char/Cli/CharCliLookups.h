#pragma once
// The character context's lookups over the loaded content that the model
// reads many times: the collection that lists an item, the achievement-point
// reward tiers in point order, achievements by id with their categories and
// linked records, the map points of skill challenges, the world set and the
// unlock definitions. Built when the content is loaded and again, all of
// them, on a reload (the reward tiers in point order on first use).
//
// Layouts this reads (record builders share them):
// - collection (content type 7): its item definitions as a counted list of
//   record slots at the list fields; an item is keyed by its data id;
// - continent (content type 228): counted floor slots at the list fields; a
//   floor holds its id and counted region slots; a region counted layout-map
//   slots; a layout map its map definition, counted 16-byte challenge Guids,
//   counted task slots and counted sector slots; a sector item its map record
//   (the progress definition its points complete) and counted 40-byte point
//   entries (Guid, then the 32-bit value);
// - a map definition's flag word follows its reward tracks; flag 0x200 marks
//   a map whose challenges and tasks count.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Content/ContentSchema.h"

// A collection (type 7): its item records, one slot each in list order; the
// kind of owner that keeps it (the account's, a guild's) and its flags
// (those of Vara/World/Collection/CsCollection.h).
namespace CharCollectionSchema {
constexpr uint32_t CONTENT_TYPE_COLLECTION = 7;
constexpr uint32_t ITEMS = ContentSchema::LIST_SLOT;        // slot: item slots
constexpr uint32_t ITEM_COUNT = ContentSchema::LIST_COUNT;  // u32
constexpr uint32_t OWNER_KIND = ITEM_COUNT + 4;             // u32
constexpr uint32_t FLAGS = ITEM_COUNT + 8;                  // u32
constexpr uint32_t RECORD_BYTES = ITEM_COUNT + 12;
}  // namespace CharCollectionSchema

namespace CharMapLayoutSchema {
constexpr uint32_t CONTENT_TYPE_CONTINENT = 228;
constexpr uint32_t FLOORS = ContentSchema::LIST_SLOT;          // slot: floor slots
constexpr uint32_t FLOOR_COUNT = ContentSchema::LIST_COUNT;    // u32
constexpr uint32_t CONTINENT_BYTES = FLOOR_COUNT + 4;
constexpr uint32_t FLOOR_ID = 0;                               // u32
constexpr uint32_t FLOOR_REGIONS = 4;                          // slot: region slots
constexpr uint32_t FLOOR_REGION_COUNT = 8;                     // u32
// The floor as the world map draws it (all zero: no map images).
constexpr uint32_t FLOOR_WIDTH = 12;                           // u32
constexpr uint32_t FLOOR_HEIGHT = 16;                          // u32
constexpr uint32_t FLOOR_VIEW = 20;                            // 4 floats: left, bottom, right, top
constexpr uint32_t FLOOR_IMAGES = 36;                          // 9 u32 file ids
constexpr uint32_t FLOOR_IMAGE_COUNT = 9;
constexpr uint32_t FLOOR_BYTES = FLOOR_IMAGES + 4 * FLOOR_IMAGE_COUNT;
constexpr uint32_t REGION_MAPS = 0;                            // slot: layout-map slots
constexpr uint32_t REGION_MAP_COUNT = 4;                       // u32
constexpr uint32_t REGION_BYTES = 8;
constexpr uint32_t MAP_DEF = 0;                                // slot: map definition
constexpr uint32_t MAP_CHALLENGES = 4;                         // slot: skill-challenge entries
constexpr uint32_t MAP_CHALLENGE_COUNT = 8;                    // u32
constexpr uint32_t MAP_TASKS = 12;                             // slot: task record slots
constexpr uint32_t MAP_TASK_COUNT = 16;                        // u32
constexpr uint32_t MAP_SECTORS = 20;                           // slot: sector slots
constexpr uint32_t MAP_SECTOR_COUNT = 24;                      // u32
constexpr uint32_t LAYOUT_MAP_BYTES = 28;
constexpr uint32_t SECTOR_RECORD = 0;                          // slot: map record
constexpr uint32_t SECTOR_POINTS = 4;                          // slot: point entries
constexpr uint32_t SECTOR_POINT_COUNT = 8;                     // u32
constexpr uint32_t SECTOR_BYTES = 12;
constexpr uint32_t POINT_GUID = 0;                             // Guid
constexpr uint32_t POINT_VALUE = 16;                           // u32
constexpr uint32_t POINT_BYTES = 40;
// A skill-challenge entry, as the map layout and the markers read it too:
// the id its Guid is expected to have, its sector (a slot), the
// challenge's Guid and its position (two floats).
constexpr uint32_t CHALLENGE_ID = 0;         // u32
constexpr uint32_t CHALLENGE_SECTOR = 4;     // slot: sector definition
constexpr uint32_t CHALLENGE_GUID = 8;       // Guid, 16 bytes
constexpr uint32_t CHALLENGE_POSITION = 24;  // two floats
constexpr uint32_t CHALLENGE_BYTES = 32;
// The map definition's flags, after its reward tracks.
constexpr uint32_t MAP_FLAGS = CharRewardTrackSchema::MAP_RECORD_BYTES;  // u32
constexpr uint32_t MAP_DEF_BYTES = MAP_FLAGS + 4;
constexpr uint32_t MAP_FLAG_COUNTS_PROGRESS = 0x200;
// Lists longer than this are content faults (logged, not walked).
constexpr uint32_t LIST_MAX = 0x10000;
}  // namespace CharMapLayoutSchema

namespace CharClient {

// A list that takes content records (the reward-tier panel's list).
class IContentListFill {
public:
    virtual void Fill(const void* const* records, unsigned count) = 0;

protected:
    ~IContentListFill() = default;
};

// A skill challenge's point: the record that completes it and its value;
// record null and value -1 while no sector of the layout places it.
struct CharMapPoint {
    const void* record;
    uint32_t list;
    uint32_t index;
    int32_t value;
};

class CContentLookups {
public:
    CContentLookups() = default;
    CContentLookups(const CContentLookups&) = delete;
    CContentLookups& operator=(const CContentLookups&) = delete;

    // Builds every lookup from the thread's content, dropping what an
    // earlier content left.
    void Build();
    bool IsBuilt() const { return m_built; }

    // The collection that lists the item definition; null for none and
    // before content is loaded.
    const void* ItemFindOwnerRecord(const void* itemDef) const;
    // The reward tiers ascending by the points they ask for (equal points in
    // reverse content order), built on first use; handed to the list.
    unsigned FillSortedContent(IContentListFill* list);
    const TArray<const void*>& GetSortedContent();

    const void* FindAchievement(uint32_t id) const;
    // The categories of a category group (by the group record), in content
    // order; null when the group has none.
    const TArray<const void*>* GetCategoryList(const void* group) const;
    // Every category of the group, listed or not, by order key (equal keys
    // in content order); worked out on first use for a group after each build.
    const TArray<const void*>& GetCategoriesByOrder(const void* group);
    // The category that lists the achievement; null for none.
    const void* FindCategoryOfAchievement(uint32_t achievementId) const;
    // The achievement whose linked record has the id; 0 for none.
    uint32_t FindAchievementForLinkedId(uint32_t linkedId) const;
    // Every achievement by id; cursor starts at 0.
    const void* IterateAchievements(unsigned* cursor) const;

    const CharMapPoint* FindMapPoint(const Guid& guid) const;
    uint32_t GetMapPointCount() const { return m_mapPoints.Count(); }
    // Every layout map of every continent; cursor starts at 0.
    const void* IterateLayoutMaps(unsigned* cursor) const;
    // The layout maps whose map is in the world content set; cursor starts at 0.
    const void* IterateWorldLayoutMaps(unsigned* cursor) const;
    bool IsInWorldContentSet(uint32_t mapId) const { return m_worlds.Test(mapId); }

    // The unlock definition of an unlocked record or of one of its progress
    // definitions; null for none.
    const void* FindUnlockDef(const void* record) const;

private:
    void BuildItemOwners();
    void BuildMapPoints();
    void BuildAchievements();
    void BuildUnlocks();
    void MapCategoryAchievements(const void* category);
    void MapRotationSets(const void* rotationOrEvent, const void* category);

    bool m_built = false;
    bool m_sortedBuilt = false;
    const void* m_orderedGroup = nullptr;
    TArray<const void*> m_ordered;
    TDictionary<uint32_t, const void*> m_itemOwners;
    TArray<const void*> m_sorted;
    TDictionary<uint32_t, const void*> m_achievements;
    TArray<const void*> m_achievementOrder;
    struct CategoryList {
        const void* group;
        TArray<const void*> categories{64};
    };
    TArray<CategoryList*> m_categoryLists;
    TDictionary<uint32_t, const void*> m_achievementCategories;
    TDictionary<uint32_t, uint32_t> m_achievementDetails;
    TDictionary<Guid, CharMapPoint> m_mapPoints;
    TArray<const void*> m_layoutMaps;
    TBitArray m_worlds;
    TDictionary<uint32_t, const void*> m_unlocks;  // record offset -> unlock definition

public:
    ~CContentLookups();
};

}  // namespace CharClient
