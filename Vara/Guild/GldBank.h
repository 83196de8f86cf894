#pragma once
// The guild bank session: the client's copy of one guild store (kind 0 the
// guild vault, kind 1 the treasury refund store) while the player has it
// open. The game server fills it (bags, coins, item slots, notes, the log),
// then finalizes it and from then on sends changes; only a finalized session
// tells its listeners. The client never changes the session itself: every
// deposit, withdrawal, split, move or note is checked here and sent as a
// request, and the server's answer comes back as a change.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"

namespace GuildClient {

constexpr uint32_t BANK_BAG_NOTE_MAX_LENGTH = 75;
constexpr uint32_t BANK_BAG_NAME_CHARS = 32;
constexpr uint32_t BANK_STACK_LIMIT = 250;
constexpr uint32_t BANK_CURRENCY_COINS = 4;
constexpr uint32_t BANK_LOCATION_INVENTORY = 3;
constexpr uint64_t BANK_WALLET_COIN_LIMIT = 2000000000;
constexpr uint32_t BANK_EVENT_TYPES = 11;
// The texts of a bag's shown name.
constexpr uint32_t BANK_TEXT_NO_BAG = 49800;
constexpr uint32_t BANK_TEXT_WORLD_NUMBER = 49780;
constexpr uint32_t BANK_TEXT_LITERAL = 49787;
constexpr uint32_t BANK_TEXT_NAME_SEPARATOR = 49785;
constexpr uint32_t BANK_TEXT_CUSTOM_NAME = 288610;
// A bag with this flag takes no deposits; the client sets the second one
// for the fixed store upgrade's bags.
constexpr uint32_t BANK_BAG_FLAG_NO_DEPOSITS = 0x1;
constexpr uint32_t BANK_BAG_FLAG_FIXED_STORE = 0x4;

enum EBankSessionKind : uint32_t { BANK_SESSION_VAULT = 0, BANK_SESSION_REFUND_STORE = 1 };

// The bank-bag data of a guild upgrade that provides a bag.
struct BankBagDef {
    uint64_t maxCoins = 0;
    uint32_t nameText = 0;
    // The permissions the rules ask about, -1 for none: item deposit, item
    // withdrawal, coin deposit, coin withdrawal.
    int32_t permissions[4] = {-1, -1, -1, -1};
    bool fixedStore = false;  // the upgrade is the fixed store's
};
enum EBankPermission : uint32_t {
    BANK_PERMISSION_ITEM_DEPOSIT,
    BANK_PERMISSION_ITEM_WITHDRAW,
    BANK_PERMISSION_COIN_DEPOSIT,
    BANK_PERMISSION_COIN_WITHDRAW,
};

// The result codes of the coin checks.
enum EBankDepositResult : uint32_t {
    BANK_DEPOSIT_WRONG_CURRENCY = 0,
    BANK_DEPOSIT_NO_COINS = 1,
    BANK_DEPOSIT_NO_BAG = 2,
    BANK_DEPOSIT_TOO_FEW_COINS = 3,
    BANK_DEPOSIT_REFUSED = 4,
    BANK_DEPOSIT_NO_PLAYER = 5,
    BANK_DEPOSIT_NO_WALLET = 6,
    BANK_DEPOSIT_BAG_FULL = 7,
    BANK_DEPOSIT_OK = 8,
};
enum EBankWithdrawResult : uint32_t {
    BANK_WITHDRAW_WRONG_CURRENCY = 0,
    BANK_WITHDRAW_NO_COINS = 1,
    BANK_WITHDRAW_NO_BAG = 2,
    BANK_WITHDRAW_TOO_FEW_COINS = 3,
    BANK_WITHDRAW_REFUSED = 4,
    BANK_WITHDRAW_NO_PLAYER = 5,
    BANK_WITHDRAW_NO_WALLET = 6,
    BANK_WITHDRAW_WALLET_FULL = 7,
    BANK_WITHDRAW_ACCOUNT_REFUSED = 8,
    BANK_WITHDRAW_ACCOUNT_LIMIT = 9,
    BANK_WITHDRAW_OK = 10,
};

// What the session asks of the player's side: rights in the represented
// guild, the wallet, the account manager and the inventory.
class IBankHost {
public:
    virtual bool HasPermission(uint32_t permission) const = 0;
    virtual bool HasControlledPlayer() const = 0;
    // The wallet's coins; false without a wallet.
    virtual bool GetWalletCoins(uint64_t* outCoins) const = 0;
    // Whether the account may receive the coins; *reason starts at 3.
    virtual bool AccountAcceptsCoins(uint64_t coins, uint32_t* reason) const = 0;
    // The inventory slot holds an item (and whether it may be moved).
    virtual bool GetInventoryItem(uint32_t slot, bool* outTransferable) const = 0;

protected:
    ~IBankHost() = default;
};

// One entry of the store's log.
struct BankEvent {
    uint32_t time = 0;  // seconds since 2001 (UTC)
    uint32_t eventId = 0;
    uint32_t type = 0;
    Guid user = {};
    uint32_t leftBag = 0;
    uint32_t leftItem = 0;
    uint32_t leftQuantity = 0;
    uint32_t rightBag = 0;
    uint32_t coins = 0;
};
// The log's order: a is newer than b (true when either is missing).
bool BankEventIsNewer(const BankEvent* a, const BankEvent* b);

class CBankSession;
struct IBankSessionNotify {
    virtual void OnBagAdded(CBankSession* session, uint32_t bag) { (void)session, (void)bag; }
    virtual void OnBagCoinsChanged(CBankSession* session, uint32_t bag) { (void)session, (void)bag; }
    virtual void OnBagItemChanged(CBankSession* session, uint32_t bag, uint32_t slot) {
        (void)session, (void)bag, (void)slot;
    }
    virtual void OnBagNoteChanged(CBankSession* session, uint32_t bag) { (void)session, (void)bag; }
    virtual void OnEventAdded(CBankSession* session, const BankEvent* event) { (void)session, (void)event; }
    virtual void OnEventsCleared(CBankSession* session) { (void)session; }
    // Every listener unregisters inside this call.
    virtual void OnSessionDestroyed(CBankSession* session) { (void)session; }

protected:
    ~IBankSessionNotify() = default;
};

// The bank's requests (ids 186-193), filled by the session and sent by the
// sender the game connection binds.
enum EBankRequest : uint16_t {
    BANK_REQUEST_DEPOSIT_COINS = 186,
    BANK_REQUEST_DEPOSIT_ITEM = 187,
    BANK_REQUEST_END_SESSION = 188,
    BANK_REQUEST_SET_NOTE = 189,
    BANK_REQUEST_SPLIT = 190,
    BANK_REQUEST_SWAP = 191,
    BANK_REQUEST_WITHDRAW_COINS = 192,
    BANK_REQUEST_WITHDRAW_ITEM = 193,
};
struct BankRequest {
    uint16_t id = 0;
    uint32_t amount = 0;  // coins or the split amount
    uint32_t itemId = 0;
    uint32_t quantity = 0;
    uint32_t sourceBag = 0;
    uint32_t sourceSlot = 0;  // an item slot, or the inventory's
    uint32_t destinationBag = 0;
    uint32_t destinationSlot = 0;
    uint32_t currencyOrLocation = 0;  // 186/192 the currency, 187/193 the location type
    const char16_t* note = nullptr;  // 189
};
using BankRequestSender = bool (*)(const BankRequest& request);
void GldSetBankRequestSender(BankRequestSender sender);

class CBankSession {
public:
    CBankSession(IBankHost* host, const Guid& guildId, bool whitelisted);
    ~CBankSession();
    CBankSession(const CBankSession&) = delete;
    CBankSession& operator=(const CBankSession&) = delete;

