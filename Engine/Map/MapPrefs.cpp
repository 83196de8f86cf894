/*
 * Keeps the process-wide graphics preferences and a reference-counted pool of interned file names.
 * MapSetQuality limits stored player levels and passes them to MapPrefSet, which records values
 * here, forwards them to the shadow, terrain and zone setters, or does both. The preference
 * functions take no lock, while the pool functions share one. MapFileNamePoolAddRef must come
 * before the first intern, and the last release frees every name handed out.
 */
#include "Engine/Map/MapPrefs.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Set.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/Shadow/Shadow.h"
#include "Engine/Map/TerrainClient/TrnPrefs.h"
#include "Engine/Map/Zones/ZnPrefs.h"

namespace {

struct MapPrefValues {
    // The map's own copies of 3 and 6; the terrain client keeps its own
    // (TrnPrefs.h), the shadow module 4 and 5, the zones 10.
    uint32_t reflection = 0;
    uint32_t terrainQuality = 1;
    uint32_t decals = 0;
    uint32_t props = 0;
    float modelDistanceScale = 1.0f;
    float environmentDetail = 1.0f;
};
constinit MapPrefValues s_prefs = {};

constinit CCriticalSection s_fileTableLock;
// The table owns the string copies; the index below points at the same strings and frees none of
// them. Both exist only while the reference count is above zero.
constinit TArray<char16_t*>* s_fileTable = nullptr;
// The pool's names by their text: a map interns thousands.
constinit TSetBasic<const char16_t*>* s_fileIndex = nullptr;
constinit unsigned s_fileTableRefCount = 0;

}  // namespace

uint32_t MapPrefGet(unsigned pref) {
    switch (pref) {
    case MAP_PREF_REFLECTION:
        return s_prefs.reflection;
    case MAP_PREF_SHADOW:
    case MAP_PREF_SHADOW_DETAIL:
        return ShadowPrefGet(pref);
    case MAP_PREF_TERRAIN_QUALITY:
        return s_prefs.terrainQuality;
    case MAP_PREF_DECALS:
        return s_prefs.decals;
    case MAP_PREF_PROPS:
        return s_prefs.props;
    // Set-only preferences (preset, model detail, terrain detail) have no value to read back and
    // end up here too.
    default:
        ASSERT_NO_VALID_CASE(pref);
        return 0;
    }
}

void MapPrefSet(unsigned pref, uint32_t value) {
    switch (pref) {
    case MAP_PREF_PRESET:
        // Going through MapPrefSet again lets the terrain quality reach the terrain client as
        // well. Value 0 gives decals 0, props 0, terrain 0; 1 gives 0, 1, 1; 2 or more gives 1, 1,
        // 2.
        MapPrefSet(MAP_PREF_DECALS, value >= 2 ? 1 : 0);
        MapPrefSet(MAP_PREF_PROPS, value >= 1 ? 1 : 0);
        MapPrefSet(MAP_PREF_TERRAIN_QUALITY, value >= 2 ? 2 : value);
        break;
    case MAP_PREF_MODEL_DETAIL: {
        // Values outside 1..3 fall back to scale 1.0 and zone value 0. Within the range each step
        // adds 0.5, so 3 gives 1.0 + 0.5 * 2 = 2.0.
        const bool known = value >= 1 && value <= 3;
        s_prefs.modelDistanceScale = known ? 1.0f + 0.5f * static_cast<float>(value - 1) : 1.0f;
        ZonePrefSet(known ? value : 0);
        break;
    }
    case MAP_PREF_REFLECTION:
        ASSERT(value < 3);
        s_prefs.reflection = value;
        TrnPrefSet(pref, value);
        break;
    case MAP_PREF_SHADOW:
    case MAP_PREF_SHADOW_DETAIL:
        ShadowPrefSet(pref, value);
        break;
    case MAP_PREF_TERRAIN_QUALITY:
        ASSERT(value < 3);
        s_prefs.terrainQuality = value;
        TrnPrefSet(pref, value);
        break;
    case MAP_PREF_DECALS:
        s_prefs.decals = value;
        break;
    case MAP_PREF_PROPS:
        s_prefs.props = value;
        break;
    // Shares the zone setter with MAP_PREF_MODEL_DETAIL but leaves the model distance scale as it
    // was.
    case MAP_PREF_TERRAIN_DETAIL:
        ZonePrefSet(value);
        break;
    default:
        break;
    }
}

