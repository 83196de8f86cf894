// The health orb and the endurance arc of the skill bar.

#include "Vara/Ui/Widgets/AgentStatus/AsSelfMeters.h"

#include <algorithm>
#include <cmath>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/World/Move/MvCliContext.h"

namespace Ui::AgentStatus {

namespace {

// Shows one character's health as an orb and its endurance as an arc, with numbers, a pulse,
// flashes and tooltips. The values come through AsSelfMetersRead, either from an installed reader
// or from the game's character and combat tracker. Once a message has bound an agent, each update
// steps the animation and invalidates the frame, and the content message reads again and stacks
// quads through Layer. Rounding, pulse and segment steps are free functions that work from their
// arguments alone. The orb registers with the combat tracker and its tooltip with a health object,
// and each must unregister unless the other side goes first.
constexpr uint32_t TEXT_ORB_NUMBER = 49780, TEXT_HEALTH_TIP = 48122, TEXT_DODGE_TIP = 47098;
constexpr uint32_t ANCHOR_ENDURANCE = 30, ANCHOR_HEALTH = 34;
constexpr Coord2f ART{128, 128};
constexpr Rect2f ORB_ACTIVE{13, 13, 115, 115};
// 101 units square. OnMeasure scales this side and adds ARC_INSET at both ends, and Draw takes the
// inset off again before mapping the art.
constexpr Rect2f ARC_ACTIVE{14, 12, 115, 113};
constexpr float ARC_INSET = 8;
constexpr float LEVEL_HALF = 0.01f, LAST_TICK = 0.99f;
constexpr uint32_t COLOR_BARRIER_TEXT = 0xFFC0C0C0, COLOR_BARRIER = 0xB0FFFFFF, COLOR_RESERVED = 0xFF606060,
                   COLOR_PENDING_HEAL = 0x7FFFFFFF, COLOR_TRAIL = 0xFFFFFF00, COLOR_EMPTY_HIGH = 0xFFA6A4A3;
// The arc's angles: from its start to its end, about 2.2 radians.
constexpr float ARC_FROM_RADIANS = 0.47079635f, ARC_TO_RADIANS = 2.6707964f, ARC_RADIANS = 2.2f;

// Null means the game itself is read.
AsSelfReader s_reader = nullptr;
void (*s_segmentSound)(float) = nullptr;

// Returns false without writing when there is no character. It returns true when the character
// exists but lacks a health or endurance record, which is why hasHealth and canDodge are separate.
bool GameReadings(uint32_t agentId, AsSelfReadings* out) {
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context && agentId ? context->CharacterGet(agentId) : nullptr;
    if (!character)
        return false;
    *out = AsSelfReadings{};
    CCombatTracker* tracker = CombatTrackerGet();
    // The tracker's ratios are used when it is initialised and has a history for this agent;
    // otherwise the character's own values stand in.
    const bool tracked = tracker && tracker->IsInitialized() && tracker->FindHistory(agentId);
    CAgent* agent = character->GetAgent();
    if (const CharClient::CHealth* health = character->GetHealth()) {
        out->hasHealth = true;
        out->current = health->GetHealth();
        out->maximum = health->GetMaxHealth();
        // A maximum of 0 gives an empty ratio instead of a division by zero.
        out->exact = out->maximum > 0 ? std::clamp(out->current / out->maximum, 0.0f, 1.0f) : 0.0f;
        // This is the shown health, which may lag behind exact. Untracked, the two are equal and
        // the yellow trail has no length.
        out->health = tracked ? tracker->GetHealthRatio(agent) : out->exact;
        out->barrier = tracked ? tracker->GetSecondaryRatio(agent) : 0.0f;
        // The tracker gives a ratio, so the amount is scaled back: 0.25 of a maximum of 20000 is
        // 5000.
        out->barrierAmount = out->barrier * out->maximum;
    }
    if (const CharClient::CEndurance* endurance = character->GetEndurance()) {
        out->endurance = tracked ? tracker->GetEnergyRatio(agent) : std::clamp(endurance->GetFraction(), 0.0f, 1.0f);
        out->segmentFraction = endurance->GetSegmentFraction();
        out->segments = AsSegmentCount(out->segmentFraction);
        // Set by having an endurance record, not by having enough endurance left.
        out->canDodge = true;
    }
    return true;
}

// The 128 x 128 artwork placed so that its active area covers the rect.
Rect2f ArtModel(const Rect2f& rect, const Rect2f& active) {
    Rect2f model;
    UiMathRectMapSize(&model, rect, ART, active);
    return model;
}

void Layer(uint32_t frameId, uint32_t layer, const Rect2f& model, uint32_t shader, std::initializer_list<uint32_t> files,
           MaterialParams vector, uint32_t color, const Matrix43* texture = nullptr) {
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(model);
    params.SetColor(color);
    params.SetInnerRect(vector.AsRect());
    params.materialDims = ART;
    if (texture)
        params.SetTextureTransforms(*texture);
    uint32_t list[CTL_ART_MAX_FILES] = {};
    uint32_t n = 0;
    for (uint32_t file : files)
        list[n++] = file;
    // A wipe shows the texels whose order lies from its out value up to
    // its in value: none when the in value is not above the out value (an
    // empty orb's barrier, a full orb's empty part, a trail with no lag).
    // Such a quad is recorded, not drawn; the gauges draw anew each frame,
    // so it is drawn as soon as its range opens.
    if ((shader == AS_SHADER_OVERLAY || shader == AS_SHADER_MASK_WIPE) && vector.x <= vector.y)
        CtlArtRecordQuad(frameId, params, shader, list, n);
    else
        CtlArtAddQuad(frameId, &params, shader, list, n);
}

// Clamping both ends lets callers pass ranges that run past the orb: the level line at health
// 0.005 asks for 0.015 down to -0.005 and gets 0.015 down to 0.
MaterialParams Range(float upper, float lower) { return MaterialParams{std::clamp(upper, 0.0f, 1.0f), std::clamp(lower, 0.0f, 1.0f), 0, 0}; }


// The arc's order texture read as angles counter-clockwise from the right
// (the sweep's turn runs clockwise from the top): its texture coordinates
// turned a quarter (u = 1 - v, v = u). The arc's other textures are round.
Matrix43 ArcOrderTransform() {
    // The first row gives u = 1 - v and the second v = u, so (0.25, 0.5) reads the texel at (0.5,
    // 0.25).
    Matrix43 m = {{{0, -1, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
    return m;
}

// The arc's size follows its character, the press and the pointer; its
// owner places it at that size.
void Resize(uint32_t frameId) {
    FrameInvalidateMeasure(frameId);
    if (const uint32_t parent = FrameGetParent(frameId))
        FrameInvalidateArrange(parent);
}

// A text frame of 0 is ignored, so callers can pass a child lookup straight in.
void SetNumber(uint32_t text, uint32_t value) {
    if (text)
        CtlTextSetCodedText(text, TextEncodeStrWithParams(TEXT_ORB_NUMBER, {TextParam::Number(1, value)}).words);
}

}  // namespace

void AsSelfMetersSetReader(AsSelfReader reader) { s_reader = reader; }

// The readings are reset before anything else, so they hold defaults when this returns false.
// Agent 0 fails without the reader being called.
bool AsSelfMetersRead(uint32_t agentId, AsSelfReadings* out) {
    *out = AsSelfReadings{};
    return agentId && (s_reader ? s_reader(agentId, out) : GameReadings(agentId, out));
}

void AsSelfMetersSetSegmentSound(void (*play)(float endurance)) { s_segmentSound = play; }

// Rounds up so that a sliver of health still shows as 1: 0.2 gives 1. Zero, negative and NaN input
// give 0.
uint32_t AsRoundUpWide(float value) {
    if (!(value > 0))
        return 0;
    const double up = std::ceil(static_cast<double>(value));
    // The limit is compared as a double, which holds 4294967295 exactly, and the value is capped
    // first because casting a larger one would be undefined.
    return up >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(up);
}

// Rounds halves up for the tooltip: 12.4 gives 12, 12.5 gives 13, and 0.3 gives 0 where
// AsRoundUpWide gives 1.
uint32_t AsRoundWide(float value) {
    if (!(value > 0))
        return 0;
    const double near = std::floor(static_cast<double>(value) + 0.5);
    return near >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(near);
}

// Moves the pulse's phase, which runs from 0 to 1. Health at or below AS_CRITICAL pulses at rate
// 1, and the rate falls to 0.5 at AS_PULSE_START; halfway between them it is 0.75.
float AsPulseStep(float h, float phase, float dt) {
    if (h <= AS_PULSE_START) {
        const float rate = h <= AS_CRITICAL ? 1.0f : 0.5f + 0.5f * (h - AS_PULSE_START) / (AS_CRITICAL - AS_PULSE_START);
        phase += rate * dt;
        // Carries the overshoot into the next pulse: 0.95 plus 0.1 becomes 0.05.
        return phase > 1 ? phase - 1 : phase;
    }
    // Above the pulse range 0 is the resting phase, while a pulse under way is run out at half
    // rate and then set to exactly 0, so that this comparison holds from then on.
    if (phase == 0)
        return 0;
    phase += dt * 0.5f;
    return phase > 1 ? 0.0f : phase;
}

// Health picks the colour and the phase picks the alpha. The blend starts at the grey used above
// the pulse range and ends at the white used when critical, so the colour does not jump at either
// limit.
uint32_t AsEmptyOrbColor(float h, float phase) {
    ASSERTMSG(phase >= 0.0f, "t >= 0.0f");
    uint32_t rgb = COLOR_EMPTY_HIGH & 0xFFFFFF;
    if (h <= AS_CRITICAL)
        rgb = 0xFFFFFF;
    else if (h <= AS_PULSE_START)
        rgb = AsLerpColor(COLOR_EMPTY_HIGH, 0xFFFFFFFF, (h - AS_PULSE_START) / (AS_CRITICAL - AS_PULSE_START)) & 0xFFFFFF;
    const float f = phase - std::floor(phase);
    // A triangle wave: phase 0 gives alpha 0, 0.25 gives 128, 0.5 gives 255 and 0.75 gives 128
    // again.
    const auto alpha = static_cast<uint32_t>(std::lround(255 * (1 - std::fabs(1 - 2 * f))));
    return alpha << 24 | rgb;
}

uint32_t AsSegmentCount(float fraction) {
    if (!(fraction > 0))
        return 0;
    // The small addition keeps a quotient such as 2.99999 from dropping to 2, while a fraction of
    // 0.4 still gives 2. The cap is tested before the cast because a tiny fraction makes a huge
    // count.
    const float count = std::floor(1 / fraction + 1e-4f);
    return count >= static_cast<float>(AS_MAX_SEGMENTS) ? AS_MAX_SEGMENTS : static_cast<uint32_t>(count);
}

// Reports the segment ends passed since the last reading. With width 0.5 and two segments, going
// from 0.45 to 0.55 passes the end at 0.5 and gives one sound and a flash. Falling endurance gives
// nothing, since an end must lie above last and below now.
AsSegmentNews AsSegmentStep(float now, float last, uint32_t count, float width) {
    AsSegmentNews news;
    for (uint32_t i = 1; i <= count; ++i) {
        // The last end is pulled down to AS_FULL, the same limit the test after the loop uses.
        const float s = std::min(static_cast<float>(i) * width, AS_FULL);
        if (now > s && s > last) {
            // No sound here once full: the test after the loop adds it, so a jump over several
            // ends up to full sounds once.
            if (now < AS_FULL)
                ++news.sounds;
            news.flash = true;
        }
    }
    if (now > AS_FULL && last < AS_FULL)
        ++news.sounds;
    return news;
}

// ---- the health orb ----

void CAsSelfMetersHealth::OnCreate(void*) {
    if (CCombatTracker* tracker = CombatTrackerGet()) {
        tracker->RegisterNotify(this);
        // Remembers the registration, as the tracker may have been missing here or may shut down
        // before the orb is destroyed.
        m_trackerRegistered = true;
    }
    FrameSetMouseInput(m_frameId, 0x100);
    AnchorPointSetFlags(ANCHOR_HEALTH, 1);
    const uint32_t health = FrameCreate(m_frameId, 0x10, AS_ORB_CHILD_HEALTH, CtlTextProc, nullptr);
    CtlTextSetFont(health, 0);
    CtlTextSetColor(health, 0xFFFFFFFF);
    const uint32_t barrier = FrameCreate(m_frameId, 0x10, AS_ORB_CHILD_BARRIER, CtlTextProc, nullptr);
    CtlTextSetFont(barrier, 0);
    CtlTextSetColor(barrier, COLOR_BARRIER_TEXT);
    // Starts hidden; Update shows it when there is a barrier amount.
    FrameShow(barrier, false);
}

void CAsSelfMetersHealth::OnDestroy() {
    if (m_trackerRegistered)
        CombatTrackerGet()->UnregisterNotify(this);
    m_trackerRegistered = false;
    AnchorPointSetFlags(ANCHOR_HEALTH, 0);
    AnchorPointSetFlags(ANCHOR_ENDURANCE, 0);
    CtlArtForget(m_frameId);
}

void CAsSelfMetersHealth::SetAgent(uint32_t agentId) {
    // An open tooltip was bound to the old agent when it was made, so it is closed instead of kept
    // with stale numbers.
    FrameDestroyIfValid(FrameGetChild(m_frameId, AS_ORB_CHILD_TOOLTIP));
    m_agent = agentId;
    FrameInvalidate(m_frameId);
}

// Resetting the phase cuts off the pulse that AsPulseStep would otherwise run to its end. News
// about other agents is ignored.
void CAsSelfMetersHealth::OnWarningStateChanged(CAgent* agent, int state) {
    // Back at half health: the empty part turns clear at once.
    if (agent && m_agent && agent->GetAgentId() == m_agent && state == 1)
        m_phase = 0;
}

// Clearing the flag keeps OnDestroy from unregistering a second time.
void CAsSelfMetersHealth::OnShutdown() {
    ASSERTMSG(m_trackerRegistered, "m_combatTrackerIsRegistered");
    CombatTrackerGet()->UnregisterNotify(this);
    m_trackerRegistered = false;
}

void CAsSelfMetersHealth::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{AS_ORB_SIZE, AS_ORB_SIZE}; }

void CAsSelfMetersHealth::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    FrameMarginsParams params{0, 0, 0};
    const uint32_t health = FrameGetChild(m_frameId, AS_ORB_CHILD_HEALTH);
    // The health number must be placed first: params comes back with its position, and its y less
    // 4 becomes the top of the strip the barrier number hangs from.
    FrameSetMargins(health, FRAME_MARGINS_PLACE_CENTER, &area, &params);
    const uint32_t barrier = FrameGetChild(m_frameId, AS_ORB_CHILD_BARRIER);
    if (barrier && FrameIsShown(barrier)) {
        Rect2f below{record->content.x0, record->content.y0, record->content.x1, params.y - 4};
        FrameMarginsParams second{0, 0, 0};
        FrameSetMargins(barrier, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_CENTER, &below, &second);
    }
}

void CAsSelfMetersHealth::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    AsSelfReadings r;
    if (!AsSelfMetersRead(m_agent, &r))
        return;
    const Rect2f model = ArtModel(rect, ORB_ACTIVE);
    // A character whose health record has not come (or went) shows an
    // empty orb: its socket only.
    const float h = r.hasHealth ? std::clamp(r.health, 0.0f, 1.0f) : 0.0f;
    const float e = r.hasHealth ? r.exact : 0.0f;
    const uint32_t overlay = AS_SHADER_OVERLAY;
    Layer(m_frameId, 0, model, AS_SHADER_PLAIN, {AS_ORB_BASE}, MaterialParams{}, 0xFFFFFFFF);
    // Fill and empty part share the border h: at 0.6 this covers 0 to 0.6 and the empty layer 0.6
    // to 1.
    Layer(m_frameId, 1, model, overlay, {AS_ORB_FILL, AS_ORB_MASK, AS_ORB_ORDER}, Range(h, 0), 0xFFFFFFFF);
    Layer(m_frameId, 2, model, overlay, {AS_ORB_TINT, AS_ORB_MASK, AS_ORB_ORDER}, Range(r.barrier, 0), COLOR_BARRIER);
    if (r.reserved != 0 && r.maximum > 0) {
        // A positive amount is cut from the top of the health, a negative one is added above it.
        // With health 0.6 and a maximum of 1000, 100 greys 0.5 to 0.6 and -100 tints 0.6 to 0.7.
        const float part = std::fabs(r.reserved) / r.maximum;
        if (r.reserved > 0)
            Layer(m_frameId, 3, model, overlay, {AS_ORB_FILL, AS_ORB_MASK, AS_ORB_ORDER}, Range(h, h - part),
                  COLOR_RESERVED);
        else
            Layer(m_frameId, 3, model, overlay, {AS_ORB_FILL, AS_ORB_MASK, AS_ORB_ORDER}, Range(h + part, h),
                  COLOR_PENDING_HEAL);
    }
    Layer(m_frameId, 4, model, overlay, {AS_ORB_LEVEL, AS_ORB_MASK, AS_ORB_ORDER}, Range(h + LEVEL_HALF, h - LEVEL_HALF),
          0xFFFFFFFF);
    Layer(m_frameId, 5, model, overlay, {AS_ORB_TINT, AS_ORB_MASK, AS_ORB_ORDER}, Range(1.0f, h),
          AsEmptyOrbColor(h, m_phase));
    // The hit's red flash over the health there is, by the damage trim.
    float v = 0;
    if (AcController* anim = AnimControllerGet())
        for (int i = 0; i < 4; ++i)
            v = std::max(v, anim->GetDamageTrim()[i]);
    // The strongest of the four trim values is multiplied by 8, so 0.05 gives alpha 102 and
    // anything from 0.125 up is full red.
    const auto red = static_cast<uint32_t>(std::lround(255 * std::clamp(8 * v, 0.0f, 1.0f)));
    if (red)
        Layer(m_frameId, 6, model, overlay, {AS_ORB_TINT, AS_ORB_MASK, AS_ORB_ORDER}, Range(e, 0), red << 24 | 0xFF0000);
    // The yellow trail between the lagging shown health and the exact one.
    Layer(m_frameId, 5, model, overlay, {AS_ORB_TINT, AS_ORB_MASK, AS_ORB_ORDER}, Range(h, e), COLOR_TRAIL);
}

void CAsSelfMetersHealth::Update(float dt) {
    AsSelfReadings r;
    if (!AsSelfMetersRead(m_agent, &r))
        return;
    SetNumber(FrameGetChild(m_frameId, AS_ORB_CHILD_HEALTH), AsRoundUpWide(r.current));
    const uint32_t barrier = FrameGetChild(m_frameId, AS_ORB_CHILD_BARRIER);
    const uint32_t amount = AsRoundUpWide(r.barrierAmount);
    SetNumber(barrier, amount);
    // Acts on a change alone, because OnArrange skips a hidden barrier number and must run again
    // once it appears.
    if (barrier && FrameIsShown(barrier) != (amount > 0)) {
        FrameShow(barrier, amount > 0);
        FrameInvalidateArrange(m_frameId);
    }
    // A missing health record counts as 0, so the empty orb pulses at the full rate.
    m_phase = AsPulseStep(r.hasHealth ? r.health : 0.0f, m_phase, dt);
    FrameInvalidate(m_frameId);
}

void CAsSelfMetersHealth::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (uint32_t agent; HudPanelBindAgent(hdr, in, &agent))
        SetAgent(agent);
}