    // ---- Reads ----
    bool EnumBags(unsigned* cursor, uint32_t* outBag) const;  // display order
    bool EnumBagItems(unsigned* cursor, uint32_t bag, uint32_t* outSlot) const;
    const BankEvent* EnumEvents(unsigned* cursor) const;
    bool HasBag(uint32_t bag) const { return FindBag(bag) != nullptr; }
    uint64_t GetBagCoins(uint32_t bag) const;
    const BankBagDef* GetBagUpgrade(uint32_t bag) const;
    uint32_t GetBagFlags(uint32_t bag) const;
    uint32_t GetItemId(uint32_t bag, uint32_t slot) const;  // 0 when empty
    uint32_t GetItemQuantity(uint32_t bag, uint32_t slot) const;
    const char16_t* GetBagCustomName(uint32_t bag) const;
    // The bag's shown name as coded text (a scratch result): its upgrade's
    // name, followed by the custom name when it has one. A custom name that
    // is a number names the world of that shard id.
    TextCoded GetBagName(uint32_t bag) const;
    const char16_t* GetBagNote(uint32_t bag) const;
    uint32_t GetSessionKind() const { return m_kind; }
    bool IsFinalized() const { return m_finalized; }
    const Guid& GetGuildId() const { return m_guildId; }
    bool IsClientWhitelisted() const { return m_whitelisted; }
    unsigned EventCount() const { return m_events.Count(); }

