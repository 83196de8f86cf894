// The soulbind confirmation.

#include "Vara/Ui/Widgets/Dialog/DlgItemSoulbind.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace DlgItemSoulbindFile {

using CharClient::CInvItem;
namespace Loc = CharClient::ConstItem;

constexpr uint32_t BOX_STYLES = CTL_MESSAGE_BOX_STYLE_ICON_1;
constexpr uint32_t CODED_NAME_PARAM = 13;
constexpr uint32_t REASON_BY_DESTINATION = 0;
// Accept handles reasons 0 to 3. One past this, 4, is m_reason's starting value and matches no
// case there, so it requests nothing.
constexpr uint32_t REASON_LAST = 3;
// Binding action 3 binds to the account.
constexpr uint32_t BIND_ACTION_3_BINDING = 1;

using InventorySource = CharClient::CInventory* (*)();
// While set, its result is used as it is, even null; there is no fallback to the character's
// inventory.
constinit InventorySource s_inventorySource = nullptr;

// May return null when there is no context, character or inventory, so Accept tests the result
// before using it.
CharClient::CInventory* Inventory() {
    if (s_inventorySource)
        return s_inventorySource();
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    ASSERTMSG(character, "character");
    return character ? character->GetInventory() : nullptr;
}

// The binding a use asks for: the item module's rule for its items, else
// the inventory's bind-on-use flag (a binding to the character).
uint32_t UseBinding(const CInvItem* item) {
    // The cast fails for an inventory item that is not an ItemClient::CItem, and then the plain
    // flag decides, which can only tell soul from none.
    if (const auto* world = dynamic_cast<const ItemClient::CItem*>(item))
        return world->GetBindingRequired(ItemClient::Const::BINDING_TRIGGER_ON_USE);
    return item->IsBindingRequiredOnUse() ? ::ConstItem::BINDING_SOUL : ::ConstItem::BINDING_NONE;
}

bool AcceptedDestination(uint32_t type) {
    return type == Loc::LOCATIONS || type == Loc::LOCATION_EQUIPMENT || type == Loc::LOCATION_INVENTORY_BAG_SLOT;
}

// OnCreate copies the four words of the parameter and puts a message box in the frame as its
// child. The box reports back through OnFrameMsg: OK runs Accept, which picks a request by the
// reason and, for reason 0, by the destination. The box's own destruction then takes this frame
// down too, so neither Accept nor a refusal has to close it.
class CItemSoulbind final : public CCtlController, private ItemClient::IItemNotify {
public:
    ~CItemSoulbind() override { Forget(); }

    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        const auto* params = static_cast<const DlgItemSoulbindParams*>(createParam);
        // The item travels as an integer and is turned back into a pointer; the dialog does not
        // own it.
        m_item = params ? reinterpret_cast<CInvItem*>(static_cast<uintptr_t>(params->item)) : nullptr;
        ASSERTMSG(m_item, "m_item");
        // This exit comes before any registration, so Forget has nothing to undo.
        if (!m_item) {
            FrameDestroy(m_frameId);
            return;
        }
        m_destLocationType = static_cast<uint32_t>(params->destLocationType);
        // Narrowing keeps the "no slot" value recognisable: -1 as 64 bits becomes UINT32_MAX.
        m_destSlotIndex = static_cast<uint32_t>(params->destSlotIndex);
        m_reason = static_cast<uint32_t>(params->reason);
        ASSERTMSG(AcceptedDestination(m_destLocationType),
                  "m_destLocationType == LOCATIONS || m_destLocationType == LOCATION_EQUIPMENT || "
                  "m_destLocationType == LOCATION_INVENTORY_BAG_SLOT");
        // Notifications come from ItemClient::CItem alone. For another kind of item m_world stays
        // null and Name gives the empty line.
        if (auto* world = dynamic_cast<ItemClient::CItem*>(m_item)) {
            world->RegisterNotify(this);
            m_world = world;
        }
        TArray<char16_t> text, accept, refuse;
        const TArray<char16_t> name = Name();
        TextSetBufferStrWithParams(&text, DlgItemSoulbindQuestion(m_item, m_reason),
                                   {TextParam::Coded(CODED_NAME_PARAM, TextCoded{name.Data()})});
        TextSetBufferStr(&accept, DLG_ITEM_SOULBIND_TEXT_ACCEPT);
        TextSetBufferStr(&refuse, DLG_ITEM_SOULBIND_TEXT_REFUSE);
        CtlMessageBoxCreate3(m_frameId, BOX_STYLES, DLG_ITEM_SOULBIND_CHILD_BOX, text.Data(), accept.Data(),
                             refuse.Data());
    }
    void OnDestroy() override { Forget(); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->childCode != DLG_ITEM_SOULBIND_CHILD_BOX)
            return;
        // A refusal has no branch of its own: nothing is requested, and the frame goes when the
        // box reports its destruction.
        if (record->notifyId == CTL_MESSAGE_BOX_NOTIFY_OK) {
            record->handled = 1;
            Accept();
        } else if (record->notifyId == FRAME_NOTIFY_DESTROYING) {
            // The box closed itself after a choice.
            FrameDestroyIfValid(m_frameId);
        }
    }

