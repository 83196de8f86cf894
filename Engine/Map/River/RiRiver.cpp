/*
 * Loads the rivers of a map from their chunk and advances them each frame. Creating the module
 * imports the pack: a record's points are moved into place, its property lists become settings,
 * its reaches are created and the splines are laid last, because they take widths and tilts from
 * the reaches. The dictionary finds rivers by id, while the ordered list owns them. A river copies
 * the default file names when it is imported, so those must be set before a map loads.
 */
#include "Engine/Map/River/RiRiver.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/River/RiReach.h"
#include "Services/Packfile/Packfile.h"

namespace {

constexpr float RIVER_DEGREES_TO_RADIANS = 0.017453292f;
// The centre line and the banks run on this far past the first and last points.
constexpr float RIVER_END_EXTENSION = 10.0f;

RiverFileName s_defaultMaterials[RIVER_DEFAULT_MATERIALS];
RiverFileName s_defaultTextures[RIVER_DEFAULT_TEXTURES];

// Copied bytewise because records in the chunk are packed and may be unaligned.
PackMapRiverProperty RiverReadProperty(const PackMapRiverProperty* properties, uint32_t index) {
    PackMapRiverProperty property;
    std::memcpy(&property, properties + index, sizeof(property));
    return property;
}

// The low 32 bits are the float's bit pattern, not a number to convert: 0x3F800000 gives 1.0.
float RiverLowFloat(uint64_t val) {
    const auto low = static_cast<uint32_t>(val);
    float f;
    std::memcpy(&f, &low, sizeof(f));
    return f;
}

int32_t RiverLowInt(uint64_t val) { return static_cast<int32_t>(static_cast<uint32_t>(val)); }

// Entries past count are cleared rather than kept: one file for three entries sets the first and
// empties the other two.
void RiverSetDefaults(RiverFileName* table, unsigned tableCount, const char16_t* const* files, unsigned count) {
    for (unsigned i = 0; i < tableCount; ++i)
        RiverCopyName(&table[i], i < count ? files[i] : nullptr);
}

// v turned about the unit axis by angle (radians).
Coord3f RiverRotateAbout(const Coord3f& v, const Coord3f& axis, float angle) {
    // Rodrigues' rotation, which needs a unit axis. Turning (0, 0, -1) about +x by 90 degrees
    // gives (0, 1, 0). A zero axis leaves v scaled by the cosine.
    const float c = std::cos(angle), s = std::sin(angle);
    const Coord3f k = MathCross(axis, v);
    return v * c + k * s + axis * (MathDot(axis, v) * (1.0f - c));
}

Coord3f RiverUnit(const Coord3f& v) {
    Coord3f u = v;
    if (!u.Normalize(0.001f))
        return {0, 0, 0};
    return u;
}

void RiverBuildSpline(CubicSpline* spline, const TArray<Coord3f>& points) {
    for (const Coord3f& point : points)
        spline->AddControlPoint(point);
}

}  // namespace

void RiverCopyName(RiverFileName* out, const char16_t* name) {
    out->text[0] = 0;
    if (!name)
        return;
    unsigned i = 0;
    // At most 260 characters are taken, so the terminator lands at index 260 at the latest, the
    // last one of text. Going one character at a time avoids reading past the name's own
    // terminator.
    for (; i < RIVER_NAME_CHARS; ++i) {
        char16_t c;
        std::memcpy(&c, name + i, sizeof(c));
        if (!c)
            break;
        out->text[i] = c;
    }
    out->text[i] = 0;
}

