// The game's edit box and input-method windows.

#include "Vara/Ui/Controls/CtlEditBox.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlGameBase.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlVideoText.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace {

// Wraps an engine edit in a box with the game's background and border, and reskins the windows
// that editing and input methods open. The box creates the inner edit as its child, insets it by
// the padding and passes its extended notifications up, while CtlEditBoxProc passes extended
// messages down. The inner edit's messages go through DrawHook first, which asks the parent box
// for the text colour and draws text, caret, highlight and input-method indicator. The other
// window procs answer the class query with a base class, change a few messages and leave the rest
// to that base.
constexpr float PAD_X = 6, PAD_Y = 3;
constexpr uint32_t ART_BOX = 0x302F6;
constexpr uint32_t IME_CELLS_PER_ROW = 7;  // 17 x 17 cells in the 128 x 128 texture
constexpr float IME_CELL = 17;

// The shared caret, highlight and indicator art: held while either inner
// class (the plain and the auto-completing edit) is registered, so that a
// screen with both kinds of box holds them once.
unsigned s_resourceUsers = 0;

// The outer box. Its only own state is the text colour; the text itself belongs to the inner edit,
// which is looked up by child code on each use and may be absent, so callers of Edit() test for 0.
class CtlEditBoxCtl final : public CCtlController, public ICtlEditBox {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_MOUSE_FOCUS_MOVED};

    void OnCreate(void* createParam) override {
        // Testing against ~0u reads the whole style word. Only the bits in the inner mask reach
        // the edit, and 0x20 is set on it regardless of the box's styles.
        const uint32_t inner = (FrameTestStyles(m_frameId, ~0u) & CTL_EDIT_BOX_INNER_STYLES) | 0x20;
        // The inner class is fixed here. Changing the auto-complete style later would change what
        // IsAutoComplete answers, but not the edit that already exists.
        const FrameProc proc = IsAutoComplete() ? CtlEditBoxAutoCompleteProc : CtlEditBoxDrawHookProc;
        const uint32_t edit = FrameCreate(m_frameId, inner, CTL_EDIT_BOX_CHILD_EDIT, proc, createParam);
        if (edit)
            FrameSetMouseInput(edit, 257);
    }
    void OnDestroy() override { CtlArtForget(m_frameId); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        const uint32_t edit = Edit();
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
        case FRAME_MSG_ENABLE:
            if (edit)
                FrameEnable(edit, CtlMsgUnsigned(in) != 0);
            break;
        case FRAME_MSG_FOCUS:
            // Only gaining focus is passed on, so that focusing the box puts the keyboard in the
            // edit.
            if (CtlMsgUnsigned(in) && edit)
                FrameSetFocus(edit);
            break;
        case FRAME_MSG_NOTIFY: {
            const auto* r = static_cast<const FrameNotifyRecord*>(in);
            if (r->childCode != CTL_EDIT_BOX_CHILD_EDIT)
                break;
            // The background's opacity can depend on the edit's key focus, so the box must redraw
            // when that changes.
            if (r->notifyId == CTL_EDIT_NOTIFY_FOCUS || r->notifyId == CTL_EDIT_NOTIFY_UNFOCUS)
                FrameInvalidate(m_frameId);
            // Sent again under the box's own frame, so the box's parent hears from the box and not
            // from a grandchild. Notifications below FRAME_NOTIFY_EX stop here.
            if (r->notifyId >= FRAME_NOTIFY_EX)
                FrameNotify(m_frameId, r->notifyId, r->value, r->data);
            break;
        }
        case FRAME_MSG_MOUSE_FOCUS_MOVED: {
            const auto* r = static_cast<const FrameFocusMovedRecord*>(in);
            // Both ids are compared because the box must redraw when the mouse enters the edit and
            // when it leaves; moves between other frames are ignored.
            if (edit && (r->newId == edit || r->oldId == edit))
                FrameInvalidate(m_frameId);
            break;
        }
        default: break;
        }
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        const uint32_t edit = Edit();
        if (!edit)
            return;
        // Without a background there is no padding either; OnArrange makes the same choice, and
        // the two must agree or the edit gets a different size from the one it asked for.
        if (HasNoBackground()) {
            *record->nativeSize = FrameMeasure(edit, Coord2f{record->maxWidth, record->maxHeight});
            return;
        }
        // The floor keeps the offered size positive: a maximum width of 10 less 12 of padding
        // would be -2 and becomes 0.01. An inner size of 100 by 14 is reported as 112 by 20.
        const Coord2f inner = FrameMeasure(edit, Coord2f{std::max(0.01f, record->maxWidth - 2 * PAD_X),
                                                         std::max(0.01f, record->maxHeight - 2 * PAD_Y)});
        *record->nativeSize = Coord2f{inner.x + 2 * PAD_X, inner.y + 2 * PAD_Y};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameInvalidate(m_frameId);
        if (const uint32_t edit = Edit()) {
            Rect2f r = record->content;
            if (!HasNoBackground())
                r = Rect2f{r.x0 + PAD_X, r.y0 + PAD_Y, r.x1 - PAD_X, r.y1 - PAD_Y};
            // In a box smaller than its padding the inset would turn the rect inside out: 0 to 10
            // becomes 6 to 4, which is clamped to the empty span 6 to 6.
            r.x1 = std::max(r.x0, r.x1);
            r.y1 = std::max(r.y0, r.y1);
            FrameSetRect(edit, r);
        }
    }

    bool HasNoBackground() const override {
        return FrameTestStyles(m_frameId, CTL_EDIT_BOX_STYLE_NO_BACKGROUND) != 0;
    }
    bool IsAutoComplete() const override { return FrameTestStyles(m_frameId, CTL_EDIT_BOX_STYLE_AUTO_COMPLETE) != 0; }
    uint32_t GetColor() const override { return m_color; }
    void SetColor(uint32_t color) override {
        m_color = color;
        // The colour is read only when the edit draws its text, so the edit is invalidated and not
        // the box.
        if (const uint32_t edit = Edit())
            FrameInvalidate(edit);
    }

    // Opacity of background and border. It is 1 unless the dim style is set; with that style it is
    // 1 with key focus, 0.75 under the mouse and 0.5 otherwise. A missing edit counts as 1.
    float Opacity() const {
        const uint32_t edit = Edit();
        if (!FrameTestStyles(m_frameId, CTL_EDIT_BOX_STYLE_DIM_UNFOCUSED) || !edit || FrameHasKeyFocus(edit))
            return 1.0f;
        return FrameHasMouseFocus(edit) ? 0.75f : 0.5f;
    }

