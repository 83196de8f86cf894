/*
 * Builds particle clouds, stores their emitter settings and evaluates the curves that particles
 * follow over their life. A definition is converted into two records per emitter, one for
 * advancing and one for drawing, with minimum and maximum pairs turned into base and range. The
 * owner creates a cloud, adds emitters, then gives each one its frame through
 * GrCloudSetEmitterTransform, which decides whether it is active and reserves its particle slots.
 * The cloud's data is shared with a possible pending job, so functions that touch it first go
 * through CloudCheck, which waits for that job. Curves are either baked into 32-byte tables or
 * chosen by preset number.
 */
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/Cloud/GrCloudMath.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Model/GrModel.h"

namespace {

constexpr uint32_t SUPPORTED_FVF =
    GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TANGENT | GR_FVF_BITANGENT | GR_FVF_TEXCOORD_BITS;
// Pins the mask's value, so a change to one of the GR_FVF_ constants stops the build here instead
// of silently changing which formats GrCloudCreate accepts.
static_assert(SUPPORTED_FVF == 0xFF79);

// Turns (minimum, maximum) into a base and a width, so a draw is base plus a fraction of range:
// (2, 5) becomes base 2, range 3. Code that needs the maximum again has to add the two.
GrCloudRange CloudPairRange(const GrCloudPair& pair) { return {pair.minimum, pair.maximum - pair.minimum}; }

// The period is used as a divisor in ReserveParticles and as the fmod modulus in
// GrCloudSetEmitter, so zero must not be stored: 0 becomes 1e-6 and 5000 becomes 1000.
float ClampPeriod(float period) { return GrCloudClamp(period, GR_CLOUD_PERIOD_MIN, GR_CLOUD_PERIOD_MAX); }

// A colour channel in 0..1 to its byte; out-of-range values saturate.
uint32_t ColorByte(float value) { return GrCloudFloor(value * 255.0f) & 0xFF; }

// The input is ordered red, green, blue, alpha, while the result holds blue in the lowest byte and
// alpha in the highest. Opaque red {1, 0, 0, 1} gives 0xFFFF0000.
uint32_t PackColor(const float rgba[4]) {
    return ColorByte(rgba[2]) | ColorByte(rgba[1]) << 8 | ColorByte(rgba[0]) << 16 | ColorByte(rgba[3]) << 24;
}

// Pointer and length are cleared together, so a record never keeps a length for a table that is
// gone.
void FreeTable(uint8_t** table, uint16_t* length) {
    MEM_FREE(*table);
    *table = nullptr;
    *length = 0;
}

// Reads the emitter index a setter names.
GrCloudEmitterRecord& CloudEmitterAt(GrCloud* cloud, uint32_t index) {
    // The bound is the capacity, not the number of emitters added so far, so an index that has not
    // been added yet also passes.
    ASSERTMSG(index < cloud->m_cloudData->emitterCapacity, "emitterIndex < m_cloudData->emitterCapacity");
    return cloud->m_cloudData->emitters[index];
}

void SetCurve(GrCloud* cloud, uint32_t index, uint32_t mode, uint32_t keyCount, const GrCloudCurveKey* keys,
              bool opacity) {
    GrCloudRenderRecord& render = *CloudEmitterAt(cloud, index).render;
    uint8_t** table = opacity ? &render.opacityTable : &render.scaleTable;
    uint16_t* length = opacity ? &render.opacityTableLength : &render.scaleTableLength;
    // The old table goes before the keys are looked at. A call with no keys is therefore the way
    // to remove a curve, and a refused call removes it too.
    FreeTable(table, length);
    // A key count without keys is refused: nothing to bake.
    if (!DATA_CHECK_OK(!keyCount || keys, "cloud: %u curve keys without an array", keyCount) || !keyCount)
        return;
    *table = static_cast<uint8_t*>(MEM_ALLOC(32, MemCategoryGetGrCloud()));
    // Fills exactly 32 bytes, which must agree with both the allocation above and the length
    // stored below. The keys are only read here, so the caller may drop them afterwards.
    GrCloudBakeCurve(mode, keyCount, keys, *table);
    *length = 32;
}

// A preset number outside the table is logged and replaced by preset 0, so the stored number is
// always a valid one.
uint32_t CheckedPreset(uint32_t preset) {
    return DATA_CHECK_OK(preset < GR_CLOUD_CURVE_PRESETS, "cloud: curve preset %u", preset) ? preset : 0;
}

}  // namespace