private:
    TArray<char16_t> Name() const {
        TArray<char16_t> name;
        if (m_world && m_world->HasDef()) {
            const TextCoded coded = m_world->GetName();
            // The terminator is copied as well, so 5 words make 6 elements, and even an empty name
            // counts as 1 and skips the fallback below.
            if (coded.words)
                name.Append(coded.words, StrLen(coded.words) + 1);
        }
        // Without a name the question still gets a well-formed coded string, one that shows
        // nothing.
        if (!name.Count())
            TextSetBufferStrWithParams(&name, UI_TEXT_LITERAL_LINE,
                                       {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u""})});
        return name;
    }
    void Accept() {
        CharClient::CInventory* inventory = Inventory();
        ASSERTMSG(inventory, "inventory");
        if (!inventory || !m_item)
            return;
        // The results of the requests are dropped; the dialog closes whether or not they succeed.
        switch (m_reason) {
        case REASON_BY_DESTINATION: ByDestination(inventory); break;
        case 1: (void)inventory->RequestItemAction73(m_item); break;
        case 2: (void)inventory->RequestItemAction74(m_item); break;
        case 3: (void)inventory->RequestBindItem(m_item, BIND_ACTION_3_BINDING); break;
        default: break;
        }
    }
    void ByDestination(CharClient::CInventory* inventory) {
        switch (m_destLocationType) {
        case Loc::LOCATIONS:
            // LOCATIONS names no particular place, so an item that can be worn goes to the slot
            // the inventory finds, and CHAR_EQUIP_SLOTS means none was found. An item that cannot
            // be worn is bound by use, provided both the binding rule and the item's flag ask for
            // it.
            if (inventory->CanEquipItemAnywhere(m_item)) {
                const uint32_t slot = inventory->FindEquipSlotForItem(m_item);
                if (slot != CHAR_EQUIP_SLOTS)
                    (void)inventory->RequestEquipItem(m_item, slot);
            } else if (UseBinding(m_item) != ::ConstItem::BINDING_NONE && m_item->IsBindingRequiredOnUse()) {
                (void)inventory->RequestBindOnUse(m_item);
            }
            break;
        case Loc::LOCATION_EQUIPMENT: (void)inventory->RequestEquipItem(m_item, m_destSlotIndex); break;
        case Loc::LOCATION_INVENTORY_BAG_SLOT:
            // With 4 bag slots, 0 to 3 pass; the "no slot" value UINT32_MAX fails and nothing is
            // sent.
            if (m_destSlotIndex < inventory->GetBagSlotCount())
                (void)inventory->RequestEquipBag(m_item, m_destSlotIndex);
            break;
        default: break;
        }
    }
    void OnItemDestroyed(ItemClient::CItem* item) override {
        ASSERTMSG(item == m_world, "item == m_item");
        // Unregistering comes first, while m_world still points to the item. If destroying the
        // frame leads to OnDestroy, the second Forget finds null and does nothing.
        Forget();
        m_item = nullptr;
        FrameDestroyIfValid(m_frameId);
    }
    // May run several times, from the item's notice, OnDestroy and the destructor; clearing
    // m_world makes the later calls harmless.
    void Forget() {
        if (m_world)
            m_world->UnregisterNotify(this);
        m_world = nullptr;
    }

    CInvItem* m_item = nullptr;
    // The same object as m_item, set only while this dialog is registered with it.
    ItemClient::CItem* m_world = nullptr;
    uint32_t m_destLocationType = Loc::LOCATIONS;
    uint32_t m_destSlotIndex = UINT32_MAX;
    uint32_t m_reason = REASON_LAST + 1;
};

}  // namespace DlgItemSoulbindFile

void DlgItemSoulbindProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgItemSoulbindFile::CItemSoulbind>::Proc(hdr, in, out);
}

// The source is read when the player accepts, not when the dialog opens, so a change also affects
// a dialog already open.
void DlgItemSoulbindSetInventorySource(CharClient::CInventory* (*source)()) {
    DlgItemSoulbindFile::s_inventorySource = source;
}

uint32_t DlgItemSoulbindQuestion(const CharClient::CInvItem* item, uint32_t reason) {
    using namespace DlgItemSoulbindFile;
    // Reasons other than 0 give the account question without looking at the item, which may then
    // be null.
    if (reason != REASON_BY_DESTINATION)
        return DLG_ITEM_SOULBIND_TEXT_ACCOUNT;
    const uint32_t binding = item ? UseBinding(item) : ::ConstItem::BINDING_NONE;
    ASSERTMSG(binding != ::ConstItem::BINDING_NONE, "binding != ITEM_BINDING_NONE");
    // Whatever is not an account binding gets the soul text, including BINDING_NONE should
    // execution go on past the assertion.
    return binding == ::ConstItem::BINDING_ACCOUNT ? DLG_ITEM_SOULBIND_TEXT_ACCOUNT : DLG_ITEM_SOULBIND_TEXT_SOUL;
}
