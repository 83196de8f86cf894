// Deferred texture operations: uploads, blits, composites and mip
// generation queued on a target until their inputs are ready.

#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/ImgComposite.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Services/JobManager/JobManager.h"

namespace {

// Used as a right or bottom edge meaning "as far as the image goes". Clip cuts it to the source
// size for a blit, and as the destination rectangle of CMipsOp it overlaps every rectangle that is
// not empty.
constexpr uint32_t WHOLE = 0xFFFFFFFF;

// Textures that have operations queued. The CGrTexOp constructor links a target here once, and
// GrTexOpsProcess unlinks it when its queue is empty. The list takes no reference of its own; the
// queued operations hold those.
TListDeclare<CIGrTexture2dData, GR_TEX_OP_TARGET_LINK> s_textureOpTargets;

// Each side is halved once per level and never falls below 1, so 256x4 at level 3 gives 32x1: 4 >>
// 3 is 0 and becomes 1.
Coord2u LevelDims(Coord2u dims, unsigned level) {
    return {dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1};
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: x ranges
// 0..64 and 64..128 give x0 = 64 and x1 = 64, which is false. An empty rectangle overlaps nothing.
bool Overlaps(const ImgRect& a, const ImgRect& b) {
    const uint32_t x0 = a.x0 > b.x0 ? a.x0 : b.x0;
    const uint32_t x1 = a.x1 < b.x1 ? a.x1 : b.x1;
    const uint32_t y0 = a.y0 > b.y0 ? a.y0 : b.y0;
    const uint32_t y1 = a.y1 < b.y1 ? a.y1 : b.y1;
    return x0 < x1 && y0 < y1;
}

// The destination point limited to the destination, and the rectangle's
// right and bottom edges to the source and to the room left; false when
// nothing remains.
bool Clip(Coord2u destDims, Coord2u sourceDims, Coord2u* point, ImgRect* rect) {
    // The point must be limited first, because the room left is computed as destDims minus point
    // in unsigned arithmetic and would wrap if the point lay beyond the edge. A point outside
    // leaves room 0, which ends in an empty rectangle.
    point->x = point->x < destDims.x ? point->x : destDims.x;
    point->y = point->y < destDims.y ? point->y : destDims.y;
    uint32_t x1 = rect->x1 < sourceDims.x ? rect->x1 : sourceDims.x;
    uint32_t y1 = rect->y1 < sourceDims.y ? rect->y1 : sourceDims.y;
    // With a 256 wide destination, a 128 wide source, point x 200 and a rectangle of 0..WHOLE, x1
    // is first cut to 128 and then, as 128 is more than the 56 left, to 56. The test against x0
    // keeps the subtraction from wrapping when the rectangle starts beyond the source.
    if (x1 > rect->x0 && x1 - rect->x0 > destDims.x - point->x)
        x1 = rect->x0 + destDims.x - point->x;
    if (y1 > rect->y0 && y1 - rect->y0 > destDims.y - point->y)
        y1 = rect->y0 + destDims.y - point->y;
    rect->x1 = x1;
    rect->y1 = y1;
    return rect->x1 > rect->x0 && rect->y1 > rect->y0;
}

// Gives the log messages a name to show; a texture without a file name yields an empty string, so
// the buffer is terminated either way.
void SourceName(CIGrTexture2dData* texture, char16_t* buffer, unsigned chars) {
    char16_t name[260] = {};
    if (texture->GetFileName(name, 260))
        GrFileNameInit(name, buffer, chars);
    else
        buffer[0] = 0;
}

// A CPU destination gets memory before its first write; a partial write
// into new memory starts from zeros.
void PrepareDest(CIGrTexture2dData* dest, const ImgRect& rect, int category) {
    ASSERTMSG(dest->m_flags & GR_TEXTURE_CPU_ONLY, "m_flags & GR_TEXTURE_CPU_ONLY");
    ASSERTMSG(!(dest->m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH)),
              "!(m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH))");
    // Existing memory is kept with its pixels, so later blits and composites add to what earlier
    // ones wrote.
    if (dest->m_bits)
        return;
    // The last argument is true when the rectangle's size differs from the destination's. Callers
    // pass the rectangle before Clip has cut it, so one that reaches to WHOLE counts as partial
    // and takes the zeroed path.
    dest->m_bits = GrImageAllocEx(dest->m_format, dest->m_dataDims, dest->m_levels, category, 1,
                                  rect.x1 - rect.x0 != dest->m_dataDims.x || rect.y1 - rect.y0 != dest->m_dataDims.y);
}

// The blit itself: at once, or on a job when it may wait and is large.
void ProcessBlt(CIGrTexture2dData* dest, CIGrTexture2dData* source, Coord2u point, ImgRect rect, uint32_t bltFlags,
                bool wait, int category, JmGroup** groupOut, JmJob** jobOut) {
    ASSERTMSG(!dest->IsDeviceTexture(), "!IsDeviceTexture()");
    // The caller must have checked that the source is ready: CBltOp does so through CanRun and
    // GrTex2dBlt tests it directly. The group and job come back null unless a job was started, and
    // then the caller has to keep them in a CBltOp, which waits for them and frees them.
    ASSERTMSG(!source->IsDeviceTexture() && source->m_bits && source->IsReady(),
              "!source.IsDeviceTexture() && source.m_bits && source.IsReady()");
    *groupOut = nullptr;
    *jobOut = nullptr;
    // This comes before the clipping, so the destination has memory even when the blit turns out
    // to lie outside and copies nothing.
    PrepareDest(dest, rect, category);
    if (!Clip(dest->m_dataDims, source->m_dataDims, &point, &rect)) {
        char16_t name[260];
        SourceName(source, name, 260);
        LogPrintf(LOG_ERROR, u"ProcessBlt(): Source rect entirely outside bounds of file %s", name);
        return;
    }
    // Tested on the clipped values, so a request for 0..WHOLE counts as whole once Clip has cut it
    // to the source size, provided both images have the same dimensions and the point is the
    // origin.
    const bool whole = dest->m_dataDims.x == source->m_dataDims.x && dest->m_dataDims.y == source->m_dataDims.y &&
                       !rect.x0 && !rect.y0 && rect.x1 == source->m_dataDims.x && rect.y1 == source->m_dataDims.y &&
                       !point.x && !point.y;
    // Without workers the caller does the work itself.
    if (!wait && JmGetThreadCount() && ImgBltWantsJob(0, rect)) {
        ImgBltRectArgs args{};
        args.destBits = dest->m_bits;
        args.destFormat = dest->m_format;
        args.destPos = point;
        args.destDims = dest->m_dataDims;
        args.sourceBits = source->m_bits;
        args.sourceFormat = source->m_format;
        args.sourceRect = rect;
        args.sourceDims = source->m_dataDims;
        args.levels = 1;
        args.bltFlags = bltFlags;
        ImgBltJobStart(args, groupOut, jobOut);
        return;
    }
    // A whole copy done here converts every level both textures have, with 9 and 6 levels the
    // first 6. The rectangle path below handles the top level alone.
    if (whole) {
        const unsigned levels = dest->m_levels < source->m_levels ? dest->m_levels : source->m_levels;
        ImgBltConvertLevels(dest->m_bits, dest->m_format, nullptr, source->m_bits, source->m_format, nullptr,
                            dest->m_dataDims, levels, bltFlags, nullptr);
        return;
    }
    ImgBltRect(dest->m_bits, dest->m_format, point, dest->m_dataDims, nullptr, source->m_bits, source->m_format, rect,
               source->m_dataDims, nullptr, 1, bltFlags, nullptr);
}

// A blit that waits for its source, for older overlapping operations, or for a job that is already
// running. It goes through at most two stages: Execute starts the copy, and if that made a job,
// later calls poll it until it is done.
class CBltOp final : public CGrTexOp {
public:
    CBltOp(CIGrTexture2dData* target, CIGrTexture2dData* source, Coord2u point, const ImgRect& rect,
           uint32_t bltFlags, int category, JmGroup* group, JmJob* job)
        : CGrTexOp(target, {point.x, point.y, point.x + (rect.x1 - rect.x0), point.y + (rect.y1 - rect.y0)}),
          m_source(source),
          m_point(point),
          m_rect(rect),
          m_bltFlags(bltFlags),
          m_category(category),
          m_group(group),
          m_job(job) {
        source->AddRef();
        // Puts the target on the source's list of dependents, so that GrTexOpsProcessDependents on
        // the source gives this operation its chance to run.
        DependOn(source);
        // A group passed in means GrTex2dBlt has already started the job, so the in-flight count
        // is raised here; otherwise Execute raises it when it starts one. Either way m_group being
        // set matches one count, which the destructor takes back.
        if (group)
            GrTexOpsAddInFlight(target);
    }
    // Waits for the job before releasing the source, since the job may still be reading its
    // pixels. This also covers an operation discarded halfway. m_target is still valid here
    // because the base destructor, which releases it, runs afterwards.
    ~CBltOp() override {
        if (m_group) {
            ASSERTMSG(m_job, "m_job");
            JmGroupWaitAndFree(m_group);
            JmJobFree(m_job);
            GrTexOpsRemoveInFlight(m_target);
        }
        m_source->Release();
    }
    bool CanRun() override { return m_source->IsReady(); }
    // True means finished, and GrTexOpsProcess then deletes the operation; false leaves it in the
    // queue to be called again on a later pass.
    bool Execute() override {
        if (m_group)
            return ImgBltJobIsDone(m_job);
        // A source can count as ready and still have failed to load. The blit is then dropped and
        // the target stays as it was.
        if (m_source->GetFlags() & GR_TEXTURE_INT_FAILED)
            return true;
        ProcessBlt(m_target, m_source, m_point, m_rect, m_bltFlags, false, m_category, &m_group, &m_job);
        if (!m_group)
            return true;
        GrTexOpsAddInFlight(m_target);
        return false;
    }
    void Abort() override { m_source->m_dependents.Clear(); }

private:
    CIGrTexture2dData* m_source;
    Coord2u m_point;
    ImgRect m_rect;
    uint32_t m_bltFlags;
    int m_category;
    JmGroup* m_group;
    JmJob* m_job;
};

// Sends CPU pixels to a device texture. The pixels come either from a source texture, which is
// kept alive by a reference, or as a bare image that the operation owns and frees.
class CUploadOp final : public CGrTexOp {
public:
    CUploadOp(CIGrTexture2dData* target, CIGrTexture2dData* source, ImgBits bits, unsigned levels, uint32_t format,
              Coord2u dims, Coord2u dest, const ImgRect& rect)
        : CGrTexOp(target, {dest.x, dest.y, dest.x + (rect.x1 - rect.x0), dest.y + (rect.y1 - rect.y0)}),
          m_source(source),
          m_levels(levels),
          m_format(format),
          m_srcBits(bits),
          m_dims(dims),
          m_dest(dest),
          m_rect(rect) {
        ASSERTMSG(m_srcBits, "m_srcBits");
        ASSERTMSG(target->IsDeviceTexture(), "target->IsDeviceTexture()");
        ASSERTMSG(levels, "levels");
        if (source) {
            // The bits must be the source's own, because the reference on the source is what keeps
            // them alive until the upload has run.
            ASSERTMSG(source->GetBits() == bits, "source->GetBits() == srcBits");
            source->AddRef();
            DependOn(source);
        }
        // Unlike a blit, an upload counts as in flight from creation to deletion, whether or not
        // it has run yet.
        GrTexOpsAddInFlight(target);
    }
    ~CUploadOp() override {
        GrTexOpsRemoveInFlight(m_target);
        // Without a source texture the image belongs to this operation and is freed here, also
        // when the operation is discarded before it ran. With one, the pixels belong to that
        // texture and must not be freed.
        if (m_source)
            m_source->Release();
        else
            GrImageFree(m_srcBits);
    }
    // The pixels were there when the operation was made, so there is no input to wait for. An
    // older operation on an overlapping rectangle can still hold it back in GrTexOpsProcess.
    bool CanRun() override { return true; }
    bool Execute() override {
        ASSERTMSG(GrDeviceGetAccess() == GR_ACCESS_PREPARE, "GrDeviceGetAccess() == GR_ACCESS_PREPARE");
        // A failed target, or one with no device texture, has nowhere to put the pixels, so the
        // upload is given up rather than tried again.
        if ((m_target->GetFlags() & GR_TEXTURE_INT_FAILED) || !m_target->m_deviceTexture)
            return true;
        uint32_t pitches[MAX_MIP_LEVEL_COUNT] = {};
        // The pitches follow from the width of the whole source image, not of the rectangle, since
        // the rectangle is cut out of rows of that full width.
        ImgCalcPitches(m_format, m_dims.x, m_levels, pitches);
        DdiUploadDesc desc{};
        desc.endLevel = m_levels;
        desc.sourceFormat = m_format;
        desc.sourceBits = reinterpret_cast<const void* const*>(m_srcBits);
        desc.sourcePitches = pitches;
        desc.sourceWidth = m_dims.x;
        desc.sourceHeight = m_dims.y;
        desc.destX = m_dest.x;
        desc.destY = m_dest.y;
        desc.rect[0] = m_rect.x0;
        desc.rect[1] = m_rect.y0;
        desc.rect[2] = m_rect.x1;
        desc.rect[3] = m_rect.y1;
        // When the upload does not go through, the operation stays queued with its pixels and is
        // tried again on the next pass. The target is marked ready only after success.
        if (!DdiTextureUploadBits(m_target->m_deviceTexture, desc))
            return false;
        m_target->m_flags |= GR_TEXTURE_INT_READY;
        return true;
    }
    void Abort() override {
        if (m_source)
            m_source->m_dependents.Clear();
    }

private:
    CIGrTexture2dData* m_source;
    unsigned m_levels;
    uint32_t m_format;
    ImgBits m_srcBits;
    Coord2u m_dims;
    Coord2u m_dest;
    ImgRect m_rect;
};

// One layer of a composite. The mask may be null for the first pass only, and params are read only
// when the flags contain GR_COMPOSITE_PASS_COLOR_SHIFT.
struct CompositePass {
    CIGrTexture2dData* mask;
    ImgCompositeParams params;
    uint32_t flags;
};

// Draws a source onto the target through one or more masks. It holds references on the source and
// on every mask until it is deleted, and is queued on the dependents of each, so whichever input
// becomes ready last can set it going.
class CCompositeOp final : public CGrTexOp {
public:
    CCompositeOp(CIGrTexture2dData* target, CIGrTexture2dData* source, Coord2u point, const ImgRect& rect,
                 unsigned passCount, const CompositePass* passes, int category)
        : CGrTexOp(target, {point.x, point.y, point.x + (rect.x1 - rect.x0), point.y + (rect.y1 - rect.y0)}),
          m_source(source),
          m_point(point),
          m_rect(rect),
          m_passCount(passCount),
          m_category(category) {
        source->AddRef();
        DependOn(source);
        for (unsigned i = 0; i < passCount; ++i) {
            m_passes[i] = passes[i];
            if (CIGrTexture2dData* mask = passes[i].mask) {
                mask->AddRef();
                DependOn(mask);
            }
        }
    }
    // The job reads the source and the masks, so it has to end before any of them is released.
    // m_group is null when the composite never started or was done on the calling thread, and then
    // there is nothing to wait for.
    ~CCompositeOp() override {
        if (m_group) {
            ASSERTMSG(m_job, "m_job");
            JmGroupWaitAndFree(m_group);
            JmJobFree(m_job);
            GrTexOpsRemoveInFlight(m_target);
        }
        m_source->Release();
        for (unsigned i = 0; i < m_passCount; ++i) {
            if (m_passes[i].mask)
                m_passes[i].mask->Release();
        }
    }
    // All inputs are needed at once: a single mask that is not ready holds back the whole
    // composite, as the passes are handed over together.
    bool CanRun() override {
        if (!m_source->IsReady())
            return false;
        for (unsigned i = 0; i < m_passCount; ++i) {
            if (m_passes[i].mask && !m_passes[i].mask->IsReady())
                return false;
        }
        return true;
    }
    bool Execute() override {
        if (m_group)
            return ImgCompositeJobIsDone(m_job);
        if (m_source->GetFlags() & GR_TEXTURE_INT_FAILED)
            return true;
        // One failed mask drops the whole composite, not just its pass, so the target never gets a
        // partly layered result.
        for (unsigned i = 0; i < m_passCount; ++i) {
            if (m_passes[i].mask && (m_passes[i].mask->GetFlags() & GR_TEXTURE_INT_FAILED))
                return true;
        }
        // A false result from Start means no job is running, either because the work was refused
        // or because it was already done here. Both end the operation.
        if (!Start())
            return true;
        GrTexOpsAddInFlight(m_target);
        return false;
    }
    void Abort() override {
        m_source->m_dependents.Clear();
        for (unsigned i = 0; i < m_passCount; ++i) {
            if (m_passes[i].mask)
                m_passes[i].mask->m_dependents.Clear();
        }
    }

private:
    // Starts the composite's job; false when there is nothing to do.
    bool Start();

