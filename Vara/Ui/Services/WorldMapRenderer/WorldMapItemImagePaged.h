#pragma once
// A zoom plane of the world map: one floor's map image at one zoom level,
// shown as a grid of 512-pixel chunks whose textures are pages of paged
// images. Every frame the plane works out which chunks the view wants
// (one beyond the view on every side), makes the missing ones once their
// pages are loaded, fades them in, marks in the coverage which chunks are
// fully shown, and fades out those no longer wanted: at once when another
// level covers them, else 2 s after they left the view. A chunk of a
// level whose area a less detailed level already shows starts opaque.
//
//   CWorldMapPlane plane(1, &coverage);
//   plane.SetImages(descs, 2, floorSize, WorldMapPlaneOpenPaged);
//   plane.Advance(seconds, current, target, active);  // every frame
//   plane.GetDraws(&draws);                            // what to draw now
//
// Positions are in floor space (y upward); page rows count from the
// image's top. Client context thread only.

#include <cstdint>
#include <unordered_map>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapCommon.h"

class GrTexture;

namespace Ui::WorldMap {

constexpr uint32_t CHUNK_TEXTURE_RESOLUTION = 512;

// What a plane reads of one layer's paged image.
class IWmPlaneImage {
public:
    virtual bool IsReady() = 0;
    virtual bool HasPage(uint32_t imageLevel, Coord2u page) = 0;
    // Asks for the page; true once its texture is there.
    virtual bool RequestPage(uint32_t imageLevel, Coord2u page) = 0;
    // The page's texture, no new reference (null while not loaded).
    virtual GrTexture* GetPage(uint32_t imageLevel, Coord2u page) = 0;
    virtual void Release() = 0;
    // The first and last page the layer holds, per axis; false for a layer
    // without pages (or an image that cannot tell).
    virtual bool GetPageBounds(uint32_t imageLevel, Coord2u* first, Coord2u* last) {
        (void)imageLevel, (void)first, (void)last;
        return false;
    }

protected:
    ~IWmPlaneImage() = default;
};

// Opens a layer's image by archive file id; null when it cannot be opened.
using WmPlaneImageOpener = IWmPlaneImage* (*)(uint32_t fileId);
// The client's opener: the file as a paged image texture, or what the
// opener set with WorldMapPlaneSetOpener gives.
IWmPlaneImage* WorldMapPlaneOpenPaged(uint32_t fileId);
// Tools and tests that draw the map without an archive give their own
// images here (null: the archive's again).
void WorldMapPlaneSetOpener(WmPlaneImageOpener open);

struct WmPlaneImageDesc {
    uint32_t fileId;      // 0: none
    uint32_t imageLevel;  // the paged image's layer
    Coord2u size;         // pixels
};

// One chunk to draw: its floor rectangle, each layer's page texture (null:
// the page is missing) with the part of it that the chunk shows (s0, t0,
// s1, t1, t upward: a layer at half size shows half a page), and its opacity.
struct WmChunkDraw {
    Coord2i chunk;
    ViewRect floorRect;
    GrTexture* texture;
    Rect2f textureRect;
    float opacity;
    GrTexture* secondTexture = nullptr;
    Rect2f secondRect{0, 0, 1, 1};
    // An interior's page over the chunk (null: none).
    GrTexture* overlayTexture = nullptr;
};

class CWorldMapPlane {
public:
    static constexpr uint32_t LAYERS_MAX = 2;
    static constexpr uint32_t CHUNK_LIMIT_DEFAULT = 64;
    static constexpr float LINGER_SECONDS = 2.0f;
    static constexpr float FADE_SMOOTHING = 0.3f;

    enum ChunkState : uint32_t { CHUNK_LOADING, CHUNK_FADING_IN, CHUNK_SHOWN, CHUNK_FADING_OUT };

    // level: 0 to 3, or -1 for the base plane (no coverage).
    CWorldMapPlane(int32_t level, WorldMapCoverage* coverage) : m_level(level), m_coverage(coverage) {}
    ~CWorldMapPlane() {
        ClearLayers();
        ClearOverlays();
    }
    CWorldMapPlane(const CWorldMapPlane&) = delete;
    CWorldMapPlane& operator=(const CWorldMapPlane&) = delete;

    // The plane's images (the first gives the reference size, which must
    // lie on the 512 grid); false, logged, and the plane left empty for a
    // size off the grid, a missing file id or an image that cannot be opened.
    bool SetImages(const WmPlaneImageDesc* descs, unsigned count, Coord2f planeSize, WmPlaneImageOpener open);
    void SetChunkLimit(uint32_t count) { m_chunkLimit = count; }
    void Advance(float seconds, const ViewRect& current, const ViewRect& target, bool active);
    // The chunks made that touch the rectangle are made again.
    void MarkDirty(const ViewRect& rect);

