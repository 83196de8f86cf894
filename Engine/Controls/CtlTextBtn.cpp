// The text button and the selectable text, and the natural comparison the
// selectable text's list sort uses.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"

namespace {

// Lies outside the range of real offsets, so one field can hold the pending, raw and decoded
// states.
constexpr uint32_t TEXT_PENDING = 0xFFFFFFFFu;
constexpr uint32_t KEY_ENTER = 20, KEY_SPACE = 21, KEY_KEYPAD_ENTER = 105;

bool IsClickKey(uint32_t code) { return code == KEY_ENTER || code == KEY_SPACE || code == KEY_KEYPAD_ENTER; }

// Coded text with its decoded part behind it, shared by both controls.
struct DecodedText {
    // Holds the coded text, its terminator, then the decoded text and a second terminator. For
    // coded "ab" decoded as "xyz" the array is a b 0 x y z 0 and offset is 3. A raw text has just
    // the first part.
    TArray<char16_t> text{128};
    // After a decode this is the index just past the coded part's terminator, so it is at least 1
    // and can't be mistaken for the raw mark.
    uint32_t offset = 0;  // TEXT_PENDING while decoding, 0 for a raw text

    bool Pending() const { return offset == TEXT_PENDING; }
    // A count of 1 is the terminator alone. The coded part counts too, so a coded text that
    // decodes to nothing is not Empty.
    bool Empty() const { return text.Count() <= 1; }
    // Gives an empty string while a decode is outstanding, so callers need no pending check before
    // reading. The pointer leads into the array and must not be kept over a change of the text.
    const char16_t* Shown() const { return Pending() || !text.Count() ? u"" : text.Data() + offset; }
    void SetCoded(uint32_t frameId, const char16_t* coded) {
        text.Assign(coded, StrLen(coded));
        text.Add(0);
        // The mark is set before the request, because Append drops a result that finds the text
        // not pending. An empty coded text requests nothing and shows as empty.
        offset = TEXT_PENDING;
        if (text.Count() > 1)
            FrameDecodeText(frameId, TextCoded(text.Data()), 0);
    }
    void SetRaw(const char16_t* raw, uint32_t count) {
        text.Assign(raw, count);
        text.Add(0);
        offset = 0;
    }
    void Clear() {
        text.Clear();
        text.Add(0);
        offset = 0;
    }
    // Only the first result after a request is taken. A second one, as when a language change
    // asked again during a decode, or one that arrives after SetRaw or Clear, is dropped here.
    void Append(const char16_t* decoded) {
        if (!Pending())
            return;
        // Taken before the copy: the count is now exactly the coded part with its terminator,
        // which is where the decoded part begins.
        offset = text.Count();
        for (const char16_t* p = decoded; *p; ++p)
            text.Add(*p);
        text.Add(0);
    }
    // Needs the coded part to still be in front, which is why Append never overwrites it. Raw and
    // empty texts have nothing to decode and return at once. userValue comes back in the decoded
    // message and tells the owner what caused the decode.
    void Redecode(uint32_t frameId, uint32_t userValue) {
        if (offset == 0 || Empty())
            return;
        // Cuts the old decoded part off and leaves the coded text with its terminator: with offset
        // 3 the array shrinks to a b 0. A pending text has no decoded part yet, and its offset is
        // no valid count.
        if (!Pending())
            text.SetCount(offset);
        offset = TEXT_PENDING;
        FrameDecodeText(frameId, TextCoded(text.Data()), userValue);
    }
};

// Input handlers only move m_pressed and notify; the click itself is left to the receiver. Text
// setters go through m_text, and the frame is drawn and measured anew once there is something to
// show. Colours are picked at draw time, so hover changes need a repaint only.
class CCtlTextBtn : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_LANGUAGE_CHANGED};

    void OnCreate(void* createParam) override {
        m_text.Clear();
        if (createParam)
            m_text.SetCoded(m_frameId, static_cast<const char16_t*>(createParam));
        FrameSetMouseInput(m_frameId, 0x11F);
        FrameSetCursor(m_frameId, 1);
    }
    // A button whose text is pending or empty takes no room. The decoded message invalidates the
    // measure, so the real size follows as soon as the text is there.
    void OnMeasure(FrameMeasureRecord* record) override {
        if (m_text.Pending() || m_text.Empty()) {
            *record->nativeSize = Coord2f{0, 0};
            return;
        }
        *record->nativeSize = FrameMeasureText(m_frameId, m_text.Shown(), 0xFFFFFFFFu,
                                               Rect2f{0, 0, record->maxWidth, record->maxHeight}, 0, m_font,
                                               m_drawFlags, nullptr);
    }
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    // For changes that can alter the text's extent. A colour change calls FrameInvalidate alone
    // and leaves the measured size valid.
    void Redraw() {
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }
    void Click(uint32_t value) { FrameNotify(m_frameId, CTL_TEXT_BTN_NOTIFY_CLICKED, value, nullptr); }
    bool ClickOnPress() const { return FrameTestStyles(m_frameId, CTL_TEXT_BTN_STYLE_CLICK_ON_PRESS) != 0; }

    // One press state shared by keys and mouse buttons; a release clicks only if it is still set.
    uint32_t m_pressed = 0;
    DecodedText m_text;
    uint32_t m_color = 0xFF64BEEB;
    uint32_t m_hoverColor = 0xFF78D2FF;
    uint32_t m_drawFlags = 0x100;
    int32_t m_font = -1;
};