// On false the settings keep what was applied so far, so the caller has to discard them.
bool RiverApplyProperties(RiverSettings* settings, const PackMapRiverProperty* properties, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const PackMapRiverProperty p = RiverReadProperty(properties, i);
        const float f = RiverLowFloat(p.val);
        switch (p.type) {
        case RIVER_PROP_STEP_LENGTH: settings->stepLength = f; break;
        case RIVER_PROP_WIDTH_TILING: settings->widthTiling = f; break;
        case RIVER_PROP_LENGTH_TILING: settings->lengthTiling = f; break;
        case RIVER_PROP_SCROLL_U0: settings->scroll[0][0] = f; break;
        case RIVER_PROP_SCROLL_V0: settings->scroll[0][1] = f; break;
        case RIVER_PROP_SCROLL_U1: settings->scroll[1][0] = f; break;
        case RIVER_PROP_SCROLL_V1: settings->scroll[1][1] = f; break;
        case RIVER_PROP_SCROLL_U2: settings->scroll[2][0] = f; break;
        case RIVER_PROP_SCROLL_V2: settings->scroll[2][1] = f; break;
        case RIVER_PROP_MATERIAL_FILE: RiverCopyName(&settings->materialFile, p.strVal); break;
        case RIVER_PROP_TEXTURE_FILE0: RiverCopyName(&settings->textureFiles[0], p.strVal); break;
        case RIVER_PROP_TEXTURE_FILE1: RiverCopyName(&settings->textureFiles[1], p.strVal); break;
        case RIVER_PROP_TEXTURE_FILE2: RiverCopyName(&settings->textureFiles[2], p.strVal); break;
        case RIVER_PROP_VALUE_A: settings->valueA = f; break;
        case RIVER_PROP_COLOUR: settings->colour = static_cast<uint32_t>(p.val); break;
        case RIVER_PROP_VALUE_B: settings->valueB = f; break;
        case RIVER_PROP_VALUE_C: settings->valueC = f; break;
        case RIVER_PROP_MATERIAL_MODE: settings->materialMode = RiverLowInt(p.val); break;
        case RIVER_PROP_REACH_TEXTURE_SLOT: settings->reachTextureSlot = RiverLowInt(p.val); break;
        case RIVER_PROP_ORDER_VALUE: settings->orderValue = RiverLowInt(p.val); break;
        case RIVER_PROP_TEXTURE_PATH:
            if (!DATA_CHECK_OK(settings->texturePaths.Count() < RIVER_TEXTURE_PATHS_MAX,
                               "rive: more than %u texture paths", RIVER_TEXTURE_PATHS_MAX))
                return false;
            RiverCopyName(&settings->texturePaths.New(), p.strVal);
            break;
        case RIVER_PROP_CONSTANT: {
            // The entry owns the next four properties whatever their ids; a
            // list that ends early leaves the missing components 0.
            RiverConstant constant = {static_cast<uint32_t>(p.val), {0, 0, 0, 0}};
            // Advancing i here makes the outer loop skip the components. An entry at index 5 of 8
            // properties reads 6 and 7 and leaves the last two components 0.
            for (unsigned k = 0; k < 4 && i + 1 < count; ++k)
                constant.value[k] = RiverLowFloat(RiverReadProperty(properties, ++i).val);
            settings->constants.Add(constant);
            break;
        }
        default: break;
        }
    }
    return true;
}

void RiverApplyReachProperties(RiverReachSettings* settings, const PackMapRiverProperty* properties,
                               uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const PackMapRiverProperty p = RiverReadProperty(properties, i);
        const float f = RiverLowFloat(p.val);
        switch (p.type) {
        case RIVER_PROP_WIDTH: settings->width = f; break;
        case RIVER_PROP_TILT: settings->tilt = f; break;
        case RIVER_PROP_LENGTH_SCALE: settings->lengthScale = f; break;
        case RIVER_PROP_DEPTH_FADE: settings->depthFade = f; break;
        case RIVER_PROP_FADE_DISTANCE: settings->fadeDistance = f; break;
        case RIVER_PROP_REACH_TEXTURE: RiverCopyName(&settings->texture, p.strVal); break;
        default: break;
        }
    }
}

void RiverSetDefaultMaterials(const char16_t* const* files, unsigned count) {
    ASSERTMSG(count <= RIVER_DEFAULT_MATERIALS, "count <= RIVER_DEFAULT_MATERIALS");
    RiverSetDefaults(s_defaultMaterials, RIVER_DEFAULT_MATERIALS, files, count);
}

void RiverSetDefaultTextures(const char16_t* const* files, unsigned count) {
    ASSERTMSG(count <= RIVER_DEFAULT_TEXTURES, "count <= RIVER_DEFAULT_TEXTURES");
    RiverSetDefaults(s_defaultTextures, RIVER_DEFAULT_TEXTURES, files, count);
}

const char16_t* RiverGetDefaultMaterial(unsigned material) {
    ASSERTMSG(material < RIVER_DEFAULT_MATERIALS, "material < RIVER_DEFAULT_MATERIALS");
    return s_defaultMaterials[material].text;
}

const char16_t* RiverGetDefaultTexture(unsigned texture) {
    ASSERTMSG(texture < RIVER_DEFAULT_TEXTURES, "texture < RIVER_DEFAULT_TEXTURES");
    return s_defaultTextures[texture].text;
}

// ---- CRiver ----

CRiver::CRiver(CRiverModule* module, uint64_t id) : m_id(id), m_module(module) {
    m_settings.materialFile = s_defaultMaterials[0];
    for (unsigned i = 0; i < RIVER_DEFAULT_TEXTURES; ++i)
        m_settings.textureFiles[i] = s_defaultTextures[i];
}

CRiver::~CRiver() {
    // Reaches go first: their destructors still get to the module through this river.
    ReleaseReaches();
    MemDelete(m_splines);
}

void CRiver::ReleaseReaches() {
    for (CRiverReach* reach : m_reaches)
        MemDelete(reach);
    m_reaches.Clear();
}