void CAsSelfMetersHealth::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: Update(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
    case FRAME_MSG_HIT_TEST: {
        auto* test = static_cast<FrameHitTestRecord*>(in);
        const Coord2f size = test->size;
        // Hits the circle inside the frame, not its corners: at 100 x 100 the radius is 50, and
        // the point (0, 0) is 5000 away squared, against 2500.
        const float dx = test->point.x - size.x / 2, dy = test->point.y - size.y / 2, r = std::min(size.x, size.y) / 2;
        if (test->result)
            *test->result = dx * dx + dy * dy <= r * r ? 1 : 0;
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        if (m_agent && CtlMsgUnsigned(in)) {
            const uint32_t tip =
                CtlTooltipCreate(m_frameId, AS_ORB_CHILD_TOOLTIP, CtlTooltipContent{0, AsSelfMetersHealthTipProc, nullptr});
            // The tooltip is created without a parameter, so the agent is handed to its content
            // afterwards.
            if (auto* content = static_cast<CAsSelfMetersHealthTip*>(FrameGetInstance(CtlTooltipGetContentFrame(tip))))
                content->SetAgent(m_agent);
        }
        break;
    case FRAME_MSG_MOVED: {
        const Coord2f size = FrameGetSize(m_frameId);
        AnchorPointSetFromFrame(m_frameId, ANCHOR_HEALTH, Coord2f{size.x / 2, size.y / 2});
        break;
    }
    case FRAME_MSG_VISIBLE: AnchorPointSetFlags(ANCHOR_HEALTH, FrameIsVisible(m_frameId) ? 1 : 0); break;
    default: break;
    }
}

