// A zoom plane of the world map: chunks of paged images, faded in and out.

#include "Vara/Ui/Services/WorldMapRenderer/WorldMapItemImagePaged.h"

#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/Log.h"
#include "Engine/Services/PagedImage/PagedImageTexture.h"
#include "Services/File3/FileId.h"

namespace Ui::WorldMap {

namespace {

// The spring only creeps towards its target, so a fade counts as finished this close to it. From 0
// to 1 at FADE_SMOOTHING that takes about 1.4 s of short frames.
constexpr float SETTLED = 0.001f;
// The budget a plane's image keeps resident, in KB.
constexpr uint32_t PLANE_IMAGE_BUDGET_KB = 50000;

// Adapts a paged texture to what a plane reads. It holds the texture until Release, which also
// deletes the adapter, so it must live on the heap and not be used afterwards.
class CPagedPlaneImage final : public IWmPlaneImage {
public:
    explicit CPagedPlaneImage(CPagedImageTexture* image) : m_image(image) {}
    bool IsReady() override { return m_image->IsReady(); }
    bool HasPage(uint32_t level, Coord2u page) override {
        return level < m_image->GetLayerCount() && m_image->HasPage(level, page);
    }
    bool RequestPage(uint32_t level, Coord2u page) override {
        // A page the image lacks counts as done: there is nothing to wait for, and false would
        // keep the caller waiting for good.
        if (!HasPage(level, page))
            return true;
        const Coord2u dims = m_image->GetLayerPageSize(level);
        // One pixel at the page's corner is enough to name the page: page (2, 1) of 512-pixel
        // pages gives (1024, 512) to (1025, 513).
        const PagedImageRect rect{page.x * dims.x, page.y * dims.y, page.x * dims.x + 1, page.y * dims.y + 1};
        m_image->IsRegionReady(level, rect, true);
        return m_image->IsPageReady(level, page, true);
    }
    GrTexture* GetPage(uint32_t level, Coord2u page) override {
        return HasPage(level, page) ? m_image->GetPageTexture(level, page) : nullptr;
    }
    // The result is a bounding box, so pages inside it may be missing: pages (3, 1) and (5, 0)
    // give first (3, 0) and last (5, 1). Without pages, both outputs stay untouched.
    bool GetPageBounds(uint32_t level, Coord2u* first, Coord2u* last) override {
        if (level >= m_image->GetLayerCount())
            return false;
        TArray<Coord2u> pages;
        m_image->CollectLayerPages(level, &pages);
        for (unsigned i = 0; i < pages.Count(); ++i) {
            const Coord2u p = pages[i];
            // The first page seeds both corners, so the caller's old values cannot leak into the
            // minimum or maximum.
            if (!i)
                *first = *last = p;
            first->x = std::min(first->x, p.x), first->y = std::min(first->y, p.y);
            last->x = std::max(last->x, p.x), last->y = std::max(last->y, p.y);
        }
        return pages.Count() != 0;
    }
    void Release() override {
        m_image->Release();
        delete this;
    }

private:
    CPagedImageTexture* m_image;
};

}  // namespace

namespace {
// Null means that images come from the archive.
WmPlaneImageOpener s_opener = nullptr;
}  // namespace

void WorldMapPlaneSetOpener(WmPlaneImageOpener open) { s_opener = open; }

// A set opener is asked before the id is checked, so it sees every id, 0 included. The caller owns
// the returned image and gives it up with Release.
IWmPlaneImage* WorldMapPlaneOpenPaged(uint32_t fileId) {
    if (s_opener)
        return s_opener(fileId);
    // Only ids in this range can be turned into an archive path.
    if (!fileId || fileId > FILE_ID_MAX_ENCODABLE)
        return nullptr;
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, name);
    CPagedImageTexture* image = PagedImageTextureCreate(name, 0, 0);
    if (!image)
        return nullptr;
    image->SetMemoryBudget(PLANE_IMAGE_BUDGET_KB);
    return new CPagedPlaneImage(image);
}

