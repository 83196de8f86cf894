// The lists page of the common widgets (UiDumpWidgetsListsScene.h).

#include "tools/UiDump/UiDumpWidgetsListsScene.h"

#include "Core/Collections/Array.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

using namespace Ui;

namespace {

// Builds a page from up to three widgets, a text list, a picture grid and a queue of notices, and
// keeps a spotlight and an arrow on the list's selected entry. Build stores the widgets it makes
// in the scene, and the later calls work from those pointers, so a widget left out stays null. The
// spotlight is placed from screen rectangles, which is why layout has to run before it is aimed.
constexpr uint32_t TEXT_BANK = 7311, TEXT_MATERIALS = 7312, TEXT_WARDROBE = 7313, TEXT_PICK = 7314;
// These share the page's child numbers with the arrow (5) and the dimmer (6) from the header, so a
// new widget needs a number outside all five.
constexpr uint32_t CHILD_LIST = 1, CHILD_GRID = 2, CHILD_QUEUE = 3;
// The grid's pictures and the notices': the skills' icons and the item's.
constexpr uint32_t PICTURE_ART[UI_WIDGETS_LISTS_PICTURES] = {0x30260, 0x30261, 0x30262, 0x30263, 198183};
constexpr float PICTURE_SIZE = 40, NOTICE_SIZE = 36;

// The cast is unchecked, so the frame must run SimpleImageProc or a procedure that wraps it, as
// GridPictureProc does. A frame without an instance is left alone.
void SetPicture(uint32_t frameId, uint32_t file, float size) {
    if (auto* image = static_cast<SimpleImage*>(FrameGetInstance(frameId))) {
        const CtlArtName name = CtlArtFileName(file);
        image->SetImageWhole(name.chars, Coord2f{size, size});
    }
}

// A grid entry: a picture that reports a left press to its grid.
void GridPictureProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Both values are copied before the base procedure runs, so nothing after it depends on the
    // header.
    const uint32_t frameId = hdr->frameId, msgId = hdr->msgId;
    // The image handles each message first; on creation the frame then asks for hover and button
    // 0, the button the press branch tests for.
    SimpleImageProc(hdr, in, out);
    if (msgId == FRAME_MSG_CREATE)
        FrameSetMouseInput(frameId, FRAME_MOUSE_HOVER | FRAME_MOUSE_BUTTON0);
    else if (msgId == FRAME_MSG_MOUSE_DOWN && static_cast<const FrameMouseRecord*>(in)->button == 0)
        GridSelectEntryClicked(frameId);
}

// Takes the page's origin off both corners: with the page at (100, 50), a frame from (110, 200) to
// (290, 360) becomes (10, 150) to (190, 310). The page itself comes out starting at (0, 0).
Rect2f PageRect(uint32_t page, uint32_t frameId) {
    const Rect2f p = FrameGetScreenRect(page), r = FrameGetScreenRect(frameId);
    return Rect2f{r.x0 - p.x0, r.y0 - p.y0, r.x1 - p.x0, r.y1 - p.y0};
}

}  // namespace

const UiWidgetsListsText UI_WIDGETS_LISTS_TEXTS[] = {
    {TEXT_BANK, u"Bank"},
    {TEXT_MATERIALS, u"Materials"},
    {TEXT_WARDROBE, u"Wardrobe"},
    {TEXT_PICK, u"Pick one"},
};
const size_t UI_WIDGETS_LISTS_TEXT_COUNT = sizeof UI_WIDGETS_LISTS_TEXTS / sizeof UI_WIDGETS_LISTS_TEXTS[0];

