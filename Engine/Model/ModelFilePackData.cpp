// Model pack data: one model file on disk through its load stages (request,
// read, processing, finish), with its validated chunks, kit animations,
// bone lookup, geosets and skeleton reference.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelFileInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Services/Asset/Asset.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/Packfile.h"

namespace {

// RefersBack gives up on a chain of skeleton references longer than this: 64 packs pass, and the
// 65th counts as a loop.
constexpr unsigned SKELETON_CHAIN_MAX = 64;

// Copied into the job's own data, one for each bank entry. It takes no reference on the pack,
// because Process waits for the whole group before it returns. The index picks both the bank entry
// and the slot in m_kitAnimations.
struct ConvertJobData {
    CModelFilePackData* pack;
    uint32_t index;
};

}  // namespace

// Nothing is loaded here. An image already in memory goes in through ReadImage, a file on disk is
// loaded by calls to Advance. The name is duplicated, so the caller's string may go away. A null
// name is accepted, but StepRequest then fails the pack.
CModelFilePackData::CModelFilePackData(const char16_t* name, const void*, uint32_t, uint8_t memTag,
                                       const ModelMemCategorySet& categories)
    : m_name(name ? StrDup(name) : nullptr),
      m_scratch(16384, memTag, categories.ids[3]),
      m_memTag(memTag),
      m_categories(categories) {}

CModelFilePackData::~CModelFilePackData() {
    Unload();
    // The table is searched by name, so the pack leaves it before the name is freed.
    if (m_tableLink.fullLink.IsLinked())
        ModelFileManagerGet()->m_packFileTable.Remove(this);
    MEM_FREE(m_name);
}

// Loads from an image in memory and skips the request and read stages. Processing runs inline, so
// when no skeleton reference is still loading, the pack is already finished on return.
void CModelFilePackData::ReadImage(const void* data, uint32_t size) {
    // The pack file is read in place and outlives the caller's buffer while
    // the manager keeps it cached: it reads a copy of its own.
    void* copy = MemAlloc(m_memTag, size ? size : 1, 16, false, __FILE__, __LINE__, m_categories.ids[3]);
    std::memcpy(copy, data, size);
    // ReadChunks takes over the copy whether it succeeds or not, so the copy is not freed here.
    if (ReadChunks(true, copy, size, true))
        m_loadStage = LOAD_STAGE_PROCESSING;
    else
        Fail();
    // After a failure IsDone is already true, since Fail has dropped any skeleton reference. After
    // a success this one step lets StepFinish move the pack to ready.
    if (!IsDone())
        Advance(false);
}

// A failed pack counts as done, because it then carries the manager's fallback chunks. A pack with
// a skeleton reference is done only when the referenced pack is, and so on down the chain.
bool CModelFilePackData::IsDone() const {
    return (m_loadStage == LOAD_STAGE_READY || m_loadStage == LOAD_STAGE_FAILED) &&
           (!m_skeletonReference || m_skeletonReference->IsDone());
}

// True for a failed pack as well, so it does not tell whether the file itself was loaded.
bool CModelFilePackData::IsReady() const { return IsDone(); }

// Unlinking takes a parked pack back out of the manager's unused list, so it is used again without
// a new load.
void CModelFilePackData::AddRef() {
    m_unusedLink.Unlink();
    ++m_refCount;
}

// The last reference does not normally destroy the pack: it is parked in the manager's unused list
// with a fresh keep time, and AddRef can fetch it back from there.
void CModelFilePackData::Release() {
    ASSERTMSG(m_refCount, "m_refCount");
    if (--m_refCount)
        return;
    CModelFileManager* manager = ModelFileManagerGet();
    // A pack outside the table cannot be found by name again, so there is no point in keeping it.
    // It is destroyed at once, and nothing here uses the object after that call.
    if (manager->ShuttingDown() || !m_tableLink.fullLink.IsLinked()) {
        manager->DestroyPackData(this);
        return;
    }
    manager->m_unusedPackFiles.InsertTail(this);
    m_keepTimer = manager->m_keepTime;
}

