// Arbitrary bytes as a local preference pack holding the graphics chunk at
// any version: the preference layer upgrades it to the current version, the
// settings unpack it, and pack it again for the next export.

#include <cstddef>
#include <cstdint>

#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Pref/PrGraphics.h"
#include "Vara/Pref/PrInt.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Startup registers the client's preference chunks and keeps the registration of the local
// graphics chunk here. An input that opens as a pack is filtered through that registration,
// imported by the graphics settings and exported into a new pack. If the chunk was not registered
// this stays null and inputs are turned away at once.
const PrefRegistration* s_graphics = nullptr;

FuzzBytes Seed(unsigned version) {
    // Indexed by version, so the seed loop's last version must not pass 4.
    const PackFieldDef* schemas[] = {PREF_PACK_GRAPHICS_V0, PREF_PACK_GRAPHICS_V1, PREF_PACK_GRAPHICS_V2,
                                     PREF_PACK_GRAPHICS_V3, PREF_PACK_GRAPHICS_V4};
    // The same bytes serve all the schemas, so the array has to cover the largest layout. Version
    // 2 fills it with 2, 7, 12 and so on up to 172, which gives neighbouring fields different
    // values.
    uint8_t record[35] = {};
    for (unsigned i = 0; i < sizeof record; ++i)
        record[i] = static_cast<uint8_t>(i * 5 + version);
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
    PrefRegisterClientChunks();
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(PREF_LOCATION_LOCAL, &count);
    for (unsigned i = 0; i < count; ++i) {
        if (registrations[i].code == PREF_CHUNK_GRAPHICS)
            s_graphics = &registrations[i];
    }
    GsReset();
    GraphicSettings::Hooks hooks = {};
    hooks.modifierChordHeld = [] { return false; };
    hooks.setPrefsDirty = [] {};
    GsSetHooks(hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!s_graphics || size > 0x10000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // The import below expects the current version, so it runs only on a pack that can be
    // filtered.
    if (pack->CanFilter(1, s_graphics)) {
        pack->Filter(1, s_graphics, nullptr);
        // The context is the same for all inputs and is not reset here between them.
        GraphicSettings::CContext* context = GsContextGet();
        context->OnPrefImport(PREF_LOCATION_LOCAL, pack);
        IPackFile* writer = PackFileCreateEmpty(PackFourCC("locl"));
        context->OnPrefExport(PREF_LOCATION_LOCAL, writer, nullptr);
        writer->Release();
    }
    pack->Release();
    return 0;
}
