// Plays arbitrary inventory changes into the overflow's items dialog and its
// notice on a real scene dialog manager: items arriving in the overflow at
// slots 0 to 19 (taken ones refused), in the inventory, moved between the
// two and removed; the dialog opened and closed by the manager (with items
// left it must stay), take-all clicks, the notice and its button, time
// passing, and the inventory itself going and coming back. After every step
// a dialog on show has exactly one slot per overflow item, at its index; a
// dialog the scene holds reads as open. Once the scene is gone no dialog
// reads as open.

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgOverflow.h"
#include "Vara/View/ViewTypes.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using CharClient::CInventory;
using CharClient::CInvItem;
namespace Loc = CharClient::ConstItem;

constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
constexpr uint32_t DIALOG_IDS = 94;
constexpr uint32_t DEF_BAG = 1, DEF_RING = 2, OVERFLOW_SLOTS = 20, ITEM_IDS = 32;

class COwner final : public CharClient::IComponentOwner {
public:
    CharClient::CCharacter* GetOwnerCharacter() override { return nullptr; }
    bool IsPlayer() const override { return true; }
    bool IsMonster() const override { return false; }
    bool IsFinalized() const override { return true; }
    const CharClient::CComponentConfig& GetConfig() const override { return config; }
    uint32_t GetTimeMs() const override { return 0; }
    uint32_t GetAgentWorldTimeMs() const override { return 0; }
    CInventory* GetInventory() override { return inventory; }
    CharClient::CComponentConfig config;
    CInventory* inventory = nullptr;
};

class CSink final : public CharClient::IRequestSender {
public:
    void SendRecord(const void*, uint32_t) override {}
};

ScnDialogManager* s_scene = nullptr;
COwner s_owner;
CSink s_sink;
CharClient::CInvItemStore* s_store = nullptr;
CInventory* s_inventory = nullptr;

void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

uint32_t Page(uint32_t dialogId) {
    const uint32_t dialog = s_scene ? s_scene->GetDialogFrame(dialogId) : 0;
    return dialog && !FrameIsDestroying(dialog) ? CtlDialogGetPageFrame(dialog) : 0;
}

void MakeInventory() {
    s_inventory = MemNew<CInventory>(MemCategoryGetUI(), &s_owner, s_store, &s_sink);
    s_owner.inventory = s_inventory;
    (void)s_inventory->SetBagSlotCount(1);
    (void)s_inventory->SetBag(0, s_store->CreateItem(900, DEF_BAG));
}
void DropInventory() {
    if (s_inventory)
        MemDelete(std::exchange(s_inventory, nullptr));
    s_owner.inventory = nullptr;
}

CInvItem* Item(uint8_t a) { return s_store->FindItem(a % ITEM_IDS + 1); }

void Add(CFuzzReader& in, uint32_t type) {
    const uint32_t id = in.Byte() % ITEM_IDS + 1, slot = in.Byte() % OVERFLOW_SLOTS;
    if (!s_inventory)
        return;
    CInvItem* item = s_store->FindItem(id);
    if (!item)
        item = s_store->CreateItem(id, DEF_RING);
    if (item && (item->GetLocationType() == Loc::LOCATION_NONE || item->GetLocationType() == Loc::LOCATIONS))
        (void)(type == Loc::LOCATION_INVENTORY_OVERFLOW ? s_inventory->AddToOverflow(item, slot, 1)
                                                         : s_inventory->AddToInventory(item, slot % 4, 1));
}

