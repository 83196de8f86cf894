/*
 * Blends the environment records of a map's zones into one look per frame and drives their clouds,
 * particle fields, sky cards and spawns. Each environment keeps its records beside a packed float
 * form. A resolve walks the bind chain and the parent, sums weighted packed floats, and is cached
 * until the context's generation counter, the parent, the time or the water choice changes. The
 * context finds shape zones through a sorted cell grid; Update weighs them at the focus point,
 * lets the global environment fill what they leave, and then renders. Bind links exist only after
 * LinkBindTargets, and script zones must be sorted so that a bound zone comes before its target.
 */
#include "Engine/Map/Env/EnvData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <immintrin.h>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Env/EnvAccum.h"
#include "Engine/Map/Env/EnvModel.h"
#include "Engine/Map/Obstacle/Obstacle.h"
#include "Engine/Map/Env/EnvTargets.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Packfile/Packfile.h"

// Value-initialised first, so a field not named here is 0. The result becomes the effect record of
// each new environment's groups through Defaults.
EnvEffect EnvDefaultEffect() {
    EnvEffect e = {};
    e.tint = {1, 1, 1, 1};
    e.tintTarget[0] = e.tintTarget[1] = e.tintTarget[2] = 1;
    e.saturation = 1;
    e.focalDepth = 6000;
    e.focalRange = 4000;
    e.ssaoAmount = 3;
    e.ssaoBrighten = 0.2f;
    e.ssaoContrast = 1;
    e.ssaoSunScale = 0.5f;
    return e;
}

EnvLighting EnvDefaultLighting() {
    // A sun, a warm back light, four low fills around the horizon, a sky
    // light from above and a green bounce from below. Light 4's azimuth of
    // 516 points where 156 would.
    static constexpr float rig[ENV_LIGHTS][7] = {
        {0.7529412f, 0.9137255f, 1, 1, 1.3f, 0, 45},       {0.9725490f, 0.6745098f, 0.4862745f, 1, 0.3f, 180, -45},
        {1, 0.8666667f, 0.7490196f, 1, 0.1f, 72, 15},     {0.9921569f, 0.8f, 0.7372549f, 1, 0.1f, 144, 15},
        {1, 0.7450981f, 0.7803922f, 1, 0.1f, 516, 15},    {1, 0.8705882f, 0.7411765f, 1, 0.1f, 288, 15},
        {1, 0.9294118f, 0.8f, 1, 0.3f, 0, 90},            {0.7411765f, 0.9960784f, 0.6588235f, 1, 0.15f, 0, -90},
    };
    EnvLighting l = {};
    // A rig row holds the colour in columns 0 to 3, then the intensity, the azimuth and the
    // elevation, both angles in degrees. The table needs ENV_LIGHTS full rows: a missing row would
    // read as zeros and still be marked present.
    for (unsigned i = 0; i < ENV_LIGHTS; ++i) {
        l.colors[i] = {rig[i][0], rig[i][1], rig[i][2], rig[i][3]};
        l.intensities[i] = rig[i][4];
        l.azimuths[i] = rig[i][5];
        l.elevations[i] = rig[i][6];
        l.present[i] = 1;
    }
    return l;
}

EnvWater EnvDefaultWater() {
    EnvWater w = {};
    w.on = 1;
    const uint32_t colours[5] = {0x00091032, 0x0067A8BE, 0x00FFFFFF, 0x26AE7E33, 0xBFFFFFFF};
    // Copies the five words bit for bit, 20 bytes in all, so the order of the list is the order of
    // the record's colours.
    std::memcpy(w.colors, colours, sizeof(colours));
    w.depthAttenuation = 200;
    w.wind[0] = -90, w.wind[1] = -30;
    w.bumpAmount = 300;
    w.bumpAngle1 = 40;
    w.bumpScale0 = w.bumpScale1 = 0.1f;
    w.bumpSpeed0 = w.bumpSpeed1 = 1;
    w.bumpTile0 = 1.8f;
    w.bumpTile1 = 2.6f;
    w.patternTile = 1.8f;
    w.patternSpeed = 1;
    w.patternEdge = 1;
    w.surfaceFresnel = 2.5f;
    w.foamSpawn = 0.5f;
    w.foamDissolve = 0.95f;
    w.foamDepthAttenuation = 0.9f;
    w.distortAmount = 0.15f;
    return w;
}

// The constants are 30 and 40 degrees in radians. With unit axes at right angles the result has
// unit length: about -0.663 right, 0.5 up and 0.557 forward. Update builds its key light from the
// same two angles, so a change here has to be made there too.
void EnvComputeCharLightDirection(Coord3f* out, const Coord3f& forward, const Coord3f& right, const Coord3f& up) {
    const float a30 = static_cast<float>(0.5235987901687622), a40 = static_cast<float>(0.6981316804885864);
    *out = right * (-std::cos(a40) * std::cos(a30)) + up * std::sin(a30) + forward * (std::sin(a40) * std::cos(a30));
}

void EnvLightScaleInit(float scales[4]) { std::fill(scales, scales + 4, 1.5f); }

// Frees what the environment owns: its render instances, its shape and its spawners. The bound
// target is only pointed at; it belongs to the context's list and is freed from there.
EnvEnvironment::~EnvEnvironment() {
    for (IEnvRenderInstance* instance : m_instances)
        if (instance)
            MemDelete(instance);
    MapShapeDelete(m_shape);
    for (EnvModel* spawner : m_spawners)
        if (spawner)
            MemDelete(spawner);
}

// Takes ownership of the shape and frees the one before. The zone leaves the grid before the swap
// and enters it again after, because its cells are worked out from the shape's bounds. A null
// shape leaves it out of the grid.
void EnvEnvironment::SetShape(CMapShape* shape) {
    if (m_context)
        m_context->UnregisterZone(this);
    MapShapeDelete(m_shape);
    m_shape = shape;
    // The triangles were cut from the old outline. Clearing the mark as well makes
    // PolygonTriangles cut the new one on its next call.
    m_triangles.Clear();
    m_trianglesMade = false;
    if (m_context)
        m_context->RegisterZone(this);
}

void EnvEnvironment::SetWaterReflection(const float p[4]) { std::memcpy(m_waterReflection, p, sizeof(m_waterReflection)); }

// A script zone keeps a second copy of its own boxes, since LinkBindTargets replaces m_cutouts
// with a merged list. Without the copy its own boxes could not be told from the ones merged in.
void EnvEnvironment::SetCutouts(const TArray<EnvCutout>& boxes) {
    m_cutouts = boxes;
    if (m_kind == ENV_ZONE_SCRIPT)
        m_ownCutouts = boxes;
}

// Copies each category that the other environment defines and the mask does not name, then marks
// those categories as defined here. CreateEnvironment masks the cut-outs, for example, so a new
// zone takes everything from the global environment except its boxes. The eye adaptation and the
// bind target are not part of it.
void EnvEnvironment::InheritFrom(const EnvEnvironment& other, uint32_t mask) {
    const uint32_t take = other.m_flags & ~mask;
    auto copies = [take](uint32_t bit) { return (take & bit) != 0; };
    if (copies(ENV_DATA_CLOUDS))
        m_clouds = other.m_clouds;
    if (copies(ENV_DATA_PARTICLE_FIELDS))
        m_fields = other.m_fields;
    if (copies(ENV_DATA_CUTOUTS))
        SetCutouts(other.m_cutouts);
    if (copies(ENV_DATA_SKY))
        m_sky = other.m_sky;
    if (copies(ENV_DATA_SKY_CARDS))
        m_skyCards = other.m_skyCards;
    if (copies(ENV_DATA_AUDIO))
        std::copy(other.m_audio, other.m_audio + ENV_AUDIO_TOKENS, m_audio);
    if (copies(ENV_DATA_LIGHTING_CHAR))
        std::copy(other.m_charLighting, other.m_charLighting + ENV_CHAR_GROUPS, m_charLighting);
    // The grouped records go through CopyRecord so that their packed form moves with them; a plain
    // assignment would leave the resolves reading old packed values.
    for (unsigned g = 0; g < ENV_GROUPS; ++g) {
        if (copies(ENV_DATA_EFFECT))
            CopyRecord(m_effect, other, other.m_effect, g, ENV_CATEGORY_EFFECT);
        if (copies(ENV_DATA_HAZE))
            CopyRecord(m_haze, other, other.m_haze, g, ENV_CATEGORY_HAZE);
        if (copies(ENV_DATA_LIGHTING))
            CopyRecord(m_lighting, other, other.m_lighting, g, ENV_CATEGORY_LIGHTING);
        if (copies(ENV_DATA_WATER))
            CopyRecord(m_water, other, other.m_water, g, ENV_CATEGORY_WATER);
        if (copies(ENV_DATA_WIND))
            CopyRecord(m_wind, other, other.m_wind, g, ENV_CATEGORY_WIND);
    }
    if (copies(ENV_DATA_WATER))
        SetWaterReflection(other.m_waterReflection);
    if (copies(ENV_DATA_SPAWNS)) {
        for (unsigned mode = 0; mode < MAP_ENV_SPAWN_MODES; ++mode) {
            const EnvModel* source = other.m_spawners[mode];
            if (!source)
                continue;
            // The spawner is made on demand, then emptied from the back, so the source's
            // definitions replace the ones held here and are not appended to them.
            EnvModel* spawner = Spawner(mode, true);
            while (spawner->DefCount())
                spawner->RemoveDef(spawner->DefCount() - 1);
            for (unsigned i = 0; i < source->DefCount(); ++i) {
                // AddDef reports a refused definition with a negative index. That one is skipped
                // and the rest are still copied.
                const int index = spawner->AddDef(source->Def(i));
                if (index >= 0)
                    spawner->SetDef(static_cast<unsigned>(index), source->Def(i));
            }
        }
        // On a script zone this only raises the spawn request; on other kinds it sets the
        // intensity and switches the spawners at once.
        SetSpawnIntensity(other.m_intensity[3]);
    }
    // Flags are added and none are cleared. ENV_FLAG_DATA_BIT0 is held back because Update counts
    // a zone with it twice, and the global environment has every bit set.
    SetFlags(m_flags | (take & ~ENV_FLAG_DATA_BIT0));
}

// Without a shape the type is reported as 7.
EnvEnvironment::Info EnvEnvironment::GetInfo() const {
    return {m_guid, m_kind, m_shape ? static_cast<unsigned>(m_shape->QueryType()) : 7u};
}

// True when the shape's bounds lie wholly inside the rectangle, given as low x, low y, high x,
// high y. Touching edges count as inside, and any kind but a shape zone gives false.
bool EnvEnvironment::IsWithinRect(const float rect[4]) const {
    if (m_kind != ENV_ZONE_SHAPE || !m_shape)
        return false;
    float r[4];
    m_shape->GetBounds2D(r);
    return r[0] >= rect[0] && r[1] >= rect[1] && r[2] <= rect[2] && r[3] <= rect[3];
}

