/*
 * Splits a chunk rectangle into blocks, has the client create chunks where the block is loaded and
 * queues the rest until ProcessPending finds the block ready or the active area elsewhere. Until
 * SetBlocks supplies a block grid, requests go straight to the client. Load and unload notices
 * keep one bit and one pin per block, and the destructor gives back the pins still held.
 */
#include "Engine/Map/TerrainClient/TrnRegion.h"

#include <algorithm>

#include "Engine/Map/TerrainClient/TrnClient.h"

namespace {

// Disjoint inputs give an end below its start, such as 6 to 4, which Empty() also counts as empty.
TrnChunkRect TrnRegionClip(const TrnChunkRect& a, const TrnChunkRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

}  // namespace

CTrnRegionMgr::~CTrnRegionMgr() {
    if (!m_blocks) return;
    for (unsigned y = 0; y < m_blockDims.y; ++y) {
        for (unsigned x = 0; x < m_blockDims.x; ++x) {
            if (IsLoadedBit({x, y})) m_blocks->UnpinBlock({x, y});
        }
    }
    m_blocks->RemoveListener(this);
}

void CTrnRegionMgr::SetBlocks(ITrnBlocks* blocks) {
    const Coord2u dims = blocks ? blocks->GetBlockDims() : Coord2u{0, 0};
    if (!dims.x || !dims.y) return;
    m_blocks = blocks;
    m_blockDims = dims;
    m_loaded.SetCount(dims.x * dims.y);
    for (uint8_t& bit : m_loaded) bit = 0;
    // Registered last, since OnBlockLoaded needs the grid size and the cleared bits.
    blocks->AddListener(this);
}

TrnChunkRect CTrnRegionMgr::BlockChunks(Coord2u block) const {
    const unsigned w = m_chunkDims.x, h = m_chunkDims.y, n = BLOCK_TERRAIN_CHUNKS;
    // Chunk rows count from the top, block rows from the bottom: with h = 10, block row 0 is chunk
    // rows 6 to 10 and block row 2, cut short, is 0 to 2.
    return {std::min(n * block.x, w), h - std::min(n * block.y + n, h), std::min(n * block.x + n, w),
            h - std::min(n * block.y, h)};
}

void CTrnRegionMgr::RequestRect(const TrnChunkRect& rect, uint32_t flags) {
    if (rect.x1 < rect.x0 || rect.y1 < rect.y0) return;
    if (!m_blocks) {
        m_client->CreateRect(rect, flags);
        return;
    }
    if (rect.Empty()) return;
    // The blocks under the rectangle, from its chunk coordinates (four chunks a block).
    const unsigned n = BLOCK_TERRAIN_CHUNKS, h = m_chunkDims.y;
    const unsigned bx0 = rect.x0 / n, bx1 = std::min((rect.x1 + n - 1) / n, m_blockDims.x);
    // With h = 10, chunk rows 0 to 3 give block rows 1 to 3. rect.y1 must not exceed h, as the
    // subtraction is unsigned.
    const unsigned by0 = (h - rect.y1) / n, by1 = std::min((h - rect.y0 + n - 1) / n, m_blockDims.y);
    for (unsigned by = by0; by < by1; ++by) {
        for (unsigned bx = bx0; bx < bx1; ++bx) {
            const TrnChunkRect chunks = BlockChunks({bx, by});
            if (IsLoadedBit({bx, by})) m_client->CreateRect(chunks, flags);
            else m_pending.Add({TrnRegionClip(chunks, rect), {bx, by}, flags});
        }
    }
}

void CTrnRegionMgr::ProcessPending(const TrnChunkRect& active) {
    for (unsigned i = 0; i < m_pending.Count();) {
        const Request request = m_pending[i];
        const bool inside = !TrnRegionClip(request.rect, active).Empty();
        const bool ready = inside && IsLoadedBit(request.block) && m_blocks->IsBlockLoaded(request.block);
        if (inside && !ready) {
            ++i;
            continue;
        }
        if (ready) m_client->CreateRect(request.rect, request.flags);
        // The last request fills the gap and i stays put, so the moved one is looked at next; the
        // queue's order is not kept.
        m_pending[i] = m_pending.Top();
        m_pending.Pop();
    }
}

void CTrnRegionMgr::OnBlockLoaded(Coord2u block) {
    if (block.x >= m_blockDims.x || block.y >= m_blockDims.y || IsLoadedBit(block)) return;
    // The bit also records the pin, so a repeated notice neither pins nor unpins twice.
    m_loaded[block.y * m_blockDims.x + block.x] = 1;
    // The pin keeps the block loaded while the client may read it.
    m_blocks->PinBlock(block);
}

void CTrnRegionMgr::OnBlockUnloaded(Coord2u block) {
    if (block.x >= m_blockDims.x || block.y >= m_blockDims.y || !IsLoadedBit(block)) return;
    m_loaded[block.y * m_blockDims.x + block.x] = 0;
    m_blocks->UnpinBlock(block);
}
