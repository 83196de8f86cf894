#pragma once
// The Direct3D 9 device: the device window, the application of the front
// end's settings (mode, size, colour depth, multisampling, vertical sync,
// gamma, title), creation and reset with their fall-backs of depth format
// and vertex processing, loss and its recovery, and the per-frame commands
// (scene, clears, render targets, viewport, scissor, clip planes, copies,
// read-back, queries, present, cursor).
//
// The device opens hidden and without a Direct3D device: the first apply of
// the settings that asks for a reset creates it. The window is an SDL
// window; its messages reach the window procedure through the input layer,
// which also hears the device's own messages 0x8000 (resources lost) and
// 0x8001 (device reset).

#include <cstdint>

#include "Engine/Gr/Dx9/Dx9DdiCmd.h"

struct DxContext;

// The device's messages to the client runtime.
constexpr uint32_t DX_MSG_RESOURCES_LOST = 0x8000;
constexpr uint32_t DX_MSG_DEVICE_RESET = 0x8001;

// Apply-settings mask bits (the front end's pending changes and the
// driver's own).
constexpr uint32_t DX_APPLY_COLOR_BITS = 0x1;
constexpr uint32_t DX_APPLY_CLIP_PLANES = 0x2;
constexpr uint32_t DX_APPLY_LOCKABLE = 0x8;
constexpr uint32_t DX_APPLY_GAMMA = 0x20;
constexpr uint32_t DX_APPLY_RESET = 0x40;
constexpr uint32_t DX_APPLY_PLACEMENT = 0x200;
constexpr uint32_t DX_APPLY_REFRESH = 0x400;
constexpr uint32_t DX_APPLY_SHADERS = 0x1000;
constexpr uint32_t DX_APPLY_SIZE = 0x2000;
constexpr uint32_t DX_APPLY_STEREO = 0x4000;
constexpr uint32_t DX_APPLY_FILTERING = 0x8000;
constexpr uint32_t DX_APPLY_TITLE = 0x10000;
constexpr uint32_t DX_APPLY_METRIC_23 = 0x20000;
constexpr uint32_t DX_APPLY_VIEWPORT = 0x40000;
// The bits whose change needs new present parameters.
constexpr uint32_t DX_APPLY_DEVICE_MASK = 0x25CD;

// Adapter compatibility bits this module reads.
constexpr uint32_t DX_COMPAT_NO_CLIP_PLANES = 0x1;
constexpr uint32_t DX_COMPAT_HIDE_CURSOR = 0x2;
constexpr uint32_t DX_COMPAT_NO_MULTISAMPLE = 0x100;
constexpr uint32_t DX_COMPAT_NO_RESET = 0x800;
constexpr uint32_t DX_COMPAT_D16_WINDOWED = 0x2000;
constexpr uint32_t DX_COMPAT_FULL_SCREEN_ONLY = 0x10000;
constexpr uint32_t DX_COMPAT_CLEAR_COLOR = 0x20000;

// The cursor image's size.
constexpr uint32_t DDI_TEXDIMS_CURSOR_CX = 32;
constexpr uint32_t DDI_TEXDIMS_CURSOR_CY = 32;

// Open (14): 0, 4 (no adapter of that index, or no window) or 5 (no
// Direct3D 9). Close (7): 0.
uint32_t DxOpen(DxContext* context, const DdiCmdOpen& open);
uint32_t DxClose(DxContext* context);
// Applies the current mode's settings that the mask names; true when they
// are applied. Also run by the window procedure and the frame pump.
bool DxApplySettings(DxContext* context, uint32_t mask);
// True when a device exists and is not lost.
bool DxCreateOrResetDevice(DxContext* context);
// What a reset loses; full at close (the device too).
void DxReleaseDefaultResources(DxContext* context, bool full);
// The front end's end of frame: the window's message queue, the message
// 0x8000 for lost resources, and a reset attempt while the device is lost.
void DxFramePump(DxContext* context);

// Commands of the device run by the dispatcher.
uint32_t DxCmdApplySettings(DxContext* context, uint32_t mask);
uint32_t DxCmdGetDriverVersion(DxContext* context, const DdiCmdGetDriverVersion& cmd);
uint32_t DxCmdGetWindow(DxContext* context, const DdiCmdGetWindow& cmd);
uint32_t DxCmdIme(DxContext* context, const DdiCmdIme& cmd);
uint32_t DxCmdMinimize(DxContext* context);
uint32_t DxCmdReset(DxContext* context);

// Frame commands.
uint32_t DxBeginScene(DxContext* context, bool capture);
void DxEndScene(DxContext* context);
uint32_t DxApplyViewport(DxContext* context);
// With a matrix the planes are transformed into its space.
uint32_t DxApplyClipPlanes(DxContext* context, const float* matrix);
void DxSetFrustum(DxContext* context, int32_t frustumId, const float* matrix);
uint32_t DxCmdClear(DxContext* context, const DdiCmdClear& cmd);
uint32_t DxCmdSetClipPlanes(DxContext* context, const DdiCmdSetClipPlanes& cmd, const float* planes);
uint32_t DxCmdCopySurface(DxContext* context, const DdiCmdCopySurface& cmd);
uint32_t DxCmdCopyDepth(DxContext* context, const DdiCmdCopyDepth& cmd);
uint32_t DxCmdSetDepthBias(DxContext* context, float value);
uint32_t DxCmdDrawTriangles(DxContext* context, const DdiCmdDrawTriangles& cmd);
uint32_t DxCmdMappingParams(DxContext* context, const DdiCmdMappingParams& cmd);
uint32_t DxCmdSwitch(DxContext* context, uint32_t type, uint32_t value);
uint32_t DxCmdTriple(DxContext* context, const DdiCmdTriple& cmd);
uint32_t DxCmdPresent(DxContext* context, uint32_t skip);
uint32_t DxCmdReadFrame(DxContext* context, const DdiCmdReadFrame& cmd);
uint32_t DxCmdSetRenderTargets(DxContext* context, const DdiCmdSetRenderTargets& cmd);
uint32_t DxCmdScissor(DxContext* context, const DdiCmdScissor& cmd);
uint32_t DxCmdViewport(DxContext* context, const DdiCmdViewport& cmd);
uint32_t DxCmdGlobalVector(DxContext* context, const DdiCmdGlobalVector& cmd);
uint32_t DxCmdQuery(DxContext* context, uint32_t type, const DdiCmdQuery& cmd);
uint32_t DxCmdQueryResult(DxContext* context, const DdiCmdQueryResult& cmd);

// Cursor (main thread, after a flush).
void DxSetCursorImage(DxContext* context, const void* bits, uint32_t format, uint32_t width, uint32_t height);
void DxSetCursorHotspot(DxContext* context, int32_t x, int32_t y);
void DxRebuildCursor(DxContext* context);
// The pending cursor image (32 x 32 ARGB 8888) or null (tests).
const uint32_t* DxGetCursorImage();

// The device window (Dx9DevWindow.cpp).
bool DxCreateWindow(DxContext* context);
void DxDestroyWindow(DxContext* context);
void DxApplyWindowStyle(DxContext* context);
void DxApplyWindowPlacement(DxContext* context);
void DxComputeBackBufferRect(DxContext* context);
void DxReadDisplayMode(DxContext* context, bool setMetrics);
void DxShowWindow(DxContext* context, bool show);
// The window's procedure (messages with the system's numbers).
bool DxWindowProc(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam);
