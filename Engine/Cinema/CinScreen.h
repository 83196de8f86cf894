#pragma once
// The presentation around a cinematic's point of view: the picture size and
// display region, the letterbox and pillar bars that frame the picture to a
// target aspect, the projection and view of the playing camera, and the
// post-processing state at the start and end of a cinematic.
//
// The picture is measured through a procedure the view installs (the
// device's size); the bars are handed to a drawing procedure as rectangles
// in a screen space of x in [0, 1] and y in [0, 1 / aspect].

#include <cstdint>

#include "Core/Basics/MathTypes.h"

namespace Cinema {

class CScene;

struct ScreenBar {
    float x0, y0, x1, y1;
};

// The picture's pixel size; false when there is no picture.
using ScreenMeasureProc = bool (*)(uint32_t* width, uint32_t* height);
// Draws solid bars (ARGB colour) over the picture.
using ScreenDrawBarsProc = void (*)(const ScreenBar* bars, unsigned count, uint32_t argb, float aspect);
void ScreenSetMeasureProc(ScreenMeasureProc proc);
void ScreenSetDrawBarsProc(ScreenDrawBarsProc proc);

struct ScreenFraming {
    float left, top, right, bottom;  // bar extents, fractions of the picture
    float verticalScale;             // of the picture between the bars
    float pictureWidth;              // fraction left between the side bars
};

class CScreen {
public:
    void Create();
    void Destroy();
    void Measure();
    void SetLetterboxMode(uint32_t mode);
    uint32_t GetLetterboxMode() const { return m_mode; }
    // At most once a frame; BeginFrame clears the guard.
    void DrawFraming(uint32_t argb);
    void BeginCinemaPostProcess();
    void EndCinemaPostProcess();
    void SetDisplayRegion(float x0, float y0, float x1, float y1);
    bool SetupCamera(float nearPlane, float farPlane);
    void SetDefaultCamera(float fov);
    void SetViewTransform(const Coord3f& position, float yaw, float pitch, float roll);
    void SetProjection(float nearPlane, float farPlane, float fov);
    void Update(float dt);
    void BeginFrame(unsigned pass);

    const ScreenFraming& GetFraming() const { return m_framing; }
    float GetTextScale() const { return m_textScale; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // The view (world to camera) and the frustum (-w, -h, w, h) with its planes.
    const Matrix43& GetView() const { return m_view; }
    const float* GetFrustum() const { return m_frustum; }

    void SetHostScene(void* scene) { m_hostScene = scene; }
    void* GetHostScene() const { return m_hostScene; }
    void SetPostProcessMode(bool active) { m_postProcessActive = active; }
    bool IsPostProcessActive() const { return m_postProcessActive; }
    void SetPostProcessReset(bool reset) { m_postProcessReset = reset; }
    bool GetPostProcessReset() const { return m_postProcessReset; }
    // The post-processing blocks the begin and end of a cinematic cleared.
    unsigned GetPostProcessResets() const { return m_postProcessResets; }

private:
    float m_region[4] = {0, 0, 1, 1};
    bool m_regionValid = false;
    uint32_t m_width = 0, m_height = 0;
    float m_aspect = 1.0f;
    float m_pictureAspect = 1.0f;
    float m_textScale = 1.0f;
    uint32_t m_mode = 0;
    float m_minBar = 0, m_offset = 0, m_lowLimit = 0, m_highLimit = 0;
    float m_targetAspect = 4.0f / 3.0f;
    ScreenFraming m_framing = {0, 0, 0, 0, 1, 1};
    void* m_hostScene = nullptr;
    bool m_postProcessActive = false;
    bool m_framed = false;
    bool m_postProcessReset = true;
    unsigned m_postProcessResets = 0;
    Matrix43 m_view = {};
    float m_frustum[6] = {};
    bool m_created = false;
};

}  // namespace Cinema
