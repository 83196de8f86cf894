// The text control: coded or raw text drawn, arranged and measured through
// markup runs; links become text buttons and images image controls, which
// every arrange makes anew.

#include "Engine/Controls/CtlText.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"

namespace {

// The value of m_decodedOffset while a decode is awaited; it is no usable offset, so Displayed
// must not be called then.
constexpr uint32_t PENDING = 0xFFFFFFFFu;
// Tells whether the last content pass cut the text short; the hover notification passes it on.
constexpr uint32_t FLAG_ELLIPSIS = 0x1;
constexpr char16_t ELLIPSIS[] = u"\u2026";

class CCtlText;

// The three passes share one snippet layout.
class CMarkupPass : public ICtlTextMarkupSink {
public:
    enum Kind { CONTENT, ARRANGE, MEASURE };
    CMarkupPass(CCtlText* control, Kind kind) : m_control(control), m_kind(kind) {}
    // Only the arrange pass creates child frames, so only it has a use for images.
    bool WantsImages() const override { return m_kind == ARRANGE; }
    void Image(const CtlTextStyle& style, uint32_t index, Coord2f pos, Coord2f size, Coord2f artSize,
               Coord2f viewPos, Coord2f viewSize) override;
    uint32_t Snippet(const CtlTextStyle& style, const Rect2f& rect, float pen[2], Rect2f* box, const char16_t* text,
                     uint32_t count) override;

private:
    CCtlText* m_control;
    Kind m_kind;
};

// Text set by message or at creation is stored coded, sent off to be decoded and, once the answer
// arrives, measured, arranged and drawn by three walks over the same markup. Raw text skips the
// decoding. Events go to the notify target if there is one, otherwise to the parent.
class CCtlText : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_LANGUAGE_CHANGED};

    void OnCreate(void* createParam) override {
        // The raw style is read only here, at creation.
        m_style.raw = FrameTestStyles(m_frameId, CTL_TEXT_STYLE_RAW) ? 1 : 0;
        if (createParam)
            SetCoded(static_cast<const char16_t*>(createParam), false);
    }
    void OnDestroy() override {
        ReleaseImages();
        m_text.Free();
    }
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    uint32_t LayoutFlags() const {
        return (FrameTestStyles(m_frameId, CTL_TEXT_STYLE_SINGLE_LINE) ? uint32_t{FRAME_TEXT_SINGLE_LINE} : 0u) |
               (FrameTestStyles(m_frameId, CTL_TEXT_STYLE_CENTER) ? uint32_t{FRAME_TEXT_CENTER_H} : 0u);
    }
    bool Pending() const { return m_decodedOffset == PENDING; }
    // No text yet (none set, or an empty one): a style change then changes
    // neither the size nor the drawing, and the text that comes lays out anew.
    bool Blank() const { return !Pending() && !*Displayed(); }
    // Valid only when not Pending. For raw text the offset is 0 and this is the start of the
    // buffer.
    const char16_t* Displayed() const { return m_text.Count() ? m_text.Data() + m_decodedOffset : u""; }

    // Holds the coded text with its terminator, then the decoded text with its own. Coded "Hi"
    // takes 3 units, so its decoded text starts at offset 3. Raw text stands alone at offset 0.
    TArray<char16_t> m_text{128};
    uint32_t m_decodedOffset = 0;
    uint32_t m_notify = 0;
    CtlTextStyle m_style;
    // One reference is held on each material; the position in the array is the image index that
    // markup tags use.
    TArray<GrMaterial*> m_images{64};
    // Only the pointer is kept and each content pass uses it again, so the caller's data must live
    // as long as it is set.
    const void* m_materialData = nullptr;
    uint32_t m_materialByteCount = 0;
    float m_layerConstant[4] = {0, 0, 0, 0};
    float m_modelParam = 0;
    int32_t m_font = -1;
    // Extra spacing as a share of the font height; it is handed to the text layout only when above
    // 0.
    float m_lineSpacing = 0;
    uint32_t m_flags = 0;