void CCtlTextBtn::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        if (!m_text.Pending()) {
            const auto* record = static_cast<const FrameContentRecord*>(in);
            FrameAddContentText(m_frameId, m_text.Shown(), 0xFFFFFFFFu, record->rect, FRAME_TEXT_CENTER_V, m_font,
                                m_drawFlags, FrameHasMouseFocus(m_frameId) ? m_hoverColor : m_color, nullptr, 6);
        }
        return;
    case FRAME_MSG_TEXT_DECODED: {
        const auto* record = static_cast<const FrameTextDecodedRecord*>(in);
        // Append may ignore the text, but the redraw and the notification below go out for every
        // decoded message.
        m_text.Append(record->text);
        Redraw();
        FrameNotify(m_frameId, CTL_TEXT_BTN_NOTIFY_DECODED, record->userValue ? 1 : 0, nullptr);
        return;
    }
    case FRAME_MSG_LANGUAGE_CHANGED: {
        const auto* record = static_cast<const FrameLanguageRecord*>(in);
        // The value 1 marks a decode from a language change whose record asks for it. Decodes
        // started by SetCoded carry 0, so the receiver of the decoded notification can tell them
        // apart.
        m_text.Redecode(m_frameId, record && record->redecode ? 1 : 0);
        return;
    }
    case FRAME_MSG_KEYCODE_DOWN: {
        auto* key = static_cast<FrameKeyRecord*>(in);
        if (!IsClickKey(key->code))
            return;
        // Set before the click goes out, so a program click sent back from the notification finds
        // the button pressed and does nothing.
        m_pressed = 1;
        if (ClickOnPress())
            Click(CTL_TEXT_BTN_CLICK_KEY);
        return;
    }
    case FRAME_MSG_KEYCODE_UP: {
        const auto* key = static_cast<const FrameKeyRecord*>(in);
        if (!IsClickKey(key->code) || !m_pressed)
            return;
        // Cleared before the click, so the receiver sees a released button. The notification is
        // the last step, and no member is read after it.
        m_pressed = 0;
        if (!ClickOnPress())
            Click(CTL_TEXT_BTN_CLICK_KEY);
        return;
    }
    case FRAME_MSG_FOCUS:
        FrameInvalidate(m_frameId);
        return;
    case FRAME_MSG_MOUSE_DOWN: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        m_pressed = 1;
        if (ClickOnPress())
            Click(mouse->button);
        return;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        // With the capture, dragging off disarms the button and dragging back arms it again.
        // Without the capture, leaving clears m_pressed and coming back does not restore it. A
        // press made by key is cleared the same way.
        if (FrameGetMouseCapture() == m_frameId || m_pressed)
            m_pressed = mouse->over ? 1 : 0;
        return;
    }
    case FRAME_MSG_MOUSE_UP: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (!m_pressed)
            return;
        m_pressed = 0;
        // A release outside the button ends the press without a click. With the click-on-press
        // style the click was already sent on the way down.
        if (mouse->over && !ClickOnPress())
            Click(mouse->button);
        return;
    }
    case FRAME_MSG_MOUSE_OVER:
        // The content handler picks the colour by mouse focus, so entering and leaving both need a
        // repaint.
        FrameInvalidate(m_frameId);
        FrameNotify(m_frameId, CTL_TEXT_BTN_NOTIFY_HOVER, in ? 1 : 0, nullptr);
        return;
    default:
        return;
    }
}

