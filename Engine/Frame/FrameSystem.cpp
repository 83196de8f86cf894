// Start-up and shutdown of the frame system, the per-frame update, the UI
// size that follows the window, and the language and interface size changes.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Event/Evt.h"
#include "Engine/Font/FontContext.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputEvtOs.h"

// Keeps the size of the UI in interface units and drives the frames from start to end. FrameInit
// creates the UI scene, hooks up the input events and calls FrameStartForClient, which sets a size
// before the root frame is made; FrameShutdown undoes this. A size worked out by FrameCalcUiSize
// reaches the placing code through ApplyUiSize. The window event handlers just set or clear bits
// in s_flags, and a screen change waits there until the next FrameUpdate.
void FrameMsgBroadcast(uint32_t msgId, void* in, void* out);  // FrameMsg.cpp

namespace {

enum : uint32_t {
    FLAG_INITIALIZED = 1,
    FLAG_SCREEN_CHANGED = 2,
    FLAG_HALF_TEXEL = 4,
    FLAG_WINDOW_ACTIVE = 8,
};
constexpr uint32_t FLAGS_AT_START = FLAG_HALF_TEXEL | FLAG_WINDOW_ACTIVE;
// The back end that needs no half-texel offset.
constexpr int32_t GR_KIND_NO_HALF_TEXEL = 3;

// Windows smaller than this are laid out at this size (same aspect) and drawn scaled down.
// The font context's text-scale levels stay above -10.
constexpr int32_t LOWEST_TEXT_SCALE = -9;
constexpr float MIN_CLIENT_WIDTH = 1024.0f;
constexpr float MIN_CLIENT_HEIGHT = 768.0f;
// Both caps are a hundred times the matching minimum. A window 1 wide and 1000 high stops at 76800
// instead of stretching to 1024000.
constexpr float MAX_STRETCHED_HEIGHT = 76800.0f;
constexpr float MAX_STRETCHED_WIDTH = 102400.0f;

uint32_t s_flags = FLAGS_AT_START;
FrameUiSize s_ui{0, 0, 1};
float s_uiScale = 1.0f;
int32_t s_language = -1;
int32_t s_interfaceSize;
FrameClientSizeFn s_clientSize;

GrScene* s_uiScene;

Coord2u WindowClientSize() {
    Coord2u size{0, 0};
    EvtOsGetWindowSize(&size.x, &size.y);
    return size;
}

Coord2u ClientSize() { return s_clientSize ? s_clientSize() : WindowClientSize(); }

void ApplyUiSize(const FrameUiSize& size) {
    s_ui = size;
    FramePlaceSetScreen(size.width, size.height);
}

void RecomputeUiSize() {
    // Font heights come back in interface units at the current text scale.
    FontContext* fonts = FontContextGet();
    // The height scale is the inverse of the text scale, so it has to be set again after SetScale,
    // as FrameSetInterfaceSize does through ReplaceEverything.
    fonts->SetHeightScale(1.0f / fonts->GetScale());
    const Coord2u client = ClientSize();
    ApplyUiSize(FrameCalcUiSize(client.x, client.y, s_uiScale, s_ui));
}

void ReplaceEverything() {
    RecomputeUiSize();
    FramePlaceAll();
}

}  // namespace

FrameUiSize FrameCalcUiSize(uint32_t clientWidth, uint32_t clientHeight, float uiScale, FrameUiSize current) {
    // A client area with a zero side, as with a minimised window, keeps the current size. With no
    // current size the minimums below apply, so 0 x 0 gives 1024 x 768 at scale 1.
    if (current.width != 0 && current.height != 0 && (clientWidth == 0 || clientHeight == 0))
        return current;
    float w = static_cast<float>(clientWidth), h = static_cast<float>(clientHeight);
    // Width is raised first and height second, each time stretching the other side. 1000 x 500
    // becomes 1024 x 512 and then 1536 x 768, still 2 to 1. A zero side is just replaced, which
    // avoids dividing by it.
    if (w < MIN_CLIENT_WIDTH) {
        if (w > 0)
            h = std::fmin(h / w * MIN_CLIENT_WIDTH, MAX_STRETCHED_HEIGHT);
        w = MIN_CLIENT_WIDTH;
    }
    if (h < MIN_CLIENT_HEIGHT) {
        if (h > 0)
            w = std::fmin(w / h * MIN_CLIENT_HEIGHT, MAX_STRETCHED_WIDTH);
        h = MIN_CLIENT_HEIGHT;
    }
    // At scale 2 a 1920 x 1080 client is 960 x 540 units and a pixel is half a unit. The minimums
    // apply before the scale, so a result may be below them.
    const float pixelSize = 1.0f / uiScale;
    return FrameUiSize{w * pixelSize, h * pixelSize, pixelSize};
}

