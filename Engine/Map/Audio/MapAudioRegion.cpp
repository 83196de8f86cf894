/*
 * Implements the map's audio regions: a point source, and polygons, cylinders and spheres that act
 * either as a moving source or as ambience around the listener. MapAudioRegionCreate picks the
 * class, Fill loads scripts and shape, and Update then turns the listener's place into target
 * volumes for the region's players. A source shape plays at full target volume from its point
 * nearest the listener, while an ambient shape plays by a weight that fades with distance. Ambient
 * regions in override mode hand that weight to the manager and play the volumes its mix stores in
 * them, one update later. The free functions at the end hold the geometry the shape classes call.
 */
#include "Engine/Map/Audio/MapAudioRegion.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Audio/MapAudioManager.h"

namespace {

// Lengths below this count as having no direction. It is also the floor for the vertical scale,
// which keeps a scale of 0 from dividing by zero.
constexpr float DIRECTION_MIN = 0.000001f;

float Horizontal(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

// The point of the circle around the centre nearest to (x, y) (the centre
// itself when (x, y) is on it).
void CircleNearest(const Coord3f& centre, float radius, const Coord3f& p, float* x, float* y) {
    float dx = p.x - centre.x;
    float dy = p.y - centre.y;
    const float length = Horizontal(dx, dy);
    // A listener on the axis has no direction to the rim, so the offset is zeroed and the centre
    // comes back instead of a division by almost nothing.
    if (length < DIRECTION_MIN) {
        dx = dy = 0;
    } else {
        dx /= length;
        dy /= length;
    }
    *x = centre.x + dx * radius;
    *y = centre.y + dy * radius;
}

// Distance with the vertical part divided by the scale: at scale 2 a height gap of 100 counts as
// 50, so the fade reaches further vertically than sideways. A scale near 0 makes even a small gap
// count as very far.
float ScaledDistance(const Coord3f& n, const Coord3f& p, float verticalScale) {
    const float s = std::max(verticalScale, DIRECTION_MIN);
    const float dx = n.x - p.x, dy = n.y - p.y, dz = (n.z - p.z) / s;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Full weight at distance 0, falling linearly to 0 at the edge of the band: 25 units into a band
// of 100 gives 0.75. A band of 0 yields 0 without dividing, since no distance is below it.
float FadeWeight(float distance, float fadeBand) { return distance < fadeBand ? 1.0f - distance / fadeBand : 0.0f; }

// Even-odd test of the listener against the polygon, in the coordinate
// plane most nearly parallel to the plane of its first three points.
bool PolygonContains(const Coord3f* points, unsigned count, const Coord3f& p) {
    // Dropping z is the fallback, used for fewer than three points and when the first three lie on
    // one line and give a zero normal.
    unsigned drop = 2;
    if (count >= 3) {
        const Coord3f a = {points[1].x - points[0].x, points[1].y - points[0].y, points[1].z - points[0].z};
        const Coord3f b = {points[2].x - points[0].x, points[2].y - points[0].y, points[2].z - points[0].z};
        const float n[3] = {std::fabs(a.y * b.z - a.z * b.y), std::fabs(a.z * b.x - a.x * b.z),
                            std::fabs(a.x * b.y - a.y * b.x)};
        // The axis with the largest normal component is dropped, because the polygon keeps most of
        // its area when projected along it. For (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,1),
        // so z goes and the test runs in x and y.
        if (n[0] > n[1] && n[0] > n[2])
            drop = 0;
        else if (n[1] > n[2])
            drop = 1;
    }
    // The two axes that remain: y and z when x is dropped, x and z when y is, x and y when z is.
    const unsigned u = drop == 0 ? 1 : 0;
    const unsigned v = drop == 2 ? 1 : 2;
    auto at = [](const Coord3f& c, unsigned axis) { return axis == 0 ? c.x : axis == 1 ? c.y : c.z; };
    const float pu = at(p, u), pv = at(p, v);
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is tested too. With no points
    // the wrapped count - 1 is never used, as the loop does not run.
    for (unsigned i = 0, j = count - 1; i < count; j = i++) {
        const float iu = at(points[i], u), iv = at(points[i], v);
        const float ju = at(points[j], u), jv = at(points[j], v);
        // An edge counts only when its ends lie on different sides of pv. That keeps jv - iv from
        // being zero and makes a vertex shared by two edges count consistently.
        if ((iv > pv) != (jv > pv) && pu < (ju - iu) * (pv - iv) / (jv - iv) + iu)
            inside = !inside;
    }
    return inside;
}

// Projects p on the line and clamps to the ends: for a = (0,0,0), b = (10,0,0), p = (4,3,0), t is
// 40 / 100 = 0.4 and the result is (4,0,0). Two equal ends leave t at 0 and give a.
Coord3f SegmentNearest(const Coord3f& a, const Coord3f& b, const Coord3f& p) {
    const Coord3f d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
    float t = 0;
    if (lengthSq > 0)
        t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / lengthSq, 0.0f, 1.0f);
    return {a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
}

float DistanceSq(const Coord3f& a, const Coord3f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

BoxTreeBox BoxAround(const Coord3f& c, float hx, float hy, float hz) {
    return {{c.x - hx, c.y - hy, c.z - hz}, {c.x + hx, c.y + hy, c.z + hz}};
}

// The split the shape class turns on: ambient types use the ambient, layer and interior players,
// the other shapes only the source player.
bool IsAmbientType(uint32_t type) {
    return type == MAP_AUDIO_POLYGON_AMBIENT || type == MAP_AUDIO_CYLINDER_AMBIENT || type == MAP_AUDIO_SPHERE_AMBIENT;
}

// The point source: one positional script at a fixed point.
class CPointRegion final : public MapAudioRegion {
public:
    using MapAudioRegion::MapAudioRegion;
    // Players release nothing in their own destructor, so the region must stop its player or the
    // engine objects would leak.
    ~CPointRegion() override { m_source.Stop(); }

    void Update(bool underwater, float dt, const Coord3f&, const Coord3f&) override {
        m_volume[MAP_AUDIO_VOLUME_SOURCE] = 1.0f;
        // Silence changes only the target, so the sound fades through the player's spring instead
        // of cutting off.
        m_source.SetTargetVolume(IsSilent(underwater) ? 0.0f : m_volume[MAP_AUDIO_VOLUME_SOURCE]);
        m_source.Update(dt);
    }
    void Cue(Token64 cue, float delay) override { m_source.Cue(cue, delay); }
    uint32_t GetType() const override { return MAP_AUDIO_POINT; }
    BoxTreeBox GetBounds() const override {
        // The floor of half a unit gives the point a box with some volume even when its source
        // radius is 0.
        const float g = std::max(m_sourceRadius, 0.5f);
        return BoxAround(m_position, g, g, g);
    }
    bool IsAudible() const override { return m_source.IsAudible(); }
    void Fill(const MapAudioRegionDesc& desc) override {
        // The scale comes before the script, because SetScript may start playing at once and
        // applies the scale as it does.
        m_source.SetVolumeScale(desc.volume);
        m_source.SetScript(desc.sourceScript, MAP_AUDIO_PLAYER_POSITIONAL);
        m_orientation = desc.orientation;
        m_source.SetOrientation(m_orientation);
        m_position = desc.position;
        m_source.SetPosition(m_position);
    }
    void Describe(MapAudioRegionDesc* desc) const override {
        // The pointer leads into the player's own name buffer and is null when no script is set.
        // It is good only while the region lives and keeps that script.
        desc->sourceScript = m_source.GetScript();
        desc->orientation = m_orientation;
        desc->position = m_position;
    }
    const MapAudioPlayer& Source() const { return m_source; }

private:
    MapAudioPlayer m_source;
    Coord3f m_position = {0, 0, 0};
    Coord3f m_orientation = {0, 0, 0};
};

// What the three shapes share: a source player, or the ambient players
// with their place in the mix.
class CShapeRegion : public MapAudioRegion {
public:
    CShapeRegion(MapAudioManager* manager, uint32_t type, uint32_t flags, uint32_t id)
        : MapAudioRegion(manager, flags, id), m_type(type) {}
    // Each player is stopped by hand, layers included, since destroying a player does not release
    // its script.
    ~CShapeRegion() override {
        m_source.Stop();
        m_ambient.Stop();
        m_interior.Stop();
        for (MapAudioPlayer& layer : m_layers)
            layer.Stop();
    }

    void Update(bool underwater, float dt, const Coord3f& listener, const Coord3f&) override {
        if (!IsAmbientType(m_type)) {
            m_volume[MAP_AUDIO_VOLUME_SOURCE] = 1.0f;
            m_source.SetTargetVolume(IsSilent(underwater) ? 0.0f : m_volume[MAP_AUDIO_VOLUME_SOURCE]);
            // The emitter follows the listener: it sits on the nearest part of the shape, so the
            // sound seems to come from the side the listener faces, or from where the listener
            // stands when inside.
            m_source.SetPosition(Nearest(listener));
            m_source.Update(dt);
            return;
        }
        const float w = Weight(listener);
        // Three ways to the volumes: a silent region gets 0, override mode 1 makes a claim in the
        // manager's mix, and other modes use the weight directly without regard to overlapping
        // regions.
        if (IsSilent(underwater)) {
            m_volume[MAP_AUDIO_VOLUME_INTERIOR] = m_volume[MAP_AUDIO_VOLUME_AMBIENT] = 0;
        } else if (m_overrideMode == 1) {
            bool accepted = false;
            if (w > 0) {
                // The claim counts as having ambience if the main ambient script or any one layer
                // has a name, whether or not it is playing yet.
                bool hasAmbient = m_ambient.HasScript();
                for (const MapAudioPlayer& layer : m_layers)
                    hasAmbient = hasAmbient || layer.HasScript();
                // The priority is passed negated, so a higher priority becomes a lower number. The
                // claim carries a pointer to this region, so the region must outlive the mix of
                // this frame.
                accepted = m_manager->AddAmbientWeight(
                    {this, w, -m_priority, m_exteriorVolume, hasAmbient ? 1u : 0u, m_interior.HasScript() ? 1u : 0u});
            }
            // The mix sets the volumes of accepted claims after every region has updated.
            if (!accepted)
                m_volume[MAP_AUDIO_VOLUME_INTERIOR] = m_volume[MAP_AUDIO_VOLUME_AMBIENT] = 0;
        } else {
            m_volume[MAP_AUDIO_VOLUME_INTERIOR] = m_volume[MAP_AUDIO_VOLUME_AMBIENT] = w;
        }
        // After an accepted claim the volumes were not touched above, so these targets are what
        // the mix stored after the previous update. The players run on every update, even at
        // target 0, because the fade-out and the release of the script happen there.
        m_interior.SetTargetVolume(m_volume[MAP_AUDIO_VOLUME_INTERIOR]);
        m_interior.Update(dt);
        m_ambient.SetTargetVolume(m_volume[MAP_AUDIO_VOLUME_AMBIENT]);
        m_ambient.Update(dt);
        for (MapAudioPlayer& layer : m_layers) {
            // Layers share the ambient volume as target; their relative loudness comes from the
            // volume scale each was given in Fill.
            layer.SetTargetVolume(m_volume[MAP_AUDIO_VOLUME_AMBIENT]);
            layer.Update(dt);
        }
    }
    // Cues go to the source player of a source shape. For ambience they reach the main ambient
    // player and, except for polygons, the interior one; layers are not cued.
    void Cue(Token64 cue, float delay) override {
        if (!IsAmbientType(m_type)) {
            m_source.Cue(cue, delay);
            return;
        }
        m_ambient.Cue(cue, delay);
        if (m_type != MAP_AUDIO_POLYGON_AMBIENT)
            m_interior.Cue(cue, delay);
    }
    uint32_t GetType() const override { return m_type; }
    // Judged by the smoothed volumes, not the targets, so a region that is fading out still
    // answers true until its last player falls under the threshold.
    bool IsAudible() const override {
        if (!IsAmbientType(m_type))
            return m_source.IsAudible();
        if (m_ambient.IsAudible() || m_interior.IsAudible())
            return true;
        for (const MapAudioPlayer& layer : m_layers)
            if (layer.IsAudible())
                return true;
        return false;
    }
    // Fills only the players the type uses. Each volume scale is set before its script, since a
    // region filled again while audible starts the new script at once with that scale.
    void Fill(const MapAudioRegionDesc& desc) override {
        if (!IsAmbientType(m_type)) {
            m_source.SetVolumeScale(desc.volume);
            m_source.SetScript(desc.sourceScript, MAP_AUDIO_PLAYER_POSITIONAL);
        } else {
            m_ambient.SetVolumeScale(desc.volume);
            m_ambient.SetScript(desc.ambientScript, MAP_AUDIO_PLAYER_AMBIENT);
            // A null layer table means no layers, whatever layerCount says.
            m_layers.SetCount(desc.layers ? desc.layerCount : 0);
            for (unsigned i = 0; i < m_layers.Count(); ++i) {
                m_layers[i].SetVolumeScale(desc.layers[i].volume);
                m_layers[i].SetScript(desc.layers[i].script, MAP_AUDIO_PLAYER_AMBIENT);
            }
            m_interior.SetVolumeScale(desc.volume);
            m_interior.SetScript(desc.interiorScript, MAP_AUDIO_PLAYER_AMBIENT);
            m_exteriorVolume = desc.exteriorVolume;
            m_priority = desc.priority;
            m_overrideMode = desc.overrideMode;
            // A virtual call: polygons replace the check on the band.
            SetFadeBand(desc.fadeBand);
            m_verticalScale = desc.verticalFadeScale;
        }
        FillShape(desc);
    }
    // Script pointers lead into the players' name buffers, so they hold only until the region is
    // filled again or destroyed. Volume, layers and vertical scale are not written and keep what
    // the caller had in them.
    void Describe(MapAudioRegionDesc* desc) const override {
        if (!IsAmbientType(m_type)) {
            desc->sourceScript = m_source.GetScript();
        } else {
            desc->ambientScript = m_ambient.GetScript();
            desc->interiorScript = m_interior.GetScript();
            desc->overrideMode = m_overrideMode;
            desc->fadeBand = m_fadeBand;
            desc->exteriorVolume = m_exteriorVolume;
            desc->priority = m_priority;
        }
        DescribeShape(desc);
    }
    const MapAudioPlayer& Source() const { return m_source; }
    const MapAudioPlayer& Ambient() const { return m_ambient; }
    const MapAudioPlayer& Interior() const { return m_interior; }
    const TArray<MapAudioPlayer>& Layers() const { return m_layers; }

protected:
    // The shape's hooks. Weight drives ambience and Nearest places a source's emitter. FillShape
    // runs last in Fill, and DescribeShape last in Describe, to carry the geometry.
    virtual float Weight(const Coord3f& listener) const = 0;
    virtual Coord3f Nearest(const Coord3f& listener) const = 0;
    virtual void FillShape(const MapAudioRegionDesc& desc) = 0;
    virtual void DescribeShape(MapAudioRegionDesc* desc) const = 0;
    // The band must be positive because the sphere's fade divides by it.
    virtual void SetFadeBand(float fadeBand) {
        ASSERTMSG(fadeBand > 0, "fadeband > 0");
        m_fadeBand = fadeBand;
    }

    uint32_t m_type;
    MapAudioPlayer m_source;
    MapAudioPlayer m_ambient;
    TArray<MapAudioPlayer> m_layers;
    MapAudioPlayer m_interior;
    uint32_t m_overrideMode = 1;
    float m_exteriorVolume = 0;
    int32_t m_priority = 0;
    float m_fadeBand = 1.0f;
    float m_verticalScale = 1.0f;
};

class CPolygonRegion final : public CShapeRegion {
public:
    using CShapeRegion::CShapeRegion;
    // The box is a cube around the average of the points, its half size the largest of the source
    // radius, half the height and the distance to the farthest point. A flat square with corners
    // at plus and minus 50 gives about 70.7.
    BoxTreeBox GetBounds() const override {
        const Coord3f c = Centroid();
        float g = std::max(m_sourceRadius, m_height / 2);
        for (const Coord3f& p : m_points)
            g = std::max(g, std::sqrt(DistanceSq(p, c)));
        return BoxAround(c, g, g, g);
    }

protected:
    float Weight(const Coord3f& listener) const override {
        return MapAudioPolygonWeight(m_points.Data(), m_points.Count(), m_height, m_fadeBand, m_verticalScale,
                                     listener);
    }
    Coord3f Nearest(const Coord3f& listener) const override {
        return MapAudioPolygonNearest(m_points.Data(), m_points.Count(), m_height, listener);
    }
    void FillShape(const MapAudioRegionDesc& desc) override {
        // A null point list makes an empty polygon, whatever pointCount says.
        m_points.Assign(desc.points, desc.points ? desc.pointCount : 0);
        m_height = desc.height;
    }
    void DescribeShape(MapAudioRegionDesc* desc) const override {
        // The caller borrows the region's own array, valid until the region is filled again or
        // destroyed. The position reported is the average of the points, not the one passed to
        // Fill.
        desc->points = m_points.Data();
        desc->pointCount = m_points.Count();
        desc->position = Centroid();
        desc->height = m_height;
    }
    // The check is made on the band held before (always the positive
    // default): a band the game leaves at 0 makes a region that never fades in.
    void SetFadeBand(float fadeBand) override {
        ASSERTMSG(m_fadeBand > 0, "m_fadeband > 0");
        // A band of 0 causes no division by zero here, since FadeWeight compares the distance with
        // the band first.
        m_fadeBand = fadeBand;
    }

private:
    // The plain average of the vertices, not the centre of area, so closely spaced points pull it
    // toward them. An empty polygon gives the origin rather than dividing by 0.
    Coord3f Centroid() const {
        Coord3f c = {0, 0, 0};
        if (!m_points.Count())
            return c;
        for (const Coord3f& p : m_points) {
            c.x += p.x;
            c.y += p.y;
            c.z += p.z;
        }
        const float n = static_cast<float>(m_points.Count());
        return {c.x / n, c.y / n, c.z / n};
    }

    TArray<Coord3f> m_points;
    // Measured from the first point toward smaller z, see MapAudioPolygonNearest.
    float m_height = 0;
};

class CCylinderRegion final : public CShapeRegion {
public:
    using CShapeRegion::CShapeRegion;
    // Height counts half to each side of the centre, and the source radius can widen the box in
    // any direction but never shrink it.
    BoxTreeBox GetBounds() const override {
        const float h = std::max(m_sourceRadius, m_radius);
        return BoxAround(m_centre, h, h, std::max(m_sourceRadius, m_height / 2));
    }

protected:
    float Weight(const Coord3f& listener) const override {
        return MapAudioCylinderWeight(m_centre, m_radius, m_height, m_fadeBand, m_verticalScale, listener);
    }
    Coord3f Nearest(const Coord3f& listener) const override {
        return MapAudioCylinderNearest(m_centre, m_radius, m_height, listener);
    }
    void FillShape(const MapAudioRegionDesc& desc) override {
        m_centre = desc.position;
        m_height = desc.height;
        m_radius = desc.radius;
    }
    void DescribeShape(MapAudioRegionDesc* desc) const override {
        desc->position = m_centre;
        desc->height = m_height;
        desc->radius = m_radius;
    }

private:
    Coord3f m_centre = {0, 0, 0};
    float m_radius = 0;
    float m_height = 0;
};

class CSphereRegion final : public CShapeRegion {
public:
    using CShapeRegion::CShapeRegion;
    BoxTreeBox GetBounds() const override {
        const float g = std::max(m_sourceRadius, m_radius);
        return BoxAround(m_centre, g, g, g);
    }

protected:
    float Weight(const Coord3f& listener) const override {
        return MapAudioSphereWeight(m_centre, m_radius, m_fadeBand, m_verticalScale, listener);
    }
    Coord3f Nearest(const Coord3f& listener) const override {
        return MapAudioSphereNearest(m_centre, m_radius, listener);
    }
    void FillShape(const MapAudioRegionDesc& desc) override {
        m_centre = desc.position;
        m_radius = desc.radius;
    }
    void DescribeShape(MapAudioRegionDesc* desc) const override {
        desc->position = m_centre;
        desc->radius = m_radius;
    }

private:
    Coord3f m_centre = {0, 0, 0};
    float m_radius = 0;
};

}  // namespace

// The index is one of the three MAP_AUDIO_VOLUME slots; anything else would read past the array.
float MapAudioRegion::GetVolume(unsigned type) const {
    ASSERTMSG(type < 3, "type < arrsize(m_volume)");
    return m_volume[type];
}

// Only stores the number. The players take it as a target in the region's next Update, unless that
// update works out the slot anew first.
void MapAudioRegion::SetVolume(float value, unsigned type) {
    ASSERTMSG(type < 3, "type < arrsize(m_volume)");
    m_volume[type] = value;
}

// The buffer must have room for NAME_CHARS characters. The prefix ends in a space and the format
// adds another, so id 7 reads "Map Audio Region:  (7)".
void MapAudioRegion::GetDisplayName(char16_t* buffer) const {
    StrPrintf(buffer, NAME_CHARS, u"%s (%llu)", u"Map Audio Region: ", static_cast<unsigned long long>(m_id));
}

// Returns a region with no scripts or shape yet: Fill has to follow. Source and ambient types of a
// shape share a class, which is why the type is passed on to it. An unknown type gives null, which
// the caller must check.
MapAudioRegion* MapAudioRegionCreate(MapAudioManager* manager, uint32_t type, uint32_t flags, uint32_t id) {
    switch (type) {
        case MAP_AUDIO_POINT:
            return MemNew<CPointRegion>(MemCategoryGetMap(), manager, flags, id);
        case MAP_AUDIO_POLYGON_SOURCE:
        case MAP_AUDIO_POLYGON_AMBIENT:
            return MemNew<CPolygonRegion>(MemCategoryGetMap(), manager, type, flags, id);
        case MAP_AUDIO_CYLINDER_SOURCE:
        case MAP_AUDIO_CYLINDER_AMBIENT:
            return MemNew<CCylinderRegion>(MemCategoryGetMap(), manager, type, flags, id);
        case MAP_AUDIO_SPHERE_SOURCE:
        case MAP_AUDIO_SPHERE_AMBIENT:
            return MemNew<CSphereRegion>(MemCategoryGetMap(), manager, type, flags, id);
        default:
            return nullptr;
    }
}

// Clamps the listener into the cylinder and fades by the distance to that point. With radius 100,
// band 50, scale 1 and a listener 130 from the axis at the centre's height, the nearest point is
// 30 away and the weight is 1 - 30 / 50 = 0.4.
float MapAudioCylinderWeight(const Coord3f& centre, float radius, float height, float fadeBand, float verticalScale,
                             const Coord3f& listener) {
    // Starting from the listener makes each direction in which it is already inside add nothing to
    // the distance.
    Coord3f n = listener;
    n.z = std::clamp(listener.z, centre.z - height / 2, centre.z + height / 2);
    if (Horizontal(listener.x - centre.x, listener.y - centre.y) >= radius)
        CircleNearest(centre, radius, listener, &n.x, &n.y);
    return FadeWeight(ScaledDistance(n, listener, verticalScale), fadeBand);
}

float MapAudioSphereWeight(const Coord3f& centre, float radius, float fadeBand, float verticalScale,
                           const Coord3f& listener) {
    const float s = std::max(verticalScale, DIRECTION_MIN);
    const float dx = listener.x - centre.x, dy = listener.y - centre.y, dz = listener.z - centre.z;
    const float r2 = dx * dx + dy * dy;
    // Inside by the true distance; the fade by the vertically scaled one.
    if (radius > std::sqrt(r2 + dz * dz))
        return 1.0f;
    // Only the vertical offset is scaled. A listener level with the centre and 120 away from it,
    // with radius 100 and band 50, gets 1 - 20 / 50 = 0.6.
    const float scaled = std::sqrt(r2 + (dz / s) * (dz / s));
    return scaled < radius + fadeBand ? 1.0f - (scaled - radius) / fadeBand : 0.0f;
}

Coord3f MapAudioPolygonNearest(const Coord3f* points, unsigned count, float height, const Coord3f& listener) {
    // These two cases skip the search: with no points the listener itself is returned, and a
    // single point is returned as it is, without regard to height.
    if (count == 0)
        return listener;
    if (count == 1)
        return points[0];
    Coord3f n = listener;
    // Inside the outline the listener keeps its own x and y, so only height can separate it from
    // the shape.
    if (!PolygonContains(points, count, listener)) {
        float best = INFINITY;
        for (unsigned i = 0; i < count; ++i) {
            // The modulo joins the last point to the first, closing the outline. Edges are
            // compared by their distance in three dimensions, but only x and y are kept, as z is
            // settled below.
            const Coord3f c = SegmentNearest(points[i], points[(i + 1) % count], listener);
            const float d = DistanceSq(c, listener);
            if (d < best) {
                best = d;
                n.x = c.x;
                n.y = c.y;
            }
        }
    }
    // The polygon is treated as a prism from the first point's z down to that z minus the height;
    // other points' z is ignored. With a first z of 10 and height 30, a listener at z 50 is
    // clamped to 10 and one at -5 stays.
    n.z = std::clamp(listener.z, points[0].z - height, points[0].z);
    return n;
}

// Inside the prism the nearest point is the listener, so the distance is 0 and the weight full for
// a positive band.
float MapAudioPolygonWeight(const Coord3f* points, unsigned count, float height, float fadeBand, float verticalScale,
                            const Coord3f& listener) {
    const Coord3f n = MapAudioPolygonNearest(points, count, height, listener);
    return FadeWeight(ScaledDistance(n, listener, verticalScale), fadeBand);
}

Coord3f MapAudioCylinderNearest(const Coord3f& centre, float radius, float height, const Coord3f& listener) {
    const bool within = Horizontal(listener.x - centre.x, listener.y - centre.y) < radius;
    if (within && centre.z - height <= listener.z && listener.z <= centre.z)
        return listener;
    Coord3f n = listener;
    n.z = std::clamp(listener.z, centre.z - height / 2, centre.z + height / 2);
    // Only a listener outside the circle is moved to the rim; one inside it keeps its x and y.
    if (!within)
        CircleNearest(centre, radius, listener, &n.x, &n.y);
    return n;
}

// A listener inside hears the sound where it stands; one outside is projected on the surface: with
// the centre at the origin and radius 100, (0,300,0) gives (0,100,0).
Coord3f MapAudioSphereNearest(const Coord3f& centre, float radius, const Coord3f& listener) {
    Coord3f d = {listener.x - centre.x, listener.y - centre.y, listener.z - centre.z};
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < radius)
        return listener;
    // Reached with hardly any length only when the radius is just as small; with no direction to
    // follow, the centre is returned.
    if (!d.Normalize(DIRECTION_MIN))
        d = {0, 0, 0};
    return {centre.x + d.x * radius, centre.y + d.y * radius, centre.z + d.z * radius};
}
