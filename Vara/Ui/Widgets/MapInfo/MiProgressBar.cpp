// The map progress bar.

#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/UiContext.h"

namespace Ui::MapInfo {

namespace {

constexpr float BAR_GAP = 6.0f;
constexpr float TITLE_HEIGHT = 18.0f;
constexpr float BAR_MIN_WIDTH = 160.0f;
constexpr uint32_t CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr float TOGGLE_SIZE = 18.0f;

void SetText(TArray<char16_t>* out, const char16_t* codedText) {
    out->Clear();
    if (!codedText)
        return;
    while (*codedText)
        out->Add(*codedText++);
    out->Add(0);
}

// Kinds 0 and 1 a round pip, 2 a tall one, others none.
Coord2f PipSize(uint32_t kind) { return kind <= 1 ? Coord2f{32, 32} : kind == 2 ? Coord2f{16, 32} : Coord2f{0, 0}; }

// The round pip is the middle square of the third cell (64 x 64, counted
// from the top left) of its 256 x 256 art; the tall one its whole art.
void SetPipArt(uint32_t pip, uint32_t kind) {
    CtlArtImage* image = CtlArtImageGet(pip);
    if (!image)
        return;
    if (kind <= 1) {
        image->SetFile(MI_BAR_PIP_ART_ROUND);
        image->SetSize({256, 256});
        image->SetImageRect({2 * 64 + 16, 16, 2 * 64 + 48, 48});
    } else if (kind == 2) {
        image->SetFile(MI_BAR_PIP_ART_TALL);
        image->SetSize({16, 32});
    }
}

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
    m_pips.Clear();
    m_pipRange = -1.0f;
    m_nextPip = -1;
    m_iconIndex = 0;
    m_iconHover = false;
    m_barHover = false;
    m_buttonFlag = MI_BAR_FLAG_NONE;
    m_barTooltip.Clear();
    m_iconTooltip.Clear();
    FrameSetMouseInput(m_frameId, 0);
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

void CMiProgressBar::CreateProgress(uint32_t fill, bool pending) {
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS));
    const CtlProgressValue value{0, 10000, 0, 10000};
    const uint32_t progress =
        FrameCreate(m_frameId, CHILD_STYLES | (pending ? uint32_t{CTL_PROGRESS_STYLE_EXTRA} : 0), MI_BAR_CHILD_PROGRESS,
                    CtlProgressProc, const_cast<CtlProgressValue*>(&value));
    CtlProgressColors colors;
    CtlProgressStyleInit(&colors);
    colors.text = MI_BAR_COLOR_TEXT;
    colors.mainFill = fill;
    if (pending)
        colors.extraFill = MI_BAR_COLOR_PENDING;
    CtlProgressSetColors(progress, colors);
    CtlProgressHideText(progress);
    FrameSetMouseInput(progress, FRAME_MOUSE_HOVER);
}

