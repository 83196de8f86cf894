// The device's access to models by id, the instance arrays it draws with,
// and the smaller model-wide operations: frustum capture for a list of
// models and the global shader constants.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"

namespace {

// Token → value of the global constants set through the models; frame
// thread only, a handful of entries.
TArray<GrModelGlobalConstant>& Globals() { return IGrModelGlobals(); }

// The cast relies on the id kind passed beside it, and callers here use the result without a null
// test, so an id must name an existing model.
GrModel* ById(uint32_t id) { return static_cast<GrModel*>(IGrIdDeref(DDI_ID_MODEL, id)); }

}  // namespace

uint32_t GrModelGetDebugTokenById(uint32_t id) { return ById(id)->m_debugToken; }
void GrModelLockById(uint32_t id) { GrModelLock(ById(id)); }
void GrModelUnlockById(uint32_t id) { GrModelUnlock(ById(id)); }

// Packs one 3x4 matrix, 12 floats, per transform group of the submodel and returns the number of
// groups. A submodel with 3 groups fills 36 floats and returns 3. The palette points into a shared
// scratch array, so use or copy it before that array is filled again.
uint32_t GrModelGetBonePaletteById(uint32_t id, uint32_t submodel, const float** palette) {
    GrModel* model = ById(id);
    TArray<float>& packed = IGrModelPaletteScratch();
    // Emptied first, so a model without data, without world transforms or with too few submodels
    // gives a null palette and a count of 0.
    packed.SetCount(0);
    // Held from reading the blob until the last matrix is copied, because the transforms and index
    // pointers refer to the model's own data.
    GrModelLock(model);
    const GrModelBlob& blob = GrModelGetBlob(model);
    if (blob.data && blob.worldTransforms && submodel < blob.submodelCount) {
        const uint32_t* transformIndices = nullptr;
        uint32_t transformCount = 0;
        Matrix43* transforms = nullptr;
        const uint32_t groups =
            GrModelGetSubmodelGroups(model, submodel, &transformIndices, &transformCount, &transforms);
        packed.SetCount(groups * 12);
        for (uint32_t g = 0; g < groups; ++g) {
            Matrix43 m;
            // A group whose index lies past the transforms gets the identity, which keeps the
            // palette one matrix per group and later groups at their expected offsets.
            if (transformIndices[g] < transformCount)
                m = transforms[transformIndices[g]];
            else
                m.SetIdentity();
            std::memcpy(&packed[g * 12], m.m, sizeof(m.m));
        }
    }
    GrModelUnlock(model);
    *palette = packed.Count() ? packed.Data() : nullptr;
    return packed.Count() / 12;
}

void GrModelGetInstanceDataById(uint32_t id, uint32_t* count, const float** transforms, const uint32_t** colors,
                                uint32_t* visible, const uint32_t** bits) {
    Matrix43* matrices = nullptr;
    uint32_t* values = nullptr;
    uint32_t* active = nullptr;
    GrModelGetInstanceArrays(ById(id), count, &matrices, &values, visible, &active);
    *transforms = matrices ? &matrices->m[0][0] : nullptr;
    *colors = values;
    *bits = active;
}

// Returns 0 both for a submodel index out of range and for a submodel that has no render data yet.
uint32_t GrModelGetTexTransformCountById(uint32_t id, uint32_t submodel) {
    GrModel* model = ById(id);
    GrModelLock(model);
    const GrSubmodelWin* renderData =
        submodel < model->m_submodel.Count() ? model->m_submodel[submodel].renderData : nullptr;
    const uint32_t count = renderData ? GrSubmodelWinGetTexTransformCount(renderData) : 0;
    GrModelUnlock(model);
    return count;
}

// Reports capacity and active count as stored, without clamping one to the other. A model without
// instance data gives zeros and null arrays. Only the values pointer may be null; the other
// outputs are written unconditionally.
void GrModelGetInstanceArrays(GrModel* model, uint32_t* capacity, Matrix43** transforms, uint32_t** values,
                              uint32_t* activeCount, uint32_t** bits) {
    const GrModelInstanceData* data = GrModelGetInstanceData(model);
    *capacity = data ? data->capacity : 0;
    *transforms = data ? data->transforms : nullptr;
    if (values)
        *values = data ? data->values : nullptr;
    *activeCount = data ? data->activeCount : 0;
    *bits = data ? data->bits : nullptr;
}

