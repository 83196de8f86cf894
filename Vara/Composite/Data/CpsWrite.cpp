// The composite data writer.

#include "Vara/Composite/Data/CpsWrite.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Vara/Composite/Data/CpsTex.h"

// Collects race, blit rect and bone scale images in memory, writes them as one pack chunk, and
// separately makes DDS source textures. Callers fill the images through the references the builder
// hands out. Write then turns them into stored records whose pointers lead partly into the
// builder's own arrays and partly into local ones, so both must stay unchanged until the chunk is
// written. For textures, the generator computes an ARGB buffer texel by texel and passes it to the
// same encoder that takes a caller's own texels.
CompositeRaceImage& CCompositeDataBuilder::AddRace(const char16_t* name, Token64 token) {
    CompositeRaceImage& race = m_races.New();
    race.name = TString<char16_t>(name);
    race.token = token;
    return race;
}

// The reference points into race.components, so fill the record before adding another component:
// growth can move the array.
PackCompositeFileDataV18& CCompositeDataBuilder::AddComponent(CompositeRaceImage& race, Token64 component,
                                                              uint8_t type) {
    PackCompositeFileDataV18& data = race.components.New();
    // Must come before the two assignments; fields the caller leaves alone are then written as
    // zero.
    std::memset(&data, 0, sizeof data);
    data.name = component.Bits();
    data.type = type;
    return data;
}

namespace {

// An empty string is stored as a null pointer, not as a pointer to an empty text. The result is
// borrowed from the string.
const char16_t* Text(const TString<char16_t>& s) { return s.Length() ? s.Str() : nullptr; }
template <class T>
T* Items(const TArray<T>& items) {
    // Stored records hold non-const pointers while Write sees const images, hence the cast.
    // Nothing is copied, so the array must outlive the record.
    return const_cast<T*>(items.Data());
}

// The stored records of bone-scale images. The region records point into
// the images; `regions` keeps them alive (one array per image) until written.
void StoreBoneScales(const TArray<CompositeBoneScaleImage>& images, TArray<TArray<PackCompositeBoneScaleRegionV18>>* regions,
                TArray<PackCompositeBoneScaleV18>* out) {
    // The first pass fills the region arrays completely; only the second takes their addresses,
    // because an array that still grows could move.
    for (const CompositeBoneScaleImage& image : images) {
        TArray<PackCompositeBoneScaleRegionV18>& stored = regions->New();
        for (const CompositeBoneScaleRegionImage& region : image.regions)
            stored.Add(PackCompositeBoneScaleRegionV18{region.name, region.value, region.bones.Count(),
                                                       Items(region.bones)});
    }
    // Counts and pointers are paired here from finished arrays. The morph weights, like the bones
    // above, are pointed at in the image itself.
    for (unsigned i = 0; i < images.Count(); ++i) {
        // This call's arrays are the last images.Count() entries of the shared store. With 5
        // arrays after a call for 2 images, i = 0 reads entry 3 and i = 1 entry 4.
        const TArray<PackCompositeBoneScaleRegionV18>& stored = (*regions)[regions->Count() - images.Count() + i];
        out->Add(PackCompositeBoneScaleV18{stored.Count(), Items(stored), images[i].morphWeights.Count(),
                                           Items(images[i].morphWeights)});
    }
}

}  // namespace