    CIGrTexture2dData* m_source;
    Coord2u m_point;
    ImgRect m_rect;
    unsigned m_passCount;
    CompositePass m_passes[IMG_COMPOSITE_MAX_PASS_COUNT] = {};
    int m_category;
    // Kept in the operation, whose destructor waits for the job before its members go, so the
    // arguments outlast the job that was started with them.
    ImgCompositeArgs m_args{};
    JmGroup* m_group = nullptr;
    JmJob* m_job = nullptr;
};

// Fills m_args from the inputs and starts the job. It also returns false after doing the composite
// on the calling thread, so false tells the caller that nothing is left to wait for, not that
// nothing was drawn.
bool CCompositeOp::Start() {
    CIGrTexture2dData* dest = m_target;
    // GrTex2dComposite also accepts GR_FORMATS when the operation is queued; by now both textures
    // must have the actual composite format.
    ASSERTMSG(dest->m_format == IMG_COMPOSITE_DEST_AND_SOURCE_FORMAT,
              "m_format == IMG_COMPOSITE_DEST_AND_SOURCE_FORMAT");
    ASSERTMSG(m_source->m_format == IMG_COMPOSITE_DEST_AND_SOURCE_FORMAT,
              "source.m_format == IMG_COMPOSITE_DEST_AND_SOURCE_FORMAT");
    ASSERTMSG(!m_source->IsDeviceTexture() && m_source->m_bits && m_source->IsReady(),
              "!source.IsDeviceTexture() && source.m_bits && source.IsReady()");
    PrepareDest(dest, m_rect, m_category);
    ASSERTMSG(!dest->IsDeviceTexture() && dest->m_bits, "!IsDeviceTexture() && m_bits");
    const Coord2u sourceDims{m_source->m_dataDims.x ? m_source->m_dataDims.x : 1,
                             m_source->m_dataDims.y ? m_source->m_dataDims.y : 1};
    for (unsigned i = 0; i < m_passCount; ++i) {
        CIGrTexture2dData* mask = m_passes[i].mask;
        if (!mask) {
            // Only pass 0 may go without a mask. GrTex2dComposite asserts the same on the caller's
            // passes, and since no pass comes before it, such a pass keeps slot 0 after the
            // packing there.
            ASSERTMSG(i == 0u, "i == 0u");
            m_args.masks[i] = nullptr;
        } else {
            ASSERTMSG(mask->m_bits, "currMaskData->m_bits");
            ASSERTMSG(mask->IsReady(), "currMaskData->IsReady()");
            ASSERTMSG(mask->m_format == IMG_COMPOSITE_MASK_FORMAT,
                      "currMaskData->m_format == IMG_COMPOSITE_MASK_FORMAT");
            ASSERTMSG(mask->m_levels, "currMaskData->m_levels");
            const Coord2u maskDims{mask->m_dataDims.x ? mask->m_dataDims.x : 1,
                                   mask->m_dataDims.y ? mask->m_dataDims.y : 1};
            // The mask is compared with the whole source, not with the rectangle to be drawn. A
            // 256x64 mask for a 128x128 source is refused because 64 is less than 128, even if the
            // rectangle needs just the top rows.
            if (maskDims.x < sourceDims.x || maskDims.y < sourceDims.y) {
                // The composite would read past the mask: it is refused and
                // the target keeps its pixels.
                char16_t sourceName[260];
                char16_t maskName[260];
                SourceName(m_source, sourceName, 260);
                SourceName(mask, maskName, 260);
                LogPrintf(LOG_ERROR, u"Source: %s %dx%d flags:0x%x", sourceName, sourceDims.x, sourceDims.y,
                          m_source->m_flags);
                LogPrintf(LOG_ERROR, u"Mask: %s %dx%d flags:0x%x", maskName, maskDims.x, maskDims.y, mask->m_flags);
                LogPrintf(LOG_ERROR, u"Composite mask smaller than source RGB texture");
                return false;
            }
            m_args.masks[i] = mask->m_bits[0];
        }
        // Without a colour shift the pass gets fixed values, in the order brightness 0, contrast
        // 1, hue 0, saturation 1 and lightness 1.
        if (m_passes[i].flags & GR_COMPOSITE_PASS_COLOR_SHIFT)
            m_args.params[i] = m_passes[i].params;
        else
            m_args.params[i] = {0, 1, 0, 1, 1};
        // The low byte of the flags is the operation; the higher bits are not passed on. Flags of
        // 0x105 would give operation 5.
        m_args.ops[i] = m_passes[i].flags & 0xFF;
    }
    // Clip changes what it is given, so it works on copies and the queued request stays as it was
    // made.
    Coord2u point = m_point;
    ImgRect rect = m_rect;
    if (!Clip(dest->m_dataDims, m_source->m_dataDims, &point, &rect)) {
        char16_t name[260];
        SourceName(m_source, name, 260);
        LogPrintf(LOG_ERROR, u"ProcessComposite(): Source rect entirely outside bounds of file %s", name);
        return false;
    }
    m_args.destBits = dest->m_bits[0];
    m_args.destX = point.x;
    m_args.destY = point.y;
    m_args.destWidth = dest->m_dataDims.x;
    m_args.destHeight = dest->m_dataDims.y;
    m_args.sourceBits = m_source->m_bits[0];
    m_args.sourceRect = rect;
    m_args.sourceWidth = m_source->m_dataDims.x;
    m_args.sourceHeight = m_source->m_dataDims.y;
    m_args.passCount = m_passCount;
    // Without worker threads no job would ever be picked up, so the composite runs here. m_group
    // stays null and the destructor has nothing to wait for.
    if (!JmGetThreadCount()) {
        ImgCompositeBlocks(m_args);
        return false;
    }
    m_group = JmGroupCreate();
    m_job = JmJobAlloc();
    ImgCompositeJobStart(m_group, m_job, m_args);
    return true;
}

// Builds the lower mip levels of a texture from its own top level. Its rectangle covers
// everything, so it waits for each older operation with a non-empty rectangle and holds back the
// later ones, which keeps the mips in step with the pixels they are made from.
class CMipsOp final : public CGrTexOp {
public:
    explicit CMipsOp(CIGrTexture2dData* target) : CGrTexOp(target, {0, 0, WHOLE, WHOLE}) {}
    // The jobs write into the target's levels and into m_complete, so they must have ended before
    // this object goes. The target is marked ready after that wait, when no job can still be
    // writing.
    ~CMipsOp() override {
        if (m_group) {
            JmGroupWaitAndFree(m_group);
            for (unsigned i = 0; i < m_jobs.Count(); ++i)
                JmJobFree(m_jobs[i]);
            GrTexOpsRemoveInFlight(m_target);
            if (!m_target->IsReady())
                m_target->m_flags |= GR_TEXTURE_INT_READY;
        }
    }
    bool CanRun() override { return true; }
    bool Execute() override {
        // The acquire load keeps later reads of the levels from being moved ahead of the check.
        if (m_group)  // the jobs set the word when the last is done
            return AtomicLoadAcquire(&m_complete) != 0;
        CIGrTexture2dData* t = m_target;
        // No pixels, or a single level, leaves nothing to generate. Level 0 is the input and
        // levels 1 up to m_levels - 1 are the output, so a texture with 9 levels gets 8 made.
        if (!t->m_bits || t->m_levels < 2)
            return true;
        if (!JmGetThreadCount()) {
            ImgMipGenerate(t->m_bits, t->m_format, t->m_dataDims, nullptr, 1, t->m_levels, false);
            return true;
        }
        // The number of jobs is asked for first, so that all of them can be allocated before the
        // start. The start reports how many it used, and the two must agree because the destructor
        // frees the whole array.
        const unsigned count = ImgMipGetJobCount(t->m_format, 1, t->m_dataDims, t->m_levels);
        m_jobs.SetCount(count);
        for (unsigned i = 0; i < count; ++i)
            m_jobs[i] = JmJobAlloc();
        m_group = JmGroupCreate();
        unsigned countOut = 0;
        ImgMipGenerateAsync(t->m_bits, t->m_format, t->m_dataDims, nullptr, 1, t->m_levels, m_group, m_jobs.Data(),
                            &countOut, &m_complete);
        ASSERTMSG(count == countOut, "jobCount == jobCountOut");
        GrTexOpsAddInFlight(t);
        return false;
    }
    void Abort() override {}

private:
    JmGroup* m_group = nullptr;
    TArray<JmJob*> m_jobs;
    uint32_t m_complete = 0;
};

}  // namespace

