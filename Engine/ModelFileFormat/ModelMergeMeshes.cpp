// Merged meshes: the meshes of one bin are taken in batches whose bone
// bindings fit 64 (unless one mesh alone brings more), each batch becomes
// one mesh in a common vertex format with its indices, reduced levels,
// morph targets and remapped bone indices; morph weights can be baked in.

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"

namespace {

// Stands for "the format lacks this component" wherever OffsetOf returns a byte offset, so callers
// compare with it before touching a vertex.
constexpr uint32_t MESH_NONE = 0xFFFFFFFF;
// ModelMergeFormat swaps these three for one tangent frame, and only when the combined format has
// them all.
constexpr uint32_t NTB = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
// Merged meshes have fewer than 255 bindings: this byte is no binding.
constexpr uint8_t NO_BONE = 0xFF;

// Weights or bone indices alone are enough to count as skinned; Combine treats a source with
// neither as rigid.
bool Skinned(uint32_t fvf) { return fvf & (GR_FVF_WEIGHTS | GR_FVF_GROUP); }
uint32_t OffsetOf(uint32_t fvf, uint32_t bit) { return (fvf & bit) ? ModelVertexElementOffset(fvf, bit) : MESH_NONE; }

// The index list a source gives merged level `level`: its own list of that
// level, else the nearest coarser one it has, else its main list.
const ModelMeshIndexDataV1& LevelList(const ModelMeshGeometryV1& geometry, uint32_t level) {
    if (geometry.lodsCount == 0)
        return geometry.indices;
    // A level past the end is clamped to the last list: with one reduced list, levels 0 and 1 both
    // yield lods[0].
    return geometry.lods[level < geometry.lodsCount ? level : geometry.lodsCount - 1];
}

// Running sums of the batch being filled. They let Run refuse a mesh before anything is written,
// so that the 16-bit index sums in Combine hold. The two slots cover at most two reduced levels,
// as do the level cursors in Combine.
struct BatchTotals {
    uint32_t vertices = 0;
    uint32_t levels = 0;
    uint32_t levelIndices[2] = {};

    // Whether the mesh fits beside what the batch holds.
    bool Fits(const ModelMeshGeometryV1& g) const {
        if (vertices + g.verts.vertexCount >= MODEL_MERGE_MAX_WORD)
            return false;
        const uint32_t lods = g.lodsCount;
        const uint32_t newLevels = std::max(levels, lods);
        // Tests just the levels the merged mesh would have. A source without reduced lists counts
        // with its main list here, because that is what Combine will copy for it.
        for (uint32_t l = 0; l < newLevels; ++l)
            if (levelIndices[l] + LevelList(g, l).indicesCount >= MODEL_MERGE_MAX_WORD)
                return false;
        return true;
    }
    void Add(const ModelMeshGeometryV1& g) {
        vertices += g.verts.vertexCount;
        const uint32_t lods = g.lodsCount;
        levels = std::max(levels, lods);
        // Both slots grow even when the mesh has no reduced levels. If a mesh of 300 indices and
        // no levels is followed by one with a level of 100, slot 0 must already hold 300, since
        // the merged level will have 400.
        for (uint32_t l = 0; l < 2; ++l)
            levelIndices[l] += LevelList(g, l).indicesCount;
    }
};

// Gathers meshes of one bin until the next would bring too many bindings, then writes them out as
// one merged mesh and starts again empty. Binding nodes are borrowed from the shared supply and
// sit either in m_list, in use, or in m_spare, waiting for reuse. The bin is held by reference and
// must outlive the batch.
class CBatch {
public:
    CBatch(ModelMergeContext* context, const ModelMergeBin& bin) : m_context(context), m_bin(bin), m_dictionary(256) {
        m_list.SetAlloc(64);
        m_spare.SetAlloc(128);
    }
    // A node is in one of the two lists and not both, so handing back both returns each borrowed
    // node once.
    ~CBatch() {
        ModelMergeReturnBindingNodes(m_list.Data(), m_list.Count());
        ModelMergeReturnBindingNodes(m_spare.Data(), m_spare.Count());
    }
    void Run();

private:
    void Close();
    void DropNewest(unsigned count);
    void Combine();

