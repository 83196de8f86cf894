// The world map's zoom bar.

#include "Vara/Ui/Widgets/WorldMap/WmZoomChanger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"

namespace Ui::WorldMap {

namespace {

using WorldMapManagers::CWmRenderManager;

// Shows the map's zoom as a column of ticks between two buttons and turns presses on them into
// zoom requests. The render manager holds the current and target level; the bar keeps only the
// level it last drew. A tick press asks for that tick's level, while a button click moves the
// target by one step and sets a timer. If a button is still held when the timer fires, the bar
// subscribes to updates and zooms on until release. SetManager must follow OnCreate, since it
// passes the manager to the tick children created there.
constexpr float ZOOM_BUTTON_SIZE = 32.0f;
constexpr float ZOOM_TICK_SIZE = 8.0f;
constexpr float ZOOM_GAP = 3.0f;
// Equal to the peak of 1 + 0.75 in WmZoomTickScale, so a hovered tick is as large as the tick at
// the current level.
constexpr float ZOOM_TICK_HOVER_SCALE = 1.75f;
// Clicks as it is pressed (so that holding it on zooms), placed by the bar.
constexpr uint32_t ZOOM_BUTTON_STYLE = uint32_t(CTL_BTN_STYLE_CLICK_ON_PRESS) | FRAME_STYLE_PARENT_MEASURES | FRAME_STYLE_PARENT_ARRANGES;
constexpr uint32_t ZOOM_TICK_STYLE = FRAME_STYLE_PARENT_ARRANGES;
constexpr uint32_t ZOOM_ART_KIND = 2;
constexpr Coord2f ZOOM_TICK_ART_DIMS{16, 16};

// Clamps the level, so callers may add a step or a held rate at either end without checking. The
// manager must not be null.
void ZoomAbout(CWmRenderManager* manager, float level) {
    manager->ZoomToLevel(std::clamp(level, 0.0f, CWmRenderManager::LEVEL_MAX), manager->ViewToFloor({0.5f, 0.5f}),
                         false);
}

}  // namespace

// Fades the size linearly between neighbouring ticks: a is 1 with the level on this tick and falls
// to 0 at the next tick on either side. If WM_ZOOM_STEP is 1, level 1.25 gives tick 1 a = 0.75 and
// scale 1.5625, tick 2 a = 0.25 and scale 1.1875, and the other ticks 1.
float WmZoomTickScale(uint32_t tickIndex, float level, bool hovered) {
    ASSERTMSG(tickIndex < WM_ZOOM_TICK_COUNT, "tickIndex < TICK_COUNT");
    if (hovered)
        return ZOOM_TICK_HOVER_SCALE;
    const float t = float(tickIndex) * WM_ZOOM_STEP;
    float a;
    if (level > t) {
        // Beyond the last tick there is no neighbour to fade towards, so it keeps its full size.
        if (tickIndex + 1 >= WM_ZOOM_TICK_COUNT)
            return ZOOM_TICK_HOVER_SCALE;
        a = 1.0f - (level - t) / (float(tickIndex + 1) * WM_ZOOM_STEP - t);
    } else {
        // The same at the other end; returning here also keeps tickIndex - 1 from wrapping below
        // zero.
        if (tickIndex == 0)
            return ZOOM_TICK_HOVER_SCALE;
        const float before = float(tickIndex - 1) * WM_ZOOM_STEP;
        a = (level - before) / (t - before);
    }
    // An a outside 0 to 1 means the level lies past a neighbouring tick. A NaN fails both
    // comparisons and gives the plain size as well.
    return a >= 0.0f && a <= 1.0f ? 1.0f + 0.75f * a : 1.0f;
}

// ---- the ticks ----

void CWmZoomTick::OnCreate(void*) { FrameSetMouseInput(m_frameId, 257); }

void CWmZoomTick::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {ZOOM_TICK_SIZE, ZOOM_TICK_SIZE}; }