private:
    uint32_t Edit() const { return FrameGetChild(m_frameId, CTL_EDIT_BOX_CHILD_EDIT); }

    void Draw(const Rect2f& r) {
        CtlArtBeginContent(m_frameId);
        if (HasNoBackground())
            return;
        const float f = Opacity();
        // Truncates: 0.75 gives 191 and 0.5 gives 127. The same alpha goes on the white tint of
        // the box art and on the black border, so both fade together.
        const uint32_t alpha = static_cast<uint32_t>(255 * f);
        CtlArtAddFiles(m_frameId, 0, r, alpha << 24 | 0xFFFFFF, 2, {ART_BOX}, Coord2f{1, 1});
        Ui::UiCommonAddTiledBorder(m_frameId, r, alpha << 24, 1);
    }

    uint32_t m_color = CTL_EDIT_BOX_TEXT_COLOR;
};

// Finds the box around an inner edit. The class test is what makes the cast valid; an edit under
// another kind of parent gives null, which text drawing asserts against.
CtlEditBoxCtl* BoxOfEdit(uint32_t editId) {
    const uint32_t box = FrameGetParent(editId);
    if (!box || !FrameHasClass(box, CtlEditBoxProc))
        return nullptr;
    return static_cast<CtlEditBoxCtl*>(FrameGetInstance(box));
}

