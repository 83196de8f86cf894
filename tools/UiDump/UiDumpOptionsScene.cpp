// The graphics page of the options dialog (UiDumpOptionsScene.h).

#include "tools/UiDump/UiDumpOptionsScene.h"

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Frame/Frame.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/Dialog/DlgTimeout.h"
#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"
#include "Vara/World/Input/IbConst.h"
#include "Vara/World/Input/IbContext.h"

namespace {

// Builds the options dialog's pages one at a time, each directly under the root frame, with hooks
// that replace the display, the saved preferences and the interface size. A build resets the
// shared settings, sets its hooks and then creates the page; the matching destroy call takes the
// page down and empties the option hooks again. These contexts and hooks are global, so one page
// has to be destroyed before the next is built. The capture at the end drives the key recorder
// that the controls page shows.
constexpr uint32_t RESOLUTION_LIST = 2;
constexpr uint32_t CONFIRMATION = 50;

}  // namespace

UiOptionsScene UiOptionsSceneBuild(void (*report)(const char* line)) {
    GsReset();
    // The present hooks are copied and one is replaced, so the others stay as they were.
    GraphicSettings::Hooks gsHooks = GsGetHooks();
    gsHooks.setPrefsDirty = [] {};
    GsSetHooks(gsHooks);
    OptionDialogHooks hooks;
    hooks.report = report;
    OptionDialogSetHooks(hooks);
    OptionGraphicsHooks graphics;
    // These two modes become entries 2 and 3 of the list, after the window and the windowed full
    // screen.
    graphics.enumModes = [](TArray<OptionDisplayMode>* modes) {
        modes->Add(OptionDisplayMode{1280, 720, 32, 60});
        modes->Add(OptionDisplayMode{1920, 1080, 32, 60});
    };
    OptionGraphicsSetHooks(graphics);
    // The mode is set before the page is created, so the page starts out from a window.
    GsContextGet()->SetScreenMode(GraphicSettings::SCREEN_MODE_WINDOWED);
    UiOptionsScene s;
    s.page = FrameCreate(FrameGetRootId(), 0, 0, OptionGraphicsPageProc, nullptr);
    FrameSetPosSize(s.page, Coord2f{0, 0}, Coord2f{460, 700});
    s.resolution = FrameGetChild(s.page, RESOLUTION_LIST);
    return s;
}

void UiOptionsSceneChoose(const UiOptionsScene& scene, int32_t entry) {
    // The selection is set first and the notice sent after it, so the page finds the new entry
    // when it handles the notice.
    CtlDropListSetSelection(scene.resolution, entry);
    FrameNotify(scene.resolution, CTL_DROP_LIST_NOTIFY_SELECTION, 1, nullptr);
}

uint32_t UiOptionsSceneConfirmation(const UiOptionsScene& scene) {
    // The box is looked up at each call and not kept in the scene, because the confirmation comes
    // and goes with the choices.
    return FrameGetChild(FrameGetChild(scene.page, CONFIRMATION), DLG_TIMEOUT_CHILD_BOX);
}

void UiOptionsSceneDestroy(UiOptionsScene* scene) {
    if (scene->page)
        FrameDestroy(scene->page);
    // The hooks are emptied after the page is gone, so the page still has them while it is being
    // destroyed.
    OptionGraphicsSetHooks({});
    OptionDialogSetHooks({});
    GsReset();
    *scene = UiOptionsScene{};
}

const char* UiOptionsPageName(UiOptionsPage page) {
    // The names stand in the order of UiOptionsPage, as do the procedures in UiOptionsPageBuild; a
    // new page needs an entry in both.
    constexpr const char* NAMES[UI_OPTIONS_PAGES] = {"general", "controls", "sound"};
    return page < UI_OPTIONS_PAGES ? NAMES[page] : "none";
}

