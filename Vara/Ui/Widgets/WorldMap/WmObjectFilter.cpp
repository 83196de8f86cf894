// The world map's marker filter.

#include "Vara/Ui/Widgets/WorldMap/WmObjectFilter.h"

#include <algorithm>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"

namespace Ui::WorldMap {

namespace {

constexpr float FILTER_TOGGLE_SIZE = 32.0f;
constexpr float FILTER_MARGIN = 10.0f;
constexpr float FILTER_INSET = 20.0f;
constexpr float FILTER_PAD = 30.0f;
constexpr float FILTER_BUTTON_HEIGHT = 24.0f;
constexpr float FILTER_BUTTON_WIDTH = 180.0f;
constexpr uint32_t FILTER_BACKGROUND = 0xC0182028;
constexpr uint32_t FILTER_BUTTON_STYLES = FRAME_STYLE_PARENT_ARRANGES;
constexpr uint32_t FILTER_CHECK_STYLES = uint32_t(CTL_BTN_STYLE_CHECK) | FRAME_STYLE_FILL_PARENT;

}  // namespace

uint32_t WmGetMarkerFilterMask() {
    uint32_t mask = 0;
    if (const CContext* ui = UiContextGet())
        ui->GetWorldMapFilterBits(&mask);
    return mask;
}

void WmSetMarkerFilterMask(uint32_t mask) {
    if (CContext* ui = UiContextGet())
        ui->SetWorldMapFilterBits(mask);
}

// ---- a category's button ----

void CWmObjectFilterButton::Init(uint32_t filterType) {
    ASSERTMSG(m_filterType == WM_FILTER_TYPES, "m_filterType == Content::MARKER_FILTER_TYPES");
    ASSERTMSG(filterType < WM_FILTER_TYPES, "filterType < Content::MARKER_FILTER_TYPES");
    if (m_filterType != WM_FILTER_TYPES || filterType >= WM_FILTER_TYPES)
        return;
    m_filterType = filterType;
    const uint32_t check = FrameCreate(m_frameId, FILTER_CHECK_STYLES, CHILD_CHECK, CtlBtnNormalProc,
                                       const_cast<char16_t*>(TextEncodeStr(WM_FILTER_TITLES[filterType]).words));
    if (check)
        CtlBtnSetChecked(check, !(WmGetMarkerFilterMask() & WmFilterBit(filterType)));
}

bool CWmObjectFilterButton::IsChecked() const {
    const uint32_t check = FrameGetChild(m_frameId, CHILD_CHECK);
    return check && CtlBtnIsChecked(check);
}

void CWmObjectFilterButton::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = {FILTER_BUTTON_WIDTH, FILTER_BUTTON_HEIGHT};
}

void CWmObjectFilterButton::OnArrange(FrameArrangeRecord*) {}

void CWmObjectFilterButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    const auto* notify = static_cast<const FrameNotifyRecord*>(in);
    if (notify->childCode != CHILD_CHECK || notify->notifyId != CTL_BTN_NOTIFY_CLICKED || m_filterType >= WM_FILTER_TYPES)
        return;
    // Checked shows the category: its bit is cleared; unchecked sets it.
    uint32_t mask = WmGetMarkerFilterMask();
    const bool shown = IsChecked();
    mask = shown ? mask & ~WmFilterBit(m_filterType) : mask | WmFilterBit(m_filterType);
    WmSetMarkerFilterMask(mask);
    char line[120];
    std::snprintf(line, sizeof line, "Vl2: the world map's filter %s category %u (mask 0x%X)", shown ? "shows" : "hides",
                  m_filterType, mask);
    WorldMapGetEnv()->Line(line);
}

void WmObjectFilterButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmObjectFilterButton>::Proc(hdr, in, out);
}

// ---- the filter ----

void CWmObjectFilter::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    const uint32_t toggle = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, WM_FILTER_CHILD_TOGGLE, CtlBtnIconProc,
                                        nullptr);
    CtlArtName names[4];
    for (unsigned i = 0; i < 4; ++i)
        names[i] = CtlArtFileName(WM_FILTER_ART_TOGGLE[i]);
    CtlBtnIconSetIcons(toggle, CtlBtnIconSet{FILTER_TOGGLE_SIZE, FILTER_TOGGLE_SIZE, 0, 0, FILTER_TOGGLE_SIZE,
                                             FILTER_TOGGLE_SIZE, names[0].chars, names[1].chars, names[2].chars,
                                             names[3].chars});
}

CWmObjectFilterButton* CWmObjectFilter::GetButton(uint32_t filterType) const {
    const uint32_t child = filterType < WM_FILTER_TYPES ? FrameGetChild(m_frameId, filterType + 1) : 0;
    return child ? static_cast<CWmObjectFilterButton*>(FrameGetInstance(child)) : nullptr;
}

void CWmObjectFilter::SetExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    for (uint32_t type = 0; type < WM_FILTER_TYPES; ++type) {
        const uint32_t child = FrameGetChild(m_frameId, type + 1);
        if (!expanded) {
            FrameDestroyIfValid(child);
        } else if (!child) {
            if (const uint32_t button =
                    FrameCreate(m_frameId, FILTER_BUTTON_STYLES, type + 1, WmObjectFilterButtonProc, nullptr))
                static_cast<CWmObjectFilterButton*>(FrameGetInstance(button))->Init(type);
        }
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void CWmObjectFilter::OnMeasure(FrameMeasureRecord* record) {
    if (!m_expanded) {
        *record->nativeSize = {FILTER_TOGGLE_SIZE, FILTER_TOGGLE_SIZE};
        return;
    }
    *record->nativeSize = {FILTER_BUTTON_WIDTH + FILTER_PAD,
                           FILTER_TOGGLE_SIZE + WM_FILTER_TYPES * FILTER_BUTTON_HEIGHT + FILTER_PAD};
}

void CWmObjectFilter::OnArrange(FrameArrangeRecord* record) {
    // The toggle at the top-left corner (frame y grows upward), the
    // categories' buttons in a column under it.
    float top = record->height;
    if (const uint32_t toggle = FrameGetChild(m_frameId, WM_FILTER_CHILD_TOGGLE))
        FrameSetPosSize(toggle, {0, top - FILTER_TOGGLE_SIZE}, {FILTER_TOGGLE_SIZE, FILTER_TOGGLE_SIZE});
    top -= FILTER_TOGGLE_SIZE + FILTER_MARGIN;
    for (uint32_t type = 0; type < WM_FILTER_TYPES; ++type)
        if (const uint32_t button = FrameGetChild(m_frameId, type + 1)) {
            FrameSetPosSize(button, {FILTER_INSET, top - FILTER_BUTTON_HEIGHT}, {FILTER_BUTTON_WIDTH, FILTER_BUTTON_HEIGHT});
            top -= FILTER_BUTTON_HEIGHT;
        }
}

void CWmObjectFilter::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_NOTIFY: {
        const auto* notify = static_cast<const FrameNotifyRecord*>(in);
        if (notify && notify->childCode == WM_FILTER_CHILD_TOGGLE && notify->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SetExpanded(!m_expanded);
        break;
    }
    case FRAME_MSG_CONTENT:
        if (m_expanded) {
            const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
            CtlAddSolidQuad(m_frameId, {r.x0, r.y0, r.x1, r.y1 - FILTER_TOGGLE_SIZE - FILTER_MARGIN / 2},
                            FILTER_BACKGROUND, 0);
        }
        break;
    default: break;
    }
}

void WmObjectFilterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmObjectFilter>::Proc(hdr, in, out);
}

}  // namespace Ui::WorldMap
