#pragma once
// Shared model files. The manager owns one pack data per file name (the
// loaded, validated and processed chunks) and one model file per pack data,
// permutation token and variant flags (the materials of that permutation),
// advances their loading within a per-frame budget, tells listeners when a
// file is ready, keeps unreferenced ones for a keep time and holds preloads.
// Everything here runs on the client context thread, except the processing
// of a pack data, which runs as a job-manager job and touches only that
// pack data.
//
// A file that is missing, too large, not a model file or that fails its
// checks ends failed with the manager's fallback records (a 30-unit box with
// one bone and one default material) in place of its chunks, after one log
// line; callers see a finished file either way.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Engine/Model/ModelFilePort.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelMerge.h"
#include "Services/TempHeap/TempHeap.h"

class IPackFile;
class CLoadHandle;
class CModelFileManager;
struct KitAnimation;
struct ModelMeshInfo;
struct JmJob;
struct JmGroup;

// Memory categories that travel with a request: objects, textures, geosets,
// file data and scratch heap.
struct ModelMemCategorySet {
    int ids[4];
};

enum ModelPackStage : uint32_t {
    LOAD_STAGE_ERROR = 0,
    LOAD_STAGE_START = 1,
    LOAD_STAGE_FILE_OPEN = 2,
    LOAD_STAGE_PROCESSING = 3,
    LOAD_STAGE_MERGING = 4,
    LOAD_STAGE_READY = 5,
    LOAD_STAGE_FAILED = 6,
};
enum ModelFileStage : uint32_t {
    MODEL_STAGE_ERROR = 0,
    MODEL_STAGE_PACK_DATA = 1,
    MODEL_STAGE_MATERIAL_LOADING = 2,
    MODEL_STAGE_MERGING = 3,
    MODEL_STAGE_READY = 4,
    MODEL_STAGE_FAILED = 5,
};

constexpr uint32_t MODEL_PACK_FLAG_MERGED = 1;
constexpr uint32_t MODEL_PACK_FLAG_PENDING_REF = 2;
constexpr uint32_t MODEL_PACK_FLAG_ANIM_COPIED = 4;
constexpr uint32_t MODEL_LOD_COUNT = 3;
// Files above this size are refused before a buffer is made for them.
constexpr uint32_t MODEL_FILE_MAX_BYTES_DEFAULT = 256u << 20;

struct ModelBoneLookup {
    uint64_t token;
    uint32_t index;
};
// Bone tokens are well-mixed 64-bit values already: one multiply spreads them.
struct ModelBoneTokenKey {
    static uint32_t Hash(uint64_t token) { return static_cast<uint32_t>((token * 0x9E3779B97F4A7C15ull) >> 32); }
    static bool Equal(uint64_t a, uint64_t b) { return a == b; }
};

class CModelFilePackData {
public:
    bool IsReady() const;  // done: ready or failed, and the skeleton reference too
    uint32_t Stage() const { return m_loadStage; }
    void AddRef();
    void Release();
    unsigned RefCount() const { return m_refCount; }
    uint32_t Advance(bool blocking);
    const char16_t* Name() const { return m_name; }
    const char16_t* GetKey() const { return m_name; }

    int FindBoneIndex(uint64_t token) const;
    // One reference for the caller; null when the mesh has no such level.
    ModelGeoset* GetGeoset(uint32_t meshIndex, uint32_t lodIndex);
    bool AllLodIndicesPresent() const;
    const ModelSkeletonDataV63* GetSkeletonData() const { return m_skeletonData; }
    // The bank in use: the chunk's, or once its kit blobs had to be widened,
    // a copy whose entries hold the widened trees (the ANIM chunk is then
    // discarded and m_chunkAnim cleared).
    const ModelFileAnimationBankV25* GetAnimationBank() const { return m_animationBank; }
    // The pointer width of the bank's kit blobs: 8 once they are loaded.
    unsigned BankPointerSize() const { return (m_flags & MODEL_PACK_FLAG_ANIM_COPIED) ? 8 : m_kitPointerSize; }
    // The derived data of a GEOM mesh (meshIndex below the mesh count);
    // false for a mesh without geometry.
    bool GetMeshData(uint32_t meshIndex, ModelMeshInfo* info) const;
    // The runtime animation of bank entry index (null for a dropped one).
    const KitAnimation* GetKitAnimation(uint32_t index) const;
    const KitAnimation* GetSingleAnimation() const { return m_singleAnimation; }
    CModelFilePackData* GetSkeletonReference() const { return m_skeletonReference; }