// Drives the load from START through FILE_OPEN and PROCESSING to READY, or to FAILED from the
// request and read steps. A step changes m_loadStage only when it made progress. Without blocking,
// a call takes at most one step and must be repeated; with blocking it loops, so a load from START
// takes three passes.
uint32_t CModelFilePackData::Advance(bool blocking) {
    if (IsDone())
        return m_loadStage;
    ASSERTMSG(m_loadStage != LOAD_STAGE_ERROR, "m_loadStage != LOAD_STAGE_ERROR");
    for (;;) {
        const uint32_t before = m_loadStage;
        switch (m_loadStage) {
        case LOAD_STAGE_START:
            StepRequest();
            break;
        case LOAD_STAGE_FILE_OPEN:
            StepRead(blocking);
            break;
        case LOAD_STAGE_PROCESSING:
        case LOAD_STAGE_MERGING:
            StepFinish(blocking);
            break;
        default:
            break;
        }
        // An unchanged stage ends the loop too, so a step that cannot go on, or a stage that has
        // no step, does not spin here.
        if (!blocking || m_loadStage == before || m_loadStage >= LOAD_STAGE_READY)
            break;
    }
    // A done file whose skeleton reference still loads waits for it.
    if (blocking && m_skeletonReference && !m_skeletonReference->IsDone())
        m_skeletonReference->Advance(true);
    return m_loadStage;
}

// ---- Stages -----------------------------------------------------------------

void CModelFilePackData::StepRequest() {
    ASSERTMSG(m_loadStage == LOAD_STAGE_START, "m_loadStage == LOAD_STAGE_START");
    uint64_t size = 0;
    // A missing file is reported and becomes a failed pack with fallback chunks, so callers still
    // get something to use.
    if (!m_name || !AssetGetInfo(m_name, &size, nullptr)) {
        LogPrintfA(LOG_ERROR, "Model '%S' file not found", m_name ? m_name : u"");
        Fail();
        return;
    }
    // The archive's size of the file decides the buffer: a cap keeps a
    // damaged or hostile entry from asking for any amount of memory.
    const uint32_t limit = ModelFileManagerGet()->MaxFileBytes();
    if (size > limit) {
        LogPrintfA(LOG_ERROR, "Model '%S' is too large (%I64u bytes, at most %u)", m_name, size, limit);
        Fail();
        return;
    }
    ASSERTMSG(!m_asset, "m_asset == NULL");
    // The cast loses nothing, because the size has just been checked against a 32-bit limit.
    m_bufferBytes = static_cast<uint32_t>(size);
    m_buffer = MemAlloc(m_memTag, m_bufferBytes ? m_bufferBytes : 1, 16, false, __FILE__, __LINE__, m_categories.ids[3]);
    // The load writes into m_buffer while it runs, so buffer, watch and asset must stay in place
    // until StepRead takes them over or Unload has cancelled or waited for the asset.
    AssetLoad(m_name, m_bufferBytes, m_buffer, &m_assetWatch, &m_asset, m_priority, nullptr, nullptr);
    m_loadStage = LOAD_STAGE_FILE_OPEN;
}

void CModelFilePackData::StepRead(bool blocking) {
    ASSERTMSG(m_loadStage == LOAD_STAGE_FILE_OPEN, "m_loadStage == LOAD_STAGE_FILE_OPEN");
    ASSERTMSG(m_asset, "m_asset != NULL");
    // State 0 is a load still running. A non-blocking call leaves the stage as it is and is tried
    // again by the next Advance; a blocking one finishes the load, and the state is then read
    // afresh below.
    if (m_assetWatch.State() == 0) {
        if (!blocking)
            return;
        AssetLoadFinish(m_name, &m_assetWatch, &m_asset);
    }
    if (m_assetWatch.State() != 1) {
        // An asset that failed after it started: no message of our own.
        MEM_FREE(m_buffer);
        // Fail calls Unload, which frees m_buffer too: without the null the block would be freed
        // twice. The asset is left for Unload to release.
        m_buffer = nullptr;
        Fail();
        return;
    }
    m_asset->Release();
    m_asset = nullptr;
    // Ownership passes to ReadChunks here. The member is cleared first, because ReadChunks
    // disposes of the image on failure as well and the Unload in Fail must not free it again.
    void* buffer = m_buffer;
    m_buffer = nullptr;
    // The blocking flag decides where processing runs: inline for a blocking call, otherwise on a
    // worker when there are any.
    if (ReadChunks(blocking, buffer, m_bufferBytes, true))
        m_loadStage = LOAD_STAGE_PROCESSING;
    else
        Fail();
}

