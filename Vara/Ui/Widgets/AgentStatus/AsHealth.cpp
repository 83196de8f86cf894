// The health bar of one agent.

#include "Vara/Ui/Widgets/AgentStatus/AsHealth.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"

namespace Ui::AgentStatus {

namespace {

// Draws one agent's health as a back image, a fill and, outside the boss variant, a barrier over
// it, with an optional percentage text. A message sets the agent id; from then on each update
// invalidates the frame, and Draw reads the facts anew from the environment instead of storing
// them. AsHealthColors chooses the colours from those facts and the state of the controlled agent.
// NativeSize serves both measuring and drawing, so the two agree on the scale.
constexpr uint32_t AS_GADGET_KIND_BOSS = 12;
// The part of the 256 by 32 image that holds the bar, in pixels. Draw divides it by the image
// size, so x runs from 15/256 to 231/256 and y from 7/32 to 21/32.
constexpr Rect2f AS_HEALTH_CONTENT{15, 7, 231, 21};
constexpr Coord2f AS_HEALTH_DIMS{256, 32};
constexpr Coord2f AS_HEALTH_SQUARE_DIMS{64, 64};
constexpr Coord2f AS_HEALTH_BOSS_DIMS{512, 64};
// The bar does not create this child itself; arranging and drawing look it up by code and do
// without it when it is absent.
constexpr uint32_t AS_HEALTH_CHILD_TEXT = 0;

constexpr uint32_t FILL_FRIENDLY = 0xFF6AC951, FILL_DEAD_FRIENDLY = 0xFF0F5A0A, FILL_DEAD_FRIENDLY_DARK = 0xFF8C0101;
constexpr uint32_t FILL_HOSTILE = 0xFFBB2A17, FILL_DEAD_HOSTILE = 0xFF64140A;
constexpr uint32_t BASE_FRIENDLY = 0xFF0D2501, BASE_DEAD_DARK = 0xFF350101, BASE_HOSTILE = 0xFF401508;
constexpr uint32_t BASE_NEUTRAL = 0xFF321F00, FILL_NEUTRAL = 0xFFF8B854;
constexpr uint32_t BARRIER = 0xC0C0C0C0;
constexpr uint32_t FLASH_A = 0xFFE3A000, FLASH_B = 0xFFE63C00;

// The flash rises from the resting colour during the first tenth of the phase and fades back over
// the rest. Phase 0.05 is halfway up and 0.55 halfway back, as 0.45 / 0.9 = 0.5. At 0.1 both
// formulas give the full flash colour, so there is no jump.
uint32_t ControlledFill(const AsHealthColorInputs& in) {
    const uint32_t start = in.controlledAlive ? FILL_FRIENDLY : FILL_DEAD_FRIENDLY;
    uint32_t flash;
    switch (in.flashKind) {
    case 0: flash = FLASH_A; break;
    case 2: flash = FLASH_B; break;
    // A flash of another kind, or none, leaves the resting colour.
    default: return start;
    }
    const float p = std::clamp(in.flashPhase, 0.0f, 1.0f);
    return p < 0.1f ? AsLerpColor(start, flash, p / 0.1f) : AsLerpColor(flash, start, (p - 0.1f) / 0.9f);
}

}  // namespace

bool AsHealthIsBossVariant(const AsAgentFacts& facts) {
    // The type is tested as well because gadgetKind has meaning only for these two; an attack
    // target carries the kind of its owning gadget.
    return (facts.type == AS_AGENT_GADGET || facts.type == AS_AGENT_ATTACK_TARGET) &&
           facts.gadgetKind == AS_GADGET_KIND_BOSS;
}

uint32_t AsHealthPercent(float fraction) {
    // The negated test sends NaN to 0 together with zero and negative values.
    if (!(fraction > 0))
        return 0;
    // A hair above a whole percent from float rounding stays on it.
    return static_cast<uint32_t>(std::ceil(std::min(fraction, 1.0f) * 100 - 1e-4f));
}

// Works from the most specific case down: barrier, anything that is not a character, no controlled
// agent, the controlled agent itself, then attitude. Both outputs are written on each path. Null
// facts are accepted and give the neutral colours.
void AsHealthColors(const AsAgentFacts* facts, uint32_t part, const AsHealthColorInputs& in, uint32_t* baseColor,
                    uint32_t* fillColor) {
    ASSERTMSG(baseColor, "baseColor");
    ASSERTMSG(fillColor, "fillColor");
    if (part == AS_HEALTH_PART_BARRIER) {
        *baseColor = *fillColor = BARRIER;
        return;
    }
    const bool dark = (in.style & AS_HEALTH_STYLE_DARK) != 0;
    // Fill colours for the four cases: f friendly alive, d friendly dead, h hostile alive, x
    // hostile dead.
    uint32_t f = FILL_FRIENDLY, d = dark ? FILL_DEAD_FRIENDLY_DARK : FILL_DEAD_FRIENDLY, h = FILL_HOSTILE,
             x = FILL_DEAD_HOSTILE;
    uint32_t team = 0;
    if (facts && in.playerModeActive && AsGetTeamColor(facts->id, &team)) {
        // In player mode the team colour replaces friendly and hostile fills alike, at half
        // lightness for the dead. The base colours stay, so the side can still be read from the
        // background.
        f = h = team;
        d = x = AsScaleLightness(team, 0.5f);
    }
    if (!facts || facts->type != AS_AGENT_CHAR) {
        const bool gadgetLike = facts && (facts->type == AS_AGENT_GADGET || facts->type == AS_AGENT_ATTACK_TARGET);
        // A boss gadget is coloured as hostile whatever its attitude. Life or death plays no part
        // for gadgets, only for characters.
        const bool marked = gadgetLike && (facts->gadgetKind == AS_GADGET_KIND_BOSS ||
                                           facts->attitude == AS_ATTITUDE_HOSTILE ||
                                           facts->attitude == AS_ATTITUDE_INDIFFERENT);
        if (!marked) {
            *baseColor = BASE_NEUTRAL;
            *fillColor = FILL_NEUTRAL;
        } else {
            *baseColor = BASE_HOSTILE;
            *fillColor = h;
        }
        return;
    }
    const bool dead = !facts->alive;
    // Attitude is relative to the controlled character, so without one a character is drawn as
    // hostile.
    if (!in.controlledAgent) {
        *baseColor = BASE_HOSTILE;
        *fillColor = dead ? x : h;
        return;
    }
    // The player's own bar takes its fill from ControlledFill, so it can flash and does not take
    // the team colour.
    if (facts->id == in.controlledAgent) {
        *baseColor = dead && dark ? BASE_DEAD_DARK : BASE_FRIENDLY;
        *fillColor = ControlledFill(in);
        return;
    }
    switch (facts->attitude) {
    case AS_ATTITUDE_HOSTILE:
    case AS_ATTITUDE_INDIFFERENT:
        *baseColor = BASE_HOSTILE;
        *fillColor = dead ? x : h;
        return;
    case AS_ATTITUDE_FRIENDLY:
    case AS_ATTITUDE_NEUTRAL:
        *baseColor = dead && dark ? BASE_DEAD_DARK : BASE_FRIENDLY;
        *fillColor = dead ? d : f;
        return;
    default:
        // The attitude is the server's: one it has no name for is drawn as
        // an enemy's, as without a controlled character.
        *baseColor = BASE_HOSTILE;
        *fillColor = dead ? x : h;
        return;
    }
}

void CAsHealth::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    // Paired with RemoveNotify in OnDestroy; without that the controller would keep a pointer to a
    // destroyed bar.
    AsControllerGet()->AddNotify(this);
}