// The job path's data belongs to the job until it is done. A cloud may go
// on any thread: it waits for its own job only, never on the module's
// group, which the thread that adds the jobs waits on and reuses.
static void JoinPendingJob(GrCloud* cloud) {
    if (cloud->m_jobPending) {
        GrCloudWaitJob(cloud->m_cloudData);
        // Cleared only after the wait, so later calls return at once until another job is marked
        // pending.
        cloud->m_jobPending = false;
    }
}

GrCloud::~GrCloud() {
    // Must come first: the job may still be using m_cloudData, which the next line gives up.
    JoinPendingJob(this);
    GrCloudWinQueueRelease(m_cloudData);
    // Pairs with the AddRef in GrCloudAddObstacle. An obstacle added twice is in the list twice
    // and is released twice.
    for (IGrObstacle* obstacle : m_obstacles)
        obstacle->Release();
}

GrCloud* GrCloudCreate(const Coord3f& acceleration, const Coord3f& velocity, float drag, uint32_t fvf,
                       uint32_t emitterCapacity) {
    // The checks come before the allocation, so a refused format or capacity returns null with
    // nothing to undo.
    DATA_CHECK(!(fvf & ~SUPPORTED_FVF), nullptr, "cloud: vertex format 0x%x", fvf);
    DATA_CHECK(fvf & GR_FVF_POSITION, nullptr, "cloud: vertex format 0x%x without positions", fvf);
    // The negations reduce each masked bit to true or false so that they can be compared: tangents
    // and bitangents must be asked for together or not at all.
    DATA_CHECK(!(fvf & GR_FVF_TANGENT) == !(fvf & GR_FVF_BITANGENT), nullptr, "cloud: vertex format 0x%x", fvf);
    DATA_CHECK(emitterCapacity <= 0xFFFF, nullptr, "cloud: %u emitters", emitterCapacity);
    auto* cloud = MemNew<GrCloud>(MemCategoryGetUncategorized());
    // This reference is the one handed to the caller with the returned pointer.
    cloud->AddRef();
    cloud->m_cloudData = GrCloudDataCreate(emitterCapacity, fvf);
    GrCloudParams& params = *cloud->m_cloudData->params;
    params.acceleration = acceleration;
    params.velocity = velocity;
    params.drag = drag;
    GrDynasetClearBounds(cloud);
    return cloud;
}

GrDynaset* GrCloudAsDynaset(GrCloud* cloud) { return cloud; }

// The common entry step: checks the object's type and waits for its pending job, so the caller can
// then read and write m_cloudData without racing that job. New functions that touch the data need
// to start here as well.
static GrCloud* CloudCheck(GrCloud* cloud) {
    IGrIdCast(cloud, DDI_ID_DYNASET);
    JoinPendingJob(cloud);
    return cloud;
}

uint32_t GrCloudAddEmitter(GrCloud* cloud, const GrCloudEmitterData& data) {
    GrCloudData* cloudData = CloudCheck(cloud)->m_cloudData;
    const uint32_t index = cloudData->emitterCount;
    ASSERTMSG(index < cloudData->emitterCapacity, "index < m_cloudData->emitterCapacity");
    // The count is raised before the record is filled. GrCloudSetEmitter accepts the index either
    // way, because it checks against the capacity.
    ++cloudData->emitterCount;
    GrCloudEmitterRecord& emitter = cloudData->emitters[index];
    emitter.world.SetIdentity();
    emitter.inverse.SetIdentity();
    GrCloudSetEmitter(cloud, index, data);
    // The transform is stored here and not in GrCloudSetEmitter, so reloading a definition keeps
    // the one given when the emitter was added. Only the pointer is kept: the matrix must outlive
    // its use by the emitter.
    emitter.transform = data.transform;
    // The obstacle sources belong to the whole cloud: each added emitter can switch a source on,
    // and none switches one off.
    if (data.flags & GR_CLOUD_PARTICLE_COLLIDE_CLOUD)
        cloudData->params->obstacleSources |= GR_CLOUD_OBSTACLES_CLOUD;
    if (data.flags & GR_CLOUD_PARTICLE_COLLIDE_CALLER)
        cloudData->params->obstacleSources |= GR_CLOUD_OBSTACLES_CALLER;
    if (data.flags & GR_CLOUD_PARTICLE_COLLIDE_SCENE)
        cloudData->params->obstacleSources |= GR_CLOUD_OBSTACLES_SCENE;
    return index;
}

