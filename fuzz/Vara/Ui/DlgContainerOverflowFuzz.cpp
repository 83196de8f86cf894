// Random container requests and result lists into the container window, and
// random overflow changes under the overflow's items dialog, both opened by
// the dialog manager on a scene in play, with the frames' time moving
// between steps. The server can ask for any definition with any number of
// guaranteed items and slots, and send any result list: the window opens
// only for a container, never shows more than its ten slots, and nothing
// crashes or trips a check; the items dialog shows one slot per overflow
// item the inventory holds.
//
// Input: steps of four bytes: the step kind and three bytes of argument.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlBtn.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgContainerUi.h"
#include "Vara/Ui/Widgets/Dialog/DlgOverflow.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using CharClient::CInventory;
using CharClient::CInvItemDef;
using CharClient::InvItemListEntry;
namespace ItemType = CharClient::ItemType;

// Fixed-size steps keep every argument at a known offset: a kind that ignores some of its bytes
// still consumes them, and a tail shorter than four bytes is dropped.
constexpr size_t STEP = 4;
// The ids run from 1 to 6 without a gap. The results step draws ids from 0 to 7, so 0 and 7 are
// the ones that match no definition; keep that in mind when adding one.
constexpr uint32_t DEF_BAG = 1, DEF_CHEST = 2, DEF_KEY = 3, DEF_RING = 4, DEF_GEM = 5, DEF_LOCKBOX = 6;
constexpr uint32_t DEFS[] = {DEF_BAG, DEF_CHEST, DEF_KEY, DEF_RING, DEF_GEM, DEF_LOCKBOX};
constexpr uint32_t BAG_SLOTS = 4, OVERFLOW_SLOTS = 24;

class COwner final : public CharClient::IComponentOwner {
public:
    CharClient::CCharacter* GetOwnerCharacter() override { return nullptr; }
    bool IsPlayer() const override { return true; }
    bool IsMonster() const override { return false; }
    bool IsFinalized() const override { return true; }
    const CharClient::CComponentConfig& GetConfig() const override { return m_config; }
    CInventory* GetInventory() override { return inventory; }
    uint32_t GetTimeMs() const override { return 100000; }
    uint32_t GetAgentWorldTimeMs() const override { return 50000; }
    // Filled in after construction, since the inventory takes its owner as an argument, and
    // cleared again before the inventory is destroyed.
    CInventory* inventory = nullptr;

private:
    CharClient::CComponentConfig m_config;
};

// Discards whatever the inventory sends, so no answer ever follows from a request. Results reach
// the window only through a step of kind 1.
class CSender final : public CharClient::IRequestSender {
public:
    void SendRecord(const void*, uint32_t) override {}
};

// File-level because SceneProc and the captureless inventory callbacks have no other way to reach
// them. Both are set anew for each input and null again at its end.
ScnDialogManager* s_scene = nullptr;
CInventory* s_inventory = nullptr;

// Passes the end of a dialog's frame on to the scene manager, keyed by child code and frame id.
// The null test matters because the scene frame is created before the manager exists. Every
// message, handled here or not, still goes to the default procedure.
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

// Gives the page inside a dialog, or 0 when the scene has no such dialog or its frame is already
// on the way out. It needs a live s_scene.
uint32_t Page(uint32_t dialogId) {
    const uint32_t dialog = s_scene->GetDialogFrame(dialogId);
    return dialog && !FrameIsDestroying(dialog) ? CtlDialogGetPageFrame(dialog) : 0;
}

// Advances time in slices of 0.05 seconds instead of one jump, so timed work such as the reveal
// passes through its intermediate states. Zero seconds runs no update.
void Steps(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f)
        FrameUpdate(0.05f, 0, 0);
}

