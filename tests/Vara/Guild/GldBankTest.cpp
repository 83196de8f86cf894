// The guild bank session: the coin checks' result codes, the item rules,
// what its listeners hear before and after it is complete, and the requests
// it lets go.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Guild/GldBank.h"

namespace gldbanktest {

using namespace GuildClient;

class CFakeHost final : public IBankHost {
public:
    // Each permission is one bit of rights, so clearing bit 7 denies permission 7 alone. The bound
    // comes first because shifting a 64-bit value by 64 or more is undefined.
    bool HasPermission(uint32_t permission) const override { return permission < 64 && (rights >> permission) & 1; }
    bool HasControlledPlayer() const override { return player; }
    // The comma writes the wallet and then returns hasWallet, so the amount is filled in even when
    // the answer is false.
    bool GetWalletCoins(uint64_t* outCoins) const override { return *outCoins = wallet, hasWallet; }
    // A reason of 3 leaves the caller's variable untouched, which lets a test see what the session
    // assumes when the host gives no reason. Any other value is written, even when the coins are
    // accepted.
    bool AccountAcceptsCoins(uint64_t, uint32_t* reason) const override {
        if (accountReason != 3)
            *reason = accountReason;
        return accountAccepts;
    }
    // The transferable flag is written before the slot is looked at, so it is set for empty slots
    // too. Slots are bits of inventory: with 0x1, slot 0 holds an item and slot 1 does not.
    bool GetInventoryItem(uint32_t slot, bool* outTransferable) const override {
        *outTransferable = transferable;
        return slot < 64 && (inventory >> slot) & 1;
    }
    uint64_t rights = ~uint64_t{0};
    bool player = true;
    bool hasWallet = true;
    uint64_t wallet = 1000;
    bool accountAccepts = true;
    uint32_t accountReason = 3;
    uint64_t inventory = 0x1;  // slot 0 holds an item
    bool transferable = true;
};

// The list is shared by all tests in the process, since the sender is a free function without
// access to the fixture; SetUp therefore clears it.
std::vector<std::string>& Sent() {
    static std::vector<std::string> s_sent;
    return s_sent;
}
// One line for each request: id, amount, source bag/slot, destination bag/slot. A deposit of 600
// coins into bag 1 reads "186 600 0/0 1/0". Returning true reports the request as sent.
bool Record(const BankRequest& r) {
    Sent().push_back(std::to_string(r.id) + " " + std::to_string(r.amount) + " " + std::to_string(r.sourceBag) + "/" +
                     std::to_string(r.sourceSlot) + " " + std::to_string(r.destinationBag) + "/" +
                     std::to_string(r.destinationSlot));
    return true;
}

// Writes one short line for each callback, so a test can compare what was told, how often and in
// which order.
class CBankLog final : public IBankSessionNotify {
public:
    void OnBagAdded(CBankSession*, uint32_t bag) override { lines.push_back("bag " + std::to_string(bag)); }
    void OnBagCoinsChanged(CBankSession*, uint32_t bag) override { lines.push_back("coins " + std::to_string(bag)); }
    void OnBagItemChanged(CBankSession*, uint32_t bag, uint32_t slot) override {
        lines.push_back("item " + std::to_string(bag) + "/" + std::to_string(slot));
    }
    void OnBagNoteChanged(CBankSession*, uint32_t bag) override { lines.push_back("note " + std::to_string(bag)); }
    void OnEventAdded(CBankSession*, const BankEvent* event) override {
        lines.push_back("event " + std::to_string(event->eventId));
    }
    void OnEventsCleared(CBankSession*) override { lines.push_back("cleared"); }
    // Unregisters from inside the callback, so the session must allow its listeners to change
    // while it tells them. In the test the log is a local that dies before the session does, and
    // must not stay registered.
    void OnSessionDestroyed(CBankSession* session) override {
        lines.push_back("destroyed");
        session->UnregisterNotify(this);
    }
    // Hands over the lines and leaves the log empty, so each check sees what came since the last
    // one.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

// The session is declared after the host because it is built with the host's address, and members
// are built in order of declaration. Tests may assign a new CFakeHost to m_host: the address stays
// the same, so the session sees the new answers.
class GldBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sent().clear();
        GldSetBankRequestSender(&Record);
        m_bag.maxCoins = 1000;
        // Copied after the coin limit is set, so the guarded bag has the same limit of 1000 and
        // differs in its two item permissions.
        m_guarded = m_bag;
        m_guarded.permissions[BANK_PERMISSION_ITEM_DEPOSIT] = 7;
        m_guarded.permissions[BANK_PERMISSION_ITEM_WITHDRAW] = 8;
    }
    void TearDown() override { GldSetBankRequestSender(nullptr); }