bool CRiver::Import(const MapRiver& data, const Matrix43& placement) {
    // Fresh settings keep the appended paths and constants of an earlier import from piling up.
    m_settings = RiverSettings();
    m_settings.materialFile = s_defaultMaterials[0];
    for (unsigned i = 0; i < RIVER_DEFAULT_TEXTURES; ++i)
        m_settings.textureFiles[i] = s_defaultTextures[i];

    // An exact identity skips the arithmetic, so the points stay bit for bit as in the file.
    bool identity = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            identity = identity && placement.m[r][c] == (r == c ? 1.0f : 0.0f);
    m_points.Clear();
    for (uint32_t i = 0; i < data.pointCount; ++i) {
        float p[3];
        std::memcpy(p, data.points + i, sizeof(p));
        if (identity) {
            m_points.Add({p[0], p[1], p[2]});
            continue;
        }
        const auto& m = placement.m;
        m_points.Add({m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + m[0][3],
                      m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + m[1][3],
                      m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + m[2][3]});
    }

    // On false the points and settings are already new while reaches and splines are not, so the
    // river is only fit to be deleted, as CRiverModule::Import does.
    if (!RiverApplyProperties(&m_settings, data.properties, data.propertyCount))
        return false;

    ReleaseReaches();
    for (uint32_t i = 0; i < data.reachCount; ++i) {
        MapRiverReach reach;
        std::memcpy(&reach, data.reaches + i, sizeof(reach));
        CRiverReach* object = MemNew<CRiverReach>(MemCategoryGetRivers(), this, i);
        object->ReadProperties(reach.properties, reach.propertyCount);
        m_reaches.Add(object);
    }
    BuildSplines();
    for (CRiverReach* reach : m_reaches)
        reach->MarkRebuild();
    return true;
}

// An index past the end gets the last reach's settings, so a river with fewer reaches than points
// still has a width and tilt at each point; without reaches the defaults serve.
const RiverReachSettings& CRiver::ReachSettingsAt(unsigned index) const {
    static const RiverReachSettings s_defaults;
    if (!m_reaches.Count())
        return s_defaults;
    return m_reaches[index < m_reaches.Count() ? index : m_reaches.Count() - 1]->Settings();
}

void CRiver::BuildSplines() {
    MemDelete(m_splines);
    m_splines = nullptr;
    const unsigned n = m_points.Count();
    if (n <= 2)
        return;
    const Coord3f first = m_points[0], last = m_points[n - 1];
    // Both directions point outwards: points at x = 0, 100 and 200 on a straight line get
    // extension points at -10 and 210.
    Coord3f start = first - m_points[1], end = last - m_points[n - 2];
    if (!start.Normalize(0.001f) || !end.Normalize(0.001f))
        return;

    // A Catmull-Rom segment needs a neighbour on either side, so the n points become n + 2 control
    // points and give n - 1 segments; extended[i + 1] is point i.
    TArray<Coord3f> extended;
    extended.Add(first + start * RIVER_END_EXTENSION);
    for (const Coord3f& point : m_points)
        extended.Add(point);
    extended.Add(last + end * RIVER_END_EXTENSION);

    m_splines = MemNew<RiverSplines>(MemCategoryGetRivers());
    RiverBuildSpline(&m_splines->centre, extended);

    // The side of the river at point i of the centre line (the last point at
    // the far end of the last segment).
    TArray<Coord3f> sides;
    TArray<Coord3f> positions;
    for (unsigned i = 0; i < n; ++i) {
        // With n = 4 there are segments 0 to 2: points 0 to 2 are their starts and point 3 is the
        // end of segment 2.
        const unsigned segment = i < n - 2 ? i : n - 2;
        const float t = i == n - 1 ? 1.0f : 0.0f;
        const CubicSegment& c = m_splines->centre.Segment(segment);
        // The direction of arrival at point i, taken from the point before it; for point 0 that is
        // the extension point.
        const Coord3f flow = RiverUnit(extended[i + 1] - extended[i]);
        // Up is -z, turned about the flow by the tilt. Flow along +x without tilt gives a side of
        // (0, 1, 0), so at width 100 bank 0 lies at y = 50 and bank 1 at y = -50.
        const Coord3f up = RiverRotateAbout({0, 0, -1}, flow, ReachSettingsAt(i).tilt * RIVER_DEGREES_TO_RADIANS);
        positions.Add(c.PointAt(t));
        sides.Add(RiverUnit(MathCross(c.TangentAt(t), up)));
    }
    for (unsigned b = 0; b < 2; ++b) {
        const float x = b == 0 ? 0.5f : -0.5f;
        TArray<Coord3f> bank;
        // The extension points borrow the side of the nearest real point. This gives each bank as
        // many control points as the centre line, so segment i matches in all three.
        bank.Add(extended[0] + sides[0] * (x * ReachSettingsAt(0).width));
        for (unsigned i = 0; i < n; ++i)
            bank.Add(positions[i] + sides[i] * (x * ReachSettingsAt(i).width));
        // The index is one past the last reach, which ReachSettingsAt clamps to the last one.
        bank.Add(extended[n + 1] + sides[n - 1] * (x * ReachSettingsAt(m_reaches.Count()).width));
        RiverBuildSpline(&m_splines->banks[b], bank);
    }
}

