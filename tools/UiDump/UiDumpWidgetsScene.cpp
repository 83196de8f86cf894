// The page of the common widgets (UiDumpWidgetsScene.h).

#include "tools/UiDump/UiDumpWidgetsScene.h"

#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/EntryHighlighter/EntryHighlighter.h"
#include "Vara/Ui/Widgets/Common/ListBackground/ListBackground.h"
#include "Vara/Ui/Widgets/Common/ScalableBorder/ScalableBorder.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Common/SlotHighlight/SlotHighlight.h"
#include "Vara/Ui/Widgets/Common/TaskRegionIcon/TaskRegionIcon.h"

namespace {

using namespace Ui;

// Builds one page that shows the common widgets in fixed states and places, or a page with a
// single widget, and removes it again. The build makes the page frame, then runs one block for
// each selected widget: create the child, set its state, record its frame id and place it. Most
// blocks place their frame themselves, but the attention burst is positioned by the page's own
// frame procedure during arranging. The returned struct holds frame ids, and the destroy call
// needs just the page id, since the widgets are created under that frame.
constexpr uint32_t WIDGETS_BUTTON_ART = 0x01030657;  // a framed plate, 256 x 128
// The hint panel's backdrop, its mask and its edge (512 x 512).
constexpr uint32_t WIDGETS_LIST_BACKGROUND_ART[3] = {196274, 197445, 197444};
// A definition record without an icon (data id 4711 in the records' common
// layout): the slot shows its missing-art mark.
struct IconlessDef {
    // The id is stored low byte first at offset 24: 0x12 * 256 + 0x67 = 4711. The array's zero
    // initialiser runs before this body although it is declared after it, so the two bytes survive
    // and the rest stay 0.
    IconlessDef() { bytes[24] = 0x67, bytes[25] = 0x12; }
    uint8_t bytes[128] = {};
};
// Static storage keeps the record valid after the build returns, as the slot is given its address.
IconlessDef s_iconlessDef;

void Place(uint32_t frameId, float x, float y, float w, float h) { FrameSetPosSize(frameId, Coord2f{x, y}, Coord2f{w, h}); }

// The page places the burst at its point whenever it is arranged.
void WidgetsPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // 20 is the code the build gives the burst, so the two must change together. The message still
    // goes on to the default procedure afterwards.
    if (hdr->msgId == FRAME_MSG_ARRANGE)
        AttentionAnimationSetPos(hdr->frameId, 20, Coord2f{420, 60});
    FrameDefaultProc(hdr, in, out);
}

}  // namespace

const char* UiWidgetsPageName(UiWidgetsPage which) {
    switch (which) {
    case UiWidgetsPage::All: return "all";
    case UiWidgetsPage::SimpleImage: return "simple-image";
    case UiWidgetsPage::ItemDefImage: return "item-def-image";
    case UiWidgetsPage::SlotHighlight: return "slot-highlight";
    case UiWidgetsPage::TaskRegionIcon: return "task-region-icon";
    case UiWidgetsPage::EntryHighlighter: return "entry-highlighter";
    case UiWidgetsPage::StandardBorder: return "standard-border";
    case UiWidgetsPage::ScalableBorder: return "scalable-border";
    case UiWidgetsPage::Attention: return "attention";
    case UiWidgetsPage::ListBackground: return "list-background";
    }
    // Reached just for a value outside the enum. As the switch has no default label, a compiler
    // can warn when a new enumerator lacks a case.
    return "?";
}

