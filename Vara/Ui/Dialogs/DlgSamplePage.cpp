// The stand-in pages of the hero dialog, the inventory, the mail dialog,
// the loot window (with the slots of what it offers), the vendor and
// group finding.

#include "Vara/Ui/Dialogs/DlgSamplePage.h"

#include "Core/Basics/Bytes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemImage.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"
#include "Vara/Ui/Widgets/Common/Meter/IconValueMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/KarmaMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/Ui/Widgets/ChangeAppearance/ChangeAppearanceItem.h"
#include "Vara/Ui/Widgets/Dialog/DlgItemSoulbind.h"
#include "Vara/Ui/Widgets/Dialog/DlgItemUpgrade.h"
#include "Vara/Ui/Widgets/Dialog/DlgMegaphone.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/World/Loot/LootCliContext.h"

namespace {

// Builds placeholder dialog pages, each a title and a one-line description laid out from
// constants, with the loot and inventory pages adding live game data on top. The proc functions at
// the end route frame messages to one controller class per page, and the two richer classes call
// the shared base first when they create and arrange. Both register with a game context or wallet
// on creation and must unregister before they go, because the notifier holds a pointer to the
// page. Clicks arrive as frame messages and open other dialogs or menus, with items looked up
// again at that moment rather than kept by pointer.
struct SamplePage {
    const char16_t* title;
    const char16_t* line;
    uint32_t layout;
};
constexpr SamplePage HERO = {u"Hero", u"Equipment, skills and story", 4};
constexpr SamplePage INVENTORY = {u"Inventory", u"Bags and wallet", 7};
constexpr SamplePage MAIL = {u"Mail", u"A letter to write", 12};
// Dialogs without a saved layout open where their kind places them.
constexpr uint32_t NO_LAYOUT = UINT32_MAX;
constexpr SamplePage LOOT = {u"Loot", u"What was found, to take", NO_LAYOUT};
constexpr SamplePage VENDOR = {u"Vendor", u"Wares to buy and sell", NO_LAYOUT};
constexpr SamplePage GROUP_FINDING = {u"Group finding", u"Groups looking for members", NO_LAYOUT};

constexpr float PAGE_WIDTH = 360;
constexpr float PAGE_HEIGHT = 240;
constexpr float LINE_HEIGHT = 28;
constexpr float MARGIN = 12;

// The coded text is a temporary that lives only until the end of this statement, so the pointer
// handed over is good for the call alone.
void SetLiteral(uint32_t frame, const char16_t* text) {
    CtlTextSetCodedText(frame, UiLiteral(text).Data());
}

// The page text is a template argument, so each page becomes its own controller type without any
// stored data. A reference argument needs an object with static storage, which is why the pages
// are namespace constants.
template <const SamplePage& PAGE>
class CSamplePage : public CCtlController {
public:
    // Derived pages call this first, so the title and line exist before their own children. The
    // layout slot goes to the parent frame, so a page without a parent, or with NO_LAYOUT, binds
    // nothing.
    void OnCreate(void*) override {
        const uint32_t title = FrameCreate(m_frameId, 0, DLG_SAMPLE_PAGE_TITLE, CtlTextProc, nullptr);
        CtlTextSetFont(title, 1);
        SetLiteral(title, PAGE.title);
        const uint32_t line = FrameCreate(m_frameId, 0, DLG_SAMPLE_PAGE_LINE, CtlTextProc, nullptr);
        SetLiteral(line, PAGE.line);
        if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && PAGE.layout != NO_LAYOUT)
            CtlDialogSetLayoutSlot(dialog, PAGE.layout);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{PAGE_WIDTH, PAGE_HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top of the page down (y grows upward).
        const float width = record->width - 2 * MARGIN;
        // At the native 360 x 240 the title's bottom edge is 240 - 12 - 28 = 200 and the line's is
        // 172, both 336 wide.
        FrameSetPosSize(FrameGetChild(m_frameId, DLG_SAMPLE_PAGE_TITLE),
                        Coord2f{MARGIN, record->height - MARGIN - LINE_HEIGHT}, Coord2f{width, LINE_HEIGHT});
        FrameSetPosSize(FrameGetChild(m_frameId, DLG_SAMPLE_PAGE_LINE),
                        Coord2f{MARGIN, record->height - MARGIN - 2 * LINE_HEIGHT}, Coord2f{width, LINE_HEIGHT});
    }
};

// The loot window's page also shows what the lootable being looted offers,
// one item slot each, whose hover shows the item's tooltip and whose right
// click opens the item menu of its definition. It follows the loot context:
// the window closes when its lootable is closed by the server, removed,
// passes to another player, or every lootable is dropped.
class CLootSamplePage final : public CSamplePage<LOOT>, public LootClient::IContextNotify {
public:
    // Slots are built once, from the lootable being looted at this moment; later changes to its
    // items are not followed. Without a loot context, a lootable or an item context the page keeps
    // just its title and line.
    void OnCreate(void* createParam) override {
        CSamplePage<LOOT>::OnCreate(createParam);
        if (const uint32_t dialog = FrameGetParent(m_frameId))
            CtlDialogSetBackgroundBase(dialog, DLG_SAMPLE_LOOT_BACKGROUND_BASE);
        // Kept so that OnDestroy can tell whether the context it registered with is still the
        // current one.
        m_loot = LootClient::LootClientContext();
        const LootClient::CLootable* lootable = m_loot ? m_loot->GetLootingLootable() : nullptr;
        // Set before registering, so that a notification already finds the lootable it has to be
        // compared with.
        m_lootable = lootable;
        if (m_loot)
            m_loot->RegisterNotify(this);
        ItemClient::CContext* items = ItemClient::ItemClientContext();
        // The index i walks the offered items while m_slots counts the slots really made, so an
        // item that cannot be resolved leaves no gap. If the second of three is unknown, the first
        // and third get child codes 10 and 11.
        for (unsigned i = 0; lootable && items && i < lootable->GetItemCount() && m_slots < LOOT_SLOTS_MAX; ++i)
            if (ItemClient::CItem* item = items->GetItem(lootable->GetItem(i)->itemId))
                if (auto* image = CtlInstanceCreateChild<Ui::ItemImage>(m_frameId, 0, DLG_SAMPLE_PAGE_LOOT_SLOT_FIRST + m_slots,
                                                                        nullptr)) {
                    image->SetItem(item);
                    // m_defs runs parallel to the slot children. The count grows only after the
                    // image exists, so each index below m_slots has both a child and an entry
                    // here.
                    m_defs[m_slots++] = item->GetDefRecord();
                }
        // The slots take only the hover: a right click on one comes here.
        FrameSetMouseInput(m_frameId, FrameGetMouseInput(m_frameId) | LOOT_RIGHT_BUTTON);
    }
    // Finds the clicked slot by testing the pointer against each slot's rectangle, since the click
    // is delivered to the page and not to the slot. Only a release of button 2 over the page
    // counts.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (msgId != FRAME_MSG_MOUSE_UP || !mouse || mouse->button != 2 || !mouse->over)
            return;
        const Coord2f point{mouse->x, mouse->y};
        for (uint32_t i = 0; i < m_slots; ++i) {
            const Rect2f r = FrameGetRect(FrameGetChild(m_frameId, DLG_SAMPLE_PAGE_LOOT_SLOT_FIRST + i));
            // The upper bounds are exclusive, so a point on a shared edge belongs to one slot
            // only. A slot whose item had no definition record opens no menu.
            if (m_defs[i] && point.x >= r.x0 && point.x < r.x1 && point.y >= r.y0 && point.y < r.y1) {
                Ui::CmItemDefOpen(m_frameId, DLG_SAMPLE_PAGE_LOOT_ITEM_MENU, point, m_defs[i], Ui::CM_ITEM_DEF_TYPE_ITEM);
                return;
            }
        }
    }
    // The slots stand in a row from the left, their tops 80 below the page's top, which is one
    // margin under the description line. With slots 50 wide they would start at x = 12, 74, 136
    // and 198.
    void OnArrange(FrameArrangeRecord* record) override {
        CSamplePage<LOOT>::OnArrange(record);
        const Coord2f slot = Ui::ItemIntGetSlotArtDims();
        for (uint32_t i = 0; i < m_slots; ++i)
            FrameSetPosSize(FrameGetChild(m_frameId, DLG_SAMPLE_PAGE_LOOT_SLOT_FIRST + i),
                            Coord2f{MARGIN + i * (slot.x + MARGIN), record->height - 2 * MARGIN - 2 * LINE_HEIGHT - slot.y},
                            slot);
    }

