// vl2-datagen composite: the composite data of the playable models.
//
//   models      "<race>m" / "<race>f" of the five races; every race but the first
//               takes what it lacks (the chest piece, the variant's parts) from the first
//   lists       three faces, three hair styles, three beards (not Thornel), two ears,
//               two skin patterns
//   components  the four body skins (numbers 0 to 15), faces, hair styles, beards, ears, the chest's
//               "chesta" (chest armour, type 9) dyed in two channels, also under the starter chest's
//               "starterchest", and the starter set's leg and foot armour "starterlegs" (type 12) and
//               "starterfeet" (type 8), each worn over the body skin it hides, the default
//               underlayers "underupper" (type 9, the chest's cloth on the chest skin's mesh) and
//               "underlower" (type 12, the legs' leather); all paint from blit
//               rect set 0
//   atlas       set 0 "Body": 1024 x 1024, region r (0 to 15) the 256 x 256 cell r of a
//               4 x 4 grid, region 16 a 16 x 16 corner
//   variants    "guard" per model (face a, hair b, the chest piece; root bone scale 0)
//   bone scales two body choices "Slim.bsc" and "Broad.bsc", one face entry per face,
//               one root entry with a morph weight
//   textures    DXT5 colour, DXTA cut and dye masks, 3DC normal maps and a DXTA skin
//               pattern, 1024 x 1024, at ids 195866 and up: each kind paints its atlas
//               cells plain (the pieces' texture coordinates wrap inside their cells):
//               skin where the skin colour tints it, the shirt, trousers and boots kept
//               through the body skins' cut mask, hair and beard under the first hair
//               colour, the chest piece under its first dye channel
//   models      every race stands on vl2-mapgen's humanoid skeleton; each component
//               kind's mesh is vl2-mapgen's piece of the humanoid (MainCharArt.h), but
//               the round ears', which come with the travelling pack: that piece moves
//               with the "pack" role, whose skeleton every race names

#include "tools/DataGen/DataGenComposite.h"

#include <cmath>
#include <vector>

#include "Core/Basics/Str.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/World/Item/ItemConst.h"

