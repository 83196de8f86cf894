#pragma once
// Streaming blocks: a map of project 1 may keep its bulky per-area data
// (terrain heights and the like) in block files, one per 12288-unit square
// of the map. The Block module keeps one record per block of the grid;
// readers pin a block to get its pack file. A map whose block list comes
// from its 'bloc' chunk (with the load flag that asks for it) streams: the
// blocks within two blocks of the focus are kept loaded and listeners hear
// when they become available or are dropped. Otherwise blocks are named
// after the map file and loaded only when pinned.
//
// Block (x, y) covers [x 12288, (x + 1) 12288) x [y 12288, (y + 1) 12288)
// from the map rectangle's minimum corner. Everything runs on the map's
// thread but the loads: block files are read in the background by the file
// layer, opened as packs on a worker of the job manager, and picked up when
// polled. A block file that is missing, unreadable, damaged or of the wrong
// kind gives an empty block, with a line in the log naming block and file.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapModule.h"

class CBlockLoad;
class CBlockLoader;
class CFileHandle;
class IPackFile;

constexpr float BLOCK_SIZE = 12288.0f;
// Blocks overlapping the square of twice this side around the focus stream in.
constexpr float BLOCK_STREAM_RADIUS = 24576.0f;
// Terrain chunks per block side.
constexpr unsigned BLOCK_TERRAIN_CHUNKS = 4;
// A grid larger than this on either side is refused: 256 blocks span 3.1
// million units, eight times the largest terrain.
constexpr unsigned BLOCK_DIMS_MAX = 256;
constexpr unsigned BLOCK_NAME_CHARS = 260;

// A range of block coordinates {x0, y0, x1, y1}.
struct BlockRange {
    uint32_t x0, y0, x1, y1;
    bool Contains(uint32_t x, uint32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool operator==(const BlockRange&) const = default;
};

// Told about blocks of the streaming window.
class IBlockListener {
public:
    virtual void OnBlockLoaded(Coord2u block) = 0;
    virtual void OnBlockUnloaded(Coord2u block) = 0;
    // A block pinned outside the window has finished its read (readers that
    // found it not loaded yet read it now).
    virtual void OnPinnedBlockLoaded(Coord2u block) { (void)block; }

protected:
    ~IBlockListener() = default;
};

class CBlockRecord {
public:
    static constexpr uint32_t FLAG_KEEP = 0x1;       // named after the map: stays loaded once pinned
    static constexpr uint32_t FLAG_IN_WINDOW = 0x2;
    static constexpr uint32_t FLAG_POLLED = 0x4;     // a pinned read on the module's polled list

    CBlockRecord(CBlockLoader* loader, Coord2u coord, unsigned blockType, unsigned project, const char16_t* name,
                 uint32_t flags);
    ~CBlockRecord();
    CBlockRecord(const CBlockRecord&) = delete;
    CBlockRecord& operator=(const CBlockRecord&) = delete;

    bool IsLoaded() const { return m_data != nullptr; }
    // The block's pack file (an empty one when the file is missing or of
    // the wrong kind), or null while not loaded.
    IPackFile* GetPack() const { return m_data; }
    void Unpin();

    Coord2u GetCoord() const { return m_coord; }
    const char16_t* GetName() const { return m_name; }
    uint32_t GetFlags() const { return m_flags; }
    unsigned GetPinCount() const { return m_pinCount; }
    // A read or its load is in flight.
    bool IsReading() const { return m_read != nullptr || m_load != nullptr; }

private:
    friend class CBlockContext;
    void Request();
    void Poll();
    void Pin();
    void Release();
    void Open();
    void Load();
    void Unload();

    CBlockLoader* m_loader;
    uint32_t m_flags;
    unsigned m_blockType;
    unsigned m_project;
    unsigned m_openError = 0;
    CFileHandle* m_read = nullptr;  // the file layer's read, until it is done
    CBlockLoad* m_load = nullptr;   // then its load on a worker
    unsigned m_pinCount = 0;
    IPackFile* m_data = nullptr;
    Coord2u m_coord;
    char16_t m_name[BLOCK_NAME_CHARS] = {};
};

class CBlockContext final : public IMapModule {
public:
    CBlockContext(CMap* map, const MapRect& mapRect);
    ~CBlockContext() override;

