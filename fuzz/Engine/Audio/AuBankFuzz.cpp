// A damaged bank file with its embedded sound chunks: every voice looked up,
// its chunk's extra bytes read, and its sound data copied out and checked.

#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuSoundData.h"
#include "fuzz/Engine/Audio/AuDataFuzz.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) { seeds.Add(AuFuzz::SeedBank()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    // Installs the in-memory asset back end, so it must run before the index or a bank is loaded.
    AuFuzz::Engine();
    // The index is good and loads once per process; the bank alone changes between inputs. Its
    // file must be in the map before the load.
    static bool s_index = [] {
        AuFuzz::Files()[u"index.bidx"] = AuFuzz::SeedIndex();
        AudioBankIndexLoad(u"index.bidx", nullptr);
        return true;
    }();
    (void)s_index;
    Audio::ContextGet().m_language.store(0);
    AuFuzz::Files()[u"a.bnk"] = std::vector<uint8_t>(data, data + size);
    // Voice 12 is one that the seed bank holds, its ids being 10 to 12.
    CAudioBank* bank = AudioBankFind(12, false, TOKEN64_INVALID, 0);
    if (bank) {
        // Covers those ids and absent ones on both sides.
        for (uint32_t voice = 0; voice < 20; ++voice) {
            TArray<uint8_t> bytes;
            const TsndFileData* entry = nullptr;
            float length = 0.0f;
            AudioBankFindVoice(bank, voice, &entry, &length, &bytes);
            Audio::CSoundData* sound = Audio::CSoundData::Create();
            if (sound->LoadVoFromBank(bank, TOKEN64_INVALID, voice, false) && sound->Poll())
                sound->GetWaveform();
            sound->Release();
        }
        bank->Release();
    }
    // Every input reuses the path a.bnk, so cached data must go before the next one.
    AudioCacheFlush();
    return 0;
}
