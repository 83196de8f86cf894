/*
 * Divides a map into square blocks and streams their pack files around a moving focus point, or on
 * demand through pins. A context owns a grid of records; each record opens its file, polls the
 * read and hands it to a loader, whose job worker checks the image and turns it into a pack. Reads
 * advance only when polled, so UpdateFocus or GetLoadProgress has to be called repeatedly. A block
 * whose file is missing or unusable gets an empty pack instead of an error. Listeners hear of
 * blocks entering and leaving the window and of pinned blocks that finish outside it.
 */
#include "Engine/Map/Block/Block.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatTerrain.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"

namespace {

// Relaxed order is enough: the flag only switches log lines and no other data is published through
// it.
std::atomic<bool> s_blockLog{false};

bool BlockLogOn() { return s_blockLog.load(std::memory_order_relaxed); }

constexpr PackVersion BTRN_VERSIONS[] = {{PACK_BLOCK_TERRAIN_V0, nullptr, 0}};
constexpr PackFilter BLOCK_FILTERS[] = {{MAP_CHUNK_BTRN, 1, BTRN_VERSIONS}};

// Stands in for a file that is absent or refused. It carries the file type the block would have
// had, so a loaded record holds a pack of the right kind.
IPackFile* EmptyBlockPack(unsigned blockType, unsigned project) {
    return PackFileCreateEmpty(BlockFileType(blockType, project));
}

// A block file name from the map file stays below the art root: a rooted
// name or one that climbs with ".." is refused.
bool IsPlainRelativeName(const char16_t* name) {
    // The colon test refuses drive names wherever they stand, and ".." counts only as a whole
    // component: "a/../b" is refused, while "a..b" and "..a" pass.
    if (!name[0] || !PathIsRelative(name) || PathIsSlash(name[0]))
        return false;
    for (const char16_t* p = name; *p; ++p) {
        if (*p == u':')
            return false;
        const bool componentStart = p == name || PathIsSlash(p[-1]);
        if (componentStart && p[0] == u'.' && p[1] == u'.' && (!p[2] || PathIsSlash(p[2])))
            return false;
    }
    return true;
}

// The block file as the log names it: an archive name by its file id.
void BlockFileLabel(const char16_t* name, char16_t* out, unsigned chars) {
    if (const uint32_t id = FileConvertPathToId(name, nullptr))
        StrPrintf(out, chars, u"archive file %u", id);
    else
        StrCopy(out, name, chars);
}

// Blocks along one axis: the ceiling of extent / BLOCK_SIZE; false when the
// extent is not a usable size.
bool AxisBlocks(float extent, uint32_t* blocks) {
    // An extent of 2.5 blocks gives 3 and an extent of 0 gives 0, which is accepted. The range
    // test is written as a negation so that NaN, for which both comparisons are false, is refused
    // too. The output is written only on success.
    const float count = std::ceil(extent / BLOCK_SIZE);
    if (!(count >= 0 && count <= static_cast<float>(BLOCK_DIMS_MAX)))
        return false;
    *blocks = static_cast<uint32_t>(count);
    return true;
}

// A block index from an offset in blocks, held in float to [0, limit] before
// the conversion: a map or query rectangle far out (or not a number) must not
// make a value no index can hold.
uint32_t BlockIndex(float blocks, uint32_t limit) {
    // With a limit of 3, an offset of 2.7 gives 2, 9 gives 3, and -1 or NaN gives 0. The limit
    // itself is a possible result, so callers pass the last index or the exclusive end, whichever
    // they need.
    const float top = static_cast<float>(limit);
    if (!(blocks > 0))
        return 0;
    return blocks < top ? static_cast<uint32_t>(blocks) : limit;
}

}  // namespace

// ---- Loads --------------------------------------------------------------------

// Why a block file gave an empty block.
enum class BlockLoadFault : uint8_t { NONE, UNREADABLE, WRONG_KIND, DAMAGED };

// A block file whose read is done, checked and opened as a pack on a worker
// of the job manager. The record that started it takes the pack once the
// job is done; a record that no longer wants it leaves it to the loader.
class CBlockLoad {
public:
    // Takes over the read handle; Run releases it, on the worker or in place.
    CBlockLoad(CFileHandle* read, unsigned blockType, unsigned project)
        : m_read(read), m_blockType(blockType), m_project(project) {}

    void Run();
    // A load without a job was run inside Start and is complete. Otherwise the acquire pairs with
    // the end of the job, so the pack, fault and file type written by the worker may be read once
    // this returns true, and not before.
    bool IsDone() const { return !m_job || (AtomicLoadAcquire(&m_job->header.state) & JOB_STATE_DONE); }

