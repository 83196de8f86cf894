// Validation of a fetched model file.

#include "Engine/ModelFileFormat/ModelFormatValidate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Model/Kit/KitData.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {

// A dropped pointer, or a dropped list's count and pointer.
#define MODEL_DROP(field, what) DropBytes(&(field), sizeof(field), what)
// The pointer is cleared along with the count only because it lies right behind the 4-byte count
// in the packed record. With 8-byte pointers this wipes 12 bytes, so a field put between the two
// would be wiped in place of part of the pointer.
#define MODEL_DROP_LIST(count, what) DropBytes(&(count), 4 + sizeof(void*), what)

// True when each index is less than limit. An empty list passes without the pointer being read,
// and a limit of 0 fails any list that has entries. With limit 3, {0, 2} passes and {0, 3} fails
// at the second entry.
template <class T>
bool IndicesBelow(const T* indices, uint32_t count, uint64_t limit) {
    for (uint32_t i = 0; i < count; ++i) {
        T value;
        // The arrays may lie unaligned in the packed file data, so each value is copied out rather
        // than read through the pointer.
        std::memcpy(&value, indices + i, sizeof value);
        if (value >= limit)
            return false;
    }
    return true;
}

// Equal neighbours are allowed: {0, 0.5, 0.5} passes, {0, 0.5, 0.4} does not. An empty list
// passes.
bool TimesAscend(const float* times, uint32_t count) {
    // Starting from minus infinity lets any finite first time through, negative ones included.
    float before = -INFINITY;
    for (uint32_t i = 0; i < count; ++i) {
        float t;
        std::memcpy(&t, times + i, 4);
        // The finite test has to be there for NaN, since a comparison with NaN is false and "t <
        // before" alone would accept it.
        if (!std::isfinite(t) || t < before)
            return false;
        before = t;
    }
    return true;
}

// A triangle list needs whole triangles and indices inside the vertex array. With 4 vertices, six
// indices up to 3 pass; five indices, or an index of 4, fail. An empty list passes.
bool TriangleList(const uint16_t* indices, uint32_t count, uint32_t vertexCount) {
    return count % 3 == 0 && IndicesBelow(indices, count, vertexCount);
}

// Walks the chunks of one model file and edits them in place. A bad skeleton refuses the whole
// file; bad content elsewhere is cut out by clearing its pointer or count, and the rest stays
// usable. The bool checks report the first failure through DATA_CHECK and return false, and their
// caller decides how much to drop. Later checks read counts that earlier drops may have set to
// zero, so the order of the steps matters.
class CModelValidator {
public:
    CModelValidator(ModelFileChunks* chunks, unsigned kitPointerSize)
        : m_chunks(chunks), m_kitPointerSize(kitPointerSize) {}

    // The skeleton goes first because it alone can refuse the file, before anything has been
    // changed. Each other chunk is optional and is skipped when null.
    bool Run() {
        if (!Skeleton())
            return false;
        if (m_chunks->modl) {
            // Must be set before ModelData and Geometry, which reach it through MaterialOk. Left
            // at its initial 0 with model data present, it would make every material index fail.
            m_materialLimit = MaterialLimit(*m_chunks->modl);
            ModelData(*m_chunks->modl);
        }
        if (m_chunks->geom)
            Geometry(*m_chunks->geom);
        if (m_chunks->anim)
            Animations(*m_chunks->anim);
        // Collision is kept or dropped as a whole: one bad mesh, box or animation key clears the
        // pointer to the entire chunk.
        if (m_chunks->coll && !Collision(*m_chunks->coll))
            MODEL_DROP(m_chunks->coll, "collision");
        return true;
    }
    unsigned Dropped() const { return m_dropped; }

private:
    // Material indices name a material of the permutation in use: none may
    // pass the largest permutation. Without model data nothing limits them.
    static uint64_t MaterialLimit(const ModelFileDataV65& modl) {
        // Permutations with 4 and 6 materials give a limit of 6, so index 5 passes and 6 fails.
        // With no permutations the limit is 0 and every index is refused.
        uint64_t limit = 0;
        for (uint32_t p = 0; p < modl.permutationsCount; ++p)
            limit = std::max<uint64_t>(limit, modl.permutations[p].materialsCount);
        return limit;
    }
    bool MaterialOk(uint32_t index) const { return !m_chunks->modl || index < m_materialLimit; }

