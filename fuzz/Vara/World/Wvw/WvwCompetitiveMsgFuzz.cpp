// Arbitrary runs of the WvW (1006-1021), big battle (73, 74) and claimable
// (524-534) messages through the world dispatcher, over content with a WvW
// definition (two tiers, one objective type), one objective, two maps and
// one claimable definition. After each run the player's team is 0..3, the
// merge sets stay within their bound, at most the two claimables of the
// content exist, their points never pass the tiers' sum, and the context's
// frame work and queries answer.

#include <cstdint>
#include <cstdlib>

#include "Vara/Content/ContentSchema.h"
#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

// Builds one small content pack per process, then plays each input as a run of world messages and
// checks the client contexts afterwards. The family table decides which message a selector byte
// means, so it is complete before the seeds look their selectors up in it. The limits checked
// after RunFamily follow from the numbers written into the pack. Nothing here resets the contexts
// between inputs, so what one input leaves behind is the starting state of the next.
WldFuzz::CFamily s_family;
constexpr uint32_t WVW_FUZZ_FILE_ID = 7410;
// This id and the claimable's go into the seeds as single bytes, so both have to stay below 256.
constexpr uint32_t WVW_FUZZ_OBJECTIVE = 100;
constexpr uint32_t WVW_FUZZ_CLAIMABLE = 5;

Guid WvwFuzzGuid(uint32_t n) {
    Guid guid = {};
    guid.data1 = n;
    return guid;
}