void CMiProgressBar::InitRewardCoordinator(bool first, const MiCoordinatorTier* tiers, unsigned count) {
    if (m_type != MI_BAR_NOT_SET)
        Reset();
    m_type = first ? MI_BAR_COORDINATOR_FIRST : MI_BAR_COORDINATOR_SECOND;
    // The icon is a button of its own: its hover shows the next pip, its
    // tooltip names the next tier.
    if (const uint32_t icon = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | CTL_BTN_ICON_STYLE_NO_BINDING,
                                          MI_BAR_CHILD_ICON, CtlBtnIconProc, nullptr))
        FrameSetMouseInput(icon, 0);
    m_iconIndex = 1;
    CreateProgress(first ? MI_BAR_COLOR_COORDINATOR : MI_BAR_COLOR_COORDINATOR_SECOND, !first);
    CreateToggle(first ? MI_BAR_FLAG_COORDINATOR_FIRST : MI_BAR_FLAG_COORDINATOR_SECOND);
    if (first && tiers) {
        ASSERTMSG(m_pips.Count() == 0, "m_pips.Count() == 0");
        // A pip at the end of each tier, as far as the bar has room for them.
        m_pipRange = 0;
        uint32_t kind = 0;
        for (unsigned i = 0; i < count && m_pips.Count() < MI_BAR_MAX_PIPS; ++i) {
            m_pipRange += tiers[i].amount;
            kind = tiers[i].kind == 0 ? 0 : tiers[i].kind == 1 ? 2 : kind;
            m_pips.Add(MiPip{m_pipRange, kind});
        }
        for (unsigned i = 0; i < m_pips.Count(); ++i)
            if (const uint32_t pip = FrameCreate(m_frameId, CHILD_STYLES, MI_BAR_CHILD_PIP_FIRST + i, CtlArtImageProc,
                                                 nullptr)) {
                FrameSetMouseInput(pip, 0);
                SetPipArt(pip, m_pips[i].kind);
            }
        FrameSetMouseInput(FrameGetChild(m_frameId, MI_BAR_CHILD_ICON), FRAME_MOUSE_HOVER);
    }
    RefreshIcon();
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void CMiProgressBar::CreateToggle(uint32_t flag) {
    m_buttonFlag = flag;
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_TOGGLE));
    if (FrameTestStyles(m_frameId, MI_BAR_STYLE_NO_BUTTON))
        return;
    const uint32_t toggle = FrameCreate(m_frameId, uint32_t{FRAME_STYLE_PARENT_ARRANGES} | CTL_BTN_STYLE_CHECK,
                                        MI_BAR_CHILD_TOGGLE, CtlBtnNormalProc, nullptr);
    if (!toggle)
        return;
    CtlBtnNormalSetToolTipText(toggle, TextEncodeStr(MI_BAR_TEXT_TOGGLE).words);
    CtlBtnSetChecked(toggle, flag < UI_FLAGS && CtlUiIsFlagSet(flag));
}

void CMiProgressBar::SetBarTooltip(const char16_t* codedText) {
    SetText(&m_barTooltip, codedText);
    if (codedText)
        FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    if (m_barHover)
        OpenBarTooltip();
}

void CMiProgressBar::OpenBarTooltip() {
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_TOOLTIP));
    if (m_barTooltip.Count())
        CtlTooltipCreateText(m_frameId, MI_BAR_CHILD_TOOLTIP, {m_barTooltip.Data(), 0});
}

void CMiProgressBar::SetIconTooltip(const char16_t* codedText) {
    SetText(&m_iconTooltip, codedText);
    if (const uint32_t icon = FrameGetChild(m_frameId, MI_BAR_CHILD_ICON)) {
        CtlBtnIconSetToolTipText(icon, codedText);
        if (codedText)
            FrameSetMouseInput(icon, FRAME_MOUSE_HOVER);
    }
}

void CMiProgressBar::SetIconIndex(uint32_t index) {
    // An index past the icons shows none.
    m_iconIndex = index < MI_BAR_COORDINATOR_ICONS ? index : 0;
    RefreshIcon();
}

void CMiProgressBar::RefreshIcon() {
    if (m_type == MI_BAR_COORDINATOR_FIRST)
        m_icon = m_iconIndex ? MI_BAR_COORDINATOR_ICON_FIRST + m_iconIndex - 1 : 0;
    else if (m_type == MI_BAR_COORDINATOR_SECOND)
        m_icon = MI_BAR_ICON_COORDINATOR_SECOND;
    else
        return;
    m_iconSize = MI_BAR_ICON_SIZE;
    if (const uint32_t icon = FrameGetChild(m_frameId, MI_BAR_CHILD_ICON)) {
        FrameShow(icon, m_icon != 0);
        if (m_icon) {
            const CtlArtName name = CtlArtFileName(m_icon);
            CtlBtnIconSetIcons(icon, CtlBtnIconSet{MI_BAR_ICON_SIZE, MI_BAR_ICON_SIZE, 0, 0, MI_BAR_ICON_SIZE,
                                                   MI_BAR_ICON_SIZE, name.chars, nullptr, nullptr, nullptr});
        }
    }
    FrameInvalidate(m_frameId);
}