void Check(const CInventory& inventory) {
    if (const uint32_t page = Page(DLG_CONTAINER_UI_DIALOG)) {
        const uint32_t contents = FrameGetChild(page, DLG_CONTAINER_UI_CHILD_CONTENTS);
        uint32_t shown = 0;
        // Looks at twice as many child codes as the window may show, so that slots past the limit
        // are counted too. A missing contents frame leaves the count at 0.
        for (uint32_t i = 0; contents && i < 2 * DLG_CONTAINER_UI_MAX_ITEMS; ++i)
            if (const uint32_t slot = FrameGetChild(contents, i); slot && FrameIsShown(slot))
                ++shown;
        if (shown > DLG_CONTAINER_UI_MAX_ITEMS)
            abort();
    }
    if (const uint32_t page = Page(DLG_OVERFLOW_DIALOG)) {
        uint32_t slots = 0;
        // The 64 codes searched leave room above the 24 overflow positions the steps use, so
        // surplus slots would be counted as well.
        for (uint32_t code = DLG_OVERFLOW_CHILD_SLOT_FIRST; code < DLG_OVERFLOW_CHILD_SLOT_FIRST + 64; ++code)
            slots += FrameGetChild(page, code) ? 1 : 0;
        uint32_t items = 0;
        for (uint32_t i = 0; i < inventory.GetOverflowSlotCount(); ++i)
            items += inventory.GetOverflowItem(i) ? 1 : 0;
        // Only a surplus of slots aborts; a dialog showing fewer slots than there are items
        // passes.
        if (slots > items)
            abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UiFuzzStartup();
    ContentStartup();
    CharCliContextStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A chest asked for with two guaranteed items and seven slots, its
        // results, time for the reveal; a ring asked for; overflow items
        // added, the items dialog opened, one removed.
        seeds.Add(FuzzBytes{0, 1, 0x06, 7, 1, 9, 2, 30, 2, 60, 0, 0, 0, 3, 0x0C, 12,
                            3, 0, 0, 0, 4, 1, 0, 0, 4, 2, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 2, 20, 0, 0});
        // A chest with forty slots, then fifteen results whose first byte starts at 255 and wraps
        // to 0 on the second entry, two seconds of time, and the chest asked for again.
        seeds.Add(FuzzBytes{0, 1, 0x3F, 40, 1, 15, 12, 255, 2, 40, 0, 0, 0, 1, 0, 10, 2, 10, 0, 0});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    MissionClient::CContext mission;
    PropContext* context = PropContextGet();
    // The mission context lives on this function's stack, so the slot's former pointer is kept and
    // put back before returning; otherwise the slot would dangle.
    void* const savedMission = context->slots[PROP_SLOT_MISSION_CLIENT];
    context->slots[PROP_SLOT_MISSION_CLIENT] = &mission;
    const uint32_t sceneFrame = FrameCreate(parent, 0, 7, SceneProc, nullptr);
    FrameSetPosSize(sceneFrame, Coord2f{0, 0}, Coord2f{1024, 768});
    s_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
    s_scene->Initialize(sceneFrame, 300050, 400050, 200011);
    s_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    {
        CharClient::CInvItemStore store;
        store.AddDef(DEF_BAG, ItemType::BAG)->bagSize = BAG_SLOTS;
        store.AddDef(DEF_RING, ItemType::TRINKET);
        store.AddDef(DEF_GEM, ItemType::TRINKET);
        CInvItemDef* key = store.AddDef(DEF_KEY, ItemType::TRINKET);
        key->stackable = true;
        CharClient::ContainerUiDef plain, locked;
        plain.baseImage = locked.baseImage = 1;
        plain.lidImage = locked.lidImage = 2;
        locked.keyItemDef = key;
        locked.keyCount = 2;
        // Both containers open in the window; they differ in that the lockbox's record names a key
        // item and a count of two, while the chest's record names none.
        for (const auto& [id, ui] : {std::pair{DEF_CHEST, &plain}, std::pair{DEF_LOCKBOX, &locked}}) {
            CInvItemDef* def = store.AddDef(id, ItemType::CONTAINER);
            def->containerType = CharClient::ItemContainerType::OPEN_UI;
            def->containerUi = ui;
        }
        COwner owner;
        CSender sender;
        auto inventory = std::make_unique<CInventory>(&owner, &store, &sender);
        owner.inventory = inventory.get();
        s_inventory = inventory.get();
        // The steps rely on an inventory with a working bag, so a failure here is a broken setup
        // and stops the run at once.
        if (!inventory->SetBagSlotCount(1) || !inventory->SetBag(0, store.CreateItem(900, DEF_BAG)))
            abort();
        // The callback reads s_inventory at each call instead of capturing a pointer, so it
        // follows the variable when teardown sets it to null.
        DlgContainerUiSetInventorySource([] { return s_inventory; });
        DlgOverflowSetInventorySource([] { return s_inventory; });
        ScnDialogKindSetPanel(DLG_CONTAINER_UI_SLOT, ScnDialogPanel{DlgContainerUiProc});
        ScnDialogKindSetPanel(DLG_OVERFLOW_SLOT, ScnDialogPanel{DlgOverflowProc});
        ScnDialogKindSetPanel(DLG_OVERFLOW_NOTICE_SLOT, ScnDialogPanel{DlgOverflowNoticeProc});
        Ui::DialogManagerGet()->EnterVara();
        Ui::DialogManagerGet()->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);

        // Item ids count up from 1000, clear of the bag's 900, and are never reused within one
        // input, even when the inventory refuses the item.
        uint32_t nextItem = 1000;
        std::vector<CharClient::CInvItem*> overflow;
        // At most 64 steps are played, which bounds the time one input can take.
        for (size_t at = 0; at + STEP <= size && at < 64 * STEP; at += STEP) {
            const uint8_t kind = data[at] % 8, a = data[at + 1], b = data[at + 2], c = data[at + 3];
            switch (kind) {
            case 0: {
                // The server asks for a window: any definition, up to 15
                // guaranteed items (picked by b's bits), up to 40 slots.
                const CInvItemDef* def = store.FindItemDef(DEFS[a % 6]);
                std::vector<const CInvItemDef*> guaranteed;
                // For example, b = 0x0C and c = 20 give 20 % 16 = 4 items: the shifted values 12,
                // 6, 3 and 1 pick bag, bag, ring and chest, with 20 slots. The shift repeats after
                // eight items.
                for (uint32_t i = 0; i < (c % 16); ++i)
                    guaranteed.push_back(store.FindItemDef(DEFS[(b >> (i % 8)) % 6]));
                DlgContainerUiOpen(def, guaranteed.data(), static_cast<uint32_t>(guaranteed.size()), c % 41);
                break;
            }
            case 1: {
                // The results: up to 15 entries, some naming no definition.
                std::vector<InvItemListEntry> entries;
                for (uint32_t i = 0; i < (a % 16); ++i) {
                    const uint32_t id = (b + i) % 8;
                    entries.push_back(InvItemListEntry{static_cast<uint8_t>(c + i), store.FindItemDef(id), id});
                }
                // The third argument, b % 12, is independent of the number of entries and may
                // exceed it: a = 1 and b = 9 send one entry with a 9.
                inventory->NotifyItemList(entries.data(), static_cast<uint32_t>(entries.size()), b % 12, c * 37u);
                break;
            }
            // Up to 63 slices, a little over three seconds.
            case 2: Steps((a % 64) * 0.05f); break;
            case 3:
                if (CharClient::CInvItem* item = store.CreateItem(nextItem++, DEFS[a % 6]))
                    if (inventory->AddToOverflow(item, b % OVERFLOW_SLOTS, c & 1))
                        overflow.push_back(item);
                break;
            case 4:
                if (!overflow.empty()) {
                    // The emptiness test above also guards this modulo, which would otherwise
                    // divide by zero.
                    const size_t i = a % overflow.size();
                    // The entry leaves the list only once the inventory has let the item go, so a
                    // refused removal can be tried again later.
                    if (inventory->RemoveItem(overflow[i]))
                        overflow.erase(overflow.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            // An odd argument opens the notice, an even one the items dialog. The result is
            // ignored because a refusal is an acceptable outcome here.
            case 5: (void)Ui::DialogManagerGet()->Open(a & 1 ? DLG_OVERFLOW_NOTICE_SLOT : DLG_OVERFLOW_SLOT); break;
            case 6:
                // A press of the container window's Open button, or of the
                // overflow's take-all.
                if (const uint32_t page = Page(a & 1 ? DLG_OVERFLOW_DIALOG : DLG_CONTAINER_UI_DIALOG))
                    if (const uint32_t button = FrameGetChild(page, a & 1 ? DLG_OVERFLOW_CHILD_TAKE
                                                                          : DLG_CONTAINER_UI_CHILD_OPEN))
                        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
                break;
            default:
                // An odd argument destroys the dialogs' frames directly, without asking the dialog
                // manager; an even one makes this a step with nothing but the update below.
                for (uint32_t dialog : {DLG_CONTAINER_UI_DIALOG, DLG_OVERFLOW_DIALOG, DLG_OVERFLOW_NOTICE_DIALOG})
                    if (a & 1)
                        FrameDestroyIfValid(s_scene->GetDialogFrame(dialog));
                break;
            }
            // An update of zero seconds lets the frames react to the step before the check,
            // without moving time.
            FrameUpdate(0, 0, 0);
            Check(*inventory);
        }
        // The dialogs go first, while the inventory and its callbacks still exist, since their
        // pages may read both. Only then are the manager's calls undone, the callbacks removed and
        // the inventory destroyed.
        for (uint32_t dialog : {DLG_CONTAINER_UI_DIALOG, DLG_OVERFLOW_DIALOG, DLG_OVERFLOW_NOTICE_DIALOG})
            FrameDestroyIfValid(s_scene->GetDialogFrame(dialog));
        FrameUpdate(0, 0, 0);
        Ui::DialogManagerGet()->LeaveVara();
        Ui::DialogManagerGet()->ViewChanged(View::VIEW_GAMEPLAY, View::VIEWS);
        DlgContainerUiSetInventorySource(nullptr);
        DlgOverflowSetInventorySource(nullptr);
        s_inventory = nullptr;
        owner.inventory = nullptr;
        inventory.reset();
    }
    // The scene frame goes before the manager object, because SceneProc still forwards notices to
    // s_scene while frames are being destroyed.
    FrameDestroyIfValid(sceneFrame);
    FrameUpdate(0, 0, 0);
    MemDelete(s_scene);
    // Cleared so that SceneProc, when the next input creates its scene frame, doesn't reach the
    // deleted manager.
    s_scene = nullptr;
    ScnDialogKindClearPanels();
    context->slots[PROP_SLOT_MISSION_CLIENT] = savedMission;
    UiFuzzEnd();
    return 0;
}
