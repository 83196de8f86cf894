// The guild bank session.

#include "Vara/Guild/GldBank.h"

#include <string>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "Vara/World/Frame/WldContext.h"

namespace GuildClient {

namespace {

// Keeps the client's picture of an open guild bank: bags with their coins, items and note, and a
// log of events. The methods for the server's messages change that picture, and most of them then
// tell the registered listeners. Requests go the other way: they check the bag's rules, fill a
// BankRequest and pass it to the one sender bound here, without touching the held bags. A session
// is filled, then finalized, and only then takes listeners; Destroy tells them when it ends.
BankRequestSender s_bankSender = nullptr;

// Without a bound sender a request fails with false instead of being queued.
bool SendBank(const BankRequest& request) { return s_bankSender && s_bankSender(request); }

}  // namespace

// The sender is shared by the sessions; a new one replaces the old, and null unbinds it.
void GldSetBankRequestSender(BankRequestSender sender) { s_bankSender = sender; }

bool BankEventIsNewer(const BankEvent* a, const BankEvent* b) {
    // With either event missing the answer is true in both directions, so this is no strict
    // ordering for null entries.
    if (!a || !b)
        return true;
    if (a->time != b->time)
        return a->time > b->time;
    // Events of the same second are ordered by id through a signed difference, which survives the
    // id wrapping round: 5 against 0xFFFFFFFF gives 6, so 5 is the newer. Equal ids are not newer.
    return a->eventId != b->eventId && static_cast<int32_t>(a->eventId - b->eventId) >= 0;
}

// The host is borrowed: the session never deletes it, so it must outlive the session's use of it.
// It may be null, in which case checks that need it refuse.
CBankSession::CBankSession(IBankHost* host, const Guid& guildId, bool whitelisted)
    : m_host(host), m_guildId(guildId), m_whitelisted(whitelisted) {}

CBankSession::~CBankSession() {
    // m_display points at the same bags as m_bags, so they are freed through one of the two lists
    // only.
    for (Bag* bag : m_bags)
        MemDelete(bag);
    for (BankEvent* event : m_events)
        MemDelete(event);
}

// ---- Reads ----

CBankSession::Bag* CBankSession::SearchBag(uint32_t bag) const {
    // Binary search, which depends on AddBag keeping m_bags sorted by index. With bags 1, 4 and 9
    // and a search for 4, high drops to 1, then low rises to 1, and the bag at position 1 matches.
    unsigned low = 0, high = m_bags.Count();
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        if (m_bags[mid]->index < bag)
            low = mid + 1;
        else
            high = mid;
    }
    if (low >= m_bags.Count() || m_bags[low]->index != bag)
        return nullptr;
    // Remembers the latest hit, even from this const method. RemoveBag has to forget it before the
    // bag is freed.
    m_lastBag = m_bags[low];
    return m_lastBag;
}

int CBankSession::Bag::FindLarge(uint32_t slot) const {
    // Scans the items in turn. SetItem keeps the slotAt index just for slots below 256, so higher
    // slots need this search.
    for (unsigned i = 0; i < items.Count(); ++i)
        if (items[i].slot == slot)
            return int(i);
    return -1;
}

// The pointer leads into the bag's item array and is good only until the items change.
const CBankSession::Bag::Item* CBankSession::FindItem(const Bag* bag, uint32_t slot) {
    const int at = bag->Find(slot);
    return at < 0 ? nullptr : &bag->items[unsigned(at)];
}

bool CBankSession::EnumBags(unsigned* cursor, uint32_t* outBag) const {
    // Walks the display order, not the index order. The caller starts the cursor at 0, and a bag
    // added or removed during the walk shifts the positions.
    if (*cursor >= m_display.Count())
        return false;
    *outBag = m_display[(*cursor)++]->index;
    return true;
}