void CMiProgressBar::SetProgress(float value, float range, float pending, uint32_t pipKind) {
    const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS);
    const float ratio = range > 0 ? std::clamp(value / range, 0.0f, 1.0f) : 0.0f;
    const float pendingRatio = range > 0 ? std::clamp((pending < 0 ? range : pending) / range, ratio, 1.0f) : ratio;
    if (progress) {
        if (m_type == MI_BAR_COORDINATOR_FIRST || m_type == MI_BAR_COORDINATOR_SECOND)
            CtlProgressSetSmoothTime(progress, ratio == 0 ? 0.0f : 0.3f);
        const uint32_t units = static_cast<uint32_t>(std::lround(ratio * 10000));
        const uint32_t extra = static_cast<uint32_t>(std::lround(pendingRatio * 10000)) - units;
        CtlProgressSetValueEx(progress, CtlProgressValue{units, 10000, extra, 10000});
    }
    if (pipKind != MI_BAR_PIP_KIND_KEEP) {
        m_pipRange = range;
        int32_t next = -1;
        for (unsigned i = 0; i < m_pips.Count(); ++i)
            if (m_pips[i].position > value && m_pips[i].kind == pipKind) {
                next = static_cast<int32_t>(i);
                break;
            }
        if (next != m_nextPip) {
            m_nextPip = next;
            RefreshOverlay();
        }
        FrameInvalidateArrange(m_frameId);
    }
    RefreshIcon();
}

void CMiProgressBar::SetIconHover(bool over) {
    if (over == m_iconHover)
        return;
    m_iconHover = over;
    RefreshOverlay();
}

void CMiProgressBar::RefreshOverlay() {
    FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_OVERLAY));
    if (m_nextPip < 0 || !m_iconHover || m_pips[static_cast<unsigned>(m_nextPip)].kind >= MI_BAR_PIP_KIND_KEEP)
        return;
    const uint32_t overlay = FrameCreate(m_frameId, CHILD_STYLES, MI_BAR_CHILD_OVERLAY, CtlArtImageProc, nullptr);
    ASSERTMSG(overlay, "overlayFrame");
    if (overlay) {
        FrameSetMouseInput(overlay, 0);
        if (CtlArtImage* image = CtlArtImageGet(overlay)) {
            image->SetFile(MI_BAR_OVERLAY_ART);
            image->SetSize({16, 32});
        }
    }
    FrameInvalidateArrange(m_frameId);
}

void MiTimerFields(uint32_t msLeft, bool frozen, char (&minutes)[8], char (&seconds)[8]) {
    const uint32_t m = msLeft / 60000, sec = (msLeft / 1000) % 60;
    if ((m || sec) && !frozen) {
        std::snprintf(minutes, sizeof minutes, "%02u", m > 99 ? 99u : m);
        std::snprintf(seconds, sizeof seconds, "%02u", sec);
    } else {
        std::snprintf(minutes, sizeof minutes, "--");
        std::snprintf(seconds, sizeof seconds, "--");
    }
}

float CMiProgressBar::TitleHeight(float width) const {
    // As tall as the title's text at the room it has (the game's font is
    // taller than the smallest row).
    const uint32_t title = FrameGetChild(m_frameId, MI_BAR_CHILD_TITLE);
    const float room = std::max(0.0f, width - MI_BAR_ICON_SIZE - BAR_GAP -
                                          (FrameGetChild(m_frameId, MI_BAR_CHILD_TOGGLE) ? TOGGLE_SIZE + BAR_GAP : 0));
    return title ? std::max(TITLE_HEIGHT, FrameMeasureShown(title, {room, 0}).y) : TITLE_HEIGHT;
}

void CMiProgressBar::OnMeasure(FrameMeasureRecord* record) {
    ASSERTMSG(m_type != MI_BAR_NOT_SET, "Type not set (did you call Initialize when you made this frame?)");
    const float width = std::max(BAR_MIN_WIDTH, record->maxWidth > 0 ? record->maxWidth : BAR_MIN_WIDTH);
    *record->nativeSize = {width, std::max(MI_BAR_ICON_SIZE, TitleHeight(width) + CTL_PROGRESS_BAR_HEIGHT)};
}