    ModelMergeContext* m_context;
    const ModelMergeBin& m_bin;
    // Finds by token the same nodes that m_list holds by position. The two must change together,
    // because node->index is the position in m_list that ends up in the vertices.
    TDictionary<uint64_t, ModelMergeBindingNode*> m_dictionary;
    TArray<ModelMergeBindingNode*> m_list;
    TArray<ModelMergeBindingNode*> m_spare;
    TArray<ModelMergeMeshEntry> m_meshes;
    BatchTotals m_totals;
};

// Adds a mesh's unknown bindings first and accepts the mesh afterwards, so a refusal at either
// test has to undo those additions through DropNewest.
void CBatch::Run() {
    for (const ModelMergeMeshEntry& entry : m_bin.meshes) {
        const ModelMeshDataV66& mesh = *entry.mesh;
        // Counts the nodes this mesh has put at the tail of m_list, which is what DropNewest needs
        // to take back exactly those.
        unsigned added = 0;
        for (uint32_t b = 0; b < mesh.boneBindingsCount; ++b) {
            const uint64_t token = mesh.boneBindings[b];
            if (m_dictionary.Lookup(token))
                continue;
            // A mesh that starts an empty batch may pass the limit, as no further split would help
            // it. Otherwise the batch closes: with 60 bindings held and a mesh bringing 6 new
            // ones, four go in, the fifth finds 64, the four are dropped and a merged mesh with 60
            // is written.
            if (m_list.Count() >= MODEL_MERGE_BATCH_BINDINGS && m_meshes.Count()) {
                // The batch is full: this mesh starts the next one.
                DropNewest(added);
                // Must follow DropNewest, or the merged mesh would list bindings of a mesh it does
                // not contain.
                Close();
                added = 0;
                // The loop's increment wraps this to 0, so the mesh is scanned again from its
                // first binding against the emptied dictionary. This cannot repeat for the same
                // mesh, because m_meshes is now empty.
                b = static_cast<uint32_t>(-1);
                continue;
            }
            ModelMergeBindingNode* node = m_spare.Count() ? m_spare.Pop() : ModelMergeTakeBindingNode();
            // Taken before the node is added, so it equals the node's position in m_list.
            node->index = m_list.Count();
            node->token = token;
            node->refs = nullptr;
            // An inside-out box means "no box yet": the first real corner replaces the infinities,
            // and Combine recognizes an untouched node by its minimum lying above its maximum.
            for (int i = 0; i < 3; ++i) {
                node->maxCorner[i] = -INFINITY;
                node->minCorner[i] = INFINITY;
            }
            // A mesh may have fewer bounds than bindings; the bindings beyond them keep the
            // inside-out box.
            if (b < mesh.boundsCount) {
                const GrBoundData bound = mesh.bounds[b];
                for (int i = 0; i < 3; ++i) {
                    node->minCorner[i] = std::min(node->minCorner[i], bound.center[i] - bound.boxExtent[i]);
                    node->maxCorner[i] = std::max(node->maxCorner[i], bound.center[i] + bound.boxExtent[i]);
                }
            }
            m_list.Add(node);
            m_dictionary.Add(token, node);
            ++added;
        }
        // Tested after the bindings went in, so a mesh left out must give back the ones it added,
        // or the merged mesh would carry bindings that no vertex uses.
        if (!DATA_CHECK_OK(m_totals.Fits(*mesh.geometry),
                           "model merge: part %u: a mesh of %u vertices left out, its merged mesh would pass 16-bit indices",
                           entry.part, mesh.geometry->verts.vertexCount)) {
            DropNewest(added);
            continue;
        }
        m_meshes.Add(entry);
        m_totals.Add(*mesh.geometry);
    }
    // Writes the last batch, which no full dictionary has closed. The test matters for an empty
    // bin or one whose meshes were all left out, as Combine reads m_meshes[0].
    if (m_meshes.Count())
        Close();
}

// Takes nodes from the tail, so the indices of those that remain still match their positions. The
// count must cover only nodes added since the last accepted mesh.
void CBatch::DropNewest(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        ModelMergeBindingNode* node = m_list.Pop();
        m_dictionary.Remove(node->token);
        m_spare.Add(node);
    }
}

