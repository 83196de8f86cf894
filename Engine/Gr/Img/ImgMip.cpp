// Mipmap generation: the shrinker registry, the chain walk and the split of
// large DXT chains into jobs.

#include "Engine/Gr/Img/ImgMip.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgMipInt.h"
#include "Services/JobManager/JobManager.h"

namespace {

// Hash node for one shrinker. It only points into the static shrinker table, and the key is read
// through that pointer, so the table has to outlive the registry.
struct CImgMipNode {
    const ImgMipShrinker* shrinker;
    THashLink<CImgMipNode> link;
    uint32_t GetKey() const { return shrinker->format; }
};

using CImgMipRegistry = THash<CImgMipNode, uint32_t>;

constinit CImgMipRegistry* s_registry = nullptr;
// Raw storage for the registry: the constructor runs in ImgMipStartup and the destructor is called
// by hand in ImgMipExit. A non-null s_registry doubles as the started flag.
alignas(CImgMipRegistry) unsigned char s_registryStorage[sizeof(CImgMipRegistry)];
constinit CImgMipNode* s_nodes = nullptr;

// Splitting pays off from this many pixels in the last provided level.
constexpr uint64_t SPLIT_MIN_PIXELS = 4096;

void ImgMipExit() {
    if (!s_registry)
        return;
    // The registry goes before the nodes, because its links live inside them.
    s_registry->~CImgMipRegistry();
    s_registry = nullptr;
    MEM_FREE(s_nodes);
    s_nodes = nullptr;
}

const ImgMipShrinker* FindShrinker(uint32_t format) {
    ASSERTMSG(s_registry, "ImgStartup");
    const CImgMipNode* node = s_registry->Find(format);
    return node ? node->shrinker : nullptr;
}

Coord2u Half(Coord2u d) { return {d.x >> 1 ? d.x >> 1 : 1, d.y >> 1 ? d.y >> 1 : 1}; }

// Halves step by step with each side held at 1, so 48 x 5 at level 3 is 6 x 1.
Coord2u LevelDims(Coord2u dims, unsigned level) {
    for (unsigned i = 0; i < level; ++i)
        dims = Half(dims);
    return dims;
}

// Either a null array or a single 0 entry selects the tight pitch, so a caller can give pitches
// for some levels only.
uint32_t PitchOf(const uint32_t* pitches, uint32_t format, uint32_t width, unsigned level) {
    return pitches && pitches[level] ? pitches[level] : ImgCalcPitch(format, width, level);
}

void CheckEntry(uint32_t format, unsigned levelsProvided, unsigned levelsRequested) {
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(levelsProvided);
    ASSERT(levelsProvided <= levelsRequested);
    ASSERT(levelsRequested <= IMG_MAX_LEVELS);
}

// Judged on the level the chain starts from: 64 x 64 reaches 4096 and is split, 64 x 32 is not.
// The product is taken in 64 bits.
bool SplitPath(uint32_t format, Coord2u prevDims) {
    return ImgDxtMipIsSplit(format) && uint64_t{prevDims.x} * prevDims.y >= SPLIT_MIN_PIXELS;
}

void ChainWalk(uint8_t* const* levels, uint32_t format, Coord2u dims, const uint32_t* pitches,
               unsigned levelsProvided, unsigned levelsRequested) {
    const ImgMipShrinker* shrink = FindShrinker(format);
    ASSERT(shrink);
    Coord2u prevDims = LevelDims(dims, levelsProvided - 1);
    // Levels must be made in rising order, since each one reads the level written just before it.
    for (unsigned level = levelsProvided; level < levelsRequested; ++level) {
        const Coord2u nextDims = Half(prevDims);
        if (nextDims.x == prevDims.x && nextDims.y == prevDims.y) {
            // The full chain of a side that is not a power of two can end
            // on two 1 x 1 levels (48: ..., 6, 3, 1, 1): the last one repeats
            // the one above it. Texture files with such sizes reach here.
            std::memcpy(levels[level], levels[level - 1], ImgCalcFormatLevelSize(format, nextDims, 0));
            continue;
        }
        const ImgShrinkArgs args = {levels[level],     PitchOf(pitches, format, dims.x, level), nextDims,
                                    levels[level - 1], PitchOf(pitches, format, dims.x, level - 1), prevDims};
        // A side already at 1 no longer halves, so 8 x 1 to 4 x 1 takes shrinkX and 1 x 8 to 1 x 4
        // takes shrinkY. Equal sizes were handled above, which leaves the assertion to hold here.
        if (nextDims.x < prevDims.x) {
            if (nextDims.y < prevDims.y)
                shrink->shrinkXY(args);
            else
                shrink->shrinkX(args);
        } else {
            ASSERT(prevDims.y > nextDims.y);
            shrink->shrinkY(args);
        }
        prevDims = nextDims;
    }
}

// Pushes every level's jobs; returns the handles written.
unsigned PushSplit(uint8_t* const* levels, uint32_t format, Coord2u dims, const uint32_t* pitches,
                   unsigned levelsProvided, unsigned levelsRequested, JmGroup* group, JmJob** jobs,
                   uint32_t* complete) {
    // Shared by all the pushes: the first one clears it, and from then on jobs are queued behind a
    // barrier, so a level is complete before the next one reads it.
    bool first = true;
    unsigned written = 0;
    Coord2u prevDims = LevelDims(dims, levelsProvided - 1);
    uint32_t levelPitches[IMG_MAX_LEVELS];
    // Filled from level 0 and not from levelsProvided, as the source level's pitch is needed too.
    for (unsigned level = 0; level < levelsRequested; ++level)
        levelPitches[level] = PitchOf(pitches, format, dims.x, level);
    for (unsigned level = levelsProvided; level < levelsRequested; ++level) {
        const Coord2u nextDims = Half(prevDims);
        written += ImgDxtMipPushLevel(levels, format, prevDims, nextDims, levelPitches, level, group, jobs + written,
                                      &first, level + 1 == levelsRequested, complete);
        prevDims = nextDims;
    }
    return written;
}

// The single job of the unsplit asynchronous form.
struct ImgMipJobData {
    // Only the pointer is kept, so the caller's level array has to stay alive until the job has
    // run.
    uint8_t* const* levels;
    uint32_t* complete;
    Coord2u dims;
    uint32_t format;
    uint32_t levelsProvided;
    uint32_t levelsRequested;
    uint32_t hasPitches;
    // A copy of the caller's pitches, used only when hasPitches is set.
    uint32_t pitches[IMG_MAX_LEVELS];
};

void ImgMipJobProc(JmJob* job) {
    const ImgMipJobData* data = job->Data<ImgMipJobData>();
    ChainWalk(data->levels, data->format, data->dims, data->hasPitches ? data->pitches : nullptr,
              data->levelsProvided, data->levelsRequested);
    // The release store comes after the last pixel write, so a thread that reads 1 with acquire
    // order also sees the finished levels.
    if (data->complete)
        std::atomic_ref<uint32_t>(*data->complete).store(1, std::memory_order_release);
}

}  // namespace

