// Model instances: construction, reference counts and destruction, the live
// list and counts, creation sites and the load trace, the per-frame model
// pass, start-up and the skeletal layer's allocator.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelBoneConstraintInt.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelAnimFiles.h"
#include "Engine/Model/ModelAnimLod.h"

namespace {

// Holds the module-wide state of model instances and runs their per-frame pass. Each constructed
// model enters the live list, the counts and the creation-site table, and its destructor takes it
// out again. ModelStartup must come before ModelCreateFromFile, which asserts otherwise;
// ModelShutdown tears the module down and triggers the leak report from those same tables.
// ModelUpdate drives file loading, then advances the models queued on the animate list, runs
// synchronous animates and steps level-of-detail fades. The animate and update lists have a lock
// each, and the statistics are atomic.
struct CreationSite {
    const char* file;
    unsigned line;
    // The value of s_serial when the site's first model was made. The serial grows by one per
    // model, so a larger value means a later site.
    uint32_t firstSerial;
    // Models from this site still alive. The record stays at 0 when the last one goes, so a later
    // model from the site keeps the old firstSerial.
    unsigned live;
};

TArray<CModel*> s_liveModels;
unsigned s_liveCount = 0;
unsigned s_finalizedCount = 0;
uint32_t s_serial = 0;
uint32_t s_frame = 0;
uint32_t s_loadFlags = 0;
// Starts true so that creating a model before ModelStartup trips the assert in
// ModelCreateFromFile.
bool s_shutDown = true;
IModelScenePort* s_scenePort = nullptr;
TArray<ModelTraceEntry> s_traceStack;
TArray<CreationSite> s_sites;
CRandom s_seeds;
ModelAnimationHandlers s_animation;
// The lists reach each node's link through this byte offset. The nodes are members of CModel, so a
// model can be on each list at most once.
TList<ModelListNode> s_animateList(static_cast<int>(offsetof(ModelListNode, link)));
TList<ModelListNode> s_updateList(static_cast<int>(offsetof(ModelListNode, link)));
CCriticalSection s_animateLock;
CCriticalSection s_updateLock;
int s_computeCount = 0;
// Counted by animate passes, which may run as jobs.
std::atomic<uint32_t> s_animationPasses{0};
std::atomic<uint32_t> s_stats[MODEL_STAT_COUNT];
bool s_lodDisabled = false;
uint32_t s_deviceFramePrevious = 0;
uint32_t s_deviceFrameCurrent = 0;
float s_lodDistanceScale = 1.0f;
// Highlights are drawn as tints unless post-processing draws them.
bool s_highlightByTint = false;

// Compares file names by pointer, not by text: the same name stored at two addresses counts as two
// sites. The result points into s_sites, so use it before another site is added.
CreationSite* FindSite(const char* file, unsigned line) {
    for (CreationSite& site : s_sites)
        if (site.file == file && site.line == line)
            return &site;
    return nullptr;
}

// Bytes before a kit block that hold the start of the heap block.
constexpr size_t GRANNY_HEADER = sizeof(void*);
constexpr size_t GRANNY_MAX_BYTES = size_t{16} << 20;

bool HandlerLoadCancelled(ModelBankWaiter*) { return false; }
bool HandlerFilesReady(ModelBankWaiter* waiter) { return ModelFromWaiter(waiter)->FilesReady(); }
// Runs the load stages for a model whose files the manager has finished with. The final Release
// may delete the model, and the waiter inside it, so neither may be touched afterwards.
void HandlerFinish(ModelBankWaiter* waiter, bool blocking) {
    CModel* model = ModelFromWaiter(waiter);
    model->AddRef();  // the stages tell notifiers, which may release the model
    model->LoadStages(blocking || (model->m_flags & MODEL_FLAG_SYNCHRONOUS));
    model->Release();
}
bool HandlerShuttingDown() { return s_shutDown; }
void HandlerTraceLocation(const char** file, unsigned* line) { ModelGetLoadTrace(file, line); }
void HandlerReportLeaks() {
    if (ModelLogLeaks())
        ASSERTMSG(false, "Model leaks detected.");
}

}  // namespace

