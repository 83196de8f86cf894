// The widgets form of vl2-ui-dump: the common widgets (UiDumpWidgetsScene.h),
// each on a page of its own at 480 x 320 in the corner of the screen. After
// each step it prints the frame tree, the draw list and the pieces of art
// each frame drew: each page as built; on the slots' page the marked slot clicked, then
// Ctrl-clicked (its link offered to the chat input); the empty slot
// hovered (no tooltip: it has no definition). Then a list of five entries
// that reorder by dragging: entry 3 picked up, held over the lower half of
// entry 1 (the rows make room, the drop line under entry 1), dropped (the
// list's owner told), and entry 0 picked up and let go off the list.
// Then the second page (UiDumpCommonWidgetsScene.h): digits typed into the
// money edit meter (the focus moving on from the full gold field, the
// amount set back to its maximum), the vault panel's Deposit and Withdraw
// clicked with amounts typed (what the panel tells its owner printed), the
// spark in flight and landed, a number counting, and a rotator dragged
// and let go to coast. Then the account page (UiDumpWidgetsAccount.cpp),
// the rows pages (UiDumpWidgetsRowsScene.h), one a widget: tabs clicked,
// the paged row's arrows clicked, the typed meters hovered; and last the
// lists pages (UiDumpWidgetsListsScene.h), one a widget: a place chosen
// under the spotlight, a picture picked from the grid, notices queued and
// timing out.

#include "tools/UiDump/UiDumpWidgets.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/Common/DragLogic/DragLogic.h"
#include "Vara/Ui/Widgets/Common/DragRotator/DragRotator.h"
#include "Vara/Ui/Widgets/Common/EditMeter/IconEditMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/CountingNumber.h"
#include "tools/UiDump/UiDumpCommonWidgetsScene.h"
#include "tools/UiDump/UiDumpShared.h"
#include "tools/UiDump/UiDumpWidgetsListsScene.h"
#include "tools/UiDump/UiDumpWidgetsRowsScene.h"
#include "tools/UiDump/UiDumpWidgetsScene.h"

using namespace uidump;

