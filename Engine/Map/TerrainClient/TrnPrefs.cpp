/*
 * Holds two graphics settings in one static struct and picks the field by map preference id.
 * Setting a value stores it and does nothing more, so code that cached the old value has to read
 * it again after a change.
 */
#include "Engine/Map/TerrainClient/TrnPrefs.h"

#include "Core/Basics/Assert.h"
#include "Engine/Map/MapPrefs.h"

namespace {

struct TrnPrefValues {
    uint32_t reflections = 1;
    uint32_t trnQuality = 1;
};
// Constant-initialised, so code running in another static's constructor already reads the starting
// values.
constinit TrnPrefValues s_trnPrefs = {};

}  // namespace

uint32_t TrnPrefGet(unsigned id) {
    switch (id) {
    case MAP_PREF_REFLECTION:
        return s_trnPrefs.reflections;
    case MAP_PREF_TERRAIN_QUALITY:
        return s_trnPrefs.trnQuality;
    default:
        ASSERTMSG(false, "No valid case for switch variable '\"Invalid pref\"'");
        return 0;
    }
}

void TrnPrefSet(unsigned id, uint32_t value) {
    switch (id) {
    case MAP_PREF_TERRAIN_QUALITY:
        s_trnPrefs.trnQuality = value;
        ASSERTMSG(s_trnPrefs.trnQuality < MAP_PREF_TRN_QUALITY_TERM, "s_prefs.trnQuality < MAP_PREF_TRN_QUALITY_TERM");
        break;
    case MAP_PREF_REFLECTION:
        s_trnPrefs.reflections = value;
        ASSERTMSG(s_trnPrefs.reflections < MAP_PREF_REFLECTIONS_TERM, "s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM");
        break;
    default:
        break;
    }
}

void TrnPrefReset() { s_trnPrefs = TrnPrefValues{}; }
