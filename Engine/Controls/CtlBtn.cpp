// The button control and its plain look.

#include "Engine/Controls/CtlBtn.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"

namespace {

// Turns mouse, key and text messages of a frame into the state of a button, and drives click,
// check and radio behaviour from it. Mouse input runs through Press, Move and Release to Click,
// which registered key codes and the click message reach directly. Changes go out twice: as
// messages to the button's own frame, on which a look can redraw, and as notifications to the
// parent. Label text sits in one buffer, coded words first and decoded text behind them, and the
// decoded part supplies the mnemonic. The plain look and the wrappers at the end hold no state and
// ask the button by message.
constexpr uint32_t KEY_ESCAPE = 9, KEY_ENTER = 20, KEY_PAD_ENTER = 105;
// The text style the label frame gets unless the button has CTL_BTN_STYLE_LABEL_NO_WRAP.
constexpr uint32_t LABEL_TEXT_STYLE = 0x400;
// Added to the styles of every label in MakeLabel, because the column from BuildLayout places it.
constexpr uint32_t CHILD_PLACED = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t BTN_MOUSE_INPUT = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER;

// The frame class of button labels.
FrameProc LabelTextProc() { return CtlTextProc; }

// CHECKED and CHECKED_OFF exclude each other, while PUSHED is independent of both. Messages and
// notifications run foreign handlers that may destroy the frame, hence the validity tests after
// them.
class CCtlBtn : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_LANGUAGE_CHANGED};

    // The styles are read once here for the key codes, so a style added later registers no key. A
    // null create param leaves the button without a label until a text or label message comes.
    void OnCreate(void* createParam) override {
        const uint32_t styles = FrameTestStyles(m_frameId, ~0u);
        if (styles & CTL_BTN_STYLE_DEFAULT) {
            FrameRegisterKeyCode(m_frameId, KEY_ENTER, 0);
            FrameRegisterKeyCode(m_frameId, KEY_PAD_ENTER, 0);
        }
        if (styles & CTL_BTN_STYLE_CANCEL)
            FrameRegisterKeyCode(m_frameId, KEY_ESCAPE, 0);
        FrameSetMouseInput(m_frameId, BTN_MOUSE_INPUT);
        if (createParam)
            SetText(static_cast<const char16_t*>(createParam));
    }
    void OnDestroy() override { ReleaseMnemonic(); }

    // One cell that fills the whole button. The label is named by its child code, so a label
    // replaced under the same code takes the same place.
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(0);
        layout->AddFrame(LabelCode(), CtlLayout::FILL_H | CtlLayout::FILL_V);
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        switch (msgId) {
        case FRAME_MSG_ENABLE:
        case FRAME_MSG_MOUSE_OVER: FrameInvalidate(m_frameId); break;
        // Which code arrived is not examined: Enter, Escape and the mnemonic all count as a click.
        case FRAME_MSG_KEYCODE_DOWN: Click(); break;
        case FRAME_MSG_MOUSE_DOWN: Press(static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_MOUSE_MOVE: Move(static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_MOUSE_UP: Release(static_cast<const FrameMouseRecord*>(in)); break;
        case FRAME_MSG_TEXT_DECODED: Decoded(static_cast<const FrameTextDecodedRecord*>(in)); break;
        case FRAME_MSG_LANGUAGE_CHANGED:
            // Only a start above 0 means that coded words precede the decoded text and can be
            // decoded again. Literal text (0) stays as it is, and a pending decode (-1) is left to
            // finish.
            if (m_decodedStart > 0) {
                ReleaseMnemonic();
                // Cuts the old decoded text off and keeps the coded words with their terminator.
                // With three coded words the start is 4, so elements 0 to 3 stay.
                m_text.SetCount(static_cast<unsigned>(m_decodedStart));
                // Decoded drops results while the start is 0 or more, so it must go back to -1
                // before the new request.
                m_decodedStart = -1;
                FrameDecodeText(m_frameId, TextCoded(m_text.Data()), 0);
            }
            break;
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        switch (hdr->msgId) {
        case CTL_BTN_MSG_CLICK:
            // A click message during a press is dropped; the press brings its own click, at once
            // or on release.
            if (!(m_flags & CTL_BTN_FLAG_PUSHED))
                Click();
            break;
        case CTL_BTN_MSG_SET_CHECKED: SetFlag(CTL_BTN_FLAG_CHECKED, CtlMsgUnsigned(in) != 0); break;
        case CTL_BTN_MSG_SET_CHECKED_OFF: SetFlag(CTL_BTN_FLAG_CHECKED_OFF, CtlMsgUnsigned(in) != 0); break;
        case CTL_BTN_MSG_GET_LABEL:
            ASSERTMSG(out, "frameId");
            *static_cast<uint32_t*>(out) = FrameGetChild(m_frameId, LabelCode());
            break;
        case CTL_BTN_MSG_GET_DECODED_TEXT: {
            ASSERTMSG(out, "decodedText");
            auto* text = static_cast<TArray<char16_t>*>(out);
            const char16_t* decoded = Decoded();
            // The caller's array is emptied first and always ends with a zero, so an empty label
            // gives a count of 1, not 0. Readers therefore test for a count above 1.
            text->SetCount(0);
            for (; *decoded; ++decoded)
                text->Add(*decoded);
            text->Add(0);
            break;
        }
        case CTL_BTN_MSG_IS_CHECKED:
            ASSERTMSG(out, "checked");
            *static_cast<uint32_t*>(out) = (m_flags & CTL_BTN_FLAG_CHECKED) != 0;
            break;
        case CTL_BTN_MSG_IS_CHECKED_OFF:
            ASSERTMSG(out, "checkedOff");
            *static_cast<uint32_t*>(out) = (m_flags & CTL_BTN_FLAG_CHECKED_OFF) != 0;
            break;
        case CTL_BTN_MSG_IS_PUSHED:
            ASSERTMSG(out, "pushed");
            *static_cast<uint32_t*>(out) = (m_flags & CTL_BTN_FLAG_PUSHED) != 0;
            break;
        case CTL_BTN_MSG_SET_LABEL: SetLabel(*static_cast<const CtlBtnLabelRecord*>(in)); break;
        case CTL_BTN_MSG_SET_TEXT:
            ASSERTMSG(in, "codedText");
            SetText(static_cast<const char16_t*>(in));
            break;
        case CTL_BTN_MSG_SET_DECODED_TEXT: SetDecodedText(static_cast<const char16_t*>(in)); break;
        // SetFlag and SetPushed send these to the button's own frame. A class above can act on
        // them; at this level they only cause a redraw.
        case CTL_BTN_MSG_STATE_CHANGED:
        case CTL_BTN_MSG_PUSHED_CHANGED: FrameInvalidate(m_frameId); break;
        default: break;
        }
    }

private:
    // The code stays 0 unless a class above answers the query; this class has no case for it.
    uint32_t LabelCode() {
        uint32_t code = 0;
        FrameSendMsg(m_frameId, CTL_BTN_MSG_QUERY_LABEL_CODE, nullptr, &code);
        return code;
    }

    // Yields an empty string while a decode is pending. The result points into m_text and must not
    // be kept across a change of that array.
    const char16_t* Decoded() const {
        if (m_decodedStart < 0 || static_cast<unsigned>(m_decodedStart) >= m_text.Count())
            return u"";
        return m_text.Data() + m_decodedStart;
    }

    // For the two check flags only: turning one on clears the other, turning one off leaves the
    // other alone. From CHECKED (1), setting CHECKED_OFF gives (1 | 2) & ~1 = 2. An unchanged flag
    // sends no message.
    void SetFlag(uint32_t flag, bool on) {
        const uint32_t other = flag == CTL_BTN_FLAG_CHECKED ? CTL_BTN_FLAG_CHECKED_OFF : CTL_BTN_FLAG_CHECKED;
        if (((m_flags & flag) != 0) == on)
            return;
        m_flags = on ? (m_flags | flag) & ~other : m_flags & ~flag;
        // Sent after the flags are stored, so a handler that queries the button sees the new
        // state.
        FrameSendMsg(m_frameId, CTL_BTN_MSG_STATE_CHANGED, nullptr, nullptr);
    }

    // Kept apart from SetFlag, which would clear CHECKED when given the pushed flag. The toggle
    // below is right only because equal states have already returned.
    void SetPushed(bool on) {
        if (((m_flags & CTL_BTN_FLAG_PUSHED) != 0) == on)
            return;
        m_flags ^= CTL_BTN_FLAG_PUSHED;
        FrameSendMsg(m_frameId, CTL_BTN_MSG_PUSHED_CHANGED, nullptr, nullptr);
    }

    void Notify(uint32_t id) {
        if (FrameIsValid(m_frameId))
            FrameNotify(m_frameId, id, 0, nullptr);
    }

    // A group runs from a button with the GROUP style up to, but not including, the next such
    // button. In A(group) B C D(group), a click on C unchecks B and A and stops at D. Siblings
    // that are not radio buttons are passed over.
    void UncheckGroup() {
        const uint32_t self = m_frameId, parent = FrameGetParent(self);
        if (!parent)
            return;
        // Goes through the set message, so a sibling redraws but its parent gets no UNCHECKED
        // notification.
        auto uncheck = [](uint32_t sibling) {
            if (FrameHasClass(sibling, CtlBtnProc) && FrameTestStyles(sibling, CTL_BTN_STYLE_RADIO))
                CtlBtnSetChecked(sibling, false);
        };
        if (!FrameTestStyles(self, CTL_BTN_STYLE_GROUP)) {
            for (uint32_t s = FrameGetRelated(parent, FRAME_REL_PREV_CHILD, self); s;
                 s = FrameGetRelated(parent, FRAME_REL_PREV_CHILD, s)) {
                // Unchecked before the test, since the button that starts the group belongs to it.
                // The forward walk tests first, because there the starter belongs to the next
                // group.
                uncheck(s);
                if (FrameHasClass(s, CtlBtnProc) && FrameTestStyles(s, CTL_BTN_STYLE_GROUP))
                    break;
            }
        }
        for (uint32_t s = FrameGetRelated(parent, FRAME_REL_NEXT_CHILD, self); s;
             s = FrameGetRelated(parent, FRAME_REL_NEXT_CHILD, s)) {
            if (FrameHasClass(s, CtlBtnProc) && FrameTestStyles(s, CTL_BTN_STYLE_GROUP))
                break;
            uncheck(s);
        }
    }

    // Styles are tried in the order check, three-state, radio, and the first match decides. The
    // state notification comes before CLICKED, so the parent can read the new state when it hears
    // of the click.
    void Click() {
        const uint32_t id = m_frameId;
        if (!FrameIsEnabled(id))
            return;
        const uint32_t styles = FrameTestStyles(id, ~0u);
        if (styles & CTL_BTN_STYLE_CHECK) {
            const bool checked = !(m_flags & CTL_BTN_FLAG_CHECKED);
            SetFlag(CTL_BTN_FLAG_CHECKED, checked);
            Notify(checked ? CTL_BTN_NOTIFY_CHECKED : CTL_BTN_NOTIFY_UNCHECKED);
        } else if (styles & CTL_BTN_STYLE_CHECK_TRI) {
            // The cycle is unchecked, CHECKED, CHECKED_OFF, unchecked, or 0, 1, 2, 0 in flag bits.
            // SetFlag clears the previous bit, so each step sends a single state message.
            if (m_flags & CTL_BTN_FLAG_CHECKED) {
                SetFlag(CTL_BTN_FLAG_CHECKED_OFF, true);
                Notify(CTL_BTN_NOTIFY_CHECKED_OFF);
            } else if (m_flags & CTL_BTN_FLAG_CHECKED_OFF) {
                SetFlag(CTL_BTN_FLAG_CHECKED_OFF, false);
                Notify(CTL_BTN_NOTIFY_UNCHECKED);
            } else {
                SetFlag(CTL_BTN_FLAG_CHECKED, true);
                Notify(CTL_BTN_NOTIFY_CHECKED);
            }
        } else if (styles & CTL_BTN_STYLE_RADIO) {
            // A click on a checked radio button never unchecks it. The parent hears CHECKED before
            // the siblings are cleared, so at that moment two buttons of the group can read as
            // checked.
            if (!(m_flags & CTL_BTN_FLAG_CHECKED)) {
                SetFlag(CTL_BTN_FLAG_CHECKED, true);
                Notify(CTL_BTN_NOTIFY_CHECKED);
            }
            if (FrameIsValid(id))
                UncheckGroup();
        }
        Notify(CTL_BTN_NOTIFY_CLICKED);
    }

    void Press(const FrameMouseRecord* m) {
        if (m->button != 0 || !FrameIsEnabled(m_frameId) || (m_flags & CTL_BTN_FLAG_PUSHED))
            return;
        // Held records that the press began on this button and outlasts PUSHED when the pointer
        // leaves it.
        m_held = true;
        SetPushed(true);
        if (FrameIsValid(m_frameId) && FrameTestStyles(m_frameId, CTL_BTN_STYLE_CLICK_ON_PRESS))
            Click();
    }

    // Dragging off the button lifts it and dragging back pushes it again, as long as the press
    // began here. SetPushed ignores repeats, so plain movement sends nothing.
    void Move(const FrameMouseRecord* m) {
        if (m_held)
            SetPushed(m->over && FrameIsEnabled(m_frameId));
    }

    void Release(const FrameMouseRecord* m) {
        if (m->button != 0)
            return;
        // Cleared even when the button is no longer pushed; otherwise later movement over it would
        // push it without a press.
        m_held = false;
        if (!(m_flags & CTL_BTN_FLAG_PUSHED))
            return;
        // Lifted before Click, so that click handlers find the button released.
        SetPushed(false);
        // A button that clicks on press has already done so in Press.
        if (FrameIsValid(m_frameId) && m->over && !FrameTestStyles(m_frameId, CTL_BTN_STYLE_CLICK_ON_PRESS))
            Click();
    }

    void DestroyLabel() {
        if (const uint32_t label = FrameGetChild(m_frameId, LabelCode()))
            FrameDestroy(label);
    }

    // The old label goes first because the new one takes the same child code. LABEL_CREATED comes
    // last, so a handler can already look the new label up.
    void MakeLabel(FrameProc proc, uint32_t styles, void* param) {
        DestroyLabel();
        FrameCreate(m_frameId, styles | CHILD_PLACED, LabelCode(), proc, param);
        FrameSendMsg(m_frameId, CTL_BTN_MSG_LABEL_CREATED, nullptr, nullptr);
    }

    void SetLabel(const CtlBtnLabelRecord& r) { MakeLabel(r.proc, r.styles, r.createParam); }

    // Stores the coded words and asks for their decoding; the answer comes as a text message to
    // Decoded, which registers the mnemonic. Until then the button reports an empty decoded text.
    void SetText(const char16_t* coded) {
        ReleaseMnemonic();
        m_text.SetCount(0);
        for (const char16_t* w = coded; *w; ++w)
            m_text.Add(*w);
        m_text.Add(0);
        m_decodedStart = -1;
        const uint32_t style = FrameTestStyles(m_frameId, CTL_BTN_STYLE_LABEL_NO_WRAP) ? 0 : LABEL_TEXT_STYLE;
        // The label decodes the text for itself; the button's own copy gives the mnemonic.
        MakeLabel(LabelTextProc(), style, m_text.Data());
        FrameDecodeText(m_frameId, TextCoded(m_text.Data()), 0);
    }

    // Takes literal text that needs no decoding. Start 0 marks the whole buffer as decoded, which
    // also keeps a language change from touching it.
    void SetDecodedText(const char16_t* text) {
        ASSERTMSG(text, "decodedText");
        ReleaseMnemonic();
        m_text.SetCount(0);
        for (const char16_t* c = text; *c; ++c)
            m_text.Add(*c);
        m_text.Add(0);
        m_decodedStart = 0;
        // Created without a text, since the create param would be taken as coded words; the raw
        // text is set afterwards.
        MakeLabel(LabelTextProc(), LABEL_TEXT_STYLE, nullptr);
        if (const uint32_t label = FrameGetChild(m_frameId, LabelCode()))
            if (FrameHasClass(label, CtlTextProc))
                CtlTextSetRawText(label, text);
        RegisterMnemonic();
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }

    // Accepts only the answer to user value 0, and only while one is awaited. A null text leaves
    // just a terminator, which reads as empty.
    void Decoded(const FrameTextDecodedRecord* r) {
        if (r->userValue != 0 || m_decodedStart >= 0)
            return;
        // The count includes the coded terminator, so the start is at least 1 and cannot be
        // mistaken for literal text.
        m_decodedStart = static_cast<int32_t>(m_text.Count());
        for (const char16_t* c = r->text; c && *c; ++c)
            m_text.Add(*c);
        m_text.Add(0);
        RegisterMnemonic();
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }

    // The key is registered twice, bare and with Alt at priority. ReleaseMnemonic must undo
    // exactly these two pairs.
    void RegisterMnemonic() {
        m_mnemonic = CtlBtnMnemonicKey(Decoded());
        if (!m_mnemonic)
            return;
        FrameRegisterKeyCode(m_frameId, m_mnemonic, 0);
        FrameRegisterKeyCode(m_frameId, m_mnemonic, FRAME_KEY_PRIORITY | FRAME_KEY_ALT);
    }

    // Harmless to repeat, as the key is zeroed. It has to run before a new text registers its key,
    // which overwrites m_mnemonic and would lose the old one.
    void ReleaseMnemonic() {
        if (!m_mnemonic)
            return;
        FrameUnregisterKeyCode(m_frameId, m_mnemonic, 0);
        FrameUnregisterKeyCode(m_frameId, m_mnemonic, FRAME_KEY_PRIORITY | FRAME_KEY_ALT);
        m_mnemonic = 0;
    }

    uint32_t m_flags = 0;
    // Index of the decoded text in m_text: -1 while there is none, 0 for literal text, above 0
    // behind coded words.
    int32_t m_decodedStart = -1;
    TArray<char16_t> m_text{128};
    uint32_t m_mnemonic = 0;
    bool m_held = false;
};

// Reads the state by message, as it has no access to the control object. Layers 0, 1 and 2 stack
// the body, the check mark and the text; pushed wins over hovered for the body colour.
void PlainContent(uint32_t id, const FrameContentRecord* record) {
    uint32_t pushed = 0, checked = 0;
    FrameSendMsg(id, CTL_BTN_MSG_IS_PUSHED, nullptr, &pushed);
    FrameSendMsg(id, CTL_BTN_MSG_IS_CHECKED, nullptr, &checked);
    const bool hovered = FrameHasMouseFocus(id);
    const Rect2f r = record->rect;
    CtlAddSolidQuad(id, Rect2f{r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1},
                    pushed ? 0xFF8080FF : hovered ? 0xFF808080 : 0xFF404040, 0);
    if (FrameTestStyles(id, CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_CHECK_TRI | CTL_BTN_STYLE_RADIO))
        CtlAddSolidQuad(id, Rect2f{r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3}, checked ? 0xFF808040 : 0xFF404080, 1);
    TArray<char16_t> text{128};
    FrameSendMsg(id, CTL_BTN_MSG_GET_DECODED_TEXT, nullptr, &text);
    if (text.Count() > 1) {
        const bool enabled = FrameIsEnabled(id);
        const uint32_t color = !enabled ? 0xFF808080 : hovered ? 0xFFFFFFFF : 0xFFDCDCDC;
        FrameAddContentText(id, text.Data(), text.Count() - 1, r, FRAME_TEXT_CENTER_H | FRAME_TEXT_CENTER_V, -1, 2,
                            color, nullptr, 2);
    }
}

// The width is at least 4.5 times the height, then 3 is added on each side. A text of 30 by 16
// gives 72 by 16 and so 78 by 22; without text the font height stands in for both sides.
Coord2f PlainMeasure(uint32_t id) {
    TArray<char16_t> text{128};
    FrameSendMsg(id, CTL_BTN_MSG_GET_DECODED_TEXT, nullptr, &text);
    Coord2f size;
    if (text.Count() > 1) {
        size = FrameMeasureText(id, text.Data(), text.Count() - 1, Rect2f{0, 0, SIZE_LIMIT, SIZE_LIMIT}, 0x15, -1, 2,
                                nullptr);
    } else {
        const float h = FrameGetFontHeight(-1);
        size = Coord2f{h, h};
    }
    size.x = std::fmax(size.x, 4.5f * size.y);
    return Coord2f{size.x + 6, size.y + 6};
}

}  // namespace

void CtlBtnProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCtlBtn>::Proc(hdr, in, out); }

// Names CtlBtnProc as its base and handles only drawing and measuring itself; other messages go on
// to the default procedure.
void CtlBtnPlainProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: {
        CtlMsgAnswerBase(in, CtlBtnProc);
        return;
    }
    case FRAME_MSG_CONTENT: PlainContent(hdr->frameId, static_cast<const FrameContentRecord*>(in)); return;
    case FRAME_MSG_MEASURE:
        // The default handling comes first because its native size is then replaced.
        FrameDefaultProc(hdr, in, out);
        if (FrameIsValid(hdr->frameId))
            *static_cast<FrameMeasureRecord*>(in)->nativeSize = PlainMeasure(hdr->frameId);
        return;
    default: FrameDefaultProc(hdr, in, out); return;
    }
}

// Only the first underscore counts. "Save _as" gives 'A' (65), while "a__b" gives 0, because the
// character after the first underscore is no letter or digit and the search ends there.
uint32_t CtlBtnMnemonicKey(const char16_t* decoded) {
    for (const char16_t* c = decoded; c && *c; ++c) {
        if (*c != u'_')
            continue;
        char16_t m = c[1];
        if (m >= u'a' && m <= u'z')
            m = static_cast<char16_t>(m - u'a' + u'A');
        if ((m >= u'A' && m <= u'Z') || (m >= u'0' && m <= u'9'))
            return m;
        return 0;
    }
    return 0;
}

