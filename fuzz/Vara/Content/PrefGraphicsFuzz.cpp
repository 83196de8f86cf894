// Arbitrary bytes as a pack file holding the graphics preference chunk at
// any version: filtering runs the upgrade steps to the newest version, and
// the result, when there is one, is read in the newest layout.

#include <cstddef>
#include <cstdint>

#include "Vara/Services/VaraPrefGraphics.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

FuzzBytes Seed(unsigned version) {
    uint8_t record[35] = {};
    for (unsigned i = 0; i < sizeof record; ++i)
        record[i] = static_cast<uint8_t>(i * 3 + version);
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("PRFS"));
    pack->WriteChunk(PREF_PACK_GRAPHICS_CHUNK, version, PREF_PACK_GRAPHICS_SCHEMAS[version], record);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned version = 0; version < PREF_PACK_GRAPHICS_VERSIONS; ++version)
            seeds.Add(Seed(version));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    if (pack->CanFilter(1, &PREF_PACK_GRAPHICS_FILTER)) {
        pack->Filter(1, &PREF_PACK_GRAPHICS_FILTER, nullptr);
        if (pack->GetChunkVersion(PREF_PACK_GRAPHICS_CHUNK) == PREF_PACK_GRAPHICS_VERSIONS - 1) {
            uint32_t bytes = 0;
            const auto* record = static_cast<const PrefPackGraphicsV4*>(
                pack->LockChunk(PREF_PACK_GRAPHICS_CHUNK, PREF_PACK_GRAPHICS_VERSIONS - 1, &bytes));
            if (record) {
                // The upgrades set the marks of every stored version.
                volatile uint32_t flags = record->flags;
                (void)flags;
                pack->UnlockChunk(PREF_PACK_GRAPHICS_CHUNK);
            }
        }
    }
    pack->Release();
    return 0;
}