void GrCloudSetEmitter(GrCloud* cloud, uint32_t index, const GrCloudEmitterData& d) {
    GrCloudEmitterRecord& emitter = CloudEmitterAt(CloudCheck(cloud), index);
    GrCloudAdvanceRecord& a = *emitter.advance;
    // A bad period is only logged here; the clamp below makes it usable and the emitter is still
    // loaded.
    DATA_CHECK_OK(d.spawnPeriod > 0, "cloud: spawn period %g clamped", static_cast<double>(d.spawnPeriod));
    a.windInfluence = d.windInfluence / 100.0f;
    a.spawnProbability = d.spawnProbability * 0.01f;
    a.spawnPeriod = ClampPeriod(d.spawnPeriod);
    DATA_CHECK_OK(d.spawnShape < GR_CLOUD_SPAWN_SHAPES, "cloud: no spawn shape %u: the emitter spawns nothing",
                  d.spawnShape);
    a.spawnShape = d.spawnShape;
    a.drag = d.drag;
    a.rotationDrag = d.rotationDrag;
    a.spawnWindSpeed = d.spawnWindSpeed;
    a.spawnWindEmit = d.spawnWindEmit;
    a.spawnGroupSize = CloudPairRange(d.spawnGroupSize);
    a.spawnRadius = CloudPairRange(d.spawnRadius);
    a.lifetime = CloudPairRange(d.lifetime);
    for (unsigned i = 0; i < 4; ++i) {
        a.accelerationDraw[i] = CloudPairRange(d.acceleration[i]);
        a.velocityDraw[i] = CloudPairRange(d.velocity[i]);
    }
    a.accelerationDistSpeed = CloudPairRange(d.accelerationDistSpeed);
    a.accelerationDistRange = CloudPairRange(d.accelerationDistRange);
    a.velocityDistSpeed = CloudPairRange(d.velocityDistSpeed);
    a.velocityDistRange = CloudPairRange(d.velocityDistRange);
    a.velocityInherit = CloudPairRange(d.velocityInherit);
    a.rotationInitial = CloudPairRange(d.rotationInitial);
    a.rotationChange = CloudPairRange(d.rotationChange);
    for (unsigned i = 0; i < 2; ++i) {
        a.scaleInitial[i] = CloudPairRange(d.scaleInitial[i]);
        a.scaleChange[i] = CloudPairRange(d.scaleChange[i]);
    }
    a.curl = d.curl;
    a.curlQuality = d.curlQuality;
    a.fieldScale = d.fieldScale;
    a.curlFlags = d.curlFlags;
    a.vortexSize = d.vortexSize;
    a.ageScale = 1.0f;
    // Carries the running timer into the new period, which must already be stored above. A timer
    // of 0.7 with a new period of 0.25 goes on from 0.2 instead of owing several spawns.
    a.spawnTimer = std::fmod(a.spawnTimer, a.spawnPeriod);

    GrCloudRenderRecord& r = *emitter.render;
    r.texRect[0] = d.texCoordRect[0];
    // The vertical axis is flipped, and the two v values swap places so that the smaller stays
    // first: {0, 0.25, 0.5, 1} becomes {0, 0, 0.5, 0.75}.
    r.texRect[1] = 1.0f - d.texCoordRect[3];
    r.texRect[2] = d.texCoordRect[2];
    r.texRect[3] = 1.0f - d.texCoordRect[1];
    for (float& multiplier : r.colorMultiplier)
        multiplier = 1.0f;
    r.sizeMultiplier = 1.0f;
    r.alignmentDir = d.alignmentDir;
    // A direction too short to normalize becomes exactly zero, so the record holds either a unit
    // vector or none.
    if (!r.alignmentDir.Normalize(1e-6f))
        r.alignmentDir = {0, 0, 0};
    r.colorPeriod = d.colorPeriod;
    r.colorFalloff = d.colorFalloff;
    r.offset = d.offset;
    r.alignmentType = d.alignmentType;
    r.colorBegin = PackColor(d.colorBegin);
    r.colorEnd = PackColor(d.colorEnd);
    // These bits mark channels whose multiplier differs from 1. They are cleared because the
    // multipliers were just reset to 1, and the two must agree.
    emitter.state &= ~(GR_CLOUD_EMITTER_RED | GR_CLOUD_EMITTER_GREEN | GR_CLOUD_EMITTER_BLUE | GR_CLOUD_EMITTER_ALPHA);

    // Replaces the whole flag word, including the random-start bit that GrCloudSetFlipbook keeps
    // in it. After a reload that bit is whatever the definition says until the flipbook is set
    // again.
    emitter.particleFlags = d.flags;
    emitter.emitterFlags = d.emitterFlags;
    emitter.affinity = d.affinity;
    // Marking a burst emitter inactive makes the next activating GrCloudSetEmitterTransform see a
    // change from inactive to active, which is what arms the burst.
    if (d.emitterFlags & GR_CLOUD_EMITTER_BURST)
        emitter.state |= GR_CLOUD_EMITTER_INACTIVE;
}

