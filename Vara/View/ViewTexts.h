#pragma once
// The embedded texts the view shows in its message boxes.

#include <cstdint>

namespace View {

constexpr uint32_t VIEW_TEXT_CAPTION = 70;           // "Vorlane 2"
constexpr uint32_t VIEW_TEXT_OK = 73;                // "OK"
constexpr uint32_t VIEW_TEXT_UNSUPPORTED_CARD = 75;  // the video card is not supported
constexpr uint32_t VIEW_TEXT_DRIVER_ERROR = 76;      // an unrecoverable graphics driver error
constexpr uint32_t VIEW_TEXT_NO_3D_OUTPUT = 78;      // 3D output could not start
constexpr uint32_t VIEW_TEXT_HARDWARE_FAULT = 82;    // a possible hardware malfunction

}  // namespace View