private:
    ICtlTextNotify* Target() const { return static_cast<ICtlTextNotify*>(m_notifyTarget); }
    uint32_t ChildCode() const { return FrameGetChildCode(m_frameId); }
    // Doesn't renew the arrangement; where the link children must be made anew, callers also
    // invoke FrameInvalidateArrange.
    void Redraw() {
        FrameInvalidate(m_frameId);
        FrameInvalidateMeasure(m_frameId);
    }
    void ReleaseImages() {
        for (GrMaterial* material : m_images)
            if (material)
                material->Release();
        m_images.Clear();
    }
    void SetCoded(const char16_t* coded, bool always);
    // The answer arrives as FRAME_MSG_TEXT_DECODED with userValue handed back, 1 marking a decode
    // again after a language change. A text that is only a terminator is not sent.
    void StartDecode(uint32_t userValue) {
        // Set before the request, because the answer is dropped unless the control is pending.
        m_decodedOffset = PENDING;
        if (m_text.Count() > 1)
            FrameDecodeText(m_frameId, TextCoded(m_text.Data()), userValue);
    }
    // Cuts the buffer back to the coded text, so the next decoded text lands right behind it. Must
    // come before StartDecode, which overwrites the offset.
    void DropDecoded() {
        if (m_decodedOffset != PENDING && m_decodedOffset != 0)
            m_text.SetCount(m_decodedOffset);
    }
    // The listener may destroy the frame in answer, so callers check FrameIsValid before going on.
    void TextChanged() {
        if (Target())
            Target()->TextChanged(ChildCode(), m_text);
        else
            FrameNotify(m_frameId, CTL_TEXT_NOTIFY_TEXT_CHANGED, 0, &m_text);
    }
    // A link that wraps has one button per line, all with the same id; this returns the first one
    // found, or 0 if none is arranged.
    uint32_t FindLink(uint32_t linkId) const {
        for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child))
            if (FrameGetChildCode(child) == CTL_TEXT_CHILD_LINK &&
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FrameGetUserData(child))) == linkId)
                return child;
        return 0;
    }
    void Content(const FrameContentRecord* record);
    void ChildNotify(const FrameNotifyRecord* record);
};

void CCtlText::SetCoded(const char16_t* coded, bool always) {
    ASSERTMSG(coded, "codedText");
    // Only a decoded text can be skipped as unchanged; raw or pending text is set anew. StrCmp
    // stops at the first terminator, so it sees just the coded part.
    if (!always && m_decodedOffset != 0 && m_decodedOffset != PENDING && StrCmp(m_text.Data(), coded) == 0)
        return;
    // The images belong to the text being replaced; their indices mean nothing to the new one.
    ReleaseImages();
    // A first text takes room for the decoded text that follows it at once.
    const unsigned length = StrLen(coded) + 1;
    if (!m_text.Count())
        m_text.GrowFor(2 * length);
    m_text.Assign(coded, length);
    StartDecode(0);
}