    // Clears a pointer field, or a list's count and pointer, which lie
    // unaligned inside packed records: written as bytes.
    void DropBytes(void* field, size_t bytes, const char* what) {
        (void)DataCheckFailed(__FILE__, __LINE__, "model file: %s dropped", what);
        // Zero bytes make the pointer null and the count 0, so later loops over the list do
        // nothing. Only the reference goes; the data it pointed to is neither touched nor freed
        // here.
        std::memset(field, 0, bytes);
        // Counts drops, not elements: a list of five soft bodies dropped together adds one.
        ++m_dropped;
    }


    // Bone parents are -1 or an earlier bone: the pose walk relies on it.
    bool Skeleton() {
        const ModelFileSkeletonV1* skel = m_chunks->skel;
        // A file without a skeleton is acceptable; one that has skeleton data must pass all the
        // checks below.
        if (!skel || !skel->skeletonData)
            return true;
        const ModelGrannyModelV1* model = skel->skeletonData->grannyModel;
        DATA_CHECK(model && model->Skeleton, false, "model file: skeleton data without a skeleton");
        const ModelGrannySkeletonV1& skeleton = *model->Skeleton;
        DATA_CHECK(skeleton.BonesCount > 0, false, "model file: a skeleton without bones");
        for (uint32_t i = 0; i < skeleton.BonesCount; ++i) {
            const ModelBoneData& bone = skeleton.Bones[i];
            const uint32_t parent = bone.ParentIndex;
            // 0xFFFFFFFF is -1 read as unsigned and marks a root. Requiring parent < i rules out a
            // bone being its own parent, loops, and other negative values, which turn into huge
            // numbers. Bone 0 can therefore only be a root, and bone 3 may have parent 0, 1, 2 or
            // -1.
            DATA_CHECK(parent == 0xFFFFFFFF || parent < i, false, "model file: bone %u has parent %u", i, parent);
            DATA_CHECK(bone.Name, false, "model file: bone %u has no name", i);
        }
        return true;
    }