namespace {

constexpr const char16_t* GEN_RACE_NAMES[5] = {u"Pellik", u"Grovak", u"Marren", u"Vessk", u"Thornel"};
constexpr const char* GEN_PARTS[3] = {"face", "hair", "beard"};
constexpr uint32_t GEN_ATLAS = 1024;
constexpr unsigned GEN_BODY_SKIN_NUMBERS = 15;  // the appearance's body byte runs 0 to 15
constexpr uint32_t GEN_TEXTURE_BASE_ID = COMPOSITE_DATA_FILE_ID + 1;

uint64_t GenPartToken(const char* part, unsigned n) {
    char name[16];
    StrPrintf(name, sizeof name, "%s%c", part, static_cast<char>('a' + n));
    return Token64(name).Bits();
}

// The source textures of one kind of component: which types it has.
struct GenKind {
    uint8_t type;
    uint8_t flags;
    uint32_t hideFlags, skinFlags, dyeFlags;
    bool cut, dyes[4], normal;
};
constexpr GenKind GEN_KINDS[] = {
    {0, 2, 0, 0, 0x1, true, {true, false, false, false}, true},         // the chest skin: a shirt
    {1, 2, 0, 0, 0x1, true, {true, false, false, false}, true},         // the feet skin: boots
    {2, 2, 0, 0, 0x1, false, {true, false, false, false}, true},        // the hands skin
    {3, 2, 0, 0, 0x1, true, {true, false, false, false}, true},         // the legs skin: trousers
    {5, 2, 0, 0, 0x5, true, {true, false, false, false}, true},         // faces
    {6, 0, 0, 1u << 9, 0x5, false, {true, true, false, false}, true},   // hair styles
    {4, 0, 0, 0, 0x1, true, {true, false, false, false}, false},        // beards
    {7, 2, 0, 0, 0x1, false, {true, false, false, false}, false},       // ears
    {9, 0, 1u << 11, 0, 0x5, true, {true, true, false, false}, true},   // chest armour over the chest skin
    {12, 0, 1u << 14, 0, 0x1, true, {true, false, false, false}, true}, // leg armour over the legs skin
    {8, 0, 1u << 12, 0, 0x1, true, {true, false, false, false}, true},  // foot armour over the feet skin
};
enum GenKindIndex : unsigned {
    GEN_KIND_FACE = 4,
    GEN_KIND_HAIR,
    GEN_KIND_BEARD,
    GEN_KIND_EARS,
    GEN_KIND_CHEST,
    GEN_KIND_LEGS_ARMOR,
    GEN_KIND_FEET_ARMOR,
};
constexpr unsigned GEN_KIND_COUNT = sizeof GEN_KINDS / sizeof GEN_KINDS[0];
constexpr unsigned GEN_PATTERN_ID = GEN_TEXTURE_BASE_ID + GEN_KIND_COUNT * COMPOSITE_TEXTURE_TYPES;

// The hero's colours before the appearance's shifts.
constexpr uint32_t GEN_SKIN = 0xFFE2B292, GEN_SHIRT = 0xFF3C5FA0, GEN_TROUSERS = 0xFF64503A, GEN_BOOTS = 0xFF3C2A1C,
                   GEN_HAIR = 0xFF96693C, GEN_CLOTH = 0xFFB4AA96, GEN_LEATHER = 0xFF8C6E50,
                   GEN_HIDE = 0xFF5A4632, GEN_WHITE = 0xFFFFFFFF, GEN_CLEAR = 0;
constexpr uint32_t GEN_FLAT_NORMAL = 0xFF8080FF;
// The beard's rows in the face's cell (MainCharArt.h keeps the face above them).
constexpr uint32_t GEN_BEARD_ROW0 = static_cast<uint32_t>(MAIN_CHAR_BEARD_CELL_SPLIT * (GEN_ATLAS / 4)),
                   GEN_BEARD_ROW1 = GEN_ATLAS / 4;

// What one kind's texture of one type holds at (x, y). A component's
// sources start at the corner of the box round the atlas regions it paints:
// a body skin's, face's or ears' at their one cell, a hair's at the face's
// cell, followed by the hair's and the ears' cells, a beard's the same.
uint32_t HeroTexel(unsigned kind, unsigned type, uint32_t x, uint32_t y) {
    const uint32_t cellSide = GEN_ATLAS / 4;
    const uint32_t cell = x / cellSide;  // of a hair's or a beard's three
    if (type == COMPOSITE_TEX_NORMAL)
        return GEN_FLAT_NORMAL;
    const bool base = type == COMPOSITE_TEX_BASE, cut = type == COMPOSITE_TEX_CUT, dye1 = type == COMPOSITE_TEX_DYE1;
    switch (kind) {
    case 0: return base ? GEN_SHIRT : cut ? GEN_WHITE : GEN_CLEAR;  // kept through the cut, not tinted
    case 1: return base ? GEN_BOOTS : cut ? GEN_WHITE : GEN_CLEAR;
    case 3: return base ? GEN_TROUSERS : cut ? GEN_WHITE : GEN_CLEAR;
    case 2:
    case GEN_KIND_FACE:
    case GEN_KIND_EARS: return base ? GEN_SKIN : GEN_CLEAR;  // tinted by the skin colour; no brows, nothing cut
    case GEN_KIND_HAIR:  // white over the face and the ears, which the hair modulates
        if (base)
            return cell == 1 ? GEN_HAIR : GEN_WHITE;
        return dye1 && cell == 1 ? GEN_WHITE : GEN_CLEAR;
    case GEN_KIND_BEARD:  // the beard's rows of the face's cell; the ears' cell, which a beard copies, skin
        if (base)
            return cell == 2 ? GEN_SKIN : GEN_HAIR;
        return (cut || dye1) && cell == 0 && y >= GEN_BEARD_ROW0 && y < GEN_BEARD_ROW1 ? GEN_WHITE : GEN_CLEAR;
    case GEN_KIND_CHEST:  // cloth under dye channel 0
        return base ? GEN_CLOTH : cut || dye1 ? GEN_WHITE : GEN_CLEAR;
    case GEN_KIND_LEGS_ARMOR:  // leather breeches under dye channel 0
        return base ? GEN_LEATHER : cut || dye1 ? GEN_WHITE : GEN_CLEAR;
    case GEN_KIND_FEET_ARMOR:  // hide boots under dye channel 0
        return base ? GEN_HIDE : cut || dye1 ? GEN_WHITE : GEN_CLEAR;
    default: return GEN_CLEAR;  // the skin pattern: none
    }
}

bool HeroTexture(unsigned kind, unsigned type, TArray<uint8_t>* out) {
    std::vector<uint32_t> texels(size_t{GEN_ATLAS} * GEN_ATLAS);
    for (uint32_t y = 0; y < GEN_ATLAS; ++y)
        for (uint32_t x = 0; x < GEN_ATLAS; ++x)
            texels[size_t{y} * GEN_ATLAS + x] = HeroTexel(kind, type, x, y);
    return CompositeWriteSourceTexture(type, {GEN_ATLAS, GEN_ATLAS}, texels.data(), out);
}

// The emblem's parts, drawn red for the palette's colours to turn: a
// shield (square above, coming to a point below) and a five-pointed star,
// its face and its rim the foreground's two colour channels.
bool InShield(float x, float y) {
    if (x < 36 || x > 220 || y < 28)
        return false;
    if (y < 140)
        return true;
    const float half = 92.0f * (236.0f - y) / 96.0f;  // to the point at (128, 236)
    return std::fabs(x - 128.0f) <= half;
}

// Inside the star of outer radius r about the centre (even-odd over its
// ten corners).
bool InStar(float x, float y, float r) {
    float corners[10][2];
    for (int i = 0; i < 10; ++i) {
        const float a = -1.5707963f + 0.6283185f * static_cast<float>(i);
        const float radius = i % 2 ? r * 0.42f : r;
        corners[i][0] = 128.0f + radius * std::cos(a);
        corners[i][1] = 132.0f + radius * std::sin(a);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        const float* a = corners[i];
        const float* b = corners[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0])
            inside = !inside;
    }
    return inside;
}