// Takes one closed-form step; the caller keeps value and velocity between frames, so a changed
// target bends the motion without a jump. From rest at 0 towards 1, with smoothing 0.3 and a 0.1 s
// step, omega is 6.67, x 0.667 and e 0.516, which gives value 0.14 and velocity 2.29.
void WorldMapSpring(float* value, float* velocity, float target, float smoothing, float seconds) {
    // The lower bound keeps a smoothing of 0 from dividing by zero; such a spring is merely very
    // stiff.
    const float omega = 2.0f / std::max(smoothing, 1e-4f);
    const float x = omega * seconds;
    // A frame so long that the spring has long settled (or of no finite
    // length) lands on the target.
    if (!(x < 1000.0f)) {
        *value = target;
        *velocity = 0.0f;
        return;
    }
    // Approximates exp(-x) by the inverse of its series up to the cube. For x of 0 or more it lies
    // between 0 and 1, so a long frame damps the motion instead of blowing it up.
    const float e = 1.0f / (1.0f + x + 0.5f * x * x + x * x * x / 6.0f);
    const float change = *value - target;
    const float t = (*velocity + omega * change) * seconds;
    *velocity = (*velocity - omega * t) * e;
    *value = target + (change + t) * e;
}

// Empties the plane but leaves its overlays. The coverage is given back first, while the chunks
// still tell which bits are theirs; only shown chunks have one set, as a fade-out clears it at its
// start.
void CWorldMapPlane::ClearLayers() {
    for (auto& [key, chunk] : m_chunks)
        if (m_coverage && m_level >= 0 && chunk.state == CHUNK_SHOWN)
            SetCovered(Unkey(key), false);
    // Chunks hold bare texture pointers into the images, so they go before the images are
    // released.
    m_chunks.clear();
    for (uint32_t i = 0; i < m_layerCount; ++i)
        m_layers[i].image->Release();
    m_layerCount = 0;
    m_count = {0, 0};
    m_chunkSize = {0, 0};
    // An empty range makes the next Advance see a change and list its chunks afresh.
    for (int32_t& r : m_range)
        r = 0;
}

// The old images go first, so any failure leaves the plane empty. A 4096 x 2048 reference over an
// 8192 x 4096 floor gives 8 x 4 chunks of 1024 floor units; a second image of 2048 x 1024 gets
// scale 0.5 on both axes.
bool CWorldMapPlane::SetImages(const WmPlaneImageDesc* descs, unsigned count, Coord2f planeSize,
                               WmPlaneImageOpener open) {
    ClearLayers();
    if (!count || !descs || !open)
        return false;
    const Coord2u reference = descs[0].size;
    // The plane size is tested as "not above zero" so that NaN is refused too.
    if (!reference.x || !reference.y || reference.x % CHUNK_TEXTURE_RESOLUTION ||
        reference.y % CHUNK_TEXTURE_RESOLUTION || !(planeSize.x > 0.0f) || !(planeSize.y > 0.0f)) {
        LogPrintfA(LOG_ERROR, "world map: plane %d refuses its image of %u x %u (not on the %u grid)", int(m_level),
                unsigned(reference.x), unsigned(reference.y), unsigned(CHUNK_TEXTURE_RESOLUTION));
        return false;
    }
    m_planeSize = planeSize;
    m_count = {int32_t(reference.x / CHUNK_TEXTURE_RESOLUTION), int32_t(reference.y / CHUNK_TEXTURE_RESOLUTION)};
    m_chunkSize = {planeSize.x / float(m_count.x), planeSize.y / float(m_count.y)};
    // Keeps IsBusy true until an Advance has found every image ready.
    m_rebuild = true;
    for (unsigned i = 0; i < count && i < LAYERS_MAX; ++i) {
        // A file id of 0 or an empty size is not opened and fails the whole plane; descriptions
        // past LAYERS_MAX are ignored.
        IWmPlaneImage* image = descs[i].fileId && descs[i].size.x && descs[i].size.y ? open(descs[i].fileId) : nullptr;
        if (!image) {
            LogPrintfA(LOG_ERROR, "world map: plane %d cannot open its image 0x%x", int(m_level), unsigned(descs[i].fileId));
            ClearLayers();
            return false;
        }
        m_layers[i] = {image, descs[i].imageLevel,
                       {float(descs[i].size.x) / float(reference.x), float(descs[i].size.y) / float(reference.y)}};
        // Raised image by image, so that ClearLayers after a later failure releases exactly those
        // already opened.
        m_layerCount = i + 1;
    }
    return true;
}

