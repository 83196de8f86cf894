// The message box control.

#include "Engine/Controls/CtlMessageBox.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlImgList.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Services/Clipboard/Clipboard.h"

namespace {

// Runs a dialog made of child frames: up to three buttons, a text, and an optional icon and check
// button. The children are made once the box exists and are found again by child code, so later
// steps tolerate a missing one. One routine, Lay, serves both arranging and measuring, and
// NativeSize adds the same gaps to its result. Clicks and text links arrive as child
// notifications, are passed on as the box's own and then usually close it. The image list for the
// icons is shared by the boxes and must be set before a box is created to show in it.
constexpr uint32_t CHILD_PLACED = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t ICON_STYLES = CTL_MESSAGE_BOX_STYLE_ICON_0 | CTL_MESSAGE_BOX_STYLE_ICON_1 | CTL_MESSAGE_BOX_STYLE_ICON_2;
constexpr uint32_t KEY_C = 'C';
constexpr uint32_t MODIFIER_CTRL = 0x2;
constexpr float BUTTON_MIN_WIDTH = 120, ICON_SIZE = 56;
constexpr float TEXT_WIDTH = 360, TEXT_WIDTH_WIDE = 560;
constexpr float MIN_WIDTH = 330, MIN_HEIGHT = 130;

FrameImgList* s_imageList;
bool s_releaseOnShutdown;  // the thread's event context releases the list at shutdown

// Setting null both releases the list and unregisters this handler.
void OnShutdown(EvtArgs&, const void*) { CtlMessageBoxSetImageList(nullptr); }

// The frame class of the box's text.
FrameProc TextProc() { return CtlTextProc; }

bool Has(uint32_t box, uint32_t style) { return FrameTestStyles(box, style) != 0; }

// The procedures of the box's buttons, image and text (its class may name its own).
CtlMessageBoxProcs Procs(uint32_t box) {
    // The defaults are filled in before asking, so a class that doesn't answer keeps them and one
    // that does may replace just some.
    CtlMessageBoxProcs procs{CtlBtnPlainProc, CtlImgProc, TextProc()};
    FrameSendMsg(box, CTL_MESSAGE_BOX_MSG_QUERY_PROCS, nullptr, &procs);
    return procs;
}

void CreateChildren(uint32_t box) {
    const CtlMessageBoxProcs procs = Procs(box);
    const uint32_t buttons = FrameTestStyles(box, CTL_MESSAGE_BOX_STYLE_MASK_DIALOG_BTNS);
    constexpr uint32_t OK = CTL_MESSAGE_BOX_STYLE_BTN_OK, CANCEL = CTL_MESSAGE_BOX_STYLE_BTN_CANCEL,
                       ALT = CTL_MESSAGE_BOX_STYLE_BTN_ALT;
    // Any other set of buttons creates no children at all, not even the text.
    const bool supported = buttons == OK || buttons == CANCEL || buttons == (OK | CANCEL) ||
                           buttons == (OK | CANCEL | ALT);
    ASSERTMSG(supported, "Button configuration not supported.");
    if (!supported)
        return;
    if (Has(box, ICON_STYLES))
        FrameCreate(box, 0, CTL_MESSAGE_BOX_CHILD_ICON, procs.iconProc, nullptr);
    FrameCreate(box, CHILD_PLACED, CTL_MESSAGE_BOX_CHILD_TEXT, procs.textProc, nullptr);
    constexpr uint32_t BOTH_KEYS = CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_CANCEL | CHILD_PLACED;
    // A lone button takes both the default and the cancel style, so it stands for either answer.
    // With several buttons only Cancel gets a key style and none is made the default.
    if (buttons == OK) {
        FrameCreate(box, BOTH_KEYS, CTL_MESSAGE_BOX_CHILD_OK, procs.buttonProc, nullptr);
    } else if (buttons == CANCEL) {
        FrameCreate(box, BOTH_KEYS, CTL_MESSAGE_BOX_CHILD_CANCEL, procs.buttonProc, nullptr);
    } else {
        FrameCreate(box, CHILD_PLACED, CTL_MESSAGE_BOX_CHILD_OK, procs.buttonProc, nullptr);
        if (buttons & ALT)
            FrameCreate(box, CHILD_PLACED, CTL_MESSAGE_BOX_CHILD_ALT, procs.buttonProc, nullptr);
        FrameCreate(box, CTL_BTN_STYLE_CANCEL | CHILD_PLACED, CTL_MESSAGE_BOX_CHILD_CANCEL, procs.buttonProc, nullptr);
    }
    if (Has(box, CTL_MESSAGE_BOX_STYLE_BTN_CHECK))
        FrameCreate(box, CTL_BTN_STYLE_CHECK | CHILD_PLACED, CTL_MESSAGE_BOX_CHILD_CHECK, procs.buttonProc, nullptr);
    const uint32_t icon = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_ICON);
    if (s_imageList && icon) {
        // If several icon styles are set, 2 wins over 0, and 0 over 1.
        const uint32_t image = Has(box, CTL_MESSAGE_BOX_STYLE_ICON_2) ? 2 : Has(box, CTL_MESSAGE_BOX_STYLE_ICON_0) ? 0 : 1;
        CtlImgProp prop{nullptr, {0, 0}, {0, 0}, FrameImgListGetDims(s_imageList)};
        prop.material = FrameImgListGetImage(s_imageList, image, &prop.textureSize, &prop.textureOrigin);
        FrameSendMsg(icon, CTL_IMG_MSG_SET_PROP, &prop, nullptr);
        // The reference that came with the image is given back once the icon has received it.
        if (prop.material)
            prop.material->Release();
    }
    // Needed for the copy shortcut, which the key message handles in CtlMessageBoxProc.
    FrameRegisterKeyCode(box, KEY_C, FRAME_KEY_PRIORITY | FRAME_KEY_CTRL);
}