    // Drops each bad part of the model data by itself. Obstacles come before clouds and cloth
    // because both check their obstacle indices against the count left here.
    void ModelData(ModelFileDataV65& modl) {
        // A bad material becomes a null slot and the array keeps its length, so the other material
        // indices keep their meaning and the limit taken earlier still holds.
        for (uint32_t p = 0; p < modl.permutationsCount; ++p)
            for (uint32_t m = 0; m < modl.permutations[p].materialsCount; ++m)
                if (modl.permutations[p].materials[m] && !ModelMaterialValid(modl, p, m))
                    MODEL_DROP(modl.permutations[p].materials[m], "material");
        // One obstacle of unknown type drops the whole list. The count is then 0, so a cloud or
        // cloth that names any obstacle fails its own check and is dropped as well.
        for (uint32_t i = 0; i < modl.obstaclesCount; ++i) {
            uint32_t type;
            if (!ModelObstacleTypeConvert(modl.obstacles[i].type, &type)) {
                MODEL_DROP_LIST(modl.obstaclesCount, "obstacles");
                break;
            }
        }
        if (modl.cloudData && !Clouds(*modl.cloudData, modl.obstaclesCount))
            MODEL_DROP(modl.cloudData, "particle clouds");
        if (modl.streakData && !Streaks(*modl.streakData))
            MODEL_DROP(modl.streakData, "streaks");
        if (modl.lightningData && !Lightning(*modl.lightningData))
            MODEL_DROP(modl.lightningData, "lightning");
        for (uint32_t i = 0; i < modl.softBodyDataCount; ++i) {
            const ModelSoftBodyDataV65& soft = modl.softBodyData[i];
            const uint32_t stride = ModelVertexStride(soft.vertexFvf);
            // The zero stride test must stay first, since it guards the remainder and the division
            // after it. With stride 32, 96 bytes make 3 vertices, and 100 bytes are refused.
            if (!stride || soft.vertBytesCount % stride ||
                !TriangleList(soft.indices, soft.indicesCount, soft.vertBytesCount / stride) ||
                !MaterialOk(soft.materialIndex)) {
                MODEL_DROP_LIST(modl.softBodyDataCount, "soft bodies");
                break;
            }
        }
        for (uint32_t i = 0; i < modl.clothDataCount; ++i) {
            if (!Cloth(modl.clothData[i], modl.obstaclesCount)) {
                MODEL_DROP_LIST(modl.clothDataCount, "cloth");
                break;
            }
        }
        // Offsets and names are parallel lists, so unequal counts leave no reliable pairing and
        // both go. The macro clears one list, the names are cleared by hand, and the pair counts
        // as one drop.
        if (modl.actionOffsetsCount != modl.actionOffsetNamesCount) {
            MODEL_DROP_LIST(modl.actionOffsetsCount, "action offsets");
            modl.actionOffsetNamesCount = 0;
            modl.actionOffsetNames = nullptr;
        }
    }

    // One bad cloud or emitter fails the lot, and the caller then drops all cloud data. The
    // obstacle count is passed in because obstacles belong to the model data, not to the clouds.
    bool Clouds(const ModelCloudDataV65& data, uint32_t obstacleCount) {
        for (uint32_t i = 0; i < data.cloudsCount; ++i) {
            const ModelParticleCloudV65& cloud = data.clouds[i];
            DATA_CHECK(IndicesBelow(cloud.emitterIndices, cloud.emitterIndicesCount, data.emittersCount), false,
                       "model file: cloud %u names an emitter past %u", i, data.emittersCount);
            DATA_CHECK(IndicesBelow(cloud.obstacleIndices, cloud.obstacleIndicesCount, obstacleCount), false,
                       "model file: cloud %u names an obstacle past %u", i, obstacleCount);
            DATA_CHECK(MaterialOk(cloud.materialIndex), false, "model file: cloud %u names material %u", i,
                       static_cast<unsigned>(cloud.materialIndex));
        }
        for (uint32_t i = 0; i < data.emittersCount; ++i) {
            const ModelParticleEmitterV65& emitter = data.emitters[i];
            // Only the success of the conversions matters here; the converted value is not used.
            uint32_t converted;
            DATA_CHECK(ModelSpawnShapeConvert(emitter.spawnShape, &converted), false, "model file: spawn shape %u",
                       emitter.spawnShape);
            DATA_CHECK(ModelAlignmentConvert(emitter.alignmentType, &converted), false, "model file: alignment %u",
                       emitter.alignmentType);
            // Both curves are optional: a null one passes, and one that is present must have a
            // known type.
            for (const ModelParticleCurveV65* curve : {emitter.opacityCurve, emitter.scaleCurve})
                DATA_CHECK(!curve || ModelCurveTypeValid(curve->curveType), false, "model file: curve type %u",
                           curve->curveType);
        }
        return true;
    }

    // Streaks refer to a shared anchor array, so each streak's anchor indices are held against its
    // length. One failure makes the caller drop all streak data.
    bool Streaks(const ModelStreakDataV65& data) {
        for (uint32_t i = 0; i < data.streaksCount; ++i) {
            DATA_CHECK(IndicesBelow(data.streaks[i].anchorIndices, data.streaks[i].anchorIndicesCount, data.anchorsCount),
                       false, "model file: streak %u names an anchor past %u", i, data.anchorsCount);
            DATA_CHECK(MaterialOk(data.streaks[i].materialIndex), false, "model file: streak %u material", i);
        }
        return true;
    }

