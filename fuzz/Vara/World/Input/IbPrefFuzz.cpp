// Arbitrary bytes as an account pack holding the key-binding chunk at any
// version: the registered version table upgrades it, and the input-binding
// context applies whatever record results to the default key map, then
// writes it again.

#include <cstddef>
#include <cstdint>

#include "Vara/Pref/PrInputBinding.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/World/Input/IbContext.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Writes key-binding chunks into in-memory packs as seeds, then reads each input as such a pack.
// Start-up looks up the chunk's registration once and keeps it in s_inpt; every run needs it to
// upgrade the pack before a fresh binding context imports and exports it.
const PrefRegistration* s_inpt = nullptr;

// Version 0 uses the record without the trailing byte; any other version is written as version 1.
// With odd set, one action's first value becomes 200 instead of 41, another's leading key byte 9
// instead of 1, and the trailing byte 0 instead of 128.
FuzzBytes Seed(unsigned version, bool odd) {
    PrefPackInputBindingAction actions[] = {
        {0, {1, 78, 1}, {2, 4, 2}},
        {static_cast<uint8_t>(odd ? 200 : 41), {3, 7, 255}, {0, 0, 0}},
        {82, {static_cast<uint8_t>(odd ? 9 : 1), 65, 0xFF}, {1, 65, 0}},
    };
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("acct"));
    if (version == 0) {
        const PrefPackInputBindingV0 record = {3, actions};
        pack->WriteChunk(PREF_CHUNK_INPUT_BINDING, 0, PREF_PACK_INPUT_BINDING_V0, &record);
    } else {
        const PrefPackInputBinding record = {3, actions, static_cast<uint8_t>(odd ? 0 : 128)};
        pack->WriteChunk(PREF_CHUNK_INPUT_BINDING, 1, PREF_PACK_INPUT_BINDING_V1, &record);
    }
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned version = 0; version <= PREF_INPUT_BINDING_VERSION; ++version) {
            seeds.Add(Seed(version, false));
            seeds.Add(Seed(version, true));
        }
    });
    // The lookup below searches the registered table, so the reset comes first.
    PrefReset();
    s_inpt = PrefFindRegistration(PREF_LOCATION_ACCOUNT, PREF_CHUNK_INPUT_BINDING);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs above 65536 bytes, or without a recognisable pack type, end here before a pack is
    // opened.
    if (!s_inpt || size > 0x10000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // Import expects the current layout, so the chunk is filtered first; a pack that can't be
    // filtered skips the context altogether.
    if (pack->CanFilter(1, s_inpt)) {
        pack->Filter(1, s_inpt, nullptr);
        InputBinding::CContext context;
        context.ContentLoaded();
        context.OnPrefImport(PREF_LOCATION_ACCOUNT, pack);
        IPackFile* writer = PackFileCreateEmpty(PackFourCC("acct"));
        context.OnPrefExport(PREF_LOCATION_ACCOUNT, writer, nullptr);
        writer->Release();
    }
    pack->Release();
    return 0;
}