// The downcast holds because a model's waiter is a ModelWaiter whose owner the constructor sets.
CModel* ModelFromWaiter(ModelBankWaiter* waiter) {
    return static_cast<ModelWaiter*>(waiter)->owner;
}

IModelScenePort* ModelScenePort() { return s_scenePort; }
const TArray<CModel*>& ModelLiveList() { return s_liveModels; }
uint32_t ModelNextSeed() { return s_seeds.Next(); }
void ModelSetAnimationHandlers(const ModelAnimationHandlers& handlers) { s_animation = handlers; }
void ModelRequestAnimation(CModel* model) {
    if (s_animation.request)
        s_animation.request(model);
}
void ModelQueueSynchronousAnimate(CModel* model) {
    if (s_animation.synchronous)
        s_animation.synchronous(model);
}
uint32_t ModelPreviousDeviceFrame() { return s_deviceFramePrevious; }

// Classifies a transform by the squared lengths of its three rows, ignoring the translation in
// elements 3, 7 and 11. Identity gives 1, 1, 1: uniform only, 0x2. A scale of 2 on every axis
// gives 4, 4, 4: scaled and uniform, 0x3. A scale of 2 on the last axis alone gives 1, 1, 4:
// scaled only, 0x1. The tolerance applies to squared lengths.
uint32_t ModelTransformFlags(const float m[12]) {
    constexpr float EPSILON = 1e-5f;
    float lengths[3];
    for (int r = 0; r < 3; ++r)
        lengths[r] = m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2];
    const bool uniform = std::fabs(lengths[0] - lengths[1]) <= EPSILON && std::fabs(lengths[0] - lengths[2]) <= EPSILON;
    const bool scaled = !uniform || std::fabs(lengths[0] - 1.0f) > EPSILON;
    return (scaled ? MODEL_TRANSFORM_SCALED : 0) | (uniform ? MODEL_TRANSFORM_UNIFORM : 0);
}

void ModelAddToAnimateList(CModel* model) {
    CCriticalSectionScope lock(s_animateLock);
    // A linked model is animated through its parent's AnimateLinkedChildren, so only unlinked
    // models belong on this list.
    ASSERTMSG(!model->IsLinked(), "!IsLinked()");
    s_animateList.Link(&model->m_animateNode, LIST_LINK_BEFORE);
}
void ModelRemoveFromAnimateList(CModel* model) {
    CCriticalSectionScope lock(s_animateLock);
    model->m_animateNode.link.Unlink();
}
bool ModelIsOnAnimateList(const CModel* model) {
    CCriticalSectionScope lock(s_animateLock);
    return model->m_animateNode.link.IsLinked();
}
int ModelComputeCount() { return s_computeCount; }
void ModelComputeCountAdd(int delta) { s_computeCount += delta; }
bool ModelIsMarkedForUpdate(const CModel* model) {
    CCriticalSectionScope lock(s_updateLock);
    return model->m_updateNode.link.IsLinked();
}
// The membership test and the link share one lock, so two callers cannot both link the node. The
// model stays marked until ModelUpdate sees UpdateLodFade return false.
void CModel::MarkForUpdate() {
    CCriticalSectionScope lock(s_updateLock);
    if (!m_updateNode.link.IsLinked())
        s_updateList.Link(&m_updateNode, LIST_LINK_BEFORE);
}
void ModelSetScenePort(IModelScenePort* port) { s_scenePort = port; }


// ---- Instance -----------------------------------------------------------------

