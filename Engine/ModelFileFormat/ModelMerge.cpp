// The merge entry: the context, the choice of permutations and levels of
// detail, the order of the steps and the assembly of the merged records;
// and the two pools of binding nodes that merges on any thread share.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"

namespace {

// ---- Pools -------------------------------------------------------------------

template <class T>
class TMergePool {
public:
    // The constexpr constructor lets the pools below be constinit, so they are ready before any
    // dynamic initialiser runs.
    constexpr TMergePool() = default;
    // Whatever is pooled at exit goes with the pool.
    ~TMergePool() { FreeAll(); }
    // Pops a recycled node, or allocates one when the pool is empty or its lock is held elsewhere,
    // so a merge does not wait here for another thread. A recycled node still holds its last
    // user's values; the ModelMergeTake functions reset them.
    T* Take() {
        {
            // The inner scope ends the lock before the allocation below.
            CCriticalSectionTryScope scope(m_lock);
            if (scope.Entered() && m_free.Count())
                return m_free.Pop();
        }
        return static_cast<T*>(MemAlloc(1, sizeof(T), 0, false, __FILE__, __LINE__, MemCategoryGetModelFileFormat()));
    }
    // Returned nodes go to the pool, or are freed when it is busy.
    void Give(T* node) {
        CCriticalSectionTryScope scope(m_lock);
        if (scope.Entered())
            m_free.Add(node);
        else
            MEM_FREE(node);
    }
    // Waits for the lock, unlike Take and Give, and frees both the pooled nodes and the array that
    // held them. Nodes still in use by a merge are not in the array and are not touched.
    void FreeAll() {
        CCriticalSectionScope scope(m_lock);
        for (T* node : m_free)
            MEM_FREE(node);
        m_free.Free();
    }
    unsigned Count() {
        CCriticalSectionScope scope(m_lock);
        return m_free.Count();
    }

private:
    CCriticalSection m_lock;
    TArray<T*> m_free;
};

constinit TMergePool<ModelMergeBindingNode> s_nodePool;
constinit TMergePool<ModelMergeBindingRef> s_refPool;

constexpr float LOD_SCREEN_FACTOR = 0.767327f;

// ---- Permutations and levels of detail ----------------------------------------

// Permutations are sorted by token: the first equal one, else the first.
const ModelPermutationDataV65* MergeChoosePermutation(const ModelFileDataV65& data, uint64_t token) {
    if (!data.permutationsCount || !data.permutations)
        return nullptr;
    for (uint32_t i = 0; i < data.permutationsCount; ++i) {
        const uint64_t t = data.permutations[i].token;
        if (t == token)
            return &data.permutations[i];
        // The tokens ascend, so a larger one proves the wanted one absent. With tokens 3, 7, 9 and
        // a wanted 5 the scan stops at 7 and the permutation of token 3 is returned.
        if (t > token)
            break;
    }
    return &data.permutations[0];
}

struct MergeSphere {
    float c[3];
    float r;
};

// The smallest sphere around both. When neither contains the other, the new diameter is the
// distance plus both radii: radius 1 at x = 0 and radius 1 at x = 4 give radius (4 + 1 + 1) / 2 =
// 3, and the centre moves (3 - 1) / 4, half the way, to x = 2.
MergeSphere Enclose(const MergeSphere& a, const MergeSphere& b) {
    const float d[3] = {b.c[0] - a.c[0], b.c[1] - a.c[1], b.c[2] - a.c[2]};
    const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (dist + b.r <= a.r)
        return a;
    if (dist + a.r <= b.r)
        return b;
    if (dist == 0.0f)
        return a.r >= b.r ? a : b;
    MergeSphere out;
    out.r = (dist + a.r + b.r) * 0.5f;
    const float move = (out.r - a.r) / dist;
    for (int i = 0; i < 3; ++i)
        out.c[i] = a.c[i] + d[i] * move;
    return out;
}

// An override above 1 is taken as it is, and the largest among the parts wins. One between 0 and 1
// is a fraction, which needs the common bounding sphere of the parts to become a value in the
// units of its radius.
void LodOverrides(uint32_t partCount, const ModelFileDataV65* const* partData, float out[2]) {
    out[0] = out[1] = 0.0f;
    for (uint32_t p = 0; p < partCount; ++p)
        for (int l = 0; partData[p] && l < 2; ++l)
            if (const float v = partData[p]->lodOverride[l]; v > 1.0f)
                out[l] = std::max(out[l], v);
    // Both levels are settled, so the spheres need not be merged.
    if (out[0] != 0.0f && out[1] != 0.0f)
        return;
    float fraction[2] = {INFINITY, INFINITY};
    bool haveSphere = false;
    MergeSphere sphere = {};
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelFileDataV65* data = partData[p];
        if (!data)
            continue;
        for (int l = 0; l < 2; ++l) {
            const float v = data->lodOverride[l];
            // The smallest fraction gives the largest result after the division below, in keeping
            // with the maximum taken above.
            if (v > 0.0f && v < 1.0f)
                fraction[l] = std::min(fraction[l], v);
        }
        if (const ModelBoundingSphereV65* bs = data->boundingSphere) {
            const MergeSphere s = {{bs->center[0], bs->center[1], bs->center[2]}, bs->radius};
            // The first sphere is taken whole: enclosing it with the zeroed start value would pull
            // the origin into the result.
            sphere = haveSphere ? Enclose(sphere, s) : s;
            haveSphere = true;
        }
    }
    // With a radius of 10 and a fraction of 0.5 the result is 10 / (0.5 * 0.767327), about 26.1.
    // Without a sphere the radius is 0 and so is the result.
    for (int l = 0; l < 2; ++l)
        if (fraction[l] != INFINITY)
            out[l] = sphere.r / (fraction[l] * LOD_SCREEN_FACTOR);
}

