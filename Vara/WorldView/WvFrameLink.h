#pragma once
// What the renderers draw through besides the graphics layer's transforms:
// the map thunk's view and render passes, the cinema context's camera and
// passes, the post-processing steps of a frame, the effects' and the model
// debug display's per-frame hooks, and the settings the renderers read. The
// client fills in a link at start-up; the default link draws no map and no
// cinematic and leaves the post-processing alone.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/GrTrans.h"
#include "Vara/WorldView/WvCameraLink.h"

class GrScene;

// The post-processing flag that a pass without the map's scene clears and
// sets again, and the scene mode that keeps the current one.
constexpr uint32_t WV_POST_FLAG_SCENE = 1024;
constexpr uint32_t WV_POST_KEEP_MODE = 26;

class IWvFrameLink {
public:
    // The map thunk.
    virtual bool MapIsCreated() { return false; }
    // The map's far distance; 1.0 without a map.
    virtual float MapFarDistance() { return 1.0f; }
    virtual void MapUpdateView(const WvCameraPose&, float /*time*/, GrScene*) {}
    virtual void MapPrepareView(const WvCameraPose&, bool /*keepStream*/) {}
    virtual void MapPrepareArrival(float /*fov*/, float /*farDistance*/) {}
    virtual void MapRender(EGrPerspectiveType /*kind*/, float /*fov*/, float /*zFar*/) {}
    virtual void MapEndRender() {}
    // The model runtime's load-flag word and the model file manager's mode.
    virtual void ModelSetLoadFlags(uint32_t) {}
    virtual void ModelFilesPrepare(bool /*modelFlag*/) {}

    // The cinema context: its camera when a cinematic drives it.
    virtual bool CinemaGetCamera(WvCameraPose*) { return false; }
    virtual void CinemaSetupCamera(float /*zNear*/, float /*zFar*/) {}
    virtual void CinemaRender(uint32_t /*pass*/) {}
    virtual bool CinemaIsModeActive() { return false; }

    // The post-processing of a frame.
    virtual bool PostHasFlag(uint32_t) { return false; }
    virtual void PostSetFlags(uint32_t) {}
    virtual void PostClearFlags(uint32_t) {}
    virtual void PostBeginScene(uint32_t /*mode*/) {}
    virtual void PostBindTargets(uint32_t, uint32_t) {}
    virtual void PostResolve(uint32_t) {}
    virtual void PostFinish() {}
    virtual void PostUpdate(float /*time*/) {}
    // The screen tint's override: on at once, its two parameters and the
    // colour grade (one colour for both ends, amount, and two factors).
    virtual void PostOverrideOn(float /*blendTime*/) {}
    virtual void PostSetTint(float /*paramA*/, const float /*paramB*/[4], uint32_t /*colour*/, float /*amount*/,
                             float /*factor1*/, float /*factor2*/) {}

    virtual void EffectsRender() {}
    virtual void ModelDebugRender() {}

    // Settings: the command line's "useOldFov" and the stereo pair's camera settings.
    virtual bool UseOldFov() { return false; }
    virtual float StereoEyeSeparation() { return 1.2f; }
    virtual float StereoConvergence() { return 0.7f; }

protected:
    ~IWvFrameLink() = default;
};

// The link in force (the default one until another is set; null restores it).
IWvFrameLink* WvFrameLinkGet();
void WvFrameLinkSet(IWvFrameLink* link);
