// Arbitrary bytes as the account's preference pack, brought to the newest
// chunk versions as the preference context does and read by the compass
// manager (its 'umap' chunk: placement flags, opacity, zoom and size; a
// short or missing chunk gives the defaults). What it reads is written
// again and read back: the second export must equal the first, the zoom
// stays a level of the compass and the opacity within 0 to 1.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Common/Prop.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Ui/Services/CompassManager/CompassManager.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

FuzzBytes Pack(const void* record, uint32_t version, const PackFieldDef* schema) {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    if (record)
        writer->WriteChunk(PREF_CHUNK_COMPASS, version, schema, record);
    TArray<uint8_t> out;
    writer->WriteToBuffer(&out, PACK_BITNESS_32);
    writer->Release();
    return FuzzBytes(out.begin(), out.end());
}

void AddSeeds(CFuzzSeeds& seeds) {
    const PrefPackCompassV0 records[] = {
        {0x07, 128, 2, 300, 40},
        {0xFF, 255, 255, 65535, 0},
        {0x00, 0, 0, 0, 0},
    };
    for (const PrefPackCompassV0& record : records)
        seeds.Add(Pack(&record, PREF_COMPASS_VERSION, PREF_PACK_COMPASS_V0));
    seeds.Add(Pack(nullptr, PREF_COMPASS_VERSION, PREF_PACK_COMPASS_V0));
}

// The manager's 'umap' chunk as it writes it now.
std::vector<uint8_t> Exported(Ui::CCompassManager& compass) {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    compass.ExportPrefs(PREF_LOCATION_ACCOUNT, writer);
    TArray<uint8_t> out;
    writer->WriteToBuffer(&out, PACK_BITNESS_32);
    writer->Release();
    return std::vector<uint8_t>(out.begin(), out.end());
}

const PrefRegistration* s_registration = nullptr;

// As the preference context reads the account's pack: every chunk brought
// to its newest version first (a pack that cannot be is not read).
void Import(Ui::CCompassManager& compass, const uint8_t* data, size_t size) {
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return;
    if (pack->CanFilter(1, s_registration)) {
        pack->Filter(1, s_registration, nullptr);
        compass.ImportPrefs(PREF_LOCATION_ACCOUNT, pack);
    }
    pack->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    static PropContext* s_context = PropContextCreate(0);
    PropContextSet(s_context);
    PrefStartup();
    FuzzSeedsIfAsked(AddSeeds);
    s_registration = PrefFindRegistration(PREF_LOCATION_ACCOUNT, PREF_CHUNK_COMPASS);
    if (!s_registration)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    Ui::CCompassManager compass;
    Import(compass, data, size);
    if (compass.GetZoom() > Ui::CCompassManager::COMPASS_ZOOM_MAX || !(compass.GetOpacity() >= 0.0f) ||
        compass.GetOpacity() > 1.0f)
        std::abort();
    const std::vector<uint8_t> first = Exported(compass);
    Ui::CCompassManager again;
    Import(again, first.data(), first.size());
    if (Exported(again) != first)
        std::abort();
    return 0;
}