// Lays out one run of a single style from the pen position, reports its bounds in box and returns
// how many characters it took. Drawing passes and measuring passes give the layout the same flags,
// font and spacing, so that their positions agree.
uint32_t CMarkupPass::Snippet(const CtlTextStyle& style, const Rect2f& rect, float pen[2], Rect2f* box,
                              const char16_t* text, uint32_t count) {
    ASSERTMSG(count, "snippetCharCount");
    ASSERTMSG(pen, "offset");
    ASSERTMSG(box, "bounds");
    ASSERTMSG(pen[1] <= 0, "offset->y <= 0");
    CCtlText* c = m_control;
    uint32_t chars = 0;
    TArray<FrameTextLine> lines;
    FrameTextParams params;
    params.flags = FrameTextParams::WANT_BOUNDS | FrameTextParams::WANT_CHARS | FrameTextParams::HAS_FLOW;
    params.bounds = box;
    params.chars = &chars;
    params.flow = pen;
    if (c->m_lineSpacing > 0) {
        params.flags |= FrameTextParams::HAS_LINE_SPACING;
        params.lineSpacing = c->m_lineSpacing;
    }
    const bool link = style.link != 0;
    // Line positions are needed only where link buttons are about to be made.
    if (m_kind == ARRANGE && link) {
        params.flags |= FrameTextParams::WANT_LINES;
        params.lineData = &lines;
    }
    // Link text isn't drawn here, since its buttons show it; it is still laid out below so that
    // the text after it starts in the right place.
    if (m_kind == CONTENT && !link) {
        if (c->m_materialData) {
            params.flags |= FrameTextParams::HAS_MATERIAL;
            params.materialData = c->m_materialData;
            params.materialByteCount = c->m_materialByteCount;
        }
        FrameAddContentText(c->m_frameId, text, count, rect, c->LayoutFlags(), c->m_font, style.drawFlags,
                            style.textColor, &params, 0);
    } else {
        FrameTextLayout(text, count, rect, c->LayoutFlags(), c->m_font, style.drawFlags, 0, &params, nullptr);
    }
    if (m_kind == ARRANGE && link) {
        // One button per line: a link broken over two lines becomes two buttons with the same id,
        // and either one reports the same link.
        for (const FrameTextLine& line : lines) {
            // A line on which nothing is drawn would make an empty button.
            if (!line.drawn)
                continue;
            const uint32_t button =
                FrameCreate(c->m_frameId, 0, CTL_TEXT_CHILD_LINK, CtlTextBtnProc, nullptr);
            // FindLink and ChildNotify recognise the link by this id.
            FrameSetUserData(button, reinterpret_cast<void*>(uintptr_t{style.linkId}));
            CtlTextBtnSetRawText(button, line.start, line.drawn);
            CtlTextBtnSetColor(button, style.linkColor);
            CtlTextBtnSetHoverColor(button, style.linkHoverColor);
            CtlTextBtnSetDrawFlags(button, style.linkDrawFlags);
            CtlTextBtnSetFont(button, c->m_font);
            // Asked for only after text, draw flags and font are set, since the size depends on
            // them.
            const Coord2f size = FrameGetNativeSize(button);
            FrameSetPosSize(button, Coord2f{line.x0, line.y0}, size);
        }
    }
    // The caller never hears of more characters than it passed in.
    return std::min(chars, count);
}

void CMarkupPass::Image(const CtlTextStyle& style, uint32_t index, Coord2f pos, Coord2f size, Coord2f artSize,
                        Coord2f viewPos, Coord2f viewSize) {
    CCtlText* c = m_control;
    const bool link = style.link != 0;
    const uint32_t image =
        FrameCreate(c->m_frameId, 0, link ? CTL_TEXT_CHILD_LINK_IMAGE : CTL_TEXT_CHILD_IMAGE, CtlImgProc, nullptr);
    // An image inside a link takes the presses that click it (the image
    // control tells them as its notification 4); any other lets them through.
    FrameSetMouseInput(image, link ? 0x11F : 0);
    if (link)
        FrameSetUserData(image, reinterpret_cast<void*>(uintptr_t{style.linkId}));
    // An index without an image is logged, but the child frame stays and keeps its place in the
    // layout.
    if (index < c->m_images.Count()) {
        // The view is passed as fractions of the art: with art 64 wide, a view 32 wide starting at
        // 16 gives scale 0.5 and offset 0.25.
        CtlImgProp prop{c->m_images[index], Coord2f{viewSize.x / artSize.x, viewSize.y / artSize.y},
                        Coord2f{viewPos.x / artSize.x, viewPos.y / artSize.y}, size};
        FrameSendMsg(image, CTL_IMG_MSG_SET_PROP, &prop, nullptr);
    } else {
        const uint32_t count = c->m_images.Count();
        LogPrintf(LOG_ERROR,
                  u"CtlText is attempting to process a tag that uses image index %u, but only %u image filenames "
                  u"have been specified (max image index = %u).",
                  index, count, count - 1);
    }
    FrameSetPosSize(image, pos, size);
}

