/*
 * Ties one web page's binder to four notification sources: the character context, the inventory,
 * the wallet and the interface. The two contexts are held from Bind to Unbind, while the inventory
 * and wallet are exchanged whenever the controlled character or player changes. The module only
 * observes these objects and never deletes them.
 */
#pragma once
// "vl2/inventory": the controlled character's bags and items and the
// controlled player's wallet as module properties, republished with
// "changed" on every change, and two display options of the interface
// ("options", with "optionsChanged"). No functions.

#include <cstdint>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Ui/UiContext.h"

namespace Ui {

// The interface flags "options" shows.
constexpr unsigned WEB_UI_FLAG_ONE_BAG = 12;
constexpr unsigned WEB_UI_FLAG_SHOW_RARITY = 36;

// "regular", "regular_locked", "vip", "vip_locked"; null for other types.
const char16_t* WebUiBagTypeName(uint32_t type);

// The notification interfaces are private bases, so only the module itself can register as a
// listener.
class WuModuleInventory final : public IWebModule,
                                private CharClient::IContextNotify,
                                private CharClient::IInventoryNotify,
                                private CharClient::ICurrencyMgrNotify,
                                private IUiManagerNotify {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;
    // Rebuilds everything but the options; does nothing while no page is bound.
    void Republish();

private:
    // Private, so the module cannot be a local variable or be deleted through this type.
    ~WuModuleInventory() override;
    void Attach();
    void AttachInventory(CharClient::CInventory* inventory);
    void AttachWallet(CharClient::CCurrencyMgr* wallet);
    void PublishOptions();

    // Character context
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
    // Inventory
    void OnItemListReceived(CharClient::CCharacter*, const CharClient::InvItemListEntry*, uint32_t, uint32_t,
                            uint32_t) override;
    void OnItemAdded(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t, uint32_t) override;
    void OnItemsSwapped(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) override;
    void OnItemRemoved(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t) override;
    void OnItemMoved(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) override;
    void OnItemDataChanged(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t) override;
    void OnBagChanged(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t) override;
    void OnBagSlotCountChanged(CharClient::CCharacter*, uint32_t, uint32_t) override;
    void OnInventoryDestroyed(CharClient::CCharacter*) override;
    // Wallet
    void OnCurrencyChanged(CharClient::CCurrencyMgr*, uint32_t, uint32_t) override;
    void OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr*) override;
    // Interface
    void OnUiFlagChanged(unsigned flag, bool value) override;
    void OnInventoryBagStateChanged() override;

    // Null outside Bind and Unbind; both publishers use that as their test for a bound page.
    TwWebBinder* m_binder = nullptr;
    CharClient::CContext* m_context = nullptr;
    Ui::CContext* m_ui = nullptr;
    // Non-null exactly while the module is registered as its listener, so change it only through
    // AttachInventory.
    CharClient::CInventory* m_inventory = nullptr;
    // The same rule holds here, with AttachWallet.
    CharClient::CCurrencyMgr* m_wallet = nullptr;
};

}  // namespace Ui
