// One fillable piece of a cast bar.

#include "Vara/Ui/Widgets/SkillProgress/SkpSegment.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace Ui {

namespace {

// Each piece is a small state machine with one clock per moving state. Messages from the owning
// bar switch the state and restart its clock, the frame update advances the clock of the current
// state, and the content message draws from state, clock, scheme and opacity. Range, scheme and
// speed can change in any state and leave the clocks alone.
constexpr float SKP_STOP_FADE = 0.4f, SKP_STOP_FILL_FADE = 0.7f;
constexpr float SKP_FLASH_IN = 0.15f, SKP_FLASH_OUT = 1.5f;
constexpr uint32_t SKP_SEGMENT_KIND = 2;
// The schemes' tints: channel, the four charge stages, warm-up and gather.
constexpr uint32_t SKP_SCHEME_COLORS[6] = {0xFF6FB7FF, 0xFFFFD36F, 0xFFFFA64D, 0xFFFF7A3D, 0xFFFF4D4D, 0xFFF2E6C8};

// Replaces the colour's top byte with the opacity, so the table's own alpha is dropped: 0xFF6FB7FF
// at 0.5 becomes 0x806FB7FF.
uint32_t SkpAlpha(uint32_t color, float alpha) {
    const auto a = static_cast<uint32_t>(std::lround(255 * std::clamp(alpha, 0.0f, 1.0f)));
    return a << 24 | (color & 0xFFFFFF);
}

}  // namespace

float CSkillProgressSegment::GetFillFraction() const {
    if (m_state != SKP_SEGMENT_FILLING && m_state != SKP_SEGMENT_STOPPED)
        return m_state == SKP_SEGMENT_COMPLETE ? 1.0f : 0.0f;
    // Only the length counts here, not where the range starts: after 0.5 s a range from 1 to 3 is
    // 0.25 full.
    const float length = m_rangeEnd - m_rangeStart;
    // A range without length (or a broken one) is full as soon as it fills.
    if (!(length > 0))
        return 1;
    return std::clamp(m_fillingTime / length, 0.0f, 1.0f);
}

void CSkillProgressSegment::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CSkillProgressSegment::OnDestroy() { CtlArtForget(m_frameId); }

void CSkillProgressSegment::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{200, 50}; }

void CSkillProgressSegment::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case SKP_SEGMENT_MSG_STOP:
        // An idle or completed piece ignores a stop, so a late one cannot undo the flash. The
        // filling time is kept, which holds the fill where it stood.
        if (m_state == SKP_SEGMENT_FILLING) {
            m_stoppedTime = 0;
            m_state = SKP_SEGMENT_STOPPED;
        }
        break;
    case SKP_SEGMENT_MSG_START:
        // The clock begins at infinity, which would read as full; zeroing it makes the piece fill
        // from empty, also on a restart.
        m_fillingTime = 0;
        m_state = SKP_SEGMENT_FILLING;
        break;
    case SKP_SEGMENT_MSG_COMPLETE:
        // Accepted from any state, so a piece that never filled can complete too; a repeated
        // message plays the flash again.
        m_completeTime = 0;
        m_state = SKP_SEGMENT_COMPLETE;
        break;
    case SKP_SEGMENT_MSG_SET_RANGE: {
        const auto* range = static_cast<const float*>(in);
        if (range) {
            m_rangeStart = range[0];
            m_rangeEnd = range[1];
            m_rangeTotal = range[2];
        }
        FrameInvalidate(m_frameId);
        break;
    }
    case SKP_SEGMENT_MSG_SET_SCHEME: {
        // The scheme number travels in the pointer value itself, so it must not be dereferenced.
        const auto scheme = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        ASSERTMSG(scheme <= 5, "");
        // The scheme indexes the six tints, so a larger number has to be brought back into range
        // even where the assert does not stop.
        m_scheme = scheme <= 5 ? scheme : 5;
        FrameInvalidate(m_frameId);
        break;
    }
    case SKP_SEGMENT_MSG_SET_SPEED:
        if (in)
            m_speed = *static_cast<const float*>(in);
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
        break;
    }
}