bool CBankSession::EnumBagItems(unsigned* cursor, uint32_t bag, uint32_t* outSlot) const {
    // Items come in the order they are stored, which need not be slot order. Clearing an item
    // moves the later ones up, so a walk across such a change can skip one.
    const Bag* found = FindBag(bag);
    if (!found || *cursor >= found->items.Count())
        return false;
    *outSlot = found->items[(*cursor)++].slot;
    return true;
}

const BankEvent* CBankSession::EnumEvents(unsigned* cursor) const {
    // Events come in the order they were added, not sorted by time; null marks the end.
    return *cursor < m_events.Count() ? m_events[(*cursor)++] : nullptr;
}

uint64_t CBankSession::GetBagCoins(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    // Zero stands both for an empty bag and for one that is not held.
    return found ? found->coins : 0;
}

const BankBagDef* CBankSession::GetBagUpgrade(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    // Null means the bag is not held, since AddBag refuses a bag without its definition.
    return found ? found->def : nullptr;
}

uint32_t CBankSession::GetBagFlags(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    return found ? found->flags : 0;
}

uint32_t CBankSession::GetItemId(uint32_t bag, uint32_t slot) const {
    const Bag* found = FindBag(bag);
    const Bag::Item* item = found ? FindItem(found, slot) : nullptr;
    return item ? item->id : 0;
}

uint32_t CBankSession::GetItemQuantity(uint32_t bag, uint32_t slot) const {
    const Bag* found = FindBag(bag);
    const Bag::Item* item = found ? FindItem(found, slot) : nullptr;
    return item ? item->quantity : 0;
}

const char16_t* CBankSession::GetBagCustomName(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    // Points into the bag itself, so the text must not be used after the bag is removed.
    return found ? found->name : u"";
}

TextCoded CBankSession::GetBagName(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    if (!found)
        return TextEncodeStr(BANK_TEXT_NO_BAG);
    // An upgrade without a name text still shows something.
    const uint32_t defaultText = found->def && found->def->nameText ? found->def->nameText : BANK_TEXT_NO_BAG;
    const char16_t* custom = found->name;
    // Without a custom name the upgrade's text stands alone, with no separator.
    if (!custom[0])
        return TextEncodeStr(defaultText);
    // A custom name that reads as a nonzero number is taken as a world number. Zero means ordinary
    // text, and the name is then used as written.
    const uint32_t number = StrToUnsigned(custom, nullptr, 0);
    const void* world = number ? WvwConstFindWorldRecord(number) : nullptr;
    const char16_t* worldName = world ? WvwConstWorldRecordName(world) : nullptr;
    TextCoded name;
    // The choices run from best to least: the world's own name, the bare number, the custom text.
    // Names are validated before they are wrapped as literals.
    if (worldName && worldName[0] && TextValidateLiteral(worldName))
        name = TextEncodeStrWithParams(BANK_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{worldName})});
    else if (number)
        name = TextEncodeStrWithParams(BANK_TEXT_WORLD_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, number)});
    else if (TextValidateLiteral(custom))
        name = TextEncodeStrWithParams(BANK_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{custom})});
    else  // characters text cannot carry: the upgrade's name alone
        return TextEncodeStr(defaultText);
    // The result is the upgrade's text, the separator, then the chosen name as a nested coded
    // text.
    return TextAppendStrWithParams(TextAppendStr(TextEncodeStr(defaultText), BANK_TEXT_NAME_SEPARATOR),
                                   BANK_TEXT_CUSTOM_NAME, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)});
}

const char16_t* CBankSession::GetBagNote(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    return found ? found->note.Str() : u"";
}

// ---- Rules ----

bool CBankSession::Rule(const Bag* bag, EBankPermission first, EBankPermission second) const {
    // The second permission counts only when the first is not named. With coin deposit at -1 and
    // item deposit at 7, a coin deposit asks the host for 7. When neither is named the bag sets no
    // restriction; when one is named, a missing host means refusal.
    const int32_t* permissions = bag->def->permissions;
    const int32_t named = permissions[first] >= 0 ? permissions[first] : permissions[second];
    return named < 0 || (m_host && m_host->HasPermission(static_cast<uint32_t>(named)));
}

