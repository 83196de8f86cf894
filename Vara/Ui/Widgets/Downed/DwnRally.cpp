// The rally notice and the rally button.

#include "Vara/Ui/Widgets/Downed/DwnRally.h"

#include <algorithm>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/Downed/DwnEnv.h"

namespace Ui {

namespace {

// One time serves both ways: the notice's Look takes it twice.
constexpr float DWN_RALLY_NOTICE_WIPE = 0.75f;
constexpr float DWN_RALLY_WIPE_IN = 0.75f, DWN_RALLY_WIPE_OUT = 0.25f;
constexpr int32_t DWN_RALLY_NOTICE_FONT = 7, DWN_RALLY_FONT = 3;
// OnCreate sets this mask, and the update compares the frame's current mask with it, so both must
// go on using one value.
constexpr uint32_t DWN_RALLY_MOUSE_MASK = 0x101;
constexpr Coord2f DWN_RALLY_ICON_DIMS{128, 128};

}  // namespace

Rect2f DwnRallyIconRect(float width, float height) {
    // The icon's 128 texels scaled with the button, centred at (40, 32) of
    // the artwork from its top left, less its clear edges.
    const float s = std::min(width / DWN_RALLY_WIDTH, height / DWN_RALLY_HEIGHT) * 2 / 3;
    // y grows upwards, so the artwork's 32 from the top is taken off the height.
    const float cx = 40 * s, cy = height - 32 * s;
    const Rect2f box{cx - 64 * s, cy - 64 * s, cx + 64 * s, cy + 64 * s};
    // At the native 170.67 × 42.67 the scale s is 2/3: the box runs from (-16, -21.33) to (69.33,
    // 64) and the result from (-4, -6) to (53.33, 52). The icon thus stands out over the left, top
    // and bottom edges of the button.
    return Rect2f{box.x0 + 18 * s, box.y0 + 23 * s, box.x1 - (128 - 104) * s, box.y1 - (128 - 110) * s};
}

// ---- the notice ----

void CDwnRallyNotice::OnCreate(void* createParam) {
    (void)createParam;
    // The class adds no drawing or timing of its own; what sets this notice apart goes to the base
    // in the Look.
    Start(Look{DWN_RALLY_NOTICE_WIPE, DWN_RALLY_NOTICE_WIPE, Coord2f{DWN_RALLY_NOTICE_WIDTH, DWN_RALLY_NOTICE_HEIGHT},
               DWN_RALLY_NOTICE_ART, DWN_TEXT_RALLY_NOTICE, DWN_RALLY_NOTICE_FONT});
}

void DwnRallyNoticeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDwnRallyNotice>::Proc(hdr, in, out);
}

// ---- the button ----

float CDwnRally::GetFade() const {
    // The lower of the way in and what is left of the way out counts, so a wipe out begun before
    // the wipe in has ended does not jump to full. The fourth power keeps the start faint: halfway
    // in gives 0.0625, a quarter out gives 0.75 to the fourth, about 0.32.
    const float x = std::clamp(std::min(m_wipe.InTween(), 1 - m_wipe.OutTween()), 0.0f, 1.0f);
    return x * x * x * x;
}

void CDwnRally::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, DWN_RALLY_MOUSE_MASK);
    const uint32_t text = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, DWN_RALLY_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetFont(text, DWN_RALLY_FONT);
    CtlTextSetColor(text, 0xFFFFFFFF);
    AgentStatus::AsSetText(text, TextEncodeStr(DWN_TEXT_RALLY));
    // The times and the listener are set before the state, so that the first wipe runs with them.
    m_wipe.Init(DWN_RALLY_WIPE_IN, DWN_RALLY_WIPE_OUT, this);
    // The PvP game context keeps no blocking state of the local player yet:
    // the button wipes in in every map.
    m_wipe.SetState(WIPE_STATE_IN);
    // Elsewhere the text's opacity is set only from OnWipeTweensChanged, so it gets its starting
    // value here.
    FrameSetOpacity(text, GetFade());
}

// Pairs with the art calls in Draw, which go by the same frame id.
void CDwnRally::OnDestroy() { CtlArtForget(m_frameId); }

void CDwnRally::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{DWN_RALLY_WIDTH, DWN_RALLY_HEIGHT};
}

void CDwnRally::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t text = FrameGetChild(m_frameId, DWN_RALLY_CHILD_TEXT)) {
        // The text fills the plate right of the icon, centred in it.
        const float left = std::max(DwnRallyIconRect(record->width, record->height).x1, 0.0f);
        // The width offered stays at least 1, even in a button narrower than the icon's right
        // edge.
        const Coord2f size = FrameMeasure(text, Coord2f{std::max(record->width - left, 1.0f), 0});
        // At the native size 117.33 is left beside the icon, so a text 60 wide starts at 53.33 +
        // 28.67 = 82. A text wider than the room starts at the icon's edge instead of running
        // under it.
        FrameSetPosSize(text,
                        Coord2f{left + std::max((record->width - left - size.x) / 2, 0.0f),
                                (record->height - size.y) / 2},
                        size);
    }
}