// Creating an operation also queues it, at the tail so that the list runs from oldest to newest.
// Each operation holds a reference on the target, which therefore lives as long as anything is
// queued on it.
CGrTexOp::CGrTexOp(CIGrTexture2dData* target, const ImgRect& destRect) : m_target(target), m_destRect(destRect) {
    target->AddRef();
    target->m_opList.InsertTail(this);
    if (!target->m_opTargetLink.IsLinked())
        s_textureOpTargets.InsertTail(target);
}

// The link has to leave the target's list before the release, since that may be the last reference
// and the list is part of the target.
CGrTexOp::~CGrTexOp() {
    m_link.Unlink();
    m_target->Release();
}

// A target is entered once per input however many operations it has waiting on it, because one
// call of GrTexOpsProcess looks at its whole queue.
void CGrTexOp::DependOn(CIGrTexture2dData* input) {
    for (CIGrTexture2dData* dependent : input->m_dependents) {
        if (dependent == m_target)
            return;
    }
    input->m_dependents.Add(m_target);
}

// Makes one pass over the queue, oldest first. Operations may overtake each other where their
// rectangles are apart, but those that overlap keep their order. What cannot finish now stays
// queued for a later pass.
void GrTexOpsProcess(CIGrTexture2dData* texture) {
    // Deleting the last operation may drop the last other reference to the texture, whose list is
    // still used below.
    texture->AddRef();
    CGrTexOp* next = nullptr;
    for (CGrTexOp* op = texture->m_opList.Head(); op; op = next) {
        // Read before Execute, because the operation may be deleted at the end of this round.
        next = texture->m_opList.Next(op);
        if (!op->CanRun())
            continue;
        bool blocked = false;
        // Any older operation still in the list blocks, whether it waits for input or its job is
        // running. With A on x 0..64 waiting, B on 64..128 may run, but C on 32..96 may not. One
        // that finished earlier in this pass is already gone and blocks nothing.
        for (CGrTexOp* older = texture->m_opList.Head(); older != op; older = texture->m_opList.Next(older)) {
            if (Overlaps(older->m_destRect, op->m_destRect)) {
                blocked = true;
                break;
            }
        }
        if (blocked)
            continue;
        if (op->Execute())
            MemDelete(op);
    }
    if (texture->m_opList.IsEmpty())
        texture->m_opTargetLink.Unlink();
    texture->Release();
}

