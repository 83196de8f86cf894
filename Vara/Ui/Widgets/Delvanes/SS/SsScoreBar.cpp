// The Delvane score bar: a meter that fills with the run's score against
// the island's best score, and the season's threshold markers over it.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"

namespace Ui::Delvanes {

// Moves a meter towards a target score along an eased curve, and marks the season's thresholds as
// the fill passes them. SsScoreBarSetTarget only records a move; the bar's update messages then
// advance it, and each step sets the meter's fraction and the states of the markers it crossed.
// The bar's child 0 is the meter and child i + 1 is the marker of threshold i, a numbering that
// creation, arrange and marker updates share. Scores are scaled by the best score read once at
// creation, and without one targets are ignored. This curve runs from 0 to 1 through 0.5 at the
// middle, dipping slightly below 0 near the start and rising slightly above 1 near the end.
float SsScoreBarEase(float x) { return 4.8f * x * x - 0.6f * x - 3.2f * x * x * x; }

namespace ScoreBarFile {

constexpr uint32_t CHILD_STYLES = 0x30;
constexpr uint32_t COLUMN = 146, FILL = 276, BACK = 20;
constexpr float METER_ART_W = 332, METER_ART_H = 64;
constexpr float FULL_CHANGE_PER_SECOND = 0.2f;
constexpr uint32_t BACK_COLOR = 0xFF3A4450, FILL_COLOR = 0xFFE0B040;
// Indexed by a marker's m_state. SetState picks 1, 4, 6, 7, 9 or 10, so the entries left at 0 are
// not used.
constexpr uint32_t PIP_COLORS[11] = {0, 0xFFFFD040, 0, 0, 0xFF705820, 0, 0xFFFF5040, 0xFF702020, 0, 0xFFF0F0F0, 0xFF606060};
constexpr float PIP_W = 12, PIP_H = 20;

// ---- the meter ----

class CScoreMeter final : public CCtlController {
public:
    void OnCreate(void*) override {
        // The archive holds no art for the meter: its ground and its fill
        // are plain quads in their colours.
        if (auto* back = CtlInstanceCreateChild<SimpleImage>(m_frameId, CHILD_STYLES, 0, nullptr)) {
            back->SetFill();
            back->SetColor(BACK_COLOR);
            FrameSetDepth(FrameGetChild(m_frameId, 0), 0);
        }
        // The fill has no colour yet; SetPercent below gives it one, so that call has to follow
        // the creation of the fill.
        if (CtlInstanceCreateChild<SimpleImage>(m_frameId, CHILD_STYLES, 1, nullptr))
            FrameSetDepth(FrameGetChild(m_frameId, 1), 1);
        SetPercent(0);
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(COLUMN);
        layout->AddFrame(0, BACK);
        layout->End();
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // The ground covers the meter, the fill the part the score reached.
        if (const uint32_t back = FrameGetChild(m_frameId, 0))
            FrameSetPosSize(back, Coord2f{0, 0}, Coord2f{record->width, record->height});
        // A meter 249 wide at 0.4 gets a fill 99.6 wide; at 0 the fill has no width.
        const float w = record->width * m_percent;
        if (const uint32_t fill = FrameGetChild(m_frameId, 1))
            FrameSetPosSize(fill, Coord2f{0, 0}, Coord2f{w, record->height});
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{METER_ART_W * 0.75f, (METER_ART_H - 4) * 0.5f};
    }
    void SetPercent(float p) {
        ASSERTMSG(p >= 0.0f && p <= 1.0f, "(perc >= 0.0f) && (perc <= 1.0f)");
        // The clamp repeats the asserted range, so m_percent stays within 0 to 1 even where the
        // assert does not stop the program.
        m_percent = std::clamp(p, 0.0f, 1.0f);
        if (auto* fill = SimpleImageGet(FrameGetChild(m_frameId, 1))) {
            fill->SetFill();
            fill->SetColor(FILL_COLOR);
        }
        // The fraction reaches the screen only through OnArrange, which sizes the fill from it.
        FrameInvalidateArrange(m_frameId);
    }
    float m_percent = 0;
};

// ---- the threshold marker ----

class CThresholdMarker final : public CCtlController {
public:
    // Rebuilds the pips, one for each unit of the value's magnitude: -3 gives three, and 0 still
    // gives one, so the marker can be seen. The old pips are destroyed while m_pips still holds
    // their count, because the new ones reuse codes from 1 up.
    void SetValue(int32_t v) {
        for (uint32_t i = 1; i <= m_pips; ++i)
            FrameDestroyIfValid(FrameGetChild(m_frameId, i));
        m_value = v;
        // The value is widened first because the magnitude of the lowest 32-bit integer does not
        // fit in an int32_t.
        m_pips = std::max<uint32_t>(1, static_cast<uint32_t>(std::llabs(static_cast<long long>(v))));
        for (uint32_t i = 1; i <= m_pips; ++i)
            CtlInstanceCreateChild<SimpleImage>(m_frameId, CHILD_STYLES, i, nullptr);
        FrameSetMouseInput(m_frameId, 0x100);
        // New pips have no colour until SetState paints them, so a changed value also puts the
        // marker back to not reached.
        SetState(false, false);
    }
    void SetState(bool reached, bool current) {
        m_reached = reached;
        m_current = current;
        const bool f = reached && current;
        // The sign picks the pair and f picks within it: a value of 2 has state 1 while it is the
        // current marker and 4 otherwise. A marker that was reached but passed therefore looks
        // like one not reached yet; m_reached keeps the difference.
        m_state = m_value < 0 ? (f ? 6 : 7) : m_value == 0 ? (f ? 9 : 10) : (f ? 1 : 4);
        for (uint32_t i = 1; i <= m_pips; ++i)
            if (auto* pip = SimpleImageGet(FrameGetChild(m_frameId, i))) {
                pip->SetFill();
                pip->SetColor(PIP_COLORS[m_state]);
            }
    }
    // Two pips measure 24 by 20. The bar uses only the ratio of the two, to scale the marker to
    // its own height.
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{m_pips * PIP_W, PIP_H}; }
    void OnArrange(FrameArrangeRecord* record) override {
        // The pips share the width equally, and each is drawn 1 narrower than its share, which
        // leaves a gap between neighbours.
        const float w = m_pips ? record->width / static_cast<float>(m_pips) : 0;
        for (uint32_t i = 1; i <= m_pips; ++i)
            FrameSetPosSize(FrameGetChild(m_frameId, i), Coord2f{w * static_cast<float>(i - 1), 0},
                            Coord2f{w - 1, record->height});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_MOUSE_OVER || !in)
            return;
        char16_t text[32];
        DelvaneSignedText(m_value, text, 32);
        TArray<char16_t> coded;
        UiLiteral(&coded, text);
        CtlTooltipCreateText(m_frameId, 0x7FFF, CtlTooltipText{coded.Data(), 0});
    }

