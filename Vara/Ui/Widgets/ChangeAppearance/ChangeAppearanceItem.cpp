// The appearance-change items and their dialog.

#include "Vara/Ui/Widgets/ChangeAppearance/ChangeAppearanceItem.h"

#include "Core/Platform/Common/Log.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"

// Reads the appearance mode from an item's definition and opens the matching dialog through the
// dialog manager. A null item and a non-consumable both give the no-mode value, so the opener
// needs only one check.
uint32_t ChangeAppearanceItemMode(const ItemClient::CItem* item) {
    if (!item)
        return CHANGE_APPEARANCE_NO_MODE;
    const ItemConstDef& def = item->GetDef();
    return def.itemType == ConstItem::ITEM_TYPE_CONSUMABLE ? def.appearanceChangeMode : CHANGE_APPEARANCE_NO_MODE;
}

bool ChangeAppearanceOpenForItem(ItemClient::CItem* item) {
    const uint32_t mode = ChangeAppearanceItemMode(item);
    if (mode == CHANGE_APPEARANCE_NO_MODE) {
        LogPrintfA(LOG_ERROR, "appearance dialog: item %u changes no appearance", item ? item->GetId() : 0);
        return false;
    }
    ScnDialogArgs args;
    // The item travels as a plain integer beside its mode, so the receiver must cast it back.
    args.a = reinterpret_cast<uintptr_t>(item);
    args.b = mode;
    return Ui::DialogManagerGet()->Open(CHANGE_APPEARANCE_SLOT_FOR_ITEM, args);
}
