// Animation lookups in a model file's bank (with variant rotation), the
// fallback table, track masks from named masks and the matrix layouts.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathTypes.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {

// One counter for all lookups: successive plays of an animation with
// variants cycle through them.
uint32_t s_variantCounter = 0;

// Each entry is allocated on its own and owned by s_fallbacks; AnimFallbackClear deletes it. A key
// has at most one entry, because AnimFallbackSet looks for it before adding.
struct FallbackEntry {
    uint64_t key;
    TArray<uint64_t> tokens;
};
TArray<FallbackEntry*> s_fallbacks;

FallbackEntry* FallbackFind(uint64_t key) {
    for (FallbackEntry* entry : s_fallbacks)
        if (entry->key == key)
            return entry;
    return nullptr;
}

// Rotates through up to three variants plus the base animation itself. With two variants, n is 2:
// counter 0 gives v = 1 and variantIndices[1], counter 1 gives v = 2 and the base, counter 2 gives
// v = 0 and variantIndices[0].
int32_t BankPickVariant(const ModelFileAnimationBankV25& bank, int32_t index, uint32_t counter) {
    const ModelAnimationDataV33* data = bank.animations[index];
    const uint32_t n = std::min<uint32_t>(data->variantCount, 3);
    if (n == 0)
        return index;
    const uint32_t v = (counter + 1) % (n + 1);
    if (v == n)
        return index;
    const uint32_t variant = data->variantIndices[v];
    // A variant index beyond the bank or pointing at an empty slot falls back to the base
    // animation, so the result can be dereferenced whenever index could.
    return variant < bank.animationsCount && bank.animations[variant] ? static_cast<int32_t>(variant) : index;
}

// Linear, since nothing here relies on the animations being sorted. Empty slots are skipped and
// the first of several equal tokens wins.
int32_t BankFirst(const ModelFileAnimationBankV25& bank, uint64_t token) {
    for (uint32_t i = 0; i < bank.animationsCount; ++i)
        if (bank.animations[i] && bank.animations[i]->token == token)
            return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

int32_t BankFindAnimation(const ModelFileAnimationBankV25& bank, uint64_t token) {
    const int32_t index = BankFirst(bank, token);
    if (index < 0)
        return -1;
    // The counter moves only on a hit, with or without variants, so a search through several banks
    // steps it once at the bank that holds the token.
    const uint32_t counter = s_variantCounter++;
    return BankPickVariant(bank, index, counter);
}

// The whole batch shares one counter step, so the parts of a compound that have equal variant
// counts land on the same variant slot. Zero tokens and misses give -1, and a batch without a hit
// leaves the counter alone.
void BankFindAnimations(const ModelFileAnimationBankV25& bank, uint32_t count, const uint64_t* tokens,
                        int32_t* indices) {
    bool stepped = false;
    uint32_t counter = s_variantCounter;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = tokens[i] ? BankFirst(bank, tokens[i]) : -1;
        if (index >= 0 && !stepped) {
            counter = s_variantCounter++;
            stepped = true;
        }
        indices[i] = index < 0 ? -1 : BankPickVariant(bank, index, counter);
    }
}

const ModelCompoundAnimationDataV25* BankFindCompound(const ModelFileAnimationBankV25& bank, uint64_t token) {
    // Sorted by token, the second word first: the 64-bit order.
    const ModelCompoundAnimationDataV25* begin = bank.compoundAnimations;
    const ModelCompoundAnimationDataV25* end = begin + bank.compoundAnimationsCount;
    const auto* found = std::lower_bound(begin, end, token, [](const ModelCompoundAnimationDataV25& record,
                                                               uint64_t key) { return record.token < key; });
    return found != end && found->token == token ? found : nullptr;
}

void BankResetVariantCounter() { s_variantCounter = 0; }

// Replaces the key's earlier list instead of extending it. A count of zero keeps the entry with no
// tokens.
void AnimFallbackSet(const uint64_t* tokens, uint32_t count, uint64_t key) {
    FallbackEntry* entry = FallbackFind(key);
    if (!entry) {
        entry = MemNew<FallbackEntry>(MemCategoryGetModelGranny());
        entry->key = key;
        s_fallbacks.Add(entry);
    }
    entry->tokens.Clear();
    for (uint32_t i = 0; i < count; ++i)
        entry->tokens.Add(tokens[i]);
}

