// The model file manager: tables, pending and unused lists, the per-frame
// update within its budget, keep timers, purges, default textures and
// shutdown.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Set.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelFileInt.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Set by ModelFileManagerCreate and cleared by ModelFileManagerDestroy. The port, handlers and
// clock next to it have their own setters and keep their values when the manager goes.
CModelFileManager* s_fileManager = nullptr;
IModelRenderPort* s_port = nullptr;
ModelRuntimeHandlers s_handlers;
// Null selects the platform's performance counter. The frequency that follows is read only while
// this pointer is set.
int64_t (*s_clockTicks)() = nullptr;
int64_t s_clockFrequency = 0;

// Update turns this into clock ticks: at 10,000,000 ticks per second, 2 ms become 20,000 ticks.
constexpr int64_t FRAME_BUDGET_MS = 2;

// The keep set of PurgeUnused: a name's units (two bytes each, with the
// terminator) and then a token's eight bytes, low word first.
uint32_t PurgeHash(const char16_t* name, uint64_t token) {
    uint32_t h = HASH_SEED;
    for (size_t i = 0;; ++i) {
        // A null name hashes like an empty one. The zero unit goes into the hash before the loop
        // ends, which marks where the name stops and the token begins.
        const char16_t unit = name ? PackTextUnit(name, i) : 0;
        h = HashStep(h, static_cast<uint8_t>(unit));
        h = HashStep(h, static_cast<uint8_t>(unit >> 8));
        if (!unit)
            break;
    }
    // The low byte goes first, so token 0x0102 adds 02, then 01, then six zero bytes.
    for (unsigned i = 0; i < 8; ++i)
        h = HashStep(h, static_cast<uint8_t>(token >> (8 * i)));
    return h;
}

}  // namespace

// ---- Globals and seams ------------------------------------------------------

void ModelFileSetRenderPort(IModelRenderPort* port) { s_port = port; }
IModelRenderPort* ModelFileGetRenderPort() { return s_port; }
void ModelFileSetRuntimeHandlers(const ModelRuntimeHandlers& handlers) { s_handlers = handlers; }
const ModelRuntimeHandlers& ModelFileRuntime() { return s_handlers; }

void ModelFileSetClock(int64_t (*ticks)(), int64_t ticksPerSecond) {
    s_clockTicks = ticks;
    s_clockFrequency = ticksPerSecond;
}

// Both clock functions test the same pointer, so ticks from an installed clock are not combined
// with the platform's frequency.
int64_t ModelFileClockTicks() { return s_clockTicks ? s_clockTicks() : TimeGetPerfCounter(); }
int64_t ModelFileClockFrequency() { return s_clockTicks ? s_clockFrequency : TimeGetPerfFrequency(); }

ModelMemCategorySet ModelMemCategoriesDefault() {
    // The order counts, as users index the set: ids[0] is charged for pack data objects and ids[1]
    // is handed to the port for materials and their textures.
    return ModelMemCategorySet{{MemCategoryGetModelFileFormat(), MemCategoryGetModelTexUncat(),
                                MemCategoryGetModelGeoUncat(), MemCategoryGetModelPackfileUncat()}};
}

uint32_t ModelFileKeyTraits::Hash(const ModelFileKey& key) {
    // Eight bytes of pack address, eight of token and four of variant flags. Copying field by
    // field keeps struct padding out of the hash, so equal keys hash alike. The pack's address is
    // hashed, not its name.
    uint8_t bytes[20];
    const uint64_t pack = reinterpret_cast<uintptr_t>(key.packData);
    std::memcpy(bytes, &pack, 8);
    std::memcpy(bytes + 8, &key.token, 8);
    std::memcpy(bytes + 16, &key.variantFlags, 4);
    uint32_t h = HashBytes(bytes, sizeof bytes);
    return h ? h : HASH_ZERO_REPLACEMENT;
}

void ModelFileManagerCreate() {
    ASSERTMSG(!s_fileManager, "!s_fileManager");
    s_fileManager = MemNew<CModelFileManager>(MemCategoryGetModelFileFormat());
}

void ModelFileManagerDestroy() {
    ASSERTMSG(s_fileManager, "s_fileManager");
    // The pointer is cleared after the delete, so the leak handler and anything else the
    // destructor runs can still reach the manager through ModelFileManagerGet.
    MemDelete(s_fileManager);
    s_fileManager = nullptr;
    ModelMergeFreePools();
}

