// Seam welding and binding compaction: copies of a seam vertex that ended
// in different merged meshes take the bones, weights and tangent frame of
// the first copy, so the seam deforms as one surface; then every skinned
// merged mesh drops the bindings no vertex weighs on, renumbers its bone
// indices and takes each binding's bound from the vertices.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"

namespace {

// Joins the seams between merged meshes and then trims the bone bindings of each mesh. CWeld
// groups the seam vertices of the source meshes by position in a CSeamHash, lists which merged
// mesh binds which bone token, and copies the skinning of the first vertex of a group onto the
// others. The context's sourceMerged and sourceBase lead from a source vertex to its merged one.
// CompactBindings then works on each merged mesh alone, from the weights the weld left behind.
constexpr unsigned HASH_SIZE = 4096;
constexpr uint32_t SEAM_NONE = 0xFFFFFFFF;
// Compared with a squared length, so two positions match when they are less than 0.01 units apart.
constexpr float MATCH_DISTANCE_SQUARED = 1e-4f;

// A later copy of a seam position. The vertex number counts within the source mesh, not the merged
// one.
struct Occurrence {
    uint32_t vertex;
    uint32_t source;
    Occurrence* next;
};
// The first copy found at a position: next chains the entries of one bucket, more lists the later
// copies.
struct PositionEntry {
    float position[3];
    uint32_t vertex;
    uint32_t source;
    PositionEntry* next;
    Occurrence* more;
};

// Where a merged mesh keeps the components the weld touches.
struct Layout {
    uint32_t stride = 0;
    // Byte offsets inside a vertex, left at SEAM_NONE when the format lacks the element.
    uint32_t group = SEAM_NONE;
    uint32_t weights = SEAM_NONE;
    uint32_t frame = SEAM_NONE;
    // A flag is enough here, since the position is read at offset 0.
    bool position = false;

    explicit Layout(uint32_t fvf) : stride(GrFvfCalcStride(fvf)), position(fvf & GR_FVF_POSITION) {
        if (fvf & GR_FVF_GROUP)
            group = ModelVertexElementOffset(fvf, GR_FVF_GROUP);
        if (fvf & GR_FVF_WEIGHTS)
            weights = ModelVertexElementOffset(fvf, GR_FVF_WEIGHTS);
        if (fvf & GR_FVF_TANGENT_FRAME)
            frame = ModelVertexElementOffset(fvf, GR_FVF_TANGENT_FRAME);
    }
    // Bones with weights: what the weld and the compaction act on.
    bool Skinned() const { return group != SEAM_NONE && weights != SEAM_NONE; }
};

class CSeamHash {
public:
    CSeamHash() : m_heap(16384, 1, MemCategoryGetModelFileFormat()) {}

    static uint32_t Key(const float p[3]) {
        // Points less than 0.01 apart differ by less than 0.0174 in their coordinate sum, which is
        // under 0.87 after scaling, so their rounded keys differ by one at most. Negative sums
        // wrap through the mask, which needs HASH_SIZE to be a power of two.
        const long rounded = std::lround((p[0] + p[1] + p[2]) * 50.0f);
        return static_cast<uint32_t>(rounded) & (HASH_SIZE - 1);
    }
    PositionEntry* Find(const float p[3]) const {
        const uint32_t key = Key(p);
        // A match may have been rounded into a neighbouring bucket, so both are searched too. The
        // mask closes the ring: the bucket below 0 is 4095.
        for (uint32_t h : {key, (key - 1) & (HASH_SIZE - 1), (key + 1) & (HASH_SIZE - 1)}) {
            ASSERTMSG(h < HASH_SIZE, "h < HASH_SIZE");
            for (PositionEntry* e = m_buckets[h]; e; e = e->next) {
                const float d[3] = {e->position[0] - p[0], e->position[1] - p[1], e->position[2] - p[2]};
                // Different points can share a coordinate sum, so the bucket alone proves nothing.
                // The first entry in range is taken, which need not be the nearest.
                if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < MATCH_DISTANCE_SQUARED)
                    return e;
            }
        }
        return nullptr;
    }
    PositionEntry* Add(const float p[3], uint32_t vertex, uint32_t source) {
        auto* e = static_cast<PositionEntry*>(m_heap.AllocAligned(sizeof(PositionEntry), alignof(PositionEntry)));
        *e = PositionEntry{{p[0], p[1], p[2]}, vertex, source, nullptr, nullptr};
        // Appended: entries are searched in the order they came.
        PositionEntry** tail = &m_buckets[Key(p)];
        while (*tail)
            tail = &(*tail)->next;
        *tail = e;
        return e;
    }
    void Push(PositionEntry* entry, uint32_t vertex, uint32_t source) {
        auto* o = static_cast<Occurrence*>(m_heap.AllocAligned(sizeof(Occurrence), alignof(Occurrence)));
        *o = Occurrence{vertex, source, entry->more};
        // Put at the front, so the later copies come back last one first.
        entry->more = o;
    }

private:
    CTempHeap m_heap;
    PositionEntry* m_buckets[HASH_SIZE] = {};
};