// Turns each child of a compound shape into a shape zone of its own with the same records, flags,
// eye adaptation and bind target. The context's list of environments grows while this runs, so it
// must not be called from a loop over that list. Returns false and changes nothing when there is
// no compound or no context.
bool EnvEnvironment::SplitCompound() {
    if (m_kind != ENV_ZONE_SHAPE || !m_shape || m_shape->QueryType() != MAP_SHAPE_COMPOUND || !m_context)
        return false;
    auto* compound = static_cast<CMapShapeCompound*>(m_shape);
    // The first child is taken each time because removal shortens the list. An index counting
    // upward would skip every other child.
    while (compound->ChildCount()) {
        CMapShape* child = compound->Child(0);
        compound->RemoveChild(child);
        // Guid 0 makes the context pick a free one, so creation cannot fail here on a guid already
        // taken.
        EnvEnvironment* part = m_context->CreateEnvironment(0, ENV_ZONE_SHAPE);
        part->SetShape(child);
        part->InheritFrom(*this, 0);
        // Set apart because InheritFrom copies neither the eye adaptation nor the bind target.
        part->SetEyeAdaptation(m_eye);
        // Only the target's guid is copied. The part has no link to the target until
        // LinkBindTargets runs again.
        part->m_bindTarget = m_bindTarget;
    }
    // The compound is empty now, and RegisterZone turns away a compound without children, so this
    // takes the old zone out of the grid.
    ShapeChanged();
    return true;
}

// To be called after a shape was edited in place: the grid holds the cells of the bounds as they
// were at registration, and a zone that moved would not be found in its new cells.
void EnvEnvironment::ShapeChanged() {
    if (!m_context || m_kind != ENV_ZONE_SHAPE)
        return;
    m_context->UnregisterZone(this);
    m_context->RegisterZone(this);
}

// Sets the weight to fade toward and the time a full fade takes; Advance does the moving. A weight
// that is not a number counts as 0, others are clamped to 0..1.
void EnvEnvironment::SetBindWeight(float fadeTime, float weight) {
    weight = std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f);
    // Compared with the previous goal, not with the weight reached so far, so it has to be read
    // before that goal is overwritten below. Setting the same goal again counts as not rising.
    const bool rising = weight > m_bindTargetWeight;
    // The cube maps inside the zone follow it: they fade to their script
    // images while the zone fades toward its bound target, and back.
    const CMap* map = m_context ? m_context->Map() : nullptr;
    auto* cubeMaps = m_shape && map && map->HasModule(MAP_MODULE_CUBEMAP)
                         ? dynamic_cast<CCubeMapManager*>(map->GetModule(MAP_MODULE_CUBEMAP))
                         : nullptr;
    if (cubeMaps) {
        const uint32_t value = rising ? 1 : 0;
        switch (m_shape->QueryType()) {
        case MAP_SHAPE_SPHERE: {
            const auto* sphere = static_cast<const CMapShapeSphere*>(m_shape);
            cubeMaps->SetScriptSphere(sphere->GetCenter(), sphere->Outer(), value);
            break;
        }
        case MAP_SHAPE_CYLINDER: {
            // The shape reaches its height above and below its centre.
            const auto* cylinder = static_cast<const CMapShapeCylinder*>(m_shape);
            float box[6];
            cylinder->GetBounds(box);
            // The radius is half the width of the bounds along x, box[0] being the low and box[3]
            // the high end.
            cubeMaps->SetScriptCylinder(cylinder->GetCenter(), (box[3] - box[0]) * 0.5f, 2.0f * cylinder->Height(),
                                        value);
            break;
        }
        case MAP_SHAPE_EXTRUDED_POLYGON: {
            const auto* prism = static_cast<const CMapShapeExtrudedPolygon*>(m_shape);
            const float zRange[2] = {prism->Bottom(), prism->Top()};
            cubeMaps->SetScriptPrism(prism->Outline().Data(), prism->Outline().Count(), zRange, value);
            break;
        }
        default:
            break;
        }
    }
    m_bindTargetWeight = weight;
    // The lower limit keeps Advance from dividing by zero: a fade time of 0 becomes 0.0001, which
    // ends a fade within one ordinary frame. A time that is not a number becomes 1.
    m_bindFadeTime = std::isnan(fadeTime) ? 1.0f : std::clamp(fadeTime, 0.0001f, 100.0f);
}

void EnvEnvironment::Advance(float dt) {
    for (EnvModel* spawner : m_spawners)
        if (spawner)
            spawner->Advance(dt);
    if (!m_bound)
        return;
    const float diff = m_bindTargetWeight - m_bindWeight;
    // The step is limited to the distance left, so the weight does not overshoot and swing around
    // its goal.
    const float step = std::min(std::fabs(diff), dt / m_bindFadeTime);
    if (diff == 0)
        return;
    m_bindWeight += diff > 0 ? step : -step;
    // The bind weight is part of resolved values, so cached resolves have to be made again while a
    // fade runs.
    Touch();
}

// Returns null for a mode out of range, and for a spawner that does not exist when create is
// false.
EnvModel* EnvEnvironment::Spawner(unsigned mode, bool create) {
    if (mode >= MAP_ENV_SPAWN_MODES)
        return nullptr;
    if (!m_spawners[mode] && create) {
        m_spawners[mode] = MemNew<EnvModel>(MemCategoryGetMapAssets(), m_context, mode);
        // A spawner made late takes its state from the intensity already in force; otherwise it
        // would wait for the next change of intensity.
        m_spawners[mode]->SetEnabled(m_intensity[3] > 0.5f);
    }
    return m_spawners[mode];
}

// Splits the spawn intensity between this environment and its bound target. With intensity 1 and
// bind weight 0.75 the target is asked for 0.75 and 0.25 stays here, which is below one half, so
// this environment's own spawners are not updated.
void EnvEnvironment::UpdateSpawns(const Coord3f& reference, float timeOfDay) {
    float x = m_intensity[3];
    if (m_bound) {
        m_bound->SetSpawnIntensity(x * m_bindWeight);
        x *= 1 - m_bindWeight;
    }
    if (x < 0.5f)
        return;
    for (EnvModel* spawner : m_spawners)
        if (spawner)
            spawner->Update(reference, timeOfDay);
}

// Cuts the outline of an extruded polygon into triangles on first use and keeps them until
// SetShape. Other shapes give an empty list.
const TArray<EnvZoneTriangle>& EnvEnvironment::PolygonTriangles() const {
    if (m_trianglesMade || !m_shape || m_shape->QueryType() != MAP_SHAPE_EXTRUDED_POLYGON)
        return m_triangles;
    // Marked before the work, so an outline that cannot be cut is tried and logged once and not on
    // every call.
    m_trianglesMade = true;
    const TArray<Coord2f>& outline = static_cast<const CMapShapeExtrudedPolygon*>(m_shape)->Outline();
    TArray<Coord3f> ring;
    for (const Coord2f& p : outline)
        ring.Add({p.x, p.y, 0});
    TArray<uint16_t> indices;
    // The result must be whole triangles: a count of indices that is not a multiple of three is
    // treated as a failure, and the list stays empty.
    if (!ObTriangulate(ring, &indices) || indices.Count() % 3) {
        LogPrintfA(LOG_ERROR, "environment %llx: its polygon has no triangles for spawning",
                   static_cast<unsigned long long>(m_guid));
        return m_triangles;
    }
    float total = 0;
    for (unsigned i = 0; i + 2 < indices.Count(); i += 3) {
        EnvZoneTriangle t;
        for (int k = 0; k < 3; ++k)
            t.v[k] = outline[indices[i + k]];
        // Heron's formula over the squared sides.
        auto sq = [](const Coord2f& a, const Coord2f& b) {
            return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
        };
        const float a = sq(t.v[0], t.v[1]), b = sq(t.v[1], t.v[2]), c = sq(t.v[2], t.v[0]);
        // With squared sides a, b and c, sixteen times the squared area is (a + b + c)^2 - 2(a^2 +
        // b^2 + c^2). Sides 3, 4 and 5 give 2500 - 1924 = 576, whose root 24 times 0.25 is 6. The
        // lower limit of 0 catches slivers where rounding makes the difference negative, which
        // would turn the whole running total into a NaN.
        total += 0.25f * std::sqrt(std::max(0.0f, (a + b + c) * (a + b + c) - 2 * (a * a + b * b + c * c)));
        // A running total and not the triangle's own area: areas 2 and 3 are stored as 2 and 5.
        // The last entry therefore holds the area of the whole polygon.
        t.cumulativeArea = total;
        m_triangles.Add(t);
    }
    return m_triangles;
}