void CAsHealth::OnDestroy() {
    AsControllerGet()->RemoveNotify(this);
    CtlArtForget(m_frameId);
}

// The size the art is laid out for, before it is fitted to the available space. It depends on the
// agent, since a boss gets 1024 by 128, and on the style: a tall boss bar is 128 * 2.5 = 320 high.
Coord2f CAsHealth::NativeSize() const {
    AsAgentFacts facts;
    Coord2f size{AS_HEALTH_NATIVE_WIDTH, AS_HEALTH_NATIVE_HEIGHT};
    if (m_agent && AsEnv().Facts(m_agent, &facts) && AsHealthIsBossVariant(facts))
        size = Coord2f{1024, 128};
    if (FrameTestStyles(m_frameId, AS_HEALTH_STYLE_TALL))
        size.y *= 2.5f;
    return size;
}

void CAsHealth::OnMeasure(FrameMeasureRecord* record) {
    if (FrameTestStyles(m_frameId, AS_HEALTH_STYLE_FILL)) {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
        return;
    }
    const Coord2f native = NativeSize();
    const float width = std::min(native.x, record->maxWidth);
    // Height follows the fitted width to keep the proportions: 1024 by 128 in a width of 512
    // becomes 512 by 64. If less height than that is available, the bar is flattened and keeps its
    // width.
    const float height = std::min(record->maxHeight, width / native.x * native.y);
    *record->nativeSize = Coord2f{width, height};
}

