#pragma once
// The slider: an integer value in a range, set by dragging the thumb,
// paging toward a press on the track (timer 0 repeats the steps) or the
// arrow keys. The parent hears of presses, value changes and releases.
// Unlike most controls the slider's queries take their destination as the
// in-data. A slider frame with CTL_SLIDER_STYLE_VERTICAL runs upward.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t CTL_SLIDER_STYLE_VERTICAL = 0x200;

enum CtlSliderMsg : uint32_t {
    CTL_SLIDER_MSG_SET_RANGE = 77,    // in: pointer to {min, max}
    CTL_SLIDER_MSG_SET_VALUE = 78,    // in: the value itself
    CTL_SLIDER_MSG_GET_RANGE = 79,    // in: pointer to a {min, max} destination
    CTL_SLIDER_MSG_GET_VALUE = 80,    // in: pointer to an i32 destination
    CTL_SLIDER_MSG_GET_METRICS = 81,  // in: pointer to CtlSliderMetrics
    CTL_SLIDER_MSG_GET_THUMB = 82,    // in: pointer to a Rect2f destination
};

enum CtlSliderNotify : uint32_t {
    CTL_SLIDER_NOTIFY_PRESSED = 3,
    CTL_SLIDER_NOTIFY_CHANGED = 4,   // value: the new value
    CTL_SLIDER_NOTIFY_RELEASED = 5,  // value: the final value
};

// Content fill kinds the slider asks its class chain to draw.
enum CtlSliderFill : uint32_t {
    CTL_SLIDER_FILL_TRACK = 1,
    CTL_SLIDER_FILL_THUMB = 2,
};

struct CtlSliderRange {
    int32_t min, max;
};
struct CtlSliderMetrics {
    float trackThickness, thumbHeight, thumbWidth;
};

void CtlSliderProc(const FrameMsgHeader* hdr, void* in, void* out);

int32_t CtlSliderGetValue(uint32_t frameId);
void CtlSliderSetRange(uint32_t frameId, const CtlSliderRange* range);
void CtlSliderSetValue(uint32_t frameId, int32_t value);
// The thumb in the frame's own coordinates: where a press grabs it. Empty
// for a frame that is no slider.
Rect2f CtlSliderGetThumbRect(uint32_t frameId);
