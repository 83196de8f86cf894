#pragma once
// The portal manifest: a pack file whose chunk 'mfst' lists, per map, its
// start points (where a player may arrive, with the models used there) and
// its redirectors (exits toward other maps).

#include <cstdint>

#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t PO_CHUNK_MFST = PackFourCC("mfst");
inline constexpr unsigned PO_MFST_VERSION = 2;

#pragma pack(push, 1)
struct ContentMapModel {
    const char16_t* filename;
    uint32_t flags;  // bit 0: preload this model
    uint32_t type;   // load parameter kind; only 0 is known
    uint64_t permutation;
};
struct ContentMapStart {
    uint32_t token;
    uint32_t modelCount;
    ContentMapModel* modelArray;
    float position[3];
    float radius;
};
struct ContentMapRedirector {
    uint8_t mapGUID[16];  // the map it leads to
    uint32_t token;       // the arrival point there
    float position[3];
    float radius;
};
struct ContentMap {
    uint8_t mapGUID[16];
    uint32_t mapRedirectorCount;
    ContentMapRedirector* mapRedirectorArray;
    uint32_t mapStartCount;
    ContentMapStart* mapStartArray;
};
struct ContentPortalManifest {
    uint32_t mapCount;
    ContentMap* mapArray;
};
#pragma pack(pop)

inline constexpr PackFieldDef CONTENT_MAP_MODEL_V2[] = {
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "type"),
    PackField(PACK_FIELD_QWORD, "permutation"),
    PackFieldEnd("ContentMapModel", 20),
};
inline constexpr PackFieldDef CONTENT_MAP_START_V2[] = {
    PackField(PACK_FIELD_DWORD, "token"),
    PackFieldRef(PACK_FIELD_ARRAY, "modelArray", CONTENT_MAP_MODEL_V2),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT, "radius"),
    PackFieldEnd("ContentMapStart", 28),
};
inline constexpr PackFieldDef CONTENT_MAP_REDIRECTOR_V2[] = {
    PackField(PACK_FIELD_GUID, "mapGUID"),
    PackField(PACK_FIELD_DWORD, "token"),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT, "radius"),
    PackFieldEnd("ContentMapRedirector", 36),
};
inline constexpr PackFieldDef CONTENT_MAP_V2[] = {
    PackField(PACK_FIELD_GUID, "mapGUID"),
    PackFieldRef(PACK_FIELD_ARRAY, "mapRedirectorArray", CONTENT_MAP_REDIRECTOR_V2),
    PackFieldRef(PACK_FIELD_ARRAY, "mapStartArray", CONTENT_MAP_START_V2),
    PackFieldEnd("ContentMap", 32),
};
inline constexpr PackFieldDef CONTENT_PORTAL_MANIFEST_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "mapArray", CONTENT_MAP_V2),
    PackFieldEnd("ContentPortalManifest", 8),
};
PACK_SCHEMA_CHECK(ContentMapModel, CONTENT_MAP_MODEL_V2);
PACK_SCHEMA_CHECK(ContentMapStart, CONTENT_MAP_START_V2);
PACK_SCHEMA_CHECK(ContentMapRedirector, CONTENT_MAP_REDIRECTOR_V2);
PACK_SCHEMA_CHECK(ContentMap, CONTENT_MAP_V2);
PACK_SCHEMA_CHECK(ContentPortalManifest, CONTENT_PORTAL_MANIFEST_V2);

// Brings the manifest's chunk to the version read and locks it; null when
// absent or unreadable. Unlock with UnlockChunk(PO_CHUNK_MFST).
const ContentPortalManifest* PoManifestLock(IPackFile* pack);