    // Chunk records at their current versions, or null.
    ModelFileAnimationV25* m_chunkAnim = nullptr;
    ModelFileCollisionV10* m_chunkColl = nullptr;
    ModelFileDataV65* m_chunkModl = nullptr;
    ModelFileExpansionV3* m_chunkExpa = nullptr;
    ModelFileProperties* m_chunkPrps = nullptr;
    ModelFileSkeletonV1* m_chunkSkel = nullptr;
    ModelFileToolV16* m_chunkTool = nullptr;
    ModelFileGeometryV1* m_chunkGeom = nullptr;

private:
    friend class CModelFileManager;
    friend class CModelFile;
    friend struct MemAccess;
    CModelFilePackData(const char16_t* name, const void* image, uint32_t size, uint8_t memTag,
                       const ModelMemCategorySet& categories);
    ~CModelFilePackData();

    bool IsDone() const;
    void ReadImage(const void* data, uint32_t size);
    void StepRequest();
    void StepRead(bool blocking);
    void StepFinish(bool blocking);
    bool ReadChunks(bool synchronous, void* data, uint32_t size, bool ownsData);
    bool FetchChunks();
    bool RefersBack(CModelFilePackData* reference) const;
    void Fail();
    void InstallFallback();
    void Unload();
    static void ProcessJob(JmJob* job);
    void Process();
    void ConvertAnimation(uint32_t index);
    bool ConvertStreamedAnimation(uint32_t index);
    bool CopyAnimationBank();
    void CopySingleAnimation(uint32_t size);
    void DiscardAnimChunk();
    void BuildBoneLookup();
    void Own(void* block);
    // Merged files (ModelFileMerge.cpp): the merge of the sources into this
    // file's records, on the asynchronous-call thread or inline.
    void MergeStep(uint32_t flags, uint32_t weightCount, const ModelMergeMorphWeight* weights, uint32_t parameter,
                   uint64_t token);
    static void MergeWork(void* job);

public:
    THashLink<CModelFilePackData> m_tableLink;
    TLink<CModelFilePackData> m_pendingLink;
    TLink<CModelFilePackData> m_unusedLink;

private:
    char16_t* m_name = nullptr;
    float m_keepTimer = 0.0f;
    uint32_t m_loadStage = LOAD_STAGE_START;
    uint32_t m_flags = 0;
    unsigned m_refCount = 0;
    // Told by the asset loader's thread how the file's read ended.
    class CLoadWatch final : public ILoadNotify {
    public:
        void OnLoaded(void*, uint32_t size) override { m_state.store(size ? 1u : 2u, std::memory_order_release); }
        uint32_t State() const { return m_state.load(std::memory_order_acquire); }  // 0 loading, 1 done, 2 failed

    private:
        std::atomic<uint32_t> m_state{0};
    };

    IPackFile* m_packFile = nullptr;
    CLoadHandle* m_asset = nullptr;
    CLoadWatch m_assetWatch;
    void* m_buffer = nullptr;
    uint32_t m_bufferBytes = 0;
    uint32_t m_priority = 2;
    ModelSkeletonDataV63* m_skeletonData = nullptr;
    ModelSkeletonOverridesV1* m_skeletonOverrides = nullptr;
    ModelFileAnimationBankV25* m_animationBank = nullptr;
    ModelFileAnimationBankV25* m_bankSource = nullptr;  // the chunk's bank while a copy is converted
    TArray<uint8_t> m_bankCopy;                         // the copy, pointing into itself
    TArray<const KitAnimation*> m_kitAnimations;
    const KitAnimation* m_singleAnimation = nullptr;
    JmJob* m_job = nullptr;
    JmGroup* m_jobGroup = nullptr;
    CEvent m_processSync{true};
    CEvent m_mergeSync{true};
    CTempHeap m_scratch;
    TArray<CModelFilePackData*> m_mergeSources;
    TArray<ModelBoneLookup> m_boneLookup;  // sorted by token
    TDictionary<uint64_t, uint32_t, ModelBoneTokenKey> m_boneIndex;  // the same entries, for lookups
    TArray<ModelGeoset*> m_geosets[MODEL_LOD_COUNT];
    CModelFilePackData* m_skeletonReference = nullptr;
    CCriticalSection m_lock;
    TArray<void*> m_owned;
    TArray<uint32_t> m_lockedChunks;
    uint8_t m_memTag;
    ModelMemCategorySet m_categories;
    unsigned m_kitPointerSize = 4;
};

class CModelFile;
class IModelFileListener {
public:
    virtual void OnModelFileReady(CModelFile* file) = 0;

protected:
    ~IModelFileListener() = default;
};

