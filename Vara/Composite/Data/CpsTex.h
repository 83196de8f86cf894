#pragma once
// Composite textures: the pixel formats of the seven source texture types,
// the pool the scratch and source textures come from, the regions of the
// character texture atlas, and the painting of one component into a
// character's scratch colour and normal textures.
//
// A component's blit rect set lists the atlas rectangles of 17 regions
// (regions 0 to 10 and 12 to 15 belong to the body and equipment, 11 is the
// head skin, 16 catches unknown types). Its source textures hold the
// bounding box of the regions it paints, at the set's size.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Composite/Data/CpsOverlap.h"

class GrTexture;

enum CompositeTextureType : unsigned {
    COMPOSITE_TEX_BASE = 0,    // colour, DXT5
    COMPOSITE_TEX_CUT = 1,     // cut mask, DXTA
    COMPOSITE_TEX_DYE1 = 2,    // dye masks 1 to 4, DXTA
    COMPOSITE_TEX_NORMAL = 6,  // normal map, 3DC
    COMPOSITE_TEXTURE_TYPES = 7,
};
constexpr unsigned COMPOSITE_TEXTURE_REGIONS = 16;
// The region of unknown component types.
constexpr unsigned COMPOSITE_REGION_OTHER = 16;
constexpr uint32_t COMPOSITE_SIZE = 1024;
constexpr uint32_t COMPOSITE_SIZE_LOW = 512;
constexpr uint32_t COMPOSITE_POOL_LIMIT = 8;

uint32_t CompositeTexFormat(unsigned textureType);
inline uint32_t CompositeTexSize(bool lowResolution) { return lowResolution ? COMPOSITE_SIZE_LOW : COMPOSITE_SIZE; }

// A scratch texture of the type (CPU-side, full chain, the composite size)
// from the pool; null while the pool has none free.
GrTexture* CompositePoolTexture(bool lowResolution, unsigned textureType);
// A pooled texture of any description (pools are made on demand).
GrTexture* CompositePoolAcquire(uint32_t format, Coord2u dims, unsigned levels, uint32_t flags);
// Pool objects made so far and textures they hold (diagnostics and tests).
unsigned CompositePoolCount();
unsigned CompositePoolTextureCount();
// Bytes of every pooled texture's full description (its whole level chain),
// lent or free.
uint64_t CompositePoolTextureBytes();
// Releases every pool; textures still held elsewhere live on.
void CompositePoolShutdown();
// A final colour (type 0) or normal (type 6) texture: full chain, on the device.
GrTexture* CompositeCreateFinalTexture(unsigned textureType, uint32_t size);

// --- Regions -------------------------------------------------------------------

using CompositeRegionList = TArray<ImgRect>;

// The set's atlas at the resolution (halved for low resolution).
Coord2u CompositeAtlasSize(const PackCompositeBlitRectSetV18& set, bool lowResolution);
// Appends the rectangles of region r. Indexes past the set's tables add
// nothing; rectangles are halved at low resolution, their corners rounded
// outwards to multiples of 4 and cut to the atlas; empty ones are dropped.
void CompositeAddRegion(const PackCompositeBlitRectSetV18& set, unsigned region, bool lowResolution,
                        CompositeRegionList* list);
// The list of a component type: its base regions (flags and overlapShown
// pick among them; types past 15 the catch-all region), then every region
// whose hide bit the mask has.
void CompositeBuildRegionList(const PackCompositeBlitRectSetV18& set, unsigned type, uint32_t flags, uint32_t mask,
                              bool overlapShown, bool lowResolution, CompositeRegionList* list);
// The bounding box within an atlas; (w, h, 0, 0) for an empty list.
ImgRect CompositeRegionBounds(const CompositeRegionList& list, Coord2u atlas);

// --- Painting --------------------------------------------------------------------

// One component's textures while it is painted.
struct CompositeTextureSet {
    const PackCompositeFileDataV18* data = nullptr;
    GrTexture* pattern = nullptr;
    GrTexture* textures[COMPOSITE_TEXTURE_TYPES] = {};
};
void CompositeTextureSetRelease(CompositeTextureSet* set);

struct CompositePaintArgs {
    unsigned type;
    Token64 race;
    CompositeColor skinColor;
    CompositeColor colors[COMPOSITE_COLOR_CHANNELS];
    bool showOverlap;
    bool lowResolution;
    unsigned skinPatternIndex;
};

// At low resolution a component's sources load in the background before it
// is painted (the paint must see each loaded to check its format and size):
// the first call asks for them into the set, which holds them; true while any
// is still on its way. False at once at full resolution, whose paint waits
// for its sources by itself.
bool CompositePrefetchSources(CompositeTextureSet* set, const CompositePaintArgs& args);

// Paints the set's component into the scratch textures (the deferred
// composites and blits of the texture layer). False when it could not start:
// no data record, a blit rect set the data lacks or refuses, or a source
// texture that cannot be made (the pool is full). A source that failed to
// load paints nothing.
bool CompositePaintComponent(CompositeTextureSet* set, const CompositePaintArgs& args, GrTexture* scratchColor,
                             GrTexture* scratchNormal);
