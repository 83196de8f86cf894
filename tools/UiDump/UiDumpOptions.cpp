// The options form of vl2-ui-dump: the graphics page (UiDumpOptionsScene.h)
// and, after each step, the frame tree, the draw list, the screen mode and
// what the confirmation's box says: the page as built; 1920 x 1080 chosen
// (the confirmation counts down from 15 s); a late tick of 3.6 s (11 s
// left); Keep pressed (the confirmation goes, the mode stays); 1280 x 720
// chosen and the 15 s run out (the mode before comes back). Then the other
// three pages as each tab builds them: general, controls (and its capture
// of a key: started, a clash in the group, a clash with another group, a
// free key) and sound. The
// lines the pages tell come as "options: ...".

#include "tools/UiDump/UiDumpOptions.h"

#include <cstdio>
#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgTimeout.h"
#include "Vara/World/Input/IbConst.h"
#include "tools/UiDump/UiDumpOptionsScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

constexpr TextEntry TEXTS[] = {{UI_TEXT_LITERAL_LINE, u"%str1%"}};

void Mode() {
    const GraphicSettings::CContext* gs = GsContextGet();
    GraphicSettings::Pair size{};
    gs->GetFullscreenSize(&size);
    std::printf("screen mode %u, full screen %d x %d\n", gs->GetScreenMode(), size.x, size.y);
}

// The confirmation's words as its box shows them (line breaks as |), or
// that there is none.
void Confirmation(const UiOptionsScene& scene) {
    const uint32_t box = UiOptionsSceneConfirmation(scene);
    const uint32_t words = box ? FrameGetChild(CtlDialogGetPageFrame(box), CTL_MESSAGE_BOX_CHILD_TEXT) : 0;
    if (!words) {
        std::printf("no confirmation\n");
        return;
    }
    TArray<char16_t> text;
    CtlTextGetDecodedText(words, &text);
    char utf8[256];
    StrConvertWideToUtf8(utf8, text.Count() ? text.Data() : u"", sizeof utf8);
    for (char* c = utf8; *c; ++c)
        if (*c == '\n')
            *c = '|';
    std::printf("confirmation: %s\n", utf8);
}

// The controls page's capture for the first action: started, then after a
// key of its group, of another group's action and a free one. The recorder
// never answers that a key cannot be bound.
void Captures() {
    using namespace InputBinding;
    constexpr struct {
        uint32_t match;
        const char* step;
    } CAPTURES[] = {
        {MATCH_NONE, "a capture for Move forward: nothing pressed yet"},
        {MATCH_CONFLICT_GROUP, "the capture after a key of its own group's action: the clash, Accept offered"},
        {MATCH_CONFLICT_OTHER, "the capture after another group's action's key: the clash, Accept offered"},
        {MATCH_FREE, "the capture after a free key: Accept offered"},
    };
    for (const auto& capture : CAPTURES) {
        if (!UiOptionsCapture(capture.match)) {
            std::printf("no key answered with match %u\n", capture.match);
            continue;
        }
        FrameUpdate(0.05f, 0, 0);
        Step(capture.step);
    }
}

}  // namespace

void UiDumpOptionsRun() {
    TextStartup();
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    UiOptionsScene scene = UiOptionsSceneBuild([](const char* line) { std::printf("options: %s\n", line); });
    FrameUpdate(0.05f, 0, 0);
    Step("the graphics page in a window");
    Mode();
    Confirmation(scene);
    UiOptionsSceneChoose(scene, 3);
    Step("1920 x 1080 chosen: the confirmation counts down from 15 s");
    Mode();
    Confirmation(scene);
    FrameUpdate(3.6f, 0, 0);
    Step("a late tick of 3.6 s: 4 s off");
    Confirmation(scene);
    FrameNotify(UiOptionsSceneConfirmation(scene), DLG_TIMEOUT_NOTIFY_FIRST, 0, nullptr);
    Step("Keep pressed: the confirmation goes, the mode stays");
    Mode();
    Confirmation(scene);
    UiOptionsSceneChoose(scene, 2);
    for (int second = 0; second < 14; ++second)
        FrameUpdate(1.0f, 0, 0);
    Confirmation(scene);
    FrameUpdate(1.0f, 0, 0);
    Step("1280 x 720 chosen and the 15 s run out: the mode before comes back");
    Mode();
    Confirmation(scene);
    UiOptionsSceneDestroy(&scene);

    // The other tabs' pages, one at a time as the dialog holds them.
    for (uint32_t p = 0; p < UI_OPTIONS_PAGES; ++p) {
        const auto page = static_cast<UiOptionsPage>(p);
        uint32_t frame = UiOptionsPageBuild(page, [](const char* line) { std::printf("options: %s\n", line); });
        FrameUpdate(0.05f, 0, 0);
        Step((std::string("the ") + UiOptionsPageName(page) + " page").c_str());
        if (page == UI_OPTIONS_CONTROLS)
            Captures();
        UiOptionsPageDestroy(&frame);
    }
}