    // The references form a chain: systems name bolts, bolts name nodes, and nodes name child
    // nodes in the same node array. Each level is checked against the length of the array it
    // points into, before anything follows the links.
    bool Lightning(const ModelLightningDataV65& data) {
        for (uint32_t i = 0; i < data.systemsCount; ++i) {
            DATA_CHECK(IndicesBelow(data.systems[i].boltIndices, data.systems[i].boltIndicesCount, data.boltsCount),
                       false, "model file: lightning system %u names a bolt past %u", i, data.boltsCount);
            DATA_CHECK(MaterialOk(data.systems[i].materialIndex), false, "model file: lightning system %u material", i);
        }
        for (uint32_t i = 0; i < data.boltsCount; ++i)
            DATA_CHECK(IndicesBelow(data.bolts[i].nodeIndices, data.bolts[i].nodeIndicesCount, data.nodesCount), false,
                       "model file: bolt %u names a node past %u", i, data.nodesCount);
        for (uint32_t i = 0; i < data.nodesCount; ++i)
            DATA_CHECK(IndicesBelow(data.nodes[i].childrenIndices, data.nodes[i].childrenIndicesCount, data.nodesCount),
                       false, "model file: lightning node %u names a child past %u", i, data.nodesCount);
        return true;
    }

    // Cloth indices, soft locks and constraints all refer to vertices, so the vertex count is
    // worked out first and used as the limit for each of them. One bad cloth makes the caller drop
    // the whole cloth list.
    bool Cloth(const ModelClothDataV65& cloth, uint32_t obstacleCount) {
        const uint32_t stride = ModelVertexStride(cloth.mesh.fvf);
        DATA_CHECK(stride && cloth.mesh.verticesCount % stride == 0, false, "model file: cloth vertices of format %08x",
                   cloth.mesh.fvf);
        // The mesh's verticesCount is a size in bytes: 240 bytes at stride 24 are 10 vertices. The
        // check above ensures that the stride is not zero and that nothing is left over.
        const uint32_t vertexCount = cloth.mesh.verticesCount / stride;
        DATA_CHECK(TriangleList(cloth.indices, cloth.indicesCount, vertexCount), false, "model file: cloth indices");
        DATA_CHECK(MaterialOk(cloth.materialIndex), false, "model file: cloth material %u",
                   static_cast<unsigned>(cloth.materialIndex));
        DATA_CHECK(IndicesBelow(cloth.lod1Indices, cloth.lod1IndicesCount, vertexCount), false, "model file: cloth lod indices");
        DATA_CHECK(IndicesBelow(cloth.obstacleIndices, cloth.obstacleIndicesCount, obstacleCount), false,
                   "model file: cloth names an obstacle past %u", obstacleCount);
        for (uint32_t i = 0; i < cloth.softLocksCount; ++i)
            DATA_CHECK(cloth.softLocks[i].vertIndex < vertexCount, false, "model file: cloth soft lock %u", i);
        // The constraints of both detail levels follow the same rule, so they share one loop. Both
        // ends of a constraint must be existing vertices.
        const ModelClothConstraintV65* lists[] = {cloth.lod0Constraints, cloth.lod1Constraints};
        const uint32_t counts[] = {cloth.lod0ConstraintsCount, cloth.lod1ConstraintsCount};
        for (unsigned l = 0; l < 2; ++l)
            for (uint32_t i = 0; i < counts[l]; ++i)
                DATA_CHECK(lists[l][i].vertIndexA < vertexCount && lists[l][i].vertIndexB < vertexCount, false,
                           "model file: cloth constraint %u", i);
        return true;
    }

