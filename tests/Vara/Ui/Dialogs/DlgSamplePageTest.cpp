// The inventory's wallet row over the character client's contexts: coins
// and karma from the controlled player's wallet (as the server reports
// them, kept up to date while the page is open), gems from the portal's
// currency, and the account bonuses the server reports, summed by kind.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Text/TextInt.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Ui/Dialogs/DlgSamplePage.h"
#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"
#include "Vara/Ui/Widgets/Common/Meter/IconValueMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/KarmaMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

constexpr uint32_t COIN = 1, KARMA = 2, GEMS = 4;

// The configuration's currency entries.
class WalletConfig final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        const uint32_t id = entry == DLG_SAMPLE_WALLET_COIN    ? COIN
                            : entry == DLG_SAMPLE_WALLET_KARMA ? KARMA
                            : entry == DLG_SAMPLE_WALLET_GEMS  ? GEMS
                                                               : 0;
        if (!id)
            return nullptr;
        m_cell = ContentValueCell{Content::CONTENT_TYPE_INTEGER, 0, {}};
        std::memcpy(m_cell.payload, &id, sizeof id);
        return &m_cell;
    }

private:
    ContentValueCell m_cell{};
};

class InventoryWallet : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        CharCliLocalOn<UiCtlTest>::SetUp();
        // One property context for both: the character client's takes the
        // slots the frames' texts filled in their own (lent, given back
        // before it goes).
        m_ownText = m_prop->slots[PROP_SLOT_TEXT];
        m_prop->slots[PROP_SLOT_TEXT] = m_context->slots[PROP_SLOT_TEXT];
        ContentConfigSetTable(&m_config);
        ASSERT_NE(JoinLocalPlayer(1, 40), nullptr);
    }
    void TearDown() override {
        ContentConfigSetTable(nullptr);
        m_prop->slots[PROP_SLOT_TEXT] = m_ownText;
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    static std::string Bonuses() {
        const float a = 5, b = 2.5f;
        uint32_t wa, wb;
        std::memcpy(&wa, &a, 4);
        std::memcpy(&wb, &b, 4);
        return MsgPeerWriter(81).Packed(1).Byte(3).Packed(85).Dword(wa).Packed(72).Dword(wb).Packed(99).Dword(wa);
    }
    template <class T>
    static T* Child(uint32_t page, uint32_t code) {
        const uint32_t child = FrameGetChild(page, code);
        return child ? static_cast<T*>(FrameGetInstance(child)) : nullptr;
    }
    WalletConfig m_config;
    void* m_ownText = nullptr;
};

TEST_F(InventoryWallet, TheWalletRowShowsTheWalletAndFollowsIt) {
    ASSERT_TRUE(Feed(Pair(166, COIN, 180) + Pair(166, KARMA, 1250) + Bonuses()));
    const uint32_t page = FrameCreate(m_parent, 0, 5, DlgSampleInventoryProc, nullptr);
    FrameSetPosSize(page, Coord2f{10, 10}, Coord2f{360, 240});
    Update();
    ASSERT_NE(Child<Ui::MoneyMeter>(page, DLG_SAMPLE_PAGE_COINS), nullptr);
    EXPECT_EQ(Child<Ui::MoneyMeter>(page, DLG_SAMPLE_PAGE_COINS)->GetAmount(), 180u);
    EXPECT_EQ(Child<Ui::KarmaMeter>(page, DLG_SAMPLE_PAGE_KARMA)->GetAmount(), 1250u);
    EXPECT_EQ(Ui::IconValueMeterGet(FrameGetChild(page, DLG_SAMPLE_PAGE_GEMS))->GetAmount(), 0u)
        << "the portal reports the gems; the game server's 166 never sets them";
    // Kinds 85 and 72: two entries; kind 99 is none of the four.
    EXPECT_EQ(Child<Ui::AccountBonusSummary>(page, DLG_SAMPLE_PAGE_BONUSES)->GetChildCount(), 2u);
    // No items known: no count.
    EXPECT_EQ(FrameGetChild(page, DLG_SAMPLE_PAGE_ITEM_COUNT), 0u);

    // The wallet changes while the page is open; gems from the game server
    // are refused.
    ASSERT_TRUE(Feed(Pair(166, COIN, 12345) + Pair(166, GEMS, 800)));
    EXPECT_EQ(Child<Ui::MoneyMeter>(page, DLG_SAMPLE_PAGE_COINS)->GetAmount(), 12345u);
    EXPECT_EQ(Ui::IconValueMeterGet(FrameGetChild(page, DLG_SAMPLE_PAGE_GEMS))->GetAmount(), 0u);
    // The page goes before the wallet: it stops listening (the wallet's next
    // change reaches no page).
    FrameDestroy(page);
    Update();
    ASSERT_TRUE(Feed(Pair(166, COIN, 1)));
}

// Leaving or quitting the game with the inventory open: the player and its
// wallet go first, the page lets go of the wallet and shows none, and goes
// later.
TEST_F(InventoryWallet, ThePageLetsGoOfAWalletThatGoesBeforeIt) {
    ASSERT_TRUE(Feed(Pair(166, COIN, 180)));
    const uint32_t page = FrameCreate(m_parent, 0, 5, DlgSampleInventoryProc, nullptr);
    FrameSetPosSize(page, Coord2f{10, 10}, Coord2f{360, 240});
    Update();
    ASSERT_EQ(Child<Ui::MoneyMeter>(page, DLG_SAMPLE_PAGE_COINS)->GetAmount(), 180u);
    Context()->RemoveAll();
    EXPECT_EQ(Child<Ui::MoneyMeter>(page, DLG_SAMPLE_PAGE_COINS)->GetAmount(), 0u);
    FrameDestroy(page);
    Update();
}

}  // namespace