namespace {

// Bind chains are acyclic once linked; the walk is bounded all the same.
constexpr unsigned ENV_RESOLVE_DEPTH = 64;

// Indexed by EnvCategory, as are the offsets and counts that follow, so all of them must keep the
// enum's order.
constexpr uint32_t ENV_CATEGORY_BITS[ENV_CATEGORIES] = {ENV_DATA_EFFECT, ENV_DATA_HAZE, ENV_DATA_LIGHTING,
                                                         ENV_DATA_WATER, ENV_DATA_WIND};
// Each offset is the sum of the padded lengths before it. A new category has to be added here, to
// the counts and to the frame tables together.
constexpr unsigned ENV_PACK_OFFSET[ENV_CATEGORIES] = {
    0, EnvPackPadded(ENV_PACK_EFFECT), EnvPackPadded(ENV_PACK_EFFECT) + EnvPackPadded(ENV_PACK_HAZE),
    EnvPackPadded(ENV_PACK_EFFECT) + EnvPackPadded(ENV_PACK_HAZE) + EnvPackPadded(ENV_PACK_LIGHTING),
    EnvPackPadded(ENV_PACK_EFFECT) + EnvPackPadded(ENV_PACK_HAZE) + EnvPackPadded(ENV_PACK_LIGHTING) +
        EnvPackPadded(ENV_PACK_WATER)};
// Whole groups of four: the padding adds 0 to the sums after the record's,
// which the accumulators' padding or their extra values absorb.
constexpr unsigned ENV_PACK_COUNT[ENV_CATEGORIES] = {
    EnvPackPadded(ENV_PACK_EFFECT), EnvPackPadded(ENV_PACK_HAZE), EnvPackPadded(ENV_PACK_LIGHTING),
    EnvPackPadded(ENV_PACK_WATER), EnvPackPadded(ENV_PACK_WIND)};

// The targets' sums: each category's values, then the extras a target
// sums beside them (effect and lighting one, haze six), padded to four.
// Then the eye adaptation's ten values and the sky's fourteen.
constexpr unsigned ENV_FRAME_COUNT[ENV_FRAME_ROWS] = {
    EnvPackPadded(ENV_PACK_EFFECT + 1), EnvPackPadded(ENV_PACK_HAZE + 6), EnvPackPadded(ENV_PACK_LIGHTING + 1),
    EnvPackPadded(ENV_PACK_WATER),      EnvPackPadded(ENV_PACK_WIND),     EnvPackPadded(10),
    EnvPackPadded(14)};
// Running sums of ENV_FRAME_COUNT. The eye's ten values take 12 floats and the sky's fourteen take
// 16 because of the padding; the static_assert in RefreshResolved checks that the last row ends
// exactly at FRAME_ROW.
constexpr unsigned ENV_FRAME_OFFSET[ENV_FRAME_ROWS] = {
    0,
    ENV_FRAME_COUNT[0],
    ENV_FRAME_COUNT[0] + ENV_FRAME_COUNT[1],
    ENV_FRAME_COUNT[0] + ENV_FRAME_COUNT[1] + ENV_FRAME_COUNT[2],
    ENV_FRAME_COUNT[0] + ENV_FRAME_COUNT[1] + ENV_FRAME_COUNT[2] + ENV_FRAME_COUNT[3],
    ENV_FRAME_COUNT[0] + ENV_FRAME_COUNT[1] + ENV_FRAME_COUNT[2] + ENV_FRAME_COUNT[3] + ENV_FRAME_COUNT[4],
    ENV_FRAME_COUNT[0] + ENV_FRAME_COUNT[1] + ENV_FRAME_COUNT[2] + ENV_FRAME_COUNT[3] + ENV_FRAME_COUNT[4] +
        ENV_FRAME_COUNT[5]};


// When this is false the callers go on to the parent. The parent always defines a category for
// itself, which is what ends those walks.
bool EnvDefines(const EnvEnvironment& env, const EnvEnvironment& parent, uint32_t bit) {
    // The global environment answers with its own records whatever its flags.
    return (env.Flags() & bit) || &env == &parent;
}

// The share of a bound target that defines the category (0 without one).
float EnvBoundShare(const EnvEnvironment& env, uint32_t bit, unsigned depth) {
    const EnvEnvironment* target = env.Bound();
    // A target that does not define the category counts as no target, so the environment keeps its
    // full share and is not faded toward values nobody set. At the depth limit the chain is cut in
    // the same way.
    if (!target || !(target->Flags() & bit) || depth >= ENV_RESOLVE_DEPTH)
        return 0;
    return std::clamp(env.GetBindWeight(), 0.0f, 1.0f);
}

// The stored record a resolve takes a field from: the first piece with
// weight (base) or the heaviest piece, the first of equals (dominant). The
// pieces come in the blend's order: own day, own night, then the target.
const EnvEnvironment* EnvPickRecord(const EnvEnvironment& env, const EnvEnvironment& parent, uint32_t bit,
                                    bool useWater, float t, bool dominant, unsigned* group, unsigned depth) {
    const float b = EnvBoundShare(env, bit, depth);
    // For the base record the target is followed only when nothing of the own piece is left. For
    // the dominant one it is followed from just above one half: at 0.5 both shares are equal and
    // the own record, which comes first, stays.
    if (b >= 1 || (dominant && b > 1 - b))
        return EnvPickRecord(*env.Bound(), parent, bit, useWater, t, dominant, group, depth + 1);
    // An environment without the category hands over to the parent, which is then its own parent.
    // Otherwise the time picks the group. At t = 0.3 the dominant pick is night, since 0.7 > 0.3,
    // while the base pick is day, the first piece with any weight.
    if (!EnvDefines(env, parent, bit))
        return EnvPickRecord(parent, parent, bit, useWater, t, dominant, group, depth + 1);
    *group = useWater ? MAP_ENV_GROUP_WATER
             : t == 0 ? MAP_ENV_GROUP_NIGHT
             : t == 1 ? MAP_ENV_GROUP_DAY
             : dominant && 1 - t > t ? MAP_ENV_GROUP_NIGHT
                                     : MAP_ENV_GROUP_DAY;
    return &env;
}

}  // namespace

// The records every environment starts with, and their packed form (wind
// left at zero).
struct EnvEnvironment::Defaults {
    EnvEffect effect = EnvDefaultEffect();
    EnvHaze haze = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {}, {}, {}, 0};
    EnvLighting lighting = EnvDefaultLighting();
    EnvWater water = EnvDefaultWater();
    float packed[PACKED] = {};
    // The records above are member initialisers, so they are complete by the time this body packs
    // them.
    Defaults() {
        EnvAccumPack(effect, packed + ENV_PACK_OFFSET[ENV_CATEGORY_EFFECT]);
        EnvAccumPack(haze, packed + ENV_PACK_OFFSET[ENV_CATEGORY_HAZE]);
        EnvAccumPack(lighting, packed + ENV_PACK_OFFSET[ENV_CATEGORY_LIGHTING]);
        EnvAccumPack(water, packed + ENV_PACK_OFFSET[ENV_CATEGORY_WATER]);
    }
};

// Made and packed once: every environment starts from the same records.
const EnvEnvironment::Defaults& EnvEnvironment::GetDefaults() {
    // Built on the first call and exactly once, even when several threads make that call together.
    static const Defaults s_defaults;
    return s_defaults;
}

// Gives each group the default records along with their ready packed form. The wind records are
// not written here; their slice of the packed form is zeros. With no context yet, nothing is
// cached for this environment.
EnvEnvironment::EnvEnvironment(uint64_t guid, EnvZoneKind kind) : m_guid(guid), m_kind(kind) {
    const Defaults& defaults = GetDefaults();
    for (unsigned g = 0; g < ENV_GROUPS; ++g) {
        m_effect[g] = defaults.effect;
        m_haze[g] = defaults.haze;
        m_lighting[g] = defaults.lighting;
        m_water[g] = defaults.water;
        std::memcpy(m_packed[g], defaults.packed, sizeof(defaults.packed));
    }
    for (EnvCharLighting& c : m_charLighting)
        c = ENV_CHAR_LIGHTING_DEFAULT;
    std::memcpy(m_nightMods, ENV_NIGHT_MODS_DEFAULT, sizeof(m_nightMods));
}

// Stores a record and its packed form together. The resolves read blended values from the packed
// form and the remaining fields from the record, so writing one without the other would mix two
// states. The group must be below ENV_GROUPS.
template <class Record>
void EnvEnvironment::SetRecord(Record (&records)[ENV_GROUPS], unsigned group, const Record& record,
                               EnvCategory category) {
    records[group] = record;
    EnvAccumPack(record, m_packed[group] + ENV_PACK_OFFSET[category]);
    Touch();
}

// The other environment's record with its packed form, which SetRecord
// made from it: packed once, however many environments take it.
template <class Record>
void EnvEnvironment::CopyRecord(Record (&records)[ENV_GROUPS], const EnvEnvironment& other,
                                const Record (&from)[ENV_GROUPS], unsigned group, EnvCategory category) {
    records[group] = from[group];
    const unsigned at = ENV_PACK_OFFSET[category];
    // Copies the padded length, so the zeros behind the values come along; the four-wide adds read
    // them.
    std::memcpy(m_packed[group] + at, other.m_packed[group] + at, ENV_PACK_COUNT[category] * sizeof(float));
    Touch();
}

void EnvEnvironment::SetEffect(unsigned group, const EnvEffect& e) { SetRecord(m_effect, group, e, ENV_CATEGORY_EFFECT); }
void EnvEnvironment::SetHaze(unsigned group, const EnvHaze& h) { SetRecord(m_haze, group, h, ENV_CATEGORY_HAZE); }
void EnvEnvironment::SetLighting(unsigned group, const EnvLighting& l) {
    SetRecord(m_lighting, group, l, ENV_CATEGORY_LIGHTING);
}
void EnvEnvironment::SetWater(unsigned group, const EnvWater& w) { SetRecord(m_water, group, w, ENV_CATEGORY_WATER); }
void EnvEnvironment::SetWind(unsigned group, const EnvWind& w) { SetRecord(m_wind, group, w, ENV_CATEGORY_WIND); }

// Points at ENV_PACK_COUNT floats inside the environment. The pointer lasts as long as the
// environment, and its contents change with the next record set for that group.
const float* EnvEnvironment::Packed(EnvCategory category, unsigned group) const {
    return m_packed[group] + ENV_PACK_OFFSET[category];
}

// There is one counter for the whole context, so a change anywhere makes each cached resolve
// stale. That is needed because a resolve also reads the parent and the environments along the
// bind chain. Without a context there is no cache to invalidate.
void EnvEnvironment::Touch() {
    if (m_context)
        ++m_context->m_generation;
}

namespace {

// Four sums at a time: records and sums are padded to groups of four.
void EnvPackAdd(const float* v, unsigned n, float w, float* sums) {
    // The length n must be a multiple of four: with n = 10 the last step would read and write
    // elements 8 to 11. The loads do not need aligned memory.
    const __m128 wv = _mm_set1_ps(w);
    for (unsigned i = 0; i < n; i += 4)
        _mm_storeu_ps(sums + i, _mm_add_ps(_mm_loadu_ps(sums + i), _mm_mul_ps(_mm_loadu_ps(v + i), wv)));
}

// Adds a day and a night record in a single pass over the sums. Both must have the same length,
// again a multiple of four.
void EnvPackAdd2(const float* day, float wd, const float* night, float wn, unsigned n, float* sums) {
    const __m128 dv = _mm_set1_ps(wd), nv = _mm_set1_ps(wn);
    for (unsigned i = 0; i < n; i += 4) {
        const __m128 piece = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(day + i), dv), _mm_mul_ps(_mm_loadu_ps(night + i), nv));
        _mm_storeu_ps(sums + i, _mm_add_ps(_mm_loadu_ps(sums + i), piece));
    }
}

// A zone's frame row into the five targets' sums: eight at a time where
// the processor has the wider registers, else four. Products and sums are
// the same in either width.
void EnvFrameRowAddNarrow(const float* row, float w, float* const sums[ENV_FRAME_ROWS]) {
    // The row index c runs over the five categories, then the eye and the sky, and picks the same
    // entry in the offsets, the counts and the sums.
    for (unsigned c = 0; c < ENV_FRAME_ROWS; ++c)
        EnvPackAdd(row + ENV_FRAME_OFFSET[c], ENV_FRAME_COUNT[c], w, sums[c]);
}

// One category's row, its length known to the compiler so the loop unrolls.
template <unsigned N>
__attribute__((target("avx"))) inline void EnvRowAddWide(const float* v, __m256 wide, float* out) {
    unsigned i = 0;
    for (; i + 8 <= N; i += 8) {
        const __m256 piece = _mm256_mul_ps(_mm256_loadu_ps(v + i), wide);
        _mm256_storeu_ps(out + i, _mm256_add_ps(_mm256_loadu_ps(out + i), piece));
    }
    // Row lengths are multiples of four, so what the eight-wide loop leaves is either nothing or
    // exactly four floats. A row of 12 is one wide step and one narrow one.
    if constexpr (N % 8 != 0) {
        const __m128 narrow = _mm256_castps256_ps128(wide);
        _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(out + i), _mm_mul_ps(_mm_loadu_ps(v + i), narrow)));
    }
}