bool ModelFileManagerExists() { return s_fileManager != nullptr; }

CModelFileManager* ModelFileManagerGet() {
    ASSERTMSG(s_fileManager, "s_fileManager");
    return s_fileManager;
}

void ModelFileSetKeepTime(float seconds) { ModelFileManagerGet()->SetKeepTime(seconds); }

// ---- Construction and shutdown ----------------------------------------------

// The objects hold arrays, locks and heaps beside their links, which makes
// them other than standard-layout; without virtual functions or bases GCC
// places their members as it would a C struct's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
CModelFileManager::CModelFileManager() : m_fallbackHeap(4096, 1, MemCategoryGetModelFileFormat()) {
    // The tables and lists are intrusive: each finds its link by a byte offset inside the object.
    // With a link of its own for each container, a file can be in the table and in a list at the
    // same time without further allocation.
    m_packFileTable.Setup(64, static_cast<int>(offsetof(CModelFilePackData, m_tableLink)));
    m_fileTable.Setup(64, static_cast<int>(offsetof(CModelFile, m_tableLink)));
    m_preloadTable.Setup(16, static_cast<int>(offsetof(ModelFilePreload, m_tableLink)));
    m_pendingPackFiles.SetLinkOffset(static_cast<int>(offsetof(CModelFilePackData, m_pendingLink)));
    m_unusedPackFiles.SetLinkOffset(static_cast<int>(offsetof(CModelFilePackData, m_unusedLink)));
    m_pendingFiles.SetLinkOffset(static_cast<int>(offsetof(CModelFile, m_pendingLink)));
    m_unusedFiles.SetLinkOffset(static_cast<int>(offsetof(CModelFile, m_unusedLink)));
    m_bankWaiters.SetLinkOffset(static_cast<int>(offsetof(ModelBankWaiter, link)));
    m_pendingPreloads.SetLinkOffset(static_cast<int>(offsetof(ModelFilePreload, m_pendingLink)));
    BuildFallback();
}
#pragma GCC diagnostic pop

// Frees no files or packs itself; it reports what is left and asserts that the containers are
// empty. ReleaseAll has to run beforehand to clear the unused lists, and references still held by
// users show up here as leaks.
CModelFileManager::~CModelFileManager() {
    if (s_handlers.reportLeaks)
        s_handlers.reportLeaks();
    bool preloadLeaks = false;
    for (ModelFilePreload* preload = m_preloadTable.Head(); preload; preload = m_preloadTable.Next(preload)) {
        LogPrintfA(LOG_ERROR, "Model preload %S leaked. Trace: \"%s\"(%u)", preload->key.packData->Name(),
                   preload->traceFile, preload->traceLine);
        preloadLeaks = true;
    }
    // Raised once after the loop, so that each leaked preload is logged with its trace before the
    // failure is reported.
    if (preloadLeaks)
        ErrorAssertFailedFormat(__FILE__, __LINE__, "Model preload leaks detected.");
    for (CModelFile* file = m_fileTable.Head(); file; file = m_fileTable.Next(file))
        LogPrintfA(LOG_ERROR, "Model file %S leaked. refCount=%u", file->GetPackData()->Name(), file->RefCount());
    for (CModelFilePackData* pack = m_packFileTable.Head(); pack; pack = m_packFileTable.Next(pack))
        LogPrintfA(LOG_ERROR, "Model file pack data %S leaked. refCount=%u", pack->Name(), pack->RefCount());
    ASSERTMSG(!m_unusedFiles.Head(), "!m_unusedFiles.Head()");
    ASSERTMSG(!m_unusedPackFiles.Head(), "!m_unusedPackFiles.Head()");
    ASSERTMSG(!m_pendingFiles.Head(), "!m_pendingFiles.Head()");
    ASSERTMSG(!m_pendingPackFiles.Head(), "!m_pendingPackFiles.Head()");
    ASSERTMSG(!m_fileTable.Head(), "!m_fileTable.Head()");
    ASSERTMSG(!m_packFileTable.Head(), "!m_packFileTable.Head()");
}

// Without a handler the answer is no, and released files then go to the unused list for their keep
// time.
bool CModelFileManager::ShuttingDown() const { return s_handlers.isShuttingDown && s_handlers.isShuttingDown(); }

