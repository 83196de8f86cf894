// The loot context and its lootables.

#include "Vara/World/Loot/LootCliContext.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Gadget/GdCliContext.h"

namespace LootClient {

namespace {

using CLootSlot = TWorldContextSlot<CContext, PROP_SLOT_LOOT_CLIENT>;

// The chat line a full inventory gets: channel 28, flags 8.
constexpr uint32_t LOOT_CHAT_CHANNEL = 28;
constexpr uint32_t LOOT_CHAT_FLAGS = 8;
// Characters and keyframed agents (gadgets) carry loot.
constexpr uint32_t LOOT_AGENT_CATEGORIES = (1u << 0) | (1u << 2);

// Gives 0 when there is no character context or no controlled player. SetOwner then treats every
// nonzero owner as someone else.
uint32_t LootControlledPlayerId() {
    CharClient::CContext* chars = CharClientContext();
    CharClient::CPlayer* player = chars ? chars->GetControlledPlayer() : nullptr;
    return player ? player->GetPlayerId() : 0;
}

// Leaves out unwritten when it returns false, so callers must test the result before they read the
// position.
bool LootAgentPosition(const CAgent* agent, float out[3]) {
    IAgentCollider* collider = agent ? agent->GetCollider() : nullptr;
    if (!collider)
        return false;
    collider->GetPosition(out);
    return true;
}

}  // namespace

CContext* LootClientContext() { return CLootSlot::Get(); }

// ---- Lootable ----

CLootable::CLootable(CContext* owner, uint32_t lootableId, uint32_t agentId, uint32_t lootType)
    : m_owner(owner), m_lootableId(lootableId), m_agentId(agentId), m_lootType(lootType) {}

// Drops the local lists before asking, so entries that arrive through AddItem and AddCurrency
// afterwards are not added on top of old ones.
void CLootable::Refresh() {
    m_items.Clear();
    m_currencies.Clear();
    (void)LootSendRefresh(m_lootableId);
}

// Only sends the request. The lootable counts as open once the server's answer reaches Open. The
// interface option adds bit 2 to whatever the caller passed, so 4 becomes 6.
void CLootable::RequestOpen(uint8_t flags) {
    if (m_owner->GetOptionOpenFlag2())
        flags = static_cast<uint8_t>(flags | 2);
    (void)LootSendOpen(m_lootableId, flags);
}

void CLootable::Close() {
    if (IsClosedByClient())
        return;
    // Set before the request and the notification, so a listener that calls Close again from
    // OnLootClosedByClient returns at the test above. BIT_IS_LOOTING and the item lists stay as
    // they are until CloseFromServer.
    m_flags |= BIT_CLOSED_BY_CLIENT;
    m_coins = 0;
    (void)LootSendClose(m_lootableId);
    m_owner->Notify(&LootNotify::OnLootClosedByClient, this);
}

// Sends a request only for a currency the lootable lists. The entry is not removed here.
void CLootable::TakeCurrency(uint32_t currencyId) {
    for (const LootCurrency& currency : m_currencies)
        if (currency.currencyId == currencyId) {
            (void)LootSendTakeCurrency(m_lootableId, currencyId);
            return;
        }
}

// The local list is left alone. The item goes when the server's removal reaches RemoveItem.
void CLootable::TakeItem(uint32_t itemId) {
    for (const LootItem& item : m_items)
        if (item.itemId == itemId) {
            // Another player's item is not the player's to take.
            if (item.playerId == LootControlledPlayerId())
                (void)LootSendTakeItem(m_lootableId, itemId);
            return;
        }
}

void CLootable::TakeAll() {
    const uint32_t playerId = LootControlledPlayerId();
    for (const LootItem& item : m_items) {
        if (item.playerId != playerId)
            break;
        (void)LootSendTakeItem(m_lootableId, item.itemId);
    }
    for (const LootCurrency& currency : m_currencies)
        (void)LootSendTakeCurrency(m_lootableId, currency.currencyId);
    // Closing comes last, so the take requests are sent ahead of the close request.
    Close();
}

void CLootable::AddItem(uint32_t itemId, uint32_t playerId) {
    m_items.Add(LootItem{itemId, playerId});
    m_owner->Notify(&LootNotify::OnLootItemAdded, this, itemId, playerId);
}

void CLootable::AddCurrency(uint32_t currencyId, uint32_t amount) {
    m_currencies.Add(LootCurrency{currencyId, amount});
    m_owner->Notify(&LootNotify::OnLootCurrencyAdded, this, currencyId, amount);
}

// The server's answer to an open. It makes this lootable the context's current one before telling
// listeners, so GetLootingLootable already returns it inside OnLootOpened.
void CLootable::Open(uint32_t coins) {
    m_coins = coins;
    if (!DATA_CHECK_OK(!IsLooting(), "lootable %u opened twice", m_lootableId))
        return;
    m_flags |= BIT_IS_LOOTING | BIT_OPENED;
    m_owner->SetLooting(this);
    m_owner->Notify(&LootNotify::OnLootOpened, this);
}

void CLootable::CloseFromServer() {
    if (!IsLooting())
        return;
    // Listeners are told first, while the items, the currencies and the looting bit can still be
    // read.
    m_owner->Notify(&LootNotify::OnLootClosed, this);
    m_items.Clear();
    m_currencies.Clear();
    m_flags &= ~BIT_IS_LOOTING;
    // Another lootable may have been opened since. If A opens, then B, the close of A must leave B
    // as the current one.
    if (m_owner->GetLootingLootable() == this)
        m_owner->SetLooting(nullptr);
}

// Listeners hear only of a change of status. The same status with a different value is dropped,
// and value is passed on without being stored.
void CLootable::SetStatus(uint8_t status, uint32_t value) {
    if (status == m_status)
        return;
    m_status = status;
    m_owner->Notify(&LootNotify::OnLootStatusChanged, this, value, m_status);
}

void CLootable::SetOwner(uint32_t ownerId) {
    m_ownerId = ownerId;
    // Owner 0 means nobody, so it clears the bit just as the player's own id does.
    if (ownerId && ownerId != LootControlledPlayerId())
        m_flags |= BIT_OTHER_OWNER;
    else
        m_flags &= ~BIT_OTHER_OWNER;
    m_owner->Notify(&LootNotify::OnLootOwnerChanged, this, ownerId);
}

void CLootable::RemoveItem(uint32_t itemId) {
    for (unsigned i = 0; i < m_items.Count(); ++i)
        if (m_items[i].itemId == itemId) {
            // Copied out first, because RemoveAt invalidates the element and listeners still need
            // its item and player ids. Only the first entry with the id is removed.
            const LootItem removed = m_items[i];
            m_items.RemoveAt(i);
            m_owner->Notify(&LootNotify::OnLootItemRemoved, this, removed);
            return;
        }
}

// ---- Context ----

CContext::CContext() { StartUp(); }

CContext::~CContext() { ShutDown(); }

// May be called again: m_listening stays false while there is no input-binding context, so a later
// call can still register, and a registered context is not added twice.
void CContext::StartUp() {
    if (m_listening)
        return;
    if (InputBinding::CContext* input = InputBinding::InputBindingContext()) {
        input->AddNotify(this);
        m_listening = true;
    }
}

// Also run by the destructor. Listeners get OnLootCleared while the lootables still exist, and
// only then are they freed.
void CContext::ShutDown() {
    if (m_listening)
        if (InputBinding::CContext* input = InputBinding::InputBindingContext())
            input->RemoveNotify(this);
    m_listening = false;
    m_notifier.Notify(&LootNotify::OnLootCleared);
    FreeAll();
}

void CContext::FreeAll() {
    // Reset before the table is emptied, so the pointer does not outlive the lootable it points
    // to.
    m_looting = nullptr;
    m_lootables.Clear();
}

CLootable* CContext::GetLootableByAgentId(uint32_t agentId) const {
    if (!agentId)
        return nullptr;
    // The table is keyed by lootable id, so finding one by agent means walking every slot up to
    // the capacity and skipping the unused ones.
    for (unsigned i = 0; i < m_lootables.Capacity(); ++i)
        if (m_lootables.IsUsed(i) && m_lootables.At(i).value->GetAgentId() == agentId)
            return m_lootables.At(i).value.Get();
    return nullptr;
}

CLootable* CContext::GetLootable(uint32_t lootableId) const {
    const TMemOwner<CLootable>* lootable = lootableId ? m_lootables.Get(lootableId) : nullptr;
    return lootable ? lootable->Get() : nullptr;
}

bool CContext::AddLootable(uint32_t lootableId, uint32_t agentId, uint32_t lootType) {
    if (!lootableId || GetLootable(lootableId))
        return false;
    // The table takes ownership through TMemOwner. Listeners are told before any open request goes
    // out, so they know the lootable by the time an answer comes.
    CLootable* lootable = MemNew<CLootable>(WldMemCategory(), this, lootableId, agentId, lootType);
    m_lootables.Add(lootableId, TMemOwner<CLootable>(lootable));
    m_notifier.Notify(&LootNotify::OnLootableAdded, lootable);
    // Type 1 asks to be opened at once with flags 0. Other types do so only with the
    // open-on-arrival setting, and then with flag 4.
    if (lootType == 1)
        lootable->RequestOpenDefault();
    else if (m_openOnArrival)
        lootable->RequestOpen(4);
    return true;
}

bool CContext::RemoveLootable(uint32_t lootableId) {
    CLootable* lootable = GetLootable(lootableId);
    if (!lootable)
        return false;
    // Listeners run before the table entry is removed, which frees the lootable, so the pointer
    // they get is still valid during the call.
    m_notifier.Notify(&LootNotify::OnLootableRemoved, lootable);
    if (m_looting == lootable)
        m_looting = nullptr;
    m_lootables.Remove(lootableId);
    return true;
}

// Passes through the gap timer, the player's position and the inventory test, then collects
// lootable ids around the player and sends them in one request.
bool CContext::LootNearby(bool forced, bool inventoryRange) {
    const uint32_t now = TimeGetMs();
    // The unsigned difference survives the wrap of the millisecond clock: a last request at
    // 0xFFFFFF00 and now at 0x100 give 512, which is under 1000 and refused. m_hasRequested lets
    // the first request through whatever the clock says.
    if (m_hasRequested && static_cast<int32_t>(now - m_lastRequestMs) < static_cast<int32_t>(LOOT_REQUEST_GAP_MS))
        return false;
    m_hasRequested = true;
    // Stamped before the later tests, so an attempt that finds nothing also starts the one second
    // gap.
    m_lastRequestMs = now;
    m_flags &= ~1u;

    CharClient::CContext* chars = CharClientContext();
    CharClient::CCharacter* character = chars ? chars->GetControlledCharacter() : nullptr;
    CAgent* self = character ? character->GetAgent() : nullptr;
    float centre[3];
    if (!self || !LootAgentPosition(self, centre))
        return false;
    CharClient::CInventory* inventory = character->GetInventory();
    uint32_t freeSlot = 0;
    // An inventory counts as full when it has overflow or no free slot. A missing inventory does
    // not restrict anything.
    const bool restricted = inventory && (inventory->HasOverflow() || !inventory->FindFreeInventorySlot(&freeSlot));
    if (restricted && !forced)
        return false;

    TArray<CAgent*> agents(32);
    AgentWorldQuerySphere(centre, LOOT_FIXED_RANGE, LOOT_AGENT_CATEGORIES, &agents);
    float range = LOOT_FIXED_RANGE;
    if (inventoryRange && inventory)
        range = inventory->GetLootRange();
    // Squared distances are compared, which avoids a root. With range 900 the limit is 810000, so
    // an offset of 300, 400, 0 gives 250000 and is inside.
    const float rangeSq = range * range;
    GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
    uint32_t ids[LOOT_NEARBY_MAX];
    uint8_t count = 0;
    for (CAgent* agent : agents) {
        // Keeps the writes to ids within its 32 entries.
        if (count == LOOT_NEARBY_MAX)
            break;
        if (agent == self)
            continue;
        if (agent->GetType() == GadgetClient::AGENT_TYPE_GADGET) {
            // Of the gadgets only containers count. Characters skip this test and need only a
            // lootable.
            GadgetClient::CGadget* gadget = gadgets ? gadgets->GetGadgetOfAgent(agent) : nullptr;
            if (!gadget || gadget->GetType() != GadgetClient::GADGET_TYPE_CONTAINER)
                continue;
        }
        CLootable* lootable = GetLootableByAgentId(agent->GetAgentId());
        float at[3];
        if (!lootable || !LootAgentPosition(agent, at))
            continue;
        const float dx = at[0] - centre[0], dy = at[1] - centre[1], dz = at[2] - centre[2];
        if (dx * dx + dy * dy + dz * dz > rangeSq || !lootable->HasStatus(false) || lootable->IsLooting())
            continue;
        // Reached only by a forced request. The test sits after all the filters, so the chat line
        // appears only when there really is loot in range, and nothing is sent.
        if (restricted) {
            WldChatAddCoded(LOOT_CHAT_CHANNEL, LOOT_CHAT_FLAGS, TextEncodeStr(LOOT_TEXT_INVENTORY_FULL));
            return false;
        }
        ids[count++] = lootable->GetId();
    }
    if (!count)
        return false;
    // Marks the request as pending until ClearRequestPending or the next attempt that passes the
    // gap timer.
    m_flags |= 1;
    (void)LootSendNearby(ids, count, inventoryRange ? LOOT_REQUEST_INVENTORY_RANGE : 0);
    return true;
}

// The loot action is forced, so a full inventory gets the chat line. The interact action needs
// both the interface option and bit 2 of m_flags, and stays silent with a full inventory. Both use
// the fixed range.
void CContext::OnActionActivate(uint32_t action) {
    if (action == INPUT_ACTION_AOE_LOOT)
        (void)LootNearby(true, false);
    else if (action == INPUT_ACTION_INTERACT && m_optionInteract && (m_flags & 2))
        (void)LootNearby(false, false);
}

}  // namespace LootClient

void LootCliContextStartup() { LootClient::CLootSlot::Register(); }
