// The soulbind confirmation over a real inventory whose requests are packed
// as the game connection would: the question by reason and binding, each
// accepted action's request, a refusal that sends nothing, and the dialog
// going with its box.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Dialog/DlgItemSoulbind.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgItemSoulbindTestFile {

using CharClient::CFakeOwner;
using CharClient::CInventory;
using CharClient::CInvItem;
using CharClient::CInvItemStore;
using CharClient::CPackingSender;
namespace ItemType = CharClient::ItemType;

// Opens the soulbind dialog on items held by a real inventory and judges it by its question and by
// the request ids its sender collects. The fixture builds the owner, item store, sender and
// inventory, and the dialog reaches that inventory through a source function returning this
// global. A test opens the dialog with an item, a destination and a reason, then notifies its box
// of OK or Cancel. The global has to be set before a dialog opens and stay set until it is gone.
inline CInventory* g_soulbindInventory = nullptr;

constexpr uint32_t DEF_BAG = 1, DEF_RING = 2, DEF_CAPE = 3;
constexpr uint32_t ITEM_RING = 10, ITEM_CAPE = 11;

class DlgItemSoulbindTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, DLG_ITEM_SOULBIND_TEXT_ACCOUNT, u"Bind it to the account?");
        m_strings.Set(0, DLG_ITEM_SOULBIND_TEXT_SOUL, u"Bind it to the character?");
        store.AddDef(DEF_BAG, ItemType::BAG)->bagSize = 20;
        store.AddDef(DEF_RING, ItemType::TRINKET);
        // The cape is defined as a bag, which gives the tests an item that can go into a bag slot.
        store.AddDef(DEF_CAPE, ItemType::BAG)->bagSize = 10;
        inventory = std::make_unique<CInventory>(&owner, &store, &sender);
        owner.inventory = inventory.get();
        // Slots 0 to 2 exist and only slot 0 is filled, so slot 2 is free for the case that moves
        // a bag there.
        ASSERT_TRUE(inventory->SetBagSlotCount(3));
        ASSERT_TRUE(inventory->SetBag(0, store.CreateItem(900, DEF_BAG)));
        ring = store.CreateItem(ITEM_RING, DEF_RING);
        ring->SetBinding(0, true);  // using it binds it to the character
        ASSERT_TRUE(inventory->AddToInventory(ring, 0, 0));
        bag = store.CreateItem(ITEM_CAPE, DEF_CAPE);
        bag->SetBinding(0, true);
        ASSERT_TRUE(inventory->AddToInventory(bag, 1, 0));
        g_soulbindInventory = inventory.get();
        DlgItemSoulbindSetInventorySource([] { return g_soulbindInventory; });
        // Cleared last, so nothing the setup may have sent is counted as the dialog's request.
        sender.ids.clear();
    }
    void TearDown() override {
        // Taken down in reverse: the dialog while its source still works, then the source and the
        // global, then the owner's pointer, and only then the inventory they all refer to.
        FrameDestroyIfValid(m_dialog);
        DlgItemSoulbindSetInventorySource(nullptr);
        g_soulbindInventory = nullptr;
        owner.inventory = nullptr;
        inventory.reset();
        UiCtlTest::TearDown();
    }
    uint32_t Open(CInvItem* item, uint32_t destType, uint32_t destSlot, uint32_t reason) {
        // The item travels as its address in an integer, so it must outlive the dialog. The
        // parameters themselves last only for this call and have to be read during creation.
        DlgItemSoulbindParams params{reinterpret_cast<uintptr_t>(item), destType, destSlot, reason};
        m_dialog = FrameCreate(m_parent, 0, DLG_ITEM_SOULBIND_DIALOG, DlgItemSoulbindProc, &params);
        return m_dialog;
    }
    uint32_t Box() const { return FrameGetChild(m_dialog, DLG_ITEM_SOULBIND_CHILD_BOX); }
    std::u16string Question() {
        // The question is held as coded text, so it is decoded before the readable form is
        // fetched. The text frame belongs to the box's page, not to the box directly.
        Decode();
        const uint32_t text = FrameGetChild(CtlDialogGetPageFrame(Box()), CTL_MESSAGE_BOX_CHILD_TEXT);
        TArray<char16_t> decoded;
        CtlTextGetDecodedText(text, &decoded);
        // An empty array gives an empty string, so its data is not read as text.
        return decoded.Count() ? std::u16string(decoded.Data()) : std::u16string();
    }

    CFakeOwner owner;
    CInvItemStore store;
    CPackingSender sender;
    std::unique_ptr<CInventory> inventory;
    CInvItem* ring = nullptr;
    CInvItem* bag = nullptr;
    uint32_t m_dialog = 0;
};

