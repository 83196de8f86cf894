// The merge's material list without duplicates, its interned file and
// material names, the bins of meshes per merged material, and the check a
// part mesh passes before anything of it is copied.

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Turns each source material into a string of bytes, hashes that key, and uses the hash to decide
// which merged material it becomes. ModelMergeMaterialCacheAdd first looks for an identical key in
// the context and only hashes when there is none; a new material is then copied into the output
// heap with its names interned. The index it returns is what ModelMergeAddMeshToBin expects, so a
// material has to be in the cache before a mesh can join its bin. The lists in ModelMergeContext
// are only appended to here, which keeps indices given out earlier valid. ModelMergeMeshUsable
// stands apart and only reads the mesh.
constexpr unsigned NAME_CHARS = 260;

size_t MergeTextLength(const char* text) { return text ? StrLen(text) : 0; }
size_t MergeTextLength(const char16_t* text) { return PackTextLength(text); }
char MergeTextUnit(const char* text, size_t i) { return text[i]; }
char16_t MergeTextUnit(const char16_t* text, size_t i) { return PackTextUnit(text, i); }

// An aligned copy of a text that may lie at any byte of a chunk.
template <class C>
void AlignedCopy(const C* text, TArray<C>* out) {
    const size_t length = MergeTextLength(text);
    // One more than the length for the terminator; Intern gets the length back as Count() - 1.
    out->SetCount(static_cast<unsigned>(length + 1));
    for (size_t i = 0; i < length; ++i)
        (*out)[static_cast<unsigned>(i)] = MergeTextUnit(text, i);
    (*out)[static_cast<unsigned>(length)] = 0;
}

// The bytes a material's hash is taken over, in order. A file name: ASCII
// folded to lower case, at most 259 units, then its terminator, each unit
// low byte first.
size_t KeyNameUnits(const char16_t* name) {
    // The count includes the terminator, so an empty name gives 1 unit and a null name 0; the two
    // therefore yield different keys. Units past the first 259 don't reach the key.
    return name ? std::min<size_t>(PackTextLength(name), NAME_CHARS - 1) + 1 : 0;
}

