/*
 * Holds the achievement panel's selection, search text, watch list and name index, and tells
 * registered listeners when they change. EnterVara ties the manager to the controlled player and
 * must come before lookups that need the player's achievement data; LeaveVara or OnPlayerDeleted
 * unties it. The name index is built asynchronously: RebuildSearchIndex queues one decode per
 * achievement, the last answer triggers SortIndex, and the next Advance announces the result.
 * Selections all go through Select, which stores the new values before any listener runs. Watch
 * slots and sort orders live in the UI context, so without one they read as 0.
 */
#include "Vara/Ui/Services/AchievementManager/AchManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {
namespace {

namespace AS = CharAchieveSchema;
using CharClient::ProgressContentCount;
using CharClient::ProgressContentElement;
using CharClient::ProgressContentId;
using CharClient::ProgressContentSlot;
using CharClient::ProgressContentU32;

// Set by SortIndex and consumed by Advance, so listeners hear of a finished index from Advance and
// not from inside a decode callback.
constexpr uint32_t FLAG_INDEX_SORTED = 0x1;

// The landing and watch-list categories: name text and icon file.
constexpr struct {
    int32_t category;
    uint32_t nameText;
    uint32_t iconFile;
} SPECIAL_CATEGORIES[] = {
    {ACHIEVEMENT_CATEGORY_WATCH_LIST, 260302, 0x0104F86C},
    {ACHIEVEMENT_CATEGORY_LANDING, 48080, 0x0104F867},
};

// The group whose categories the landing page lists.
constexpr char DEFAULT_GROUP_GUID[] = "647D3B02-2302-41F0-88A3-6D88BB6F55CF";

// The decode callback receives only the record it was queued with, so it reaches the manager
// through this single instance.
CAchievementUiManager s_achievementUiManager;

// Id 0 stands for no achievement and gives null without a content lookup, as does a missing
// content context.
const void* AchievementRecord(uint32_t id) {
    const Content::CContext* content = ContentContext();
    return id && content ? content->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, id) : nullptr;
}

// The record's own name (the content keeps it in the name record).
const char16_t* AchRecordName(const void* record) {
    // The name is two hops away. If the record's name slot holds 0x200, the four bytes at arena
    // offset 0x200 hold the text's own offset, say 0x340, and the text is read there. A slot of 0
    // means the record has no name and ends the walk with null.
    const uint8_t* slot = record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_NAME, 4)
                                 : nullptr;
    const uint8_t* name = slot && BytesLoadLe32(slot) ? ContentArenaRange(BytesLoadLe32(slot), 4) : nullptr;
    return name ? ContentArenaText(BytesLoadLe32(name)) : nullptr;
}

// This function together with the record identifies a queued decode, so CancelDecodes must pass
// exactly the same pair.
void AchNameDecoded(void* record, const char16_t* text) { s_achievementUiManager.OnSearchNameDecoded(record, text); }

}  // namespace

// Puts named entries first in StrCmp order and those with a null or empty name last: "Zeal", null,
// "Ant" becomes "Ant", "Zeal", null. Two unnamed keys compare as equal, which keeps the ordering
// strict as std::sort requires; their order among themselves is unspecified, because the sort is
// not stable.
void AchSortNames(AchNameKey* keys, unsigned count) {
    std::sort(keys, keys + count, [](const AchNameKey& a, const AchNameKey& b) {
        const bool namedA = a.name && a.name[0], namedB = b.name && b.name[0];
        if (namedA != namedB)
            return namedA;
        return namedA && StrCmp(a.name, b.name) < 0;
    });
}

CAchievementUiManager* AchievementUiManager() { return &s_achievementUiManager; }

CAchievementUiManager::CAchievementUiManager() = default;

CAchievementUiManager::~CAchievementUiManager() = default;

// ---- Lookups ----

CharClient::CAchievementMgr* CAchievementUiManager::Manager() const {
    // Null whenever no player is attached, so callers have to check the result.
    return m_player ? &m_player->GetAchievementMgr() : nullptr;
}

