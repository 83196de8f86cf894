// The morph region's splats: each source's segment, from its end nearer the
// focus, becomes a row of round splats 1.4 radii apart, faded by distance,
// height and facing, wrapped into the texture's repeat and tiled where they
// cross its edges. The device side draws them through the map hooks.

#include "Engine/Map/MapMorphRegion.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"

namespace {

constexpr float MORPH_SEGMENT_MAX = 1.41f;  // of S
constexpr float MORPH_SPLAT_STEP = 1.4f;    // of the splat radius
// Height difference from the focus at which a splat's weight reaches zero; at half of it, 512, the
// height factor is still 1 - 0.5 * 0.5 = 0.75.
constexpr float MORPH_HEIGHT_FALLOFF = 1024.0f;
constexpr float MORPH_OBJECT_SPEED = 100.0f;  // units of movement a frame for strength 1
constexpr uint32_t MORPH_OBJECT_FLAG = 0x20;
constexpr unsigned MORPH_OBJECTS_MAX = 256;
constexpr uint32_t MORPH_TEXTURE_SIZE = 512;
// Indexed by the resolved quality, 0 to 2.
constexpr uint32_t MORPH_FORMATS[3] = {0, 11, 12};

int s_morphQuality = MORPH_QUALITY_AUTO;

float MorphClamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Maps v into [0, size). std::fmod keeps the sign of v, so -10 with size 100 stays -10 and then
// becomes 90. Adding size to a tiny negative remainder can round to size itself, which the last
// line turns into 0.
float MorphWrap(float v, float size) {
    float w = std::fmod(v, size);
    if (w < 0.0f)
        w += size;
    return w >= size ? 0.0f : w;
}

// Settles the automatic setting once and stores the answer over it, so later caps change nothing
// until the setting is automatic again. The quality 1 bit wins; otherwise the shift and mask turn
// bit 26 of the caps into 2, or 0 when it is clear.
int MorphResolveQuality(uint32_t caps) {
    if (s_morphQuality == MORPH_QUALITY_AUTO)
        s_morphQuality = (caps & MORPH_CAPS_QUALITY_1) ? 1 : static_cast<int>((caps >> 25) & 2);
    return s_morphQuality;
}

}  // namespace

void MorphSource::Set(const Coord3f& a, const Coord3f& b, float r, float s) {
    p0 = a;
    p1 = b;
    radius = r;
    strength = s;
}

