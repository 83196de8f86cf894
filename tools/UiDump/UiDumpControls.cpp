// The controls form of vl2-ui-dump: a panel holding a selectable frame
// list, a scroll bar, a slider, a push button, a check box, two radio
// buttons, an image, a drop list, a view over a tall list, a message box
// and the text controls (UiDumpControlsText.cpp). The panel prints every
// notification it hears ("c<child>/n<id>/v<value>").

#include "tools/UiDump/UiDumpControls.h"

#include <cstdio>
#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "tests/Engine/Controls/CtlTestSkins.h"
#include "tools/UiDump/UiDumpControlsText.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// Builds a form of standard controls, then plays a fixed script of clicks, drags, keys and wheel
// turns on it, with a printed step after each stage. Pointer input is aimed at the controls'
// screen rectangles, so the layout must be in place before the script starts. FormProc, the
// parent's proc, records what the controls notify in the shared g_got list. The values here are
// the child codes seen in those records: FORM_BUTTON is 4, so its entries begin with "c4". The
// text controls use codes from 21 up on the same form.
enum FormChild : uint32_t {
    FORM_LIST = 1,
    FORM_SCROLL,
    FORM_SLIDER,
    FORM_BUTTON,
    FORM_CHECK,
    FORM_RADIO_A,
    FORM_RADIO_B,
    FORM_IMAGE,
    FORM_DROP,
    FORM_VIEW,
    FORM_BOX,
};

// The engine's own key code, not the ASCII value 27.
constexpr uint32_t KEY_ESCAPE = 9;

// Cases that return are finished here; those that break go on to the default proc.
void FormProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY: {
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        // Ids below FRAME_NOTIFY_EX are left to the default proc and not recorded.
        if (r->notifyId < FRAME_NOTIFY_EX)
            break;
        // The longest result, "c4294967295/n0xFFFFFFFF/v-2147483648", needs 37 bytes with its
        // terminator.
        char detail[48];
        // Ids above 0xFFFF print in hex and the rest in decimal. The value prints as signed, so
        // 0xFFFFFFFF reads as v-1.
        std::snprintf(detail, sizeof detail, r->notifyId > 0xFFFF ? "c%u/n0x%X/v%d" : "c%u/n%u/v%d", r->childCode,
                      r->notifyId, static_cast<int32_t>(r->value));
        g_got.push_back({hdr->frameId, FRAME_MSG_NOTIFY, detail});
        return;
    }
    case FRAME_MSG_GET_CLASS_NAME: *static_cast<const char16_t**>(out) = u"Form"; return;
    case FRAME_MSG_CONTENT: {
        FrameContentParams params;
        params.SetLayer(0);
        params.SetMaterialDefault(g_material);
        params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
        params.SetColor(0xFF202830);
        FrameAddContentModel(hdr->frameId, params);
        return;
    }
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}

// Returns the frame so that creating and placing it fit in one expression.
uint32_t Place(uint32_t frame, float x, float y, float w, float h) {
    FrameSetPosSize(frame, Coord2f{x, y}, Coord2f{w, h});
    return frame;
}

// The centre of a frame's rectangle on the screen, moved by (dx, dy).
Coord2f At(uint32_t frame, float dx = 0, float dy = 0) {
    const Rect2f r = FrameGetScreenRect(frame);
    return Coord2f{(r.x0 + r.x1) / 2 + dx, (r.y0 + r.y1) / 2 + dy};
}

// The pointer moves there first, so the control under it is found before the button goes down.
void Click(Coord2f p) {
    MoveTo(p);
    Mouse(EVENT_MOUSE_DOWN, 0, p);
    Mouse(EVENT_MOUSE_UP, 0, p);
}

// Items of the view's page.
void* Height(uintptr_t h) { return reinterpret_cast<void*>(h); }

}  // namespace