// Combine reads the list, the dictionary and the meshes, so it has to run before they are emptied.
// The nodes then move to the spare list, from which Run refills the next batch.
void CBatch::Close() {
    Combine();
    for (ModelMergeBindingNode* node : m_list)
        m_spare.Add(node);
    m_list.Clear();
    m_dictionary.Clear();
    m_meshes.Clear();
    m_totals = BatchTotals{};
}

// Works in two passes: the first sums sizes and collects the formats in use, the second writes the
// sources one after another, each shifted by the number of vertices before it. Requires at least
// one mesh, which both calls of Close ensure.
void CBatch::Combine() {
    ModelMergeContext& c = *m_context;
    const uint32_t flags = c.flags;
    // When baking, the merged mesh gets no morph targets; ModelMergeBakeMorphs later reads them
    // from the sources recorded near the end of the source loop.
    const bool bake = flags & MODEL_MERGE_BAKE_MORPHS;
    auto* mesh = c.New<ModelMeshDataV66>();
    auto* geometry = c.New<ModelMeshGeometryV1>();
    mesh->geometry = geometry;

    uint32_t totalVertices = 0, totalIndices = 0, combined = 0, levels = 0, morphs = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        mesh->minBound[i] = INFINITY;
        mesh->maxBound[i] = -INFINITY;
    }
    for (const ModelMergeMeshEntry& e : m_meshes) {
        const ModelMeshGeometryV1& g = *e.mesh->geometry;
        totalVertices += g.verts.vertexCount;
        totalIndices += g.indices.indicesCount;
        // Collects every component that some source has; ModelMergeFormat turns this union into a
        // usable format.
        combined |= g.verts.mesh.fvf;
        const uint32_t lods = g.lodsCount;
        levels = std::max(levels, lods);
        morphs += e.mesh->morphTargetsCount;
        for (int i = 0; i < 3; ++i) {
            const float lo = e.mesh->minBound[i], hi = e.mesh->maxBound[i];
            if (lo < mesh->minBound[i])
                mesh->minBound[i] = lo;
            if (hi > mesh->maxBound[i])
                mesh->maxBound[i] = hi;
        }
    }
    const uint32_t fvf = ModelMergeFormat(combined, m_list.Count() != 0, flags);
    const uint32_t stride = GrFvfCalcStride(fvf);
    const uint32_t groupAt = OffsetOf(fvf, GR_FVF_GROUP);
    const uint32_t weightAt = OffsetOf(fvf, GR_FVF_WEIGHTS);
    // The size is computed in size_t, and the extra byte keeps the request above zero even for a
    // batch without vertices.
    auto* vertices = static_cast<uint8_t*>(c.heap->AllocAligned(size_t{stride} * totalVertices + 1, 8));
    uint16_t* indices = c.New<uint16_t>(totalIndices);
    geometry->verts.vertexCount = totalVertices;
    geometry->verts.mesh.fvf = fvf;
    // Despite its name this field takes a size in bytes, not a number of vertices.
    geometry->verts.mesh.verticesCount = stride * totalVertices;
    geometry->verts.mesh.vertices = vertices;
    geometry->indices.indicesCount = totalIndices;
    geometry->indices.indices = indices;
    geometry->lodsCount = levels;
    geometry->lods = c.New<ModelMeshIndexDataV1>(levels);
    if (!bake) {
        mesh->morphTargetsCount = morphs;
        mesh->morphTargets = c.New<ModelMeshMorphTargetV66>(morphs);
    }
    // Sums with the same LevelList choice that the copying loop makes, so the cursors in levelAt
    // end exactly at these counts.
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t count = 0;
        for (const ModelMergeMeshEntry& e : m_meshes)
            count += LevelList(*e.mesh->geometry, l).indicesCount;
        geometry->lods[l].indicesCount = count;
        geometry->lods[l].indices = c.New<uint16_t>(count);
    }

    // The position the merged mesh will get when it is added at the end of this function. Nothing
    // may be added to mergedMeshes in between, or the recorded sources would point at another
    // mesh.
    const uint32_t mergedIndex = c.mergedMeshes.Count();
    uint32_t vb = 0, written = 0, morphAt = 0;
    uint32_t levelAt[2] = {};
    TModelLocalArray<uint8_t, 128> remap;
    for (const ModelMergeMeshEntry& e : m_meshes) {
        const ModelMeshDataV66& source = *e.mesh;
        const ModelMeshGeometryV1& g = *source.geometry;
        const uint32_t count = g.verts.vertexCount;
        const uint32_t bindings = source.boneBindingsCount;
        remap.SetCount(bindings);
        // Run added each of these bindings, or found it present, before it accepted the mesh, so
        // the lookup must succeed.
        for (uint32_t b = 0; b < bindings; ++b) {
            ModelMergeBindingNode* const* node = m_dictionary.Get(source.boneBindings[b]);
            ASSERTMSG(node, "boneBinding");
            remap[b] = static_cast<uint8_t>((*node)->index);
        }
        // Conversion comes first because the loops below edit bone indices and weights in place,
        // using offsets of the merged format.
        ConvertFvf(vertices, vb, fvf, g.verts.mesh.vertices, g.verts.mesh.fvf, count, nullptr, 0, nullptr, false, 0);
        // Targets are carried over source by source, without joining those of the same name. Their
        // entries are copied because the indices get rewritten and the source must stay as it is.
        for (uint32_t t = 0; !bake && t < source.morphTargetsCount; ++t) {
            const ModelMeshMorphTargetV66& from = source.morphTargets[t];
            ModelMeshMorphTargetV66& to = mesh->morphTargets[morphAt++];
            to.mesh = from.mesh;
            to.positionsCount = from.positionsCount;
            to.positions = c.Copy(from.positions, from.positionsCount);
            to.normalsCount = from.normalsCount;
            to.normals = c.Copy(from.normals, from.normalsCount);
            // Source indices count from the source's own first vertex: with 500 vertices before
            // it, entry 12 becomes 512.
            for (uint32_t i = 0; i < to.positionsCount; ++i)
                to.positions[i].index = static_cast<uint16_t>(to.positions[i].index + vb);
            for (uint32_t i = 0; i < to.normalsCount; ++i)
                to.normals[i].index = static_cast<uint16_t>(to.normals[i].index + vb);
        }
        const uint32_t sourceFvf = g.verts.mesh.fvf;
        // Without bone indices in the merged format, for instance when the batch has no bindings
        // and no source was skinned, there is nothing to translate.
        if (groupAt != MESH_NONE) {
            const uint32_t sourceWeights = OffsetOf(sourceFvf, GR_FVF_WEIGHTS);
            // Every byte value's merged index (0 past the source's bindings)
            // and whether it keeps its weight.
            uint8_t table[256], kept[256];
            std::memset(table, 0, sizeof table);
            std::memset(kept, 0, sizeof kept);
            for (uint32_t b = 0; b < bindings; ++b) {
                const bool bound = remap[b] != NO_BONE;
                table[b] = bound ? remap[b] : 0;
                kept[b] = bound ? 0xFF : 0;
            }
            // From here on only this source's vertices are touched; earlier sources already hold
            // merged indices and must not be translated twice.
            uint8_t* const first = vertices + size_t{vb} * stride;
            if (Skinned(sourceFvf)) {
                // Four indices as one word; an index past the bindings
                // becomes 0 and loses its weight. A source with bone indices
                // but no weights leans on its first.
                const bool leanOnFirst = sourceWeights == MESH_NONE;
                for (uint32_t v = 0; v < count; ++v) {
                    uint8_t* vertex = first + size_t{v} * stride;
                    const uint32_t word = ModelMergeLoad<uint32_t>(vertex + groupAt);
                    uint32_t out = 0, keep = 0;
                    // With three bindings remapped to 5, 0 and 9, the word 0x07020100 becomes
                    // 0x00090005 and keep becomes 0x00FFFFFF: byte 7 is past the bindings, so its
                    // index turns to 0 and its weight is masked out.
                    for (unsigned k = 0; k < 4; ++k) {
                        const uint32_t b = (word >> (8 * k)) & 0xFF;
                        out |= uint32_t{table[b]} << (8 * k);
                        keep |= uint32_t{kept[b]} << (8 * k);
                    }
                    ModelMergeStore<uint32_t>(vertex + groupAt, out);
                    // 0xFF in the lowest byte gives the full weight to the first index, the one
                    // read with k = 0, and none to the other three.
                    if (weightAt != MESH_NONE)
                        ModelMergeStore<uint32_t>(vertex + weightAt,
                                                  leanOnFirst ? 0xFFu : ModelMergeLoad<uint32_t>(vertex + weightAt) & keep);
                }
            } else {
                // A rigid mesh follows the bone of its first binding.
                const uint8_t bone = bindings ? remap[0] : 0;
                for (uint32_t v = 0; v < count; ++v) {
                    uint8_t* vertex = first + size_t{v} * stride;
                    // All four indices name the same bone, while the weight below goes to the
                    // first alone.
                    std::memset(vertex + groupAt, bone, 4);
                    if (weightAt != MESH_NONE)
                        ModelMergeStore<uint32_t>(vertex + weightAt, 0xFFu);
                }
            }
        }
        // The sum stays within 16 bits because BatchTotals::Fits held the batch's vertex count
        // under the limit.
        for (uint32_t i = 0; i < g.indices.indicesCount; ++i)
            indices[written++] = static_cast<uint16_t>(ModelMergeLoad<uint16_t>(g.indices.indices + i) + vb);
        // Runs over the merged mesh's levels, not the source's, so a source with fewer levels
        // still appears in each of them.
        for (uint32_t l = 0; l < levels; ++l) {
            const ModelMeshIndexDataV1& list = LevelList(g, l);
            for (uint32_t i = 0; i < list.indicesCount; ++i)
                geometry->lods[l].indices[levelAt[l]++] =
                    static_cast<uint16_t>(ModelMergeLoad<uint16_t>(list.indices + i) + vb);
        }
        // Three parallel arrays, one entry per source, which ModelMergeBakeMorphs walks together.
        // The source is kept by pointer, so it must stay alive until the bake, and its base must
        // be stored before vb moves on.
        c.sourceMerged.Add(mergedIndex);
        c.sourceBase.Add(static_cast<uint16_t>(vb));
        c.sourceMesh.Add(&source);
        vb += count;
    }
    ASSERTMSG(written == totalIndices, "pi == destIndexData->indices + totalIndexCount");
    ASSERTMSG(vb == totalVertices, "pv == destVertexData->vertices + totalVertexCount * vertexSize");

    // The first mesh lends its material name to the whole merged mesh, while the material index
    // comes from the bin.
    const ModelMeshDataV66& first = *m_meshes[0].mesh;
    mesh->materialName = c.narrow.Get(first.materialName);
    mesh->materialIndex = m_bin.materialIndex;
    const uint32_t bindingCount = m_list.Count();
    mesh->boneBindingsCount = bindingCount;
    mesh->boneBindings = c.New<uint64_t>(bindingCount);
    mesh->boundsCount = bindingCount;
    mesh->bounds = c.New<GrBoundData>(bindingCount);
    // Bindings are written in the order of node->index, which the vertices now hold; any other
    // order would tie vertices to the wrong bones.
    for (uint32_t b = 0; b < bindingCount; ++b) {
        const ModelMergeBindingNode& node = *m_list[b];
        ASSERTMSG(node.index == b, "binding->index == index");
        mesh->boneBindings[b] = node.token;
        GrBoundData bound = {};
        // A binding no source gave a box for keeps an empty bound.
        if (node.minCorner[0] <= node.maxCorner[0]) {
            float lengthSquared = 0.0f;
            for (int i = 0; i < 3; ++i) {
                // Turns corners back into center and half size: -1 and 3 give center 1 and extent
                // 2.
                bound.center[i] = (node.minCorner[i] + node.maxCorner[i]) * 0.5f;
                bound.boxExtent[i] = (node.maxCorner[i] - node.minCorner[i]) * 0.5f;
                lengthSquared += bound.boxExtent[i] * bound.boxExtent[i];
            }
            // The radius is half the box's diagonal, so the sphere reaches its corners: extents 3,
            // 4 and 0 give 5.
            bound.sphereRadius = std::sqrt(lengthSquared);
        }
        mesh->bounds[b] = bound;
    }
    c.mergedMeshes.Add(mesh);
}

