// The attention arrow and the spotlight dimmer.

#include "Vara/Ui/Widgets/Common/AttentionArrow/AttentionArrow.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

namespace {

// Points an arrow at a target rectangle and dims what lies around a hole. The arrow is a small
// state machine: appearing and leaving run m_progress from 0 to 1 in 0.4 s, bobbing runs m_phase,
// and Place turns state, target and direction into the rectangles that Draw adds as quads. The
// dimmer is a plain record plus sibling frames under consecutive child codes: create the pieces,
// lay them out around the hole, ask for show or hide, then step it per frame, since the step
// carries the opacity to the pieces. Both log an unsound rectangle once and hide themselves.
constexpr float ARROW_PI = 3.14159265f;
constexpr float ARROW_TWO_PI = 6.28318531f;
constexpr float TRANSITION_SECONDS = 0.4f;
constexpr float BOB_SPEED = 4;

// A rectangle a target can be: finite and not inverted, and not the all-zero
// rectangle a frame that is not placed reports.
bool SoundRect(const Rect2f& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1) &&
           r.x1 >= r.x0 && r.y1 >= r.y0 && !(r.x0 == 0 && r.y0 == 0 && r.x1 == 0 && r.y1 == 0);
}

bool Horizontal(uint32_t direction) {
    return direction == ATTENTION_ARROW_LEFT || direction == ATTENTION_ARROW_RIGHT;
}

// The beam's opacity over a transition: 0 up to 0.3, rising to 1 at 0.575, held to 0.725 and back
// to 0 at 1. For p = 0.4375 it is 0.1375 / 0.275 = 0.5. Being 0 at both ends, the beam does not
// pop in or out.
float BeamRamp(float p) {
    if (p <= 0.3f)
        return 0;
    if (p < 0.575f)
        return (p - 0.3f) / 0.275f;
    if (p <= 0.725f)
        return 1;
    if (p < 1.0f)
        return (1.0f - p) / 0.275f;
    return 0;
}

Rect2f Around(Coord2f c, Coord2f half) { return Rect2f{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}; }

}  // namespace

// ---- arrow ----

void AttentionArrow::OnCreate(void* createParam) {
    (void)createParam;
    if (FrameTestStyles(m_frameId, ATTENTION_ARROW_STYLE_IMMEDIATE))
        m_state = ATTENTION_ARROW_BOBBING;
    m_progress = 0;
}

void AttentionArrow::OnDestroy() { CtlArtForget(m_frameId); }

void AttentionArrow::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{64, 128}; }

void AttentionArrow::Hide() {
    if (FrameTestStyles(m_frameId, ATTENTION_ARROW_STYLE_IMMEDIATE)) {
        m_state = ATTENTION_ARROW_LEFT_SCREEN;
    } else {
        // Each call starts the leave again from 0. The frame stays alive afterwards: Draw adds
        // nothing once the state is ATTENTION_ARROW_LEFT_SCREEN, and SetTarget does not bring the
        // state back.
        m_progress = 0;
        m_state = ATTENTION_ARROW_LEAVING;
    }
    FrameInvalidate(m_frameId);
}

void AttentionArrow::SetDirection(uint32_t direction) {
    ASSERTMSG(direction <= ATTENTION_ARROW_AUTO, "direction <= ATTENTION_ARROW_AUTO");
    // Setting ATTENTION_ARROW_AUTO again makes the next SetTarget choose a side anew.
    m_direction = direction;
    FrameInvalidate(m_frameId);
}