void CCtlText::Content(const FrameContentRecord* record) {
    // Nothing is drawn until the decoded text arrives, which invalidates the content again.
    if (Pending())
        return;
    Rect2f rect = record->rect;
    const float h = FrameGetFontHeight(m_font);
    // Cleared on each pass, so the flag describes the latest drawing.
    m_flags &= ~FLAG_ELLIPSIS;
    if (FrameTestStyles(m_frameId, CTL_TEXT_STYLE_SINGLE_LINE) && FrameTestStyles(m_frameId, CTL_TEXT_STYLE_ELLIPSIS)) {
        const float native = FrameGetNativeSize(m_frameId).x;
        // Half a pixel of tolerance keeps rounding from cutting text that fits. With pixel size 1
        // and native width 100, a frame 99.6 wide shows the whole text and one 99 wide gets the
        // ellipsis.
        if (record->size.x - native < -0.5f * FrameGetPixelSize()) {
            constexpr uint32_t FLAGS = FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_RIGHT | FRAME_TEXT_BOTTOM;
            const Coord2f dots = FrameMeasureText(m_frameId, ELLIPSIS, 1, Rect2f{0, 0, 1000, 1000}, FLAGS, m_font,
                                                  m_style.drawFlags, nullptr);
            FrameAddContentText(m_frameId, ELLIPSIS, 1, rect, FLAGS, m_font, m_style.drawFlags, m_style.textColor,
                                nullptr, 0);
            // Reserves the ellipsis' width at the right edge. In a frame narrower than the dots,
            // the max keeps the rectangle from turning inside out.
            rect.x1 = std::max(rect.x0, rect.x1 - dots.x);
            m_flags |= FLAG_ELLIPSIS;
        }
    }
    CMarkupPass pass(this, CMarkupPass::CONTENT);
    CtlTextMarkup(m_style, rect, h, nullptr, Displayed(), &pass);
    // The walk calls out to the frame system, so the frame is checked before its layer is touched.
    if (!FrameIsValid(m_frameId))
        return;
    if (m_materialData)
        FrameSetContentLayerConstant(m_frameId, 0, m_layerConstant);
    if (m_modelParam > 0)
        FrameSetContentLayerParam(m_frameId, 0, m_modelParam);
}

void CCtlText::OnArrange(FrameArrangeRecord* record) {
    for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); child;) {
        // Fetched before the child may be destroyed, as a destroyed frame can't lead to its
        // sibling.
        const uint32_t next = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child);
        // Children with higher codes are left alone.
        if (FrameGetChildCode(child) <= CTL_TEXT_CHILD_LINK)
            FrameDestroy(child);
        child = next;
    }
    // Checked after the removal, so links of the old text don't linger while the new text is being
    // decoded.
    if (Pending())
        return;
    const float h = FrameGetFontHeight(m_font) * (1 + m_lineSpacing);
    CMarkupPass pass(this, CMarkupPass::ARRANGE);
    CtlTextMarkup(m_style, record->content, h, nullptr, Displayed(), &pass);
}

void CCtlText::OnMeasure(FrameMeasureRecord* record) {
    // Takes no room while pending; the arriving text invalidates the measurement.
    if (Pending()) {
        *record->nativeSize = Coord2f{0, 0};
        return;
    }
    const float h = FrameGetFontHeight(m_font) * (1 + m_lineSpacing);
    Rect2f bounds{0, 0, 0, 0};
    CMarkupPass pass(this, CMarkupPass::MEASURE);
    // Wraps at the largest size allowed; the bounds of the laid-out text then become the native
    // size.
    CtlTextMarkup(m_style, Rect2f{0, 0, record->maxWidth, record->maxHeight}, h, &bounds, Displayed(), &pass);
    ASSERTMSG(bounds.x1 >= bounds.x0 && bounds.y1 >= bounds.y0, "MathRectIsValid(rect)");
    *record->nativeSize = Coord2f{bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
}

// Turns events of the children made by the arrange pass into link events. A click on a link button
// and a mouse press on an image inside a link are reported alike; hovering is reported for buttons
// only.
void CCtlText::ChildNotify(const FrameNotifyRecord* record) {
    const uint32_t linkId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FrameGetUserData(record->frameId)));
    const uint32_t code = ChildCode();
    if ((record->childCode == CTL_TEXT_CHILD_LINK && record->notifyId == CTL_TEXT_BTN_NOTIFY_CLICKED) ||
        (record->childCode == CTL_TEXT_CHILD_LINK_IMAGE && record->notifyId == CTL_IMG_NOTIFY_MOUSE_DOWN)) {
        CtlTextLinkClicked clicked{linkId, record->value};
        if (Target())
            Target()->LinkClicked(code, clicked);
        else
            FrameNotify(m_frameId, CTL_TEXT_NOTIFY_LINK_CLICKED, linkId, &clicked);
    } else if (record->childCode == CTL_TEXT_CHILD_LINK && record->notifyId == CTL_TEXT_BTN_NOTIFY_HOVER) {
        CtlTextLinkHover hover{linkId, record->value, record->frameId, 0};
        if (Target())
            Target()->LinkHover(code, hover);
        else
            FrameNotify(m_frameId, CTL_TEXT_NOTIFY_LINK_HOVER, linkId, &hover);
    }
}