// A vector shorter than about 1e-6 becomes zero instead of being divided by a length near zero.
void MeshNormalize(float v[3]) {
    const float lengthSquared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (lengthSquared < 1e-12f) {
        v[0] = v[1] = v[2] = 0.0f;
        return;
    }
    const float scale = 1.0f / std::sqrt(lengthSquared);
    for (int i = 0; i < 3; ++i)
        v[i] *= scale;
}

}  // namespace

// Turns the union of the sources' formats into the one format they are all converted to. The steps
// widen and never narrow a component, so a source in a smaller form is expanded to the larger one.
uint32_t ModelMergeFormat(uint32_t combined, bool hasBindings, uint32_t flags) {
    uint32_t fvf = combined;
    // Of two forms of one component the full one wins: the OR of sources in
    // different forms is otherwise no format at all.
    if (fvf & GR_FVF_POSITION)
        fvf &= ~GR_FVF_POSITION_COMPRESSED;
    if (fvf & GR_FVF_NORMAL)
        fvf &= ~GR_FVF_NORMAL_COMPRESSED;
    if (fvf & GR_FVF_TANGENT_FRAME)
        fvf &= ~GR_FVF_TANGENT_FRAME_11_11_10;
    if (fvf & GR_FVF_TEXCOORD_SET) {
        // Half sets become float sets.
        const unsigned halves = GR_FVF_TEXCOORD_COUNT_F16(fvf);
        fvf &= ~GR_FVF_TEXCOORD_F16_BITS;
        // One float bit per half set, counted up from bit 8: two half sets give 0x300. Float sets
        // already present stay, so the result has as many sets as the larger of the two.
        fvf |= ((1u << halves) - 1u) << 8;
    }
    if ((fvf & NTB) == NTB)
        fvf = (fvf & ~NTB) | GR_FVF_TANGENT_FRAME;
    // One skinned layout has to serve rigid sources as well, once there are bindings to follow.
    // Combine then fills the added indices and weights for them.
    if (hasBindings && !(fvf & GR_FVF_GROUP) && !(flags & MODEL_MERGE_NEVER_UPCAST)) {
        LogPrintfA(LOG_PERF, "Upcasting vertices from rigid to skinned during mesh combine.");
        fvf |= GR_FVF_WEIGHTS | GR_FVF_GROUP;
    }
    return fvf;
}