    CFileHandle* m_read;
    unsigned m_blockType;
    unsigned m_project;
    // One reference, held for whoever collects the load: CBlockRecord::Load takes it, or Reclaim
    // releases it. Finish does not touch it.
    IPackFile* m_pack = nullptr;
    BlockLoadFault m_fault = BlockLoadFault::NONE;
    uint32_t m_fileType = 0;
    JmGroup* m_group = nullptr;
    JmJob* m_job = nullptr;
    // Set and read on the map's thread alone; the worker runs to its end regardless.
    bool m_abandoned = false;
};

// Leaves either a pack or a fault, never both. It does not report the fault itself: the record
// does so later on the map's thread, where the block's name and coordinates are known.
void CBlockLoad::Run() {
    uint32_t size = 0;
    const void* image = FileLock(m_read, &size);
    if (!image) {
        m_fault = BlockLoadFault::UNREADABLE;
    } else {
        m_fileType = PackFileGetType(size, image);
        // A file type of 0 means the image was not recognised, so it is not decoded; the two NONE
        // values then make the test below fail. For a map of block type 2, files of type 0 and 2
        // are accepted and type 1 is refused.
        const unsigned blockType = m_fileType ? BlockFileBlockType(m_fileType) : MAP_TYPE_NONE;
        const unsigned project = m_fileType ? BlockFileProject(m_fileType) : MAP_PROJECT_NONE;
        // Block type 0 serves maps of every block type.
        if (blockType < MAP_TYPE_NONE && (blockType == 0 || blockType == m_blockType) && project == m_project) {
            m_pack = PackFileCreate(0, size, image);
            if (m_pack)
                BlockPrepareChunks(m_pack);
            else
                m_fault = BlockLoadFault::DAMAGED;
        } else {
            // A recognised type that does not fit this map is the wrong kind; an unrecognised
            // image counts as damaged.
            m_fault = m_fileType ? BlockLoadFault::WRONG_KIND : BlockLoadFault::DAMAGED;
        }
        FileUnlock(m_read, image);
    }
    // Reached on every path, failed lock included, because the record gave up its handle when it
    // started the load.
    FileHandleRelease(m_read);
    m_read = nullptr;
}

namespace {

void BlockLoadProc(JmJob* job) { (*job->Data<CBlockLoad*>())->Run(); }

}  // namespace

// The module's loads in flight. Only the map's thread starts, takes and
// reclaims them; without job workers a load runs where it is started.
class CBlockLoader {
public:
    // Reclaim passes over loads that are not abandoned, even here, so the records must be
    // destroyed first: their Unload abandons what they still have in flight.
    ~CBlockLoader() { Reclaim(true); }

    CBlockLoad* Start(CFileHandle* read, unsigned blockType, unsigned project) {
        CBlockLoad* load = MemNew<CBlockLoad>(MemCategoryGetMapAssets(), read, blockType, project);
        m_loads.Add(load);
        // Without workers nobody would pick up a job. The load is complete on return, with job and
        // group left null, and the same Poll that started it can collect it.
        if (!JmGetThreadCount()) {
            load->Run();
            return load;
        }
        // The job's data is just a pointer to the load, so the load has to outlive the job. Finish
        // therefore waits for the group and frees the job before deleting the load.
        load->m_job = JmJobAlloc();
        JmJobReset(load->m_job, BlockLoadProc, 0);
        *load->m_job->Data<CBlockLoad*>() = load;
        load->m_group = JmGroupCreate();
        JmGroupAddJob(load->m_group, load->m_job);
        return load;
    }
    // After the record took the pack.
    void Finish(CBlockLoad* load) {
        if (load->m_group)
            JmGroupWaitAndFree(load->m_group);  // the job is done: returns at once
        if (load->m_job)
            JmJobFree(load->m_job);
        for (unsigned i = 0; i < m_loads.Count(); ++i) {
            if (m_loads[i] == load) {
                // The order of the list has no meaning, so the last entry fills the gap.
                m_loads[i] = m_loads[m_loads.Count() - 1];
                m_loads.SetCount(m_loads.Count() - 1);
                break;
            }
        }
        MemDelete(load);
    }
    // The record may drop a load while a worker is still writing to it, so it is only marked here
    // and freed by a Reclaim that finds it done.
    void Abandon(CBlockLoad* load) {
        load->m_abandoned = true;
        Reclaim(false);
    }
    // Frees the abandoned loads that are done (all, waiting, at teardown).
    void Reclaim(bool all) {
        for (unsigned i = 0; i < m_loads.Count();) {
            CBlockLoad* load = m_loads[i];
            if (!load->m_abandoned || !(all || load->IsDone())) {
                ++i;
                continue;
            }
            // Waiting comes before the look at m_pack: at teardown the job may still be running
            // and could yet create one. The group is then nulled so that Finish does not wait on a
            // freed group.
            if (load->m_group)
                JmGroupWaitAndFree(load->m_group);
            load->m_group = nullptr;
            if (load->m_pack)
                load->m_pack->Release();
            // Finish moves the last load into this slot, so the index stays where it is and the
            // moved load is examined next.
            Finish(load);
        }
    }