void ImgMipStartup() {
    if (s_registry)
        return;
    unsigned count;
    const ImgMipShrinker* shrinkers = ImgMipGetShrinkers(&count);
    s_registry = new (s_registryStorage) CImgMipRegistry();
    // The hash is intrusive and finds the link inside each node by this offset.
    s_registry->Setup(count, static_cast<int>(offsetof(CImgMipNode, link)));
    s_nodes = static_cast<CImgMipNode*>(MEM_ALLOC(sizeof(CImgMipNode) * count, MemCategoryGetGrImg()));
    for (unsigned i = 0; i < count; ++i)
        s_registry->Add(new (&s_nodes[i]) CImgMipNode{&shrinkers[i], {}});
    StartupRegisterExit(ImgMipExit);
}

bool ImgMipHasShrinker(uint32_t format) { return FindShrinker(format) != nullptr; }

void ImgMipGenerate(uint8_t* const* levels, uint32_t format, Coord2u dims, const uint32_t* pitches,
                    unsigned levelsProvided, unsigned levelsRequested, bool useJobs) {
    CheckEntry(format, levelsProvided, levelsRequested);
    const Coord2u prevDims = LevelDims(dims, levelsProvided - 1);
    // Everything that cannot be split runs on the calling thread, as does the whole chain when
    // there are no job threads.
    if (!useJobs || !JmGetThreadCount() || !SplitPath(format, prevDims)) {
        ChainWalk(levels, format, dims, pitches, levelsProvided, levelsRequested);
        return;
    }
    const unsigned total = ImgMipGetJobCount(format, levelsProvided, dims, levelsRequested);
    // A chain with nothing to make has no jobs; asking for one entry then avoids an allocation of
    // 0 bytes.
    auto** jobs = static_cast<JmJob**>(MEM_ALLOC(sizeof(JmJob*) * (total ? total : 1), MemCategoryGetGrImg()));
    JmGroup* group = JmGroupCreate();
    const unsigned written =
        PushSplit(levels, format, dims, pitches, levelsProvided, levelsRequested, group, jobs, nullptr);
    ASSERTMSG(written == total, "currJobs == (jobs + totalJobs)");
    // The handles may be freed only once the group has finished with the jobs.
    JmGroupWaitAndFree(group);
    for (unsigned i = 0; i < written; ++i)
        JmJobFree(jobs[i]);
    MEM_FREE(jobs);
}

