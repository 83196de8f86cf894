#pragma once
// Writing the composite data file: race entries with their components,
// head-part lists, skin patterns, palette names, variants, bone scales and
// animation files, and the blit rect sets of the atlas, written as the pack file
// (32-bit layout) that CompositeDataLoad reads. Tools and tests make
// composite data with it.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/Composite/Data/CpsData.h"

struct CompositeBlitRectSetImage {
    TString<char16_t> name;
    uint32_t width = 0, height = 0;
    TArray<uint8_t> rectIndex;
    TArray<PackCompositeRectV18> rects;
};
struct CompositeBoneScaleRegionImage {
    uint64_t name = 0;
    float value = 0.0f;
    TArray<PackCompositeBoneScaleParamV18> bones;
};
struct CompositeBoneScaleImage {
    TArray<CompositeBoneScaleRegionImage> regions;
    TArray<PackCompositeMorphWeightV18> morphWeights;
};
struct CompositeVariantImage {
    PackCompositeVariantV18 record{};  // its component array comes from components
    TArray<PackCompositeVariantComponentV18> components;
};

struct CompositeRaceImage {
    TString<char16_t> name;
    Token64 token;
    Token64 variantRefRace;
    uint32_t skeletonFile = 0;
    TArray<uint64_t> beard, ears, faces, hairStyles;
    TArray<PackCompositeFileDataV18> components;
    TArray<PackCompositeSkinPatternV18> skinPatterns;
    TString<char16_t> eyeColorPalette, hairColorPalette, skinColorPalette, skinPatternPalette;
    TArray<CompositeVariantImage> variants;
    TArray<CompositeBoneScaleImage> bodyBoneScales, faceBoneScales;
    TArray<TString<char16_t>> bodyBoneScaleFiles;
    TArray<PackCompositeAnimOverrideV18> animOverrides;  // written sorted by role
};

class CCompositeDataBuilder {
public:
    CompositeRaceImage& AddRace(const char16_t* name, Token64 token);
    // A component of the race with its type; the other fields zero.
    PackCompositeFileDataV18& AddComponent(CompositeRaceImage& race, Token64 component, uint8_t type);

    TArray<CompositeRaceImage>& Races() { return m_races; }
    TArray<CompositeBlitRectSetImage>& BlitRectSets() { return m_blitRects; }
    TArray<CompositeBoneScaleImage>& BoneScales() { return m_boneScales; }
    bool Write(TArray<uint8_t>* out) const;

private:
    TArray<CompositeRaceImage> m_races;
    TArray<CompositeBlitRectSetImage> m_blitRects;
    TArray<CompositeBoneScaleImage> m_boneScales;
};

// A generated source texture of a texture type (CpsTex.h), as a DDS file in
// the type's format: colour cells for the base, bands for the dye masks, a
// cut-out band for the cut mask, tilted cells for the normal map. The seed
// varies the colours and the band positions. Sides are multiples of 4.
bool CompositeMakeSourceTexture(unsigned textureType, Coord2u dims, uint32_t seed, TArray<uint8_t>* out);
// An ARGB 8888 image of dims.x * dims.y texels, row by row, as a DDS source
// texture file in the type's format. Sides are multiples of 4.
bool CompositeWriteSourceTexture(unsigned textureType, Coord2u dims, const uint32_t* argb, TArray<uint8_t>* out);