void ReadPosition(const ModelMeshDataV66& mesh, uint32_t vertex, float out[3]) {
    // The caller must have checked that the format has a position.
    const ModelVertexBlock& block = mesh.geometry->verts.mesh;
    std::memcpy(out, block.vertices + size_t{vertex} * GrFvfCalcStride(block.fvf), 12);
}

class CWeld {
public:
    explicit CWeld(ModelMergeContext* context) : m_context(context), m_tokens(256) {}
    ~CWeld() {
        TArray<ModelMergeBindingNode*> nodes;
        for (auto& entry : m_tokens)
            nodes.Add(entry.value);
        // Gives back the nodes that IndexTokens took; their refs are still linked to them.
        ModelMergeReturnBindingNodes(nodes.Data(), nodes.Count());
    }
    void Run() {
        CollectSeams();
        IndexTokens();
        for (PositionEntry* first : m_firsts)
            Weld(*first);
    }

private:
    void CollectSeams() {
        m_firsts.SetAlloc(1024);
        // Sources are visited in order, so the skinning that wins on a seam comes from the source
        // mesh with the lowest index.
        for (uint32_t s = 0; s < m_context->sourceMesh.Count(); ++s) {
            const ModelMeshDataV66& mesh = *m_context->sourceMesh[s];
            if (!(mesh.geometry->verts.mesh.fvf & GR_FVF_POSITION))
                continue;
            for (uint32_t i = 0; i < mesh.seamVertIndicesCount; ++i) {
                const uint32_t v = ModelMergeLoad<uint32_t>(mesh.seamVertIndices + i);
                float p[3];
                ReadPosition(mesh, v, p);
                // Copies are compared with the first one only. With x at 0, 0.008 and 0.016, the
                // second joins the first, but the third is too far from it and starts an entry of
                // its own.
                if (PositionEntry* entry = m_hash.Find(p))
                    m_hash.Push(entry, v, s);
                else
                    m_firsts.Add(m_hash.Add(p, v, s));
            }
        }
    }
    void IndexTokens() {
        for (uint32_t m = 0; m < m_context->mergedMeshes.Count(); ++m) {
            const ModelMeshDataV66& mesh = *m_context->mergedMeshes[m];
            for (uint32_t b = 0; b < mesh.boneBindingsCount; ++b) {
                ModelMergeBindingNode*& node = m_tokens[mesh.boneBindings[b]];
                if (!node) {
                    node = ModelMergeTakeBindingNode();
                    node->token = mesh.boneBindings[b];
                }
                ModelMergeBindingRef* ref = ModelMergeTakeBindingRef();
                *ref = ModelMergeBindingRef{m, b, node->refs};
                // The newest ref goes to the front, so if a mesh binds the same token twice, Weld
                // finds the higher binding index.
                node->refs = ref;
            }
        }
    }
    void Weld(const PositionEntry& first) {
        ModelMeshDataV66& a = *m_context->mergedMeshes[m_context->sourceMerged[first.source]];
        const Layout la(a.geometry->verts.mesh.fvf);
        // Without skinning on the first copy there is nothing to hand on, and the whole group
        // stays as it is.
        if (!la.Skinned())
            return;
        // sourceBase is where the source's vertices begin in the merged mesh: base 24 and vertex 4
        // give merged vertex 28.
        const uint8_t* v0 = a.geometry->verts.mesh.vertices +
                            size_t{m_context->sourceBase[first.source] + first.vertex} * la.stride;
        for (const Occurrence* o = first.more; o; o = o->next) {
            const uint32_t bIndex = m_context->sourceMerged[o->source];
            ModelMeshDataV66& b = *m_context->mergedMeshes[bIndex];
            const Layout lb(b.geometry->verts.mesh.fvf);
            if (!lb.Skinned())
                continue;
            uint8_t* v1 = b.geometry->verts.mesh.vertices + size_t{m_context->sourceBase[o->source] + o->vertex} * lb.stride;
            if (la.frame != SEAM_NONE && lb.frame != SEAM_NONE)
                std::memcpy(v1 + lb.frame, v0 + la.frame, 12);
            for (int k = 0; k < 4; ++k) {
                const uint8_t bone = v0[la.group + k];
                ASSERTMSG(bone < a.boneBindingsCount || !a.boneBindingsCount, "srcBI[k] < mergedMesh->boneBindingCount");
                if (bone >= a.boneBindingsCount)
                    continue;
                // A bone index means something only within its own mesh, so it is translated by
                // token: index to token in the first mesh, then token to index in the other.
                ModelMergeBindingNode* const* node = m_tokens.Get(a.boneBindings[bone]);
                for (const ModelMergeBindingRef* ref = node ? (*node)->refs : nullptr; ref; ref = ref->next) {
                    if (ref->mergedMesh != bIndex)
                        continue;
                    ASSERTMSG(ref->bindingIndex <= 255, "xl->bindingIdx <= 255");
                    // The vertex stores a bone index in one byte, hence the limit of 255.
                    v1[lb.group + k] = static_cast<uint8_t>(ref->bindingIndex);
                    v1[lb.weights + k] = v0[la.weights + k];
                    break;
                }
            }
            uint8_t weights[4];
            std::memcpy(weights, v1 + lb.weights, 4);
            // A bone the other mesh does not bind leaves that slot with its old bone and weight,
            // so the sum can be off. Taking 200 from {200, 55} into {100, 155} gives {200, 155},
            // which becomes {144, 111}.
            ModelMergeNormalizeWeights(weights);
            std::memcpy(v1 + lb.weights, weights, 4);
        }
    }

