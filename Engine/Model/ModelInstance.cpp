// Model instances: construction, reference counts and destruction, the live
// list and counts, creation sites and the load trace, the per-frame model
// pass, start-up and the skeletal layer's allocator.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelInt.h"

namespace {

struct CreationSite {
    const char* file;
    unsigned line;
    uint32_t firstSerial;
    unsigned live;
};

TArray<CModel*> s_liveModels;
unsigned s_liveCount = 0;
unsigned s_finalizedCount = 0;
uint32_t s_serial = 0;
uint32_t s_frame = 0;
uint32_t s_loadFlags = 0;
bool s_shutDown = true;
IModelScenePort* s_scenePort = nullptr;
TArray<ModelTraceEntry> s_traceStack;
TArray<CreationSite> s_sites;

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

CModel* ModelFromWaiter(ModelBankWaiter* waiter) {
    return static_cast<ModelWaiter*>(waiter)->owner;
}

IModelScenePort* ModelScenePort() { return s_scenePort; }
void ModelSetScenePort(IModelScenePort* port) { s_scenePort = port; }


// ---- Instance -----------------------------------------------------------------

CModel::CModel(const ModelMemCategorySet& categories, uint8_t memTag) : m_memTag(memTag), m_memCategories(categories) {
    ++s_liveCount;
    ++s_serial;
    m_waiter.owner = this;
    s_liveModels.Add(this);
    ModelGetLoadTrace(&m_createFile, &m_createLine);
    m_loadTrace.Assign(s_traceStack.Data(), s_traceStack.Count());
    CreationSite* site = FindSite(m_createFile, m_createLine);
    if (!site) {
        site = &s_sites.New();
        *site = {m_createFile, m_createLine, s_serial, 0};
    }
    ++site->live;
}

CModel::~CModel() {
    m_waiter.link.Unlink();
    ModelAnimDestroy(this);
    if (m_model && s_scenePort)
        s_scenePort->ModelRelease(m_model);
    for (const ModelBlitEntry& entry : m_blitTextures)
        for (GrTexture* texture : {entry.target, entry.source})
            if (texture && s_scenePort)
                s_scenePort->TextureRelease(texture);
    KitLocalPoseFree(m_localPose);
    KitWorldPoseFree(m_worldPose);
    for (ModelBankEntry* entry = m_animationBanks; entry;) {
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
    if (m_flags & MODEL_FLAG_LOAD_FINALIZED)
        --s_finalizedCount;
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
    const unsigned count = --m_refCount;
    if (!count)
        MemDelete(this);
    return count;
}

void CModel::UnregisterNotifier(IModelNotifier* notifier) {
    for (unsigned i = 0; i < m_notifiers.Count(); ++i)
        if (m_notifiers[i] == notifier) {
            m_notifiers.RemoveAt(i);
            return;
        }
}

bool CModel::IsReady(uint32_t) const { return (m_flags & MODEL_FLAG_LOAD_FINALIZED) != 0; }

void CModel::SetLoadFinalized(bool finalized) {
    const bool was = (m_flags & MODEL_FLAG_LOAD_FINALIZED) != 0;
    if (finalized == was)
        return;
    if (finalized)
        m_flags |= MODEL_FLAG_LOAD_FINALIZED | MODEL_FLAG_READY;
    else
        m_flags &= ~MODEL_FLAG_LOAD_FINALIZED;
    s_finalizedCount += finalized ? 1 : -1;
}

void CModel::SetTransform(const float transform[12]) {
    std::memcpy(m_transform, transform, sizeof(m_transform));
    m_flags |= MODEL_FLAG_TRANSFORM_CHANGED;
}

void CModel::TransformToKit(KitMatrix4* out) const {
    // Rows with the translation last become the kit's transposed layout.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out->m[col * 4 + row] = m_transform[row * 4 + col];
    out->m[3] = out->m[7] = out->m[11] = 0.0f;
    out->m[15] = 1.0f;
}

// ---- Creation and trace -----------------------------------------------------------

IModel* ModelCreateFromFile(const ModelCreateDesc& desc) {
    ASSERTMSG(!s_shutDown, "!ModelIsShutDown()");
    CModel* model = MemNew<CModel>(desc.categories.ids[0], desc.categories, desc.memTag);
    model->AddRef();
    model->LoadStart(desc, desc.flags | s_loadFlags);
    return model;
}

void ModelLoadTraceBegin(const char* file, unsigned line) { s_traceStack.Add({file, line}); }

void ModelLoadTraceEnd() {
    ASSERTMSG(s_traceStack.Count() > 0, "s_traceDepth");
    s_traceStack.Pop();
}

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
    if (ModelFileManagerExists()) {
        ModelFileManagerGet()->Update(flags & (MODEL_UPDATE_BLOCKING | MODEL_UPDATE_FINISH_BANKS));
        ModelFileManagerGet()->Tick(elapsed);
    }
    ModelAnimUpdate(dt);
    if (dt > 0.0f)
        ++s_frame;
}

uint32_t ModelFrameNumber() { return s_frame; }

void ModelStartup() {
    s_shutDown = false;
    KitSetAllocator(&ModelGrannyAllocate, &ModelGrannyFree);
    ModelRuntimeHandlers handlers;
    handlers.isShuttingDown = &HandlerShuttingDown;
    handlers.loadCancelled = &HandlerLoadCancelled;
    handlers.animationBanksReady = &HandlerFilesReady;
    handlers.finishAnimationBanks = &HandlerFinish;
    handlers.traceLocation = &HandlerTraceLocation;
    handlers.reportLeaks = &HandlerReportLeaks;
    ModelFileSetRuntimeHandlers(handlers);
    ModelFileManagerCreate();
}

void ModelShutdown() {
    ASSERTMSG(ModelFileManagerExists(), "s_fileManager");
    CModelFileManager* manager = ModelFileManagerGet();
    manager->WaitAll();
    manager->ReleaseAll();
    ModelAnimShutdown();
    s_shutDown = true;
    ModelFileManagerDestroy();  // reports leaked models
    KitSetAllocator(nullptr, nullptr);
    s_traceStack.Free();
    s_sites.Free();
    s_liveModels.Free();
}

unsigned ModelLogLeaks() {
    TArray<CreationSite> leaked;
    for (const CreationSite& site : s_sites)
        if (site.live)
            leaked.Add(site);
    // The site whose first model came last is reported first.
    std::sort(leaked.begin(), leaked.end(),
              [](const CreationSite& a, const CreationSite& b) { return a.firstSerial > b.firstSerial; });
    for (const CreationSite& site : leaked)
        LogPrintfA(LOG_ERROR, "Model leaked. Trace: \"%s\"(%u) refCount=%i", site.file, site.line,
                   static_cast<int>(site.live));
    if (!leaked.Count())
        return 0;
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

void* ModelGrannyAllocate(const char* file, unsigned line, size_t alignment, size_t size) {
    ASSERTMSG(size > 0 && size < GRANNY_MAX_BYTES, "bytes > 0 && bytes < TO_MB(16)");
    ASSERTMSG(alignment <= 128, "align <= 128");
    auto* block = static_cast<uint8_t*>(
        MemAlloc(1, size + alignment + GRANNY_HEADER, 0, false, file, line, MemCategoryGetModelGranny()));
    uintptr_t result = reinterpret_cast<uintptr_t>(block) + GRANNY_HEADER;
    if (alignment)
        result = (result + alignment - 1) / alignment * alignment;
    std::memcpy(reinterpret_cast<void*>(result - GRANNY_HEADER), &block, sizeof(block));
    return reinterpret_cast<void*>(result);
}

void ModelGrannyFree(void* address) {
    if (!address)
        return;
    void* block;
    std::memcpy(&block, static_cast<uint8_t*>(address) - GRANNY_HEADER, sizeof(block));
    MEM_FREE(block);
}
