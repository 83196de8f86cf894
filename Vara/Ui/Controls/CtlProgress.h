#pragma once
// Progress displays: the progress bar (a value out of a maximum, an extra
// fill stacked after it, an overfill that pulses, divider ticks, an
// overlay, a "%u / %u" or "%u%%" text, and fills that glide on a damped
// spring); the busy spinner; and the radial progress ring.

#include <cstdint>

#include "Engine/Frame/Frame.h"

enum CtlProgressStyle : uint32_t {
    CTL_PROGRESS_STYLE_PERCENT = 0x200,
    CTL_PROGRESS_STYLE_FRACTION = 0x400,  // wins over the percentage
    CTL_PROGRESS_STYLE_EXTRA = 0x800,
    CTL_PROGRESS_STYLE_SMOOTH = 0x1000,
    CTL_PROGRESS_STYLE_NO_END_AT_MAX = 0x2000,
    CTL_PROGRESS_STYLE_OVERFILL = 0x4000,
};
constexpr uint32_t CTL_PROGRESS_SPINNER_STYLE_BACKDROP = 0x400;

enum CtlProgressMsg : uint32_t {
    CTL_PROGRESS_MSG_HAS_VALUE = 78,
    CTL_PROGRESS_MSG_GET_RATIO = 79,
    CTL_PROGRESS_MSG_GET_DISPLAY_RATIO = 80,
    CTL_PROGRESS_MSG_HIDE_TEXT = 81,
    CTL_PROGRESS_MSG_SET_VALUE = 82,
    CTL_PROGRESS_MSG_SET_STYLE = 83,
    CTL_PROGRESS_MSG_SET_DIVIDERS = 84,
    CTL_PROGRESS_MSG_SET_SMOOTH_TIME = 85,
    CTL_PROGRESS_MSG_SET_DIVIDER_ART = 86,
    CTL_PROGRESS_MSG_SET_OVERLAY_ART = 87,
    CTL_PROGRESS_MSG_SHOW_TEXT = 88,
};
constexpr uint32_t CTL_PROGRESS_CHILD_TEXT = 0;
constexpr float CTL_PROGRESS_BAR_HEIGHT = 17;

struct CtlProgressValue {
    uint32_t value, limit, extra, maximum;
};
// Colours as 0xAARRGGBB.
struct CtlProgressColors {
    uint32_t background, mainFill, extraFill, text, pulse;
};
void CtlProgressStyleInit(CtlProgressColors* colors);
// An art file kept by reference.
struct CtlArtFileRecord {
    uint32_t fileId;
    uint32_t flags;
};

// What the bar shows now (tests and tools).
struct CtlProgressState {
    uint32_t value, maximum, extra, capacity;
    float mainWidth, mainTarget, extraWidth, extraTarget;
    float phase;
    uint32_t mainColor;  // after the pulse
};

// Create param: a CtlProgressValue* or null.
void CtlProgressProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlProgressSpinnerProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlProgressRingProc(const FrameMsgHeader* hdr, void* in, void* out);

bool CtlProgressHasValue(uint32_t frameId);
float CtlProgressGetRatio(uint32_t frameId);
float CtlProgressGetDisplayRatio(uint32_t frameId);
void CtlProgressHideText(uint32_t frameId);
void CtlProgressShowText(uint32_t frameId, bool show);
void CtlProgressSetValue(uint32_t frameId, uint32_t value, uint32_t maximum);
void CtlProgressSetValueLimited(uint32_t frameId, uint32_t value, uint32_t limit, uint32_t maximum);
void CtlProgressSetValueEx(uint32_t frameId, const CtlProgressValue& value);
void CtlProgressSetRatio(uint32_t frameId, float ratio);
void CtlProgressSetRatioLimited(uint32_t frameId, float ratio, float maxRatio);
void CtlProgressSetColors(uint32_t frameId, const CtlProgressColors& colors);
void CtlProgressSetOption(uint32_t frameId, uint32_t dividers);
void CtlProgressSetSmoothTime(uint32_t frameId, float seconds);
void CtlProgressSetDividerArt(uint32_t frameId, const CtlArtFileRecord* art);
void CtlProgressSetOverlayArt(uint32_t frameId, const CtlArtFileRecord* art);
CtlProgressState CtlProgressGetState(uint32_t frameId);

// The ring's interface (FrameGetInstance on its frame).
class ICtlProgressRing {
public:
    virtual void SetValueNow(float value) = 0;
    virtual void SetColorA(uint32_t color) = 0;
    virtual void SetColorB(uint32_t color) = 0;
    virtual void SetTarget(float value) = 0;
    virtual void SetSpeed(float seconds) = 0;
    virtual void SetArc(float angle, float factor) = 0;
    virtual void SetOffset(float offset) = 0;
    // State for tests and tools.
    virtual float GetValue() const = 0;
    virtual float GetGlow() const = 0;
    virtual float GetArc() const = 0;
    virtual float GetInnerArc() const = 0;

protected:
    ~ICtlProgressRing() = default;
};
ICtlProgressRing* CtlProgressRingGet(uint32_t frameId);
float CtlProgressSpinnerGetPhase(uint32_t frameId);

// The gallery's builder: a smoothing bar with a fraction text.
uint32_t CtlProgressBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect, uint32_t value,
                                uint32_t maximum, uint32_t dividers);
