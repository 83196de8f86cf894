#pragma once
// The build's manifests: the root manifest names every manifest of the build
// and its extra files; one preparer per manifest reads the manifest from the
// local archive, registers its records with the asset data table, asks the
// main archive which version of each file it holds, and then serves as the
// download batch of the files that are missing, until each is stored or has
// failed. The client start-up drives the preparers from its patch threads.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Asset/Downloader/AssetDownloader.h"

class IPackFile;

enum ManifestMountState : uint32_t {
    MOUNT_STATE_UNINITIALIZED = 0,
    MOUNT_STATE_NEEDS_LOADING = 1,
    MOUNT_STATE_LOADING = 2,
    MOUNT_STATE_INITIALIZING = 3,
    MOUNT_STATE_INITIALIZED_NEEDS_PATCHING = 4,
    MOUNT_STATE_PATCHED = 5,
    MOUNT_STATE_FAILED = 6,
    MOUNT_STATE_CANCELLED = 7,
};

constexpr uint32_t MANIFEST_FLAG_GENERAL = 0x1;
constexpr uint32_t MANIFEST_FLAG_LANGUAGE = 0x8;
constexpr uint32_t MANIFEST_FLAG_OPTIONAL = 0x20;
constexpr uint32_t MANIFEST_FLAG_TAGGED = 0x80;
constexpr uint32_t MANIFEST_FLAG_REQUIRED = 0x100;
// StopPatching with this priority removes any requested one.
constexpr unsigned MANIFEST_ANY_PRIORITY = 6;

class CManifestPreparer;

class IManifestPreparerNotify {
public:
    virtual void OnInitialized(CManifestPreparer* preparer) = 0;
    virtual void OnProgress(CManifestPreparer* preparer, uint32_t processed, uint32_t total) = 0;
    virtual void OnFinished(CManifestPreparer* preparer) = 0;

protected:
    ~IManifestPreparerNotify() = default;
};

class CManifestPreparer : public IDownloadBatch {
public:
    virtual void RequestPatching(unsigned priority) = 0;
    virtual void StopPatching(unsigned priority) = 0;
    virtual const char16_t* GetName() = 0;
    // Advances loading and initialization; the owner calls it until
    // IsInitialized.
    virtual void Update() = 0;
    virtual void AddListener(IManifestPreparerNotify* listener) = 0;
    virtual void RemoveListener(IManifestPreparerNotify* listener) = 0;
    virtual bool IsIdle() = 0;
    virtual bool IsInitialized() = 0;
    virtual uint32_t GetState() = 0;
    virtual uint32_t GetId() = 0;
};

// Takes the root manifest (referenced) and creates a preparer per listed
// manifest. False, logged, when the pack file has no root manifest chunk.
bool ManifestSetRoot(IPackFile* root);
uint32_t ManifestGetBuildId();
void ManifestGetAllBaseIds(TArray<uint32_t>* ids);
uint32_t ManifestFindByName(const char16_t* name);
uint32_t ManifestFindExtraFile(uint32_t fileType, uint32_t* size);
// Language indices: 0 English, 1 Korean, 2 French, 3 German, 4 Spanish,
// 5 ChineseSimplified.
void ManifestSelectLanguage(unsigned language, TArray<uint32_t>* ids);
void ManifestSelectTagged(unsigned language, TArray<uint32_t>* ids);
void ManifestSelectFlagged(TArray<uint32_t>* ids);
void ManifestSelectGeneral(unsigned language, TArray<uint32_t>* ids);
// A referenced preparer, or null.
CManifestPreparer* ManifestGetPreparer(uint32_t manifestId);
void ManifestGetPreparers(const TArray<uint32_t>& ids, TArray<CManifestPreparer*>* preparers);
void ManifestWaitInitialized(const TArray<CManifestPreparer*>& preparers);
// Appends the base id of every record the idle preparers of the manifests
// still have to fetch.
void ManifestCollectPendingBaseIds(const TArray<uint32_t>& manifestIds, TArray<uint32_t>* baseIds);
// A preparer over base ids that other batches store (referenced).
CManifestPreparer* ManifestCreateDynamic(const TArray<uint32_t>& baseIds);
// A file's outcome, for every preparer; error 0 also marks the base id cached.
void ManifestNotifyFileResult(const DownloadInfo& info, uint32_t error);
bool ManifestQueueExtraFiles(IDownloadBatch** batch);
bool ManifestQueueSingleFile(uint32_t baseId, uint32_t fileId, uint32_t expectedSize, IDownloadBatch** batch);
void ManifestShutdown();
