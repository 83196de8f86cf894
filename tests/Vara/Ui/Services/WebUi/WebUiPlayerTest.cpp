// The player module: the controlled player's facts as properties, gone
// while there is no player, and published again when the player changes.

#include <gtest/gtest.h>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModulePlayer.h"
#include "tests/Vara/Ui/Services/WebUi/WebUiModulePage.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

using namespace Ui;
using web_ui_module_page::CModulePage;

namespace {

// Checks the player module against a live character context: the test creates players and switches
// the controlled one, and a recording page shows the properties and events that the module
// publishes in response.
class WebUiPlayerTest : public WorldContextTest {};

TEST_F(WebUiPlayerTest, ThePlayersFactsFollowTheControlledPlayer) {
    CharClient::CContext* characters = CharClientContext();
    ASSERT_NE(characters, nullptr);
    CModulePage page(u"vl2/player", new WuModulePlayer);
    // No player yet (character select): only the account-wide facts.
    EXPECT_EQ(page.Property("name"), "<unset>");
    EXPECT_EQ(page.Property("playerId"), "<unset>");
    EXPECT_EQ(page.Property("character"), "null");
    EXPECT_EQ(page.Property("language"), "\"English\"");
    EXPECT_EQ(page.Property("features"), "{}");
    EXPECT_EQ(page.Property("portalUserId").size(), 38u);  // a quoted GUID
    // Binding without a player still announces itself, exactly once.
    EXPECT_EQ(page.events, std::vector<std::string>{"changed"});

    CharClient::CPlayer* ayla = characters->PlayerCreate(7, u"Ayla", Guid{}, 0);
    // Creating a player is not enough for the page; the facts are read after the player becomes
    // the controlled one.
    characters->SetControlledPlayer(ayla);
    EXPECT_EQ(page.Property("name"), "\"Ayla\"");
    EXPECT_EQ(page.Property("playerId"), "7");
    EXPECT_EQ(page.Property("isEconomyRestricted"), "false");
    EXPECT_EQ(page.Property("restrictionLiftTime"), "0");
    EXPECT_EQ(page.events.back(), "changed");

    // Goes straight from one player to the next, with no empty state between, so the old name must
    // be replaced and not just filled in.
    CharClient::CPlayer* brom = characters->PlayerCreate(8, u"Brom", Guid{}, 0);
    characters->SetControlledPlayer(brom);
    EXPECT_EQ(page.Property("name"), "\"Brom\"");
    characters->SetControlledPlayer(nullptr);
    EXPECT_EQ(page.Property("name"), "<unset>");
    EXPECT_EQ(page.Property("auth2fEnabled"), "<unset>");

    // An unbound page hears nothing more.
    page.Close();
    // The count is taken after closing, so an event sent by the closing itself would not disturb
    // the comparison.
    const size_t heard = page.events.size();
    characters->SetControlledPlayer(ayla);
    EXPECT_EQ(page.events.size(), heard);
    // Control is given up before the players are removed, so the context does not keep a removed
    // one as controlled.
    characters->SetControlledPlayer(nullptr);
    characters->PlayerRemove(ayla);
    characters->PlayerRemove(brom);
}

// The names run up to 18; the first number past them gives null and no placeholder text.
TEST(WebUiPlayerNames, MapTypesAndLanguages) {
    EXPECT_EQ(web_ui_module_page::PageNarrow(WebUiMapTypeName(0)), "redirect");
    EXPECT_EQ(web_ui_module_page::PageNarrow(WebUiMapTypeName(5)), "public");
    EXPECT_EQ(web_ui_module_page::PageNarrow(WebUiMapTypeName(18)), "wvw");
    EXPECT_EQ(WebUiMapTypeName(19), nullptr);
    EXPECT_EQ(web_ui_module_page::PageNarrow(WebUiLanguageName(5)), "ChineseSimplified");
}

}  // namespace
