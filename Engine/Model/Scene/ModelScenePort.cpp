// The model runtime's render and scene ports over the graphics library and
// the render scene. Each render model made here carries an owner record
// with what the render scene does not keep itself: the skinning matrices
// the model runtime locks and writes, and its highlight mask.

#include "Engine/Model/Scene/ModelScenePort.h"

#include <cmath>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Kit/KitPose.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelEffect.h"
#include "Engine/Model/ModelFilePort.h"
#include "Engine/Model/ModelUtilGeometry.h"

namespace {

// Changes only the pointer's type, not its address. A handle is therefore usable here only if it
// came from the same kind of graphics object it is cast back to; nothing checks this at run time.
template <class To, class From>
To* SceneAs(From* handle) {
    return reinterpret_cast<To*>(handle);
}
GrTexture* SceneTexture(ModelTexture* texture) { return SceneAs<GrTexture>(texture); }
GrMaterial* SceneMaterial(ModelMaterial* material) { return SceneAs<GrMaterial>(material); }
// A geoset handle is the address of the geoset's GrIdObject, not of the GrGeoSet itself.
// GeosetCreate converts through GrGeoAsIdObject before casting, and a GrGeoSet pointer cast
// directly to ModelGeoset would break this pairing.
GrIdObject* SceneGeometry(ModelGeoset* geoset) { return SceneAs<GrIdObject>(geoset); }

// Files name up to this many characters; longer names are cut.
constexpr unsigned SCENE_FILE_NAME_CHARS = 260;
// Textures from files load in the background at this priority.
constexpr unsigned SCENE_TEXTURE_PRIORITY = 1;
constexpr unsigned SCENE_MATERIAL_PRIORITY = 1;

// What a render model of this adapter keeps beside the render scene's own
// state; it goes with the render model.
struct SceneModelRecord final : IGrModelOwner {
    // Sized once, in ModelCreate, and not resized afterwards, so the pointer that
    // ModelLockComposite hands out stays good for as long as the render model lives.
    TArray<KitMatrix4> composite;
    // The composite as the render scene's rows. The model's own: animation
    // jobs unlock the composites of different models at the same time.
    TArray<Matrix43> rows;
    uint32_t highlight = 0;

    // The record deletes itself when its render model is destroyed, so nothing else may delete it.
    // Matrix pointers taken from ModelLockComposite end here as well.
    void OnModelDestroy(GrModel*) override { MemDelete(this); }
    void OnModelCreated(GrModel*) override {}
};

// The cast is unchecked: it holds because ModelCreate passes a SceneModelRecord as the owner. A
// model made elsewhere, with another owner or none, must not reach the methods that use this.
SceneModelRecord* Record(GrModel* model) { return static_cast<SceneModelRecord*>(model->m_owner); }

// The skinning matrices are the kit's transposed layout of the rows the
// render scene takes (the translation in the kit's last row).
void KitToRows(const KitMatrix4& kit, Matrix43* out) {
    // Output row r, column c comes from kit element c * 4 + r. Row 0 takes elements 0, 4, 8 and
    // 12, so the translation, kit elements 12 to 14, lands in column 3 of the three rows. Elements
    // 3, 7, 11 and 15 are dropped, since the render scene's rows have no fourth row.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out->m[row][col] = kit.m[col * 4 + row];
}

uint32_t TextureFormat(uint32_t format) {
    // Every value other than MODEL_TEXTURE_XRGB8888 falls back to ARGB, unknown ones included.
    // Both results are 32-bit formats, which the four bytes per pixel in TextureCreateFromBits
    // depend on.
    return format == MODEL_TEXTURE_XRGB8888 ? GR_FORMAT_XRGB_8888 : GR_FORMAT_ARGB_8888;
}

class CSceneRenderPort final : public IModelRenderPort {
public:
    bool DeviceIsAvailable() override { return GrDeviceIsAvailable(); }

