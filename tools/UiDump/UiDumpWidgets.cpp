// The widgets form of vl2-ui-dump: the page of the shared widget pieces
// (UiDumpWidgetsScene.h) at 480 x 320 in the corner of the screen. After
// each step it prints the frame tree, the draw list and the pieces of art
// each frame drew: the page as built; the marked slot clicked, then
// Ctrl-clicked (its link offered to the chat input); the empty slot
// hovered (no tooltip: it has no definition). Then a list of five entries
// that reorder by dragging: entry 3 picked up, held over the lower half of
// entry 1 (the rows make room, the drop line under entry 1), dropped (the
// list's owner told), and entry 0 picked up and let go off the list.

#include "tools/UiDump/UiDumpWidgets.h"

#include <cstdio>
#include <string>

#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Widgets/Common/DragLogic/DragLogic.h"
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

// The list of the drag page: five rows of 200 x 30 from the top down, each
// shown at the place the drag logic gives it.
constexpr uint32_t DRAG_ROWS = 5;
constexpr float DRAG_ROW_W = 200, DRAG_ROW_H = 30, DRAG_TOP = 300;

struct DragList final : Ui::IDragLogicNotify {
    struct Row final : Ui::IDragLogicFrameNotify {
        DragList* list = nullptr;
        uint32_t frame = 0;
        Ui::DragLogicFrameInt* logic = nullptr;
        // Each new place and each start of the pointer being over the row.
        void OnPreview(int32_t place, uint32_t flags) override {
            if (place != shown || (flags & Ui::DRAG_LOGIC_ENTRY_HOVER_ENTERED))
                std::printf("  row %u shown at %d%s\n", FrameGetChildCode(frame), place,
                            (flags & Ui::DRAG_LOGIC_ENTRY_HOVER) ? " (under the pointer)" : "");
            shown = place;
            list->Place(this, place);
        }
        void OnDragReset(uint32_t) override {
            shown = logic->GetIndex();
            list->Place(this, shown);
        }
        int32_t shown = 0;
    };
    void Place(Row* row, int32_t place) {
        FrameSetPosSize(row->frame, Coord2f{20, DRAG_TOP - DRAG_ROW_H * static_cast<float>(place + 1)},
                        Coord2f{DRAG_ROW_W, DRAG_ROW_H});
    }
    void OnDragCancelled(int32_t dragged) override { std::printf("list: drag of %d cancelled\n", dragged); }
    void OnReordered(int32_t from, int32_t to) override { std::printf("list: reordered %d -> %d\n", from, to); }
    Row rows[DRAG_ROWS];
};

void Mouse(unsigned eventId, Coord2f ui, uint32_t held) {
    const Coord2f screen = FrameGetScreenSize();
    FrameMouseEvent e{eventId == EVENT_MOUSE_MOVE ? 20u : 0u, 0, ui.x / screen.x, ui.y / screen.y, held, 0};
    FrameDispatchInput(eventId, &e, sizeof e);
}

void DragPage() {
    const uint32_t page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetRect(page, Rect2f{0, 0, 480, 320});
    Ui::DragLogicManagerInt* manager = Ui::DragLogicManagerCreate(Ui::DRAG_LOGIC_MODE_HALF, Ui::DRAG_LOGIC_VERTICAL);
    DragList list;
    manager->SetListener(&list);
    for (uint32_t i = 0; i < DRAG_ROWS; ++i) {
        DragList::Row& row = list.rows[i];
        row.list = &list;
        row.frame = FrameCreate(page, 0, i, FrameDefaultProc, nullptr);
        row.shown = static_cast<int32_t>(i);
        list.Place(&row, row.shown);
        row.logic = CtlInstanceCreateChild<Ui::DragLogicFrameInt>(row.frame, FRAME_STYLE_FILL_PARENT, 0,
                                                                  static_cast<Ui::IDragLogicFrameNotify*>(&row));
        manager->AddFrame(row.logic->m_frameId);
    }
    FrameUpdate(0.05f, 0, 0);
    auto centre = [&](uint32_t row, float share) {
        const Rect2f r = FrameGetScreenRect(list.rows[row].frame);
        return Coord2f{(r.x0 + r.x1) / 2, r.y0 + (r.y1 - r.y0) * share};
    };
    const Coord2f from = centre(3, 0.5f), over = centre(1, 0.25f);
    Mouse(EVENT_MOUSE_MOVE, from, 0);
    Mouse(EVENT_MOUSE_DOWN, from, 1);
    std::printf("entry 3 picked up\n");
    list.rows[3].logic->StartDrag();
    FrameUpdate(0.05f, 0, 0);
    Mouse(EVENT_MOUSE_MOVE, over, 1);
    FrameUpdate(0.05f, 0, 0);
    Step("the drag page: entry 3 held over the lower half of entry 1");
    PrintArt(page);
    Mouse(EVENT_MOUSE_UP, over, 0);
    FrameUpdate(0.05f, 0, 0);
    Step("entry 3 dropped there");
    const Coord2f again = centre(0, 0.5f);
    Mouse(EVENT_MOUSE_MOVE, again, 0);
    Mouse(EVENT_MOUSE_DOWN, again, 1);
    std::printf("entry 0 picked up\n");
    list.rows[0].logic->StartDrag();
    Mouse(EVENT_MOUSE_MOVE, Coord2f{400, 40}, 1);
    Mouse(EVENT_MOUSE_UP, Coord2f{400, 40}, 0);
    FrameUpdate(0.05f, 0, 0);
    Step("entry 0 picked up and let go off the list");
    manager->Destroy();
    FrameDestroy(page);
}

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
    DragPage();
}
