// Text with live chat links.

#include "Vara/Ui/Controls/CtlTextDataLink.h"

#include <cfloat>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlVideoText.h"

namespace {

// Shows coded text in a text child and turns the link codes in it into links backed by decoded
// objects. SetText has the frame system decode the text; the answer arrives as
// FRAME_MSG_TEXT_DECODED, and Process cuts it at quote markers, then into literal runs and codes,
// and builds new coded text for the child. Each accepted object is appended to m_links, and its
// position there is the number written into the text, which comes back on hover and click. The
// decoder and the actions are shared by the controls as bare pointers, so they must outlive their
// use.
ICtlDataLinkDecoder* s_decoder = nullptr;
ICtlDataLinkActions* s_actions = nullptr;

constexpr uint32_t TEXT_CHILD_STYLES = 0x28;
constexpr uint32_t DEFAULT_TEXT_COLOR = 0xFFFFFFFF;
constexpr char16_t QUOTE_MARKER[] = u"<quote>";
// The count leaves out the terminator, so the marker also matches in the middle of a text.
constexpr uint32_t QUOTE_MARKER_LENGTH = 7;

// If either id cannot be had, the user counts as somebody else and the link stays clickable.
bool IsOwnUser(const CtlDataLinkObject& object) {
    uint8_t user[16], own[16];
    return object.GetUserId(user) && CtlUiGetLocalAccountId(own) && MemCmp(user, own, sizeof(user)) == 0;
}

// One literal run of a span: the run itself in the first span, quoted
// text (its length, then the run) in later ones. Only the characters a
// literal parameter can carry are kept: the decoded text is the players'
// and may hold anything.
void AddLiteralRun(TArray<char16_t>* coded, const char16_t* run, uint32_t count, bool quoted) {
    // Counted before anything is written, because the quote prefix has to state the number of
    // characters kept, not the number read.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
        kept += run[i] >= STRING_CHAR_FIRST;
    if (!kept)
        return;
    // A plain run that ends its text and keeps every character is its own
    // literal.
    if (!quoted && kept == count && !run[count]) {
        TextEncodeStrWithParamsToBuffer(coded, CTL_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral(run))});
        return;
    }
    // With 12 kept characters the prefix is "<quote=12>" and n is 10. The longest, with a
    // ten-digit count, takes 18 characters and a terminator, which fits.
    char prefix[32];
    const int n = quoted ? std::snprintf(prefix, sizeof(prefix), "<quote=%u>", kept) : 0;
    TArray<char16_t> literal;
    literal.GrowFor(static_cast<unsigned>(n) + kept + 1);
    for (int i = 0; i < n; ++i)
        literal.Add(static_cast<char16_t>(prefix[i]));
    for (uint32_t i = 0; i < count; ++i)
        if (run[i] >= STRING_CHAR_FIRST)
            literal.Add(run[i]);
    // TextLiteral is given no length, so the filtered copy needs its own terminator.
    literal.Add(0);
    TextEncodeStrWithParamsToBuffer(coded, CTL_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral(literal.begin()))});
}

// The object of a code when it may be shown as a link; null keeps the code
// as literal text.
CtlDataLinkObject* DecodeLink(ICtlDataLinkDecoder* decoder, const char16_t* code, uint32_t count) {
    if (!decoder)
        return nullptr;
    CtlDataLinkObject* object = decoder->Decode(code, count);
    if (!object)
        return nullptr;
    const uint32_t kind = object->Kind();
    const bool needsObject =
        kind == CTL_DATA_LINK_PVP_GAME || kind == CTL_DATA_LINK_SKIN || kind == CTL_DATA_LINK_OUTFIT;
    const char16_t* text = object->DisplayText();
    // A null or empty display text is no reason to refuse: AddLink has a form without it. A
    // refused object is released here because it has not reached any list; an accepted one passes
    // to the caller, who then owns it.
    if ((needsObject && !object->HasObject()) || (text && text[0] && !TextValidateCoded(text))) {
        object->Release();
        return nullptr;
    }
    return object;
}