// Hands out the instance data for writing. The model is marked dirty and the data flagged as
// changed, so the next bounds update sees the edit; GrModelPublishBounds resets the flag. Returns
// null when the model has no instance data, though the model is still marked dirty.
GrModelInstanceData* GrModelEditInstances(GrModel* model) {
    GrModel* m = GrModelCheck(model);
    GrModelMarkBoundsDirty(m);
    GrModelInstanceData* data = GrModelGetInstanceData(m);
    if (data)
        data->changed = 1;
    return data;
}

// Stores the current frustum in each listed model, where the gather finds it when it is called
// without a frustum. Each model holds its own reference.
void GrModelsCaptureFrustum(uint32_t count, GrModel* const* models) {
    GrFrustum* frustum = GrTransGetFrustum();
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = GrModelCheck(models[i]);
        // The new reference is taken before the old one is released. If the model already holds
        // this same frustum, the count therefore cannot reach zero in between.
        frustum->AddRef();
        if (m->m_frustum)
            GrTransReleaseFrustum(m->m_frustum);
        m->m_frustum = frustum;
    }
}

// Sends the value to the device and also records it, so that GrModelGetGlobalShaderConstant can
// read it back. A known token is overwritten in place, which keeps one entry per token.
void GrModelSetGlobalShaderConstant(uint32_t token, const float value[4]) {
    GrDeviceSetShaderConstant(token, value);
    for (GrModelGlobalConstant& c : Globals()) {
        if (c.token == token) {
            std::memcpy(c.value, value, sizeof(c.value));
            return;
        }
    }
    GrModelGlobalConstant& added = Globals().New();
    added.token = token;
    std::memcpy(added.value, value, sizeof(added.value));
}

// A token that was never set reads as four zeros, so the caller cannot tell it from one set to
// zero.
void GrModelGetGlobalShaderConstant(uint32_t token, float out[4]) {
    for (const GrModelGlobalConstant& c : Globals()) {
        if (c.token == token) {
            std::memcpy(out, c.value, sizeof(c.value));
            return;
        }
    }
    std::memset(out, 0, 4 * sizeof(float));
}

// Flattens the active instance matrices into scratch, row by row, 12 floats each. The loop stops
// at the smaller of active count and capacity: 10 active with room for 8 gives 8 matrices. Without
// instance data the count is 0.
uint32_t GrTransGetInstanceMatrices(uint32_t modelId, uint32_t* count, float** out) {
    GrModel* model = ById(modelId);
    TArray<float>& packed = IGrModelInstanceScratch();
    const GrModelInstanceData* data = GrModelGetInstanceData(model);
    packed.SetCount(0);
    for (uint32_t i = 0; data && i < data->activeCount && i < data->capacity; ++i)
        for (const auto& row : data->transforms[i].m)
            for (float f : row)
                packed.Add(f);
    *count = packed.Count() / 12;
    *out = packed.Data();
    return *count;
}

// Gives one row of four floats per instance. Its product with a local point (x, y, z, 1) is that
// point's depth in the frustum, so the model's instances need no full matrix product later.
uint32_t GrTransGetInstanceDepthRows(uint32_t frustumId, uint32_t modelId, uint32_t part, float** out) {
    (void)part;  // every part of a model draws the same instances
    const GrFrustum* f = static_cast<const GrFrustum*>(IGrIdDeref(DDI_ID_MATRIX, frustumId));
    // Clip w of a perspective (clip z of an orthographic projection) as a
    // row acting on world points: projection row 2 × view.
    const float* p = f->m_projection.m[2];
    const auto& v = f->m_view.m;
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = p[0] * v[0][j] + p[1] * v[1][j] + p[2] * v[2][j];
    // The view matrix has three stored rows and an implied fourth of (0, 0, 0, 1), so the last
    // projection element contributes to the constant term alone.
    r[3] += p[3];

    GrModel* model = ById(modelId);
    GrModelLock(model);
    TArray<float>& rows = IGrModelDepthRowScratch();
    const GrModelInstanceData* data = GrModelGetInstanceData(model);
    // Clamped to the capacity, so the loop stays within the transforms array even when more
    // instances are active than it holds.
    const uint32_t count = data ? std::min(data->activeCount, data->capacity) : 0;
    rows.SetCount(count * 4);
    for (uint32_t i = 0; i < count; ++i) {
        const auto& m = data->transforms[i].m;
        float* row = &rows[i * 4];
        for (int j = 0; j < 4; ++j)
            row[j] = r[0] * m[0][j] + r[1] * m[1][j] + r[2] * m[2][j];
        // The same implied fourth row, here of the instance matrix. With r = (0, 0, 1, 5) and an
        // instance moved by 2 along z, the loop gives (0, 0, 1, 2) and this makes the constant 7.
        row[3] += r[3];
    }
    GrModelUnlock(model);
    *out = rows.Data();
    return count;
}