void AttentionArrow::SetTarget(const Rect2f& target, const Rect2f& bounds) {
    if (!SoundRect(target) || !SoundRect(bounds)) {
        if (!m_loggedBadTarget)
            (void)DATA_CHECK_OK(false, "attention arrow: target (%f, %f, %f, %f) in bounds (%f, %f, %f, %f)",
                                target.x0, target.y0, target.x1, target.y1, bounds.x0, bounds.y0, bounds.x1,
                                bounds.y1);
        m_loggedBadTarget = true;
        m_hasTarget = false;
        FrameShow(m_frameId, false);
        return;
    }
    m_bounds = bounds;
    // The choice replaces m_direction, so later targets keep the same side even if they lie
    // elsewhere in the bounds.
    if (m_direction == ATTENTION_ARROW_AUTO) {
        const float cx = (target.x0 + target.x1) / 2, cy = (target.y0 + target.y1) / 2;
        const float height = bounds.y1 - bounds.y0;
        // m leaves a middle band 384 high in which a target near a side gets a sideways arrow. In
        // bounds of (0, 0, 1024, 768) m is 192 and the band runs from y 192 to 576: a target
        // centred on (100, 400) gets RIGHT, one on (500, 400) ABOVE, as 400 <= 538, and one on
        // (500, 600) BELOW. In bounds lower than 384 m is negative and the band covers their whole
        // height.
        const float m = (height - 384) / 2;
        uint32_t direction = cy <= bounds.y0 + height - 230 ? ATTENTION_ARROW_ABOVE : ATTENTION_ARROW_BELOW;
        if (cy >= bounds.y0 + m && cy <= bounds.y1 - m) {
            if (cx <= bounds.x0 + 256)
                direction = ATTENTION_ARROW_RIGHT;
            else if (cx >= bounds.x1 - 256)
                direction = ATTENTION_ARROW_LEFT;
        }
        m_direction = direction;
    }
    m_target = target;
    m_hasTarget = true;
    FrameShow(m_frameId, true);
    FrameInvalidate(m_frameId);
}

void AttentionArrow::Update(float dt) {
    FrameInvalidate(m_frameId);
    if (m_state == ATTENTION_ARROW_BOBBING) {
        // At 4 radians a second one bob lasts about 1.57 s. Wrapping keeps the phase small, and
        // the test below lifts a negative remainder into range.
        m_phase = std::fmod(m_phase + BOB_SPEED * dt, ARROW_TWO_PI);
        if (m_phase < 0)
            m_phase += ARROW_TWO_PI;
        return;
    }
    if (m_state == ATTENTION_ARROW_LEFT_SCREEN)
        return;
    m_progress += dt / TRANSITION_SECONDS;
    if (m_progress >= 1) {
        if (m_state == ATTENTION_ARROW_APPEARING)
            m_state = ATTENTION_ARROW_BOBBING;
        else if (m_state == ATTENTION_ARROW_LEAVING)
            m_state = ATTENTION_ARROW_LEFT_SCREEN;
    }
    // Clamped after the state change: a long step can overshoot 1, and Place needs 0 to 1 for its
    // offsets and its assertion.
    m_progress = std::fmin(std::fmax(m_progress, 0.0f), 1.0f);
}