// Waits for the skeleton reference and for processing, then frees the jobs and marks the pack
// ready. A non-blocking call polls instead and returns with the stage unchanged, so it can be
// repeated until everything is there.
void CModelFilePackData::StepFinish(bool blocking) {
    if (blocking) {
        if (m_skeletonReference && !m_skeletonReference->IsDone())
            m_skeletonReference->Advance(true);
        m_processSync.Wait(false);
        m_mergeSync.Wait(false);
    }
    // The reference must be done before its skeleton is read. A reference that failed still
    // provides one, the fallback skeleton. The pointer is borrowed, and the reference held on that
    // pack until Unload keeps it usable.
    if (m_skeletonReference) {
        if (!m_skeletonReference->IsDone())
            return;
        if (!m_skeletonData)
            m_skeletonData = m_skeletonReference->m_skeletonData;
    }
    // A timeout of zero only asks whether the events are set. Past this point no worker writes to
    // the pack any more.
    if (!m_processSync.WaitTimeout(0, false) || !m_mergeSync.WaitTimeout(0, false))
        return;
    // Process sets its event just before it returns, so the job may still be on its way out.
    // Waiting for the group first makes it sound to free the job after it.
    if (m_jobGroup) {
        JmGroupWaitAndFree(m_jobGroup);
        m_jobGroup = nullptr;
    }
    if (m_job) {
        JmJobFree(m_job);
        m_job = nullptr;
    }
    for (CModelFilePackData* source : m_mergeSources)
        source->Release();
    m_mergeSources.Clear();
    m_loadStage = LOAD_STAGE_READY;
}

// ---- Reading ----------------------------------------------------------------

bool CModelFilePackData::ReadChunks(bool synchronous, void* data, uint32_t size, bool ownsData) {
    ASSERTMSG(!m_packFile, "m_packFile == NULL");
    // Type and chunk layout are checked on the raw image before a pack file is made from it. Up to
    // here the image still belongs to this function, so this failure frees it by hand; the later
    // ones do not.
    if (PackFileGetType(size, data) != MODEL_FILE_TYPE || !ModelFileChunksWhole(size, data)) {
        LogPrintfA(LOG_ERROR, "Model '%S' is not a valid model file", m_name ? m_name : u"");
        if (ownsData)
            MEM_FREE(data);
        return false;
    }
    // With the ownership flag the pack file frees the image, also when it fails.
    m_packFile = PackFileCreateEx(ownsData ? PACKFILE_CREATE_TRANSFER_OWNERSHIP : 0, size, data, m_memTag,
                                  m_categories.ids[3]);
    // On failure the pack file and its locked chunks stay in the members. The caller answers with
    // Fail, whose Unload unlocks and releases them.
    if (!m_packFile || !ModelFileApplyChunkFilters(m_packFile) || !FetchChunks()) {
        LogPrintfA(LOG_ERROR, "Model '%S' is not a valid model file", m_name ? m_name : u"");
        return false;
    }
    // Process compares this with 8 to tell whether the animation blobs have to be widened.
    m_kitPointerSize = m_packFile->Is64Bit() ? 8 : 4;
    // A skeleton in the file itself wins; the reference is followed only when there is none.
    if (m_chunkSkel && !m_chunkSkel->skeletonData && m_chunkSkel->fileReference) {
        TArray<char16_t> name;
        // The extra element is for the terminator: a name of 12 characters gets a count of 13.
        name.SetCount(static_cast<unsigned>(PackTextLength(m_chunkSkel->fileReference)) + 1);
        PackTextCopy(m_chunkSkel->fileReference, name.Data(), name.Count());
        // A file that names itself, or a file whose skeleton chain comes
        // back to it, would never finish: it fails instead.
        if (m_name && !StrCmp(name.Data(), m_name)) {
            LogPrintfA(LOG_ERROR, "Model '%S' takes its skeleton from itself", m_name);
            return false;
        }
        CModelFilePackData* reference =
            ModelFileManagerGet()->GetPackData(name.Data(), nullptr, 0, m_categories, m_memTag);
        if (RefersBack(reference)) {
            LogPrintfA(LOG_ERROR, "Model '%S' is in a loop of skeleton references", m_name ? m_name : u"");
            return false;
        }
        // Stored and counted only after the loop check, so on the error path above Unload finds no
        // reference that was never taken.
        m_skeletonReference = reference;
        reference->AddRef();
        ASSERTMSG(this != m_skeletonReference, "this != m_skeletonReference");
    }
    // Without worker threads nobody would run a job, so a non-blocking load is processed inline
    // too.
    if (synchronous || !JmGetThreadCount()) {
        Process();
        return true;
    }
    // The job holds a plain pointer to the pack, so the pack takes a reference on itself to stay
    // alive while the job is out. The flag keeps it to one reference.
    if (!(m_flags & MODEL_PACK_FLAG_PENDING_REF)) {
        m_flags |= MODEL_PACK_FLAG_PENDING_REF;
        AddRef();
    }
    // Must come before the job is added: Process sets this event at its end, and a reset after
    // that would wipe out the signal.
    m_processSync.Reset();
    m_job = JmJobAlloc();
    JmJobReset(m_job, &CModelFilePackData::ProcessJob, m_priority == 1 ? 1 : 0);
    *m_job->Data<CModelFilePackData*>() = this;
    m_jobGroup = JmGroupCreate();
    JmGroupAddJob(m_jobGroup, m_job);
    return true;
}

