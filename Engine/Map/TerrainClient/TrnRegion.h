#pragma once
// Block-aware chunk requests: on a map that streams its blocks the terrain
// client creates the chunks of a block only once the block has loaded. A
// request over a block not yet loaded waits; it is dropped when the viewer
// has left its chunks before the block arrives.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Block/Block.h"

// What the terrain client asks of the map's Block module.
class ITrnBlocks {
public:
    // The block grid; zero when the map does not stream blocks.
    virtual Coord2u GetBlockDims() = 0;
    // Whether the block's record is loaded (pinned while asked).
    virtual bool IsBlockLoaded(Coord2u block) = 0;
    virtual void PinBlock(Coord2u block) = 0;
    virtual void UnpinBlock(Coord2u block) = 0;
    virtual void AddListener(IBlockListener* listener) = 0;
    virtual void RemoveListener(IBlockListener* listener) = 0;

protected:
    ~ITrnBlocks() = default;
};

struct TrnChunkRect {
    unsigned x0, y0, x1, y1;  // ends exclusive
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

class CTrnClient;

class CTrnRegionMgr final : public IBlockListener {
public:
    struct Request {
        TrnChunkRect rect;
        Coord2u block;
        uint32_t flags;
    };

    CTrnRegionMgr(CTrnClient* client, Coord2u chunkDims) : m_client(client), m_chunkDims(chunkDims) {}
    CTrnRegionMgr(const CTrnRegionMgr&) = delete;
    CTrnRegionMgr& operator=(const CTrnRegionMgr&) = delete;
    ~CTrnRegionMgr();

    // Streams through the Block module when it streams blocks.
    void SetBlocks(ITrnBlocks* blocks);
    bool IsStreaming() const { return m_blocks != nullptr; }
    void RequestRect(const TrnChunkRect& rect, uint32_t flags);
    void ProcessPending(const TrnChunkRect& active);
    const TArray<Request>& GetPending() const { return m_pending; }

    void OnBlockLoaded(Coord2u block) override;
    void OnBlockUnloaded(Coord2u block) override;

private:
    bool IsLoadedBit(Coord2u block) const { return m_loaded[block.y * m_blockDims.x + block.x] != 0; }
    // The chunks of a block: 4 x 4, block rows counted from the terrain's bottom edge.
    TrnChunkRect BlockChunks(Coord2u block) const;

    CTrnClient* m_client;
    Coord2u m_chunkDims;
    ITrnBlocks* m_blocks = nullptr;
    Coord2u m_blockDims{0, 0};
    TArray<uint8_t> m_loaded;
    TArray<Request> m_pending;
};
