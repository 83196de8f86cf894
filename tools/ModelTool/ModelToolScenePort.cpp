/*
 * Stands in for the renderer, so that the model code can run without a graphics device and its
 * requests can be read as text. The file port hands out counted placeholders for textures,
 * materials and geosets. The scene port keeps a record for each render model and compute, passes
 * its address out as an opaque handle and turns it back with Of. Note adds a line of text for a
 * request, and Take hands over the lines gathered so far. Take also advances the frame number that
 * the frame queries return, so callers should take once per frame.
 */
#include "tools/ModelTool/ModelToolScenePort.h"

#include <cstdarg>
#include <cstdio>

// The path and the options are ignored and no file is read. The same holds for the other create
// calls of this port.
ModelTexture* CModelToolFilePort::TextureCreateFromFile(const char16_t*, bool, uint32_t, int, uint32_t, uint32_t) {
    return Make(&m_textures);
}
ModelTexture* CModelToolFilePort::TextureCreateFromBits(uint32_t, uint32_t, uint32_t, uint32_t,
                                                        const uint32_t* const*, uint32_t, int) {
    return Make(&m_textures);
}
void CModelToolFilePort::TextureAddRef(ModelTexture* texture) { ++texture->refs; }
// Only the count changes. Reaching zero frees nothing here.
void CModelToolFilePort::TextureRelease(ModelTexture* texture) { --texture->refs; }
ModelMaterial* CModelToolFilePort::MaterialCreateFromFile(const char16_t*, uint32_t, ModelTexture* const*, uint32_t,
                                                          uint32_t) {
    return Make(&m_materials);
}
void CModelToolFilePort::MaterialAddRef(ModelMaterial* material) { ++material->refs; }
void CModelToolFilePort::MaterialRelease(ModelMaterial* material) { --material->refs; }
ModelGeoset* CModelToolFilePort::GeosetCreate(const ModelMeshDataV66&, uint32_t, int) { return Make(&m_geosets); }
void CModelToolFilePort::GeosetAddRef(ModelGeoset* geoset) { ++geoset->refs; }
void CModelToolFilePort::GeosetRelease(ModelGeoset* geoset) { --geoset->refs; }

// Swapping empties m_calls in the same step, so each line is handed over once.
std::vector<std::string> CModelToolScenePort::Take() {
    ++m_frame;
    std::vector<std::string> calls;
    calls.swap(m_calls);
    return calls;
}

// One call: the render model it is about ("r<id>") and what it asked.
void CModelToolScenePort::Note(GrModel* model, const char* format, ...) {
    // Longer text is cut to 199 characters plus the terminator. The prefix is at most 12
    // characters, so there is always room left after it.
    char text[200];
    // A null model gives no prefix. For the model with id 2, a layer call with value 3 becomes "r2
    // layer 3".
    int used = model ? std::snprintf(text, sizeof text, "r%u ", Of(model)->id) : 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, sizeof text - static_cast<size_t>(used), format, args);
    va_end(args);
    m_calls.push_back(text);
}

