// The finisher swirl.

#include "Vara/Ui/Widgets/Common/FinisherSwirl/FinisherSwirl.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace Ui {

namespace {

// Draws two counter-rotating glow quads and a trail quad that points along the widget's motion on
// screen. The first moved message records the centre and subscribes to updates; from then on each
// update runs Step, which turns the glow and derives velocity and direction from how far the
// centre moved. Draw uses the resulting spin and direction, and the velocity is kept for the owner
// to read.
constexpr float TWO_PI = 6.28318530717958647692f;

}  // namespace

void FinisherSwirlProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<FinisherSwirl>::Proc(hdr, in, out);
}

void FinisherSwirl::OnCreate(void*) {
    // Updates start with the first placement.
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    // Leaves the frame without updates until OnFrameMsg subscribes again on the first moved
    // message.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    FrameSetMouseInput(m_frameId, 0);
}

void FinisherSwirl::OnDestroy() { CtlArtForget(m_frameId); }

// The default size scale of 0.1 gives 256 * 0.1 = 25.6 units a side. The glow scale has no part in
// it, so a larger glow reaches beyond the frame.
void FinisherSwirl::OnMeasure(FrameMeasureRecord* record) {
    const float side = FINISHER_SWIRL_ART_SIZE * m_sizeScale;
    *record->nativeSize = Coord2f{side, side};
}

// A null pointer leaves that colour as it was.
void FinisherSwirl::SetColors(const uint32_t* trail, const uint32_t* glow) {
    if (trail)
        m_trailColor = *trail;
    if (glow)
        m_glowColor = *glow;
    FrameInvalidate(m_frameId);
}

void FinisherSwirl::SetScale(float sizeScale, float glowScale) {
    m_sizeScale = sizeScale;
    m_glowScale = glowScale;
    FrameInvalidateMeasure(m_frameId);
}

// Screen coordinates make the motion of any parent frame count as motion too.
Coord2f FinisherSwirl::Centre() const {
    const Coord2f size = FrameGetSize(m_frameId);
    return FrameLocalToScreen(m_frameId, Coord2f{size.x / 2, size.y / 2});
}

void FinisherSwirl::Step(float dt) {
    m_spin += dt * FINISHER_SWIRL_TURNS_PER_SECOND * TWO_PI;
    // The negated test also catches NaN, which the loops below would leave in place for good. It
    // also resets a spin of ten turns or more, which keeps those loops short and stops an infinite
    // value from hanging them.
    if (!(std::fabs(m_spin) < 10 * TWO_PI))
        m_spin = 0;
    while (m_spin > TWO_PI)
        m_spin -= TWO_PI;
    while (m_spin < -TWO_PI)
        m_spin += TWO_PI;
    const Coord2f centre = Centre();
    // A zero dt keeps the last velocity instead of dividing by zero. Moving 5 units in 0.02
    // seconds gives 250 units a second.
    if (dt > 0)
        m_velocity = Coord2f{(centre.x - m_lastCentre.x) / dt, (centre.y - m_lastCentre.y) / dt};
    m_lastCentre = centre;
    FrameInvalidate(m_frameId);
    const float length2 = m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y;
    // A widget that stands still keeps its last direction, so the trail does not snap round; its
    // velocity does drop to zero.
    if (length2 >= 1e-12f) {
        const float length = std::sqrt(length2);
        m_direction = Coord2f{m_velocity.x / length, m_velocity.y / length};
    }
}

void FinisherSwirl::Draw() {
    CtlArtBeginContent(m_frameId);
    const Coord2f size = FrameGetSize(m_frameId);
    if (!(size.x > 0 && size.y > 0))
        return;  // not placed yet: nothing to draw
    const Rect2f rect{0, 0, size.x, size.y};
    FrameContentParams trail;
    trail.SetLayer(1);
    trail.SetModelRect(rect);
    trail.materialDims = Coord2f{FINISHER_SWIRL_ART_SIZE, FINISHER_SWIRL_ART_SIZE};
    trail.SetColor(m_trailColor);
    // Before the first motion the direction is (0, 0), for which atan2 gives 0.
    trail.SetRotation(std::atan2(m_direction.y, m_direction.x));
    const uint32_t trailFile = FINISHER_SWIRL_TRAIL_ART;
    CtlArtAddQuad(m_frameId, &trail, 0, &trailFile, 1);

    const float cx = size.x / 2, cy = size.y / 2;
    // A frame 100 wide with a glow scale of 1.5 has its centre at 50 and a half width of 75, so
    // the glow spans -25 to 125.
    const float hx = size.x / 2 * m_glowScale, hy = size.y / 2 * m_glowScale;
    const Rect2f glowRect{cx - hx, cy - hy, cx + hx, cy + hy};
    ASSERTMSG(glowRect.x1 > glowRect.x0 && glowRect.y1 > glowRect.y0, "MathRectIsValid(rect)");
    // A glow scale of zero or less ends up here: the trail is already added and just the glow is
    // left out.
    if (!(glowRect.x1 > glowRect.x0 && glowRect.y1 > glowRect.y0))
        return;
    const uint32_t glowFile = FINISHER_SWIRL_GLOW_ART;
    for (float spin : {m_spin, -m_spin}) {
        FrameContentParams glow;
        glow.SetLayer(0);
        glow.SetModelRect(glowRect);
        glow.materialDims = Coord2f{FINISHER_SWIRL_ART_SIZE, FINISHER_SWIRL_ART_SIZE};
        glow.SetColor(m_glowColor);
        glow.SetRotation(spin);
        CtlArtAddQuad(m_frameId, &glow, 0, &glowFile, 1);
    }
}

void FinisherSwirl::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOVED:
        if (!m_placed) {
            m_placed = true;
            // Without this starting point the first Step would measure its velocity from an
            // unrelated position.
            m_lastCentre = Centre();
            FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        }
        return;
    case FRAME_MSG_UPDATE:
        if (m_placed && in)
            Step(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        return;
    case FRAME_MSG_CONTENT: Draw(); return;
    default: return;
    }
}

}  // namespace Ui
