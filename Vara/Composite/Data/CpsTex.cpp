// Composite textures: formats, the texture pool, atlas regions and painting
// one component.

#include "Vara/Composite/Data/CpsTex.h"

#include <algorithm>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Pool/GrTexturePool.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"

namespace {

// Indexed by texture type, in the same order as the array SourceFilesOf fills: base, cut, four dye
// masks, normal. Reordering one without the other would load files in the wrong format.
constexpr uint32_t s_format[COMPOSITE_TEXTURE_TYPES] = {GR_FORMAT_DXT5, GR_FORMAT_DXTA, GR_FORMAT_DXTA, GR_FORMAT_DXTA,
                                                         GR_FORMAT_DXTA, GR_FORMAT_DXTA, GR_FORMAT_3DC};

// Scratch textures: presized, CPU-side, ready once painted.
constexpr uint32_t SCRATCH_FLAGS = 0x1104;
constexpr uint32_t FINAL_FLAGS = 0x100;
// Source textures: presized, full resolution, one level, a blit source;
// low-resolution ones keyed apart.
constexpr uint32_t SOURCE_FLAGS = 0x1032;
constexpr uint32_t SOURCE_FLAGS_LOW = 0x10B2;
constexpr uint8_t COMPOSITE_ALLOC_TAG = 1;

// One pool and the exact key it was made for. The entry holds a plain pointer, so deleting the
// array does not free the pools; CompositePoolShutdown does that first.
struct PoolEntry {
    uint32_t format;
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    GrTexturePool* pool;
};
constinit TArray<PoolEntry>* s_pools = nullptr;

// Finds the pool by a linear search over format, both dimensions, levels and flags, and makes one
// on the first request for a new combination. The array itself is created on first use, so the
// other pool functions must accept a null s_pools.
GrTexturePool* FindPool(uint32_t format, Coord2u dims, unsigned levels, uint32_t flags) {
    if (!s_pools)
        s_pools = MemNew<TArray<PoolEntry>>(MemCategoryGetCompositeTexPool());
    for (const PoolEntry& entry : *s_pools) {
        if (entry.format == format && entry.dims.x == dims.x && entry.dims.y == dims.y && entry.levels == levels &&
            entry.flags == flags)
            return entry.pool;
    }
    GrTexturePool* pool = MemNew<GrTexturePool>(MemCategoryGetCompositeTexPool(), COMPOSITE_POOL_LIMIT, format, dims,
                                                levels, flags, MemCategoryGetCompositeTexPool(), 0u);
    s_pools->Add(PoolEntry{format, dims, levels, flags, pool});
    return pool;
}

// Base regions of each type in their order; the conditional ones are marked.
enum : uint8_t { END = 0xFF };
// Up to three region indices; END fills the unused slots and CompositeBuildRegionList skips it.
struct BaseRegions {
    uint8_t regions[3];
};
constexpr BaseRegions BASE_REGIONS[COMPOSITE_COMPONENT_TYPES] = {
    {{12, END, END}}, {{13, END, END}}, {{14, END, END}}, {{15, END, END}}, {{9, 11, END}},
    {{9, END, END}},  {{9, 11, 10}},    {{11, END, END}}, {{2, 3, END}},    {{0, END, END}},
    {{5, 4, END}},    {{6, END, END}},  {{1, END, END}},  {{7, END, END}},  {{8, END, END}},
};
// The hide bit that adds region r.
constexpr uint8_t REGION_BIT[COMPOSITE_TEXTURE_REGIONS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 11, 12, 13, 14};

// Decides whether a conditional base region is listed. When its bit is set in flags the region is
// left to the mask pass of CompositeBuildRegionList, so it is not listed twice: for type 6 with
// bit 16 in both flags and mask, region 11 comes in once, through the mask. Types 8 and 10 also
// need the overlap to be shown for regions 2 and 5.
bool BaseRegionWanted(unsigned type, unsigned region, uint32_t flags, bool overlapShown) {
    switch (type) {
    case 6: return region != 11 || !(flags & (1u << 16));
    case 8: return region != 2 || (!(flags & (1u << 2)) && overlapShown);
    case 10: return region != 5 || (!(flags & (1u << 5)) && overlapShown);
    default: return true;
    }
}

uint32_t RoundDown4(uint32_t v) { return v & ~3u; }
// Values near the top of the range are clamped because adding 3 would wrap: 0xFFFFFFFE would
// become 1 and round to 0, turning a huge edge into an empty rectangle. The caller then limits the
// result to the atlas.
uint32_t RoundUp4(uint32_t v) { return v > 0xFFFFFFF0u ? 0xFFFFFFFCu : (v + 3u) & ~3u; }

// A source texture in the type's format at the set's size. The pool's
// textures are made without memory, so sources take presized memory of their
// own and are released as soon as the paint has been queued.
//
// Presized memory takes no file larger than itself, so at low resolution the
// file loads at its own size with its top level dropped (the texture layer
// shrinks the level below from it when the file has none). That load waits,
// so that a file of another format or size is found before anything paints
// from it: the block composite takes only its own formats.
// A low-resolution source asked for in the background (CompositePrefetchSources)
// is the same file: the paint's own load then finds it loaded and waits for
// nothing.
GrTexture* LoadSource(uint32_t fileId, unsigned textureType, Coord2u dims, bool lowResolution,
                      unsigned lowPriority = LOAD_PRIORITY_IMMEDIATE) {
    char16_t path[FILE_ID_PATH_CHARS + 16] = {};
    FileConvertIdToPath(fileId, 0, path);
    const uint32_t format = CompositeTexFormat(textureType);
    // At full resolution the request states the format and size itself, and lowPriority is
    // ignored.
    if (!lowResolution) {
        const GrTex2dFileArgs args{MemCategoryGetCompositeTex(), format, dims, 1, COMPOSITE_ALLOC_TAG,
                                   LOAD_PRIORITY_NORMAL};
        return GrTex2dCreateFromFileEx(path, SOURCE_FLAGS, args);
    }
    // No format or size is imposed here, which is why SourceFits has to compare both once the file
    // has loaded.
    const GrTex2dFileArgs args{MemCategoryGetCompositeTex(), GR_FORMATS, {0, 0}, 1, COMPOSITE_ALLOC_TAG, lowPriority};
    return GrTex2dCreateFromFileEx(path, SOURCE_FLAGS_LOW & ~GR_TEXTURE_PRESIZED, args);
}

// The source files of a component: its seven texture types, and the skin
// pattern's file of the body and head skins (0: none).
struct SourceFiles {
    uint32_t textures[COMPOSITE_TEXTURE_TYPES];
    uint32_t pattern;
};
// Gathers the file ids that both the prefetch and the paint load, so the two ask for the same
// files. The array order is the texture type order. The pattern stays 0 when the race has none for
// the index, and for beard, hair and equipment types, which have no case in the switch.
SourceFiles SourceFilesOf(const PackCompositeFileDataV18& record, const CompositePaintArgs& args) {
    SourceFiles files = {{record.textureBase, record.maskCut, record.maskDye[0], record.maskDye[1], record.maskDye[2],
                          record.maskDye[3], record.textureNormal},
                         0};
    if (const PackCompositeSkinPatternV18* pattern = CompositeGetSkinPattern(args.skinPatternIndex, args.race)) {
        // The packed record is copied out whole because its fields may be unaligned.
        const PackCompositeSkinPatternV18 patterns = *pattern;
        switch (args.type) {
        case 0: files.pattern = patterns.chest; break;
        case 1: files.pattern = patterns.feet; break;
        case 2: files.pattern = patterns.hands; break;
        case 3: files.pattern = patterns.legs; break;
        case 5: files.pattern = patterns.face; break;
        case 7: files.pattern = patterns.ears; break;
        default: break;
        }
    }
    return files;
}

// A null, ready or failed texture counts as finished, so a broken file cannot keep a caller
// waiting forever.
bool SourceLoading(GrTexture* texture) {
    return texture && !GrTextureIsReady(texture) && !GrTex2dHasFailed(texture);
}

// A low-resolution source that loaded at another format or size paints nothing.
bool SourceFits(GrTexture* texture, unsigned textureType, Coord2u dims, bool lowResolution) {
    if (GrTex2dHasFailed(texture))
        return false;
    // Full-resolution sources were requested at the right format and size, so only a failed load
    // rules them out.
    if (!lowResolution)
        return true;
    uint32_t have[2] = {}, format = 0;
    return GrTextureGetDims(texture, have) && GrTextureGetFormat(texture, &format) &&
           format == CompositeTexFormat(textureType) && have[0] == dims.x && have[1] == dims.y;
}

GrCompositeColorShift Shift(const CompositeColor& color) {
    return GrCompositeColorShift{color.brightness, color.contrast, color.hue, color.saturation, color.lightness};
}

struct Painter {
    GrTexture* color;
    GrTexture* normal;
    ImgRect origin;  // bounding box of list A: where the sources start