void CAchievementUiManager::GetDefaultGroupCategories(TArray<const void*>* outCategories) const {
    ASSERTMSG(outCategories, "outCategories");
    // Cleared before the lookups, so a missing content context or group leaves the caller with an
    // empty list and not with old entries.
    outCategories->Clear();
    const Content::CContext* content = ContentContext();
    Guid guid;
    if (!content || !GuidFromStr(DEFAULT_GROUP_GUID, &guid))
        return;
    const void* group = content->FindByGuid(guid);
    if (!group)
        return;
    uint32_t cursor = 0;
    while (const void* category = content->GetNext(AS::CONTENT_TYPE_CATEGORY, &cursor))
        if (ProgressContentSlot(category, AS::CATEGORY_GROUP, AS::GROUP_BYTES) == group)
            outCategories->Add(category);
    // The stable sort keeps categories with the same order value in the order the content lists
    // them.
    std::stable_sort(outCategories->begin(), outCategories->end(), [](const void* a, const void* b) {
        return ProgressContentU32(a, AS::CATEGORY_ORDER) < ProgressContentU32(b, AS::CATEGORY_ORDER);
    });
}

const char16_t* CAchievementUiManager::GetAchievementSearchName(uint32_t achievementId) const {
    // The stored name includes its terminator, so a count of 0 means the decode gave nothing or
    // has not answered yet; both give null, as does an unknown id.
    const NameEntry* entry = m_names.Get(achievementId);
    return entry && entry->name.Count() ? entry->name.Data() : nullptr;
}

int32_t CAchievementUiManager::GetAchievementNameOrder(uint32_t achievementId) const {
    // The order is the entry's position in the sorted index, counted from 0. It is -1 for an
    // unknown id and, after a rebuild, for every entry until SortIndex has run.
    const NameEntry* entry = m_names.Get(achievementId);
    return entry ? entry->order : -1;
}

const void* CAchievementUiManager::GetCurrentCategoryGroup() const {
    const CharClient::CAchievementMgr* manager = Manager();
    // Special categories have no group to look up, and testing for them first keeps their ids from
    // reaching the unsigned cast below.
    if (IsSpecialCategory(m_category) || !DATA_CHECK_OK(manager, "achievementManager"))
        return nullptr;
    return manager->GetCategoryGroup(static_cast<uint32_t>(m_category));
}

const char16_t* CAchievementUiManager::GetSearchText() const { return m_searchText.Count() ? m_searchText.Data() : u""; }

uint32_t CAchievementUiManager::GetSortOrder() const {
    // The watch list has a sort order of its own; every other category shares the general one.
    return m_category == ACHIEVEMENT_CATEGORY_WATCH_LIST ? GetWatchListSortOrder() : GetAchievementSortOrder();
}

uint32_t CAchievementUiManager::GetAchievementSortOrder() const {
    const CContext* ui = UiContextGet();
    return ui ? ui->GetAchievementSortOrder() : 0;
}

uint32_t CAchievementUiManager::GetWatchListSortOrder() const {
    const CContext* ui = UiContextGet();
    return ui ? ui->GetAchWatchListSortOrder() : 0;
}

uint32_t CAchievementUiManager::GetSpecialCategoryIcon(int32_t categoryId) {
    for (const auto& row : SPECIAL_CATEGORIES)
        if (row.category == categoryId)
            return row.iconFile;
    return 0;
}

const char16_t* CAchievementUiManager::GetAchievementIcon(const void* achievementDef, const void* categoryDef) const {
    if (!achievementDef)
        return nullptr;
    // The achievement's own icon wins. Otherwise the category's icon is used, and the category is
    // looked up only when the caller did not pass one.
    if (const char16_t* icon = ItemConstRecordText(achievementDef, CharAchieveSchema::ICON))
        return icon;
    if (!categoryDef)
        if (const CharClient::CAchievementMgr* achievements = Manager())
            categoryDef = achievements->FindCategoryOf(achievementDef, false);
    return categoryDef ? ItemConstRecordText(categoryDef, CharAchieveSchema::CATEGORY_ICON) : nullptr;
}