// ---- the endurance arc ----

void CAsSelfMetersEndurance::OnCreate(void*) { AnchorPointSetFlags(ANCHOR_ENDURANCE, 1); }

void CAsSelfMetersEndurance::OnDestroy() {
    AnchorPointSetFlags(ANCHOR_ENDURANCE, 0);
    CtlArtForget(m_frameId);
}

void CAsSelfMetersEndurance::SetAgent(uint32_t agentId) {
    FrameDestroyIfValid(FrameGetChild(m_frameId, AS_ARC_CHILD_TOOLTIP));
    m_agent = agentId;
    AsSelfReadings r;
    // Whether the agent can dodge is read at binding time and decides the mouse input flags.
    FrameSetMouseInput(m_frameId, AsSelfMetersRead(agentId, &r) && r.canDodge ? 0x101 : 0x100);
    Resize(m_frameId);
}

void CAsSelfMetersEndurance::OnMeasure(FrameMeasureRecord* record) {
    AsSelfReadings r;
    float s = 0;
    // Pressed wins over hovered. The side is 101 x 1.15 + 16 = 132.15 at rest, 146.795 hovered and
    // 140.23 pressed; without a character the scale is 0 and just the 16 of inset remains.
    if (AsSelfMetersRead(m_agent, &r))
        s = m_pressed ? 1.23f : FrameHasMouseFocus(m_frameId) && r.canDodge ? 1.295f : 1.15f;
    const float side = (ARC_ACTIVE.x1 - ARC_ACTIVE.x0) * s + 2 * ARC_INSET;
    *record->nativeSize = Coord2f{side, side};
}