    // The part of a rectangle the sources hold (none left of or above the
    // box), its corner in the atlas and its rectangle in the sources.
    bool Place(const ImgRect& rect, Coord2u* at, ImgRect* from) const {
        const uint32_t x0 = std::max(rect.x0, origin.x0), y0 = std::max(rect.y0, origin.y0);
        if (x0 >= rect.x1 || y0 >= rect.y1)
            return false;
        *at = {x0, y0};
        *from = ImgRect{x0 - origin.x0, y0 - origin.y0, rect.x1 - origin.x0, rect.y1 - origin.y0};
        return true;
    }
    // Copies the source unchanged into each rectangle, for either scratch texture; the part
    // outside the box is skipped.
    void Copy(GrTexture* dest, GrTexture* source, const CompositeRegionList& list) const {
        Coord2u at;
        ImgRect from;
        for (const ImgRect& rect : list) {
            if (Place(rect, &at, &from))
                GrTex2dBlt(dest, at, {source, from, 0, false, MemCategoryGetCompositeTex()});
        }
    }
    // Runs the passes over the source and writes to the colour scratch only; normals are handled
    // by Copy alone.
    void Paint(GrTexture* source, const CompositeRegionList& list, unsigned passCount,
               const GrTex2dCompositePass* passes) const {
        Coord2u at;
        ImgRect from;
        for (const ImgRect& rect : list) {
            if (Place(rect, &at, &from))
                GrTex2dComposite(color, at, source, from, passCount, passes, MemCategoryGetCompositeTex());
        }
    }
};

}  // namespace