    ModelTexture* TextureCreateFromFile(const char16_t* fileName, bool cube, uint32_t variantFlags, int category,
                                        uint32_t memTagOrValue, uint32_t) override {
        // A null or empty name means there is no texture to load; the caller gets null and no
        // request is made.
        if (!fileName || !*fileName)
            return nullptr;
        // The two kinds use memTagOrValue differently: a cube map gets all 32 bits, a 2D texture
        // only the low 8, so 0x102 arrives there as 2. Only the 2D call takes a load priority. The
        // method's last argument is ignored.
        GrTexture* texture =
            cube ? GrTexCubeCreateFromFile(fileName, variantFlags, category, memTagOrValue)
                 : GrTex2dCreateFromFile(fileName, variantFlags, category, static_cast<uint8_t>(memTagOrValue),
                                         SCENE_TEXTURE_PRIORITY);
        return SceneAs<ModelTexture>(texture);
    }

    ModelTexture* TextureCreateFromBits(uint32_t width, uint32_t height, uint32_t format, uint32_t levelCount,
                                        const uint32_t* const* levels, uint32_t flags, int category) override {
        if (!width || !height || !levelCount || !levels)
            return nullptr;
        const uint32_t grFormat = TextureFormat(format);
        const Coord2u dims{width, height};
        // The pixels are copied into image memory first, so the caller's level arrays need to last
        // only until this method returns, whichever way the ownership flag is set.
        ImgBits bits = ImgMemAllocEx(grFormat, dims, levelCount, category, 0, false);
        if (!bits)
            return nullptr;
        // Each side halves per level and stops at 1. An 8 by 2 image has levels of 8x2, 4x1, 2x1
        // and 1x1, which copy 64, 16, 8 and 4 bytes. The source levels must be tightly packed,
        // with no padding between rows.
        for (uint32_t level = 0; level < levelCount; ++level) {
            const uint32_t w = width >> level ? width >> level : 1;
            const uint32_t h = height >> level ? height >> level : 1;
            std::memcpy(bits[level], levels[level], static_cast<size_t>(w) * h * 4);
        }
        GrTexture* texture = GrTex2dCreateFromBits(bits, grFormat, dims, levelCount, flags, category, 0);
        // With the ownership flag the texture keeps the copy.
        if (!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP))
            ImgMemFree(bits);
        return SceneAs<ModelTexture>(texture);
    }
    void TextureAddRef(ModelTexture* texture) override { SceneTexture(texture)->AddRef(); }
    void TextureRelease(ModelTexture* texture) override { SceneTexture(texture)->Release(); }
    ModelTexture* TextureFromRenderTarget(GrTexture* texture) override {
        if (!texture)
            return nullptr;
        // The handle is the render target itself, not a copy. The added reference belongs to the
        // caller, who gives it back through TextureRelease, while the caller's original reference
        // to the target stays untouched.
        texture->AddRef();
        return SceneAs<ModelTexture>(texture);
    }

    ModelMaterial* MaterialCreateFromFile(const char16_t* fileName, uint32_t textureCount,
                                          ModelTexture* const* textures, uint32_t grFlags,
                                          uint32_t grSortOrder) override {
        if (!fileName || !*fileName)
            return nullptr;
        // An order past the end is logged and replaced by the last valid one, so a bad value in a
        // model changes the draw order instead of losing the material.
        if (grSortOrder >= GR_SORTS) {
            LogPrintfA(LOG_ERROR, "model material sort order %u is out of range", grSortOrder);
            grSortOrder = GR_SORTS - 1;
        }
        // The handle array is passed on as it stands: texture handles are plain GrTexture
        // addresses, so the array needs no conversion copy.
        return SceneAs<ModelMaterial>(GrMaterialCreateFromFile(fileName, textureCount,
                                                               reinterpret_cast<GrTexture* const*>(textures), grFlags,
                                                               grSortOrder, SCENE_MATERIAL_PRIORITY));
    }
    bool MaterialIsLoaded(ModelMaterial* material) override {
        return GrMaterialIsReadyEx(SceneMaterial(material), true);
    }
    bool MaterialIsValid(ModelMaterial* material) override { return GrMaterialIsValid(SceneMaterial(material)); }
    void MaterialAddRef(ModelMaterial* material) override { SceneMaterial(material)->AddRef(); }
    void MaterialRelease(ModelMaterial* material) override { SceneMaterial(material)->Release(); }
    bool MaterialTakesPosition(ModelMaterial* material) override {
        // Zeroed first, so if the query fills nothing in, the flag test below reads 0 and the
        // answer is false.
        GrMaterialDdiInfo info{};
        GrMaterialGetDdiInfo(SceneMaterial(material), &info);
        return (info.flags & 1) != 0;
    }

