// Plays arbitrary container requests and result lists into the container
// window on a real scene dialog manager: requests naming a window container
// with or without its key, a plain container, a trinket, nothing, or a
// container without its window record, with 0 to 15 guaranteed items (null
// ones among them) of 0 to 15 slots; containers and keys arriving and
// leaving; Open and get-more clicks; result lists of 0 to 15 entries with
// any definitions, counts, guaranteed counts and coins, during an opening or
// not; time passing (the answer's wait too); closes by the manager; and the
// inventory going away. After every step the window never shows more than
// its ten slots; a dialog the scene holds reads as open. Once the scene is
// gone no dialog reads as open.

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
#include "Vara/Ui/Widgets/Dialog/DlgContainerUi.h"
#include "Vara/View/ViewTypes.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using CharClient::CInventory;
using CharClient::CInvItem;
using CharClient::CInvItemDef;
namespace Loc = CharClient::ConstItem;

constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
constexpr uint32_t DIALOG_IDS = 94;
// The bag; the window containers with and without a key, the key, a plain
// container, a window container without its record, a trinket.
constexpr uint32_t DEF_BAG = 1, DEF_LOCKBOX = 2, DEF_CHEST = 3, DEF_KEY = 4, DEF_PLAIN = 5, DEF_BROKEN = 6,
                   DEF_RING = 7, DEFS = 8, ITEM_IDS = 16;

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
CharClient::ContainerUiDef s_lockboxUi, s_chestUi;
CInventory* s_inventory = nullptr;

void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

uint32_t Page() {
    const uint32_t dialog = s_scene ? s_scene->GetDialogFrame(DLG_CONTAINER_UI_DIALOG) : 0;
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

// A definition by number: 0 none, 1 to 7 the ones above.
const CInvItemDef* Def(uint8_t a) {
    const uint32_t id = a % DEFS;
    return id ? s_store->FindItemDef(id) : nullptr;
}

void Request(CFuzzReader& in) {
    const CInvItemDef* container = Def(in.Byte());
    const uint32_t count = in.Byte() % 16, slots = in.Byte() % 16;
    std::vector<const CInvItemDef*> guaranteed;
    for (uint32_t i = 0; i < count; ++i)
        guaranteed.push_back(Def(in.Byte()));
    DlgContainerUiOpen(container, guaranteed.data(), count, slots);
}

void Results(CFuzzReader& in) {
    const uint32_t count = in.Byte() % 16;
    std::vector<CharClient::InvItemListEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t a = in.Byte(), n = in.Byte();
        const CInvItemDef* def = Def(a);
        entries.push_back({n, def, def ? def->id : 0});
    }
    const uint32_t guaranteed = in.Byte() % 16, coins = in.Word();
    if (s_inventory)
        s_inventory->NotifyItemList(entries.data(), count, guaranteed, coins);
}

void Give(CFuzzReader& in) {
    const uint32_t id = in.Byte() % ITEM_IDS + 1, slot = in.Byte() % 4;
    const uint32_t def = in.Byte() & 1 ? DEF_KEY : (in.Byte() & 1 ? DEF_CHEST : DEF_LOCKBOX);
    if (!s_inventory)
        return;
    CInvItem* item = s_store->FindItem(id);
    if (!item)
        item = s_store->CreateItem(id, def);
    if (item && (item->GetLocationType() == Loc::LOCATION_NONE || item->GetLocationType() == Loc::LOCATIONS))
        (void)s_inventory->AddToInventory(item, slot, 1);
}

void Click(uint8_t a) {
    const uint32_t page = Page();
    constexpr uint32_t BUTTONS[] = {DLG_CONTAINER_UI_CHILD_OPEN, DLG_CONTAINER_UI_CHILD_GET_CONTAINER,
                                    DLG_CONTAINER_UI_CHILD_GET_KEY};
    if (const uint32_t button = page ? FrameGetChild(page, BUTTONS[a % 3]) : 0)
        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
}