// The batch lives only for this call, and its destructor hands the borrowed nodes back on return.
void ModelMergeSplitBin(ModelMergeContext* context, const ModelMergeBin& bin) {
    CBatch batch(context, bin);
    batch.Run();
}

// Adds weighted deltas to the merged vertices in place, so it must run after the bins are merged
// and only once; a second run would add the deltas again.
void ModelMergeBakeMorphs(ModelMergeContext* context, uint32_t weightCount, const ModelMergeMorphWeight* weights) {
    for (uint32_t s = 0; s < context->sourceMesh.Count(); ++s) {
        const ModelMeshDataV66& source = *context->sourceMesh[s];
        ModelMeshDataV66& merged = *context->mergedMeshes[context->sourceMerged[s]];
        const uint32_t fvf = merged.geometry->verts.mesh.fvf;
        if (!(fvf & GR_FVF_POSITION))
            continue;  // compressed positions take no deltas
        const uint32_t stride = GrFvfCalcStride(fvf);
        const uint32_t normalAt = OffsetOf(fvf, GR_FVF_NORMAL);
        const uint32_t frameAt = OffsetOf(fvf, GR_FVF_TANGENT_FRAME);
        // The normal branch below excludes the frame branch, so a vertex with both would have its
        // frame left behind.
        ASSERTMSG(normalAt == MESH_NONE || frameAt == MESH_NONE, "normalOffset == (unsigned)-1 || frameOffset == (unsigned)-1");
        uint8_t* vertices = merged.geometry->verts.mesh.vertices;
        const uint32_t vb = context->sourceBase[s];
        for (uint32_t w = 0; w < weightCount; ++w) {
            const ModelMergeMorphWeight record = weights[w];
            // The search goes on after a match, so several targets of the same name in one source
            // all take effect.
            for (uint32_t t = 0; t < source.morphTargetsCount; ++t) {
                const ModelMeshMorphTargetV66& target = source.morphTargets[t];
                if (target.mesh != record.mesh)
                    continue;
                for (uint32_t i = 0; i < target.positionsCount; ++i) {
                    const ModelMeshMorphVertV66 entry = target.positions[i];
                    // The source's own targets are read here, whose indices were never shifted, so
                    // the base is added now. The position is taken from the very start of the
                    // vertex.
                    uint8_t* at = vertices + size_t{vb + entry.index} * stride;
                    float p[3];
                    std::memcpy(p, at, sizeof p);
                    // Deltas from several weight records add up: weight 0.5 with a vector
                    // component of 2 moves the vertex by 1.
                    for (int k = 0; k < 3; ++k)
                        p[k] += record.weight * entry.vector[k];
                    std::memcpy(at, p, sizeof p);
                }
                for (uint32_t i = 0; i < target.normalsCount; ++i) {
                    const ModelMeshMorphVertV66 entry = target.normals[i];
                    uint8_t* vertex = vertices + size_t{vb + entry.index} * stride;
                    const float delta[3] = {record.weight * entry.vector[0], record.weight * entry.vector[1],
                                            record.weight * entry.vector[2]};
                    if (normalAt != MESH_NONE) {
                        float n[3];
                        std::memcpy(n, vertex + normalAt, sizeof n);
                        for (int k = 0; k < 3; ++k)
                            n[k] += delta[k];
                        // Normalized after each delta, so a later delta acts on a unit normal
                        // rather than on the raw sum.
                        MeshNormalize(n);
                        std::memcpy(vertex + normalAt, n, sizeof n);
                    } else if (frameAt != MESH_NONE) {
                        uint32_t frame[3];
                        std::memcpy(frame, vertex + frameAt, sizeof frame);
                        ModelTangentFrameApplyNormalDelta(delta, frame, true);
                        std::memcpy(vertex + frameAt, frame, sizeof frame);
                    }
                }
            }
        }
    }
}
