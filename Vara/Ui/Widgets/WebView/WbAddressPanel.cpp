// The web view's address panel: the box and the button, Enter as a click.

#include "Vara/Ui/Widgets/WebView/WbAddressPanel.h"

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"

namespace WbAddressPanelFile {

// Puts a text box and a button side by side and hands the box's text to the listener when the
// button reports a click. Both children notify the same OnFrameMsg, which tells them apart by
// child code. Enter does not reach Go directly: it is sent to the button as a click message, and
// Go runs once the button answers with its own clicked notification.
constexpr uint32_t CHILD_STYLES = 0x30;
// Top, from the left; the rest of the row moves past the placed child.
constexpr uint32_t CHILD_PLACEMENT =
    FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_HORIZONTAL;

class CAddressPanel final : public CtlInstanceBase {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, CHILD_STYLES, WB_ADDRESS_PANEL_CHILD_EDIT, CtlEditBoxProc, nullptr);
        if (const uint32_t go = FrameCreate(m_frameId, CHILD_STYLES, WB_ADDRESS_PANEL_CHILD_GO, CtlBtnNormalProc, nullptr))
            CtlBtnSetDecodedText(go, u"GO");
    }

    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f r{0, 0, record->width, record->height};
        // The box has to be placed first. Each placement moves r past the child, so the order of
        // these two calls decides who stands on the left.
        if (const uint32_t edit = FrameGetChild(m_frameId, WB_ADDRESS_PANEL_CHILD_EDIT)) {
            FrameMarginsParams params{FrameMarginsParams::INPUT_WIDTH_FIXED, WB_ADDRESS_PANEL_EDIT_WIDTH, 0};
            FrameSetMargins(edit, CHILD_PLACEMENT, &r, &params);
        }
        if (const uint32_t go = FrameGetChild(m_frameId, WB_ADDRESS_PANEL_CHILD_GO))
            FrameSetMargins(go, CHILD_PLACEMENT, &r, nullptr);
    }

    // As tall as the button; the fixed box plus the button across.
    void OnMeasure(FrameMeasureRecord* record) override {
        const uint32_t go = FrameGetChild(m_frameId, WB_ADDRESS_PANEL_CHILD_GO);
        // A 60 by 24 button gives a panel of 460 by 24; without a button it is 400 by 0.
        const Coord2f button = go ? FrameGetNativeSize(go) : Coord2f{0, 0};
        *record->nativeSize = Coord2f{button.x + WB_ADDRESS_PANEL_EDIT_WIDTH, button.y};
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == WB_ADDRESS_PANEL_CHILD_GO && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Go();
        } else if (record->childCode == WB_ADDRESS_PANEL_CHILD_EDIT && record->notifyId == CTL_EDIT_NOTIFY_ENTER) {
            // Enter is a click: a button that would ignore one ignores it.
            if (const uint32_t go = FrameGetChild(m_frameId, WB_ADDRESS_PANEL_CHILD_GO))
                FrameSendMsg(go, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }
    }

private:
    void Go() {
        auto* target = static_cast<IWbAddressPanelNotify*>(m_notifyTarget);
        const uint32_t edit = FrameGetChild(m_frameId, WB_ADDRESS_PANEL_CHILD_EDIT);
        // Without a listener or a box the click ends here and no text is read.
        if (!target || !edit)
            return;
        // The array belongs to this call and frees its text on return, so the listener has to copy
        // what it wants to keep.
        TArray<char16_t> text;
        CtlEditGetTextArray(edit, &text);
        target->OnAddressGo(text.Data());
    }
};

}  // namespace WbAddressPanelFile

void WbAddressPanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<WbAddressPanelFile::CAddressPanel>::Proc(hdr, in, out);
}
