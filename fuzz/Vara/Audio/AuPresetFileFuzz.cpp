// DSP preset file text: a load takes the whole file or leaves no presets,
// or leaves them as they were; every preset left names a known type and a
// buss of the mixer, and nothing reads outside the text.
//
// Input: the file's bytes.

#include <cstdint>
#include <cstdlib>

#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/Dsp/AuDspCatalog.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"
#include "Vara/Audio/AuPresetSerializer.h"
#include "fuzz/Engine/Audio/AuDataFuzz.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Both sides' presets and messages go.
void PresetsClear() {
    AuDspPresetRemoveAll();
    AuSetAudioThread(ThreadGetCurrentId());
    AuDspPresetUpdate();
    AuDspPresetShutdown();
    AuSetAudioThread(1);
    AuDspPresetUpdate();
}

void MixerStop() {
    PresetsClear();
    AuSetAudioThread(ThreadGetCurrentId());
    MixerShutdown();
    AuCategoriesDestroy();
}

// The device and a mixer of busses master and world, once (taken down at
// exit); this thread is then the game's.
void MixerStart() {
    static const bool s_ready = [] {
        AuFuzz::Engine();
        static BussData busses[2] = {};
        busses[0].name = Token64("master");
        busses[1].name = Token64("world");
        busses[1].output = Token64("master");
        static AudioSettingsData settings{};
        settings.buss = {2, busses};
        AuCategoriesCreate(&settings);
        MixerInitialize(&settings);
        std::atexit(MixerStop);
        return true;
    }();
    (void)s_ready;
    AuSetAudioThread(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("{\"cave\": {\"type\": \"echo\", \"buss\": \"world\", \"params\": {\"Delay\": 300, "
                           "\"DecayRatio\": 0.25}}, \"hall\": {\"type\": \"FLANGE\", \"buss\": \"master\", "
                           "\"params\": {}}}"));
        seeds.Add(FuzzText("{\"a\": {\"type\": \"echo\", \"buss\": \"world\", \"params\": {\"Delay\": 5000.1}}}"));
        seeds.Add(FuzzText("{}"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > AU_PRESET_FILE_MAX_BYTES)
        return 0;
    MixerStart();
    AuDspPresetCreate(Token64("before"), u"echo", Token64("world"));
    const AuPresetLoadResult result =
        AuPresetSerializerLoadText(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), nullptr);
    if (result == AU_PRESET_REJECTED && AuDspPresetCount() != 0)
        __builtin_trap();
    if (result == AU_PRESET_UNCHANGED && !AuDspPresetExists(Token64("before")))
        __builtin_trap();
    TArray<Token64> names;
    AuDspPresetGetNames(&names);
    for (Token64 name : names) {
        AuDspPresetInfo info;
        if (!AuDspPresetGet(name, &info) || !MixerFindBuss(info.buss) ||
            AuDspCatalogParamCount(info.type) != static_cast<int>(info.params->Count()))
            __builtin_trap();
        for (const AuDspPresetParam& param : *info.params)
            if (!(param.value >= param.min && param.value <= param.max))
                __builtin_trap();
    }
    PresetsClear();
    return 0;
}