namespace {

struct SlotListener final : Ui::IItemDefImageNotify {
    void OnItemDefImageClicked(uint32_t frameId) override { std::printf("slot %u: clicked\n", frameId); }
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

struct TransferListener final : Ui::IMoneyTransferNotify {
    void OnDeposit(uint32_t amount) override { std::printf("panel: deposit %u\n", amount); }
    void OnAmountChanged(uint32_t amount) override { std::printf("panel: amount %u\n", amount); }
    void OnStateChanged(uint32_t state) override { std::printf("panel: state %u\n", state); }
    void OnWithdraw(uint32_t amount) override { std::printf("panel: withdraw %u\n", amount); }
};

void ClickCentre(uint32_t frame) {
    const Rect2f r = FrameGetScreenRect(frame);
    const Coord2f at{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    Mouse(EVENT_MOUSE_MOVE, at, 0);
    Mouse(EVENT_MOUSE_DOWN, at, 1);
    Mouse(EVENT_MOUSE_UP, at, 0);
}

void TypeDigits(const char* digits) {
    for (const char* c = digits; *c; ++c)
        Type(static_cast<char16_t>(*c));
}

uint32_t MeterValue(uint32_t meter) {
    uint32_t v = 0;
    FrameSendMsg(meter, Ui::EDIT_METER_MSG_GET_VALUE, nullptr, &v);
    return v;
}

void MetersAndSparksPage() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    static std::vector<TextEntry> entries;
    for (size_t i = 0; i < UI_COMMON_WIDGETS_TEXT_COUNT; ++i)
        entries.push_back(TextEntry{UI_COMMON_WIDGETS_TEXTS[i].id, UI_COMMON_WIDGETS_TEXTS[i].text});
    texts.Publish(entries.data(), entries.size());
    RandomSeed(132, 7);  // the spark's turn
    TransferListener listener;
    UiCommonWidgetsScene scene;
    UiCommonWidgetsSceneBuild(&scene, &listener);
    TextAdvance(1);
    Step("the second page: vault panels idle and entering, money edit meter, fixed times, bonuses, meters, a spark");
    PrintArt(scene.page);

    // Digits into the money edit meter (max 12 345): 1 fills gold and the
    // focus moves to silver; 50 silver gives 15 000, set back to 12 345.
    FrameSendMsg(scene.money, Ui::EDIT_METER_MSG_FOCUS, nullptr, nullptr);
    TypeDigits("1");
    std::printf("money edit: typed 1 into gold: %u, focus on silver %s\n", MeterValue(scene.money),
                FrameGetFocus() && FrameIsAncestor(FrameGetChild(scene.money, Ui::MONEY_EDIT_CHILD_SILVER), FrameGetFocus())
                    ? "yes"
                    : "no");
    TypeDigits("50");
    std::printf("money edit: typed 50 into silver: %u\n", MeterValue(scene.money));
    Step("digits typed into the money edit meter");

    // The idle panel: Deposit, 2 gold typed, Deposit again; then Withdraw,
    // 35 copper typed, Withdraw again.
    ClickCentre(scene.idle->Child(Ui::MONEY_TRANSFER_CHILD_DEPOSIT));
    Step("Deposit clicked on the idle panel");
    FrameSendMsg(scene.idle->Child(Ui::MONEY_TRANSFER_CHILD_AMOUNT), Ui::EDIT_METER_MSG_FOCUS, nullptr, nullptr);
    TypeDigits("2");
    ClickCentre(scene.idle->Child(Ui::MONEY_TRANSFER_CHILD_DEPOSIT));
    Step("2 gold typed and Deposit clicked again");
    ClickCentre(scene.idle->Child(Ui::MONEY_TRANSFER_CHILD_WITHDRAW));
    FrameSendMsg(FrameGetChild(scene.idle->Child(Ui::MONEY_TRANSFER_CHILD_AMOUNT), Ui::MONEY_EDIT_CHILD_COPPER),
                 Ui::EDIT_METER_MSG_FOCUS, nullptr, nullptr);
    TypeDigits("35");
    ClickCentre(scene.idle->Child(Ui::MONEY_TRANSFER_CHILD_WITHDRAW));
    Step("Withdraw clicked, 35 copper typed, Withdraw clicked again");

    // The spark: a third of a second in the air, then until it lands.
    for (int i = 0; i < 6; ++i) {
        Ui::FlyToManagerGet()->Advance(0.05f);
        FrameUpdate(0.05f, 0, 0);
    }
    Step("the spark in flight");
    PrintArt(scene.spark);
    for (int i = 0; i < 100 && !scene.owner.arrived; ++i) {
        Ui::FlyToManagerGet()->Advance(0.05f);
        FrameUpdate(0.05f, 0, 0);
    }
    Step("the spark landed: its flash plays where it ended");

    // A number counting from 0 to 100 over 2 s, shown after 1 s.
    auto* counting = static_cast<Ui::CountingNumber*>(FrameGetInstance(scene.counting));
    counting->SetRange(0, 100);
    counting->Start(2);
    // Each frame shows the count at the time the frame starts.
    for (int i = 0; i < 21; ++i)
        FrameUpdate(0.05f, 0, 0);
    std::printf("counting number at 1 s: %d\n", counting->GetShown());

    // A rotator dragged 40 units right, let go, and coasting.
    Ui::DragRotator* rotator = CtlInstanceCreateChild<Ui::DragRotator>(scene.page, 0, 11, nullptr);
    FrameSetPosSize(rotator->m_frameId, Coord2f{250, 60}, Coord2f{200, 60});
    FrameUpdate(0.05f, 0, 0);
    Mouse(EVENT_MOUSE_MOVE, Coord2f{300, 90}, 0);
    Mouse(EVENT_MOUSE_DOWN, Coord2f{300, 90}, 1);
    for (int i = 1; i <= 4; ++i) {
        Mouse(EVENT_MOUSE_MOVE, Coord2f{300 + 10.0f * static_cast<float>(i), 90}, 1);
        FrameUpdate(1.0f / 60, 0, 0);
    }
    std::printf("rotator held after 40 units: %.2f degrees\n", rotator->GetAngle());
    Mouse(EVENT_MOUSE_UP, Coord2f{340, 90}, 0);
    for (int i = 0; i < 30; ++i)
        FrameUpdate(1.0f / 60, 0, 0);
    std::printf("rotator half a second after the release: %.2f degrees\n", rotator->GetAngle());
    Step("the rotator coasting");
    UiCommonWidgetsSceneDestroy(&scene);
    TextFrameEnd();
    PropContextSet(nullptr);
    PropContextDestroy(props);
}

struct RowsListener final : Ui::ITabsNotify, Ui::IHorizontalListNotify {
    void OnTabSelected(int32_t index) override { std::printf("tabs: tab %d selected\n", index); }
    void OnScrolled(Ui::HorizontalList* list, uint32_t firstCode, int32_t step) override {
        std::printf("row: first column %u (item %u) after a step of %d\n", list->GetFirst(), firstCode, step);
    }
};

// The fades run on this page's own clock, which moves with its frames.
uint32_t s_rowsNowMs = 0;
void Settle(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
        s_rowsNowMs += 50;
        FrameUpdate(0.05f, 0, 0);
    }
}

// The rows pages (UiDumpWidgetsRowsScene.h), each widget on its own: the
// tabs clicked (another tab, then the selected one again), the row paged
// right to its end and back, and the meters' tooltips.
void RowsPage() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    static std::vector<TextEntry> entries;
    for (size_t i = 0; i < UI_WIDGETS_ROWS_TEXT_COUNT; ++i)
        entries.push_back(TextEntry{UI_WIDGETS_ROWS_TEXTS[i].id, UI_WIDGETS_ROWS_TEXTS[i].text});
    texts.Publish(entries.data(), entries.size());
    s_rowsNowMs = 1000;
    FrameSetTweenClock([] { return s_rowsNowMs; });
    RowsListener listener;
    for (const UiWidgetsRowsPage which : UI_WIDGETS_ROWS_PAGES) {
        UiWidgetsRowsScene scene;
        UiWidgetsRowsSceneBuild(&scene, &listener, &listener, which);
        TextAdvance(1);
        Settle(0.5f);
        if (which == UiWidgetsRowsPage::Tabs) {
            Step("the tabs page: three tabs, the first selected");
            PrintArt(scene.page);
            ClickCentre(scene.tabs->GetTab(1));
            Settle(0.3f);
            ClickCentre(scene.tabs->GetTab(1));
            Settle(0.3f);
            Step("the second tab clicked, then clicked again (no notice)");
        } else if (which == UiWidgetsRowsPage::HorizontalList) {
            Step("the paged row page: five pictures, a window of three");
            PrintArt(scene.page);
            const uint32_t right = FrameGetChild(scene.list->m_frameId, Ui::HLIST_CHILD_RIGHT);
            for (int i = 0; i < 3; ++i) {
                ClickCentre(right);
                Settle(0.5f);
            }
            std::printf("row: right arrow %s\n", FrameIsEnabled(right) ? "enabled" : "disabled");
            Step("the right arrow clicked three times: the window at its end");
            ClickCentre(FrameGetChild(scene.list->m_frameId, Ui::HLIST_CHILD_LEFT));
            Settle(0.5f);
            Step("the left arrow clicked");
        } else {
            Step("the meters page: karma, gems, laurels, a currency and one the content lacks");
            PrintArt(scene.page);
            for (Ui::Meter* meter : {scene.karma, scene.gems, scene.laurels, scene.currency, scene.unknown})
                std::printf("meter %u: icon %u, colour %08X, %s\n", FrameGetChildCode(meter->m_frameId),
                            meter->IconFile(), meter->GetColor(), meter->TooltipText() ? "a tooltip" : "no tooltip");
            const Rect2f karma = FrameGetScreenRect(scene.karma->m_frameId);
            Mouse(EVENT_MOUSE_MOVE, Coord2f{(karma.x0 + karma.x1) / 2, (karma.y0 + karma.y1) / 2}, 0);
            Settle(0.1f);
            TextAdvance(1);
            Step("the karma meter hovered: its name as the tooltip");
            const Rect2f unknown = FrameGetScreenRect(scene.unknown->m_frameId);
            Mouse(EVENT_MOUSE_MOVE, Coord2f{(unknown.x0 + unknown.x1) / 2, (unknown.y0 + unknown.y1) / 2}, 0);
            Settle(0.1f);
            Step("the unknown currency hovered: no tooltip");
            Mouse(EVENT_MOUSE_MOVE, Coord2f{0, 0}, 0);
        }
        UiWidgetsRowsSceneDestroy(&scene);
    }
    FrameSetTweenClock(nullptr);
    TextFrameEnd();
    PropContextSet(nullptr);
    PropContextDestroy(props);
}

