// Small routines of the model file format.

#include "Engine/ModelFileFormat/ModelFormatHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Token/Token.h"

namespace {

// The elements of a vertex in order: format bit, dwords, words.
struct VertexElement {
    uint32_t bit;
    uint8_t dwords;
    uint8_t words;
    // Marks four separate bytes rather than one number: for these, code 6 exchanges bytes 0 and 2
    // instead of reversing the dword.
    bool colour;
};
// The entries stand in memory order, since stride, offset and swap all walk this table from the
// top. Texture coordinates follow these elements and are counted apart.
constexpr VertexElement VERTEX_ELEMENTS[] = {
    {GR_FVF_POSITION, 3, 0, false}, {GR_FVF_POSITION_COMPRESSED, 0, 3, false}, {0x2, 1, 0, false},
    {GR_FVF_GROUP, 1, 0, false},    {GR_FVF_NORMAL, 3, 0, false},              {0x4000000, 1, 0, false},
    {0x10, 1, 0, true},             {GR_FVF_TANGENT, 3, 0, false},             {GR_FVF_BITANGENT, 3, 0, false},
    {0x80, 3, 0, false},            {0x20000000, 3, 0, false},
};
// ModelVertexStride refuses a format with a bit outside this mask, so an element added to the
// table needs its bit here too.
constexpr uint32_t VERTEX_KNOWN_BITS = 0x1 | 0x10000000 | 0x2 | 0x4 | 0x8 | 0x4000000 | 0x10 | 0x20 | 0x40 | 0x80 |
                                       0x20000000 | 0xFFFF00;

// Moves the caller's cursor past the swapped dwords, so that ModelVertexSwap can go from element
// to element without computing offsets.
void SwapDwords(uint8_t*& p, unsigned count) {
    for (unsigned i = 0; i < count; ++i, p += 4)
        BytesStoreLe32(p, __builtin_bswap32(BytesLoadLe32(p)));
}
void SwapWords(uint8_t*& p, unsigned count) {
    for (unsigned i = 0; i < count; ++i, p += 2)
        std::swap(p[0], p[1]);
}

// In these three tables the index is the file's value and the entry the converted one: spawn shape
// 4 becomes 6, and 5 becomes 0.
constexpr uint8_t SPAWN_SHAPES[] = {1, 2, 4, 3, 6, 0, 5};
constexpr uint8_t ALIGNMENTS[] = {1, 5, 4, 2, 0, 3};
constexpr uint8_t OBSTACLE_TYPES[] = {2, 3, 1, 0};

struct FlagMap {
    uint32_t from;
    uint32_t to;
};
constexpr FlagMap EMITTER_FLAGS[] = {{0x1, 0x1},    {0x2, 0x4},     {0x4, 0x2},     {0x8, 0x8},
                                     {0x10, 0x20},  {0x20, 0x80},   {0x40, 0x100},  {0x80, 0x200},
                                     {0x100, 0x10}, {0x200, 0x40},  {0x400, 0x400}, {0x800, 0x800}};
// 0x4000 and 0x8000 have no entry here, so MapFlags drops them.
constexpr FlagMap PARTICLE_FLAGS[] = {
    {0x1, 0x2},        {0x2, 0x4},        {0x4, 0x10},      {0x8, 0x20000},    {0x10, 0x800},
    {0x20, 0x10000},   {0x40, 0x8},       {0x80, 0x80},     {0x100, 0x40},     {0x200, 0x400},
    {0x400, 0x200},    {0x800, 0x100},    {0x1000, 0x20},   {0x2000, 0x8000},  {0x10000, 0x2000},
    {0x20000, 0x4000}, {0x40000, 0x1000}, {0x80000, 0x1},   {0x100000, 0x40000}, {0x200000, 0x80000}};
constexpr FlagMap MATERIAL_FLAGS[] = {{0x10, 0x8}, {0x1, 0x4000}, {0x2, 0x2000}, {0x80, 0x80000}, {0x2000, 0x200000}};

// Gathers the target bits of the source bits that are set; a source bit without an entry vanishes.
// Emitter flags 0x102 give 0x10 | 0x4 = 0x14.
template <size_t N>
uint32_t MapFlags(const FlagMap (&map)[N], uint32_t value) {
    uint32_t out = 0;
    for (const FlagMap& entry : map)
        if (value & entry.from)
            out |= entry.to;
    return out;
}

// Leaves out untouched when the value lies past the table.
template <size_t N>
bool MapEnum(const uint8_t (&table)[N], uint32_t value, uint32_t* out) {
    if (value >= N)
        return false;
    *out = table[value];
    return true;
}

// Normalises through the reciprocal square root refined by one Newton step;
// below a squared length of 1e-12 the vector becomes zero.
void Normalize(float v[3]) {
    const float l = MathDot3(v, v);
    if (l < 1e-12f) {
        v[0] = v[1] = v[2] = 0.0f;
        return;
    }
    float r = 1.0f / std::sqrt(l);
    r = (3.0f - r * r * l) * 0.5f * r;
    for (int i = 0; i < 3; ++i)
        v[i] *= r;
}


// A zero token stands for no animation, so an unused part of a compound comes back as null, as
// does a token the bank lacks.
const ModelAnimationDataV33* FindAnimation(const ModelFileAnimationBankV25& bank, uint64_t token) {
    if (!token)
        return nullptr;
    for (uint32_t i = 0; i < bank.animationsCount; ++i)
        if (bank.animations[i] && bank.animations[i]->token == token)
            return bank.animations[i];
    return nullptr;
}

}  // namespace