    int32_t m_value = 0;
    uint32_t m_pips = 0, m_state = 10;
    bool m_reached = false, m_current = false;
};

// ---- the bar ----

class CScoreBar final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void*) override {
        const uint32_t level = DelvaneRunLevel();
        const DelvaneSources& sources = DelvaneGetSources();
        // Run level 0 or a missing source gives a maximum of 0, which SetTarget and Advance both
        // treat as a bar that does not move.
        m_maximum = level && sources.bestScore ? sources.bestScore(level) : 0;
        // Without the island's best score the bar cannot scale: it stays
        // empty and says so once.
        if (m_maximum <= 0)
            LogPrintfA(LOG_ERROR, "score bar: no best score for run level %u, the bar stays empty", level);
        if (const uint32_t meter = FrameCreate(m_frameId, CHILD_STYLES, 0, SsScoreMeterProc, nullptr))
            FrameSetDepth(meter, 0);
        AddThresholds();
        Meter()->SetPercent(0);
        FrameInvalidateArrange(m_frameId);
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(COLUMN);
        layout->AddFrame(0, FILL);
        layout->End();
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // The base arrange runs first because the meter's rectangle is read right after it to
        // place the markers.
        CCtlController::OnArrange(record);
        const uint32_t meter = FrameGetChild(m_frameId, 0);
        if (!meter)
            return;
        const Rect2f r = FrameGetRect(meter);
        // Markers are 0.6 of the meter's height: on a meter 30 high, h is 18, and a marker with
        // two pips (24 by 20) becomes 21.6 wide.
        const float W = r.x1 - r.x0, h = 0.6f * (r.y1 - r.y0);
        for (uint32_t i = 0; i < m_thresholds.Count(); ++i) {
            const uint32_t marker = FrameGetChild(m_frameId, i + 1);
            const Coord2f native = marker ? FrameGetNativeSizeOrZero(marker) : Coord2f{0, 0};
            // A marker that could not be created is skipped, and the height test keeps the ratio
            // below from dividing by 0.
            if (!marker || native.y == 0)
                continue;
            const float w = native.x / native.y * h;
            float left = r.x0 + m_thresholds[i] * W - w / 2;
            if (left < 0)
                left = 0;
            if (left + w > W)
                left -= left + w - W;
            // Up from y0 (y grows upward): the marker straddles the meter's
            // lower edge.
            FrameSetPosSize(marker, Coord2f{left, r.y0 - 0.36f * h}, Coord2f{w, h});
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE && in)
            Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed);
    }

    void SetTarget(int32_t t) {
        if (m_maximum <= 0)
            return;
        // Targets are held within 0 and the maximum, so a negative score empties the bar and one
        // above the best fills it.
        t = std::min(t, m_maximum);
        if (t < 0)
            t = 0;
        if (t == m_current)
            return;
        // The move starts from the score now shown, so a new target during a move does not make
        // the bar jump.
        m_from = m_current;
        m_to = t;
        m_elapsed = 0;
        // The time grows with the distance: the whole bar takes 5 s, and 0 to 500 of 1000 takes
        // 2.5 s.
        m_duration = static_cast<float>(std::abs(m_to - m_from)) / static_cast<float>(m_maximum) / FULL_CHANGE_PER_SECOND;
    }

    void Advance(float s) {
        // Holds once a move is over, and also before the first one, when both times are 0 and the
        // division below would be 0 by 0.
        if (!(m_duration > m_elapsed) || m_maximum <= 0)
            return;
        m_elapsed += s;
        const float x = std::min(m_elapsed / m_duration, 1.0f);
        // The curve's overshoot is clamped, and its end is exact: at the
        // duration the bar is at its target.
        const float eased = x >= 1.0f ? 1.0f : std::clamp(SsScoreBarEase(x), 0.0f, 1.0f);
        // From 0 to 500 with half of the time gone, the curve gives 0.5 and the score is 250, a
        // quarter of a maximum of 1000.
        m_current = m_from + static_cast<int32_t>(static_cast<float>(m_to - m_from) * eased);
        const float r = std::clamp(static_cast<float>(m_current) / static_cast<float>(m_maximum), 0.0f, 1.0f);
        const uint32_t N = m_thresholds.Count();
        // m_next counts the thresholds reached, so it is also the child code of the last marker
        // reached. Both loops stop at the first threshold that needs no change, which relies on
        // fractions in ascending order. Reaching uses >= and leaving uses <, so a fill exactly on
        // a threshold counts as reached in both directions.
        if (m_from > m_to) {
            while (m_next > 0 && r < m_thresholds[m_next - 1]) {
                Marker(m_next, false, false);
                if (m_next - 1 >= 1)
                    Marker(m_next - 1, true, true);
                --m_next;
            }
        } else {
            // With thresholds 0.2 and 0.5, a step from 0.1 to 0.6 runs twice: marker 1 becomes
            // current, then marker 2 does and marker 1 stays reached but not current.
            while (m_next < N && r >= m_thresholds[m_next]) {
                Marker(m_next + 1, true, true);
                if (m_next >= 1)
                    Marker(m_next, true, false);
                ++m_next;
            }
        }
        Meter()->SetPercent(r);
        FrameInvalidateArrange(m_frameId);
    }

    CScoreMeter* Meter() const {
        // A bar whose meter could not be created gets this shared object without a frame, so
        // callers need no null test.
        static CScoreMeter s_none;
        const uint32_t meter = FrameGetChild(m_frameId, 0);
        return meter ? static_cast<CScoreMeter*>(FrameGetInstance(meter)) : &s_none;
    }

    TArray<float> m_thresholds;
    int32_t m_maximum = 0, m_from = 0, m_current = 0, m_to = 0;
    float m_elapsed = 0, m_duration = 0;
    uint32_t m_next = 0;