// Accepts a wedge from the centre out to the arc, not just the painted ring. Angles run
// counter-clockwise from the right and the wedge is centred straight up: in a 140 square (70, 130)
// hits and (70, 10) misses.
bool CAsSelfMetersEndurance::Hits(Coord2f local, Coord2f size) {
    const float dx = local.x - size.x / 2, dy = local.y - size.y / 2, r = std::max(size.x, size.y) / 2;
    if (dx * dx + dy * dy > r * r)
        return false;
    const float angle = std::atan2(dy, dx);
    return angle > ARC_FROM_RADIANS && angle < ARC_TO_RADIANS;
}

void CAsSelfMetersEndurance::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    AsSelfReadings r;
    if (!AsSelfMetersRead(m_agent, &r))
        return;
    const Rect2f inset{rect.x0 + ARC_INSET, rect.y0 + ARC_INSET, rect.x1 - ARC_INSET, rect.y1 - ARC_INSET};
    // A frame no larger than its insets, as measured without a character, has no room for the arc.
    if (!(inset.x1 > inset.x0) || !(inset.y1 > inset.y0))
        return;
    const Rect2f model = ArtModel(inset, ARC_ACTIVE);
    const Matrix43 order = ArcOrderTransform();
    // Maps endurance onto the arc's part of the order texture: empty ends at AS_ARC_START, half at
    // the start plus half the span.
    const float E = std::clamp(r.endurance, 0.0f, 1.0f), a = AS_ARC_START + AS_ARC_SPAN * E;
    Layer(m_frameId, 0, model, AS_SHADER_MASK_WIPE, {AS_ARC_BACK, AS_ARC_ORDER}, Range(AS_ARC_BACK_TO, AS_ARC_BACK_FROM),
          0xFFFFFFFF, &order);
    Layer(m_frameId, 1, model, AS_SHADER_OVERLAY, {AS_ARC_FILL, AS_ORB_MASK, AS_ARC_ORDER}, Range(a, AS_ARC_START),
          0xFFFFFFFF, &order);
    const auto flash = static_cast<uint32_t>(255 * std::clamp(m_flash, 0.0f, 1.0f));
    if (flash)
        Layer(m_frameId, 3, model, AS_SHADER_OVERLAY, {AS_ORB_TINT, AS_ORB_MASK, AS_ARC_ORDER}, Range(a, AS_ARC_START),
              flash << 24 | 0xFFFFFF, &order);
    // A dark tick at each segment's end but the full one.
    const float cx = (inset.x0 + inset.x1) / 2, cy = (inset.y0 + inset.y1) / 2;
    // With two segments of 0.5 the first tick is drawn and the second, at 1.0, ends the loop.
    for (uint32_t i = 1; i <= r.segments && static_cast<float>(i) * r.segmentFraction <= LAST_TICK; ++i) {
        FrameContentParams params;
        params.SetLayer(5);
        params.SetModelRect(Rect2f{cx - 1.5f, cy, cx + 1.5f, inset.y1 + 2});
        params.SetColor(0xFF000000);
        // About the tick's foot, the arc's centre.
        params.SetRotationAbout((0.5f - static_cast<float>(i) * r.segmentFraction) * ARC_RADIANS, Coord2f{1.5f, 0});
        CtlArtAddQuad(m_frameId, &params, AS_SHADER_PLAIN, nullptr, 0);
    }
}