// A dialog on show has one slot per overflow item, at its index.
void Check() {
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (s_scene->GetDialogFrame(id) && !Ui::DialogManagerGet()->IsDialogOpen(id))
            abort();
    const uint32_t page = Page(DLG_OVERFLOW_DIALOG);
    if (!page || !s_inventory)
        return;
    for (uint32_t i = 0; i < OVERFLOW_SLOTS + 2; ++i) {
        const bool item = s_inventory->GetOverflowItem(i) != nullptr;
        const uint32_t slot = FrameGetChild(page, DLG_OVERFLOW_CHILD_SLOT_FIRST + i);
        if (item != (slot && !FrameIsDestroying(slot)))
            abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Two items in the overflow, the dialog, a close that must not close.
        seeds.Add({0, 1, 0, 0, 2, 3, 3, 5, 1, 5, 0});
        // The dialog first, then items; one moved into the bag, one removed.
        seeds.Add({3, 0, 0, 4, 0, 5, 6, 4, 2, 1, 0, 2, 5, 7, 3});
        // The notice and its button; the take-all click on a full bag.
        seeds.Add({6, 0, 7, 0, 1, 0, 1, 1, 0, 2, 1, 0, 3, 1, 0, 4, 0, 8, 0, 3, 0, 4, 1});
        // The inventory goes with the dialog open, and comes back.
        seeds.Add({0, 2, 5, 3, 0, 9, 0, 9, 0, 0, 3, 1, 3, 0});
    });
    ContentStartup();
    CharCliContextStartup();
    UiFuzzStartup();
    Ui::DialogManagerGet()->StartUp();
    s_store = MemNew<CharClient::CInvItemStore>(MemCategoryGetUI());
    s_store->AddDef(DEF_BAG, CharClient::ItemType::BAG)->bagSize = 4;
    s_store->AddDef(DEF_RING, CharClient::ItemType::TRINKET);
    DlgOverflowSetInventorySource([] { return s_inventory; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    ScnDialogKindSetPanel(DLG_OVERFLOW_SLOT, ScnDialogPanel{DlgOverflowProc});
    ScnDialogKindSetPanel(DLG_OVERFLOW_NOTICE_SLOT, ScnDialogPanel{DlgOverflowNoticeProc});
    const uint32_t sceneFrame = FrameCreate(parent, 0, 7, SceneProc, nullptr);
    s_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
    s_scene->Initialize(sceneFrame, CODES_FIRST, CODES_TERM, 200011);
    s_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->EnterVara();
    manager->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);
    MakeInventory();
    CFuzzReader in(data, size);
    for (unsigned step = 0; in.More() && step < 128; ++step) {
        switch (in.Byte() % 10) {
        case 0: Add(in, Loc::LOCATION_INVENTORY_OVERFLOW); break;
        case 1: Add(in, Loc::LOCATION_INVENTORY); break;
        case 2:
            if (CInvItem* item = Item(in.Byte()); item && s_inventory && s_inventory->ContainsItem(item))
                (void)s_inventory->RemoveItem(item);
            break;
        case 3: (void)manager->Open(DLG_OVERFLOW_SLOT); break;
        case 4: {
            const uint8_t a = in.Byte(), slot = in.Byte();
            if (CInvItem* item = Item(a); item && s_inventory && s_inventory->ContainsItem(item))
                (void)s_inventory->PlaceItem(item, slot & 1 ? Loc::LOCATION_INVENTORY_OVERFLOW : Loc::LOCATION_INVENTORY,
                                             slot % 4);
            break;
        }
        case 5:
            if (in.Byte() & 1)
                manager->CloseDialog(DLG_OVERFLOW_DIALOG);
            else if (const uint32_t dialog = s_scene->GetDialogFrame(DLG_OVERFLOW_DIALOG))
                (void)FrameClose(dialog);
            break;
        case 6: (void)manager->Open(DLG_OVERFLOW_NOTICE_SLOT); break;
        case 7: {
            const bool notice = in.Byte() & 1;
            const uint32_t page = Page(notice ? DLG_OVERFLOW_NOTICE_DIALOG : DLG_OVERFLOW_DIALOG);
            const uint32_t button =
                page ? FrameGetChild(page, notice ? DLG_OVERFLOW_NOTICE_CHILD_BUTTON : DLG_OVERFLOW_CHILD_TAKE) : 0;
            if (button)
                FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
            break;
        }
        case 8:
            for (unsigned i = in.Byte() % 8; i; --i)
                FrameUpdate(0.05f, 0, 0);
            break;
        case 9:
            if (s_inventory)
                DropInventory();
            else
                MakeInventory();
            break;
        }
        FrameUpdate(0.016f, 0, 0);
        Check();
    }
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (const uint32_t frame = s_scene->GetDialogFrame(id))
            FrameDestroyIfValid(frame);
    FrameUpdate(0.016f, 0, 0);
    DropInventory();
    MemDelete(std::exchange(s_scene, nullptr));
    FrameDestroyIfValid(sceneFrame);
    manager->ViewChanged(View::VIEW_GAMEPLAY, View::VIEWS);
    manager->LeaveVara();
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (manager->IsDialogOpen(id))
            abort();
    ScnDialogKindClearPanels();
    UiFuzzEnd();
    return 0;
}