// Zero radius and strength make AddSegment skip the source, which stays in its list.
void MorphSource::Clear() { Set({0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f); }

MorphRegion::MorphRegion() {
    MorphSource probe;
    // The list reaches the link inside a source by this byte offset, measured here on a temporary
    // instance. It must be set before CreateSource inserts anything.
    m_sources.SetLinkOffset(static_cast<int>(reinterpret_cast<const char*>(&probe.link) -
                                             reinterpret_cast<const char*>(&probe)));
}

MorphRegion::~MorphRegion() {
    ReleaseResources();
    m_sources.UnlinkAll();
}

MorphSource* MorphRegion::CreateSource() {
    ASSERTMSG(m_sources.LinkOffset() != static_cast<int>(LINK_OFFSET_UNINIT),
              "m_linkOffset != static_cast<int>(LINK_OFFSET_UNINIT)");
    MorphSource* source = MemNew<MorphSource>(MemCategoryGetMapAssets());
    m_sources.InsertTail(source);
    return source;
}

float MorphRegion::GetRadius() const { return m_radius; }

// Clearing m_created makes the next usable Update create everything again. A second call in a row
// finds a null handle and skips the hook.
void MorphRegion::ReleaseResources() {
    const MapHooks& hooks = MapHooksGet();
    if (m_resources && hooks.morphRelease)
        hooks.morphRelease(m_resources);
    m_resources = nullptr;
    m_vertices.Clear();
    m_indices.Clear();
    m_created = 0;
    // Without resources the region has no extent, as before its first
    // creation.
    m_textureWorldSize = m_radius = m_splatRadiusMax = m_splatRadiusMin = 0.0f;
}

// Sets the sizes that AddSegment and AddSplat clamp to and divide by, so it has to run before
// splats are added. m_created is set even if no handle came back: Update then does not retry every
// frame, and Draw returns early.
void MorphRegion::CreateResources() {
    m_textureWorldSize = MORPH_TEXTURE_WORLD_SIZE;
    m_radius = MORPH_RADIUS;
    m_splatRadiusMax = MORPH_SPLAT_RADIUS_MAX;
    m_splatRadiusMin = MORPH_SPLAT_RADIUS_MIN;
    const MapHooks& hooks = MapHooksGet();
    const int quality = MorphResolveQuality(hooks.deviceCaps ? hooks.deviceCaps() : 0);
    m_textureSize = quality > 0 ? MORPH_TEXTURE_SIZE : 0;
    // The quality setter takes any int, so the clamp keeps the index within the three entries.
    m_format = MORPH_FORMATS[std::clamp(quality, 0, 2)];
    if (hooks.morphCreate)
        m_resources = hooks.morphCreate(m_textureSize, m_format, MORPH_BRUSH_TTEX, MORPH_BRUSH_BYTES);
    m_created = 1;
}

void MorphRegion::Update(float time, const Coord3f& focus, const Coord3f& viewDirection, bool enabled) {
    // A disabled call keeps the resources and the last splats; it releases nothing.
    if (!enabled)
        return;
    const MapHooks& hooks = MapHooksGet();
    const uint32_t caps = hooks.deviceCaps ? hooks.deviceCaps() : 0;
    // Caps of 0 or 1 end the test early, so an automatic quality is not settled from them.
    m_usable = caps > 1 && MorphResolveQuality(caps) != 0;
    if (m_usable && hooks.deviceAltMode && hooks.deviceAltMode() &&
        !(caps & (MORPH_CAPS_QUALITY_1 | MORPH_CAPS_QUALITY_2)))
        m_usable = 0;
    if (!m_usable) {
        if (m_created)
            ReleaseResources();
        return;
    }
    const bool fresh = !m_created;
    if (fresh)
        CreateResources();
    const uint32_t resets = hooks.deviceResetCount ? hooks.deviceResetCount() : 0;
    // The texture is cleared when newly created and whenever the device's reset count has moved
    // since the last usable update.
    if ((fresh || resets != m_resetCount) && m_resources && hooks.morphClear)
        hooks.morphClear(m_resources);
    m_resetCount = resets;
    m_pingPong ^= 1;

    // The map hands the vector towards its target: the facing fade needs its
    // direction only.
    Coord3f direction = viewDirection;
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f)
        direction = {direction.x / length, direction.y / length, direction.z / length};
    m_vertices.Clear();
    m_indices.Clear();
    for (MorphSource* source = m_sources.Head(); source; source = m_sources.Next(source))
        AddSegment(*source, focus, direction);
    if (hooks.sceneMorphObjects) {
        const float lo[3] = {focus.x - m_radius, focus.y - m_radius, focus.z - m_radius};
        const float hi[3] = {focus.x + m_radius, focus.y + m_radius, focus.z + m_radius};
        MapMorphObject objects[MORPH_OBJECTS_MAX];
        // The cap keeps the loop inside the array even if the hook returns a count above the
        // capacity it was given.
        const unsigned count = std::min(hooks.sceneMorphObjects(lo, hi, objects, MORPH_OBJECTS_MAX), MORPH_OBJECTS_MAX);
        for (unsigned i = 0; i < count; ++i) {
            const MapMorphObject& o = objects[i];
            MorphSource moving;
            const Coord3f p0{o.position[0], o.position[1], o.position[2]};
            const Coord3f p1{o.previous[0], o.previous[1], o.previous[2]};
            const float dx = p0.x - p1.x, dy = p0.y - p1.y, dz = p0.z - p1.z;
            // Movement since the previous position becomes the strength: 50 units give 0.5, 200
            // give 2. An object that stood still gets 0, and AddSegment drops it.
            moving.Set(p0, p1, std::clamp(o.radius, m_splatRadiusMin, m_splatRadiusMax),
                       std::sqrt(dx * dx + dy * dy + dz * dz) / MORPH_OBJECT_SPEED);
            AddSegment(moving, focus, direction);
        }
    }
    Draw(time);
}

