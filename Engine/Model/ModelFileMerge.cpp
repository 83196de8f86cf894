// Merged model files: a pack data whose chunks are not read but merged from
// the parts' records onto a skeleton file's skeleton, and a model file over
// it whose materials are the parts'. Merges are queued to the platform's
// asynchronous-call thread and write only their own pack data.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelFileInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"

namespace {

// One queued merge, with room for its morph weights behind it.
struct ModelMergeJob {
    uint32_t parameter;
    // Kept alive while the job is queued by the pending reference that PackDataDone later gives
    // back.
    CModelFilePackData* pack;
    uint32_t flags;
    uint32_t weightCount;
    // Null when there are no weights. Otherwise it points just behind this struct in the same
    // block, so one free releases both.
    ModelMergeMorphWeight* weights;
    uint64_t token;
};

}  // namespace

// Runs on the caller's thread for a synchronous merge and from MergeWork for a queued one. It
// reads the source packs and allocates its results from this pack's scratch heap. The load stage
// is left as it was.
void CModelFilePackData::MergeStep(uint32_t flags, uint32_t weightCount, const ModelMergeMorphWeight* weights,
                                   uint32_t parameter, uint64_t token) {
    ASSERTMSG(m_loadStage == LOAD_STAGE_MERGING, "m_loadStage == LOAD_STAGE_MERGING");
    const uint32_t count = m_mergeSources.Count();
    TArray<const ModelFileDataV65*> data;
    TArray<const ModelFileGeometryV1*> geometry;
    TArray<const ModelFileProperties*> properties;
    TArray<const ModelSkeletonOverridesV1*> overrides;
    TArray<const ModelFileToolV16*> tools;
    bool anyTool = false;
    // Each source adds one entry to each array, null or not, so index i means the same part
    // throughout and one count fits them all.
    for (const CModelFilePackData* source : m_mergeSources) {
        // A part without model data or geometry contributes none.
        data.Add(source->m_chunkModl);
        geometry.Add(source->m_chunkGeom);
        properties.Add(source->m_chunkPrps);
        overrides.Add(source->m_skeletonOverrides);
        tools.Add(source->m_chunkTool);
        anyTool = anyTool || source->m_chunkTool;
    }
    m_skeletonOverrides = ModelFileMergeBoneConstraints(&m_scratch, count, overrides.Data());
    // The skeleton chunk belongs to this pack, made by GetMergedModelFile, so setting its
    // overrides leaves the skeleton file's own chunk alone.
    m_chunkSkel->overrides = m_skeletonOverrides;
    ModelFileMergeData(&m_scratch, count, data.Data(), geometry.Data(), m_skeletonData, flags, weightCount, weights,
                       parameter, &m_chunkModl, &m_chunkGeom, token);
    m_chunkPrps = ModelFileMergeProperties(&m_scratch, count, properties.Data());
    // If no part has tool data, the merge is skipped and the tool chunk is not set here.
    if (anyTool)
        m_chunkTool = ModelFileMergeTool(&m_scratch, count, tools.Data());
}

void CModelFilePackData::MergeWork(void* parameter) {
    auto* job = static_cast<ModelMergeJob*>(parameter);
    CModelFilePackData* pack = job->pack;
    ASSERTMSG(pack->m_loadStage == LOAD_STAGE_MERGING, "file->m_loadStage == LOAD_STAGE_MERGING");
    pack->MergeStep(job->flags, job->weightCount, job->weights, job->parameter, job->token);
    // The weights lie in the same block, so it can go only after MergeStep has returned.
    MEM_FREE(job);
    // The client thread may finish and free the pack data from here on.
    pack->m_mergeSync.Set();
}

