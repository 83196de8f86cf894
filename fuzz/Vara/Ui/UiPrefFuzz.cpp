// Arbitrary bytes as a pack of one of the interface's locations (the first
// byte picks account, character or local): the registered version table
// upgrades the chunk from any version, the UI context imports it, and the
// context's export of the location is written again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/PrUx.h"
#include "Vara/Ui/UiContext.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Filled once at startup and indexed by location, in the same order as CODES. An entry stays null
// when the lookup finds nothing, so each input checks its entry before use.
const PrefRegistration* s_registrations[PREF_LOCATIONS] = {};
constexpr uint32_t CODES[PREF_LOCATIONS] = {PREF_CHUNK_UX_ACCOUNT, PREF_CHUNK_UX_CHAR, PREF_CHUNK_UX_LOCAL};

// A record of the schema: patterned where it holds no pointers, else zeroed
// apart from its leading flags byte.
FuzzBytes Seed(EPrefLocation location, unsigned version, const PackFieldDef* schema) {
    const uint32_t size = PackStructSize(schema, 8);
    std::vector<uint8_t> record(size);
    // Pointers are the only fields whose size depends on the pointer width, so equal sizes at 4
    // and 8 bytes mean the record holds none. Pattern bytes in a pointer or count would send the
    // pack writer to a wild address, hence zeroes there. In a flat record of version 2, byte 3
    // becomes 3 * 7 + 2 = 23, and larger results wrap at 256.
    const bool flat = PackStructSize(schema, 4) == size;
    for (uint32_t i = 0; i < size; ++i)
        record[i] = flat ? static_cast<uint8_t>(i * 7 + version) : 0;
    // Needs a schema of at least one byte, and replaces the pattern's first byte in flat records
    // too.
    record[0] = 0x5A;
    IPackFile* pack = PackFileCreateEmpty(PrefLocationFileType(location));
    pack->WriteChunk(CODES[location], version, schema, record.data());
    TArray<uint8_t> bytes;
    // The record in memory has 8-byte pointers, while the pack is written in the 32-bit layout.
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    // The same leading byte that the test entry reads back as the location; the pack follows it.
    FuzzBytes seed{static_cast<uint8_t>(location)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

void AddSeeds(CFuzzSeeds& seeds) {
    // The index is the chunk version passed to Seed. Versions 7 and 11 reuse the schemas of 6 and
    // 10, so dropping a repeated entry would shift every later version.
    const PackFieldDef* account[] = {
        PREF_PACK_UX_ACCOUNT_V0, PREF_PACK_UX_ACCOUNT_V1, PREF_PACK_UX_ACCOUNT_V2,  PREF_PACK_UX_ACCOUNT_V3,
        PREF_PACK_UX_ACCOUNT_V4, PREF_PACK_UX_ACCOUNT_V5, PREF_PACK_UX_ACCOUNT_V6,  PREF_PACK_UX_ACCOUNT_V6,
        PREF_PACK_UX_ACCOUNT_V8, PREF_PACK_UX_ACCOUNT_V9, PREF_PACK_UX_ACCOUNT_V10, PREF_PACK_UX_ACCOUNT_V10,
        PREF_PACK_UX_ACCOUNT_V12,
    };
    const PackFieldDef* character[] = {PREF_PACK_UX_CHAR_V0, PREF_PACK_UX_CHAR_V1};
    const PackFieldDef* local[] = {PREF_PACK_UX_LOCAL_V0, PREF_PACK_UX_LOCAL_V1, PREF_PACK_UX_LOCAL_V2,
                                   PREF_PACK_UX_LOCAL_V3, PREF_PACK_UX_LOCAL_V4, PREF_PACK_UX_LOCAL_V5,
                                   PREF_PACK_UX_LOCAL_V6};
    for (unsigned v = 0; v < std::size(account); ++v)
        seeds.Add(Seed(PREF_LOCATION_ACCOUNT, v, account[v]));
    for (unsigned v = 0; v < std::size(character); ++v)
        seeds.Add(Seed(PREF_LOCATION_CHARACTER, v, character[v]));
    for (unsigned v = 0; v < std::size(local); ++v)
        seeds.Add(Seed(PREF_LOCATION_LOCAL, v, local[v]));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    PrefRegisterClientChunks();
    FuzzSeedsIfAsked(AddSeeds);
    // Must follow the chunk registration above, or the lookups would find nothing to store.
    for (unsigned location = 0; location < PREF_LOCATIONS; ++location)
        s_registrations[location] = PrefFindRegistration(static_cast<EPrefLocation>(location), CODES[location]);
    UiReset();
    // No preference context here: the dirty marks go nowhere.
    Ui::UiHooks hooks = {};
    hooks.setDirty = [](EPrefLocation, unsigned) {};
    Ui::UiSetHooks(hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes are the least that hold a location and some pack data. The location is bounded
    // here because it indexes the tables below.
    if (size < 2 || size > 0x10000 || data[0] >= PREF_LOCATIONS)
        return 0;
    const auto location = static_cast<EPrefLocation>(data[0]);
    const uint32_t bytes = static_cast<uint32_t>(size - 1);
    if (!s_registrations[location] || !PackFileGetType(bytes, data + 1))
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes, data + 1);
    if (!pack)
        return 0;
    Ui::CContext* ui = UiContextGet();
    // A pack that cannot be filtered skips import and export and goes straight to the release.
    if (pack->CanFilter(1, s_registrations[location])) {
        pack->Filter(1, s_registrations[location], nullptr);
        ui->ImportLocation(location, pack);
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(location));
        // Lives past WriteToBuffer, so whatever the export places on it still exists while the
        // pack is serialized.
        CTempHeap heap(256);
        ui->ExportLocation(location, writer, &heap);
        TArray<uint8_t> out;
        writer->WriteToBuffer(&out, PACK_BITNESS_32);
        writer->Release();
    }
    pack->Release();
    return 0;
}