CModel::CModel(const ModelMemCategorySet& categories, uint8_t memTag) : m_memTag(memTag), m_memCategories(categories) {
    ++s_liveCount;
    ++s_serial;
    m_waiter.owner = this;
    m_animateNode.owner = this;
    m_updateNode.owner = this;
    m_random.Seed(ModelNextSeed());
    s_liveModels.Add(this);
    // The outermost load scope becomes the creation site, while the whole stack is copied for the
    // leak report. Both fields must be set before the site lookup below.
    ModelGetLoadTrace(&m_createFile, &m_createLine);
    m_loadTrace.Assign(s_traceStack.Data(), s_traceStack.Count());
    CreationSite* site = FindSite(m_createFile, m_createLine);
    if (!site) {
        // A new site starts with 0 live models because the shared increment below counts this one.
        // If the serial is now 7, the record ends as firstSerial 7, live 1.
        site = &s_sites.New();
        *site = {m_createFile, m_createLine, s_serial, 0};
    }
    ++site->live;
}

// Links, audio, constraints and the animation, IK and effect components go first, while the render
// model, poses and files still exist. File references are dropped near the end, and the module's
// tables are updated last.
CModel::~CModel() {
    UnlinkAllChildren();
    DestroyLinkComponent();
    ReleaseAudio();
    ModelBoneConstraintsDestroy(this);
    // Takes the model off the file manager's waiting list, so no load handler is called for a
    // model that is gone.
    m_waiter.link.Unlink();
    // Goes backwards so that a notifier may unregister itself during the call: the removal then
    // only disturbs entries that have already been told.
    for (unsigned i = m_notifiers.Count(); i-- > 0;)
        m_notifiers[i]->OnModelDestroyed(this);
    ModelAnimDestroy(this);
    ModelAnimFilesDestroy(this);
    ModelIkDestroy(this);
    ModelEffectDestroy(this);
    if ((m_flags & MODEL_FLAG_HAS_COMPUTE) && m_model && s_scenePort) {
        GrCompute* compute = s_scenePort->ModelGetCompute(m_model);
        const unsigned refs = compute ? s_scenePort->ComputeRefCount(compute) : 0;
        // Any count other than 2 is logged and asserted before the object is detached from the
        // render model.
        if (refs != 2) {
            Log(LOG_ERROR, "%s %u (0x%p)", "Model has an unexpected compute reference count", refs,
                static_cast<void*>(compute));
            ASSERTMSG(false, "Model has an unexpected compute reference count");
        }
        s_scenePort->ModelSetCompute(m_model, nullptr);
        s_scenePort->ComputeRelease(compute);
        ModelComputeCountAdd(-1);
    }
    {
        // Each list lock is held just for its own unlink, so the two are never held together here.
        CCriticalSectionScope lock(s_animateLock);
        m_animateNode.link.Unlink();
    }
    {
        CCriticalSectionScope lock(s_updateLock);
        m_updateNode.link.Unlink();
    }
    ReleaseSubmodels();
    if (m_model && s_scenePort)
        s_scenePort->ModelRelease(m_model);
    if (m_scene && s_scenePort)
        s_scenePort->SceneRelease(m_scene);
    m_scene = nullptr;
    IModelRenderPort* files = ModelFileGetRenderPort();
    // Target and source are separate references and the source may be null, so each is tested and
    // released on its own.
    for (const ModelBlitEntry& entry : m_blitTextures)
        for (ModelTexture* texture : {entry.target, entry.source})
            if (texture && files)
                files->TextureRelease(texture);
    KitLocalPoseFree(m_localPose);
    KitWorldPoseFree(m_worldPose);
    for (ModelBankEntry* entry = m_animationBanks; entry;) {
        // Read before the entry is deleted, since the link lives inside it.
        ModelBankEntry* next = entry->next;
        if (entry->file)
            entry->file->Release();
        MemDelete(entry);
        entry = next;
    }
    if (m_geomFile)
        m_geomFile->Release();
    if (m_mergedAnimationFile)
        m_mergedAnimationFile->Release();
    while (m_animationFiles.Count())
        m_animationFiles.Pop()->Release();
    // Keeps the finalized count equal to the number of living models that carry the flag.
    if (m_flags & MODEL_FLAG_LOAD_FINALIZED)
        --s_finalizedCount;
    // ModelShutdown frees the site table and the live list, so for a model that outlives it this
    // lookup gives null and the search below finds nothing.
    if (CreationSite* site = FindSite(m_createFile, m_createLine))
        --site->live;
    for (unsigned i = 0; i < s_liveModels.Count(); ++i)
        if (s_liveModels[i] == this) {
            s_liveModels.RemoveAt(i);
            break;
        }
    --s_liveCount;
}

