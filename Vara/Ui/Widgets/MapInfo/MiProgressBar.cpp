// The map progress bar.

#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlProgress.h"

namespace Ui::MapInfo {

namespace {

constexpr float BAR_GAP = 6.0f;
constexpr float TITLE_HEIGHT = 18.0f;
constexpr float BAR_MIN_WIDTH = 160.0f;
constexpr uint32_t CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;

}  // namespace

void CMiProgressBar::OnCreate(void*) { FrameSetMouseInput(m_frameId, 0); }

float CMiProgressBar::GetValue() const {
    const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS);
    return progress ? CtlProgressGetRatio(progress) : 0.0f;
}

void CMiProgressBar::Reset() {
    m_type = MI_BAR_NOT_SET;
    m_icon = 0;
    m_iconSize = MI_BAR_ICON_SIZE;
    FrameDestroyChildren(m_frameId);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

void CMiProgressBar::SetTitle(const char16_t* codedText) {
    uint32_t title = FrameGetChild(m_frameId, MI_BAR_CHILD_TITLE);
    if (!title) {
        title = FrameCreate(m_frameId, CHILD_STYLES, MI_BAR_CHILD_TITLE, CtlTextProc, nullptr);
        CtlTextSetColor(title, MI_BAR_COLOR_TEXT);
    }
    CtlTextSetCodedText(title, codedText && codedText[0] ? codedText : TextEncodeStr(MI_BAR_TEXT_EMPTY).words);
    FrameInvalidateMeasure(m_frameId);
}

void CMiProgressBar::InitMapCompletion(bool hasMap, const TextCoded& mapName, const UiMapCompletion& completion,
                                       bool flag) {
    ASSERTMSG(m_type == MI_BAR_NOT_SET, "m_type == TYPE_NONE");
    if (m_type != MI_BAR_NOT_SET)
        Reset();
    m_type = hasMap ? MI_BAR_MAP_COMPLETION : MI_BAR_MAP_COMPLETION_NO_MAP;
    if (!hasMap)
        SetTitle(TextEncodeStr(MI_BAR_TEXT_NO_MAP).words);
    else if (mapName.IsEmpty())
        SetTitle(nullptr);
    else if (flag)
        SetTitle(TextEncodeStr(MI_BAR_TEXT_FLAG).words);
    else
        SetTitle(TextEncodeStrWithParams(MI_BAR_TEXT_MAP, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, mapName)}).words);
    const CtlProgressValue value{completion.done, completion.total, 0, completion.total};
    const uint32_t progress = FrameCreate(m_frameId, CHILD_STYLES | CTL_PROGRESS_STYLE_FRACTION, MI_BAR_CHILD_PROGRESS,
                                          CtlProgressProc, const_cast<CtlProgressValue*>(&value));
    CtlProgressColors colors;
    CtlProgressStyleInit(&colors);
    colors.text = MI_BAR_COLOR_TEXT;
    colors.mainFill = hasMap ? MI_BAR_COLOR_MAP : MI_BAR_COLOR_NO_MAP;
    CtlProgressSetColors(progress, colors);
    FrameSetMouseInput(progress, FRAME_MOUSE_HOVER);
    if (!hasMap) {
        m_icon = MI_BAR_ICON_NO_MAP;
        m_iconSize = 128.0f;
    } else {
        m_icon = completion.done >= completion.total ? MI_BAR_ICON_DONE : MI_BAR_ICON_MAP;
        m_iconSize = MI_BAR_ICON_SIZE;
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void CMiProgressBar::OnMeasure(FrameMeasureRecord* record) {
    ASSERTMSG(m_type != MI_BAR_NOT_SET, "Type not set (did you call Initialize when you made this frame?)");
    const float width = std::max(BAR_MIN_WIDTH, record->maxWidth > 0 ? record->maxWidth : BAR_MIN_WIDTH);
    *record->nativeSize = {width, std::max(MI_BAR_ICON_SIZE, TITLE_HEIGHT + CTL_PROGRESS_BAR_HEIGHT)};
}

void CMiProgressBar::OnArrange(FrameArrangeRecord* record) {
    // The icon at the left (drawn by the bar), the title over the bar to its
    // right (frame y grows upward).
    const float x = MI_BAR_ICON_SIZE + BAR_GAP, w = std::max(0.0f, record->width - x);
    if (const uint32_t title = FrameGetChild(m_frameId, MI_BAR_CHILD_TITLE))
        FrameSetPosSize(title, {x, record->height - TITLE_HEIGHT}, {w, TITLE_HEIGHT});
    if (const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS))
        FrameSetPosSize(progress, {x, 0}, {w, CTL_PROGRESS_BAR_HEIGHT});
}

void CMiProgressBar::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT || !in)
        return;
    CtlArtBeginContent(m_frameId);
    if (!m_icon)
        return;
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    const float y = (r.y0 + r.y1 - MI_BAR_ICON_SIZE) / 2;
    CtlArtAddFiles(m_frameId, 0, {r.x0, y, r.x0 + MI_BAR_ICON_SIZE, y + MI_BAR_ICON_SIZE}, 0xFFFFFFFF, 2, {m_icon},
                   {m_iconSize, m_iconSize});
}

void MiProgressBarProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CMiProgressBar>::Proc(hdr, in, out);
}

CMiProgressBar* MapProgressBarCreate(uint32_t ownerId, uint32_t childCode, uint32_t style) {
    const uint32_t frame = FrameCreate(ownerId, style, childCode, MiProgressBarProc, nullptr);
    ASSERTMSG(frame, "ptr");
    return frame ? static_cast<CMiProgressBar*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace Ui::MapInfo