uint32_t CompositeTexFormat(unsigned textureType) {
    ASSERTMSG(textureType < std::size(s_format), "textureType < arrsize(s_format)");
    // A type out of range falls back to entry 0, so the table is not read past its end even when
    // the assertion does not stop the program.
    return s_format[textureType < std::size(s_format) ? textureType : 0];
}

GrTexture* CompositePoolAcquire(uint32_t format, Coord2u dims, unsigned levels, uint32_t flags) {
    return GrTexturePoolAcquire(FindPool(format, dims, levels, flags));
}

GrTexture* CompositePoolTexture(bool lowResolution, unsigned textureType) {
    const uint32_t size = CompositeTexSize(lowResolution);
    return CompositePoolAcquire(CompositeTexFormat(textureType), {size, size}, 0, SCRATCH_FLAGS);
}

unsigned CompositePoolCount() { return s_pools ? s_pools->Count() : 0; }

unsigned CompositePoolTextureCount() {
    unsigned count = 0;
    if (s_pools) {
        for (const PoolEntry& entry : *s_pools)
            count += entry.pool->Count();
    }
    return count;
}

// An estimate from the pool keys: the number of textures in each pool times the size of one chain
// at that format, size and level count.
uint64_t CompositePoolTextureBytes() {
    uint64_t bytes = 0;
    if (s_pools) {
        for (const PoolEntry& entry : *s_pools)
            bytes += entry.pool->Count() * ImgCalcChainSize(entry.format, entry.dims, entry.levels);
    }
    return bytes;
}

void CompositePoolShutdown() {
    if (!s_pools)
        return;
    // The pools go before the array, which holds the only list of them. Clearing s_pools lets a
    // later FindPool start afresh.
    for (PoolEntry& entry : *s_pools)
        MemDelete(entry.pool);
    MemDelete(s_pools);
    s_pools = nullptr;
}

// Made directly, outside the pools, so CompositePoolShutdown does not free it.
GrTexture* CompositeCreateFinalTexture(unsigned textureType, uint32_t size) {
    return GrTex2dCreate(CompositeTexFormat(textureType), {size, size}, 0, FINAL_FLAGS, MemCategoryGetCompositeTex(),
                         COMPOSITE_ALLOC_TAG);
}

// Halves the size at low resolution and rounds down to whole 4 by 4 compression blocks: a side of
// 100 becomes 50, then 48.
Coord2u CompositeAtlasSize(const PackCompositeBlitRectSetV18& set, bool lowResolution) {
    const uint32_t shift = lowResolution ? 1 : 0;
    return Coord2u{RoundDown4(set.size[0] >> shift), RoundDown4(set.size[1] >> shift)};
}