void FrameSetClientSizeSource(FrameClientSizeFn source) { s_clientSize = source; }

void FrameStartForClient(uint32_t clientWidth, uint32_t clientHeight) {
    ASSERTMSG(!(s_flags & FLAG_INITIALIZED), "!(s_flags & FLAG_INITIALIZED)");
    // The zero size keeps FrameCalcUiSize from handing back an old one when the client area is
    // empty.
    s_ui = FrameUiSize{0, 0, 1.0f / s_uiScale};
    ApplyUiSize(FrameCalcUiSize(clientWidth, clientHeight, s_uiScale, s_ui));
    FrameRootCreate();
    s_flags |= FLAG_INITIALIZED;
}

void FrameInit(CGrDevice* device, int32_t defaultTextStyle) {
    ASSERTMSG(!(s_flags & FLAG_INITIALIZED), "!(s_flags & FLAG_INITIALIZED)");
    ASSERT(device);
    s_uiScene = GrSceneCreate();
    for (unsigned i = 0; i < FRAME_INPUT_BINDING_COUNT; ++i)
        EvtRegisterHandler(FRAME_INPUT_BINDINGS[i].eventId, FRAME_INPUT_BINDINGS[i].handler, 0);
    const Coord2u client = ClientSize();
    FrameStartForClient(client.x, client.y);
    uint32_t adapterFlags = 0;
    GrDeviceGetAdapterInfo(0, 0, nullptr, &adapterFlags, nullptr);
    FrameCursorUseSoftware(FrameCursorWantsSoftware(adapterFlags));
    // A replayed recording shows no pointer, and films itself when there is
    // a folder for the pictures.
    if (EvtContextIsCapture()) {
        FrameShowCursor(false);
        if (FrameCaptureFolderExists())
            FrameCaptureBegin();
    }
    FrameSetDefaultTextStyle(defaultTextStyle);
    if (GrDeviceGetKind() == GR_KIND_NO_HALF_TEXEL)
        s_flags &= ~FLAG_HALF_TEXEL;
}

void FrameShutdown() {
    if (!(s_flags & FLAG_INITIALIZED))
        return;
    // After a bare FrameStartForClient the scene is null and no input handlers were registered
    // here, so there is nothing to unregister.
    if (s_uiScene) {
        for (unsigned i = 0; i < FRAME_INPUT_BINDING_COUNT; ++i)
            EvtUnregisterHandler(FRAME_INPUT_BINDINGS[i].eventId, FRAME_INPUT_BINDINGS[i].handler);
        s_uiScene->Release();
        s_uiScene = nullptr;
    }
    FrameRootDestroy();
    FrameRenderShutdown();
    FrameCaptureEnd();
    FrameTextShutdown();
    FrameContentShutdown();
    // The UI scale, the interface size and the client size source are left alone and hold for the
    // next start.
    s_flags = FLAGS_AT_START;
    s_ui = FrameUiSize{0, 0, 1};
    s_language = -1;
}

bool FrameIsInitialized() { return s_flags & FLAG_INITIALIZED; }

void FrameUpdate(float elapsed, float time1, float time2) {
    FrameTableFreeReleased();
    FrameFreeDeadRecords();
    if (s_flags & FLAG_SCREEN_CHANGED) {
        // Cleared before the work, so that a change reported during it is handled by the next
        // update. Several changes between two updates cost one layout.
        s_flags &= ~FLAG_SCREEN_CHANGED;
        ReplaceEverything();
        FrameCursorScreenChanged();
    }
    FrameUpdateRecord record{elapsed, time1, time2};
    FrameMsgBroadcast(FRAME_MSG_UPDATE, &record, nullptr);
    FrameTimersAdvance(elapsed);
    FrameContentAdvance(elapsed);
    // Placing comes after the update message and the timers, whose handlers may move frames, and
    // before the mouse is picked again, so that the pick sees the new places.
    FramePlaceWork();
    FrameMouseRepickIfAsked();
    FrameKeyNewUiFrame();
    FrameTweensAdvance();
    FrameCursorUpdate(elapsed);
}