// May be called only on a processor with AVX; EnvFrameRowAdd asks before choosing it.
__attribute__((target("avx"))) void EnvFrameRowAddWide(const float* row, float w,
                                                        float* const sums[ENV_FRAME_ROWS]) {
    // The rows are written out one by one because each length is a template argument. The
    // assertion stops the build when a row is added to the tables but not here.
    static_assert(ENV_FRAME_ROWS == 7);
    const __m256 wide = _mm256_set1_ps(w);
    EnvRowAddWide<ENV_FRAME_COUNT[0]>(row + ENV_FRAME_OFFSET[0], wide, sums[0]);
    EnvRowAddWide<ENV_FRAME_COUNT[1]>(row + ENV_FRAME_OFFSET[1], wide, sums[1]);
    EnvRowAddWide<ENV_FRAME_COUNT[2]>(row + ENV_FRAME_OFFSET[2], wide, sums[2]);
    EnvRowAddWide<ENV_FRAME_COUNT[3]>(row + ENV_FRAME_OFFSET[3], wide, sums[3]);
    EnvRowAddWide<ENV_FRAME_COUNT[4]>(row + ENV_FRAME_OFFSET[4], wide, sums[4]);
    EnvRowAddWide<ENV_FRAME_COUNT[5]>(row + ENV_FRAME_OFFSET[5], wide, sums[5]);
    EnvRowAddWide<ENV_FRAME_COUNT[6]>(row + ENV_FRAME_OFFSET[6], wide, sums[6]);
}

void EnvFrameRowAdd(const float* row, float w, float* const sums[ENV_FRAME_ROWS]) {
    // The processor is asked once, on the first call, and the answer is kept for the rest of the
    // run.
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide)
        EnvFrameRowAddWide(row, w, sums);
    else
        EnvFrameRowAddNarrow(row, w, sums);
}

}  // namespace

void EnvEnvironment::WalkResolved(EnvCategory category, const EnvEnvironment& parent, bool useWater, float t, float w,
                                  float* sums) const {
    // A category's value is linear in its pieces: the own day and night
    // records by the time of day (or the water record), the parent's value
    // without the category, and the bound target's value by the bind
    // weight. Adding the pieces with their shares is the resolve without
    // the record between.
    struct Walk {
        // The members stay the same for a whole walk, so the recursion passes on only the
        // environment, its weight and the depth.
        EnvCategory category;
        const EnvEnvironment& parent;
        bool useWater;
        float t;
        float* sums;
        // Splits w between the environment's own value and its bound target, and adds stored
        // pieces only. With w = 1, a bind share of 0.25 and t = 0.6 the own part is 0.75: the day
        // record gets 0.45, the night record 0.30, and the target is walked with 0.25. The weights
        // of the pieces always add up to w, apart from rounding.
        void Add(const EnvEnvironment& env, float w, unsigned depth) const {
            const uint32_t bit = ENV_CATEGORY_BITS[category];
            const unsigned n = ENV_PACK_COUNT[category];
            const float b = EnvBoundShare(env, bit, depth);
            const float own = w * (1 - b);
            if (own > 0) {
                if (!EnvDefines(env, parent, bit)) {
                    // The parent is walked like any other environment, so its own bound target
                    // takes part as well.
                    Add(parent, own, depth + 1);
                } else if (useWater) {
                    EnvPackAdd(env.Packed(category, MAP_ENV_GROUP_WATER), n, own, sums);
                } else if (t >= 1) {
                    EnvPackAdd(env.Packed(category, MAP_ENV_GROUP_DAY), n, own, sums);
                } else if (t <= 0) {
                    EnvPackAdd(env.Packed(category, MAP_ENV_GROUP_NIGHT), n, own, sums);
                } else {
                    EnvPackAdd2(env.Packed(category, MAP_ENV_GROUP_DAY), own * t,
                                env.Packed(category, MAP_ENV_GROUP_NIGHT), own * (1 - t), n, sums);
                }
            }
            // The depth grows with each step, and EnvBoundShare returns 0 at the limit, so this
            // recursion ends.
            if (b > 0)
                Add(*env.Bound(), w * b, depth + 1);
        }
    };
    Walk{category, parent, useWater, t, sums}.Add(*this, w, 0);
}

// Adds w times one category's resolved values to sums, which must have room for the padded length.
// The total weight is left for the caller to count. Without a context the pieces are walked each
// time, because the cache is checked against the context's generation.
void EnvEnvironment::AddResolved(EnvCategory category, const EnvEnvironment& parent, bool useWater, float t, float w,
                                 float* sums) const {
    if (!m_context) {
        WalkResolved(category, parent, useWater, t, w, sums);
        return;
    }
    EnvPackAdd(Resolved(parent, useWater, t) + ENV_PACK_OFFSET[category], ENV_PACK_COUNT[category], w, sums);
}

// Returns the cached values of all categories, made anew when the generation or one of the
// arguments differs from the last call. It needs a context. Although const, it rewrites the cache
// members, so calls on one environment must not overlap between threads, and the contents change
// with the next refresh.
const float* EnvEnvironment::Resolved(const EnvEnvironment& parent, bool useWater, float t) const {
    if (m_resolvedGeneration != m_context->m_generation || m_resolvedParent != &parent || m_resolvedTime != t ||
        m_resolvedWater != useWater)
        RefreshResolved(parent, useWater, t);
    return m_resolved;
}

void EnvEnvironment::RefreshResolved(const EnvEnvironment& parent, bool useWater, float t) const {
    static_assert(ENV_FRAME_OFFSET[ENV_FRAME_ROWS - 1] + ENV_FRAME_COUNT[ENV_FRAME_ROWS - 1] == FRAME_ROW);
    // WalkResolved adds to what it finds, so the buffer has to start from zero.
    std::fill(m_resolved, m_resolved + PACKED, 0.0f);
    for (unsigned c = 0; c < ENV_CATEGORIES; ++c)
        WalkResolved(static_cast<EnvCategory>(c), parent, useWater, t, 1, m_resolved + ENV_PACK_OFFSET[c]);
    MakeFrameExtras(parent, useWater, t, &m_frameExtras);
    std::fill(m_frameRow, m_frameRow + FRAME_ROW, 0.0f);
    // The frame row spaces the categories wider than the packed form, to make room for the extras,
    // so each slice is copied to its own offset.
    for (unsigned c = 0; c < ENV_CATEGORIES; ++c)
        std::copy(m_resolved + ENV_PACK_OFFSET[c], m_resolved + ENV_PACK_OFFSET[c] + ENV_PACK_COUNT[c],
                  m_frameRow + ENV_FRAME_OFFSET[c]);
    // The extras start right after a category's values, not after its padding. They must be
    // written after the copy above, which may have put padding zeros in the same places.
    m_frameRow[ENV_FRAME_OFFSET[ENV_CATEGORY_EFFECT] + ENV_PACK_EFFECT] = m_frameExtras.effectScale;
    std::copy(m_frameExtras.haze, m_frameExtras.haze + 6,
              m_frameRow + ENV_FRAME_OFFSET[ENV_CATEGORY_HAZE] + ENV_PACK_HAZE);
    m_frameRow[ENV_FRAME_OFFSET[ENV_CATEGORY_LIGHTING] + ENV_PACK_LIGHTING] = m_frameExtras.lightingScale;
    // The eye adaptation is the environment's own: neither the parent nor the bound target is
    // blended in.
    EnvAccumPack(m_eye, m_frameRow + ENV_FRAME_OFFSET[ENV_FRAME_EYE]);
    EnvSky sky;
    float scale = 0;
    ResolveSky(parent, t, &sky, &scale);
    EnvAccumPack(sky, scale, m_frameRow + ENV_FRAME_OFFSET[ENV_FRAME_SKY]);
    // The keys are stored at the end and must cover everything the refresh depends on, or Resolved
    // would hand out values made for other arguments.
    m_resolvedGeneration = m_context->m_generation;
    m_resolvedParent = &parent;
    m_resolvedTime = t;
    m_resolvedWater = useWater;
}

// Adds w times the whole frame row to the seven sums, each of which needs room for its padded row.
// The returned extras belong to this environment and are overwritten by its next refresh.
const EnvEnvironment::FrameExtras& EnvEnvironment::AddResolvedAll(const EnvEnvironment& parent, bool useWater,
                                                                  float t, float w,
                                                                  float* const sums[ENV_FRAME_ROWS]) const {
    // Without a context nothing is cached, so the same additions are made piece by piece. This
    // branch and RefreshResolved must put each extra in the same place.
    if (!m_context) {
        for (unsigned c = 0; c < ENV_CATEGORIES; ++c)
            AddResolved(static_cast<EnvCategory>(c), parent, useWater, t, w, sums[c]);
        MakeFrameExtras(parent, useWater, t, &m_frameExtras);
        sums[ENV_CATEGORY_EFFECT][ENV_PACK_EFFECT] += m_frameExtras.effectScale * w;
        for (unsigned i = 0; i < 6; ++i)
            sums[ENV_CATEGORY_HAZE][ENV_PACK_HAZE + i] += m_frameExtras.haze[i] * w;
        sums[ENV_CATEGORY_LIGHTING][ENV_PACK_LIGHTING] += m_frameExtras.lightingScale * w;
        // Sized for the sky's fourteen values and used first for the eye's ten.
        float values[14];
        EnvAccumPack(m_eye, values);
        for (unsigned i = 0; i < 10; ++i)
            sums[ENV_FRAME_EYE][i] += values[i] * w;
        EnvSky sky;
        float scale = 0;
        ResolveSky(parent, t, &sky, &scale);
        EnvAccumPack(sky, scale, values);
        for (unsigned i = 0; i < 14; ++i)
            sums[ENV_FRAME_SKY][i] += values[i] * w;
        return m_frameExtras;
    }
    // Called for its effect: it brings m_frameRow and m_frameExtras up to date before they are
    // used.
    Resolved(parent, useWater, t);
    EnvFrameRowAdd(m_frameRow, w, sums);
    return m_frameExtras;
}

