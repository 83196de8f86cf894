#include "Vara/WorldMapModel/WmmStroke.h"

#include <cmath>

WmmStroke::WmmStroke(uint8_t strokeId, uint32_t playerId, uint32_t serial, int32_t floor)
    : WmmModel(WORLD_MAP_MODEL_TYPE_STROKE, 0), m_strokeId(strokeId), m_playerId(playerId), m_serial(serial) {
    AddFloor(floor);
}

bool WmmStroke::AddPoint(Coord2f point, uint32_t value) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || m_points.Count() >= WMM_STROKE_POINTS_MAX)
        return false;
    m_points.Add(point);
    m_value = value;
    return true;
}

Coord2f WmmStroke::GetPosition() const { return m_points.Count() ? m_points[0] : Coord2f{0.0f, 0.0f}; }