    void OnDestroy() override {
        // The context may have gone first (play left): only the one that
        // still stands holds this page.
        if (m_loot && LootClient::LootClientContext() == m_loot)
            m_loot->UnregisterNotify(this);
        m_loot = nullptr;
    }

    void OnLootClosed(LootClient::CLootable* lootable) override { CloseFor(lootable); }
    void OnLootableRemoved(LootClient::CLootable* lootable) override { CloseFor(lootable); }
    // A change of owner closes the page only when the lootable now belongs to someone else; other
    // changes leave it open.
    void OnLootOwnerChanged(LootClient::CLootable* lootable, uint32_t) override {
        if (lootable->IsOwnedByOther())
            CloseFor(lootable);
    }
    // Passing the page's own lootable makes the comparison in CloseFor succeed, and when it is
    // already null nothing happens.
    void OnLootCleared() override { CloseFor(m_lootable); }

private:
    // The notifications may concern any lootable, so others are ignored here. The pointer is
    // cleared before the frame closes, so that a second notification, such as a removal after a
    // close, does not close it again.
    void CloseFor(const LootClient::CLootable* lootable) {
        if (!m_lootable || lootable != m_lootable)
            return;
        m_lootable = nullptr;
        FrameClose(m_frameId);
    }

    // Four slots take the child codes 10 to 13. A fifth would collide with the item menu's code,
    // 14.
    static constexpr uint32_t LOOT_SLOTS_MAX = 4;
    // Bit 2 stands for mouse button 2, the one OnFrameMsg tests for; without it in the input mask
    // the page would not get the click.
    static constexpr uint32_t LOOT_RIGHT_BUTTON = 1u << 2;
    LootClient::CContext* m_loot = nullptr;
    // The lootable shown; null once it closed or went.
    const LootClient::CLootable* m_lootable = nullptr;
    uint32_t m_slots = 0;
    const void* m_defs[LOOT_SLOTS_MAX] = {};
};