    // A bad mesh is dropped: the geometry array closes over it.
    void Geometry(ModelFileGeometryV1& geom) {
        // Kept meshes move down over dropped ones. As kept is at most i, a write cannot overwrite
        // a mesh that has not been read yet. From {A, bad, C} the result is {A, C} with count 2,
        // so meshes after a dropped one change their index.
        uint32_t kept = 0;
        for (uint32_t i = 0; i < geom.meshesCount; ++i) {
            ModelMeshDataV66* mesh = geom.meshes[i];
            // Null entries are not counted as bad; they stay in the array in their order.
            if (mesh && !MeshValid(*mesh)) {
                (void)DataCheckFailed(__FILE__, __LINE__, "model file: mesh %u dropped", i);
                ++m_dropped;
                continue;
            }
            geom.meshes[kept++] = mesh;
        }
        geom.meshesCount = kept;
    }

    // The order of the checks matters: the geometry pointer comes before everything read through
    // it, and the vertex byte size comes before BoneIndicesOk, which reads the vertex bytes with
    // no bounds check of its own.
    bool MeshValid(const ModelMeshDataV66& mesh) {
        const ModelMeshGeometryV1* geometry = mesh.geometry;
        DATA_CHECK(geometry, false, "model file: a mesh without geometry");
        const uint32_t vertexCount = geometry->verts.vertexCount;
        DATA_CHECK(ModelVertexBytesValid(geometry->verts.mesh.fvf, vertexCount, geometry->verts.mesh.verticesCount), false,
                   "model file: %u vertex bytes for %u vertices of format %08x", geometry->verts.mesh.verticesCount,
                   vertexCount, geometry->verts.mesh.fvf);
        DATA_CHECK(TriangleList(geometry->indices.indices, geometry->indices.indicesCount, vertexCount), false,
                   "model file: mesh indices past %u vertices", vertexCount);
        // Each detail level has its own index list over the same vertices. Messages number them
        // from 1.
        for (uint32_t l = 0; l < geometry->lodsCount; ++l)
            DATA_CHECK(TriangleList(geometry->lods[l].indices, geometry->lods[l].indicesCount, vertexCount), false,
                       "model file: lod %u indices past %u vertices", l + 1, vertexCount);
        DATA_CHECK(MaterialOk(mesh.materialIndex), false, "model file: mesh material %u",
                   static_cast<unsigned>(mesh.materialIndex));
        DATA_CHECK(BoneIndicesOk(mesh), false, "model file: a vertex names a bone past the mesh's %u bindings",
                   static_cast<unsigned>(mesh.boneBindingsCount));
        // Extra transforms are refused only when the mesh has bone bindings; with none, any number
        // passes.
        DATA_CHECK(geometry->transformsCount <= mesh.boneBindingsCount || !mesh.boneBindingsCount, false,
                   "model file: %u transforms for %u bone bindings", geometry->transformsCount, mesh.boneBindingsCount);
        // Morph targets list only the vertices they change, positions and normals apart, so the
        // two counts may differ. Each entry's index must name a vertex of this mesh.
        for (uint32_t t = 0; t < mesh.morphTargetsCount; ++t) {
            const ModelMeshMorphTargetV66& target = mesh.morphTargets[t];
            const ModelMeshMorphVertV66* lists[] = {target.positions, target.normals};
            const uint32_t counts[] = {target.positionsCount, target.normalsCount};
            for (unsigned l = 0; l < 2; ++l)
                for (uint32_t i = 0; i < counts[l]; ++i)
                    DATA_CHECK(lists[l][i].index < vertexCount, false, "model file: morph vertex %u past %u",
                               static_cast<unsigned>(lists[l][i].index), vertexCount);
        }
        return true;
    }

