// The instance and travel dialogs' form of vl2-ui-dump (--dialogs-ii): each
// state of UiDumpDialogsIIScene.h in turn, fed in-process, let run until its
// tweens and timers settle, then its frame tree, its draw list and the
// pieces of art it drew.

#include "tools/UiDump/UiDumpDialogsII.h"

#include <cstdio>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Engine/Text/TextApi.h"
#include "tools/UiDump/UiDumpDialogsIIScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// The dialogs' texts, which the tree shows only for plain text controls.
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

}  // namespace

void UiDumpDialogsIIRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    size_t count = 0;
    const UiDialogsIIText* entries = UiDialogsIITexts(&count);
    static std::vector<TextEntry> table;
    for (size_t i = 0; i < count; ++i)
        table.push_back(TextEntry{entries[i].id, entries[i].text});
    static CTextTable texts;
    texts.Publish(table.data(), table.size());
    for (uint32_t s = 0; s < UI_DIALOGS_II_STATES; ++s) {
        const auto state = static_cast<UiDialogsIIState>(s);
        UiDialogsIIScene scene = UiDialogsIISceneBuild(state);
        // The text engine's lookups, the tweens and the map entry prompt's
        // 3-s delay run out.
        for (int i = 0; i < 80; ++i) {
            g_tweenNow += 50;
            TextAdvance(1);
            FrameUpdate(0.05f, 0, 0);
        }
        std::printf("==== %s: %s\n", UiDialogsIIStateName(state), UiDialogsIIStateCaption(state));
        Step(UiDialogsIIStateCaption(state));
        if (scene.frame) {
            PrintArt(scene.frame);
            PrintTexts(scene.frame);
        } else
            std::printf("no dialog opened\n");
        UiDialogsIISceneDestroy(&scene);
    }
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
