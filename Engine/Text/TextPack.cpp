// The voice and variant tables of the text pack files.

#include "Engine/Text/TextPack.h"

#include "Engine/Text/TextInt.h"

namespace {

// The entry with the text id in an array sorted by it, or null.
template <class T>
const T* FindSorted(const T* entries, uint32_t count, uint32_t textId) {
    // Entries before low have smaller ids, and entries from high on have ids not below textId. The
    // loop ends on the first candidate, so a repeated id gives its first entry, and an empty table
    // is never read.
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (entries[mid].textId < textId)
            low = mid + 1;
        else
            high = mid;
    }
    return low < count && entries[low].textId == textId ? entries + low : nullptr;
}

}  // namespace

// Keeps only the pointers, so the tables must outlive their use by this context.
void TextSetPackTables(const TextPackVoices* voices, const TextPackVariants* variants) {
    CTextContext* context = TextContextGet();
    context->voices = voices;
    context->variants = variants;
}

uint32_t TextGetVoiceId(uint32_t textId) {
    const TextPackVoices* voices = TextContextGet()->voices;
    if (!voices)
        return 0;
    const TextPackVoice* voice = FindSorted(voices->voices, voices->voiceCount, textId);
    return voice ? voice->voiceId : 0;
}

void TextGetVariant(uint32_t textId, uint32_t index, bool wantSecond, uint32_t* first, uint32_t* second) {
    *first = 0;
    *second = 0;
    const TextPackVariants* variants = TextContextGet()->variants;
    if (!variants)
        return;
    const TextPackVariant* variant = FindSorted(variants->variants, variants->variantCount, textId);
    if (!variant)
        return;
    // Widened to 64 bits because doubling a large index would wrap: 0x80000000 would become 0 and
    // return the first pair. With three ids, index 1 gives the id at 2 as first and leaves second
    // at 0.
    const uint64_t at = uint64_t{index} * 2;
    if (at < variant->variantTextIdCount)
        *first = variant->variantTextIds[at].textId;
    if (wantSecond && at + 1 < variant->variantTextIdCount)
        *second = variant->variantTextIds[at + 1].textId;
}

void TextGetVoiceOrVariant(uint32_t textId, uint32_t index, bool wantSecond, uint32_t* first, uint32_t* second) {
    *second = 0;
    *first = TextGetVoiceId(textId);
    // A voice id of 0 counts as no voice, even when the table has an entry.
    if (!*first)
        TextGetVariant(textId, index, wantSecond, first, second);
}
