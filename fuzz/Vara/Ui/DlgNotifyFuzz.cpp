// Plays arbitrary sequences of what the game's contexts tell the dialog
// manager (view changes, the gameplay view coming up, queued requests, key
// toggles, opens and closes by slot and id, values, the instance, redirect,
// guest-completion and vote sources changing their answers, the game's
// loot, vendor and instance contexts telling of an opened lootable, a
// vendor's offer and the instance's boundary and removal flags, the dialog
// handler going and coming). The handler is either a real scene dialog
// manager, whose pages are plain frames, or a recording command that keeps
// what it is asked and holds the dialogs of a few slots as a scene would.
// With the scene: after every step each dialog frame it holds reads as
// open. With the recorder: every request that reaches it passed the
// manager's guards (a slot's own dialog, the blocking dialog, the kick
// dialog over the boundary dialog, the slots that never reach a handler),
// closes, hides and destroys name open dialogs, and each dialog it holds
// reads as open. Once the handler and its dialogs are gone no dialog reads
// as open.

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "Core/Common/Random.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr uint32_t DIALOG_IDS = 96;
constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;

uint32_t s_sourceBits = 0;
uint64_t s_vote = 0;
ScnDialogManager* s_scene = nullptr;
// The game's contexts the manager listens to while in play.
LootClient::CContext* s_loot = nullptr;
VendorClient::CContext* s_vendor = nullptr;
InstanceClient::CContext* s_instance = nullptr;

void GameContextStep(uint8_t a, uint8_t b) {
    switch (a % 5) {
    case 0:
        s_loot->Notify(&LootClient::IContextNotify::OnLootOpened, s_loot->GetLootable(7));
        break;
    case 1:
        (void)s_vendor->OpenVendor(b);
        s_vendor->NotifyVendorReady();
        break;
    case 2: s_vendor->CloseVendor(); break;
    case 3: s_instance->SetFlag7(b & 1); break;
    case 4: s_instance->SetFlag4(b & 1); break;
    }
}

// The pages: plain frames.
void PageProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

using CReader = CFuzzReader;

// The recording command. The slots it opens as a scene would: the dialog
// each holds and whether the slot's own dialog or the blocking dialog keeps
// it from reaching the handler.
struct RecordedSlot {
    uint8_t slot, dialogId;
    bool own, blocked;
};
constexpr RecordedSlot RECORDED[] = {
    {14, 0, true, true},    {21, 6, true, true},    {22, 7, false, false},  {45, 30, false, true},
    {50, 35, true, true},   {53, 38, false, false}, {55, 42, false, true},  {71, 55, true, false},
    {72, 56, false, true},  {106, 85, true, true},
};
constexpr uint32_t DIALOG_BLOCKING = 88, DIALOG_KICK = 38;

class CRecordingCommand final : public IScnDialogCommand {
public:
    bool Open(uint32_t slot, const ScnDialogArgs&) override {
        Ui::CDialogManager* manager = Ui::DialogManagerGet();
        Record('o', slot);
        // Slots the manager settles itself or refuses never reach a handler.
        if (slot < 14 || slot >= 114 || slot == 30 || slot == 46 || slot == 47)
            abort();
        if (slot == 100 && !manager->IsDialogOpen(DIALOG_BLOCKING))
            abort();
        if (slot == 50 && manager->IsDialogOpen(DIALOG_KICK))
            abort();
        for (const RecordedSlot& entry : RECORDED) {
            if (entry.slot != slot)
                continue;
            if (entry.own && manager->IsDialogOpen(entry.dialogId))
                abort();
            if (entry.blocked && manager->IsDialogOpen(DIALOG_BLOCKING))
                abort();
            if (!m_held[entry.dialogId]) {
                m_held[entry.dialogId] = true;
                manager->HoldDialog(entry.dialogId);
            }
        }
        return true;
    }
    void CloseDialog(uint32_t dialogId) override { Release('c', dialogId); }
    void ShowDialog(uint32_t dialogId, bool) override {
        Record('s', dialogId);
        if (!Ui::DialogManagerGet()->IsDialogOpen(dialogId))
            abort();
    }
    void DestroyDialog(uint32_t dialogId) override { Release('d', dialogId); }
    // Every dialog it holds reads as open.
    void Check() const {
        for (uint32_t id = 0; id < DIALOG_IDS; ++id)
            if (m_held[id] && !Ui::DialogManagerGet()->IsDialogOpen(id))
                abort();
    }
    void ReleaseAll() {
        for (uint32_t id = 0; id < DIALOG_IDS; ++id)
            if (m_held[id])
                Release('d', id);
    }
    uint32_t GetCount() const { return m_count; }

private:
    void Record(char op, uint32_t value) {
        m_record[m_count++ % RECORD_SIZE] = static_cast<uint32_t>(op) << 16 | value;
    }
    void Release(char op, uint32_t dialogId) {
        Record(op, dialogId);
        if (dialogId >= DIALOG_IDS || !Ui::DialogManagerGet()->IsDialogOpen(dialogId))
            abort();
        if (m_held[dialogId]) {
            m_held[dialogId] = false;
            Ui::DialogManagerGet()->ReleaseDialog(dialogId);
        }
    }
    static constexpr uint32_t RECORD_SIZE = 64;
    uint32_t m_record[RECORD_SIZE] = {};
    uint32_t m_count = 0;
    bool m_held[DIALOG_IDS] = {};
};
CRecordingCommand* s_recorder = nullptr;

