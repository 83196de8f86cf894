#pragma once
// The frame render and pacing of the view: twice per advance the view asks
// it to prepare the frame (the frame time, the interface's render target,
// the model and texture detail updates, the client loop's frame-rate cap)
// and to draw it (world, interface, cinematic overlay, present). It follows
// the window's size (nothing is drawn with time while the window has no
// area; that time is handed to the next active frame, at most a minute of
// it) and runs the one-shot capture passes of the screenshot service: a
// stereoscopic pair or the tiles of a high-resolution picture.

#include <cstdint>

#include "Vara/View/ViewPorts.h"

namespace View {

// Capture flags (the screenshot service's, masked with 7).
constexpr uint32_t SCREENSHOT_FLAG_HIDE_EXCLUDED = 1;
constexpr uint32_t SCREENSHOT_FLAG_STEREOSCOPIC = 2;
constexpr uint32_t SCREENSHOT_FLAG_HIGH_RES = 4;

// Called after a capture pass: pass 0 an ordinary picture or a tile, 1 and 2
// the eyes of a pair; the tile index and the tiles along one side.
using ViewOnRendered = void (*)(uint32_t pass, uint32_t tile, uint32_t tilesPerSide);

class CViewRender {
public:
    static constexpr uint32_t FLAG_ACTIVE = 0x01;
    static constexpr uint32_t FLAG_RESIZED = 0x02;
    static constexpr uint32_t FLAG_HIDE_EXCLUDED = 0x04;
    static constexpr uint32_t FLAG_STEREOSCOPIC = 0x08;
    static constexpr uint32_t FLAG_HIGH_RES = 0x10;
    // The most time one frame is drawn with.
    static constexpr float MAX_FRAME_SECONDS = 60.0f;
    static constexpr unsigned INACTIVE_FPS = 10;
    static constexpr unsigned DEFAULT_FPS = 60;
    // The device window's title, and the room its buffer is made with.
    static constexpr const char16_t* WINDOW_TITLE = u"Vorlane 2";
    static constexpr unsigned WINDOW_TITLE_CHARS = 50;

    CViewRender(const ViewServices& services, IViewWorldView* const& worldView)
        : m_services(services), m_worldView(worldView) {}

    // The device window, or null after the failure's message and a posted shutdown.
    void* CreateDevice();
    void SaveDeviceCache();
    // Returns the previous active bit.
    bool UpdateActive(uint32_t width, uint32_t height);
    // The callback must not be null.
    void SetOnRendered(ViewOnRendered onRendered, uint32_t flags);
    void Prepare(float seconds);
    void Draw();
    void SetView(uint32_t view) { m_view = view; }

    float GetFrameTime() const { return m_frameTime; }
    float GetAccumulatedTime() const { return m_accumulated; }
    uint32_t GetFlags() const { return m_flags; }

private:
    void RenderPass(float time, uint32_t eye);
    void Present();

    const ViewServices& m_services;
    IViewWorldView* const& m_worldView;
    float m_accumulated = 0.0f;
    float m_frameTime = 0.0f;
    uint32_t m_flags = FLAG_ACTIVE | FLAG_RESIZED;
    ViewOnRendered m_onRendered = nullptr;
    uint32_t m_view = VIEWS;
};

}  // namespace View