void CCtlText::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Content(static_cast<const FrameContentRecord*>(in));
        return;
    case FRAME_MSG_TEXT_DECODED: {
        const auto* record = static_cast<const FrameTextDecodedRecord*>(in);
        // Drops an answer that is no longer wanted, such as one arriving after a raw text was set.
        if (!Pending())
            return;
        // Taken before the append, so it points just past the coded text's terminator.
        m_decodedOffset = m_text.Count();
        m_text.Append(record->text, StrLen(record->text) + 1);
        TextChanged();
        if (!FrameIsValid(m_frameId))
            return;
        // The new text may have other links and images, so the children are made anew.
        FrameInvalidateArrange(m_frameId);
        Redraw();
        if (Target())
            Target()->Decoded(ChildCode(), record->userValue ? 1 : 0);
        else
            FrameNotify(m_frameId, CTL_TEXT_NOTIFY_DECODED, record->userValue ? 1 : 0, nullptr);
        return;
    }
    case FRAME_MSG_LANGUAGE_CHANGED: {
        // A raw text (decoded offset 0) stays; a coded one is decoded again,
        // markup-free labels (the raw style) included.
        if (m_text.Count() <= 1 || m_decodedOffset == 0)
            return;
        const auto* record = static_cast<const FrameLanguageRecord*>(in);
        // A text still pending has nothing to cut and is simply requested again.
        DropDecoded();
        StartDecode(record && record->redecode ? 1 : 0);
        return;
    }
    case FRAME_MSG_MOUSE_OVER: {
        // Passes on whether the text shown was cut by an ellipsis.
        CtlTextHover hover{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in)), m_flags & FLAG_ELLIPSIS, 3};
        if (Target())
            Target()->Hover(ChildCode(), hover);
        else
            FrameNotify(m_frameId, CTL_TEXT_NOTIFY_HOVER, hover.value, &hover);
        return;
    }
    case FRAME_MSG_NOTIFY:
        ChildNotify(static_cast<const FrameNotifyRecord*>(in));
        return;
    default:
        return;
    }
}