uint32_t UiOptionsPageBuild(UiOptionsPage page, void (*report)(const char* line)) {
    constexpr FrameProc PROCS[UI_OPTIONS_PAGES] = {OptionGeneralPageProc, OptionControlsPageProc, OptionSoundPageProc};
    if (page >= UI_OPTIONS_PAGES)
        return 0;
    OptionDialogHooks hooks;
    hooks.report = report;
    OptionDialogSetHooks(hooks);
    // The interface context starts afresh, and the hooks set below do nothing, so a change made on
    // the page is not passed on.
    UiReset();
    Ui::UiHooks ui = {};
    ui.setDirty = [](EPrefLocation, unsigned) {};
    ui.setInterfaceSize = [](int32_t) {};
    Ui::UiSetHooks(ui);
    if (InputBinding::CContext* ib = InputBinding::InputBindingContext()) {
        ib->ReloadActions(nullptr, 0);
        // The mask has all 32 bits set, which opens every group's rows.
        ib->SetExpandedGroups(~0u);
    }
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 0, PROCS[page], nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{460, 700});
    return frame;
}

void UiOptionsPageDestroy(uint32_t* page) {
    if (*page)
        FrameDestroy(*page);
    *page = 0;
    OptionDialogSetHooks({});
    UiReset();
}

namespace UiDumpOptionsSceneFile {

// A key without modifiers that the recorder, capturing for the action,
// answers with the match: another action's key of that kind, or for a free
// key the first letter or digit nobody holds.
bool CaptureKey(InputBinding::CContext& ib, uint32_t target, uint32_t match, uint32_t* key) {
    using namespace InputBinding;
    const CAction* own = ib.GetAction(target);
    if (!own)
        return false;
    if (match == MATCH_FREE) {
        // The range from 0 to Z also covers the seven codes 58 to 64 between the digits and the
        // letters, which the test below leaves out. Digits are tried first.
        for (uint32_t k = '0'; k <= 'Z'; ++k) {
            CBind bind;
            bind.SetKey(k, 0);
            Conflict conflict;
            if ((k <= '9' || k >= 'A') && !ib.FindConflict(target, bind, &conflict)) {
                *key = k;
                return true;
            }
        }
        return false;
    }
    for (uint32_t id = 0; id < INPUT_ACTIONS; ++id) {
        const CAction* other = ib.GetAction(id);
        if (!other || id == target || !other->InUse())
            continue;
        const CBind& bind = other->Bind(BIND_PRIMARY);
        // The capture presses a key alone, so a binding of another kind, or one with modifiers,
        // could not be repeated by it.
        if (bind.Kind() != INPUT_BIND_KEY || bind.Value2() != 0)
            continue;
        Conflict conflict;
        // A clash of the other kind does not end the search; the loop goes on to the next action's
        // key.
        if (ib.FindConflict(target, bind, &conflict) && conflict.match == match) {
            *key = bind.Value1();
            return true;
        }
    }
    return false;
}

}  // namespace UiDumpOptionsSceneFile

bool UiOptionsCapture(uint32_t match) {
    using InputBinding::BIND_PRIMARY;
    using InputBinding::MATCH_NONE;
    InputBinding::CContext* ib = InputBinding::InputBindingContext();
    if (!ib)
        return false;
    constexpr uint32_t TARGET = 0;
    uint32_t key = 0;
    // With MATCH_NONE no key is looked for, and the zero in key is never pressed. The search runs
    // before the recorder is touched, so a failure here leaves the recording as it was.
    if (match != MATCH_NONE && !UiDumpOptionsSceneFile::CaptureKey(*ib, TARGET, match, &key))
        return false;
    // An earlier capture may still be waiting for Accept, and it is dropped before a new one
    // begins.
    if (ib->GetRecording().IsActive())
        ib->RecordCancel();
    ib->RecordBegin(TARGET, BIND_PRIMARY);
    // The page rebuilds its rows on the next tick with the capture on top.
    FrameUpdate(0.05f, 0, 0);
    if (match != MATCH_NONE) {
        ib->OnKeyDown(key, false);
        ib->OnKeyUp(key);
    }
    // The recorder's own answer decides the result, not the one CaptureKey foretold.
    return ib->GetRecording().Match() == match;
}