void CAsSelfMetersEndurance::Update(float dt) {
    AsSelfReadings r;
    if (!AsSelfMetersRead(m_agent, &r))
        return;
    const float E = r.endurance;
    if (E <= AS_LOW_ENDURANCE) {
        m_phase += dt;
        if (m_phase > 1)
            m_phase -= 1;
    } else if (m_phase != 0) {
        m_phase += dt;
        if (m_phase > 1)
            m_phase = 0;
    }
    // A full flash fades in a quarter of a second. This comes before the new flash is set below,
    // so that one starts at full strength.
    m_flash = std::clamp(m_flash - 4 * dt, 0.0f, 1.0f);
    // Compares with the previous update's endurance, so m_last may be replaced only after this
    // call.
    const AsSegmentNews news = AsSegmentStep(E, m_last, r.segments, r.segmentFraction);
    for (uint32_t i = 0; i < news.sounds; ++i) {
        ++m_sounds;
        if (s_segmentSound)
            s_segmentSound(E);
    }
    if (news.flash)
        m_flash = 1;
    m_last = E;
    FrameInvalidate(m_frameId);
}

void CAsSelfMetersEndurance::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (uint32_t agent; HudPanelBindAgent(hdr, in, &agent))
        SetAgent(agent);
}

void CAsSelfMetersEndurance::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: Update(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
    case FRAME_MSG_HIT_TEST: {
        auto* test = static_cast<FrameHitTestRecord*>(in);
        if (test->result)
            *test->result = Hits(test->point, test->size) ? 1 : 0;
        break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        AsSelfReadings r;
        // Without a readable character the press is dropped: no evade is requested and the arc
        // does not grow.
        if (!AsSelfMetersRead(m_agent, &r))
            break;
        if (MovementClient::CContext* movement = MovementClientContext())
            movement->RequestEvade(true);
        m_pressed = true;
        Resize(m_frameId);
        break;
    }
    case FRAME_MSG_MOUSE_UP:
        m_pressed = false;
        Resize(m_frameId);
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in))
            CtlTooltipCreateText(m_frameId, AS_ARC_CHILD_TOOLTIP, CtlTooltipText{TextEncodeStr(TEXT_DODGE_TIP).words, 0});
        // Resized on entering and on leaving, because OnMeasure depends on the mouse focus.
        Resize(m_frameId);
        break;
    case FRAME_MSG_MOVED: {
        const Coord2f size = FrameGetSize(m_frameId);
        // Anchors at the middle of the arc's top edge, with the inset taken off.
        AnchorPointSetFromFrame(m_frameId, ANCHOR_ENDURANCE, Coord2f{size.x / 2, size.y - ARC_INSET});
        break;
    }
    case FRAME_MSG_VISIBLE: AnchorPointSetFlags(ANCHOR_ENDURANCE, FrameIsVisible(m_frameId) ? 1 : 0); break;
    default: break;
    }
}