// The star's jewel: a disc at its centre.
bool InJewel(float x, float y) { return (x - 128.0f) * (x - 128.0f) + (y - 132.0f) * (y - 132.0f) <= 144.0f; }

uint32_t EmblemTexel(unsigned texture, uint32_t px, uint32_t py) {
    const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
    constexpr uint32_t RED = 0xFFC83232, DARK = 0xFF641919, GOLD = 0xFFF0C850;
    switch (texture) {
    case 0:  // the shield, its rim darker
        if (!InShield(x, y))
            return GEN_CLEAR;
        return InShield(x - 8, y) && InShield(x + 8, y) && InShield(x, y + 8) && y > 36 ? RED : DARK;
    case 1: return !InStar(x, y, 84) ? GEN_CLEAR : InJewel(x, y) ? GOLD : RED;
    case 2: return InStar(x, y, 70) ? GEN_WHITE : GEN_CLEAR;                       // the face
    case 3: return InStar(x, y, 84) && !InStar(x, y, 70) ? GEN_WHITE : GEN_CLEAR;  // the rim
    // The cut: where the star keeps its own colours over the two the guild
    // chose (a fully covered block drops the colour layers below it), only
    // the jewel at its heart.
    default: return InJewel(x, y) ? GEN_WHITE : GEN_CLEAR;
    }
}