uint32_t CAchievementUiManager::GetSpecialCategoryNameText(int32_t categoryId) {
    for (const auto& row : SPECIAL_CATEGORIES)
        if (row.category == categoryId)
            return row.nameText;
    return 0;
}

// Slot and SetSlot have the plain function form that UiSlotList takes, and reach the storage
// through the UI context on each call. Without a context a slot reads as 0, the same as an empty
// one, and a write does nothing.
uint32_t CAchievementUiManager::Slot(unsigned index) {
    const CContext* ui = UiContextGet();
    return ui ? ui->GetTrackedAchievement(index) : 0;
}

void CAchievementUiManager::SetSlot(unsigned index, uint32_t id) {
    if (CContext* ui = UiContextGet())
        ui->SetTrackedAchievement(index, id);
}

// The returned list holds no ids itself; it works on the UI context's slots through the two
// functions, so building a new one for each operation loses nothing.
UiSlotList CAchievementUiManager::WatchSlots() { return UiSlotList{Slot, SetSlot, ACH_WATCH_SLOTS}; }

void CAchievementUiManager::GetWatchList(TArray<uint32_t>* results) const {
    ASSERTMSG(results, "results");
    results->Clear();
    for (unsigned i = 0; i < ACH_WATCH_SLOTS; ++i) {
        const uint32_t id = Slot(i);
        // Slots are filled from the front, so the first 0 ends the list. Ids without a content
        // record are left out of the result but keep their slot: with 7, 9, 0 in the slots and 9
        // unknown, the result is just 7.
        if (!id)
            break;
        if (AchievementRecord(id))
            results->Add(id);
    }
}

bool CAchievementUiManager::IsWatched(uint32_t achievementId) const {
    for (unsigned i = 0; i < ACH_WATCH_SLOTS; ++i) {
        const uint32_t id = Slot(i);
        // Testing for the empty slot before comparing also means that id 0 is never reported as
        // watched.
        if (!id)
            return false;
        if (id == achievementId)
            return true;
    }
    return false;
}

// ---- Visibility ----

bool CAchievementUiManager::IsAchievementHidden(const void* achievementDef, const void* categoryDef) const {
    const CharClient::CAchievementMgr* manager = Manager();
    // Without a player there is no progress to judge by, so the achievement counts as shown.
    // PruneWatchList relies on this: it then removes only ids that have no record.
    if (!DATA_CHECK_OK(achievementDef, "achievementDef") || !DATA_CHECK_OK(manager, "achievementManager"))
        return false;
    return manager->IsUntouched(achievementDef, categoryDef);
}

bool CAchievementUiManager::IsCategoryHidden(const void* categoryDef) const {
    if (!DATA_CHECK_OK(categoryDef, "categoryDef != NULL"))
        return false;
    // The unlisted flag hides a category whatever its kind or contents.
    if (ProgressContentU32(categoryDef, AS::CATEGORY_FLAGS) & AS::CATEGORY_FLAG_UNLISTED)
        return true;
    switch (ProgressContentU32(categoryDef, AS::CATEGORY_KIND)) {
        case AS::CATEGORY_KIND_PLAIN: {
            // One visible achievement is enough to show a plain category. An empty one, or one
            // whose slots lead to no record, falls through the loop and is hidden.
            const uint32_t count = ProgressContentCount(categoryDef, AS::CATEGORY_ACHIEVEMENT_COUNT);
            for (uint32_t i = 0; i < count; ++i) {
                const void* slot = ProgressContentElement(categoryDef, AS::CATEGORY_ACHIEVEMENTS, i, 4);
                const void* achievement = slot ? ProgressContentSlot(slot, 0) : nullptr;
                if (achievement && !IsAchievementHidden(achievement, categoryDef))
                    return false;
            }
            return true;
        }
        // A rotating category shows while the rotation offers it at all:
        // the achievement manager decides its entries.
        case AS::CATEGORY_KIND_ROTATING:
            return false;
        default:
            return true;
    }
}