void CompositeAddRegion(const PackCompositeBlitRectSetV18& set, unsigned region, bool lowResolution,
                        CompositeRegionList* list) {
    // rectIndex[region] to rectIndex[region + 1], both inside the tables.
    const uint32_t indexCount = set.rectIndexCount;
    // rectIndex holds start offsets, and a region ends where the next begins, so n entries
    // describe n - 1 regions. With {0, 2, 3}, region 1 is rectangle 2 alone and region 2 gives
    // nothing.
    if (region + 1 >= indexCount)
        return;
    const uint32_t begin = set.rectIndex[region];
    const uint32_t end = set.rectIndex[region + 1];
    // Only the end needs checking: a begin past the end makes the loop run zero times.
    if (end > set.rectArrayCount)
        return;
    const Coord2u atlas = CompositeAtlasSize(set, lowResolution);
    const uint32_t shift = lowResolution ? 1 : 0;
    for (uint32_t i = begin; i < end; ++i) {
        const PackCompositeRectV18 stored = set.rectArray[i];
        // Edges are rounded outward to whole blocks so that no texel of the region is lost, then
        // limited to the atlas. At low resolution, x from 10 to 30 becomes 5 to 15, then 4 to 16.
        // Rectangles left empty by the limit are dropped.
        const ImgRect rect = {std::min(RoundDown4(stored.x0 >> shift), atlas.x),
                              std::min(RoundDown4(stored.y0 >> shift), atlas.y),
                              std::min(RoundUp4(stored.x1 >> shift), atlas.x),
                              std::min(RoundUp4(stored.y1 >> shift), atlas.y)};
        if (rect.x0 < rect.x1 && rect.y0 < rect.y1)
            list->Add(rect);
    }
}

// Lists the type's base regions first, then those whose bit is set in mask. The flags only decide
// the conditional base regions, so a caller can pass flags and mask that differ. Results are
// appended and duplicates are not removed. COMPOSITE_TYPE_NONE gets the mask regions alone.
void CompositeBuildRegionList(const PackCompositeBlitRectSetV18& set, unsigned type, uint32_t flags, uint32_t mask,
                              bool overlapShown, bool lowResolution, CompositeRegionList* list) {
    if (type < COMPOSITE_COMPONENT_TYPES) {
        for (const uint8_t region : BASE_REGIONS[type].regions) {
            if (region != END && BaseRegionWanted(type, region, flags, overlapShown))
                CompositeAddRegion(set, region, lowResolution, list);
        }
    } else if (type != COMPOSITE_TYPE_NONE) {
        // The type byte comes from the data: an unknown one paints the catch-all region.
        CompositeAddRegion(set, COMPOSITE_REGION_OTHER, lowResolution, list);
    }
    for (unsigned r = 0; r < COMPOSITE_TEXTURE_REGIONS; ++r) {
        if (mask & (1u << REGION_BIT[r]))
            CompositeAddRegion(set, r, lowResolution, list);
    }
}

ImgRect CompositeRegionBounds(const CompositeRegionList& list, Coord2u atlas) {
    // Starts inverted so that the first rectangle sets every edge. For an empty list the box stays
    // at the atlas's far corner, and Painter::Place then rejects every rectangle inside the atlas.
    ImgRect box = {atlas.x, atlas.y, 0, 0};
    for (const ImgRect& rect : list) {
        box.x0 = std::min(box.x0, rect.x0);
        box.y0 = std::min(box.y0, rect.y0);
        box.x1 = std::max(box.x1, rect.x1);
        box.y1 = std::max(box.y1, rect.y1);
    }
    return box;
}

