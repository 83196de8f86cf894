// One piece of floating combat text.

#include "Vara/Ui/Widgets/AgentStatus/AsCombatEvent.h"

#include <algorithm>
#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"

namespace Ui::AgentStatus {

namespace {

// The digit sheets: 256 x 256 of 64 x 64 cells; the digits' cells are
// trimmed by 14 texels each side, the symbol's (13) used whole.
constexpr Coord2f AS_DIGIT_SHEET{256, 256}, AS_DIGIT_CELL{64, 64};
constexpr uint32_t AS_DIGIT_SYMBOL = 13;
constexpr float AS_DIGIT_TRIM = 14;
constexpr uint32_t AS_SECOND_ROW_SHEET = 16974637;
constexpr uint32_t AS_SECOND_ROW_GREY = 0xFFC0C0C0;

float GlyphWidth(uint32_t cell) { return cell <= 12 ? AS_DIGIT_CELL.x - 2 * AS_DIGIT_TRIM : AS_DIGIT_CELL.x; }

Rect2f GlyphUv(uint32_t cell) {
    Rect2f uv;
    UiMathGridCellUv(&uv, cell, AS_DIGIT_SHEET, AS_DIGIT_CELL);
    if (cell <= 12) {
        uv.x0 += AS_DIGIT_TRIM / AS_DIGIT_SHEET.x;
        uv.x1 -= AS_DIGIT_TRIM / AS_DIGIT_SHEET.x;
    }
    return uv;
}

float RowWidth(const TArray<uint32_t>& row) {
    float width = 0;
    for (uint32_t cell : row)
        width += GlyphWidth(cell);
    return width;
}

// The scales of an animation type: at the start, in the hold, at the end.
void AnimationScales(uint32_t animation, float* start, float* hold, float* end) {
    switch (animation) {
    case 0: *start = 0.25f, *hold = 0.8f, *end = 0.25f; break;
    case 2: *start = 0.65f, *hold = 0.75f, *end = 0.5f; break;
    case 3: *start = 0.6f, *hold = 0.75f, *end = 0.85f; break;
    default: *start = 1.2f, *hold = 0.9f, *end = 0.75f; break;
    }
}

}  // namespace

bool AsCombatEventIsGain(uint32_t type) { return type == 11 || type == 25 || type == 30 || type == 33 || type == 46; }

uint32_t AsSaturatingAdd(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

uint32_t AsCombatEventSheet(uint32_t type) {
    switch (type) {
    case 8: return 16974633;
    case 11: case 33: return 16974634;
    case 12: return 16974635;
    case 13: case 14: case 15: case 16: case 42: return 16974636;
    case 17: case 18: case 19: case 20: case 43: return 16974637;
    case 25: return 16974638;
    default: return 0;
    }
}

float AsCombatEventScaleMultiplier(uint32_t type) {
    // Types 13 to 20 scale by the skill's sub type; a floater of no skill
    // (sub type 4) takes 0.65, as a heal does.
    switch (type) {
    case 12: case 13: case 15: case 16: case 17: case 19: case 20: return 0.65f;
    default: return 1.0f;
    }
}

uint32_t AsCombatEventAnimation(uint32_t type) {
    if (type >= AGENT_STATUS_COMBAT_EVENT_TYPES)
        return 4;
    return AsCombatEventIsGain(type) ? 3 : 1;
}

void AsCombatEventTimes(uint32_t animation, float* fadeIn, float* hold, float* fadeOut) {
    switch (animation) {
    case 0: *fadeIn = 0.2f, *hold = 0.3f, *fadeOut = 0.1f; break;
    case 2: *fadeIn = 0.065f, *hold = 0.75f, *fadeOut = 0.25f; break;
    case 3: *fadeIn = 0.2f, *hold = 0.75f, *fadeOut = 0.4f; break;
    default: *fadeIn = 0.05f, *hold = 0.25f, *fadeOut = 0.15f; break;
    }
}

float CAsCombatEvent::GetLifetime() const {
    float a, b, c;
    AsCombatEventTimes(m_animation, &a, &b, &c);
    return a + b + c;
}

float CAsCombatEvent::GetOpacity() const {
    float in, hold, out;
    AsCombatEventTimes(m_animation, &in, &hold, &out);
    if (m_age < in)
        return m_animation == 2 ? 1.0f : m_age / in;
    if (m_age + 0.00001f < in + hold)
        return 1.0f;
    return std::clamp(1 - (m_age - in - hold) / out, 0.0f, 1.0f);
}

Coord3f CAsCombatEvent::GetWorldPosition() {
    AsAgentFacts facts;
    if (m_path.trackedAgent && AsEnv().Facts(m_path.trackedAgent, &facts)) {
        const Coord3f d{facts.position.x - m_trackedAt.x, facts.position.y - m_trackedAt.y,
                        facts.position.z - m_trackedAt.z};
        m_path.start = Coord3f{m_path.start.x + d.x, m_path.start.y + d.y, m_path.start.z + d.z};
        m_path.end = Coord3f{m_path.end.x + d.x, m_path.end.y + d.y, m_path.end.z + d.z};
        m_trackedAt = facts.position;
    }
    const float u = std::clamp(m_age / GetLifetime(), 0.0f, 1.0f);
    return Coord3f{m_path.start.x + (m_path.end.x - m_path.start.x) * u,
                   m_path.start.y + (m_path.end.y - m_path.start.y) * u,
                   m_path.start.z + (m_path.end.z - m_path.start.z) * u};
}

float CAsCombatEvent::GetScale() const {
    float in, hold, out, start, held, end;
    AsCombatEventTimes(m_animation, &in, &hold, &out);
    AnimationScales(m_animation, &start, &held, &end);
    float scale = held;
    if (m_age < in)
        scale = start + (held - start) * (m_age / in);
    else if (m_age + 0.00001f >= in + hold) {
        const float opacity = GetOpacity();
        scale = held * opacity + end * (1 - opacity);
    }
    return scale * AsCombatEventScaleMultiplier(m_type);
}

void CAsCombatEvent::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    FrameSetOpacity(m_frameId, 0);
}

void CAsCombatEvent::OnDestroy() { CtlArtForget(m_frameId); }

void CAsCombatEvent::RebuildGlyphs() {
    for (TArray<uint32_t>& row : m_rows)
        row.Clear();
    if (m_type < AGENT_STATUS_COMBAT_EVENT_TYPES && AsCombatEventSheet(m_type)) {
        const bool symbol = m_type == 11 || m_type == 25;
        if (symbol)
            m_rows[0].Add(AS_DIGIT_SYMBOL);
        if (m_values[1]) {
            if (symbol)
                m_rows[1].Add(AS_DIGIT_SYMBOL);
            for (uint32_t n = m_values[1]; n; n /= 10)
                m_rows[1].Add(n % 10);
        }
        if (m_values[0])
            for (uint32_t n = m_values[0]; n; n /= 10)
                m_rows[0].Add(n % 10);
        else if (!symbol)
            m_rows[0].Add(0);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

void CAsCombatEvent::OnMeasure(FrameMeasureRecord* record) {
    if (!m_rows[0].Count() && !m_rows[1].Count()) {
        *record->nativeSize = Coord2f{50, 50};
        return;
    }
    const float width = std::max(RowWidth(m_rows[0]), RowWidth(m_rows[1]));
    const float height = AS_DIGIT_CELL.y * (m_rows[1].Count() ? 2.0f : 1.0f);
    *record->nativeSize = Coord2f{width, height};
}

void CAsCombatEvent::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    const uint32_t sheet = AsCombatEventSheet(m_type);
    if (!sheet)
        return;
    const float scale = GetScale();
    const Coord2f c{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
    const auto scaled = [&](const Rect2f& r) {
        return Rect2f{c.x + (r.x0 - c.x) * scale, c.y + (r.y0 - c.y) * scale, c.x + (r.x1 - c.x) * scale,
                      c.y + (r.y1 - c.y) * scale};
    };
    // Laid out right to left: a row's first glyph is its rightmost.
    float x = c.x + RowWidth(m_rows[0]) / 2;
    for (uint32_t cell : m_rows[0]) {
        const float w = GlyphWidth(cell);
        AsDrawArt(m_frameId, 1, scaled(Rect2f{x - w, rect.y0, x, rect.y0 + AS_DIGIT_CELL.y}), GlyphUv(cell),
                  0xFFFFFFFF, sheet, AS_DIGIT_SHEET);
        x -= w;
    }
    const uint32_t second = m_type >= 13 && m_type <= 16 ? AS_SECOND_ROW_SHEET : sheet;
    const uint32_t color = m_type >= 13 && m_type <= 20 ? AS_SECOND_ROW_GREY : 0xFFFFFFFF;
    x = rect.x1;
    for (uint32_t cell : m_rows[1]) {
        const float w = GlyphWidth(cell);
        AsDrawArt(m_frameId, 1,
                  scaled(Rect2f{x - w, rect.y0 + AS_DIGIT_CELL.y, x, rect.y0 + 2 * AS_DIGIT_CELL.y}),
                  GlyphUv(cell), color, second, AS_DIGIT_SHEET);
        x -= w;
    }
}

void CAsCombatEvent::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case COMBAT_EVENT_MSG_GET_POSITION:
        ASSERTMSG(out, "point");
        if (out)
            *static_cast<Coord3f*>(out) = GetWorldPosition();
        break;
    case COMBAT_EVENT_MSG_SET_CONTENT:
    case COMBAT_EVENT_MSG_SET_SECOND_CONTENT: break;
    case COMBAT_EVENT_MSG_SET_PATH:
        if (in) {
            m_path = *static_cast<const AsCombatEventPath*>(in);
            AsAgentFacts facts;
            if (m_path.trackedAgent && AsEnv().Facts(m_path.trackedAgent, &facts))
                m_trackedAt = facts.position;
            else
                m_path.trackedAgent = 0;
        }
        break;
    case COMBAT_EVENT_MSG_SET_SKILL: m_skill = in; break;
    case COMBAT_EVENT_MSG_SET_TYPE: {
        const auto type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        ASSERTMSG(type < AGENT_STATUS_COMBAT_EVENT_TYPES, "type < AGENT_STATUS_COMBAT_EVENT_TYPES");
        if (type >= AGENT_STATUS_COMBAT_EVENT_TYPES || type == m_type)
            break;
        m_type = type;
        m_animation = AsCombatEventAnimation(type);
        RebuildGlyphs();
        FrameSetOpacity(m_frameId, GetOpacity());
        break;
    }
    case COMBAT_EVENT_MSG_SET_VALUES:
        if (const auto* values = static_cast<const uint32_t*>(in);
            values && (values[0] != m_values[0] || values[1] != m_values[1])) {
            m_values[0] = values[0];
            m_values[1] = values[1];
            RebuildGlyphs();
        }
        break;
    case COMBAT_EVENT_MSG_ADD_VALUES:
        // A merged floater is restarted for as long as hits come: its
        // totals stop at the largest value instead of wrapping to small.
        if (const auto* values = static_cast<const uint32_t*>(in); values && (values[0] || values[1])) {
            m_values[0] = AsSaturatingAdd(m_values[0], values[0]);
            m_values[1] = AsSaturatingAdd(m_values[1], values[1]);
            RebuildGlyphs();
        }
        break;
    case COMBAT_EVENT_MSG_RESTART:
        m_age = 0;
        m_animation = AsCombatEventAnimation(m_type);
        RebuildGlyphs();
        FrameSetOpacity(m_frameId, GetOpacity());
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAsCombatEvent::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT) {
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        return;
    }
    if (msgId != FRAME_MSG_UPDATE)
        return;
    m_age += in ? *static_cast<const float*>(in) : 0.0f;
    if (m_age >= GetLifetime()) {
        FrameDestroy(m_frameId);
        return;
    }
    if (FrameIsShown(m_frameId)) {
        FrameSetOpacity(m_frameId, GetOpacity());
        FrameInvalidate(m_frameId);
    }
}

void AsCombatEventProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsCombatEvent>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