// ---- Steps ---------------------------------------------------------------------

void BuildRemapRows(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData,
                    uint64_t token) {
    // The rows of all parts lie end to end in remap. Parts with 3 and 2 materials get starts 0 and
    // 3, so slot 1 of part 1 is found at index 4.
    context->remapStart.SetCount(partCount);
    context->remapCount.SetCount(partCount);
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelPermutationDataV65* permutation = partData[p] ? MergeChoosePermutation(*partData[p], token) : nullptr;
        context->remapStart[p] = context->remap.Count();
        context->remapCount[p] = permutation && permutation->materials ? permutation->materialsCount : 0;
        for (uint32_t m = 0; m < context->remapCount[p]; ++m) {
            const ModelMaterialDataV65* material = permutation->materials[m];
            // A null material still takes a slot; skipping it would shift the later slots away
            // from the material indices the meshes hold.
            context->remap.Add(material ? ModelMergeMaterialCacheAdd(context, *material) : MODEL_MERGE_NO_MATERIAL);
        }
    }
}

void BinMeshes(ModelMergeContext* context, uint32_t partCount, const ModelFileGeometryV1* const* partGeometry) {
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelFileGeometryV1* geometry = partGeometry[p];
        // Without a remap row no mesh of the part can find a merged material, so the whole part is
        // passed over.
        if (!context->remapCount[p] || !geometry || !geometry->meshes)
            continue;
        for (uint32_t i = 0; i < geometry->meshesCount; ++i) {
            const ModelMeshDataV66* mesh = geometry->meshes[i];
            if (!mesh || mesh->materialIndex == MODEL_MERGE_NO_MATERIAL)
                continue;
            const uint32_t merged = context->Remap(p, mesh->materialIndex);
            if (merged == MODEL_MERGE_NO_MATERIAL || !ModelMergeMeshUsable(*mesh, p))
                continue;
            ModelMergeAddMeshToBin(context, p, mesh, merged);
        }
    }
}

// Each binding's transform: the first skeleton bone with the binding's token.
void BoneTransforms(ModelMergeContext* context, const ModelSkeletonDataV63* skeleton) {
    const ModelGrannySkeletonV1* bones =
        skeleton && skeleton->grannyModel ? skeleton->grannyModel->Skeleton : nullptr;
    TDictionary<uint64_t, uint32_t> first;
    for (uint32_t i = 0; bones && i < bones->BonesCount; ++i) {
        bool existed = false;
        const unsigned slot = first.FindOrAdd(ModelBoneToken(bones->Bones[i].Name), &existed);
        // Only the first bone of a token is entered, so a duplicate name further on does not take
        // its place.
        if (!existed)
            first.At(slot).value = i;
    }
    for (ModelMeshDataV66* mesh : context->mergedMeshes) {
        const uint32_t count = mesh->boneBindingsCount;
        uint32_t* transforms = context->New<uint32_t>(count);
        for (uint32_t b = 0; b < count; ++b) {
            const uint32_t* index = first.Get(mesh->boneBindings[b]);
            // A binding the skeleton lacks falls back to bone 0, as does every binding when there
            // is no skeleton.
            transforms[b] = index ? *index : 0;
        }
        mesh->geometry->transformsCount = count;
        mesh->geometry->transforms = transforms;
    }
}

}  // namespace

// ---- Pools and context --------------------------------------------------------------

ModelMergeBindingNode* ModelMergeTakeBindingNode() {
    ModelMergeBindingNode* node = s_nodePool.Take();
    node->index = 0;
    node->token = 0;
    node->refs = nullptr;
    for (int i = 0; i < 3; ++i) {
        // An empty box in inverted form, so that a minimum and maximum with the first point yield
        // that point.
        node->maxCorner[i] = -INFINITY;
        node->minCorner[i] = INFINITY;
    }
    return node;
}

ModelMergeBindingRef* ModelMergeTakeBindingRef() {
    ModelMergeBindingRef* ref = s_refPool.Take();
    *ref = ModelMergeBindingRef{};
    return ref;
}