void CAsHealth::OnArrange(FrameArrangeRecord* record) {
    const uint32_t text = FrameGetChild(m_frameId, AS_HEALTH_CHILD_TEXT);
    if (!text)
        return;
    AsAgentFacts facts;
    // The boss art needs a larger top inset for the text. Until the agent's facts can be read, the
    // ordinary inset is used.
    const bool boss = m_agent && AsEnv().Facts(m_agent, &facts) && AsHealthIsBossVariant(facts);
    Rect2f margins = record->content;
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &margins, boss ? 11.0f : 2.0f);
    FrameMarginsParams params{0, 0, 0};
    FrameSetMargins(text, FRAME_MARGINS_PLACE_CENTER, &margins, &params);
}

void CAsHealth::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // -1 records that no fill was drawn, which differs from an empty bar at 0. Both values keep
    // these settings when one of the early returns is taken.
    m_drawnFill = -1;
    m_drawnBarrier = 0;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_agent || !env.Facts(m_agent, &facts))
        return;
    // Characters need a character record with health. Gadgets and attack targets go by
    // gadgetHealth, which the game environment sets from whether the gadget is a combatant.
    const bool hasHealth = facts.type == AS_AGENT_CHAR ? facts.hasCharacter && facts.hasHealth
                                                         : (facts.type == AS_AGENT_GADGET ||
                                                            facts.type == AS_AGENT_ATTACK_TARGET) &&
                                                               facts.gadgetHealth;
    if (!hasHealth)
        return;
    // The text uses the target value and the bar the smoothly moving one, so after a hit the
    // number can change before the bar catches up. A barrier below the minimum is treated as none.
    const float h = std::clamp(facts.health, 0.0f, 1.0f);
    const float d = std::clamp(facts.shownHealth, 0.0f, 1.0f);
    const float r = facts.barrier >= AS_HEALTH_BARRIER_MIN ? std::min(facts.barrier, 1.0f) : 0.0f;
    if (const uint32_t text = FrameGetChild(m_frameId, AS_HEALTH_CHILD_TEXT))
        AsSetText(text, TextEncodeStrWithParams(AS_HEALTH_TEXT_PERCENT, {TextParam::Number(1, AsHealthPercent(h))}));
    AsHealthColorInputs in;
    in.style = FrameTestStyles(m_frameId, 0xFFFFFFFF);
    in.controlledAgent = env.ControlledAgent();
    AsAgentFacts controlled;
    // The record is read only after Facts has filled it. With no controlled agent, or none that
    // can be read, it counts as alive.
    in.controlledAlive = !in.controlledAgent || !env.Facts(in.controlledAgent, &controlled) || controlled.alive;
    in.playerModeActive = AsControllerGet()->GetPlayerModeActive();
    // The flash is looked up for whichever agent is shown, but AsHealthColors uses it only when
    // that is the controlled one.
    in.flashKind = env.HealthFlash(m_agent, &in.flashPhase);
    uint32_t base, fill;
    AsHealthColors(&facts, AS_HEALTH_PART_HEALTH, in, &base, &fill);
    const Coord2f native = NativeSize();
    // Scale from native units to the rectangle being drawn, so that offsets given in native units
    // shrink along with the bar.
    const float sx = (rect.x1 - rect.x0) / native.x, sy = (rect.y1 - rect.y0) / native.y;
    if (AsHealthIsBossVariant(facts)) {
        // The boss back image is shifted against the fill by 22 and -14 native units. Drawn at 512
        // by 64, half of native, that is 11 and -7.
        const Rect2f moved{rect.x0 + 22 * sx, rect.y0 - 14 * sy, rect.x1 + 22 * sx, rect.y1 - 14 * sy};
        AsDrawArtWhole(m_frameId, 0, moved, base, AS_HEALTH_ART_BOSS_BACK, AS_HEALTH_BOSS_DIMS);
        AsDrawMeterFill(m_frameId, 1, rect, Rect2f{0, 0, 1, 1}, fill, AS_HEALTH_ART_BOSS_FILL, AS_HEALTH_BOSS_DIMS, d);
        m_drawnFill = d;
        // A boss bar ends here, so it shows no barrier and m_drawnBarrier stays 0.
        return;
    }
    const bool square = FrameTestStyles(m_frameId, AS_HEALTH_STYLE_SQUARE) != 0;
    Rect2f texture = square ? Rect2f{0, 0, 1, 1}
                            : Rect2f{AS_HEALTH_CONTENT.x0 / AS_HEALTH_DIMS.x, AS_HEALTH_CONTENT.y0 / AS_HEALTH_DIMS.y,
                                     AS_HEALTH_CONTENT.x1 / AS_HEALTH_DIMS.x, AS_HEALTH_CONTENT.y1 / AS_HEALTH_DIMS.y};
    const Coord2f dims = square ? AS_HEALTH_SQUARE_DIMS : AS_HEALTH_DIMS;
    const uint32_t back = square ? AS_HEALTH_ART_SQUARE_BACK : AS_HEALTH_ART_BACK;
    const uint32_t fillArt = square ? AS_HEALTH_ART_SQUARE_FILL : AS_HEALTH_ART_FILL;
    AsDrawArt(m_frameId, 2, rect, texture, base, back, dims);
    AsDrawMeterFill(m_frameId, 4, rect, texture, fill, fillArt, dims, d);
    m_drawnFill = d;
    if (r > 0) {
        uint32_t barrierBase, barrierFill;
        AsHealthColors(&facts, AS_HEALTH_PART_BARRIER, in, &barrierBase, &barrierFill);
        AsDrawMeterFill(m_frameId, 5, rect, texture, barrierFill, AS_HEALTH_ART_FILL, AS_HEALTH_DIMS, r);
        m_drawnBarrier = r;
    }
}

void CAsHealth::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case AS_HEALTH_MSG_SET_AGENT: {
        // The id travels in the pointer value itself; there is no record behind it to read.
        const auto agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        if (agent == m_agent)
            return;
        m_agent = agent;
        FrameInvalidate(m_frameId);
        // A new agent may or may not be a boss, which changes the native size, so a repaint alone
        // would leave the old measurements.
        FrameInvalidateMeasure(m_frameId);
        break;
    }
    case AS_HEALTH_MSG_SET_WORLD_MODE: {
        const bool on = reinterpret_cast<uintptr_t>(in) != 0;
        if (on != m_worldMode) {
            m_worldMode = on;
            FrameInvalidate(m_frameId);
        }
        break;
    }
    // Messages sent to this control must be one of the cases above, whereas OnFrameMsg ignores
    // frame messages it does not know.
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAsHealth::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE:
        // Health, attitude and flash change without a message to this bar, so it repaints on each
        // update. With no agent there is nothing to follow, and the repaint is saved.
        if (m_agent)
            FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

void AsHealthProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsHealth>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