void FrameSetLanguage(int32_t language, uint32_t flags) {
    ASSERTMSG(s_flags & FLAG_INITIALIZED, "s_flags & FLAG_INITIALIZED");
    s_language = language;
    if (!(flags & 1))
        ReplaceEverything();
    FrameLanguageRecord record{language, (flags & 2) ? 1u : 0u};
    FrameMsgBroadcast(FRAME_MSG_LANGUAGE_CHANGED, &record, nullptr);
}

void FrameRefreshLanguage() {
    FrameLanguageRecord record{s_language, 1};
    FrameMsgBroadcast(FRAME_MSG_LANGUAGE_CHANGED, &record, nullptr);
}

void FrameSetInterfaceSize(int32_t size) {
    s_interfaceSize = size;
    // The smallest interface size (0) is the text-scale level below the base.
    FontContextGet()->SetScale(std::max(size - 1, LOWEST_TEXT_SCALE));
    ReplaceEverything();
}

// Just stores the scale. The UI size and the pixel size follow at the next RecomputeUiSize, for
// example after a screen change.
void FrameSetUiScale(float scale) {
    ASSERT(scale > 0);
    s_uiScale = scale;
}

float FrameGetUiScale() { return s_uiScale; }
float FrameGetPixelSize() { return s_ui.pixelSize; }
GrScene* FrameGetUiScene() { return s_uiScene; }

// Taken from the device's size and not as 1 / pixelSize, because a small window is laid out larger
// than it is: 800 pixels across 1024 units give 0.78125 while pixelSize is 1. The result is 0
// until a size is set.
Coord2f FrameGetPixelsPerUnit() {
    const float w = static_cast<float>(GrDeviceGetMetricValue(GR_METRIC_WIDTH, false));
    const float h = static_cast<float>(GrDeviceGetMetricValue(GR_METRIC_HEIGHT, false));
    return Coord2f{s_ui.width > 0 ? std::fmax(w / s_ui.width, 0.0f) : 0.0f,
                   s_ui.height > 0 ? std::fmax(h / s_ui.height, 0.0f) : 0.0f};
}

bool FrameIsKeyDown(uint32_t key) {
    ASSERTMSG(key < FRAME_KEYS, "key < KEYS");
    return EvtOsIsKeyDown(key);
}

bool FrameIsKeyDownAsync(uint32_t key) {
    ASSERTMSG(key < FRAME_KEYS, "key < KEYS");
    return InputIsKeyDownAsync(key);
}

bool FrameIsWindowActive() { return s_flags & FLAG_WINDOW_ACTIVE; }
bool FrameGetHalfTexelOffset() { return s_flags & FLAG_HALF_TEXEL; }
void FrameSetHalfTexelOffset(bool on) {
    if (on == FrameGetHalfTexelOffset())
        return;
    s_flags = on ? (s_flags | FLAG_HALF_TEXEL) : (s_flags & ~FLAG_HALF_TEXEL);
    FrameContentQueueAll();
}

void FrameSetUiSize(float uiWidth, float uiHeight, float pixelSize) {
    ApplyUiSize(FrameUiSize{uiWidth, uiHeight, pixelSize});
    FramePlaceAll();
}

// An input method that turns on (status 3) in a mode without its metric set
// has the device's mode 0 metrics 5 and 7 adjusted; only with a device.
void FrameImeStatusDeviceStep(uint32_t a, uint32_t c) {
    constexpr uint32_t IME_ON = 3;
    constexpr uint32_t METRIC_IME = 5, METRIC_IME_OTHER = 7;
    if (!s_uiScene || c != IME_ON || a != 0 || GrDeviceGetModeMetricValue(0, METRIC_IME, false) != 0)
        return;
    GrDeviceSetMetric(0, METRIC_IME, 1);
    GrDeviceSetMetric(0, METRIC_IME_OTHER, 0);
}

void FrameOnWindowDeactivate(EvtArgs&, const void*) { s_flags &= ~FLAG_WINDOW_ACTIVE; }
void FrameOnWindowActivate(EvtArgs&, const void*) { s_flags |= FLAG_WINDOW_ACTIVE; }
void FrameOnScreenChange(EvtArgs&, const void*) { s_flags |= FLAG_SCREEN_CHANGED; }
