// Morph targets: a mesh with targets has its own vertex buffer in its
// submodel, filled with the unmorphed mesh at load and rebuilt whenever its
// weights change: the base vertices plus every target's displacements times
// its weight, the bounding box grown around the moved vertices. Weights come
// from the model's named weight list, or per submodel from the animation.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"

namespace {

constexpr float MORPH_TARGET_WEIGHT_MIN = 0.000001f;
// Measured against the last stored weight, not the last frame's, so a slow drift still adds up to
// an update.
constexpr float MORPH_DIRTY_STEP = 0.001f;
constexpr uint32_t MORPH_INLINE_WEIGHTS = 64;

// The normal's offset, or -1 when the format has none; likewise the packed
// tangent frame's.
uint32_t MorphOffset(uint32_t fvf, uint32_t bit) {
    return (fvf & bit) ? ModelVertexElementOffset(fvf, bit) : 0xFFFFFFFFu;
}

// Adds weight × the record's delta to the three floats at the address (any
// alignment). The record is packed: its floats are read through it, never
// through a plain float pointer.
inline void MorphAdd(uint8_t* at, const ModelMeshMorphVertV66& delta, float weight, float out[3]) {
    std::memcpy(out, at, sizeof(float) * 3);
    out[0] += weight * delta.vector[0];
    out[1] += weight * delta.vector[1];
    out[2] += weight * delta.vector[2];
    std::memcpy(at, out, sizeof(float) * 3);
}

// Returns null when there is no geometry file, pack data or geometry chunk, and the callers test
// for it.
const ModelMeshDataV66* MorphMesh(const CModel* model, const ModelSubmodel& submodel) {
    CModelFilePackData* pack = model->m_geomFile ? model->m_geomFile->GetPackData() : nullptr;
    const ModelFileGeometryV1* geometry = pack ? pack->m_chunkGeom : nullptr;
    if (!geometry)
        return nullptr;
    ASSERTMSG(submodel.meshIndex < geometry->meshesCount, "submodel.fileMeshIndex < geomData->meshCount");
    return geometry->meshes[submodel.meshIndex];
}

// Vertices the kernel can morph: float positions, and a normal or a packed
// frame but not both. Other formats from a file are left unmorphed.
bool MorphFormatUsable(uint32_t fvf) {
    // The kernel handles a single element besides the position, which is why a normal together
    // with a frame is refused.
    return (fvf & GR_FVF_POSITION) && !((fvf & GR_FVF_NORMAL) && (fvf & GR_FVF_TANGENT_FRAME)) &&
           ModelVertexStride(fvf);
}

// Both formats place the morphed elements alike.
bool MorphFormatsMatch(uint32_t a, uint32_t b) {
    if (!MorphFormatUsable(a) || !MorphFormatUsable(b))
        return false;
    // An element missing from both formats compares equal, as both offsets are 0xFFFFFFFF. The
    // strides may differ, since the kernel steps through each buffer with its own.
    for (uint32_t bit : {GR_FVF_POSITION, GR_FVF_NORMAL, GR_FVF_TANGENT_FRAME})
        if (MorphOffset(a, bit) != MorphOffset(b, bit))
            return false;
    return true;
}

bool MorphMorphing(const ModelSubmodel& submodel) {
    return submodel.ownGeometry && (submodel.flags & MODEL_SUBMODEL_OWN_GEOMETRY);
}

// Locks the submodel's buffer, applies the weights to the mesh and unlocks
// with the new box.
void MorphRebuild(const ModelSubmodel& submodel, const ModelMeshDataV66& mesh, const float* weights) {
    // The checks on port, geometry and file format come before the lock, so those exits have
    // nothing to unlock.
    IModelEffectPort* port = ModelEffectPort();
    const ModelMeshGeometryV1* geometry = mesh.geometry;
    if (!port || !geometry)
        return;
    const uint32_t count = geometry->verts.vertexCount;
    if (!MorphFormatUsable(geometry->verts.mesh.fvf))
        return;
    uint32_t fvf = 0;
    uint8_t* vertices = port->GeosetLockVertices(submodel.ownGeometry, count, &fvf);
    if (!vertices)
        return;
    // From here on the buffer is locked and each exit has to unlock it. This one leaves the
    // vertices as they are and passes the mesh's own box.
    if (!MorphFormatsMatch(fvf, geometry->verts.mesh.fvf)) {
        port->GeosetUnlockVertices(submodel.ownGeometry, {mesh.minBound[0], mesh.minBound[1], mesh.minBound[2]},
                                   {mesh.maxBound[0], mesh.maxBound[1], mesh.maxBound[2]});
        return;
    }
    // Starting from the file's box means the result can grow but never gets smaller than the
    // unmorphed mesh.
    Coord3f lo{mesh.minBound[0], mesh.minBound[1], mesh.minBound[2]};
    Coord3f hi{mesh.maxBound[0], mesh.maxBound[1], mesh.maxBound[2]};
    MorphApplyTargets(mesh.morphTargetsCount, mesh.morphTargets, weights, geometry->verts.mesh.vertices,
                      geometry->verts.mesh.fvf, vertices, fvf, count, &lo, &hi);
    port->GeosetUnlockVertices(submodel.ownGeometry, lo, hi);
}

}  // namespace