    // ---- Checks ----
    bool HasBagContents(uint32_t bag) const;
    bool CanDepositToBag(uint32_t bag) const;
    bool CanDepositCoinsToBag(uint32_t bag) const;
    bool CanWithdrawFromBag(uint32_t bag) const;
    bool CanWithdrawCoinsFromBag(uint32_t bag) const;
    uint32_t GetDepositCoinsResult(uint32_t currencyType, uint64_t coins, uint32_t bag) const;
    uint32_t GetWithdrawCoinsResult(uint32_t bag, uint64_t coins, uint32_t currencyType) const;
    bool CanDepositCoins(uint32_t currencyType, uint64_t coins, uint32_t bag) const {
        return GetDepositCoinsResult(currencyType, coins, bag) == BANK_DEPOSIT_OK;
    }
    bool CanWithdrawCoins(uint32_t bag, uint64_t coins, uint32_t currencyType) const {
        return GetWithdrawCoinsResult(bag, coins, currencyType) == BANK_WITHDRAW_OK;
    }
    bool CanDepositItem(uint32_t locationType, uint32_t sourceSlot, uint32_t bag, uint32_t slot) const;
    bool CanWithdrawItem(uint32_t bag, uint32_t slot, uint32_t locationType, uint32_t destinationSlot) const;
    bool CanSplitItems(uint32_t amount, uint32_t sourceBag, uint32_t sourceSlot, uint32_t destinationBag,
                       uint32_t destinationSlot) const;
    bool CanSwapItems(uint32_t sourceBag, uint32_t sourceSlot, uint32_t destinationBag, uint32_t destinationSlot) const;
    // False only when the slot holds exactly that item and quantity.
    bool IsItemSlotChanged(uint32_t bag, uint32_t slot, uint32_t itemId, uint32_t quantity) const;

    // ---- Requests (each refused, with a log line, when its check fails) ----
    bool DepositCoins(uint32_t currencyType, uint64_t coins, uint32_t bag);
    bool DepositItem(uint32_t locationType, uint32_t sourceSlot, uint32_t bag, uint32_t slot);
    bool WithdrawCoins(uint32_t bag, uint64_t coins, uint32_t currencyType);
    bool WithdrawItem(uint32_t itemId, uint32_t quantity, uint32_t bag, uint32_t slot, uint32_t locationType,
                      uint32_t destinationSlot);
    // Sent for a known bag and a note of 1 to 75 characters.
    bool SetBagNote(uint32_t bag, const char16_t* note);
    bool SplitItems(uint32_t amount, uint32_t itemId, uint32_t quantity, uint32_t sourceBag, uint32_t sourceSlot,
                    uint32_t destinationBag, uint32_t destinationSlot);
    bool SwapItems(uint32_t itemId, uint32_t quantity, uint32_t sourceBag, uint32_t sourceSlot,
                   uint32_t destinationBag, uint32_t destinationSlot);
    bool EndSession();

