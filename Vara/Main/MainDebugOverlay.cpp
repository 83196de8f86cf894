// The frame timeline on the device's 2D debug layer.

#include "Vara/Main/MainDebugOverlay.h"

#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Scene/GrDebug2d.h"

namespace {

// The timeline's drawing on the 2D layer: the whole device, y downwards.
class CDebug2dCanvas final : public IGrPerfCanvas {
public:
    // Borrows the layer: the canvas lives for one frame's drawing, while s_overlay keeps the
    // layer.
    explicit CDebug2dCanvas(GrDebug2d* layer) : m_layer(layer) {}
    void Begin() override {
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        m_layer->Begin(0, 0, whole);
    }
    uint32_t GetLineHeight() override { return m_layer->GetLineHeight(); }
    uint32_t GetTargetWidth() override { return m_layer->GetWidth(); }
    uint32_t GetTextWidth(const char16_t* text) override { return m_layer->GetTextWidth(text); }
    void FillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t color) override {
        // The last argument chooses a filled rectangle; FrameRect makes the same call with false
        // for the outline.
        m_layer->Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
                      color, true);
    }
    void FrameRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t color) override {
        m_layer->Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
                      color, false);
    }
    void DrawText(uint32_t x, uint32_t y, uint32_t color, const char16_t* text) override {
        m_layer->Text(static_cast<float>(x), static_cast<float>(y), text, color);
    }
    void Render() override { m_layer->Render(); }

private:
    GrDebug2d* m_layer;
};

struct Overlay {
    // Set at the first question, so the environment is read once and a later change has no effect
    // in this run.
    bool read = false;  // the setting
    bool on = false;
    GrDebug2d* layer = nullptr;
};
constinit Overlay s_overlay;

bool OverlayWanted() {
    if (!s_overlay.read) {
        s_overlay.read = true;
        char16_t value[4] = {};
        // Only the single character "1" turns the overlay on; unset or "0" leaves it off.
        s_overlay.on = EnvGetVariable(u"VL_DEBUG_TASKS", 4, value) == 1 && value[0] == u'1';
        if (s_overlay.on)
            ConsoleLine(CONSOLE_OUT, "Vl2: VL_DEBUG_TASKS: every frame shows the last frame's task timeline");
    }
    return s_overlay.on;
}

}  // namespace

void MainDebugOverlayRender() {
    // The setting is asked first, so with the overlay off a frame costs one flag test and the
    // device is not asked.
    if (!OverlayWanted() || !GrDeviceIsAvailable())
        return;
    // Made once, with its text shadow, and kept between frames. A frame drawn after
    // MainDebugOverlayStop would make a new one.
    if (!s_overlay.layer) {
        s_overlay.layer = GrDebug2dCreate();
        s_overlay.layer->SetFlags(GR_DEBUG2D_FLAG_TEXT_SHADOW);
    }
    CDebug2dCanvas canvas(s_overlay.layer);
    // The timeline is laid out by the performance code, which draws through the canvas and so
    // never sees the layer itself.
    GrPerfDrawTasks(&canvas);
}

void MainDebugOverlayStop() {
    // Nothing to release if no frame was drawn or Stop already ran. The pointer is cleared so that
    // no later frame draws on a released layer; the setting stays as read.
    if (s_overlay.layer)
        s_overlay.layer->Release();
    s_overlay.layer = nullptr;
}
