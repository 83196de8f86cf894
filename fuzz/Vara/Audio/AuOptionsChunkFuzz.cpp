// The sound options' chunk ('audo') as any bytes: a read gives options
// within their ranges (volumes 0 to 1, quality 0 to 4, interval 0 to 2),
// and options read from bytes are written as bytes that read back to them.
//
// Input: the chunk's bytes.

#include <cstdint>
#include <cstring>

#include "Vara/Audio/AuVaraOptions.h"
#include "Vara/Pref/PrChunks.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        PrefPackAudio record;
        AuVaraOptionsPack(AuVaraOptionsDefaults(), &record);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
        seeds.Add(FuzzBytes(bytes, bytes + sizeof record));
        record.quality = 9;
        record.flags = 0xFF;
        seeds.Add(FuzzBytes(bytes, bytes + sizeof record));
        seeds.Add(FuzzBytes(bytes, bytes + sizeof record - 1));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_ready = [] {
        TestPlatformStartup();
        return true;
    }();
    (void)s_ready;
    if (size > 256)
        return 0;
    AuVaraOptions options;
    const bool read = AuVaraOptionsUnpack(data, static_cast<uint32_t>(size), &options);
    if (read != (size >= sizeof(PrefPackAudio)))
        __builtin_trap();
    for (float volume : options.volumes)
        if (!(volume >= 0.0f && volume <= 1.0f))
            __builtin_trap();
    if (options.quality < 0 || options.quality > AU_VARA_QUALITY_MAX || !(options.musicInterval >= 0.0f) ||
        options.musicInterval > 2.0f)
        __builtin_trap();
    if (!read)
        return 0;
    PrefPackAudio record;
    AuVaraOptionsPack(options, &record);
    AuVaraOptions again;
    if (!AuVaraOptionsUnpack(&record, sizeof record, &again) || !AuVaraOptionsEqual(options, again))
        __builtin_trap();
    return 0;
}