struct ListsListener final : Ui::ISelectableTextListNotify, Ui::IGridSelectNotify, Ui::IFrameQueueNotify {
    void OnSelected(uint32_t code) override { std::printf("list: entry %u selected\n", code); }
    void OnEntryChosen(uint32_t, uint32_t code) override { std::printf("grid: picture %u chosen\n", code); }
    void OnFrameShown(uint32_t code) override { std::printf("queue: notice %u shown\n", code); }
    void OnFrameRemoved(uint32_t code) override { std::printf("queue: notice %u gone\n", code); }
};

// The lists pages (UiDumpWidgetsListsScene.h), each widget on its own: the
// second place clicked (the spotlight and the arrow follow it), a picture
// picked from the grid, then five notices queued, three shown at a time,
// the first ones leaving after their five seconds.
void ListsPage() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    static std::vector<TextEntry> entries;
    for (size_t i = 0; i < UI_WIDGETS_LISTS_TEXT_COUNT; ++i)
        entries.push_back(TextEntry{UI_WIDGETS_LISTS_TEXTS[i].id, UI_WIDGETS_LISTS_TEXTS[i].text});
    texts.Publish(entries.data(), entries.size());
    s_rowsNowMs = 1000;
    FrameSetTweenClock([] { return s_rowsNowMs; });
    ListsListener listener;
    for (const UiWidgetsListsPage which : UI_WIDGETS_LISTS_PAGES) {
        UiWidgetsListsScene scene;
        UiWidgetsListsSceneBuild(&scene, &listener, &listener, &listener, which);
        const auto settle = [&](float seconds) {
            for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
                s_rowsNowMs += 50;
                FrameUpdate(0.05f, 0, 0);
                UiWidgetsListsSceneStep(&scene, 0.05f);
                TextAdvance(1);
            }
        };
        settle(1.0f);
        if (which == UiWidgetsListsPage::List) {
            Step("the list page: three places, the first selected under the spotlight and the arrow");
            PrintArt(scene.page);
            std::printf("list: selected %u\n", scene.list->GetSelected());
            // The dimmer takes the clicks around the spotlight's hole.
            const uint32_t second = scene.list->GetButton(UI_WIDGETS_LISTS_PLACE_FIRST + 1)->m_frameId;
            ClickCentre(second);
            settle(0.1f);
            std::printf("list: selected %u\n", scene.list->GetSelected());
            Step("the second place clicked under the spotlight: the dimmer takes the click");
            Ui::SpotlightDimmerHide(&scene.dimmer);
            settle(0.5f);
            ClickCentre(second);
            UiWidgetsListsSceneSpotSelected(&scene);
            Ui::SpotlightDimmerShow(&scene.dimmer);
            settle(1.0f);
            std::printf("list: selected %u\n", scene.list->GetSelected());
            Step("the spotlight lifted and the second place clicked: selected, the spotlight and the arrow on it");
        } else if (which == UiWidgetsListsPage::Grid) {
            Step("the grid page: the picker open, five pictures, the third selected");
            PrintArt(scene.page);
            std::printf("grid: %u pictures, picture %d selected\n", scene.grid->GetEntryCount(),
                        scene.grid->GetSelected());
            ClickCentre(scene.grid->GetEntryFrame(4));
            settle(0.1f);
            Step("the grid's last picture pressed");
        } else {
            Step("the queue page: empty");
            for (int i = 0; i < 5; ++i)
                UiWidgetsListsSceneAddNotice(&scene);
            settle(1.0f);
            std::printf("queue: %u notices, %u with a place\n", scene.queue->GetCount(), scene.queue->FitCount());
            Step("five notices queued: three shown");
            PrintArt(scene.page);
            settle(4.5f);
            std::printf("queue: %u notices after five seconds\n", scene.queue->GetCount());
            Step("five seconds on: the first notices have left, the rest move up");
        }
        UiWidgetsListsSceneDestroy(&scene);
    }
    FrameSetTweenClock(nullptr);
    TextFrameEnd();
    PropContextSet(nullptr);
    PropContextDestroy(props);
}

}  // namespace

