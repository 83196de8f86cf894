// DXT mip jobs: a level made from the blocks of the level above in jobs of
// at most four destination block rows, and the alpha half-range converters.

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/Dxt/ImgDxtMip.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMipInt.h"
#include "Services/JobManager/JobManager.h"

namespace {

constexpr uint32_t ROWS_PER_JOB = 4;

// The arguments are held by value because the job can run after the push has returned. The level
// memory and the complete word are only pointed to, so both must outlive the job.
struct ImgDxtMipJob {
    ImgShrinkArgs args;  // the whole level pair
    uint32_t format;
    uint32_t firstRow;
    uint32_t rows;
    uint32_t* complete;  // set by the chain's last job
};

void ImgDxtMipJobProc(JmJob* job) {
    const ImgDxtMipJob* data = job->Data<ImgDxtMipJob>();
    ImgMipShrinkBlockRows(data->format, data->args, data->firstRow, data->rows);
    // The release store comes after the shrink, so a thread that reads 1 with acquire ordering
    // also sees the blocks this job wrote.
    if (data->complete)
        std::atomic_ref<uint32_t>(*data->complete).store(1, std::memory_order_release);
}

// The profiling label of a push; the hook records nothing in this build.
void ImgDxtMipProfile(const char*) {}

// The two halves meet at 128: HalfUp turns 127 into 254 and 128 into 255, HalfDown turns 128 into
// 0 and 255 into 254.
uint8_t HalfUp(uint8_t a) { return static_cast<uint8_t>(a < 128 ? 2 * a : 255); }
uint8_t HalfDown(uint8_t a) { return static_cast<uint8_t>(a >= 128 ? 2 * (a - 128) : 0); }

}  // namespace

bool ImgDxtMipIsSplit(uint32_t format) {
    return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXT5 || format == GR_FORMAT_DXTL ||
           format == GR_FORMAT_DXTN;
}

unsigned ImgDxtMipCalcJobs(uint32_t sourceHeight) {
    // One block row of the destination covers eight source lines. A height of 256 gives 32 rows
    // and so 8 jobs; a height below 8 still counts as one row.
    const uint32_t rows = sourceHeight >> 3 ? sourceHeight >> 3 : 1;
    return (rows + ROWS_PER_JOB - 1) / ROWS_PER_JOB;
}

unsigned ImgDxtMipCalcChainJobs(unsigned firstLevel, unsigned levelCount, uint32_t sourceHeight,
                                unsigned* countsOut) {
    // Three levels made from a source height of 256 need 8, 4 and 2 jobs, 14 in total. The
    // optional counts are stored by absolute level number, so the array must reach firstLevel +
    // levelCount entries.
    unsigned total = 0;
    for (unsigned i = 0; i < levelCount; ++i) {
        const unsigned jobs = ImgDxtMipCalcJobs(sourceHeight);
        if (countsOut)
            countsOut[firstLevel + i] = jobs;
        total += jobs;
        sourceHeight = sourceHeight >> 1 ? sourceHeight >> 1 : 1;
    }
    return total;
}

// Returns the number of jobs written to jobsOut, which needs room for them. The caller keeps one
// first flag for the whole chain, so the barrier also separates the jobs of successive levels.
unsigned ImgDxtMipPushLevel(uint8_t* const* levels, uint32_t format, Coord2u sourceDims, Coord2u destDims,
                            const uint32_t* pitches, unsigned level, JmGroup* group, JmJob** jobsOut, bool* first, bool isLast,
                            uint32_t* complete) {
    ImgDxtMipProfile("ImgDxtMipPush");
    ASSERT(ImgDxtMipIsSplit(format));
    ASSERT(level);
    // The source is the level above, which is why level 0 is refused and why that level's jobs
    // must finish before these start.
    const ImgShrinkArgs args = {levels[level], pitches[level], destDims,
                                levels[level - 1], pitches[level - 1], sourceDims};
    const uint32_t blockRows = (destDims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
    unsigned pushed = 0;
    for (uint32_t row = 0; row < blockRows; row += ROWS_PER_JOB, ++pushed) {
        // The last job takes what is left: 10 block rows become jobs of 4, 4 and 2.
        const uint32_t rows = blockRows - row < ROWS_PER_JOB ? blockRows - row : ROWS_PER_JOB;
        JmJob* job = JmJobAlloc();
        JmJobReset(job, ImgDxtMipJobProc, 0);
        // Only the job that reaches the bottom row of the chain's final level gets the completion
        // pointer; the others carry null.
        const bool last = isLast && row + rows == blockRows;
        *job->Data<ImgDxtMipJob>() = {args, format, row, rows, last ? complete : nullptr};
        // Each job is a stage of its own: the chain runs strictly in order.
        if (!*first)
            JmGroupAddBarrier(group);
        *first = false;
        JmGroupAddJob(group, job);
        jobsOut[pushed] = job;
    }
    return pushed;
}

void ImgAlphaHalfRangeArgb(uint32_t* pixels, Coord2u dims, bool upperHalf) {
    const size_t count = size_t{dims.x} * dims.y;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t a = static_cast<uint8_t>(pixels[i] >> 24);
        const uint8_t out = upperHalf ? HalfDown(a) : HalfUp(a);
        pixels[i] = (pixels[i] & 0xffffff) | static_cast<uint32_t>(out) << 24;
    }
}

void ImgAlphaHalfRangeDxt5(uint8_t* blocks, Coord2u dims, bool upperHalf) {
    const size_t count = size_t{(dims.x + 3) / 4} * ((dims.y + 3) / 4);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* block = blocks + 16 * i;
        if (!block[0])
            continue;
        // Both curves clip at 128, so moving just the two endpoints would give wrong values in
        // between. All texel alphas are converted and the endpoints chosen anew.
        uint8_t alphas[DXT_TEXELS];
        ImgDxtDecodeAlphaValues(alphas, block);
        for (uint8_t& a : alphas)
            a = upperHalf ? HalfDown(a) : HalfUp(a);
        ImgDxtEncodeAlphaValues(block, alphas);
    }
}