void CSkillProgressSegment::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_UPDATE: {
        // Speed scales the stop fade and the flash as well as the fill: at speed 2 the 0.15 s
        // flash-in takes 0.075 s.
        const float dt = *static_cast<const float*>(in) * m_speed;
        if (m_state == SKP_SEGMENT_STOPPED)
            m_stoppedTime += dt;
        else if (m_state == SKP_SEGMENT_COMPLETE)
            m_completeTime += dt;
        else if (m_state == SKP_SEGMENT_FILLING)
            m_fillingTime += dt;
        FrameInvalidate(m_frameId);
        break;
    }
    case FRAME_MSG_OPACITY:
        m_opacity = *static_cast<const float*>(in);
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT:
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    default:
        break;
    }
}

void CSkillProgressSegment::Fill(uint32_t layer, const Rect2f& rect, uint32_t file, float fraction, float alpha) {
    const uint32_t tint = file == SkpSegmentArt::BASE ? 0xFFFFFFFF : SKP_SCHEME_COLORS[m_scheme];
    // The fill narrows from the right edge: a rect from 100 to 300 at 0.25 ends at 150. An empty
    // fill adds no art.
    const float x1 = rect.x0 + (rect.x1 - rect.x0) * std::clamp(fraction, 0.0f, 1.0f);
    if (x1 <= rect.x0)
        return;
    CtlArtAddFiles(m_frameId, layer, Rect2f{rect.x0, rect.y0, x1, rect.y1}, SkpAlpha(tint, alpha), SKP_SEGMENT_KIND,
                   {file}, Coord2f{1, 1});
}

void CSkillProgressSegment::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    const float op = m_opacity;
    // Squaring makes the base fade ahead of the fill: at opacity 0.5 it is drawn at 0.25.
    Fill(0, rect, SkpSegmentArt::BASE, 1, op * op);
    const uint32_t fill = m_scheme == 0 ? SkpSegmentArt::FILL_CHANNEL : SkpSegmentArt::FILL;
    switch (m_state) {
    case SKP_SEGMENT_FILLING:
        Fill(1, rect, fill, GetFillFraction(), op);
        break;
    case SKP_SEGMENT_STOPPED: {
        // A stopped channel piece (scheme 0) keeps its fill; the others lose it over 0.7 s, so
        // half is left after 0.35 s.
        const float s2 = m_scheme != 0 ? std::min(1.0f, m_stoppedTime / SKP_STOP_FILL_FADE) : 0.0f;
        Fill(1, rect, fill, GetFillFraction(), op * (1 - s2));
        break;
    }
    case SKP_SEGMENT_COMPLETE: {
        const float c = m_completeTime;
        if (c < SKP_FLASH_IN) {
            const float v = c / SKP_FLASH_IN;
            Fill(1, rect, SkpSegmentArt::FILL, 1, op);
            Fill(3, rect, SkpSegmentArt::GLOW, 1, op * v);
        } else if (c < SKP_FLASH_IN + SKP_FLASH_OUT) {
            // The flash and glow fade with the square of the time left: at c = 0.9, a is 0.5 and
            // both stand at 0.25. The channel fill lies between them at full strength, so it is
            // what remains when they are gone.
            const float a = 1 - (c - SKP_FLASH_IN) / SKP_FLASH_OUT, w = 1 - a * a;
            Fill(1, rect, SkpSegmentArt::FILL, 1, op * (1 - w));
            Fill(2, rect, SkpSegmentArt::FILL_CHANNEL, 1, op);
            Fill(3, rect, SkpSegmentArt::GLOW, 1, op * (1 - w));
        } else {
            Fill(1, rect, SkpSegmentArt::FILL_CHANNEL, 1, op);
        }
        break;
    }
    default:
        break;
    }
}

void SkpSegmentProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillProgressSegment>::Proc(hdr, in, out);
}

}  // namespace Ui
