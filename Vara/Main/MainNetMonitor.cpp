// The network usage window on the device's 2D debug layer.

#include "Vara/Main/MainNetMonitor.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Scene/GrDebug2d.h"
#include "Vara/Net/NetMon.h"

namespace {

// Draws a network traffic panel over the right edge of the screen when an environment variable
// asks for it. Start checks that setting and hands the monitor a canvas; each render then places
// the canvas on the debug layer and lets the monitor paint through it. One static state holds the
// setting, the layer and the canvas for all three entry points. Render does nothing until Start
// has switched the panel on, and Stop releases the layer.
constexpr float PANEL_WIDTH = 500, PANEL_HEIGHT = 1000;
constexpr uint32_t PANEL_COLOUR = 0xE0101418, TITLE_COLOUR = 0xFF303840, TITLE_TEXT_COLOUR = 0xFFE0E0E0;

// A monitor colour's four bytes, stored as the 32-bit ARGB word they make.
uint32_t Colour(const uint8_t (&bytes)[4]) {
    // The first byte lands in the lowest bits: {0x40, 0x38, 0x30, 0xFF} becomes 0xFF303840.
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// The monitor's texts are ASCII.
void Widen(const char* text, char16_t (&wide)[128]) { StrConvertAsciiToWide(wide, text, 128); }

// The monitor's canvas: the panel's area below its title, y downwards.
class CPanelCanvas final : public INetMonCanvas {
public:
    // Must run before any drawing or measuring call, as the layer pointer is null until then; the
    // render does it each frame before OnPaint.
    void Place(GrDebug2d* layer, float x, float y) {
        m_layer = layer;
        m_x = x;
        m_y = y;
    }
    void FillRect(float x, float y, float width, float height, const uint8_t (&colour)[4]) override {
        // Rect takes two opposite corners, so the size is added to the offset origin.
        m_layer->Rect(m_x + x, m_y + y, m_x + x + width, m_y + y + height, Colour(colour), true);
    }
    void Line(float x0, float y0, float x1, float y1, const uint8_t (&colour)[4]) override {
        m_layer->Line(m_x + x0, m_y + y0, m_x + x1, m_y + y1, Colour(colour));
    }
    void Text(float x, float y, const char* text, const uint8_t (&colour)[4]) override {
        char16_t wide[128];
        Widen(text, wide);
        m_layer->Text(m_x + x, m_y + y, wide, Colour(colour));
    }
    float TextWidth(const char* text) override {
        char16_t wide[128];
        Widen(text, wide);
        return static_cast<float>(m_layer->GetTextWidth(wide));
    }
    float LineHeight() override { return static_cast<float>(m_layer->GetLineHeight()); }
    // The panel is drawn every frame.
    void Invalidate() override {}

private:
    GrDebug2d* m_layer = nullptr;
    float m_x = 0, m_y = 0;
};

struct Monitor {
    bool read = false;  // the setting
    bool on = false;
    bool started = false;
    GrDebug2d* layer = nullptr;
    CPanelCanvas canvas;
};
constinit Monitor s_monitor;

// The variable is read on the first call only; a later change to it has no effect. The panel is on
// only if the call returns 1 and the first character is 1.
bool MonitorWanted() {
    if (!s_monitor.read) {
        s_monitor.read = true;
        char16_t value[4] = {};
        s_monitor.on = EnvGetVariable(u"VL_DEBUG_NETMON", 4, value) == 1 && value[0] == u'1';
    }
    return s_monitor.on;
}

}  // namespace

void MainNetMonitorStart() {
    if (s_monitor.started || !MonitorWanted())
        return;
    s_monitor.started = true;
    // The panel takes no mouse: the id whose details show sits under the
    // totals' line, where its text does not cover them.
    NetMonGet()->OnMouseMove(0, 2 * static_cast<int>(GR_DEBUG2D_LINE_HEIGHT));
    NetMonStart(&s_monitor.canvas);
    ConsoleLine(CONSOLE_OUT, "Vl2: VL_DEBUG_NETMON: the Network Usage panel shows the game connection's traffic");
}

void MainNetMonitorRender() {
    if (!s_monitor.started || !GrDeviceIsAvailable())
        return;
    // The layer is created here and not in Start, because only here is the device known to be
    // available.
    if (!s_monitor.layer) {
        s_monitor.layer = GrDebug2dCreate();
        s_monitor.layer->SetFlags(GR_DEBUG2D_FLAG_TEXT_SHADOW);
    }
    GrDebug2d* layer = s_monitor.layer;
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    layer->Begin(0, 0, whole);
    // On a layer 1280 wide the panel is 500 wide and starts at 780; on one 400 wide it shrinks to
    // 400 and starts at 0.
    const float width = std::min(PANEL_WIDTH, static_cast<float>(layer->GetWidth()));
    const float height = std::min(PANEL_HEIGHT, static_cast<float>(layer->GetHeight()));
    const float left = static_cast<float>(layer->GetWidth()) - width;
    const float title = static_cast<float>(layer->GetLineHeight()) + 4;
    layer->Rect(left, 0, left + width, height, PANEL_COLOUR, true);
    layer->Rect(left, 0, left + width, title, TITLE_COLOUR, true);
    layer->Text(left + 4, 2, u"Network Usage", TITLE_TEXT_COLOUR);
    s_monitor.canvas.Place(layer, left, title);
    CNetMon* monitor = NetMonGet();
    // The monitor gets the height without the title bar, matching the canvas origin below it.
    monitor->OnResize(static_cast<int>(width), static_cast<int>(height - title));
    monitor->OnPaint(s_monitor.canvas, TimeGetMs());
    layer->Render();
}

void MainNetMonitorStop() {
    if (s_monitor.layer)
        s_monitor.layer->Release();
    // With the pointer cleared, a second stop releases nothing and a later render cannot draw on
    // the released layer.
    s_monitor.layer = nullptr;
}
