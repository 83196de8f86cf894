// The game's tooltips.

#include "Vara/Ui/Controls/CtlTooltip.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlDialog.h"

namespace {

// Builds tooltips as nested frames: a dialog, in it a host, and in the host, as child 0, the
// content frame run by the caller's procedure. The creating functions differ in the content they
// choose; apart from CtlTooltipCreateContent, which leaves out the dialog, they go through
// CtlTooltipCreate, which also sets the dialog's look. Their parameters live on the callers'
// stacks and are read while the frames are being created. The host starts the tooltip at opacity
// 0, fades it in from a timer, and goes away with its content.
constexpr uint32_t HOST_BARE_STYLE = 0x200;
constexpr uint32_t TEXT_DRAW_FLAGS = 16;
constexpr int32_t TEXT_FONT = 22, TITLE_FONT = 21;
constexpr float TITLE_GAP = 10;

// The host's create parameter.
struct HostParam {
    FrameProc proc;
    void* createParam;
    uint32_t styles;
};

class TooltipHost final : public CCtlController {
public:
    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        const auto* param = static_cast<const HostParam*>(createParam);
        FrameCreate(m_frameId, param->styles | 0x20, 0, param->proc, param->createParam);
        // Creating the content can end the host, since a content frame that is destroyed takes the
        // host with it in OnFrameMsg. Without this test the opacity and the timer would be set for
        // a frame that is gone.
        if (!FrameIsValid(m_frameId))
            return;
        // The timer set next comes back to OnFrameMsg as id 0 and starts the fade. Without it the
        // tooltip would stay invisible.
        FrameSetOpacity(Faded(), 0);
        FrameSetTimer(m_frameId, 0, 0);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // The content is measured against the tooltip's own width limit, not against the limits in
        // the record.
        if (const uint32_t content = FrameGetChild(m_frameId, 0))
            *record->nativeSize = FrameMeasure(content, Coord2f{CTL_TOOLTIP_MAX_WIDTH, SIZE_LIMIT});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        if (const uint32_t content = FrameGetChild(m_frameId, 0)) {
            Rect2f area = record->content;
            FrameMarginsParams params{};
            FrameSetMargins(content, FRAME_MARGINS_PLACE_CENTER, &area, &params);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        if (msgId == FRAME_MSG_TIMER && static_cast<const FrameTimerRecord*>(in)->id == 0) {
            FrameTweenOpacity(Faded(), 0, 1, 0, 0);
        } else if (msgId == FRAME_MSG_NOTIFY) {
            const auto* record = static_cast<const FrameNotifyRecord*>(in);
            // A host without content closes itself. When the host is already being destroyed its
            // child goes too, and the last test keeps that from starting a second destruction
            // inside the first.
            if (record->childCode == 0 && record->notifyId == FRAME_NOTIFY_DESTROYING &&
                !FrameIsDestroying(m_frameId))
                FrameDestroy(m_frameId);
        }
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        (void)in;
        if (hdr->msgId == CTL_TOOLTIP_MSG_GET_CONTENT && out)
            *static_cast<uint32_t*>(out) = FrameGetChild(m_frameId, 0);
    }

private:
    // A bare host fades itself. Otherwise the frame around it is faded, so that background and
    // border appear together with the content.
    uint32_t Faded() const {
        return FrameTestStyles(m_frameId, HOST_BARE_STYLE) ? m_frameId : FrameGetParent(m_frameId);
    }
};

// Two lines, one above the other with a gap, each in its own font.
class LinesContent : public CCtlController {
public:
    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        Create(*static_cast<const CtlTooltipLines*>(createParam), false);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f limits{record->maxWidth, record->maxHeight};
        const Coord2f first = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), limits);
        const Coord2f second = FrameMeasureOrZero(FrameGetChild(m_frameId, 1), limits);
        *record->nativeSize = Coord2f{std::max(first.x, second.x), first.y + m_gap + second.y};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f area = record->content;
        const uint32_t flags = FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL;
        FrameMarginsParams params{};
        if (const uint32_t first = FrameGetChild(m_frameId, 0))
            FrameSetMargins(first, flags, &area, &params);
        // The first line has used up the top of the area, and y1 is the upper edge, so the gap
        // comes off there. The lower bound keeps the area from turning over: with 6 left and a gap
        // of 10, the height becomes 0 and not -4.
        area.y1 = std::max(area.y0, area.y1 - m_gap);
        FrameMarginsParams secondParams{};
        if (const uint32_t second = FrameGetChild(m_frameId, 1))
            FrameSetMargins(second, flags, &area, &secondParams);
    }