// Walks the references that are known so far. If A refers to B and B to C, and C now names A, the
// walk from A passes B and meets C, which is this pack. Links are stored as files are read, so the
// file that closes the loop is the one that fails. A null reference gives false.
bool CModelFilePackData::RefersBack(CModelFilePackData* reference) const {
    unsigned depth = 0;
    for (const CModelFilePackData* p = reference; p; p = p->m_skeletonReference)
        if (p == this || ++depth > SKELETON_CHAIN_MAX)
            return true;
    return false;
}

bool CModelFilePackData::FetchChunks() {
    m_packFile->DeleteChunk(MODEL_CHUNK_GR2S);
    auto lock = [&](uint32_t code, unsigned version) -> void* {
        // A negative version means the file has no such chunk. That is no error here: the member
        // stays null.
        if (m_packFile->GetChunkVersion(code) < 0)
            return nullptr;
        uint32_t bytes = 0;
        void* data = m_packFile->LockChunk(code, version, &bytes);
        // The list records exactly what was locked, so that Unload and DiscardAnimChunk unlock
        // those chunks and no others.
        if (data)
            m_lockedChunks.Add(code);
        return data;
    };
    m_chunkModl = static_cast<ModelFileDataV65*>(lock(MODEL_CHUNK_MODL, MODEL_VERSION_MODL));
    m_chunkAnim = static_cast<ModelFileAnimationV25*>(lock(MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM));
    m_chunkColl = static_cast<ModelFileCollisionV10*>(lock(MODEL_CHUNK_COLL, MODEL_VERSION_COLL));
    m_chunkPrps = static_cast<ModelFileProperties*>(lock(MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS));
    m_chunkSkel = static_cast<ModelFileSkeletonV1*>(lock(MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL));
    m_chunkTool = static_cast<ModelFileToolV16*>(lock(MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL));
    m_chunkGeom = static_cast<ModelFileGeometryV1*>(lock(MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM));
    m_chunkExpa = static_cast<ModelFileExpansionV3*>(lock(MODEL_CHUNK_EXPA, MODEL_VERSION_EXPA));
    ModelFileChunks chunks;
    chunks.modl = m_chunkModl;
    chunks.anim = m_chunkAnim;
    chunks.coll = m_chunkColl;
    chunks.prps = m_chunkPrps;
    chunks.skel = m_chunkSkel;
    chunks.tool = m_chunkTool;
    chunks.geom = m_chunkGeom;
    chunks.expa = m_chunkExpa;
    // The pointer size has to match the file, since the structures hold pointers of 4 or 8 bytes.
    // After a failure the members still point into the chunks until Unload clears them.
    if (!ModelFileValidate(&chunks, m_packFile->Is64Bit() ? 8 : 4))
        return false;
    m_chunkColl = chunks.coll;  // validation may have dropped it
    return true;
}

// ---- Processing (a job-manager worker, or inline) ---------------------------

void CModelFilePackData::ProcessJob(JmJob* job) { (*job->Data<CModelFilePackData*>())->Process(); }