void CCtlTextBtn::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case CTL_TEXT_BTN_MSG_CLICK:
        // A program click is dropped while a key or mouse press is in progress.
        if (!m_pressed)
            Click(CTL_TEXT_BTN_CLICK_KEY);
        return;
    case CTL_TEXT_BTN_MSG_GET_COLOR:
        *static_cast<uint32_t*>(out) = m_color;
        return;
    case CTL_TEXT_BTN_MSG_GET_HOVER_COLOR:
        *static_cast<uint32_t*>(out) = m_hoverColor;
        return;
    case CTL_TEXT_BTN_MSG_GET_TEXT: {
        auto* buffer = static_cast<CtlTextBuffer*>(in);
        // With max 0 the buffer isn't touched. A pending text copies as an empty string.
        if (buffer->max)
            StrCopy(buffer->text, m_text.Shown(), buffer->max);
        return;
    }
    case CTL_TEXT_BTN_MSG_GET_TEXT_LENGTH:
        ASSERTMSG(out, "textLen");
        *static_cast<uint32_t*>(out) = StrLen(m_text.Shown());
        return;
    case CTL_TEXT_BTN_MSG_SET_COLOR:
        // Colours arrive by pointer, while the draw flags and the font below are packed into the
        // pointer value itself. Senders must keep to the form each message expects.
        m_color = *static_cast<const uint32_t*>(in);
        FrameInvalidate(m_frameId);
        return;
    case CTL_TEXT_BTN_MSG_SET_HOVER_COLOR:
        m_hoverColor = *static_cast<const uint32_t*>(in);
        FrameInvalidate(m_frameId);
        return;
    case CTL_TEXT_BTN_MSG_SET_DRAW_FLAGS:
        m_drawFlags = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        Redraw();
        return;
    case CTL_TEXT_BTN_MSG_SET_FONT:
        m_font = static_cast<int32_t>(reinterpret_cast<intptr_t>(in));
        Redraw();
        return;
    case CTL_TEXT_BTN_MSG_SET_CODED_TEXT:
        // No redraw here: the decoded message brings it. If the content is asked for in between,
        // the pending text draws nothing.
        m_text.SetCoded(m_frameId, static_cast<const char16_t*>(in));
        return;
    case CTL_TEXT_BTN_MSG_SET_RAW_TEXT: {
        const auto* run = static_cast<const CtlTextRun*>(in);
        uint32_t n = 0;
        // The count is an upper limit and is tested first, so no character past it is read. A run
        // of 10 characters with a zero at index 2 gives n = 2; the text is later read up to its
        // terminator, so nothing behind that zero could show.
        while (n < run->count && run->text[n])
            ++n;
        m_text.SetRaw(run->text, n);
        // A raw text is ready at once and is redrawn here. Unlike the selectable text, the button
        // sends no decoded notification for it.
        Redraw();
        return;
    }
    default:
        return;
    }
}

// ---- selectable text ----

constexpr float INSET = 1.0f;
// Guards the two scratch texts below, which all sort compares share. A compare nested in another
// would overwrite the texts being compared.
bool s_scratchInUse;
TArray<char16_t> s_scratch[2];

// Mouse input never changes m_selected. It only sends notifications, and the receiver answers with
// the select or deselect message, which are the two places that write the flag. Drawing goes
// through messages the frame sends to itself: Content works out the rectangles, and OnMsgEx adds
// the content.
class CCtlTextSelectable : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_LANGUAGE_CHANGED};

    void OnCreate(void* createParam) override {
        m_text.Clear();
        // The style is read here only, so changing it on a living frame does not alter the layout.
        if (FrameTestStyles(m_frameId, CTL_TEXT_SELECTABLE_STYLE_SINGLE_LINE))
            m_layoutFlags |= FRAME_TEXT_SINGLE_LINE;
        FrameSetMouseInput(m_frameId, 0x101);
        if (createParam)
            m_text.SetCoded(m_frameId, static_cast<const char16_t*>(createParam));
    }
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

    uint32_t m_selected = 0;
    uint32_t m_selectable = 1;
    DecodedText m_text;
    // Used for both measuring and drawing, so that the two break lines alike.
    uint32_t m_layoutFlags = 0;
    // Any negative number hides the column, for drawing as well as measuring.
    int32_t m_number = -1;
    float m_columnWidth = 0;
    int32_t m_font = -1;

