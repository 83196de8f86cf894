// The quantity input.

#include "Vara/Ui/Controls/CtlQuantityInput.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlOwned.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace {

// Children made with these styles are sized and placed by the control's own OnMeasure and
// OnArrange, so a new child also needs a place in both.
constexpr uint32_t QTY_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t QTY_EDIT_STYLES = 0x1080031;
constexpr uint32_t QTY_MOUSE_INPUT = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER;
// Half a turn in radians. Both buttons share one arrow picture, and the decrease button shows it
// upside down.
constexpr float QTY_ICON_TURN = 3.14159265f;
// The part of the 32 by 32 picture that holds the arrow, in pixels with y counted down from the
// top. Its size, 16 by 14, is also the native size of a step button.
constexpr Rect2f QTY_ICON_RECT{8, 16, 24, 30};
constexpr float QTY_ICON_TEXTURE = 32;
constexpr float QTY_LABEL_GAP = 5;
constexpr float QTY_INSET_LEFT = 2, QTY_INSET_RIGHT = 4, QTY_INSET_TOP = 2;

// One class serves both step buttons; only the child code tells them apart. It supplies size and
// picture, while the click and the pushed state that CtlQuantityInput relies on come from the
// engine button named as BASE_PROC.
class CtlQuantityStep final : public CCtlController {
public:
    static constexpr FrameProc BASE_PROC = CtlBtnProc;

    void OnCreate(void*) override { FrameSetMouseInput(m_frameId, QTY_MOUSE_INPUT); }
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{QTY_ICON_RECT.x1 - QTY_ICON_RECT.x0, QTY_ICON_RECT.y1 - QTY_ICON_RECT.y0};
    }
    void OnArrange(FrameArrangeRecord*) override { FrameInvalidate(m_frameId); }
    // The picture depends on the mouse focus, so a hover change has to ask for a redraw.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_MOUSE_OVER) {
            FrameInvalidate(m_frameId);
        } else if (msgId == FRAME_MSG_CONTENT) {
            CtlArtBeginContent(m_frameId);
            FrameContentParams params;
            params.SetLayer(1);
            params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
            params.materialDims = Coord2f{QTY_ICON_TEXTURE, QTY_ICON_TEXTURE};
            // Texture coordinates run from 0 to 1 with y upwards, so the pixel rows are flipped:
            // rows 16 to 30 become 1 - 30/32 = 0.0625 up to 1 - 16/32 = 0.5.
            params.SetTextureRect(0, Rect2f{QTY_ICON_RECT.x0 / QTY_ICON_TEXTURE, 1 - QTY_ICON_RECT.y1 / QTY_ICON_TEXTURE,
                                            QTY_ICON_RECT.x1 / QTY_ICON_TEXTURE, 1 - QTY_ICON_RECT.y0 / QTY_ICON_TEXTURE});
            if (FrameGetChildCode(m_frameId) == CTL_QUANTITY_CHILD_DECREASE)
                params.SetRotation(QTY_ICON_TURN);
            if (!FrameIsEffectivelyEnabled(m_frameId))
                params.SetColor(0xFF808080);
            const uint32_t file = FrameHasMouseFocus(m_frameId) ? CTL_QUANTITY_BUTTON_HOVER_ART : CTL_QUANTITY_BUTTON_ART;
            CtlArtAddQuad(m_frameId, &params, 2, &file, 1);
        }
    }
};

}  // namespace

