// The widgets form of vl2-ui-dump: the page of the shared widget pieces
// (UiDumpWidgetsScene.h) at 480 x 320 in the corner of the screen. After
// each step it prints the frame tree, the draw list and the pieces of art
// each frame drew: the page as built; the marked slot clicked, then
// Ctrl-clicked (its link offered to the chat input); the empty slot
// hovered (no tooltip: it has no definition).

#include "tools/UiDump/UiDumpWidgets.h"

#include <cstdio>
#include <string>

#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "tools/UiDump/UiDumpShared.h"
#include "tools/UiDump/UiDumpWidgetsScene.h"

using namespace uidump;

namespace {

struct SlotListener final : Ui::IItemDefImageNotify {
    void OnItemDefImageClicked(uint32_t frameId) override { std::printf("slot %u: clicked\n", frameId); }
};

struct ChatSide final : Ui::IUiChatLinkTarget {
    void InsertLinkCode(const char16_t* code, unsigned) override {
        std::string text;
        for (const char16_t* c = code; *c; ++c)
            text += static_cast<char>(*c < 128 ? *c : '?');
        std::printf("chat input: link [&%s]\n", text.c_str());
    }
    bool HasSendTarget() override { return false; }
    void SendLinkText(const char16_t*) override {}
};

void Press(Coord2f ui, uint32_t modifiers) {
    const Coord2f screen = FrameGetScreenSize();
    FrameMouseEvent down{0, 0, ui.x / screen.x, ui.y / screen.y, 1, modifiers};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    FrameMouseEvent up{0, 0, ui.x / screen.x, ui.y / screen.y, 0, modifiers};
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
}

}  // namespace

void UiDumpWidgetsRun() {
    RandomStartup();  // the burst's glow starts at a random phase, as the client's start-up provides
    SlotListener listener;
    ChatSide chat;
    Ui::UiChatLinkSetTarget(&chat);
    UiWidgetsScene scene = UiWidgetsSceneBuild(&listener);
    FrameUpdate(0.05f, 0, 0);
    Step("the widgets' page: pictures, slots, highlight, task icons, bars, borders, burst");
    PrintArt(scene.page);
    Press(Coord2f{107, 217}, 0);
    Step("the marked slot clicked");
    Press(Coord2f{107, 217}, Ui::ITEM_IMAGE_CLICK_LINK);
    Step("the marked slot Ctrl-clicked");
    MoveTo(Coord2f{37, 217});
    Step("the empty slot hovered");
    UiWidgetsSceneDestroy(&scene);
    Ui::UiChatLinkSetTarget(nullptr);
}
