// The DX9S chunk of material files before version 11, and the steps that
// bring each version to the next: one pass becomes five effect slots, then
// seven inline effects, eight, separately allocated effects, effects named
// by token, and finally the legacy texture-binding rule.
//
// Version 9 names the effects of slots 0 to 11 with the tokens of a table
// of this program's own (GR_MAT_LEGACY_EFFECT_TOKENS): the first eight are
// the tokens the shader back end knows, the last four are names of its own
// that no draw asks for. Data written before version 9 by other tools may
// have meant other tokens for its slots; it upgrades to these.

#include <cstring>

#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrMatInt.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"

// The index is the slot number an effect had in the file, before gaps are closed. Reordering rows
// would rename the effects of each file upgraded from before version 9.
const uint64_t GR_MAT_LEGACY_EFFECT_TOKENS[GR_MAT_LEGACY_EFFECT_SLOTS] = {
    DX9_EFFECT_DEFAULT, DX9_EFFECT_TOKEN_1, DX9_EFFECT_TOKEN_2, DX9_EFFECT_TOKEN_3,
    DX9_EFFECT_TOKEN_4, DX9_EFFECT_TOKEN_5, DX9_EFFECT_TOKEN_6, DX9_EFFECT_TOKEN_7,
    0x00A1E7C0F7E5E108ull, 0x00A1E7C0F7E5E109ull, 0x00A1E7C0F7E5E10Aull, 0x00A1E7C0F7E5E10Bull,
};

namespace {

// ---- Schemas ------------------------------------------------------------------------------

constexpr PackFieldDef SAMPLER_V0[] = {
    PackField(PACK_FIELD_DWORD, "textureIndex"),
    PackFieldRef(PACK_FIELD_ARRAY, "state", PACK_SCHEMA_DWORD),
    PackFieldEnd("TmatDx9SamplerV0", 12),
};
// Shaders have the same layout from version 0 to 11, so the old schemas borrow the current one. A
// change to the version 11 shader schema would also change how the old versions are read; they
// would then need a copy of their own.
constexpr const PackFieldDef* SHADER_V0 = TMAT_DX9_SHADER_V11;

// Declared sizes count an array as 8 bytes, a dword count and a 4-byte pointer: four arrays and
// four dwords make 48.
constexpr PackFieldDef PASS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "renderState", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "samplerIndex", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_DWORD, "pixelShader"),
    PackField(PACK_FIELD_DWORD, "vertexShader"),
    PackFieldRef(PACK_FIELD_ARRAY, "texGen", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "texTransform", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_DWORD, "vsGenFlags"),
    PackField(PACK_FIELD_DWORD, "passFlags"),
    PackFieldEnd("TmatDx9PassV0", 48),
};
constexpr PackFieldDef RENDER_STATES_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "renderStates", PACK_SCHEMA_DWORD),
    PackFieldEnd("TmatDx9RenderStatesV1", 8),
};
// Only render states, pixel shader and pass flags exist once per slot; samplers, vertex shader and
// texture generation are still shared by the whole pass. The fields that keep both name and type
// are carried over by the pack reader, so the version 1 step fills in just the others.
constexpr PackFieldDef PASS_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "effectRenderStates", RENDER_STATES_V1),
    PackFieldRef(PACK_FIELD_ARRAY, "samplerIndex", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "pixelShader", PACK_SCHEMA_DWORD, 5),
    PackField(PACK_FIELD_DWORD, "vertexShader"),
    PackFieldRef(PACK_FIELD_ARRAY, "texGen", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "texTransform", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_DWORD, "vsGenFlags"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "passFlags", PACK_SCHEMA_DWORD, 5),
    PackFieldEnd("TmatDx9PassV1", 80),
};
// One field list for both effect schemas, so that they can differ only in the token placed in
// front. The matching names are what let the pack reader carry an effect's body into version 9.
#define VL_DX9_EFFECT_FIELDS                                                                                      \
    PackFieldRef(PACK_FIELD_ARRAY, "renderStates", PACK_SCHEMA_DWORD),                                           \
        PackFieldRef(PACK_FIELD_ARRAY, "samplerIndex", PACK_SCHEMA_DWORD), PackField(PACK_FIELD_DWORD, "pixelShader"), \
        PackField(PACK_FIELD_DWORD, "vertexShader"), PackFieldRef(PACK_FIELD_ARRAY, "texGen", PACK_SCHEMA_DWORD),   \
        PackFieldRef(PACK_FIELD_ARRAY, "texTransform", PACK_SCHEMA_DWORD), PackField(PACK_FIELD_DWORD, "vsGenFlags"), \
        PackField(PACK_FIELD_DWORD, "passFlags")