// With 10 columns 100 wide, x from 250 to 449 touches columns 2 to 4 and gives the range 1 to 6,
// end exclusive. A rectangle wholly off the floor still wants the nearest edge chunks.
void CWorldMapPlane::ChunkRange(const ViewRect& rect, int32_t out[4]) const {
    if (!m_count.x || !m_count.y || !(m_chunkSize.x > 0.0f) || !(m_chunkSize.y > 0.0f)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // Floats far off the floor (or not finite) are limited first.
    auto index = [](float v, float size, int32_t count) {
        // Converting a float beyond the integer's range is undefined, hence the clamp before the
        // cast. The slack of 2 leaves room for the extra chunk on each side.
        const float f = std::isfinite(v) ? std::clamp(v / size, -2.0f, float(count) + 2.0f) : 0.0f;
        return int32_t(f);
    };
    out[0] = std::clamp(index(rect.x0, m_chunkSize.x, m_count.x) - 1, 0, m_count.x - 1);
    out[1] = std::clamp(index(rect.y0, m_chunkSize.y, m_count.y) - 1, 0, m_count.y - 1);
    out[2] = std::clamp(index(rect.x1, m_chunkSize.x, m_count.x) + 1, 0, m_count.x - 1) + 1;
    out[3] = std::clamp(index(rect.y1, m_chunkSize.y, m_count.y) + 1, 0, m_count.y - 1) + 1;
    // An inverted rectangle wants nothing.
    out[2] = std::max(out[2], out[0]);
    out[3] = std::max(out[3], out[1]);
}

bool CWorldMapPlane::InRange(Coord2i c) const {
    return c.x >= m_range[0] && c.x < m_range[2] && c.y >= m_range[1] && c.y < m_range[3];
}

// The base plane and a plane without coverage skip this, so callers need not check.
void CWorldMapPlane::SetCovered(Coord2i c, bool covered) {
    if (m_coverage && m_level >= 0)
        m_coverage->SetCovered(uint32_t(m_level), c, covered);
}

// Does not stop at the first page still loading: the remaining layers are asked for in the same
// call and load side by side. A page that does not exist leaves its texture null without holding
// the chunk back.
bool CWorldMapPlane::TakePages(Coord2i c, GrTexture** textures, Rect2f* rects, GrTexture** overlay) {
    // Chunk rows run upward and page rows downward: of 4 rows, chunk row 0 is page row 3.
    const int32_t r = m_count.y - c.y - 1;
    bool ready = true;
    for (uint32_t i = 0; i < LAYERS_MAX; ++i)
        textures[i] = nullptr, rects[i] = {0, 0, 1, 1};
    // The first applied overlay with a page here lies over the chunk.
    *overlay = nullptr;
    for (const Overlay& o : m_overlays) {
        if (!o.applied)
            continue;
        // At scale 0.5, chunk columns 4 and 5 share the overlay's page column 2.
        const float px = std::floor(float(c.x) * o.scale), py = std::floor(float(r) * o.scale);
        // A page past what a page coordinate can say lies nowhere.
        if (!(px >= 0.0f && px < 4e9f && py >= 0.0f && py < 4e9f))
            continue;
        const Coord2u page{uint32_t(px), uint32_t(py)};
        if (!o.image->HasPage(o.imageLevel, page))
            continue;
        if (!o.image->RequestPage(o.imageLevel, page))
            ready = false;
        else
            *overlay = o.image->GetPage(o.imageLevel, page);
        // Later overlays are not looked at, even while this one's page is still loading.
        break;
    }
    for (uint32_t i = 0; i < m_layerCount; ++i) {
        const Layer& layer = m_layers[i];
        // At scale 0.5, column 5 and row 3 from the top fall on page (2, 1); both are odd, so the
        // chunk shows its right half and its lower half (t from 0 to 0.5).
        const Coord2u page{uint32_t(std::floor(layer.scale.x * float(c.x))),
                           uint32_t(std::floor(layer.scale.y * float(r)))};
        if (!layer.image->HasPage(layer.imageLevel, page))
            continue;
        if (!layer.image->RequestPage(layer.imageLevel, page)) {
            ready = false;
            continue;
        }
        textures[i] = layer.image->GetPage(layer.imageLevel, page);
        // A layer at half resolution shows half of its page on that axis:
        // odd columns (rows from the top) its second half.
        Rect2f part{0, 0, 1, 1};
        if (layer.scale.x == 0.5f)
            part.x0 = (c.x & 1) ? 0.5f : 0.0f, part.x1 = part.x0 + 0.5f;
        if (layer.scale.y == 0.5f) {
            // t runs upward: the page's top half is t from 0.5 to 1.
            part.y0 = (r & 1) ? 0.0f : 0.5f, part.y1 = part.y0 + 0.5f;
        }
        rects[i] = part;
    }
    return ready;
}

// Chunks are wanted for the target view, so they load while the view is still moving there;
// coverage is judged by the current view. An inactive plane makes no chunks but still tracks the
// range and lets its existing chunks fade.
void CWorldMapPlane::Advance(float seconds, const ViewRect& current, const ViewRect& target, bool active) {
    // Written so that a NaN time is turned away along with a negative one.
    if (!m_layerCount || !(seconds >= 0.0f))
        return;
    for (uint32_t i = 0; i < m_layerCount; ++i)
        if (!m_layers[i].image->IsReady()) {
            m_rebuild = true;
            return;
        }
    m_rebuild = false;
    WorldMapSpring(&m_dim, &m_dimVelocity, m_dimTarget, FADE_SMOOTHING, seconds);
    // Overlays whose images came in remake the chunks under them.
    for (Overlay& overlay : m_overlays)
        if (!overlay.applied && overlay.image->IsReady()) {
            // This must come before the range comparison: MarkDirty empties the stored range, so
            // the chunks under the overlay are remade in this same call.
            overlay.applied = true;
            overlay.area = OverlayArea(overlay);
            MarkDirty(overlay.area);
        }
    int32_t range[4];
    ChunkRange(target, range);
    const bool changed = !std::equal(range, range + 4, m_range);
    // An inactive plane stores its range without making chunks. When it turns active over the same
    // range, only the empty table shows that there is work to do.
    if (changed || (active && m_chunks.empty())) {
        if (active) {
            // Counts listed chunks across the rows, those already made included.
            unsigned listed = 0;
            for (int32_t y = range[1]; y < range[3]; ++y)
                for (int32_t x = range[0]; x < range[2] && listed <= m_chunkLimit; ++x, ++listed) {
                    const Coord2i c{x, y};
                    auto found = m_chunks.find(Key(c));
                    if (found == m_chunks.end()) {
                        Chunk chunk;
                        const uint32_t cover =
                            m_coverage && m_level >= 0 ? m_coverage->FindCoveringLevel(uint32_t(m_level), c, current)
                                                       : WorldMapCoverage::NONE;
                        // On level 1, a covering level 2 starts the chunk opaque, since fading it
                        // in would show nothing new. A covering level 0, or NONE, starts it at 0.
                        // Either way it is not drawn until its pages are loaded.
                        chunk.opacity = int32_t(cover) > m_level && cover < WorldMapCoverage::NONE ? 1.0f : 0.0f;
                        m_chunks.emplace(Key(c), chunk);
                        ++m_builds;
                    } else if (found->second.dirty) {
                        // The old pages stay on show while the new ones load. Clearing the
                        // cross-fade fields lets AdvanceChunks ask for pages again, and restarts a
                        // cross-fade already under way.
                        found->second.dirty = false;
                        found->second.crossFading = true;
                        found->second.crossValue = 0.0f, found->second.crossVelocity = 0.0f;
                        found->second.crossTexture = nullptr;
                        found->second.crossReady = false;
                        ++m_builds;
                    }
                }
        }
        std::copy(range, range + 4, m_range);
    }
    AdvanceChunks(seconds, active, current);
}

// Runs each chunk through loading, fading in, shown and fading out, with the cross-fade of a
// remade chunk beside it in whatever state it is. Needs m_range to be up to date, as Advance
// leaves it.
void CWorldMapPlane::AdvanceChunks(float seconds, bool active, const ViewRect& current) {
    for (auto& [key, chunk] : m_chunks) {
        const Coord2i c = Unkey(key);
        const bool inRange = InRange(c);
        if (chunk.crossFading) {
            GrTexture* textures[LAYERS_MAX];
            Rect2f rects[LAYERS_MAX];
            GrTexture* overlay = nullptr;
            // Asked again every frame until all pages are in. After that crossReady stops the
            // asking, even if the new first page is missing and crossTexture stays null.
            if (!chunk.crossTexture && !chunk.crossReady && TakePages(c, textures, rects, &overlay)) {
                chunk.crossReady = true;
                chunk.crossOverlay = overlay;
                chunk.crossTexture = textures[0], chunk.crossTextureRect = rects[0];
                chunk.crossSecond = textures[1], chunk.crossSecondRect = rects[1];
            }
            if (chunk.crossReady) {
                WorldMapSpring(&chunk.crossValue, &chunk.crossVelocity, 1.0f, FADE_SMOOTHING, seconds);
                // Once the new pages hide the old ones, they become the chunk's own and the second
                // draw ends.
                if (std::fabs(1.0f - chunk.crossValue) < SETTLED) {
                    chunk.texture = chunk.crossTexture;
                    chunk.textureRect = chunk.crossTextureRect;
                    chunk.second = chunk.crossSecond;
                    chunk.secondRect = chunk.crossSecondRect;
                    chunk.overlay = chunk.crossOverlay;
                    chunk.crossReady = false;
                    chunk.crossFading = false;
                    chunk.crossTexture = nullptr;
                }
            }
        }
        switch (chunk.state) {
        case CHUNK_LOADING: {
            GrTexture* textures[LAYERS_MAX];
            Rect2f rects[LAYERS_MAX];
            GrTexture* overlay = nullptr;
            // The range is not checked here: a chunk that leaves the view while loading still
            // fades in before it can fade out.
            if (TakePages(c, textures, rects, &overlay)) {
                chunk.overlay = overlay;
                chunk.texture = textures[0], chunk.textureRect = rects[0];
                chunk.second = textures[1], chunk.secondRect = rects[1];
                chunk.state = CHUNK_FADING_IN;
            }
            break;
        }
        case CHUNK_FADING_IN:
            WorldMapSpring(&chunk.opacity, &chunk.velocity, chunk.target, FADE_SMOOTHING, seconds);
            if (std::fabs(chunk.target - chunk.opacity) < SETTLED) {
                // Reported only once opaque; earlier, another level could fade out beneath a chunk
                // that is still see-through.
                SetCovered(c, true);
                chunk.opacity = chunk.target = 1.0f;
                chunk.velocity = 0.0f;
                chunk.state = CHUNK_SHOWN;
            }
            break;
        case CHUNK_SHOWN:
            if (active && inRange) {
                // Refilled every frame, so the wait counts from the moment the chunk is last
                // wanted.
                chunk.linger = LINGER_SECONDS;
                break;
            }
            // This also runs down while an inactive plane's chunk is in range, so after 2 s of
            // that it fades as soon as it leaves the range.
            chunk.linger -= seconds;
            if (inRange) {
                // An inactive plane's chunk stays until another level shows its area.
                if (!m_coverage || m_level < 0 ||
                    m_coverage->FindCoveringLevel(uint32_t(m_level), c, current) == WorldMapCoverage::NONE)
                    break;
            } else if (chunk.linger > 0.0f) {
                break;
            }
            // Withdrawn before the fade starts, so that no level relies on a chunk about to
            // vanish.
            SetCovered(c, false);
            chunk.target = 0.0f;
            chunk.state = CHUNK_FADING_OUT;
            break;
        case CHUNK_FADING_OUT:
            if (active && inRange) {
                // Opacity and velocity are kept, so a chunk wanted again turns back from where it
                // is without a jump.
                chunk.target = 1.0f;
                chunk.state = CHUNK_FADING_IN;
                break;
            }
            WorldMapSpring(&chunk.opacity, &chunk.velocity, 0.0f, FADE_SMOOTHING, seconds);
            if (chunk.opacity < SETTLED)
                chunk.removed = true;
            break;
        }
    }
    // Erasing inside the loop would invalidate its iterator, so chunks are flagged there and
    // dropped here.
    std::erase_if(m_chunks, [](const auto& entry) { return entry.second.removed; });
}

// Only flags the chunks; the next Advance of an active plane remakes them. A flagged chunk outside
// the wanted range keeps its flag until it is wanted again.
void CWorldMapPlane::MarkDirty(const ViewRect& rect) {
    if (!m_layerCount)
        return;
    // Only the chunks the rectangle touches (the wanted range reaches one further).
    for (auto& [key, chunk] : m_chunks) {
        const Coord2i c = Unkey(key);
        const float x0 = float(c.x) * m_chunkSize.x, y0 = float(c.y) * m_chunkSize.y;
        // The comparisons are strict, so a chunk that merely shares an edge is left alone, and the
        // empty area of an overlay without pages marks nothing.
        if (x0 < rect.x1 && x0 + m_chunkSize.x > rect.x0 && y0 < rect.y1 && y0 + m_chunkSize.y > rect.y0)
            chunk.dirty = true;
    }
    // Without this an unchanged view would skip the walk that picks up dirty chunks.
    for (int32_t& r : m_range)
        r = 0;
}

namespace {
uint32_t s_overlayIds = 0;
}  // namespace

// Takes over the image in every case: a refused scale releases it at once. Returns 0 when nothing
// was added.
uint32_t CWorldMapPlane::AddOverlay(IWmPlaneImage* image, uint32_t imageLevel, float scale) {
    if (!image)
        return 0;
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        LogPrintfA(LOG_ERROR, "world map: an overlay of scale %g refused", double(scale));
        image->Release();
        return 0;
    }
    // Skips 0 when the counter wraps, as 0 means refused.
    if (++s_overlayIds == 0)
        ++s_overlayIds;
    m_overlays.Add(Overlay{s_overlayIds, image, imageLevel, scale, false, ViewRect{0, 0, 0, 0}});
    return s_overlayIds;
}