// The splats go out in draws of at most MORPH_SPLATS_PER_DRAW, so that the
// 16-bit indices of each draw reach all of its vertices.
void MorphRegion::Draw(float time) {
    const MapHooks& hooks = MapHooksGet();
    if (!m_resources || !hooks.morphBegin || !hooks.morphEnd)
        return;
    // A texture size of 0, as set for quality 0, must not be divided by.
    const float inverseSize = m_textureSize ? 1.0f / static_cast<float>(m_textureSize) : 0.0f;
    const float pass[4] = {1.0f / m_textureWorldSize, inverseSize, time, 0.0f};
    hooks.morphBegin(m_resources, m_pingPong, pass);
    const uint32_t splats = m_vertices.Count() / 4;
    // Each splat copy is 4 vertices and 6 indices. Starting every draw at a multiple of
    // MORPH_SPLATS_PER_DRAW matches the point where AddSplat restarts its index base at 0.
    for (uint32_t first = 0; first < splats && hooks.morphDraw; first += MORPH_SPLATS_PER_DRAW) {
        const uint32_t count = std::min(splats - first, MORPH_SPLATS_PER_DRAW);
        hooks.morphDraw(m_resources, &m_vertices[first * 4].x, count * 4, m_indices.Data() + first * 6, count * 6);
    }
    const float consumer[4] = {1.0f / m_textureWorldSize, 0.0f, 0.0f, static_cast<float>(m_textureSize)};
    hooks.morphEnd(m_resources, consumer);
}

void MorphRegion::AddSegment(const MorphSource& source, const Coord3f& focus, const Coord3f& viewDirection) {
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(source.radius > 0.0f) || !(source.strength > 0.0f))
        return;
    auto distanceSq = [&focus](const Coord3f& p) {
        const float dx = p.x - focus.x, dy = p.y - focus.y, dz = p.z - focus.z;
        return dx * dx + dy * dy + dz * dz;
    };
    const bool fromP1 = distanceSq(source.p1) <= distanceSq(source.p0);
    const Coord3f start = fromP1 ? source.p1 : source.p0;
    const Coord3f end = fromP1 ? source.p0 : source.p1;
    Coord3f direction{end.x - start.x, end.y - start.y, end.z - start.z};
    float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f)
        direction = {direction.x / length, direction.y / length, direction.z / length};
    // A long segment loses its far part, since start is the end nearer the focus.
    length = std::min(length, MORPH_SEGMENT_MAX * m_textureWorldSize);
    const Coord3f last{start.x + direction.x * length, start.y + direction.y * length,
                       start.z + direction.z * length};
    // No point between two ends is farther from the focus than the farther end, so this test
    // covers the whole row; one end outside the radius drops the segment.
    const float far = std::max(distanceSq(start), distanceSq(last));
    if (far > m_radius * m_radius)
        return;
    const float r = std::clamp(source.radius, m_splatRadiusMin, m_splatRadiusMax);
    const float step = MORPH_SPLAT_STEP * r;
    // Multiplying by n avoids the drift of a running sum. With r = 10 the step is 14, so a length
    // of 30 gives splats at 0, 14 and 28. A zero-length segment still gets the one at 0.
    for (uint32_t n = 0;; ++n) {
        const float t = step * static_cast<float>(n);
        if (t > length)
            break;
        AddSplat({start.x + direction.x * t, start.y + direction.y * t, start.z + direction.z * t}, r,
                 source.strength, focus, viewDirection);
    }
}

