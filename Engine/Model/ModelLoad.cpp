// Model load: load start records the options and opens the geometry file;
// the load stages run once every file is ready.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"

namespace {

// Load flags that only set a bit of m_flags or m_lodFlags.
struct LoadFlagBit {
    // Mask tested against the flags given to LoadStart; the row applies when the bit is set.
    uint32_t loadFlag;
    int flagBit;       // -1: none
    uint32_t lodFlags;
};
// Rows are ORed in independently. Load flags 0x1 and 0x40000 share bit 5, and 0x40000 also sets
// LOD bit 0x10. Flag 0x40 touches no model flag, only LOD bit 0x200, which turns level switching
// off.
constexpr LoadFlagBit LOAD_FLAG_BITS[] = {
    {0x1, 5, 0},       {0x2, 9, 0},       {0x8, 13, 0},      {0x10, 14, 0},     {0x20, 15, 0},
    {0x40, -1, 0x200}, {0x80, 17, 0},     {0x100, 19, 0},    {0x200, 20, 0},    {0x400, 21, 0},
    {0x800, 22, 0},    {0x2000, 31, 0},   {0x4000, 46, 0},   {0x8000, 45, 0},   {0x10000, 18, 0},
    {0x20000, 4, 0},   {0x40000, 5, 0x10}, {0x100000, 50, 0}, {0x200000, 51, 0}, {0x400000, 52, 0},
};
// Bit 19 is the one the table sets for load flag 0x100, so the two must stay in step.
constexpr uint64_t FLAG_GEOMETRY_FILE_FLAG = 1ull << 19;
constexpr uint64_t FLAG_MERGE_IGNORES_MORPHS = 1ull << 22;
constexpr uint32_t GEOMETRY_FILE_FLAG = 0x10;

}  // namespace

// Expects a model that has no geometry file, bank, skeleton or finished load. The load may
// complete inside this call: with MODEL_LOAD_IMMEDIATE_IF_READY when the files are ready, or
// through LoadNow for a synchronous model.
void CModel::LoadStart(const ModelCreateDesc& desc, uint32_t flags) {
    ASSERTMSG(!m_geomFile, "!m_geomFile");
    ASSERTMSG(!m_animationBanks, "!m_animationBanks");
    ASSERTMSG(!IsLoadFinalized(), "!IsLoadFinalized()");
    ASSERTMSG(m_skeleton == nullptr, "m_skeleton == NULL");
    m_fileOpenArg = desc.fileOpenArg;
    for (const LoadFlagBit& bit : LOAD_FLAG_BITS) {
        if (!(flags & bit.loadFlag))
            continue;
        if (bit.flagBit >= 0)
            m_flags |= 1ull << bit.flagBit;
        m_lodFlags |= bit.lodFlags;
    }
    // 0x40000 wins over 0x80000: with both given only LOD bit 0x10 is set, never 0x10 and 0x20
    // together from here.
    if ((flags & 0x80000) && !(flags & 0x40000))
        m_lodFlags |= 0x20;
    if (flags & MODEL_LOAD_DEBUG_TOKEN_PENDING)
        m_debugToken = 0xFFFFFFFFu;
    if (flags & 0x10000)
        SetLightFlags(1);
    m_permutation = desc.permutation;
    IModelRenderPort* port = ModelFileGetRenderPort();
    ASSERTMSG(!m_blitTextures.Count(), "!m_blitTextures.Count()");
    m_blitTextures.SetCount(desc.blitCount);
    // An id of zero is asserted against, but a texture may be null, in which case no reference is
    // taken for it.
    for (uint32_t i = 0; i < desc.blitCount; ++i) {
        ASSERTMSG(desc.blitIds[i] != 0, "currToken");
        m_blitTextures[i] = {desc.blitIds[i], desc.blitTextures[i], nullptr};
        if (port && desc.blitTextures[i])
            port->TextureAddRef(desc.blitTextures[i]);
    }

    CModelFileManager* manager = ModelFileManagerGet();
    const uint32_t fileFlags = (m_flags & FLAG_GEOMETRY_FILE_FLAG) ? GEOMETRY_FILE_FLAG : 0;
    CModelFile* file = manager->GetModelFile(desc.fileName, nullptr, 0, m_permutation, fileFlags,
                                             static_cast<uint32_t>(m_fileOpenArg), m_memCategories, m_memTag);
    ASSERTMSG(file, "file");
    // Two references are taken on the one file, this one for m_geomFile and a second for the bank
    // entry. LoadStages can then release m_geomFile in favour of a merged file while the bank
    // still holds the original.
    file->AddRef();
    m_geomFile = file;
    m_animationBanks = MemNew<ModelBankEntry>(MemCategoryGetModelProgrammer());
    m_animationBanks->name.Assign(desc.fileName, StrLen(desc.fileName) + 1);
    file->AddRef();
    m_animationBanks->file = file;
    if (desc.transform)
        SetTransform(desc.transform);

    // Ready files skip the waiting list and run the stages here; otherwise the model goes to the
    // front. Without this flag it joins the back of the list even when its files are ready.
    if (flags & MODEL_LOAD_IMMEDIATE_IF_READY) {
        if (FilesReady())
            LoadStages((m_flags & MODEL_FLAG_SYNCHRONOUS) != 0);
        else
            manager->PrependBankWaiter(&m_waiter);
    } else {
        manager->AppendBankWaiter(&m_waiter);
    }
    if (m_flags & MODEL_FLAG_SYNCHRONOUS)
        LoadNow();
}