void EnvEnvironment::MakeFrameExtras(const EnvEnvironment& parent, bool useWater, float t, FrameExtras* out) const {
    // Under water the records' night scales apply; the haze's second value
    // maps its byte onto 0.5..7 (3.9 above water).
    out->effectScale = useWater ? m_nightMods[1] / 255.0f : 1.0f;
    out->lightingScale = useWater ? m_nightMods[0] / 255.0f : 1.0f;
    out->haze[0] = useWater ? m_nightMods[2] / 255.0f : 1.0f;
    // Byte 0 gives 0.5, byte 51 gives 0.2 * 6.5 + 0.5 = 1.8, and byte 255 gives 7.
    out->haze[1] = useWater ? m_nightMods[3] / 255.0f * (7.0f - 0.5f) + 0.5f : 3.9f;
    // Entries 2 and 3 take the day's range, entries 4 and 5 the night's.
    ResolveHazeRanges(out->haze + 2, out->haze + 4);
    // A pointer to a record stored in some environment of the walk, not a copy, so it shows later
    // changes and must not outlive that environment.
    out->water = &DominantWater(parent, useWater, t);
}

const EnvLighting& EnvEnvironment::BaseLighting(const EnvEnvironment& parent, bool useWater, float t) const {
    unsigned group = 0;
    // The pick fills group before Lighting reads it, since C++17 evaluates the object of a call
    // before its arguments. DominantWater below and ResolveEffect rely on the same order.
    return EnvPickRecord(*this, parent, ENV_DATA_LIGHTING, useWater, t, false, &group, 0)->Lighting(group);
}

const EnvWater& EnvEnvironment::DominantWater(const EnvEnvironment& parent, bool useWater, float t) const {
    unsigned group = 0;
    return EnvPickRecord(*this, parent, ENV_DATA_WATER, useWater, t, true, &group, 0)->Water(group);
}

void EnvEnvironment::ResolveEffect(const EnvEnvironment& parent, bool useWater, float t, EnvEffect* out) const {
    unsigned group = 0;
    *out = EnvPickRecord(*this, parent, ENV_DATA_EFFECT, useWater, t, false, &group, 0)->Effect(group);
    // The base record is already in out at this point and supplies the fields the accumulator does
    // not blend, such as the look-up texture. Resolve then overwrites the blended ones; the other
    // way round the blend would be lost.
    EnvAccumEffect accum;
    AddResolved(ENV_CATEGORY_EFFECT, parent, useWater, t, 1.0f, accum.sums.sum);
    // AddResolved fills the sums only. Its pieces add up to the weight 1 passed in, so the total
    // is set by hand; Resolve needs a whole weight.
    accum.sums.m_totalWeight = 1;
    float scale = 0;
    accum.Resolve(out, &scale);
}
void EnvEnvironment::ResolveHaze(const EnvEnvironment& parent, bool useWater, float t, EnvHaze* out) const {
    EnvAccumHaze accum;
    AddResolved(ENV_CATEGORY_HAZE, parent, useWater, t, 1.0f, accum.sums.sum);
    accum.sums.m_totalWeight = 1;
    // Places for Resolve to write to; these extra values are not summed here and are dropped.
    float a = 0, b = 0, v[4];
    accum.Resolve(out, &a, &b, v);
}
void EnvEnvironment::ResolveLighting(const EnvEnvironment& parent, bool useWater, float t, EnvLighting* out) const {
    *out = BaseLighting(parent, useWater, t);
    // As in ResolveEffect, the base record copied before this covers what the blend leaves alone.
    EnvAccumLighting accum;
    AddResolved(ENV_CATEGORY_LIGHTING, parent, useWater, t, 1.0f, accum.sums.sum);
    accum.sums.m_totalWeight = 1;
    float scale = 0;
    accum.Resolve(out, &scale);
}
void EnvEnvironment::ResolveWater(const EnvEnvironment& parent, bool useWater, float t, EnvWater* out) const {
    EnvAccumWater accum;
    AddResolved(ENV_CATEGORY_WATER, parent, useWater, t, 1.0f, accum.sums.sum);
    accum.sums.m_totalWeight = 1;
    // The wave and pattern values, the material and the on word are not averaged, so the sums
    // cannot supply them. They come from the record with the largest share, which is kept by
    // address until Resolve has run.
    accum.AddWinners(DominantWater(parent, useWater, t), 1.0f);
    accum.Resolve(out);
}
void EnvEnvironment::ResolveWind(const EnvEnvironment& parent, bool useWater, float t, EnvWind* out) const {
    EnvAccumWind accum;
    AddResolved(ENV_CATEGORY_WIND, parent, useWater, t, 1.0f, accum.sums.sum);
    accum.sums.m_totalWeight = 1;
    accum.Resolve(out);
}

// Gives the distance ranges of day and night apart, without mixing them by the time. Only the
// direct bound target takes part, not the chain behind it and not the parent. An own value of 1000
// and a target value of 3000 give 1500 at bind weight 0.25.
void EnvEnvironment::ResolveHazeRanges(float day[2], float night[2]) const {
    const EnvHaze& d = m_haze[MAP_ENV_GROUP_DAY];
    const EnvHaze& n = m_haze[MAP_ENV_GROUP_NIGHT];
    for (int i = 0; i < 2; ++i) {
        day[i] = d.distRange[i];
        night[i] = n.distRange[i];
    }
    if (!m_bound || !(m_bound->Flags() & ENV_DATA_HAZE))
        return;
    const float b = m_bindWeight;
    for (int i = 0; i < 2; ++i) {
        day[i] = day[i] * (1 - b) + m_bound->m_haze[MAP_ENV_GROUP_DAY].distRange[i] * b;
        night[i] = night[i] * (1 - b) + m_bound->m_haze[MAP_ENV_GROUP_NIGHT].distRange[i] * b;
    }
}

// Channel 0 is the clouds, 1 the particle fields and 2 the sky cards. Returns whether the
// environment defines the channel; if it does not, its instance is dropped whatever the value.
bool EnvEnvironment::ApplyIntensity(unsigned channel, float value) {
    static constexpr uint32_t bits[3] = {ENV_DATA_CLOUDS, ENV_DATA_PARTICLE_FIELDS, ENV_DATA_SKY_CARDS};
    const bool any = channel == 0 ? m_clouds.Count() > 0 : channel == 1 ? m_fields.Count() > 0 : m_skyCards.Count() > 0;
    // Particle fields keep their intensity in 0..1; the others keep it only
    // with something to show.
    const float v = std::isnan(value) ? 0.0f : value;
    m_intensity[channel] = channel == 1 ? std::clamp(v, 0.0f, 1.0f) : any ? v : 0.0f;
    if (!(m_flags & bits[channel])) {
        SetLive(channel, false);
        return false;
    }
    // Particle fields are live exactly when they have a positive intensity and something to show.
    // For the other two channels a positive value with nothing to show leaves the state as it was.
    if (channel == 1)
        SetLive(channel, m_intensity[1] > 0 && any);
    else if (v > 0 && any)
        SetLive(channel, true);
    else if (v <= 0)
        SetLive(channel, false);
    return true;
}

unsigned EnvEnvironment::ApplyZoneShares(float weight) {
    // ApplyIntensity and SetSpawnIntensity for a shape zone (which keeps its
    // shares itself) and a frame's weight, finite and above 0.
    static constexpr uint32_t bits[3] = {ENV_DATA_CLOUDS, ENV_DATA_PARTICLE_FIELDS, ENV_DATA_SKY_CARDS};
    const bool any[3] = {m_clouds.Count() > 0, m_fields.Count() > 0, m_skyCards.Count() > 0};
    unsigned took = 0;
    for (unsigned c = 0; c < 3; ++c) {
        m_intensity[c] = c == 1 ? std::min(weight, 1.0f) : any[c] ? weight : 0.0f;
        const bool defines = (m_flags & bits[c]) != 0;
        // Bit c is set when the zone defines channel c, so clouds and sky cards together give 1 +
        // 4 = 5. Update takes the zone's weight off the global share of those channels.
        took |= defines ? 1u << c : 0u;
        // Clouds and sky cards with nothing to show keep their state.
        if (defines && c != 1 && !any[c])
            continue;
        const bool live = defines && any[c];
        // Looking at the instance as well as the flag means that a live channel still without one
        // is tried again each frame, for instance while no factory is set for it.
        if (live != m_live[c] || live != (m_instances[c] != nullptr))
            SetLive(c, live);
    }
    m_intensity[3] = weight;
    for (EnvModel* spawner : m_spawners)
        if (spawner)
            spawner->SetEnabled(weight > 0.5f);
    return took;
}

// Makes or deletes the channel's render instance to match the flag. Repeating the same state does
// nothing further. Instances are freed with MemDelete, so a factory has to allocate them to match.
void EnvEnvironment::SetLive(unsigned channel, bool live) {
    m_live[channel] = live;
    IEnvRenderInstance*& instance = m_instances[channel];
    if (!live && instance) {
        MemDelete(instance);
        instance = nullptr;
    } else if (live && !instance && m_context) {
        // With no factory for the channel the instance stays null, and RenderChannel passes over
        // it.
        if (const EnvInstanceFactory make = m_context->InstanceFactory(static_cast<EnvChannel>(channel)))
            instance = make(this, static_cast<EnvChannel>(channel));
    }
}

// Splits the intensity x with the bound target, then renders and returns what stays here. With x =
// 0.8 and bind weight 0.25 the target is asked for 0.2 and 0.6 is rendered. Targets are script
// zones, which only note the request, so their requests must be applied after the zones bound to
// them have rendered.
float EnvEnvironment::RenderChannel(EnvChannel channel, const EnvRenderFrame& frame, float x) {
    if (m_bound) {
        const float share = x * m_bindWeight;
        if (channel == ENV_CHANNEL_CLOUDS)
            m_bound->SetCloudIntensity(share);
        else if (channel == ENV_CHANNEL_PARTICLE_FIELDS)
            m_bound->SetParticleFieldIntensity(share);
        else
            m_bound->SetSkyCardIntensity(share);
        x *= 1 - m_bindWeight;
    }
    if (m_instances[channel])
        m_instances[channel]->Render(frame, x);
    return x;
}

float EnvEnvironment::RenderClouds(const EnvRenderFrame& frame) {
    // With useIntensity off the instance is still rendered, but with intensity 0, and the target
    // is asked for 0 as well.
    return RenderChannel(ENV_CHANNEL_CLOUDS, frame, frame.useIntensity ? m_intensity[0] : 0.0f);
}
float EnvEnvironment::RenderParticleFields(const EnvRenderFrame& frame) {
    return RenderChannel(ENV_CHANNEL_PARTICLE_FIELDS, frame, m_intensity[1]);
}
float EnvEnvironment::RenderSkyCards(const EnvRenderFrame& frame) {
    return RenderChannel(ENV_CHANNEL_SKY_CARDS, frame, m_intensity[2]);
}

// Reaches the instance that exists now; the setting is not stored for one made later.
void EnvEnvironment::SetSkyCardsEnabled(bool enabled) {
    if (m_instances[ENV_CHANNEL_SKY_CARDS])
        m_instances[ENV_CHANNEL_SKY_CARDS]->SetEnabled(enabled);
}

