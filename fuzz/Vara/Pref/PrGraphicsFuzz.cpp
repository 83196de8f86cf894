// Arbitrary bytes as a pack file holding the graphics chunk at any version:
// filtering with the registered version table runs the upgrade steps to the
// current version, whose record is then read.

#include <cstddef>
#include <cstdint>

#include "Vara/Pref/PrGraphics.h"
#include "Vara/Pref/PrInt.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Looked up once at startup; while it is null, inputs are ignored.
const PrefRegistration* s_graphics = nullptr;

FuzzBytes Seed(unsigned version) {
    // Indexed by version, so a new graphics version needs its schema added here: the seed loop
    // runs up to and including PREF_GRAPHICS_VERSION.
    const PackFieldDef* schemas[] = {PREF_PACK_GRAPHICS_V0, PREF_PACK_GRAPHICS_V1, PREF_PACK_GRAPHICS_V2,
                                     PREF_PACK_GRAPHICS_V3, PREF_PACK_GRAPHICS_V4};
    // One buffer serves all the versions and must be at least as large as the largest record their
    // schemas describe.
    uint8_t record[35] = {};
    // Gives neighbouring bytes different values, so a misplaced field shows. In version 2, byte 4
    // is 4 * 3 + 2 = 14.
    for (unsigned i = 0; i < sizeof record; ++i)
        record[i] = static_cast<uint8_t>(i * 3 + version);
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("locl"));
    pack->WriteChunk(PREF_CHUNK_GRAPHICS, version, schemas[version], record);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned version = 0; version <= PREF_GRAPHICS_VERSION; ++version)
            seeds.Add(Seed(version));
    });
    // Registration has to come before the lookup, which would otherwise have nothing to find.
    PrefRegisterClientChunks();
    s_graphics = PrefFindRegistration(PREF_LOCATION_LOCAL, PREF_CHUNK_GRAPHICS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!s_graphics || size > 0x10000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    if (pack->CanFilter(1, s_graphics)) {
        pack->Filter(1, s_graphics, nullptr);
        // The cast below fits only the current layout, so a chunk that is absent or still at
        // another version isn't read.
        if (pack->GetChunkVersion(PREF_CHUNK_GRAPHICS) == static_cast<int>(PREF_GRAPHICS_VERSION)) {
            uint32_t bytes = 0;
            const auto* record =
                static_cast<const PrefPackGraphics*>(pack->LockChunk(PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION, &bytes));
            if (record) {
                // Being volatile, the copy keeps the read of the record from being optimised away.
                volatile uint32_t flags = record->flags;
                (void)flags;
                pack->UnlockChunk(PREF_CHUNK_GRAPHICS);
            }
        }
    }
    // Reached whether or not the pack could be filtered, so each pack created is released.
    pack->Release();
    return 0;
}
