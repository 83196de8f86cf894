/*
 * Creates the device window, then paces and draws frames through service callbacks that may be
 * absent, so each is tested before its call. UpdateActive turns the window's size into the active
 * flag, Prepare settles the frame time from that flag, and Draw spends that time, so a size change
 * counts in a frame only when they run in this order. SetOnRendered arms a callback that makes the
 * next active Draw with time in it a capture instead of a presented frame.
 */
#include "Vara/View/ViewRender.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Vara/View/ViewTexts.h"

namespace View {

void* CViewRender::CreateDevice() {
    // The kind stays 0 when there is no createDevice service, so that case shows the
    // unsupported-card text. A kind other than 0 or 1 shows no message, but the shutdown is still
    // posted.
    uint32_t failureKind = 0;
    void* window = m_services.createDevice ? m_services.createDevice(&failureKind) : nullptr;
    if (!window) {
        if (m_services.messageBox) {
            if (failureKind == 1)
                m_services.messageBox(VIEW_TEXT_CAPTION, VIEW_TEXT_NO_3D_OUTPUT, VIEW_TEXT_OK, 1);
            else if (failureKind == 0)
                m_services.messageBox(VIEW_TEXT_CAPTION, VIEW_TEXT_UNSUPPORTED_CARD, VIEW_TEXT_OK, 2);
        }
        if (m_services.postShutdown)
            m_services.postShutdown();
        return nullptr;
    }
    // The title is built in a buffer of its own, as the device keeps a copy.
    TArray<char16_t> title;
    title.GrowFor(WINDOW_TITLE_CHARS);
    for (const char16_t* c = WINDOW_TITLE; *c; ++c)
        title.Add(*c);
    title.Add(0);
    if (m_services.setWindowTitle)
        m_services.setWindowTitle(title.Data());
    if (m_services.loadDeviceCache)
        m_services.loadDeviceCache();
    return window;
}

void CViewRender::SaveDeviceCache() {
    if (m_services.saveDeviceCache)
        m_services.saveDeviceCache();
}

bool CViewRender::UpdateActive(uint32_t width, uint32_t height) {
    const bool was = (m_flags & FLAG_ACTIVE) != 0;
    const bool active = width != 0 && height != 0;
    // Only a change between having an area and having none counts: 800x600 to 1024x768 leaves the
    // flags alone, while 800x600 to 0x600 clears FLAG_ACTIVE, sets FLAG_RESIZED and starts the
    // saved time from zero.
    if (active != was) {
        m_flags = (m_flags & ~FLAG_ACTIVE) | (active ? FLAG_ACTIVE : 0) | FLAG_RESIZED;
        if (!active)
            m_accumulated = 0.0f;
    }
    return was;
}

void CViewRender::SetOnRendered(ViewOnRendered onRendered, uint32_t flags) {
    ASSERTMSG(onRendered, "onRendered");
    m_onRendered = onRendered;
    // Writes each bit both ways, so that a flag from an earlier capture cannot carry over into
    // this one.
    const auto put = [this](uint32_t bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); };
    put(FLAG_HIDE_EXCLUDED, flags & SCREENSHOT_FLAG_HIDE_EXCLUDED);
    put(FLAG_STEREOSCOPIC, flags & SCREENSHOT_FLAG_STEREOSCOPIC);
    put(FLAG_HIGH_RES, flags & SCREENSHOT_FLAG_HIGH_RES);
}