// The shared look of the inner edits; true when the message was the hook's.
bool DrawHook(const FrameMsgHeader* hdr, void* in, void* out) {
    const uint32_t edit = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTER:
        // Two classes share this hook and each registers once, so the count may be at most 1 on
        // entry.
        ASSERTMSG(s_resourceUsers < 2, "!s_editCaretMaterial");
        ++s_resourceUsers;
        return true;
    case FRAME_MSG_CLASS_RELEASE:
        // The count is unsigned, so a release at 0 must not decrement it.
        if (s_resourceUsers)
            --s_resourceUsers;
        return true;
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(edit);
        // Returning false lets the base class go on to produce the edit's content, after the art
        // pass has been begun.
        return false;
    case FRAME_MSG_DESTROY: CtlArtForget(edit); return false;
    case FRAME_MSG_ENABLE: FrameInvalidate(edit); return false;
    case CTL_EDIT_MSG_DRAW_TEXT: {
        const CtlEditBoxCtl* box = BoxOfEdit(edit);
        ASSERTMSG(box, "instance != NULL");
        const auto* run = static_cast<const FrameTextMsgRecord*>(in);
        // The hint colour wins over the disabled colour, and that over the box's own. A nonzero
        // values[2] marks the run as a hint.
        const uint32_t color = run->values[2]                     ? CTL_EDIT_BOX_HINT_COLOR
                               : !FrameIsEffectivelyEnabled(edit) ? CTL_EDIT_BOX_DISABLED_COLOR
                                                                  : box->GetColor();
        // A colour with zero alpha adds no text, but the run is still recorded below.
        if (color >> 24)
            FrameAddContentText(edit, run->text, run->length, run->rect, run->values[0], CtlEditGetFont(edit), 6, color,
                                nullptr, 6);
        // What the run was drawn in, for tools and tests: a record only, a
        // quad in the text's colour would cover the text.
        CtlArtRecordPiece(edit, 6, run->rect, color);
        return true;
    }
    case FRAME_MSG_CONTENT_FILL: {
        const auto* f = static_cast<const FrameContentFillRecord*>(in);
        // Kind 1 is the caret, 13 the highlight and 12 the input-method indicator, which shows
        // only with key focus. Other kinds draw nothing, and since true is returned for all of
        // them the base class does not fill them either.
        if (f->kind == 1) {
            CtlArtAddFiles(edit, f->layer, f->rect, CTL_EDIT_BOX_CARET_COLOR, 1, {}, Coord2f{4, 4});
        } else if (f->kind == 13) {
            CtlArtAddFiles(edit, f->layer, f->rect, CTL_EDIT_BOX_HIGHLIGHT_COLOR, 13, {}, Coord2f{4, 4});
        } else if (f->kind == 12 && FrameHasKeyFocus(edit)) {
            uint32_t language = 0, mode = 0;
            CtlUiGetImeState(&language, &mode);
            const int32_t cell = CtlEditBoxImeCell(language, mode);
            if (cell >= 0) {
                FrameContentParams params;
                params.SetLayer(f->layer);
                params.SetModelRect(f->rect);
                params.materialDims = Coord2f{128, 128};
                // Rows count from the top of the texture, while the rect's vertical coordinate
                // runs the other way, hence the 1 - v. Cell 10 is column 3, row 1: u runs from
                // 51/128 to 68/128 and the vertical span from 94/128 to 111/128.
                const float u = static_cast<float>(cell % IME_CELLS_PER_ROW) * IME_CELL / 128;
                const float v = static_cast<float>(cell / IME_CELLS_PER_ROW) * IME_CELL / 128;
                params.SetTextureRects(Rect2f{u, 1 - v - IME_CELL / 128, u + IME_CELL / 128, 1 - v});
                params.SetModelParam(static_cast<float>(cell));
                CtlArtAddQuad(edit, &params, 12, &CTL_EDIT_BOX_IME_ART, 1);
            }
        }
        return true;
    }
    case CTL_EDIT_MSG_QUERY_CAPS_WARNING: {
        // Static because the answer carries a pointer into this buffer, which must outlive the
        // call. All edits share it, and each query fills it with the same text.
        static TArray<char16_t> caps;
        TextSetBufferStr(&caps, CTL_EDIT_BOX_CAPS_TEXT);
        auto* warning = static_cast<CtlEditCapsWarning*>(out);
        warning->createParam = caps.begin();
        warning->proc = CtlEditBoxTextWindowProc;
        return true;
    }
    case CTL_EDIT_MSG_QUERY_CHILD_PROCS: {
        ASSERTMSG(out, "param");
        auto* procs = static_cast<CtlEditChildProcs*>(out);
        procs->candidates = CtlGameImeCandProc;
        procs->reading = CtlEditBoxImeCandWindowProc;
        procs->scrollBar = CtlGameScrollProc;
        return true;
    }
    default: return false;
    }
}

// Frames painted with this must call CtlArtForget when they are destroyed, as the procs below do.
void DarkBackground(uint32_t frameId, const FrameContentRecord* record) {
    CtlArtBeginContent(frameId);
    CtlArtAddFiles(frameId, 0, record->rect, CTL_EDIT_BOX_DARK, 2, {}, Coord2f{4, 4});
}

}  // namespace