// Writes exactly 2 * units bytes and returns the position after them. "Ab" has 3 units and becomes
// 61 00 62 00 00 00. Letters outside A to Z stay as they are.
uint8_t* KeyName(uint8_t* out, const char16_t* name, size_t units) {
    if (!units)
        return out;
    for (size_t i = 0; i + 1 < units; ++i) {
        char16_t unit = PackTextUnit(name, i);
        if (unit >= 'A' && unit <= 'Z')
            unit = static_cast<char16_t>(unit + ('a' - 'A'));
        out[2 * i] = static_cast<uint8_t>(unit);
        out[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    out[2 * units - 2] = out[2 * units - 1] = 0;
    return out + 2 * units;
}

// By value: the fields of packed records may lie at any address.
template <class T>
uint8_t* KeyValue(uint8_t* out, T value) {
    // Copied in the machine's own byte order and without padding, so the key holds only field
    // bytes.
    std::memcpy(out, &value, sizeof(T));
    return out + sizeof(T);
}

// These sizes must match what MaterialKey writes per material, texture and constant. A field added
// there has to be added here too, or the buffer is sized wrongly and the assert at its end fires.
constexpr size_t KEY_MATERIAL_VALUES =
    sizeof(ModelMaterialDataV65::materialFlags) + sizeof(ModelMaterialDataV65::sortOrder);
constexpr size_t KEY_TEXTURE_VALUES = sizeof(ModelTextureDataV65::textureFlags) + sizeof(ModelTextureDataV65::token) +
                                      sizeof(ModelTextureDataV65::blitId);
constexpr size_t KEY_CONSTANT_VALUES = sizeof(ModelConstantDataV65::name) + sizeof(ModelConstantDataV65::value);

// Works in two passes over the names: the first adds up the exact size, the second writes. Only
// the fields written here tell materials apart; the link and texture transform arrays are not
// among them, so materials that differ only there share one entry.
void MaterialKey(const ModelMaterialDataV65& material, TArray<uint8_t>* key) {
    // A count without its array is taken as zero, the same rule CacheAddHashed applies when it
    // copies.
    const uint32_t textures = material.textures ? material.texturesCount : 0;
    const uint32_t constants = material.constants ? material.constantsCount : 0;
    const size_t fileUnits = KeyNameUnits(material.filename);
    size_t bytes = 2 * fileUnits + KEY_MATERIAL_VALUES + size_t{textures} * KEY_TEXTURE_VALUES + size_t{constants} * KEY_CONSTANT_VALUES;
    for (uint32_t i = 0; i < textures; ++i)
        bytes += 2 * KeyNameUnits(material.textures[i].filename);
    key->SetCount(static_cast<unsigned>(bytes));
    uint8_t* out = KeyName(key->Data(), material.filename, fileUnits);
    out = KeyValue(out, material.materialFlags);
    out = KeyValue(out, material.sortOrder);
    for (uint32_t i = 0; i < textures; ++i) {
        const ModelTextureDataV65& texture = material.textures[i];
        out = KeyName(out, texture.filename, KeyNameUnits(texture.filename));
        out = KeyValue(out, texture.textureFlags);
        out = KeyValue(out, texture.token);
        out = KeyValue(out, texture.blitId);
    }
    for (uint32_t i = 0; i < constants; ++i) {
        const ModelConstantDataV65& constant = material.constants[i];
        out = KeyValue(out, constant.name);
        for (int k = 0; k < 4; ++k)
            out = KeyValue(out, constant.value[k]);
    }
    ASSERT(out == key->Data() + bytes);
}

// Eight bytes a step: only to tell keys apart before they are compared.
uint64_t KeyCheck(const uint8_t* bytes, uint32_t count) {
    // Starting from the length separates keys that differ only in trailing zero bytes, which the
    // zero-filled tail would otherwise make look alike.
    uint64_t h = count;
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    // The last 0 to 7 bytes go into a zeroed word. With 19 bytes, two full steps cover 16 and the
    // tail holds 3.
    uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, count - i);
    return HashWordFast(h ^ tail) | (static_cast<uint64_t>(HashWordFast(h + tail)) << 32);
}

// Eight indices a step: an index at or past the limit leaves a non-zero
// lane after the saturating subtraction of limit - 1.
bool MergeIndicesBelow(const uint16_t* indices, uint32_t count, uint32_t limit) {
    // A 16-bit index cannot reach a limit above 0xFFFF, so there is nothing to compare. An empty
    // list passes before its pointer is read, so it may be null.
    if (!count || limit > 0xFFFF)
        return true;
    // Has to come before the subtraction below: limit - 1 would wrap to 0xFFFF, and every index
    // would then pass.
    if (!limit)
        return false;
    // With a limit of 100 this is 99 in each lane: index 99 leaves 0 and passes, index 100 leaves
    // 1 and fails. The subtraction is unsigned, so indices above 0x7FFF compare correctly.
    const __m128i last = _mm_set1_epi16(static_cast<short>(limit - 1));
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // An unaligned load, since the indices may lie at any address; the loop over the remaining
        // ones reads through ModelMergeLoad for the same reason.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, last), _mm_setzero_si128())) != 0xFFFF)
            return false;
    }
    for (; i < count; ++i)
        if (ModelMergeLoad<uint16_t>(indices + i) >= limit)
            return false;
    return true;
}

}  // namespace

// ---- Interned strings ---------------------------------------------------------------

template <class C>
const typename TModelMergeStrings<C>::Node* TModelMergeStrings<C>::FindHashed(const C* text, uint32_t hash) const {
    // Different hashes can share a bucket, so the full hash is compared first and the text only
    // when it agrees.
    for (const Node* node = m_buckets[hash % BUCKETS]; node; node = node->next)
        if (node->hash == hash && !StrCmpI(node->text, text))
            return node;
    return nullptr;
}