// Passing the same permission twice means there is no fallback: an unnamed item permission leaves
// just the bag's flag to decide.
bool CBankSession::ItemDepositRule(const Bag* bag) const {
    return !(bag->flags & BANK_BAG_FLAG_NO_DEPOSITS) &&
           Rule(bag, BANK_PERMISSION_ITEM_DEPOSIT, BANK_PERMISSION_ITEM_DEPOSIT);
}

// The no-deposits flag is not consulted, so items can still be taken out of a bag that accepts
// none.
bool CBankSession::ItemWithdrawRule(const Bag* bag) const {
    return Rule(bag, BANK_PERMISSION_ITEM_WITHDRAW, BANK_PERMISSION_ITEM_WITHDRAW);
}

// A refund store moves no coins in either direction, whatever its permissions say. Elsewhere an
// unnamed coin permission falls back to the one for items.
bool CBankSession::CoinDepositRule(const Bag* bag) const {
    return m_kind != BANK_SESSION_REFUND_STORE && !(bag->flags & BANK_BAG_FLAG_NO_DEPOSITS) &&
           Rule(bag, BANK_PERMISSION_COIN_DEPOSIT, BANK_PERMISSION_ITEM_DEPOSIT);
}

bool CBankSession::CoinWithdrawRule(const Bag* bag) const {
    return m_kind != BANK_SESSION_REFUND_STORE && Rule(bag, BANK_PERMISSION_COIN_WITHDRAW, BANK_PERMISSION_ITEM_WITHDRAW);
}

bool CBankSession::HasBagContents(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    return found && (found->coins || found->items.Count());
}

bool CBankSession::CanDepositToBag(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    // Either kind of deposit is enough, so a true answer does not promise that coins in particular
    // are accepted.
    return found && (CoinDepositRule(found) || ItemDepositRule(found));
}

bool CBankSession::CanDepositCoinsToBag(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    return found && CoinDepositRule(found);
}

bool CBankSession::CanWithdrawFromBag(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    return found && (CoinWithdrawRule(found) || ItemWithdrawRule(found));
}

bool CBankSession::CanWithdrawCoinsFromBag(uint32_t bag) const {
    const Bag* found = FindBag(bag);
    return found && CoinWithdrawRule(found);
}

uint32_t CBankSession::GetDepositCoinsResult(uint32_t currencyType, uint64_t coins, uint32_t bag) const {
    // The checks run in a fixed order and the first failure is the reason reported, so moving one
    // changes what the user is told.
    if (currencyType != BANK_CURRENCY_COINS)
        return BANK_DEPOSIT_WRONG_CURRENCY;
    if (!coins)
        return BANK_DEPOSIT_NO_COINS;
    const Bag* found = FindBag(bag);
    if (!found)
        return BANK_DEPOSIT_NO_BAG;
    // The server sets both the total and the limit: compared without a sum.
    const uint64_t limit = found->def->maxCoins;
    // The first test keeps limit - coins from dropping below zero. With a limit of 1000 and 900
    // held, 100 fits because 900 is not above 900, while 200 is refused because 900 is above 800.
    if (coins > limit || found->coins > limit - coins)
        return BANK_DEPOSIT_BAG_FULL;
    if (!CoinDepositRule(found))
        return BANK_DEPOSIT_REFUSED;
    if (!m_host || !m_host->HasControlledPlayer())
        return BANK_DEPOSIT_NO_PLAYER;
    uint64_t wallet = 0;
    if (!m_host->GetWalletCoins(&wallet))
        return BANK_DEPOSIT_NO_WALLET;
    if (wallet < coins)
        return BANK_DEPOSIT_TOO_FEW_COINS;
    return BANK_DEPOSIT_OK;
}