void UiDumpWidgetsChat::InsertLinkCode(const char16_t* code, unsigned) {
    std::string text;
    for (const char16_t* c = code; *c; ++c)
        text += static_cast<char>(*c < 128 ? *c : '?');
    std::printf("chat input: link [&%s]\n", text.c_str());
}

void UiDumpWidgetsChat::SendLinkText(const char16_t* text) {
    std::printf("chat send: %s\n", Narrow(text).c_str());
}

void UiDumpWidgetsPress(Coord2f ui, uint32_t modifiers) {
    const Coord2f screen = FrameGetScreenSize();
    FrameMouseEvent down{0, 0, ui.x / screen.x, ui.y / screen.y, 1, modifiers};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    FrameMouseEvent up{0, 0, ui.x / screen.x, ui.y / screen.y, 0, modifiers};
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
}

void UiDumpWidgetsRun() {
    RandomStartup();  // the burst's glow starts at a random phase, as the client's start-up provides
    SlotListener listener;
    UiDumpWidgetsChat chat;
    Ui::UiChatLinkSetTarget(&chat);
    // One page for each widget: its frame tree, draw list and art; the
    // slots' page takes the clicks and the hover.
    for (const UiWidgetsPage which : UI_WIDGETS_PAGES) {
        UiWidgetsScene scene = UiWidgetsSceneBuild(&listener, which);
        FrameUpdate(0.05f, 0, 0);
        Step((std::string("the ") + UiWidgetsPageName(which) + " page").c_str());
        PrintArt(scene.page);
        if (which == UiWidgetsPage::ItemDefImage) {
            UiDumpWidgetsPress(Coord2f{107, 217}, 0);
            Step("the marked slot clicked");
            UiDumpWidgetsPress(Coord2f{107, 217}, Ui::ITEM_IMAGE_CLICK_LINK);
            Step("the marked slot Ctrl-clicked");
            MoveTo(Coord2f{37, 217});
            Step("the empty slot hovered");
        }
        UiWidgetsSceneDestroy(&scene);
    }
    Ui::UiChatLinkSetTarget(nullptr);
    DragPage();
    MetersAndSparksPage();
    UiDumpWidgetsAccountPage();
    RowsPage();
    ListsPage();
}
