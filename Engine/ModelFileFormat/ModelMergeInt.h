#pragma once
// Inside the model merge: the context one merge call shares between its
// steps, the recycled binding nodes and the steps themselves.

#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelMerge.h"
#include "Services/TempHeap/TempHeap.h"

// A merged mesh that binds a token, and at which binding (one link of a chain).
struct ModelMergeBindingRef {
    uint32_t mergedMesh;
    uint32_t bindingIndex;
    ModelMergeBindingRef* next;
};
// One bone binding of a merged mesh being built, or of the token index of
// the seam pass.
struct ModelMergeBindingNode {
    uint32_t index;
    float maxCorner[3];
    float minCorner[3];
    uint64_t token;
    ModelMergeBindingRef* refs;
};

// Recycled through two process-wide pools whose locks are only ever tried:
// a busy pool makes a fresh node, or frees returned ones at once.
ModelMergeBindingNode* ModelMergeTakeBindingNode();
ModelMergeBindingRef* ModelMergeTakeBindingRef();
void ModelMergeReturnBindingNodes(ModelMergeBindingNode* const* nodes, unsigned count);
void ModelMergeReturnBindingRefs(ModelMergeBindingRef* chain);
// Nodes in the pools now (tests).
unsigned ModelMergePooledNodeCount();

// Up to N elements in place, then on the heap (logged once).
template <class T, unsigned N>
class TModelLocalArray {
public:
    void SetCount(unsigned count) {
        if (count > N && m_heap.Count() < count) {
            if (!m_logged)
                LogSwitch();
            m_logged = true;
            const bool moving = m_count <= N;
            m_heap.SetCount(count);
            if (moving)
                std::memcpy(static_cast<void*>(m_heap.Data()), m_local, sizeof(T) * m_count);
        }
        m_count = count;
    }
    T* Data() { return m_count > N ? m_heap.Data() : m_local; }
    T& operator[](unsigned i) { return Data()[i]; }
    unsigned Count() const { return m_count; }

private:
    static void LogSwitch();
    T m_local[N];
    TArray<T> m_heap;
    unsigned m_count = 0;
    bool m_logged = false;
};
void ModelMergeLogLocalArraySwitch();
template <class T, unsigned N>
void TModelLocalArray<T, N>::LogSwitch() {
    ModelMergeLogLocalArraySwitch();
}

// Interned strings, found again ignoring ASCII case.
template <class C>
class TModelMergeStrings {
public:
    struct Node {
        const C* text;
        uint32_t hash;
        Node* next;
    };
    explicit TModelMergeStrings(CTempHeap* output) : m_output(output), m_nodes(4096, 1, MemCategoryGetModelFileFormat()) {}
    const Node* Find(const C* text) const;
    // The copy in the output heap; null for null.
    const C* Intern(const C* text);
    // The interned copy of text, interning it when new.
    const C* Get(const C* text);

private:
    static constexpr unsigned BUCKETS = 256;
    const Node* FindHashed(const C* text, uint32_t hash) const;
    // Interns an aligned text of the given length and case-blind hash.
    const C* InternAligned(const C* text, size_t length, uint32_t hash);
    CTempHeap* m_output;
    CTempHeap m_nodes;
    Node* m_buckets[BUCKETS] = {};
};

struct ModelMergeMeshEntry {
    uint32_t part;
    const ModelMeshDataV66* mesh;
};
struct ModelMergeBin {
    uint32_t materialIndex;
    TArray<ModelMergeMeshEntry> meshes{32};
};
struct ModelMergeCacheEntry {
    uint32_t hash;
    ModelMaterialDataV65* material;
};
// A material's hashed bytes seen before, and the merged index they gave.
struct ModelMergeMaterialKey {
    uint64_t check;  // a fast hash of the bytes, to pass over keys that differ
    uint32_t offset;  // of the bytes in materialKeyBytes
    uint32_t bytes;
    uint32_t index;
};
struct ModelMergeClothRef {
    uint32_t part;
    uint32_t cloth;
};

constexpr uint32_t MODEL_MERGE_NO_MATERIAL = 0xFFFFFFFF;
constexpr unsigned MODEL_MERGE_BATCH_BINDINGS = 64;
// Vertex and index counts of one merged mesh stay below this (16-bit indices).
constexpr uint32_t MODEL_MERGE_MAX_WORD = 0xFFFF;