// Skips leading spaces and stops at the first character that is not a digit, so "  12a3" gives 12
// and "-5" gives 0. With a length of 0 the text pointer is not read.
uint32_t CtlQuantityParse(const char16_t* text, uint32_t length) {
    uint64_t value = 0;
    uint32_t i = 0;
    while (i < length && text[i] == u' ')
        ++i;
    for (; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
        // Tested after every digit, so the value is at most 0xFFFFFFFF before the next
        // multiplication and the 64-bit sum cannot overflow. "4294967296" ends here.
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

// Counts how often the maximum can be divided by ten: 250 goes to 25 and then 2, giving 3. A
// maximum of 0 still gives 1, so there is room for one digit.
uint32_t CtlQuantityDigits(uint32_t maximum) {
    uint32_t digits = 1;
    for (uint32_t v = maximum; v >= 10; v /= 10)
        ++digits;
    return digits;
}

// ---- control ----

void CtlQuantityInput::OnCreate(void* createParam) {
    (void)createParam;
    Init();
}

// The preset is the owner itself. A control made through OnCreate keeps a null owner, which is why
// each notification tests m_owner first.
void CtlQuantityInput::OnCreatePreset(void* preset) {
    m_owner = static_cast<ICtlQuantityInputNotify*>(preset);
    Init();
}

// Shared by both ways of creation. The edit box is not made here but by BeginTyping. The step
// buttons click on press, so the first step comes at once and Hold only has to add the repeats.
void CtlQuantityInput::Init() {
    FrameSetMouseInput(m_frameId, QTY_MOUSE_INPUT);
    FrameCreate(m_frameId, QTY_CHILD_STYLES | CTL_BTN_STYLE_CLICK_ON_PRESS, CTL_QUANTITY_CHILD_DECREASE,
                CtlQuantityStepProc, nullptr);
    FrameCreate(m_frameId, QTY_CHILD_STYLES | CTL_BTN_STYLE_CLICK_ON_PRESS, CTL_QUANTITY_CHILD_INCREASE,
                CtlQuantityStepProc, nullptr);
    FrameCreate(m_frameId, QTY_CHILD_STYLES, CTL_QUANTITY_CHILD_LABEL,
                CtlQuantityLabelProc, nullptr);
    FrameCreate(m_frameId, QTY_CHILD_STYLES, CTL_QUANTITY_CHILD_VALUE, CtlDialogTextProc, nullptr);
    UpdateValueText();
}

void CtlQuantityInput::OnDestroy() {
    m_tooltip.Free();
    m_text.Free();
    CtlArtForget(m_frameId);
}

// An edit box that is already being destroyed no longer counts as typing, so GetValue then answers
// with m_value instead of the box's text.
bool CtlQuantityInput::IsTyping() const {
    const uint32_t edit = FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_EDIT);
    return edit && !FrameIsDestroying(edit);
}

// The typed number is returned as it stands, not clamped: with a range of 1 to 50 and "700" in the
// box this gives 700 until the commit brings it down to 50.
uint32_t CtlQuantityInput::GetValue() const {
    if (!IsTyping())
        return m_value;
    TArray<char16_t> text;
    CtlEditGetTextArray(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_EDIT), &text);
    return CtlQuantityParse(text.begin(), text.Count());
}

// An empty edit box parses as 0, so it counts as out of range whenever the minimum is above 0.
bool CtlQuantityInput::IsTypedOutOfRange() const {
    if (!IsTyping())
        return false;
    const uint32_t typed = GetValue();
    return typed < m_minimum || typed > m_maximum;
}

// Opens the edit box over the value text, filled with the current value and focused. It does
// nothing while an edit child exists. CommitTyped undoes the hiding of the value text when the box
// goes.
void CtlQuantityInput::BeginTyping() {
    if (FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_EDIT))
        return;
    const uint32_t edit = FrameCreate(m_frameId, QTY_EDIT_STYLES, CTL_QUANTITY_CHILD_EDIT, CtlEditProc, nullptr);
    if (!edit)
        return;
    // The edit box's limit counts its terminator.
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, CtlMsgValue(CtlQuantityDigits(m_maximum) + 1), nullptr);
    CtlEditSetFont(edit, m_font);
    // A 32-bit number has at most ten digits, so 16 places are enough. The wide copy starts
    // zeroed, which leaves it terminated after the digits.
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%u", std::clamp(m_value, m_minimum, std::max(m_minimum, m_maximum)));
    char16_t text[16]{};
    for (int i = 0; i < n; ++i)
        text[i] = static_cast<char16_t>(digits[i]);
    CtlEditSetText(edit, text);
    FrameSetFocus(edit);
    FrameShow(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_VALUE), false);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// The label's width decides where the value area begins, so a new text needs a new arrangement of
// the whole control.
void CtlQuantityInput::SetLabelText(const char16_t* codedText) {
    if (auto* label = static_cast<CtlQuantityLabel*>(FrameGetInstance(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_LABEL))))
        label->SetText(codedText);
    FrameInvalidateArrange(m_frameId);
}