AttentionArrowPlacement AttentionArrow::Place() const {
    AttentionArrowPlacement out{};
    const uint32_t direction = m_direction == ATTENTION_ARROW_AUTO ? ATTENTION_ARROW_LEFT : m_direction;
    const bool horizontal = Horizontal(direction);
    out.arrowHalf = horizontal ? Coord2f{64, 32} : Coord2f{32, 64};
    const Coord2f c{(m_target.x0 + m_target.x1) / 2, (m_target.y0 + m_target.y1) / 2};
    const bool bobbing = m_state == ATTENTION_ARROW_BOBBING;
    // l is the distance from the target, 0 touching and 1 farthest. It falls as the arrow appears,
    // rises as it leaves and swings between the two while it bobs, where a phase of 0 gives 0, the
    // place the arrival ends at.
    const float l = m_state == ATTENTION_ARROW_APPEARING ? 1 - m_progress
                    : m_state == ATTENTION_ARROW_LEAVING ? m_progress
                                                         : 0.5f - std::cos(m_phase) / 2;
    // The arrow's own half length is the base, so at l = 0 its edge meets the target's edge. For
    // LEFT, appearing at progress 0.25, l is 0.75 and the centre lies 64 + 384 = 448 left of the
    // target.
    const float reachH = out.arrowHalf.x + l * (bobbing ? 51.0f : 512.0f);
    const float reachV = out.arrowHalf.y + l * (bobbing ? 39.0f : 684.0f);
    out.arrowCenter = c;
    switch (direction) {
    case ATTENTION_ARROW_LEFT: out.arrowCenter.x = m_target.x0 - reachH; break;
    case ATTENTION_ARROW_BELOW: out.arrowCenter.y = m_target.y0 - reachV; break;
    case ATTENTION_ARROW_RIGHT: out.arrowCenter.x = m_target.x1 + reachH; break;
    default: out.arrowCenter.y = m_target.y1 + reachV; break;
    }
    out.beam = m_state == ATTENTION_ARROW_APPEARING || m_state == ATTENTION_ARROW_LEAVING;
    if (!out.beam)
        return out;
    // Goes from 0 to -1 on the way in and back to 0 on the way out, so leaving retraces the beam's
    // path.
    const float factor = m_state == ATTENTION_ARROW_APPEARING ? -m_progress : -(1 - m_progress);
    ASSERTMSG(factor >= -1.0f && factor <= 1.0f, "MathInRangeFirstLast(offsetEaseMult, -1.0f, 1.0f)");
    out.beamHalf = horizontal ? Coord2f{512, 64} : Coord2f{64, 512};
    // At factor 0 the beam ends at the target's far edge. At -1 a horizontal one has moved 307
    // past it, as t falls from 512 to 205, and a vertical one 230.
    const float t = out.beamHalf.x + factor * 307, d = out.beamHalf.y + factor * 230;
    out.beamCenter = c;
    switch (direction) {
    case ATTENTION_ARROW_LEFT: out.beamCenter.x = m_target.x1 - t; break;
    case ATTENTION_ARROW_BELOW: out.beamCenter.y = m_target.y1 - d; break;
    case ATTENTION_ARROW_RIGHT: out.beamCenter.x = m_target.x0 + t; break;
    default: out.beamCenter.y = m_target.y0 + d; break;
    }
    out.beamAlpha = BeamRamp(m_progress);
    return out;
}

void AttentionArrow::Draw() {
    CtlArtBeginContent(m_frameId);
    if (!m_hasTarget || m_state == ATTENTION_ARROW_LEFT_SCREEN)
        return;
    const AttentionArrowPlacement at = Place();
    // The direction's value is used as the number of quarter turns, so the order of the
    // enumeration matters here.
    const int32_t turns = static_cast<int32_t>(m_direction == ATTENTION_ARROW_AUTO ? 0 : m_direction);
    FrameContentParams arrow;
    arrow.SetLayer(0);
    arrow.SetModelRect(Around(at.arrowCenter, at.arrowHalf));
    arrow.materialDims = Coord2f{128, 128};
    Matrix43 rotation;
    UiMathUvRotate(&rotation, static_cast<float>(turns) * ARROW_PI / 2);
    arrow.SetTextureTransforms(rotation);
    CtlArtAddQuad(m_frameId, &arrow, 2, &ATTENTION_ARROW_FILE, 1);
    if (!at.beam)
        return;
    FrameContentParams beam;
    beam.SetLayer(0);
    beam.SetModelRect(Around(at.beamCenter, at.beamHalf));
    beam.materialDims = Coord2f{1024, 1024};
    beam.SetColor(static_cast<uint32_t>(at.beamAlpha * 255.0f) << 24 | 0xFFFFFF);
    // One quarter turn more than the arrow. The matrix can be reused because the arrow's quad has
    // been added already.
    UiMathUvRotate(&rotation, static_cast<float>(turns + 1) * ARROW_PI / 2);
    beam.SetTextureTransforms(rotation);
    CtlArtAddQuad(m_frameId, &beam, 0, &ATTENTION_BEAM_FILE, 1);
}

void AttentionArrow::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        Draw();
    else if (msgId == FRAME_MSG_UPDATE)
        Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
}

void AttentionArrowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AttentionArrow>::Proc(hdr, in, out);
}

namespace {

AttentionArrow* ArrowAt(uint32_t parentId, uint32_t childCode) {
    const uint32_t frameId = FrameGetChild(parentId, childCode);
    if (!frameId)
        return nullptr;
    // The cast below holds for frames of this class, so a code that names another control is
    // caught here.
    ASSERTMSG(FrameHasClass(frameId, AttentionArrowProc), "arrowFrame");
    return static_cast<AttentionArrow*>(FrameGetInstance(frameId));
}

}  // namespace