void GrCloudTranslateEmitter(GrCloud* cloud, uint32_t index, const Coord3f& offset) {
    GrCloudEmitterRecord& emitter = CloudEmitterAt(CloudCheck(cloud), index);
    Coord3f move = offset;
    // Local-space particles store positions in the emitter's frame, so the world offset is
    // converted with the inverse from the last GrCloudSetEmitterTransform.
    if (emitter.particleFlags & GR_CLOUD_PARTICLE_LOCAL_SPACE)
        move = MathTransformVector(emitter.inverse, offset);
    const GrCloudParticles particles = emitter.particles;
    for (uint32_t i = 0; i < emitter.particleCount; ++i)
        particles.SetVector(GR_CLOUD_FIELD_POSITION, i, particles.Vector(GR_CLOUD_FIELD_POSITION, i) + move);
}

void GrCloudSetFlipbook(GrCloud* cloud, uint32_t index, bool randomStart, uint32_t columns, uint32_t rows,
                        uint32_t start, uint32_t count, float fps) {
    GrCloudEmitterRecord& emitter = CloudEmitterAt(CloudCheck(cloud), index);
    // A reference to the record's own pointer, so the assignments below update the record itself.
    GrCloudFlipbook*& flipbook = emitter.render->flipbook;
    // A grid with no cells or a single cell has nothing to animate and removes the flipbook. The
    // random-start bit is left as it was on this path.
    if (!columns || !rows || (columns == 1 && rows == 1)) {
        MEM_FREE(flipbook);
        flipbook = nullptr;
        return;
    }
    // An existing block is reused; its contents are fully overwritten at the end.
    if (!flipbook)
        flipbook = static_cast<GrCloudFlipbook*>(MEM_ALLOC(sizeof(GrCloudFlipbook), MemCategoryGetGrCloud()));
    if (randomStart)
        emitter.particleFlags |= GR_CLOUD_PARTICLE_FLIPBOOK_RANDOM;
    else
        emitter.particleFlags &= ~GR_CLOUD_PARTICLE_FLIPBOOK_RANDOM;
    *flipbook = GrCloudFlipbook{columns, rows, start, count, fps};
}

void GrCloudSetOpacityCurve(GrCloud* cloud, uint32_t index, uint32_t mode, uint32_t keyCount,
                            const GrCloudCurveKey* keys) {
    SetCurve(CloudCheck(cloud), index, mode, keyCount, keys, true);
}

void GrCloudSetScaleCurve(GrCloud* cloud, uint32_t index, uint32_t mode, uint32_t keyCount, const GrCloudCurveKey* keys) {
    SetCurve(CloudCheck(cloud), index, mode, keyCount, keys, false);
}

void GrCloudSetOpacityPreset(GrCloud* cloud, uint32_t index, uint32_t preset) {
    GrCloudRenderRecord& render = *CloudEmitterAt(CloudCheck(cloud), index).render;
    // Choosing a preset discards the baked curve. The reverse does not hold: SetCurve leaves the
    // preset number in place.
    FreeTable(&render.opacityTable, &render.opacityTableLength);
    render.opacityPreset = CheckedPreset(preset);
}

