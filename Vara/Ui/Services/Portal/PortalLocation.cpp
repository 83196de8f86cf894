// A portal user's location text.

#include "Vara/Ui/Services/Portal/PortalLocation.h"

#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"

namespace Ui {
namespace {

constexpr uint32_t TEXT_NO_LOCATION = 49789;
constexpr uint32_t TEXT_UNKNOWN = 179817;
constexpr uint32_t TEXT_OWN_WVW_MAP = 344953;
constexpr uint32_t TEXT_HIDDEN_WORLD = 28412;
constexpr uint32_t TEXT_MAP_AND_WORLD = 325712;

PortalLocationSources s_sources;

const char16_t* Named(const char16_t* name, TArray<char16_t>* buffer) {
    if (!name || !name[0])
        return TextSetBufferStr(buffer, TEXT_UNKNOWN).words;
    buffer->Clear();
    for (const char16_t* p = name; *p; ++p)
        buffer->Add(*p);
    buffer->Add(0);
    return buffer->Data();
}

uint32_t WorldId(const PortalUserLocation& user) {
    const uint32_t word = (user.homeWorld & PORTAL_WORLD_CURRENT) ? user.currentWorld : user.homeWorld;
    return word & PORTAL_WORLD_ID_MASK;
}

const char16_t* MapText(const PortalUserLocation& user, TArray<char16_t>* buffer) {
    bool wvw = false;
    const char16_t* name = nullptr;
    if (!user.map || !s_sources.map || !s_sources.map(user.map, &wvw, &name))
        return TextSetBufferStr(buffer, TEXT_UNKNOWN).words;
    if (!wvw)
        return Named(name, buffer);
    const uint32_t world = WorldId(user);
    if (s_sources.wvwOwnWorld && s_sources.wvwOwnWorld(world))
        return TextSetBufferStr(buffer, TEXT_OWN_WVW_MAP).words;
    return Named(s_sources.wvwMapName ? s_sources.wvwMapName(user.map, world) : nullptr, buffer);
}

const char16_t* WorldText(const PortalUserLocation& user, TArray<char16_t>* buffer) {
    const uint32_t word = user.homeWorld;
    if (!word)
        return TextSetBufferStr(buffer, TEXT_NO_LOCATION).words;
    if (word & PORTAL_WORLD_HIDDEN)
        return TextSetBufferStr(buffer, TEXT_HIDDEN_WORLD).words;
    if (word & PORTAL_WORLD_NONE)
        return TextSetBufferStr(buffer, TEXT_NO_LOCATION).words;
    return Named(s_sources.worldName ? s_sources.worldName(WorldId(user)) : nullptr, buffer);
}

}  // namespace

void PortalSetLocationSources(const PortalLocationSources& sources) { s_sources = sources; }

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
        TArray<char16_t> mapText, worldText;
        MapText(*user, &mapText);
        WorldText(*user, &worldText);
        return TextSetBufferStrWithParams(buffer, TEXT_MAP_AND_WORLD,
                                          {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{mapText.Data()}),
                                           TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded{worldText.Data()})})
            .words;
    }
    return map ? MapText(*user, buffer) : WorldText(*user, buffer);
}

}  // namespace Ui
