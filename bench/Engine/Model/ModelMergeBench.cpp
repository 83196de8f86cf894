// Model merging.
//
// ModelMerge: the merge of 8 part models (two skinned meshes of 1,500
// vertices each, 24 bones, two materials of which one is shared by all
// parts), read back from the writer, into one merged model, against a
// memcpy of the parts' vertex and index bytes: the floor of any merge that
// moves each byte once.
//
// ModelMergeVsFloor: the same merge against a plain loop doing only what a
// merge must do for each vertex and index of these parts: the vertex moved
// into the merged buffer (one format here, so a copy), its four bone indices
// remapped through a table, the indices rebased, each seam vertex's position
// hashed and looked up among the seams before it, and the binding
// compaction's pass (which bindings a weight uses, and their boxes). What the
// ratio shows above 1 is everything else: batching, bindings, materials,
// names, bookkeeping.
//
// MaterialDedup: the merge's material list (a 32-bit hash of the fields
// that make a material, a linear scan of the hashes, a copy of each new
// material with its arrays and interned names) against std::unordered_map
// keyed by the whole record's bytes (names, flags, textures, constants),
// over 64 materials of which 16 are distinct.
//
// MaterialDedupVsFloor: the same list against the work its identity rule
// forces: the engine's byte-table hash (one dependent table load a byte)
// over each material's bytes, laid out beforehand.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Collections/Hash.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"
#include "Services/Token/Token.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Writes eight small model files in memory, opens them through the pack reader, and times the
// merge against two hand-written loops that walk the same records; a second group does the same
// for the material list. Parts, Materials and MaterialKeys each build their data on the first call
// and keep it in a function static, so the benchmarks share one set of records and must only read
// them. Each timed pass starts from an emptied heap, table or cache, because state left from the
// pass before would turn new entries into repeats.
constexpr unsigned MERGE_PARTS = 8;
// The merged mesh has 8 x 2 x 1500 = 24000 vertices, which 16-bit indices can still address.
// Raising the parts or vertices past 65536 in total would make the rebased indices in MergeFloor
// wrap.
constexpr uint32_t MERGE_VERTICES = 1500;
// Mesh names its bones with one letter from 'a' on, so 24 ends at 'x'; more than 26 would run past
// the letters.
constexpr uint32_t MERGE_BONES = 24;
// Mesh and MergeFloor reach into a vertex by fixed offsets: the position at 0, four weight bytes
// at 12 and four bone indices at 16. A change of format that moves these fields must change those
// offsets too.
constexpr uint32_t MERGE_FVF = GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORD_SET;

const char16_t* Name(CModelFileBuilder& b, const std::string& text) {
    // Widens the text one char at a time, which is right only for ASCII, as the names here are.
    std::u16string wide(text.begin(), text.end());
    return b.Wide(wide.c_str());
}

// Two calls with the same file name give separate records with equal contents; the flag, order and
// constant values set here do not depend on the name. Only the three file names tell materials
// apart, so a repeat has to be found by content and not by address.
ModelMaterialDataV65* Material(CModelFileBuilder& b, const std::string& file) {
    auto* m = b.New<ModelMaterialDataV65>();
    m->filename = Name(b, "Materials/" + file + ".tmat");
    m->sortOrder = 3;
    m->texturesCount = 2;
    m->textures = b.New<ModelTextureDataV65>(2);
    m->textures[0].filename = Name(b, "Textures/" + file + "_d.ttex");
    m->textures[1].filename = Name(b, "Textures/" + file + "_n.ttex");
    m->constantsCount = 2;
    m->constants = b.New<ModelConstantDataV65>(2);
    m->constants[1].value[0] = 0.5f;
    return m;
}