    // Skinned vertices carry four bone indices into the mesh's bone bindings.
    static bool BoneIndicesOk(const ModelMeshDataV66& mesh) {
        const ModelVertexBlock& block = mesh.geometry->verts.mesh;
        // Without the group element the vertices hold no bone indices, so there is nothing to
        // check.
        if (!(block.fvf & GR_FVF_GROUP))
            return true;
        const uint32_t stride = ModelVertexStride(block.fvf);
        const uint32_t at = ModelVertexElementOffset(block.fvf, GR_FVF_GROUP);
        // A mesh without bindings gets a limit of 1, so its vertices may name only bone 0.
        const uint32_t limit = std::max<uint32_t>(mesh.boneBindingsCount, 1);
        // Each index is one byte, found at vertex start plus element offset plus k. With stride 32
        // and offset 12, the second index of vertex 2 is at byte 64 + 12 + 1 = 77. The size_t
        // keeps the product from wrapping at 32 bits where size_t is wider.
        for (uint32_t v = 0; v < mesh.geometry->verts.vertexCount; ++v)
            for (uint32_t k = 0; k < 4; ++k)
                if (block.vertices[size_t{v} * stride + at + k] >= limit)
                    return false;
        return true;
    }

    // Works in two passes. The first drops animations and triggers, the second checks variants. A
    // variant may name an animation further on in the bank, so all drops must be done before any
    // variant is judged.
    void Animations(ModelFileAnimationV25& anim) {
        if (!anim.bank)
            return;
        ModelFileAnimationBankV25& bank = *anim.bank;
        for (uint32_t i = 0; i < bank.animationsCount; ++i) {
            ModelAnimationDataV33* animation = bank.animations[i];
            if (!animation)
                continue;
            if (!KitDataCheckPointerTable(animation->data.animation, animation->data.animationCount,
                                          animation->data.pointers, animation->data.pointersCount, m_kitPointerSize)) {
                // The slot is set to null and not closed up, because variants refer to animations
                // by their place in the bank.
                MODEL_DROP(bank.animations[i], "animation");
                continue;
            }
            Triggers(*animation);
        }
        for (uint32_t i = 0; i < bank.animationsCount; ++i)
            if (bank.animations[i])
                Variants(*bank.animations[i], bank);
    }

    // Times and tokens are parallel lists, so they must be equally long, and the times must not
    // run backwards. If either rule fails, both lists are cleared and the animation itself stays,
    // without triggers.
    void Triggers(ModelAnimationDataV33& animation) {
        if (animation.triggerTimesCount == animation.triggerTokensCount &&
            TimesAscend(animation.triggerTimes, animation.triggerTimesCount))
            return;
        MODEL_DROP_LIST(animation.triggerTimesCount, "animation triggers");
        animation.triggerTokensCount = 0;
        animation.triggerTokens = nullptr;
    }

    void Variants(ModelAnimationDataV33& animation, const ModelFileAnimationBankV25& bank) {
        // The count is tested before any index is read, and a false ok keeps the loop from
        // starting, so no more than three entries are looked at.
        bool ok = animation.variantCount <= 3;
        for (uint32_t v = 0; ok && v < animation.variantCount; ++v) {
            const uint32_t index = animation.variantIndices[v];
            // The range test comes first so that the slot is read only inside the bank. A null
            // slot, such as one dropped in the first pass, also fails.
            ok = index < bank.animationsCount && bank.animations[index];
        }
        if (ok)
            return;
        (void)DataCheckFailed(__FILE__, __LINE__, "model file: %u animation variants cleared", animation.variantCount);
        // One bad variant clears them all. The indices are stored in the record itself and not
        // behind a pointer, so the drop macros do not fit and the count is raised by hand.
        animation.variantCount = 0;
        std::memset(animation.variantIndices, 0, sizeof animation.variantIndices);
        ++m_dropped;
    }