void MorphRegion::AddSplat(const Coord3f& point, float r, float strength, const Coord3f& focus,
                           const Coord3f& viewDirection) {
    if (size_t{m_vertices.Count()} * sizeof(MorphVertex) > MORPH_VERTEX_BYTES_MAX) {
        LogPrintf(LOG_PERF, u"MorphRegion: Exceeded morpher vertex buffer size");
        return;
    }
    const float toX = focus.x - point.x, toY = focus.y - point.y;
    const float d = std::sqrt(toX * toX + toY * toY);
    // Measured horizontally to the splat's far edge, so the weight has reached zero by the time
    // that edge touches the region's radius.
    const float f = MorphClamp01((d + r) / m_radius);
    // Splats behind the viewer fade out.
    const float ux = d > 0.0f ? toX / d : 0.0f, uy = d > 0.0f ? toY / d : 0.0f;
    // Takes the splat's point moved by r towards the focus, relative to the focus. A splat whose
    // centre is 10 behind the viewer with r = 30 lands 20 ahead, so one that overlaps the viewer
    // does not fade.
    float ex = point.x + ux * r - focus.x, ey = point.y + uy * r - focus.y;
    const float eLengthSq = ex * ex + ey * ey;
    if (eLengthSq < 1e-12f) {
        ex = ey = 0.0f;
    } else {
        const float inverse = 1.0f / std::sqrt(eLengthSq);
        ex *= inverse;
        ey *= inverse;
    }
    // Ahead or square to the side gives 1; directly behind a level view gives -1 + 1 = 0. A zero
    // offset also gives 1.
    const float facing = MorphClamp01(ex * viewDirection.x + ey * viewDirection.y + 1.0f);
    const float h = MorphClamp01(std::fabs(focus.z - point.z) / MORPH_HEIGHT_FALLOFF);
    const float weight = (1.0f - h * h) * facing * (1.0f - f * f) * strength;
    if (!(weight > 0.0f))
        return;
    const float s = m_textureWorldSize;
    const float x = MorphWrap(point.x, s), y = MorphWrap(point.y, s);
    // Copies shifted by S where the square crosses the texture's edges.
    float xs[2] = {x, 0.0f}, ys[2] = {y, 0.0f};
    unsigned nx = 1, ny = 1;
    // With s = 1000, r = 20 and x = 5, the square reaches -15, so a second copy at 1005 covers the
    // opposite edge. A splat over a corner gets two positions on each axis, four copies in all.
    if (x - r < 0.0f)
        xs[nx++] = x + s;
    else if (x + r > s)
        xs[nx++] = x - s;
    if (y - r < 0.0f)
        ys[ny++] = y + s;
    else if (y + r > s)
        ys[ny++] = y - s;
    // All copies at once: the arrays grow once a splat.
    const uint32_t copies = nx * ny;
    const uint32_t firstVertex = m_vertices.Count(), firstIndex = m_indices.Count();
    m_vertices.SetCount(firstVertex + 4 * copies);
    m_indices.SetCount(firstIndex + 6 * copies);
    // Taken only after SetCount, because growing the arrays can move their storage.
    MorphVertex* v = m_vertices.Data() + firstVertex;
    uint16_t* index = m_indices.Data() + firstIndex;
    for (unsigned i = 0; i < nx; ++i)
        for (unsigned j = 0; j < ny; ++j) {
            const float cx = xs[i], cy = ys[j];
            const uint32_t at = static_cast<uint32_t>(v - m_vertices.Data());
            // Indices are relative to the draw that will contain this quad, which keeps them
            // within 16 bits. Copies of one splat may fall into different draws, as each quad has
            // its own four vertices.
            const uint16_t base = static_cast<uint16_t>(at % (MORPH_SPLATS_PER_DRAW * 4));
            v[0] = {cx - r, cy + r, weight, 0.0f, 0.0f};
            v[1] = {cx + r, cy + r, weight, 1.0f, 0.0f};
            v[2] = {cx - r, cy - r, weight, 0.0f, 1.0f};
            v[3] = {cx + r, cy - r, weight, 1.0f, 1.0f};
            v += 4;
            // Two triangles sharing the edge 1-2, both wound the same way.
            const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
            for (uint16_t k : quad)
                *index++ = static_cast<uint16_t>(base + k);
        }
}

MorphRegion& MorphRegionGet() {
    static MorphRegion s_region;
    return s_region;
}

// Resources that already exist keep their size and format until they are released and created
// again.
void MorphRegionSetQuality(int quality) { s_morphQuality = quality; }

// After an automatic setting has been resolved, this returns the resolved quality instead.
int MorphRegionGetQuality() { return s_morphQuality; }