void AddLink(TArray<char16_t>* coded, const CtlDataLinkObject& object, uint32_t index, uint32_t textColor) {
    CtlDataLinkRecord record{index, 0, CtlTextDataLinkIsClickable(object)};
    record.color = record.clickable ? object.LinkColor() : textColor;
    // The alpha byte works as a switch: 0 in a clickable link's colour selects the text's own link
    // colour. A link that cannot be clicked takes the plain form whatever its alpha is.
    const uint32_t textId = !record.clickable          ? CTL_TEXT_LINK_PLAIN
                            : (record.color >> 24) == 0 ? CTL_TEXT_LINK_DEFAULT
                                                        : CTL_TEXT_LINK_COLORED;
    // The colour travels as text and loses its alpha: 0xFF3366CC becomes "#3366CC". The characters
    // are ASCII, so widening them one by one is enough.
    char colorChars[16];
    std::snprintf(colorChars, sizeof(colorChars), "#%02X%02X%02X", (record.color >> 16) & 0xFF,
                  (record.color >> 8) & 0xFF, record.color & 0xFF);
    char16_t color[16];
    unsigned i = 0;
    for (; colorChars[i]; ++i)
        color[i] = static_cast<char16_t>(colorChars[i]);
    color[i] = 0;
    // Without a display text, parameter 13 is left out rather than passed empty. The link number
    // and the colour are given in both forms.
    const char16_t* text = object.DisplayText();
    if (text && text[0])
        TextEncodeStrWithParamsToBuffer(coded, textId,
                                        {TextParam::Number(1, record.linkIndex),
                                         TextParam::Coded(13, TextCoded(text)),
                                         TextParam::Literal(8, TextLiteral(color))});
    else
        TextEncodeStrWithParamsToBuffer(coded, textId,
                                        {TextParam::Number(1, record.linkIndex),
                                         TextParam::Literal(8, TextLiteral(color))});
}

// Finds the first exact marker, or returns null. The terminator differs from each marker
// character, so the inner loop stops there and does not read past the end of the text.
const char16_t* FindQuote(const char16_t* p) {
    for (; *p; ++p) {
        uint32_t i = 0;
        while (i < QUOTE_MARKER_LENGTH && p[i] == QUOTE_MARKER[i])
            ++i;
        if (i == QUOTE_MARKER_LENGTH)
            return p;
    }
    return nullptr;
}

// The instance behind the frame. The text child measures and shows the text, while this class
// keeps the object behind each link number. m_links grows only at its end and is emptied in
// OnDestroy, so a number already written into a text goes on naming the same object.
class CtlTextDataLinkCtl final : public CCtlController, public ICtlTextDataLink {
public:
    void OnCreate(void* createParam) override {
        m_links.SetChunk(64);
        if (createParam && static_cast<const CtlTextDataLinkParams*>(createParam)->noClickNotify)
            m_notifyOnClick = false;
        // The style is read once, here, so it has to be set when the frame is created: a later
        // change would not swap the child's procedure.
        const FrameProc proc =
            FrameTestStyles(m_frameId, CTL_TEXT_DATA_LINK_STYLE_FILTERED) ? CtlTextFilteredProc : CtlTextProc;
        const uint32_t text = FrameCreate(m_frameId, TEXT_CHILD_STYLES, CTL_TEXT_DATA_LINK_CHILD_TEXT, proc, nullptr);
        CtlTextSetNotify(text, true);
    }
    void OnDestroy() override {
        for (CtlDataLinkObject* object : m_links)
            object->Release();
        m_links.Free();
        m_source.Free();
    }

