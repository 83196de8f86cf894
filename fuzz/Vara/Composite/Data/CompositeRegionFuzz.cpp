// Arbitrary bytes as one component's blit rect set (its index table and
// rectangles), component type, hide flags, skin flags and hide mask: its
// region lists are built the way painting builds them and every rectangle
// is painted through the block composite into a DXT5 atlas, which asserts
// on rectangles off the 4-pixel grid or outside the images.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgComposite.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Vara/Composite/Data/CpsOverlap.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// The input: header {atlas side / 4, type, low resolution, index count} then
// four words {hide flags, skin flags, mask, flags}, the index bytes and the
// rectangles (four words each).
struct Header {
    uint8_t side4, type, low, indexCount;
    uint32_t hideFlags, skinFlags, mask, flags;
};

std::vector<uint8_t> Seed() {
    std::vector<uint8_t> bytes(sizeof(Header));
    Header header = {64, 8, 0, 18, 1u << 11, 1u << 9, 1u << 16 | 1u << 3, 0};
    std::memcpy(bytes.data(), &header, sizeof header);
    for (uint8_t r = 0; r < 18; ++r)
        bytes.push_back(r);
    for (uint32_t r = 0; r < 17; ++r) {
        const uint32_t rect[4] = {(r % 4) * 64, (r / 4) * 64 + 3, (r % 4) * 64 + 61, (r / 4) * 64 + 64};
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(rect), reinterpret_cast<const uint8_t*>(rect + 4));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    ImgStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const std::vector<uint8_t> seed = Seed();
        seeds.Add(FuzzBytes(seed.begin(), seed.end()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Header header;
    if (size < sizeof header || size > 4096)
        return 0;
    std::memcpy(&header, data, sizeof header);
    const uint8_t* index = data + sizeof header;
    const size_t indexBytes = header.indexCount < size - sizeof header ? header.indexCount : size - sizeof header;
    std::vector<uint8_t> indexes(index, index + indexBytes);
    std::vector<PackCompositeRectV18> rects((size - sizeof header - indexBytes) / sizeof(PackCompositeRectV18));
    if (!rects.empty())
        std::memcpy(rects.data(), index + indexBytes, rects.size() * sizeof(PackCompositeRectV18));
    // Atlases from 4 to 1024, as the data's check leaves them.
    const uint32_t side = (header.side4 % 0x100 + 1) * 4;
    PackCompositeBlitRectSetV18 set = {};
    set.size[0] = set.size[1] = side;
    set.rectIndexCount = static_cast<uint32_t>(indexes.size());
    set.rectIndex = indexes.data();
    set.rectArrayCount = static_cast<uint32_t>(rects.size());
    set.rectArray = rects.data();
    const bool low = header.low & 1;
    const unsigned type = header.type % 20;

    // The lists painting builds.
    CompositeRegionList lists[4];
    CompositeBuildRegionList(set, type, 0, header.hideFlags, header.flags & 1, low, &lists[0]);
    CompositeBuildRegionList(set, type, header.hideFlags, header.mask & ~header.skinFlags, header.flags & 2, low,
                             &lists[1]);
    CompositeBuildRegionList(set, type, header.hideFlags, header.mask, header.flags & 2, low, &lists[2]);
    CompositeAddRegion(set, header.flags >> 8 & 31, low, &lists[3]);
    const Coord2u atlas = CompositeAtlasSize(set, low);
    if (!atlas.x || !atlas.y)
        return 0;
    const ImgRect box = CompositeRegionBounds(lists[0], atlas);

    // Paint every rectangle from an atlas-sized source at (rectangle - box origin).
    ImgBits dest = ImgMemAllocEx(GR_FORMAT_DXT5, atlas, 1, MemCategoryGetCompositeTex(), 1, true);
    ImgBits source = ImgMemAllocEx(GR_FORMAT_DXT5, atlas, 1, MemCategoryGetCompositeTex(), 1, true);
    ImgBits mask = ImgMemAllocEx(GR_FORMAT_DXTA, atlas, 1, MemCategoryGetCompositeTex(), 1, true);
    std::memset(mask[0], 0x5A, ImgCalcFormatLevelSize(GR_FORMAT_DXTA, atlas, 0));
    for (const CompositeRegionList& list : lists) {
        for (const ImgRect& rect : list) {
            if (rect.x1 > atlas.x || rect.y1 > atlas.y || (rect.x0 | rect.y0 | rect.x1 | rect.y1) % 4)
                __builtin_trap();
            // Cut where list A's box starts, as painting does: its sources hold nothing before.
            const uint32_t x0 = rect.x0 > box.x0 ? rect.x0 : box.x0, y0 = rect.y0 > box.y0 ? rect.y0 : box.y0;
            if (x0 >= rect.x1 || y0 >= rect.y1)
                continue;
            const ImgRect from = {x0 - box.x0, y0 - box.y0, rect.x1 - box.x0, rect.y1 - box.y0};
            ImgCompositeArgs args = {};
            args.destBits = dest[0];
            args.destX = x0;
            args.destY = y0;
            args.destWidth = atlas.x;
            args.destHeight = atlas.y;
            args.sourceBits = source[0];
            args.sourceRect = from;
            args.sourceWidth = atlas.x;
            args.sourceHeight = atlas.y;
            args.passCount = 2;
            args.masks[1] = mask[0];
            args.params[0] = {0, 1, 0, 1, 1};
            args.params[1] = {0.2f, 1, 1, 1, 1};
            args.ops[0] = IMG_COMPOSITE_OP_BASE;
            args.ops[1] = 129;
            ImgCompositeBlocks(args);
        }
    }
    ImgMemFree(mask);
    ImgMemFree(source);
    ImgMemFree(dest);
    (void)CompositeTypesTouchedByHideBits(header.hideFlags);
    return 0;
}