unsigned CModel::Release() {
    ASSERTMSG(m_refCount > 0, "m_refCount.count > 0");
    // Kept in a local because the object no longer exists when the value is returned.
    const unsigned count = --m_refCount;
    if (!count)
        MemDelete(this);
    return count;
}

// Removes the first match only; an unknown notifier is ignored.
void CModel::UnregisterNotifier(IModelNotifier* notifier) {
    for (unsigned i = 0; i < m_notifiers.Count(); ++i)
        if (m_notifiers[i] == notifier) {
            m_notifiers.RemoveAt(i);
            return;
        }
}

void CModel::SetLoadFinalized(bool finalized) {
    const bool was = (m_flags & MODEL_FLAG_LOAD_FINALIZED) != 0;
    // Leaving early when nothing changes means the count moves once per real transition, however
    // often this is called.
    if (finalized == was)
        return;
    if (finalized)
        m_flags |= MODEL_FLAG_LOAD_FINALIZED;
    else
        m_flags &= ~MODEL_FLAG_LOAD_FINALIZED;
    // Adding -1 to the unsigned count relies on wrap-around: 5 plus 4294967295 gives 4 in 32 bits.
    s_finalizedCount += finalized ? 1 : -1;
}

// Element row * 4 + col moves to col * 4 + row. The translation thus goes from elements 3, 7 and
// 11 to 12, 13 and 14, and element 1 goes to 4.
void CModel::TransformToKit(KitMatrix4* out) const {
    // Rows with the translation last become the kit's transposed layout.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out->m[col * 4 + row] = m_transform[row * 4 + col];
    // The source has just three rows, so the fourth component of each output group is filled in
    // here to make a full affine matrix.
    out->m[3] = out->m[7] = out->m[11] = 0.0f;
    out->m[15] = 1.0f;
}

// ---- Creation and trace -----------------------------------------------------------

IModel* ModelCreateFromFile(const ModelCreateDesc& desc) {
    ASSERTMSG(!s_shutDown, "!ModelIsShutDown()");
    CModel* model = MemNew<CModel>(desc.categories.ids[0], desc.categories, desc.memTag);
    // A new model has a count of 0. The caller's reference is taken before loading starts, so a
    // paired AddRef and Release during the load cannot delete it.
    model->AddRef();
    // The module's load flags are ORed in, so they can add options to a request but never clear
    // one.
    model->LoadStart(desc, desc.flags | s_loadFlags);
    return model;
}

// Calls must pair with ModelLoadTraceEnd and may nest. Only the file pointer is stored, and sites
// and models keep it, so the text must outlive them; a string literal does.
void ModelLoadTraceBegin(const char* file, unsigned line) { s_traceStack.Add({file, line}); }

void ModelLoadTraceEnd() {
    ASSERTMSG(s_traceStack.Count() > 0, "s_traceDepth");
    s_traceStack.Pop();
}

// Reports the outermost open scope, not the innermost. Both outputs are set even when the result
// is false. Models made outside any scope share one site, because the same "Unknown" pointer is
// handed out each time.
bool ModelGetLoadTrace(const char** file, unsigned* line) {
    if (!s_traceStack.Count()) {
        *file = "Unknown";
        *line = 0;
        return false;
    }
    *file = s_traceStack[0].file;
    *line = s_traceStack[0].line;
    return true;
}

unsigned ModelCreationSiteCount(const char* file, unsigned line) {
    const CreationSite* site = FindSite(file, line);
    return site ? site->live : 0;
}