    ModelMergeContext* m_context;
    CSeamHash m_hash;
    TArray<PositionEntry*> m_firsts{64};
    TDictionary<uint64_t, ModelMergeBindingNode*> m_tokens;
};

// A box corner or a position as one vector: a box grows by two vector
// operations per influence.
typedef float SeamVec4 __attribute__((vector_size(16)));

// Drops the bindings no weighted influence uses and renumbers the rest.
void CompactBindings(ModelMeshDataV66& mesh) {
    const Layout layout(mesh.geometry->verts.mesh.fvf);
    // Without positions no bounds could be computed, so such a mesh keeps its bindings unchanged.
    if (!layout.Skinned() || !layout.position)
        return;
    const uint32_t count = mesh.geometry->verts.vertexCount;
    const uint32_t bindings = mesh.boneBindingsCount;
    uint8_t* vertices = mesh.geometry->verts.mesh.vertices;
    // One slot for each value a bone byte can hold.
    uint32_t uses[256] = {};
    SeamVec4 lo[256], hi[256];
    for (unsigned i = 0; i < 256; ++i) {
        // An empty box starts inside out, so the first position replaces both corners.
        lo[i] = SeamVec4{INFINITY, INFINITY, INFINITY, 0.0f};
        hi[i] = SeamVec4{-INFINITY, -INFINITY, -INFINITY, 0.0f};
    }
    for (uint32_t v = 0; v < count; ++v) {
        const uint8_t* vertex = vertices + size_t{v} * layout.stride;
        // Three loads, not one over a half-written vector: that would stall.
        float xyz[3];
        std::memcpy(xyz, vertex, sizeof xyz);
        const SeamVec4 p = {xyz[0], xyz[1], xyz[2], 0.0f};
        for (int k = 0; k < 4; ++k) {
            // An influence without weight neither keeps a binding alive nor widens its box.
            if (!vertex[layout.weights + k])
                continue;
            const uint8_t bone = vertex[layout.group + k];
            ++uses[bone];
            // The comparison and the choice work on each component separately.
            lo[bone] = p < lo[bone] ? p : lo[bone];
            hi[bone] = p > hi[bone] ? p : hi[bone];
        }
    }
    // Indices past the bindings (none weighs on them) become 0.
    uint8_t remap[256];
    std::memset(remap, 0, sizeof remap);
    uint32_t n = 0;
    for (uint32_t i = 0; i < bindings; ++i) {
        // With only bindings 1 and 3 in use, 1 becomes 0 and 3 becomes 1. A dropped binding gets
        // the number kept so far, which only influences without weight will carry.
        remap[i] = static_cast<uint8_t>(n);
        if (!uses[i])
            continue;
        // Moving down in place is fine because n never passes i.
        mesh.boneBindings[n] = mesh.boneBindings[i];
        GrBoundData bound = {};
        float lengthSquared = 0.0f;
        for (int c = 0; c < 3; ++c) {
            bound.center[c] = (lo[i][c] + hi[i][c]) * 0.5f;
            bound.boxExtent[c] = (hi[i][c] - lo[i][c]) * 0.5f;
            lengthSquared += bound.boxExtent[c] * bound.boxExtent[c];
        }
        // The sphere encloses the box: half sizes of 15 on each axis give a radius of about 25.98.
        bound.sphereRadius = std::sqrt(lengthSquared);
        mesh.bounds[n] = bound;
        ++n;
    }
    ASSERTMSG(n <= bindings, "presentBoneCount <= mmd->boneBindingCount");
    mesh.boneBindingsCount = n;
    // The four indices of a vertex are read and written as one word.
    for (uint32_t v = 0; v < count; ++v) {
        uint8_t* bones = vertices + size_t{v} * layout.stride + layout.group;
        const uint32_t word = ModelMergeLoad<uint32_t>(bones);
        // Each byte returns to the shift it came from, so the result does not depend on byte
        // order.
        ModelMergeStore<uint32_t>(bones, uint32_t{remap[word & 0xFF]} | uint32_t{remap[(word >> 8) & 0xFF]} << 8 |
                                             uint32_t{remap[(word >> 16) & 0xFF]} << 16 |
                                             uint32_t{remap[word >> 24]} << 24);
    }
}

}  // namespace

