// The composite data writer.

#include "Vara/Composite/Data/CpsWrite.h"

#include <cstring>

CompositeRaceImage& CCompositeDataBuilder::AddRace(const char16_t* name, Token64 token) {
    CompositeRaceImage& race = m_races.New();
    race.name = TString<char16_t>(name);
    race.token = token;
    return race;
}

PackCompositeFileDataV18& CCompositeDataBuilder::AddComponent(CompositeRaceImage& race, Token64 component,
                                                              uint8_t type) {
    PackCompositeFileDataV18& data = race.components.New();
    std::memset(&data, 0, sizeof data);
    data.name = component.Bits();
    data.type = type;
    return data;
}

bool CCompositeDataBuilder::Write(TArray<uint8_t>* out) const {
    auto text = [](const TString<char16_t>& s) { return s.Length() ? s.Str() : nullptr; };
    auto list = [](const TArray<uint64_t>& tokens) { return const_cast<uint64_t*>(tokens.Data()); };
    TArray<PackCompositeRaceDataV18> races;
    for (const CompositeRaceImage& image : m_races) {
        PackCompositeRaceDataV18 race;
        std::memset(&race, 0, sizeof race);
        race.name = text(image.name);
        race.nameToken = image.token.Bits();
        race.beardCount = image.beard.Count();
        race.beard = list(image.beard);
        race.earsCount = image.ears.Count();
        race.ears = list(image.ears);
        race.eyeColorPalette = text(image.eyeColorPalette);
        race.faceCount = image.faces.Count();
        race.faces = list(image.faces);
        race.fileDataCount = image.components.Count();
        race.fileData = const_cast<PackCompositeFileDataV18*>(image.components.Data());
        race.hairCount = image.hairStyles.Count();
        race.hairStyles = list(image.hairStyles);
        race.hairColorPalette = text(image.hairColorPalette);
        race.skeletonFile = image.skeletonFile;
        race.skinPatternCount = image.skinPatterns.Count();
        race.skinPatterns = const_cast<PackCompositeSkinPatternV18*>(image.skinPatterns.Data());
        race.skinColorPalette = text(image.skinColorPalette);
        race.skinPatternPalette = text(image.skinPatternPalette);
        race.variantRefRace = image.variantRefRace.Bits();
        races.Add(race);
    }
    PackCompositeV18 root;
    std::memset(&root, 0, sizeof root);
    root.raceSexCount = races.Count();
    root.raceSexData = races.Data();
    IPackFile* pack = PackFileCreateEmpty(COMPOSITE_FILE_TYPE);
    pack->WriteChunk(COMPOSITE_CHUNK, COMPOSITE_CHUNK_VERSION, PACK_COMPOSITE_V18, &root);
    const bool written = pack->WriteToBuffer(out, PACK_BITNESS_32);
    pack->Release();
    return written;
}
