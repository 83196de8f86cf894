// The inventory module: bags, items and wallet republished with "changed",
// null without a character or player, and the two interface options.

#include <gtest/gtest.h>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleInventory.h"
#include "Vara/Ui/UiContext.h"
#include "tests/Vara/Ui/Services/WebUi/WebUiModulePage.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

using namespace Ui;
using web_ui_module_page::CModulePage;

namespace {

class WebUiInventoryTest : public WorldContextTest {};

TEST_F(WebUiInventoryTest, TheWalletAndBagsFollowTheControlledPlayerAndCharacter) {
    CharClient::CContext* characters = CharClientContext();
    ASSERT_NE(characters, nullptr);
    CModulePage page(u"vl2/inventory", new WuModuleInventory);
    // Character select: nothing to show, and the page still hears it.
    EXPECT_EQ(page.Property("bags"), "null");
    EXPECT_EQ(page.Property("items"), "null");
    EXPECT_EQ(page.Property("coins"), "null");
    // Position 1 is the character right after the opening brace, so this pins oneBag as the
    // object's first key as well as its presence.
    EXPECT_EQ(page.Property("options").find("\"oneBag\":"), 1u);
    // Both events come from binding inside the page's constructor, as nothing has changed since
    // and the list was not cleared.
    EXPECT_EQ(page.events, (std::vector<std::string>{"changed", "optionsChanged"}));

    CharClient::CPlayer* player = characters->PlayerCreate(3, u"Ayla", Guid{}, 0);
    characters->SetControlledPlayer(player);
    const uint32_t coin = CharClient::CCurrencyMgr::GetConfiguredCurrency(CharClient::CURRENCY_CONFIG_COIN);
    player->GetCurrencyMgr().SetCurrencyAmount(coin, 500);
    EXPECT_EQ(page.Property("coins"), "500");
    // Drops what binding, taking control and the first amount raised, so the next check sees the
    // events of one wallet change.
    page.events.clear();
    player->GetCurrencyMgr().SetCurrencyAmount(coin, 420);  // spent 80
    EXPECT_EQ(page.Property("coins"), "420");
    EXPECT_EQ(page.events, std::vector<std::string>{"changed"});
    // Null although a player is controlled, so a null amount does not by itself mean that no
    // player is there.
    EXPECT_EQ(page.Property("laurels"), "null");

    characters->SetControlledPlayer(nullptr);
    EXPECT_EQ(page.Property("coins"), "null");
    // Once unbound, the wallet's changes reach no page.
    characters->SetControlledPlayer(player);
    page.Close();
    // The records outlive Close, so they are emptied here to leave the next amount as the sole
    // possible source of an event.
    page.events.clear();
    player->GetCurrencyMgr().SetCurrencyAmount(coin, 1);
    EXPECT_TRUE(page.events.empty());
    // Control is given up before the removal, so the context is not left controlling a player that
    // is gone.
    characters->SetControlledPlayer(nullptr);
    characters->PlayerRemove(player);
}

TEST_F(WebUiInventoryTest, OnlyTheTwoDisplayOptionsRaiseOptionsChanged) {
    UiStartup();
    Ui::CContext* ui = UiContextGet();
    ASSERT_NE(ui, nullptr);
    CModulePage page(u"vl2/inventory", new WuModuleInventory);
    page.events.clear();
    ui->SetUiFlagOverride(WEB_UI_FLAG_ONE_BAG, true);
    // Comparing the whole list also proves that no "changed" came along with it.
    EXPECT_EQ(page.events, std::vector<std::string>{"optionsChanged"});
    EXPECT_NE(page.Property("options").find("\"oneBag\":true"), std::string::npos);
    ui->SetUiFlagOverride(WEB_UI_FLAG_SHOW_RARITY, true);
    EXPECT_NE(page.Property("options").find("\"showRarity\":true"), std::string::npos);
    page.events.clear();
    // 13 is neither of the two display flags, so its change must pass the page by.
    ui->SetUiFlagOverride(13, true);
    EXPECT_TRUE(page.events.empty());
    // The overrides sit in the UI context, not in the page, and would stay after this test.
    // Clearing them also has to republish the options, which the last check reads.
    for (unsigned flag : {13u, WEB_UI_FLAG_ONE_BAG, WEB_UI_FLAG_SHOW_RARITY})
        ui->ClearUiFlagOverride(flag);
    EXPECT_NE(page.Property("options").find("\"oneBag\":false"), std::string::npos);
}

TEST(WebUiInventoryNames, BagTypes) {
    EXPECT_EQ(web_ui_module_page::PageNarrow(WebUiBagTypeName(0)), "regular");
    EXPECT_EQ(web_ui_module_page::PageNarrow(WebUiBagTypeName(3)), "vip_locked");
    // An unnamed type gives a null pointer, not a fallback text, so callers have to test for it.
    EXPECT_EQ(WebUiBagTypeName(4), nullptr);
}

}  // namespace