// Reasons 1 to 3 always ask about the account; reason 0 asks about the
// binding the use would make (here to the character).
TEST_F(DlgItemSoulbindTest, TheQuestionFollowsTheReasonAndTheUsesBinding) {
    struct Case {
        uint32_t reason;
        const char16_t* question;
    };
    for (const Case& c : {Case{0, u"Bind it to the character?"}, Case{1, u"Bind it to the account?"},
                          Case{2, u"Bind it to the account?"}, Case{3, u"Bind it to the account?"}}) {
        SCOPED_TRACE(c.reason);
        // The same ring is used for every reason. Its binding would be to the character, so the
        // account question for reasons 1 to 3 shows that the reason outweighs the item.
        Open(ring, CharClient::ConstItem::LOCATIONS, UINT32_MAX, c.reason);
        ASSERT_NE(Box(), 0u);
        EXPECT_EQ(Question(), c.question);
        // The exchange zeroes m_dialog before the frame is destroyed, so TearDown is not left with
        // a stale id.
        FrameDestroy(std::exchange(m_dialog, 0u));
    }
}

// What accepting sends: by destination for reason 0 (a bag into its bag
// slot, an item that cannot be equipped bound by its use), the three other
// binding actions' own requests.
TEST_F(DlgItemSoulbindTest, AcceptingSendsTheActionsRequest) {
    struct Case {
        const char* what;
        bool useBag;
        uint32_t destType, destSlot, reason;
        std::vector<uint16_t> sent;
    };
    // The first two rows share reason 0 and differ in item and destination, giving 65 and 66. The
    // last three keep the ring and the destination and change only the reason, giving 73, 74 and
    // 67.
    const Case cases[] = {
        {"bag into bag slot 2", true, CharClient::ConstItem::LOCATION_INVENTORY_BAG_SLOT, 2, 0, {65}},
        {"a ring bound by its use", false, CharClient::ConstItem::LOCATIONS, UINT32_MAX, 0, {66}},
        {"binding action 1", false, CharClient::ConstItem::LOCATIONS, UINT32_MAX, 1, {73}},
        {"binding action 2", false, CharClient::ConstItem::LOCATIONS, UINT32_MAX, 2, {74}},
        {"binding action 3", false, CharClient::ConstItem::LOCATIONS, UINT32_MAX, 3, {67}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sender.ids.clear();
        Open(c.useBag ? bag : ring, c.destType, c.destSlot, c.reason);
        FrameNotify(Box(), CTL_MESSAGE_BOX_NOTIFY_OK, 0, nullptr);
        // The whole list is compared, so a second request would fail the case as surely as a wrong
        // one.
        EXPECT_EQ(sender.ids, c.sent);
        FrameDestroy(std::exchange(m_dialog, 0u));
    }
}

TEST_F(DlgItemSoulbindTest, ARefusalSendsNothingAndTheDialogGoesWithItsBox) {
    Open(ring, CharClient::ConstItem::LOCATIONS, UINT32_MAX, 0);
    const uint32_t dialog = m_dialog;
    FrameNotify(Box(), CTL_MESSAGE_BOX_NOTIFY_CANCEL, 0, nullptr);
    EXPECT_TRUE(sender.ids.empty());
    // Cancel alone leaves the dialog standing; it is the destruction of the box that takes it
    // down.
    EXPECT_TRUE(FrameIsValid(dialog));
    FrameDestroy(Box());
    // Either outcome passes: the id is no longer valid, or the frame still exists but is already
    // being destroyed.
    EXPECT_FALSE(FrameIsValid(dialog) && !FrameIsDestroying(dialog));
    m_dialog = 0;
}

}  // namespace DlgItemSoulbindTestFile