    // The module's blocks holding data, kept by the records as they load
    // and unload.
    void CountLoaded(int change) { m_loaded += change; }
    unsigned GetLoaded() const { return static_cast<unsigned>(m_loaded); }

private:
    TArray<CBlockLoad*> m_loads;
    int m_loaded = 0;
};

void BlockSetLogging(bool on) { s_blockLog.store(on, std::memory_order_relaxed); }

// Run calls this on the worker, so a record receives a pack that has already been filtered.
void BlockPrepareChunks(IPackFile* pack) { pack->Filter(1, BLOCK_FILTERS, nullptr); }

// For a map file foo in directory maps, block {3, 12} lands in maps, foo, Blocks as
// foo_block_0003_0012.tblock. The final step strips the art root, since Open adds it again.
void BlockMakeFileName(const char16_t* mapName, Coord2u block, char16_t* out, unsigned chars) {
    char16_t dir[PATH_MAX_CHARS];
    char16_t base[PATH_MAX_CHARS];
    char16_t fileName[PATH_MAX_CHARS];
    PathGetDirectory(dir, mapName, PATH_MAX_CHARS);
    PathGetFileName(fileName, mapName, PATH_MAX_CHARS);
    PathRemoveExtension(base, nullptr, fileName, PATH_MAX_CHARS, 0);
    char16_t blockName[PATH_MAX_CHARS];
    StrPrintf(blockName, PATH_MAX_CHARS, u"%s_block_%04u_%04u.tblock", base, block.x, block.y);
    char16_t path[PATH_MAX_CHARS];
    PathJoin(path, dir, base, PATH_MAX_CHARS);
    PathJoin(path, path, u"Blocks", PATH_MAX_CHARS);
    PathJoin(path, path, blockName, PATH_MAX_CHARS);
    ArtRootStripPath(path, chars, out);
}

// ---- Records ----------------------------------------------------------------

CBlockRecord::CBlockRecord(CBlockLoader* loader, Coord2u coord, unsigned blockType, unsigned project,
                           const char16_t* name, uint32_t flags)
    : m_loader(loader), m_flags(flags), m_blockType(blockType), m_project(project), m_coord(coord) {
    StrCopy(m_name, name, BLOCK_NAME_CHARS);
}

CBlockRecord::~CBlockRecord() {
    // A pin promises its holder that the data stays; destroying the record would break that
    // promise.
    ASSERTMSG(!m_pinCount, "!m_pinCount");
    Unload();
}

// Starts the read and returns without waiting for it. On success m_read is set, otherwise
// m_openError is.
void CBlockRecord::Open() {
    // A name that encodes an archive file id is the archive's file, as it
    // stands; the art root does not apply to it.
    char16_t path[PATH_MAX_CHARS];
    if (FileConvertPathToId(m_name, nullptr)) {
        StrCopy(path, m_name, PATH_MAX_CHARS);
    } else {
        // Names from the map file's block list are outside input; names made
        // from the map's own path are not.
        if (!(m_flags & FLAG_KEEP) && !IsPlainRelativeName(m_name)) {
            DataCheckFailed(__FILE__, __LINE__, "block [%u, %u]: file name leaves the art root", m_coord.x,
                            m_coord.y);
            m_openError = FILE_OPEN_ERROR_NOT_FOUND;
            return;
        }
        ArtRootMakePath(m_name, PATH_MAX_CHARS, path);
    }
    unsigned error = 0;
    m_read = FileOpenHandle(path, FILE_OPEN_FLAG_READ, &error);
    if (m_read)
        return;
    // The stored error must not be 0, because a nonzero value is what tells Request and Pin that
    // the file was tried. They then go straight to the empty pack, without opening or reporting
    // the file again.
    m_openError = error ? error : FILE_OPEN_ERROR_NOT_FOUND;
    // A map without block files leaves the blocks named after it missing;
    // a file its block list names is expected.
    if (!(m_flags & FLAG_KEEP)) {
        char16_t label[BLOCK_NAME_CHARS];
        BlockFileLabel(m_name, label, BLOCK_NAME_CHARS);
        DataCheckFailed(__FILE__, __LINE__, "block [%u, %u]: %s could not be opened (error %u): the block is empty",
                        m_coord.x, m_coord.y, label, m_openError);
    }
}