private:
    void Redraw() {
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }
    void Content(const FrameContentRecord* record);
    // Draws the text and the number alike. The run's values[0] takes the place of the layout flags
    // and values[1] that of the draw flags; a disabled frame is drawn in opaque grey.
    void DrawRun(const FrameTextMsgRecord* run) {
        const uint32_t color = FrameIsEffectivelyEnabled(m_frameId) ? 0 : 0xFF808080u;
        FrameAddContentText(m_frameId, run->text, run->length, run->rect, run->values[0], m_font, run->values[1],
                            color, nullptr, 6);
    }
};

void CCtlTextSelectable::Content(const FrameContentRecord* record) {
    Rect2f rect{record->rect.x0 + INSET, record->rect.y0 + INSET, record->rect.x1 - INSET, record->rect.y1 - INSET};
    if (m_number >= 0) {
        // The column can't reach past the inset rectangle. With a rectangle from 0 to 100 and a
        // column of 30, the inset runs from 1 to 99, the column from 1 to 31 and the text from 31
        // to 99. A column of 200 stops at 99 and leaves the text no width.
        const Rect2f column{rect.x0, rect.y0, std::min(rect.x0 + m_columnWidth, rect.x1), rect.y1};
        // The largest value, 2147483647, needs 10 digits and a terminator, so 16 is enough.
        char16_t digits[16];
        StrPrintf(digits, 16, u"%i", m_number);
        FrameSendTextMsg(m_frameId, CTL_TEXT_SELECTABLE_MSG_DRAW_NUMBER, digits, StrLen(digits), column,
                         m_layoutFlags, 0, 0, 0);
        rect.x0 = column.x1;
    }
    // The number above is drawn even while the text is still being decoded.
    if (!m_text.Pending() && !m_text.Empty())
        FrameSendTextMsg(m_frameId, CTL_TEXT_SELECTABLE_MSG_DRAW_TEXT, m_text.Shown(), StrLen(m_text.Shown()), rect,
                         m_layoutFlags, 0, 0, 0);
    // Passes the full record, so the background covers the inset border as well.
    FrameSendMsg(m_frameId, CTL_TEXT_SELECTABLE_MSG_DRAW_BACKGROUND, const_cast<FrameContentRecord*>(record),
                 nullptr);
}

void CCtlTextSelectable::OnMeasure(FrameMeasureRecord* record) {
    // Kept from going negative when the offered space is smaller than both insets.
    const float maxW = std::max(0.0f, record->maxWidth - 2 * INSET);
    const float maxH = std::max(0.0f, record->maxHeight - 2 * INSET);
    const float fontHeight = FrameGetFontHeight(m_font);
    Coord2f size{0, 0};
    // Three cases: a ready text is measured, a single line without text keeps one font height so
    // that its row doesn't collapse during a decode, and a multi-line entry without text has no
    // height of its own. A number guarantees at least one line. For a text of 50 by 12, a column
    // of 30 and a font height of 12, the result is 82 by 14.
    if (!m_text.Pending() && !m_text.Empty())
        size = FrameMeasureText(m_frameId, m_text.Shown(), 0xFFFFFFFFu, Rect2f{0, 0, maxW, maxH}, m_layoutFlags,
                                m_font, 0, nullptr);
    else if (m_layoutFlags & FRAME_TEXT_SINGLE_LINE)
        size.y = fontHeight;
    if (m_number >= 0) {
        size.x += m_columnWidth;
        size.y = std::max(size.y, fontHeight);
    }
    *record->nativeSize = Coord2f{size.x + 2 * INSET, size.y + 2 * INSET};
}

