#pragma once
// The composite data file: one pack file whose chunk 'comp' describes, per
// race and sex, the components a character is assembled from (by race token
// and component token), its head-part lists (beards, ears, faces, hair
// styles), its skin patterns and the names of its four dye palettes.
//
// The chunk is read in place. Its records are packed, so their fields may lie
// at any byte: they are read by value, and texts are copied out with
// CompositeCopyText before use.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Token/Token.h"

constexpr uint32_t COMPOSITE_FILE_TYPE = PackFourCC("cmpd");
constexpr uint32_t COMPOSITE_CHUNK = PackFourCC("comp");
constexpr uint32_t COMPOSITE_CHUNK_VERSION = 18;
constexpr uint32_t COMPOSITE_COLOR_CHANNELS = 4;
// The archive file the view loads the composite data from.
constexpr uint32_t COMPOSITE_DATA_FILE_ID = 195865;
// The largest atlas (and so source texture) side a blit rect set may give.
constexpr uint32_t COMPOSITE_MAX_ATLAS_SIZE = 1024;
constexpr uint32_t COMPOSITE_NO_BONE_SCALE = 0xFFFFFFFFu;

#pragma pack(push, 1)
struct PackCompositeRectV18 {
    uint32_t x0, y0, x1, y1;
};
struct PackCompositeBlitRectSetV18 {
    const char16_t* name;
    uint32_t size[2];
    uint32_t rectIndexCount;
    uint8_t* rectIndex;
    uint32_t rectArrayCount;
    PackCompositeRectV18* rectArray;
};
struct PackCompositeBoneScaleParamV18 {
    uint64_t name;
    uint8_t flags;
    float max;
    float min;
    float rotate[3];
    float scale[3];
    float translate[3];
};
struct PackCompositeBoneScaleRegionV18 {
    uint64_t name;
    float value;
    uint32_t boneCount;
    PackCompositeBoneScaleParamV18* bones;
};
struct PackCompositeMorphWeightV18 {
    uint64_t name;
    float value;
};
struct PackCompositeBoneScaleV18 {
    uint32_t bodyRegionCount;
    PackCompositeBoneScaleRegionV18* bodyRegions;
    uint32_t morphWeightCount;
    PackCompositeMorphWeightV18* morphWeights;
};
struct PackCompositeBoneScaleFileV18 {
    const char16_t* fileName;
};
struct PackCompositeFileDataV18 {
    uint64_t name;
    uint8_t type;
    uint8_t flags;
    uint64_t animRoleOverride;
    uint32_t meshBase;
    uint32_t meshOverlap;
    uint32_t maskDye[4];
    uint32_t maskCut;
    uint32_t textureBase;
    uint32_t textureNormal;
    uint32_t dyeFlags;
    uint32_t hideFlags;
    uint32_t skinFlags;
    uint8_t blitRectIndex;
};
struct PackCompositeSkinPatternV18 {
    uint32_t chest, face, feet, hands, legs, ears;
};
struct PackCompositeSkinStyleV18 {
    uint64_t chest, feet, hands, legs;
};
struct PackCompositeColorV18 {
    uint8_t brightness, contrast, hue, saturation, lightness;
};
struct PackCompositeVariantComponentV18 {
    uint64_t nameToken;
    PackCompositeColorV18 color[4];
};
struct PackCompositeVariantV18 {
    uint64_t token;
    uint32_t boneScaleIndex;
    uint32_t componentCount;
    PackCompositeVariantComponentV18* components;
    PackCompositeColorV18 eyeColor;
    PackCompositeColorV18 hairColor;
    PackCompositeColorV18 hairColor2;
    PackCompositeColorV18 patternColor;
    PackCompositeColorV18 skinColor;
    uint32_t skinIndex;
};
struct PackCompositeAnimOverrideV18 {
    uint64_t animRole;
    uint32_t filepath;
};
struct PackCompositeRaceDataV18 {
    const char16_t* name;
    uint64_t nameToken;
    uint64_t baseHeadToken;
    uint32_t beardCount;
    uint64_t* beard;
    uint32_t bodyBoneScaleCount;
    PackCompositeBoneScaleV18* bodyBoneScales;
    uint32_t bodyBoneScaleFileCount;
    PackCompositeBoneScaleFileV18* bodyBoneScaleFiles;
    uint32_t earsCount;
    uint64_t* ears;
    const char16_t* eyeColorPalette;
    uint32_t faceBoneScaleCount;
    PackCompositeBoneScaleV18* faceBoneScales;
    uint32_t faceCount;
    uint64_t* faces;
    uint32_t fileDataCount;
    PackCompositeFileDataV18* fileData;
    uint32_t flags;
    uint32_t hairCount;
    uint64_t* hairStyles;
    const char16_t* hairColorPalette;
    uint32_t skeletonFile;
    uint32_t skinPatternCount;
    PackCompositeSkinPatternV18* skinPatterns;
    const char16_t* skinColorPalette;
    const char16_t* skinPatternPalette;
    uint32_t skinStyleCount;
    PackCompositeSkinStyleV18* skinStyles;
    uint32_t type;
    uint64_t variantRefRace;
    uint32_t variantCount;
    PackCompositeVariantV18* variants;
    uint32_t animOverrideCount;
    PackCompositeAnimOverrideV18* animOverrides;
};
struct PackCompositeV18 {
    uint32_t armorColorIdCount;
    uint32_t* armorColorIds;
    uint32_t blitRectCount;
    PackCompositeBlitRectSetV18* blitRects;
    uint32_t boneScaleCount;
    PackCompositeBoneScaleV18* boneScales;
    uint32_t raceSexCount;
    PackCompositeRaceDataV18* raceSexData;
    uint16_t configVersion;
};
#pragma pack(pop)

