/*
 * Implements the model code's two render interfaces with plain memory records where a device would
 * have graphics objects. The file port keeps what it makes in owning lists and works with raw
 * pointers to it. The scene port keeps render models and computes in the same kind of list, but
 * they go by the engine's GrModel and GrCompute pointer types and are turned back into its own
 * records by Of. Recorded calls gather in one list until Take collects them. Both ports have to
 * outlive the models that hold their pointers.
 */
#pragma once
// A render scene for the model tool: it hands out render models and compute
// objects of its own and records each call as a line of text, which the
// scene command prints per frame. Its file port makes the textures,
// materials and geometry that model files ask for as empty counted objects,
// so that loaded models get render models.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Model/Kit/KitPose.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelFilePort.h"

// The tool's own graphics objects: a count of references and nothing else.
struct ModelTexture {
    // A new object counts as held once, by whoever asked for it, so the creator owes one release
    // without having added a reference.
    int refs = 1;
};
struct ModelMaterial {
    int refs = 1;
};
struct ModelGeoset {
    int refs = 1;
};

class CModelToolFilePort final : public IModelRenderPort {
public:
    // Constant, since there is no device here that could be lost between two calls.
    bool DeviceIsAvailable() override { return true; }
    ModelTexture* TextureCreateFromFile(const char16_t* fileName, bool cube, uint32_t variantFlags, int category,
                                        uint32_t memTagOrValue, uint32_t textureArgument) override;
    ModelTexture* TextureCreateFromBits(uint32_t width, uint32_t height, uint32_t format, uint32_t levelCount,
                                        const uint32_t* const* levels, uint32_t flags, int category) override;
    void TextureAddRef(ModelTexture* texture) override;
    void TextureRelease(ModelTexture* texture) override;
    ModelMaterial* MaterialCreateFromFile(const char16_t* fileName, uint32_t textureCount,
                                          ModelTexture* const* textures, uint32_t grFlags,
                                          uint32_t grSortOrder) override;
    // There is no load to wait for, so this and MaterialIsValid answer true at once. The argument
    // is not read, which makes the answer the same for a null pointer.
    bool MaterialIsLoaded(ModelMaterial*) override { return true; }
    bool MaterialIsValid(ModelMaterial*) override { return true; }
    void MaterialAddRef(ModelMaterial* material) override;
    void MaterialRelease(ModelMaterial* material) override;
    ModelGeoset* GeosetCreate(const ModelMeshDataV66& mesh, uint32_t lod, int category) override;
    void GeosetAddRef(ModelGeoset* geoset) override;
    void GeosetRelease(ModelGeoset* geoset) override;

private:
    // Freed with the port: the models hold them by count only.
    template <class T>
    static T* Make(std::vector<std::unique_ptr<T>>* store) {
        // The list holds pointers, not the objects themselves. When a later push_back makes the
        // vector grow, the unique_ptrs move but the objects stay where they are, so the address
        // returned here remains good.
        store->push_back(std::make_unique<T>());
        return store->back().get();
    }
    // These lists decide how long an object lives, not its refs. Storing the objects by value
    // instead would break pointers already given out as soon as a list grew.
    std::vector<std::unique_ptr<ModelTexture>> m_textures;
    std::vector<std::unique_ptr<ModelMaterial>> m_materials;
    std::vector<std::unique_ptr<ModelGeoset>> m_geosets;
};

class CModelToolScenePort final : public IModelScenePort {
public:
    // The calls recorded since the last Take, in order.
    std::vector<std::string> Take();