void Pressed(uint32_t box, uint32_t notifyId, uint32_t value) {
    FrameNotify(box, notifyId, value, nullptr);
    // The receiver of the notification may have destroyed the box, so its validity is tested
    // before its styles are read.
    if (!FrameIsValid(box) || FrameIsDestroying(box) || Has(box, CTL_MESSAGE_BOX_STYLE_NO_CLOSE))
        return;
    if (FrameClose(box))
        return;
    // Reached when FrameClose returns false: the answer has been given, so the answering buttons
    // are disabled. The check button is left as it is.
    for (uint32_t code : {CTL_MESSAGE_BOX_CHILD_OK, CTL_MESSAGE_BOX_CHILD_CANCEL, CTL_MESSAGE_BOX_CHILD_ALT})
        if (const uint32_t button = FrameGetChild(box, code))
            FrameEnable(button, false);
}

void ChildNotify(uint32_t box, const FrameNotifyRecord* r) {
    switch (r->childCode) {
    case CTL_MESSAGE_BOX_CHILD_OK:
        if (r->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Pressed(box, CTL_MESSAGE_BOX_NOTIFY_OK, 0);
        break;
    case CTL_MESSAGE_BOX_CHILD_CANCEL:
        if (r->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Pressed(box, CTL_MESSAGE_BOX_NOTIFY_CANCEL, 0);
        break;
    case CTL_MESSAGE_BOX_CHILD_ALT:
        if (r->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Pressed(box, CTL_MESSAGE_BOX_NOTIFY_ALT, 0);
        break;
    case CTL_MESSAGE_BOX_CHILD_TEXT:
        // A link goes the same way as a button, closing included, and carries the text's value
        // along.
        if (r->notifyId == 3)
            Pressed(box, CTL_MESSAGE_BOX_NOTIFY_LINK, r->value);
        break;
    case CTL_MESSAGE_BOX_CHILD_CHECK:
        // Toggling the check button only tells the owner the new state, 1 or 0, and leaves the box
        // open.
        if (r->notifyId == CTL_BTN_NOTIFY_CHECKED || r->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            FrameNotify(box, CTL_MESSAGE_BOX_NOTIFY_CHECK, r->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0, nullptr);
        break;
    default: break;
    }
}

// The box's layout, placing the children (arrange) or only measuring them.
struct BoxLayout {
    // The button widths add up, while the height is that of the tallest. Sizes of children that
    // don't exist stay zero.
    float buttonsWidth = 0, buttonsHeight = 0;
    Coord2f check{0, 0}, text{0, 0};
    bool icon = false;
};

void Dock(uint32_t frame, uint32_t flags, Rect2f* area, FrameMarginsParams* params, bool place, Coord2f* size) {
    // Placing sets the margins and reads the resulting size back; measuring asks what the same
    // margins would occupy. Both work on the caller's area, so the next child docks in what is
    // left either way.
    if (place) {
        FrameSetMargins(frame, flags, area, params);
        *size = FrameGetSize(frame);
        return;
    }
    Coord2f occupied{0, 0};
    FrameSetMarginsOccupy(frame, flags, area, &occupied, params);
    *size = Coord2f{params ? std::fmax(occupied.x, 0.0f) : occupied.x, occupied.y};
}

BoxLayout Lay(uint32_t box, Rect2f area, bool place) {
    BoxLayout out;
    // The buttons dock in their own copy of the area. Only their common height is then taken from
    // the area that the other children share.
    Rect2f row = area;
    // The order is the placement: Cancel docks first, then the alternative button, then OK, each
    // in the space the earlier ones left.
    for (uint32_t code : {CTL_MESSAGE_BOX_CHILD_CANCEL, CTL_MESSAGE_BOX_CHILD_ALT, CTL_MESSAGE_BOX_CHILD_OK}) {
        const uint32_t button = FrameGetChild(box, code);
        if (!button)
            continue;
        FrameMarginsParams params{FrameMarginsParams::INPUT_WIDTH_MIN, BUTTON_MIN_WIDTH, 0};
        Coord2f size{0, 0};
        Dock(button, 0x89, &row, &params, place, &size);
        out.buttonsWidth += size.x;
        out.buttonsHeight = std::fmax(out.buttonsHeight, size.y);
    }
    // Clamped to the top edge, so a box lower than its buttons leaves no height rather than a
    // negative one.
    area.y0 = std::fmin(area.y0 + out.buttonsHeight, area.y1);
    if (const uint32_t icon = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_ICON)) {
        out.icon = true;
        FrameMarginsParams params{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED,
                                  ICON_SIZE, ICON_SIZE};
        Coord2f size{0, 0};
        Dock(icon, 0x94, &area, &params, place, &size);
        // This gap, and the others below, are counted again in NativeSize; changing one here means
        // changing it there.
        FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, 10);
    }
    if (const uint32_t check = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_CHECK)) {
        // The check button has 10 units below and 16 above it. Without one, a single gap of 14
        // separates the buttons from the content.
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &area, 10);
        Dock(check, 0x105, &area, nullptr, place, &out.check);
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &area, 16);
    } else {
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &area, 14);
    }
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &area, 10);
    if (out.icon)
        FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &area, 20);
    // The text comes last and gets what the buttons, icon, check button and gaps have left.
    if (const uint32_t text = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT))
        Dock(text, 0x114, &area, nullptr, place, &out.text);
    return out;
}