    // Null passes straight through when the mesh has no geometry or no indices at this level;
    // ModelCreate later accepts such a null entry. On success the geoset's single reference
    // becomes the handle's, to be dropped with GeosetRelease.
    ModelGeoset* GeosetCreate(const ModelMeshDataV66& mesh, uint32_t lod, int category) override {
        GrGeoSet* geoset = ModelUtilCreateGeometry(mesh, lod, category);
        return geoset ? SceneAs<ModelGeoset>(GrGeoAsIdObject(geoset)) : nullptr;
    }
    void GeosetAddRef(ModelGeoset* geoset) override { SceneGeometry(geoset)->AddRef(); }
    void GeosetRelease(ModelGeoset* geoset) override { SceneGeometry(geoset)->Release(); }
};

class CSceneScenePort final : public IModelScenePort {
public:
    // Releases the port's own reference to the shared placeholder. The pointer is cleared so that
    // a second call does nothing and a later Placeholder call builds a new one.
    void Shutdown() {
        if (m_placeholder)
            GrGeoRelease(m_placeholder);
        m_placeholder = nullptr;
    }

    GrModel* ModelCreate(uint32_t submodelCount, ModelGeoset* const* geosets, ModelMaterial* const* materials,
                         uint32_t compositeBoneCount, uint32_t flags) override {
        // A submodel without geometry keeps its place (the model runtime
        // counts submodels by index) with a hidden empty triangle.
        TArray<GrIdObject*> geometry;
        TArray<uint32_t> visibility;
        geometry.SetCount(submodelCount);
        visibility.SetCount(submodelCount);
        // For geosets A, null, B the visibility becomes 1, 0, 1, and the middle entry points at
        // the placeholder, so index 2 still means B. The only failure here is a placeholder that
        // could not be made, and it returns before the record is allocated, leaving nothing to
        // free.
        for (uint32_t i = 0; i < submodelCount; ++i) {
            geometry[i] = geosets[i] ? SceneGeometry(geosets[i]) : Placeholder();
            visibility[i] = geosets[i] ? 1 : 0;
            if (!geometry[i])
                return nullptr;
        }
        SceneModelRecord* record = MemNew<SceneModelRecord>(MemCategoryGetGr());
        record->composite.SetCount(compositeBoneCount);
        // Start from the identity, so a model whose matrices have not been written yet holds its
        // rest shape instead of undefined or all-zero matrices. Elements 0, 5, 10 and 15 are the
        // diagonal of the 4x4 matrix.
        for (KitMatrix4& matrix : record->composite) {
            std::memset(matrix.m, 0, sizeof(matrix.m));
            matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1.0f;
        }
        // The model runtime's flag bits are translated one by one; bits other than these two are
        // dropped.
        uint32_t createFlags = 0;
        if (flags & 1)
            createFlags |= GR_MODEL_CREATE_MATERIALS_LOADING;
        if (flags & 2)
            createFlags |= GR_MODEL_CREATE_SHADOW_CASTER;
        // The record goes in as the model's owner, which is what Record reads back and what gets
        // OnModelDestroy. A model without bones still asks for one transform, while its composite
        // stays empty, so ModelUnlockComposite never uploads anything for it.
        return GrModelCreate(submodelCount, geometry.Data(), reinterpret_cast<GrMaterial* const*>(materials),
                             compositeBoneCount ? compositeBoneCount : 1, visibility.Data(), nullptr, createFlags,
                             record);
    }
    void ModelRelease(GrModel* model) override { model->Release(); }
    bool ModelIsReady(GrModel* model) override { return GrModelIsReady(model); }

    // No lock is taken: the caller gets the record's own array and writes into it directly. The
    // render scene sees the new matrices only after ModelUnlockComposite is called with changed
    // set. Two threads must not work on the same model's composite at once.
    KitMatrix4* ModelLockComposite(GrModel* model, uint32_t* count) override {
        SceneModelRecord* record = Record(model);
        *count = record->composite.Count();
        return record->composite.Data();
    }
    void ModelUnlockComposite(GrModel* model, bool changed) override {
        SceneModelRecord* record = Record(model);
        // Without changed, nothing is converted or sent, and the render scene keeps the transforms
        // it had. A caller that wrote any matrix must pass true, or the drawn pose falls behind
        // the composite.
        if (!changed || !record->composite.Count())
            return;
        record->rows.SetCount(record->composite.Count());
        for (uint32_t i = 0; i < record->composite.Count(); ++i)
            KitToRows(record->composite[i], &record->rows[i]);
        GrModelSetTransforms(model, record->rows.Count(), record->rows.Data());
    }

