// The compass's buttons: the compass button and the zoom control.

#include "Vara/Ui/Widgets/Compass/CpButtons.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace Ui::Compass {
namespace {

constexpr uint32_t BUTTON_ART_KIND = 2;
constexpr uint32_t BUTTON_MOUSE_MASK = 0x101;
constexpr Coord2f BUTTON_ART_DIMS{32, 32};

// The art by state row (disabled, pressed, hovered, normal).
uint32_t StateRow(uint32_t state) {
    // Tested in order of precedence, since several bits can be set at once: disabled and hovered
    // together (0x3) give row 0.
    if (state & CP_STATE_DISABLED)
        return 0;
    if (state & CP_STATE_PRESSED)
        return 1;
    if (state & CP_STATE_HOVERED)
        return 2;
    return 3;
}

// The art files by state row (disabled, pressed, hovered, normal).
constexpr uint32_t BUTTON_ART[3][4] = {
    {16975623, 16975625, 16975624, 16975622},  // story
    {16975631, 16975633, 16975632, 16975630},  // return and rotation on (rotating)
    {16975627, 16975629, 16975628, 16975626},  // return and rotation off
};
// Indexed directly by CpZoomType, so the rows must keep that enum's order.
constexpr uint32_t ZOOM_ART[2][4] = {
    {16975644, 16975646, 16975645, 16975643},  // level down
    {16975648, 16975650, 16975649, 16975647},  // level up
};

void DrawArt(uint32_t frameId, const Rect2f& rect, uint32_t file) {
    // Runs before the checks, so a missing file or an empty rectangle still begins the content and
    // merely adds no art.
    CtlArtBeginContent(frameId);
    if (!file || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0))
        return;
    CtlArtAddFiles(frameId, 0, rect, 0xFFFFFFFF, BUTTON_ART_KIND, {file}, BUTTON_ART_DIMS);
}

void Tooltip(uint32_t frameId, uint32_t textId) {
    // The old tooltip goes first, so a new type replaces its text, and a text of 0 or a pointer
    // elsewhere leaves none.
    FrameDestroyIfValid(FrameGetChild(frameId, CP_BUTTON_CHILD_TOOLTIP));
    if (!textId || !FrameHasMouseFocus(frameId))
        return;
    const TextCoded text = TextEncodeStr(textId);
    CtlTooltipCreateText(frameId, CP_BUTTON_CHILD_TOOLTIP, CtlTooltipText{text.words, 0});
}

}  // namespace

uint32_t CpButtonArt(uint32_t type, uint32_t state) {
    if (type >= CP_BUTTON_NONE)
        return 0;
    // Relies on the enum's order: 0 is story, 1 and 2 take the rotating column, 3 and 4 the last.
    // CP_BUTTON_RETURN (3) while hovered reads column 2, row 2, which is 16975628.
    const uint32_t column = type == CP_BUTTON_STORY ? 0 : type <= CP_BUTTON_ROTATION_ON ? 1 : 2;
    return BUTTON_ART[column][StateRow(state)];
}

uint32_t CpButtonTooltipText(uint32_t type) {
    switch (type) {
    case CP_BUTTON_STORY: return 345696;
    case CP_BUTTON_RETURN_ROTATING:
    case CP_BUTTON_RETURN: return 345697;
    case CP_BUTTON_ROTATION_ON:
    case CP_BUTTON_ROTATION_OFF: return 345698;
    default: return 0;
    }
}

uint32_t CpZoomButtonArt(uint32_t type, uint32_t state) {
    // The test guards the table, which has no row for CP_ZOOM_NONE; the 0 then makes DrawArt add
    // nothing.
    return type < CP_ZOOM_NONE ? ZOOM_ART[type][StateRow(state)] : 0;
}

uint32_t CpZoomButtonTooltipText(uint32_t type) {
    return type == CP_ZOOM_DOWN ? 345694 : type == CP_ZOOM_UP ? 345695 : 0;
}

bool CpZoomButtonDisabled(uint32_t type, uint32_t level, bool fixed) {
    if (fixed)
        return true;
    // The upper test is >=, so a level past the maximum disables the up button too. CP_ZOOM_NONE
    // is disabled only when fixed.
    return (type == CP_ZOOM_DOWN && level == 0) || (type == CP_ZOOM_UP && level >= CCompassManager::COMPASS_ZOOM_MAX);
}

// ---- the compass button ----

void CpButtonProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCpButton>::Proc(hdr, in, out); }