// The window shows at most its ten slots.
void Check() {
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (s_scene->GetDialogFrame(id) && !Ui::DialogManagerGet()->IsDialogOpen(id))
            abort();
    const uint32_t page = Page();
    const uint32_t grid = page ? FrameGetChild(page, DLG_CONTAINER_UI_CHILD_CONTENTS) : 0;
    if (!grid)
        return;
    uint32_t slots = 0;
    for (uint32_t child = FrameGetRelated(grid, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(grid, FRAME_REL_NEXT_CHILD, child))
        ++slots;
    if (slots != DLG_CONTAINER_UI_MAX_ITEMS)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A keyless chest with one guaranteed ring of five slots; a chest
        // given, opened, its three results and coins, time.
        seeds.Add({0, 3, 1, 5, 7, 1, 0, 0, 0, 3, 0, 4, 3, 7, 1, 3, 2, 7, 1, 1, 0, 16, 39, 0, 0, 5, 40});
        // A lockbox with its key; eleven results while not opening.
        seeds.Add({0, 2, 0, 7, 1, 1, 1, 1, 2, 1, 0, 0, 2, 4, 11, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7,
                   1, 7, 1, 7, 1, 0, 0, 0, 0, 0});
        // A trinket, nothing, and the broken container; then a second chest
        // request while the window is open.
        seeds.Add({0, 7, 0, 0, 0, 0, 0, 0, 0, 6, 2, 3, 0, 3, 0, 3, 0, 2, 5, 3, 7, 7});
        // An opening that waits past the answer's time, then the inventory goes.
        seeds.Add({0, 3, 0, 3, 1, 0, 0, 1, 3, 0, 6, 5, 255, 5, 255, 5, 255, 7});
    });
    ContentStartup();
    CharCliContextStartup();
    UiFuzzStartup();
    Ui::DialogManagerGet()->StartUp();
    s_store = MemNew<CharClient::CInvItemStore>(MemCategoryGetUI());
    s_store->AddDef(DEF_BAG, CharClient::ItemType::BAG)->bagSize = 4;
    s_store->AddDef(DEF_RING, CharClient::ItemType::TRINKET);
    s_store->AddDef(DEF_KEY, CharClient::ItemType::TRINKET)->stackable = true;
    s_store->AddDef(DEF_PLAIN, CharClient::ItemType::CONTAINER);
    s_lockboxUi = CharClient::ContainerUiDef{s_store->FindItemDef(DEF_KEY), 2, 1, 2};
    s_chestUi = CharClient::ContainerUiDef{nullptr, 0, 1, 2};
    for (const auto& [id, ui] : {std::pair{DEF_LOCKBOX, &s_lockboxUi}, std::pair{DEF_CHEST, &s_chestUi},
                                 std::pair{DEF_BROKEN, static_cast<CharClient::ContainerUiDef*>(nullptr)}}) {
        CInvItemDef* def = s_store->AddDef(id, CharClient::ItemType::CONTAINER);
        def->containerType = CharClient::ItemContainerType::OPEN_UI;
        def->containerUi = ui;
        def->itemFlags = id == DEF_CHEST ? 0x100 : 0;
    }
    DlgContainerUiSetInventorySource([] { return s_inventory; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    ScnDialogKindSetPanel(DLG_CONTAINER_UI_SLOT, ScnDialogPanel{DlgContainerUiProc});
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
        switch (in.Byte() % 8) {
        case 0: Request(in); break;
        case 1: Give(in); break;
        case 2:
            if (CInvItem* item = s_store->FindItem(in.Byte() % ITEM_IDS + 1);
                item && s_inventory && s_inventory->ContainsItem(item))
                (void)s_inventory->RemoveItem(item);
            break;
        case 3: Click(in.Byte()); break;
        case 4: Results(in); break;
        case 5: {
            const uint8_t a = in.Byte();
            if (a == 255)
                FrameUpdate(DLG_CONTAINER_UI_ANSWER_SECONDS, 0, 0);
            for (unsigned i = a % 16; i; --i)
                FrameUpdate(0.1f, 0, 0);
            break;
        }
        case 6:
            if (in.Byte() & 1)
                manager->CloseDialog(DLG_CONTAINER_UI_DIALOG);
            else if (const uint32_t dialog = s_scene->GetDialogFrame(DLG_CONTAINER_UI_DIALOG))
                (void)FrameClose(dialog);
            break;
        case 7:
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
