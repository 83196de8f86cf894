// The memory behind clouds: one block per cloud, its id, its release after
// every job that may still use it, and the module's job group.

#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Services/IdMgr/IdMgr.h"
#include "Services/JobManager/JobManager.h"

namespace {

constexpr uint32_t JOB_THREAD_SEED = 0;  // ThreadRandomSeed adds 897932384

struct CloudModule {
    // Stays null until GrCloudJobsStart finds job threads.
    JmGroup* group = nullptr;
    TArray<GrCloudData*> released{64};
    // Blocks are released by cloud destructors, which may run on the render
    // thread when it drops the last reference: the allocator locks.
    IdMgr ids{1};
    CCriticalSection releasedLock;
    // Raised by GrCloudDataCreate and lowered by the flush, so a queued block still counts.
    uint32_t liveBlocks = 0;
};

CloudModule& CloudModuleState() {
    static CloudModule s_module;
    return s_module;
}

// Copied into the job's own storage. The block and the lock are held by pointer and must outlive
// the job, while the bone and obstacle arrays are the job's to free.
struct AdvanceJobData {
    GrCloudData* data;
    CCriticalSection* lock;
    GrCloudBoneBuffer bones;
    GrCloudObstacleBuffer obstacles;
    Coord3f windDir;
    float windSpeed;
    float dt;
    uint32_t seed;
};

// Where each part of a block starts; every part 16-byte aligned.
struct BlockLayout {
    size_t params, emitters, advance, render, size;
};

// Adds 15 and clears the low four bits: 40 becomes 48, and 48 stays 48.
constexpr size_t Align16(size_t offset) { return (offset + 15) & ~size_t{15}; }

BlockLayout Layout(uint32_t capacity) {
    BlockLayout layout;
    layout.params = Align16(sizeof(GrCloudData));
    layout.emitters = Align16(layout.params + sizeof(GrCloudParams));
    layout.advance = Align16(layout.emitters + capacity * sizeof(GrCloudEmitterRecord));
    layout.render = Align16(layout.advance + capacity * sizeof(GrCloudAdvanceRecord));
    // The end is left unrounded, so it falls right behind the last render record, which
    // GrCloudDataCreate asserts.
    layout.size = layout.render + capacity * sizeof(GrCloudRenderRecord);
    return layout;
}

// Walks the full capacity, used slots or not, and frees what was allocated apart from the block.
// It reads the records inside the block, so it must run before the block is freed.
void FreeSlots(GrCloudData* data) {
    for (uint32_t i = 0; i < data->emitterCapacity; ++i) {
        GrCloudEmitterRecord& emitter = data->emitters[i];
        MEM_FREE(emitter.render->flipbook);
        MEM_FREE(emitter.render->opacityTable);
        MEM_FREE(emitter.render->scaleTable);
        GrCloudParticlesFree(&emitter.particles);
    }
}

void AdvanceJobProc(JmJob* job) {
    ThreadRandomSeed(JOB_THREAD_SEED);
    AdvanceJobData& args = *job->Data<AdvanceJobData>();
    {
        // The step and its finished flag share one hold of the lock, so another holder sees both
        // or neither.
        CCriticalSectionScope scope(*args.lock);
        CRandom random(args.seed);
        GrCloudStepArgs step{args.dt, args.windDir, args.windSpeed, &args.obstacles, &args.bones, &random, false, true};
        GrCloudStep(args.data, step);
        args.data->flags |= GR_CLOUD_DATA_ADVANCED;
    }
    MEM_FREE(args.bones.segments);
    MEM_FREE(args.obstacles.buffer);
}

}  // namespace

void GrCloudParticlesReserve(GrCloudParticles* particles, uint32_t capacity, uint32_t keep) {
    ASSERTMSG(keep <= capacity, "keep <= capacity");
    // Rounds up to whole groups; if a group held 4 particles, 9 would need (9 + 3) / 4 = 3 groups.
    const size_t groups = (size_t{capacity} + GR_CLOUD_LANES - 1) / GR_CLOUD_LANES;
    GrCloudParticles next{static_cast<float*>(MemAlloc(5, groups * GR_CLOUD_GROUP_FLOATS * sizeof(float), 16, true,
                                                       __FILE__, __LINE__, MemCategoryGetGrCloud()))};
    if (particles->groups) {
        // Copies whole groups, including lanes past keep in the last one. The old storage must
        // hold at least keep particles, and keep <= capacity bounds the copy within the new
        // storage.
        const size_t whole = (size_t{keep} + GR_CLOUD_LANES - 1) / GR_CLOUD_LANES;
        std::memcpy(next.groups, particles->groups, whole * GR_CLOUD_GROUP_FLOATS * sizeof(float));
        GrCloudParticlesFree(particles);
    }
    *particles = next;
}

