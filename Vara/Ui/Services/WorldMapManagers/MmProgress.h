#pragma once
// What the map's progress panels count with. SegmentedProgress animates a
// counter towards a new value through rising thresholds (tiers) and tells
// the tier the shown value is in and how far into it; a lower new value
// runs up to the last threshold and wraps from 0. ProgressMarkers keeps the
// sorted marker values of a bar and turns the shown value into the pixel
// lengths of the segment it is in.
//
//   SegmentedProgress tiers;
//   tiers.SetSmoothTime(0.5f);
//   tiers.SetValue(25, thresholds, 3);   // then Advance(seconds) each frame
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui::WorldMapManagers {

struct TierProgress {
    uint32_t done, pending, size;
};

class SegmentedProgress {
public:
    SegmentedProgress() { m_spring.smoothTime = 0.0f; }
    void SetSmoothTime(float seconds) { m_spring.smoothTime = seconds; }
    // The thresholds are the caller's (the content's), rising; their
    // identity is the pointer.
    void Init(uint32_t value, const uint32_t* thresholds, unsigned count);
    void ResetProgress();
    void SetValue(uint32_t value, const uint32_t* thresholds, unsigned count);
    uint32_t Current() const;
    void Advance(float seconds);
    // The tier's size; done and pending within it.
    uint32_t GetTierProgress(TierProgress* out) const;
    unsigned GetTier() const { return m_tier; }
    uint32_t GetTierStart() const { return m_start; }
    uint32_t GetTierEnd() const { return m_end; }
    bool IsMoving() const { return m_spring.value != m_spring.target; }

private:
    uint32_t Threshold(unsigned index) const { return index < m_count ? m_thresholds[index] : 0; }

    const uint32_t* m_thresholds = nullptr;
    unsigned m_count = 0;
    SpringTween m_spring;
    uint32_t m_from = 0, m_to = 0;
    unsigned m_tier = 0;
    uint32_t m_end = 0, m_start = 0;
};

struct MarkerSegment {
    uint32_t filled, pending, length;
};

class ProgressMarkers {
public:
    void SetImmediate(float value);
    void SetTarget(float target) { m_target = target; }
    void SetSmoothTime(float seconds) { m_smoothTime = seconds; }
    void SetRange(float min, float max) { m_min = min, m_max = max; }
    void AddMarker(float value);
    // The index of the marker equal to value, or -1; *at where it belongs.
    int FindMarker(float value, unsigned* at) const;
    bool Advance(float seconds);
    // Nothing written (false) without markers.
    bool GetSegment(MarkerSegment* out, float pixelsPerUnit, bool bump) const;
    float GetValue() const { return m_value; }
    unsigned GetMarkerCount() const { return m_markers.Count(); }
    // The segment the value lies in: the markers at or below it.
    unsigned GetTier() const { return CountAtOrBelow(m_value); }

private:
    // Markers at or below the value.
    unsigned CountAtOrBelow(float value) const;

    float m_smoothTime = 1.0f;
    float m_value = 0, m_target = 0, m_velocity = 0;
    float m_min = 0, m_max = 3.4028235e38f;
    TArray<float> m_markers{64};
};

}  // namespace Ui::WorldMapManagers