    CFakeHost m_host;
    BankBagDef m_bag;
    BankBagDef m_guarded;  // items (and so coins) need rights 7 and 8
    CBankSession m_session{&m_host, Guid{}, true};
};

// When several refusals apply, the order of the checks decides the code, and the cases are chosen
// to pin that order down. Bag 1 holds 400 of 1000 coins, leaving room for exactly 600.
TEST_F(GldBankTest, CoinChecksAnswerTheFirstCodeThatApplies) {
    ASSERT_TRUE(m_session.AddBag(1, &m_bag, u"", 0));
    ASSERT_TRUE(m_session.SetBagCoins(1, 400));
    // A bag's total near the top of 64 bits compares without wrapping.
    ASSERT_TRUE(m_session.AddBag(2, &m_bag, u"", 0));
    // Adding 20 to this total would wrap to 9, which looks far below the limit of 1000; the bag
    // must still count as full.
    ASSERT_TRUE(m_session.SetBagCoins(2, UINT64_MAX - 10));
    m_session.Finalize(BANK_SESSION_VAULT);

    const struct {
        uint32_t currency;
        uint64_t coins;
        uint32_t bag;
        uint32_t code;
    } deposits[] = {
        {3, 5, 99, BANK_DEPOSIT_WRONG_CURRENCY},  // before the missing bag
        {4, 0, 1, BANK_DEPOSIT_NO_COINS},
        {4, 5, 99, BANK_DEPOSIT_NO_BAG},
        {4, 600, 1, BANK_DEPOSIT_OK},  // exactly the bag's limit
        {4, 601, 1, BANK_DEPOSIT_BAG_FULL},
        {4, 20, 2, BANK_DEPOSIT_BAG_FULL},
        {4, 999, 1, BANK_DEPOSIT_BAG_FULL},
    };
    for (const auto& d : deposits)
        EXPECT_EQ(m_session.GetDepositCoinsResult(d.currency, d.coins, d.bag), d.code) << d.coins << " to " << d.bag;
    // Bag 1 has room for 101 coins, so the wallet's 100 is what refuses them.
    m_host.wallet = 100;
    EXPECT_EQ(m_session.GetDepositCoinsResult(4, 101, 1), uint32_t{BANK_DEPOSIT_TOO_FEW_COINS});
    // The wallet amount would cover 1 coin, so the code can come only from the missing wallet.
    m_host.hasWallet = false;
    EXPECT_EQ(m_session.GetDepositCoinsResult(4, 1, 1), uint32_t{BANK_DEPOSIT_NO_WALLET});
    // The wallet is still missing here, so this also shows that the player is checked before it.
    m_host.player = false;
    EXPECT_EQ(m_session.GetDepositCoinsResult(4, 1, 1), uint32_t{BANK_DEPOSIT_NO_PLAYER});

    m_host = CFakeHost{};
    // Leaves room for exactly 300 coins in the wallet. Withdrawing 401 breaks two rules, as the
    // bag holds 400, and the bag's shortage is reported first; 301 is covered by the bag and fails
    // on the wallet alone.
    m_host.wallet = BANK_WALLET_COIN_LIMIT - 300;
    const struct {
        uint32_t bag;
        uint64_t coins;
        uint32_t currency;
        uint32_t code;
    } withdrawals[] = {
        {99, 5, 0, BANK_WITHDRAW_WRONG_CURRENCY},
        {1, 0, 4, BANK_WITHDRAW_NO_COINS},
        {99, 5, 4, BANK_WITHDRAW_NO_BAG},
        {1, 401, 4, BANK_WITHDRAW_TOO_FEW_COINS},
        {1, 300, 4, BANK_WITHDRAW_OK},  // the wallet exactly at its limit
        {1, 301, 4, BANK_WITHDRAW_WALLET_FULL},
        // Wallet plus amount would wrap 64 bits and look small.
        {2, UINT64_MAX - 10, 4, BANK_WITHDRAW_WALLET_FULL},
    };
    for (const auto& w : withdrawals)
        EXPECT_EQ(m_session.GetWithdrawCoinsResult(w.bag, w.coins, w.currency), w.code) << w.coins << " from " << w.bag;
    // Ten coins pass the bag and wallet checks, so the account's answer decides. With no reason
    // written the code is the account limit; with reason 0 below it is a plain refusal.
    m_host.accountAccepts = false;
    EXPECT_EQ(m_session.GetWithdrawCoinsResult(1, 10, 4), uint32_t{BANK_WITHDRAW_ACCOUNT_LIMIT});
    m_host.accountReason = 0;
    EXPECT_EQ(m_session.GetWithdrawCoinsResult(1, 10, 4), uint32_t{BANK_WITHDRAW_ACCOUNT_REFUSED});

    // Only an allowed check lets a request go.
    m_host = CFakeHost{};
    EXPECT_FALSE(m_session.DepositCoins(4, 601, 1));
    EXPECT_TRUE(m_session.DepositCoins(4, 600, 1));
    EXPECT_TRUE(m_session.WithdrawCoins(1, 400, 4));
    // Two lines for three calls: the refused 601 sent nothing. A deposit names the bag as
    // destination, a withdrawal names it as source.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"186 600 0/0 1/0", "192 400 1/0 0/0"}));
}