protected:
    // keepSecond: the second line's frame is made even without a text.
    void Create(const CtlTooltipLines& lines, bool keepSecond) {
        m_gap = lines.gap;
        const uint32_t first = FrameCreate(m_frameId, 48, 0, CtlDialogTextProc, const_cast<char16_t*>(lines.first));
        CtlTextSetFont(first, lines.firstFont);
        if (!lines.second && !keepSecond)
            return;
        const uint32_t second = FrameCreate(m_frameId, 48, 1, CtlDialogTextProc, const_cast<char16_t*>(lines.second));
        CtlTextSetFont(second, lines.secondFont);
    }

private:
    float m_gap = 0;
};

class TitledContent final : public LinesContent {
public:
    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        // The parameter is an array of two pointers, title and then body, as
        // CtlTooltipCreateCustom lays it out. With a null body the second frame is made all the
        // same.
        const auto* texts = static_cast<const char16_t* const*>(createParam);
        Create(CtlTooltipLines{texts[0], texts[1], TITLE_FONT, TEXT_FONT, TITLE_GAP}, true);
    }
};

void ApplyTextLook(uint32_t content) {
    // The settings below are meant for dialog text, so a missing content or one with another
    // procedure is left alone.
    if (!content || !FrameHasClass(content, CtlDialogTextProc))
        return;
    CtlTextSetDrawFlags(content, TEXT_DRAW_FLAGS);
    CtlTextSetFont(content, TEXT_FONT);
}

}  // namespace

void CtlTooltipHostProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TooltipHost>::Proc(hdr, in, out);
}

void CtlTooltipTitledProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TitledContent>::Proc(hdr, in, out);
}

void CtlTooltipLinesProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<LinesContent>::Proc(hdr, in, out);
}

void CtlTooltipApplyDialogStyle(uint32_t dialogId) {
    CtlDialogSetBackgroundBase(dialogId, 34);
    CtlDialogSetBackgroundMask(dialogId, 6);
    CtlDialogSetBackgroundMask2(dialogId, 6);
    CtlDialogSetBackgroundWipe(dialogId, 1);
    CtlDialogSetBorder(dialogId, 3);
    CtlDialogSetContentMargins(dialogId, Rect2f{5, 5, 5, 5});
}

uint32_t CtlTooltipCreate(uint32_t parentId, uint32_t childCode, const CtlTooltipContent& content) {
    // This can live on the stack because the host reads it in OnCreate, before the creating call
    // returns.
    HostParam param{content.proc, content.createParam, content.styles};
    const uint32_t dialog = CtlDialogCreate(parentId, FRAME_STYLE_TOOLTIP, childCode, 0, CtlTooltipHostProc, &param);
    // If no dialog is left after creation, the styling is skipped and the caller gets 0.
    if (!FrameIsValid(dialog))
        return 0;
    if (content.proc == CtlDialogTextProc)
        ApplyTextLook(CtlTooltipGetContentFrame(dialog));
    CtlTooltipApplyDialogStyle(dialog);
    return dialog;
}

uint32_t CtlTooltipCreateText(uint32_t parentId, uint32_t childCode, const CtlTooltipText& text) {
    return CtlTooltipCreate(parentId, childCode,
                            CtlTooltipContent{text.styles, CtlDialogTextProc, const_cast<char16_t*>(text.text)});
}

uint32_t CtlTooltipCreateCustom(uint32_t parentId, uint32_t childCode, const char16_t* title, const char16_t* body,
                                uint32_t contentStyles) {
    // The array lasts just for this call, which is enough: TitledContent takes both pointers out
    // of it in OnCreate.
    const char16_t* texts[2] = {title, body};
    return CtlTooltipCreate(parentId, childCode, CtlTooltipContent{contentStyles, CtlTooltipTitledProc, texts});
}

uint32_t CtlTooltipCreateLines(uint32_t parentId, uint32_t childCode, const CtlTooltipLines& lines) {
    return CtlTooltipCreate(parentId, childCode,
                            CtlTooltipContent{0, CtlTooltipLinesProc, const_cast<CtlTooltipLines*>(&lines)});
}

uint32_t CtlTooltipCreateContent(uint32_t parentId, uint32_t childCode, const CtlTooltipContent& content) {
    // 0x240 includes 0x200, HOST_BARE_STYLE, so Faded picks the host itself and leaves the
    // caller's parent frame alone.
    HostParam param{content.proc, content.createParam, content.styles};
    const uint32_t host = FrameCreate(parentId, 0x240, childCode, CtlTooltipHostProc, &param);
    if (content.proc == CtlDialogTextProc && FrameIsValid(host))
        ApplyTextLook(FrameGetChild(host, 0));
    return host;
}

uint32_t CtlTooltipGetContentFrame(uint32_t dialogId) {
    // Starts at 0, so a frame that does not answer the message reads as having no content.
    uint32_t content = 0;
    FrameSendMsg(dialogId, CTL_TOOLTIP_MSG_GET_CONTENT, nullptr, &content);
    return content;
}
