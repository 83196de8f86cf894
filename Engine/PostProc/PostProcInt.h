#pragma once
// What the surfaces share with the passes.

#include <cstdint>

#include "Engine/Gr/GrRender2d.h"

// The 2D renderer every pass draws through (null before the surfaces are
// made).
IGrRender2d* IPostProcRenderer();
// The viewport of a pass into the back buffer: the fixed aspect centred.
GrRender2dRect IPostProcLetterbox();
// Frees the passes' state (material images, cache, trace, SMAA textures).
void IPostProcPassesFree();