void CWmZoomTick::Init(CWmRenderManager* manager, uint32_t tickIndex) {
    ASSERTMSG(!m_manager, "!m_rendererManager");
    ASSERTMSG(manager, "rendererManager");
    ASSERTMSG(tickIndex < WM_ZOOM_TICK_COUNT, "tickIndex < TICK_COUNT");
    m_manager = manager;
    m_tickIndex = tickIndex;
}

float CWmZoomTick::GetScale() const {
    // A tick that has not been through Init yet is drawn at its plain size.
    if (!m_manager || m_tickIndex >= WM_ZOOM_TICK_COUNT)
        return 1.0f;
    return WmZoomTickScale(m_tickIndex, m_manager->GetZoomLevel(), FrameHasMouseFocus(m_frameId));
}

void CWmZoomTick::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    // GetScale asks for the mouse focus only while drawing, so the hover size appears through this
    // redraw.
    case FRAME_MSG_MOUSE_OVER: FrameInvalidate(m_frameId); break;
    case FRAME_MSG_MOUSE_DOWN:
        if (m_manager && in && static_cast<const FrameMouseRecord*>(in)->button == 0)
            ZoomAbout(m_manager, float(m_tickIndex) * WM_ZOOM_STEP);
        break;
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
        // Written as negated comparisons so that NaN edges are turned away along with empty
        // rectangles.
        if (!(r.x1 > r.x0) || !(r.y1 > r.y0))
            break;
        // The art's part (4, 4)-(12, 12) of 16 lands on the tick's rectangle
        // scaled about its centre: the whole art spans twice that.
        const float scale = GetScale();
        const Coord2f c{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
        // These are half extents of the whole art, hence the tick's full width and not half of it.
        // At scale 1.75 an 8 unit tick gives hw = 14: the art is 28 wide and its middle part 14.
        const float hw = (r.x1 - r.x0) * scale, hh = (r.y1 - r.y0) * scale;
        CtlArtAddFiles(m_frameId, 0, {c.x - hw, c.y - hh, c.x + hw, c.y + hh}, 0xFFFFFFFF, ZOOM_ART_KIND,
                       {WM_ZOOM_ART_TICK}, ZOOM_TICK_ART_DIMS);
        break;
    }
    default: break;
    }
}

void WmZoomTickProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CWmZoomTick>::Proc(hdr, in, out); }

// ---- the bar ----

void CWmZoomChanger::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    for (uint32_t child : {WM_ZOOM_CHILD_MORE_DETAIL, WM_ZOOM_CHILD_LESS_DETAIL}) {
        const uint32_t button = FrameCreate(m_frameId, ZOOM_BUTTON_STYLE | FRAME_STYLE_PARENT_ARRANGES, child,
                                            CtlBtnIconProc, nullptr);
        const uint32_t* art = child == WM_ZOOM_CHILD_MORE_DETAIL ? WM_ZOOM_ART_MORE_DETAIL : WM_ZOOM_ART_LESS_DETAIL;
        CtlArtName names[4];
        for (unsigned i = 0; i < 4; ++i)
            names[i] = CtlArtFileName(art[i]);
        CtlBtnIconSetIcons(button, CtlBtnIconSet{ZOOM_BUTTON_SIZE, ZOOM_BUTTON_SIZE, 0, 0, ZOOM_BUTTON_SIZE,
                                                 ZOOM_BUTTON_SIZE, names[0].chars, names[1].chars, names[2].chars,
                                                 names[3].chars});
    }
    for (uint32_t i = 0; i < WM_ZOOM_TICK_COUNT; ++i)
        FrameCreate(m_frameId, ZOOM_TICK_STYLE | FRAME_STYLE_PARENT_ARRANGES, WM_ZOOM_CHILD_FIRST_TICK + i,
                    WmZoomTickProc, nullptr);
}