void CheckHeld() {
    if (s_recorder)
        s_recorder->Check();
    if (!s_scene)
        return;
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (s_scene->GetDialogFrame(id) && !Ui::DialogManagerGet()->IsDialogOpen(id))
            abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UiFuzzStartup();
    RandomStartup();
    Ui::DialogSources sources;
    sources.instanceWantsBoundary = [] { return (s_sourceBits & 1) != 0; };
    sources.redirectReady = [] { return (s_sourceBits & 2) != 0; };
    sources.redirectQueued = [] { return (s_sourceBits & 4) != 0; };
    sources.redirectToWvw = [] { return (s_sourceBits & 8) != 0; };
    sources.guestCompletionAvailable = [] { return (s_sourceBits & 16) != 0; };
    sources.pendingVote = [] { return s_vote; };
    Ui::DialogManagerSetSources(sources);
    Ui::DialogManagerGet()->StartUp();
    s_loot = MemNew<LootClient::CContext>(MemCategoryGetUI());
    s_vendor = MemNew<VendorClient::CContext>(MemCategoryGetUI());
    s_instance = MemNew<InstanceClient::CContext>(MemCategoryGetUI());
    PropSet(PROP_SLOT_LOOT_CLIENT, s_loot);
    PropSet(PROP_SLOT_VENDOR_CLIENT, s_vendor);
    PropSet(PROP_SLOT_INSTANCE_CLIENT, s_instance);
    if (!s_loot->AddLootable(7, 70, 0))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    for (uint32_t slot = 14; slot < 114; ++slot)
        ScnDialogKindSetPanel(slot, ScnDialogPanel{PageProc, nullptr});
    const uint32_t sceneFrame = FrameCreate(parent, 0, 7, SceneProc, nullptr);
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    s_sourceBits = 0;
    s_vote = 0;
    bool commanding = false;
    // Holds of the blocking dialog by its own page, while the recorder is
    // the handler (a scene has the frame of every dialog it is asked about).
    uint32_t blockingHolds = 0;
    const auto attach = [&](bool recording) {
        commanding = true;
        if (recording) {
            s_recorder = MemNew<CRecordingCommand>(MemCategoryGetUI());
            manager->SetCommand(s_recorder);
            return;
        }
        s_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
        s_scene->Initialize(sceneFrame, CODES_FIRST, CODES_TERM, 200011);
        s_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    };
    const auto detach = [&] {
        commanding = false;
        if (s_recorder) {
            for (; blockingHolds; --blockingHolds)
                manager->ReleaseDialog(DIALOG_BLOCKING);
            s_recorder->ReleaseAll();
            manager->SetCommand(nullptr);
            MemDelete(std::exchange(s_recorder, nullptr));
            return;
        }
        for (uint32_t id = 0; id < DIALOG_IDS; ++id)
            if (const uint32_t frame = s_scene->GetDialogFrame(id))
                FrameDestroyIfValid(frame);
        MemDelete(s_scene);
        s_scene = nullptr;
    };
    // The first byte chooses the first handler.
    attach(size && (data[0] & 0x80));
    manager->EnterVara();
    CReader in(data, size);
    for (unsigned step = 0; in.More() && step < 256; ++step) {
        const uint8_t op = in.Byte();
        const uint8_t a = in.Byte(), b = in.Byte();
        switch (op % 13) {
        case 0: manager->ViewChanged(a % 20, b % 20); break;
        case 1: manager->VaraReady(); break;
        case 2: (void)manager->QueueRequest(a, b & 1); break;
        case 3: (void)manager->Toggle(a % DIALOG_IDS); break;
        case 4: {
            // The callers' arguments: a point of interest (never none) and a
            // pet's equipment slot (0 to 3). The waypoint confirmation
            // (slot 107, dialog 87) is asked for by a click on a waypoint
            // the open confirmation covers: never while it is open.
            ScnDialogArgs args;
            args.a = 1 + b % 3;
            args.b = b;
            const uint32_t slot = 14 + a % 100;
            if (slot != 107 || !manager->IsDialogOpen(87))
                (void)manager->Open(slot, args);
            break;
        }
        case 5: manager->CloseDialog(a % DIALOG_IDS); break;
        case 6: manager->CallIfOpen(a % DIALOG_IDS, b & 1); break;
        case 7: manager->SetDialogValue(a % 8, static_cast<int8_t>(b)); break;
        case 8: s_sourceBits = a; break;
        case 9: s_vote = b & 1 ? uint64_t{a} + 1 : 0; break;
        case 10:
            if (commanding)
                detach();
            else
                attach(a & 1);
            break;
        case 11: manager->DestroyOpenDialog(a % DIALOG_IDS); break;
        case 12:
            if ((a & 0x80) && s_recorder) {
                // The blocking dialog held and let go by its own page.
                if (b & 1) {
                    manager->HoldDialog(DIALOG_BLOCKING);
                    ++blockingHolds;
                } else if (blockingHolds) {
                    manager->ReleaseDialog(DIALOG_BLOCKING);
                    --blockingHolds;
                }
                break;
            }
            GameContextStep(a, b);
            break;
        }
        FrameUpdate(0.016f, 0, 0);
        CheckHeld();
    }
    if (commanding)
        detach();
    FrameDestroyIfValid(sceneFrame);
    manager->LeaveVara();
    s_vendor->CloseVendor();
    s_instance->SetFlag7(false);
    s_instance->SetFlag4(false);
    manager->ViewChanged(16, 4);
    for (uint32_t id = 0; id < DIALOG_IDS; ++id)
        if (manager->IsDialogOpen(id))
            abort();
    ScnDialogKindClearPanels();
    UiFuzzEnd();
    return 0;
}