    bool Collision(const ModelFileCollisionV10& coll) {
        for (uint32_t i = 0; i < coll.meshesCount; ++i) {
            const ModelCollisionMeshV10& mesh = coll.meshes[i];
            DATA_CHECK(TriangleList(mesh.indices, mesh.indicesCount, mesh.verticesCount), false,
                       "model file: collision mesh %u indices", i);
            // Surface indices must lie inside the collision chunk's own surface table. If that
            // table is empty, a mesh that lists any surface fails.
            DATA_CHECK(IndicesBelow(mesh.surfaces, mesh.surfacesCount, coll.surfacesCount), false,
                       "model file: collision mesh %u names a surface past %u", i, coll.surfacesCount);
        }
        // Animated objects number the shapes of all four kinds in one range. Two meshes, three
        // boxes and one sphere give 6, so indices 0 to 5 are valid. The sum is 64 bits wide so
        // that large counts cannot wrap to a small limit.
        const uint64_t shapes = uint64_t{coll.meshesCount} + coll.boxesCount + coll.spheresCount + coll.capsulesCount;
        for (uint32_t a = 0; a < coll.animationsCount; ++a) {
            const ModelCollisionAnimationV10& animation = coll.animations[a];
            for (uint32_t o = 0; o < animation.objectsCount; ++o) {
                const ModelCollisionAnimatedObjectV10& object = animation.objects[o];
                DATA_CHECK(IndicesBelow(object.shapeIndices, object.shapeIndicesCount, shapes), false,
                           "model file: collision animation %u names a shape past %u", a, static_cast<unsigned>(shapes));
                for (uint32_t k = 0; k < object.keyFramesCount; ++k) {
                    const float t = object.keyFrames[k].time;
                    // Key times must be finite and may repeat but not go back. The first key has
                    // no predecessor, and !k keeps the read at k - 1 from happening there.
                    DATA_CHECK(std::isfinite(t) && (!k || object.keyFrames[k - 1].time <= t), false,
                               "model file: collision key %u time", k);
                }
            }
        }
        // A box must name an existing surface, unless the chunk has no surfaces at all, in which
        // case its value is ignored.
        for (uint32_t i = 0; i < coll.boxesCount; ++i)
            DATA_CHECK(coll.boxes[i].surface < coll.surfacesCount || !coll.surfacesCount, false, "model file: box surface");
        return true;
    }

    // Borrowed from the caller, and changed in place by the drops.
    ModelFileChunks* m_chunks;
    unsigned m_kitPointerSize;
    uint64_t m_materialLimit = 0;
    unsigned m_dropped = 0;
};

#undef MODEL_DROP
#undef MODEL_DROP_LIST

}  // namespace

// The caller must pass indices in range and a slot that is not null, as nothing here tests for
// that. ModelData does both before it calls.
bool ModelMaterialValid(const ModelFileDataV65& modl, uint32_t permutation, uint32_t material) {
    const ModelMaterialDataV65* data = modl.permutations[permutation].materials[material];
    DATA_CHECK(data->sortOrder < MODEL_SORT_ORDER_COUNT, false, "model file: material sort order %u", data->sortOrder);
    return true;
}

// True when the byte size is exactly vertexCount times the stride and the format has a stride.
bool ModelVertexBytesValid(uint32_t fvf, uint32_t vertexCount, uint32_t bytes) {
    const uint32_t stride = ModelVertexStride(fvf);
    // The product needs 64 bits: 0x08000001 vertices of 32 bytes make 0x100000020, which would
    // wrap to 32 and match a block of only 32 bytes.
    return stride && uint64_t{vertexCount} * stride == bytes;
}

// The chunks pointer must not be null. False means the file must not be used; true means it can
// be, but pointers may now be null and counts smaller than in the file, so callers should read
// them again afterwards.
bool ModelFileValidate(ModelFileChunks* chunks, unsigned kitPointerSize, unsigned* dropped) {
    CModelValidator validator(chunks, kitPointerSize);
    const bool ok = validator.Run();
    // The count is optional and is written on failure too. It is 0 then, because the skeleton
    // check fails before anything is dropped.
    if (dropped)
        *dropped = validator.Dropped();
    return ok;
}