void GrCloudSetScalePreset(GrCloud* cloud, uint32_t index, uint32_t preset) {
    GrCloudRenderRecord& render = *CloudEmitterAt(CloudCheck(cloud), index).render;
    FreeTable(&render.scaleTable, &render.scaleTableLength);
    render.scalePreset = CheckedPreset(preset);
}

void GrCloudSetEmitterProperties(GrCloud* cloud, uint32_t index, const GrCloudEmitterProperties& p) {
    if (index >= CloudCheck(cloud)->m_cloudData->emitterCapacity)
        return;
    GrCloudEmitterRecord& emitter = cloud->m_cloudData->emitters[index];
    GrCloudAdvanceRecord& a = *emitter.advance;
    GrCloudRenderRecord& r = *emitter.render;
    // Animated values come from model files: a scale that is not positive is
    // logged and left out.
    if (p.ageScale && DATA_CHECK_OK(*p.ageScale > 0.0f, "cloud: age scale %g", static_cast<double>(*p.ageScale)))
        a.ageScale = *p.ageScale;
    const float* const channels[4] = {p.red, p.green, p.blue, p.alpha};
    for (unsigned i = 0; i < 4; ++i) {
        if (!channels[i])
            continue;
        // The multiplier and its state bit are updated together. The bit is found by shifting,
        // which relies on the red, green, blue and alpha bits being consecutive in that order.
        r.colorMultiplier[i] = *channels[i];
        const uint32_t bit = GR_CLOUD_EMITTER_RED << i;
        if (std::fabs(*channels[i] - 1.0f) >= 1e-6f)
            emitter.state |= bit;
        else
            emitter.state &= ~bit;
    }
    // Without a flipbook the rate has nowhere to go and is dropped, so the flipbook has to be set
    // first.
    if (p.flipbookFps && r.flipbook)
        r.flipbook->fps = *p.flipbookFps;
    if (p.spawnPeriod && !(emitter.emitterFlags & GR_CLOUD_EMITTER_BURST))
        a.spawnPeriod = ClampPeriod(*p.spawnPeriod);
    // The maximum is applied before the minimum, and each keeps the other end fixed. From 1..4, a
    // new maximum of 6 gives base 1, range 5; a new minimum of 2 then gives base 2, range 4, which
    // is 2..6.
    if (p.spawnRadiusMax)
        a.spawnRadius.range = *p.spawnRadiusMax - a.spawnRadius.base;
    if (p.spawnRadiusMin) {
        const float maximum = a.spawnRadius.base + a.spawnRadius.range;
        a.spawnRadius = {*p.spawnRadiusMin, maximum - *p.spawnRadiusMin};
    }
    if (p.sizeMultiplier)
        r.sizeMultiplier = *p.sizeMultiplier;
}

// Slots for what the emitter can have alive at once; never shrinks. The
// whole cloud stays within GR_CLOUD_MAX_PARTICLES.
static void ReserveParticles(GrCloudData* data, GrCloudEmitterRecord& emitter) {
    // Estimates the live count as spawns per lifetime times the largest group. A lifetime of up to
    // 2 seconds, a period of 0.1 and groups of up to 3 need 2 / 0.1 * 3 = 60 slots. A burst needs
    // only one group.
    const GrCloudAdvanceRecord& a = *emitter.advance;
    const float groupMax = a.spawnGroupSize.base + a.spawnGroupSize.range;
    float n;
    if (emitter.emitterFlags & GR_CLOUD_EMITTER_BURST) {
        n = groupMax;
    } else {
        const float w = (emitter.particleFlags & GR_CLOUD_PARTICLE_WIND_AGES) ? 1.0f + a.spawnWindSpeed.maximum / 1000.0f
                                                                              : 1.0f;
        // Speed or wind emission can only raise the estimate; a factor below 1 is ignored.
        float e = 1.0f;
        const float emitMax = std::fmax(a.spawnWindEmit.minimum, a.spawnWindEmit.maximum);
        if ((emitter.emitterFlags & (GR_CLOUD_EMITTER_SPEED_EMISSION | GR_CLOUD_EMITTER_WIND_EMISSION)) &&
            emitMax >= 1.0f)
            e = emitMax;
        n = (a.lifetime.base + a.lifetime.range) * a.ageScale / (a.spawnPeriod * w) * groupMax * e;
    }
    // Sums what the other emitters have reserved, not what they have alive, so the reservations
    // together stay within the limit.
    uint32_t others = 0;
    for (uint32_t i = 0; i < data->emitterCount; ++i)
        others += &data->emitters[i] == &emitter ? 0 : data->emitters[i].advance->maxParticleCount;
    const uint32_t budget = others < GR_CLOUD_MAX_PARTICLES ? GR_CLOUD_MAX_PARTICLES - others : 0;
    // With 16000 slots reserved elsewhere the budget is 383, so a wish for 500 is cut to 383. The
    // next step raises it again if more particles than that are already alive, since those must
    // keep their slots.
    uint32_t wanted = static_cast<uint32_t>(MathRoundToInt(GrCloudClamp(n, 0.0f, GR_CLOUD_MAX_PARTICLES)));
    wanted = wanted < budget ? wanted : budget;
    wanted = wanted > emitter.particleCount ? wanted : emitter.particleCount;
    if (wanted <= a.maxParticleCount)
        return;
    ASSERTMSG(wanted >= emitter.particleCount, "particlesPossible >= emitter.particleCount");
    // The live count is passed along with the new size because existing particles have to survive
    // the growth.
    GrCloudParticlesReserve(&emitter.particles, wanted, emitter.particleCount);
    emitter.advance->maxParticleCount = static_cast<uint16_t>(wanted);
}