// Fills the animation, skeleton and bone members from the validated chunks. It may run on a
// worker, so other code must leave those members alone until m_processSync is set.
void CModelFilePackData::Process() {
    m_animationBank = m_chunkAnim ? m_chunkAnim->bank : nullptr;
    // Conversion reads from m_bankSource and writes to m_animationBank. Both are the same bank
    // unless CopyAnimationBank puts a copy in the second.
    m_bankSource = m_animationBank;
    // Blobs of a 32-bit file widen into new memory: the bank is copied so
    // that its entries can point at the widened trees, and the chunk with
    // the narrow blobs goes.
    const bool copy = m_animationBank && m_kitPointerSize != 8 && CopyAnimationBank();
    if (m_animationBank) {
        const uint32_t count = m_animationBank->animationsCount;
        m_kitAnimations.SetCount(count);
        // Slots start as null, so an entry that is absent or dropped reads as null. The array
        // keeps its size from here on, which lets each job write its own slot without a lock.
        std::fill(m_kitAnimations.begin(), m_kitAnimations.end(), nullptr);
        // A single animation gains nothing from a job and is converted inline.
        if (count > 1 && JmGetThreadCount()) {
            JmGroup* group = JmGroupCreate();
            TArray<JmJob*> jobs;
            for (uint32_t i = 0; i < count; ++i) {
                JmJob* job = JmJobAlloc();
                JmJobReset(job, [](JmJob* j) {
                    const ConvertJobData& data = *j->Data<ConvertJobData>();
                    data.pack->ConvertAnimation(data.index);
                }, 0);
                *job->Data<ConvertJobData>() = ConvertJobData{this, i};
                jobs.Add(job);
                JmGroupAddJob(group, job);
            }
            // The jobs must be finished before they are freed, and also before the chunk whose
            // narrow blobs they read is discarded below.
            JmGroupWaitAndFree(group);
            for (JmJob* job : jobs)
                JmJobFree(job);
        } else {
            for (uint32_t i = 0; i < count; ++i)
                ConvertAnimation(i);
        }
        m_bankSource = nullptr;
        if (copy)
            DiscardAnimChunk();
    } else if (m_chunkAnim && m_chunkAnim->anim.animation) {
        void* owned = nullptr;
        uint32_t size = 0;
        // The loader hands back a block when it had to allocate one. Own keeps that block until
        // Unload, and the chunk's record is then replaced by one that points at it. With no block
        // the record stays as it is.
        m_singleAnimation = KitAnimationLoad(&m_chunkAnim->anim, m_kitPointerSize, &owned, &size);
        Own(owned);
        if (!m_singleAnimation)
            LogPrintfA(LOG_ERROR, "Model '%S': its animation was dropped", m_name ? m_name : u"");
        else if (owned)
            CopySingleAnimation(size);
    }
    if (m_chunkSkel && m_chunkSkel->skeletonData) {
        CCriticalSectionScope scope(m_lock);
        m_skeletonOverrides = m_chunkSkel->overrides;
        m_skeletonData = m_chunkSkel->skeletonData;
        BuildBoneLookup();
    }
    // Has to be the last step: once this is set, StepFinish may publish the results and Unload may
    // free them.
    m_processSync.Set();
}

// Copies the bank by its schema without the kit blobs, which the conversion
// gives each copied entry afresh. False (no copy) when the bank cannot be
// flattened.
bool CModelFilePackData::CopyAnimationBank() {
    const ModelFileAnimationBankV25& source = *m_animationBank;
    const uint32_t count = source.animationsCount;
    // Entries point into records, and records into lods, so the arrays get their full size first
    // and must not grow afterwards.
    TArray<ModelAnimationDataV33> records;
    TArray<ModelAnimationLodV25> lods;
    TArray<ModelAnimationDataV33*> entries;
    records.SetCount(count);
    lods.SetCount(count);
    entries.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A null entry stays null, so indices in the copy match those in the file.
        entries[i] = nullptr;
        if (!source.animations[i])
            continue;
        records[i] = *source.animations[i];
        records[i].data = ModelKitBlob{};
        if (records[i].animLod) {
            lods[i] = *records[i].animLod;
            lods[i].data = ModelKitBlob{};
            // Points the copied record at the copied low-detail entry, so that emptying its blob
            // leaves the file's own data intact for the conversion to read.
            records[i].animLod = &lods[i];
        }
        entries[i] = &records[i];
    }
    ModelFileAnimationBankV25 shell = source;
    shell.animations = entries.Data();
    // Flattening puts the shell and what it points to into one block, which can outlive the local
    // arrays. The size check makes sure there is a whole header to cast to. On failure
    // m_animationBank still points at the file's bank.
    if (!PackFlattenStruct(&shell, &m_bankCopy, MODEL_FILE_ANIMATION_BANK_V25) || m_bankCopy.Count() < sizeof shell) {
        m_bankCopy = TArray<uint8_t>();
        return false;
    }
    // The bank now lives inside m_bankCopy, so that array must not be resized or replaced while
    // the bank is in use.
    m_animationBank = reinterpret_cast<ModelFileAnimationBankV25*>(m_bankCopy.Data());
    return true;
}

// A single animation that was widened: the chunk's record is replaced by a
// copy that points at the widened tree.
void CModelFilePackData::CopySingleAnimation(uint32_t size) {
    // The other fields of the record stay zero. The memory comes from m_scratch and is not freed
    // one by one.
    auto* copy = static_cast<ModelFileAnimationV25*>(m_scratch.AllocZero(sizeof(ModelFileAnimationV25)));
    copy->anim.animation = reinterpret_cast<uint8_t*>(const_cast<KitAnimation*>(m_singleAnimation));
    copy->anim.animationCount = size;
    // This clears m_chunkAnim, so the copy is assigned after it. The widened tree lies in an owned
    // block and survives the chunk.
    DiscardAnimChunk();
    m_chunkAnim = copy;
}

