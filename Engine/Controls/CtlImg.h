#pragma once
// The image control: one rectangle of one material, stretched, cropped to
// the frame's aspect (centred or from the region's origin) or letterboxed
// into the frame by its style bits. It reports the picture's native size,
// never grown, converts between frame points and normalised image points,
// and passes mouse-down, mouse-over and drag-finished on as notifications.

#include <cstdint>

#include "Engine/Frame/Frame.h"

class GrMaterial;

enum CtlImgStyle : uint32_t {
    CTL_IMG_STYLE_FILL = 0x200,           // cropped to the frame's aspect, centred
    CTL_IMG_STYLE_FILL_ANCHORED = 0x400,  // cropped, from the texture origin
    CTL_IMG_STYLE_FIT = 0x800,            // letterboxed (without the fill bits)
};

// The create parameter and the in-data of CTL_IMG_MSG_SET_PROP.
struct CtlImgProp {
    GrMaterial* material;  // may be null; the control takes a reference
    Coord2f textureSize;
    Coord2f textureOrigin;
    Coord2f nativeSize;
};

struct CtlImgPointRecord {
    float a, b;  // (u, v) for 77, (x, y) for 78
    Coord2f* out;
};

enum CtlImgMsg : uint32_t {
    CTL_IMG_MSG_IMAGE_TO_FRAME = 77,
    CTL_IMG_MSG_FRAME_TO_IMAGE = 78,
    CTL_IMG_MSG_SET_PROP = 79,
};

enum CtlImgNotify : uint32_t {
    CTL_IMG_NOTIFY_MOUSE_OVER = 3,     // value: the entered flag
    CTL_IMG_NOTIFY_MOUSE_DOWN = 4,     // data: the mouse record
    CTL_IMG_NOTIFY_DRAG_FINISHED = 5,  // data: the drag record
};

void CtlImgProc(const FrameMsgHeader* hdr, void* in, void* out);

// Where the whole picture lies in frame coordinates after the last content
// build; the quad's rectangle and texture region (what FRAME_MSG_CONTENT adds).
struct CtlImgPlacement {
    bool draw;
    Rect2f drawRect;
    Rect2f quad;
    Coord2f textureSize, textureOrigin;
};
CtlImgPlacement CtlImgPlace(uint32_t styles, Coord2f frameSize, Coord2f nativeSize, Coord2f textureSize,
                            Coord2f textureOrigin);
Coord2f CtlImgMeasure(Coord2f nativeSize, Coord2f limits);