// Drops the update subscription if the bar goes away while a button is held; otherwise this does
// nothing.
void CWmZoomChanger::OnDestroy() { SetUpdating(false); }

void CWmZoomChanger::SetManager(CWmRenderManager* manager) {
    ASSERTMSG(!m_manager, "!m_rendererManager");
    ASSERTMSG(manager, "rendererManager");
    // The first manager stays for the bar's lifetime. The bar and its ticks keep the plain pointer
    // and do not delete it, so the manager has to outlive their use of it.
    if (m_manager || !manager)
        return;
    m_manager = manager;
    // The cast relies on the child codes from WM_ZOOM_CHILD_FIRST_TICK on belonging to the frames
    // OnCreate made with WmZoomTickProc.
    for (uint32_t i = 0; i < WM_ZOOM_TICK_COUNT; ++i)
        if (const uint32_t tick = FrameGetChild(m_frameId, WM_ZOOM_CHILD_FIRST_TICK + i))
            static_cast<CWmZoomTick*>(FrameGetInstance(tick))->Init(manager, i);
}

void CWmZoomChanger::Refresh() {
    if (!m_manager)
        return;
    const float level = m_manager->GetZoomLevel();
    // Compares with the level last drawn, not with that of the previous call, so a slow drift adds
    // up and still causes a redraw.
    if (std::fabs(level - m_drawnLevel) < 0.001f)
        return;
    m_drawnLevel = level;
    for (uint32_t i = 0; i < WM_ZOOM_TICK_COUNT; ++i)
        if (const uint32_t tick = FrameGetChild(m_frameId, WM_ZOOM_CHILD_FIRST_TICK + i))
            FrameInvalidate(tick);
}

bool CWmZoomChanger::IsPushed(uint32_t childCode) const {
    const uint32_t button = FrameGetChild(m_frameId, childCode);
    return button && CtlBtnIsPushed(button);
}

void CWmZoomChanger::SetUpdating(bool on) {
    // Keeps subscribing and unsubscribing paired, however often the same state is asked for.
    if (on == m_updating)
        return;
    m_updating = on;
    if (on)
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    else
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

void CWmZoomChanger::OnButtonClicked(uint32_t childCode) {
    if (!m_manager)
        return;
    // Steps from the level the view heads for, so that quick clicks add up.
    const float step = childCode == WM_ZOOM_CHILD_MORE_DETAIL ? -WM_ZOOM_STEP : WM_ZOOM_STEP;
    ZoomAbout(m_manager, m_manager->GetTargetLevel() + step);
    // The button style clicks on the press, so this delay runs from the moment the button goes
    // down. A short click has ended by the time it fires and stays a single step.
    FrameSetTimer(m_frameId, WM_ZOOM_TIMER_HELD, WM_ZOOM_HELD_SECONDS);
    char line[96];
    std::snprintf(line, sizeof line, "Vl2: the world map's zoom bar asks level %.2f", double(m_manager->GetTargetLevel()));
    WorldMapGetEnv()->Line(line);
}

// Polls the buttons on each update and ends its own subscription once neither is held, so a
// release needs no message. With both held, more detail wins.
void CWmZoomChanger::Update(float seconds) {
    const bool more = IsPushed(WM_ZOOM_CHILD_MORE_DETAIL), less = IsPushed(WM_ZOOM_CHILD_LESS_DETAIL);
    if (!m_manager || (!more && !less)) {
        SetUpdating(false);
        return;
    }
    // A NaN or infinite time would otherwise reach the target level. The subscription stays, and
    // the next usable time goes on zooming.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        return;
    const float rate = more ? -WM_ZOOM_HELD_RATE : WM_ZOOM_HELD_RATE;
    // The change is proportional to the elapsed time, so the speed does not depend on the frame
    // rate: a rate of 2 would move the level by 0.1 in 0.05 seconds.
    ZoomAbout(m_manager, m_manager->GetTargetLevel() + rate * seconds);
}

void CWmZoomChanger::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_NOTIFY: {
        const auto* notify = static_cast<const FrameNotifyRecord*>(in);
        if (notify && notify->notifyId == CTL_BTN_NOTIFY_CLICKED &&
            (notify->childCode == WM_ZOOM_CHILD_MORE_DETAIL || notify->childCode == WM_ZOOM_CHILD_LESS_DETAIL))
            OnButtonClicked(notify->childCode);
        break;
    }
    case FRAME_MSG_TIMER: {
        const auto* timer = static_cast<const FrameTimerRecord*>(in);
        ASSERTMSG(timer && timer->id == WM_ZOOM_TIMER_HELD, "msg.code == TIMER_ZOOM_HELD");
        // Continuous zooming starts only if a button is still down; the timer alone changes no
        // level.
        if (IsPushed(WM_ZOOM_CHILD_MORE_DETAIL) || IsPushed(WM_ZOOM_CHILD_LESS_DETAIL))
            SetUpdating(true);
        break;
    }
    case FRAME_MSG_UPDATE:
        if (in)
            Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        break;
    default: break;
    }
}