void EnvEnvironment::ResolveSky(const EnvEnvironment& parent, float t, EnvSky* out, float* scale) const {
    struct Walk {
        const EnvEnvironment& parent;
        float t;
        // Resolves the environment's own sky or the parent's first, then mixes in the bound
        // target's sky, itself resolved the same way. The scale is 1 for a sky with any flag set
        // and 0 for one without.
        void Resolve(const EnvEnvironment& env, EnvSky* out, float* scale, unsigned depth) const {
            if (!EnvDefines(env, parent, ENV_DATA_SKY)) {
                Resolve(parent, out, scale, depth + 1);
            } else {
                *out = env.Sky();
                *scale = out->flags ? 1.0f : 0.0f;
            }
            const float b = EnvBoundShare(env, ENV_DATA_SKY, depth);
            if (b <= 0)
                return;
            EnvSky other;
            float otherScale = 0;
            Resolve(*env.Bound(), &other, &otherScale, depth + 1);
            // At a full share the target's sky is taken whole, flags included, which a blend could
            // not carry over.
            if (b >= 1) {
                *out = other;
                *scale = otherScale;
                return;
            }
            EnvAccumSky accum;
            // The two weights add up to 1, so the accumulator is whole. An own scale of 1 and a
            // target scale of 0 at b = 0.25 give 0.75. Both skies have to be added before out is
            // reset to the default, as out still holds the first of them.
            accum.Add(*out, *scale, 1 - b);
            accum.Add(other, otherScale, b);
            *out = ENV_SKY_DEFAULT;
            accum.Resolve(out, scale);
        }
    };
    Walk{parent, t}.Resolve(*this, out, scale, 0);
}

// A script zone has no weight of its own: it keeps the largest value asked of it during the frame,
// and ApplyRequests puts that in force later. Other kinds apply the value at once. The particle
// field, sky card and spawn setters work the same way.
bool EnvEnvironment::SetCloudIntensity(float value) {
    if (m_kind == ENV_ZONE_SCRIPT) {
        m_requests[0] = std::max(m_requests[0], value);
        return true;
    }
    return ApplyIntensity(0, value);
}
bool EnvEnvironment::SetParticleFieldIntensity(float value) {
    if (m_kind == ENV_ZONE_SCRIPT) {
        m_requests[1] = std::max(m_requests[1], value);
        return true;
    }
    return ApplyIntensity(1, value);
}
bool EnvEnvironment::SetSkyCardIntensity(float value) {
    if (m_kind == ENV_ZONE_SCRIPT) {
        m_requests[2] = std::max(m_requests[2], value);
        return true;
    }
    return ApplyIntensity(2, value);
}
void EnvEnvironment::SetSpawnIntensity(float value) {
    if (m_kind == ENV_ZONE_SCRIPT) {
        m_requests[3] = std::max(m_requests[3], value);
        return;
    }
    m_intensity[3] = value;
    for (EnvModel* spawner : m_spawners)
        if (spawner)
            spawner->SetEnabled(value > 0.5f);
}

// Has to run before the frame's first request, since the setters only ever raise the stored
// values.
void EnvEnvironment::ClearRequests() {
    for (float& r : m_requests)
        r = 0;
}

// Passes the bound share of each request on and keeps the rest: a request of 0.8 at bind weight
// 0.25 sends 0.2 and leaves 0.6. The zones bound to this one must have transferred before it, or
// their share would miss the rest of the chain; SortScriptZones sets that order.
void EnvEnvironment::TransferRequests() {
    if (!m_bound)
        return;
    const float b = m_bindWeight;
    m_bound->SetCloudIntensity(m_requests[0] * b);
    m_bound->SetParticleFieldIntensity(m_requests[1] * b);
    m_bound->SetSkyCardIntensity(m_requests[2] * b);
    m_bound->SetSpawnIntensity(m_requests[3] * b);
    for (float& r : m_requests)
        r *= 1 - b;
}

// Puts the requests in force directly. Going through the public setters would only store them
// again, because this is a script zone.
void EnvEnvironment::ApplyRequests() {
    for (unsigned c = 0; c < 3; ++c)
        ApplyIntensity(c, m_requests[c]);
    m_intensity[3] = m_requests[3];
    for (EnvModel* spawner : m_spawners)
        if (spawner)
            spawner->SetEnabled(m_requests[3] > 0.5f);
}

EnvContext::EnvContext() {
    // The global environment is the first in the list and has guid 0. CreateEnvironment refuses to
    // make another.
    m_environments.Add(MemNew<EnvEnvironment>(MemCategoryGetMapAssets(), 0, ENV_ZONE_GLOBAL));
    m_environments[0]->m_context = this;
    // With all flags set it defines every category, so zones can fall back on it and InheritFrom
    // can copy any category from it.
    m_environments[0]->SetFlags(~0u);
    EnvModelCacheInit();
    m_targets = MemNew<EnvFrameTargets>(MemCategoryGetMapAssets());
    PrimeTargets();
}

// Gives the effect, haze and lighting targets the global day records to start from, so they hold
// usable values before the first Update.
void EnvContext::PrimeTargets() {
    const EnvEnvironment& g = *Global();
    m_targets->effect.Prime(g.Effect(MAP_ENV_GROUP_DAY), true);
    m_targets->haze.Prime(g.Haze(MAP_ENV_GROUP_DAY));
    m_targets->lighting.Prime(m_timeOfDay, g.Lighting(MAP_ENV_GROUP_DAY), g.CharLighting(0), g.CharLighting(1));
}

EnvContext::~EnvContext() {
    if (m_ownsSky)
        MemDelete(m_sky);
    m_sky = nullptr;
    // The targets go before the environments whose records they were given.
    MemDelete(m_targets);
    for (EnvEnvironment* env : m_environments)
        MemDelete(env);
    // The spawners parked their models; the last context frees the cache.
    EnvModelCacheShutdown();
    // Every user of the shared textures released them with its own end.
    ASSERTMSG(!m_texRefCount, "!m_texRefCount");
    for (Phase* phase : m_phases)
        MemDelete(phase);
    if (m_pack)
        m_pack->Release();
}

void EnvContext::HoldPack(IPackFile* pack) {
    // The new pack is referenced before the old one is released, so passing the pack already held
    // cannot drop its last reference. Null just lets go of the current one.
    if (pack)
        pack->AddRef();
    if (m_pack)
        m_pack->Release();
    m_pack = pack;
}

// Returns a phase shared by all callers that ask for exactly the same two rates, starting at 0.
// Each phase is its own allocation, so the pointer stays valid while the list grows, until the
// context ends. Update moves it forward.
float* EnvContext::GetPhase(float nightRate, float dayRate) {
    for (Phase* phase : m_phases)
        if (phase->nightRate == nightRate && phase->dayRate == dayRate)
            return &phase->phase;
    Phase* phase = MemNew<Phase>(MemCategoryGetMapAssets());
    *phase = {nightRate, dayRate, 0};
    m_phases.Add(phase);
    return &phase->phase;
}

EnvEnvironment* EnvContext::FindEnvironment(uint64_t guid) const {
    for (EnvEnvironment* env : m_environments)
        if (env->Guid() == guid)
            return env;
    return nullptr;
}

// Makes a zone that holds a copy of the global records but defines none of them. Returns null for
// a second global environment or a guid in use. The context owns the result, and it enters the
// grid once it is given a shape.
EnvEnvironment* EnvContext::CreateEnvironment(uint64_t guid, EnvZoneKind kind) {
    // Moves the counter to a free guid and skips 0 when it wraps, since 0 asks for an automatic
    // guid. The counter is not advanced after use; the next call steps past it here.
    while (FindEnvironment(m_guidCounter))
        if (++m_guidCounter == 0)
            m_guidCounter = 1;
    if (!guid)
        guid = m_guidCounter;
    if (kind == ENV_ZONE_GLOBAL || FindEnvironment(guid))
        return nullptr;
    EnvEnvironment* env = MemNew<EnvEnvironment>(MemCategoryGetMapAssets(), guid, kind);
    // Set before InheritFrom, which may make spawners and passes them this context.
    env->m_context = this;
    env->InheritFrom(*Global(), ENV_DATA_CUTOUTS);
    // InheritFrom marked the copied categories as defined. Clearing the flags makes the zone fall
    // back on the global environment until its own data is set.
    env->SetFlags(0);
    m_environments.Add(env);
    if (kind == ENV_ZONE_SCRIPT)
        m_scriptZones.Add(env);
    return env;
}

// Turns the stored target guids into pointers, cuts cycles and gathers the cut-outs of the script
// zones. It must run again whenever targets or environments change. Returns false when a cycle was
// cut; a missing target or one that is not a script zone is logged and left unlinked.
bool EnvContext::LinkBindTargets() {
    // New links change what resolves give, so the cached ones must go.
    ++m_generation;
    for (EnvEnvironment* env : m_environments) {
        const uint64_t target = env->BindTarget();
        env->m_bound = nullptr;
        if (!target)
            continue;
        EnvEnvironment* bound = FindEnvironment(target);
        if (!bound || bound->Kind() != ENV_ZONE_SCRIPT) {
            LogPrintfA(LOG_ERROR, "environment %llx: bind target %llx is %s", static_cast<unsigned long long>(env->Guid()),
                       static_cast<unsigned long long>(target), bound ? "not a script zone" : "missing");
            continue;
        }
        env->m_bound = bound;
    }
    // A walk along the links that takes more steps than there are
    // environments has come back to where it was: cut the cycle where it
    // was found.
    bool acyclic = true;
    const unsigned count = m_environments.Count();
    for (EnvEnvironment* env : m_environments) {
        EnvEnvironment* at = env;
        unsigned steps = 0;
        while (at->m_bound && steps <= count) {
            at = at->m_bound;
            ++steps;
        }
        // A link still open here means the steps ran out. The starting environment loses its link
        // even if it only leads into the cycle: with A to B, B to C and C to B, A is cut first and
        // B after it.
        if (at->m_bound) {
            LogPrintfA(LOG_ERROR, "environment %llx: its bind targets form a cycle",
                       static_cast<unsigned long long>(env->Guid()));
            env->m_bound = nullptr;
            acyclic = false;
        }
    }
    // A script zone's cut-outs in force are those of the environments bound
    // to it, then its own.
    for (EnvEnvironment* zone : m_scriptZones) {
        zone->m_boundGuids.Clear();
        TArray<EnvCutout> merged;
        for (EnvEnvironment* env : m_environments)
            if (env->m_bound == zone) {
                zone->m_boundGuids.Add(env->Guid());
                // A script zone passes on its own boxes and not its merged list, so the result
                // does not depend on the order in which the zones are visited.
                const TArray<EnvCutout>& boxes = env->Kind() == ENV_ZONE_SCRIPT ? env->m_ownCutouts : env->m_cutouts;
                for (const EnvCutout& box : boxes)
                    merged.Add(box);
            }
        for (const EnvCutout& box : zone->m_ownCutouts)
            merged.Add(box);
        // Written directly, because SetCutouts would also replace the zone's own boxes, and the
        // next linking would then add the merged ones a second time.
        zone->m_cutouts = merged;
    }
    return acyclic;
}