// Covers the files LoadStages depends on, including a merged file still being built. Of the bank
// list only the first entry counts; later banks do not hold the load up.
bool CModel::FilesReady() const {
    ASSERTMSG(m_animationBanks, "m_animationBanks");
    for (const CModelFile* file : m_animationFiles)
        if (!file->IsReady())
            return false;
    if (m_mergedAnimationFile && !m_mergedAnimationFile->IsReady())
        return false;
    return m_geomFile && m_geomFile->IsReady() && LinkRequiredChildrenReady() && m_animationBanks->file->IsReady();
}

// Keeps the model waiting for another attempt at LoadStages. A waiter that is already linked keeps
// its place.
void CModel::StayQueued() {
    // At the list's head: the file manager's pass running now has gone past
    // the head and does not come back to it.
    if (!m_waiter.link.IsLinked() && ModelFileManagerExists())
        ModelFileManagerGet()->PrependBankWaiter(&m_waiter);
}

// Returns true when the caller may go on. An asynchronous load passes twice: the first call
// requests the merge, empties the file list and returns false; once the merged file is ready the
// second call finds the list empty and returns true.
bool CModel::MergeAnimationFiles(bool sync) {
    if (!m_animationFiles.Count())
        return true;
    // Morph weights are baked in unless the load asked to ignore them; cloth
    // merges as meshes when asked, or when there is no device to simulate it.
    uint32_t flags = 0;
    if (!(m_flags & FLAG_MERGE_IGNORES_MORPHS) && m_morphWeights.Count())
        flags |= MODEL_MERGE_BAKE_MORPHS;
    IModelRenderPort* port = ModelFileGetRenderPort();
    if ((m_flags & MODEL_FLAG_MERGE_OPTION) || !port || !port->DeviceIsAvailable())
        flags |= MODEL_MERGE_CLOTH_TO_MESH;
    TArray<ModelMergeMorphWeight> weights;
    weights.SetCount(m_morphWeights.Count());
    for (unsigned i = 0; i < m_morphWeights.Count(); ++i)
        weights[i] = {m_morphWeights[i].key, m_morphWeights[i].weight, m_morphWeights[i].word};
    const bool bake = (flags & MODEL_MERGE_BAKE_MORPHS) != 0;
    // A merged file from an earlier request that was never swapped in is dropped before its
    // pointer is overwritten.
    if (m_mergedAnimationFile)
        m_mergedAnimationFile->Release();
    // The base is the bank's file, not m_geomFile, since m_geomFile may itself be the result of an
    // earlier merge.
    CModelFile* merged = ModelFileManagerGet()->GetMergedModelFile(
        m_animationBanks->file, m_animationFiles.Count(), m_animationFiles.Data(), bake ? weights.Count() : 0,
        bake ? weights.Data() : nullptr, 0, flags, sync, m_permutation, static_cast<uint32_t>(m_fileOpenArg),
        m_memCategories, m_memTag);
    merged->AddRef();
    m_mergedAnimationFile = merged;
    // The inputs are released only after the merge has been requested with them. The emptied list
    // is also what lets the next call return true.
    while (m_animationFiles.Count())
        m_animationFiles.Pop()->Release();
    return sync;
}

// Forces the load through in order: the first bank and the geometry, then the stages that need
// them, and last the remaining banks, which the stages do not wait for.
void CModel::LoadNow() {
    ASSERTMSG(m_animationBanks, "m_animationBanks");
    if (IsReady(0) && IsLoaded())
        return;
    m_animationBanks->file->Advance(true);
    m_geomFile->Advance(true);
    if (!IsLoadFinalized())
        LoadStages(true);
    for (ModelBankEntry* entry = m_animationBanks->next; entry; entry = entry->next)
        entry->file->Advance(true);
}