bool EmblemTexture(unsigned texture, TArray<uint8_t>* out) {
    const unsigned types[DATAGEN_EMBLEM_TEXTURES] = {COMPOSITE_TEX_BASE, COMPOSITE_TEX_BASE, COMPOSITE_TEX_DYE1,
                                                      COMPOSITE_TEX_DYE1, COMPOSITE_TEX_CUT};
    std::vector<uint32_t> texels(size_t{EMBLEM_SIZE} * EMBLEM_SIZE);
    for (uint32_t y = 0; y < EMBLEM_SIZE; ++y)
        for (uint32_t x = 0; x < EMBLEM_SIZE; ++x)
            texels[size_t{y} * EMBLEM_SIZE + x] = EmblemTexel(texture, x, y);
    return CompositeWriteSourceTexture(types[texture], {EMBLEM_SIZE, EMBLEM_SIZE}, texels.data(), out);
}

// Kind k's texture of type t.
uint32_t TextureId(unsigned kind, unsigned type) { return GEN_TEXTURE_BASE_ID + kind * COMPOSITE_TEXTURE_TYPES + type; }

void SetTextures(PackCompositeFileDataV18& data, unsigned kind) {
    const GenKind& k = GEN_KINDS[kind];
    data.flags = k.flags;
    data.hideFlags = k.hideFlags;
    data.skinFlags = k.skinFlags;
    data.dyeFlags = k.dyeFlags;
    data.textureBase = TextureId(kind, COMPOSITE_TEX_BASE);
    data.maskCut = k.cut ? TextureId(kind, COMPOSITE_TEX_CUT) : 0;
    for (unsigned d = 0; d < 4; ++d)
        data.maskDye[d] = k.dyes[d] ? TextureId(kind, COMPOSITE_TEX_DYE1 + d) : 0;
    data.textureNormal = k.normal ? TextureId(kind, COMPOSITE_TEX_NORMAL) : 0;
    data.blitRectIndex = 0;
}

CompositeBlitRectSetImage Atlas() {
    CompositeBlitRectSetImage set;
    set.name = TString<char16_t>(u"Body");
    set.width = set.height = GEN_ATLAS;
    const uint32_t cell = GEN_ATLAS / 4;
    for (uint8_t r = 0; r < 17; ++r) {
        set.rectIndex.Add(r);
        set.rects.Add(r < 16 ? PackCompositeRectV18{(r % 4u) * cell, (r / 4u) * cell, (r % 4u + 1) * cell,
                                                    (r / 4u + 1) * cell}
                             : PackCompositeRectV18{0, 0, 16, 16});
    }
    set.rectIndex.Add(17);
    return set;
}

CompositeBoneScaleImage Scale(const char* region, float value, const char* bone, float scale) {
    CompositeBoneScaleImage image;
    CompositeBoneScaleRegionImage& stored = image.regions.New();
    stored.name = Token64(region).Bits();
    stored.value = value;
    PackCompositeBoneScaleParamV18 param = {};
    param.name = Token64(bone).Bits();
    param.min = 0.8f;
    param.max = 1.2f;
    param.scale[0] = param.scale[1] = param.scale[2] = scale;
    stored.bones.Add(param);
    return image;
}

// The humanoid's mesh each component type wears: leg and foot armour
// (types 12 and 8) the skins' meshes they hide.
uint32_t MeshOf(uint8_t type) {
    switch (type) {
    case 0: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_CHEST_SKIN;
    case 1:
    case 8: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_FEET_SKIN;
    case 2: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_HANDS_SKIN;
    case 3:
    case 12: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_LEGS_SKIN;
    case 4: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_BEARD;
    case 5: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_FACE;
    case 6: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_HAIR;
    case 7: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_EARS;
    default: return MAIN_CHAR_COMPOSITE_MESH_FIRST_ID + MAIN_CHAR_PART_CHEST_PIECE;
    }
}

PackCompositeFileDataV18& AddComponent(CCompositeDataBuilder& builder, CompositeRaceImage& race, uint64_t token,
                                       unsigned kind, uint8_t type) {
    PackCompositeFileDataV18& data = builder.AddComponent(race, Token64(token), type);
    SetTextures(data, kind);
    data.type = type;
    data.meshBase = MeshOf(type);
    return data;
}