void CWorldMapPlane::RemoveOverlay(uint32_t id) {
    for (unsigned i = 0; i < m_overlays.Count(); ++i) {
        if (m_overlays[i].id != id)
            continue;
        // An overlay not yet applied has no page in any chunk, so nothing needs remaking.
        if (m_overlays[i].applied)
            MarkDirty(m_overlays[i].area);
        m_overlays[i].image->Release();
        m_overlays.RemoveAt(i);
        return;
    }
}

void CWorldMapPlane::ClearOverlays() {
    while (m_overlays.Count())
        RemoveOverlay(m_overlays[m_overlays.Count() - 1].id);
}

ViewRect CWorldMapPlane::GetOverlayArea(uint32_t id) const {
    for (const Overlay& overlay : m_overlays)
        if (overlay.id == id)
            return overlay.area;
    return ViewRect{0, 0, 0, 0};
}

// With 4 rows of 100 x 100 chunks and scale 0.5, the single page (1, 0) covers x from 200 to 400
// and y from 200 to 400: columns 2 and 3 of the top two rows, the same chunks for which TakePages
// picks that page.
ViewRect CWorldMapPlane::OverlayArea(const Overlay& overlay) const {
    Coord2u first{0, 0}, last{0, 0};
    if (!overlay.image->GetPageBounds(overlay.imageLevel, &first, &last))
        return ViewRect{0, 0, 0, 0};
    // Pages count rows from the image's top; the plane's y runs upward.
    const float w = m_chunkSize.x, h = m_chunkSize.y, height = float(m_count.y) * h;
    // The flip swaps the ends: the last page row gives the lower y, the first the upper.
    return ViewRect{float(first.x) * w / overlay.scale, height - float(last.y + 1) * h / overlay.scale,
                    float(last.x + 1) * w / overlay.scale, height - float(first.y) * h / overlay.scale};
}