// Called when the block enters the window. If a pin already loaded it or started its read, only
// the flag changes, which keeps a later Unpin from unloading it. If the file cannot be opened, the
// empty pack is set before this returns.
void CBlockRecord::Request() {
    m_flags |= FLAG_IN_WINDOW;
    if (m_data || IsReading())
        return;
    if (!m_openError)
        Open();
    if (!m_read)
        Load();
}

// Moves the block on by one stage: finished read to load, finished load to pack. Calling it with
// nothing in flight does nothing, so the window and the pinned list may both poll the same record.
void CBlockRecord::Poll() {
    unsigned status = 0;
    // A finished read is handed to a worker, which opens the pack; the
    // frame after it is done takes it.
    if (m_read && FileIsReadDone(m_read, true, &status)) {
        m_load = m_loader->Start(m_read, m_blockType, m_project);
        m_read = nullptr;
    }
    if (m_load && m_load->IsDone())
        Load();
}

// Expects either a load that is done or none at all; none means that there was no file to read. In
// both cases the record ends up holding a pack and is counted as loaded, whether the pack is empty
// or not.
void CBlockRecord::Load() {
    if (!m_load) {
        m_data = EmptyBlockPack(m_blockType, m_project);
    } else {
        // The member is cleared first because Finish deletes the load.
        CBlockLoad* load = std::exchange(m_load, nullptr);
        char16_t label[BLOCK_NAME_CHARS];
        BlockFileLabel(m_name, label, BLOCK_NAME_CHARS);
        switch (load->m_fault) {
        case BlockLoadFault::NONE:
            break;
        case BlockLoadFault::UNREADABLE:
            DataCheckFailed(__FILE__, __LINE__, "block [%u, %u]: %s could not be read: the block is empty",
                            m_coord.x, m_coord.y, label);
            break;
        case BlockLoadFault::WRONG_KIND:
            DataCheckFailed(__FILE__, __LINE__,
                            "block [%u, %u]: %s is of file type %08x, not a block of this map: the block is empty",
                            m_coord.x, m_coord.y, label, load->m_fileType);
            break;
        case BlockLoadFault::DAMAGED:
            DataCheckFailed(__FILE__, __LINE__, "block [%u, %u]: %s is damaged: the block is empty", m_coord.x,
                            m_coord.y, label);
            break;
        }
        // The load's reference passes to the record here, without a further count, and Unload
        // releases it.
        m_data = load->m_pack ? load->m_pack : EmptyBlockPack(m_blockType, m_project);
        m_loader->Finish(load);
    }
    m_loader->CountLoaded(1);
    if (BlockLogOn())
        LogPrintf(1, u"Loaded block [%u, %u]", m_coord.x, m_coord.y);
}

// Only the first pin can start anything; further pins just raise the count. The data may still be
// absent on return, so the caller has to check for it or wait for OnPinnedBlockLoaded.
void CBlockRecord::Pin() {
    if (m_pinCount++ == 0 && !m_data) {
        if (!IsReading() && !m_openError)
            Open();
        // Never waits: a read or load not finished yet is picked up by a
        // later poll; with nothing to read the empty pack comes at once.
        if (IsReading())
            Poll();
        else
            Load();
    }
    if (BlockLogOn())
        LogPrintf(1, u"Pinned block [%u, %u] (count = %u)", m_coord.x, m_coord.y, m_pinCount);
}

void CBlockRecord::Unpin() {
    ASSERTMSG(m_pinCount > 0, "m_pinCount > 0");
    --m_pinCount;
    if (BlockLogOn())
        LogPrintf(1, u"Unpinned block [%u, %u] (count = %u)", m_coord.x, m_coord.y, m_pinCount);
    // A block in the window stays until Release. A FLAG_KEEP block stays loaded at a count of
    // zero, so pinning it again does not read the file again.
    if (!m_pinCount && !(m_flags & (FLAG_KEEP | FLAG_IN_WINDOW)))
        Unload();
}

// Called when the block leaves the window. A pinned block keeps its data or its read, and the last
// Unpin unloads it, now that the window flag is gone.
void CBlockRecord::Release() {
    m_flags &= ~FLAG_IN_WINDOW;
    if (!m_pinCount)
        Unload();
}

// May be called in any state: with a read open, a load on a worker, a pack held or nothing at all.
// The state is noted first for the log line, since the steps below clear it. m_openError is kept,
// so a file that failed is not tried again.
void CBlockRecord::Unload() {
    const bool had = m_data || IsReading();
    if (m_read) {
        FileHandleRelease(m_read);
        m_read = nullptr;
    }
    if (m_load) {
        m_loader->Abandon(m_load);
        m_load = nullptr;
    }
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
        m_loader->CountLoaded(-1);
    }
    if (had && BlockLogOn())
        LogPrintf(1, u"Unloaded block [%u, %u]", m_coord.x, m_coord.y);
}