    bool IsUsingBlocks() const { return m_usingBlocks; }
    unsigned GetPendingCount() const { return m_pending.Count(); }
    // Polls the window's reads and tells listeners of blocks that arrived.
    void ProcessPending();
    // Moves the window to the world point (streaming maps only), then
    // ProcessPending; on any map, picks up the pinned blocks' reads.
    void UpdateFocus(const Coord3f& point);
    // The share of the window's blocks that are loaded (1 without streaming):
    // the map is playable once the blocks around the focus are in.
    float GetLoadProgress() override;
    // The block's record, pinned. Never waits for a read: a block not read
    // yet is read in the background (IsLoaded false until a later
    // ProcessPending or UpdateFocus picks it up and listeners hear
    // OnPinnedBlockLoaded, unless the window announces it). A block without
    // a file is loaded at once with an empty pack.
    CBlockRecord* PinBlock(Coord2u block);
    void UnpinBlock(Coord2u block);
    Coord2u GetBlockDims() const { return m_blockDims; }
    // Rectangles relative to the map rectangle's minimum corner; the range is inclusive.
    MapRect GetBlockRect(Coord2u block) const;
    MapRect GetBlockRangeRect(const BlockRange& range) const;
    // The block under a world point; false when the point lies outside the
    // map rectangle (the far edges belong to the last blocks).
    bool GetBlockCoord(const Coord3f& point, Coord2u* block) const;
    // The blocks a world rectangle touches (upper bounds exclusive), after
    // clipping it to the map rectangle.
    BlockRange GetBlockRange(const MapRect& rect) const;
    void AddListener(IBlockListener* listener);
    void RemoveListener(IBlockListener* listener);

    BlockRange GetWindow() const { return m_window; }
    // Blocks whose data is in (read, or empty for a bad file), of the grid's.
    unsigned GetLoadedCount() const;
    unsigned GetRecordCount() const { return m_records.Count(); }
    const CBlockRecord* GetRecord(Coord2u block) const;

    // Records from the 'bloc' chunk (streaming); false when the chunk is
    // refused (logged) and nothing changed.
    bool LoadChunk(IPackFile* pack);
    // Records named after the map file.
    void MakeNamedRecords(const char16_t* mapName);

private:
    CBlockRecord* Record(Coord2u block) const;
    void NotifyLoaded(Coord2u block);
    void NotifyUnloaded(Coord2u block);
    void NotifyPinnedLoaded(Coord2u block);
    void PollPinnedReads();
    void WatchPinnedRead(CBlockRecord* record);
    void DestroyRecords();
    unsigned ListenerIndex(IBlockListener* listener) const;

    bool m_usingBlocks = false;
    unsigned m_mapType;
    unsigned m_project;
    MapRect m_mapRect;
    BlockRange m_window = {0, 0, 0, 0};
    Coord2u m_blockDims = {0, 0};
    TArray<Coord2u> m_pending;
    TArray<CBlockRecord*> m_records;
    TArray<CBlockRecord*> m_pinnedReads;  // pinned records reading outside the window
    TArray<IBlockListener*> m_listeners;
    CBlockLoader* m_loader;
};

// The block file name of a map's block: for map file D\N.ext, the path
// D\N\Blocks\N_block_XXXX_YYYY.tblock without a leading art root.
void BlockMakeFileName(const char16_t* mapName, Coord2u block, char16_t* out, unsigned chars);
// The process-wide switch of the block debug lines (off at start).
void BlockSetLogging(bool on);

IMapModule* BlockModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool BlockModuleCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
// Brings a block file's chunks to the versions their readers expect.
void BlockPrepareChunks(IPackFile* pack);
