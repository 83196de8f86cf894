/*
 * Unpacks the baked far shadow's tiles into pages of (depth, depth squared) and keeps a wrapping
 * window of those pages in a texture. A move finds the slots whose map page changed and hands a
 * buffer for each to the tile source, which decodes in a job or at once; the upload then waits for
 * the group, copies the buffers into the texture and frees them. Jobs point into the tile arrays
 * and the buffers, so both must stay in place until the group has been waited for.
 */
#include "Engine/Map/Shadow/ShadowTiles.h"

#include <cstring>

#include <emmintrin.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Compress/CmpApi.h"
#include "Services/JobManager/JobManager.h"

namespace {

constexpr unsigned TILE_TEXELS = SHADOW_PAGE_TEXELS * SHADOW_PAGE_TEXELS;

// Copied into the job's own storage, but its pointers are borrowed: the tile, the page and both
// counters must outlive the job.
struct DecodeJobData {
    const ShadowTile* tile;
    float* destination;
    unsigned pitch;
    bool filter;
    std::atomic<uint32_t>* inFlight;
    std::atomic<uint32_t>* failures;
};

float* PageRow(float* page, unsigned pitch, unsigned row) {
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(page) + size_t{pitch} * row);
}

void FillPage(float* page, unsigned pitch, float depth) {
    for (unsigned y = 0; y < SHADOW_PAGE_TEXELS; ++y) {
        float* row = PageRow(page, pitch, y);
        for (unsigned x = 0; x < SHADOW_PAGE_TEXELS; ++x) {
            row[2 * x] = depth;
            row[2 * x + 1] = depth * depth;
        }
    }
}

}  // namespace

bool ShadowTileDepths(const ShadowTile& tile, float* depths) {
    if (tile.mode == 0) {
        if (tile.byteCount < 4)
            return false;
        float v;
        std::memcpy(&v, tile.bytes, 4);
        for (unsigned i = 0; i < TILE_TEXELS; ++i)
            depths[i] = v;
        return true;
    }
    if (tile.mode > 2)
        return false;
    // Modes 1 and 2 unpack to one layout: two floats, the low and high ends of the tile's range,
    // then 4096 16-bit values. Mode 1 stores the depth steps themselves, mode 2 the differences
    // from one texel to the next in reading order.
    uint8_t raw[MAP_SHADOW_TILE_RAW_BYTES];
    if (!CmpDecompress(raw, sizeof(raw), tile.bytes, tile.byteCount, nullptr, 0))
        return false;
    float low, high;
    std::memcpy(&low, raw, 4);
    std::memcpy(&high, raw + 4, 4);
    // Step 0 is low and step 65534 is high, which leaves 65535 free as mode 2's far value. With
    // low 0.25 and high 0.75, step 32767 gives 0.5.
    const float scale = (high - low) / 65534.0f;
    const uint8_t* values = raw + 8;
    if (tile.mode == 1) {
        for (unsigned i = 0; i < TILE_TEXELS; ++i) {
            uint16_t value;
            std::memcpy(&value, values + 2 * i, 2);
            depths[i] = static_cast<float>(value) * scale + low;
        }
        return true;
    }
    // The running sum, eight values at a time: a prefix sum within the
    // vector in three shifted adds, plus the carry of the vectors before;
    // 16-bit lanes wrap at 65536 as the sum does. The sum 0xFFFF (the far
    // value) is depth 1.0 whatever the range.
    const __m128i far = _mm_set1_epi16(-1);
    const __m128 scaleV = _mm_set1_ps(scale), lowV = _mm_set1_ps(low), oneV = _mm_set1_ps(1.0f);
    const __m128i zero = _mm_setzero_si128();
    __m128i carry = zero;
    for (unsigned i = 0; i < TILE_TEXELS; i += 8) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 2 * i));
        // Differences 5, 1, 0, 65535, 0, 0, 0, 0 become 5, 6, 6, 5, 5, 5, 5, 5: the shifts move by
        // one, two and four lanes, and adding 65535 wraps round to subtract 1.
        x = _mm_add_epi16(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi16(x, carry);
        // Lane 7 holds the sum so far. The shuffle spreads it over the upper four lanes and the
        // unpack copies these to the lower four, ready for the next vector.
        carry = _mm_shufflehi_epi16(x, _MM_SHUFFLE(3, 3, 3, 3));
        carry = _mm_unpackhi_epi64(carry, carry);
        const __m128i isFar = _mm_cmpeq_epi16(x, far);
        // Interleaving with zero widens the lanes as unsigned, so sums from 32768 up stay positive
        // in the signed conversion.
        const __m128 lo = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(x, zero)), scaleV), lowV);
        const __m128 hi = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(x, zero)), scaleV), lowV);
        const __m128 farLo = _mm_castsi128_ps(_mm_unpacklo_epi16(isFar, isFar));
        const __m128 farHi = _mm_castsi128_ps(_mm_unpackhi_epi16(isFar, isFar));
        _mm_storeu_ps(depths + i, _mm_or_ps(_mm_and_ps(farLo, oneV), _mm_andnot_ps(farLo, lo)));
        _mm_storeu_ps(depths + i + 4, _mm_or_ps(_mm_and_ps(farHi, oneV), _mm_andnot_ps(farHi, hi)));
    }
    return true;
}