unsigned ImgMipGetJobCount(uint32_t format, unsigned levelsProvided, Coord2u dims, unsigned levelsRequested) {
    CheckEntry(format, levelsProvided, levelsRequested);
    const Coord2u prevDims = LevelDims(dims, levelsProvided - 1);
    // The unsplit form counts as one job, matching the single job ImgMipGenerateAsync queues.
    if (!SplitPath(format, prevDims))
        return 1;
    return ImgDxtMipCalcChainJobs(levelsProvided, levelsRequested - levelsProvided, prevDims.y, nullptr);
}

void ImgMipGenerateAsync(uint8_t* const* levels, uint32_t format, Coord2u dims, const uint32_t* pitches,
                         unsigned levelsProvided, unsigned levelsRequested, JmGroup* group, JmJob** jobsOut,
                         unsigned* jobCountOut, uint32_t* completeOut) {
    // Cleared before anything is queued; clearing it later could wipe out the 1 stored by a job
    // that had already finished.
    if (completeOut)
        std::atomic_ref<uint32_t>(*completeOut).store(0, std::memory_order_relaxed);
    CheckEntry(format, levelsProvided, levelsRequested);
    ASSERT(group);
    ASSERT(jobsOut);
    ASSERT(jobCountOut);
    const Coord2u prevDims = LevelDims(dims, levelsProvided - 1);
    if (SplitPath(format, prevDims)) {
        const unsigned total = ImgMipGetJobCount(format, levelsProvided, dims, levelsRequested);
        *jobCountOut = total;
        const unsigned written = PushSplit(levels, format, dims, pitches, levelsProvided, levelsRequested, group,
                                           jobsOut, completeOut);
        ASSERTMSG(written == total, "currJobs == (jobs + totalJobs)");
        // With levelsProvided equal to levelsRequested no job exists to set the flag, so it is set
        // here. The unsplit path needs no such case: its job still runs and stores the flag after
        // an empty walk.
        if (!written && completeOut)
            std::atomic_ref<uint32_t>(*completeOut).store(1, std::memory_order_release);
        return;
    }
    JmJob* job = JmJobAlloc();
    JmJobReset(job, ImgMipJobProc, 0);
    ImgMipJobData* data = job->Data<ImgMipJobData>();
    *data = {levels, completeOut, dims, format, levelsProvided, levelsRequested, pitches != nullptr, {}};
    if (pitches) {
        for (unsigned level = 0; level < levelsRequested; ++level)
            data->pitches[level] = pitches[level];
    }
    // The data is complete before the job is handed over, because it may start from this point on.
    JmGroupAddJob(group, job);
    jobsOut[0] = job;
    *jobCountOut = 1;
}