extern const PackFieldDef PACK_COMPOSITE_V18[6];
// The chunk's version table, versions 0 to 18 (CpsUpgrade.h).
extern const PackFilter COMPOSITE_FILTER;

// Loading. A file that cannot be opened or whose chunk cannot be read is
// logged and leaves the data unloaded. Loading again replaces the data.
bool CompositeDataLoad(const char16_t* path);
bool CompositeDataLoadImage(const void* data, uint32_t bytes);
void CompositeDataUnload();
bool CompositeDataIsLoaded();

// The component of a race (from the race's variant reference race when the
// race lacks it); null when absent, logged when warn is set.
const PackCompositeFileDataV18* CompositeFindComponent(bool warn, Token64 race, Token64 component);

unsigned CompositeGetRaceCount();
Token64 CompositeGetRaceToken(unsigned raceIndex);
// The race's record, or null when no data is loaded or the race is unknown.
const PackCompositeRaceDataV18* CompositeFindRaceData(Token64 race);
// The race's record; an unknown race token gives the first race (asserted).
const PackCompositeRaceDataV18* CompositeGetRaceData(Token64 race);

unsigned CompositeGetBeardCount(Token64 race);
unsigned CompositeGetEarsCount(Token64 race);
unsigned CompositeGetFaceCount(Token64 race);
unsigned CompositeGetHairCount(Token64 race);
unsigned CompositeGetSkinPatternCount(Token64 race);
// Index of the token in the list, its number ignored; 0 when absent.
unsigned CompositeFindBeard(Token64 race, Token64 token);
unsigned CompositeFindEars(Token64 race, Token64 token);
unsigned CompositeFindFace(Token64 race, Token64 token);
unsigned CompositeFindHair(Token64 race, Token64 token);
// Beards and skin patterns count from 1 (0: none), wrapping past the count;
// ears, faces and hair styles count from 0, wrapping.
Token64 CompositeGetBeard(unsigned index, Token64 race);
Token64 CompositeGetEars(unsigned index, Token64 race);
Token64 CompositeGetFace(unsigned index, Token64 race);
Token64 CompositeGetHair(unsigned index, Token64 race);
const PackCompositeSkinPatternV18* CompositeGetSkinPattern(unsigned index, Token64 race);

// The race's palette names (the stored texts, possibly unaligned).
const char16_t* CompositeGetEyeColorPalette(Token64 race);
const char16_t* CompositeGetHairColorPalette(Token64 race);
const char16_t* CompositeGetSkinColorPalette(Token64 race);
const char16_t* CompositeGetSkinPatternPalette(Token64 race);

// Whether characters of the race can be composited: the race is in the data
// and has faces and hair styles. A race that cannot is logged once.
bool CompositeRaceCanComposite(Token64 race);

// The race's appearance variant, or null.
const PackCompositeVariantV18* CompositeFindVariant(Token64 race, Token64 variant);
// The model file of an animation role (zero role: the race's own): the role's
// override, else the race's skeleton file, else those of its variant
// reference race; 0 when none.
uint32_t CompositeGetAnimFile(Token64 race, Token64 role);
// The index of the body bone-scale choice whose name equals the file-name
// part of the name (ASCII case ignored); -1 when none or the name is empty.
int CompositeFindBodyBoneScaleFile(const char16_t* name, Token64 race);

unsigned CompositeGetBlitRectSetCount();
// The blit rect set; null (logged) for an index past the table or a set
// whose atlas is not a multiple of 4 from 4 to COMPOSITE_MAX_ATLAS_SIZE.
const PackCompositeBlitRectSetV18* CompositeGetBlitRectSet(unsigned index);
// The dye mode of a colour channel of a component: 2 bits of its dye flags;
// 0 for an unknown component.
unsigned CompositeGetChannelMode(unsigned channel, Token64 race, Token64 component);

// --- Bone scales --------------------------------------------------------------

struct CompositeBoneScaleBone {
    uint64_t name;
    uint32_t flags;  // bits 0 and 1 of the stored flags
    float rotate[3];
    float scale[3];
    float translate[3];
};
struct CompositeBoneScaleRange {
    float min, max;
};
// One body region: its parameter's value and the bones it moves.
struct CompositeBoneScaleRegion {
    float value;
    TArray<CompositeBoneScaleBone> bones;
    TArray<CompositeBoneScaleRange> ranges;
};
struct CompositeMorphWeight {
    uint64_t name;
    float value;
};
// A named parameter value (a region's name and the character's value for it).
struct CompositeBoneScaleParam {
    uint64_t name;
    float value;
};
struct CompositeBoneScaleParams {
    const CompositeBoneScaleParam* params = nullptr;
    unsigned count = 0;
};

// The race's body bone-scale choice, appended to regions; nothing when the
// index is past the race's choices.
void CompositeEvalBodyBoneScales(unsigned index, Token64 race, const CompositeBoneScaleParams& params,
                                 TArray<CompositeBoneScaleRegion>* regions);
// The face bone scales of the face (wrapping over the race's entries).
void CompositeEvalFaceBoneScales(unsigned faceIndex, Token64 race, const CompositeBoneScaleParams& params,
                                 TArray<CompositeBoneScaleRegion>* regions);
// A variant's bone scales (root table), regions at their defaults; false and
// nothing appended for an index past the table.
bool CompositeEvalBoneScale(unsigned index, TArray<CompositeBoneScaleRegion>* regions,
                            TArray<CompositeMorphWeight>* morphWeights);

// Copies a stored text into chars characters (at least 1), always
// terminated; an absent text gives the empty text.
void CompositeCopyText(const char16_t* stored, char16_t* out, unsigned chars);