// ---- The module ---------------------------------------------------------------

CBlockContext::CBlockContext(CMap* map, const MapRect& mapRect)
    : m_mapType(map->GetMapType()),
      m_project(map->GetProject()),
      m_mapRect(mapRect),
      m_loader(MemNew<CBlockLoader>(MemCategoryGetMapAssets())) {
    // Filled locally so that a rectangle usable on only one axis does not leave half a grid in
    // m_blockDims.
    Coord2u dims = {0, 0};
    if (DATA_CHECK_OK(AxisBlocks(mapRect.x1 - mapRect.x0, &dims.x) && AxisBlocks(mapRect.y1 - mapRect.y0, &dims.y),
                      "blocks: map rectangle %f x %f has no block grid", mapRect.x1 - mapRect.x0,
                      mapRect.y1 - mapRect.y0))
        m_blockDims = dims;
}

CBlockContext::~CBlockContext() {
    // The records go before the loader because their destructors abandon loads in it and lower its
    // count.
    DestroyRecords();
    MemDelete(m_loader);  // waits for the loads the records left
    ASSERTMSG(!m_listeners.Count(), "!m_listeners.Count()");
}

// The pinned list holds bare pointers to the records, so it is emptied before they are deleted.
void CBlockContext::DestroyRecords() {
    m_pinnedReads.Clear();
    for (CBlockRecord* record : m_records)
        MemDelete(record);
    m_records.Clear();
}

// Replaces the grid derived from the map rectangle with the one stored in the chunk. Returns false
// if the chunk is absent or its counts disagree, leaving the earlier grid and records as they
// were.
bool CBlockContext::LoadChunk(IPackFile* pack) {
    const auto* chunk =
        static_cast<const PackMapBlock*>(MapLockChunk(pack, MAP_CHUNK_BLOC, MAP_BLOC_VERSION, sizeof(PackMapBlock)));
    if (!chunk)
        return false;
    const Coord2u dims = {chunk->blockDims[0], chunk->blockDims[1]};
    // The loops below index the record array by these dimensions, so the product must match the
    // record count exactly: 4 x 3 blocks need 12 records. It is formed in 64 bits so that it
    // cannot wrap into a false match.
    const bool accepted =
        DATA_CHECK_OK(dims.x <= BLOCK_DIMS_MAX && dims.y <= BLOCK_DIMS_MAX &&
                          uint64_t{dims.x} * dims.y == chunk->blockRecordCount,
                      "bloc: %u records for %u x %u blocks", chunk->blockRecordCount, dims.x, dims.y);
    if (accepted) {
        DestroyRecords();
        m_blockDims = dims;
        m_records.GrowFor(chunk->blockRecordCount);
        for (uint32_t y = 0; y < dims.y; ++y) {
            for (uint32_t x = 0; x < dims.x; ++x) {
                char16_t name[BLOCK_NAME_CHARS];
                PackTextCopy(chunk->blockRecordArray[x + dims.x * y].filename, name, BLOCK_NAME_CHARS);
                m_records.Add(MemNew<CBlockRecord>(MemCategoryGetMapAssets(), m_loader, Coord2u{x, y}, m_mapType,
                                                   m_project, name, 0u));
            }
        }
        // Turns on streaming by focus. Records made by MakeNamedRecords leave this unset and load
        // only when pinned.
        m_usingBlocks = true;
    }
    pack->UnlockChunk(MAP_CHUNK_BLOC);
    return accepted;
}

// Uses the grid already in m_blockDims and adds the records row by row, the order Record relies
// on. Nothing is opened until a block is pinned.
void CBlockContext::MakeNamedRecords(const char16_t* mapName) {
    DestroyRecords();
    m_records.GrowFor(m_blockDims.x * m_blockDims.y);
    for (uint32_t y = 0; y < m_blockDims.y; ++y) {
        for (uint32_t x = 0; x < m_blockDims.x; ++x) {
            char16_t name[BLOCK_NAME_CHARS];
            BlockMakeFileName(mapName, {x, y}, name, BLOCK_NAME_CHARS);
            m_records.Add(MemNew<CBlockRecord>(MemCategoryGetMapAssets(), m_loader, Coord2u{x, y}, m_mapType,
                                               m_project, name, CBlockRecord::FLAG_KEEP));
        }
    }
}

unsigned CBlockContext::GetLoadedCount() const { return m_loader->GetLoaded(); }

// Row by row: in a grid 4 wide, block {2, 1} is entry 6. There is no bounds check here; GetRecord
// is the form for coordinates that may lie outside or for a context without records.
CBlockRecord* CBlockContext::Record(Coord2u block) const { return m_records[block.x + m_blockDims.x * block.y]; }

