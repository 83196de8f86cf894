/*
 * Mirrors the controlled character's inventory and the controlled player's wallet into the
 * properties of a web page's module. Bind registers with the interface and character contexts,
 * Attach picks up the current character and player, and Republish rebuilds the bag, item and
 * currency properties as a whole. Later notifications end in Republish, except for two interface
 * flags, which go through PublishOptions. Both publishers return at once without a binder, so a
 * callback outside Bind and Unbind changes nothing on the page. AttachInventory and AttachWallet
 * keep the listener and the stored pointer in step on each switch.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleInventory.h"

#include "Core/Basics/Assert.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"

namespace Ui {

namespace {

constexpr const char16_t* BAG_TYPE_NAMES[] = {u"regular", u"regular_locked", u"vip", u"vip_locked"};
// The wallet's configured currencies the module shows.
constexpr uint32_t WALLET_COINS = CharClient::CURRENCY_CONFIG_COIN;
constexpr uint32_t WALLET_GEMS = CharClient::CURRENCY_CONFIG_PORTAL_WALLET;
constexpr uint32_t WALLET_KARMA = 113;

}  // namespace

// The type indexes the table directly: 2 gives "vip", while 4 and above give null, which Republish
// passes on as a null type. The bound has to grow together with the table.
const char16_t* WebUiBagTypeName(uint32_t type) { return type < 4 ? BAG_TYPE_NAMES[type] : nullptr; }

// Covers a module destroyed without Unbind. After Unbind the four source pointers are null and
// each step does nothing.
WuModuleInventory::~WuModuleInventory() {
    AttachInventory(nullptr);
    AttachWallet(nullptr);
    if (m_context)
        m_context->RemoveNotify(this);
    if (m_ui)
        m_ui->RemoveNotify(this);
}

void WuModuleInventory::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    m_ui = UiContextGet();
    if (m_ui)
        m_ui->AddNotify(this);
    m_context = CharClientContext();
    if (m_context)
        m_context->AddNotify(this);
    // Both contexts must be set by now: Attach reads m_context, and Republish asks m_ui which bags
    // are open.
    Attach();
    Republish();
    PublishOptions();
}

void WuModuleInventory::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    // Cleared before the sources are released, so a callback during the steps below would publish
    // nothing.
    m_binder = nullptr;
    if (m_ui)
        m_ui->RemoveNotify(this);
    m_ui = nullptr;
    if (m_context)
        m_context->RemoveNotify(this);
    m_context = nullptr;
    AttachInventory(nullptr);
    AttachWallet(nullptr);
}

void WuModuleInventory::Attach() {
    CharClient::CCharacter* character = m_context ? m_context->GetControlledCharacter() : nullptr;
    // Without a context, character or inventory this detaches, and the next Republish shows null
    // bags and items.
    AttachInventory(character ? character->GetInventory() : nullptr);
    CharClient::CPlayer* player = m_context ? m_context->GetControlledPlayer() : nullptr;
    AttachWallet(player ? &player->GetCurrencyMgr() : nullptr);
}

void WuModuleInventory::AttachInventory(CharClient::CInventory* inventory) {
    // A context change can lead back to the same inventory; returning here keeps the listener from
    // being registered twice.
    if (inventory == m_inventory)
        return;
    if (m_inventory)
        m_inventory->UnregisterNotify(this, u"WuModuleInventory");
    m_inventory = inventory;
    if (m_inventory)
        m_inventory->RegisterNotify(this, u"WuModuleInventory");
}

void WuModuleInventory::AttachWallet(CharClient::CCurrencyMgr* wallet) {
    if (wallet == m_wallet)
        return;
    if (m_wallet)
        m_wallet->UnregisterNotify(this);
    m_wallet = wallet;
    if (m_wallet)
        m_wallet->RegisterNotify(this);
}

void WuModuleInventory::Republish() {
    if (!m_binder)
        return;
    if (m_inventory) {
        // Stays 0 without an interface context, so the bags then show as closed.
        uint32_t opened = 0;
        if (m_ui)
            m_ui->GetInventoryBagState(&opened);
        TRef<TwWebArray> bags = TwWebNewArray();
        for (uint32_t bag = 0; bag < m_inventory->GetBagSlotCount(); ++bag) {
            const CharClient::CInvItem* item = m_inventory->GetBag(bag);
            if (!item) {
                // The null entry keeps a bag's array index equal to its bag slot. The items array
                // below leaves empty slots out, so its index says nothing about the slot.
                bags->InsertNull(TW_WEB_END);
                continue;
            }
            TRef<TwWebObject> record = TwWebNewObject();
            record->SetObject(u"item", WebUiItemRecord(item, bag).Get());
            const char16_t* type = WebUiBagTypeName(m_inventory->GetBagSlotType(bag));
            record->Set(u"type", type ? TwWebNewString(type) : TwWebNewNull());
            record->SetDouble(u"size", m_inventory->GetBagSize(bag));
            // One bit per bag: opened = 5 (binary 101) marks bags 0 and 2. Bags from 32 up count
            // as closed, because shifting a 32-bit value by 32 or more is undefined.
            record->SetBool(u"opened", bag < 32 && ((opened >> bag) & 1));
            bags->InsertObject(record.Get(), TW_WEB_END);
        }
        TRef<TwWebArray> items = TwWebNewArray();
        const uint32_t slots = m_inventory->GetInventorySlotArrayCount();
        for (uint32_t slot = 0; slot < slots; ++slot)
            if (const CharClient::CInvItem* item = m_inventory->GetInventorySlotItem(slot))
                items->InsertObject(WebUiItemRecord(item, slot).Get(), TW_WEB_END);
        m_binder->SetProperty(u"bags", TwWebNewArrayValue(bags.Get()).Get());
        m_binder->SetProperty(u"items", TwWebNewArrayValue(items.Get()).Get());
    } else {
        m_binder->SetProperty(u"bags", TwWebNewNull().Get());
        m_binder->SetProperty(u"items", TwWebNewNull().Get());
    }
    auto amount = [this](uint32_t entry) {
        // A missing wallet gives null, not 0, so the page can tell it from an empty one.
        return m_wallet ? TwWebNewNumber(m_wallet->GetConfiguredCurrencyAmount(entry)) : TwWebNewNull();
    };
    m_binder->SetProperty(u"coins", amount(WALLET_COINS).Get());
    m_binder->SetProperty(u"gems", amount(WALLET_GEMS).Get());
    // The wallet names no currency of glory, laurels or transmutation
    // charges: they stay null.
    m_binder->SetProperty(u"glory", TwWebNewNull().Get());
    m_binder->SetProperty(u"karma", amount(WALLET_KARMA).Get());
    m_binder->SetProperty(u"laurels", TwWebNewNull().Get());
    m_binder->SetProperty(u"transmutations", TwWebNewNull().Get());
    // Raised once, after the last property is set, so a page that reads them on this event sees
    // one matching state.
    m_binder->TriggerEvent(u"changed");
}

void WuModuleInventory::PublishOptions() {
    if (!m_binder)
        return;
    TRef<TwWebObject> options = TwWebNewObject();
    // Without an interface context both options read as false.
    options->SetBool(u"oneBag", m_ui && m_ui->IsUiFlagSet(WEB_UI_FLAG_ONE_BAG));
    options->SetBool(u"showRarity", m_ui && m_ui->IsUiFlagSet(WEB_UI_FLAG_SHOW_RARITY));
    m_binder->SetProperty(u"options", TwWebNewObjectValue(options.Get()).Get());
    m_binder->TriggerEvent(u"optionsChanged");
}

void WuModuleInventory::OnControlledCharacterChanged(CharClient::CCharacter*) {
    Attach();
    Republish();
}
void WuModuleInventory::OnControlledPlayerChanged(CharClient::CPlayer*) {
    Attach();
    Republish();
}

void WuModuleInventory::OnItemListReceived(CharClient::CCharacter*, const CharClient::InvItemListEntry*, uint32_t,
                                           uint32_t, uint32_t) {
    Republish();
}
void WuModuleInventory::OnItemAdded(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t, uint32_t) {
    Republish();
}
void WuModuleInventory::OnItemsSwapped(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) {
    Republish();
}
void WuModuleInventory::OnItemRemoved(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t) {
    Republish();
}
void WuModuleInventory::OnItemMoved(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) { Republish(); }
void WuModuleInventory::OnItemDataChanged(CharClient::CCharacter*, uint32_t, uint32_t, uint32_t) { Republish(); }
void WuModuleInventory::OnBagChanged(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t) { Republish(); }
void WuModuleInventory::OnBagSlotCountChanged(CharClient::CCharacter*, uint32_t, uint32_t) { Republish(); }
void WuModuleInventory::OnInventoryDestroyed(CharClient::CCharacter*) {
    // Detach first: Republish would otherwise read the inventory that is going away.
    AttachInventory(nullptr);
    Republish();
}

void WuModuleInventory::OnCurrencyChanged(CharClient::CCurrencyMgr*, uint32_t, uint32_t) { Republish(); }
void WuModuleInventory::OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr*) {
    // Same order as for the inventory. The currencies turn null while bags and items stay.
    AttachWallet(nullptr);
    Republish();
}

void WuModuleInventory::OnUiFlagChanged(unsigned flag, bool) {
    if (flag == WEB_UI_FLAG_ONE_BAG || flag == WEB_UI_FLAG_SHOW_RARITY)
        PublishOptions();
}
void WuModuleInventory::OnInventoryBagStateChanged() { Republish(); }

}  // namespace Ui
