// Arbitrary bytes as the emote table: a table that loads answers every
// lookup from inside its own chunk, whatever its layout was.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/File3/FileId.h"
#include "Vara/Emote/EmManager.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

// Seeds come from packing one emote table in the version 1 layout and one in version 2, so a
// corpus starts from both. An input is then loaded as the manager's image, a fixed grid of keys
// and models is looked up, and the image is unloaded. The manager is shared by all inputs, so a
// load that succeeds has to be matched by the unload at the end.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        char16_t wolf[FILE_ID_PATH_CHARS], bear[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(1001, 0, wolf);
        FileConvertIdToPath(1002, 0, bear);
        PackEmoteTimingV1 old[] = {{wolf, 0.25f, 0.5f, 1500, 900}, {bear, 0.1f, 0.2f, 10, 20}};
        PackEmoteAnimationV1 oldAnimations[] = {{1, 2, old}, {7, 1, old}};
        const PackEmoteAnimationsV1 oldTable = {2, oldAnimations};
        PackEmoteTimingV2 current[] = {{bear, 0.5f, 0.6f, 1, 2, 3}, {wolf, 0.1f, 0.2f, 4, 5, 6}};
        PackEmoteAnimationV2 animations[] = {{3, 2, current}};
        const PackEmoteAnimationsV2 table = {1, animations};
        const struct {
            unsigned version;
            const PackFieldDef* schema;
            const void* root;
        } layouts[] = {{1, PACK_EMOTE_ANIMATIONS_V1, &oldTable}, {2, PACK_EMOTE_ANIMATIONS_V2, &table}};
        for (const auto& layout : layouts) {
            IPackFile* pack = PackFileCreateEmpty(PackFourCC("EMOT"));
            // Version, schema and root come from one row, because the schema describes the layout
            // in which the root is read.
            pack->WriteChunk(EMOTE_ANIM_CHUNK, layout.version, layout.schema, layout.root);
            TArray<uint8_t> bytes;
            pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
            pack->Release();
            seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000 || !EmoteManagerLoadImage(data, static_cast<uint32_t>(size)))
        return 0;
    IEmoteManager* emotes = EmoteManagerGet();
    // Keys 1, 3 and 7 and models 1001 and 1002 occur in the seeds; the other values try lookups
    // that the seeds do not answer.
    for (uint32_t key : {1u, 3u, 7u, 0u}) {
        for (uint32_t model : {1001u, 1002u, 0u, 1u}) {
            if (const PackEmoteTimingV2* record = emotes->FindModelRecord(key, 0, model))
                (void)(record->BlendIn + record->BlendOut + static_cast<float>(record->OutroDuration));
        }
    }
    EmoteManagerUnload();
    return 0;
}
