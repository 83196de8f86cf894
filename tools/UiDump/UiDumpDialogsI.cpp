// The game menu's, the guild notice's and the network wait's form of
// vl2-ui-dump (--dialogs-i): each state of UiDumpDialogsIScene.h in turn,
// let run until its tweens and timers settle, then its frame tree, its draw
// list, the pieces of art it drew and the texts it shows.

#include "tools/UiDump/UiDumpDialogsI.h"

#include <cstdio>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "tools/UiDump/UiDumpDialogsIScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

void PrintTexts(uint32_t frameId) {
    if (FrameHasClass(frameId, CtlDialogTextProc)) {
        TArray<char16_t> text;
        CtlTextGetDecodedText(frameId, &text);
        std::printf("  text %u: \"%s\"\n", frameId, text.Count() ? Narrow(text.Data()).c_str() : "");
    }
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        PrintTexts(child);
}

void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
        g_tweenNow += 50;
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
}

}  // namespace

void UiDumpDialogsIRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    size_t count = 0;
    const UiDialogsIText* entries = UiDialogsITexts(&count);
    static std::vector<TextEntry> table;
    for (size_t i = 0; i < count; ++i)
        table.push_back(TextEntry{entries[i].id, entries[i].text});
    static CTextTable texts;
    texts.Publish(table.data(), table.size());
    for (uint32_t s = 0; s < UI_DIALOGS_I_STATES; ++s) {
        const auto state = static_cast<UiDialogsIState>(s);
        UiDialogsIScene scene = UiDialogsISceneBuild(state);
        Run(80);
        UiDialogsISceneSettled(&scene);
        Run(4);
        std::printf("==== %s: %s\n", UiDialogsIStateName(state), UiDialogsIStateCaption(state));
        Step(UiDialogsIStateCaption(state));
        if (scene.frame) {
            PrintArt(scene.frame);
            PrintTexts(scene.frame);
        } else
            std::printf("no dialog opened\n");
        UiDialogsISceneDestroy(&scene);
    }
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
