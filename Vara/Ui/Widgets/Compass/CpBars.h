#pragma once
// The compass's option bars: four thin progress bars along the compass's
// inner edge (its top at the bottom of the screen, its bottom at the top)
// that repeat what the map info's bars show while the player keeps their UI
// flags set with the map info's toggles: A the season's reward coordinator
// (flag 48), B its second value (49), and on world-versus-world maps (not
// type 14) C the WvW reward track (52) and D the participation meter (53).
// Each shown bar is 4 units high; the compass grows by them. Client context
// thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/Ui/Services/WorldMapManagers/MmProgress.h"

namespace Ui::Compass {

enum : uint32_t { CP_BAR_A, CP_BAR_B, CP_BAR_C, CP_BAR_D, CP_BARS };
constexpr uint32_t CP_BAR_CHILD_FIRST = 0x05020211;  // A; B, C and D follow
constexpr float CP_BAR_HEIGHT = 4;
constexpr uint32_t CP_BAR_FLAGS[CP_BARS] = {48, 49, 52, 53};
constexpr uint32_t CP_BAR_FILL_A = 0xFFFF9933, CP_BAR_FILL_B = 0xFFCC6600, CP_BAR_SECOND_B = 0xFFFFFF33;
constexpr uint32_t CP_BAR_FILL_C = 0xFF669900, CP_BAR_SECOND_D = 0xFFFFE772;
constexpr float CP_BAR_SMOOTH = 0.3f;

// Bar A's fill: progress over the maximum, at most 1; 0 when the maximum
// is not positive (or either is not a number).
float CpSeasonBarRatio(float progress, float maximum);
// Bar B's fill: the percentage over 100, at most the cap, not below 0.
float CpSeasonSecondRatio(float percentage, float cap);

class CCpOptionBars {
public:
    // Makes the four bars as children of the compass, hidden.
    void Create(uint32_t compassId);
    // Shows each bar exactly when its source and flag allow and gives it
    // its value (C and D move on their tiered trackers by the seconds);
    // true when the set of shown bars changed.
    bool Refresh(float seconds);
    // 4 units per shown bar.
    float Height() const;
    bool IsShown(uint32_t bar) const { return bar < CP_BARS && m_shown[bar]; }
    uint32_t Child(uint32_t bar) const;
    // Places the shown bars along the inner edge of the area, taking their
    // height from it; from the top down A, B, D, C in either placement.
    void Arrange(Rect2f* area, bool atTop) const;

private:
    bool RefreshCoordinator(bool shownA, bool shownB);
    void RefreshTrack(bool shown, float seconds);
    void RefreshMeter(bool shown, float seconds);
    // The bar's tier as the progress has it, set when it changed.
    void ShowTier(uint32_t bar, const WorldMapManagers::SegmentedProgress& progress);

    uint32_t m_compass = 0;
    bool m_shown[CP_BARS] = {};
    float m_ratioA = -1, m_ratioB = -1;
    // C: the track's tiers; D: the WvW definition's tiers, as points.
    const void* m_track = nullptr;
    TArray<uint32_t> m_trackTiers{16}, m_meterTiers{16};
    WorldMapManagers::SegmentedProgress m_trackProgress, m_meterProgress;
    bool m_meterReady = false;
    uint32_t m_meterFill = 0;
    uint32_t m_shownValue[CP_BARS] = {}, m_shownMaximum[CP_BARS] = {};
};

}  // namespace Ui::Compass
