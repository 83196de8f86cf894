// The large menu button.

#include "Vara/Ui/Widgets/Dialog/DlgAccessButton.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace DlgAccessButtonFile {

// Runs a wide menu button whose two state bits decide both how it looks and whether letting go of
// the mouse counts as a click. Mouse messages change the bits in m_state and invalidate the frame,
// and the content message then repaints plate and icon from them. The label is a child text frame,
// placed on arrange and changed by an extended message, while the icon is drawn into the button's
// own content. Other code reads the bits through a function that checks the frame's class first.
constexpr uint32_t MOUSE_INPUT = 0x101;
constexpr uint32_t ART_KIND = 2;
constexpr uint32_t CHILD_TOOLTIP = 1;
constexpr uint32_t TEXT_DISABLED = 46229;
constexpr float HOVER_GROW = 2;
constexpr float ICON_INSET = 2.14354f;
constexpr float ICON_SIZE = 32, ICON_SIZE_HOVERED = 40;
constexpr float LABEL_GAP = 8;
// Dark on the light plate.
constexpr uint32_t LABEL_COLOR = 0xFF2A2218;

class CAccessButton final : public CCtlController {
public:
    // Without a create parameter the button has an empty label and no icon. The label can still be
    // set later by message, but the icon is taken only here.
    void OnCreate(void* createParam) override {
        const auto* params = static_cast<const DlgAccessButtonParams*>(createParam);
        FrameSetMouseInput(m_frameId, MOUSE_INPUT);
        const uint32_t label =
            FrameCreate(m_frameId, 16, DLG_ACCESS_BUTTON_CHILD_LABEL, CtlDialogTextProc, nullptr);
        // The label takes no mouse input, which leaves the pointer to the button under it.
        FrameSetMouseInput(label, 0);
        FrameSetDepth(label, 1);
        CtlTextSetColor(label, LABEL_COLOR);
        CtlTextSetFont(label, 1);
        if (params) {
            m_icon = params->iconFile;
            if (params->label)
                CtlTextSetCodedText(label, params->label);
        }
    }
    // Releases by frame id the art that Draw registered under the same id.
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{DLG_ACCESS_BUTTON_WIDTH, DLG_ACCESS_BUTTON_HEIGHT};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // The label fills the button right of the icon, its line in the
        // middle of the height.
        const float left = ICON_INSET + ICON_SIZE + LABEL_GAP;
        // The label starts at 2.14354 + 32 + 8 = 42.14354, so a width of 256 leaves it about
        // 213.86. A narrower button gives 0, not a negative width.
        const float width = record->width > left ? record->width - left : 0;
        const uint32_t label = FrameGetChild(m_frameId, DLG_ACCESS_BUTTON_CHILD_LABEL);
        // The cap at the button's height keeps the top offset from going negative. A measured
        // height of 20 in 32 puts the label at y = 6.
        const float height = std::min(FrameMeasure(label, Coord2f{width, record->height}).y, record->height);
        FrameSetPosSize(label, Coord2f{left, (record->height - height) / 2}, Coord2f{width, height});
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId != DLG_ACCESS_BUTTON_MSG_SET_LABEL) {
            ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
            return;
        }
        CtlTextSetCodedText(FrameGetChild(m_frameId, DLG_ACCESS_BUTTON_CHILD_LABEL),
                            static_cast<const char16_t*>(in));
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
        case FRAME_MSG_ENABLE: FrameInvalidate(m_frameId); break;
        case FRAME_MSG_MOUSE_DOWN:
            m_state |= DLG_ACCESS_BUTTON_PRESSED;
            FrameInvalidate(m_frameId);
            break;
        case FRAME_MSG_MOUSE_OVER: {
            const bool over = CtlMsgUnsigned(in) != 0;
            // Any earlier tooltip goes first in both cases: leaving removes it, and entering again
            // cannot put a second one under the same child code.
            FrameDestroyIfValid(FrameGetChild(m_frameId, CHILD_TOOLTIP));
            if (over) {
                m_state |= DLG_ACCESS_BUTTON_HOVERED;
                if (!FrameIsEnabled(m_frameId))
                    CtlTooltipCreateText(m_frameId, CHILD_TOOLTIP,
                                         CtlTooltipText{TextEncodeStr(TEXT_DISABLED).words, 0});
            } else {
                // Only the hover bit is cleared, so 0x03 becomes 0x02: a button dragged off stays
                // pressed, and coming back restores 0x03.
                m_state &= static_cast<uint8_t>(~DLG_ACCESS_BUTTON_HOVERED);
            }
            FrameInvalidate(m_frameId);
            break;
        }
        case FRAME_MSG_MOUSE_UP: {
            // The hover bit alone decides the click. Letting go at 0x03 notifies the parent and
            // leaves 0x01; at 0x02 it just clears the press.
            const bool click = (m_state & DLG_ACCESS_BUTTON_HOVERED) != 0;
            m_state &= static_cast<uint8_t>(~DLG_ACCESS_BUTTON_PRESSED);
            FrameInvalidate(m_frameId);
            // The parent may close the menu, and this button with it.
            if (click)
                FrameNotify(m_frameId, DLG_ACCESS_BUTTON_NOTIFY_CLICKED, 0, nullptr);
            break;
        }
        default: break;
        }
    }
    uint8_t State() const { return m_state; }

