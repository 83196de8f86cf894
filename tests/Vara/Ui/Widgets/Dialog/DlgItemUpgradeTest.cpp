// The upgrade confirmation over a real inventory whose requests are packed
// as the game connection would: which upgrade places it offers and which
// it preselects, the slot Apply sends, the summary following the choice and
// the binding, one request however often Apply is pressed, and Cancel.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Widgets/Dialog/DlgItemUpgrade.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgItemUpgradeTestFile {

using CharClient::CFakeOwner;
using CharClient::CInventory;
using CharClient::CInvItem;
using CharClient::CInvItemDef;
using CharClient::CInvItemStore;
using CharClient::CPackingSender;
namespace ItemType = CharClient::ItemType;

inline CInventory* g_upgradeInventory = nullptr;
inline std::map<uint32_t, ItemConstDef>* g_upgradeDefs = nullptr;

constexpr uint32_t DEF_BAG = 1, DEF_COAT = 2, DEF_GREATSWORD = 3, DEF_SIGIL = 4, DEF_GEM = 5, DEF_OLD = 6;
constexpr uint32_t ITEM_TARGET = 10, ITEM_COMPONENT = 11;

class DlgItemUpgradeTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {DLG_ITEM_UPGRADE_TEXT_REPLACES, u"Replaces."},
                 {DLG_ITEM_UPGRADE_TEXT_ADDS, u"Adds."},
                 {DLG_ITEM_UPGRADE_TEXT_BINDS, u"Binds"},
                 {DLG_ITEM_UPGRADE_TEXT_SEPARATOR, u" / "}})
            m_strings.Set(0, id, text);
        store.AddDef(DEF_BAG, ItemType::BAG)->bagSize = 20;
        for (uint32_t def : {DEF_COAT, DEF_GREATSWORD})
            store.AddDef(def, def == DEF_COAT ? ItemType::ARMOR : ItemType::WEAPON)->upgradeSlotMask = 0xFF;
        for (uint32_t def : {DEF_SIGIL, DEF_GEM, DEF_OLD})
            store.AddDef(def, ItemType::UPGRADE_COMPONENT);
        // The item rules' view: a coat with infusion slots of kinds 4, 4, 8
        // and 4; a two-handed weapon with none; a sigil (no slot kind) and
        // a gem of kind 4.
        ItemConstDef coat;
        coat.itemType = ConstItem::ITEM_TYPE_ARMOR;
        coat.infusionSlotCount = 4;
        coat.infusionSlotFlags[0] = 4, coat.infusionSlotFlags[1] = 4, coat.infusionSlotFlags[2] = 8,
        coat.infusionSlotFlags[3] = 4;
        ItemConstDef greatsword;
        greatsword.itemType = ConstItem::ITEM_TYPE_WEAPON;
        greatsword.weaponType = 1;
        ItemConstDef sigil, gem;
        sigil.itemType = gem.itemType = ConstItem::ITEM_TYPE_UPGRADE_COMPONENT;
        gem.infusionSlotMask = 4;
        defs = {{DEF_COAT, coat}, {DEF_GREATSWORD, greatsword}, {DEF_SIGIL, sigil}, {DEF_GEM, gem}, {DEF_OLD, sigil}};
        g_upgradeDefs = &defs;
        DlgItemUpgradeSetDefReader([](const CInvItem* item, ItemConstDef* def) {
            const auto it = g_upgradeDefs->find(item->GetDef()->id);
            return it != g_upgradeDefs->end() && (*def = it->second, true);
        });
        inventory = std::make_unique<CInventory>(&owner, &store, &sender);
        owner.inventory = inventory.get();
        ASSERT_TRUE(inventory->SetBagSlotCount(1));
        ASSERT_TRUE(inventory->SetBag(0, store.CreateItem(900, DEF_BAG)));
        g_upgradeInventory = inventory.get();
        DlgItemUpgradeSetInventorySource([] { return g_upgradeInventory; });
    }
    void TearDown() override {
        FrameDestroyIfValid(m_dialog);
        DlgItemUpgradeSetInventorySource(nullptr);
        DlgItemUpgradeSetDefReader(nullptr);
        g_upgradeInventory = nullptr;
        g_upgradeDefs = nullptr;
        owner.inventory = nullptr;
        inventory.reset();
        UiCtlTest::TearDown();
    }
    // The target (bound already unless said) and the component in the bag.
    void Give(uint32_t targetDef, uint32_t componentDef, bool bound = true) {
        target = store.CreateItem(ITEM_TARGET, targetDef);
        target->SetBinding(bound ? 2 : 0, false);
        component = store.CreateItem(ITEM_COMPONENT, componentDef);
        ASSERT_TRUE(inventory->AddToInventory(target, 0, 0));
        ASSERT_TRUE(inventory->AddToInventory(component, 1, 0));
        sender.sent.clear();
    }
    uint32_t Open() {
        DlgItemUpgradeParams params{target, component};
        m_dialog = FrameCreate(m_parent, 0, DLG_ITEM_UPGRADE_DIALOG, DlgItemUpgradeProc, &params);
        Update();
        return m_dialog;
    }
    uint32_t Options() const {
        uint32_t n = 0;
        while (FrameGetChild(m_dialog, DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + n))
            ++n;
        return n;
    }
    // Which option shows the selection (-1: none).
    int Highlighted() const {
        for (uint32_t i = 0; i < Options(); ++i) {
            const uint32_t option = FrameGetChild(m_dialog, DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + i);
            if (FrameIsShown(FrameGetChild(option, DLG_ITEM_UPGRADE_OPTION_SELECTED)))
                return static_cast<int>(i);
        }
        return -1;
    }
    std::u16string Summary() {
        Decode();
        TArray<char16_t> decoded;
        CtlTextGetDecodedText(FrameGetChild(m_dialog, DLG_ITEM_UPGRADE_CHILD_SUMMARY), &decoded);
        return decoded.Count() ? std::u16string(decoded.Data()) : std::u16string();
    }
    void Click(uint32_t code) { FrameNotify(FrameGetChild(m_dialog, code), CTL_BTN_NOTIFY_CLICKED, 0, nullptr); }
    void Pick(uint32_t option) {
        FrameMsgSend(FrameFromId(FrameGetChild(m_dialog, DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + option)),
                     FRAME_MSG_MOUSE_DOWN, nullptr, nullptr);
    }
    bool Closed() const { return !FrameIsValid(m_dialog) || FrameIsDestroying(m_dialog); }

    CFakeOwner owner;
    CInvItemStore store;
    CPackingSender sender;
    std::unique_ptr<CInventory> inventory;
    std::map<uint32_t, ItemConstDef> defs;
    CInvItem* target = nullptr;
    CInvItem* component = nullptr;
    uint32_t m_dialog = 0;
};

