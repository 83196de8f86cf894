// Arbitrary runs of the PvP game's messages (914-932) through the world
// dispatcher, over content with the game's teams, stats and records, with
// the agent world's clock run between the two halves of the input so that
// the countdowns and state timers fire on what the first half started.
// After each run every player is on one of the game's teams or none, no bot
// is on the neutral team, each team counts exactly its players, the teams
// are in order and every unique id is held once; a reset leaves nothing.

#include <cstdint>
#include <cstdlib>

#include "Engine/Agent/AgWorld.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Pvp/PvpCliMsg.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using PvpVaraClient::CContext;
using PvpVaraClient::CTeam;

constexpr uint32_t PACK_FILE_ID = 7312;

WldFuzz::CFamily s_family;

// Teams 1 and 2 (the fixed two, listed), 3 (neutral), 4 (unlisted); stats
// 1 and 2; value record 1, camera 1, game record 1.
void WriteContent() {
    CContentPackBuilder pack(0);
    for (uint32_t type : {PVP_CONTENT_TYPE_TEAM, PVP_CONTENT_TYPE_TEAM_LIST, PVP_CONTENT_TYPE_STAT,
                          PVP_CONTENT_TYPE_VALUE, PVP_CONTENT_TYPE_CAMERA, PVP_CONTENT_TYPE_GAME_DEF})
        pack.SetStandardTypeInfo(type);
    const uint32_t ns = pack.AddNamespace(u"Pvp", 0, CONTENT_NO_OFFSET);
    Guid other = {};
    other.data1 = 0x3214;
    const Guid guids[] = {PVP_GUID_TEAM_1, PVP_GUID_TEAM_2, PVP_GUID_TEAM_NEUTRAL, other};
    uint32_t teams[4];
    for (uint32_t i = 0; i < 4; ++i)
        teams[i] = pack.AddStandardRecord(PVP_CONTENT_TYPE_TEAM, ns, &guids[i], i + 1, 0, nullptr, nullptr);
    const uint32_t list =
        pack.AddStandardRecord(PVP_CONTENT_TYPE_TEAM_LIST, ns, nullptr, 0, 0, nullptr, nullptr, PVP_TEAM_LIST_COUNT + 4);
    const uint32_t entries = pack.AddBytes(2 * PVP_TEAM_ENTRY_BYTES);
    for (uint32_t i = 0; i < 2; ++i) {
        pack.SetLocalSlot(entries + i * PVP_TEAM_ENTRY_BYTES + PVP_TEAM_ENTRY_TEAM, pack.RecordOffset(teams[i]));
        pack.SetU32(entries + i * PVP_TEAM_ENTRY_BYTES + PVP_TEAM_ENTRY_STATS, 4);
    }
    pack.SetLocalSlot(pack.RecordOffset(list) + PVP_TEAM_LIST_ENTRIES, entries);
    pack.SetU32(pack.RecordOffset(list) + PVP_TEAM_LIST_COUNT, 2);
    for (uint32_t stat : {1u, 2u})
        pack.AddStandardRecord(PVP_CONTENT_TYPE_STAT, ns, nullptr, stat, 0, nullptr, nullptr);
    for (uint32_t type : {PVP_CONTENT_TYPE_VALUE, PVP_CONTENT_TYPE_CAMERA, PVP_CONTENT_TYPE_GAME_DEF})
        pack.AddStandardRecord(type, ns, nullptr, 1, 0, nullptr, nullptr);
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    FileGetDefaultArchive()->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    FileGetDefaultArchive()->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // A configuration that makes the neutral team, both teams, two players
    // (one a bot) put on teams, a countdown, states and a victor.
    const char xml[] = "<T TeamSize=\"2\"><Match Autobalance=\"1\" Spectators=\"1\"/><Vara TimeLimit=\"1\"/></T>";
    FuzzBytes config = {sizeof xml - 1, 0};
    config.insert(config.end(), xml, xml + sizeof xml - 1);
    config.insert(config.end(), {1, 1, 9});
    FuzzBytes player(16, 0);
    player.insert(player.end(), {0, 0});
    player.insert(player.end(), 16, 7);
    player.push_back(0);
    player.insert(player.end(), 16, 0);
    player.push_back(5);
    FuzzBytes bot = player;
    bot[17] = 1;
    bot.back() = 6;
    seeds.Add(WldFuzz::Concat({Step(f.Selector(928), config), Step(f.Selector(930), {1, 1, 2}),
                               Step(f.Selector(930), {2, 1, 1}), Step(f.Selector(918), player),
                               Step(f.Selector(918), bot), Step(f.Selector(927), {5, 1}), Step(f.Selector(927), {6, 3}),
                               Step(f.Selector(914), {0x90, 0x4E}), Step(f.Selector(929), {4, 0xE8, 0x07, 0}),
                               Step(f.Selector(915), {3, 1, 1}), Step(f.Selector(932), {1, 1, 0, 2, 0, 3}),
                               Step(f.Selector(924), {5, 100}), Step(f.Selector(931), {1}),
                               Step(f.Selector(929), {7, 0, 0}), Step(f.Selector(919), {5})}));
}

void Check(const CContext* pvp) {
    unsigned onTeams = 0;
    for (unsigned i = 0; i < pvp->GetPlayerCount(); ++i) {
        const PvpVaraClient::CPlayer& player = pvp->GetPlayerAt(i);
        if (pvp->GetPlayer(player.uniqueId) != &player)
            std::abort();
        const CTeam* team = player.GetClientTeam();
        if (team && team != pvp->GetNeutral() && pvp->GetTeamByDef(team->GetTeamDef().record) != team)
            std::abort();
        if (team && player.IsBot() && team == pvp->GetNeutral())
            std::abort();
        onTeams += team != nullptr;
    }
    unsigned counted = pvp->GetNeutral() ? pvp->GetNeutral()->GetPlayerCount() : 0;
    for (unsigned i = 0; i < pvp->GetTeamCount(); ++i) {
        counted += pvp->GetTeam(i)->GetPlayerCount();
        if (i && pvp->GetTeam(i - 1)->GetTeamDef().number > pvp->GetTeam(i)->GetTeamDef().number)
            std::abort();
    }
    if (counted != onTeams)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    chartest::AgentsStartup();  // before the family makes the process's property context
    WldFuzz::StartFamily(&s_family, 914, 932);
    chartest::AgentsStart();
    WriteContent();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* pvp = PvpVaraClientContext();
    WldFuzz::RunFamily(s_family, data, size / 2);
    AgentWorldStepBy(2000, 100);
    WldFuzz::RunFamily(s_family, data + size / 2, size - size / 2);
    AgentWorldStepBy(500, 100);
    Check(pvp);
    pvp->ResetVara();
    if (pvp->GetPlayerCount() || pvp->GetTeamCount() || pvp->GetNeutral() || pvp->GetCustomValueCount())
        std::abort();
    return 0;
}