uint32_t CBankSession::GetWithdrawCoinsResult(uint32_t bag, uint64_t coins, uint32_t currencyType) const {
    if (currencyType != BANK_CURRENCY_COINS)
        return BANK_WITHDRAW_WRONG_CURRENCY;
    if (!coins)
        return BANK_WITHDRAW_NO_COINS;
    const Bag* found = FindBag(bag);
    if (!found)
        return BANK_WITHDRAW_NO_BAG;
    // The held coins are compared before the permission, so asking for too much is reported as
    // such even to a member who may not withdraw.
    if (found->coins < coins)
        return BANK_WITHDRAW_TOO_FEW_COINS;
    if (!CoinWithdrawRule(found))
        return BANK_WITHDRAW_REFUSED;
    if (!m_host || !m_host->HasControlledPlayer())
        return BANK_WITHDRAW_NO_PLAYER;
    uint64_t wallet = 0;
    if (!m_host->GetWalletCoins(&wallet))
        return BANK_WITHDRAW_NO_WALLET;
    // Same subtraction as for deposits: the sum of wallet and coins is never formed, so it cannot
    // overflow.
    if (coins > BANK_WALLET_COIN_LIMIT || wallet > BANK_WALLET_COIN_LIMIT - coins)
        return BANK_WITHDRAW_WALLET_FULL;
    // Starts as a nonzero value, so a host that refuses without giving a reason is reported as the
    // account limit. Only a reason of 0 yields the other result.
    uint32_t reason = 3;
    if (m_host->AccountAcceptsCoins(coins, &reason))
        return BANK_WITHDRAW_OK;
    return reason == 0 ? BANK_WITHDRAW_ACCOUNT_REFUSED : BANK_WITHDRAW_ACCOUNT_LIMIT;
}

bool CBankSession::CanDepositItem(uint32_t locationType, uint32_t sourceSlot, uint32_t bag, uint32_t slot) const {
    if (m_kind == BANK_SESSION_REFUND_STORE || locationType != BANK_LOCATION_INVENTORY)
        return false;
    // Starts false, so an item counts as transferable only when the host says so.
    bool transferable = false;
    if (!m_host || !m_host->GetInventoryItem(sourceSlot, &transferable) || !transferable)
        return false;
    const Bag* found = FindBag(bag);
    // The target slot must be empty: a deposit never merges with a stack or swaps with it.
    return found && ItemDepositRule(found) && !FindItem(found, slot);
}

bool CBankSession::CanWithdrawItem(uint32_t bag, uint32_t slot, uint32_t locationType,
                                   uint32_t destinationSlot) const {
    const Bag* found = FindBag(bag);
    if (!found || !ItemWithdrawRule(found) || !FindItem(found, slot) || locationType != BANK_LOCATION_INVENTORY)
        return false;
    bool transferable = false;
    // Here the host must find no item, because the inventory slot has to be free. The flag is
    // filled just to satisfy the call and is not read.
    return m_host && !m_host->GetInventoryItem(destinationSlot, &transferable);
}

bool CBankSession::CanSplitItems(uint32_t amount, uint32_t sourceBag, uint32_t sourceSlot, uint32_t destinationBag,
                                 uint32_t destinationSlot) const {
    const Bag* source = FindBag(sourceBag);
    const Bag::Item* item = source ? FindItem(source, sourceSlot) : nullptr;
    // A split may take from one item up to the whole stack. The quantity tested is the one held
    // here, not one supplied by the caller.
    if (!item || !amount || amount > item->quantity)
        return false;
    const Bag* destination = FindBag(destinationBag);
    if (!destination || !ItemWithdrawRule(source) || !ItemDepositRule(destination))
        return false;
    const Bag::Item* onto = FindItem(destination, destinationSlot);
    if (!onto)
        return true;
    // A filled slot must hold the same item with room left. The quantity is compared with the
    // limit first, so the subtraction cannot wrap. A stack 10 short of the limit accepts 10 more
    // but not 11.
    return onto->id == item->id && onto->quantity < BANK_STACK_LIMIT && amount <= BANK_STACK_LIMIT - onto->quantity;
}