void CViewRender::Prepare(float seconds) {
    const bool active = (m_flags & FLAG_ACTIVE) != 0;
    // The models get the plain tick time, without the saved time or the cap that m_frameTime has,
    // and zero while inactive.
    float modelSeconds = seconds;
    if (active) {
        // With 5 s saved, a 0.5 s tick gives a frame of 5.5 s; with 90 s saved it gives 60 s, and
        // the rest is dropped because the saved time is cleared.
        m_frameTime = std::min(m_accumulated + seconds, MAX_FRAME_SECONDS);
        m_accumulated = 0.0f;
    } else {
        m_accumulated += seconds;
        m_frameTime = 0.0f;
        modelSeconds = 0.0f;
    }
    float nearDepth = 1.0f, farDepth = 2.0f;
    if (m_worldView)
        m_worldView->GetDepthRange(&nearDepth, &farDepth);
    if (m_services.frameSetRenderTarget)
        m_services.frameSetRenderTarget(nearDepth, farDepth);
    if (m_services.prepareModels)
        m_services.prepareModels(modelSeconds);
    float eye[3];
    if (m_services.textureDetail && m_worldView && m_worldView->GetRenderCameraEye(0, eye))
        m_services.textureDetail(eye);
    unsigned fps = INACTIVE_FPS;
    if (active && m_view == VIEW_GAMEPLAY) {
        const uint32_t limit = m_services.frameLimit ? m_services.frameLimit() : 0;
        // In gameplay a limit of 1 gives 60, 2 gives 30 and any other value passes 0.
        fps = limit == 1 ? 60 : limit == 2 ? 30 : 0;
    } else if (active) {
        const uint32_t value = m_services.fpsValue ? m_services.fpsValue() : 0;
        fps = value ? value : DEFAULT_FPS;
    }
    if (m_services.setFrameRate)
        m_services.setFrameRate(fps);
}

// The order is the layering: world, then interface, then cinematic overlay. Presenting is left to
// Draw, so that a capture callback can run between passes.
void CViewRender::RenderPass(float time, uint32_t eye) {
    if (m_worldView)
        m_worldView->Render(time, eye);
    if (m_services.frameRender)
        m_services.frameRender();
    if (m_services.cinemaRender)
        m_services.cinemaRender(2);
}

void CViewRender::Present() {
    if (m_services.presentFrame)
        m_services.presentFrame();
}

void CViewRender::Draw() {
    if (!(m_flags & FLAG_ACTIVE)) {
        RenderPass(0.0f, 2);
        Present();
        return;
    }
    // A pending capture and FLAG_RESIZED survive this return and wait for a frame with time.
    if (m_frameTime <= 0.0f)
        return;
    if (m_flags & FLAG_RESIZED) {
        if (m_services.clearDepth)
            m_services.clearDepth();
        m_flags &= ~FLAG_RESIZED;
    }
    if (!m_onRendered) {
        RenderPass(m_frameTime, 0);
        Present();
        return;
    }
    // The capture replaces the frame: nothing is presented in this advance.
    const bool hide = (m_flags & FLAG_HIDE_EXCLUDED) != 0;
    if (hide && m_services.frameSetExcludedVisible)
        m_services.frameSetExcludedVisible(false);
    if (m_flags & FLAG_STEREOSCOPIC) {
        RenderPass(m_frameTime, 1);
        m_onRendered(1, 0, 1);
        // Nothing advances between the two eyes.
        RenderPass(0.0f, 2);
        m_onRendered(2, 0, 1);
    } else if (m_flags & FLAG_HIGH_RES) {
        const float factor = m_services.screenshotTileFactor ? m_services.screenshotTileFactor() : 1.0f;
        // The factor is cut to a whole number of tiles per side, and each tile spans e of the
        // 2-unit-wide view. A factor of 2.5 gives d = 2 and e = 1, so tile 1 (row 0, column 1)
        // covers 0 to 1 on both axes, the upper right quarter. Rows run from the top down.
        const uint32_t d = factor >= 1.0f ? static_cast<uint32_t>(factor) : 0;
        const float e = d ? 2.0f / static_cast<float>(d) : 0.0f;
        for (uint32_t i = 0; i < d * d; ++i) {
            const float r = static_cast<float>(i / d), c = static_cast<float>(i % d);
            if (m_worldView)
                m_worldView->SetViewport(c * e - 1.0f, 1.0f - (r + 1.0f) * e, (c + 1.0f) * e - 1.0f, 1.0f - r * e);
            RenderPass(m_frameTime, 0);
            m_onRendered(0, i, d);
        }
        if (m_worldView)
            m_worldView->SetViewport(-1.0f, -1.0f, 1.0f, 1.0f);
    } else {
        RenderPass(m_frameTime, 0);
        m_onRendered(0, 0, 1);
    }
    if (hide && m_services.frameSetExcludedVisible)
        m_services.frameSetExcludedVisible(true);
    // Disarms the capture, so the next Draw presents again.
    m_onRendered = nullptr;
    m_flags &= ~(FLAG_HIDE_EXCLUDED | FLAG_STEREOSCOPIC);
}

}  // namespace View