    // Setting the text is consumed here, because the child must get the processed text and not the
    // raw one. Other messages go on to the child, so callers can send this control the messages of
    // a plain text.
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        if (hdr->msgId == CTL_TEXT_DATA_LINK_MSG_SET_TEXT) {
            SetText(static_cast<const char16_t*>(in));
            return;
        }
        // The colour is noted and the message still goes on to the child. For the noted value zero
        // means the default; it colours the links that cannot be clicked, from the next Process
        // on.
        if (hdr->msgId == CTL_TEXT_MSG_SET_COLOR)
            m_textColor = CtlMsgUnsigned(in) ? CtlMsgUnsigned(in) : DEFAULT_TEXT_COLOR;
        if (const uint32_t text = TextChild())
            FrameSendMsg(text, hdr->msgId, in, out);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        switch (msgId) {
        case FRAME_MSG_TEXT_DECODED: Process(static_cast<const FrameTextDecodedRecord*>(in)->text); break;
        case FRAME_MSG_NOTIFY: ChildNotify(static_cast<FrameNotifyRecord*>(in)); break;
        default: break;
        }
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        if (const uint32_t text = TextChild())
            *record->nativeSize = FrameMeasure(text, Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // The tooltip keeps its place on screen at its native size.
        if (const uint32_t tooltip = FrameGetChild(m_frameId, CTL_TEXT_DATA_LINK_CHILD_TOOLTIP)) {
            // The tooltip is a child of this control only when Hover had no usable link frame.
            // Child rectangles are local, so to hold its place on screen the current screen corner
            // is converted back into this control's coordinates.
            const Coord2f size = FrameGetNativeSizeOrZero(tooltip);
            const Rect2f screen = FrameGetScreenRect(tooltip);
            const Coord2f pos = FrameScreenToLocal(m_frameId, Coord2f{screen.x0, screen.y0});
            FrameSetRect(tooltip, Rect2f{pos.x, pos.y, pos.x + size.x, pos.y + size.y});
        }
        (void)record;
    }

    // ICtlTextDataLink
    void SetText(const char16_t* codedText) override {
        // An empty text skips the decoding and is processed at once, so clearing the control also
        // replaces what the child shows.
        CtlCopyText(&m_source, codedText);
        if (m_source.Count())
            FrameDecodeText(m_frameId, TextCoded(m_source.begin()), 0);
        else
            Process(u"");
    }
    void SetFont(int32_t font) override {
        if (const uint32_t text = TextChild())
            CtlTextSetFont(text, font);
    }
    bool LinkCheck() const override {
        // No links, or a first link that is not a user, passes without a look at the rest. A user
        // followed by a location passes too; a user followed by a second user does not.
        if (!m_links.Count() || m_links[0]->Kind() != CTL_DATA_LINK_USER)
            return true;
        for (unsigned i = 1; i < m_links.Count(); ++i) {
            const uint32_t kind = m_links[i]->Kind();
            if (kind == 0 || kind == 1 || kind == CTL_DATA_LINK_NPC || kind == CTL_DATA_LINK_USER)
                return false;
        }
        return true;
    }
    uint32_t LinkCount() const override { return m_links.Count(); }
    // The object stays the control's: a caller must not release it or keep the pointer beyond the
    // life of the frame.
    const CtlDataLinkObject* Link(uint32_t index) const override {
        return index < m_links.Count() ? m_links[index] : nullptr;
    }

private:
    uint32_t TextChild() const { return FrameGetChild(m_frameId, CTL_TEXT_DATA_LINK_CHILD_TEXT); }

    void Process(const char16_t* decoded) {
        TArray<char16_t> coded;
        CtlTextDataLinkProcess(decoded, m_textColor, s_decoder, &m_links, &coded);
        // CtlTextDataLinkProcess starts its output with the empty text, so even an empty input
        // leaves something to set.
        ASSERTMSG(coded.Count(), "codedProcessedText");
        if (const uint32_t text = TextChild())
            CtlTextSetCodedText(text, coded.begin());
    }

    // Notifications from the tooltip child end at the first test. Link clicks and hovers of the
    // text child are handled here, with linkId as the index into m_links. Those from
    // FRAME_NOTIFY_EX up are sent on as this control's own, and the rest are dropped.
    void ChildNotify(FrameNotifyRecord* record) {
        if (record->childCode != CTL_TEXT_DATA_LINK_CHILD_TEXT)
            return;
        if (record->notifyId == CTL_TEXT_NOTIFY_LINK_CLICKED) {
            const auto* clicked = static_cast<const CtlTextLinkClicked*>(record->data);
            Click(clicked->linkId, clicked->value);
        } else if (record->notifyId == CTL_TEXT_NOTIFY_LINK_HOVER) {
            const auto* hover = static_cast<const CtlTextLinkHover*>(record->data);
            Hover(hover->linkId, hover->hover != 0, hover->linkFrameId, hover->value);
        } else if (record->notifyId >= FRAME_NOTIFY_EX) {
            FrameNotify(m_frameId, record->notifyId, record->value, record->data);
        }
    }