void LoadCompetitiveContent() {
    namespace WS = WvwSchema;
    namespace CS = ClaimableSchema;
    CContentPackBuilder pack(0);
    for (uint32_t type : {30u, 62u, WS::CONTENT_TYPE_OBJECTIVE, CS::CONTENT_TYPE_CLAIMABLE})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    for (uint32_t map : {1u, 2u}) {
        // The maps get 0x301 and 0x302, so the one claimable, 0x100, has a different id on each:
        // 0x201 on map 1 and 0x202 on map 2.
        const Guid guid = WvwFuzzGuid(0x300 + map);
        pack.AddStandardRecord(30, 0, &guid, 0, map, nullptr, nullptr, 48);
    }
    const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(62, 0, nullptr, 0, 0, nullptr, nullptr, WS::DEF_BYTES));
    pack.SetU32(def + WS::DEF_PULSE_MS, 60000);
    // The two tier records lie back to back, the second TIER_BYTES after the first; the count set
    // below has to match the room reserved here.
    const uint32_t tiers = pack.AddBytes(2 * WS::TIER_BYTES);
    pack.SetU32(tiers + WS::TIER_DURATION_MS, 60000);
    pack.SetU32(tiers + WS::TIER_BYTES + WS::TIER_DURATION_MS, 120000);
    pack.SetLocalSlot(def + WS::DEF_TIERS, tiers);
    pack.SetU32(def + WS::DEF_TIER_COUNT, 2);
    const uint32_t types = pack.AddBytes(WS::TYPE_RECORD_BYTES);
    // The number 3 ties this record to the objective below, which carries the same type.
    pack.SetU32(types + WS::TYPE_RECORD_TYPE, 3);
    pack.SetU32(types + WS::TYPE_RECORD_POINTS_PER_TICK, 3);
    pack.SetLocalSlot(def + WS::DEF_TYPES, types);
    pack.SetU32(def + WS::DEF_TYPE_COUNT, 1);
    const uint32_t objective = pack.RecordOffset(pack.AddStandardRecord(
        WS::CONTENT_TYPE_OBJECTIVE, 0, nullptr, 0, WVW_FUZZ_OBJECTIVE, nullptr, nullptr, WS::OBJECTIVE_BYTES));
    pack.SetU32(objective + WS::OBJECTIVE_TYPE, 3);
    const Guid claimGuid = WvwFuzzGuid(0x100);
    const uint32_t claim = pack.RecordOffset(pack.AddStandardRecord(CS::CONTENT_TYPE_CLAIMABLE, 0, &claimGuid, 0,
                                                                    WVW_FUZZ_CLAIMABLE, nullptr, nullptr,
                                                                    CS::CLAIMABLE_BYTES));
    const uint32_t claimTiers = pack.AddBytes(2 * CS::TIER_BYTES);
    // The tiers require 10 and 20, together 30; the points check after each run uses that 30 and
    // has to change with these values.
    pack.SetU32(claimTiers + CS::TIER_REQUIRED, 10);
    pack.SetU32(claimTiers + CS::TIER_BYTES + CS::TIER_REQUIRED, 20);
    pack.SetLocalSlot(claim + CS::TIERS, claimTiers);
    pack.SetU32(claim + CS::TIER_COUNT, 2);
    TArray<uint8_t> bytes;
    IFileSystem* archive = FileGetDefaultArchive();
    if (!archive || !pack.Write(&bytes, 0, nullptr))
        std::abort();
    // The pack is stored in the default archive and loaded back by path, so StartFamily must
    // already have opened that archive.
    archive->Write(WVW_FUZZ_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(WVW_FUZZ_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // The claimable on map 1, then its id (the XOR of both Guids) in a
    // progress, an owner and a slot upgrade of slot 74.
    const FuzzBytes claimed = {WVW_FUZZ_CLAIMABLE, 1};
    FuzzBytes id(16, 0);
    // Low byte first: 0x201 gives 0x01, 0x02 and then fourteen zeros.
    id[0] = 0x01;  // 0x100 ^ 0x301
    id[1] = 0x02;
    FuzzBytes progress = id;
    progress.insert(progress.end(), {50, 3});
    FuzzBytes owner(16, 0);
    owner[0] = 9;
    owner.insert(owner.end(), id.begin(), id.end());
    owner.push_back(10);
    FuzzBytes slot = id;
    slot.insert(slot.end(), {0, 0, 74});
    // Ownership of the objective on map 2 by team 1, scores and teams.
    const FuzzBytes ownership = {1, 2, WVW_FUZZ_OBJECTIVE, 0, 5, 0, 0, 0};
    const FuzzBytes scores = {10, 0, 0, 0, 30, 0, 0, 0, 20, 0, 0, 0};
    // Low byte first, 0xE9, 3 is 1001, 0xD1, 7 is 2001 and 0xD2, 7 is 2002.
    const FuzzBytes teams = {9, 0, 0, 0, 0xE9, 3, 0, 0, 0xD1, 7, 0, 0, 0xD2, 7, 0, 0};
    FuzzBytes merge(16, 0x7C);
    merge.push_back(2);
    // The longest body here, 16 + 1 + 32 = 49 bytes; Step stores the length in one byte, so no
    // body may pass 255.
    merge.insert(merge.end(), 32, 0x11);
    seeds.Add(WldFuzz::Concat({Step(f.Selector(528), claimed), Step(f.Selector(524), progress),
                               Step(f.Selector(525), owner), Step(f.Selector(530), slot),
                               Step(f.Selector(1011), ownership), Step(f.Selector(1018), scores),
                               Step(f.Selector(74), merge), Step(f.Selector(1021), teams)}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 1006, 1021);
    // StartFamily finds at most 16 ids, and these 2 and the 11 below make at most 29 of the 64
    // entries. Its bound does not cover ids appended here, and a changed order gives saved inputs
    // another meaning.
    for (uint16_t id = 73; id <= 74; ++id)
        s_family.ids[s_family.count++] = id;
    for (uint16_t id = 524; id <= 534; ++id) {
        if (!WldMsgGetDef(id))
            std::abort();
        s_family.ids[s_family.count++] = id;
    }
    LoadCompetitiveContent();
    // Follows the content load, so that content looked up from here on includes the pack.
    if (WvwClient::CContext* wvw = WvwClientContext())
        wvw->Initialize();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    WvwClient::CContext* wvw = WvwClientContext();
    BigBattle::CContext* battles = BigBattleContextGet();
    ClaimableClient::CContext* claimables = ClaimableClientContext();
    if (!wvw || !battles || !claimables)
        std::abort();
    // Two claimables at most, because one definition can stand on two maps.
    if (wvw->GetClientTeam() > 3 || battles->GetMergeSetCount() > BigBattle::MERGE_SETS_MAX || claimables->Count() > 2)
        std::abort();
    const void* def = ContentContext()->FindByDataId(ClaimableSchema::CONTENT_TYPE_CLAIMABLE, WVW_FUZZ_CLAIMABLE);
    for (uint32_t map : {1u, 2u})
        if (const ClaimableClient::CClaimableGuild* claim = claimables->Find(def, ContentContext()->GetMapDef(map)))
            if (claim->GetPoints() > 30 || claim->GetTierIndex() > 2)
                std::abort();
    uint32_t start = 0, end = 0;
    for (uint32_t team = 0; team < WVW_TEAM_IDS; ++team)
        if (wvw->GetScoreTier(team, &start, &end) && start > end)
            std::abort();
    wvw->Advance(16);
    return 0;
}
