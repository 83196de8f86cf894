#pragma once
// The art catalog answers questions about content files by their
// art-root-relative names: which catalog records a name has for the current
// variant, what file information belongs to a name or a file id, and which
// map files are encrypted. ArtCatalogGet() reaches the installed catalog;
// until the client's start-up installs the art catalog (ArtCatalogSet with
// ArtCatalogCreate()), it is a default catalog that holds no data.
//
// The content comes from a content-definition loader of the client runtime
// (IArtContentLoader), which runs its own "ContentLoad" thread and fills the
// tables through AddRecord and AddEncryptedMapFile. The catalog takes no
// lock: the loader's synchronisation covers its tables.
// The catalog's other names: `ArtCatalog` is CArtCatalog (IArtCatalog),
// `ArtCatalogAddVariant` is AddRecord with the record's variant,
// `ArtCatalogAddMapKey` AddEncryptedMapFile, `ArtCatalogRemapFileId`
// FileIdToFileId; `ArtCatalogInternPath` has no function of its own: the
// record table keeps each name normalised as its key.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

// A catalog record of a name: {variant, two words of the content loader's}.
struct ArtRecord {
    uint32_t variant;
    uint32_t a;
    uint32_t b;
    bool operator==(const ArtRecord& other) const {
        return variant == other.variant && a == other.a && b == other.b;
    }
};

// What the catalog tells of a file.
struct ArtFileInfo {
    uint32_t fileId;
    uint64_t size;
    bool present;
};

// The content-definition loader that the client runtime installs.
class IArtContentLoader {
public:
    virtual bool IsBusy() = 0;
    virtual void Reset() = 0;
    // Starts the "ContentLoad" thread over the two paths.
    virtual void Start(const char16_t* definitionsPath, const char16_t* secondPath) = 0;
    virtual bool GetFileInfo(const char16_t* name, ArtFileInfo* out) = 0;
    virtual bool GetFileData(const char16_t* name, uint32_t* out) = 0;
    virtual bool GetAttribute64(const char16_t* name, uint64_t* out) = 0;

protected:
    ~IArtContentLoader() = default;
};

// The operations every catalog offers (the default one included).
class IArtCatalog {
public:
    virtual ~IArtCatalog() = default;
    // The archive id a name encodes (remapped by the art catalog), or 0.
    virtual uint32_t NameToFileId(const char16_t* name) = 0;
    virtual uint32_t FileIdToFileId(uint32_t fileId) = 0;
    virtual const char16_t* NameToName(const char16_t* name) = 0;
    // False, leaving out untouched, when nothing is known.
    virtual bool GetFileData(const char16_t* name, uint32_t* out) = 0;
    virtual bool GetFileDataById(uint32_t fileId, uint32_t* out) = 0;
    virtual void SetStarted(bool started) = 0;
};

class CArtCatalog : public IArtCatalog {
public:
    CArtCatalog() = default;
    ~CArtCatalog() override;
    CArtCatalog(const CArtCatalog&) = delete;
    CArtCatalog& operator=(const CArtCatalog&) = delete;

    uint32_t NameToFileId(const char16_t* name) override;
    uint32_t FileIdToFileId(uint32_t fileId) override { return fileId; }
    const char16_t* NameToName(const char16_t* name) override { return name; }
    bool GetFileData(const char16_t* name, uint32_t* out) override;
    bool GetFileDataById(uint32_t fileId, uint32_t* out) override;
    void SetStarted(bool started) override;

    void SetContentLoader(IArtContentLoader* loader) { m_loader = loader; }
    void SetVariant(uint32_t variant) { m_variant = variant; }
    // Appends every record of the normalised name whose variant is the
    // catalog's; the number appended.
    unsigned GetRecords(const char16_t* name, TArray<ArtRecord>* out);
    bool HasRecords(const char16_t* name);
    bool GetFileInfo(const char16_t* name, ArtFileInfo* out);
    bool GetAttribute64(const char16_t* name, uint64_t* out);
    // No load is running.
    bool IsLoadIdle();
    // False when a load is running or the first path is empty.
    bool StartContentLoad(const char16_t* definitionsPath, const char16_t* secondPath);
    bool GetEncryptedMapValue(const char16_t* name, uint64_t* out);
    using EncryptedMapAction = void (*)(void* context, const char* name, uint64_t value);
    void ForEachEncryptedMapFile(EncryptedMapAction action, void* context);

    // Called by the content loader.
    void AddRecord(const char16_t* name, const ArtRecord& record);
    void AddEncryptedMapFile(const char16_t* name, uint64_t value);

    // Empties both tables.
    void Clear();

private:
    struct Names;
    static constexpr unsigned PATH_CHARS = 260;
    static constexpr uint32_t FLAG_STARTED = 1;

    uint32_t m_variant = 1;
    uint32_t m_flags = 0;
    TDictionary<const char16_t*, TArray<ArtRecord>*> m_records;
    TDictionary<const char*, uint64_t> m_encryptedMapFiles;
    IArtContentLoader* m_loader = nullptr;
    char16_t m_definitionsPath[PATH_CHARS] = {};
    char16_t m_secondPath[PATH_CHARS] = {};
};

// The installed catalog (asserts one is).
IArtCatalog* ArtCatalogGet();
// The art catalog, made on the first call.
CArtCatalog* ArtCatalogCreate();
// Installs a catalog (the previous one is not released).
void ArtCatalogSet(IArtCatalog* catalog);