    void ModelSetColor(GrModel* model, uint32_t rgba) override {
        // Unpacks from the top byte down, independent of the machine's byte order: 0x11223344
        // gives 0x11, 0x22, 0x33, 0x44.
        const uint8_t colour[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                                   static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
        GrModelSetColor(model, colour);
    }
    void ModelSetLayer(GrModel* model, uint32_t layer) override {
        GrModelSetLayer(model, static_cast<int32_t>(layer));
    }
    // The mask stays in the record and is not passed to the render scene. Like the composite
    // methods, this needs a model made by ModelCreate.
    void ModelSetHighlight(GrModel* model, uint32_t mask) override { Record(model)->highlight = mask; }
    // Both values apply to the whole model; there is no submodel index to select a part.
    void ModelSetSubmodelInfo(GrModel* model, uint32_t value, uint32_t lightFlags) override {
        GrModelSetUserValue(model, value);
        GrModelSetLightFlags(model, lightFlags);
    }
    void ModelSetDebugToken(GrModel* model, uint32_t token, uint32_t kind) override {
        GrModelSetDebugToken(model, token, kind);
    }
    void ModelSetShaderConstant(GrModel* model, uint32_t submodel, uint32_t name, const float value[4]) override {
        // An index past the last submodel is ignored silently, as in the other submodel setters
        // here, so callers need not check it first.
        if (submodel < GrModelGetSubmodelCount(model))
            GrModelSetSubmodelShaderConstant(model, submodel, name, value);
    }
    // Each submodel has texture transforms of its own: a clear resets every
    // submodel's, an offset or a transform moves the one submodel's input.
    void ModelClearTextureTransforms(GrModel* model) override {
        for (uint32_t input = 0; input < GR_MODEL_MAX_TEXTURE_TRANSFORMS; ++input)
            GrModelSetTextureTransform(model, input, IDENTITY_ROWS);
    }
    void ModelSetTextureOffset(GrModel* model, uint32_t submodel, uint32_t input, float u, float v) override {
        // An identity with the offset in the fourth column. It is built afresh on each call, so
        // offsets do not add up: setting 0.25 twice leaves 0.25. The range checks are in
        // ModelSetTextureTransform.
        const float rows[2][4] = {{1, 0, 0, u}, {0, 1, 0, v}};
        ModelSetTextureTransform(model, submodel, input, rows);
    }
    void ModelSetTextureTransform(GrModel* model, uint32_t submodel, uint32_t input, const float rows[2][4]) override {
        if (input < GR_MODEL_MAX_TEXTURE_TRANSFORMS && submodel < GrModelGetSubmodelCount(model))
            GrModelSetSubmodelTextureTransform(model, submodel, input, rows);
    }

    void ModelSetScene(GrModel* model, GrScene* scene, uint32_t flags) override {
        GrModelSetScene(model, scene, flags);
    }
    void ModelRegisterScene(GrModel* model, GrScene* scene, uint64_t token) override {
        // Only the low 32 bits of the token are kept, so two tokens that differ only in their
        // upper half look the same to the render scene.
        GrModelSetSceneOccluder(model, scene, static_cast<uint32_t>(token));
    }
    void SceneAddRef(GrScene* scene) override { scene->AddRef(); }
    void SceneRelease(GrScene* scene) override { scene->Release(); }

    void ModelSetInstances(GrModel* model, uint32_t count, const Matrix43* transforms, const uint8_t* bytes) override {
        TArray<uint32_t> values;
        if (bytes) {
            values.SetCount(count);
            // The render scene takes one 32-bit value per instance, so each byte is widened: 255
            // stays 255. Without bytes it gets a null pointer, not an array of zeros.
            for (uint32_t i = 0; i < count; ++i)
                values[i] = bytes[i];
        }
        GrModelSetInstances(model, count, count ? transforms : nullptr, bytes ? values.Data() : nullptr);
    }
    bool ModelRayTest(GrModel* model, const Coord3f& start, const Coord3f& direction, float length, float* distance,
                      uint32_t* submodel, uint32_t* face) override {
        // Goes in as the ray's length and comes back as the distance of the hit. The outputs are
        // written only on a hit, so a miss leaves the caller's values as they were. The instance
        // that was hit is not reported.
        float nearest = length;
        uint32_t hit = 0;
        int32_t instance = -1;
        if (!GrModelPickPerspective(model, &start, &direction, 0.0f, &nearest, &hit, &instance, 0))
            return false;
        *distance = nearest;
        *submodel = hit;
        *face = 0;  // the render scene's pick names no face
        return true;
    }
    uint32_t ModelFrameValue(GrModel* model, int32_t submodel) override {
        // A negative index asks for the model as a whole, otherwise for one submodel's own stamp.
        // An index past the end gives 0.
        if (submodel < 0)
            return GrModelGetLastGatherFrame(model);
        if (static_cast<uint32_t>(submodel) >= model->m_submodel.Count())
            return 0;
        return model->m_submodel[static_cast<uint32_t>(submodel)].frameStamp;
    }
    uint32_t DeviceFrameValue() override {
        CGrDevice* device = IGrDeviceGet();
        return device ? device->m_frameStamp : 0;
    }
    void TransformStackTop(float transform[12]) override {
        // Fills the array as three rows of four floats, starting at elements 0, 4 and 8.
        GrTransGetRows(GR_TRANSFORM_WORLD, transform, transform + 4, transform + 8);
    }
    void ModelSetBounds(GrModel* model, const Coord3f& minimum, const Coord3f& maximum) override {
        GrModelSetComputeBounds(model, &minimum, &maximum);
    }
    bool ModelGetWorldBox(GrModel* model, Coord3f* center, Coord3f* extents) override {
        Coord3f minimum, maximum;
        GrModelGetWorldBounds(model, &minimum, &maximum);
        // Written as a negated test so that a NaN on any axis fails too, along with inverted
        // bounds. A box of zero size passes. On failure neither output is touched.
        if (!(minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z))
            return false;
        *center = {(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f};
        *extents = {(maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f, (maximum.z - minimum.z) * 0.5f};
        return true;
    }
    bool ModelGetWorldSphere(GrModel* model, Coord3f* center, float* radius) override {
        // The sphere goes around the box, with half its diagonal as the radius. Bounds from (0, 0,
        // 0) to (2, 4, 4) give extents (1, 2, 2) and a radius of 3. It can therefore be larger
        // than the tightest sphere around the geometry.
        Coord3f extents;
        if (!ModelGetWorldBox(model, center, &extents))
            return false;
        *radius = std::sqrt(extents.x * extents.x + extents.y * extents.y + extents.z * extents.z);
        return true;
    }

    void ModelSetCompute(GrModel* model, GrCompute* compute) override { GrModelSetCompute(model, compute); }
    // The model runtime borrows the render model's compute: no reference.
    GrCompute* ModelGetCompute(GrModel* model) override { return model->m_compute; }
    GrCompute* ComputeCreate(void (*request)(void* user), void* user, uint32_t priority) override {
        return GrComputeCreate(request, user, priority);
    }
    void ComputeAddRef(GrCompute* compute) override { compute->AddRef(); }
    void ComputeRelease(GrCompute* compute) override { compute->Release(); }
    unsigned ComputeRefCount(GrCompute* compute) override { return compute->GetRefCount(); }

    // Without a texture (no checkerboard could be made) the white one
    // stands in: every submodel must have a material.
    ModelMaterial* MaterialCreateBuiltin(ModelTexture* texture) override {
        GrMaterial* material = texture ? GrMaterialCreateBuiltin(SceneTexture(texture), 0, 0)
                                       : GrMaterialCreateFromTextureInCategory(nullptr, 0, 0, 0, MemCategoryGetGr());
        return SceneAs<ModelMaterial>(material);
    }
    bool TextureIsReady(ModelTexture* texture) override { return GrTextureIsReady(SceneTexture(texture)); }
    // Valid until the next call, on the model runtime's thread.
    const char16_t* TextureFileName(ModelTexture* texture) override {
        // On failure the buffer is emptied, so the caller gets an empty string instead of the name
        // left by an earlier call. The result is never null.
        if (!GrTex2dGetFileName(SceneTexture(texture), m_fileName, SCENE_FILE_NAME_CHARS))
            m_fileName[0] = 0;
        return m_fileName;
    }

    void ModelSetSubmodelTint(GrModel* model, uint32_t submodel, uint64_t, uint32_t key,
                              const float value[4]) override {
        // The 64-bit argument is ignored: a tint reaches the submodel as an ordinary shader
        // constant, so it shares its key space with ModelSetShaderConstant, and the later write to
        // the same key wins.
        if (submodel < GrModelGetSubmodelCount(model))
            GrModelSetSubmodelShaderConstant(model, submodel, key, value);
    }
    void ModelSetVisible(GrModel* model, bool visible) override { GrModelSetVisible(model, visible); }
    void ModelSetSubmodelVisible(GrModel* model, uint32_t submodel, bool visible) override {
        if (submodel < GrModelGetSubmodelCount(model))
            GrModelSetSubmodelVisible(model, submodel, visible);
    }
    void ModelSetSubmodelMaterial(GrModel* model, uint32_t submodel, ModelMaterial* material) override {
        // A null material is ignored and the submodel keeps the one it has, because every submodel
        // must have a material.
        if (submodel < GrModelGetSubmodelCount(model) && material)
            GrModelSetSubmodelMaterialAt(model, submodel, SceneMaterial(material), false);
    }
    // Read by the animate passes on the job workers too: the device's
    // values as they stand, never a refresh, which would apply the device's
    // pending settings from a worker while the frame is being drawn.
    uint32_t DeviceMetric(uint32_t index) override {
        // Gives 0 when there is no device, so callers cannot tell that case from a metric whose
        // value is 0.
        return GrDeviceIsAvailable() ? GrDeviceGetMetricU32(index, false) : 0;
    }
    // Highlights are drawn by the post-processing chain, in its colours.
    uint32_t PostProcessMode() override { return 1; }
    // The same opaque white for every index.
    void HighlightColor(uint32_t, float rgba[4]) override { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f; }

private:
    static constexpr float IDENTITY_ROWS[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};

    // Made on first use and shared by all submodels without geometry. A failed creation returns
    // null and is tried again on the next call.
    GrIdObject* Placeholder() {
        if (!m_placeholder) {
            // Three vertices of three floats, all at the origin, so the triangle has no area and
            // would cover nothing even if it were shown.
            static const float corners[9] = {};
            static const uint16_t indices[3] = {0, 1, 2};
            m_placeholder = GrGeoCreate(3, GR_FVF_POSITION, corners, 3, indices, MemCategoryGetGr(), 0);
        }
        return m_placeholder ? GrGeoAsIdObject(m_placeholder) : nullptr;
    }

    GrGeoSet* m_placeholder = nullptr;
    char16_t m_fileName[SCENE_FILE_NAME_CHARS] = {};
};

// Both ports live as long as the program, so the runtime can hold plain pointers to them. The
// scene port's placeholder is released by Shutdown, not by a destructor, which would run only at
// static destruction.
CSceneRenderPort s_renderPort;
CSceneScenePort s_scenePort;

}  // namespace

IModelRenderPort* ModelSceneRenderPort() { return &s_renderPort; }
IModelScenePort* ModelSceneScenePort() { return &s_scenePort; }

void ModelSceneInstall() {
    ModelFileSetRenderPort(&s_renderPort);
    ModelSetScenePort(&s_scenePort);
    // The draw waits for the animate jobs its gathers' computes queued.
    GrDeviceSetComputeWait(&ModelAnimFinishJobs);
}

void ModelSceneUninstall() {
    // Taken away first, so the device no longer calls into the model runtime while the ports are
    // being removed.
    GrDeviceSetComputeWait(nullptr);
    // Each port is cleared only if it is still this one; a port that other code has installed
    // since then stays in place.
    if (ModelScenePort() == &s_scenePort)
        ModelSetScenePort(nullptr);
    if (ModelFileGetRenderPort() == &s_renderPort)
        ModelFileSetRenderPort(nullptr);
    // Comes last, once the runtime can no longer reach this port through its setting; a
    // ModelCreate after the release could build the placeholder again.
    s_scenePort.Shutdown();
}

void ModelSceneStartup() {
    ModelSceneInstall();
    // Registered right after installing, so the exit handling undoes the setup without a separate
    // call from the program.
    StartupRegisterExit(&ModelSceneUninstall);
}
