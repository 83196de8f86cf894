/*
 * Lets model code run without a renderer behind it. Creating calls hand out null, so the handles
 * that come back in later calls may be null too, and no method here reads through one. Readiness
 * queries answer yes, so code that waits for a model or texture goes on at once. Methods that
 * return a value through a pointer either fill it or return false and leave it untouched. The one
 * piece of state is the quality level, which a user of the port may change at any time.
 */
#pragma once
// A model scene port that does nothing: every call is accepted, queries
// answer "nothing there". Benchmarks and fuzz targets derive from it and
// override what they watch.

#include <cstring>

#include "Engine/Model/ModelEffect.h"
#include "Engine/Model/ModelInt.h"

class CModelQuietScenePort : public IModelScenePort {
public:
    GrModel* ModelCreate(uint32_t, ModelGeoset* const*, ModelMaterial* const*, uint32_t, uint32_t) override {
        return nullptr;
    }
    void ModelRelease(GrModel*) override {}
    bool ModelIsReady(GrModel*) override { return true; }
    // The count is set to zero along with the null result, so a caller that loops over the
    // matrices has nothing to write to.
    KitMatrix4* ModelLockComposite(GrModel*, uint32_t* count) override {
        *count = 0;
        return nullptr;
    }
    void ModelUnlockComposite(GrModel*, bool) override {}
    void ModelSetColor(GrModel*, uint32_t) override {}
    void ModelSetLayer(GrModel*, uint32_t) override {}
    void ModelSetHighlight(GrModel*, uint32_t) override {}
    void ModelSetSubmodelInfo(GrModel*, uint32_t, uint32_t) override {}
    void ModelSetDebugToken(GrModel*, uint32_t, uint32_t) override {}
    void ModelSetShaderConstant(GrModel*, uint32_t, uint32_t, const float[4]) override {}
    void ModelClearTextureTransforms(GrModel*) override {}
    void ModelSetTextureOffset(GrModel*, uint32_t, uint32_t, float, float) override {}
    void ModelSetScene(GrModel*, GrScene*, uint32_t) override {}
    void ModelRegisterScene(GrModel*, GrScene*, uint64_t) override {}
    void SceneAddRef(GrScene*) override {}
    void SceneRelease(GrScene*) override {}
    void ModelSetInstances(GrModel*, uint32_t, const Matrix43*, const uint8_t*) override {}
    // The distance and index outputs are not written, so a caller may read them only after a true
    // answer. The box and sphere queries below work the same way.
    bool ModelRayTest(GrModel*, const Coord3f&, const Coord3f&, float, float*, uint32_t*, uint32_t*) override {
        return false;
    }
    uint32_t ModelFrameValue(GrModel*, int32_t) override { return 0; }
    uint32_t DeviceFrameValue() override { return 0; }
    // The result is twelve zeros and not an identity transform: anything multiplied by it
    // collapses to the origin.
    void TransformStackTop(float transform[12]) override { std::memset(transform, 0, 12 * sizeof(float)); }
    void ModelSetBounds(GrModel*, const Coord3f&, const Coord3f&) override {}
    bool ModelGetWorldBox(GrModel*, Coord3f*, Coord3f*) override { return false; }
    bool ModelGetWorldSphere(GrModel*, Coord3f*, float*) override { return false; }
    void ModelSetCompute(GrModel*, GrCompute*) override {}
    GrCompute* ModelGetCompute(GrModel*) override { return nullptr; }
    // The callback is dropped and never runs, so work that a model would leave to its compute
    // object does not happen under this port.
    GrCompute* ComputeCreate(void (*)(void*), void*, uint32_t) override { return nullptr; }
    void ComputeAddRef(GrCompute*) override {}
    void ComputeRelease(GrCompute*) override {}
    unsigned ComputeRefCount(GrCompute*) override { return 0; }
    ModelMaterial* MaterialCreateBuiltin(ModelTexture*) override { return nullptr; }
    bool TextureIsReady(ModelTexture*) override { return true; }
    const char16_t* TextureFileName(ModelTexture*) override { return u""; }
    void ModelSetSubmodelTint(GrModel*, uint32_t, uint64_t, uint32_t, const float[4]) override {}
    void ModelSetVisible(GrModel*, bool) override {}
    void ModelSetSubmodelVisible(GrModel*, uint32_t, bool) override {}
    void ModelSetTextureTransform(GrModel*, uint32_t, uint32_t, const float[2][4]) override {}
    void ModelSetSubmodelMaterial(GrModel*, uint32_t, ModelMaterial*) override {}
    // The quality metric alone comes from the member below; any other index answers 1.
    uint32_t DeviceMetric(uint32_t index) override { return index == MODEL_DEVICE_METRIC_QUALITY ? quality : 1; }
    uint32_t quality = 3;  // the graphics quality level
    uint32_t PostProcessMode() override { return 1; }
    void HighlightColor(uint32_t, float rgba[4]) override { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f; }
};