// Sends the state message but no parent notification, unlike a click.
void CtlBtnSetChecked(uint32_t frameId, bool checked) {
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_CHECKED, CtlMsgValue(checked ? 1 : 0), nullptr);
}
void CtlBtnSetCheckedOff(uint32_t frameId, bool checkedOff) {
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_CHECKED_OFF, CtlMsgValue(checkedOff ? 1 : 0), nullptr);
}
// The preset 0 makes a frame that does not answer read as unchecked.
bool CtlBtnIsChecked(uint32_t frameId) {
    uint32_t v = 0;
    FrameSendMsg(frameId, CTL_BTN_MSG_IS_CHECKED, nullptr, &v);
    return v != 0;
}
bool CtlBtnIsCheckedOff(uint32_t frameId) {
    uint32_t v = 0;
    FrameSendMsg(frameId, CTL_BTN_MSG_IS_CHECKED_OFF, nullptr, &v);
    return v != 0;
}
bool CtlBtnIsPushed(uint32_t frameId) {
    uint32_t v = 0;
    FrameSendMsg(frameId, CTL_BTN_MSG_IS_PUSHED, nullptr, &v);
    return v != 0;
}
// The label is looked up by a second message after it is made, so the result is its frame id, or 0
// if there is none.
uint32_t CtlBtnSetLabel(uint32_t frameId, FrameProc proc, uint32_t styles, void* createParam) {
    CtlBtnLabelRecord record{proc, styles, createParam};
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_LABEL, &record, nullptr);
    uint32_t label = 0;
    FrameSendMsg(frameId, CTL_BTN_MSG_GET_LABEL, nullptr, &label);
    return label;
}
void CtlSendSetText(uint32_t frameId, TextCoded coded) {
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_TEXT, const_cast<char16_t*>(coded.words), nullptr);
}
void CtlBtnSetText(uint32_t frameId, TextCoded coded) { CtlSendSetText(frameId, coded); }
void CtlBtnSetDecodedText(uint32_t frameId, const char16_t* text) {
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_DECODED_TEXT, const_cast<char16_t*>(text), nullptr);
}