template <class C>
const typename TModelMergeStrings<C>::Node* TModelMergeStrings<C>::Find(const C* text) const {
    // Hashes the text where it lies, without the aligned copy and the null check that Get makes.
    return FindHashed(text, StrHashI(text));
}

template <class C>
const C* TModelMergeStrings<C>::InternAligned(const C* text, size_t length, uint32_t hash) {
    // The copy includes the terminator, so text[length] must already be 0. The text goes to the
    // output heap and the node to the table's own heap, so the returned string does not depend on
    // the node.
    auto* copy = static_cast<C*>(m_output->AllocAligned((length + 1) * sizeof(C), alignof(C)));
    std::memcpy(copy, text, (length + 1) * sizeof(C));
    auto* node = static_cast<Node*>(m_nodes.AllocAligned(sizeof(Node), alignof(Node)));
    node->text = copy;
    node->hash = hash;
    // New nodes go to the front of the chain, so a lookup meets the latest one first.
    node->next = m_buckets[hash % BUCKETS];
    m_buckets[hash % BUCKETS] = node;
    return copy;
}

template <class C>
const C* TModelMergeStrings<C>::Intern(const C* text) {
    // Adds a new copy even when an equal text is already interned; Get is the one that reuses.
    if (!text)
        return nullptr;
    TArray<C> aligned;
    AlignedCopy(text, &aligned);
    return InternAligned(aligned.Data(), aligned.Count() - 1, StrHashI(aligned.Data()));
}

template <class C>
const C* TModelMergeStrings<C>::Get(const C* text) {
    if (!text)
        return nullptr;
    // Names fit a buffer on the stack; a longer text takes the heap. The
    // aligned copy is hashed once, for the lookup and for a new node.
    C local[NAME_CHARS];
    const size_t length = MergeTextLength(text);
    TArray<C> heap;
    C* aligned = local;
    // 259 units and the terminator just fill the stack buffer; a text of 260 units or more goes to
    // the heap array.
    if (length >= NAME_CHARS) {
        heap.SetCount(static_cast<unsigned>(length + 1));
        aligned = heap.Data();
    }
    for (size_t i = 0; i < length; ++i)
        aligned[i] = MergeTextUnit(text, i);
    aligned[length] = 0;
    const uint32_t hash = StrHashI(aligned);
    // The match ignores case, so the caller gets the spelling that was interned, which may differ
    // from its own.
    if (const Node* node = FindHashed(aligned, hash))
        return node->text;
    return InternAligned(aligned, length, hash);
}

// The member bodies live in this source file, so other files can only link against the character
// types instantiated here. Another type would also need its own MergeTextLength and MergeTextUnit.
template class TModelMergeStrings<char>;
template class TModelMergeStrings<char16_t>;

// ---- Materials ------------------------------------------------------------------------------

uint32_t ModelMergeMaterialHash(const ModelMaterialDataV65& material) {
    // Uses the same key as the cache, so the result can be compared with the hashes in
    // materialCache.
    TArray<uint8_t> key;
    MaterialKey(material, &key);
    return HashBytes(key.Data(), key.Count());
}