// With four ticks the height is 4 * 8 + 36 + 2 * 35 = 138. OnArrange shares out the 36 as the gaps
// around the ticks.
void CWmZoomChanger::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = {ZOOM_BUTTON_SIZE,
                           WM_ZOOM_TICK_COUNT * ZOOM_TICK_SIZE + 36.0f + 2.0f * (ZOOM_BUTTON_SIZE + ZOOM_GAP)};
}

void CWmZoomChanger::OnArrange(FrameArrangeRecord* record) {
    // From the top (frame y grows upward): the more-detail button, the
    // ticks of levels 0 to 3, the less-detail button at the bottom.
    const float w = record->width;
    float top = record->height;
    if (const uint32_t button = FrameGetChild(m_frameId, WM_ZOOM_CHILD_MORE_DETAIL))
        FrameSetPosSize(button, {(w - ZOOM_BUTTON_SIZE) * 0.5f, top - ZOOM_BUTTON_SIZE},
                        {ZOOM_BUTTON_SIZE, ZOOM_BUTTON_SIZE});
    top -= ZOOM_BUTTON_SIZE + ZOOM_GAP;
    // Divides the height left between the buttons evenly, half a gap above and half below each
    // tick. At height 138 with four ticks it is (103 - 32 - 3 - 32) / 4 = 9, and the first tick
    // sits at y = 103 - 8 - 4.5 = 90.5. In a frame too short for its parts the gap turns negative
    // and the ticks overlap.
    const float tickGap = (top - ZOOM_BUTTON_SIZE - ZOOM_GAP - WM_ZOOM_TICK_COUNT * ZOOM_TICK_SIZE) /
                          float(WM_ZOOM_TICK_COUNT);
    for (uint32_t i = 0; i < WM_ZOOM_TICK_COUNT; ++i) {
        if (const uint32_t tick = FrameGetChild(m_frameId, WM_ZOOM_CHILD_FIRST_TICK + i))
            FrameSetPosSize(tick, {(w - ZOOM_TICK_SIZE) * 0.5f, top - ZOOM_TICK_SIZE - tickGap * 0.5f},
                            {ZOOM_TICK_SIZE, ZOOM_TICK_SIZE});
        top -= ZOOM_TICK_SIZE + tickGap;
    }
    // Placed from y = 0 and not from the running top, so rounding in the tick loop cannot shift
    // it.
    if (const uint32_t button = FrameGetChild(m_frameId, WM_ZOOM_CHILD_LESS_DETAIL))
        FrameSetPosSize(button, {(w - ZOOM_BUTTON_SIZE) * 0.5f, 0}, {ZOOM_BUTTON_SIZE, ZOOM_BUTTON_SIZE});
}

void WmZoomChangerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmZoomChanger>::Proc(hdr, in, out);
}

}  // namespace Ui::WorldMap