void CModelFileManager::WaitFiles(TList<CModelFile>& list) {
    for (;;) {
        bool all = true;
        for (CModelFile* file = list.Head(); file;) {
            // Read before the file advances, because a file that fails unlinks itself from the
            // pending list in ReleaseMaterials.
            CModelFile* next = list.Next(file);
            ASSERTMSG(file->m_loadStage != MODEL_STAGE_ERROR, "!m_loadStage == LOAD_STAGE_ERROR");
            // Waiting does not ask the port about materials: a file that has reached this stage is
            // declared ready at once, as StepMaterials does when blocking. Files made ready here
            // are neither unlinked nor announced to listeners; PassFiles does that.
            if (file->m_loadStage == MODEL_STAGE_MATERIAL_LOADING)
                file->m_loadStage = MODEL_STAGE_READY;
            else if (!file->IsReady())
                file->Advance(true);
            all = all && file->IsReady();
            file = next;
        }
        if (all)
            return;
        // Sleeps between rounds instead of spinning, since the remaining work may be running on
        // another thread, such as a queued merge.
        ThreadSleep(1);
    }
}

void CModelFileManager::WaitPackData(TList<CModelFilePackData>& list) {
    for (;;) {
        bool all = true;
        for (CModelFilePackData* pack = list.Head(); pack;) {
            CModelFilePackData* next = list.Next(pack);
            if (!pack->IsDone())
                pack->Advance(true);
            // The list's address tells the two uses apart. A finished pack leaves the pending list
            // through PackDataDone, which may drop its last reference, so the pack is not touched
            // afterwards. In the unused list a finished pack stays where it is.
            if (pack->IsDone() && &list == &m_pendingPackFiles)
                PackDataDone(pack);
            else
                all = all && pack->IsDone();
            pack = next;
        }
        if (all)
            return;
        ThreadSleep(1);
    }
}

void CModelFileManager::WaitAll() {
    // Files go first, since a blocking wait on a file also drives the pack data under it. The pack
    // passes then deal with whatever remains.
    WaitFiles(m_pendingFiles);
    WaitFiles(m_unusedFiles);
    WaitPackData(m_pendingPackFiles);
    WaitPackData(m_unusedPackFiles);
}

void CModelFileManager::ReleaseAll() {
    // Loads are finished before anything is deleted, because a queued merge still writes to its
    // pack data.
    WaitFiles(m_unusedFiles);
    WaitPackData(m_unusedPackFiles);
    // The loop ends because the file's destructor takes it off the unused list. Files go before
    // packs since each one holds a reference to its pack and gives it back on destruction.
    while (CModelFile* file = m_unusedFiles.Head())
        DestroyFile(file);
    while (CModelFilePackData* pack = m_unusedPackFiles.Head())
        DestroyPackData(pack);
    // Gives back the manager's own reference to each default texture. Clearing the pointers lets a
    // later request create the texture again.
    for (ModelTexture** texture : {&m_blankTexture, &m_checkerTexture}) {
        if (*texture && s_port)
            s_port->TextureRelease(*texture);
        *texture = nullptr;
    }
}

// ---- Requests ---------------------------------------------------------------

CModelFilePackData* CModelFileManager::GetPackData(const char16_t* name, const void* data, uint32_t size,
                                                   const ModelMemCategorySet& categories, uint8_t memTag) {
    // The name alone decides. If the pack exists, the data, size, categories and tag of this
    // request are ignored and the first request's stay in force.
    CModelFilePackData* pack = m_packFileTable.Find(name);
    if (!pack) {
        pack = MemNew<CModelFilePackData>(categories.ids[0], name, data, size, memTag, categories);
        m_packFileTable.Add(pack, StrHash(name));
        // An image already in memory is read on the spot. Without one the pack starts out unread
        // and is advanced from the pending list.
        if (data && size)
            pack->ReadImage(data, size);
    }
    // A pack that is already queued keeps its place, as InsertTail would move it to the back.
    if (!pack->IsDone() && !pack->m_pendingLink.IsLinked())
        m_pendingPackFiles.InsertTail(pack);
    return pack;
}

