// The dialogs form of vl2-ui-dump: on a 1024 x 768 screen the hero dialog
// (30), the inventory (42) and the mail dialog (56) open through the
// interface's dialog manager with their stand-in pages, under a scene frame
// whose scene dialog manager is the manager's command. The mail dialog, on
// top, is dragged by its caption to the right edge and let go, which saves
// its layout against that edge. The layouts are exported as the account
// chunk "dlog" (its records printed), every dialog goes, the screen becomes
// 1920 x 1080, the chunk is imported again and the gameplay view reopens
// the dialogs that were open: the mail dialog stands at the right edge of
// the larger screen, the other two centred as their unset layouts place
// them. Then the portal's error boxes of codes 25, 29, 31 and 104, one at a
// time. After each step the shared steps' print (messages, frame tree, draw
// list), and after the dialogs' steps each dialog's frame and saved layout.

#include "tools/UiDump/UiDumpDialogs.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Ui/Dialogs/DlgSamplePage.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/View/ViewTypes.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

constexpr uint32_t SLOT_HERO = 45, SLOT_INVENTORY = 55, SLOT_MAIL = 72;
constexpr uint32_t DIALOG_HERO = 30, DIALOG_INVENTORY = 42, DIALOG_MAIL = 56;
constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;

ScnDialogManager* s_scene = nullptr;

// The stand-in pages' plain lines; the error boxes' phrases, message with
// its identifier, button and retry text.
constexpr TextEntry TEXTS[] = {{49787, u"%str1%"},
                               {47973, u"%str1% could not be found."},
                               {46964, u"%str1% is full."},
                               {274800, u"%str1% is busy."},
                               {49122, u"%str1% (error %str2%)"},
                               {48058, u"OK"},
                               {49022, u"Please try again."}};

// The scene frame tells its dialog manager of the dialogs that go.
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

// Wipes and fades run on the tween clock: the step after it settled.
void Settled(const char* what) {
    for (int i = 0; i < 10; ++i) {
        g_tweenNow += 100;
        FrameUpdate(0.1f, 0, 0);
    }
    Step(what);
}

void PrintDialogs() {
    const Coord2f screen = FrameGetScreenSize();
    std::printf("screen %.0f x %.0f\n", screen.x, screen.y);
    for (uint32_t id : {DIALOG_HERO, DIALOG_INVENTORY, DIALOG_MAIL}) {
        const uint32_t frame = s_scene->GetDialogFrame(id);
        const uint32_t layout = Ui::DlmgDialogLayout(id);
        std::printf("dialog %u: %s frame %u at %s, layout %u %s\n", id,
                    Ui::DialogManagerGet()->IsDialogOpen(id) ? "open" : "closed", frame,
                    frame ? Rect(FrameGetScreenRect(frame)).c_str() : "-", layout,
                    Rect(Ui::DialogManagerGet()->GetLayoutRect(layout)).c_str());
    }
}

std::vector<uint8_t> Export() {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    CTempHeap heap(1024);
    Ui::DialogManagerGet()->ExportLayouts(writer, &heap);
    TArray<uint8_t> out;
    const bool written = writer->WriteToBuffer(&out, PACK_BITNESS_32);
    writer->Release();
    if (!written)
        std::printf("dlog: not written\n");
    return std::vector<uint8_t>(out.begin(), out.end());
}

void PrintChunk(const std::vector<uint8_t>& bytes) {
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    uint32_t size = 0;
    const void* chunk = pack ? pack->LockChunk(PREF_CHUNK_DIALOG, PREF_DIALOG_VERSION, &size) : nullptr;
    if (!chunk) {
        std::printf("dlog: no chunk\n");
    } else {
        const auto* record = static_cast<const PrefPackDialog*>(chunk);
        std::printf("dlog: %u records\n", record->entryCount);
        for (uint32_t i = 0; i < record->entryCount; ++i) {
            const PrefPackDialogEntry& e = record->entryArray[i];
            std::printf("  record %u:", i);
            for (size_t b = 0; b < sizeof e; ++b)
                std::printf(" %02x", reinterpret_cast<const uint8_t*>(&e)[b]);
            std::printf("\n");
        }
        pack->UnlockChunk(PREF_CHUNK_DIALOG);
    }
    if (pack)
        pack->Release();
}

void Import(const std::vector<uint8_t>& bytes) {
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    Ui::DialogManagerGet()->ImportLayouts(pack);
    Ui::DialogManagerGet()->ImportLayoutsDone();
    if (pack)
        pack->Release();
}