// Works bottom up: leaf arrays of each race, then the race records, then the root, since each
// level takes the addresses of the finished level below. The builder is not changed, and the
// result is what the pack file reports for writing to the buffer.
bool CCompositeDataBuilder::Write(TArray<uint8_t>* out) const {
    auto text = Text;
    auto list = [](const TArray<uint64_t>& tokens) { return const_cast<uint64_t*>(tokens.Data()); };
    // Everything the stored records point at lives until the chunk is written.
    const unsigned raceCount = m_races.Count();
    TArray<TArray<PackCompositeBoneScaleRegionV18>> regionStore;
    // Must equal the number of arrays StoreBoneScales will append, one per image over the root,
    // body and face lists. One root image and two races with 2 body and 1 face image each give 1 +
    // 3 + 3 = 7.
    unsigned scaleImages = m_boneScales.Count();
    for (const CompositeRaceImage& image : m_races)
        scaleImages += image.bodyBoneScales.Count() + image.faceBoneScales.Count();
    regionStore.SetAlloc(scaleImages);  // never grows, so the inner arrays stay put
    TArray<TArray<PackCompositeBoneScaleV18>> bodyScales, faceScales;
    TArray<TArray<PackCompositeBoneScaleFileV18>> scaleFiles;
    TArray<TArray<PackCompositeVariantV18>> variants;
    TArray<TArray<PackCompositeAnimOverrideV18>> overrides;
    // The outer arrays get their full size at once, so slot r exists when it is filled and no
    // later race moves the earlier ones.
    bodyScales.SetCount(raceCount);
    faceScales.SetCount(raceCount);
    scaleFiles.SetCount(raceCount);
    variants.SetCount(raceCount);
    overrides.SetCount(raceCount);
    TArray<PackCompositeBoneScaleV18> rootScales;
    StoreBoneScales(m_boneScales, &regionStore, &rootScales);
    for (unsigned r = 0; r < raceCount; ++r) {
        const CompositeRaceImage& image = m_races[r];
        StoreBoneScales(image.bodyBoneScales, &regionStore, &bodyScales[r]);
        StoreBoneScales(image.faceBoneScales, &regionStore, &faceScales[r]);
        for (const TString<char16_t>& name : image.bodyBoneScaleFiles)
            scaleFiles[r].Add(PackCompositeBoneScaleFileV18{Text(name)});
        for (const CompositeVariantImage& variant : image.variants) {
            // Works on a copy whose component count and pointer are replaced, so values a caller
            // left in those two fields have no effect.
            PackCompositeVariantV18 record = variant.record;
            record.componentCount = variant.components.Count();
            record.components = Items(variant.components);
            variants[r].Add(record);
        }
        // The sort runs on a copy, which leaves the caller's order in the image untouched.
        overrides[r].Assign(image.animOverrides.Data(), image.animOverrides.Count());
        // std::sort is not stable: two overrides with the same role may come out in either order.
        std::sort(overrides[r].begin(), overrides[r].end(),
                  [](const PackCompositeAnimOverrideV18& a, const PackCompositeAnimOverrideV18& b) {
                      return uint64_t{a.animRole} < uint64_t{b.animRole};
                  });
    }
    TArray<PackCompositeBlitRectSetV18> blitRects;
    for (const CompositeBlitRectSetImage& set : m_blitRects)
        blitRects.Add(PackCompositeBlitRectSetV18{Text(set.name), {set.width, set.height}, set.rectIndex.Count(),
                                                  Items(set.rectIndex), set.rects.Count(), Items(set.rects)});
    TArray<PackCompositeRaceDataV18> races;
    for (unsigned r = 0; r < raceCount; ++r) {
        const CompositeRaceImage& image = m_races[r];
        PackCompositeRaceDataV18 race;
        // Fields not assigned below go out as zero or null.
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
        race.bodyBoneScaleCount = bodyScales[r].Count();
        race.bodyBoneScales = Items(bodyScales[r]);
        race.faceBoneScaleCount = faceScales[r].Count();
        race.faceBoneScales = Items(faceScales[r]);
        race.bodyBoneScaleFileCount = scaleFiles[r].Count();
        race.bodyBoneScaleFiles = Items(scaleFiles[r]);
        race.variantCount = variants[r].Count();
        race.variants = Items(variants[r]);
        race.animOverrideCount = overrides[r].Count();
        race.animOverrides = Items(overrides[r]);
        // Copying the record is enough, as the arrays it points at stay where they are.
        races.Add(race);
    }
    PackCompositeV18 root;
    std::memset(&root, 0, sizeof root);
    root.blitRectCount = blitRects.Count();
    root.blitRects = Items(blitRects);
    root.boneScaleCount = rootScales.Count();
    root.boneScales = Items(rootScales);
    root.raceSexCount = races.Count();
    // Taken after the last Add, because growth would have moved the records.
    root.raceSexData = races.Data();
    IPackFile* pack = PackFileCreateEmpty(COMPOSITE_FILE_TYPE);
    pack->WriteChunk(COMPOSITE_CHUNK, COMPOSITE_CHUNK_VERSION, PACK_COMPOSITE_V18, &root);
    // The result is kept in a local so that the pack file is released on success and failure
    // alike.
    const bool written = pack->WriteToBuffer(out, PACK_BITNESS_32);
    pack->Release();
    return written;
}

