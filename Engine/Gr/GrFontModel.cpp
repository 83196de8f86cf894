// Text models and glyph pages: laid-out text rasterised band by band,
// coloured through the font's ramp and packed into shared 256 x 256 pages.

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrFontInt.h"

namespace {

constinit uint32_t s_pageCacheRefs = 0;

}  // namespace

void GrFontPageCacheAcquire() {
    ++s_pageCacheRefs;
}

void GrFontPageCacheRelease() {
    ASSERT(s_pageCacheRefs);
    --s_pageCacheRefs;
}