private:
    void Draw(const Rect2f& rect) {
        CtlArtBeginContent(m_frameId);
        const bool hovered = (m_state & DLG_ACCESS_BUTTON_HOVERED) != 0;
        // Pressed wins over hovered for the plate, but the growth below looks at the hover bit
        // alone, so state 0x03 draws the pressed art at the grown size.
        const uint32_t art = (m_state & DLG_ACCESS_BUTTON_PRESSED) ? DLG_ACCESS_BUTTON_ART_PRESSED
                             : hovered                             ? DLG_ACCESS_BUTTON_ART_HOVER
                                                                   : DLG_ACCESS_BUTTON_ART_NORMAL;
        // The plate grows by 2 on each side, from 256 x 32 to 260 x 36, and so reaches beyond the
        // frame's own rectangle.
        const float grow = hovered ? HOVER_GROW : 0;
        CtlArtAddFiles(m_frameId, 0, Rect2f{rect.x0 - grow, rect.y0 - grow, rect.x1 + grow, rect.y1 + grow},
                       0xFFFFFFFF, ART_KIND, {art}, Coord2f{DLG_ACCESS_BUTTON_WIDTH, DLG_ACCESS_BUTTON_HEIGHT});
        if (!m_icon)
            return;
        const float side = hovered ? ICON_SIZE_HOVERED : ICON_SIZE;
        // The centre comes from the normal icon size, not from side, so the icon grows around a
        // fixed point. With the rectangle at 0, 0 the centre is 18.14354, 16 and the hovered icon
        // spans y from -4 to 36.
        const float cx = rect.x0 + ICON_SIZE / 2 + ICON_INSET, cy = rect.y0 + ICON_SIZE / 2;
        CtlArtAddFiles(m_frameId, 0, Rect2f{cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2},
                       0xFFFFFFFF, ART_KIND, {m_icon}, Coord2f{ICON_SIZE, ICON_SIZE});
    }

    uint32_t m_icon = 0;
    uint8_t m_state = 0;
};

}  // namespace DlgAccessButtonFile

void DlgAccessButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgAccessButtonFile::CAccessButton>::Proc(hdr, in, out);
}

uint8_t DlgAccessButtonState(uint32_t frameId) {
    // The class check must come before the cast, since the instance of another class of frame is
    // not a CAccessButton.
    if (!frameId || !FrameHasClass(frameId, DlgAccessButtonProc))
        return 0;
    return static_cast<DlgAccessButtonFile::CAccessButton*>(FrameGetInstance(frameId))->State();
}
