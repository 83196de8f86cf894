/*
 * Keeps the multi-point sources in one table by id and moves each source's emitter once per
 * update. Creating a source starts its script on an emitter; setting and removing points only
 * edits the source's point table. The update first deletes the sources whose last point went, then
 * lets each remaining one choose a target by its mode and slide three ramps, one per axis, towards
 * it. The table has no lock: the entry points that change it assert the thread they run on.
 */
#include "Engine/Audio/AuMultiPoint.h"

#include <cmath>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuThreads.h"

namespace Audio {

namespace {

struct Sources {
    TDictionary<uint32_t, CMultiPointSource*> byId{8};
    TArray<uint32_t> removals{8};
};

Sources& All() {
    static Sources s_sources;
    return s_sources;
}

float FromBits(uint32_t bits) {
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

// Ramp times by mode.
constexpr float RAMP_TIMES[3] = {0.01f, 1.0f, 0.5f};

}  // namespace

// Non-zero matters here: Place reads a current position of exactly zero as a source not placed
// yet, and this marker must not look like one.
AuVec3 MultiPointNoPoint() { return AuVec3{FromBits(0x3046300F), FromBits(0x30863052), FromBits(0x30DD3090)}; }

bool MultiPointSourceExists(uint32_t sourceId) { return MultiPointSourceFind(sourceId) != nullptr; }

CMultiPointSource* MultiPointSourceFind(uint32_t sourceId) {
    AU_ASSERT_VARA_THREAD();
    CMultiPointSource** found = All().byId.Get(sourceId);
    return found ? *found : nullptr;
}

CMultiPointSource* MultiPointSourceCreate(const char16_t* scriptName, uint32_t sourceId, int32_t interpType,
                                          float radialLimit) {
    AU_ASSERT_VARA_THREAD();
    // The mode and limit come from the game's call: one this engine cannot
    // place by makes no source.
    if (interpType < INTERP_NEAREST || interpType > INTERP_SEGMENT || !(radialLimit > 0.0f) ||
        MultiPointSourceExists(sourceId))
        return nullptr;
    // The emitter comes first because the script plays on it, and it is given back if the script
    // does not start. Once made, the source owns both references and its destructor releases them.
    CEmitter* emitter = AudioCreateEmitter(nullptr, false);
    CScript* script = AudioPlayScript(scriptName, emitter, 0);
    if (!script) {
        emitter->Release();
        return nullptr;
    }
    CMultiPointSource* source =
        MemNew<CMultiPointSource>(MemCategoryGetAudio(), emitter, script, sourceId, interpType, radialLimit);
    All().byId.Add(sourceId, source);
    return source;
}

CMultiPointSource::CMultiPointSource(CEmitter* emitter, CScript* script, uint32_t sourceId, int32_t interpType,
                                     float radialLimit)
    : m_radialLimit(radialLimit), m_interpType(interpType), m_emitter(emitter), m_script(script), m_sourceId(sourceId) {
    m_x.SetValue(0.0f);
    m_y.SetValue(0.0f);
    m_z.SetValue(0.0f);
}

CMultiPointSource::~CMultiPointSource() {
    m_points.Clear();
    m_emitter->Release();
    m_script->Release();
}

void CMultiPointSource::CallHandler(Token64 handler, float argument) {
    m_script->SetScriptPropertyNumber(Token64("arg"), argument);
    m_script->PlayHandler(handler);
}

void MultiPointSourceSetPoint(CMultiPointSource* source, uint32_t pointKey, const AuVec3& position) {
    AU_ASSERT_VARA_THREAD();
    source->m_points.Add(pointKey, position);
}

void MultiPointSourceRemovePoint(CMultiPointSource* source, uint32_t pointKey) {
    AU_ASSERT_VARA_THREAD();
    // The source is only queued here and stays valid for callers that hold its pointer; the next
    // update deletes it.
    if (source->m_points.Remove(pointKey) && !source->m_points.Count())
        All().removals.Add(source->m_sourceId);
}

void MultiPointSourcesClear() {
    AU_ASSERT_VARA_THREAD();
    Sources& s = All();
    s.removals.Free();
    for (auto& entry : s.byId)
        MemDelete(entry.value);
    s.byId.Free();
}

unsigned MultiPointSourcesCount() { return All().byId.Count(); }

void MultiPointSourcesUpdate(const AuVec3& listener, float seconds) {
    AU_ASSERT_VARA_THREAD();
    Sources& s = All();
    while (s.removals.Count()) {
        const uint32_t id = s.removals.Pop();
        CMultiPointSource** found = s.byId.Get(id);
        if (!found)
            continue;
        // Taken out of the table before the entry goes, as found points into the table.
        CMultiPointSource* source = *found;
        s.byId.Remove(id);
        MemDelete(source);
    }
    for (auto& entry : s.byId)
        entry.value->Place(listener, seconds);
}

// ---- Placement ----

bool CMultiPointSource::Nearest(const AuVec3& listener, AuVec3* target) const {
    // Distances are compared squared, which saves the roots. With a limit of 10, best starts at
    // 100; points 8 and 6 away score 64 and 36, so the second wins, and a point exactly 10 away
    // does not count.
    const float limit = m_radialLimit * m_radialLimit;
    float best = limit;
    bool found = false;
    for (unsigned i = 0; i < m_points.Capacity(); ++i) {
        if (!m_points.IsUsed(i))
            continue;
        const AuVec3& p = m_points.At(i).value;
        const float d = AuSquaredDistance(listener, p);
        if (d < best) {
            best = d;
            *target = p;
            found = true;
        }
    }
    return found;
}

bool CMultiPointSource::Average(const AuVec3& listener, AuVec3* target) const {
    const float limit = m_radialLimit * m_radialLimit;
    AuVec3 sum;
    unsigned count = 0;
    for (unsigned i = 0; i < m_points.Capacity(); ++i) {
        if (!m_points.IsUsed(i))
            continue;
        const AuVec3& p = m_points.At(i).value;
        if (AuSquaredDistance(listener, p) < limit) {
            sum.x += p.x;
            sum.y += p.y;
            sum.z += p.z;
            ++count;
        }
    }
    // Only points in reach count: for a listener at 0 with a limit of 10, points at x 2, 6 and 50
    // give (2 + 6) / 2 = 4. With none in reach the target is left alone.
    if (!count)
        return false;
    *target = AuVec3{sum.x / static_cast<float>(count), sum.y / static_cast<float>(count),
                     sum.z / static_cast<float>(count)};
    return true;
}

bool CMultiPointSource::Segment(const AuVec3& listener, AuVec3* target) const {
    AuVec3 a, b;
    float da = 0.0f, db = 0.0f;
    bool hasA = false, hasB = false;
    for (unsigned i = 0; i < m_points.Capacity(); ++i) {
        if (!m_points.IsUsed(i))
            continue;
        const AuVec3& p = m_points.At(i).value;
        const float d = std::sqrt(AuSquaredDistance(listener, p));
        if (!(d < m_radialLimit))
            continue;
        if (!hasA) {
            a = p, da = d, hasA = true;
        } else if (!hasB) {
            b = p, db = d, hasB = true;
        } else if (d < da) {
            a = p, da = d;
            if (d < db) {
                a = b, da = db;
                b = p, db = d;
            }
        } else if (d < db) {
            b = p, db = d;
        }
    }
    if (!hasA)
        return false;
    if (!hasB) {
        *target = a;
        return true;
    }
    const AuVec3 ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    // The listener is projected onto the line from a to b, and length is the squared distance.
    // With a at the origin, b at (10, 0, 0) and the listener at (4, 3, 0), t is 40 / 100 = 0.4 and
    // the spot is (4, 0, 0). Two points in one place give 0, and the clamp below keeps the spot
    // between the ends.
    float t = length > 0.0f ? ((listener.x - a.x) * ab.x + (listener.y - a.y) * ab.y + (listener.z - a.z) * ab.z) / length
                            : 0.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    *target = AuVec3{a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t};
    return true;
}

void CMultiPointSource::Place(const AuVec3& listener, float seconds) {
    AuVec3 target = MultiPointNoPoint();
    bool found;
    switch (m_interpType) {
        case INTERP_NEAREST: found = Nearest(listener, &target); break;
        case INTERP_AVERAGE: found = Average(listener, &target); break;
        default: found = Segment(listener, &target); break;
    }
    // Without a nearby point the average has nothing to divide: it keeps
    // the previous targets (the other modes head for the no-point marker).
    if (!found && m_interpType == INTERP_AVERAGE)
        target = GetTarget();
    // A source still at zero has not been placed: it jumps to its first target, as a ramp would
    // glide in from the origin.
    const bool first = m_x.current == 0.0f && m_y.current == 0.0f && m_z.current == 0.0f;
    const float time = first ? 0.0f : RAMP_TIMES[m_interpType];
    AuFade* ramps[3] = {&m_x, &m_y, &m_z};
    const float values[3] = {target.x, target.y, target.z};
    for (int k = 0; k < 3; ++k) {
        // A ramp restarts only for a new target; restarting it each frame would put off its end
        // again and again.
        if (values[k] != ramps[k]->target || first)
            ramps[k]->Start(values[k], time);
        ramps[k]->Advance(seconds);
    }
    m_emitter->SetAudioUnitPosition(GetPosition());
}

}  // namespace Audio