// Called for an input so that the textures waiting on it can go on. The list is copied and emptied
// first, so entries added during the processing do not disturb the loop and stay for the next
// call.
void GrTexOpsProcessDependents(CIGrTexture2dData* texture) {
    TArray<CIGrTexture2dData*> dependents;
    dependents.Assign(texture->m_dependents.Data(), texture->m_dependents.Count());
    texture->m_dependents.Free();
    for (CIGrTexture2dData* dependent : dependents)
        GrTexOpsProcess(dependent);
}

// Drops the queue without running what has not started; deleting an operation with a running job
// waits for that job, so this can block. The caller must hold its own reference, as the loop reads
// the list again after the last operation has released the texture.
void GrTexOpsDiscard(CIGrTexture2dData* texture) {
    while (CGrTexOp* op = texture->m_opList.Head()) {
        op->Abort();
        MemDelete(op);
    }
}

void GrTexOpsFlushAll() {
    while (CIGrTexture2dData* texture = s_textureOpTargets.Head()) {
        // Unlinking the texture first is what moves the outer loop on, since GrTexOpsDiscard
        // empties the queue but leaves this link alone.
        texture->m_opTargetLink.Unlink();
        texture->AddRef();
        GrTexOpsDiscard(texture);
        texture->Release();
    }
}

