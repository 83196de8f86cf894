// Arbitrary text as the PvP game's configuration (message 928's text): a
// tournament's (when it holds "<Vara") or a PvP game's. What parses sets a
// bounded team size and only the flags a tournament can set; what does not
// leaves the configuration held before, field for field.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Vara/World/Pvp/PvpCliMsg.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

// A configuration read from a tournament's text may hold these bits in Flags and no others; one
// stray bit aborts the run.
constexpr uint32_t TOURNAMENT_FLAGS = PvpVaraCommon::CONFIG_AUTOBALANCE | PvpVaraCommon::CONFIG_FORCE_RESPAWN |
                                      PvpVaraCommon::CONFIG_LOCKED_BUILDS | PvpVaraCommon::CONFIG_STATS |
                                      PvpVaraCommon::CONFIG_READY_BUTTON | PvpVaraCommon::CONFIG_SPECTATORS |
                                      PvpVaraCommon::CONFIG_TOURNAMENT_COMMANDS;

// Compares named fields instead of the whole struct's bytes, so padding cannot cause a false
// mismatch. A field added to PvpVara has to be added here too, or a refused text could change it
// unnoticed.
bool Same(const PvpVara& a, const PvpVara& b) {
    return a.Flags == b.Flags && a.TeamSize == b.TeamSize && a.TimeLimit == b.TimeLimit &&
           a.ScoreLimit == b.ScoreLimit && a.RespawnTime == b.RespawnTime && a.RespawnType == b.RespawnType &&
           a.Type == b.Type && a.MinPlayers == b.MinPlayers && std::memcmp(&a.MatchId, &b.MatchId, sizeof a.MatchId) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 928, 928);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // The first seed holds "<Vara" and so meets the tournament checks; the second does not and
        // is read as a game's.
        seeds.Add(FuzzText("<T TeamSize=\"3\" TournamentType=\"Rented\" OwnerId=\"00000005-0000-0000-0000-000000000000\">"
                           "<Match Autobalance=\"1\" Spectators=\"0x1\" RespawnType=\"Wave\" RespawnTime=\"5\" "
                           "TimeLimit=\"10\" ScoreLimit=\"300\"/><Vara TimeLimit=\"12\"/><Admins><Player>"
                           "00000006-0000-0000-0000-000000000000</Player></Admins></T>"));
        seeds.Add(FuzzText("<Game><Player><PortalId>01234567-89AB-CDEF-0123-456789ABCDEF</PortalId></Player></Game>"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Has to be a copy: a reference would compare the held configuration with itself after a
    // refusal.
    const PvpVara before = pvp->GetConfig();
    // A text longer than PVP_CONFIG_BYTES is not held to the tournament limits even when it
    // contains "<Vara".
    const bool tournament = text.find("<Vara") != std::string::npos && text.size() <= PVP_CONFIG_BYTES;
    // The text goes straight to the context, with no selector byte in front. The input's length
    // sets the fourth argument: 10 bytes pass 0, 11 pass 1.
    if (pvp->ReceiveConfig(text.data(), static_cast<unsigned>(text.size()), nullptr, size & 1, 7)) {
        const PvpVara& config = pvp->GetConfig();
        if (tournament && (config.TeamSize < 0 || config.TeamSize > PvpVaraCommon::TEAM_SIZE_MAX ||
                           (config.Flags & ~TOURNAMENT_FLAGS) || config.RespawnType < 1 || config.RespawnType > 2))
            std::abort();
    } else if (!Same(before, pvp->GetConfig())) {
        std::abort();
    }
    pvp->ResetVara();
    return 0;
}