// The places offered, the one chosen first and the slot Apply sends (77:
// target, component, slot): a plain component on a one-position item has
// no choice and goes to slot 0; on a two-handed weapon it chooses between
// the two positions; a gem of kind 4 on the coat lists the three kind-4
// slots and preselects the first empty one; with a single kind-4 slot
// there is nothing to choose and that slot is sent.
TEST_F(DlgItemUpgradeTest, ThePlacesOfferedAndTheSlotApplySends) {
    struct Case {
        const char* what;
        uint32_t targetDef, componentDef;
        std::vector<const CInvItemDef*> infusions;
        uint32_t singleSlotFlags;  // non-zero: the coat's slots become {8, this}
        uint32_t options;
        int highlighted;
        uint8_t slot;
    };
    const CInvItemDef* old = store.FindItemDef(DEF_OLD);
    const Case cases[] = {
        {"sigil on the coat", DEF_COAT, DEF_SIGIL, {}, 0, 0, -1, 0},
        {"sigil on the greatsword", DEF_GREATSWORD, DEF_SIGIL, {}, 0, 2, 0, 0},
        {"gem on the coat, slot 0 taken", DEF_COAT, DEF_GEM, {old, nullptr, nullptr, nullptr}, 0, 3, 1, 1},
        {"gem on the coat, all taken", DEF_COAT, DEF_GEM, {old, old, nullptr, old}, 0, 3, 0, 0},
        {"gem on a coat with one kind-4 slot", DEF_COAT, DEF_GEM, {}, 4, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemConstDef& coat = defs[DEF_COAT];
        const ItemConstDef saved = coat;
        if (c.singleSlotFlags) {
            coat.infusionSlotCount = 2;
            coat.infusionSlotFlags[0] = 8, coat.infusionSlotFlags[1] = c.singleSlotFlags;
        }
        Give(c.targetDef, c.componentDef);
        for (const CInvItemDef* infusion : c.infusions)
            target->GetUpgradeList().Add(infusion);
        ASSERT_NE(Open(), 0u);
        EXPECT_EQ(Options(), c.options);
        EXPECT_EQ(FrameGetChild(m_dialog, DLG_ITEM_UPGRADE_CHILD_LABEL) != 0, c.options != 0);
        EXPECT_EQ(Highlighted(), c.highlighted);
        Click(DLG_ITEM_UPGRADE_CHILD_APPLY);
        EXPECT_EQ(sender.sent, (std::vector<std::vector<uint8_t>>{{77, 0, ITEM_TARGET, ITEM_COMPONENT, c.slot}}));
        EXPECT_TRUE(Closed());
        FrameDestroyIfValid(std::exchange(m_dialog, 0u));
        ASSERT_TRUE(inventory->RemoveItem(target) && inventory->RemoveItem(component));
        coat = saved;
    }
}

// An occupied slot's line is the colour span around the upgrade's name (its
// second string), an empty one names the slot's kind.
TEST_F(DlgItemUpgradeTest, AnOccupiedSlotsLineNamesItsUpgradeInItsColour) {
    m_strings.Set(0, DLG_ITEM_UPGRADE_TEXT_COLORED, u"[%str1%|%str2%]");
    m_strings.Set(0, 49787, u"(unnamed)");
    m_strings.Set(0, DLG_ITEM_UPGRADE_TEXT_EMPTY_SLOT, u"empty %str1%");
    m_strings.Set(0, 216671, u"kind 4");
    Give(DEF_COAT, DEF_GEM);
    target->GetUpgradeList().Add(store.FindItemDef(DEF_OLD));
    Open();
    ASSERT_EQ(Options(), 3u);
    Decode();
    std::vector<std::u16string> lines;
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t option = FrameGetChild(m_dialog, DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + i);
        TArray<char16_t> decoded;
        CtlTextGetDecodedText(FrameGetChild(option, DLG_ITEM_UPGRADE_OPTION_TEXT), &decoded);
        lines.push_back(decoded.Count() ? std::u16string(decoded.Data()) : std::u16string());
    }
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"[#8ab4ff|(unnamed)]", u"empty kind 4"}));
}