constexpr PackFieldDef EFFECT_V2[] = {VL_DX9_EFFECT_FIELDS, PackFieldEnd("TmatDx9EffectV2", 48)};
constexpr PackFieldDef EFFECT_V9[] = {PackField(PACK_FIELD_QWORD, "token"), VL_DX9_EFFECT_FIELDS,
                                      PackFieldEnd("TmatDx9EffectV9", 56)};
#undef VL_DX9_EFFECT_FIELDS
// The effects lie inline in the pass, hence a size of seven times 48 bytes.
constexpr PackFieldDef PASS_V2[] = {
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "effects", EFFECT_V2, 7),
    PackFieldEnd("TmatDx9PassV2", 7 * 48),
};
constexpr PackFieldDef PASS_V6[] = {
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "effects", EFFECT_V2, 8),
    PackFieldEnd("TmatDx9PassV6", 8 * 48),
};
// From here on a pass holds just a count and a pointer to effect pointers, so slots can be null or
// point to the same effect. The version 9 step deals with both cases.
constexpr PackFieldDef PASS_V8[] = {
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "effects", EFFECT_V2),
    PackFieldEnd("TmatDx9PassV8", 8),
};
constexpr PackFieldDef PASS_V9[] = {
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "effects", EFFECT_V9),
    PackFieldEnd("TmatDx9PassV9", 8),
};

