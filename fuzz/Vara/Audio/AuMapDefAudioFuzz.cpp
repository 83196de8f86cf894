// A map definition's audio scripts read from any record bytes in the
// content arena: whatever its count and slots say, the reader stays within
// what the arena handed out, gives at most as many scripts as asked, each
// with a handle and a file name, and the file's line text is bounded.
//
// Input: the map record (its first bytes), then the bytes after it in the
// arena (the entries and texts its slots may name). The arena ends with a
// zero word, as the loader's texts end.

#include <cstdint>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

void Put(FuzzBytes* bytes, uint32_t offset, uint32_t value) {
    if (bytes->size() < offset + 4)
        bytes->resize(offset + 4);
    std::memcpy(bytes->data() + offset, &value, 4);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        using namespace ContentSchema;
        // Offsets are relative to where the input lands: the seeds name the
        // arena's first allocation (8), as a fresh arena hands it out.
        FuzzBytes map(MAP_RECORD_BYTES + 2 * MAP_AUDIO_SCRIPT_BYTES + 16, 0);
        const uint32_t base = 8, entries = base + MAP_RECORD_BYTES, text = entries + 2 * MAP_AUDIO_SCRIPT_BYTES;
        Put(&map, MAP_AUDIO_SCRIPTS, entries);
        Put(&map, MAP_AUDIO_SCRIPT_COUNT, 2);
        Put(&map, MAP_RECORD_BYTES + MAP_AUDIO_SCRIPT_HANDLE, 0x12345);
        Put(&map, MAP_RECORD_BYTES + MAP_AUDIO_SCRIPT_FILE, text);
        Put(&map, MAP_RECORD_BYTES + MAP_AUDIO_SCRIPT_BYTES + MAP_AUDIO_SCRIPT_FILE, text + 1);
        map[text - base] = 'a';
        seeds.Add(map);
        Put(&map, MAP_AUDIO_SCRIPT_COUNT, 5000);
        seeds.Add(map);
        seeds.Add(FuzzBytes(map.begin(), map.begin() + 40));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_ready = [] {
        TestPlatformStartup();
        return ContentArenaStartup();
    }();
    if (!s_ready || size > 4096)
        return 0;
    const uint32_t mark = ContentArenaMark();
    const uint32_t bytes = static_cast<uint32_t>(size < ContentSchema::MAP_RECORD_BYTES ? ContentSchema::MAP_RECORD_BYTES
                                                                                          : size);
    const uint32_t offset = ContentArenaAlloc(bytes + 4);
    uint8_t* at = offset ? ContentArenaRange(offset, bytes + 4) : nullptr;
    if (!at)
        return 0;
    std::memcpy(at, data, size);
    Au::AuAudioDef scripts[4];
    const unsigned found = Au::AuMapDefAudioScripts(at, scripts, 4);
    if (found > 4)
        __builtin_trap();
    for (unsigned i = 0; i < found; ++i) {
        if (!scripts[i].script.IsValid() || !scripts[i].file || !scripts[i].file[0])
            __builtin_trap();
        char text[64];
        Au::AuFileNameText(scripts[i].file, text, sizeof text);
        if (std::strlen(text) >= sizeof text)
            __builtin_trap();
    }
    ContentArenaRollback(mark);
    return 0;
}