// Extended messages skip the box's instance and go to the inner edit, so the CtlEdit functions can
// be called with the box's id. They are dropped when there is no edit. Messages without a frame id
// go to the instance code whatever their number.
void CtlEditBoxProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->frameId) {
        if (const uint32_t edit = FrameGetChild(hdr->frameId, CTL_EDIT_BOX_CHILD_EDIT))
            FrameSendMsg(edit, hdr->msgId, in, out);
        return;
    }
    TCtlInstance<CtlEditBoxCtl>::Proc(hdr, in, out);
}

// Skin over the engine's plain edit: what DrawHook does not claim goes on to the base named in the
// class query.
void CtlEditBoxDrawHookProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        CtlAnswerBaseWithParam(in, CtlEditProc);
        return;
    }
    if (!DrawHook(hdr, in, out))
        FrameDefaultProc(hdr, in, out);
}

void CtlEditBoxAutoCompleteProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        CtlAnswerBaseWithParam(in, CtlEditAutoCompleteProc);
        return;
    }
    // Answered here because only the auto-completing edit asks for a list; the drawing is shared
    // with the plain edit through DrawHook.
    if (hdr->msgId == CTL_EDIT_AUTO_COMPLETE_MSG_QUERY_LIST) {
        auto* list = static_cast<CtlEditAutoCompleteList*>(out);
        list->itemProc = CtlTextSelectableGameProc;
        list->listProc = CtlEditBoxPopupProc;
        list->xOffset = 0;
        list->widthAdjust = 0;
        list->offsetAbove = list->offsetBelow = 0;
        list->maxHeight = 100;
        return;
    }
    if (!DrawHook(hdr, in, out))
        FrameDefaultProc(hdr, in, out);
}

// The backdrop is added first and the message still goes on to the text control, which adds its
// words after it.
void CtlEditBoxTextWindowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: CtlAnswerBaseWithParam(in, CtlTextProc); return;
    case FRAME_MSG_CONTENT: DarkBackground(hdr->frameId, static_cast<const FrameContentRecord*>(in)); break;
    case FRAME_MSG_DESTROY: CtlArtForget(hdr->frameId); break;
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}

void CtlEditBoxPopupProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT)
        DarkBackground(hdr->frameId, static_cast<const FrameContentRecord*>(in));
    if (hdr->msgId == FRAME_MSG_DESTROY)
        CtlArtForget(hdr->frameId);
    // Everything goes on to the page proc instead of FrameDefaultProc, so the popup also takes
    // over its class answer and its scroll bar.
    CtlImeCandPageProc(hdr, in, out);
}

void CtlGameImeCandProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: CtlAnswerBaseWithParam(in, CtlImeCandProc); return;
    case FRAME_MSG_CONTENT: DarkBackground(hdr->frameId, static_cast<const FrameContentRecord*>(in)); break;
    case FRAME_MSG_DESTROY: CtlArtForget(hdr->frameId); break;
    case CTL_IME_CAND_MSG_QUERY_STYLE: {
        // Filled by position, five procs and then six numbers, so this list must follow the field
        // order of CtlImeCandStyle.
        ASSERTMSG(out, "param");
        *static_cast<CtlImeCandStyle*>(out) = CtlImeCandStyle{
            CtlImeCandNextProc, CtlImeCandPrevProc, CtlImeCandItemProc, CtlGameScrollProc, CtlImeCandTextProc,
            2, 3, 6, 16, 60, 24};
        return;
    }
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}

// A skin over the engine's window: the dark backdrop replaces the engine's
// plain background (fill kind 0); the strings and the selected string's
// highlight (kind 1) stay the engine's.
void CtlEditBoxImeCandWindowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: CtlAnswerBaseWithParam(in, CtlImeReadingProc); return;
    case FRAME_MSG_CONTENT_FILL:
        if (static_cast<const FrameContentFillRecord*>(in)->kind == 0)
            return;
        break;
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(hdr->frameId);
        CMaterialCache* cache = MaterialCacheGet();
        // Until the material cache is initialized there is no material; the quad is then added
        // with a null one.
        GrMaterial* material = cache->IsInitialized() ? cache->GetSolidMaterial(CTL_EDIT_BOX_DARK, 2) : nullptr;
        FrameContentParams params;
        params.SetLayer(0);
        if (material)
            params.SetMaterialDefault(material);
        params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
        CtlArtAddMaterialQuad(hdr->frameId, &params, 2, 0, material);
        // The reference obtained from the cache is given back only after the quad has been added.
        if (material)
            material->Release();
        break;
    }
    case FRAME_MSG_DESTROY: CtlArtForget(hdr->frameId); break;
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}