// Unlocks the chunk, then deletes it. Its code also leaves m_lockedChunks, otherwise Unload would
// unlock a chunk that is gone.
void CModelFilePackData::DiscardAnimChunk() {
    for (uint32_t i = 0; i < m_lockedChunks.Count(); ++i)
        if (m_lockedChunks[i] == MODEL_CHUNK_ANIM) {
            m_packFile->UnlockChunk(MODEL_CHUNK_ANIM);
            m_lockedChunks.RemoveAt(i);
            break;
        }
    m_packFile->DeleteChunk(MODEL_CHUNK_ANIM);
    m_flags |= MODEL_PACK_FLAG_ANIM_COPIED;
    m_chunkAnim = nullptr;
}

// Gives a copied bank entry the loaded tree in place of its blob.
static void SetLoadedBlob(ModelKitBlob* blob, const KitAnimation* tree, uint32_t size) {
    blob->animation = reinterpret_cast<uint8_t*>(const_cast<KitAnimation*>(tree));
    blob->animationCount = size;
    blob->pointers = nullptr;
    blob->pointersCount = 0;
}

// A kit blob that does not load drops its animation: nothing may play it.
void CModelFilePackData::ConvertAnimation(uint32_t index) {
    // Reads the source entry and writes the target entry of the same index, so parallel jobs do
    // not meet. In a bank used in place both are the same record, and its blobs are left as they
    // are.
    ModelAnimationDataV33* animation = m_bankSource->animations[index];
    ModelAnimationDataV33* target = m_animationBank->animations[index];
    if (!animation)
        return;
    if (ConvertStreamedAnimation(index))
        return;
    void* owned = nullptr;
    uint32_t size = 0;
    const KitAnimation* kit = KitAnimationLoad(&animation->data, m_kitPointerSize, &owned, &size);
    Own(owned);
    bool ok = kit != nullptr;
    if (ok && target != animation)
        SetLoadedBlob(&target->data, kit, size);
    // Low-detail data is optional, but when it is there and does not load, the whole animation is
    // dropped. In a bank used in place the result serves just as that check.
    if (ok && animation->animLod && animation->animLod->data.animation) {
        void* lodOwned = nullptr;
        uint32_t lodSize = 0;
        const KitAnimation* lod = KitAnimationLoad(&animation->animLod->data, m_kitPointerSize, &lodOwned, &lodSize);
        Own(lodOwned);
        ok = lod != nullptr;
        if (ok && target != animation)
            SetLoadedBlob(&target->animLod->data, lod, lodSize);
    }
    if (!ok) {
        LogPrintfA(LOG_ERROR, "Model '%S': animation %u dropped", m_name ? m_name : u"", index);
        // Clears the entry in the bank that callers see. The slot in m_kitAnimations is still null
        // from the fill in Process.
        m_animationBank->animations[index] = nullptr;
        return;
    }
    m_kitAnimations[index] = kit;
}

// An animation whose full-detail data is streamed from a file of its own
// carries only its low-detail data here: that plays, and the entry's own
// blob stays empty for the stream to fill. False for any other animation.
bool CModelFilePackData::ConvertStreamedAnimation(uint32_t index) {
    ModelAnimationDataV33* animation = m_bankSource->animations[index];
    ModelAnimationDataV33* target = m_animationBank->animations[index];
    // Streamed means an empty full-detail blob together with low-detail data. With a count of 0
    // and no low-detail data the entry takes the ordinary path instead.
    if (animation->data.animationCount || !animation->animLod || !animation->animLod->data.animation)
        return false;
    void* owned = nullptr;
    uint32_t size = 0;
    const KitAnimation* lod = KitAnimationLoad(&animation->animLod->data, m_kitPointerSize, &owned, &size);
    Own(owned);
    if (!lod) {
        LogPrintfA(LOG_ERROR, "Model '%S': animation %u dropped", m_name ? m_name : u"", index);
        m_animationBank->animations[index] = nullptr;
        // True means handled, not loaded: the caller must not go on to the empty full-detail blob.
        return true;
    }
    if (target != animation)
        SetLoadedBlob(&target->animLod->data, lod, size);
    target->data = ModelKitBlob{};
    // The low-detail tree takes the slot of the full one, so GetKitAnimation returns it for this
    // index.
    m_kitAnimations[index] = lod;
    return true;
}