bool CBankSession::CanSwapItems(uint32_t sourceBag, uint32_t sourceSlot, uint32_t destinationBag,
                                uint32_t destinationSlot) const {
    const Bag* source = FindBag(sourceBag);
    const Bag* destination = FindBag(destinationBag);
    if (!source || !destination)
        return false;
    // Rights are needed only for what really moves. An item in the source slot needs withdrawal
    // there and deposit at the destination; the next test is the mirror image for an item coming
    // back. Two empty slots pass.
    if (FindItem(source, sourceSlot) && (!ItemWithdrawRule(source) || !ItemDepositRule(destination)))
        return false;
    if (FindItem(destination, destinationSlot) && (!ItemDepositRule(source) || !ItemWithdrawRule(destination)))
        return false;
    return true;
}

bool CBankSession::IsItemSlotChanged(uint32_t bag, uint32_t slot, uint32_t itemId, uint32_t quantity) const {
    const Bag* found = FindBag(bag);
    const Bag::Item* item = found ? FindItem(found, slot) : nullptr;
    // An empty slot or a bag not held counts as changed, whatever item is compared.
    return !(item && item->id == itemId && item->quantity == quantity);
}

// ---- Requests ----

bool CBankSession::DepositCoins(uint32_t currencyType, uint64_t coins, uint32_t bag) {
    DATA_CHECK(CanDepositCoins(currencyType, coins, bag), false, "bank deposit of %llu coins to bag %u refused",
               static_cast<unsigned long long>(coins), bag);
    // Amounts are 64 bits here but 32 in the request. Without this test 4294967296 coins would be
    // sent as 0.
    DATA_CHECK(coins <= UINT32_MAX, false, "bank deposit of %llu coins does not fit the request",
               static_cast<unsigned long long>(coins));
    BankRequest request;
    request.id = BANK_REQUEST_DEPOSIT_COINS;
    request.currencyOrLocation = currencyType;
    request.amount = static_cast<uint32_t>(coins);
    request.destinationBag = bag;
    return SendBank(request);
}

bool CBankSession::DepositItem(uint32_t locationType, uint32_t sourceSlot, uint32_t bag, uint32_t slot) {
    // The item is not added to the bag here; the held contents change only through SetItem.
    DATA_CHECK(CanDepositItem(locationType, sourceSlot, bag, slot), false, "bank item deposit to bag %u refused", bag);
    BankRequest request;
    request.id = BANK_REQUEST_DEPOSIT_ITEM;
    request.currencyOrLocation = locationType;
    request.sourceSlot = sourceSlot;
    request.destinationBag = bag;
    request.destinationSlot = slot;
    return SendBank(request);
}

bool CBankSession::WithdrawCoins(uint32_t bag, uint64_t coins, uint32_t currencyType) {
    DATA_CHECK(CanWithdrawCoins(bag, coins, currencyType), false, "bank withdrawal of %llu coins from bag %u refused",
               static_cast<unsigned long long>(coins), bag);
    BankRequest request;
    request.id = BANK_REQUEST_WITHDRAW_COINS;
    request.sourceBag = bag;
    request.amount = static_cast<uint32_t>(coins);  // at most the wallet's limit
    request.currencyOrLocation = currencyType;
    return SendBank(request);
}