void CCtlTextSelectable::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Content(static_cast<const FrameContentRecord*>(in));
        return;
    case FRAME_MSG_ENABLE:
        // DrawRun picks its colour by the enabled state, so both directions need a repaint.
        FrameInvalidate(m_frameId);
        if (!in && m_selected)
            FrameNotify(m_frameId, CTL_TEXT_SELECTABLE_NOTIFY_DESELECT, 0, nullptr);
        return;
    case FRAME_MSG_MOUSE_DOWN: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (mouse->button != 0 || !m_selectable)
            return;
        // Copied because the select notification may destroy the frame and this object with it.
        // Until the check below has passed, only the local id may be used.
        const uint32_t id = m_frameId;
        // An entry that is already selected skips the select notification but can still activate,
        // so a repeated click activates each time.
        if (!m_selected) {
            FrameNotify(id, CTL_TEXT_SELECTABLE_NOTIFY_SELECT, 0, nullptr);
            if (!FrameIsValid(id) || FrameIsDestroying(id))
                return;
        }
        if (!FrameTestStyles(id, CTL_TEXT_SELECTABLE_STYLE_ACTIVATE_ON_RELEASE))
            FrameNotify(id, CTL_TEXT_SELECTABLE_NOTIFY_ACTIVATE, 0, in);
        return;
    }
    case FRAME_MSG_MOUSE_OVER:
        // An entry that isn't selectable has no background, so hovering changes nothing on it.
        if (m_selectable)
            FrameInvalidate(m_frameId);
        return;
    case FRAME_MSG_MOUSE_MOVE:
        // Testing m_selected ends the notifications once the receiver has answered with the select
        // message.
        if (FrameTestStyles(m_frameId, CTL_TEXT_SELECTABLE_STYLE_SELECT_ON_DRAG) && m_selectable && !m_selected)
            FrameNotify(m_frameId, CTL_TEXT_SELECTABLE_NOTIFY_SELECT, 0, nullptr);
        return;
    case FRAME_MSG_MOUSE_UP: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        // Only the release counts: it must be over the entry and from button 0. No earlier press
        // on this entry is required.
        if (FrameTestStyles(m_frameId, CTL_TEXT_SELECTABLE_STYLE_ACTIVATE_ON_RELEASE) && m_selectable &&
            mouse->over && mouse->button == 0)
            FrameNotify(m_frameId, CTL_TEXT_SELECTABLE_NOTIFY_ACTIVATE, 0, in);
        return;
    }
    case FRAME_MSG_TEXT_DECODED: {
        // A raw or cleared text is not waiting for a result. One still under way from an earlier
        // coded text is dropped without a notification.
        if (m_text.offset == 0)
            return;
        const auto* record = static_cast<const FrameTextDecodedRecord*>(in);
        m_text.Append(record->text);
        Redraw();
        FrameNotify(m_frameId, CTL_TEXT_SELECTABLE_NOTIFY_DECODED, record->userValue, nullptr);
        return;
    }
    case FRAME_MSG_LANGUAGE_CHANGED: {
        const auto* record = static_cast<const FrameLanguageRecord*>(in);
        m_text.Redecode(m_frameId, record && record->redecode ? 1 : 0);
        return;
    }
    default:
        return;
    }
}

