/*
 * Simulates a square patch of sea in jobs and hands the resulting mesh to the renderer through
 * MapHooks. A simulation with waves takes a spectrum to the current time, transforms it to heights
 * and sideways shifts, and turns those into vertices and then normals. Advance finishes the
 * previous jobs, uploads their vertices, stores the new parameters and calls Simulate; FinishFrame
 * and RenderCallback also wait and upload. The jobs reach m_jobParams and the buffers by address,
 * so the client thread must wait before it changes what they use. Nothing is simulated until
 * SetMaterial has built the model.
 */
#include "Engine/Map/Water/Water.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/MapQueries.h"
#include "Services/JobManager/JobManager.h"

namespace {

// m_anim: h0, h, dx, dy, six snapshots, the attenuation grid and the edge window.
constexpr size_t ANIM_FIELDS = 10;
constexpr size_t ANIM_ATTENUATION = ANIM_FIELDS * WATER_BUFFER_BYTES;
constexpr size_t ANIM_WINDOW = ANIM_ATTENUATION + WATER_CELLS * sizeof(float);
// Ten fields of 64 x 64 complex values take 327680 bytes, the attenuation grid 16384 and the edge
// window 256, which gives the 344320 asserted below.
constexpr size_t ANIM_BYTES = ANIM_WINDOW + WATER_N * sizeof(float);
static_assert(ANIM_BYTES == 344320);

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float BYTE_SCALE = 0.003921569f;
constexpr uint64_t SNAPSHOT_TICKS = 2000000;  // 0.2 s in 100-ns units
constexpr uint32_t TOKEN_REFLECTION = 0xCF2BCCA0;
constexpr uint32_t FORMAT_L8 = 18;
constexpr uint32_t FORMAT_ARGB8888 = 21;
// The wind of the environment's water defaults.
constexpr float DEFAULT_WIND[2] = {-90.0f, -30.0f};

float SafeOr0(float x) { return std::isfinite(x) ? x : 0.0f; }

// C fmod(x, 1): keeps the sign, so a scroll stays in (-1, 1).
float Frac(float x) { return std::fmod(x, 1.0f); }

// The remainder has the sign of x, so both signs snap towards zero: with a cell of 96, 200 becomes
// 192 and -200 becomes -192.
float SnapToCell(float x) { return x - std::fmod(x, WATER_CELL); }

// Alpha in the top byte is left to the caller. A scale of 2 lets a channel of 255 reach about 2.
void Colour(uint32_t argb, float scale, float out[3]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) * BYTE_SCALE * scale;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) * BYTE_SCALE * scale;
    out[2] = static_cast<float>(argb & 0xFF) * BYTE_SCALE * scale;
}

uint64_t ProgramClock() { return TimeGetFileTimeUtc(); }

const MapHooks& Hooks() { return MapHooksGet(); }

// The handle is taken by reference and nulled even when no release hook is set, so a second call
// does nothing.
void ReleaseHandle(void*& handle) {
    if (handle && Hooks().waterRelease)
        Hooks().waterRelease(handle);
    handle = nullptr;
}

// ---- jobs: each reaches its data through its record's entries ----

CWaterJobs::Data* JobData(JmJob* job) { return job->Data<CWaterJobs::Data>(); }
// The cast is unchecked: index i must name the entry that the issuing code put at that place in
// its Entries list, so a list and its job function change together.
template <class T>
T* At(const CWaterJobs::Data* d, unsigned i) {
    return static_cast<T*>(d->entries[i].address);
}
// Holds only for jobs whose list starts with the parameter block. They get its address, not a
// copy, so a value written after the job was issued may still reach it.
const WaterJobParams* Params(const CWaterJobs::Data* d) { return At<const WaterJobParams>(d, 0); }

void ClearJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    std::memset(d->entries[0].address, 0, d->entries[0].bytes);
}
void SpectrumJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    WaterSpectrum(At<WaterComplex>(d, 1), Params(d)->amplitude, Params(d)->wind);
}
void EvolveJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    WaterEvolveRows(At<const WaterComplex>(d, 1), At<WaterComplex>(d, 2), At<WaterComplex>(d, 3),
                    At<WaterComplex>(d, 4), Params(d)->time, static_cast<unsigned>(d->first),
                    static_cast<unsigned>(d->rows));
}
// Transforms entry 0 in place and as a whole, so unlike the row jobs it is one job per field.
void TransformJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    WaterInverseTransform(At<WaterComplex>(d, 0), At<const WaterComplex>(d, 1));
}
void SignJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    WaterSignRows(At<WaterComplex>(d, 0), d->factor, static_cast<unsigned>(d->first), static_cast<unsigned>(d->rows));
}
void BlendJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    WaterBlend(At<WaterComplex>(d, 0), At<const WaterComplex>(d, 1), At<const WaterComplex>(d, 2), d->factor);
}
void CopyJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    std::memcpy(d->entries[0].address, d->entries[1].address, d->entries[0].bytes);
}
void RingJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    WaterRingVertices(At<WaterVertex>(d, 1), Params(d)->viewPosition[0], Params(d)->viewPosition[1]);
}
// The vertices are entry 7, after the twiddles at 6; the order is that of the list in Simulate.
void VertexJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    const WaterJobParams* p = Params(d);
    const WaterGridPlacement placement = {p->ox, p->oy, {p->centre[0], p->centre[1]}};
    // Rows past 63 of the source wrap to row 0 inside the kernel.
    WaterVertexRows(At<WaterVertex>(d, 7), At<const WaterComplex>(d, 1), At<const WaterComplex>(d, 2),
                    At<const WaterComplex>(d, 3), At<const float>(d, 4), At<const float>(d, 5), placement,
                    static_cast<unsigned>(d->first), static_cast<unsigned>(d->rows));
}
void NormalJob(JmJob* job) {
    const CWaterJobs::Data* d = JobData(job);
    WaterNormalRows(At<WaterVertex>(d, 0), *At<const WaterAdjacency>(d, 1), static_cast<unsigned>(d->first),
                    static_cast<unsigned>(d->rows));
}

// Everything but the entries and their count starts at zero, so first, rows and factor are the
// issuer's to set. The list must fit the entries array; the longest one, for the vertex job, has
// eight.
CWaterJobs::Data Entries(std::initializer_list<CWaterJobs::Entry> entries) {
    CWaterJobs::Data d = {};
    for (const CWaterJobs::Entry& e : entries)
        d.entries[d.count++] = e;
    return d;
}
CWaterJobs::Entry Buffer(void* p) { return {WATER_BUFFER_BYTES, p}; }

}  // namespace