    // Only a finalized session takes listeners.
    bool RegisterNotify(IBankSessionNotify* listener);
    bool UnregisterNotify(IBankSessionNotify* listener);

    // ---- The server's messages (false: dropped, nothing changed) ----
    bool AddEvent(uint32_t age, uint32_t eventId, uint32_t type, const Guid& user, uint32_t leftBag,
                  uint32_t leftItem, uint32_t leftQuantity, uint32_t rightBag, uint32_t coins);
    void ClearEvents();
    bool AddBag(uint32_t bag, const BankBagDef* def, const char16_t* name, uint32_t flags);
    bool RemoveBag(uint32_t bag);
    bool SetBagCoins(uint32_t bag, uint64_t coins);
    bool SetItem(uint32_t bag, uint32_t slot, uint32_t itemId, uint32_t quantity);
    void SetNote(uint32_t bag, const char16_t* note);
    void Finalize(uint32_t kind);
    // Tells every listener, which must all unregister.
    void Destroy();

private:
    struct Bag {
        uint32_t index = 0;
        const BankBagDef* def = nullptr;
        uint64_t coins = 0;
        struct Item {
            uint32_t slot;
            uint32_t id;
            uint32_t quantity;
        };
        TArray<Item> items{8};  // occupied slots, in arrival order
        // The place in items of each byte-sized slot, -1 when empty (a
        // larger slot is looked for in items).
        int16_t slotAt[256];
        Bag() { std::fill(std::begin(slotAt), std::end(slotAt), int16_t(-1)); }
        int Find(uint32_t slot) const { return slot < 256 ? slotAt[slot] : FindLarge(slot); }
        int FindLarge(uint32_t slot) const;
        TString<char16_t> note;
        char16_t name[BANK_BAG_NAME_CHARS] = {};
        uint32_t flags = 0;
    };
    Bag* FindBag(uint32_t bag) const {
        return m_lastBag && m_lastBag->index == bag ? m_lastBag : SearchBag(bag);
    }
    Bag* SearchBag(uint32_t bag) const;
    static const Bag::Item* FindItem(const Bag* bag, uint32_t slot);
    bool Rule(const Bag* bag, EBankPermission first, EBankPermission second) const;
    bool ItemDepositRule(const Bag* bag) const;
    bool ItemWithdrawRule(const Bag* bag) const;
    bool CoinDepositRule(const Bag* bag) const;
    bool CoinWithdrawRule(const Bag* bag) const;
    template <class M, class... A>
    void Notify(M method, A... args) {
        if (m_finalized)
            for (IBankSessionNotify* listener : m_listeners)
                (listener->*method)(this, args...);
    }
    // The server fills a bag slot by slot: a plain call per listener, not
    // one through a member pointer.
    void NotifyItemChanged(uint32_t bag, uint32_t slot) {
        if (m_finalized)
            for (IBankSessionNotify* listener : m_listeners)
                listener->OnBagItemChanged(this, bag, slot);
    }

    IBankHost* m_host;
    Guid m_guildId;
    bool m_whitelisted;
    bool m_finalized = false;
    uint32_t m_kind = 0;
    TArray<Bag*> m_bags{8};     // by bag index
    // The bag found last: the server sends a bag's slots one after another.
    mutable Bag* m_lastBag = nullptr;
    TArray<Bag*> m_display{8};  // display order
    TArray<BankEvent*> m_events{16};
    TArray<IBankSessionNotify*> m_listeners{4};
};

}  // namespace GuildClient