const uint32_t MODEL_TO_GR_SORT[MODEL_SORT_ORDER_COUNT] = {0, 2, 2, 3, 6, 8, 8, 9, 9, 9, 5, 12, 12, 12, 12, 13, 14};

// Position, group, normal and one texture coordinate of the 8-byte kind make 12 + 4 + 12 + 8 = 36.
uint32_t ModelVertexStride(uint32_t fvf) {
    if ((fvf & ~VERTEX_KNOWN_BITS) || (GR_FVF_TEXCOORD_COUNT(fvf) && GR_FVF_TEXCOORD_COUNT_F16(fvf)))
        return 0;
    uint32_t stride = 0;
    for (const VertexElement& element : VERTEX_ELEMENTS)
        if (fvf & element.bit)
            stride += 4u * element.dwords + 2u * element.words;
    return stride + 8 * GR_FVF_TEXCOORD_COUNT(fvf) + 4 * GR_FVF_TEXCOORD_COUNT_F16(fvf);
}

// Sums the elements present before the wanted one: with position, group and normal, the normal
// starts at 12 + 4 = 16. A bit the table lacks gives the end of its elements, where the texture
// coordinates start.
uint32_t ModelVertexElementOffset(uint32_t fvf, uint32_t elementBit) {
    uint32_t offset = 0;
    for (const VertexElement& element : VERTEX_ELEMENTS) {
        if (element.bit == elementBit)
            return offset;
        if (fvf & element.bit)
            offset += 4u * element.dwords + 2u * element.words;
    }
    return offset;
}

