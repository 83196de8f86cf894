#pragma once
// Writing the composite data file: race entries with their components,
// head-part lists, skin patterns and palette names, written as the pack file
// (32-bit layout) that CompositeDataLoad reads. Tools and tests make
// composite data with it.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/Composite/Data/CpsData.h"

struct CompositeRaceImage {
    TString<char16_t> name;
    Token64 token;
    Token64 variantRefRace;
    uint32_t skeletonFile = 0;
    TArray<uint64_t> beard, ears, faces, hairStyles;
    TArray<PackCompositeFileDataV18> components;
    TArray<PackCompositeSkinPatternV18> skinPatterns;
    TString<char16_t> eyeColorPalette, hairColorPalette, skinColorPalette, skinPatternPalette;
};

class CCompositeDataBuilder {
public:
    CompositeRaceImage& AddRace(const char16_t* name, Token64 token);
    // A component of the race with its type; the other fields zero.
    PackCompositeFileDataV18& AddComponent(CompositeRaceImage& race, Token64 component, uint8_t type);

    TArray<CompositeRaceImage>& Races() { return m_races; }
    bool Write(TArray<uint8_t>* out) const;

private:
    TArray<CompositeRaceImage> m_races;
};