namespace {

// One row of the tent's horizontal pass, (1 2 1) / 4 with the edge texels
// repeated, for d and for d².
void TentAcross(const float* row, float* d, float* d2) {
    constexpr unsigned N = SHADOW_PAGE_TEXELS;
    // padded[x + 1] is row[x], so l, c and r are the texels left of, at and right of x. The last
    // step, x = 60, reads up to padded[65], the repeated right edge.
    float padded[N + 4];
    padded[0] = row[0];
    std::memcpy(padded + 1, row, N * sizeof(float));
    padded[N + 1] = row[N - 1];
    const __m128 two = _mm_set1_ps(2.0f), quarter = _mm_set1_ps(0.25f);
    for (unsigned x = 0; x < N; x += 4) {
        const __m128 l = _mm_loadu_ps(padded + x), c = _mm_loadu_ps(padded + x + 1), r = _mm_loadu_ps(padded + x + 2);
        _mm_storeu_ps(d + x, _mm_mul_ps(_mm_add_ps(_mm_add_ps(l, r), _mm_mul_ps(two, c)), quarter));
        // Filters the squares instead of squaring the filtered depth. For texels 0, 1, 1 both d
        // and d2 are 0.75, while d squared is 0.5625; the gap is the variance of the depths under
        // the filter.
        const __m128 sum2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(l, l), _mm_mul_ps(r, r)), _mm_mul_ps(two, _mm_mul_ps(c, c)));
        _mm_storeu_ps(d2 + x, _mm_mul_ps(sum2, quarter));
    }
}

// The 3 x 3 tent filter of a tile's depths into the page (d, d²): the
// horizontal pass of three rows at a time, then down each column, written
// interleaved.
void TentPage(const float* depths, float* page, unsigned pitch) {
    constexpr unsigned N = SHADOW_PAGE_TEXELS;
    alignas(16) float across[3][2][N];
    TentAcross(depths, across[0][0], across[0][1]);
    TentAcross(depths + N, across[1][0], across[1][1]);
    const __m128 two = _mm_set1_ps(2.0f), quarter = _mm_set1_ps(0.25f);
    for (unsigned y = 0; y < N; ++y) {
        // Ring slots of rows y - 1, y and y + 1 (edges repeat their row).
        const unsigned mid = y % 3;
        // As up, mid, down: row 0 uses slots 0, 0, 1; row 1 uses 0, 1, 2 once row 2 is made; row 2
        // uses 1, 2, 0 once row 3 has replaced row 0. Row 63 sits in slot 0 and serves as its own
        // lower neighbour.
        const unsigned up = y ? (y + 2) % 3 : mid;
        unsigned down = mid;
        if (y + 1 < N) {
            down = (y + 1) % 3;
            if (y)  // row y + 1 is new (rows 0 and 1 were made before the loop)
                TentAcross(depths + (y + 1) * N, across[down][0], across[down][1]);
        }
        float* row = PageRow(page, pitch, y);
        for (unsigned x = 0; x < N; x += 4) {
            const __m128 d = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_load_ps(across[up][0] + x), _mm_load_ps(across[down][0] + x)),
                                                   _mm_mul_ps(two, _mm_load_ps(across[mid][0] + x))),
                                        quarter);
            const __m128 d2 = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_load_ps(across[up][1] + x), _mm_load_ps(across[down][1] + x)),
                                                    _mm_mul_ps(two, _mm_load_ps(across[mid][1] + x))),
                                         quarter);
            _mm_storeu_ps(row + 2 * x, _mm_unpacklo_ps(d, d2));
            _mm_storeu_ps(row + 2 * x + 4, _mm_unpackhi_ps(d, d2));
        }
    }
}

}  // namespace

