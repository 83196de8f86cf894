#pragma once
// Map preferences: process-wide graphics options that the map code keeps
// and forwards to its modules, and the pool of file names shared by maps.

#include <cstdint>

enum MapPref : unsigned {
    MAP_PREF_PRESET = 0,          // set only: 0, 1 or higher choose prefs 8, 9 and 6 together
    MAP_PREF_MODEL_DETAIL = 1,    // set only: 1..3 scale model distances by 1.0, 1.5, 2.0
    MAP_PREF_REFLECTION = 3,      // 0..2: far-plane factor and the reflection camera
    MAP_PREF_SHADOW = 4,
    MAP_PREF_SHADOW_DETAIL = 5,
    MAP_PREF_TERRAIN_QUALITY = 6,  // 0..2
    MAP_PREF_DECALS = 8,
    MAP_PREF_PROPS = 9,
    MAP_PREF_TERRAIN_DETAIL = 10,  // set only
};

uint32_t MapPrefGet(unsigned pref);
void MapPrefSet(unsigned pref, uint32_t value);
// The far-plane factor of pref 3: 0.5, 0.75 or 1.0.
float MapPrefFarPlaneFactor();
// The model distance scale that pref 1 chose.
float MapPrefModelDistanceScale();
// Back to the defaults (tests).
void MapPrefReset();

// What the graphics settings set: a quality category is the preference of
// the same number (0 environment, the preset of 8, 9 and 6; 1 the distance
// of detail; 3 reflections; 4 shadows), its level clamped to the range the
// preference takes, since it comes from the player's stored settings.
void MapSetQuality(unsigned category, uint32_t level);
// The detail scale of the maps' model environment (1.0 or 0.4): every map
// made from now on and the loaded ones take it (CMap::SetDetail).
void MapSetEnvironmentDetail(float scale);
float MapGetEnvironmentDetail();
// The loaded maps' modules re-read the preferences (CMap::RefreshGraphics);
// MapThunk.cpp, over the thunk's maps.
void MapRefreshQuality();

// The pool's copy of a name (one per distinct text; null gives null), valid
// while a map of type 0, 1 or 3 holds the pool.
const char16_t* MapFileNameIntern(const char16_t* name);
// Maps of types 0, 1 and 3 hold the pool from creation to destruction.
void MapFileNamePoolAddRef();
void MapFileNamePoolRelease();
unsigned MapFileNamePoolRefCount();
