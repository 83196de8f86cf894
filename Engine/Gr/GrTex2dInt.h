#pragma once
// The 2D texture data object and what its modules share: the file objects
// that load it, its queue of deferred operations and the lists that the
// per-frame advance walks.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Gr/GrTex2d.h"

class CGrTexFile;
class CGrTexOp;

// What UploadBits writes: the levels of bits (after highResBits when given)
// into the device texture at (destX, destY).
struct GrTexUploadRecord {
    ImgBits bits;
    ImgBits highResBits;
    Coord2u dims;
    uint32_t format;
    unsigned sourceLevels;
    Coord2u dest;
    ImgRect sourceRect;
    bool transfer;
    class CIGrTexture2dData* source;  // owner of bits, or null
};

class CIGrTexture2dData final : public IGrTextureData {
public:
    static CIGrTexture2dData* Create(uint32_t flags, int category, uint8_t tag);
    static uint32_t ConvertTo2dDataFlags(uint32_t flags);
    static bool CheckDimsError(Coord2u dims) { return dims.x < 4 || dims.y < 4; }

    void AddOwner(GrTexture* handle, bool readOnly) override;
    void RemoveOwner(GrTexture* handle) override;
    void GetDims(uint32_t dims[3]) override;
    bool GetFileName(char16_t* buffer, uint32_t capacity) override;
    uint32_t GetFlags() override { return m_flags; }
    uint32_t GetFormat() override { return m_format; }
    uint32_t GetKind() override { return DDI_TEXTURE_2D; }
    bool IsReady() override { return (m_flags & GR_TEXTURE_INT_READY) && m_opList.IsEmpty(); }
    bool IsLocked() override { return (m_flags & GR_TEXTURE_INT_LOCKED) != 0; }
    void* Lock(int32_t* pitch, GrTextureUnlockRequest request, void* userData) override;
    bool Save(const char16_t* path) override;
    void RequestUnlock() override { FireLockCallback(); }
    void Unlock(uint32_t word1, uint32_t word2) override;
    CDxTexture* GetDeviceTexture() override { return m_deviceTexture; }

    void FireLockCallback();
    void Reset(uint32_t format, uint32_t width, uint32_t height, unsigned levels);
    bool AreFilesIdle() const;
    bool IsReloadPending() const { return m_reloadLink.IsLinked(); }

    bool IsDeviceTexture() const {
        return !(m_flags & (GR_TEXTURE_CPU_ONLY | GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_CURSOR));
    }
    ImgBits GetBits() const { return m_bits; }
    bool IsLoadedFromDisk() const { return m_fileLowRes || m_fileHighRes; }

    // Fills a texture without bits; false only for a failed up-resolution.
    bool SetData(ImgBits bits, uint32_t format, uint32_t width, uint32_t height, unsigned sourceLevels,
                 unsigned levels, bool transfer, bool fromHighResFile, bool* transferRejected, int category,
                 uint8_t tag);
    void CreateDeviceTexture(ImgBits highResBits, ImgBits bits, unsigned sourceLevels, bool transfer, int category,
                             uint8_t tag);
    void UploadBits(const GrTexUploadRecord& record);
    void AdoptDeviceTexture(CDxTexture* deviceTexture);
    void ReleaseDeviceTexture();
    // The CPU memory of a CPU-side texture; false when it cannot be had.
    bool InitCpuMemory(uint32_t format, Coord2u dims, unsigned levels, int category, uint8_t tag, bool presized);
    // Loading failed: the default texture stands in.
    void InstallDefault();
    void Reload(bool block);

    // Level-of-detail hooks (GrTex2dLod.cpp).
    bool UpResolution(ImgBits bits, bool transfer);
    bool DropHighRes();

    CDxTexture* m_deviceTexture = nullptr;
    TArray<CIGrTexture2dData*> m_dependents{64};
    ImgBits m_bits = nullptr;
    Coord2u m_dataDims{0, 0};
    CGrTexFile* m_fileLowRes = nullptr;
    CGrTexFile* m_fileHighRes = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_format = 33;
    unsigned m_levels = 0;
    int32_t m_lodId = TEXTURE_INVALID_LOD_ID;
    uint32_t m_ownerCount = 0;
    GrTexture* m_readOnlyTexture = nullptr;
    GrTextureUnlockRequest m_lockCallback = nullptr;
    void* m_lockContext = nullptr;
    uint32_t m_lodState = 0;
    uint32_t m_inFlightCount = 0;
    TList<CGrTexOp> m_opList;
    TLink<CIGrTexture2dData> m_inFlightLink;
    TLink<CIGrTexture2dData> m_reloadLink;
    TLink<CIGrTexture2dData> m_opTargetLink;

private:
    friend struct MemAccess;
    explicit CIGrTexture2dData(uint32_t flags);
    ~CIGrTexture2dData() override;
    void SetDataCpu(ImgBits bits, unsigned sourceLevels, bool transfer, bool* transferRejected, int category,
                    uint8_t tag);
    void SetDataDevice(ImgBits bits, unsigned sourceLevels, bool transfer, bool fromHighResFile, int category,
                       uint8_t tag);
    void DiscardAll();
};

