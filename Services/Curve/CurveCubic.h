#pragma once
// Cubic curve segments in 3D: P(t) = c0 + c1·t + c2·t² + c3·t³ for t in
// [0, 1], built from four points with the centripetal Catmull-Rom
// parameterisation or from two points and two tangents (Hermite form);
// arc lengths by 16 straight steps, the parameter at an arc length by a
// safeguarded Newton iteration, and splines of many segments.

#include "Core/Basics/MathCommon.h"
#include "Core/Collections/Array.h"

struct CubicSegment {
    Coord3f c0, c1, c2, c3;
    float length;  // arc length over [0, 1]

    CubicSegment() = default;
    // The segment from p1 to p2 of the centripetal Catmull-Rom spline through
    // the four points. Coinciding middle points give a constant segment at p1.
    CubicSegment(const Coord3f& p0, const Coord3f& p1, const Coord3f& p2, const Coord3f& p3);

    Coord3f PointAt(float t) const;
    Coord3f TangentAt(float t) const;
    // 0 when |t1 − t0| <= 1e-4.
    float ArcLength(float t0, float t1) const;
    // 0 for s <= 0, 1 for s >= length; 0 when 32 iterations do not converge.
    float ParameterAt(float s) const;
};

// The same cubic stored per coordinate in descending powers, for Horner's rule.
struct HermiteCurve {
    float x[4], y[4], z[4];

    HermiteCurve(const Coord3f& p0, const Coord3f& p1, const Coord3f& tangent0, const Coord3f& tangent1);
    Coord3f PointAt(float t) const;
};

class CubicSpline {
public:
    CubicSpline() : m_points(4), m_segments(21) {}

    // From the fourth point on, each point adds the segment of the last four.
    void AddControlPoint(const Coord3f& point);
    void AddSegment(const Coord3f& p0, const Coord3f& p1, const Coord3f& p2, const Coord3f& p3);
    // Between normalised spline parameters a and b, each clamped to [0, 0.9999].
    float LengthBetween(float a, float b) const;

    unsigned SegmentCount() const { return m_segments.Count(); }
    const CubicSegment& Segment(unsigned index) const { return m_segments[index]; }
    float TotalLength() const { return m_totalLength; }

private:
    TArray<Coord3f> m_points;
    TArray<CubicSegment> m_segments;
    float m_totalLength = 0;
};

// Ascending cumulative lengths and the parameters at which they are reached.
class LengthTable {
public:
    void Add(float length, float parameter) {
        m_lengths.Add(length);
        m_parameters.Add(parameter);
    }
    // 0 for s <= 0, 1 beyond the last length, else interpolated.
    float Lookup(float s) const;

private:
    TArray<float> m_lengths;
    TArray<float> m_parameters;
};
