/*
 * Ties map files to the code that reads them. Four-byte file types are built from and decoded into
 * a project and a type letter, and constant version tables describe how each chunk's stored
 * layouts lead up to the current one. MapChunkFilters picks the tables of a map type,
 * MapPrepareChunks runs them over a pack and drops the chunks that refused to upgrade, and
 * MapLockChunk then hands out a chunk only at the exact version its reader names. So a pack has to
 * go through MapPrepareChunks before old chunks can be locked.
 */
#include "Engine/Map/Format/MapFormat.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Format/MapFormatLights.h"
#include "Engine/Map/Format/MapFormatObstacle.h"
#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Format/MapFormatOld.h"
#include "Engine/Map/Format/MapFormatTerrain.h"
#include "Engine/Map/Format/MapFormatTerrainImage.h"
#include "Engine/Map/Format/MapFormatZones.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Engine/Map/MapModule.h"
#include "Services/Packfile/PfKeptMaps.h"

namespace {

// The index is the project number. Each entry is three letters and a terminator, and MakeType
// reads the letters alone.
constexpr char PROJECT_MAP[2][4] = {"map", "ngm"};
constexpr char PROJECT_BLOCK[2][4] = {"blk", "ngb"};
// The index is the map type, and block types share the first three letters. These are single
// characters, not a terminated string. Reordering them would change the type of files already
// written.
constexpr char TYPE_LETTERS[MAP_TYPES] = {'r', 'c', 's', 'p'};

// Packs the four characters with the first in the lowest byte, so they lie in the file in reading
// order on a little-endian machine: "map" and 'r' give 0x7270616D. The casts through uint8_t keep
// a negative char from spreading its sign into the higher bytes.
uint32_t MakeType(const char* prefix, char letter) {
    return static_cast<uint32_t>(static_cast<uint8_t>(prefix[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(prefix[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(prefix[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(letter)) << 24;
}

// Compares the low 24 bits only, so the project is found whatever the type letter in the top byte
// is, even one that DecodeType does not know.
unsigned DecodeProject(uint32_t fileType, const char (&prefixes)[2][4]) {
    for (unsigned project = 0; project < 2; ++project)
        if ((fileType & 0xFFFFFF) == (MakeType(prefixes[project], 0) & 0xFFFFFF))
            return project;
    return MAP_PROJECT_NONE;
}

// typeCount limits the search to the first letters of the table: block files pass 3, so a block
// type ending in 'p' gives MAP_TYPE_NONE, while the same letter in a map file gives 3.
unsigned DecodeType(uint32_t fileType, unsigned typeCount) {
    const char letter = static_cast<char>(fileType >> 24);
    for (unsigned type = 0; type < typeCount; ++type)
        if (TYPE_LETTERS[type] == letter)
            return type;
    return MAP_TYPE_NONE;
}

// Version tables: one entry per version ever written; versions whose
// layout nothing describes any more are dropped (logged) by the pack reader.
constexpr PackVersion PARM_VERSIONS[] = {{MAP_PARAM_V0, nullptr, 0}};
constexpr PackVersion BLOC_VERSIONS[] = {{PACK_MAP_BLOCK_V0, nullptr, 0}};
// The position in a table is the version number, and an entry's upgrade belongs to the step that
// arrives at that version. Here versions 1 to 4 share one layout, with upgrades on the steps to 1
// and to 4. The last position, 4, has to equal MAP_AREA_VERSION, which is the version readers ask
// for.
constexpr PackVersion AREA_VERSIONS[] = {
    {PACK_MAP_AREAS_V0, nullptr, 0},          {PACK_MAP_AREAS_V4, MapAreaUpgradeV1, 0},
    {PACK_MAP_AREAS_V4, nullptr, 0},          {PACK_MAP_AREAS_V4, nullptr, 0},
    {PACK_MAP_AREAS_V4, MapAreaUpgradeV4, 0},
};
constexpr PackVersion LAYE_VERSIONS[] = {{PACK_MAP_LAYERS_V0, nullptr, 0}};
// The two empty entries hold the places of versions 0 and 1, so that the one known layout stands
// at position 2, the value of MAP_SURF_VERSION.
constexpr PackVersion SURF_VERSIONS[] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {MAP_SURFACES_V2, nullptr, 0}};
constexpr PackVersion MSN_VERSIONS[] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {PACK_MAP_MISSION_V2, nullptr, 0}};
constexpr PackVersion EXP_VERSIONS[] = {{MAP_EXPANSION_PROPERTIES_V0, nullptr, 0}};
// Fills the place of a version that has no layout here. Such entries cannot be removed from a
// table, since every later version would move down by one.
constexpr PackVersion NO_LAYOUT = {nullptr, nullptr, 0};
// Ten empty entries put the oldest known layout at version 10. Versions 11 and 12 share a layout,
// as do 13 and 14, but the step to 12 still has an upgrade of its own.
constexpr PackVersion TRN_VERSIONS[] = {
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    NO_LAYOUT, NO_LAYOUT,
    {PACK_MAP_TERRAIN_V10, nullptr, 0},
    {PACK_MAP_TERRAIN_V11, MapTerrainUpgradeV11, 0},
    {PACK_MAP_TERRAIN_V11, MapTerrainUpgradeV12, 0},
    {PACK_MAP_TERRAIN_V14, MapTerrainUpgradeV13, 0},
    {PACK_MAP_TERRAIN_V14, nullptr, 0},
};

// Positions 3 to 6 share one layout and 7 and 8 another; upgrades stand only where a new layout
// begins, at 3, 7 and 9.
constexpr PackVersion DCAL_VERSIONS[] = {
    NO_LAYOUT,
    NO_LAYOUT,
    {PACK_MAP_DECALS_V2, nullptr, 0},
    {PACK_MAP_DECALS_V3, MapDecalUpgradeV3, 0},
    {PACK_MAP_DECALS_V3, nullptr, 0},
    {PACK_MAP_DECALS_V3, nullptr, 0},
    {PACK_MAP_DECALS_V3, nullptr, 0},
    {PACK_MAP_DECALS_V7, MapDecalUpgradeV7, 0},
    {PACK_MAP_DECALS_V7, nullptr, 0},
    {PACK_MAP_DECALS_V9, MapDecalUpgradeV9, 0},
};
constexpr PackVersion CUBE_VERSIONS[] = {
    {PACK_MAP_CUBE_MAPS_V0, nullptr, 0},
    {PACK_MAP_CUBE_MAPS_V1, MapCubeUpgradeV1, 0},
    // The inline images give way to file names, which old probes lack.
    {PACK_MAP_CUBE_MAP_V2, MapCubeUpgradeV2, 0},
    {PACK_MAP_CUBE_MAP, nullptr, 0},
};
// Readers lock chunks at a fixed version, so the table must end exactly there. Adding an entry
// without raising MAP_CUBE_VERSION, or the reverse, stops the build.
static_assert(sizeof(CUBE_VERSIONS) / sizeof(CUBE_VERSIONS[0]) == MAP_CUBE_VERSION + 1);
constexpr PackVersion OCTM_VERSIONS[] = {{PACK_MAP_OCCLUSION_TOME, nullptr, 0}};
constexpr PackVersion SHOR_VERSIONS[] = {
    NO_LAYOUT, NO_LAYOUT, {PACK_MAP_SHORES_V2, nullptr, 0}, {PACK_MAP_SHORES_V3, MapShoreUpgradeV3, 0}};
// Both versions have the same layout, yet the step to 1 runs an upgrade: an equal layout does not
// mean that a step can go without one.
constexpr PackVersion NVMS_VERSIONS[] = {{PACK_MAP_NAV_MESH_V0, nullptr, 0},
                                         {PACK_MAP_NAV_MESH_V0, MapNavMeshUpgradeV1, 0}};

// Known layouts begin at version 7. Versions 8 to 12 share one, and only the step into it, at 8,
// has an upgrade.
constexpr PackVersion HAVK_VERSIONS[] = {
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    {PACK_MAP_COLLIDE_V7, nullptr, 0},
    {PACK_MAP_COLLIDE_V8, MapCollideUpgradeV8, 0},
    {PACK_MAP_COLLIDE_V8, nullptr, 0},
    {PACK_MAP_COLLIDE_V8, nullptr, 0},
    {PACK_MAP_COLLIDE_V8, nullptr, 0},
    {PACK_MAP_COLLIDE_V8, nullptr, 0},
    {PACK_MAP_COLLIDE_V13, MapCollideUpgradeV13, 0},
    {PACK_MAP_COLLIDE_V14, MapCollideUpgradeV14, 0},
};
// One layout serves versions 0 to 6, and the same upgrade function stands at steps 1, 4, 5 and 6.
// Data from version 0 therefore meets it more than once on its way to version 10.
constexpr PackVersion PHYS_VERSIONS[] = {
    {PACK_MAP_PHYSICS_V0, nullptr, 0},
    {PACK_MAP_PHYSICS_V0, MapPhysicsUpgradeZero, 0},
    {PACK_MAP_PHYSICS_V0, MapPhysicsUpgradeV2, 0},
    {PACK_MAP_PHYSICS_V0, nullptr, 0},
    {PACK_MAP_PHYSICS_V0, MapPhysicsUpgradeZero, 0},
    {PACK_MAP_PHYSICS_V0, MapPhysicsUpgradeZero, 0},
    {PACK_MAP_PHYSICS_V0, MapPhysicsUpgradeZero, 0},
    {PACK_MAP_PHYSICS_V7, nullptr, 0},
    {PACK_MAP_PHYSICS_V7, nullptr, 0},
    {PACK_MAP_PHYSICS_V9, MapPhysicsUpgradeV9, 0},
    {PACK_MAP_PHYSICS_V9, nullptr, 0},
};
constexpr PackVersion PNVM_VERSIONS[] = {
    {PACK_MAP_PHYSICS_NAV_MESH, nullptr, 0},
    {PACK_MAP_PHYSICS_NAV_MESH, MapPhysicsNavMeshUpgradeV1, 0},
    {PACK_MAP_PHYSICS_NAV_MESH, nullptr, 0},
};
// The last shadow version is marked as one with no data of its own; being
// the last, it is reached like any other.
constexpr PackVersion SHAD_VERSIONS[] = {
    {PACK_MAP_SHADOW_V0, nullptr, 0},
    {PACK_MAP_SHADOW, MapShadowUpgradeV1, 1},
};
// The last version carries the same mark as the last one of SHAD_VERSIONS, here without an upgrade
// and with an unchanged layout.
constexpr PackVersion SHEX_VERSIONS[] = {
    {PACK_MAP_SHADOW_EXT, nullptr, 0},
    {PACK_MAP_SHADOW_EXT, nullptr, 1},
};

// Fourteen empty entries put the first layout at version 14. The number in a schema's name need
// not be its position: version 15 already uses the V16 layout, so count entries when looking for a
// version.
constexpr PackVersion ZON2_VERSIONS[] = {
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    {PACK_MAP_ZONES_V14, nullptr, 0},
    {PACK_MAP_ZONES_V16, MapZoneUpgradeBroadphase, 0},
    {PACK_MAP_ZONES_V16, MapZoneUpgradeBroadphase, 0},
    {PACK_MAP_ZONES_V17, MapZoneUpgradeV17, 0},
    {PACK_MAP_ZONES_V18, MapZoneUpgradeV18, 0},
    {PACK_MAP_ZONES_V19, MapUpgradeNothing, 0},
    {PACK_MAP_ZONES_V20, MapZoneUpgradeV20, 0},
    {PACK_MAP_ZONES_V22, nullptr, 0},
};

// Versions with the same layout differ in fields no step names.
constexpr PackVersion PRP2_VERSIONS[] = {
    NO_LAYOUT,
    NO_LAYOUT,
    NO_LAYOUT,
    {PACK_MAP_PROP_V3, nullptr, 0},
    {PACK_MAP_PROP_V3, nullptr, 0},
    {PACK_MAP_PROP_V3, nullptr, 0},
    {PACK_MAP_PROP_V6, MapPropUpgradeV6, 0},
    {PACK_MAP_PROP_V7, MapPropUpgradeV7, 0},
    {PACK_MAP_PROP_V7, nullptr, 0},
    {PACK_MAP_PROP_V7, MapPropUpgradeV9, 0},
    {PACK_MAP_PROP_V7, MapPropUpgradeV10, 0},
    {PACK_MAP_PROP_V11, MapPropUpgradeV11, 0},
    {PACK_MAP_PROP_V12, MapPropUpgradeV12, 0},
    {PACK_MAP_PROP_V12, nullptr, 0},
    {PACK_MAP_PROP_V14, MapPropUpgradeV14, 0},
    {PACK_MAP_PROP_V15, nullptr, 0},
    {PACK_MAP_PROP_V15, nullptr, 0},
    {PACK_MAP_PROP_V15, MapPropUpgradeV17, 0},
    {PACK_MAP_PROP_V15, nullptr, 0},
    {PACK_MAP_PROP_V15, nullptr, 0},
    {PACK_MAP_PROP_V15, nullptr, 0},
    {PACK_MAP_PROP_V21, nullptr, 0},
};
// Ties the table's last position to the version the prop reader expects, so the two can only be
// changed together.
static_assert(sizeof(PRP2_VERSIONS) / sizeof(PRP2_VERSIONS[0]) == MAP_PRP2_VERSION + 1);
constexpr PackVersion PTAG_VERSIONS[] = {{PACK_MAP_PROP_TAGS_V0, nullptr, 0}};

constexpr PackVersion AUDI_VERSIONS[] = {
    {MAP_AUDIO_V0, nullptr, 0}, {MAP_AUDIO_V1, nullptr, 0},           {MAP_AUDIO_V2, nullptr, 0},
    {MAP_AUDIO_V3, MapAudioUpgradeV3, 0}, {MAP_AUDIO_V4, MapAudioUpgradeV4, 0}, {MAP_AUDIO_V5, nullptr, 0},
    {MAP_AUDIO_V6, nullptr, 0}, {MAP_AUDIO_V7, nullptr, 0},           {MAP_AUDIO, nullptr, 0},
};

// Versions 1 to 4 differ in settings that the step to 5 drops.
constexpr PackVersion RIVE_VERSIONS[] = {
    {PACK_MAP_RIVERS_V0, nullptr, 0}, {PACK_MAP_RIVERS_V1, nullptr, 0},
    {PACK_MAP_RIVERS_V1, nullptr, 0}, {PACK_MAP_RIVERS_V1, nullptr, 0},
    {PACK_MAP_RIVERS_V1, nullptr, 0}, {PACK_MAP_RIVERS, MapRiverUpgradeV5, 0},
};

// Versions 11 and 12 share both their layout and their upgrade function, so data older than 11
// passes through that function twice.
constexpr PackVersion LGHT_VERSIONS[] = {
    NO_LAYOUT,
    {PACK_MAP_LIGHTS_V1, nullptr, 0},
    {PACK_MAP_LIGHTS_V2, MapLightUpgradeV2, 0},
    {PACK_MAP_LIGHTS_V3, MapLightUpgradeV3, 0},
    {PACK_MAP_LIGHTS_V4, MapLightUpgradeV4, 0},
    {PACK_MAP_LIGHTS_V5, MapLightUpgradeV5, 0},
    {PACK_MAP_LIGHTS_V5, nullptr, 0},
    {PACK_MAP_LIGHTS_V5, nullptr, 0},
    {PACK_MAP_LIGHTS_V8, MapLightUpgradeV8, 0},
    {PACK_MAP_LIGHTS_V9, MapLightUpgradeV9, 0},
    {PACK_MAP_LIGHTS_V10, MapLightUpgradeV10, 0},
    {PACK_MAP_LIGHTS_V11, MapLightUpgradeBroadphase, 0},
    {PACK_MAP_LIGHTS_V11, MapLightUpgradeBroadphase, 0},
    {PACK_MAP_LIGHTS_V13, MapLightUpgradeV13, 0},
    {PACK_MAP_LIGHTS_V13, nullptr, 0},
    {PACK_MAP_LIGHTS_V15, MapLightUpgradeV15, 0},
    {PACK_MAP_LIGHTS_V15, nullptr, 0},
    {PACK_MAP_LIGHTS, MapLightUpgradeV17, 0},
};

constexpr PackVersion TRNI_VERSIONS[] = {
    NO_LAYOUT,
    NO_LAYOUT,
    {MAP_TERRAIN_IMG_V2, nullptr, 0},
    {MAP_TERRAIN_IMG_V3, MapTerrainImageUpgradeV3, 0},
};

// Versions 0 to 63 are no longer read. Steps without an upgrade differ in
// fields the import does not read.
constexpr PackVersion ENV_VERSIONS[] = {
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    NO_LAYOUT, NO_LAYOUT, NO_LAYOUT, NO_LAYOUT,
    {PACK_MAP_ENVIRONMENT_V64, nullptr, 0},                   // 64
    {PACK_MAP_ENVIRONMENT_V65, MapEnvUpgradeV65, 0},          // 65
    {PACK_MAP_ENVIRONMENT_V66, MapEnvUpgradeV66, 0},          // 66
    {PACK_MAP_ENVIRONMENT_V66, nullptr, 0},                   // 67
    {PACK_MAP_ENVIRONMENT_V68, MapEnvUpgradeV68, 0},          // 68
    {PACK_MAP_ENVIRONMENT_V68, nullptr, 0},                   // 69
    {PACK_MAP_ENVIRONMENT_V70, MapEnvUpgradeV70, 0},          // 70
    {PACK_MAP_ENVIRONMENT_V75, MapEnvUpgradeV71, 0},          // 71
    {PACK_MAP_ENVIRONMENT_V75, nullptr, 0},                   // 72
    {PACK_MAP_ENVIRONMENT_V75, nullptr, 0},                   // 73
    {PACK_MAP_ENVIRONMENT_V75, nullptr, 0},                   // 74
    {PACK_MAP_ENVIRONMENT_V75, MapEnvUpgradeV75, 0},          // 75
};
// The 64 empty entries are counted by hand; one too many or too few would pair every later layout
// with the wrong version. The length check catches that at compile time.
static_assert(sizeof(ENV_VERSIONS) / sizeof(ENV_VERSIONS[0]) == MAP_ENV_VERSION + 1);

// Takes the version count from the array itself, so a table that grows needs no second edit: a
// table of 5 entries gives 5 versions, the newest being 4. The filter keeps a pointer to the
// table, which must therefore outlive it, as the constants here do.
template <size_t N>
constexpr PackFilter Filter(uint32_t code, const PackVersion (&versions)[N]) {
    return PackFilter{code, static_cast<uint32_t>(N), versions};
}

// The chunks of each map type whose readers are part of this build, in the
// order of the type's chunk list.
constexpr PackFilter TYPE0_FILTERS[] = {
    Filter(MAP_CHUNK_AREA, AREA_VERSIONS), Filter(MAP_CHUNK_BLOC, BLOC_VERSIONS),
    Filter(MAP_CHUNK_CUBE, CUBE_VERSIONS), Filter(MAP_CHUNK_HAVK, HAVK_VERSIONS),
    Filter(MAP_CHUNK_DCAL, DCAL_VERSIONS), Filter(MAP_CHUNK_NVMS, NVMS_VERSIONS), Filter(MAP_CHUNK_SHOR, SHOR_VERSIONS),
    Filter(MAP_CHUNK_LAYE, LAYE_VERSIONS), Filter(MAP_CHUNK_LGHT, LGHT_VERSIONS), Filter(MAP_CHUNK_PARM, PARM_VERSIONS),
    Filter(MAP_CHUNK_PHYS, PHYS_VERSIONS), Filter(MAP_CHUNK_PNVM, PNVM_VERSIONS), Filter(MAP_CHUNK_SHAD, SHAD_VERSIONS),
    Filter(MAP_CHUNK_SHEX, SHEX_VERSIONS),
    Filter(MAP_CHUNK_ZON2, ZON2_VERSIONS), Filter(MAP_CHUNK_TRNI, TRNI_VERSIONS),
    Filter(MAP_CHUNK_SURF, SURF_VERSIONS), Filter(MAP_CHUNK_TRN, TRN_VERSIONS), Filter(MAP_CHUNK_MSN, MSN_VERSIONS),
    Filter(MAP_CHUNK_AUDI, AUDI_VERSIONS), Filter(MAP_CHUNK_PRP2, PRP2_VERSIONS), Filter(MAP_CHUNK_PTAG, PTAG_VERSIONS), Filter(MAP_CHUNK_RIVE, RIVE_VERSIONS), Filter(MAP_CHUNK_EXP, EXP_VERSIONS),   Filter(MAP_CHUNK_OBS, MAP_OBS_VERSIONS),
    Filter(MAP_CHUNK_ENV, ENV_VERSIONS), Filter(MAP_CHUNK_OCTM, OCTM_VERSIONS),
};
// The same chunks as map type 0 except MAP_CHUNK_OBS. A chunk meant for both types has to be added
// to both lists.
constexpr PackFilter TYPE1_FILTERS[] = {
    Filter(MAP_CHUNK_AREA, AREA_VERSIONS), Filter(MAP_CHUNK_BLOC, BLOC_VERSIONS),
    Filter(MAP_CHUNK_CUBE, CUBE_VERSIONS), Filter(MAP_CHUNK_HAVK, HAVK_VERSIONS),
    Filter(MAP_CHUNK_DCAL, DCAL_VERSIONS), Filter(MAP_CHUNK_NVMS, NVMS_VERSIONS), Filter(MAP_CHUNK_SHOR, SHOR_VERSIONS),
    Filter(MAP_CHUNK_LAYE, LAYE_VERSIONS), Filter(MAP_CHUNK_LGHT, LGHT_VERSIONS), Filter(MAP_CHUNK_PARM, PARM_VERSIONS),
    Filter(MAP_CHUNK_PHYS, PHYS_VERSIONS), Filter(MAP_CHUNK_PNVM, PNVM_VERSIONS), Filter(MAP_CHUNK_SHAD, SHAD_VERSIONS),
    Filter(MAP_CHUNK_SHEX, SHEX_VERSIONS),
    Filter(MAP_CHUNK_ZON2, ZON2_VERSIONS), Filter(MAP_CHUNK_TRNI, TRNI_VERSIONS),
    Filter(MAP_CHUNK_SURF, SURF_VERSIONS), Filter(MAP_CHUNK_TRN, TRN_VERSIONS), Filter(MAP_CHUNK_MSN, MSN_VERSIONS),
    Filter(MAP_CHUNK_AUDI, AUDI_VERSIONS), Filter(MAP_CHUNK_PRP2, PRP2_VERSIONS), Filter(MAP_CHUNK_PTAG, PTAG_VERSIONS), Filter(MAP_CHUNK_RIVE, RIVE_VERSIONS), Filter(MAP_CHUNK_EXP, EXP_VERSIONS),
    Filter(MAP_CHUNK_ENV, ENV_VERSIONS), Filter(MAP_CHUNK_OCTM, OCTM_VERSIONS),
};
// A much shorter list: among others it has no cube map, light, prop, zone or environment chunks,
// so MapPrepareChunks passes no tables for them with this map type.
constexpr PackFilter TYPE2_FILTERS[] = {
    Filter(MAP_CHUNK_AREA, AREA_VERSIONS), Filter(MAP_CHUNK_BLOC, BLOC_VERSIONS), Filter(MAP_CHUNK_HAVK, HAVK_VERSIONS),
    Filter(MAP_CHUNK_NVMS, NVMS_VERSIONS), Filter(MAP_CHUNK_LAYE, LAYE_VERSIONS), Filter(MAP_CHUNK_PARM, PARM_VERSIONS),
    Filter(MAP_CHUNK_PHYS, PHYS_VERSIONS), Filter(MAP_CHUNK_PNVM, PNVM_VERSIONS),
    Filter(MAP_CHUNK_SURF, SURF_VERSIONS), Filter(MAP_CHUNK_TRN, TRN_VERSIONS), Filter(MAP_CHUNK_MSN, MSN_VERSIONS),
};
constexpr PackVersion PACK_VERSIONS[] = {{nullptr, nullptr, 0}};
// Uses the same version table as the shadow chunk inside map types 0 and 1, so a new shadow
// version takes effect for the separate file as well.
constexpr PackFilter SHADOW_FILE_FILTERS[] = {Filter(MAP_CHUNK_SHAD, SHAD_VERSIONS)};
constexpr PackFilter TYPE3_FILTERS[] = {Filter(MAP_CHUNK_PACK, PACK_VERSIONS)};

}  // namespace

// Both arguments index fixed arrays and must be in range. Map type 1 of project 1 gives the
// letters "ngmc".
uint32_t MapFileType(unsigned mapType, unsigned project) {
    ASSERT(mapType < MAP_TYPES && project < MAP_PROJECTS);
    return MakeType(PROJECT_MAP[project], TYPE_LETTERS[mapType]);
}

// A block file gives MAP_PROJECT_NONE, since its prefixes are not in the map table.
unsigned MapFileProject(uint32_t fileType) { return DecodeProject(fileType, PROJECT_MAP); }

// Looks at the last letter alone, so "blkr" gives 0 just as "mapr" does; MapFileProject is what
// tells map files from block files.
unsigned MapFileMapType(uint32_t fileType) { return DecodeType(fileType, MAP_TYPES); }

bool MapFileKindMatches(unsigned expectedMapType, uint32_t imageBytes, const void* image, unsigned* outProject) {
    const uint32_t fileType = PackFileGetType(imageBytes, image);
    *outProject = MapFileProject(fileType);
    // The test for 0 matters when the caller expects MAP_TYPE_NONE: a type of 0 decodes to that
    // value and would otherwise count as a match. The project is not part of the result, so
    // callers that care must look at outProject.
    return fileType != 0 && MapFileMapType(fileType) == expectedMapType;
}

// Blocks have no form of map type 3: its letter 'p' would make a type that BlockFileBlockType does
// not recognise.
uint32_t BlockFileType(unsigned type, unsigned project) {
    if (type >= 3)
        ASSERT_NO_VALID_CASE(type);
    if (project >= 2)
        ASSERT_NO_VALID_CASE(project);
    return MakeType(PROJECT_BLOCK[project], TYPE_LETTERS[type]);
}

unsigned BlockFileProject(uint32_t fileType) { return DecodeProject(fileType, PROJECT_BLOCK); }

unsigned BlockFileBlockType(uint32_t fileType) { return DecodeType(fileType, 3); }

// The arrays are constants that the caller does not own. An unknown map type gives null and a
// count of 0, which MapPrepareChunks takes as nothing to do.
const PackFilter* MapChunkFilters(unsigned mapType, unsigned* outCount) {
    switch (mapType) {
    case 0:
        *outCount = sizeof(TYPE0_FILTERS) / sizeof(TYPE0_FILTERS[0]);
        return TYPE0_FILTERS;
    case 1:
        *outCount = sizeof(TYPE1_FILTERS) / sizeof(TYPE1_FILTERS[0]);
        return TYPE1_FILTERS;
    case 2:
        *outCount = sizeof(TYPE2_FILTERS) / sizeof(TYPE2_FILTERS[0]);
        return TYPE2_FILTERS;
    case 3:
        *outCount = 1;
        return TYPE3_FILTERS;
    default:
        *outCount = 0;
        return nullptr;
    }
}

const PackFilter* MapShadowFileFilters(unsigned* outCount) {
    *outCount = 1;
    return SHADOW_FILE_FILTERS;
}

// Works in two passes: Filter runs the version tables over the pack, then the chunks listed as
// refused in the context are deleted. The pack itself is changed, so this comes before any
// MapLockChunk on it.
void MapPrepareChunks(IPackFile* pack, unsigned mapType, const char16_t* mapName) {
    unsigned count = 0;
    const PackFilter* filters = MapChunkFilters(mapType, &count);
    if (!count)
        return;
    // The tables are constant: what their upgrades and checks learn of
    // their schemas is kept for the next map.
    PackFilterKeepMaps(count, filters);
    // The context starts with an empty refused list, which is read back after Filter returns.
    MapUpgradeContext context = {mapType, pack, mapName, {}, 0};
    pack->Filter(count, filters, &context);
    for (unsigned i = 0; i < context.refusedCount; ++i) {
        // The chunk code is printed as its own four bytes. It has no terminator, so the precision
        // of 4 is what stops the read; a shorter code such as "msn" ends at its zero byte.
        LogPrintfA(LOG_ERROR, "map %S: chunk '%.4s' dropped, its old data does not upgrade", mapName,
                   reinterpret_cast<const char*>(&context.refused[i]));
        pack->DeleteChunk(context.refused[i]);
    }
}

const void* MapLockChunk(IPackFile* pack, uint32_t code, unsigned version, size_t rootBytes) {
    const int current = pack->GetChunkVersion(code);
    // A negative version means the chunk is absent. That is an ordinary case, so null is returned
    // without a log entry.
    if (current < 0)
        return nullptr;
    // Older and newer versions are both turned away, because the caller reads the data through the
    // struct of one layout. With version 4 expected, a chunk still at 3 gives null.
    if (!DATA_CHECK_OK(current == static_cast<int>(version), "map: chunk %08x at version %i, expected %u", code,
                       current, version))
        return nullptr;
    uint32_t bytes = 0;
    const void* data = pack->LockChunk(code, version, &bytes);
    if (data && !DATA_CHECK_OK(bytes >= rootBytes, "map: chunk %08x of %u bytes", code, bytes)) {
        // The caller gets null and so has nothing to unlock; the lock just taken has to be
        // released here.
        pack->UnlockChunk(code);
        return nullptr;
    }
    // Still null if LockChunk itself gave null; the size check skips that case, so nothing is
    // logged here for it.
    return data;
}