// Keeps a block for Unload to free. The lock is needed because conversion jobs add blocks at the
// same time. Null is accepted, so callers can pass on whatever the loader returned.
void CModelFilePackData::Own(void* block) {
    if (!block)
        return;
    CCriticalSectionScope scope(m_lock);
    m_owned.Add(block);
}

// Needs m_skeletonData to be set, and runs under the m_lock that Process holds. Without a model or
// skeleton the sorted list stays empty, which FindBoneIndex answers with -1.
void CModelFilePackData::BuildBoneLookup() {
    m_boneLookup.Clear();
    const ModelGrannyModelV1* model = m_skeletonData->grannyModel;
    if (!model || !model->Skeleton)
        return;
    const ModelGrannySkeletonV1& skeleton = *model->Skeleton;
    for (uint32_t i = 0; i < skeleton.BonesCount; ++i)
        m_boneLookup.Add(ModelBoneLookup{ModelBoneToken(skeleton.Bones[i].Name), i});
    // Each entry keeps its bone's position in the skeleton through the sort: bones 0, 1 and 2 with
    // tokens 9, 4 and 7 end up in the order 1, 2, 0.
    std::sort(m_boneLookup.begin(), m_boneLookup.end(),
              [](const ModelBoneLookup& a, const ModelBoneLookup& b) { return a.token < b.token; });
    // Lookups go through a table of the same entries; of bones that share a
    // token the first in the sorted order answers.
    m_boneIndex.Clear();
    for (const ModelBoneLookup& entry : m_boneLookup)
        if (!m_boneIndex.Lookup(entry.token))
            m_boneIndex.Add(entry.token, entry.index);
}

// ---- Queries ----------------------------------------------------------------

const KitAnimation* CModelFilePackData::GetKitAnimation(uint32_t index) const {
    // Out of range, absent and dropped all give the same null, so callers need no range check of
    // their own.
    return index < m_kitAnimations.Count() ? m_kitAnimations[index] : nullptr;
}

// Gives the bone's position in the skeleton, or -1 when the token is unknown. The stage is tested
// first because a worker may be filling the tables until the pack is ready; a failed pack answers
// -1 too.
int CModelFilePackData::FindBoneIndex(uint64_t token) const {
    if (m_loadStage != LOAD_STAGE_READY || !m_boneLookup.Count())
        return -1;
    const auto* entry = m_boneIndex.Lookup(token);
    return entry ? static_cast<int>(entry->value) : -1;
}

// Makes a geoset on first use and caches it by level and mesh. The cache keeps the reference from
// creation until Unload, and the caller gets one more that it must release.
ModelGeoset* CModelFilePackData::GetGeoset(uint32_t meshIndex, uint32_t lodIndex) {
    ASSERTMSG(lodIndex < MODEL_LOD_COUNT, "lodIndex < arrsize(m_geosets)");
    ASSERTMSG(m_chunkGeom && meshIndex < m_chunkGeom->meshesCount, "submodelIndex < m_chunkGeom->meshCount");
    const ModelMeshDataV66* mesh = m_chunkGeom->meshes[meshIndex];
    if (!mesh || !mesh->geometry)
        return nullptr;
    // Level 0 is the mesh's own geometry, so lods starts at level 1: lodIndex 2 needs a lodsCount
    // of at least 2 and reads lods[1].
    if (lodIndex && (mesh->geometry->lodsCount < lodIndex || !mesh->geometry->lods[lodIndex - 1].indicesCount))
        return nullptr;
    TArray<ModelGeoset*>& level = m_geosets[lodIndex];
    // Fills up with nulls as far as this mesh: asking for mesh 3 first leaves slots 0 to 2 empty.
    while (level.Count() <= meshIndex)
        level.Add(nullptr);
    IModelRenderPort* port = ModelFileGetRenderPort();
    // A failed creation leaves the slot null, so the next call tries again.
    if (!level[meshIndex] && port)
        level[meshIndex] = port->GeosetCreate(*mesh, lodIndex, m_categories.ids[2]);
    if (level[meshIndex])
        port->GeosetAddRef(level[meshIndex]);
    return level[meshIndex];
}

bool CModelFilePackData::GetMeshData(uint32_t meshIndex, ModelMeshInfo* info) const {
    ASSERTMSG(m_chunkGeom && meshIndex < m_chunkGeom->meshesCount, "submodelIndex < m_chunkGeom->meshCount");
    const ModelMeshDataV66* mesh = m_chunkGeom->meshes[meshIndex];
    // The info is cleared, so a caller that ignores the result does not read old values.
    if (!mesh) {
        *info = ModelMeshInfo{};
        return false;
    }
    return ModelMeshGetData(*mesh, info);
}