// Expects a fresh or destroyed scene, because pointers of widgets not asked for are not cleared
// here.
void UiWidgetsListsSceneBuild(UiWidgetsListsScene* s, ISelectableTextListNotify* list, IGridSelectNotify* grid,
                              IFrameQueueNotify* queue, UiWidgetsListsPage which) {
    const auto on = [which](UiWidgetsListsPage p) { return which == UiWidgetsListsPage::All || which == p; };
    s->page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetRect(s->page, Rect2f{0, 0, 480, 320});

    if (on(UiWidgetsListsPage::List)) {
        // Three places down the left, the first selected; the titles are coded
        // and must outlive the list.
        static TArray<char16_t> titles[UI_WIDGETS_LISTS_PLACES];
        s->list = CtlInstanceCreateChild<SelectableTextList>(s->page, 0, CHILD_LIST, list);
        const uint32_t texts[UI_WIDGETS_LISTS_PLACES] = {TEXT_BANK, TEXT_MATERIALS, TEXT_WARDROBE};
        for (uint32_t i = 0; i < UI_WIDGETS_LISTS_PLACES; ++i) {
            // The buffers are static, so each build rewrites the same three; destroy the earlier
            // page before building another.
            TextSetBufferStr(&titles[i], texts[i]);
            s->list->AddEntry(titles[i].Data(), UI_WIDGETS_LISTS_PLACE_FIRST + i);
        }
        FrameSetPosSize(s->list->m_frameId, Coord2f{10, 150}, Coord2f{180, 160});
    }

    if (on(UiWidgetsListsPage::Grid)) {
        // The grid picker, open, with its title and five pictures, the third
        // selected; low on the screen, it opens upwards.
        static TArray<char16_t> pick;
        TextSetBufferStr(&pick, TEXT_PICK);
        s->grid = CtlInstanceCreateChild<GridSelect>(s->page, 0, CHILD_GRID, grid);
        s->grid->SetStyle(0);
        s->grid->SetTitle(pick.Data());
        // AddEntry returns the new frame's id, which SetPicture then fills; the last argument is
        // true only for index 2, the third picture.
        for (uint32_t i = 0; i < UI_WIDGETS_LISTS_PICTURES; ++i)
            SetPicture(s->grid->AddEntry(0, i, GridPictureProc, nullptr, i == 2), PICTURE_ART[i], PICTURE_SIZE);
        FrameSetPosSize(s->grid->m_frameId, Coord2f{330, 40}, Coord2f{43, 43});
    }

    if (on(UiWidgetsListsPage::Queue)) {
        // The notices' queue under the list, three at a time.
        s->queue = CtlInstanceCreateChild<FrameQueue>(s->page, FRAME_QUEUE_STYLE_ROW, CHILD_QUEUE, queue);
        s->queue->SetVisibleCount(3);
        FrameSetPosSize(s->queue->m_frameId, Coord2f{10, 20}, Coord2f{190, 60});
    }

    // The spotlight over the list and the arrow, both on the selected entry.
    if (s->list) {
        SpotlightDimmerCreate(s->page, UI_WIDGETS_LISTS_CHILD_DIMMER, 3);
        AttentionArrowCreate(s->page, UI_WIDGETS_LISTS_CHILD_ARROW, ATTENTION_ARROW_STYLE_IMMEDIATE, 4);
        SpotlightDimmerShow(&s->dimmer);
        // The update stands between placing and measuring: the next call reads the screen
        // rectangle of the selected button, which needs its layout by then.
        FrameUpdate(0, 0, 0);
        UiWidgetsListsSceneSpotSelected(s);
    }
}

// Needs a page built with the queue, whose pointer is used unchecked. Codes keep counting up while
// the pictures repeat: code 7 shows picture 7 % 5 = 2.
uint32_t UiWidgetsListsSceneAddNotice(UiWidgetsListsScene* s) {
    const uint32_t code = s->nextNotice++;
    SetPicture(s->queue->AddFrame(code, SimpleImageProc, nullptr), PICTURE_ART[code % UI_WIDGETS_LISTS_PICTURES],
               NOTICE_SIZE);
    return code;
}

// Call this again after the selection or the layout changes. Without a list or a selected button
// it returns early and leaves the spotlight and arrow as they were.
void UiWidgetsListsSceneSpotSelected(UiWidgetsListsScene* s) {
    const SelectableTextListButton* button = s->list ? s->list->GetButton(s->list->GetSelected()) : nullptr;
    if (!button)
        return;
    const Rect2f hole = PageRect(s->page, button->m_frameId), bounds = PageRect(s->page, s->list->m_frameId);
    SpotlightDimmerLayout(&s->dimmer, s->page, UI_WIDGETS_LISTS_CHILD_DIMMER, hole, bounds);
    AttentionArrowSetTarget(s->page, UI_WIDGETS_LISTS_CHILD_ARROW, hole, PageRect(s->page, s->page));
}

// The dimmer exists only along with the list, so other pages have nothing to move.
void UiWidgetsListsSceneStep(UiWidgetsListsScene* s, float elapsed) {
    if (s->list)
        SpotlightDimmerStep(&s->dimmer, s->page, UI_WIDGETS_LISTS_CHILD_DIMMER, elapsed);
}

// Resetting the whole scene also returns the notice counter to 0 and clears the widget pointers,
// which must not be used once their page is gone.
void UiWidgetsListsSceneDestroy(UiWidgetsListsScene* s) {
    if (s->page)
        FrameDestroy(s->page);
    *s = UiWidgetsListsScene{};
}