// An item the server sent without its infusion list: the component of a
// slot kind replaces nothing.
TEST_F(DlgItemUpgradeTest, AnItemWithoutItsInfusionListHasNothingReplaced) {
    Give(DEF_COAT, DEF_GEM);
    ASSERT_TRUE(target->GetUpgradeList().Count() == 0);
    Open();
    EXPECT_EQ(Summary(), u"Adds.");
}

// On the two-handed weapon the summary follows the position chosen: the
// first is empty, the second holds a sigil; the highlight moves with it
// and Apply sends the chosen position.
TEST_F(DlgItemUpgradeTest, ChoosingTheSecondPositionTellsWhatItReplaces) {
    Give(DEF_GREATSWORD, DEF_SIGIL);
    target->SetUpgrade(1, store.FindItemDef(DEF_OLD));
    Open();
    EXPECT_EQ(Summary(), u"Adds.");
    Pick(1);
    EXPECT_EQ(Highlighted(), 1);
    EXPECT_EQ(Summary(), u"Replaces.");
    EXPECT_EQ(DlgItemUpgradeSelectedSlot(m_dialog), 1u);
    Click(DLG_ITEM_UPGRADE_CHILD_APPLY);
    EXPECT_EQ(sender.sent, (std::vector<std::vector<uint8_t>>{{77, 0, ITEM_TARGET, ITEM_COMPONENT, 1}}));
}

// An item not bound yet warns that it will be; Apply sends one request
// and closes; Cancel sends nothing and closes.
TEST_F(DlgItemUpgradeTest, AnUnboundItemIsWarnedAboutAndApplySendsOnce) {
    m_strings.Set(0, DLG_ITEM_UPGRADE_TEXT_BINDING_ACCOUNT, u"account");
    Give(DEF_COAT, DEF_SIGIL, false);
    Open();
    EXPECT_EQ(Summary(), u"Binds / Adds.");
    const uint32_t apply = FrameGetChild(m_dialog, DLG_ITEM_UPGRADE_CHILD_APPLY);
    for (int press = 0; press < 2; ++press)
        if (FrameIsValid(apply))
            FrameNotify(apply, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(sender.sent.size(), 1u);
    EXPECT_TRUE(Closed());

    FrameDestroyIfValid(std::exchange(m_dialog, 0u));
    sender.sent.clear();
    Open();
    Click(DLG_ITEM_UPGRADE_CHILD_CANCEL);
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_TRUE(Closed());
}

}  // namespace DlgItemUpgradeTestFile