// Splits take from the 50 items in slot 1/0. Onto the 240 in 2/0, 10 more make 250 and fit while
// 11 make 251 and do not; 2/1 is already full, and 2/2 holds another item. Into the empty 2/5 the
// whole 50 may go, but not 51 and not 0.
TEST_F(GldBankTest, ItemsSplitUpToTheStackLimitAndTheRefundStoreTakesNothing) {
    for (uint32_t bag : {1u, 2u})
        ASSERT_TRUE(m_session.AddBag(bag, &m_bag, u"", 0));
    ASSERT_TRUE(m_session.AddBag(3, &m_guarded, u"", 0));
    ASSERT_TRUE(m_session.SetItem(1, 0, 500, 50));
    ASSERT_TRUE(m_session.SetItem(2, 0, 500, 240));
    ASSERT_TRUE(m_session.SetItem(2, 1, 500, 250));
    ASSERT_TRUE(m_session.SetItem(2, 2, 501, 1));
    ASSERT_TRUE(m_session.SetBagCoins(1, 10));
    m_session.Finalize(BANK_SESSION_VAULT);

    const struct {
        uint32_t amount, dstBag, dstSlot;
        bool allowed;
    } splits[] = {
        {10, 2, 0, true},  {11, 2, 0, false}, {1, 2, 1, false}, {1, 2, 2, false},  // another item
        {50, 2, 5, true},  {51, 2, 5, false}, {0, 2, 5, false}, {5, 99, 0, false},
    };
    for (const auto& s : splits)
        EXPECT_EQ(m_session.CanSplitItems(s.amount, 1, 0, s.dstBag, s.dstSlot), s.allowed)
            << s.amount << " onto " << s.dstBag << "/" << s.dstSlot;

    // Rights of a guarded bag: a move into it needs the deposit right, out
    // of it the withdrawal right.
    m_host.rights = ~(uint64_t{1} << 7);
    // The item would enter guarded bag 3, whose deposit right 7 was just taken away; right 8 is
    // still held.
    EXPECT_FALSE(m_session.CanSwapItems(1, 0, 3, 0));
    EXPECT_TRUE(m_session.CanSwapItems(3, 0, 1, 9));  // nothing to move out of 3
    EXPECT_FALSE(m_session.CanDepositItem(BANK_LOCATION_INVENTORY, 0, 3, 0));
    EXPECT_TRUE(m_session.CanDepositItem(BANK_LOCATION_INVENTORY, 0, 1, 9));
    EXPECT_FALSE(m_session.CanDepositItem(BANK_LOCATION_INVENTORY, 0, 1, 0));  // the slot is taken
    EXPECT_FALSE(m_session.CanDepositItem(BANK_LOCATION_INVENTORY, 1, 1, 9));  // no item there
    EXPECT_FALSE(m_session.CanDepositItem(2, 0, 1, 9));
    // The refund session below uses the same host, so full rights are restored to let its refusals
    // come from the session type alone.
    m_host.rights = ~uint64_t{0};

    // The treasury refund store: items out, split and moved; no coins out, nothing in.
    CBankSession refund(&m_host, Guid{}, true);
    ASSERT_TRUE(refund.AddBag(1, &m_bag, u"", 0));
    ASSERT_TRUE(refund.AddBag(2, &m_bag, u"", 0));
    ASSERT_TRUE(refund.SetItem(1, 0, 500, 5));
    ASSERT_TRUE(refund.SetBagCoins(1, 10));
    refund.Finalize(BANK_SESSION_REFUND_STORE);
    EXPECT_TRUE(refund.CanWithdrawItem(1, 0, BANK_LOCATION_INVENTORY, 3));
    EXPECT_FALSE(refund.CanWithdrawItem(1, 0, BANK_LOCATION_INVENTORY, 0));  // the inventory slot is taken
    EXPECT_TRUE(refund.CanSplitItems(2, 1, 0, 2, 0));
    EXPECT_TRUE(refund.CanSwapItems(1, 0, 2, 1));
    // The bag holds 10 coins, so asking for 5 would pass on the amount; the store's type refuses
    // it.
    EXPECT_EQ(refund.GetWithdrawCoinsResult(1, 5, 4), uint32_t{BANK_WITHDRAW_REFUSED});
    EXPECT_EQ(refund.GetDepositCoinsResult(4, 5, 1), uint32_t{BANK_DEPOSIT_REFUSED});
    EXPECT_FALSE(refund.CanDepositItem(BANK_LOCATION_INVENTORY, 0, 2, 0));
    EXPECT_FALSE(refund.CanDepositCoinsToBag(1));
    // True although coins may not leave: the bag as a whole still lets items out.
    EXPECT_TRUE(refund.CanWithdrawFromBag(1));
}