bool GrTexOpsHasTargets() { return !s_textureOpTargets.IsEmpty(); }

// Counts textures with a queue, not operations: three blits waiting on one texture count as 1. It
// walks the list, so the cost grows with the number of targets.
uint32_t GrTex2dGetOpTargetCount() {
    uint32_t count = 0;
    for (CIGrTexture2dData* t = s_textureOpTargets.Head(); t; t = s_textureOpTargets.Next(t))
        ++count;
    return count;
}

void GrTexOpsQueueUpload(CIGrTexture2dData* target, CIGrTexture2dData* source, ImgBits bits, unsigned levels,
                         uint32_t format, Coord2u dims, Coord2u dest, const ImgRect& sourceRect) {
    // The result is not kept because the constructor links the operation into the target's queue,
    // which GrTexOpsProcess or GrTexOpsDiscard later deletes it from. With a null source the
    // ownership of the bits passes to the operation.
    MemNew<CUploadOp>(MemCategoryGetGrTexture(), target, source, bits, levels, format, dims, dest, sourceRect);
}

void GrTex2dBlt(GrTexture* dest, Coord2u destPoint, const GrTex2dBltArgs& args) {
    ASSERTMSG(dest, "dstPtr");
    ASSERTMSG(args.source, "srcPtr");
    CIGrTexture2dData* dst = GrTex2dData(dest);
    CIGrTexture2dData* src = GrTex2dData(args.source);
    ASSERTMSG(!dst->IsDeviceTexture(), "!dstData.IsDeviceTexture()");
    ASSERTMSG(dst->GetFlags() & GR_TEXTURE_CPU_ONLY, "dstData.GetFlags() & GR_TEXTURE_CPU_ONLY");
    ASSERTMSG((src->GetFlags() & GR_TEXTURE_CURSOR) || (src->GetFlags() & GR_TEXTURE_CPU_ONLY),
              "srcData.GetFlags() & GR_TEXTURE_CURSOR || (srcData.GetFlags() & GR_TEXTURE_CPU_ONLY) != 0");
    ASSERTMSG(src->GetFlags() & GR_TEXTURE_BLIT_SOURCE, "srcData.GetFlags() & GR_TEXTURE_BLIT_SOURCE");
    // The source may itself be the target of queued operations, so after its loading is finished
    // its own queue is processed as well.
    if (args.wait && !src->IsReady()) {
        GrTex2dFinishLoading(args.source);
        GrTexOpsProcess(src);
        if (src->GetFlags() & GR_TEXTURE_INT_FAILED)
            return;
        ASSERTMSG(src->IsReady(), "srcData.IsReady()");
    }
    // The shortcut past the queue is taken only when the destination has nothing waiting;
    // otherwise this blit could be overwritten by an older one that runs later.
    if (src->IsReady() && dst->m_opList.IsEmpty()) {
        if (src->GetFlags() & GR_TEXTURE_INT_FAILED)
            return;
        JmGroup* group = nullptr;
        JmJob* job = nullptr;
        ProcessBlt(dst, src, destPoint, args.sourceRect, args.bltFlags, args.wait, args.category, &group, &job);
        // ProcessBlt has left the copy to a job. The operation made here does not blit again; it
        // keeps the source alive, blocks overlapping work and cleans up when the job is done.
        if (group)
            MemNew<CBltOp>(MemCategoryGetGrTexture(), dst, src, destPoint, args.sourceRect, args.bltFlags,
                           args.category, group, job);
        return;
    }
    MemNew<CBltOp>(MemCategoryGetGrTexture(), dst, src, destPoint, args.sourceRect, args.bltFlags, args.category,
                   nullptr, nullptr);
}