CModelFile* CModelFileManager::GetModelFile(const char16_t* name, const void* data, uint32_t size, uint64_t token,
                                            uint32_t variantFlags, uint32_t textureArgument,
                                            const ModelMemCategorySet& categories, uint8_t memTag) {
    CModelFilePackData* pack = GetPackData(name, data, size, categories, memTag);
    if (!pack)
        return nullptr;
    // The texture argument, categories and tag are not part of the key, so they take effect only
    // for the request that creates the file. No reference is added for the caller.
    const ModelFileKey key = {token, pack, variantFlags};
    CModelFile* file = m_fileTable.Find(key);
    if (!file) {
        file = MemNew<CModelFile>(MemCategoryGetModelFileFormat(), pack, token, variantFlags, textureArgument,
                                  categories, memTag);
        m_fileTable.Add(file);
    }
    if (!file->IsReady() && !file->m_pendingLink.IsLinked())
        m_pendingFiles.InsertTail(file);
    return file;
}

CModelFile* CModelFileManager::FindModelFile(const char16_t* name, uint64_t token, uint32_t variantFlags) const {
    // A lookup only: it creates nothing, queues nothing and adds no reference.
    CModelFilePackData* pack = m_packFileTable.Find(name);
    return pack ? m_fileTable.Find(ModelFileKey{token, pack, variantFlags}) : nullptr;
}

// ---- Update -----------------------------------------------------------------

void CModelFileManager::PackDataDone(CModelFilePackData* pack) {
    pack->m_pendingLink.Unlink();
    // The flag stands for one extra reference, taken when a merge is queued. Clearing it before
    // Release makes sure that reference is given back once; the pack may be gone after the call.
    if (pack->m_flags & MODEL_PACK_FLAG_PENDING_REF) {
        pack->m_flags &= ~MODEL_PACK_FLAG_PENDING_REF;
        pack->Release();
    }
}

void CModelFileManager::PassPackData(bool blocking, int64_t budget, int64_t* used) {
    const int64_t start = ModelFileClockTicks();
    // Marks one lap of the queue. With A, B and C pending and only B finishing, A moves to the
    // back, B leaves, C moves to the back, and A at the head again ends the pass.
    CModelFilePackData* firstMoved = nullptr;
    while (CModelFilePackData* pack = m_pendingPackFiles.Head()) {
        // The budget is tested before a step and not during it, so a single long Advance can
        // overrun. Blocking passes ignore both the budget and the lap mark.
        if (!blocking && (ModelFileClockTicks() - start >= budget || pack == firstMoved))
            break;
        if (!pack->IsDone())
            pack->Advance(blocking);
        if (pack->IsDone()) {
            PackDataDone(pack);
        } else {
            m_pendingPackFiles.InsertTail(pack);
            if (!firstMoved)
                firstMoved = pack;
            if (blocking && pack == m_pendingPackFiles.Head())
                break;  // the only one left waits for another file
        }
    }
    *used = ModelFileClockTicks() - start;
}

void CModelFileManager::PassFiles(bool blocking, int64_t budget) {
    const int64_t start = ModelFileClockTicks();
    CModelFile* firstMoved = nullptr;
    while (CModelFile* file = m_pendingFiles.Head()) {
        if (!blocking && (ModelFileClockTicks() - start >= budget || file == firstMoved))
            break;
        if (!file->IsReady()) {
            ASSERTMSG(file->m_loadStage != MODEL_STAGE_ERROR, "!m_loadStage == LOAD_STAGE_ERROR");
            file->Advance(blocking);
        }
        if (file->IsReady()) {
            // Unlinked before the listeners run, because a listener may release the file. Nothing
            // here touches the file after the notification.
            file->m_pendingLink.Unlink();
            file->NotifyListeners();
        } else {
            m_pendingFiles.InsertTail(file);
            if (!firstMoved)
                firstMoved = file;
            // Still at the head after moving to the back means it is alone, so another turn here
            // would not help. Control returns to Update, whose loop runs the packs again.
            if (blocking && file == m_pendingFiles.Head())
                break;
        }
    }
}

void CModelFileManager::PassBankWaiters(uint32_t flags, int64_t budget) {
    const int64_t start = ModelFileClockTicks();
    // Finishing banks lifts the time limit for this pass alone, without making the rest of the
    // update block.
    const bool unbounded = flags & (MODEL_UPDATE_BLOCKING | MODEL_UPDATE_FINISH_BANKS);
    for (ModelBankWaiter* model = m_bankWaiters.Head(); model;) {
        ModelBankWaiter* next = m_bankWaiters.Next(model);
        // A cancelled waiter is dropped without its finish call.
        if (s_handlers.loadCancelled && s_handlers.loadCancelled(model)) {
            model->link.Unlink();
        } else if (s_handlers.animationBanksReady && s_handlers.animationBanksReady(model)) {
            // Out of the list first: finishing may end the model.
            model->link.Unlink();
            s_handlers.finishAnimationBanks(model, flags & MODEL_UPDATE_BLOCKING);
            // Tested only after a finish, so at least one ready waiter gets through per pass
            // however small the budget. Polling waiters that are not ready is not limited.
            if (!unbounded && ModelFileClockTicks() - start >= budget)
                return;
        }
        model = next;
    }
}