void CCtlText::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    // Depending on the message, in is either a pointer to data or the value itself packed into the
    // pointer.
    const uintptr_t value = reinterpret_cast<uintptr_t>(in);
    // Stores the value and tells whether it differed, so that setting the same value again costs
    // no redraw.
    auto changed = [&](uint32_t* field, uint32_t v) {
        if (*field == v)
            return false;
        *field = v;
        return true;
    };
    switch (hdr->msgId) {
    case CTL_TEXT_MSG_GET_LINK_COLOR:
        *static_cast<uint32_t*>(out) = m_style.linkColor;
        return;
    case CTL_TEXT_MSG_GET_LINK_RECT:
        // Leaves out untouched when there is no such link or its rectangle is empty;
        // CtlTextGetLinkRect relies on this to report failure.
        if (const uint32_t link = FindLink(static_cast<uint32_t>(value))) {
            const Rect2f rect = FrameGetRect(link);
            if (rect.x1 > rect.x0 && rect.y1 > rect.y0)
                *static_cast<Rect2f*>(out) = rect;
        }
        return;
    case CTL_TEXT_MSG_GET_LINK_TEXT: {
        const auto* request = static_cast<const CtlTextLinkTextRequest*>(in);
        ASSERTMSG(request && request->text, "decodedText");
        // Starts as an empty string, which is the answer when the link isn't found.
        request->text->Clear();
        request->text->Add(0);
        if (const uint32_t link = FindLink(request->linkId)) {
            // Opens a buffer of max characters, at least one even for max 0; below it is trimmed
            // to the text and its terminator.
            request->text->SetCount(std::max<uint32_t>(request->max, 1));
            CtlTextBtnGetText(link, request->text->Data(), request->text->Count());
            request->text->SetCount(StrLen(request->text->Data()) + 1);
        }
        return;
    }
    case CTL_TEXT_MSG_GET_FONT:
        *static_cast<int32_t*>(out) = m_font;
        return;
    case CTL_TEXT_MSG_GET_DECODED_TEXT:
    case CTL_TEXT_MSG_GET_PLAIN_TEXT: {
        auto* text = static_cast<TArray<char16_t>*>(out);
        ASSERTMSG(text, "decodedText");
        text->Clear();
        if (!Pending()) {
            const bool plain = hdr->msgId == CTL_TEXT_MSG_GET_PLAIN_TEXT;
            for (const char16_t* p = Displayed(); *p; ++p) {
                // Skips a tag from < to >, so "a<b>c" gives "ac". The loop's own increment then
                // steps over the >.
                if (plain && *p == u'<') {
                    while (*p && *p != u'>')
                        ++p;
                    // An unclosed tag drops the rest of the text; leaving here keeps the loop from
                    // stepping past the terminator.
                    if (!*p)
                        break;
                    continue;
                }
                text->Add(*p);
            }
        }
        text->Add(0);
        return;
    }
    case CTL_TEXT_MSG_GET_CODED_TEXT: {
        auto* text = static_cast<TArray<char16_t>*>(out);
        ASSERTMSG(text, "codedText");
        // The length stops at the first terminator, which leaves out the decoded text stored
        // behind it.
        text->Assign(m_text.Data(), m_text.Count() ? StrLen(m_text.Data()) : 0);
        text->Add(0);
        return;
    }
    case CTL_TEXT_MSG_REDECODE:
        // Done only when notifying is switched on and the text was decoded; raw and pending texts
        // are left as they are.
        if (m_notify && m_text.Count() > 1 && !Pending() && m_decodedOffset != 0) {
            DropDecoded();
            StartDecode(0);
        }
        return;
    case CTL_TEXT_MSG_SET_LINK_COLOR:
    case CTL_TEXT_MSG_SET_LINK_DRAW_FLAGS:
    case CTL_TEXT_MSG_SET_LINK_HOVER_COLOR: {
        uint32_t* field = hdr->msgId == CTL_TEXT_MSG_SET_LINK_COLOR        ? &m_style.linkColor
                          : hdr->msgId == CTL_TEXT_MSG_SET_LINK_DRAW_FLAGS ? &m_style.linkDrawFlags
                                                                           : &m_style.linkHoverColor;
        // The new value is stored even while blank. Buttons get their colours and flags when they
        // are made, so the change needs a new arrangement, not just a redraw.
        if (changed(field, static_cast<uint32_t>(value)) && !Blank()) {
            FrameInvalidateArrange(m_frameId);
            FrameInvalidate(m_frameId);
        }
        return;
    }
    case CTL_TEXT_MSG_SET_COLOR:
    case CTL_TEXT_MSG_SET_DRAW_FLAGS:
        if (changed(hdr->msgId == CTL_TEXT_MSG_SET_COLOR ? &m_style.textColor : &m_style.drawFlags,
                    static_cast<uint32_t>(value)) &&
            !Blank())
            FrameInvalidate(m_frameId);
        return;
    case CTL_TEXT_MSG_SET_NOTIFY:
        m_notify = value ? 1 : 0;
        return;
    case CTL_TEXT_MSG_SET_MATERIAL: {
        const auto* request = static_cast<const CtlTextMaterialRequest*>(in);
        ASSERTMSG(!request->data || request->byteCount, "materialByteCount");
        // Compares pointers, not contents: changed data behind the same pointer doesn't cause a
        // redraw.
        const bool dataChanged = request->data != m_materialData;
        const bool constantChanged = !std::equal(request->constant, request->constant + 4, m_layerConstant);
        m_materialData = request->data;
        m_materialByteCount = request->byteCount;
        std::copy(request->constant, request->constant + 4, m_layerConstant);
        // New data needs the content rebuilt; a new constant alone is set on the existing layer.
        if (dataChanged)
            FrameInvalidate(m_frameId);
        else if (constantChanged && m_materialData)
            FrameSetContentLayerConstant(m_frameId, 0, m_layerConstant);
        return;
    }
    case CTL_TEXT_MSG_SET_MODEL_PARAM: {
        const float v = *static_cast<const float*>(in);
        if (v != m_modelParam) {
            m_modelParam = v;
            if (v > 0)
                FrameSetContentLayerParam(m_frameId, 0, v);
        }
        return;
    }
    case CTL_TEXT_MSG_SET_FONT: {
        // Goes through the signed type so that a negative font such as -1 survives.
        const int32_t font = static_cast<int32_t>(static_cast<intptr_t>(value));
        if (font == m_font)
            return;
        m_font = font;
        // Link buttons already made don't read m_font, so each is given the font here.
        for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child))
            if (FrameGetChildCode(child) == CTL_TEXT_CHILD_LINK)
                CtlTextBtnSetFont(child, font);
        if (!Blank())
            Redraw();
        return;
    }
    case CTL_TEXT_MSG_SET_CODED_TEXT:
        SetCoded(static_cast<const char16_t*>(in), false);
        return;
    case CTL_TEXT_MSG_SET_RAW_TEXT: {
        const auto* text = static_cast<const char16_t*>(in);
        ASSERTMSG(text, "rawText");
        // Equal text is skipped only if it is already raw; a coded text with the same characters
        // is still replaced.
        if (m_decodedOffset == 0 && m_text.Count() && StrCmp(m_text.Data(), text) == 0)
            return;
        ReleaseImages();
        m_text.Assign(text, StrLen(text));
        m_text.Add(0);
        // Marks the text as raw and also ends any pending state, so a late decode answer is
        // ignored.
        m_decodedOffset = 0;
        TextChanged();
        if (!FrameIsValid(m_frameId))
            return;
        FrameInvalidateArrange(m_frameId);
        Redraw();
        return;
    }
    case CTL_TEXT_MSG_SET_CODED_TEXT_IMAGES: {
        const auto* request = static_cast<const CtlTextImagesRequest*>(in);
        ASSERTMSG(request->codedText, "codedText");
        ASSERTMSG(!(request->imageCount && !request->imageFilenames), "!(imageCount && !imageFilenames)");
        // Unlike SetCoded, this doesn't skip an unchanged text, as the image list may differ. The
        // old images go first so that indices count from 0 in the new list.
        ReleaseImages();
        for (uint32_t i = 0; i < request->imageCount; ++i) {
            const char16_t* name = request->imageFilenames[i];
            ASSERTMSG(name, "filename");
            GrTexture* texture = GrTex2dCreateFromFile(name, 48, MemCategoryGetUI(), 1, 0);
            ASSERTMSG(texture, "texture");
            m_images.Add(GrMaterialCreateFromTexture(texture, 1, 0x2f000, 0));
            // Gives up the reference from creation; from here on the texture is held through the
            // material.
            texture->Release();
        }
        m_text.Assign(request->codedText, StrLen(request->codedText));
        m_text.Add(0);
        // Started after the images are loaded, so the arrangement that follows the answer finds
        // them.
        StartDecode(0);
        return;
    }
    case CTL_TEXT_MSG_SET_LINE_SPACING:
        m_lineSpacing = *static_cast<const float*>(in);
        Redraw();
        return;
    default:
        return;
    }
}