const CBlockRecord* CBlockContext::GetRecord(Coord2u block) const {
    if (block.x >= m_blockDims.x || block.y >= m_blockDims.y || !m_records.Count())
        return nullptr;
    return Record(block);
}

// Each call needs a matching UnpinBlock. The record is returned even if its data has not arrived
// yet.
CBlockRecord* CBlockContext::PinBlock(Coord2u block) {
    ASSERTMSG(block.x < m_blockDims.x, "blockCoord.x < m_blockDims.x");
    ASSERTMSG(block.y < m_blockDims.y, "blockCoord.y < m_blockDims.y");
    ASSERTMSG(m_records.Count(), "m_records.Count()");
    CBlockRecord* record = Record(block);
    record->Pin();
    WatchPinnedRead(record);
    return record;
}

// FLAG_POLLED marks membership in the list, so a block pinned several times during one read is
// added once.
void CBlockContext::WatchPinnedRead(CBlockRecord* record) {
    // A read the window does not poll is polled from the pinned list.
    if (record->IsReading() && !(record->m_flags & (CBlockRecord::FLAG_IN_WINDOW | CBlockRecord::FLAG_POLLED))) {
        record->m_flags |= CBlockRecord::FLAG_POLLED;
        m_pinnedReads.Add(record);
    }
}

// Also frees the abandoned loads that have finished since the last call, so they do not pile up
// until teardown.
void CBlockContext::PollPinnedReads() {
    m_loader->Reclaim(false);
    for (unsigned i = 0; i < m_pinnedReads.Count();) {
        CBlockRecord* record = m_pinnedReads[i];
        record->Poll();
        if (record->IsReading()) {
            ++i;
            continue;
        }
        // The entry is taken out before the listeners are told, so a callback that pins another
        // block can append to the list. The index stays put because the last entry has moved into
        // this slot.
        record->m_flags &= ~CBlockRecord::FLAG_POLLED;
        m_pinnedReads[i] = m_pinnedReads[m_pinnedReads.Count() - 1];
        m_pinnedReads.SetCount(m_pinnedReads.Count() - 1);
        // A block unpinned during its read has neither data nor a read left, so it leaves the list
        // without a notification.
        if (record->IsLoaded())
            NotifyPinnedLoaded(record->GetCoord());
    }
}

float CBlockContext::GetLoadProgress() {
    // The blocks around the focus are what a player needs first; the rest of
    // the map streams in while it is played.
    if (!m_usingBlocks)
        return 1.0f;
    const BlockRange& w = m_window;
    if (w.x0 >= w.x1 || w.y0 >= w.y1)
        return 1.0f;
    // Moves the reads on before counting, so a caller that only asks for progress still gets
    // there. Listeners may be called from inside this.
    ProcessPending();
    unsigned loaded = 0;
    for (uint32_t y = w.y0; y < w.y1; ++y)
        for (uint32_t x = w.x0; x < w.x1; ++x)
            loaded += Record({x, y})->IsLoaded() ? 1u : 0u;
    // With 6 blocks loaded in a window of 3 x 3 this gives about 0.67. The early return for an
    // empty window keeps the divisor above 0.
    return static_cast<float>(loaded) / static_cast<float>((w.x1 - w.x0) * (w.y1 - w.y0));
}

void CBlockContext::UnpinBlock(Coord2u block) {
    ASSERTMSG(block.x < m_blockDims.x, "blockCoord.x < m_blockDims.x");
    ASSERTMSG(block.y < m_blockDims.y, "blockCoord.y < m_blockDims.y");
    ASSERTMSG(m_records.Count(), "m_records.Count()");
    Record(block)->Unpin();
}

MapRect CBlockContext::GetBlockRect(Coord2u block) const {
    return GetBlockRangeRect({block.x, block.y, block.x, block.y});
}

// Here x1 and y1 name the last block included, unlike the exclusive ends of the window. Block {2,
// 0} spans 2 to 3 block sizes in x. The result is measured from the corner of block {0, 0}; the
// map rectangle's origin is not added.
MapRect CBlockContext::GetBlockRangeRect(const BlockRange& range) const {
    return {BLOCK_SIZE * static_cast<float>(range.x0), BLOCK_SIZE * static_cast<float>(range.y0),
            BLOCK_SIZE * static_cast<float>(range.x1 + 1), BLOCK_SIZE * static_cast<float>(range.y1 + 1)};
}

