#pragma once
// The world-map renderer's rules that need no drawing: which zoom plane is
// active at a level, the cloud layer's opacity, the floor fade between two
// floors, the conversions between a map's world rectangle and floor space,
// the height relation of a point to the character, and the per-floor mask
// of revealed maps (1024 × 1024 bytes, 255 where a revealed map lies),
// redrawn only for the maps that changed unless one was removed.
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapCommon.h"

namespace Ui::WorldMap {

// The plane drawn at a continuous level: the one at the rounded level when
// its mask bit is set, else the next more detailed one whose bit is set;
// ZOOM_LEVELS for none.
uint32_t WorldMapActivePlane(float level, uint32_t planeMask);
// 0 to 255: 0 unless the floor id is not negative and the clouds follow
// the zoom; floor 2 never below 128 then.
uint32_t WorldMapCloudOpacity(float level, int32_t floorId, bool followZoom);

// A map's world rectangle and its continent rectangle (integers in the
// data) on a floor of the given height.
struct WorldMapMapRects {
    ViewRect world;
    ViewRect continent;
    float floorHeight;
};
// False (out untouched) for a map rectangle without area.
bool WorldMapWorldToFloor(const WorldMapMapRects& map, Coord2f point, Coord2f* out);
bool WorldMapFloorToWorld(const WorldMapMapRects& map, Coord2f point, Coord2f* out);

// 0 above the character, 1 level, 2 below; dz = character z - point z.
uint32_t WorldMapVerticalRelation(float dz, float horizontal, uint32_t mode = 0, float threshold = 100.0f,
                                  float slope = 0.75f);

// The cover that fades the map out, swaps the floor at the bottom and fades
// it back in (0.1 s smoothing).
class WorldMapFloorFade {
public:
    enum State : uint32_t { IDLE, FADING_OUT, FADING_IN };
    explicit WorldMapFloorFade(int32_t floor) : m_shown(floor), m_pending(floor), m_previous(floor) {}
    // True when the floor to show changes at once.
    bool SetFloor(int32_t floor, bool immediate);
    // True when the pending floor is to be loaded now (the bottom of the fade).
    bool Advance(float seconds);
    State GetState() const { return m_state; }
    float GetValue() const { return m_value; }
    // The cover's opacity.
    uint8_t GetCoverOpacity() const { return static_cast<uint8_t>(255.0f - m_value * 255.0f); }
    int32_t GetShown() const { return m_shown; }
    int32_t GetPending() const { return m_pending; }
    int32_t GetPrevious() const { return m_previous; }

private:
    State m_state = IDLE;
    int32_t m_shown, m_pending, m_previous;
    float m_value = 1.0f, m_target = 1.0f, m_velocity = 0.0f;
};

// One map polygon of a floor: its bit in the revealed set and its points in
// floor space.
struct WorldMapMaskPolygon {
    uint32_t bit;
    TArray<Coord2f> points;
};

class WorldMapRevealMask {
public:
    static constexpr unsigned SIZE = 1024;
    // Draws the revealed maps of the floor: anew when there is no earlier
    // set or a bit went, else only the maps whose bit changed. Returns how
    // many maps were filled; changed: the floor-space area that changed.
    unsigned Update(Coord2f floorSize, const WorldMapMaskPolygon* polygons, unsigned count, const TBitArray& bits,
                    const TBitArray* before, ViewRect* changed);
    const TArray<uint8_t>& GetImage() const { return m_image; }
    uint8_t At(unsigned x, unsigned y) const { return m_image.Count() ? m_image[y * SIZE + x] : 0; }

private:
    TArray<uint8_t> m_image;
};

}  // namespace Ui::WorldMap
