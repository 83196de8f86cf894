#pragma once
// Render cameras: the view through which the device renders a scene. A
// camera holds the frustum captured when its owner says the view is ready,
// the scene it looks at, the mask of submodel passes it draws, the fade
// sets through which the light and wind code pick the frame's sources, and
// whether the last capture was a view cut (the eye moved 120 units or more,
// or the view turned by more than 45°).
//
// The occlusion kit is absent: a camera made with occlusion keeps an inert
// record of what it would hand the kit (flags, cell, projection, matrix).

#include <cstdint>

#include "Engine/Gr/GrHandle.h"
#include "Engine/Gr/GrMatrix.h"
#include "Services/FadingKeySet/FadingKeySet.h"

class GrFrustum;
class GrScene;

struct GrOcclusionCamera {
    uint32_t flags;
    void* cell;
    float projection[7];  // left, right, top, bottom, near, far, orthographic
    float matrix[16];     // the camera matrix, column-vector 4 × 4 transposed
};

struct GrCamera final : public CGrHandle {
public:
    GrOcclusionCamera* m_occlusion = nullptr;
    GrFrustum* m_frustum = nullptr;
    uint32_t m_viewCut = 0;
    CFadingKeySet m_lightFade;
    uint32_t m_passFlags = 0xFFFFFFFF;
    GrScene* m_scene = nullptr;
    CFadingKeySet m_shadowFade;
    Coord3f m_prevViewDir = {1, 0, 0};
    CFadingKeySet m_windFade;

private:
    friend struct ::MemAccess;
    explicit GrCamera(bool occlusion);
    ~GrCamera() override;
};

GrCamera* GrCameraCreate();
GrCamera* GrCameraCreateWithOcclusion();
// Captures the current frustum of the transform stacks.
void GrCameraCaptureFrustum(GrCamera* camera);
void GrCameraSetScene(GrCamera* camera, GrScene* scene);
// All ones, or within the pass mask (the low 8 bits).
void GrCameraSetPassFlags(GrCamera* camera, uint32_t flags);
void GrCameraSetOcclusionFlags(GrCamera* camera, uint32_t flags);
void GrCameraGetPlanesAndCorners(GrCamera* camera, const float (**planes)[4], const Coord3f** corners);
void GrCameraGetViewMatrix(GrCamera* camera, Matrix43* out);
void GrCameraGetProjectionMatrix(GrCamera* camera, float out[16]);
void GrCameraGetViewProjectionMatrix(GrCamera* camera, float out[16]);
void GrCameraGetDepthRange(float out[2], GrCamera* camera);
CFadingKeySet* GrCameraGetLightFadeSet(GrCamera* camera);
CFadingKeySet* GrCameraGetWindFadeSet(GrCamera* camera);
// The orthographic view of a directional light's shadow map around focus,
// snapped to whole texels; captured into the shadow camera, and its view ×
// projection written to outMatrix.
void GrCameraCaptureShadowView(GrCamera* shadowCamera, const Coord3f* focus, const Coord3f* lightDir,
                               float texelSize, float depth, const float mapFraction[2], float outMatrix[16]);