bool CBankSession::WithdrawItem(uint32_t itemId, uint32_t quantity, uint32_t bag, uint32_t slot,
                                uint32_t locationType, uint32_t destinationSlot) {
    // The check covers the slots and the withdrawal rule. Item id and quantity go out as the
    // caller gave them.
    DATA_CHECK(CanWithdrawItem(bag, slot, locationType, destinationSlot), false,
               "bank item withdrawal from bag %u refused", bag);
    BankRequest request;
    request.id = BANK_REQUEST_WITHDRAW_ITEM;
    request.itemId = itemId;
    request.quantity = quantity;
    request.sourceBag = bag;
    request.sourceSlot = slot;
    request.currencyOrLocation = locationType;
    request.destinationSlot = destinationSlot;
    return SendBank(request);
}

bool CBankSession::SetBagNote(uint32_t bag, const char16_t* note) {
    DATA_CHECK(note && FindBag(bag), false, "bank note for bag %u refused", bag);
    const size_t length = std::char_traits<char16_t>::length(note);
    // An empty note is refused just like one that is too long, and without a data-check line. This
    // call therefore cannot clear a note.
    if (!length || length > BANK_BAG_NOTE_MAX_LENGTH)
        return false;
    BankRequest request;
    request.id = BANK_REQUEST_SET_NOTE;
    // The note's bag travels in the source field, unlike deposits, which name their bag as the
    // destination.
    request.sourceBag = bag;
    request.note = note;
    return SendBank(request);
}

bool CBankSession::SplitItems(uint32_t amount, uint32_t itemId, uint32_t quantity, uint32_t sourceBag,
                              uint32_t sourceSlot, uint32_t destinationBag, uint32_t destinationSlot) {
    DATA_CHECK(CanSplitItems(amount, sourceBag, sourceSlot, destinationBag, destinationSlot), false,
               "bank split of %u from bag %u refused", amount, sourceBag);
    BankRequest request;
    request.id = BANK_REQUEST_SPLIT;
    // The amount is the part to split off, while the quantity is the caller's figure for the
    // stack; both are sent.
    request.amount = amount;
    request.itemId = itemId;
    request.quantity = quantity;
    request.sourceBag = sourceBag;
    request.sourceSlot = sourceSlot;
    request.destinationBag = destinationBag;
    request.destinationSlot = destinationSlot;
    return SendBank(request);
}

bool CBankSession::SwapItems(uint32_t itemId, uint32_t quantity, uint32_t sourceBag, uint32_t sourceSlot,
                             uint32_t destinationBag, uint32_t destinationSlot) {
    // Checks both directions, since an item in the destination slot would move back to the source.
    DATA_CHECK(CanSwapItems(sourceBag, sourceSlot, destinationBag, destinationSlot), false,
               "bank move from bag %u refused", sourceBag);
    BankRequest request;
    request.id = BANK_REQUEST_SWAP;
    request.itemId = itemId;
    request.quantity = quantity;
    request.sourceBag = sourceBag;
    request.sourceSlot = sourceSlot;
    request.destinationBag = destinationBag;
    request.destinationSlot = destinationSlot;
    return SendBank(request);
}

bool CBankSession::EndSession() {
    // Sends the request and nothing else: bags, events and listeners stay as they are until the
    // session is torn down.
    BankRequest request;
    request.id = BANK_REQUEST_END_SESSION;
    return SendBank(request);
}

bool CBankSession::RegisterNotify(IBankSessionNotify* listener) {
    // Listeners are refused until Finalize has run, so the bags and items set before then are
    // announced to nobody. A new listener has to read the present state itself.
    DATA_CHECK(m_finalized, false, "a bank listener before the session is complete");
    // Registering twice succeeds but keeps one entry, so a listener is told once and a single
    // UnregisterNotify removes it.
    for (IBankSessionNotify* held : m_listeners)
        if (held == listener)
            return true;
    m_listeners.Add(listener);
    return true;
}

bool CBankSession::UnregisterNotify(IBankSessionNotify* listener) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i) {
        if (m_listeners[i] == listener) {
            m_listeners.RemoveAt(i);
            return true;
        }
    }
    // False tells the caller that the listener was not registered.
    return false;
}