// Lays the vertices on a grid 40 wide and joins them as a run of overlapping triangles. The
// positions depend on the part but not on the material, so the two meshes of one part coincide,
// and each seam vertex of the second has a match in the first.
ModelMeshDataV66* Mesh(CModelFileBuilder& b, unsigned part, uint32_t material) {
    const uint32_t stride = GrFvfCalcStride(MERGE_FVF);
    auto* g = b.New<ModelMeshGeometryV1>();
    g->verts.vertexCount = MERGE_VERTICES;
    g->verts.mesh.fvf = MERGE_FVF;
    // This count is in bytes, not vertices; PartBytes and MergePeer use it as a byte size.
    g->verts.mesh.verticesCount = stride * MERGE_VERTICES;
    g->verts.mesh.vertices = b.New<uint8_t>(stride * MERGE_VERTICES);
    for (uint32_t v = 0; v < MERGE_VERTICES; ++v) {
        uint8_t* vertex = g->verts.mesh.vertices + v * stride;
        // Parts stand 100 apart and are 40 wide, so they never touch. Vertex 85 of part 2 lies at
        // x = 200 + 5 = 205, y = 2.
        const float p[3] = {static_cast<float>(part * 100 + v % 40), static_cast<float>(v / 40), 0.0f};
        std::memcpy(vertex, p, 12);
        // The two weights add up to 255, the full range of a byte.
        vertex[12] = 200;
        vertex[13] = 55;
        // Each vertex hangs on a bone and the one after it, wrapping at the end: vertex 23 uses
        // bones 23 and 0.
        vertex[16] = static_cast<uint8_t>(v % MERGE_BONES);
        vertex[17] = static_cast<uint8_t>((v + 1) % MERGE_BONES);
    }
    // 1500 vertices give 1498 triangles, (t, t + 1, t + 2), and so 4494 indices, the highest being
    // 1499.
    const uint32_t indices = (MERGE_VERTICES - 2) * 3;
    g->indices.indicesCount = indices;
    g->indices.indices = b.New<uint16_t>(indices);
    for (uint32_t t = 0; t + 2 < MERGE_VERTICES; ++t)
        for (uint32_t k = 0; k < 3; ++k)
            g->indices.indices[3 * t + k] = static_cast<uint16_t>(t + k);
    auto* m = b.New<ModelMeshDataV66>();
    m->geometry = g;
    m->materialIndex = material;
    m->materialName = b.Text("part");
    m->boneBindingsCount = m->boundsCount = MERGE_BONES;
    m->boneBindings = b.New<uint64_t>(MERGE_BONES);
    m->bounds = b.New<GrBoundData>(MERGE_BONES);
    for (uint32_t i = 0; i < MERGE_BONES; ++i) {
        char name[8] = {'b', 'o', 'n', 'e', static_cast<char>('a' + i), 0};
        // Every mesh lists the same bone names in the same order, which is why MergeFloor can
        // remap with a table that leaves these indices as they are.
        m->boneBindings[i] = Token64(name).Bits();
    }
    m->seamVertIndicesCount = 8;
    m->seamVertIndices = b.New<uint32_t>(8);
    for (uint32_t i = 0; i < 8; ++i)
        m->seamVertIndices[i] = i * 5;
    return m;
}

// Keeps the file bytes together with the pack opened on them and the two records locked in it. The
// pack is neither released nor unlocked here, so modl and geom can be used for as long as the
// benchmarks run.
struct Part {
    std::vector<uint8_t> image;
    IPackFile* pack = nullptr;
    const ModelFileDataV65* modl = nullptr;
    const ModelFileGeometryV1* geom = nullptr;
};

std::vector<std::unique_ptr<Part>>& Parts() {
    static std::vector<std::unique_ptr<Part>> parts = [] {
        BenchPlatformStartup();
        std::vector<std::unique_ptr<Part>> made;
        for (unsigned p = 0; p < MERGE_PARTS; ++p) {
            CModelFileBuilder b(PACK_BITNESS_64);
            auto* modl = b.New<ModelFileDataV65>();
            modl->permutationsCount = 1;
            modl->permutations = b.New<ModelPermutationDataV65>();
            modl->permutations[0].materialsCount = 2;
            modl->permutations[0].materials = b.New<ModelMaterialDataV65*>(2);
            // "skin" is the same in all parts and "armour0" to "armour7" differ, so the 16
            // materials brought in come down to 9 distinct ones.
            modl->permutations[0].materials[0] = Material(b, "skin");
            modl->permutations[0].materials[1] = Material(b, "armour" + std::to_string(p));
            auto* geom = b.New<ModelFileGeometryV1>();
            geom->meshesCount = 2;
            geom->meshes = b.New<ModelMeshDataV66*>(2);
            geom->meshes[0] = Mesh(b, p, 0);
            geom->meshes[1] = Mesh(b, p, 1);
            ModelFileContent content;
            content.Set(MODEL_CHUNK_MODL, modl);
            content.Set(MODEL_CHUNK_GEOM, geom);
            TArray<uint8_t> bytes;
            ModelFileWrite(content, PACK_BITNESS_64, &bytes);
            auto part = std::make_unique<Part>();
            part->image.assign(bytes.begin(), bytes.end());
            part->pack = PackFileCreate(0, bytes.Count(), part->image.data());
            // The filters run before the locks below, which each ask for one fixed chunk version.
            ModelFileApplyChunkFilters(part->pack);
            uint32_t size;
            part->modl = static_cast<const ModelFileDataV65*>(part->pack->LockChunk(MODEL_CHUNK_MODL, MODEL_VERSION_MODL, &size));
            part->geom = static_cast<const ModelFileGeometryV1*>(part->pack->LockChunk(MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM, &size));
            // Only the unique_ptr moves; the Part itself stays where it is while the vector grows.
            made.push_back(std::move(part));
        }
        return made;
    }();
    return parts;
}