namespace {

constexpr float ENV_GRID_CELL = 3072.0f;
// A zone wider than this many cells on an axis (bounds from the map's data)
// is clipped to them around its low corner.
constexpr int32_t ENV_GRID_MAX_SPAN = 256;

// Rounds down, so 3071 is in cell 0, 3072 in cell 1 and -1 in cell -1. The clamp keeps the cast in
// range, and the difference of two cells, at most 2e9, still fits an int32_t. Callers have to turn
// away values that are not finite first.
int32_t EnvGridCell(float v) {
    const float c = std::floor(v / ENV_GRID_CELL);
    return static_cast<int32_t>(std::clamp(c, -1e9f, 1e9f));
}

}  // namespace

// Adds one grid entry for each cell the shape's bounds touch, then sorts the grid. Entries already
// there are not looked for, so a zone has to be unregistered before it is registered again.
void EnvContext::RegisterZone(EnvEnvironment* env) {
    if (!env || env->Kind() != ENV_ZONE_SHAPE || !env->Shape())
        return;
    // A compound whose children went to zones of their own covers nothing.
    if (env->Shape()->QueryType() == MAP_SHAPE_COMPOUND &&
        !static_cast<const CMapShapeCompound*>(env->Shape())->ChildCount())
        return;
    float box[6];
    env->Shape()->GetBounds(box);
    for (float v : box)
        if (!std::isfinite(v)) {
            LogPrintfA(LOG_ERROR, "environment %llx: its shape has no finite bounds, left out of the zone grid",
                       static_cast<unsigned long long>(env->Guid()));
            return;
        }
    const int32_t x0 = EnvGridCell(box[0]), y0 = EnvGridCell(box[1]);
    int32_t x1 = EnvGridCell(box[3]), y1 = EnvGridCell(box[4]);
    if (x1 - x0 >= ENV_GRID_MAX_SPAN || y1 - y0 >= ENV_GRID_MAX_SPAN) {
        LogPrintfA(LOG_ERROR, "environment %llx: its shape spans more than %d zone cells and is clipped",
                   static_cast<unsigned long long>(env->Guid()), ENV_GRID_MAX_SPAN);
        // Leaves ENV_GRID_MAX_SPAN cells on the axis counting from the low one: from x0 = 10 the
        // last cell is 265.
        x1 = std::min(x1, x0 + ENV_GRID_MAX_SPAN - 1);
        y1 = std::min(y1, y0 + ENV_GRID_MAX_SPAN - 1);
    }
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            m_grid.Add({x, y, m_gridOrder++, env});
    // The order by row, then column, is what the search in QueryZones relies on, so both
    // comparisons must agree. The running number keeps zones of one cell in the order they were
    // registered, which std::sort alone would not.
    std::sort(&m_grid[0], &m_grid[0] + m_grid.Count(), [](const GridEntry& a, const GridEntry& b) {
        return a.cy != b.cy ? a.cy < b.cy : a.cx != b.cx ? a.cx < b.cx : a.order < b.order;
    });
}

// Closes the gaps in place and keeps the order of the rest, so the grid stays sorted without
// another sort.
void EnvContext::UnregisterZone(EnvEnvironment* env) {
    unsigned kept = 0;
    for (unsigned i = 0; i < m_grid.Count(); ++i)
        if (m_grid[i].env != env)
            m_grid[kept++] = m_grid[i];
    m_grid.SetCount(kept);
}