bool ModelVertexSwap(uint32_t fvf, uint8_t* bytes, uint32_t size, unsigned code) {
    if (code != 5 && code != 6)
        return true;
    const uint32_t stride = ModelVertexStride(fvf);
    DATA_CHECK(stride, false, "model vertices: format %08x is not valid", fvf);
    // The stride is not 0 here, so the remainder is defined. Whole vertices make p meet term
    // exactly in the loop below instead of running past it.
    DATA_CHECK(size % stride == 0, false, "model vertices: %u bytes are not whole vertices of %u", size, stride);
    uint8_t* p = bytes;
    uint8_t* const term = bytes + size;
    while (p < term) {
        for (const VertexElement& element : VERTEX_ELEMENTS) {
            if (!(fvf & element.bit))
                continue;
            if (element.colour) {
                // Bytes 11 22 33 44 become 33 22 11 44 under code 6, and 44 33 22 11 under code 5.
                if (code == 6)
                    std::swap(p[0], p[2]);
                else
                    BytesStoreLe32(p, __builtin_bswap32(BytesLoadLe32(p)));
                p += 4;
                continue;
            }
            SwapDwords(p, element.dwords);
            SwapWords(p, element.words);
        }
        // Two numbers per coordinate, as dwords or as words. The stride check has refused formats
        // with both kinds, so at least one of these calls does nothing.
        SwapDwords(p, 2 * GR_FVF_TEXCOORD_COUNT(fvf));
        SwapWords(p, 2 * GR_FVF_TEXCOORD_COUNT_F16(fvf));
    }
    ASSERT(p == term);
    return true;
}

// Cuts at the last colon, so "a:b:c" gives "c"; a name without a colon comes back whole. The
// result points into name.
const char* ModelNameAfterColon(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

uint64_t ModelBoneToken(const char* name) { return name ? Token64(ModelNameAfterColon(name)).Bits() : 0; }

// Tells whether a sorts after b: 1 if so, 0 when it is equal or earlier, with no negative result.
// Case is folded for A to Z alone. A name that runs on past the other sorts later, so "ab" against
// "a" gives 1 and the reverse 0.
int ModelNameCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        auto fold = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
        if (!*b)
            return *a ? 1 : 0;
        if (!*a)
            return 0;
        if (fold(*a) != fold(*b))
            return fold(*a) > fold(*b) ? 1 : 0;
    }
}

// Hashes the names in sorted order rather than bone order. Case folding serves the sort alone; the
// hash takes the characters as they are.
uint32_t ModelSkeletonNameHash(const ModelGrannySkeletonV1& skeleton) {
    TArray<const char*> names;
    // A bone without a name takes part as an empty string, which adds no characters to the hash.
    for (uint32_t i = 0; i < skeleton.BonesCount; ++i)
        names.Add(skeleton.Bones[i].Name ? skeleton.Bones[i].Name : "");
    // With the arguments exchanged, 1 means that b sorts after a, the strict "a before b"
    // std::sort needs; equal names give false both ways.
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return ModelNameCompareNoCase(b, a) == 1; });
    uint32_t h = HASH_SEED;
    // The low 16 bits of the count go in, low byte first.
    h = HashStep(h, static_cast<uint8_t>(skeleton.BonesCount));
    h = HashStep(h, static_cast<uint8_t>(skeleton.BonesCount >> 8));
    for (const char* name : names)
        for (const char* c = name; *c; ++c)
            h = HashStep(h, static_cast<uint8_t>(*c));
    return h;
}

uint64_t ModelUtilNameToken(const char* name) { return ModelBoneToken(name); }

uint64_t ModelUtilBoneToken(const ModelGrannySkeletonV1& skeleton, uint32_t boneIndex) {
    return boneIndex < skeleton.BonesCount ? ModelBoneToken(skeleton.Bones[boneIndex].Name) : 0;
}

// Appends to out without clearing it and ends with a 0 character. Names "a" and "b" with token 0
// give "a_b_"; a null name adds just its '_'.
void ModelUtilBuildName(const char16_t* const* names, unsigned count, uint64_t token, TArray<char16_t>* out) {
    for (unsigned i = 0; i < count; ++i) {
        for (const char16_t* c = names[i]; c && *c; ++c)
            out->Add(*c);
        out->Add(u'_');
    }
    if (token) {
        char text[16];
        Token64::ToString(text, sizeof text, Token64(token));
        for (const char* c = text; *c; ++c)
            out->Add(static_cast<char16_t>(*c));
    }
    out->Add(0);
}