namespace {
// Shared by the two page buttons, which differ only in their label. The label is set on the
// created message, when the frame exists to receive it.
void PageButtonProc(const FrameMsgHeader* hdr, void* in, void* out, const char16_t* label) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        CtlAnswerBaseWithParam(in, CtlBtnNormalProc);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CREATED)
        CtlBtnSetDecodedText(hdr->frameId, label);
    FrameDefaultProc(hdr, in, out);
}
}  // namespace

void CtlImeCandNextProc(const FrameMsgHeader* hdr, void* in, void* out) { PageButtonProc(hdr, in, out, u">"); }
void CtlImeCandPrevProc(const FrameMsgHeader* hdr, void* in, void* out) { PageButtonProc(hdr, in, out, u"<"); }

void CtlImeCandItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        CtlAnswerBaseWithParam(in, CtlTextSelectableGameProc);
        return;
    }
    // Changes the caller's record in place, so the base class, which runs next, sees bit 0 of
    // values[1] set while the other bits stay as they were.
    if (hdr->msgId == CTL_TEXT_SELECTABLE_MSG_DRAW_NUMBER && in)
        static_cast<FrameTextMsgRecord*>(in)->values[1] |= 1;
    FrameDefaultProc(hdr, in, out);
}

void CtlImeCandTextProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        CtlAnswerBaseWithParam(in, CtlTextProc);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CREATED)
        CtlTextSetDrawFlags(hdr->frameId, 17);
    FrameDefaultProc(hdr, in, out);
}

// Page of a scrolling view. It answers two queries, the base class and the scroll bar's proc, and
// CtlEditBoxPopupProc builds on it.
void CtlImeCandPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: CtlAnswerBaseWithParam(in, CtlViewBaseProc); return;
    case CTL_VIEW_MSG_QUERY_SCROLL_PROC: *static_cast<FrameProc*>(out) = CtlGameScrollProc; return;
    default: FrameDefaultProc(hdr, in, out); return;
    }
}

// The cast goes through the concrete class because ICtlEditBox is its second base and lies at
// another address than the object's start. The class is not checked, so the id must belong to an
// edit box.
ICtlEditBox* CtlEditBoxGet(uint32_t frameId) { return static_cast<CtlEditBoxCtl*>(FrameGetInstance(frameId)); }
uint32_t CtlEditBoxGetEdit(uint32_t frameId) { return FrameGetChild(frameId, CTL_EDIT_BOX_CHILD_EDIT); }

// Picks the indicator's cell in the texture, or -1 for none. With a mode below 0x10000, zero gives
// cell 0 and anything else the cell numbered like the language: language 3 with mode 1 gives cell
// 3.
int32_t CtlEditBoxImeCell(uint32_t language, uint32_t conversionMode) {
    if (language == 0 || language == 5)
        return -1;
    if (conversionMode < 0x10000)
        return conversionMode ? static_cast<int32_t>(language) : 0;
    // The mode is the input method's word: a high word only Chinese input
    // methods give, naming a cell the indicator art has; else no indicator.
    DATA_CHECK(language == IME_LANG_CHT || language == IME_LANG_CHS, -1,
               "input method: conversion mode %08x for language %u", conversionMode, language);
    // The high word is an offset into the language's own run of cells: mode 0x20000 gives 2 + 4 =
    // 6 for IME_LANG_CHT and 2 + 15 = 17 for IME_LANG_CHS.
    const uint32_t cell = (conversionMode >> 16) + (language == IME_LANG_CHT ? 4 : 15);
    // The grid has 49 cells, so the largest high word accepted is 44 for IME_LANG_CHT and 33 for
    // IME_LANG_CHS.
    DATA_CHECK(cell < IME_CELLS_PER_ROW * IME_CELLS_PER_ROW, -1, "input method: conversion mode %08x", conversionMode);
    return static_cast<int32_t>(cell);
}

// The id must belong to a live edit box, since the instance is used without a test.
float CtlEditBoxOpacity(uint32_t frameId) {
    return static_cast<CtlEditBoxCtl*>(FrameGetInstance(frameId))->Opacity();
}

uint32_t CtlEditBoxBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect, const char16_t* text) {
    const uint32_t box = FrameCreate(parentId, 0, childCode, CtlEditBoxProc, nullptr);
    FrameSetRect(box, rect);
    // The text is set through the box's id; CtlEditBoxProc carries the message to the inner edit.
    // Null leaves the edit as it was created.
    if (text)
        CtlEditSetText(box, text);
    return box;
}
