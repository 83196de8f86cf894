/*
 * Tracks what has been contributed to the guild's escrow pools, works out what they still need,
 * and stages the player's items against the common pool's need. OnContribution fills m_pools,
 * while the costs come from m_costs; the needs derived from both are kept until the cost stamp or
 * the contributions change. StageItem caps each stack by the need left, and SubmitStaged sends one
 * request per staged stack and then empties the list. The escrow is registered with each staged
 * item until its entry goes, so that item events can shrink or remove the entry.
 */
#include "Vara/Guild/GldEscrow.h"

#include <algorithm>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Guild/GldRequests.h"

namespace GuildClient {

namespace {

// Items staged from the bags and the equipment only.
constexpr uint32_t LOCATION_INVENTORY = 3;
constexpr uint32_t LOCATION_EQUIPPED = 4;
bool IsStageable(uint32_t location) { return location == LOCATION_INVENTORY || location == LOCATION_EQUIPPED; }

uint32_t ItemLocation(const ItemClient::CItem* item) { return item->GetLocationType(); }
uint32_t ItemSlot(const ItemClient::CItem* item) {
    uint32_t slot = 0;
    item->GetLocationInventory(&slot);
    return slot;
}
uint32_t ItemStack(const ItemClient::CItem* item) { return item->GetStackQuantity(); }
// The cast is unchecked, so an item read through this accessor must really be a CInvItem. One
// without a definition counts as id 0.
uint32_t ItemDefId(const ItemClient::CItem* item) {
    const CharClient::CInvItemDef* def = static_cast<const CharClient::CInvItem*>(item)->GetDef();
    return def ? def->id : 0;
}
constexpr EscrowItemAccess s_programAccess{&ItemLocation, &ItemSlot, &ItemStack, &ItemDefId};
// Shared by all escrows: an item's location, slot, stack and definition id are read through this
// table, so replacing it redirects them all at once.
const EscrowItemAccess* s_access = &s_programAccess;

constexpr EscrowId COMMON_POOL{ESCROW_POOL_TYPE_UPGRADE_COMMON, 0};

// Stops at the largest value, since a wrapped sum would turn a huge need into a small one.
uint64_t SaturatedAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Contributions past the need leave nothing to stage.
uint32_t NeedLeft(uint64_t contributed, uint64_t required) {
    // Tested before subtracting because the amounts are unsigned: 7 contributed of 5 must give 0,
    // not a huge number.
    if (contributed >= required)
        return 0;
    return uint32_t(std::min<uint64_t>(required - contributed, UINT32_MAX));
}

}  // namespace

// Null brings back the program's own accessors. Only the pointer is kept, so the table must live
// as long as it is in use.
void GldSetEscrowItemAccess(const EscrowItemAccess* access) { s_access = access ? access : &s_programAccess; }
uint32_t GldEscrowItemDefId(const ItemClient::CItem* item) { return item ? s_access->defId(item) : 0; }

// Unregisters from the staged items first, so that none of them calls an escrow that is gone.
// Listeners hear only OnEscrowDestroyed, with no unstage or clear event before it.
CEscrow::~CEscrow() {
    for (const StagedItem& entry : m_staged)
        entry.item->UnregisterNotify(this);
    m_staged.Clear();
    m_listeners.Notify(&IEscrowNotify::OnEscrowDestroyed);
}

// A listener already registered is not added again, so one UnregisterNotify is enough to remove
// it.
void CEscrow::RegisterNotify(IEscrowNotify* listener) {
    if (listener && !m_listeners.IsRegistered(listener))
        m_listeners.Add(listener);
}

bool CEscrow::UnregisterNotify(IEscrowNotify* listener) {
    if (!m_listeners.IsRegistered(listener))
        return false;
    m_listeners.Remove(listener);
    return true;
}

// ---- Pools ----

void CEscrow::CollectResources(const EscrowId& pool, TArray<EscrowId>* resources, TArray<uint64_t>* required) const {
    // Merges repeated resources, keeping the place of the first: two upgrades that cost 50 and 30
    // of one item give a single entry of 80. Both arrays grow together, so index i means the same
    // resource in each.
    const auto add = [&](const EscrowId& resource, uint64_t amount) {
        for (unsigned i = 0; i < resources->Count(); ++i) {
            if ((*resources)[i] == resource) {
                (*required)[i] = SaturatedAdd((*required)[i], amount);
                return;
            }
        }
        resources->Add(resource);
        required->Add(amount);
    };
    const auto addUpgrade = [&](uint32_t upgradeId) {
        uint64_t coins = 0;
        const TArray<EscrowItemCost>* items = nullptr;
        // Without a cost source, or for an upgrade it does not know, nothing is added and the pool
        // simply needs less.
        if (!m_costs || !m_costs->GetUpgradeCost(upgradeId, &coins, &items))
            return;
        if (coins)
            add({ESCROW_RESOURCE_TYPE_COINS, 0}, coins);
        if (items) {
            for (const EscrowItemCost& cost : *items)
                add({ESCROW_RESOURCE_TYPE_ITEM, cost.itemId}, cost.count);
        }
    };
    switch (pool.type) {
    case ESCROW_POOL_TYPE_UPGRADE:
        addUpgrade(pool.id);
        break;
    case ESCROW_POOL_TYPE_ITEM_MANUFACTURE: {
        uint32_t held = 0;
        // The need is what is missing up to the target. Holding more than the target gives 0
        // instead of wrapping, and the resource is listed even when its need is 0.
        if (m_costs && m_costs->GetManufactureHeld(pool.id, &held))
            add({ESCROW_RESOURCE_TYPE_CRAFTING_RECIPE, pool.id},
                held <= ESCROW_MANUFACTURE_TARGET ? ESCROW_MANUFACTURE_TARGET - held : 0);
        break;
    }
    case ESCROW_POOL_TYPE_UPGRADE_COMMON: {
        TArray<uint32_t> upgrades;
        if (m_costs)
            m_costs->CollectCommonUpgrades(&upgrades);
        for (uint32_t upgradeId : upgrades)
            addUpgrade(upgradeId);
        break;
    }
    default:
        DATA_CHECK(false, , "escrow: no pool type %u", pool.type);
    }
}

// Sums the costs of all common upgrades once and reuses them while the cost stamp stays the same.
// Without a stamp there is no way to notice a change, so each call rebuilds. The result refers to
// m_common itself, and a later call may refill it.
const CEscrow::CommonNeeds& CEscrow::GetCommonNeeds() const {
    uint64_t stamp = 0;
    const bool stamped = m_costs && m_costs->GetCostStamp(&stamp);
    if (stamped && m_common.kept && m_common.stamp == stamp)
        return m_common;
    m_common.resources.Clear();
    m_common.required.Clear();
    m_common.byResource.Clear();
    // The item needs are derived from these sums, so they lapse with them.
    m_common.itemNeedKept = false;
    CollectResources(COMMON_POOL, &m_common.resources, &m_common.required);
    for (unsigned i = 0; i < m_common.resources.Count(); ++i)
        m_common.byResource.Add(m_common.resources[i], m_common.required[i]);
    m_common.kept = stamped;
    m_common.stamp = stamp;
    return m_common;
}

uint64_t CEscrow::GetRequiredAmount(const EscrowId& pool, const EscrowId& resource) const {
    if (pool == COMMON_POOL) {
        // The pool's coins are one resource whatever currency asks.
        const EscrowId key = resource.type == ESCROW_RESOURCE_TYPE_COINS ? EscrowId{ESCROW_RESOURCE_TYPE_COINS, 0}
                                                                         : resource;
        const uint64_t* sum = GetCommonNeeds().byResource.Get(key);
        return sum ? *sum : 0;
    }
    // Only the common pool's sums are kept; any other pool is collected afresh on each call. A
    // resource the pool does not list needs 0.
    TArray<EscrowId> resources;
    TArray<uint64_t> required;
    CollectResources(pool, &resources, &required);
    for (unsigned i = 0; i < resources.Count(); ++i) {
        if (resources[i] == resource)
            return required[i];
    }
    return 0;
}

// Writes both outputs in every case. Contributed may exceed required, so a caller that subtracts
// must check first, as NeedLeft does.
void CEscrow::GetContributed(const EscrowId& pool, const EscrowId& resource, uint64_t* contributed,
                             uint64_t* required) const {
    *contributed = 0;
    if (const Amounts* amounts = m_pools.Get(pool)) {
        if (const uint64_t* amount = amounts->Get(resource))
            *contributed = *amount;
    }
    *required = GetRequiredAmount(pool, resource);
}

uint32_t CEscrow::GetItemNeed(uint32_t itemDefId) const {
    // Asked for every item the player looks at: while neither the costs nor
    // the contributions changed, one look-up answers.
    uint64_t stamp = 0;
    // Two things keep the table valid: the stamp shows that the costs are unchanged, and
    // OnContribution clears itemNeedKept when a contribution changes. A new way of changing
    // m_pools must clear it too.
    if (m_common.itemNeedKept && m_costs->GetCostStamp(&stamp) && stamp == m_common.stamp) {
        const uint32_t* need = m_common.itemNeed.Get(itemDefId);
        return need ? *need : 0;
    }
    const CommonNeeds& common = GetCommonNeeds();
    // Nothing may be kept without a stamp, so only the asked item is worked out.
    if (!common.kept)
        return ItemNeedOf(itemDefId);
    if (!common.itemNeedKept) {
        const Amounts* amounts = m_pools.Get(COMMON_POOL);
        m_common.itemNeed.Clear();
        for (unsigned i = 0; i < common.resources.Count(); ++i) {
            const EscrowId& resource = common.resources[i];
            if (resource.type != ESCROW_RESOURCE_TYPE_ITEM)
                continue;
            const uint64_t* contributed = amounts ? amounts->Get(resource) : nullptr;
            // Items whose need is met are left out, so a miss in the table means 0. The table is
            // filled through m_common and read through common, which are the same object.
            if (const uint32_t need = NeedLeft(contributed ? *contributed : 0, common.required[i]))
                m_common.itemNeed.Add(resource.id, need);
        }
        m_common.itemNeedKept = true;
    }
    const uint32_t* need = common.itemNeed.Get(itemDefId);
    return need ? *need : 0;
}

uint32_t CEscrow::ItemNeedOf(uint32_t itemDefId) const {
    uint64_t contributed, required;
    GetContributed(COMMON_POOL, {ESCROW_RESOURCE_TYPE_ITEM, itemDefId}, &contributed, &required);
    return NeedLeft(contributed, required);
}

// Start with *index at 0 and pass it back unchanged. With coins, item A and item B listed, the
// first call skips the coins, gives A and leaves 2; the next gives B and leaves 3; the third
// returns false.
bool CEscrow::EnumNeededItems(unsigned* index, uint32_t* itemDefId, uint64_t* contributed, uint64_t* required) const {
    const TArray<EscrowId>& resources = GetCommonNeeds().resources;
    for (; *index < resources.Count(); ++*index) {
        if (resources[*index].type != ESCROW_RESOURCE_TYPE_ITEM)
            continue;
        // A copy, because GetContributed asks GetCommonNeeds again, and without a stamp that
        // empties and refills the array a reference would point into.
        const EscrowId resource = resources[*index];
        *itemDefId = resource.id;
        GetContributed(COMMON_POOL, resource, contributed, required);
        ++*index;
        return true;
    }
    return false;
}

bool CEscrow::EnumManufacturePools(unsigned* index, uint32_t* recordId, uint64_t* contributed,
                                   uint64_t* required) const {
    // Lists only pools that have a contribution. The ids are gathered and sorted on every call, so
    // *index means the same place from call to call as long as no pool comes or goes.
    TArray<uint32_t> ids;
    for (auto& entry : const_cast<TDictionary<EscrowId, Amounts, EscrowIdKey>&>(m_pools)) {
        if (entry.key.type == ESCROW_POOL_TYPE_ITEM_MANUFACTURE)
            ids.Add(entry.key.id);
    }
    std::sort(ids.begin(), ids.end());
    if (*index >= ids.Count())
        return false;
    *recordId = ids[(*index)++];
    GetContributed({ESCROW_POOL_TYPE_ITEM_MANUFACTURE, *recordId}, {ESCROW_RESOURCE_TYPE_CRAFTING_RECIPE, *recordId},
                   contributed, required);
    return true;
}

// Applies one contribution, in either of two codings. Partial updates count only until a full
// record arrives, and bad input returns before any state changes.
void CEscrow::OnContribution(uint32_t key, uint32_t poolCode, uint32_t resourceCode, const char* value) {
    if (key != ESCROW_KEY_FULL && (key != ESCROW_KEY_PARTIAL || (m_flags & FLAG_FULL_RECORD)))
        return;
    const auto decode = [key](uint32_t code) {
        // The two keys pack type and id differently: 0x52 in the full form and 0x02000005 in the
        // partial form both mean type 2, id 5.
        return key == ESCROW_KEY_FULL ? EscrowId{code & 0xF, code >> 4} : EscrowId{code >> 24, code & 0xFFFFFF};
    };
    const EscrowId pool = decode(poolCode);
    const EscrowId resource = decode(resourceCode);
    if (pool.type >= ESCROW_POOL_TYPES || resource.type >= ESCROW_RESOURCE_TYPES)
        return;
    const bool given = value && *value;
    uint64_t amount = 0;
    if (given) {
        const char* end = nullptr;
        amount = StrToUnsigned64(value, &end, 10);
        // The whole text must be a number, so 12x is refused. This comes before the pools are
        // cleared below, so a bad text cannot wipe them.
        DATA_CHECK(end && *end == '\0', , "escrow: contribution '%s' is no number", value);
    }
    if (key == ESCROW_KEY_FULL && !(m_flags & FLAG_FULL_RECORD)) {
        // Taking back from a full record that never came changes nothing.
        if (!given)
            return;
        // The full record replaces what the partial one said.
        m_pools.Clear();
        m_flags |= FLAG_FULL_RECORD;
    }
    // Only the needs left depend on contributions; the summed costs stay valid and are not
    // rebuilt.
    m_common.itemNeedKept = false;
    if (given) {
        m_pools[pool].Add(resource, amount);
    } else if (Amounts* amounts = m_pools.Get(pool)) {
        // An empty value takes back that resource only; the pool's other
        // contributions stay.
        amounts->Remove(resource);
        // An emptied pool must go, or the count tested below would never reach 0 and
        // EnumManufacturePools would still list it. The amounts pointer must not be used after
        // this.
        if (!amounts->Count())
            m_pools.Remove(pool);
        // Once the full record is all taken back, partial updates count again.
        if (key == ESCROW_KEY_FULL && !m_pools.Count())
            m_flags &= ~FLAG_FULL_RECORD;
    }
    m_listeners.Notify(&IEscrowNotify::OnContributionsChanged);
}

// ---- Staging ----

int CEscrow::Find(const ItemClient::CItem* item) const {
    for (unsigned i = 0; i < m_staged.Count(); ++i) {
        if (m_staged[i].item == item)
            return int(i);
    }
    return -1;
}

// Adds up every staged stack of the definition, since they all draw on the same need. The sum is
// 64-bit and is capped on return.
uint32_t CEscrow::StagedOfDef(uint32_t defId) const {
    uint64_t sum = 0;
    for (const StagedItem& entry : m_staged) {
        if (s_access->defId(entry.item) == defId)
            sum += entry.count;
    }
    return uint32_t(std::min<uint64_t>(sum, UINT32_MAX));
}

// Tells whether at least one more of the item could be staged now. A stack already staged is not
// asked for its location again, because OnItemLocationChanged removes it once it leaves the bags
// and the equipment.
bool CEscrow::CanStageItem(const ItemClient::CItem* item) const {
    if (!item)
        return false;
    const uint32_t need = GetItemNeed(s_access->defId(item));
    const bool room = StagedOfDef(s_access->defId(item)) < need;
    const int index = Find(item);
    // A new stack needs room left by the stacks staged already.
    if (index < 0)
        return IsStageable(s_access->location(item)) && room;
    const uint32_t count = m_staged[unsigned(index)].count;
    return room && count < s_access->stack(item) && count < ESCROW_STAGE_MAX;
}

// Stages up to count more of the item and returns whether anything changed. The amount is cut to
// the need left, the stack and ESCROW_STAGE_MAX, so the caller may get less than it asked for.
bool CEscrow::StageItem(ItemClient::CItem* item, uint32_t count) {
    DATA_CHECK(item, false, "escrow: no item to stage");
    const uint32_t defId = s_access->defId(item);
    const uint32_t need = GetItemNeed(defId);
    if (!need)
        return false;
    const uint32_t staged = StagedOfDef(defId);
    // Contributions that arrive after staging can push the need below what is staged, so the
    // subtraction is guarded.
    const uint32_t left = need > staged ? need - staged : 0;
    const uint32_t stack = std::min(s_access->stack(item), ESCROW_STAGE_MAX);
    const int index = Find(item);
    if (index < 0) {
        if (!IsStageable(s_access->location(item)))
            return false;
        // A new entry refuses a count above the stack outright, while adding to an existing entry
        // just caps it.
        DATA_CHECK(count <= s_access->stack(item), false, "escrow: %u is more than the stack of %u", count,
                   s_access->stack(item));
        const uint32_t take = std::min({count, left, stack});
        if (!take)
            return false;
        item->RegisterNotify(this);
        m_staged.Add({item, take});
        m_listeners.Notify(&IEscrowNotify::OnItemStaged, item, take);
        return true;
    }
    StagedItem& entry = m_staged[unsigned(index)];
    const uint32_t previous = entry.count;
    const uint64_t wanted = uint64_t(previous) + count;
    // The staged sum includes this entry, so its own count is added back. With a need of 10, 4
    // staged from another stack and 2 from this one, left is 4 and room is 6; asking for 5 more
    // wants 7 and ends at 6 if the stack allows it.
    const uint64_t room = uint64_t(left) + previous;
    const uint32_t now = uint32_t(std::min({wanted, uint64_t(stack), room}));
    if (now == previous)
        return false;
    entry.count = now;
    m_listeners.Notify(&IEscrowNotify::OnStagedCountChanged, &entry, previous, now);
    return true;
}

void CEscrow::RemoveAt(unsigned index, bool notify) {
    // Copied, because the listeners are told the item and its count after the entry has left the
    // list.
    const StagedItem entry = m_staged[index];
    entry.item->UnregisterNotify(this);
    m_staged.RemoveAt(index);
    if (notify)
        m_listeners.Notify(&IEscrowNotify::OnItemUnstaged, entry.item, entry.count);
}

bool CEscrow::UnstageItem(ItemClient::CItem* item) {
    const int index = Find(item);
    if (index < 0)
        return false;
    RemoveAt(unsigned(index), true);
    return true;
}

// Sends a single OnStagedCleared instead of an OnItemUnstaged for each entry, so a listener that
// tracks items must handle both.
void CEscrow::ClearStaged() {
    for (const StagedItem& entry : m_staged)
        entry.item->UnregisterNotify(this);
    m_staged.Clear();
    m_listeners.Notify(&IEscrowNotify::OnStagedCleared);
}

// Returns how many requests were sent. The list is emptied whatever the sends answered, so an item
// whose request failed must be staged again.
unsigned CEscrow::SubmitStaged() {
    unsigned sent = 0;
    for (const StagedItem& entry : m_staged) {
        GuildRequest request;
        request.id = GUILD_REQUEST_ESCROW_CONTRIBUTE;
        request.groupId = m_groupId ? *m_groupId : Guid{};
        // The enable field carries the item's location here. Location and slot are read at this
        // moment, so an item moved since it was staged is named by its present place.
        request.enable = uint8_t(s_access->location(entry.item));
        request.slot = s_access->slot(entry.item);
        request.count = entry.count;
        sent += GldSendRequest(request) ? 1 : 0;
    }
    ClearStaged();
    return sent;
}

// *index is a position in the staged list, so unstaging during the walk shifts later entries down
// and one may be skipped.
bool CEscrow::EnumStaged(unsigned* index, ItemClient::CItem** item, uint64_t* count) const {
    if (*index >= m_staged.Count())
        return false;
    *item = m_staged[*index].item;
    *count = m_staged[*index].count;
    ++*index;
    return true;
}

// ---- Item events ----

void CEscrow::OnItemLocationChanged(ItemClient::CItem* item, CharClient::CInventory* oldOwner, uint32_t oldType,
                                    uint32_t oldSlot) {
    (void)oldOwner, (void)oldType, (void)oldSlot;
    const int index = Find(item);
    // A move between the bags and the equipment keeps the entry; any other location ends the
    // staging.
    if (index >= 0 && !IsStageable(s_access->location(item)))
        RemoveAt(unsigned(index), true);
}

void CEscrow::OnItemQuantityChanged(ItemClient::CItem* item, uint32_t oldQuantity) {
    (void)oldQuantity;
    const int index = Find(item);
    // The staged count follows the stack down but not up: with 10 staged, a stack that falls to 6
    // leaves 6, and one that grows changes nothing.
    if (index >= 0 && s_access->stack(item) < m_staged[unsigned(index)].count)
        m_staged[unsigned(index)].count = s_access->stack(item);
}

// Drops the entry so that the list does not keep pointing to a destroyed item.
void CEscrow::OnItemDestroyed(ItemClient::CItem* item) {
    const int index = Find(item);
    if (index >= 0)
        RemoveAt(unsigned(index), true);
}

}  // namespace GuildClient