namespace {

bool RecordNamed(const ModelBoneData& bone, uint64_t token) {
    if (!bone.Name)
        return false;
    if (Token64(bone.Name).Bits() == token)
        return true;
    // The first colon counts here, so "a:b:c" answers to the tokens of "a:b:c" and of "b:c".
    const char* colon = std::strchr(bone.Name, ':');
    return colon && Token64(colon + 1).Bits() == token;
}

}  // namespace

int ModelUtilFindNamedRecord(const ModelGrannySkeletonV1& skeleton, uint64_t token) {
    for (uint32_t i = 0; i < skeleton.BonesCount; ++i)
        if (RecordNamed(skeleton.Bones[i], token))
            return static_cast<int>(i);
    return -1;
}

const ModelBoneData* ModelUtilFindNamedRecordData(const ModelGrannySkeletonV1& skeleton, uint64_t token) {
    const int index = ModelUtilFindNamedRecord(skeleton, token);
    return index < 0 ? nullptr : &skeleton.Bones[index];
}

void ModelUtilCollectRecords(const ModelGrannySkeletonV1& skeleton, uint32_t parentIndex, TArray<uint32_t>* out) {
    for (uint32_t i = 0; i < skeleton.BonesCount; ++i)
        if (skeleton.Bones[i].ParentIndex == parentIndex)
            out->Add(i);
}

void ModelUtilRenameToken(const char* source, char* dest, unsigned destChars,
                          const TDictionary<uint64_t, uint64_t>& replacements) {
    ASSERT(destChars);
    const size_t length = std::min<size_t>(std::strlen(source), destChars - 1);
    std::memcpy(dest, source, length);
    dest[length] = 0;
    // The lookup takes the whole source, so a copy that was cut short still finds its replacement.
    const uint64_t* replacement = replacements.Get(ModelBoneToken(source));
    if (!replacement)
        return;
    char* colon = std::strchr(dest, ':');
    char* tail = colon ? colon + 1 : dest;
    // The room shrinks by the part kept in front: with 32 characters and "rig:ArmL", the tail
    // starts at 4 and has 28.
    Token64::ToString(tail, static_cast<unsigned>(destChars - (tail - dest)), Token64(*replacement));
}

// The pointers in info are borrowed from the mesh data, so they hold just as long as that data
// stays in memory.
bool ModelMeshGetData(const ModelMeshDataV66& mesh, ModelMeshInfo* info) {
    *info = ModelMeshInfo{};
    const ModelMeshGeometryV1* geometry = mesh.geometry;
    if (!geometry)
        return false;
    info->fvf = geometry->verts.mesh.fvf;
    info->vertexCount = geometry->verts.vertexCount;
    info->vertices = geometry->verts.mesh.vertices;
    const uint32_t lods = geometry->lodsCount;  // packed: read by value
    // Levels past the third are ignored, because the arrays of ModelMeshInfo hold 3: a mesh with 5
    // lods reports 3 levels.
    info->lodCount = 1 + std::min<uint32_t>(lods, 2);
    info->indexCount[0] = geometry->indices.indicesCount;
    info->indices[0] = geometry->indices.indices;
    // Level 0 is the geometry's own index list, so level l comes from lods[l - 1].
    for (uint32_t l = 1; l < info->lodCount; ++l) {
        info->indexCount[l] = geometry->lods[l - 1].indicesCount;
        info->indices[l] = geometry->lods[l - 1].indices;
    }
    std::memcpy(info->minBound, mesh.minBound, sizeof info->minBound);
    std::memcpy(info->maxBound, mesh.maxBound, sizeof info->maxBound);
    info->morphTargetCount = mesh.morphTargetsCount;
    info->boneBindingCount = mesh.boneBindingsCount;
    info->boneBindings = mesh.boneBindings;
    return true;
}

