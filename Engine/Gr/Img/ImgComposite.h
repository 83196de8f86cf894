#pragma once
// Block compositing and image jobs.
//
// A composite lays a rectangle of a DXT5 source texture over a DXT5
// destination in up to five passes, block by block without decoding whole
// textures: each pass has a DXTA mask of the source's size (pass 0 may have
// none) and a colour matrix of five parameters (dye colours). Blocks that a
// mask covers fully or not at all are recognised from the mask's encoding;
// only blocks that really blend are decoded to floats and encoded again.
//
// Pass operations (compared whole; bit 0x80 of the low byte recolours the
// source through the pass's matrix, without it the source colours are used
// as they are):
//   200  base: the source replaces what lies below and its alpha half is
//        copied (meant for pass 0);
//    80  modulate: the destination's colours times the source's (pass 0);
//   130  a masked blend that also merges the source alpha into the
//        destination's;
//  other a masked blend of the source over what lies below.
//
// The destination rectangle is cut to both images; dims and rectangle
// corners are multiples of 4 (assertions).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"

struct JmGroup;
struct JmJob;

constexpr uint32_t IMG_COMPOSITE_DEST_AND_SOURCE_FORMAT = GR_FORMAT_DXT5;
constexpr uint32_t IMG_COMPOSITE_MASK_FORMAT = GR_FORMAT_DXTA;
constexpr unsigned IMG_COMPOSITE_MAX_PASS_COUNT = 5;

enum ImgCompositeOp : uint32_t {
    IMG_COMPOSITE_OP_RECOLOR = 0x80,
    IMG_COMPOSITE_OP_MODULATE = 80,
    IMG_COMPOSITE_OP_MERGE_ALPHA = 130,
    IMG_COMPOSITE_OP_BASE = 200,
};

// Brightness, contrast, hue, saturation, lightness (see CImgAdjMatrix, for
// channels in 0 to 1).
struct ImgCompositeParams {
    float brightness, contrast, hue, saturation, lightness;
};

// One composite's arguments.
struct ImgCompositeArgs {
    uint8_t* destBits;  // level 0 of the DXT5 destination
    uint32_t destX, destY, destWidth, destHeight;
    const uint8_t* sourceBits;  // level 0 of the DXT5 source
    ImgRect sourceRect;
    uint32_t sourceWidth, sourceHeight;
    unsigned passCount;  // 1 to IMG_COMPOSITE_MAX_PASS_COUNT
    const uint8_t* masks[IMG_COMPOSITE_MAX_PASS_COUNT];  // DXTA level 0 of the source's size, or null
    ImgCompositeParams params[IMG_COMPOSITE_MAX_PASS_COUNT];
    uint32_t ops[IMG_COMPOSITE_MAX_PASS_COUNT];
};

// Composites on the calling thread.
void ImgCompositeBlocks(const ImgCompositeArgs& args);

// Fills the caller's job record (from JmJobAlloc) with the arguments, clears
// its done flag and adds it to the group; the job composites on a worker
// and sets the flag. Everything the arguments point at must live until the
// caller has waited on the group.
void ImgCompositeJobStart(JmGroup* group, JmJob* job, const ImgCompositeArgs& args);
bool ImgCompositeJobIsDone(JmJob* job);

// Whether a blit of this rectangle (level 0 pixels) should run as a job:
// not immediate and more than 4096 pixels.
bool ImgBltWantsJob(uint32_t immediate, const ImgRect& rect);

// One call of ImgBltRect.
struct ImgBltRectArgs {
    uint8_t* const* destBits;
    uint32_t destFormat;
    Coord2u destPos, destDims;
    const uint32_t* destPitches;
    const uint8_t* const* sourceBits;
    uint32_t sourceFormat;
    ImgRect sourceRect;
    Coord2u sourceDims;
    const uint32_t* sourcePitches;
    unsigned levels;
    uint32_t bltFlags;
    unsigned* passCount;
};

// Takes a group and a job, copies the arguments into the job and adds it;
// the job runs the blit and sets its done flag. The caller waits for the
// group (JmGroupWaitAndFree) and frees the job (JmJobFree).
void ImgBltJobStart(const ImgBltRectArgs& args, JmGroup** groupOut, JmJob** jobOut);
bool ImgBltJobIsDone(JmJob* job);