bool CBlockContext::GetBlockCoord(const Coord3f& point, Coord2u* block) const {
    const MapRect& r = m_mapRect;
    // NaN coordinates fail these comparisons and count as outside. The grid must be non-empty
    // before 1 is subtracted below, or the unsigned limit would wrap. A point exactly on the far
    // edge of a map 4 blocks wide gives index 4 and is held to 3.
    if (!(point.x >= r.x0 && point.x <= r.x1 && point.y >= r.y0 && point.y <= r.y1) || !m_blockDims.x ||
        !m_blockDims.y)
        return false;
    *block = {BlockIndex(std::floor((point.x - r.x0) / BLOCK_SIZE), m_blockDims.x - 1),
              BlockIndex(std::floor((point.y - r.y0) / BLOCK_SIZE), m_blockDims.y - 1)};
    return true;
}

BlockRange CBlockContext::GetBlockRange(const MapRect& rect) const {
    const MapRect& r = m_mapRect;
    // fmax and fmin return the other operand when one is NaN, so a NaN edge in the query falls
    // back to the map's edge.
    const float x0 = std::fmax(rect.x0, r.x0), y0 = std::fmax(rect.y0, r.y0);
    const float x1 = std::fmin(rect.x1, r.x1), y1 = std::fmin(rect.y1, r.y1);
    if (!(x0 <= x1 && y0 <= y1))
        return {0, 0, 0, 0};
    // Starts round down and ends round up, with the ends exclusive: 0.5 to 2.2 blocks gives 0 to
    // 3, that is blocks 0, 1 and 2. The limit is therefore the grid size, not the last index.
    return {BlockIndex(std::floor((x0 - r.x0) / BLOCK_SIZE), m_blockDims.x),
            BlockIndex(std::floor((y0 - r.y0) / BLOCK_SIZE), m_blockDims.y),
            BlockIndex(std::ceil((x1 - r.x0) / BLOCK_SIZE), m_blockDims.x),
            BlockIndex(std::ceil((y1 - r.y0) / BLOCK_SIZE), m_blockDims.y)};
}

unsigned CBlockContext::ListenerIndex(IBlockListener* listener) const {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == listener)
            return i;
    // The largest unsigned value, so one comparison with the count tells found from absent.
    return static_cast<unsigned>(-1);
}

void CBlockContext::AddListener(IBlockListener* listener) {
    ASSERTMSG(ListenerIndex(listener) == static_cast<unsigned>(-1), "m_listeners.IndexOf(listener) == (unsigned)-1");
    m_listeners.Add(listener);
}

void CBlockContext::RemoveListener(IBlockListener* listener) {
    const unsigned listenerIndex = ListenerIndex(listener);
    ASSERTMSG(listenerIndex < m_listeners.Count(), "listenerIndex < m_listeners.Count()");
    // The last listener takes the free slot, so the order of notification can change after a
    // removal.
    m_listeners[listenerIndex] = m_listeners[m_listeners.Count() - 1];
    m_listeners.SetCount(m_listeners.Count() - 1);
}

// The notifiers walk m_listeners directly; a callback that adds or removes a listener would change
// the array under the loop.
void CBlockContext::NotifyLoaded(Coord2u block) {
    for (IBlockListener* listener : m_listeners)
        listener->OnBlockLoaded(block);
}

void CBlockContext::NotifyPinnedLoaded(Coord2u block) {
    for (IBlockListener* listener : m_listeners)
        listener->OnPinnedBlockLoaded(block);
}

void CBlockContext::NotifyUnloaded(Coord2u block) {
    for (IBlockListener* listener : m_listeners)
        listener->OnBlockUnloaded(block);
}