size_t PartBytes() {
    size_t bytes = 0;
    for (const auto& part : Parts())
        for (uint32_t m = 0; m < part->geom->meshesCount; ++m) {
            const ModelMeshGeometryV1& g = *part->geom->meshes[m]->geometry;
            // Vertices are already counted in bytes, while the indices are 16-bit units and need
            // the factor 2.
            bytes += g.verts.mesh.verticesCount + 2u * g.indices.indicesCount;
        }
    return bytes;
}

void MergeVl(benchmark::State& state) {
    // The two lists run in parallel: entry i of each comes from the same part.
    std::vector<const ModelFileDataV65*> modl;
    std::vector<const ModelFileGeometryV1*> geom;
    for (const auto& part : Parts()) {
        modl.push_back(part->modl);
        geom.push_back(part->geom);
    }
    CTempHeap heap(65536, 1, 0);
    for (auto _ : state) {
        ModelFileDataV65* data = nullptr;
        ModelFileGeometryV1* geometry = nullptr;
        ModelFileMergeData(&heap, MERGE_PARTS, modl.data(), geom.data(), nullptr, 0, 0, nullptr, 0, &data, &geometry, 0);
        benchmark::DoNotOptimize(geometry);
        // Empties the heap in each pass, inside the timed loop, so the merged results do not pile
        // up; geometry must not be used after this.
        heap.FreeAll();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PartBytes()));
}

