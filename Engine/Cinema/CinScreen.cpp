/*
 * Turns the picture's size, the letterbox mode and the playing camera into bars, a view matrix and
 * a frustum. BeginFrame measures on pass 0 and clears the guard for DrawFraming, which computes
 * the bar extents and hands rectangles to the installed procedure. SetupCamera and
 * SetDefaultCamera both feed SetViewTransform and SetProjection, and the projection uses the
 * vertical scale that the latest DrawFraming left. Until a measuring procedure reports a size,
 * width and height stay zero and DrawFraming and SetProjection return early.
 */
#include "Engine/Cinema/CinScreen.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/Content/CinContentRender.h"

#include <cmath>

namespace Cinema {

namespace {

// The global constant the cinema's materials read in every frame.
constexpr uint32_t CINEMA_CONSTANT_TOKEN = 0xbe40d849;

ScreenMeasureProc s_measure;
ScreenDrawBarsProc s_drawBars;

struct LetterboxMode {
    float minBar;
    float offset;
    float aspect;
};

LetterboxMode ModeOf(uint32_t mode) {
    if (mode == 0 || mode == 3)
        return {0, 0, 4.0f / 3.0f};
    return {0.1f, 0.05f, 2.0f};
}

// Appends a transform after m; the temporary is needed because m is both input and destination.
void Multiply(Matrix43* m, const Matrix43& then) {
    Matrix43 result;
    MathMatrixMultiply(&result, *m, then);
    *m = result;
}

}  // namespace

void ScreenSetMeasureProc(ScreenMeasureProc proc) { s_measure = proc; }
void ScreenSetDrawBarsProc(ScreenDrawBarsProc proc) { s_drawBars = proc; }

void CScreen::Create() {
    m_created = true;
    m_framing = {0, 0, 0, 0, 1, 1};
    Measure();
}

void CScreen::Destroy() { m_created = false; }

// Values derived from the size are recomputed only when it changes; a new framing alone does not
// refresh them. A valid region scales the device size first: x from 0.25 to 0.75 of 1920 pixels
// gives a width of 960.
void CScreen::Measure() {
    uint32_t width = 0, height = 0;
    if (!s_measure || !s_measure(&width, &height))
        return;
    if (m_regionValid) {
        width = static_cast<uint32_t>(std::lround((m_region[2] - m_region[0]) * static_cast<float>(width)));
        height = static_cast<uint32_t>(std::lround((m_region[3] - m_region[1]) * static_cast<float>(height)));
    }
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_aspect = height ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float between = 1.0f - (m_framing.top + m_framing.bottom);
    m_pictureAspect = between > 0 ? m_aspect / between : m_aspect;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (width > height && (1.0f - m_framing.left + m_framing.right) != 0)
        m_textScale = std::fmin(h / 600.0f, 1.0f);
    else
        m_textScale = std::fmin(w / 800.0f, 1.0f);
}

void CScreen::SetLetterboxMode(uint32_t mode) {
    const LetterboxMode info = ModeOf(mode);
    m_mode = mode;
    m_minBar = info.minBar;
    m_offset = info.offset;
    m_targetAspect = info.aspect;
    // The bottom and top extents that the minimum bar alone produces, 0.05 and 0.15 in the wide
    // modes. DrawFraming compares against them to see whether the aspect needed more.
    m_lowLimit = m_minBar - m_offset;
    m_highLimit = m_minBar + m_offset;
}

void CScreen::DrawFraming(uint32_t argb) {
    if (m_framed)
        return;
    m_framed = true;
    m_framing = {0, 0, 0, 0, 1, 1};
    Measure();
    if (m_mode == 0 || !m_width || !m_height)
        return;
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    // The height a picture of the target aspect leaves over, split between two bars: 1600 by 1200
    // at aspect 2 needs 800 rows, so each bar is 400 / 1200 / 2 = 0.167. Wider screens need less,
    // even a negative amount, and the minimum bar takes over.
    const float needed = (h - w / m_targetAspect) / h * 0.5f;
    const float bar = std::fmax(needed, m_minBar);
    ScreenFraming& f = m_framing;
    f.top = bar + m_offset;
    f.bottom = bar - m_offset;
    // In that example top is 0.217 and bottom 0.117, so the scale becomes 1.133. With the minimum
    // bar both extents equal their limits and it stays 1.
    if (f.bottom > m_lowLimit || f.top > m_highLimit)
        f.verticalScale = f.top - m_highLimit + f.bottom - m_lowLimit + 1.0f;
    const float aspect = m_aspect;
    ScreenBar bars[4];
    unsigned count = 0;
    const float bottom = 1.0f / aspect;
    if (f.bottom > 0)
        bars[count++] = {0, bottom - f.bottom / aspect, 1, bottom};
    if (f.top > 0)
        bars[count++] = {0, 0, 1, f.top / aspect};
    if (m_mode != 1 && m_mode != 3) {
        // Side bars arise only where the minimum bar won; otherwise the picture already fills the
        // width and p is 1. At 1920 by 1080 with bars of 0.15 and 0.05, p = 0.8 * 1080 * 2 / 1920
        // = 0.9, giving 0.05 on each side and a scale of 1.11.
        float p = (1.0f - (f.top + f.bottom)) * h * m_targetAspect / w;
        if (p > 1)
            p = 1;
        f.pictureWidth = p;
        if (p < 0.98f) {
            f.left = f.right = (1.0f - p) / 2;
            f.verticalScale = 1.0f / (1.0f - 2 * f.left);
            bars[count++] = {0, f.top / aspect, f.left, bottom - f.bottom / aspect};
            bars[count++] = {1 - f.right, f.top / aspect, 1, bottom - f.bottom / aspect};
        }
    }
    if (s_drawBars && count)
        s_drawBars(bars, count, argb, aspect);
}

void CScreen::BeginCinemaPostProcess() {
    if (!m_postProcessReset)
        return;
    ++m_postProcessResets;
    ContentRender()->PostProcessResetBlocks();
}

void CScreen::EndCinemaPostProcess() {
    if (!m_postProcessReset)
        return;
    ++m_postProcessResets;
    ContentRender()->PostProcessResetBlocks();
}

// An empty or inverted region, or one holding a NaN, switches the region off. Either way the size
// follows only at the next Measure.
void CScreen::SetDisplayRegion(float x0, float y0, float x1, float y1) {
    m_region[0] = x0;
    m_region[1] = y0;
    m_region[2] = x1;
    m_region[3] = y1;
    m_regionValid = x0 < x1 && y0 < y1;
}

bool CScreen::SetupCamera(float nearPlane, float farPlane) {
    Coord3f position;
    float yaw = 0, pitch = 0, roll = 0, fov = 0;
    if (!CinemaContextGet()->GetCameraAngles(&position, &yaw, &pitch, &roll, &fov))
        return false;
    // The field of view comes clamped from its track, but a NaN key from the
    // file passes the clamp: it must not reach the projection.
    if (!(fov >= 0.0f))
        fov = 0;
    SetViewTransform(position, yaw, pitch, roll);
    SetProjection(nearPlane, farPlane, fov);
    return true;
}

void CScreen::SetDefaultCamera(float fov) {
    const Coord3f eye = {0, -300, -10000};
    const Coord3f at = {0, 0, -10000};
    float yaw = 0, pitch = 0;
    DirectionToAngles(eye, at, &yaw, &pitch);
    SetViewTransform(eye, yaw, pitch, 0);
    SetProjection(1.2f, 5000.0f, fov != 0 ? fov : 1.3f);
}

void CScreen::SetViewTransform(const Coord3f& position, float yaw, float pitch, float roll) {
    // World to camera: translate by -position, turn by -yaw about (0, 0, -1),
    // -pitch about (0, -1, 0), roll about (1, 0, 0), then the look-at basis
    // from the origin towards (1, 0, 0) with up (0, 0, -1).
    Matrix43 m;
    MathMatrixFromTranslation(&m, Coord3f{-position.x, -position.y, -position.z});
    Matrix43 r;
    r.SetIdentity();
    MathMatrixFromAxisAngle(&r, Coord3f{0, 0, -1}, -yaw);
    Multiply(&m, r);
    r.SetIdentity();
    MathMatrixFromAxisAngle(&r, Coord3f{0, -1, 0}, -pitch);
    Multiply(&m, r);
    r.SetIdentity();
    MathMatrixFromAxisAngle(&r, Coord3f{1, 0, 0}, roll);
    Multiply(&m, r);
    // Camera space: x right, y up, z forward, the rows a look-at builds
    // (right = up x forward): a rotation, so the cinema sees the world the
    // way the world's cameras do and its frustum's planes face out.
    Matrix43 basis = {{{0, -1, 0, 0}, {0, 0, -1, 0}, {1, 0, 0, 0}}};
    Multiply(&m, basis);
    m_view = m;
}

void CScreen::SetProjection(float nearPlane, float farPlane, float fov) {
    if (!m_width || !m_height)
        return;
    const float a = static_cast<float>(m_width) / static_cast<float>(m_height);
    float h = std::tan(fov / 2) * nearPlane / std::sqrt(a * a + 1) * m_framing.verticalScale;
    float w = h * a;
    if (m_regionValid)
        w *= 3;
    m_frustum[0] = -w;
    m_frustum[1] = -h;
    m_frustum[2] = w;
    m_frustum[3] = h;
    m_frustum[4] = nearPlane;
    m_frustum[5] = farPlane;
}

void CScreen::Update(float dt) {
    // The context updates the screen only while it holds scenes.
    ContentRender()->PostProcessAdvance(dt);
}

void CScreen::BeginFrame(unsigned pass) {
    ContentRender()->PassBegin(pass);
    if (pass == 0) {
        Measure();
        static constexpr float CINEMA_CONSTANT[4] = {0, 0.5f, 0.9f, 0};
        ContentRender()->ShaderConstantSet(CINEMA_CONSTANT_TOKEN, CINEMA_CONSTANT);
    }
    // Cleared on each pass, not just pass 0, so DrawFraming can run once per pass.
    m_framed = false;
}

}  // namespace Cinema