// The rectangle reaches to WHOLE and is cut to the source by Clip. For two textures of 128x64 it
// becomes 0, 0, 128, 64, which ProcessBlt treats as a whole copy.
void GrTex2dBltAll(GrTexture* dest, GrTexture* source, bool wait, int category) {
    GrTex2dBlt(dest, {0, 0}, {source, {0, 0, WHOLE, WHOLE}, 0, wait, category});
}

void GrTex2dComposite(GrTexture* dest, Coord2u destPoint, GrTexture* source, const ImgRect& sourceRect,
                      unsigned passCount, const GrTex2dCompositePass* passes, int category) {
    ASSERTMSG(passCount && passCount <= IMG_COMPOSITE_MAX_PASS_COUNT,
              "compositePassCount && (compositePassCount <= IMG_COMPOSITE_MAX_PASS_COUNT)");
    ASSERTMSG(dest, "destPtr");
    ASSERTMSG(source, "sourcePtr");
    CIGrTexture2dData* dst = GrTex2dData(dest);
    CIGrTexture2dData* src = GrTex2dData(source);
    ASSERTMSG(dst->GetFlags() & GR_TEXTURE_CPU_ONLY, "destData.GetFlags() & GR_TEXTURE_CPU_ONLY");
    ASSERTMSG(dst->m_format == GR_FORMATS || dst->m_format == IMG_COMPOSITE_DEST_AND_SOURCE_FORMAT,
              "dest format");
    ASSERTMSG(src->m_format == GR_FORMATS || src->m_format == IMG_COMPOSITE_DEST_AND_SOURCE_FORMAT,
              "source format");
    // The passes worth drawing are packed together here. With a mask in passes 0 and 2 and nothing
    // in pass 1, slots 0 and 1 are filled and keptCount is 2.
    CompositePass kept[IMG_COMPOSITE_MAX_PASS_COUNT] = {};
    unsigned keptCount = 0;
    for (unsigned pass = 0; pass < passCount; ++pass) {
        const GrTex2dCompositePass& in = passes[pass];
        const bool maskless = (in.flags & GR_COMPOSITE_PASS_ACTIVE_MASKLESS) != 0;
        if (in.mask)
            ASSERTMSG(!maskless, "!passIsActiveButMaskless");
        else
            ASSERTMSG(!maskless || pass == 0u, "!passIsActiveButMaskless || (pass == 0u)");
        // The flag and the pointer must agree: the parameters are copied when the pointer is set,
        // but CCompositeOp::Start decides by the flag whether to use them.
        if (in.flags & GR_COMPOSITE_PASS_COLOR_SHIFT)
            ASSERTMSG(in.colorShift, "colorShift");
        else
            ASSERTMSG(!in.colorShift, "!colorShift");
        CIGrTexture2dData* mask = nullptr;
        if (in.mask) {
            mask = GrTex2dData(in.mask);
            ASSERTMSG(mask, "maskData");
            ASSERTMSG(mask->m_format == GR_FORMATS || mask->m_format == IMG_COMPOSITE_MASK_FORMAT, "mask format");
        }
        // A pass without a mask counts only if it is marked as active without one; any other is
        // left out.
        if (!mask && !maskless)
            continue;
        CompositePass& out = kept[keptCount++];
        out.mask = mask;
        out.flags = in.flags;
        if (in.colorShift)
            out.params = {in.colorShift->brightness, in.colorShift->contrast, in.colorShift->hue,
                          in.colorShift->saturation, in.colorShift->lightness};
    }
    if (!keptCount)
        return;
    // Read before the operation is made, because its constructor puts it into this very list.
    const bool idle = dst->m_opList.IsEmpty();
    CCompositeOp* op = MemNew<CCompositeOp>(MemCategoryGetGrTexture(), dst, src, destPoint, sourceRect, keptCount,
                                            kept, category);
    // With nothing ahead of it and all inputs ready, the composite starts now instead of waiting
    // for the next pass. GrTexOpsProcess may delete the operation, so op must not be used after
    // this call.
    if (idle && op->CanRun())
        GrTexOpsProcess(dst);
}

void GrTex2dGenerateMipsAsync(GrTexture* texture) {
    CIGrTexture2dData* data = GrTex2dData(texture);
    ASSERTMSG(data->GetFlags() & GR_TEXTURE_CPU_ONLY, "textureData->GetFlags() & GR_TEXTURE_CPU_ONLY");
    // Taken before the new operation joins the list. If others are queued, this one stays behind
    // them and is reached by a later pass.
    const bool only = data->m_opList.IsEmpty();
    MemNew<CMipsOp>(MemCategoryGetGrTexture(), data);
    if (only)
        GrTexOpsProcess(data);
}

void GrTex2dBltCpuToDevice(GrTexture* dest, GrTexture* source) {
    CIGrTexture2dData* dst = GrTex2dData(dest);
    CIGrTexture2dData* src = GrTex2dData(source);
    ASSERTMSG(dst->m_deviceTexture, "m_deviceTexture");
    ASSERTMSG(!(dst->m_flags & GR_TEXTURE_CPU_ONLY), "!(m_flags & GR_TEXTURE_CPU_ONLY)");
    ASSERTMSG(!src->m_deviceTexture && src->m_bits, "!src->m_deviceTexture && src->m_bits");
    ASSERTMSG(src->m_flags & GR_TEXTURE_CPU_ONLY, "src->m_flags & GR_TEXTURE_CPU_ONLY");
    ASSERTMSG(dst->m_dataDims.x == src->m_dataDims.x && dst->m_dataDims.y == src->m_dataDims.y,
              "m_dataDims == src->m_dataDims");
    // Each level of the destination needs one to be filled from, so the source may have more
    // levels but not fewer.
    ASSERTMSG(dst->m_levels <= src->m_levels, "m_levels <= src->m_levels");
    ASSERTMSG(dst->m_format == src->m_format, "m_format == src->m_format");
    GrTexUploadRecord record{};
    record.bits = src->m_bits;
    record.dims = src->m_dataDims;
    record.format = src->m_format;
    record.sourceLevels = src->m_levels;
    record.sourceRect = {0, 0, src->m_dataDims.x, src->m_dataDims.y};
    // The bits belong to this texture, so it is named along with them. GrTex2dUpdate and
    // GrTex2dUpdateRect get bare bits and leave the source null.
    record.source = src;
    dst->UploadBits(record);
}