bool ModelUtilVertexBounds(const uint8_t* vertices, uint32_t fvf, uint32_t vertexCount, float outMin[3],
                           float outMax[3]) {
    const uint32_t stride = ModelVertexStride(fvf);
    // A format that is not valid has stride 0 and fails the same test as a vertex too small for
    // three floats.
    if (!vertexCount || !vertices || stride < 12)
        return false;
    for (int k = 0; k < 3; ++k) {
        outMin[k] = INFINITY;
        outMax[k] = -INFINITY;
    }
    for (uint32_t v = 0; v < vertexCount; ++v) {
        float p[3];
        std::memcpy(p, vertices + size_t{v} * stride, 12);
        // A NaN coordinate fails both compares and leaves the box as it was.
        for (int k = 0; k < 3; ++k) {
            outMin[k] = std::min(outMin[k], p[k]);
            outMax[k] = std::max(outMax[k], p[k]);
        }
    }
    return true;
}

uint32_t ModelUtilGrSortOrder(const ModelMaterialDataV65& material) {
    ASSERT(material.sortOrder < MODEL_SORT_ORDER_COUNT);
    return MODEL_TO_GR_SORT[material.sortOrder];
}

uint32_t ModelUtilGrMaterialFlags(const ModelMaterialDataV65& material) {
    return MapFlags(MATERIAL_FLAGS, material.materialFlags);
}

// Fills parallel arrays: an entry goes into all the arrays given or into none, so one index names
// the same animation throughout. Plain animations come first, then the compounds.
void ModelFileListAnimations(const ModelFileAnimationBankV25& bank, unsigned pointerSize, TArray<uint64_t>* tokens,
                             TArray<float>* durations, TArray<float>* moveSpeeds, TArray<uint32_t>* additive,
                             TArray<uint32_t>* compound) {
    auto duration = [&](const ModelAnimationDataV33* animation) {
        if (!animation)
            return 0.0f;
        ModelKitBlob blob;
        std::memcpy(&blob, &animation->data, sizeof blob);
        return KitBlobDuration(blob, pointerSize);
    };
    for (uint32_t i = 0; i < bank.animationsCount; ++i) {
        const ModelAnimationDataV33* animation = bank.animations[i];
        if (!animation)
            continue;
        tokens->Add(animation->token);
        if (durations)
            durations->Add(duration(animation));
        if (moveSpeeds)
            moveSpeeds->Add(animation->moveSpeed);
        if (additive)
            additive->Add(animation->isAdditive);
        if (compound)
            compound->Add(0);
    }
    for (uint32_t i = 0; i < bank.compoundAnimationsCount; ++i) {
        const ModelCompoundAnimationDataV25& entry = bank.compoundAnimations[i];
        const ModelAnimationDataV33* start = FindAnimation(bank, entry.start);
        const ModelAnimationDataV33* loop = FindAnimation(bank, entry.loop);
        const ModelAnimationDataV33* end = FindAnimation(bank, entry.end);
        // An end animation alone does not make a compound. The entry is skipped before anything is
        // added, which keeps the arrays in step.
        if (!start && !loop) {
            char text[16];
            Token64::ToString(text, sizeof text, Token64(entry.token));
            LogPrintfA(LOG_ERROR, "Invalid compound animation: %s", text);
            continue;
        }
        tokens->Add(entry.token);
        if (compound)
            compound->Add(1);
        // A part that is missing counts as 0: a start of 0.5, no loop and an end of 0.25 give
        // 0.75.
        if (durations)
            durations->Add(duration(start) + duration(loop) + duration(end));
        // A compound without its loop animation takes the start's values.
        const ModelAnimationDataV33* source = loop ? loop : start;
        if (moveSpeeds)
            moveSpeeds->Add(source->moveSpeed);
        if (additive)
            additive->Add(source->isAdditive);
    }
}