// ---- Per-frame pass and system ---------------------------------------------------

void ModelUpdate(uint32_t flags, float elapsed, float dt) {
    // File work comes before the dt test, so loads continue in calls where no time passes.
    if (ModelFileManagerExists()) {
        ModelFileManagerGet()->Update(flags & (MODEL_UPDATE_BLOCKING | MODEL_UPDATE_FINISH_BANKS));
        ModelFileManagerGet()->Tick(elapsed);
    }
    AnimLodUpdate(elapsed);
    // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
    // Such a call leaves the statistics, the lists and the frame number as they were.
    if (!(dt > 0.0f))
        return;
    ModelEffectFrame(dt);
    for (std::atomic<uint32_t>& stat : s_stats)
        stat.store(0, std::memory_order_relaxed);
    s_animationPasses.store(0, std::memory_order_relaxed);
    s_computeCount = 0;
    // Models that join the animate list during their advance wait for the
    // next pass.
    TArray<CModel*> animate;
    {
        // The list is emptied into a local array and the lock released before any model advances,
        // because an advance may put models back on the list. A model must rejoin to be advanced
        // in the next pass.
        CCriticalSectionScope lock(s_animateLock);
        while (ModelListNode* node = s_animateList.Head()) {
            node->link.Unlink();
            animate.Add(node->owner);
        }
    }
    for (CModel* model : animate)
        if (s_animation.advance)
            s_animation.advance(model, dt, flags & 4);
    // With this bit set, synchronous animates and fades are skipped; models marked for update stay
    // on their list for a later pass.
    if (!(flags & 8)) {
        if (s_animation.runSynchronous)
            s_animation.runSynchronous();
        TArray<CModel*> update;
        {
            // Unlike the animate list, this one is copied and not emptied: a model remains listed
            // until its fade is done.
            CCriticalSectionScope lock(s_updateLock);
            for (ModelListNode* node = s_updateList.Head(); node; node = s_updateList.Next(node))
                update.Add(node->owner);
        }
        for (CModel* model : update)
            if (!model->UpdateLodFade(dt)) {
                // Locked again just for the unlink, so UpdateLodFade runs without the lock.
                CCriticalSectionScope lock(s_updateLock);
                model->m_updateNode.link.Unlink();
            }
    }
    // Saved before the new value is read. With no scene port the current value is kept, so after
    // one such pass both are equal.
    s_deviceFramePrevious = s_deviceFrameCurrent;
    if (s_scenePort) {
        s_deviceFrameCurrent = s_scenePort->DeviceFrameValue();
        s_highlightByTint = s_scenePort->PostProcessMode() == 0;
    }
    // Reached only with a positive dt, so the frame number counts real passes and not calls.
    ++s_frame;
}

bool ModelHighlightByTint() { return s_highlightByTint; }

uint32_t ModelFrameNumber() { return s_frame; }

void ModelStartup() {
    s_shutDown = false;
    // A fixed seed restarts the same sequence of model seeds at every start-up.
    s_seeds.Seed(0);
    s_lodDisabled = false;
    s_lodDistanceScale = 1.0f;
    // The frame's counters start from zero with the module, not from a
    // frame of its previous run.
    for (std::atomic<uint32_t>& stat : s_stats)
        stat.store(0, std::memory_order_relaxed);
    s_animationPasses.store(0, std::memory_order_relaxed);
    s_computeCount = 0;
    ModelResetModelView();
    KitSetAllocator(&ModelGrannyAllocate, &ModelGrannyFree);
    ModelAnimInstallHandlers();
    ModelRuntimeHandlers handlers;
    handlers.isShuttingDown = &HandlerShuttingDown;
    handlers.loadCancelled = &HandlerLoadCancelled;
    handlers.animationBanksReady = &HandlerFilesReady;
    handlers.finishAnimationBanks = &HandlerFinish;
    handlers.traceLocation = &HandlerTraceLocation;
    handlers.reportLeaks = &HandlerReportLeaks;
    // The handlers are registered before the file manager is created, so it has them from its
    // first use.
    ModelFileSetRuntimeHandlers(handlers);
    ModelFileManagerCreate();
    EffectLightManagerCreate();
    EffectWindManagerCreate();
}