uint32_t AttentionArrowCreate(uint32_t parentId, uint32_t childCode, uint32_t style, int depth) {
    if (const uint32_t old = FrameGetChild(parentId, childCode))
        FrameDestroy(old);
    const uint32_t frameId =
        FrameCreate(parentId, style | FRAME_STYLE_PARENT_ARRANGES, childCode, AttentionArrowProc, nullptr);
    if (frameId)
        FrameSetDepth(frameId, depth);
    return frameId;
}

void AttentionArrowSetTarget(uint32_t parentId, uint32_t childCode, const Rect2f& target, const Rect2f& bounds) {
    if (AttentionArrow* arrow = ArrowAt(parentId, childCode))
        arrow->SetTarget(target, bounds);
}

void AttentionArrowHide(uint32_t parentId, uint32_t childCode) {
    if (AttentionArrow* arrow = ArrowAt(parentId, childCode))
        arrow->Hide();
}

void AttentionArrowSetDirection(uint32_t parentId, uint32_t childCode, uint32_t direction) {
    if (AttentionArrow* arrow = ArrowAt(parentId, childCode))
        arrow->SetDirection(direction);
}

// ---- spotlight dimmer ----

void SpotlightPiece::OnCreate(void* createParam) {
    (void)createParam;
    m_index = static_cast<uint32_t>(m_createValue);
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER | 0x1F);  // blocks the clicks under it
    FrameShow(m_frameId, false);
}

void SpotlightPiece::OnDestroy() { CtlArtForget(m_frameId); }

void SpotlightPiece::SetRect(const Rect2f& rect) {
    // A hole on an edge of the bounds leaves that side's piece nothing to
    // cover: its nudged edge would lie past the other one.
    const Coord2f pos{rect.x0, rect.y0}, size{std::max(rect.x1 - rect.x0, 0.0f), std::max(rect.y1 - rect.y0, 0.0f)};
    const Coord2f oldPos = FrameGetPos(m_frameId);
    if (pos.x == oldPos.x && pos.y == oldPos.y && size.x == m_size.x && size.y == m_size.y)
        return;
    m_size = size;
    FrameSetPosSize(m_frameId, pos, size);
    FrameInvalidate(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

void SpotlightPiece::SetOpacity(float opacity) {
    m_opacity = opacity;
    FrameInvalidate(m_frameId);
    // Hidden at 0 rather than drawn transparent, since the piece also takes mouse input.
    FrameShow(m_frameId, opacity > 0);
}

void SpotlightPiece::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    const float a = std::fmin(std::fmax(m_opacity, 0.0f), 1.0f);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
    // Black with the opacity as alpha: 0.5 gives 0x7F000000.
    params.SetColor(static_cast<uint32_t>(a * 255.0f) << 24);
    CtlArtAddQuad(m_frameId, &params, 2, nullptr, 0);
}

void SpotlightPieceProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<SpotlightPiece>::Proc(hdr, in, out);
}

