// The map's progress counters.

#include "Vara/Ui/Services/WorldMapManagers/MmProgress.h"

#include <algorithm>
#include <cmath>

namespace Ui::WorldMapManagers {

// ---- SegmentedProgress ----

void SegmentedProgress::Init(uint32_t value, const uint32_t* thresholds, unsigned count) {
    m_thresholds = thresholds;
    m_count = thresholds ? count : 0;
    m_from = m_to = value;
    m_tier = 0;
    // The tier is the first one whose end lies above the value, or the last. With thresholds 10,
    // 20 and 30 a value of 25 passes 10 and 20 and stops at tier 2, from 20 to 30.
    while (m_tier + 1 < m_count && Threshold(m_tier) <= value)
        ++m_tier;
    m_end = Threshold(m_tier);
    m_start = m_tier ? Threshold(m_tier - 1) : 0;
    m_spring.value = m_spring.target = m_spring.velocity = 0.0f;
}

void SegmentedProgress::ResetProgress() {
    m_thresholds = nullptr;
    m_count = 0;
    m_spring.smoothTime = 0.0f;
    m_from = m_to = 0;
    m_tier = 0;
    m_start = m_end = 0;
}

void SegmentedProgress::SetValue(uint32_t value, const uint32_t* thresholds, unsigned count) {
    // Another table makes the old tiers meaningless, so the counter jumps to the value instead of
    // running to it.
    if (thresholds != m_thresholds || (thresholds ? count : 0) != m_count) {
        Init(value, thresholds, count);
        return;
    }
    // A run under way goes on from the number now shown, so this is read before the spring
    // restarts at 0.
    m_from = Current();
    m_to = value;
    m_spring.value = 0.0f;
    m_spring.target = 1.0f;
    m_spring.velocity = 0.0f;
}

uint32_t SegmentedProgress::Current() const {
    const float t = m_spring.value;
    if (m_to >= m_from)
        return m_from + uint32_t(std::floor(float(m_to - m_from) * t));
    // Down: up through the last threshold, then from 0.
    const uint32_t last = m_count ? Threshold(m_count - 1) : m_from;
    const float span = float(last > m_from ? last - m_from : 0);
    // g is the share of the run spent below the last threshold. From 25 to 5 with a last threshold
    // of 30 the span is 5 and g is 0.5: t = 0.25 shows 27, t = 0.75 shows 2.
    const float g = span + float(m_to) > 0 ? span / (float(m_to) + span) : 1.0f;
    if (t < g)
        return m_from + uint32_t(std::floor(span * t / g));
    return g < 1.0f ? uint32_t(std::floor((t - g) / (1.0f - g) * float(m_to))) : m_to;
}

void SegmentedProgress::Advance(float seconds) {
    if (m_spring.value == m_spring.target)
        return;
    m_spring.Advance(seconds);
    const uint32_t d = Current();
    // One long frame may cross several thresholds, hence loops. The last tier has no successor and
    // keeps values past its end; after a wrap the second loop walks back down.
    while (d >= m_end && m_tier + 1 < m_count) {
        ++m_tier;
        m_start = m_end;
        m_end = Threshold(m_tier);
    }
    while (d < m_start && m_tier > 0) {
        --m_tier;
        m_end = m_start;
        m_start = m_tier ? Threshold(m_tier - 1) : 0;
    }
}

uint32_t SegmentedProgress::GetTierProgress(TierProgress* out) const {
    const uint32_t a = Current();
    const uint32_t size = m_end > m_start ? m_end - m_start : 0;
    // The tests before the subtractions keep the unsigned differences from wrapping. In the tier
    // from 20 to 30, 25 shown on the way to 28 gives done 5 and pending 3.
    out->done = std::min(size, a > m_start ? a - m_start : 0);
    out->pending = std::min(size, m_to > a ? m_to - a : 0);
    out->size = size;
    return size;
}

// ---- ProgressMarkers ----

void ProgressMarkers::SetImmediate(float value) {
    m_value = m_target = value;
    m_velocity = 0.0f;
}

unsigned ProgressMarkers::CountAtOrBelow(float value) const {
    const float* first = m_markers.Data();
    return unsigned(std::upper_bound(first, first + m_markers.Count(), value) - first);
}

void ProgressMarkers::AddMarker(float value) {
    const float* first = m_markers.Data();
    // Inserting at the lower bound keeps the array sorted, which both binary searches rely on.
    const unsigned at = unsigned(std::lower_bound(first, first + m_markers.Count(), value) - first);
    m_markers.InsertAt(at) = value;
}

int ProgressMarkers::FindMarker(float value, unsigned* at) const {
    const float* first = m_markers.Data();
    const unsigned index = unsigned(std::lower_bound(first, first + m_markers.Count(), value) - first);
    if (at)
        *at = index;
    return index < m_markers.Count() && m_markers[index] == value ? int(index) : -1;
}

bool ProgressMarkers::Advance(float seconds) {
    // The step that lands on the target still returns true, so the caller hears of the last
    // change; the next call returns false.
    if (m_value == m_target)
        return false;
    SpringTween::Step(m_smoothTime, seconds, m_target, &m_value, &m_velocity);
    if (std::fabs(m_value - m_target) <= 0.001f) {
        m_value = m_target;
        m_velocity = 0.0f;
    }
    return true;
}

bool ProgressMarkers::GetSegment(MarkerSegment* out, float pixelsPerUnit, bool bump) const {
    if (!m_markers.Count())
        return false;
    // With markers 10 and 20, value 15, target 18 and 2 pixels a unit: filled 10, pending 6,
    // length 20.
    const unsigned i = CountAtOrBelow(m_value);
    const float start = i ? m_markers[i - 1] : m_min;
    const float end = i < m_markers.Count() ? m_markers[i] : m_max;
    auto round = [](float v) { return v > 0 && std::isfinite(v) ? uint32_t(std::lround(v)) : 0u; };
    out->filled = round(pixelsPerUnit * (m_value - start));
    out->pending = round(pixelsPerUnit * std::max(m_target - m_value, 0.0f));
    out->length = round(pixelsPerUnit * (end - start));
    if (bump && out->filled == out->length)
        out->filled = out->length + 1;
    return true;
}

}  // namespace Ui::WorldMapManagers