// Copies between two device textures by locking each pair of levels and converting on the CPU. The
// destination starts at its level 0 and the source at sourceLevelOffset, so offset 2 pairs source
// level 2 with destination level 0, 3 with 1 and so on.
void GrTex2dBlitDevice(GrTexture* dest, GrTexture* source, const GrTex2dDeviceBlitArgs& args) {
    CIGrTexture2dData* dst = GrTex2dData(dest);
    CIGrTexture2dData* src = GrTex2dData(source);
    ASSERTMSG(dst->IsDeviceTexture() && !dst->m_bits && (dst->m_flags & GR_TEXTURE_INT_READY),
              "IsDeviceTexture() && !m_bits && (m_flags & GR_TEXTURE_INT_READY)");
    if (!src->IsReady())
        GrTex2dFinishLoading(source);
    ASSERTMSG(src->IsDeviceTexture() && src->IsReady(), "src.IsDeviceTexture() && src.IsReady()");
    ASSERTMSG(args.sourceLevelOffset >= 0 && static_cast<unsigned>(args.sourceLevelOffset) < src->m_levels,
              "levelOffset >= 0 && (unsigned)levelOffset < src.m_levels");
    const unsigned offset = static_cast<unsigned>(args.sourceLevelOffset);
    // The rectangle is in pixels of the level the copy starts from, not of level 0: a 256 wide
    // source at offset 2 is 64 wide here.
    Coord2u sourceDims = LevelDims(src->m_dataDims, offset);
    Coord2u destDims = dst->m_dataDims;
    Coord2u point = args.destPoint;
    ImgRect rect = args.sourceRect;
    if (!Clip(destDims, sourceDims, &point, &rect)) {
        LogPrintfA(LOG_ERROR, "BlitDeviceTexture(): Rectangle entirely outside bounds");
        return;
    }
    unsigned level = 0;
    for (; offset + level < src->m_levels && level < dst->m_levels; ++level) {
        int32_t sourcePitch = 0;
        int32_t destPitch = 0;
        uint32_t sourceFormat = 0;
        uint32_t destFormat = 0;
        void* s = DdiTextureLock(src->m_deviceTexture, offset + level, &sourcePitch, &sourceFormat);
        void* d = DdiTextureLock(dst->m_deviceTexture, level, &destPitch, &destFormat);
        // Halving may empty the rectangle before the levels run out, as 0..1 becomes 0..0. Such a
        // level is passed over but still counted.
        if (s && d && rect.x1 > rect.x0 && rect.y1 > rect.y0) {
            uint8_t* destLevels[1] = {static_cast<uint8_t*>(d)};
            const uint8_t* sourceLevels[1] = {static_cast<const uint8_t*>(s)};
            const uint32_t destPitches[1] = {static_cast<uint32_t>(destPitch)};
            const uint32_t sourcePitches[1] = {static_cast<uint32_t>(sourcePitch)};
            ImgBltRect(destLevels, destFormat, point, destDims, destPitches, sourceLevels, sourceFormat, rect,
                       sourceDims, sourcePitches, 1, args.bltFlags, nullptr);
        }
        // Either lock can fail alone, so each one is undone on its own and no level is left
        // locked.
        if (s)
            DdiTextureUnlock(src->m_deviceTexture, offset + level, 0, nullptr);
        if (d)
            DdiTextureUnlock(dst->m_deviceTexture, level, 0, nullptr);
        // Everything is halved together for the next level, with the edges rounded down: a
        // rectangle of 2..9 becomes 1..4.
        point = {point.x / 2, point.y / 2};
        rect = {rect.x0 / 2, rect.y0 / 2, rect.x1 / 2, rect.y1 / 2};
        sourceDims = LevelDims(sourceDims, 1);
        destDims = LevelDims(destDims, 1);
    }
    // Every destination level must have had a partner: a destination with 5 levels and an offset
    // of 2 needs a source with at least 7.
    ASSERTMSG(level == dst->m_levels, "dstLevel == m_levels");
}

// Returns false when the source is not ready or has no pixels, so the caller can try again later;
// it never waits for loading itself.
bool GrTex2dCopy(GrTexture* dest, GrTexture* source) {
    CIGrTexture2dData* dst = GrTex2dData(dest);
    CIGrTexture2dData* src = GrTex2dData(source);
    ASSERTMSG(dst->IsDeviceTexture() && !dst->m_bits, "IsDeviceTexture() && !m_bits");
    if (!src->IsReady())
        return false;
    const ImgRect rect{0, 0, src->m_dataDims.x, src->m_dataDims.y};
    if (src->IsDeviceTexture()) {
        GrTex2dBlitDevice(dest, source, GrTex2dDeviceBlitArgs{{0, 0}, rect, 0, 0});
        return true;
    }
    if (!src->m_bits)
        return false;
    // Every level both have, each into the corner of the same level; the
    // destination then holds pixels and is ready (one made not ready on
    // creation waits for its first copy).
    // Block-compressed levels under one block are left as they are.
    const unsigned levels = src->m_levels < dst->m_levels ? src->m_levels : dst->m_levels;
    const bool blocks = (ImgFmtClassify(src->m_format) & IMG_FMT_COMPRESSED) != 0;
    // Level 0 is tried even if the level count is 0.
    for (unsigned level = 0; level < (levels ? levels : 1); ++level) {
        // A compressed 64x16 image has levels of 64x16, 32x8, 16x4 and 8x2, so the copy ends
        // before level 3, whose height is under 4. Level 0 is exempt from the test.
        if (level && blocks && (LevelDims(src->m_dataDims, level).x < 4 || LevelDims(src->m_dataDims, level).y < 4))
            break;
        int32_t destPitch = 0;
        uint32_t destFormat = 0;
        void* d = DdiTextureLock(dst->m_deviceTexture, level, &destPitch, &destFormat);
        // Failing on the first level means nothing was copied. On a later one the levels before it
        // already hold their pixels, so the copy still counts as done.
        if (!d)
            return level > 0;
        const Coord2u sourceDims = LevelDims(src->m_dataDims, level);
        const ImgRect levelRect{0, 0, sourceDims.x, sourceDims.y};
        uint8_t* destLevels[1] = {static_cast<uint8_t*>(d)};
        const uint8_t* sourceLevels[1] = {src->m_bits[level]};
        const uint32_t destPitches[1] = {static_cast<uint32_t>(destPitch)};
        // The CPU image has no pitch stored with it, so it is worked out for the width of this
        // level; the destination's comes from the lock.
        const uint32_t sourcePitches[1] = {ImgCalcPitch(src->m_format, sourceDims.x, 0)};
        ImgBltRect(destLevels, destFormat, Coord2u{0, 0}, LevelDims(dst->m_dataDims, level), destPitches, sourceLevels,
                   src->m_format, levelRect, sourceDims, sourcePitches, 1, 0, nullptr);
        DdiTextureUnlock(dst->m_deviceTexture, level, 0, nullptr);
        dst->m_flags |= GR_TEXTURE_INT_READY;
    }
    return true;
}

