// Arbitrary runs of the leaderboard (730, 731), reward (939, 940) and season
// (943) messages through the world dispatcher, over content that defines a
// group board, a personal board, a reward coordinator with three tiers and
// two seasons, and a portal model whose ladder queries go nowhere. After
// each run the boards held are the content's, a reward's total is never
// negative nor its points a non-number, and every season slot holds a
// season of its own type and cycle.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Portal/Portal.h"
#include "Vara/World/Leaderboard/LbCliContext.h"
#include "Vara/World/Reward/RewCliContext.h"
#include "Vara/World/Season/SeasonContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;
constexpr uint32_t LB_FUZZ_FILE_ID = 7400;

Guid BoardGuid(uint8_t n) {
    Guid guid = {};
    reinterpret_cast<uint8_t*>(&guid)[11] = static_cast<uint8_t>(ContentSchema::CONTENT_TYPE_LEADERBOARD);
    reinterpret_cast<uint8_t*>(&guid)[15] = n;
    return guid;
}

void LoadAccountContent() {
    using namespace ContentSchema;
    CContentPackBuilder pack(0);
    for (uint32_t type : {CONTENT_TYPE_LEADERBOARD, CONTENT_TYPE_REWARD_COORDINATOR, CONTENT_TYPE_SEASON})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    for (uint8_t n : {1, 2}) {
        const Guid guid = BoardGuid(n);
        const uint32_t at = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_LEADERBOARD, 0, &guid, 0, n, nullptr, nullptr, LEADERBOARD_DEF_BYTES));
        pack.SetU32(at + LEADERBOARD_DEF_LADDER_TYPE, n == 1 ? 1 : 0);
    }
    const uint32_t coordinator = pack.RecordOffset(
        pack.AddStandardRecord(CONTENT_TYPE_REWARD_COORDINATOR, 0, nullptr, 0, 1, nullptr, nullptr, COORDINATOR_BYTES));
    const uint32_t entries = pack.AddBytes(3 * COORDINATOR_ENTRY_BYTES);
    for (uint32_t i = 0; i < 3; ++i) {
        pack.SetU32(entries + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_POINTS, 10 * (i + 1));
        pack.SetU32(entries + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_KIND, COORDINATOR_ENTRY_KIND_TIER);
    }
    pack.SetLocalSlot(coordinator + COORDINATOR_ENTRIES, entries);
    pack.SetU32(coordinator + COORDINATOR_ENTRY_COUNT, 3);
    for (uint32_t id : {1u, 2u})
        pack.AddStandardRecord(CONTENT_TYPE_SEASON, 0, nullptr, 0, id, nullptr, nullptr);
    TArray<uint8_t> bytes;
    IFileSystem* archive = FileGetDefaultArchive();
    if (!archive || !pack.Write(&bytes, 0, nullptr))
        std::abort();
    archive->Write(LB_FUZZ_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(LB_FUZZ_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    FuzzBytes board(16, 0);
    board[11] = 197;
    board[15] = 1;
    FuzzBytes value = board;
    value.push_back(3);
    FuzzBytes entries = board;
    entries.push_back(1);
    entries.insert(entries.end(), 16, 0x42);
    entries.insert(entries.end(), {0, 0, 0, 0, 7, 4});
    // Progress of 25 points, a result of another coordinator, then its own.
    const FuzzBytes progress = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xC8, 0x41, 0, 0, 0, 0};
    const FuzzBytes other = {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0x80, 0x3F};
    const FuzzBytes own = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0x3F};
    // A season of ten days that began a day ago, its last day its final period.
    const FuzzBytes season = {0, 0, 1, 0x00, 0x40, 0x96, 0xD5, 0x36, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x21, 0xA8,
                              0xDB, 0x07, 0x00, 0x00, 0x00, 0xC0, 0x69, 0x2A, 0xC9, 0x00, 0x00, 0x00};
    seeds.Add(WldFuzz::Concat({Step(f.Selector(730), value), Step(f.Selector(731), entries),
                               Step(f.Selector(940), progress), Step(f.Selector(939), other),
                               Step(f.Selector(939), own), Step(f.Selector(943), season)}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PortalModelStartup();
    PortalClientContextStartup();
    WldFuzz::StartFamily(&s_family, 730, 731);
    for (uint16_t id : {939, 940, 943}) {
        if (!WldMsgGetDef(id))
            std::abort();
        s_family.ids[s_family.count++] = id;
    }
    LoadAccountContent();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    LbClient::CContext* boards = LbClient::LbClientContext();
    RewClient::CContext* rewards = RewClient::RewClientContext();
    SeasonClient::CContext* seasons = SeasonClient::SeasonContext();
    if (!boards || !rewards || !seasons || boards->BoardCount() > 2)
        std::abort();
    RewClient::RewardProgress progress = {};
    float total = 0, value = 0;
    if (rewards->GetProgress(&progress, &total, &value) &&
        (total < 0 || !std::isfinite(progress.points) || !std::isfinite(value)))
        std::abort();
    for (uint32_t type = 0; type < SeasonClient::SEASON_TYPES; ++type)
        for (uint32_t cycle = 0; cycle < SeasonClient::SEASON_CYCLES; ++cycle) {
            const SeasonClient::CSeason* season = seasons->GetSeason(type, cycle);
            if (season && (season->GetType() != type || season->GetCycle() != cycle || !season->GetDef()))
                std::abort();
        }
    seasons->AdvanceSeasons();
    return 0;
}