// ---- The server's messages ----

bool CBankSession::AddEvent(uint32_t age, uint32_t eventId, uint32_t type, const Guid& user, uint32_t leftBag,
                            uint32_t leftItem, uint32_t leftQuantity, uint32_t rightBag, uint32_t coins) {
    // A type out of range is refused before anything is allocated.
    DATA_CHECK(type < BANK_EVENT_TYPES, false, "bank event %u of type %u", eventId, type);
    // The server sends an age, which is turned into a time on the local clock. At 1000 an age of
    // 60 gives 940; an age of 1000 or more gives 0, where the unsigned subtraction would otherwise
    // wrap.
    const uint32_t now = TimeGetSecondsSince2001Utc();
    BankEvent* event = MemNew<BankEvent>(WldMemCategory());
    *event = {age < now ? now - age : 0, eventId, type, user, leftBag, leftItem, leftQuantity, rightBag, coins};
    m_events.Add(event);
    // Sent after the event is stored, so a listener that walks the log finds it. The session keeps
    // ownership.
    Notify(&IBankSessionNotify::OnEventAdded, static_cast<const BankEvent*>(event));
    return true;
}

void CBankSession::ClearEvents() {
    // The events are already freed when the listeners hear of it, so a listener must drop its kept
    // event pointers without reading them.
    for (BankEvent* event : m_events)
        MemDelete(event);
    m_events.Clear();
    Notify(&IBankSessionNotify::OnEventsCleared);
}

bool CBankSession::AddBag(uint32_t bag, const BankBagDef* def, const char16_t* name, uint32_t flags) {
    // The definition is stored as a pointer and never freed here, so it must outlive the bag.
    DATA_CHECK(def, false, "bank bag %u without its bag data", bag);
    DATA_CHECK(!FindBag(bag), false, "bank bag %u added twice", bag);
    Bag* added = MemNew<Bag>(WldMemCategory());
    added->index = bag;
    added->def = def;
    // The definition's fixed-store mark is merged into the flags, so GetBagFlags reports it along
    // with the server's own.
    added->flags = flags | (def->fixedStore ? BANK_BAG_FLAG_FIXED_STORE : 0);
    // A long name is cut short, leaving the last character of the array unwritten for the
    // terminator. A null name copies nothing.
    for (unsigned i = 0; name && name[i] && i + 1 < BANK_BAG_NAME_CHARS; ++i)
        added->name[i] = name[i];
    unsigned at = 0;
    // Finds the place that keeps m_bags in index order, which SearchBag relies on.
    while (at < m_bags.Count() && m_bags[at]->index < bag)
        ++at;
    m_bags.InsertAt(at) = added;
    // A bag precedes the new one when its index is smaller, unless it takes
    // no deposits while the new one does.
    const bool addedNoDeposits = added->flags & BANK_BAG_FLAG_NO_DEPOSITS;
    // Suppose bag 1 takes no deposits and bag 2, which does, arrives next: bag 1 does not precede
    // it, so the order becomes 2, 1. Bag 3, also taking deposits, then passes 2 and stops at 1,
    // giving 2, 3, 1.
    unsigned shown = 0;
    for (; shown < m_display.Count(); ++shown) {
        const Bag* other = m_display[shown];
        const bool precedes = other->index < bag && !((other->flags & BANK_BAG_FLAG_NO_DEPOSITS) && !addedNoDeposits);
        if (!precedes)
            break;
    }
    m_display.InsertAt(shown) = added;
    Notify(&IBankSessionNotify::OnBagAdded, bag);
    return true;
}