// Collects the zones registered in the cells the rectangle touches. It compares cells only, so the
// caller still has to test the shapes. The output is emptied first and stays empty when a bound is
// not finite.
void EnvContext::QueryZones(float x0, float y0, float x1, float y1, TArray<EnvEnvironment*>* out) {
    out->Clear();
    if (!m_grid.Count() || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // A zone listed in several cells carries this number after the first find and is added once.
    // The counter steps over 0 when it wraps.
    if (++m_visitCounter == 0)
        m_visitCounter = 1;
    const GridEntry* begin = &m_grid[0];
    const GridEntry* end = begin + m_grid.Count();
    for (int32_t cy = EnvGridCell(y0); cy <= EnvGridCell(y1); ++cy)
        for (int32_t cx = EnvGridCell(x0); cx <= EnvGridCell(x1); ++cx) {
            const GridEntry key = {cx, cy, 0, nullptr};
            // Leaves the running number out of the comparison, so the search lands on the first
            // entry of the cell and the loop below meets all of them.
            const GridEntry* at = std::lower_bound(begin, end, key, [](const GridEntry& a, const GridEntry& b) {
                return a.cy != b.cy ? a.cy < b.cy : a.cx < b.cx;
            });
            for (; at != end && at->cx == cx && at->cy == cy; ++at)
                if (at->env->m_visit != m_visitCounter) {
                    at->env->m_visit = m_visitCounter;
                    out->Add(at->env);
                }
        }
}

void EnvContext::SortScriptZones() {
    // A bound zone goes before its target. Targets form chains without
    // cycles (LinkBindTargets cuts them), so placing each zone after the
    // ones bound to it is a topological order: depth = links to walk to the
    // chain's end, deeper first.
    const unsigned count = m_scriptZones.Count();
    if (count < 2)
        return;
    // Counts the links to the end of the chain: for A bound to B bound to C the depths are 2, 1
    // and 0, so A comes first. The limit on steps keeps it finite even before cycles are cut.
    auto depth = [count](const EnvEnvironment* env) {
        unsigned d = 0;
        while (env->Bound() && d <= count) {
            env = env->Bound();
            ++d;
        }
        return d;
    };
    for (unsigned i = 1; i < count; ++i) {
        EnvEnvironment* env = m_scriptZones[i];
        const unsigned d = depth(env);
        unsigned j = i;
        // Only strictly smaller depths are moved back, so zones of equal depth keep their order.
        while (j > 0 && depth(m_scriptZones[j - 1]) < d) {
            m_scriptZones[j] = m_scriptZones[j - 1];
            --j;
        }
        m_scriptZones[j] = env;
    }
}

// Ends bind fades at once. A fade time of 0 is raised to 0.0001, so advancing by 0.01 allows a
// step of 100, more than the whole range, and each linked weight lands on 0. The sound goes back
// to the global environment's at full weight.
void EnvContext::Reset() {
    for (EnvEnvironment* env : m_environments) {
        if (env == Global())
            continue;
        env->SetBindWeight(0, 0);
        env->Advance(0.01f);
    }
    Global()->SetBindWeight(0, 0);
    Global()->Advance(0.01f);
    m_audioToken = Global()->Audio(0);
    m_audioWeight = 1.0f;
}

// Time 0 takes the night records and 1 the day records, with a mix between. A value that is not a
// number counts as full day.
void EnvContext::SetTimeOfDay(float time) {
    m_timeOfDay = std::isnan(time) ? 1.0f : std::clamp(time, 0.0f, 1.0f);
}

// Runs one frame in fixed order: advance the fades, weigh the zones at the focus point, fill up
// with the global environment, finish the targets, then render zones, script zones and the global
// environment. The zones are chosen by the focus, while the camera decides whether the view is
// under water. Each hook is optional.
void EnvContext::Update(float dt, const Coord3f& camera, const Coord3f& direction, const Coord3f& focus) {
    EnvFrameTargets& targets = *m_targets;
    const EnvEnvironment& globalEnv = *Global();
    const float t = m_timeOfDay;
    const MapHooks& hooks = MapHooksGet();
    if (hooks.modelRenderConstant) {
        const float time[4] = {t, t, t, t};
        hooks.modelRenderConstant(ENV_TIME_OF_DAY_CONSTANT, time);
    }
    targets.effect.BeginFrame();
    targets.haze.BeginFrame();
    targets.lighting.BeginFrame(t);
    targets.water.BeginFrame();
    targets.wind.BeginFrame();
    for (EnvEnvironment* zone : m_scriptZones)
        zone->ClearRequests();
    // Keeps the last frame's zones so that those not met again can be switched off further down.
    std::swap(m_previousZones, m_frameZones);
    // The frame's zones carry its number, so the last frame's learn at once
    // whether they are still among them (never 0: a new zone is in none).
    if (++m_frameCounter == 0)
        m_frameCounter = 1;
    const uint32_t frameMark = m_frameCounter;
    // What the zones leave of clouds, particle fields and sky cards for the global environment.
    float remaining[3] = {1, 1, 1};
    // Done before any weight is read, so the whole frame works with the same bind weights.
    for (EnvEnvironment* env : m_environments)
        env->Advance(dt);
    m_frameZones.Clear();
    m_current = 0;
    float bestCurrent = 0;
    float bestAudio = 0;
    uint64_t audio = Global()->Audio(0);
    float eye[EnvPackPadded(10)] = {};
    float eyeTotal = 0;
    EnvAccumSky skyAccum;
    const unsigned count = m_environments.Count();
    // The square reaches 16 units past the focus, so a focus close to a cell's upper edge also
    // brings in the zones of the next cell. Contains decides below which of them have a share.
    QueryZones(focus.x, focus.y, focus.x + 16, focus.y + 16, &m_candidates);
    for (EnvEnvironment* env : m_candidates) {
        const CMapShape* shape = env->Shape();
        float weight = 0;
        // Shapes come from the map's data: a weight that is not a finite
        // positive number (an overflowing fade) has no share.
        if (env->Kind() != ENV_ZONE_SHAPE || !shape || !shape->Contains(focus, &weight) || !(weight > 0) ||
            !std::isfinite(weight))
            continue;
        // A flagged zone counts twice.
        const unsigned times = env->Flags() & ENV_FLAG_DATA_BIT0 ? 2 : 1;
        env->m_frameMark = frameMark;
        for (unsigned pass = 0; pass < times; ++pass) {
            // Filled in place: a whole record written and read back at once
            // stalls on the two stores that made it.
            ZoneWeight& entry = m_frameZones.New();
            entry.env = env;
            entry.weight = weight;
            // The last two bind targets reached while bind weights are not 0.
            const EnvEnvironment* pair[2] = {nullptr, nullptr};
            const EnvEnvironment* walk = env;
            for (unsigned step = 0; walk->GetBindWeight() != 0 && walk->Bound() && step <= count; ++step) {
                walk = walk->Bound();
                // The pair slides along the chain: after B, C and D have been reached it holds C
                // and D. The zone itself is not part of it, and the second entry stays null for a
                // single link.
                if (!pair[0]) {
                    pair[0] = walk;
                } else if (!pair[1]) {
                    pair[1] = walk;
                } else {
                    pair[0] = pair[1];
                    pair[1] = walk;
                }
            }
            targets.Accumulate(globalEnv, *env, weight, camera.z, t, pair, env->Guid(), eye, skyAccum.sums.sum);
            const unsigned took = env->ApplyZoneShares(weight);
            // A zone counted twice takes its weight off twice, and overlapping zones can push the
            // rest below 0. Two zones of 0.7 leave -0.4, which turns the global clouds and sky
            // cards off just as 0 does.
            for (unsigned c = 0; c < 3; ++c)
                if (took >> c & 1)
                    remaining[c] -= weight;
            // Along the bind chain each environment's share is what its own
            // bind weight leaves of the chain so far; the walk is bounded by
            // the number of environments (LinkBindTargets cut any cycle).
            const EnvEnvironment* at = env;
            float chain = 1;
            for (unsigned step = 0; at && step <= count; ++step) {
                const float bind = at->GetBindWeight();
                // With weight 1 and a bind weight of 0.25 the zone's share is 0.75 and its
                // target's is 0.25, so the zone's own sound wins. Only a strictly larger share
                // takes over, so the first of equals stays.
                const float share = (1 - bind) * chain * weight;
                if (share > bestAudio) {
                    bestAudio = share;
                    audio = at->Audio(0);
                }
                chain *= bind;
                at = at->Bound();
            }
            // The current zone is the heaviest with a weight of at least one half, the first of
            // equals; below that m_current stays 0.
            if (weight >= 0.5f && (!m_current || weight > bestCurrent)) {
                bestCurrent = weight;
                m_current = env->Guid();
            }
            // The targets' Accumulate added the eye adaptation and the sky.
            eyeTotal += weight;
            skyAccum.sums.m_totalWeight += weight;
        }
    }
    float global[10];
    // A total of 1 or more is averaged; a smaller one is topped up from the global environment. At
    // a total of 0.25 the global values supply the other 0.75.
    EnvAccumPack(Global()->EyeAdaptation(), global);
    for (int i = 0; i < 10; ++i)
        eye[i] = eyeTotal >= 1 ? eye[i] / eyeTotal : eye[i] + global[i] * (1 - eyeTotal);
    // The list must follow the order in which EnvAccumPack writes the ten values.
    m_eye = {eye[0], eye[1], eye[2], eye[3], eye[4], eye[5], eye[6], eye[7], eye[8], eye[9]};
    if (hooks.envPostEyeAdaptation) {
        const float values[8] = {m_eye.dimTime, m_eye.brightTime, m_eye.darkCoeff, m_eye.darkExp,
                                 m_eye.darkMin, m_eye.darkMax,    m_eye.brightMin, m_eye.brightMax};
        hooks.envPostEyeAdaptation(values);
    }
    if (hooks.envPostEyeScales)
        hooks.envPostEyeScales(m_eye.darkScale, m_eye.brightScale);
    // Sea level is z = 0 and z grows downward: no ambience under water.
    const bool underWater = camera.z > 0;
    m_audioToken = audio;
    // When no zone has a share the token is the global environment's, at full weight.
    m_audioWeight = underWater ? 0.0f : bestAudio > 0 ? bestAudio : 1.0f;

    // Zones left this frame show nothing; the global environment shows what
    // the zones left of each channel.
    for (const ZoneWeight& previous : m_previousZones) {
        EnvEnvironment* const env = previous.env;
        // The mark tells in one comparison whether a zone was weighed this frame; searching the
        // new list for each old zone is not needed.
        if (env->m_frameMark != frameMark) {
            env->SetCloudIntensity(0);
            env->SetParticleFieldIntensity(0);
            env->SetSkyCardIntensity(0);
            env->SetSpawnIntensity(0);
        }
    }
    EnvEnvironment* const globalZone = Global();
    globalZone->SetCloudIntensity(remaining[0]);
    globalZone->SetParticleFieldIntensity(remaining[1]);
    globalZone->SetSkyCardIntensity(remaining[2]);
    // Spawning is not reduced by the zones: the global environment keeps its full intensity every
    // frame.
    globalZone->SetSpawnIntensity(1.0f);
    EnvSky globalSky;
    float globalSkyScale = 0;
    globalEnv.ResolveSky(globalEnv, t, &globalSky, &globalSkyScale);
    // Preset with the global sky because the blend leaves the flags alone, so these are the ones
    // the frame shows.
    m_frameSky = globalSky;
    skyAccum.ResolveWithFill(globalSky, globalSkyScale, &m_frameSky, &m_skyScale);

    // The water is finished first because the effect target reads its reflection values next.
    targets.water.Finish(globalEnv, underWater, t);
    // The water's third reflection parameter is the strength of the light
    // rays under water.
    targets.effect.Finish(globalEnv, direction, dt, targets.water.Reflection()[2], underWater, true, t);
    targets.haze.Finish(globalEnv, underWater, t);
    targets.lighting.Finish(globalEnv, underWater, t);
    targets.wind.Finish(globalEnv, dt, TimeGetMs() / 1000.0f, underWater, t);

    // The key light, relative to the camera: in front, to the left and up.
    const Coord3f r = EnvUnitOrZero(MathCross(direction, Coord3f{0, 0, -1}));
    // Minus z is up, as z grows downward. Looking along (1, 0, 0) gives r = (0, 1, 0) and u = (0,
    // 0, -1).
    const Coord3f u = EnvUnitOrZero(MathCross(r, direction));
    const float a30 = static_cast<float>(0.5235987901687622), a40 = static_cast<float>(0.6981316804885864);
    m_keyLight = direction * (std::cos(a30) * std::sin(a40)) - r * (std::cos(a30) * std::cos(a40)) + u * std::sin(a30);
    if (hooks.setShaderConstant) {
        const float key[4] = {m_keyLight.x, m_keyLight.y, m_keyLight.z, 0};
        hooks.setShaderConstant(ENV_KEY_LIGHT_CONSTANT, key);
    }

    // The environments render with the frame's sky and the lighting's sun:
    // the zones met this frame, then the script zones, which now hold what
    // the zones bound to them asked for.
    EnvRenderFrame frame = {};
    frame.dt = dt;
    frame.sky = m_frameSky;
    frame.sunDirection = targets.lighting.SunDirection();
    const Coord3f& sun = targets.lighting.SunColor();
    frame.sunColour[0] = sun.x, frame.sunColour[1] = sun.y, frame.sunColour[2] = sun.z, frame.sunColour[3] = 0;
    frame.camera = camera;
    frame.direction = direction;
    frame.focus = focus;
    frame.useIntensity = (m_flags & 1) != 0;
    auto render = [&](EnvEnvironment* env) {
        env->RenderClouds(frame);
        env->RenderParticleFields(frame);
        env->RenderSkyCards(frame);
        env->UpdateSpawns(camera, t);
    };
    // These come first because rendering them sends the bound share of each channel on as requests
    // to the script zones, which the next loop puts in force.
    for (EnvEnvironment* env : m_candidates)
        render(env);
    // Passing on and applying run over all script zones before any of them renders. Within the
    // loop the sorted order lets a request travel down a whole chain in one frame.
    for (EnvEnvironment* zone : m_scriptZones) {
        zone->TransferRequests();
        zone->ApplyRequests();
    }
    for (EnvEnvironment* zone : m_scriptZones)
        render(zone);
    // The global environment shows what the zones left of each channel: it
    // renders last, or its sky and spawns would never show.
    render(Global());
    if (m_sky) {
        m_sky->UpdateSkybox(frame);
        m_sky->UpdateStars(frame);
    }
    // The rate moves from the night's at t = 0 to the day's at t = 1. Rates of 1 and 3 at t = 0.5
    // and dt = 0.1 add 0.2. The phase is not wrapped here.
    for (Phase* phase : m_phases)
        phase->phase += (phase->nightRate + (phase->dayRate - phase->nightRate) * t) * dt;
    EnvModelCacheAdvance(dt);
    m_lastTimeOfDay = t;
}

// Estimates how far one can see through the haze, for a given z. From the surface to 240 below it
// the range moves from the target's Ranges to the frame's blended one: at z = 60 a quarter comes
// from the blended range. Other depths use the blended range as it is.
float EnvContext::GetFogDistance(float z) const {
    const EnvHazeTarget& haze = m_targets->haze;
    float nearFar[2] = {haze.Haze().distRange[0], haze.Haze().distRange[1]};
    if (z >= 0 && z <= 240) {
        float ranges[2];
        haze.Ranges(m_timeOfDay, ranges);
        const float k = z / 240;
        for (int i = 0; i < 2; ++i)
            nearFar[i] = k * nearFar[i] + (1 - k) * ranges[i];
    }
    const float nearD = nearFar[0], farD = nearFar[1];
    // No far distance, or a range less than 1 wide, means there is no usable haze, and the view
    // distance alone applies.
    if (farD == 0 || farD - nearD < 1)
        return m_viewDistance;
    const float c = nearD + (farD - nearD) * haze.Second();
    // A range of 1000 to 3000 and a second value of 2 give 1000 + 2000 * 2 = 5000, which a view
    // distance of 4000 cuts to 4000. The floor of 3600 is applied last, so it also wins over a
    // shorter view distance.
    return std::max(std::min(m_viewDistance, c), 3600.0f);
}

Coord3f EnvContext::GetSunDirection() const { return m_targets->lighting.SunDirection(); }

// Packs the colour as 0xAARRGGBB with full alpha. Channels above 1 are scaled down together by the
// largest, which keeps the hue: (2, 1, 0.5) becomes 255, 127, 63. Fractions are cut off, not
// rounded.
uint32_t EnvContext::GetSunColor() const {
    const Coord3f& c = m_targets->lighting.SunColor();
    const float d = std::max({1.0f, c.x, c.y, c.z});
    auto byte = [d](float v) { return static_cast<uint32_t>(std::clamp(v / d, 0.0f, 1.0f) * 255); };
    return 0xFF000000u | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

uint32_t EnvContext::GetHazeColor(unsigned index) const {
    const EnvHaze& h = m_targets->haze.Haze();
    const EnvColor* colours[3] = {&h.nearColor, &h.farColor, &h.heightColor};
    // Index 0 is the near colour, 1 the far and 2 the height colour; others give 0. The address of
    // r is read as four floats, so r, g, b and a have to stay next to each other in EnvColor.
    return index < 3 ? EnvColorToBgra8(&colours[index]->r) : 0;
}

void EnvContext::OpenLightingPanel() { m_targets->lighting.OpenPanel(); }
void EnvContext::SetLightingWord(uint32_t word) { m_targets->lighting.SetWord(word); }

// Reaches the zones found by the last Update's grid query and the global environment, but not the
// script zones.
void EnvContext::SetSkyCardsEnabled(bool enabled) {
    for (EnvEnvironment* env : m_candidates)
        env->SetSkyCardsEnabled(enabled);
    Global()->SetSkyCardsEnabled(enabled);
}

float EnvContext::GetGlowExcess() const { return EnvGlowExcess(m_targets->effect.Effect()); }