// Pulls the current value into the new range without telling the owner. The range starts as 0 to
// 0, so set it before the value: SetValue(5) followed by SetRange(1, 10) leaves 1, not 5.
void CtlQuantityInput::SetRange(uint32_t minimum, uint32_t maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    // std::clamp needs its lower bound not to exceed its upper one. Taking the larger of the two
    // as the upper bound makes a reversed range collapse to the minimum: 5 and 3 give 5.
    m_value = std::clamp(m_value, m_minimum, std::max(m_minimum, m_maximum));
    UpdateValueText();
}

void CtlQuantityInput::SetFont(int32_t font) {
    if (font == m_font)
        return;
    // Kept as well as passed on, because an edit box opened later takes its font from here.
    m_font = font;
    if (auto* label = static_cast<CtlQuantityLabel*>(FrameGetInstance(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_LABEL))))
        label->SetFont(font);
    CtlTextSetFont(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_VALUE), font);
}

// While this text is empty, hovering shows the allowed range instead.
void CtlQuantityInput::SetTooltipText(const char16_t* codedText) { CtlCopyText(&m_tooltip, codedText); }

// The label shows this text only while it also has a label text, which becomes the tooltip's
// title.
void CtlQuantityInput::SetLabelTooltip(const char16_t* codedText) {
    if (auto* label = static_cast<CtlQuantityLabel*>(FrameGetInstance(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_LABEL))))
        label->SetTooltipBody(codedText);
}

// Leaves an open edit box alone: its text stays, and committing it later replaces the value set
// here.
void CtlQuantityInput::SetValue(uint32_t value) {
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    UpdateValueText();
}

// The one path for changes by button, drag and typing. The 64-bit argument lets callers pass one
// below 0 or one above the largest 32-bit value without wrapping. The owner hears only of a real
// change: at 10 in a range of 0 to 10, a typed 99 is clamped to 10 and no call is made.
void CtlQuantityInput::ChangeByPlayer(int64_t value) {
    const int64_t hi = std::max(m_minimum, m_maximum);
    const uint32_t clamped = static_cast<uint32_t>(std::clamp<int64_t>(value, m_minimum, hi));
    if (clamped != m_value) {
        // Stored before the owner is called, so that the member already holds the new value during
        // the callback.
        m_value = clamped;
        if (m_owner)
            m_owner->OnValueChanged(FrameGetChildCode(m_frameId), m_value);
    }
    UpdateValueText();
}

// Moves by one, and does nothing at the limit it is heading for.
void CtlQuantityInput::Step(int direction) {
    if (direction < 0 && m_value > m_minimum)
        ChangeByPlayer(static_cast<int64_t>(m_value) - 1);
    else if (direction > 0 && m_value < m_maximum)
        ChangeByPlayer(static_cast<int64_t>(m_value) + 1);
}

// Rebuilds the coded text in m_text and hands it to the value child. The edit box is not touched.
void CtlQuantityInput::UpdateValueText() {
    TextSetBufferStrWithParams(&m_text, CTL_QUANTITY_TEXT_VALUE, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, m_value)});
    if (const uint32_t text = FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_VALUE))
        CtlTextSetCodedText(text, m_text.begin());
}

// Runs from the edit box's destroying notification, while its text can still be read, so closing
// the box by enter or by a drag commits in the same way. An empty box parses as 0 and is then
// clamped, which gives 1 in a range of 1 to 50.
void CtlQuantityInput::CommitTyped() {
    const uint32_t edit = FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_EDIT);
    if (!edit)
        return;
    TArray<char16_t> text;
    CtlEditGetTextArray(edit, &text);
    ChangeByPlayer(CtlQuantityParse(text.begin(), text.Count()));
    FrameShow(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_VALUE), true);
    FrameInvalidate(m_frameId);
}

// Repeats steps while a button is held, once per update message. Both buttons share m_repeatTimer,
// and a newly pushed one starts it afresh.
void CtlQuantityInput::Hold(float dt) {
    for (uint32_t button = 0; button < 2; ++button) {
        const uint8_t bit = button ? INCREASE_PUSHED : DECREASE_PUSHED;
        // The loop index doubles as the child code, so decrease must stay 0 and increase 1.
        const uint32_t frame = FrameGetChild(m_frameId, button);
        if (!frame || !CtlBtnIsPushed(frame)) {
            m_flags &= static_cast<uint8_t>(~bit);
            continue;
        }
        // The first update that finds a button pushed only starts the delay; the click has already
        // made the first step through OnChildNotify.
        if (!(m_flags & bit)) {
            m_flags |= bit;
            m_repeatTimer = CTL_QUANTITY_REPEAT_DELAY;
            continue;
        }
        m_repeatTimer -= dt;
        // A long update catches up with several steps. From 0.25, an elapsed 0.5 leaves -0.25, and
        // adding 0.1 three times reaches 0.05, so three steps are made.
        while (m_repeatTimer <= 0) {
            m_repeatTimer += CTL_QUANTITY_REPEAT_INTERVAL;
            Step(button ? 1 : -1);
        }
    }
}