uint32_t SendGet(uint32_t frameId, uint32_t msgId) {
    // Callers get 0 when nothing answers.
    uint32_t value = 0;
    FrameSendMsg(frameId, msgId, nullptr, &value);
    return value;
}
void SendValue(uint32_t frameId, uint32_t msgId, uintptr_t value) {
    FrameSendMsg(frameId, msgId, reinterpret_cast<void*>(value), nullptr);
}

}  // namespace

void CtlTextProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCtlText>::Proc(hdr, in, out); }

uint32_t CtlTextGetLinkColor(uint32_t frameId) { return SendGet(frameId, CTL_TEXT_MSG_GET_LINK_COLOR); }

bool CtlTextGetLinkRect(uint32_t frameId, uint32_t linkId, Rect2f* rect) {
    // Starts inside out, with x1 below x0, so a rectangle left unanswered can be recognised; on
    // failure the caller's rect isn't written.
    Rect2f out{0, 0, -1, -1};
    FrameSendMsg(frameId, CTL_TEXT_MSG_GET_LINK_RECT, reinterpret_cast<void*>(uintptr_t{linkId}), &out);
    if (out.x1 < out.x0)
        return false;
    *rect = out;
    return true;
}

void CtlTextGetLinkText(uint32_t frameId, uint32_t linkId, TArray<char16_t>* text, uint32_t max) {
    CtlTextLinkTextRequest request{linkId, text, max};
    FrameSendMsg(frameId, CTL_TEXT_MSG_GET_LINK_TEXT, &request, nullptr);
}