// Needs an existing file manager. Pending loads are waited for before files are released, and the
// flag is set before the manager is destroyed, so HandlerShuttingDown already answers true while
// it goes.
void ModelShutdown() {
    ASSERTMSG(ModelFileManagerExists(), "s_fileManager");
    CModelFileManager* manager = ModelFileManagerGet();
    AnimLodShutdown();
    manager->WaitAll();
    manager->ReleaseAll();
    ModelAnimShutdown();
    AimIkDefinitionsClear();
    IkChainSetDefinitionsClear();
    EffectLightManagerDestroy();
    EffectWindManagerDestroy();
    s_shutDown = true;
    ModelFileManagerDestroy();  // reports leaked models
    KitSetAllocator(nullptr, nullptr);
    // The leak report made during the manager's destruction reads the sites, the live list and
    // each model's trace, so these tables are freed only after it.
    s_traceStack.Free();
    s_sites.Free();
    s_liveModels.Free();
}

// Returns the number of creation sites with living models, not the number of models: three leaked
// from one site give 1.
unsigned ModelLogLeaks() {
    TArray<CreationSite> leaked;
    for (const CreationSite& site : s_sites)
        if (site.live)
            leaked.Add(site);
    // The site whose first model came last is reported first.
    std::sort(leaked.begin(), leaked.end(),
              [](const CreationSite& a, const CreationSite& b) { return a.firstSerial > b.firstSerial; });
    // The figure printed as refCount is the site's count of living models, not a reference count.
    for (const CreationSite& site : leaked)
        LogPrintfA(LOG_ERROR, "Model leaked. Trace: \"%s\"(%u) refCount=%i", site.file, site.line,
                   static_cast<int>(site.live));
    if (!leaked.Count())
        return 0;
    // Lists every living model with its full load trace, outermost scope first. The pointer on
    // each line tells apart models from the same site.
    for (const CModel* model : s_liveModels) {
        LogPrintfA(LOG_ERROR, "Stack: debugToken: %u", model->m_debugToken);
        for (const ModelTraceEntry& entry : model->m_loadTrace)
            LogPrintfA(LOG_ERROR, "\t\"%s\"(%u) %p", entry.file, entry.line, static_cast<const void*>(model));
    }
    return leaked.Count();
}

bool ModelIsShutDown() { return s_shutDown; }
unsigned ModelGetCount() { return s_liveCount; }
unsigned ModelGetFinalizedCount() { return s_finalizedCount; }
void ModelSetLoadFlags(uint32_t flags) { s_loadFlags = flags; }
uint32_t ModelGetLoadFlags() { return s_loadFlags; }
bool ModelIsLodEnabled() { return !s_lodDisabled; }
void ModelSetLodEnabled(bool enabled) { s_lodDisabled = !enabled; }
void ModelSetLodDistanceScale(float scale) { s_lodDistanceScale = scale; }
float ModelGetLodDistanceScale() { return s_lodDistanceScale; }
// Relaxed order is enough because the counter guards no other data; the atomic add alone keeps
// parallel jobs from losing counts.
void ModelCountAnimationPass() { s_animationPasses.fetch_add(1, std::memory_order_relaxed); }
uint32_t ModelGetAnimationPassCount() { return s_animationPasses.load(std::memory_order_relaxed); }
void ModelAddStat(uint32_t index) {
    ASSERTMSG(index < MODEL_STAT_COUNT, "index < MODEL_STAT_COUNT");
    s_stats[index].fetch_add(1, std::memory_order_relaxed);
}
uint32_t ModelGetStat(uint32_t index) {
    ASSERTMSG(index < MODEL_STAT_COUNT, "index < MODEL_STAT_COUNT");
    return s_stats[index].load(std::memory_order_relaxed);
}
void ModelFilesRetainOnly(const char16_t* const* names, const uint64_t* permutations, unsigned count) {
    if (ModelFileManagerExists())
        ModelFileManagerGet()->PurgeUnused(names, permutations, count);
}
void ModelFileManagerConfigure(uint32_t word, float seconds) {
    (void)word;  // the manager has no setting for the word
    if (ModelFileManagerExists())
        ModelFileManagerGet()->SetKeepTime(seconds);
}

