// The compass's option bars.

#include "Vara/Ui/Widgets/Compass/CpBars.h"

#include <algorithm>
#include <cmath>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui::Compass {
namespace {

// The bars' creation styles (B and D overfill, A glides).
constexpr uint32_t BAR_STYLES[CP_BARS] = {0x1030, 0x5030, 0x30, 0x4030};
// The WvW map type that shows neither WvW bar.
constexpr uint32_t MAP_TYPE_NO_WVW_BARS = 14;

bool Flag(uint32_t bar) { return CtlUiIsFlagSet(CP_BAR_FLAGS[bar]); }

// Gates C and D together: a nonzero client value hides both, though its name speaks only of the
// reward track. Without a map definition the type can't be tested and doesn't hold the bars back.
bool WvwBarsAllowed() {
    if (!MapInfo::MiInfoMapIsWvw())
        return false;
    const void* mapDef = MissionCliGetMapDef();
    if (mapDef && MissionMapDefGetType(mapDef) == MAP_TYPE_NO_WVW_BARS)
        return false;
    return MissionCliGetClientValue("DisableRewardTrackWvw", 0) == 0;
}

void SetColors(uint32_t bar, uint32_t fill, uint32_t second) {
    CtlProgressColors colors;
    // Has to come before the assignments, which replace only the fill and, when second is nonzero,
    // the pulse. A and C pass 0 and keep the pulse set here.
    CtlProgressStyleInit(&colors);
    colors.mainFill = fill;
    if (second)
        colors.pulse = second;
    CtlProgressSetColors(bar, colors);
}

uint32_t Points(float value) {
    // NaN, infinities, zero and negative values all give 0 points; other values round to the
    // nearest whole point, so 2.5 gives 3.
    return std::isfinite(value) && value > 0 ? static_cast<uint32_t>(std::min(std::lround(value), 0xFFFFFFFFl)) : 0;
}

}  // namespace

float CpSeasonBarRatio(float progress, float maximum) {
    // Tested before the division, so a maximum of 0 can't yield infinity or NaN. 30 of 120 gives
    // 0.25, and 150 of 120 is clamped to 1.
    if (!std::isfinite(progress) || !std::isfinite(maximum) || !(maximum > 0))
        return 0.0f;
    return std::clamp(progress / maximum, 0.0f, 1.0f);
}

float CpSeasonSecondRatio(float percentage, float cap) {
    // The cap becomes the upper bound of std::clamp, which must not lie below the lower one, so it
    // has to be positive. A percentage of 130 gives 1.3 with a cap of 1.5, but 1.2 with a cap of
    // 1.2.
    if (!std::isfinite(percentage) || !std::isfinite(cap) || !(cap > 0))
        return 0.0f;
    return std::clamp(percentage / 100.0f, 0.0f, cap);
}

void CCpOptionBars::Create(uint32_t compassId) {
    m_compass = compassId;
    const CtlProgressValue empty{0, 10000, 0, 10000};
    const uint32_t fills[CP_BARS][2] = {
        {CP_BAR_FILL_A, 0}, {CP_BAR_FILL_B, CP_BAR_SECOND_B}, {CP_BAR_FILL_C, 0}, {MapInfo::MiParticipationColor(0), CP_BAR_SECOND_D}};
    for (uint32_t i = 0; i < CP_BARS; ++i) {
        const uint32_t bar =
            FrameCreate(compassId, BAR_STYLES[i], CP_BAR_CHILD_FIRST + i, CtlProgressProc, const_cast<CtlProgressValue*>(&empty));
        if (!bar)
            continue;
        SetColors(bar, fills[i][0], fills[i][1]);
        CtlProgressHideText(bar);
        // The map under them keeps the pointer.
        FrameSetMouseInput(bar, 0);
        FrameShow(bar, false);
    }
    // Remembers the colour D was just given, so RefreshMeter recolours it only when the time left
    // asks for another.
    m_meterFill = fills[CP_BAR_D][0];
    m_trackProgress.SetSmoothTime(CP_BAR_SMOOTH);
    m_meterProgress.SetSmoothTime(CP_BAR_SMOOTH);
}