struct ModelFileKey {
    uint64_t token;
    CModelFilePackData* packData;
    uint32_t variantFlags;
    bool operator==(const ModelFileKey& other) const {
        return token == other.token && packData == other.packData && variantFlags == other.variantFlags;
    }
};
struct ModelFileKeyTraits {
    static uint32_t Hash(const ModelFileKey& key);
    static bool Equal(const ModelFileKey& a, const ModelFileKey& b) { return a == b; }
};

class CModelFile {
public:
    bool IsReady() const { return m_loadStage == MODEL_STAGE_READY || m_loadStage == MODEL_STAGE_FAILED; }
    uint32_t Stage() const { return m_loadStage; }
    void AddRef();
    void Release();
    unsigned RefCount() const { return m_refCount; }
    uint32_t Advance(bool blocking);
    void AddListener(IModelFileListener* listener);
    void RemoveListener(IModelFileListener* listener);
    CModelFilePackData* GetPackData() const { return m_key.packData; }
    const ModelFileKey& GetKey() const { return m_key; }
    uint64_t Token() const { return m_key.token; }
    unsigned MaterialCount() const { return m_materials.Count(); }
    ModelMaterial* const* Materials() const { return m_materials.Data(); }

private:
    friend class CModelFileManager;
    friend struct MemAccess;
    CModelFile(CModelFilePackData* packData, uint64_t token, uint32_t variantFlags, uint32_t textureArgument,
               const ModelMemCategorySet& categories, uint8_t memTag);
    ~CModelFile();
    void StepPackData(bool blocking);
    void StepMaterials(bool blocking);
    void BeginMaterials();
    void ReleaseMaterials();
    void NotifyListeners();

public:
    THashLink<CModelFile> m_tableLink;
    TLink<CModelFile> m_pendingLink;
    TLink<CModelFile> m_unusedLink;

private:
    ModelFileKey m_key;
    float m_keepTimer = 0.0f;
    uint32_t m_loadStage = MODEL_STAGE_PACK_DATA;
    unsigned m_refCount = 0;
    TArray<ModelMaterial*> m_materials;
    uint32_t m_textureArgument;
    TArray<IModelFileListener*> m_listeners;
    uint8_t m_memTag;
    ModelMemCategorySet m_categories;
};

struct ModelFilePreload {
    ModelFileKey key;
    uint32_t textureArgument;
    unsigned refCount = 0;
    CModelFile* modelFile = nullptr;
    TArray<CModelFile*> imports;
    TArray<ModelMaterial*> materials;
    bool ready = false;
    ModelMemCategorySet categories;
    uint8_t memTag;
    const char* traceFile = "";
    unsigned traceLine = 0;
    THashLink<ModelFilePreload> m_tableLink;
    TLink<ModelFilePreload> m_pendingLink;
    const ModelFileKey& GetKey() const { return key; }
};

constexpr uint32_t MODEL_UPDATE_BLOCKING = 0x1;
constexpr uint32_t MODEL_UPDATE_FINISH_BANKS = 0x2;

class CModelFileManager {
public:
    CModelFilePackData* GetPackData(const char16_t* name, const void* data, uint32_t size,
                                    const ModelMemCategorySet& categories, uint8_t memTag);
    CModelFile* GetModelFile(const char16_t* name, const void* data, uint32_t size, uint64_t token,
                             uint32_t variantFlags, uint32_t textureArgument, const ModelMemCategorySet& categories,
                             uint8_t memTag);
    CModelFile* FindModelFile(const char16_t* name, uint64_t token, uint32_t variantFlags) const;
    // The model file merged from the part files onto the skeleton of a
    // ready skeleton file (no reference added). The same parts and token
    // give the same file, merged once; with MODEL_MERGE_BAKE_MORPHS the
    // file is private: merged anew for every call and destroyed with its
    // last reference. The merge runs on the asynchronous-call thread unless
    // synchronous is set; the file stays in MODEL_STAGE_MERGING until it is
    // done.
    CModelFile* GetMergedModelFile(CModelFile* skeletonFile, uint32_t partCount, CModelFile* const* parts,
                                   uint32_t morphWeightCount, const ModelMergeMorphWeight* morphWeights,
                                   uint32_t mergeParameter, uint32_t mergeFlags, bool synchronous, uint64_t token,
                                   uint32_t textureArgument, const ModelMemCategorySet& categories, uint8_t memTag);
    CModelFilePackData* FindPackData(const char16_t* name) const { return m_packFileTable.Find(name); }