// Scales the weights to a sum of exactly 255; all zeros stay zeros. Rounding down loses a little,
// which goes to the first weight that can take it: {100, 50, 50, 0} scales to {127, 63, 63, 0},
// and the missing 2 makes it {129, 63, 63, 0}.
void ModelMergeNormalizeWeights(uint8_t weights[4]) {
    const uint32_t sum = uint32_t{weights[0]} + weights[1] + weights[2] + weights[3];
    if (sum == 255 || sum == 0)
        return;
    const float factor = 255.0f / static_cast<float>(sum);
    int total = 0;
    for (int k = 0; k < 4; ++k) {
        const float scaled = std::min(std::max(static_cast<float>(weights[k]) * factor, 0.0f), 255.0f);
        weights[k] = static_cast<uint8_t>(scaled);
        total += weights[k];
    }
    const int d = 255 - total;
    if (!d)
        return;
    for (int k = 0; k < 4; ++k) {
        const int w = weights[k] + d;
        // Zero weights are passed over, or an unused influence would start to pull on the vertex.
        if (weights[k] && w >= 0 && w <= 255) {
            weights[k] = static_cast<uint8_t>(w);
            return;
        }
    }
}

// The weld must come first. It relies on binding indices that the compaction renumbers, and it can
// put weight on a binding that would otherwise have been dropped.
void ModelMergeWeldSeams(ModelMergeContext* context) {
    {
        CWeld weld(context);
        weld.Run();
    }
    for (ModelMeshDataV66* mesh : context->mergedMeshes)
        CompactBindings(*mesh);
}
