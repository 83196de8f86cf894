/*
 * Turns the bands of a bitmap into textured quads, grouped by texture page. FntBandGetClip gives a
 * band's rectangle and FntBandGetPagePos its place on a page; four vertices and six indices follow
 * from these, with the quads running left to right. Indices restart at 0 on a new page, so they
 * count from vertex pageStarts[page].
 */
#include "Core/Basics/Assert.h"
#include "Engine/Gr/Fnt/FntBand.h"

void FntGeoBuild(float originX, float originY, float originZ, const FntRectF& clip, float height,
                 uint32_t bitmapWidth, uint32_t bitmapHeight, const FntBand& band, uint32_t bandCount,
                 bool halfTexel, TArray<FntVertex>* vertices, TArray<uint16_t>* indices,
                 TArray<uint32_t>* pageStarts) {
    (void)bitmapWidth;
    FntBandLayout layout;
    FntBandGetLayout(band, &layout);
    vertices->SetCount(4 * bandCount);
    indices->SetCount(6 * bandCount);
    pageStarts->SetCount(layout.pageCount + 1);
    (*pageStarts)[0] = 0;
    float x0 = originX > clip.minX ? originX : clip.minX;
    const float y0 = originY > clip.minY ? originY : clip.minY;
    const float z = originZ;
    // One texel in output units, used on both axes to keep the proportions: height 2 over 64 rows
    // gives 0.03125.
    const float k = height / static_cast<float>(bitmapHeight);
    const float g = halfTexel ? 0.5f : 0.0f;
    uint32_t lastPage = 0;
    uint32_t base = 0;
    for (uint32_t i = 0; i < bandCount; ++i) {
        int32_t c[4];
        uint32_t dims[2];
        int32_t next = 0;
        if (!FntBandGetClip(band, i, dims, c, &next))
            break;
        const float width = static_cast<float>(c[2] - c[0]);
        const float rows = static_cast<float>(c[3] - c[1]);
        const float x1 = x0 + (width - 1.0f) * k;
        const float y1 = y0 + rows * k;
        uint32_t page = 0;
        uint32_t pos[2];
        FntBandGetPagePos(band, i, &page, pos);
        // The restarting indices and pageStarts both rely on bands coming in page order.
        ASSERT(page >= lastPage);
        if (page != lastPage)
            base = 0;
        lastPage = page;
        const bool onLast = page + 1 == layout.pageCount;
        const float pw = static_cast<float>(onLast ? layout.lastPageSize[0] : layout.pageSize[0]);
        const float ph = static_cast<float>(onLast ? layout.lastPageSize[1] : layout.pageSize[1]);
        const float px = static_cast<float>(pos[0]);
        const float py = static_cast<float>(pos[1]);
        const float u0 = (px - g) / pw;
        const float u1 = (px + width - g) / pw;
        const float v0 = (py - g) / ph;
        const float v1 = (py + rows - g) / ph;
        FntVertex* v = &(*vertices)[4 * i];
        // The band's first row goes to the larger y: v grows downwards while y grows upwards.
        v[0] = {x0, y1, z, u0, v0};
        v[1] = {x1, y1, z, u1, v0};
        v[2] = {x0, y0, z, u0, v1};
        v[3] = {x1, y0, z, u1, v1};
        uint16_t* n = &(*indices)[6 * i];
        const uint16_t b = static_cast<uint16_t>(base);
        n[0] = b;
        n[1] = static_cast<uint16_t>(b + 1);
        n[2] = static_cast<uint16_t>(b + 2);
        n[3] = static_cast<uint16_t>(b + 2);
        n[4] = static_cast<uint16_t>(b + 1);
        n[5] = static_cast<uint16_t>(b + 3);
        // Each band overwrites its page's end, so the last one settles it: two bands on page 0 and
        // one on page 1 give pageStarts 0, 8, 12 and bases 0, 4, 0.
        base += 4;
        (*pageStarts)[page + 1] = 4 * (i + 1);
        x0 = x1;
    }
}