struct ModelMergeContext {
    explicit ModelMergeContext(CTempHeap* output) : heap(output), wide(output), narrow(output) {}
    ModelMergeContext(const ModelMergeContext&) = delete;
    ModelMergeContext& operator=(const ModelMergeContext&) = delete;
    ~ModelMergeContext();

    // The merged index of material slot `slot` of part `part`;
    // MODEL_MERGE_NO_MATERIAL for an empty slot, a part without a chosen
    // permutation or a slot past its materials.
    uint32_t Remap(uint32_t part, uint32_t slot) const;
    template <class T>
    T* New(uint32_t count = 1);
    template <class T>
    T* Copy(const T* source, uint32_t count);

    CTempHeap* heap;
    uint32_t flags = 0;
    TDictionary<uint32_t, ModelMergeBin*> binIndex;
    TArray<ModelMergeBin*> bins;  // in creation order
    TModelMergeStrings<char16_t> wide;
    TModelMergeStrings<char> narrow;
    TArray<ModelMergeCacheEntry> materialCache{32};
    // Materials whose hashed bytes equal those of one seen before take its
    // index without the byte-by-byte hash.
    TArray<ModelMergeMaterialKey> materialKeys{32};
    TArray<uint8_t> materialKeyBytes;
    TArray<uint8_t> materialKeyScratch;
    TArray<uint32_t> remap;         // every part's row, one after the other
    TArray<uint32_t> remapStart;    // per part
    TArray<uint32_t> remapCount;    // per part; 0 without a chosen permutation
    TArray<uint32_t> obstacleBase{128};
    TArray<ModelMeshDataV66*> mergedMeshes{64};
    // Per source mesh combined, in combination order.
    TArray<uint32_t> sourceMerged{64};
    TArray<uint16_t> sourceBase{128};
    TArray<const ModelMeshDataV66*> sourceMesh{64};
    TArray<ModelMergeClothRef> clothList{32};
};

template <class T>
T* ModelMergeContext::New(uint32_t count) {
    if (!count)
        return nullptr;
    void* bytes = heap->AllocAligned(sizeof(T) * count, 8);
    std::memset(bytes, 0, sizeof(T) * count);
    return static_cast<T*>(bytes);
}
template <class T>
T* ModelMergeContext::Copy(const T* source, uint32_t count) {
    if (!count || !source)
        return nullptr;
    T* copy = New<T>(count);
    std::memcpy(static_cast<void*>(copy), source, sizeof(T) * count);
    return copy;
}

// Materials and bins.
uint32_t ModelMergeMaterialHash(const ModelMaterialDataV65& material);
uint32_t ModelMergeMaterialCacheAdd(ModelMergeContext* context, const ModelMaterialDataV65& material);
void ModelMergeAddMeshToBin(ModelMergeContext* context, uint32_t partIndex, const ModelMeshDataV66* mesh,
                            uint32_t mergedMaterial);
// Whether a part mesh can go into a merged mesh; logs why not.
bool ModelMergeMeshUsable(const ModelMeshDataV66& mesh, uint32_t part);

// Meshes.
void ModelMergeSplitBin(ModelMergeContext* context, const ModelMergeBin& bin);
void ModelMergeBakeMorphs(ModelMergeContext* context, uint32_t weightCount, const ModelMergeMorphWeight* weights);
// The format of a merged mesh from the OR of its sources' formats.
uint32_t ModelMergeFormat(uint32_t combined, bool hasBindings, uint32_t flags);

// Seams and bindings.
void ModelMergeWeldSeams(ModelMergeContext* context);
void ModelMergeNormalizeWeights(uint8_t weights[4]);

// Cloth.
void ModelMergeCollectCloth(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData);
void ModelMergeCollectClothAsMesh(ModelMergeContext* context, uint32_t partIndex, const ModelFileDataV65& data);
void ModelMergeCopyCloth(ModelMergeContext* context, const ModelFileDataV65* const* partData, ModelFileDataV65* outData);

// Records.
void ModelMergeObstacles(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData,
                         ModelFileDataV65* outData);
void ModelMergeClouds(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData,
                      ModelFileDataV65* outData);
void ModelMergeActionOffsets(ModelMergeContext* context, const ModelFileDataV65* const* partData, uint32_t partCount,
                             ModelFileDataV65* outData);
void ModelMergeBoneOffsets(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData,
                           const ModelSkeletonDataV63* skeleton, ModelFileDataV65* outData);

// Bytes of packed records, read and written whole.
template <class T>
inline T ModelMergeLoad(const void* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <class T>
inline void ModelMergeStore(void* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
}