void MergePeer(benchmark::State& state) {
    const size_t total = PartBytes();
    // PartBytes walks the same meshes as the copy loop, so the writes end exactly at the end of
    // this buffer.
    std::vector<uint8_t> out(total);
    for (auto _ : state) {
        uint8_t* at = out.data();
        for (const auto& part : Parts())
            for (uint32_t m = 0; m < part->geom->meshesCount; ++m) {
                const ModelMeshGeometryV1& g = *part->geom->meshes[m]->geometry;
                std::memcpy(at, g.verts.mesh.vertices, g.verts.mesh.verticesCount);
                at += g.verts.mesh.verticesCount;
                std::memcpy(at, g.indices.indices, 2u * g.indices.indicesCount);
                at += 2u * g.indices.indicesCount;
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}


// The floor: one merged buffer for all parts (they share one format), no
// batches, no binding lists, no checks.
void MergeFloor(benchmark::State& state) {
    const uint32_t stride = GrFvfCalcStride(MERGE_FVF);
    size_t vertexBytes = 0, indexCount = 0;
    for (const auto& part : Parts())
        for (uint32_t m = 0; m < part->geom->meshesCount; ++m) {
            vertexBytes += part->geom->meshes[m]->geometry->verts.mesh.verticesCount;
            indexCount += part->geom->meshes[m]->geometry->indices.indicesCount;
        }
    std::vector<uint8_t> vertices(vertexBytes);
    std::vector<uint16_t> indices(indexCount);
    // An entry of a hash chain; next links the seams that fell into the same bucket.
    struct Seam {
        float position[3];
        Seam* next;
    };
    // Room for the most seams there can be, 8 x 2 x 8 = 128. It must not grow, because the buckets
    // and the next links point into it.
    std::vector<Seam> seams(MERGE_PARTS * 2 * 8);
    std::vector<Seam*> buckets(4096);
    for (auto _ : state) {
        // Without this the chains would still hold the seams of the last pass and every lookup
        // would succeed.
        std::fill(buckets.begin(), buckets.end(), nullptr);
        uint8_t* out = vertices.data();
        uint16_t* outIndex = indices.data();
        size_t seamCount = 0;
        uint32_t base = 0;
        uint32_t uses[256] = {};
        float box[256][6];
        for (auto& b : box)
            for (int k = 0; k < 3; ++k) {
                // An inverted box, so the first vertex sets both sides; a bone that no weight uses
                // keeps it.
                b[k] = INFINITY;
                b[3 + k] = -INFINITY;
            }
        for (const auto& part : Parts())
            for (uint32_t m = 0; m < part->geom->meshesCount; ++m) {
                const ModelMeshDataV66& mesh = *part->geom->meshes[m];
                const ModelMeshGeometryV1& g = *mesh.geometry;
                const uint32_t count = g.verts.vertexCount;
                std::memcpy(out, g.verts.mesh.vertices, size_t{count} * stride);
                // With an entry for each value of a byte, no index can read past the table; those
                // beyond the mesh's bindings become 0.
                uint8_t table[256];
                for (unsigned b = 0; b < 256; ++b)
                    table[b] = static_cast<uint8_t>(b < mesh.boneBindingsCount ? b : 0);
                for (uint32_t v = 0; v < count; ++v) {
                    uint8_t* vertex = out + size_t{v} * stride;
                    float p[3];
                    std::memcpy(p, vertex, 12);
                    for (int k = 0; k < 4; ++k) {
                        const uint8_t bone = table[vertex[16 + k]];
                        vertex[16 + k] = bone;
                        // A zero weight neither counts as a use nor widens the box, but its index
                        // has been remapped by then.
                        if (!vertex[12 + k])
                            continue;
                        ++uses[bone];
                        for (int c = 0; c < 3; ++c) {
                            box[bone][c] = std::min(box[bone][c], p[c]);
                            box[bone][3 + c] = std::max(box[bone][3 + c], p[c]);
                        }
                    }
                }
                // base is the number of vertices merged before this mesh: for the first mesh of
                // part 1 it is 3000, so index 4 becomes 3004.
                for (uint32_t i = 0; i < g.indices.indicesCount; ++i)
                    *outIndex++ = static_cast<uint16_t>(g.indices.indices[i] + base);
                for (uint32_t i = 0; i < mesh.seamVertIndicesCount; ++i) {
                    const float* p = reinterpret_cast<const float*>(out + size_t{mesh.seamVertIndices[i]} * stride);
                    // The bucket comes from the coordinate sum in steps of 1/50: x = 105 gives
                    // 5250, and 5250 & 4095 = 1154.
                    const uint32_t key = static_cast<uint32_t>(std::lround((p[0] + p[1] + p[2]) * 50.0f)) & 4095;
                    Seam* found = nullptr;
                    // Positions match when less than 0.01 apart. Their sums then differ by less
                    // than 0.0174, or 0.87 of a step, so after rounding the match is in this
                    // bucket or one beside it. The mask wraps key 0 round to 4095.
                    for (uint32_t h : {key, (key - 1) & 4095, (key + 1) & 4095})
                        for (Seam* e = buckets[h]; e && !found; e = e->next) {
                            const float d[3] = {e->position[0] - p[0], e->position[1] - p[1], e->position[2] - p[2]};
                            if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 1e-4f)
                                found = e;
                        }
                    if (!found) {
                        Seam& e = seams[seamCount++];
                        std::memcpy(e.position, p, 12);
                        e.next = buckets[key];
                        buckets[key] = &e;
                    }
                }
                // Moves on only after the seams are done, since their indices count from the start
                // of this mesh.
                out += size_t{count} * stride;
                base += count;
            }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::DoNotOptimize(uses);
        benchmark::DoNotOptimize(box);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PartBytes()));
}

// 64 materials, 16 distinct, in the order parts would bring them.
std::vector<const ModelMaterialDataV65*>& Materials() {
    // Holds the records the list below points to, so it has to live as long as that list.
    static CModelFileBuilder builder(PACK_BITNESS_64);
    static std::vector<const ModelMaterialDataV65*> materials = [] {
        std::vector<const ModelMaterialDataV65*> made;
        for (unsigned i = 0; i < 64; ++i)
            made.push_back(Material(builder, "material" + std::to_string((i * 7) % 16)));
        return made;
    }();
    return materials;
}

void AppendName(std::string* key, const char16_t* name) {
    for (size_t i = 0; name && name[i]; ++i) {
        char16_t unit = name[i];
        // Folds ASCII capitals, so names that differ only in case give the same key.
        if (unit >= 'A' && unit <= 'Z')
            unit = static_cast<char16_t>(unit + 32);
        key->append(reinterpret_cast<const char*>(&unit), 2);
    }
    // A zero unit ends each name, so "ab" then "c" does not read like "a" then "bc". A null name
    // leaves the same bytes as an empty one.
    key->append(2, '\0');
}