// Changes made before Finalize are never reported, not even to a listener that registers later.
// Afterwards each real change gives one line.
TEST_F(GldBankTest, OnlyAFinishedSessionTellsItsListenersOnceForEachChange) {
    CBankLog log;
    EXPECT_FALSE(m_session.RegisterNotify(&log));  // not complete yet
    ASSERT_TRUE(m_session.AddBag(0, &m_bag, nullptr, BANK_BAG_FLAG_NO_DEPOSITS));
    ASSERT_TRUE(m_session.AddBag(1, &m_bag, u"Ore", 0));
    ASSERT_TRUE(m_session.SetBagCoins(1, 5));
    ASSERT_TRUE(m_session.SetItem(1, 3, 500, 2));
    m_session.SetNote(1, u"ore only");
    ASSERT_TRUE(m_session.AddEvent(10, 1, 2, Guid{}, 1, 500, 2, 0, 0));
    m_session.Finalize(BANK_SESSION_VAULT);
    ASSERT_TRUE(m_session.RegisterNotify(&log));
    // Registering again succeeds but adds no second entry; otherwise each line below would appear
    // twice.
    ASSERT_TRUE(m_session.RegisterNotify(&log));  // once only
    EXPECT_TRUE(log.Take().empty());

    ASSERT_TRUE(m_session.AddBag(2, &m_bag, nullptr, 0));
    ASSERT_TRUE(m_session.SetBagCoins(1, 6));
    ASSERT_TRUE(m_session.SetItem(1, 3, 500, 4));
    // Item 0 with quantity 0 empties the slot. Either one being 0 without the other is refused, as
    // checked further down.
    ASSERT_TRUE(m_session.SetItem(1, 3, 0, 0));
    ASSERT_TRUE(m_session.SetItem(1, 3, 0, 0));  // already empty: nobody told
    m_session.SetNote(1, u"none");
    m_session.SetNote(9, u"no such bag");
    // The second argument is the event's id, which is why the log reads "event 2".
    ASSERT_TRUE(m_session.AddEvent(0, 2, 3, Guid{}, 1, 0, 0, 0, 6));
    // BANK_EVENT_TYPES lies just past the valid types, so the event is refused and no "event 3" is
    // logged.
    EXPECT_FALSE(m_session.AddEvent(0, 3, BANK_EVENT_TYPES, Guid{}, 1, 0, 0, 0, 6));
    m_session.ClearEvents();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"bag 2", "coins 1", "item 1/3", "item 1/3", "note 1", "event 2",
                                                    "cleared"}));
    EXPECT_FALSE(m_session.SetItem(1, 4, 500, 0));  // an item without quantity
    EXPECT_FALSE(m_session.SetItem(1, 4, 0, 3));    // a quantity without item
    // An index in use is refused and the existing bag stays as it was: its custom name is still
    // "Ore" below.
    EXPECT_FALSE(m_session.AddBag(1, &m_bag, u"", 0));
    EXPECT_EQ(m_session.GetItemQuantity(1, 4), 0u);
    EXPECT_EQ(std::u16string(m_session.GetBagCustomName(1)), u"Ore");
    EXPECT_EQ(std::u16string(m_session.GetBagNote(1)), u"none");

    // Bag 0 takes no deposits: the bags that do are shown before it.
    std::vector<uint32_t> shown;
    // The cursor starts at 0 and is moved on by EnumBags, which returns false after the last bag.
    unsigned cursor = 0;
    for (uint32_t bag; m_session.EnumBags(&cursor, &bag);)
        shown.push_back(bag);
    EXPECT_EQ(shown, (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_FALSE(m_session.CanDepositToBag(0));
    EXPECT_TRUE(m_session.CanWithdrawFromBag(0));

    m_session.Destroy();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"destroyed"}));
    // The log already took itself off the list in OnSessionDestroyed, so there is nothing left to
    // remove.
    EXPECT_FALSE(m_session.UnregisterNotify(&log));
}