bool CAchievementUiManager::IsCategoryHiddenUntilProgress(const void* categoryDef) const {
    if (!DATA_CHECK_OK(categoryDef, "categoryDef"))
        return false;
    // The flag counts on the category itself or on its group, so setting it on a group covers all
    // of the group's categories.
    if (ProgressContentU32(categoryDef, AS::CATEGORY_FLAGS) & AS::CATEGORY_FLAG_UNTOUCHED_CHECK)
        return true;
    const void* group = ProgressContentSlot(categoryDef, AS::CATEGORY_GROUP, AS::GROUP_BYTES);
    return group && (ProgressContentU32(group, AS::GROUP_FLAGS) & AS::GROUP_FLAG_UNTOUCHED_CHECK);
}

bool CAchievementUiManager::IsCategoryGroupHidden(const void* categoryGroupDef) const {
    // A missing group counts as hidden, whereas a missing category counts as shown in
    // IsCategoryHidden.
    if (!DATA_CHECK_OK(categoryGroupDef, "categoryGroupDef"))
        return true;
    if (ProgressContentU32(categoryGroupDef, AS::GROUP_FLAGS) & AS::GROUP_FLAG_UNLISTED)
        return true;
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    // Categories point to their group and not the other way round, so this walks every category
    // until it meets a visible one of this group. A group with no categories, or a missing content
    // context, ends as hidden.
    while (const void* category = content ? content->GetNext(AS::CONTENT_TYPE_CATEGORY, &cursor) : nullptr)
        if (ProgressContentSlot(category, AS::CATEGORY_GROUP, AS::GROUP_BYTES) == categoryGroupDef &&
            !IsCategoryHidden(category))
            return false;
    return true;
}

// ---- Play ----

void CAchievementUiManager::Advance() {
    if (!(m_flags & FLAG_INDEX_SORTED))
        return;
    // Cleared before the listeners run, so that if one of them causes another sort, the flag it
    // sets survives for the next Advance.
    m_flags &= ~FLAG_INDEX_SORTED;
    m_notify.Notify(&IAchievementUiManagerNotify::OnSearchIndexReady);
}

void CAchievementUiManager::EnterVara() {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    // A second call while a player is attached does nothing, which keeps the listeners from being
    // registered twice.
    if (!DATA_CHECK_OK(player, "m_player") || m_player)
        return;
    // Must be set before PruneWatchList, which finds the achievement data through m_player.
    m_player = player;
    m_player->AddNotify(this);
    m_player->GetAchievementMgr().AddNotify(this);
    if (CContext* ui = UiContextGet())
        ui->AddNotify(this);
    PruneWatchList();
    // LeaveVara keeps the name index, so it is built here only the first time or after
    // ForgetSearchIndex.
    if (!m_names.Count())
        RebuildSearchIndex();
}

void CAchievementUiManager::LeaveVara() {
    // Done before the player test because OnPlayerDeleted clears m_player but leaves this
    // registration in place; a later LeaveVara still has to remove it.
    if (CContext* ui = UiContextGet())
        ui->RemoveNotify(this);
    if (!m_player)
        return;
    m_player->GetAchievementMgr().RemoveNotify(this);
    m_player->RemoveNotify(this);
    m_player = nullptr;
}

void CAchievementUiManager::OnPlayerDeleted(CharClient::CPlayer* player) {
    ASSERTMSG(player == m_player, "player == m_player");
    if (!m_player)
        return;
    // The player must still be usable during this call, since both listeners are taken off through
    // it before the pointer is dropped.
    m_player->GetAchievementMgr().RemoveNotify(this);
    m_player->RemoveNotify(this);
    m_player = nullptr;
}

// ---- The name index ----

void CAchievementUiManager::CancelDecodes() {
    // m_pending holds exactly the records whose decode has not answered, and the record is the
    // parameter each decode was queued with.
    for (auto& entry : m_pending)
        TextDecodeCancel(AchNameDecoded, const_cast<void*>(entry.value));
    m_pending.Clear();
}