    ModelFilePreload* PreloadAdd(const char16_t* name, uint64_t token, uint32_t variantFlags, uint32_t textureArgument,
                                 const ModelMemCategorySet& categories, uint8_t memTag);
    bool IsPreloadReady(const char16_t* name, uint64_t token, uint32_t variantFlags);
    void PreloadRelease(const char16_t* name, uint64_t token, uint32_t variantFlags, unsigned count);

    void Update(uint32_t flags);
    void Tick(float seconds);
    void SetKeepTime(float seconds);
    float KeepTime() const { return m_keepTime; }
    void PurgeUnused(const char16_t* const* names, const uint64_t* tokens, unsigned count);
    void WaitAll();
    void ReleaseAll();

    ModelTexture* GetBlankTexture();
    ModelTexture* GetCheckerTexture();

    void AppendBankWaiter(ModelBankWaiter* model);
    void PrependBankWaiter(ModelBankWaiter* model);
    void RemoveBankWaiter(ModelBankWaiter* model);

    // With the redirect switch on, preloads are made under the file-name
    // table's redirection of their name (a loose copy of an archive file).
    void SetRedirect(bool on) { m_redirect = on; }
    bool Redirect() const { return m_redirect; }

    // The largest file the manager reads (a setting; 256 MiB unless changed).
    void SetMaxFileBytes(uint32_t bytes) { m_maxFileBytes = bytes; }
    uint32_t MaxFileBytes() const { return m_maxFileBytes; }

    unsigned PendingPackCount() const;
    unsigned PendingFileCount() const;
    unsigned UnusedPackCount() const;
    unsigned UnusedFileCount() const;

private:
    friend class CModelFilePackData;
    friend class CModelFile;
    friend struct MemAccess;
    friend void ModelFileManagerCreate();
    friend void ModelFileManagerDestroy();
    CModelFileManager();
    ~CModelFileManager();
    void BuildFallback();
    void PassPackData(bool blocking, int64_t budget, int64_t* used);
    void PassFiles(bool blocking, int64_t budget);
    void PassBankWaiters(uint32_t flags, int64_t budget);
    void PassPreloads();
    void FinishPreload(ModelFilePreload* preload);
    void DestroyPreload(ModelFilePreload* preload);
    ModelFilePreload* FindPreload(const char16_t* name, uint64_t token, uint32_t variantFlags);
    void PackDataDone(CModelFilePackData* packData);
    void DestroyPackData(CModelFilePackData* packData);
    void DestroyFile(CModelFile* file);
    bool ShuttingDown() const;
    void WaitFiles(TList<CModelFile>& list);
    void WaitPackData(TList<CModelFilePackData>& list);

    float m_keepTime = 0.0f;
    bool m_redirect = false;
    uint32_t m_maxFileBytes = MODEL_FILE_MAX_BYTES_DEFAULT;
    ModelTexture* m_blankTexture = nullptr;
    ModelTexture* m_checkerTexture = nullptr;
    THash<CModelFilePackData, const char16_t*> m_packFileTable;
    THash<CModelFile, ModelFileKey, ModelFileKeyTraits> m_fileTable;
    THash<ModelFilePreload, ModelFileKey, ModelFileKeyTraits> m_preloadTable;
    TList<CModelFilePackData> m_pendingPackFiles;
    TList<CModelFile> m_pendingFiles;
    TList<CModelFilePackData> m_unusedPackFiles;
    TList<CModelFile> m_unusedFiles;
    TList<ModelBankWaiter> m_bankWaiters;
    TList<ModelFilePreload> m_pendingPreloads;
    CTempHeap m_fallbackHeap;

public:
    // The records that stand in for the chunks of a failed file.
    ModelFileDataV65* m_fallbackModl = nullptr;
    ModelFileSkeletonV1* m_fallbackSkel = nullptr;
    ModelFileGeometryV1* m_fallbackGeom = nullptr;
    ModelFileToolV16* m_fallbackTool = nullptr;
};

void ModelFileManagerCreate();
void ModelFileManagerDestroy();
bool ModelFileManagerExists();
CModelFileManager* ModelFileManagerGet();
void ModelFileSetKeepTime(float seconds);
ModelFilePreload* ModelFilePreloadAdd(const char16_t* name, const ModelMemCategorySet& categories, uint64_t token,
                                      uint8_t memTag, uint32_t textureArgument);
bool ModelFileIsPreloadReady(const char16_t* name, uint64_t token);
void ModelFilePreloadRelease(const char16_t* name, uint64_t token);
// The default categories of model files (model objects, textures, geometry, file data).
ModelMemCategorySet ModelMemCategoriesDefault();