void CModelFileManager::PassPreloads() {
    for (ModelFilePreload* preload = m_pendingPreloads.Head(); preload;) {
        // Read first, in case FinishPreload takes this preload out of the list.
        ModelFilePreload* next = m_pendingPreloads.Next(preload);
        if (preload->modelFile->IsReady())
            FinishPreload(preload);
        preload = next;
    }
}

void CModelFileManager::Update(uint32_t flags) {
    const bool blocking = flags & MODEL_UPDATE_BLOCKING;
    const int64_t budget = ModelFileClockFrequency() * FRAME_BUDGET_MS / 1000;
    // Packs come before the files that need them, and files before the preloads that wait for
    // them, so one update can carry an item through several stages. A blocking update repeats
    // until both pending lists are empty.
    do {
        int64_t used = 0;
        // Packs may take half the budget and files get what is left: with 20,000 ticks, packs that
        // stop after 3,000 leave 17,000. The bank waiters start again with a full budget.
        PassPackData(blocking, budget / 2, &used);
        PassFiles(blocking, budget - used);
        PassBankWaiters(flags, budget);
        PassPreloads();
    } while (blocking && (m_pendingFiles.Head() || m_pendingPackFiles.Head()));
}

// ---- Keep timers and purges -------------------------------------------------

void CModelFileManager::Tick(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0f))
        return;
    for (CModelFile* file = m_unusedFiles.Head(); file;) {
        CModelFile* next = m_unusedFiles.Next(file);
        file->m_keepTimer -= seconds;
        // With a keep time of 5 and ticks of 2 seconds the timer runs 3, 1, -1, and the file goes
        // on the third tick. One that is still loading stays, and goes on the first tick after it
        // is ready.
        if (file->m_keepTimer <= 0.0f && file->IsReady())
            DestroyFile(file);
        file = next;
    }
    for (CModelFilePackData* pack = m_unusedPackFiles.Head(); pack;) {
        CModelFilePackData* next = m_unusedPackFiles.Next(pack);
        pack->m_keepTimer -= seconds;
        if (pack->m_keepTimer <= 0.0f && pack->IsDone())
            DestroyPackData(pack);
        pack = next;
    }
}

void CModelFileManager::SetKeepTime(float seconds) {
    m_keepTime = seconds;
    // A shorter time applies to objects already waiting, while a longer one helps only those
    // released later. With timers of 10 and 3, a new time of 5 gives 5 and 3.
    for (CModelFile* file = m_unusedFiles.Head(); file; file = m_unusedFiles.Next(file))
        if (file->m_keepTimer > seconds)
            file->m_keepTimer = seconds;
    for (CModelFilePackData* pack = m_unusedPackFiles.Head(); pack; pack = m_unusedPackFiles.Next(pack))
        if (pack->m_keepTimer > seconds)
            pack->m_keepTimer = seconds;
}

void CModelFileManager::PurgeUnused(const char16_t* const* names, const uint64_t* tokens, unsigned count) {
    // Holds hashes rather than names. A collision can therefore only keep a file too many, not
    // destroy one that was asked for. Without a token array each name counts with token 0.
    TSetBasic<uint32_t> keep;
    for (unsigned i = 0; i < count; ++i)
        keep.Add(PurgeHash(names[i], tokens ? tokens[i] : 0));
    for (CModelFile* file = m_unusedFiles.Head(); file;) {
        CModelFile* next = m_unusedFiles.Next(file);
        if (file->IsReady() && !keep.Contains(PurgeHash(file->GetPackData()->Name(), file->Token())))
            DestroyFile(file);
        file = next;
    }
    for (CModelFilePackData* pack = m_unusedPackFiles.Head(); pack;) {
        CModelFilePackData* next = m_unusedPackFiles.Next(pack);
        // Packs are looked up with token 0, so a name listed with another token keeps the matching
        // file but does not by itself keep an unused pack.
        if (pack->IsDone() && !keep.Contains(PurgeHash(pack->Name(), 0)))
            DestroyPackData(pack);
        pack = next;
    }
}