namespace {

SpotlightPiece* PieceAt(uint32_t parentId, uint32_t childCode) {
    const uint32_t frameId = FrameGetChild(parentId, childCode);
    return frameId ? static_cast<SpotlightPiece*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace

void SpotlightDimmerCreate(uint32_t parentId, uint32_t firstChildCode, int depth) {
    // Takes SPOTLIGHT_PIECES consecutive codes from firstChildCode on; layout and step find the
    // pieces by the same numbers.
    for (uint32_t n = 0; n < SPOTLIGHT_PIECES; ++n) {
        if (const uint32_t old = FrameGetChild(parentId, firstChildCode + n))
            FrameDestroy(old);
        SpotlightPiece* piece = CtlInstanceCreateChild<SpotlightPiece>(parentId, 0, firstChildCode + n, nullptr, n);
        if (piece)
            FrameSetDepth(piece->m_frameId, depth);
    }
}

void SpotlightDimmerLayout(SpotlightDimmer* record, uint32_t parentId, uint32_t firstChildCode, const Rect2f& hole,
                           const Rect2f& bounds) {
    if (!SoundRect(hole) || !SoundRect(bounds)) {
        if (!record->loggedBadRect)
            (void)DATA_CHECK_OK(false, "spotlight: hole (%f, %f, %f, %f) in bounds (%f, %f, %f, %f)", hole.x0,
                                hole.y0, hole.x1, hole.y1, bounds.x0, bounds.y0, bounds.x1, bounds.y1);
        record->loggedBadRect = true;
        // Kept in the record so that a fade still running in SpotlightDimmerStep does not bring
        // the pieces back.
        record->hidden = true;
        for (uint32_t n = 0; n < SPOTLIGHT_PIECES; ++n)
            if (SpotlightPiece* piece = PieceAt(parentId, firstChildCode + n))
                piece->SetOpacity(0);
        return;
    }
    record->hidden = false;
    record->hole = hole;
    record->bounds = bounds;
    // Floored once here, so that neighbouring pieces share exactly the same edges of the hole.
    const Rect2f h{std::floor(hole.x0), std::floor(hole.y0), std::floor(hole.x1), std::floor(hole.y1)};
    const Rect2f b{std::floor(bounds.x0), std::floor(bounds.y0), bounds.x1, bounds.y1};
    // An edge of 0 becomes 1e-7, while one of 60 is unchanged, as floats there lie about 4e-6
    // apart.
    constexpr float NUDGE = 1e-7f;
    // Laid out like a pinwheel, so that each corner is covered by one piece and the dimming stays
    // even. With bounds of (0, 0, 100, 100) and a hole of (40, 40, 60, 60), above spans x 0 to 60
    // and y 60 to 100, below x 40 to 100 and y 0 to 40, left x 0 to 40 and y 0 to 60, right x 60
    // to 100 and y 40 to 100. The order gives each piece its child code.
    const Rect2f pieces[SPOTLIGHT_PIECES] = {
        {b.x0 + NUDGE, h.y1 + NUDGE, h.x1, std::ceil(b.y1)},        // above
        {h.x0 + NUDGE, b.y0 + NUDGE, std::ceil(b.x1), h.y0},        // below
        {b.x0 + NUDGE, b.y0 + NUDGE, h.x0, h.y1},                   // left
        {h.x1, h.y0, std::ceil(b.x1), std::ceil(b.y1)},             // right
    };
    for (uint32_t n = 0; n < SPOTLIGHT_PIECES; ++n)
        if (SpotlightPiece* piece = PieceAt(parentId, firstChildCode + n))
            piece->SetRect(pieces[n]);
}

void SpotlightDimmerShow(SpotlightDimmer* record) {
    // The smoothing time is 0.3 here and 0.05 in SpotlightDimmerHide, so the dimming goes faster
    // than it comes. The opacity itself moves when SpotlightDimmerStep runs.
    record->opacity.smooth = 0.3f;
    record->opacity.target = SPOTLIGHT_OPACITY;
}

void SpotlightDimmerHide(SpotlightDimmer* record) {
    record->opacity.smooth = 0.05f;
    record->opacity.target = 0;
}

void SpotlightDimmerStep(SpotlightDimmer* record, uint32_t parentId, uint32_t firstChildCode, float elapsed) {
    AttentionChannel& c = record->opacity;
    // The exact comparison works because the snap below puts the value on the target; a settled
    // dimmer then costs nothing per frame.
    if (c.current == c.target)
        return;
    c.Step(elapsed);
    if (std::fabs(c.current - c.target) < 0.01f) {
        c.current = c.target;
        c.velocity = 0;
    }
    // A dimmer without a sound rectangle stays hidden.
    const float opacity = record->hidden ? 0.0f : c.current;
    for (uint32_t n = 0; n < SPOTLIGHT_PIECES; ++n) {
        SpotlightPiece* piece = PieceAt(parentId, firstChildCode + n);
        if (!piece)
            break;
        piece->SetOpacity(opacity);
    }
}

}  // namespace Ui
