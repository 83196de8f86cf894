/*
 * Compares, validates, parses and prints the pair of guild GUID and team number, whose text form
 * is 36 GUID characters, one separator and a decimal number.
 */
#include "Services/Guild/GuildTeam.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrFormat.h"

#include <cstring>

bool GuildTeamId::operator==(const GuildTeamId& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }

bool GuildTeamIdIsValid(const GuildTeamId& id) {
    static constexpr Guid zero{};
    return std::memcmp(&id.guild, &zero, sizeof zero) != 0 && id.teamNumber != 0;
}

bool GuildTeamIdFromStr(GuildTeamId* id, const char* text) {
    ASSERT(id);
    // Clearing the whole object, any padding included, matters because operator== compares raw
    // memory.
    std::memset(id, 0, sizeof *id);
    constexpr unsigned GUID_CHARS = 36;
    if (!text)
        return false;
    char guidText[GUID_CHARS + 1];
    unsigned n = 0;
    for (; n < GUID_CHARS && text[n]; ++n)
        guidText[n] = text[n];
    guidText[n] = 0;
    if (n < GUID_CHARS || !GuidFromStr(guidText, &id->guild))
        return false;
    // The separator is not checked: the number starts after it.
    if (text[GUID_CHARS])
        id->teamNumber = StrToUnsigned(text + GUID_CHARS + 1, nullptr, 10);
    // Text that ends right after the GUID leaves teamNumber at 0 and is rejected here.
    return GuildTeamIdIsValid(*id);
}

void GuildTeamIdToStr(const GuildTeamId& id, char* buffer, unsigned chars) {
    char guidText[37];
    GuidToStr(id.guild, guidText, sizeof guidText);
    StrPrintf(buffer, chars, "%s:%d", guidText, int32_t(id.teamNumber));
}

bool GuildTeamNumberFromName(const char* name, int32_t* out) {
    ASSERTMSG(out, "out");
    *out = -1;
    if (!name || std::strncmp(name, "Team", 4) != 0 || !name[4])
        return false;
    const char* end = nullptr;
    const int32_t number = StrToLong(name + 4, &end, 10);
    // No digits were read, as in "Teams"; "Team12" gives 12. On each failure *out stays -1.
    if (end == name + 4)
        return false;
    *out = number;
    return true;
}
