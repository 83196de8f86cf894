/*
 * Builds cubic curves and converts between curve parameter and arc length. CubicSegment joins the
 * middle two of four control points with a centripetal Catmull-Rom cubic, and measures itself once
 * its coefficients are set. CubicSpline chains such segments as points arrive and sums their
 * lengths, while HermiteCurve takes its end tangents directly. LengthTable answers the
 * length-to-parameter question from stored samples instead of by iteration.
 */
#include "Services/Curve/CurveCubic.h"

#include <cmath>

namespace {

// Serves both as the smallest point interval and as the smallest parameter span worth measuring.
constexpr float MIN_INTERVAL = 1e-4f;
constexpr unsigned LENGTH_STEPS = 16;
constexpr unsigned NEWTON_STEPS = 32;
constexpr float LENGTH_TOLERANCE = 0.01f;
constexpr float SPEED_DELTA = 1e-4f;
// Kept below 1 so that the scaled parameter cannot index one past the last segment.
constexpr float SPLINE_PARAMETER_MAX = 0.9999f;

float Length(const Coord3f& v) { return std::sqrt(MathDot(v, v)); }

// The 0.25th power of the squared distance: the square root of the distance.
float Interval(const Coord3f& a, const Coord3f& b) { return std::pow(MathDot(b - a, b - a), 0.25f); }

}  // namespace

CubicSegment::CubicSegment(const Coord3f& p0, const Coord3f& p1, const Coord3f& p2, const Coord3f& p3) {
    float d0 = Interval(p0, p1), d1 = Interval(p1, p2), d2 = Interval(p2, p3);
    c0 = p1;
    if (d1 < MIN_INTERVAL) {
        // No interval to parameterise: the tangent formulas would divide by zero.
        c1 = c2 = c3 = {0, 0, 0};
        length = 0;
        return;
    }
    // A doubled end point borrows the middle interval; with p0 equal to p1 the tangent m1 then
    // becomes half of p2 - p1.
    if (d0 < MIN_INTERVAL)
        d0 = d1;
    if (d2 < MIN_INTERVAL)
        d2 = d1;
    // The final factor d1 rescales the tangents to t running from 0 to 1. On a line at 0, 1, 5 the
    // intervals are 1 and 2, so m1 is (1 - 5/3 + 2) * 2, about 2.67.
    const Coord3f m1 = ((p1 - p0) * (1 / d0) - (p2 - p0) * (1 / (d0 + d1)) + (p2 - p1) * (1 / d1)) * d1;
    const Coord3f m2 = ((p2 - p1) * (1 / d1) - (p3 - p1) * (1 / (d1 + d2)) + (p3 - p2) * (1 / d2)) * d1;
    c1 = m1;
    c2 = (p2 - p1) * 3 - m1 * 2 - m2;
    c3 = (p1 - p2) * 2 + m1 + m2;
    length = ArcLength(0, 1);
}

Coord3f CubicSegment::PointAt(float t) const { return c0 + (c1 + (c2 + c3 * t) * t) * t; }

Coord3f CubicSegment::TangentAt(float t) const { return c1 + c2 * (2 * t) + c3 * (3 * t * t); }

// Sums 16 straight chords whatever the span, so two halves measured apart can add up to slightly
// more than the whole. Reversed limits still give a positive length.
float CubicSegment::ArcLength(float t0, float t1) const {
    if (std::fabs(t1 - t0) <= MIN_INTERVAL)
        return 0;
    const float step = (t1 - t0) / LENGTH_STEPS;
    float sum = 0;
    Coord3f previous = PointAt(t0);
    for (unsigned k = 1; k <= LENGTH_STEPS; ++k) {
        const Coord3f next = PointAt(t0 + step * static_cast<float>(k));
        sum += Length(next - previous);
        previous = next;
    }
    return sum;
}