void CAchievementUiManager::ForgetSearchIndex() {
    // With the decodes cancelled and the names gone, lookups give null or -1 until a rebuild,
    // which the next EnterVara starts because the index is empty.
    CancelDecodes();
    m_names.Clear();
    m_indexQueued = false;
    m_flags &= ~FLAG_INDEX_SORTED;
}

void CAchievementUiManager::RebuildSearchIndex() {
    m_names.Clear();
    // Stays false while decodes are being queued, so an answer arriving during the second loop
    // cannot start the sort early.
    m_indexQueued = false;
    CancelDecodes();
    const Content::CContext* content = ContentContext();
    if (!content)
        return;
    uint32_t cursor = 0;
    // The first pass creates every name entry and pending mark before any decode is queued, so
    // each answer finds its entry and the pending count covers the whole set.
    while (const void* record = content->GetNext(Content::CONTENT_TYPE_ACHIEVEMENT, &cursor)) {
        const uint32_t id = ProgressContentId(record);
        NameEntry& entry = m_names[id];
        entry.id = id;
        entry.order = -1;
        entry.name.Clear();
        m_pending.Add(id, record);
    }
    cursor = 0;
    TArray<char16_t> coded;
    while (const void* record = content->GetNext(Content::CONTENT_TYPE_ACHIEVEMENT, &cursor)) {
        const char16_t* name = AchRecordName(record);
        // A name with characters the text engine refuses decodes to no name.
        const TextCoded text = TextSetBufferStrWithParams(
            &coded, UI_TEXT_LITERAL_LINE,
            {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{name && TextValidateLiteral(name) ? name : u""})});
        TextDecodeAsync(text, AchNameDecoded, const_cast<void*>(record));
    }
    // From here on the last answer starts the sort. If none is outstanding, because there are no
    // achievements or all have answered already, no further callback would do it, so it is done at
    // once.
    m_indexQueued = true;
    if (!m_pending.Count())
        SortIndex();
}

void CAchievementUiManager::OnSearchNameDecoded(const void* achievementDef, const char16_t* text) {
    // An empty index means there is nothing to store the name in, for example after
    // ForgetSearchIndex.
    if (!DATA_CHECK_OK(achievementDef, "achievementDef != NULL") || !m_names.Count())
        return;
    const uint32_t id = ProgressContentId(achievementDef);
    if (NameEntry* entry = m_names.Get(id)) {
        entry->name.Clear();
        // The extra character is the terminator. An empty text is not stored at all, so the
        // entry's count stays 0 and it sorts with the unnamed ones.
        if (text && text[0])
            entry->name.Append(text, StrLen(text) + 1);
    }
    // An answer without text also counts as done; otherwise one unnamed achievement would hold up
    // the sort for good.
    m_pending.Remove(id);
    if (m_indexQueued && !m_pending.Count())
        SortIndex();
}

void CAchievementUiManager::SortIndex() {
    // The keys point into the name buffers in m_names, so no name may be changed or removed until
    // the orders are written back. Names sorted as "Ant", "Zeal" and unnamed get the orders 0, 1
    // and 2.
    TArray<AchNameKey> keys;
    keys.SetAlloc(m_names.Count());
    for (auto& entry : m_names)
        keys.Add(AchNameKey{entry.key, entry.value.name.Count() ? entry.value.name.Data() : nullptr});
    AchSortNames(keys.Data(), keys.Count());
    for (unsigned i = 0; i < keys.Count(); ++i)
        m_names.Get(keys[i].id)->order = static_cast<int32_t>(i);
    m_indexQueued = false;
    m_flags |= FLAG_INDEX_SORTED;
}

void CAchievementUiManager::OnLanguageTextChanged() { RebuildSearchIndex(); }

// ---- Selection ----

void CAchievementUiManager::ClearSelection() {
    // Resets the values without sending events; listeners learn of nothing here, unlike with the
    // Select functions.
    m_achievement = ACHIEVEMENT_INVALID_ACHIEVEMENT;
    m_category = 0;
    m_meta = 0;
}