    // Sends the notification first, then does what the kind calls for. User and recipe links have
    // no action of their own here, so for them the notification is all that happens.
    void Click(uint32_t index, uint32_t button) {
        if (index >= m_links.Count())
            return;
        CtlDataLinkObject* object = m_links[index];
        // A listener may destroy this frame during the notification, and with it this control and
        // its objects. The id is therefore copied to the stack, and neither a member nor object
        // may be touched again until the frame is found valid.
        const uint32_t frameId = m_frameId;
        if (m_notifyOnClick) {
            CtlTextDataLinkClick click{index, button, object};
            FrameNotify(m_frameId, CTL_TEXT_DATA_LINK_NOTIFY_CLICK, index, &click);
            if (!FrameIsValid(frameId))
                return;
        }
        switch (object->Kind()) {
        case CTL_DATA_LINK_LOCATION:
        case CTL_DATA_LINK_OBJECTIVE: {
            // Both coordinates at FLT_MAX mean an unknown place, whether GetPosition left them
            // alone or wrote them itself. The map is then not opened at all.
            Coord2f pos{FLT_MAX, FLT_MAX};
            if (!object->GetPosition(&pos) || (pos.x == FLT_MAX && pos.y == FLT_MAX))
                return;
            const bool location = object->Kind() == CTL_DATA_LINK_LOCATION;
            // The map is told to show before it is told where to look. ObjectId is a location id
            // for one kind and a map id for the other, and the first field of the focus record
            // tells them apart.
            FrameBroadcastMsg(CTL_MSG_WORLD_MAP_SHOW, CtlMsgValue(1), nullptr);
            CtlWorldMapFocus focus{location ? 1u : 0u, object->ObjectId(), pos.x, pos.y, 2, 1};
            FrameBroadcastMsg(CTL_MSG_WORLD_MAP_FOCUS, &focus, nullptr);
            return;
        }
        case CTL_DATA_LINK_ITEM:
            // For an item, button 2 alone reaches the actions. The kinds below let each button
            // through and leave the choice to Act.
            if (button != 2)
                return;
            [[fallthrough]];
        case CTL_DATA_LINK_PVP_GAME:
        case CTL_DATA_LINK_SKIN:
        case CTL_DATA_LINK_OUTFIT:
            if (s_actions)
                s_actions->Act(frameId, *object, button);
            return;
        default: return;
        }
    }

    // The tooltip goes under the link's own frame, which holds the pointer:
    // the frame system keeps a tooltip only while its parent has the mouse
    // focus, and closes one made anywhere else at once.
    void Hover(uint32_t index, bool hovered, uint32_t anchor, uint32_t code) {
        if (!hovered || index >= m_links.Count()) {
            m_anchor = 0;
            return;
        }
        m_anchor = anchor;
        // Without a valid link frame the control itself becomes the parent. The reported code is
        // meant for the link's frame, so it is replaced by the control's own tooltip code, the one
        // OnArrange looks for.
        const uint32_t parent = anchor && FrameIsValid(anchor) ? anchor : m_frameId;
        if (parent == m_frameId)
            code = CTL_TEXT_DATA_LINK_CHILD_TOOLTIP;
        CtlDataLinkObject* object = m_links[index];
        const uint32_t kind = object->Kind();
        switch (kind) {
        case CTL_DATA_LINK_LOCATION:
        case CTL_DATA_LINK_OBJECTIVE:
            if (object->DisplayText() && object->DisplayText()[0])
                CtlTooltipCreateText(parent, code, CtlTooltipText{object->DisplayText(), 0});
            return;
        case CTL_DATA_LINK_PVP_GAME: {
            TArray<char16_t> text;
            TextSetBufferStr(&text, CTL_TEXT_PVP_GAME_TOOLTIP);
            CtlTooltipCreateText(parent, code, CtlTooltipText{text.begin(), 0});
            return;
        }
        default:
            // Items, recipes, users and the rest draw their own tooltips.
            if (const FrameProc proc = CtlUiGetTooltipProc(kind))
                CtlTooltipCreate(parent, code, CtlTooltipContent{0, proc, object});
            return;
        }
    }

    TArray<char16_t> m_source;
    TArray<CtlDataLinkObject*> m_links;
    uint32_t m_textColor = DEFAULT_TEXT_COLOR;
    uint32_t m_anchor = 0;
    bool m_notifyOnClick = true;
};

}  // namespace