// ---- the job state ----

CWaterJobs::CWaterJobs() {
    // Without worker threads there is no group and no record; the null group is what Issue,
    // Barrier and Wait test to run everything inline.
    if (!JmGetThreadCount())
        return;
    for (JmJob*& record : m_records)
        record = JmJobAlloc();
    m_group = JmGroupCreate();
}

CWaterJobs::~CWaterJobs() {
    if (!m_group)
        return;
    // Jobs still in the group use these records, so they must finish before the records are freed.
    Wait();
    for (JmJob* record : m_records)
        JmJobFree(record);
    JmGroupWaitAndFree(m_group);
}

void CWaterJobs::Issue(void (*proc)(JmJob*), const Data& data) {
    ++m_issued;
    if (!m_group) {
        // No workers: the job runs now, in issue order, which keeps every barrier.
        JmJob local = {};
        local.header.proc = proc;
        *local.Data<Data>() = data;
        proc(&local);
        return;
    }
    // A record is handed out once between two Waits. A full simulation issues at most 46 jobs: 1
    // for the spectrum, 21 in DirectStep, 3 blends, 1 ring, 4 vertex and 16 normal jobs. RECORDS
    // must cover that.
    ASSERTMSG(m_cursor < RECORDS, "index < m_count");
    JmJob* job = m_records[m_cursor++];
    JmJobReset(job, proc, 1);
    *job->Data<Data>() = data;
    JmGroupAddJob(m_group, job);
}

// Jobs issued after this start only when the earlier ones are done; inline execution has that
// order already.
void CWaterJobs::Barrier() {
    if (m_group)
        JmGroupAddBarrier(m_group);
}

void CWaterJobs::Wait() {
    // The cursor goes back to 0 only after the group has finished, because the records are then
    // used again. With nothing issued since the last call there is no group wait, so repeated
    // calls are cheap.
    if (m_group && m_cursor)
        JmGroupWait(m_group);
    m_cursor = 0;
}

// ---- settings ----

WaterSettings WaterSettingsFromEnv(const EnvWater& w) {
    WaterSettings s = {};
    // Values are copied as they come from the map; Advance replaces non-finite ones where they
    // feed the simulation or the scrolls.
    s.flags = w.on ? 1u : 0u;
    s.surfaceDeepColor = w.colors[0];
    s.surfaceShallowColor = w.colors[1];
    s.patternColor = w.colors[2];
    s.foamColor0 = w.colors[3];
    s.foamColor1 = w.colors[4];
    s.animAmplitude = w.animAmplitude;
    s.depthAttenuation = w.depthAttenuation;
    s.animChoppiness = w.animChoppiness;
    s.animWind[0] = w.wind[0];
    s.animWind[1] = w.wind[1];
    s.bumpAmount = w.bumpAmount;
    s.bumpAngle0 = w.bumpAngle0;
    s.bumpAngle1 = w.bumpAngle1;
    s.bumpScale0 = w.bumpScale0;
    s.bumpScale1 = w.bumpScale1;
    s.bumpSpeed0 = w.bumpSpeed0;
    s.bumpSpeed1 = w.bumpSpeed1;
    s.bumpTile0 = w.bumpTile0;
    s.bumpTile1 = w.bumpTile1;
    s.patternAngle = w.patternAngle;
    s.patternTile = w.patternTile;
    s.patternSpeed = w.patternSpeed;
    s.patternEdge = w.patternEdge;
    s.surfaceFresnel = w.surfaceFresnel;
    s.foamSpawn = w.foamSpawn;
    s.foamDissolve = w.foamDissolve;
    s.foamDepthAttenuation = w.foamDepthAttenuation;
    return s;
}

// ---- the module ----

CWater::CWater(CMap* map) : m_map(map), m_clock(ProgramClock) {
    const int category = MemCategoryGetMapWater();
    m_anim = static_cast<uint8_t*>(MemAlloc(1, ANIM_BYTES, 16, true, __FILE__, __LINE__, category));
    m_twiddles = static_cast<WaterComplex*>(
        MemAlloc(1, WATER_TWIDDLES * sizeof(WaterComplex), 16, true, __FILE__, __LINE__, category));
    m_jobParams = static_cast<WaterJobParams*>(
        MemAlloc(1, sizeof(WaterJobParams), 16, true, __FILE__, __LINE__, category));
    m_vertices = static_cast<WaterVertex*>(
        MemAlloc(1, WATER_VERTEX_COUNT * sizeof(WaterVertex), 16, true, __FILE__, __LINE__, category));
    // The places hold only at the start: TimeSlicedStep exchanges these pointers, all but h0, so a
    // given field must be reached through m_jobParams and not by its offset in m_anim.
    auto buffer = [this](unsigned i) { return reinterpret_cast<WaterComplex*>(m_anim + i * WATER_BUFFER_BYTES); };
    WaterJobParams& p = *m_jobParams;
    p.h0 = buffer(0), p.h = buffer(1), p.dx = buffer(2), p.dy = buffer(3);
    for (unsigned i = 0; i < 3; ++i) {
        p.previous[i] = buffer(4 + i);
        p.next[i] = buffer(7 + i);
    }
    p.twiddles = m_twiddles;
    p.vertices = m_vertices;
    p.attenuation = reinterpret_cast<float*>(m_anim + ANIM_ATTENUATION);
    p.attenuationVertex = reinterpret_cast<float*>(m_anim + ANIM_WINDOW);
    // A factor of 1 stands until PlaceGrid has found terrain heights.
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        p.attenuation[i] = 1.0f;
    WaterFillEdgeWindow(p.attenuationVertex);
    WaterFillTwiddles(m_twiddles);

    if (Hooks().waterCallbackCreate)
        m_callback = Hooks().waterCallbackCreate([](void* user) { static_cast<CWater*>(user)->RenderCallback(); },
                                                 this);
}

CWater::~CWater() {
    // Running jobs still use the blocks freed below. The callback is the first handle to go, as it
    // holds a pointer to this object.
    m_jobs.Wait();
    ReleaseHandle(m_callback);
    ReleaseHandle(m_mesh);
    ReleaseHandle(m_model);
    ReleaseHandle(m_materials[0]);
    ReleaseHandle(m_materials[1]);
    ReleaseHandle(m_heightTexture);
    MemFree(m_jobParams, __FILE__, __LINE__);
    MemFree(m_anim, __FILE__, __LINE__);
    MemFree(m_twiddles, __FILE__, __LINE__);
    MemFree(m_vertices, __FILE__, __LINE__);
    if (m_indices)
        MemFree(m_indices, __FILE__, __LINE__);
    if (m_adjacency)
        MemDelete(m_adjacency);
    if (m_heightImage)
        MemFree(m_heightImage, __FILE__, __LINE__);
}