// Each selection stores the new values, sends its own event with them, then
// tells what changed: the category, the achievement, the meta achievement.
void CAchievementUiManager::Select(SelectEvent event, int32_t category, uint32_t achievement, uint32_t meta) {
    // The old values are kept so the change events can compare and report them. The selection's
    // own event goes out even when nothing differs. Going from category 5, achievement 100 to
    // category 5, achievement 120 through SelectAchievement sends OnAchievementSelected(5, 120),
    // then only OnAchievementChanged(120, 100).
    const int32_t oldCategory = m_category;
    const uint32_t oldAchievement = m_achievement, oldMeta = m_meta;
    m_category = category;
    m_achievement = achievement;
    m_meta = meta;
    switch (event) {
        case SELECT_ACHIEVEMENT:
            m_notify.Notify(&IAchievementUiManagerNotify::OnAchievementSelected, category, achievement);
            break;
        case SELECT_CATEGORY:
            m_notify.Notify(&IAchievementUiManagerNotify::OnCategorySelected, category, achievement);
            break;
        case SELECT_META_MEMBER:
            // The listener gets the meta achievement before the member, the reverse of this
            // function's own parameter order.
            m_notify.Notify(&IAchievementUiManagerNotify::OnMetaMemberSelected, category, meta, achievement);
            break;
    }
    if (category != oldCategory)
        m_notify.Notify(&IAchievementUiManagerNotify::OnCategoryChanged, category, oldCategory);
    if (achievement != oldAchievement)
        m_notify.Notify(&IAchievementUiManagerNotify::OnAchievementChanged, achievement, oldAchievement);
    if (meta != oldMeta)
        m_notify.Notify(&IAchievementUiManagerNotify::OnMetaAchievementChanged, meta, oldMeta);
}

void CAchievementUiManager::SelectAchievement(int32_t category, uint32_t achievement) {
    // A selection that is not a meta member passes 0, so an earlier meta achievement is dropped
    // and reported as changed.
    Select(SELECT_ACHIEVEMENT, category, achievement, 0);
}

void CAchievementUiManager::SelectCategory(int32_t category, uint32_t achievement) {
    Select(SELECT_CATEGORY, category, achievement, 0);
}

void CAchievementUiManager::SelectMetaMember(int32_t category, uint32_t metaAchievement, uint32_t achievement) {
    // The two ids trade places here, because Select takes the member before the meta achievement.
    Select(SELECT_META_MEMBER, category, achievement, metaAchievement);
}

void CAchievementUiManager::SelectAchievementById(uint32_t achievementId) {
    // Category 0 remains when the id is 0 or its record or the player's data is missing. The
    // achievement id is still selected as given.
    int32_t category = 0;
    if (achievementId) {
        const CharClient::CAchievementMgr* manager = Manager();
        const void* record = AchievementRecord(achievementId);
        if (DATA_CHECK_OK(manager, "achievementManager") && DATA_CHECK_OK(record, "achievementDef"))
            category = static_cast<int32_t>(ProgressContentId(manager->FindCategoryOf(record, false)));
    }
    SelectAchievement(category, achievementId);
}

void CAchievementUiManager::SetSearchText(const char16_t* text) {
    // Stored before the category is selected, so listeners of that selection already read the new
    // text. Null leaves the buffer empty, which GetSearchText returns as an empty string.
    m_searchText.Clear();
    if (text)
        m_searchText.Append(text, StrLen(text) + 1);
    SelectCategoryOnly(ACHIEVEMENT_CATEGORY_SEARCH);
}

// ---- Sort orders ----

void CAchievementUiManager::SetAchievementSortOrder(uint32_t order) {
    CContext* ui = UiContextGet();
    // The watch-only order is refused because this setting serves the categories other than the
    // watch list.
    if (!ui || order == ui->GetAchievementSortOrder() || order == ACH_SORT_ORDER_WATCH_ONLY)
        return;
    ui->SetAchievementSortOrder(order);
    // Listeners are told only when the current category uses this order; the value is stored
    // either way and read when such a category is selected.
    if (m_category != ACHIEVEMENT_CATEGORY_WATCH_LIST)
        m_notify.Notify(&IAchievementUiManagerNotify::OnSortOrderChanged);
}