// The page's children use the codes 1 to 14, and 20 for the burst. The blocks can all run on the
// same page, so a new widget needs a code that none of them uses.
UiWidgetsScene UiWidgetsSceneBuild(IItemDefImageNotify* slotListener, UiWidgetsPage which) {
    const auto on = [which](UiWidgetsPage p) { return which == UiWidgetsPage::All || which == p; };
    UiWidgetsScene s;
    s.page = FrameCreate(FrameGetRootId(), 0, 0, WidgetsPageProc, nullptr);
    FrameSetRect(s.page, Rect2f{0, 0, 480, 320});
    const CtlArtName plate = CtlArtFileName(WIDGETS_BUTTON_ART);

    if (on(UiWidgetsPage::SimpleImage)) {
        SimpleImage* fill = CtlInstanceCreateChild<SimpleImage>(s.page, 0, 1, nullptr);
        fill->SetColor(0xFF3070C0);
        fill->SetFill();
        s.fill = fill->m_frameId;
        Place(s.fill, 10, 260, 60, 48);
        SimpleImage* picture = CtlInstanceCreateChild<SimpleImage>(s.page, 0, 2, nullptr);
        picture->SetImageWhole(plate.chars, Coord2f{256, 128});
        s.picture = picture->m_frameId;
        Place(s.picture, 80, 260, 96, 48);
        // The same art cropped to the frame at one texel a unit: its top left.
        SimpleImage* cropped = CtlInstanceCreateChild<SimpleImage>(s.page, 0, 3, nullptr);
        cropped->SetImageWhole(plate.chars, Coord2f{256, 128});
        cropped->SetFlags(SIMPLE_IMAGE_FLAG_TRIM_RIGHT | SIMPLE_IMAGE_FLAG_TRIM_BOTTOM);
        s.cropped = cropped->m_frameId;
        Place(s.cropped, 186, 260, 48, 48);
    }

    if (on(UiWidgetsPage::ItemDefImage)) {
        ItemDefImage* empty = CtlInstanceCreateChild<ItemDefImage>(s.page, 0, 4, nullptr);
        s.emptySlot = empty->m_frameId;
        Place(s.emptySlot, 10, 190, 54, 54);
        // The listener goes in as the creation parameter of this slot alone; the empty slot above
        // gets null and so has nobody to tell.
        ItemDefImage* marked = CtlInstanceCreateChild<ItemDefImage>(s.page, 0, 5, slotListener);
        marked->SetDef(s_iconlessDef.bytes, nullptr);
        marked->SetOverlayKind(ITEM_IMAGE_OVERLAY_BORDER);
        s.markedSlot = marked->m_frameId;
        Place(s.markedSlot, 80, 190, 54, 54);
    }

    if (on(UiWidgetsPage::SlotHighlight)) {
        SimpleImage* boxed = CtlInstanceCreateChild<SimpleImage>(s.page, 0, 6, nullptr);
        boxed->SetColor(0xFF406040);
        boxed->SetFill();
        s.highlighted = boxed->m_frameId;
        Place(s.highlighted, 160, 192, 48, 48);
        SlotHighlight* highlight = CtlInstanceCreateChild<SlotHighlight>(s.page, 0, 7, nullptr);
        highlight->SetHighlight(SLOT_HIGHLIGHT_OUTSIDE, 0xFFFFD040, 4);
        s.slotHighlight = highlight->m_frameId;
        // The highlight is a sibling of the green square, not its child, and merely gets the same
        // rectangle. Moving one means moving the other by hand.
        Place(s.slotHighlight, 160, 192, 48, 48);
        FrameSetDepth(s.slotHighlight, 1);
    }

    if (on(UiWidgetsPage::TaskRegionIcon)) {
        const int32_t progress[3] = {0, 50, 100};
        for (uint32_t i = 0; i < 3; ++i) {
            // For i = 0, 1 and 2 this gives the codes 8, 9 and 10 and the left edges 240, 284 and
            // 328. A fourth icon would collide with the entry highlighter's code 11.
            TaskRegionIcon* icon = CtlInstanceCreateChild<TaskRegionIcon>(s.page, 0, 8 + i, nullptr);
            icon->SetProgress(progress[i]);
            s.taskIcons[i] = icon->m_frameId;
            Place(s.taskIcons[i], 240 + 44.0f * static_cast<float>(i), 200, 32, 32);
        }
    }

    if (on(UiWidgetsPage::EntryHighlighter)) {
        EntryHighlighter* entry = CtlInstanceCreateChild<EntryHighlighter>(s.page, 0, 11, nullptr);
        entry->SetEntry(1);
        // Jumps to the end of the animation, so that what is drawn doesn't depend on how long the
        // page has been running.
        entry->FinishAnimation();
        s.entryHighlight = entry->m_frameId;
        Place(s.entryHighlight, 10, 140, 220, 32);
    }

    if (on(UiWidgetsPage::StandardBorder)) {
        StandardBorder* standard = CtlInstanceCreateChild<StandardBorder>(s.page, 0, 12, nullptr);
        standard->SetColor(0xFFC0D0FF);
        s.standardBorder = standard->m_frameId;
        Place(s.standardBorder, 250, 120, 210, 60);
    }

    if (on(UiWidgetsPage::ScalableBorder)) {
        ScalableBorder* nine = CtlInstanceCreateChild<ScalableBorder>(s.page, 0, 13, nullptr);
        nine->SetBorder(plate.chars, Coord2f{256, 128}, 24);
        s.scalableBorder = nine->m_frameId;
        Place(s.scalableBorder, 10, 20, 220, 90);
    }

    if (on(UiWidgetsPage::Attention)) {
        // Plain and steady: no spin, no turning glow, until stopped.
        s.burst = AttentionAnimationCreate(s.page, 20, ATTENTION_STYLE_SIZE_80 | ATTENTION_STYLE_PERSISTENT |
                                                           ATTENTION_STYLE_PLAIN | ATTENTION_STYLE_NO_RING,
                                           5);
    }

    // Not on the page of every widget: the burst's glow covers its place.
    if (which == UiWidgetsPage::ListBackground) {
        // Static because the descriptor below passes pointers into these names. They are made on
        // the first build of this page and reused by later ones.
        static const CtlArtName names[3] = {CtlArtFileName(WIDGETS_LIST_BACKGROUND_ART[0]),
                                            CtlArtFileName(WIDGETS_LIST_BACKGROUND_ART[1]),
                                            CtlArtFileName(WIDGETS_LIST_BACKGROUND_ART[2])};
        const ListBackgroundDesc desc{{names[0].chars, names[1].chars, names[2].chars}, 512, 512, 0};
        // The cast drops const merely to fit the untyped creation parameter; the descriptor itself
        // is a local that ends with this block.
        s.listBackground = FrameCreate(s.page, 0, 14, ListBackgroundProc, const_cast<ListBackgroundDesc*>(&desc));
        Place(s.listBackground, 250, 20, 210, 90);
    }
    return s;
}

void UiWidgetsSceneDestroy(UiWidgetsScene* scene) {
    // Page 0 means there is nothing to destroy. Clearing the struct drops the ids of the children
    // that went with the page.
    if (scene->page)
        FrameDestroy(scene->page);
    *scene = UiWidgetsScene{};
}