    // Interior images over the plane: an overlay is kept (its image owned)
    // and applied once its image is ready, remaking exactly the chunks
    // under its pages; removing one remakes them again. The page of a
    // chunk is the overlay's page at the chunk's column and row (rows from
    // the top), its level scaled by the given scale. Ids are shared by all
    // planes and start at 1.
    uint32_t AddOverlay(IWmPlaneImage* image, uint32_t imageLevel, float scale);
    void RemoveOverlay(uint32_t id);
    void ClearOverlays();
    unsigned GetOverlayCount() const { return m_overlays.Count(); }
    // The floor area an overlay covers (empty before its image is ready).
    ViewRect GetOverlayArea(uint32_t id) const;
    // Bit 0: dim the plane towards the interior; bit 1: the interior look.
    void SetInteriorMode(uint32_t mode);
    float GetDim() const { return m_dim; }
    bool GetInteriorFlag() const { return m_interiorFlag; }
    bool IsBusy() const;
    // The chunks shown now (fading ones included), row by row.
    void GetDraws(TArray<WmChunkDraw>* out) const;

    bool HasLayers() const { return m_layerCount != 0; }
    Coord2i GetChunkCount() const { return m_count; }
    Coord2f GetChunkSize() const { return m_chunkSize; }
    // The wanted range {x0, y0, x1, y1}, ends exclusive.
    const int32_t* GetWantedRange() const { return m_range; }
    // The range of chunks a rectangle wants (one more on every side).
    void ChunkRange(const ViewRect& rect, int32_t out[4]) const;
    unsigned GetChunkTotal() const { return unsigned(m_chunks.size()); }
    // False for a chunk not made.
    bool GetChunk(Coord2i chunk, ChunkState* state, float* opacity) const;
    // How often chunks were made (a rebuild of a dirty one counts).
    unsigned GetBuildCount() const { return m_builds; }

private:
    struct Layer {
        IWmPlaneImage* image = nullptr;
        uint32_t imageLevel = 0;
        Coord2f scale{1, 1};
    };
    struct Chunk {
        ChunkState state = CHUNK_LOADING;
        float opacity = 0.0f, target = 1.0f, velocity = 0.0f;
        float linger = LINGER_SECONDS;
        bool dirty = false;
        bool removed = false;
        // No references: the images keep their pages.
        GrTexture* texture = nullptr;
        Rect2f textureRect{0, 0, 1, 1};
        GrTexture* second = nullptr;
        Rect2f secondRect{0, 0, 1, 1};
        GrTexture* overlay = nullptr;
        // A remade chunk's pages cross-fade over the old (value 0 to 1).
        bool crossFading = false;
        bool crossReady = false;  // the new pages are loaded
        float crossValue = 0.0f, crossVelocity = 0.0f;
        GrTexture* crossTexture = nullptr;
        Rect2f crossTextureRect{0, 0, 1, 1};
        GrTexture* crossSecond = nullptr;
        Rect2f crossSecondRect{0, 0, 1, 1};
        GrTexture* crossOverlay = nullptr;
    };
    static uint64_t Key(Coord2i c) { return (uint64_t(uint32_t(c.x)) << 32) | uint32_t(c.y); }
    static Coord2i Unkey(uint64_t k) { return {int32_t(uint32_t(k >> 32)), int32_t(uint32_t(k))}; }
    void ClearLayers();
    bool InRange(Coord2i c) const;
    // Whether the chunk's pages are loaded (asked for when not); each
    // layer's texture and part of its page then.
    bool TakePages(Coord2i c, GrTexture** textures, Rect2f* rects, GrTexture** overlay);
    struct Overlay {
        uint32_t id;
        IWmPlaneImage* image;
        uint32_t imageLevel;
        float scale;
        bool applied;
        ViewRect area;
    };
    ViewRect OverlayArea(const Overlay& overlay) const;
    void AdvanceChunks(float seconds, bool active, const ViewRect& current);
    void SetCovered(Coord2i c, bool covered);

    int32_t m_level;
    WorldMapCoverage* m_coverage;
    Layer m_layers[LAYERS_MAX];
    uint32_t m_layerCount = 0;
    std::unordered_map<uint64_t, Chunk> m_chunks;
    Coord2f m_chunkSize{0, 0};
    Coord2i m_count{0, 0};
    int32_t m_range[4] = {0, 0, 0, 0};
    Coord2f m_planeSize{0, 0};
    uint32_t m_chunkLimit = CHUNK_LIMIT_DEFAULT;
    bool m_rebuild = false;
    unsigned m_builds = 0;
    TArray<Overlay> m_overlays;
    float m_dim = 0, m_dimTarget = 0, m_dimVelocity = 0;
    bool m_interiorFlag = false;
};

// The critically damped spring of the map's fades (no snapping).
void WorldMapSpring(float* value, float* velocity, float target, float smoothing, float seconds);

}  // namespace Ui::WorldMap
