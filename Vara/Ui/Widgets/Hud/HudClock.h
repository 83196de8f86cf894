#pragma once
// The HUD clock: a one-line clock text that the compass shows in its
// corner. The UI context's clock mode says what it shows: nothing (0), the
// local time (1) or the server's time (2: UTC with the mission's server
// time offset, the same digits in every time zone). It reads the time
// again every 10 s and at once when the mode changes; 24-hour or AM/PM
// follows the locale's time format.
//
// Client context thread only.

#include <cstdint>

#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/UiContext.h"

namespace Ui {

enum : uint32_t {
    HUD_CLOCK_MODE_OFF = 0,
    HUD_CLOCK_MODE_LOCAL = 1,
    HUD_CLOCK_MODE_SERVER = 2,
    HUD_CLOCK_TIMER_REFRESH = 0,
    HUD_CLOCK_TEXT_24 = 47506,
    HUD_CLOCK_TEXT_AM_PM = 185890,
    HUD_CLOCK_TEXT_AM = 46680,
    HUD_CLOCK_TEXT_PM = 47277,
};
constexpr float HUD_CLOCK_REFRESH_SECONDS = 10.0f;

// Where the clock reads the time (null: the platform's and the mission's).
struct HudClockSources {
    FileTime (*utcNow)() = nullptr;
    int64_t (*serverOffset)() = nullptr;    // 100-ns units
    FileTime (*toLocal)(FileTime) = nullptr;
    int (*clockFormat)() = nullptr;         // TimeGetLocaleClockFormat's answer
};
void HudClockSetSources(const HudClockSources& sources);

// The wall-clock time the mode shows, as fields (false for mode 0 or a
// mode the clock does not know).
bool HudClockTime(uint32_t mode, TimeDesc* out);
// The clock's coded text for the hour and minute in the locale's form
// (format 2: 24-hour, 1: AM/PM, else 12-hour without marker).
const char16_t* HudClockEncode(uint32_t hour, uint32_t minute, int format);

void HudClockProc(const FrameMsgHeader* hdr, void* in, void* out);

class CHudClock final : public CtlInstanceBase, public IUiManagerNotify {
public:
    void Refresh();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnClockModeChanged() override { Refresh(); }

private:
    bool m_registered = false;
};

}  // namespace Ui