// Restores the morphed elements from the base mesh, then adds each target's weighted deltas, so
// repeated rebuilds do not pile up. Other vertex elements are not written and keep what
// ModelMorphBuildBuffers put there. With no targets, neither the vertices nor the box are touched.
void MorphApplyTargets(uint32_t targetCount, const ModelMeshMorphTargetV66* targets, const float* weights,
                       const uint8_t* base, uint32_t baseFvf, uint8_t* out, uint32_t outFvf, uint32_t vertexCount,
                       Coord3f* boundsMin, Coord3f* boundsMax) {
    if (!targetCount)
        return;
    const uint32_t positionOffset = ModelVertexElementOffset(outFvf, GR_FVF_POSITION);
    const uint32_t normalOffset = MorphOffset(outFvf, GR_FVF_NORMAL);
    const uint32_t frameOffset = MorphOffset(outFvf, GR_FVF_TANGENT_FRAME);
    ASSERTMSG(MorphOffset(baseFvf, GR_FVF_NORMAL) == normalOffset, "srcNormalOffset == normalOffset");
    ASSERTMSG(frameOffset == MorphOffset(baseFvf, GR_FVF_TANGENT_FRAME), "frameOffset == srcFrameOffset");
    ASSERTMSG(normalOffset == 0xFFFFFFFFu || frameOffset == 0xFFFFFFFFu,
              "normalOffset == (unsigned)-1 || frameOffset == (unsigned)-1");
    ASSERTMSG(positionOffset == ModelVertexElementOffset(baseFvf, GR_FVF_POSITION), "positionOffset == srcPositionOffset");
    const uint32_t stride = ModelVertexStride(outFvf);
    const uint32_t baseStride = ModelVertexStride(baseFvf);
    // At most one of the two offsets is valid, as asserted above, so one variable serves both. A
    // packed frame is three 32-bit words, the same size as a normal's three floats, and one copy
    // size fits either.
    const uint32_t secondOffset = normalOffset != 0xFFFFFFFFu ? normalOffset : frameOffset;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        uint8_t* to = out + size_t{v} * stride;
        const uint8_t* from = base + size_t{v} * baseStride;
        std::memcpy(to + positionOffset, from + positionOffset, sizeof(float) * 3);
        if (secondOffset != 0xFFFFFFFFu)
            std::memcpy(to + secondOffset, from + secondOffset, sizeof(float) * 3);
    }
    // The box in scalars: the loop below runs once per delta.
    float lx = boundsMin->x, ly = boundsMin->y, lz = boundsMin->z;
    float hx = boundsMax->x, hy = boundsMax->y, hz = boundsMax->z;
    uint8_t* const positions = out + positionOffset;
    for (uint32_t t = 0; t < targetCount; ++t) {
        const float weight = weights[t];
        // The absolute value is tested, so negative weights work and push vertices the opposite
        // way.
        if (std::fabs(weight) < MORPH_TARGET_WEIGHT_MIN)
            continue;
        const ModelMeshMorphTargetV66& target = targets[t];
        const ModelMeshMorphVertV66* delta = target.positions;
        const ModelMeshMorphVertV66* const end = delta + target.positionsCount;
        // Targets touching the same vertex add up in turn, and the box takes in each step between.
        // A vertex moved from x = 0 to 2 by one target and back to 0 by the next still stretches
        // the box to 2, so it can be larger than the final shape.
        for (; delta != end; ++delta) {
            const uint32_t idx = delta->index;
            ASSERTMSG(idx < vertexCount, "idx < vertexCount");
            uint8_t* at = positions + size_t{idx} * stride;
            float p[3];
            // Copied out and back because the position may not be aligned for floats.
            std::memcpy(p, at, sizeof(p));
            const float x = p[0] + weight * delta->vector[0];
            const float y = p[1] + weight * delta->vector[1];
            const float z = p[2] + weight * delta->vector[2];
            lx = x < lx ? x : lx;
            ly = y < ly ? y : ly;
            lz = z < lz ? z : lz;
            hx = x > hx ? x : hx;
            hy = y > hy ? y : hy;
            hz = z > hz ? z : hz;
            p[0] = x;
            p[1] = y;
            p[2] = z;
            std::memcpy(at, p, sizeof(p));
        }
        if (secondOffset == 0xFFFFFFFFu)
            continue;
        // Normals have their own list, with its own count and vertex indices, so a target may move
        // a vertex without changing its normal.
        for (uint32_t i = 0; i < target.normalsCount; ++i) {
            const ModelMeshMorphVertV66& normalDelta = target.normals[i];
            const uint32_t idx = normalDelta.index;
            ASSERTMSG(idx < vertexCount, "idx < vertexCount");
            uint8_t* at = out + size_t{idx} * stride + secondOffset;
            if (normalOffset != 0xFFFFFFFFu) {
                float normal[3];
                MorphAdd(at, normalDelta, weight, normal);  // not renormalised
                continue;
            }
            // A packed frame cannot take the delta by plain addition, so the weighted delta goes
            // through the helper, which updates the three words in place.
            const float scaled[3] = {normalDelta.vector[0] * weight, normalDelta.vector[1] * weight,
                                     normalDelta.vector[2] * weight};
            uint32_t frame[3];
            std::memcpy(frame, at, sizeof(frame));
            ModelTangentFrameApplyNormalDelta(scaled, frame, true);
            std::memcpy(at, frame, sizeof(frame));
        }
    }
    *boundsMin = {lx, ly, lz};
    *boundsMax = {hx, hy, hz};
}