void ModelMergeReturnBindingRefs(ModelMergeBindingRef* chain) {
    while (chain) {
        // The link is read first: once given back, the ref may be freed or taken by another
        // thread.
        ModelMergeBindingRef* next = chain->next;
        s_refPool.Give(chain);
        chain = next;
    }
}

void ModelMergeReturnBindingNodes(ModelMergeBindingNode* const* nodes, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // The refs hang on the node, so they go back before it, and the cleared pointer keeps a
        // pooled node from leading to refs that others now own.
        ModelMergeReturnBindingRefs(nodes[i]->refs);
        nodes[i]->refs = nullptr;
        s_nodePool.Give(nodes[i]);
    }
}

void ModelMergeFreePools() {
    s_nodePool.FreeAll();
    s_refPool.FreeAll();
}

unsigned ModelMergePooledNodeCount() { return s_nodePool.Count(); }

void ModelMergeLogLocalArraySwitch() { LogPrintfA(LOG_PERF, "Model: Local array switched to heap memory"); }

ModelMergeContext::~ModelMergeContext() {
    // The bins are deleted singly here; the merged records live in the caller's heap and outlast
    // the context.
    for (ModelMergeBin* bin : bins)
        MemDelete(bin);
}

uint32_t ModelMergeContext::Remap(uint32_t part, uint32_t slot) const {
    // A part without a row and a slot past its row both answer no material, so callers may pass an
    // index straight from file data.
    if (part >= remapCount.Count() || slot >= remapCount[part])
        return MODEL_MERGE_NO_MATERIAL;
    return remap[remapStart[part] + slot];
}

// ---- Entry ------------------------------------------------------------------------------

void ModelFileMergeData(CTempHeap* heap, uint32_t partCount, const ModelFileDataV65* const* partData,
                        const ModelFileGeometryV1* const* partGeometry, const ModelSkeletonDataV63* skeleton,
                        uint32_t flags, uint32_t morphWeightCount, const ModelMergeMorphWeight* morphWeights,
                        uint32_t, ModelFileDataV65** outData, ModelFileGeometryV1** outGeometry,
                        uint64_t permutationToken) {
    *outData = nullptr;
    *outGeometry = nullptr;
    ModelMergeContext context(heap);
    context.flags = flags;

    float lod[2];
    LodOverrides(partCount, partData, lod);
    // The rows come first, since binning meshes and converting cloth both look up merged materials
    // through them.
    BuildRemapRows(&context, partCount, partData, permutationToken);
    BinMeshes(&context, partCount, partGeometry);
    if (flags & MODEL_MERGE_CLOTH_TO_MESH) {
        for (uint32_t p = 0; p < partCount; ++p)
            if (partData[p] && partData[p]->clothDataCount)
                ModelMergeCollectClothAsMesh(&context, p, *partData[p]);
    } else {
        ModelMergeCollectCloth(&context, partCount, partData);
    }
    // Cloth turned into meshes is in the bins by now, so it is split into merged meshes like the
    // rest. A mesh added to a bin after this loop would not reach the output.
    for (const ModelMergeBin* bin : context.bins)
        ModelMergeSplitBin(&context, *bin);
    ModelMergeWeldSeams(&context);
    if (flags & MODEL_MERGE_BAKE_MORPHS)
        ModelMergeBakeMorphs(&context, morphWeightCount, morphWeights);

    auto* data = context.New<ModelFileDataV65>();
    data->permutations = context.New<ModelPermutationDataV65>();
    data->permutationsCount = 1;
    const uint32_t materialCount = context.materialCache.Count();
    auto** materials = context.New<ModelMaterialDataV65*>(materialCount);
    // The order of the cache is kept, because the indices handed out by Remap are positions in it.
    for (uint32_t i = 0; i < materialCount; ++i)
        materials[i] = context.materialCache[i].material;
    data->permutations[0].materialsCount = materialCount;
    data->permutations[0].materials = materials;
    auto* geometry = context.New<ModelFileGeometryV1>();
    geometry->meshesCount = context.mergedMeshes.Count();
    // The array copied holds pointers, so the transforms that BoneTransforms sets on those meshes
    // afterwards show in the result.
    geometry->meshes = context.Copy(context.mergedMeshes.Data(), context.mergedMeshes.Count());
    BoneTransforms(&context, skeleton);
    data->boundingSphere = context.New<ModelBoundingSphereV65>();
    data->lodOverride[0] = lod[0];
    data->lodOverride[1] = lod[1];

    // Obstacles first: cloth and clouds shift their obstacle indices by the
    // base each part's obstacles got.
    ModelMergeObstacles(&context, partCount, partData, data);
    ModelMergeActionOffsets(&context, partData, partCount, data);
    ModelMergeBoneOffsets(&context, partCount, partData, skeleton, data);
    ModelMergeCopyCloth(&context, partData, data);
    ModelMergeClouds(&context, partCount, partData, data);
    *outData = data;
    *outGeometry = geometry;
}