uint32_t CCpOptionBars::Child(uint32_t bar) const {
    return m_compass && bar < CP_BARS ? FrameGetChild(m_compass, CP_BAR_CHILD_FIRST + bar) : 0;
}

float CCpOptionBars::Height() const {
    float height = 0;
    for (bool shown : m_shown)
        height += shown ? CP_BAR_HEIGHT : 0.0f;
    return height;
}

bool CCpOptionBars::Refresh(float seconds) {
    // The negated test also catches NaN. A bad step counts as 0, so the trackers get no negative
    // or non-finite time.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        seconds = 0;
    const bool wvw = WvwBarsAllowed();
    bool want[CP_BARS] = {Flag(CP_BAR_A), Flag(CP_BAR_B), wvw && Flag(CP_BAR_C), wvw && Flag(CP_BAR_D)};
    // Called even when both flags are off, so that losing the coordinator still resets the stored
    // ratios.
    if (!RefreshCoordinator(want[CP_BAR_A], want[CP_BAR_B]))
        want[CP_BAR_A] = want[CP_BAR_B] = false;
    RefreshTrack(want[CP_BAR_C], seconds);
    RefreshMeter(want[CP_BAR_D], seconds);
    bool changed = false;
    // Visibility comes after the values, so a bar coming into view already has its current one.
    // One bar appearing as another hides also counts as a change, though Height stays the same.
    for (uint32_t i = 0; i < CP_BARS; ++i) {
        if (want[i] == m_shown[i])
            continue;
        m_shown[i] = want[i];
        changed = true;
        if (const uint32_t bar = Child(i))
            FrameShow(bar, want[i]);
    }
    return changed;
}

// A and B while the season has an active reward coordinator; false without.
bool CCpOptionBars::RefreshCoordinator(bool shownA, bool shownB) {
    MapInfo::MiCoordinatorInfo info;
    if (!MapInfo::MiInfoGetCoordinator(&info)) {
        // No computed ratio can be -1, so the next coordinator's first value is sent even if it
        // equals the last one.
        m_ratioA = m_ratioB = -1;
        return false;
    }
    const float a = CpSeasonBarRatio(info.progress, info.maximum);
    // The ratio is stored only once it is sent. While A is hidden m_ratioA keeps the old one, and
    // a different value goes out when the flag returns.
    if (const uint32_t bar = Child(CP_BAR_A); bar && shownA && a != m_ratioA) {
        // A value of exactly 0 shows at once.
        CtlProgressSetSmoothTime(bar, a == 0.0f ? 0.0f : CP_BAR_SMOOTH);
        CtlProgressSetRatio(bar, a);
        m_ratioA = a;
    }
    // B overfills up to the coordinator's maximum progress (in percent).
    const float cap = MapInfo::MiCoordinatorMaxProgress() / 100.0f;
    // Both sides are percentages turned into ratios: a second value of 120 with a maximum of 150
    // gives b 1.2 and cap 1.5.
    const float b = CpSeasonSecondRatio(info.second, cap);
    if (const uint32_t bar = Child(CP_BAR_B); bar && shownB && b != m_ratioB) {
        CtlProgressSetSmoothTime(bar, b == 0.0f ? 0.0f : CP_BAR_SMOOTH);
        CtlProgressSetRatioLimited(bar, b, std::max(b, cap));
        m_ratioB = b;
    }
    return true;
}

// C: the tier the player's WvW track points are in, moving on its tracker.
void CCpOptionBars::RefreshTrack(bool shown, float seconds) {
    MapInfo::MiTrackState state;
    if (!shown || !MapInfo::MiReadActiveTrack(&state)) {
        // Forgetting the track makes the next readable one start through Init, even if it is the
        // same track. When the bar is wanted but no track was followed, there is nothing to clear.
        if (m_track || !shown) {
            m_track = nullptr;
            m_trackTiers.Clear();
            m_trackProgress.ResetProgress();
        }
    } else if (state.track != m_track) {
        m_track = state.track;
        m_trackTiers.Clear();
        for (uint32_t t : state.thresholds)
            m_trackTiers.Add(t);
        m_trackProgress.Init(state.points, m_trackTiers.Data(), m_trackTiers.Count());
    } else {
        m_trackProgress.SetValue(state.points, m_trackTiers.Data(), m_trackTiers.Count());
    }
    m_trackProgress.Advance(seconds);
    if (shown)
        ShowTier(CP_BAR_C, m_trackProgress);
}