// Reads the definition's id as a little-endian 32-bit value out of the content arena. A null
// record, or one whose range cannot be read, gives UINT32_MAX, which loses each lowest-id
// comparison against a real id.
uint32_t ItemDataId(const void* record) {
    const uint8_t* field =
        record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_DATA_ID, 4) : nullptr;
    return field ? BytesLoadLe32(field) : UINT32_MAX;
}

// What the inventory's item slots would offer of the controlled character's
// items: an upgrade component and the first item with a place it fits, and
// a bag that binds as it goes on with the first empty bag slot.
struct ItemOffers {
    ItemClient::CItem* component = nullptr;
    ItemClient::CItem* target = nullptr;
    ItemClient::CItem* bag = nullptr;
    uint32_t bagSlot = 0;
};

// One shared bit between the mask and any infusion slot's flags is enough. With mask 4, slots
// flagged 1 and 6 fit through the second, as 6 & 4 is not zero. An empty mask or an unreadable
// definition fits nowhere.
bool FitsPlace(const ItemClient::CItem* target, uint32_t mask) {
    ItemConstDef def;
    if (!mask || !ItemConstReadDef(target->GetDefRecord(), &def))
        return false;
    for (uint32_t i = 0; i < ItemConstGetInfusionSlotCount(def); ++i)
        if (ItemConstGetInfusionSlotFlags(def, i) & mask)
            return true;
    return false;
}