namespace {

// Materials of equal hashes are one material: the first one seen is kept.
uint32_t CacheAddHashed(ModelMergeContext* context, const ModelMaterialDataV65& material, uint32_t hash) {
    // The position in materialCache is the merged material index that bins and materialKeys store,
    // so entries must not be reordered or removed.
    for (uint32_t i = 0; i < context->materialCache.Count(); ++i)
        if (context->materialCache[i].hash == hash)
            return i;
    // A flat copy at first: its name and array pointers still lead into the source part until the
    // lines below replace them.
    ModelMaterialDataV65* copy = context->Copy(&material, 1);
    copy->filename = context->wide.Get(material.filename);
    // Keeps count and pointer in step: a null array gets count 0, and Copy returns null for a
    // count of 0.
    auto count = [](uint32_t n, const void* p) { return p ? n : 0u; };
    copy->texturesCount = count(material.texturesCount, material.textures);
    copy->textures = context->Copy(material.textures, copy->texturesCount);
    // The copied texture records still carry the source's name pointers, so each is replaced by
    // its interned string.
    for (uint32_t i = 0; i < copy->texturesCount; ++i)
        copy->textures[i].filename = context->wide.Get(material.textures[i].filename);
    copy->constantsCount = count(material.constantsCount, material.constants);
    copy->constants = context->Copy(material.constants, copy->constantsCount);
    copy->matConstLinksCount = count(material.matConstLinksCount, material.matConstLinks);
    copy->matConstLinks = context->Copy(material.matConstLinks, copy->matConstLinksCount);
    copy->uvTransLinksCount = count(material.uvTransLinksCount, material.uvTransLinks);
    copy->uvTransLinks = context->Copy(material.uvTransLinks, copy->uvTransLinksCount);
    copy->texTransformsCount = count(material.texTransformsCount, material.texTransforms);
    copy->texTransforms = context->Copy(material.texTransforms, copy->texTransformsCount);
    return context->materialCache.Add(ModelMergeCacheEntry{hash, copy});
}

}  // namespace

// The hash reads its bytes one after the other, each step waiting on the
// last: equal bytes seen before give the index they gave then.
uint32_t ModelMergeMaterialCacheAdd(ModelMergeContext* context, const ModelMaterialDataV65& material) {
    // One scratch array serves call after call; its contents hold only until the next key is
    // built.
    TArray<uint8_t>& key = context->materialKeyScratch;
    MaterialKey(material, &key);
    const uint64_t check = KeyCheck(key.Data(), key.Count());
    // The check and the length pass over most keys cheaply; the byte comparison alone decides a
    // match.
    for (const ModelMergeMaterialKey& seen : context->materialKeys)
        if (seen.check == check && seen.bytes == key.Count() &&
            !std::memcmp(context->materialKeyBytes.Data() + seen.offset, key.Data(), key.Count()))
            return seen.index;
    // Bytes not seen before may still hash like an existing entry and get its index, so
    // materialKeys can grow longer than materialCache.
    const uint32_t index = CacheAddHashed(context, material, HashBytes(key.Data(), key.Count()));
    // Keys are stored end to end and found by offset, because growing the array may move its
    // bytes. After a first key of 40 bytes, the second starts at 40.
    const unsigned offset = context->materialKeyBytes.Count();
    context->materialKeyBytes.SetCount(offset + key.Count());
    std::memcpy(context->materialKeyBytes.Data() + offset, key.Data(), key.Count());
    context->materialKeys.Add(ModelMergeMaterialKey{check, offset, key.Count(), index});
    return index;
}

// ---- Bins ---------------------------------------------------------------------------------------

void ModelMergeAddMeshToBin(ModelMergeContext* context, uint32_t partIndex, const ModelMeshDataV66* mesh,
                            uint32_t mergedMaterial) {
    ASSERTMSG(mergedMaterial < context->materialCache.Count(), "materialIndex < context->materialCache.Count()");
    // A reference to the dictionary's slot, so assigning the new bin below also stores it in the
    // index.
    ModelMergeBin*& bin = context->binIndex[mergedMaterial];
    if (!bin) {
        bin = MemNew<ModelMergeBin>(MemCategoryGetModelFileFormat());
        bin->materialIndex = mergedMaterial;
        context->bins.Add(bin);
    }
    // Only the pointer is kept, so the source mesh must outlive the use of the bins.
    bin->meshes.Add(ModelMergeMeshEntry{partIndex, mesh});
}

// ---- The check of a part mesh ------------------------------------------------------------------