// Setting the maximum to zero returns the slots to the cloud's budget and makes the next
// ReserveParticles allocate afresh.
static void FreeParticles(GrCloudEmitterRecord& emitter) {
    ASSERTMSG(!emitter.particleCount, "!emitter.particleCount");
    GrCloudParticlesFree(&emitter.particles);
    emitter.advance->maxParticleCount = 0;
}

// Every test can only veto: the emitter is active when it is enabled, its detail tier matches, the
// time of day fits and its height is allowed. An emitter without tier bits belongs to all tiers,
// and the low-medium bit counts for both low and medium.
static bool DecideActive(const GrCloudEmitterRecord& emitter, const Matrix43& m, uint32_t activity) {
    uint32_t tiers = emitter.emitterFlags & (GR_CLOUD_EMITTER_DETAIL_LOW | GR_CLOUD_EMITTER_DETAIL_LOW_MEDIUM |
                                             GR_CLOUD_EMITTER_DETAIL_MEDIUM | GR_CLOUD_EMITTER_DETAIL_HIGH);
    const bool low = !tiers || (tiers & (GR_CLOUD_EMITTER_DETAIL_LOW | GR_CLOUD_EMITTER_DETAIL_LOW_MEDIUM));
    const bool medium = !tiers || (tiers & (GR_CLOUD_EMITTER_DETAIL_MEDIUM | GR_CLOUD_EMITTER_DETAIL_LOW_MEDIUM));
    const bool high = !tiers || (tiers & GR_CLOUD_EMITTER_DETAIL_HIGH);
    if ((emitter.emitterFlags & GR_CLOUD_EMITTER_DISABLED) || !(activity & GR_CLOUD_ACTIVE_SPAWN))
        return false;
    if (!((high && (activity & GR_CLOUD_ACTIVE_DETAIL_HIGH)) || (medium && (activity & GR_CLOUD_ACTIVE_DETAIL_MEDIUM)) ||
          (low && (activity & GR_CLOUD_ACTIVE_DETAIL_LOW))))
        return false;
    const uint32_t dayNight = emitter.emitterFlags & (GR_CLOUD_EMITTER_NIGHT_ONLY | GR_CLOUD_EMITTER_DAY_ONLY);
    // With both bits set, or neither, the time of day does not matter and the shader constant is
    // not read.
    if (dayNight == GR_CLOUD_EMITTER_NIGHT_ONLY || dayNight == GR_CLOUD_EMITTER_DAY_ONLY) {
        float constant[4] = {};
        GrModelGetGlobalShaderConstant(GR_CLOUD_NIGHT_TOKEN, constant);
        // True when the emitter's wish and the constant disagree: night-only emitters stop at
        // exactly 0, day-only emitters at anything else.
        if ((dayNight == GR_CLOUD_EMITTER_NIGHT_ONLY) == (constant[0] == 0.0f))
            return false;
    }
    const GrCloudAdvanceRecord& a = *emitter.advance;
    if (a.spawnShape != GR_CLOUD_SPAWN_BONES) {
        // The factor is the square root of 2, which reaches the corner of a square whose half side
        // is the spawn radius. With radius 2 the reach is about 2.83, so a frame at z = 3 lies
        // wholly above zero and one at z = 2 does not.
        const float radius =
            std::fmax(a.spawnRadius.base, a.spawnRadius.base + a.spawnRadius.range) * 1.4142135f;
        const float z = m.m[2][3];
        if ((emitter.emitterFlags & GR_CLOUD_EMITTER_KILL_ABOVE_ZERO) && z - radius > 0)
            return false;
        if ((emitter.emitterFlags & GR_CLOUD_EMITTER_KILL_AT_OR_BELOW_ZERO) && z + radius <= 0)
            return false;
    }
    return true;
}

