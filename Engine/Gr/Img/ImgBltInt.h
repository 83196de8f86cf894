#pragma once
// The routine tables of the blit registry, one per group, in the order the
// registry adds them. Internal to the image library.

#include "Engine/Gr/Img/ImgBlt.h"

struct ImgBltTable {
    const ImgBltRoutine* routines;
    unsigned count;
};

// Same-format row and block copies (flags 0, and the blend flag where the
// format has no alpha to blend).
ImgBltTable ImgBltGetCopyRoutines();
// Uncompressed formats to and from ARGB 8888 (flags 0).
ImgBltTable ImgBltGetConvertRoutines();
// Block formats to uncompressed ones (flags 0).
ImgBltTable ImgBltGetDecodeRoutines();
// Into block formats, and between them (flags 0).
ImgBltTable ImgBltGetEncodeRoutines();

// Registers the tables above; called by ImgStartup.
void ImgBltStartup();