// Turns the 32 bits back into a signed number, so 0xFFFFFFFF reads as font -1.
int32_t CtlTextGetFont(uint32_t frameId) { return static_cast<int32_t>(SendGet(frameId, CTL_TEXT_MSG_GET_FONT)); }
void CtlTextGetDecodedText(uint32_t frameId, TArray<char16_t>* text) {
    FrameSendMsg(frameId, CTL_TEXT_MSG_GET_DECODED_TEXT, nullptr, text);
}
void CtlTextGetPlainText(uint32_t frameId, TArray<char16_t>* text) {
    FrameSendMsg(frameId, CTL_TEXT_MSG_GET_PLAIN_TEXT, nullptr, text);
}
void CtlTextGetCodedText(uint32_t frameId, TArray<char16_t>* text) {
    FrameSendMsg(frameId, CTL_TEXT_MSG_GET_CODED_TEXT, nullptr, text);
}
void CtlTextRedecode(uint32_t frameId) { FrameSendMsg(frameId, CTL_TEXT_MSG_REDECODE, nullptr, nullptr); }
void CtlTextSetLinkColor(uint32_t frameId, uint32_t color) { SendValue(frameId, CTL_TEXT_MSG_SET_LINK_COLOR, color); }
void CtlTextSetLinkDrawFlags(uint32_t frameId, uint32_t flags) {
    SendValue(frameId, CTL_TEXT_MSG_SET_LINK_DRAW_FLAGS, flags);
}
void CtlTextSetLinkHoverColor(uint32_t frameId, uint32_t color) {
    SendValue(frameId, CTL_TEXT_MSG_SET_LINK_HOVER_COLOR, color);
}
void CtlTextSetColor(uint32_t frameId, uint32_t color) { SendValue(frameId, CTL_TEXT_MSG_SET_COLOR, color); }
void CtlTextSetNotify(uint32_t frameId, bool notify) { SendValue(frameId, CTL_TEXT_MSG_SET_NOTIFY, notify ? 1 : 0); }
void CtlTextSetDrawFlags(uint32_t frameId, uintptr_t value) { SendValue(frameId, CTL_TEXT_MSG_SET_DRAW_FLAGS, value); }

void CtlTextSetMaterial(uint32_t frameId, const void* data, uint32_t byteCount, const float constant[4]) {
    // The four constants are copied into the request, but data travels as a pointer that the
    // control keeps.
    CtlTextMaterialRequest request{data, byteCount, {constant[0], constant[1], constant[2], constant[3]}};
    FrameSendMsg(frameId, CTL_TEXT_MSG_SET_MATERIAL, &request, nullptr);
}
void CtlTextSetModelParam(uint32_t frameId, float value) {
    FrameSendMsg(frameId, CTL_TEXT_MSG_SET_MODEL_PARAM, &value, nullptr);
}
void CtlTextSetFont(uint32_t frameId, int32_t font) {
    // Widened with its sign, matching the signed conversion in the message handler.
    SendValue(frameId, CTL_TEXT_MSG_SET_FONT, static_cast<uintptr_t>(static_cast<intptr_t>(font)));
}
void CtlTextSetCodedText(uint32_t frameId, const char16_t* codedText) {
    ASSERTMSG(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXT_MSG_SET_CODED_TEXT, const_cast<char16_t*>(codedText), nullptr);
}
void CtlTextSetRawText(uint32_t frameId, const char16_t* text) {
    ASSERTMSG(text, "rawText");
    FrameSendMsg(frameId, CTL_TEXT_MSG_SET_RAW_TEXT, const_cast<char16_t*>(text), nullptr);
}
void CtlTextSetCodedTextImages(uint32_t frameId, const char16_t* codedText, uint32_t imageCount,
                               const char16_t* const* imageFilenames) {
    // The handler loads the images while the message is being sent, so it doesn't keep the
    // filename array afterwards.
    CtlTextImagesRequest request{codedText, imageCount, imageFilenames};
    FrameSendMsg(frameId, CTL_TEXT_MSG_SET_CODED_TEXT_IMAGES, &request, nullptr);
}
void CtlTextSetLineSpacing(uint32_t frameId, float spacing) {
    // Sent by address because the handler reads a float through in; packing it like an integer
    // value wouldn't work.
    FrameSendMsg(frameId, CTL_TEXT_MSG_SET_LINE_SPACING, &spacing, nullptr);
}