void GrCloudSetEmitterTransform(GrCloud* cloud, uint32_t index, const Matrix43& matrix, uint32_t activity) {
    GrCloudData* data = CloudCheck(cloud)->m_cloudData;
    if (index >= data->emitterCapacity)
        return;
    GrCloudEmitterRecord& emitter = data->emitters[index];
    GrCloudAdvanceRecord& a = *emitter.advance;
    if (DecideActive(emitter, matrix, activity)) {
        // Runs only on the change from inactive to active. The timer starts with a full period
        // already on it, and a burst is armed once per activation rather than every frame.
        if (emitter.state & GR_CLOUD_EMITTER_INACTIVE) {
            a.spawnTimer = a.spawnPeriod;
            if (emitter.emitterFlags & GR_CLOUD_EMITTER_BURST)
                emitter.state |= GR_CLOUD_EMITTER_BURST_PENDING;
        }
        emitter.state &= ~GR_CLOUD_EMITTER_INACTIVE;
        // Repeated on every active frame, because the age scale, period and other inputs of the
        // estimate can change between frames.
        ReserveParticles(data, emitter);
        if (a.spawnShape == GR_CLOUD_SPAWN_BONES)
            data->flags |= GR_CLOUD_DATA_WANT_BONES;
        else if (a.spawnShape == GR_CLOUD_SPAWN_ATTACHED_BONES)
            data->flags |= GR_CLOUD_DATA_WANT_ATTACHED_BONES;
    } else {
        emitter.state |= GR_CLOUD_EMITTER_INACTIVE;
    }
    // Slots are given back only once the last particle has died; until then an inactive emitter
    // keeps them.
    if ((emitter.state & GR_CLOUD_EMITTER_INACTIVE) && !emitter.particleCount && emitter.particles.groups)
        FreeParticles(emitter);
    // Before the first advance there is no earlier frame to compare with, so the position starts
    // at the given matrix with zero velocity. That avoids a false jump from the identity matrix.
    if (!(data->flags & GR_CLOUD_DATA_ADVANCED)) {
        a.previousPosition = GrCloudTranslation(matrix);
        a.velocity = a.previousVelocity = {0, 0, 0};
    } else {
        // Must be read before emitter.world is overwritten below, as it still holds the previous
        // call's frame.
        a.previousPosition = GrCloudTranslation(emitter.world);
    }
    if (emitter.transform)
        MathMatrixMultiply(&emitter.world, *emitter.transform, matrix);
    else
        emitter.world = matrix;
    // An inactive world-space emitter gets the identity and skips the inversion. Local-space
    // emitters always need a real inverse, since GrCloudTranslateEmitter may still move their
    // remaining particles.
    if ((emitter.state & GR_CLOUD_EMITTER_INACTIVE) && !(emitter.particleFlags & GR_CLOUD_PARTICLE_LOCAL_SPACE)) {
        emitter.inverse.SetIdentity();
    } else {
        emitter.inverse = emitter.world;
        emitter.inverse.Invert();
    }
}

// Waits for the pending job before handing out the lock, as the other accessors here do before
// they return their value.
CCriticalSection& GrCloudGetLock(GrCloud* cloud) { return CloudCheck(cloud)->Lock(); }
float GrCloudGetTimeRemaining(GrCloud* cloud) { return CloudCheck(cloud)->m_cloudData->params->timeRemaining; }