bool ShadowDecodeTile(const ShadowTile& tile, bool filter, float* page, unsigned pitch) {
    float depths[TILE_TEXELS];
    if (!ShadowTileDepths(tile, depths)) {
        // The depths may be unset after a failure, so they are not read; the page still gets
        // defined contents for the upload.
        FillPage(page, pitch, 0.0f);
        return false;
    }
    if (tile.mode != 0 && filter) {
        TentPage(depths, page, pitch);
        return true;
    }
    // Unfiltered (a constant tile filters to itself): (d, d²).
    for (unsigned y = 0; y < SHADOW_PAGE_TEXELS; ++y) {
        float* row = PageRow(page, pitch, y);
        const float* in = depths + y * SHADOW_PAGE_TEXELS;
        for (unsigned x = 0; x < SHADOW_PAGE_TEXELS; x += 4) {
            const __m128 d = _mm_loadu_ps(in + x), d2 = _mm_mul_ps(d, d);
            _mm_storeu_ps(row + 2 * x, _mm_unpacklo_ps(d, d2));
            _mm_storeu_ps(row + 2 * x + 4, _mm_unpackhi_ps(d, d2));
        }
    }
    return true;
}

// ---- tile source ------------------------------------------------------------

CShadowTileSource::~CShadowTileSource() {
    FreeJobs(0);
    FreeJobs(1);
}

void CShadowTileSource::Clear() {
    m_tiles.Clear();
    m_payloads.Clear();
    m_tilesX = m_tilesY = 0;
}

// shadow.tileCount must match tilesX * tilesY, because RequestPage checks x and y against the grid
// and derives the tile index from them.
void CShadowTileSource::Load(const PackMapShadow& shadow, unsigned tilesX, unsigned tilesY, TArray<uint8_t>* block) {
    Clear();
    m_tilesX = tilesX;
    m_tilesY = tilesY;
    if (block) {
        // The block does not move with the array that holds it: shadow and
        // the payloads stay where they are.
        m_payloads = static_cast<TArray<uint8_t>&&>(*block);
        m_tiles.SetCount(shadow.tileCount);
        for (uint32_t i = 0; i < shadow.tileCount; ++i) {
            const PackMapShadowTile& in = shadow.tiles[i];
            m_tiles[i] = {in.compressionMode, in.byteCount, in.bytes ? in.bytes : m_payloads.Data()};
        }
        return;
    }
    size_t total = 0;
    for (uint32_t i = 0; i < shadow.tileCount; ++i)
        total += shadow.tiles[i].byteCount;
    // One block for every payload, filled by copies alone (not zeroed first).
    m_payloads.SetAlloc(static_cast<unsigned>(total));
    m_tiles.SetCount(shadow.tileCount);
    for (uint32_t i = 0; i < shadow.tileCount; ++i) {
        const PackMapShadowTile& in = shadow.tiles[i];
        m_payloads.Append(in.bytes, in.byteCount);
        m_tiles[i] = {in.compressionMode, in.byteCount, nullptr};
    }
    // The payload block no longer moves: point the tiles into it.
    size_t at = 0;
    // Byte counts 4, 100 and 50 put the tiles at offsets 0, 4 and 104, the order in which the
    // payloads were appended.
    for (ShadowTile& tile : m_tiles) {
        tile.bytes = m_payloads.begin() + at;
        at += tile.byteCount;
    }
}

