// Arbitrary bytes as a text pack file (the manifest, the voice table or the
// variant table): the file is checked as the loader checks it, and whatever
// it accepts fills a string cache and answers voice and variant lookups.

#include "Engine/Text/Text.h"
#include "Engine/Text/TextCache.h"
#include "Engine/Text/TextPackSchema.h"
#include "Engine/Text/TextWrite.h"
#include "Services/Packfile/Packfile.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>

namespace {

// Locks the input as each kind of text pack in turn and puts each chunk that is accepted to use: a
// manifest sets up the string cache, while voices and variants become the text module's tables and
// are looked up. Those tables are the locked chunk itself, so the run takes them away again before
// it unlocks the chunk and releases the pack.
void UseManifest(const TextPackManifest* manifest) {
    uint32_t mask = 0;
    TextCacheSetup(manifest, &mask);
}

// Looks up at most 64 listed ids to keep a run short, then 0 and the largest id, whether or not
// the table lists them.
void UseVoices(const TextPackVoices* voices) {
    TextSetPackTables(voices, nullptr);
    for (uint32_t i = 0; i < voices->voiceCount && i < 64; ++i)
        TextGetVoiceId(voices->voices[i].textId);
    TextGetVoiceId(0);
    TextGetVoiceId(UINT32_MAX);
}

void UseVariants(const TextPackVariants* variants) {
    TextSetPackTables(nullptr, variants);
    uint32_t first = 0;
    uint32_t second = 0;
    for (uint32_t i = 0; i < variants->variantCount && i < 64; ++i) {
        const TextPackVariant& variant = variants->variants[i];
        // Goes on past half the id count to try indices beyond the entry's end: 3 ids give indices
        // 0, 1 and 2, and an entry with none still gets 0 and 1. The limit of 16 bounds a huge
        // count.
        for (uint32_t index = 0; index <= variant.variantTextIdCount / 2 + 1 && index < 16; ++index)
            TextGetVoiceOrVariant(variant.textId, index, true, &first, &second);
    }
    TextGetVariant(UINT32_MAX, UINT32_MAX, true, &first, &second);
}

FuzzBytes Image(const TArray<uint8_t>& bytes) { return FuzzBytes(bytes.begin(), bytes.end()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PackfileStartup();
    TextStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        CTextDataWriter writer(16, 200000, 8);
        writer.SetText(0, 3, u"three");
        writer.SetText(2, 40, u"quarante");
        writer.SetText(5, 1, u"\u4e00");
        writer.SetVoice(3, 300);
        writer.SetVoice(40, 4000);
        const uint32_t ids[] = {11, 12, 13};
        writer.SetVariant(3, ids, 3);
        // Takes only the first of the ids, so the table holds entries of different lengths.
        writer.SetVariant(7, ids, 1);
        TArray<uint8_t> bytes;
        writer.WriteManifestPack(&bytes);
        // Image copies the bytes, so the same array can serve the next pack.
        seeds.Add(Image(bytes));
        writer.WriteVoicesPack(&bytes);
        seeds.Add(Image(bytes));
        writer.WriteVariantsPack(&bytes);
        seeds.Add(Image(bytes));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The pack calls take a 32-bit size, and a larger one would be cut by the casts.
    if (size > 0xFFFFFFFFu)
        return 0;
    const uint32_t type = PackFileGetType(static_cast<uint32_t>(size), data);
    if (!type)
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // Each kind checks the type itself: every kind sees every file.
    for (unsigned kind = 0; kind < TEXT_PACK_KINDS; ++kind) {
        // Null means the file does not hold a valid chunk of this kind, and then there is nothing
        // to unlock.
        const void* chunk = TextPackLockChunk(pack, type, static_cast<TextPackKind>(kind), 1);
        if (!chunk)
            continue;
        if (kind == TEXT_PACK_KIND_MANIFEST)
            UseManifest(static_cast<const TextPackManifest*>(chunk));
        else if (kind == TEXT_PACK_KIND_VOICES)
            UseVoices(static_cast<const TextPackVoices*>(chunk));
        else
            UseVariants(static_cast<const TextPackVariants*>(chunk));
        // Must come before the unlock, or the text module would keep pointers into a chunk that is
        // no longer held.
        TextSetPackTables(nullptr, nullptr);
        pack->UnlockChunk(TextPackChunkCode(static_cast<TextPackKind>(kind)));
    }
    pack->Release();
    return 0;
}
