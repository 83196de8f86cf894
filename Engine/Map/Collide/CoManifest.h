#pragma once
// The collision model manifest: which geometry file holds the collision of
// each model file, read from a pack file's chunk 'main' (version 0 or 1),
// and the loading of those geometry files into the geometry store. A record
// is keyed by its model file name, or (in key mode, set while model
// geometry loads) by its own model file string when it has one.

#include <cstdint>
#include <string>

#include "Core/Collections/Array.h"
#include "Services/Packfile/PfSchema.h"

class IPackFile;
class CCollideGeoStore;
struct CollideGeometry;

inline constexpr uint32_t COLLIDE_CHUNK_MAIN = PackFourCC("main");
inline constexpr unsigned COLLIDE_MANIFEST_VERSION = 1;

#pragma pack(push, 1)
struct CollideModelManifestFileV0 {
    const char16_t* modelFile;
    const char16_t* collisionFile;
    uint32_t scaleCount;
    float* scales;
};
struct CollideModelManifestFile {
    const char16_t* modelFileStr;
    const char16_t* modelFile;
    const char16_t* collisionFile;
    uint32_t scaleCount;
    float* scales;
};
template <class File>
struct CollideModelManifestOf {
    uint32_t fileCount;
    File* files;
};
using CollideModelManifest = CollideModelManifestOf<CollideModelManifestFile>;
#pragma pack(pop)

inline constexpr PackFieldDef COLLIDE_MODEL_MANIFEST_FILE_V0[] = {
    PackField(PACK_FIELD_FILEREF, "modelFile"),
    PackField(PACK_FIELD_FILEREF, "collisionFile"),
    PackFieldRef(PACK_FIELD_ARRAY, "scales", PACK_SCHEMA_FLOAT),
    PackFieldEnd("CollideModelManifestFile", 16),
};
inline constexpr PackFieldDef COLLIDE_MODEL_MANIFEST_FILE_V1[] = {
    PackField(PACK_FIELD_WSTRING, "modelFileStr"),
    PackField(PACK_FIELD_FILEREF, "modelFile"),
    PackField(PACK_FIELD_FILEREF, "collisionFile"),
    PackFieldRef(PACK_FIELD_ARRAY, "scales", PACK_SCHEMA_FLOAT),
    PackFieldEnd("CollideModelManifestFile", 20),
};
inline constexpr PackFieldDef COLLIDE_MODEL_MANIFEST_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "files", COLLIDE_MODEL_MANIFEST_FILE_V0),
    PackFieldEnd("CollideModelManifest", 8),
};
inline constexpr PackFieldDef COLLIDE_MODEL_MANIFEST_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "files", COLLIDE_MODEL_MANIFEST_FILE_V1),
    PackFieldEnd("CollideModelManifest", 8),
};
PACK_SCHEMA_CHECK(CollideModelManifestFileV0, COLLIDE_MODEL_MANIFEST_FILE_V0);
PACK_SCHEMA_CHECK(CollideModelManifestFile, COLLIDE_MODEL_MANIFEST_FILE_V1);
PACK_SCHEMA_CHECK(CollideModelManifestOf<CollideModelManifestFileV0>, COLLIDE_MODEL_MANIFEST_V0);
PACK_SCHEMA_CHECK(CollideModelManifest, COLLIDE_MODEL_MANIFEST_V1);

struct CollideManifestEntry {
    std::u16string key;
    std::u16string modelFile;
    std::u16string collisionFile;
    uint32_t collisionId;
    uint32_t modelId;
};

class CCollideGeoFileCache {
public:
    void SetKeyMode(bool on) { m_keyMode = on; }
    // Reads the manifest once; true when it is (or already was) loaded.
    bool Load(const char16_t* path);
    bool LoadFromPack(IPackFile* pack);
    bool IsLoaded() const { return m_loaded; }
    const CollideManifestEntry* Find(const char16_t* key) const;
    // Each model file id becomes its entry's collision file id, or 0.
    void MapIds(TArray<uint32_t>* ids) const;
    unsigned GetCount() const { return m_entries.Count(); }

private:
    bool m_keyMode = false;
    bool m_loaded = false;
    TArray<CollideManifestEntry> m_entries;
};

// The geometry registered under name, loading fileName into the store when
// the name is not known yet; null (logged once per attempt) when the file or
// its chunk is missing, or the geometry has no states.
const CollideGeometry* GeoStoreLoadFile(CCollideGeoStore* store, const char16_t* name, const char16_t* fileName);
const CollideGeometry* GeoStoreLoadPack(CCollideGeoStore* store, const char16_t* name, IPackFile* pack);
