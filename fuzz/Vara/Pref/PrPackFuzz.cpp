// Feeds arbitrary bytes to the preference pack reader, as a stored local
// pack or a server's account and character data would come. A pack that
// opens gives back chunks that lie inside the image, and the context's
// validation answers without reading past them.

#include "Vara/Pref/PrPack.h"
#include "Vara/Pref/Pref.h"
#include "fuzz/FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>

// Seeds: packs of the project's own writer.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const uint8_t core[4] = {0x8e, 0xf2, 0, 0};
        const uint8_t audio[30] = {1, 2, 3};
        for (const uint32_t type : {PrefFourCC("locl"), PrefFourCC("acct")}) {
            CPrefPackWriter writer(type);
            writer.WriteChunk(PrefFourCC("core"), 0, core, sizeof core);
            writer.WriteChunk(PrefFourCC("audo"), 3, audio, sizeof audio);
            TArray<uint8_t> bytes;
            writer.WriteToBuffer(&bytes);
            seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    CPrefPack* pack = CPrefPack::Create(static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    for (uint32_t id : ids) {
        const int version = pack->GetChunkVersion(id);
        uint32_t bytes = 0;
        const auto* chunk = static_cast<const uint8_t*>(pack->GetChunk(id, static_cast<unsigned>(version), &bytes));
        if (version < 0 || bytes > size)
            abort();
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; chunk && i < bytes; ++i)
            sum = static_cast<uint8_t>(sum + chunk[i]);
    }
    for (unsigned location = 0; location < PREF_LOCATIONS; ++location)
        PrefValidatePack(static_cast<EPrefLocation>(location), pack);
    pack->Release();
    return 0;
}