void CCpButton::OnCreate(void*) {
    // The cast is not checked at run time, so a notify target must really be an ICpButtonNotify.
    // Without one, clicks are heard only after SetListener.
    if (m_notifyTarget)
        m_listener = static_cast<ICpButtonNotify*>(m_notifyTarget);
    FrameSetMouseInput(m_frameId, BUTTON_MOUSE_MASK);
}

void CCpButton::OnDestroy() { CtlArtForget(m_frameId); }

void CCpButton::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {CP_BUTTON_SIZE, CP_BUTTON_SIZE}; }

void CCpButton::SetEnabled(bool enabled) {
    // Only the disabled bit changes. A press under way stays in m_state, which is why mouse up
    // tests the disabled bit again.
    m_state = enabled ? m_state & ~CP_STATE_DISABLED : m_state | CP_STATE_DISABLED;
    FrameInvalidate(m_frameId);
}

void CCpButton::SetType(uint32_t type) {
    if (type == m_type)
        return;
    m_type = type;
    FrameInvalidate(m_frameId);
    // A tooltip already open would still show the old type's text, so it is rebuilt while the
    // pointer is here.
    if (m_state & CP_STATE_HOVERED)
        ShowTooltip();
}

void CCpButton::ShowTooltip() { Tooltip(m_frameId, CpButtonTooltipText(m_type)); }

// A click is a press and a release without leaving the button: mouse down sets the pressed bit,
// losing the pointer clears it, and mouse up tells the listener only if it is still set. Changes
// of the state invalidate the frame, so that the content message draws the matching art.
void CCpButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        DrawArt(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, CpButtonArt(m_type, m_state));
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (m_type != CP_BUTTON_NONE && !(m_state & CP_STATE_DISABLED)) {
            m_state |= CP_STATE_PRESSED;
            FrameInvalidate(m_frameId);
        }
        break;
    case FRAME_MSG_MOUSE_OVER:
        // The same message serves for entering and leaving, and the mouse focus tells which. A
        // disabled button gets no hovered bit but still shows its tooltip.
        if (FrameHasMouseFocus(m_frameId)) {
            if (!(m_state & CP_STATE_DISABLED))
                m_state |= CP_STATE_HOVERED;
            ShowTooltip();
        } else {
            m_state &= ~(CP_STATE_HOVERED | CP_STATE_PRESSED);
            FrameDestroyIfValid(FrameGetChild(m_frameId, CP_BUTTON_CHILD_TOOLTIP));
        }
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_MOUSE_UP:
        if ((m_state & CP_STATE_PRESSED) && !(m_state & CP_STATE_DISABLED) && m_type != CP_BUTTON_NONE) {
            // Cleared before the listener is called, so it sees the button released; the return
            // then leaves whatever it changed as it is.
            m_state &= ~CP_STATE_PRESSED;
            FrameInvalidate(m_frameId);
            // Last: the listener may change this button's type or state.
            if (m_listener)
                m_listener->OnCompassButton(m_type);
            return;
        }
        m_state &= ~CP_STATE_PRESSED;
        FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

// ---- the zoom buttons ----

void CpZoomButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCpZoomButton>::Proc(hdr, in, out);
}

void CCpZoomButton::OnCreate(void*) {
    // Lets OnCompassZoom refresh this button. OnDestroy must undo it, or the manager would keep a
    // pointer to a destroyed button.
    CompassManager()->AddNotify(this);
    FrameSetMouseInput(m_frameId, BUTTON_MOUSE_MASK);
}

void CCpZoomButton::OnDestroy() {
    CompassManager()->RemoveNotify(this);
    CtlArtForget(m_frameId);
}

void CCpZoomButton::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {CP_BUTTON_SIZE, CP_BUTTON_SIZE}; }

// Does not work out the disabled bit for the new type; a Refresh has to follow, as in
// CCpZoomButtons::OnCreate.
void CCpZoomButton::SetType(uint32_t type) {
    if (type == m_type)
        return;
    m_type = type;
    FrameInvalidate(m_frameId);
}

void CCpZoomButton::Refresh(uint32_t level) {
    // Asked of the manager on each refresh, while the level comes from the caller. A button
    // without a type is left alone unless the compass is fixed.
    const bool fixed = CompassManager()->IsCompassFixed();
    if (m_type == CP_ZOOM_NONE && !fixed)
        return;
    if (CpZoomButtonDisabled(m_type, level, fixed))
        m_state |= CP_STATE_DISABLED;
    else
        m_state &= ~CP_STATE_DISABLED;
    FrameInvalidate(m_frameId);
}

void CCpZoomButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        DrawArt(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, CpZoomButtonArt(m_type, m_state));
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (m_type != CP_ZOOM_NONE && !(m_state & CP_STATE_DISABLED)) {
            m_state |= CP_STATE_PRESSED;
            FrameInvalidate(m_frameId);
        }
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (m_type == CP_ZOOM_NONE)
            break;
        if (FrameHasMouseFocus(m_frameId)) {
            Tooltip(m_frameId, CpZoomButtonTooltipText(m_type));
            if (m_state & CP_STATE_DISABLED)
                m_state &= ~CP_STATE_HOVERED;
            else
                m_state |= CP_STATE_HOVERED;
        } else {
            m_state &= ~(CP_STATE_HOVERED | CP_STATE_PRESSED);
            FrameDestroyIfValid(FrameGetChild(m_frameId, CP_BUTTON_CHILD_TOOLTIP));
        }
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_MOUSE_UP: {
        if (m_type == CP_ZOOM_NONE)
            break;
        // Worked out before the pressed bit is cleared, or no release would count as a click.
        const bool click = (m_state & CP_STATE_PRESSED) && !(m_state & CP_STATE_DISABLED);
        m_state &= ~CP_STATE_PRESSED;
        FrameInvalidate(m_frameId);
        if (click) {
            // Read at the moment of the click rather than kept in the button. Both steps test the
            // range again, so a down button at level 0 writes 0 and can't wrap below it.
            const uint32_t level = CompassManager()->GetZoom();
            uint32_t next = level;
            if (m_type == CP_ZOOM_DOWN && level > 0)
                next = level - 1;
            else if (m_type == CP_ZOOM_UP && level < CCompassManager::COMPASS_ZOOM_MAX)
                next = level + 1;
            // Written also when unchanged; the compass hears a change.
            CompassManager()->SetZoom(next);
        }
        break;
    }
    default: break;
    }
}

void CpZoomButtonsProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCpZoomButtons>::Proc(hdr, in, out);
}

void CCpZoomButtons::OnCreate(void*) {
    const uint32_t codes[2] = {CP_ZOOM_CHILD_DOWN, CP_ZOOM_CHILD_UP};
    // A new button has no type, and Refresh passes over those unless the compass is fixed, so the
    // types are set before the Refresh below. A child that could not be made is skipped.
    for (uint32_t i = 0; i < 2; ++i)
        if (const uint32_t child = FrameCreate(m_frameId, 0, codes[i], CpZoomButtonProc, nullptr))
            static_cast<CCpZoomButton*>(FrameGetInstance(child))->SetType(i == 0 ? CP_ZOOM_DOWN : CP_ZOOM_UP);
    Refresh();
}

CCpZoomButton* CCpZoomButtons::Button(uint32_t childCode) const {
    // Takes a child code (0 or 12), not an index, and casts the instance without a check, so only
    // the two zoom codes may be passed.
    const uint32_t child = FrameGetChild(m_frameId, childCode);
    return child ? static_cast<CCpZoomButton*>(FrameGetInstance(child)) : nullptr;
}

void CCpZoomButtons::Refresh() {
    const uint32_t level = CompassManager()->GetZoom();
    for (uint32_t code : {CP_ZOOM_CHILD_DOWN, CP_ZOOM_CHILD_UP})
        if (CCpZoomButton* button = Button(code))
            button->Refresh(level);
}

void CCpZoomButtons::OnMeasure(FrameMeasureRecord* record) {
    // The buttons are stacked, so the size is the larger width and the sum of the heights: two of
    // 32 by 32 need 32 by 64. A missing child adds nothing.
    Coord2f size{0, 0};
    for (uint32_t code : {CP_ZOOM_CHILD_DOWN, CP_ZOOM_CHILD_UP})
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            const Coord2f n = FrameGetNativeSizeOrZero(child);
            size.x = std::max(size.x, n.x);
            size.y += n.y;
        }
    *record->nativeSize = size;
}

// The level-down button on top, the level-up one directly below.
void CCpZoomButtons::OnArrange(FrameArrangeRecord* record) {
    // A working copy that both calls use in turn, so the record's own rectangle stays as it was.
    Rect2f area = record->content;
    for (uint32_t code : {CP_ZOOM_CHILD_DOWN, CP_ZOOM_CHILD_UP})
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameSetMargins(child, 0x112, &area, nullptr);
}

}  // namespace Ui::Compass
