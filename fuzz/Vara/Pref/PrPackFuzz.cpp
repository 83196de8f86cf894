// Feeds arbitrary bytes to the preference context as the game server's
// character data and the login server's account data would come: each is
// validated against the location's chunk registrations, opened as a pack
// file, brought to the current versions, and every chunk is read by an owner
// at its current version. A chunk that reaches an owner holds at least its
// record.

#include <cstdint>
#include <cstdlib>

#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/Pref.h"
#include "fuzz/FuzzSeeds.h"

namespace {

const uint8_t* s_input = nullptr;
uint32_t s_inputBytes = 0;

class CFuzzOwner final : public IPrefNotify {
public:
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override {
        if (!pack)
            return;
        unsigned count = 0;
        const PrefRegistration* registrations = PrefGetRegistrations(location, &count);
        for (unsigned i = 0; i < count; ++i) {
            const PrefRegistration& r = registrations[i];
            if (pack->GetChunkVersion(r.code) < 0)
                continue;
            const unsigned current = r.versionCount - 1;
            if (pack->GetChunkVersion(r.code) != static_cast<int>(current))
                abort();
            uint32_t bytes = 0;
            const auto* data = static_cast<const uint8_t*>(pack->LockChunk(r.code, current, &bytes));
            if (!data)
                continue;
            if (bytes < PackStructSize(r.versions[current].rootType, 8))
                abort();
            volatile uint8_t sum = 0;
            for (uint32_t b = 0; b < bytes; ++b)
                sum = static_cast<uint8_t>(sum + data[b]);
            pack->UnlockChunk(r.code);
        }
    }
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation, IPackFile*, CTempHeap*) override {}
    void OnPrefCharacterData(const void*, uint32_t) override {}
};

CFuzzOwner s_owner;

// A pack as the client writes it: through the pack layer, without embedded
// schemas.
FuzzBytes SeedPack(EPrefLocation location, uint32_t code, unsigned version, const PackFieldDef* schema,
                   const void* record) {
    IPackFile* pack = PackFileCreateEmpty(PrefLocationFileType(location));
    const PackPrefCore core = {62094};
    pack->WriteChunk(PREF_CHUNK_CORE, PREF_CORE_VERSION, PACK_PREF_CORE_V0, &core);
    pack->WriteChunk(code, version, schema, record);
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(location, &count);
    pack->Strip(nullptr, nullptr, count, registrations);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PackfileStartup();
    // Leaving the account drops its timers: the client event context of the thread.
    TimeEventStartup();
    EvtStartup();
    EvtContext* events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
    EvtRunFrame(events, 0, TIME_FILETIME_2001 + 1);
    PrefReset();
    PrefServices services = {};
    services.getAccountData = [](TArray<uint8_t>* data) { data->Assign(s_input, s_inputBytes); };
    PrefSetServices(services);
    PrefContextGet()->AddNotify(&s_owner);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const PrefPackUxChar uxch = {1, 2, {3, 4, 5}};
        seeds.Add(
            SeedPack(PREF_LOCATION_CHARACTER, PREF_CHUNK_UX_CHAR, PREF_UX_CHAR_VERSION, PREF_PACK_UX_CHAR_V1, &uxch));
        PrefPackChatTab tabs[] = {{1, 3, u"General", 0}, {2, 4, u"Guild", 1}};
        uint32_t mappings[][4] = {{1, 2, 3, 4}};
        const PrefPackChat chat = {1, 2, 3, 0, 2, tabs, 640, 480, 1, mappings};
        seeds.Add(SeedPack(PREF_LOCATION_ACCOUNT, PREF_CHUNK_CHAT, PREF_CHAT_VERSION, PREF_PACK_CHAT_V5, &chat));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    s_input = data;
    s_inputBytes = static_cast<uint32_t>(size);
    CPrefContext* context = PrefContextGet();
    context->OnCharacterData(data, s_inputBytes);
    context->ImportAccount();
    context->AccountLeave();
    return 0;
}