void Resize(uint32_t width, uint32_t height) {
    g_client = Coord2u{width, height};
    EvtArgs args{};
    FrameOnScreenChange(args, nullptr);
}

}  // namespace

void UiDumpDialogsRun() {
    TextStartup();
    // Dialogs open at a random offset: the thread's generator, seeded.
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    static RandomContext random{};
    RandomMinStdInit(&random.minStd, 1);
    RandomMwcInit(&random.mwc, 0x1F123BB5, 0x159A55E5);
    props->slots[PROP_SLOT_RANDOM] = &random;

    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    dialogs->StartUp();
    ScnDialogKindSetPanel(SLOT_HERO, ScnDialogPanel{DlgSampleHeroProc});
    ScnDialogKindSetPanel(SLOT_INVENTORY, ScnDialogPanel{DlgSampleInventoryProc});
    ScnDialogKindSetPanel(SLOT_MAIL, ScnDialogPanel{DlgSampleMailProc});
    const uint32_t scene = FrameCreate(FrameGetRootId(), 0, 7, SceneProc, nullptr);
    FrameSetRect(scene, Rect2f{0, 0, static_cast<float>(g_client.x), static_cast<float>(g_client.y)});
    s_scene = new ScnDialogManager;
    s_scene->Initialize(scene, CODES_FIRST, CODES_TERM, 200011);
    s_scene->SetDialogArea(Rect2f{0, 0, static_cast<float>(g_client.x), static_cast<float>(g_client.y)});
    dialogs->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);

    dialogs->Open(SLOT_HERO);
    dialogs->Open(SLOT_INVENTORY);
    dialogs->Open(SLOT_MAIL);
    Settled("the hero dialog, the inventory and the mail dialog opened through the dialog manager");
    PrintDialogs();

    // The mail dialog, opened last and so on top, by its caption to the
    // right edge.
    const Rect2f mail = FrameGetScreenRect(s_scene->GetDialogFrame(DIALOG_MAIL));
    const Coord2f caption{mail.x0 + 60, mail.y1 - 12};
    const Coord2f to{caption.x + static_cast<float>(g_client.x) - mail.x1, caption.y};
    MoveTo(caption);
    Mouse(EVENT_MOUSE_DOWN, 0, caption);
    MoveTo(Coord2f{caption.x + 200, caption.y});
    FrameUpdate(0.05f, 0, 0);
    MoveTo(to);
    FrameUpdate(0.05f, 0, 0);
    Mouse(EVENT_MOUSE_UP, 0, to);
    Settled("the mail dialog dragged by its caption to the right edge");
    PrintDialogs();

    const std::vector<uint8_t> chunk = Export();
    PrintChunk(chunk);

    // Every dialog goes; the screen grows; the layouts come back.
    for (uint32_t id : {DIALOG_HERO, DIALOG_INVENTORY, DIALOG_MAIL})
        if (const uint32_t frame = s_scene->GetDialogFrame(id))
            FrameDestroy(frame);
    dialogs->ViewChanged(View::VIEW_GAMEPLAY, View::VIEW_VARA_LOAD);
    Resize(1920, 1080);
    FrameSetRect(scene, Rect2f{0, 0, 1920, 1080});
    s_scene->SetDialogArea(Rect2f{0, 0, 1920, 1080});
    FrameUpdate(0.05f, 0, 0);
    Import(chunk);
    dialogs->ViewChanged(View::VIEW_VARA_LOAD, View::VIEW_GAMEPLAY);
    Settled("at 1920 x 1080 the imported layouts reopen the dialogs that were open");
    PrintDialogs();

    for (uint32_t id : {DIALOG_HERO, DIALOG_INVENTORY, DIALOG_MAIL})
        if (const uint32_t frame = s_scene->GetDialogFrame(id))
            FrameDestroy(frame);

    // The portal's error boxes, one at a time: the kind's name for codes
    // 25, 29 and 31, the retry text for 104.
    for (const uint16_t code : {uint16_t{25}, uint16_t{29}, uint16_t{31}, uint16_t{104}}) {
        const uint32_t box = Ui::ErrorShowRecordMessageBox(scene, 90, NetErrorInfo{code, 1, 2, 3}, u"the guild");
        const std::string what = "the error box of code " + std::to_string(code);
        Settled(what.c_str());
        FrameDestroyIfValid(box);
    }
    delete std::exchange(s_scene, nullptr);
    FrameDestroy(scene);
    ScnDialogKindClearPanels();
    dialogs->ShutDown();
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