void UiDumpControlsRun() {
    const uint32_t form = FrameCreate(FrameGetRootId(), 0, 0, FormProc, nullptr);
    Place(form, 50, 50, 900, 650);
    FrameInvalidate(form);

    const uint32_t list = Place(FrameCreate(form, 0, FORM_LIST, CtlFrameListSelectProc, nullptr), 20, 450, 200, 180);
    // The heights are 25, 30, 35 and 40, all different, so a hidden or removed item can be told
    // from the positions that remain.
    for (uint32_t code = 1; code <= 4; ++code)
        CtlFrameListAddItem(list, 0, code, CtlTestItemProc, Height(20 + 5 * code));

    const uint32_t scroll = Place(FrameCreate(form, 0, FORM_SCROLL, CtlScrollLookProc, nullptr), 240, 390, 20, 240);
    CtlScrollSetRange(scroll, CtlScrollRange{0, 1000});
    CtlScrollSetPage(scroll, 100);

    CtlSliderRange sliderRange{0, 10};
    const uint32_t slider =
        Place(FrameCreate(form, 0, FORM_SLIDER, CtlSliderProc, &sliderRange), 280, 600, 200, 16);
    // The middle of 0 to 10 puts the thumb at the slider's centre, where the drag below takes hold
    // of it.
    CtlSliderSetValue(slider, 5);

    const uint32_t button = Place(FrameCreate(form, 0, FORM_BUTTON, CtlBtnPlainProc, nullptr), 280, 540, 120, 30);
    // The underscore marks A as the mnemonic that the Alt+A step uses.
    CtlBtnSetDecodedText(button, u"_Apply");
    const uint32_t check =
        Place(FrameCreate(form, CTL_BTN_STYLE_CHECK_TRI, FORM_CHECK, CtlBtnPlainProc, nullptr), 280, 500, 120, 30);
    CtlBtnSetDecodedText(check, u"Tri");
    const uint32_t radioA = Place(FrameCreate(form, CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP, FORM_RADIO_A,
                                              CtlBtnPlainProc, nullptr),
                                  280, 460, 120, 30);
    const uint32_t radioB =
        Place(FrameCreate(form, CTL_BTN_STYLE_RADIO, FORM_RADIO_B, CtlBtnPlainProc, nullptr), 410, 460, 120, 30);
    CtlBtnSetDecodedText(radioA, u"North");
    CtlBtnSetDecodedText(radioB, u"South");

    CtlImgProp picture{g_material, {1, 1}, {0, 0}, {200, 100}};
    Place(FrameCreate(form, CTL_IMG_STYLE_FIT, FORM_IMAGE, CtlImgProc, &picture), 560, 500, 100, 100);

    const uint32_t drop = Place(FrameCreate(form, 0, FORM_DROP, CtlTestDropSkinProc, nullptr), 700, 600, 160, 24);
    CtlDropListAddText(drop, 0, TextCoded(u"Low"));
    CtlDropListAddText(drop, 1, TextCoded(u"Medium"));
    CtlDropListAddText(drop, 2, TextCoded(u"High"));

    // The view makes its page from this record, so the page is fetched from the view afterwards
    // rather than created here.
    CtlViewFrameRecord pageRecord{0, CtlFrameListProc, nullptr};
    const uint32_t view = Place(
        FrameCreate(form, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, FORM_VIEW, CtlViewBaseProc, &pageRecord), 20, 200, 220, 200);
    const uint32_t page = CtlViewGetPageFrame(view);
    for (uint32_t code = 1; code <= 12; ++code)
        CtlFrameListAddItem(page, 0, code, CtlTestItemProc, Height(30));
    // One line is one item. Twelve items of 30 make 360 in a view 200 high, which leaves room to
    // scroll.
    CtlViewSetLineStep(view, 30);

    const uint32_t box = Place(
        FrameCreate(form, CTL_MESSAGE_BOX_STYLE_BTN_OK | CTL_MESSAGE_BOX_STYLE_BTN_CANCEL, FORM_BOX, CtlMessageBoxProc,
                    nullptr),
        300, 60, 400, 160);
    // The message box makes its own text and buttons; they are reached by child code to be given
    // their words.
    CtlTextSetRawText(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT), u"Discard the item?");
    CtlBtnSetDecodedText(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_OK), u"OK");
    CtlBtnSetDecodedText(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_CANCEL), u"Cancel");
    const UiDumpTextForm text = UiDumpTextControlsMake(form);
    FrameUpdate(0.05f, 0, 0);
    Step("start");

    CtlFrameListSelectItem(list, 2);
    CtlFrameListShowItem(list, 3, false);
    Step("the list selects item 2 and hides item 3");
    CtlFrameListRemoveItem(list, 2);
    Step("the selected item removed");

    Click(At(button));
    Step("a click on the button");
    Press('A');  // the mnemonic, with Alt
    Step("Alt+A clicks it again");
    for (int i = 0; i < 3; ++i)
        Click(At(check));
    Step("the three-state box clicked three times");
    // South goes first, so the click on North that follows has a choice to take back.
    Click(At(radioB));
    Click(At(radioA));
    Step("the radio buttons clicked in turn");

    // Y grows upwards. The bar is 240 high, so 110 below its centre is 10 above its bottom end.
    const Coord2f bottom = At(scroll, 0, -110);
    MoveTo(bottom);
    Mouse(EVENT_MOUSE_DOWN, 0, bottom);
    // Ten updates of 0.0625 s make 0.625 s. Time passes only through updates, so they are what
    // makes the press a hold.
    for (int i = 0; i < 10; ++i)
        FrameUpdate(0.0625f, 0, 0);
    Mouse(EVENT_MOUSE_UP, 0, bottom);
    Step("the scroll bar's bottom end held for 0.6 s");
    CtlScrollSetPosition(scroll, 500, false);
    // The move is eased, so 23 updates, about 0.38 s, run before the result is printed.
    for (int i = 0; i < 23; ++i)
        FrameUpdate(1.0f / 60, 0, 0);
    Step("the scroll bar eased to 500");

    const Coord2f thumb = At(slider);
    MoveTo(thumb);
    Mouse(EVENT_MOUSE_DOWN, 0, thumb);
    // The thumb travels 192 units within the 200-wide slider. Moving 0.13 * 192 = 24.96 to the
    // left takes it from 50 % to 37 %.
    MoveTo(Coord2f{thumb.x - 0.13f * 192, thumb.y});
    Mouse(EVENT_MOUSE_UP, 0, Coord2f{thumb.x - 0.13f * 192, thumb.y});
    Step("the slider's thumb dragged to 37 %");

    MoveTo(At(drop));
    Mouse(EVENT_MOUSE_DOWN, 0, At(drop));
    Step("the drop list pressed: its popup opens below it");
    // Read only after the press, because that is what opens the popup.
    const Rect2f popup = FrameGetScreenRect(FrameGetChild(drop, CTL_DROP_LIST_CHILD_POPUP));
    // With three entries, one and a half entry heights down from the top is the middle of the
    // second. In a popup 72 high that is 36 below y1.
    const Coord2f entry{popup.x0 + 6, popup.y1 - 1.5f * (popup.y1 - popup.y0) / 3};
    MoveTo(entry);
    Mouse(EVENT_MOUSE_UP, 0, entry);
    Step("dragged to its second entry and released there");

    MoveTo(At(view));
    // The wheel amount is signed but travels in an unsigned argument; -1 is one line down.
    Mouse(EVENT_MOUSE_WHEEL, static_cast<uint32_t>(-1), At(view));
    Mouse(EVENT_MOUSE_WHEEL, static_cast<uint32_t>(-1), At(view));
    // Half a second of updates lets the scrolling settle before the step is printed.
    for (int i = 0; i < 30; ++i)
        FrameUpdate(1.0f / 60, 0, 0);
    Step("the view wheeled down two lines");

    UiDumpTextControlsPlay(text);

    // The text script ends by dropping the notes box's focus, so no edit box holds it when Escape
    // is pressed.
    Press(KEY_ESCAPE);
    Step("Escape on the message box");
    FrameDestroy(form);
    Step("the form destroyed");
    // Called after the form is gone, so the request hook is still set while the text boxes are
    // destroyed.
    UiDumpTextControlsEnd();
}