void CAchievementUiManager::SetWatchListSortOrder(uint32_t order) {
    CContext* ui = UiContextGet();
    if (!ui || order == ui->GetAchWatchListSortOrder())
        return;
    ui->SetAchWatchListSortOrder(order);
    // The mirror of the general order: a change matters to listeners only while the watch list is
    // the current category.
    if (m_category == ACHIEVEMENT_CATEGORY_WATCH_LIST)
        m_notify.Notify(&IAchievementUiManagerNotify::OnSortOrderChanged);
}

// ---- The watch list ----

void CAchievementUiManager::SetWatched(uint32_t achievementId, bool watched) {
    if (watched) {
        uint32_t dropped = 0;
        if (!AchievementRecord(achievementId) || !WatchSlots().PushFront(achievementId, &dropped))
            return;  // unknown, or watched already
        // A full list pushes out one id to make room, and its removal is reported first. Adding 12
        // when that drops 4 sends (4, false) and then (12, true), so a listener keeping its own
        // copy does not exceed the slot count.
        if (dropped)
            m_notify.Notify(&IAchievementUiManagerNotify::OnWatchChanged, dropped, false);
        m_notify.Notify(&IAchievementUiManagerNotify::OnWatchChanged, achievementId, true);
        return;
    }
    WatchSlots().Remove(achievementId);
    // Sent whether or not the id was in the list, so listeners must accept a removal they have no
    // entry for.
    m_notify.Notify(&IAchievementUiManagerNotify::OnWatchChanged, achievementId, false);
}

void CAchievementUiManager::SetWatchList(const uint32_t* ids, unsigned count) {
    // Writes every slot, so a shorter list clears the rest: with two ids, slots 0 and 1 are filled
    // and all later ones become 0. The ids are not checked here, and a 0 among them would end the
    // list early for GetWatchList and IsWatched.
    for (unsigned i = 0; i < ACH_WATCH_SLOTS; ++i)
        SetSlot(i, i < count ? ids[i] : 0);
    m_notify.Notify(&IAchievementUiManagerNotify::OnWatchListReplaced, ids, count);
}

void CAchievementUiManager::PruneWatchList() {
    for (unsigned i = 0; i < ACH_WATCH_SLOTS;) {
        const uint32_t id = Slot(i);
        if (!id)
            return;
        const void* record = AchievementRecord(id);
        // After a removal the index stays put, because the next id has moved into this slot. With
        // 7, 9, 12 and 9 gone, slot 1 is tested again and now holds 12; advancing would skip it.
        if (!record || IsAchievementHidden(record, nullptr))
            WatchSlots().RemoveAt(i);
        else
            ++i;
    }
}

void CAchievementUiManager::CheckCompleted(uint32_t id) {
    const CharClient::CAchievementMgr* manager = Manager();
    const void* record = AchievementRecord(id);
    // Progress is reported for unwatched achievements too, and these stop here. A watched one
    // leaves the list once complete, through SetWatched so that listeners hear of it.
    if (!manager || !record || !IsWatched(id))
        return;
    if (manager->IsComplete(record))
        SetWatched(id, false);
}

// The server's word that an achievement progressed.
void CAchievementUiManager::OnAchievementEvent(uint32_t id) { CheckCompleted(id); }
// A rotation can change which achievements count as hidden, so the watched ids are tested again.
void CAchievementUiManager::OnRotationChanged() { PruneWatchList(); }

void CAchievementUiManager::AddNotify(IAchievementUiManagerNotify* notify) {
    // Adding the same listener again is ignored, so it does not get each event twice.
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CAchievementUiManager::RemoveNotify(IAchievementUiManagerNotify* notify) { m_notify.Remove(notify); }

}  // namespace Ui