bool CBankSession::RemoveBag(uint32_t bag) {
    Bag* found = FindBag(bag);
    DATA_CHECK(found, false, "bank bag %u removed but not held", bag);
    // At most one entry can match, since AddBag refuses an index already held.
    for (unsigned i = 0; i < m_bags.Count(); ++i)
        if (m_bags[i] == found)
            m_bags.RemoveAt(i);
    for (unsigned i = 0; i < m_display.Count(); ++i)
        if (m_display[i] == found)
            m_display.RemoveAt(i);
    // Both lists and the remembered bag must let go before the delete, or a later lookup could
    // return freed memory. Listeners get no message about the removal.
    if (m_lastBag == found)
        m_lastBag = nullptr;
    MemDelete(found);
    return true;
}

bool CBankSession::SetBagCoins(uint32_t bag, uint64_t coins) {
    Bag* found = FindBag(bag);
    DATA_CHECK(found, false, "bank coins for bag %u not held", bag);
    // The server's figure is the new total, not a change to add, and it is stored without
    // comparing it with the bag's limit.
    found->coins = coins;
    Notify(&IBankSessionNotify::OnBagCoinsChanged, bag);
    return true;
}

bool CBankSession::SetItem(uint32_t bag, uint32_t slot, uint32_t itemId, uint32_t quantity) {
    // Id and quantity must be both zero, which clears the slot, or both nonzero, which fills it.
    // Item 5 with quantity 0 is refused.
    DATA_CHECK(!itemId == !quantity, false, "bank item %u with quantity %u", itemId, quantity);
    Bag* found = FindBag(bag);
    DATA_CHECK(found, false, "bank item for bag %u not held", bag);
    if (const int at = found->Find(slot); at >= 0) {
        if (itemId) {
            // Overwritten in place, so the item keeps its position and slotAt stays right.
            found->items[unsigned(at)] = {slot, itemId, quantity};
        } else {
            // The later items move up a place; their slots follow.
            found->items.RemoveAt(unsigned(at));
            if (slot < 256)
                found->slotAt[slot] = -1;
            // With slots 3, 7 and 9 at positions 0, 1 and 2, clearing 7 moves slot 9 to position
            // 1, and this loop sets slotAt[9] to 1. Left at 2, it would point past the end.
            for (unsigned i = unsigned(at); i < found->items.Count(); ++i)
                if (found->items[i].slot < 256)
                    found->slotAt[found->items[i].slot] = int16_t(i);
        }
        NotifyItemChanged(bag, slot);
        return true;
    }
    if (!itemId)
        return true;  // an empty slot cleared: nothing to tell
    // Taken before the Add, when the count is still the position the new item will get.
    if (slot < 256)
        found->slotAt[slot] = int16_t(found->items.Count());
    found->items.Add({slot, itemId, quantity});
    NotifyItemChanged(bag, slot);
    return true;
}

void CBankSession::SetNote(uint32_t bag, const char16_t* note) {
    Bag* found = FindBag(bag);
    // A note for a bag not held is ignored without a data-check line, unlike coins and items.
    if (!found)
        return;
    found->note = note ? note : u"";
    Notify(&IBankSessionNotify::OnBagNoteChanged, bag);
}

void CBankSession::Finalize(uint32_t kind) {
    // The kind decides whether coins may move at all, so it is set along with the mark that lets
    // listeners in.
    m_kind = kind;
    m_finalized = true;
}

void CBankSession::Destroy() {
    // Works on a copy, because listeners are expected to unregister from inside the callback and
    // that changes m_listeners. One that is unregistered by another during the loop is still
    // called, so it must still exist then.
    TArray<IBankSessionNotify*> listeners;
    listeners.Assign(m_listeners.Data(), m_listeners.Count());
    for (IBankSessionNotify* listener : listeners)
        listener->OnSessionDestroyed(this);
    // Listeners that did not unregister are logged and dropped, so later notices do not reach
    // them. The session's own memory is not freed here.
    if (!DATA_CHECK_OK(!m_listeners.Count(), "%u bank listeners stayed past the session's end", m_listeners.Count()))
        m_listeners.Clear();
}

}  // namespace GuildClient