void GrCloudParticlesFree(GrCloudParticles* particles) {
    MEM_FREE(particles->groups);
    // A null pointer tells a later GrCloudParticlesReserve that there is nothing to copy.
    particles->groups = nullptr;
}

GrCloudData* GrCloudDataCreate(uint32_t emitterCapacity, uint32_t fvf) {
    ASSERTMSG(fvf != 0, "fvf != 0");
    // The capacity is stored in 16 bits below, where 65536 would become 0.
    ASSERTMSG(emitterCapacity <= 0xFFFF, "emitterCapacity <= 0xFFFF");
    const BlockLayout layout = Layout(emitterCapacity);
    auto* base = static_cast<std::byte*>(
        MemAlloc(5, layout.size, 16, true, __FILE__, __LINE__, MemCategoryGetGrCloud()));
    auto* data = reinterpret_cast<GrCloudData*>(base);
    data->params = reinterpret_cast<GrCloudParams*>(base + layout.params);
    data->emitters = reinterpret_cast<GrCloudEmitterRecord*>(base + layout.emitters);
    auto* advance = reinterpret_cast<GrCloudAdvanceRecord*>(base + layout.advance);
    auto* render = reinterpret_cast<GrCloudRenderRecord*>(base + layout.render);
    ASSERTMSG(base + layout.size == reinterpret_cast<std::byte*>(render + emitterCapacity),
              "(byte *)cloud + cloudSize == (byte *)(render + emitterCapacity)");
    data->fvf = fvf;
    data->emitterCapacity = static_cast<uint16_t>(emitterCapacity);
    // Given back in the flush and not when the block is queued, so the id stays taken while a job
    // may still use the block.
    data->id = CloudModuleState().ids.Alloc();
    for (uint32_t i = 0; i < emitterCapacity; ++i) {
        data->emitters[i].advance = advance + i;
        data->emitters[i].render = render + i;
    }
    ++CloudModuleState().liveBlocks;
    return data;
}

// Only queues; the memory lives until GrCloudFlushReleased. A null entry is skipped there.
void GrCloudWinQueueRelease(GrCloudData* data) {
    CCriticalSectionScope scope(CloudModuleState().releasedLock);
    CloudModuleState().released.Add(data);
}

void GrCloudJoinJobs() {
    if (CloudModuleState().group && JmGetThreadCount())
        JmGroupWait(CloudModuleState().group);
}

void GrCloudWaitJob(GrCloudData* data) {
    if (data && data->job && JmGetThreadCount())
        JmJobWait(data->job);
}

void GrCloudFlushReleased() {
    // Waits before taking releasedLock, so other threads can go on queueing blocks meanwhile.
    GrCloudJoinJobs();
    CloudModule& module = CloudModuleState();
    CCriticalSectionScope scope(module.releasedLock);
    for (GrCloudData* data : module.released) {
        if (!data)
            continue;
        FreeSlots(data);
        // The job and id are read from the block, so the block itself goes last.
        if (data->job)
            JmJobFree(data->job);
        module.ids.Release(data->id);
        MEM_FREE(data);
        --module.liveBlocks;
    }
    module.released.SetCount(0);
}

void GrCloudWinSubmitJob(GrCloudData* data, const Coord3f& windDir, float dt, float windSpeed,
                             const GrCloudObstacleBuffer& obstacles, const GrCloudBoneBuffer& bones,
                             CCriticalSection* lock, uint32_t seed) {
    ASSERTMSG(CloudModuleState().group, "the cloud job group");
    // One job object serves all submissions of a block, so its previous run must be over before
    // the reset.
    if (!data->job)
        data->job = JmJobAlloc();
    JmJobReset(data->job, &AdvanceJobProc, 0);
    *data->job->Data<AdvanceJobData>() = AdvanceJobData{data, lock, bones, obstacles, windDir, windSpeed, dt, seed};
    // Added last, because the job may start at once and needs its data in place.
    JmGroupAddJob(CloudModuleState().group, data->job);
}

bool GrCloudJobsAvailable() { return CloudModuleState().group && JmGetThreadCount(); }

void GrCloudJobsStart() {
    ThreadRandomSeed(0);
    // A repeated start keeps the existing group.
    if (!CloudModuleState().group && JmGetThreadCount())
        CloudModuleState().group = JmGroupCreate();
}

void GrCloudJobsStop() {
    GrCloudFlushReleased();
    CloudModule& module = CloudModuleState();
    // A manager stopped before the device took its groups with it.
    if (module.group && JmGetThreadCount())
        JmGroupWaitAndFree(module.group);
    // With the group null, later joins return at once and GrCloudJobsAvailable answers false.
    module.group = nullptr;
}

uint32_t GrCloudLiveBlockCount() { return CloudModuleState().liveBlocks; }