private:
    void AddThresholds() {
        const DelvaneSources& sources = DelvaneGetSources();
        if (!DelvaneSeasonActive() || !sources.thresholds)
            return;
        const DelvaneThreshold* list = nullptr;
        const uint32_t count = sources.thresholds(&list);
        for (uint32_t i = 0; list && i < count; ++i) {
            // The fraction is added before the marker is created. If the creation fails, index i
            // still belongs to child i + 1 and the later markers keep their thresholds.
            m_thresholds.Add(list[i].fraction);
            const uint32_t marker = FrameCreate(m_frameId, CHILD_STYLES, i + 1, SsThresholdMarkerProc, nullptr);
            if (!marker)
                continue;
            SsThresholdMarkerSetValue(marker, list[i].value);
            SsThresholdMarkerSetState(marker, false, false);
            FrameSetDepth(marker, 2);
        }
    }
    void Marker(uint32_t index, bool reached, bool current) {
        SsThresholdMarkerSetState(FrameGetChild(m_frameId, index), reached, current);
    }
};

CScoreBar* Bar(uint32_t frame) {
    // The class is checked before the cast, so a handle of 0 or of another kind of frame gives
    // null and the calls below do nothing. The check names the same proc the frame is created
    // with.
    return frame && FrameHasClass(frame, SsScoreBarProc) ? static_cast<CScoreBar*>(FrameGetInstance(frame)) : nullptr;
}
CThresholdMarker* MarkerOf(uint32_t frame) {
    return frame && FrameHasClass(frame, SsThresholdMarkerProc) ? static_cast<CThresholdMarker*>(FrameGetInstance(frame))
                                                                : nullptr;
}

}  // namespace ScoreBarFile
using namespace ScoreBarFile;

void SsScoreBarProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CScoreBar>::Proc(hdr, in, out); }
void SsScoreMeterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CScoreMeter>::Proc(hdr, in, out); }
void SsThresholdMarkerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CThresholdMarker>::Proc(hdr, in, out);
}

void SsScoreBarSetTarget(uint32_t bar, int32_t target) {
    if (CScoreBar* b = Bar(bar))
        b->SetTarget(target);
}

// Copies the bar's numbers out in one piece. On false, out is left as it was.
bool SsScoreBarGetState(uint32_t bar, SsScoreBarState* out) {
    const CScoreBar* b = Bar(bar);
    if (!b || !out)
        return false;
    *out = SsScoreBarState{b->m_maximum, b->m_from,     b->m_current,          b->m_to,
                           b->m_elapsed, b->m_duration, b->Meter()->m_percent, b->m_next,
                           b->m_thresholds.Count()};
    return true;
}

bool SsThresholdMarkerGetState(uint32_t marker, SsMarkerState* out) {
    const CThresholdMarker* m = MarkerOf(marker);
    if (!m || !out)
        return false;
    *out = SsMarkerState{m->m_value, m->m_pips, m->m_state, m->m_reached, m->m_current};
    return true;
}

void SsThresholdMarkerSetValue(uint32_t marker, int32_t value) {
    if (CThresholdMarker* m = MarkerOf(marker))
        m->SetValue(value);
}

void SsThresholdMarkerSetState(uint32_t marker, bool reached, bool current) {
    if (CThresholdMarker* m = MarkerOf(marker))
        m->SetState(reached, current);
}

}  // namespace Ui::Delvanes