void CRiver::Advance(float time) {
    // Frame and running length restart on each call, but only a rebuilding reach moves them on, so
    // a river's reaches have to be rebuilt together, as Import marks them.
    RiverFrame frame = {};
    m_runningLength = 0;
    // Four reaches draw segments 0 to 2; the last one only supplies settings for the far end.
    // Written as i + 1 so that a count of 0 does not wrap.
    for (unsigned i = 0; i + 1 < m_reaches.Count(); ++i)
        m_reaches[i]->Advance(&frame, time, m_settings.orderValue);
}

// ---- CRiverModule ----

CRiverModule::CRiverModule(CMap* map) : m_map(map) {}

unsigned CRiverModule::TakeSteps(unsigned wanted) {
    // The single step granted past the budget can push m_steps over the limit, so the difference
    // is clamped instead of wrapping. With 10 left, a wish for 20 gets 10; with 0 left it gets 1.
    const unsigned left = m_steps < RIVER_MODULE_STEPS_MAX ? RIVER_MODULE_STEPS_MAX - m_steps : 0;
    const unsigned granted = wanted <= left ? wanted : left ? left : 1;
    m_steps += granted;
    return granted;
}

CRiverModule::~CRiverModule() {
    // Done in the body because reaches give steps back to m_steps while they are destroyed.
    for (CRiver* river : m_order)
        MemDelete(river);
}

void CRiverModule::Import(IPackFile* pack, const Matrix43& placement) {
    if (!pack || pack->GetChunkVersion(MAP_CHUNK_RIVE) < 0)
        return;
    const auto* root =
        static_cast<const PackMapRivers*>(MapLockChunk(pack, MAP_CHUNK_RIVE, MAP_RIVE_VERSION, sizeof(PackMapRivers)));
    if (!root)
        return;
    PackMapRivers rivers;
    std::memcpy(&rivers, root, sizeof(rivers));
    for (uint32_t i = 0; i < rivers.riverCount; ++i) {
        MapRiver data;
        std::memcpy(&data, rivers.rivers + i, sizeof(data));
        // The first river with an id wins. One refused by its own Import is not registered, so its
        // id stays free for a later record.
        if (!DATA_CHECK_OK(!m_rivers.Get(data.guid), "rive: river %u repeats id %llu", i,
                           static_cast<unsigned long long>(data.guid)))
            continue;
        auto* river = MemNew<CRiver>(MemCategoryGetRivers(), this, data.guid);
        if (!river->Import(data, placement)) {
            MemDelete(river);
            continue;
        }
        m_rivers.Add(data.guid, river);
        m_order.Add(river);
    }
    // Names, points and property values were copied, so no river points into the chunk after this.
    pack->UnlockChunk(MAP_CHUNK_RIVE);
}

void CRiverModule::Update(float dt) {
    // Reaches get the total time, not the step, since scroll offsets are computed afresh from it
    // each frame.
    m_time += dt;
    for (CRiver* river : m_order)
        river->Advance(m_time);
}

CRiver* CRiverModule::FindRiverById(const uint64_t* id) {
    CRiver* const* river = m_rivers.Get(*id);
    return river ? *river : nullptr;
}

CRiver* CRiverModule::FindRiver(const void* record) {
    uint64_t id;
    std::memcpy(&id, record, sizeof(id));
    return FindRiverById(&id);
}

IMapModule* RiverModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* module = MemNew<CRiverModule>(MemCategoryGetRivers(), map);
    module->Import(pack, map->GetTransform());
    return module;
}

bool RiverStripChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    if (!source || source->GetChunkVersion(MAP_CHUNK_RIVE) < 0)
        return true;
    const void* root = MapLockChunk(source, MAP_CHUNK_RIVE, MAP_RIVE_VERSION, sizeof(PackMapRivers));
    if (!root)
        return true;
    // root points into the locked chunk, so it has to be written out before the unlock.
    destination->WriteChunk(MAP_CHUNK_RIVE, MAP_RIVE_VERSION, PACK_MAP_RIVERS, root);
    source->UnlockChunk(MAP_CHUNK_RIVE);
    return true;
}
