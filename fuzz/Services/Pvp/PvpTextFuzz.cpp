// Arbitrary text as every value the PvP and guild records take from app data
// or from short texts: team ids and names, durations (which format back to the
// same value), the roster, match and team channel handlers, and the set codes.

#include "Core/Platform/Common/Startup.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/Pvp/PvpMatch.h"
#include "Services/Pvp/PvpRoster.h"
#include "Services/Pvp/PvpSetCode.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/StsInetError/StsInetError.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Seeds: a selector byte, then a value text.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const char* texts[] = {"01234567-89AB-CDEF-0123-456789ABCDEF:3", "Team12", "2d 3h 1m30s", "Conquest",
                               "0x10", "AQAFAAAAAAAAAAAAAA=="};
        uint8_t selector = 0;
        for (const char* text : texts) {
            FuzzBytes bytes{selector};
            selector += 37;
            const FuzzBytes value = FuzzText(text);
            bytes.insert(bytes.end(), value.begin(), value.end());
            seeds.Add(bytes);
        }
    });
    StsInetErrorStartup();
    PvpRosterStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* value = text.c_str();

    GuildTeamId id;
    GuildTeamIdFromStr(&id, value);
    int32_t number;
    GuildTeamNumberFromName(value, &number);

    uint64_t ms = 0;
    if (PvpDurationParse64(&ms, value, 0)) {
        char formatted[PVP_DURATION64_CHARS];
        PvpDurationFormat64(formatted, sizeof formatted, ms);
        uint64_t back = 1;
        if (!PvpDurationParse64(&back, formatted, 1) || back != ms)
            std::abort();
    }

    CRadEntry entry;
    entry.value.Assign(value);
    entry.subKey.Assign(value);
    PvpRosterChannelData roster;
    entry.keyId = data[0] % PVP_ROSTER_KEYS;
    roster.OnSet(entry);
    roster.OnClear(entry);
    PvpMatchChannelData match;
    entry.keyId = data[0] % PVP_MATCH_KEYS;
    match.OnSet(entry);
    match.OnClear(entry);
    GuildTeamData team;
    GuildTeamFmsList fms;
    entry.keyId = (data[0] & 1) ? GUILD_TEAM_KEY_FMS : 1001 + data[0] % 4;
    team.OnSet(entry);
    fms.OnSet(entry);
    team.OnClear(entry);
    fms.OnClear(entry);

    PvpSetRecord record;
    if (g_pvpSetCodeOps.decode[data[0] % 3](value, &record)) {
        TString<char> code;
        g_pvpSetCodeOps.encode[2](record, &code);
    }
    return 0;
}