// The dimming eases in over the following Advance calls, while the flag switches at once.
void CWorldMapPlane::SetInteriorMode(uint32_t mode) {
    m_dimTarget = (mode & 1) ? 1.0f : 0.0f;
    m_interiorFlag = (mode & 2) != 0;
}

// Tells whether the wanted picture is still changing. A wanted chunk that was not made does not
// count, nor do chunks fading outside the range.
bool CWorldMapPlane::IsBusy() const {
    if (m_rebuild)
        return true;
    for (uint32_t i = 0; i < m_layerCount; ++i)
        if (!m_layers[i].image->IsReady())
            return true;
    unsigned listed = 0;
    for (int32_t y = m_range[1]; y < m_range[3]; ++y)
        for (int32_t x = m_range[0]; x < m_range[2] && listed <= m_chunkLimit; ++x, ++listed) {
            auto found = m_chunks.find(Key({x, y}));
            if (found != m_chunks.end() && (found->second.state != CHUNK_SHOWN || found->second.crossFading))
                return true;
        }
    return false;
}

// Either output may be null; both stay untouched when the chunk is not made.
bool CWorldMapPlane::GetChunk(Coord2i c, ChunkState* state, float* opacity) const {
    auto found = m_chunks.find(Key(c));
    if (found == m_chunks.end())
        return false;
    if (state)
        *state = found->second.state;
    if (opacity)
        *opacity = found->second.opacity;
    return true;
}