// Deleting is enough, because the file's destructor takes it out of the table and the lists.
void CModelFileManager::DestroyFile(CModelFile* file) { MemDelete(file); }
void CModelFileManager::DestroyPackData(CModelFilePackData* pack) { MemDelete(pack); }

unsigned CModelFileManager::PendingPackCount() const {
    // Counted by walking the list, so the cost grows with its length; the same holds for the three
    // counts below.
    unsigned n = 0;
    for (CModelFilePackData* p = m_pendingPackFiles.Head(); p; p = m_pendingPackFiles.Next(p))
        ++n;
    return n;
}
unsigned CModelFileManager::PendingFileCount() const {
    unsigned n = 0;
    for (CModelFile* f = m_pendingFiles.Head(); f; f = m_pendingFiles.Next(f))
        ++n;
    return n;
}
unsigned CModelFileManager::UnusedPackCount() const {
    unsigned n = 0;
    for (CModelFilePackData* p = m_unusedPackFiles.Head(); p; p = m_unusedPackFiles.Next(p))
        ++n;
    return n;
}
unsigned CModelFileManager::UnusedFileCount() const {
    unsigned n = 0;
    for (CModelFile* f = m_unusedFiles.Head(); f; f = m_unusedFiles.Next(f))
        ++n;
    return n;
}

// ---- Default textures and bank waiters --------------------------------------

ModelTexture* CModelFileManager::GetBlankTexture() {
    // Made on first use from a single zero texel. The manager keeps the reference from creation
    // and each caller gets another one to release. Without a port the result is null.
    if (!m_blankTexture && s_port) {
        const uint32_t texel = 0;
        const uint32_t* levels[] = {&texel};
        m_blankTexture = s_port->TextureCreateFromBits(1, 1, MODEL_TEXTURE_ARGB8888, 1, levels, 0x400,
                                                       MemCategoryGetModelTexUncat());
    }
    if (m_blankTexture)
        s_port->TextureAddRef(m_blankTexture);
    return m_blankTexture;
}

ModelTexture* CModelFileManager::GetCheckerTexture() {
    if (!m_checkerTexture && s_port) {
        // Squares of 16 texels at every level of the full chain of 512.
        constexpr uint32_t SIDE = 512;
        // 512 >> 9 is 1, so ten levels reach from 512 down to a single texel.
        constexpr uint32_t LEVELS = 10;
        TArray<uint32_t> texels[LEVELS];
        const uint32_t* levels[LEVELS];
        for (uint32_t n = 0; n < LEVELS; ++n) {
            const uint32_t side = SIDE >> n;
            texels[n].SetCount(side * side);
            // Bit 16 of j ^ k is set when exactly one coordinate lies in an odd square: (16, 0) is
            // white, while (0, 0) and (16, 16) are zero. Levels of side 16 and smaller have no odd
            // squares and come out entirely zero.
            for (uint32_t k = 0; k < side; ++k)
                for (uint32_t j = 0; j < side; ++j)
                    texels[n][k * side + j] = ((j ^ k) & 16) ? 0xFFFFFFFFu : 0u;
            levels[n] = texels[n].Data();
        }
        m_checkerTexture = s_port->TextureCreateFromBits(SIDE, SIDE, MODEL_TEXTURE_XRGB8888, LEVELS, levels, 0x400,
                                                         MemCategoryGetModelTexUncat());
    }
    if (m_checkerTexture)
        s_port->TextureAddRef(m_checkerTexture);
    return m_checkerTexture;
}

void CModelFileManager::AppendBankWaiter(ModelBankWaiter* model) {
    ASSERTMSG(model, "node != existingNode");
    // PassBankWaiters walks from the head, so appended models are polled after those already
    // waiting and prepended ones before them.
    m_bankWaiters.InsertTail(model);
}
void CModelFileManager::PrependBankWaiter(ModelBankWaiter* model) {
    ASSERTMSG(model, "node != existingNode");
    m_bankWaiters.InsertHead(model);
}
void CModelFileManager::RemoveBankWaiter(ModelBankWaiter* model) {
    ASSERTMSG(model, "node");
    // Works through the model's own link, so the list is not searched.
    model->link.Unlink();
}