// Computes the window of blocks within the stream radius, requests those that entered, releases
// those that left, then polls. Meant to be called every frame: a focus that stays within the same
// window costs only the polling.
void CBlockContext::UpdateFocus(const Coord3f& point) {
    if (!m_usingBlocks) {
        PollPinnedReads();
        return;
    }
    // A NaN coordinate would make both edges of its axis 0 and so empty the window. The last
    // window is kept instead, while its reads go on.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        ProcessPending();
        return;
    }
    const float mx = m_mapRect.x0, my = m_mapRect.y0;
    // If the radius were one block, a focus at 5.3 blocks would give floor(4.3) = 4 and ceil(6.3)
    // = 7, that is blocks 4 to 6. A focus far beyond the map gets a start at or past its end,
    // which is an empty window.
    auto lower = [](float value) {
        const float block = std::floor(value / BLOCK_SIZE);
        return block > 0 ? static_cast<uint32_t>(std::fmin(block, static_cast<float>(BLOCK_DIMS_MAX))) : 0u;
    };
    auto upper = [](float value, uint32_t dims) {
        const float block = std::ceil(value / BLOCK_SIZE);
        return block > 0 ? static_cast<uint32_t>(std::fmin(block, static_cast<float>(dims))) : 0u;
    };
    BlockRange next = {lower(point.x - BLOCK_STREAM_RADIUS - mx), lower(point.y - BLOCK_STREAM_RADIUS - my),
                       upper(point.x + BLOCK_STREAM_RADIUS - mx, m_blockDims.x),
                       upper(point.y + BLOCK_STREAM_RADIUS - my, m_blockDims.y)};
    // The same window: only the reads in flight are looked at.
    if (next == m_window) {
        ProcessPending();
        return;
    }
    // A reference, not a copy, so m_window must keep its old value until both passes below are
    // finished.
    const BlockRange& current = m_window;
    BlockRange scan = next;
    // The scan covers the old and new windows together. The all-zero window holds no blocks, and
    // joining it would only stretch the scan back to block [0, 0].
    if (!(current == BlockRange{0, 0, 0, 0})) {
        scan = {std::min(current.x0, next.x0), std::min(current.y0, next.y0), std::max(current.x1, next.x1),
                std::max(current.y1, next.y1)};
    }
    for (uint32_t y = scan.y0; y < scan.y1; ++y) {
        for (uint32_t x = scan.x0; x < scan.x1; ++x) {
            if (next.Contains(x, y) && !current.Contains(x, y)) {
                Record({x, y})->Request();
                // Queued even if a pin has already loaded the block, so that listeners still get
                // OnBlockLoaded for its entry into the window.
                m_pending.Add({x, y});
            }
        }
    }
    for (uint32_t y = scan.y0; y < scan.y1; ++y) {
        for (uint32_t x = scan.x0; x < scan.x1; ++x) {
            if (!current.Contains(x, y) || next.Contains(x, y))
                continue;
            bool wasPending = false;
            for (unsigned i = 0; i < m_pending.Count(); ++i) {
                if (m_pending[i].x == x && m_pending[i].y == y) {
                    m_pending[i] = m_pending[m_pending.Count() - 1];
                    m_pending.SetCount(m_pending.Count() - 1);
                    wasPending = true;
                    break;
                }
            }
            // A block still pending was never announced as loaded, so its departure is not
            // announced either. For the others the call comes before Release, while the data is
            // still held.
            if (!wasPending)
                NotifyUnloaded({x, y});
            Record({x, y})->Release();
            WatchPinnedRead(Record({x, y}));  // still pinned and reading
        }
    }
    m_window = next;
    ProcessPending();
}

// Polls before it looks at the queue, so a block completed in this call is announced in this call.
void CBlockContext::ProcessPending() {
    PollPinnedReads();
    const BlockRange& w = m_window;
    if (w.x0 >= w.x1 || w.y0 >= w.y1)
        return;
    for (uint32_t y = w.y0; y < w.y1; ++y)
        for (uint32_t x = w.x0; x < w.x1; ++x)
            Record({x, y})->Poll();
    // A block waits in the queue as long as it is in the window without data. One no longer
    // flagged as in the window is dropped without a call.
    for (unsigned i = 0; i < m_pending.Count();) {
        const Coord2u block = m_pending[i];
        const CBlockRecord* record = Record(block);
        if ((record->GetFlags() & CBlockRecord::FLAG_IN_WINDOW) && !record->IsLoaded()) {
            ++i;
            continue;
        }
        // Removed before the listeners are called, so each entry in the queue is announced at most
        // once.
        m_pending[i] = m_pending[m_pending.Count() - 1];
        m_pending.SetCount(m_pending.Count() - 1);
        if (record->GetFlags() & CBlockRecord::FLAG_IN_WINDOW)
            NotifyLoaded(block);
    }
}

// A map of project 0 gets a context without records, for which GetRecord answers null. Other maps
// use the block list if the flag allows it and the chunk is accepted, and otherwise file names
// built from the map's own name over the grid of its rectangle.
IMapModule* BlockModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    CBlockContext* blocks = MemNew<CBlockContext>(MemCategoryGetMapAssets(), map, map->GetMapRect());
    if (map->GetProject() == 0)
        return blocks;
    if (pack && (args.flags & MAP_LOAD_FLAG_BLOCK_CHUNKS) && blocks->LoadChunk(pack))
        return blocks;
    blocks->MakeNamedRecords(map->GetName());
    return blocks;
}

// Carries the block list over to another pack unchanged. A source without the chunk is not a
// failure, as BlockModuleLoad can do without it.
bool BlockModuleCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    const void* chunk = MapLockChunk(source, MAP_CHUNK_BLOC, MAP_BLOC_VERSION, sizeof(PackMapBlock));
    if (!chunk)
        return true;
    // The pointer refers to the locked chunk, so the write has to come before the unlock.
    destination->WriteChunk(MAP_CHUNK_BLOC, MAP_BLOC_VERSION, PACK_MAP_BLOCK_V0, chunk);
    source->UnlockChunk(MAP_CHUNK_BLOC);
    return true;
}