GrModel* CModelToolScenePort::ModelCreate(uint32_t submodelCount, ModelGeoset* const*, ModelMaterial* const*,
                                          uint32_t compositeBoneCount, uint32_t flags) {
    // The record is held by pointer, so its address stays valid when the vector grows. The handle
    // is that address.
    m_models.push_back(std::make_unique<RenderModel>());
    RenderModel* model = m_models.back().get();
    // Taken after the push, so ids start at 1. They stay unique only as long as records are not
    // removed from the list.
    model->id = static_cast<uint32_t>(m_models.size());
    model->composite.resize(compositeBoneCount);
    // The handle does not point to a real GrModel. It may only be passed back to this port, where
    // Of recovers the record.
    GrModel* handle = reinterpret_cast<GrModel*>(model);
    Note(handle, "create submodels=%u bones=%u flags=%u", submodelCount, compositeBoneCount, flags);
    return handle;
}
// The release is noted but the record stays, so a later call with the same handle still finds it.
void CModelToolScenePort::ModelRelease(GrModel* model) { Note(model, "release"); }
bool CModelToolScenePort::ModelIsReady(GrModel*) { return true; }
// Gives direct access to the record's own matrices, as many as the bone count given at creation.
// Whatever the caller writes is already in place, so unlocking has nothing to copy back.
KitMatrix4* CModelToolScenePort::ModelLockComposite(GrModel* model, uint32_t* count) {
    Note(model, "lock composite");
    *count = static_cast<uint32_t>(Of(model)->composite.size());
    return Of(model)->composite.data();
}
void CModelToolScenePort::ModelUnlockComposite(GrModel* model, bool changed) {
    Note(model, changed ? "unlock composite changed" : "unlock composite");
}
void CModelToolScenePort::ModelSetColor(GrModel* model, uint32_t rgba) { Note(model, "color %08x", rgba); }
void CModelToolScenePort::ModelSetLayer(GrModel* model, uint32_t layer) { Note(model, "layer %u", layer); }
void CModelToolScenePort::ModelSetHighlight(GrModel* model, uint32_t mask) { Note(model, "highlight %u", mask); }
void CModelToolScenePort::ModelSetSubmodelInfo(GrModel* model, uint32_t value, uint32_t lightFlags) {
    Note(model, "submodel info %u light flags %u", value, lightFlags);
}
void CModelToolScenePort::ModelSetDebugToken(GrModel* model, uint32_t token, uint32_t kind) {
    Note(model, "debug token %08x kind %u", token, kind);
}
void CModelToolScenePort::ModelSetShaderConstant(GrModel* model, uint32_t submodel, uint32_t name,
                                                 const float value[4]) {
    Note(model, "shader constant %u %08x %g %g %g %g", submodel, name, value[0], value[1], value[2], value[3]);
}
void CModelToolScenePort::ModelClearTextureTransforms(GrModel* model) { Note(model, "clear texture transforms"); }
void CModelToolScenePort::ModelSetTextureOffset(GrModel* model, uint32_t submodel, uint32_t input, float u,
                                                float v) {
    Note(model, "texture offset %u/%u %g %g", submodel, input, u, v);
}
// A null scene means the model is taken out. The line shows the flags but not which scene was
// given.
void CModelToolScenePort::ModelSetScene(GrModel* model, GrScene* scene, uint32_t flags) {
    if (scene)
        Note(model, "scene flags %u", flags);
    else
        Note(model, "scene none");
}
void CModelToolScenePort::ModelRegisterScene(GrModel* model, GrScene*, uint64_t token) {
    Note(model, "register scene %016llx", static_cast<unsigned long long>(token));
}
void CModelToolScenePort::SceneAddRef(GrScene*) {}
void CModelToolScenePort::SceneRelease(GrScene*) {}
void CModelToolScenePort::ModelSetInstances(GrModel* model, uint32_t count, const Matrix43*, const uint8_t*) {
    Note(model, "instances %u", count);
}
// Reports no hit and leaves the outputs unwritten, so a caller must test the result before reading
// them.
bool CModelToolScenePort::ModelRayTest(GrModel* model, const Coord3f&, const Coord3f&, float, float*, uint32_t*,
                                       uint32_t*) {
    Note(model, "ray test");
    return false;
}
// The model and the device give the same number, and it moves only in Take. Everything done
// between two calls of Take therefore counts as one frame.
uint32_t CModelToolScenePort::ModelFrameValue(GrModel*, int32_t) { return m_frame; }
uint32_t CModelToolScenePort::DeviceFrameValue() { return m_frame; }
void CModelToolScenePort::TransformStackTop(float transform[12]) {
    // Three rows of four, with the translation in the last column, at elements 3, 7 and 11.
    static constexpr float IDENTITY[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        transform[i] = IDENTITY[i];
}
void CModelToolScenePort::ModelSetBounds(GrModel* model, const Coord3f& minimum, const Coord3f& maximum) {
    Note(model, "bounds %.1f %.1f %.1f .. %.1f %.1f %.1f", minimum.x, minimum.y, minimum.z, maximum.x, maximum.y,
         maximum.z);
}
// No world box or sphere is offered. As with the ray test, the outputs are left alone.
bool CModelToolScenePort::ModelGetWorldBox(GrModel*, Coord3f*, Coord3f*) { return false; }
bool CModelToolScenePort::ModelGetWorldSphere(GrModel*, Coord3f*, float*) { return false; }
// An attached compute carries one reference held by the model, and null detaches it. Since a
// release frees nothing here, attaching the same compute again simply takes its count from 2 to 1
// and back to 2.
void CModelToolScenePort::ModelSetCompute(GrModel* model, GrCompute* compute) {
    RenderModel* render = Of(model);
    if (render->compute)
        ComputeRelease(render->compute);
    render->compute = compute;
    if (compute) {
        ComputeAddRef(compute);
        Note(model, "attach compute c%u", Of(compute)->id);
    } else {
        Note(model, "detach compute");
    }
}
GrCompute* CModelToolScenePort::ModelGetCompute(GrModel* model) { return Of(model)->compute; }
// The callback and its argument are dropped, so the work itself is not run by this port. Computes
// are numbered from 1 in a series of their own, apart from the models.
GrCompute* CModelToolScenePort::ComputeCreate(void (*)(void*), void*, uint32_t priority) {
    m_computes.push_back(std::make_unique<Compute>());
    m_computes.back()->id = static_cast<uint32_t>(m_computes.size());
    Note(nullptr, "compute c%u priority %u", m_computes.back()->id, priority);
    return reinterpret_cast<GrCompute*>(m_computes.back().get());
}
void CModelToolScenePort::ComputeAddRef(GrCompute* compute) { ++Of(compute)->refs; }
void CModelToolScenePort::ComputeRelease(GrCompute* compute) { --Of(compute)->refs; }
// Reference changes write no line, so this count is the way to see them.
unsigned CModelToolScenePort::ComputeRefCount(GrCompute* compute) { return Of(compute)->refs; }
// The scene's models carry no textures of their own: nothing asks for these.
ModelMaterial* CModelToolScenePort::MaterialCreateBuiltin(ModelTexture*) {
    Note(nullptr, "builtin material (none)");
    return nullptr;
}
bool CModelToolScenePort::TextureIsReady(ModelTexture*) { return true; }
const char16_t* CModelToolScenePort::TextureFileName(ModelTexture*) { return u""; }
void CModelToolScenePort::ModelSetSubmodelTint(GrModel* model, uint32_t submodel, uint64_t name, uint32_t key,
                                               const float value[4]) {
    Note(model, "tint %u %016llx %08x %g %g %g %g", submodel, static_cast<unsigned long long>(name), key, value[0],
         value[1], value[2], value[3]);
}
void CModelToolScenePort::ModelSetVisible(GrModel* model, bool visible) { Note(model, visible ? "show" : "hide"); }
void CModelToolScenePort::ModelSetSubmodelVisible(GrModel* model, uint32_t submodel, bool visible) {
    Note(model, "%s submodel %u", visible ? "show" : "hide", submodel);
}
void CModelToolScenePort::ModelSetTextureTransform(GrModel* model, uint32_t submodel, uint32_t input,
                                                   const float rows[2][4]) {
    Note(model, "texture transform %u/%u %g %g %g %g / %g %g %g %g", submodel, input, rows[0][0], rows[0][1],
         rows[0][2], rows[0][3], rows[1][0], rows[1][1], rows[1][2], rows[1][3]);
}
void CModelToolScenePort::ModelSetSubmodelMaterial(GrModel* model, uint32_t submodel, ModelMaterial*) {
    Note(model, "material %u", submodel);
}
// Every metric gets the same answer, whichever is asked for. Changing it can alter what the model
// code chooses to do, and with it the printed calls.
uint32_t CModelToolScenePort::DeviceMetric(uint32_t) { return 1; }
uint32_t CModelToolScenePort::PostProcessMode() { return 1; }
// Opaque white, whatever the index.
void CModelToolScenePort::HighlightColor(uint32_t, float rgba[4]) {
    for (int i = 0; i < 4; ++i)
        rgba[i] = 1.0f;
}