// ---- the orb's tooltip ----

void CAsSelfMetersHealthTip::OnCreate(void*) {
    const uint32_t text = FrameCreate(m_frameId, 0x30, 0, CtlTextProc, nullptr);
    CtlTextSetFont(text, 22);
}

void CAsSelfMetersHealthTip::OnDestroy() { Unregister(); }

// Can be called repeatedly, since the pointer is cleared after the first time.
void CAsSelfMetersHealthTip::Unregister() {
    if (m_health)
        m_health->UnregisterNotify(this);
    m_health = nullptr;
}

// The health object is going away, so the pointer is dropped without unregistering.
void CAsSelfMetersHealthTip::OnHealthDestroyed(CharClient::CCharacter*) { m_health = nullptr; }

void CAsSelfMetersHealthTip::SetAgent(uint32_t agentId) {
    // Leaves the old health object before the pointer is replaced, or that object would go on
    // notifying this tooltip.
    Unregister();
    m_agent = agentId;
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context && agentId ? context->CharacterGet(agentId) : nullptr;
    if (character && character->GetHealth()) {
        m_health = character->GetHealth();
        m_health->RegisterNotify(this);
    }
    Fill();
}

void CAsSelfMetersHealthTip::Fill() {
    AsSelfReadings r;
    // The result is not needed: a failed read leaves default readings, and the text is filled from
    // those.
    AsSelfMetersRead(m_agent, &r);
    CtlTextSetCodedText(FrameGetChild(m_frameId, 0),
                        TextEncodeStrWithParams(TEXT_HEALTH_TIP, {TextParam::Number(1, AsRoundWide(r.current)),
                                                                  TextParam::Number(2, AsRoundWide(r.maximum))})
                            .words);
    // New numbers can change the text's width, so the tooltip is measured again.
    FrameInvalidateMeasure(m_frameId);
}

void CAsSelfMetersHealthTip::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth, record->maxHeight});
}

void AsSelfMetersHealthProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsSelfMetersHealth>::Proc(hdr, in, out);
}
void AsSelfMetersEnduranceProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsSelfMetersEndurance>::Proc(hdr, in, out);
}
void AsSelfMetersHealthTipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsSelfMetersHealthTip>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