CModelFile* CModelFileManager::GetMergedModelFile(CModelFile* skeletonFile, uint32_t partCount,
                                                  CModelFile* const* parts, uint32_t morphWeightCount,
                                                  const ModelMergeMorphWeight* morphWeights, uint32_t mergeParameter,
                                                  uint32_t mergeFlags, bool synchronous, uint64_t token,
                                                  uint32_t textureArgument, const ModelMemCategorySet& categories,
                                                  uint8_t memTag) {
    // The skeleton file has to be loaded already, because its skeleton data is picked up here and
    // not when the merge runs.
    ASSERTMSG(skeletonFile->IsReady(), "skeletonFile->IsReady()");
    ASSERTMSG(skeletonFile->GetPackData()->GetSkeletonData(), "skeletonFile->GetSkeletonData()");
    ASSERTMSG(partCount, "count");
    // A merge with baked morphs is neither looked up nor entered in the tables, so each request
    // builds its own pack and file. Being outside the table, such a file is destroyed on its last
    // Release instead of being kept.
    const bool isPrivate = mergeFlags & MODEL_MERGE_BAKE_MORPHS;
    TArray<const char16_t*> names;
    for (uint32_t i = 0; i < partCount; ++i)
        names.Add(parts[i]->GetPackData()->Name());
    TArray<char16_t> name;
    ModelUtilBuildName(names.Data(), partCount, token, &name);
    name.Add(0);

    // The built name is the table key: a later request that yields the same name shares the first
    // merge.
    CModelFilePackData* pack = isPrivate ? nullptr : m_packFileTable.Find(name.Data());
    if (!pack) {
        pack = MemNew<CModelFilePackData>(categories.ids[0], name.Data(), nullptr, 0, memTag, categories);
        pack->m_flags |= MODEL_PACK_FLAG_MERGED;
        pack->m_loadStage = LOAD_STAGE_MERGING;
        for (uint32_t i = 0; i < partCount; ++i) {
            CModelFilePackData* source = parts[i]->GetPackData();
            // Holds each part's pack, since a queued merge reads its chunks after this call has
            // returned.
            source->AddRef();
            pack->m_mergeSources.Add(source);
        }
        CModelFilePackData* skeleton = skeletonFile->GetPackData();
        skeleton->AddRef();
        pack->m_skeletonReference = skeleton;
        // The skeleton data is shared, not copied; the reference taken above keeps it alive.
        pack->m_skeletonData = const_cast<ModelSkeletonDataV63*>(skeleton->GetSkeletonData());
        auto* skel = static_cast<ModelFileSkeletonV1*>(pack->m_scratch.AllocZero(sizeof(ModelFileSkeletonV1)));
        const size_t length = StrLen(skeleton->Name() ? skeleton->Name() : u"");
        // Room for the terminator at two bytes a unit: a name of three units takes eight bytes. A
        // null name is stored as an empty one.
        auto* reference = static_cast<char16_t*>(pack->m_scratch.AllocAligned((length + 1) * 2, 2));
        std::memcpy(reference, skeleton->Name() ? skeleton->Name() : u"", (length + 1) * 2);
        skel->fileReference = reference;
        pack->m_chunkSkel = skel;
        if (synchronous) {
            pack->MergeStep(mergeFlags, morphWeightCount, morphWeights, mergeParameter, token);
        } else {
            // Reset before queueing, or it could wipe out the signal of a merge that finishes
            // quickly.
            pack->m_mergeSync.Reset();
            m_pendingPackFiles.InsertTail(pack);
            if (!(pack->m_flags & MODEL_PACK_FLAG_PENDING_REF)) {
                pack->m_flags |= MODEL_PACK_FLAG_PENDING_REF;
                // Keeps the pack alive for the queued job even if the files over it are released
                // meanwhile.
                pack->AddRef();
            }
            // One block for the job and a copy of the weights, because the caller's array may be
            // gone when the job runs.
            const size_t bytes = sizeof(ModelMergeJob) + sizeof(ModelMergeMorphWeight) * morphWeightCount;
            auto* job = static_cast<ModelMergeJob*>(
                MemAlloc(memTag, bytes, 8, false, __FILE__, __LINE__, MemCategoryGetModelFileFormat()));
            *job = ModelMergeJob{mergeParameter, pack, mergeFlags, morphWeightCount, nullptr, token};
            if (morphWeightCount) {
                job->weights = reinterpret_cast<ModelMergeMorphWeight*>(job + 1);
                std::memcpy(static_cast<void*>(job->weights), morphWeights, sizeof(ModelMergeMorphWeight) * morphWeightCount);
            }
            // Comes after the job and the pack data it uses are filled in, as the merge may start
            // at once.
            ThreadQueueApc(&CModelFilePackData::MergeWork, job);
        }
        if (!isPrivate)
            m_packFileTable.Add(pack, StrHash(name.Data()));
    }
    if (!pack->IsDone() && !pack->m_pendingLink.IsLinked())
        m_pendingPackFiles.InsertTail(pack);

    // Merged files use variant flags 0. An existing file is returned without a new reference.
    if (!isPrivate)
        if (CModelFile* file = m_fileTable.Find(ModelFileKey{token, pack, 0}))
            return file;
    CModelFile* file =
        MemNew<CModelFile>(MemCategoryGetModelFileFormat(), pack, token, 0, textureArgument, categories, memTag);
    // From this stage StepPackData goes straight to ready once the pack is done and skips
    // BeginMaterials, since the materials are taken from the parts below.
    file->m_loadStage = MODEL_STAGE_MERGING;
    m_pendingFiles.InsertTail(file);
    IModelRenderPort* port = ModelFileGetRenderPort();
    for (uint32_t i = 0; i < partCount; ++i)
        for (ModelMaterial* material : parts[i]->m_materials) {
            // One reference for each entry: a material used by two parts is listed twice, and
            // ReleaseMaterials releases it twice.
            port->MaterialAddRef(material);
            file->m_materials.Add(material);
        }
    if (!isPrivate)
        m_fileTable.Add(file);
    return file;
}