// Accepts only the four categories below; other numbers are ignored, even those that name a
// preference, such as 8.
void MapSetQuality(unsigned category, uint32_t level) {
    switch (category) {
    case MAP_PREF_PRESET:
        MapPrefSet(category, level > 2 ? 2 : level);
        break;
    case MAP_PREF_MODEL_DETAIL:
        // Passed on unclamped, because MapPrefSet itself maps unknown levels to the default scale.
        MapPrefSet(category, level);
        break;
    case MAP_PREF_REFLECTION:
        MapPrefSet(category, level > 2 ? 2 : level);
        break;
    case MAP_PREF_SHADOW:
        MapPrefSet(category, level > 4 ? 4 : level);
        break;
    default:
        break;
    }
}

void MapSetEnvironmentDetail(float scale) {
    // Only scales above 0 and up to 1 are kept: 0.4 stays, while 0, 1.5 or a NaN, which fails both
    // comparisons, becomes 1.0.
    s_prefs.environmentDetail = scale > 0.0f && scale <= 1.0f ? scale : 1.0f;
    MapThunkSetDetail(s_prefs.environmentDetail);
}

float MapGetEnvironmentDetail() { return s_prefs.environmentDetail; }

float MapPrefFarPlaneFactor() {
    constexpr float FACTORS[3] = {0.5f, 0.75f, 1.0f};
    // The preference is the array index, so it must stay within 0..2.
    return FACTORS[s_prefs.reflection];
}

float MapPrefModelDistanceScale() { return s_prefs.modelDistanceScale; }

void MapPrefReset() {
    s_prefs = MapPrefValues{};
    ShadowPrefReset();
    TrnPrefReset();
    ZonePrefReset();
}

const char16_t* MapFileNameIntern(const char16_t* name) {
    if (!name)
        return nullptr;
    CCriticalSectionScope scope(s_fileTableLock);
    ASSERTMSG(s_fileTable, "s_fileTable");
    bool known = false;
    // The lookup goes by text and may insert the caller's own pointer as the key, which the code
    // below replaces with a pooled copy so that the index does not depend on the caller's buffer.
    const unsigned slot = s_fileIndex->FindOrAdd(name, &known);
    if (known)
        return s_fileIndex->At(slot).key;
    char16_t* copy = StrDup(name);
    s_fileIndex->At(slot).key = copy;  // the same text: its slot stands
    s_fileTable->Add(copy);
    return copy;
}

void MapFileNamePoolAddRef() {
    CCriticalSectionScope scope(s_fileTableLock);
    // The old count is tested, so only the step from 0 to 1 creates the containers.
    if (!s_fileTableRefCount++) {
        s_fileTable = MemNew<TArray<char16_t*>>(MemCategoryGetMapAssets());
        s_fileIndex = MemNew<TSetBasic<const char16_t*>>(MemCategoryGetMapAssets());
    }
}

void MapFileNamePoolRelease() {
    CCriticalSectionScope scope(s_fileTableLock);
    ASSERTMSG(s_fileTable, "s_fileTable");
    ASSERTMSG(s_fileTableRefCount > 0, "s_fileTableRefCount > 0");
    if (--s_fileTableRefCount)
        return;
    // Names are freed through the owning table, once each; pointers returned by MapFileNameIntern
    // are dangling from here on.
    for (char16_t* entry : *s_fileTable)
        MemFree(entry, __FILE__, __LINE__);
    MemDelete(s_fileTable);
    s_fileTable = nullptr;
    MemDelete(s_fileIndex);
    s_fileIndex = nullptr;
}

unsigned MapFileNamePoolRefCount() {
    CCriticalSectionScope scope(s_fileTableLock);
    return s_fileTableRefCount;
}
