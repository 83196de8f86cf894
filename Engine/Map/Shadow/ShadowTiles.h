#pragma once
// The far shadow's tiles and its window on the graphics card. The baked
// shadow map is cut into 64 x 64-texel tiles kept compressed in memory; a
// square window of pages (one page a tile) around the camera lives in a
// texture of two float channels (depth, depth squared). The window moves a
// page at a time with toroidal addressing: a move re-requests only the
// slots whose map page changed, and job-manager workers decode those pages
// into buffers that the client thread uploads once all of them are done.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"

struct JmGroup;
struct JmJob;
struct PackMapShadow;

constexpr unsigned SHADOW_PAGE_TEXELS = 64;
constexpr unsigned SHADOW_PAGE_PITCH = SHADOW_PAGE_TEXELS * 2 * sizeof(float);   // 512 bytes a row
constexpr unsigned SHADOW_PAGE_BYTES = SHADOW_PAGE_PITCH * SHADOW_PAGE_TEXELS;   // 32768

// One stored tile: its compression mode and payload.
struct ShadowTile {
    uint32_t mode;
    uint32_t byteCount;
    const uint8_t* bytes;
};

// The 4096 depths of a tile, row by row; false (depths undefined) when the
// payload does not decode or the mode is not 0 to 2.
bool ShadowTileDepths(const ShadowTile& tile, float* depths);
// Decodes a tile into a page of 64 rows of 64 (d, d²) pairs, pitch bytes
// apart; with filter each channel is the 3 x 3 tent filter (4/16 centre,
// 2/16 edges, 1/16 corners, edges clamped). A tile that does not decode
// gives depth 0 everywhere and false.
bool ShadowDecodeTile(const ShadowTile& tile, bool filter, float* page, unsigned pitch);

class CShadowTileSource {
public:
    CShadowTileSource() = default;
    ~CShadowTileSource();
    CShadowTileSource(const CShadowTileSource&) = delete;
    CShadowTileSource& operator=(const CShadowTileSource&) = delete;

    // Copies the chunk's tiles (tilesX x tilesY of them, row by row). With
    // block, the chunk's own bytes (where shadow lies, raw pointers and all)
    // are taken in place of a copy and the tiles point where the chunk put
    // their payloads.
    void Load(const PackMapShadow& shadow, unsigned tilesX, unsigned tilesY, TArray<uint8_t>* block = nullptr);
    void Clear();
    unsigned TilesX() const { return m_tilesX; }
    unsigned TilesY() const { return m_tilesY; }
    unsigned TileCount() const { return m_tiles.Count(); }
    const ShadowTile& Tile(unsigned index) const { return m_tiles[index]; }

    // Decodes page (x, y) into destination: on a worker of the group when
    // the job manager runs, else at once. A page outside the tile grid is
    // depth 0 at once.
    void RequestPage(JmGroup* group, unsigned x, unsigned y, float* destination, unsigned pitch, bool filter);
    // Decode jobs that have not finished.
    unsigned InFlight() const { return m_inFlight.load(std::memory_order_acquire); }
    // Frees the job records of the inactive list (their group has been
    // waited for since they were added) and makes it the active one.
    void FlipJobs();
    // Tiles that failed to decode so far (their pages read as depth 0).
    unsigned DecodeFailures() const { return m_failures.load(std::memory_order_relaxed); }

private:
    static void DecodeJob(JmJob* job);
    void FreeJobs(unsigned list);

    unsigned m_tilesX = 0, m_tilesY = 0;
    TArray<ShadowTile> m_tiles;
    TArray<uint8_t> m_payloads;
    TArray<JmJob*> m_jobs[2];
    unsigned m_activeJobs = 0;
    std::atomic<uint32_t> m_inFlight{0};
    std::atomic<uint32_t> m_failures{0};
};

class CShadowPageWindow {
public:
    // A window of size x size texels (a power-of-two multiple of 64) over
    // a shadow of dims texels.
    CShadowPageWindow(const uint32_t dims[2], unsigned size, CShadowTileSource* tiles);
    ~CShadowPageWindow();
    CShadowPageWindow(const CShadowPageWindow&) = delete;
    CShadowPageWindow& operator=(const CShadowPageWindow&) = delete;

    void* GetTexture() const { return m_texture; }
    bool HasPages() const { return m_hasPages; }
    unsigned GetSize() const { return m_size; }
    unsigned GetPages() const { return m_pages; }
    int GetPositionX() const { return m_position[0]; }
    int GetPositionY() const { return m_position[1]; }
    unsigned GetOffsetX() const { return m_offset[0]; }
    unsigned GetOffsetY() const { return m_offset[1]; }
    bool IsPending() const { return m_pending; }
    // Pages requested by the last move that changed the position.
    unsigned LastRequestCount() const { return m_lastRequests; }

    // Moves the window to page (x, y) and requests the slots whose page changed.
    void MoveTo(int x, int y, bool filter);
    // Once every requested page is decoded: copies them into the texture.
    void Upload();

private:
    struct Rect {
        uint32_t v[4];
    };
    uint32_t m_dims[2];
    CShadowTileSource* m_tiles;
    JmGroup* m_group = nullptr;
    TArray<Rect> m_dirty;
    TArray<float*> m_buffers;
    unsigned m_offset[2] = {0, 0};
    unsigned m_pages;
    int m_position[2] = {-1, -1};
    void* m_texture = nullptr;
    bool m_hasPages = false;
    unsigned m_size;
    bool m_pending = false;
    unsigned m_lastRequests = 0;
};