void CCtlTextSelectable::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case CTL_TEXT_SELECTABLE_MSG_DESELECT:
        // Select and deselect are not idempotent: a sender must know the current state, for
        // instance through CtlTextSelectableIsSelected, before it sends either.
        ASSERTMSG(m_selected, "m_selected");
        m_selected = 0;
        FrameInvalidate(m_frameId);
        return;
    case CTL_TEXT_SELECTABLE_MSG_SELECT:
        ASSERTMSG(!m_selected, "!m_selected");
        ASSERTMSG(m_selectable, "m_selectable");
        m_selected = 1;
        FrameInvalidate(m_frameId);
        return;
    case CTL_TEXT_SELECTABLE_MSG_GET_NUMBER:
        ASSERTMSG(out, "param");
        *static_cast<CtlTextSelectableNumber*>(out) = CtlTextSelectableNumber{m_number, m_columnWidth};
        return;
    case CTL_TEXT_SELECTABLE_MSG_IS_SELECTABLE:
    case CTL_TEXT_SELECTABLE_MSG_IS_SELECTED:
        ASSERTMSG(out, "param");
        *static_cast<uint32_t*>(out) = hdr->msgId == CTL_TEXT_SELECTABLE_MSG_IS_SELECTED ? m_selected : m_selectable;
        return;
    case CTL_TEXT_SELECTABLE_MSG_GET_TEXT: {
        ASSERTMSG(out, "param");
        auto* text = static_cast<TArray<char16_t>*>(out);
        text->Assign(m_text.Shown(), StrLen(m_text.Shown()));
        text->Add(0);
        return;
    }
    case CTL_TEXT_SELECTABLE_MSG_SET_NUMBER: {
        const auto* number = static_cast<const CtlTextSelectableNumber*>(in);
        // Setting the same values again costs no new measure or repaint.
        if (number->number != m_number || number->columnWidth != m_columnWidth) {
            m_number = number->number;
            m_columnWidth = number->columnWidth;
            Redraw();
        }
        return;
    }
    case CTL_TEXT_SELECTABLE_MSG_SET_SELECTABLE: {
        const uint32_t selectable = in ? 1 : 0;
        if (selectable == m_selectable)
            return;
        m_selectable = selectable;
        FrameInvalidate(m_frameId);
        // Selection is not dropped here. m_selected stays set until the receiver answers with the
        // deselect message, which does not require the entry to be selectable.
        if (!selectable && m_selected)
            FrameNotify(m_frameId, CTL_TEXT_SELECTABLE_NOTIFY_DESELECT, 0, nullptr);
        return;
    }
    case CTL_TEXT_SELECTABLE_MSG_SET_FONT:
        m_font = static_cast<int32_t>(reinterpret_cast<intptr_t>(in));
        Redraw();
        return;
    case CTL_TEXT_SELECTABLE_MSG_SET_CODED_TEXT:
    case CTL_TEXT_SELECTABLE_MSG_SET_RAW_TEXT: {
        const auto* text = static_cast<const char16_t*>(in);
        const bool raw = hdr->msgId == CTL_TEXT_SELECTABLE_MSG_SET_RAW_TEXT;
        if (!text) {
            m_text.Clear();
            Redraw();
            return;
        }
        // The front part is compared, which is the coded text for a coded entry and the whole text
        // for a raw one. The kinds must match too, since equal characters mean different things
        // raw and coded. A repeat of a coded text still being decoded returns here too, so no
        // second decode is requested.
        if (m_text.text.Count() && StrCmp(m_text.text.Data(), text) == 0 && (m_text.offset == 0) == raw)
            return;
        if (raw) {
            m_text.SetRaw(text, StrLen(text));
            Redraw();
            // No decode follows a raw text, so the notification is sent here, and the owner hears
            // of a new text the same way for both kinds.
            FrameNotify(m_frameId, CTL_TEXT_SELECTABLE_NOTIFY_DECODED, 0, nullptr);
        } else {
            m_text.SetCoded(m_frameId, text);
        }
        return;
    }
    case CTL_TEXT_SELECTABLE_MSG_DRAW_TEXT:
    case CTL_TEXT_SELECTABLE_MSG_DRAW_NUMBER:
        DrawRun(static_cast<const FrameTextMsgRecord*>(in));
        return;
    case CTL_TEXT_SELECTABLE_MSG_DRAW_BACKGROUND: {
        if (!m_selectable)
            return;
        const bool hovered = FrameHasMouseFocus(m_frameId);
        if (!hovered && !m_selected)
            return;
        // Selected and hovered is the lightest grey, selected alone the middle one, hovered alone
        // the darkest.
        const uint32_t color = !m_selected ? 0xFF404040u : hovered ? 0xFF969696u : 0xFF808080u;
        const auto* record = static_cast<const FrameContentRecord*>(in);
        FrameAddContentSolid(m_frameId, record->rect, color, 0);
        return;
    }
    default:
        return;
    }
}

// The value starts at 0, so a frame that leaves the message unanswered reads as 0.
uint32_t Get(uint32_t frameId, uint32_t msgId) {
    uint32_t value = 0;
    FrameSendMsg(frameId, msgId, nullptr, &value);
    return value;
}

}  // namespace

void CtlTextBtnProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCtlTextBtn>::Proc(hdr, in, out); }

void CtlTextBtnGetText(uint32_t frameId, char16_t* text, uint32_t max) {
    ASSERTMSG(text, "text");
    CtlTextBuffer buffer{text, max};
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_GET_TEXT, &buffer, nullptr);
}
void CtlTextBtnSetColor(uint32_t frameId, const uint32_t& color) {
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_COLOR, const_cast<uint32_t*>(&color), nullptr);
}
void CtlTextBtnSetDrawFlags(uint32_t frameId, uint32_t flags) {
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_DRAW_FLAGS, reinterpret_cast<void*>(uintptr_t{flags}), nullptr);
}
void CtlTextBtnSetHoverColor(uint32_t frameId, const uint32_t& color) {
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_HOVER_COLOR, const_cast<uint32_t*>(&color), nullptr);
}
void CtlTextBtnSetFont(uint32_t frameId, int32_t font) {
    // Widened with its sign, so the default font -1 comes back as -1 when the handler narrows it.
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_FONT, reinterpret_cast<void*>(static_cast<intptr_t>(font)), nullptr);
}
void CtlTextBtnSetCodedText(uint32_t frameId, const char16_t* codedText) {
    ASSERTMSG(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_CODED_TEXT, const_cast<char16_t*>(codedText), nullptr);
}
// count is a limit, not a promise: the text may end earlier with a zero.
void CtlTextBtnSetRawText(uint32_t frameId, const char16_t* text, uint32_t count) {
    ASSERTMSG(text, "text");
    // The run lives on the stack for the length of the send; the handler copies the characters and
    // keeps no pointer to it.
    CtlTextRun run{text, count};
    FrameSendMsg(frameId, CTL_TEXT_BTN_MSG_SET_RAW_TEXT, &run, nullptr);
}

void CtlTextSelectableProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCtlTextSelectable>::Proc(hdr, in, out);
}
bool CtlTextSelectableIsSelectable(uint32_t frameId) {
    return Get(frameId, CTL_TEXT_SELECTABLE_MSG_IS_SELECTABLE) != 0;
}
bool CtlTextSelectableIsSelected(uint32_t frameId) { return Get(frameId, CTL_TEXT_SELECTABLE_MSG_IS_SELECTED) != 0; }
void CtlTextSelectableGetText(uint32_t frameId, TArray<char16_t>* unencodedText) {
    ASSERTMSG(unencodedText, "unencodedText");
    FrameSendMsg(frameId, CTL_TEXT_SELECTABLE_MSG_GET_TEXT, nullptr, unencodedText);
}
void CtlTextSelectableSetNumber(uint32_t frameId, int32_t number, float columnWidth) {
    CtlTextSelectableNumber value{number, columnWidth};
    FrameSendMsg(frameId, CTL_TEXT_SELECTABLE_MSG_SET_NUMBER, &value, nullptr);
}
void CtlTextSelectableSetSelectable(uint32_t frameId, bool selectable) {
    // True becomes a non-null pointer and false a null one, which is what the handler tests.
    FrameSendMsg(frameId, CTL_TEXT_SELECTABLE_MSG_SET_SELECTABLE, reinterpret_cast<void*>(uintptr_t{selectable}),
                 nullptr);
}

// Equal texts give false in both orders. A text still being decoded compares as empty and so sorts
// first; a sort made before the decoding is done has to be repeated.
bool CtlTextSelectableSortGreater(uint32_t frameA, uint32_t frameB) {
    ASSERTMSG(!s_scratchInUse, "!s_scratchInUse");
    s_scratchInUse = true;
    CtlTextSelectableGetText(frameA, &s_scratch[0]);
    CtlTextSelectableGetText(frameB, &s_scratch[1]);
    // Base 0 makes "Item 2" sort before "Item 10", but also reads "010" as octal 8, which sorts
    // before "9".
    const bool greater = StrCmpNatural(s_scratch[0].Data(), s_scratch[1].Data(), 0) > 0;
    s_scratchInUse = false;
    return greater;
}

// Walks both texts together, comparing digit runs by value and everything else by character code.
// "a10" sorts after "a9", because the equal a is passed and 10 is greater than 9.
int StrCmpNatural(const char16_t* str1, const char16_t* str2, int base) {
    ASSERTMSG(str1, "str1");
    ASSERTMSG(str2, "str2");
    const char16_t* a = str1;
    const char16_t* b = str2;
    // Neither pointer runs past its terminator: when only one text has ended, the characters
    // differ and the loop returns. The terminator is the smallest code, so "ab" sorts before
    // "abc".
    while (*a || *b) {
        if (*a >= u'0' && *a <= u'9' && *b >= u'0' && *b <= u'9') {
            // Starting at the number itself lets an end that did not move mean that nothing was
            // read.
            const char16_t* endA = a;
            const char16_t* endB = b;
            const uint32_t va = StrToUnsigned(a, &endA, base);
            const uint32_t vb = StrToUnsigned(b, &endB, base);
            // Equal values may be written with different lengths, so each pointer moves by its own
            // run. In base 10, "007b" and "7a" both read 7, and then b decides for 1; "07" and "7"
            // compare as equal.
            if (va != vb)
                return va < vb ? -1 : 1;
            // A number that reads nothing still moves on by one digit.
            a = endA > a ? endA : a + 1;
            b = endB > b ? endB : b + 1;
            continue;
        }
        if (*a != *b)
            return *a < *b ? -1 : 1;
        ++a;
        ++b;
    }
    return 0;
}