void CShadowTileSource::DecodeJob(JmJob* job) {
    const DecodeJobData& data = *job->Data<DecodeJobData>();
    if (!ShadowDecodeTile(*data.tile, data.filter, data.destination, data.pitch)) {
        data.failures->fetch_add(1, std::memory_order_relaxed);
        (void)DATA_CHECK_OK(false, "shadow: a tile of mode %u (%u bytes) does not decode; it reads as depth 0",
                            data.tile->mode, data.tile->byteCount);
    }
    // Must stay the job's last step: the release pairs with the acquire load in InFlight, so a
    // thread that reads 0 there also sees the finished pages.
    data.inFlight->fetch_sub(1, std::memory_order_release);
}

void CShadowTileSource::RequestPage(JmGroup* group, unsigned x, unsigned y, float* destination, unsigned pitch,
                                    bool filter) {
    // A negative page arrives as a huge unsigned value, -1 as 4294967295, so this test also
    // catches pages left of or above the map.
    if (x >= m_tilesX || y >= m_tilesY) {
        FillPage(destination, pitch, 0.0f);
        return;
    }
    const DecodeJobData data = {&m_tiles[x + y * m_tilesX], destination, pitch, filter, &m_inFlight, &m_failures};
    // Counted before the job can run; otherwise a worker that finished first would take the
    // counter below 0 and wrap it.
    m_inFlight.fetch_add(1, std::memory_order_relaxed);
    if (!group) {
        JmJob local = {};
        *local.Data<DecodeJobData>() = data;
        DecodeJob(&local);
        return;
    }
    // The record is filled before it joins the group, since a worker may start it from then on.
    // The job does not free its own record, so the active list keeps the pointer for FlipJobs.
    JmJob* job = JmJobAlloc();
    JmJobReset(job, &DecodeJob, 1);
    *job->Data<DecodeJobData>() = data;
    m_jobs[m_activeJobs].Add(job);
    JmGroupAddJob(group, job);
}

void CShadowTileSource::FreeJobs(unsigned list) {
    for (JmJob* job : m_jobs[list])
        JmJobFree(job);
    m_jobs[list].Clear();
}

void CShadowTileSource::FlipJobs() {
    // Frees the list about to be filled, not the one just filled: records added to list 0 survive
    // the flip to list 1 and go with the flip back.
    m_activeJobs ^= 1;
    FreeJobs(m_activeJobs);
}

// ---- page window ------------------------------------------------------------

CShadowPageWindow::CShadowPageWindow(const uint32_t dims[2], unsigned size, CShadowTileSource* tiles)
    : m_dims{dims[0], dims[1]}, m_tiles(tiles), m_pages(size / SHADOW_PAGE_TEXELS), m_size(size) {
    // MoveTo uses m_pages - 1 as a bit mask, which is a modulo just for powers of two: 1024 texels
    // give 16 pages and the mask 15.
    ASSERT(m_pages && !(m_pages & (m_pages - 1)));
    const MapHooks& hooks = MapHooksGet();
    m_texture = hooks.shadowTextureCreate ? hooks.shadowTextureCreate(size) : nullptr;
}

CShadowPageWindow::~CShadowPageWindow() {
    // Workers may still be writing into the buffers, so the group is waited for before they are
    // freed. The loop frees those that remain when the upload got no texture memory.
    Upload();
    if (m_group)
        JmGroupWaitAndFree(m_group);
    for (float* buffer : m_buffers)
        MemFree(buffer, __FILE__, __LINE__);
    if (m_texture && MapHooksGet().shadowRelease)
        MapHooksGet().shadowRelease(m_texture);
}