Coord2f NativeSize(uint32_t box, float height) {
    // This is the width the children are laid out in, not the result: the box may come out
    // narrower if they need less.
    float width = Has(box, CTL_MESSAGE_BOX_STYLE_WIDE) ? TEXT_WIDTH_WIDE : TEXT_WIDTH;
    const bool icon = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_ICON) != 0;
    if (icon)
        width += 40;
    // A measuring pass that moves nothing. A height of zero or less counts as unlimited.
    const BoxLayout l = Lay(box, Rect2f{0, 0, width, height > 0 ? height : SIZE_LIMIT}, false);
    // The icon, its gap of 10, the text and the right gap of 20 stand in one row. A text 200 wide
    // gives 56 + 10 + 200 + 20 = 286, which the minimum raises to 330.
    const float iconRow = icon ? ICON_SIZE + 10 + l.text.x + 20 : l.text.x;
    const float w = std::fmax(std::fmax(std::fmax(l.buttonsWidth, l.check.x), iconRow), MIN_WIDTH);
    // The child is tested as well as its height, because Lay insets both gaps for a check button
    // even if its height is zero.
    const float checkRows = l.check.y > 0 || FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_CHECK) ? 10 + l.check.y + 16 : 14;
    // Icon and text share a row, so the taller counts. Buttons 30 high, no check button and a text
    // of 40 beside an icon give 30 + 14 + 10 + 56 = 110, raised to 130.
    const float h = l.buttonsHeight + checkRows + 10 + std::fmax(icon ? ICON_SIZE : 0, l.text.y);
    return Coord2f{w, std::fmax(h, MIN_HEIGHT)};
}

void SetButtonText(uint32_t box, uint32_t code, void* coded) {
    const uint32_t button = FrameGetChild(box, code);
    // A text for a button this box doesn't have is ignored.
    if (!button)
        return;
    CtlBtnSetText(button, TextCoded(static_cast<const char16_t*>(coded)));
    FrameInvalidate(box);
}

// May return 0 even with the style set, so the callers test the result.
uint32_t CheckBox(uint32_t box) {
    ASSERTMSG(Has(box, CTL_MESSAGE_BOX_STYLE_BTN_CHECK),
              "FrameTestStyles(frameId, CTL_MESSAGE_BOX_STYLE_BTN_CHECK)");
    return FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_CHECK);
}

}  // namespace