// Appends to the list and sorts only its own part, so several planes can share one list.
void CWorldMapPlane::GetDraws(TArray<WmChunkDraw>* out) const {
    const unsigned first = out->Count();
    for (const auto& [key, chunk] : m_chunks) {
        if (chunk.state == CHUNK_LOADING)
            continue;
        const Coord2i c = Unkey(key);
        const ViewRect rect{float(c.x) * m_chunkSize.x, float(c.y) * m_chunkSize.y, float(c.x + 1) * m_chunkSize.x,
                            float(c.y + 1) * m_chunkSize.y};
        // The spring carries velocity and can pass its target, hence the clamp.
        const float opacity = chunk.state == CHUNK_SHOWN ? 1.0f : std::clamp(chunk.opacity, 0.0f, 1.0f);
        out->Add({c, rect, chunk.texture, chunk.textureRect, opacity, chunk.second, chunk.secondRect, chunk.overlay});
        // The new pages are a second draw of the same chunk: at opacity 0.5 and cross value 0.4
        // they are drawn at 0.2.
        if (chunk.crossFading && chunk.crossReady)
            out->Add({c, rect, chunk.crossTexture, chunk.crossTextureRect,
                      opacity * std::clamp(chunk.crossValue, 0.0f, 1.0f), chunk.crossSecond, chunk.crossSecondRect,
                      chunk.crossOverlay});
    }
    // Row by row, so that a frame's draws do not depend on the table's order.
    std::stable_sort(out->begin() + first, out->end(), [](const WmChunkDraw& a, const WmChunkDraw& b) {
        // A chunk's two draws compare equal, and the stable sort then keeps the new pages after
        // the old.
        return a.chunk.y != b.chunk.y ? a.chunk.y < b.chunk.y : a.chunk.x < b.chunk.x;
    });
}

}  // namespace Ui::WorldMap