void CCpOptionBars::ShowTier(uint32_t bar, const WorldMapManagers::SegmentedProgress& progress) {
    const uint32_t child = Child(bar);
    if (!child)
        return;
    WorldMapManagers::TierProgress tier{};
    progress.GetTierProgress(&tier);
    // Size is at least 1 and done at most size, so the control gets no zero maximum and no
    // overfull tier: 0 of 0 becomes 0 of 1, and 7 of 5 becomes 5 of 5.
    const uint32_t size = std::max(tier.size, 1u), done = std::min(tier.done, size);
    if (done != m_shownValue[bar] || size != m_shownMaximum[bar]) {
        CtlProgressSetValue(child, done, size);
        m_shownValue[bar] = done, m_shownMaximum[bar] = size;
    }
}

// D: the reward meter through the WvW definition's tiers, coloured by the
// meter's time left as the map info's participation bar is.
void CCpOptionBars::RefreshMeter(bool shown, float seconds) {
    float value = 0;
    uint32_t msLeft = 0;
    if (!shown || !MapInfo::MiReadRewardMeter(&value, &msLeft)) {
        // Makes the next readable meter load its tiers and start through Init again.
        m_meterReady = false;
        m_meterTiers.Clear();
        m_meterProgress.ResetProgress();
        return;
    }
    if (!m_meterReady) {
        m_meterReady = true;
        MapInfo::MiParticipationTiers tiers;
        // The tiers are read only on this first pass; later ones reuse the list. If they can't be
        // read it stays empty and Init gets a count of 0.
        m_meterTiers.Clear();
        if (MapInfo::MiReadWvwTiers(&tiers))
            for (float t : tiers.thresholds)
                m_meterTiers.Add(Points(t));
        m_meterProgress.Init(Points(value), m_meterTiers.Data(), m_meterTiers.Count());
    } else {
        m_meterProgress.SetValue(Points(value), m_meterTiers.Data(), m_meterTiers.Count());
    }
    m_meterProgress.Advance(seconds);
    const uint32_t bar = Child(CP_BAR_D);
    if (!bar)
        return;
    const uint32_t fill = MapInfo::MiParticipationColor(float(msLeft) / 1000.0f);
    if (fill != m_meterFill) {
        SetColors(bar, fill, CP_BAR_SECOND_D);
        m_meterFill = fill;
    }
    ShowTier(CP_BAR_D, m_meterProgress);
}

void CCpOptionBars::Arrange(Rect2f* area, bool atTop) const {
    // Placed from the inner edge toward the map, so that on the screen A is
    // the top one and C the lowest in either placement.
    constexpr uint32_t BOTTOM_ORDER[CP_BARS] = {CP_BAR_A, CP_BAR_B, CP_BAR_D, CP_BAR_C};
    constexpr uint32_t TOP_ORDER[CP_BARS] = {CP_BAR_C, CP_BAR_D, CP_BAR_B, CP_BAR_A};
    const uint32_t flags = atTop ? FRAME_MARGINS_CONSUME_VERTICAL | FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_PLACE_BOTTOM
                                 : FRAME_MARGINS_CONSUME_VERTICAL | FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_PLACE_TOP;
    // Each call works on the area the one before it left, so the order decides the position and a
    // hidden bar leaves no gap. With only A and C shown at the bottom of the screen, A takes the
    // top 4 units and C the next 4.
    for (uint32_t bar : atTop ? TOP_ORDER : BOTTOM_ORDER)
        if (const uint32_t child = Child(bar); child && m_shown[bar]) {
            FrameMarginsParams params{FrameMarginsParams::INPUT_HEIGHT_FIXED, 0, CP_BAR_HEIGHT};
            FrameSetMargins(child, flags, area, &params);
        }
}

}  // namespace Ui::Compass
