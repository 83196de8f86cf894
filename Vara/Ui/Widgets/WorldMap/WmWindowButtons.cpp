// The window buttons.

#include "Vara/Ui/Widgets/WorldMap/WmWindowButtons.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"

namespace Ui::WorldMap {

namespace {

// Lays out three small window buttons at the right end of the frame, paints them and runs the
// action behind the one that is clicked. The children supply the button behaviour and their
// rectangles, while this frame draws the row, keys and glyphs in Draw. Each update polls which
// children are pushed and asks for a redraw only when that set has changed. A click notification
// is matched by child code to an entry of s_actions, or to the default function where the entry is
// null.
constexpr uint32_t DEVICE_MODE_WINDOW = 2, METRIC_FULLSCREEN = 25;
constexpr uint32_t COLOR_ROW = 0xA0101820, COLOR_KEY = 0xFF3A4350, COLOR_KEY_PUSHED = 0xFF5A6878,
                   COLOR_KEY_GLYPH = 0xFFE8E0C8;

void DefaultQuit() { PromptManagerGet()->RequestQuit(); }
void DefaultWindowed() {
    GrDeviceSetMetric(DEVICE_MODE_WINDOW, METRIC_FULLSCREEN, 0);
    GrDeviceSetMode(DEVICE_MODE_WINDOW);
}
void DefaultMinimise() { GrDeviceMinimize(); }

// Shared by all instances and read at the moment of a click, so newly set actions also apply to
// buttons that already exist.
WmWindowActions s_actions;

}  // namespace

void WmWindowButtonsSetActions(const WmWindowActions& actions) { s_actions = actions; }

void CWmWindowButtons::OnCreate(void*) {
    for (uint32_t b = 0; b < WM_WINDOW_BUTTONS; ++b)
        FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES, b, CtlBtnProc, nullptr);
}

void CWmWindowButtons::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = {3 * BUTTON + 2 * GAP, BUTTON};
}

void CWmWindowButtons::OnArrange(FrameArrangeRecord* record) {
    // Right-aligned, 5 units apart, at the top.
    float x = record->width;
    // Runs from the last button to the first; the test comes before the decrement, so the body
    // sees 2, 1 and 0 of the unsigned index. In a frame 100 wide, minimise lands at x = 80,
    // windowed at 55 and quit at 30. A missing child still uses up its place.
    for (uint32_t b = WM_WINDOW_BUTTONS; b-- > 0;) {
        x -= BUTTON;
        if (const uint32_t button = FrameGetChild(m_frameId, b))
            FrameSetPosSize(button, {x, record->height - BUTTON}, {BUTTON, BUTTON});
        x -= GAP;
    }
}

void CWmWindowButtons::Draw(const Rect2f& rect) {
    // The backing reaches 4 units past the keys to the left and below: 3 * 20 + 2 * 5 + 4 = 74
    // wide and 24 high. The last argument rises from here (0) through the keys (1) to the glyphs
    // (2 and 3).
    CtlAddSolidQuad(m_frameId, {rect.x1 - 3 * BUTTON - 2 * GAP - 4, rect.y1 - BUTTON - 4, rect.x1, rect.y1}, COLOR_ROW,
                    0);
    for (uint32_t b = 0; b < WM_WINDOW_BUTTONS; ++b) {
        const uint32_t button = FrameGetChild(m_frameId, b);
        if (!button)
            continue;
        const Rect2f r = FrameGetRect(button);
        CtlAddSolidQuad(m_frameId, r, (m_pushed >> b & 1) ? COLOR_KEY_PUSHED : COLOR_KEY, 1);
        const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        switch (b) {
        case WM_WINDOW_BUTTON_QUIT:  // a cross of two bars
            CtlAddSolidQuad(m_frameId, {cx - 6, cy - 1, cx + 6, cy + 1}, COLOR_KEY_GLYPH, 2);
            CtlAddSolidQuad(m_frameId, {cx - 1, cy - 6, cx + 1, cy + 6}, COLOR_KEY_GLYPH, 2);
            break;
        case WM_WINDOW_BUTTON_WINDOWED:  // a window's frame
            CtlAddSolidQuad(m_frameId, {cx - 6, cy - 5, cx + 6, cy + 5}, COLOR_KEY_GLYPH, 2);
            // Covers the middle of the quad before it, leaving a border of 2 units at the sides
            // and bottom and 3 at the top, like a title bar.
            CtlAddSolidQuad(m_frameId, {cx - 4, cy - 3, cx + 4, cy + 2}, COLOR_KEY, 3);
            break;
        default:  // a bar at the bottom
            CtlAddSolidQuad(m_frameId, {cx - 6, r.y0 + 4, cx + 6, r.y0 + 6}, COLOR_KEY_GLYPH, 2);
            break;
        }
    }
}

void CWmWindowButtons::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: {
        // One bit for each child code: windowed held alone gives 1 << 1 = 2. Comparing the whole
        // mask with the drawn one catches presses and releases alike.
        uint32_t pushed = 0;
        for (uint32_t b = 0; b < WM_WINDOW_BUTTONS; ++b)
            if (const uint32_t button = FrameGetChild(m_frameId, b); button && CtlBtnIsPushed(button))
                pushed |= 1u << b;
        if (pushed != m_pushed) {
            m_pushed = pushed;
            FrameInvalidate(m_frameId);
        }
        break;
    }
    case FRAME_MSG_NOTIFY: {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            break;
        switch (record->childCode) {
        case WM_WINDOW_BUTTON_QUIT: (s_actions.quit ? s_actions.quit : DefaultQuit)(); break;
        case WM_WINDOW_BUTTON_WINDOWED: (s_actions.windowed ? s_actions.windowed : DefaultWindowed)(); break;
        case WM_WINDOW_BUTTON_MINIMISE: (s_actions.minimise ? s_actions.minimise : DefaultMinimise)(); break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

void WmWindowButtonsProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmWindowButtons>::Proc(hdr, in, out);
}

}  // namespace Ui::WorldMap