void CtlQuantityInput::OnChildNotify(const FrameNotifyRecord& record) {
    if ((record.childCode == CTL_QUANTITY_CHILD_DECREASE || record.childCode == CTL_QUANTITY_CHILD_INCREASE) &&
        record.notifyId == CTL_BTN_NOTIFY_CLICKED) {
        Step(record.childCode == CTL_QUANTITY_CHILD_INCREASE ? 1 : -1);
    } else if (record.childCode == CTL_QUANTITY_CHILD_EDIT) {
        if (record.notifyId == CTL_EDIT_NOTIFY_ENTER) {
            // The text is not read here. Destroying the box brings the destroying notification,
            // whose branch below commits the number.
            FrameDestroy(record.frameId);
            if (m_owner && FrameIsValid(m_frameId))
                m_owner->OnTypingEnded(FrameGetChildCode(m_frameId));
        } else if (record.notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            // Each edit can move the typed number into or out of the range, and Draw decides on
            // the red wash from that.
            FrameInvalidate(m_frameId);
        } else if (record.notifyId == FRAME_NOTIFY_DESTROYING) {
            CommitTyped();
        }
    }
}

Rect2f CtlQuantityInput::ValueArea(const Rect2f& content) const {
    (void)content;
    return m_valueArea;
}

// Cuts the content from the outside in: buttons at the right, label at the left, and the rest,
// less the insets, for the value. y grows upwards. With content 100 by 40 from the origin, buttons
// 16 wide and no label, the value area runs from 2 to 80 across and from 0 to 38 in height.
void CtlQuantityInput::OnArrange(FrameArrangeRecord* record) {
    Rect2f r = record->content;
    const float half = (r.y0 + r.y1) * 0.5f;
    const uint32_t decrease = FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_DECREASE);
    const uint32_t increase = FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_INCREASE);
    float buttons = 0;
    FrameMarginsParams params{0, 0, 0};
    if (increase) {
        // The increase button sits at the bottom of the upper half and the decrease button at the
        // top of the lower half, so the two meet at the middle line. Each works on its own copy,
        // which leaves r whole.
        Rect2f upper{r.x0, half, r.x1, r.y1};
        FrameSetMargins(increase, FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_BOTTOM, &upper, &params);
        buttons = std::fmax(buttons, params.outWidth);
    }
    if (decrease) {
        Rect2f lower{r.x0, r.y0, r.x1, half};
        FrameSetMargins(decrease, FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_TOP, &lower, &params);
        buttons = std::fmax(buttons, params.outWidth);
    }
    r.x1 = std::fmax(r.x0, r.x1 - buttons);
    const uint32_t label = FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_LABEL);
    // Only a label with some width takes space and a gap from r. An empty one is given zero width,
    // so the value begins at the left edge.
    if (label && FrameGetNativeSize(label).x > 0) {
        FrameSetMargins(label, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_FILL_VERTICAL | FRAME_MARGINS_CONSUME_HORIZONTAL,
                        &r, &params);
        FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &r, QTY_LABEL_GAP);
    } else if (label) {
        FrameSetPosSize(label, Coord2f{r.x0, r.y0}, Coord2f{0, r.y1 - r.y0});
    }
    // Each inset stops at the opposite edge, so a narrow area becomes empty rather than reversed:
    // 10 to 13 turns into 12 to 12.
    r.x0 = std::fmin(r.x0 + QTY_INSET_LEFT, r.x1);
    r.x1 = std::fmax(r.x1 - QTY_INSET_RIGHT, r.x0);
    r.y1 = std::fmax(r.y1 - QTY_INSET_TOP, r.y0);
    // Kept for Draw, which puts the border and the wash around the value alone and not around the
    // whole control.
    m_valueArea = r;
    // The value text and the edit box get the same place, as only one of them is meant to be seen
    // at a time.
    for (uint32_t code : {CTL_QUANTITY_CHILD_VALUE, CTL_QUANTITY_CHILD_EDIT})
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            Rect2f area = r;
            FrameSetMargins(child, FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_PLACE_CENTER, &area, &params);
        }
    FrameInvalidate(m_frameId);
}