void GrCloudAddObstacle(GrCloud* cloud, IGrObstacle* obstacle) {
    CloudCheck(cloud);
    // The reference is held until the cloud's destructor releases it.
    obstacle->AddRef();
    cloud->m_obstacles.Add(obstacle);
}

uint32_t GrCloudGetParticleTotal(GrCloud* cloud) { return CloudCheck(cloud)->m_cloudData->particleTotal; }
GrCloudData* GrCloudGetData(GrCloud* cloud) { return CloudCheck(cloud)->m_cloudData; }

void GrCloudDebugDraw(GrCloud*) {}
void GrCloudDebugDrawSceneObstacles(GrCloud*) {}

float GrCloudEvalCurve(uint32_t mode, float t, uint32_t keyCount, const GrCloudCurveKey* keys) {
    if (!keyCount)
        return 1.0f;
    // Binary search for the first key whose time is greater than t. With keys at 0, 0.5 and 1, t =
    // 0.5 gives k = 2, so the segment starts at the key at 0.5. The keys must be sorted by time.
    uint32_t lo = 0, hi = keyCount;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (keys[mid].time > t)
            hi = mid;
        else
            lo = mid + 1;
    }
    const uint32_t k = lo;
    // At or after the last key the last value holds. Returning here also guarantees that keys[i +
    // 1] exists below.
    if (k == keyCount || keyCount == 1)
        return keys[keyCount - 1].value;
    const uint32_t i = k ? k - 1 : 0;
    const float ta = keys[i].time, ya = keys[i].value, tb = keys[i + 1].time, yb = keys[i + 1].value;
    // Only possible when t lies before the first key, whose value then holds.
    if (t < ta)
        return ya;
    const float f = ta == tb ? 0.0f : (t - ta) / (tb - ta);
    switch (mode) {
    case GR_CLOUD_CURVE_LINEAR:
        return ya + (yb - ya) * f;
    case GR_CLOUD_CURVE_CATMULL_ROM: {
        // The end segments have no outer neighbour, so the segment's own end value stands in. The
        // curve passes through both keys: f = 0 gives ya and f = 1 gives yb.
        const float p = i ? keys[i - 1].value : ya;
        const float q = i + 2 < keyCount ? keys[i + 2].value : yb;
        return 0.5f * ((-p + 3 * ya - 3 * yb + q) * f * f * f + (2 * p - 5 * ya + 4 * yb - q) * f * f + (yb - p) * f) +
               ya;
    }
    case GR_CLOUD_CURVE_STEP:
        return ya;
    default:
        return 1.0f;
    }
}

void GrCloudBakeCurve(uint32_t mode, uint32_t keyCount, const GrCloudCurveKey* keys, uint8_t table[32]) {
    for (uint32_t i = 0; i < 32; ++i) {
        // Dividing by 31 puts the first entry at t = 0 and the last at t = 1. The clamp is needed
        // because a byte holds only 0..1 and a Catmull-Rom curve can overshoot its keys; key
        // values above 1 are cut to 1.
        const float value = GrCloudClamp(GrCloudEvalCurve(mode, static_cast<float>(i) / 31.0f, keyCount, keys), 0, 1);
        table[i] = static_cast<uint8_t>(MathRoundToUnsigned(value * 255.0f));
    }
}

float GrCloudSampleTable(const uint8_t* table, uint32_t length, float t) {
    if (!length)
        return 1.0f;
    const float last = static_cast<float>(length - 1);
    const uint32_t i = GrCloudFloor(t * last);
    if (i > length - 1)
        return 1.0f;
    // Handled apart because there is no next entry to blend with. It also catches a table of
    // length 1, where last is 0 and the division below would fail.
    if (i == length - 1)
        return table[i] / 255.0f;
    // The fraction of the way to the next entry. With 32 entries and t = 0.5, t * last is 15.5, so
    // entries 15 and 16 are mixed half and half.
    const float s = std::fmod(t, 1.0f / last) * last;
    return (table[i] * (1.0f - s) + table[i + 1] * s) / 255.0f;
}

float GrCloudEvalCurvePreset(uint32_t preset, float t) {
    return GrCloudPolynomialPreset(preset < GR_CLOUD_CURVE_PRESETS ? preset : 0, t);
}