void CShadowPageWindow::MoveTo(int x, int y, bool filter) {
    if (x == m_position[0] && y == m_position[1])
        return;
    m_pending = true;
    if (!m_group && JmGetThreadCount())
        m_group = JmGroupCreate();
    // A negative x is taken as not placed yet: there are no old pages to keep, so every slot is
    // requested.
    const bool first = m_position[0] < 0;
    const unsigned oldOffset[2] = {m_offset[0], m_offset[1]};
    const int old[2] = {m_position[0], m_position[1]};
    const int pages = static_cast<int>(m_pages);
    if (first) {
        m_offset[0] = m_offset[1] = 0;
    } else {
        // Page counts are powers of two: the mask is the modulo, also of
        // the negative sums of a move to the left or up.
        m_offset[0] = static_cast<unsigned>(static_cast<int>(m_offset[0]) + pages + x - old[0]) & (m_pages - 1);
        m_offset[1] = static_cast<unsigned>(static_cast<int>(m_offset[1]) + pages + y - old[1]) & (m_pages - 1);
    }
    m_position[0] = x;
    m_position[1] = y;
    m_lastRequests = 0;
    for (unsigned j = 0; j < m_pages; ++j)
        for (unsigned i = 0; i < m_pages; ++i) {
            // Undoes the offset to find the page that slot i shows. Adding m_pages first keeps the
            // unsigned difference from dropping below 0.
            const int pageX = static_cast<int>((m_pages + i - m_offset[0]) & (m_pages - 1)) + x;
            const int pageY = static_cast<int>((m_pages + j - m_offset[1]) & (m_pages - 1)) + y;
            if (!first) {
                const int before[2] = {static_cast<int>((m_pages + i - oldOffset[0]) & (m_pages - 1)) + old[0],
                                       static_cast<int>((m_pages + j - oldOffset[1]) & (m_pages - 1)) + old[1]};
                if (before[0] == pageX && before[1] == pageY)
                    continue;
            }
            // Entry n of m_dirty belongs to entry n of m_buffers, so the two lists must grow and
            // be cleared together.
            m_dirty.Add(Rect{{i * SHADOW_PAGE_TEXELS, j * SHADOW_PAGE_TEXELS, (i + 1) * SHADOW_PAGE_TEXELS,
                              (j + 1) * SHADOW_PAGE_TEXELS}});
            auto* buffer = static_cast<float*>(
                MemAlloc(3, SHADOW_PAGE_BYTES, 16, false, __FILE__, __LINE__, MemCategoryGetMap()));
            m_buffers.Add(buffer);
            m_tiles->RequestPage(m_group, static_cast<unsigned>(pageX), static_cast<unsigned>(pageY), buffer,
                                 SHADOW_PAGE_PITCH, filter);
            ++m_lastRequests;
        }
}

void CShadowPageWindow::Upload() {
    if (!m_pending)
        return;
    CMapMarker marker("ShadowTextureUpdate");
    if (m_group)
        JmGroupWait(m_group);
    const MapHooks& hooks = MapHooksGet();
    unsigned pitch = 0;
    auto* bytes = m_texture && hooks.shadowTextureLock
                      ? static_cast<uint8_t*>(hooks.shadowTextureLock(m_texture, &pitch))
                      : nullptr;
    // Without texture memory the pages stay queued and m_pending stays set, so the next call tries
    // again.
    if (!bytes)
        return;
    ASSERTMSG(pitch >= m_pages * SHADOW_PAGE_TEXELS * sizeof(float) * 2,
              "pitch >= m_pages.x*m_pageSize.x*sizeof(float)*2");
    // Runs in request order: after two moves without an upload a slot may be listed twice, and the
    // newer page must be written last.
    for (unsigned n = 0; n < m_buffers.Count(); ++n) {
        const Rect& rect = m_dirty[n];
        const auto* source = reinterpret_cast<const uint8_t*>(m_buffers[n]);
        // Goes row by row because the texture's pitch may be wider than a page's. A texel is 8
        // bytes, so slot (2, 1) starts at byte 1024 of texture row 64.
        for (unsigned row = 0; row < SHADOW_PAGE_TEXELS; ++row)
            std::memcpy(bytes + size_t{pitch} * (rect.v[1] + row) + size_t{rect.v[0]} * 8,
                        source + size_t{SHADOW_PAGE_PITCH} * row, SHADOW_PAGE_PITCH);
        MemFree(m_buffers[n], __FILE__, __LINE__);
    }
    // m_dirty has a first entry here, since a changed position changes the page of at least one
    // slot.
    if (hooks.shadowTextureUnlock)
        hooks.shadowTextureUnlock(m_texture, &m_dirty[0].v, m_dirty.Count());
    m_hasPages = true;
    m_pending = false;
    m_dirty.Clear();
    m_buffers.Clear();
}