// Works in separate passes because the target depends on the component's mask, which is known only
// after the first pass has ended. Used both to decide which buttons to create and again when one
// is pressed.
ItemOffers FindItemOffers(ItemClient::CContext* items) {
    ItemOffers offers;
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    const CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
    if (!inventory || !items)
        return offers;
    uint32_t mask = 0;
    items->ForEachItem([&](ItemClient::CItem* item) {
        ItemConstDef def;
        // The walk is not stopped early, so this test makes later items fall through once one is
        // found; the first in the walk's order wins.
        if (offers.component || !inventory->ContainsItem(item) || !ItemConstReadDef(item->GetDefRecord(), &def) ||
            def.itemType != ConstItem::ITEM_TYPE_UPGRADE_COMPONENT || !def.infusionSlotMask)
            return;
        offers.component = item;
        mask = def.infusionSlotMask;
    });
    items->ForEachItem([&](ItemClient::CItem* item) {
        // With no component found the mask is still 0 and FitsPlace refuses every item, so a
        // target is never offered alone. The component itself is left out as its own target.
        if (!offers.target && item != offers.component && inventory->ContainsItem(item) && FitsPlace(item, mask))
            offers.target = item;
    });
    // The slot count serves as the mark for no empty slot. The loop runs downward and keeps
    // overwriting, so the lowest empty slot remains: with slots 0 and 1 filled out of 5, it passes
    // 4 and 3 and ends at 2.
    uint32_t emptySlot = inventory->GetBagSlotCount();
    for (uint32_t i = inventory->GetBagSlotCount(); i-- > 0;)
        if (!inventory->GetBag(i))
            emptySlot = i;
    // With all bag slots taken no bag is offered, but the component and target found above still
    // are.
    if (emptySlot == inventory->GetBagSlotCount())
        return offers;
    items->ForEachItem([&](ItemClient::CItem* item) {
        // A bag already worn in a bag slot is passed over, and so is one that needs no binding on
        // use, since the button leads to the soulbind confirmation.
        if (offers.bag || !inventory->ContainsItem(item) || item->GetDef().itemType != ConstItem::ITEM_TYPE_BAG ||
            item->GetLocationType() == CharClient::ConstItem::LOCATION_INVENTORY_BAG_SLOT ||
            item->GetBindingRequired(ItemClient::Const::BINDING_TRIGGER_ON_USE) == ConstItem::BINDING_NONE)
            return;
        offers.bag = item;
        offers.bagSlot = emptySlot;
    });
    return offers;
}