bool CModelFilePackData::AllLodIndicesPresent() const {
    // A pack without geometry has nothing that could be absent, and meshes without geometry are
    // passed over for the same reason. The base level is not looked at, just the entries in lods.
    if (!m_chunkGeom)
        return true;
    for (uint32_t i = 0; i < m_chunkGeom->meshesCount; ++i) {
        const ModelMeshDataV66* mesh = m_chunkGeom->meshes[i];
        if (!mesh || !mesh->geometry)
            continue;
        for (uint32_t l = 0; l < mesh->geometry->lodsCount; ++l)
            if (!mesh->geometry->lods[l].indicesCount)
                return false;
    }
    return true;
}

// ---- Failure and unloading --------------------------------------------------

void CModelFilePackData::Fail() {
    // The fallback goes in before the stage changes, so a pack marked failed already has its
    // chunks.
    InstallFallback();
    m_loadStage = LOAD_STAGE_FAILED;
}

void CModelFilePackData::InstallFallback() {
    // Must come first, since Unload clears the very pointers that are set below.
    Unload();
    const CModelFileManager* manager = ModelFileManagerGet();
    // These chunks belong to the manager. None of them is in m_lockedChunks, so a later Unload
    // just drops the pointers.
    m_chunkModl = manager->m_fallbackModl;
    m_chunkSkel = manager->m_fallbackSkel;
    m_chunkTool = manager->m_fallbackTool;
    m_chunkGeom = manager->m_fallbackGeom;
    // Reads through the fallback skeleton chunk, so the manager must have it before any pack can
    // fail.
    m_skeletonData = m_chunkSkel->skeletonData;
}

// Returns the pack to an empty state for the destructor and for InstallFallback. Pointers are
// cleared as they are released, so a second call finds nothing left to free. Processing and
// merging must be over, because it frees what they work on.
void CModelFilePackData::Unload() {
    ASSERTMSG(m_mergeSync.WaitTimeout(0, false), "m_mergeSync.Wait(0)");
    ASSERTMSG(m_processSync.WaitTimeout(0, false), "m_processSync.Wait(0)");
    if (m_jobGroup) {
        JmGroupWaitAndFree(m_jobGroup);
        m_jobGroup = nullptr;
    }
    if (m_job) {
        JmJobFree(m_job);
        m_job = nullptr;
    }
    m_pendingLink.Unlink();
    // The running load writes into m_buffer, so it is cancelled or waited for before the buffer is
    // freed.
    if (m_asset) {
        m_asset->CancelOrWait(false);
        m_asset->Release();
        m_asset = nullptr;
    }
    MEM_FREE(m_buffer);
    m_buffer = nullptr;
    // A skeleton taken from this reference is only borrowed; m_skeletonData is cleared further
    // down and must not be used in between.
    if (m_skeletonReference) {
        m_skeletonReference->Release();
        m_skeletonReference = nullptr;
    }
    if (m_packFile) {
        // Chunks are unlocked while the pack file still exists.
        for (uint32_t code : m_lockedChunks)
            m_packFile->UnlockChunk(code);
        m_packFile->Release();
        m_packFile = nullptr;
    }
    m_lockedChunks.Clear();
    m_chunkAnim = nullptr;
    m_chunkColl = nullptr;
    m_chunkModl = nullptr;
    m_chunkExpa = nullptr;
    m_chunkPrps = nullptr;
    m_chunkSkel = nullptr;
    m_chunkTool = nullptr;
    m_chunkGeom = nullptr;
    m_skeletonData = nullptr;
    m_skeletonOverrides = nullptr;
    m_animationBank = nullptr;
    m_bankSource = nullptr;
    m_bankCopy = TArray<uint8_t>();
    m_singleAnimation = nullptr;
    m_kitAnimations.Clear();
    IModelRenderPort* port = ModelFileGetRenderPort();
    // Gives back the cache's own reference on each geoset. Geosets that callers still hold keep
    // the references they were given.
    for (TArray<ModelGeoset*>& level : m_geosets) {
        for (ModelGeoset* geoset : level)
            if (geoset && port)
                port->GeosetRelease(geoset);
        level.Clear();
    }
    for (CModelFilePackData* source : m_mergeSources)
        source->Release();
    m_mergeSources.Clear();
    m_boneLookup.Clear();
    m_boneIndex.Clear();
    // The owned blocks go last, when the animation pointers into them have been cleared.
    CCriticalSectionScope scope(m_lock);
    for (void* block : m_owned)
        MEM_FREE(block);
    m_owned.Clear();
}
