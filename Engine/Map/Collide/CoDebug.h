#pragma once
// The scene's debug display for developers: timed debug points and lines in
// physics units, drawn once a step until they expire. The kit's network
// viewer and its capture files have no counterpart on this platform, so
// capture and serving are refused; the primitives are handed to a drawer
// that a developer tool installs (none by default).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Basics/MathTypes.h"

struct CollideDebugPrimitive {
    uint32_t kind;  // 0 point, 1 line
    int32_t id;
    uint32_t colour;  // ARGB
    Coord3f a, b;     // physics units, with the origin offset
    float expiry;     // seconds of debug time
};

class ICollideDebugDrawer {
public:
    virtual void DrawPoint(const Coord3f& at, uint32_t colour) = 0;
    virtual void DrawLine(const Coord3f& a, const Coord3f& b, uint32_t colour) = 0;

protected:
    ~ICollideDebugDrawer() = default;
};

class CCollideDebug {
public:
    static constexpr uint32_t MODE_CAPTURE = 0x1;
    static constexpr uint32_t MODE_SERVE = 0x2;
    static constexpr uint32_t MODE_STATISTICS = 0x4;

    // No viewer exists here: both refuse.
    bool StartCapture(const char16_t* fileName) { (void)fileName; return false; }
    bool StartServing(int port) { (void)port; return false; }
    bool EndCapture() { return false; }
    bool StopServing() { return false; }
    void SetStatistics(bool on) { m_modes = on ? m_modes | MODE_STATISTICS : m_modes & ~MODE_STATISTICS; }
    uint32_t GetModes() const { return m_modes; }

    void SetOriginOffset(const Coord3f& offset) { m_offset = offset; }
    void SetDrawer(ICollideDebugDrawer* drawer) { m_drawer = drawer; }
    void AddPoint(int32_t id, const Coord3f& at, uint32_t colour, float duration);
    void AddLine(int32_t id, const Coord3f& a, const Coord3f& b, uint32_t colour, float duration);
    // Every primitive of the id; 0 removes all.
    void RemovePrimitives(int32_t id);
    // Draws every primitive, then drops those whose time is up.
    void Step(float elapsed);
    unsigned GetPrimitiveCount() const { return m_primitives.Count(); }
    const CollideDebugPrimitive& GetPrimitive(unsigned i) const { return m_primitives[i]; }

private:
    Coord3f m_offset = {0, 0, 0};
    TArray<CollideDebugPrimitive> m_primitives;
    ICollideDebugDrawer* m_drawer = nullptr;
    uint32_t m_modes = 0;
    float m_time = 0;
};