// The inventory's page also shows the wallet and the account's bonuses:
// coins, karma and gems from the controlled player's wallet (kept up to
// date while the page is open), the count of the item the player holds
// most of, and the account bonuses the bonus summary sums.
class CInventorySamplePage final : public CSamplePage<INVENTORY>, private CharClient::ICurrencyMgrNotify {
public:
    // Repeats what OnDestroy does, so the wallet is released whichever of the two runs; the second
    // call finds m_wallet null and does nothing.
    ~CInventorySamplePage() override { Unbind(); }
    // The wallet meters always exist, while the item count, the buttons and the bonus summary are
    // created only if there is something to show. That choice is made once here; only the wallet
    // amounts are refreshed later.
    void OnCreate(void* createParam) override {
        CSamplePage<INVENTORY>::OnCreate(createParam);
        const uint32_t page = m_frameId;
        FrameCreate(page, 0x30, DLG_SAMPLE_PAGE_COINS, Ui::MoneyMeterProc, nullptr);
        FrameCreate(page, 0x30, DLG_SAMPLE_PAGE_KARMA, Ui::KarmaMeterProc, nullptr);
        FrameCreate(page, 0x30, DLG_SAMPLE_PAGE_GEMS, Ui::GemMeterProc, nullptr);
        CharClient::CContext* chars = CharClientContext();
        CharClient::CPlayer* player = chars ? chars->GetControlledPlayer() : nullptr;
        if (player) {
            m_wallet = &player->GetCurrencyMgr();
            m_wallet->RegisterNotify(this);
        }
        // Called even without a player, in which case the three meters are set to 0.
        ShowWallet();
        // The item held in the largest number, by its stacks' total (the
        // lowest definition id among equals).
        const void* most = nullptr;
        uint32_t mostCount = 0;
        if (ItemClient::CContext* items = ItemClient::ItemClientContext()) {
            struct Held {
                const void* def;
                uint32_t count;
            };
            TArray<Held> held;
            items->ForEachItem([&](ItemClient::CItem* item) {
                const void* def = item->GetDefRecord();
                if (!def)
                    return;
                unsigned at = 0;
                // A linear search keeps one entry per definition. Two stacks of 250 and 30 with
                // the same record end as a single entry of 280.
                while (at < held.Count() && held[at].def != def)
                    ++at;
                if (at == held.Count())
                    held.Add(Held{def, 0});
                held[at].count += item->GetStackQuantity();
                // The id is stored instead of the pointer, because the item may be gone by the
                // time the button is pressed. The first match is kept.
                if (!m_megaphone && DlgMegaphoneIsMegaphone(item))
                    m_megaphone = item->GetId();
                if (const uint32_t mode = ChangeAppearanceItemMode(item); mode != CHANGE_APPEARANCE_NO_MODE) {
                    // The button's child code minus the first one gives the index: mode 4 gives 0,
                    // modes 2 and 3 give 2, any other gives 1. This reference hides the outer list
                    // of the same name within the block.
                    uint32_t& held = m_appearance[AppearanceButton(mode) - DLG_SAMPLE_PAGE_USE_APPEARANCE];
                    if (!held)
                        held = item->GetId();
                }
            });
            for (const Held& h : held)
                if (h.count > mostCount || (h.count == mostCount && ItemDataId(h.def) < ItemDataId(most))) {
                    most = h.def;
                    mostCount = h.count;
                }
        }
        if (most) {
            const uint32_t meter = FrameCreate(page, 0x30, DLG_SAMPLE_PAGE_ITEM_COUNT, Ui::ItemCountMeterProc,
                                               const_cast<void*>(most));
            // The amount itself travels in the pointer argument; it is a number and not an
            // address.
            FrameSendMsg(meter, Ui::MONEY_METER_MSG_SET_AMOUNT, reinterpret_cast<void*>(uintptr_t{mostCount}), nullptr);
        }
        if (m_megaphone) {
            // Held in a named array so that the label's characters stay alive through the
            // FrameCreate call that reads them.
            const TArray<char16_t> use = UiLiteral(u"Use megaphone");
            FrameCreate(page, 0x30, DLG_SAMPLE_PAGE_USE_MEGAPHONE, CtlBtnNormalProc, const_cast<char16_t*>(use.Data()));
        }
        // Only the presence of the offers matters here; the pointers are dropped and looked for
        // again at the press.
        const ItemOffers offers = FindItemOffers(ItemClient::ItemClientContext());
        if (offers.component && offers.target) {
            const TArray<char16_t> apply = UiLiteral(u"Apply upgrade");
            FrameCreate(page, 0x30, DLG_SAMPLE_PAGE_APPLY_UPGRADE, CtlBtnNormalProc, const_cast<char16_t*>(apply.Data()));
        }
        if (offers.bag) {
            const TArray<char16_t> equip = UiLiteral(u"Equip bag");
            FrameCreate(page, 0x30, DLG_SAMPLE_PAGE_EQUIP_BAG, CtlBtnNormalProc, const_cast<char16_t*>(equip.Data()));
        }
        // The order must match the three consecutive child codes from
        // DLG_SAMPLE_PAGE_USE_APPEARANCE on, as k selects both the label and the code.
        static const char16_t* const USE_LABELS[APPEARANCE_BUTTONS] = {u"Use contract", u"Use kit", u"Use ticket"};
        for (uint32_t k = 0; k < APPEARANCE_BUTTONS; ++k) {
            if (!m_appearance[k])
                continue;
            const TArray<char16_t> use = UiLiteral(USE_LABELS[k]);
            FrameCreate(page, 0x30, DLG_SAMPLE_PAGE_USE_APPEARANCE + k, CtlBtnNormalProc,
                        const_cast<char16_t*>(use.Data()));
        }
        if (player) {
            const CharClient::CAccountBonusMgr& bonuses = player->GetAccountBonusMgr();
            if (auto* summary = CtlInstanceCreateChild<Ui::AccountBonusSummary>(page, 0x30, DLG_SAMPLE_PAGE_BONUSES,
                                                                                 nullptr))
                summary->AddBonuses(bonuses.GetAccountBonus(85), bonuses.GetAccountBonus(73),
                                    bonuses.GetAccountBonus(80), bonuses.GetAccountBonus(72));
        }
    }
    void OnDestroy() override { Unbind(); }
    // The record is read only after the message is known to be a notification, because for other
    // messages the input has another meaning. Handled presses return early, even if their item is
    // gone; everything else goes to the base class.
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (msgId == FRAME_MSG_NOTIFY && record->childCode == DLG_SAMPLE_PAGE_USE_MEGAPHONE && record->notifyId == 3) {
            ItemClient::CContext* items = ItemClient::ItemClientContext();
            if (ItemClient::CItem* item = items ? items->GetItem(m_megaphone) : nullptr)
                (void)DlgMegaphoneOpen(item);
            return;
        }
        if (msgId == FRAME_MSG_NOTIFY && record->notifyId == 3 &&
            (record->childCode == DLG_SAMPLE_PAGE_APPLY_UPGRADE || record->childCode == DLG_SAMPLE_PAGE_EQUIP_BAG)) {
            // Found again at the press: the items may have gone or moved.
            const ItemOffers offers = FindItemOffers(ItemClient::ItemClientContext());
            if (record->childCode == DLG_SAMPLE_PAGE_APPLY_UPGRADE && offers.component && offers.target) {
                // The parameters live on this stack frame, so the pointer in the arguments is
                // valid only until Open returns.
                const DlgItemUpgradeParams params{offers.target, offers.component};
                (void)Ui::DialogManagerGet()->Open(DLG_ITEM_UPGRADE_SLOT, ScnDialogArgs{.record = &params});
            } else if (record->childCode == DLG_SAMPLE_PAGE_EQUIP_BAG && offers.bag) {
                ScnDialogArgs args;
                // The cast to CInvItem must come before the conversion to an integer: a base part
                // can lie at a different address than the whole object, and an integer no longer
                // carries the type needed to adjust it.
                args.a = reinterpret_cast<uintptr_t>(static_cast<CharClient::CInvItem*>(offers.bag));
                args.b = CharClient::ConstItem::LOCATION_INVENTORY_BAG_SLOT;
                args.c = offers.bagSlot;
                args.d = 0;
                (void)Ui::DialogManagerGet()->Open(DLG_ITEM_SOULBIND_SLOT, args);
            }
            return;
        }
        // Covers child codes 26 to 28; the upper bound is exclusive because 29 is the upgrade
        // button.
        if (msgId == FRAME_MSG_NOTIFY && record->childCode >= DLG_SAMPLE_PAGE_USE_APPEARANCE &&
            record->childCode < DLG_SAMPLE_PAGE_USE_APPEARANCE + APPEARANCE_BUTTONS && record->notifyId == 3) {
            ItemClient::CContext* items = ItemClient::ItemClientContext();
            const uint32_t held = m_appearance[record->childCode - DLG_SAMPLE_PAGE_USE_APPEARANCE];
            if (ItemClient::CItem* item = items ? items->GetItem(held) : nullptr)
                (void)ChangeAppearanceOpenForItem(item);
            return;
        }
        CSamplePage<INVENTORY>::OnFrameMsg(msgId, in, out);
    }
    void OnArrange(FrameArrangeRecord* record) override {
        CSamplePage<INVENTORY>::OnArrange(record);
        // One row under the page's lines, from the left; the bonuses below.
        float x = MARGIN;
        // At a page height of 240 the row's lower edge is 240 - 12 - 84 - 40 = 104. A child 24
        // high is then centred at y = 104 + 8 = 112.
        const float y = record->height - MARGIN - 3 * LINE_HEIGHT - WALLET_ROW;
        for (uint32_t code : {DLG_SAMPLE_PAGE_COINS, DLG_SAMPLE_PAGE_KARMA, DLG_SAMPLE_PAGE_GEMS,
                              DLG_SAMPLE_PAGE_ITEM_COUNT, DLG_SAMPLE_PAGE_USE_MEGAPHONE,
                              DLG_SAMPLE_PAGE_USE_APPEARANCE, DLG_SAMPLE_PAGE_USE_APPEARANCE_KIT,
                              DLG_SAMPLE_PAGE_USE_RANDOM_APPEARANCE}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            // Children that were not created take no room, so the next one moves up to their
            // place.
            if (!child)
                continue;
            const Coord2f size = FrameGetNativeSizeOrZero(child);
            FrameSetPosSize(child, Coord2f{x, y + (WALLET_ROW - size.y) / 2}, size);
            x += size.x + MARGIN;
        }
        if (const uint32_t bonuses = FrameGetChild(m_frameId, DLG_SAMPLE_PAGE_BONUSES)) {
            const Coord2f size = FrameGetNativeSizeOrZero(bonuses);
            FrameSetPosSize(bonuses, Coord2f{MARGIN, y - MARGIN - size.y}, size);
        }
        // The item actions along the page's bottom edge, from the right.
        x = record->width - MARGIN;
        for (uint32_t code : {DLG_SAMPLE_PAGE_EQUIP_BAG, DLG_SAMPLE_PAGE_APPLY_UPGRADE}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            if (!child)
                continue;
            const Coord2f size = FrameGetNativeSizeOrZero(child);
            x -= size.x;
            FrameSetPosSize(child, Coord2f{x, MARGIN}, size);
            x -= MARGIN;
        }
    }