// Writes whole vertices in the buffer's own format, converting where it differs from the file's.
// It has to come before any morphing, as later rebuilds write only positions and normals or
// frames.
void ModelMorphBuildBuffers(CModel* model) {
    ASSERTMSG(model->m_geomFile, "m_geomFile");
    IModelEffectPort* port = ModelEffectPort();
    if (!port)
        return;
    const uint32_t meshSubmodels = model->m_submodelCount - model->m_effectSubmodelCount;
    for (uint32_t k = 0; k < meshSubmodels && k < model->m_submodelData.Count(); ++k) {
        const ModelSubmodel& submodel = model->m_submodelData[k];
        if (!MorphMorphing(submodel))
            continue;
        const ModelMeshDataV66* mesh = MorphMesh(model, submodel);
        if (!mesh || !mesh->geometry)
            continue;
        const uint32_t count = mesh->geometry->verts.vertexCount;
        uint32_t fvf = 0;
        uint8_t* vertices = port->GeosetLockVertices(submodel.ownGeometry, count, &fvf);
        if (!vertices)
            continue;
        // This empty box at the origin is what the buffer gets if either format cannot be
        // converted.
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        if (!GrFvfIsConvertible(fvf) || !GrFvfIsConvertible(mesh->geometry->verts.mesh.fvf)) {
            port->GeosetUnlockVertices(submodel.ownGeometry, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
            continue;
        }
        GrFvfConvert(vertices, fvf, mesh->geometry->verts.mesh.vertices, mesh->geometry->verts.mesh.fvf, count);
        // Measured on the converted vertices, so the box fits what is in the buffer.
        ModelUtilVertexBounds(vertices, fvf, count, lo, hi);
        port->GeosetUnlockVertices(submodel.ownGeometry, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
    }
}

// Rebuilds from the model's named weights, and only if they changed. At level 1 and above nothing
// is done unless forced, and the changed flag stays set for a later call.
void ModelMorphUpdate(CModel* model, bool force) {
    constexpr uint64_t WANTED = MODEL_FLAG_OWN_GEOMETRY | MODEL_FLAG_MORPHS_CHANGED;
    if ((model->m_flags & WANTED) != WANTED || (!(model->m_looks.lodCurrent < 1.0f) && !force))
        return;
    TModelLocalArray<float, MORPH_INLINE_WEIGHTS> weights;
    for (const ModelSubmodel& submodel : model->m_submodelData) {
        if (!MorphMorphing(submodel))
            continue;
        const ModelMeshDataV66* mesh = MorphMesh(model, submodel);
        // Leaves the changed flag set, so the next call tries again.
        if (!mesh)
            return;  // no geometry data
        weights.SetCount(mesh->morphTargetsCount);
        for (uint32_t t = 0; t < mesh->morphTargetsCount; ++t) {
            // A target without a named weight gets 0, its unmorphed shape. The search does not
            // stop at a match, so with duplicate names the last one counts.
            weights[t] = 0.0f;
            for (const ModelMorphWeight& named : model->m_morphWeights)
                if (named.key == mesh->morphTargets[t].mesh)
                    weights[t] = named.weight;
        }
        MorphRebuild(submodel, *mesh, weights.Data());
    }
    // Cleared only after the loop has gone through all submodels.
    model->m_flags &= ~MODEL_FLAG_MORPHS_CHANGED;
}

// Only collects weights and marks what changed; ModelMorphUpdateAnimated later writes the vertex
// buffers.
void ModelMorphApplyAnimated(CModel* model, CAnimSampleStateControl* state) {
    CModelEffectComponent* effects = ModelEffectGet(model);
    // One state for each submodel, at the same index, including those that do not morph.
    effects->m_morphs.SetCount(model->m_submodelData.Count());
    for (uint32_t k = 0; k < model->m_submodelData.Count(); ++k) {
        const ModelSubmodel& submodel = model->m_submodelData[k];
        if (!MorphMorphing(submodel))
            continue;
        ModelMorphState& morph = effects->m_morphs[k];
        if (!morph.weights.Count())
            morph.weights.SetCount(submodel.morphTargetCount);
        ASSERTMSG(morph.weights.Count() == submodel.morphTargetCount,
                  "submodel.morphWeights.Count() == mesh->morphTargetCount");
        for (uint32_t t = 0; t < submodel.morphTargetCount; ++t) {
            const uint64_t name = submodel.morphTargets[t].mesh;
            // The 64-bit name is split with its low word first.
            const ModelAnimKey key{{static_cast<uint32_t>(name), static_cast<uint32_t>(name >> 32)}};
            const ModelAnimMorphEntry* entry = state->FindMorphWeight(key);
            // The entry holds a weighted sum and its total weight, so a value of 0.6 over 0.8
            // gives 0.75. Without an entry, or with no weight, the target goes back to 0.
            const float weight = entry && entry->weight > 0.0f ? entry->value / entry->weight : 0.0f;
            if (std::fabs(weight - morph.weights[t]) >= MORPH_DIRTY_STEP) {
                morph.weights[t] = weight;
                morph.dirty = true;
            }
        }
    }
}

// Rebuilds the submodels marked dirty, or with force all that have stored weights. Above level 0
// an unforced call returns early and the dirty marks wait until the level is below 1 again.
void ModelMorphUpdateAnimated(CModel* model, bool force) {
    CModelEffectComponent* effects = model->m_effectc;
    if (!(model->m_flags & MODEL_FLAG_OWN_GEOMETRY) || (!(model->m_looks.lodCurrent < 1.0f) && !force) || !model->m_animc ||
        !effects)
        return;
    // The second bound matters because m_morphs gets its size in ModelMorphApplyAnimated and may
    // still be shorter than the submodel array.
    for (uint32_t k = 0; k < model->m_submodelData.Count() && k < effects->m_morphs.Count(); ++k) {
        const ModelSubmodel& submodel = model->m_submodelData[k];
        ModelMorphState& morph = effects->m_morphs[k];
        if (!MorphMorphing(submodel) || (!morph.dirty && !force))
            continue;
        const ModelMeshDataV66* mesh = MorphMesh(model, submodel);
        if (!mesh)
            return;
        // MorphRebuild reads one weight per target in the mesh, so a list of another length, such
        // as one not yet filled, must not be passed on.
        if (mesh->morphTargetsCount == morph.weights.Count())
            MorphRebuild(submodel, *mesh, morph.weights.Data());
        morph.dirty = false;
    }
}
