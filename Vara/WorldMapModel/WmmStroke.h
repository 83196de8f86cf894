#pragma once
// A stroke a player draws on the map: the points as they arrive, keyed by
// the stroke id and the player id. The context removes it 3 s after its last
// point. Points past WMM_STROKE_POINTS_MAX are dropped: the stroke's ribbon
// takes 16-bit indices.

#include "Vara/WorldMapModel/WmmModel.h"

constexpr unsigned WMM_STROKE_POINTS_MAX = 2731;

class WmmStroke final : public WmmModel {
public:
    WmmStroke(uint8_t strokeId, uint32_t playerId, uint32_t serial, int32_t floor);
    uint8_t GetStrokeId() const { return m_strokeId; }
    uint32_t GetPlayerId() const { return m_playerId; }
    uint32_t GetSerial() const { return m_serial; }
    uint32_t GetValue() const { return m_value; }
    // When the last point came (the context's count of points).
    uint64_t GetLastPointSerial() const { return m_lastPointSerial; }
    void SetLastPointSerial(uint64_t serial) { m_lastPointSerial = serial; }
    // False when the point was dropped (not finite, or the stroke is full).
    bool AddPoint(Coord2f point, uint32_t value);
    const TArray<Coord2f>& GetPoints() const { return m_points; }

    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_CONTINENT; }
    Coord2f GetPosition() const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override { return (void)renderer, Coord2f{0.0f, 0.0f}; }

protected:
    // The ribbon is built where strokes are drawn; no icon quad.
    CWmmQuad* CreateRendererModel(IWmmRenderer*) override { return nullptr; }

private:
    uint8_t m_strokeId;
    uint32_t m_playerId;
    uint32_t m_serial;
    uint32_t m_value = 0;
    uint64_t m_lastPointSerial = 0;
    TArray<Coord2f> m_points{64};
};