template <class T>
void AppendValue(std::string* key, const T& value) {
    // Taken by reference, an array such as a constant's value keeps its full size here. A type
    // with padding would bring undefined bytes into the key.
    key->append(reinterpret_cast<const char*>(&value), sizeof value);
}

void DedupVl(benchmark::State& state) {
    BenchPlatformStartup();
    CTempHeap heap(65536, 1, 0);
    for (auto _ : state) {
        // A context made for each pass keeps the materials of one pass from being found in the
        // next.
        ModelMergeContext context(&heap);
        for (const ModelMaterialDataV65* material : Materials())
            benchmark::DoNotOptimize(ModelMergeMaterialCacheAdd(&context, *material));
        heap.FreeAll();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Materials().size()));
}

void DedupPeer(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_map<std::string, uint32_t> cache;
        std::string key;
        for (const ModelMaterialDataV65* material : Materials()) {
            key.clear();
            AppendName(&key, material->filename);
            AppendValue(&key, material->materialFlags);
            AppendValue(&key, material->sortOrder);
            for (uint32_t t = 0; t < material->texturesCount; ++t) {
                const ModelTextureDataV65 texture = material->textures[t];
                // The text of the name goes into the key, not its pointer, which differs between
                // equal records.
                AppendName(&key, texture.filename);
                AppendValue(&key, texture.textureFlags);
                AppendValue(&key, texture.token);
                AppendValue(&key, texture.blitId);
            }
            for (uint32_t c = 0; c < material->constantsCount; ++c) {
                const ModelConstantDataV65 constant = material->constants[c];
                AppendValue(&key, constant.name);
                AppendValue(&key, constant.value);
            }
            // The index is the size before the insert. emplace leaves an existing entry alone, so
            // a repeat gets back its first index: material 16 gets 0, like material 0.
            const auto index = static_cast<uint32_t>(cache.size());
            benchmark::DoNotOptimize(cache.emplace(key, index).first->second);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Materials().size()));
}

// The bytes the merge hashes for each material, as MaterialKey lays them out.
std::vector<std::string>& MaterialKeys() {
    static std::vector<std::string> keys = [] {
        std::vector<std::string> made;
        // Repeats are kept, giving 64 keys, because a material must be hashed before it can be
        // known as a repeat. The fields follow the same order as in DedupPeer.
        for (const ModelMaterialDataV65* material : Materials()) {
            std::string key;
            AppendName(&key, material->filename);
            AppendValue(&key, material->materialFlags);
            AppendValue(&key, material->sortOrder);
            for (uint32_t t = 0; t < material->texturesCount; ++t) {
                const ModelTextureDataV65 texture = material->textures[t];
                AppendName(&key, texture.filename);
                AppendValue(&key, texture.textureFlags);
                AppendValue(&key, texture.token);
                AppendValue(&key, texture.blitId);
            }
            for (uint32_t c = 0; c < material->constantsCount; ++c) {
                const ModelConstantDataV65 constant = material->constants[c];
                AppendValue(&key, constant.name);
                AppendValue(&key, constant.value);
            }
            made.push_back(std::move(key));
        }
        return made;
    }();
    return keys;
}

// The floor of the dedup: the byte-table hash that identifies a material,
// taken over each material's bytes (already laid out) and nothing else.
void DedupFloor(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& key : MaterialKeys())
            benchmark::DoNotOptimize(HashBytes(key.data(), static_cast<unsigned>(key.size())));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * MaterialKeys().size()));
}

}  // namespace

BENCHMARK(MergeVl)->Name("ModelMerge/Vl");
BENCHMARK(MergePeer)->Name("ModelMerge/Peer");
// Registered again under a second name, so that each Peer has a Vl with the same prefix to be
// compared with.
BENCHMARK(MergeVl)->Name("ModelMergeVsFloor/Vl");
BENCHMARK(MergeFloor)->Name("ModelMergeVsFloor/Peer");
BENCHMARK(DedupVl)->Name("MaterialDedup/Vl");
BENCHMARK(DedupPeer)->Name("MaterialDedup/Peer");
BENCHMARK(DedupVl)->Name("MaterialDedupVsFloor/Vl");
BENCHMARK(DedupFloor)->Name("MaterialDedupVsFloor/Peer");
