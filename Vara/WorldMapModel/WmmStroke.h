#pragma once
// A stroke a player draws on the map, keyed by the stroke id and the player
// id: its points as they arrive, each fading out over 3 seconds, drawn as a
// smooth ribbon (a Catmull-Rom spline sampled eight times a segment), bright
// in the middle and grey at its edges, rebuilt every frame into one mesh per
// renderer. The context removes the stroke 3 s after its last point. Points
// past WMM_STROKE_POINTS_MAX are dropped: the ribbon takes 16-bit indices.

#include "Vara/WorldMapModel/WmmModel.h"

constexpr unsigned WMM_STROKE_POINTS_MAX = 2731;  // 24 n - 21 vertices within 16 bits
constexpr float WMM_STROKE_POINT_LIFE = 3.0f;     // seconds

class WmmStroke final : public WmmModel, public IWmmIcon {
public:
    WmmStroke(uint8_t strokeId, uint32_t playerId, uint32_t serial, int32_t floor);
    ~WmmStroke() override;
    uint8_t GetStrokeId() const { return m_strokeId; }
    uint32_t GetPlayerId() const { return m_playerId; }
    uint32_t GetSerial() const { return m_serial; }
    // When the last point came (the context's count of points).
    uint64_t GetLastPointSerial() const { return m_lastPointSerial; }
    void SetLastPointSerial(uint64_t serial) { m_lastPointSerial = serial; }
    // False when the point was dropped (not finite, or the stroke is full);
    // age is the point's age on arrival in seconds.
    bool AddPoint(Coord2f point, float age);
    void MoveLastPoint(Coord2f point);
    unsigned GetPointCount() const { return m_points.Count(); }
    Coord2f GetPoint(unsigned index) const { return {m_points[index].x, m_points[index].y}; }
    float GetPointAge(unsigned index) const { return m_points[index].age; }
    // The renderer's ribbon (null before it was attached).
    const CWmmQuad* GetRibbon(const IWmmRenderer* renderer) const;

    IWmmIcon* AsIcon() override { return this; }
    void OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) override;
    void OnRendererRemoved(IWmmRenderer* renderer) override;
    void Advance(float seconds) override;
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_CONTINENT; }
    Coord2f GetPosition() const override { return {0.0f, 0.0f}; }
    float GetIconScale(const IWmmRenderer*) const override { return 1.0f; }
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    struct Point {
        float age, x, y;
    };
    struct Sample {
        float x, y, tx, ty;
        uint32_t alpha;  // in the top byte
    };
    struct Ribbon {
        IWmmRenderer* renderer;
        CWmmQuad* mesh;
    };
    void BuildRibbons();

    uint32_t m_playerId;
    TArray<Ribbon> m_ribbons;
    uint8_t m_strokeId;
    TArray<Point> m_points{64};
    TArray<Sample> m_samples{64};  // the spline of the last rebuild
    uint32_t m_serial;
    uint64_t m_lastPointSerial = 0;
};