// The data object of a 2D handle (asserts a 2D texture).
CIGrTexture2dData* GrTex2dData(GrTexture* handle);

// --- Deferred operations ---------------------------------------------------------

class CGrTexOp {
public:
    CGrTexOp(const CGrTexOp&) = delete;
    CGrTexOp& operator=(const CGrTexOp&) = delete;
    virtual ~CGrTexOp();
    // Does or advances the work; true when finished.
    virtual bool Execute() = 0;
    virtual bool CanRun() = 0;
    // Before a discard.
    virtual void Abort() = 0;

    CIGrTexture2dData* m_target;
    // The destination rectangle of the target (end exclusive).
    ImgRect m_destRect;
    TLink<CGrTexOp> m_link;

protected:
    CGrTexOp(CIGrTexture2dData* target, const ImgRect& destRect);
    // Registers the target in the dependents of a source or mask.
    void DependOn(CIGrTexture2dData* input);
};

// Link offsets of the lists that hold these nodes. The classes have virtual
// functions, where offsetof is only conditionally supported; g++ computes it
// exactly for classes without virtual bases, which these have none of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t GR_TEX_OP_LINK = offsetof(CGrTexOp, m_link);
constexpr size_t GR_TEX_IN_FLIGHT_LINK = offsetof(CIGrTexture2dData, m_inFlightLink);
constexpr size_t GR_TEX_RELOAD_LINK = offsetof(CIGrTexture2dData, m_reloadLink);
constexpr size_t GR_TEX_OP_TARGET_LINK = offsetof(CIGrTexture2dData, m_opTargetLink);
#pragma GCC diagnostic pop

// Runs the queue's operations whose inputs are ready.
void GrTexOpsProcess(CIGrTexture2dData* texture);
void GrTexOpsProcessDependents(CIGrTexture2dData* texture);
// Aborts and deletes every queued operation.
void GrTexOpsDiscard(CIGrTexture2dData* texture);
// Every texture with queued operations: discard (shutdown).
void GrTexOpsFlushAll();
// A deferred upload of pixels (UploadBits outside the prepare phase).
void GrTexOpsQueueUpload(CIGrTexture2dData* target, CIGrTexture2dData* source, ImgBits bits, unsigned levels,
                         uint32_t format, Coord2u dims, Coord2u dest, const ImgRect& sourceRect);
void GrTexOpsAddInFlight(CIGrTexture2dData* texture);
void GrTexOpsRemoveInFlight(CIGrTexture2dData* texture);
// The in-flight textures process their queues; true when any existed.
bool GrTexOpsAdvanceInFlight();
bool GrTexOpsHasTargets();

// --- Files and streaming seams -----------------------------------------------------

void GrTexFileDelete(CGrTexFile* file);
bool GrTexFileIsIdle(const CGrTexFile* file);
bool GrTexFileGetName(const CGrTexFile* file, char16_t* buffer, unsigned chars);
// Decoded level 0 of a high-resolution file in state 7, else null.
ImgBits GrTexFileLoadedBits(CGrTexFile* file, Coord2u* dims);
void GrTexFileReleaseLoadBuffer(CGrTexFile* file);
void GrTexFileSetUpResFailed(CGrTexFile* file);
Coord2u GrTexFileDecodedDims(const CGrTexFile* file);
uint32_t GrTexFileDecodedFormat(const CGrTexFile* file);
unsigned GrTexFileDecodedLevels(const CGrTexFile* file);
// Makes (or re-applies) the high-resolution file of a texture with a low file.
void GrTexFileRequestHighRes(CIGrTexture2dData* texture);
void GrTexFileLinkReload(CIGrTexture2dData* texture);
void GrTexFileUnlinkReload(CIGrTexture2dData* texture);
bool GrTexFileManagerExists();
// Calls visit for every streamed texture's low file (the small-texture rule).
void GrTexFileForEachLowFile(void (*visit)(CIGrTexture2dData* texture, CGrTexFile* low));

void GrTexLodRelease(CIGrTexture2dData* texture);
void GrTexLodNoteSetData(CIGrTexture2dData* texture);
void GrTexLodClearReloading(CIGrTexture2dData* texture);
void GrTexLodMarkReloading(CIGrTexture2dData* texture);
void GrTexLodUndoHigh(CIGrTexture2dData* texture);
void GrTexLodStartup();
void GrTexLodShutdown();
void GrTexLodInitMinSizes();