    GrModel* ModelCreate(uint32_t submodelCount, ModelGeoset* const* geosets, ModelMaterial* const* materials,
                         uint32_t compositeBoneCount, uint32_t flags) override;
    void ModelRelease(GrModel* model) override;
    bool ModelIsReady(GrModel* model) override;
    KitMatrix4* ModelLockComposite(GrModel* model, uint32_t* count) override;
    void ModelUnlockComposite(GrModel* model, bool changed) override;
    void ModelSetColor(GrModel* model, uint32_t rgba) override;
    void ModelSetLayer(GrModel* model, uint32_t layer) override;
    void ModelSetHighlight(GrModel* model, uint32_t mask) override;
    void ModelSetSubmodelInfo(GrModel* model, uint32_t value, uint32_t lightFlags) override;
    void ModelSetDebugToken(GrModel* model, uint32_t token, uint32_t kind) override;
    void ModelSetShaderConstant(GrModel* model, uint32_t submodel, uint32_t name, const float value[4]) override;
    void ModelClearTextureTransforms(GrModel* model) override;
    void ModelSetTextureOffset(GrModel* model, uint32_t submodel, uint32_t input, float u, float v) override;
    void ModelSetScene(GrModel* model, GrScene* scene, uint32_t flags) override;
    void ModelRegisterScene(GrModel* model, GrScene* scene, uint64_t token) override;
    void SceneAddRef(GrScene* scene) override;
    void SceneRelease(GrScene* scene) override;
    void ModelSetInstances(GrModel* model, uint32_t count, const Matrix43* transforms, const uint8_t* bytes) override;
    bool ModelRayTest(GrModel* model, const Coord3f& start, const Coord3f& direction, float length, float* distance,
                      uint32_t* submodel, uint32_t* face) override;
    uint32_t ModelFrameValue(GrModel* model, int32_t submodel) override;
    uint32_t DeviceFrameValue() override;
    void TransformStackTop(float transform[12]) override;
    void ModelSetBounds(GrModel* model, const Coord3f& minimum, const Coord3f& maximum) override;
    bool ModelGetWorldBox(GrModel* model, Coord3f* center, Coord3f* extents) override;
    bool ModelGetWorldSphere(GrModel* model, Coord3f* center, float* radius) override;
    void ModelSetCompute(GrModel* model, GrCompute* compute) override;
    GrCompute* ModelGetCompute(GrModel* model) override;
    GrCompute* ComputeCreate(void (*request)(void* user), void* user, uint32_t priority) override;
    void ComputeAddRef(GrCompute* compute) override;
    void ComputeRelease(GrCompute* compute) override;
    unsigned ComputeRefCount(GrCompute* compute) override;
    ModelMaterial* MaterialCreateBuiltin(ModelTexture* texture) override;
    bool TextureIsReady(ModelTexture* texture) override;
    const char16_t* TextureFileName(ModelTexture* texture) override;
    void ModelSetSubmodelTint(GrModel* model, uint32_t submodel, uint64_t name, uint32_t key,
                              const float value[4]) override;
    void ModelSetVisible(GrModel* model, bool visible) override;
    void ModelSetSubmodelVisible(GrModel* model, uint32_t submodel, bool visible) override;
    void ModelSetTextureTransform(GrModel* model, uint32_t submodel, uint32_t input, const float rows[2][4]) override;
    void ModelSetSubmodelMaterial(GrModel* model, uint32_t submodel, ModelMaterial* material) override;
    uint32_t DeviceMetric(uint32_t index) override;
    uint32_t PostProcessMode() override;
    void HighlightColor(uint32_t index, float rgba[4]) override;

private:
    // What a GrModel pointer from this port really points at.
    struct RenderModel {
        uint32_t id;
        std::vector<KitMatrix4> composite;
        // A plain pointer that holds no reference by itself: code that sets or replaces it has to
        // keep Compute::refs in step by hand.
        GrCompute* compute = nullptr;
    };
    // What a GrCompute pointer from this port really points at. The count starts at 1 for the
    // creator.
    struct Compute {
        uint32_t id;
        unsigned refs = 1;
    };
    // The attribute lets the compiler check the arguments against the format. Its positions count
    // the hidden this as 1, so model is 2, format is 3 and the first value is 4. Adding a
    // parameter before format means raising both numbers.
    void Note(GrModel* model, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The cast changes the type and checks nothing, so it holds just for pointers this port gave
    // out. A null pointer stays null.
    RenderModel* Of(GrModel* model) { return reinterpret_cast<RenderModel*>(model); }
    Compute* Of(GrCompute* compute) { return reinterpret_cast<Compute*>(compute); }

    std::vector<std::string> m_calls;
    // Owned through unique_ptr so that a record keeps its address, which is the caller's handle,
    // while the list grows.
    std::vector<std::unique_ptr<RenderModel>> m_models;
    std::vector<std::unique_ptr<Compute>> m_computes;
    uint32_t m_frame = 0;
};