private:
    static constexpr float WALLET_ROW = 40;
    // An item id, with 0 meaning that no megaphone was found and no button exists.
    uint32_t m_megaphone = 0;
    // The appearance items' use buttons: the name change, the appearance
    // change and the random appearance.
    static constexpr uint32_t APPEARANCE_BUTTONS = 3;
    static uint32_t AppearanceButton(uint32_t mode) {
        return mode == 4                ? DLG_SAMPLE_PAGE_USE_APPEARANCE
               : mode == 2 || mode == 3 ? DLG_SAMPLE_PAGE_USE_RANDOM_APPEARANCE
                                        : DLG_SAMPLE_PAGE_USE_APPEARANCE_KIT;
    }
    uint32_t m_appearance[APPEARANCE_BUTTONS] = {};

    // Clearing the pointer makes repeated calls harmless and lets ShowWallet fall back to zero
    // amounts.
    void Unbind() {
        if (m_wallet)
            m_wallet->UnregisterNotify(this);
        m_wallet = nullptr;
    }
    void ShowWallet() {
        using CharClient::CCurrencyMgr;
        const struct {
            uint32_t code, entry;
        } shown[] = {{DLG_SAMPLE_PAGE_COINS, DLG_SAMPLE_WALLET_COIN},
                     {DLG_SAMPLE_PAGE_KARMA, DLG_SAMPLE_WALLET_KARMA},
                     {DLG_SAMPLE_PAGE_GEMS, DLG_SAMPLE_WALLET_GEMS}};
        for (const auto& s : shown) {
            const uint32_t amount = m_wallet ? m_wallet->GetConfiguredCurrencyAmount(s.entry) : 0;
            FrameSendMsg(FrameGetChild(m_frameId, s.code), Ui::MONEY_METER_MSG_SET_AMOUNT,
                         reinterpret_cast<void*>(uintptr_t{amount}), nullptr);
        }
        // OnArrange places the meters by their native sizes, which can change with the amounts
        // shown, so the row is laid out again.
        FrameInvalidateArrange(m_frameId);
    }
    // Any currency's change refreshes all three meters, so the currency and amount passed in are
    // not needed.
    void OnCurrencyChanged(CharClient::CCurrencyMgr* wallet, uint32_t, uint32_t) override {
        if (wallet == m_wallet)
            ShowWallet();
    }
    // The player (and its wallet) goes before the page when the game is left
    // or quit with the inventory open: the page stops listening then.
    void OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr* wallet) override {
        // Unbind clears m_wallet first, so the ShowWallet below does not read from the wallet
        // being destroyed and shows zeros. A different wallet is only unregistered from, and the
        // current one stays bound.
        if (wallet == m_wallet)
            Unbind();
        else
            wallet->UnregisterNotify(this);
        ShowWallet();
    }

    CharClient::CCurrencyMgr* m_wallet = nullptr;
};

}  // namespace

void DlgSampleHeroProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<HERO>>::Proc(hdr, in, out);
}

// Uses the derived class, because the wallet, buttons and bonuses are beyond what the plain page
// template offers.
void DlgSampleInventoryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CInventorySamplePage>::Proc(hdr, in, out);
}

void DlgSampleMailProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<MAIL>>::Proc(hdr, in, out);
}

void DlgSampleLootProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLootSamplePage>::Proc(hdr, in, out);
}

void DlgSampleVendorProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<VENDOR>>::Proc(hdr, in, out);
}

void DlgSampleGroupFindingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<GROUP_FINDING>>::Proc(hdr, in, out);
}
