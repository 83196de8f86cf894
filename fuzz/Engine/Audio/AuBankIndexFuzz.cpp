// A damaged bank index: the language set and bank lookups for many voice ids
// in every language, against banks that exist and banks that do not.

#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuContext.h"
#include "fuzz/Engine/Audio/AuDataFuzz.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) { seeds.Add(AuFuzz::SeedIndex()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    AuFuzz::Engine();
    AuFuzz::Files()[u"a.bnk"] = AuFuzz::SeedBank();
    AuFuzz::Files()[u"index.bidx"] = std::vector<uint8_t>(data, data + size);
    AudioBankIndexLoad(u"index.bidx", nullptr);
    AudioBankGetLanguages();
    for (uint32_t language = 0; language < 8; ++language) {
        Audio::ContextGet().m_language.store(language);
        for (uint32_t voice : {0u, 9u, 10u, 12u, 37u, 0xFFFFFFFFu})
            if (CAudioBank* bank = AudioBankFind(voice, false, TOKEN64_INVALID, 0)) {
                AudioBankFindVoice(bank, voice, nullptr, nullptr, nullptr);
                bank->Release();
            }
    }
    AudioBankIndexUnload();
    AudioCacheFlush();
    return 0;
}