// Newton's method inside a shrinking bracket. The early returns also cover a zero length, which
// would otherwise be a divisor.
float CubicSegment::ParameterAt(float s) const {
    if (s <= 0)
        return 0;
    if (s >= length)
        return 1;
    float t = s / length, lower = 0, upper = 1;
    for (unsigned k = 0; k < NEWTON_STEPS; ++k) {
        const float e = ArcLength(0, t) - s;
        if (std::fabs(e) < LENGTH_TOLERANCE)
            return t;
        if (e < 0)
            lower = t;
        else
            upper = t;
        const float speed = Length(PointAt(t + SPEED_DELTA) - PointAt(t - SPEED_DELTA)) / (2 * SPEED_DELTA);
        // With e = 1 and speed 10, t moves back by 0.1. A speed of zero yields -1, which lies
        // outside the bracket and so forces a bisection.
        const float next = speed > 0 ? t - e / speed : -1.0f;
        t = next > lower && next < upper ? next : (lower + upper) / 2;
    }
    return 0;
}

HermiteCurve::HermiteCurve(const Coord3f& p0, const Coord3f& p1, const Coord3f& tangent0, const Coord3f& tangent1) {
    const Coord3f c2 = (p1 - p0) * 3 - tangent0 * 2 - tangent1;
    const Coord3f c3 = (p0 - p1) * 2 + tangent0 + tangent1;
    // Highest power first, the order PointAt's nested evaluation expects.
    const Coord3f powers[4] = {c3, c2, tangent0, p0};
    for (unsigned k = 0; k < 4; ++k) {
        x[k] = powers[k].x;
        y[k] = powers[k].y;
        z[k] = powers[k].z;
    }
}

Coord3f HermiteCurve::PointAt(float t) const {
    auto horner = [t](const float* c) { return ((c[0] * t + c[1]) * t + c[2]) * t + c[3]; };
    return {horner(x), horner(y), horner(z)};
}

void CubicSpline::AddControlPoint(const Coord3f& point) {
    m_points.Add(point);
    const unsigned n = m_points.Count();
    // Each point from the fourth on adds one segment, running between the third-last and
    // second-last points. The curve therefore starts at the second point and stops one short of
    // the newest.
    if (n >= 4)
        AddSegment(m_points[n - 4], m_points[n - 3], m_points[n - 2], m_points[n - 1]);
}

void CubicSpline::AddSegment(const Coord3f& p0, const Coord3f& p1, const Coord3f& p2, const Coord3f& p3) {
    m_segments.Add(CubicSegment(p0, p1, p2, p3));
    m_totalLength += m_segments.Top().length;
}

// Every segment takes an equal share of 0 to 1, whatever its length. With four segments, 0.3 to
// 0.8 becomes 1.2 to 3.2: the end of segment 1, all of segment 2 and the start of segment 3. a
// must not fall in a later segment than b.
float CubicSpline::LengthBetween(float a, float b) const {
    const unsigned n = m_segments.Count();
    if (!n)
        return 0;
    auto clamp = [](float v) { return v < 0 ? 0 : v > SPLINE_PARAMETER_MAX ? SPLINE_PARAMETER_MAX : v; };
    const float sa = clamp(a) * static_cast<float>(n), sb = clamp(b) * static_cast<float>(n);
    const unsigned ia = static_cast<unsigned>(sa), ib = static_cast<unsigned>(sb);
    const float ta = sa - static_cast<float>(ia), tb = sb - static_cast<float>(ib);
    if (ia == ib)
        return m_segments[ia].ArcLength(ta, tb);
    float sum = m_segments[ia].ArcLength(ta, 1);
    for (unsigned k = ia + 1; k < ib; ++k)
        sum += m_segments[k].length;
    return sum + m_segments[ib].ArcLength(0, tb);
}

float LengthTable::Lookup(float s) const {
    ASSERTMSG(m_lengths.Count(), "m_count");
    if (s <= 0)
        return 0;
    if (s > m_lengths.Top())
        return 1;
    // Finds the first stored length not below s, so the lengths must be ascending. The check above
    // guarantees that one exists.
    unsigned lo = 0, hi = m_lengths.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (m_lengths[mid] < s)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Before the first sample the curve is taken to start at length 0, parameter 0. The divisor is
    // at least s, hence positive.
    if (lo == 0)
        return m_parameters[0] * s / m_lengths[0];
    const float l0 = m_lengths[lo - 1], l1 = m_lengths[lo];
    // Lengths 2 and 6 with parameters 0.25 and 0.5 give f = 0.25 for s = 3, and so 0.3125.
    const float f = l1 > l0 ? (s - l0) / (l1 - l0) : 0;
    return m_parameters[lo - 1] + (m_parameters[lo] - m_parameters[lo - 1]) * f;
}
