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
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "tools/UiDump/UiDumpDialogsScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// The stand-in pages' plain lines; the error boxes' phrases, message with
// its identifier, button and retry text.
constexpr TextEntry TEXTS[] = {{49787, u"%str1%"},
                               {47973, u"%str1% could not be found."},
                               {46964, u"%str1% is full."},
                               {274800, u"%str1% is busy."},
                               {49122, u"%str1% (error %str2%)"},
                               {48058, u"OK"},
                               {49022, u"Please try again."}};

// Wipes and fades run on the tween clock: the step after it settled.
void Settled(const char* what) {
    for (int i = 0; i < 10; ++i) {
        g_tweenNow += 100;
        FrameUpdate(0.1f, 0, 0);
    }
    Step(what);
}

void PrintDialogs(const UiDialogsScene& scene) {
    const Coord2f screen = FrameGetScreenSize();
    std::printf("screen %.0f x %.0f\n", screen.x, screen.y);
    for (uint32_t id : {UI_DIALOGS_HERO, UI_DIALOGS_INVENTORY, UI_DIALOGS_MAIL}) {
        const uint32_t frame = scene.dialogs->GetDialogFrame(id);
        const uint32_t layout = Ui::DlmgDialogLayout(id);
        std::printf("dialog %u: %s frame %u at %s, layout %u %s\n", id,
                    Ui::DialogManagerGet()->IsDialogOpen(id) ? "open" : "closed", frame,
                    frame ? Rect(FrameGetScreenRect(frame)).c_str() : "-", layout,
                    Rect(Ui::DialogManagerGet()->GetLayoutRect(layout)).c_str());
    }
}

void PrintChunk(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        std::printf("dlog: not written\n");
        return;
    }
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

void Resize(Coord2u screen) {
    g_client = screen;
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

    UiDialogsScene scene = UiDialogsSceneBuild();
    Settled("the hero dialog, the inventory and the mail dialog opened through the dialog manager");
    PrintDialogs(scene);

    UiDialogsSceneDragMail(scene);
    Settled("the mail dialog dragged by its caption to the right edge");
    PrintDialogs(scene);

    const std::vector<uint8_t> chunk = UiDialogsSceneExport();
    PrintChunk(chunk);

    // Every dialog goes; the screen grows; the layouts come back.
    UiDialogsSceneReopen(scene, Coord2u{1920, 1080}, Resize, chunk);
    Settled("at 1920 x 1080 the imported layouts reopen the dialogs that were open");
    PrintDialogs(scene);
    UiDialogsSceneCloseDialogs(scene);

    // The portal's error boxes, one at a time: the kind's name for codes
    // 25, 29 and 31, the retry text for 104.
    for (const uint16_t code : {uint16_t{25}, uint16_t{29}, uint16_t{31}, uint16_t{104}}) {
        const uint32_t box =
            Ui::ErrorShowRecordMessageBox(scene.scene, 90, NetErrorInfo{code, 1, 2, 3}, u"the guild");
        const std::string what = "the error box of code " + std::to_string(code);
        Settled(what.c_str());
        FrameDestroyIfValid(box);
    }
    UiDialogsSceneDestroy(&scene);
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