void CDwnRally::OnWipeTweensChanged(float prevInTween, float prevOutTween) {
    (void)prevInTween, (void)prevOutTween;
    // The plate and the icon take the fade from the colours in Draw and need a redraw; the text is
    // a frame of its own and takes it as opacity.
    FrameInvalidate(m_frameId);
    if (const uint32_t text = FrameGetChild(m_frameId, DWN_RALLY_CHILD_TEXT))
        FrameSetOpacity(text, GetFade());
}

void CDwnRally::Draw(const Rect2f& rect) {
    // Comes before the early return, so that a fade of 0 also begins new content and then adds
    // nothing to it.
    CtlArtBeginContent(m_frameId);
    const float fade = GetFade();
    if (!(fade > 0))
        return;
    AgentStatus::AsDrawArtWhole(m_frameId, 0, rect, AgentStatus::AsMulAlpha(0xFFFFFFFF, fade), DWN_RALLY_ART,
                                Coord2f{DWN_RALLY_ART_WIDTH, DWN_RALLY_ART_HEIGHT});
    // Pressed goes before hovered, since both hold while the button is held down on the icon.
    const uint32_t icon = m_pressed ? DWN_RALLY_ICON_PRESSED : m_hovered ? DWN_RALLY_ICON_HOVER : DWN_RALLY_ICON;
    const Rect2f at = DwnRallyIconRect(rect.x1 - rect.x0, rect.y1 - rect.y0);
    // The icon's rectangle is worked out from the size alone and moved to the origin of rect here.
    // The alpha is cut to a whole number: a fade of 0.5 gives 127, the colour 0x7FFFFFFF.
    AgentStatus::AsDrawArtWhole(m_frameId, 1, Rect2f{rect.x0 + at.x0, rect.y0 + at.y0, rect.x0 + at.x1, rect.y0 + at.y1},
                                static_cast<uint32_t>(255 * fade) << 24 | 0xFFFFFFu, icon, DWN_RALLY_ICON_DIMS);
}

// One call sends one request. Either map test being true is enough to pass the first branch;
// PointOfInterestRally then decides between the broadcast and the release.
void CDwnRally::Act() {
    IDwnEnv& env = DwnEnv();
    if (!env.MapDefaultMode() && !env.MapPvp()) {
        env.PvpRallyRequest();
    } else if (env.PointOfInterestRally()) {
        uint32_t value = 1;
        FrameBroadcastMsg(DWN_RALLY_POI_MSG, &value, nullptr);
    } else {
        env.ReleaseRequest();
    }
}

void CDwnRally::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)in, (void)out;
    // Shown again: the button wipes in again.
    if (hdr->msgId == FRAME_MSG_EX)
        m_wipe.SetState(WIPE_STATE_IN);
}

void CDwnRally::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: {
        m_wipe.Advance(in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f);
        // Faded out by the manager (revived), the button takes no clicks
        // meant for what lies under it.
        const uint32_t mask = FrameGetOpacity(m_frameId) > 0.01f ? DWN_RALLY_MOUSE_MASK : 0;
        // The mask is written only when it changes, not on each update.
        if (FrameGetMouseInput(m_frameId) != mask)
            FrameSetMouseInput(m_frameId, mask);
        break;
    }
    case FRAME_MSG_CLOSE:
        if (out)
            *static_cast<uint32_t*>(out) = 1;
        // From here a release of the mouse button no longer acts, because FRAME_MSG_MOUSE_UP tests
        // for this state; FRAME_MSG_EX turns the wipe round again.
        m_wipe.SetState(WIPE_STATE_OUT);
        break;
    case FRAME_MSG_HIT_TEST: {
        // Only the icon takes the pointer; the plate and its text do not.
        auto* record = static_cast<FrameHitTestRecord*>(in);
        // The same function places the icon in Draw, so the clickable area follows the picture at
        // any size. The right and top edges lie outside it.
        const Rect2f icon = DwnRallyIconRect(record->size.x, record->size.y);
        const Coord2f p = record->point;
        *record->result = p.x >= icon.x0 && p.x < icon.x1 && p.y >= icon.y0 && p.y < icon.y1 ? 1 : 0;
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        // The press is only remembered here; the request goes out on release.
        if (in && static_cast<const FrameMouseRecord*>(in)->button == 0) {
            m_pressed = true;
            FrameInvalidate(m_frameId);
        }
        break;
    case FRAME_MSG_MOUSE_OVER:
        m_hovered = FrameHasMouseFocus(m_frameId);
        // Leaving the icon drops the press, so dragging off and letting go cancels the click.
        // Coming back with the button still held does not restore it.
        if (!m_hovered)
            m_pressed = false;
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_MOUSE_UP: {
        // Worked out before m_pressed is cleared below, which would otherwise make it false for
        // every click.
        const bool act = m_pressed && in && static_cast<const FrameMouseRecord*>(in)->button == 0 &&
                         m_wipe.GetWipeState() != WIPE_STATE_OUT;
        m_pressed = false;
        FrameInvalidate(m_frameId);
        // Last: the request may change what the manager shows.
        if (act)
            Act();
        break;
    }
    default: break;
    }
}

void DwnRallyProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CDwnRally>::Proc(hdr, in, out); }

}  // namespace Ui