void CtlMessageBoxProc(const FrameMsgHeader* hdr, void* in, void* out) {
    const uint32_t box = hdr->frameId;
    switch (hdr->msgId) {
    // The children are made first, and the message then goes on to the default procedure.
    case FRAME_MSG_CREATED: CreateChildren(box); break;
    case FRAME_MSG_KEYCODE_DOWN: {
        const auto* key = static_cast<const FrameKeyRecord*>(in);
        // C is used up here with any modifiers, but the text is copied only when Ctrl alone is
        // held.
        if (key->code == KEY_C) {
            if (key->modifiers == MODIFIER_CTRL) {
                const uint32_t text = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT);
                // Decoded text can be asked only of the standard text class; with another class in
                // its place nothing is copied.
                if (text && FrameHasClass(text, CtlTextProc)) {
                    TArray<char16_t> decoded;
                    CtlTextGetDecodedText(text, &decoded);
                    ClipboardSetText(decoded.Data());
                }
            }
            return;
        }
        break;
    }
    case FRAME_MSG_NOTIFY: {
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        // Only notifications from direct children are handled here. The box's own, sent by
        // Pressed, go on to the default procedure.
        if (r->frameId != box && FrameGetParent(r->frameId) == box) {
            ChildNotify(box, r);
            return;
        }
        break;
    }
    case FRAME_MSG_ARRANGE: {
        const auto* r = static_cast<const FrameArrangeRecord*>(in);
        Lay(box, Rect2f{0, 0, r->width, r->height}, true);
        return;
    }
    case FRAME_MSG_MEASURE: {
        // The default procedure runs first, so the size written below replaces its answer. The box
        // is checked again after that call before its children are measured.
        FrameDefaultProc(hdr, in, out);
        auto* r = static_cast<FrameMeasureRecord*>(in);
        if (FrameIsValid(box))
            *r->nativeSize = NativeSize(box, r->maxHeight);
        return;
    }
    case CTL_MESSAGE_BOX_MSG_IS_CHECKED: {
        ASSERTMSG(out, "isChecked");
        const uint32_t check = CheckBox(box);
        *static_cast<uint32_t*>(out) = check && CtlBtnIsChecked(check);
        return;
    }
    case CTL_MESSAGE_BOX_MSG_SET_TEXT:
        // The text control is the box's own class's (the procedures it
        // answers), which may wrap the text control rather than extend it.
        if (const uint32_t text = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT))
            if (FrameHasClass(text, CtlTextProc) || FrameHasClass(text, Procs(box).textProc))
                CtlTextSetCodedText(text, static_cast<const char16_t*>(in));
        // The text affects both the picture and the native size, so both are invalidated.
        FrameInvalidate(box);
        FrameInvalidateMeasure(box);
        return;
    case CTL_MESSAGE_BOX_MSG_SET_OK_TEXT: SetButtonText(box, CTL_MESSAGE_BOX_CHILD_OK, in); return;
    case CTL_MESSAGE_BOX_MSG_SET_CANCEL_TEXT: SetButtonText(box, CTL_MESSAGE_BOX_CHILD_CANCEL, in); return;
    case CTL_MESSAGE_BOX_MSG_SET_ALT_TEXT: SetButtonText(box, CTL_MESSAGE_BOX_CHILD_ALT, in); return;
    case CTL_MESSAGE_BOX_MSG_SET_CHECK_TEXT: SetButtonText(box, CTL_MESSAGE_BOX_CHILD_CHECK, in); return;
    case CTL_MESSAGE_BOX_MSG_SET_CHECKED:
        if (const uint32_t check = CheckBox(box))
            CtlBtnSetChecked(check, CtlMsgUnsigned(in) != 0);
        return;
    case CTL_MESSAGE_BOX_MSG_SET_ICON:
        if (const uint32_t icon = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_ICON))
            FrameSendMsg(icon, CTL_IMG_MSG_SET_PROP, in, nullptr);
        FrameInvalidate(box);
        return;
    case CTL_MESSAGE_BOX_MSG_SET_TEXT_FRAME: {
        const auto* r = static_cast<const CtlMessageBoxTextFrame*>(in);
        // The old text must go first, because its replacement takes the same child code, by which
        // Lay and the other messages find it.
        FrameDestroyIfValid(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT));
        FrameCreate(box, CHILD_PLACED, CTL_MESSAGE_BOX_CHILD_TEXT, r->proc, r->createParam);
        FrameInvalidateMeasure(box);
        FrameInvalidateArrange(box);
        return;
    }
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}

void CtlMessageBoxSetImageList(FrameImgList* list) {
    // The new list is referenced before the old one is released, so setting the current list again
    // can't free it in between.
    if (list)
        list->AddRef();
    if (s_imageList)
        s_imageList->Release();
    s_imageList = list;
    // The list goes with the client's shutdown event; a thread without an
    // event context (a tool, a test) sets null itself.
    const bool hasContext = PropContextGet() && EvtContextGet();
    // One registration serves any number of later lists; the flag prevents a second one, and
    // setting null removes it.
    if (list && !s_releaseOnShutdown && hasContext) {
        EvtRegisterHandler(EVENT_QUIT, OnShutdown, 0);
        s_releaseOnShutdown = true;
    } else if (!list && s_releaseOnShutdown && hasContext) {
        EvtUnregisterHandler(EVENT_QUIT, OnShutdown);
        s_releaseOnShutdown = false;
    }
}

// No reference is added for the caller, so the pointer is only good while the list stays set or
// the caller holds a reference of its own.
FrameImgList* CtlMessageBoxGetImageList() { return s_imageList; }