bool CModel::BlitTexturesReady() const {
    if (m_flags & MODEL_FLAG_BLIT_PENDING)
        return false;
    IModelScenePort* port = ModelScenePort();
    for (const ModelBlitEntry& entry : m_blitTextures) {
        // The source is checked while there is one, the target after LoadStages has cleared it. An
        // entry with neither does not block.
        ModelTexture* texture = entry.source ? entry.source : entry.target;
        if (port && texture && !port->TextureIsReady(texture))
            return false;
    }
    return true;
}

// May be entered several times for one load. Both early exits queue the model again before any
// stage has built anything, so a retry starts from the top.
void CModel::LoadStages(bool sync) {
    if (!MergeAnimationFiles(sync)) {
        StayQueued();  // until the merged file is ready
        return;
    }
    // A synchronous load does not wait for blit textures unless animation files were set.
    if ((!sync || (m_flags & MODEL_FLAG_ANIMATION_FILES_SET)) && !BlitTexturesReady()) {
        StayQueued();
        return;
    }
    IModelRenderPort* port = ModelFileGetRenderPort();
    for (ModelBlitEntry& entry : m_blitTextures) {
        if (entry.source && port)
            port->TextureRelease(entry.source);
        // Cleared so that a later run of the stages cannot release the same reference twice.
        entry.source = nullptr;
    }
    if (ModelFileManagerExists())
        ModelFileManagerGet()->RemoveBankWaiter(&m_waiter);
    if (m_mergedAnimationFile) {
        m_geomFile->Release();
        // The reference taken in MergeAnimationFiles passes to m_geomFile, hence no AddRef here.
        // The submodels belong to the old geometry, so they go and the counts restart from zero
        // before BuildRenderModel.
        m_geomFile = m_mergedAnimationFile;
        m_mergedAnimationFile = nullptr;
        ReleaseSubmodels();
        m_submodelCount = 0;
        m_effectSubmodelCount = 0;
        ApplyLodDistances();
    }
    ApplyFileLodDistances();
    SetupSkeleton();
    if (m_skeleton)
        TempPrecomputeBillboardFlag();
    PlayDefaultAudio();
    ReadBoneOffsets();
    CreateBoneConstraints();
    BuildRenderModel();
    // LoadNow tests this to avoid running the stages a second time.
    SetLoadFinalized(true);
    OnLinkParentLoaded();
    if (m_effectc && m_model)
        m_effectc->ApplyEffects();
    if (AnimateIsNeeded(0, false)) {
        if (!m_animc) {
            ModelAnimGetComponent(this);
            RefreshCompute(false);
        }
        // A play made while the model loaded may have put it there already.
        if (!IsLinked() && !ModelIsOnAnimateList(this))
            ModelAddToAnimateList(this);
        // A control started while the model was loading is kept; the first animation plays only
        // when there is none.
        if (!m_animc->controls.Count())
            PlayFirstAnimation();
        if (m_skeleton) {
            // Bones first shown by the first sampled pose, taken at once.
            const uint32_t had = m_boneMask.Count();
            m_boneMask.SetCount(m_skeleton->BoneCount());
            // Only the added entries are cleared. UpdateLodFade hides a submodel whose group has a
            // zero entry here.
            for (uint32_t i = had; i < m_boneMask.Count(); ++i)
                m_boneMask[i] = 0;
            ModelQueueSynchronousAnimate(this);
        }
    } else {
        if (ModelNeedsAnimate(this, true) && !ModelIsOnAnimateList(this))
            ModelAddToAnimateList(this);
        if (m_skeleton)
            BindSkeleton();
    }
    IModelScenePort* scene = ModelScenePort();
    if (m_scene && m_model && scene) {
        if (m_pendingSceneTokens.Count()) {
            TArray<uint64_t> tokens(std::move(m_pendingSceneTokens));
            SetSceneWithTokens(m_scene, tokens);
        } else {
            scene->ModelSetScene(m_model, m_scene, 1);
        }
    }
    RefreshCompute(false);
    // What the submodels show is settled by the per-frame pass: a model
    // still waiting (for its first sampled pose, a fade) stays on its list,
    // or meshes merged in after the model's first load would stay hidden.
    if (UpdateLodFade(0.0f))
        MarkForUpdate();
    // Runs backwards so that a notifier removing itself during the call does not make the loop
    // skip another.
    for (unsigned i = m_notifiers.Count(); i-- > 0;)
        m_notifiers[i]->OnModelLoaded(this);
}