void Build(CCompositeDataBuilder& builder) {
    builder.BlitRectSets().Add(Atlas());
    // A bone-scale set's scale is an offset from 1 (the model scales the bone
    // by weight x scale + 1): the guards stand a twentieth taller.
    CompositeBoneScaleImage root = Scale("height", 1.0f, "root", 0.05f);
    root.morphWeights.Add(PackCompositeMorphWeightV18{Token64("smile").Bits(), 0.5f});
    builder.BoneScales().Add(root);
    for (uint32_t race = 0; race < 5; ++race) {
        for (uint32_t sex = 0; sex < 2; ++sex) {
            char16_t name[32];
            StrPrintf(name, 32, u"%s %s", GEN_RACE_NAMES[race], sex ? u"Female" : u"Male");
            CompositeRaceImage& image = builder.AddRace(name, ConstCharModelToken(race, sex));
            image.skeletonFile = MAIN_CHAR_COMPOSITE_SKELETON_ID;
            if (race != 0)
                image.variantRefRace = ConstCharModelToken(0, sex);
            for (unsigned n = 0; n < 3; ++n) {
                image.faces.Add(GenPartToken(GEN_PARTS[0], n));
                image.hairStyles.Add(GenPartToken(GEN_PARTS[1], n));
                AddComponent(builder, image, GenPartToken(GEN_PARTS[0], n), GEN_KIND_FACE, 5);
                AddComponent(builder, image, GenPartToken(GEN_PARTS[1], n), GEN_KIND_HAIR, 6);
                if (race != CHAR_RACE_THORNEL) {
                    image.beard.Add(GenPartToken(GEN_PARTS[2], n));
                    AddComponent(builder, image, GenPartToken(GEN_PARTS[2], n), GEN_KIND_BEARD, 4);
                }
                image.faceBoneScales.Add(Scale("jaw", 0.5f, "jawbone", 0.95f + 0.05f * static_cast<float>(n)));
            }
            // The body skins under every body skin number an appearance can name.
            const char* skins[4] = {"skinbc", "skinbf", "skinbh", "skinbl"};
            for (uint8_t type = 0; type < 4; ++type)
                for (unsigned number = 0; number <= GEN_BODY_SKIN_NUMBERS; ++number)
                    AddComponent(builder, image, Token64(skins[type]).WithNumber(number).Bits(), type, type);
            for (const char* ears : {"earsround", "earspoint"}) {
                image.ears.Add(Token64(ears).Bits());
                PackCompositeFileDataV18& data = AddComponent(builder, image, Token64(ears).Bits(), GEN_KIND_EARS, 7);
                // The round ears come with the travelling pack: the piece
                // moves with the pack's role, on the pack's own skeleton.
                if (ears[4] == 'r') {
                    data.animRoleOverride = Token64(MAIN_CHAR_PACK_ROLE).Bits();
                    data.meshBase = MAIN_CHAR_PACK_MESH_ID;
                }
            }
            image.animOverrides.Add(
                PackCompositeAnimOverrideV18{Token64(MAIN_CHAR_PACK_ROLE).Bits(), MAIN_CHAR_PACK_SKELETON_ID});
            // The starter set's armour: its chest is "chesta" again. The
            // other races take them from the first.
            if (race == 0) {
                for (const char* chest : {"chesta", "starterchest"})
                    AddComponent(builder, image, Token64(chest).Bits(), GEN_KIND_CHEST, GEN_KINDS[GEN_KIND_CHEST].type);
                AddComponent(builder, image, Token64("starterlegs").Bits(), GEN_KIND_LEGS_ARMOR,
                             GEN_KINDS[GEN_KIND_LEGS_ARMOR].type);
                AddComponent(builder, image, Token64("starterfeet").Bits(), GEN_KIND_FEET_ARMOR,
                             GEN_KINDS[GEN_KIND_FEET_ARMOR].type);
                // The default underlayers where no armour covers: a top of
                // the chest's cloth and breeches of the legs' leather, both
                // close on the body skins' meshes, in their default dyes.
                AddComponent(builder, image, Token64(ConstItem::UNDERLAYER_UPPER_PIECE).Bits(), GEN_KIND_CHEST,
                             ConstItem::UNDERLAYER_UPPER_TYPE)
                    .meshBase = MeshOf(0);
                AddComponent(builder, image, Token64(ConstItem::UNDERLAYER_LOWER_PIECE).Bits(), GEN_KIND_LEGS_ARMOR,
                             ConstItem::UNDERLAYER_LOWER_TYPE);
            }
            PackCompositeSkinPatternV18 pattern = {};
            pattern.chest = pattern.face = GEN_PATTERN_ID;
            image.skinPatterns.Add(pattern);
            image.skinPatterns.Add(PackCompositeSkinPatternV18{});
            image.hairColorPalette = u"Vl2.Common.Color.Hair";
            image.eyeColorPalette = u"Vl2.Common.Color.Eye";
            image.skinColorPalette = u"Vl2.Common.Color.Skin";
            image.skinPatternPalette = u"Vl2.Common.Color.Pattern";
            image.bodyBoneScaleFiles.Add(TString<char16_t>(u"Slim.bsc"));
            image.bodyBoneScaleFiles.Add(TString<char16_t>(u"Broad.bsc"));
            image.bodyBoneScales.Add(Scale("torso", 0.3f, "spine", 0.95f));
            image.bodyBoneScales.Add(Scale("torso", 0.7f, "spine", 1.1f));
            CompositeVariantImage& guard = image.variants.New();
            guard.record.token = Token64("guard").Bits();
            guard.record.boneScaleIndex = 0;
            guard.record.skinIndex = 1;
            guard.record.skinColor = PackCompositeColorV18{140, 128, 20, 128, 128};
            guard.record.hairColor = PackCompositeColorV18{110, 128, 200, 128, 128};
            for (uint64_t part : {GenPartToken(GEN_PARTS[0], 0), GenPartToken(GEN_PARTS[1], 1), Token64("chesta").Bits()})
                guard.components.Add(PackCompositeVariantComponentV18{
                    part, {{128, 128, 40, 128, 128}, {128, 128, 170, 128, 128}, {}, {}}});
        }
    }
}

}  // namespace

