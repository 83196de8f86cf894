// Arbitrary bytes as the account location's pack: when the preference
// registry accepts them, every chunk is brought to its current version and
// the character context's account chunks ("plrs", "gusu") are imported. The
// imported state must hold its bounds (at most two guesting entries, three
// permanent categories, VIP level 20, WvW rank at least 1), and exporting it
// and importing that again must give the same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrGuesting.h"
#include "Vara/Pref/PrInt.h"
#include "fuzz/FuzzSeeds.h"

namespace {

using namespace CharClient;

constexpr uint32_t HOME_SHARD = 1001;

FuzzBytes Bytes(IPackFile* pack) {
    TArray<uint8_t> bytes;
    if (!pack->WriteToBuffer(&bytes, PACK_BITNESS_32))
        std::abort();
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

FuzzBytes SeedPack(uint32_t code, unsigned version, const PackFieldDef* schema, const void* record) {
    IPackFile* pack = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    pack->WriteChunk(code, version, schema, record);
    return Bytes(pack);
}

void MakeSeeds(CFuzzSeeds& seeds) {
    PrefPackPlayerSummary summary = {};
    summary.awesomePoints = 12345;
    summary.mapProgress = 200;
    summary.storyComplete = 5;
    summary.achLivingWorldCategoryId[0] = 88;
    summary.achLivingWorldCompleteCount[0] = 4;
    summary.wvwStat = 0;
    summary.vipLevel = 25;
    seeds.Add(SeedPack(PREF_CHUNK_PLAYER_SUMMARY, PREF_PLAYER_SUMMARY_VERSION, PREF_PACK_PLAYER_SUMMARY_V3, &summary));
    PrefPackGuestingSummaryEntry entries[2] = {{100, 1005}, {200, 2001}};
    const PrefPackGuestingSummary guesting = {2, entries};
    seeds.Add(SeedPack(PREF_CHUNK_GUESTING_SUMMARY, PREF_GUESTING_SUMMARY_VERSION, PREF_PACK_GUESTING_SUMMARY_V1,
                       &guesting));
    uint32_t worlds[3] = {1001, 1002, 3003};
    const PrefPackGuestingSummaryV0 old = {7, 3, worlds};
    seeds.Add(SeedPack(PREF_CHUNK_GUESTING_SUMMARY, 0, PREF_PACK_GUESTING_SUMMARY_V0, &old));
}

// The account chunks of the state, as a pack's bytes.
FuzzBytes Export(const CAccountPrefs& prefs) {
    CTempHeap heap(1, MemCategoryGetCharClient());
    IPackFile* pack = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    prefs.ExportSummary(pack);
    const_cast<CAccountPrefs&>(prefs).GetGuesting().Export(pack, &heap);
    return Bytes(pack);
}

bool Import(CAccountPrefs* prefs, const uint8_t* data, size_t size) {
    if (PrefValidatePack(PREF_LOCATION_ACCOUNT, static_cast<uint32_t>(size), data) != PREF_PACK_ERROR_NONE)
        return false;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return false;
    unsigned count = 0;
    const PrefRegistration* list = PrefGetRegistrations(PREF_LOCATION_ACCOUNT, &count);
    if (!pack->CanFilter(count, list)) {
        pack->Release();
        return false;
    }
    pack->Filter(count, list, nullptr);
    prefs->ImportSummary(pack);
    prefs->GetGuesting().Import(pack, HOME_SHARD);
    pack->Release();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PackfileStartup();
    PrefResetRegistry();
    PrefRegisterClientChunks();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    CAccountPrefs prefs;
    if (!Import(&prefs, data, size))
        return 0;
    const AccountSummary& s = prefs.GetAccountSummary();
    if (prefs.GetGuesting().GetCount() > CHAR_GUESTING_SHARD_LIMIT || s.permanentCategories.Count() > 3 ||
        s.vipLevel > CHAR_SUMMARY_VIP_LEVEL_MAX || s.wvwStat < 1)
        std::abort();
    const FuzzBytes first = Export(prefs);
    CAccountPrefs again;
    if (!Import(&again, first.data(), first.size()))
        std::abort();
    if (Export(again) != first)
        std::abort();
    return 0;
}