// Replaces the contents of out and returns at least 1: without usable bones it gives a single
// segment of zero length at the model's position.
uint32_t ModelGetBoneSegments(IModel* instance, bool withChildren, TArray<ModelBoneSegment>* out) {
    ASSERTMSG(instance, "userData");
    ASSERTMSG(out, "outBoneBuffer");
    (void)withChildren;  // linked children come with the link component
    CModel* model = static_cast<CModel*>(instance);
    out->Clear();
    const ModelSkeletonDataV63* data = model->m_skeletonSet;
    if (data && model->m_skeleton && (model->m_flags & MODEL_FLAG_POSES_READY)) {
        const uint32_t bones = model->m_skeleton->BoneCount();
        // Pairs of 16-bit bone indexes.
        for (uint32_t i = 0; i < data->emitterBonesCount && out->Count() < MODEL_BONE_SEGMENTS_MAX; ++i) {
            // The low half is the first bone and the high half the second: 0x00070003 joins bone 3
            // to bone 7.
            const uint32_t first = data->emitterBones[i] & 0xFFFF, second = data->emitterBones[i] >> 16;
            // One index outside the skeleton drops the whole pair. The limit in the loop counts
            // segments written, so dropped pairs do not use it up.
            if (first >= bones || second >= bones)
                continue;
            ModelBoneSegment& segment = out->New();
            model->GetWorldBonePosition(static_cast<int32_t>(first), &segment.start);
            model->GetWorldBonePosition(static_cast<int32_t>(second), &segment.end);
        }
    }
    if (!out->Count()) {
        const Coord3f at = {model->m_transform[3], model->m_transform[7], model->m_transform[11]};
        out->Add({at, at});
    }
    return out->Count();
}

// Over-allocates, rounds the address up and keeps the heap block's start just before the result.
// With 8-byte pointers, a block at 0x1004 and alignment 16, adding the header gives 0x100C, which
// rounds up to 0x1010; the start is stored at 0x1008. Rounding adds at most alignment - 1 bytes,
// so the extra space always covers it.
void* ModelGrannyAllocate(const char* file, unsigned line, size_t alignment, size_t size) {
    ASSERTMSG(size > 0 && size < GRANNY_MAX_BYTES, "bytes > 0 && bytes < TO_MB(16)");
    ASSERTMSG(alignment <= 128, "align <= 128");
    auto* block = static_cast<uint8_t*>(
        MemAlloc(1, size + alignment + GRANNY_HEADER, 0, false, file, line, MemCategoryGetModelGranny()));
    uintptr_t result = reinterpret_cast<uintptr_t>(block) + GRANNY_HEADER;
    // An alignment of 0 means no rounding, and skipping it avoids a division by zero.
    if (alignment)
        result = (result + alignment - 1) / alignment * alignment;
    // Copied bytewise because with a small alignment the header slot may not be aligned for a
    // pointer.
    std::memcpy(reinterpret_cast<void*>(result - GRANNY_HEADER), &block, sizeof(block));
    return reinterpret_cast<void*>(result);
}

// Accepts null or an address from ModelGrannyAllocate: it reads the heap block's start from the
// bytes just before the address and frees that, not the address itself.
void ModelGrannyFree(void* address) {
    if (!address)
        return;
    void* block;
    std::memcpy(&block, static_cast<uint8_t*>(address) - GRANNY_HEADER, sizeof(block));
    MEM_FREE(block);
}