void CWater::Release() {
    // Dropping the last reference deletes the object, so the caller must not use it after this
    // call.
    ASSERTMSG(m_refCount > 0, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

void CWater::WaitForJobs() { m_jobs.Wait(); }

void CWater::UnlockVertices() {
    // Needs WaitForJobs first, since the jobs write m_vertices. The bounds use the view position
    // stored for that simulation, which is why Advance must call this before it stores a new one.
    // With no simulation since the last upload it returns at once.
    if (!m_verticesLocked)
        return;
    const float* v = m_jobParams->viewPosition;
    const float lo[3] = {v[0] - WATER_HALF_RING, v[1] - WATER_HALF_RING, -1};
    const float hi[3] = {v[0] + WATER_HALF_RING, v[1] + WATER_HALF_RING, 1};
    if (m_mesh && Hooks().waterMeshSetVertices)
        Hooks().waterMeshSetVertices(m_mesh, m_vertices, WATER_VERTEX_COUNT, lo, hi);
    m_verticesLocked = false;
}

// Values lie four floats to a token, so token i starts at 4 * i.
void CWater::ApplyConstants(const ConstantSet& set) {
    if (!m_model || !Hooks().waterModelSetConstant)
        return;
    for (unsigned i = 0; i < set.tokens.Count(); ++i)
        Hooks().waterModelSetConstant(m_model, set.tokens[i], &set.values[4 * i]);
}

void CWater::Advance(float dt, const Coord3f& position, const Coord3f& direction, const WaterSettings& settings) {
    WaitForJobs();
    UnlockVertices();
    if (!m_modelBuilt)
        return;
    const MapHooks& hooks = Hooks();
    // Water whose pattern colour has an alpha of 0 counts as hidden. Hidden or disabled water gets
    // no further than the return below, so its time, scrolls and simulation stand still.
    m_visible = (settings.flags & 1) && (settings.patternColor >> 24) > 0;
    if (m_model && hooks.waterModelSetVisible)
        hooks.waterModelSetVisible(m_model, m_visible && m_enabled);
    if (!(m_visible && m_enabled))
        return;
    // Values of the chunk may be anything: a non-finite one would turn the
    // whole field into NaN.
    const uint32_t quality = hooks.deviceGetMetric ? hooks.deviceGetMetric(0) : 2;
    // Quality 0 means no waves; without the metric hook quality counts as 2.
    const float amplitude = quality ? SafeOr0(settings.animAmplitude) : 0.0f;
    // Stays set for Simulate, which then rebuilds the spectrum. Reset stores -1 as the last
    // amplitude, so the next frame with an amplitude of 0 or more counts as changed.
    m_parametersChanged = !(amplitude == m_lastAmplitude);
    if (m_model && hooks.waterModelSetRenderState)
        hooks.waterModelSetRenderState(m_model, MapPrefGet(3) ? 0x2CC22u : 0x28AA3u, 0);

    // z points down: at or below the surface slot 1 is used, which SetMaterial fills with the
    // under-water material. If that side has no material yet, the update ends here with m_side
    // unchanged, so it is tried again next frame.
    const unsigned side = position.z >= 0 ? 1 : 0;
    if (side != m_side) {
        if (!m_hasMaterial[side])
            return;
        if (m_model && hooks.waterModelSetMaterial)
            hooks.waterModelSetMaterial(m_model, m_materials[side]);
        ApplyConstants(m_constants[side]);
        m_side = side;
    }

    WaterJobParams& p = *m_jobParams;
    // These writes depend on the WaitForJobs at the top; a job still running would read a mix of
    // old and new parameters.
    p.time += dt;
    p.amplitude = amplitude;
    p.viewDirection[0] = direction.x, p.viewDirection[1] = direction.y, p.viewDirection[2] = direction.z;
    p.viewPosition[0] = position.x, p.viewPosition[1] = position.y, p.viewPosition[2] = position.z;
    p.choppiness = SafeOr0(settings.animChoppiness);
    p.depthAttenuation = SafeOr0(settings.depthAttenuation);
    p.wind[0] = SafeOr0(settings.animWind[0]);
    p.wind[1] = SafeOr0(settings.animWind[1]);
    if (m_callback && hooks.waterCallbackSetBounds) {
        const float lo[3] = {position.x - WATER_HALF_RING, position.y - WATER_HALF_RING, -1};
        const float hi[3] = {position.x + WATER_HALF_RING, position.y + WATER_HALF_RING, 1};
        hooks.waterCallbackSetBounds(m_callback, lo, hi);
    }

    // Adds this frame's movement to the stored offset and keeps the fraction: 0.98 plus 0.05
    // becomes 0.03. The offset accumulates, so a NaN would never leave it; SafeOr0 restarts it at
    // 0.
    auto scroll = [dt](float angle, float speed, float tile, float* xy) {
        const float a = angle * DEG_TO_RAD;
        xy[0] = SafeOr0(Frac(std::cos(a) * dt * speed * tile / WATER_CELL + xy[0]));
        xy[1] = SafeOr0(Frac(std::sin(a) * dt * speed * tile / WATER_CELL + xy[1]));
    };
    scroll(settings.bumpAngle0, settings.bumpSpeed0, settings.bumpTile0, m_bumpScroll);
    scroll(settings.bumpAngle1, settings.bumpSpeed1, settings.bumpTile1, m_bumpScroll + 2);
    scroll(settings.patternAngle, settings.patternSpeed, settings.patternTile, m_patternScroll);

    if (m_model && hooks.waterModelSetConstant) {
        float shallow[3], deep[3], pattern[3];
        Colour(settings.surfaceShallowColor, 1, shallow);
        Colour(settings.surfaceDeepColor, 1, deep);
        Colour(settings.patternColor, 2, pattern);
        // Rows match TOKENS by index, so the two change together. The pattern colour is doubled,
        // while its alpha stays in 0 to 1 in the last component.
        const float table[7][4] = {
            {m_bumpScroll[0], m_bumpScroll[1], m_bumpScroll[2], m_bumpScroll[3]},
            {settings.bumpTile0 / 3072.0f, settings.bumpTile1 / 3072.0f, m_patternScroll[0], m_patternScroll[1]},
            {settings.patternTile / 3072.0f, 0, 0, 0},
            {settings.bumpScale0, settings.bumpScale1, settings.bumpAmount / 1024.0f, settings.surfaceFresnel},
            {shallow[0], shallow[1], shallow[2], settings.patternEdge},
            {deep[0], deep[1], deep[2], 0},
            {pattern[0], pattern[1], pattern[2], static_cast<float>(settings.patternColor >> 24) * BYTE_SCALE},
        };
        static constexpr uint32_t TOKENS[7] = {0x4EF7EB64, 0xB8DA19B0, 0x57CAC495, 0xB007407F,
                                               0xCC4F00CB, 0x50C7201D, 0xB1D67538};
        for (unsigned i = 0; i < 7; ++i)
            hooks.waterModelSetConstant(m_model, TOKENS[i], table[i]);
    }
    if (hooks.waterDeviceSetConstant)
        hooks.waterDeviceSetConstant(TOKEN_REFLECTION, m_reflection);

    // RenderCallback and RequestHeightTexture clear m_kicked. Water that was not drawn is
    // therefore not simulated again, unless its amplitude changed or a height texture was asked
    // for.
    if (!m_kicked || m_parametersChanged) {
        m_kicked = true;
        Simulate();
    }
}

void CWater::IssueRows(void (*proc)(JmJob*), const CWaterJobs::Data& base, unsigned rows, unsigned per) {
    // The last job takes what is left: 33 rows by 6 give starts 0, 6 and so on to 30, and the last
    // covers 3 rows.
    for (unsigned first = 0; first < rows; first += per) {
        CWaterJobs::Data d = base;
        d.first = static_cast<int32_t>(first);
        d.rows = static_cast<int32_t>(rows - first < per ? rows - first : per);
        m_jobs.Issue(proc, d);
    }
}

// Runs a whole step from spectrum to surface and leaves the results in p.h, p.dx and p.dy. The
// barriers are needed because a transform reads a whole evolved field and the sign pass a
// transformed one. The caller can go on issuing at once, as the last barrier holds back later
// jobs.
void CWater::DirectStep(float choppiness) {
    WaterJobParams& p = *m_jobParams;
    const CWaterJobs::Entry params = {sizeof(WaterJobParams), m_jobParams};
    IssueRows(EvolveJob, Entries({params, Buffer(p.h0), Buffer(p.h), Buffer(p.dx), Buffer(p.dy)}), WATER_N / 2 + 1,
              6);
    m_jobs.Barrier();
    const CWaterJobs::Entry twiddles = {WATER_TWIDDLES * sizeof(WaterComplex), m_twiddles};
    m_jobs.Issue(TransformJob, Entries({Buffer(p.h), twiddles}));
    if (choppiness > 0) {
        m_jobs.Issue(TransformJob, Entries({Buffer(p.dx), twiddles}));
        m_jobs.Issue(TransformJob, Entries({Buffer(p.dy), twiddles}));
    }
    m_jobs.Barrier();
    // Choppiness is held to 0 to 1 and negated: 0.5 gives a factor of -0.5, and 3 gives -1. At 0
    // or below, the shift fields skip the transform and get a factor of zero here.
    const float chop = -WaterSaturate(choppiness);
    WaterComplex* fields[3] = {p.h, p.dx, p.dy};
    for (unsigned i = 0; i < 3; ++i) {
        CWaterJobs::Data d = Entries({Buffer(fields[i])});
        d.factor = i == 0 ? 1.0f : chop;
        IssueRows(SignJob, d, WATER_N, 16);
    }
    m_jobs.Barrier();
}

// Computes a full step only when 0.2 s have passed and blends between the last two, so the shown
// surface runs up to a snapshot behind. With previous A, next B and working C, a snapshot first
// swaps to previous B and next A, computes into C, then exchanges working and next: next is now C,
// and A is free to take the blend of B and C.
void CWater::TimeSlicedStep(float choppiness) {
    WaterJobParams& p = *m_jobParams;
    WaterComplex** working[3] = {&p.h, &p.dx, &p.dy};
    const uint64_t now = m_clock();
    if (now - m_lastSnapshot > SNAPSHOT_TICKS) {
        m_lastSnapshot = now;
        for (unsigned i = 0; i < 3; ++i) {
            WaterComplex* t = p.previous[i];
            p.previous[i] = p.next[i];
            p.next[i] = t;
        }
        // The jobs name the buffers they were given: the exchange below does
        // not move them.
        DirectStep(choppiness);
        for (unsigned i = 0; i < 3; ++i) {
            WaterComplex* t = *working[i];
            *working[i] = p.next[i];
            p.next[i] = t;
        }
    }
    // 500000 ticks after a snapshot give 0.25. On the frame of the snapshot itself the weight is 0
    // and the previous field is simply copied. The time comes from m_clock, not from p.time.
    const float w = std::clamp(static_cast<float>(now - m_lastSnapshot) / static_cast<float>(SNAPSHOT_TICKS), 0.0f, 1.0f);
    p.weight = w;
    const unsigned count = choppiness > 0 ? 3 : 1;
    for (unsigned i = 0; i < count; ++i) {
        if (w > 0) {
            CWaterJobs::Data d = Entries({Buffer(*working[i]), Buffer(p.previous[i]), Buffer(p.next[i])});
            d.factor = w;
            m_jobs.Issue(BlendJob, d);
        } else {
            m_jobs.Issue(CopyJob, Entries({Buffer(*working[i]), Buffer(p.previous[i])}));
        }
    }
    m_jobs.Barrier();
}

void CWater::Simulate() {
    if (!m_modelBuilt)
        return;
    const MapHooks& hooks = Hooks();
    WaterJobParams& p = *m_jobParams;
    const uint32_t quality = hooks.deviceGetMetric ? hooks.deviceGetMetric(0) : 2;
    const float wind[2] = {quality ? p.wind[0] : 0.0f, quality ? p.wind[1] : 0.0f};
    const float amplitude = quality ? p.amplitude : 0.0f;
    // The spectrum is made from amplitude and wind, so h0 is kept while both stand. The parameters
    // are written before the job is issued because it reads them through the pointer; the barrier
    // keeps EvolveJob off a half-written h0.
    if (m_parametersChanged || wind[0] != m_lastWind[0] || wind[1] != m_lastWind[1]) {
        m_lastWind[0] = wind[0], m_lastWind[1] = wind[1];
        m_lastAmplitude = amplitude;
        p.wind[0] = wind[0], p.wind[1] = wind[1];
        p.amplitude = amplitude;
        const CWaterJobs::Entry params = {sizeof(WaterJobParams), m_jobParams};
        if (wind[0] == 0 && wind[1] == 0)
            m_jobs.Issue(ClearJob, Entries({Buffer(p.h0)}));
        else
            m_jobs.Issue(SpectrumJob, Entries({params, Buffer(p.h0)}));
        m_jobs.Barrier();
    }
    // When the amplitude falls to 0 one direct step still runs, so that the change reaches the
    // fields; later frames skip the step. With waves, quality 1 takes the time-sliced way and
    // other values a full step per simulation.
    if (amplitude != 0 || m_parametersChanged) {
        if (quality == 1 && amplitude != 0)
            TimeSlicedStep(p.choppiness);
        else
            DirectStep(p.choppiness);
    }
    m_verticesLocked = true;
    // Runs on this thread while the jobs issued above may be working. That is possible because
    // none of them reads the centre, ox, oy or the attenuation; the vertex jobs do, so they must
    // be issued after it.
    PlaceGrid();

    const CWaterJobs::Entry params = {sizeof(WaterJobParams), m_jobParams};
    const CWaterJobs::Entry vertices = {WATER_VERTEX_COUNT * sizeof(WaterVertex), m_vertices};
    // No barrier stands between the ring and the grid rows, so the two kernels must write
    // different vertices.
    m_jobs.Issue(RingJob, Entries({params, vertices}));
    const CWaterJobs::Entry attenuation = {WATER_CELLS * sizeof(float), p.attenuation};
    const CWaterJobs::Entry window = {WATER_N * sizeof(float), p.attenuationVertex};
    IssueRows(VertexJob,
              Entries({params, Buffer(p.h), Buffer(p.dx), Buffer(p.dy), attenuation, window,
                       {WATER_TWIDDLES * sizeof(WaterComplex), m_twiddles}, vertices}),
              WATER_N, 16);
    m_jobs.Barrier();
    // Blocks of four rows, the even ones first: a block reads its
    // neighbours' positions and writes only its own normals.
    const CWaterJobs::Data normals = Entries({vertices, {sizeof(WaterAdjacency), m_adjacency}});
    // Sixteen blocks cover the 64 rows: 0, 2 and so on to 14, a barrier, then 1, 3 and so on to
    // 15, so neighbouring blocks never run together. No barrier follows the odd ones, since the
    // upload comes after WaitForJobs.
    for (unsigned parity = 0; parity < 2; ++parity) {
        for (unsigned block = parity; block < 16; block += 2) {
            CWaterJobs::Data d = normals;
            d.first = static_cast<int32_t>(block * 4);
            d.rows = 4;
            m_jobs.Issue(NormalJob, d);
        }
        if (!parity)
            m_jobs.Barrier();
    }
}

void CWater::PlaceGrid() {
    WaterJobParams& p = *m_jobParams;
    Coord3f f = {p.viewDirection[0], p.viewDirection[1], 0};
    // Looking straight up or down leaves no horizontal direction; the grid is then centred on the
    // viewer.
    if (!f.Normalize(1e-6f))
        f = {0, 0, 0};
    // The centre lies 0.9 of half a grid ahead of the viewer, so most of the patch is in front.
    // Snapping makes it move by whole cells, which keeps grid points at fixed world positions.
    const float offset[2] = {SnapToCell(f.x * WATER_HALF_GRID * 0.9f), SnapToCell(f.y * WATER_HALF_GRID * 0.9f)};
    p.centre[0] = SnapToCell(p.viewPosition[0] + offset[0]);
    p.centre[1] = SnapToCell(p.viewPosition[1] + offset[1]);
    p.centre[2] = 0;
    // Cell numbers are biased to stay non-negative: a centre at -192 with 96-unit cells gives -2 +
    // 65536 = 65534. The bias is a multiple of 64, so wrapping at the grid size gives the same
    // cell as without it.
    p.ox = MathRoundToInt(p.centre[0] / WATER_CELL) + 65536;
    p.oy = MathRoundToInt(p.centre[1] / WATER_CELL) + 65536;
    ASSERTMSG(p.ox >= 0, "m_jobParams->ox >= 0");
    ASSERTMSG(p.oy >= 0, "m_jobParams->oy >= 0");

    const MapRect bounds = m_map ? m_map->GetMapRect() : MapRect{0, 0, 0, 0};
    // The grid's corner in terrain cells, x from the left edge and y downwards from the top; the
    // factor is 1/96. With a left edge at -9600, a centre at 0 and a half grid of 3072, gx is 6528
    // / 96 = 68.
    const int32_t gx = MathRoundToInt((p.centre[0] - bounds.x0 - WATER_HALF_GRID) * 0.010416667f);
    const int32_t gy = MathRoundToInt((bounds.y1 - p.centre[1] - WATER_HALF_GRID) * 0.010416667f);
    // Terrain heights are costly to ask for, 4096 queries a time, so they are read again only when
    // the window or the depth setting changes.
    if (gx == m_attenuationCell[0] && gy == m_attenuationCell[1] && p.depthAttenuation == m_attenuationKey)
        return;
    m_gridRect[0] = p.centre[0] - WATER_HALF_GRID;
    m_gridRect[1] = p.centre[1] - WATER_HALF_GRID;
    m_gridRect[2] = p.centre[0] + WATER_HALF_GRID;
    m_gridRect[3] = p.centre[1] + WATER_HALF_GRID;

    auto* terrain = m_map && m_map->HasModule(MAP_MODULE_TERRAIN)
                        ? static_cast<IMapTerrain*>(m_map->GetModule(MAP_MODULE_TERRAIN))
                        : nullptr;
    // The window and key are not stored yet, so a terrain module that appears later is still
    // picked up.
    if (!terrain)
        return;
    // The terrain's cells from the map's top edge down: the grid's row 63 is
    // the window's first terrain row. Cells off the terrain stay 1.
    static float s_heights[WATER_CELLS];  // the client thread's scratch
    bool any = false, onMap = false;
    for (unsigned k = 0; k < WATER_N; ++k) {
        for (unsigned c = 0; c < WATER_N; ++c) {
            const int32_t tx = gx + static_cast<int32_t>(c), ty = gy + static_cast<int32_t>(k);
            float height = 0;
            const Coord3f point = {bounds.x0 + static_cast<float>(tx) * WATER_CELL,
                                   bounds.y1 - static_cast<float>(ty) * WATER_CELL, 0};
            const bool inside = tx >= 0 && ty >= 0;
            const bool on = inside && terrain->GetHeightAtPoint(point, &height);
            // Terrain rows run down and grid rows up, so k = 0 lands at index 63 * 64 + c. NAN
            // marks a cell without a height, which a real height of 0 could not do.
            s_heights[(WATER_N - 1 - k) * WATER_N + c] = on ? height : NAN;
            any |= on;
            onMap |= inside;
        }
    }
    // A grid over the terrain's cells that has no heights there yet (its
    // chunks are still being read) asks again next frame; a grid off them
    // keeps what it had.
    if (!any && onMap)
        return;
    m_attenuationCell[0] = gx, m_attenuationCell[1] = gy;
    m_attenuationKey = p.depthAttenuation;
    if (!any)
        return;
    // A terrain height of 250 with a depth setting of 500 gives 0.5. A setting of 0 takes the
    // height as it is and avoids the division.
    const float scale = p.depthAttenuation != 0 ? 1.0f / p.depthAttenuation : 1.0f;
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        p.attenuation[i] = std::isnan(s_heights[i]) ? 1.0f : s_heights[i] * scale;
}

void CWater::FinishFrame() {
    WaitForJobs();
    UnlockVertices();
    // Comes after the wait, since the image is read from p.h, and before the listeners, which can
    // therefore count on finished jobs, uploaded vertices and a bound texture.
    if (m_heightTextureRequest) {
        RebuildHeightTexture();
        if (Hooks().waterBindHeightTexture)
            Hooks().waterBindHeightTexture(m_heightTexture);
        m_heightTextureRequest = false;
    }
    for (IListener* listener : m_listeners)
        listener->OnWaterUpdated(this);
}

void CWater::RebuildHeightTexture() {
    // The image block is allocated once and kept until the destructor. Without a texture hook the
    // handle stays null.
    if (!m_heightImage)
        m_heightImage = static_cast<uint8_t*>(
            MemAlloc(1, WATER_CELLS, 16, false, __FILE__, __LINE__, MemCategoryGetMapWater()));
    ReleaseHandle(m_heightTexture);
    WaterHeightBytes(m_jobParams->h, m_heightImage);
    if (Hooks().waterTextureFromBits)
        m_heightTexture = Hooks().waterTextureFromBits(FORMAT_L8, WATER_N, WATER_N, m_heightImage, 0);
}

// Reached through the callback made in the constructor. Clearing m_kicked lets the next Advance
// simulate, and m_drawn is what ConsumeDrawn reports.
void CWater::RenderCallback() {
    WaitForJobs();
    UnlockVertices();
    m_drawn = true;
    m_kicked = false;
}

void CWater::RemoveListener(IListener* listener) {
    // A match is replaced by the last listener, so the order is not kept. Going downwards, the one
    // moved in has already been checked, and a listener added twice is removed twice.
    for (unsigned i = m_listeners.Count(); i-- > 0;) {
        if (m_listeners[i] != listener)
            continue;
        m_listeners[i] = m_listeners[m_listeners.Count() - 1];
        m_listeners.SetCount(m_listeners.Count() - 1);
    }
}

void CWater::Reset() {
    WaitForJobs();
    UnlockVertices();
    // Clears the ten fields, h0 among them, but leaves the attenuation grid and the edge window
    // alone.
    for (unsigned i = 0; i < ANIM_FIELDS; ++i)
        m_jobs.Issue(ClearJob, Entries({Buffer(m_anim + i * WATER_BUFFER_BYTES)}));
    WaitForJobs();
    m_lastAmplitude = -1.0f;
}

void CWater::SetReflectionParams(const float params[4]) { std::memcpy(m_reflection, params, sizeof(m_reflection)); }

void CWater::SetScene(void* scene) {
    // Kept so that BuildModel can hand it to a model made later.
    m_scene = scene;
    if (m_callback && Hooks().waterCallbackSetScene)
        Hooks().waterCallbackSetScene(m_callback, scene);
    if (m_model && Hooks().waterModelSetScene)
        Hooks().waterModelSetScene(m_model, scene);
}

void CWater::SetEnabled(bool enabled) {
    // Takes effect on the model at once; the next Advance combines it with the visibility from the
    // settings.
    m_enabled = enabled;
    if (m_model && Hooks().waterModelSetVisible)
        Hooks().waterModelSetVisible(m_model, enabled);
}

bool CWater::ConsumeDrawn() {
    // The flag is cleared whatever the answer, so a draw is reported at most once.
    const bool result = m_drawn && m_visible && m_enabled;
    m_drawn = false;
    return result;
}

void CWater::RequestHeightTexture() {
    // Makes the next Advance that gets as far as the simulation run it, even if the last surface
    // was never drawn; FinishFrame then builds the texture.
    m_kicked = false;
    m_heightTextureRequest = true;
}

void* CWater::MakeBumpTexture() {
    const MapHooks& hooks = Hooks();
    if (!hooks.waterTextureFromBits)
        return nullptr;
    WaitForJobs();
    // A still sea of amplitude 1 in the default wind, at time 0, through the
    // same kernels as the animation, into a scratch block of its own.
    const int category = MemCategoryGetMapWater();
    auto* block = static_cast<uint8_t*>(
        MemAlloc(2, 3 * WATER_BUFFER_BYTES + sizeof(WaterJobParams), 16, true, __FILE__, __LINE__, category));
    auto* h0 = reinterpret_cast<WaterComplex*>(block);
    auto* h = reinterpret_cast<WaterComplex*>(block + WATER_BUFFER_BYTES);
    auto* d = reinterpret_cast<WaterComplex*>(block + 2 * WATER_BUFFER_BYTES);
    const float wind[2] = {DEFAULT_WIND[0], DEFAULT_WIND[1]};
    if (wind[0] != 0 || wind[1] != 0)
        WaterSpectrum(h0, 1.0f, wind);
    // Both shift outputs go to d, as only the heights are wanted; d later holds the texels, which
    // take 16384 of its 32768 bytes. The kernels are called directly here, one after the other, so
    // no barriers are needed.
    WaterEvolveRows(h0, h, d, d, 0.0f, 0, WATER_N / 2 + 1);
    WaterInverseTransform(h, m_twiddles);
    WaterSignRows(h, 1.0f, 0, WATER_N);
    uint8_t heights[WATER_CELLS];
    WaterHeightBytes(h, heights);
    // A normal map of the heights at a height scale of 1/64: central
    // differences, wrapping (the field is periodic), packed as ARGB.
    auto* texels = reinterpret_cast<uint32_t*>(d);
    for (unsigned r = 0; r < WATER_N; ++r)
        for (unsigned c = 0; c < WATER_N; ++c) {
            // Column 0 asks for c + 63 as its left neighbour, which the modulo leaves at column
            // 63, so the texture tiles without a seam.
            auto at = [&heights](unsigned rr, unsigned cc) {
                return static_cast<float>(heights[(rr % WATER_N) * WATER_N + cc % WATER_N]) / 64.0f;
            };
            const float gx = (at(r, c + 1) - at(r, c + WATER_N - 1)) * 0.5f;
            const float gy = (at(r + 1, c) - at(r + WATER_N - 1, c)) * 0.5f;
            const float inv = 1.0f / std::sqrt(gx * gx + gy * gy + 1.0f);
            // Maps -1 to 1 onto 0 to 255, cutting off the fraction: a flat spot gives 127, 127,
            // 255, the texel 0xFF7F7FFF.
            auto pack = [](float v) { return static_cast<uint32_t>(WaterSaturate(v * 0.5f + 0.5f) * 255.0f); };
            texels[r * WATER_N + c] = 0xFF000000u | pack(-gx * inv) << 16 | pack(-gy * inv) << 8 | pack(inv);
        }
    // The block is freed right after, so the hook must be done with the texels when it returns.
    void* texture = hooks.waterTextureFromBits(FORMAT_ARGB8888, WATER_N, WATER_N, texels, 0x400);
    MemFree(block, __FILE__, __LINE__);
    return texture;
}

void CWater::SetMaterial(const char16_t* materialFilename, const char16_t* const* textureFilenames,
                         unsigned textureCount, const uint32_t* tokens, const float* values, unsigned constantCount,
                         bool aboveWater) {
    const MapHooks& hooks = Hooks();
    void* target = hooks.waterPostTarget ? hooks.waterPostTarget() : nullptr;
    if (!target)
        return;
    // The description comes from the map's environment chunk: what the
    // built-in and the file materials cannot take keeps the old material.
    if ((materialFilename && textureCount == 0) || (!materialFilename && textureCount != 0 && textureCount != 3) ||
        textureCount > 16 || (textureCount > 1 && !textureFilenames) || (constantCount && (!tokens || !values))) {
        // A file material needs at least one texture, the built-in one exactly none or three, and
        // 16 is the size of the slot array. More than one texture needs the name list; a single
        // one does not, as slot 0 is never loaded by name.
        LogPrintf(2, u"Water: material description refused (%u textures, %s file); the %s material stays.",
                  textureCount, materialFilename ? "a" : "no", aboveWater ? "above-water" : "under-water");
        return;
    }
    const unsigned n = textureCount ? textureCount : 3;
    void* textures[16] = {};
    // Slot 0 is the post-processing target whatever name was given for it. It is borrowed, so the
    // release loop below starts at 1.
    textures[0] = target;
    auto white = [&hooks]() { return hooks.waterTextureColor ? hooks.waterTextureColor(0xFFFFFFFF) : nullptr; };
    auto named = [&](unsigned i) -> const char16_t* {
        return textureCount > i && textureFilenames[i] ? textureFilenames[i] : nullptr;
    };
    void* material = nullptr;
    if (!materialFilename) {
        // Without a name or a loader, slot 1 gets the generated wave normal map and slot 2 plain
        // white.
        textures[1] = named(1) && hooks.waterTextureLoad ? hooks.waterTextureLoad(named(1)) : MakeBumpTexture();
        textures[2] = named(2) && hooks.waterTextureLoad ? hooks.waterTextureLoad(named(2)) : white();
        if (hooks.waterMaterialCreate)
            material = hooks.waterMaterialCreate(nullptr, &WaterBuiltinShaders(aboveWater), textures, 3);
    } else {
        for (unsigned i = 1; i < n; ++i)
            textures[i] = named(i) && hooks.waterTextureLoad ? hooks.waterTextureLoad(named(i)) : white();
        if (hooks.waterMaterialCreate)
            material = hooks.waterMaterialCreate(materialFilename, nullptr, textures, n);
    }
    // The material holds its own references; the list's go.
    for (unsigned i = 1; i < n; ++i)
        ReleaseHandle(textures[i]);
    const unsigned side = aboveWater ? 0 : 1;
    ReleaseHandle(m_materials[side]);
    m_materials[side] = material;
    ConstantSet& set = m_constants[side];
    set.tokens.Assign(tokens, constantCount);
    set.values.Assign(values, constantCount * 4);
    // Four floats per token, the stride that ApplyConstants uses.
    ASSERTMSG(set.tokens.Count() * 4 == set.values.Count(), "constantsSet.tokens.Count() == constantsSet.values.Count()");
    m_hasMaterial[side] = true;

    // A value of 2 matches neither side, so the first material to arrive then builds the model,
    // and Advance settles the side later. A material for the side not in use is only stored.
    if (m_side == side || m_side == 2) {
        if (!m_modelBuilt)
            BuildModel(material);
        else if (m_model && hooks.waterModelSetMaterial)
            hooks.waterModelSetMaterial(m_model, material);
        ApplyConstants(set);
    }
}

void CWater::SetMaterialFromEnvironment(const EnvMaterial& m, bool aboveWater) {
    // Until post-processing has its target nothing can be made: the
    // description is offered again next frame.
    if (!Hooks().waterPostTarget || !Hooks().waterPostTarget())
        return;
    Description& last = m_descriptions[aboveWater ? 0 : 1];
    TArray<uint32_t> tokens;
    TArray<float> values;
    EnvMaterialConstants(m, &tokens, &values);
    // Texture names are compared by address, not by text, so equal text at a new address makes the
    // material again. The values get no count check of their own, as SetMaterial takes four to a
    // token.
    bool same = last.set && last.file == m.file && last.textures.Count() == m.textures.Count() &&
                last.tokens.Count() == tokens.Count();
    for (unsigned i = 0; same && i < m.textures.Count(); ++i)
        same = last.textures[i] == m.textures[i];
    for (unsigned i = 0; same && i < tokens.Count(); ++i)
        same = last.tokens[i] == tokens[i];
    for (unsigned i = 0; same && i < values.Count(); ++i)
        same = last.values[i] == values[i];
    if (same)
        return;
    // Recorded before the attempt, so a description that SetMaterial refuses is not offered and
    // logged again every frame.
    last.set = true;
    last.file = m.file;
    last.textures = m.textures;
    last.tokens = tokens;
    last.values = values;
    // Empty arrays are passed as null, since they have no first element to point at.
    SetMaterial(m.file, m.textures.Count() ? &m.textures[0] : nullptr, m.textures.Count(),
                tokens.Count() ? &tokens[0] : nullptr, values.Count() ? &values[0] : nullptr, tokens.Count(),
                aboveWater);
}

void CWater::BuildModel(void* material) {
    const MapHooks& hooks = Hooks();
    auto* positions = static_cast<float(*)[3]>(
        MemAlloc(1, WATER_VERTEX_COUNT * sizeof(float[3]), 16, false, __FILE__, __LINE__, MemCategoryGetMapWater()));
    m_indices = static_cast<uint16_t*>(
        MemAlloc(1, WATER_INDEX_COUNT * sizeof(uint16_t), 16, false, __FILE__, __LINE__, MemCategoryGetMapWater()));
    WaterBuildMesh(positions, m_indices);
    // Gives the mesh a flat resting shape, facing up along -z, before the first simulation has
    // run.
    for (unsigned i = 0; i < WATER_VERTEX_COUNT; ++i) {
        WaterVertex& v = m_vertices[i];
        std::memcpy(v.position, positions[i], sizeof(v.position));
        v.normal[0] = 0, v.normal[1] = 0, v.normal[2] = -1;
        v.colour = 0;
    }
    MemFree(positions, __FILE__, __LINE__);
    // NormalJob reads this table, so it has to exist before Simulate issues work; m_modelBuilt,
    // set last, guards that.
    m_adjacency = MemNew<WaterAdjacency>(MemCategoryGetMapWater());
    WaterBuildAdjacency(m_indices, m_adjacency);
    if (hooks.waterMeshCreate)
        m_mesh = hooks.waterMeshCreate(WATER_VERTEX_COUNT, m_indices, WATER_INDEX_COUNT);
    if (m_mesh && hooks.waterMeshSetVertices) {
        const float lo[3] = {-WATER_HALF_RING, -WATER_HALF_RING, -1}, hi[3] = {WATER_HALF_RING, WATER_HALF_RING, 1};
        hooks.waterMeshSetVertices(m_mesh, m_vertices, WATER_VERTEX_COUNT, lo, hi);
    }
    if (hooks.waterModelCreate)
        m_model = hooks.waterModelCreate(m_mesh, material);
    if (m_model && m_scene && hooks.waterModelSetScene)
        hooks.waterModelSetScene(m_model, m_scene);
    // Set even when the hooks made no mesh or model: the simulation then still runs for
    // GetSurface, and SetMaterial does not come here a second time and allocate the blocks again.
    m_modelBuilt = true;
}

void CWater::GetSurface(const Coord3f& point, Coord3f* position, Coord3f* normal) {
    ASSERTMSG(position && normal, "position && normal");
    ASSERTMSG(m_jobParams && m_jobParams->attenuation && m_jobParams->attenuationVertex && m_jobParams->h,
              "m_jobParams->h");
    const float* g = m_gridRect;
    // Inside the grid the height is interpolated between four grid points; elsewhere the sea
    // counts as flat at 0. The wait is needed because jobs may be writing p.h, so a query during a
    // simulation can stall the caller.
    if (point.x >= g[0] && point.x < g[2] && point.y >= g[1] && point.y < g[3]) {
        WaitForJobs();
        const WaterJobParams& p = *m_jobParams;
        const float u = (point.x - g[0]) / (g[2] - g[0]) * 64.0f;
        const float v = (point.y - g[1]) / (g[3] - g[1]) * 64.0f;
        // Rounding could give 64 just inside the far edge. The next index is clamped too, so in
        // the last cell both ends are the same point and the slope across it is zero.
        const unsigned i = std::min(MathFloorToUnsigned(u), WATER_N - 1);
        const unsigned j = std::min(MathFloorToUnsigned(v), WATER_N - 1);
        const unsigned i1 = std::min(i + 1, WATER_N - 1), j1 = std::min(j + 1, WATER_N - 1);
        const float fx = u - static_cast<float>(i), fy = v - static_cast<float>(j);
        auto z = [&p](unsigned c, unsigned r) {
            return WaterGridHeight(p.h, p.attenuation, p.attenuationVertex, p.ox, p.oy, c, r);
        };
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        const float zNear = lerp(z(i, j), z(i1, j), fx), zFar = lerp(z(i, j1), z(i1, j1), fx);
        *position = {point.x, point.y, lerp(zNear, zFar, fy)};
        // Dividing by 48, half a 96-unit cell, gives twice the slope, which the z of -2 matches. A
        // z difference of 96 across a cell gives gx = 2, a length of sqrt(8) and a normal of
        // 0.707, 0, -0.707.
        const float gx = (lerp(z(i1, j), z(i1, j1), fy) - lerp(z(i, j), z(i, j1), fy)) / 48.0f;
        const float gy = (zFar - zNear) / 48.0f;
        const float inv = 1.0f / std::sqrt(gx * gx + gy * gy + 4.0f);
        *normal = {gx * inv, gy * inv, -2.0f * inv};
        return;
    }
    *position = {point.x, point.y, 0};
    *normal = {0, 0, -1};
}

// ---- registration ----

IMapModule* WaterCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    (void)pack;
    auto* water = MemNew<CWater>(MemCategoryGetMapWater(), map);
    // This reference is the one that WaterDestroy gives back; the object outlives that call if
    // others still hold it.
    water->AddRef();
    return water;
}

void WaterDestroy(IMapModule* module) { static_cast<CWater*>(module)->Release(); }

namespace {
// Reads none of its arguments and reports success.
bool WaterStrip(const uint32_t*, IPackFile*, IPackFile*) { return true; }
}  // namespace

const MapModuleInfo WATER_MODULE_INFO = {
    MAP_MODULE_WATER,
    u"Water",
    0x3,
    {MapModuleBit(MAP_MODULE_PARAMS), MapModuleBit(MAP_MODULE_OCCLUSION) | MapModuleBit(MAP_MODULE_PARAMS), ~0u},
    WaterCreate,
    WaterDestroy,
    WaterStrip};