// Turns each of the low three bytes into about -1 to 1 (0 gives -1, 128 about 0.004, 255 about
// 0.999998) and normalises, since 8-bit steps leave the length slightly off 1. The first component
// sits in bits 16 to 23; the top byte is ignored.
void ModelUnpackUnitVector(uint32_t packed, float out[3]) {
    out[0] = static_cast<float>((packed >> 16) & 0xFF) * 0.00784313f - 1.0f;
    out[1] = static_cast<float>((packed >> 8) & 0xFF) * 0.00784313f - 1.0f;
    out[2] = static_cast<float>(packed & 0xFF) * 0.00784313f - 1.0f;
    Normalize(out);
}

uint32_t ModelPackUnitVector(const float v[3]) {
    auto component = [](float c) {
        // Moves c from -1..1 into 1 to just under 2, where the float's exponent is fixed and its
        // top 8 mantissa bits, 15 to 22, rise evenly. For c = 0 the float is 1.5, bits 0x3FC00000,
        // and the result 128; 1 gives 255 and -1 gives 0. A factor of 0.5 would take c = 1 to 2.0,
        // whose bits wrap to 0.
        float f = 1.5f + 0.4999995f * c;
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return (bits >> 15) & 0xFF;
    };
    return component(v[0]) << 16 | component(v[1]) << 8 | component(v[2]);
}

void ModelTangentFrameApplyNormalDelta(const float delta[3], uint32_t frame[3], bool checkHandedness) {
    // A delta shorter than 0.001 returns before any unpacking, so the frame keeps its exact bits
    // rather than a repacked rounding.
    if (MathDot3(delta, delta) < 1e-6f)
        return;
    float n[3], t[3];
    ModelUnpackUnitVector(frame[0], n);
    ModelUnpackUnitVector(frame[1], t);
    float s = 1.0f;
    if (checkHandedness) {
        float b[3], nt[3];
        ModelUnpackUnitVector(frame[2], b);
        MathCross3(n, t, nt);
        const float d[3] = {b[0] - nt[0], b[1] - nt[1], b[2] - nt[2]};
        // Compares the stored bitangent with n x t. In a matching frame they nearly agree; in a
        // mirrored one they point opposite ways and the squared distance is near 4.
        if (MathDot3(d, d) > 0.01f)
            s = -1.0f;
    }
    float n2[3] = {n[0] + delta[0], n[1] + delta[1], n[2] + delta[2]};
    Normalize(n2);
    float q[3];
    // Rebuilds the frame around the new normal: q is perpendicular to n2 and the old tangent, and
    // q x n2 brings the tangent back into the plane of n2. With n2 = z and t = x, q is y and the
    // tangent x again.
    MathCross3(n2, t, q);
    Normalize(q);
    float tangent[3];
    MathCross3(q, n2, tangent);
    // The handedness goes into the bitangent alone, as the tangent was built from the unsigned q.
    const float bitangent[3] = {s * q[0], s * q[1], s * q[2]};
    frame[0] = ModelPackUnitVector(n2);
    frame[1] = ModelPackUnitVector(tangent);
    frame[2] = ModelPackUnitVector(bitangent);
}

bool ModelCurveTypeValid(uint32_t value) { return value < 3; }
bool ModelSpawnShapeConvert(uint32_t value, uint32_t* out) { return MapEnum(SPAWN_SHAPES, value, out); }
bool ModelAlignmentConvert(uint32_t value, uint32_t* out) { return MapEnum(ALIGNMENTS, value, out); }
bool ModelObstacleTypeConvert(uint32_t value, uint32_t* out) { return MapEnum(OBSTACLE_TYPES, value, out); }
uint32_t ModelCurlQualityConvert(uint32_t value) { return value <= 2 ? value : 0; }
uint32_t ModelObstacleFlagsConvert(uint32_t value) { return value & 0x3F; }
uint32_t ModelEmitterFlagsConvert(uint32_t value) { return MapFlags(EMITTER_FLAGS, value); }
uint32_t ModelParticleFlagsConvert(uint32_t value) { return MapFlags(PARTICLE_FLAGS, value); }
