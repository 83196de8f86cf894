// The dialogs form's scene: the dialogs opened, dragged, saved and brought
// back through the dialog manager.

#include "tools/UiDump/UiDumpDialogsScene.h"

#include <utility>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Ui/Dialogs/DlgSamplePage.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/View/ViewTypes.h"

namespace {

// Slot numbers say which kind of dialog gets a panel and which one Open makes. They are not the
// ids of the header: the inventory is slot 55 here, but GetDialogFrame finds its frame by id 42.
constexpr uint32_t DIALOGS_SLOT_HERO = 45, DIALOGS_SLOT_INVENTORY = 55, DIALOGS_SLOT_MAIL = 72;
constexpr uint32_t DIALOGS_CODES_FIRST = 300050, DIALOGS_CODES_TERM = 400050;

// DialogsSceneProc gets no user data, so it finds the scene manager here. That allows one scene at
// a time, and the pointer is null before the build and during teardown.
ScnDialogManager* s_dialogsScene = nullptr;

// The scene frame tells its dialog manager of the dialogs that go.
void DialogsSceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The notification is not consumed: after the manager has heard of the dialog, the default
    // procedure still gets it.
    if (hdr->msgId == FRAME_MSG_NOTIFY && s_dialogsScene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            s_dialogsScene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

// The pointer at a point of the UI, the left button down or not.
void DialogsPointer(unsigned eventId, Coord2f ui, uint32_t buttons) {
    // Input events carry the pointer as a fraction of the screen: x 240 on a screen 960 wide goes
    // out as 0.25.
    const Coord2f screen = FrameGetScreenSize();
    FrameMouseEvent e{0, 0, ui.x / screen.x, ui.y / screen.y, buttons, 0};
    FrameDispatchInput(eventId, &e, sizeof e);
}

// The scene frame and the manager's dialog area must cover the same rectangle, so the build and
// the resize both set them here.
void DialogsSetScreen(const UiDialogsScene& scene, Coord2f size) {
    FrameSetRect(scene.scene, Rect2f{0, 0, size.x, size.y});
    scene.dialogs->SetDialogArea(Rect2f{0, 0, size.x, size.y});
}

}  // namespace

UiDialogsScene UiDialogsSceneBuild() {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    dialogs->StartUp();
    ScnDialogKindSetPanel(DIALOGS_SLOT_HERO, ScnDialogPanel{DlgSampleHeroProc});
    ScnDialogKindSetPanel(DIALOGS_SLOT_INVENTORY, ScnDialogPanel{DlgSampleInventoryProc});
    ScnDialogKindSetPanel(DIALOGS_SLOT_MAIL, ScnDialogPanel{DlgSampleMailProc});
    UiDialogsScene scene;
    // The frame comes before its manager, whose Initialize needs the frame's id. Messages sent in
    // between meet the null check in DialogsSceneProc.
    scene.scene = FrameCreate(FrameGetRootId(), 0, 7, DialogsSceneProc, nullptr);
    scene.dialogs = s_dialogsScene = new ScnDialogManager;
    s_dialogsScene->Initialize(scene.scene, DIALOGS_CODES_FIRST, DIALOGS_CODES_TERM, 200011);
    DialogsSetScreen(scene, FrameGetScreenSize());
    dialogs->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);
    dialogs->Open(DIALOGS_SLOT_HERO);
    dialogs->Open(DIALOGS_SLOT_INVENTORY);
    dialogs->Open(DIALOGS_SLOT_MAIL);
    return scene;
}

void UiDialogsSceneDragMail(const UiDialogsScene& scene) {
    // y grows upwards, so y1 is the top edge and the caption point lies 12 units below it.
    const Rect2f mail = FrameGetScreenRect(scene.dialogs->GetDialogFrame(UI_DIALOGS_MAIL));
    const Coord2f caption{mail.x0 + 60, mail.y1 - 12};
    // The pointer travels as far as the dialog's right edge is from the screen's. With a screen
    // 1000 wide and the dialog from 300 to 700, it goes from 360 to 660.
    const Coord2f to{caption.x + FrameGetScreenSize().x - mail.x1, caption.y};
    DialogsPointer(EVENT_MOUSE_MOVE, caption, 0);
    DialogsPointer(EVENT_MOUSE_DOWN, caption, 1);
    DialogsPointer(EVENT_MOUSE_MOVE, Coord2f{caption.x + 200, caption.y}, 1);
    FrameUpdate(0.05f, 0, 0);
    DialogsPointer(EVENT_MOUSE_MOVE, to, 1);
    FrameUpdate(0.05f, 0, 0);
    DialogsPointer(EVENT_MOUSE_UP, to, 0);
}

std::vector<uint8_t> UiDialogsSceneExport() {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    CTempHeap heap(1024);
    Ui::DialogManagerGet()->ExportLayouts(writer, &heap);
    TArray<uint8_t> out;
    const bool written = writer->WriteToBuffer(&out, PACK_BITNESS_32);
    writer->Release();
    // The bytes were copied out before the writer was released. A failed write gives an empty
    // vector.
    return written ? std::vector<uint8_t>(out.begin(), out.end()) : std::vector<uint8_t>{};
}

void UiDialogsSceneCloseDialogs(const UiDialogsScene& scene) {
    for (uint32_t id : {UI_DIALOGS_HERO, UI_DIALOGS_INVENTORY, UI_DIALOGS_MAIL})
        if (const uint32_t frame = scene.dialogs->GetDialogFrame(id))
            FrameDestroy(frame);
}

void UiDialogsSceneReopen(const UiDialogsScene& scene, Coord2u screen, void (*resize)(Coord2u screen),
                          const std::vector<uint8_t>& chunk) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    UiDialogsSceneCloseDialogs(scene);
    dialogs->ViewChanged(View::VIEW_GAMEPLAY, View::VIEW_VARA_LOAD);
    resize(screen);
    DialogsSetScreen(scene, Coord2f{static_cast<float>(screen.x), static_cast<float>(screen.y)});
    FrameUpdate(0.05f, 0, 0);
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(chunk.size()), chunk.data());
    dialogs->ImportLayouts(pack);
    dialogs->ImportLayoutsDone();
    if (pack)
        pack->Release();
    dialogs->ViewChanged(View::VIEW_VARA_LOAD, View::VIEW_GAMEPLAY);
}

void UiDialogsSceneDestroy(UiDialogsScene* scene) {
    if (!scene->scene)
        return;
    // The global is nulled before the manager's destructor runs, so notifications from the frames
    // destroyed below no longer reach it.
    delete std::exchange(s_dialogsScene, nullptr);
    scene->dialogs = nullptr;
    FrameDestroy(std::exchange(scene->scene, 0));
    ScnDialogKindClearPanels();
    Ui::DialogManagerGet()->ShutDown();
}
