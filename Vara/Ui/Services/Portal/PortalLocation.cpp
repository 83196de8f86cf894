// A portal user's location text.

#include "Vara/Ui/Services/Portal/PortalLocation.h"

#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"

namespace Ui {
namespace {

// Turns a user's map id and world words into coded text, written to the caller's buffer.
// PortalUserLocationText picks the map half, the world half or both, and each half asks the
// callbacks held in s_locationSources for names. A callback that is unset or yields no name ends
// in the unknown text, so the sources may be set late or only in part.
constexpr uint32_t TEXT_NO_LOCATION = 49789;
constexpr uint32_t TEXT_UNKNOWN = 179817;
constexpr uint32_t TEXT_OWN_WVW_MAP = 344953;
constexpr uint32_t TEXT_HIDDEN_WORLD = 28412;
constexpr uint32_t TEXT_MAP_AND_WORLD = 325712;

PortalLocationSources s_locationSources;

const char16_t* LocationNamed(const char16_t* name, TArray<char16_t>* buffer) {
    // A null and an empty name are treated alike, so callers pass a source's result on unchecked.
    if (!name || !name[0])
        return TextSetBufferStr(buffer, TEXT_UNKNOWN).words;
    buffer->Clear();
    for (const char16_t* p = name; *p; ++p)
        buffer->Add(*p);
    buffer->Add(0);
    return buffer->Data();
}

uint32_t LocationWorldId(const PortalUserLocation& user) {
    // With homeWorld 0x80000000 and currentWorld 1001 the result is 1001; with homeWorld 2001 it
    // is 2001. The mask strips the flag bits from either word.
    const uint32_t word = (user.homeWorld & PORTAL_WORLD_CURRENT) ? user.currentWorld : user.homeWorld;
    return word & PORTAL_WORLD_ID_MASK;
}

const char16_t* LocationMapText(const PortalUserLocation& user, TArray<char16_t>* buffer) {
    bool wvw = false;
    const char16_t* name = nullptr;
    if (!user.map || !s_locationSources.map || !s_locationSources.map(user.map, &wvw, &name))
        return TextSetBufferStr(buffer, TEXT_UNKNOWN).words;
    if (!wvw)
        return LocationNamed(name, buffer);
    const uint32_t world = LocationWorldId(user);
    if (s_locationSources.wvwOwnWorld && s_locationSources.wvwOwnWorld(world))
        return TextSetBufferStr(buffer, TEXT_OWN_WVW_MAP).words;
    return LocationNamed(s_locationSources.wvwMapName ? s_locationSources.wvwMapName(user.map, world) : nullptr, buffer);
}

const char16_t* LocationWorldText(const PortalUserLocation& user, TArray<char16_t>* buffer) {
    const uint32_t word = user.homeWorld;
    if (!word)
        return TextSetBufferStr(buffer, TEXT_NO_LOCATION).words;
    // Tested before PORTAL_WORLD_NONE, so a word with both bits reads as hidden.
    if (word & PORTAL_WORLD_HIDDEN)
        return TextSetBufferStr(buffer, TEXT_HIDDEN_WORLD).words;
    if (word & PORTAL_WORLD_NONE)
        return TextSetBufferStr(buffer, TEXT_NO_LOCATION).words;
    return LocationNamed(s_locationSources.worldName ? s_locationSources.worldName(LocationWorldId(user)) : nullptr, buffer);
}

}  // namespace

void PortalSetLocationSources(const PortalLocationSources& sources) { s_locationSources = sources; }

const char16_t* PortalUserLocationText(const PortalUserLocation* user, uint32_t parts, TArray<char16_t>* buffer) {
    if (!user)
        return TextSetBufferStr(buffer, TEXT_NO_LOCATION).words;
    const bool map = (parts & PORTAL_LOCATION_MAP) != 0, world = (parts & PORTAL_LOCATION_WORLD) != 0;
    if (!map && !world) {
        LogPrintfA(LOG_ERROR, "portal: a location text of no parts (%u)", parts);
        buffer->Clear();
        buffer->Add(0);
        return buffer->Data();
    }
    if (map && world) {
        // Each half clears and fills the buffer it is given, so the two need arrays of their own,
        // which must live until the combined text is built.
        TArray<char16_t> mapText, worldText;
        LocationMapText(*user, &mapText);
        LocationWorldText(*user, &worldText);
        return TextSetBufferStrWithParams(buffer, TEXT_MAP_AND_WORLD,
                                          {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{mapText.Data()}),
                                           TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded{worldText.Data()})})
            .words;
    }
    return map ? LocationMapText(*user, buffer) : LocationWorldText(*user, buffer);
}

}  // namespace Ui