// Adds up the same parts that OnArrange hands out, so the two must change together. The increase
// button stands for both. A label of 40 by 12, a value of 20 by 15 and buttons of 16 by 14 give a
// width of 40 + 5 + 20 + 2 + 4 + 16 = 87 and a height of 28, before the limits are applied.
void CtlQuantityInput::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f button = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_INCREASE));
    const Coord2f label = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_LABEL));
    const Coord2f value = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_VALUE));
    const float width = label.x + (label.x > 0 ? QTY_LABEL_GAP : 0) + value.x + QTY_INSET_LEFT + QTY_INSET_RIGHT + button.x;
    const float height = std::fmax(std::fmax(2 * button.y, value.y + QTY_INSET_TOP), label.y);
    *record->nativeSize = Coord2f{std::fmin(width, record->maxWidth), std::fmin(height, record->maxHeight)};
}

void CtlQuantityInput::Draw(const FrameContentRecord& record) {
    (void)record;
    CtlArtBeginContent(m_frameId);
    const bool typing = IsTyping();
    // The border appears only under the mouse or while typing; otherwise the value stands without
    // one.
    if (!typing && !FrameHasMouseFocus(m_frameId))
        return;
    const Rect2f area = m_valueArea;
    // The area is empty until the first arrangement and can be empty in a narrow control. Written
    // this way, the test also turns away NaN edges.
    if (!(area.x1 > area.x0) || !(area.y1 > area.y0))
        return;
    Ui::UiCommonAddTiledBorder(m_frameId, area, 0xFFFFFFFF, 1);
    if (IsTypedOutOfRange())
        CtlArtAddFiles(m_frameId, 0, area, CTL_QUANTITY_OUT_OF_RANGE_COLOR, 0, {}, Coord2f{4, 4});
}

// A press with button 0 ends in one of two ways: if the tracker reports a drag, raw moves change
// the value until release, and if not, the release opens the edit box.
void CtlQuantityInput::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(*static_cast<const FrameContentRecord*>(in)); break;
    case FRAME_MSG_UPDATE: Hold(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
    case FRAME_MSG_NOTIFY: OnChildNotify(*static_cast<const FrameNotifyRecord*>(in)); break;
    case FRAME_MSG_MOUSE_DOWN: {
        const auto* r = static_cast<const FrameMouseRecord*>(in);
        m_drag.Begin(Coord2f{r->x, r->y});
        break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const auto* r = static_cast<const FrameMouseRecord*>(in);
        if (m_drag.Update(Coord2f{r->x, r->y})) {
            // Closing the box first commits what was typed and brings back the value text, so the
            // player can see the number change while dragging.
            if (const uint32_t edit = FrameGetChild(m_frameId, CTL_QUANTITY_CHILD_EDIT))
                FrameDestroy(edit);
            FrameCaptureMouse(m_frameId);
            m_flags |= DRAGGING;
            m_dragAccumulator = 0;
        }
        FrameSetCursorArt(m_frameId, CtlArtFileName(CTL_QUANTITY_DRAG_CURSOR_ART).chars, Coord2u{8, 0});
        FrameInvalidate(m_frameId);
        break;
    }
    case FRAME_MSG_MOUSE_RAW_MOVE:
        if (m_flags & DRAGGING) {
            // Movement is gathered until it passes 10 units either way, then makes one step and
            // starts again from 0. Moves of 4, 4 and 3 give one step up, and so does a single move
            // of 35, since the excess is dropped.
            m_dragAccumulator += static_cast<const FrameMouseRecord*>(in)->y;
            if (std::fabs(m_dragAccumulator) > CTL_QUANTITY_DRAG_STEP) {
                const int64_t v = static_cast<int64_t>(m_value) + (m_dragAccumulator > 0 ? 1 : -1);
                ChangeByPlayer(std::max<int64_t>(v, 0));
                m_dragAccumulator = 0;
            }
        }
        break;
    case FRAME_MSG_MOUSE_UP: {
        // Read before the flag is cleared, because it decides between ending a drag and opening
        // the edit box.
        const bool dragged = (m_flags & DRAGGING) != 0;
        m_drag.End();
        m_flags &= static_cast<uint8_t>(~DRAGGING);
        if (dragged) {
            // Releases the mouse only if this frame still holds the capture, so another frame's
            // capture is left alone.
            if (FrameGetMouseCapture() == m_frameId)
                FrameReleaseMouse();
        } else {
            BeginTyping();
        }
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(m_frameId);
        // The redraw above is needed for both values of this message, as the border follows the
        // hover; a tooltip is made only for a nonzero one.
        if (CtlMsgUnsigned(in)) {
            if (m_tooltip.Count()) {
                CtlTooltipCreateText(m_frameId, CTL_QUANTITY_CHILD_TOOLTIP, CtlTooltipText{m_tooltip.begin(), 0});
            } else {
                // Built anew at each hover, so it shows the limits as they are now.
                TArray<char16_t> range;
                TextSetBufferStrWithParams(&range, CTL_QUANTITY_TEXT_RANGE,
                                           {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, m_minimum),
                                            TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, m_maximum)});
                CtlTooltipCreateText(m_frameId, CTL_QUANTITY_CHILD_TOOLTIP, CtlTooltipText{range.begin(), 0});
            }
        }
        break;
    default: break;
    }
}

void CtlQuantityInputProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlQuantityInput>::Proc(hdr, in, out);
}

// Returns a frame id; CtlQuantityInputGet turns it into the controller.
uint32_t CtlQuantityInputCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlQuantityInputNotify* owner) {
    return CtlCreateOwned(parentId, styles, childCode, CtlQuantityInputProc, owner);
}

void CtlQuantityStepProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlQuantityStep>::Proc(hdr, in, out);
}

// ---- label ----

void CtlQuantityLabel::OnCreate(void* createParam) {
    (void)createParam;
    // The label needs only hover, for its tooltip.
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    FrameCreate(m_frameId, QTY_CHILD_STYLES, 0, CtlDialogTextProc, nullptr);
}

void CtlQuantityLabel::OnDestroy() {
    m_label.Free();
    m_body.Free();
    m_coded.Free();
}

void CtlQuantityLabel::SetFont(int32_t font) {
    CtlTextSetFont(FrameGetChild(m_frameId, 0), font);
}

// Keeps the plain label for the tooltip's title and shows a coded text built around it. m_coded is
// cleared first, so an empty label leaves it empty and the child's text is not replaced.
void CtlQuantityLabel::SetText(const char16_t* codedText) {
    CtlCopyText(&m_label, codedText);
    m_coded.Clear();
    if (m_label.Count())
        TextSetBufferStrWithParams(&m_coded, CTL_QUANTITY_TEXT_LABEL,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(m_label.begin()))});
    // An empty label measures nothing; its old text may stay behind.
    if (m_coded.Count())
        CtlTextSetCodedText(FrameGetChild(m_frameId, 0), m_coded.begin());
    FrameInvalidateMeasure(m_frameId);
}

void CtlQuantityLabel::SetTooltipBody(const char16_t* codedText) { CtlCopyText(&m_body, codedText); }

// A zero size for an empty label is what makes the quantity input leave out the label and its gap.
void CtlQuantityLabel::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = m_label.Count() ? FrameMeasureOrZero(FrameGetChild(m_frameId, 0),
                                                               Coord2f{record->maxWidth, record->maxHeight})
                                          : Coord2f{0, 0};
}

void CtlQuantityLabel::OnArrange(FrameArrangeRecord* record) {
    Rect2f r = record->content;
    FrameMarginsParams params{0, 0, 0};
    if (const uint32_t text = FrameGetChild(m_frameId, 0))
        FrameSetMargins(text, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &r, &params);
}

void CtlQuantityLabel::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    // Needs both a label and a body, since they form the title and the text. The tooltip takes
    // child code 1 because 0 is the label's text frame.
    if (msgId == FRAME_MSG_MOUSE_OVER && CtlMsgUnsigned(in) && m_label.Count() && m_body.Count())
        CtlTooltipCreateCustom(m_frameId, 1, m_label.begin(), m_body.begin(), 0);
}

void CtlQuantityLabelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlQuantityLabel>::Proc(hdr, in, out);
}