// Drops the references and clears the pointers, so calling it twice is harmless. The component
// record in set->data is kept.
void CompositeTextureSetRelease(CompositeTextureSet* set) {
    if (set->pattern)
        set->pattern->Release();
    set->pattern = nullptr;
    for (GrTexture*& texture : set->textures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
}

// Meant to be called repeatedly: the first call requests the files, later ones only report whether
// something is still loading. False means there is nothing to wait for, which includes failed
// files, a missing record or rect set, and full resolution.
bool CompositePrefetchSources(CompositeTextureSet* set, const CompositePaintArgs& args) {
    const PackCompositeFileDataV18* data = set->data;
    const PackCompositeBlitRectSetV18* rects = data ? CompositeGetBlitRectSet(data->blitRectIndex) : nullptr;
    if (!args.lowResolution || !rects)
        return false;
    const PackCompositeFileDataV18 record = *data;
    // One held texture marks the set as requested, and different args then change nothing until
    // the set is released.
    const bool asked = set->pattern != nullptr || std::any_of(std::begin(set->textures), std::end(set->textures),
                                                              [](GrTexture* t) { return t != nullptr; });
    if (!asked) {
        // A source that cannot be made is the paint's to report.
        const SourceFiles files = SourceFilesOf(record, args);
        const Coord2u dims = CompositeAtlasSize(*rects, true);
        if (files.pattern)
            set->pattern = LoadSource(files.pattern, COMPOSITE_TEX_CUT, dims, true, LOAD_PRIORITY_NORMAL);
        for (unsigned t = 0; t < COMPOSITE_TEXTURE_TYPES; ++t)
            if (files.textures[t])
                set->textures[t] = LoadSource(files.textures[t], t, dims, true, LOAD_PRIORITY_NORMAL);
    }
    return SourceLoading(set->pattern) ||
           std::any_of(std::begin(set->textures), std::end(set->textures), [](GrTexture* t) { return SourceLoading(t); });
}

// Paints in three ways, by type: equipment (8 to 14), beard and hair (4 and 6), and the remaining
// skins and head parts. False means there was no record, no rect set or a source that could not be
// created. Sources that exist but are unusable paint nothing and still give true.
bool CompositePaintComponent(CompositeTextureSet* set, const CompositePaintArgs& args, GrTexture* scratchColor,
                             GrTexture* scratchNormal) {
    const PackCompositeFileDataV18* data = set->data;
    if (!data)
        return false;
    const PackCompositeFileDataV18 record = *data;
    const PackCompositeBlitRectSetV18* rects = CompositeGetBlitRectSet(record.blitRectIndex);
    if (!rects)
        return false;
    const unsigned type = args.type;
    const bool low = args.lowResolution;

    // The skin pattern of the body and head skins.
    const SourceFiles sources = SourceFilesOf(record, args);
    const uint32_t patternFile = sources.pattern;
    CompositeColor colors[COMPOSITE_COLOR_CHANNELS];
    for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c)
        colors[c] = args.colors[c];
    // Bit 1 of the record's flags puts the character's skin colour in place of channel 0, before
    // the shifts are built from the colours.
    if (record.flags & 2)
        colors[0] = args.skinColor;

    // The sources, at the set's size.
    const Coord2u dims = CompositeAtlasSize(*rects, low);
    const uint32_t* files = sources.textures;
    CompositeTextureSetRelease(set);
    bool failed = false;
    if (patternFile) {
        set->pattern = LoadSource(patternFile, COMPOSITE_TEX_CUT, dims, low);
        failed = !set->pattern;
    }
    // The loop stops at the first source that cannot be created, and those already made are
    // released below.
    for (unsigned t = 0; t < COMPOSITE_TEXTURE_TYPES && !failed; ++t) {
        if (files[t]) {
            set->textures[t] = LoadSource(files[t], t, dims, low);
            failed = !set->textures[t];
        }
    }
    if (failed) {
        CompositeTextureSetRelease(set);
        return false;
    }
    // The base texture is required. The others may be absent, but one that is present and does not
    // fit stops the whole component from painting.
    bool broken = !set->textures[COMPOSITE_TEX_BASE];
    if (set->pattern && !SourceFits(set->pattern, COMPOSITE_TEX_CUT, dims, low))
        broken = true;
    for (unsigned t = 0; t < COMPOSITE_TEXTURE_TYPES; ++t) {
        if (set->textures[t] && !SourceFits(set->textures[t], t, dims, low))
            broken = true;
    }
    GrTexture* base = set->textures[COMPOSITE_TEX_BASE];
    GrTexture* cut = set->textures[COMPOSITE_TEX_CUT];
    GrTexture* normal = set->textures[COMPOSITE_TEX_NORMAL];
    GrTexture* const* dye = set->textures + COMPOSITE_TEX_DYE1;
    GrCompositeColorShift shifts[COMPOSITE_COLOR_CHANNELS];
    for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c)
        shifts[c] = Shift(colors[c]);
    const bool overlapMesh = record.meshOverlap != 0;

    if (!broken && type >= 8 && type < COMPOSITE_COMPONENT_TYPES) {
        // Types 11 and 13 also cover region 9, through bit 9. The bit is removed again from list
        // B's mask, so that region is composited without a plain copy first.
        const uint32_t extra = type == 11 || type == 13 ? 0x200u : 0u;
        const uint32_t hide = record.hideFlags | extra;
        CompositeRegionList a, b, c;
        // List A fixes where the sources start in the atlas. It uses the component's own overlap
        // mesh and not args.showOverlap, because hiding the overlap does not change the texture's
        // layout; a box that shrank with it would shift every texel read.
        CompositeBuildRegionList(*rects, type, 0, hide, overlapMesh, low, &a);
        // List B is copied as it is, list C goes through the passes; B lacks the mask regions
        // named by skinFlags. For type 9 with hideFlags 6 and skinFlags 2, B is regions 0 and 2
        // and C is regions 0, 1 and 2, so region 1 is only composited and its normals are left as
        // they were.
        CompositeBuildRegionList(*rects, type, hide, hide & ~(record.skinFlags | extra), args.showOverlap, low, &b);
        CompositeBuildRegionList(*rects, type, hide, hide, args.showOverlap, low, &c);
        const Painter painter{scratchColor, scratchNormal, CompositeRegionBounds(a, dims)};
        // The plain copy must come before the composite, or it would overwrite the dyed result.
        if (b.Count())
            painter.Copy(scratchColor, base, b);
        // Each dye mask is paired with the colour channel of the same number.
        const GrTex2dCompositePass passes[5] = {{cut, nullptr, 4},
                                                {dye[0], &shifts[0], 129},
                                                {dye[1], &shifts[1], 129},
                                                {dye[2], &shifts[2], 129},
                                                {dye[3], &shifts[3], 129}};
        painter.Paint(base, c, 5, passes);
        if (normal && b.Count())
            painter.Copy(scratchNormal, normal, b);
    } else if (!broken && (type == 4 || type == 6)) {
        CompositeRegionList a, b;
        CompositeBuildRegionList(*rects, type, record.hideFlags, record.hideFlags, overlapMesh, low, &a);
        // The passes cover all of list A, but only a few regions get the plain copy and the
        // normals. Region 9, which the face also paints, is not among them, so beard and hair are
        // composited onto what is already there.
        if (type == 4) {
            CompositeAddRegion(*rects, 11, low, &b);
        } else if (overlapMesh && (record.hideFlags & (1u << 10))) {
            CompositeAddRegion(*rects, 11, low, &b);
        } else {
            CompositeAddRegion(*rects, 10, low, &b);
            if (record.skinFlags & (1u << 9))
                CompositeAddRegion(*rects, 11, low, &b);
        }
        const Painter painter{scratchColor, scratchNormal, CompositeRegionBounds(a, dims)};
        if (b.Count())
            painter.Copy(scratchColor, base, b);
        // Without a cut texture the first pass is replaced by one that needs none; the two dye
        // passes stay the same.
        const GrTex2dCompositePass passes[3] = {cut ? GrTex2dCompositePass{cut, nullptr, 4}
                                                    : GrTex2dCompositePass{nullptr, nullptr, 80},
                                                {dye[0], &shifts[0], 129},
                                                {dye[1], &shifts[1], 129}};
        painter.Paint(base, a, 3, passes);
        if (normal && b.Count())
            painter.Copy(scratchNormal, normal, b);
    } else if (!broken && type < 8) {
        CompositeRegionList a;
        // Skins, face and ears need just one list: it sets the origin, is composited and receives
        // the normals.
        CompositeBuildRegionList(*rects, type, record.hideFlags, record.hideFlags, overlapMesh, low, &a);
        const Painter painter{scratchColor, scratchNormal, CompositeRegionBounds(a, dims)};
        // The channels are assigned differently here than for equipment: 0 shifts the pass without
        // a texture, 1 colours the skin pattern and 2 the first dye mask. Channel 3 and the other
        // dye masks are not used.
        const GrTex2dCompositePass passes[4] = {{nullptr, &shifts[0], 200},
                                                {set->pattern, &shifts[1], 129},
                                                {dye[0], &shifts[2], 129},
                                                {cut, nullptr, 4}};
        painter.Paint(base, a, 4, passes);
        if (normal && a.Count())
            painter.Copy(scratchNormal, normal, a);
    }
    // Reached with broken sources as well, so the set holds no textures whenever this function
    // gets past loading.
    CompositeTextureSetRelease(set);
    return true;
}