// A removed bag is no longer found, even right after its slots were set,
// and a bag added again under its index starts empty.
TEST_F(GldBankTest, ARemovedBagIsGoneAndComesBackEmpty) {
    ASSERT_TRUE(m_session.AddBag(1, &m_bag, u"", 0));
    ASSERT_TRUE(m_session.AddBag(2, &m_bag, u"", 0));
    ASSERT_TRUE(m_session.SetItem(2, 0, 500, 1));
    // Bag 1 is set last, right before its removal, so a lookup that remembers the bag it used last
    // would be caught here.
    ASSERT_TRUE(m_session.SetItem(1, 5, 501, 2));
    ASSERT_TRUE(m_session.RemoveBag(1));
    EXPECT_FALSE(m_session.HasBag(1));
    EXPECT_FALSE(m_session.SetItem(1, 5, 501, 3));
    EXPECT_EQ(m_session.GetItemQuantity(1, 5), 0u);
    EXPECT_EQ(m_session.GetItemQuantity(2, 0), 1u);
    ASSERT_TRUE(m_session.AddBag(1, &m_bag, u"", 0));
    // The item set before the removal must not show through in the new bag under the same index.
    EXPECT_EQ(m_session.GetItemId(1, 5), 0u);
    ASSERT_TRUE(m_session.SetItem(1, 5, 502, 4));
    EXPECT_EQ(m_session.GetItemQuantity(1, 5), 4u);
    EXPECT_FALSE(m_session.RemoveBag(3));
}

// Length is checked before sending: 75 characters pass, while 76, an empty note, a null note and
// an unknown bag are refused. One request goes out, naming the bag as its source; Record does not
// write out the note's text.
TEST_F(GldBankTest, ANoteGoesOutWithOneToSeventyFiveCharacters) {
    ASSERT_TRUE(m_session.AddBag(1, &m_bag, u"", 0));
    m_session.Finalize(BANK_SESSION_VAULT);
    const std::u16string full(75, u'n'), over(76, u'n');
    EXPECT_TRUE(m_session.SetBagNote(1, full.c_str()));
    EXPECT_FALSE(m_session.SetBagNote(1, over.c_str()));
    EXPECT_FALSE(m_session.SetBagNote(1, u""));
    EXPECT_FALSE(m_session.SetBagNote(1, nullptr));
    EXPECT_FALSE(m_session.SetBagNote(2, u"no such bag"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"189 0 1/0 0/0"}));
}

// With equal times the event id decides, compared as a distance modulo 2^32: 5 - 0xFFFFFFFF gives
// 6, a short step forward, so 5 is newer. An event is not newer than itself.
TEST(GldBankEvent, NewerByTimeThenBySequenceAcrossItsWrap) {
    BankEvent a, b;
    a.time = b.time = 100;
    a.eventId = 5;
    b.eventId = 4;
    EXPECT_TRUE(BankEventIsNewer(&a, &b));
    EXPECT_FALSE(BankEventIsNewer(&b, &a));
    EXPECT_FALSE(BankEventIsNewer(&a, &a));
    b.eventId = 0xFFFFFFFF;  // the sequence wrapped: 5 is still newer
    EXPECT_TRUE(BankEventIsNewer(&a, &b));
    // A later time wins whatever the ids say.
    b.time = 101;
    EXPECT_FALSE(BankEventIsNewer(&a, &b));
    // A null first event counts as newer than a real one.
    EXPECT_TRUE(BankEventIsNewer(nullptr, &b));
}

}  // namespace gldbanktest