bool ModelMergeMeshUsable(const ModelMeshDataV66& mesh, uint32_t part) {
    // The order of the checks matters: geometry is tested before its fields are read, and the
    // vertex count is bounded before indices are compared with it.
    const ModelMeshGeometryV1* geometry = mesh.geometry;
    DATA_CHECK(geometry, false, "model merge: part %u: a mesh without geometry left out", part);
    const uint32_t fvf = geometry->verts.mesh.fvf;
    const uint32_t vertexCount = geometry->verts.vertexCount;
    DATA_CHECK(geometry->verts.mesh.vertices && GrFvfIsConvertible(fvf) &&
                   ModelVertexBytesValid(fvf, vertexCount, geometry->verts.mesh.verticesCount),
               false, "model merge: part %u: a mesh of format %08x with %u vertices left out", part, fvf, vertexCount);
    // The limit itself is excluded, so 65534 vertices is the most a mesh may have.
    DATA_CHECK(vertexCount < MODEL_MERGE_MAX_WORD, false, "model merge: part %u: a mesh of %u vertices left out",
               part, vertexCount);
    // A null index array is accepted only with a count of 0, and the scan comes last so that it
    // never reads through a null pointer with a count.
    DATA_CHECK(geometry->indices.indicesCount < MODEL_MERGE_MAX_WORD &&
                   (geometry->indices.indices || !geometry->indices.indicesCount) &&
                   MergeIndicesBelow(geometry->indices.indices, geometry->indices.indicesCount, vertexCount),
               false, "model merge: part %u: a mesh with indices past its %u vertices left out", part, vertexCount);
    DATA_CHECK(geometry->lodsCount <= 2, false,
               "model merge: part %u: a mesh with %u reduced levels left out (at most 2 are supported)", part,
               geometry->lodsCount);
    // Reduced levels index the same vertices as the full mesh, so they are held to the same vertex
    // count. The message counts levels from 1.
    for (uint32_t l = 0; l < geometry->lodsCount; ++l) {
        const ModelMeshIndexDataV1& lod = geometry->lods[l];
        DATA_CHECK(lod.indicesCount < MODEL_MERGE_MAX_WORD && (lod.indices || !lod.indicesCount) &&
                       MergeIndicesBelow(lod.indices, lod.indicesCount, vertexCount),
                   false, "model merge: part %u: a mesh with level %u indices past its vertices left out", part, l + 1);
    }
    // The array is tested inside the loop, so a mesh without seam vertices may leave it null.
    for (uint32_t i = 0; i < mesh.seamVertIndicesCount; ++i)
        DATA_CHECK(mesh.seamVertIndices && ModelMergeLoad<uint32_t>(mesh.seamVertIndices + i) < vertexCount, false,
                   "model merge: part %u: a mesh with a seam vertex past its %u vertices left out", part, vertexCount);
    // Vertices name bones with one byte, and 255 is no bone.
    DATA_CHECK(mesh.boneBindingsCount < 256 && (mesh.boneBindings || !mesh.boneBindingsCount) &&
                   (mesh.bounds || !mesh.boundsCount),
               false, "model merge: part %u: a mesh with %u bone bindings left out", part, mesh.boneBindingsCount);
    for (uint32_t t = 0; t < mesh.morphTargetsCount; ++t) {
        DATA_CHECK(mesh.morphTargets, false, "model merge: part %u: morph targets missing", part);
        const ModelMeshMorphTargetV66& target = mesh.morphTargets[t];
        // Positions and normals are separate lists with their own counts, checked alike; a list
        // may be null only when its count is 0.
        const ModelMeshMorphVertV66* lists[] = {target.positions, target.normals};
        const uint32_t counts[] = {target.positionsCount, target.normalsCount};
        for (unsigned k = 0; k < 2; ++k)
            for (uint32_t i = 0; i < counts[k]; ++i)
                DATA_CHECK(lists[k] && lists[k][i].index < vertexCount, false,
                           "model merge: part %u: a mesh with a morph vertex past its %u vertices left out", part,
                           vertexCount);
    }
    return true;
}