// Copies up to capacity tokens and stops at the first zero token, so a list of 5, 0, 7 returns 1.
// On a hit the rest of out is left untouched; only a missing key zero-fills it, so read no further
// than the returned count.
uint32_t AnimFallbackGet(uint64_t* out, uint32_t capacity, uint64_t key) {
    const FallbackEntry* entry = FallbackFind(key);
    if (!entry) {
        std::fill(out, out + capacity, 0);
        return 0;
    }
    uint32_t n = 0;
    for (; n < capacity && n < entry->tokens.Count() && entry->tokens[n]; ++n)
        out[n] = entry->tokens[n];
    return n;
}

void AnimFallbackClear() {
    for (FallbackEntry* entry : s_fallbacks)
        MemDelete(entry);
    s_fallbacks.Free();
}

// Plain animations are tried before compounds. The entry is partly written even when this returns
// false, so use it only after a true result.
bool ModelAnimFindInBank(CModelFile* file, uint64_t token, ModelAnimEntry* entry) {
    CModelFilePackData* pack = file ? file->GetPackData() : nullptr;
    const ModelFileAnimationBankV25* bank = pack ? pack->GetAnimationBank() : nullptr;
    if (!bank)
        return false;
    entry->bank = file;
    const int32_t index = BankFindAnimation(*bank, token);
    if (index >= 0) {
        entry->index = index;
        entry->compound = false;
        entry->animations[0] = bank->animations[index];
        entry->kitAnimations[0] = pack->GetKitAnimation(static_cast<uint32_t>(index));
        // A plain hit without kit data fails here and does not go on to the compounds.
        return entry->kitAnimations[0] != nullptr;
    }
    const ModelCompoundAnimationDataV25* compound = BankFindCompound(*bank, token);
    if (!compound)
        return false;
    // For a compound the index counts in compoundAnimations, so the compound flag must be checked
    // before using it.
    entry->index = static_cast<int32_t>(compound - bank->compoundAnimations);
    const uint64_t parts[3] = {compound->start, compound->loop, compound->end};
    int32_t indices[3];
    BankFindAnimations(*bank, 3, parts, indices);
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        entry->animations[i] = indices[i] >= 0 ? bank->animations[indices[i]] : nullptr;
        entry->kitAnimations[i] = indices[i] >= 0 ? pack->GetKitAnimation(static_cast<uint32_t>(indices[i])) : nullptr;
        // One usable part is enough; the others stay null in both arrays.
        any = any || entry->kitAnimations[i];
    }
    entry->compound = true;
    return any;
}

// NaN, infinite, zero and negative durations all come back as 0.
float ModelUtilGetAnimDuration(const KitAnimation* animation) {
    ASSERTMSG(animation, "grannyAnim");
    return std::isfinite(animation->duration) && animation->duration > 0.0f ? animation->duration : 0.0f;
}

// Without names each bone gets full weight. With names the weights start at 0 and rise to the
// largest value among the named masks, so names that match nothing leave the mask all zero.
void ModelUtilBuildTrackMask(const ModelSkeletonDataV63* skeleton, uint32_t count, const uint64_t* names,
                             KitTrackMask* out) {
    const uint32_t bones = out->weights.Count();
    for (uint32_t bone = 0; bone < bones; ++bone)
        KitTrackMaskSet(out, bone, count ? 0.0f : 1.0f);
    for (uint32_t n = 0; n < count && skeleton; ++n)
        for (uint32_t m = 0; m < skeleton->trackMasksCount; ++m) {
            const ModelTrackMaskV63& mask = skeleton->trackMasks[m];
            if (mask.token != names[n])
                continue;
            const uint32_t limit = std::min(bones, mask.data.trackMaskCount);
            for (uint32_t bone = 0; bone < limit; ++bone) {
                // Mask bytes map 0 to 255 onto 0 to 1, so 51 becomes 0.2. Bones past the end of a
                // mask keep their weight.
                const float weight = mask.data.trackMask[bone] / 255.0f;
                if (weight > KitTrackMaskGet(*out, bone))
                    KitTrackMaskSet(out, bone, weight);
            }
        }
}

// Transposes while copying: in.m[1][3] lands in out->m[13]. The missing fourth row is filled with
// 0, 0, 0, 1.
void ModelUtilMatrix43To4x4(const Matrix43& in, KitMatrix4* out) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out->m[col * 4 + row] = in.m[row][col];
    out->m[3] = out->m[7] = out->m[11] = 0.0f;
    out->m[15] = 1.0f;
}

// The inverse of the layout change above. Elements 3, 7, 11 and 15 are dropped, so only a matrix
// whose last row is 0, 0, 0, 1 survives the round trip.
void ModelUtil4x4ToMatrix43(const KitMatrix4& in, Matrix43* out) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out->m[row][col] = in.m[col * 4 + row];
}