namespace {

// Each channel must be at most 255, or it spills into the next one. Argb(255, 90, 80, 60) gives
// 0xFF5A503C.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// One texel of the generated image of a type. Edges fall on 16-pixel lines,
// so block compression keeps them sharp.
uint32_t SourceTexel(unsigned type, uint32_t x, uint32_t y, uint32_t seed) {
    const uint32_t cellX = x / 64, cellY = y / 64;
    switch (type) {
    case COMPOSITE_TEX_BASE: {
        // The mask keeps 255 - tint from wrapping. Seed 7 gives 280 & 0xFF = 24, so odd cells get
        // green 24 and blue 231, and even cells red 90 + 6 = 96.
        const uint32_t tint = (seed * 40u) & 0xFF;
        return (cellX + cellY) & 1 ? Argb(255, 200, tint, 255 - tint) : Argb(255, 90 + (tint >> 2), 80, 60);
    }
    case COMPOSITE_TEX_CUT: {
        const uint32_t band = (seed % 8) * 16;
        // Seed 3 gives band 48, so columns 48 to 79 are cut out in every row, and again every 256
        // columns.
        const bool hole = (x + 256 - band) % 256 < 32;
        const uint32_t v = hole ? 0 : 255;
        return Argb(v, v, v, v);
    }
    case COMPOSITE_TEX_NORMAL: {
        // Neighbouring cells alternate, and an odd seed swaps the two tilts.
        const bool tilt = (cellX + cellY + seed) & 1;
        return Argb(255, tilt ? 176 : 96, tilt ? 128 : 160, 255);
    }
    default: {  // dye masks: every fourth band of 64 rows, shifted by the mask's number
        // Relies on the dye types being numbered in a row from COMPOSITE_TEX_DYE1. With seed 1,
        // dye 2 is set where cellY is 1, 5 and so on, first in rows 64 to 127.
        const uint32_t dye = type - COMPOSITE_TEX_DYE1;
        const uint32_t v = (cellY + seed) % 4 == dye ? 255 : 0;
        return Argb(v, v, v, v);
    }
    }
}

}  // namespace

bool CompositeWriteSourceTexture(unsigned textureType, Coord2u dims, const uint32_t* argb, TArray<uint8_t>* out) {
    // The OR has its low two bits clear only if both sides do: 8 | 6 is 14, and 14 % 4 is 2, so 8
    // by 6 is refused. A refusal leaves out untouched.
    if (textureType >= COMPOSITE_TEXTURE_TYPES || !dims.x || !dims.y || (dims.x | dims.y) % 4 || !argb)
        return false;
    ImgStartup();  // the encoders and the file writer (once a process)
    ImgBits image = ImgMemAllocEx(GR_FORMAT_ARGB_8888, dims, 1, MemCategoryGetCompositeTex(), 1, false);
    // Widening to size_t first keeps the product from being computed in 32 bits. The argb buffer
    // must hold dims.x * dims.y texels without row padding.
    std::memcpy(image[0], argb, size_t{dims.x} * dims.y * sizeof(uint32_t));
    const uint32_t format = CompositeTexFormat(textureType);
    ImgBits encoded = ImgMemAllocEx(format, dims, 1, MemCategoryGetCompositeTex(), 1, true);
    ImgBltImage(encoded, format, nullptr, image, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0, nullptr);
    const bool written = ImgDdsWrite(encoded, format, dims.x, dims.y, 1, out, TARGET_PLATFORM_WIN32, 0);
    // The result is held until both images are freed, so a failed write releases them too.
    ImgMemFree(encoded);
    ImgMemFree(image);
    return written;
}

bool CompositeMakeSourceTexture(unsigned textureType, Coord2u dims, uint32_t seed, TArray<uint8_t>* out) {
    // Checked here as well because type and size are used before CompositeWriteSourceTexture gets
    // to test them.
    if (textureType >= COMPOSITE_TEXTURE_TYPES || !dims.x || !dims.y || (dims.x | dims.y) % 4)
        return false;
    // Row by row, as the encoder expects: with a width of 128, texel (3, 2) lies at 2 * 128 + 3 =
    // 259.
    std::vector<uint32_t> texels(size_t{dims.x} * dims.y);
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x)
            texels[size_t{y} * dims.x + x] = SourceTexel(textureType, x, y, seed);
    }
    return CompositeWriteSourceTexture(textureType, dims, texels.data(), out);
}