// The pointer is read at each Process, so a change reaches the next text and leaves links already
// made as they are.
void CtlDataLinkSetDecoder(ICtlDataLinkDecoder* decoder) { s_decoder = decoder; }
ICtlDataLinkDecoder* CtlDataLinkGetDecoder() { return s_decoder; }
// With null, a click on an item, PvP game, skin or outfit link does nothing beyond the control's
// notification.
void CtlDataLinkSetActions(ICtlDataLinkActions* actions) { s_actions = actions; }

// A kind not named here is clickable, so a new kind that should not be needs its own case.
bool CtlTextDataLinkIsClickable(const CtlDataLinkObject& object) {
    switch (object.Kind()) {
    case CTL_DATA_LINK_NPC: return false;
    case CTL_DATA_LINK_USER: return !IsOwnUser(object);
    default: return true;
    }
}

// The first span is plain and later ones are quoted: "hi<quote>yo" gives the empty text, the
// literal "hi", the empty text again and the literal "<quote=2>yo". Link numbers run on across the
// spans, and objects already in links keep their places.
void CtlTextDataLinkProcess(const char16_t* decoded, uint32_t textColor, ICtlDataLinkDecoder* decoder,
                            TArray<CtlDataLinkObject*>* links, TArray<char16_t>* codedOut) {
    const char16_t* p = decoded ? decoded : u"";
    // Room for the text with the words around its runs, taken at once.
    codedOut->GrowFor(StrLen(p) + 32);
    TextSetBufferStr(codedOut, CTL_TEXT_EMPTY);
    // Each span between quote markers is its own coded text from the empty
    // text, joined to the result: its runs and links go straight after its
    // empty text, which joins them as appending the span would. The result
    // is that empty text for the first span already: a second one would
    // only be one more text to look up. Only a span that a marker ends is
    // copied, to end the run the tokens are read from.
    TArray<char16_t> run;
    bool quoted = false;
    for (bool first = true;; first = false) {
        // Looking for markers before codes cannot cut a code in two, because "<" is not a code
        // character.
        const char16_t* marker = FindQuote(p);
        const char16_t* text = p;
        if (marker) {
            const uint32_t count = static_cast<uint32_t>(marker - p);
            run.GrowFor(count + 1);
            run.Assign(p, count);
            run.Add(0);
            text = run.begin();
        }
        if (!first)
            TextEncodeStrToBuffer(codedOut, CTL_TEXT_EMPTY);
        // A token is a piece of the span and need not end in a terminator, so its length goes with
        // it. A code without an acceptable object falls out of the branch and is added as a
        // literal run, brackets included.
        CtlTextDataLinkTokenize(text, [&](bool isCode, const char16_t* token, uint32_t n) {
            if (isCode)
                if (CtlDataLinkObject* object = DecodeLink(decoder, token, n)) {
                    links->Add(object);
                    AddLink(codedOut, *object, links->Count() - 1, textColor);
                    return;
                }
            AddLiteralRun(codedOut, token, n, quoted);
        });
        if (!marker)
            break;
        p = marker + QUOTE_MARKER_LENGTH;
        quoted = true;
    }
}

ICtlTextDataLink* CtlTextDataLinkGet(uint32_t frameId) {
    // The frame must have been made with CtlTextDataLinkProc, as the cast checks nothing. It names
    // the whole class first so that the conversion to the interface, its second base, can adjust
    // the pointer.
    return static_cast<CtlTextDataLinkCtl*>(FrameGetInstance(frameId));
}

void CtlTextDataLinkSetText(uint32_t frameId, const char16_t* codedText) {
    // The const is cast away just to fit the message's parameter; OnMsgEx reads the text as const
    // again.
    FrameSendMsg(frameId, CTL_TEXT_DATA_LINK_MSG_SET_TEXT, const_cast<char16_t*>(codedText), nullptr);
}

void CtlTextDataLinkProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlTextDataLinkCtl>::Proc(hdr, in, out);
}

uint32_t CtlTextDataLinkBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect,
                                    const char16_t* codedText) {
    const uint32_t frame = FrameCreate(parentId, 0, childCode, CtlTextDataLinkProc, nullptr);
    FrameSetRect(frame, rect);
    CtlTextDataLinkSetText(frame, codedText);
    return frame;
}
