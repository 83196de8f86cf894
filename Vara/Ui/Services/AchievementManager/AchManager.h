#pragma once
// The achievement UI manager: the one service behind the hero panel's
// achievement pages, the achievement alerts and the objective tracker's
// achievement section. It keeps what those panels share: the selection
// (category, achievement and the meta achievement being browsed), the name
// index (every achievement's name in the user's language and its place in
// name order, built once per game entry from asynchronous decodes), the
// search text, the two sort orders and the watch list of up to 20
// achievements that follows the account (the UI context keeps the slots and
// the orders). It reads the content and the controlled player's achievement
// manager; it keeps no progress of its own.
//
// A record or an achievement manager that is missing is the content's or
// the server's doing: the manager answers none and logs it. Client context
// thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiSlotList.h"

namespace Ui {

constexpr uint32_t ACHIEVEMENT_INVALID_ACHIEVEMENT = 0;
// Categories that name no content record.
constexpr int32_t ACHIEVEMENT_CATEGORY_SEARCH = -1;
constexpr int32_t ACHIEVEMENT_CATEGORY_LANDING = -2;
constexpr int32_t ACHIEVEMENT_CATEGORY_WATCH_LIST = -3;
constexpr unsigned ACH_WATCH_SLOTS = UI_ACHIEVEMENTS;
// The achievement pages' sort order that the achievement list refuses.
constexpr uint32_t ACH_SORT_ORDER_WATCH_ONLY = 3;

class IAchievementUiManagerNotify {
public:
    virtual void OnAchievementChanged(uint32_t newId, uint32_t oldId) { (void)newId, (void)oldId; }
    virtual void OnMetaAchievementChanged(uint32_t newId, uint32_t oldId) { (void)newId, (void)oldId; }
    virtual void OnCategoryChanged(int32_t newId, int32_t oldId) { (void)newId, (void)oldId; }
    virtual void OnSearchIndexReady() {}
    virtual void OnWatchChanged(uint32_t achievementId, bool watched) { (void)achievementId, (void)watched; }
    virtual void OnWatchListReplaced(const uint32_t* ids, unsigned count) { (void)ids, (void)count; }
    virtual void OnCategorySelected(int32_t category, uint32_t achievement) { (void)category, (void)achievement; }
    virtual void OnAchievementSelected(int32_t category, uint32_t achievement) { (void)category, (void)achievement; }
    virtual void OnMetaMemberSelected(int32_t category, uint32_t meta, uint32_t achievement) {
        (void)category, (void)meta, (void)achievement;
    }
    virtual void OnSortOrderChanged() {}

protected:
    ~IAchievementUiManagerNotify() = default;
};

// One name to order: the achievement id and its decoded name (null or
// empty: no name, ordered after every named one).
struct AchNameKey {
    uint32_t id;
    const char16_t* name;
};
// Sorts by name, ascending by 16-bit code units; unnamed last.
void AchSortNames(AchNameKey* keys, unsigned count);

class CAchievementUiManager final : private IUiManagerNotify,
                                    private CharClient::IAchievementMgrNotify,
                                    private CharClient::IPlayerNotify {
public:
    CAchievementUiManager();
    ~CAchievementUiManager();
    CAchievementUiManager(const CAchievementUiManager&) = delete;
    CAchievementUiManager& operator=(const CAchievementUiManager&) = delete;

    // The categories of the default group, by their order value.
    void GetDefaultGroupCategories(TArray<const void*>* outCategories) const;
    // The decoded name, or null; the place in name order, or -1.
    const char16_t* GetAchievementSearchName(uint32_t achievementId) const;
    int32_t GetAchievementNameOrder(uint32_t achievementId) const;
    uint32_t GetCurrentAchievement() const { return m_achievement; }
    uint32_t GetCurrentMetaAchievement() const { return m_meta; }
    int32_t GetCurrentCategory() const { return m_category; }
    // The group record of the current category (null for special ones).
    const void* GetCurrentCategoryGroup() const;
    const char16_t* GetSearchText() const;
    // The watch list's order while it is shown, else the achievements' order.
    uint32_t GetSortOrder() const;
    uint32_t GetAchievementSortOrder() const;
    uint32_t GetWatchListSortOrder() const;
    // The icon file id and name text id of the landing and watch-list
    // categories; 0 for other ids.
    static uint32_t GetSpecialCategoryIcon(int32_t categoryId);
    static uint32_t GetSpecialCategoryNameText(int32_t categoryId);
    // The achievement's icon file name; without one its category's (the
    // given one, else the one the player's achievements list it in); null
    // when neither has one.
    const char16_t* GetAchievementIcon(const void* achievementDef, const void* categoryDef) const;
    // The watched ids the content knows, newest first.
    void GetWatchList(TArray<uint32_t>* results) const;

    bool IsCategoryGroupHidden(const void* categoryGroupDef) const;
    bool IsCategoryHidden(const void* categoryDef) const;
    bool IsCategoryHiddenUntilProgress(const void* categoryDef) const;
    bool IsAchievementHidden(const void* achievementDef, const void* categoryDef) const;
    bool IsWatched(uint32_t achievementId) const;
    static bool IsSpecialCategory(int32_t categoryId) {
        return static_cast<uint32_t>(categoryId) - 1u >= 0xFFFFFFFCu;
    }
    // The name index is sorted and no decode of it is outstanding.
    bool IsSearchIndexReady() const { return m_names.Count() && !m_indexQueued && !m_pending.Count(); }

    // Once a frame in play: tells the listeners of a finished sort.
    void Advance();
    void EnterVara();
    void LeaveVara();
    bool IsInVara() const { return m_player != nullptr; }
    void OnSearchNameDecoded(const void* achievementDef, const char16_t* text);
    // Forgets the name index (its outstanding decodes end): the next entry
    // builds it again. For a content that was replaced.
    void ForgetSearchIndex();

    void ClearSelection();
    void SelectAchievement(int32_t category, uint32_t achievement);
    void SelectAchievementById(uint32_t achievementId);
    void SelectCategory(int32_t category, uint32_t achievement);
    void SelectCategoryOnly(int32_t category) { SelectCategory(category, 0); }
    void SelectMetaMember(int32_t category, uint32_t metaAchievement, uint32_t achievement);
    void SetSearchText(const char16_t* text);
    void SetAchievementSortOrder(uint32_t order);
    void SetWatchListSortOrder(uint32_t order);
    void SetWatched(uint32_t achievementId, bool watched);
    void SetWatchList(const uint32_t* ids, unsigned count);

    void AddNotify(IAchievementUiManagerNotify* notify);
    void RemoveNotify(IAchievementUiManagerNotify* notify);

private:
    struct NameEntry {
        uint32_t id = 0;
        int32_t order = -1;
        TArray<char16_t> name{128};
    };

    // IUiManagerNotify
    void OnLanguageTextChanged() override;
    // CharClient::IAchievementMgrNotify
    void OnAchievementEvent(uint32_t id) override;
    void OnRotationChanged() override;
    // CharClient::IPlayerNotify
    void OnPlayerDeleted(CharClient::CPlayer* player) override;

    CharClient::CAchievementMgr* Manager() const;
    void RebuildSearchIndex();
    void CancelDecodes();
    void SortIndex();
    void PruneWatchList();
    void CheckCompleted(uint32_t id);
    enum SelectEvent { SELECT_ACHIEVEMENT, SELECT_CATEGORY, SELECT_META_MEMBER };
    void Select(SelectEvent event, int32_t category, uint32_t achievement, uint32_t meta);
    static uint32_t Slot(unsigned index);
    static void SetSlot(unsigned index, uint32_t id);
    static UiSlotList WatchSlots();

    TDictionary<uint32_t, NameEntry> m_names{8};
    uint32_t m_achievement = ACHIEVEMENT_INVALID_ACHIEVEMENT;
    int32_t m_category = 0;
    uint32_t m_meta = 0;
    uint32_t m_flags = 0;
    TTagList<IAchievementUiManagerNotify> m_notify;
    CharClient::CPlayer* m_player = nullptr;
    bool m_indexQueued = false;
    TArray<char16_t> m_searchText;
    TDictionary<uint32_t, const void*> m_pending{8};
};

CAchievementUiManager* AchievementUiManager();

}  // namespace Ui