void CMiProgressBar::OnArrange(FrameArrangeRecord* record) {
    // The icon at the left (drawn by the bar), the title over the bar to its
    // right (frame y grows upward).
    const float x = MI_BAR_ICON_SIZE + BAR_GAP, w = std::max(0.0f, record->width - x);
    const uint32_t toggle = FrameGetChild(m_frameId, MI_BAR_CHILD_TOGGLE);
    const float titleWidth = toggle ? std::max(0.0f, w - TOGGLE_SIZE - BAR_GAP) : w;
    if (const uint32_t title = FrameGetChild(m_frameId, MI_BAR_CHILD_TITLE)) {
        const float h = TitleHeight(record->width);
        FrameSetPosSize(title, {x, record->height - h}, {titleWidth, h});
    }
    // The toggle at the title row's right end, the icon button at the left.
    if (toggle)
        FrameSetPosSize(toggle, {record->width - TOGGLE_SIZE, record->height - TOGGLE_SIZE},
                        {TOGGLE_SIZE, TOGGLE_SIZE});
    if (const uint32_t icon = FrameGetChild(m_frameId, MI_BAR_CHILD_ICON))
        FrameSetPosSize(icon, {0, (record->height - MI_BAR_ICON_SIZE) / 2}, {MI_BAR_ICON_SIZE, MI_BAR_ICON_SIZE});
    if (const uint32_t progress = FrameGetChild(m_frameId, MI_BAR_CHILD_PROGRESS))
        FrameSetPosSize(progress, {x, 0}, {w, CTL_PROGRESS_BAR_HEIGHT});
    // Each pip centred on its place along the bar, the next one's highlight
    // about it.
    const float cy = CTL_PROGRESS_BAR_HEIGHT / 2;
    for (unsigned i = 0; i < m_pips.Count(); ++i)
        if (const uint32_t pip = FrameGetChild(m_frameId, MI_BAR_CHILD_PIP_FIRST + i)) {
            const Coord2f size = PipSize(m_pips[i].kind);
            const float px = x + (m_pipRange > 0 ? m_pips[i].position * w / m_pipRange : 0);
            FrameSetPosSize(pip, {px - size.x / 2, cy - size.y / 2}, size);
        }
    if (const uint32_t overlay = FrameGetChild(m_frameId, MI_BAR_CHILD_OVERLAY); overlay && m_nextPip >= 0) {
        const float px = x + (m_pipRange > 0 ? m_pips[static_cast<unsigned>(m_nextPip)].position * w / m_pipRange : 0);
        FrameSetPosSize(overlay, {px - 8, cy - 16}, {16, 32});
    }
}

void CMiProgressBar::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_MOUSE_OVER) {
        m_barHover = CtlMsgUnsigned(in) != 0;
        if (m_barHover)
            OpenBarTooltip();
        else
            FrameDestroyIfValid(FrameGetChild(m_frameId, MI_BAR_CHILD_TOOLTIP));
        return;
    }
    if (msgId == FRAME_MSG_NOTIFY && in) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == MI_BAR_CHILD_ICON && record->notifyId == CTL_BTN_ICON_NOTIFY_HOVER) {
            SetIconHover(CtlMsgUnsigned(record->data) != 0);
        } else if (record->childCode == MI_BAR_CHILD_TOGGLE &&
                   (record->notifyId == CTL_BTN_NOTIFY_CHECKED || record->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
            // The toggle keeps its UI flag.
            if (Ui::CContext* ui = UiContextGet(); ui && m_buttonFlag < UI_FLAGS)
                ui->SetUiFlag(m_buttonFlag, record->notifyId == CTL_BTN_NOTIFY_CHECKED);
        }
        return;
    }
    if (msgId != FRAME_MSG_CONTENT || !in)
        return;
    CtlArtBeginContent(m_frameId);
    // The coordinator's icon is its button's.
    if (!m_icon || FrameGetChild(m_frameId, MI_BAR_CHILD_ICON))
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