// Technique layout shared by versions 0 to 5, where sortTri sits between the name and the passes.
// Only the pass schema differs between the uses.
#define VL_DX9_TECHNIQUE(name, pass, size, withSortTri)                                                           \
    constexpr PackFieldDef name[] = {                                                                             \
        PackField(PACK_FIELD_STRING, "name"),                                                                     \
        withSortTri,                                                                                              \
        PackFieldRef(PACK_FIELD_ARRAY, "passes", pass),                                                           \
        PackField(PACK_FIELD_WORD, "maxPsVersion"),                                                               \
        PackField(PACK_FIELD_WORD, "maxVsVersion"),                                                               \
        PackFieldEnd(#name, size),                                                                                \
    }
#define VL_SORT_TRI PackField(PACK_FIELD_DWORD, "sortTri")
VL_DX9_TECHNIQUE(TECHNIQUE_V0, PASS_V0, 20, VL_SORT_TRI);
VL_DX9_TECHNIQUE(TECHNIQUE_V1, PASS_V1, 20, VL_SORT_TRI);
VL_DX9_TECHNIQUE(TECHNIQUE_V2, PASS_V2, 20, VL_SORT_TRI);
#undef VL_SORT_TRI
#undef VL_DX9_TECHNIQUE
// Without the sortTri dword the technique shrinks from 20 to 16 bytes. Its value is not lost: the
// version 6 step moves it to the GRMT header.
constexpr PackFieldDef TECHNIQUE_V6[] = {
    PackField(PACK_FIELD_STRING, "name"), PackFieldRef(PACK_FIELD_ARRAY, "passes", PASS_V6),
    PackField(PACK_FIELD_WORD, "maxPsVersion"), PackField(PACK_FIELD_WORD, "maxVsVersion"),
    PackFieldEnd("TECHNIQUE_V6", 16),
};
constexpr PackFieldDef TECHNIQUE_V8[] = {
    PackField(PACK_FIELD_STRING, "name"), PackFieldRef(PACK_FIELD_ARRAY, "passes", PASS_V8),
    PackField(PACK_FIELD_WORD, "maxPsVersion"), PackField(PACK_FIELD_WORD, "maxVsVersion"),
    PackFieldEnd("TECHNIQUE_V8", 16),
};
constexpr PackFieldDef TECHNIQUE_V9[] = {
    PackField(PACK_FIELD_STRING, "name"), PackFieldRef(PACK_FIELD_ARRAY, "passes", PASS_V9),
    PackField(PACK_FIELD_WORD, "maxPsVersion"), PackField(PACK_FIELD_WORD, "maxVsVersion"),
    PackFieldEnd("TECHNIQUE_V9", 16),
};

// In versions 0 to 10 a material is the same three arrays, and only the technique schema changes.
// This is why the steps can view both old and new data through the one struct MaterialOld.
#define VL_DX9_MATERIAL(name, technique)                                                                          \
    constexpr PackFieldDef name[] = {                                                                             \
        PackFieldRef(PACK_FIELD_ARRAY, "samplers", SAMPLER_V0),                                                   \
        PackFieldRef(PACK_FIELD_ARRAY, "shaders", SHADER_V0),                                                     \
        PackFieldRef(PACK_FIELD_ARRAY, "techniques", technique),                                                  \
        PackFieldEnd(#name, 24),                                                                                  \
    }
VL_DX9_MATERIAL(MATERIAL_V0, TECHNIQUE_V0);
VL_DX9_MATERIAL(MATERIAL_V1, TECHNIQUE_V1);
VL_DX9_MATERIAL(MATERIAL_V2, TECHNIQUE_V2);
VL_DX9_MATERIAL(MATERIAL_V6, TECHNIQUE_V6);
VL_DX9_MATERIAL(MATERIAL_V8, TECHNIQUE_V8);
VL_DX9_MATERIAL(MATERIAL_V9, TECHNIQUE_V9);
#undef VL_DX9_MATERIAL

// ---- Structs ------------------------------------------------------------------------------

#pragma pack(push, 1)
struct Array32 {
    // The in-memory form of an array field: the count directly followed by the pointer. Packing
    // leaves no gap between them, as the schemas require.
    uint32_t count;
    uint32_t* words;
};
struct PassV0 {
    Array32 renderState, samplerIndex;
    uint32_t pixelShader, vertexShader;
    Array32 texGen, texTransform;
    uint32_t vsGenFlags, passFlags;
};
struct PassV1 {
    // This count and the pointer after it together form the effectRenderStates array of the
    // schema, so both have to be set.
    uint32_t renderStateRecordCount;
    Array32* effectRenderStates;
    Array32 samplerIndex;
    uint32_t pixelShader[5];
    uint32_t vertexShader;
    Array32 texGen, texTransform;
    uint32_t vsGenFlags;
    uint32_t passFlags[5];
};
struct EffectV2 {
    Array32 renderStates, samplerIndex;
    uint32_t pixelShader, vertexShader;
    Array32 texGen, texTransform;
    uint32_t vsGenFlags, passFlags;
};
struct EffectV9 {
    uint64_t token;
    // The body matches EffectV2 field for field, with the token in front.
    EffectV2 body;
};
struct PassV2 {
    EffectV2 effects[7];
};
struct PassV6 {
    EffectV2 effects[8];
};
struct PassPointers {
    uint32_t effectCount;
    // Points to EffectV2 objects in version 8 data and to EffectV9 objects from version 9 on; the
    // struct itself does not tell which.
    void** effects;
};
struct TechniqueOld {  // versions 0 to 5
    char* name;
    uint32_t sortTri;
    uint32_t passCount;
    // Untyped, because the pass struct depends on the version: PassV0, PassV1 or PassV2.
    void* passes;
    uint16_t maxPsVersion, maxVsVersion;
};
struct TechniqueNew {  // versions 6 on
    char* name;
    uint32_t passCount;
    void* passes;
    uint16_t maxPsVersion, maxVsVersion;
};
// Used for old and new data alike in versions 0 to 10.
struct MaterialOld {
    uint32_t samplerCount;
    void* samplers;
    uint32_t shaderCount;
    void* shaders;
    uint32_t techniqueCount;
    void* techniques;
};
#pragma pack(pop)
// The 8 is the pointer size, so these checks hold the structs to the layout in memory and not to
// the size in the file. EffectV2, for example, is 48 bytes by its schema's declared size but 64
// here, as each of its four pointers grows by 4 bytes.
static_assert(sizeof(EffectV2) == PackStructSize(EFFECT_V2, 8));
static_assert(sizeof(PassV1) == PackStructSize(PASS_V1, 8));
// Versions 1 and 2 need no check of their own, since their techniques differ only in what the
// passes pointer leads to.
static_assert(sizeof(TechniqueOld) == PackStructSize(TECHNIQUE_V0, 8));

template <class T>
T* HeapArray(CTempHeap* heap, uint32_t count) {
    // An empty array gets a null pointer and takes nothing from the heap.
    if (!count)
        return nullptr;
    // The memory is zeroed and belongs to the temp heap. No step frees it, so upgraded data must
    // not be used after the heap lets go of it.
    T* items = static_cast<T*>(heap->AllocZero(sizeof(T) * count));
    return items;
}

// Gives the copy words of its own on the heap, so that the new data does not point into the old.
// An empty array keeps count 0 with a null pointer, and nothing is copied.
Array32 CopyWords(CTempHeap* heap, const Array32& from) {
    Array32 to = {from.count, nullptr};
    if (from.count) {
        to.words = HeapArray<uint32_t>(heap, from.count);
        std::memcpy(to.words, from.words, sizeof(uint32_t) * from.count);
    }
    return to;
}

// The old and new techniques of a step, walked side by side.
template <class OldTechnique, class NewTechnique, class Step>
void EachPass(const void* oldData, void* newData, Step step) {
    // By the time a step runs, the new data already holds the fields that the pack reader could
    // match by name, including the technique and pass arrays. A step only fills in the rest.
    const auto* from = static_cast<const MaterialOld*>(oldData);
    auto* to = static_cast<MaterialOld*>(newData);
    // The smaller count is used, here and for passes, so that neither side is read past its end if
    // the two differ.
    const uint32_t techniques = from->techniqueCount < to->techniqueCount ? from->techniqueCount : to->techniqueCount;
    for (uint32_t t = 0; t < techniques; ++t) {
        const auto& oldTechnique = static_cast<const OldTechnique*>(from->techniques)[t];
        auto& newTechnique = static_cast<NewTechnique*>(to->techniques)[t];
        // The step receives the untyped pass arrays and an index, because only the step knows the
        // pass struct on each side and so the right stride.
        const uint32_t passes =
            oldTechnique.passCount < newTechnique.passCount ? oldTechnique.passCount : newTechnique.passCount;
        for (uint32_t p = 0; p < passes; ++p)
            step(oldTechnique.passes, newTechnique.passes, p);
    }
}

// ---- Steps ---------------------------------------------------------------------------------

// One pass becomes five slots sharing one copy of the render states.
void Dx9sUpgradeV1(void*, const void* oldData, void* newData, CTempHeap* heap) {
    // Only the per-slot fields are written here. The samplers, vertex shader, texture generation
    // and vsGenFlags have the same name and type in both versions and come over with the
    // conversion.
    EachPass<TechniqueOld, TechniqueOld>(oldData, newData, [heap](const void* oldPasses, void* newPasses, uint32_t p) {
        const PassV0& from = static_cast<const PassV0*>(oldPasses)[p];
        PassV1& to = static_cast<PassV1*>(newPasses)[p];
        // Copied once, outside the loop: all five records then point at the same words, so
        // changing them through one slot would change them for all. The version 2 step gives each
        // of the five a copy of its own.
        const Array32 states = CopyWords(heap, from.renderState);
        to.renderStateRecordCount = 5;
        to.effectRenderStates = HeapArray<Array32>(heap, 5);
        for (uint32_t e = 0; e < 5; ++e) {
            to.effectRenderStates[e] = states;
            to.pixelShader[e] = from.pixelShader;
            to.passFlags[e] = from.passFlags;
        }
    });
}

// Seven effects from the slots: effects 5 and 6 copy effect 0.
void Dx9sUpgradeV2(void*, const void* oldData, void* newData, CTempHeap* heap) {
    // Nothing inside a pass carries over by name here, since version 2 replaces its fields with
    // the effects array. The step therefore sets each field of the effects itself, repeating the
    // shared pass fields in each one.
    EachPass<TechniqueOld, TechniqueOld>(oldData, newData, [heap](const void* oldPasses, void* newPasses, uint32_t p) {
        const PassV1& from = static_cast<const PassV1*>(oldPasses)[p];
        PassV2& to = static_cast<PassV2*>(newPasses)[p];
        for (uint32_t e = 0; e < 5; ++e) {
            EffectV2& effect = to.effects[e];
            // A version 1 file states its own number of records, which may be below five; slots
            // beyond it get empty render states instead of a read past the array.
            const Array32 states =
                e < from.renderStateRecordCount ? from.effectRenderStates[e] : Array32{0, nullptr};
            // Sources and targets are paired by index, so the two lists must keep the same order.
            const Array32 parts[4] = {states, from.samplerIndex, from.texGen, from.texTransform};
            Array32* targets[4] = {&effect.renderStates, &effect.samplerIndex, &effect.texGen, &effect.texTransform};
            uint32_t total = 0;
            for (const Array32& part : parts)
                total += part.count;
            // The four arrays of an effect share one block, in this order.
            uint32_t* block = HeapArray<uint32_t>(heap, total);
            // Running offset into the block, in words. With counts 3, 2, 0 and 4 the block holds 9
            // words: render states start at 0, samplers at 3, texGen is null and texTransform
            // starts at 5.
            uint32_t at = 0;
            for (unsigned i = 0; i < 4; ++i) {
                targets[i]->count = parts[i].count;
                targets[i]->words = parts[i].count ? block + at : nullptr;
                if (parts[i].count)
                    std::memcpy(block + at, parts[i].words, sizeof(uint32_t) * parts[i].count);
                at += parts[i].count;
            }
            effect.pixelShader = from.pixelShader[e];
            effect.passFlags = from.passFlags[e];
            effect.vertexShader = from.vertexShader;
            effect.vsGenFlags = from.vsGenFlags;
        }
        // Struct copies, made after the loop has filled effect 0. The three effects share one
        // block of words until the version 8 step separates them.
        to.effects[5] = to.effects[0];
        to.effects[6] = to.effects[0];
    });
}

// sortTri moves from the first technique to the GRMT chunk.
void Dx9sUpgradeV6(void* context, const void* oldData, void*, CTempHeap*) {
    IPackFile* pack = static_cast<IPackFile*>(context);
    // The header is accessed as a TmatGr, which is the version 6 layout. So GRMT must already have
    // been brought to version 6; at any other version it is left as it is.
    if (!pack || pack->GetChunkVersion(TMAT_CHUNK_GRMT) != static_cast<int>(TMAT_GRMT_VERSION))
        return;
    const auto* from = static_cast<const MaterialOld*>(oldData);
    // Only the first technique counts and only the low byte is kept. A material without techniques
    // gives 0, which also replaces whatever sortTri the header held.
    const uint8_t sortTri =
        from->techniqueCount ? static_cast<uint8_t>(static_cast<const TechniqueOld*>(from->techniques)[0].sortTri) : 0;
    uint32_t size = 0;
    auto* header = static_cast<TmatGr*>(pack->LockChunk(TMAT_CHUNK_GRMT, TMAT_GRMT_VERSION, &size));
    // The size check keeps the write inside a chunk too short to hold the whole header.
    if (header && size >= sizeof(TmatGr))
        header->sortTri = sortTri;
    pack->UnlockChunk(TMAT_CHUNK_GRMT);
}

// Sets bit 0x2 of vsGenFlags in the eight effects of each pass and leaves the other bits alone.
// The layout is the same in versions 6 and 7, so the effects are already in the new data and the
// old data serves only for the counts.
void Dx9sUpgradeV7(void*, const void* oldData, void* newData, CTempHeap*) {
    EachPass<TechniqueNew, TechniqueNew>(oldData, newData, [](const void*, void* newPasses, uint32_t p) {
        for (EffectV2& effect : static_cast<PassV6*>(newPasses)[p].effects)
            effect.vsGenFlags |= 0x2;
    });
}

// The inline effects become eight effects of their own.
void Dx9sUpgradeV8(void*, const void* oldData, void* newData, CTempHeap* heap) {
    // Each effect is allocated separately and its four arrays are copied, so effects that shared
    // words before, such as 0, 5 and 6, become independent. Their pointers also differ, which
    // matters in version 9: it drops slots by equal pointers, not equal content, so these three
    // all survive and get names.
    EachPass<TechniqueNew, TechniqueNew>(oldData, newData, [heap](const void* oldPasses, void* newPasses, uint32_t p) {
        const PassV6& from = static_cast<const PassV6*>(oldPasses)[p];
        PassPointers& to = static_cast<PassPointers*>(newPasses)[p];
        to.effectCount = 8;
        to.effects = HeapArray<void*>(heap, 8);
        for (uint32_t e = 0; e < 8; ++e) {
            EffectV2* effect = HeapArray<EffectV2>(heap, 1);
            *effect = from.effects[e];
            // The struct copy above brought over the old array pointers; this and the next three
            // lines replace them with copies.
            effect->renderStates = CopyWords(heap, from.effects[e].renderStates);
            effect->samplerIndex = CopyWords(heap, from.effects[e].samplerIndex);
            effect->texGen = CopyWords(heap, from.effects[e].texGen);
            effect->texTransform = CopyWords(heap, from.effects[e].texTransform);
            to.effects[e] = effect;
        }
    });
}

// Hands over both pointer arrays of a pass: the old one shows which slots were null or repeated,
// and the new one, along with its count, is edited in place.
void Dx9sUpgradeV9(void*, const void* oldData, void* newData, CTempHeap*) {
    EachPass<TechniqueNew, TechniqueNew>(oldData, newData, [](const void* oldPasses, void* newPasses, uint32_t p) {
        GrMatNameLegacyEffects(static_cast<const PassPointers*>(oldPasses)[p].effects,
                               static_cast<PassPointers*>(newPasses)[p].effects,
                               &static_cast<PassPointers*>(newPasses)[p].effectCount);
    });
}

// Sets the flag on any material that comes from an older version; a file already stored as version
// 11 keeps its own value. The material is copied out and back whole, so its other fields return
// unchanged and newData needs no particular alignment.
void Dx9sUpgradeV11(void*, const void*, void* newData, CTempHeap*) {
    TmatDx9Material material;
    std::memcpy(&material, newData, sizeof(material));
    material.useLegacyBindTextures = 1;
    std::memcpy(newData, &material, sizeof(material));
}

// Indexed by version; each step brings data from the version before to that of its row. A null
// step leaves the work to the matching of fields by name. Versions sharing a schema, such as 2 to
// 5, have the same layout, yet still need a row each to keep the index right.
constexpr PackVersion DX9S_VERSIONS[] = {
    {MATERIAL_V0, nullptr, 0},    {MATERIAL_V1, Dx9sUpgradeV1, 0}, {MATERIAL_V2, Dx9sUpgradeV2, 0},
    {MATERIAL_V2, nullptr, 0},    {MATERIAL_V2, nullptr, 0},   {MATERIAL_V2, nullptr, 0},
    {MATERIAL_V6, Dx9sUpgradeV6, 0},  {MATERIAL_V6, Dx9sUpgradeV7, 0}, {MATERIAL_V8, Dx9sUpgradeV8, 0},
    {MATERIAL_V9, Dx9sUpgradeV9, 0},  {MATERIAL_V9, nullptr, 0},   {TMAT_DX9_MATERIAL_V11, Dx9sUpgradeV11, 0},
};

}  // namespace

// Slots from 12 on, null slots and slots repeating an earlier pointer are
// emptied; the others are named by the table; empty slots then take the
// last slot (the order of later effects changes).
void GrMatNameLegacyEffects(void* const* oldSlots, void** slots, uint32_t* count) {
    // Null and repeated slots are told by the pointers as read from the file.
    for (uint32_t e = 0; e < *count; ++e) {
        // The limit of 12 also keeps the token lookup below within its table.
        bool keep = e < GR_MAT_LEGACY_EFFECT_SLOTS && oldSlots[e] && slots[e];
        // Compares with each earlier slot, so the first use of a pointer is kept and the later
        // ones go.
        for (uint32_t earlier = 0; keep && earlier < e; ++earlier)
            keep = oldSlots[earlier] != oldSlots[e];
        // The token is taken by the original slot number, which is why naming has to finish before
        // the second loop moves any effects.
        if (keep)
            static_cast<EffectV9*>(slots[e])->token = GR_MAT_LEGACY_EFFECT_TOKENS[e];
        else
            slots[e] = nullptr;
    }
    // Closes the gaps without keeping the order. If the old slots are A, null, A, B, then slots 1
    // and 2 are emptied and B has token 3. B moves into slot 1 and the count drops to 3; slot 2 is
    // then last and empty, so the count becomes 2, leaving A and B.
    for (uint32_t e = 0; e < *count;) {
        if (slots[e]) {
            ++e;
            continue;
        }
        // The index does not advance, because the slot moved here may itself be empty and has to
        // be tested in the next round. If the gap is the last slot, it is copied onto itself and
        // just the count shrinks.
        slots[e] = slots[*count - 1];
        --*count;
    }
}

const PackVersion* GrMaterialDx9Versions() { return DX9S_VERSIONS; }

// Versions beyond the current one give null instead of an index past the table.
const PackFieldDef* GrMaterialDx9Schema(uint32_t version) {
    return version < TMAT_DX9S_VERSION + 1 ? DX9S_VERSIONS[version].rootType : nullptr;
}