bool DataGenCompositeFiles(bool textures, TArray<DataGenFile>* files) {
    CCompositeDataBuilder builder;
    Build(builder);
    DataGenFile& data = files->New();
    data.id = COMPOSITE_DATA_FILE_ID;
    if (!builder.Write(&data.bytes))
        return false;
    if (!textures)
        return true;
    for (unsigned kind = 0; kind < GEN_KIND_COUNT; ++kind) {
        const GenKind& k = GEN_KINDS[kind];
        const bool has[COMPOSITE_TEXTURE_TYPES] = {true, k.cut, k.dyes[0], k.dyes[1], k.dyes[2], k.dyes[3], k.normal};
        for (unsigned type = 0; type < COMPOSITE_TEXTURE_TYPES; ++type) {
            if (!has[type])
                continue;
            DataGenFile& file = files->New();
            file.id = TextureId(kind, type);
            if (!HeroTexture(kind, type, &file.bytes))
                return false;
        }
    }
    DataGenFile& pattern = files->New();
    pattern.id = GEN_PATTERN_ID;
    if (!HeroTexture(GEN_KIND_COUNT, COMPOSITE_TEX_CUT, &pattern.bytes))
        return false;
    for (unsigned texture = 0; texture < DATAGEN_EMBLEM_TEXTURES; ++texture) {
        DataGenFile& file = files->New();
        file.id = DATAGEN_EMBLEM_TEXTURE_FIRST_ID + texture;
        if (!EmblemTexture(texture, &file.bytes))
            return false;
    }
    return true;
}