void GrTex2dUpdate(GrTexture* dest, ImgBits bits, const GrTex2dUpdateArgs& args) {
    ASSERTMSG(bits, "srcBits");
    ASSERTMSG(args.levels, "levels");
    ASSERTMSG(args.format != GR_FORMATS, "srcFormat != GR_FORMATS");
    // An empty rectangle is accepted and does nothing, and no upload record is made for it.
    if (args.sourceRect.x1 <= args.sourceRect.x0 || args.sourceRect.y1 <= args.sourceRect.y0)
        return;
    ASSERTMSG(dest && IGrTextureGetType(dest) == DDI_TEXTURE_2D, "dstPtr && IGrTextureGetType(*dstPtr) == DDI_TEXTURE_2D");
    CIGrTexture2dData* dst = GrTex2dData(dest);
    GrTexUploadRecord record{};
    record.bits = bits;
    record.dims = args.dims;
    record.format = args.format;
    record.sourceLevels = args.levels > dst->m_levels ? args.levels : dst->m_levels;
    record.dest = args.destPoint;
    record.sourceRect = args.sourceRect;
    dst->UploadBits(record);
}

void GrTex2dUpdateRect(GrTexture* dest, ImgBits bits, uint32_t format, Coord2u bitsDims, Coord2u destPoint,
                       const ImgRect& sourceRect) {
    CIGrTexture2dData* dst = GrTex2dData(dest);
    ASSERTMSG(dst->IsDeviceTexture() && (dst->m_flags & GR_TEXTURE_INT_READY),
              "IsDeviceTexture() && (m_flags & GR_TEXTURE_INT_READY)");
    // The record carries a single level, so further levels of the destination would keep their old
    // pixels.
    ASSERTMSG(dst->m_levels == 1, "m_levels == 1");
    GrTexUploadRecord record{};
    record.bits = bits;
    record.dims = bitsDims;
    record.format = format;
    record.sourceLevels = 1;
    record.dest = destPoint;
    record.sourceRect = sourceRect;
    dst->UploadBits(record);
}

// Copies a device texture back into CPU memory of the same size and format. It reports false
// outside the prepare access instead of asserting, so callers have to check the result.
bool GrTex2dReadback(GrTexture* dest, GrTexture* source) {
    if (GrDeviceGetAccess() != GR_ACCESS_PREPARE)
        return false;
    CIGrTexture2dData* dst = GrTex2dData(dest);
    CIGrTexture2dData* src = GrTex2dData(source);
    ASSERTMSG(!dst->m_deviceTexture, "!m_deviceTexture");
    ASSERTMSG(dst->m_flags & GR_TEXTURE_CPU_ONLY, "m_flags & GR_TEXTURE_CPU_ONLY");
    ASSERTMSG(src->m_deviceTexture && !src->m_bits, "src->m_deviceTexture && !src->m_bits");
    ASSERTMSG(!(src->m_flags & GR_TEXTURE_CPU_ONLY), "!(src->m_flags & GR_TEXTURE_CPU_ONLY)");
    ASSERTMSG(dst->m_dataDims.x == src->m_dataDims.x && dst->m_dataDims.y == src->m_dataDims.y, "dims");
    ASSERTMSG(dst->m_format == src->m_format, "format");
    // Unlike the blits, this does not allocate the destination; it must have memory already.
    if (!dst->m_bits)
        return false;
    const unsigned levels = dst->m_levels < src->m_levels ? dst->m_levels : src->m_levels;
    return DdiTextureReadLevels(src->m_deviceTexture, levels, reinterpret_cast<void* const*>(dst->m_bits));
}

void GrTextureAdjustColors(GrTexture* texture, float brightness, float contrast, float hue, float saturation,
                           float lightness) {
    ASSERTMSG(texture, "texturePtr");
    CIGrTexture2dData* data = GrTex2dData(texture);
    ASSERTMSG(data->GetFlags() & GR_TEXTURE_CPU_ONLY, "data.GetFlags() & GR_TEXTURE_CPU_ONLY");
    // Finishes loading and runs what is queued on the texture first, so that the adjustment
    // applies to the final pixels and is not overwritten by a load that ends later.
    if (!data->IsReady()) {
        GrTex2dFinishLoading(texture);
        GrTexOpsProcess(data);
    }
    ASSERTMSG(data->IsReady(), "data.IsReady()");
    // A texture can be ready without holding pixels, and then there is nothing to adjust.
    if (data->m_bits)
        GrImageAdjustColors(data->m_bits, data->m_format, data->m_dataDims, data->m_levels, brightness, contrast, hue,
                            saturation, lightness);
}

// Flips all levels in place. It expects a ready texture and, unlike GrTextureAdjustColors, does
// not finish the loading for the caller.
void GrTex2dFlip(GrTexture* texture, uint32_t flags) {
    CIGrTexture2dData* data = GrTex2dData(texture);
    ASSERTMSG(data->GetFlags() & GR_TEXTURE_CPU_ONLY, "texData->GetFlags() & GR_TEXTURE_CPU_ONLY");
    ASSERTMSG(data->IsReady(), "texData->IsReady()");
    GrImageFlip(data->m_bits, data->m_format, data->m_dataDims, data->m_levels, flags);
}

void GrTextureAdvance() {
    // Queued uploads assert this same access when they execute.
    ASSERTMSG(GrDeviceGetAccess() == GR_ACCESS_PREPARE, "GrDeviceGetAccess() == GR_ACCESS_PREPARE");
    GrTexUpdate();
}
