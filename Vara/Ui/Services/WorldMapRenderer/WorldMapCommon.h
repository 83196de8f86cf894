#pragma once
// What the world-map renderer rests on: its constant tables (the four zoom
// levels' scales, its art assets, the cloud layers' speeds) with the zoom
// arithmetic over them; the animated view rectangle (WorldMapViewBounds);
// the record of which image chunks are fully shown at each zoom level
// (WorldMapCoverage); and the sort-key rule of its drawn items.
//
// Positions are in floor space: the pixels of the floor's full-resolution
// map image, as floats. Level 0 shows the most detail; a continuous level
// blends the two discrete levels around it. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/BitArray.h"

namespace Ui::WorldMap {

struct ViewRect {
    float x0, y0, x1, y1;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    bool IsValid() const { return x1 >= x0 && y1 >= y0; }
    bool operator==(const ViewRect&) const = default;
};

constexpr unsigned ZOOM_LEVELS = 4;
constexpr float ZOOM_BASE_SCALES[ZOOM_LEVELS] = {1.0f, 3.0f, 12.0f, 20.0f};
// The farthest level never shows more floor pixels than this across.
constexpr float ZOOM_EXTENT_MAX = 32768.0f;

enum WorldMapAsset : uint32_t {
    ASSET_CHUNK_MATERIAL,
    ASSET_FADE_MATERIAL,
    ASSET_CLOUD_MATERIAL,
    ASSET_PLANE_LAYER_3,
    ASSET_PLANE_LAYER_4,
    ASSET_CLOUD_0,
    ASSET_CLOUD_1,
    ASSET_UNUSED,
    ASSET_COUNT,
};
constexpr uint32_t ASSET_FILE_IDS[ASSET_COUNT] = {198654, 198653, 198652, 198647, 198648, 198649, 198650, 198651};
// Texture widths a second.
constexpr float CLOUD_SPEEDS[2] = {-0.01f, -0.02f};

// Floor pixels per view pixel at a discrete level (0 to 3; others read the
// nearest). Views so large that the farthest level would show more than
// 32768 pixels scale every level down alike.
float GetZoomScale(uint32_t level, Coord2u size);
// Half the extent of the longer view axis at a continuous level (levels
// below 0 and above 3 extrapolate), at least 0.
float GetHalfExtent(float level, Coord2u size);
float GetLevelFromHalfExtent(float halfExtent, Coord2u size);
// A rectangle of the view's aspect centred on rect's centre, at the level.
ViewRect GetZoomRect(Coord2u size, const ViewRect& rect, float level);
// As GetZoomRect about the centre limited to limit.
ViewRect GetZoomRectClamped(Coord2u size, const ViewRect& limit, float level, Coord2f centre);
uint32_t GetAssetFileId(uint32_t asset);
float GetCloudSpeed(uint32_t layer);

// Drawn items sort in bands of 24 keys per layer; subsorts lie in -7 to 7.
constexpr int32_t WORLD_MAP_ITEM_SUBSORT_MAX = 24;
int32_t WorldMapItemSortKey(int32_t layer, int32_t subsort);

// The view rectangle shown now, moving towards a target over a critically
// damped spring (after a delay, for some transitions), kept within the
// area the floor may show.
class WorldMapViewBounds {
public:
    void Advance(float seconds);
    ViewRect ClampToLimit(const ViewRect& rect) const;
    float GetTargetLevel() const;
    bool IsTargetAtFullExtent() const;
    // 0 and 1: 0.35 s easing, 2 and 3: 0.25 s; 1 and 3 hold still 1 s first.
    uint32_t SetTransitionType(uint32_t type);
    void SetTarget(const ViewRect& rect);
    void CentreTargetOn(Coord2f point);
    void ZoomTargetAbout(float level, Coord2f offset);
    void SetImmediate(const ViewRect& rect);
    void SetLimit(const ViewRect& rect);
    void PanByPoint(Coord2f point);
    // A size of zero (a minimised window) keeps the bounds as they are.
    void SetSize(Coord2u size);
    void ShiftAndZoom(float level, Coord2f delta);
    void Recompute();

    const ViewRect& GetCurrentBounds() const { return m_currentBounds; }
    const ViewRect& GetTargetBounds() const { return m_target; }
    const ViewRect& GetFromBounds() const { return m_from; }
    Coord2f GetCentre() const { return m_centre; }
    float GetCurrentLevel() const { return m_level; }
    Coord2u GetSize() const { return m_size; }
    float GetDelay() const { return m_delay; }
    float GetSmoothing() const { return m_smoothing; }
    bool IsAnimating() const { return m_value != m_targetValue || m_delay > 0.0f; }

private:
    float LevelOf(const ViewRect& rect) const;

    ViewRect m_currentBounds{};
    Coord2f m_centre{0.0f, 0.0f};
    float m_level = 0.0f;
    ViewRect m_from{};
    ViewRect m_target{};
    ViewRect m_limit{};
    Coord2u m_size{0, 0};
    float m_delay = 0.0f;
    float m_smoothing = 0.25f;
    float m_value = 0.0f;
    float m_targetValue = 1.0f;
    float m_velocity = 0.0f;
};

// The limit widened about its centre so that a view larger than it at scale
// 1 still fits.
ViewRect WorldMapExpandLimit(const ViewRect& limit, Coord2u size);

// Which image chunks are fully shown at each zoom level.
class WorldMapCoverage {
public:
    static constexpr uint32_t NONE = ZOOM_LEVELS;
    void Reset(Coord2u referenceSize, uint32_t baseChunk);
    // A chunk outside the level's counts is refused.
    bool SetCovered(uint32_t level, Coord2i chunk, bool covered);
    bool IsCovered(uint32_t level, Coord2i chunk) const;
    // The least detailed other level whose chunks fully cover the chunk's
    // area within clip; NONE when none does.
    uint32_t FindCoveringLevel(uint32_t level, Coord2i chunk, const ViewRect& clip) const;
    uint32_t GetChunkSize(uint32_t level) const { return level < ZOOM_LEVELS ? m_levels[level].chunk : 0; }
    Coord2u GetChunkCount(uint32_t level) const { return level < ZOOM_LEVELS ? m_levels[level].count : Coord2u{0, 0}; }

private:
    struct Level {
        uint32_t chunk = 0;
        Coord2u count{0, 0};
        TBitArray bits;
    };
    Level m_levels[ZOOM_LEVELS];
    Coord2u m_reference{0, 0};
};

}  // namespace Ui::WorldMap
